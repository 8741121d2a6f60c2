// Display thread of one display window: a queue of at most 8 converted frames and
// 64 MiB, rendered in arrival order through the window's renderer.
#pragma once

#include "QtHybridFrame.h"
#include "Render.h"
#include "VistrelExport.h"

#include <QList>
#include <QMutex>
#include <QRect>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
class FaultLog;
}

class VISTREL_API DisplayThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 8;
    // Bytes of the waiting frames (converted image and payload) at most; a frame
    // alone in the queue may pass it.
    static constexpr uint64_t kMaxQueuedBytes = uint64_t(64) << 20;

    explicit DisplayThread(QObject* parent = nullptr);
    ~DisplayThread() override;

    void setWindowHandle(void* hWnd) { m_hWnd = hWnd; }
    void* windowHandle() const { return m_hWnd; }

    // Queues the frame; false (counted, logged once a second) when the queue is full.
    bool addFrame(const CQtHybridFramePtr& frame);
    // Queues the frame unless `depth` frames already wait: then it replaces the
    // newest of them (the display shows the latest picture, not a backlog).
    // Returns the number of frames replaced (0 or 1).
    int addNewestFrame(const CQtHybridFramePtr& frame, int depth);
    void sizeAcknowledged() { m_sizeAcknowledged.store(true); }
    void redraw();
    void clear();
    void clearDisplay();
    void stopDisplay();
    void setDrawCallback(DrawCallback callback, void* user);
    void setTextSize(int size);
    int getTextSize();
    void setLineWidth(int width) { m_render.setLineWidth(width); }
    void setDisplayRect(const QRect& rect) { m_render.setDisplayRect(rect); }
    CQtHybridFramePtr currentFrame() { return m_render.currentFrame(); }
    int queuedCount();
    uint64_t queuedBytes();
    uint64_t refusedCount() const { return m_refused.load(); }
    bool isIdle();
    // How long a size announcement waits between polls for the acknowledgement.
    void setHandshakePollMs(int ms) { m_pollMs = ms > 0 ? ms : 1; }

    void drawLine(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& c)
    {
        m_render.drawLine(hWnd, hDC, x0, y0, x1, y1, c);
    }
    void drawFrameRect(void* hWnd, void* hDC, int x, int y, int w, int h, const QColor& c)
    {
        m_render.drawFrameRect(hWnd, hDC, x, y, w, h, c);
    }
    void drawEllipse(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& c)
    {
        m_render.drawEllipse(hWnd, hDC, x0, y0, x1, y1, c);
    }
    void drawText(void* hWnd, void* hDC, int x, int y, const char* text, const QColor& c)
    {
        m_render.drawText(hWnd, hDC, x, y, text, c);
    }

signals:
    void signalNewFrameDisplayed();
    void signalDispWndEmpty(bool empty);
    void signalUpdateSize(quint32 width, quint32 height);

public slots:
    void onShowEvent();
    void onHideEvent();

protected:
    void run() override;

private:
    void clearRenderer();

    QList<CQtHybridFramePtr> m_queue;
    uint64_t m_queuedBytes = 0;  // guarded by m_queueMutex
    std::atomic<uint64_t> m_refused{0};
    std::unique_ptr<tavrin::FaultLog> m_faults;
    QMutex m_queueMutex;
    QWaitCondition m_wake;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    CRender m_render;
    void* m_hWnd = nullptr;
    std::atomic<bool> m_idle{false};
    std::atomic<bool> m_redrawPending{false};  // a repaint the display thread owes
    QMutex m_renderMutex;
    QMutex m_visibleMutex;
    bool m_visible = true;
    std::atomic<bool> m_sizeAcknowledged{false};
    std::atomic<uint32_t> m_width{0};
    std::atomic<uint32_t> m_height{0};
    std::atomic<int> m_pollMs{10};
};
