#include "UnitMainWindow/CustomTitleWidget.h"

#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/ExportParamToPicDialog.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitClientSetting/OcrSetting.h"
#include "UnitClientSetting/OneKeySetting.h"
#include "UnitHistoryWidget/ReadCodeLogDialog.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Utils/ChildProcess.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QGuiApplication>
#include <QToolButton>

#include <cstring>

namespace {

const char* const kStatisticsParam = "EnableResultStatistics";

QString boxed(const QString& text) { return QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"); }

} // namespace

STitleBarSystem STitleBarSystem::system()
{
    STitleBarSystem s;
    s.startDetached = [](const QString& program, const QStringList& arguments) {
        // Started on a launcher thread; a failed start is only logged.
        return tavrin::startDetachedProcess(program, arguments, QFileInfo(program).absolutePath());
    };
    s.checkDriverVersion = [] { return CheckDriverVersion(); };
    s.installDriver = [] { return installGigEDriver(); };
    s.uninstallDriver = [] { return uninstallGigEDriver(); };
    return s;
}

namespace {
// A dialog made after the language was chosen takes its texts at once.
template <typename Dialog> Dialog* translated(Dialog* dialog)
{
    dialog->retranslateUi();
    return dialog;
}
} // namespace

CCustomTitleWidget::CCustomTitleWidget(QWidget* parent, CConfiguration* config)
    : QWidget(parent),
      CObserver(QStringLiteral("CCustomTitleWidget"),
                messageSet({EN_MSG_CONNECTED, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE, EN_MSG_STREAM_STARTED,
                            EN_MSG_STREAM_STOPPED, EN_MSG_ACCESS_CHANGED, EN_MSG_PARAM_UPDATE})),
      m_config(config ? config : CConfiguration::instance()),
      m_system(STitleBarSystem::system()),
      ui(new Form),
      m_mainWindow(parent),
      m_settingDlg([this] { return translated(new CSettingDlg(this, m_config)); }),
      m_ntpDlg([this] { return translated(new NTPDialog(this)); }),
      m_ftpDlg([this] { return translated(new FtpDialog(this)); }),
      m_logDlg([this] { return translated(new readCodeLogDialog(this)); }),
      m_tftpDlg([this] { return translated(new TFTPDialog(this)); }),
      m_exportDlg([this] { return translated(new ExportParamToPicDialog(this, m_config)); }),
      m_loginDlg([this] { return translated(new CLoginDlg(this, m_config)); }),
      m_oneKeySetting([this] {
          // A top-level window of its own.
          auto* setting = translated(new COneKeySetting());
          connect(setting, &COneKeySetting::sig_TrainingStart, this, &CCustomTitleWidget::sig_TrainingStartPrompt);
          return setting;
      }),
      m_ocrSetting([this] { return translated(new COcrSetting(this)); })
{
    registerWorkModelMetaTypes();
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    ui->setupUi(this);

    m_watchedParams << QStringLiteral("EnableResultStatistics") << QStringLiteral("ImageSource")
                    << QStringLiteral("TriggerType") << QStringLiteral("WorkMode") << QStringLiteral("TriggerSource")
                    << QStringLiteral("BarCodeNumb") << QStringLiteral("MatrixCodeNumb")
                    << QStringLiteral("BarCodeEnable") << QStringLiteral("MatrixCodeEnable");

    buildMenus();
    ui->shipingBtn->hide();
    ui->frame_tool->hide();
    updateButtonState(EN_MSG_DISCONNECTED);

    connect(ui->maxBtn, &QToolButton::clicked, this, &CCustomTitleWidget::signalMaxClicked);
    connect(ui->minBtn, &QToolButton::clicked, this, &CCustomTitleWidget::signalMinClicked);
    connect(ui->shipingBtn, &QToolButton::clicked, this, &CCustomTitleWidget::signalShipClicked);
    connect(ui->closeBtn, &QToolButton::clicked, this, &CCustomTitleWidget::on_CloseWnd);
    connect(ui->btnTool, &QToolButton::clicked, this, &CCustomTitleWidget::onToolClicked);
    connect(ui->btnLog, &QToolButton::clicked, this, &CCustomTitleWidget::onLogClicked);
    connect(ui->btnConfig, &QToolButton::clicked, this, &CCustomTitleWidget::onStatisticsClicked);
    connect(ui->btnSystem, &QToolButton::clicked, this, &CCustomTitleWidget::onSystemClicked);
    connect(ui->btnHelp, &QToolButton::clicked, this, &CCustomTitleWidget::onHelpClicked);
    connect(this, &CCustomTitleWidget::sigUpdateDevNameLab, this, &CCustomTitleWidget::onDeviceNameRow);
    connect(this, &CCustomTitleWidget::update_receive, this, &CCustomTitleWidget::OnUpdateReceive,
            Qt::QueuedConnection);
    connect(this, &CCustomTitleWidget::signalPushbuttonClicked, this,
            [this](EN_BUTTON_TYPE type) { m_lastPageButton = type; });
    connect(this, &CCustomTitleWidget::sigChooseDevice, this, &CCustomTitleWidget::onChooseDevice);
    retranslateUi();

    CDeviceManager::instance()->attach(this);
}

CCustomTitleWidget::~CCustomTitleWidget()
{
    CDeviceManager::detachIfAlive(this);
    m_settingDlg.reset();
    m_ntpDlg.reset();
    m_tftpDlg.reset();
    m_ftpDlg.reset();
    m_exportDlg.reset();
    m_loginDlg.reset();
    closeTrainingDialogs();
    m_oneKeySetting.reset(); // no parent
    delete ui;
}

QAction* CCustomTitleWidget::addEntry(QMenu* menu, const char* text, bool checkable)
{
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(text));
    a->setCheckable(checkable);
    menu->addAction(a);
    m_actions.insert(QLatin1String(text), a);
    return a;
}

