// Tavrin's entry: the fixed order of start-up steps, the event loop and the tear-down.
#include "LogicProcessor/AppSettings.h"
#include "LogicProcessor/CrashHandler.h"
#include "LogicProcessor/StyleManager.h"
#include "Pellor.h"
#include "UnitMainWindow/MainWindow.h"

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
        LOG_AT(PELLOR_LEVEL_INFO, "###########################################################################");
        LOG_AT(PELLOR_LEVEL_INFO, "#                                    Start                                #");
        LOG_AT(PELLOR_LEVEL_INFO, "###########################################################################");
        LOG_AT(PELLOR_LEVEL_INFO, "[INFO] Application process id: %d", static_cast<int>(::getpid()));
        LOG_AT(PELLOR_LEVEL_INFO, "Tavrin mode is:Debug");

        QDir::setCurrent(QCoreApplication::applicationDirPath());

        setStyleSheet(app, QStringLiteral("Skins/Default/style.qss"));

        {
            MainWindow window;
            window.show();
            result = app.exec();
        }
    }
    return result;
}
