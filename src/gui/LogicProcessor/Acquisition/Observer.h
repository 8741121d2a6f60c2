// Device-message observer pair: the device manager is the one subject.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <initializer_list>

// A set of message codes.
using MessageSet = uint64_t;
constexpr MessageSet kAllMessages = ~MessageSet(0);
constexpr MessageSet messageSet(std::initializer_list<EN_MESSAGE_TYPE> types)
{
    MessageSet set = 0;
    for (EN_MESSAGE_TYPE t : types)
        set |= MessageSet(1) << unsigned(t);
    return set;
}
// What a view of one reader's parameters follows: their changes and the reader going.
constexpr MessageSet kParamAndGoneMessages =
    messageSet({EN_MSG_PARAM_UPDATE, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE});
constexpr MessageSet allMessagesBut(std::initializer_list<EN_MESSAGE_TYPE> types)
{
    return kAllMessages & ~messageSet(types);
}

class CObserver {
public:
    // wanted: the codes the subject delivers to this observer (read results come
    // once per frame of every reader: only an observer that handles them asks).
    explicit CObserver(const QString& name, MessageSet wanted = kAllMessages) : m_name(name), m_wanted(wanted) {}

    // Called on the notifying thread while the subject's lock is held: an
    // observer must not attach or detach any observer from here.
    virtual void update(CRvMessagePtr message) = 0;

    bool wants(EN_MESSAGE_TYPE type) const
    {
        return unsigned(type) < 64 ? (m_wanted >> unsigned(type)) & 1 : m_wanted == kAllMessages;
    }

protected:
    // Not virtual: observers are destroyed through their own class.
    ~CObserver() = default;

    QString m_name;

private:
    const MessageSet m_wanted;
};

class CSubject {
public:
    CSubject() = default;
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    void attach(CObserver* observer);
    void detach(CObserver* observer);
    // Delivers the message to every observer that wants its code (a null message to all).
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
