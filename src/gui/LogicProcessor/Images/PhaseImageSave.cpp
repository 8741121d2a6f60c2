/*
 * Collects the frames of one phase-mode group and stores them with their code results.
 * startStream() opens the CSV logs and starts the worker; pushImage() gathers frames in m_frames
 * until a 2 x 2 tail frame brings the group's result. The group is then logged on the pushing
 * thread and, if the settings choose it, queued for CPhaseSnapThread, which writes the pictures
 * and codeInfo.txt. A group whose tail is missed goes the same way without a result. setDevice()
 * has to come first, since without a device no frame is accepted. The two savers differ in the
 * device mode they serve and in their totalInfo.csv rows.
 */
#include "LogicProcessor/Images/PhaseImageSave.h"

#include "FrameInfo.h"
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Results/RecordCsv.h"
#include "LogicProcessor/Core/Preferences.h"
#include "Pellor.h"
#include "SafeFileName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

namespace {

const char* const kScanPattern = "yyyy-MM-dd hh:mm:ss.zzz";
const char* const kFolderPattern = "yyyy_MM_dd_hh_mm_ss_zzz";

// The value is milliseconds since the epoch and is printed in local time.
QString timeText(uint64_t ms, const char* pattern)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QLatin1String(pattern));
}

QString nowText(const char* pattern)
{
    return QDateTime::currentDateTime().toString(QLatin1String(pattern));
}

QString rateText(uint64_t part, uint64_t total)
{
    // A total of zero gives "0.00%" instead of a division by zero; 97 of 120 gives "80.83%".
    const double v = total == 0 ? 0.0 : double(part) / double(total) * 100.0;
    return QStringLiteral("%1%").arg(QString::number(v, 'f', 2));
}

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// Camera text used as part of a file or folder name.
QString pathPart(const std::string& s)
{
    return tavrin::safeFileName(fromStd(s), QStringLiteral("unknown"));
}

// True means QFile took every byte, which may still sit in its buffer. The callers flush
// afterwards to learn whether the data could be written.
bool writeAll(QFile& file, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return file.write(bytes) == bytes.size();
}

} // namespace

// The order matters: quoting comes last, so whatever formulaSafe() changes in the text lies inside
// the quoted field.
QString csvField(const QString& text) { return tavrin::csvQuoted(tavrin::formulaSafe(text)); }

// ---------------------------------------------------------------------------
// CPhaseSnapThread

CPhaseSnapThread::CPhaseSnapThread(CConfiguration* config) : m_config(config) {}

CPhaseSnapThread::~CPhaseSnapThread()
{
    // Destroying a QThread that still runs is a fatal error in Qt, so the thread is stopped first.
    stopAndWait();
}

void CPhaseSnapThread::setStopFlag(bool stop)
{
    // The flag changes under the mutex that run() holds while it tests the flag and begins to
    // wait. Without it the wake could fall between the two and be lost until the idle interval
    // ends.
    QMutexLocker l(&m_mutex);
    m_stop.store(stop);
    m_wake.wakeAll();
}

void CPhaseSnapThread::startIfStopped(QThread::Priority priority)
{
    if (isRunning())
        return;
    // Cleared before start(), because a flag left from the last stop would end run() at once.
    m_stop.store(false);
    start(priority);
}

void CPhaseSnapThread::stopAndWait()
{
    // The wait lasts until the group in hand is written. Groups still queued stay in m_queue and
    // are taken up after the next start.
    setStopFlag(true);
    wait();
}

void CPhaseSnapThread::setDeviceTag(const QString& tag)
{
    QMutexLocker l(&m_mutex);
    m_deviceTag = tag;
}

