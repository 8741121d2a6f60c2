// Frame thread of one camera's stream: a short queue between the retrieval
// thread and the device, which builds the frame objects.
#pragma once

#include "FaultLog.h"
#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "Ostrakam/Stream.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <list>
#include <memory>
#include <string>

class CCameraDevice;
class IStreamListener;

class FrameThread : public QThread {
    Q_OBJECT
public:
    // Frames waiting at most, and their camera buffers' bytes: the oldest waiting
    // frames are dropped for a new one (which always enters), so a reader whose
    // frames are not taken in time holds a few frames, not a backlog.
    static constexpr int kMaxQueued = 5;
    static constexpr uint64_t kMaxQueuedBytes = uint64_t(16) << 20;

    explicit FrameThread(QObject* parent = nullptr);
    ~FrameThread() override;

    void setCameraDevice(CCameraDevice* device) { m_device = device; }
    void setStreamListener(IStreamListener* listener) { m_listener = listener; }
    // Takes ownership of all three when it returns true.
    bool addFrame(Corvan::GenICam::CFrame* frame, SFrameInfo* info, CFrameChunkData* record);
    // False when the thread could not be made.
    bool startThread();
    // Ends the thread and frees every queued frame with its record.
    void stopThread();
    int queuedCount();
    uint64_t queuedBytes();
    uint64_t droppedCount() const { return m_dropped; }
    // Where the drops are logged (once a second with their count); tests
    // read the lines.
    void setFaultWriter(tavrin::FaultLog::Writer writer, tavrin::FaultLog::Clock clock = {});
    // The camera its fault lines name ("camera <key> (<address>)"), from the next start.
    void setFaultSource(const std::string& camera);

protected:
    void run() override;

private:
    struct Entry {
        std::unique_ptr<Corvan::GenICam::CFrame> frame;
        std::unique_ptr<SFrameInfo> info;
        std::unique_ptr<CFrameChunkData> record;
        uint64_t bytes = 0;
    };

    std::atomic<CCameraDevice*> m_device{nullptr};
    std::atomic<IStreamListener*> m_listener{nullptr};
    std::atomic<bool> m_run{false};
    std::atomic<uint64_t> m_dropped{0};
    QMutex m_mutex;
    std::list<Entry> m_queue;
    uint64_t m_queuedBytes = 0;  // guarded by m_mutex
    std::string m_source;        // guarded by m_mutex
    QWaitCondition m_cond;
    std::unique_ptr<tavrin::FaultLog> m_faults;
};
