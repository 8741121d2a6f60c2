// GigE Vision device: its identity from discovery answers, Force IP, the streams it opens and
// its description file.
#include "GigEDevice.h"

#include "GigEDeviceParts.h"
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
using namespace deviceparts;

namespace {
// File name part of the description URL ("Local:name.zip;addr;len", "File:///path/name.xml", "http://host/name.xml").
CString descriptionName(const CString& url)
{
    // "Local:cam_v1.zip;10000;3A2F" becomes "cam_v1.zip;10000;3A2F" at the colon, "cam_v1.zip" at
    // the semicolon and "cam_v1.xml" at the end. The last slash is looked for only after the query
    // is cut off, since a query may hold slashes of its own.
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
    // The cut comes before the extension is settled: a name that loses its ending here still gets
    // ".xml", so the result has at most 124 characters.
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

// ---------------------------------------------------------------------------

CString CGigEDevice::serialKeyText(const CString& serial)
{
    CString out;
    for (char c : serial)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_')
            out.push_back(c);
    return out;
}

CString CGigEDevice::keyFor(const SDiscoveryAck& ack)
{
    bool zero = true;
    for (int i = 0; i < 6; ++i)
        zero = zero && ack.mac[i] == 0;
    if (zero) {
        // No MAC address to tell devices apart: the serial number does.
        const CString serial = serialKeyText(ack.serial);
        // The last resort is not stable: such a device gets another key when its address changes.
        return serial.empty() ? "GEV:IP-" + ipText(ack.ip) : "GEV:SN-" + serial;
    }
    const uint8_t* mac = ack.mac;
    char buf[24];
    std::snprintf(buf, sizeof buf, "GEV:%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return buf;
}

CGigEDevice::CGigEDevice(const CString& key, const SDiscoveryAck& ack, const SHostInterface& iface)
    : m_key(key), m_faults("GigE device " + key + ": ")
{
    update(ack, iface);
}

bool CGigEDevice::isSameDevice(const SDiscoveryAck& ack) const
{
    std::lock_guard<std::mutex> l(m_lock);
    return ack.manufacturer == m_ack.manufacturer && ack.model == m_ack.model && ack.serial == m_ack.serial;
}

CGigEDevice::~CGigEDevice()
{
    // Order matters: closeNow may leave the call of a lost device running, and that call still
    // uses this object, so its thread is joined before the members go. In that case closeNow also
    // left the index in place for the call; it is dropped here at last. The join can last as long
    // as that call does.
    std::lock_guard<std::mutex> openClose(m_openClose);
    closeNow();
    joinOldCaller();
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    m_index.reset();
}

void CGigEDevice::update(const SDiscoveryAck& ack, const SHostInterface& iface)
{
    std::lock_guard<std::mutex> l(m_lock);
    // While connected, gvcpReadRegister sends to m_ack.ip from m_iface.ip, so a new address or
    // interface taken here would make the liveness reads ask elsewhere than the open connection.
    // That is why m_iface is left alone too.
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
    id.key = m_key;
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
    // The callback runs with m_lock held, and the mutex is not recursive: it must not call
    // identity(), arvDevice() or another method that takes the lock. The reference it gets is good
    // only during the call.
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
    // The reference is taken under the lock: closeNow clears m_device under it before releasing,
    // so the device cannot go between the test and this line. The caller has to drop the
    // reference.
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
// Force IP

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
    // The 16-bit counter wraps from 0xFFFF to 0, which GVCP does not allow as a request id, so one
    // more is drawn.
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
        // Both copies change together: connect and gvcpReadRegister take the address from m_ack,
        // while identity() hands out m_id. The next connect thus uses the new address without
        // waiting for a discovery answer.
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
// Stream and description

std::shared_ptr<Backend::IStream> CGigEDevice::openStream(uint16_t channel)
{
    if (channel != 0) {
        setLastError(eErrNotAvailable, "only stream channel 0 is served");
        return nullptr;
    }
    auto stream = std::make_shared<CGigEStream>(shared_from_this());
    std::lock_guard<std::mutex> l(m_lock);
    // The list holds weak pointers, so it keeps no stream alive; closeNow stops the streams in it
    // and controlLost tells them of a loss. Expired ones are cleared here, or the list would grow
    // with each opening until the close.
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
    // One byte more than is read, so the text ends in a zero even when it fills all 512. The
    // buffer is shared with the call because runBounded may give up while the call still runs and
    // writes.
    auto urlBytes = std::make_shared<TVector<char>>(513, 0);
    auto* self = const_cast<CGigEDevice*>(this);
    if (!self->runBounded("the read of the description address", [self, urlBytes] {
            // The call takes a reference of its own: the one held outside may be released before a
            // call that overran its bound ends.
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
    // The text belongs to Aravis; the reference held above keeps the device, and the text with it,
    // until bytes has its copy. A failed read of the address does not stop this: only the name
    // depends on it.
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
