// The generator thread of a simulated reader's stream: takes the camera's
// settings, moves the conveyor, reads the frame, encodes the result and hands
// the frame to the stream's buffers.
#include "SimCameraImpl.h"
#include "SimStream.h"
#include "ProcessMemory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>
#include <random>
#include <system_error>
#include <tuple>

namespace Corvan {
namespace GenICam {
namespace Sim {

using Infra::setLastError;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using SteadyClock = std::chrono::steady_clock;

// Always gives false, so a failing call can record its error and return in one statement.
// Impl::feedGray later reads the text back through getLastError.
bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}

// Wall-clock time for the stamps a host sees. It can jump when the clock is set, so the pace of
// the frames is kept with SteadyClock instead.
uint64_t nowUs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

constexpr uint32_t kMaxBuffers = 64;
constexpr std::size_t kMaxPendingImages = 4;
// readResult can look back over this many results; deliver drops the oldest beyond it.
constexpr std::size_t kKeptResults = 256;

constexpr int64_t kMaxImageSide = 16384;
constexpr int kMaxReplayFrames = 64;

// One frame's view of the camera. The generator thread takes a new copy each turn, so a frame is
// drawn and read with settings that belong together, without holding the camera's lock meanwhile.
struct StreamSettings {
    int width = 0, height = 0;
    uint32_t pixelFormat = ePixelMono8;
    bool jpeg = false;
    double fps = 30;
    bool software = false;
    bool phase = false;
    double brightness = 1, gamma = 1, noiseSigma = 4;
    int blur = 0;
    bool chunkMode = true;
    ChunkSelection sel;
    bool pcSource = false;
    bool smat = false;
    uint32_t padX = 0, padY = 0;
    int phaseFrames = 3;
    int speed = -1;
    ReaderSettings reader;
    CString serial;
    bool flipX = false, flipY = false; // "HorizontalFlip", "VerticalFlip"
};

// The settings that shape a replayed frame: when one changes, the frames are recorded afresh.
auto replayKey(const StreamSettings& s)
{
    // The type of this tuple is also that of m_replayKey, so a field added here needs no second
    // change. A setting that alters the picture or its reads and is not listed would leave old
    // frames being replayed after it changes.
    const ReaderSettings& r = s.reader;
    return std::make_tuple(s.width, s.height, s.pixelFormat, s.jpeg, s.chunkMode, s.smat, s.padX, s.padY, s.brightness,
                           s.gamma, s.noiseSigma, s.blur, s.flipX, s.flipY, s.speed, s.sel.pipeline, s.sel.barCode,
                           s.sel.matrixCode, s.sel.codeRegion, r.barEnabled, r.matrixEnabled, r.formats1D, r.formats2D,
                           r.barNum, r.matrixNum, r.okGrade, r.regionMatch);
}

// Mirrors a grey image (rows `stride` bytes apart) and the code corners found in it.
void mirrorShot(uint8_t* gray, int w, int h, std::size_t stride, bool flipX, bool flipY, SReadResult& r)
{
    // Reverses w bytes of each row and leaves the padding up to stride where it is.
    if (flipX)
        for (int y = 0; y < h; ++y)
            std::reverse(gray + stride * y, gray + stride * y + w);
    // Swapping stops at half the height, since going on would swap the rows back. With an odd
    // height the middle row stays.
    if (flipY)
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(gray + stride * y, gray + stride * y + w, gray + stride * (h - 1 - y));
    for (auto* codes : {&r.bar, &r.matrix})
        for (SReadCode& c : *codes)
            for (auto& p : c.corners) {
                // The corners move with their pixels: in a picture 640 wide, x = 10 becomes 629.
                if (flipX)
                    p.first = w - 1 - p.first;
                if (flipY)
                    p.second = h - 1 - p.second;
            }
}

// Pixel formats whose payload is the grey picture itself (a grey scene gives
// every Bayer site the grey value): drawn straight into the buffer that goes out.
bool drawnInPlace(uint32_t format)
{
    switch (format) {
    case ePixelMono8:
    case ePixelBayerGR8:
    case ePixelBayerRG8:
    case ePixelBayerGB8:
    case ePixelBayerBG8: return true;
    default: return false;
    }
}

// Room kept after a picture drawn in place for what follows it (a multi-part
// buffer's JSON part), so it is added without moving the picture.
constexpr std::size_t kTailRoom = 64 * 1024;

} // namespace

// Frame payloads come back here when the host lets go of a frame; a new frame
// takes one instead of faulting in megabytes of fresh pages.
class PayloadPool {
public:
    // The picture a buffer holds, so the next one is drawn from it (only what moved).
    struct Drawn {
        bool valid = false;
        uint64_t look = 0;   // brightness table, still noise and scene it was drawn with
        uint64_t offset = 0; // conveyor position
        std::size_t at = 0, stride = 0;
        int width = 0, height = 0;
    };
    struct Payload {
        TVector<uint8_t> bytes;
        Drawn drawn;
    };
    // An empty pool gives an empty payload whose picture is not valid, so the taker must size the
    // buffer and draw it whole.
    Payload take()
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_free.empty())
            return {};
        Payload out = std::move(m_free.back());
        m_free.pop_back();
        return out;
    }
    // Runs from a frame's deleter, on whichever thread lets the last reference go, hence the
    // mutex. A buffer that finds the pool full is not moved from and is freed with its frame.
    void give(TVector<uint8_t>&& buffer, const Drawn& drawn)
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_free.size() < kKept && buffer.capacity() > 0)
            m_free.push_back({std::move(buffer), drawn});
    }

private:
    static constexpr std::size_t kKept = 1; // a frame in flight and one ready: memory stays small with 16 readers
    std::mutex m_lock;
    TVector<Payload> m_free;
};

// A generator thread runs between start() and stop() and fills m_queue, which grab() empties.
// m_control keeps start and stop apart. m_lock guards the queue, the fed images, the triggers and
// the statistics, and the camera's own lock guards its settings. The camera's lock is not taken
// while m_lock is held; keep that order, because a trigger may arrive from a caller holding the
// camera's lock.
class SimStream : public Backend::IStream, public std::enable_shared_from_this<SimStream> {
public:
    SimStream(std::shared_ptr<CSimulatedCamera> owner, CSimulatedCamera::Impl* d) : m_owner(std::move(owner)), d(d) {}
    // Joins the thread. A std::thread destroyed while still joinable ends the program.
    ~SimStream() override { stop(); }

