// The auto-run entry under a scratch XDG_CONFIG_HOME, the border regions, the
// command questions, the documentation folder and the per-language translators.
#include "UnitMainWindow/MainWindowParts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// Checks the free functions and the translator cache of the mainwin namespace with Qt Test,
// without creating a main window. Slots ending in _data fill a table of rows, and the slot of the
// same base name runs once per row and reads its columns with QFETCH. The file-based tests work in
// a QTemporaryDir of their own, which is deleted at the end of the slot. Two kinds of process-wide
// state are touched: the XDG_CONFIG_HOME variable and the translators installed in the
// application. Each test that changes one puts it back as its last step.
class TestMainWindowParts : public QObject {
    Q_OBJECT
private slots:
    void autoRunEntry_data();
    void autoRunEntry();
    void autoRunUnwritable();
    void regions_data();
    void regions();
    void questions_data();
    void questions();
    void documentation();
    void translators();
};

void TestMainWindowParts::autoRunEntry_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/tavrin/bin/Tavrin" << "Exec=\"/opt/tavrin/bin/Tavrin\"";
    QTest::newRow("space") << "/opt/my tools/Tavrin" << "Exec=\"/opt/my tools/Tavrin\"";
    // The expected line holds two backslashes before each of the quote, dollar and backquote.
    // Quoting an Exec argument adds one, and the desktop entry format's string escaping doubles
    // it, so a"b is written as a\\"b.
    QTest::newRow("specials") << "/opt/a\"b$c`d/Tavrin" << "Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d/Tavrin\"";
}

void TestMainWindowParts::autoRunEntry()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString path = mainwin::autoRunEntryPath("Tavrin");
    // Checked before anything is written: QCOMPARE leaves the slot on a mismatch, so an entry
    // can't land in the user's real autostart folder.
    QCOMPARE(path, dir.path() + "/autostart/Tavrin.desktop");
    QVERIFY(mainwin::setAutoRunEntry(true, "Tavrin", program));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    // Matches a whole line, so extra text after the closing quote fails too. On failure the full
    // entry is printed.
    QVERIFY2(lines.contains(exec), qPrintable(lines.join(" | ")));
    QVERIFY(mainwin::setAutoRunEntry(false, "Tavrin", program));
    QVERIFY(!QFile::exists(path));
    // Off without an entry is not a failure.
    QVERIFY(mainwin::setAutoRunEntry(false, "Tavrin", program));
    qunsetenv("XDG_CONFIG_HOME");
}

// A plain file named autostart blocks creation of the folder even for root, which permission bits
// would not stop.
void TestMainWindowParts::autoRunUnwritable()
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/autostart");
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QVERIFY(!mainwin::setAutoRunEntry(true, "Tavrin", "/opt/Tavrin"));
    qunsetenv("XDG_CONFIG_HOME");
}

void TestMainWindowParts::regions_data()
{
    // Region codes: 0 top, 1 bottom, 2 left, 3 right, 4 top-left, 5 bottom-left, 6 bottom-right, 7
    // top-right, 8 inside. A point near two edges must give the corner, not either side.
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("cursor");
    // The window covers x 100..599, y 50..449.
    QTest::newRow("top-left") << QPoint(102, 52) << 4 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << QPoint(597, 447) << 6 << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left") << QPoint(100, 449) << 5 << int(Qt::SizeBDiagCursor);
    QTest::newRow("top-right") << QPoint(599, 50) << 7 << int(Qt::SizeBDiagCursor);
    // The border includes a distance of exactly 5: 105 - 100 on the left, 599 - 594 on the right.
    QTest::newRow("left") << QPoint(105, 200) << 2 << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(594, 200) << 3 << int(Qt::SizeHorCursor);
    QTest::newRow("top") << QPoint(300, 55) << 0 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(300, 444) << 1 << int(Qt::SizeVerCursor);
    // Six pixels from both the left and top edges, the first point that is inside.
    QTest::newRow("inside, past 5 px") << QPoint(106, 56) << 8 << int(Qt::ArrowCursor);
    QTest::newRow("inside") << QPoint(300, 200) << 8 << int(Qt::ArrowCursor);
}

void TestMainWindowParts::regions()
{
    QFETCH(QPoint, p);
    QFETCH(int, region);
    QFETCH(int, cursor);
    const QRect r(100, 50, 500, 400);
    QCOMPARE(mainwin::resizeRegion(r, p), region);
    QCOMPARE(int(mainwin::resizeCursor(region)), cursor);
}

