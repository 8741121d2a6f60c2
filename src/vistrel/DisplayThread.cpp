#include "DisplayThread.h"

#include "FaultLog.h"
#include "Pellor.h"

#include <QMutexLocker>

#include <cstdio>

#define DT_LOG(level, function, ...) LogPrint((level), "Vistrel/DisplayThread", __LINE__, function, __VA_ARGS__)

namespace {
uint64_t frameBytes(const CQtHybridFramePtr& frame)
{
    return frame ? uint64_t(frame->getConvertedDataSize()) + frame->getRawDataSize() : 0;
}

void writeFull(const std::string& line)
{
    DT_LOG(1, "DisplayThread::addFrame", "%s", line.c_str());
}
}  // namespace

DisplayThread::DisplayThread(QObject* parent) : QThread(parent), m_faults(new tavrin::FaultLog(&writeFull))
{
    connect(&m_render, &CRender::signalDispWndEmpty, this, &DisplayThread::signalDispWndEmpty);
    emit signalDispWndEmpty(true);
}

DisplayThread::~DisplayThread() { stopDisplay(); }

bool DisplayThread::addFrame(const CQtHybridFramePtr& frame)
{
    const uint64_t bytes = frameBytes(frame);
    QMutexLocker lock(&m_queueMutex);
    m_idle.store(false);
    if (m_queue.size() >= kMaxQueued || (!m_queue.isEmpty() && m_queuedBytes + bytes > kMaxQueuedBytes)) {
        m_wake.wakeAll();
        ++m_refused;
        lock.unlock();
        char text[96];
        std::snprintf(text, sizeof text, "display list is full. block id: %u.", unsigned(frame ? frame->getBlockId() : 0));
        m_faults->report("full", text);
        return false;
    }
    m_queuedBytes += bytes;
    m_queue.append(frame);
    m_wake.wakeAll();
    return true;
}

int DisplayThread::addNewestFrame(const CQtHybridFramePtr& frame, int depth)
{
    CQtHybridFramePtr replaced;  // released outside the lock
    QMutexLocker lock(&m_queueMutex);
    m_idle.store(false);
    const int limit = qBound(1, depth, kMaxQueued);
    const uint64_t bytes = frameBytes(frame);
    int count = 0;
    if (m_queue.size() >= limit || (!m_queue.isEmpty() && m_queuedBytes + bytes > kMaxQueuedBytes)) {
        replaced = m_queue.last();
        m_queuedBytes -= frameBytes(replaced);
        m_queue.last() = frame;
        count = 1;
    } else {
        m_queue.append(frame);
    }
    m_queuedBytes += bytes;
    m_wake.wakeAll();
    lock.unlock();
    return count;
}

void DisplayThread::onShowEvent()
{
    QMutexLocker lock(&m_visibleMutex);
    m_visible = true;
}

void DisplayThread::onHideEvent()
{
    QMutexLocker lock(&m_visibleMutex);
    m_visible = false;
}

void DisplayThread::redraw()
{
    // An idle display repaints on the caller; a busy one (its thread holds the
    // renderer) repaints with its next pass. The caller never waits for a render.
    if (m_idle.load() && m_renderMutex.tryLock()) {
        const bool idle = m_idle.load();
        if (idle)
            m_render.redraw();
        m_renderMutex.unlock();
        if (idle)
            return;
    }
    QMutexLocker lock(&m_queueMutex);
    m_redrawPending.store(true);
    m_wake.wakeAll();
}

void DisplayThread::clear()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.clear();
        m_queuedBytes = 0;
    }
    clearRenderer();
}

void DisplayThread::clearRenderer()
{
    QMutexLocker render(&m_renderMutex);
    m_render.close();
    m_width = 0;
    m_height = 0;
}

void DisplayThread::clearDisplay()
{
    clear();
    QMutexLocker lock(&m_queueMutex);
    m_wake.wakeAll();
}

void DisplayThread::stopDisplay()
{
    {
        // Flag and wake under the queue lock, so the thread cannot test the
        // flag, miss the wake-up and then sleep for ever.
        QMutexLocker lock(&m_queueMutex);
        m_stopRequested.store(true);
        m_running.store(false);
        m_wake.wakeAll();
    }
    wait();
    clear();
}

void DisplayThread::setDrawCallback(DrawCallback callback, void* user)
{
    {
        // The display thread opens and closes the renderer under this lock.
        QMutexLocker render(&m_renderMutex);
        m_render.setDrawCallback(callback, user);
    }
    redraw();
}

void DisplayThread::setTextSize(int size)
{
    QMutexLocker render(&m_renderMutex);
    m_render.setTextSize(size);
}

int DisplayThread::getTextSize()
{
    QMutexLocker render(&m_renderMutex);
    return m_render.getTextSize();
}

uint64_t DisplayThread::queuedBytes()
{
    QMutexLocker lock(&m_queueMutex);
    return m_queuedBytes;
}

int DisplayThread::queuedCount()
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.size();
}

bool DisplayThread::isIdle() { return m_idle.load(); }

void DisplayThread::run()
{
    DT_LOG(2, "DisplayThread::run", "DisplayThread run begin");
    // Frames accepted between start() and this point stay queued: addFrame
    // reported them as taken.
    clearRenderer();
    {
        QMutexLocker lock(&m_queueMutex);
        // A stop that came before the thread got here wins.
        m_running.store(!m_stopRequested.load());
    }
    {
        QMutexLocker render(&m_renderMutex);
        m_render.open(m_hWnd, 16, 16);
    }
    while (m_running.load()) {
        CQtHybridFramePtr frame;
        {
            QMutexLocker lock(&m_queueMutex);
            // One wait per pass; the outer loop re-tests the predicate, and a
            // wake-up without a frame (redraw, clear, spurious) is an idle pass.
            if (m_queue.isEmpty() && !m_redrawPending.load() && m_running.load()) {
                m_idle.store(true);
                m_wake.wait(&m_queueMutex);
            }
            if (!m_queue.isEmpty()) {
                frame = m_queue.takeFirst();
                m_queuedBytes -= frameBytes(frame);
            }
        }
        if (!m_running.load())
            break;
        bool visible;
        {
            QMutexLocker lock(&m_visibleMutex);
            visible = m_visible;
        }
        if (!frame || !visible) {
            QMutexLocker render(&m_renderMutex);
            // A repaint asked for while this thread was busy.
            if (m_redrawPending.exchange(false) && visible)
                m_render.redraw();
            m_idle.store(true);
            continue;
        }
        m_redrawPending.store(false);  // the new frame repaints the window
        m_idle.store(false);
        const uint32_t w = frame->getConvertedWidth();
        const uint32_t h = frame->getConvertedHeight();
        if (w != m_width || h != m_height) {
            m_sizeAcknowledged.store(false);
            emit signalUpdateSize(w, h);
            while (!m_sizeAcknowledged.load() && m_running.load())
                QThread::msleep(unsigned(m_pollMs.load()));
            if (!m_running.load())
                break;
            m_width = w;
            m_height = h;
        }
        QMutexLocker render(&m_renderMutex);
        if (!m_render.isOpen() && !m_render.open(m_hWnd, int(w), int(h))) {
            DT_LOG(0, "DisplayThread::run", "render open error.");
            continue;
        }
        if (m_render.renderFrame(frame))
            emit signalNewFrameDisplayed();
    }
    DT_LOG(2, "DisplayThread::run", "DisplayThread run end");
}
