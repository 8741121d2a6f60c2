// Run-time resources the GUI names: every picture of the style sheet exists, and the
// translations are built into the program folder.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Both functions look under TAVRIN_PROGRAM_DIR, a path fixed at compile time, so the program
// folder must be filled before this runs.
class TestResources : public QObject {
    Q_OBJECT
private slots:
    void styleSheetPicturesExist()
    {
        QFile file(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(file.readAll());
        // Quotes are optional. Without them the capture can keep trailing blanks, hence the trim
        // below: "url( a.png )" yields "a.png ".
        QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
        QStringList missing;
        int count = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString name = it.next().captured(1).trimmed();
            ++count;
            // A leading ':' means a picture compiled into the Qt resources; other names count from
            // the program folder, not from the sheet's own.
            const QString path = name.startsWith(':') ? name : QStringLiteral(TAVRIN_PROGRAM_DIR "/") + name;
            if (!QFile::exists(path))
                missing << name;
        }
        // Without this, a pattern that matches nothing would pass with an empty missing list.
        QVERIFY(count > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void translationsBuilt()
    {
        QVERIFY(QFile::exists(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm"));
        QVERIFY(QFile::exists(TAVRIN_PROGRAM_DIR "/Language/english/tavrin_en.qm"));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
