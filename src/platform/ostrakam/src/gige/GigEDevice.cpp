#include "GigEDevice.h"

#include "GigEStream.h"
#include "Reaper.h"

#include "Pellor.h"

#include <arv.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <arpa/inet.h>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;

namespace {
bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}

// Bound on texts taken from the device's description.
constexpr std::size_t kMaxText = 4096;
constexpr uint32_t kMaxMemoryRead = 64u * 1024u;

CString bounded(const char* text)
{
    if (!text)
        return CString();
    return CString(text, strnlen(text, kMaxText));
}

CString hexText(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

CString errorText(GError* error, const char* fallback)
{
    CString out = error && error->message ? bounded(error->message) : CString(fallback);
    if (error)
        g_error_free(error);
    return out;
}

struct GObjectRef {
    explicit GObjectRef(gpointer p = nullptr) : p(p) {}
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    gpointer p;
};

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

// File name part of the description URL ("Local:name.zip;addr;len", "File:///path/name.xml", "http://host/name.xml").
CString descriptionName(const CString& url)
{
    CString s = url;
    const std::size_t colon = s.find(':');
    if (colon != CString::npos)
        s = s.substr(colon + 1);
    const std::size_t semi = s.find(';');
    if (semi != CString::npos)
        s = s.substr(0, semi);
    const std::size_t query = s.find('?');
    if (query != CString::npos)
        s = s.substr(0, query);
    const std::size_t slash = s.find_last_of("/\\");
    if (slash != CString::npos)
        s = s.substr(slash + 1);
    CString out;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')
            out.push_back(c);
    if (out.size() > 120)
        out.resize(120);
    if (out.empty() || out[0] == '.')
        out = "device.xml";
    const std::size_t dot = out.find_last_of('.');
    if (dot != CString::npos && out.substr(dot) != ".xml")
        out = out.substr(0, dot) + ".xml"; // Aravis hands the description unpacked
    else if (dot == CString::npos)
        out += ".xml";
    return out;
}
} // namespace

void CFaultLog::report(const CString& kind, const CString& text)
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (!m_kinds.insert(kind).second || m_kinds.size() > 256)
            return;
    }
    LOG_WARN("GigE device %s: %s", m_who.c_str(), text.c_str());
}

// ---------------------------------------------------------------------------

CString CGigEDevice::keyFor(const SDiscoveryAck& ack)
{
    bool zero = true;
    for (int i = 0; i < 6; ++i)
        zero = zero && ack.mac[i] == 0;
    if (zero) {
        // No MAC address to tell devices apart: the serial number does.
        CString serial;
        for (char c : ack.serial)
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
                serial.push_back(c);
        return serial.empty() ? "GEV:IP-" + ipText(ack.ip) : "GEV:SN-" + serial;
    }
    const uint8_t* mac = ack.mac;
    char buf[24];
    std::snprintf(buf, sizeof buf, "GEV:%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return buf;
}

CGigEDevice::CGigEDevice(const SDiscoveryAck& ack, const SHostInterface& iface) : m_faults(keyFor(ack))
{
    update(ack, iface);
}

CGigEDevice::~CGigEDevice()
{
    std::lock_guard<std::mutex> openClose(m_openClose);
    closeNow();
    joinOldCaller();
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    m_index.reset();
}

void CGigEDevice::update(const SDiscoveryAck& ack, const SHostInterface& iface)
{
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_connected) {
        m_ack = ack;
        m_iface = iface;
    } else {
        // Texts may change (user name); the address in use stays until the device is closed.
        const uint32_t ip = m_ack.ip, mask = m_ack.mask, gw = m_ack.gateway;
        m_ack = ack;
        m_ack.ip = ip;
        m_ack.mask = mask;
        m_ack.gateway = gw;
    }
    m_online = true;
    Backend::SDeviceIdentity& id = m_id;
    id.key = keyFor(m_ack);
    id.vendorName = m_ack.manufacturer;
    id.modelName = m_ack.model;
    id.serialNumber = m_ack.serial;
    id.macAddress = macText(m_ack.mac);
    id.ipAddress = ipText(m_ack.ip);
    id.subnetMask = ipText(m_ack.mask);
    id.gateway = ipText(m_ack.gateway);
    id.version = m_ack.version;
    id.manufactureInfo = m_ack.manufacturerInfo;
    id.protocolVersion = std::to_string(m_ack.versionMajor) + "." + std::to_string(m_ack.versionMinor);
    id.ipConfig = ipConfigText(m_ack.ipConfigCurrent);
    id.userId = m_ack.userName;
    id.cameraType = eTypeGigE;
    id.interfaceType = eInterfaceGigE;
    id.hasInterfaceInfo = true;
    id.ifDescription = m_iface.name;
    id.ifMacAddress = m_iface.mac;
    id.ifIpAddress = ipText(m_iface.ip);
    id.ifSubnetMask = ipText(m_iface.mask);
    id.ifGateway = m_iface.gateway ? ipText(m_iface.gateway) : CString();
}

