/*
 * Puts image frames back together from GVSP packets and asks the device again for packets that
 * went missing. A leader opens a block in a free slot with a buffer from the buffer source,
 * payload packets are copied to the place their id gives, and the trailer tells how many there
 * should be. A block leaves through finish, which hands the frame to the sink as complete or
 * incomplete. The caller feeds packet() and must also call tick() regularly, since retries and
 * timeouts happen only there, with `now` in nanoseconds from the same clock. The assembler takes
 * no lock, so its calls must not overlap; only the resend budget may be shared between threads.
 */
#include "Gvsp.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
constexpr uint8_t kReceived = 0xFF; // packet map: 0 not asked for, 1..n asked for n times
// Ranges beyond this wait for a later tick, which keeps one badly damaged block from sending an
// endless burst.
constexpr uint32_t kMaxRangesPerRequest = 32;
constexpr uint64_t kLostWindow = 64; // block gaps up to this are frames lost; larger ones a resync
} // namespace

bool parseGvspHeader(const uint8_t* data, std::size_t size, SGvspHeader& out)
{
    // Reset before any check, so a refused packet still leaves a defined header for the drop sink.
    out = SGvspHeader();
    if (!data || size < kGvspHeader)
        return false;
    out.status = be16(data);
    out.extended = (data[4] & 0x80) != 0;
    out.format = data[4] & 0x0F;
    if (out.extended) {
        if (size < kGvspExtendedHeader)
            return false;
        out.blockId = be64(data + 8);
        out.packetId = be32(data + 16);
        // `body` points into the caller's packet and is valid only as long as that memory is.
        out.body = data + kGvspExtendedHeader;
        out.bodySize = size - kGvspExtendedHeader;
    } else {
        out.blockId = be16(data + 2);
        out.packetId = be24(data + 5);
        out.body = data + kGvspHeader;
        out.bodySize = size - kGvspHeader;
    }
    return true;
}

// Fills the leader as far as its payload type allows; `hasImage` tells whether the geometry fields
// were read. Twelve bytes reach through the timestamp, which is read for every type.
bool parseGvspLeader(const uint8_t* body, std::size_t size, SGvspLeader& out)
{
    out = SGvspLeader();
    if (!body || size < 12)
        return false;
    const uint16_t raw = be16(body + 2);
    out.chunks = (raw & kGvspExtendedChunk) != 0;
    out.payloadType = uint16_t(raw & ~kGvspExtendedChunk);
    out.timestamp = be64(body + 4);
    switch (out.payloadType) {
    case kGvspPayloadChunkData:
        out.chunks = true;
        // This type carries no geometry here, so the 36-byte check below does not apply to it.
        return true;
    case kGvspPayloadChunkDataOld:
        out.chunks = true;
        // The older chunk type goes on to the image fields, like a plain image.
        break;
    case kGvspPayloadImage: break;
    case kGvspPayloadJpeg:
        // Flags, timestamp tick frequency, data format; the size is the block's.
        if (size < 28)
            return false;
        out.jpeg = true;
        out.jpegFlags = be32(body + 12);
        out.tickFrequency = be64(body + 16);
        out.dataFormat = be32(body + 24);
        return true;
    default: return false;
    }
    if (size < 36)
        return false;
    out.hasImage = true;
    out.pixelFormat = be32(body + 12);
    out.width = be32(body + 16);
    out.height = be32(body + 20);
    out.offsetX = be32(body + 24);
    out.offsetY = be32(body + 28);
    out.paddingX = be16(body + 32);
    out.paddingY = be16(body + 34);
    return true;
}