void CCustomTitleWidget::buildMenus()
{
    auto makeMenu = [this](const char* name, QWidget* parent) {
        auto* m = new QMenu(parent);
        m->setObjectName(QLatin1String(name));
        m_menus.insert(QLatin1String(name), m);
        return m;
    };
    using Self = CCustomTitleWidget;

    // Tool
    QMenu* tool = makeMenu("Tool", this);
    connect(addEntry(tool, "Camera Tool", false), &QAction::triggered, this, &Self::onCameraTool);
    connect(addEntry(tool, "OCR Setting", false), &QAction::triggered, this, &Self::onOcrSetting);
    refreshCameraToolEntry();

    // Config
    QMenu* config = makeMenu("Config", this);
    QMenu* history = makeMenu("History Record", config);
    config->addMenu(history);
    QAction* a = addEntry(history, "Single Detect Time Show Enable", true);
    a->setChecked(m_config->singleDetectTimeShowEnable);
    connect(a, &QAction::triggered, this, &Self::on_singleDetectTimeShowEnableTriggered);

    QMenu* statistics = makeMenu("Statistics", config);
    config->addMenu(statistics);
    a = addEntry(statistics, "Statistics Partial Success", true);
    a->setChecked(m_config->statisticPartialSuccess != 0);
    connect(a, &QAction::triggered, this, &Self::on_statisticsPartial);
    a = addEntry(statistics, "Statistics Enable", true);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &Self::on_statisticsEnableTriggered);
    a = addEntry(statistics, "Statistics Reset", false);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &Self::on_statisticsResetTriggered);

    QMenu* timeSet = makeMenu("Time Set", config);
    config->addMenu(timeSet);
    a = addEntry(timeSet, "NTP", false);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &Self::onNTPModeSetting);
    a = addEntry(timeSet, "NTP Sync Once", false);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &Self::onNtpSyncOnce);
    a = addEntry(timeSet, "Connected Auto Time Sync", true);
    a->setChecked(m_config->isConSetCameraTimeEnable);
    connect(a, &QAction::triggered, this, &Self::onConnectedSetCameraTime);
    a = addEntry(timeSet, "Use Camera Time", true);
    a->setChecked(m_config->isUseCameraTimeEnable());
    connect(a, &QAction::triggered, this, &Self::onUseCameraTime);

    a = addEntry(config, "Discover the standard camera", true);
    const std::shared_ptr<const SDiscoverySettings> discovery = m_config->discoverySettings();
    a->setChecked(!discovery->discoveryName.isEmpty());
    a->setVisible(discovery->vendorTypes.isEmpty());
    connect(a, &QAction::triggered, this, &Self::onDiscoverNoStandardDev);
    a = addEntry(config, "Discover the general camera", true);
    a->setChecked(discovery->vendorTypes.contains(QLatin1String("General")));
    a->setVisible(!discovery->vendorTypes.isEmpty());
    connect(a, &QAction::triggered, this, &Self::onDiscoverGeneralDev);
    a = addEntry(config, "Auto reconnect", true);
    a->setChecked(m_config->autoReconnect != QLatin1String("NO"));
    connect(a, &QAction::triggered, this, &Self::onAutoReconnect);

    a = addEntry(config, "Export Config Picture", false);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, &Self::onExportConfigPicture);
    QMenu* lock = makeMenu("Lock", config);
    config->addMenu(lock);
    connect(addEntry(lock, "Interface Lock", false), &QAction::triggered, this, &Self::onInterfaceLock);
    a = addEntry(lock, "Config Lock", true);
    a->setChecked(m_config->configLock);
    connect(a, &QAction::triggered, this, &Self::onConfigLock);
    connect(addEntry(lock, "Change Config Password", false), &QAction::triggered, this,
            &Self::onChangeConfigPassword);
    connect(m_config, &CConfiguration::signalConfigLockChanged, this,
            [this](bool locked) { action(QStringLiteral("Config Lock"))->setChecked(locked); });

    // System
    QMenu* system = makeMenu("System", this);
    a = addEntry(system, "Image Save", false);
    connect(a, &QAction::triggered, this, &Self::onImageSaveSetting);
    a = addEntry(system, "FTP Mode", false);
    connect(a, &QAction::triggered, this, &Self::onFtpMode);
    a = addEntry(system, "TFTP Mode", false);
    connect(a, &QAction::triggered, this, &Self::onTFTPSetting);
    connect(addEntry(system, "SerialPort keyBoard", false), &QAction::triggered, this, &Self::onKeyboardProgram);
    connect(addEntry(system, "Install Driver", false), &QAction::triggered, this, &Self::onInstallDriver);

    // Help
    QMenu* help = makeMenu("Help", this);
    QMenu* autoRun = makeMenu("AutoRun", help);
    help->addMenu(autoRun);
    m_autoRunGroup = new QActionGroup(this);
    m_autoRunGroup->setExclusive(true);
    QAction* open = addEntry(autoRun, "Open", true);
    QAction* close = addEntry(autoRun, "Close", true);
    m_autoRunGroup->addAction(open);
    m_autoRunGroup->addAction(close);
    (CAppSettings::instance().autoRun() != 0 ? open : close)->setChecked(true);
    connect(open, &QAction::triggered, this, &Self::onActionAutoRunOpen);
    connect(close, &QAction::triggered, this, &Self::onActionAutoRunClose);

    QMenu* language = makeMenu("language", help);
    help->addMenu(language);
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    QAction* chinese = addEntry(language, "Chinese", true);
    QAction* english = addEntry(language, "English", true);
    m_languageGroup->addAction(chinese);
    m_languageGroup->addAction(english);
    if (m_config->languageCode == 0)
        chinese->setChecked(true);
    else if (m_config->languageCode == 1)
        english->setChecked(true);
    connect(chinese, &QAction::triggered, this, &Self::onActionLangChs);
    connect(english, &QAction::triggered, this, &Self::onActionLangEng);

    connect(addEntry(help, "Context Help", false), &QAction::triggered, this, &Self::signalContextHelp);
    connect(addEntry(help, "About", false), &QAction::triggered, this, &Self::onActionAboutTriggered);
}

