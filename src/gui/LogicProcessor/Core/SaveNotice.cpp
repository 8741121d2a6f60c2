#include "LogicProcessor/Core/SaveNotice.h"

#include "Pellor.h"

#include <QMutex>

#include <atomic>

namespace tavrin {

namespace {

QMutex gNoticeLock;
SaveFailureNotice& noticeSlot()
{
    static SaveFailureNotice notice;
    return notice;
}
std::atomic<bool> gTold{false};
thread_local int tCallerTells = 0;

} // namespace

SaveFailureNotice setSaveFailureNotice(SaveFailureNotice notice)
{
    QMutexLocker locker(&gNoticeLock);
    SaveFailureNotice previous = std::move(noticeSlot());
    noticeSlot() = std::move(notice);
    return previous;
}

void reportSaveFailure(const QString& path, const QString& error, bool logged)
{
    if (!logged)
        LOG_ERROR("save of %s failed, the previous file is kept: %s", path.toLocal8Bit().constData(),
                  error.toLocal8Bit().constData());
    if (tCallerTells > 0) {
        gTold = true;
        return;
    }
    SaveFailureNotice notice;
    {
        QMutexLocker locker(&gNoticeLock);
        notice = noticeSlot();
    }
    // Nobody to tell yet: the next failure is told.
    if (notice && !gTold.exchange(true))
        notice(path, error);
}

void reportSaveSuccess()
{
    gTold = false;
}

CallerTellsSaveFailure::CallerTellsSaveFailure() { ++tCallerTells; }
CallerTellsSaveFailure::~CallerTellsSaveFailure() { --tCallerTells; }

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
