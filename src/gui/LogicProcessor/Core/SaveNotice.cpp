/*
 * Writes files and decides who hears of a failure. A failed save is logged, then goes to the
 * installed notice, to the caller's own message, or into a one-entry pending slot until a notice
 * is set. The told flag silences later failures until a success clears it.
 */
#include "LogicProcessor/Core/SaveNotice.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

#include <atomic>

namespace tavrin {

namespace {

// Guards the notice slot and the three pending fields; gTold is atomic and is also changed outside
// it.
QMutex gNoticeLock;
SaveFailureNotice& noticeSlot()
{
    static SaveFailureNotice notice;
    return notice;
}
std::atomic<bool> gTold{false};
// The first failure while nobody could be told (start-up, before the window):
// told to the next notice set.
bool gPending = false;
QString gPendingPath;
QString gPendingError;
// A count, not a flag, so nested CallerTellsSaveFailure objects on one thread work.
thread_local int tCallerTells = 0;

} // namespace

SaveFailureNotice setSaveFailureNotice(SaveFailureNotice notice)
{
    SaveFailureNotice previous;
    bool tellPending = false;
    QString path, error;
    {
        QMutexLocker locker(&gNoticeLock);
        previous = std::move(noticeSlot());
        noticeSlot() = notice;
        if (notice && gPending) {
            gPending = false;
            tellPending = true;
            path = gPendingPath;
            error = gPendingError;
        }
    }
    // Called after the lock is released: QMutex is not recursive, so a notice that reports a
    // failure itself would otherwise deadlock.
    if (tellPending)
        notice(path, error);
    return previous;
}

void reportSaveFailure(const QString& path, const QString& error, bool logged)
{
    if (!logged)
        LOG_ERROR("save of %s failed%s: %s", path.toLocal8Bit().constData(),
                  QFileInfo::exists(path) ? ", the previous file is kept" : "", error.toLocal8Bit().constData());
    if (tCallerTells > 0) {
        gTold = true;
        return;
    }
    SaveFailureNotice notice;
    {
        QMutexLocker locker(&gNoticeLock);
        notice = noticeSlot();
        // Nobody to tell yet: the first such failure waits for the next notice.
        if (!notice) {
            if (!gPending && !gTold.load()) {
                gPending = true;
                gPendingPath = path;
                gPendingError = error;
                gTold = true;
            }
            return;
        }
    }
    // With two threads failing at once, one exchange returns false and tells. Fail, fail, success,
    // fail gives two notices: the first and the last.
    if (!gTold.exchange(true))
        notice(path, error);
}

void reportSaveSuccess()
{
    gTold = false;
}

bool takePendingSaveFailure(QString* path, QString* error)
{
    QMutexLocker locker(&gNoticeLock);
    if (!gPending)
        return false;
    // Taking the failure empties the slot but leaves gTold as it is.
    gPending = false;
    if (path)
        *path = gPendingPath;
    if (error)
        *error = gPendingError;
    return true;
}

CallerTellsSaveFailure::CallerTellsSaveFailure() { ++tCallerTells; }
CallerTellsSaveFailure::~CallerTellsSaveFailure() { --tCallerTells; }

QString saveFailureText(const QString& path, const QString& error)
{
    const bool kept = QFileInfo::exists(path);
    if (error.isEmpty())
        return kept ? QCoreApplication::translate("MainWindow", "%1 could not be saved. The previous file is kept.").arg(path)
                    : QCoreApplication::translate("MainWindow", "%1 could not be saved.").arg(path);
    // The two-argument arg() replaces both places in one pass, so a "%2" inside the path is not
    // filled with the error.
    return kept ? QCoreApplication::translate("MainWindow", "%1 could not be saved: %2. The previous file is kept.")
                      .arg(path, error)
                : QCoreApplication::translate("MainWindow", "%1 could not be saved: %2.").arg(path, error);
}

bool saveFile(const QString& path, const QByteArray& data, QString* error, const SaveOptions& options)
{
    QString why;
    if (!writeFileSafely(path, data, &why, options)) {
        reportSaveFailure(path, why);
        if (error)
            *error = why;
        return false;
    }
    reportSaveSuccess();
    return true;
}

} // namespace tavrin
