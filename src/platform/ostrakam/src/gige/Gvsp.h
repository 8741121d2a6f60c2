// GVSP (the GigE Vision stream protocol) read by this transport itself: packet parsing
// and the assembly of blocks into frame buffers. No sockets and no logging here, so the
// whole path from datagram to frame can be fed packets directly (tests, fuzzing).
//
// Everything read from the wire is outside input: a packet that does not fit the block
// being received is counted by kind and dropped; memory is the buffers handed in by the
// buffer source plus a fixed packet map per block in flight, whatever arrives.
#pragma once

#include "Bootstrap.h"
#include "Ostrakam/Defs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Corvan {
namespace GenICam {
namespace GigE {

enum : uint8_t { kGvspLeader = 1, kGvspTrailer = 2, kGvspPayload = 3 };
enum : uint16_t {
    kGvspPayloadImage = 0x0001,
    kGvspPayloadChunkData = 0x0004,
    kGvspPayloadChunkDataOld = 0x0005,
    kGvspPayloadJpeg = 0x0006,
    kGvspExtendedChunk = 0x4000, // image followed by chunks
};
constexpr uint16_t kCmdPacketResend = 0x0040;
constexpr std::size_t kIpUdpOverhead = 28;
constexpr std::size_t kGvspHeader = 8, kGvspExtendedHeader = 20;

struct SGvspHeader {
    uint16_t status = 0;
    uint64_t blockId = 0;
    uint32_t packetId = 0;
    uint8_t format = 0;
    bool extended = false;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;
};
// False when the datagram is too short for its header.
bool parseGvspHeader(const uint8_t* data, std::size_t size, SGvspHeader& out);

struct SGvspLeader {
    uint16_t payloadType = 0; // without the extended-chunk bit
    bool chunks = false;      // chunk data follows (or is) the payload
    uint64_t timestamp = 0;   // device ticks
    bool hasImage = false;
    uint32_t pixelFormat = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
    uint16_t paddingX = 0, paddingY = 0;
    // JPEG: the whole block is the compressed image; its size is what arrived.
    bool jpeg = false;
    uint32_t jpegFlags = 0;        // bit 31: the colour space field is valid
    uint64_t tickFrequency = 0;    // the leader's own timestamp frequency (0: not given)
    uint32_t dataFormat = 0;       // 0 JPEG; other codes are kept as sent
};
// False for a leader too short for its payload type or of a type not served (image,
// chunk data, JPEG).
bool parseGvspLeader(const uint8_t* body, std::size_t size, SGvspLeader& out);

// A packet-resend request (GVCP PACKETRESEND_CMD) for packets first..last of a block.
TVector<uint8_t> packetResendCommand(uint16_t requestId, uint64_t blockId, uint32_t first, uint32_t last, bool extended);

// Why a packet was dropped.
enum class EGvspDrop : int {
    Malformed,      // shorter than its header or its leader / trailer
    UnknownFormat,  // packet format other than leader, payload, trailer
    UnknownPayload, // leader of a payload type not served
    NoLeader,       // payload or trailer of a block with no leader received
    OutOfRange,     // packet id past what the buffer can hold
    TooLarge,       // payload longer than a packet carries or past the buffer's end
    Duplicate,      // packet or leader already received
    Status,         // the device marked the packet as an error
    Count
};
const char* gvspDropName(EGvspDrop kind);

struct SGvspCounters {
    uint64_t framesCompleted = 0;
    uint64_t framesIncomplete = 0;
    uint64_t framesLost = 0;     // blocks skipped between leaders
    uint64_t framesNoBuffer = 0; // leaders that found no free buffer
    uint64_t packets = 0;        // datagrams fed in
    uint64_t bytes = 0;          // their size
    uint64_t packetsMissing = 0; // never arrived in a frame given up
    uint64_t packetsRequested = 0;
    uint64_t packetsResent = 0;  // arrived after being asked for again
    uint64_t resendRequests = 0; // PACKETRESEND commands sent
    uint64_t resendsHeld = 0;    // ranges not asked for: the requests of the second were used up
    std::array<uint64_t, std::size_t(EGvspDrop::Count)> dropped{};
    uint64_t droppedTotal() const;
};

struct SGvspFrame {
    uint64_t blockId = 0;
    SGvspLeader leader;
    std::unique_ptr<TVector<uint8_t>> buffer; // the payload; `size` bytes of it hold data
    std::size_t size = 0;
    bool complete = false;
    uint32_t missing = 0; // packets missing in an incomplete frame
};

// Resend requests a second, shared by every stream that holds it: one budget for all
// cameras of the process, so that many streams with loss do not flood the network.
class CResendBudget {
public:
    explicit CResendBudget(uint32_t perSecond);
    // The process's budget (500 a second), shared by the streams of every camera.
    static std::shared_ptr<CResendBudget> global();
    // One request at `nowNs` (a monotonic clock all holders share), false when used up.
    bool take(int64_t nowNs);
    uint32_t perSecond() const { return m_perSecond; }

private:
    const uint32_t m_perSecond;
    std::mutex m_lock;
    double m_tokens = 0; // a bucket of a tenth of a second's worth, refilled as time passes
    int64_t m_at = 0;
};

class CGvspAssembler {
public:
    struct SConfig {
        uint32_t packetSize = 1500;     // the stream channel's packet size (IP header included)
        std::size_t bufferSize = 0;     // bytes of each buffer
        uint32_t inFlight = 2;          // blocks received at once
        // Whether missing packets are asked for: only when the device serves PACKETRESEND
        // (its GVCP capability register says so), in the extended-id form only where served.
        bool resend = true;
        bool extendedResend = true;
        int64_t resendDelayNs = 20000000;   // before asking again for the same packets
        uint32_t resendRetries = 2;         // requests for a packet after its first one
        uint32_t resendPerSecond = 500;     // requests of all blocks together, without `budget`
        // A budget shared with other streams (CResendBudget::global() for cameras); null:
        // one of the assembler's own at resendPerSecond.
        std::shared_ptr<CResendBudget> budget;
        int64_t frameTimeoutNs = 200000000; // without a packet, a block is given up
    };
    // A free buffer with room (capacity) for bufferSize bytes, or null when none is free. Its
    // size grows as packets fill it; what it held before is kept (a frame's bytes are only
    // those up to the furthest packet written).
    using BufferSource = std::function<std::unique_ptr<TVector<uint8_t>>()>;
    // Called with each finished frame (complete or given up); the buffer goes with it.
    using FrameSink = std::function<void(SGvspFrame&&)>;
    using ResendRequest = std::function<void(uint64_t blockId, uint32_t first, uint32_t last, bool extended)>;
    // Called once per dropped packet (the counters have it too).
    using DropSink = std::function<void(EGvspDrop kind, const SGvspHeader& header)>;