void CPhaseSnapThread::enqueue(const SPhaseGroup& group)
{
    QMutexLocker l(&m_mutex);
    // A full queue gives up its oldest groups instead of blocking the thread that delivers frames.
    // It is a loop because the limit may have been lowered since: with five queued and a new limit
    // of three, three go and the new group makes it three again.
    while (!m_queue.isEmpty() && m_queue.size() >= m_maxPending) {
        const SPhaseGroup& oldest = m_queue.first();
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseSnapThread queue full, drop oldest group %llu (%d frames)",
               (unsigned long long)const_cast<CFrameChunkData&>(oldest.result).m_pipeline.getResultGrpId(),
               int(oldest.frames.size()));
        m_queue.removeFirst();
    }
    m_queue.append(group);
    m_wake.wakeAll();
}

int CPhaseSnapThread::pendingGroups() const
{
    QMutexLocker l(&m_mutex);
    return m_queue.size();
}

void CPhaseSnapThread::setMaxPendingGroups(int count)
{
    QMutexLocker l(&m_mutex);
    // At least one group must fit. A lower limit does not drop anything here; the next enqueue()
    // applies it.
    m_maxPending = qMax(1, count);
}

int CPhaseSnapThread::maxPendingGroups() const
{
    QMutexLocker l(&m_mutex);
    return m_maxPending;
}

void CPhaseSnapThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CPhaseSnapThread run begin id = %d", int(thread_id()));
    // The mutex is held while a group is taken but not while it is saved, so enqueue() does not
    // wait for the disk.
    while (!m_stop.load()) {
        SPhaseGroup group;
        {
            QMutexLocker l(&m_mutex);
            if (m_queue.isEmpty()) {
                // Tested again under the mutex, since a stop may have come after the loop
                // condition was read. The wait would then run its full interval, as that wake has
                // already passed.
                if (!m_stop.load())
                    m_wake.wait(&m_mutex, ulong(m_idleMs.load()));
                continue;
            }
            group = m_queue.takeFirst();
        }
        saveImage(group);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CPhaseSnapThread run end");
}

void CPhaseSnapThread::saveImage(SPhaseGroup& group)
{
    // The setting stays as the user stored it; the separator is added locally.
    QString root = m_config->imageSaveSettings()->imageSavePath;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    // The group's status names its folder and is repeated in each picture's name. A group without
    // a result has no status and no scan time, so "Exception" and the current time take their
    // place.
    const QString kind = group.hasResult ? pathPart(group.result.m_pipeline.getStatus()) : QStringLiteral("Exception");
    const QString time = group.hasResult ? timeText(group.result.m_timeStamp, kFolderPattern) : nowText(kFolderPattern);
    // Without a save path the frames are released at once and nothing is written.
    if (root.isEmpty()) {
        group.frames.clear();
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] PhaseMode savePath is empty");
        return;
    }
    const QString folder = getFolderPath(root, time, kind);
    group.folder = folder;
    // The total block goes in before the blocks of the single frames. For a group without a result
    // it is filled from a default record.
    saveToLog(folder, group.result,
              QCoreApplication::translate("CPhaseSnapThread", "Total Info (image count= %1)").arg(group.frames.size()));

    QList<uint32_t> ids;
    // Stands in for the record of a frame that has none, so such a frame is still named and
    // logged.
    CFrameChunkData empty;
    for (const CQtHybridFramePtr& frame : group.frames) {
        CFrameChunkData* r = recordOf(frame);
        CFrameChunkData& rec = r ? *r : empty;
        const uint64_t id = rec.m_pipeline.getResultFrmId();
        // Mono8 pictures get the .bmp suffix and all other pixel types .jpeg. The name reads
        // "<frame id>_<time>_<frame status>(<group kind>)", so a frame whose status differs from
        // its group's can be told from the name.
        const bool mono = frame && uint32_t(frame->getConvertedPixelType()) == PixelFormat::Mono8;
        const QString name = QString::number(id) + QLatin1Char('_') + timeText(rec.m_timeStamp, kFolderPattern) +
                             QLatin1Char('_') + pathPart(rec.m_pipeline.getStatus()) + QLatin1Char('(') + kind +
                             QLatin1Char(')') + (mono ? QStringLiteral(".bmp") : QStringLiteral(".jpeg"));
        saveImageFile(frame, folder, name);
        saveToLog(folder, rec, QCoreApplication::translate("CPhaseSnapThread", "ImageInfo id=%1 ").arg(id));
        ids.append(uint32_t(id));
    }
    if (ids.size() >= 2) {
        QString pairs;
        for (int i = 1; i < ids.size(); ++i) {
            // The 32-bit difference is read as signed, so a counter wrapping from 4294967295 to 0
            // gives 1 and is no gap. Ids 7, 8, 11 report "(8 , 11)"; repeated ids or a step back
            // are not reported.
            if (int32_t(ids[i] - ids[i - 1]) > 1)
                pairs += QStringLiteral("(%1 , %2)").arg(ids[i - 1]).arg(ids[i]);
        }
        if (!pairs.isEmpty())
            LOG_AT(PELLOR_LEVEL_WARN, "[WARN] FrameID lost Range %s", pairs.toLocal8Bit().constData());
    }
    group.frames.clear();
}

