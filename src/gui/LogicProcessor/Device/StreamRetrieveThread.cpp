/*
 * Takes frames from a camera's stream source on its own thread and passes each on in two steps.
 * addReadCodeFrame parses the read result, stamps it and signals it to the listener; addFrame then
 * describes the image and queues it for the frame thread, which takes over frame and record. The
 * source must be set before startRetrieval, which starts the frame thread first; stop ends the two
 * in the opposite order. Device, listener, run flag and sizes are atomics shared with the
 * controlling thread, the source is guarded by a mutex.
 */
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Device/FrameThread.h"
#include "LogicProcessor/Device/StreamListener.h"
#include "LogicProcessor/Core/ThreadFault.h"

#include "Utils/ThreadStart.h"
#include "Pellor.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Corvan::GenICam;

namespace StreamFrame {

namespace {
uint32_t le32(const uint8_t* p)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of `p` matters: 10 02
    // 00 00 (hex) gives 0x210 = 528.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

bool fillFromMultiPart(const uint8_t* buffer, size_t size, SFrameInfo& info)
{
    // Set before any check, so each return of false leaves these defaults; the part's own values
    // are written only once they have passed.
    info.pData = buffer;
    info.nDataSize = 0;
    info.nWidth = 0;
    info.nHeight = 0;
    info.nPayloadType = PayloadType::Image;
    if (!buffer || size < ChunkParse::kSmatHeaderSize)
        return false;
    const uint32_t parts = le32(buffer + 8);
    // The part count comes from the buffer itself, so it is capped by the descriptors that fit
    // after the header; no descriptor is read past the end.
    const size_t room = (size - ChunkParse::kSmatHeaderSize) / ChunkParse::kSmatDescriptorSize;
    const size_t count = std::min<size_t>(parts, room);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* d = buffer + ChunkParse::kSmatHeaderSize + i * ChunkParse::kSmatDescriptorSize;
        // The first part of type 0 decides: it is taken or the buffer is refused, and later parts
        // are not tried.
        if (le32(d) != 0)
            continue;
        // Held in 64 bits so that width * height cannot wrap: 65536 x 65536 would be 0 in 32 bits
        // and pass. The offset is tested before size - offset is formed, which keeps that from
        // going below zero: in 1000 bytes, offset 900 with length 200 fails, as only 100 remain.
        const uint64_t offset = le32(d + 4);
        const uint64_t length = le32(d + 8);
        const uint64_t width = le32(d + 12);
        const uint64_t height = le32(d + 16);
        const uint32_t encoding = le32(d + 32);
        // The camera's numbers must describe bytes inside this buffer; a raw
        // image must also fit in the length it claims.
        if (offset > size || length > size - offset)
            return false;
        if (encoding == 0 && width * height > length)
            return false;
        info.pData = buffer + offset;
        info.nDataSize = static_cast<uint32_t>(length);
        info.nWidth = static_cast<uint32_t>(width);
        info.nHeight = static_cast<uint32_t>(height);
        info.nPayloadType = encoding == 1 ? PayloadType::Jpeg : PayloadType::Image;
        return true;
    }
    return false;
}

}  // namespace StreamFrame

namespace {
void writeStreamFault(const std::string& line)
{
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    LOG_WARN("%s", line.c_str());
}

// "camera <key> (<address>)": what fault lines name, so that one reader's faults are
// told from another's.
std::string cameraName(CCameraDevice* device)
{
    // Without a device the name is empty, and run() then keeps the log made in the constructor.
    if (!device)
        return std::string();
    const QString key = device->getCameraKey();
    const QString address = device->isGigECamera() ? device->getCameraIP() : QString();
    QString name = QStringLiteral("camera ") + key;
    if (!address.isEmpty() && !key.contains(address))
        name += QStringLiteral(" (") + address + QLatin1Char(')');
    return name.toStdString();
}
}  // namespace

StreamRetrieveThread::StreamRetrieveThread(QObject* parent)
    : QThread(parent), m_faults(new tavrin::FaultLog(&writeStreamFault, "StreamRetrieveThread: "))
{
    m_frameThread = new FrameThread();
}

StreamRetrieveThread::~StreamRetrieveThread()
{
    // A QThread must not be destroyed while it runs, and run() uses the frame thread, so the wait
    // comes before the delete.
    m_run = false;
    wait();
    delete m_frameThread;
    m_frameThread = nullptr;
}

bool StreamRetrieveThread::setStreamSource(const CInternalStreamSourcePtr& source)
{
    // The flag is tested too because startRetrieval raises it before the thread counts as running.
    if (isRunning() || m_run)
        return false;
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    m_source = source;
    return true;
}

CInternalStreamSourcePtr StreamRetrieveThread::streamSource() const
{
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    return m_source;
}

void StreamRetrieveThread::setCameraDevice(CCameraDevice* device)
{
    m_device = device;
    m_frameThread->setCameraDevice(device);
    // The atomic is read once into a local, so the pointer tested is the pointer called even if
    // another thread changes it in between. The same form is used wherever the listener is needed.
    if (IStreamListener* listener = m_listener)
        listener->resetStatistic();
}

