// The export's steps on hand-made tables and parameter reads: table parsing,
// differences, pages, text files and pictures.
#include "DecodeCode.h"
#include "ExportFixture.h"

#include "Brisling/Brisling.h"
#include "Dornick/Dornick.h"

#include <QDirIterator>
#include <QtTest>

using namespace exporttest;

using Table = QMap<QString, QString>;
// addColumn and QFETCH identify a column's value by its metatype, so the table map and the
// parameter record are declared here for use as columns in the data functions below.
Q_DECLARE_METATYPE(Table)
Q_DECLARE_METATYPE(SParamInfo)

class TestExportSteps : public QObject {
    Q_OBJECT
private:
    // The adapter is built from raw pointers to this config and to the receiver. Members are
    // destroyed in reverse order of declaration, so keep both above the adapter: it then goes
    // first when the test object ends.
    std::unique_ptr<ScratchConfig> m_cfg;
    std::unique_ptr<Receiver> m_rx;
    std::unique_ptr<CExportParamToPicAdapter> m_adapter;
    FakeTime m_time;

    // A failed QVERIFY marks the test as failed but returns from this helper alone, so the calling
    // test carries on with its remaining checks.
    void loadTable(const char* text) { QVERIFY(m_adapter->parseParamTable(QString::fromUtf8(text))); }

    // Sorted by name so that a comparison with an expected list does not depend on the order of
    // the file system. A folder that does not exist gives an empty list.
    QStringList picturesIn(const QString& folder)
    {
        QStringList out = QDir(folder).entryList(QDir::Files, QDir::Name);
        return out;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the adapter, receiver or files of the row before it.
    void init()
    {
        m_cfg.reset(new ScratchConfig);
        m_rx.reset(new Receiver);
        // Config and receiver must exist by now, since their raw pointers are handed over here.
        m_adapter.reset(new CExportParamToPicAdapter(m_rx.get(), m_cfg->config.get()));
        m_time = FakeTime();
        // The fake time goes into the adapter just created, so this has to follow its
        // construction. pictureDecodesToPage relies on it: the file name it expects contains a
        // fixed date and time.
        m_time.install(*m_adapter);
        // Both files lie in the working directory and would outlive a row. The empty text row of
        // parseTable expects "<missing>", which holds only if the file of the previous row is
        // gone.
        QFile::remove("./Table.txt");
        QFile::remove("./DiffTable.txt");
    }

    void parseTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Table>("table");
        QTest::newRow("plain") << "ParamTable\n{\nA01:ExposureTime\nB01:ConfigEnable\n}\n" << true
                               << Table{{"A01", "ExposureTime"}, {"B01", "ConfigEnable"}};
        QTest::newRow("same code twice keeps the later name") << "{\nA01:First\nA01:Second\n}" << true
                                                              << Table{{"A01", "Second"}};
        QTest::newRow("lines outside the first braces ignored")
            << "X01:Before\n{\nA01:In\n}\nY01:After\n{\nZ01:Second\n}" << true << Table{{"A01", "In"}};
        // The code ends at the first colon; later colons belong to the name.
        QTest::newRow("double colon keeps the rest") << "{\nA01:Name:With:Colons\n}" << true
                                                     << Table{{"A01", "Name:With:Colons"}};
        // The first entry starts right behind the brace, on the same line, and keeps its spaces in
        // both key and value. ":Empty" shows that an empty code is accepted as a key.
        QTest::newRow("no trimming, lines without colon skipped") << "{ A01 : Gain \nno colon here\n:Empty\n}" << true
                                                                  << Table{{" A01 ", " Gain "}, {"", "Empty"}};
        QTest::newRow("brace on one line") << "{A01:Gain}" << true << Table{{"A01", "Gain"}};
        QTest::newRow("empty text") << "" << false << Table{};
        QTest::newRow("no opening brace") << "A01:Gain\n}" << false << Table{};
        QTest::newRow("no closing brace") << "{\nA01:Gain\n" << false << Table{};
        // The search for the closing brace must begin behind the opening one; the brace in front
        // of it does not count.
        QTest::newRow("closing brace only before the opening one") << "}\n{\nA01:Gain\n" << false << Table{};
        // Braces alone are not enough: a table without a single entry counts as a failed parse.
        QTest::newRow("no entry") << "{\nnothing\n}" << false << Table{};
    }