Backend::SDeviceIdentity CGigEDevice::identity() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_id;
}

void CGigEDevice::readIdentity(const std::function<void(const Backend::SDeviceIdentity&)>& read) const
{
    std::lock_guard<std::mutex> l(m_lock);
    read(m_id);
}

uint32_t CGigEDevice::interfaceIp() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_iface.ip;
}

ArvDevice* CGigEDevice::arvDevice() const
{
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_device)
        return nullptr;
    g_object_ref(m_device);
    return m_device;
}

void CGigEDevice::setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink)
{
    std::lock_guard<std::mutex> l(m_sinkLock);
    m_sink = sink;
}

std::shared_ptr<Backend::IDeviceEventSink> CGigEDevice::sink() const
{
    std::lock_guard<std::mutex> l(m_sinkLock);
    return m_sink.lock();
}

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
uint32_t clampMs(uint32_t v, uint32_t lo, uint32_t hi) { return std::min(std::max(v, lo), hi); }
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
    t.watchIntervalMs = clampMs(timing.watchIntervalMs, 20, 10000);
    t.lostAfterMs = clampMs(timing.lostAfterMs, 100, 60000);
    t.callBoundMs = clampMs(timing.callBoundMs, 50, 60000);
    t.streamSilentMs = clampMs(timing.streamSilentMs, 100, 600000);
}

struct CGigEDevice::SCall {
    std::function<bool()> fn;
    bool done = false;
    bool result = false;
    int code = 0;
    CString text;
};

void CGigEDevice::joinOldCaller()
{
    if (m_oldCaller.joinable())
        m_oldCaller.join();
    if (m_oldDevice)
        releaseLater(m_oldDevice);
    m_oldDevice = nullptr;
}

