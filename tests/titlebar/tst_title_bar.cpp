// The title bar: work models, page buttons, device messages, entry enabling, save prompt.
#include "TitleFixture.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitClientSetting/OcrSetting.h"
#include "UnitClientSetting/OneKeySetting.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitHistoryWidget/ReadCodeLogDialog.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>

using namespace titletest;

namespace {

// Uses isHidden() and not !isVisible(), because most callers' windows are not shown and every
// child of an unshown window counts as not visible. The names come out in the order of this list,
// and the expected lists in visibility_data must follow it.
QStringList visiblePageButtons(CCustomTitleWidget::Form* ui)
{
    QStringList out;
    for (QToolButton* b : {ui->btnExitConfig, ui->btnScanSetting, ui->btnCodeReadingSetting,
                           ui->btnCommunicationSetting, ui->btnTriggerSetting, ui->btnOutputSetting,
                           ui->btnCfgManagement, ui->btnTuneModel, ui->btnAutoTune, ui->btnFullParam,
                           ui->btn_quickMode, ui->btn_ExpertMode})
        if (!b->isHidden())
            out << b->objectName();
    return out;
}

// Builds the update message a camera would cause, so tests can send it through the device manager
// without changing the camera. A null value stands for an update that carries none.
updateParamItemPtr paramItem(const CRvDevicePtr& d, const QString& name, bool writable, bool valid,
                             Corvan::Logic::IProcessLogicParam* value)
{
    auto item = std::make_shared<updateParamItem>();
    item->key = d->getCameraKey();
    item->name = name;
    item->writable = writable;
    item->valid = valid;
    // The shared pointer takes ownership here: callers pass an object made with new, or null, and
    // must not delete it.
    item->value = Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(value);
    return item;
}

// The caller owns the result until it is handed to paramItem().
Corvan::Logic::BoolParam* boolValue(bool v)
{
    auto* b = new Corvan::Logic::BoolParam;
    b->value = v;
    return b;
}

bool logged(const QStringList& camera, const QString& entry) { return camera.contains(entry); }

// Returns a copy as Qt strings, in the order of the writes. Clearing the camera's log later does
// not change a list already taken.
QStringList writeLog(const testsupport::SimReaders::SimCamera& cam)
{
    QStringList out;
    for (const auto& line : cam->writeLog())
        out << QString::fromStdString(std::string(line.c_str()));
    return out;
}

} // namespace

// As these tests share the device manager, they keep to their own serial numbers and addresses.
// Many call slots or send manager messages directly, to reach states that a disabled button or a
// real camera would not give on demand.
class TestTitleBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applySkin(); }

    void heights_data();
    void heights();
    void visibility_data();
    void visibility();
    void quickAndExpert();
    void pages_data();
    void pages();
    void testModeOnFreeRun_data();
    void testModeOnFreeRun();
    void autoTuneUnsupported();
    void enabling();
    void sameDeviceDoesNothing();
    void messageFilter();
    void currentDeviceClosesInExpertModel();
    void logDialogGetsDevice();
    void oneKeyStartReachesPrompt();
    void trainingDialogsCloseWithCurrentDevice_data();
    void trainingDialogsCloseWithCurrentDevice();
    void statisticsFollowUpdates_data();
    void statisticsFollowUpdates();
    void savePrompt_data();
    void savePrompt();
    void savePromptClosed();
    void saveRefused();
    void pageButtonsWhole_data();
    void pageButtonsWhole();
    void menuButtonsLoseTheirHoverWithTheMenu();
    void menuButtonIsNotLitUnderABoxFromItsMenu();
    void screens();
};

void TestTitleBar::heights_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("logsUnknown");
    QTest::newRow("normal") << 0 << 54 << false;
    QTest::newRow("quick") << 1 << 164 << false;
    QTest::newRow("expert") << 2 << 164 << false;
    QTest::newRow("multi") << 3 << 164 << false;
    // A value outside the known models: the bar takes the tall height but keeps the tool frame
    // hidden and logs one error.
    QTest::newRow("unknown") << 7 << 164 << true;
}

void TestTitleBar::heights()
{
    QFETCH(int, model);
    QFETCH(int, height);
    QFETCH(bool, logsUnknown);
    Rig rig;
    LogCapture log;
    rig.host->show();
    QCOMPARE(rig.bar->height(), 54);
    // The cast lets the table pass 7, which is not one of the four known models.
    rig.bar->changeModel(EN_WORK_MODEL(model));
    QCOMPARE(rig.bar->height(), height);
    QCOMPARE(rig.bar->workModel(), model);
    // Height and tool frame are separate results: model 7 has the height of the expert model, yet
    // its frame stays hidden like that of the normal one.
    QCOMPARE(rig.ui()->frame_tool->isHidden(), model == 0 || model == 7);
    QCOMPARE(log.take().filter(QStringLiteral("[ERROR]Unknown mode!")).size(), logsUnknown ? 1 : 0);
    // Going back to normal must restore 54 from every row, the unknown model included.
    rig.bar->changeModel(WORK_MODEL_NORMAL);
    QCOMPARE(rig.bar->height(), 54);
}

