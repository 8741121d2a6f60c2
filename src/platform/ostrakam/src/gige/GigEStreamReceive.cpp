// GigE Vision stream: the receiver thread (socket reads paced to the packet rate, frames
// assembled into pool buffers) and the frames it delivers.
#include "GigEStream.h"

#include "GigEDevice.h"
#include "GigEStreamPool.h"
#include "GigEPayload.h"
#include "PacketRing.h"
#include "ReceivePacer.h"
#include "UdpPacket.h"

#include "Pellor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
constexpr std::size_t kBatch = 64;
constexpr int kRounds = 32; // batches read before the time-outs are looked at again

int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns a frame's buffer to its pool when the frame's last holder lets go.
struct SReturnBuffer {
    std::weak_ptr<CStreamBufferPool> pool;
    uint32_t generation = 0;
    void operator()(Backend::SFrameBuffer* frame) const
    {
        const bool large = frame->data.capacity() >= kTrimAfter;
        bool kept = false;
        if (auto p = pool.lock())
            if (frame->data.capacity())
                kept = p->giveBack(std::move(frame->data), generation);
        delete frame;
        if (large && !kept)
            trimHeap(); // the last frame of a stopped stream: its buffer goes back to the system
    }
    static constexpr std::size_t kTrimAfter = 1u << 20;
};

CString hex32(uint32_t v)
{
    char b[12];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}
} // namespace

std::unique_ptr<TVector<uint8_t>> CGigEStream::freeBuffer()
{
    uint32_t generation = 0;
    if (auto b = m_pool->take(generation))
        return b;
    // Every buffer taken: the oldest frame nobody took yet gives way.
    std::shared_ptr<const Backend::SFrameBuffer> oldest;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_queue.empty())
            return nullptr;
        oldest = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_ownDrops;
    }
    const uint64_t id = oldest->blockId;
    oldest.reset();
    event(eStreamFrameLost, id, "frame dropped: the host fell behind");
    return m_pool->take(generation);
}

// The totals of one assembler added to those carried over (a new assembler, a restart).
static void carryCounters(SGvspCounters& into, const SGvspCounters& c)
{
    for (std::size_t k = 0; k < c.dropped.size(); ++k)
        into.dropped[k] += c.dropped[k];
    into.framesLost += c.framesLost;
    into.framesNoBuffer += c.framesNoBuffer;
    into.bytes += c.bytes;
    into.packetsMissing += c.packetsMissing;
    into.packetsResent += c.packetsResent;
    into.resendRequests += c.resendRequests;
}

// The receiver thread's state: the two read loops (packet ring, UDP socket) hand each
// datagram to one handler and run one housekeeping step between reads.
class CGigEStream::CReceiver {
public:
    CReceiver(CGigEStream& stream, SChannel channel) : s(stream), m_channel(std::move(channel))
    {
        m_config.packetSize = m_channel.packetSize;
        m_config.bufferSize = m_channel.payload;
        m_config.inFlight = kInFlight;
        if (s.m_packetTimeoutUs > 0)
            m_config.resendDelayNs = int64_t(s.m_packetTimeoutUs) * 1000;
        m_config.resend = m_channel.resend;
        m_config.extendedResend = m_channel.extendedResend;
        m_config.budget = CResendBudget::global(); // one cap for the streams of all cameras
        {
            std::lock_guard<std::mutex> l(s.m_lock);
            m_before = s.m_carried;
        }
        m_assembler = makeAssembler();
    }

    void ringLoop()
    {
        while (!s.m_stop) {
            // Between frames nothing comes due for a while: fewer wake-ups (the ring's own
            // block time-out still hands over the first packets of the next frame at once).
            m_channel.ring->wait(m_assembler->busy() ? 5 : 20);
            const int64_t now = monotonicNs();
            // Every block handed over is read in one wake-up.
            m_channel.ring->drain([&](const uint8_t* ip, std::size_t captured, std::size_t) { fromRing(ip, captured, now); },
                                  m_channel.ring->blocks());
            housekeeping(now);
        }
    }

