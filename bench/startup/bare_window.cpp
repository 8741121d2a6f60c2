// A bare Qt window: the application object, one shown window, and one line in
// Log/ under the current directory once that window has been painted. Runs until
// it is ended. "--raster": plain raster windows without GL support, as Tavrin asks.
// "--main-window": the window is a QMainWindow (its layout, an empty central
// widget, a status bar) as Tavrin's is, not a bare QWidget.
// The window asks the window system for what Tavrin's main window asks: frameless,
// three quarters of the screen's work area, centred (the same backing store to make,
// fill and send).
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

#include <memory>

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
    bool mainWindow = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--raster")
            QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
        if (QByteArray(argv[i]) == "--main-window")
            mainWindow = true;
    }
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> top;
    if (mainWindow) {
        auto* m = new QMainWindow;
        m->setCentralWidget(new QWidget);
        m->statusBar();
        top.reset(m);
    } else {
        top.reset(new QWidget);
    }
    QWidget& window = *top;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("bare window"));
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QRect desktop = screen ? screen->geometry() : available;
    window.resize(qRound(qRound(available.width() * 3.0) * 0.25), qRound(qRound(available.height() * 3.0) * 0.25));
    window.move((desktop.x() + desktop.width() - window.width()) / 2,
                (desktop.y() + desktop.height() - window.height()) / 2);
    window.show();
    return app.exec();
}