void TestTitleBar::visibility_data()
{
    QTest::addColumn<QList<int>>("models");
    QTest::addColumn<QStringList>("visible");
    const QStringList expert{"btnExitConfig", "btnScanSetting", "btnCodeReadingSetting", "btnCommunicationSetting",
                             "btnTriggerSetting", "btnOutputSetting", "btnCfgManagement", "btnTuneModel",
                             "btnAutoTune", "btnFullParam"};
    // The quick model leaves out scan, code reading, output and full parameters and offers
    // btn_ExpertMode instead.
    const QStringList quick{"btnExitConfig",    "btnCommunicationSetting", "btnTriggerSetting", "btnCfgManagement",
                            "btnTuneModel",     "btnAutoTune",             "btn_ExpertMode"};
    QTest::newRow("quick") << QList<int>{1} << quick;
    QTest::newRow("expert") << QList<int>{2} << expert;
    QTest::newRow("quick after expert") << QList<int>{2, 1} << quick;
    QTest::newRow("multi") << QList<int>{3} << expert;
    // btn_quickMode is missing from the expert list even after the quick model. It appears when
    // the expert model was reached by clicking btn_ExpertMode, see quickAndExpert.
    QTest::newRow("expert after quick") << QList<int>{1, 2} << expert;
}

void TestTitleBar::visibility()
{
    QFETCH(QList<int>, models);
    QFETCH(QStringList, visible);
    Rig rig;
    // The models are applied one after another, so the rows with two entries show that the second
    // leaves no button behind from the first.
    for (int m : models)
        rig.bar->changeModel(EN_WORK_MODEL(m));
    QCOMPARE(visiblePageButtons(rig.ui()), visible);
    if (models.last() >= 2)
        QVERIFY(rig.ui()->btnScanSetting->isChecked());
}

void TestTitleBar::quickAndExpert()
{
    Rig rig;
    QList<int> models;
    // The test plays the owner of the bar: it answers the request signal by calling changeModel()
    // with the model asked for.
    QObject::connect(rig.bar, &CCustomTitleWidget::sigChangeModel, rig.bar, [&](EN_WORK_MODEL m) {
        models << m;
        rig.bar->changeModel(m);
    });
    rig.bar->changeModel(WORK_MODEL_QUICK);
    rig.ui()->btn_ExpertMode->click();
    QVERIFY(!rig.ui()->btn_quickMode->isHidden());
    QVERIFY(rig.ui()->btn_ExpertMode->isHidden());
    rig.ui()->btn_quickMode->click();
    QVERIFY(rig.ui()->btn_quickMode->isHidden());
    QVERIFY(!rig.ui()->btn_ExpertMode->isHidden());
    rig.ui()->btn_ExpertMode->click();
    QVERIFY(!rig.ui()->btn_quickMode->isHidden());
    // 2 is expert and 1 is quick, so the three clicks ask for expert, quick and expert again.
    // Going round twice shows that the pair of buttons keeps swapping.
    QCOMPARE(models, (QList<int>{2, 1, 2}));
}

// The middle column is the button type sent with the signal. Communication, trigger and output
// expect 194, which is the tall bar's 164 plus 30 for the row with the device name.
void TestTitleBar::pages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("height");
    QTest::newRow("scan") << "btnScanSetting" << 1 << 164;
    QTest::newRow("code reading") << "btnCodeReadingSetting" << 2 << 164;
    QTest::newRow("communication") << "btnCommunicationSetting" << 3 << 194;
    QTest::newRow("trigger") << "btnTriggerSetting" << 4 << 194;
    QTest::newRow("output") << "btnOutputSetting" << 5 << 194;
    QTest::newRow("config management") << "btnCfgManagement" << 6 << 164;
    QTest::newRow("full parameters") << "btnFullParam" << 8 << 164;
    QTest::newRow("test mode") << "btnTuneModel" << 10 << 164;
    QTest::newRow("auto tune") << "btnAutoTune" << 11 << 164;
}

void TestTitleBar::pages()
{
    QFETCH(QString, button);
    QFETCH(int, emitted);
    QFETCH(int, height);
    Rig rig;
    const QString key = rig.readers.addGigE("TB0001", "127.0.0.31", "SimReader-G3.json", "Line7");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    // Set away from free run, because the test mode button would otherwise raise a warning box and
    // break the check for no boxes.
    QVERIFY(d->setParamEnumValue("TriggerType", QStringLiteral("Continuous")));
    Boxes boxes;
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    rig.host->show();
    QSignalSpy pages(rig.bar, &CCustomTitleWidget::signalPushbuttonClicked);
    // The table holds object names, so one body serves all the buttons. A wrong name would give a
    // null pointer here.
    rig.bar->findChild<QToolButton*>(button)->click();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), emitted);
    QCOMPARE(rig.bar->lastPageButton(), emitted);
    QCOMPARE(rig.bar->height(), height);
    QVERIFY(boxes.boxes.isEmpty());
    // The height column also marks the pages that have the name row, so no further column is
    // needed.
    if (height == 194) {
        QString name;
        d->generateDeviceNameByUserID(name);
        QCOMPARE(rig.ui()->label_DeviceName->text(), name);
        QVERIFY(!rig.ui()->label_DeviceName->isHidden());
        // A resize keeps the name row of these pages.
        rig.bar->resize(1200, rig.bar->height());
        // Width is changed to 1200 with the height passed back unchanged. The bar must not fall
        // back to 164 while one of these pages is selected.
        QCOMPARE(rig.bar->height(), 194);
        testsupport::saveScreen(rig.bar, "title_bar_name_row");
    }
    rig.bar->setCurrentDevice(nullptr);
}

