// GigE Vision stream: start and stop on the camera (its stream channel), a payload size or
// mode that changes while grabbing, and the frames handed to the caller.
#include "GigEStream.h"

#include "GigEDevice.h"
#include "ByteOrder.h"
#include "GigEError.h"
#include "GigEStreamPool.h"
#include "NetIo.h"
#include "PacketRing.h"

#include "Pellor.h"

#include <arv.h>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
// Opens a camera's stream channel, runs a receiver thread on it and hands queued frames to callers
// of grab(). Starting and stopping go through the device's bounded call thread; m_control
// serialises those changes with payload and mode updates, while m_lock guards the frame queue and
// the counters. A start reserves memory, binds a socket, programs the camera's registers, starts
// the receiver and only then lets the camera send. Stopping reverses this: the camera goes quiet
// first, then the receiver is joined, the socket closed and the buffers freed. The open socket
// marks a live channel and its memory reservation.
constexpr gint64 kMaxPayload = 256ll * 1024 * 1024;
} // namespace

namespace {

// The output is written only on success, so a caller's default survives a failed read; startNow
// relies on this for its optional registers.
bool readRegister(ArvDevice* d, uint32_t address, uint32_t& value, CString& error)
{
    CGError e;
    guint32 v = 0;
    if (!arv_device_read_register(d, address, &v, e.out())) {
        error = e.text("no answer");
        return false;
    }
    value = v;
    return true;
}

bool writeRegister(ArvDevice* d, uint32_t address, uint32_t value, CString& error)
{
    CGError e;
    if (!arv_device_write_register(d, address, value, e.out())) {
        error = e.text("no answer");
        return false;
    }
    return true;
}

// A packet ring unless TAVRIN_GIGE_PACKET_RING=0 turns it off.
bool packetRingWanted()
{
    // Only the exact text "0" turns the ring off; an unset variable or any other value leaves it
    // on.
    const char* v = std::getenv("TAVRIN_GIGE_PACKET_RING");
    return !v || std::strcmp(v, "0") != 0;
}

// Returns 0 for anything but an IPv4 GigE Vision device, and callers take 0 as "no address". The
// address objects are borrowed from the device, so none is unreferenced here.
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
    return be32(b);
}

} // namespace

// The device is held weakly, so a stream does not keep its camera alive. The raw pointer beside it
// serves owner(), which uses it only on the device's own call thread.
CGigEStream::CGigEStream(const std::shared_ptr<CGigEDevice>& device)
    : m_device(device), m_owner(device.get()), m_pool(std::make_shared<CStreamBufferPool>())
{
    if (device)
        m_who = device->identity().key;
    m_faults.reset(new CGigEFaultLog("GigE stream of " + m_who + ": "));
}

// On the device's call thread the raw pointer is used and no reference taken. Were that thread to
// hold the last reference, the device would be destroyed there and would have to join the very
// thread it runs on. On other threads the weak pointer is locked, and the result may be empty.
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
    // Noted before stopWorker(), which resets m_fd to -1 and so wipes out the only sign that a
    // channel was open.
    const bool hadChannel = m_fd >= 0;
    stopWorker();
    releaseBuffers();
    if (!hadChannel)
        return; // stopped already: the device is not touched (this may be its call thread)
    auto device = owner();
    if (!device || !device->isConnected() || !device->isOnline())
        return;
    // The camera stops sending; the call holds only the device, which joins its call thread
    // before it goes.
    CGigEDevice* dev = device.get();
    // The lambda captures the device and not this: the call may outlast its time bound, and by
    // then the stream is gone.
    device->runBounded("the stop of acquisition", [dev] {
        if (ArvDevice* d = dev->arvDevice()) {
            std::lock_guard<std::recursive_mutex> n(dev->nodeLock());
            arv_device_execute_command(d, "AcquisitionStop", nullptr);
            arv_device_write_register(d, kRegStreamChannelPort, 0, nullptr);
            g_object_unref(d);
        }
        return true;
    });
}

