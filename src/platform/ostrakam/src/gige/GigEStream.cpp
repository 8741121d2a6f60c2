#include "GigEStream.h"

#include "GigEDevice.h"
#include "NetIo.h"

#include "Pellor.h"

#include <arv.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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

CStreamFaultLog::CStreamFaultLog(CString who, Clock clock, Writer writer)
    : m_who(std::move(who)), m_clock(std::move(clock)), m_writer(std::move(writer))
{
}

int64_t CStreamFaultLog::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void CStreamFaultLog::write(const Kind& k, int64_t)
{
    const CString line = "GigE stream of " + m_who + ": " + k.text + " (" + std::to_string(k.pending) +
                         (k.written ? " since the last report)" : ")");
    if (m_writer)
        m_writer(line);
    else
        LOG_WARN("%s", line.c_str());
}

void CStreamFaultLog::report(const CString& kind, const CString& text, uint64_t count)
{
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_kinds.find(kind);
    if (it == m_kinds.end()) {
        if (m_kinds.size() >= 64)
            return;
        it = m_kinds.emplace(kind, Kind()).first;
    }
    Kind& k = it->second;
    k.text = text;
    k.pending += count;
    const int64_t t = now();
    if (!k.written || t - k.lastWritten >= 1000000000LL) {
        write(k, t);
        k.written = true;
        k.lastWritten = t;
        k.pending = 0;
    }
}

void CStreamFaultLog::flush()
{
    std::lock_guard<std::mutex> l(m_lock);
    const int64_t t = now();
    for (auto& e : m_kinds)
        if (e.second.pending) {
            write(e.second, t);
            e.second.written = true;
            e.second.lastWritten = t;
            e.second.pending = 0;
        }
}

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

// Receive buffers of one payload size, at most `count` of them at once. A frame handed
// on keeps its buffer; the buffer comes back when the last holder lets go of the frame.
class CStreamBufferPool {
public:
    void reset(std::size_t size, uint32_t count)
    {
        std::lock_guard<std::mutex> l(m_lock);
        ++m_generation;
        m_free.clear();
        m_size = size;
        m_count = count;
        m_live = 0;
    }
    std::size_t size() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_size;
    }
    // A free buffer of the pool's size, or null when every one is taken.
    std::unique_ptr<TVector<uint8_t>> take(uint32_t& generation)
    {
        std::lock_guard<std::mutex> l(m_lock);
        generation = m_generation;
        if (!m_free.empty()) {
            auto b = std::make_unique<TVector<uint8_t>>(std::move(m_free.back()));
            m_free.pop_back();
            return b;
        }
        if (m_live >= m_count)
            return nullptr;
        ++m_live;
        return std::make_unique<TVector<uint8_t>>(m_size);
    }
    void giveBack(TVector<uint8_t>&& bytes, uint32_t generation)
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (generation != m_generation || bytes.capacity() < m_size)
            return; // a buffer of an earlier size: freed here
        bytes.resize(m_size);
        m_free.push_back(std::move(bytes));
    }
    uint32_t generation() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_generation;
    }

private:
    mutable std::mutex m_lock;
    std::size_t m_size = 0;
    uint32_t m_count = 0, m_live = 0, m_generation = 0;
    TVector<TVector<uint8_t>> m_free;
};

namespace {
constexpr uint32_t kInFlight = 2;
constexpr std::size_t kBatch = 64;
constexpr int kRounds = 32; // batches read before the time-outs are looked at again
constexpr std::size_t kMaxDatagram = 9216; // jumbo frames; longer ones arrive cut and are dropped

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

bool readRegister(ArvDevice* d, uint32_t address, uint32_t& value, CString& error)
{
    GError* e = nullptr;
    guint32 v = 0;
    if (!arv_device_read_register(d, address, &v, &e)) {
        error = takeError(e, "no answer");
        return false;
    }
    if (e)
        g_error_free(e);
    value = v;
    return true;
}

bool writeRegister(ArvDevice* d, uint32_t address, uint32_t value, CString& error)
{
    GError* e = nullptr;
    if (!arv_device_write_register(d, address, value, &e)) {
        error = takeError(e, "no answer");
        return false;
    }
    if (e)
        g_error_free(e);
    return true;
}

uint32_t deviceAddress(ArvDevice* d)
{
    if (!ARV_IS_GV_DEVICE(d))
        return 0;
    GSocketAddress* sa = arv_gv_device_get_device_address(ARV_GV_DEVICE(d));
    if (!sa || !G_IS_INET_SOCKET_ADDRESS(sa))
        return 0;
    GInetAddress* a = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(sa));
    if (!a || g_inet_address_get_family(a) != G_SOCKET_FAMILY_IPV4)
        return 0;
    const guint8* b = g_inet_address_to_bytes(a);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

CString hex32(uint32_t v)
{
    char b[12];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}
} // namespace

