// The camera log export dialog: the list text of block 0x30001, refresh, and
// export of one and of several files from a simulated reader.
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitHistoryWidget/ReadCodeLogDialog.h"

#include <QFileDialog>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using servicetest::MessageRecorder;

namespace {
// Copies exactly size() bytes, so a zero byte inside the text is passed on and no terminator is
// added. An empty array gives an empty vector, which is how tests serve a log without content.
Corvan::Infra::TVector<uint8_t> bytesOf(const QByteArray& text)
{
    return Corvan::Infra::TVector<uint8_t>(text.begin(), text.end());
}
// Answers the save dialog with `path` (read when the dialog runs).
std::function<int(QDialog*)> saveAs(const QString& path)
{
    // The lambda holds a reference to the caller's string, not a copy. A test can therefore assign
    // a new target between two exports, but it must pass a named variable that lives until the
    // last click. A temporary would be gone by the time the dialog runs.
    return [&path](QDialog* dlg) {
        // The cast gives null for a dialog that is not a file dialog. Such a dialog is rejected,
        // so an unexpected one cannot count as a chosen path.
        auto* fd = qobject_cast<QFileDialog*>(dlg);
        if (!fd)
            return int(QDialog::Rejected);
        fd->selectFile(path);
        // QFileDialog declares accept() protected while QDialog has it public, so the call goes
        // through the base pointer. Being virtual, it still runs the file dialog's own accept,
        // which may decline the name and leave the dialog open.
        static_cast<QDialog*>(fd)->accept();
        // The dialog's own result is returned rather than a fixed Accepted, so a name that
        // accept() did not take reaches the export as a cancelled choice.
        return fd->result();
    };
}
// The entries run from the smallest time to the largest, with a.Log first and c.Log last. The
// dialog shows them the other way round, so row 0 is c.Log and row 2 is a.Log in the tests that
// use this text.
const QByteArray kList = "Count=3\r\nTime=1700000001&Len=12&Name=a.Log\r\nTime=1700000002&Len=20&Name=b.Log\r\n"
                         "Time=1700000003&Len=5&Name=c.Log\r\n";
} // namespace

