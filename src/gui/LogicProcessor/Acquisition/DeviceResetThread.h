#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMutex>
#include <QThread>

#include <atomic>

// Restores the camera's factory configuration after a short delay.
class CDeviceResetThread : public QThread {
    Q_OBJECT
public:
    explicit CDeviceResetThread(QObject* parent = nullptr) : QThread(parent) {}
    ~CDeviceResetThread() override { wait(); }
    void setDevice(const CRvDevicePtr& device);
    // Delay before the restore (2000 ms unless changed).
    void setDelayMs(int ms) { m_delayMs = ms; }

signals:
    void device_reset(int result);

protected:
    void run() override;

private:
    QMutex m_mutex;
    CRvDevicePtr m_device;
    std::atomic<int> m_delayMs{2000};
};
