// The GigE Vision transport: discovery by our own GVCP packets on the chosen
// interfaces, devices kept by key for the life of the process.
#include "GigEDevice.h"
#include "GigEFaultLog.h"

#include "GigEModule.h"
#include "GigEStreamPool.h"
#include "Reaper.h"

#include "Ostrakam/Backend.h"

#include "Pellor.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;

namespace {

constexpr std::size_t kMaxDevices = 1024;
constexpr std::size_t kMaxAnswersPerPass = 4096;
constexpr int kMaxSharingAKey = 16; // devices answering with one MAC address or serial number

// The sizes are compared first because this form of std::equal reads as many characters of b as a
// has. The casts keep characters above 127 from reaching tolower as negative values, which is
// undefined.
bool iequals(const CString& a, const CString& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A discovery pass sends its commands, gathers answers into a local list and only then turns them
// into devices, so m_lock is never held while waiting on the network. The map keeps each device
// under its key, so a later pass or deviceByKey gives out the same object.
class CGigEBackend : public Backend::IBackend {
public:
    bool discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<Backend::IDevice>>& out) override;
    std::shared_ptr<Backend::IDevice> deviceByKey(const CString& key) override;

    void setSetting(const CString& s)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_setting = s;
        m_loggedMissing.clear();
    }
    CString setting() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_setting;
    }
    // Atomic because it is set without m_lock; a pass reads it once and keeps that value to its
    // end.
    std::atomic<uint32_t> timeoutMs{1000};

private:
    struct SAnswer {
        SDiscoveryAck ack;
        SHostInterface iface;
    };
    void collect(CUdpSocket& socket, uint16_t requestId, const SHostInterface& iface, uint32_t onlyFrom,
                 TVector<SAnswer>& answers, std::chrono::steady_clock::time_point until);
    // The device of an answer, made when new; null when `seen` (this pass) has its key
    // already, or when no more devices are kept.
    std::shared_ptr<CGigEDevice> deviceFor(const SAnswer& a, std::set<CString>& seen);
    void fault(const CString& kind, const CString& text);

    // Guards the setting, the device map, the names already logged and the request counter. It is
    // not recursive: a method that holds it must not call setting() or deviceByKey().
    mutable std::mutex m_lock;
    CString m_setting;
    std::map<CString, std::shared_ptr<CGigEDevice>> m_devices;
    std::set<CString> m_loggedMissing;
    CGigEFaultLog m_faults{"GigE discovery: "};
    uint16_t m_request = 0;
};

std::shared_ptr<CGigEBackend>& instance()
{
    // A function's static is built once even when several threads arrive together, so the backend
    // is registered a single time.
    static std::shared_ptr<CGigEBackend> backend = [] {
        drainReleases(); // makes the reaper first, so it outlives the devices held here
        auto b = std::make_shared<CGigEBackend>();
        Backend::registerBackend(b);
        return b;
    }();
    return backend;
}

// Takes no m_lock, which lets deviceFor report while holding it.
void CGigEBackend::fault(const CString& kind, const CString& text)
{
    m_faults.report(kind, text);
}

