#pragma once

#include <QThread>

class CRvDevice;

// Stops a device's stream off the caller's thread: the stop waits until the
// reader's read under way has ended.
class CStreamStopThread : public QThread {
    Q_OBJECT
public:
    explicit CStreamStopThread(CRvDevice* device) : m_device(device) {}
    ~CStreamStopThread() override { wait(); }

signals:
    void streamStopped();

protected:
    void run() override;

private:
    CRvDevice* m_device;
};
