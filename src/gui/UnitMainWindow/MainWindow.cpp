/*
 * Builds the frameless main window, a title strip above a splitter with the settings on the left
 * and the video on the right, and passes each change of model, page or device on to these parts.
 * Placement follows two flags, maximised and video full screen, which applyPlacement() turns into
 * a window state and geometry. Closing takes two passes: closeEvent() refuses until m_closeAllowed
 * is set, and meanwhile connected cameras are disconnected, with a deadline. A quit request joins
 * the same path, and one that is not interactive first rejects the open modal dialogs.
 */
#include "UnitMainWindow/MainWindow.h"

#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "Utils/ChildProcess.h"
#include "Pellor.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Dialogs/StayOnTop.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitClientHelp/HelpDlg.h"
#include "UnitClientSetting/TrainingStartPrompt.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMultiConfig/ConfigSetting.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QShortcut>
#include <QWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

// A macro and not a function, so that __LINE__ gives the line of the call.
#define MW_LOG(level, function, ...) LogPrint((level), "UnitMainWindow/MainWindow", __LINE__, (function), __VA_ARGS__)

namespace {

QString boxed(const QString& text)
{
    // The result is rich text, so markup characters in the text are read as markup.
    return QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>");
}

QRect availableGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed size stands in when there is no primary screen, so callers always get a usable
    // rectangle.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

QRect screenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
}

// The commands whose focus area may need adjusting first.
bool isFocusCommand(const QString& command)
{
    return command == QLatin1String("AutoFocus") || command == QLatin1String("FocusCaliBrat") ||
           command == QLatin1String("FocusDepthClick");
}

} // namespace

