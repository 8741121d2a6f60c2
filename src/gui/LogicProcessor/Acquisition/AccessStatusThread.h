#pragma once

#include "LogicProcessor/Acquisition/AccessStatusReader.h"

#include "Ostrakam/Ostrakam.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// Reads a GigE camera's access permission off the caller's thread, on the
// workers shared by every device.
class AccessStatusThread : public QObject {
    Q_OBJECT
public:
    explicit AccessStatusThread(QObject* parent = nullptr);
    // A read still queued is dropped; one running is waited for.
    ~AccessStatusThread() override;
    void RefreshAccessStatus(const Corvan::GenICam::ICameraPtr& camera);
    bool isBusy() const { return m_busy; }

signals:
    void signalRefreshAccessStatus(Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission eAccessStatus);

private:
    void run();

    std::shared_ptr<AccessStatusReader> m_reader;
    std::atomic<bool> m_busy{false};
    QMutex m_mutex;
    QString m_key;
};