    // deliver compares the queue with the count for each frame, so a new count works at once.
    // Lowering it drops none of the frames already queued.
    bool setBufferCount(uint32_t count) override
    {
        if (count == 0 || count > kMaxBuffers)
            return refuse(eErrOutOfRange, "buffer count " + std::to_string(count) + " outside 1.." + std::to_string(kMaxBuffers));
        std::lock_guard<std::mutex> l(m_lock);
        m_bufferCount = count;
        return true;
    }
    bool setInterPacketTimeout(uint32_t timeout) override
    {
        if (timeout > 1000000)
            return refuse(eErrOutOfRange, "inter-packet time-out too large");
        return true; // frames never travel in packets here
    }
    // Refuses in steps, from the camera's state through the image size to a stream already
    // running, and only then takes memory and starts the thread. A refused start leaves the stream
    // stopped and able to start later.
    bool start() override
    {
        {
            Lock l(d->lock);
            if (!d->online || !d->connected)
                return refuse(eErrNotConnected, "camera " + d->id.key + " is not connected");
        }
        if (d->fault(EFault::RefuseStreamStart))
            return refuse(eErrRefused, "the stream refused to start");
        StreamSettings settings;
        // frameSize leaves a side at 0 when the model's value is outside the limits, and that is
        // what is tested here.
        if (snapshot(settings) && (settings.width == 0 || settings.height == 0))
            return refuse(eErrOutOfRange, "image size outside 16.." + std::to_string(kMaxImageSide) +
                                              " pixels: the stream cannot start");
        std::lock_guard<std::mutex> control(m_control);
        if (m_running)
            return refuse(eErrRefused, "the stream is already grabbing");
        // A thread that ended by itself because the camera went away is still joinable, and
        // assigning a new thread over it would end the program.
        if (m_thread.joinable())
            m_thread.join();
        // The frames' standing memory is taken now: a stream that cannot have it is
        // refused at its start, not starved frame by frame.
        if (!settings.pcSource) {
            try {
                const tavrin::CatchAllocationFailure caught;
                prepareScene(settings);
            } catch (const std::bad_alloc&) {
                releaseFrameMemory();
                return refuse(eErrRefused, "not enough memory for the image stream");
            }
        }
        {
            // Frames and triggers left from an earlier run must not show up in this one.
            std::lock_guard<std::mutex> l(m_lock);
            m_queue.clear();
            m_triggers = 0;
            m_stop = false;
        }
        // Set before the thread exists. The thread clears it when it finds the camera gone, and
        // setting it afterwards could overwrite that and leave a stream that claims to run without
        // a thread.
        m_running = true;
        try {
            m_thread = std::thread([this, niceStep = d->frameThreadNiceStep] { run(niceStep); });
        } catch (const std::system_error& e) {
            m_running = false;
            return refuse(eErrRefused, CString("no thread for the image stream: ") + e.what());
        }
        event(eStreamStarted, 0, "grabbing started");
        return true;
    }
    // Safe to repeat: without a thread it just clears and returns true. It waits for the generator
    // thread, so it must not be called from that thread, for example out of a stream event.
    bool stop() override
    {
        std::lock_guard<std::mutex> control(m_control);
        {
            std::lock_guard<std::mutex> l(m_lock);
            // Changed under m_lock, so the thread cannot test it, find it false and then fall
            // asleep after the notification has passed.
            m_stop = true;
        }
        m_readStop = true; // a picture being read ends its read at the next check
        m_cond.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // These members have no lock of their own, so they may be freed only once the thread is
        // joined.
        releaseFrameMemory();
        // False when the thread already ended by itself. It has then reported the stop, and the
        // host gets no second event.
        const bool was = m_running.exchange(false);
        {
            std::lock_guard<std::mutex> l(m_lock);
            // Frames the host still holds live on through their own references. The notification
            // that follows wakes a waiting grab, which finds the queue empty and the stream
            // stopped.
            m_queue.clear();
            m_pending.clear(); // fed images not read yet go with the frames
        }
        m_cond.notify_all();
        if (was)
            event(eStreamStopped, 0, "grabbing stopped");
        return true;
    }
    bool isRunning() const override { return m_running; }

    // Gives out the oldest frame. Frames still queued after the camera went away can be fetched,
    // as the running state is looked at only when the queue is empty. On false, out is unchanged.
    bool grab(std::shared_ptr<const Backend::SFrameBuffer>& out, uint32_t timeoutMs) override
    {
        std::unique_lock<std::mutex> l(m_lock);
        // A fixed end time, so being woken without a frame does not lengthen the wait.
        const auto until = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_queue.empty()) {
            if (!m_running)
                return refuse(eErrNotAvailable, "the stream is not grabbing");
            // The queue is looked at once more after a time-out, because a frame may have come in
            // while the lock was being taken again.
            if (m_cond.wait_until(l, until) == std::cv_status::timeout && m_queue.empty())
                return refuse(eErrTimeout, "no frame within " + std::to_string(timeoutMs) + " ms");
        }
        out = std::move(m_queue.front());
        m_queue.pop_front();
        return true;
    }

    SStreamStatisticsInfo statistics() const override
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_stats;
    }

    bool feedImage(const TVector<uint8_t>& bytes) override
    {
        Pending p;
        CString error;
        // Decoded before any lock is taken, so a large file holds up neither the camera nor the
        // generator thread.
        if (!decodeImageFile(bytes, p.gray, p.width, p.height, error))
            return refuse(eErrInvalidArg, error);
        return feedGray(p.gray, p.width, p.height);
    }

    // A Mono8 image (a decoded file, or bytes the reader's own client fetched).
    bool feedGray(TVector<uint8_t>& gray, int width, int height)
    {
        Pending p;
        // Takes the bytes without copying them. The caller's vector is empty afterwards, even when
        // the image is then refused.
        p.gray.swap(gray);
        p.width = width;
        p.height = height;
        {
            // In a block of its own, so the camera's lock is released before m_lock is taken.
            Lock l(d->lock);
            const SimFeature* f = d->model->find("ImageSource");
            if (!f || valueToText(*f, d->get(*f)) != "PCClient")
                return refuse(eErrRefused, "the camera's image source is not \"PCClient\"");
        }
        std::lock_guard<std::mutex> l(m_lock);
        if (m_pending.size() >= kMaxPendingImages)
            return refuse(eErrRefused, "the camera is still reading earlier images");
        m_pending.push_back(std::move(p));
        m_cond.notify_all();
        return true;
    }

    void trigger()
    {
        std::lock_guard<std::mutex> l(m_lock);
        // Triggers are counted while grabbing and ignored otherwise. Each one later yields one
        // shot, which in phase mode is a whole group. At 1000 waiting triggers further ones are
        // dropped.
        if (m_running && m_triggers < 1000)
            ++m_triggers;
        m_cond.notify_all();
    }

private:
    struct Pending {
        TVector<uint8_t> gray;
        int width = 0, height = 0;
    };

    bool snapshot(StreamSettings& s);
    void run(int niceStep);
    // What the generator thread built (the belt, noise, pictures, kept payloads and
    // replayed frames) goes once it has ended: a stopped stream keeps none of it, and
    // the next start builds it again.
    void releaseFrameMemory();
    // The belt and the still noise of the settings, built when they changed; false
    // when no belt fits the frame.
    bool prepareScene(const StreamSettings& s);
    void shot(const StreamSettings& s, const Pending* pc);
    void frameFailed(); // a frame that failed at the thread's edge counts as lost
    // `drawn`: the picture is already in that buffer (drawnInPlace), not packed from `gray`.
    std::shared_ptr<Backend::SFrameBuffer> makeFrame(const StreamSettings& s, const uint8_t* gray, int w, int h,
                                                     SReadResult& r, PayloadPool::Payload* drawn = nullptr);
    // Draws the frame at m_offset into a payload buffer at its image place; the picture's first byte.
    uint8_t* drawInPlace(const StreamSettings& s, const uint8_t* lut, bool reuse, PayloadPool::Payload& payload);
    void finalCounters(SReadResult& r);
    // Keeps a frame to replay; true once all are kept.
    bool keepForReplay(const Backend::SFrameBuffer& frame, const SReadResult& r, int frames);
    void replayShot(const StreamSettings& s);
    void deliver(std::shared_ptr<Backend::SFrameBuffer> frame, const SReadResult& r);
    // Called on the generator thread, or from start and stop with m_control held. A sink must
    // therefore not start or stop the stream from inside the event.
    void event(int32_t id, uint64_t blockId, const char* text)
    {
        SStreamArg a{};
        a.channel = 0;
        a.blockId = blockId;
        a.timeStamp = nowUs();
        a.eventId = id;
        std::snprintf(a.description, sizeof a.description, "%s", text);
        std::weak_ptr<Backend::IDeviceEventSink> sink;
        {
            // The sink is copied under the lock and called after it is released, so it can call
            // back into the camera without holding up other threads. The weak pointer covers a
            // sink that has gone in the meantime.
            Lock l(d->lock);
            sink = d->sink;
        }
        if (auto s = sink.lock())
            s->onStreamEvent(a);
    }

    std::shared_ptr<CSimulatedCamera> m_owner; // keeps the camera while the stream exists
    // Points into the camera and stays valid because m_owner holds that camera.
    CSimulatedCamera::Impl* d;

    std::mutex m_control; // start and stop
    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<const Backend::SFrameBuffer>> m_queue;
    std::deque<Pending> m_pending;
    uint32_t m_bufferCount = 8;
    uint32_t m_triggers = 0;
    bool m_stop = false;
    std::atomic<bool> m_readStop{false}; // set by stop(); cleared by the thread before each frame
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    SStreamStatisticsInfo m_stats;

    // generator thread only
    Scene m_scene;
    // The belt position and the three counters below run on across stop and start: a restarted
    // stream continues its block and frame numbers.
    uint64_t m_offset = 0;
    uint64_t m_blockId = 0;
    uint64_t m_frameId = 0;
    uint64_t m_groupId = 0;
    double m_noiseSigma = -1;
    TVector<int8_t> m_noise;
    TVector<uint8_t> m_gray;
    uint32_t m_rng = 12345;
    int m_noiseWidth = 0;
    // m_still belongs to the belt and is kept from frame to frame, while m_moving is made again
    // for each frame. renderMoved needs m_still unchanged since the picture it starts from.
    Scene::NoiseField m_still, m_moving;
    TVector<uint8_t> m_payload; // a JPEG on its way into a multi-part buffer
    std::shared_ptr<PayloadPool> m_pool = std::make_shared<PayloadPool>();
    // What m_gray holds, to draw the next frame from it (only what moved).
    bool m_grayValid = false;
    uint64_t m_grayOffset = 0;
    uint8_t m_grayLut[256] = {};
    // Raising it outdates the pictures in pooled buffers without touching the pool, since
    // drawInPlace compares it with the number each buffer was drawn with. It starts at 1, so a
    // fresh buffer with look 0 cannot match.
    uint64_t m_look = 1; // changes with the brightness table, the still noise or the scene
    // Frames kept to replay (setReplayFrames): shared pictures, their reads.
    struct Replayed {
        std::shared_ptr<const Backend::SFrameBuffer> frame;
        SReadResult result;
    };
    TVector<Replayed> m_replay;
    std::size_t m_replayNext = 0;
    decltype(replayKey(StreamSettings())) m_replayKey;
    SteadyClock::time_point m_windowStart = SteadyClock::now();
    uint64_t m_windowFrames = 0, m_windowBytes = 0;
};

