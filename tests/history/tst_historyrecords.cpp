// Record rows and the two record files of the read-result panel, compared byte
// for byte with golden files.
#include "FileSizeLimit.h"
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Results/RecordCsv.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <thread>

#include <csignal>
#include <sys/resource.h>

using namespace historytest;

// Data columns are kept as QVariant, so addColumn and QFETCH need both list types known to the
// metatype system.
Q_DECLARE_METATYPE(QList<SAlgorithmResult>)
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {
const QString kTag = QStringLiteral("SimReader-G3_RC0001");
// Eight column names and a line end. body() cuts exactly this many bytes off the record file, and
// readRecordCsv() is told 8 columns to match.
const QByteArray kHeader = "Trigger Time(ms),ReadCode Time(ms),Result State,Recode Type,ReadCode Content,"
                           "Quality Evaluation,Quality Grade,Quality Grade Judgment\r\n";

QByteArray golden(const QString& name)
{
    return readFile(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/history/golden/") + name);
}

// On a mismatch the actual bytes are kept beside the screens for a look.
bool sameAsGolden(const QByteArray& actual, const QString& name)
{
    if (actual == golden(name))
        return true;
    QDir().mkpath(testsupport::screensFolder() + "/../golden-actual");
    QFile f(testsupport::screensFolder() + "/../golden-actual/" + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(actual);
    return false;
}

// Sends the "start;" command from which a history widget learns the name of the input picture;
// pendingInputName() shows it until a written result uses it up. The widget has to exist before
// this is called.
void notifyStart(const QString& name)
{
    EventPayload payload;
    payload.push_back(makeStringParam("start;" + name));
    CEventCenter::instance()->notifyEvent(CHistoryWidget::LoadImageEventName(), payload);
}

// The rows of a CSV file as Python's csv module reads them, strictly (a stray quote fails).
QList<QStringList> pythonCsvRows(const QString& path, QString* error)
{
    QProcess py;
    // newline='' keeps a CRLF inside a quoted field as it is; otherwise Python would turn it into
    // LF and a decoded text with a line break would differ. json.dumps escapes non-ASCII
    // characters, so the encoding of Python's output does not matter.
    py.start(QStringLiteral(TAVRIN_PYTHON3),
             {QStringLiteral("-c"),
              QStringLiteral("import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
              path});
    QList<QStringList> rows;
    // waitForFinished() is false when Python cannot start or needs more than 60 seconds; an error
    // raised by csv.reader gives a nonzero exit code. Either way the caller gets no rows.
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        *error = QString::fromLocal8Bit(py.readAllStandardError());
        return rows;
    }
    for (const QJsonValue& row : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray())
            fields << f.toString();
        rows << fields;
    }
    return rows;
}

// One result with two codes in its first set and none in its second. It makes four rows: one for
// the whole result, one for each code and one for the empty set, hence the sizes 6, 8, 8, 6. The
// set times 2500 and 3100 appear as 2 and 3.
SAlgorithmResult twoSets()
{
    return result("Complete", {group("Barcode", 2500, "Complete", {code("4006381333931", "EAN13"), code("12345670", "EAN8")}),
                               group("Matrix Code", 3100, "NoRead", {})});
}
} // namespace

// The widget writes below log/ in the current folder, and the text record has no time in its name,
// so it would collect rows from one test to the next. A scratch folder for each test keeps the
// byte comparisons independent.
class TestHistoryRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ScratchProgramFolder> m_folder;

    static QByteArray body(const CHistoryWidget& w) { return readFile(w.recordFilePath()).mid(kHeader.size()); }

private slots:
    void init() { m_folder.reset(new testsupport::ScratchProgramFolder); }
    void cleanup() { m_folder.reset(); }

    // rowSizes lists the field counts over all results of a data row, in order: 8 for a row with a
    // code, 6 for one without.
    void rows_data()
    {
        QTest::addColumn<QList<SAlgorithmResult>>("results");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("rowSizes");
        SAlgorithmCodeItem awkwardType = code("a,b", "QR,Model 2");
        // A single code gives just its own row. A leading row for the whole result appears once
        // there is more than one row to head, as in the next cases.
        QTest::newRow("one code") << QList<SAlgorithmResult>{result("Complete", {group("Matrix Code", 4000, "Complete",
                                                                                       {code("X")})})}
                                  << "one_code.csv" << QList<int>{8};
        QTest::newRow("two sets") << QList<SAlgorithmResult>{twoSets()} << "two_sets.csv" << QList<int>{6, 8, 8, 6};
        // The first result has two sets, so it gives a leading row and two set rows; the second
        // has one set and gives one row. That makes 3 + 1 rows of 6 fields.
        QTest::newRow("sets without codes")
            << QList<SAlgorithmResult>{result("NoRead", {group("Barcode", 1000, "NoRead", {}),
                                                         group("Matrix Code", 2999, "NoRead", {})}),
                                       result("NoRead", {group("Barcode", 1999, "NoRead", {})})}
            << "no_codes.csv" << QList<int>{6, 6, 6, 6};
        QTest::newRow("awkward decoded text")
            << QList<SAlgorithmResult>{result("Complete", {group("Matrix Code", 7000, "Complete",
                                                                 {awkwardType, code("say \"hi\""), code("line1\nline2"),
                                                                  code("=SUM(A1)")})})}
            << "awkward_text.csv" << QList<int>{6, 8, 8, 8, 8};
    }
    void rows()
    {
        QFETCH(QList<SAlgorithmResult>, results);
        QFETCH(QString, file);
        QFETCH(QList<int>, rowSizes);
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        QList<int> sizes;
        for (const SAlgorithmResult& r : results) {
            for (const SRecordRow& row : w.buildRecordRows(r)) {
                sizes << row.values.size();
                // Exactly the rows of one code carry a quality.
                QCOMPARE(row.quality.isValid(), row.values.size() == 8);
            }
            QVERIFY(w.addResult(kTag, kTag, r));
        }
        QCOMPARE(sizes, rowSizes);
        QVERIFY(readFile(w.recordFilePath()).startsWith(kHeader));
        QVERIFY2(sameAsGolden(body(w), file), qPrintable(file));
        // The text record holds the same lines without a header.
        QCOMPARE(readFile(w.textRecordFilePath()), golden(file));
    }

    // The record file and its export read back by a CSV reader and by the program's own:
    // every row has as many fields as the header, each value in its column.
    void recordsReadBackAsCsv()
    {
        QTemporaryDir out;
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        // The name holds a comma and quotes, so the read count line itself must be quoted to stay
        // one field. The first result uses the name up, so the second has no count line.
        notifyStart("/pictures/a,b \"c\".png");
        QVERIFY(w.addResult(kTag, kTag, twoSets()));
        SAlgorithmCodeItem awkward = code("say \"hi\",\r\nthen", "QR,Model 2");
        QVERIFY(w.addResult(kTag, kTag,
                            result("Partial", {group("Barcode", 1000, "NoRead", {}), group("Matrix Code", 2000, "Complete",
                                                                                     {awkward, code("=1+2")})})));
        const QString exported = out.path() + "/export.txt";
        // The export opens a file dialog that would otherwise wait for a user, so the answerer
        // must exist before the click. Dialogs of other kinds get 0.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return 0;
            fd->selectFile(exported);
            return int(QDialog::Accepted);
        });
        w.on_btnExport_clicked();
        QCOMPARE(readFile(exported), readFile(w.recordFilePath()));

        const QString time = QStringLiteral("'2026/03/04 05:06:07.089");
        // Row 0 is the header, 1 to 4 the first result, 5 and 6 its read count with the line of 77
        // stars, 7 to 10 the second result. The count is 2 because twoSets() has two codes. Only
        // the first row of a set carries the set's time, and a text starting with = gets an
        // apostrophe in front.
        const QList<QStringList> expected = {
            {"Trigger Time(ms)", "ReadCode Time(ms)", "Result State", "Recode Type", "ReadCode Content",
             "Quality Evaluation", "Quality Grade", "Quality Grade Judgment"},
            {time, "5", "Complete", "Barcode,Matrix Code", "", "", "", ""},
            {"", "2", "Complete", "EAN13", "4006381333931", "3.5", "B", "OK"},
            {"", "", "Complete", "EAN8", "12345670", "3.5", "B", "OK"},
            {"", "3", "NoRead", "Matrix Code", "", "", "", ""},
            {"Total read number:[2];   Tftp input filename:/pictures/a,b \"c\".png", "", "", "", "", "", "", ""},
            {QString(77, '*'), "", "", "", "", "", "", ""},
            {time, "3", "Partial", "Barcode,Matrix Code", "", "", "", ""},
            {"", "1", "NoRead", "Barcode", "", "", "", ""},
            {"", "2", "Complete", "QR,Model 2", "say \"hi\",\r\nthen", "3.5", "B", "OK"},
            {"", "", "Complete", "QR", "'=1+2", "3.5", "B", "OK"},
        };
        QString pyError;
        const QList<QStringList> byPython = pythonCsvRows(exported, &pyError);
        QVERIFY2(pyError.isEmpty(), qPrintable(pyError));
        QCOMPARE(byPython, expected);
        const tavrin::SRecordCsv own = tavrin::readRecordCsv(readFile(exported), 8);
        QVERIFY2(own.error.isEmpty(), qPrintable(own.error));
        QCOMPARE(own.rows, expected);
        // The text record holds the same rows, without header and read count.
        const tavrin::SRecordCsv text = tavrin::readRecordCsv(readFile(w.textRecordFilePath()), 8);
        QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
        // Leaves out row 0, the header, and rows 5 and 6, the read count: mid(1, 4) is rows 1 to 4
        // and mid(7) the rest.
        QCOMPARE(text.rows, (expected.mid(1, 4) + expected.mid(7)));
    }

    // Files the earlier versions wrote (kinds unquoted, rows without code six fields
    // long) read as they were meant; what no version wrote is named, and kept.
    void earlierRecordsStillRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<bool>("clean");
        // The first line splits into 7 fields where a row without code has 6. The extra one goes
        // back into the type column, giving "Barcode,Matrix Code", and the 6 fields are then
        // filled up to 8.
        QTest::newRow("two kinds, unquoted")
            << QByteArray("'2026/03/04 05:06:07.089,5,Complete,Barcode,Matrix Code,,\r\n,3,NoRead,Matrix Code,,\r\n")
            << QList<QStringList>{{"'2026/03/04 05:06:07.089", "5", "Complete", "Barcode,Matrix Code", "", "", "", ""},
                                  {"", "3", "NoRead", "Matrix Code", "", "", "", ""}}
            << true;
        // Three unquoted kinds split into 8 fields, just as many as a code row has, so the number
        // of fields alone cannot tell the two apart. Here the sixth field is another kind and the
        // last two are empty.
        QTest::newRow("three kinds, unquoted, LF ends")
            << QByteArray("'t,9,Partial,Barcode,Matrix Code,Barcode,,\n")
            << QList<QStringList>{{"'t", "9", "Partial", "Barcode,Matrix Code,Barcode", "", "", "", ""}} << true;
        // This row has 8 fields too but really is a code row, so nothing may be joined: the quoted
        // commas stay inside their columns.
        QTest::newRow("code row of an earlier version, quoted type")
            << QByteArray(",7,Complete,\"QR,Model 2\",\"a,b\",3.5,B,OK\r\n")
            << QList<QStringList>{{"", "7", "Complete", "QR,Model 2", "a,b", "3.5", "B", "OK"}} << true;
        QTest::newRow("read count line")
            << QByteArray("Total read number:[0];   Tftp input filename:x.png\r\n" + QByteArray(77, '*') + "\r\n")
            << QList<QStringList>{{"Total read number:[0];   Tftp input filename:x.png", "", "", "", "", "", "", ""},
                                  {QString(77, '*'), "", "", "", "", "", "", ""}}
            << true;
        // The nine fields are kept rather than cut to 8, and reading goes on with the next line;
        // only the error text shows that something was wrong.
        QTest::newRow("a field too many")
            << QByteArray("a,b,c,d,e,f,g,h,i\r\n,1,NoRead,Barcode,,\r\n")
            << QList<QStringList>{{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"", "1", "NoRead", "Barcode", "", "", "", ""}}
            << false;
        // The open quote swallows the rest of the file, line end included, so that all lands in
        // the fourth field. The four fields found are still filled up to 8.
        QTest::newRow("quote never closed")
            << QByteArray(",1,NoRead,\"Barcode,,\r\n")
            << QList<QStringList>{{"", "1", "NoRead", "Barcode,,\r\n", "", "", "", ""}} << false;
    }
    void earlierRecordsStillRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, rows);
        QFETCH(bool, clean);
        const tavrin::SRecordCsv read = tavrin::readRecordCsv(file, 8);
        QCOMPARE(read.rows, rows);
        QCOMPARE(read.error.isEmpty(), clean);
    }

    void noCodeSetWritesNothing()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        QVERIFY(!w.addResult(kTag, kTag, result("NoRead", {})));
        QVERIFY(w.buildRecordRows(result("NoRead", {})).isEmpty());
        QCOMPARE(body(w), QByteArray());
    }

    void readCountAfterStart()
    {
        CHistoryWidget w;
        w.clearCurrentShow(kTag);
        // Named from the worker's thread.
        std::thread t([] { notifyStart("/pictures/in put 1.png"); });
        t.join();
        QVERIFY(!w.addResult(kTag, kTag, result("NoRead", {}))); // no rows: the name stays pending
        QCOMPARE(w.pendingInputName(), QString("/pictures/in put 1.png"));
        QVERIFY(w.addResult(kTag, kTag, twoSets()));
        QVERIFY(w.pendingInputName().isEmpty());
        notifyStart("/pictures/second.png");
        QVERIFY(w.addResult(kTag, kTag, result("NoRead", {group("Barcode", 1999, "NoRead", {})})));
        // Another device's rows reach this device's files too.
        QVERIFY(w.addResult("SimReader-G3_OTHER", kTag,
                            result("Complete", {group("Matrix Code", 4000, "Complete", {code("X")})})));
        QVERIFY2(sameAsGolden(body(w), "read_count.csv"), "read_count.csv");
        QCOMPARE(readFile(w.textRecordFilePath()), golden("read_count.txt"));
    }

    void pendingNameWaitsForAnOpenFile()
    {
        CHistoryWidget w;
        notifyStart("early.png");
        // The rows are accepted without a file, but the name must not be used up, because its
        // count line could not be written anywhere yet.
        QVERIFY(w.addResult(kTag, QString(), twoSets())); // no file open yet
        QCOMPARE(w.pendingInputName(), QString("early.png"));
        w.clearCurrentShow(kTag);
        QVERIFY(w.addResult(kTag, kTag, result("Complete", {group("Matrix Code", 4000, "Complete", {code("X")})})));
        // The count is 1, the codes of this result alone; the two codes added before the file was
        // open are not counted. Seven commas fill each line up to the header's eight columns.
        QVERIFY(body(w).contains("Total read number:[1];   Tftp input filename:early.png,,,,,,,\r\n" + QByteArray(77, '*') + ",,,,,,,"
                                 "\r\n"));
    }

    void sameSecondKeepsTheOlderFile()
    {
        CHistoryWidget w;
        // A clock that stands still makes every new file ask for the same name.
        w.setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        w.clearCurrentShow("Sim/Reader:1");
        const QString first = w.recordFilePath();
        QCOMPARE(first, QDir::currentPath() + "/log/Sim_Reader_1_20260304050607_record.csv");
        QCOMPARE(w.textRecordFilePath(), QDir::currentPath() + "/log/AllRecord_Sim_Reader_1.txt");
        QVERIFY(w.addResult("Sim/Reader:1", "", twoSets()));
        const QByteArray before = readFile(first);

        w.on_btn_history_clear_clicked();
        // The name is taken, so a number goes in before _record.csv and rises with each further
        // clash, 1 here and 2 below. The older file keeps its rows.
        QCOMPARE(w.recordFilePath(), QDir::currentPath() + "/log/Sim_Reader_1_20260304050607_1_record.csv");
        QCOMPARE(readFile(first), before);
        QCOMPARE(readFile(w.recordFilePath()), kHeader);
        w.on_btn_history_clear_clicked();
        QCOMPARE(w.recordFilePath(), QDir::currentPath() + "/log/Sim_Reader_1_20260304050607_2_record.csv");
        // The text record is neither restarted nor truncated.
        QCOMPARE(readFile(w.textRecordFilePath()), golden("two_sets.csv"));
    }

    void exportCopiesTheRecord()
    {
        QTemporaryDir out;
        CHistoryWidget w;
        testsupport::RecordingAnswerer none;
        w.on_btnExport_clicked(); // nothing open: no dialog
        QCOMPARE(none.count(), 0);

        w.clearCurrentShow(kTag);
        QVERIFY(w.addResult(kTag, kTag, twoSets()));
        QString caption;
        QStringList filters;
        QString target = out.path() + "/export";
        // The lambda holds target by reference, so this one answerer serves the later exports as
        // target changes. Its count() also includes the message shown on a failure, which gets 0.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            if (auto* fd = qobject_cast<QFileDialog*>(d)) {
                caption = fd->windowTitle();
                filters = fd->nameFilters();
                fd->selectFile(target);
                return int(QDialog::Accepted);
            }
            return 0;
        });
        w.on_btnExport_clicked();
        QCOMPARE(caption, QString("Save File"));
        QCOMPARE(filters, QStringList{"Text Files (*.txt)"});
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(readFile(target + ".txt"), readFile(w.recordFilePath()));
        // The record goes on after the export.
        QVERIFY(w.isRecordFileOpen());
        QVERIFY(w.addResult(kTag, kTag, twoSets()));
        QCOMPARE(body(w), golden("two_sets.csv") + golden("two_sets.csv"));

        // A folder that does not exist: the failure is shown, the record stays open.
        target = out.path() + "/missing/export.txt";
        w.on_btnExport_clicked();
        // One dialog from the first export and two from this one, the file dialog and the failure
        // message, make 3.
        QCOMPARE(answerer.count(), 3);
        QVERIFY(!QFile::exists(target));
        QVERIFY(w.isRecordFileOpen());

        // A failed export leaves an existing file as it was.
        target = out.path() + "/kept.txt";
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        {
            FileSizeLimit limit(4); // writes past a few bytes fail, as on a full disk
            w.on_btnExport_clicked();
        }
        QCOMPARE(answerer.count(), 5);
        // An export that opened the target directly for writing would have emptied it before the
        // first failed write, so the old bytes show that it does not.
        QCOMPARE(readFile(target), QByteArray("earlier export"));
        QVERIFY(w.isRecordFileOpen());
    }
};

// QTEST_MAIN supplies the application object that widgets and dialogs need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHistoryRecords)
#include "tst_historyrecords.moc"
