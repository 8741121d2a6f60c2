// Wendax: types what a code reader sends over a serial line or the network into
// the window that has the keyboard focus.
#include "FileLogger.h"
#include "MainWindow.h"
#include "SafeWrite.h"
#include "SignalPipe.h"
#include "StartUp.h"
#include "ThreadPoolFit.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

void wendaxInitResources();

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tavrin::fitGlobalThreadPool();
    wendaxInitResources();
    QDir::setCurrent(QString::fromLocal8Bit(wendax::getExeDirectory()));
    const bool externalStart = argc > 1 && QString::fromUtf8(argv[1]) == QLatin1String(wendax::ExternalStartArgument);
    app.setWindowIcon(QIcon(QStringLiteral("://app_icon.ico")));

    // Beside the program, or below the user's data folder when the program folder is not writable.
    const QString data = wendax::dataFolder(QDir::currentPath());
    const QString logFolder = data + QStringLiteral("/Log");
    QDir().mkpath(logFolder);
    FileLogger& logger = FileLogger::instance();
    logger.setFolderLimit(FileLogger::DefaultFolderLimit, wendax::isLogFileName);
    logger.init(QFile::encodeName(wendax::logFilePath(logFolder, QDate::currentDate())).toStdString());
    logger.setLevel(FileLogger::Debug);
    logger.info("[INFO] Lorvik start...");
    wendax::removeOldLogFiles(logFolder);
    // Temporary files of a settings save killed before its rename.
    for (const QString& removed : tavrin::removeStaleSaveFiles(data, {"SerialPortInfo.ini"}))
        logger.info(("[INFO] removed " + removed + ", left by an interrupted save").toStdString());

    // Checked before the window exists, so a second instance never opens ports or runs timers.
    wendax::SingleInstance instance;
    if (!instance.acquire()) {
        wendax::showInformation(QObject::tr("Tip"),
                                QObject::tr("A software instance is already running! The current instance will be closed."));
        return -1;
    }

    // SIGTERM, SIGINT and SIGHUP close the window as its close button does: the
    // settings are saved and the connection closed before the program ends. Installed
    // before the window is built, so a signal during its construction is not fatal: it
    // is handled once the event loop runs.
    MainWindow* shown = nullptr;
    tavrin::installQuitSignalPipe(&app, [&shown, &app, &logger](int signo) {
        logger.infof("[INFO] quit signal %d received, closing", signo);
        if (shown)
            shown->close();
        else
            app.quit();
    });
    MainWindow window(nullptr, externalStart);
    shown = &window;
    window.show();
    return app.exec();
}
