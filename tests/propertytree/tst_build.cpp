// Feature nodes of a simulated reader turned into properties: managers by kind,
// number formats, unreadable values, registers, out-of-range marks, tool tips.
#include "TreeFixture.h"

#include "LogicProcessor/Device/ParamToolTip.h"
#include "UnitDeviceProperty/FeatureSnapshot.h"
#include "Utils/Utils.h"

using namespace featuretree;

// Checks the way from a camera feature to a property row. The tests of number formats and parsing
// call plain functions and need no reader. The others connect a simulated reader of their own, and
// all of these but the last two without a form wait for the tree to be built and then look
// properties up by feature name. Because readers are not shared, a range changed in one test
// cannot reach another.
class TstBuild : public QObject {
    Q_OBJECT
private slots:
    void numberFormats_data();
    void numberFormats();
    void parsing_data();
    void parsing();
    void rowsByKind_data();
    void rowsByKind();
    void invisibleAndEmptyNodesHaveNoRow();
    void unreadableValues();
    void outOfRangeAtCreation();
    void exactToolTips();
    void enumerationToolTipEscapesCameraText();
    void everyFeatureBuildsWithoutError_data();
    void everyFeatureBuildsWithoutError();
    void registerNodeAccess();
};

void TstBuild::numberFormats_data()
{
    QTest::addColumn<uint>("representation");
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QString>("text");
    // Zero is written without the prefix that other hex values get.
    QTest::newRow("hex 0") << uint(eHex) << 0LL << "0";
    QTest::newRow("hex 255") << uint(eHex) << 255LL << "0xFF";
    // One byte per part, highest first: C0 is 192, A8 is 168, 01 is 1 and 1E is 30.
    QTest::newRow("ipv4") << uint(eIpv4) << 0xC0A8011ELL << "192.168.1.30";
    // Two bytes are given and six are written, the missing high ones as 00.
    QTest::newRow("mac short") << uint(eMac) << 0x1A2BLL << "00:00:00:00:1A:2B";
    QTest::newRow("mac full") << uint(eMac) << 0xAABBCCDDEEFFLL << "AA:BB:CC:DD:EE:FF";
}

void TstBuild::numberFormats()
{
    QFETCH(uint, representation);
    QFETCH(qlonglong, value);
    // Type, representation and value are all that the test sets; the rest of the snapshot keeps
    // its initial state.
    SFeatureSnapshot s;
    s.type = eInt;
    s.representation = representation;
    s.intValue = value;
    QTEST(representationText(s), "text");
}

// Hex is accepted in either case and with or without the prefix: 1f is 1 * 16 + 15 = 31. A MAC
// address needs six hex parts, split by colons or dashes. The 0 in failing rows is a filler that
// parsing() does not compare.
void TstBuild::parsing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("value");
    QTest::newRow("hex lower") << "hex" << "1f" << true << 31LL;
    QTest::newRow("hex prefixed") << "hex" << "0x1F" << true << 31LL;
    QTest::newRow("hex not a number") << "hex" << "zz" << false << 0LL;
    QTest::newRow("hex empty") << "hex" << "" << false << 0LL;
    QTest::newRow("mac colons") << "mac" << "AA:BB:CC:DD:EE:FF" << true << 0xAABBCCDDEEFFLL;
    QTest::newRow("mac dashes") << "mac" << "00-1a-2b-3c-4d-5e" << true << 0x001A2B3C4D5ELL;
    QTest::newRow("mac short") << "mac" << "AA:BB" << false << 0LL;
    QTest::newRow("mac not hex") << "mac" << "GG:BB:CC:DD:EE:FF" << false << 0LL;
}

void TstBuild::parsing()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    int64_t v = 0;
    const bool ok = kind == "hex" ? parseHex(text, v) : parseMac(text, v);
    QTEST(ok, "ok");
    // The value is compared after a successful parse only, so the test promises nothing about the
    // output of a failed one.
    if (ok)
        QTEST(qlonglong(v), "value");
}