// Appends valid answers until the deadline, the first receive that yields nothing, or the pass
// limit. `answers` is shared by all sockets of a pass, so the limit counts them together. A bad
// packet is reported and skipped without ending the wait. `onlyFrom` 0 accepts any sender.
void CGigEBackend::collect(CUdpSocket& socket, uint16_t requestId, const SHostInterface& iface, uint32_t onlyFrom,
                           TVector<SAnswer>& answers, std::chrono::steady_clock::time_point until)
{
    TVector<uint8_t> packet;
    while (answers.size() < kMaxAnswersPerPass) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return;
        // The cast cuts off fractions, so one is added: 0.4 ms left waits 1 ms instead of polling
        // with 0, and 19.6 ms waits 20. The wait may pass the deadline by up to a millisecond.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
        uint32_t from = 0;
        uint16_t port = 0;
        if (!socket.receive(packet, from, port, left))
            return;
        if (packet.empty() || (onlyFrom && from != onlyFrom))
            continue;
        SAnswer a;
        CString error;
        if (!parseDiscoveryAck(packet.data(), packet.size(), requestId, a.ack, error)) {
            fault("ack:" + ipText(from), "answer from " + ipText(from) + " dropped: " + error);
            continue;
        }
        const CString bad = discoveryAddressFault(a.ack.ip, from, iface.loopback);
        if (!bad.empty()) {
            fault("addr:" + ipText(from), "answer from " + ipText(from) + " on " + iface.name + " dropped: " + bad);
            continue;
        }
        if (a.ack.mac[0] & 0x01) { // the group bit, broadcast included: no device owns such an address
            fault("mac:" + ipText(from), "answer from " + ipText(from) + " on " + iface.name + " dropped: its MAC address " +
                                             macText(a.ack.mac) + " is a broadcast or group address");
            continue;
        }
        // Text here after a successful parse is a remark on the answer, not a refusal: it is
        // logged and the answer is kept.
        if (!error.empty())
            fault("text:" + ipText(from), "answer from " + ipText(from) + ": " + error);
        a.iface = iface;
        answers.push_back(a);
    }
    fault("many", "more than " + std::to_string(kMaxAnswersPerPass) + " answers in one pass; the rest is dropped");
}

std::shared_ptr<CGigEDevice> CGigEBackend::deviceFor(const SAnswer& a, std::set<CString>& seen)
{
    // A key names one device: another device answering with the same MAC address or serial
    // number (a copied address, one host answering for several) gets a key of its own, so
    // that no answer ever changes what a key's row shows or what its connect opens.
    const CString base = CGigEDevice::keyFor(a.ack);
    // Names are tried in this order: the base key, the base with the serial number, then "#2" to
    // "#16". The serial form is left out when there is no serial or when the base is already made
    // from it.
    TVector<CString> candidates{base};
    const CString serial = CGigEDevice::serialKeyText(a.ack.serial);
    if (!serial.empty() && base.compare(0, 7, "GEV:SN-") != 0)
        candidates.push_back(base + "-SN-" + serial);
    for (int n = 2; n <= kMaxSharingAKey; ++n)
        candidates.push_back(base + "#" + std::to_string(n));
    std::lock_guard<std::mutex> l(m_lock);
    CString key;
    // The first free name ends the search, and a name held by a different device is passed over.
    // With the base taken by another device and no serial number, a new device becomes base +
    // "#2".
    for (const CString& candidate : candidates) {
        auto it = m_devices.find(candidate);
        if (it == m_devices.end()) {
            key = candidate;
            break;
        }
        if (it->second->isSameDevice(a.ack)) {
            // `seen` holds the keys given out in this pass, so a device is returned once per pass,
            // while a later pass with a fresh set updates it and returns it again.
            if (!seen.insert(candidate).second)
                return nullptr; // one device answering on two interfaces: the first answer counts
            it->second->update(a.ack, a.iface);
            return it->second;
        }
    }
    if (key.empty()) {
        fault("shared:" + base, "more than " + std::to_string(kMaxSharingAKey) + " devices answer as " + base +
                                    "; the others are not kept");
        return nullptr;
    }
    // Marked now, so that a second answer of this new device in the same pass finds its key taken
    // and is dropped.
    seen.insert(key);
    if (m_devices.size() >= kMaxDevices) {
        // Forget a closed device no one holds any more.
        for (auto d = m_devices.begin(); d != m_devices.end(); ++d) {
            // A use count of 1 means that the map alone holds the device. Those found earlier in
            // this pass are also held by the caller's list and so stay. The first match in key
            // order goes, not the oldest, and one is enough because one device is added.
            if (d->second.use_count() == 1 && !d->second->connectedNow()) {
                m_devices.erase(d);
                break;
            }
        }
        if (m_devices.size() >= kMaxDevices) {
            fault("full", "more than " + std::to_string(kMaxDevices) + " devices; new ones are not kept");
            return nullptr;
        }
    }
    auto device = std::make_shared<CGigEDevice>(key, a.ack, a.iface);
    m_devices[key] = device;
    return device;
}