// The dialog members are given factories, so a dialog is built when it is first asked for. The
// order in the body counts: children before language, because applyLanguage() retranslates them;
// the quit handler before postSetup(), which may wait in a modal dialog; the normal model last,
// when all parts are connected.
MainWindow::MainWindow(QWidget* parent, const SMainWindowEnv& env)
    : QFrame(parent),
      ui(new Form),
      // A top-level window of its own, as the device list's.
      m_waitDialog([] { return new CWaitDialog(nullptr); }),
      m_translators(this),
      m_helpDialog([this] { return new CHelpDlg(this); }),
      m_trainingPrompt([this] {
          // Both receivers are queued, so they run from the event loop after the prompt's own code
          // has returned.
          auto* prompt = new CTrainingStartPrompt(this, true);
          connect(prompt, &CTrainingStartPrompt::sigCompleteTraining, ui->videoManagerForm,
                  &CVideoManagerForm::onCompleteTraining, Qt::QueuedConnection);
          connect(prompt, &CTrainingStartPrompt::sigCompleteTraining, ui->centralWidget,
                  &CCentralWidget::onCompleteTraining, Qt::QueuedConnection);
          return prompt;
      }),
      m_loginDialog([this] { return new CLoginDlg(this); }),
      m_env(env)
{
    // Before the children exist: a later change of the window flags polishes the
    // whole tree with the style sheet again.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setupUi();
    applyLanguage(CConfiguration::instance()->languageCode);

    setFrameShape(QFrame::Panel);
    // What window lists and task bars show for the frameless window.
    setWindowTitle(QStringLiteral("Tavrin"));

    const QRect available = availableGeometry();
    const QRect desktop = screenGeometry();
    // Eight tenths of the available area, centred on the whole screen. With a screen of 1920x1080
    // and 1040 usable rows this gives 1536x832 at (192, 124). resizeToQuarters() changes the size
    // further down but leaves this position.
    resize(int(available.width() * 0.8), int(available.height() * 0.8));
    move((desktop.x() + desktop.width() - width()) / 2, (desktop.y() + desktop.height() - height()) / 2);

    CCustomTitleWidget* title = ui->customTitleWidget;
    connect(title, &CCustomTitleWidget::signalMaxClicked, this, &MainWindow::onMaxWnd);
    connect(title, &CCustomTitleWidget::signalMinClicked, this, &MainWindow::showMinimized);
    connect(title, &CCustomTitleWidget::signalShipClicked, this, &MainWindow::onMaxWnd);
    connect(title, &CCustomTitleWidget::signalPushbuttonClicked, this, &MainWindow::onPageButtonClicked);
    // Second receiver of the same signal. Slots run in the order of connection, so the window has
    // switched video, splitter and running mode before the central widget sees the click.
    connect(title, &CCustomTitleWidget::signalPushbuttonClicked, ui->centralWidget,
            &CCentralWidget::slotPushButtonClicked);
    connect(title, &CCustomTitleWidget::signalShowChunkData, ui->centralWidget, &CCentralWidget::slotShowChunkData);
    connect(title, &CCustomTitleWidget::signalLanChanged, this, &MainWindow::onLanguageChanged);
    connect(title, &CCustomTitleWidget::signalAutoRunChanged, this, &MainWindow::onAutoRunChanged);
    connect(title, &CCustomTitleWidget::onActionAboutTriggered, this, &MainWindow::onActionAboutTriggered);
    connect(title, &CCustomTitleWidget::signalContextHelp, this, &MainWindow::onContextHelp);
    connect(title, &CCustomTitleWidget::sig_TrainingStartPrompt, this, &MainWindow::on_TrainingStartPrompt);
    connect(title, &CCustomTitleWidget::sig_CloseWnd, this, &MainWindow::onCloseWnd);
    connect(title, &CCustomTitleWidget::sigChangeModel, this, &MainWindow::changeModel);
    connect(CChooseDeviceNotifier::instance(), &CChooseDeviceNotifier::modeChanged, this, &MainWindow::changeModel);
    connect(ui->videoManagerForm, &CVideoManagerForm::sigChangeModel, this, &MainWindow::changeModel);
    // closeEvent() emits this while it is refusing a close, and onCloseWnd() may call close()
    // again. Queued, the second close starts after the first event is finished.
    connect(this, &MainWindow::closeWnd, this, &MainWindow::onCloseWnd, Qt::QueuedConnection);

    // From here on this window carries out every quit request (the lock dialog of
    // postSetup runs a modal loop in which a quit signal may arrive).
    QPointer<MainWindow> self(this);
    // The handler holds a guarded pointer: should it be called when the window is gone, the
    // application quits directly. The former handler is kept for the destructor to put back.
    m_previousQuitHandler = tavrin::setQuitHandler([self](bool interactive) {
        if (self)
            self->requestQuit(interactive);
        else
            QCoreApplication::quit();
    });

    postSetup();

    // Made after postSetup(), so these signals reach the window once its lock dialog, if there was
    // one, has ended.
    connect(ui->centralWidget, &CCentralWidget::sigChangeModel, this, &MainWindow::changeModel);
    connect(ui->centralWidget, &CCentralWidget::select_device, this, &MainWindow::OnSelectDevice);
    connect(ui->centralWidget, &CCentralWidget::signalAutoTrainning, this, &MainWindow::on_TrainingStartPrompt);
    connect(ui->centralWidget, &CCentralWidget::sigOneKeySetting, title, &CCustomTitleWidget::showOneKeySetting);
    connect(ui->videoManagerForm, &CVideoManagerForm::full_screen, this, &MainWindow::OnFullScreen);
    connect(ui->videoManagerForm, &CVideoManagerForm::select_device, this, &MainWindow::OnSelectDevice);

    // Escape leaves the video's full screen, as its button does.
    m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escapeShortcut->setContext(Qt::WindowShortcut);
    // Off until OnFullScreen(true), so that Escape is not taken from the window's other widgets in
    // normal use.
    m_escapeShortcut->setEnabled(false);
    connect(m_escapeShortcut, &QShortcut::activated, this, [this] {
        if (m_videoFullScreen)
            ui->videoManagerForm->ui()->btnFullScreen->click();
    });

    resizeToQuarters();
    // Both members start with the value read; the destructor compares them and writes the file
    // when the user has moved the splitter to another width. A value of zero or less means no
    // choice, and the default shares apply.
    m_settingsWidth = m_savedSettingsWidth =
        mainwin::readSettingsAreaWidth(mainwin::windowStatePath(CConfiguration::instance()->userConfigPath));
    if (m_settingsWidth > 0)
        ui->splitterRight->setSizes(splitterSizes(false));
    connect(ui->splitterRight, &QSplitter::splitterMoved, this, [this] {
        // With a pane or the splitter hidden, the width would not be one the user chose, so it is
        // not recorded. splitterMoved comes from dragging the handle, not from setSizes().
        if (ui->splitterRight->isVisible() && ui->stackedWidget->isVisible() && ui->centralWidget->isVisible())
            m_settingsWidth = ui->centralWidget->width();
    });

    ui->stackedWidget->setCurrentIndex(0);
    // The same steps as changeModel() takes for the normal model: application state first, then
    // title, pages and video.
    CApplicationState::instance()->setWorkModel(WORK_MODEL_NORMAL);
    title->changeModel(WORK_MODEL_NORMAL);
    ui->centralWidget->changeModel(WORK_MODEL_NORMAL);
    ui->videoManagerForm->changeModel(WORK_MODEL_NORMAL);
    ui->stackedWidget->setCurrentIndex(0);
}