// An empty text means that it is not compared from the table. The command row uses this, since its
// text is a translated name that has to be asked from the connected device.
void TstBuild::rowsByKind_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("text");
    QTest::newRow("unit float") << "ExposureTime" << "unitFloat" << "1000.00 us";
    QTest::newRow("float without unit") << "TestFloatRange" << "float" << "50.25";
    QTest::newRow("hex") << "TestHexInt" << "text" << "0x1234";
    QTest::newRow("ipv4") << "NTPServerIPAddress" << "text" << "127.0.0.1";
    QTest::newRow("mac") << "TestMacValue" << "text" << "00:00:00:00:1A:2B";
    QTest::newRow("register") << "TestRegister" << "text" << "{Register}";
    QTest::newRow("int without range") << "TestIntNoRange" << "int" << "5";
    QTest::newRow("command") << "UserSetSave" << "command" << "";
}

// Builds a new reader and form per table row. The manager is compared by address, as it decides
// how a row is formatted and edited; several text-like kinds share the text manager.
void TstBuild::rowsByKind()
{
    QFETCH(QString, feature);
    QFETCH(QString, manager);
    treetest::Rig rig;
    QVERIFY(rig.device);
    QVERIFY(rig.build());
    QtProperty* p = rig.property(feature);
    QVERIFY2(p, qPrintable(feature));
    QMap<QString, QtAbstractPropertyManager*> managers{
        {"unitFloat", rig.form->unitFloatManager()}, {"float", rig.form->floatManager()},
        {"text", rig.form->textManager()},           {"int", rig.form->intManager()},
        {"command", rig.form->commandManager()}};
    QCOMPARE(p->propertyManager(), managers.value(manager));
    QFETCH(QString, text);
    if (!text.isEmpty())
        QCOMPARE(p->valueText(), text);
    // The int manager keeps its limits as doubles. The largest 64-bit integer, 2^63 - 1, has no
    // exact double and rounds up to 2^63, which is the number expected here.
    if (feature == "TestIntNoRange")
        QCOMPARE(rig.form->intManager()->maximum(p), 9223372036854775808.0);
    // The row carries the feature's own name, although its tool tip shows the display name "Test
    // Register", and its content cannot be edited.
    if (feature == "TestRegister") {
        QCOMPARE(p->propertyName(), QString("TestRegister"));
        QVERIFY(!p->isEnabled());
    }
    if (feature == "UserSetSave") {
        QVERIFY(p->isCommand());
        QCOMPARE(p->valueText(), rig.device->translateName("UserSetSave"));
    }
}

// A feature without a row has no property, so the lookup gives null. The final loop covers the
// whole map: no property may have a level above 2, the highest one these tests filter by, or no
// filter setting used here would show it.
void TstBuild::invisibleAndEmptyNodesHaveNoRow()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    for (const char* name : {"TestInvisibleInt", "TestEnumNoEntries"})
        QVERIFY2(!rig.property(name), name);
    QVERIFY(rig.property("TestControl"));
    QVERIFY(rig.property("TestRegisterEmpty"));
    for (auto it = rig.form->paramMap().begin(); it != rig.form->paramMap().end(); ++it)
        QVERIFY(it.key()->visibilityLevel() <= 2);
}

// A value that cannot be read does not cost the feature its row: the number and its step stay at
// 0. An unavailable feature also keeps its row, but the row refuses editing.
void TstBuild::unreadableValues()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* writeOnly = rig.property("TestWriteOnlyInt");
    QVERIFY(writeOnly);
    QCOMPARE(rig.form->intManager()->value(writeOnly), 0.0);
    QCOMPARE(rig.form->intManager()->singleStep(writeOnly), 0.0);
    QtProperty* unavailable = rig.property("TestUnavailableInt");
    QVERIFY(unavailable);
    QVERIFY(!unavailable->isAvailable());
    QtTreePropertyBrowser* b = rig.form->browser();
    // value(0) gives a null item for an empty list, where first() would be invalid.
    QVERIFY(!b->isRowEditable(b->items(unavailable).value(0)));
}