    void socketLoop()
    {
        TVector<uint8_t> scratch(kBatch * kMaxDatagram);
        mmsghdr msgs[kBatch];
        iovec iov[kBatch];
        sockaddr_in from[kBatch];
        int granted = 0;
        socklen_t grantedLen = sizeof granted;
        if (::getsockopt(m_channel.fd, SOL_SOCKET, SO_RCVBUF, &granted, &grantedLen) != 0 || granted < 0)
            granted = 0;
        CReceivePacer pacer{std::size_t(granted)};
        while (!s.m_stop) {
            const int64_t sleepNs = pacer.nextSleepNs();
            if (sleepNs < 0) {
                pollfd p{m_channel.fd, POLLIN, 0};
                ::poll(&p, 1, 5);
            } else if (sleepNs > 0) {
                const timespec t{time_t(sleepNs / 1000000000), long(sleepNs % 1000000000)};
                ::clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
            }
            int64_t now = monotonicNs();
            uint64_t readPackets = 0, readBytes = 0;
            bool empty = false;
            for (int round = 0; round < kRounds && !s.m_stop; ++round) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                    iov[i] = {scratch.data() + i * kMaxDatagram, kMaxDatagram};
                    msgs[i].msg_hdr = msghdr{};
                    msgs[i].msg_hdr.msg_name = &from[i];
                    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
                    msgs[i].msg_hdr.msg_iov = &iov[i];
                    msgs[i].msg_hdr.msg_iovlen = 1;
                    msgs[i].msg_len = 0;
                }
                const int n = ::recvmmsg(m_channel.fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
                if (n <= 0) {
                    empty = true;
                    break;
                }
                now = monotonicNs();
                readPackets += uint64_t(n);
                for (int i = 0; i < n; ++i) {
                    readBytes += msgs[i].msg_len;
                    if (from[i].sin_family != AF_INET || ntohl(from[i].sin_addr.s_addr) != m_channel.deviceIp) {
                        ++m_foreign;
                        s.m_faults->report("foreign", "packets from another host than the camera dropped");
                        continue;
                    }
                    datagram(scratch.data() + i * kMaxDatagram, msgs[i].msg_len, (msgs[i].msg_hdr.msg_flags & MSG_TRUNC) != 0,
                             now);
                }
                if (std::size_t(n) < kBatch) {
                    empty = true;
                    break;
                }
            }
            pacer.read(readPackets, readBytes, empty, now);
            housekeeping(now);
        }
    }

    // The frames in flight given up; the totals go on in the next receiver thread (a restart).
    void finish()
    {
        m_assembler->flush();
        carryCounters(m_before, m_assembler->counters());
        std::lock_guard<std::mutex> l(s.m_lock);
        s.m_carried = m_before;
    }

