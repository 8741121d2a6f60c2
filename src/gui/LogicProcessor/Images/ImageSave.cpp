/*
 * Decides which live frames are kept, names them and writes them. addFrame remembers the latest
 * frame for snapshots, hands combined-result frames to the two phase savers, and queues the others
 * that pass the save rules; CSnapThread takes them from the queue and saves them through
 * SaveImageFunc, which snapshots also use. m_mutex guards the queue, the last frame and the file
 * counters, while atomic flags tell whether the stream and the recording run. startStream leaves
 * recording off, so setRecordFlag(1) has to come after it. A full disk or a failed write ends the
 * recording from within the snap thread.
 */
#include "LogicProcessor/Images/ImageSave.h"

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Core/Preferences.h"
#include "Pellor.h"
#include "SafeFileName.h"

#include <QDateTime>

namespace {

// One counter for the whole process, so snapshots from several CImageSave objects do not share a
// number.
std::atomic<uint64_t>& snapshotNumber()
{
    static std::atomic<uint64_t> n{1};
    return n;
}

// Chooses the file extension. It has to match the test in CImageFileWriter, which writes BMP data
// for Mono8 whatever the name says.
bool isMono8(const CQtHybridFramePtr& frame)
{
    return frame && uint32_t(frame->getConvertedPixelType()) == PixelFormat::Mono8;
}

uint64_t detectMs(CFrameChunkData& r)
{
    // Both detection times are added before the division, so 1500 and 700 give 2. Going through
    // uint32_t keeps a negative value from being sign-extended to 64 bits.
    return (uint64_t(uint32_t(r.m_barCode.getDetectTime())) + uint64_t(uint32_t(r.m_qrCode.getDetectTime()))) / 1000;
}

bool endsWithSeparator(const QString& s)
{
    return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

} // namespace

// ---------------------------------------------------------------------------
// CSnapThread

CSnapThread::~CSnapThread()
{
    // A QThread must not be destroyed while it is still running.
    stopAndWait();
}

void CSnapThread::stopAndWait()
{
    {
        // The flag is set under the mutex that run holds when it tests the flag and goes to sleep,
        // so the wake cannot fall between the two. wait comes after the lock is released, because
        // the thread may need the mutex to get out.
        QMutexLocker l(&m_owner->m_mutex);
        m_stop.store(true);
        m_owner->m_queueWake.wakeAll();
    }
    wait();
}

void CSnapThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CSnapThread run begin id = %d", int(thread_id()));
    // The stop flag is tested between frames: a save in progress is finished, but frames still
    // queued are left for the caller to clear.
    while (!m_stop.load()) {
        CQtHybridFramePtr frame;
        {
            QMutexLocker l(&m_owner->m_mutex);
            // Frames queued before the stream runs stay queued; sleep until
            // there is something to take.
            if (m_owner->m_queue.isEmpty() || !m_owner->m_streamRunning.load()) {
                // The sleep has a time limit and the loop tests everything again afterwards, so a
                // wake without work does no harm.
                if (!m_stop.load())
                    m_owner->m_queueWake.wait(&m_owner->m_mutex, ulong(m_idleMs.load()));
                continue;
            }
            frame = m_owner->m_queue.takeFirst();
        }
        // Saving happens outside the lock, so addFrame can go on queueing during a slow disk
        // write.
        m_owner->saveImage(frame);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CSnapThread run end");
}

// ---------------------------------------------------------------------------
// CImageSave

CImageSave::CImageSave(CConfiguration* config)
    : QObject(nullptr),
      m_config(config ? config : CConfiguration::instance()),
      m_snapThread(new CSnapThread(this)),
      m_phaseSave(m_config),
      m_phaseSave2(m_config)
{
    connect(m_config, &CConfiguration::signalSaveConfigChanged, this, &CImageSave::onSaveLocationChanged);
}

CImageSave::~CImageSave()
{
    // The thread uses the queue and this object's members, so it must end before they are
    // released.
    m_snapThread->stopAndWait();
    delete m_snapThread;
    m_snapThread = nullptr;
    QMutexLocker l(&m_mutex);
    m_queue.clear();
    m_lastFrame.reset();
    m_device.reset();
}

void CImageSave::resetSnapshotNumber(uint64_t value)
{
    snapshotNumber().store(value);
}

void CImageSave::setDevice(const IFrameDevicePtr& device)
{
    // A null device clears just this pointer; the tag, the folder name and the phase savers keep
    // the previous device.
    m_device = device;
    if (!device)
        return;
    m_deviceTag = device->getDeviceTag();
    // The cleaned tag is used in paths, while the raw tag goes out with sendSaveImageInfo.
    m_deviceFolder = m_deviceTag.isEmpty() ? QString() : CCameraDevice::toFileNameComponent(m_deviceTag);
    m_phaseSave.setDevice(device);
    m_phaseSave2.setDevice(device);
}

void CImageSave::clearQueue()
{
    QMutexLocker l(&m_mutex);
    m_queue.clear();
}

void CImageSave::resetSave()
{
    clearQueue();
    m_snapThread->stopAndWait();
    QMutexLocker l(&m_mutex);
    // Reset after the thread has ended, so a last save cannot take a number from the new sequence.
    m_sequence = 1;
}

void CImageSave::stopSnapThread()
{
    clearQueue();
    m_snapThread->stopAndWait();
}

int CImageSave::queuedFrames() const
{
    QMutexLocker l(&m_mutex);
    return m_queue.size();
}

bool CImageSave::hasLastFrame() const
{
    QMutexLocker l(&m_mutex);
    return !m_lastFrame.isNull();
}

CQtHybridFramePtr CImageSave::lastFrame() const
{
    QMutexLocker l(&m_mutex);
    return m_lastFrame;
}

void CImageSave::enqueue(const CQtHybridFramePtr& frame, const SImageSaveSettings& settings)
{
    // When the queue is full the oldest frames go first. With a limit of 3, a fourth waiting frame
    // pushes out the first, so a slow disk costs old frames, not memory.
    const int limit = settings.noDropCheck == 1 ? 101 : 3;
    QMutexLocker l(&m_mutex);
    while (m_queue.size() >= limit)
        m_queue.removeFirst();
    m_queue.append(frame);
    m_queueWake.wakeAll();
}

// Splits a plain NoRead by which reader reported NoCode; the later tests overwrite the earlier
// ones, so both together give BarCode_QRCode_NoCode. Other statuses pass through unchanged.
QString CImageSave::recordStatusText(CFrameChunkData& r)
{
    QString s = QString::fromStdString(r.m_pipeline.getStatus());
    if (s == QLatin1String("NoRead")) {
        const bool bar = r.m_barCode.getErrorCode() == "NoCode";
        const bool qr = r.m_qrCode.getErrorCode() == "NoCode";
        if (bar)
            s = QStringLiteral("BarCode_NoCode");
        if (qr)
            s = QStringLiteral("QRCode_NoCode");
        if (bar && qr)
            s = QStringLiteral("BarCode_QRCode_NoCode");
    }
    return s;
}

bool CImageSave::passesResultFilter(CFrameChunkData& r) const
{
    return passesResultFilter(*m_config->imageSaveSettings(), r);
}

// The rules are alternatives: a result whose status rule is off can still be kept by the time
// rule. Both ends of the time range are included, so a range of 10 to 20 keeps 10 and 20.
bool CImageSave::passesResultFilter(const SImageSaveSettings& c, CFrameChunkData& r)
{
    const std::string s = r.m_pipeline.getStatus();
    if ((s == "Complete" || s == "PhaseComplete") && c.savePassCheck == 1)
        return true;
    if ((s == "Partial" || s == "PhasePartial") && c.savePartialCheck == 1)
        return true;
    if ((s == "NoRead" || s == "PhaseNoRead") && c.saveFailCheck == 1)
        return true;
    if (c.saveTimeCheck == 1) {
        const uint64_t t = detectMs(r);
        return uint64_t(c.timeConsumingL) <= t && t <= uint64_t(c.timeConsumingR);
    }
    return false;
}

void CImageSave::addFrame(const CQtHybridFramePtr& frame)
{
    if (!frame)
        return;
    const uint32_t w = frame->getConvertedWidth();
    const uint32_t h = frame->getConvertedHeight();
    // Done before the device check, so a snapshot can still be taken from the last frame after the
    // camera is gone. Frames with a side of 2 do not replace it.
    if (w != 2 && h != 2) {
        QMutexLocker l(&m_mutex);
        m_lastFrame = frame;
    }
    if (!m_device || !m_device->isConnected()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CImageSave m_sptrDevice is invalid");
        return;
    }
    // Combined results go to both phase savers and never enter this queue, so the recording flag
    // and the result rules here do not affect them.
    if (m_device->isCombineImageResult() || m_device->isCombineImageOrderedResult()) {
        m_phaseSave.pushImage(frame);
        m_phaseSave2.pushImage(frame);
        return;
    }
    if (m_recordStopped.load() || (w == 2 && h == 2))
        return;
    // One record for the whole decision: a save from the GUI applies from the next frame on.
    const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
    if (settings->saveAllCheck == 1) {
        enqueue(frame, *settings);
        return;
    }
    // Without a result record there is nothing to judge, so the frame is dropped.
    CFrameChunkData* r = recordOf(frame);
    if (r && settings->codeSave == 1 && passesResultFilter(*settings, *r))
        enqueue(frame, *settings);
}

QString CImageSave::saveRoot(const SImageSaveSettings& settings)
{
    // The stored setting is left as it is; only the path made here gets the separator.
    QString root = settings.imageSavePath;
    // An empty path stays empty, because the caller takes that as no save location; adding a
    // separator would turn it into the root directory.
    if (!root.isEmpty() && !endsWithSeparator(root))
        root += QLatin1Char('/');
    return root;
}

QString CImageSave::snapshotName(const SImageSaveSettings& settings, const CQtHybridFramePtr& frame,
                                 CFrameChunkData* r)
{
    // The number is taken even if the write then fails, so gaps can occur but no number is reused
    // until a reset. With prefix A, format 1 and number 7, a Mono8 frame becomes A_7.bmp.
    const uint64_t n = snapshotNumber().fetch_add(1);
    QString name;
    if (!settings.imageSavePrefix.isEmpty())
        name = settings.imageSavePrefix + QLatin1Char('_');
    if (settings.imageSaveFileNameFormat == 0) {
        const QDateTime time = r ? QDateTime::fromMSecsSinceEpoch(qint64(r->m_timeStamp)) : QDateTime::currentDateTime();
        name += time.toString(QStringLiteral("yyyy_MM_dd_hhmmss")) + QLatin1Char('_');
    }
    name += QString::number(uint32_t(n));
    name += isMono8(frame) ? QStringLiteral(".bmp") : QStringLiteral(".jpeg");
    return name;
}

// Puts the tags before the extension. With the pass and time rules on, A_7.bmp with status
// Complete and a time of 12 becomes A_7_CodePass_(Complete)_12ms.bmp. The tags list the rules that
// are switched on, not the one that let this frame through.
QString CImageSave::applyResultTags(const SImageSaveSettings& c, const QString& name, const QString& status, uint64_t t)
{
    // An empty name makes SaveImageFunc give up, so nothing is recorded while codeSave is off.
    if (c.codeSave != 1)
        return QString();
    QString tags;
    if (c.saveAllCheck != 0) {
        tags = QStringLiteral("_CodeALL_(") + status + QLatin1Char(')');
    } else {
        if (c.savePassCheck != 0)
            tags += QStringLiteral("_CodePass");
        if (c.saveFailCheck != 0)
            tags += QStringLiteral("_CodeFail");
        if (c.savePartialCheck != 0)
            tags += QStringLiteral("_CodePartial");
        if (!tags.isEmpty() && !status.isEmpty())
            tags += QStringLiteral("_(") + status + QLatin1Char(')');
        if (c.saveTimeCheck != 0)
            tags += QLatin1Char('_') + QString::number(t) + QStringLiteral("ms");
    }
    QString out = name;
    const int p = out.lastIndexOf(QLatin1Char('.'));
    out.insert(p < 0 ? out.size() : p, tags);
    return out;
}

bool CImageSave::orgContinueImageName(const QString& root, QString& folder, QString& fileName, const QString& status,
                                      const CQtHybridFramePtr& frame)
{
    return orgContinueImageName(*m_config->imageSaveSettings(), root, folder, fileName, status, frame);
}

bool CImageSave::orgContinueImageName(const SImageSaveSettings& settings, const QString& root, QString& folder,
                                      QString& fileName, const QString& status, const CQtHybridFramePtr& frame)
{
    if (m_deviceFolder.isEmpty()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] DeviceName is empty");
        return false;
    }
    // Stands in when the frame has no record, so the code below needs no null checks.
    CFrameChunkData empty;
    CFrameChunkData* rp = recordOf(frame);
    CFrameChunkData& r = rp ? *rp : empty;
    folder = root + m_deviceFolder + QLatin1Char('/');
    uint64_t k = 0;
    uint32_t five = 0;
    const uint32_t format = settings.imageSaveFileNameFormat;
    {
        // Both counters are also reset from the control methods, so reading and advancing them
        // must happen under the lock. The five-digit one moves on for format 2 alone; values 3 and
        // 12 give 00003_12.
        QMutexLocker l(&m_mutex);
        k = m_sequence++;
        if (format == 2)
            five = m_fiveDigitCount++;
    }
    QString name;
    if (!settings.imageSavePrefix.isEmpty())
        name = settings.imageSavePrefix + QLatin1Char('_');
    const QString kText = QString::number(uint32_t(k));
    switch (format) {
    case 0:
        name += QDateTime::fromMSecsSinceEpoch(qint64(r.m_timeStamp)).toString(QStringLiteral("yyyy_MM_dd_hhmmss")) +
                QLatin1Char('_') + kText;
        break;
    case 1: name += kText; break;
    case 2: name += QStringLiteral("%1").arg(five, 5, 10, QLatin1Char('0')) + QLatin1Char('_') + kText; break;
    default: break;
    }
    name += isMono8(frame) ? QStringLiteral(".bmp") : QStringLiteral(".jpeg");
    // An empty status stays empty ("_CodeALL_()"); only camera text is made safe.
    const QString safeStatus = status.isEmpty() ? QString() : tavrin::safeFileName(status, QStringLiteral("unknown"));
    fileName = applyResultTags(settings, name, safeStatus, detectMs(r));
    return true;
}

