// Parameter access: records, typed access, attributes, tree, texts, snapshot.
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"

#include <QRegularExpression>

#include <cstring>

using namespace simtest;

namespace {

// First feature of the camera matching `pred` on its record (read with getValue).
template <typename Pred> CString findFeature(CCameraDevice& device, const Sim::CSimulatedCameraPtr& sim, Pred pred)
{
    // The search follows the order of featureNames() and stops at the first hit, so which feature
    // a test gets depends on the model. A predicate must therefore state each property its test
    // relies on.
    for (const CString& name : sim->featureNames()) {
        SParamInfo info;
        // The record starts zeroed for each feature, so after a failed read the predicate sees
        // zeros and not stack garbage.
        std::memset(&info, 0, sizeof(info));
        const int rc = device.getValue(QString::fromStdString(name), info);
        // The return code goes to the predicate too, because the names can include features that
        // cannot be read. The predicates in this class test rc == 0 before they trust the record.
        if (pred(rc, info))
            return name;
    }
    // An empty name means that no feature matched, so callers check for it before they pass the
    // name on.
    return CString();
}

} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() with a
// newly attached camera. The tests change conditions on the simulator side through m_cam.sim and
// then check what the device layer reports through m_device.
class TestParams : public QObject {
    Q_OBJECT

    CCameraDevice* m_device = nullptr;
    // Holds the camera's key and its simulated side. Through `sim` a test can make features
    // unavailable, refuse writes or read the write log without going through the device.
    Attached m_cam;

private slots:
    void init()
    {
        initSimulator();
        m_device = new CCameraDevice();
        m_cam = attach(*m_device, gigeSpec());
        // A failed check in init() makes QtTest skip the test function, so the tests may use
        // m_device without checking the connection again.
        QVERIFY(m_device->isConnected());
    }
    void cleanup()
    {
        // The device goes first, while m_cam still holds the simulated camera. QtTest calls
        // cleanup() even when a check has made the test return early, so the raw pointer is freed
        // then as well.
        delete m_device;
        m_device = nullptr;
        m_cam = Attached();
    }

    void integerRecordHasRangeAndMaxFirst()
    {
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        QCOMPARE(m_device->getValue(QStringLiteral("Width"), info), 0);
        QCOMPARE(QString(info.name), QStringLiteral("Width"));
        QCOMPARE(QString(info.cameraKey), QString::fromStdString(m_cam.key));
        QVERIFY(info.valid && info.available && info.readable);
        // QCOMPARE wants both sides to have the same type, hence the cast of the enumerator.
        QCOMPARE(info.type, int32_t(PARAM_TYPE_INT));
        int64_t max = 0, min = 0;
        // The maximum is the first output and the minimum the second. The strict comparison that
        // follows would fail if the two were swapped.
        QVERIFY(m_device->getParamIntMaxMin("Width", max, min));
        QVERIFY(max > min);
        // The range and value getters must agree with the record read before, since both describe
        // the same unchanged feature.
        QCOMPARE(max, info.intMax);
        QCOMPARE(min, info.intMin);
        int64_t value = 0;
        QVERIFY(m_device->getParamIntValue(QStringLiteral("Width"), value));
        QCOMPARE(value, info.intValue);
    }

