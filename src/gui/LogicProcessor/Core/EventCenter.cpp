/*
 * Maps each event name to a signal and hands a payload to the callbacks attached under that name.
 * The first subscription to a name creates its signal, and detaching the last callback drops it.
 * The bus lock covers the map and the attach or detach step; running callbacks and waiting for
 * them happen after it is released, on a shared pointer taken under the lock.
 */
#include "LogicProcessor/Core/EventCenter.h"

namespace {
constexpr int kSlotsPerEvent = 100;
}

CEventCenter::CEventCenter() = default;
CEventCenter::~CEventCenter() = default;

CEventCenter* CEventCenter::instance()
{
    static CEventCenter center;
    return &center;
}

EventCenterRet CEventCenter::subscribeEvent(const Corvan::Infra::CString& name, EventCallback callback)
{
    std::lock_guard<Corvan::Infra::CMutex> lock(m_lock);
    auto it = m_signals.find(name);
    if (it == m_signals.end())
        it = m_signals.emplace(name, std::make_shared<Signal>(kSlotsPerEvent)).first;
    // The signal checks for a duplicate and takes the free slot under its own lock.
    return it->second->attach(callback) ? EventCenterSuccess : EventCenterFailure;
}

EventCenterRet CEventCenter::unsubscribeEvent(const Corvan::Infra::CString& name, EventCallback callback)
{
    Corvan::Memory::TSharedPtr<Signal> signal;
    {
        std::lock_guard<Corvan::Infra::CMutex> lock(m_lock);
        auto it = m_signals.find(name);
        if (it == m_signals.end())
            return EventCenterFailure;
        if (!it->second->detach(callback))
            return EventCenterFailure;
        // This copy keeps the signal alive past the erase below, because the wait after the lock
        // still uses it.
        signal = it->second;
        if (signal->attachedCount() == 0)
            m_signals.erase(it);
    }
    // Outside the bus lock: the running callback may itself use the bus.
    signal->waitForCalls(callback);
    return EventCenterSuccess;
}

void CEventCenter::notifyEvent(const Corvan::Infra::CString& name, EventPayload& payload)
{
    Corvan::Memory::TSharedPtr<Signal> signal;
    {
        std::lock_guard<Corvan::Infra::CMutex> lock(m_lock);
        auto it = m_signals.find(name);
        if (it == m_signals.end())
            return;
        // An unsubscribe on another thread may erase the map entry during the emit; the copy keeps
        // the signal valid.
        signal = it->second;
    }
    signal->emitSignal(payload);
}

int CEventCenter::eventCount() const
{
    std::lock_guard<Corvan::Infra::CMutex> lock(m_lock);
    return static_cast<int>(m_signals.size());
}
