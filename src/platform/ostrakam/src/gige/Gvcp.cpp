/*
 * Builds and takes apart the GVCP packets used for discovery, force-IP, register reads and events,
 * and turns IP and MAC addresses into text and back. The functions keep no shared state: builders
 * return a byte vector, parsers fill their reference arguments and return a bool. Outgoing
 * commands start from one helper that lays out the 8-byte header. Answers go through
 * parseAckHeader first, and the payload may be read only after it has accepted the packet. Event
 * commands come from the device, so parseEventCommand checks their header itself and returns the
 * request id that eventAck needs.
 */
#include "Gvcp.h"

#include "ByteOrder.h"

#include <cstdio>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {

// The length field counts the payload only, not the 8 header bytes. The payload starts zeroed, so
// whatever a caller does not fill in goes out as zero.
TVector<uint8_t> command(uint8_t flags, uint16_t cmd, uint16_t payload, uint16_t requestId)
{
    TVector<uint8_t> b(8 + payload, 0);
    b[0] = kGvcpKey;
    b[1] = flags;
    putBe16(b.data() + 2, cmd);
    putBe16(b.data() + 4, payload);
    putBe16(b.data() + 6, requestId);
    return b;
}
} // namespace

TVector<uint8_t> discoveryCommand(uint16_t requestId, bool broadcastAck)
{
    return command(uint8_t(kFlagAckRequired | (broadcastAck ? kFlagBroadcastAck : 0)), kCmdDiscovery, 0, requestId);
}

TVector<uint8_t> forceIpCommand(uint16_t requestId, const uint8_t mac[6], uint32_t ip, uint32_t mask, uint32_t gateway)
{
    TVector<uint8_t> b = command(kFlagAckRequired, kCmdForceIp, kForceIpLength, requestId);
    uint8_t* p = b.data() + 8;
    // The MAC is split as in the discovery answer: its first two bytes end one 32-bit word and the
    // other four fill the next.
    p[2] = mac[0];
    p[3] = mac[1];
    std::memcpy(p + 4, mac + 2, 4);
    // The last of these writes ends at 0x34 + 4 = 0x38, exactly kForceIpLength; another field
    // behind it needs a larger payload.
    putBe32(b.data() + 8 + 0x14, ip);
    putBe32(b.data() + 8 + 0x24, mask);
    putBe32(b.data() + 8 + 0x34, gateway);
    return b;
}

TVector<uint8_t> readRegCommand(uint16_t requestId, uint32_t address)
{
    TVector<uint8_t> b = command(kFlagAckRequired, kCmdReadReg, 4, requestId);
    putBe32(b.data() + 8, address);
    return b;
}

bool parseReadRegAck(const uint8_t* data, std::size_t length, uint16_t requestId, uint32_t& value, uint16_t& status)
{
    uint16_t payload = 0;
    if (!parseAckHeader(data, length, kAckReadReg, requestId, status, payload))
        return false;
    // An answer with an error status still counts as parsed, but `value` is left untouched:
    // callers must look at `status` before using it.
    if (status != 0)
        return true;
    // The header check only proves that the declared payload fits the packet, not that it holds a
    // register.
    if (payload < 4)
        return false;
    value = be32(data + 8);
    return true;
}

TVector<uint8_t> eventAck(uint16_t answer, uint16_t ackId)
{
    // Status and payload length stay zero: success, with nothing behind the header.
    TVector<uint8_t> b(8, 0);
    putBe16(b.data() + 2, answer);
    putBe16(b.data() + 6, ackId);
    return b;
}

bool parseAckHeader(const uint8_t* data, std::size_t length, uint16_t answer, uint16_t requestId, uint16_t& status,
                    uint16_t& payloadLength)
{
    if (!data || length < 8)
        return false;
    if (be16(data + 2) != answer || be16(data + 6) != requestId)
        return false;
    status = be16(data);
    payloadLength = be16(data + 4);
    // A packet longer than declared is accepted, a shorter one is not: with 12 bytes received, a
    // length field of 4 passes and 5 fails. `status` and `payloadLength` are already written when
    // this fails.
    return std::size_t(payloadLength) + 8 <= length;
}

