// Training and command prompt against simulated readers of both generations: start,
// poll, outcome, result texts, storing into a configuration, cancel, and its thread.
#include "../servicedlg/ServiceFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "UnitClientSetting/TrainingStartPrompt.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <memory>

namespace Sim = Corvan::GenICam::Sim;

namespace {

// These names pick the simulated reader a Rig connects to. The same training result 0 ends on the
// save screen with kG3 and on a plain OK with kG1, so a test that needs the save screen must not
// use kG1.
const char* const kG3 = "SimReader-G3.json";
const char* const kG1 = "SimReader-G1.json";
const char* const kG3M = "SimReader-G3M.json"; // configuration entries valued 1..8

// One simulated reader, its connected device and a prompt with recorders on its signals. The
// recording lambdas capture `this`, so a Rig has to stay where it was built. The history in
// `order` and `doing` is never cleared, which makes a Rig good for one scenario.
struct Rig {
    testsupport::SimReaders sims;
    QString key;
    CRvDevicePtr device;
    Sim::CSimulatedCameraPtr camera;
    std::unique_ptr<CTrainingStartPrompt> prompt;
    QStringList order; // signals of the poll, in the order the GUI thread received them
    int doing = 0;     // running screens shown (a spy would count on the poll thread)

    // `beforeConnect` runs on the simulated camera before the device opens.
    explicit Rig(const char* description = kG3, const std::function<void(Sim::CSimulatedCamera&)>& beforeConnect = {})
    {
        key = sims.addGigE("TP0001", "127.0.0.96", description);
        camera = sims.camera(key);
        // The tuning commands search over the picture: a small one keeps that cheap.
        if (camera)
            camera->setImageSize(320, 240);
        if (camera && beforeConnect)
            beforeConnect(*camera);
        device = sims.connect(key);
        prompt = std::make_unique<CTrainingStartPrompt>(nullptr, true);
        prompt->setPollTiming(1, 3);
        // The prompt is the context object, so a signal emitted on the poll thread is queued and
        // its lambda runs on the GUI thread. That is why `doing` and `order` need no lock, and why
        // they change only while events are processed when the poll is the sender.
        QObject::connect(prompt.get(), &CTrainingStartPrompt::msgShowDoingInfo, prompt.get(), [this] { ++doing; });
        QObject::connect(prompt.get(), &CTrainingStartPrompt::sigCompleteTraining, prompt.get(),
                         [this](const QString& c) { order << "complete:" + c; });
        QObject::connect(prompt.get(), &CTrainingStartPrompt::msgExceptionInfo, prompt.get(),
                         [this](const QString&) { order << "exception"; });
        QObject::connect(prompt.get(), &CTrainingStartPrompt::msgShowFinishInfo, prompt.get(),
                         [this](const QString&) { order << "finish"; });
    }
    // `order` and `doing` are declared after `prompt` and would be destroyed before it. Resetting
    // the prompt here ends it while the members its lambdas write to still exist.
    ~Rig() { prompt.reset(); }