void TestTitleBar::testModeOnFreeRun_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("warns");
    QTest::newRow("free run") << "FreeRun" << true;
    QTest::newRow("continuous") << "Continuous" << false;
}

void TestTitleBar::testModeOnFreeRun()
{
    QFETCH(QString, trigger);
    QFETCH(bool, warns);
    Rig rig;
    const QString key = rig.readers.addGigE("TB0002", "127.0.0.32");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    QVERIFY(d->setParamEnumValue("TriggerType", trigger));
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    Boxes boxes;
    QSignalSpy pages(rig.bar, &CCustomTitleWidget::signalPushbuttonClicked);
    rig.ui()->btnTuneModel->click();
    QCOMPARE(pages.size(), 1);
    // The page is opened in both rows: the free run warning informs the user but does not stop the
    // change.
    QCOMPARE(pages.at(0).at(0).toInt(), 10);
    if (warns) {
        QCOMPARE(boxes.boxes.size(), 1);
        // The value is shown by its translated name, so the expected text is built through the
        // device and not written out.
        QCOMPARE(boxes.boxes[0].text,
                 QStringLiteral("Current TriggerType is ") +
                     d->translateChildName(QStringLiteral("TriggerType"), QStringLiteral("FreeRun")));
        QCOMPARE(boxes.boxes[0].icon, 2);
    } else {
        QVERIFY(boxes.boxes.isEmpty());
    }
    // Without a connected device the button does nothing.
    rig.readers.disconnectAll();
    // Drops the signal from the first click. One check at the end then covers both buttons.
    pages.clear();
    rig.ui()->btnTuneModel->click();
    rig.ui()->btnAutoTune->click();
    QVERIFY(pages.isEmpty());
}

void TestTitleBar::autoTuneUnsupported()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0003", "127.0.0.33");
    // Must come before the selection, because the device remembers whether tuning is available
    // from when it last probed the camera.
    rig.readers.camera(key)->setFeatureAvailable("AutoTune", false);
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    QVERIFY(!d->autoTuneAvailable());
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    QVERIFY(!rig.ui()->btnAutoTune->isEnabled());
    Boxes boxes;
    QSignalSpy pages(rig.bar, &CCustomTitleWidget::signalPushbuttonClicked);
    // The button is disabled here and would ignore a click. Calling the slot checks that it
    // refuses on its own account as well.
    rig.bar->on_btnAutoTune_clicked();
    QVERIFY(pages.isEmpty());
    QCOMPARE(boxes.texts(), QStringList{"DeviceVersion isn't support AutoTune !"});
    QCOMPARE(boxes.boxes[0].icon, 3);

    // A code-setting update probes the tuning nodes again.
    rig.readers.camera(key)->setFeatureAvailable("AutoTune", true);
    // Making the feature available on the camera is not enough, as the device still holds its old
    // answer. The message about BarCodeNumb is what makes it look again.
    CDeviceManager::instance()->on_Device_Param_Update(
        paramItem(d, QStringLiteral("BarCodeNumb"), true, true, new Corvan::Logic::InterParam));
    // The new probe may finish later, so the result is awaited before the slot is called a second
    // time.
    QTRY_VERIFY_WITH_TIMEOUT(d->autoTuneAvailable(), 5000);
    rig.bar->on_btnAutoTune_clicked();
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 11);
}

void TestTitleBar::enabling()
{
    Rig rig;
    const char* const entries[] = {"Statistics Enable", "Statistics Reset", "Image Save", "NTP",
                                   "FTP Mode",          "TFTP Mode",        "Export Config Picture"};
    for (const char* e : entries)
        QVERIFY2(!rig.entry(e)->isEnabled(), e);
    QVERIFY(!rig.ui()->btnFullParam->isEnabled());
    // These two entries do not depend on a device and stay usable without one.
    QVERIFY(rig.entry("SerialPort keyBoard")->isEnabled());
    QVERIFY(rig.entry("Install Driver")->isEnabled());

    const QString key = rig.readers.addGigE("TB0004", "127.0.0.34");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    for (const char* e : entries)
        QVERIFY2(rig.entry(e)->isEnabled(), e);
    QVERIFY(rig.ui()->btnFullParam->isEnabled());
    // The test mode button follows whether the device supports tuning, not just whether a device
    // is there.
    QCOMPARE(rig.ui()->btnTuneModel->isEnabled(), d->autoTuneAvailable());
    QVERIFY(rig.entry("Statistics Enable")->isChecked());

    d->closeDevice(true);
    // The bar hears of the close through a message that may arrive later. One entry is awaited;
    // the others are then expected to have changed with it.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.entry("Image Save")->isEnabled(), 5000);
    for (const char* e : entries)
        QVERIFY2(!rig.entry(e)->isEnabled(), e);
    QVERIFY(!rig.ui()->btnFullParam->isEnabled());
}

