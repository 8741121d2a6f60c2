// The main window against simulated readers: start-up, language, page buttons,
// camera commands, closing, auto-run, documentation, full screen and border resize.
#include "LogCapture.h"
#include "MainWindowFixture.h"
#include "ThreadSafeSpy.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/AlgorithmSettings.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UIComponent/Services/TftpDialog.h"
#include "UnitClientHelp/HelpDlg.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UnitClientSetting/TrainingStartPrompt.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "UIComponent/Modal/ClosingNotice.h"
#include "UIComponent/Widgets/WaitGifForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMainWindow/MainWindowParts.h"
#include "UnitMultiConfig/ConfigSetting.h"
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "QtDisplayWndEx.h"

#include <QAbstractSpinBox>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

using mwtest::Rig;

namespace {

// How long a test waits for what a simulated reader does (a stream starting or
// stopping, frames arriving, a dialog closing after it): a guard against a hang only.
// On a busy machine it takes what it takes; a passing wait returns on its condition.
constexpr int kReaderWaitMs = 60000;

// A picture size at which the simulated conveyor shows two bar codes at once.
constexpr int kTrainWidth = 640;
constexpr int kTrainHeight = 480;

// Looks the text up in the "MainWindow" context with the translators installed at the moment of
// the call. Qt hands the source text back when it finds no translation, so language() can tell a
// loaded translation by comparing the result with the English.
QString translated(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Sends a mouse event with global coordinates to the window.
void mouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button)
{
    // The last button argument is the set still held after the event: none on a release, the
    // pressed one on a press or move. The global point comes from where the window stands now, so
    // a caller whose drag has moved the window must correct the local point first, as
    // borderResize() does for its release.
    QMouseEvent e(type, local, w->mapToGlobal(local), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                  Qt::NoModifier);
    // sendEvent() delivers before it returns, so the caller may read the window's geometry on the
    // next line without waiting.
    QApplication::sendEvent(w, &e);
}

// Serves twice: as the box text commandStart() expects and as the probe language() translates. It
// has to match the program's source string letter for letter, since that string is the key of the
// translation; with another wording the Chinese rows would see English.
const char* kQuestionAutoLight = "Do you want to perform AutoLight operation?";

// A window title that is a placeholder of the form builder or a class name.
bool placeholderTitle(const QString& title)
{
    // The empty string is in the list, so a window without a title is reported just like one with
    // a form builder's default.
    static const QStringList placeholders{"", "Form", "Dialog", "Window Title", "About Demo", "MainWindow", "Widget"};
    // Both alternatives match one unbroken word from start to end. "CHelpDlg" is caught by the
    // first (a C and another capital), "LoginForm" by the second. "Login Dialog" passes, because
    // \w does not match the space, and "Configuration" passes because its second letter is small.
    static const QRegularExpression code(QStringLiteral("^(C[A-Z]\\w*|\\w*(Dlg|Dialog|Form|Page|Widget|Dig))$"));
    return placeholders.contains(title) || code.match(title).hasMatch();
}

QString describe(const QWidget* w)
{
    // One arg() call with three values fills the markers in a single pass, so a percent sign and
    // digit inside a window's title are not taken for a marker.
    return QStringLiteral("%1 (%2) \"%3\"").arg(w->metaObject()->className(), w->objectName(), w->windowTitle());
}

// Every window the program has made so far (shown or not) whose title is a placeholder.
QStringList untitledWindows()
{
    // Walks allWidgets() and keeps what isWindow() accepts. Hidden windows are included, so a
    // dialog that was made but not shown is checked as well.
    QStringList out;
    for (QWidget* w : QApplication::allWidgets()) {
        // Menus, combo box pop-ups, tool tips and rubber bands are windows to Qt but carry no
        // title of their own. The pop-up container and the tip label are private Qt classes, hence
        // the comparison by class name.
        if (!w->isWindow() || qobject_cast<QMenu*>(w) || w->inherits("QComboBoxPrivateContainer") ||
            w->inherits("QTipLabel") || w->inherits("QRubberBand"))
            continue;
        // windowType() leaves out the hint flags, so a frameless or stay-on-top pop-up is still
        // recognised as a pop-up. This catches helper windows whose class is not named above.
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen)
            continue;
        if (placeholderTitle(w->windowTitle()))
            out << describe(w);
    }
    return out;
}

// The pane of the window that shows the device.
CVideoForm* paneShowing(mwtest::Rig& rig, const CRvDevicePtr& device)
{
    // Asks panes 0 to 15 in turn and returns the first that shows the device, or null. A layout
    // change may replace the pane, so callers that go on after one look it up again and do not
    // keep the pointer.
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    for (int id = 0; id < 16; ++id)
        if (grid->pane(id)->isShowingDevice(device))
            return grid->pane(id);
    return nullptr;
}

} // namespace

// Qt Test runs a slot that has a matching _data function once per row. The class has no data
// members: each test makes its own Rig. Process-wide settings that a test changes, such as the
// quit deadline and the quit request, must be put back by that test, or they reach the next one.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the windows made later are measured and pictured with
    // the skin already applied.
    void initTestCase() { mwtest::applySkin(); }

    void startUp();
    void controlLockRunsLoginFirst_data();
    void controlLockRunsLoginFirst();
    void discoveryPoll_data();
    void discoveryPoll();
    void language_data();
    void language();
    void pageButtons_data();
    void pageButtons();
    void commandStart_data();
    void commandStart();
    void closing_data();
    void closing();
    void autoRun();
    void documentation_data();
    void documentation();
    void quickReferenceShipped_data();
    void quickReferenceShipped();
    void quickReferencePageOrWhereItIs_data();
    void quickReferencePageOrWhereItIs();
    void settingsAreaWidthKeptAcrossRestart();
    void workModelAndSelection();
    void autoTuneScoresReachHistoryAndAutoTuneClearsThem();
    void dialogsMadeWhenFirstNeeded();
    void topLevelWindowsMadeWhenFirstNeeded();
    void maximiseToggle();
    void videoFullScreen();
    void acquisitionFollowsPages();
    void pageStopsAStartThatFollowsAStop();
    void heldCloseEndsItsBoxInTime_data();
    void heldCloseEndsItsBoxInTime();
    void saveQuestionOnlyAfterARealChange();
    void readCodeTrainCountsTheCodesInView();
    void everyWindowHasATitle();
    void pageCaptionsFit();
    void borderResize_data();
    void borderResize();
    void f6MaximisesSelectedPaneOnlyWithSeveralPanes();
};

void TestMainWindow::startUp()
{
    // make() builds the window without showing it, show() also shows it. The checks down to the
    // size run on the window as built; the grip's place is read after show().
    Rig rig;
    MainWindow* w = rig.make();
    QCOMPARE(w->objectName(), QStringLiteral("MainWindow"));
    const MainWindow::Form& f = rig.ui();
    // The names are read through the form's pointers, so a pointer that leads to the wrong widget
    // fails here as well as a widget that was renamed.
    const QStringList names{f.customTitleWidget->objectName(), f.splitterRight->objectName(),
                            f.centralWidget->objectName(),      f.stackedWidget->objectName(),
                            f.videoManagerForm->objectName(),   f.configSetting->objectName()};
    QCOMPARE(names, (QStringList{"customTitleWidget", "splitterRight", "centralWidget", "stackedWidget",
                                 "videoManagerForm", "configSetting"}));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    // The cast gives both sides of QCOMPARE the same pointer type, which its template needs.
    QCOMPARE(f.stackedWidget->currentWidget(), static_cast<QWidget*>(f.videoManagerForm));
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    QCOMPARE(f.customTitleWidget->workModel(), int(WORK_MODEL_NORMAL));
    QCOMPARE(f.centralWidget->minimumWidth(), 300);
    QCOMPARE(w->languageName(), QStringLiteral("english"));
    // No dialog ran while the window was built: with the control lock at its default, start-up
    // must not ask anything.
    QVERIFY(rig.answers.runs.isEmpty());
    QVERIFY(w->trainingPrompt());
    QCOMPARE(w->trainingPrompt()->windowModality(), Qt::WindowModal);

    // Three quarters of the available screen, the corner grip in the bottom-right corner.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Both sides are rounded on their own: 1920 by 1040 available gives 1440 by 780.
    QCOMPARE(w->size(), QSize(qRound(available.width() * 3 * 0.25), qRound(available.height() * 3 * 0.25)));
    rig.show();
    // With a window of 1440 by 780 the grip starts at x 1427 and y 766 and measures 14 by 14.
    QCOMPARE(w->cornerGrip()->geometry(), QRect(w->width() - 13, w->height() - 14, 14, 14));
    testsupport::saveScreen(w, "main-window");
}

void TestMainWindow::controlLockRunsLoginFirst_data()
{
    QTest::addColumn<int>("lock");
    QTest::addColumn<int>("logins");
    QTest::newRow("unlocked") << 0 << 0;
    QTest::newRow("locked") << 1 << 1;
    // Only the value 1 locks. A lock of 2 must not ask for a login, so a check for "not zero"
    // would fail this row.
    QTest::newRow("other value") << 2 << 0;
}

void TestMainWindow::controlLockRunsLoginFirst()
{
    QFETCH(int, lock);
    QFETCH(int, logins);
    // The lambda receives the configuration before the window exists. The lock is read while the
    // window is built, so setting it after make() would come too late.
    Rig rig([lock](CConfiguration* c) { c->controlLock = lock; });
    MainWindow* w = rig.make();
    // The login runs inside make(), and the rig answers it there; otherwise make() would wait for
    // a user. By this line the number of logins is final.
    QCOMPARE(rig.answers.count("login"), logins);
    if (logins) {
        QCOMPARE(rig.answers.runs.first().kind, QStringLiteral("login"));
        QVERIFY(!rig.answers.runs.first().windowShown);
        // The dialog made for the lock is the window's one login dialog.
        QCOMPARE(rig.answers.runs.first().dialog, static_cast<const QDialog*>(w->loginDialog()));
    }
}

void TestMainWindow::discoveryPoll_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("autoRefreshEnable off") << false;
    QTest::newRow("autoRefreshEnable on") << true;
}

void TestMainWindow::discoveryPoll()
{
    QFETCH(bool, enabled);
    Rig rig([enabled](CConfiguration* c) { c->autoRefreshEnable = enabled; });
    MainWindow* w = rig.make();
    // The switch decides whether the timer runs, not how it is set: the interval is 20 ms in both
    // rows.
    QCOMPARE(w->searchTimer().isActive(), enabled);
    QCOMPARE(w->searchTimer().interval(), 20);
    QTest::qWait(150); // passes asked for before the window settle
    // Emitted on the discovery thread: recorded under a lock.
    testsupport::ThreadSafeSpy passes(CDiscoveryDevicesThread::instance(), &CDiscoveryDevicesThread::discoveryDevicesFinished);
    if (enabled) {
        // Three passes show that the search repeats. At 20 ms between them they are asked for
        // within about 60 ms; the 5 seconds only guard against a hang.
        QTRY_VERIFY_WITH_TIMEOUT(passes.count() >= 3, 5000);
    } else {
        QTest::qWait(300); // fifteen poll intervals
        QCOMPARE(passes.count(), 0);
    }
}