private:
    std::unique_ptr<CGvspAssembler> makeAssembler()
    {
        return std::make_unique<CGvspAssembler>(
            m_config, [this] { return s.freeBuffer(); },
            [this](SGvspFrame&& f) {
                publish();
                s.deliver(std::move(f), m_channel);
            },
            [this](uint64_t block, uint32_t first, uint32_t last, bool extended) { askAgain(block, first, last, extended); },
            [this](EGvspDrop kind, const SGvspHeader&) {
                s.m_faults->report(CString("drop ") + gvspDropName(kind), CString(gvspDropName(kind)) + " dropped");
                if (kind == EGvspDrop::TooLarge || kind == EGvspDrop::OutOfRange)
                    m_resize = true;
            });
    }

    void askAgain(uint64_t block, uint32_t first, uint32_t last, bool extended)
    {
        if (++m_requestId == 0)
            m_requestId = 1;
        const TVector<uint8_t> cmd = packetResendCommand(m_requestId, block, first, last, extended);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kGvcpPort);
        to.sin_addr.s_addr = htonl(m_channel.deviceIp);
        ::sendto(m_channel.fd, cmd.data(), cmd.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
        s.m_faults->report("resend", "requests to send lost packets again");
    }

    void fromRing(const uint8_t* ip, std::size_t captured, int64_t now)
    {
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        switch (ringUdpPayload(ip, captured, data, size)) {
        case ERingPacket::Fragment:
            ++m_fragmented;
            m_lastPacket = now;
            s.m_faults->report("fragmented", "fragmented stream packets dropped (longer than the link carries)");
            return;
        case ERingPacket::Malformed:
            ++m_malformed;
            s.m_faults->report("malformed", "malformed IP packets dropped");
            return;
        case ERingPacket::Udp: break;
        }
        datagram(data, size, false, now);
    }

    // A datagram from the camera; `cut` when it did not fit the read.
    void datagram(const uint8_t* data, std::size_t size, bool cut, int64_t now)
    {
        m_lastPacket = now;
        if (cut || size > kMaxDatagram) {
            ++m_truncated;
            s.m_faults->report("truncated", "packets longer than " + std::to_string(kMaxDatagram) + " bytes dropped");
            m_resize = true;
            return;
        }
        m_assembler->packet(data, size, now);
    }

    // Between reads: time-outs and resend requests, a silent stream told, new buffers for a
    // payload grown while grabbing, the statistics.
    void housekeeping(int64_t now)
    {
        m_assembler->tick(now);
        watchSilence(now);
        if (m_resize && now - m_lastSizeCheck > 500000000LL)
            renewBuffers(now);
        publish();
    }

    // A free-running stream gone quiet while the camera still answers (a lost camera
    // ends this thread first): told once, until packets come again.
    void watchSilence(int64_t now)
    {
        if (now - m_silenceRead > 100000000LL) {
            m_silenceRead = now;
            m_silenceSet = int64_t(linkTiming().streamSilentMs) * 1000000;
        }
        const int64_t watched = s.m_silentNs;
        const int64_t silentNs = watched > 0 ? std::max(watched, m_silenceSet) : 0;
        if (m_silenceTold && m_lastPacket > m_toldAt) {
            m_silenceTold = false;
            LOG_INFO("GigE stream of %s: stream packets arrive again", s.m_who.c_str());
        } else if (!m_silenceTold && silentNs > 0 && now - m_lastPacket >= silentNs && !s.m_stop) {
            m_silenceTold = true;
            m_toldAt = now;
            const int64_t ms = (now - m_lastPacket) / 1000000;
            LOG_WARN("GigE stream of %s: no stream packet for %lld ms while grabbing, although the camera answers",
                     s.m_who.c_str(), static_cast<long long>(ms));
            s.event(eStreamSilent, 0, "no stream packets");
        }
    }

    // A frame larger than the buffers: the payload size may have changed while grabbing
    // (Width raised); new buffers of the new size, or the reason in the log.
    void renewBuffers(int64_t now)
    {
        m_resize = false;
        m_lastSizeCheck = now;
        std::size_t payload = 0;
        CString error;
        if (!s.readPayloadSize(payload, error)) {
            s.m_faults->report("payload size", "frames do not fit the receive buffers and " + error);
        } else if (payload != m_channel.payload &&
                   !CStreamMemory::instance().reserve(&s, uint64_t(payload) * (s.m_bufferCount + kInFlight), error)) {
            s.m_faults->report("stream memory", "frames of " + std::to_string(payload) +
                                                    " bytes do not fit the receive buffers, and larger ones cannot be had: " +
                                                    error);
        } else if (payload != m_channel.payload) {
            LOG_INFO("GigE stream of %s: payload size changed from %zu to %zu bytes while grabbing; receive buffers "
                     "renewed",
                     s.m_who.c_str(), m_channel.payload, payload);
            m_assembler->flush();
            m_channel.payload = payload;
            m_config.bufferSize = payload;
            s.m_pool->reset(payload, s.m_bufferCount + kInFlight);
            carryCounters(m_before, m_assembler->counters()); // the totals go on across the new assembler
            m_assembler = makeAssembler();
        }
    }

    // The counters as the statistics show them; before a frame is handed on too, so that
    // whoever takes an incomplete frame finds its missing packets counted.
    void publish()
    {
        const SGvspCounters& c = m_assembler->counters();
        std::lock_guard<std::mutex> l(s.m_lock);
        s.m_stats.lostPacket = m_before.framesLost + c.framesLost + m_before.framesNoBuffer + c.framesNoBuffer + s.m_ownDrops;
        s.m_stats.underrun = m_before.framesNoBuffer + c.framesNoBuffer;
        s.m_stats.missingPacket = m_before.packetsMissing + c.packetsMissing;
        s.m_stats.resentPacket = m_before.packetsResent + c.packetsResent;
        s.m_resendRequests = m_before.resendRequests + c.resendRequests;
        s.m_bytes = m_before.bytes + c.bytes;
        s.m_dropped = m_before.droppedTotal() + c.droppedTotal() + m_foreign + m_truncated + m_fragmented + m_malformed;
    }

    CGigEStream& s;
    SChannel m_channel;
    CGvspAssembler::SConfig m_config;
    std::unique_ptr<CGvspAssembler> m_assembler;
    SGvspCounters m_before; // totals of earlier assemblers
    uint16_t m_requestId = 0;
    std::atomic<bool> m_resize{false};
    uint64_t m_foreign = 0, m_truncated = 0, m_fragmented = 0, m_malformed = 0;
    int64_t m_lastSizeCheck = 0;
    int64_t m_lastPacket = monotonicNs(); // from the camera, fitting or not
    bool m_silenceTold = false;
    int64_t m_toldAt = 0;
    int64_t m_silenceRead = 0, m_silenceSet = 3000000000LL;
};