CSettingDlg* CCustomTitleWidget::settingDialog() const { return m_settingDlg.get(); }

ExportParamToPicDialog* CCustomTitleWidget::exportDialog() const { return m_exportDlg.get(); }

CLoginDlg* CCustomTitleWidget::loginDialog() const { return m_loginDlg.get(); }

NTPDialog* CCustomTitleWidget::ntpDialog() const { return m_ntpDlg.get(); }

TFTPDialog* CCustomTitleWidget::tftpDialog() const { return m_tftpDlg.get(); }

FtpDialog* CCustomTitleWidget::ftpDialog() const { return m_ftpDlg.get(); }

readCodeLogDialog* CCustomTitleWidget::readCodeLog() const { return m_logDlg.get(); }

COneKeySetting* CCustomTitleWidget::oneKeySetting() const { return m_oneKeySetting.get(); }

COcrSetting* CCustomTitleWidget::ocrSetting() const { return m_ocrSetting.get(); }

QMenu* CCustomTitleWidget::menu(const QString& name) const { return m_menus.value(name); }

QAction* CCustomTitleWidget::action(const QString& name) const { return m_actions.value(name); }

CRvDevicePtr CCustomTitleWidget::currentDevice() const
{
    QMutexLocker l(&m_deviceLock);
    return m_currentDevice;
}

QString CCustomTitleWidget::programFolder() const
{
    return QDir::cleanPath(m_config->programFolder());
}

QString CCustomTitleWidget::cameraToolFileName() { return QStringLiteral("CameraTool"); }

QString CCustomTitleWidget::keyboardProgramFileName() { return QStringLiteral("Wendax"); }

// --- retranslation -------------------------------------------------------------

void CCustomTitleWidget::retranslateUi()
{
    ui->retranslateUi(this);
    const auto retranslate = [](auto* dialog) { dialog->retranslateUi(); };
    m_settingDlg.ifMade(retranslate);
    m_ntpDlg.ifMade(retranslate);
    m_tftpDlg.ifMade(retranslate);
    m_exportDlg.ifMade(retranslate);
    m_loginDlg.ifMade(retranslate);
    retranslateMenus();
    m_ftpDlg.ifMade(retranslate);
    m_logDlg.ifMade(retranslate);
    m_oneKeySetting.ifMade(retranslate);
    m_ocrSetting.ifMade(retranslate);
    ui->btn_quickMode->setText(tr("Quick"));
    ui->btn_ExpertMode->setText(tr("Expert"));
    ui->minBtn->setToolTip(tr("Min"));
    ui->closeBtn->setToolTip(tr("Close"));
    ui->maxBtn->setToolTip(tr("Max"));
    ui->shipingBtn->setToolTip(tr("Normal"));
    updateDisabledTips();
}