void CGigEDevice::startCaller()
{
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
        caller = std::move(m_caller);
    }
    m_callCond.notify_all();
    if (!caller.joinable())
        return;
    if (wait) {
        caller.join();
    } else {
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
        setLastError(eErrOk, CString());
        const bool result = fn();
        const Infra::SLastError error = Infra::getLastError();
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
    const uint32_t bound = linkTiming().callBoundMs;
    std::unique_lock<std::mutex> l(m_callLock);
    bool done = m_callCond.wait_for(l, std::chrono::milliseconds(bound), [this, &c] { return c->done || !m_connected; });
    if (!done && !m_connected) {
        // Lost meanwhile: no use waiting for a silent device.
        auto it = std::find(m_calls.begin(), m_calls.end(), c);
        if (it != m_calls.end())
            m_calls.erase(it);
        l.unlock();
        return refuse(eErrOffline, "camera " + identity().key + " stopped answering; the connection is lost");
    }
    if (!done) {
        l.unlock();
        // Silent, or only slow? A read of our own tells.
        uint32_t ccp = 0;
        const bool answers = m_online && gvcpReadRegister(kRegControlPrivilege, ccp, 300, 1) == EGvcpRead::Answered;
        l.lock();
        done = c->done;
        if (!done) {
            auto it = std::find(m_calls.begin(), m_calls.end(), c);
            if (it != m_calls.end())
                m_calls.erase(it); // not begun: it never will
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
    GInetAddress* ifaceAddress = inetAddress(ifaceIp);
    GInetAddress* deviceAddress = inetAddress(deviceIp);
    GError* error = nullptr;
    ArvDevice* device = arv_gv_device_new(ifaceAddress, deviceAddress, &error);
    g_object_unref(ifaceAddress);
    g_object_unref(deviceAddress);
    if (!device)
        return refuse(eErrRefused, at + " could not be opened: " + errorText(error, "no answer"));
    if (error)
        g_error_free(error);
    ArvGvDevice* gv = ARV_GV_DEVICE(device);
    const bool controller = arv_gv_device_is_controller(gv);
    if (access >= eAccessControl && !controller) {
        g_object_unref(device);
        return refuse(eErrAccessDenied, at + " is controlled by " + heldBy());
    }
    if (access == eAccessReadOnly && controller)
        arv_gv_device_leave_control(gv, nullptr);
    if (access == eAccessExclusive) {
        GError* e = nullptr;
        if (!arv_device_write_register(device, kRegControlPrivilege, 0x1, &e)) {
            arv_gv_device_leave_control(gv, nullptr);
            g_object_unref(device);
            return refuse(eErrAccessDenied, at + " refused exclusive access: " + errorText(e, "refused"));
        }
    }
    arv_device_set_range_check_policy(device, ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_device_set_access_check_policy(device, ARV_ACCESS_CHECK_POLICY_ENABLE);
    if (access >= eAccessControl) {
        GError* e = nullptr;
        if (!arv_device_write_register(device, kRegHeartbeatTimeout, m_heartbeatMs, &e))
            m_faults.report("heartbeat", "heartbeat time-out not accepted: " + errorText(e, "refused"));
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
        GError* e = nullptr;
        arv_device_execute_command(device, "AcquisitionStop", &e);
        if (e)
            g_error_free(e);
    }
    GError* e = nullptr;
    if (!arv_device_write_register(device, kRegStreamChannelPort, 0, &e))
        m_faults.report("scp", "stream channel 0 could not be closed: " + errorText(e, "refused"));
    else if (e)
        g_error_free(e);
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

bool CGigEDevice::forceIp(const CString& ipText_, const CString& maskText, const CString& gatewayText)
{
    uint32_t ip = 0, mask = 0, gateway = 0;
    if (!parseIp(ipText_, ip) || !parseIp(maskText, mask) || !parseIp(gatewayText, gateway))
        return refuse(eErrInvalidArg, "force IP needs IPv4 address, mask and gateway texts");
    const bool contiguous = mask != 0 && ((~mask + 1) & ~mask) == 0;
    if (!contiguous || ip == 0 || (ip & ~mask) == 0 || (ip & ~mask) == ~mask || (ip >> 28) >= 14 || (ip >> 24) == 0)
        return refuse(eErrInvalidArg, "force IP: " + ipText_ + "/" + maskText + " is no host address");
    SHostInterface iface;
    uint8_t mac[6];
    CString key;
    {
        std::lock_guard<std::mutex> l(m_lock);
        iface = m_iface;
        std::memcpy(mac, m_ack.mac, 6);
        key = m_id.key;
    }
    // The command is broadcast and obeyed by the device of that MAC address: an address no
    // single device owns would reach every device that reports it.
    if (!macIsUnicast(mac))
        return refuse(eErrNotSupported, "force IP: camera " + key + " reports the MAC address " + macText(mac) +
                                            ", which names no single device; the command is not sent");
    CUdpSocket socket;
    CString error;
    if (!socket.open(iface.ip, error))
        return refuse(eErrRefused, "force IP: " + error);
    static std::atomic<uint16_t> requests{0x6000};
    uint16_t id = ++requests;
    if (id == 0)
        id = ++requests;
    // Broadcast on the device's interface: the device may not be reachable at its current address.
    if (!socket.sendTo(0xFFFFFFFFu, kGvcpPort, forceIpCommand(id, mac, ip, mask, gateway), iface.index, error))
        return refuse(eErrRefused, "force IP: " + error);
    const int timeout = int(clampMs(m_answerTimeoutMs, 50, 5000));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    TVector<uint8_t> packet;
    while (std::chrono::steady_clock::now() < until) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        uint32_t from = 0;
        uint16_t port = 0;
        if (!socket.receive(packet, from, port, std::max(left, 1)))
            break;
        uint16_t status = 0, payload = 0;
        if (!parseAckHeader(packet.data(), packet.size(), kAckForceIp, id, status, payload))
            continue;
        if (status != 0) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", status);
            return refuse(eErrRefused, "camera " + key + " refused the new address " + ipText_ + " (status " + code + ")");
        }
        std::lock_guard<std::mutex> l(m_lock);
        m_ack.ip = ip;
        m_ack.mask = mask;
        m_ack.gateway = gateway;
        m_id.ipAddress = GigE::ipText(ip);
        m_id.subnetMask = GigE::ipText(mask);
        m_id.gateway = GigE::ipText(gateway);
        LOG_INFO("GigE camera %s forced to %s", m_id.key.c_str(), m_id.ipAddress.c_str());
        return true;
    }
    return refuse(eErrTimeout, "camera " + key + " (" + macText(mac) + ") did not answer the force-IP command on " +
                                   iface.name + " within " + std::to_string(timeout) + " ms");
}

// ---------------------------------------------------------------------------
// Registers and memory

// Address ranges of every register the device's description declares, merged.
TVector<std::pair<uint64_t, uint64_t>> CGigEDevice::describedRegisters(ArvDevice* device)
{
    TVector<std::pair<uint64_t, uint64_t>> out;
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    ArvGc* gc = arv_device_get_genicam(device);
    ArvDomElement* root = gc ? arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(gc)) : nullptr;
    std::size_t seen = 0;
    for (ArvDomNode* e = root ? arv_dom_node_get_first_child(ARV_DOM_NODE(root)) : nullptr; e && ++seen < 100000;
         e = arv_dom_node_get_next_sibling(e)) {
        if (!ARV_IS_GC_REGISTER(e))
            continue;
        GError* error = nullptr;
        const guint64 address = arv_gc_register_get_address(ARV_GC_REGISTER(e), &error);
        if (error) {
            g_error_free(error);
            continue;
        }
        const guint64 length = arv_gc_register_get_length(ARV_GC_REGISTER(e), &error);
        if (error) {
            g_error_free(error);
            continue;
        }
        if (length == 0 || length > (1u << 24) || address > 0xFFFFFFFFull)
            continue;
        out.emplace_back(address, std::min<uint64_t>(address + length, 0x100000000ull));
    }
    std::sort(out.begin(), out.end());
    TVector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& r : out) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// Raw accesses reach the bootstrap registers and the registers the device describes, no
// other address: what a device never declared may be anything on a camera of another make.
bool CGigEDevice::addressAllowed(uint64_t address, uint64_t length)
{
    if (address + length <= kBootstrapEnd)
        return true;
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (const auto& r : m_ranges)
            if (address >= r.first && address + length <= r.second)
                return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "address 0x%llX (%llu bytes) is not a register the device describes",
                  static_cast<unsigned long long>(address), static_cast<unsigned long long>(length));
    m_faults.report("address", CString(text) + "; such accesses are refused");
    return refuse(eErrRefused, text);
}

