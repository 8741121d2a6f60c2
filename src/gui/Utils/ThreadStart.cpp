#include "Utils/ThreadStart.h"

#include <QCoreApplication>

namespace tavrin {

bool startThread(QThread& thread, QThread::Priority priority)
{
    thread.start(priority);
    // A refused start leaves the thread neither running nor finished; one that ran
    // already is finished.
    return thread.isRunning() || thread.isFinished();
}

QString noResourcesText(const QString& what)
{
    return QCoreApplication::translate("tavrin", "Not enough memory or threads for %1: close other readers "
                                                 "or programs, or raise the process's memory limit.")
        .arg(what);
}

}  // namespace tavrin
