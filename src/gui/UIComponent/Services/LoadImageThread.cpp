/*
 * Feeds picture files to the camera's image input from a worker thread, one file at a time. The
 * run prepares a file, arms the event listeners, emits the load string and blocks until the
 * receiver acknowledges it. It then repeats the event until the answer for cameraKey reports
 * something other than a timeout. Both threads share m_sent and m_acked under m_ackLock, while
 * stopFlag or an interruption request cuts the wait short. A file that fails is recorded with its
 * reason and the run goes on to the next.
 */
#include "UIComponent/Services/LoadImageThread.h"

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Images/QImageParam.h"
#include "LogicProcessor/Images/InputImageFile.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace {
QString trLoadImageThread(const char* text) { return QCoreApplication::translate("LoadImageThread", text); }

// The command takes slot 0 and listeners append their answers behind it, which is why run()
// searches from index 1. Clearing first lets one payload serve all rounds without old answers
// being found again.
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
    // The lock is released before this wait, because the worker must take m_ackLock again to leave
    // its own wait. Destroying a QThread that still runs would abort the program.
    wait();
}

void LoadImageThread::acknowledgeImageName(bool written)
{
    // Set before the count rises, so that the worker woken by this answer already sees the stop
    // and does not send "start".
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
    // Counts are compared instead of a flag: a late answer to file 1 raises m_acked to 1 and does
    // not satisfy file 2, which expects 2.
    while (m_acked < expected && !stopRequested() && !deadline.hasExpired())
        m_ackCond.wait(&m_ackLock, QDeadlineTimer(qMin<qint64>(50, deadline.remainingTime())));
    if (m_acked < expected && !stopRequested())
        LOG_WARN("LoadImageThread no acknowledgement of ImageName within %d ms", m_ackTimeoutMs);
}

QString LoadImageThread::reasonLine(const QString& file, const QString& reason)
{
    // A line each: a name holding a line end or other control characters does not break it.
    const auto oneLine = [](QString text) {
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char('?');
        return text;
    };
    const QString whole = QFileInfo(file).fileName();
    if (reason.contains(whole))
        return oneLine(reason);
    // A name of 80 characters becomes 28 + 3 + 28 = 59, keeping its start and its extension.
    QString name = whole;
    if (name.size() > 60)
        name = name.left(28) + QStringLiteral("...") + name.right(28);
    return oneLine(name + QStringLiteral(": ") + reason);
}

QString LoadImageThread::endText(int chosen, const QStringList& notFed)
{
    QString text = trLoadImageThread("Input ended: %1 of %2 pictures fed, %3 not fed.")
                       .arg(chosen - notFed.size())
                       .arg(chosen)
                       .arg(notFed.size());
    // With 10 chosen and 6 not fed, the text says 4 of 10, lists four reasons and adds "2 more".
    for (int i = 0; i < notFed.size() && i < maxReasonLines; ++i)
        text += QLatin1Char('\n') + notFed.at(i);
    if (notFed.size() > maxReasonLines)
        text += QLatin1Char('\n') + trLoadImageThread("%1 more in the image-input record.").arg(notFed.size() - maxReasonLines);
    return text;
}

void LoadImageThread::notFed(const QString& file, const QString& reason)
{
    const QString line = reasonLine(file, reason);
    m_notFed << line;
    LOG_WARN("image input: %s not fed: %s", qPrintable(file), qPrintable(reason));
    emit pictureNotFed(file, reason);
    emit showLog(line);
}

void LoadImageThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] LoadImageThread run begin id = %d", int(quintptr(QThread::currentThreadId())));
    stopFlag.store(false);
    {
        QMutexLocker l(&m_ackLock);
        m_sent = m_acked = 0;
    }
    m_notFed.clear();
    m_readNotes.clear();
    // At least one round, otherwise a waitCount of 0 would make the timeout test below compare 0
    // with 0 and report a timeout.
    const int notifications = qMax(1, waitCount);
    for (const QString& file : files) {
        if (stopRequested())
            return;
        CInputImageFile input(folder);
        // A dialog's close waits for this thread: a large picture's preparation gives way.
        input.stopRequested = [this] { return stopRequested(); };
        if (!input.prepareImageFile(file)) {
            // A stop also makes the preparation fail; such a file is not reported as not fed.
            if (stopRequested())
                return;
            notFed(file, input.errorText.isEmpty() ? QCoreApplication::translate("CInputImageFile", "Error image file format.")
                                                   : input.errorText);
            continue;
        }
        quint64 expected = 0;
        {
            QMutexLocker l(&m_ackLock);
            // Counted before the signal goes out, so an answer that comes before the wait begins
            // is not lost.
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
        QString failure;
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
            // Status 1 or no answer is an error, status 2 asks for another round, and other values
            // end the rounds as fed. With three rounds the commands are start, wait, wait.
            if (!answer || answer->status == 1) {
                failure = trLoadImageThread("Input Happen Error");
                emit showLog(failure);
                break;
            }
            if (answer->status != 2) {
                if (!answer->readNote.isEmpty()) {
                    m_readNotes << reasonLine(file, answer->readNote);
                    emit showLog(m_readNotes.last());
                }
                break;
            }
            ++timeouts;
            command = QStringLiteral("wait");
        }
        if (timeouts == notifications) {
            failure = trLoadImageThread("Input timeout: ") + input.loadString.section(QLatin1Char(':'), 0, 0);
            emit showLog(failure);
        }
        // Sent after success, failure and interruption alike, hence before the return for an ended
        // run.
        notify(QStringLiteral("stop"), payload);
        if (ended)
            return;
        // A picture the reader gave nothing back for was not read: it counts as not fed.
        if (!failure.isEmpty()) {
            m_notFed << reasonLine(file, failure);
            emit pictureNotFed(file, failure);
        }
    }
    // "Complete" only for a run that fed every picture chosen.
    QString end = m_notFed.isEmpty() ? trLoadImageThread("Input Image Complete") : endText(int(files.size()), m_notFed);
    // Reads the reader cut short stay readable too.
    for (int i = 0; i < m_readNotes.size() && i < maxReasonLines; ++i)
        end += QLatin1Char('\n') + m_readNotes.at(i);
    emit showLog(end);
}