bool CImageSave::SaveImageFunc(const CQtHybridFramePtr& frame, bool snapshot)
{
    // Folder, name and tags of one file come from one record.
    const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
    const QString root = saveRoot(*settings);
    if (root.isEmpty()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "savePath is empty");
        return false;
    }
    CFrameChunkData* r = recordOf(frame);
    QString folder;
    QString fileName;
    if (snapshot) {
        // Snapshots go straight into the save folder, recorded frames into a subfolder named after
        // the device.
        folder = root;
        fileName = snapshotName(*settings, frame, r);
    } else {
        if (!r)
            return false;
        // The return value is not needed here: on failure fileName stays empty and the check below
        // catches it.
        orgContinueImageName(*settings, root, folder, fileName, recordStatusText(*r), frame);
    }
    if (fileName.isEmpty()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] image save get filename fail");
        return false;
    }
    // A snapshot keeps no margin free, and its failure does not stop a running recording.
    if (snapshot) {
        if (!CImageFileWriter::write(frame, folder, fileName, CImageFileWriter::FormImageSave))
            return false;
    } else {
        // Recording stops while the volume still has its margin, so the files written so
        // far and whatever else shares the disk stay whole.
        uint64_t freeBytes = 0;
        uint64_t need = 0;
        switch (CImageFileWriter::writeKeeping(frame, folder, fileName, CImageFileWriter::FormImageSave,
                                               m_freeSpaceMargin.load(), freeBytes, need)) {
        case CImageFileWriter::Written: break;
        case CImageFileWriter::NoRoom:
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] recording stopped: %llu bytes free, %llu needed",
                   (unsigned long long)freeBytes, (unsigned long long)need);
            stopRecordingBy(RecordStopLowSpace, folder);
            return false;
        // A write that fails would probably fail for the next frame too, so it ends the recording
        // just as a lack of space does.
        case CImageFileWriter::Failed: stopRecordingBy(RecordStopWriteFailed, folder); return false;
        }
    }
    // Sent after the file is complete, so a receiver can open it at once. The time is 0 when a
    // snapshot has no record.
    emit sendSaveImageInfo(m_deviceTag, qlonglong(r ? r->m_timeStamp : 0), folder + fileName);
    return true;
}

