// Hand-over of one device's live frames from its frame thread to a consumer on
// the GUI thread (a video pane).
//
// Every frame of the bound source goes to the consumer's frame-thread callback
// (saving, validity), on the frame thread. Of the frames due for display only the
// newest waits for the GUI: a newer one replaces it and the replaced one is
// counted as skipped for display. At most one wake-up of the GUI is pending at a
// time, so a slow GUI never lets frames or events pile up.
#pragma once

#include "QtHybridFrame.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CFrameHandoff {
public:
    // What the consumer's frame-thread callback decides for one frame.
    struct SVerdict {
        bool displayable = true;  // false: never handed to the GUI (an invalid frame)
        bool wake = false;        // wake the GUI even when the frame is not due
    };
    using FrameCallback = std::function<SVerdict(const CQtHybridFramePtr& frame)>;
    using WakeCallback = std::function<void()>;

    // Binds the consumer to frames of `source` (the emitting device object). Both
    // callbacks run on the producing thread; `wake` asks the GUI to call take().
    void attach(const void* source, FrameCallback everyFrame, WakeCallback wake);
    // Afterwards no callback runs or is about to run, and no frame waits.
    void detach();
    bool isAttached() const;

    // Producer side (the device's frame thread).
    void offer(const void* source, const CQtHybridFramePtr& frame, bool due);

    // GUI side: the frame waiting for display (null when none) and the end of
    // the pending wake-up.
    CQtHybridFramePtr take();

    // Due frames replaced before the GUI took them, and frames taken.
    uint64_t skipped() const { return m_skipped.load(); }
    uint64_t taken() const { return m_taken.load(); }
    void resetCounts();
    // Due frames the consumer passed over after taking them (a newer one replaced
    // them before they were drawn).
    void addSkipped(uint64_t count) { m_skipped.fetch_add(count); }

private:
    // Held while a callback runs; attach and detach take it, so a consumer that
    // detached is never called again.
    mutable std::mutex m_gate;
    const void* m_source = nullptr;
    FrameCallback m_everyFrame;
    WakeCallback m_wake;

    std::mutex m_slotLock;
    CQtHybridFramePtr m_waiting;
    bool m_wakePending = false;

    std::atomic<uint64_t> m_skipped{0};
    std::atomic<uint64_t> m_taken{0};
};
