#include "GigEStream.h"

#include "GigEDevice.h"
#include "Reaper.h"

#include "Pellor.h"

#include <arv.h>

#include <cstdio>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;

namespace {
bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}
constexpr gint64 kMaxPayload = 256ll * 1024 * 1024;
constexpr std::size_t kMaxChunks = 256;
constexpr std::size_t kMaxChunkText = 256;
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

CString takeError(GError* error, const char* fallback)
{
    CString out = error && error->message ? CString(error->message, strnlen(error->message, 1024)) : CString(fallback);
    if (error)
        g_error_free(error);
    return out;
}
} // namespace

uint32_t bitsPerPixel(uint32_t pfnc) { return (pfnc >> 16) & 0xFF; }

uint32_t sdkPixelFormat(uint32_t pfnc, bool& known)
{
    static const uint32_t direct[] = {
        ePixelMono1p, ePixelMono4p, ePixelMono8, ePixelMono10, ePixelMono10Packed, ePixelMono12, ePixelMono12Packed,
        ePixelMono16, ePixelRGB8Packed, ePixelBGR8Packed, ePixelBayerGR8, ePixelBayerRG8, ePixelBayerGB8, ePixelBayerBG8,
        ePixelBayerRG10, ePixelBayerGB10, ePixelBayerBG10, ePixelBayerRG12, ePixelBayerGB12, ePixelBayerBG12,
        ePixelBayerRG10Packed, ePixelBayerGB10Packed, ePixelBayerBG10Packed, ePixelBayerRG12Packed,
        ePixelBayerGB12Packed, ePixelBayerBG12Packed, ePixelYUV411Packed, ePixelYUV422Packed, ePixelYUV422YUYVPacked,
        ePixelYUV444Packed};
    known = true;
    for (uint32_t f : direct)
        if (f == pfnc)
            return f;
    switch (pfnc) {
    case 0x0210003B: return ePixelYUV422YUYVPacked; // YCbCr422_8: Y0 Cb Y1 Cr
    case 0x02100043: return ePixelYUV422Packed;     // YCbCr422_8_CbYCrY
    case 0x0218005B: return ePixelYUV444Packed;     // YCbCr8_CbYCr
    default: break;
    }
    known = false;
    return pfnc;
}

bool parseChunks(const uint8_t* data, std::size_t size, std::size_t imageEnd, TVector<Backend::SFrameBuffer::SChunk>& out,
                 CString& error)
{
    out.clear();
    std::size_t end = size;
    TVector<Backend::SFrameBuffer::SChunk> reversed;
    while (end > 0) {
        if (reversed.size() >= kMaxChunks) {
            error = "more than " + std::to_string(kMaxChunks) + " chunks";
            break;
        }
        if (end < 8) {
            error = "chunk trailer cut short";
            break;
        }
        const uint32_t id = be32(data + end - 8);
        const uint32_t length = be32(data + end - 4);
        if (length > end - 8) {
            error = "chunk length " + std::to_string(length) + " exceeds the payload";
            break;
        }
        const std::size_t begin = end - 8 - length;
        // The image itself travels as the first chunk.
        if (!(begin == 0 && length == imageEnd)) {
            Backend::SFrameBuffer::SChunk chunk;
            chunk.id = id;
            CString hex;
            static const char digits[] = "0123456789ABCDEF";
            for (std::size_t i = 0; i < length && i < kMaxChunkText; ++i) {
                hex.push_back(digits[data[begin + i] >> 4]);
                hex.push_back(digits[data[begin + i] & 0xF]);
            }
            chunk.texts.push_back("Data:" + hex);
            reversed.push_back(std::move(chunk));
        }
        end = begin;
    }
    out.assign(reversed.rbegin(), reversed.rend());
    return error.empty();
}

// ---------------------------------------------------------------------------

CGigEStream::CGigEStream(const std::shared_ptr<CGigEDevice>& device) : m_device(device) {}

CGigEStream::~CGigEStream() { stop(); }

bool CGigEStream::setBufferCount(uint32_t count)
{
    if (count < 1 || count > 64)
        return refuse(eErrOutOfRange, "buffer count outside 1..64");
    m_bufferCount = count;
    return true;
}

bool CGigEStream::setInterPacketTimeout(uint32_t timeout)
{
    // Microseconds; 0 keeps Aravis's own packet time-out.
    if (timeout > 10000000)
        return refuse(eErrOutOfRange, "inter-packet time-out above 10 s");
    m_packetTimeoutUs = timeout;
    return true;
}

