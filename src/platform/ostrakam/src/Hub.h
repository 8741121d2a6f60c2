// Per-camera event hub: receives device events and fans them out to subscribers
// on the SDK's event thread.
#pragma once

#include "Ostrakam/Backend.h"
#include "Ostrakam/Camera.h"
#include "Ostrakam/Events.h"

#include <atomic>
#include <mutex>

namespace Corvan {
namespace GenICam {

// One callback in a list. Copies of an entry share `alive`, so clearing it on removal also reaches
// the copies an emit() is working through.
template <typename Proc> struct TSubscription {
    // Only compared as an address, never dereferenced.
    const void* owner; // manager state or event subscribe object
    Proc proc;
    std::shared_ptr<std::atomic<bool>> alive;
};

// Callbacks of one event kind, at most one per owner, called in the order they were subscribed.
// The lock guards the list but is not held during callbacks.
template <typename Proc> class TSubscriberList {
public:
    // Replaces the owner's previous subscription.
    bool subscribe(const void* owner, const Proc& proc)
    {
        // Refused before anything is removed, so an invalid callback leaves the owner's earlier
        // one in place.
        if (!proc.isValid())
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        removeLocked(owner);
        m_items.push_back({owner, proc, std::make_shared<std::atomic<bool>>(true)});
        return true;
    }
    // Both owner and callback must match: after subscribing A and then B, unsubscribing A returns
    // false, because B has replaced it.
    bool unsubscribe(const void* owner, const Proc& proc)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->owner == owner && it->proc == proc) {
                it->alive->store(false);
                m_items.erase(it);
                return true;
            }
        }
        return false;
    }
    void unsubscribeAll(const void* owner)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        removeLocked(owner);
    }
    template <typename A> void emit(const A& arg)
    {
        // Working on a copy lets a callback subscribe or unsubscribe without deadlocking on m_lock
        // or upsetting the loop. One added meanwhile first gets the next event.
        TVector<TSubscription<Proc>> copy;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            copy = m_items;
        }
        for (auto& s : copy) {
            // Removed since the copy was made, perhaps by an earlier callback of this same event.
            if (!s.alive->load())
                continue;
            if (s.proc.kind() == Proc::KindOwned && (!s.proc.owner() || s.proc.owner().use_count() == 0))
                continue;
            s.proc(arg);
        }
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }

private:
    // The caller holds m_lock, which is not recursive.
    void removeLocked(const void* owner)
    {
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it->owner == owner) {
                it->alive->store(false);
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
    }
    mutable std::mutex m_lock;
    TVector<TSubscription<Proc>> m_items;
};

// Must be owned by a shared_ptr before events arrive, as the handlers call shared_from_this().
struct CInternalCamera::Hub : public Backend::IDeviceEventSink, public std::enable_shared_from_this<CInternalCamera::Hub> {
    explicit Hub(const CString& key) : key(key) {}

    void onConnectionState(int32_t state) override;
    void onParamsChanged(const TVector<CString>& names) override;
    void onMessageChannel(uint16_t eventId, const TVector<uint8_t>& data) override;
    void onStreamEvent(const SStreamArg& arg) override;

    CString key;
    TSubscriberList<ConnectArgProc> connect;
    TSubscriberList<ParamUpdataProc> params;
    TSubscriberList<StreamArgProc> stream;
    TSubscriberList<MsgChannelProc> msg;
    std::atomic<uint32_t> msgQueueMax{1000};
    // Messages posted whose delivery has not begun; compared with msgQueueMax on arrival.
    std::atomic<uint32_t> msgPending{0};
    std::atomic<uint64_t> msgDropped{0};
};

} // namespace GenICam
} // namespace Corvan