bool CGigEStream::setBufferCount(uint32_t count)
{
    if (count < 1 || count > 64)
        return refuse(eErrOutOfRange, "buffer count outside 1..64");
    // Read when buffers are reserved, at a start or a payload change, so a running stream keeps
    // its present pool until then.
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

// Does nothing without a device or a sink. The time stamp is the PC's wall clock in microseconds,
// not the camera's clock, and a long text is cut to fit the description field.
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

// Asks the camera for its current frame size. The output is set only when the value is usable, so
// callers can compare or allocate without checking it again.
bool CGigEStream::readPayloadSize(std::size_t& out, CString& error)
{
    auto device = owner();
    ArvDevice* d = device ? device->arvDevice() : nullptr;
    if (!d) {
        error = "the camera is not connected";
        return false;
    }
    CGError e;
    gint64 payload = 0;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        payload = arv_device_get_integer_feature_value(d, "PayloadSize", e.out());
    }
    // arvDevice() hands out a reference that the caller must drop; this comes before the checks so
    // that the refusal path drops it too.
    g_object_unref(d);
    // The range check also protects the later multiplication by the buffer count: a camera's
    // answer of zero, a negative size or more than 268435456 bytes never gets that far.
    if (e || payload <= 0 || payload > kMaxPayload) {
        error = "the camera reports no usable payload size: " +
                (e ? e.text("") : std::to_string(payload) + " bytes (at most " + std::to_string(kMaxPayload) + ")");
        return false;
    }
    out = std::size_t(payload);
    return true;
}

bool CGigEStream::start()
{
    // An early answer without the control lock; startNow() repeats the test under it, which
    // settles two starts racing each other.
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
    // Shared between caller and lambda, because either may finish first: the lambda can still run
    // after start() has returned.
    auto outcome = std::make_shared<SOutcome>();
    // Captured by the lambda so that the stream outlives a start that runs past its caller's wait.
    std::shared_ptr<CGigEStream> self = shared_from_this();
    const bool ok = device->runBounded("the start of acquisition", [self, outcome] {
        std::lock_guard<std::mutex> control(self->m_control);
        const bool started = self->startNow();
        {
            std::lock_guard<std::mutex> l(outcome->lock);
            // The outcome lock makes exactly one side win: either the result is recorded before
            // the caller gives up, or the lambda sees the abandonment and undoes the start.
            if (!outcome->abandoned) {
                outcome->finished = true;
                outcome->result = started;
                return started;
            }
        }
        // Still under the control lock, so no other start or stop can slip in between the late
        // start and its undoing.
        if (started)
            self->stopNow(true);
        return refuse(eErrTimeout, "nobody waited for the start any more");
    });
    if (ok)
        return true;
    // A false result may only mean that the wait ran out. If the lambda recorded success in that
    // short gap, the stream is running and the caller must hear so; otherwise the flag set below
    // makes a late start undo itself.
    std::lock_guard<std::mutex> l(outcome->lock);
    if (outcome->finished && outcome->result)
        return true; // finished just after the bound
    outcome->abandoned = true;
    return false;
}