QString CPhaseSnapThread::getFolderPath(const QString& root, const QString& time, const QString& kind)
{
    QString tag;
    {
        // The tag is copied under the mutex because setDeviceTag() may be called from another
        // thread meanwhile.
        QMutexLocker l(&m_mutex);
        tag = m_deviceTag;
    }
    // A failure is only logged: the path is returned all the same, and the writes into it then
    // fail and report on their own.
    auto make = [](const QString& folder) {
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]PhaseMode: %s isn't exists and mkpath fail!",
                   folder.toLocal8Bit().constData());
    };
    QString folder = root + tag + QLatin1Char('/');
    make(folder);
    // Groups without a result are kept apart, under "<tag>/Exception/<time>_Exception/", while the
    // others go to "<tag>/<time>_<kind>/".
    if (kind == QLatin1String("Exception")) {
        folder += QStringLiteral("Exception/");
        make(folder);
    }
    folder += time + QLatin1Char('_') + kind + QLatin1Char('/');
    make(folder);
    return folder;
}

bool CPhaseSnapThread::saveImageFile(const CQtHybridFramePtr& frame, const QString& folder, const QString& fileName)
{
    return CImageFileWriter::write(frame, folder, fileName, CImageFileWriter::FormPhaseSnap);
}

// Appends one block to codeInfo.txt in the group's folder. The whole block is built in memory
// first and written with one call.
void CPhaseSnapThread::saveToLog(const QString& folder, CFrameChunkData& r, const QString& header)
{
    QFile file(folder + QStringLiteral("codeInfo.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseSnapThread saveToLog open log fail");
        return;
    }
    const char* nl = "\r\n";
    const std::vector<SCodeResult>& bar = r.m_barCode.m_codeResults;
    const std::vector<SCodeResult>& mat = r.m_qrCode.m_codeResults;
    QString t;
    t += QStringLiteral("=================") + header + QStringLiteral(" Begin ==============") + nl;
    t += QStringLiteral("        System Time:") + nowText(kScanPattern) + nl;
    t += QStringLiteral("        Scan Time:") + timeText(r.m_timeStamp, kScanPattern) + nl;
    t += QStringLiteral("        ") + fromStd(r.m_pipeline.getStatus()) + QStringLiteral(", BarCode count=") +
         QString::number(bar.size()) + QStringLiteral(", MatrixCode count=") + QString::number(mat.size()) +
         QStringLiteral(" ") + nl;
    t += QStringLiteral("        GroupID =") + QString::number(r.m_pipeline.getResultGrpId()) +
         QStringLiteral(", FrameID = ") + QString::number(r.m_pipeline.getResultFrmId()) + QStringLiteral(" ") + nl;
    auto codes = [&](const std::vector<SCodeResult>& list) {
        for (const SCodeResult& c : list) {
            t += QStringLiteral("        code : ") + fromStd(c.codeData) + nl;
            t += QStringLiteral("        type : ") + fromStd(c.codeType) + nl;
            t += QStringLiteral("         ppm : ") + QString::number(c.ppm) + nl;
            t += QStringLiteral("qualityScore : ") + fromStd(c.totalScore) + nl;
            t += QStringLiteral("qualityGrade : ") + fromStd(c.totalGrade) + nl;
        }
    };
    // Integer division drops the fraction when the time is brought to the printed milliseconds:
    // 12750 becomes "12ms".
    t += QStringLiteral("        BarCode Detect Time : ") + QString::number(uint32_t(r.m_barCode.getDetectTime()) / 1000) +
         QStringLiteral("ms") + nl;
    if (!bar.empty()) {
        t += QStringLiteral("--------BarCode Info------------------------") + nl;
        codes(bar);
    }
    t += QStringLiteral("        MatrixCode Detect Time : ") +
         QString::number(uint32_t(r.m_qrCode.getDetectTime()) / 1000) + QStringLiteral("ms") + nl;
    if (!mat.empty()) {
        t += QStringLiteral("--------MatrixCode Info------------------------") + nl;
        codes(mat);
    }
    t += nl;
    if (!writeAll(file, t) || !file.flush())
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseSnapThread saveToLog write fail: %s",
               file.errorString().toLocal8Bit().constData());
}

