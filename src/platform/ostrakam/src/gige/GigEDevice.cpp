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
    std::lock_guard<std::mutex> l(m_lock);
    closeLocked();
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

bool CGigEDevice::connect(int32_t access)
{
    if (access < eAccessReadOnly || access > eAccessExclusive)
        return refuse(eErrInvalidArg, "invalid access code " + std::to_string(access));
    uint32_t ifaceIp, deviceIp;
    CString key;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_device && m_connected)
            return true;
        closeLocked();
        ifaceIp = m_iface.ip;
        deviceIp = m_ack.ip;
        key = m_id.key;
    }
    GInetAddress* ifaceAddress = inetAddress(ifaceIp);
    GInetAddress* deviceAddress = inetAddress(deviceIp);
    GError* error = nullptr;
    ArvDevice* device = arv_gv_device_new(ifaceAddress, deviceAddress, &error);
    g_object_unref(ifaceAddress);
    g_object_unref(deviceAddress);
    if (!device) {
        m_online = false;
        return refuse(eErrOffline, "camera " + key + " at " + ipText(deviceIp) + " does not answer: " +
                                       errorText(error, "no answer"));
    }
    if (error)
        g_error_free(error);
    ArvGvDevice* gv = ARV_GV_DEVICE(device);
    const bool controller = arv_gv_device_is_controller(gv);
    if (access >= eAccessControl && !controller) {
        g_object_unref(device);
        return refuse(eErrAccessDenied, "camera " + key + " is controlled by another host");
    }
    if (access == eAccessReadOnly && controller)
        arv_gv_device_leave_control(gv, nullptr);
    if (access == eAccessExclusive) {
        GError* e = nullptr;
        if (!arv_device_write_register(device, kRegControlPrivilege, 0x1, &e)) {
            arv_gv_device_leave_control(gv, nullptr);
            g_object_unref(device);
            return refuse(eErrAccessDenied, "camera " + key + " refused exclusive access: " + errorText(e, "refused"));
        }
    }
    arv_device_set_range_check_policy(device, ARV_RANGE_CHECK_POLICY_ENABLE);
    arv_device_set_access_check_policy(device, ARV_ACCESS_CHECK_POLICY_ENABLE);
    if (access >= eAccessControl) {
        GError* e = nullptr;
        if (!arv_device_write_register(device, kRegHeartbeatTimeout, m_heartbeatMs, &e))
            m_faults.report("heartbeat", "heartbeat time-out not accepted: " + errorText(e, "refused"));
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
    if (access == eAccessReadOnly) {
        std::lock_guard<std::mutex> w(m_watchLock);
        m_watchStop = false;
        m_watcher = std::thread([this] { watch(); });
    }
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        m_index.reset();
    }
    LOG_INFO("GigE camera %s connected at %s (access %d)", key.c_str(), ipText(deviceIp).c_str(), access);
    return true;
}

void CGigEDevice::closeLocked()
{
    TVector<std::weak_ptr<CGigEStream>> streams;
    streams.swap(m_streams);
    ArvDevice* device = m_device;
    m_device = nullptr;
    m_connected = false;
    const int access = m_access.exchange(0);
    std::unique_ptr<CEventChannel> events = std::move(m_events);
    if (device && m_lostHandler)
        g_signal_handler_disconnect(device, m_lostHandler);
    m_lostHandler = 0;
    m_self.reset();
    m_lock.unlock();
    {
        std::lock_guard<std::mutex> w(m_watchLock);
        m_watchStop = true;
    }
    m_watchCond.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    for (auto& w : streams)
        if (auto s = w.lock())
            s->stop();
    if (events)
        events->stop();
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        m_index.reset();
    }
    if (device) {
        if (m_online) {
            if (access >= eAccessControl)
                arv_gv_device_leave_control(ARV_GV_DEVICE(device), nullptr);
            g_object_unref(device);
        } else {
            releaseLater(device); // its last release waits for a silent device
        }
    }
    m_lock.lock();
}

bool CGigEDevice::disconnect()
{

    std::lock_guard<std::mutex> l(m_lock);
    closeLocked();
    return true;
}

void CGigEDevice::controlLost()
{

    if (!m_connected.exchange(false))
        return;
    m_online = false;
    m_faults.report("lost", "the device stopped answering; the connection is lost");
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

void CGigEDevice::watch()
{
    int silent = 0;
    std::unique_lock<std::mutex> w(m_watchLock);
    while (!m_watchStop) {
        const uint32_t interval = std::min<uint32_t>(std::max<uint32_t>(m_heartbeatMs / 3, 500), 3000);
        if (m_watchCond.wait_for(w, std::chrono::milliseconds(interval), [this] { return m_watchStop; }))
            break;
        w.unlock();
        uint32_t value = 0;
        bool answered = false;
        if (ArvDevice* d = arvDevice()) {
            answered = arv_device_read_register(d, kRegControlPrivilege, &value, nullptr);
            g_object_unref(d);
        }
        silent = answered ? 0 : silent + 1;
        if (silent >= 2) {
            controlLost();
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
    if (ArvDevice* d = arvDevice()) {
        GObjectRef ref(d);
        if (m_access >= eAccessControl)
            arv_device_write_register(d, kRegHeartbeatTimeout, m_heartbeatMs, nullptr);
    }
}

bool CGigEDevice::gvcpReadRegister(uint32_t address, uint32_t& value) const
{
    uint32_t ifaceIp, deviceIp;
    {
        std::lock_guard<std::mutex> l(m_lock);
        ifaceIp = m_iface.ip;
        deviceIp = m_ack.ip;
    }
    CUdpSocket socket;
    CString error;
    if (!socket.open(ifaceIp, error))
        return false;
    static std::atomic<uint16_t> requests{0x4000};
    const int timeout = int(std::min<uint32_t>(std::max<uint32_t>(m_answerTimeoutMs, 50), 5000));
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint16_t id = ++requests;
        if (id == 0)
            id = ++requests;
        if (!socket.sendTo(deviceIp, kGvcpPort, readRegCommand(id, address), 0, error))
            return false;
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
                return status == 0;
        }
    }
    return false;
}

int32_t CGigEDevice::accessPermission() const
{
    uint32_t ccp = 0;
    bool ok = false;
    if (ArvDevice* d = arvDevice()) {
        GObjectRef ref(d);
        ok = arv_device_read_register(d, kRegControlPrivilege, &ccp, nullptr);
    } else {
        ok = gvcpReadRegister(kRegControlPrivilege, ccp);
    }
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
    {
        std::lock_guard<std::mutex> l(m_lock);
        iface = m_iface;
        std::memcpy(mac, m_ack.mac, 6);
    }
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
    const int timeout = int(std::min<uint32_t>(std::max<uint32_t>(m_answerTimeoutMs, 50), 5000));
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
            return refuse(eErrRefused, CString("the device refused the new address (status ") + code + ")");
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
    return refuse(eErrTimeout, "the device did not answer the force-IP command within " + std::to_string(timeout) + " ms");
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

bool CGigEDevice::readRegister(uint64_t address, uint32_t& value)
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

bool CGigEDevice::writeRegister(uint64_t address, uint32_t value)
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

bool CGigEDevice::readMemory(uint64_t address, uint8_t* buffer, uint32_t& length)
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

bool CGigEDevice::writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length)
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
    char url[513] = {};
    if (!arv_device_read_memory(d, 0x0200, 512, url, nullptr))
        url[0] = 0;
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