void CCustomTitleWidget::retranslateMenus()
{
    // The texts are listed for the translation tools; the key is the untranslated text.
    static const char* const texts[] = {
        QT_TR_NOOP("Camera Tool"), QT_TR_NOOP("OCR Setting"), QT_TR_NOOP("History Record"),
        QT_TR_NOOP("Single Detect Time Show Enable"), QT_TR_NOOP("Statistics"),
        QT_TR_NOOP("Statistics Partial Success"), QT_TR_NOOP("Statistics Enable"), QT_TR_NOOP("Statistics Reset"),
        QT_TR_NOOP("Time Set"), QT_TR_NOOP("NTP"), QT_TR_NOOP("NTP Sync Once"),
        QT_TR_NOOP("Connected Auto Time Sync"), QT_TR_NOOP("Use Camera Time"),
        QT_TR_NOOP("Discover the standard camera"), QT_TR_NOOP("Discover the general camera"),
        QT_TR_NOOP("Auto reconnect"), QT_TR_NOOP("Export Config Picture"), QT_TR_NOOP("Lock"),
        QT_TR_NOOP("Interface Lock"), QT_TR_NOOP("Config Lock"), QT_TR_NOOP("Change Config Password"),
        QT_TR_NOOP("Image Save"), QT_TR_NOOP("FTP Mode"), QT_TR_NOOP("TFTP Mode"), QT_TR_NOOP("SerialPort keyBoard"),
        QT_TR_NOOP("Install Driver"), QT_TR_NOOP("Help"), QT_TR_NOOP("AutoRun"), QT_TR_NOOP("Open"),
        QT_TR_NOOP("Close"), QT_TR_NOOP("language"), QT_TR_NOOP("Chinese"), QT_TR_NOOP("English"),
        QT_TR_NOOP("Context Help"), QT_TR_NOOP("About")};
    Q_UNUSED(texts);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setText(tr(it.key().toUtf8().constData()));
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        it.value()->setTitle(tr(it.key().toUtf8().constData()));
}

// --- menus -----------------------------------------------------------------------

void CCustomTitleWidget::popUp(QMenu* menu, QWidget* button) { menu->exec(button->mapToGlobal(QPoint(0, 25))); }

void CCustomTitleWidget::onToolClicked()
{
    refreshCameraToolEntry();
    popUp(m_menus.value(QStringLiteral("Tool")), ui->btnTool);
}

void CCustomTitleWidget::onStatisticsClicked() { popUp(m_menus.value(QStringLiteral("Config")), ui->btnConfig); }

void CCustomTitleWidget::onSystemClicked() { popUp(m_menus.value(QStringLiteral("System")), ui->btnSystem); }

void CCustomTitleWidget::onHelpClicked() { popUp(m_menus.value(QStringLiteral("Help")), ui->btnHelp); }

void CCustomTitleWidget::onLogClicked() { showReadCodeLog(); }

void CCustomTitleWidget::onActionLangEng() { emit signalLanChanged(1); }

void CCustomTitleWidget::onActionLangChs() { emit signalLanChanged(0); }

void CCustomTitleWidget::onActionAutoRunOpen() { emit signalAutoRunChanged(true); }

void CCustomTitleWidget::onActionAutoRunClose() { emit signalAutoRunChanged(false); }

void CCustomTitleWidget::onChooseDevice() { ChooseDeviceDialog::getInstance()->showDialog(); }

// --- dialogs -------------------------------------------------------------------------

void CCustomTitleWidget::showReadCodeLog()
{
    readCodeLog()->show();
    if (const CRvDevicePtr device = currentDevice())
        m_logDlg.get()->setDevice(device);
}

void CCustomTitleWidget::showFtpDialog() { ftpDialog()->show(); }

void CCustomTitleWidget::showTftpDialog()
{
    tftpDialog()->setDevice(currentDevice());
    m_tftpDlg.get()->show();
}

void CCustomTitleWidget::setOcrDevice(const CRvDevicePtr& device)
{
    if (auto* made = m_ocrSetting.made())
        made->setDevice(device);
}

void CCustomTitleWidget::closeTrainingDialogs()
{
    if (auto* made = m_oneKeySetting.made()) {
        tavrin::closeDialogsOf(made);
        made->close();
    }
    if (auto* made = m_ocrSetting.made()) {
        tavrin::closeDialogsOf(made);
        made->stopAndClose();
    }
}

void CCustomTitleWidget::showOneKeySetting(CRvDevicePtr device)
{
    if (!device)
        return;
    oneKeySetting()->setDevice(device);
    m_oneKeySetting.get()->LoadData();
    m_oneKeySetting.get()->show();
    m_oneKeySetting.get()->raise();
}