// ---------------------------------------------------------------------------
// Phase savers

CPhaseImageSaveBase::CPhaseImageSaveBase(CConfiguration* config, bool ordered)
    : m_snapThread(nullptr), m_config(config ? config : CConfiguration::instance()), m_ordered(ordered)
{
    m_snapThread = new CPhaseSnapThread(m_config);
}

CPhaseImageSaveBase::~CPhaseImageSaveBase()
{
    m_snapThread->stopAndWait();
    delete m_snapThread;
    m_device.reset();
    QMutexLocker l(&m_mutex);
    m_frames.clear();
    m_totalFile.close();
    m_statisticFile.close();
}

void CPhaseImageSaveBase::setDevice(const IFrameDevicePtr& device)
{
    // A null device is ignored and the former one stays in use.
    if (!device)
        return;
    m_device = device;
    m_deviceTag = CCameraDevice::toFileNameComponent(device->getDeviceTag());
    // The worker gets the same tag that the CSV paths use, so pictures and logs of a device share
    // one folder.
    m_snapThread->setDeviceTag(m_deviceTag);
}

bool CPhaseImageSaveBase::inMode() const
{
    if (!m_device)
        return false;
    // The device is asked on every call, so a mode change takes effect with the next frame.
    return m_ordered ? m_device->isCombineImageOrderedResult() : m_device->isCombineImageResult();
}

int CPhaseImageSaveBase::pendingFrames() const
{
    QMutexLocker l(&m_mutex);
    return m_frames.size();
}

int64_t CPhaseImageSaveBase::groupId() const
{
    QMutexLocker l(&m_mutex);
    return m_groupId;
}

// tailReceived speaks of the previous group. It is true when that group was closed by its tail
// frame and ids were then skipped, false when its frames were still pending.
QString CPhaseImageSaveBase::exceptionText(CFrameChunkData& record, int64_t previous, uint64_t current,
                                           bool tailReceived) const
{
    return QStringLiteral(" Scan Time:") + timeText(record.m_timeStamp, "yyyy-MM-dd hh:mm:ss.zzz ") +
           QStringLiteral("[Exception] %1 previous gripID: %2  current gripID: %3, previous gripID %4 the tail frame.")
               .arg(QLatin1String(m_ordered ? "PhaseImageSave2" : "PhaseImageSave"))
               .arg(previous)
               .arg(current)
               .arg(QLatin1String(tailReceived ? "receive" : "not receive"));
}

// Copies the pending frames into a group for the worker; a null result marks a group that never
// got its tail. m_frames is left as it is, so the caller clears it afterwards. The function locks
// m_mutex itself, which is why pushImage() releases it before the call, and lets go before
// enqueue() takes the worker's mutex.
void CPhaseImageSaveBase::handOver(const CFrameChunkData* result)
{
    SPhaseGroup group;
    group.hasResult = result != nullptr;
    if (result)
        group.result = *result;
    {
        QMutexLocker l(&m_mutex);
        group.frames = m_frames;
    }
    m_snapThread->enqueue(group);
}

