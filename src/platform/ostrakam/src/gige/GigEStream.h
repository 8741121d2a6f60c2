// GVSP image stream of a GigE Vision device: Aravis buffers copied into the SDK's
// frame buffers by a worker thread, queued up to the buffer count.
#pragma once

#include "Ostrakam/Backend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

typedef struct _ArvStream ArvStream;
typedef struct _ArvBuffer ArvBuffer;

namespace Corvan {
namespace GenICam {
namespace GigE {

class CGigEDevice;

// Frame conversion, without Aravis: the parts of a received payload.
struct SPayload {
    const uint8_t* data = nullptr; // whole payload
    std::size_t size = 0;
    std::size_t imageSize = 0;     // image bytes at the start of the payload
    bool hasChunks = false;
    uint32_t width = 0, height = 0, pixelFormat = 0, paddingX = 0;
};
// The SDK's pixel format for a PFNC code (aliases mapped; unknown codes kept).
uint32_t sdkPixelFormat(uint32_t pfnc, bool& known);
// Bytes per pixel times 8 of a PFNC code (bits per pixel), 0 when unknown.
uint32_t bitsPerPixel(uint32_t pfnc);
// GigE Vision chunk layout: each chunk's data followed by its id and length (big-endian),
// walked back from the end. False when the trailer is inconsistent; chunks read before
// the fault are kept.
bool parseChunks(const uint8_t* data, std::size_t size, std::size_t imageEnd, TVector<Backend::SFrameBuffer::SChunk>& out,
                 CString& error);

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

private:
    void run(ArvStream* stream);
    void take(ArvBuffer* buffer);
    void event(int32_t id, uint64_t blockId, const char* text);
    void stopWorker();

    std::weak_ptr<CGigEDevice> m_device;
    std::mutex m_control; // start / stop
    std::thread m_thread;
    ArvStream* m_stream = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_bufferCount{8};
    std::atomic<uint32_t> m_packetTimeoutUs{0};

    mutable std::mutex m_lock; // queue and statistics
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<const Backend::SFrameBuffer>> m_queue;
    SStreamStatisticsInfo m_stats;
    uint64_t m_ownDrops = 0;
    // Rate over the last second
    std::chrono::steady_clock::time_point m_windowStart;
    uint64_t m_windowFrames = 0, m_windowBytes = 0;
};

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
