// Tavrin's one top-level window: a frameless frame with the title bar, the settings
// area and, beside it, the video area or the multi-configuration page. Loads the
// translations, keeps the auto-run entry, resizes itself from its border and closes
// only after every camera is disconnected.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UIComponent/Dialogs/MadeOnUse.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitMainWindow/MainWindowParts.h"
#include "Utils/Constants.h"

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class CCentralWidget;
class CConfigSetting;
class CCustomTitleWidget;
class CHelpDlg;
class CLoginDlg;
class CTrainingStartPrompt;
class CVideoManagerForm;
class QLayout;
class QShortcut;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QVBoxLayout;

// What the window takes from its surroundings; tests replace parts of it.
struct SMainWindowEnv {
    // Folder of "Language/<name>" and of the documentation path; the program's
    // folder when empty.
    QString programFolder;
    // Opens the documentation folder; tavrin::openUrlExternally when empty.
    std::function<bool(const QUrl&)> openUrl;
    // Discovery poll interval.
    int searchIntervalMs = 1000;
};

class MainWindow : public QFrame {
    Q_OBJECT
public:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        CCustomTitleWidget* customTitleWidget = nullptr;
        QSplitter* splitterRight = nullptr;
        CCentralWidget* centralWidget = nullptr;
        QStackedWidget* stackedWidget = nullptr;
        CVideoManagerForm* videoManagerForm = nullptr;
        QLayout* gridLayout = nullptr;   // the video area's own layout
        CConfigSetting* configSetting = nullptr;
        QLayout* gridLayout_2 = nullptr; // the multi-configuration page's own layout
    };

    explicit MainWindow(QWidget* parent = nullptr, const SMainWindowEnv& env = SMainWindowEnv());
    ~MainWindow() override;

    // Looking inside (tests).
    const Form* form() const { return ui; }
    QString languageName() const { return m_languageName; }
    const mainwin::CTranslatorCache& translatorCache() const { return m_translators; }
    const QTimer& searchTimer() const { return m_searchTimer; }
    // Made when first needed, not before the first paint.
    CWaitDialog* waitDialog() { return m_waitDialog.get(); }
    CHelpDlg* helpDialog();
    CTrainingStartPrompt* trainingPrompt();
    CLoginDlg* loginDialog();
    CRvDevicePtr currentDevice() const { return m_currentDevice; }
    bool isMaximised() const { return m_maximised; }
    bool isVideoFullScreen() const { return m_videoFullScreen; }
    // The geometry the window returns to when it leaves maximised or full screen.
    QRect placementNormalGeometry() const;
    int resizeRegion() const { return m_resizeRegion; }
    QStatusBar* cornerGrip() const { return m_statusBar; }

    void onPageButtonClicked(EN_BUTTON_TYPE type);
    void updateTriggerType(EN_BUTTON_TYPE type);
    void applyLanguage(int number);
    void setAutoRunEntry(bool on);
    int confirmCommand(const QString& command);
    void updateResizeRegion(const QPoint& globalPos);

    // The one way out: the close button, quit signals and the session's end come
    // here. Readers are disconnected, then the window closes and quitReady() is
    // emitted. Not interactive: open modal dialogs are closed, nothing asks the
    // user, and a request made before the event loop runs is carried out once it does.
    void requestQuit(bool interactive);
    bool isQuitting() const { return m_quitting; }

signals:
    void closeWnd();
    // The window has closed for good: the program may end its event loop.
    void quitReady();

public slots:
    void onTimerSearch();
    void onLanguageChanged(int number);
    void onAutoRunChanged(bool on);
    void onActionAboutTriggered();
    void onContextHelp();
    void on_TrainingStartPrompt(CRvDevicePtr device, QString command, bool ask);
    void onCloseWnd();
    void onMinWnd();
    void onMaxWnd();
    void changeModel(EN_WORK_MODEL mode);
    void OnFullScreen(bool on);
    void OnSelectDevice(CRvDevicePtr device);
    void onCloseAllBegin();
    void onCloseAllFinished(int tag);
    // The quit's deadline (CDeviceManager::quitDeadlineMs) has passed with readers
    // still closing: the window closes without them.
    void onQuitDeadline();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Starts closing every connected camera, once; false when none is connected.
    bool startClosingCameras();
    // The wait for the closing is over (ended, or given up at the deadline).
    void endCameraWait();
    void setupUi();
    void postSetup();
    void resizeToQuarters();
    void applyPlacement();
    QString programFolder() const;
    void closeModalDialogs();

    Form* ui = nullptr;
    QStatusBar* m_statusBar = nullptr;
    tavrin::MadeOnUse<CWaitDialog> m_waitDialog;
    int m_resizeRegion = 8;
    bool m_leftPressed = false;
    bool m_videoFullScreen = false;
    QTimer m_searchTimer;
    QString m_languageName;
    mainwin::CTranslatorCache m_translators;
    tavrin::MadeOnUse<CHelpDlg> m_helpDialog;
    tavrin::MadeOnUse<CTrainingStartPrompt> m_trainingPrompt;
    tavrin::MadeOnUse<CLoginDlg> m_loginDialog;
    CRvDevicePtr m_currentDevice;
    bool m_closeAllowed = false;
    bool m_quitting = false;
    bool m_camerasClosing = false; // a close of every camera runs (tag 1)
    QTimer m_quitDeadline;          // single shot, started with the closing
    bool m_endingProgram = false;  // this window holds the device messages back (CDeviceManager::setQuitting)
    std::function<void(bool)> m_previousQuitHandler;
    bool m_maximised = false;
    // The settings area's width the user dragged the splitter to (0: a third of the
    // window), kept across restarts.
    int m_settingsWidth = 0;
    int m_savedSettingsWidth = 0;
    bool m_settingsOnly = false; // a page without the video beside it is shown
    QList<int> splitterSizes(bool settingsOnly) const;
    QRect m_normalGeometry;
    QShortcut* m_escapeShortcut = nullptr;
    SMainWindowEnv m_env;
};
