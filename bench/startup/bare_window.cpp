// A bare Qt window: the application object, one shown window, and one line in
// Log/ under the current directory once that window has been painted. Runs until
// it is ended. "--raster": plain raster windows without GL support, as Tavrin asks.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, as Tavrin does: after the paint and its flush.
            QMetaObject::invokeMethod(
                this,
                [] {
                    QDir().mkpath(QStringLiteral("Log"));
                    QFile log(QStringLiteral("Log/bare.log"));
                    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                        log.write("Main window painted\n");
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};
}  // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--raster")
            QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
