// Process-wide registry of the known cameras: one device object per camera key,
// rebuilt after every discovery pass; the one subject of the device messages; owner
// of the connect-all and disconnect-all workers and of the play device.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

// Opens every closed, accessible device of the map, one after the other.
class CConnectAllThread : public QThread {
    Q_OBJECT
public:
    static CConnectAllThread* instance();
    ~CConnectAllThread() override { wait(); }

    void setTag(int tag) { m_tag.store(tag); }
    int tag() const { return m_tag.load(); }

    // Why a closed reader is left closed (None: it is opened).
    enum class ESkipReason {
        None,
        InUse,                // another application holds it
        AccessUnknown,        // discovery reports no access status
        NotGigE,              // only GigE readers free to open are opened
        AddressInvalid,       // the refusals of a row's own connect
        UsbDriverMissing,
        UsbPortIncompatible,
    };
    static ESkipReason skipReason(CRvDevice& device);
    static const char* skipReasonText(ESkipReason reason);

signals:
    void connectAllFinished(int tag);
    void connectAllBegin();
    void connectDeviceFinished(CRvDevicePtr ptr, bool result);
    // A reader left closed, with its ESkipReason.
    void connectDeviceSkipped(CRvDevicePtr ptr, int reason);

protected:
    void run() override;

private:
    CConnectAllThread() = default;
    std::atomic<int> m_tag{0};
};

// Closes every connected device of the map, then waits (bounded) until none is connected.
class CDisconnectAllThread : public QThread {
    Q_OBJECT
public:
    static CDisconnectAllThread* instance();
    ~CDisconnectAllThread() override { wait(); }

    void setTag(int tag) { m_tag.store(tag); }
    int tag() const { return m_tag.load(); }
    // Polling step and bound of the wait for the closes (50 ms and 5000 ms by default).
    void setWaitTiming(int stepMs, int limitMs)
    {
        m_stepMs.store(stepMs > 0 ? stepMs : 1);
        m_limitMs.store(limitMs);
    }

    // What the thread runs: every connected reader closed, then the wait for closes that
    // went on elsewhere. Called on the caller's thread when the thread cannot start.
    void closeAll();

    // Closes the devices (synchronously) side by side on bounded threads, all joined.
    static void closeTogether(const QList<CRvDevicePtr>& devices);

signals:
    void closeAllFinished(int tag);
    void closeAllBegin();

protected:
    void run() override;

private:
    CDisconnectAllThread() = default;
    std::atomic<int> m_tag{0};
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
    // Closes every device still connected (the program's exit) on the disconnect-all
    // thread and waits for the closes until the quit's deadline. The names of the
    // readers still closing then; empty when all closed or the manager was never made.
    static QStringList closeConnectedDevices();
    // The quit's own bound, counted from the start of the closing (setQuitting):
    // readers still closing when it has passed are left behind. 5000 ms unless set.
    // It bounds every wait of the window for closes ("Disconnect all", a reader's close):
    // their boxes end then and the readers end in the background.
    static void setQuitDeadlineMs(int ms);
    static int quitDeadlineMs();
    // What is left of it (the whole bound before the closing starts); 0 once passed.
    static int quitTimeLeftMs();
    // Readers still connected or closing, by name (tag and key).
    QStringList closingDeviceNames();
    // Logs each of these readers (once a run) as left behind by the quit's deadline.
    static void logLeftBehind(const QStringList& names);
    // Logs each of these readers as still closing `waitedMs` after `what` began, ending
    // in the background (the window no longer waits for it).
    static void logStillClosing(const QStringList& names, int waitedMs, const char* what);

    CRvDevicePtr getDevice(const QString& key);
    QMap<QString, CRvDevicePtr> getDeviceMap();
    int getDeviceCount();
    int getConnectedDeviceCount();
    int getAccessibleDeviceCount();

    // The program's end has begun (the window closes its readers to quit): from then
    // on only the readers' going (codes 5 and 6) reaches the observers, and the
    // windows' timers and queued work ask no reader anything. Set on the GUI thread;
    // read from any thread.
    static void setQuitting(bool quitting);
    static bool isQuitting();

    // Asks the discovery thread for one pass.
    void refreshDevices();
    // Start the all-devices workers; a start while one runs only changes its tag.
    void connectAll(int tag);
    void disconnectAll(int tag);
    // GUI thread: from connectAll until the messages of the last reader it connected
    // have reached the observers' queues (work that can wait holds off meanwhile).
    bool isConnectingAll() const { return m_connectingAll; }
    // GUI thread: a "Connect all" whose refusals (connects and stream starts) are told in
    // the one message at its end, from its start until that message (at most 2 minutes).
    // Meanwhile no other part tells them in a box of its own.
    void setConnectAllReportPending(bool pending);
    bool isConnectAllReportPending() const;

    // The play device: the device (by tag) whose stream the video controls drive, and
    // the play flag, 1 while they started its stream. Any thread (the all-devices
    // workers set and clear the key).
    void setPlayDeviceKey(const QString& key);
    // Empties the key, whatever key is given.
    void clearPlayDeviceKey(const QString& key);
    bool isPlayDevice(const QString& key) const;
    // The play flag is 1 and key is the play device.
    bool isPlaying(const QString& key) const;
    // The play flag becomes state; key is not compared.
    void setPlayState(const QString& key, int state);
    QString playDeviceKey() const;
    int playState() const;

signals:
    void closeAllBegin();
    void closeAllFinished(int tag);
    void connectAllFinished(int tag);
    void connectAllBegin();
    void connectDeviceFinished(CRvDevicePtr ptr, bool result);
    void connectDeviceSkipped(CRvDevicePtr ptr, int reason);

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
    mutable QMutex m_playLock;
    QString m_playDeviceKey;
    int m_playState = 0;
    bool m_connectingAll = false;
    qint64 m_connectAllReportUntilMs = -1;
};