void StreamRetrieveThread::setStreamListener(IStreamListener* listener)
{
    m_listener = listener;
    m_frameThread->setStreamListener(listener);
}

bool StreamRetrieveThread::startRetrieval(QThread::Priority priority)
{
    if (isRunning())
        return true;
    // The frame thread runs before the first frame comes; without either thread
    // the stream is refused.
    m_frameThread->setFaultSource(cameraName(m_device));
    if (!m_frameThread->startThread())
        return false;
    // run() never raises the flag itself; if it did, a stop() that came just before would be
    // undone and its wait() would not end.
    m_run = true;
    if (tavrin::startThread(*this, priority))
        return true;
    // Undoes both steps, so that setStreamSource and a new start are possible again.
    m_run = false;
    m_frameThread->stopThread();
    return false;
}

void StreamRetrieveThread::stop()
{
    // A stop that comes before run() begins must still end the thread.
    m_run = false;
    requestInterruption();
    wait();
    // Only after wait(): until then run() may still queue frames there.
    m_frameThread->stopThread();
    // No lock is needed, as the retrieval thread, the other user of this field, has ended.
    m_lastGroupId = 0;
}

void StreamRetrieveThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] StreamRetrieveThread run begin id = %d", static_cast<int>(thread_id()));
    if (IStreamListener* listener = m_listener)
        listener->resetStatistic();
    const std::string camera = cameraName(m_device);
    if (!camera.empty())
        m_faults.reset(new tavrin::FaultLog(&writeStreamFault, "StreamRetrieveThread: " + camera + ": "));
    ChunkParse::setFaultSource(camera);
    // One copy serves the whole run; setStreamSource refuses a change meanwhile.
    const CInternalStreamSourcePtr source = streamSource();
    qint64 totalsRead = 0;
    while (m_run && !isInterruptionRequested()) {
        if (!source || !source->isGrabbing()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "m_pStream is null. StreamRetrieveThread will stop");
            break;
        }
        // The pane's bandwidth counts every byte received and its lost rate the stream's count.
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        // At most four reads a second, the first at once because totalsRead starts at 0. The
        // second test covers a system clock set back, which would otherwise hold up the totals
        // until it caught up.
        if (nowMs - totalsRead >= 250 || nowMs < totalsRead) {
            totalsRead = nowMs;
            SStreamStatisticsInfo stats;
            if (IStreamListener* listener = m_listener)
                if (source->getStatisticsInfo(stats))
                    listener->setStreamTotals(stats.receivedBytes, stats.lostPacket);
        }
        // The thread's edge: a frame whose handling throws is given up (no read
        // result comes of it); the stream goes on.
        tavrin::guardedWork("stream retrieval (the frame is dropped)", [&] {
            // Frame and record belong to these pointers until addFrame accepts them, so a return,
            // a refusal or an exception frees both.
            std::unique_ptr<CFrame> frame(new CFrame());
            if (!source->getFrame(*frame, 100))
                return;
            // Incomplete frames are counted here too.
            ++m_framesReceived;
            if (IStreamListener* listener = m_listener) {
                if (frame->valid())
                    listener->increaseReceivedBytes(frame->getImageSize());
                else
                    listener->increaseIncompleteFrames();
            }
            std::unique_ptr<CFrameChunkData> record(new CFrameChunkData());
            // The order matters: the result is signalled before the image is looked at, so a frame
            // later refused for its image has still delivered its result. Once addFrame returns
            // true the frame thread owns both objects, and they are released here without being
            // deleted.
            if (addReadCodeFrame(*frame, *record) && addFrame(frame.get(), record.get())) {
                frame.release();
                record.release();
            }
        });
    }
    // Needed when the loop ended by itself because the source stopped grabbing; otherwise
    // setStreamSource would go on refusing. The frame thread is still running then, and stop()
    // ends it.
    m_run = false;
    m_faults->flush();
    ChunkParse::flushFaults();
    ChunkParse::setFaultSource(std::string());
    LOG_AT(PELLOR_LEVEL_INFO, "StreamRetrieveThread run end");
}