CGigEStream::CGigEStream(const std::shared_ptr<CGigEDevice>& device)
    : m_device(device), m_owner(device.get()), m_pool(std::make_shared<CStreamBufferPool>())
{
    if (device)
        m_who = device->identity().key;
    m_faults.reset(new CStreamFaultLog(m_who));
}

CGigEStream::SDeviceRef CGigEStream::owner() const
{
    SDeviceRef r;
    if (m_owner && CGigEDevice::callingDevice() == m_owner) {
        r.ptr = m_owner;
    } else {
        r.held = m_device.lock();
        r.ptr = r.held.get();
    }
    return r;
}

CGigEStream::~CGigEStream()
{
    // No call of the camera's thread holds this stream any more (they hold a reference).
    m_running = false;
    const bool hadChannel = m_fd >= 0;
    stopWorker();
    if (!hadChannel)
        return; // stopped already: the device is not touched (this may be its call thread)
    auto device = owner();
    if (!device || !device->isConnected() || !device->isOnline())
        return;
    // The camera stops sending; the call holds only the device, which joins its call thread
    // before it goes.
    CGigEDevice* dev = device.get();
    device->runBounded("the stop of acquisition", [dev] {
        if (ArvDevice* d = dev->arvDevice()) {
            std::lock_guard<std::recursive_mutex> n(dev->nodeLock());
            arv_device_execute_command(d, "AcquisitionStop", nullptr);
            arv_device_write_register(d, kRegStreamPort, 0, nullptr);
            g_object_unref(d);
        }
        return true;
    });
}

bool CGigEStream::setBufferCount(uint32_t count)
{
    if (count < 1 || count > 64)
        return refuse(eErrOutOfRange, "buffer count outside 1..64");
    m_bufferCount = count;
    return true;
}

bool CGigEStream::setInterPacketTimeout(uint32_t timeout)
{
    // Microseconds before missing packets are asked for again; 0 keeps the default.
    if (timeout > 10000000)
        return refuse(eErrOutOfRange, "inter-packet time-out above 10 s");
    m_packetTimeoutUs = timeout;
    return true;
}

void CGigEStream::event(int32_t id, uint64_t blockId, const char* text)
{
    auto device = owner();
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

bool CGigEStream::readPayloadSize(std::size_t& out, CString& error)
{
    auto device = owner();
    ArvDevice* d = device ? device->arvDevice() : nullptr;
    if (!d) {
        error = "the camera is not connected";
        return false;
    }
    GError* e = nullptr;
    gint64 payload = 0;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        payload = arv_device_get_integer_feature_value(d, "PayloadSize", &e);
    }
    g_object_unref(d);
    if (e || payload <= 0 || payload > kMaxPayload) {
        error = "the camera reports no usable payload size: " +
                (e ? takeError(e, "") : std::to_string(payload) + " bytes (at most " + std::to_string(kMaxPayload) + ")");
        return false;
    }
    out = std::size_t(payload);
    return true;
}

