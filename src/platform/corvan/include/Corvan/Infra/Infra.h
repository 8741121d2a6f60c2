// Basic containers, callbacks, signals and locks of the SDK's interfaces.
#pragma once

#include "Corvan/Memory/SharedPtr.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// Qt defines `emit` as an empty macro; keep TSignal1::emit usable next to Qt.
#pragma push_macro("emit")
#undef emit

namespace Corvan {
namespace Infra {

using CString = std::string;
template <typename T> using TVector = std::vector<T>;

class CMutex {
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    // std::lock_guard / unique_lock compatibility
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex m_mutex;
};

// Last error of the calling thread, set by SDK calls that fail. A record with
// nothing to free: a thread's destructors, and the static destructors after them
// at exit, may still call the SDK, so the slot must outlive every caller. A longer
// message is cut at a character boundary.
struct SLastError {
    static constexpr std::size_t kMaxMessage = 1023;
    int code = 0;
    char message[kMaxMessage + 1] = {};
    const char* getErrMsg() const { return message; }
    int getErrCode() const { return code; }
};
static_assert(std::is_trivially_destructible<SLastError>::value, "the last error must have nothing to free");

inline SLastError& lastErrorSlot()
{
    thread_local SLastError err;
    return err;
}
inline const SLastError& getLastError() { return lastErrorSlot(); }
inline void setLastError(int code, const char* message)
{
    SLastError& slot = lastErrorSlot();
    slot.code = code;
    std::size_t n = message ? std::strlen(message) : 0;
    if (n > SLastError::kMaxMessage) {
        n = SLastError::kMaxMessage;
        // Not inside a UTF-8 sequence: back to the start of the cut character.
        while (n > 0 && (static_cast<unsigned char>(message[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memmove(slot.message, message, n);
    slot.message[n] = '\0';
}
inline void setLastError(int code, const CString& message) { setLastError(code, message.c_str()); }

template <typename Sig> class TFunction1;

// A one-argument callback of one of three kinds, comparable so that it can be
// unsubscribed: 0 a member function on an object kept alive by a shared owner,
// 1 a member function on a plain object, 2 a free function.
template <typename R, typename A> class TFunction1<R(A)> {
public:
    enum Kind { KindNone = -1, KindOwned = 0, KindObject = 1, KindFree = 2 };

    TFunction1() = default;

    TFunction1(R (*fn)(A)) : m_kind(fn ? KindFree : KindNone), m_free(fn)
    {
        if (fn)
            m_call = [fn](A a) { return fn(std::forward<A>(a)); };
    }

    template <typename C> TFunction1(R (C::*fn)(A), C* object)
        : m_kind(fn && object ? KindObject : KindNone), m_object(object)
    {
        storeMember(fn);
        if (fn && object)
            m_call = [fn, object](A a) { return (object->*fn)(std::forward<A>(a)); };
    }

    template <typename C> TFunction1(R (C::*fn)(A), const Memory::TSharedPtr<C>& owner)
        : m_kind(fn && owner ? KindOwned : KindNone), m_object(owner.get()), m_owner(owner)
    {
        storeMember(fn);
        if (fn && owner) {
            C* object = owner.get();
            m_call = [fn, object](A a) { return (object->*fn)(std::forward<A>(a)); };
        }
    }

    Kind kind() const { return m_kind; }

    bool isValid() const
    {
        switch (m_kind) {
        case KindOwned: return m_call && m_owner && m_owner.use_count() != 0;
        case KindObject: return m_call && m_object;
        case KindFree: return m_free != nullptr;
        default: return false;
        }
    }
    explicit operator bool() const { return isValid(); }

    const Memory::TSharedPtr<void>& owner() const { return m_owner; }

    R operator()(A a) const { return m_call(std::forward<A>(a)); }

    bool operator==(const TFunction1& o) const
    {
        if (m_kind != o.m_kind)
            return false;
        if (m_kind == KindFree)
            return m_free == o.m_free;
        if (m_kind == KindNone)
            return true;
        return m_object == o.m_object && m_member == o.m_member;
    }
    bool operator!=(const TFunction1& o) const { return !(*this == o); }

private:
    template <typename C> void storeMember(R (C::*fn)(A))
    {
        static_assert(sizeof(fn) <= sizeof(m_member), "member pointer too large");
        m_member.fill(0);
        std::memcpy(m_member.data(), &fn, sizeof(fn));
    }

    Kind m_kind = KindNone;
    R (*m_free)(A) = nullptr;
    const void* m_object = nullptr;
    Memory::TSharedPtr<void> m_owner;
    std::array<unsigned char, 2 * sizeof(void*)> m_member{};
    std::function<R(A)> m_call;
};

// A signal with a fixed number of slots. No lock is held while a slot runs, so a
// slot may attach, detach or emit on the same signal.
template <typename A> class TSignal1 {
public:
    using Function = TFunction1<void(A)>;

    explicit TSignal1(int slotCount = 100) : m_slots(static_cast<std::size_t>(slotCount > 0 ? slotCount : 0)) {}

    bool attach(const Function& fn)
    {
        if (!fn.isValid())
            return false;
        std::lock_guard<CMutex> lock(m_lock);
        for (const Slot& s : m_slots)
            if (s.active && s.fn == fn)
                return false;
        for (Slot& s : m_slots) {
            if (!s.active) {
                s.fn = fn;
                s.active = true;
                ++m_attached;
                return true;
            }
        }
        return false;
    }

    bool detach(const Function& fn)
    {
        if (!fn.isValid())
            return false;
        std::lock_guard<CMutex> lock(m_lock);
        for (Slot& s : m_slots) {
            if (s.active && s.fn == fn) {
                s.active = false;
                s.fn = Function();
                --m_attached;
                return true;
            }
        }
        return false;
    }

    void emit(A arg)
    {
        std::unique_lock<CMutex> lock(m_lock);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i].active)
                continue;
            Function fn = m_slots[i].fn;
            Memory::TSharedPtr<void> keep = fn.owner();
            // Registered under the lock, so a detach that returns before this
            // point keeps the call from starting and one after it can wait for it.
            auto running = m_running.insert(m_running.end(), Running{fn, std::this_thread::get_id()});
            lock.unlock();
            struct Finish {
                TSignal1* self;
                std::unique_lock<CMutex>& lock;
                typename std::list<Running>::iterator running;
                Memory::TSharedPtr<void>& keep;
                ~Finish()
                {
                    keep.reset();
                    lock.lock();
                    self->m_running.erase(running);
                    self->m_idle.notify_all();
                }
            } finish{this, lock, running, keep};
            if (fn.kind() != Function::KindOwned || (keep && keep.use_count() != 0))
                fn(std::forward<A>(arg));
        }
    }

    // Same as emit, callable where Qt's `emit` macro is defined.
    void emitSignal(A arg) { emit(std::forward<A>(arg)); }

    // Blocks until no thread other than the caller is inside a call of `fn`
    // made by emit. Used after detach, so that the callback's object may go away.
    void waitForCalls(const Function& fn) const
    {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock<CMutex> lock(m_lock);
        m_idle.wait(lock, [&] {
            for (const Running& r : m_running)
                if (r.thread != self && r.fn == fn)
                    return false;
            return true;
        });
    }

    int attachedCount() const
    {
        std::lock_guard<CMutex> lock(m_lock);
        return m_attached;
    }
    int slotCount() const { return static_cast<int>(m_slots.size()); }

private:
    struct Slot {
        Function fn;
        bool active = false;
    };
    struct Running {
        Function fn;
        std::thread::id thread;
    };
    mutable CMutex m_lock;
    mutable std::condition_variable_any m_idle;
    std::vector<Slot> m_slots;
    std::list<Running> m_running;
    int m_attached = 0;
};

} // namespace Infra
} // namespace Corvan

#pragma pop_macro("emit")