    void enumerationKeepsFirst32Entries()
    {
        const CString name = findFeature(*m_device, m_cam.sim, [](int rc, const SParamInfo& i) {
            // A count equal to the limit is the only sign in the record that entries may have been
            // cut off. An enumeration with exactly 32 entries would match as well, which is why
            // the full list is counted below.
            return rc == 0 && i.type == PARAM_TYPE_ENUM && i.writable && i.enumCount == PARAM_MAX_ENUM_ENTRIES;
        });
        QVERIFY2(!name.empty(), "the simulated reader offers an enumeration with more than 32 entries");
        // The node gives the full entry list, without the record's limit of 32, so it serves as
        // the reference for what the record keeps.
        CInternalParameterNode node(m_device->getInternalCamera(), name.c_str());
        TVector<SEnumEntry> entries;
        QVERIFY(node.getEnumEntry(entries));
        QVERIFY(entries.size() > 32);
        // Select one of the entries beyond the 32 kept: the current symbol is still found.
        const SEnumEntry& late = entries.back();
        QVERIFY(m_device->setParamEnumValue(name.c_str(), QString::fromLatin1(late.symbol)));
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        QCOMPARE(m_device->getValue(QString::fromStdString(name), info), 0);
        QCOMPARE(info.enumCount, 32);
        // The current value and symbol have fields of their own in the record, so they are right
        // even though this entry is not among enumEntries.
        QCOMPARE(info.enumValue, late.value);
        QCOMPARE(QString(info.enumSymbol), QString::fromLatin1(late.symbol));
        // The kept entries are the first 32 in the node's order, so the same index means the same
        // entry on both sides.
        for (int i = 0; i < 32; ++i)
            QCOMPARE(QString(info.enumEntries[i]), QString::fromLatin1(entries[static_cast<std::size_t>(i)].symbol));

        // The value text of an enumeration is its number, not its symbol.
        std::string text;
        QVERIFY(getParamValueString(node, text));
        QCOMPARE(QString::fromStdString(text), QString::number(late.value));
    }

    void unavailableFeatureLeavesFlagsFalse()
    {
        // The feature still exists in the camera but is switched off, which is a different case
        // from an unknown name.
        m_cam.sim->setFeatureAvailable("Width", false);
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        // The call returns 1 and still fills in the flags: valid stays true while the other three
        // are false. A caller that looks only at the return code cannot tell this from a missing
        // feature.
        QCOMPARE(m_device->getValue(QStringLiteral("Width"), info), 1);
        QVERIFY(info.valid);
        QVERIFY(!info.available);
        QVERIFY(!info.readable);
        QVERIFY(!info.writable);
        // The value 77 is a marker: a getter that fails must leave the caller's variable as it
        // was.
        int64_t value = 77;
        QVERIFY(!m_device->getParamIntValue(QStringLiteral("Width"), value));
        QCOMPARE(value, int64_t(77));
        QVERIFY(m_device->isPropertyExist("Width"));
        QVERIFY(!m_device->isPropertyAvailable("Width"));
        QVERIFY(!m_device->isPropertyReadable("Width"));
        QVERIFY(!m_device->isPropertyWriteable("Width"));
    }

    void missingFeatureIsNotValid()
    {
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        // The return code is 1 here too, as for an unavailable feature. Only the valid flag, false
        // in this case, tells the two apart.
        QCOMPARE(m_device->getValue(QStringLiteral("NoSuchFeature"), info), 1);
        QVERIFY(!info.valid);
        QVERIFY(!m_device->isPropertyExist("NoSuchFeature"));
        QVERIFY(!m_device->isPropertyImplemented("NoSuchFeature"));
        QVERIFY(!m_device->setParamIntValue("NoSuchFeature", 1));
        // An empty name is answered like an unknown one, by the record reader and by the typed
        // getter below.
        QCOMPARE(m_device->getValue(QString(), info), 1);
        int64_t v = 0;
        QVERIFY(!m_device->getParamIntValue(QString(), v));
    }

    void commandRecordAndNonWritableCommand()
    {
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        // The return code is kept and not checked at once, because the expected code depends on
        // the readable flag that the same call fills in.
        const int rc = m_device->getValue(QStringLiteral("AutoTune"), info);
        QCOMPARE(info.type, int32_t(PARAM_TYPE_COMMAND));
        QVERIFY(info.valid && info.available);
        if (info.readable) {
            QCOMPARE(rc, 0); // only flags, visibility and type
        } else {
            QCOMPARE(rc, 1);
            QVERIFY(!info.writable);
        }
        // The record was zeroed before the call, so these checks show that a command gets no
        // value, no entries and no text.
        QCOMPARE(info.intValue, int64_t(0));
        QCOMPARE(info.enumCount, 0);
        QCOMPARE(info.stringValue[0], '\0');

        // A command the camera does not offer for writing is never executed.
        m_cam.sim->setFeatureAvailable("AutoTune", false);
        // Clearing the log leaves only lines from the call below. A false result alone would not
        // show whether the command had reached the camera; the missing log line does.
        m_cam.sim->clearWriteLog();
        QVERIFY(!m_device->setParamCmdValue("AutoTune"));
        for (const CString& line : m_cam.sim->writeLog())
            QVERIFY(line.find("AutoTune") == CString::npos);
        // The same call succeeds once the feature is back, so the refusal above came from the
        // availability and not from the command itself.
        m_cam.sim->setFeatureAvailable("AutoTune", true);
        QVERIFY(m_device->setParamCmdValue("AutoTune"));
    }

