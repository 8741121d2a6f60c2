// XML parameter files: save on one simulated reader, load on another.
#include "SimFixture.h"

#include "LogCapture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/ParamXmlFile.h"
#include "LogicProcessor/Device/PartialImport.h"

#include <QtTest>

#include <QProcess>

#include <tinyxml.h>

using namespace simtest;

namespace {

// Every element as "path=type:value" lines, selectors with their entry.
void flatten(TiXmlElement* e, const QString& path, QStringList& out)
{
    // Walks in document order and writes a parent's line before those of its children, so
    // comparing two lists also compares the order of the elements. Text between the tags is not
    // listed.
    for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        QString name = QString::fromUtf8(c->Value());
        // Sibling selectors share one tag name; the entry they stand for is what tells them apart.
        // The one for entry 1 of "CommSelector" becomes "Selector[CommSelector=1]".
        if (name == QLatin1String("Selector"))
            name += QStringLiteral("[%1=%2]").arg(QString::fromUtf8(c->Attribute("name")), QString::fromUtf8(c->Attribute("value")));
        const QString p = path + "/" + name;
        const char* type = c->Attribute("type");
        const char* value = c->Attribute("value");
        out << QStringLiteral("%1=%2:%3").arg(p, QString::fromUtf8(type ? type : ""), QString::fromUtf8(value ? value : ""));
        flatten(c, p, out);
    }
}

// Reads with TinyXML directly, not with ParamXml::parse(), so the check does not lean on the
// reader under test. The root's own name is not part of a path, which is why paths begin with
// "/CameraConfig". An unreadable file gives one marker line, which makes the caller's comparison
// fail with a telling message.
QStringList fileLines(const QString& path)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(path.toStdString(), TIXML_ENCODING_UTF8))
        return {QStringLiteral("<unreadable>")};
    QStringList out;
    flatten(doc.RootElement(), QString(), out);
    return out;
}

// A file that cannot be opened reads as empty text. A check that something is absent would then
// hold by itself, so pair it with one for something that must be there.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Returns void because QVERIFY leaves the function with a bare return. A failed open marks the
// test as failed, but just this helper ends: the calling test goes on with its next line.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QStringList toList(const std::vector<std::string>& v)
{
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

// Values that differ between two readers by nature (identity, counters, clocks).
bool perCamera(const QString& line)
{
    for (const char* n : {"DeviceSerialNumber", "DeviceUserID", "DeviceTemperature", "StatisPipeline", "NTPNowSysTime",
                          "UserSetLoadStatus"})
        if (line.contains(QLatin1String(n)))
            return true;
    return false;
}

QByteArray header(const char* model = "SimReader-G3")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Root><Manifest><DeviceModel>") +
           model + "</DeviceModel></Manifest>";
}

// A file setting "DeviceUserID" to `value` (bytes as the file holds them) below `declaration`.
QByteArray userIdFile(const QByteArray& declaration, const QByteArray& value)
{
    return declaration + "\n<Root><Manifest><DeviceModel>SimReader-G3</DeviceModel></Manifest>\n"
                         "<CameraConfig><DeviceControl type=\"group\" value=\"\"><DeviceUserID type=\"string\" value=\"" +
           value + "\"/></DeviceControl></CameraConfig></Root>\n";
}

// `text` in UTF-16 (little or big endian), with its byte-order mark when asked.
QByteArray utf16(const QString& text, bool little, bool mark = true)
{
    // Works on UTF-16 code units, so a character beyond the BMP goes out as its two surrogates.
    // "ü", U+00FC, becomes FC 00 in little-endian order and 00 FC in big-endian order.
    QByteArray out;
    if (mark)
        out += little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const ushort u = c.unicode();
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        out += little ? QByteArray(1, lo) + QByteArray(1, hi) : QByteArray(1, hi) + QByteArray(1, lo);
    }
    return out;
}

QByteArray utf32(const QString& text, bool little, bool mark)
{
    QByteArray out;
    // toUcs4() joins surrogate pairs into one value, so a unit here is a whole character. The
    // shift picks byte k from the low end or the high end: the mark U+FEFF is written as FF FE 00
    // 00 or as 00 00 FE FF.
    QVector<uint> units = text.toUcs4();
    if (mark)
        units.prepend(0xFEFF);
    for (uint u : units)
        for (int k = 0; k < 4; ++k)
            out += char(u >> (8 * (little ? k : 3 - k)));
    return out;
}

QString utf16Text(const QString& declaration, const QString& value, const QString& lineEnd = "\n")
{
    return QString::fromUtf8(userIdFile(declaration.toUtf8(), value.toUtf8())).replace("\n", lineEnd);
}

// The lines of the log files (levels 0 to 2, as a user runs the program).
QStringList logFileLines()
{
    // Lines of several log files are joined in name order. The caller skips as many lines as it
    // counted before, which finds the new ones as long as they are added to the last file by name.
    QStringList out;
    for (const QString& name : QDir("Log").entryList({"sdk*.log"}, QDir::Files)) {
        QFile f("Log/" + name);
        if (f.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(f.readAll()).split('\n');
    }
    return out;
}

// Goes through ParamXml::parse(), so it also proves that the program can read the file back.
// Problems come back as text in angle brackets rather than as a failure, and the caller's QCOMPARE
// then prints them, the parser's reason included.
QString attributeOf(const QString& path, const char* element, const char* attribute)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    TiXmlDocument doc;
    std::string why;
    if (ParamXml::parse(f.readAll(), doc, &why) != 0)
        return QString::fromStdString("<refused: " + why + ">");
    TiXmlHandle root(doc.FirstChildElement());
    // Depth first in document order, so the first element of that name wins. A std::function is
    // used because a lambda has no name by which to call itself; a null start is allowed and finds
    // nothing.
    std::function<TiXmlElement*(TiXmlElement*)> find = [&](TiXmlElement* e) -> TiXmlElement* {
        for (TiXmlElement* c = e ? e->FirstChildElement() : nullptr; c; c = c->NextSiblingElement()) {
            if (c->ValueStr() == element)
                return c;
            if (TiXmlElement* deeper = find(c))
                return deeper;
        }
        return nullptr;
    };
    TiXmlElement* found = find(doc.FirstChildElement());
    const char* value = found ? found->Attribute(attribute) : nullptr;
    return value ? QString::fromUtf8(value) : QStringLiteral("<missing>");
}

} // namespace

