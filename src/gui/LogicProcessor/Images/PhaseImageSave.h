// Phase-mode image saving: collects the frames of each trigger group, writes
// the statistics and result rows of every group, and hands the chosen groups
// to a worker thread that writes their images and a text report.
#pragma once

#include "FrameChunkData.h"
#include "LogicProcessor/Images/FrameDevice.h"
#include "QtHybridFrame.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

class CConfiguration;

struct SPhaseGroup {
    bool hasResult = false;
    QString folder;
    CFrameChunkData result;
    QList<CQtHybridFramePtr> frames;
};

class CPhaseSnapThread : public QThread {
public:
    explicit CPhaseSnapThread(CConfiguration* config);
    ~CPhaseSnapThread() override;

    void setStopFlag(bool stop);
    bool stopFlag() const { return m_stop.load(); }
    // Clears the stop flag and starts the thread unless it runs.
    void startIfStopped(QThread::Priority priority = QThread::InheritPriority);
    // Sets the stop flag and waits for the thread.
    void stopAndWait();

    void setDeviceTag(const QString& tag);
    // Appends a group; beyond the bound the oldest pending group is dropped.
    void enqueue(const SPhaseGroup& group);
    int pendingGroups() const;
    void setMaxPendingGroups(int count);
    int maxPendingGroups() const;

    void saveImage(SPhaseGroup& group);
    QString getFolderPath(const QString& root, const QString& time, const QString& kind);
    bool saveImageFile(const CQtHybridFramePtr& frame, const QString& folder, const QString& fileName);
    void saveToLog(const QString& folder, CFrameChunkData& record, const QString& header);

    // Idle wait between queue checks.
    void setIdleInterval(int ms) { m_idleMs.store(ms); }

protected:
    void run() override;

private:
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QList<SPhaseGroup> m_queue;
    QString m_deviceTag;
    int m_maxPending = 16;
    std::atomic<int> m_idleMs{50};
    CConfiguration* m_config;
};

class CPhaseImageSaveBase {
public:
    virtual ~CPhaseImageSaveBase();

    void setDevice(const IFrameDevicePtr& device);
    bool pushImage(const CQtHybridFramePtr& frame);
    bool startStream();
    bool stopStream();
    void openLogFile(QFile& file, const QString& name);
    void openLogFiles();
    void saveToLog(CFrameChunkData& tail);
    void saveExceptionLog(const QString& text);

    CPhaseSnapThread& snapThread() { return *m_snapThread; }
    int pendingFrames() const;
    int64_t groupId() const;

protected:
    CPhaseImageSaveBase(CConfiguration* config, bool ordered);
    virtual void writeTotalRows(CFrameChunkData& tail, const QString& time) = 0;
    bool inMode() const;
    void handOver(const CFrameChunkData* result);
    QString exceptionText(CFrameChunkData& record, int64_t previous, uint64_t current, bool tailReceived) const;
    const char* className() const { return m_ordered ? "CPhaseImageSave2" : "CPhaseImageSave"; }

    QList<CQtHybridFramePtr> m_frames;
    mutable QMutex m_mutex;
    int64_t m_groupId = -1;
    CPhaseSnapThread* m_snapThread;
    QFile m_totalFile;
    QFile m_statisticFile;
    QFile m_exceptionFile;
    QString m_logFolder;
    QString m_deviceTag;
    IFrameDevicePtr m_device;
    CConfiguration* m_config;
    bool m_ordered;
};

// Devices in combined-image result mode: one "totalInfo.csv" row per group.
class CPhaseImageSave : public CPhaseImageSaveBase {
public:
    explicit CPhaseImageSave(CConfiguration* config = nullptr);

protected:
    void writeTotalRows(CFrameChunkData& tail, const QString& time) override;
};

// Devices in combined-image ordered result mode: one row per decoded code.
class CPhaseImageSave2 : public CPhaseImageSaveBase {
public:
    explicit CPhaseImageSave2(CConfiguration* config = nullptr);

protected:
    void writeTotalRows(CFrameChunkData& tail, const QString& time) override;
};

// One CSV field: a leading "=", "+", "-" or "@" is neutralised with "'", and
// the field is quoted when it holds a comma, quote or line break.
QString csvField(const QString& text);