void CGigEStream::event(int32_t id, uint64_t blockId, const char* text)
{
    auto device = m_device.lock();
    if (!device)
        return;
    auto sink = device->sink();
    if (!sink)
        return;
    SStreamArg arg{};
    arg.channel = 0;
    arg.blockId = blockId;
    arg.timeStamp = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count());
    arg.eventId = id;
    std::snprintf(arg.description, sizeof arg.description, "%s", text);
    sink->onStreamEvent(arg);
}

bool CGigEStream::start()
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_running)
        return refuse(eErrRefused, "the stream is already grabbing");
    auto device = m_device.lock();
    if (!device || !device->isConnected())
        return refuse(eErrNotConnected, "the camera is not connected");
    if (!device->isController())
        return refuse(eErrAccessDenied, "streaming needs control of the camera");
    stopWorker();
    ArvDevice* d = device->arvDevice();
    if (!d)
        return refuse(eErrNotConnected, "the camera is not connected");
    GError* error = nullptr;
    gint64 payload = 0;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        payload = arv_device_get_integer_feature_value(d, "PayloadSize", &error);
    }
    if (error || payload <= 0 || payload > kMaxPayload) {
        g_object_unref(d);
        return refuse(eErrRefused, "the camera reports no usable payload size: " + takeError(error, "out of range"));
    }
    ArvStream* stream = arv_device_create_stream(d, nullptr, nullptr, &error);
    if (!stream) {
        g_object_unref(d);
        return refuse(eErrRefused, "the stream channel could not be opened: " + takeError(error, "refused"));
    }
    if (error)
        g_error_free(error), error = nullptr;
    g_object_set(stream, "packet-resend", ARV_GV_STREAM_PACKET_RESEND_ALWAYS, "socket-buffer",
                 ARV_GV_STREAM_SOCKET_BUFFER_AUTO, NULL);
    if (m_packetTimeoutUs > 0)
        g_object_set(stream, "packet-timeout", guint(m_packetTimeoutUs), NULL);
    for (uint32_t i = 0; i < m_bufferCount; ++i)
        arv_stream_push_buffer(stream, arv_buffer_new_allocate(size_t(payload)));
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
        m_stats = SStreamStatisticsInfo();
        m_ownDrops = 0;
        m_windowStart = std::chrono::steady_clock::now();
        m_windowFrames = m_windowBytes = 0;
    }
    m_stop = false;
    m_stream = stream;
    m_thread = std::thread([this, stream] { run(stream); });
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStart", &error);
    }
    g_object_unref(d);
    if (error) {
        const CString text = takeError(error, "refused");
        stopWorker();
        return refuse(eErrRefused, "the camera refused to start acquisition: " + text);
    }
    m_running = true;
    event(eStreamStarted, 0, "grabbing started");
    return true;
}

void CGigEStream::stopWorker()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream) {
        auto device = m_device.lock();
        if (device && device->isOnline())
            g_object_unref(m_stream);
        else
            releaseLater(m_stream); // closing the channel waits for a silent device
        m_stream = nullptr;
    }
}

bool CGigEStream::stop()
{
    std::lock_guard<std::mutex> control(m_control);
    const bool was = m_running.exchange(false);
    auto device = m_device.lock();
    if (device && device->isConnected() && m_stream) {
        if (ArvDevice* d = device->arvDevice()) {
            std::lock_guard<std::recursive_mutex> n(device->nodeLock());
            arv_device_execute_command(d, "AcquisitionStop", nullptr);
            g_object_unref(d);
        }
    }
    stopWorker();
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
    }
    m_cond.notify_all();
    if (was)
        event(eStreamStopped, 0, "grabbing stopped");
    return true;
}

void CGigEStream::deviceLost()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_running.exchange(false))
        event(eStreamStopped, 0, "camera offline");
}

void CGigEStream::run(ArvStream* stream)
{
    while (!m_stop) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 100000);
        if (!buffer)
            continue;
        take(buffer);
        arv_stream_push_buffer(stream, buffer);
        guint64 completed = 0, failures = 0, underruns = 0, resent = 0, missing = 0;
        arv_stream_get_statistics(stream, &completed, &failures, &underruns);
        if (ARV_IS_GV_STREAM(stream))
            arv_gv_stream_get_statistics(ARV_GV_STREAM(stream), &resent, &missing);
        std::lock_guard<std::mutex> l(m_lock);
        m_stats.underrun = underruns;
        m_stats.resentPacket = resent;
        m_stats.missingPacket = missing;
        m_stats.lostPacket = m_ownDrops + underruns;
    }
}

