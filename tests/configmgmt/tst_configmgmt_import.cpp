// Import of parameter files from the configuration management page: files as editors
// and tools save them (encodings, document types), hostile ones (each refusal's reason
// in the box), a flood of one failing feature (the log and the box), read-only
// features, a quit during the writes (told at the next start); exports whatever the
// reader holds.
#include "LogCapture.h"
#include "MgmtFixture.h"

#include "LogicProcessor/Core/QuitSignals.h"
#include "LogicProcessor/Device/PartialImport.h"
#include "Utils/DataFolders.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitMainWindow/PartialImportNotice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace mgmttest;

namespace {
const QString kImported = QStringLiteral("Configuration file has been successfully imported.");

// A file of a SimReader-G1 setting "DeviceUserID" to `value` (bytes as the file holds them).
QByteArray userIdFile(const QByteArray& declaration, const QByteArray& value)
{
    return declaration + "\n<Root><Manifest><DeviceModel>SimReader-G1</DeviceModel></Manifest>\n"
                         "<CameraConfig><DeviceControl type=\"group\" value=\"\"><DeviceUserID type=\"string\" value=\"" +
           value + "\"/></DeviceControl></CameraConfig></Root>\n";
}

QByteArray utf16le(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// xmllint's verdict on a file: empty when well-formed.
QString lint(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
}

// A page on a reader whose user ID reads "before", and imports through its Import
// button that decline the user-set save.
struct ImportPage {
    Reader reader;
    QTemporaryDir dir;
    Answers answers;
    std::unique_ptr<CConfigManagement> page;

    bool open(const char* serial, const char* ip)
    {
        if (!reader.open(serial, ip) || !reader.sim->setValueFromOtherClient("DeviceUserID", "before"))
            return false;
        reader.device->setLoadRetryDelayMs(1);
        page = std::make_unique<CConfigManagement>(reader.device);
        return true;
    }
    // Imports `content`; the first box is saved as `screen` when given.
    void import(const QByteArray& content, const QString& screen = QString())
    {
        answers.clear();
        answers.file = dir.filePath("in.xml");
        answers.ok = false;
        answers.screen = screen;
        writeFile(answers.file, content);
        page->on_btn_Import_clicked();
    }
    QByteArray held(const char* feature) const
    {
        Corvan::Infra::CString value;
        return reader.sim->valueText(feature, value) ? QByteArray::fromStdString(value) : QByteArray();
    }
};

qint64 logBytes(const QString& folder)
{
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("sdk*.log")}, QDir::Files))
        total += f.size();
    return total;
}

} // namespace