CString fieldText(const uint8_t* field, std::size_t size, bool* replaced)
{
    CString out;
    bool bad = false;
    // The size test comes first because a text filling its whole field has no terminating zero.
    for (std::size_t i = 0; i < size && field[i]; ++i) {
        const uint8_t c = field[i];
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
        } else {
            out.push_back('?');
            bad = true;
        }
    }
    if (replaced)
        *replaced = bad;
    return out;
}

// On failure `out` is untouched and `error` gives the reason. On success `error` may still be set,
// as a warning about the texts, so the return value decides, not an empty `error`.
bool parseDiscoveryAck(const uint8_t* data, std::size_t length, uint16_t requestId, SDiscoveryAck& out, CString& error)
{
    uint16_t status = 0, payload = 0;
    if (!parseAckHeader(data, length, kAckDiscovery, requestId, status, payload)) {
        error = "not a discovery answer to this request, or its length field exceeds the packet";
        return false;
    }
    if (status != 0) {
        error = "discovery answer with status " + std::to_string(status);
        return false;
    }
    // This one test covers all the fixed offsets below: the last field ends at 0xE8 + 16 = 0xF8.
    if (payload < kDiscoveryAckLength) {
        error = "discovery answer of " + std::to_string(payload) + " bytes, " + std::to_string(kDiscoveryAckLength) +
                " expected";
        return false;
    }
    const uint8_t* p = data + 8;
    out.versionMajor = be16(p);
    out.versionMinor = be16(p + 2);
    out.deviceMode = be32(p + 4);
    out.mac[0] = p[0x0A];
    out.mac[1] = p[0x0B];
    std::memcpy(out.mac + 2, p + 0x0C, 4);
    out.ipConfigOptions = be32(p + 0x10);
    out.ipConfigCurrent = be32(p + 0x14);
    out.ip = be32(p + 0x24);
    out.mask = be32(p + 0x34);
    out.gateway = be32(p + 0x44);
    bool r1 = false, r2 = false, r3 = false, r4 = false, r5 = false, r6 = false;
    out.manufacturer = fieldText(p + 0x48, 32, &r1);
    out.model = fieldText(p + 0x68, 32, &r2);
    out.version = fieldText(p + 0x88, 32, &r3);
    out.manufacturerInfo = fieldText(p + 0xA8, 48, &r4);
    out.serial = fieldText(p + 0xD8, 16, &r5);
    out.userName = fieldText(p + 0xE8, 16, &r6);
    if (r1 || r2 || r3 || r4 || r5 || r6)
        error = "discovery answer texts held unprintable bytes (replaced by '?')";
    return true;
}