// Holds the camera's lock throughout, so all settings come from the same moment. Returns false and
// leaves s as it was when the camera is off line or not connected. Features a model lacks get the
// fallback given at each call.
bool SimStream::snapshot(StreamSettings& s)
{
    Lock l(d->lock);
    if (!d->online || !d->connected)
        return false;
    auto feature = [&](const char* name) { return d->model->find(name); };
    auto i = [&](const char* name, int64_t def) {
        const SimFeature* f = feature(name);
        return f ? d->get(*f).i : def;
    };
    auto fl = [&](const char* name, double def) {
        const SimFeature* f = feature(name);
        return f ? d->get(*f).f : def;
    };
    auto text = [&](const char* name) {
        const SimFeature* f = feature(name);
        return f ? valueToText(*f, d->get(*f)) : CString();
    };
    // Value of a feature for one entry of its selector.
    auto selected = [&](const char* name, const char* selector, const CString& entry) {
        const SimFeature* f = feature(name);
        if (!f)
            return SimValue();
        // Three places are tried in turn: the value stored under a key such as
        // "ChunkSelector=BarCodeResult", the model's value for that entry, and the feature's
        // initial value. The selector itself need not be moved for this.
        auto it = d->values.find(f->name);
        if (it != d->values.end()) {
            auto v = it->second.find(CString(selector) + "=" + entry);
            if (v != it->second.end())
                return v->second;
        }
        auto p = f->perEntry.find(entry);
        return p != f->perEntry.end() ? p->second : f->initial;
    };
    d->frameSize(s.width, s.height);
    const uint32_t format = uint32_t(i("PixelFormat", ePixelMono8));
    s.jpeg = format == ePixelJpegEntry || text("EnableJpegCompress") == "true";
    // JPEG is a way of packing here, not a pixel layout: it is encoded from the grey picture, so
    // the format beneath it is Mono8.
    s.pixelFormat = s.jpeg ? uint32_t(ePixelMono8) : format;
    // The lower limit keeps the division in run() away from zero; 0.1 frames a second means 10
    // seconds between frames.
    s.fps = std::max(0.1, fl("AcquisitionFrameRate", 30));
    const CString triggerType = text("TriggerType");
    const CString combine = feature("MultiFrameGroup") ? text("MultiFrameGroup") : text("TriggerResultOutputMode");
    // A group is made in PhaseMode, and in MultiFrame when the combining mode's text contains
    // "Combin". A MultiFrame reader in another mode sends single frames.
    s.phase = triggerType == "PhaseMode" || (triggerType == "MultiFrame" && combine.find("Combin") != CString::npos);
    // SoftTrigger waits for triggers whatever its source is. Other types wait when their source is
    // "Software", except the two free-running ones and a model without the feature. What remains,
    // including other trigger sources, is paced by the frame rate.
    s.software = triggerType == "SoftTrigger" || (triggerType != "Continuous" && triggerType != "FreeRun" && !triggerType.empty() && text("TriggerSource") == "Software");
    const double gain = feature("GainRaw") ? fl("GainRaw", 1) : 1;
    s.brightness = brightnessOf(fl("ExposureTime", 1000), gain);
    s.gamma = feature("Gamma") ? std::max(0.1, fl("Gamma", 1)) : 1;
    s.noiseSigma = noiseOf(gain);
    s.blur = feature("FocusPosition") ? blurOf(i("FocusPosition", 500)) : 0;
    s.chunkMode = feature("ChunkModeActive") ? i("ChunkModeActive", 1) != 0 : true;
    // A model without this feature keeps the defaults of ChunkSelection.
    if (feature("ChunkEnable")) {
        s.sel.pipeline = selected("ChunkEnable", "ChunkSelector", "PipelineStatus").i != 0;
        s.sel.barCode = selected("ChunkEnable", "ChunkSelector", "BarCodeResult").i != 0;
        s.sel.matrixCode = selected("ChunkEnable", "ChunkSelector", "MatrixCodeResult").i != 0;
        s.sel.codeRegion = selected("ChunkEnable", "ChunkSelector", "CodeRegion").i != 0;
    }
    s.pcSource = text("ImageSource") == "PCClient";
    s.smat = d->resultForm == "smat";
    s.padX = d->paddingX;
    s.padY = d->paddingY;
    s.phaseFrames = d->phaseFrames;
    s.speed = d->sceneSpeed;
    s.serial = d->id.serialNumber;
    s.flipX = text("HorizontalFlip") == "true";
    s.flipY = text("VerticalFlip") == "true";

    d->readerSettings(s.reader);
    return true;
}

// Takes no lock; snapshot calls it with the camera's lock held.
void CSimulatedCamera::Impl::frameSize(int& width, int& height) const
{
    // Sizes outside what a frame can hold stay 0: the stream refuses to start.
    const SimFeature* fw = model->find("Width");
    const SimFeature* fh = model->find("Height");
    const int64_t w = fw ? get(*fw).i : 1280, h = fh ? get(*fh).i : 1024;
    // The limits apply to the model's size and the divisor comes after: 1280 with divisor 4 gives
    // 320, and 20 with divisor 16 gives 1. A value of 15 gives 0 whatever the divisor.
    width = w >= 16 && w <= kMaxImageSide ? std::max(1, int(w) / frameDivisor) : 0;
    height = h >= 16 && h <= kMaxImageSide ? std::max(1, int(h) / frameDivisor) : 0;
}