void TestMainWindow::language_data()
{
    // Steps: a language number, "rm" (removes the Chinese folder), "root" (puts the
    // Chinese translations directly into "Language/").
    QTest::addColumn<QStringList>("steps");
    // Here "name" and "chinese" describe the state after the last step, "failures" counts the
    // message boxes about missing files, and "stored" is the language number found in the ini
    // file, with 1 standing in when nothing was written.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("stored");
    QTest::newRow("to Chinese") << QStringList{"0"} << "chinese" << true << 0 << 0;
    QTest::newRow("Chinese then English") << QStringList{"0", "1"} << "english" << false << 0 << 1;
    QTest::newRow("same language again") << QStringList{"0", "0"} << "chinese" << true << 0 << 0;
    // The folder is deleted after Chinese was loaded once. The switch back succeeds without a box,
    // so it must be served from what was kept in memory and not from the disk.
    QTest::newRow("back to cached Chinese, folder gone") << QStringList{"0", "1", "rm", "0"} << "chinese" << true << 0
                                                         << 0;
    // A language that cannot be loaded leaves everything as it was: still English, one box, and no
    // 0 in the ini file.
    QTest::newRow("Chinese never loaded, folder gone") << QStringList{"rm", "0"} << "english" << false << 1 << 1;
    // The failed switch must not undo the one before: Chinese stays on and the stored number stays
    // 0, not 5.
    QTest::newRow("unknown number, nothing in Language/") << QStringList{"0", "5"} << "chinese" << true << 1 << 0;
    // With translations lying directly in "Language/", an unknown number counts as loaded. The
    // name is then empty, and the number 7 is stored although no language folder belongs to it.
    QTest::newRow("unknown number, files in Language/") << QStringList{"root", "7"} << "" << true << 0 << 7;
}

void TestMainWindow::language()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, name);
    QFETCH(bool, chinese);
    QFETCH(int, failures);
    QFETCH(int, stored);
    Rig rig;
    MainWindow* w = rig.make();
    const QString english = QString::fromLatin1(kQuestionAutoLight);
    // Confirms that the start is untranslated. Without it the comparison after the steps could not
    // tell a switch to Chinese from a window that began in Chinese.
    QCOMPARE(translated(kQuestionAutoLight), english);
    for (const QString& step : steps) {
        if (step == QLatin1String("rm")) {
            QVERIFY(QDir(rig.readers.program().path("Language/chinese")).removeRecursively());
        } else if (step == QLatin1String("root")) {
            QVERIFY(QFile::copy(rig.readers.program().path("Language/chinese/tavrin_zh.qm"),
                                rig.readers.program().path("Language/tavrin_zh.qm")));
        } else {
            w->applyLanguage(step.toInt());
        }
    }
    QCOMPARE(w->languageName(), name);
    // The expected texts are translated after the steps, in the language then active. For steps 0
    // and 5 the box came up while Chinese was on, so the Chinese wording is expected; for "rm" and
    // 0 the English one.
    QStringList expected;
    for (int i = 0; i < failures; ++i)
        expected << translated("read dir failed, can't find any qm file");
    QCOMPARE(rig.answers.texts(), expected);
    // True when the probe text now differs from its English source, so one column covers both
    // directions.
    QCOMPARE(translated(kQuestionAutoLight) != english, chinese);
    // Everything is re-translated: the video area's own texts follow.
    QCOMPARE(rig.ui().videoManagerForm->ui()->btnFullScreen->toolTip() != QLatin1String("Full Screen"), chinese);
    QSettings ini(rig.readers.program().path("Conf/language.ini"), QSettings::IniFormat);
    // The default of 1 stands for English, so a row in which nothing was stored reads the same as
    // one that stored English.
    QCOMPARE(ini.value("language/lang", 1).toInt(), stored);
    if (name == QLatin1String("chinese"))
        testsupport::saveScreen(rig.show(), "main-window-chinese");
}

void TestMainWindow::pageButtons_data()
{
    // "before" is the running mode the reader has when the button is pressed, "writes" the
    // DeviceRunningMode writes that must follow, in order, and "settingsOnly" marks the pages that
    // take the whole width and hide the video area.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("settingsOnly");
    const QStringList normal{"DeviceRunningMode=Normal"};
    const QStringList config{"DeviceRunningMode=Config"};
    const QStringList setting{"DeviceRunningMode=Setting"};
    QTest::newRow("device list") << "G3" << 0 << "Setting" << normal << false;
    QTest::newRow("scan settings") << "G3" << 1 << "Normal" << setting << false;
    // Entering a settings page writes the mode only when it differs: from Setting nothing is sent,
    // from Config in the next row one write follows.
    QTest::newRow("code reading, already setting") << "G3" << 2 << "Setting" << QStringList() << false;
    QTest::newRow("code reading from config") << "G3" << 2 << "Config" << setting << false;
    QTest::newRow("communication") << "G3" << 3 << "Normal" << setting << true;
    QTest::newRow("trigger") << "G3" << 4 << "Normal" << setting << true;
    QTest::newRow("output") << "G3" << 5 << "Setting" << QStringList() << true;
    QTest::newRow("configuration management") << "G3" << 6 << "Normal" << setting << false;
    // Leaving is different from entering: Normal is written even when the reader is in Normal
    // already.
    QTest::newRow("exit configuration, already normal") << "G3" << 7 << "Normal" << normal << false;
    QTest::newRow("full parameters") << "G3" << 8 << "Normal" << setting << false;
    // The tune model page uses the mode Config, where the other settings pages listed here use
    // Setting.
    QTest::newRow("tune model") << "G3" << 10 << "Setting" << config << false;
    QTest::newRow("auto-tune") << "G3" << 11 << "Config" << setting << false;
    // This reader has no running mode, so "before" is empty and nothing is set up. The page must
    // still open, without a write attempt for the feature.
    QTest::newRow("reader without the feature") << "G1" << 1 << "" << QStringList() << false;
}

void TestMainWindow::pageButtons()
{
    QFETCH(QString, model);
    QFETCH(int, type);
    QFETCH(QString, before);
    QFETCH(QStringList, writes);
    QFETCH(bool, settingsOnly);
    Rig rig;
    const QString key =
        rig.readers.addGigE("MW-PAGE", "127.0.0.61", model == "G1" ? "SimReader-G1.json" : "SimReader-G3.json");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    // The page button acts on the window's current device, so the reader has to be chosen before
    // the call.
    w->OnSelectDevice(d);
    auto cam = rig.readers.camera(key);
    // Set on the simulated reader itself and not through the program's handle, as if another
    // client had done it. Clearing the log afterwards leaves only what the button causes.
    if (!before.isEmpty())
        QVERIFY(cam->setValueFromOtherClient("DeviceRunningMode", before.toStdString().c_str()));
    cam->clearWriteLog();

    // Called with the number cast to the enum and not through a click, so a row does not depend on
    // whether the title bar shows that button for this reader.
    w->onPageButtonClicked(EN_BUTTON_TYPE(type));

    QStringList got;
    // Other writes are let through. Only the running mode's own writes are compared, but their
    // number and order must match exactly, so a doubled write fails.
    for (const QString& line : mwtest::writeLog(cam))
        if (line.startsWith(QLatin1String("DeviceRunningMode")))
            got << line;
    QCOMPARE(got, writes);
    // Configuration management moves to the second page of the stack only for a reader whose
    // multi-configuration is loaded; with another reader it stays on the first. The video area's
    // hidden state is compared just when the first page is shown.
    const bool multiPage = type == 6 && d->isMultiConfigLoaded();
    QCOMPARE(rig.ui().stackedWidget->currentIndex(), multiPage ? 1 : 0);
    if (!multiPage)
        QCOMPARE(!rig.ui().videoManagerForm->isHidden(), !settingsOnly);
    // Index 0 is the settings area, index 1 the video area beside it. value() gives 0 for a
    // missing entry, so an empty list does not crash the check.
    const QList<int> sizes = rig.ui().splitterRight->sizes();
    // Beside a settings page the video takes twice the settings' width, give or take 12 pixels:
    // 400 and 808 pass with a difference of 8, 400 and 820 fail with 20.
    if (settingsOnly)
        QCOMPARE(sizes.value(1), 0);
    else
        QVERIFY2(qAbs(sizes.value(1) - 2 * sizes.value(0)) <= 12, qPrintable(QString::number(sizes.value(0)) + "/" +
                                                                             QString::number(sizes.value(1))));
    // The application state keeps the number of the page last opened, also for the reader that got
    // no write.
    QCOMPARE(CApplicationState::instance()->triggerModel(), type);
    if (type == 3)
        testsupport::saveScreen(w, "main-window-settings-only");
}

void TestMainWindow::commandStart_data()
{
    // setup: "connected", "no device", "disconnected", "running" (AutoLight runs on
    // the reader), "manual focus" (FocusMeterMode = Manual), "prompt shown".
    QTest::addColumn<QString>("command");
    // "ask" is the flag handed to the call, "button" the object name of the button the rig presses
    // in a box, "boxes" the texts shown in order, and "started" whether the command must reach the
    // reader.
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("started");
    const QString okCancel = QStringLiteral("If you do not need to adjust, please click \"OK\" to exit this operation "
                                            "directly; If you need to adjust, please click \"Cancel\" to skip this "
                                            "window.");
    const QString focusCalib =
        QStringLiteral("Focusing calibration before whether also need to adjust the focus area?\n") + okCancel;
    const QString focusDepth =
        QStringLiteral("Do you need to adjust the focus area before obtaining the field distance?\n") + okCancel;
    QTest::newRow("asked, OK") << "AutoLight" << true << "connected" << "btnOK"
                               << QStringList{kQuestionAutoLight} << true;
    QTest::newRow("asked, Cancel") << "AutoLight" << true << "connected" << "btnCancel"
                                   << QStringList{kQuestionAutoLight} << false;
    // An empty button name closes the box without pressing anything. That has to count as Cancel,
    // so the command is not sent.
    QTest::newRow("asked, box closed") << "CodeTrain" << true << "connected" << ""
                                       << QStringList{"Do you want to perform CodeTrain operation?"} << false;
    QTest::newRow("not asked") << "CodeTrain" << false << "connected" << "btnOK" << QStringList() << true;
    // The answer is set to Cancel on purpose: a question, if one came, would stop the command, so
    // the start itself shows that none was asked.
    QTest::newRow("AutoTune never asks") << "AutoTune" << true << "connected" << "btnCancel" << QStringList() << true;
    // A command without a wording of its own falls back to the general question, and OK starts it
    // as usual.
    QTest::newRow("command without its own question")
        << "FocusDepthClick" << true << "connected" << "btnOK" << QStringList{"Do you want to perform this function?"}
        << true;
    // The question about the focus area depends on the reader's manual focus mode, not on "ask":
    // it comes although "ask" is false here. With automatic focus the same kind of command starts
    // without it, two rows below.
    QTest::newRow("calibration, manual focus, OK") << "FocusCaliBrat" << false << "manual focus" << "btnOK"
                                                   << QStringList{focusCalib} << true;
    QTest::newRow("depth, manual focus, Cancel") << "FocusDepthClick" << false << "manual focus" << "btnCancel"
                                                 << QStringList{focusDepth} << false;
    QTest::newRow("depth, automatic focus") << "FocusDepthClick" << false << "connected" << "btnOK" << QStringList()
                                            << true;
    QTest::newRow("AutoFocus, manual focus: no question") << "AutoFocus" << false << "manual focus" << "btnOK"
                                                          << QStringList() << true;
    // A running command is found before the question is put: "ask" is true, yet the one box is the
    // refusal, and it names the command that runs, not the one requested.
    QTest::newRow("another command running") << "CodeTrain" << true << "running" << "btnOK"
                                             << QStringList{"AutoLight is going!"} << false;
    QTest::newRow("unsupported command") << "SimulatedTrigger" << false << "connected" << "btnOK"
                                         << QStringList{"Smart camera unsupport this function!"} << false;
    // A reader that is no longer connected gets the same message as one that lacks the command.
    QTest::newRow("disconnected reader") << "AutoLight" << false << "disconnected" << "btnOK"
                                         << QStringList{"Smart camera unsupport this function!"} << false;
    // The question comes before the device is looked at: the user confirms, and then the null
    // device leads to an error line in the log and no second box.
    QTest::newRow("no device: only logged") << "AutoLight" << true << "no device" << "btnOK"
                                            << QStringList{kQuestionAutoLight} << false;
    // While the prompt is on show a further request is dropped in silence: no box and no command.
    QTest::newRow("prompt already shown") << "AutoLight" << false << "prompt shown" << "btnOK" << QStringList()
                                          << false;
}

