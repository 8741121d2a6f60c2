// Retrieval thread of one camera's image stream.
#pragma once

#include "Ostrakam/Stream.h"

#include <QThread>

#include <atomic>
#include <mutex>

class CCameraDevice;
class IStreamListener;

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
    // Clears the run flag and waits for the thread to end.
    void stop();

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
};