#define NEED_DEVICE(d)                                                                                  \
    ArvDevice* d = arvDevice();                                                                         \
    if (!d || !m_connected) {                                                                           \
        if (d)                                                                                          \
            g_object_unref(d);                                                                          \
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");              \
    }                                                                                                   \
    GObjectRef d##Ref(d)

bool CGigEDevice::readRegisterNow(uint64_t address, uint32_t& value)
{
    if (address > 0xFFFFFFFCull || (address & 3))
        return refuse(eErrInvalidArg, "register address outside the 32-bit register space");
    NEED_DEVICE(d);
    if (!addressAllowed(address, 4))
        return false;
    GError* error = nullptr;
    if (!arv_device_read_register(d, address, &value, &error))
        return refuse(eErrRefused, "register read refused: " + errorText(error, "refused"));
    return true;
}

bool CGigEDevice::writeRegisterNow(uint64_t address, uint32_t value)
{
    if (address > 0xFFFFFFFCull || (address & 3))
        return refuse(eErrInvalidArg, "register address outside the 32-bit register space");
    if (address == kRegMessagePort)
        return openMessageChannel(value != 0);
    NEED_DEVICE(d);
    if (!addressAllowed(address, 4))
        return false;
    GError* error = nullptr;
    if (!arv_device_write_register(d, address, value, &error))
        return refuse(eErrRefused, "register write refused: " + errorText(error, "refused"));
    return true;
}

bool CGigEDevice::readMemoryNow(uint64_t address, uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead || address + length > 0x100000000ull)
        return refuse(eErrInvalidArg, "memory read outside the 32-bit address space or of no length");
    NEED_DEVICE(d);
    if (!addressAllowed(address, length))
        return false;
    GError* error = nullptr;
    if (!arv_device_read_memory(d, address, length, buffer, &error))
        return refuse(eErrRefused, "memory read refused: " + errorText(error, "refused"));
    return true;
}

