// Parameter files for several cameras at once, and the guard every parameter-file
// import or export on one camera runs under.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Register 0xCCEDDD93 is held at 1 and "MainSwitchEnable" off while the guard lives;
// the switch comes back on at the end only with restore set and when it was on. Once the
// program quits the guard writes nothing: the reader's close writes the end
// (CRvDevice::endParamTransfer), so no window asks a closing reader.
class CParamTransferGuard {
public:
    static constexpr uint64_t kTransferRegister = 0xCCEDDD93ull;

    CParamTransferGuard(CRvDevicePtr device, bool restoreMainSwitch);
    ~CParamTransferGuard();
    CParamTransferGuard(const CParamTransferGuard&) = delete;
    CParamTransferGuard& operator=(const CParamTransferGuard&) = delete;

    bool savedSwitch() const { return m_savedSwitch; }
    // Whether the end switches "MainSwitchEnable" back on (when it was on).
    void setRestoreMainSwitch(bool restore);
    // The device went away meanwhile: the end writes nothing to it.
    void release() { m_device.reset(); }

private:
    CRvDevicePtr m_device;
    bool m_savedSwitch = false;
};

class BatchThread : public QThread {
    Q_OBJECT
public:
    enum Mode { Import = 0, Export = 1, NoMode = 2 };

    explicit BatchThread(QObject* panel = nullptr);
    ~BatchThread() override;

    void startBatch(const QString& path, int mode, const QStringList& keys);
    bool isBusy() const { return m_running.load(); }
    // Abandons the run: the camera at work stops between two writes, the rest are not
    // started, and no result is sent. The destructor and a quit (tavrin::requestQuit) do it too.
    void cancel() { m_cancel.store(true); }

    // The file of one camera in an export to `path`: the chosen name without a
    // trailing ".xml", "_", the user ID (or key) made safe, ".xml". `used` holds the
    // names written so far in the run; a repeat gets "_" and the safe key appended.
    static QString exportFileName(const QString& path, const QString& userId, const QString& key, QStringList& used);

signals:
    void sigResultReady(QStringList failed, QStringList userSetFailed, QStringList failedFeatures, bool single);

protected:
    void run() override;

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    QMutex m_mutex;
    int m_mode = NoMode;
    QString m_path;
    QStringList m_keys;
};