class TestConfigMgmtImport : public QObject {
    Q_OBJECT
private slots:
    // Files as editors and other tools save them, and hostile ones, through the Import
    // button: the right text on the reader and a well-formed next export, or a refusal
    // whose detail says why.
    void encodedAndHostileFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("userId"); // after a successful import
        const QString pruef = QString::fromUtf8("Pr\xC3\xBC" "fstand");
        QTest::newRow("ISO-8859-1") << userIdFile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Pr\xFC" "fstand")
                                    << kImported << "" << pruef;
        QTest::newRow("UTF-16 with its mark, CRLF, document type")
            << utf16le(QString::fromUtf8(userIdFile("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<!DOCTYPE Root>",
                                                    pruef.toUtf8()))
                           .replace("\n", "\r\n"))
            << kImported << "" << pruef;
        QByteArray tag = "<DeviceUserID type=\"string\"";
        for (int i = 0; i < 63; ++i)
            tag += " a" + QByteArray::number(i) + "=\"1\"";
        tag += " value=\"x\"/>";
        QTest::newRow("65 attributes")
            << ("<?xml version=\"1.0\"?>\n<Root><Manifest><DeviceModel>SimReader-G1</DeviceModel></Manifest>\n"
                "<CameraConfig><DeviceControl type=\"group\" value=\"\">\n" + tag + "</DeviceControl></CameraConfig></Root>")
            << "Configuration file import failed: configuration file exceeds a limit of the import."
            << "more than 64 attributes on one element (line 4)" << "";
        QTest::newRow("windows-1252")
            << userIdFile("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Pr\xFC" "fstand") << kImported << ""
            << pruef;
        QTest::newRow("Latin-1 bytes, no declaration")
            << userIdFile("", "Pr\xFC" "fstand") << "Configuration file import failed: invalid configuration file format."
            << "not read: bytes that are not UTF-8, and no XML declaration names another encoding (line 3)" << "";
        QTest::newRow("entities") << userIdFile("<!DOCTYPE Root [<!ENTITY a \"&b;&b;\">]>", "&a;")
                                  << "Configuration file import failed: invalid configuration file format."
                                  << "not XML: a document type declaration with an internal subset (entities are not "
                                     "read) (line 1)"
                                  << "";
        QTest::newRow("end tag of another element")
            << QByteArray("<Root><Manifest><DeviceModel>SimReader-G1</DeviceModel>\n</Root>")
            << "Configuration file import failed: invalid configuration file format."
            << "not XML: the end tag Root in the element Manifest (line 2)" << "";
    }
    void encodedAndHostileFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QFETCH(QString, detail);
        QFETCH(QString, userId);
        ImportPage p;
        QVERIFY(p.open("CM0207", "127.0.38.27"));
        Answers& answers = p.answers;
        p.import(content, QByteArray(QTest::currentDataTag()) == "65 attributes"
                              ? QStringLiteral("configmgmt-import-attribute-bound") : QString());
        QVERIFY2(answers.boxes.value(0).contains(box), qPrintable(answers.boxes.join(" / ")));
        QCOMPARE(answers.details.value(0), detail);
        if (userId.isEmpty()) {
            QCOMPARE(p.held("DeviceUserID"), QByteArray("before"));
            return;
        }
        QCOMPARE(p.held("DeviceUserID"), userId.toUtf8());
        // The next export, through the Export button, is well-formed and holds the text.
        answers.clear();
        answers.file = p.dir.filePath("out.xml");
        p.page->on_btn_Export_clicked();
        QVERIFY(answers.boxes.value(0).contains("Export config succeed."));
        QCOMPARE(lint(answers.file), QString());
        QFile out(answers.file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(out.readAll()).contains("<DeviceUserID type=\"string\" value=\"" + userId + "\""));
    }

    // Files of Chinese and Western tools in their own encodings, through the Import
    // button: the reader gets the text as UTF-8, byte for byte, or the box says why the
    // file is refused (a file saved again as UTF-8 under a Latin-1 declaration among them).
    void legacyEncodingsReachTheReader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("detail");  // part of it
        QTest::addColumn<QByteArray>("held"); // the reader's bytes after the import
        const auto declared = [](const char* encoding) {
            return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
        };
        const QString refused = QStringLiteral("Configuration file import failed: invalid configuration file format.");
        const QByteArray zhongwen = "\xE4\xB8\xAD\xE6\x96\x87"; // the two characters of "Chinese"
        const struct {
            const char* encoding;
            QByteArray value;
            QByteArray utf8;
        } texts[] = {
            {"GB2312", "\xD6\xD0\xCE\xC4", zhongwen},
            {"GBK", "\xD6\xD0\xCE\xC4-7", zhongwen + "-7"},
            {"GB18030", "\xD6\xD0\x81\x30\x89\x38", "\xE4\xB8\xAD\xC3\x9F"}, // a four-byte character
            // The second byte of the last character is '\'.
            {"Big5", "\xA4\xA4\xA4\xE5\xB3\x5C", zhongwen + "\xE8\xA8\xB1"},
            {"windows-1252", "Pr\xFC" "fstand \x80", "Pr\xC3\xBC" "fstand \xE2\x82\xAC"},
            {"Shift_JIS", "\x83\x5C\x95\x5C", "\xE3\x82\xBD\xE8\xA1\xA8"},
        };
        for (const auto& t : texts) {
            QTest::newRow(t.encoding) << userIdFile(declared(t.encoding), t.value) << kImported << "" << t.utf8;
            QTest::newRow(qPrintable(QStringLiteral("%1, ASCII only").arg(t.encoding)))
                << userIdFile(declared(t.encoding), "Line-7 &lt;&amp;&gt;") << kImported << "" << QByteArray("Line-7 <&>");
        }
        // Bytes 3C 26 ('<' and '&') inside one character.
        QTest::newRow("UTF-16 without its mark, declared") << utf16le(QString::fromUtf8(userIdFile(declared("UTF-16LE"), "a\xE2\x98\xBC" "b"))).mid(2)
                                                          << kImported << "" << QByteArray("a\xE2\x98\xBC" "b");
        QTest::newRow("GBK, a character cut")
            << userIdFile(declared("GBK"), "\xD6\xD0\xCE") << refused
            << "not read: bytes that are not GBK, as the XML declaration says the text is (line 3)" << QByteArray("before");
        QTest::newRow("ISO-8859-1 declared, UTF-8 bytes")
            << userIdFile(declared("ISO-8859-1"), "caf\xC3\xA9") << refused
            << "not read: the XML declaration names the encoding ISO-8859-1, but the text is UTF-8: every byte from 0x80 "
               "belongs to a UTF-8 character, the first (line 3); declare UTF-8, or save the file in ISO-8859-1"
            << QByteArray("before");
        QTest::newRow("windows-1252 declared, UTF-8 bytes")
            << userIdFile(declared("windows-1252"), "caf\xC3\xA9 \xE2\x82\xAC") << refused
            << "but the text is UTF-8" << QByteArray("before");
        QTest::newRow("an encoding no codec knows")
            << userIdFile(declared("x-tavrin-none"), "x") << refused
            << "not read: the encoding x-tavrin-none, which is not known (line 1)" << QByteArray("before");
    }
    void legacyEncodingsReachTheReader()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QFETCH(QString, detail);
        QFETCH(QByteArray, held);
        ImportPage p;
        QVERIFY(p.open("CM0212", "127.0.38.32"));
        p.import(content, QByteArray(QTest::currentDataTag()) == "ISO-8859-1 declared, UTF-8 bytes"
                              ? QStringLiteral("configmgmt-import-mislabelled") : QString());
        QVERIFY2(p.answers.boxes.value(0).contains(box), qPrintable(p.answers.boxes.join(" / ")));
        QVERIFY2(p.answers.details.value(0).contains(detail), qPrintable(p.answers.details.value(0)));
        QCOMPARE(p.held("DeviceUserID"), held);
    }

    // Files written in one encoding and declared in another, through the Import button.
    // Refused: bytes the declared codec has no character for (it would make a private-use
    // or C1 character of them, or one it does not write back as those bytes), and text
    // that reads as UTF-8 too under a double-byte declaration. A refusal leaves the
    // reader untouched. What stays undetectable (every pair a character of the declared
    // encoding too) imports as the declared encoding's characters; those rows say so.
    void mislabelledFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("detail"); // part of it; empty: imported
        QTest::addColumn<QByteArray>("held"); // the reader's bytes after the import
        const auto file = [](const char* encoding, const QByteArray& value) {
            return userIdFile(QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>", value);
        };
        const QByteArray before("before");
        const QByteArray xiangjiUtf8 = "\xE7\x9B\xB8\xE6\x9C\xBA"; // "camera", two characters
        const QString alsoUtf8 = QStringLiteral("but the text reads as UTF-8 too: every byte from 0x80 belongs to a "
                                                "UTF-8 character, the first (line 3)");
        QTest::newRow("GBK 0xFF") << file("GBK", "ab\xFF")
                                  << "not read: bytes that are not GBK, as the XML declaration says the text is: GBK "
                                     "reads them as U+F8F5, a private-use character (line 3)"
                                  << before;
        QTest::newRow("Big5 0x80") << file("Big5", "a\x80")
                                   << "not read: bytes that are not Big5, as the XML declaration says the text is: Big5 "
                                      "reads them as U+0080, a C1 control character (line 3)"
                                   << before;
        QTest::newRow("windows-1253 0xAA") << file("windows-1253", "\xE1\xAA")
                                           << "not read: bytes that are not windows-1253, as the XML declaration says "
                                              "the text is: 0xAA is no character in windows-1253 (line 3)"
                                           << before;
        QTest::newRow("UTF-8 declared GBK") << file("GBK", xiangjiUtf8) << alsoUtf8 << before;
        QTest::newRow("UTF-8 declared Big5") << file("Big5", xiangjiUtf8) << alsoUtf8 << before;
        QTest::newRow("UTF-8 declared Shift_JIS") << file("Shift_JIS", xiangjiUtf8) << alsoUtf8 << before;
        // The second character's lead byte 0xAC starts a user-defined row of GBK.
        QTest::newRow("Big5 declared GBK, a user-defined row")
            << file("GBK", "\xAC\xDB\xBE\xF7")
            << "GBK reads them as U+E0F6, a private-use character (line 3)" << before;
        // Half-width katakana: a GBK lead byte before the closing quote.
        QTest::newRow("Shift_JIS declared GBK, half-width kana")
            << file("GBK", "\xB6\xD2\xD7")
            << "not read: bytes that are not GBK, as the XML declaration says the text is (line 3)" << before;
        QTest::newRow("GBK declared windows-1252, 0x81")
            << file("windows-1252", "\x81\x40") << "windows-1252 reads them as U+0081, a C1 control character (line 3)"
            << before;
        QTest::newRow("windows-1252 declared ISO-8859-1, the euro sign")
            << file("ISO-8859-1", "5 \x80") << "ISO-8859-1 reads them as U+0080, a C1 control character (line 3)"
            << before;
        QTest::newRow("EUC-JP, a character read one way and written another")
            << file("EUC-JP", "\x8E\xE0")
            << "not read: bytes that are not EUC-JP, as the XML declaration says the text is (line 3)" << before;
        // Every pair a character of the declared encoding as well: nothing in the file tells.
        QTest::newRow("Big5 declared GBK (undetectable)")
            << file("GBK", "\xA4\xA4\xA4\xE5") << "" << QByteArray("\xE3\x81\x84\xE3\x82\x85");
        QTest::newRow("Shift_JIS declared GBK (undetectable)")
            << file("GBK", "\x83\x4A\x83\x81\x83\x89") << ""
            << QByteArray("\xE5\x83\x87\xE5\x84\x8A\xE5\x84\x94");
        QTest::newRow("GBK declared windows-1252 (undetectable)")
            << file("windows-1252", "\xD6\xD0\xCE\xC4") << "" << QByteArray("\xC3\x96\xC3\x90\xC3\x8E\xC3\x84");
    }
    void mislabelledFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, detail);
        QFETCH(QByteArray, held);
        ImportPage p;
        QVERIFY(p.open("CM0215", "127.0.38.35"));
        p.import(content, QByteArray(QTest::currentDataTag()) == "UTF-8 declared GBK"
                              ? QStringLiteral("configmgmt-import-utf8-declared-gbk") : QString());
        const QString box = detail.isEmpty()
            ? kImported
            : QStringLiteral("Configuration file import failed: invalid configuration file format.");
        QVERIFY2(p.answers.boxes.value(0).contains(box), qPrintable(p.answers.boxes.join(" / ")));
        QVERIFY2(p.answers.details.value(0).contains(detail), qPrintable(p.answers.details.value(0)));
        QCOMPARE(p.held("DeviceUserID"), held);
        if (!detail.isEmpty())
            QCOMPARE(p.reader.writes().filter(QRegularExpression("^DeviceUserID")), QStringList());
    }

    // A file that cannot be read (here a folder of that name) keeps the heading that
    // says so; one that was read and refused says its format is invalid (above).
    void fileThatCannotBeRead()
    {
        Reader reader;
        QVERIFY(reader.open("CM0214", "127.0.38.34"));
        CConfigManagement page(reader.device);
        QTemporaryDir dir;
        Answers answers;
        answers.file = dir.filePath("in.xml");
        QVERIFY(QDir().mkpath(answers.file));
        page.on_btn_Import_clicked();
        QVERIFY2(answers.boxes.value(0).contains("Configuration file import failed: open configuration file error."),
                 qPrintable(answers.boxes.join(" / ")));
        QVERIFY2(!answers.details.value(0).isEmpty(), "the reason is in the detail");
    }

    // A reader value holding control characters and bytes that are not UTF-8: the export
    // made through the Export button is well-formed XML all the same.
    void exportOfAnyValueIsWellFormed()
    {
        Reader reader;
        QVERIFY(reader.open("CM0208", "127.0.38.28"));
        QVERIFY(reader.sim->setValueFromOtherClient("DeviceUserID", Corvan::Infra::CString("A\x01\x1B\xFC\xFE<&>")));
        CConfigManagement page(reader.device);
        QTemporaryDir dir;
        Answers answers;
        answers.file = dir.filePath("out.xml");
        page.on_btn_Export_clicked();
        QVERIFY(answers.boxes.value(0).contains("Export config succeed."));
        QCOMPARE(lint(answers.file), QString());
    }

    // 99,996 copies of one element whose value the reader refuses, after the export's
    // manifest (3.2 MB, inside every bound): the log grows by less than 1 MB and the box
    // names the feature once with its count.
    void floodOfOneFailingFeature()
    {
        LogCapture capture;
        // The log files lie where the program started; the reader's folder becomes the current one.
        const QString logs = QDir(QStringLiteral("Log")).absolutePath();
        Reader reader;
        QVERIFY(reader.open("CM0209", "127.0.38.29"));
        reader.device->setLoadRetryDelayMs(1);
        CConfigManagement page(reader.device);
        QTemporaryDir dir;
        Answers answers;
        answers.file = dir.filePath("flood.xml");
        answers.screen = QStringLiteral("configmgmt-import-flood");
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Root>\n    <Manifest>\n"
                                "        <DeviceModel>SimReader-G1</DeviceModel>\n    </Manifest>\n    <CameraConfig>\n" +
                                QByteArray("        <Gamma type=\"float\" value=\"x\"/>\n").repeated(99996) +
                                "    </CameraConfig>\n</Root>\n";
        QVERIFY(file.size() > 3200000);
        writeFile(answers.file, file);
        capture.take();
        const qint64 before = logBytes(logs);
        QVERIFY(before > 0);
        page.on_btn_Import_clicked();
        const QStringList lines = capture.take();
        const qint64 growth = logBytes(logs) - before;
        qInfo("log growth of the import: %lld bytes", growth);
        QVERIFY2(growth < 1000 * 1000, qPrintable(QString::number(growth)));
        QCOMPARE(LogCapture::countContaining(lines, "Param[Gamma] set value to camera failed."), 1);
        QVERIFY2(answers.boxes.value(0).contains("Configuration file import failed: write device value failed."),
                 qPrintable(answers.boxes.join(" / ")));
        QVERIFY2(QRegularExpression("^Failed properties:\nGamma \\(\"x\" is no number; 99,?996 times\\)\\.$")
                     .match(answers.details.value(0))
                     .hasMatch(),
                 qPrintable(answers.details.value(0)));
    }

    // The one bad value of a file the program exported is a user ID of 17 characters:
    // the read-only features of its selector groups are no failures.
    void readOnlyFeaturesAreNoFailures()
    {
        Reader reader;
        QVERIFY(reader.open("CM0210", "127.0.38.30"));
        QTemporaryDir dir;
        const QString file = exportedFile(reader, dir);
        QVERIFY(!file.isEmpty());
        CConfigManagement page(reader.device);
        Answers answers;
        answers.file = file;
        answers.ok = false;
        // The file as exported imports whole; its writes are counted.
        reader.sim->clearWriteLog();
        page.on_btn_Import_clicked();
        QVERIFY2(answers.boxes.value(0).contains(kImported), qPrintable(answers.boxes.join(" / ")));
        const int whole = reader.writes().size();

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        // Read-only, in every group of the configuration selector.
        QCOMPARE(text.count(QRegularExpression("<Selector name=\"ConfigSelector\"((?!</Selector>).)*<CodeQualityOKGrade ",
                                                QRegularExpression::DotMatchesEverythingOption)),
                 4);
        text.replace(QRegularExpression("<DeviceUserID type=\"string\" value=\"[^\"]*\""),
                     "<DeviceUserID type=\"string\" value=\"ABCDEFGHIJKLMNOPQ\"");
        writeFile(file, text.toUtf8());
        answers.clear();
        reader.sim->clearWriteLog();
        page.on_btn_Import_clicked();
        QVERIFY2(answers.boxes.value(0).contains("Configuration file import failed: write device value failed."),
                 qPrintable(answers.boxes.join(" / ")));
        QCOMPARE(answers.details.value(0), QStringLiteral("Failed properties:\nDeviceUserID (17 bytes where it takes at most 16)."));
        // Nothing but the failed value is tried again.
        QVERIFY2(reader.writes().size() <= whole + 1, qPrintable(QStringLiteral("%1 writes, %2 for the whole file")
                                                                    .arg(reader.writes().size()).arg(whole)));
    }

    // A refused value is quoted in the box to 40 bytes, cut between characters.
    void longValueQuotedWhole()
    {
        Reader reader;
        QVERIFY(reader.open("CM0211", "127.0.38.31"));
        QTemporaryDir dir;
        const QString file = exportedFile(reader, dir);
        QVERIFY(!file.isEmpty());
        CConfigManagement page(reader.device);
        Answers answers;
        answers.file = file;
        answers.ok = false;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        // 39 bytes, then a character of two bytes across the 40th.
        const QString value = QString(39, QLatin1Char('a')) + QStringLiteral("\u00e9b");
        QVERIFY(text.contains(QRegularExpression("<Gamma type=\"float\" value=\"[^\"]*\"")));
        text.replace(QRegularExpression("<Gamma type=\"float\" value=\"[^\"]*\""),
                     "<Gamma type=\"float\" value=\"" + value + "\"");
        writeFile(file, text.toUtf8());
        page.on_btn_Import_clicked();
        QCOMPARE(answers.details.value(0),
                 "Failed properties:\nGamma (\"" + QString(39, QLatin1Char('a')) + "...\" is no number).");
    }

    // A quit while the file is written: the import stops between two writes, the log
    // says how many values it wrote, and the next start tells the user which reader
    // holds part of which file.
    void quitDuringWritesIsToldAtNextStart()
    {
        tavrin::takePartialImports();
        LogCapture capture;
        Reader reader;
        QVERIFY(reader.open("CM0211", "127.0.38.31"));
        QTemporaryDir dir;
        const QString file = dir.filePath("params.xml");
        QCOMPARE(reader.device->saveParamsToFile(file.toStdString(), false), 0);
        CConfigManagement page(reader.device);
        Answers answers;
        answers.file = file;
        reader.device->setLoadProgress([](int64_t applied) {
            if (applied != 4)
                return;
            // As the close button does, on the GUI thread; the import looks before its next write.
            QMetaObject::invokeMethod(qApp, [] { tavrin::requestQuit(QStringLiteral("test")); }, Qt::QueuedConnection);
            while (!tavrin::quitRequested())
                QThread::msleep(1);
        });
        page.on_btn_Import_clicked();
        reader.device->setLoadProgress({});
        tavrin::resetQuitRequest();
        QCOMPARE(answers.boxes, QStringList()); // nothing asked while quitting
        const QStringList lines = capture.take();
        QCOMPARE(LogCapture::countContaining(lines, QStringLiteral("abandoned: 4 of ")), 1);

        answers.screen = QStringLiteral("partial-import-notice");
        QVERIFY(showPartialImportNotice(&page));
        QVERIFY2(answers.boxes.value(0).contains("The reader SimReader-G1 CM0211 holds only part of the parameter file " +
                                                 QDir::toNativeSeparators(file)),
                 qPrintable(answers.boxes.join(" / ")));
        QVERIFY2(answers.details.value(0).contains(" holds 4 of the "), qPrintable(answers.details.value(0)));
        QVERIFY(!showPartialImportNotice(&page)); // told once
    }

    // A record of partial imports edited by hand or cut short: the notice tells the
    // entries that read well, the record is kept aside for a look and the log says so once.
    void damagedPartialImportRecordIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("told"); // entries the notice names
        QTest::addColumn<QString>("why");
        const QByteArray good = R"({"model":"SimReader-G1","serial":"CM0213","file":"/tmp/b.xml","applied":2,"total":5})";
        QTest::newRow("cut short") << QByteArray(R"([{"model":"SimReader-G1","file":)") << 0 << "at byte";
        QTest::newRow("a count of 1e300")
            << R"([{"model":"SimReader-G1","file":"/tmp/a.xml","applied":1e300,"total":5},)" + good + "]" << 1
            << "counts are no whole numbers";
        QTest::newRow("a negative count")
            << "[" + good + R"(,{"model":"SimReader-G1","file":"/tmp/a.xml","applied":3,"total":-1}])" << 1
            << "counts are no whole numbers";
        QTest::newRow("a count of 2.5")
            << R"([{"model":"SimReader-G1","file":"/tmp/a.xml","applied":2.5,"total":5},)" + good + "]" << 1
            << "counts are no whole numbers";
        QTest::newRow("larger than 256 KiB") << "[" + good + QByteArray(300 * 1024, ' ') + "]" << 0 << "more than";
    }
    void damagedPartialImportRecordIsKeptAside()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, told);
        QFETCH(QString, why);
        tavrin::takePartialImports();
        const QString path = tavrin::dataFilePath(QStringLiteral("Conf/PartialImports.json"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, record);
        LogCapture capture;
        QWidget window;
        Answers answers;
        QCOMPARE(showPartialImportNotice(&window), told > 0);
        QCOMPARE(answers.boxes.size(), told > 0 ? 1 : 0);
        if (told)
            QVERIFY2(answers.boxes.value(0).contains("The reader SimReader-G1 CM0213 holds only part of the parameter file"),
                     qPrintable(answers.boxes.join(" / ")));
        const QStringList lines = capture.take();
        QCOMPARE(LogCapture::countContaining(lines, QStringLiteral("The record of partial imports")), 1);
        QVERIFY2(LogCapture::countContaining(lines, why) == 1, qPrintable(lines.join('\n')));
        QDir conf(QFileInfo(path).absolutePath());
        const QStringList aside = conf.entryList({QStringLiteral("PartialImports.json.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(conf.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), record);
        kept.remove();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!showPartialImportNotice(&window)); // told once
    }

};

QTEST_MAIN(TestConfigMgmtImport)
#include "tst_configmgmt_import.moc"