bool CImageSave::saveImage(const CQtHybridFramePtr& frame)
{
    if (m_config->imageSaveSettings()->imageSavePath.isEmpty()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "savePath is empty");
        return false;
    }
    // A frame taken from the queue just before the recording stopped is dropped here.
    if (m_recordStopped.load())
        return false;
    return SaveImageFunc(frame, false);
}

bool CImageSave::SaveCurrentImage()
{
    CQtHybridFramePtr frame;
    {
        QMutexLocker l(&m_mutex);
        // The swap takes the frame away, so a second call fails until a new frame has arrived.
        frame.swap(m_lastFrame);
    }
    if (!frame) {
        LOG_AT(PELLOR_LEVEL_ERROR, "last frame is null");
        return false;
    }
    return SaveImageFunc(frame, true);
}

bool CImageSave::SaveCurrentImage(QString folder, const QString& fileName)
{
    CQtHybridFramePtr frame;
    {
        QMutexLocker l(&m_mutex);
        // This overload keeps the frame, so the same picture can be saved again under another
        // name. Folder and name come from the caller, and no counter moves.
        frame = m_lastFrame;
    }
    if (!frame) {
        LOG_AT(PELLOR_LEVEL_ERROR, "last frame is null");
        return false;
    }
    if (folder.isEmpty()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "strPath is empty");
        return false;
    }
    if (!endsWithSeparator(folder))
        folder += QLatin1Char('/');
    return CImageFileWriter::write(frame, folder, fileName, CImageFileWriter::FormSaveAs);
}

