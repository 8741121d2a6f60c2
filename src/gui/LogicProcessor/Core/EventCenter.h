// Process-wide bus for named events. Callbacks run on the notifying thread with
// no bus lock held; the payload vector is shared by reference, so a receiver may
// answer by appending to it.
#pragma once

#include "Corvan/Infra/Infra.h"
#include "Corvan/Memory/SharedPtr.h"
#include "LogicProcessor/Core/ProcessLogicParam.h"

#include <map>

enum EventCenterRet { EventCenterSuccess = 0, EventCenterFailure = -1 };

using EventPayload = Corvan::Infra::TVector<Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>>;
using EventCallback = Corvan::Infra::TFunction1<void(EventPayload&)>;

class __attribute__((visibility("default"))) CEventCenter {
public:
    static CEventCenter* instance();

    EventCenterRet subscribeEvent(const Corvan::Infra::CString& name, EventCallback callback);
    // Does not return while the callback runs on another thread, so the
    // subscriber may be destroyed right after. A callback may unsubscribe itself.
    EventCenterRet unsubscribeEvent(const Corvan::Infra::CString& name, EventCallback callback);
    void notifyEvent(const Corvan::Infra::CString& name, EventPayload& payload);

    // Number of names that currently have a signal.
    int eventCount() const;

    CEventCenter(const CEventCenter&) = delete;
    CEventCenter& operator=(const CEventCenter&) = delete;

private:
    CEventCenter();
    ~CEventCenter();

    using Signal = Corvan::Infra::TSignal1<EventPayload&>;
    mutable Corvan::Infra::CMutex m_lock;
    std::map<Corvan::Infra::CString, Corvan::Memory::TSharedPtr<Signal>> m_signals;
};
