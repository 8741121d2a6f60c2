// Retrieval thread of one camera's image stream: waits for each frame, parses
// its read result, has the result signalled, describes the image and queues
// the frame for the frame thread.
#pragma once

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "Ostrakam/Stream.h"

#include "FaultLog.h"

#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class CCameraDevice;
class FrameThread;
class IStreamListener;

namespace StreamFrame {

// Image part of a multi-part buffer, checked against the buffer. False when the
// buffer holds no part of type 0 or when that part's offset/length/size lie
// outside the buffer; then `info` gets start = buffer, size and size fields 0,
// payload type image.
bool fillFromMultiPart(const uint8_t* buffer, size_t size, SFrameInfo& info);

}  // namespace StreamFrame

class StreamRetrieveThread : public QThread {
    Q_OBJECT
public:
    explicit StreamRetrieveThread(QObject* parent = nullptr);
    ~StreamRetrieveThread() override;

    // False while the thread runs; the source is kept otherwise.
    bool setStreamSource(const Corvan::GenICam::CInternalStreamSourcePtr& source);
    Corvan::GenICam::CInternalStreamSourcePtr streamSource() const;
    void setCameraDevice(CCameraDevice* device);
    void setStreamListener(IStreamListener* listener);
    void setWidth(int64_t width) { m_width = width; }
    void setHeight(int64_t height) { m_height = height; }
    int64_t width() const { return m_width; }
    int64_t height() const { return m_height; }
    uint64_t framesReceived() const { return m_framesReceived; }
    FrameThread* frameThread() const { return m_frameThread; }
    // Raises the run flag, then starts the thread: a stop that comes before
    // run() begins is never lost.
    // Starts the frame thread and this one; false when either could not be made.
    bool startRetrieval(QThread::Priority priority = QThread::InheritPriority);
    // Clears the run flag, waits for the thread, then stops the frame thread
    // (queued frames are freed).
    void stop();

    // One received frame: parse, stamp, signal the result (true when the record
    // is ready to be queued).
    bool addReadCodeFrame(Corvan::GenICam::CFrame& frame, CFrameChunkData& record);
    // Describes the frame and queues it; takes ownership of frame and record when true.
    bool addFrame(Corvan::GenICam::CFrame* frame, CFrameChunkData* record);

protected:
    void run() override;

private:
    mutable std::mutex m_sourceMutex;
    Corvan::GenICam::CInternalStreamSourcePtr m_source;
    std::atomic<CCameraDevice*> m_device{nullptr};
    std::atomic<IStreamListener*> m_listener{nullptr};
    std::atomic<bool> m_run{false};
    std::atomic<int64_t> m_width{0};
    std::atomic<int64_t> m_height{0};
    std::atomic<uint64_t> m_framesReceived{0};
    uint64_t m_lastGroupId = 0;
    // Faults of the frames taken from the stream: once a second per kind, with their count.
    std::unique_ptr<tavrin::FaultLog> m_faults;
    FrameThread* m_frameThread = nullptr;
};
