// Video pane: the frame path (frame thread to display), the read-outs under the cursor and
// the title's stream statistics.
#include "UnitVideoDisplay/VideoForm.h"

#include "UnitVideoDisplay/DisplayChunkDataDig.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoRect.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include "Pellor.h"
#include "QtDisplayWndEx.h"

#include <cstdio>

namespace {

constexpr uint32_t kNoConverter = 0x80000010u;

void writeFrameFault(const std::string& line)
{
    LOG_AT(PELLOR_LEVEL_ERROR, "%s", line.c_str());
}

} // namespace

void CVideoForm::setFrameFaultLog(tavrin::FaultLog::Writer writer, tavrin::FaultLog::Clock clock)
{
    m_frameFaults = std::make_shared<tavrin::FaultLog>(writer ? std::move(writer) : tavrin::FaultLog::Writer(&writeFrameFault),
                                                       std::string(), std::move(clock));
}

void CVideoForm::bindFrames(const CRvDevicePtr& device)
{
    m_frameStatus = 0;
    if (!m_frameFaults)
        setFrameFaultLog({});
    m_handoff->resetCounts();
    // Fault lines name the camera: panes of several readers write to one log.
    std::string camera;
    if (device) {
        const QString key = device->getCameraKey();
        const QString address = device->isGigECamera() ? device->getCameraIP() : QString();
        camera = (QStringLiteral("camera ") + key +
                  (address.isEmpty() || key.contains(address) ? QString() : QStringLiteral(" (") + address + QLatin1Char(')')))
                     .toStdString();
    }
    m_handoff->attach(
        device.get(), [this, camera](const CQtHybridFramePtr& frame) { return onFrameThread(frame, camera); },
        [this] { QMetaObject::invokeMethod(this, QOverload<>::of(&CVideoForm::onNewFrame), Qt::QueuedConnection); });
    // Taken on the frame thread: a frame never waits in the GUI's queue.
    const std::shared_ptr<CFrameHandoff> handoff = m_handoff;
    const void* source = device.get();
    m_frameConnection = connect(
        device.get(), &CRvDevice::newFrame, device.get(),
        [handoff, source](CQtHybridFramePtr frame, bool due) { handoff->offer(source, frame, due); },
        Qt::DirectConnection);
}

void CVideoForm::unbindFrames()
{
    // After this no frame of the old device reaches the pane or its saver.
    m_handoff->detach();
    if (m_frameConnection)
        disconnect(m_frameConnection);
    m_frameConnection = QMetaObject::Connection();
}

// ---- frames, read-outs, title

CFrameHandoff::SVerdict CVideoForm::onFrameThread(const CQtHybridFramePtr& frame, const std::string& camera)
{
    const int status = frame->isHybridFrameValid();
    const int previous = m_frameStatus.exchange(status);
    CFrameHandoff::SVerdict verdict;
    verdict.wake = status != previous || m_clearBackground.load();
    if (status != 0) {
        // Once a second per status with the count: invalid frames may come between good ones.
        char kind[16];
        std::snprintf(kind, sizeof kind, "%08X", uint32_t(status));
        m_frameFaults->report(kind, (camera.empty() ? std::string() : camera + ": ") +
                                        "CQtHybridFramePtr is invalid (status 0x" + kind + ")");
        verdict.displayable = false;
        return verdict;
    }
    // Saving sees every valid frame, shown or not, without a trip through the GUI.
    m_imageSave.addFrame(frame);
    return verdict;
}

void CVideoForm::onNewFrame()
{
    const CQtHybridFramePtr frame = m_handoff->take();
    if (!device() || m_free)
        return;
    if (m_clearBackground && m_display) {
        m_display->showBackground(false);
        m_clearBackground = false;
    }
    const uint32_t status = uint32_t(m_frameStatus.load());
    if (status != 0) {
        if (status == kNoConverter && m_display)
            emit signalErrorStatusChanged(3);
    } else if (m_display && m_display->hasError() && m_display->backgroundPanel()->errorType() == 3) {
        // A valid frame ends the format error only; frames still queued when a stream
        // channel error stopped the stream must not wipe that error.
        emit signalErrorStatusChanged(0);
    }
    if (frame) {
        m_frameShown = true;
        onFrameForTitle();
        // One frame waits for drawing at most: a newer one replaces it, so a busy
        // display shows the latest picture and holds no backlog of frames.
        if (m_display && m_display->displayWindow()->displayNewest(frame, 1) > 0)
            m_handoff->addSkipped(1);
    }
}