void TestMainWindow::commandStart()
{
    QFETCH(QString, command);
    QFETCH(bool, ask);
    QFETCH(QString, setup);
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    QFETCH(bool, started);
    Rig rig;
    LogCapture log;
    const QString key = rig.readers.addGigE("MW-CMD", "127.0.0.62");
    QVERIFY2(!key.isEmpty(), "the reader was not listed");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    auto cam = rig.readers.camera(key);
    if (setup == QLatin1String("running")) {
        // A minute is far longer than the row needs, so AutoLight is still running when the second
        // command is requested.
        cam->setCommandDurationMs(60000);
        QVERIFY(d->setParamCmdValue("AutoLight"));
    } else if (setup == QLatin1String("manual focus")) {
        QVERIFY(cam->setValueFromOtherClient("FocusMeterMode", "Manual"));
    } else if (setup == QLatin1String("disconnected")) {
        // The pointer d stays valid and is passed on; it then stands for a reader the program
        // knows but is not connected to.
        rig.readers.disconnectAll();
    } else if (setup == QLatin1String("prompt shown")) {
        // Shown by hand to stand for a prompt left open by an earlier command. This is why the
        // visibility check below leaves the row out: there the prompt is visible although nothing
        // started.
        w->trainingPrompt()->show();
    } else if (setup == QLatin1String("no device")) {
        // Leaves a null pointer to pass in. The simulated reader is still held by cam, so its log
        // can show that no command arrived.
        d.reset();
    }
    // Takes the setup's own writes out of the log, so what is read after the call was caused by
    // the call.
    cam->clearWriteLog();
    rig.answers.button = button;
    log.clear();

    w->on_TrainingStartPrompt(d, command, ask);

    QCOMPARE(rig.answers.texts(), boxes);
    // The simulated reader logs a command as its name with parentheses, such as "AutoLight()",
    // which keeps it apart from a value write with its equals sign.
    const bool executed = mwtest::writeLog(cam).contains(command + "()");
    QCOMPARE(executed, started);
    // The prompt and the command go together: visible when the command was sent, hidden after a
    // refusal or a Cancel.
    if (setup != QLatin1String("prompt shown"))
        QCOMPARE(w->trainingPrompt()->isVisible(), started);
    if (setup == QLatin1String("no device")) {
        // Exactly one line: the null device must be reported, but not once more by a later step.
        QVERIFY(log.take().filter(QStringLiteral("[ERROR] camera is disconnect")).size() == 1);
    }
    if (!boxes.isEmpty()) {
        const int icon = rig.answers.runs.first().icon;
        // The kind of icon is derived from how the expected text begins: "Do you" and "Focusing"
        // are questions, while "AutoLight is going!" and the "unsupport" message are errors.
        const bool question = boxes.first().startsWith(QLatin1String("Do you")) ||
                              boxes.first().startsWith(QLatin1String("Focusing"));
        QCOMPARE(icon, question ? int(tavrin::MsgQuestion) : int(tavrin::MsgCritical));
    }
    if (started && command == QLatin1String("AutoFocus")) {
        QTest::qWait(200);
        testsupport::saveScreen(w->trainingPrompt(), "main-window-command-prompt");
    }
    w->trainingPrompt()->hide();
}

void TestMainWindow::closing_data()
{
    // "waits" says whether the "Disconnecting cameras..." box must appear, "closed" whether the
    // window is gone afterwards, and "connectedAfter" how many readers are still connected at the
    // end.
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("connectedAfter");
    QTest::newRow("no camera: closes at once") << 0 << "plain" << false << true << 0;
    QTest::newRow("two cameras: disconnect all first") << 2 << "plain" << true << true << 0;
    QTest::newRow("title bar close button") << 2 << "close button" << true << true << 0;
    // The box ends on the signal, but the signal carries another tag than the window's close waits
    // for. So the readers are disconnected and the window stays open.
    QTest::newRow("finished with another tag") << 2 << "other tag" << true << false << 0;
    // Refusing the save prompt calls the close off before a disconnect begins: no wait box, and
    // both readers stay connected.
    QTest::newRow("save prompt refused") << 2 << "refuse save" << false << false << 2;
    // A quit does not put up the wait box. It disconnects directly, which is why "waits" is false
    // although two readers are connected.
    QTest::newRow("quit: the cameras close at once") << 2 << "quit" << false << true << 0;
    QTest::newRow("quit while streaming: readers left alone") << 3 << "quit streaming" << false << true << 0;
    QTest::newRow("a reader's stop held: closes at the quit's deadline") << 2 << "held" << true << true << 0;
}

void TestMainWindow::closing()
{
    QFETCH(int, cameras);
    QFETCH(QString, how);
    QFETCH(bool, waits);
    QFETCH(bool, closed);
    QFETCH(int, connectedAfter);
    Rig rig;
    QList<CRvDevicePtr> devices;
    const char* ips[] = {"127.0.0.63", "127.0.0.64", "127.0.0.65"};
    // Readers connected while the window is open get its panes and (later) pages.
    const bool connectShown = how == QLatin1String("quit streaming");
    MainWindow* w = connectShown ? rig.show() : nullptr;
    // Their pages wait until the streams run, as when the window starts them itself.
    if (connectShown)
        rig.ui().centralWidget->setPageBuildInterval(-1);
    // One reader per round, each with a serial number of its own: "MW-CLOSE-0", "MW-CLOSE-1" and
    // so on. The rows use at most three, as many as the array above has entries.
    for (int i = 0; i < cameras; ++i) {
        const QString key = rig.readers.addGigE(QStringLiteral("MW-CLOSE-%1").arg(i).toLatin1().constData(), ips[i]);
        devices << rig.readers.connect(key);
        QVERIFY(devices.last());
    }
    // In the other rows the window appears after the readers are connected, so it starts with them
    // already present.
    if (!w)
        w = rig.show();
    QCOMPARE(CDeviceManager::instance()->getConnectedDeviceCount(), cameras);
    // The save question needs expert mode, a chosen device and a configuration marked as unsaved.
    // The cleared button name then makes the rig close the box without an answer.
    if (how == QLatin1String("refuse save")) {
        w->changeModel(WORK_MODEL_EXPERT);
        w->OnSelectDevice(devices.first());
        devices.first()->setConfigSaved(false);
        rig.answers.button.clear();
    }
    // Runs while the wait box is up and reports the end of a closing with tag 2, before the
    // window's own closing reports its end.
    if (how == QLatin1String("other tag"))
        rig.answers.duringWait = [](QDialog*) { emit CDeviceManager::instance()->closeAllFinished(2); };
    // The first reader's stream stop holds (a read that does not end) until released below.
    auto held = std::make_shared<QSemaphore>();
    // The semaphore is shared between the gate's lambda and the guard below, so it outlives this
    // function if a held stop is still waiting on it. It starts without permits, so the first
    // acquire() blocks.
    const int deadlineBefore = CDeviceManager::quitDeadlineMs();
    if (how == QLatin1String("held")) {
        // Only the first reader streams, so there is one stop to hold. The second can close
        // normally, and the row can tell the two apart afterwards.
        QVERIFY(devices.first()->startStream());
        devices.first()->setStreamStopGate([held] { held->acquire(); });
        // With the stop held for good, this deadline is the one thing that ends the wait: the
        // window has to close about 300 ms later with the reader still closing.
        CDeviceManager::setQuitDeadlineMs(300);
    }
    // Runs on every way out, also when a failed check returns early. The deadline is process-wide
    // and would shorten later tests, and 16 permits are more than the stops that can wait here, so
    // no thread is left blocked.
    const auto restore = qScopeGuard([deadlineBefore, held] {
        CDeviceManager::setQuitDeadlineMs(deadlineBefore);
        held->release(16);
    });

    // Streaming readers have no pages built yet (a stream comes first): from the quit
    // on, nothing may build them, ask the readers or write to them.
    LogCapture log;
    // Length of each reader's write log at the moment of the quit. Entries from that index on were
    // written by the closing, so the earlier traffic need not be cleared.
    QMap<QString, int> writesAtQuit;
    // Owner of the connections made below. It is declared at this level so the delay stays in
    // force until the function ends, not just inside the block that connects it.
    QObject holdContext;
    if (how == QLatin1String("quit streaming")) {
        // The window may have started a stream by itself already, so startStream() is called only
        // where none is open.
        for (const CRvDevicePtr& device : devices)
            QVERIFY(device->isStreamOpened() || device->startStream());
        for (const CRvDevicePtr& device : devices)
            QTRY_VERIFY_WITH_TIMEOUT(device->isStreamOpened() && device->isGrabbing(), kReaderWaitMs);
        // The builder is let loose now that the streams run. The 100 ms give it time to act, and
        // the next checks show that it held back: pages are pending and none is built.
        rig.ui().centralWidget->setPageBuildInterval(0);
        QTest::qWait(100);
        for (const CRvDevicePtr& device : devices) {
            QVERIFY(rig.ui().centralWidget->pendingPageCount(device) > 0);
            QCOMPARE(rig.ui().centralWidget->pageCount(device), 0);
        }
        // Every streaming pane's display thread running (it has shown a frame) before the
        // log is read: on a busy machine a thread started with its pane may begin only now.
        {
            // The set is declared before the context object and so destroyed after it. The
            // connections are cut first, and no late signal can write into a set that is gone.
            QSet<CQtDisplayWndEx*> showing;
            QObject watching;
            for (CQtDisplayWndEx* display : w->findChildren<CQtDisplayWndEx*>())
                connect(display, &CQtDisplayWndEx::signalNewFrameDisplayed, &watching,
                        [&showing, display] { showing.insert(display); });
            QTRY_VERIFY_WITH_TIMEOUT(showing.size() >= devices.size(), kReaderWaitMs);
        }
        // From here the log may hold only what the quit causes. Lines from the start of the
        // streams and display threads are dropped, as they would look like forbidden ones below.
        log.clear();
        for (const CRvDevicePtr& device : devices)
            writesAtQuit[device->getCameraKey()] = int(rig.readers.camera(device->getCameraKey())->writeLog().size());
        // Each close holds between its stream's stop and its disconnect for longer than
        // the window's page builder waits for streams to stop (500 ms).
        for (const CRvDevicePtr& device : devices)
            connect(device.get(), &CRvDevice::device_status_changed, &holdContext,
                    [](EN_MESSAGE_TYPE code, CRvDevicePtr) {
                        // The direct connection runs this lambda on the thread that reports the
                        // stop. The thread check lets the closing thread sleep but not the main
                        // one, whose events have to go on for the check to mean anything.
                        if (code == EN_MSG_STREAM_STOPPED && QThread::currentThread() != qApp->thread())
                            QThread::msleep(700);
                    },
                    Qt::DirectConnection);
    }
    if (how == QLatin1String("quit streaming")) {
        // The window goes on with its events while the readers close.
        tavrin::requestQuit(QStringLiteral("test"));
        // The waiting macro handles events while it waits, so timers and queued page building get
        // their chance during the close. The quit request is then taken back, as it is
        // process-wide.
        QTRY_VERIFY_WITH_TIMEOUT(!CDisconnectAllThread::instance()->isRunning(), 20000);
        tavrin::resetQuitRequest();
    } else if (how == QLatin1String("quit")) {
        // Here the main thread blocks in wait() without handling events, so the closing thread
        // must finish without help from it. The number of connected readers is taken before events
        // run again.
        tavrin::requestQuit(QStringLiteral("test"));
        // Before this thread turns to its events again: what it still has to finish
        // does not hold the close up.
        const bool ended = CDisconnectAllThread::instance()->wait(10000);
        const int connected = CDeviceManager::instance()->getConnectedDeviceCount();
        QTest::qWait(50);
        // Taken back before the two checks: a failing QVERIFY returns at once and would leave the
        // quit request set for the tests that follow.
        tavrin::resetQuitRequest();
        QVERIFY(ended);
        QCOMPARE(connected, 0);
    } else if (how == QLatin1String("close button")) {
        rig.ui().customTitleWidget->on_CloseWnd();
    } else {
        w->close();
    }
    QTest::qWait(50);

    // The count is exact: one wait box in the rows that wait, none in the others.
    QCOMPARE(rig.answers.count("wait"), waits ? 1 : 0);
    if (waits) {
        QCOMPARE(rig.answers.texts("wait"), QStringList{"Disconnecting cameras..."});
        QVERIFY(rig.answers.waitClosed);
    }
    // The window may be hidden some event turns after the close, so this is polled. Rows that stay
    // open pass at once, after the 50 ms above.
    QTRY_COMPARE_WITH_TIMEOUT(w->isVisible(), !closed, 5000);
    if (how == QLatin1String("held")) {
        // Closed with the reader still closing; it is named, the other one is closed.
        QVERIFY(devices.first()->isConnected());
        QVERIFY(!devices.last()->isConnected());
        const QStringList said = log.take().filter(QStringLiteral("still closing"));
        QVERIFY2(said.size() == 1 && said.first().contains(devices.first()->getCameraKey()),
                 qPrintable(said.join(QLatin1Char('\n'))));
        // The held stop is let go here, not left to the guard, because the next line waits for the
        // first reader to be disconnected as well.
        held->release(16);
    }
    QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), connectedAfter, 10000);
    // The closing thread must have ended before the rig takes its readers away, since it still
    // works on them.
    if (closed)
        QTRY_VERIFY_WITH_TIMEOUT(!CDisconnectAllThread::instance()->isRunning(), 10000);
    if (how == QLatin1String("refuse save")) {
        QCOMPARE(rig.answers.texts().size(), 1);
        QVERIFY(rig.answers.texts().first().startsWith("The current configuration has not been saved"));
    }
    if (how == QLatin1String("quit streaming")) {
        // The window's timers and queued work have their turns after the closes.
        QTest::qWait(500);
        QStringList asked;
        // These fragments show that a reader was asked, that a register access failed, or that a
        // display thread began. After the quit none of them may appear.
        for (const QString& line : log.take())
            if (line.contains(QLatin1String("get camera")) || line.contains(QLatin1String("writeReg error")) ||
                line.contains(QLatin1String("readReg error")) || line.contains(QLatin1String("DisplayThread run begin")))
                asked << line;
        QVERIFY2(asked.isEmpty(), qPrintable(asked.mid(0, 10).join(QLatin1Char('\n'))));
        for (const CRvDevicePtr& device : devices)
            QCOMPARE(rig.ui().centralWidget->pageCount(device), 0);
        // Compares the complete list from the remembered index on. With 40 entries at the quit and
        // 41 now, entry 40 alone is checked, and it has to be the one register write of the
        // closing.
        for (auto it = writesAtQuit.constBegin(); it != writesAtQuit.constEnd(); ++it) {
            const auto writes = rig.readers.camera(it.key())->writeLog();
            QStringList late;
            for (std::size_t i = std::size_t(it.value()); i < writes.size(); ++i)
                late << QString::fromStdString(writes[i]);
            // The close turns the message channel off; nothing else reaches the reader.
            QVERIFY2(late == QStringList{QStringLiteral("reg 0xB00=0x0")}, qPrintable(late.join(QLatin1String(", "))));
        }
    }
    // The wait ended under a foreign tag, and the window must not be stuck in a half-finished
    // close.
    if (!closed && how == QLatin1String("other tag")) {
        // The user can close again: nothing is connected now, so it closes at once.
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
    }
}