// Fills what readImage needs from the features, and expects the camera's lock to be held, as in
// snapshot. A feature the model lacks leaves its part of the reading switched on or unbounded,
// except the ISO grades and region matching, which need a feature to be on.
void CSimulatedCamera::Impl::readerSettings(ReaderSettings& r) const
{
    auto feature = [&](const char* name) { return model->find(name); };
    auto i = [&](const char* name, int64_t def) {
        const SimFeature* f = feature(name);
        return f ? get(*f).i : def;
    };
    auto text = [&](const char* name) {
        const SimFeature* f = feature(name);
        return f ? valueToText(*f, get(*f)) : CString();
    };
    // Value of a feature for one entry of its selector.
    auto selected = [&](const char* name, const char* selector, const CString& entry) {
        const SimFeature* f = feature(name);
        if (!f)
            return SimValue();
        auto it = values.find(f->name);
        if (it != values.end()) {
            auto v = it->second.find(CString(selector) + "=" + entry);
            if (v != it->second.end())
                return v->second;
        }
        auto p = f->perEntry.find(entry);
        return p != f->perEntry.end() ? p->second : f->initial;
    };
    // Compared with "Disable" and not with an enabling text, so a model without the switch, whose
    // text is empty, reads these codes.
    r.barEnabled = text("BarCodeMainEnable") != "Disable";
    r.matrixEnabled = text("MatrixCodeMainEnable") != "Disable";
    r.formats1D = r.formats2D = 0;
    // Collects one bit set per kind of code. A type is included when its switch is on or when the
    // model has no switch for it.
    for (const CodeTypeSwitch& t : codeTypeSwitches())
        if (!feature(t.feature) || i(t.feature, 1) != 0)
            (t.matrix ? r.formats2D : r.formats1D) |= t.format;
    r.barNum = int(std::max<int64_t>(1, i("BarCodeDeCodeNum", 1)));
    r.matrixNum = int(std::max<int64_t>(1, i("DecodeNum", 1)));
    r.iso15416 = i("ISO15416Enable", 0) != 0;
    r.iso15415 = i("ISO15415Enable", 0) != 0;
    r.iso29158 = i("ISO29158Enable", 0) != 0;
    const CString ok = text("CodeQualityOKGrade");
    // The grade is the last character of the entry's text, and C when the model has no such
    // feature.
    r.okGrade = ok.empty() ? 'C' : ok.back();
    // A right or bottom edge at the sensor's last pixel (its most) bounds nothing: a
    // picture the PC feeds may be larger than the sensor, and is read whole.
    auto edge = [&](const CString& name) {
        const SimFeature* f = feature(name.c_str());
        if (!f)
            return 1 << 30;
        const int64_t v = get(*f).i;
        // 1 << 30 lies beyond any picture and so means no edge. With a most of 1279, the value
        // 1279 gives no edge while 1278 still cuts at 1278.
        return f->hasRange && v >= f->imax ? 1 << 30 : int(v);
    };
    auto roi = [&](const char* prefix, int out[4]) {
        const CString p = prefix;
        out[0] = int(i((p + "Left").c_str(), 0));
        out[1] = int(i((p + "Top").c_str(), 0));
        out[2] = edge(p + "Right");
        out[3] = edge(p + "Bottom");
    };
    roi("BarCodeROI", r.barRoi);
    roi("MatrixCodeROI", r.matrixRoi);
    // Matching needs the selector as well, since the regions' values are looked up through its
    // entries.
    r.regionMatch = i("CodeRegionMatchEnable", 0) != 0 && feature("CodeRegionSelector");
    r.regions.clear();
    if (r.regionMatch) {
        // Kept within 0 to 64 before it drives the loop, so an odd value in the feature cannot
        // produce a huge list. A count of 2 reads "Region1" and "Region2".
        const int n = int(std::min<int64_t>(64, std::max<int64_t>(0, i("CodeRegionMatchRegionNum", 0))));
        for (int b = 0; b < n; ++b) {
            const CString entry = "Region" + std::to_string(b + 1);
            ReaderSettings::Region g;
            g.enable = selected("CodeRegionEnable", "CodeRegionSelector", entry).i != 0;
            g.left = int(selected("CodeRegionLeft", "CodeRegionSelector", entry).i);
            g.top = int(selected("CodeRegionTop", "CodeRegionSelector", entry).i);
            g.right = int(selected("CodeRegionRight", "CodeRegionSelector", entry).i);
            g.bottom = int(selected("CodeRegionBottom", "CodeRegionSelector", entry).i);
            g.expected = int(selected("CodeRegionExpectedNum", "CodeRegionSelector", entry).i);
            g.name = selected("CodeRegionUserName", "CodeRegionSelector", entry).s;
            if (g.name.empty())
                g.name = entry;
            r.regions.push_back(g);
        }
    }
}

// Each turn takes the settings, waits for a cause to fire and makes one shot. No wait lasts much
// over 50 ms, so a changed setting or a lost connection is noticed even when no trigger or image
// comes.
void SimStream::run(int niceStep)
{
    enterFrameThread(niceStep);
    auto next = SteadyClock::now();
    while (true) {
        StreamSettings s;
        // Cleared before the camera's state is read: a stop after it ends the frame's read.
        m_readStop = false;
        if (!snapshot(s)) {
            // The camera went away: grabbing ends.
            {
                // Cleared under m_lock, so a grab that is about to wait cannot miss it. The thread
                // object stays joinable until the next start or stop.
                std::lock_guard<std::mutex> l(m_lock);
                m_running = false;
            }
            m_cond.notify_all();
            event(eStreamStopped, m_blockId, "camera disconnected");
            return;
        }
        bool fire = false;
        Pending pc;
        {
            std::unique_lock<std::mutex> l(m_lock);
            // stop() sets m_stop before m_readStop. If the clearing above wiped out its mark,
            // m_stop was already set, and this test ends the thread.
            if (m_stop)
                return;
            if (s.pcSource) {
                m_cond.wait_for(l, std::chrono::milliseconds(50), [&] { return m_stop || !m_pending.empty(); });
                if (!m_stop && !m_pending.empty()) {
                    pc = std::move(m_pending.front());
                    m_pending.pop_front();
                    fire = true;
                }
            } else if (s.software) {
                m_cond.wait_for(l, std::chrono::milliseconds(50), [&] { return m_stop || m_triggers > 0; });
                if (!m_stop && m_triggers > 0) {
                    --m_triggers;
                    fire = true;
                }
            } else {
                // A slow rate is waited for in slices: at 0.1 frames a second the 10 seconds pass
                // in steps of 50 ms, each with freshly read settings.
                const auto until = std::min(next, SteadyClock::now() + std::chrono::milliseconds(50));
                m_cond.wait_until(l, until, [&] { return m_stop; });
                const auto now = SteadyClock::now();
                if (!m_stop && now >= next) {
                    fire = true;
                    // At 30 frames a second this is 33333 microseconds. It is added to the planned
                    // time and not to the present one, so small delays do not add up and the
                    // average rate holds.
                    const auto interval = std::chrono::microseconds(int64_t(1e6 / s.fps));
                    next += interval;
                    if (next < now)
                        next = now + interval; // the reader could not keep up: no catching up in bursts
                }
            }
            if (m_stop)
                return;
        }
        if (!fire)
            continue;
        // The thread's edge: whatever a frame throws ends that frame, not the
        // program. The frame counts as lost.
        try {
            const tavrin::CatchAllocationFailure caught;
            // Only the PC source fills pc; an empty picture stands for a shot of the conveyor.
            shot(s, pc.gray.empty() ? nullptr : &pc);
        } catch (const std::exception& e) {
            logReaderFault("image stream (the frame is lost)", &e);
            frameFailed();
        } catch (...) {
            logReaderFault("image stream (the frame is lost)", nullptr);
            frameFailed();
        }
    }
}

// Runs on the generator thread, and in start() while no such thread exists, so it needs no lock.
// It returns at little cost when size, blur and noise are unchanged.
bool SimStream::prepareScene(const StreamSettings& s)
{
    if (!m_scene.matches(s.width, s.height, s.blur)) {
        // Invalidated before building, so a build that fails or throws leaves no picture to be
        // continued from.
        m_grayValid = false;
        ++m_look;
        if (!m_scene.build(s.width, s.height, s.blur, Scene::seedFor(s.serial), Scene::defaultCodes(s.serial)))
            return false;
    }
    // Noise follows the gain.
    if (m_noiseSigma != s.noiseSigma || int(m_still.rowStart.size()) != s.height || m_noiseWidth != s.width) {
        noiseTable(s.noiseSigma, m_noise);
        m_noiseSigma = s.noiseSigma;
        m_noiseWidth = s.width;
        // A fixed start value, separate from m_rng, so building the still noise does not disturb
        // the sequence of the moving noise.
        uint32_t seed = 7;
        Scene::makeNoiseField(m_noise, s.width, s.height, seed, m_still);
        m_grayValid = false;
        ++m_look;
    }
    return true;
}

