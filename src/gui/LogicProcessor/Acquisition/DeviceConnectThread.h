#pragma once

#include "Ostrakam/Ostrakam.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

// Runs the SDK connect or disconnect off the caller's thread.
class CDeviceConnectThread : public QThread {
    Q_OBJECT
public:
    enum Mode { Connect = 0, Disconnect = 1, Close = 2 };
    explicit CDeviceConnectThread(QObject* parent = nullptr) : QThread(parent) {}
    ~CDeviceConnectThread() override { wait(); }
    void setCamera(const Corvan::GenICam::ICameraPtr& camera, int mode);
    // Mode Close: runs the device's whole close here; its end code (EN_MESSAGE_TYPE,
    // negative: nothing closed) comes as device_closed.
    void setCloseWork(std::function<int()> work);
    // The SDK's reason when the last connect failed.
    QString error() const;

signals:
    void device_connect(bool connected);
    void device_disconnect(bool disconnected);
    void device_closed(int code);

protected:
    void run() override;

private:
    Corvan::GenICam::ICameraPtr m_spCamera;
    int m_mode = Connect;
    std::function<int()> m_closeWork;
    mutable QMutex m_errorLock;
    QString m_error;
};