void TestMainWindowParts::questions_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");
    QTest::newRow("none") << "" << "Do you want to perform this function?";
    QTest::newRow("AutoTune") << "AutoTune" << "Do you want to perform AutoTune operation?";
    QTest::newRow("AutoLight") << "AutoLight" << "Do you want to perform AutoLight operation?";
    QTest::newRow("AutoFocus") << "AutoFocus" << "Do you want to perform AutoFocus operation?";
    QTest::newRow("CodeTrain") << "CodeTrain" << "Do you want to perform CodeTrain operation?";
    // An empty question is a valid result, distinct from the general wording an empty command
    // gets.
    QTest::newRow("FocusDepthClick") << "FocusDepthClick" << "";
}

void TestMainWindowParts::questions()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QCOMPARE(mainwin::commandQuestion(command), question);
    const QString add = mainwin::commandQuestion("AddCodeTrain");
    // QString::count includes overlapping matches, so a run of seven tabs counts once and a run of
    // eight twice. Changing the tab padding therefore changes this number.
    QCOMPARE(add.count(QString(7, '\t')), 3);
    QVERIFY(add.startsWith("Do you want to add a new set of configurations ? \t"));
    QVERIFY(add.endsWith("Clicking 'ReadCode Train' will reset the configurations."));
}

void TestMainWindowParts::documentation()
{
    // The path is compared as text, with its ".." parts left unresolved. An empty language falls
    // back to the Chinese folder.
    QCOMPARE(mainwin::documentationPath("/p/bin", "english"), QStringLiteral("/p/bin/../../Documentations/eng"));
    QCOMPARE(mainwin::documentationPath("/p/bin", "chinese"), QStringLiteral("/p/bin/../../Documentations/chn"));
    QCOMPARE(mainwin::documentationPath("/p/bin", ""), QStringLiteral("/p/bin/../../Documentations/chn"));
}

void TestMainWindowParts::translators()
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/Language/english");
    QDir().mkpath(root.path() + "/Language/chinese");
    QVERIFY(QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm"),
                        root.path() + "/Language/chinese/tavrin_zh.qm"));
    QVERIFY(QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/english/tavrin_en.qm"),
                        root.path() + "/Language/english/tavrin_en.qm"));
    QObject owner;
    // The owner is declared first, so it outlives the cache.
    mainwin::CTranslatorCache cache(&owner);
    // The second argument is the language being left, empty on the first switch; the third is the
    // one wanted.
    QVERIFY(cache.switchTo(root.path(), QString(), "chinese"));
    QCOMPARE(QCoreApplication::translate("CVideoManagerForm", "Snapshot"), QStringLiteral("抓拍"));
    QVERIFY(cache.switchTo(root.path(), "chinese", "english"));
    // Qt returns the source text when it finds no translation, so this mainly shows that the
    // Chinese text is gone.
    QCOMPARE(QCoreApplication::translate("CVideoManagerForm", "Snapshot"), QStringLiteral("Snapshot"));
    // Back to a cached language: the folder is not read again.
    QTranslator* first = cache.translators("chinese").first();
    // With the folder deleted, the next switch can succeed only from the cache, and the same
    // pointer shows that nothing was loaded anew.
    QDir(root.path() + "/Language/chinese").removeRecursively();
    QVERIFY(cache.switchTo(root.path(), "english", "chinese"));
    QCOMPARE(cache.translators("chinese").first(), first);
    QCOMPARE(QCoreApplication::translate("CVideoManagerForm", "Snapshot"), QStringLiteral("抓拍"));
    // An empty folder changes nothing.
    QDir().mkpath(root.path() + "/Language/empty");
    QVERIFY(!cache.switchTo(root.path(), "chinese", "empty"));
    QVERIFY(!cache.contains("empty"));
    QCOMPARE(QCoreApplication::translate("CVideoManagerForm", "Snapshot"), QStringLiteral("抓拍"));
    // Leaves Chinese through the cache, then takes the English translators out by hand.
    cache.switchTo(root.path(), "chinese", "english");
    for (QTranslator* t : cache.translators("english"))
        QCoreApplication::removeTranslator(t);
}

// Creates the application object that translators are installed in, then runs the slots in
// declaration order.
QTEST_MAIN(TestMainWindowParts)
#include "tst_main_window_parts.moc"