    void setterResultIsTheCamerasAnswer()
    {
        const CString name = findFeature(*m_device, m_cam.sim, [](int rc, const SParamInfo& i) {
            // strcmp returns nonzero for different strings, so the last two conditions leave out
            // Width and Height.
            return rc == 0 && i.type == PARAM_TYPE_INT && i.writable && std::strcmp(i.name, "Width") && std::strcmp(i.name, "Height");
        });
        QVERIFY(!name.empty());
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        // The record supplies intMin, a value inside the feature's own range. Both writes below
        // send it, so the refusal switch is the only difference between them.
        m_device->getValue(QString::fromStdString(name), info);
        m_cam.sim->setFeatureWriteRefused(name, true);
        QVERIFY(!m_device->setParamIntValue(name.c_str(), info.intMin));
        m_cam.sim->setFeatureWriteRefused(name, false);
        QVERIFY(m_device->setParamIntValue(name.c_str(), info.intMin));
        // The odd start value exposes a getter that reports success without storing anything.
        int64_t value = -12345;
        QVERIFY(m_device->getParamIntValue(QString::fromStdString(name), value));
        QCOMPARE(value, info.intMin);
    }

    // A refused write is reported as the camera's answer, after the checks passed.
    void refusedWriteIsFalse()
    {
        m_cam.sim->setFeatureWriteRefused("Gamma", true);
        // Both writes send 2.0, so only the switch decides the result. The final read shows that
        // the accepted write reached the camera.
        QVERIFY(!m_device->setParamDoubleValue("Gamma", 2.0));
        m_cam.sim->setFeatureWriteRefused("Gamma", false);
        QVERIFY(m_device->setParamDoubleValue("Gamma", 2.0));
        double v = 0;
        QVERIFY(m_device->getParamDoubleValue(QStringLiteral("Gamma"), v));
        QCOMPARE(v, 2.0);
    }

    void enumListAppends()
    {
        const CString name = findFeature(*m_device, m_cam.sim,
                                         [](int rc, const SParamInfo& i) { return rc == 0 && i.type == PARAM_TYPE_ENUM; });
        QVERIFY(!name.empty());
        // The list starts with an entry of its own. If the getter cleared the list, "kept" would
        // be gone; if it added nothing, the size would stay at 1.
        QStringList list{QStringLiteral("kept")};
        QVERIFY(m_device->getParamEnumList(name.c_str(), list));
        QVERIFY(list.size() > 1);
        QCOMPARE(list.first(), QStringLiteral("kept"));
    }

    void floatValueText()
    {
        const CString name = findFeature(*m_device, m_cam.sim, [](int rc, const SParamInfo& i) {
            // The range must include 0.5, or the write below could be refused for its value and
            // the text would never be checked.
            return rc == 0 && i.type == PARAM_TYPE_FLOAT && i.writable && i.floatMin <= 0.5 && i.floatMax >= 0.5;
        });
        QVERIFY2(!name.empty(), "the simulated reader has no writable float covering 0.5");
        QVERIFY(m_device->setParamDoubleValue(name.c_str(), 0.5));
        CInternalParameterNode node(m_device->getInternalCamera(), name.c_str());
        std::string text;
        QVERIFY(getParamValueString(node, text));
        // The text has six decimals, so 0.5 becomes "0.500000" and not "0.5".
        QCOMPARE(QString::fromStdString(text), QStringLiteral("0.500000"));
        double max = 0, min = 0;
        QVERIFY(m_device->getParamDoubleMaxMin(name.c_str(), max, min));
        // Equal limits are allowed here, unlike for Width, because the search accepts a feature
        // whose range is just 0.5.
        QVERIFY(max >= min);
    }