bool CImageSave::hasSaveRule() const
{
    const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
    const SImageSaveSettings& c = *settings;
    // Recorded files are named after the result rules; without CodeSave none gets a name.
    if (c.codeSave != 1 || c.imageSavePath.isEmpty())
        return false;
    return c.saveAllCheck == 1 || c.savePassCheck == 1 || c.savePartialCheck == 1 || c.saveFailCheck == 1 ||
           c.saveTimeCheck == 1;
}

// Called on the snap thread during a save, so it clears the queue but does not join the thread,
// which cannot wait for itself. The exchange lets one signal through per recording;
// setRecordFlag(1) arms it again.
void CImageSave::stopRecordingBy(int reason, const QString& folder)
{
    m_recordStopped.store(true);
    clearQueue();
    if (!m_stopReported.exchange(true))
        emit recordingStopped(reason, folder);
}

void CImageSave::setRecordFlag(int flag)
{
    m_recordStopped.store(flag == 0);
    if (flag == 1) {
        // No stop was requested since the last start, so the old run is ended first; start has no
        // effect on a running thread.
        if (!m_snapThread->stopFlag()) {
            m_snapThread->stopAndWait();
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] setRecordFlag get thread is in invalid status");
        }
        // A stop the old thread reported belongs to the recording before this one.
        m_stopReported.store(false);
        m_recordStopped.store(false);
        // Must come before start, or run would see the old stop flag and return at once.
        m_snapThread->clearStopFlag();
        m_snapThread->start(QThread::currentThread()->priority());
        QMutexLocker l(&m_mutex);
        m_fiveDigitCount = 1;
    } else if (flag == 0) {
        // Joining first lets the current save finish; what is left in the queue is then thrown
        // away.
        m_snapThread->stopAndWait();
        clearQueue();
    }
}

