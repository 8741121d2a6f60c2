/*
 * Runs the title bar: it opens the menus, moves and maximises the main window, and leads to the
 * dialogs behind the entries. Clicking a menu button pops up a QMenu whose actions call slots here
 * or pass a signal on. Actions and menus are stored under their untranslated text, which serves
 * both as lookup key and as translation source. Dialogs are made on demand by factory functions,
 * and a language change reaches those that already exist. The bar also observes the device
 * manager, so it attaches after its widgets and menus are ready and detaches before they are
 * destroyed.
 */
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
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QGuiApplication>
#include <QToolButton>

#include <cstring>

QString CCustomTitleWidget::boxed(const QString& text)
{
    return QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>");
}

// Fills the hooks with the real system functions. The title bar calls through these members, so
// its own code does not depend on how a program is started or a driver is installed.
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

// A null config selects the shared instance. The message set passed to CObserver names the device
// events this bar wants. The dialog factories capture this and run later, when a dialog is first
// needed, so they may rely on a finished object.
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
          // Connected inside the factory, because the window does not exist before it. The signal
          // is passed straight on as the bar's own.
          connect(setting, &COneKeySetting::sig_TrainingStart, this, &CCustomTitleWidget::sig_TrainingStartPrompt);
          return setting;
      }),
      m_ocrSetting([this] { return translated(new COcrSetting(this)); })
{
    // Queued signals copy their arguments by registered type. Without the registration Qt would
    // refuse to queue these types and the call would be lost.
    registerWorkModelMetaTypes();
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    // Creates the widgets behind ui, so it has to precede each use of them below.
    ui->setupUi(this);

    m_watchedParams << QStringLiteral("EnableResultStatistics") << QStringLiteral("ImageSource")
                    << QStringLiteral("TriggerType") << QStringLiteral("WorkMode") << QStringLiteral("TriggerSource")
                    << QStringLiteral("BarCodeNumb") << QStringLiteral("MatrixCodeNumb")
                    << QStringLiteral("BarCodeEnable") << QStringLiteral("MatrixCodeEnable");

    // Must come before retranslateUi(): addEntry() leaves the actions without text, and the
    // retranslation is what fills it in.
    buildMenus();
    ui->shipingBtn->hide();
    ui->frame_tool->hide();
    // Puts the entries into the disconnected state before the first device message can arrive.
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
    // Queued, so the handler runs from the event loop in the widget's thread, even when the signal
    // is emitted from another thread.
    connect(this, &CCustomTitleWidget::update_receive, this, &CCustomTitleWidget::OnUpdateReceive,
            Qt::QueuedConnection);
    // Remembers the last page button reported; resizeEvent() uses it to decide about the
    // device-name row.
    connect(this, &CCustomTitleWidget::signalPushbuttonClicked, this,
            [this](EN_BUTTON_TYPE type) { m_lastPageButton = type; });
    connect(this, &CCustomTitleWidget::sigChooseDevice, this, &CCustomTitleWidget::onChooseDevice);
    retranslateUi();

    // Comes last, because messages may arrive as soon as the bar is attached and their handlers
    // need the finished widgets and menus.
    CDeviceManager::instance()->attach(this);
}

CCustomTitleWidget::~CCustomTitleWidget()
{
    // Detaching comes first, so that device messages stop before the dialogs and the form go away.
    CDeviceManager::detachIfAlive(this);
    // Destroys these dialogs while the members of the bar are still valid. Left to the QWidget
    // destructor as children, they would outlive those members.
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

// Creates an action without visible text and registers it under the given key. The key has to be
// unique among the entries of all menus: a second "Open" would replace the first in m_actions,
// which could then be neither found nor retranslated. The action belongs to the bar, not to the
// menu.
QAction* CCustomTitleWidget::addEntry(QMenu* menu, const char* text, bool checkable)
{
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(text));
    a->setCheckable(checkable);
    menu->addAction(a);
    m_actions.insert(QLatin1String(text), a);
    return a;
}

