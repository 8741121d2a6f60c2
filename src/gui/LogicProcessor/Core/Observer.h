// Device-message observer pair: the device manager is the one subject.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>

class CObserver {
public:
    explicit CObserver(const QString& name) : m_name(name) {}

    // Called on the notifying thread while the subject's lock is held: an
    // observer must not attach or detach any observer from here.
    virtual void update(CRvMessagePtr message) = 0;

protected:
    // Not virtual: observers are destroyed through their own class.
    ~CObserver() = default;

    QString m_name;
};

class CSubject {
public:
    CSubject() = default;
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    void attach(CObserver* observer);
    void detach(CObserver* observer);
    void notify(CRvMessagePtr message);

    // True while the calling thread is inside notify (that is, inside an update).
    bool isNotifyingOnCurrentThread() const;

protected:
    ~CSubject() = default;

private:
    QVector<CObserver*> m_observers;
    QMutex m_lock;
    std::atomic<Qt::HANDLE> m_notifyingThread{nullptr};
};