void CGigEStream::run(SChannel channel)
{
    const std::shared_ptr<CPacketRing> ring = channel.ring;
    CReceiver receiver(*this, std::move(channel));
    if (ring)
        receiver.ringLoop();
    else
        receiver.socketLoop();
    receiver.finish();
    if (!m_running) {
        // The camera is lost: its ring and buffers go now, not at the close. Only this
        // thread reads the ring; the stream's hold on it goes when the thread is joined.
        if (ring)
            ring->close();
        releaseBuffers();
    }
}

void CGigEStream::deliver(SGvspFrame&& f, const SChannel& channel)
{
    auto device = owner();
    const uint32_t generation = m_pool->generation();
    std::shared_ptr<Backend::SFrameBuffer> frame(new Backend::SFrameBuffer, SReturnBuffer{m_pool, generation});
    frame->blockId = f.blockId;
    const uint64_t ticks = f.leader.timestamp;
    const uint64_t hz = f.leader.tickFrequency ? f.leader.tickFrequency : channel.tickFrequency;
    frame->timeStamp = hz ? (ticks / hz) * 1000000 + (ticks % hz) * 1000000 / hz : ticks / 1000;
    bool valid = f.complete && f.buffer;
    const SGvspLeader& leader = f.leader;
    if (!valid) {
        m_faults->report("incomplete", "frames incomplete (" + std::to_string(f.missing) + " packets missing in the last)");
        if (leader.hasImage) {
            const uint64_t bytes = (uint64_t(leader.width) * bitsPerPixel(leader.pixelFormat) + 7) / 8 * leader.height;
            if (bytes > channel.payload)
                m_faults->report("too large", "a frame of " + std::to_string(leader.width) + "x" +
                                                  std::to_string(leader.height) + " does not fit the receive buffers of " +
                                                  std::to_string(channel.payload) + " bytes");
        }
    } else if (leader.jpeg) {
        // The compressed image is the whole block; the display decodes it.
        if (leader.dataFormat != 0)
            m_faults->report("jpeg format", "JPEG data format " + std::to_string(leader.dataFormat) +
                                                " is not one the display decodes");
        if (f.size == 0) {
            m_faults->report("jpeg empty", "JPEG frames without data");
            valid = false;
        } else {
            frame->payloadTypes = {ePayloadJpeg};
            frame->data = std::move(*f.buffer); // the received bytes themselves, no copy
            frame->data.resize(f.size);
        }
    } else if (leader.hasImage) {
        const uint8_t* data = f.buffer->data();
        const std::size_t size = f.size;
        bool known = false;
        frame->pixelFormat = sdkPixelFormat(leader.pixelFormat, known);
        if (!known)
            m_faults->report("format", "pixel format 0x" + hex32(leader.pixelFormat) + " is not one the display converts");
        const uint64_t w = leader.width, h = leader.height, px = leader.paddingX;
        const uint64_t row = (w * bitsPerPixel(leader.pixelFormat) + 7) / 8 + px;
        const uint64_t needed = row * h;
        if (w == 0 || h == 0 || w > 65535 || h > 65535 || needed == 0 || needed > size) {
            m_faults->report("size", "a frame's image (" + std::to_string(w) + "x" + std::to_string(h) +
                                         ") does not fit its payload of " + std::to_string(size) + " bytes");
            valid = false;
        } else {
            frame->width = uint32_t(w);
            frame->height = uint32_t(h);
            frame->paddingX = leader.paddingX;
            frame->paddingY = leader.paddingY;
            const std::size_t imageBytes = leader.chunks ? std::size_t(needed) : size;
            frame->payloadTypes = leader.chunks ? TVector<uint32_t>{ePayloadImage, ePayloadChunk} : TVector<uint32_t>{ePayloadImage};
            if (leader.chunks) {
                CString error;
                if (!parseChunks(data, size, std::size_t(needed), frame->chunks, error))
                    m_faults->report("chunk", "chunk data of a frame: " + error);
            }
            frame->data = std::move(*f.buffer); // the received bytes themselves, no copy
            frame->data.resize(imageBytes);
        }
    } else {
        // Chunk data alone.
        CString error;
        frame->payloadTypes = {ePayloadChunk};
        if (!parseChunks(f.buffer->data(), f.size, 0, frame->chunks, error))
            m_faults->report("chunk", "chunk data of a frame: " + error);
    }
    if (f.buffer && f.buffer->capacity() && !m_pool->giveBack(std::move(*f.buffer), generation)) {
        f.buffer.reset();
        trimHeap();
    }
    frame->valid = valid;
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<const Backend::SFrameBuffer> dropped; // let go outside the lock
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_queue.size() >= m_bufferCount) {
            dropped = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_ownDrops;
        }
        m_queue.push_back(std::move(frame));
        ++m_stats.imageReceived;
        if (!valid) {
            ++m_stats.imageError;
            ++m_stats.errorPacket;
        } else {
            ++m_windowFrames;
            m_lastFrame = now;
        }
        const uint64_t bytes = m_bytes;
        const double elapsed = std::chrono::duration<double>(now - m_windowStart).count();
        if (elapsed >= 1.0) {
            m_stats.fps = m_windowFrames / elapsed;
            m_stats.bandwidth = uint64_t((bytes - m_lastBytes) / elapsed);
            m_lastBytes = bytes;
            m_windowStart = now;
            m_windowFrames = 0;
        }
    }
    m_cond.notify_all();
    if (dropped) {
        const uint64_t id = dropped->blockId;
        dropped.reset();
        event(eStreamFrameLost, id, "frame dropped: the host fell behind");
    }
    if (!valid)
        event(eStreamFrameInvalid, f.blockId, "frame incomplete");
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