    // Returns null when no child has this name and type. The helpers below dereference the result
    // directly, so a renamed control in the form crashes the test instead of failing a comparison.
    template <typename T>
    T* child(const char* name) const { return prompt->findChild<T*>(QLatin1String(name)); }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    // isVisible() is also false while the prompt itself is hidden. Checks through this helper mean
    // something only after show() and before the window closes.
    bool shown(const char* name) const { return child<QWidget>(name)->isVisible(); }
    QString okText() const { return child<QPushButton>("btnOk")->text(); }
    // Builds the expected label from the device's translated command name. The message carries its
    // own leading blanks, so "  command is executing!" with two and " command completes
    // execution!" with one must be kept exactly.
    QString named(const QString& command, const char* message) const
    {
        return device->translateName(command) + QLatin1String(message);
    }
    void start(const QString& command)
    {
        prompt->startCommand(device, command);
        prompt->show();
    }
    // Waits until the poll has delivered its end to the GUI thread.
    bool ended() const
    {
        // Runs the event loop for up to 10 seconds, which lets the queued signals arrive.
        // "complete:" does not count as the end because "finish" or "exception" still follows it.
        // Since `order` keeps its entries, a second call on the same Rig returns at once.
        return QTest::qWaitFor([this] { return order.contains("finish") || order.contains("exception"); }, 10000);
    }
    QStringList writes() const
    {
        QStringList out;
        for (const auto& line : camera->writeLog())
            out << QString::fromStdString(line);
        return out;
    }
    // Adds configurations through the model, as the management panel does.
    bool addConfigurations(int count)
    {
        // Without a device or model this fails as soon as one configuration is asked for; a count
        // of 0 succeeds regardless.
        const auto model = device ? device->getMultiCfgManager() : nullptr;
        for (int i = 0; i < count; ++i)
            if (!model || !model->addNewConfig())
                return false;
        return true;
    }
    bool joinControlsShown() const
    {
        for (const char* n : {"lbSavetInfoName", "configName", "lbSaveJoinInfo", "btnCancelSave", "lbMainSwitchEnable",
                              "ckmainSwitchEnable"})
            if (!shown(n))
                return false;
        return true;
    }
    // Not the negation of joinControlsShown(): with some of the six controls visible and some
    // hidden, both return false. Tests use the one they mean, or check both, so that a
    // half-switched screen is caught.
    bool joinControlsHidden() const
    {
        for (const char* n : {"lbSavetInfoName", "configName", "lbSaveJoinInfo", "btnCancelSave", "lbMainSwitchEnable",
                              "ckmainSwitchEnable"})
            if (shown(n))
                return false;
        return true;
    }
    // Runs `command` to the save screen (the training result 0 on a joining camera).
    bool toSaveScreen(const QString& command = QStringLiteral("AutoTune"))
    {
        start(command);
        if (!ended())
            return false;
        return prompt->isVisible() && okText() == QLatin1String("Save") && joinControlsShown();
    }
};

// The configurations the reader holds, by name, read from its store.
QStringList readerConfigurations(const CRvDevicePtr& device)
{
    std::vector<uint8_t> bytes;
    if (!device || device->readGeneralData(0x70001, bytes) != 0)
        return {};
    SMultiCfgData data;
    CMultiCfgJsonData parser;
    if (!parser.parseJsonData(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), data))
        return {};
    QStringList names;
    for (const SMultiCfgInfo& info : data.configs)
        if (info.isConfigured())
            names << QString::fromStdString(info.nameNode.value);
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching `_data` slot once per table
// row. Tests build their own simulated readers, so refused features, faults and stored
// configurations do not carry over to the next row. A failing QVERIFY or QCOMPARE returns from the
// slot, and the Rig's destructor still ends the poll.
class TstTrainingPrompt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { servicetest::applySkin(); }