// The camera's value is kept as read and not clamped to the range. The short warning takes the
// place of the tool tip, and the full description remains reachable as the status tip.
void TstBuild::outOfRangeAtCreation()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    QtProperty* above = rig.property("TestIntAboveMax");
    QVERIFY(above);
    QCOMPARE(above->outOfRange(), 1);
    QCOMPARE(above->toolTip(), QString("Parameter out of range"));
    QVERIFY(above->statusTip().contains("TestIntAboveMax"));
    QVERIFY(!above->stateIcon().isNull());
    QCOMPARE(rig.form->intManager()->value(above), 25.0);
    QCOMPARE(rig.property("TestFloatRange")->outOfRange(), 0);
}

void TstBuild::exactToolTips()
{
    treetest::Rig rig;
    QVERIFY(rig.build());
    // The tip's markup in four pieces: B and EB enclose bold values, P and EP plain labels. The
    // whole string is compared, so a change of spacing or tags in the tip breaks this test.
    const QString B = "<b><font color='#000000'>", EB = "</font></b>", P = "<font color = '#000000'>", EP = "</font>";
    QtProperty* reg = rig.property("TestRegister");
    QCOMPARE(reg->toolTip(), B + "Test Register" + EB + "<br>" + P + "Raw register block" + EP + "<br><br>" + P +
                                 "Length:" + EP + B + "16" + EB + " Bytes<br><br>Feature Name: " + B + "TestRegister" +
                                 EB + "<br>" + P + "Type: " + EP + B + "Register" + EB + "<br>" + P + "Name Space: " +
                                 EP + B + "Custom" + EB + "<br>" + P + "Visibility: " + EP + B + "Beginner" + EB +
                                 "<br>" + P + "Streamable: " + EP + B + "True" + EB);
    const QString floatTip = rig.property("TestFloatRange")->toolTip();
    // The limits follow the number format of tips: zero stands without decimals, other values have
    // two.
    QVERIFY2(floatTip.contains(P + "Min: " + EP + B + "0" + EB + "<br>" + P + "Max: " + EP + B + "100.50" + EB), qPrintable(floatTip));
    QVERIFY(floatTip.contains(P + "Type: " + EP + B + "Float" + EB));
    QtProperty* flip = rig.property("HorizontalFlip");
    QVERIFY(flip);
    const QString boolTip = flip->toolTip();
    QVERIFY2(boolTip.contains(P + "Type: " + EP + B + "Bool" + EB), qPrintable(boolTip));
    // A boolean is described like an enumeration with two entries, False as 0 and then True as 1,
    // and nothing follows the closing line breaks.
    QVERIFY2(boolTip.endsWith(EB + "<br><br>" + P + "Enum Entry Name: " + EP + B + "False" + EB + "<br>" + P +
                              "Enum Entry Value: " + EP + B + "0" + EB + "<br><br>" + P + "Enum Entry Name: " + EP + B +
                              "True" + EB + "<br>" + P + "Enum Entry Value: " + EP + B + "1" + EB + "<br><br>"),
             qPrintable(boolTip));
}

