// Image saving of one video pane: snapshots, save-as, continuous recording on
// a worker thread, and the hand-over to the phase-mode savers.
#pragma once

#include "LogicProcessor/Images/FrameDevice.h"
#include "LogicProcessor/Core/SettingsRecords.h"
#include "LogicProcessor/Images/PhaseImageSave.h"
#include "QtHybridFrame.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

class CConfiguration;
class CFrameChunkData;
class CImageSave;

class CSnapThread : public QThread {
public:
    explicit CSnapThread(CImageSave* owner) : m_owner(owner) {}
    ~CSnapThread() override;

    bool stopFlag() const { return m_stop.load(); }
    void clearStopFlag() { m_stop.store(false); }
    // Sets the stop flag, wakes the thread and waits for it.
    void stopAndWait();
    void setIdleInterval(int ms) { m_idleMs.store(ms); }

protected:
    void run() override;

private:
    CImageSave* m_owner;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_idleMs{50};
};

class CImageSave : public QObject {
    Q_OBJECT
    friend class CSnapThread;

public:
    // Why recording ended by itself.
    enum RecordStop { RecordStopLowSpace = 1, RecordStopWriteFailed = 2 };
    // Free space that recording leaves on the picture volume.
    static constexpr uint64_t kDefaultFreeSpaceMargin = 128ull * 1024 * 1024;

    // The configuration defaults to the program's one.
    explicit CImageSave(CConfiguration* config = nullptr);
    ~CImageSave() override;

    void setDevice(const IFrameDevicePtr& device);
    void resetSave();
    void stopSnapThread();
    void addFrame(const CQtHybridFramePtr& frame);
    bool SaveCurrentImage();
    bool SaveCurrentImage(QString folder, const QString& fileName);
    void setRecordFlag(int flag);
    void startStream();
    void stopStream();

    bool SaveImageFunc(const CQtHybridFramePtr& frame, bool snapshot);
    bool orgContinueImageName(const QString& root, QString& folder, QString& fileName, const QString& status,
                              const CQtHybridFramePtr& frame);
    bool saveImage(const CQtHybridFramePtr& frame);

    bool orgContinueImageName(const SImageSaveSettings& settings, const QString& root, QString& folder,
                              QString& fileName, const QString& status, const CQtHybridFramePtr& frame);

    // Whether a frame with this record passes the recording filter (of the current settings).
    bool passesResultFilter(CFrameChunkData& record) const;
    static bool passesResultFilter(const SImageSaveSettings& settings, CFrameChunkData& record);
    // Status text with the no-code rule applied to "NoRead".
    static QString recordStatusText(CFrameChunkData& record);

    // Whether the image-saving settings let recording write anything at all.
    bool hasSaveRule() const;
    void setFreeSpaceMargin(uint64_t bytes) { m_freeSpaceMargin.store(bytes); }
    uint64_t freeSpaceMargin() const { return m_freeSpaceMargin.load(); }
    bool isRecording() const { return !m_recordStopped.load(); }

    int queuedFrames() const;
    bool hasLastFrame() const;
    CQtHybridFramePtr lastFrame() const;
    CSnapThread& snapThread() { return *m_snapThread; }
    CPhaseImageSave& phaseSaver() { return m_phaseSave; }
    CPhaseImageSave2& phaseSaver2() { return m_phaseSave2; }
    static void resetSnapshotNumber(uint64_t value = 1);

signals:
    void sendSaveImageInfo(QString deviceTag, qlonglong timeStamp, QString path);
    // Recording stopped by itself (RecordStop) before a frame was lost unseen; emitted once per
    // recording, on the snap thread.
    void recordingStopped(int reason, QString folder);

public slots:
    void onSaveLocationChanged();

private:
    void enqueue(const CQtHybridFramePtr& frame, const SImageSaveSettings& settings);
    void clearQueue();
    static QString snapshotName(const SImageSaveSettings& settings, const CQtHybridFramePtr& frame,
                                CFrameChunkData* record);
    static QString applyResultTags(const SImageSaveSettings& settings, const QString& name, const QString& status,
                                   uint64_t detectMs);
    static QString saveRoot(const SImageSaveSettings& settings);
    void stopRecordingBy(int reason, const QString& folder);

    CConfiguration* m_config;
    CSnapThread* m_snapThread;
    IFrameDevicePtr m_device;
    std::atomic<bool> m_recordStopped{true};
    QList<CQtHybridFramePtr> m_queue;
    CQtHybridFramePtr m_lastFrame;
    mutable QMutex m_mutex;
    QWaitCondition m_queueWake;
    std::atomic<bool> m_streamRunning{false};
    std::atomic<bool> m_stopReported{false};
    std::atomic<uint64_t> m_freeSpaceMargin{kDefaultFreeSpaceMargin};
    uint32_t m_fiveDigitCount = 1;
    uint64_t m_sequence = 1;
    QString m_deviceTag;     // as the device reports it
    QString m_deviceFolder;  // the same as a file-name component
    CPhaseImageSave m_phaseSave;
    CPhaseImageSave2 m_phaseSave2;
};
