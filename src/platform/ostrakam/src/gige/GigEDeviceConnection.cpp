// GigE Vision device: connect and close, control and heartbeat, our own liveness reads and the
// loss of the device.
#include "GigEDeviceParts.h"

#include "GigEStream.h"
#include "Reaper.h"

#include "Pellor.h"

#include <chrono>
#include <arpa/inet.h>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;
using namespace deviceparts;

namespace {
// Guards the handler's view of its device: the handler runs on Aravis's heartbeat thread,
// and GLib's own hand-over of the data is invisible to the thread checker.
std::mutex& handlerLock()
{
    static std::mutex m;
    return m;
}

void releaseSelf(gpointer data, GClosure*)
{
    std::lock_guard<std::mutex> l(handlerLock());
    delete static_cast<std::shared_ptr<std::weak_ptr<CGigEDevice>>*>(data);
}

void onControlLostShared(ArvDevice*, gpointer data)
{
    std::shared_ptr<CGigEDevice> device;
    {
        std::lock_guard<std::mutex> l(handlerLock());
        device = (*static_cast<std::shared_ptr<std::weak_ptr<CGigEDevice>>*>(data))->lock();
    }
    if (device)
        device->controlLost();
}

GInetAddress* inetAddress(uint32_t hostOrder)
{
    const uint32_t net = htonl(hostOrder);
    return g_inet_address_new_from_bytes(reinterpret_cast<const guint8*>(&net), G_SOCKET_FAMILY_IPV4);
}
} // namespace

// ---------------------------------------------------------------------------
// Connection

CGigEDevice::EGvcpRead CGigEDevice::gvcpReadRegister(uint32_t address, uint32_t& value, int timeoutMs, int attempts,
                                                     CString* why) const
{
    uint32_t ifaceIp, deviceIp;
    {
        std::lock_guard<std::mutex> l(m_lock);
        ifaceIp = m_iface.ip;
        deviceIp = m_ack.ip;
    }
    CUdpSocket socket;
    CString error;
    if (!socket.open(ifaceIp, error)) {
        if (why)
            *why = error;
        return EGvcpRead::NotSent;
    }
    static std::atomic<uint16_t> requests{0x4000};
    const int timeout = timeoutMs > 0 ? timeoutMs : int(clampMs(m_answerTimeoutMs, 50, 5000));
    for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
        uint16_t id = ++requests;
        if (id == 0)
            id = ++requests;
        if (!socket.sendTo(deviceIp, kGvcpPort, readRegCommand(id, address), 0, error)) {
            if (why)
                *why = error;
            return EGvcpRead::NotSent;
        }
        TVector<uint8_t> packet;
        uint32_t from = 0;
        uint16_t port = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        while (std::chrono::steady_clock::now() < until) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
            if (!socket.receive(packet, from, port, std::max(left, 1)))
                break;
            uint16_t status = 0;
            if (from == deviceIp && parseReadRegAck(packet.data(), packet.size(), id, value, status))
                return status == 0 ? EGvcpRead::Answered : EGvcpRead::Refused;
        }
    }
    if (why)
        *why = "no answer within " + std::to_string(timeout * std::max(attempts, 1)) + " ms";
    return EGvcpRead::Silent;
}