void CCustomTitleWidget::onOcrSetting()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device || !device->isOcrAvailable())
        return;
    ocrSetting()->setDevice(device);
    m_ocrSetting.get()->show();
}

void CCustomTitleWidget::onFtpMode() { showFtpDialog(); }

CRvDevicePtr CCustomTitleWidget::connectedDevice() const
{
    CRvDevicePtr device = currentDevice();
    return device && device->isConnected() ? device : CRvDevicePtr();
}

void CCustomTitleWidget::onNTPModeSetting()
{
    if (const CRvDevicePtr device = connectedDevice()) {
        ntpDialog()->setDevice(device);
        m_ntpDlg.get()->show();
    }
}

void CCustomTitleWidget::onNtpSyncOnce()
{
    const CRvDevicePtr device = currentDevice();
    ntpDialog()->hide();
    if (device)
        m_ntpDlg.get()->setDevice(device);
    m_ntpDlg.get()->ntpTriggerOnce();
}

void CCustomTitleWidget::onTFTPSetting()
{
    if (connectedDevice())
        showTftpDialog();
}

void CCustomTitleWidget::onImageSaveSetting()
{
    settingDialog()->setDevice(currentDevice());
    m_settingDlg.get()->show();
}

void CCustomTitleWidget::onExportConfigPicture()
{
    if (const CRvDevicePtr device = connectedDevice()) {
        exportDialog()->setDevice(device);
        m_exportDlg.get()->show();
    }
}

void CCustomTitleWidget::onInterfaceLock()
{
    if (showMessageBox(boxed(tr("Lock the interface?")), this, tavrin::MsgOk | tavrin::MsgCancel,
                       tavrin::MsgQuestion) != tavrin::MsgOk)
        return;
    tavrin::execModal(loginDialog());
}

void CCustomTitleWidget::onConfigLock(bool ticked)
{
    QAction* entry = action(QStringLiteral("Config Lock"));
    if (ticked) {
        if (!m_config->hasUserPassword()) {
            CConfigLockDlg dialog(nullptr, m_config);
            dialog.setDialogMode(2);
            if (tavrin::execModal(&dialog) != QDialog::Accepted || !m_config->hasUserPassword()) {
                entry->setChecked(false);
                return;
            }
        }
        m_config->configLock = true;
        m_config->saveLoginInfo();
        emit m_config->signalConfigLockChanged(true);
        return;
    }
    CConfigLockDlg dialog(nullptr, m_config);
    dialog.setDialogMode(0);
    if (tavrin::execModal(&dialog) != QDialog::Accepted) {
        entry->setChecked(m_config->configLock);
        return;
    }
    emit m_config->signalConfigLockChanged(false);
}

void CCustomTitleWidget::onChangeConfigPassword()
{
    CConfigLockDlg dialog(nullptr, m_config);
    dialog.setDialogMode(3);
    tavrin::execModal(&dialog);
}

void CCustomTitleWidget::closeDeviceDialogs()
{
    // Dialogs not made yet are skipped; a message box or file dialog open on one is rejected first.
    for (QDialog* dialog : std::initializer_list<QDialog*>{m_settingDlg.made(), m_tftpDlg.made(), m_ntpDlg.made(),
                                                           m_ftpDlg.made(), m_logDlg.made(), m_exportDlg.made()}) {
        if (!dialog)
            continue;
        tavrin::closeDialogsOf(dialog);
        dialog->close();
    }
    closeTrainingDialogs();
}

// --- work model and page buttons ------------------------------------------------------

void CCustomTitleWidget::settleHeight()
{
    if (m_workModel == WORK_MODEL_NORMAL)
        return;
    setFixedHeight(164);
    ui->label_DeviceName->hide();
    QWidget::update();
}

void CCustomTitleWidget::changeModel(EN_WORK_MODEL model)
{
    m_workModel = model;
    setFixedHeight(164);
    // The page of a former model is not the current page any more: only the page the
    // new model opens is drawn as selected (the quick model opens one without a button).
    if (QAbstractButton* former = ui->buttonGroup->checkedButton()) {
        ui->buttonGroup->setExclusive(false);
        former->setChecked(false);
        ui->buttonGroup->setExclusive(true);
    }
    switch (model) {
    case WORK_MODEL_NORMAL:
        ui->frame_tool->hide();
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->btnFullParam->hide();
        setFixedHeight(54);
        break;
    case WORK_MODEL_QUICK:
        ui->btn_ExpertMode->show();
        ui->frame_tool->show();
        ui->btn_quickMode->hide();
        ui->btnScanSetting->hide();
        ui->btnCodeReadingSetting->hide();
        ui->btnOutputSetting->hide();
        ui->btnFullParam->hide();
        break;
    case WORK_MODEL_EXPERT: {
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->frame_tool->show();
        for (QToolButton* b : {ui->btnScanSetting, ui->btnCodeReadingSetting, ui->btnTriggerSetting,
                               ui->btnOutputSetting, ui->btnCommunicationSetting, ui->btnCfgManagement})
            b->show();
        const CRvDevicePtr device = currentDevice();
        if (device && device->isConnected())
            ui->btnTuneModel->setVisible(device->isPropertyImplemented("DeviceRunningMode"));
        ui->btnFullParam->show();
        ui->btnScanSetting->setChecked(true);
        break;
    }
    case WORK_MODEL_MULTI_DEVICE:
        ui->btn_quickMode->hide();
        ui->btn_ExpertMode->hide();
        ui->frame_tool->show();
        ui->btnScanSetting->show();
        ui->btnCodeReadingSetting->show();
        ui->btnOutputSetting->show();
        ui->btnScanSetting->setChecked(true);
        ui->btnFullParam->show();
        break;
    default:
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::changeModel", "[ERROR]Unknown mode!");
        break;
    }
    settleHeight();
}

