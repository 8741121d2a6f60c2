// GigE Vision stream: the receiver thread (socket reads paced to the packet rate, frames
// assembled into pool buffers) and the frames it delivers.
#include "GigEStream.h"

#include "GigEDevice.h"
#include "GigEStreamPool.h"
#include "PacketRing.h"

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
constexpr unsigned kRingBlocks = 4; // ring blocks read before the time-outs are looked at again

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
        if (auto p = pool.lock())
            if (frame->data.capacity())
                p->giveBack(std::move(frame->data), generation);
        delete frame;
    }
};

CString hex32(uint32_t v)
{
    char b[12];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}
} // namespace

CReceivePacer::CReceivePacer(std::size_t socketBytes, int64_t maxSleepNs)
    : m_room(socketBytes / 4), m_maxSleep(std::max<int64_t>(maxSleepNs, 0))
{
}

void CReceivePacer::read(uint64_t packets, uint64_t bytes, bool empty, int64_t now)
{
    const int64_t since = m_last ? now - m_last : 0;
    m_last = now;
    if (!empty) {
        m_next = 0;
        return;
    }
    if (packets == 0 || since <= 0 || m_maxSleep == 0) {
        m_next = -1;
        return;
    }
    // What these packets took of the socket buffer: the kernel's bookkeeping adds about as
    // much again as the data, and at least 2 KiB a datagram.
    const double used = double(packets) * 2048 + double(bytes) * 2;
    const double fill = double(since) * double(m_room) / used; // until a quarter is full
    if (fill < 20000) {
        m_next = -1; // too fast for this buffer: woken by each packet again
        return;
    }
    m_next = fill >= double(m_maxSleep) ? m_maxSleep : int64_t(fill);
}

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

