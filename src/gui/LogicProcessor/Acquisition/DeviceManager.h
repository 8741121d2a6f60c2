// Process-wide registry of the known cameras: one device object per camera key,
// rebuilt after every discovery pass; the one subject of the device messages; owner
// of the connect-all and disconnect-all workers.
#pragma once

#include "LogicProcessor/Core/Observer.h"
#include "LogicProcessor/Core/RvMessage.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

class CConfiguration;

// Opens every closed, accessible device of the map, one after the other.
class CConnectAllThread : public QThread {
    Q_OBJECT
public:
    static CConnectAllThread* instance();
    ~CConnectAllThread() override { wait(); }

    void setTag(int tag) { m_tag.store(tag); }
    int tag() const { return m_tag.load(); }
    // Where the opened device is recorded as play device (the program's by default).
    void setConfiguration(CConfiguration* configuration) { m_configuration.store(configuration); }

signals:
    void connectAllFinished(int tag);
    void connectAllBegin();
    void connectDeviceFinished(CRvDevicePtr ptr, bool result);

protected:
    void run() override;

private:
    CConnectAllThread() = default;
    std::atomic<int> m_tag{0};
    std::atomic<CConfiguration*> m_configuration{nullptr};
};

// Closes every connected device of the map, then waits (bounded) until none is connected.
class CDisconnectAllThread : public QThread {
    Q_OBJECT
public:
    static CDisconnectAllThread* instance();
    ~CDisconnectAllThread() override { wait(); }

    void setTag(int tag) { m_tag.store(tag); }
    int tag() const { return m_tag.load(); }
    void setConfiguration(CConfiguration* configuration) { m_configuration.store(configuration); }
    // Polling step and bound of the wait for the closes (50 ms and 5000 ms by default).
    void setWaitTiming(int stepMs, int limitMs)
    {
        m_stepMs.store(stepMs > 0 ? stepMs : 1);
        m_limitMs.store(limitMs);
    }

signals:
    void closeAllFinished(int tag);
    void closeAllBegin();

protected:
    void run() override;

private:
    CDisconnectAllThread() = default;
    std::atomic<int> m_tag{0};
    std::atomic<CConfiguration*> m_configuration{nullptr};
    std::atomic<int> m_stepMs{50};
    std::atomic<int> m_limitMs{5000};
};

class CDeviceManager : public QObject, public CSubject {
    Q_OBJECT
public:
    // The one manager; the first call constructs it and starts discovery.
    static CDeviceManager* instance();
    // Detaches the observer when the manager exists; never makes one.
    static void detachIfAlive(CObserver* observer);
    // Closes, on the calling thread, every device still connected (the program's
    // exit); nothing when the manager was never made.
    static void closeConnectedDevices();

    CRvDevicePtr getDevice(const QString& key);
    QMap<QString, CRvDevicePtr> getDeviceMap();
    int getDeviceCount();
    int getConnectedDeviceCount();
    int getAccessibleDeviceCount();

    // Asks the discovery thread for one pass.
    void refreshDevices();
    // Start the all-devices workers; a start while one runs only changes its tag.
    void connectAll(int tag);
    void disconnectAll(int tag);

signals:
    void closeAllBegin();
    void closeAllFinished(int tag);
    void connectAllFinished(int tag);
    void connectAllBegin();
    void connectDeviceFinished(CRvDevicePtr ptr, bool result);

public slots:
    void on_discoveryDevicesFinished();
    void on_Device_Status_Changed(EN_MESSAGE_TYPE enMsg, CRvDevicePtr sptrDevice);
    void on_Device_Param_Update(updateParamItemPtr arg);
    void on_Device_Stream_Event(Corvan::GenICam::SStreamArg arg, QString strKey);
    void on_Device_Msg_Channel(TMsgEventArg arg, QString strKey);
    void on_Result_Msg_Receive(AlgResultSptr result, QString strKey);
    void on_Device_WrErr_Event(SParamWRErrArg wrErrMsg, CRvDevicePtr sptrDevice);

private:
    CDeviceManager();
    ~CDeviceManager() override;
    static void destroyInstance();

    void connectDeviceSignals(const CRvDevicePtr& device);
    void disconnectDeviceSignals(const CRvDevicePtr& device);
    void send(const CRvMessagePtr& message);

    QMap<QString, CRvDevicePtr> m_devices;
    QMutex m_mapLock;
};