// Sorts a frame into one of three cases: the first picture of a new group, a further picture or
// the tail of the current one, or a picture of another group while frames are still pending. False
// means there was no frame or the mode is off. The mutex is released around file writes and the
// hand-over, so pendingFrames() and groupId() do not wait for them.
bool CPhaseImageSaveBase::pushImage(const CQtHybridFramePtr& frame)
{
    if (!frame || !inMode())
        return false;
    CFrameChunkData empty;
    CFrameChunkData* rp = recordOf(frame);
    CFrameChunkData& r = rp ? *rp : empty;
    const uint32_t w = frame->getConvertedWidth();
    const uint32_t h = frame->getConvertedHeight();
    const uint64_t g = r.m_pipeline.getResultGrpId();

    QMutexLocker lock(&m_mutex);
    const int64_t G = m_groupId;
    if (m_frames.isEmpty() && w != 2 && h != 2) {
        lock.unlock();
        // The subtraction is unsigned: group 6 after 5 gives 1 and is silent, 8 after 5 gives 3
        // and is logged, and 3 after 5 wraps to a huge value and is logged too. G is 0 until a
        // stream has had its first group, so that one is not compared.
        if (g - uint64_t(G) > 1 && G > 0)
            saveExceptionLog(exceptionText(r, G, g, true));
        lock.relock();
        m_groupId = int64_t(g);
        m_frames.append(frame);
        return true;
    }
    // A frame with a side of 2 is accepted here whatever its group id, and also when nothing is
    // pending. Only 2 x 2 is the tail; it supplies the result and is not stored as a picture.
    if (g == uint64_t(G) || w == 2 || h == 2) {
        if (w == 2 && h == 2) {
            lock.unlock();
            // The worker may not be running yet, as startStream() stops it when the mode is off at
            // that moment.
            m_snapThread->startIfStopped(QThread::currentThread()->priority());
            // The group is logged whether or not its pictures are chosen for saving.
            saveToLog(r);
            // One settings object is held for all the tests below, so they agree even if the
            // settings are replaced meanwhile.
            const std::shared_ptr<const SImageSaveSettings> settings = m_config->imageSaveSettings();
            bool chosen = settings->saveAllCheck == 1;
            const std::string s = r.m_pipeline.getStatus();
            // saveAllCheck takes every group. Otherwise the status must match a ticked kind:
            // "PhasePartial" is saved only with savePartialCheck, and a status outside these three
            // is not saved.
            if (!chosen)
                chosen = (settings->savePassCheck == 1 && s == "PhaseComplete") ||
                         (settings->savePartialCheck == 1 && s == "PhasePartial") ||
                         (settings->saveFailCheck == 1 && s == "PhaseNoRead");
            if (chosen)
                handOver(&r);
            lock.relock();
            // The frames go even when the group was not chosen. m_groupId stays, because the next
            // group's first picture is checked against it.
            m_frames.clear();
            return true;
        }
        const int limit = qMax(1, m_config->imageSaveSettings()->saveImageBufListSize);
        // A group longer than the limit loses its oldest picture for each new one. With a limit of
        // 3 and pictures 1, 2, 3 pending, picture 4 leaves 2, 3, 4.
        if (m_frames.size() >= limit) {
            m_frames.removeFirst();
            LogPrint(PELLOR_LEVEL_ERROR, __FILE__, __LINE__,
                     m_ordered ? "CPhaseImageSave2::pushImage" : "CPhaseImageSave::pushImage",
                     "[ERROR] CPhaseImageSave pushImage queue overflow, clear queue");
        }
        m_frames.append(frame);
        return true;
    }
    // A picture of group 6 arriving while pictures of group 5 are pending means the tail of 5 was
    // missed. Those pictures are handed over without a result, regardless of the save checks, and
    // this frame then opens group 6.
    const int pending = m_frames.size();
    lock.unlock();
    saveExceptionLog(exceptionText(r, G, g, false));
    LogPrint(PELLOR_LEVEL_ERROR, __FILE__, __LINE__, m_ordered ? "CPhaseImageSave2::pushImage" : "CPhaseImageSave::pushImage",
             "[ERROR] CPhaseImageSave pushImage get invalid end %llu %lld %d", (unsigned long long)g, (long long)G,
             pending);
    handOver(nullptr);
    lock.relock();
    m_frames.clear();
    m_frames.append(frame);
    m_groupId = int64_t(g);
    return true;
}