bool CGigEStream::start()
{
    if (m_running)
        return refuse(eErrRefused, "the stream is already grabbing");
    auto device = m_device.lock();
    if (!device || !device->isConnected())
        return refuse(eErrNotConnected, "the camera is not connected");
    if (!device->isController())
        return refuse(eErrAccessDenied, "streaming needs control of the camera");
    // On the camera's call thread: the caller waits at most the call bound. A start that
    // finishes after its caller gave up undoes itself.
    struct SOutcome {
        std::mutex lock;
        bool abandoned = false, finished = false, result = false;
    };
    auto outcome = std::make_shared<SOutcome>();
    std::shared_ptr<CGigEStream> self = shared_from_this();
    const bool ok = device->runBounded("the start of acquisition", [self, outcome] {
        std::lock_guard<std::mutex> control(self->m_control);
        const bool started = self->startNow();
        {
            std::lock_guard<std::mutex> l(outcome->lock);
            if (!outcome->abandoned) {
                outcome->finished = true;
                outcome->result = started;
                return started;
            }
        }
        if (started)
            self->stopNow(true);
        return refuse(eErrTimeout, "nobody waited for the start any more");
    });
    if (ok)
        return true;
    std::lock_guard<std::mutex> l(outcome->lock);
    if (outcome->finished && outcome->result)
        return true; // finished just after the bound
    outcome->abandoned = true;
    return false;
}

bool CGigEStream::startNow()
{
    if (m_running)
        return refuse(eErrRefused, "the stream is already grabbing");
    auto device = owner();
    if (!device || !device->isConnected())
        return refuse(eErrNotConnected, "the camera is not connected");
    stopWorker();
    SChannel channel;
    CString error;
    if (!readPayloadSize(channel.payload, error))
        return refuse(eErrRefused, error);
    ArvDevice* d = device->arvDevice();
    if (!d)
        return refuse(eErrNotConnected, "the camera is not connected");
    struct Unref {
        ArvDevice* d;
        ~Unref() { g_object_unref(d); }
    } unref{d};
    channel.deviceIp = deviceAddress(d);
    const uint32_t hostIp = device->interfaceIp() ? device->interfaceIp() : localAddressFor(channel.deviceIp);
    if (!channel.deviceIp || !hostIp)
        return refuse(eErrRefused, "the stream channel could not be opened: no address for the camera");

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return refuse(eErrRefused, CString("the stream channel could not be opened: ") + std::strerror(errno));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(hostIp);
    socklen_t len = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        const CString reason = std::strerror(errno);
        ::close(fd);
        return refuse(eErrRefused, "the stream channel could not be opened: " + reason);
    }
    // Room for a few frames in the socket: the system caps what a user may ask.
    int want = 32 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
    const uint16_t port = ntohs(local.sin_port);
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        uint32_t size = 0, high = 0, low = 0;
        bool ok = readRegister(d, kRegStreamPacketSize, size, error);
        if (ok) {
            size &= 0xFFFF;
            if (size < 576 || size > kMaxDatagram + kIpUdpOverhead) {
                size = 1500;
                ok = writeRegister(d, kRegStreamPacketSize, size, error);
            }
            channel.packetSize = size;
        }
        if (ok && readRegister(d, 0x093C, high, error) && readRegister(d, 0x0940, low, error))
            channel.tickFrequency = (uint64_t(high) << 32) | low;
        ok = ok && writeRegister(d, kRegStreamDestination, hostIp, error) &&
             writeRegister(d, kRegStreamPort, port, error);
        if (!ok) {
            ::close(fd);
            return refuse(eErrRefused, "the stream channel could not be opened: " + error);
        }
    }
    channel.fd = fd;
    m_fd = fd;
    m_channel = channel;
    m_pool->reset(channel.payload, m_bufferCount + kInFlight);
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
        m_stats = SStreamStatisticsInfo();
        m_carried = SGvspCounters();
        m_ownDrops = m_bytes = m_dropped = 0;
        m_windowStart = std::chrono::steady_clock::now();
        m_lastFrame = m_windowStart;
        m_windowFrames = m_windowBytes = m_lastBytes = 0;
    }
    m_silentNs = silenceBoundNs();
    startWorker();
    GError* e = nullptr;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStart", &e);
    }
    if (e) {
        const CString text = takeError(e, "refused");
        stopWorker();
        closeChannel(device->isOnline());
        return refuse(eErrRefused, "the camera refused to start acquisition: " + text);
    }
    m_running = true;
    if (m_silentNs > 0)
        LOG_INFO("GigE stream of %s: grabbing, %zu-byte frames; a silence of %lld ms is told", m_who.c_str(),
                 channel.payload,
                 static_cast<long long>(std::max<int64_t>(m_silentNs, int64_t(linkTiming().streamSilentMs) * 1000000) /
                                        1000000));
    else
        LOG_INFO("GigE stream of %s: grabbing, %zu-byte frames; triggered or not continuous, a silence is not told",
                 m_who.c_str(), channel.payload);
    event(eStreamStarted, 0, "grabbing started");
    return true;
}