void CVideoForm::onErrorStatusChanged(EN_ERROR_MSG state)
{
    if (!m_display)
        return;
    m_display->setErrorType(state > 0 ? 3 : 0);
    m_display->showBackground(state > 0);
}

void CVideoForm::onDispStatusChanged(SDispStatusInfoEx info)
{
    m_lastReadout = info;
    if (m_status)
        m_status->updateReadout(info);
    bool handled = false;
    for (CVideoRect* r : m_rects)
        r->onDispStatus(info, handled);
    const QString text = DisplayChunkDataDig::composeText(info);
    if (!m_chunkView && !text.isEmpty())
        m_chunkView = new DisplayChunkDataDig(this);
    if (m_chunkView)
        m_chunkView->setCursorPos(QPointF(info.nCursorX, info.nCursorY));
    showChunkText(text);
}

void CVideoForm::showChunkText(const QString& text)
{
    if (m_chunkView)
        m_chunkView->setChunkText(text);
}

void CVideoForm::onStatusFilterChanged()
{
    if (m_frameShown && m_status)
        m_status->updateReadout(m_lastReadout);
}

void CVideoForm::onLeaveDispalyForm()
{
    if (!m_status)
        return;
    m_status->setInDisplay(false);
    if (m_frameShown)
        m_status->updateReadout(m_lastReadout);
}

void CVideoForm::onEnterDisplayForm()
{
    if (!m_status)
        return;
    m_status->setInDisplay(true);
    if (m_frameShown)
        m_status->updateReadout(m_lastReadout);
}

void CVideoForm::onFrameForTitle()
{
    if (m_titlePrompt <= 0)
        return;
    --m_titlePrompt;
    onTimerUpdateTitle();
}

void CVideoForm::onTimerUpdateTitle()
{
    const CRvDevicePtr device = this->device();
    if (!device || !m_title)
        return;
    QString acquisition, display, bandwidth;
    int64_t count = 0;
    if (!device->getStreamStatistic(acquisition, display, count, bandwidth))
        return;  // busy: the title keeps its texts
    STitleFigures f;
    f.known = true;
    // The rates describe a running stream; a stopped one receives and shows nothing.
    f.grabbing = device->isGrabbing();
    f.count = count;
    f.acquisition = f.grabbing ? acquisition : QStringLiteral("0.00");
    f.bandwidth = f.grabbing ? bandwidth : QStringLiteral("0.00");
    f.display = f.grabbing ? display : QStringLiteral("0");
    if (f.grabbing) {
        const StreamStatistic::SHealth health = device->streamHealth();
        f.incompletePerSecond = health.incompletePerSecond;
        f.lostPerSecond = health.lostPerSecond;
        f.silent = health.silent;
    }
    m_titleFigures = f;
    showTitleFigures();
    // Every figure known: the timer alone keeps the title from here on.
    const QString unknown = QStringLiteral("N/A");
    if (count > 1 && acquisition != unknown && bandwidth != unknown &&
        (display != unknown || CConfiguration::instance()->displayRate() == 0))
        m_titlePrompt = 0;
}

void CVideoForm::showTitleFigures()
{
    const STitleFigures& f = m_titleFigures;
    if (!m_title || !f.known)
        return;
    // The rate counts good frames only; incomplete and lost frames and silence are said beside it.
    QString rate = tr("%1 FPS   ").arg(f.acquisition);
    if (f.grabbing) {
        const bool incomplete = f.incompletePerSecond > 0, lost = f.lostPerSecond > 0;
        if (incomplete && lost)
            rate = tr("%1 FPS, %2 incomplete/s, %3 lost/s   ")
                       .arg(f.acquisition)
                       .arg(f.incompletePerSecond, 0, 'f', 1)
                       .arg(f.lostPerSecond, 0, 'f', 1);
        else if (incomplete)
            rate = tr("%1 FPS, %2 incomplete/s   ").arg(f.acquisition).arg(f.incompletePerSecond, 0, 'f', 1);
        else if (lost)
            rate = tr("%1 FPS, %2 lost/s   ").arg(f.acquisition).arg(f.lostPerSecond, 0, 'f', 1);
        else if (f.silent)
            rate = tr("%1 FPS, no frames   ").arg(f.acquisition);
    }
    m_title->setStatistics(
        {tr("%1 Images   ").arg(f.count), rate, tr("%1 Mbps   ").arg(f.bandwidth), tr("%1 FPS").arg(f.display)});
}
