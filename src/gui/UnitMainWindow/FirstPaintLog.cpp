/*
 * Puts an event filter on the window, takes it off at the first paint event and logs one line from
 * a queued call. A null window is ignored.
 */
#include "UnitMainWindow/FirstPaintLog.h"

#include "Pellor.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace {

class FirstPaintWatcher : public QObject {
public:
    // As a child of the window, the watcher is deleted with it if no paint ever comes.
    explicit FirstPaintWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: after this paint and its flush to the screen.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    LOG_INFO("Main window painted");
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        // False lets the window handle its events as usual.
        return false;
    }
};

}  // namespace

void logWhenFirstPainted(QWidget* window)
{
    if (window)
        new FirstPaintWatcher(window);
}