MainWindow::~MainWindow()
{
    // An unchanged width is not written. A failed write is logged and does not hold up the end.
    if (m_settingsWidth != m_savedSettingsWidth
        && !mainwin::writeSettingsAreaWidth(mainwin::windowStatePath(CConfiguration::instance()->userConfigPath),
                                            m_settingsWidth))
        MW_LOG(PELLOR_LEVEL_WARN, "MainWindow::~MainWindow", "[WARN] the settings area's width was not kept\n");
    // The former handler goes back before the window's parts are taken down, so a quit request
    // from here on does not reach them.
    tavrin::setQuitHandler(std::move(m_previousQuitHandler));
    m_searchTimer.stop();
    // The end this window began is over with it (a later window starts afresh).
    if (m_endingProgram)
        CDeviceManager::setQuitting(false);
    // These dialogs are children of the window. They are deleted here, while the record and the
    // widgets they are connected to still exist.
    m_helpDialog.reset();
    m_trainingPrompt.reset();
    m_loginDialog.reset();
    // The widgets stay in the window's object tree, and Qt deletes them after this body has run.
    delete ui;
    ui = nullptr;
}

void MainWindow::setupUi()
{
    Form& f = *ui;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    // A starting size; the constructor sets another one from the screen.
    resize(1515, 590);
    setAttribute(Qt::WA_MouseTracking);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);

    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.verticalLayout->setSpacing(4);
    f.verticalLayout->setContentsMargins(0, 0, 0, 0);

    f.customTitleWidget = new CCustomTitleWidget(this);
    f.customTitleWidget->setObjectName(QStringLiteral("customTitleWidget"));
    // Equal minimum and maximum fix the height at 200 until the strip's changeModel() sets its
    // own.
    f.customTitleWidget->setMinimumSize(0, 200);
    f.customTitleWidget->setMaximumSize(16777215, 200);
    f.verticalLayout->addWidget(f.customTitleWidget);

    f.splitterRight = new QSplitter(Qt::Horizontal, this);
    f.splitterRight->setObjectName(QStringLiteral("splitterRight"));
    f.centralWidget = new CCentralWidget(f.splitterRight);
    f.centralWidget->setObjectName(QStringLiteral("centralWidget"));
    f.centralWidget->setMinimumSize(300, 0);
    f.centralWidget->setMaximumSize(16777215, 16777215);
    // The settings pages come first and the stacked widget second; splitterSizes() returns its two
    // widths in this order.
    f.splitterRight->addWidget(f.centralWidget);

    f.stackedWidget = new QStackedWidget(f.splitterRight);
    f.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    f.videoManagerForm = new CVideoManagerForm(f.stackedWidget);
    f.videoManagerForm->setObjectName(QStringLiteral("videoManagerForm"));
    // The pages lay themselves out; the record keeps their grids.
    f.gridLayout = f.videoManagerForm->layout();
    // The order of adding sets the indexes: the video is page 0 and the configuration page 1. The
    // setCurrentIndex() calls elsewhere rely on it.
    f.stackedWidget->addWidget(f.videoManagerForm);
    f.configSetting = new CConfigSetting(f.stackedWidget);
    f.configSetting->setObjectName(QStringLiteral("configSetting"));
    f.gridLayout_2 = f.configSetting->layout();
    f.stackedWidget->addWidget(f.configSetting);
    f.splitterRight->addWidget(f.stackedWidget);
    f.verticalLayout->addWidget(f.splitterRight);
    f.stackedWidget->setCurrentIndex(1);
    // Looks children up by object name, so it has to follow the setObjectName() calls above.
    QMetaObject::connectSlotsByName(this);
}

void MainWindow::postSetup()
{
    // The bar is in no layout; resizeEvent() keeps it in the bottom right corner. The window is
    // resized before this line runs, which is why resizeEvent() tests the pointer.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedSize(14, 14);
    m_statusBar->show();
    m_statusBar->raise();

    // An interval of zero or less becomes 1000 ms, so the search does not run without a pause.
    m_searchTimer.setInterval(m_env.searchIntervalMs > 0 ? m_env.searchIntervalMs : 1000);
    connect(&m_searchTimer, &QTimer::timeout, this, &MainWindow::onTimerSearch);
    // Armed by startClosingCameras() with the time left for the quit; it fires at most once per
    // start.
    m_quitDeadline.setSingleShot(true);
    connect(&m_quitDeadline, &QTimer::timeout, this, &MainWindow::onQuitDeadline);
    if (CConfiguration::instance()->autoRefreshEnable)
        m_searchTimer.start();

    if (CConfiguration::instance()->controlLock == 1) {
        MW_LOG(PELLOR_LEVEL_INFO, "MainWindow::postSetup", "[INFO] interface locked: waiting for the control password");
        // This blocks inside the constructor until the dialog ends, so the rest of the constructor
        // waits for it.
        tavrin::execModal(loginDialog());
        loginDialog()->activateWindow();
    }
}

CHelpDlg* MainWindow::helpDialog() { return m_helpDialog.get(); }

CTrainingStartPrompt* MainWindow::trainingPrompt() { return m_trainingPrompt.get(); }

CLoginDlg* MainWindow::loginDialog() { return m_loginDialog.get(); }