void TestMainWindow::autoRun()
{
    Rig rig;
    MainWindow* w = rig.make();
    Q_UNUSED(w);
    // The entry lies in the autostart folder below the rig's scratch folder and is named after the
    // application, so the desktop's real autostart is not touched.
    const QString entry =
        rig.readers.program().path("xdg/autostart/") + QCoreApplication::applicationName() + ".desktop";
    QVERIFY(!QFile::exists(entry));
    rig.ui().customTitleWidget->onActionAutoRunOpen();
    QVERIFY(QFile::exists(entry));
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The newlines on both sides make this match a whole line. The quotes belong to it: without
    // them a program path with a space would be split into several arguments.
    QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"), qPrintable(text));
    // The switch is kept in the configuration too, and it has to agree with the file: 1 with the
    // entry, 0 without.
    QCOMPARE(CConfiguration::instance()->autoRunValue, 1);
    rig.ui().customTitleWidget->onActionAutoRunClose();
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(CConfiguration::instance()->autoRunValue, 0);
    // Removing what is not there is no fault.
    rig.ui().customTitleWidget->onActionAutoRunClose();
    QVERIFY(!QFile::exists(entry));
}

void TestMainWindow::documentation_data()
{
    // Folders below the scratch folder; the program folder is "inst/bin/tavrin".
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("folders"); // created
    QTest::addColumn<QString>("opened");      // empty: "File not found."
    // "Shipped" lies inside the program folder itself, "installed" two levels above it: from
    // inst/bin/tavrin up to inst, then Documentations.
    const QString shipped = QStringLiteral("inst/bin/tavrin/Documentations/");
    const QString installed = QStringLiteral("inst/Documentations/");
    QTest::newRow("English") << 1 << QStringList{installed + "eng"} << installed + "eng";
    QTest::newRow("Chinese") << 0 << QStringList{installed + "chn"} << installed + "chn";
    // There is no fallback to another language: with only the Chinese folder present, English help
    // reports a missing file.
    QTest::newRow("English, only Chinese there") << 1 << QStringList{installed + "chn"} << "";
    QTest::newRow("none") << 0 << QStringList() << "";
    QTest::newRow("shipped English") << 1 << QStringList{shipped + "eng", shipped + "chn"} << shipped + "eng";
    QTest::newRow("shipped Chinese") << 0 << QStringList{shipped + "eng", shipped + "chn"} << shipped + "chn";
    QTest::newRow("shipped before installed") << 1 << QStringList{shipped + "eng", installed + "eng"}
                                              << shipped + "eng";
    // The search looks for the language, not for the first Documentations folder. The shipped one
    // exists but holds English alone, so the installed Chinese folder is taken.
    QTest::newRow("shipped English only, Chinese installed") << 0 << QStringList{shipped + "eng", installed + "chn"}
                                                             << installed + "chn";
}

void TestMainWindow::documentation()
{
    QFETCH(int, language);
    QFETCH(QStringList, folders);
    QFETCH(QString, opened);
    Rig rig([language](CConfiguration* c) { c->languageCode = language; });
    // Program folder two levels below the installation's documentation root, all in the scratch folder.
    const QString program = rig.readers.program().path("inst/bin/tavrin");
    // The program folder moves to a place deeper in the scratch folder, so the Language folder is
    // copied along. Both must happen before make(), which builds the window with that program
    // folder.
    QVERIFY(testsupport::copyTree(rig.readers.program().path("Language"), program + "/Language"));
    rig.env.programFolder = program;
    for (const QString& folder : folders)
        QVERIFY(QDir().mkpath(rig.readers.program().path(folder)));
    MainWindow* w = rig.make();
    // Emits the title bar's help signal directly. The rig records the URL that would be opened, so
    // no outside program starts.
    rig.ui().customTitleWidget->signalContextHelp();
    if (opened.isEmpty()) {
        QVERIFY(rig.opened.isEmpty());
        // Translated after the window was built, so the row with language 0 expects the Chinese
        // wording of the message.
        QCOMPARE(rig.answers.texts(), QStringList{translated("File not found.")});
        QCOMPARE(rig.answers.runs.first().icon, int(tavrin::MsgCritical));
    } else {
        QCOMPARE(rig.answers.texts(), QStringList());
        // These folders are empty, and then the folder itself is opened. With an index.html
        // inside, the page is opened instead, as quickReferencePageOrWhereItIs() shows.
        QCOMPARE(rig.opened, QList<QUrl>{QUrl::fromLocalFile(rig.readers.program().path(opened))});
    }
    Q_UNUSED(w);
}

// The program folder of the build holds the quick reference in both languages.
void TestMainWindow::quickReferenceShipped_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "eng" << "en";
    QTest::newRow("Chinese") << "chn" << "zh-CN";
}

void TestMainWindow::quickReferenceShipped()
{
    QFETCH(QString, folder);
    QFETCH(QString, language);
    // Reads the files of the build's own program folder and needs no window. The folder comes in
    // through a macro set at build time.
    QFile page(QStringLiteral(TAVRIN_PROGRAM_DIR "/Documentations/") + folder + "/index.html");
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains("<html lang=\"" + language + "\">"));
    QVERIFY(html.contains("<title>Tavrin"));
    QVERIFY(html.contains("GigE"));
    // A page cut off while copying would pass the checks above, which look near its start, but not
    // this one.
    QVERIFY(html.trimmed().endsWith("</html>"));
    // Ties the files to the lookup: the path function must arrive at the very folder whose page
    // was just read, for the language name the window uses.
    QCOMPARE(mainwin::documentationPath(QStringLiteral(TAVRIN_PROGRAM_DIR),
                                        folder == "eng" ? QStringLiteral("english") : QStringLiteral("chinese")),
             QStringLiteral(TAVRIN_PROGRAM_DIR "/Documentations/") + folder);
}

// Help opens the quick reference's first page; without a program to open it, the
// user is told where the file is.
void TestMainWindow::quickReferencePageOrWhereItIs_data()
{
    QTest::addColumn<bool>("openerFound");
    QTest::newRow("opener") << true;
    QTest::newRow("no opener") << false;
}

void TestMainWindow::quickReferencePageOrWhereItIs()
{
    QFETCH(bool, openerFound);
    Rig rig([](CConfiguration* c) { c->languageCode = 1; });
    const QString program = rig.readers.program().path("inst/bin/tavrin");
    QVERIFY(testsupport::copyTree(rig.readers.program().path("Language"), program + "/Language"));
    rig.env.programFolder = program;
    // This test supplies a real page, so the URL has to name index.html and not its folder.
    const QString page = program + "/Documentations/eng/index.html";
    QVERIFY(QDir().mkpath(QFileInfo(page).absolutePath()));
    QFile f(page);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0);
    // Closing writes the buffered text to disk, so the page is complete when the help looks for
    // it.
    f.close();
    rig.openerFound = openerFound;
    rig.make();
    rig.answers.screenNext = QStringLiteral("mainwindow-help-no-opener");
    rig.ui().customTitleWidget->signalContextHelp();
    // The attempt to open is made in both rows with the same URL. Whether a box follows depends on
    // the attempt's result, not on a check beforehand.
    QCOMPARE(rig.opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    if (openerFound) {
        QCOMPARE(rig.answers.texts(), QStringList());
    } else {
        QCOMPARE(rig.answers.texts().size(), 1);
        // The path whole, in the box's field of its own (never wrapped into the message).
        QCOMPARE(rig.answers.texts().first(),
                 QStringLiteral("No program was found to open the quick reference. It is at:"));
        // The full path travels in the box's detail field, so the message text above stays the
        // same whatever the folder is called.
        QCOMPARE(rig.answers.runs.first().detail, page);
        QCOMPARE(rig.answers.runs.first().icon, int(tavrin::MsgInformation));
    }
}

