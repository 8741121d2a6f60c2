/*
 * Checks the feature-node interface of two simulated readers, one built from the G3 description
 * and one from the G1 description. Before each test both readers are added, discovered and
 * connected, and the tests then read and write features through nodes bound to the camera's
 * internal handle or through the typed node classes, which take the camera itself. The tests
 * compare return values, read-back values and, for some refusals, the last error text. Several
 * expected values, such as a brightness of 80 or an exposure of 1000, are never written first, so
 * they depend on the descriptions and on the setup that runs before each test.
 */
#include "SimFixture.h"

using namespace simtest;

// Qt Test runs the private slots as tests, apart from init and the slots ending in _data, which
// fill the table for the test of the same name. The node helper stays outside the slots section so
// that it is not taken for a test.
class TestNodes : public QObject {
    Q_OBJECT

    ICameraPtr g3, g1;
    // Handles of the same two cameras, fetched in init once they are connected.
    // CInternalParameterNode takes these, while CIntNode, CEnumNode, CStringNode and CCmdNode take
    // the ICameraPtr.
    CInternalCameraPtr c3, c1;

    // Builds a new node at each call, so a value written through one call and read through the
    // next has passed through the camera handle and was not kept in a node object.
    CInternalParameterNode node(const char* name) const { return CInternalParameterNode(c3, name); }

private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one.
    // If a check fails here, Qt Test does not run the test body, so the tests can use the four
    // pointers without checking them.
    void init()
    {
        resetSimulator();
        // The key given here is how the tests reach the reader again, both for discovery and for
        // CSimulator::camera.
        QVERIFY(addCamera("N3", "SimReader-G3.json", eInterfaceGigE, "127.0.21.3"));
        QVERIFY(addCamera("N1", "SimReader-G1.json", eInterfaceGigE, "127.0.21.1"));
        g3 = discoverByKey("N3");
        g1 = discoverByKey("N1");
        QVERIFY(g3 && g1);
        QVERIFY(g3->connect(eAccessControl));
        QVERIFY(g1->connect(eAccessControl));
        c3 = g3->getInternalCamera();
        c1 = g1->getInternalCamera();
    }

    // c3 is still held after the disconnect, so the refusal comes from the connection state and
    // not from a null handle.
    void notConnectedRefusesEverything()
    {
        QVERIFY(g3->disConnect());
        QVERIFY(!node("Width").isValid());
        int64_t v = 0;
        QVERIFY(!node("Width").getIntValue(v));
        QVERIFY(QString(Corvan::Infra::getLastError().getErrMsg()).contains("not connected"));
    }

