// A bare Qt window: the application object, one shown window, then one line in
// Log/ under the current directory. Runs until it is ended.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QDir().mkpath(QStringLiteral("Log"));
    QFile log(QStringLiteral("Log/bare.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        log.write("Start\n");
        log.close();
    }
    return app.exec();
}
