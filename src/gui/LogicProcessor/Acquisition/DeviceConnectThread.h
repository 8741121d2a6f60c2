#pragma once

#include "Ostrakam/Ostrakam.h"

#include <QMutex>
#include <QString>
#include <QThread>

// Runs the SDK connect or disconnect off the caller's thread.
class CDeviceConnectThread : public QThread {
    Q_OBJECT
public:
    enum Mode { Connect = 0, Disconnect = 1 };
    explicit CDeviceConnectThread(QObject* parent = nullptr) : QThread(parent) {}
    ~CDeviceConnectThread() override { wait(); }
    void setCamera(const Corvan::GenICam::ICameraPtr& camera, int mode);
    // The SDK's reason when the last connect failed.
    QString error() const;

signals:
    void device_connect(bool connected);
    void device_disconnect(bool disconnected);

protected:
    void run() override;

private:
    Corvan::GenICam::ICameraPtr m_spCamera;
    int m_mode = Connect;
    mutable QMutex m_errorLock;
    QString m_error;
};