bool parseEventCommand(const uint8_t* data, std::size_t length, TVector<SEvent>& out, bool& ackRequired,
                       uint16_t& command, uint16_t& requestId, CString& error)
{
    // Emptied first, so events of an earlier packet never remain. When a later item is refused,
    // the ones already read stay in `out` although the result is false.
    out.clear();
    if (!data || length < 8 || data[0] != kGvcpKey) {
        error = "not a GVCP command";
        return false;
    }
    const uint8_t flags = data[1];
    command = be16(data + 2);
    const std::size_t payload = be16(data + 4);
    requestId = be16(data + 6);
    ackRequired = (flags & kFlagAckRequired) != 0;
    // In an event command this bit selects the longer items with 64-bit block ids; in a discovery
    // command the same bit value is kFlagBroadcastAck.
    const bool extended = (flags & 0x10) != 0;
    if (command != kCmdEvent && command != kCmdEventData) {
        error = "GVCP command " + std::to_string(command) + " is not an event";
        return false;
    }
    if (payload + 8 > length) {
        error = "event length field " + std::to_string(payload) + " exceeds the packet";
        return false;
    }
    const uint8_t* p = data + 8;
    const std::size_t itemHeader = extended ? 24 : 16;
    std::size_t at = 0;
    constexpr std::size_t kMaxEventsPerPacket = 64;
    // Without the extended flag, 40 payload bytes give events at 0 and 16; a third would need 48,
    // so the last 8 bytes are ignored.
    while (at + itemHeader <= payload && out.size() < kMaxEventsPerPacket) {
        SEvent e;
        std::size_t size = itemHeader;
        if (extended) {
            size = be16(p + at);
            // A size below the item header would let `at` stand still or land inside the same
            // item; one past the payload would lead the next read outside it.
            if (size < itemHeader || at + size > payload) {
                error = "event item size " + std::to_string(size) + " outside the packet";
                return false;
            }
            e.eventId = be16(p + at + 2);
            e.streamChannel = be16(p + at + 4);
            e.blockId = be64(p + at + 8);
            e.timeStamp = be64(p + at + 16);
        } else {
            e.eventId = be16(p + at + 2);
            e.streamChannel = be16(p + at + 4);
            e.blockId = be16(p + at + 6);
            e.timeStamp = be64(p + at + 8);
        }
        if (command == kCmdEventData) {
            // One event; its data runs to the end of the payload.
            const std::size_t dataStart = at + itemHeader;
            e.data.assign(p + dataStart, p + payload);
            out.push_back(std::move(e));
            return true;
        }
        out.push_back(std::move(e));
        at += size;
    }
    if (out.empty()) {
        error = "event packet without a complete event";
        return false;
    }
    return true;
}

CString ipText(uint32_t a)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return buf;
}

bool parseIp(const CString& text, uint32_t& out)
{
    unsigned v[4];
    char tail = 0;
    // `tail` catches anything after the fourth number: the count becomes 5 and the text is
    // refused.
    if (text.size() > 15 || std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return false;
    for (unsigned x : v)
        if (x > 255)
            return false;
    for (char c : text)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    out = (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
    return true;
}

CString macText(const uint8_t m[6])
{
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return buf;
}

bool macIsUnicast(const uint8_t m[6])
{
    bool zero = true;
    for (int i = 0; i < 6; ++i)
        zero = zero && m[i] == 0;
    return !zero && (m[0] & 0x01) == 0; // the group bit covers broadcast as well
}

CString discoveryAddressFault(uint32_t claimed, uint32_t from, bool loopbackInterface)
{
    // The claimed address is judged on its own first, so a multicast claim is reported as such and
    // not as a mismatch with the sender.
    if (claimed == 0)
        return "it claims the address 0.0.0.0";
    if (claimed == 0xFFFFFFFFu)
        return "it claims the broadcast address";
    if ((claimed >> 28) == 0xE)
        return "it claims the multicast address " + ipText(claimed);
    if ((claimed >> 24) == 127 && !loopbackInterface)
        return "it claims the loopback address " + ipText(claimed) + " on a network interface";
    if (claimed != from)
        return "it claims the address " + ipText(claimed) + " but was sent from " + ipText(from);
    return CString();
}

bool parseMac(const CString& text, uint8_t mac[6])
{
    unsigned v[6];
    char tail = 0;
    // 17 characters is the length macText writes, so its output reads back. `mac` is untouched on
    // failure.
    if (text.size() != 17 || std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                                         &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = uint8_t(v[i]);
    return true;
}

// Bits other than these three are ignored: 0x5 gives "Persistent, LLA", 0 an empty text.
CString ipConfigText(uint32_t current)
{
    CString out;
    auto add = [&](const char* t) {
        if (!out.empty())
            out += ", ";
        out += t;
    };
    if (current & 0x1)
        add("Persistent");
    if (current & 0x2)
        add("DHCP");
    if (current & 0x4)
        add("LLA");
    return out;
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