bool CGigEDevice::writeMemoryNow(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead || address + length > 0x100000000ull)
        return refuse(eErrInvalidArg, "memory write outside the 32-bit address space or of no length");
    NEED_DEVICE(d);
    if (!addressAllowed(address, length))
        return false;
    GError* error = nullptr;
    if (!arv_device_write_memory(d, address, length, const_cast<uint8_t*>(buffer), &error))
        return refuse(eErrRefused, "memory write refused: " + errorText(error, "refused"));
    return true;
}

bool CGigEDevice::readRegister(uint64_t address, uint32_t& value)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    auto v = std::make_shared<uint32_t>(0);
    if (!runBounded("the read of register " + hexText(address), [this, address, v] { return readRegisterNow(address, *v); }))
        return false;
    value = *v;
    return true;
}

bool CGigEDevice::writeRegister(uint64_t address, uint32_t value)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    return runBounded("the write of register " + hexText(address), [this, address, value] { return writeRegisterNow(address, value); });
}

bool CGigEDevice::readMemory(uint64_t address, uint8_t* buffer, uint32_t& length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead)
        return refuse(eErrInvalidArg, "memory read outside the 32-bit address space or of no length");
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    auto bytes = std::make_shared<TVector<uint8_t>>(length);
    if (!runBounded("the read of memory at " + hexText(address),
                 [this, address, bytes] { return readMemoryNow(address, bytes->data(), uint32_t(bytes->size())); }))
        return false;
    std::memcpy(buffer, bytes->data(), length);
    return true;
}

bool CGigEDevice::writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length == 0 || length > kMaxMemoryRead)
        return refuse(eErrInvalidArg, "memory write outside the 32-bit address space or of no length");
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    auto bytes = std::make_shared<TVector<uint8_t>>(buffer, buffer + length);
    return runBounded("the write of memory at " + hexText(address),
                   [this, address, bytes] { return writeMemoryNow(address, bytes->data(), uint32_t(bytes->size())); });
}

bool CGigEDevice::setEventQueueLength(uint32_t length)
{
    m_eventQueueLength = length;
    return true;
}