// Does the work of a start; the caller holds the control lock. Until the socket is stored in m_fd
// a refusal cleans up locally, afterwards stopWorker() does it.
bool CGigEStream::startNow()
{
    if (m_running)
        return refuse(eErrRefused, "the stream is already grabbing");
    auto device = owner();
    if (!device || !device->isConnected())
        return refuse(eErrNotConnected, "the camera is not connected");
    // Clears away what an earlier run left behind: deviceLost() only signals the receiver, so its
    // thread, socket and reservation may still exist.
    stopWorker();
    SChannel channel;
    CString error;
    if (!readPayloadSize(channel.payload, error))
        return refuse(eErrRefused, error);
    // Buffers for the queued frames and those being received, within the total of all streams.
    if (!CStreamMemory::instance().reserve(this, uint64_t(channel.payload) * (m_bufferCount + kInFlight), error)) {
        LOG_WARN("GigE stream of %s not started: %s", m_who.c_str(), error.c_str());
        return refuse(eErrRefused, "the camera's frames of " + std::to_string(channel.payload) +
                                        " bytes cannot be received: " + error);
    }
    struct SRelease { // every refusal below gives the memory back
        const void* owner;
        bool keep = false;
        ~SRelease()
        {
            if (!keep)
                CStreamMemory::instance().release(owner);
        }
    } release{this};
    ArvDevice* d = device->arvDevice();
    if (!d)
        return refuse(eErrNotConnected, "the camera is not connected");
    struct Unref {
        ArvDevice* d;
        ~Unref() { g_object_unref(d); }
    } unref{d};
    channel.deviceIp = deviceAddress(d);
    // An interface chosen on the device wins; otherwise the local address is looked up from the
    // camera's.
    const uint32_t hostIp = device->interfaceIp() ? device->interfaceIp() : localAddressFor(channel.deviceIp);
    if (!channel.deviceIp || !hostIp)
        return refuse(eErrRefused, "the stream channel could not be opened: no address for the camera");

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return refuse(eErrRefused, CString("the stream channel could not be opened: ") + std::strerror(errno));
    // The port stays 0, so the system picks a free one; getsockname() reads it back into the same
    // structure for the camera's port register.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(hostIp);
    socklen_t len = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        // Saved before close(), which may overwrite errno.
        const CString reason = std::strerror(errno);
        ::close(fd);
        return refuse(eErrRefused, "the stream channel could not be opened: " + reason);
    }
    // Room for a few frames in the socket: the system caps what a user may ask.
    int want = 32 * 1024 * 1024;
    // The forced variant may exceed the system's limit but needs a privilege; without it the
    // ordinary request is made and silently capped. Neither failure stops the start.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &want, sizeof want);
    const uint16_t port = ntohs(local.sin_port);
    // With CAP_NET_RAW the packets come from a packet ring (one wake-up a block, no copy into
    // the socket's buffers); the socket keeps the port and drops what reaches it.
    if (packetRingWanted()) {
        auto ring = std::make_shared<CPacketRing>();
        CString why;
        if (ring->open(hostIp, channel.deviceIp, port, why)) {
            // A filter that returns 0 accepts no bytes of a packet, so the socket's queue stays
            // empty. It is attached only once the ring is open, as the socket is otherwise the
            // sole source of packets.
            sock_filter none = BPF_STMT(BPF_RET | BPF_K, 0);
            sock_fprog dropAll{1, &none};
            ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &dropAll, sizeof dropAll);
            channel.ring = std::move(ring);
            LOG_INFO("GigE stream of %s: packets read from a packet ring", m_who.c_str());
        } else {
            LOG_INFO("GigE stream of %s: packets read from a UDP socket (no packet ring: %s)", m_who.c_str(), why.c_str());
        }
    }
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        uint32_t size = 0;
        bool ok = readRegister(d, kRegStreamPacketSize, size, error);
        if (ok) {
            // Only the low 16 bits are the size. A value below 576 or above what the receiver can
            // take is replaced by 1500 in the camera as well, so both ends agree on the packet
            // size.
            size &= 0xFFFF;
            if (size < 576 || size > kMaxDatagram + kIpUdpOverhead) {
                size = 1500;
                ok = writeRegister(d, kRegStreamPacketSize, size, error);
            }
            channel.packetSize = size;
        }
        if (ok && ARV_IS_GV_DEVICE(d)) {
            // A separate error object: a camera that does not tell its tick frequency can still
            // stream.
            CGError unread;
            channel.tickFrequency = arv_gv_device_get_timestamp_tick_frequency(ARV_GV_DEVICE(d), unread.out());
        }
        // Lost packets are asked for again only where the device serves PACKETRESEND; the
        // extended-id form only from a device of version 2 or later (which has that form).
        uint32_t capability = 0, version = 0;
        CString unread;
        // Failed reads here leave resending off and do not refuse the start. The major version
        // sits in the upper half: 0x00020000 >> 16 gives 2, which allows the extended form.
        if (ok && readRegister(d, kRegGvcpCapability, capability, unread)) {
            channel.resend = (capability & kCapabilityPacketResend) != 0;
            channel.extendedResend = channel.resend && readRegister(d, kRegVersion, version, unread) && (version >> 16) >= 2;
        }
        LOG_INFO("GigE stream of %s: lost packets %s", m_who.c_str(),
                 channel.resend ? "are asked for again" : "are not asked for again (the camera does not serve packet resend)");
        // The destination goes in before the port, because a non-zero port is what opens the
        // channel and writing 0 closes it again.
        ok = ok && writeRegister(d, kRegStreamDestination, hostIp, error) &&
             writeRegister(d, kRegStreamChannelPort, port, error);
        if (!ok) {
            ::close(fd);
            return refuse(eErrRefused, "the stream channel could not be opened: " + error);
        }
    }
    channel.fd = fd;
    // From here the stream owns the descriptor, and stopWorker() closes it.
    m_fd = fd;
    m_channel = channel;
    // The reservation now belongs to the open channel: stopWorker() releases it together with the
    // socket, so the guard must not release it as well.
    release.keep = true; // until the channel closes
    m_pool->reset(channel.payload, m_bufferCount + kInFlight);
    {
        // Frames and counters of an earlier run are cleared before the receiver exists, so nothing
        // old mixes with the new run.
        std::lock_guard<std::mutex> l(m_lock);
        m_queue.clear();
        m_stats = SStreamStatisticsInfo();
        m_carried = SGvspCounters();
        m_ownDrops = m_bytes = m_dropped = m_resendRequests = 0;
        m_windowStart = std::chrono::steady_clock::now();
        m_lastFrame = m_windowStart;
        m_windowFrames = m_windowBytes = m_lastBytes = 0;
    }
    m_silentNs = silenceBoundNs();
    // The receiver runs before the camera is told to send, so that the first packets already find
    // a reader.
    startWorker();
    CGError e;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStart", e.out());
    }
    if (e) {
        const CString text = e.text("refused");
        // Undoes the start in the order of a stop: thread and socket first, then the camera's port
        // register, and that only if the device is still online.
        stopWorker();
        closeChannel(device->isOnline());
        return refuse(eErrRefused, "the camera refused to start acquisition: " + text);
    }
    // Set only after the camera has accepted; until then grab() refuses and mode or payload
    // notices are ignored.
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

