#include "UnitMainWindow/Program.h"

#include "ExitBound.h"
#include "ProcessMemory.h"
#include "ThreadPoolFit.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/CrashHandler.h"
#include "LogicProcessor/Core/InstallCheck.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Pellor.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ConfigDamageNotice.h"
#include "UIComponent/Modal/InstallNotice.h"
#include "UnitMainWindow/PartialImportNotice.h"
#include "UIComponent/Widgets/StyleManager.h"
#include "UnitMainWindow/FirstPaintLog.h"
#include "UnitClientHelp/HelpDlg.h"
#include "UnitMainWindow/MainWindow.h"
#include "Utils/DataFolders.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Folder of the running executable, known before the application object exists.
QString executableFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString failureText(const QString& path, const QString& error) { return tavrin::saveFailureText(path, error); }

// While the window lives: one message box, shown on the GUI thread.
void installWindowNotice(QPointer<MainWindow> window)
{
    tavrin::setSaveFailureNotice([window](const QString& path, const QString& error) {
        // The system's reason is in English: it goes to the details, so the message
        // itself is in the language shown. Whether a previous file stays is seen now.
        const QString text = tavrin::saveFailureText(path);
        QMetaObject::invokeMethod(
            qApp,
            [window, text, error] {
                showMessageBox(tavrin::escapeMessageText(text), window, tavrin::MsgOk, tavrin::MsgCritical, error);
            },
            Qt::QueuedConnection);
    });
}

// At exit nothing is on screen any more: the standard error.
void installExitNotice()
{
    tavrin::setSaveFailureNotice([](const QString& path, const QString& error) {
        std::fprintf(stderr, "Tavrin: %s\n", failureText(path, error).toLocal8Bit().constData());
    });
}

using tavrin::canWriteIn;

// The teardown's bound once the exit is logged, and again once runTavrin returns.
constexpr int kTeardownBoundMs = 1000;

// Logs go to "./Log/" and dumps to the current directory, which becomes the program folder.
// Where the user cannot write there (a program installed by root), both go to the user's
// data folder instead, and the program says so once.
void placeLogsAndDumps()
{
    const QString program = QCoreApplication::applicationDirPath();
    const bool logs = canWriteIn(program + QStringLiteral("/Log"));
    const bool dumps = canWriteIn(program);
    if (logs && dumps) {
        // The first file belongs under the start directory; where that cannot take it,
        // every file goes under the program folder.
        if (!canWriteIn(QDir::currentPath() + QStringLiteral("/Log")))
            setLogFolder(QFile::encodeName(program + QStringLiteral("/Log/")).toStdString());
        return;
    }
    const QString user = CConfiguration::instance()->appDataFolder();
    QStringList moved;
    if (!logs && QDir().mkpath(user + QStringLiteral("/Log"))) {
        setLogFolder(QFile::encodeName(user + QStringLiteral("/Log/")).toStdString());
        moved << QStringLiteral("logs");
    }
    if (!dumps && QDir().mkpath(user)) {
        setDumpFolder(QFile::encodeName(user).constData());
        moved << QStringLiteral("crash dumps");
    }
    if (moved.isEmpty())
        return;
    std::fprintf(stderr, "Tavrin: the program folder %s is not writable; %s go to %s\n",
                 QFile::encodeName(program).constData(), moved.join(QStringLiteral(" and ")).toLocal8Bit().constData(),
                 QFile::encodeName(user).constData());
    std::fflush(stderr);
}

} // namespace