namespace {
// Drags the splitter's handle by `dx` as the user does.
void dragSplitter(QSplitter* splitter, int dx)
{
    // A splitter's handle belongs to the widget on its right, and handle 0 is always hidden. The
    // one between the first two widgets is therefore number 1.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint at = handle->rect().center();
    // The button that caused the event and the buttons held are passed separately: a move is
    // caused by none while the left one is held, a release is caused by the left one with none
    // held.
    auto send = [handle](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, handle->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // The pointer goes half the way, then the whole way, with the button held, and is let go at
    // the last point.
    send(QEvent::MouseMove, at + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}
} // namespace

// The settings area's width the user dragged the splitter to holds on a page change and
// after a restart, also when the window opens at another size.
void TestMainWindow::settingsAreaWidthKeptAcrossRestart()
{
    Rig rig;
    MainWindow* w = rig.show();
    w->resize(1200, 750);
    // The resize reaches the layout through events, so the width is read after they had a turn.
    QTRY_VERIFY(rig.ui().centralWidget->width() > 0);
    const int before = rig.ui().centralWidget->width();
    dragSplitter(rig.ui().splitterRight, 160);
    const int chosen = rig.ui().centralWidget->width();
    // Only a lower bound is asked, and the width really reached becomes the value to keep: from
    // 300, a drag of 160 has to give at least 450.
    QVERIFY2(chosen >= before + 150, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(chosen)));
    emit rig.ui().customTitleWidget->signalPushbuttonClicked(BUTTON_SCAN_SETTING);
    QCOMPARE(rig.ui().centralWidget->width(), chosen);

    // Destroying the window stands for the end of the program. The rig and its scratch folder live
    // on, so the second window starts from what the first one stored. The old pointer in w is dead
    // from here until it is assigned again.
    rig.window.reset(); // the program ends
    w = rig.show();
    // A different window size tells a kept width from a kept proportion: 480 of 1200 must stay
    // 480, while scaling to 1400 would give 560.
    w->resize(1400, 860);
    QTRY_COMPARE(rig.ui().centralWidget->width(), chosen);
    emit rig.ui().customTitleWidget->signalPushbuttonClicked(BUTTON_SCAN_SETTING);
    QCOMPARE(rig.ui().centralWidget->width(), chosen);
}

void TestMainWindow::workModelAndSelection()
{
    Rig rig;
    const QString key = rig.readers.addGigE("MW-MODEL", "127.0.0.65");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    // A device chosen in the settings area becomes everyone's current device.
    emit rig.ui().centralWidget->select_device(d);
    // The window, the video area, the title bar and the configuration page each keep a current
    // device of their own. One choice has to reach all four.
    QCOMPARE(w->currentDevice(), d);
    QCOMPARE(rig.ui().videoManagerForm->currentDevice(), d);
    QCOMPARE(rig.ui().customTitleWidget->currentDevice(), d);
    QCOMPARE(rig.ui().configSetting->currentDevice(), d);

    // Expert mode from the title bar opens the scan settings page. Every way into the
    // settings chooses the reader first; its one pane then shows its live picture.
    CApplicationState::instance()->setChosenDevices({d});
    // One signal must change the model in the application state and in the title bar, open the
    // scan settings and put the reader into Setting mode, as the next checks show.
    emit rig.ui().customTitleWidget->sigChangeModel(WORK_MODEL_EXPERT);
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
    QCOMPARE(rig.ui().customTitleWidget->workModel(), int(WORK_MODEL_EXPERT));
    QCOMPARE(CApplicationState::instance()->triggerModel(), int(BUTTON_SCAN_SETTING));
    QVERIFY(mwtest::writeLog(rig.readers.camera(key)).contains("DeviceRunningMode=Setting"));
    CVideoForm* pane = nullptr;
    // The assignment sits inside the condition, so the pane is looked up anew on every try and is
    // known once the wait succeeds.
    QTRY_VERIFY_WITH_TIMEOUT((pane = paneShowing(rig, d)) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(d->isGrabbing(), kReaderWaitMs);
    // The spy starts empty and so counts frames drawn from now on. Two of them show a running
    // picture, not one left standing.
    QSignalSpy shown(pane->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 2, 15000);
    testsupport::saveScreen(w, "main-window-expert");

    // The device chooser and the video area switch models too.
    emit ChooseDeviceDialog::getInstance()->modeChanged(WORK_MODEL_MULTI_DEVICE);
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_MULTI_DEVICE));
    emit rig.ui().videoManagerForm->sigChangeModel(WORK_MODEL_NORMAL);
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    // Going back to the normal model returns the stack to the video page.
    QCOMPARE(rig.ui().stackedWidget->currentIndex(), 0);

    // About box.
    emit rig.ui().customTitleWidget->onActionAboutTriggered();
    QVERIFY(w->helpDialog()->isVisible());
    w->helpDialog()->hide();
}

void TestMainWindow::autoTuneScoresReachHistoryAndAutoTuneClearsThem()
{
    Rig rig;
    const QString key = rig.readers.addGigE("MW-TUNE", "127.0.0.66");
    // The second reader is there only to send a score that must not be counted.
    const QString otherKey = rig.readers.addGigE("MW-TUNE-2", "127.0.0.67");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    CRvDevicePtr other = rig.readers.connect(otherKey);
    QVERIFY(d && other);
    w->OnSelectDevice(d);
    w->onPageButtonClicked(BUTTON_AUTO_TUNE);
    auto* list = rig.ui().videoManagerForm->findChild<QTreeWidget*>(QStringLiteral("treeWidget_2"));
    auto* best = rig.ui().videoManagerForm->findChild<QLabel*>(QStringLiteral("BestScore"));
    QVERIFY(list && best);
    // Builds one event as the reader sends it, with the time and score filled in. The evtID in the
    // text equals the event number passed along when it is pushed.
    const auto score = [](const char* time, const char* value) {
        return QStringLiteral("{\"evtID\":16,\"evtTime\":\"%1\",\"evtName\":\"AutoTuneScore\","
                              "\"evtContent\":{\"score\":\"%2\"}}")
            .arg(QLatin1String(time), QLatin1String(value))
            .toStdString();
    };
    // The first score fills the empty history and is the best by default.
    rig.readers.camera(key)->pushMessageChannelEvent(16, score("10:00:01", "90").c_str());
    QTRY_COMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(best->text(), QStringLiteral("90"));
    // Another reader's score is not the current device's.
    rig.readers.camera(otherKey)->pushMessageChannelEvent(16, score("10:00:02", "99").c_str());
    // The own reader's 70 follows the foreign 99. The list must end with two rows, 90 and 70, and
    // the best stays 90; had the 99 been taken in, there would be a third row or a best of 99.
    rig.readers.camera(key)->pushMessageChannelEvent(16, score("10:00:03", "70").c_str());
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(best->text(), QStringLiteral("90"));

    // AutoTune starts without a question even with the flag set. List and best score are read
    // straight after the call, so the clearing is not left to a later event.
    w->on_TrainingStartPrompt(d, QStringLiteral("AutoTune"), true);
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(best->text(), QStringLiteral("0"));
    QVERIFY(w->trainingPrompt()->isVisible());
    w->trainingPrompt()->hide();
}

void TestMainWindow::dialogsMadeWhenFirstNeeded()
{
    Rig rig;
    MainWindow* w = rig.show();
    // Not built for the first paint.
    QVERIFY(w->findChildren<CHelpDlg*>().isEmpty());
    QVERIFY(w->findChildren<CTrainingStartPrompt*>().isEmpty());
    // Searches the window's direct children only, so a login dialog owned by some inner widget
    // would not be counted as the window's own.
    QVERIFY(w->findChildren<CLoginDlg*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());

    // Built once, on first use, and wired as before.
    emit rig.ui().customTitleWidget->onActionAboutTriggered();
    CHelpDlg* help = w->helpDialog();
    QVERIFY(help->isVisible());
    help->hide();
    // The second trigger must show the same dialog again: the pointer is unchanged, and the search
    // finds exactly one.
    emit rig.ui().customTitleWidget->onActionAboutTriggered();
    QCOMPARE(w->helpDialog(), help);
    QVERIFY(help->isVisible());
    QCOMPARE(w->findChildren<CHelpDlg*>(), QList<CHelpDlg*>{help});
    help->hide();
    CTrainingStartPrompt* prompt = w->trainingPrompt();
    QCOMPARE(w->trainingPrompt(), prompt);
    QCOMPARE(w->findChildren<CTrainingStartPrompt*>(), QList<CTrainingStartPrompt*>{prompt});
    // disconnect() returns true only if the connection existed, which makes it a check of the
    // wiring. It also cuts the connection, so the prompt no longer reports to these two widgets
    // for the rest of the test.
    QVERIFY(QObject::disconnect(prompt, &CTrainingStartPrompt::sigCompleteTraining, rig.ui().videoManagerForm,
                                &CVideoManagerForm::onCompleteTraining));
    QVERIFY(QObject::disconnect(prompt, &CTrainingStartPrompt::sigCompleteTraining, rig.ui().centralWidget,
                                &CCentralWidget::onCompleteTraining));
    CLoginDlg* login = w->loginDialog();
    QVERIFY(login);
    QCOMPARE(w->loginDialog(), login);
    QCOMPARE(w->findChildren<CLoginDlg*>(QString(), Qt::FindDirectChildrenOnly), QList<CLoginDlg*>{login});
}

static int topLevelsOf(const QMetaObject& type)
{
    // cast() gives null for an object of another type, so derived classes count as well, and
    // hidden windows too.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += type.cast(w) ? 1 : 0;
    return n;
}

