// GVCP packets this transport writes and reads itself: discovery, force-IP and
// the event channel. Everything read from the wire is bounds-checked here.
#pragma once

#include "Bootstrap.h"
#include "Ostrakam/Defs.h"

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

constexpr uint16_t kGvcpPort = 3956;
constexpr uint8_t kGvcpKey = 0x42;
constexpr uint8_t kFlagAckRequired = 0x01;
constexpr uint8_t kFlagBroadcastAck = 0x10;

enum : uint16_t {
    kCmdDiscovery = 0x0002,
    kAckDiscovery = 0x0003,
    kCmdForceIp = 0x0004,
    kAckForceIp = 0x0005,
    kCmdEvent = 0x00C0,
    kAckEvent = 0x00C1,
    kCmdEventData = 0x00C2,
    kCmdReadReg = 0x0080,
    kAckReadReg = 0x0081,
    kAckEventData = 0x00C3,
};

constexpr uint32_t kDiscoveryAckLength = 0xF8;
constexpr uint32_t kForceIpLength = 0x38;
constexpr std::size_t kMaxGvcpPacket = 576;

// What a discovery answer says about a device.
struct SDiscoveryAck {
    uint16_t versionMajor = 0, versionMinor = 0;
    uint32_t deviceMode = 0;
    uint8_t mac[6] = {};
    uint32_t ipConfigOptions = 0, ipConfigCurrent = 0;
    uint32_t ip = 0, mask = 0, gateway = 0; // host byte order
    CString manufacturer, model, version, manufacturerInfo, serial, userName;
};

// An event of the message channel.
struct SEvent {
    uint16_t eventId = 0;
    uint16_t streamChannel = 0;
    uint64_t blockId = 0;
    uint64_t timeStamp = 0;
    TVector<uint8_t> data; // EVENTDATA payload only
};

TVector<uint8_t> discoveryCommand(uint16_t requestId, bool broadcastAck);
// Force-IP command for the device of `mac`; addresses in host byte order.
TVector<uint8_t> forceIpCommand(uint16_t requestId, const uint8_t mac[6], uint32_t ip, uint32_t mask, uint32_t gateway);
// Read of one 32-bit register; the answer's value through parseReadRegAck.
TVector<uint8_t> readRegCommand(uint16_t requestId, uint32_t address);
bool parseReadRegAck(const uint8_t* data, std::size_t length, uint16_t requestId, uint32_t& value, uint16_t& status);
TVector<uint8_t> eventAck(uint16_t answer, uint16_t ackId);

// Acknowledge header check: false when the packet is not an answer `answer` to `requestId`.
// `status` receives the device's status code (0 = success).
bool parseAckHeader(const uint8_t* data, std::size_t length, uint16_t answer, uint16_t requestId, uint16_t& status,
                    uint16_t& payloadLength);
// Discovery answer; `error` says what was wrong with a refused packet.
bool parseDiscoveryAck(const uint8_t* data, std::size_t length, uint16_t requestId, SDiscoveryAck& out, CString& error);
// Event or event-data command; `ackRequired` and `requestId` for the answer. A packet may
// carry several events (EVENT_CMD); at most `maxEvents` are taken.
bool parseEventCommand(const uint8_t* data, std::size_t length, TVector<SEvent>& out, bool& ackRequired,
                       uint16_t& command, uint16_t& requestId, CString& error);

// Text helpers for identities.
CString ipText(uint32_t hostOrder);
bool parseIp(const CString& text, uint32_t& hostOrder);
CString macText(const uint8_t mac[6]);
// A MAC address one device may own: not all zeros, not broadcast, not a group address.
bool macIsUnicast(const uint8_t mac[6]);
// Why a discovery answer's address cannot be a device's, or empty: `from` sent it and
// `iface` received it (addresses in host byte order).
CString discoveryAddressFault(uint32_t claimed, uint32_t from, bool loopbackInterface);
bool parseMac(const CString& text, uint8_t mac[6]);
// A fixed-size text field of a packet: up to the first zero, printable ASCII kept, the
// rest replaced by '?'; `replaced` tells whether anything was.
CString fieldText(const uint8_t* field, std::size_t size, bool* replaced = nullptr);
// IP configuration text from the current-configuration bits ("Persistent, DHCP, LLA").
CString ipConfigText(uint32_t current);

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