void SimStream::releaseFrameMemory()
{
    // Fresh objects are assigned because clear() would keep the vectors' memory. Call it only
    // while no generator thread runs, as none of this is locked.
    m_scene = Scene();
    m_noise = TVector<int8_t>();
    m_gray = TVector<uint8_t>();
    m_still = Scene::NoiseField();
    m_moving = Scene::NoiseField();
    m_payload = TVector<uint8_t>();
    // Frames still held by the host keep the old pool through their deleters, so their buffers
    // return there and go with it instead of entering the new run.
    m_pool = std::make_shared<PayloadPool>();
    m_replay = TVector<Replayed>();
    m_replayNext = 0;
    m_grayValid = false;
    // No longer matches the settings, so prepareScene makes the noise again.
    m_noiseSigma = -1;
    m_noiseWidth = 0;
    ++m_look;
}

void SimStream::frameFailed()
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        ++m_stats.lostPacket;
    }
    // Sent after m_lock is released. A frame that failed before deliver has no number of its own,
    // so the event carries the last one given out.
    event(eStreamFrameLost, m_blockId, "frame lost");
}

// Adds one result to the camera's statistics and copies the totals into it. One lock covers both,
// so the numbers in a result include that result and fit together. Call it once for each result
// that counts.
void SimStream::finalCounters(SReadResult& r)
{
    Lock l(d->lock);
    auto bump = [&](const char* name) -> uint64_t {
        const SimFeature* f = d->model->find(name);
        if (!f)
            return 0;
        SimValue v = d->get(*f);
        // A counter with a range stays at its most: at 999 of 999 the next result leaves it at
        // 999.
        v.i = std::min<int64_t>(v.i + 1, f->hasRange ? f->imax : INT64_MAX);
        d->put(*f, v);
        return uint64_t(v.i);
    };
    auto value = [&](const char* name) -> uint64_t {
        const SimFeature* f = d->model->find(name);
        return f ? uint64_t(d->get(*f).i) : 0;
    };
    // A reader with a statistics switch counts only while it is on.
    const SimFeature* enable = d->model->find("EnableResultStatistics");
    const bool counting = !enable || d->get(*enable).i != 0;
    r.total = counting ? bump("StatisPipelineTotal") : value("StatisPipelineTotal");
    const CString& st = r.status;
    // With counting switched off the result still carries the present totals, unchanged.
    if (!counting) {
        r.complete = value("StatisPipelineComplete");
        r.partial = value("StatisPipelinePartial");
        r.noRead = value("StatisPipelineNoRead");
        return;
    }
    // Compares the end of the text, so a prefix does not matter: in "PhaseComplete", 13 characters
    // long, the comparison starts at index 5. A status with neither ending counts as not read.
    if (st.size() >= 8 && st.compare(st.size() - 8, 8, "Complete") == 0)
        bump("StatisPipelineComplete");
    else if (st.size() >= 7 && st.compare(st.size() - 7, 7, "Partial") == 0)
        bump("StatisPipelinePartial");
    else
        bump("StatisPipelineNoRead");
    r.complete = value("StatisPipelineComplete");
    r.partial = value("StatisPipelinePartial");
    r.noRead = value("StatisPipelineNoRead");
}

// Packs the picture and its result in one of three forms: multi-part with JSON, image with chunks
// beside it, or image alone. With drawn given, the pixels are already in that buffer at the place
// used here, and the buffer is moved from. The frame's deleter returns its bytes to the pool.
std::shared_ptr<Backend::SFrameBuffer> SimStream::makeFrame(const StreamSettings& s, const uint8_t* gray, int w, int h,
                                                             SReadResult& r, PayloadPool::Payload* drawn)
{
    std::shared_ptr<PayloadPool> pool = m_pool;
    // Copied before the buffer is moved, and returned with it later. For a picture packed from
    // grey the record stays invalid, because those bytes cannot be continued from.
    const PayloadPool::Drawn was = drawn ? drawn->drawn : PayloadPool::Drawn();
    std::shared_ptr<Backend::SFrameBuffer> frame(new Backend::SFrameBuffer, [pool, was](Backend::SFrameBuffer* f) {
        pool->give(std::move(f->data), was);
        delete f;
    });
    frame->width = uint32_t(w);
    frame->height = uint32_t(h);
    frame->timeStamp = r.triggerTsUs;
    frame->pixelFormat = s.pixelFormat;
    const bool smat = s.chunkMode && s.smat;
    // Pixels are packed straight into the buffer that goes out: in a multi-part
    // buffer at its image part. A JPEG is encoded aside and copied (it is small).
    TVector<uint8_t> payload = drawn ? std::move(drawn->bytes) : smat && s.jpeg ? std::move(m_payload) : pool->take().bytes;
    // Must be the place that drawInPlace uses, or the multi-part headers would describe the wrong
    // bytes. A JPEG starts at 0, as it is encoded in a buffer of its own first.
    const std::size_t at = smat && !s.jpeg ? kSmatImageAt : 0;
    QByteArray json;
    if (smat) {
        json = encodeJson(r);
        if (d->fault(EFault::MalformedJson))
            json.truncate(json.size() / 2);
    }
    // The JSON part follows the image, 8-byte aligned, with a closing zero.
    const std::size_t tail = smat ? std::size_t(json.size()) + 8 : 0;
    bool packed = false;
    if (drawn) {
        packed = true;
        frame->paddingX = s.padX;
        frame->paddingY = s.padY;
    } else if (s.jpeg) {
        packed = encodeJpeg(gray, w, h, 85, payload);
    } else {
        packed = packPixels(gray, w, h, s.pixelFormat, s.padX, s.padY, payload, at, tail);
        frame->paddingX = s.padX;
        frame->paddingY = s.padY;
    }
    if (!packed) { // unknown format: Mono8
        frame->pixelFormat = ePixelMono8;
        packPixels(gray, w, h, ePixelMono8, s.padX, s.padY, payload, at, tail);
    }
    // Follows what was really packed: when the JPEG encoding fails, the frame holds Mono8 pixels
    // and is declared as an image.
    frame->payloadTypes = {s.jpeg && packed ? uint32_t(ePayloadJpeg) : uint32_t(ePayloadImage)};
    if (smat) {
        const bool beyond = d->fault(EFault::PartOffsetBeyond);
        if (s.jpeg) {
            frame->data = pool->take().bytes;
            buildSmat(payload.data(), payload.size(), uint32_t(w), uint32_t(h), true, frame->pixelFormat, json, beyond,
                      frame->data);
            // The encoding buffer goes back to m_payload with its capacity, so the next JPEG needs
            // no new memory.
            m_payload = std::move(payload);
        } else {
            frame->data = std::move(payload);
            // The payload has already been moved, so the image's size is taken from the frame's
            // data less the room in front of it.
            wrapSmat(frame->data.size() - at, uint32_t(w), uint32_t(h), false, frame->pixelFormat, json, beyond,
                     frame->data);
        }
    } else {
        frame->data = std::move(payload);
        if (s.chunkMode) {
            frame->chunks = encodeChunks(r, s.sel);
            if (d->fault(EFault::MalformedChunkText)) {
                Backend::SFrameBuffer::SChunk bad;
                bad.id = kChunkBarCode;
                bad.readable = false;
                frame->chunks.insert(frame->chunks.begin(), bad);
                for (auto& c : frame->chunks)
                    if (c.id == kChunkPipeline)
                        c.texts.insert(c.texts.begin(), "PipelineStatus Value without separator");
            }
        }
    }
    // Changes the declared type alone; the data stays as packed.
    if (d->fault(EFault::NoImagePayload))
        frame->payloadTypes = {uint32_t(ePayloadChunk)};
    return frame;
}