// The windows the first paint does not show exist only once something needs them; each
// is made once and keeps working as it did when made with its owner.
void TestMainWindow::topLevelWindowsMadeWhenFirstNeeded()
{
    // The chooser outlives main windows; another test may have opened it.
    delete ChooseDeviceDialog::madeInstance();
    QCOMPARE(ChooseDeviceDialog::madeInstance(), nullptr);
    Rig rig;
    MainWindow* w = rig.show();
    // The form, the device list and the grid are looked up first: they are the owners that make
    // the windows on demand.
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    auto* devices = rig.ui().centralWidget->findChild<CDiscoveryDevicesForm*>();
    QVERIFY(grid && devices);
    const QMetaObject* lazy[] = {&CWaitDialog::staticMetaObject, &ChooseDeviceDialog::staticMetaObject,
                                 &ImageSaveInfoDlg::staticMetaObject, &ErrHintDlg::staticMetaObject};
    for (const QMetaObject* type : lazy)
        QVERIFY2(topLevelsOf(*type) == 0, type->className());

    // Every entry pairs a name with a function that brings the need about and returns the window.
    // The loop calls it twice: the first call makes the window, the second must find it.
    const struct {
        const char* name;
        std::function<QWidget*()> need;
    } cases[] = {
        {"main window busy dialog", [&]() -> QWidget* { return w->waitDialog(); }},
        {"device list busy dialog", [&]() -> QWidget* { return devices->waitDialog(); }},
        {"device chooser",
         [&]() -> QWidget* {
             // The chooser is opened through the title bar's signal and then read with
             // madeInstance(), which returns what exists and makes nothing itself.
             emit rig.ui().customTitleWidget->sigChooseDevice();
             return ChooseDeviceDialog::madeInstance();
         }},
        {"image saving hint",
         [&]() -> QWidget* {
             grid->onShowImageSaveDlg(EN_SNAPSHOT_FINISHED, QStringLiteral("/tmp/pics"));
             return grid->imageSaveHint();
         }},
        {"error hint",
         [&]() -> QWidget* {
             grid->onShowErrHintDlg(1, QStringLiteral("Set parameter failed!"));
             return grid->errorHint();
         }},
    };
    for (const auto& c : cases) {
        QWidget* first = c.need();
        QVERIFY2(first, c.name);
        // The count is taken after the first call and compared after the second, not with 1: both
        // busy dialogs are of the same class, so it is already 2 for the second of them.
        const int made = topLevelsOf(*first->metaObject());
        QVERIFY2(c.need() == first, c.name);
        QVERIFY2(topLevelsOf(*first->metaObject()) == made, c.name);
        // The functions for the busy dialogs hand the window out and need not show it, so pictures
        // are taken only of visible ones.
        if (first->isVisible())
            testsupport::saveScreen(first, QStringLiteral("main-window-made-late-") +
                                               QLatin1String(first->metaObject()->className()));
        first->hide();
    }
    // One busy dialog each, both made now.
    QCOMPARE(topLevelsOf(CWaitDialog::staticMetaObject), 2);

    // The chooser, made after the window, still switches its mode.
    emit ChooseDeviceDialog::getInstance()->modeChanged(WORK_MODEL_MULTI_DEVICE);
    // The chooser did not exist when the window was set up, so its connection must have been made
    // along with it.
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_MULTI_DEVICE));
    emit rig.ui().videoManagerForm->sigChangeModel(WORK_MODEL_NORMAL);
}

void TestMainWindow::maximiseToggle()
{
    Rig rig;
    MainWindow* w = rig.show();
    const QRect before(60, 40, 1000, 700);
    // A known geometry that differs from the start-up one, so that coming back to it cannot be
    // mistaken for a return to the default.
    w->setGeometry(before);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    rig.ui().customTitleWidget->signalMaxClicked();
    QVERIFY(w->isMaximised());
    QVERIFY(w->isMaximized());
    // The window fills the available area but is not squeezed below its minimum: 1024 by 700
    // available and a hint of 1100 by 600 give 1100 by 700.
    QCOMPARE(w->geometry(), QRect(available.topLeft(), available.size().expandedTo(w->minimumSizeHint())));
    // While maximised the window still knows the geometry to return to, which is the one compared
    // after the restore below.
    QCOMPARE(w->placementNormalGeometry(), before);
    auto* maxBtn = rig.ui().customTitleWidget->findChild<QToolButton*>(QStringLiteral("maxBtn"));
    QVERIFY(maxBtn && maxBtn->isHidden());
    // The counterpart of signalMaxClicked(): it restores the window, and the hidden maximise
    // button comes back.
    rig.ui().customTitleWidget->signalShipClicked();
    QVERIFY(!w->isMaximised());
    QVERIFY(!w->isMaximized() && !w->isFullScreen());
    QCOMPARE(w->geometry(), before);
    QVERIFY(!maxBtn->isHidden());
}

// A reader of small pictures (the rate shown is the reader's own, not the test machine's
// limit), connected, chosen in the shown window and streaming; null when it does not stream.
CRvDevicePtr streamingReader(Rig& rig, const char* name, const char* ip, QString* readerKey = nullptr)
{
    const QString key = rig.readers.addGigE(name, ip);
    if (readerKey)
        *readerKey = key;
    // The picture size is set before the connection, so the stream starts with it. A refusal
    // returns null, which the callers turn into a failure.
    if (!rig.readers.camera(key)->setImageSize(640, 480))
        return nullptr;
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    if (!d)
        return nullptr;
    w->OnSelectDevice(d);
    // Starting a stream is left to the choice of the device in the shown window; here it is only
    // waited for. On a timeout the result is null and not a device that stands still.
    return QTest::qWaitFor([&d] { return d->isGrabbing(); }, kReaderWaitMs) ? d : nullptr;
}

// The pages that stop acquisition, and the ones that start it again: the live picture and
// the pane's status line agree with the stream at every step.
void TestMainWindow::acquisitionFollowsPages()
{
    Rig rig;
    CRvDevicePtr d = streamingReader(rig, "MW-ACQ", "127.0.0.64");
    QVERIFY(d);
    // The pane (and its bars) may be made anew when the layout changes: looked up each time.
    auto label = [&](const char* name) -> QString {
        CVideoForm* pane = paneShowing(rig, d);
        if (!pane || !pane->titleBar())
            return QStringLiteral("(no pane)");
        // Refreshes the title line every 20 ms, so the text read soon reflects the present state
        // of the stream. It is set at each lookup because a new pane starts with its own interval.
        pane->setTitleInterval(20);
        return pane->titleBar()->label(name)->text();
    };
    auto displayed = [&] {
        CVideoForm* pane = paneShowing(rig, d);
        if (!pane || !pane->displayForm())
            return false;
        // A spy made for this call sees only frames drawn from now on, so an old picture left in
        // the pane does not count as live.
        QSignalSpy drawn(pane->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
        return drawn.wait(kReaderWaitMs) || drawn.count() > 0;
    };
    QVERIFY(displayed());
    // Accepts a rate in the twenties or thirties, such as "29.97 FPS" or "30.00 FPS", since the
    // measured value wavers around the reader's own.
    QTRY_VERIFY_WITH_TIMEOUT(label("lbRecvFPS").startsWith("2") || label("lbRecvFPS").startsWith("3"),
                             kReaderWaitMs);

    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    CCustomTitleWidget* bar = rig.ui().customTitleWidget;
    // Stopping and starting pages alternate, so each step has to change the stream's state. Two
    // pages of the same kind in a row would pass without the page doing anything. The last step
    // also leaves the settings.
    const struct {
        QToolButton* button;
        bool live;
    } steps[] = {{bar->form()->btnCommunicationSetting, false}, {bar->form()->btnScanSetting, true},
                 {bar->form()->btnCfgManagement, false},        {bar->form()->btnCodeReadingSetting, true},
                 {bar->form()->btnOutputSetting, false},        {bar->form()->btnExitConfig, true}};
    for (const auto& step : steps) {
        step.button->click();
        const QString name = step.button->objectName();
        // Polled, because stopping and starting go on after the click has returned. The button's
        // name in the message tells which step failed.
        QTRY_VERIFY2_WITH_TIMEOUT(d->isGrabbing() == step.live, qPrintable(name), kReaderWaitMs);
        if (step.live) {
            QVERIFY2(displayed(), qPrintable(name));
            // The rate needs a moment to rise after the start, so zero is tolerated for a while
            // but must not stay.
            QTRY_VERIFY2_WITH_TIMEOUT(!label("lbRecvFPS").startsWith("0.00"),
                                      qPrintable(name + ": " + label("lbRecvFPS")), kReaderWaitMs);
        } else {
            // A stopped stream shows no rate: no frozen "30.00 FPS".
            QTRY_COMPARE_WITH_TIMEOUT(label("lbRecvFPS"), QStringLiteral("0.00 FPS   "), kReaderWaitMs);
            QCOMPARE(label("lbDispFPS"), QStringLiteral("0 FPS"));
        }
    }
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    d->stopStream();
}

// The reader's stream stops wait at its stop gate, counted, until the gate is released.
struct HeldStops {
    // Atomic because the stop that counts itself runs on another thread than the test that reads
    // it.
    std::atomic<int> entered{0};
    QSemaphore gate;
};

// Installs a gate that counts each stop and then blocks it. To undo it, clear the gate first and
// then release permits: clearing lets future stops pass, releasing frees those already waiting,
// and neither does the other's work.
std::shared_ptr<HeldStops> holdStops(const CRvDevicePtr& d)
{
    // Shared by the lambda and the caller, so the semaphore still exists if a stop is waiting
    // after the test has returned.
    auto held = std::make_shared<HeldStops>();
    d->setStreamStopGate([held] {
        // Counted before blocking, so a waiting test sees that the stop has arrived while it is
        // still held.
        ++held->entered;
        held->gate.acquire();
    });
    return held;
}

// The single-pane layout stops the stream and starts it again after the stop; a page that
// stops acquisition, chosen while that stop still runs, leaves the stream stopped.
void TestMainWindow::pageStopsAStartThatFollowsAStop()
{
    Rig rig;
    CRvDevicePtr d = streamingReader(rig, "MW-ACQ2", "127.0.0.66");
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isStreamStarting(), kReaderWaitMs);  // the start's outcome told
    const std::shared_ptr<HeldStops> held = holdStops(d);
    // Frees the held stop when a check fails and returns early; otherwise its thread would wait
    // for good.
    auto release = qScopeGuard([&] {
        d->setStreamStopGate(nullptr);
        held->gate.release(16);
    });
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    // The stop has reached the gate and waits there. Everything up to the release happens while it
    // is unfinished.
    QTRY_COMPARE_WITH_TIMEOUT(held->entered.load(), 1, kReaderWaitMs);
    QVERIFY(d->isStreamStopping());
    QVERIFY(d->isStreamStarting());  // the new pane's start follows the stop
    // The pending start must be withdrawn at the click itself, not when the stop ends, so the next
    // line checks without waiting.
    rig.ui().customTitleWidget->form()->btnCommunicationSetting->click();
    QVERIFY(!d->isStreamStarting());
    // From here the release is done by hand, in the same order as in the guard, which is dismissed
    // so it does not add permits a second time.
    release.dismiss();
    d->setStreamStopGate(nullptr);
    held->gate.release(16);
    QTRY_VERIFY_WITH_TIMEOUT(!d->isStreamStopping(), kReaderWaitMs);
    // A start that followed the stop would have opened the stream by its told outcome.
    QTRY_VERIFY_WITH_TIMEOUT(!d->isStreamStarting(), kReaderWaitMs);
    // Neither grabbing nor open: the start was dropped, not just delayed.
    QVERIFY(!d->isGrabbing());
    QVERIFY(!d->isStreamOpened());
    // Still one stop. A stream that had been started and stopped again meanwhile would have raised
    // the count.
    QCOMPARE(held->entered.load(), 1);
}

// A reader whose stream stop does not end (a read that does not give way) closed by
// "Disconnect all" or by its row's button: the box that says so ends within its bound,
// the window takes input, the reader is named as still closing, and once its stop is let
// go it ends in the background.
void TestMainWindow::heldCloseEndsItsBoxInTime_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Disconnect all") << "disconnect all";
    QTest::newRow("the row's close") << "row";
}