// Asks for packets `first` to `last`, both included. The standard form has room for 16 bits of
// block id and 24 bits of packet id; the extended one carries 64 and 32 bits, with the block id
// moved behind the packet ids.
TVector<uint8_t> packetResendCommand(uint16_t requestId, uint64_t blockId, uint32_t first, uint32_t last, bool extended)
{
    const uint16_t length = extended ? 20 : 12;
    TVector<uint8_t> b(8 + length, 0);
    b[0] = 0x42;
    b[1] = extended ? 0x10 : 0x00; // no acknowledge: the answer is the packets themselves
    putBe16(&b[2], kCmdPacketResend);
    putBe16(&b[4], length);
    putBe16(&b[6], requestId);
    uint8_t* p = b.data() + 8;
    putBe16(p, 0); // stream channel
    if (extended) {
        putBe32(p + 4, first);
        putBe32(p + 8, last);
        putBe32(p + 12, uint32_t(blockId >> 32));
        putBe32(p + 16, uint32_t(blockId));
    } else {
        putBe16(p + 2, uint16_t(blockId));
        putBe32(p + 4, first & 0xFFFFFF);
        putBe32(p + 8, last & 0xFFFFFF);
    }
    return b;
}

const char* gvspDropName(EGvspDrop kind)
{
    switch (kind) {
    case EGvspDrop::Malformed: return "malformed packets";
    case EGvspDrop::UnknownFormat: return "packets of an unknown format";
    case EGvspDrop::UnknownPayload: return "leaders of a payload type not served";
    case EGvspDrop::NoLeader: return "packets of a block without leader";
    case EGvspDrop::OutOfRange: return "packet ids out of range";
    case EGvspDrop::TooLarge: return "packets past the buffer";
    case EGvspDrop::Duplicate: return "duplicate or late packets";
    case EGvspDrop::Status: return "packets the device marked as errors";
    // Not a kind of its own, so it shares the fallback name below.
    case EGvspDrop::Count: break;
    }
    return "packets";
}

uint64_t SGvspCounters::droppedTotal() const
{
    uint64_t n = 0;
    for (uint64_t d : dropped)
        n += d;
    return n;
}

// ---------------------------------------------------------------------------

struct CGvspAssembler::Slot {
    // A free slot has a `state` map of zeros only; finish restores that, and openBlock relies on
    // it.
    bool used = false;
    uint64_t blockId = 0;
    bool extended = false;
    SGvspLeader leader;
    // Owned by the slot from openBlock until finish moves it into the frame.
    std::unique_ptr<TVector<uint8_t>> buffer;
    TVector<uint8_t> state; // per packet id
    uint32_t highest = 0;   // highest payload packet id received
    uint32_t received = 0;  // payload packets received
    uint32_t trailerId = 0; // 0 until the trailer came
    std::size_t end = 0;    // end of the furthest payload written
    // `lastPacket` moves with accepted packets only, so duplicates do not put off the timeout;
    // `lastRequest` paces the retries.
    int64_t lastPacket = 0, lastRequest = 0;
    bool held = false; // a range not asked for: the cap was reached
    // Taken from m_sequence on opening: the smallest value is the oldest block.
    uint64_t age = 0;
};

CGvspAssembler::CGvspAssembler(const SConfig& config, BufferSource buffers, FrameSink sink, ResendRequest resend,
                               DropSink drops)
    : m_config(config), m_buffers(std::move(buffers)), m_sink(std::move(sink)), m_resend(std::move(resend)),
      m_drops(std::move(drops))
{
    // Smallest packet a stream channel may use: an IP packet of 576 bytes.
    m_config.packetSize = std::max<uint32_t>(m_config.packetSize, 576);
    m_config.packetSize = std::min<uint32_t>(m_config.packetSize, 65535);
    m_config.inFlight = std::max<uint32_t>(1, std::min<uint32_t>(m_config.inFlight, 8));
    // At most 9 requests per packet then, so the count in the packet map cannot reach kReceived.
    m_config.resendRetries = std::min<uint32_t>(m_config.resendRetries, 8);
    m_config.resendPerSecond = std::min<uint32_t>(m_config.resendPerSecond, 100000);
    m_config.resendDelayNs = std::max<int64_t>(m_config.resendDelayNs, 1000000);
    // A shared budget replaces the configured rate; without one the assembler gets a budget of its
    // own.
    m_budget = m_config.budget ? m_config.budget : std::make_shared<CResendBudget>(m_config.resendPerSecond);
    // All ones and not zero, or a fresh list would already contain block id 0.
    m_finished.fill(~uint64_t(0));
    for (bool extended : {false, true}) {
        const std::size_t chunk = packetPayload(extended);
        // The payload packets a full buffer takes, rounded up, plus one id for the trailer: 2500
        // bytes in chunks of 1000 make 3 payload packets and a highest id of 4.
        m_maxPacketId[extended] = uint32_t((m_config.bufferSize + chunk - 1) / chunk + 1);
    }
    // The extended header is the longer one, so its chunks are smaller and its ids reach higher; a
    // map of that size serves both kinds of block.
    const std::size_t states = std::size_t(maxPacketId(true)) + 1;
    for (uint32_t i = 0; i < m_config.inFlight; ++i) {
        m_slots.emplace_back(new Slot);
        m_slots.back()->state.assign(states, 0);
    }
}

