#pragma once

#include <QThread>

#include <atomic>
#include <cstdint>

class CRvDevice;

// Opens a device's stream off the caller's thread (the stream start waits on the
// camera); the outcome (CRvDevice::EStreamStart) comes back by signal.
class CStreamStartThread : public QThread {
    Q_OBJECT
public:
    explicit CStreamStartThread(CRvDevice* device) : m_device(device) {}
    ~CStreamStartThread() override { wait(); }
    // The stop count the start was asked under: a stop since cancels it.
    void setEpoch(uint64_t epoch) { m_epoch = epoch; }

signals:
    void streamOpened(int outcome);

protected:
    void run() override;

private:
    CRvDevice* m_device;
    std::atomic<uint64_t> m_epoch{0};
};