void TestTitleBar::sameDeviceDoesNothing()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0005", "127.0.0.35");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    // Disabled by hand as a marker: selecting a device enables this entry, so it stays disabled
    // only if the next call returns early.
    rig.entry("Image Save")->setEnabled(false);
    rig.bar->setCurrentDevice(d);
    QVERIFY(!rig.entry("Image Save")->isEnabled());
    // Going through null makes the following call a real change, and the marker disappears.
    rig.bar->setCurrentDevice(nullptr);
    rig.bar->setCurrentDevice(d);
    QVERIFY(rig.entry("Image Save")->isEnabled());
}

void TestTitleBar::messageFilter()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0006", "127.0.0.36");
    const QString other = rig.readers.addGigE("TB0007", "127.0.0.37");
    CRvDevicePtr d = rig.select(key);
    CRvDevicePtr o = rig.readers.connect(other);
    QVERIFY(d && o);
    // Lets messages from the two connections arrive before the spies exist, so they are not
    // counted.
    QCoreApplication::processEvents();
    QSignalSpy received(rig.bar, &CCustomTitleWidget::update_receive);
    QSignalSpy nameRow(rig.bar, &CCustomTitleWidget::sigUpdateDevNameLab);
    auto* m = CDeviceManager::instance();

    m->on_Device_Status_Changed(EN_MSG_CONNECTED, o); // not the current device
    m->on_Device_Param_Update(paramItem(d, QStringLiteral("ExposureTime"), true, true, nullptr));
    // Differs from the name the bar follows only in its small first letter, so the comparison of
    // names is case-sensitive.
    m->on_Device_Param_Update(paramItem(d, QStringLiteral("enableResultStatistics"), true, true, nullptr));
    m->on_Device_Status_Changed(EN_MSG_OPEN_BEGIN, d);
    // Four messages, none passed on: another device, a parameter the bar does not follow, a name
    // in the wrong case, and a status it ignores. The count of 2 below is reached without running
    // the event loop, so a passed message shows at once and this 0 is not merely early.
    QCOMPARE(received.size(), 0);
    m->on_Device_Param_Update(paramItem(d, QStringLiteral("TriggerSource"), true, true, nullptr));
    m->on_Device_Status_Changed(EN_MSG_STREAM_STOPPED, d);
    QCOMPARE(received.size(), 2);
    QCOMPARE(rig.bar->connectedCount(), 0);

    // A closed message of another device still shrinks the name row.
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    rig.ui()->btnTriggerSetting->click();
    QCOMPARE(rig.bar->height(), 194);
    received.clear();
    // The other device closes. The bar drops from 194 to 164 and announces the hidden name row,
    // yet update_receive stays silent and the expert model remains.
    o->closeDevice(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.bar->height(), 164, 5000);
    QVERIFY(nameRow.size() >= 1);
    QVERIFY(!nameRow.last().at(0).toBool());
    QCOMPARE(received.size(), 0);
    QCOMPARE(rig.bar->workModel(), 2);
}

void TestTitleBar::currentDeviceClosesInExpertModel()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0008", "127.0.0.38");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    bool statistics = false;
    QVERIFY(d->getParamBoolValue(QStringLiteral("EnableResultStatistics"), statistics));
    // Writes the opposite of the value just read, so the camera setting really changes and the
    // configuration counts as unsaved. That is the state in which leaving the expert model would
    // normally bring up the save question.
    QVERIFY(d->setParamBoolValue("EnableResultStatistics", !statistics)); // unsaved change
    QVERIFY(!d->isConfigSaved());
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    // Opens the five dialogs that belong to the device, to see them all closed along with it.
    rig.bar->onImageSaveSetting();
    rig.bar->onNTPModeSetting();
    rig.bar->onTFTPSetting();
    rig.entry("FTP Mode")->trigger();
    rig.ui()->btnLog->click();
    QVERIFY(rig.bar->ftpDialog()->isVisible());
    QVERIFY(rig.bar->tftpDialog()->isVisible());
    QVERIFY(rig.bar->settingDialog()->isVisible());
    QVERIFY(rig.bar->ntpDialog()->isVisible());
    QVERIFY(rig.bar->readCodeLog()->isVisible());
    Boxes boxes;
    // One list takes both signals so that their order can be checked. Models go in as they are and
    // button types with 100 added, which keeps them apart: 107 is button type 7.
    QList<int> order;
    QObject::connect(rig.bar, &CCustomTitleWidget::sigChangeModel, rig.bar, [&](EN_WORK_MODEL m) {
        order << m;
        rig.bar->changeModel(m);
    });
    QObject::connect(rig.bar, &CCustomTitleWidget::signalPushbuttonClicked, rig.bar,
                     [&](EN_BUTTON_TYPE t) { order << 100 + t; });
    d->closeDevice(true);
    // The normal model (0) is asked for first, then button type 7 is sent. Each comes exactly
    // once, as an extra signal would make the list longer.
    QTRY_COMPARE_WITH_TIMEOUT(order, (QList<int>{0, 107}), 5000);
    QVERIFY(boxes.boxes.isEmpty()); // no question: the device is gone
    QVERIFY(!rig.bar->settingDialog()->isVisible());
    QVERIFY(!rig.bar->ntpDialog()->isVisible());
    QVERIFY(!rig.bar->tftpDialog()->isVisible());
    QVERIFY(!rig.bar->ftpDialog()->isVisible());
    QVERIFY(!rig.bar->readCodeLog()->isVisible());
    QVERIFY(!rig.entry("Statistics Enable")->isEnabled());
    // 54 is reached because the handler above passes the requested model back to the bar.
    QCOMPARE(rig.bar->height(), 54);
}