bool StreamRetrieveThread::addReadCodeFrame(CFrame& frame, CFrameChunkData& record)
{
    CCameraDevice* device = m_device;
    if (!device || !device->isConnected())
        return false;
    ChunkParse::SParseSettings settings;
    if (CCameraState* state = device->getCameraState()) {
        // A property the camera state does not hold as valid counts as switched off.
        auto flag = [state](const char* name) {
            const SParamInfo info = state->getProperty(name);
            return info.valid && info.boolValue;
        };
        settings.iso15416Enable = flag("ISO15416Enable");
        settings.iso15415Enable = flag("ISO15415Enable");
        settings.iso29158Enable = flag("ISO29158Enable");
        settings.codeRegionMatchEnabled = state->isCodeRegionMatchAvailable() && state->isCodeRegionMatchEnabled();
        settings.codeRegionNum = static_cast<int32_t>(device->getCodeRegionCount());
    }
    if (!ChunkParse::parseFrame(frame, settings, &record))
        return false;
    // Either the camera's trigger time or this computer's clock in milliseconds since 1970.
    // addFrame copies the stamp into the frame's description, so it must be set before that call.
    IStreamListener* listener = m_listener;
    if (listener && listener->isUseCameraTime())
        record.m_timeStamp = record.m_pipeline.getTriggerTimestamp();
    else
        record.m_timeStamp = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch());
    if (device->isCombineImageResult() || device->isCombineImageOrderedResult()) {
        SStreamStatisticsInfo stats;
        // These figures serve the log line below; without a source they stay as constructed.
        if (const CInternalStreamSourcePtr source = streamSource())
            source->getStatisticsInfo(stats);
        const auto out = record.m_imageScale.getOutSize();
        const uint64_t groupId = record.m_pipeline.getResultGrpId();
        LOG_INFO("frame width %d height %d (grpID:%d frameID:%d pkL:%d pkE:%d) frame blockID: %d", out.first,
                 out.second, static_cast<int>(groupId), static_cast<int>(record.m_pipeline.getResultFrmId()),
                 static_cast<int>(stats.lostPacket), static_cast<int>(stats.errorPacket),
                 static_cast<int>(frame.getBlockId()));
        // Several frames of one group give 0 and the next group gives 1, both silent; 7 followed
        // by 10 gives 3 and is reported. The subtraction is unsigned, so a step backwards wraps to
        // a huge number and is reported as well.
        if (groupId - m_lastGroupId > 1)
            m_faults->report("group", "GroupID lost last = " + std::to_string(m_lastGroupId) +
                                          ", current = " + std::to_string(groupId));
        m_lastGroupId = groupId;
    }
    // The listener gets a pointer to a record the caller still owns. This must stay ahead of
    // addFrame, after which the frame thread may use the record.
    if (listener)
        listener->signalProjectRunResultProc(&record);
    return true;
}

bool StreamRetrieveThread::addFrame(CFrame* frame, CFrameChunkData* record)
{
    if (!frame || !record)
        return false;
    if (!frame->valid()) {
        // Counted on the pane; the transport logs its stream faults with their counts.
        m_faults->report("incomplete", "incomplete frames");
        return false;
    }
    const TVector<uint32_t> payloads = frame->getPayLoadTypes();
    // Either image type among the payloads is enough.
    const bool hasImage = std::find(payloads.begin(), payloads.end(), uint32_t(PayloadType::Image)) != payloads.end() ||
                          std::find(payloads.begin(), payloads.end(), uint32_t(PayloadType::Jpeg)) != payloads.end();
    if (!hasImage) {
        m_faults->report("no image", "get frame parseChunk invalid (a frame without an image)");
        return false;
    }
    std::unique_ptr<SFrameInfo> info(new SFrameInfo());
    // The configured size travels with each frame and stands in below when the frame gives none.
    info->nWidthReg = static_cast<uint32_t>(m_width.load());
    info->nHeightReg = static_cast<uint32_t>(m_height.load());
    info->nPixelType = frame->getImagePixelFormat();
    info->nPaddingX = frame->getImagePadddingX();
    info->nPaddingY = frame->getImagePadddingY();
    info->nResultTime = record->m_timeStamp;
    info->nBlockId = frame->getBlockId();
    info->nTimeStamp = frame->getImageTimeStamp();
    const uint8_t* image = static_cast<const uint8_t*>(frame->getImage());
    const uint32_t size = image ? frame->getImageSize() : 0;
    if (ChunkParse::isSmatBuffer(image, size)) {
        // A refused part is reported, but the frame is still queued, with data size 0. The return
        // value therefore does not decide whether the frame goes on.
        if (!StreamFrame::fillFromMultiPart(image, size, *info) && info->nDataSize == 0 && image)
            m_faults->report("image part", "image part missing or outside the buffer. Block ID: " +
                                               std::to_string(info->nBlockId) + ".");
    } else {
        info->nHeight = frame->getImageHeight();
        info->nWidth = frame->getImageWidth();
        info->nPayloadType = payloads.empty() ? PayloadType::Image : payloads.back();
        info->nDataSize = size;
        info->pData = image;
    }
    // One missing dimension replaces both, so that a width from the frame is never paired with a
    // height from the settings.
    if (info->nWidth == 0 || info->nHeight == 0) {
        info->nWidth = info->nWidthReg;
        info->nHeight = info->nHeightReg;
    }
    if (!m_frameThread) {
        LOG_ERROR("StreamRetrieveThread get frame mListener invalid");
        return false;
    }
    // `info` is handed over here; frame and record pass with it, and the true below tells the
    // caller to let go of them.
    m_frameThread->addFrame(frame, info.release(), record);
    return true;
}