void CGigEStream::startWorker()
{
    m_stop = false;
    m_thread = std::thread([this, channel = m_channel] { run(channel); });
}

void CGigEStream::joinWorker()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CGigEStream::payloadMayHaveChanged()
{
    std::lock_guard<std::mutex> control(m_control);
    if (!m_running || m_fd < 0)
        return;
    std::size_t payload = 0;
    CString error;
    if (!readPayloadSize(payload, error)) {
        m_faults->report("payload size", error);
        return;
    }
    if (payload == m_channel.payload)
        return;
    auto device = owner();
    ArvDevice* d = device ? device->arvDevice() : nullptr;
    if (!d)
        return;
    LOG_INFO("GigE stream of %s: payload size changed from %zu to %zu bytes while grabbing; acquisition restarted "
             "with new buffers",
             m_who.c_str(), m_channel.payload, payload);
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStop", nullptr);
    }
    joinWorker();
    m_channel.payload = payload;
    m_pool->reset(payload, m_bufferCount + kInFlight);
    startWorker();
    GError* e = nullptr;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStart", &e);
    }
    g_object_unref(d);
    if (e) {
        const CString text = takeError(e, "refused");
        LOG_WARN("GigE stream of %s: the camera refused to start again after the payload size changed: %s",
                 m_who.c_str(), text.c_str());
        event(eStreamChannelError, 0, "acquisition did not restart");
    }
}

int64_t CGigEStream::silenceBoundNs()
{
    auto device = owner();
    ArvDevice* d = device ? device->arvDevice() : nullptr;
    if (!d)
        return 0;
    CString mode, trigger;
    double rate = 0;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        GError* e = nullptr;
        const char* m = arv_device_get_string_feature_value(d, "AcquisitionMode", &e);
        if (!e && m)
            mode = CString(m, strnlen(m, 64));
        if (e)
            g_clear_error(&e);
        const char* t = arv_device_get_string_feature_value(d, "TriggerMode", &e);
        if (!e && t)
            trigger = CString(t, strnlen(t, 64));
        if (e)
            g_clear_error(&e);
        rate = arv_device_get_float_feature_value(d, "AcquisitionFrameRate", &e);
        if (e) {
            g_clear_error(&e);
            rate = 0;
        }
    }
    g_object_unref(d);
    // Only a free-running camera sends on its own: a triggered one may rightly stay quiet.
    if (mode != "Continuous" || trigger == "On")
        return 0;
    // Three frame periods of a slow camera; the receiver takes the longer of this and the set silence.
    return rate > 0.001 && rate < 1000 ? int64_t(3e9 / rate) : 1;
}

void CGigEStream::modeMayHaveChanged()
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_running)
        m_silentNs = silenceBoundNs();
}

void CGigEStream::stopWorker()
{
    joinWorker();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CGigEStream::closeChannel(bool deviceOnline)
{
    auto device = owner();
    if (!device || !deviceOnline || !device->isConnected())
        return;
    if (ArvDevice* d = device->arvDevice()) {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_write_register(d, kRegStreamPort, 0, nullptr);
        g_object_unref(d);
    }
}

bool CGigEStream::stop()
{
    const bool was = m_running.exchange(false);
    m_stop = true; // the receiver ends; grab() returns
    {
        std::lock_guard<std::mutex> l(m_lock); // frames still queued are not handed out
        m_queue.clear();
    }
    m_cond.notify_all();
    auto device = m_device.lock();
    bool done = false;
    if (device) {
        std::shared_ptr<CGigEStream> self = shared_from_this();
        done = device->runBounded("the stop of acquisition", [self, was] {
            std::lock_guard<std::mutex> control(self->m_control);
            self->stopNow(was);
            return true;
        });
    }
    if (!done) {
        // The camera is gone or busy: our side ends here, unless a call of the camera's
        // thread is still at it (it ends it then).
        std::unique_lock<std::mutex> control(m_control, std::try_to_lock);
        if (control.owns_lock())
            stopLocal(was);
    }
    return true;
}

void CGigEStream::stopLocal(bool was)
{
    stopWorker();
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
    }
    m_cond.notify_all();
    m_faults->flush();
    if (was)
        event(eStreamStopped, 0, "grabbing stopped");
}