void TestMainWindow::heldCloseEndsItsBoxInTime()
{
    QFETCH(QString, how);
    Rig rig;
    QString key;
    CRvDevicePtr d = streamingReader(rig, "MW-HELDCLOSE", "127.0.0.68", &key);
    QVERIFY(d);
    const int boundBefore = CDeviceManager::quitDeadlineMs();
    // The same bound that limits a quit limits these boxes. It is process-wide, so the old value
    // is kept for the guard to put back.
    CDeviceManager::setQuitDeadlineMs(400);
    const std::shared_ptr<HeldStops> held = holdStops(d);
    auto release = qScopeGuard([&] {
        CDeviceManager::setQuitDeadlineMs(boundBefore);
        d->setStreamStopGate(nullptr);
        held->gate.release(16);
    });
    LogCapture log;
    CDiscoveryDevicesForm* list = rig.ui().centralWidget->deviceForm();
    // Started before the click; the value is taken when the box, or the overlay in the row's case,
    // is gone.
    QElapsedTimer took;
    took.start();
    qint64 boxMs = -1;
    if (how == QLatin1String("disconnect all")) {
        // This way runs a wait dialog, which the rig records, so its text and its closing can be
        // checked after the click.
        auto* button = list->findChild<QAbstractButton*>(QStringLiteral("disconnectAll"));
        QVERIFY(button);
        button->click(); // returns once its wait box has ended
        boxMs = took.elapsed();
        QCOMPARE(rig.answers.texts("wait"), QStringList{"Disconnecting cameras..."});
        QVERIFY(rig.answers.waitClosed);
    } else {
        // The list rebuilds itself on each discovery run: the row and its buttons as they stand.
        CDiscoveryButtonsForm* strip = nullptr;
        // The whole lookup is repeated on each try, as a rebuilt list makes the earlier row and
        // strip pointers invalid. The strip is kept from the successful try and clicked right
        // away.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            QTreeWidgetItem* row = list->findDeviceItem(d);
            if (!row)
                return false;
            // Stands for the pointer entering the row. The strip with the row's buttons is then
            // looked for in column 2.
            list->on_deviceList_itemEntered(row, 0);
            strip = qobject_cast<CDiscoveryButtonsForm*>(list->deviceList()->itemWidget(row, 2));
            return strip && strip->btnDisconnect()->isVisible();
        }(), kReaderWaitMs);
        strip->btnDisconnect()->click();
        // Looked up through the pane each time, so a pane that is gone counts as one without an
        // overlay.
        auto overlay = [&]() -> CWaitGifForm* {
            CVideoForm* pane = paneShowing(rig, d);
            return pane ? pane->waitOverlay() : nullptr;
        };
        // Two waits on purpose: the overlay has to appear first, or its absence afterwards would
        // prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(overlay() != nullptr, kReaderWaitMs);
        QCOMPARE(overlay()->text(), QStringLiteral("Disconnecting the device, please wait..."));
        testsupport::saveScreen(rig.window.get(), "held-close-row-waiting");
        QTRY_VERIFY_WITH_TIMEOUT(overlay() == nullptr, kReaderWaitMs);
        boxMs = took.elapsed();
        // The row's way shows its message over the pane and does not run a wait dialog.
        QVERIFY(rig.answers.texts("wait").isEmpty());
    }
    // The box ended while the reader's stop was still held: it did not wait for the close.
    QCOMPARE(held->entered.load(), 1);
    // The reader is still connected, so the box ended because of its bound and not because the
    // close was done.
    QVERIFY(d->isConnected());
    if (how == QLatin1String("row"))
        QVERIFY(d->isClosing()); // "Disconnect all" stops every stream before it closes
    // The window takes input: no modal loop runs, its events have their turns.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // A zero timer fires once the event loop gets a turn, which shows that the window's events are
    // served while the stop is held.
    bool turned = false;
    QTimer::singleShot(0, rig.window.get(), [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, kReaderWaitMs);
    // A page button is pressed with the close still unfinished: the interface has to take it
    // without blocking.
    rig.ui().customTitleWidget->form()->btnCommunicationSetting->click();
    // Named as still closing: in a notice, without a modal loop, and in the log.
    QPointer<QWidget> notice;
    // The notice is found by its object name among the top-level windows. The QPointer turns null
    // if the notice is deleted, which the end of the test relies on.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == tavrin::stillClosingNoticeName() && w->isVisible())
                notice = w;
        return notice != nullptr;
    }(), kReaderWaitMs);
    QStringList noticeTexts;
    for (QLabel* label : notice->findChildren<QLabel*>())
        noticeTexts << label->text();
    // The key is compared in escaped form, since the notice shows it as HTML: an ampersand in it
    // would stand there as "&amp;".
    QVERIFY2(noticeTexts.join(' ').contains(key.toHtmlEscaped()), qPrintable(noticeTexts.join(' ')));
    QVERIFY2(noticeTexts.join(' ').contains("Still closing, ending in the background:"), qPrintable(noticeTexts.join(' ')));
    QVERIFY(!notice->isModal());
    testsupport::saveScreen(notice, how == QLatin1String("row") ? "held-close-row-notice" : "held-close-all-notice");
    const QStringList said = log.take().filter(QStringLiteral("still closing"));
    QVERIFY2(!said.isEmpty() && said.first().contains(key) && said.first().contains("ends in the background"),
             qPrintable(said.join('\n')));
    // The time is written out and not compared, so the row fails on a box that does not end, not
    // on a slow machine.
    std::fprintf(stderr, "held close (%s): its box ended %lld ms after the click (bound 400 ms)\n", qPrintable(how),
                 static_cast<long long>(boxMs));

    // Let go, the close ends in the background: the reader closed, its pane free.
    release.dismiss();
    d->setStreamStopGate(nullptr);
    held->gate.release(16);
    CDeviceManager::setQuitDeadlineMs(boundBefore);
    // Connection and closing flag are waited for together: the close has to run to its end, not
    // merely begin.
    QTRY_VERIFY_WITH_TIMEOUT(!d->isConnected() && !d->isClosing(), kReaderWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!CDisconnectAllThread::instance()->isRunning(), kReaderWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(paneShowing(rig, d) == nullptr, kReaderWaitMs);
    // One stop in all: the late end of the close did not stop the stream a second time.
    QCOMPARE(held->entered.load(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (notice)
        notice->close();
}

// Pages and dialogs only visited, in expert mode, leave nothing to save: no question on
// leaving. A value really changed is asked about.
void TestMainWindow::saveQuestionOnlyAfterARealChange()
{
    // The rig's answers collect every box text, so one search at the end of the visits covers all
    // of them.
    Rig rig;
    QString key;
    CRvDevicePtr d = streamingReader(rig, "MW-SAVEQ", "127.0.0.65", &key);
    QVERIFY(d);
    MainWindow* w = rig.window.get();
    CCustomTitleWidget* bar = rig.ui().customTitleWidget;
    const QString question = QStringLiteral("The current configuration has not been saved. Do you want to save it?");
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));

    // The service dialogs, opened and closed.
    bar->action(QStringLiteral("FTP Mode"))->trigger();
    // Gives queued work its turn while the dialog is open, so a write caused by filling its fields
    // would happen before the close.
    QCoreApplication::processEvents();
    bar->ftpDialog()->close();
    bar->action(QStringLiteral("TFTP Mode"))->trigger();
    QCoreApplication::processEvents();
    bar->tftpDialog()->close();
    // Called by name, so the QVERIFY also fails if the title bar has no slot of that name.
    QVERIFY(QMetaObject::invokeMethod(bar, "onNTPModeSetting"));
    QCoreApplication::processEvents();
    bar->ntpDialog()->close();
    // The auto-tune page, and its region dialog left with Escape.
    bar->form()->btnAutoTune->click();
    CAutoSetting* autoTune = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((autoTune = w->findChild<CAutoSetting*>()) != nullptr && autoTune->isVisible(), 5000);
    // The dialog is modal and gone when the call returns. The growing number of recorded runs is
    // the proof that it was really opened.
    const int dialogsBefore = rig.answers.runs.size();
    QMetaObject::invokeMethod(autoTune, "on_btn_MutilCodeTune_clicked");
    QVERIFY(rig.answers.runs.size() > dialogsBefore); // the region dialog ran and was escaped
    // Test mode and its analog trigger.
    bar->form()->btnTuneModel->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.ui().videoManagerForm->ui()->btnAnalogTrigger->isVisible(), 5000);
    rig.ui().videoManagerForm->ui()->btnAnalogTrigger->click();
    testsupport::saveScreen(w, "mainwindow-test-mode-visited");
    bar->form()->btnExitConfig->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    // On failure the reader's write log is printed, which points to the write that was taken for a
    // change.
    QVERIFY2(!rig.answers.texts().contains(question), qPrintable(mwtest::writeLog(rig.readers.camera(key)).join(", ")));

    // A real change is asked about.
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
    double exposure = 0;
    // The new value is derived from the present one, so the write is a real change whatever the
    // reader starts with.
    QVERIFY(d->getParamDoubleValue(QStringLiteral("ExposureTime"), exposure));
    QVERIFY(d->setParamDoubleValue("ExposureTime", exposure + 100));
    // Cancel answers the save question only. The next checks show that expert mode is left all the
    // same.
    rig.answers.button = QStringLiteral("btnCancel");
    bar->form()->btnExitConfig->click();
    // Exactly one: none came from the visits before, and the real change asks once, not once per
    // page.
    QCOMPARE(rig.answers.texts().count(question), 1);
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_NORMAL));
    d->stopStream();
}

// "ReadCode Train" pressed on the code reading page with two bar codes in view: the
// reader keeps two bar codes per frame, and the page shows 2 (before, 4 went back to 1).
void TestMainWindow::readCodeTrainCountsTheCodesInView()
{
    Rig rig;
    const QString key = rig.readers.addGigE("MW-TRAIN", "127.0.0.66");
    auto cam = rig.readers.camera(key);
    // At this size the reader's conveyor shows two bar codes at once.
    QVERIFY(cam->setImageSize(kTrainWidth, kTrainHeight));
    // Set before the connection, so the page first shows 4 and the later 2 can only come from the
    // training.
    QVERIFY(cam->setValueFromOtherClient("BarCodeDeCodeNum", "4"));
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    w->OnSelectDevice(d);
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
    rig.ui().customTitleWidget->form()->btnCodeReadingSetting->click();
    CAlgorithmSettings* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = w->findChild<CAlgorithmSettings*>()) != nullptr && page->isVisible(), 10000);
    // The common configuration's row (the senior one holds another, hidden).
    QWidget* row = nullptr;
    // Two rows carry the same object name, so the visible one is picked by hand; findChild() could
    // return the hidden one.
    for (QWidget* r : page->findChildren<QWidget*>(QStringLiteral("BarCodeDeCodeNum_wg")))
        if (r->isVisible())
            row = r;
    QVERIFY(row);
    // Reads the text of the row's spin box each time. An empty string for a missing box lets the
    // wait go on and does not crash.
    auto shown = [row] {
        const QList<QAbstractSpinBox*> boxes = row->findChildren<QAbstractSpinBox*>();
        return boxes.isEmpty() ? QString() : boxes.first()->text();
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("4"), 5000);

    rig.answers.button = QStringLiteral("btnOK");
    // The runs so far are counted first, so the one that must be added is the question asked after
    // the click.
    const int asked = rig.answers.runs.size();
    QToolButton* train = page->findChild<QToolButton*>(QStringLiteral("btn_readCode"));
    QVERIFY(train && train->isVisible());
    train->click();
    QCOMPARE(rig.answers.runs.size(), asked + 1); // the question before the command
    CTrainingStartPrompt* prompt = w->trainingPrompt();
    QVERIFY(prompt->isVisible());
    // Asks the simulated reader itself, so the value compared is what the reader keeps, not what
    // the program believes.
    auto readerValue = [cam] {
        Corvan::Infra::CString v;
        return cam->valueText("BarCodeDeCodeNum", v) ? QString::fromStdString(v) : QString();
    };
    // The search decodes pictures: how long it takes follows the machine's load.
    QTRY_COMPARE_WITH_TIMEOUT(readerValue(), QStringLiteral("2"), 60000);
    // The reader is checked first and the page after it: the page has to follow the reader's new
    // value without being reopened.
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("2"), 5000);
    testsupport::saveScreen(w, "mainwindow-codetrain-two-in-view");
    prompt->hide();
    d->stopStream();
}