void CCustomTitleWidget::on_btn_quickMode_clicked()
{
    emit sigChangeModel(WORK_MODEL_QUICK);
    ui->btn_quickMode->hide();
    ui->btn_ExpertMode->show();
}

void CCustomTitleWidget::on_btn_ExpertMode_clicked()
{
    emit sigChangeModel(WORK_MODEL_EXPERT);
    ui->btn_quickMode->show();
    ui->btn_ExpertMode->hide();
}

void CCustomTitleWidget::on_btnScanSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_SCAN_SETTING);
    settleHeight();
}

void CCustomTitleWidget::on_btnCodeReadingSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_CODE_READING_SETTING);
    settleHeight();
}

void CCustomTitleWidget::on_btnCommunicationSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_COMMUNICATION_SETTING);
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnTriggerSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_TRIGGER_SETTING);
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnOutputSetting_clicked()
{
    emit signalPushbuttonClicked(BUTTON_OUTPUT_SETTING);
    onDeviceNameRow(true);
}

void CCustomTitleWidget::on_btnCfgManagement_clicked()
{
    emit signalPushbuttonClicked(BUTTON_CFG_MANAGEMENT);
    settleHeight();
}

void CCustomTitleWidget::on_btnFullParam_clicked()
{
    emit signalPushbuttonClicked(BUTTON_FULL_PARAM);
    settleHeight();
}

void CCustomTitleWidget::on_btnExitConfig_clicked()
{
    // Exit Setting is an action, not a page: it never stays drawn as selected.
    ui->btnExitConfig->setChecked(false);
    if (!checkSaveConfig())
        return;
    emit sigChangeModel(WORK_MODEL_NORMAL);
    emit signalPushbuttonClicked(BUTTON_EXIT_CONFIG);
}

void CCustomTitleWidget::on_btnTuneModel_clicked()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return;
    QString symbol;
    if (device->getParamEnumValue(QStringLiteral("TriggerType"), symbol) && symbol == QLatin1String("FreeRun")) {
        const QString text = tr("Current TriggerType is ") +
                             device->translateChildName(QStringLiteral("TriggerType"), QStringLiteral("FreeRun"))
                                 .toHtmlEscaped();
        showMessageBox(boxed(text), this, tavrin::MsgOk, tavrin::MsgWarning);
    }
    emit signalPushbuttonClicked(BUTTON_TUNE_MODEL);
}

void CCustomTitleWidget::on_btnAutoTune_clicked()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return;
    if (device->autoTuneAvailable()) {
        emit signalPushbuttonClicked(BUTTON_AUTO_TUNE);
        return;
    }
    showMessageBox(boxed(tr("DeviceVersion isn't support AutoTune !")), this, tavrin::MsgOk, tavrin::MsgCritical);
}

void CCustomTitleWidget::onDeviceNameRow(bool show)
{
    if (m_workModel == WORK_MODEL_NORMAL)
        return;
    if (show) {
        const CRvDevicePtr device = currentDevice();
        QString name;
        if (device && device->isConnected())
            device->generateDeviceNameByUserID(name);
        ui->label_DeviceName->setText(name);
        setFixedHeight(194);
    } else {
        setFixedHeight(164);
    }
    ui->label_DeviceName->setVisible(show);
    QWidget::update();
}

// --- device ------------------------------------------------------------------------------

void CCustomTitleWidget::setCurrentDevice(CRvDevicePtr device)
{
    {
        QMutexLocker l(&m_deviceLock);
        if (device == m_currentDevice)
            return;
        m_currentDevice = device;
    }
    if (!device || !device->isConnected()) {
        updateButtonState(EN_MSG_DISCONNECTED);
    } else {
        updateButtonState(EN_MSG_CONNECTED);
        initEnableResultStatistics();
    }
    const auto follow = [&device](auto* dialog) { dialog->setDevice(device); };
    m_settingDlg.ifMade(follow);
    m_ntpDlg.ifMade(follow);
    m_tftpDlg.ifMade(follow);
    setOcrDevice(device);
}

