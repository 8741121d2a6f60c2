// Frame thread of one camera's stream: a short queue between the retrieval
// thread and the device, which builds the frame objects.
#pragma once

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "Ostrakam/Stream.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <list>
#include <memory>

class CCameraDevice;
class IStreamListener;

class FrameThread : public QThread {
    Q_OBJECT
public:
    // Frames waiting at most; the oldest waiting frame is dropped for a new one.
    static constexpr int kMaxQueued = 5;

    explicit FrameThread(QObject* parent = nullptr);
    ~FrameThread() override;

    void setCameraDevice(CCameraDevice* device) { m_device = device; }
    void setStreamListener(IStreamListener* listener) { m_listener = listener; }
    // Takes ownership of all three when it returns true.
    bool addFrame(Corvan::GenICam::CFrame* frame, SFrameInfo* info, CFrameChunkData* record);
    void startThread();
    // Ends the thread and frees every queued frame with its record.
    void stopThread();
    int queuedCount();
    uint64_t droppedCount() const { return m_dropped; }

protected:
    void run() override;

private:
    struct Entry {
        std::unique_ptr<Corvan::GenICam::CFrame> frame;
        std::unique_ptr<SFrameInfo> info;
        std::unique_ptr<CFrameChunkData> record;
    };

    std::atomic<CCameraDevice*> m_device{nullptr};
    std::atomic<IStreamListener*> m_listener{nullptr};
    std::atomic<bool> m_run{false};
    std::atomic<uint64_t> m_dropped{0};
    QMutex m_mutex;
    std::list<Entry> m_queue;
    QWaitCondition m_cond;
};