    void typeNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("int") << int(PARAM_TYPE_INT) << "int";
        QTest::newRow("float") << int(PARAM_TYPE_FLOAT) << "float";
        QTest::newRow("enum") << int(PARAM_TYPE_ENUM) << "enum";
        QTest::newRow("bool") << int(PARAM_TYPE_BOOL) << "bool";
        QTest::newRow("string") << int(PARAM_TYPE_STRING) << "string";
        QTest::newRow("command") << int(PARAM_TYPE_COMMAND) << "command";
        // The code for a category gives the text "group", the one row where name and constant
        // differ.
        QTest::newRow("group") << int(PARAM_TYPE_CATEGORY) << "group";
        // A code that matches none of the types gives an empty text and no error.
        QTest::newRow("other") << 0x12345 << "";
    }
    void typeNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(getParamTypeName(code)), name);
    }

    void filteredNames_data()
    {
        // A name is filtered when it begins with ChunkData, GevCurrent or GevPersistent and goes
        // on after that. "ChunkDataControl" has "Control" left over and is filtered; "ChunkData"
        // has nothing left and is not. "MyChunkDataX" holds the word, but not at the start.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("ChunkDataControl") << "ChunkDataControl" << true;
        QTest::newRow("GevCurrentIPAddress") << "GevCurrentIPAddress" << true;
        QTest::newRow("GevPersistentSubnetMask") << "GevPersistentSubnetMask" << true;
        QTest::newRow("bare ChunkData") << "ChunkData" << false;
        QTest::newRow("bare GevCurrent") << "GevCurrent" << false;
        QTest::newRow("bare GevPersistent") << "GevPersistent" << false;
        QTest::newRow("later in name") << "MyChunkDataX" << false;
        QTest::newRow("GevOther") << "GevSCPSPacketSize" << false;
        QTest::newRow("empty") << "" << false;
    }
    void filteredNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, filtered);
        QCOMPARE(isFilteredFeatureName(name.toLatin1().constData()), filtered);
        // A null pointer is accepted and counts as not filtered. The check does not depend on the
        // row and simply runs with each one.
        QVERIFY(!isFilteredFeatureName(nullptr));
    }

    void categoryTree()
    {
        std::vector<std::string> children;
        QVERIFY(m_device->getGroupChildList(QStringLiteral("Root"), children));
        QVERIFY(!children.empty());
        std::vector<SParamInfo> records;
        // The two calls report success differently: the child list returns true, the record list
        // returns 0.
        QCOMPARE(m_device->getGroupList(QStringLiteral("Root"), records), 0);
        // Both calls list the same children in the same order, so the sizes are compared first and
        // then the names index by index.
        QCOMPARE(records.size(), children.size());
        for (std::size_t i = 0; i < children.size(); ++i)
            QCOMPARE(std::string(records[i].name), children[i]);
        std::vector<std::string> none;
        // Width exists but has no children to list, so the call fails just as it does for an
        // unknown name.
        QVERIFY(!m_device->getGroupChildList(QStringLiteral("Width"), none)); // not a group
        QVERIFY(!m_device->getGroupChildList(QStringLiteral("NoSuchGroup"), none));
        QCOMPARE(m_device->getGroupList(QStringLiteral("NoSuchGroup"), records), 1);
    }

    void snapshotLeavesOutFilteredFeatures()
    {
        std::vector<SParamInfo> records;
        std::vector<std::vector<SParamInfo>> groups;
        QCOMPARE(m_device->saveParamsToVec(records, groups), 0);
        QVERIFY(!records.empty());
        // Without this, a snapshot that dropped too many features would pass the filter check in
        // the loop.
        bool sawWidth = false;
        for (const SParamInfo& r : records) {
            QVERIFY2(!isFilteredFeatureName(r.name), r.name);
            sawWidth = sawWidth || std::strcmp(r.name, "Width") == 0;
        }
        QVERIFY(sawWidth);
        for (const auto& g : groups) {
            // This has to come first, since front() on an empty vector is undefined. Each group
            // then starts with an enumeration record.
            QVERIFY(!g.empty());
            QCOMPARE(g.front().type, int32_t(PARAM_TYPE_ENUM));
        }
        // A device that was never attached returns an error code instead of an empty snapshot. The
        // cast is needed because the constant does not fit a positive int.
        CCameraDevice detached;
        QCOMPARE(detached.saveParamsToVec(records, groups), int(0x80000004u));
    }

    void selectorIndex()
    {
        SelectedFeatureMap map;
        CInternalParameterNode root(m_device->getInternalCamera(), "Root");
        // The index is collected starting from the Root category. Each key must be a real feature,
        // and none may map to an empty list.
        collectSelectedFeatures(m_device, root, map);
        for (const auto& item : map) {
            QVERIFY(m_device->isPropertyExist(item.first.c_str()));
            QVERIFY(!item.second.empty());
        }
    }

    void disconnectedAccessFails()
    {
        m_device->disconnectCamera();
        SParamInfo info;
        std::memset(&info, 0, sizeof(info));
        // getValue answers 1 after a disconnect, while getParamType below returns a code of its
        // own, 0x80000001. Callers cannot treat the two results alike.
        QCOMPARE(m_device->getValue(QStringLiteral("Width"), info), 1);
        int type = 0;
        QCOMPARE(m_device->getParamType("Width", type), int(0x80000001u));
        QVERIFY(!m_device->getParam("Width"));
        QVERIFY(!m_device->isPropertyExist("Width"));
    }

    // Every feature of every simulated model has an English display name of its own in the
    // reader's language package: never the bare identifier of a compound name, no acronym glued
    // to the next word ("Gev MACAddress"), no underscore.
    void everyFeatureHasADisplayName_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* m : {"SimReader-G1.json", "SimReader-G2.json", "SimReader-G3.json", "SimReader-G3E.json"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }
    void everyFeatureHasADisplayName()
    {
        QFETCH(QString, model);
        CCameraDevice device;
        // init() has already attached a camera, so this one gets its own serial number and
        // address. The description then selects the model of the row.
        Sim::SCameraSpec spec = gigeSpec("SN0777", "127.0.0.77");
        spec.description = model.toStdString();
        Attached cam = attach(device, spec);
        QVERIFY(device.isConnected());
        QVERIFY(device.getTranslator()->hasData());
        // Matches identifiers made of several parts: "ExposureTime" through "eT", "MACAddress"
        // through "MACAd", and a digit followed by a letter. "Width" does not match, so it may be
        // shown unchanged.
        static const QRegularExpression compound(QStringLiteral("[a-z][A-Z]|[A-Z]{2,}[a-z]|[0-9][A-Za-z]"));
        static const QRegularExpression glued(QStringLiteral("[A-Z]{2,}[a-z]"));
        QStringList weak;
        for (const CString& n : cam.sim->featureNames()) {
            const QString name = QString::fromStdString(n);
            const QString shown = device.translateName(name, true);
            bool ok = !shown.isEmpty() && !shown.contains(QLatin1Char('_'));
            // translateName returns the identifier itself when the package has no text for it.
            // That is fine for a single word but counts as a missing name for a compound one.
            if (shown == name && compound.match(name).hasMatch())
                ok = false;
            for (const QString& word : shown.split(QLatin1Char(' ')))
                ok = ok && !glued.match(word).hasMatch();
            // Weak names are collected and reported together, so one run lists all of them for the
            // model.
            if (!ok)
                weak << name + " -> " + shown;
        }
        QVERIFY2(weak.isEmpty(), qPrintable(weak.join(", ")));
        // Locals are destroyed in reverse order, cam before device, so the device disconnects here
        // while cam still exists.
        device.disconnectCamera();
    }

    void displayNamesFromLanguagePackage()
    {
        // Keys have the form "Feature:name" or "EnumEntry:feature/entry"; the last three fit
        // neither and must do no harm. "Eng" is the text for `true`, "Name" the one for `false`.
        m_device->getTranslator()->setData(QByteArrayLiteral(
            R"({"Feature:ExposureTime": {"Name": "Belichtung", "Eng": "Exposure Time"},
                "Feature:GainRaw": {"Eng": "Gain"},
                "EnumEntry:TriggerType/Continuous": {"Name": "Fortlaufend", "Eng": "Continuous run"},
                "NoColon": {"Name": "x"}, ":Lead": {"Name": "y"}, "Other:Width": {"Name": "z"}})"));
        QCOMPARE(m_device->translateName(QStringLiteral("ExposureTime"), true), QStringLiteral("Exposure Time"));
        QCOMPARE(m_device->translateName(QStringLiteral("GainRaw"), true), QStringLiteral("Gain"));
        // The package has "Other:Width" but no "Feature:Width", so the lookup falls back to the
        // identifier.
        QCOMPARE(m_device->translateName(QStringLiteral("Width"), true), QStringLiteral("Width"));
        QCOMPARE(m_device->translateChildName(QStringLiteral("TriggerType"), QStringLiteral("Continuous"), true),
                 QStringLiteral("Continuous run"));
        QCOMPARE(m_device->translateChildName(QStringLiteral("TriggerType"), QStringLiteral("Other"), true),
                 QStringLiteral("Other"));
        // GainRaw has only an "Eng" text. Asked for the other language, the lookup returns the
        // identifier and does not borrow the English text.
        QCOMPARE(m_device->getTranslator()->getFeatureText(QStringLiteral("GainRaw"), false), QStringLiteral("GainRaw"));
        QCOMPARE(m_device->getTranslator()->getFeatureText(QStringLiteral("ExposureTime"), false),
                 QStringLiteral("Belichtung"));
        m_device->disconnectCamera(); // the package is dropped at disconnect
        QVERIFY(!m_device->getTranslator()->hasData());
    }

    void versionCode_data()
    {
        // The character after "V3.1." decides: 2, 3 and 4 give 1, 2 and 3, while 5 and 9 give 99.
        // A 1, a letter, a second dot or no character at all gives 0.
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("code");
        QTest::newRow("2") << "V3.1.2.0" << 1;
        QTest::newRow("3") << "V3.1.3.0" << 2;
        QTest::newRow("4") << "V3.1.4.2 build" << 3;
        QTest::newRow("5") << "V3.1.5" << 99;
        QTest::newRow("1") << "V3.1.1" << 0;
        QTest::newRow("letter") << "V3.1.a" << 0;
        QTest::newRow("9") << "V3.1.9" << 99;
        QTest::newRow("dot") << "V3.1..." << 0;
        QTest::newRow("short") << "V3.1" << 0;
    }
    void versionCode()
    {
        QFETCH(QString, version);
        QFETCH(int, code);
        QCOMPARE(CCameraState::versionCodeFromText(version.toStdString()), code);
    }

    void attachReadsVersionCode()
    {
        // This follows the path from attaching to the parsed code: the 4 in the reported version
        // gives 3, as in the row "4" above.
        QCOMPARE(m_device->getDeviceVersionCode(), 3); // the simulated reader reports "V3.1.4..."
    }

    void cachedPropertyAndFirmwareNames()
    {
        // No getValue call comes before this in the test, so the record must be available right
        // after attaching.
        const SParamInfo info = m_device->getCachedProperty("Width");
        QCOMPARE(QString(info.name), QStringLiteral("Width"));
        QVERIFY(info.valid);
        const QString config = m_device->getConfigEnableName();
        // The name may be empty or one of two spellings. When it is not empty, the camera must
        // really have that feature.
        QVERIFY(config.isEmpty() || config == QLatin1String("ConfigEnable") || config == QLatin1String("EnableConfig"));
        if (!config.isEmpty())
            QVERIFY(m_device->isPropertyExist(config.toLatin1().constData()));
    }
};

QTEST_MAIN(TestParams)
#include "tst_params.moc"
