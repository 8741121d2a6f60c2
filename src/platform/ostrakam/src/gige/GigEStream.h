// GVSP image stream of a GigE Vision device, received by a thread of ours: packets
// assembled straight into the buffers the frames hand on (no copy after the packet's),
// the buffers a fixed pool of the payload size, frames queued up to the buffer count.
#pragma once

#include "Gvsp.h"

#include "Ostrakam/Backend.h"
#include "GigEFaultLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>


namespace Corvan {
namespace GenICam {
namespace GigE {

class CGigEDevice;
class CPacketRing;

class CStreamBufferPool;

class CGigEStream : public Backend::IStream, public std::enable_shared_from_this<CGigEStream> {
public:
    explicit CGigEStream(const std::shared_ptr<CGigEDevice>& device);
    ~CGigEStream() override;

    bool setBufferCount(uint32_t count) override;
    bool setInterPacketTimeout(uint32_t timeout) override;
    bool start() override;
    bool stop() override;
    bool isRunning() const override { return m_running; }
    bool grab(std::shared_ptr<const Backend::SFrameBuffer>& out, uint32_t timeoutMs) override;
    SStreamStatisticsInfo statistics() const override;
    bool feedImage(const TVector<uint8_t>& fileBytes) override;

    // The device stopped answering (called on Aravis's heartbeat thread).
    void deviceLost();
    // After a feature write: a changed payload size restarts acquisition with buffers of
    // the new size (the reason logged and a channel-error event when the camera refuses).
    void payloadMayHaveChanged();
    // After a write of the acquisition or trigger mode or the frame rate: whether a silent
    // stream is told is decided again.
    void modeMayHaveChanged();
    // Packets dropped since start (they fit no frame); for tests and the bench.
    uint64_t droppedPackets() const;
    // Requests to send packets again since start.
    uint64_t resendRequests() const;

private:
    struct SChannel {
        int fd = -1;
        std::shared_ptr<CPacketRing> ring; // the stream's packets, when the system allows one
        uint32_t deviceIp = 0; // host order
        uint32_t packetSize = 1500;
        uint64_t tickFrequency = 0;
        std::size_t payload = 0;
        bool resend = false, extendedResend = false; // what the device's GVCP capabilities serve
    };
    // start / stop on the device's call thread, m_control held.
    bool startNow();
    void stopNow(bool wasRunning);
    // Our side only (the camera unreachable): the receiver ended, the socket closed.
    void stopLocal(bool wasRunning);
    // How long a free-running stream may go without a packet (0: not watched).
    int64_t silenceBoundNs();
    class CReceiver; // the receiver thread's state and loops
    void run(SChannel channel);
    void deliver(SGvspFrame&& frame, const SChannel& channel);
    std::unique_ptr<TVector<uint8_t>> freeBuffer();
    bool readPayloadSize(std::size_t& out, CString& error);
    void event(int32_t id, uint64_t blockId, const char* text);
    void stopWorker();
    // The queued frames and the pool's buffers let go, their memory given back to the system
    // (frames still held elsewhere give theirs back when let go).
    void releaseBuffers();
    void joinWorker();
    void startWorker();
    void closeChannel(bool deviceOnline);

    // The device: by reference, or by pointer on its own call thread.
    struct SDeviceRef {
        std::shared_ptr<CGigEDevice> held;
        CGigEDevice* ptr = nullptr;
        CGigEDevice* operator->() const { return ptr; }
        CGigEDevice* get() const { return ptr; }
        explicit operator bool() const { return ptr != nullptr; }
    };
    SDeviceRef owner() const;
    std::weak_ptr<CGigEDevice> m_device;
    CGigEDevice* m_owner = nullptr; // compared only, dereferenced on its call thread
    CString m_who;
    std::mutex m_control; // start / stop
    std::thread m_thread;
    int m_fd = -1;
    SChannel m_channel; // of the running stream
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_bufferCount{8};
    std::atomic<uint32_t> m_packetTimeoutUs{0};
    std::atomic<int64_t> m_silentNs{0}; // silence told after this long; 0 not watched
    std::shared_ptr<CStreamBufferPool> m_pool;
    std::unique_ptr<CGigEFaultLog> m_faults;

    mutable std::mutex m_lock; // queue and statistics
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<const Backend::SFrameBuffer>> m_queue;
    SStreamStatisticsInfo m_stats;
    uint64_t m_ownDrops = 0;
    SGvspCounters m_carried; // totals of the receiver threads before a restart
    uint64_t m_bytes = 0;   // stream bytes from the wire, whole frames or not
    uint64_t m_dropped = 0; // packets that fit no frame
    uint64_t m_resendRequests = 0;
    // Rates over the last second; they fall to 0 a second after the last frame.
    std::chrono::steady_clock::time_point m_windowStart, m_lastFrame;
    uint64_t m_windowFrames = 0, m_windowBytes = 0, m_lastBytes = 0;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
