// GigE Vision device: the link timing and the device's call thread, on which every call that
// waits on the camera runs within a bound.
#include "GigEDeviceParts.h"

#include "Reaper.h"

#include <chrono>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;
using namespace deviceparts;

// ---------------------------------------------------------------------------
// Calls bounded in time

namespace {
std::mutex& timingLock()
{
    static std::mutex m;
    return m;
}
SLinkTiming& timingSlot()
{
    static SLinkTiming t;
    return t;
}
} // namespace

SLinkTiming linkTiming()
{
    std::lock_guard<std::mutex> l(timingLock());
    return timingSlot();
}

void setLinkTiming(const SLinkTiming& timing)
{
    std::lock_guard<std::mutex> l(timingLock());
    SLinkTiming& t = timingSlot();
    // Each value is clamped by itself. The smallest lostAfterMs, 100, still leaves the watcher
    // reads of 25 ms, and the smallest callBoundMs, 50, leaves a probe of 12 ms.
    t.watchIntervalMs = clampMs(timing.watchIntervalMs, 20, 10000);
    t.lostAfterMs = clampMs(timing.lostAfterMs, 100, 60000);
    t.callBoundMs = clampMs(timing.callBoundMs, 50, 60000);
    t.streamSilentMs = clampMs(timing.streamSilentMs, 100, 600000);
}

// Shared by the waiting caller and the call thread, so it outlives a caller that gave up. The
// fields after fn are guarded by m_callLock; code and text carry the call's error over to the
// caller's thread.
struct CGigEDevice::SCall {
    std::function<bool()> fn;
    bool done = false;
    bool result = false;
    int code = 0;
    CString text;
};

void CGigEDevice::joinOldCaller()
{
    // The thread is joined first because its call may still use m_oldDevice.
    if (m_oldCaller.joinable())
        m_oldCaller.join();
    if (m_oldDevice)
        releaseLater(m_oldDevice);
    m_oldDevice = nullptr;
}

void CGigEDevice::startCaller()
{
    // Joined before m_callLock is taken: the old loop needs that lock to finish.
    joinOldCaller();
    std::lock_guard<std::mutex> l(m_callLock);
    if (m_caller.joinable())
        return;
    m_callerStop = false;
    m_caller = std::thread([this] { callerLoop(); });
}

void CGigEDevice::stopCaller(bool wait)
{
    std::thread caller;
    {
        std::lock_guard<std::mutex> l(m_callLock);
        m_callerStop = true;
        // With the thread moved out, runBounded refuses new calls; those already queued are still
        // run, since the loop ends only on an empty queue.
        caller = std::move(m_caller);
    }
    m_callCond.notify_all();
    if (!caller.joinable())
        return;
    if (wait) {
        caller.join();
    } else {
        // Assigning to a std::thread that is still joinable would end the process.
        joinOldCaller();
        m_oldCaller = std::move(caller);
    }
}

namespace {
thread_local CGigEDevice* t_callingDevice = nullptr;
}

CGigEDevice* CGigEDevice::callingDevice() { return t_callingDevice; }

void CGigEDevice::callerLoop()
{
    t_callingDevice = this;
    m_callerId = std::this_thread::get_id();
    std::unique_lock<std::mutex> l(m_callLock);
    for (;;) {
        m_callCond.wait(l, [this] { return m_callerStop || !m_calls.empty(); });
        if (m_calls.empty())
            break;
        std::shared_ptr<SCall> call = m_calls.front();
        m_calls.pop_front();
        std::function<bool()> fn = std::move(call->fn);
        l.unlock();
        // An error left by the call before must not be reported for this one.
        setLastError(eErrOk, CString());
        const bool result = fn();
        const Infra::SLastError error = Infra::getLastError();
        // The captures are destroyed without m_callLock, and after the error was read, which their
        // release could change.
        fn = nullptr;
        l.lock();
        call->result = result;
        call->code = error.code;
        call->text = error.message;
        call->done = true;
        m_callCond.notify_all();
    }
    m_callerId = std::thread::id();
}

bool CGigEDevice::runBounded(const CString& what, std::function<bool()> call)
{
    // A call made from within a call runs at once; queued, it would wait for the very thread it is
    // blocking.
    if (std::this_thread::get_id() == m_callerId.load())
        return call();
    auto c = std::make_shared<SCall>();
    c->fn = std::move(call);
    {
        std::lock_guard<std::mutex> l(m_callLock);
        if (!m_caller.joinable() || m_callerStop)
            return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
        m_calls.push_back(c);
    }
    m_callCond.notify_all();
    // One bound for the whole wait, the probe included: the call gets most of it, a read of
    // our own the rest (a quarter, at most 300 ms) to tell a silent device from a slow call.
    const uint32_t bound = linkTiming().callBoundMs;
    // A bound of 1500 ms gives 1200 to the call and 300 to the probe; 400 ms gives 300 and 100.
    const uint32_t probeMs = std::min<uint32_t>(300, bound / 4);
    std::unique_lock<std::mutex> l(m_callLock);
    m_callCond.wait_for(l, std::chrono::milliseconds(bound - probeMs), [this, &c] { return c->done || !m_connected; });
    // A call already begun has left the queue, so nothing is erased for it and it runs on.
    auto unqueue = [this, &c] { // not begun: it never will be
        auto it = std::find(m_calls.begin(), m_calls.end(), c);
        if (it != m_calls.end())
            m_calls.erase(it);
    };
    if (!c->done && !m_connected) {
        // Lost meanwhile: no use waiting for a silent device.
        unqueue();
        l.unlock();
        return refuse(eErrOffline, "camera " + identity().key + " stopped answering; the connection is lost");
    }
    if (!c->done) {
        // The probe runs unlocked so that the call thread can post its result meanwhile, hence the
        // second look at done.
        l.unlock();
        // Silent, or only slow? A read of our own tells.
        uint32_t ccp = 0;
        const bool answers = m_online && gvcpReadRegister(kRegControlPrivilege, ccp, int(probeMs), 1) == EGvcpRead::Answered;
        l.lock();
        if (!c->done) {
            unqueue();
            // Released first, as controlLost locks m_callLock itself.
            l.unlock();
            const CString key = identity().key;
            const CString waited = std::to_string(bound) + " ms";
            if (answers)
                return refuse(eErrTimeout, "camera " + key + " is busy: " + what + " did not finish within " + waited);
            controlLost("no answer to " + what + " within " + waited);
            return refuse(eErrOffline, "camera " + key + " does not answer (" + what + " waited " + waited +
                                           "); the connection is taken as lost");
        }
    }
    if (!c->result)
        setLastError(c->code, c->text);
    return c->result;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
