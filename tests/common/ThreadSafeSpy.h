// A signal recorder for signals emitted on worker threads: QSignalSpy is not
// thread-safe (it appends on the emitting thread while the test reads on its own).
// Records under a lock; the read side mirrors the part of QSignalSpy tests use.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariant>

#include <type_traits>

namespace testsupport {

class ThreadSafeSpy {
public:
    template <typename Sender, typename... Args>
    ThreadSafeSpy(const Sender* sender, void (Sender::*signal)(Args...))
    {
        QObject::connect(
            sender, signal, &m_context,
            [this](Args... args) {
                const QList<QVariant> call{QVariant::fromValue(std::decay_t<Args>(args))...};
                QMutexLocker l(&m_mutex);
                m_calls.append(call);
            },
            Qt::DirectConnection);
    }
    ThreadSafeSpy(const ThreadSafeSpy&) = delete;
    ThreadSafeSpy& operator=(const ThreadSafeSpy&) = delete;

    int count() const
    {
        QMutexLocker l(&m_mutex);
        return m_calls.size();
    }
    int size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    QList<QVariant> at(int i) const
    {
        QMutexLocker l(&m_mutex);
        return m_calls.value(i);
    }
    QList<QVariant> first() const { return at(0); }
    QList<QVariant> last() const
    {
        QMutexLocker l(&m_mutex);
        return m_calls.isEmpty() ? QList<QVariant>() : m_calls.last();
    }
    QList<QVariant> takeFirst()
    {
        QMutexLocker l(&m_mutex);
        return m_calls.isEmpty() ? QList<QVariant>() : m_calls.takeFirst();
    }
    void clear()
    {
        QMutexLocker l(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<QList<QVariant>> m_calls;
    QObject m_context; // last member: disconnected first when the spy goes
};

} // namespace testsupport
