// One-key auto-tune dialog: what "OK" writes, in which order, and the request.
#include "../servicedlg/ServiceFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UnitClientSetting/OneKeySetting.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace Sim = Corvan::GenICam::Sim;

namespace {

// The dialog is the last member, so it is destroyed first, while the reader, the device and the
// message recorder still exist. It is created without a device and gets one at the end of the
// constructor, provided the reader could be set up. Tests check ok() before using anything else.
struct Rig {
    testsupport::SimReaders sims;
    servicetest::MessageRecorder boxes;
    CRvDevicePtr device;
    Sim::CSimulatedCameraPtr camera;
    COneKeySetting dialog;

    // supportRegister < 0: the register is left as the model has it.
    explicit Rig(int supportRegister = 1, const char* description = "SimReader-G3.json")
    {
        const QString key = sims.addGigE("OK0001", "127.0.0.95", description);
        device = sims.connect(key);
        camera = sims.camera(key);
        if (!ok())
            return; // the test fails on ok(); nothing here may use the missing reader
        // The register has to hold its value before the dialog receives the device, so the dialog
        // cannot see the model's own value first.
        if (supportRegister >= 0)
            camera->setRegister(COneKeySetting::kAutoLightSupportRegister, uint32_t(supportRegister));
        dialog.setDevice(device);
        dialog.show();
    }
    bool ok() const { return device && camera; }
    // Finds a widget by its object name in the form. A wrong name or type gives null, and the
    // callers use the result directly, so renaming a widget in the form means renaming it here.
    template <typename T>
    T* child(const char* name) { return dialog.findChild<T*>(QLatin1String(name)); }
    // Toggles the advanced part. The tests call it once on a fresh dialog to unfold it; a second
    // call would fold it again.
    void advanced() { child<QCheckBox>("checkBoxSetting")->click(); }
    // Copies the camera's log in the order of writing, one "Name=value" text for each write, so
    // that tests can compare both content and order. Without a camera the list is empty.
    QStringList writes()
    {
        QStringList out;
        if (camera)
            for (const auto& line : camera->writeLog())
                out << QString::fromStdString(line);
        return out;
    }
};

} // namespace

class TstOneKeyDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }

    void okWithoutAdvancedWritesNothing()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        // The spy has to exist before the click, since it records just the signals sent during its
        // lifetime.
        QSignalSpy spy(&rig.dialog, &COneKeySetting::sig_TrainingStart);
        testsupport::saveScreen(&rig.dialog, "onekey_folded");
        // Whatever was written while connecting and showing the dialog is dropped, so the log
        // holds the effects of the OK button alone.
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        QVERIFY(rig.writes().isEmpty());
        // Even with nothing to write, OK still sends the request and closes the dialog. The
        // argument at index 1 is the text "AutoTune" and the one at index 2 is false.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toString(), QString("AutoTune"));
        QCOMPARE(spy.first().at(2).toBool(), false);
        QVERIFY(!rig.dialog.isVisible());
    }

    void bothCountsZeroKeepsItOpen()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy spy(&rig.dialog, &COneKeySetting::sig_TrainingStart);
        rig.advanced();
        // Both counts must be zero for the refusal. Other tests here leave one of them above zero,
        // and OK goes through.
        rig.child<QSpinBox>("spinBoxBarCodeNumb")->setValue(0);
        rig.child<QSpinBox>("spinBoxMatrixCodeNumb")->setValue(0);
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        QCOMPARE(rig.boxes.texts(), QStringList{"Please ensure BarCodeNumb and MatrixCodeNumb are not 0!"});
        QVERIFY(rig.writes().isEmpty());
        QCOMPARE(spy.count(), 0);
        QVERIFY(rig.dialog.isVisible());
    }

    void lightSettingsOffWithoutSupport_data()
    {
        QTest::addColumn<int>("reg");
        // The number goes to the rig: 0 is written into the register, while -1 leaves the register
        // untouched, which on the default model stands for one that cannot be read.
        QTest::newRow("register 0") << 0;
        QTest::newRow("register unreadable") << -1;
    }
    void lightSettingsOffWithoutSupport()
    {
        QFETCH(int, reg);
        Rig rig(reg);
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.advanced();
        QVERIFY(!rig.child<QRadioButton>("radioExposureFirst")->isEnabled());
        QVERIFY(!rig.child<QRadioButton>("radioGainFirst")->isEnabled());
        QVERIFY(!rig.child<QRadioButton>("radioStatic")->isEnabled());
        QVERIFY(!rig.child<QRadioButton>("radioDynamic")->isEnabled());
        QCOMPARE(rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->value(), 0.0);
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->isEnabled());
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinCodeResolution")->isEnabled());
        // Register 0 means that automatic light is fixed on: checked and greyed out. For the
        // unreadable register this test makes no demand on the box.
        if (reg == 0)
            QVERIFY(rig.child<QCheckBox>("checkBoxAutoLightEnable")->isChecked() &&
                    !rig.child<QCheckBox>("checkBoxAutoLightEnable")->isEnabled());
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        // Log lines begin with the feature name, so a prefix is enough to recognise one.
        // AutoLightEnable is forbidden just for register 0, where the user cannot change it; with
        // the unreadable register a write of it is accepted. Other features may be written in both
        // cases.
        for (const QString& w : rig.writes())
            QVERIFY2(!w.startsWith("AutoLightStrategy") && !w.startsWith("TuneMode") && !w.startsWith("LineSpeed") &&
                         !w.startsWith("CodeResolution") && (reg != 0 || !w.startsWith("AutoLightEnable")),
                     qPrintable(w));
    }

    // Without a readable tune mode the speed and resolution are not offered, nor written.
    void unreadableTuneModeKeepsSpeedAndResolutionOff()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        // The rig has already handed the device to the dialog, but the advanced part is still
        // folded. The mode must be gone before advanced() unfolds it.
        rig.camera->setFeatureAvailable("TuneMode", false);
        rig.advanced();
        QVERIFY(rig.child<QRadioButton>("radioStatic")->isChecked());
        QVERIFY(!rig.child<QRadioButton>("radioStatic")->isEnabled());
        QVERIFY(!rig.child<QRadioButton>("radioDynamic")->isEnabled());
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->isEnabled());
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinCodeResolution")->isEnabled());
        // setValue() works on a disabled spin box too. Both fields now hold changed values, so OK
        // would write them if it looked at the values alone and not at whether the fields are
        // offered.
        rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->setValue(1234);
        rig.child<QDoubleSpinBox>("doubleSpinCodeResolution")->setValue(0.5);
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        for (const QString& w : rig.writes())
            QVERIFY2(!w.startsWith("TuneMode") && !w.startsWith("LineSpeed") && !w.startsWith("CodeResolution"),
                     qPrintable(w));
    }

    void generationOneReader()
    {
        // On this model the support register reads 0 without a test poking it.
        Rig rig(-1, "SimReader-G1.json");
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QVERIFY(rig.device);
        QCOMPARE(rig.device->getDeviceVersionCode(), 1);
        QSignalSpy spy(&rig.dialog, &COneKeySetting::sig_TrainingStart);
        rig.advanced();
        testsupport::saveScreen(&rig.dialog, "onekey_g1_tab0");
        QVERIFY(!rig.child<QRadioButton>("radioStatic")->isEnabled());
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->isEnabled());
        QVERIFY(rig.child<QCheckBox>("checkBoxAutoLightEnable")->isChecked() &&
                !rig.child<QCheckBox>("checkBoxAutoLightEnable")->isEnabled());
        rig.camera->clearWriteLog();
        rig.child<QSpinBox>("spinBoxBarCodeNumb")->setValue(2);
        rig.child<QRadioButton>("radioComplex")->setChecked(true);
        rig.child<QPushButton>("btnOK")->click();
        // The full list is compared, so it also shows that the checked but locked automatic light
        // box causes no write. Of all the settings, just the two changed after the log was cleared
        // appear, the count before the training mode.
        QCOMPARE(rig.writes(), (QStringList{"BarCodeNumb=2", "TrainingMode=Complex"}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toString(), QString("AutoTune"));
        QVERIFY(!rig.dialog.isVisible());
    }

    void changedValuesWrittenInGroupOrder()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.advanced();
        // Opens each tab in turn for its picture. The first tab is selected again afterwards and
        // the log cleared, so this tour has no part in the comparison below.
        for (int tab = 0; tab < 3; ++tab) {
            rig.child<QTabWidget>("tabWidget")->setCurrentIndex(tab);
            testsupport::saveScreen(&rig.dialog, QStringLiteral("onekey_tab%1").arg(tab));
        }
        rig.child<QTabWidget>("tabWidget")->setCurrentIndex(0);
        rig.camera->clearWriteLog();
        rig.child<QSpinBox>("spinBoxMatrixCodeNumb")->setValue(3);     // group 1
        rig.child<QCheckBox>("checkBoxAutoLightEnable")->setChecked(true); // group 2
        rig.child<QRadioButton>("radioComplex")->setChecked(true);   // group 3
        rig.child<QPushButton>("btnOK")->click();
        // Three changes give exactly three writes: values left alone are not sent, and the groups
        // follow each other from 1 to 3.
        QCOMPARE(rig.writes(), (QStringList{"MatrixCodeNumb=3", "AutoLightEnable=true", "TrainingMode=Complex"}));
    }

    void trainingModeFromAnotherTab()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.advanced();
        rig.child<QRadioButton>("radioComplex")->setChecked(true);
        // Another tab is in front when OK is pressed. The training mode must still be written, so
        // the dialog may not limit itself to the visible page.
        rig.child<QTabWidget>("tabWidget")->setCurrentIndex(2);
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        QVERIFY(rig.writes().contains("TrainingMode=Complex"));
    }

    void stopsAtFirstFailure()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy spy(&rig.dialog, &COneKeySetting::sig_TrainingStart);
        rig.advanced();
        rig.child<QCheckBox>("checkBoxPreProEnable")->setChecked(true);
        rig.child<QSpinBox>("spinBoxMatrixCodeNumb")->setValue(3);
        // Two settings were changed, and the one refused here comes first in the writing order.
        // The empty log below therefore shows that the matrix code count was not sent after the
        // failure.
        rig.camera->setFeatureWriteRefused("AutoImgPreProcEnable", true);
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOK")->click();
        QCOMPARE(rig.boxes.texts(), QStringList{"Set AutoImgPreProcEnable parm failed!"});
        QVERIFY(rig.writes().isEmpty());
        // After a failure no training may be requested, and the dialog stays open with the user's
        // entries.
        QCOMPARE(spy.count(), 0);
        QVERIFY(rig.dialog.isVisible());
    }

    void immediateTuneModeWrites()
    {
        Rig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.advanced();
        rig.camera->clearWriteLog();
        // click() acts as a user would. The tune mode goes to the camera at once, without OK, and
        // the dynamic mode unlocks the line speed with a starting value of 1000.
        rig.child<QRadioButton>("radioDynamic")->click();
        QVERIFY(rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->isEnabled());
        QCOMPARE(rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->value(), 1000.0);
        rig.child<QRadioButton>("radioStatic")->click();
        // OK was not pressed, yet both modes are in the log. The line speed changed along with
        // them, from 0 to 1000 and back, but those changes are not written at once.
        QCOMPARE(rig.writes(), (QStringList{"TuneMode=Dynamic", "TuneMode=Static"}));
        QCOMPARE(rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->value(), 0.0);
        QVERIFY(!rig.child<QDoubleSpinBox>("doubleSpinLineSpeed")->isEnabled());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstOneKeyDialog)
#include "tst_onekeydialog.moc"