bool CGigEDevice::connect(int32_t access)
{
    if (access < eAccessReadOnly || access > eAccessExclusive)
        return refuse(eErrInvalidArg, "invalid access code " + std::to_string(access));
    std::lock_guard<std::mutex> openClose(m_openClose);
    uint32_t ifaceIp, ifaceMask, deviceIp;
    CString key, ifaceName;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_device && m_connected)
            return true;
        ifaceIp = m_iface.ip;
        ifaceMask = m_iface.mask;
        ifaceName = m_iface.name;
        deviceIp = m_ack.ip;
        key = m_id.key;
    }
    closeNow();
    joinOldCaller();
    const CString at = "camera " + key + " at " + ipText(deviceIp);
    // Asked first on a socket of our own: a refusal then names its reason at once, where
    // Aravis would wait through its retries.
    uint32_t ccp = 0;
    CString why;
    switch (gvcpReadRegister(kRegControlPrivilege, ccp, 0, 2, &why)) {
    case EGvcpRead::NotSent:
        m_online = false;
        return refuse(eErrOffline, at + " is not reachable from interface " + ifaceName + ": " + why);
    case EGvcpRead::Silent: {
        m_online = false;
        CString hint;
        if (ifaceMask && ((deviceIp ^ ifaceIp) & ifaceMask) != 0)
            hint = "; the address is outside the subnet of " + ifaceName + " (" + ipText(ifaceIp) + "/" +
                   ipText(ifaceMask) + "): Set IP can move it";
        return refuse(eErrTimeout, at + " did not answer: " + why + hint);
    }
    case EGvcpRead::Refused:
    case EGvcpRead::Answered:
        break;
    }
    // Who holds the device, for the message when control is refused (a controller whose
    // heartbeat has run out still shows in the register until someone asks for control).
    auto heldBy = [&]() -> CString {
        uint32_t holder = 0;
        if (gvcpReadRegister(kRegPrimaryApplicationIp, holder, 300, 1) == EGvcpRead::Answered && holder != 0 &&
            holder != 0xFFFFFFFFu)
            return "another host (" + ipText(holder) + ")";
        return "another host";
    };
    m_online = true;
    // Control held elsewhere shows in the register just read (a device clears it when the
    // controller's heartbeat runs out): refused at once, where Aravis would ask for control
    // through all its retries.
    if (access >= eAccessControl && (ccp & 0x3) != 0)
        return refuse(eErrAccessDenied, at + " is controlled by " + heldBy());
    GInetAddress* ifaceAddress = inetAddress(ifaceIp);
    GInetAddress* deviceAddress = inetAddress(deviceIp);
    CGError error;
    ArvDevice* device = arv_gv_device_new(ifaceAddress, deviceAddress, error.out());
    g_object_unref(ifaceAddress);
    g_object_unref(deviceAddress);
    if (!device)
        return refuse(eErrRefused, at + " could not be opened: " + error.text("no answer"));
    ArvGvDevice* gv = ARV_GV_DEVICE(device);
    const bool controller = arv_gv_device_is_controller(gv);
    if (access >= eAccessControl && !controller) {
        g_object_unref(device);
        return refuse(eErrAccessDenied, at + " is controlled by " + heldBy());
    }
    if (access == eAccessReadOnly && controller)
        arv_gv_device_leave_control(gv, nullptr);
    if (access == eAccessExclusive) {
        CGError e;
        if (!arv_device_write_register(device, kRegControlPrivilege, 0x1, e.out())) {
            arv_gv_device_leave_control(gv, nullptr);
            g_object_unref(device);
            return refuse(eErrAccessDenied, at + " refused exclusive access: " + e.text("refused"));
        }
    }
    arv_device_set_range_check_policy(device, ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_device_set_access_check_policy(device, ARV_ACCESS_CHECK_POLICY_ENABLE);
    if (access >= eAccessControl) {
        CGError e;
        if (!arv_device_write_register(device, kRegHeartbeatTimeout, m_heartbeatMs, e.out()))
            m_faults.report("heartbeat", "heartbeat time-out not accepted: " + e.text("refused"));
        stopLeftoverStream(device);
    }
    TVector<std::pair<uint64_t, uint64_t>> ranges = describedRegisters(device);
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_ranges.swap(ranges);
        m_device = device;
        m_self = std::make_shared<std::weak_ptr<CGigEDevice>>(shared_from_this());
        std::shared_ptr<std::weak_ptr<CGigEDevice>>* holder = nullptr;
        {
            std::lock_guard<std::mutex> h(handlerLock());
            holder = new std::shared_ptr<std::weak_ptr<CGigEDevice>>(m_self);
        }
        m_lostHandler = g_signal_connect_data(device, "control-lost", G_CALLBACK(onControlLostShared), holder,
                                              releaseSelf, GConnectFlags(0));
        m_access = access;
        m_online = true;
        m_connected = true;
    }
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        m_index.reset();
    }
    startCaller();
    m_watch = std::make_shared<SWatch>();
    m_watcher = std::thread([this, state = m_watch] { watch(state); });
    LOG_INFO("GigE camera %s connected at %s (access %d)", key.c_str(), ipText(deviceIp).c_str(), access);
    return true;
}

// A controller that died mid-stream leaves the camera sending to its address: acquisition is
// stopped and the stream channel closed, so the stream we open starts from a known state.
void CGigEDevice::stopLeftoverStream(ArvDevice* device)
{
    uint32_t port = 0;
    if (!arv_device_read_register(device, kRegStreamChannelPort, &port, nullptr) || (port & 0xFFFF) == 0)
        return;
    LOG_INFO("GigE camera %s: stream channel 0 was left open towards port %u; taking it over",
             identity().key.c_str(), port & 0xFFFF);
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        CGError ignored;
        arv_device_execute_command(device, "AcquisitionStop", ignored.out());
    }
    CGError e;
    if (!arv_device_write_register(device, kRegStreamChannelPort, 0, e.out()))
        m_faults.report("scp", "stream channel 0 could not be closed: " + e.text("refused"));
}

