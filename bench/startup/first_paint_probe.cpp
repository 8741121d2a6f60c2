// Preloaded (LD_PRELOAD) into each program bench_startup starts: stamps the moment
// the main window's first drawing has been painted and sent to the display (the
// window's first update request handled: paint events, backing store flush), as
// CLOCK_MONOTONIC nanoseconds into $FIRST_PAINT_OUT. The main window is the first
// top-level window shown that is not a splash or pop-up; for Tavrin, its
// "MainWindow".
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <time.h>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString out) : m_out(std::move(out)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_handling)
                m_painted = true;
            return false;
        }
        if (m_handling || (type != QEvent::Expose && type != QEvent::UpdateRequest))
            return false;
        // The first drawing comes with the window's expose event or a later update
        // request; either is handled here, and stamped once it painted the window.
        QWidget* w = nullptr;
        if (type == QEvent::UpdateRequest && watched->isWidgetType())
            w = static_cast<QWidget*>(watched);
        else if (type == QEvent::Expose && watched->isWindowType())
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == watched)
                    w = top;
        if (!w || !w->isWindow() || !isMainWindow(w))
            return false;
        m_handling = w;
        m_painted = false;
        QCoreApplication::sendEvent(watched, event);
        m_handling = nullptr;
        if (!m_painted)
            return true;
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        m_done = true;
        QFile f(m_out);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(qint64(t.tv_sec) * 1000000000 + t.tv_nsec) + '\n');
        return true;
    }

private:
    static bool isMainWindow(QWidget* w)
    {
        if (w->windowType() == Qt::SplashScreen || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            return false;
        // Tavrin: its main window only; a bare program: its one window.
        bool tavrin = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            tavrin = tavrin || top->inherits("MainWindow");
        return !tavrin || w->inherits("MainWindow");
    }

    QString m_out;
    QWidget* m_handling = nullptr;
    bool m_painted = false;
    bool m_done = false;
};

void startProbe()
{
    const QString out = QString::fromLocal8Bit(qgetenv("FIRST_PAINT_OUT"));
    if (out.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    qApp->installEventFilter(new FirstPaint(out));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