// False means that the transport is off or the request is unusable. A send that fails or a missing
// route is only logged and gives true with no devices added, as does a pass without answers.
bool CGigEBackend::discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<Backend::IDevice>>& out)
{
    const CString settingText = setting();
    if (settingText.empty())
        return false; // the transport is off
    TVector<CString> missing;
    const TVector<SHostInterface> interfaces = selectInterfaces(settingText, &missing);
    for (const CString& m : missing) {
        // Each missing name is logged once, not at every pass; setSetting clears the list, so a
        // new setting warns again.
        std::lock_guard<std::mutex> l(m_lock);
        if (m_loggedMissing.insert(m).second)
            LOG_WARN("GigE: interface \"%s\" of GigEVision/Interfaces does not exist or has no IPv4 address", m.c_str());
    }
    // The fields are fixed arrays that may be filled to the last byte without a terminator, so the
    // length is bounded by the array's size.
    const CString vendor(mode.vendorName, strnlen(mode.vendorName, sizeof(mode.vendorName)));
    const CString address(mode.address, strnlen(mode.address, sizeof(mode.address)));
    // "General" is the vendor class of every GigE Vision camera; another name filters by maker.
    const bool anyVendor = vendor.empty() || iequals(vendor, "General");
    const uint32_t timeout = timeoutMs;
    uint16_t request;
    {
        // The number lets a pass tell its own answers from late ones of an earlier pass. The
        // counter skips 0 when it wraps: after 65535 comes 1.
        std::lock_guard<std::mutex> l(m_lock);
        request = ++m_request;
        if (request == 0)
            request = ++m_request;
    }
    TVector<SAnswer> answers;
    if (mode.mode == eDiscoveryUnicast) {
        uint32_t target = 0;
        if (!parseIp(address, target)) {
            setLastError(eErrInvalidArg, "unicast discovery address " + address + " is not an IPv4 address");
            return false;
        }
        // The system's route picks the local address, and the command goes out only if that
        // address belongs to a chosen interface.
        const uint32_t local = localAddressFor(target);
        const SHostInterface* via = nullptr;
        for (const auto& i : interfaces)
            if (i.ip == local)
                via = &i;
        if (!via) {
            fault("route:" + address, "unicast discovery of " + address + " is not sent: it is not reached through an "
                                      "interface of GigEVision/Interfaces");
            return true;
        }
        CUdpSocket socket;
        CString error;
        if (!socket.open(via->ip, error) || !socket.sendTo(target, kGvcpPort, discoveryCommand(request, false), 0, error)) {
            fault("send:" + address, "unicast discovery of " + address + ": " + error);
            return true;
        }
        collect(socket, request, *via, target, answers,
                std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout));
    } else if (mode.mode == eDiscoveryStandard || mode.mode == eDiscoveryAll || mode.mode == eDiscoveryVendor) {
        // One socket per interface, all sent before any answer is awaited.
        std::vector<std::pair<std::unique_ptr<CUdpSocket>, SHostInterface>> sockets;
        // An interface that cannot open or send is left out and the others go on. If none is left,
        // the pass ends without waiting.
        for (const auto& i : interfaces) {
            auto socket = std::make_unique<CUdpSocket>();
            CString error;
            if (!socket->open(i.ip, error) ||
                !socket->sendTo(0xFFFFFFFFu, kGvcpPort, discoveryCommand(request, false), i.index, error)) {
                fault("send:" + i.name, "discovery on " + i.name + ": " + error);
                continue;
            }
            sockets.emplace_back(std::move(socket), i);
        }
        // Interfaces are read in turn until the deadline; answers wait in their sockets meanwhile.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        // A full pass stops reading: collect returns at once then, and the loop would spin.
        while (!sockets.empty() && answers.size() < kMaxAnswersPerPass && std::chrono::steady_clock::now() < until) {
            for (auto& s : sockets) {
                // Each interface gets up to 20 ms per turn, so with three of them a quiet round
                // takes about 60 ms and none is starved. The slice is clipped to the common
                // deadline; once that has passed, the remaining collect calls return at once.
                const auto slice = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
                collect(*s.first, request, s.second, 0, answers, slice);
            }
        }
    } else {
        setLastError(eErrInvalidArg, "unknown discovery mode");
        return false;
    }
    std::set<CString> seen;
    for (const SAnswer& a : answers) {
        // Filtered before deviceFor, so devices of other makers take neither a key nor a place in
        // the map.
        if (!anyVendor && !iequals(a.ack.manufacturer, vendor))
            continue;
        if (auto device = deviceFor(a, seen))
            out.push_back(device);
    }
    return true;
}