// Whole close, outside m_lock: what the connection holds is taken under the lock at once,
// then stopped and released without it.
void CGigEDevice::closeNow()
{
    TVector<std::weak_ptr<CGigEStream>> streams;
    ArvDevice* device = nullptr;
    int access = 0;
    std::unique_ptr<CEventChannel> events;
    {
        std::lock_guard<std::mutex> l(m_lock);
        streams.swap(m_streams);
        device = m_device;
        m_device = nullptr;
        m_connected = false;
        access = m_access.exchange(0);
        events = std::move(m_events);
        if (device && m_lostHandler)
            g_signal_handler_disconnect(device, m_lostHandler);
        m_lostHandler = 0;
        m_self.reset();
    }
    if (m_watch) {
        {
            std::lock_guard<std::mutex> w(m_watch->lock);
            m_watch->stop = true;
        }
        m_watch->cond.notify_all();
    }
    if (m_watcher.joinable())
        m_watcher.join();
    m_watch.reset();
    // A silent device's last call may run on for Aravis's time-outs: it is not waited for.
    // Its thread keeps the node lock, the index and the device until it is joined.
    const bool lost = !m_online;
    stopCaller(!lost);
    for (auto& w : streams)
        if (auto s = w.lock())
            s->stop();
    if (events)
        events->stop();
    if (!m_oldCaller.joinable()) {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        m_index.reset();
    }
    if (device) {
        if (!lost) {
            if (access >= eAccessControl)
                arv_gv_device_leave_control(ARV_GV_DEVICE(device), nullptr);
            g_object_unref(device);
        } else if (m_oldCaller.joinable()) {
            m_oldDevice = device;
        } else {
            releaseLater(device); // its last release waits for a silent device
        }
    }
}

bool CGigEDevice::disconnect()
{
    std::lock_guard<std::mutex> openClose(m_openClose);
    closeNow();
    return true;
}

void CGigEDevice::controlLost(const CString& why)
{
    if (!m_connected.exchange(false))
        return;
    m_online = false;
    const CString key = identity().key;
    LOG_WARN("GigE camera %s stopped answering (%s); the connection is lost", key.c_str(),
             why.empty() ? "heartbeat" : why.c_str());
    {
        std::lock_guard<std::mutex> l(m_callLock); // callers waiting on it learn at once
    }
    m_callCond.notify_all();
    TVector<std::weak_ptr<CGigEStream>> streams;
    {
        std::lock_guard<std::mutex> l(m_lock);
        streams = m_streams;
    }
    for (auto& w : streams)
        if (auto s = w.lock())
            s->deviceLost();
    if (auto s = sink())
        s->onConnectionState(eOffLine);
}

void CGigEDevice::watch(std::shared_ptr<SWatch> state)
{
    auto lastAnswer = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> w(state->lock);
    while (!state->stop) {
        const SLinkTiming timing = linkTiming();
        if (state->cond.wait_for(w, std::chrono::milliseconds(timing.watchIntervalMs), [&state] { return state->stop; }))
            break;
        w.unlock();
        // Each read waits at most a quarter of the silence allowed, so the loss is told in time.
        const int timeout = int(std::max<uint32_t>(timing.lostAfterMs / 4, 20));
        uint32_t value = 0;
        const EGvcpRead read = gvcpReadRegister(kRegControlPrivilege, value, timeout, 1);
        const auto now = std::chrono::steady_clock::now();
        if (read == EGvcpRead::Answered || read == EGvcpRead::Refused)
            lastAnswer = now;
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastAnswer).count();
        if (silent >= int64_t(timing.lostAfterMs)) {
            controlLost("no answer for " + std::to_string(silent) + " ms");
            w.lock();
            break;
        }
        w.lock();
    }
}

void CGigEDevice::setHeartbeatInterval(uint32_t ms)
{
    // Aravis sends its heartbeat once a second: the device must wait a few of them.
    m_heartbeatMs = std::max<uint32_t>(ms, 3000);
    if (m_access >= eAccessControl && m_connected)
        runBounded("the heartbeat time-out", [this] {
            if (ArvDevice* d = arvDevice()) {
                GObjectRef ref(d);
                arv_device_write_register(d, kRegHeartbeatTimeout, m_heartbeatMs, nullptr);
            }
            return true;
        });
}

int32_t CGigEDevice::accessPermission() const
{
    // Our own read either way: it never queues behind a slow call of the connection.
    uint32_t ccp = 0;
    const bool ok = gvcpReadRegister(kRegControlPrivilege, ccp) == EGvcpRead::Answered;
    if (!ok)
        return 254;
    if (ccp & 0x1)
        return 1;
    if (ccp & 0x2)
        return (ccp & 0x4) ? 3 : 2;
    return 0;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