void CCustomTitleWidget::updateButtonState(int type)
{
    static const char* const entries[] = {"Statistics Enable", "Statistics Reset", "Image Save", "NTP",
                                          "NTP Sync Once", "FTP Mode", "TFTP Mode", "Export Config Picture"};
    if (type == EN_MSG_CONNECTED || type == EN_MSG_STREAM_STOPPED) {
        const CRvDevicePtr device = currentDevice();
        const bool tune = device && device->autoTuneAvailable();
        ui->btnTuneModel->setEnabled(tune);
        ui->btnAutoTune->setEnabled(tune);
        ui->btnFullParam->setEnabled(true);
        for (const char* e : entries)
            action(QLatin1String(e))->setEnabled(true);
        action(QStringLiteral("SerialPort keyBoard"))->setEnabled(true);
        action(QStringLiteral("Install Driver"))->setEnabled(true);
        QWidget::update();
    } else if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
        ui->btnTuneModel->setEnabled(false);
        ui->btnAutoTune->setEnabled(false);
        ui->btnFullParam->setEnabled(false);
        for (const char* e : entries)
            action(QLatin1String(e))->setEnabled(false);
    }
    updateDisabledTips();
}

void CCustomTitleWidget::updateDisabledTips()
{
    const CRvDevicePtr device = currentDevice();
    const bool connected = device && device->isConnected();
    for (QToolButton* b : {ui->btnTuneModel, ui->btnAutoTune, ui->btnFullParam}) {
        if (b->isEnabled())
            b->setToolTip(QString());
        else if (!connected || b == ui->btnFullParam)
            b->setToolTip(tr("Connect a camera and select it first."));
        else
            b->setToolTip(tr("The camera does not support automatic tuning."));
    }
}

void CCustomTitleWidget::initEnableResultStatistics()
{
    QAction* enable = action(QStringLiteral("Statistics Enable"));
    QAction* reset = action(QStringLiteral("Statistics Reset"));
    const CRvDevicePtr device = currentDevice();
    if (!device || !device->isConnected()) {
        enable->setEnabled(false);
        reset->setEnabled(false);
        return;
    }
    SParamInfo info;
    std::memset(&info, 0, sizeof info);
    if (device->getValue(QLatin1String(kStatisticsParam), info) != 0) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "CCustomTitleWidget::initEnableResultStatistics",
                        "[ERROR] init EnableResultStatistics error");
        return;
    }
    if (!device->isPropertyWriteable(kStatisticsParam)) {
        enable->setEnabled(false);
        reset->setEnabled(false);
    }
    enable->setChecked(info.boolValue);
    reset->setEnabled(info.boolValue);
}

void CCustomTitleWidget::update(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit sigUpdateDevNameLab(false);
    if (message->getDevice() != currentDevice())
        return;
    switch (type) {
    case EN_MSG_CONNECTED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
        emit update_receive(message);
        break;
    case EN_MSG_PARAM_UPDATE: {
        const updateParamItemPtr item = message->getParamItem();
        if (item && m_watchedParams.contains(item->name))
            emit update_receive(message);
        break;
    }
    default:
        break;
    }
}

void CCustomTitleWidget::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    const CRvDevicePtr device = currentDevice();
    switch (type) {
    case EN_MSG_CONNECTED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
        updateButtonState(type);
        if (type == EN_MSG_CONNECTED) {
            initEnableResultStatistics();
            action(QStringLiteral("Statistics Enable"))->setEnabled(true);
            ++m_connectedCount;
        } else if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE) {
            if (message->getDevice() == device && m_workModel != WORK_MODEL_NORMAL)
                ui->btnExitConfig->click();
            action(QStringLiteral("Statistics Enable"))->setEnabled(false);
            --m_connectedCount;
            closeDeviceDialogs();
        }
        return;
    case EN_MSG_PARAM_UPDATE:
        break;
    default:
        return;
    }

    const updateParamItemPtr item = message->getParamItem();
    if (!device || !device->isConnected() || !item || item->name.isEmpty())
        return;
    if (item->name == QLatin1String(kStatisticsParam)) {
        QAction* enable = action(QStringLiteral("Statistics Enable"));
        QAction* reset = action(QStringLiteral("Statistics Reset"));
        if (!item->writable || !item->valid) {
            enable->setChecked(false);
            enable->setEnabled(false);
            reset->setEnabled(false);
        }
        if (const auto* b = dynamic_cast<const Corvan::Logic::BoolParam*>(item->value.get())) {
            enable->setEnabled(true);
            enable->setChecked(b->value);
            reset->setEnabled(true);
        }
    } else if (item->name == QLatin1String("BarCodeNumb") || item->name == QLatin1String("MatrixCodeNumb") ||
               item->name == QLatin1String("BarCodeEnable") || item->name == QLatin1String("MatrixCodeEnable")) {
        device->refreshTrainingSupport();
    }
}

// --- save prompt ------------------------------------------------------------------------