// Defined here because Slot is a complete type only in this file. Open blocks are not delivered on
// destruction; call flush first if they matter.
CGvspAssembler::~CGvspAssembler() = default;

std::size_t CGvspAssembler::packetPayload(bool extended) const
{
    // packetSize includes the IP and UDP headers, so they are taken off along with the GVSP
    // header.
    return m_config.packetSize - kIpUdpOverhead - (extended ? kGvspExtendedHeader : kGvspHeader);
}

CGvspAssembler::Slot* CGvspAssembler::find(uint64_t blockId)
{
    for (auto& s : m_slots)
        if (s->used && s->blockId == blockId)
            return s.get();
    return nullptr;
}

bool CGvspAssembler::recentlyFinished(uint64_t blockId) const
{
    return std::find(m_finished.begin(), m_finished.end(), blockId) != m_finished.end();
}

void CGvspAssembler::drop(EGvspDrop kind, const SGvspHeader& h)
{
    // Counted even when no drop sink is set.
    ++m_counters.dropped[std::size_t(kind)];
    if (m_drops)
        m_drops(kind, h);
}

// Every packet counts in the totals, refused ones too. Only a leader can open a block: without it
// there is neither a slot nor a buffer to write to.
void CGvspAssembler::packet(const uint8_t* data, std::size_t size, int64_t now)
{
    ++m_counters.packets;
    m_counters.bytes += size;
    SGvspHeader h;
    if (!parseGvspHeader(data, size, h))
        return drop(EGvspDrop::Malformed, h);
    if (h.status & 0x8000) // error statuses; 0x0100 marks a packet sent again
        return drop(EGvspDrop::Status, h);
    switch (h.format) {
    case kGvspLeader:
        // The finished list matters as much as the open slots: a repeated leader would otherwise
        // open a delivered block a second time.
        if (find(h.blockId) || recentlyFinished(h.blockId))
            return drop(EGvspDrop::Duplicate, h);
        if (h.packetId != 0)
            return drop(EGvspDrop::OutOfRange, h);
        return openBlock(h, now);
    case kGvspPayload:
    case kGvspTrailer: {
        Slot* s = find(h.blockId);
        if (!s)
            return drop(recentlyFinished(h.blockId) ? EGvspDrop::Duplicate : EGvspDrop::NoLeader, h);
        // The two header forms have different chunk sizes, so mixing them within a block would put
        // data at wrong offsets.
        if (s->extended != h.extended)
            return drop(EGvspDrop::Malformed, h);
        if (h.format == kGvspPayload)
            payload(*s, h, now);
        else
            trailer(*s, h, now);
        return;
    }
    default: return drop(EGvspDrop::UnknownFormat, h);
    }
}