void CImageSave::startStream()
{
    // Recording stays off until setRecordFlag(1), so a new stream does not write files by itself.
    m_recordStopped.store(true);
    m_streamRunning.store(true);
    clearQueue();
    // With the thread stopped, no save can take a number while the sequence goes back to 1.
    m_snapThread->stopAndWait();
    {
        QMutexLocker l(&m_mutex);
        m_sequence = 1;
    }
    m_phaseSave.startStream();
    m_phaseSave2.startStream();
}

void CImageSave::stopStream()
{
    // The phase savers stop first, before this object's own queue and thread are shut down.
    m_phaseSave2.stopStream();
    m_phaseSave.stopStream();
    m_recordStopped.store(true);
    m_streamRunning.store(false);
    clearQueue();
    m_snapThread->stopAndWait();
    QMutexLocker l(&m_mutex);
    m_sequence = 1;
}

void CImageSave::onSaveLocationChanged()
{
    // Both savers stop even when no device is connected, so neither goes on writing to the old
    // location.
    m_phaseSave.stopStream();
    m_phaseSave2.stopStream();
    if (!m_device || !m_device->isConnected())
        return;
    const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
    // At most one saver is restarted, and phaseModeSave wins when both are set. The log files are
    // opened again before the stream starts.
    if (settings->phaseModeSave == 1) {
        m_phaseSave.openLogFiles();
        m_phaseSave.startStream();
    } else if (settings->phaseModeSave2 == 1) {
        m_phaseSave2.openLogFiles();
        m_phaseSave2.startStream();
    }
}