void CCustomTitleWidget::restoreTriggerType(const CRvDevicePtr& device)
{
    CApplicationState* state = CApplicationState::instance();
    if (!state->triggerTypeSaved)
        return;
    if (!device->setParamEnumValue("TriggerType", state->savedTriggerType()))
        LOG_ERROR("restoring TriggerType %s failed", state->savedTriggerType().toUtf8().constData());
    state->triggerTypeSaved = false;
}

bool CCustomTitleWidget::saveDeviceConfig(const CRvDevicePtr& device)
{
    restoreTriggerType(device);
    if (!device->isPropertyImplemented("DeviceRunningMode")) {
        uint64_t value = 0;
        if (!device->getParamEnumValue("UserSetDefault", value))
            value = 0;
        if (value == 0) {
            if (!device->setParamEnumValue("UserSetDefault", uint64_t(1)))
                return false;
            value = 1;
        }
        return device->setParamEnumValue("UserSetSelector", value) && device->setParamCmdValue("UserSetSave");
    }
    const auto manager = device->getMultiCfgManager();
    return manager->saveOneMultiConfig(manager->getCurrentConfigIndex()) && manager->saveMutilConfig();
}

void CCustomTitleWidget::discardDeviceConfig(const CRvDevicePtr& device)
{
    restoreTriggerType(device);
    if (device->isPropertyImplemented("DeviceRunningMode")) {
        if (!device->getMultiCfgManager()->restoreMutilConfig())
            LOG_ERROR("restoring the multi-configuration of %s failed", device->getDeviceTag().toUtf8().constData());
        return;
    }
    QString symbol;
    const bool ok = device->getParamEnumValue(QStringLiteral("UserSetDefault"), symbol) &&
                    device->setParamEnumValue("UserSetSelector", symbol) && device->setParamCmdValue("UserSetLoad");
    if (!ok)
        LOG_ERROR("loading the start-up user set of %s failed", device->getDeviceTag().toUtf8().constData());
}

bool CCustomTitleWidget::checkSaveConfig()
{
    const CRvDevicePtr device = currentDevice();
    if (m_workModel == WORK_MODEL_NORMAL || !device || !device->isConnected())
        return true;
    const auto manager = device->getMultiCfgManager();
    if (manager && !device->isConfigSaved()) {
        // The question is about this camera: it closes when the camera goes.
        QWidget question;
        QObject::connect(device.get(), &CRvDevice::device_status_changed, &question,
                         [&question](EN_MESSAGE_TYPE type, CRvDevicePtr) {
                             if (type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
                                 tavrin::closeDialogsOf(&question);
                         },
                         Qt::QueuedConnection);
        const int answer =
            showMessageBox(boxed(tr("The current configuration has not been saved. Do you want to save it?")), this,
                           tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion, QString(), &question);
        if (!device->isConnected())
            return true; // gone meanwhile: nothing left to save
        if (answer == tavrin::MsgOk) {
            if (!saveDeviceConfig(device)) {
                showBoxed(tr("The configuration could not be saved on the camera."), tavrin::MsgCritical);
                return false;
            }
        } else if (answer == tavrin::MsgCancel) {
            discardDeviceConfig(device);
        } else {
            return false;
        }
    }
    device->setConfigSaved(true);
    return true;
}

// --- window buttons and moving ------------------------------------------------------------

void CCustomTitleWidget::on_CloseWnd()
{
    if (checkSaveConfig())
        emit sig_CloseWnd();
}

void CCustomTitleWidget::setMaxState(bool maximised)
{
    m_maxState = maximised;
    ui->shipingBtn->setVisible(maximised);
    ui->maxBtn->setVisible(!maximised);
}

void CCustomTitleWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragOffset = mapToParent(event->pos());
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
}

void CCustomTitleWidget::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    if (m_dragging && m_mainWindow) {
        // The window's own placement: a window manager may report another state.
        if (m_maxState || m_mainWindow->isMaximized()) {
            // The window restores itself (state and geometry) through its restore path.
            emit signalShipClicked();
            QWidget::mouseMoveEvent(event);
        } else {
            m_mainWindow->move(event->globalPos() - m_dragOffset);
        }
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CCustomTitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CCustomTitleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->globalPos().y() < ui->line->mapToGlobal(QPoint(0, 0)).y())
        ui->maxBtn->click();
    QWidget::mouseDoubleClickEvent(event);
}

void CCustomTitleWidget::enterEvent(QEvent* event)
{
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CCustomTitleWidget::resizeEvent(QResizeEvent* event)
{
    if (m_lastPageButton == BUTTON_COMMUNICATION_SETTING || m_lastPageButton == BUTTON_TRIGGER_SETTING ||
        m_lastPageButton == BUTTON_OUTPUT_SETTING)
        onDeviceNameRow(true);
    else
        settleHeight();
    QWidget::resizeEvent(event);
}
