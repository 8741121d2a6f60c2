/*
 * Passes frames between threads under two locks, taken in the order gate, then slot. offer() holds
 * the gate through both callbacks, so these must not call attach, detach or isAttached; take()
 * needs only the slot lock and so does not wait for a running callback.
 */
#include "LogicProcessor/Acquisition/FrameHandoff.h"

#include <utility>

void CFrameHandoff::attach(const void* source, FrameCallback everyFrame, WakeCallback wake)
{
    std::lock_guard<std::mutex> gate(m_gate);
    m_source = source;
    m_everyFrame = std::move(everyFrame);
    m_wake = std::move(wake);
}

void CFrameHandoff::detach()
{
    // Declared before the locks so that it is destroyed after them: the waiting frame is released
    // with neither held.
    CQtHybridFramePtr dropped;
    std::lock_guard<std::mutex> gate(m_gate);
    m_source = nullptr;
    m_everyFrame = nullptr;
    m_wake = nullptr;
    std::lock_guard<std::mutex> slot(m_slotLock);
    dropped.swap(m_waiting);
    m_wakePending = false;
}

bool CFrameHandoff::isAttached() const
{
    std::lock_guard<std::mutex> gate(m_gate);
    return m_source != nullptr;
}

void CFrameHandoff::offer(const void* source, const CQtHybridFramePtr& frame, bool due)
{
    if (!frame)
        return;
    CQtHybridFramePtr replaced;  // released outside the slot lock
    std::lock_guard<std::mutex> gate(m_gate);
    // Frames still arriving from a source bound earlier are dropped here.
    if (!source || source != m_source)
        return;
    SVerdict verdict;
    if (m_everyFrame)
        verdict = m_everyFrame(frame);
    bool post = false;
    {
        std::lock_guard<std::mutex> slot(m_slotLock);
        if (due && verdict.displayable) {
            if (m_waiting)
                m_skipped.fetch_add(1);
            replaced.swap(m_waiting);
            m_waiting = frame;
            verdict.wake = true;
        }
        if (verdict.wake && !m_wakePending) {
            m_wakePending = true;
            post = true;
        }
    }
    if (post && m_wake)
        m_wake();
}

CQtHybridFramePtr CFrameHandoff::take()
{
    CQtHybridFramePtr frame;
    std::lock_guard<std::mutex> slot(m_slotLock);
    // Cleared even when no frame waits, since a verdict can ask for a wake-up alone; otherwise no
    // later wake-up would be posted.
    m_wakePending = false;
    frame.swap(m_waiting);
    if (frame)
        m_taken.fetch_add(1);
    return frame;
}

void CFrameHandoff::resetCounts()
{
    m_skipped.store(0);
    m_taken.store(0);
}