void TestTitleBar::logDialogGetsDevice()
{
    Rig rig;
    rig.ui()->btnLog->click(); // no device yet: an empty list
    QVERIFY(rig.bar->readCodeLog()->isVisible());
    QCOMPARE(rig.bar->readCodeLog()->logList()->topLevelItemCount(), 0);
    rig.bar->readCodeLog()->close();

    const QString key = rig.readers.addGigE("TB0020", "127.0.0.60");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    // The log list in the form the camera delivers it: a count line, then one line per log with
    // time, length and name, each ended by a carriage return and line feed.
    const QByteArray list = "Count=2\r\nTime=1700000001&Len=12&Name=a.Log\r\nTime=1700000002&Len=20&Name=b.Log\r\n";
    // Has to be in place before the click, because the dialog reads the list when it is opened.
    // Two log lines give two rows.
    rig.readers.camera(key)->setBlock(0x30001, Corvan::Infra::TVector<uint8_t>(list.begin(), list.end()));
    rig.ui()->btnLog->click();
    QVERIFY(rig.bar->readCodeLog()->isVisible());
    QCOMPARE(rig.bar->readCodeLog()->logList()->topLevelItemCount(), 2);
    testsupport::saveScreen(rig.bar->readCodeLog(), "titlebar_codelog");
}

void TestTitleBar::oneKeyStartReachesPrompt()
{
    Rig rig;
    Boxes boxes;
    const QString key = rig.readers.addGigE("TB0021", "127.0.0.61");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    COneKeySetting* oneKey = rig.bar->oneKeySetting();
    QVERIFY(oneKey);
    // The two training dialogs are held differently: this one has no parent, while the OCR dialog
    // is a child of the bar.
    QVERIFY(!oneKey->parent()); // a window of its own
    QCOMPARE(rig.bar->ocrSetting()->parent(), rig.bar);

    QSignalSpy prompt(rig.bar, &CCustomTitleWidget::sig_TrainingStartPrompt);
    rig.bar->showOneKeySetting(d);
    QVERIFY(oneKey->isVisible());
    QCOMPARE(oneKey->device(), d);
    testsupport::saveScreen(oneKey, "titlebar_onekey");
    // Confirming sends one prompt with the device, the name AutoTune and false, and hides the
    // window. The signal is the only result checked; no tuning runs in this test.
    oneKey->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    QCOMPARE(prompt.size(), 1);
    QCOMPARE(prompt.first().at(0).value<CRvDevicePtr>(), d);
    QCOMPARE(prompt.first().at(1).toString(), QStringLiteral("AutoTune"));
    QCOMPARE(prompt.first().at(2).toBool(), false);
    QVERIFY(!oneKey->isVisible());
    QVERIFY(boxes.boxes.isEmpty());

    rig.bar->showOneKeySetting(CRvDevicePtr()); // no device: nothing shown
    QVERIFY(!oneKey->isVisible());
}

// Both ways in which a device can be reported as gone must close the dialogs.
void TestTitleBar::trainingDialogsCloseWithCurrentDevice_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("disconnected") << int(EN_MSG_DISCONNECTED);
    QTest::newRow("closed offline") << int(EN_MSG_CLOSED_OFFLINE);
}

void TestTitleBar::trainingDialogsCloseWithCurrentDevice()
{
    QFETCH(int, type);
    Rig rig;
    Boxes boxes;
    const QString key = rig.readers.addGigE("TB0022", "127.0.0.62");
    const QString other = rig.readers.addGigE("TB0023", "127.0.0.63");
    CRvDevicePtr d = rig.select(key);
    CRvDevicePtr o = rig.readers.connect(other);
    QVERIFY(d && o);
    // A precondition: the simulated reader must offer OCR, or the OCR entry used below would prove
    // nothing.
    QVERIFY(d->isOcrAvailable());
    // Messages left from connecting are handled before the dialogs open, so they cannot affect
    // them later.
    QCoreApplication::processEvents();

    rig.bar->showOneKeySetting(d);
    rig.entry("OCR Setting")->trigger();
    COcrSetting* ocr = rig.bar->ocrSetting();
    QVERIFY(rig.bar->oneKeySetting()->isVisible());
    QVERIFY(ocr->isVisible());
    testsupport::saveScreen(ocr, "titlebar_ocr");
    QSignalSpy progress(ocr, &COcrSetting::processValue);

    auto* m = CDeviceManager::instance();
    m->on_Device_Status_Changed(EN_MESSAGE_TYPE(type), o); // another device: both stay
    QCoreApplication::processEvents();
    QVERIFY(rig.bar->oneKeySetting()->isVisible());
    QVERIFY(ocr->isVisible());
    QCOMPARE(progress.size(), 0);

    // Only the message is sent; the camera itself is not closed. What closes the dialogs is
    // therefore the message type together with the current device.
    m->on_Device_Status_Changed(EN_MESSAGE_TYPE(type), d);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.bar->oneKeySetting()->isVisible(), 5000);
    QVERIFY(!ocr->isVisible());
    QVERIFY(!ocr->isUploading());
    // Hiding the dialog is not enough: its upload must have stopped and its server must be closed
    // too.
    QVERIFY(!ocr->serverOpen());
    QVERIFY(progress.size() >= 1); // stopped: progress back to 0
    QCOMPARE(progress.last().at(0).toInt(), 0);
    QVERIFY(boxes.boxes.isEmpty());
}