// The SDK's message channel switch (register 0xB00): on a GigE Vision device it opens the
// device's GVCP message channel towards a port of ours, where the device offers one.
bool CGigEDevice::openMessageChannel(bool open)
{
    NEED_DEVICE(d);
    if (!open) {
        std::unique_ptr<CEventChannel> events;
        {
            std::lock_guard<std::mutex> l(m_lock);
            events = std::move(m_events);
        }
        if (events) {
            arv_device_write_register(d, kRegMessagePort, 0, nullptr);
            events->stop();
        }
        return true;
    }
    uint32_t channels = 0;
    if (!arv_device_read_register(d, kRegMessageChannels, &channels, nullptr) || channels == 0) {
        m_faults.report("nomsg", "the device offers no message channel; events are not received");
        return true;
    }
    if (!isController())
        return refuse(eErrAccessDenied, "the message channel needs control of the device");
    auto events = std::make_unique<CEventChannel>();
    uint32_t peer;
    {
        std::lock_guard<std::mutex> l(m_lock);
        peer = m_ack.ip;
    }
    std::weak_ptr<CGigEDevice> weak = shared_from_this();
    CString error;
    if (!events->start(interfaceIp(), peer,
                       [weak](const SEvent& e) {
                           auto self = weak.lock();
                           if (!self)
                               return;
                           if (auto s = self->sink())
                               s->onMessageChannel(e.eventId, e.data);
                       },
                       error))
        return refuse(eErrRefused, "message channel: " + error);
    GError* e = nullptr;
    const uint32_t timeout = std::min<uint32_t>(std::max<uint32_t>(m_answerTimeoutMs, 50), 5000);
    if (!arv_device_write_register(d, kRegMessageDestination, interfaceIp(), &e)
        || !arv_device_write_register(d, kRegMessageTimeout, timeout, &e)
        || !arv_device_write_register(d, kRegMessageRetries, 2, &e)
        || !arv_device_write_register(d, kRegMessagePort, events->port(), &e)) {
        events->stop();
        return refuse(eErrRefused, "message channel refused: " + errorText(e, "refused"));
    }
    std::lock_guard<std::mutex> l(m_lock);
    m_events = std::move(events);
    return true;
}

// ---------------------------------------------------------------------------
// Stream and description

std::shared_ptr<Backend::IStream> CGigEDevice::openStream(uint16_t channel)
{
    if (channel != 0) {
        setLastError(eErrNotAvailable, "only stream channel 0 is served");
        return nullptr;
    }
    auto stream = std::make_shared<CGigEStream>(shared_from_this());
    std::lock_guard<std::mutex> l(m_lock);
    m_streams.erase(std::remove_if(m_streams.begin(), m_streams.end(), [](const auto& w) { return w.expired(); }),
                    m_streams.end());
    m_streams.push_back(stream);
    return stream;
}

bool CGigEDevice::genicamFile(CString& name, TVector<uint8_t>& bytes) const
{
    ArvDevice* d = arvDevice();
    if (!d)
        return refuse(eErrNotConnected, "the description is read from a connected camera");
    GObjectRef ref(d);
    auto urlBytes = std::make_shared<TVector<char>>(513, 0);
    auto* self = const_cast<CGigEDevice*>(this);
    if (!self->runBounded("the read of the description address", [self, urlBytes] {
            ArvDevice* dev = self->arvDevice();
            if (!dev)
                return false;
            GObjectRef devRef(dev);
            return bool(arv_device_read_memory(dev, 0x0200, 512, urlBytes->data(), nullptr));
        }))
        (*urlBytes)[0] = 0;
    const char* url = urlBytes->data();
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    size_t size = 0;
    const char* xml = arv_device_get_genicam_xml(d, &size);
    if (!xml || size == 0 || size > 64u * 1024u * 1024u)
        return refuse(eErrNotAvailable, "the camera served no description file");
    name = descriptionName(fieldText(reinterpret_cast<const uint8_t*>(url), 512));
    bytes.assign(xml, xml + size);
    return true;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
