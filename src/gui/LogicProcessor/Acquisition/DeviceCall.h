// Camera calls kept off the GUI thread: the work runs on a pool thread and its result
// comes back to the caller's object through its event queue.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace tavrin {

// Runs `work` on a worker thread, then `done` with its result on `context`'s thread.
// Nothing is delivered once `context` is gone; the work itself runs to its end.
template <typename R>
void runDeviceCall(QObject* context, std::function<R()> work, std::function<void(const R&)> done)
{
    auto* watcher = new QFutureWatcher<R>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        const R result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace tavrin