// Camera text goes into rich text, so its special characters have to be escaped or they would act
// as markup. The test changes its own copy of the entries and passes that to the tip function
// directly, so no form is needed.
void TstBuild::enumerationToolTipEscapesCameraText()
{
    treetest::Rig rig;
    QVERIFY(rig.device);
    Corvan::GenICam::CInternalParameterNode node(rig.device->getInternalCamera(), "ImageMirror");
    Corvan::Infra::TVector<Corvan::GenICam::SEnumEntry> entries;
    QVERIFY(node.getEnumEntry(entries));
    QVERIFY(!entries.empty());
    // Writes at most one byte less than the array holds; strncpy fills the rest of that range with
    // zeros, which ends this short text.
    std::strncpy(entries[0].symbol, "<b>On&Off", sizeof(entries[0].symbol) - 1);
    QString tip;
    paramNodeToolTip(rig.device, node, entries, tip);
    QVERIFY(tip.startsWith("<b><font color='#000000'>"));
    QVERIFY(tip.contains("Enumeration"));
    QVERIFY2(tip.contains("&lt;b&gt;On&amp;Off"), qPrintable(tip));
    QVERIFY(!tip.contains("<b>On&Off"));
    QVERIFY(tip.contains("Enum Display Name: "));
    QString offline;
    // Without a device the tip is still made, but leaves out the display names of the entries.
    paramNodeToolTip(nullptr, node, entries, offline);
    QVERIFY(!offline.contains("Enum Display Name: "));
}

void TstBuild::everyFeatureBuildsWithoutError_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("G3") << "SimReader-G3.json";
    QTest::newRow("G1") << "SimReader-G1.json";
}

void TstBuild::everyFeatureBuildsWithoutError()
{
    QFETCH(QString, description);
    LogCapture log;
    // Keeps the bytes alive for the constructor, which takes a plain character pointer.
    const QByteArray d = description.toLatin1();
    treetest::Rig rig(d.constData());
    QVERIFY(rig.device);
    // Drops what connecting has logged, so the checks below concern the building of the form.
    log.clear();
    QVERIFY(rig.build());
    QVERIFY(rig.property("TestRegister")); // the part file applies under both models
    // Guards against a pass by an almost empty tree, which would log no errors either.
    QVERIFY(rig.form->paramMap().size() > 100);
    const QStringList lines = log.take();
    QStringList errors;
    for (const QString& line : lines)
        if (line.contains("[ERROR]"))
            errors << line;
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(lines.filter("getRegParam failed.").size(), 1); // the register of length 0
}

// Works on the nodes directly, without a form. The failing calls start from marker values, to show
// that a node of the wrong kind returns false and leaves the output as it was.
void TstBuild::registerNodeAccess()
{
    treetest::Rig rig;
    QVERIFY(rig.device);
    using Corvan::GenICam::CInternalParameterNode;
    int64_t length = -1;
    QVERIFY(CInternalParameterNode(rig.device->getInternalCamera(), "TestRegister").getRegLength(length));
    QCOMPARE(length, int64_t(16));
    int32_t type = 0;
    QVERIFY(CInternalParameterNode(rig.device->getInternalCamera(), "TestRegister").getType(type));
    // The type is read as a signed 32-bit number, in which 0x80000000 is negative, so it is
    // compared as unsigned.
    QCOMPARE(uint32_t(type), 0x80000000u);
    int64_t untouched = 77;
    QVERIFY(!CInternalParameterNode(rig.device->getInternalCamera(), "ExposureTime").getRegLength(untouched));
    QCOMPARE(untouched, int64_t(77));
    double max = 1, min = 2;
    QVERIFY(!CInternalParameterNode(rig.device->getInternalCamera(), "TestIntNoRange").getFloatMaxMin(max, min));
    QCOMPARE(max, 1.0);
    // The range is changed on the simulated camera after connecting, and the node has to report
    // the new limits. Note the output order of getIntMaxMin(): maximum first.
    rig.camera()->setFeatureRange("TestIntNoRange", 2, 9);
    int64_t imax = 0, imin = 0;
    QVERIFY(CInternalParameterNode(rig.device->getInternalCamera(), "TestIntNoRange").getIntMaxMin(imax, imin));
    QCOMPARE(imin, int64_t(2));
    QCOMPARE(imax, int64_t(9));
}

QTEST_MAIN(TstBuild)
#include "tst_build.moc"