// With a boolean, the writable flag decides whether the entry is enabled and the value decides the
// tick. The valid flag makes no difference: the unavailable row ends enabled and ticked. Without a
// value the tick is removed. An integer is not understood and leaves the entry as it was.
void TestTitleBar::statisticsFollowUpdates_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value"); // -1 no value, 0/1 boolean, 2 an integer
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("bool off") << true << true << 0 << true << false;
    QTest::newRow("bool on") << true << true << 1 << true << true;
    QTest::newRow("read only, no value") << false << true << -1 << false << false;
    QTest::newRow("unavailable, bool on") << true << false << 1 << true << true;
    QTest::newRow("integer value") << true << true << 2 << false << true; // unchanged from the preset
}

void TestTitleBar::statisticsFollowUpdates()
{
    QFETCH(bool, writable);
    QFETCH(bool, valid);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(bool, ticked);
    Rig rig;
    const QString key = rig.readers.addGigE("TB0009", "127.0.0.39");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    QAction* enable = rig.entry("Statistics Enable");
    QAction* reset = rig.entry("Statistics Reset");
    // Selecting the device has already set these entries. The preset gives a known start, so that
    // "unchanged" can be told from "set again".
    enable->setEnabled(false); // preset: disabled, ticked
    enable->setChecked(true);
    reset->setEnabled(false);
    // Stays null for -1, the update without a value. Otherwise the object is made here and
    // paramItem() takes it over.
    Corvan::Logic::IProcessLogicParam* v = nullptr;
    if (value == 0 || value == 1)
        v = boolValue(value == 1);
    else if (value == 2)
        v = new Corvan::Logic::InterParam;
    QSignalSpy received(rig.bar, &CCustomTitleWidget::update_receive);
    CDeviceManager::instance()->on_Device_Param_Update(
        paramItem(d, QStringLiteral("EnableResultStatistics"), writable, valid, v));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
    // Lets anything still queued after the signal finish before the entries are read.
    QCoreApplication::processEvents();
    QCOMPARE(enable->isEnabled(), enabled);
    QCOMPARE(enable->isChecked(), ticked);
    // The reset is expected to follow the enabled state of the switch, not its tick: in the "bool
    // off" row it is still enabled.
    QCOMPARE(reset->isEnabled(), enabled);
}

// The two models save in different ways. G1 picks user set 1 as default, selects it and saves,
// while cancelling loads the Default set. G3 saves through its configuration index, and cancelling
// runs a recovery.
void TestTitleBar::savePrompt_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected"); // camera writes, in order
    QTest::newRow("G1 Ok") << "SimReader-G1.json" << "btnOK"
                           << QStringList{"UserSetDefault=UserSet1", "UserSetSelector=UserSet1", "UserSetSave()"};
    QTest::newRow("G1 Cancel") << "SimReader-G1.json" << "btnCancel"
                               << QStringList{"UserSetSelector=Default", "UserSetLoad()"};
    QTest::newRow("G3 Ok") << "SimReader-G3.json" << "btnOK" << QStringList{"ConfigIndex=0", "ConfigSave=true", "UserSetSave()"};
    QTest::newRow("G3 Cancel") << "SimReader-G3.json" << "btnCancel" << QStringList{"UserSetRecovery()"};
}