void CGvspAssembler::openBlock(const SGvspHeader& h, int64_t now)
{
    SGvspLeader leader;
    if (!parseGvspLeader(h.body, h.bodySize, leader)) {
        // A type served but cut short is malformed; any other type is not served.
        bool served = false;
        if (h.bodySize >= 12) {
            const uint16_t type = uint16_t(be16(h.body + 2) & ~kGvspExtendedChunk);
            served = type == kGvspPayloadImage || type == kGvspPayloadChunkDataOld || type == kGvspPayloadJpeg;
        }
        return drop(h.bodySize < 12 || served ? EGvspDrop::Malformed : EGvspDrop::UnknownPayload, h);
    }
    // Frames skipped between leaders: a small forward gap is lost frames; a large jump
    // either way (a device restart, a foreign sender) starts counting afresh.
    if (m_haveLeader) {
        uint64_t ahead = 0, behind = 0;
        // Unsigned differences: the wrong direction wraps to a huge number and falls outside the
        // window.
        if (h.extended) {
            ahead = h.blockId - m_lastLeader;
            behind = m_lastLeader - h.blockId;
        } else { // 16-bit ids 1..65535, 0 skipped
            // Distance on a ring of 65535 ids: from 65534 to 2 it is (2 + 65535 - 65534) % 65535 =
            // 3, so the two frames 65535 and 1 were lost.
            const uint64_t a = (h.blockId + 65535 - m_lastLeader % 65535) % 65535;
            ahead = a;
            behind = (65535 - a) % 65535;
        }
        // A leader slightly behind the last one is merely late and changes nothing; going back to
        // it would count the frames after it as lost again.
        if (ahead >= 1 && ahead <= kLostWindow) {
            m_counters.framesLost += ahead - 1;
            m_lastLeader = h.blockId;
        } else if (behind > kLostWindow) {
            m_lastLeader = h.blockId;
        }
    } else {
        m_lastLeader = h.blockId;
        m_haveLeader = true;
    }
    Slot* slot = nullptr;
    for (auto& s : m_slots)
        if (!s->used) {
            slot = s.get();
            break;
        }
    if (!slot) {
        // All slots are taken: the oldest block is given up and delivered incomplete to make room.
        slot = std::min_element(m_slots.begin(), m_slots.end(), [](const auto& a, const auto& b) { return a->age < b->age; })
                   ->get();
        finish(*slot, false);
    }
    std::unique_ptr<TVector<uint8_t>> buffer = m_buffers ? m_buffers() : nullptr;
    // The capacity must hold a full frame from the start, because payload grows the buffer without
    // letting it reallocate.
    if (!buffer || buffer->capacity() < m_config.bufferSize) {
        ++m_counters.framesNoBuffer;
        m_finished[m_finishedNext++ % m_finished.size()] = h.blockId; // its packets dropped as late
        return;
    }
    slot->used = true;
    slot->blockId = h.blockId;
    slot->extended = h.extended;
    slot->leader = leader;
    slot->buffer = std::move(buffer);
    slot->highest = slot->received = slot->trailerId = 0;
    slot->end = 0;
    slot->lastPacket = slot->lastRequest = now;
    slot->held = false;
    slot->age = ++m_sequence;
}

void CGvspAssembler::payload(Slot& s, const SGvspHeader& h, int64_t now)
{
    const uint32_t pid = h.packetId;
    // Exclusive bound: once the trailer is known its own id ends the payload, before that the
    // highest id a trailer could have.
    const uint32_t limit = s.trailerId ? s.trailerId : maxPacketId(h.extended);
    if (pid == 0 || pid >= limit)
        return drop(EGvspDrop::OutOfRange, h);
    if (h.bodySize == 0)
        return drop(EGvspDrop::Malformed, h);
    const std::size_t chunk = packetPayload(h.extended);
    // The position follows from the id alone, so packets may come in any order: with chunks of
    // 1000, packet 3 starts at byte 2000. A packet whose size differs from the chunk does not
    // shift the others.
    const std::size_t offset = std::size_t(pid - 1) * chunk;
    const std::size_t end = offset + h.bodySize;
    if (h.bodySize > chunk || end > m_config.bufferSize || end > s.buffer->capacity())
        return drop(EGvspDrop::TooLarge, h);
    uint8_t& state = s.state[pid];
    if (state == kReceived)
        return drop(EGvspDrop::Duplicate, h);
    // The packet had been asked for, so it counts as resent, even if it is the first copy arriving
    // late.
    if (state != 0)
        ++m_counters.packetsResent;
    if (end > s.buffer->size())
        s.buffer->resize(end); // within its capacity: the buffer grows as packets fill it
    std::memcpy(s.buffer->data() + offset, h.body, h.bodySize);
    state = kReceived;
    ++s.received;
    s.end = std::max(s.end, end);
    s.lastPacket = now;
    // `highest` must still hold the old value here: after packet 4, packet 8 asks for 5 to 7.
    if (pid > s.highest + 1 && mayAsk(s)) {
        // A gap: what is missing before this packet is asked for at once (once; retries
        // come from tick).
        requestMissing(s, s.highest + 1, pid - 1, false, now);
    }
    s.highest = std::max(s.highest, pid);
    // Payload ids run from 1 to trailerId - 1, so a trailer id of 5 needs 4 packets. This also
    // completes a block whose trailer overtook its last payload. The slot is free afterwards, so
    // nothing may use it after this call.
    if (s.trailerId && s.received + 1 == s.trailerId)
        finish(s, true);
}

