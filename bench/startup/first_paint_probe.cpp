// Preloaded (LD_PRELOAD) into each program bench_startup starts: stamps the moment
// the main window's first drawing has been painted and sent to the display (the
// window's first update request handled: paint events, backing store flush), as
// CLOCK_MONOTONIC nanoseconds into $FIRST_PAINT_OUT. The main window is the first
// top-level window shown that is not a splash or pop-up; for Tavrin, its
// "MainWindow".
// With $FIRST_LIVE_OUT set (Tavrin with simulated readers), it goes on: stamps when
// the readers are listed ("Connect all" usable), presses it, and stamps the first
// live picture (the first paint of a shown video surface); both as one line
// "<listed ns> <live ns>" into $FIRST_LIVE_OUT.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <time.h>

namespace {

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class FirstPaint : public QObject {
public:
    FirstPaint(QString out, QString liveOut) : m_out(std::move(out)), m_liveOut(std::move(liveOut)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done) {
            // The first live picture: a video surface shown and painted after "Connect all".
            if (m_clicked && !m_liveDone && event->type() == QEvent::Paint && watched->isWidgetType() &&
                watched->inherits("DisplayWidget") && static_cast<QWidget*>(watched)->isVisible()) {
                m_liveDone = true;
                QFile f(m_liveOut);
                if (f.open(QIODevice::WriteOnly))
                    f.write(QByteArray::number(qint64(m_listedNs)) + ' ' + QByteArray::number(qint64(nowNs())) + '\n');
            }
            return false;
        }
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
        const int64_t painted = nowNs();
        m_done = true;
        QFile f(m_out);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(qint64(painted)) + '\n');
        if (!m_liveOut.isEmpty())
            watchForReaders();
        return true;
    }

    // Polls for a usable "Connect all", stamps it and presses it.
    void watchForReaders()
    {
        auto* timer = new QTimer(this);
        timer->setInterval(2);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("btnConnectAll")))
                    if (b->isEnabled() && b->isVisible()) {
                        m_listedNs = nowNs();
                        timer->stop();
                        m_clicked = true;
                        b->click();
                        return;
                    }
        });
        timer->start();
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
    QString m_liveOut;
    int64_t m_listedNs = 0;
    bool m_clicked = false;
    bool m_liveDone = false;
    QWidget* m_handling = nullptr;
    bool m_painted = false;
    bool m_done = false;
};

void startProbe()
{
    const QString out = QString::fromLocal8Bit(qgetenv("FIRST_PAINT_OUT"));
    if (out.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    qApp->installEventFilter(new FirstPaint(out, QString::fromLocal8Bit(qgetenv("FIRST_LIVE_OUT"))));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
