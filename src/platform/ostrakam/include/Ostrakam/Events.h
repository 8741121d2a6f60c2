// Camera events. Callbacks run on the SDK's event thread, never on the caller's.
// A callback may unsubscribe itself (or anything else) while it runs.
#pragma once

#include "Ostrakam/Camera.h"

namespace Corvan {
namespace GenICam {

// Connect, parameter-update and stream events of one internal camera. One
// callback per kind and manager: subscribing again replaces the previous
// callback. Releasing the manager unsubscribes all of them.
class OSTRAKAM_API CInternalEventManager {
public:
    explicit CInternalEventManager(const CInternalCameraPtr& camera);
    ~CInternalEventManager();
    CInternalEventManager(const CInternalEventManager&) = delete;
    CInternalEventManager& operator=(const CInternalEventManager&) = delete;

    bool subscribeConnectArgs(const ConnectArgProc& proc);
    bool unsubscribeConnectArgs(const ConnectArgProc& proc);
    bool subscribeParamUpdate(const ParamUpdataProc& proc);
    bool unsubscribeParamUpdate(const ParamUpdataProc& proc);
    bool subscribeStreamArg(const StreamArgProc& proc);
    bool unsubscribeStreamArg(const StreamArgProc& proc);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
using CInternalEventManagerPtr = Memory::TSharedPtr<CInternalEventManager>;

// Message-channel events of one camera (made by CSystem::createEventSubscribe).
// Events flow once the camera's message channel is open (register 0xB00 = 1).
class OSTRAKAM_API IEventSubscribe {
public:
    virtual ~IEventSubscribe() = default;
    virtual bool setMaxEventQueueLength(uint32_t length) = 0; // 1..1000000
    virtual uint32_t maxEventQueueLength() const = 0;
    virtual bool subscribeMsgChannel(const MsgChannelProc& proc) = 0; // replaces the previous one
    virtual bool unsubscribeMsgChannel(const MsgChannelProc& proc) = 0;
    // Legacy names
    bool subscribeMsgChannelArgs(const MsgChannelProc& proc) { return subscribeMsgChannel(proc); }
    bool unsubscribeMsgChannelArgs(const MsgChannelProc& proc) { return unsubscribeMsgChannel(proc); }
};
using IEventSubscribePtr = Memory::TSharedPtr<IEventSubscribe>;

// Waits until every event queued before the call has been delivered (for tests
// and orderly shutdown). False when it did not drain within `timeoutMs`.
OSTRAKAM_API bool flushEvents(int timeoutMs = 5000);

} // namespace GenICam
} // namespace Corvan