void CGvspAssembler::trailer(Slot& s, const SGvspHeader& h, int64_t now)
{
    const uint32_t pid = h.packetId;
    if (s.trailerId)
        return drop(EGvspDrop::Duplicate, h);
    // Id 0 has to be refused because a zero trailerId means that no trailer came. An id not above
    // `highest` would contradict payload already taken.
    if (pid == 0 || pid > maxPacketId(h.extended) || pid <= s.highest)
        return drop(EGvspDrop::OutOfRange, h);
    if (h.bodySize < 4)
        return drop(EGvspDrop::Malformed, h);
    s.trailerId = pid;
    s.lastPacket = now;
    // A trailer with id 1 and no payload before it completes an empty frame of size 0.
    if (s.received + 1 == pid)
        return finish(s, true);
    // Only the tail is new here: with 6 as highest and a trailer of 10, this asks for 7 to 9.
    // Earlier gaps were handled when payload revealed them.
    if (mayAsk(s))
        requestMissing(s, s.highest + 1, pid - 1, false, now);
}

bool CGvspAssembler::mayAsk(const Slot& s) const
{
    return m_config.resend && m_resend && (!s.extended || m_config.extendedResend);
}

// Starts full, with a tenth of a second's worth of requests but at least one: 50 at 500 per
// second.
CResendBudget::CResendBudget(uint32_t perSecond)
    : m_perSecond(std::max<uint32_t>(1, std::min<uint32_t>(perSecond, 100000))), m_tokens(std::max(1.0, m_perSecond / 10.0))
{
}

// One budget for the whole process, created on first use; whoever passes it on shares its 500
// requests per second.
std::shared_ptr<CResendBudget> CResendBudget::global()
{
    static const std::shared_ptr<CResendBudget> budget = std::make_shared<CResendBudget>(500);
    return budget;
}

// Token bucket: time refills it, each request takes one token, and false means not now. At 500 per
// second, 4,000,000 ns add 2 tokens. The lock lets several assemblers draw on one budget.
bool CResendBudget::take(int64_t now)
{
    const double cap = std::max(1.0, m_perSecond / 10.0); // a tenth of a second's worth at once
    std::lock_guard<std::mutex> l(m_lock);
    if (m_at != 0 && now > m_at)
        m_tokens = std::min(cap, m_tokens + double(now - m_at) * m_perSecond / 1e9);
    // Never set back, so a caller with a slightly older time cannot have the same span credited
    // twice.
    m_at = std::max(m_at, now);
    if (m_tokens < 1.0)
        return false;
    m_tokens -= 1.0;
    return true;
}

bool CGvspAssembler::takeRequest(int64_t now) { return m_budget->take(now); }