void CPhaseImageSaveBase::openLogFile(QFile& file, const QString& name)
{
    QMutexLocker l(&m_mutex);
    const QString folder = m_config->imageSavePath() + QLatin1Char('/') + m_deviceTag;
    if (folder == m_logFolder && file.isOpen())
        return;
    // A QFile has to be closed before it gets another name.
    file.close();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave PhaseMode: create folder: %s", folder.toLocal8Bit().constData());
    file.setFileName(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave open log fail");
    m_logFolder = folder;
}

void CPhaseImageSaveBase::openLogFiles()
{
    openLogFile(m_totalFile, QStringLiteral("totalInfo.csv"));
    openLogFile(m_statisticFile, QStringLiteral("statisticInfo.csv"));
}

void CPhaseImageSaveBase::saveToLog(CFrameChunkData& r)
{
    // The files are closed after stopStream() or a failed open, so they are opened on demand. If
    // either one still cannot be opened, neither gets a row.
    if (!m_totalFile.isOpen() || !m_statisticFile.isOpen()) {
        LOG_AT(PELLOR_LEVEL_WARN, "[WARN] CPhaseImageSave log file is close");
        openLogFiles();
        if (!m_totalFile.isOpen() || !m_statisticFile.isOpen())
            return;
    }
    const QString t = timeText(r.m_timeStamp, kScanPattern);
    const uint64_t T = r.m_pipeline.getTotalCount();
    const uint64_t C = r.m_pipeline.getCompleteCount();
    const uint64_t P = r.m_pipeline.getPartialCount();
    const uint64_t N = r.m_pipeline.getNoReadCount();
    // Both rates are shares of the total count: with T 200, C 150 and N 10 the row says 75.00% and
    // 5.00%. Partial results appear as a count only.
    const QString row = QStringLiteral("'") + t + QStringLiteral(",CompleteRate:") + rateText(C, T) +
                        QStringLiteral(" NoreadRate:") + rateText(N, T) + QStringLiteral("  T:") + QString::number(T) +
                        QStringLiteral(", C:") + QString::number(C) + QStringLiteral(", P:") + QString::number(P) +
                        QStringLiteral(", N:") + QString::number(N) + QStringLiteral(")\r\n");
    if (!writeAll(m_statisticFile, row) || !m_statisticFile.flush())
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave write statisticInfo.csv fail: %s",
               m_statisticFile.errorString().toLocal8Bit().constData());
    // The subclass decides the layout of totalInfo.csv and writes its rows unflushed; the flush
    // follows here for both savers.
    writeTotalRows(r, t);
    if (!m_totalFile.flush())
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave write totalInfo.csv fail: %s",
               m_totalFile.errorString().toLocal8Bit().constData());
}

void CPhaseImageSaveBase::saveExceptionLog(const QString& text)
{
    const QString folder = m_config->imageSavePath() + QLatin1Char('/') + m_deviceTag + QStringLiteral("/Exception");
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave PhaseMode: create folder: %s", folder.toLocal8Bit().constData());
        return;
    }
    // Opened and closed for each line, so an exception can be recorded while the stream's own log
    // files are closed.
    m_exceptionFile.setFileName(folder + QStringLiteral("/exception.txt"));
    if (!m_exceptionFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave open log fail");
        return;
    }
    const QString line = nowText(kScanPattern) + QLatin1Char(' ') + text + QStringLiteral("\r\n");
    if (!writeAll(m_exceptionFile, line) || !m_exceptionFile.flush())
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave write exception.txt fail: %s",
               m_exceptionFile.errorString().toLocal8Bit().constData());
    m_exceptionFile.close();
}