// Builds the four menus and takes the initial ticks from the configuration. The slots hang on
// triggered, not toggled, so only a user's choice runs them; setChecked() calls from code do not
// write settings or refresh devices.
void CCustomTitleWidget::buildMenus()
{
    // Registers a menu under its untranslated name, as addEntry() does for actions. The title
    // stays empty until retranslateMenus().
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
    // Holding one shared snapshot makes the two discovery entries below agree, even if the
    // settings are replaced meanwhile.
    const std::shared_ptr<const SDiscoverySettings> discovery = m_config->discoverySettings();
    a->setChecked(!discovery->discoveryName.isEmpty());
    // The two discovery entries exclude each other: an empty vendor-type list shows this one, any
    // other list shows the general one. With "X;General" the general entry is visible and ticked.
    a->setVisible(discovery->vendorTypes.isEmpty());
    connect(a, &QAction::triggered, this, &Self::onDiscoverNoStandardDev);
    a = addEntry(config, "Discover the general camera", true);
    a->setChecked(discovery->vendorTypes.contains(QLatin1String("General")));
    a->setVisible(!discovery->vendorTypes.isEmpty());
    connect(a, &QAction::triggered, this, &Self::onDiscoverGeneralDev);
    a = addEntry(config, "Auto reconnect", true);
    // Any value but "NO", an empty one included, counts as switched on.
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
    // The mark follows the configuration whatever changed the lock. Passing this as context ends
    // the connection when the bar is destroyed.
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
    // Exclusive groups keep one entry ticked: choosing Open clears Close without further code.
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
    // A code other than 0 or 1 leaves both languages unticked.
    if (m_config->languageCode == 0)
        chinese->setChecked(true);
    else if (m_config->languageCode == 1)
        english->setChecked(true);
    connect(chinese, &QAction::triggered, this, &Self::onActionLangChs);
    connect(english, &QAction::triggered, this, &Self::onActionLangEng);

    // A signal connected to a signal: the bar only passes the request on.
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

// An unknown name gives null. The name is the untranslated key, whatever language is displayed.
QMenu* CCustomTitleWidget::menu(const QString& name) const { return m_menus.value(name); }

// Gives null for an unknown key, and many callers use the result directly, so the spelling has to
// match addEntry() exactly.
QAction* CCustomTitleWidget::action(const QString& name) const { return m_actions.value(name); }

// Copies the pointer under the lock and returns the copy. Callers should keep it in a local
// variable, since a second call may give another device.
CRvDevicePtr CCustomTitleWidget::currentDevice() const
{
    QMutexLocker l(&m_deviceLock);
    return m_currentDevice;
}

// The cleaned path has no doubled or trailing separators, so callers can append a slash and a file
// name: "/opt/app/bin/../" becomes "/opt/app".
QString CCustomTitleWidget::programFolder() const
{
    return QDir::cleanPath(m_config->programFolder());
}

QString CCustomTitleWidget::cameraToolFileName() { return QStringLiteral("CameraTool"); }

QString CCustomTitleWidget::keyboardProgramFileName() { return QStringLiteral("Wendax"); }

// --- retranslation -------------------------------------------------------------

void CCustomTitleWidget::retranslateUi()
{
    // Sets the texts of the form first; the mode buttons are set once more below through the
    // class's own tr().
    ui->retranslateUi(this);
    const auto retranslate = [](auto* dialog) { dialog->retranslateUi(); };
    // ifMade() skips dialogs that do not exist yet, so a language change does not create them.
    // Those get the current language from their factory.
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

// Sets the text of each registered action and menu from its key. Since the key never changes, this
// works from any previous language, and a key without a translation is shown as it stands.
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
    // The loops below walk the maps and not this list. A new entry still has to be added to it,
    // because translation tools cannot extract a text that reaches tr() through a variable.
    Q_UNUSED(texts);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setText(tr(it.key().toUtf8().constData()));
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        it.value()->setTitle(tr(it.key().toUtf8().constData()));
}

// --- menus -----------------------------------------------------------------------

namespace {
// The menu held the pointer: the button saw no leave and would keep its hover look
// until the pointer next passes over it. It is told where the pointer is.
void leaveUnlessUnderPointer(QWidget* button)
{
    // Acts only when Qt's hover flag and the real pointer position disagree. If the pointer is
    // still over the button, the highlight is right and stays.
    if (!button || !button->underMouse() || button->rect().contains(button->mapFromGlobal(QCursor::pos())))
        return;
    // With the flag cleared, underMouse() is false and a second call returns at once. popUp()
    // relies on this, as it calls the function twice.
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    button->update();
}
} // namespace

// exec() runs its own event loop and returns after the menu has closed. The hover state is checked
// when the menu hides, and again afterwards in case the pointer moved while an entry was running.
void CCustomTitleWidget::popUp(QMenu* menu, QWidget* button)
{
    // An entry chosen from the menu may lead to the button's destruction while exec() is running.
    // The guarded pointer then turns null, and the final check does nothing.
    const QPointer<QWidget> guard(button);
    // The menu hides before its entry runs: a box the entry opens finds the button unlit.
    const QMetaObject::Connection hidden =
        connect(menu, &QMenu::aboutToHide, button, [guard] { leaveUnlessUnderPointer(guard); });
    // Opens 25 pixels below the button's top edge, aligned with its left side, whatever the
    // button's height.
    menu->exec(button->mapToGlobal(QPoint(0, 25)));
    // The menu is reused for later clicks; without this, each click would leave one more handler
    // on it.
    disconnect(hidden);
    leaveUnlessUnderPointer(guard);
}

void CCustomTitleWidget::onToolClicked()
{
    // Checks for the tool before the menu appears, so the entry matches the folder at that moment.
    refreshCameraToolEntry();
    popUp(m_menus.value(QStringLiteral("Tool")), ui->btnTool);
}

void CCustomTitleWidget::onStatisticsClicked() { popUp(m_menus.value(QStringLiteral("Config")), ui->btnConfig); }

void CCustomTitleWidget::onSystemClicked() { popUp(m_menus.value(QStringLiteral("System")), ui->btnSystem); }

void CCustomTitleWidget::onHelpClicked() { popUp(m_menus.value(QStringLiteral("Help")), ui->btnHelp); }

void CCustomTitleWidget::onLogClicked() { showReadCodeLog(); }

// The number is the language code that buildMenus() compares: 1 ticks English, 0 ticks Chinese.
// The switch itself is left to the receiver of the signal.
void CCustomTitleWidget::onActionLangEng() { emit signalLanChanged(1); }

void CCustomTitleWidget::onActionLangChs() { emit signalLanChanged(0); }

// Only announces the choice; neither slot stores the setting.
void CCustomTitleWidget::onActionAutoRunOpen() { emit signalAutoRunChanged(true); }

void CCustomTitleWidget::onActionAutoRunClose() { emit signalAutoRunChanged(false); }

void CCustomTitleWidget::onChooseDevice() { ChooseDeviceDialog::getInstance()->showDialog(); }

// --- window buttons and moving ------------------------------------------------------------

void CCustomTitleWidget::on_CloseWnd()
{
    // A false result keeps the window open, as no close signal is sent.
    if (checkSaveConfig())
        emit sig_CloseWnd();
}

// Records the state and swaps the two buttons so that one of them is visible. It does not resize
// the window, so whoever does has to call this as well.
void CCustomTitleWidget::setMaxState(bool maximised)
{
    m_maxState = maximised;
    ui->shipingBtn->setVisible(maximised);
    ui->maxBtn->setVisible(!maximised);
}

void CCustomTitleWidget::mousePressEvent(QMouseEvent* event)
{
    // Stored in the parent's coordinates, so the bar's own offset inside the window is included.
    // mouseMoveEvent() can subtract it directly from the global pointer position.
    m_dragOffset = mapToParent(event->pos());
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
}

// While dragging, a maximised window is first asked to restore itself. m_dragging stays set, so
// the same drag goes on moving the window once it is no longer maximised.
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
            // Keeps the pressed point under the pointer. With a press at (200, 20) and the pointer
            // now at global (700, 320), the window moves to (500, 300).
            m_mainWindow->move(event->globalPos() - m_dragOffset);
        }
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CCustomTitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends a drag; releasing another button meanwhile leaves it running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CCustomTitleWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Counts only above the line, that is, in the menu row. With the bar's top at global y 100 the
    // line lies at 154, so 150 maximises and 154 does not. click() also works on a hidden button,
    // so signalMaxClicked goes out when the window is already maximised, too.
    if (event->button() == Qt::LeftButton && event->globalPos().y() < ui->line->mapToGlobal(QPoint(0, 0)).y())
        ui->maxBtn->click();
    QWidget::mouseDoubleClickEvent(event);
}

void CCustomTitleWidget::enterEvent(QEvent* event)
{
    // While the left button is held the cursor stays as it is, so a drag that crosses the bar
    // keeps its shape.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CCustomTitleWidget::resizeEvent(QResizeEvent* event)
{
    // After one of these three pages was chosen last, a resize asks for the device-name row again;
    // otherwise the height is settled without it.
    if (m_lastPageButton == BUTTON_COMMUNICATION_SETTING || m_lastPageButton == BUTTON_TRIGGER_SETTING ||
        m_lastPageButton == BUTTON_OUTPUT_SETTING)
        onDeviceNameRow(true);
    else
        settleHeight();
    QWidget::resizeEvent(event);
}