// Every window of the program has a title of its own: the window lists of the desktop
// show it, and it says what the window is for.
void TestMainWindow::everyWindowHasATitle()
{
    Rig rig;
    const QString key = rig.readers.addGigE("MW-TITLE", "127.0.0.65");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    w->OnSelectDevice(d);
    QStringList modal;
    // Modal dialogs may be destroyed as soon as they are answered, so the list of windows made at
    // the end would miss them. Their titles are checked here while they are up, and Rejected lets
    // the calling code go on.
    tavrin::ScopedDialogAnswerer answer([&modal](QDialog* dialog) {
        if (placeholderTitle(dialog->windowTitle()))
            modal << describe(dialog);
        return int(QDialog::Rejected);
    });
    // The pages and what they make.
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    CCustomTitleWidget* bar = rig.ui().customTitleWidget;
    // Opening each page also makes the windows that belong to it, which the listing below then
    // finds.
    for (QToolButton* b : {bar->form()->btnScanSetting, bar->form()->btnCodeReadingSetting,
                           bar->form()->btnCommunicationSetting, bar->form()->btnTriggerSetting,
                           bar->form()->btnOutputSetting, bar->form()->btnCfgManagement, bar->form()->btnFullParam})
        b->click();
    // The dialogs of the menus.
    bar->onImageSaveSetting();
    bar->onNTPModeSetting();
    bar->onTFTPSetting();
    bar->onLogClicked();
    bar->onExportConfigPicture();
    w->onActionAboutTriggered();
    // What is made when first needed.
    w->trainingPrompt();
    // The getters make the windows on demand. They need not be shown, as the listing includes
    // hidden ones.
    w->loginDialog();
    w->waitDialog();
    ChooseDeviceDialog::getInstance();
    rig.ui().videoManagerForm->ui()->videoGridForm->imageSaveHint();
    rig.ui().videoManagerForm->ui()->videoGridForm->errorHint();
    // A message box.
    showMessageBox(QStringLiteral("text"), w);
    QCoreApplication::processEvents();
    // Taken once everything has been made and the queued work has run; a window made later would
    // escape the check.
    const QStringList windows = untitledWindows();
    QVERIFY2(windows.isEmpty(), qPrintable(windows.join('\n')));
    QVERIFY2(modal.isEmpty(), qPrintable(modal.join('\n')));
    bar->form()->btnExitConfig->click();
    d->stopStream();
}

// The page buttons' captions break between words (the English package words them so) and
// each button is as wide as its caption needs.
void TestMainWindow::pageCaptionsFit()
{
    Rig rig;
    const QString key = rig.readers.addGigE("MW-CAPS", "127.0.0.66", "SimReader-G1.json");
    MainWindow* w = rig.show();
    CRvDevicePtr d = rig.readers.connect(key);
    QVERIFY(d);
    w->OnSelectDevice(d);
    // The device list's heading beside its buttons, at the settings area's narrowest.
    rig.ui().splitterRight->setSizes({0, w->width()});
    // Zero is asked for the settings area, but the splitter does not go below a widget's minimum,
    // so the area ends at its narrowest. The wait lets the layout settle before widths are read.
    QTest::qWait(20);
    auto* heading = rig.ui().centralWidget->findChild<QLabel*>(QStringLiteral("Dlist"));
    QVERIFY(heading && heading->isVisible());
    QCOMPARE(rig.ui().centralWidget->width(), rig.ui().centralWidget->minimumWidth());
    // A label narrower than its size hint shows cut-off text, so this is the condition for a
    // readable heading.
    QVERIFY2(heading->width() >= heading->sizeHint().width(),
             qPrintable(QString("%1 < %2").arg(heading->width()).arg(heading->sizeHint().width())));
    rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
    const CCustomTitleWidget::Form* f = rig.ui().customTitleWidget->form();
    // The line break is part of the English wording and splits the caption between words, so the
    // button need only be as wide as the longer word group.
    QCOMPARE(f->btnCodeReadingSetting->text(), QStringLiteral("Code reading\nSettings"));
    QCOMPARE(f->btnCommunicationSetting->text(), QStringLiteral("Communication\nSettings"));
    QTest::qWait(50);
    for (QToolButton* b : {f->btnExitConfig, f->btnScanSetting, f->btnCodeReadingSetting, f->btnCommunicationSetting,
                           f->btnTriggerSetting, f->btnOutputSetting, f->btnCfgManagement, f->btnTuneModel,
                           f->btnAutoTune}) {
        if (!b->isVisible())
            continue;
        // Each line is measured by itself in the button's own font, because the widest line
        // decides, not the whole text: "Code reading" counts, "Settings" fits beside it.
        const QFontMetrics metrics(b->font());
        for (const QString& line : b->text().split(QLatin1Char('\n')))
            QVERIFY2(b->contentsRect().width() >= metrics.horizontalAdvance(line),
                     qPrintable(b->objectName() + ": " + line));
        // The size hint adds margins and icon to the text, so this catches a button that holds its
        // caption but is still squeezed.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
    }
    testsupport::saveScreen(rig.ui().customTitleWidget, "main-window-page-buttons");
    // The user-set page names its switch in words, not by the feature's identifier.
    f->btnCfgManagement->click();
    // The page is made after the click, so the label is waited for before it is read.
    QTRY_VERIFY(rig.ui().centralWidget->findChild<QLabel*>(QStringLiteral("label_13")));
    QLabel* switchLabel = rig.ui().centralWidget->findChild<QLabel*>(QStringLiteral("label_13"));
    QCOMPARE(switchLabel->text(), QStringLiteral("Multi-configuration switch"));
    QTest::qWait(50);
    testsupport::saveScreen(w, "main-window-config-management");
    f->btnExitConfig->click();
    d->stopStream();
}

void TestMainWindow::videoFullScreen()
{
    Rig rig;
    MainWindow* w = rig.show();
    QPushButton* full = rig.ui().videoManagerForm->ui()->btnFullScreen;
    full->click();
    // The title bar and the settings area are hidden so the video is left alone in the window,
    // which itself goes full screen and on top.
    QVERIFY(w->isVideoFullScreen());
    QVERIFY(rig.ui().customTitleWidget->isHidden());
    QVERIFY(rig.ui().centralWidget->isHidden());
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w->windowState() & Qt::WindowFullScreen);
    // Changing window flags makes Qt hide the widget, so it has to be shown again afterwards. This
    // line would catch a window that stayed hidden.
    QVERIFY(w->isVisible());
    QTest::qWait(50);
    testsupport::saveScreen(w, "main-window-video-full-screen");

    full->click();
    QVERIFY(!w->isVideoFullScreen());
    QVERIFY(!rig.ui().customTitleWidget->isHidden());
    QVERIFY(!rig.ui().centralWidget->isHidden());
    QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(w->windowState() & Qt::WindowFullScreen));
    QVERIFY(w->isVisible());
    // Leaving gives the window a fixed size, not the one it had before going full screen.
    QCOMPARE(w->size(), QSize(1400, 860));

    // Escape leaves the video's full screen as its button does.
    full->click();
    QVERIFY(w->isVideoFullScreen());
    // The key goes to the video area, not to the window or the button.
    QTest::keyClick(rig.ui().videoManagerForm, Qt::Key_Escape);
    QVERIFY(!w->isVideoFullScreen());
    // The button was not clicked this time, so its checked state and tool tip must have been set
    // back by the program; otherwise the next click would do the wrong thing.
    QVERIFY(!full->isChecked());
    QCOMPARE(full->toolTip(), QStringLiteral("Full Screen"));
    QVERIFY(!(w->windowState() & Qt::WindowFullScreen));
}

void TestMainWindow::borderResize_data()
{
    // The window is 1000 by 700 in each row, so a press at x -2 is column 998, and one at y -2 is
    // row 698.
    QTest::addColumn<QPoint>("press"); // relative: negative values count from the right/bottom
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("fullScreen");
    // Edges moved by: the dragged edge follows the pointer (left/top keep the pressed pixel).
    QTest::addColumn<QList<int>>("change"); // left, top, right, bottom
    // Pressed at 998 and moved by 40, the pointer stands at 1038. The window becomes 1038 wide, 38
    // more than before.
    QTest::newRow("right edge") << QPoint(-2, 300) << QPoint(40, 0) << false << QList<int>{0, 0, 38, 0};
    // The window starts at 100, so the pointer goes from 101 to 71 on the screen. The left edge
    // goes from 100 to 71, which is -29, and the right edge stays.
    QTest::newRow("left edge") << QPoint(1, 300) << QPoint(-30, 0) << false << QList<int>{-29, 0, 0, 0};
    QTest::newRow("bottom edge") << QPoint(300, -2) << QPoint(0, 25) << false << QList<int>{0, 0, 0, 23};
    // Both directions at once: 998 plus 20 is 1018, 18 more than the width, and 698 plus 10 is
    // 708, 8 more than the height.
    QTest::newRow("bottom-right corner") << QPoint(-2, -2) << QPoint(20, 10) << false << QList<int>{0, 0, 18, 8};
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-10, -15) << false << QList<int>{-9, -14, 0, 0};
    // A press away from the borders must not resize the window, nor move it.
    QTest::newRow("inside") << QPoint(300, 300) << QPoint(40, 40) << false << QList<int>{0, 0, 0, 0};
    QTest::newRow("right edge in video full screen") << QPoint(-2, 300) << QPoint(40, 0) << true << QList<int>{0, 0, 0, 0};
}

void TestMainWindow::borderResize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(bool, fullScreen);
    QFETCH(QList<int>, change);
    Rig rig;
    MainWindow* w = rig.show();
    w->setGeometry(100, 80, 1000, 700);
    if (fullScreen) {
        rig.ui().videoManagerForm->ui()->btnFullScreen->click();
        // Full screen changed the geometry, so it is set again. The press then falls on the same
        // edge as in the normal row, and what differs is the mode alone.
        w->setGeometry(100, 80, 1000, 700);
    }
    const QRect before = w->geometry();
    const QPoint at(press.x() < 0 ? w->width() + press.x() : press.x(),
                    press.y() < 0 ? w->height() + press.y() : press.y());
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, at + move, Qt::LeftButton);
    // Read before the release: the window has to follow the pointer during the drag, not only at
    // its end.
    const QRect after = w->geometry();
    // The point is local to a window that may have moved. In the left edge row the window went 29
    // to the left, so 1 - 30 becomes 0, and the release lands on the same screen point as the last
    // move.
    mouse(w, QEvent::MouseButtonRelease, at + move - (after.topLeft() - before.topLeft()), Qt::LeftButton);
    // Margins grow outwards while changes count in screen direction, so left and top are negated:
    // a change of -29 is a margin of 29, and the window gets 29 wider.
    QCOMPARE(after, before.marginsAdded(QMargins(-change[0], -change[1], change[2], change[3])));
    // After the release the window is back in its resting state in every row, so a later move does
    // not go on resizing, and the arrow pointer returns.
    QCOMPARE(w->resizeRegion(), 8);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
}

void TestMainWindow::f6MaximisesSelectedPaneOnlyWithSeveralPanes()
{
    Rig rig;
    MainWindow* w = rig.show();
    CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
    // One pane fills the grid already, so there is nothing to maximise and the key must have no
    // effect even with the pane selected.
    grid->setPaneLayout(1, false);
    grid->OnFormHighLighted(0);
    QTest::keyClick(w, Qt::Key_F6);
    QVERIFY(!grid->isMaximized());
    grid->setPaneLayout(4, false);
    // Panes count from 0, so this selects the third of four. The key goes to the main window
    // again, which has to pass it on to the grid.
    grid->OnFormHighLighted(2);
    QTest::keyClick(w, Qt::Key_F6);
    QVERIFY(grid->isMaximized());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