void TestTitleBar::savePrompt()
{
    QFETCH(QString, model);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    Rig rig;
    const QString key = rig.readers.addGigE("TB0010", "127.0.0.40", model.toLatin1().constData());
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    // Gives the camera a known default set. It is written before the log is cleared, so it cannot
    // be taken for one of the expected writes.
    QVERIFY(d->setParamEnumValue("UserSetDefault", QStringLiteral("Default")));
    // Marks the configuration as unsaved by hand, which is what makes checkSaveConfig() ask.
    d->setConfigSaved(false);
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    rig.readers.camera(key)->clearWriteLog();
    Boxes boxes;
    boxes.button = button;
    // True means the caller may go on. Both answers give it, since saving and going back to the
    // stored settings each leave nothing unsaved.
    QVERIFY(rig.bar->checkSaveConfig());
    QCOMPARE(boxes.texts(),
             QStringList{"The current configuration has not been saved. Do you want to save it?"});
    QCOMPARE(boxes.boxes[0].icon, 4);
    QVERIFY(d->isConfigSaved());
    const QStringList log = writeLog(rig.readers.camera(key));
    // Position of the last match. Each search starts after it, so the expected writes must come in
    // order but may have others between them. If the first is found at 1, the second is looked for
    // from 2 on.
    int at = -1;
    for (const QString& e : expected) {
        int found = -1;
        for (int i = at + 1; i < log.size(); ++i)
            if (log[i] == e) {
                found = i;
                break;
            }
        // found stays -1 when the entry does not occur after the previous one, and is then never
        // greater than at.
        QVERIFY2(found > at, qPrintable(e + " not in order in: " + log.join(", ")));
        at = found;
    }
    // Asked once per unsaved change.
    QVERIFY(rig.bar->checkSaveConfig());
    // The second call returned true without a box, so the count is still 1.
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestTitleBar::savePromptClosed()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0011", "127.0.0.41", "SimReader-G1.json");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    d->setConfigSaved(false);
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    rig.readers.camera(key)->clearWriteLog();
    Boxes boxes;
    // No button is named, so the question closes without an answer. That must count as staying,
    // not as Cancel, which would discard the changes.
    boxes.button.clear();
    QSignalSpy models(rig.bar, &CCustomTitleWidget::sigChangeModel);
    QSignalSpy closes(rig.bar, &CCustomTitleWidget::sig_CloseWnd);
    rig.ui()->btnExitConfig->click();
    rig.ui()->closeBtn->click();
    // Leaving the configuration and closing the window ask separately. The second question appears
    // because the first left the change unsaved.
    QCOMPARE(boxes.boxes.size(), 2);
    QVERIFY(models.isEmpty());
    QVERIFY(closes.isEmpty());
    QVERIFY(!d->isConfigSaved());
    // Neither saving nor loading was started on the camera.
    QVERIFY(writeLog(rig.readers.camera(key)).isEmpty());
    // Normal model: no question.
    rig.bar->changeModel(WORK_MODEL_NORMAL);
    rig.ui()->closeBtn->click();
    QCOMPARE(closes.size(), 1);
    // The configuration is still unsaved, yet no third box appears: the question belongs to the
    // configuration models only.
    QCOMPARE(boxes.boxes.size(), 2);
}

void TestTitleBar::saveRefused()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0012", "127.0.0.42", "SimReader-G1.json");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    // The camera refuses the last step of the G1 save, after the user has agreed to it.
    rig.readers.camera(key)->setFeatureWriteRefused("UserSetSave", true, 0);
    d->setConfigSaved(false);
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    Boxes boxes;
    QSignalSpy models(rig.bar, &CCustomTitleWidget::sigChangeModel);
    // False keeps the caller where it is. The first box is the question, the second reports the
    // failure, and the configuration stays marked as unsaved so that the change is not lost
    // silently.
    QVERIFY(!rig.bar->checkSaveConfig());
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[1].text, QStringLiteral("The configuration could not be saved on the camera."));
    QCOMPARE(boxes.boxes[1].icon, 3);
    QVERIFY(!d->isConfigSaved());
    // The exit button goes through the same check, fails again, and so asks for no change of
    // model.
    rig.ui()->btnExitConfig->click();
    QVERIFY(models.isEmpty());
    QCOMPARE(rig.bar->workModel(), 2);
}

void TestTitleBar::pageButtonsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << "english/tavrin_en.qm";
    QTest::newRow("chinese") << "chinese/tavrin_zh.qm";
}

// Every page button shows its whole text, at the narrowest the bar lets its window get
// and at the usual window widths: the gaps give way first.
void TestTitleBar::pageButtonsWhole()
{
    QFETCH(QString, language);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/") + language));
    // Installed before the rig is built, so the widgets take their texts in the chosen language.
    QCoreApplication::installTranslator(&translator);
    Rig rig;
    rig.bar->retranslateUi();
    // Shown because the loop below uses isVisible(), which is false for every widget in a window
    // that is not shown.
    rig.host->show();
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    const QList<QToolButton*> buttons{rig.ui()->btnExitConfig,         rig.ui()->btnScanSetting,
                                      rig.ui()->btnCodeReadingSetting, rig.ui()->btnCommunicationSetting,
                                      rig.ui()->btnTriggerSetting,     rig.ui()->btnOutputSetting,
                                      rig.ui()->btnCfgManagement,      rig.ui()->btnTuneModel,
                                      rig.ui()->btnAutoTune};
    // Measured after the language and the model are set, as both the texts and the visible buttons
    // decide how narrow the bar can get.
    const int narrowest = rig.bar->minimumSizeHint().width();
    QVERIFY2(narrowest <= 1024, qPrintable(QString::number(narrowest)));
    for (int width : {narrowest, 1200, 1400}) {
        rig.bar->resize(width, rig.bar->height());
        // Applies the new layout at once. Otherwise the positions read below could still be those
        // of the previous width.
        rig.bar->layout()->activate();
        int right = 0;
        for (QToolButton* b : buttons) {
            const QString what = QString("%1 at %2: %3").arg(b->objectName()).arg(width).arg(b->text());
            QVERIFY2(b->isVisible(), qPrintable(what));
            // The size hint is the room the button asks for its text and icon, so a smaller width
            // would cut the text.
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what));
            // right is the end of the previous button. If one starts at 10 and is 90 wide, the
            // next must start at 100 or later.
            QVERIFY2(b->x() >= right, qPrintable(what)); // in order, none over another
            right = b->x() + b->width();
        }
        QVERIFY(right <= width);
        testsupport::saveScreen(rig.bar, QString("title_bar_whole_%1_%2").arg(QTest::currentDataTag()).arg(width));
    }
    // Later tests compare with the untranslated texts, so the translation must not stay installed.
    QCoreApplication::removeTranslator(&translator);
}