    // The prompt is never shown here, so isVisible() would be false for every child. isHidden()
    // reports the explicit state the constructor gave each button.
    void constructedForm()
    {
        Rig rig;
        QCOMPARE(rig.prompt->objectName(), QStringLiteral("CTrainingStartPrompt"));
        QCOMPARE(rig.prompt->windowModality(), Qt::WindowModal);
        QCOMPARE(rig.prompt->maximumSize(), QSize(502, 362));
        QCOMPARE(rig.prompt->minimumSize(), QSize(452, 362));
        QVERIFY(rig.child<QPushButton>("btnOk")->isHidden());
        QVERIFY(!rig.child<QPushButton>("btnCancel")->isHidden());
        QVERIFY(!rig.child<QLabel>("lbAboutLogo")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(rig.child<QCheckBox>("ckmainSwitchEnable")->isCheckable());
        QCOMPARE(rig.text("lbPromptInfo"), QStringLiteral("Prompt"));
    }

    void startFailure_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("no device") << "none" << " camera connect fail";
        QTest::newRow("closed device") << "closed" << " camera connect fail";
        QTest::newRow("command refused") << "refused" << " start command execution fails!";
    }
    void startFailure()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        Rig rig;
        // A separate handle, so the "none" row can pass a null device while the Rig keeps its own
        // connected one. This is also why the test calls startCommand() itself instead of
        // rig.start(), which passes the Rig's device.
        CRvDevicePtr device = rig.device;
        if (cause == "none")
            device.reset();
        else if (cause == "closed")
            QVERIFY(rig.device->closeDevice(true));
        else
            rig.camera->setFeatureWriteRefused("AutoTune", true);
        rig.prompt->startCommand(device, "AutoTune");
        rig.prompt->show();
        // Without a device there is nothing to translate the name, so the prompt is expected to
        // show the raw command.
        const QString name = cause == "none" ? QStringLiteral("AutoTune") : rig.device->translateName("AutoTune");
        QCOMPARE(rig.text("lbPromptInfo"), name + message);
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QVERIFY(!rig.prompt->isPolling());
        QCOMPARE(rig.doing, 0);
        // Leaves time for a late signal. The exact comparison after it then proves that a failed
        // start reports one exception and no completion.
        QTest::qWait(30);
        QCOMPARE(rig.order, QStringList{"exception"});
        if (cause == "refused")
            testsupport::saveScreen(rig.prompt.get(), "trainingprompt_error");
    }

    void runningUntilStopped_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("long command") << "AutoTune";
        QTest::newRow("no completion register") << "SwitchCfgStore";
    }
    void runningUntilStopped()
    {
        QFETCH(QString, command);
        Rig rig;
        // The simulated command lasts a minute while the wait below gives up after 10 seconds, so
        // it cannot finish by itself during the test.
        rig.camera->setCommandDurationMs(60000);
        rig.start(command);
        QCOMPARE(rig.text("lbPromptInfo"), rig.named(command, "  command is executing!"));
        QVERIFY(rig.shown("btnCancel") && !rig.shown("btnOk"));
        QVERIFY(rig.joinControlsHidden() && !rig.shown("lbPromptInfo_result"));
        // Every completion read that finds it running shows the running screen again.
        QTRY_VERIFY_WITH_TIMEOUT(rig.doing >= 4, 10000);
        QVERIFY(rig.prompt->isPolling());
        QVERIFY(rig.shown("btnCancel") && !rig.shown("btnOk"));
        QVERIFY(rig.order.isEmpty());
        if (command == "AutoTune")
            testsupport::saveScreen(rig.prompt.get(), "trainingprompt_running");
    }

    // In these rows a finished command shows either a result text or the save controls, never
    // both. Results 1, 2 and 4 have their own text; 3 and the unlisted 9 share "Train Fail".
    // Result 0 leads to Save on kG3 and to "Train Success!" on kG1.
    void finishedScreen_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("resultText"); // empty: none shown
        QTest::addColumn<bool>("save");
        QTest::newRow("G3 success joins") << kG3 << "AutoTune" << 0 << "" << true;
        QTest::newRow("G3 light") << kG3 << "AutoTune" << 1 << "Train Fail, Light is not Reasonable" << false;
        QTest::newRow("G3 roi") << kG3 << "CodeTrain" << 2 << "Train Fail, Please set ROI Area" << false;
        QTest::newRow("G3 fail") << kG3 << "AutoLight" << 3 << "Train Fail" << false;
        QTest::newRow("G3 complex") << kG3 << "AutoTune" << 4 << "Train Fail, Please use complex mode" << false;
        QTest::newRow("G3 other value") << kG3 << "AutoTune" << 9 << "Train Fail" << false;
        QTest::newRow("G3 focus joins") << kG3 << "AutoFocus" << 0 << "" << true;
        // No configuration store: nothing to save into.
        QTest::newRow("G1 tune, no store") << kG1 << "AutoTune" << 0 << "Train Success!" << false;
        QTest::newRow("G1 AutoFocus") << kG1 << "AutoFocus" << 0 << "Train Success!" << false;
        QTest::newRow("G1 FocusDepthClick") << kG1 << "FocusDepthClick" << 0 << "Train Success!" << false;
        QTest::newRow("G1 FocusCaliBrat") << kG1 << "FocusCaliBrat" << 0 << "Train Success!" << false;
        QTest::newRow("G1 focus failed") << kG1 << "AutoFocus" << 1 << "Train Fail, Light is not Reasonable" << false;
    }
    void finishedScreen()
    {
        QFETCH(QString, description);
        QFETCH(QString, command);
        QFETCH(int, result);
        QFETCH(QString, resultText);
        QFETCH(bool, save);
        // The temporary byte array lives until the Rig constructor returns, which covers its use
        // of the pointer.
        Rig rig(description.toLatin1().constData());
        QVERIFY(rig.device);
        // A precondition for the table: on a device without this register no result text or save
        // screen appears, as the next test shows, and the expectations would not apply.
        QVERIFY(rig.device->switchCfgEnableRegAvailable());
        rig.camera->setTrainResult(result);
        rig.start(command);
        QVERIFY(rig.ended());
        // The exact list also fixes the sequence and the number of signals: one completion naming
        // the command, then one finish.
        QCOMPARE(rig.order, (QStringList{"complete:" + command, "finish"}));
        QCOMPARE(rig.text("lbPromptInfo"), rig.named(command, " command completes execution!"));
        QCOMPARE(rig.shown("lbPromptInfo_result"), !resultText.isEmpty());
        if (!resultText.isEmpty())
            QCOMPARE(rig.text("lbPromptInfo_result"), resultText);
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
        QCOMPARE(rig.okText(), save ? QStringLiteral("Save") : QStringLiteral("OK"));
        QCOMPARE(rig.joinControlsShown(), save);
        QCOMPARE(rig.joinControlsHidden(), !save);
        if (QTest::currentDataTag() == QLatin1String("G1 AutoFocus"))
            testsupport::saveScreen(rig.prompt.get(), "trainingprompt_finished");
    }

    void noSwitchCfgEnableRegShowsNoResult()
    {
        // The feature is removed through the hook, before the device opens, so the device never
        // sees it as available. Result 2 would otherwise give the ROI text on this reader; here
        // the result label must stay hidden.
        Rig rig(kG3, [](Sim::CSimulatedCamera& c) { c.setFeatureAvailable("SwitchCfgEnableReg", false); });
        QVERIFY(!rig.device->switchCfgEnableRegAvailable());
        rig.camera->setTrainResult(2);
        rig.start("AutoTune");
        QVERIFY(rig.ended());
        QCOMPARE(rig.text("lbPromptInfo"), rig.named("AutoTune", " command completes execution!"));
        QVERIFY(!rig.shown("lbPromptInfo_result"));
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QVERIFY(rig.joinControlsHidden());
    }

    void pollEndsWithFailure_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("disconnect") << "disconnect";
        QTest::newRow("read failure") << "read";
    }
    // A poll that breaks off still reports completion first and the exception second. A lost
    // connection and a refused register read lead to the same message, so one set of expectations
    // serves both rows.
    void pollEndsWithFailure()
    {
        QFETCH(QString, cause);
        Rig rig;
        rig.camera->setCommandDurationMs(60000);
        rig.start("AutoTune");
        QTRY_VERIFY_WITH_TIMEOUT(rig.doing >= 2, 10000); // the poll has read the register once
        if (cause == "disconnect")
            QVERIFY(rig.device->closeDevice(true));
        else
            rig.camera->setFault(Sim::EFault::RefuseRegisterRead, true);
        QVERIFY(rig.ended());
        QCOMPARE(rig.order, (QStringList{"complete:AutoTune", "exception"}));
        QCOMPARE(rig.text("lbPromptInfo"), rig.named("AutoTune", " wait command execution fails!"));
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
    }

    void saveScreenStoresIntoChosenConfiguration()
    {
        Rig rig;
        QVERIFY(rig.addConfigurations(2));
        QVERIFY(rig.camera->setValueFromOtherClient("SwitchCfgIndex", "Config3"));
        QVERIFY(rig.camera->setValueFromOtherClient("MainSwitchEnable", "true"));
        // Drops whatever the setup above logged, because the log is compared as an exact list
        // below.
        rig.camera->clearWriteLog();
        QVERIFY(rig.toSaveScreen());
        auto* list = rig.child<QComboBox>("configName");
        QCOMPARE(list->count(), 4); // the three configurations and the next new one
        QCOMPARE(list->itemText(0), QStringLiteral("Config1"));
        QCOMPARE(list->currentIndex(), 2);
        // "NoJoin" goes with the entry the camera already uses, here Config3 at index 2. Choosing
        // Config1 further down turns the label into "Join".
        QCOMPARE(rig.text("lbSaveJoinInfo"), QStringLiteral("NoJoin"));
        QVERIFY(rig.child<QCheckBox>("ckmainSwitchEnable")->isChecked());
        // Filling and selecting the camera's own entry writes nothing but the command.
        QCOMPARE(rig.writes(), QStringList{"AutoTune()"});
        testsupport::saveScreen(rig.prompt.get(), "trainingprompt_save");

        QSignalSpy updated(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty);
        list->setCurrentIndex(0);
        QCOMPARE(rig.text("lbSaveJoinInfo"), QStringLiteral("Join"));
        rig.child<QCheckBox>("ckmainSwitchEnable")->setChecked(false);
        rig.child<QPushButton>("btnOk")->click();
        // The order matters: the store command saves into the entry selected by SwitchCfgIndex, so
        // the index has to be written first. The main switch follows last and carries the state of
        // the unchecked box.
        QCOMPARE(rig.writes(), (QStringList{"AutoTune()", "SwitchCfgIndex=Config1", "SwitchCfgStore()",
                                            "MainSwitchEnable=false"}));
        QVERIFY(!rig.prompt->isVisible());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().toString(), QStringLiteral("AutoTune"));
    }

    // Save after a training puts the running settings into the chosen configuration:
    // loading that configuration later brings them back.
    void saveStoresTheSettingsIntoTheConfiguration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("values 0..7") << QString(kG3);
        QTest::newRow("values 1..8") << QString(kG3M);
    }
    void saveStoresTheSettingsIntoTheConfiguration()
    {
        QFETCH(QString, description);
        Rig rig(description.toUtf8().constData());
        QVERIFY(rig.device);
        QVERIFY(rig.toSaveScreen(QStringLiteral("AutoLight")));
        double stored = 0;
        QVERIFY(rig.device->getParamDoubleValue(QStringLiteral("ExposureTime"), stored));
        stored += 111; // what the training found, unlike anything stored before
        // Changed after the save screen is up and before Save is pressed, so the test can pass
        // only if Save stores the settings running at that moment. A reading of 1000, for example,
        // becomes 1111.0.
        QVERIFY(rig.camera->setValueFromOtherClient("ExposureTime", QByteArray::number(stored, 'f', 1).toStdString()));
        rig.child<QComboBox>("configName")->setCurrentIndex(0);
        rig.child<QPushButton>("btnOk")->click();
        QVERIFY(!rig.prompt->isVisible());
        // Moves the running value away from the stored one. Without this the final comparison
        // would succeed even if loading did nothing.
        QVERIFY(rig.camera->setValueFromOtherClient("ExposureTime", "500.0"));
        // Selects the first configuration, the one chosen in the list above, and must come before
        // ConfigLoad. The index is 0 in both rows, although the entries of the second description
        // are valued from 1.
        QVERIFY(rig.device->setParamIntValue("ConfigIndex", 0));
        QVERIFY(rig.device->setParamBoolValue("ConfigLoad", true));
        double loaded = 0;
        QVERIFY(rig.device->getParamDoubleValue(QStringLiteral("ExposureTime"), loaded));
        QCOMPARE(loaded, stored);
    }

    // The list shows the camera's entry by its symbol, whatever its value, and
    // Save stores into that entry.
    void saveScreenSelectsTheCameraEntry_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("values 0..7") << QString(kG3);
        QTest::newRow("values 1..8") << QString(kG3M);
    }
    // Guards against taking the entry's value for its list position: with values 1..8 that would
    // select one entry too far. The proof is twofold, the shown text and the absence of an index
    // write, since the camera's own entry needs none.
    void saveScreenSelectsTheCameraEntry()
    {
        QFETCH(QString, description);
        const QByteArray file = description.toLatin1();
        Rig rig(file.constData());
        QVERIFY(rig.device && rig.camera);
        QVERIFY(rig.addConfigurations(2));
        QVERIFY(rig.camera->setValueFromOtherClient("SwitchCfgIndex", "Config3"));
        rig.camera->clearWriteLog();
        QVERIFY(rig.toSaveScreen());
        auto* list = rig.child<QComboBox>("configName");
        QCOMPARE(list->currentText(), QStringLiteral("Config3"));
        rig.child<QPushButton>("btnOk")->click();
        QVERIFY(rig.writes().contains("SwitchCfgStore()"));
        QVERIFY2(!rig.writes().join(' ').contains("SwitchCfgIndex="), qPrintable(rig.writes().join(' ')));
        std::string stored;
        QVERIFY(rig.camera->valueText("SwitchCfgIndex", stored));
        QCOMPARE(QString::fromStdString(stored), QStringLiteral("Config3"));
    }

    // The list offers what the reader can store into: its configurations and the next
    // new one. An entry it cannot store into gives way to the new one, and the stored
    // configuration shows at once in the management and switching panels and the overview.
    void saveIntoANewConfigurationShowsIt_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("cameraEntry"); // SwitchCfgIndex before the command
        QTest::addColumn<int>("chosen");          // list entry chosen before Save; -1: as shown
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("configurations"); // after Save
        // The reader starts with one configuration, so the list offers Config1 and the next new
        // one, Config2. The camera's Config3 is not among them, Config2 is selected instead, and
        // Save therefore writes the index first and leaves two configurations.
        QTest::newRow("camera entry beyond the store")
            << QString(kG3) << "Config3" << -1 << QStringList{"Config1", "Config2"}
            << QStringList{"AutoTune()", "SwitchCfgIndex=Config2", "SwitchCfgStore()", "MainSwitchEnable=false"} << 2;
        QTest::newRow("next new one chosen, values 1..8")
            << QString(kG3M) << "Config1" << 1 << QStringList{"Config1", "Config2"}
            << QStringList{"AutoTune()", "SwitchCfgIndex=Config2", "SwitchCfgStore()", "MainSwitchEnable=false"} << 2;
        // Config1 is already the camera's entry and stays selected, so no index is written and the
        // number of configurations remains 1.
        QTest::newRow("existing one kept")
            << QString(kG3) << "Config1" << -1 << QStringList{"Config1", "Config2"}
            << QStringList{"AutoTune()", "SwitchCfgStore()", "MainSwitchEnable=false"} << 1;
    }
    void saveIntoANewConfigurationShowsIt()
    {
        QFETCH(QString, description);
        QFETCH(QString, cameraEntry);
        QFETCH(int, chosen);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, writes);
        QFETCH(int, configurations);
        const QByteArray file = description.toLatin1();
        Rig rig(file.constData());
        QVERIFY(rig.device && rig.camera);
        const auto model = rig.device->getMultiCfgManager();
        // The table counts on exactly one configuration at the start; with another number the
        // offered names and the final counts would be wrong.
        QVERIFY(model && model->getMultiConfigTotalNum() == 1);
        QVERIFY(rig.camera->setValueFromOtherClient("SwitchCfgIndex", cameraEntry.toStdString()));
        // The page owns the three panels. It is declared after the Rig and so is destroyed before
        // it, which takes the panels away while the device still exists.
        QWidget page;
        auto* manage = new CConfigModifyForm(&page);
        auto* change = new CConfigChangeForm(&page);
        auto* overview = new CConfigManagerForm(&page);
        manage->initUI(rig.device);
        change->initUI(rig.device);
        overview->setDevice(rig.device);
        std::vector<SMultiCfgInfo> records;
        model->getAllMultiConfig(records);
        // The management and switching panels are given the existing records by hand. The overview
        // already shows its one entry after setDevice().
        for (const SMultiCfgInfo& r : records) {
            manage->addConfigLabel(r);
            change->addConfigLabel(r);
        }
        QCOMPARE(overview->showCount(), 1);
        rig.camera->clearWriteLog();
        QVERIFY(rig.toSaveScreen());
        auto* list = rig.child<QComboBox>("configName");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        QCOMPARE(shown, offered);
        if (chosen >= 0)
            list->setCurrentIndex(chosen);
        // Save needs a selected entry even when the camera's own one is not offered, as in the
        // first row.
        QVERIFY(list->currentIndex() >= 0);
        rig.child<QPushButton>("btnOk")->click();
        QVERIFY(!rig.prompt->isVisible());
        QCOMPARE(rig.writes(), writes);
        // The stored names are the first part of the offered ones: for 2 both Config1 and Config2,
        // for 1 just Config1, because the offered new entry was not used.
        QCOMPARE(readerConfigurations(rig.device), offered.mid(0, configurations));
        // The panels get up to 5 seconds with events running to show the new count, as the change
        // may reach them after the click has returned.
        QTRY_COMPARE_WITH_TIMEOUT(manage->rows().size(), configurations, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(change->rows().size(), configurations, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(overview->showCount(), configurations, 5000);
        QCOMPARE(model->getMultiConfigTotalNum(), configurations);
    }

    void refusedStoreShowsErrorAndKeepsSwitch()
    {
        Rig rig;
        QVERIFY(rig.toSaveScreen());
        // Refused only once the save screen is up, so the training itself succeeds and the failure
        // belongs to Save.
        rig.camera->setFeatureWriteRefused("SwitchCfgStore", true);
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOk")->click();
        QTRY_COMPARE(rig.text("lbPromptInfo"), rig.named("AutoTune", " training save fail"));
        QVERIFY(rig.prompt->isVisible());
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QVERIFY(rig.joinControlsHidden());
        testsupport::saveScreen(rig.prompt.get(), "trainingprompt_savefail");
        // The next OK only closes.
        rig.child<QPushButton>("btnOk")->click();
        QVERIFY(!rig.prompt->isVisible());
        // The main switch must not be changed when the store failed. The refused store command is
        // not expected in the log either, neither from the first click nor from the closing one.
        for (const QString& w : rig.writes())
            QVERIFY2(!w.startsWith("MainSwitchEnable") && !w.startsWith("SwitchCfgStore"), qPrintable(w));
    }

    void indexReadFailureOffersOnlyOk()
    {
        Rig rig;
        // The command lasts 200 ms so that SwitchCfgIndex can be taken away after the start but
        // before the finish screen needs it. With nothing to select, the screen must fall back to
        // a plain OK that writes nothing.
        rig.camera->setCommandDurationMs(200);
        rig.prompt->setPollTiming(5, 2);
        rig.start("AutoTune");
        rig.camera->setFeatureAvailable("SwitchCfgIndex", false);
        QVERIFY(rig.ended());
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
        QVERIFY(rig.joinControlsHidden());
        rig.camera->clearWriteLog();
        rig.child<QPushButton>("btnOk")->click();
        QVERIFY(!rig.prompt->isVisible());
        QVERIFY(rig.writes().isEmpty());
    }

    void cancelWhileRunning_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel succeeds") << false << " training cancel success";
        QTest::newRow("cancel refused") << true << " training cancel fail";
    }
    void cancelWhileRunning()
    {
        QFETCH(bool, refused);
        QFETCH(QString, message);
        Rig rig;
        rig.camera->setCommandDurationMs(60000);
        rig.camera->setFeatureWriteRefused("Cancel", refused);
        rig.start("AutoTune");
        QVERIFY(rig.prompt->isPolling());
        QSignalSpy updated(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty);
        rig.child<QPushButton>("btnCancel")->click();
        // Checked without running events: the click itself has to stop the poll, whether or not
        // the camera accepts the cancel.
        QVERIFY(!rig.prompt->isPolling());
        QTRY_COMPARE(rig.text("lbPromptInfo"), rig.named("AutoTune", message.toLatin1().constData()));
        QVERIFY(rig.prompt->isVisible());
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
        QCOMPARE(updated.count(), 1);
        // A start value that is neither 0 nor 1, so a read that leaves it untouched is noticed.
        // Afterwards 1 means the refused cancel left the command running, and 0 that it stopped.
        uint32_t running = 99;
        QVERIFY(rig.device->readCommondComplete("AutoTune", running) == 0);
        QCOMPARE(running, refused ? 1u : 0u);
        QTest::qWait(30);
        // The one exception is the cancel outcome itself, which arrives through that signal for
        // success and refusal alike.
        QCOMPARE(rig.order, QStringList{"exception"}); // no completion from the stopped poll
    }

    // The poll posts its finish just before the user presses Cancel: the finish
    // reaches the window after the cancel screen and must not replace it.
    void finishPostedBeforeCancelIsDropped()
    {
        Rig rig;
        std::atomic<bool> completed{false};
        // A direct connection runs the lambda on the poll thread, so it works without an event
        // loop, and the flag must be atomic. The Rig's own connections stay queued meanwhile.
        QObject::connect(rig.prompt.get(), &CTrainingStartPrompt::sigCompleteTraining, rig.prompt.get(),
                         [&completed] { completed = true; }, Qt::DirectConnection);
        rig.start("AutoTune");
        // No events run here: the finish stays queued.
        for (int i = 0; i < 10000 && !completed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QVERIFY(completed);
        rig.child<QPushButton>("btnCancel")->click();
        const QString cancelled = rig.named("AutoTune", " training cancel success");
        QCOMPARE(rig.text("lbPromptInfo"), cancelled);
        QCoreApplication::processEvents(); // the finish posted before the click
        // Shows that the late finish really was delivered. Without this check the test would also
        // pass if no finish had been posted at all.
        QVERIFY(rig.order.contains("finish"));
        QCOMPARE(rig.text("lbPromptInfo"), cancelled);
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QVERIFY(rig.joinControlsHidden());
        QVERIFY(rig.shown("btnOk") && !rig.shown("btnCancel"));
    }

    void stoppedPollEmitsNothing()
    {
        Rig rig;
        rig.camera->setCommandDurationMs(60000);
        rig.start("AutoTune");
        QTRY_VERIFY_WITH_TIMEOUT(rig.doing >= 2, 10000);
        rig.prompt->stopPolling();
        QVERIFY(!rig.prompt->isPolling());
        // A poll still alive would now see either a finished command or a failed read and report
        // it. Silence after both changes shows that it has stopped.
        rig.camera->setCommandDurationMs(0);
        rig.camera->setFault(Sim::EFault::RefuseRegisterRead, true);
        QCoreApplication::processEvents(); // what the joined poll posted before it stopped
        // Counted after the queue is drained, so running screens posted before the stop are not
        // mistaken for new ones.
        const int seen = rig.doing;
        QTest::qWait(50);
        QCOMPARE(rig.doing, seen);
        QVERIFY(rig.order.isEmpty());
    }

    void everyCloseAsksForUpdate_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("OK on the error screen") << "error";
        QTest::newRow("OK on the finished screen") << "finished";
        QTest::newRow("Save") << "save";
        QTest::newRow("Cancel on the save screen") << "cancelsave";
    }
    void everyCloseAsksForUpdate()
    {
        QFETCH(QString, way);
        Rig rig;
        if (way == "error")
            rig.camera->setFeatureWriteRefused("AutoLight", true);
        // Result 3 ends on a plain OK. The "save" and "cancelsave" rows keep the simulated
        // camera's default result, which leads to the save screen.
        if (way == "finished")
            rig.camera->setTrainResult(3);
        const QString command = way == "error" ? QStringLiteral("AutoLight") : QStringLiteral("AutoTune");
        rig.start(command);
        QVERIFY(rig.ended());
        // Created after the command has ended, so the count of 1 covers the closing alone.
        QSignalSpy updated(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty);
        rig.camera->clearWriteLog();
        if (way == "cancelsave") {
            QTest::mouseClick(rig.child<QPushButton>("btnCancelSave"), Qt::LeftButton);
        } else {
            // The same button serves three rows; what it does depends on the screen reached. It
            // stores only on the save screen, which the last check of this test confirms.
            rig.child<QPushButton>("btnOk")->click();
        }
        QVERIFY(!rig.prompt->isVisible());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().toString(), command);
        QCOMPARE(rig.writes().contains("SwitchCfgStore()"), way == "save");
    }

    void restartAfterEscape()
    {
        Rig rig;
        rig.camera->setCommandDurationMs(60000);
        rig.start("AutoTune");
        QTest::keyClick(rig.prompt.get(), Qt::Key_Escape);
        QVERIFY(!rig.prompt->isVisible());
        QVERIFY(rig.prompt->isPolling()); // hiding leaves the poll running
        QTRY_VERIFY_WITH_TIMEOUT(rig.doing >= 2, 10000);

        rig.camera->setCommandDurationMs(0);
        // Starts a second command while the first is still being polled. The expected list holds
        // only AutoLight, so the earlier poll must be ended without reporting a completion for
        // AutoTune.
        rig.start("AutoLight");
        QVERIFY(rig.ended());
        QTest::qWait(20);
        QCOMPARE(rig.order, (QStringList{"complete:AutoLight", "finish"}));
        QCOMPARE(rig.prompt->command(), QStringLiteral("AutoLight"));
        QCOMPARE(rig.text("lbPromptInfo"), rig.named("AutoLight", " command completes execution!"));
    }

    void destroyedWhilePolling()
    {
        Rig rig;
        rig.camera->setCommandDurationMs(60000);
        rig.start("AutoTune");
        QTRY_VERIFY_WITH_TIMEOUT(rig.doing >= 3, 10000);
        QVERIFY(rig.prompt->isPolling());
        rig.prompt.reset(); // joins the poll thread
        // Gives signals queued before the destruction a chance to run. `order` must stay empty, so
        // ending the window while it polls counts neither as a finish nor as a failure.
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QCoreApplication::processEvents();
        QVERIFY(rig.order.isEmpty());
    }

    void centredOnParent()
    {
        testsupport::SimReaders sims;
        QWidget parent;
        parent.resize(900, 700);
        CTrainingStartPrompt prompt(&parent, true);
        prompt.show();
        // Resized after show(), so the position has to follow the new size. The width 480 lies
        // within the form's limits of 452 and 502, and the expected position is (210, 169).
        prompt.resize(480, 362);
        QCoreApplication::processEvents();
        QCOMPARE(prompt.pos(), QPoint((900 - 480) / 2, (700 - 362) / 2));
    }

    void retranslateRestoresTexts()
    {
        Rig rig;
        // The failed start puts an error text into the label first, so the comparison with
        // "Prompt" shows that retranslating really replaces it.
        rig.camera->setFeatureWriteRefused("AutoTune", true);
        rig.start("AutoTune");
        rig.prompt->retranslateUi();
        QCOMPARE(rig.text("lbPromptInfo"), QStringLiteral("Prompt"));
        QCOMPARE(rig.okText(), QStringLiteral("OK"));
        QCOMPARE(rig.prompt->windowTitle(), QStringLiteral("Training"));
    }
};

// Provides main() with a GUI application, which the widgets need. The moc include below it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstTrainingPrompt)
#include "tst_trainingprompt.moc"