    void parseTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(Table, table);
        QCOMPARE(m_adapter->parseParamTable(text), ok);
        // Rows that fail to parse expect an empty table. The adapter is new for each row, so this
        // does not show what happens to a table loaded earlier.
        QCOMPARE(m_adapter->paramTable(), table);
        // The text as read is kept, whether it parses or not.
        QCOMPARE(readFile("./Table.txt"), text.isEmpty() ? QByteArray("<missing>") : text.toUtf8());
    }

    void equality_data()
    {
        QTest::addColumn<SParamInfo>("a");
        QTest::addColumn<SParamInfo>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("int same") << intRec("X", -7) << intRec("X", -7) << true;
        // 2^40 and 2^40 + 1 round to the same 32-bit float, so an integer comparison that went
        // through float would fail this row.
        QTest::newRow("int differs") << intRec("X", 1LL << 40) << intRec("X", (1LL << 40) + 1) << false;
        // A difference of 0.0009 counts as equal and the 0.0011 of the next row as different, so
        // the limit lies between them. The exact limit is not pinned down.
        QTest::newRow("float below tolerance") << floatRec("X", 10.0) << floatRec("X", 10.0009) << true;
        QTest::newRow("float at tolerance") << floatRec("X", 10.0) << floatRec("X", 10.0011) << false;
        QTest::newRow("enum") << enumRec("X", 2) << enumRec("X", 3) << false;
        QTest::newRow("bool") << boolRec("X", true) << boolRec("X", true) << true;
        QTest::newRow("string letter case") << stringRec("X", "Start") << stringRec("X", "start") << false;
        QTest::newRow("string same") << stringRec("X", "start") << stringRec("X", "start") << true;
        // Two identical records still compare as unequal when their type has no comparison.
        QTest::newRow("command unsupported") << rec("X", PARAM_TYPE_COMMAND) << rec("X", PARAM_TYPE_COMMAND)
                                             << false;
    }

    void equality()
    {
        QFETCH(SParamInfo, a);
        QFETCH(SParamInfo, b);
        QFETCH(bool, equal);
        QCOMPARE(CExportParamToPicAdapter::equalItem(a, b), equal);
    }

    void itemText_data()
    {
        QTest::addColumn<SParamInfo>("info");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << intRec("X", -42) << "K1:-42\n";
        QTest::newRow("float three decimals") << floatRec("X", 1234.56789) << "K1:1234.568\n";
        // General notation would print 1e-07; the fixed three decimals turn so small a value into
        // zero.
        QTest::newRow("float fixed notation") << floatRec("X", 1e-7) << "K1:0.000\n";
        // All 64 bits set must print as 2^64 - 1; going through a signed type would give -1.
        QTest::newRow("enum unsigned") << enumRec("X", ~0ULL) << "K1:18446744073709551615\n";
        QTest::newRow("bool") << boolRec("X", false) << "K1:0\n";
        // Space and colon in the value are written unescaped, so whoever reads the line has to
        // split it at the first colon.
        QTest::newRow("string 8-bit") << stringRec("X", "caf\xc3\xa9 1:2") << QString::fromUtf8("K1:caf\xc3\xa9 1:2\n");
        // A type without a text form gives an empty string, without even the code or the newline.
        // splitDiffTxt adds nothing for such texts.
        QTest::newRow("unsupported") << rec("X", 0x12345678) << QString();
    }

    void itemText()
    {
        QFETCH(SParamInfo, info);
        QFETCH(QString, text);
        QCOMPARE(CExportParamToPicAdapter::getItemTxt(QStringLiteral("K1"), info), text);
    }

    void plainDifferences()
    {
        loadTable("{\n"
                  "A01:ExposureTime\n"     // float within tolerance: same
                  "A02:Gamma\n"            // float changed
                  "A03:FocusPosition\n"    // int changed
                  "A04:Missing\n"          // not in the current read: never exported
                  "A05:NewInFirmware\n"    // not in the default read: always exported
                  "B01:ConfigEnable\n"     // bool changed
                  "C01:TriggerType\n"      // enum changed
                  "D01:UserSetDefault\n"   // excluded
                  "E01:CmdTriggerString\n" // string changed in letter case only
                  "F01:Width\n"            // same
                  "}");
        const ParamRecords cur = {floatRec("ExposureTime", 1000.0004), floatRec("Gamma", 1.5), intRec("FocusPosition", 600),
                                  intRec("NewInFirmware", 3), boolRec("ConfigEnable", false), enumRec("TriggerType", 2),
                                  enumRec("UserSetDefault", 2), stringRec("CmdTriggerString", "Start"),
                                  intRec("Width", 2448), enumRec("NotInTable", 9)};
        // NotInTable changes from 1 to 9, but no table entry names it, so it has no code to export
        // under and appears in neither result.
        const ParamRecords def = {floatRec("ExposureTime", 1000.0), floatRec("Gamma", 1.0), intRec("FocusPosition", 500),
                                  intRec("Missing", 1), boolRec("ConfigEnable", true), enumRec("TriggerType", 0),
                                  enumRec("UserSetDefault", 1), stringRec("CmdTriggerString", "start"),
                                  intRec("Width", 2448), enumRec("NotInTable", 1)};
        QStringList pages;
        ParamRecords diffs;
        m_adapter->getDiffTxtList(cur, {}, def, {}, pages, diffs);
        // Booleans, then enumerations, then the rest in code order.
        const QString body = "B01:0\nC01:2\nA02:1.500\nA03:600\nA05:3\nE01:Start\n";
        // The file holds the bare item lines, while each entry of the page list is the body
        // wrapped by page().
        QCOMPARE(QString::fromUtf8(readFile("./DiffTable.txt")), body);
        QCOMPARE(pages, QStringList{page(1, 1, body)});
        QStringList names;
        for (const SParamInfo& r : diffs)
            names << r.name;
        // The records are not in the order of the text lines: booleans and enumerations are not
        // moved to the front, so the two must not be paired by index. Code order and the order of
        // the current read coincide here, so the test does not tell which of them applies.
        QCOMPARE(names, (QStringList{"Gamma", "FocusPosition", "NewInFirmware", "ConfigEnable", "TriggerType",
                                     "CmdTriggerString"}));
    }

    void selectorDifferences()
    {
        loadTable("{\nL01:LineMode\nL02:LineInverter\nL00:LineSelector\nM01:LightMode\nX01:AutoTuneRoiLeft\n"
                  "S01:CmdTriggerString\nS02:CmdTriggerString\n}");
        // Each group starts with its selector, whose value picks the default group to compare
        // with: Line entry 1 is held against Line entry 1, not against the group at the same
        // position.
        const ParamGroups cur = {
            // Line1: one item changed -> selector and that item.
            {enumRec("LineSelector", 1), enumRec("LineMode", 1), boolRec("LineInverter", false), intRec("LineDebounceTime", 10)},
            // Line2: unchanged.
            {enumRec("LineSelector", 2), enumRec("LineMode", 0), boolRec("LineInverter", false)},
            // Light entry 5 is not in the default read -> whole group; items missing from the table dropped.
            {enumRec("LightSelector", 5), enumRec("LightMode", 2), intRec("LightBrightness", 80)},
            // Not one of the group selectors: ignored.
            {enumRec("AutoTuneRoiSelector", 0), intRec("AutoTuneRoiLeft", 99)},
            // An item without a counterpart differs; first code wins for a name listed twice.
            {enumRec("CmdTriggerSource", 1), intRec("Other", 1), stringRec("CmdTriggerString", "go")},
            {}};
        const ParamGroups def = {
            {enumRec("LineSelector", 1), enumRec("LineMode", 0), boolRec("LineInverter", false), intRec("LineDebounceTime", 10)},
            {enumRec("LineSelector", 2), enumRec("LineMode", 0), boolRec("LineInverter", false)},
            {enumRec("LightSelector", 4), enumRec("LightMode", 0)},
            {enumRec("AutoTuneRoiSelector", 0), intRec("AutoTuneRoiLeft", 0)},
            {enumRec("CmdTriggerSource", 1), intRec("Other", 1)}};
        QStringList texts;
        ParamRecords diffs;
        m_adapter->compareSelectorParams(cur, def, texts, diffs);
        // L00 is written although the selector itself is unchanged, because L01 needs it to say
        // which line it applies to. The Light group leaves just M01, as neither its selector nor
        // its brightness has a code. CmdTriggerSource has no code either, so S01 stands without a
        // selector line.
        QCOMPARE(texts, (QStringList{"L00:1\n", "L01:1\n", "M01:2\n", "S01:go\n"}));
        QStringList names;
        for (const SParamInfo& r : diffs)
            names << r.name;
        QCOMPARE(names, (QStringList{"LineSelector", "LineMode", "LightMode", "CmdTriggerString"}));

        // Selector texts come after the plain ones.
        QStringList pages;
        // Drops the four records of the direct call, so that the count below covers the next call
        // alone.
        diffs.clear();
        m_adapter->getDiffTxtList({enumRec("LightMode", 3)}, cur, {enumRec("LightMode", 1)}, def, pages, diffs);
        // M01 appears twice, first from the plain read and then from the Light group: a code is
        // not unique in the exported text.
        QCOMPARE(QString::fromUtf8(readFile("./DiffTable.txt")), QStringLiteral("M01:3\nL00:1\nL01:1\nM01:2\nS01:go\n"));
        // One plain record plus the four from the selector groups.
        QCOMPARE(int(diffs.size()), 5);
    }

    void noDifference()
    {
        loadTable("{\nA01:Gamma\n}");
        // The old entry shows that the page list is replaced, not appended to.
        QStringList pages{"stale"};
        ParamRecords diffs;
        m_adapter->getDiffTxtList({floatRec("Gamma", 1.0)}, {}, {floatRec("Gamma", 1.0)}, {}, pages, diffs);
        QVERIFY(pages.isEmpty());
        QVERIFY(diffs.empty());
        // No difference still leaves a file, an empty one, as opposed to the "<missing>" that
        // parseTable expects for empty text.
        QCOMPARE(readFile("./DiffTable.txt"), QByteArray());
    }

    void pages_data()
    {
        QTest::addColumn<int>("pictureType");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("bodies");
        // The newline counts towards the length: 39 letters plus newline make 40, so two of these
        // fill a bar code page exactly, while 40 + 41 = 81 needs a second page.
        const QString t40 = QString(39, 'a') + "\n";
        const QString t41 = QString(40, 'b') + "\n";
        // Bar code: at most 80 characters of item text per page.
        QTest::newRow("bar exactly 80") << 2 << QStringList{t40, t40} << QStringList{t40 + t40};
        QTest::newRow("bar 81 splits") << 2 << QStringList{t40, t41} << QStringList{t40, t41};
        QTest::newRow("bar three pages") << 2 << QStringList{t41, t41, t41} << QStringList{t41, t41, t41};
        // The same boundary for the two matrix codes: 200 + 35 = 235 fits on one page, 200 + 36 =
        // 236 does not.
        const QString t200 = QString(199, 'x') + "\n";
        const QString t35 = QString(34, 'y') + "\n";
        const QString t36 = QString(35, 'z') + "\n";
        QTest::newRow("dm exactly 235") << 0 << QStringList{t200, t35} << QStringList{t200 + t35};
        QTest::newRow("qr 236 splits") << 1 << QStringList{t200, t36} << QStringList{t200, t36};
        // Items are never split: a long one makes a page of its own.
        const QString t300 = QString(299, 'L') + "\n";
        // The two short items would fit on one page together (70 characters), but they stay apart
        // because the order of the items is kept.
        QTest::newRow("long item alone") << 0 << QStringList{t35, t300, t35} << QStringList{t35, t300, t35};
        // An overlong item at the start must not leave an empty page in front of it.
        QTest::newRow("long item first") << 2 << QStringList{t300, t40} << QStringList{t300, t40};
        QTest::newRow("empty texts add nothing") << 0 << QStringList{QString(), t35, QString()} << QStringList{t35};
        QTest::newRow("nothing") << 0 << QStringList{} << QStringList{};
    }

    void pages()
    {
        QFETCH(int, pictureType);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, bodies);
        m_cfg->config->exportPictureType = pictureType;
        m_adapter->setSavePath(m_cfg->pictures());
        QCOMPARE(m_adapter->textLimit(), pictureType == 2 ? 80 : 235);
        QStringList expected;
        // Each page carries the total as well as its own number, counted from 1, so the texts can
        // be completed only once the whole split is known.
        for (int i = 0; i < bodies.size(); ++i)
            expected << page(bodies.size(), i + 1, bodies[i]);
        QCOMPARE(m_adapter->splitDiffTxt(texts), expected);
    }

    void pictureDecodesToPage_data()
    {
        QTest::addColumn<int>("pictureType");
        QTest::addColumn<QString>("body");
        QTest::newRow("Data Matrix") << 0 << QString("B01:1\nC01:2\nA02:1.500\n");
        QTest::newRow("QR") << 1 << QString::fromUtf8("E01:caf\xc3\xa9\nA03:-600\n");
        QTest::newRow("bar code") << 2 << QString("A01:1000.000\nL01:1\n");
        // 234 letters plus newline are the full 235 characters of textLimit. Whatever page() adds
        // comes on top and must still fit into one symbol.
        QTest::newRow("Data Matrix full page") << 0 << QString(234, 'q') + "\n";
    }

    void pictureDecodesToPage()
    {
        QFETCH(int, pictureType);
        QFETCH(QString, body);
        m_cfg->config->exportPictureType = pictureType;
        m_adapter->setSavePath(m_cfg->pictures());
        const QString text = page(1, 1, body);
        QVERIFY(m_adapter->generatePicture(text));
        // Success is silent: the receiver is called for failures, as pictureFailures checks.
        QCOMPARE(m_rx->calls, 0);
        // No device: the model part of the name falls back to a safe placeholder.
        const QStringList files = picturesIn(m_cfg->pictures());
        QCOMPARE(files, QStringList{"unnamed_config_2026_03_04_05_06_07.jpg"});
        // Reading the saved file back includes the JPEG losses in the check, so the code has to
        // stay decodable after compression.
        QImage image(m_cfg->pictures() + "/" + files.first());
        QVERIFY(!image.isNull());
        bool ok = false;
        // The decoded bytes are compared in the local 8-bit encoding, which matters for the
        // accented letter of the QR row.
        QCOMPARE(decodetest::decodeImage(image, pictureType, &ok), text.toLocal8Bit());
        QVERIFY(ok);
    }

    void pictureFailures()
    {
        // The folder does not exist: the JPEG cannot be written.
        m_cfg->config->exportPictureType = 0;
        m_adapter->setSavePath(m_cfg->pictures() + "/missing");
        QVERIFY(!m_adapter->generatePicture(page(1, 1, "A01:1\n")));
        QCOMPARE(m_rx->code, 1);
        QCOMPARE(m_rx->message, QStringLiteral("Failed to save picture."));

        // More than a bar code holds.
        m_cfg->config->exportPictureType = 2;
        m_adapter->setSavePath(m_cfg->pictures());
        // A fresh receiver, so that the code 1 of the first half cannot satisfy the checks of the
        // second. The adapter holds a pointer to the receiver and must be rebuilt with it; the
        // save path is then set anew.
        m_rx.reset(new Receiver);
        m_adapter.reset(new CExportParamToPicAdapter(m_rx.get(), m_cfg->config.get()));
        m_adapter->setSavePath(m_cfg->pictures());
        // The text goes straight to generatePicture, past splitDiffTxt and its limit of 80, so it
        // is the encoder that has to refuse it.
        QVERIFY(!m_adapter->generatePicture(page(1, 1, QString(3000, QChar(1)))));
        QCOMPARE(m_rx->code, 1);
        QCOMPARE(m_rx->message, QStringLiteral("Failed to generate image."));
        QVERIFY(picturesIn(m_cfg->pictures()).isEmpty());
    }

    void imageConversion()
    {
        QVERIFY(CExportParamToPicAdapter::dataToImage(nullptr).isNull());
        // Three pixels per row without padding, whereas QImage usually aligns rows to four bytes.
        // Pixel (0, 1) must be byte 3, value 150; assuming padded rows would read byte 4, value
        // 200.
        uint8_t grey[6] = {0, 50, 100, 150, 200, 255};
        SCodeGenImage rec{};
        rec.width = 3;
        rec.height = 2;
        rec.dataSize = 6;
        rec.data = grey;
        QImage g = CExportParamToPicAdapter::dataToImage(&rec);
        QCOMPARE(g.format(), QImage::Format_Indexed8);
        QCOMPARE(g.colorCount(), 256);
        // The palette maps each index to the same grey level, so pixel indexes can be read as
        // brightness.
        QCOMPARE(g.color(77), qRgba(77, 77, 77, 255));
        QCOMPARE(g.pixelIndex(2, 0), 100);
        QCOMPARE(g.pixelIndex(0, 1), 150);

        uint8_t bgr[6 * 3];
        for (int i = 0; i < 6; ++i) {
            bgr[3 * i] = uint8_t(i);           // blue
            bgr[3 * i + 1] = uint8_t(10 + i);  // green
            bgr[3 * i + 2] = uint8_t(20 + i);  // red
        }
        rec.colorFlag = 1;
        rec.dataSize = sizeof(bgr);
        rec.data = bgr;
        QImage c = CExportParamToPicAdapter::dataToImage(&rec);
        QCOMPARE(c.format(), QImage::Format_RGB888);
        // Pixel (1, 1) is number 1 * 3 + 1 = 4, stored as blue 4, green 14, red 24. The expected
        // colour therefore proves both the swap to RGB order and the row offset.
        QCOMPARE(c.pixel(1, 1), qRgb(24, 14, 4));

        // Each case starts from the valid colour record and breaks one field, so a null image can
        // be traced to that field.
        SCodeGenImage bad = rec;
        bad.width = 0;
        QVERIFY(CExportParamToPicAdapter::dataToImage(&bad).isNull());
        bad = rec;
        bad.height = -1;
        QVERIFY(CExportParamToPicAdapter::dataToImage(&bad).isNull());
        bad = rec;
        bad.data = nullptr;
        QVERIFY(CExportParamToPicAdapter::dataToImage(&bad).isNull());
        bad = rec;
        // 3 * 2 pixels of 3 bytes need 18 bytes, so this is one short.
        bad.dataSize = 17; // fewer bytes than the size says
        QVERIFY(CExportParamToPicAdapter::dataToImage(&bad).isNull());
    }

    void noDeviceReportsNothing()
    {
        loadTable("{\nA01:Gamma\n}");
        // The return value is the sole sign of this failure; unlike a picture that cannot be
        // saved, it does not reach the receiver.
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->calls, 0);
        // An export without a connected device forgets the table.
        QVERIFY(m_adapter->paramTable().isEmpty());
        QVERIFY(!m_adapter->getParamTable(nullptr));
    }
};

// Supplies main() and runs the private slots as tests. The moc include below is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestExportSteps)
#include "tst_exportpic_steps.moc"
