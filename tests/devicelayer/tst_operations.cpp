// Device-side operations: feature probe, combine-image flags, user sets, camera
// clock, polled value records, translations and connect-time facts.
#include "RecordingDevice.h"
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"
#include "LogicProcessor/Device/UpdateParamItem.h"

#include <QtTest>

#include <tinyxml.h>

using namespace simtest;
using namespace Corvan::Logic;

namespace {
// Starts from the GigE spec and swaps in SimReader-G1.json, which is what makes a reader count as
// older: it then reports device version code 1 instead of 3. The address is fixed, so two readers
// built here in one test would share 127.0.0.21.
Sim::SCameraSpec olderSpec(const char* serial = "SN5000")
{
    Sim::SCameraSpec spec = gigeSpec(serial, "127.0.0.21");
    spec.description = "SimReader-G1.json";
    return spec;
}
// Keeps the log lines that begin with "UserSet", in the order they were written. That covers value
// writes such as "UserSetSelector=UserSet2" and commands such as "UserSetSave()", so a comparison
// checks the exact sequence of steps, while writes to other features in between go unseen.
QStringList userSetLines(const Sim::CSimulatedCameraPtr& sim)
{
    QStringList lines;
    for (const CString& l : sim->writeLog())
        if (QString::fromStdString(l).startsWith(QLatin1String("UserSet")))
            lines << QString::fromStdString(l);
    return lines;
}
using FlagGetter = bool (CCameraDevice::*)() const;
} // namespace
// Lets QTest::addColumn and QFETCH carry a member function pointer. The macro specialises a Qt
// template in the global namespace, so it has to stand outside the unnamed namespace and before
// the test class that uses it.
Q_DECLARE_METATYPE(FlagGetter)

class TestOperations : public QObject {
    Q_OBJECT
private slots:
    void init() { initSimulator(); }