// Clears the stop flag before the thread exists, or the new receiver could see the old request and
// end at once. The thread gets its own copy of the channel, so later changes to m_channel do not
// race with it, and the copy keeps the packet ring alive while the thread uses it.
void CGigEStream::startWorker()
{
    m_stop = false;
    m_thread = std::thread([this, channel = m_channel] { run(channel); });
}

// Ends the receiver but leaves socket, ring and reservation in place, which lets a payload change
// restart it on the same port. Harmless when no receiver is running.
void CGigEStream::joinWorker()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Swaps the buffers for a new frame size without reopening the channel: the camera is stopped, the
// receiver joined, memory and pool resized, and both started again. Socket, port and stream
// registers stay as they are.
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
    // An unchanged size must not interrupt a running acquisition.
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
    // The receiver must be gone before the pool and the channel's payload change, since it works
    // with buffers of the old size.
    joinWorker();
    CString why;
    if (!CStreamMemory::instance().reserve(this, uint64_t(payload) * (m_bufferCount + kInFlight), why)) {
        g_object_unref(d);
        LOG_WARN("GigE stream of %s: stopped, the new frames of %zu bytes cannot be received: %s", m_who.c_str(),
                 payload, why.c_str());
        // Without memory for the new size the stream ends for good: socket and reservation go, the
        // camera's port is cleared, and an error event tells the caller why frames stop.
        stopWorker();
        closeChannel(device->isOnline());
        m_running = false;
        event(eStreamChannelError, 0, "the new frames exceed the stream memory");
        return;
    }
    // Updated between join and start, so that the next receiver copies the new size.
    m_channel.payload = payload;
    m_pool->reset(payload, m_bufferCount + kInFlight);
    startWorker();
    CGError e;
    {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_execute_command(d, "AcquisitionStart", e.out());
    }
    g_object_unref(d);
    if (e) {
        const CString text = e.text("refused");
        LOG_WARN("GigE stream of %s: the camera refused to start again after the payload size changed: %s",
                 m_who.c_str(), text.c_str());
        event(eStreamChannelError, 0, "acquisition did not restart");
    }
}

// Gives the silence in nanoseconds after which a quiet camera is reported, or 0 when silence is
// normal. At 2 frames a second three periods are 3e9 / 2 = 1500000000 ns, or 1.5 s. An absent or
// implausible rate gives 1, which is not 0 and so keeps the report on, while the configured
// silence, being longer, decides.
int64_t CGigEStream::silenceBoundNs()
{
    auto device = owner();
    ArvDevice* d = device ? device->arvDevice() : nullptr;
    if (!d)
        return 0;
    CString mode, trigger;
    double rate = 0;
    {
        // The returned strings belong to the device, so they are copied while the node lock is
        // still held. Unreadable features leave the text empty, and an empty mode counts as not
        // continuous.
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        CGError e;
        const char* m = arv_device_get_string_feature_value(d, "AcquisitionMode", e.out());
        if (!e && m)
            mode = CString(m, strnlen(m, 64));
        const char* t = arv_device_get_string_feature_value(d, "TriggerMode", e.out());
        if (!e && t)
            trigger = CString(t, strnlen(t, 64));
        rate = arv_device_get_float_feature_value(d, "AcquisitionFrameRate", e.out());
        if (e)
            rate = 0;
    }
    g_object_unref(d);
    // Only a free-running camera sends on its own: a triggered one may rightly stay quiet.
    if (mode != "Continuous" || trigger == "On")
        return 0;
    // Three frame periods of a slow camera; the receiver takes the longer of this and the set silence.
    return rate > 0.001 && rate < 1000 ? int64_t(3e9 / rate) : 1;
}