// Numbers the frame, keeps its result and queues it, or counts it as lost. Frames that are then
// lost have used up their number too, so the host sees a gap.
void SimStream::deliver(std::shared_ptr<Backend::SFrameBuffer> frame, const SReadResult& result)
{
    // With the fault on, the number moves by 5, as from 10 to 15, which looks to the host like
    // four missing frames.
    m_blockId += d->fault(EFault::BlockIdGap) ? 5 : 1;
    frame->blockId = m_blockId;
    SReadResult r = result;
    r.blockId = m_blockId;
    {
        // The result is stored before the frame is queued, so a host that has just grabbed a frame
        // can already find its result by block ID.
        Lock l(d->lock);
        d->results.push_back(r);
        while (d->results.size() > kKeptResults)
            d->results.pop_front();
    }
    bool lost = d->fault(EFault::LoseFrames);
    const bool invalid = !lost && d->fault(EFault::InvalidFrames);
    if (invalid) {
        frame->valid = false;
        // Cut to half its bytes, so the size shows the damage as well as the flag. The size test
        // in drawInPlace keeps such a buffer from being continued as a whole picture.
        frame->data.resize(frame->data.size() / 2);
    }
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (!lost && m_queue.size() >= m_bufferCount)
            lost = true; // no free buffer: the newest frame is lost
        if (lost) {
            ++m_stats.lostPacket;
        } else {
            ++m_stats.imageReceived;
            if (invalid) {
                ++m_stats.imageError;
                ++m_stats.errorPacket;
            }
            // Both byte counts are taken before the frame is moved into the queue; afterwards the
            // pointer is empty.
            m_windowBytes += frame->bytes().size();
            m_stats.receivedBytes += frame->bytes().size();
            m_queue.push_back(std::move(frame));
        }
        // Lost frames are counted here as well, so fps tells how fast frames are made, while the
        // bandwidth covers those that reached the queue.
        ++m_windowFrames;
        const auto now = SteadyClock::now();
        const double secs = std::chrono::duration<double>(now - m_windowStart).count();
        // The rates are renewed after at least a second and divided by the time that really
        // passed: 33 frames in 1.1 seconds give 30. They change only when a frame is delivered, so
        // they stand still while none come.
        if (secs >= 1.0) {
            m_stats.fps = m_windowFrames / secs;
            m_stats.bandwidth = uint64_t(m_windowBytes / secs);
            m_windowFrames = m_windowBytes = 0;
            m_windowStart = now;
        }
    }
    m_cond.notify_all();
    if (lost)
        event(eStreamFrameLost, m_blockId, "frame lost");
    else if (invalid)
        event(eStreamFrameInvalid, m_blockId, "frame incomplete");
}

namespace {
// An allocation no allocator can give, as operator new makes it: the out-of-memory
// handler in force decides whether it throws.
void allocateTheImpossible()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator reports an impossible size itself and never calls the
    // new-handler: call it the way operator new would.
    if (std::new_handler handler = std::get_new_handler())
        handler();
    // Reached when no handler is installed or when the handler returns.
    throw std::bad_alloc();
#else
    ::operator delete(::operator new(std::size_t(1) << 62));
#endif
}
} // namespace