void CGigEStream::run(SChannel channel)
{
    CGvspAssembler::SConfig config;
    config.packetSize = channel.packetSize;
    config.bufferSize = channel.payload;
    config.inFlight = kInFlight;
    if (m_packetTimeoutUs > 0)
        config.resendDelayNs = int64_t(m_packetTimeoutUs) * 1000;
    config.resend = channel.resend;
    config.extendedResend = channel.extendedResend;
    config.budget = CResendBudget::global(); // one cap for the streams of all cameras
    uint16_t requestId = 0;
    std::atomic<bool> resize{false};
    std::unique_ptr<CGvspAssembler> assembler;
    SGvspCounters before;
    {
        std::lock_guard<std::mutex> l(m_lock);
        before = m_carried;
    }
    uint64_t foreign = 0, truncated = 0, fragmented = 0, malformed = 0;
    // The counters as the statistics show them; before a frame is handed on too, so that
    // whoever takes an incomplete frame finds its missing packets counted.
    auto publish = [&] {
        const SGvspCounters& c = assembler->counters();
        std::lock_guard<std::mutex> l(m_lock);
        m_stats.lostPacket = before.framesLost + c.framesLost + before.framesNoBuffer + c.framesNoBuffer + m_ownDrops;
        m_stats.underrun = before.framesNoBuffer + c.framesNoBuffer;
        m_stats.missingPacket = before.packetsMissing + c.packetsMissing;
        m_stats.resentPacket = before.packetsResent + c.packetsResent;
        m_resendRequests = before.resendRequests + c.resendRequests;
        m_bytes = before.bytes + c.bytes;
        m_dropped = before.droppedTotal() + c.droppedTotal() + foreign + truncated + fragmented + malformed;
    };
    auto makeAssembler = [&] {
        return std::make_unique<CGvspAssembler>(
            config, [this] { return freeBuffer(); },
            [&](SGvspFrame&& f) {
                publish();
                deliver(std::move(f), channel);
            },
            [&](uint64_t block, uint32_t first, uint32_t last, bool extended) {
                if (++requestId == 0)
                    requestId = 1;
                const TVector<uint8_t> cmd = packetResendCommand(requestId, block, first, last, extended);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(kGvcpPort);
                to.sin_addr.s_addr = htonl(channel.deviceIp);
                ::sendto(channel.fd, cmd.data(), cmd.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
                m_faults->report("resend", "requests to send lost packets again");
            },
            [&](EGvspDrop kind, const SGvspHeader&) {
                m_faults->report(CString("drop ") + gvspDropName(kind), CString(gvspDropName(kind)) + " dropped");
                if (kind == EGvspDrop::TooLarge || kind == EGvspDrop::OutOfRange)
                    resize = true;
            });
    };
    assembler = makeAssembler();
    int64_t lastSizeCheck = 0;
    int64_t lastPacket = monotonicNs(); // from the camera, fitting or not
    bool silenceTold = false;
    int64_t toldAt = 0;
    int64_t silenceRead = 0, silenceSet = 3000000000LL;

    TVector<uint8_t> scratch(kBatch * kMaxDatagram);
    mmsghdr msgs[kBatch];
    iovec iov[kBatch];
    sockaddr_in from[kBatch];
    int granted = 0;
    socklen_t grantedLen = sizeof granted;
    if (::getsockopt(channel.fd, SOL_SOCKET, SO_RCVBUF, &granted, &grantedLen) != 0 || granted < 0)
        granted = 0;
    CReceivePacer pacer{std::size_t(granted)};
    auto fromRing = [&](const uint8_t* ip, std::size_t captured, int64_t now) {
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        switch (ringUdpPayload(ip, captured, data, size)) {
        case ERingPacket::Fragment:
            ++fragmented;
            lastPacket = now;
            m_faults->report("fragmented", "fragmented stream packets dropped (longer than the link carries)");
            return;
        case ERingPacket::Malformed:
            ++malformed;
            m_faults->report("malformed", "malformed IP packets dropped");
            return;
        case ERingPacket::Udp: break;
        }
        lastPacket = now;
        if (size > kMaxDatagram) {
            ++truncated;
            m_faults->report("truncated", "packets longer than " + std::to_string(kMaxDatagram) + " bytes dropped");
            resize = true;
            return;
        }
        assembler->packet(data, size, now);
    };
    while (!m_stop) {
        int64_t now = 0;
        if (channel.ring) {
            channel.ring->wait(5);
            now = monotonicNs();
            channel.ring->drain([&](const uint8_t* ip, std::size_t captured, std::size_t) { fromRing(ip, captured, now); },
                                kRingBlocks);
        } else {
            const int64_t sleepNs = pacer.nextSleepNs();
            if (sleepNs < 0) {
                pollfd p{channel.fd, POLLIN, 0};
                ::poll(&p, 1, 5);
            } else if (sleepNs > 0) {
                const timespec t{time_t(sleepNs / 1000000000), long(sleepNs % 1000000000)};
                ::clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
            }
            now = monotonicNs();
            uint64_t readPackets = 0, readBytes = 0;
            bool empty = false;
            for (int round = 0; round < kRounds && !m_stop; ++round) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                    iov[i] = {scratch.data() + i * kMaxDatagram, kMaxDatagram};
                    msgs[i].msg_hdr = msghdr{};
                    msgs[i].msg_hdr.msg_name = &from[i];
                    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
                    msgs[i].msg_hdr.msg_iov = &iov[i];
                    msgs[i].msg_hdr.msg_iovlen = 1;
                    msgs[i].msg_len = 0;
                }
                const int n = ::recvmmsg(channel.fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
                if (n <= 0) {
                    empty = true;
                    break;
                }
                now = monotonicNs();
                readPackets += uint64_t(n);
                for (int i = 0; i < n; ++i) {
                    readBytes += msgs[i].msg_len;
                    if (from[i].sin_family != AF_INET || ntohl(from[i].sin_addr.s_addr) != channel.deviceIp) {
                        ++foreign;
                        m_faults->report("foreign", "packets from another host than the camera dropped");
                        continue;
                    }
                    lastPacket = now;
                    if (msgs[i].msg_hdr.msg_flags & MSG_TRUNC) {
                        ++truncated;
                        m_faults->report("truncated", "packets longer than " + std::to_string(kMaxDatagram) + " bytes dropped");
                        resize = true;
                        continue;
                    }
                    assembler->packet(scratch.data() + i * kMaxDatagram, msgs[i].msg_len, now);
                }
                if (std::size_t(n) < kBatch) {
                    empty = true;
                    break;
                }
            }
            pacer.read(readPackets, readBytes, empty, now);
        }
        assembler->tick(now);

        // A free-running stream gone quiet while the camera still answers (a lost camera
        // ends this thread first): told once, until packets come again.
        if (now - silenceRead > 100000000LL) {
            silenceRead = now;
            silenceSet = int64_t(linkTiming().streamSilentMs) * 1000000;
        }
        const int64_t watched = m_silentNs;
        const int64_t silentNs = watched > 0 ? std::max(watched, silenceSet) : 0;
        if (silenceTold && lastPacket > toldAt) {
            silenceTold = false;
            LOG_INFO("GigE stream of %s: stream packets arrive again", m_who.c_str());
        } else if (!silenceTold && silentNs > 0 && now - lastPacket >= silentNs && !m_stop) {
            silenceTold = true;
            toldAt = now;
            const int64_t ms = (now - lastPacket) / 1000000;
            LOG_WARN("GigE stream of %s: no stream packet for %lld ms while grabbing, although the camera answers",
                     m_who.c_str(), static_cast<long long>(ms));
            event(eStreamSilent, 0, "no stream packets");
        }

        // A frame larger than the buffers: the payload size may have changed while grabbing
        // (Width raised); new buffers of the new size, or the reason in the log.
        if (resize && now - lastSizeCheck > 500000000LL) {
            resize = false;
            lastSizeCheck = now;
            std::size_t payload = 0;
            CString error;
            if (!readPayloadSize(payload, error)) {
                m_faults->report("payload size", "frames do not fit the receive buffers and " + error);
            } else if (payload != channel.payload &&
                       !CStreamMemory::instance().reserve(this, uint64_t(payload) * (m_bufferCount + kInFlight), error)) {
                m_faults->report("stream memory", "frames of " + std::to_string(payload) +
                                                      " bytes do not fit the receive buffers, and larger ones cannot be had: " +
                                                      error);
            } else if (payload != channel.payload) {
                LOG_INFO("GigE stream of %s: payload size changed from %zu to %zu bytes while grabbing; receive buffers "
                         "renewed",
                         m_who.c_str(), channel.payload, payload);
                assembler->flush();
                channel.payload = payload;
                config.bufferSize = payload;
                m_pool->reset(payload, m_bufferCount + kInFlight);
                // The totals go on across the new assembler.
                const SGvspCounters& old = assembler->counters();
                for (std::size_t k = 0; k < old.dropped.size(); ++k)
                    before.dropped[k] += old.dropped[k];
                before.framesLost += old.framesLost;
                before.framesNoBuffer += old.framesNoBuffer;
                before.bytes += old.bytes;
                before.packetsMissing += old.packetsMissing;
                before.packetsResent += old.packetsResent;
                before.resendRequests += old.resendRequests;
                assembler = makeAssembler();
            }
        }

        publish();
    }
    assembler->flush();
    // The totals go on in the next receiver thread (a restart).
    const SGvspCounters& c = assembler->counters();
    for (std::size_t k = 0; k < c.dropped.size(); ++k)
        before.dropped[k] += c.dropped[k];
    before.framesLost += c.framesLost;
    before.framesNoBuffer += c.framesNoBuffer;
    before.bytes += c.bytes;
    before.packetsMissing += c.packetsMissing;
    before.packetsResent += c.packetsResent;
    before.resendRequests += c.resendRequests;
    std::lock_guard<std::mutex> l(m_lock);
    m_carried = before;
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
            if (f.size * 2 < f.buffer->size()) {
                // Much smaller than the buffer: copied out, so that the buffer goes back to the
                // pool whole instead of being refilled to its size when the frame is let go.
                frame->data.assign(f.buffer->begin(), f.buffer->begin() + std::ptrdiff_t(f.size));
            } else {
                frame->data = std::move(*f.buffer);
                frame->data.resize(f.size);
            }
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
    if (f.buffer && f.buffer->capacity())
        m_pool->giveBack(std::move(*f.buffer), generation);
    frame->valid = valid;
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_queue.size() >= m_bufferCount) {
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
    if (!valid)
        event(eStreamFrameInvalid, f.blockId, "frame incomplete");
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