// Switching to a trigger while grabbing would otherwise have the rightful quiet reported as a
// fault; only the bound is recomputed, and the receiver keeps running.
void CGigEStream::modeMayHaveChanged()
{
    std::lock_guard<std::mutex> control(m_control);
    if (m_running)
        m_silentNs = silenceBoundNs();
}

// The join comes first: closing the descriptor under a reading thread could let it read from an
// unrelated file that got the same number. The reservation goes back only with an open socket, so
// a second call does nothing more.
void CGigEStream::stopWorker()
{
    joinWorker();
    m_channel.ring.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        CStreamMemory::instance().release(this);
    }
}

// Writes port 0 so that the camera stops addressing a socket that is gone. Callers pass the online
// state because an unreachable camera would only cost a time-out.
void CGigEStream::closeChannel(bool deviceOnline)
{
    auto device = owner();
    if (!device || !deviceOnline || !device->isConnected())
        return;
    if (ArvDevice* d = device->arvDevice()) {
        std::lock_guard<std::recursive_mutex> n(device->nodeLock());
        arv_device_write_register(d, kRegStreamChannelPort, 0, nullptr);
        g_object_unref(d);
    }
}

// Ends grabbing even if the camera does not answer. The receiver and waiting callers are signalled
// straight away on this thread; the orderly shutdown then runs on the camera's call thread, with a
// local clean-up as fallback.
bool CGigEStream::stop()
{
    // The exchange tells whether this call ended the run, so the stopped event is not sent again
    // after deviceLost() has already sent it.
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
        // Tried without waiting, since blocking here would defeat the time bound. If the lock is
        // taken, its holder is still changing the stream and the queued stop follows it.
        if (control.owns_lock())
            stopLocal(was);
    }
    return true;
}

// The queue is swapped out under the lock but destroyed outside it, so that freeing large frames
// does not hold up grab() or the statistics.
void CGigEStream::releaseBuffers()
{
    std::deque<std::shared_ptr<const Backend::SFrameBuffer>> queued;
    {
        std::lock_guard<std::mutex> l(m_lock);
        queued.swap(m_queue);
    }
    m_cond.notify_all();
    m_pool->release();
    queued.clear(); // their buffers are of the released generation: freed, not kept
    trimHeap();
}

// Sends no command to the camera, which may be gone; only the PC's thread, socket and memory are
// dealt with.
void CGigEStream::stopLocal(bool was)
{
    stopWorker();
    releaseBuffers();
    m_faults->flush();
    if (was)
        event(eStreamStopped, 0, "grabbing stopped");
}

// The full stop, run under the control lock. The camera is told to stop while the receiver still
// reads, and its port is cleared once the socket is closed.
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
    // Remembered because stopWorker() resets m_fd, and the port register needs clearing only if a
    // channel was open.
    const bool hadChannel = m_fd >= 0;
    stopWorker();
    if (hadChannel)
        closeChannel(online);
    releaseBuffers();
    m_faults->flush();
    if (was)
        event(eStreamStopped, 0, "grabbing stopped");
}

// Only signals and reports: it neither joins the receiver nor takes the control lock, so it cannot
// block. Socket and buffers remain until a stop, a new start or the destructor clears them.
void CGigEStream::deviceLost()
{
    m_stop = true;
    m_cond.notify_all();
    if (m_running.exchange(false))
        event(eStreamStopped, 0, "camera offline");
}

// Hands out the oldest queued frame and moves its reference to the caller. A stopped stream
// refuses even if frames are queued.
bool CGigEStream::grab(std::shared_ptr<const Backend::SFrameBuffer>& out, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> l(m_lock);
    // One fixed deadline for the whole wait, so wake-ups without a frame do not extend it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_queue.empty() || !m_running) {
        if (!m_running)
            return refuse(eErrNotAvailable, "the stream is not grabbing");
        // A frame that arrives just as the time runs out is still delivered, because the queue is
        // looked at again after the time-out.
        if (m_cond.wait_until(l, until) == std::cv_status::timeout && m_queue.empty())
            return refuse(eErrTimeout, "no frame within " + std::to_string(timeoutMs) + " ms");
    }
    out = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

// Works on a copy, so the zeroed rates do not touch the stored figures; totals are reported
// unchanged however long the silence lasts.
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

uint64_t CGigEStream::resendRequests() const
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_resendRequests;
}

bool CGigEStream::feedImage(const TVector<uint8_t>&)
{
    return refuse(eErrNotSupported, "a GigE Vision camera takes no image from the PC");
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