int runTavrin(int argc, char* argv[], const STavrinHooks& hooks)
{
    // Before any thread: the address space each reader's threads take stays bounded.
    tavrin::boundProcessMemory();

    // Inherited by the programs Tavrin starts.
    ::setenv("PPID", std::to_string(::getpid()).c_str(), 1);

    installCrashHandler("DUMP_Qelt");
    CAppSettings::loadDumpVersion(executableFolder());

    // The session's end is a quit like any other; Qt must not close the window on
    // its own (a window that waits for its readers would cancel the logout).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    QT_WARNING_POP

    // No widget draws with OpenGL: plain raster windows spare the start-up the
    // loading of the GL libraries, which the window system would do for nothing.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    int result = 0;
    // Readers whose close had not returned by the quit's deadline.
    QStringList stuck;
    {
        QApplication app(argc, argv);
        // Before the configuration, which makes "Conf" in a writable program folder.
        const QList<tavrin::SInstallFault> installFaults =
            tavrin::programFolderFaults(QCoreApplication::applicationDirPath());
        tavrin::fitGlobalThreadPool();

        // Files written while the program runs: beside it, or below the user's data
        // folder when the program folder is not writable (a copy installed by root).
        tavrin::decideDataFolders(QCoreApplication::applicationDirPath(),
                                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

        // First use of the configuration: it reads the settings files before logging runs.
        setLogLevel(CAppSettings::instance().logLevel());
        placeLogsAndDumps();

        // The current directory is still the start directory: the first log file goes there.
        InitLogModule();
        const char* hashes = "###########################################################################";
        LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
        LogPrint(2, "./main", __LINE__, "main", "#                                    Start                                #");
        LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
        LogPrint(2, "./main", __LINE__, "main", "[INFO] Application process id: %d", static_cast<int>(::getpid()));
        LogPrint(2, "./main", __LINE__, "main", "Tavrin mode is:%s", TAVRIN_BUILD_TYPE);
        // What the configuration found before logging ran (damaged or out-of-range values).
        CConfiguration::instance()->flushStartupLog();
        installQuitSignalHandlers(&app);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
            // The session may end the process without another word: save now.
            CConfiguration::instance()->saveForExit();
        });

        QDir::setCurrent(QCoreApplication::applicationDirPath());
        // A debug trace, "MultiData.txt" (the last multi-configuration document read),
        // only when asked for.
        CMultiCfgManager::setTraceFileEnabled(qEnvironmentVariableIntValue("TAVRIN_MULTIDATA_TRACE") == 1);

        setStyleSheet(app, QStringLiteral("Skins/Default/style.qss"));
        // No GigE filter driver exists here: connects ask nothing about it.
        installAcceptedDriverVersionQuery();
        if (hooks.beforeWindow)
            hooks.beforeWindow();

        {
            MainWindow window;
            // The version as the About box shows it, in the window's language.
            CHelpDlg::logVersion();
            installWindowNotice(&window);
            QObject::connect(&window, &MainWindow::quitReady, &app, &QCoreApplication::quit, Qt::QueuedConnection);
            logWhenFirstPainted(&window);
            window.show();
            // A broken install (files of the program folder missing) is told before anything else.
            showInstallNotice(tavrin::checkInstall(installFaults), &window);
            showConfigDamageNotice(*CConfiguration::instance(), &window);
            // A reader that a quit left holding part of a parameter file.
            showPartialImportNotice(&window);
            if (hooks.afterShow)
                hooks.afterShow(window);
            result = app.exec();
            // The loop may have ended another way (the session manager): readers
            // still connected are closed before the window goes, within the quit's deadline.
            stuck = CDeviceManager::closeConnectedDevices();
            CDeviceManager::logLeftBehind(stuck);
        }
        // Objects that live until the program ends keep no device past this point: the
        // devices go with the device manager, while the SDK and the application exist.
        CApplicationState::instance()->releaseDevices();
        CLumoEventCenter::instance()->releaseDevices();
        // A task of the shared pool that got no thread (none to be had) never runs, and
        // the application's end would wait for it without end: the quit's deadline holds
        // here too (a second at least, for tasks that end on their own).
        const int poolWaitMs = std::max(CDeviceManager::quitTimeLeftMs(), 1000);
        const bool poolDone = QThreadPool::globalInstance()->waitForDone(poolWaitMs);
        if (!poolDone)
            LOG_WARN("tasks of the thread pool still waiting %d ms after the quit began: the program ends without "
                     "them", CDeviceManager::quitDeadlineMs());
        installExitNotice();
        CConfiguration::instance()->shutdown();
        LOG_INFO("exit %d", result);
        if (!stuck.isEmpty() || !poolDone) {
            // The one place a thread is not joined: a reader's close that has not
            // returned by the deadline holds its thread (and the device it closes) for
            // as long as the reader likes, and the exit would join it (or wait for a
            // pool task that will never run). The settings are
            // saved and the instance slot freed above; the log is flushed here; nothing
            // else writes after this point. The process ends without the exit's joins.
            DestroyLogModule();
            std::fflush(nullptr);
            ::_exit(result);
        }
        // What the program keeps is written: the configuration, the instance slot. What
        // follows (the windows, the readers' objects and their threads, the thread pool,
        // the static objects) ends as usual, but a part that does not end within the
        // bound does not hold the process (a picture's read on a busy machine did for
        // seconds). Without a thread for the bound the process ends now.
        // The log is still open (the teardown logs): at the bound its queue is written out.
        if (!tavrin::boundExit(kTeardownBoundMs, result, "Tavrin", [] { DestroyLogModule(); })) {
            DestroyLogModule();
            std::fflush(nullptr);
            ::_exit(result);
        }
    }
    // Records still queued reach the file before the process ends.
    DestroyLogModule();
    // The static objects' end (and what the caller does before it) gets the bound anew.
    std::fflush(nullptr);
    tavrin::boundExit(kTeardownBoundMs, result, "Tavrin");
    return result;
}