void CGigEStream::take(ArvBuffer* buffer)
{
    auto device = m_device.lock();
    if (!device)
        return;
    auto frame = std::make_shared<Backend::SFrameBuffer>();
    frame->blockId = arv_buffer_get_frame_id(buffer);
    frame->timeStamp = arv_buffer_get_timestamp(buffer) / 1000;
    bool valid = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS;
    if (valid) {
        const ArvBufferPayloadType type = arv_buffer_get_payload_type(buffer);
        size_t size = 0;
        const uint8_t* data = static_cast<const uint8_t*>(arv_buffer_get_data(buffer, &size));
        if (type == ARV_BUFFER_PAYLOAD_TYPE_JPEG) {
            frame->payloadTypes = {ePayloadJpeg};
            frame->pixelFormat = ePixelMono8;
            frame->data.assign(data, data + size);
        } else if (type == ARV_BUFFER_PAYLOAD_TYPE_IMAGE || type == ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA
                   || type == ARV_BUFFER_PAYLOAD_TYPE_CHUNK_DATA) {
            const gint w = arv_buffer_get_image_width(buffer), h = arv_buffer_get_image_height(buffer);
            gint px = 0, py = 0;
            arv_buffer_get_image_padding(buffer, &px, &py);
            bool known = false;
            const uint32_t pfnc = arv_buffer_get_image_pixel_format(buffer);
            frame->pixelFormat = sdkPixelFormat(pfnc, known);
            if (!known)
                device->faults().report("format", "pixel format 0x" + [&] {
                    char b[12];
                    std::snprintf(b, sizeof b, "%08X", pfnc);
                    return CString(b);
                }() + " is not one the display converts");
            const uint64_t row = (uint64_t(w) * bitsPerPixel(pfnc) + 7) / 8 + uint64_t(std::max(px, 0));
            const uint64_t needed = row * uint64_t(std::max(h, 0));
            const bool chunked = type != ARV_BUFFER_PAYLOAD_TYPE_IMAGE;
            if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || px < 0 || py < 0 || needed == 0 || needed > size) {
                device->faults().report("size", "a frame's image (" + std::to_string(w) + "x" + std::to_string(h) +
                                                    ") does not fit its payload of " + std::to_string(size) + " bytes");
                valid = false;
            } else {
                frame->width = uint32_t(w);
                frame->height = uint32_t(h);
                frame->paddingX = uint32_t(px);
                frame->paddingY = uint32_t(py);
                std::size_t imageBytes = chunked ? std::size_t(needed) : size;
                frame->payloadTypes = chunked ? TVector<uint32_t>{ePayloadImage, ePayloadChunk} : TVector<uint32_t>{ePayloadImage};
                if (chunked) {
                    CString error;
                    if (!parseChunks(data, size, std::size_t(needed), frame->chunks, error))
                        device->faults().report("chunk", "chunk data of a frame: " + error);
                }
                frame->data.assign(data, data + imageBytes);
            }
        } else {
            device->faults().report("payload", "payload type " + std::to_string(int(type)) + " is not served");
            valid = false;
        }
    }
    frame->valid = valid;
    const std::size_t bytes = frame->data.size();
    bool dropped = false;
    uint64_t droppedId = 0;
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_queue.size() >= m_bufferCount) {
            droppedId = m_queue.front()->blockId;
            m_queue.pop_front();
            ++m_ownDrops;
            ++m_stats.lostPacket;
            dropped = true;
        }
        m_queue.push_back(std::move(frame));
        ++m_stats.imageReceived;
        if (!valid) {
            ++m_stats.imageError;
            ++m_stats.errorPacket;
        }
        const auto now = std::chrono::steady_clock::now();
        ++m_windowFrames;
        m_windowBytes += bytes;
        const double elapsed = std::chrono::duration<double>(now - m_windowStart).count();
        if (elapsed >= 1.0) {
            m_stats.fps = m_windowFrames / elapsed;
            m_stats.bandwidth = uint64_t(m_windowBytes / elapsed);
            m_windowStart = now;
            m_windowFrames = m_windowBytes = 0;
        }
    }
    m_cond.notify_all();
    if (dropped)
        event(eStreamFrameLost, droppedId, "frame dropped: the host fell behind");
    if (!valid)
        event(eStreamFrameInvalid, arv_buffer_get_frame_id(buffer), "frame incomplete");
}

bool CGigEStream::grab(std::shared_ptr<const Backend::SFrameBuffer>& out, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> l(m_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_queue.empty()) {
        if (!m_running)
            return refuse(eErrNotAvailable, "the stream is not grabbing");
        if (m_cond.wait_until(l, until) == std::cv_status::timeout && m_queue.empty())
            return refuse(eErrTimeout, "no frame within " + std::to_string(timeoutMs) + " ms");
    }
    out = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

SStreamStatisticsInfo CGigEStream::statistics() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_stats;
}

bool CGigEStream::feedImage(const TVector<uint8_t>&)
{
    return refuse(eErrNotSupported, "a GigE Vision camera takes no image from the PC");
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
