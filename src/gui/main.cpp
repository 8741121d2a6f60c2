// Tavrin's entry: the fixed order of start-up steps, the event loop and the tear-down.
#include "LogicProcessor/Core/AppSettings.h"
#include "LogicProcessor/Core/CrashHandler.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/QuitSignals.h"
#include "UIComponent/Widgets/StyleManager.h"
#include "Pellor.h"
#include "UIComponent/Modal/ConfigDamageNotice.h"
#include "UnitMainWindow/FirstPaintLog.h"
#include "UnitMainWindow/MainWindow.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifdef TAVRIN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// The X11 window system is used unless another platform is asked for; without a
// reachable display Qt would abort. Returns the reason when there is no display.
std::string missingDisplay(int argc, char* argv[])
{
    std::string platform;
    if (const char* env = std::getenv("QT_QPA_PLATFORM"))
        platform = env;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    if (!platform.empty() && platform.compare(0, 3, "xcb") != 0)
        return std::string();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no display (DISPLAY is not set)";
#ifdef TAVRIN_HAVE_XCB
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
        return std::string("cannot open display \"") + display + "\"";
#endif
    return std::string();
}

// Whether files can be made in folder (it exists and is writable, or it can be made).
bool canWriteIn(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), F_OK) == 0)
        return ::access(path.constData(), W_OK | X_OK) == 0;
    return ::access(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(), W_OK | X_OK) == 0;
}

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

int main(int argc, char* argv[])
{
    // Inherited by the programs Tavrin starts.
    ::setenv("PPID", std::to_string(::getpid()).c_str(), 1);

    const std::string noDisplay = missingDisplay(argc, argv);
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "Tavrin: %s; run it in a desktop session or on a virtual X server "
                             "(scripts/run-tavrin.sh starts one).\n", noDisplay.c_str());
        return 1;
    }

    installCrashHandler("DUMP_Qelt");

    // No widget draws with OpenGL: plain raster windows spare the start-up the
    // loading of the GL libraries, which the window system would do for nothing.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    int result = 0;
    {
        QApplication app(argc, argv);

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
        LogPrint(2, "./main", __LINE__, "main", "Tavrin mode is:Debug");
        // What the configuration found before logging ran (damaged or out-of-range values).
        CConfiguration::instance()->flushStartupLog();
        installQuitSignalHandlers(&app);

        QDir::setCurrent(QCoreApplication::applicationDirPath());
        // The program keeps "./MultiData.txt", the last multi-configuration document read.
        CMultiCfgManager::setTraceFileEnabled(true);

        setStyleSheet(app, QStringLiteral("Skins/Default/style.qss"));
        // No GigE filter driver exists here: connects ask nothing about it.
        installAcceptedDriverVersionQuery();

        {
            MainWindow window;
            logWhenFirstPainted(&window);
            window.show();
            showConfigDamageNotice(*CConfiguration::instance(), &window);
            result = app.exec();
        }
    }
    // Records still queued reach the file before the process ends.
    DestroyLogModule();
    return result;
}
