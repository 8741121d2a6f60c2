// One current camera image on demand, for pages and for the PC image input
// (event "ZldEventLoadImage").
#pragma once

#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Images/FrameDevice.h"
#include "LogicProcessor/Images/QImageParam.h"
#include "QtHybridFrame.h"

class CFrameChunkData;

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

class CCaptureImage : public QObject {
    Q_OBJECT
public:
    // device is not owned and must outlive the capture object.
    explicit CCaptureImage(IFrameDevice* device);
    ~CCaptureImage() override;

    void start();
    void stop();
    void setRunning() { m_running.store(true); }
    void clearRunning() { m_running.store(false); }
    bool isRunning() const { return m_running.load(); }

    // 0 image taken; 1 no connected device (record untouched) or no frame in time (status 2).
    int captureImage(QImageParam& answer);
    // Ends every captureImage wait in progress at once, as a time-out.
    void cancelWaits();
    void EventCenterLoadImageCallBack(EventPayload& payload);
    void infoToLogFile(const CQtHybridFramePtr& frame);

    // Time limits of captureImage and of an event request; a wait that starts later takes them.
    void setWaitTimes(unsigned long captureMs, unsigned long eventMs)
    {
        m_captureWaitMs = captureMs;
        m_eventWaitMs = eventMs;
    }
    static const char* eventName() { return "ZldEventLoadImage"; }
    // What a frame's record says of a read cut short (by the reader's time budget) and
    // how much of the picture it read; empty for a whole read.
    static QString readCutNote(const CFrameChunkData& record);

public slots:
    void onNewFrame(CQtHybridFramePtr frame, bool shown);

private:
    // Waits for the next taken frame under m_lock; true when one came in time.
    bool waitForFrame(unsigned long ms);
    EventCallback callback();

    IFrameDevice* m_device;
    // The connection to the device's frames: one at most, whichever thread starts or stops.
    QMutex m_connectionLock;
    QMetaObject::Connection m_frameConnection;
    std::atomic<bool> m_running{false};
    QImage m_image;
    QString m_readNote; // readCutNote of m_image's frame
    std::atomic<int> m_armed{0};
    QWaitCondition m_frameCond;
    int m_ready = 0;
    uint64_t m_frameCount = 0;  // frames taken; what waiters wait on
    uint64_t m_cancelCount = 0; // cancelWaits calls; a change ends the waits
    bool m_stopped = false;     // from stop to start: no wait begins or goes on
    QMutex m_lock;
    QString m_key;
    std::atomic<unsigned long> m_captureWaitMs{3000}; // set on any thread, read by the waits
    std::atomic<unsigned long> m_eventWaitMs{1000};
};