class TestParamFile : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and again before each row of a data-driven
    // one, so the simulator is set up once per row.
    void init() { initSimulator(); }

    // Sets values of several kinds on the first reader, saves, loads the file on a second reader
    // with another serial and address, and saves that one again. If both files hold the same
    // lines, apart from those perCamera() drops, then what was written was also loaded.
    void roundTripBetweenReaders()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec("SNA", "127.0.0.31"));
        QVERIFY(ca.camera);
        QVERIFY(a.setParamDoubleValue("ExposureTime", 2500.5));
        QVERIFY(a.setParamIntValue("BarCodeDeCodeNum", 3));
        QVERIFY(a.setParamEnumValue("TriggerType", QStringLiteral("PhaseMode")));
        QVERIFY(a.setParamBoolValue("InputProcEnable", true));
        QVERIFY(a.setParamStringValue("ImageUrl", QStringLiteral("127.0.0.1:/img")));
        // Selector entries, one of them with a nested selector.
        QVERIFY(a.setParamEnumValue("LightSelector", QStringLiteral("InnerLight1")));
        QVERIFY(a.setParamIntValue("LightBrightness", 33));
        QVERIFY(a.setParamEnumValue("CommSelector", QStringLiteral("TCPServer")));
        QVERIFY(a.setParamIntValue("CommPort", 2555));
        QVERIFY(a.setParamEnumValue("CmdTriggerSource", QStringLiteral("StopCmd")));
        QVERIFY(a.setParamStringValue("CmdTriggerString", QStringLiteral("halt")));
        // Moves away from "TCPServer" again. The save therefore has to step through the entries
        // itself to find port 2555, and has to come back to "RS232" afterwards.
        QVERIFY(a.setParamEnumValue("CommSelector", QStringLiteral("RS232")));
        QVERIFY(a.setParamEnumValue("CodeRegionSelector", QStringLiteral("Region3")));
        QVERIFY(a.setParamStringValue("CodeRegionUserName", QStringLiteral("gate")));
        QVERIFY(a.setParamEnumValue("CodeRegionSelector", QStringLiteral("Region1")));

        QCOMPARE(a.saveParamsToFile("a.xml", false), 0);
        const QStringList linesA = fileLines("a.xml");
        // Guards the comparison further down, which two nearly empty files would pass as well.
        QVERIFY(linesA.size() > 100);
        // Enumeration values are stored as numbers, so "TCPServer" appears as 1. The nested
        // selector sits below the element of its own feature, in the path of the outer entry.
        QVERIFY(linesA.contains("/CameraConfig/CommunicationControl/Selector[CommSelector=1]/CommPort=int:2555"));
        QVERIFY(linesA.contains(
            "/CameraConfig/CommunicationControl/Selector[CommSelector=1]/CmdTriggerSource=enum:1"));
        QVERIFY(linesA.contains("/CameraConfig/CommunicationControl/Selector[CommSelector=1]/CmdTriggerSource/"
                                "Selector[CmdTriggerSource=1]/CmdTriggerString=string:halt"));
        QVERIFY(fileText("a.xml").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"));

        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec("SNB", "127.0.0.32"));
        QVERIFY(cb.camera);
        std::vector<std::string> failed{"stale"};
        const int result = b.loadParamsFromFile("a.xml", failed);
        // A load that succeeds leaves the caller's list as it was, so "stale" has to be there
        // still. After a failure the expected text is empty, which makes this comparison fail and
        // print the names that could not be written.
        QCOMPARE(toList(failed).join(','), QString(result == 0 ? "stale" : ""));
        QCOMPARE(result, 0);
        QCOMPARE(b.saveParamsToFile("b.xml", false), 0);
        QStringList la, lb;
        for (const QString& l : linesA)
            if (!perCamera(l))
                la << l;
        for (const QString& l : fileLines("b.xml"))
            if (!perCamera(l))
                lb << l;
        QCOMPARE(lb, la);
        // Selectors end on the entry current before the save.
        QString symbol;
        QVERIFY(b.getParamEnumValue(QStringLiteral("CommSelector"), symbol));
        QCOMPARE(symbol, QStringLiteral("RS232"));
        QVERIFY(a.getParamEnumValue(QStringLiteral("LightSelector"), symbol));
        QCOMPARE(symbol, QStringLiteral("InnerLight1"));
    }

    // Saving writes the current entry's group after the others, here 0, 2 and then 1 for
    // "InnerLight1". A load that works through the file in order then ends on the entry that was
    // current.
    void selectorOrderCurrentLast()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QVERIFY(a.setParamEnumValue("LightSelector", QStringLiteral("InnerLight1")));
        QCOMPARE(a.saveParamsToFile("order.xml", false), 0);
        QStringList values;
        // Three slashes are the path of the selector element itself; its children have more. The
        // first '=' stands after "LightSelector", so the single character behind it is the entry
        // number, which works for entries 0 to 9.
        for (const QString& l : fileLines("order.xml"))
            if (l.startsWith("/CameraConfig/LightControl/Selector[LightSelector=") && l.count('/') == 3)
                values << l.mid(l.indexOf('=') + 1, 1);
        QCOMPARE(values, (QStringList{"0", "2", "1"}));
    }

    // Without a filter argument the save uses its own: the chunk features and two families of
    // "Gev" names are left out, while "GevHeartbeatTimeout" stays. A filter passed in takes the
    // place of that one, which is why "ChunkModeActive" shows up in custom.xml.
    void defaultAndCustomFilter()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QCOMPARE(a.saveParamsToFile("filtered.xml", false), 0);
        const QString text = fileText("filtered.xml");
        QVERIFY(!text.contains("ChunkDataControl"));
        QVERIFY(!text.contains("ChunkModeActive"));
        QVERIFY(!text.contains("GevCurrent"));
        QVERIFY(!text.contains("GevPersistent"));
        QVERIFY(text.contains("GevHeartbeatTimeout"));
        QVERIFY(text.contains("<ExposureTime type=\"float\""));
        QVERIFY(!text.contains("TestInvisibleInt")); // invisible
        QVERIFY(!text.contains("TestWriteOnlyInt")); // unreadable
        // Returning true leaves a name out. For a group such as "LightControl" that takes its
        // contents along, "LightBrightness" included.
        QCOMPARE(a.saveParamsToFile("custom.xml", false,
                                    [](const std::string& n) { return n == "LightControl" || n == "ExposureTime"; }),
                 0);
        const QString custom = fileText("custom.xml");
        QVERIFY(!custom.contains("LightBrightness"));
        QVERIFY(!custom.contains("<ExposureTime "));
        QVERIFY(custom.contains("ChunkModeActive"));
    }

    // The switch in the file comes from the argument, not from the camera: nothing is changed on
    // the reader between the two saves, yet they hold 0 and 1.
    void mainSwitchFlag()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QCOMPARE(a.saveParamsToFile("off.xml", false), 0);
        QVERIFY(fileText("off.xml").contains("<MainSwitchEnable type=\"bool\" value=\"0\""));
        QCOMPARE(a.saveParamsToFile("on.xml", true), 0);
        QVERIFY(fileText("on.xml").contains("<MainSwitchEnable type=\"bool\" value=\"1\""));

        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec("SNB", "127.0.0.32"));
        QVERIFY(cb.camera);
        cb.sim->clearWriteLog();
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("on.xml", failed), 0);
        const auto log = cb.sim->writeLog();
        QVERIFY(!log.empty());
        // The switch has to come last, after the other values of the file are in the reader.
        QCOMPARE(QString::fromStdString(log.back()), QStringLiteral("MainSwitchEnable=true"));
        bool on = false;
        QVERIFY(b.getParamBoolValue(QStringLiteral("MainSwitchEnable"), on));
        QVERIFY(on);
        // A file with the switch off does not write it at all.
        cb.sim->clearWriteLog();
        QCOMPARE(b.loadParamsFromFile("off.xml", failed), 0);
        for (const CString& l : cb.sim->writeLog())
            QVERIFY2(l.rfind("MainSwitchEnable", 0) != 0, l.c_str());
    }

    // A failing element does not end the load. In file order, the first is unknown, the second is
    // written, the third is refused by the reader and the fourth is written from an empty value.
    // The call returns 0x8000000B and lists the two that failed, in that order.
    void loadWritesWhatItCan()
    {
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        writeFile("partial.xml", header() +
                                     "<CameraConfig><AcquisitionControl type=\"group\" value=\"\">"
                                     "<NoSuchFeature type=\"int\" value=\"1\"/>"
                                     "<ExposureTime type=\"float\" value=\"777.000000\"/>"
                                     "<Gamma type=\"float\" value=\"2.000000\"/>"
                                     "<InputProcEnable type=\"bool\" value=\"\"/>"
                                     "</AcquisitionControl></CameraConfig></Root>");
        cb.sim->setFeatureWriteRefused("Gamma", true);
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("partial.xml", failed), int(0x8000000Bu));
        QCOMPARE(toList(failed), (QStringList{"NoSuchFeature", "Gamma"}));
        double exposure = 0;
        QVERIFY(b.getParamDoubleValue(QStringLiteral("ExposureTime"), exposure));
        QCOMPARE(exposure, 777.0);
        bool input = false;
        QVERIFY(b.getParamBoolValue(QStringLiteral("InputProcEnable"), input));
        QVERIFY(input); // an empty boolean value means true
    }

    // A write that fails inside a selector group is reported for the group, under the element name
    // "Selector". The test looks for that entry in the list and leaves open what else is in it.
    void failedSelectorGroupIsReported()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QCOMPARE(a.saveParamsToFile("sel.xml", false), 0);
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec("SNB", "127.0.0.32"));
        QVERIFY(cb.camera);
        cb.sim->setFeatureWriteRefused("LightBrightness", true);
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("sel.xml", failed), int(0x8000000Bu));
        QVERIFY(toList(failed).contains("Selector"));
    }

    // Selectors nested 40 deep whose innermost write always fails: each level retries
    // its group 3 times inside the retries of the level above (4^40 writes unbounded).
    // The load ends with the failure reported, after at most 16 writes per element.
    void nestedSelectorRetriesAreBounded()
    {
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        QByteArray inner = "<TarLuma type=\"int\" value=\"not a number\"/>";
        // Each turn wraps what is there, so the first selector made is the innermost. With the
        // root, the configuration and "TarLuma" this is 43 levels deep, far below the limit of
        // 256, so the file is not refused while it is parsed.
        for (int i = 0; i < 40; ++i)
            inner = "<Selector name=\"LightSelector\" value=\"0\">" + inner + "</Selector>";
        writeFile("nested.xml", header() + "<CameraConfig>" + inner + "</CameraConfig></Root>");
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("nested.xml", failed), int(0x8000000Bu));
        QVERIFY(!failed.empty());
        QFile::remove("nested.xml");
    }

    // A cancel (from another thread, or a quit) abandons the load: 0x8000000F, and the
    // writes not yet made stay unmade.
    void cancelledLoad()
    {
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        int64_t before = 0;
        QVERIFY(b.getParamIntValue(QStringLiteral("TarLuma"), before));
        // The value to load has to differ from the one in the reader, or a write that slipped
        // through would not show: 100 if the reader holds 64, otherwise 64.
        const int64_t other = before == 64 ? 100 : 64;
        writeFile("cancel.xml", header() + "<CameraConfig><TarLuma type=\"int\" value=\"" + QByteArray::number(qlonglong(other)) +
                                    "\"/></CameraConfig></Root>");
        std::vector<std::string> failed;
        std::atomic<bool> cancel{true};
        QCOMPARE(b.loadParamsFromFile("cancel.xml", failed, &cancel), int(0x8000000Fu));
        int64_t after = 0;
        QVERIFY(b.getParamIntValue(QStringLiteral("TarLuma"), after));
        QCOMPARE(after, before);
        // Parsed, then cancelled before the writes.
        TiXmlDocument doc;
        // Parsing and writing can be called apart. parseParamsFile() gets no flag here and
        // succeeds, so the 0x8000000F that follows must come from loadParams() looking at the flag
        // before its first write.
        QCOMPARE(CCameraDevice::parseParamsFile("cancel.xml", doc), 0);
        QCOMPARE(b.loadParams(doc, "cancel.xml", failed, &cancel), int(0x8000000Fu));
        QVERIFY(b.getParamIntValue(QStringLiteral("TarLuma"), after));
        QCOMPARE(after, before);
        cancel = false;
        QCOMPARE(b.loadParamsFromFile("cancel.xml", failed, &cancel), 0);
        QVERIFY(b.getParamIntValue(QStringLiteral("TarLuma"), after));
        QCOMPARE(after, other);
        QFile::remove("cancel.xml");
    }

    // A stop asked for while a large file is read ends the read there: 0x8000000F and
    // an empty document; asked every 64 KiB, not for every element.
    void parseStopsWhenAsked()
    {
        // Large enough for several questions: 20000 elements of 32 bytes plus the frame make
        // 640159 bytes, which is nine full steps of 64 KiB and a part, so a complete parse asks 10
        // times. The element count stays below the limit of 100000.
        const QByteArray text = header() + "<CameraConfig>" +
                                QByteArray("<TarLuma type=\"int\" value=\"64\"/>").repeated(20000) + "</CameraConfig></Root>";
        int asked = 0;
        TiXmlDocument doc;
        std::string why;
        // The third question is answered with yes, and the count must stay at 3: after a stop the
        // parser does not ask again.
        QCOMPARE(ParamXml::parse(text, doc, &why, [&asked] { return ++asked == 3; }), int(0x8000000Fu));
        QCOMPARE(asked, 3);
        QVERIFY(!doc.FirstChildElement());
        asked = 0;
        QCOMPARE(ParamXml::parse(text, doc, &why, [&asked] { return ++asked > 1000; }), 0);
        QCOMPARE(asked, int(text.size() / (64 * 1024)) + 1);
        QVERIFY(doc.FirstChildElement("Root"));
    }

    // A cancel while the camera is read stops the reads at once: 0x8000000F, the file
    // there before is left as it was and nothing is left beside it. Without the
    // cancel the same export writes the file.
    void cancelledExport()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("export.xml"));
        writeFile(path, "before");
        std::atomic<bool> cancel{false};
        int looked = 0;
        // The filter serves as a hook into the running save: it is asked about the names in turn,
        // leaves none out and sets the flag at the fifth. That `looked` stays at 5 proves that no
        // sixth name was taken up.
        const CCameraDevice::ParamNameFilter cancelAtFifth = [&](const std::string&) {
            if (++looked == 5)
                cancel = true;
            return false;
        };
        QCOMPARE(a.saveParamsToFile(path.toStdString(), false, cancelAtFifth, &cancel), int(0x8000000Fu));
        QCOMPARE(looked, 5);
        QCOMPARE(fileText(path), QStringLiteral("before"));
        // Hidden files are listed too, so a temporary file under a dotted name would be found. The
        // folder is this test's own, which is why the list can be compared as a whole.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.xml")});

        cancel = false;
        QCOMPARE(a.saveParamsToFile(path.toStdString(), false, CCameraDevice::ParamNameFilter(), &cancel), 0);
        QVERIFY(fileText(path).contains(QStringLiteral("<CameraConfig>")));
    }

    // Files are read in the encoding they declare (or refused with the reason and its
    // line); what reaches the reader is UTF-8.
    void encodings_data()
    {
        // For a row that loads, `why` is empty and matches any reason. For a refused one it is a
        // part of the message, and `userId` goes unused.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("userId"); // the reader's value after the load
        QTest::addColumn<QString>("why");    // part of the refusal's reason
        // The literal is closed before "fstand" because a hex escape takes in as many hex digits
        // as follow, and 'f' is one. The rows with "\xFC" are split for the same reason.
        const QString pruef = QString::fromUtf8("Pr\xC3\xBC" "fstand");
        const int refused = int(0x80000008u);
        QTest::newRow("ISO-8859-1") << userIdFile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Pr\xFC" "fstand")
                                    << 0 << pruef << "";
        QTest::newRow("latin1, single quotes") << userIdFile("<?xml version='1.0' encoding='latin1' ?>", "Pr\xFC" "fstand")
                                               << 0 << pruef << "";
        QTest::newRow("UTF-8, Chinese") << userIdFile("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xE6\xA3\x80\xE6\xB5\x8B")
                                        << 0 << QString::fromUtf8("\xE6\xA3\x80\xE6\xB5\x8B") << "";
        // The bytes are plain ASCII; the numeric reference 252 brings in the "ü", so the value can
        // hold a character the encoding itself does not have.
        QTest::newRow("US-ASCII") << userIdFile("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "Pruefstand&#252;")
                                  << 0 << QString::fromUtf8("Pruefstand\xC3\xBC") << "";
        QTest::newRow("US-ASCII with a Latin-1 byte")
            << userIdFile("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "Pr\xFC" "fstand") << refused << ""
            << "a byte that is not US-ASCII, as the XML declaration says the text is (line 3)";
        QTest::newRow("Latin-1 bytes, no declaration") << userIdFile("", "Pr\xFC" "fstand") << refused << ""
                                                       << "bytes that are not UTF-8, and no XML declaration names another "
                                                          "encoding (line 3)";
        QTest::newRow("declared UTF-8, Latin-1 bytes")
            << userIdFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "Pr\xFC" "fstand") << refused << ""
            << "bytes that are not UTF-8, as the XML declaration says the text is (line 3)";
        // Two ways to write bytes that look like UTF-8 but are not allowed: C0 AF spends two bytes
        // on a character that fits in one, and ED A0 80 in the next row is the surrogate U+D800.
        QTest::newRow("overlong UTF-8") << userIdFile("", "a\xC0\xAF") << refused << "" << "not UTF-8";
        QTest::newRow("UTF-8 surrogate") << userIdFile("", "a\xED\xA0\x80") << refused << "" << "not UTF-8";
        QTest::newRow("UTF-16LE with its mark")
            << utf16(utf16Text("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", pruef), true) << 0 << pruef << "";
        QTest::newRow("UTF-16BE with its mark, no declaration") << utf16(utf16Text("", pruef), false) << 0 << pruef << "";
        QTest::newRow("UTF-16LE, CRLF, document type")
            << utf16(utf16Text("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<!DOCTYPE Root>", pruef, "\r\n"), true) << 0
            << pruef << "";
        QTest::newRow("UTF-16, a character beyond the BMP")
            << utf16(utf16Text("", QString::fromUtf8("P\xF0\x9F\x98\x80")), true) << 0 << QString::fromUtf8("P\xF0\x9F\x98\x80")
            << "";
        QTest::newRow("UTF-16 declared ISO-8859-1")
            << utf16(utf16Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", pruef), true) << refused << ""
            << "the XML declaration names the encoding ISO-8859-1, but the text is UTF-16";
        // Neither a mark nor an encoding name: refused. The row "UTF-16BE declared, no mark"
        // further down lacks the mark as well, but there the declaration names the byte order and
        // the file is read.
        QTest::newRow("UTF-16 without its mark") << utf16(utf16Text("<?xml version=\"1.0\"?>", pruef), true, false)
                                                 << refused << "" << "UTF-16 text without its byte-order mark";
        QTest::newRow("UTF-16, odd length") << (utf16(utf16Text("", pruef), true) + "x") << refused << ""
                                            << "UTF-16 text with an odd number of bytes";
        // "§" is A7 00 in little-endian order. Exchanging these two bytes for 00 D8 leaves the
        // high surrogate D800 with a plain "b" behind it.
        QTest::newRow("UTF-16, lone surrogate")
            << utf16(utf16Text("", QString::fromUtf8("a\xC2\xA7" "b")), true).replace(QByteArray("\xA7\x00", 2), QByteArray("\x00\xD8", 2))
            << refused << ""
            << "a UTF-16 surrogate without its pair (line 3)";
        QTest::newRow("UTF-32LE with its mark") << utf32(utf16Text("", pruef), true, true) << 0 << pruef << "";
        QTest::newRow("UTF-32BE declared, no mark")
            << utf32(utf16Text("<?xml version=\"1.0\" encoding=\"UTF-32BE\"?>", pruef), false, false) << 0 << pruef << "";
        QTest::newRow("UTF-32, beyond Unicode")
            << (utf32(utf16Text("", pruef), true, true) + QByteArray("\x00\x00\x11\x00", 4)) << refused << ""
            << "a UTF-32 value beyond Unicode (line 4)";
        QTest::newRow("UTF-16BE declared, no mark")
            << utf16(utf16Text("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>", pruef), false, false) << 0 << pruef << "";
        QTest::newRow("windows-1252") << userIdFile("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Pr\xFC" "fstand")
                                      << 0 << pruef << "";
        // The text encodes U+FFFD itself: no fault of the codec.
        QTest::newRow("GB18030, U+FFFD written") << userIdFile("<?xml version=\"1.0\" encoding=\"GB18030\"?>", "a\x84\x31\xA4\x37")
                                                 << 0 << QString::fromUtf8("a\xEF\xBF\xBD") << "";
        QTest::newRow("GBK, a lead byte at the end")
            << (userIdFile("<?xml version=\"1.0\" encoding=\"GBK\"?>", "x") + "\n\n\xD6") << refused << ""
            << "bytes that are not GBK, as the XML declaration says the text is (line 6)";
        QTest::newRow("EBCDIC declared") << userIdFile("<?xml version=\"1.0\" encoding=\"IBM037\"?>", "x")
                                                                  << refused << ""
                                                                  << "the encoding IBM037, in which the XML declaration does not read";
        QTest::newRow("KOI8-R, Cyrillic") << userIdFile("<?xml version=\"1.0\" encoding=\"KOI8-R\"?>", "\xD4\xC5\xD3\xD4")
                                          << 0 << QString::fromUtf8("\xD1\x82\xD0\xB5\xD1\x81\xD1\x82") << "";
        QTest::newRow("UTF-8 mark, declared ISO-8859-1")
            << ("\xEF\xBB\xBF" + userIdFile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "x")) << refused << ""
            << "starts with the UTF-8 byte-order mark";
        QTest::newRow("encoding name that is none") << userIdFile("<?xml version=\"1.0\" encoding=\"\"?>", "x") << refused
                                                    << "" << "an encoding name that is not one";
        QTest::newRow("document type") << userIdFile("<?xml version=\"1.0\"?>\n<!DOCTYPE Root>", "x") << 0 << "x" << "";
        // The system identifier holds '[' and '>' inside its quotes. Neither may be taken for the
        // start of an internal subset or the end of the declaration.
        QTest::newRow("document type, external") << userIdFile("<!DOCTYPE Root SYSTEM \"a[b>.dtd\">", "x") << 0 << "x" << "";
        QTest::newRow("document type with entities")
            << userIdFile("<?xml version=\"1.0\"?>\n<!DOCTYPE Root [\n<!ENTITY e \"x\">\n]>", "&e;") << refused << ""
            << "not XML: a document type declaration with an internal subset (entities are not read) (line 2)";
        QTest::newRow("two document types") << userIdFile("<!DOCTYPE Root>\n<!DOCTYPE Root>", "x") << refused << ""
                                            << "not XML: a second document type declaration (line 2)";
        QTest::newRow("document type after the root") << (userIdFile("", "x") + "<!DOCTYPE Root>") << refused << ""
                                                      << "more after the root element";
    }
    void encodings()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QString, userId);
        QFETCH(QString, why);
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        QTemporaryDir dir;
        const QString path = dir.filePath("enc.xml");
        writeFile(path, content);
        TiXmlDocument doc;
        std::string reason;
        const int parsed = CCameraDevice::parseParamsFile(path.toStdString(), doc, nullptr, &reason);
        QVERIFY2(QString::fromStdString(reason).contains(why), reason.c_str());
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile(path.toStdString(), failed), result);
        QCOMPARE(parsed, result);
        if (result != 0)
            return;
        CString held;
        // Asks the simulator for the bytes it holds, past the device layer, so a conversion that
        // is undone on reading could not hide an error.
        QVERIFY(cb.sim->valueText("DeviceUserID", held));
        QCOMPARE(QByteArray::fromStdString(held), userId.toUtf8());
        // The next export is UTF-8 and reads back to the same text.
        const QString exported = dir.filePath("out.xml");
        QCOMPARE(b.saveParamsToFile(exported.toStdString(), false), 0);
        QCOMPARE(attributeOf(exported, "DeviceUserID", "value"), userId);
    }

    // Each refusal names its reason, the bound it passed as that bound, and its line.
    void refusalReasons_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("why");
        const int beyond = int(0x8000000Eu);
        QByteArray tag = "<Width type=\"int\"";
        for (int i = 2; i < 65; ++i)
            tag += " a" + QByteArray::number(i) + "=\"1\"";
        tag += " value=\"64\"/>";
        QTest::newRow("65 attributes") << (header() + "\n<CameraConfig>\n" + tag + "</CameraConfig></Root>") << beyond
                                       << "more than 64 attributes on one element (line 4)";
        QTest::newRow("257 levels") << ("\n" + QByteArray("<B>").repeated(257) + QByteArray("</B>").repeated(257)) << beyond
                                    << "elements nested deeper than 256 levels (line 2)";
        QTest::newRow("100001 elements") << ("<R>" + QByteArray("<A/>").repeated(100001) + "</R>") << beyond
                                         << "more than 100000 elements in all (line 1)";
        QByteArray sixty = "<A";
        for (int i = 0; i < 60; ++i)
            sixty += " a" + QByteArray::number(i) + "=\"1\"";
        sixty += "/>\n";
        QTest::newRow("300001 attributes") << ("<R>" + sixty.repeated(5001) + "</R>") << beyond
                                           << "more than 300000 attributes in all (line 5001)";
        QTest::newRow("1025-byte name") << ("<R>\n<" + QByteArray(1025, 'W') + "/></R>") << beyond
                                        << "a name longer than 1024 bytes (line 2)";
        // Seven bytes before the filler and seven after it give 8388608 + 14 = 8388622, the size
        // named in the message.
        QTest::newRow("over 8 MiB") << ("<R><!--" + QByteArray(8 * 1024 * 1024, 'x') + "--></R>") << beyond
                                    << "a file of 8388622 bytes, larger than 8 MiB";
        QTest::newRow("end tag of another element") << QByteArray("<A>\n<B></C></A>") << int(0x80000008u)
                                                    << "not XML: the end tag C in the element B (line 2)";
        // The length is passed because the literal would otherwise end at its NUL byte.
        QTest::newRow("a NUL byte") << QByteArray("<A>\0</A>", 8) << int(0x80000008u) << "not XML: a NUL byte in the text (line 1)";
    }
    void refusalReasons()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QString, why);
        TiXmlDocument doc;
        std::string reason;
        QCOMPARE(ParamXml::parse(content, doc, &reason), result);
        QCOMPARE(QString::fromStdString(reason), why);
        QVERIFY(!doc.FirstChildElement());
    }

    // Whatever the reader holds (control characters, bytes that are not UTF-8, markup),
    // its export is well-formed XML that reads back to the nearest text XML can carry.
    void exportIsWellFormed()
    {
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        // Written from another client straight into the simulator, so the raw bytes get there
        // without going through the device layer.
        QVERIFY(ca.sim->setValueFromOtherClient("DeviceUserID", CString("A\x01\xFC<&\"'\t>\x7F")));
        // Passed through as it stands by the XML library's printer ("&#x" up to a ';').
        QVERIFY(ca.sim->setValueFromOtherClient("ImageUrl", CString("&#x\"/><x a=\"")));
        QTemporaryDir dir;
        const QString path = dir.filePath("export.xml");
        QCOMPARE(a.saveParamsToFile(path.toStdString(), false), 0);
        QProcess lint;
        // An independent check of the file. xmllint has to be on the search path; when it cannot
        // be started, waitForFinished() returns false and the test fails.
        lint.start("xmllint", {"--noout", path});
        QVERIFY2(lint.waitForFinished(20000), "xmllint did not finish");
        QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        // The control character 01 becomes U+FFFD, since XML 1.0 cannot carry it. The single byte
        // FC, which is no UTF-8, comes out as "ü", its Latin-1 meaning. The tab, the markup
        // characters and 7F survive.
        QCOMPARE(attributeOf(path, "DeviceUserID", "value"), QString::fromUtf8("A\xEF\xBF\xBD\xC3\xBC<&\"'\t>\x7F"));
        QCOMPARE(attributeOf(path, "ImageUrl", "value"), QStringLiteral("&#x\"/><x a=\""));
        // And loads onto another reader.
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec("SNB", "127.0.0.32"));
        QVERIFY(cb.camera);
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile(path.toStdString(), failed), 0);
        CString held;
        QVERIFY(cb.sim->valueText("ImageUrl", held));
        QCOMPARE(QByteArray::fromStdString(held), QByteArray("&#x\"/><x a=\""));
    }

    // One feature failing in 300 elements: logged once with its count, each element
    // tried once more (the retry that writes nothing new ends the retries), and no line
    // per element in the log file.
    void repeatedFailureLoggedOnce()
    {
        LogCapture capture;
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        QTemporaryDir dir;
        const QString path = dir.filePath("gamma.xml");
        // "x" is not a number, so the 300 writes of "Gamma" fail, while "TarLuma" behind them is
        // good and must still be written.
        writeFile(path, header() + "<CameraConfig>" + QByteArray("<Gamma type=\"float\" value=\"x\"/>").repeated(300) +
                            "<TarLuma type=\"int\" value=\"70\"/></CameraConfig></Root>");
        capture.take();
        const QStringList fileBefore = logFileLines();
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile(path.toStdString(), failed), int(0x8000000Bu));
        QCOMPARE(toList(failed), QVector<QString>(300, "Gamma").toList());
        QCOMPARE(cb.sim->writeLog().back(), CString("TarLuma=70"));
        const QStringList lines = capture.take();
        QCOMPARE(LogCapture::countContaining(lines, "Param[Gamma] set value to camera failed."), 1);
        QVERIFY(LogCapture::hasRecord(lines, "CCameraDevice::loadParams", "Param[Gamma] set value to camera failed. (300 times)"));
        QCOMPARE(LogCapture::countContaining(lines, "paramName: Gamma"), 600); // traces, one per try
        const QStringList fileLines = logFileLines().mid(fileBefore.size());
        QCOMPARE(fileLines.filter("paramName:").size(), 0);
        QVERIFY2(fileLines.size() < 20, qPrintable(fileLines.join('\n')));
    }

    // A quit between two writes: the log says how many values were written, and the
    // reader is recorded as holding part of the file.
    void abandonedWritesAreRecorded()
    {
        LogCapture capture;
        // The records are kept outside the device and handed out once, so what an earlier test
        // left is taken away first.
        tavrin::takePartialImports();
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec("SNP", "127.0.0.33"));
        QVERIFY(cb.camera);
        QTemporaryDir dir;
        const QString path = dir.filePath("ten.xml");
        writeFile(path, header() + "<CameraConfig><ImageControl type=\"group\" value=\"\">" +
                            QByteArray("<TarLuma type=\"int\" value=\"70\"/>").repeated(10) +
                            "</ImageControl></CameraConfig></Root>");
        std::atomic<bool> cancel{false};
        // The callback gets the number of values written so far. Cancelling at 4 means the fifth
        // write must not happen: 4 of 10 in the log, in the record and in the simulator.
        b.setLoadProgress([&](int64_t applied) {
            if (applied == 4)
                cancel = true;
        });
        std::vector<std::string> failed;
        cb.sim->clearWriteLog();
        QCOMPARE(b.loadParamsFromFile(path.toStdString(), failed, &cancel), int(0x8000000Fu));
        // The callback holds references to local variables and would see the later load too, so it
        // is taken off once the first is done.
        b.setLoadProgress({});
        QCOMPARE(cb.sim->writeLog().size(), size_t(4));
        QVERIFY(LogCapture::hasRecord(capture.take(), "CCameraDevice::loadParams",
                                      QStringLiteral("Load params-cfg[%1] abandoned: 4 of 10 values were written to the camera.")
                                          .arg(path)));
        const QList<tavrin::SPartialImport> partial = tavrin::takePartialImports();
        QCOMPARE(partial.size(), 1);
        QCOMPARE(partial[0].model, QStringLiteral("SimReader-G3"));
        QCOMPARE(partial[0].serial, QStringLiteral("SNP"));
        QCOMPARE(partial[0].file, path);
        QCOMPARE(partial[0].applied, qint64(4));
        QCOMPARE(partial[0].total, qint64(10));
        QVERIFY(tavrin::takePartialImports().isEmpty()); // told once

        // Abandoned before any write: nothing recorded.
        cancel = true;
        QCOMPARE(b.loadParamsFromFile(path.toStdString(), failed, &cancel), int(0x8000000Fu));
        QVERIFY(tavrin::takePartialImports().isEmpty());
    }

    void resultCodes_data()
    {
        // The codes sort the causes: 0x80000008 for a file that is absent or not accepted as XML,
        // 0x80000009 for a missing manifest or configuration, 0x8000000A for a model that does not
        // match, 0x8000000E for an exceeded limit, 0x8000000B for a file that was read but has
        // values that could not be written.
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("result");
        QTest::newRow("no file") << QByteArray() << int(0x80000008u);
        QTest::newRow("not xml") << QByteArray("<Root><Manifest>") << int(0x80000008u);
        QTest::newRow("no manifest") << QByteArray("<Root><CameraConfig/></Root>") << int(0x80000009u);
        QTest::newRow("no model") << QByteArray("<Root><Manifest/><CameraConfig><A/></CameraConfig></Root>")
                                  << int(0x8000000Au);
        QTest::newRow("model case") << (header("sr7000") + "<CameraConfig><A/></CameraConfig></Root>")
                                    << int(0x8000000Au);
        QTest::newRow("other model") << (header("SimReader-G1") + "<CameraConfig><A/></CameraConfig></Root>")
                                     << int(0x8000000Au);
        QTest::newRow("no config") << (header() + "</Root>") << int(0x80000009u);
        QTest::newRow("empty config") << (header() + "<CameraConfig/></Root>") << int(0x80000009u);
        QTest::newRow("any root name") << (QByteArray("<Other><Manifest><DeviceModel>SimReader-G3</DeviceModel></Manifest>"
                                                      "<CameraConfig><DeviceControl type=\"group\" value=\"\"/>"
                                                      "</CameraConfig></Other>"))
                                       << 0;
        // Hostile files are refused while they are read (0x8000000E), quickly and
        // without exhausting the stack; what only looks like tags inside a comment, a
        // CDATA section or a quoted value does not count.
        const QByteArray valid = "<Other><Manifest><DeviceModel>SimReader-G3</DeviceModel></Manifest>"
                                 "<CameraConfig><DeviceControl type=\"group\" value=\"\"/></CameraConfig></Other>";
        QTest::newRow("40000 levels") << (header() + "<CameraConfig>" + QByteArray("<A>").repeated(40000) + "</CameraConfig></Root>")
                                      << int(0x8000000Eu);
        QTest::newRow("257 levels") << (QByteArray("<B>").repeated(257) + QByteArray("</B>").repeated(257))
                                    << int(0x8000000Eu);
        QTest::newRow("levels behind a quoted >") << (header() + "<CameraConfig>" +
                                                      QByteArray("<A v=\">\">").repeated(300) + "</CameraConfig></Root>")
                                                  << int(0x8000000Eu);
        QTest::newRow("100001 elements") << (header() + "<CameraConfig>" + QByteArray("<A/>").repeated(100001) +
                                             "</CameraConfig></Root>")
                                         << int(0x8000000Eu);
        QTest::newRow("over 8 MiB") << (header() + "<CameraConfig><!--" + QByteArray(8 * 1024 * 1024, 'x') +
                                        "--></CameraConfig></Root>")
                                    << int(0x8000000Eu);
        // Attributes: per element, in all, the length of a name; an '=' inside a quoted
        // value is no attribute. Within the bounds the file is read (its unknown
        // features fail to write: 0x8000000B).
        const auto attributes = [](int count, const QByteArray& prefix = "a") {
            // `count` includes "type" and "value", so the numbered ones run from 2 to count - 1:
            // attributes(64) gives a2 to a63, 62 names plus 2.
            QByteArray tag = "<Width type=\"int\"";
            for (int i = 2; i < count; ++i)
                tag += " " + prefix + QByteArray::number(i) + "=\"1\"";
            return tag + " value=\"64\"/>";
        };
        QTest::newRow("64 attributes") << (header() + "<CameraConfig>" + attributes(64) + "</CameraConfig></Root>")
                                       << 0;
        QTest::newRow("65 attributes") << (header() + "<CameraConfig>" + attributes(65) + "</CameraConfig></Root>")
                                       << int(0x8000000Eu);
        QTest::newRow("'=' in quoted values") << (header() + "<CameraConfig><Width type=\"int\" value=\"64\" x=\"" +
                                                  QByteArray("=").repeated(200) + "\"/></CameraConfig></Root>")
                                              << 0;
        QTest::newRow("300001 attributes") << (header() + "<CameraConfig>" + attributes(60).repeated(5001) +
                                               "</CameraConfig></Root>")
                                           << int(0x8000000Eu);
        // The number is part of the name: 1023 letters and the digit 2 make 1024 bytes, the
        // longest allowed; the next row adds one letter.
        QTest::newRow("1024-byte name") << (header() + "<CameraConfig>" + attributes(3, QByteArray(1023, 'n')) +
                                            "</CameraConfig></Root>")
                                        << 0;
        QTest::newRow("1025-byte name") << (header() + "<CameraConfig>" + attributes(3, QByteArray(1024, 'n')) +
                                            "</CameraConfig></Root>")
                                        << int(0x8000000Eu);
        QTest::newRow("1025-byte element name") << (header() + "<CameraConfig><" + QByteArray(1025, 'W') +
                                                    "/></CameraConfig></Root>")
                                                << int(0x8000000Eu);
        QTest::newRow("tags in comment and CDATA") << ("<!--" + QByteArray("<A>").repeated(300) + "-->" + valid +
                                                       "<!-- <![CDATA[" + QByteArray("<B>").repeated(300) + "]]> -->")
                                                   << 0;
        // A UTF-8 lead byte as the file's last byte, or before NUL bytes: refused as not
        // XML, nothing read past the text.
        QTest::newRow("lead byte at the end") << (header() + "<CameraConfig><A type=\"Catego\x89\xe8")
                                              << int(0x80000008u);
        QTest::newRow("lead byte before a NUL") << (header() + "<CameraConfig><A type=\"x\xf0" + QByteArray(4, '\0') +
                                                    "\"/></CameraConfig></Root>")
                                                << int(0x80000008u);
        // The XML declaration ends at its "?>", whatever its values hold: what follows is
        // read, and bounded, as it is.
        QTest::newRow("nesting behind a quoted > in the declaration")
            << ("<?xml version=\"x><E '\" ?>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000))
            << int(0x8000000Eu);
        {
            // A scanner that ended the declaration at the first '>' would go on inside its value,
            // take the apostrophe for an opening quote and skip the rest of the file as quoted
            // text. The limits would then not apply to the 50000 attributes.
            QByteArray many = "<?xml version=\"x><E '\" ?><Root><A";
            for (int i = 0; i < 50000; ++i)
                many += " a" + QByteArray::number(i) + "=\"1\"";
            QTest::newRow("50000 attributes behind a quoted > in the declaration") << (many + "/></Root>")
                                                                                    << int(0x8000000Eu);
        }
        QTest::newRow("quoted > in the declaration") << ("<?xml version=\"1.0\" note=\"a>b\" ?>" + valid) << 0;
        // Spaces at both ends are dropped, the two references stand for '-' and '3', and the CDATA
        // section gives "G", which makes "SimReader-G3".
        QTest::newRow("model with spaces and references")
            << (QByteArray("<Other><Manifest><DeviceModel>\n  SimReader&#x2D;<![CDATA[G]]>&#51; </DeviceModel></Manifest>"
                           "<CameraConfig><DeviceControl type=\"group\" value=\"\"/></CameraConfig></Other>"))
            << 0;
        QTest::newRow("document type declaration") << ("<!DOCTYPE Other [<!ENTITY e \"x\">]>" + valid) << int(0x80000008u);
        QTest::newRow("second root") << (valid + "<Other/>") << int(0x80000008u);
        QTest::newRow("end tag of another element")
            << (header() + "<CameraConfig><A type=\"int\" value=\"1\"></B></CameraConfig></Root>") << int(0x80000008u);
        QTest::newRow("attribute twice")
            << (header() + "<CameraConfig><A type=\"int\" type=\"int\"/></CameraConfig></Root>") << int(0x80000008u);
        // An element that closes itself opens no level for the next one: the 1000 B elements lie
        // side by side at level 253, below the root, the configuration and 250 A elements. The
        // file is therefore read, and fails later because the features are unknown.
        QTest::newRow("255 self-closed levels") << (header() + "<CameraConfig>" + QByteArray("<A>").repeated(250) +
                                                    QByteArray("<B/>").repeated(1000) + QByteArray("</A>").repeated(250) +
                                                    "</CameraConfig></Root>")
                                                << int(0x8000000Bu);
    }
    void resultCodes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        Attached cb = attach(b, gigeSpec());
        QVERIFY(cb.camera);
        // The rows share one file name, so the file of the row before has to go; the "no file" row
        // depends on it.
        QFile::remove("case.xml");
        if (!content.isEmpty())
            writeFile("case.xml", content);
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("case.xml", failed), result);
        if (result == int(0x80000008u)) {
            // A file that is there was read, and refused for what it holds.
            TiXmlDocument doc;
            // Starts with the opposite of what is expected, so the comparison holds just when
            // parseParamsFile() sets the flag in both cases.
            bool opened = content.isEmpty();
            QCOMPARE(CCameraDevice::parseParamsFile("case.xml", doc, nullptr, nullptr, &opened), result);
            QCOMPARE(opened, !content.isEmpty());
        }
    }

    // Without a connected reader saving gives 0x80000004 and loading 0x80000007, whether none was
    // attached or it was disconnected since. By the last load x.xml is a good file, so that code
    // does come from the camera, not from the file. A target folder that does not exist gives
    // 0x80000005.
    void saveAndLoadWithoutCamera()
    {
        CCameraDevice none;
        std::vector<std::string> failed;
        QCOMPARE(none.saveParamsToFile("x.xml", false), int(0x80000004u));
        QCOMPARE(none.loadParamsFromFile("x.xml", failed), int(0x80000007u));
        CCameraDevice a;
        Attached ca = attach(a, gigeSpec());
        QVERIFY(ca.camera);
        QCOMPARE(a.saveParamsToFile("no/such/folder/x.xml", false), int(0x80000005u));
        QCOMPARE(a.saveParamsToFile("x.xml", false), 0);
        ca.camera->disconnect();
        QCOMPARE(a.saveParamsToFile("y.xml", false), int(0x80000004u));
        QCOMPARE(a.loadParamsFromFile("x.xml", failed), int(0x80000007u));
    }

    void olderReaderRoundTrip()
    {
        CCameraDevice a;
        Sim::SCameraSpec spec = gigeSpec("OLD1", "127.0.0.41");
        spec.description = "SimReader-G1.json";
        Attached ca = attach(a, spec);
        QVERIFY(ca.camera);
        QVERIFY(a.setParamEnumValue("TriggerResultOutputMode", QStringLiteral("Test")));
        QCOMPARE(a.saveParamsToFile("old.xml", false), 0);
        CCameraDevice b;
        b.setLoadRetryDelayMs(0);
        spec.serialNumber = "OLD2";
        spec.ipAddress = "127.0.0.42";
        Attached cb = attach(b, spec);
        QVERIFY(cb.camera);
        std::vector<std::string> failed;
        QCOMPARE(b.loadParamsFromFile("old.xml", failed), 0);
        QString symbol;
        QVERIFY(b.getParamEnumValue(QStringLiteral("TriggerResultOutputMode"), symbol));
        QCOMPARE(symbol, QStringLiteral("Test"));
        // The newer model's file does not fit.
        CCameraDevice c;
        Attached cc = attach(c, gigeSpec("NEW1", "127.0.0.43"));
        QVERIFY(cc.camera);
        // The file names SimReader-G1 and this reader is a SimReader-G3, so the load ends at the
        // model check.
        QCOMPARE(c.loadParamsFromFile("old.xml", failed), int(0x8000000Au));
    }
};

QTEST_GUILESS_MAIN(TestParamFile)
#include "tst_paramfile.moc"