// A menu button clicked, its menu left by the pointer and closed: the button looks as the
// others do again, without the pointer passing over it.
void TestTitleBar::menuButtonsLoseTheirHoverWithTheMenu()
{
    Rig rig;
    rig.host->show();
    // Pointer movements need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
    const QList<QToolButton*> buttons{rig.ui()->btnTool, rig.ui()->btnConfig, rig.ui()->btnSystem, rig.ui()->btnHelp};
    for (QToolButton* button : buttons) {
        // Taken before the pointer reaches the button. It is the picture the button must return
        // to.
        const QImage idle = button->grab().toImage();
        QTest::mouseMove(button, button->rect().center());
        QTRY_VERIFY(button->underMouse());
        QMenu* shown = nullptr;
        // Queued before the click, because click() does not return until the menu is closed. The
        // function runs while the menu is open and closes it.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!shown)
                return;
            // Into the menu, then away from it and the button, and the menu closes.
            QTest::mouseMove(shown, shown->rect().center());
            // A point in the host window away from the button, so the button has no reason of its
            // own to look hovered afterwards.
            QCursor::setPos(rig.host->mapToGlobal(QPoint(700, 200)));
            shown->close();
        });
        button->click();
        // Still null if no menu was open when the timer ran.
        QVERIFY2(shown, qPrintable(button->objectName()));
        QVERIFY2(!button->underMouse(), qPrintable(button->objectName()));
        testsupport::saveScreen(rig.bar, QStringLiteral("title_bar_after_menu_") + button->objectName());
        // Compares the pictures pixel by pixel, so any trace of the hover or pressed look fails.
        QCOMPARE(button->grab().toImage(), idle);
    }
}

// A box opened from a menu entry: while it is up, the button of that menu looks as the
// others do (the pointer went to the entry, not back to the button).
void TestTitleBar::menuButtonIsNotLitUnderABoxFromItsMenu()
{
    Rig rig;
    rig.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.host.get()));
    QToolButton* button = rig.ui()->btnSystem;
    const QImage idle = button->grab().toImage();
    QTest::mouseMove(button, button->rect().center());
    QTRY_VERIFY(button->underMouse());
    // Both start with the failing values, so the test cannot pass if the box never opens.
    bool underMouse = true, lookedIdle = false;
    int boxes = 0;
    // Runs while the box is up, the only time the look of the button matters here. The results are
    // stored and checked after the click, because QVERIFY leaves with a plain return, which a
    // function returning int cannot use.
    tavrin::ScopedDialogAnswerer answer([&](QDialog*) {
        ++boxes;
        underMouse = button->underMouse();
        lookedIdle = button->grab().toImage() == idle;
        testsupport::saveScreen(rig.bar, QStringLiteral("title_bar_under_box"));
        return int(QDialog::Rejected);
    });
    QAction* install = rig.entry("Install Driver");
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!shown)
            return;
        // The pointer onto the entry, and a click there.
        const QPoint at = shown->actionGeometry(install).center();
        QTest::mouseMove(shown, at);
        QCursor::setPos(shown->mapToGlobal(at));
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, at);
    });
    // Holds until the menu has closed. The timer queued above then clicks the entry, and the box
    // it opens is answered by the handler.
    button->click();
    QCOMPARE(boxes, 1);
    QVERIFY(!underMouse);
    QVERIFY(lookedIdle);
}

void TestTitleBar::screens()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TB0013", "127.0.0.43", "SimReader-G3.json", "Line7");
    QVERIFY(rig.select(key));
    rig.host->show();
    // A fixed width keeps the pictures comparable from one run to the next.
    rig.bar->resize(1400, rig.bar->height());
    testsupport::saveScreen(rig.bar, "title_bar_model0");
    rig.bar->changeModel(WORK_MODEL_QUICK);
    testsupport::saveScreen(rig.bar, "title_bar_model1");
    rig.bar->changeModel(WORK_MODEL_EXPERT);
    // Chosen because this page has the row with the device name, so the picture shows the bar at
    // its tallest.
    rig.ui()->btnCommunicationSetting->click();
    testsupport::saveScreen(rig.bar, "title_bar_model2");
    for (const char* name : {"Tool", "Config", "System", "Help", "Statistics", "Time Set", "Lock", "AutoRun",
                             "language", "History Record"}) {
        QMenu* m = rig.bar->menu(QLatin1String(name));
        QVERIFY(m);
        // popup() returns at once, unlike opening a menu by its button, so the loop can take the
        // picture and hide the menu itself.
        m->popup(QPoint(0, 0));
        QTRY_VERIFY(m->isVisible());
        // Spaces become underscores in the file name: Time Set is saved as
        // title_bar_menu_Time_Set.
        testsupport::saveScreen(m, QStringLiteral("title_bar_menu_") + QString(name).replace(' ', '_'));
        m->hide();
    }
}

QTEST_MAIN(TestTitleBar)
#include "tst_title_bar.moc"
