// Tavrin's entry point: log start-up and an empty main window until the real one exists.
#include "Pellor.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setLogLevel(2);
    InitLogModule();
    const char* hashes = "###########################################################################";
    LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
    LogPrint(2, "./main", __LINE__, "main", "#                                    Start                                #");
    LogPrint(2, "./main", __LINE__, "main", "%s", hashes);
    LogPrint(2, "./main", __LINE__, "main", "[INFO] Application process id: %d", static_cast<int>(getpid()));
    LogPrint(2, "./main", __LINE__, "main", "Tavrin mode is:Debug");
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    int rc = 0;
    {
        QMainWindow window;
        window.setWindowTitle("Tavrin");
        window.show();
        rc = app.exec();
    }
    DestroyLogModule();
    return rc;
}
