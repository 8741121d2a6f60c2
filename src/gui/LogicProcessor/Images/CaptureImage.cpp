/*
 * Hands out single camera images, either to a direct caller of captureImage or to a request
 * arriving through the event center. Frames reach onNewFrame, which keeps the newest one only
 * while the object is armed and then wakes a waiter. Both request paths arm the object and share
 * waitForFrame, which sleeps on m_frameCond under m_lock. That lock guards image, note, counters
 * and key together, while a separate lock guards the frame connection. Event requests are served
 * only after start and setRunning, in that order, since start clears the running flag.
 */
#include "LogicProcessor/Images/CaptureImage.h"

#include "FrameChunkData.h"
#include "LogicProcessor/Device/CameraDevice.h"
#include "Pellor.h"
#include "LogicProcessor/Images/InputImageFile.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "Utils/Utils.h"

#include <QDeadlineTimer>

CCaptureImage::CCaptureImage(IFrameDevice* device) : QObject(nullptr), m_device(device) {}

CCaptureImage::~CCaptureImage()
{
    // Covers an object destroyed without stop, whose callback would otherwise still point at it.
    CEventCenter::instance()->unsubscribeEvent(eventName(), callback());
}

EventCallback CCaptureImage::callback()
{
    return EventCallback(&CCaptureImage::EventCenterLoadImageCallBack, this);
}

void CCaptureImage::start()
{
    if (m_device) {
        QMutexLocker l(&m_connectionLock);
        // A second start without a stop keeps the existing connection; two connections would
        // deliver each frame twice.
        if (!m_frameConnection)
            m_frameConnection = m_device->connectNewFrame(
                this, [this](const CQtHybridFramePtr& frame, bool shown) { onNewFrame(frame, shown); });
    }
    {
        QMutexLocker l(&m_lock);
        // Cleared before subscribing, because a request arriving with the flag still set would
        // have its wait end at once.
        m_stopped = false;
    }
    CEventCenter::instance()->subscribeEvent(eventName(), callback());
    m_running.store(false);
    QMutexLocker l(&m_lock);
    m_key = m_device ? m_device->getCameraKey() : QString();
}

void CCaptureImage::stop()
{
    // No frame comes after this: a request waiting for one ends now, and the
    // unsubscribe, which waits for a call in progress, does not wait out its time.
    {
        QMutexLocker l(&m_lock);
        m_stopped = true;
        m_frameCond.wakeAll();
    }
    CEventCenter::instance()->unsubscribeEvent(eventName(), callback());
    QMutexLocker l(&m_connectionLock);
    disconnect(m_frameConnection);
    // start tests this handle, so it has to be emptied before a later start can connect again.
    m_frameConnection = QMetaObject::Connection();
}

void CCaptureImage::onNewFrame(CQtHybridFramePtr frame, bool shown)
{
    Q_UNUSED(shown);
    // Tested before the lock, so frames nobody asked for cost neither a conversion nor a wait.
    if (m_armed.load() != 1)
        return;
    QMutexLocker l(&m_lock);
    m_image = frameToImage(frame);
    const CFrameChunkData* record = recordOf(frame);
    m_readNote = record ? readCutNote(*record) : QString();
    ++m_frameCount;
    m_frameCond.wakeOne();
    m_ready = 1;
    infoToLogFile(frame);
}

bool CCaptureImage::waitForFrame(unsigned long ms)
{
    // A wake-up counts only when a frame was taken since the wait began.
    const uint64_t seen = m_frameCount;
    // A counter instead of a flag ends just the waits in progress. A wait begun at 4 ends when
    // cancelWaits makes it 5, while the next wait starts from 5 and runs normally.
    const uint64_t cancels = m_cancelCount;
    // The deadline is fixed once, so wake-ups without a new frame do not lengthen the total wait.
    const QDeadlineTimer deadline{qint64(ms)};
    while (m_frameCount == seen) {
        if (m_stopped || m_cancelCount != cancels)
            return false;
        // A frame may be stored between the time-out and getting the lock back, so the count
        // decides and not the time-out itself.
        if (!m_frameCond.wait(&m_lock, deadline))
            return m_frameCount != seen;
    }
    return true;
}

void CCaptureImage::cancelWaits()
{
    QMutexLocker l(&m_lock);
    ++m_cancelCount;
    m_frameCond.wakeAll();
}

int CCaptureImage::captureImage(QImageParam& answer)
{
    if (!m_device || !m_device->isConnected())
        return 1;
    // Held for the whole call, but the wait releases it while sleeping, which lets onNewFrame
    // store the picture.
    QMutexLocker l(&m_lock);
    answer.name = m_key;
    m_armed.store(1);
    int result = 0;
    if (waitForFrame(m_captureWaitMs)) {
        answer.image = m_image;
        answer.status = 0;
    } else {
        answer.status = 2;
        result = 1;
    }
    m_armed.store(0);
    return result;
}