// The first tests call the static helpers for list text, names and line ends without a reader. The
// others connect a simulated reader, fill its list and logs, hand it to the dialog, and then
// compare the rows, the recorded messages and the files on disk. Each of them builds its own
// reader, dialog and recorder, so no state passes from one to the next.
class TestCodeLogDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { historytest::applySkin(); }

    // A row is the list of values after each = of one line, and the keys themselves do not matter:
    // T, L and N work here just as Time, Len and Name do elsewhere. The Count line never becomes a
    // row.
    void listText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("two entries, final CR LF")
            << QByteArray("Count=2\r\nT=1&L=10&N=a.Log\r\nT=2&L=20&N=b.Log\r\n")
            << QList<QStringList>{{"1", "10", "a.Log"}, {"2", "20", "b.Log"}};
        // Count=2 still yields a single row, so the number of rows follows the lines closed by CR
        // LF and not the header. A list cut off in the middle thus drops its last entry instead of
        // showing half of it.
        QTest::newRow("without the final CR LF the last entry is not listed")
            << QByteArray("Count=2\r\nT=1&L=10&N=a.Log\r\nT=2&L=20&N=b.Log")
            << QList<QStringList>{{"1", "10", "a.Log"}};
        // Of the three parts T=1, broken and N=a.Log, the second has no value and leaves no gap.
        // The name therefore lands at index 1, where the length usually is, and the row has two
        // values instead of three.
        QTest::newRow("a pair without = shifts the values left")
            << QByteArray("Count=1\r\nT=1&broken&N=a.Log\r\n") << QList<QStringList>{{"1", "a.Log"}};
        QTest::newRow("header only") << QByteArray("Count=0\r\n") << QList<QStringList>{};
        // The escape \0 ends before the T because T is not an octal digit; a digit there would be
        // read as part of the escape. The array also holds the literal's own final zero, which the
        // - 1 below takes off again.
        static const char zeroInside[] = "Count=1\r\nT=1&L=2&N=a.Log\r\n\0T=9&L=9&N=x\r\n";
        // The length is given explicitly because QByteArray built from a plain char pointer would
        // stop at the first zero, and the parser would never see the T=9 line it has to leave out.
        QTest::newRow("text ends at a zero byte")
            << QByteArray(zeroInside, int(sizeof(zeroInside)) - 1) << QList<QStringList>{{"1", "2", "a.Log"}};
    }
    void listText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QStringList>, rows);
        // The parser keeps the order of the text, so entry T=1 comes before T=2. The reversal seen
        // in the dialog happens when the rows are put into the tree, not here.
        QCOMPARE(readCodeLogDialog::parseLogList(text), rows);
    }

    // An accepted name must be usable as a plain file name inside the chosen folder. Both kinds of
    // slash are refused whatever the platform, as are the parent folder and control characters.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "code_20261214.Log" << true;
        QTest::newRow("separator") << "../x.Log" << false;
        QTest::newRow("slash") << "a/b.Log" << false;
        QTest::newRow("backslash") << "a\\b.Log" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("control character") << "a\nb.Log" << false;
        // This row and the next fix the limit: 127 is the longest accepted length and 128 is
        // already refused. The letters are ASCII, so characters and UTF-8 bytes give the same
        // count.
        QTest::newRow("127 bytes") << QString(127, 'a') << true;
        QTest::newRow("128 bytes") << QString(128, 'a') << false;
        QTest::newRow("empty") << "" << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(readCodeLogDialog::isSafeLogName(name), safe);
    }

    // Only a lone LF gains a CR; a CR LF pair stays as it is, and no line end is added after the
    // last line. The 14 bytes of input become 15, since just the break after "one" changes.
    void lineEnds()
    {
        const QByteArray in("one\ntwo\r\nthree");
        QCOMPARE(readCodeLogDialog::logText(std::vector<uint8_t>(in.begin(), in.end())),
                 QByteArray("one\r\ntwo\r\nthree"));
    }

    // The refresh handler has to cope with a dialog that never got a device: the click shows no
    // message and leaves the list empty.
    void refreshBeforeAnyDeviceDoesNothing()
    {
        readCodeLogDialog d;
        MessageRecorder rec;
        d.findChild<QToolButton*>(QStringLiteral("btn_Refresh"))->click();
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(d.logList()->topLevelItemCount(), 0);
    }

    void refreshAndExport()
    {
        // The simulated readers are declared before the dialog, so they are destroyed after it,
        // and the dialog never outlives the reader it was given.
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("LG0001", "127.0.0.71");
        CRvDevicePtr dev = sims.connect(key);
        QVERIFY(dev);
        auto cam = sims.camera(key);
        // The list and the logs share the number 0x30001: the block holds the list text, while
        // each log is found by its name. The block has to be set before setDevice(), which reads
        // the list at once, as the row count shows without any click on refresh.
        cam->setBlock(0x30001, bytesOf(kList));
        cam->setLogFile(0x30001, "a.Log", bytesOf("first\nline\n"));
        cam->setLogFile(0x30001, "b.Log", bytesOf("second\r\n"));
        // c.Log is listed but not served: the camera hands over an empty log.
        readCodeLogDialog d;
        // The recorder is in place before setDevice(), so a message from this first read of the
        // list would be caught as well.
        MessageRecorder rec;
        d.setDevice(dev);
        QCOMPARE(d.logList()->topLevelItemCount(), 3);
        // Value k of an entry shows in column k + 1: the time in column 1, the length in column 2
        // and the name in column 3. Rows are reversed, so the last line of the list, c.Log, is row
        // 0.
        QCOMPARE(d.logList()->topLevelItem(0)->text(3), QStringLiteral("c.Log"));
        QCOMPARE(d.logList()->topLevelItem(2)->text(1), QStringLiteral("1700000001"));
        QVERIFY(!testsupport::saveScreen(&d, QStringLiteral("codelogdialog")).isEmpty());

        // One file: appended to what is there.
        const QString folder = sims.program().path("export");
        QDir().mkpath(folder);
        QVERIFY(QFile(folder + "/one.Log").open(QIODevice::WriteOnly));
        {
            // The inner block closes the file before the export starts. Otherwise the old bytes
            // could still sit in the buffer of this QFile and miss their place ahead of the new
            // ones.
            QFile old(folder + "/one.Log");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\r\n");
        }
        QString target = folder + "/one.Log";
        // The answer reads this variable each time a save dialog runs. The second export below
        // only assigns a new path to it, without registering another answer.
        rec.setOther(saveAs(target));
        d.logList()->topLevelItem(2)->setSelected(true);
        d.findChild<QToolButton*>(QStringLiteral("btn_Export"))->click();
        QVERIFY(rec.boxes.isEmpty());
        // With one row selected the chosen path is used as it stands: the log is a.Log but it goes
        // to one.Log. The old line stays in front, and "first\nline\n" follows with its two line
        // ends turned into CR LF.
        QCOMPARE(historytest::readFile(folder + "/one.Log"), QByteArray("old\r\nfirst\r\nline\r\n"));

        // Three files into the folder of the chosen path; the empty c.Log gets its message.
        QVERIFY(QFile(folder + "/b.Log").open(QIODevice::WriteOnly));
        {
            // The old content shows which way a file is written when several are exported.
            // Appending would leave "stale" in front, but b.Log must end up holding the camera's
            // text alone.
            QFile old(folder + "/b.Log");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("stale");
        }
        // Only the folder part of this path counts for several files; their names come from the
        // list. The new value reaches the dialog through the reference held by the answer.
        target = folder + "/anything.Log";
        d.logList()->selectAll();
        d.findChild<QToolButton*>(QStringLiteral("btn_Export"))->click();
        QCOMPARE(rec.texts(), QStringList{"The camera log c.Log is empty."});
        QCOMPARE(historytest::readFile(folder + "/a.Log"), QByteArray("first\r\nline\r\n"));
        QCOMPARE(historytest::readFile(folder + "/b.Log"), QByteArray("second\r\n"));
        // A log without content gets its message and no file, so the folder is not left with an
        // empty c.Log.
        QVERIFY(!QFile::exists(folder + "/c.Log"));

    }

    // The logs of the reader's description, as the reader itself lists them: one row
    // each, with its length, and both exported.
    void describedLogsListedAndExported()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("LG0004", "127.0.0.74");
        CRvDevicePtr dev = sims.connect(key);
        QVERIFY(dev);
        readCodeLogDialog d;
        MessageRecorder rec;
        d.setDevice(dev);
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(d.logList()->topLevelItemCount(), 2);
        QCOMPARE(d.logList()->topLevelItem(0)->text(3), QStringLiteral("CodeLog_20261213.txt"));
        QCOMPARE(d.logList()->topLevelItem(1)->text(3), QStringLiteral("CodeLog_20261212.txt"));
        // This line already ends in CR LF, so the export leaves it unchanged. The same constant
        // therefore serves both for the length in column 2 and for the content of the exported
        // file.
        const QByteArray second = "2026-12-13 09:12:44.007 TTS:11ms ROP:OK CM:QR CT:1 CRD:https://example.invalid/a\r\n";
        QCOMPARE(d.logList()->topLevelItem(0)->text(2), QString::number(second.size()));
        bool isNumber = false;
        // The conversion fills isNumber before the right side of && reads it, so one expression
        // checks both that the text is a number and that it is above zero.
        QVERIFY(d.logList()->topLevelItem(0)->text(1).toLongLong(&isNumber) > 0 && isNumber);
        QVERIFY(!testsupport::saveScreen(&d, QStringLiteral("codelogdialog-described")).isEmpty());

        const QString folder = sims.program().path("export-described");
        QDir().mkpath(folder);
        QString target = folder + "/CodeLog_20261213.txt";
        rec.setOther(saveAs(target));
        d.logList()->selectAll();
        d.findChild<QToolButton*>(QStringLiteral("btn_Export"))->click();
        QVERIFY(rec.texts().isEmpty());
        QCOMPARE(historytest::readFile(folder + "/CodeLog_20261213.txt"), second);
        QVERIFY(historytest::readFile(folder + "/CodeLog_20261212.txt").contains("CRD:SIM-0001\r\n"));
    }

    void hostileNamesStayOut()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("LG0002", "127.0.0.72");
        CRvDevicePtr dev = sims.connect(key);
        QVERIFY(dev);
        auto cam = sims.camera(key);
        cam->setBlock(0x30001, bytesOf("Count=3\r\nT=1&L=1&N=../evil.Log\r\nT=2&L=1&N=empty.Log\r\nT=3&L=1&N=ok.Log\r\n"));
        // The reader does serve content under this name, so only the dialog's check of the name
        // can keep the file from being written. Without that line, a missing file would prove
        // nothing.
        cam->setLogFile(0x30001, "../evil.Log", bytesOf("evil\n"));
        cam->setLogFile(0x30001, "empty.Log", bytesOf(""));
        cam->setLogFile(0x30001, "ok.Log", bytesOf("fine\n"));
        readCodeLogDialog d;
        MessageRecorder rec;
        d.setDevice(dev);
        const QString folder = sims.program().path("out");
        QDir().mkpath(folder);
        const QString chosen = folder + "/x.Log";
        rec.setOther(saveAs(chosen));
        d.logList()->selectAll();
        d.findChild<QToolButton*>(QStringLiteral("btn_Export"))->click();
        // One message belongs to the name with the separator and one to the empty log. Neither
        // ends the run, because ok.Log is still exported.
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(historytest::readFile(folder + "/ok.Log"), QByteArray("fine\r\n"));
        // Joined to the folder "out", the name "../evil.Log" would lead one level up into the
        // program folder, so that is where its absence is checked.
        QVERIFY(!QFile::exists(sims.program().path("evil.Log")));
        QVERIFY(!QFile::exists(folder + "/empty.Log"));
    }

    void listReadFailureKeepsTheRows()
    {
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("LG0003", "127.0.0.73");
        CRvDevicePtr dev = sims.connect(key);
        QVERIFY(dev);
        auto cam = sims.camera(key);
        cam->setBlock(0x30001, bytesOf(kList));
        readCodeLogDialog d;
        MessageRecorder rec;
        d.setDevice(dev);
        QCOMPARE(d.logList()->topLevelItemCount(), 3);
        // The selection marks the existing rows. If a failed read cleared and rebuilt the list,
        // the count could still be 3 but the selection would be lost.
        d.logList()->topLevelItem(1)->setSelected(true);
        cam->setLogFileUnreadable(0x30001, "", true);
        d.findChild<QToolButton*>(QStringLiteral("btn_Refresh"))->click();
        QCOMPARE(rec.texts(), QStringList{"Read camera Log List failed!"});
        QCOMPARE(d.logList()->topLevelItemCount(), 3);
        QCOMPARE(d.logList()->topLevelItem(0)->text(3), QStringLiteral("c.Log"));
        QVERIFY(d.logList()->topLevelItem(1)->isSelected());
        // Readable again: the list is read anew.
        cam->setLogFileUnreadable(0x30001, "", false);
        // The new list has one entry instead of three, so a refresh that appended to the old rows
        // would show 4 and not 1.
        cam->setBlock(0x30001, bytesOf("Count=1\r\nTime=1700000009&Len=4&Name=d.Log\r\n"));
        d.findChild<QToolButton*>(QStringLiteral("btn_Refresh"))->click();
        // The recorder still holds the message of the failed read. A size of 1 therefore means
        // that the successful refresh added none.
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(d.logList()->topLevelItemCount(), 1);
        QCOMPARE(d.logList()->topLevelItem(0)->text(3), QStringLiteral("d.Log"));
    }

    // Three files exported, the middle one fails in its own way: its message, the
    // other two written.
    void oneFileFailsTheOthersAreFetched_data()
    {
        // Each row gives the middle entry's name, the content the reader holds for it, whether
        // reading it fails, and the one message expected. Three of the four rows have content, so
        // a missing file there comes from the failed read or from the name.
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("message");
        QTest::newRow("the camera cannot read it") << "b.Log" << QByteArray("second\n") << true
                                                   << "Export camera Logb.Logfailed!";
        QTest::newRow("empty log") << "b.Log" << QByteArray() << false << "The camera log b.Log is empty.";
        QTest::newRow("name with a separator") << "x/../b.Log" << QByteArray("evil\n") << false
                                               << "Export camera Logx/../b.Logfailed!";
        QTest::newRow("name with a control character") << "b\x01.Log" << QByteArray("odd\n") << false
                                                       << "Export camera Logb\x01.Logfailed!";
    }
    void oneFileFailsTheOthersAreFetched()
    {
        QFETCH(QString, middle);
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        QFETCH(QString, message);
        testsupport::SimReaders sims;
        const QString key = sims.addGigE("LG0004", "127.0.0.74");
        CRvDevicePtr dev = sims.connect(key);
        QVERIFY(dev);
        auto cam = sims.camera(key);
        // The name goes into the list just as it is registered with the reader below, so the
        // dialog asks for a log that exists there even when the name is one it must refuse.
        cam->setBlock(0x30001, bytesOf("Count=3\r\nT=1&L=1&N=a.Log\r\nT=2&L=1&N=" + middle.toUtf8()
                                       + "\r\nT=3&L=1&N=c.Log\r\n"));
        cam->setLogFile(0x30001, "a.Log", bytesOf("first\n"));
        cam->setLogFile(0x30001, middle.toStdString(), bytesOf(content));
        cam->setLogFile(0x30001, "c.Log", bytesOf("third\n"));
        cam->setLogFileUnreadable(0x30001, middle.toStdString(), unreadable);
        readCodeLogDialog d;
        MessageRecorder rec;
        d.setDevice(dev);
        // Entries with an unusable name are listed like the others. The name is checked when the
        // export runs, not when the list is read.
        QCOMPARE(d.logList()->topLevelItemCount(), 3);
        const QString folder = sims.program().path("out");
        QDir().mkpath(folder);
        const QString chosen = folder + "/chosen.Log";
        rec.setOther(saveAs(chosen));
        d.logList()->selectAll();
        d.findChild<QToolButton*>(QStringLiteral("btn_Export"))->click();
        // Comparing the whole list of messages also proves that the two good files caused none.
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(historytest::readFile(folder + "/a.Log"), QByteArray("first\r\n"));
        QCOMPARE(historytest::readFile(folder + "/c.Log"), QByteArray("third\r\n"));
        // Nothing else landed in the folder or beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), (QStringList{"a.Log", "c.Log"}));
        QVERIFY(!QFile::exists(sims.program().path("b.Log")));
    }

    void buttonIcons()
    {
        testsupport::ScratchProgramFolder folder;
        readCodeLogDialog d;
        for (const char* name : {"btn_Export", "btn_Refresh"}) {
            auto* b = d.findChild<QToolButton*>(QLatin1String(name));
            // An icon whose picture cannot be loaded gives a null pixmap, and the button's name is
            // passed on so that the failure tells which of the two it was.
            QVERIFY2(!b->icon().pixmap(20, 20).isNull(), name);
            QCOMPARE(b->iconSize(), QSize(20, 20));
        }
    }
};

// The macro supplies main() with an application object. The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestCodeLogDialog)
#include "tst_codelogdialog.moc"