// Makes one picture from a fed image, from the frames kept for replay, or from the conveyor, and
// in phase mode a whole group with its tail. Each path reads, counts and then delivers, in that
// order, because the frame carries the counters. An exception leaves through run(), which counts
// the frame as lost.
void SimStream::shot(const StreamSettings& s, const Pending* pc)
{
    // The exchange takes the fault back as it is used, so it fails one frame and the next is
    // normal.
    if (d->faults[static_cast<std::size_t>(EFault::FrameOutOfMemory)].exchange(false))
        allocateTheImpossible();
    if (d->fault(EFault::StreamChannelError))
        event(eStreamChannelError, m_blockId, "stream channel error");
    if (pc) {
        SReadResult r;
        r.pcImage = true;
        ReaderSettings rs = s.reader;
        rs.triggerTsUs = nowUs();
        rs.decoderThrows = d->fault(EFault::DecoderThrows);
        // The read ends when grabbing stops (stop, close, the stream destroyed) or the
        // camera goes away (disconnected, off line, reset). Its lock is only tried: a
        // holder may wait for this thread.
        rs.stopRead = [this] {
            // Relaxed order is enough, as no other data is passed along with this flag.
            if (m_readStop.load(std::memory_order_relaxed))
                return true;
            std::unique_lock<std::recursive_mutex> l(d->lock, std::try_to_lock);
            // If the lock is busy the read simply goes on, and the next check tries again.
            return l.owns_lock() && (!d->online || !d->connected);
        };
        // No candidates are passed, since nothing is known about where codes lie in a fed picture.
        // The stride is the width, as such a picture has no padding.
        readImage(pc->gray.data(), pc->width, pc->height, pc->width, rs, nullptr, r);
        // Asked once more after the read, which may have been cut short. An unfinished result must
        // be neither counted nor delivered.
        if (rs.stopRead())
            return; // not delivered: grabbing ends
        r.frameId = ++m_frameId;
        r.status = pipelineStatus(r, rs.barNum, rs.matrixNum, "");
        finalCounters(r);
        deliver(makeFrame(s, pc->gray.data(), pc->width, pc->height, r), r);
        return;
    }
    // Groups are never replayed. The count is limited to 0 to 64, and 0 switches replay off.
    const int replay = s.phase ? 0 : std::max(0, std::min(kMaxReplayFrames, d->replayFrames.load()));
    if (replay > 0) {
        // Asking for fewer frames than are kept starts the recording afresh. Asking for more keeps
        // those already recorded and adds to them over the next shots.
        if (replayKey(s) != m_replayKey || int(m_replay.size()) > replay) {
            m_replay.clear();
            m_replayKey = replayKey(s);
            m_replayNext = 0;
        }
        if (int(m_replay.size()) == replay) {
            replayShot(s);
            return;
        }
    } else if (!m_replay.empty()) {
        m_replay.clear();
    }
    // Also builds the belt again after a replay, which had given it up once all its frames were
    // kept.
    if (!prepareScene(s))
        return;
    // Brightness and noise tables follow exposure, gain and gamma.
    uint8_t lut[256];
    brightnessTable(s.brightness, s.gamma, lut);
    // Frames are drawn from the last one (only the labels' areas) unless the
    // picture's look changed or the last frame was mirrored in place.
    const bool reuse = d->frameReuse.load();
    // Comparing the finished table covers exposure, gain and gamma at once, and a change of these
    // that leaves the table the same does not force a full drawing.
    if (std::memcmp(lut, m_grayLut, sizeof lut) != 0) {
        m_grayValid = false;
        ++m_look;
        std::memcpy(m_grayLut, lut, sizeof lut);
    }
    if (!reuse)
        m_grayValid = false;
    const bool direct = !s.jpeg && drawnInPlace(s.pixelFormat);
    const int frames = s.phase ? s.phaseFrames : 1;
    // Without a set speed the belt moves a twelfth of the width per frame and at least 8 pixels:
    // 106 for a width of 1280, and 8 for a width of 60.
    const int speed = s.speed >= 0 ? s.speed : std::max(8, s.width / 12);
    if (s.phase)
        ++m_groupId;
    SReadResult group;
    if (!direct && m_gray.size() != std::size_t(s.width) * s.height) {
        // The resized buffer holds no usable picture, so the next drawing must cover all of it.
        m_gray.resize(std::size_t(s.width) * s.height);
        m_grayValid = false;
    }
    for (int k = 0; k < frames; ++k) {
        m_offset += uint64_t(speed);
        Scene::makeNoiseField(m_noise, s.width, s.height, m_rng, m_moving);
        PayloadPool::Payload payload;
        uint8_t* image = nullptr;
        std::size_t stride = std::size_t(s.width);
        if (direct) {
            image = drawInPlace(s, lut, reuse, payload);
            // Rows drawn in place include the padding, so reading and mirroring must step by this
            // and not by the width.
            stride = payload.drawn.stride;
            // drawInPlace marks its picture as valid. That is taken back for a mirrored one,
            // because renderMoved would continue from pixels lying in other places.
            payload.drawn.valid = reuse && !s.flipX && !s.flipY;
        } else {
            if (m_grayValid)
                m_scene.renderMoved(m_grayOffset, m_offset, m_gray.data(), s.width, lut, m_still, m_moving);
            else
                m_scene.renderFixed(m_offset, m_gray.data(), s.width, lut, m_still, m_moving);
            m_grayOffset = m_offset;
            m_grayValid = reuse && !s.flipX && !s.flipY;
            image = m_gray.data();
        }
        TVector<Candidate> candidates;
        SReadResult r;
        for (const auto& v : m_scene.visible(m_offset)) {
            const SceneCodeDef& def = m_scene.defs()[v.def];
            // The positions are those of the belt as drawn, before mirroring, and each goes with
            // the formats its code type can be read as.
            candidates.push_back({v.x0, v.y0, v.x1, v.y1, def.matrix, symbolFormats(def.type), v.rows0, v.rows1});
            r.inView.push_back({def.text, def.type, def.matrix});
        }
        ReaderSettings rs = s.reader;
        rs.triggerTsUs = nowUs();
        rs.decoderThrows = d->fault(EFault::DecoderThrows);
        rs.rowSearch = d->rowSearch.load();
        // Reading comes before mirroring because the candidates refer to the unmirrored picture.
        // mirrorShot then moves the pixels and the corners found together.
        readImage(image, s.width, s.height, int(stride), rs, &candidates, r);
        mirrorShot(image, s.width, s.height, stride, s.flipX, s.flipY, r);
        r.frameId = ++m_frameId;
        r.groupId = s.phase ? m_groupId : 0;
        r.status = pipelineStatus(r, rs.barNum, rs.matrixNum, "");
        if (s.phase) {
            // Image frames of a group carry the running counters; the tail counts the group.
            Lock l(d->lock);
            auto value = [&](const char* name) -> uint64_t {
                const SimFeature* f = d->model->find(name);
                return f ? uint64_t(d->get(*f).i) : 0;
            };
            r.total = value("StatisPipelineTotal");
            r.complete = value("StatisPipelineComplete");
            r.partial = value("StatisPipelinePartial");
            r.noRead = value("StatisPipelineNoRead");
            // The first frame's result becomes the group's, and later frames add to it.
            if (k == 0)
                group = r;
            else {
                for (int m = 0; m < 2; ++m) {
                    auto& dst = m ? group.matrix : group.bar;
                    for (const auto& c : m ? r.matrix : r.bar) {
                        // A code is added when its text is new and the wanted number is not yet
                        // reached. With barNum 2 and frames reading A, then A and B, then C, the
                        // group ends with A and B.
                        const bool seen = std::any_of(dst.begin(), dst.end(), [&](const SReadCode& o) { return o.text == c.text; });
                        if (!seen && int(dst.size()) < (m ? rs.matrixNum : rs.barNum))
                            dst.push_back(c);
                    }
                }
                group.barTimeUs += r.barTimeUs;
                group.matrixTimeUs += r.matrixTimeUs;
            }
        } else {
            finalCounters(r);
        }
        auto frame = makeFrame(s, image, s.width, s.height, r, direct ? &payload : nullptr);
        // Kept before deliver, which moves the frame away and may cut or mark it for a fault.
        // Freeing the belt inside the loop is possible because replay excludes groups, so this is
        // the loop's single turn.
        if (replay > 0 && keepForReplay(*frame, r, replay)) {
            // All kept: the conveyor's drawing is not needed while they are replayed.
            m_scene = Scene();
            m_gray = TVector<uint8_t>();
            m_grayValid = false;
        }
        deliver(std::move(frame), r);
        // Single software-triggered pictures report their output here, after the frame has been
        // delivered. The images of a group do not.
        if (s.software && !s.phase) {
            Lock l(d->lock);
            d->outputReported(r);
        }
    }
    if (!s.phase)
        return;
    // Tail frame: 2x2 pixels with the group's result.
    group.tail = true;
    group.frameId = 0;
    group.groupId = m_groupId;
    group.triggerTsUs = nowUs();
    const bool barOk = group.barEnabled, matrixOk = group.matrixEnabled;
    CString e;
    if (barOk) {
        // No code gives "NoRead", fewer than wanted gives "Partial", and otherwise it is
        // "Complete": 2 codes of a wanted 3 are partial.
        group.barStatus = group.bar.empty() ? "NoRead" : int(group.bar.size()) < s.reader.barNum ? "Partial" : "Complete";
        group.barError = group.bar.empty() ? "NoCode" : "NoError";
    }
    if (matrixOk) {
        group.matrixStatus = group.matrix.empty() ? "NoRead" : int(group.matrix.size()) < s.reader.matrixNum ? "Partial" : "Complete";
        group.matrixError = group.matrix.empty() ? "NoCode" : "NoError";
    }
    group.status = pipelineStatus(group, s.reader.barNum, s.reader.matrixNum, "Phase");
    group.inWidth = group.outWidth = 2;
    group.inHeight = group.outHeight = 2;
    // The group counts as one result. It is counted before the fault can drop its tail, so the
    // statistics go on even when the host never receives that frame.
    finalCounters(group);
    if (d->fault(EFault::DropTailFrames))
        return;
    const uint8_t tail[4] = {0, 0, 0, 0};
    // The tail is plain Mono8 without padding whatever the stream's format is, so its image is
    // exactly the four bytes above. Chunk and multi-part settings still apply, as they carry the
    // group's result.
    StreamSettings ts = s;
    ts.jpeg = false;
    ts.pixelFormat = ePixelMono8;
    ts.padX = ts.padY = 0;
    deliver(makeFrame(ts, tail, 2, 2, group), group);
}

bool SimStream::keepForReplay(const Backend::SFrameBuffer& frame, const SReadResult& r, int frames)
{
    // A full copy, because the original goes on to the host. Its pixels move into a shared
    // constant vector that all replays point to. Made without the pool's deleter, so these bytes
    // never return there to be drawn over.
    auto kept = std::make_shared<Backend::SFrameBuffer>(frame);
    kept->shared = std::make_shared<const TVector<uint8_t>>(std::move(kept->data));
    kept->data = TVector<uint8_t>();
    m_replay.push_back({std::move(kept), r});
    return int(m_replay.size()) == frames;
}

void SimStream::replayShot(const StreamSettings& s)
{
    // Goes round the kept frames: with three of them the order is 0, 1, 2, 0.
    const Replayed& kept = m_replay[m_replayNext++ % m_replay.size()];
    // The picture is shared; the frame around it is new (block id, time stamp).
    auto frame = std::make_shared<Backend::SFrameBuffer>(*kept.frame);
    SReadResult r = kept.result;
    r.triggerTsUs = nowUs();
    // Each code carries its own copy of the trigger time, and these must agree with the new one of
    // the result.
    for (auto* codes : {&r.bar, &r.matrix})
        for (SReadCode& c : *codes)
            c.triggerTsUs = r.triggerTsUs;
    frame->timeStamp = r.triggerTsUs;
    r.frameId = ++m_frameId;
    // A replayed frame counts in the statistics like a fresh one, so the counters kept with the
    // recording are replaced.
    finalCounters(r);
    deliver(std::move(frame), r);
    if (s.software) {
        Lock l(d->lock);
        d->outputReported(r);
    }
}