void CCaptureImage::EventCenterLoadImageCallBack(EventPayload& payload)
{
    if (payload.empty())
        return;
    auto* answer = new QImageParam;
    QString key;
    {
        QMutexLocker l(&m_lock);
        key = m_key;
    }
    answer->name = key;
    // The answer joins the payload before any check, so every return below delivers its status.
    // The payload then owns it, and the raw pointer is used only while it does.
    payload.push_back(Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam>(answer));

    if (!m_running.load()) {
        LOG_ERROR("EventCenterLoadImageCallBack camera isnot running");
        answer->status = 1;
        return;
    }
    if (!m_device || !m_device->isConnected()) {
        LOG_ERROR("EventCenterLoadImageCallBack camera is disconnect");
        answer->status = 1;
        return;
    }
    auto* request = dynamic_cast<Corvan::Logic::StringParam*>(payload.front().get());
    if (!request) {
        LOG_ERROR("EventCenterLoadImageCallBack camera param invalid");
        answer->status = 1;
        return;
    }
    // The command word is the text before the first ";" ("start;" + file name).
    const std::string& text = request->value;
    // Without a ";" find gives npos and the whole text is taken: "stop" stays "stop", and
    // "start;a.bmp" becomes "start".
    const std::string command = text.substr(0, text.find(';'));

    QMutexLocker l(&m_lock);
    if (command == "stop") {
        m_armed.store(0);
        return;
    }
    // "arm" comes before the reader is given the file name, so a picture the reader
    // sends at once is not missed; the "start" after it answers with that picture.
    if (command == "arm") {
        m_ready = 0;
        m_armed.store(1);
        return;
    }
    if (command == "start") {
        if (m_armed.load() == 1 && m_ready == 1) {
            answer->image = m_image;
            answer->readNote = m_readNote;
            return;
        }
        // A start without a preceding arm forgets an older picture. If already armed, it just goes
        // on waiting for the first one.
        if (m_armed.load() != 1)
            m_ready = 0;
        m_armed.store(1);
    } else if (command == "wait" && m_ready == 1) {
        answer->image = m_image;
        answer->readNote = m_readNote;
        return;
    }
    // Reached by "start" or "wait" with no picture ready, and by other command words too. Unless
    // the object is armed, onNewFrame drops the frames and the wait runs out with status 2.
    if (waitForFrame(m_eventWaitMs)) {
        answer->image = m_image;
        answer->readNote = m_readNote;
    } else
        answer->status = 2;
}

// onNewFrame calls this with m_lock held, and QMutex is not recursive by default, so nothing in
// here may take that lock.
void CCaptureImage::infoToLogFile(const CQtHybridFramePtr& frame)
{
    if (!m_device || !frame)
        return;
    const CFrameChunkData* record = recordOf(frame);
    CFrameChunkData empty;
    const CFrameChunkData& r = record ? *record : empty;
    auto line = [](const char* label, const CChunkDataBarCode& set) {
        return QByteArray("                  InputRT : ") + label +
               QByteArray::number(uint32_t(set.getDetectTime()) / 1000u) + "ms  " +
               QByteArray::fromStdString(set.joinCodeData("_"));
    };
    QList<QByteArray> lines{line("Barcdoe: ", r.m_barCode), line("Mxcode : ", r.m_qrCode)};
    const QString note = readCutNote(r);
    if (!note.isEmpty())
        lines << QByteArray("                  InputRT : ") + note.toLocal8Bit();
    InputFileLog::append(m_device->getDeviceTag(), lines, "CCaptureImage::infoToLogFile");
}

QString CCaptureImage::readCutNote(const CFrameChunkData& record)
{
    // The reader's debug text of a cut read ends with ";cut=<percent of the print read>"
    // (camera text: only a short run of digits after the last such mark is taken).
    for (const std::string* info : {&record.m_barCode.m_debugInfo, &record.m_qrCode.m_debugInfo}) {
        const std::size_t at = info->rfind(";cut=");
        if (at == std::string::npos)
            continue;
        // The 5 skips the mark itself. ";cut=45" gives 45, while ";cut=250" is out of range and
        // ";cut=" has no number, so both move on to the next text. Other characters within the
        // three taken make the conversion fail as well.
        const QString digits = QString::fromLatin1(info->c_str() + at + 5, int(std::min<std::size_t>(3, info->size() - at - 5)));
        bool ok = false;
        const int percent = digits.toInt(&ok);
        if (ok && percent >= 0 && percent <= 100)
            return tr("Read cut short: %1 % of the picture's print read.").arg(percent);
    }
    return QString();
}