    // Each row gives a feature's type, access flags and visibility as they stand right after
    // connecting. The flags depend on one another: a feature that is not implemented has no other
    // flag set, and an unavailable one is neither readable nor writable.
    void attributes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("implemented");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("visibility");
        QTest::newRow("category") << "Root" << 0x70000000 << true << true << true << false << 0;
        QTest::newRow("int RW") << "FocusPosition" << 0x10000000 << true << true << true << true << 0;
        QTest::newRow("int RO") << "Width" << 0x10000000 << true << true << true << false << 0;
        QTest::newRow("float") << "ExposureTime" << 0x20000000 << true << true << true << true << 0;
        QTest::newRow("enum") << "TriggerType" << 0x30000000 << true << true << true << true << 0;
        QTest::newRow("bool") << "CodeRegionMatchEnable" << 0x40000000 << true << true << true << true << 0;
        // Not writable only in the starting state: featureWritableOnlyAfterAnother sets
        // TimeSyncMode to Manual and can then write this same feature.
        QTest::newRow("string") << "TimeSyncSetTimeStamp" << 0x50000000 << true << true << true << false << 0;
        QTest::newRow("command") << "TriggerSoftware" << 0x60000000 << true << true << false << true << 0;
        // Visibility does not limit access: the feature reports level 3 and is still readable and
        // writable.
        QTest::newRow("invisible") << "TestInvisibleInt" << 0x10000000 << true << true << true << true << 3;
        QTest::newRow("unavailable") << "TestUnavailableInt" << 0x10000000 << true << false << false << false << 0;
        QTest::newRow("write only") << "TestWriteOnlyInt" << 0x10000000 << true << true << false << true << 0;
        // The node must still be valid and report its type, unlike a name the description does not
        // know, which gives an invalid node.
        QTest::newRow("not implemented") << "TestNotImplementedBool" << 0x40000000 << false << false << false << false << 0;
    }
    void attributes()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(bool, implemented);
        QFETCH(bool, available);
        QFETCH(bool, readable);
        QFETCH(bool, writable);
        QFETCH(int, visibility);
        CInternalParameterNode n(c3, name.toLatin1().constData());
        QVERIFY(n.isValid());
        // Neither 0 as a type nor -1 as a visibility occurs in the table, so a getter that returns
        // true without filling its argument fails the comparison.
        int32_t t = 0, vis = -1;
        QVERIFY(n.getType(t));
        QCOMPARE(t, type);
        QCOMPARE(n.isImplemented(), implemented);
        QCOMPARE(n.isAvailable(), available);
        QCOMPARE(n.isReadable(), readable);
        QCOMPARE(n.isWriteable(), writable);
        QVERIFY(n.getVisibility(vis));
        QCOMPARE(vis, visibility);
    }

    // A bad name, a null name or a null camera does not fail at construction; it gives an invalid
    // node whose calls return false. For the unknown name, the error text must contain that name.
    void unknownFeatureIsInvalid()
    {
        CInternalParameterNode n(c3, "NoSuchFeature");
        QVERIFY(!n.isValid());
        QVERIFY(!n.isReadable());
        int32_t t = 0;
        QVERIFY(!n.getType(t));
        QVERIFY(QString(Corvan::Infra::getLastError().getErrMsg()).contains("NoSuchFeature"));
        QVERIFY(!CInternalParameterNode(c3, nullptr).isValid());
        QVERIFY(!CInternalParameterNode(nullptr, "Width").isValid());
    }

    // Values are text because one column serves int, float and bool features; the test converts
    // them according to the type the node reports.
    void refusedAccess_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("read only") << "Width" << "1024";
        QTest::newRow("unavailable") << "TestUnavailableInt" << "2";
        QTest::newRow("not implemented") << "TestNotImplementedBool" << "1";
        QTest::newRow("below min") << "FocusPosition" << "-1";
        QTest::newRow("above max") << "FocusPosition" << "1001";
        // 17 lies within OffsetX's range of 0 to 2384 but is not a multiple of its increment of
        // 16, so only the increment check can refuse it.
        QTest::newRow("off increment") << "OffsetX" << "17";
        QTest::newRow("float out of range") << "ExposureTime" << "1";
        // 20 is the value that the same feature accepts once TestUnlock is true, so the lock alone
        // causes this refusal.
        QTest::newRow("locked until unlocked") << "TestLockedInt" << "20";
    }
    void refusedAccess()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        CInternalParameterNode n(c3, name.toLatin1().constData());
        int32_t t = 0;
        QVERIFY(n.getType(t));
        // Starts as true so that a row whose type has no branch below fails at the final check
        // instead of passing untested.
        bool ok = true;
        if (t == eFeatureInt) {
            int64_t before = 0;
            // A refused write must leave the old value in place. Unavailable features cannot be
            // read, so for them the comparison is skipped and only the refusal counts.
            const bool readable = n.getIntValue(before);
            ok = n.setIntValue(value.toLongLong());
            int64_t after = 0;
            if (readable) {
                QVERIFY(n.getIntValue(after));
                QCOMPARE(after, before);
            }
        } else if (t == eFeatureFloat) {
            ok = n.setFloatValue(value.toDouble());
        } else if (t == eFeatureBool) {
            ok = n.setBoolValue(value == "1");
        }
        QVERIFY(!ok);
        // For readable int rows a successful read runs between the refused write and this check,
        // so the error text must still be non-empty after that read.
        QVERIFY(std::strlen(Corvan::Infra::getLastError().getErrMsg()) > 0);
    }

    void writeOnlyIsUnreadable()
    {
        int64_t v = 0;
        // The write has to succeed first, to show that the refused read below comes from the
        // access mode and not from a feature that is out of reach altogether.
        QVERIFY(node("TestWriteOnlyInt").setIntValue(4));
        QVERIFY(!node("TestWriteOnlyInt").getIntValue(v));
    }

    void wrongTypeCallsAreRefused()
    {
        double d = 0;
        bool b = false;
        uint64_t e = 0;
        CString s;
        QVERIFY(!node("Width").getFloatValue(d));
        QVERIFY(!node("Width").getBoolValue(b));
        QVERIFY(!node("ExposureTime").getEnumValue(e));
        QVERIFY(!node("TriggerType").getStringValue(s));
        // An enumeration has numeric values, yet the integer setter must refuse it; its number
        // goes through setEnumValue.
        QVERIFY(!node("TriggerType").setIntValue(1));
        QVERIFY(!node("AutoTune").setIntValue(1));
        QVERIFY(!node("Width").execute());
        TVector<CString> kids;
        QVERIFY(!node("Width").getChildren(kids));
        QVERIFY(!CIntNode(g3, "ExposureTime").isValid()); // typed node of the wrong type
        // 5 is above ExposureTime's minimum of 4, so the refusal comes from the node type and not
        // from the range.
        QVERIFY(!CIntNode(g3, "ExposureTime").setValue(5));
    }

    void numbersWithRangeIncrementAndUnit()
    {
        int64_t max = 0, min = 0, inc = 0;
        // The maximum comes first, then the minimum. Both are of the same type, so swapped
        // arguments would still compile.
        QVERIFY(node("OffsetX").getIntMaxMin(max, min));
        QCOMPARE(max, int64_t(2384));
        QCOMPARE(min, int64_t(0));
        QVERIFY(node("OffsetX").getIntIncrement(inc));
        QCOMPARE(inc, int64_t(16));
        QVERIFY(node("OffsetX").setIntValue(32));
        int64_t v = 0;
        QVERIFY(node("OffsetX").getIntValue(v));
        QCOMPARE(v, int64_t(32));
        CString unit;
        QVERIFY(node("OffsetX").getUnit(unit));
        QCOMPARE(QString::fromStdString(unit), QString("px"));
        double fmax = 0, fmin = 0, f = 0;
        QVERIFY(node("ExposureTime").getFloatMaxMin(fmax, fmin));
        QCOMPARE(fmax, 100000.0);
        QCOMPARE(fmin, 4.0);
        QVERIFY(node("ExposureTime").setFloatValue(1234.5));
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 1234.5);
        // NaN compares false with both limits, so a plain "below minimum or above maximum" test
        // would let it through; it needs a refusal of its own.
        QVERIFY(!node("ExposureTime").setFloatValue(std::nan("")));
        uint32_t rep = 0;
        QVERIFY(node("NTPServerIPAddress").getRepresentation(rep));
        QCOMPARE(rep, uint32_t(eRepIPV4Address));
        QVERIFY(node("TestHexInt").getRepresentation(rep));
        QCOMPARE(rep, uint32_t(eRepHexNumber));
        int32_t ns = -1;
        QVERIFY(node("Width").getNameSpace(ns));
        QCOMPARE(ns, int32_t(eNameSpaceStandard));
    }

    void strings()
    {
        uint32_t len = 0;
        QVERIFY(node("TestLongString").getMaxStringLen(len));
        // Requires a feature that holds more than 512 characters, so the round trip below covers
        // text longer than that.
        QVERIFY(len > 512);
        const std::string text(len, 'x');
        QVERIFY(node("TestLongString").setStringValue(text.c_str()));
        CString back;
        QVERIFY(node("TestLongString").getStringValue(back));
        QCOMPARE(back.size(), std::size_t(len));
        // The limit is inclusive: text of exactly len characters was accepted above, and one
        // character more is refused.
        QVERIFY(!node("TestLongString").setStringValue((text + "y").c_str()));
        QVERIFY(!node("TestLongString").setStringValue(nullptr));
        QVERIFY(CStringNode(g3, "CodeRegionUserName").setValue("Gate A"));
    }

    void enumerations()
    {
        TVector<SEnumEntry> entries;
        QVERIFY(node("BarCodeSymbology").getEnumEntry(entries));
        QVERIFY(entries.size() > 32);
        QCOMPARE(QString(entries[33].symbol), QString("CompositeB"));
        QCOMPARE(entries[33].value, uint64_t(33));
        CString sym;
        QVERIFY(node("TriggerSource").getEnumSymbolByValue(7, sym));
        QCOMPARE(QString::fromStdString(sym), QString("Software"));
        // Lookup goes by value and not by position: 7 has an entry while 5 has none, so the values
        // may have gaps.
        QVERIFY(!node("TriggerSource").getEnumSymbolByValue(5, sym));
        QVERIFY(node("TriggerType").setEnumValueBySymbol("PhaseMode"));
        uint64_t v = 0;
        QVERIFY(node("TriggerType").getEnumValue(v));
        QCOMPARE(v, uint64_t(1));
        QVERIFY(node("TriggerType").setEnumValue(2));
        QVERIFY(CEnumNode(g3, "TriggerType").getValueSymbol(sym));
        QCOMPARE(QString::fromStdString(sym), QString("MultiFrame"));
        QVERIFY(!node("TriggerType").setEnumValueBySymbol("Sometimes"));
        QVERIFY(!node("TriggerType").setEnumValue(99));
        const TVector<CString> list = CEnumNode(g3, "TriggerType").getEnumSymbolList();
        QCOMPARE(int(list.size()), 6);  // with the parts of SimReader-G3.d
        // On a feature that is not an enumeration the list comes back empty, so a caller cannot
        // tell a wrong type from a missing entry by the list alone.
        QVERIFY(CEnumNode(g3, "Width").getEnumSymbolList().empty());
    }

    // LightBrightness keeps one value for each LightSelector entry, and a read or write goes to
    // the entry selected at that moment. Here InnerLight0 starts at 80 and InnerLight1 at 60;
    // writing 33 under InnerLight1 must leave the 80 alone and still be there when InnerLight1 is
    // selected again.
    void selectorsWithPerEntryValues()
    {
        TVector<CString> selectors;
        QVERIFY(node("LightBrightness").getSelectorsName(selectors));
        QCOMPARE(int(selectors.size()), 1);
        QCOMPARE(QString::fromStdString(selectors[0]), QString("LightSelector"));
        int64_t v = 0;
        QVERIFY(node("LightSelector").setEnumValueBySymbol("InnerLight0"));
        QVERIFY(node("LightBrightness").getIntValue(v));
        QCOMPARE(v, int64_t(80));
        QVERIFY(node("LightSelector").setEnumValueBySymbol("InnerLight1"));
        QVERIFY(node("LightBrightness").getIntValue(v));
        QCOMPARE(v, int64_t(60));
        QVERIFY(node("LightBrightness").setIntValue(33));
        QVERIFY(node("LightSelector").setEnumValueBySymbol("InnerLight0"));
        QVERIFY(node("LightBrightness").getIntValue(v));
        QCOMPARE(v, int64_t(80)); // the other entry kept its own value
        QVERIFY(node("LightSelector").setEnumValueBySymbol("InnerLight1"));
        QVERIFY(node("LightBrightness").getIntValue(v));
        QCOMPARE(v, int64_t(33));
        // Features without selectors report none.
        QVERIFY(node("Width").getSelectorsName(selectors));
        // The vector still held LightSelector from the first call, so being empty shows that the
        // call replaces the old content and does not append to it.
        QVERIFY(selectors.empty());
    }

    // Two levels of selection: CommSelector picks the port's CmdTriggerSource, and the text
    // follows that choice. RS232 is left on StopCmd and TCPServer stays on StartCmd, so "go" is
    // stored for TCPServer only. Going back to RS232 brings "stop", which the test never wrote,
    // and returning to TCPServer brings "go" again.
    void selectorSelectedByAnotherSelector()
    {
        TVector<CString> selectors;
        QVERIFY(node("CmdTriggerSource").getSelectorsName(selectors));
        QCOMPARE(QString::fromStdString(selectors.at(0)), QString("CommSelector"));
        QVERIFY(node("CommSelector").setEnumValueBySymbol("RS232"));
        QVERIFY(node("CmdTriggerSource").setEnumValueBySymbol("StopCmd"));
        QVERIFY(node("CommSelector").setEnumValueBySymbol("TCPServer"));
        CString sym, text;
        QVERIFY(CEnumNode(g3, "CmdTriggerSource").getValueSymbol(sym));
        QCOMPARE(QString::fromStdString(sym), QString("StartCmd")); // its own value per port
        QVERIFY(node("CmdTriggerString").setStringValue("go"));
        QVERIFY(node("CommSelector").setEnumValueBySymbol("RS232"));
        QVERIFY(node("CmdTriggerString").getStringValue(text));
        QCOMPARE(QString::fromStdString(text), QString("stop"));
        QVERIFY(node("CommSelector").setEnumValueBySymbol("TCPServer"));
        QVERIFY(node("CmdTriggerString").getStringValue(text));
        QCOMPARE(QString::fromStdString(text), QString("go"));
    }

    void featureWritableOnlyAfterAnother()
    {
        QVERIFY(!node("TestLockedInt").isWriteable());
        QVERIFY(node("TestUnlock").setBoolValue(true));
        QVERIFY(node("TestLockedInt").isWriteable());
        QVERIFY(node("TestLockedInt").setIntValue(20));
        // The same text is refused here and accepted two lines on, so the mode decides and not the
        // value.
        QVERIFY(!node("TimeSyncSetTimeStamp").setStringValue("1765700000000000"));
        QVERIFY(node("TimeSyncMode").setEnumValueBySymbol("Manual"));
        QVERIFY(node("TimeSyncSetTimeStamp").setStringValue("1765700000000000"));
    }

    void childrenAndNesting()
    {
        TVector<CString> kids;
        QVERIFY(node("Root").getChildren(kids));
        // Searched by name, so the order of the categories under Root does not matter; the child
        // of TestNested below is checked by position.
        QVERIFY(std::find(kids.begin(), kids.end(), "ChunkDataControl") != kids.end());
        QVERIFY(node("TestControl").getChildren(kids));
        QVERIFY(std::find(kids.begin(), kids.end(), "TestNested") != kids.end());
        QVERIFY(node("TestNested").getChildren(kids));
        QCOMPARE(QString::fromStdString(kids.at(0)), QString("TestNestedFloat"));
        CString name;
        QVERIFY(node("ExposureTime").getDisplayName(name));
        QCOMPARE(QString::fromStdString(name), QString("Exposure Time"));
    }

    // The two generations give different names to features: ConfigEnable exists only on the G3
    // reader and EnableConfig only on the G1 one. Code that serves both has to test isValid before
    // using either name.
    void firmwareNamingVariants()
    {
        QVERIFY(CInternalParameterNode(c3, "ConfigEnable").isValid());
        QVERIFY(!CInternalParameterNode(c3, "EnableConfig").isValid());
        QVERIFY(CInternalParameterNode(c1, "EnableConfig").isValid());
        QVERIFY(CInternalParameterNode(c1, "EnableMatrixCodeConfig").isValid());
        QVERIFY(!CInternalParameterNode(c1, "ConfigEnable").isValid());
        QVERIFY(CInternalParameterNode(c3, "MultiFrameGroup").isValid());
        QVERIFY(CInternalParameterNode(c1, "TriggerResultOutputMode").isValid());
        QVERIFY(!CInternalParameterNode(c1, "UserSetRecoveryFactory").isValid());
        QCOMPARE(Sim::CSimulator::instance().camera("N3")->generation(), 3);
        QCOMPARE(Sim::CSimulator::instance().camera("N1")->generation(), 1);
    }

    void injectedWriteRefusal()
    {
        auto sim = Sim::CSimulator::instance().camera("N3");
        sim->setFeatureWriteRefused("ExposureTime", true, 0x10101);
        // The node still reports itself writable while the write is refused, so callers must check
        // the result of the write as well as the flag.
        QVERIFY(node("ExposureTime").isWriteable());
        QVERIFY(!node("ExposureTime").setFloatValue(2000));
        auto a = CInternalAssistant::getInstance(c3);
        uint64_t buf = 0;
        // The reason code is read as a raw 8-byte register, and fromRegBuffer has to convert it
        // before it can be compared with the code injected above.
        QVERIFY(a->readReg(Sim::kRegWriteErrorReason, buf, 8));
        QCOMPARE(fromRegBuffer(buf), 0x10101u);
        sim->setFeatureWriteRefused("ExposureTime", false);
        QVERIFY(node("ExposureTime").setFloatValue(2000));
        sim->setFeatureAvailable("OcrEnable", false);
        QVERIFY(!node("OcrEnable").isAvailable());
    }

    // Saving copies the live values into the selected set, and loading copies them back. UserSet2
    // stores an exposure of 4000 and an ExternalLight brightness of 42; the live values then
    // change to 5000 and 7, and the load must bring back 4000 and 42. ExternalLight is selected
    // before the save, so the brightness checks all refer to that entry.
    void userSetsKeepSnapshots()
    {
        QVERIFY(node("UserSetSelector").setEnumValueBySymbol("UserSet2"));
        QVERIFY(node("ExposureTime").setFloatValue(4000));
        QVERIFY(node("LightSelector").setEnumValueBySymbol("ExternalLight"));
        QVERIFY(node("LightBrightness").setIntValue(42));
        QVERIFY(CCmdNode(g3, "UserSetSave").execute());
        QVERIFY(node("ExposureTime").setFloatValue(5000));
        QVERIFY(node("LightBrightness").setIntValue(7));
        QVERIFY(node("UserSetLoad").execute());
        double f = 0;
        int64_t v = 0;
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 4000.0);
        QVERIFY(node("LightBrightness").getIntValue(v));
        QCOMPARE(v, int64_t(42));
        // The default set is the factory state and cannot be saved over.
        QVERIFY(node("UserSetSelector").setEnumValueBySymbol("Default"));
        QVERIFY(node("UserSetLoad").execute());
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 1000.0);
        // Newer firmware saves into the start-up set when Default is selected.
        QVERIFY(node("ExposureTime").setFloatValue(3000));
        QVERIFY(node("UserSetSave").execute());
        QVERIFY(node("UserSetSelector").setEnumValueBySymbol("UserSet1"));
        // Changes the live value away from 3000, so that reading 3000 after the load can only come
        // from UserSet1, where the save under Default put it.
        QVERIFY(node("ExposureTime").setFloatValue(100));
        QVERIFY(node("UserSetLoad").execute());
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 3000.0);
        // Factory restore
        QVERIFY(node("UserSetRecoveryFactory").execute());
        // The live value is back at 1000 without a UserSetLoad: the restore acts on the running
        // settings as well as on the stored sets. UserSet2 held 4000 until then.
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 1000.0);
        QVERIFY(node("UserSetSelector").setEnumValueBySymbol("UserSet2"));
        QVERIFY(node("UserSetLoad").execute());
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 1000.0); // user sets were reset too
    }

    // The G1 reader refuses a save while Default is selected, where the G3 reader redirects it to
    // UserSet1. The second save shows that the command itself works once another set is selected.
    void legacyFirmwareRefusesSavingDefault()
    {
        CInternalParameterNode sel(c1, "UserSetSelector");
        QVERIFY(sel.setEnumValueBySymbol("Default"));
        QVERIFY(!CInternalParameterNode(c1, "UserSetSave").execute());
        QVERIFY(sel.setEnumValue(1));
        QVERIFY(CInternalParameterNode(c1, "UserSetSave").execute());
    }

    // Slots are worked by writing true to boolean features, not by commands, and each write acts
    // on the slot in ConfigIndex. Slot 1 stores an exposure of 2222; the live value then becomes
    // 1111, and the load must return 2222.
    void multiConfigurationStore()
    {
        QVERIFY(node("ExposureTime").setFloatValue(2222));
        QVERIFY(node("ConfigIndex").setIntValue(1));
        QVERIFY(node("ConfigSave").setBoolValue(true));
        QVERIFY(node("ConfigName").setStringValue("Second"));
        QVERIFY(node("ExposureTime").setFloatValue(1111));
        QVERIFY(node("ConfigLoad").setBoolValue(true));
        double f = 0;
        QVERIFY(node("ExposureTime").getFloatValue(f));
        QCOMPARE(f, 2222.0);
        QVERIFY(node("ConfigIndex").setIntValue(5));
        QVERIFY(!node("ConfigLoad").setBoolValue(true)); // slot not configured
        QVERIFY(node("ConfigIndex").setIntValue(0));
        // Slot 1 was saved above, so deleting slot 0 still leaves a configuration; the next delete
        // would remove the last one and is refused.
        QVERIFY(node("ConfigDelete").setBoolValue(true));
        QVERIFY(node("ConfigDelete").setBoolValue(true) == false); // the last one stays
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNodes)
#include "tst_ostrakam_nodes.moc"
