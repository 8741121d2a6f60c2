#include "UIComponent/Services/LoadImageThread.h"

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Images/InputImageFile.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {
QString trLoadImageThread(const char* text) { return QCoreApplication::translate("LoadImageThread", text); }

void notify(const QString& command, EventPayload& payload)
{
    payload.clear();
    payload.push_back(makeStringParam(command));
    CEventCenter::instance()->notifyEvent(LoadImageThread::eventName(), payload);
}
} // namespace

LoadImageThread::LoadImageThread(QObject* parent) : QThread(parent) {}

LoadImageThread::~LoadImageThread()
{
    requestInterruption();
    {
        QMutexLocker l(&m_ackLock);
        m_ackCond.wakeAll();
    }
    wait();
}

void LoadImageThread::acknowledgeImageName(bool written)
{
    if (!written)
        stopFlag.store(true);
    QMutexLocker l(&m_ackLock);
    ++m_acked;
    m_ackCond.wakeAll();
}

void LoadImageThread::waitForAcknowledge(quint64 expected)
{
    // Sliced so that an interruption request ends the wait soon.
    QDeadlineTimer deadline(m_ackTimeoutMs);
    QMutexLocker l(&m_ackLock);
    while (m_acked < expected && !stopRequested() && !deadline.hasExpired())
        m_ackCond.wait(&m_ackLock, QDeadlineTimer(qMin<qint64>(50, deadline.remainingTime())));
    if (m_acked < expected && !stopRequested())
        LOG_WARN("LoadImageThread no acknowledgement of ImageName within %d ms", m_ackTimeoutMs);
}

void LoadImageThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] LoadImageThread run begin id = %d", int(quintptr(QThread::currentThreadId())));
    stopFlag.store(false);
    {
        QMutexLocker l(&m_ackLock);
        m_sent = m_acked = 0;
    }
    const int notifications = qMax(1, waitCount);
    for (const QString& file : files) {
        if (stopRequested())
            return;
        CInputImageFile input(folder);
        // A dialog's close waits for this thread: a large picture's preparation gives way.
        input.stopRequested = [this] { return stopRequested(); };
        if (!input.prepareImageFile(file)) {
            // Other files that cannot be prepared are skipped without a word.
            if (input.tooLarge)
                emit showLog(input.errorText);
            continue;
        }
        quint64 expected = 0;
        {
            QMutexLocker l(&m_ackLock);
            expected = ++m_sent;
        }
        EventPayload payload;
        notify(QStringLiteral("arm;") + file, payload);
        emit updateImageNameAndLoad(input.loadString);
        waitForAcknowledge(expected);
        if (stopRequested()) {
            notify(QStringLiteral("stop"), payload);
            return;
        }

        QString command = QStringLiteral("start;") + file;
        bool ended = false;
        int timeouts = 0;
        for (int i = 0; i < notifications; ++i) {
            if (stopRequested()) {
                ended = true;
                break;
            }
            notify(command, payload);
            // Among all answers, the one of this camera.
            QImageParam* answer = nullptr;
            for (size_t k = 1; k < payload.size(); ++k) {
                auto* p = dynamic_cast<QImageParam*>(payload[k].get());
                if (p && p->name == cameraKey) {
                    answer = p;
                    break;
                }
            }
            if (!answer || answer->status == 1) {
                emit showLog(trLoadImageThread("Input Happen Error"));
                break;
            }
            if (answer->status != 2)
                break;
            ++timeouts;
            command = QStringLiteral("wait");
        }
        if (timeouts == notifications)
            emit showLog(trLoadImageThread("Input timeout: ") + input.loadString.section(QLatin1Char(':'), 0, 0));
        notify(QStringLiteral("stop"), payload);
        if (ended)
            return;
    }
    emit showLog(trLoadImageThread("Input Image Complete"));
}