void CGigEStream::stopNow(bool was)
{
    m_running = false;
    auto device = owner();
    const bool online = device && device->isConnected() && device->isOnline();
    if (online && m_fd >= 0) {
        if (ArvDevice* d = device->arvDevice()) {
            std::lock_guard<std::recursive_mutex> n(device->nodeLock());
            arv_device_execute_command(d, "AcquisitionStop", nullptr);
            g_object_unref(d);
        }
    }
    const bool hadChannel = m_fd >= 0;
    stopWorker();
    if (hadChannel)
        closeChannel(online);
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
    }
    m_cond.notify_all();
    m_faults->flush();
    if (was)
        event(eStreamStopped, 0, "grabbing stopped");
}

void CGigEStream::deviceLost()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_running.exchange(false))
        event(eStreamStopped, 0, "camera offline");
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
    uint16_t requestId = 0;
    std::atomic<bool> resize{false};
    auto makeAssembler = [&] {
        return std::make_unique<CGvspAssembler>(
            config, [this] { return freeBuffer(); }, [this, &channel](SGvspFrame&& f) { deliver(std::move(f), channel); },
            [&](uint64_t block, uint32_t first, uint32_t last, bool extended) {
                if (++requestId == 0)
                    requestId = 1;
                const TVector<uint8_t> cmd = packetResendCommand(requestId, block, first, last, extended);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(kGvcpPort);
                to.sin_addr.s_addr = htonl(channel.deviceIp);
                ::sendto(channel.fd, cmd.data(), cmd.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
            },
            [&](EGvspDrop kind, const SGvspHeader&) {
                m_faults->report(CString("drop ") + gvspDropName(kind), CString(gvspDropName(kind)) + " dropped");
                if (kind == EGvspDrop::TooLarge || kind == EGvspDrop::OutOfRange)
                    resize = true;
            });
    };
    std::unique_ptr<CGvspAssembler> assembler = makeAssembler();
    SGvspCounters before;
    {
        std::lock_guard<std::mutex> l(m_lock);
        before = m_carried;
    }
    uint64_t foreign = 0, truncated = 0;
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
    while (!m_stop) {
        const int64_t sleepNs = pacer.nextSleepNs();
        if (sleepNs < 0) {
            pollfd p{channel.fd, POLLIN, 0};
            ::poll(&p, 1, 5);
        } else if (sleepNs > 0) {
            const timespec t{time_t(sleepNs / 1000000000), long(sleepNs % 1000000000)};
            ::clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
        }
        int64_t now = monotonicNs();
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
                assembler = makeAssembler();
            }
        }

        const SGvspCounters& c = assembler->counters();
        std::lock_guard<std::mutex> l(m_lock);
        m_stats.lostPacket = before.framesLost + c.framesLost + before.framesNoBuffer + c.framesNoBuffer + m_ownDrops;
        m_stats.underrun = before.framesNoBuffer + c.framesNoBuffer;
        m_stats.missingPacket = before.packetsMissing + c.packetsMissing;
        m_stats.resentPacket = before.packetsResent + c.packetsResent;
        m_bytes = before.bytes + c.bytes;
        m_dropped = before.droppedTotal() + c.droppedTotal() + foreign + truncated;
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

bool CGigEStream::grab(std::shared_ptr<const Backend::SFrameBuffer>& out, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> l(m_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_queue.empty() || !m_running) {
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
    SStreamStatisticsInfo s = m_stats;
    s.receivedBytes = m_bytes;
    // No good frame for a second: the rates say so.
    if (std::chrono::steady_clock::now() - m_lastFrame > std::chrono::seconds(1)) {
        s.fps = 0;
        s.bandwidth = 0;
    }
    return s;
}

uint64_t CGigEStream::droppedPackets() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_dropped;
}

bool CGigEStream::feedImage(const TVector<uint8_t>&)
{
    return refuse(eErrNotSupported, "a GigE Vision camera takes no image from the PC");
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
