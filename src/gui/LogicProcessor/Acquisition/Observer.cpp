/*
 * Delivers messages synchronously on the notifying thread, with the observer list locked
 * throughout. A detach from another thread therefore waits for a running notify, and once it
 * returns the observer gets no more calls. Attaching an observer twice keeps one entry.
 */
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QThread>

void CSubject::attach(CObserver* observer)
{
    Q_ASSERT_X(!isNotifyingOnCurrentThread(), "CSubject::attach", "attach called from inside update");
    QMutexLocker locker(&m_lock);
    if (!m_observers.contains(observer))
        m_observers.append(observer);
}

void CSubject::detach(CObserver* observer)
{
    Q_ASSERT_X(!isNotifyingOnCurrentThread(), "CSubject::detach", "detach called from inside update");
    QMutexLocker locker(&m_lock);
    const int index = m_observers.indexOf(observer);
    if (index >= 0)
        m_observers.remove(index);
}

void CSubject::notify(CRvMessagePtr message)
{
    QMutexLocker locker(&m_lock);
    m_notifyingThread.store(QThread::currentThreadId());
    // Declared after the locker, so it clears the thread mark before the lock is released and
    // cannot wipe the mark of the next notifier.
    struct Reset {
        std::atomic<Qt::HANDLE>& thread;
        ~Reset() { thread.store(nullptr); }
    } reset{m_notifyingThread};
    // A null message has no type to filter by, so it goes to every observer.
    if (!message) {
        for (CObserver* observer : qAsConst(m_observers))
            observer->update(message);
        return;
    }
    const EN_MESSAGE_TYPE type = message->getType();
    for (CObserver* observer : qAsConst(m_observers))
        if (observer->wants(type))
            observer->update(message);
}

bool CSubject::isNotifyingOnCurrentThread() const
{
    return m_notifyingThread.load() == QThread::currentThreadId();
}