// Draws into a pooled buffer. If that buffer still holds a matching picture, only what moved since
// its own offset is drawn, otherwise all of it. The offset is the buffer's and not the last
// frame's, as the buffer may be several frames old.
uint8_t* SimStream::drawInPlace(const StreamSettings& s, const uint8_t* lut, bool reuse, PayloadPool::Payload& payload)
{
    payload = m_pool->take();
    TVector<uint8_t>& out = payload.bytes;
    PayloadPool::Drawn& was = payload.drawn;
    const std::size_t at = s.chunkMode && s.smat ? kSmatImageAt : 0;
    const std::size_t stride = std::size_t(s.width) + s.padX;
    const std::size_t bytes = stride * std::size_t(s.height) + s.padY;
    // The buffer still holds the picture it went out with (a truncated or
    // resized one does not).
    bool moved = reuse && was.valid && was.look == m_look && was.at == at && was.stride == stride &&
        was.width == s.width && was.height == s.height && out.size() >= at + bytes;
    const std::size_t need = at + bytes + kTailRoom;
    if (out.capacity() < need) {
        // Emptied first, so growing does not copy pixels that will be drawn over anyway. A Mono8
        // picture of 1280 x 1024 at place 0 needs 1310720 + 65536 = 1376256 bytes, and 1401856 are
        // reserved, so small changes of size fit without growing again.
        out.clear();
        out.reserve(need + need / 64 + 4096);
        moved = false;
    }
    // Cuts off what followed the earlier picture, such as its JSON part. The capacity is already
    // sufficient, so the picture stays in place.
    out.resize(at + bytes);
    uint8_t* image = out.data() + at;
    // Padding is cleared each time, because the drawing covers only the width and a reused buffer
    // may hold other bytes there. Without padding the loop does not run.
    for (int y = 0; s.padX && y < s.height; ++y)
        std::memset(image + stride * y + s.width, 0, s.padX);
    std::memset(image + stride * s.height, 0, s.padY);
    if (moved)
        m_scene.renderMoved(was.offset, m_offset, image, int(stride), lut, m_still, m_moving);
    else
        m_scene.renderFixed(m_offset, image, int(stride), lut, m_still, m_moving);
    // Recorded after drawing, as was refers to the payload's own record and renderMoved above
    // still needed its old offset.
    was.valid = true;
    was.look = m_look;
    was.offset = m_offset;
    was.at = at;
    was.stride = stride;
    was.width = s.width;
    was.height = s.height;
    return image;
}

// ---------------------------------------------------------------------------
// Camera side

bool CSimulatedCamera::Impl::feedGray(TVector<uint8_t>& gray, int width, int height, CString& error)
{
    // The stream is held by a strong reference and fed after the lock is released, so it cannot
    // vanish in between. When no stream is running the caller keeps its picture; once fed, the
    // picture is taken even if refused.
    std::shared_ptr<SimStream> s;
    {
        Lock l(lock);
        s = stream.lock();
    }
    if (!s || !s->isRunning()) {
        error = "the stream is not grabbing";
        return false;
    }
    if (!s->feedGray(gray, width, height)) {
        // The stream's feedGray records its reason through refuse() on this same thread, and it is
        // read back before another call can replace it.
        error = Infra::getLastError().message;
        return false;
    }
    return true;
}

// Hands the stream back along with the trigger. Letting go of the last reference joins the
// generator thread, which takes the camera's lock, so the caller should not drop it while holding
// that lock. accepted is false without a stream or when it is not grabbing.
std::shared_ptr<SimStream> CSimulatedCamera::Impl::softwareTrigger(bool* accepted)
{
    auto s = stream.lock();
    if (s)
        s->trigger();
    if (accepted)
        *accepted = s && s->isRunning();
    return s;
}

std::shared_ptr<Backend::IStream> CSimulatedCamera::openStream(uint16_t channel)
{
    Lock l(d->lock);
    if (channel != 0) {
        setLastError(eErrNotFound, "camera " + d->id.key + " has one stream channel (0)");
        return nullptr;
    }
    // A camera has one stream at a time, and a second call returns the same one.
    if (auto existing = d->stream.lock())
        return existing;
    auto s = std::make_shared<SimStream>(shared_from_this(), d.get());
    // Kept as a weak reference. The stream holds the camera strongly, so a strong one here would
    // keep both alive for ever.
    d->stream = s;
    return s;
}

bool CSimulatedCamera::setImageSize(int width, int height)
{
    Lock l(d->lock);
    const SimFeature* w = d->model->find("Width");
    const SimFeature* h = d->model->find("Height");
    if (!w || !h || width < 16 || height < 16 || width > 16384 || height > 16384)
        return refuse(eErrOutOfRange, "image size outside 16..16384");
    // Both sides change under one lock, so a frame cannot be taken with the new width and the old
    // height. A running stream uses the new size from its next frame.
    SimValue vw = d->get(*w), vh = d->get(*h);
    vw.i = width;
    vh.i = height;
    d->put(*w, vw);
    d->put(*h, vh);
    d->raise({"Width", "Height"});
    return true;
}

void CSimulatedCamera::setFrameDivisor(int divisor)
{
    Lock l(d->lock);
    // Limited to 16, the smallest side a model may have, so a divided side is still at least one
    // pixel.
    d->frameDivisor = std::max(1, std::min(divisor, 16));
}

void CSimulatedCamera::setImagePadding(uint32_t paddingX, uint32_t paddingY)
{
    Lock l(d->lock);
    d->paddingX = std::min<uint32_t>(paddingX, 4096);
    d->paddingY = std::min<uint32_t>(paddingY, 1u << 20);
}

void CSimulatedCamera::setPhaseFrameCount(int frames)
{
    Lock l(d->lock);
    d->phaseFrames = std::max(1, std::min(64, frames));
}

// These switches are atomic and read by the generator thread without the camera's lock, so a
// change applies from a following frame.
void CSimulatedCamera::setFrameReuse(bool on) { d->frameReuse = on; }
void CSimulatedCamera::setRowSearch(bool on) { d->rowSearch = on; }

void CSimulatedCamera::setReplayFrames(int frames) { d->replayFrames = std::max(0, std::min(kMaxReplayFrames, frames)); }

int CSimulatedCamera::Impl::replayFromEnvironment()
{
    const char* v = std::getenv("OSTRAKAM_SIM_REPLAY");
    if (!v || !*v)
        return 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The whole text must be a number, otherwise replay stays off: "8" gives 8, "100" gives 64,
    // and "-3" and "8x" give 0.
    return end && *end == 0 ? int(std::max(0L, std::min(long(kMaxReplayFrames), n))) : 0;
}

int CSimulatedCamera::Impl::niceStepFromEnvironment()
{
    const char* v = std::getenv("OSTRAKAM_SIM_FRAME_NICE");
    if (!v || !*v)
        return kFrameThreadNiceStep;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // A number is held within 0 to 19, so "25" gives 19. Text that is not wholly a number falls
    // back to the default step and not to 0.
    return end && *end == 0 ? int(std::max(0L, std::min(19L, n))) : kFrameThreadNiceStep;
}

void CSimulatedCamera::setSceneSpeed(int pixelsPerFrame)
{
    Lock l(d->lock);
    // 0 holds the belt still. A negative value also becomes 0, so it does not bring back the speed
    // derived from the width.
    d->sceneSpeed = std::max(0, pixelsPerFrame);
}

TVector<SSceneCode> CSimulatedCamera::sceneCodes() const
{
    TVector<SSceneCode> out;
    // Asks for the codes with the same serial number that the stream builds its belt from, so the
    // list matches what passes in the pictures.
    for (const auto& def : Scene::defaultCodes(d->id.serialNumber))
        out.push_back({def.text, def.type, def.matrix});
    return out;
}

// Finds results still among the last ones kept, including those of frames that were lost on their
// way. Tail frames have block IDs of their own and are found the same way. On false, out is
// unchanged.
bool CSimulatedCamera::readResult(uint64_t blockId, SReadResult& out) const
{
    Lock l(d->lock);
    for (const auto& r : d->results)
        if (r.blockId == blockId) {
            out = r;
            return true;
        }
    return refuse(eErrNotFound, "no read result kept for block " + std::to_string(blockId));
}

CString CSimulatedCamera::resultForm() const
{
    Lock l(d->lock);
    return d->resultForm;
}

void CSimulatedCamera::setResultForm(const CString& form)
{
    Lock l(d->lock);
    // Any text other than "smat" selects the chunk form, so the stored form is always one of the
    // two.
    d->resultForm = form == "smat" ? "smat" : "chunk";
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
