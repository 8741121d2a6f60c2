// Tavrin's entry: the fixed order of start-up steps, the event loop and the tear-down.
#include "LogicProcessor/AppSettings.h"
#include "LogicProcessor/CrashHandler.h"
#include "LogicProcessor/StyleManager.h"
#include "Pellor.h"
#include "UnitMainWindow/MainWindow.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // Inherited by the programs Tavrin starts.
    ::setenv("PPID", std::to_string(::getpid()).c_str(), 1);

    installCrashHandler("DUMP_Qelt");

    int result = 0;
    {
        QApplication app(argc, argv);

        // First use of the configuration: it reads the settings files before logging runs.
        setLogLevel(CAppSettings::instance().logLevel());

        // The current directory is still the start directory: the first log file goes there.
        InitLogModule();
        const char* hashes = "###########################################################################";
        LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
        LogPrint(2, "./main", __LINE__, "main", "#                                    Start                                #");
        LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
        LogPrint(2, "./main", __LINE__, "main", "[INFO] Application process id: %d", static_cast<int>(::getpid()));
        LogPrint(2, "./main", __LINE__, "main", "Tavrin mode is:Debug");

        QDir::setCurrent(QCoreApplication::applicationDirPath());

        setStyleSheet(app, QStringLiteral("Skins/Default/style.qss"));
        // No GigE filter driver exists here: connects ask nothing about it.
        installAcceptedDriverVersionQuery();

        {
            MainWindow window;
            window.show();
            result = app.exec();
        }
    }
    // Records still queued reach the file before the process ends.
    DestroyLogModule();
    return result;
}