// Walks the packet map from `from` to `upTo` and sends one request per run of wanted packets. A
// first pass takes only packets never asked for; with `retry`, also those asked fewer than `asks`
// times. With resendRetries 2 a packet is asked for at most 3 times.
void CGvspAssembler::requestMissing(Slot& s, uint32_t from, uint32_t upTo, bool retry, int64_t now)
{
    const uint32_t asks = 1 + m_config.resendRetries;
    auto wanted = [&](uint32_t pid) {
        const uint8_t st = s.state[pid];
        return st == 0 || (retry && st != kReceived && st < asks);
    };
    if (from <= 1)
        s.held = false; // a whole pass: what it cannot ask for sets it again
    uint32_t ranges = 0;
    uint32_t pid = std::max<uint32_t>(from, 1);
    upTo = std::min<uint32_t>(upTo, uint32_t(s.state.size() - 1));
    while (pid <= upTo && ranges < kMaxRangesPerRequest) {
        if (!wanted(pid)) {
            ++pid;
            continue;
        }
        uint32_t last = pid;
        while (last + 1 <= upTo && wanted(last + 1))
            ++last;
        // The budget counts ranges, not packets. It is asked before the map changes, so a refused
        // range stays marked as never asked for and tick can take it up again.
        if (!takeRequest(now)) {
            ++m_counters.resendsHeld; // asked later, when the cap allows
            s.held = true;
            return;
        }
        for (uint32_t i = pid; i <= last; ++i)
            ++s.state[i];
        m_counters.packetsRequested += last - pid + 1;
        ++m_counters.resendRequests;
        m_resend(s.blockId, pid, last, s.extended);
        s.lastRequest = now;
        ++ranges;
        pid = last + 1;
    }
    // The range limit ended the loop; `held` makes the next tick go on without waiting for the
    // resend delay.
    if (pid <= upTo)
        s.held = true; // more ranges than one pass asks for
}

void CGvspAssembler::tick(int64_t now)
{
    for (auto& sp : m_slots) {
        Slot& s = *sp;
        if (!s.used)
            continue;
        // Time since the last accepted packet, not since the leader, so a long frame that keeps
        // arriving is not cut off.
        if (now - s.lastPacket > m_config.frameTimeoutNs) {
            finish(s, false);
            continue;
        }
        if (!mayAsk(s))
            continue;
        // Without a trailer, only gaps below the highest packet seen are known. Packets lost at
        // the very end, trailer included, show up as a timeout.
        const uint32_t known = s.trailerId ? s.trailerId - 1 : s.highest;
        const bool retry = now - s.lastRequest >= m_config.resendDelayNs;
        if (s.received >= known || (!retry && !s.held))
            continue;
        // Gaps the cap held back as soon as it allows; the others again after the delay.
        requestMissing(s, 1, known, retry, now);
    }
}

bool CGvspAssembler::busy() const
{
    for (const auto& s : m_slots)
        if (s->used)
            return true;
    return false;
}

// Delivers each open block as incomplete, through the sink and the counters like a timeout.
void CGvspAssembler::flush()
{
    for (auto& s : m_slots)
        if (s->used)
            finish(*s, false);
}

// The only way out for an open block: moves the buffer to the frame, settles the counters, clears
// the slot and calls the sink last, when the slot is already free and the block id is on the
// finished list.
void CGvspAssembler::finish(Slot& s, bool complete)
{
    SGvspFrame frame;
    frame.blockId = s.blockId;
    frame.leader = s.leader;
    frame.buffer = std::move(s.buffer);
    // End of the furthest payload, not the sum of the received bytes: gaps lie inside this size.
    frame.size = s.end;
    frame.complete = complete;
    const uint32_t known = s.trailerId ? s.trailerId - 1 : s.highest;
    if (complete) {
        ++m_counters.framesCompleted;
    } else {
        ++m_counters.framesIncomplete;
        // A trailer that never came counts as one missing packet: highest 10 with 8 received gives
        // 2 + 1 = 3. With trailer 11 and 8 received it is 2.
        frame.missing = known - std::min(known, s.received) + (s.trailerId ? 0 : 1);
        m_counters.packetsMissing += frame.missing;
    }
    // Only the part of the map this block can have touched is cleared, which saves going over the
    // whole map after a small frame.
    const std::size_t used = std::min<std::size_t>(s.state.size(), std::size_t(std::max(known, s.trailerId)) + 2);
    std::fill(s.state.begin(), s.state.begin() + used, 0);
    s.used = false;
    // A ring: the newest id overwrites the oldest, so a block is recognised as late only for a
    // limited number of frames.
    m_finished[m_finishedNext++ % m_finished.size()] = s.blockId;
    if (m_sink)
        m_sink(std::move(frame));
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