void MainWindow::resizeToQuarters()
{
    const QRect available = availableGeometry();
    // Three quarters of the available area, rounded to whole pixels: 1920x1040 gives 5760 / 4 =
    // 1440 by 3120 / 4 = 780.
    resize(qRound(qRound(available.width() * 3.0) * 0.25), qRound(qRound(available.height() * 3.0) * 0.25));
}

QString MainWindow::programFolder() const
{
    // A folder given by the environment takes the place of the executable's own; translations and
    // the quick reference are both looked up from here.
    return m_env.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_env.programFolder;
}

// --- slots and operations -------------------------------------------------------------------

void MainWindow::onTimerSearch()
{
    CDeviceManager::instance()->refreshDevices();
}

void MainWindow::onLanguageChanged(int number)
{
    applyLanguage(number);
}

void MainWindow::applyLanguage(int number)
{
    // Numbers other than 0 and 1 give an empty name, which goes through switchTo() like the
    // others.
    const QString name = number == 0 ? QStringLiteral("chinese") : number == 1 ? QStringLiteral("english") : QString();
    // The name changes only once its translators are in place.
    if (!m_translators.switchTo(programFolder(), m_languageName, name)) {
        // Leaving here keeps the language name, the configuration and the texts on display as they
        // were, so they still match.
        showMessageBox(boxed(tr("read dir failed, can't find any qm file")), this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    m_languageName = name;

    CConfiguration* config = CConfiguration::instance();
    config->languageCode = number;
    config->saveLanguage();
    config->languageFolder = name;

    ui->centralWidget->retranslateUi();
    ui->customTitleWidget->retranslateUi();
    ui->videoManagerForm->retranslateUi();
    ui->configSetting->retranslateUi();
    // A language change does not make these dialogs. One made later is built with the new
    // translators already in place.
    if (CHelpDlg* help = m_helpDialog.made())
        help->retranslateUi();
    if (CTrainingStartPrompt* prompt = m_trainingPrompt.made())
        prompt->retranslateUi();
}

void MainWindow::onAutoRunChanged(bool on)
{
    setAutoRunEntry(on);
    CAppSettings::instance().setAutoRun(on);
}

void MainWindow::setAutoRunEntry(bool on)
{
    // A failure is logged with the entry's path and is not reported to the caller.
    if (!mainwin::setAutoRunEntry(on, QCoreApplication::applicationName(), QCoreApplication::applicationFilePath()))
        MW_LOG(PELLOR_LEVEL_ERROR, "MainWindow::setAutoRunEntry", "[ERROR] auto-run entry %s could not be %s\n",
               qPrintable(mainwin::autoRunEntryPath(QCoreApplication::applicationName())),
               on ? "written" : "removed");
}

void MainWindow::onActionAboutTriggered()
{
    helpDialog()->show();
    helpDialog()->activateWindow();
}

void MainWindow::onContextHelp()
{
    // The path depends on the language in use, so it is worked out at each call.
    const QString path = mainwin::documentationPath(programFolder(), m_languageName);
    if (!QFileInfo::exists(path)) {
        showMessageBox(boxed(tr("File not found.")), this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // The quick reference's first page when the folder has one.
    const QString index = path + QStringLiteral("/index.html");
    // Opens index.html if it exists as a file, otherwise the path itself, which may be a file or a
    // folder.
    const QString target = QDir::cleanPath(QFileInfo(index).isFile() ? index : path);
    const QUrl url = QUrl::fromLocalFile(target);
    // A failure may be reported after this function has returned and the window has gone, so both
    // callbacks test this pointer first.
    QPointer<MainWindow> self(this);
    // The path goes in the box's field of its own: whole, never broken at a "/" with
    // the message, and there to copy.
    const auto noOpener = [self, target] {
        if (self)
            showMessageBox(boxed(tr("No program was found to open the quick reference. It is at:")), self,
                           tavrin::MsgOk, tavrin::MsgInformation, QDir::toNativeSeparators(target));
    };
    // Failing openers are told on the GUI thread.
    const auto failed = [self, noOpener] {
        if (self)
            QMetaObject::invokeMethod(self, noOpener, Qt::QueuedConnection);
    };
    // There are two ways to learn of a failure: a false result, handled right below, and the
    // failed callback, which may come later. An opener from the environment has the result alone.
    const bool asked = m_env.openUrl ? m_env.openUrl(url) : tavrin::openUrlExternally(url, failed);
    if (!asked) {
        MW_LOG(PELLOR_LEVEL_WARN, "MainWindow::onContextHelp", "[WARN] no program opens %s\n", qPrintable(target));
        noOpener();
    }
}

int MainWindow::confirmCommand(const QString& command)
{
    // A command without a question of its own gets the general one, not a box of bare buttons.
    QString question = mainwin::commandQuestion(command);
    if (question.isEmpty())
        question = mainwin::commandQuestion(QString());
    return showMessageBox(boxed(question), this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion);
}

void MainWindow::on_TrainingStartPrompt(CRvDevicePtr device, QString command, bool ask)
{
    if (device) {
        QString message;
        // A non-zero result means the command may not start now; the device fills in the message
        // that says why.
        if (device->checkCommandRunning(command, message) != 0) {
            showMessageBox(boxed(message), this, tavrin::MsgOk, tavrin::MsgCritical);
            return;
        }
    }
    // AutoTune starts without a question. For other commands the box opens when the caller asks
    // for it, and an answer other than OK ends here.
    if (command != QLatin1String("AutoTune") && ask && confirmCommand(command) != tavrin::MsgOk)
        return;
    // Checked after the question, because the box runs an event loop in which the camera may
    // disconnect. A null device ends here too.
    if (!device || !device->isConnected()) {
        MW_LOG(PELLOR_LEVEL_ERROR, "MainWindow::on_TrainingStartPrompt", "[ERROR] camera is disconnect\n");
        return;
    }
    // There is one prompt for all commands. While it is visible a further command is dropped, so
    // the one on display is not replaced.
    if (m_trainingPrompt.made() && m_trainingPrompt.made()->isVisible())
        return;
    if (isFocusCommand(command)) {
        // A mode that cannot be read counts as 0, for which there is no extra question.
        uint64_t mode = 0;
        if (!device->getParamEnumValue("FocusMeterMode", mode))
            mode = 0;
        QString text;
        // AutoFocus has no text here, so it goes straight on even in mode 1, as do the other two
        // commands in any other mode.
        if (mode == 1 && command == QLatin1String("FocusCaliBrat"))
            text = tr("Focusing calibration before whether also need to adjust the focus area?\n");
        else if (mode == 1 && command == QLatin1String("FocusDepthClick"))
            text = tr("Do you need to adjust the focus area before obtaining the field distance?\n");
        if (!text.isEmpty()) {
            text += tr("If you do not need to adjust, please click \"OK\" to exit this operation directly; If you "
                       "need to adjust, please click \"Cancel\" to skip this window.");
            // OK goes on to start the command. Any other answer returns before the prompt is
            // touched, leaving the user free to adjust the focus area first.
            if (showMessageBox(boxed(text), this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion) !=
                tavrin::MsgOk)
                return;
        }
    }
    // Cleared before the start, so entries of an earlier run do not mix with the new ones.
    if (command == QLatin1String("AutoTune"))
        ui->videoManagerForm->clearTuneList();
    CTrainingStartPrompt* prompt = trainingPrompt();
    prompt->startCommand(device, command);
    prompt->show();
    prompt->activateWindow();
}

bool MainWindow::startClosingCameras()
{
    // True means that cameras are closing and the window has to wait; false means that none was
    // connected and it may close at once. A second call while they close starts nothing new and
    // answers true.
    if (m_camerasClosing)
        return true;
    CDeviceManager* manager = CDeviceManager::instance();
    if (manager->getConnectedDeviceCount() == 0)
        return false;
    // Set before disconnectAll(), so that a signal sent during that call already finds the wait
    // under way.
    m_camerasClosing = true;
    // The pages and timers ask the closing readers nothing more; no discovery either.
    CDeviceManager::setQuitting(true);
    // Marks the quitting state as this window's doing; the destructor and onCloseAllFinished() use
    // it when they take that state back.
    m_endingProgram = true;
    m_searchTimer.stop();
    // Unique connections: a repeated start does not make the handlers run twice for one signal.
    connect(manager, &CDeviceManager::closeAllBegin, this, &MainWindow::onCloseAllBegin, Qt::UniqueConnection);
    connect(manager, &CDeviceManager::closeAllFinished, this, &MainWindow::onCloseAllFinished, Qt::UniqueConnection);
    // The tag 1 marks a disconnect that ends the program: onCloseAllFinished() closes the window
    // for 1 and keeps it open for other values.
    manager->disconnectAll(1);
    m_quitDeadline.start(CDeviceManager::quitTimeLeftMs());
    return true;
}

void MainWindow::endCameraWait()
{
    // Common end for the finished disconnect and the deadline. Signals and timer are both taken
    // off, so whichever came first, the other cannot end the wait a second time.
    CDeviceManager* manager = CDeviceManager::instance();
    disconnect(manager, &CDeviceManager::closeAllBegin, this, &MainWindow::onCloseAllBegin);
    disconnect(manager, &CDeviceManager::closeAllFinished, this, &MainWindow::onCloseAllFinished);
    m_quitDeadline.stop();
    m_camerasClosing = false;
    waitDialog()->close();
}

void MainWindow::onQuitDeadline()
{
    // A timeout that arrives after the wait is over has nothing left to do.
    if (!m_camerasClosing)
        return;
    // The program ends without them (Program: the settings saved, the process ended).
    CDeviceManager::logLeftBehind(CDeviceManager::instance()->closingDeviceNames());
    endCameraWait();
    // Has to precede close(), because closeEvent() would otherwise refuse and start over.
    m_closeAllowed = true;
    close();
}

void MainWindow::onCloseWnd()
{
    // Read before startClosingCameras(), which sets the flag itself; afterwards the two cases
    // could not be told apart.
    const bool quitStartedIt = m_camerasClosing;
    if (!startClosingCameras()) {
        // No camera to wait for: permission is given at once and the new close event is accepted.
        m_closeAllowed = true;
        close();
        return;
    }
    // Started by a quit: its end closes the window, no wait dialog meanwhile.
    if (!quitStartedIt)
        waitDialog()->showWithText(tr("Disconnecting cameras..."));
}

void MainWindow::onCloseAllBegin() {}

void MainWindow::onCloseAllFinished(int tag)
{
    endCameraWait();
    if (tag == 1) {
        m_closeAllowed = true;
        close();
    } else {
        // Another disconnect's end: the window stays open and its pages follow the readers again.
        CDeviceManager::setQuitting(false);
        m_endingProgram = false;
    }
}

void MainWindow::onMinWnd()
{
    showMinimized();
}

void MainWindow::onMaxWnd()
{
    // The geometry is recorded when the window leaves its plain placement. In full screen or
    // maximised it would be the screen's size, and the way back would be lost.
    if (!m_maximised && !m_videoFullScreen)
        m_normalGeometry = geometry();
    m_maximised = !m_maximised;
    applyPlacement();
    ui->customTitleWidget->setMaxState(m_maximised);
}

QRect MainWindow::placementNormalGeometry() const
{
    // While either flag is set, geometry() is that of the screen, so the recorded one is returned.
    return m_maximised || m_videoFullScreen ? m_normalGeometry : geometry();
}

void MainWindow::applyPlacement()
{
    const QWindow* handle = windowHandle();
    // The screen the window is on, so a window on a second monitor is maximised there. A window
    // without a handle yet uses the primary screen.
    const QScreen* screen = handle && handle->screen() ? handle->screen() : QGuiApplication::primaryScreen();
    const bool visible = isVisible();
    // The three placement states are cleared and other bits, such as the active one, are kept.
    Qt::WindowStates state = windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    QRect target = m_normalGeometry;
    // Full screen wins over maximised, whose flag stays set. A maximised window that goes to full
    // screen and back therefore returns to maximised, not to its own geometry.
    if (m_videoFullScreen) {
        state |= Qt::WindowFullScreen;
        target = screen ? screen->geometry() : screenGeometry();
    } else if (m_maximised) {
        state |= Qt::WindowMaximized;
        target = screen ? screen->availableGeometry() : availableGeometry();
    }
    // The state tells a window manager; the geometry does the same where none is running,
    // or where it ignores the state of a frameless window. A platform takes a geometry only
    // for a window in no state: it goes first into a state and last out of one.
    if (m_videoFullScreen || m_maximised) {
        // An invalid rectangle, as when no normal geometry was recorded, leaves the window where
        // it is.
        if (target.isValid())
            setGeometry(target);
        setWindowState(state);
    } else {
        setWindowState(state);
        if (target.isValid())
            setGeometry(target);
    }
    if (visible && !isVisible())
        show();
}

void MainWindow::changeModel(EN_WORK_MODEL mode)
{
    // The shared state changes first, so that code reading it during the calls below finds the new
    // model.
    CApplicationState::instance()->setWorkModel(mode);
    ui->customTitleWidget->changeModel(mode);
    ui->centralWidget->changeModel(mode);
    ui->videoManagerForm->changeModel(mode);
    ui->stackedWidget->setCurrentIndex(0);
    // The expert model opens on its scan page. The title strip merely draws that button as
    // selected, so the click is carried out here.
    if (mode == WORK_MODEL_EXPERT)
        onPageButtonClicked(BUTTON_SCAN_SETTING);
}

void MainWindow::OnFullScreen(bool on)
{
    // The splitter is hidden while panes, flags and placement change, and shown again at the end
    // in its final layout.
    ui->splitterRight->hide();
    // Changing the stay-on-top flag hides the window; it comes back below.
    const bool visible = isVisible();
    // Taken before the flag changes and from the plain placement alone; a maximised window already
    // has its own geometry recorded.
    if (on && !m_videoFullScreen && !m_maximised)
        m_normalGeometry = geometry();
    m_videoFullScreen = on;
    m_escapeShortcut->setEnabled(on);
    if (on) {
        ui->centralWidget->hide();
        ui->customTitleWidget->hide();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else {
        ui->centralWidget->show();
        ui->customTitleWidget->show();
        tavrin::clearStayOnTop(this);
    }
    // Back to the placement the window had before: maximised or its own geometry.
    applyPlacement();
    // Needed besides the check in applyPlacement(): that one notes the visibility after the flag
    // change has hidden the window, so it would not bring it back.
    if (visible && !isVisible())
        show();
    ui->splitterRight->show();
}

void MainWindow::OnSelectDevice(CRvDevicePtr device)
{
    // From the quit's start on no reader becomes the current one: its pages and the
    // history labels would be built for it, asking a reader that is closing.
    if (device && CDeviceManager::isQuitting())
        return;
    // A null device comes through as well, also during a quit, and clears the selection in all the
    // parts. They are told before m_currentDevice changes.
    ui->configSetting->selectDevice(device);
    ui->centralWidget->setCurrentDevice(device);
    ui->videoManagerForm->setCurrentDevice(device);
    ui->customTitleWidget->setCurrentDevice(device);
    m_currentDevice = device;
}

void MainWindow::onPageButtonClicked(EN_BUTTON_TYPE type)
{
    // These three pages take the whole width: the video form is hidden and splitterSizes() gives
    // it no room.
    const bool settingsOnly =
        type == BUTTON_COMMUNICATION_SETTING || type == BUTTON_TRIGGER_SETTING || type == BUTTON_OUTPUT_SETTING;
    ui->videoManagerForm->setVisible(!settingsOnly);
    ui->videoManagerForm->onPageButtonClicked(type);

    // Kept for resizeEvent(), which must not give the video its share back while such a page is
    // open.
    m_settingsOnly = settingsOnly;
    ui->splitterRight->setSizes(splitterSizes(settingsOnly));

    const CRvDevicePtr device = m_currentDevice;
    // The configuration page appears for a device with a multi-configuration loaded; in every
    // other case page 0 stays in front.
    const bool multiConfig = device && device->isMultiConfigLoaded() && type == BUTTON_CFG_MANAGEMENT;
    ui->stackedWidget->setCurrentIndex(multiConfig ? 1 : 0);

    // Button types that come after BUTTON_AUTO_TUNE in the enum leave the running mode alone, so
    // the order of the enum matters here.
    if (device && device->isConnected() && device->isPropertyImplemented("DeviceRunningMode") &&
        int(type) <= int(BUTTON_AUTO_TUNE)) {
        // The device list and the exit give 0, the tune page 1 and the remaining pages 2.
        uint64_t value = 2;
        if (type == BUTTON_DEVICE_LIST || type == BUTTON_EXIT_CONFIG)
            value = 0;
        else if (type == BUTTON_TUNE_MODEL)
            value = 1;
        uint64_t current = 0;
        // Moving between ordinary pages would write 2 again and again, so the present value is
        // read first. From the scan to the trigger page, for example, the device already has 2 and
        // nothing is written. Values 0 and 1 are written without a look, and a failed read also
        // leads to a write.
        const bool skip = value == 2 && device->getParamEnumValue("DeviceRunningMode", current) && current == 2;
        if (!skip)
            device->setParamEnumValue("DeviceRunningMode", value);
    }
    updateTriggerType(type);
}

QList<int> MainWindow::splitterSizes(bool settingsOnly) const
{
    const int w = width();
    if (settingsOnly)
        return {w, 0};
    // Without a chosen width the split is one third to two thirds: a window of 1440 gives 480 and
    // 960.
    if (m_settingsWidth <= 0)
        return {w / 3, (w / 3) * 2};
    // The width the user chose, as far as the window leaves room for the video beside it.
    // Sizes are of the splitter's room: what they add up to beyond it is shared out.
    const int room = ui->splitterRight->width() - ui->splitterRight->handleWidth();
    const int least = ui->centralWidget->minimumWidth();
    // The video keeps 300 pixels where possible, but the settings do not go below their minimum.
    // With a minimum of 300 and a chosen width of 600, a room of 1400 gives 600 and 800, a room of
    // 800 gives 500 and 300, and a room of 500 gives 300 and 200. The qMax() keeps the upper bound
    // from falling below the lower one.
    const int left = qBound(least, m_settingsWidth, qMax(least, room - 300));
    return {left, qMax(0, room - left)};
}

void MainWindow::updateTriggerType(EN_BUTTON_TYPE type)
{
    CApplicationState::instance()->setTriggerModel(type);
}

void MainWindow::updateResizeRegion(const QPoint& globalPos)
{
    // Built in global coordinates, the same as the mouse position it is compared with.
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    m_resizeRegion = mainwin::resizeRegion(r, globalPos);
    setCursor(mainwin::resizeCursor(m_resizeRegion));
}

// --- widget events --------------------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        // The region is fixed at the press: while the button is down, mouseMoveEvent() resizes and
        // does not work it out again, so the grabbed edge cannot change during a drag.
        updateResizeRegion(event->globalPos());
    }
    QFrame::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        // Region 8 stands for no edge. Going back to it ends the drag; the next move without a
        // button finds the region afresh.
        if (m_resizeRegion != 8) {
            releaseMouse();
            setCursor(Qt::ArrowCursor);
            m_resizeRegion = 8;
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_videoFullScreen) {
        if (!m_leftPressed) {
            updateResizeRegion(event->globalPos());
        } else if (m_resizeRegion != 8) {
            const QPoint p = event->globalPos();
            const QRect r(mapToGlobal(QPoint(0, 0)), size());
            int left = r.left(), top = r.top();
            int w = r.width(), h = r.height();
            // As the tests below show, 0 is the top edge, 1 the bottom, 2 the left and 3 the
            // right; 4 is top left, 5 bottom left, 6 bottom right and 7 top right. A corner passes
            // one horizontal and one vertical test.
            const int region = m_resizeRegion;
            const int right = r.right(), bottom = r.bottom();
            if (region == 2 || region == 4 || region == 5) {
                // The left edge moves while the width stays above the minimum. With right at 999
                // and a minimum of 300, a pointer at 600 moves it, since 399 is more than 300; at
                // 800 just 199 would be left and the edge stays, so the window is not pushed
                // along.
                if (minimumWidth() < right - p.x())
                    left = p.x();
                // QRect::right() is left + width - 1, hence the + 1: 999 - 600 + 1 = 400.
                w = right - left + 1;
            }
            if (region == 0 || region == 4 || region == 7) {
                if (minimumHeight() < bottom - p.y())
                    top = p.y();
                h = bottom - top + 1;
            }
            // The right and bottom edges have no check of their own; setGeometry() holds the size
            // to the minimum, and the opposite corner does not move.
            if (region == 3 || region == 6 || region == 7)
                w = p.x() - left;
            if (region == 1 || region == 5 || region == 6)
                h = p.y() - top;
            setGeometry(left, top, w, h);
        }
    }
    QFrame::mouseMoveEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F6)
        ui->videoManagerForm->maximizeSelectedPane();
    // Escape that no shortcut took (the window is not the active one).
    if (event->key() == Qt::Key_Escape && m_videoFullScreen) {
        // Clicking the button, instead of calling OnFullScreen(), takes the same way out as the
        // mouse, video form included.
        ui->videoManagerForm->ui()->btnFullScreen->click();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // The bar measures 14x14. In a window of 1440x780 it sits at (1427, 766): flush with the
    // bottom edge, one pixel past the right one.
    if (m_statusBar)
        m_statusBar->move(width() - 13, height() - 14);
    QFrame::resizeEvent(event);
    // A chosen settings width stays as the window changes size; the video takes the rest.
    if (m_settingsWidth > 0 && !m_settingsOnly)
        ui->splitterRight->setSizes(splitterSizes(false));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A quit that is not interactive skips the question about unsaved configuration, since nobody
    // may be there to answer it. Otherwise a false answer keeps the window open.
    if (!m_quitting && !ui->customTitleWidget->checkSaveConfig()) {
        event->ignore();
        return;
    }
    // First pass: the close is refused and closeWnd leads to onCloseWnd(), which sets the flag at
    // once or after the cameras have closed and then calls close() again. That second event gets
    // past this test.
    if (!m_closeAllowed) {
        event->ignore();
        emit closeWnd();
        return;
    }
    // Set just before the close is accepted, so the application can end with this window.
    QApplication::setQuitOnLastWindowClosed(true);
    event->accept();
    emit quitReady();
}

void MainWindow::requestQuit(bool interactive)
{
    if (!interactive) {
        // closeEvent() reads this in the close queued below. An interactive request leaves it
        // unset and gets the usual question.
        m_quitting = true;
        closeModalDialogs();
        // The cameras close from now on, not once this thread has finished what it was
        // doing (the end of a task that still talks to a camera, say).
        startClosingCameras();
    }
    // Queued: the modal loops unwind first, and a request made before the event
    // loop runs is carried out once it does.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void MainWindow::closeModalDialogs()
{
    // Popup menus first, then every modal dialog: each modal loop ends once control
    // returns to it.
    for (int guard = 0; guard < 32; ++guard) {
        // Closing a submenu leaves its parent menu as the active popup, so they go one by one. The
        // limit of 32 keeps a popup that refuses to close from holding the loop forever.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (int i = windows.size() - 1; i >= 0; --i) {
        // Widgets that are not dialogs give null and are skipped, as are hidden and modeless
        // dialogs. reject() ends a dialog as Cancel would, so callers that wait for acceptance
        // take no action.
        auto* dialog = qobject_cast<QDialog*>(windows.at(i));
        if (dialog && dialog->isVisible() && (dialog->isModal() || dialog->windowModality() != Qt::NonModal))
            dialog->reject();
    }
}
