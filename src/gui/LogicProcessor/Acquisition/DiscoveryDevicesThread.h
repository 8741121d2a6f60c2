// Process-wide discovery worker: runs one discovery pass whenever asked, keeps the
// cameras of the last completed pass and remembers the unicast addresses at which
// cameras answered.
#pragma once

#include "Ostrakam/Ostrakam.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class CConfiguration;

class CDiscoveryDevicesThread : public QThread {
    Q_OBJECT
public:
    using CameraList = Corvan::Infra::TVector<Corvan::GenICam::ICameraPtr>;

    // The thread of the program; the first call constructs it.
    static CDiscoveryDevicesThread* instance();

    // A thread of its own (tests); the first pass runs as soon as it starts.
    explicit CDiscoveryDevicesThread(QObject* parent = nullptr);
    ~CDiscoveryDevicesThread() override;

    // Asks for one pass; requests made while a pass runs give one more pass after it.
    void requestDiscovery() { m_request.store(true); }
    // Cameras of the last completed pass (a camera found by several steps may repeat).
    CameraList getDiscoveryResult() const;
    // Releases the result list, ends the run loop and waits for the thread.
    // Asks the thread to end and waits at most `timeoutMs`; false (with a log line)
    // when it is still running then.
    bool stop(int timeoutMs = 10000);

    // Address the next pass tries once by unicast; empty for none.
    void setPendingUnicastAddress(const QString& address);
    QString pendingUnicastAddress() const;
    QStringList rememberedUnicastAddresses() const;

    // Idle polling interval of the run loop (100 ms by default).
    void setPollInterval(int ms) { m_pollMs.store(ms > 0 ? ms : 1); }
    // Source of the vendor type list and the discovery name (the program's by default).
    void setConfiguration(CConfiguration* configuration);

    // Largest vendor name and address (in bytes) that fit the SDK's mode record with
    // their terminating zero; longer texts are cut to these.
    static constexpr int kMaxVendorBytes = int(sizeof(Corvan::GenICam::_DiscoveryModeInfo::vendorName)) - 1;
    static constexpr int kMaxAddressBytes = int(sizeof(Corvan::GenICam::_DiscoveryModeInfo::address)) - 1;
    // `text` as UTF-8, cut to at most maxBytes without splitting a character.
    static QByteArray fitField(const QString& text, int maxBytes);
    // One discovery call; appends the cameras found. False when the call failed.
    static bool discover(uint32_t mode, const QString& vendor, const QString& address, CameraList& cameras);

signals:
    void discoveryDevicesFinished();
    void sigUnicastFail();

protected:
    void run() override;

private:
    void runPass(CameraList& result);
    void unicastStep(const QString& vendor, CameraList& result);

    mutable QMutex m_mutex;                 // result list, pending and remembered addresses
    CameraList m_result;
    QString m_pendingAddress;
    QStringList m_remembered;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_request{true};
    std::atomic<int> m_pollMs{100};
    std::atomic<CConfiguration*> m_configuration{nullptr};
};