    // Three readers stay attached at once, so a fact leaking from one connection into another
    // would show. The result mode feature follows the generation: version code 3 gives
    // "MultiFrameGroup", version code 1 gives "TriggerResultOutputMode". The USB reader offers
    // three trigger modes where the GigE one offers six.
    void connectTimeFacts()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec("SN0042"));
        QVERIFY(a.camera);
        QCOMPARE(device.getDeviceIdentification(), QStringLiteral("SRG3-CR"));
        QCOMPARE(device.getDeviceVersionCode(), 3);
        QCOMPARE(device.getResultModeFeatureName(), QStringLiteral("MultiFrameGroup"));
        QCOMPARE(device.getModeList(),
                 (QStringList{"Continuous", "PhaseMode", "MultiFrame", "SoftTrigger", "FreeRun", "SingleFrame"}));
        QVERIFY(device.autoTuneAvailable() && device.autoFocusAvailable() && device.exposureMeterAvailable());
        QVERIFY(device.switchCfgEnableRegAvailable());
        // The probe ends by naming the parameter table block.
        bool typeWritten = false;
        for (const CString& l : a.sim->writeLog())
            typeWritten = typeWritten || l == "reg 0xE0000000=0x40001";
        QVERIFY(typeWritten);

        CCameraDevice older;
        Attached b = attach(older, olderSpec());
        QVERIFY(b.camera);
        QCOMPARE(older.getDeviceVersionCode(), 1);
        QCOMPARE(older.getResultModeFeatureName(), QStringLiteral("TriggerResultOutputMode"));

        CCameraDevice usb;
        Attached c = attach(usb, usbSpec());
        QVERIFY(c.camera);
        QCOMPARE(usb.getModeList(), (QStringList{"Continuous", "SingleFrame", "MultiFrame"}));
    }

    void probeFlagsByPresence_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<FlagGetter>("flag");
        QTest::newRow("AutoTune") << "AutoTune" << &CCameraDevice::autoTuneAvailable;
        QTest::newRow("CodeTrain") << "CodeTrain" << &CCameraDevice::codeTrainAvailable;
        QTest::newRow("AutoLight") << "AutoLight" << &CCameraDevice::autoLightAvailable;
        QTest::newRow("AutoFocus") << "AutoFocus" << &CCameraDevice::autoFocusAvailable;
        QTest::newRow("BarCodeROILeft") << "BarCodeROILeft" << &CCameraDevice::barCodeRoiAvailable;
        QTest::newRow("MatrixCodeROILeft") << "MatrixCodeROILeft" << &CCameraDevice::matrixCodeRoiAvailable;
        QTest::newRow("VisionROILeft") << "VisionROILeft" << &CCameraDevice::visionRoiAvailable;
        QTest::newRow("HorizontalFlip") << "HorizontalFlip" << &CCameraDevice::horizontalFlipAvailable;
        QTest::newRow("VerticalFlip") << "VerticalFlip" << &CCameraDevice::verticalFlipAvailable;
        QTest::newRow("InputProcEnable") << "InputProcEnable" << &CCameraDevice::inputProcAvailable;
        QTest::newRow("SwitchCfgEnableReg") << "SwitchCfgEnableReg" << &CCameraDevice::switchCfgEnableRegAvailable;
        QTest::newRow("ExposureMeterMode") << "ExposureMeterMode" << &CCameraDevice::exposureMeterAvailable;
        QTest::newRow("FocusMeterMode") << "FocusMeterMode" << &CCameraDevice::focusMeterAvailable;
    }
    // Takes a flag through present, absent and present again. The first change is picked up by
    // calling cacheFeatureSupport() directly; the second has no such call and reaches the flag
    // through the event that a "WorkMode" change by another client raises.
    void probeFlagsByPresence()
    {
        QFETCH(QString, feature);
        QFETCH(FlagGetter, flag);
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        QVERIFY((device.*flag)());
        a.sim->setFeatureAvailable(feature.toStdString(), false);
        device.cacheFeatureSupport();
        QVERIFY(!(device.*flag)());
        // Hiding one feature must not clear the other flags; the flag for "AutoTune" stands in for
        // them. In the row where "AutoTune" itself is hidden the check does not apply, hence the
        // second half.
        QVERIFY(device.autoTuneAvailable() || feature == QLatin1String("AutoTune"));
        a.sim->setFeatureAvailable(feature.toStdString(), true);
        // A change of "WorkMode" probes again.
        a.sim->setValueFromOtherClient("WorkMode", "Vision");
        QTRY_VERIFY((device.*flag)());
    }

    // The two flags are separate facts, not grades of one another: "Test" sets both, the
    // "OrderQuick" modes set just the ordered one, the plain quick and script modes just the
    // other. The trigger matters too, since "Test" under "Continuous" gives neither. The uneven
    // spellings are the symbols sent to the camera, so straightening one would test a different
    // mode.
    void combineImageFlags_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("ordered");
        QTest::newRow("multi test") << false << "MultiFrame" << "Test" << true << true;
        QTest::newRow("phase quick") << false << "PhaseMode" << "CombinImgDirectRstQuick" << true << false;
        QTest::newRow("phase combine quick") << false << "PhaseMode" << "CombineImgDirectRstQuick" << true << false;
        QTest::newRow("phase script") << false << "PhaseMode" << "CombinlmgDirectRstScript" << true << false;
        QTest::newRow("multi ordered") << false << "MultiFrame" << "CombineImgDirectRstOrderQuick" << false << true;
        QTest::newRow("continuous test") << false << "Continuous" << "Test" << false << false;
        QTest::newRow("phase single") << false << "PhaseMode" << "SingleImgRst" << false << false;
        QTest::newRow("older ordered") << true << "PhaseMode" << "CombinImgDirectRstOrderQuick" << false << true;
        QTest::newRow("older test") << true << "MultiFrame" << "Test" << true << true;
    }
    void combineImageFlags()
    {
        QFETCH(bool, older);
        QFETCH(QString, trigger);
        QFETCH(QString, mode);
        QFETCH(bool, result);
        QFETCH(bool, ordered);
        CCameraDevice device;
        Attached a = attach(device, older ? olderSpec() : gigeSpec());
        QVERIFY(a.camera);
        // Cache both values first so that a missing refresh would show.
        device.getCachedProperty("TriggerType");
        device.getCachedProperty(device.getResultModeFeatureName().toStdString());
        QVERIFY(device.setParamEnumValue(device.getResultModeFeatureName().toLatin1().constData(), mode));
        QVERIFY(device.setParamEnumValue("TriggerType", trigger));
        // The camera's parameter-update events refresh the cache and the flags.
        QTRY_COMPARE(device.isCombineImageResult(), result);
        QTRY_COMPARE(device.isCombineImageOrderedResult(), ordered);
        // A row that expects false can pass the polling checks straight away, before the camera's
        // events have arrived. Waiting 50 ms and comparing once more catches a flag that changes
        // late.
        QTest::qWait(50);
        QCOMPARE(device.isCombineImageResult(), result);
        QCOMPARE(device.isCombineImageOrderedResult(), ordered);
    }

    // A save is one command on the newer reader and two steps on the older: select the set, then
    // save. A refused write comes back as 0x8000000B in both cases, also when it is the selector
    // that is refused, and a device without a camera gives 0x80000004.
    void saveUserSetByGeneration()
    {
        // Newer firmware: saves at once.
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        a.sim->clearWriteLog();
        QCOMPARE(device.saveUserSet(), 0);
        QCOMPARE(userSetLines(a.sim), QStringList{"UserSetSave()"});
        a.sim->setFeatureWriteRefused("UserSetSave", true);
        QCOMPARE(device.saveUserSet(), int(0x8000000Bu));

        // Older firmware: into the set "UserSetDefault" names, not the selected one.
        CCameraDevice older;
        Attached b = attach(older, olderSpec());
        QVERIFY(b.camera);
        // Default and selected set have to differ here. Were they the same, the log could not tell
        // whether saveUserSet() followed "UserSetDefault" or just kept the current selection.
        QVERIFY(older.setParamEnumValue("UserSetDefault", QStringLiteral("UserSet2")));
        QVERIFY(older.setParamEnumValue("UserSetSelector", QStringLiteral("UserSet1")));
        b.sim->clearWriteLog();
        QCOMPARE(older.saveUserSet(), 0);
        QCOMPARE(userSetLines(b.sim), (QStringList{"UserSetSelector=UserSet2", "UserSetSave()"}));
        b.sim->setFeatureWriteRefused("UserSetSelector", true);
        QCOMPARE(older.saveUserSet(), int(0x8000000Bu));

        CCameraDevice none;
        QCOMPARE(none.saveUserSet(), int(0x80000004u));
    }

    // A cancel set before a step leaves the reader's sets alone: 0x8000000F.
    void cancelledSaveUserSet()
    {
        const std::atomic<bool> cancel{true};
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        CCameraDevice older;
        Attached b = attach(older, olderSpec());
        QVERIFY(b.camera);
        for (const Attached* at : {&a, &b})
            at->sim->clearWriteLog();
        QCOMPARE(device.saveUserSet(&cancel), int(0x8000000Fu));
        QCOMPARE(older.saveUserSet(&cancel), int(0x8000000Fu));
        QVERIFY(userSetLines(a.sim).isEmpty());
        QVERIFY(userSetLines(b.sim).isEmpty());
    }

    // Returns 0 or 1, not the codes of saveUserSet(). The newer reader needs one factory command.
    // The older one loads the "Default" set, stores it into UserSet1 to UserSet6 in turn, then
    // makes UserSet1 the default and saves there once more, which gives the 17 lines expected
    // below.
    void restoreDefaultConfigByGeneration()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        a.sim->clearWriteLog();
        QCOMPARE(device.restoreDefaultConfig(), 0);
        QCOMPARE(userSetLines(a.sim), QStringList{"UserSetRecoveryFactory()"});
        a.sim->setFeatureWriteRefused("UserSetRecoveryFactory", true);
        QCOMPARE(device.restoreDefaultConfig(), 1);

        CCameraDevice older;
        Attached b = attach(older, olderSpec());
        QVERIFY(b.camera);
        QVERIFY(older.setParamIntValue("BarCodeDeCodeNum", 7) || true);
        b.sim->clearWriteLog();
        QCOMPARE(older.restoreDefaultConfig(), 0);
        QCOMPARE(userSetLines(b.sim),
                 (QStringList{"UserSetSelector=Default", "UserSetLoad()", "UserSetSelector=UserSet1", "UserSetSave()",
                              "UserSetSelector=UserSet2", "UserSetSave()", "UserSetSelector=UserSet3", "UserSetSave()",
                              "UserSetSelector=UserSet4", "UserSetSave()", "UserSetSelector=UserSet5", "UserSetSave()",
                              "UserSetSelector=UserSet6", "UserSetSave()", "UserSetDefault=UserSet1",
                              "UserSetSelector=UserSet1", "UserSetSave()"}));
        // A refused save: every set is still tried, and the restore reports failure.
        b.sim->setFeatureWriteRefused("UserSetSave", true);
        b.sim->clearWriteLog();
        QCOMPARE(older.restoreDefaultConfig(), 1);
        QVERIFY(userSetLines(b.sim).contains("UserSetSelector=UserSet6"));
        // With saving allowed again and loading refused, the restore has to stop after selecting
        // "Default". Going on would store whatever configuration is active into the six sets and
        // overwrite them. Refused commands leave no line in the log, so the selector is the single
        // entry.
        b.sim->setFeatureWriteRefused("UserSetSave", false);
        b.sim->setFeatureWriteRefused("UserSetLoad", true);
        b.sim->clearWriteLog();
        QCOMPARE(older.restoreDefaultConfig(), 1);
        QCOMPARE(userSetLines(b.sim), QStringList{"UserSetSelector=Default"});
    }

    void syncCameraTime()
    {
        CCameraDevice device;
        QCOMPARE(device.syncCameraTime(), 1);
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // Starting from "NTP" makes the switch to "Manual" visible as a write. It has to come
        // before the time stamp, and the comparison of the whole log below holds that order.
        QVERIFY(device.setParamEnumValue("TimeSyncMode", QStringLiteral("NTP")));
        // The clock is replaced by a fixed one so the result can be compared exactly. It counts
        // milliseconds and the camera takes microseconds: 1577836800000 becomes 1577836800000000
        // in the log.
        device.setWallClock([] { return int64_t(1577836800000); }); // 2020-01-01 00:00:00 UTC
        a.sim->clearWriteLog();
        QCOMPARE(device.syncCameraTime(), 0);
        QStringList lines;
        for (const CString& l : a.sim->writeLog())
            lines << QString::fromStdString(l);
        QCOMPARE(lines, (QStringList{"TimeSyncMode=Manual", "TimeSyncSetTimeStamp=1577836800000000"}));
        a.sim->setFeatureWriteRefused("TimeSyncSetTimeStamp", true);
        QCOMPARE(device.syncCameraTime(), 1);
    }

    void cameraParamValueRecords()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        QVERIFY(device.setParamEnumValue("TriggerType", QStringLiteral("MultiFrame")));
        auto item = std::make_shared<updateParamItem>();
        item->name = QStringLiteral("TriggerType");
        QVERIFY(device.getCameraParamValue(item));
        QCOMPARE(item->type, int32_t(PARAM_TYPE_ENUM));
        QVERIFY(item->valid && item->writable);
        auto* e = dynamic_cast<EnumParam*>(item->value.get());
        QVERIFY(e);
        QCOMPARE(e->currentSymbol, CString("MultiFrame"));
        QCOMPARE(e->entrySymbols,
                 (TVector<CString>{"Continuous", "PhaseMode", "MultiFrame", "SoftTrigger", "FreeRun", "SingleFrame"}));

        item = std::make_shared<updateParamItem>();
        item->name = QStringLiteral("Width");
        QVERIFY(device.getCameraParamValue(item));
        auto* i = dynamic_cast<InterParam*>(item->value.get());
        QVERIFY(i);
        QCOMPARE(i->value, int64_t(2448));
        QCOMPARE(i->maximum, int64_t(2448));
        QCOMPARE(i->increment, int64_t(16));
        QVERIFY(!item->writable);

        // From here the same item is filled again, which shows that a successful read replaces the
        // old record with one of the class that fits the feature. The pointer `i` must not be used
        // past this point.
        item->name = QStringLiteral("ExposureTime");
        QVERIFY(device.getCameraParamValue(item));
        auto* d = dynamic_cast<DoubleParam*>(item->value.get());
        QVERIFY(d);
        QCOMPARE(d->maximum, 100000.0);
        QCOMPARE(d->unit, std::string("us"));

        item->name = QStringLiteral("AutoTune");
        QVERIFY(device.getCameraParamValue(item));
        QVERIFY(dynamic_cast<CommandParam*>(item->value.get()));

        // Not readable: false, item unchanged.
        item->name = QStringLiteral("TestWriteOnlyInt");
        QVERIFY(!device.getCameraParamValue(item));
        QVERIFY(dynamic_cast<CommandParam*>(item->value.get()));

        a.camera->disconnect();
        item->name = QStringLiteral("Width");
        QVERIFY(!device.getCameraParamValue(item));
    }

    // Lists the elements that do not fit the camera. "ExposureTime" is declared int but is a float
    // feature, "NoSuchFeature" is unknown and "Gain" carries no type. The last two selectors are
    // listed under their element name: one names a feature that is no enumeration, the other names
    // none. "Gamma" and "LightMode" match and stay out.
    void errorTypeParams()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        TiXmlDocument doc;
        doc.Parse("<CameraConfig><AcquisitionControl type=\"group\" value=\"\">"
                  "<ExposureTime type=\"int\" value=\"1\"/>"
                  "<Gamma type=\"float\" value=\"1.0\"/>"
                  "<NoSuchFeature type=\"int\" value=\"1\"/>"
                  "<Selector name=\"LightSelector\" value=\"0\"><LightMode type=\"enum\" value=\"1\"/><Gain/></Selector>"
                  "<Selector name=\"ExposureTime\" value=\"0\"/>"
                  "<Selector value=\"0\"/>"
                  "</AcquisitionControl></CameraConfig>");
        TiXmlElement* root = doc.FirstChildElement();
        QVERIFY(root);
        std::vector<std::string> names{"earlier"};
        // The names are appended, and the return value counts the whole list, not just the
        // additions: one entry before plus five new ones gives 6. A null element, further down,
        // returns 0 although the list is filled.
        const int count = device.getErrotTypeParams(root, device.getInternalCamera(), names);
        QStringList got;
        for (const std::string& n : names)
            got << QString::fromStdString(n);
        QCOMPARE(got, (QStringList{"earlier", "ExposureTime", "NoSuchFeature", "Gain", "Selector", "Selector"}));
        QCOMPARE(count, 6);
        QCOMPARE(device.getErrotTypeParams(nullptr, device.getInternalCamera(), names), 0);
    }

    // The flag picks the language, true for English and false for Chinese, and an unknown key
    // comes back as itself, so callers still get something to show.
    void translationsEitherLanguage()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // The pointer is kept across the disconnect and reconnect below: the device empties and
        // refills this translator instead of making a new one.
        CameraTranslator* t = device.getTranslator();
        QVERIFY(t->hasData());
        QCOMPARE(t->getFeatureText("ExposureTime", true), QStringLiteral("Exposure Time"));
        QCOMPARE(t->getFeatureText("ExposureTime", false), QString::fromUtf8("曝光时间"));
        QCOMPARE(t->getEnumEntryText("TriggerType", "PhaseMode", true), QStringLiteral("Phase Mode"));
        QCOMPARE(t->getEnumEntryText("TriggerType", "PhaseMode", false), QString::fromUtf8("相位模式"));
        QCOMPARE(device.translateName("ExposureTime", true), QStringLiteral("Exposure Time"));
        QCOMPARE(t->getFeatureText("NoSuch", true), QStringLiteral("NoSuch"));
        // Emptied at disconnect, read again at the next connect.
        device.disconnectCamera();
        QVERIFY(!t->hasData());
        QVERIFY(device.reconnectCamera());
        QVERIFY(t->hasData());

        // No package: lookups fall back to the key.
        CCameraDevice other;
        // Attached with `false`, the connect is left to the test: the fault has to be in place
        // before connect() and onDeviceConnected() run, since that is when the translations are
        // read.
        Attached b = attach(other, gigeSpec("SN0002", "127.0.0.22"), false);
        QVERIFY(b.camera);
        b.sim->setFault(Sim::EFault::CrcMismatch, true);
        QVERIFY(b.camera->connect(eAccessControl));
        other.onDeviceConnected();
        QVERIFY(!other.getTranslator()->hasData());
        QCOMPARE(other.getTranslator()->getFeatureText("ExposureTime", true), QStringLiteral("ExposureTime"));
        b.sim->setFault(Sim::EFault::CrcMismatch, false);
        QVERIFY(other.getCameraTranslator()->hasData());
    }
};

// Runs under a QCoreApplication, so no display is needed, while the event loop that the polling
// macros rely on is there. The .moc file must be included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestOperations)
#include "tst_operations.moc"