std::shared_ptr<Backend::IDevice> CGigEBackend::deviceByKey(const CString& key)
{
    // The lock covers the lookup only; the returned pointer keeps the device alive even if the map
    // forgets it later.
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_devices.find(key);
    return it == m_devices.end() ? nullptr : it->second;
}

// The module's entry points.

bool setInterfaces(const CString& setting, CString* error)
{
    auto& backend = instance();
    // The setting is stored before it is checked and stays in force when false is returned: every
    // pass selects the interfaces anew, so one that appears later is used from then on. Empty text
    // turns discovery off but keeps the known devices.
    backend->setSetting(setting);
    if (setting.empty())
        return true;
    TVector<CString> missing;
    const auto found = selectInterfaces(setting, &missing);
    LOG_INFO("GigE Vision transport on for \"%s\" (%zu interface(s) now)", setting.c_str(), found.size());
    if (!missing.empty()) {
        // The names are joined by spaces: with eth1 and eth2 missing the text is "no such
        // interface: eth1 eth2". `error` may be null.
        if (error) {
            *error = "no such interface:";
            for (const auto& m : missing)
                *error += " " + m;
        }
        return false;
    }
    return true;
}

CString interfaces() { return instance()->setting(); }

// Clamped to 50..10000 ms: 0 becomes 50 and 60000 becomes 10000.
void setDiscoveryTimeout(uint32_t ms) { instance()->timeoutMs = std::min<uint32_t>(std::max<uint32_t>(ms, 50), 10000); }

void setTiming(uint32_t watchIntervalMs, uint32_t lostAfterMs, uint32_t callBoundMs)
{
    // Starts from the current timing so that the silence limit, which has its own setter, is kept.
    SLinkTiming t = linkTiming();
    t.watchIntervalMs = watchIntervalMs;
    t.lostAfterMs = lostAfterMs;
    t.callBoundMs = callBoundMs;
    setLinkTiming(t);
}

void setSilence(uint32_t ms)
{
    // Changes the silence limit alone; the three values of setTiming are carried over.
    SLinkTiming t = linkTiming();
    t.streamSilentMs = ms;
    setLinkTiming(t);
}

void setMemoryLimit(uint64_t bytes) { CStreamMemory::instance().setLimit(bytes); }

// Filled by position, so the order here must follow the struct's fields. The functions have
// internal linkage and are reached from outside through this table.
const SGigEModuleEntry kEntry = {kGigEModuleVersion, &setInterfaces, &interfaces, &setDiscoveryTimeout, &setTiming,
                                 &setSilence, &setMemoryLimit};

} // namespace
} // namespace GigE
} // namespace GenICam
} // namespace Corvan

// C linkage keeps the exported name unmangled, so it can be looked up by its plain text. The table
// is static: the caller must not free it, and the pointer holds as long as the module is loaded.
extern "C" OSTRAKAM_GIGE_API const Corvan::GenICam::GigE::SGigEModuleEntry* ostrakam_gige_entry()
{
    return &Corvan::GenICam::GigE::kEntry;
}
