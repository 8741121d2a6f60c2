/*
 * Carries device events from the thread that reports them to the subscribed callbacks, and lets
 * callers subscribe. Each Hub handler packs its event into a task for the EventDispatcher; on the
 * event thread the task builds the argument and emits it to the hub's matching subscriber list.
 * Tasks hold the hub weakly, so an event queued for a camera that is gone is skipped. Event
 * managers and message subscriptions share the hub and sign their entries with an owner address,
 * by which their destructors remove them again.
 */
#include "EventDispatcher.h"
#include "Hub.h"

#include "Ostrakam/Events.h"

#include <chrono>
#include <cstring>

namespace Corvan {
namespace GenICam {

using Infra::setLastError;

namespace {
// Wall-clock time, so stamps can jump when the system clock is set; they do not suit measuring
// intervals.
uint64_t nowNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}
} // namespace

void CInternalCamera::Hub::onConnectionState(int32_t state)
{
    std::weak_ptr<Hub> weak = shared_from_this();
    EventDispatcher::instance().post([weak, state] {
        auto self = weak.lock();
        if (!self)
            return;
        SConnectArg arg{};
        arg.state = state;
        // The argument starts zeroed and the last byte is left alone, so a longer key is cut but
        // still terminated.
        std::strncpy(arg.key, self->key.c_str(), sizeof(arg.key) - 1);
        // Taken at delivery, so it includes the time spent in the queue; message events are
        // stamped on arrival instead.
        arg.timeStamp = nowNs();
        self->connect.emit(arg);
    });
}

void CInternalCamera::Hub::onParamsChanged(const TVector<CString>& names)
{
    if (names.empty())
        return;
    std::weak_ptr<Hub> weak = shared_from_this();
    EventDispatcher::instance().post([weak, names] {
        auto self = weak.lock();
        if (!self)
            return;
        SParamUpdataArg arg;
        arg.paramNames = names;
        arg.cameraKey = self->key;
        self->params.emit(arg);
    });
}

// Bounds how many messages wait on the event thread, so that a slow callback cannot make the queue
// grow without end. With the limit at 1000 and 1000 pending, the next message is only counted in
// msgDropped. The other event kinds have no such bound.
void CInternalCamera::Hub::onMessageChannel(uint16_t eventId, const TVector<uint8_t>& data)
{
    if (msgPending.load() >= msgQueueMax.load()) {
        ++msgDropped;
        return;
    }
    ++msgPending;
    std::weak_ptr<Hub> weak = shared_from_this();
    const uint64_t stamp = nowNs();
    EventDispatcher::instance().post([weak, eventId, data, stamp] {
        auto self = weak.lock();
        if (!self)
            return;
        // Lowered before the callbacks run, so the message being delivered no longer takes a place
        // in the queue.
        --self->msgPending;
        SMsgChannelArg arg{};
        arg.eventId = eventId;
        arg.channelId = 0;
        arg.blockId = 0;
        arg.timeStamp = stamp;
        // Points into the task's own copy of the bytes, which is freed after the callbacks return;
        // a callback that needs them longer must copy them.
        arg.data = data.empty() ? nullptr : data.data();
        arg.dataLen = static_cast<uint32_t>(data.size());
        self->msg.emit(arg);
    });
}

void CInternalCamera::Hub::onStreamEvent(const SStreamArg& event)
{
    std::weak_ptr<Hub> weak = shared_from_this();
    EventDispatcher::instance().post([weak, event] {
        if (auto self = weak.lock())
            self->stream.emit(event);
    });
}

// ---------------------------------------------------------------------------

struct CInternalEventManager::State {
    // Null when the manager was made without a camera; subscribe and unsubscribe calls then fail
    // with eErrNotFound.
    std::shared_ptr<CInternalCamera::Hub> hub;
};

CInternalEventManager::CInternalEventManager(const CInternalCameraPtr& camera) : m_state(std::make_shared<State>())
{
    if (camera)
        m_state->hub = camera->hub();
}

// The hub is shared and can outlive this manager, so entries signed with the address of m_state
// must go before that address can be reused. Message subscriptions are not made here;
// CEventSubscribe removes its own.
CInternalEventManager::~CInternalEventManager()
{
    if (m_state->hub) {
        m_state->hub->connect.unsubscribeAll(m_state.get());
        m_state->hub->params.unsubscribeAll(m_state.get());
        m_state->hub->stream.unsubscribeAll(m_state.get());
    }
}

namespace {
// These helpers set the last error and return false, so that a caller can fail in one return
// statement.
bool noHub()
{
    setLastError(eErrNotFound, "event manager has no camera");
    return false;
}
bool invalidProc()
{
    setLastError(eErrInvalidArg, "invalid callback");
    return false;
}
bool notSubscribed()
{
    setLastError(eErrNotFound, "callback is not subscribed");
    return false;
}
} // namespace

// Forms the whole body of a subscribe method, ending in its return; `list` is the name of a Hub
// member. The state's address is the owner, so a manager has one callback per list and a second
// subscribe replaces the first.
#define OSTRAKAM_SUBSCRIBE(list, proc)                                                                 \
    if (!m_state->hub)                                                                                 \
        return noHub();                                                                                \
    if (!m_state->hub->list.subscribe(m_state.get(), proc))                                            \
        return invalidProc();                                                                          \
    return true
#define OSTRAKAM_UNSUBSCRIBE(list, proc)                                                               \
    if (!m_state->hub)                                                                                 \
        return noHub();                                                                                \
    if (!m_state->hub->list.unsubscribe(m_state.get(), proc))                                          \
        return notSubscribed();                                                                        \
    return true

bool CInternalEventManager::subscribeConnectArgs(const ConnectArgProc& proc) { OSTRAKAM_SUBSCRIBE(connect, proc); }
bool CInternalEventManager::unsubscribeConnectArgs(const ConnectArgProc& proc) { OSTRAKAM_UNSUBSCRIBE(connect, proc); }
bool CInternalEventManager::subscribeParamUpdate(const ParamUpdataProc& proc) { OSTRAKAM_SUBSCRIBE(params, proc); }
bool CInternalEventManager::unsubscribeParamUpdate(const ParamUpdataProc& proc) { OSTRAKAM_UNSUBSCRIBE(params, proc); }
bool CInternalEventManager::subscribeStreamArg(const StreamArgProc& proc) { OSTRAKAM_SUBSCRIBE(stream, proc); }
bool CInternalEventManager::unsubscribeStreamArg(const StreamArgProc& proc) { OSTRAKAM_UNSUBSCRIBE(stream, proc); }

// ---------------------------------------------------------------------------

namespace {
// Message-channel subscription that signs its entry with its own address, so two of these objects
// on one camera can each have a callback.
class CEventSubscribe : public IEventSubscribe {
public:
    CEventSubscribe(std::shared_ptr<CInternalCamera::Hub> hub, std::shared_ptr<Backend::IDevice> device)
        : m_hub(std::move(hub)), m_device(std::move(device))
    {
    }
    ~CEventSubscribe() override
    {
        if (m_hub)
            m_hub->msg.unsubscribeAll(this);
    }
    bool setMaxEventQueueLength(uint32_t length) override
    {
        if (!m_hub)
            return noHub();
        // A length of 0 would make onMessageChannel() drop every message, as 0 pending already
        // reaches it.
        if (length == 0 || length > 1000000) {
            setLastError(eErrOutOfRange, "event queue length out of range (1..1000000)");
            return false;
        }
        // The device goes first, so that if it refuses, the hub's limit stays as it was. Without a
        // device only the hub's limit changes.
        if (m_device && !m_device->setEventQueueLength(length))
            return false;
        // Messages already queued are still delivered: lowering the limit to 100 with 300 pending
        // drops new ones until fewer than 100 are left.
        m_hub->msgQueueMax = length;
        return true;
    }
    // 0 means there is no hub, as the setter refuses that length.
    uint32_t maxEventQueueLength() const override { return m_hub ? m_hub->msgQueueMax.load() : 0; }
    bool subscribeMsgChannel(const MsgChannelProc& proc) override
    {
        if (!m_hub)
            return noHub();
        return m_hub->msg.subscribe(this, proc) ? true : invalidProc();
    }
    bool unsubscribeMsgChannel(const MsgChannelProc& proc) override
    {
        if (!m_hub)
            return noHub();
        return m_hub->msg.unsubscribe(this, proc) ? true : notSubscribed();
    }

private:
    std::shared_ptr<CInternalCamera::Hub> m_hub;
    std::shared_ptr<Backend::IDevice> m_device;
};
} // namespace

Memory::TSharedPtr<IEventSubscribe> makeEventSubscribe(const CInternalCameraPtr& camera)
{
    if (!camera) {
        setLastError(eErrNotFound, "no camera for the event subscription");
        return nullptr;
    }
    return std::make_shared<CEventSubscribe>(camera->hub(), camera->device());
}

} // namespace GenICam
} // namespace Corvan