    CGvspAssembler(const SConfig& config, BufferSource buffers, FrameSink sink, ResendRequest resend = {},
                   DropSink drops = {});
    ~CGvspAssembler();

    void packet(const uint8_t* data, std::size_t size, int64_t nowNs);
    // Resend requests and time-outs; call every few milliseconds.
    void tick(int64_t nowNs);
    // Gives up every block in flight (stop).
    void flush();
    // A block is in flight (its packets, time-outs or resends may come due).
    bool busy() const;
    const SGvspCounters& counters() const { return m_counters; }
    const SConfig& config() const { return m_config; }
    // Data bytes a payload packet carries with the given header.
    std::size_t packetPayload(bool extended) const;
    // Packet ids a buffer can hold (leader 0, payload 1..n, trailer n+1).
    uint32_t maxPacketId(bool extended) const { return m_maxPacketId[extended]; }

private:
    struct Slot;
    Slot* find(uint64_t blockId);
    void openBlock(const SGvspHeader& h, int64_t now);
    void payload(Slot& s, const SGvspHeader& h, int64_t now);
    void trailer(Slot& s, const SGvspHeader& h, int64_t now);
    // Asks for the missing packets from..upTo: those never asked for, and with `retry` those
    // asked for fewer than 1 + resendRetries times. Each range one request, within the cap.
    void requestMissing(Slot& s, uint32_t from, uint32_t upTo, bool retry, int64_t now);
    bool mayAsk(const Slot& s) const;
    bool takeRequest(int64_t now);
    void finish(Slot& s, bool complete);
    void drop(EGvspDrop kind, const SGvspHeader& h);
    bool recentlyFinished(uint64_t blockId) const;

    SConfig m_config;
    std::array<uint32_t, 2> m_maxPacketId{}; // by header form (standard, extended)
    BufferSource m_buffers;
    FrameSink m_sink;
    ResendRequest m_resend;
    DropSink m_drops;
    TVector<std::unique_ptr<Slot>> m_slots;
    std::array<uint64_t, 16> m_finished{}; // block ids finished lately (late and resent packets)
    std::size_t m_finishedNext = 0;
    uint64_t m_lastLeader = 0;
    bool m_haveLeader = false;
    uint64_t m_sequence = 0; // age of the slots
    std::shared_ptr<CResendBudget> m_budget;
    SGvspCounters m_counters;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