bool CPhaseImageSaveBase::startStream()
{
    if (!inMode()) {
        // With the mode off, a worker left from an earlier stream is stopped as well.
        m_snapThread->stopAndWait();
        return false;
    }
    {
        QMutexLocker l(&m_mutex);
        if (!m_frames.isEmpty())
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave startStream queue is not empty %d", int(m_frames.size()));
        // Frames left from before must not join the first group of this stream.
        m_frames.clear();
    }
    openLogFiles();
    m_snapThread->startIfStopped(QThread::currentThread()->priority());
    return true;
}

bool CPhaseImageSaveBase::stopStream()
{
    {
        QMutexLocker l(&m_mutex);
        if (!m_frames.isEmpty())
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave stopStream queue is not empty %d", int(m_frames.size()));
        m_frames.clear();
        // Group numbers of the next stream are not compared with this one; 0 switches the gap test
        // off for its first picture.
        m_groupId = 0;
    }
    m_statisticFile.close();
    m_totalFile.close();
    m_snapThread->stopAndWait();
    return true;
}

CPhaseImageSave::CPhaseImageSave(CConfiguration* config) : CPhaseImageSaveBase(config, false) {}

// Writes one row for the whole group: time, status, number of codes, all code texts in one field
// and the group id. Bar codes come before matrix codes, and a group without codes gets a count of
// 0 and an empty text.
void CPhaseImageSave::writeTotalRows(CFrameChunkData& r, const QString& t)
{
    const size_t B = r.m_barCode.m_codeResults.size();
    const size_t M = r.m_qrCode.m_codeResults.size();
    std::string codes;
    if (B)
        codes += r.m_barCode.joinCodeData("_");
    if (M)
        codes += r.m_qrCode.joinCodeData("_");
    const QString row = QStringLiteral("'") + t + QLatin1Char(',') + csvField(fromStd(r.m_pipeline.getStatus())) +
                        QLatin1Char(',') + QString::number(B + M) + QLatin1Char(',') + csvField(fromStd(codes)) +
                        QLatin1Char(',') + QString::number(r.m_pipeline.getResultGrpId()) + QStringLiteral(",\r\n");
    if (!writeAll(m_totalFile, row))
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave write totalInfo.csv fail: %s",
               m_totalFile.errorString().toLocal8Bit().constData());
}

// The flag makes inMode() ask the device for the ordered combine mode instead of the plain one.
CPhaseImageSave2::CPhaseImageSave2(CConfiguration* config) : CPhaseImageSaveBase(config, true) {}

// Writes one row per code instead of one per group: two bar codes and one matrix code give three
// rows with the same status and group id. Each of them carries the code's own trigger time, while
// t is used only for the single "NoRead" row of a group without codes.
void CPhaseImageSave2::writeTotalRows(CFrameChunkData& r, const QString& t)
{
    const QString s = csvField(fromStd(r.m_pipeline.getStatus()));
    const QString g = QString::number(r.m_pipeline.getResultGrpId());
    QString rows;
    const std::vector<SCodeResult>& bar = r.m_barCode.m_codeResults;
    const std::vector<SCodeResult>& mat = r.m_qrCode.m_codeResults;
    if (bar.empty() && mat.empty()) {
        rows = QStringLiteral("'") + t + QLatin1Char(',') + s + QStringLiteral(",NoRead,") + g + QStringLiteral(",\r\n");
    } else {
        for (const std::vector<SCodeResult>* list : {&bar, &mat})
            for (const SCodeResult& c : *list)
                rows += timeText(c.triggerTimestamp, kScanPattern) + QLatin1Char(',') + s + QLatin1Char(',') +
                        csvField(fromStd(c.codeData)) + QLatin1Char(',') + g + QStringLiteral(",\r\n");
    }
    // The rows are collected first and passed on in one write, so one check covers the whole
    // group.
    if (!writeAll(m_totalFile, rows))
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] CPhaseImageSave2 write totalInfo.csv fail: %s",
               m_totalFile.errorString().toLocal8Bit().constData());
}
