// The device object of one camera in the running program: open and close with
// the per-device threads, status signals, refused-write reports, the frame
// listener of the stream threads, display throttle and stream statistics.
#pragma once

#include "LogicProcessor/Acquisition/AccessStatusReader.h"
#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Images/CaptureImage.h"
#include "LogicProcessor/Images/FrameDevice.h"
#include "LogicProcessor/Device/UpdateParamItem.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/Device/StreamListener.h"
#include "LogicProcessor/Acquisition/StreamStatistic.h"

#include "QtHybridFrame.h"

#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

class CMultiCfgManager;
class CParamUpdateThread;
class AutoUpdateThread;

struct SParamWRErrArg {
    QString name;
    QString error;
};

// Copy of one message-channel event of the SDK.
struct TMsgEventArg {
    uint16_t eventId = 0;
    uint16_t channelId = 0;
    uint64_t blockId = 0;
    uint64_t timeStamp = 0;
    QString data;  // the event's data bytes as UTF-8 text
    uint32_t dataLen = 0;
    uint8_t reserved1[16] = {};
    uint8_t reserved2[16] = {};

    static TMsgEventArg fromSdk(const Corvan::GenICam::SMsgChannelArg& arg);
};

using ECameraAccessPermission = Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission;

Q_DECLARE_METATYPE(EN_MESSAGE_TYPE)
Q_DECLARE_METATYPE(CRvDevicePtr)
Q_DECLARE_METATYPE(SParamWRErrArg)
Q_DECLARE_METATYPE(TMsgEventArg)
Q_DECLARE_METATYPE(Corvan::GenICam::SStreamArg)
Q_DECLARE_METATYPE(Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission)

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

class CRvDevice;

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

class CRvDevice : public CCameraDevice,
                  public IStreamListener,
                  public IFrameDevice,
                  public Corvan::Memory::TEnableSharedFromThis<CRvDevice> {
    Q_OBJECT
public:
    CRvDevice();
    ~CRvDevice() override;

    void setDevice(const Corvan::GenICam::ICameraPtr& camera);
    bool openDevice(bool synchronous);
    bool closeDevice(bool synchronous);
    // One start at a time: a start while another runs waits for it, and a stream
    // open already counts as started (true, reported once).
    bool startStream();
    // startStream on a worker: false when a start is running already. The end
    // comes as streamStartFinished, on the thread this object lives in. A stop or
    // close asked before the worker opens the stream cancels it.
    bool startStreamInBackground();
    // A background start asked for (or announced) and not yet ended, or ended with its
    // streamStartFinished not yet emitted here.
    bool isStreamStarting() const { return m_startPending.load() || m_startOutcomeQueued.load(); }
    // The window is about to start the stream (its message is on the way): work that
    // would delay the start holds off as during it. Withdrawn when no start follows.
    void announceStreamStart(bool coming) { m_startPending = coming; }
    void stopStream();
    bool isStreamOpened() const;
    enum class EStreamStart { Opened, AlreadyOpen, Cancelled, Failed };
    // Run by the start worker before it opens the stream (tests hold the start there).
    void setBackgroundStartGate(std::function<void()> gate);
    void setDisplayRate(int fps);
    // False, with the outputs untouched, when the statistics were busy.
    bool getStreamStatistic(QString& acquisitionRate, QString& displayRate, int64_t& frameCount, QString& bandwidth);
    StreamStatistic::SHealth streamHealth() { return m_statistic.health(); }
    void refreshAccessPermission();
    int getAccessPermission();
    int checkCommandRunning(const QString& command, QString& message);
    Corvan::Memory::TSharedPtr<CMultiCfgManager> getMultiCfgManager();
    // The multi-configuration model (CMultiCfgManager) sits in LogicProcessor/MultiConfig,
    // above this layer, and reads and writes through the device: that layer installs how
    // the model is made at each connect and asked whether it loaded (none made without).
    struct SMultiCfgHooks {
        Corvan::Memory::TSharedPtr<CMultiCfgManager> (*make)(const CRvDevicePtr& device) = nullptr;
        bool (*isLoaded)(const CMultiCfgManager* model) = nullptr;
    };
    static void setMultiCfgHooks(const SMultiCfgHooks& hooks);
    void startParamUpdateThread();
    void stopParamUpdateThread();

    // The SDK's reason for the last failed connect (empty when it gave none).
    QString connectError() const;
    // True once after a close caused by the camera going silent while connected.
    bool takeLostNotice() { return m_lostNotice.exchange(false); }

    // Why the reader cannot be opened from this computer, by what discovery reports of
    // it; the one rule of every connect path (a row's connect, "Connect all").
    enum class EOpenRefusal {
        None,
        AddressInvalid,       // a GigE reader whose address does not fit the interface
        UsbDriverMissing,     // a USB3 reader without a working driver
        UsbPortIncompatible,  // a USB3 reader on a port of an unsupported speed
    };
    EOpenRefusal openRefusal() const;

    // True when the running configuration still matches its last saved state: every
    // feature written since holds the value it had then, and no command ran that may
    // change the configuration. Reads the written features from the camera.
    bool isConfigSaved();
    // true: the running configuration is the saved one from now on; false: it is not.
    void setConfigSaved(bool saved);

    // Overrides of the camera device's virtual operations.
    void onDeviceStatus(const Corvan::GenICam::SConnectArg& arg) override;
    void onParamUpdateArg(const Corvan::GenICam::SParamUpdataArg& arg) override;
    void onStreamArg(const Corvan::GenICam::SStreamArg& arg) override;
    void onMsgChannelArg(const Corvan::GenICam::SMsgChannelArg& arg) override;
    bool setParamIntValue(const char* name, int64_t value) override;
    bool setParamEnumValue(const char* name, const QString& symbol) override;
    bool setParamEnumValue(const char* name, uint64_t value) override;
    bool setParamBoolValue(const char* name, bool value) override;
    bool setParamCmdValue(const char* name) override;
    bool setParamStringValue(const char* name, const QString& value) override;
    virtual bool isMultiConfigLoaded();
    virtual bool setParamDoubleValue(const char* name, double value);

    // IStreamListener
    void resetStatistic() override;
    void increaseReceivedBytes(uint32_t bytes) override;
    void increaseIncompleteFrames() override;
    void setStreamTotals(uint64_t receivedBytes, uint64_t lostFrames) override;
    void setStreamStatusText(const QString& text) override;
    void setStreamStatusValue(uint64_t value) override;
    void onFrameArrived(const SFrameInfo& info, CFrameChunkData* record) override;
    bool isTimeToDisplay(int64_t frameTimeStamp) override;
    void signalProjectRunResultProc(CFrameChunkData* record) override;
    void onGrabComplete() override;
    bool isUseCameraTime() override;

    // IFrameDevice
    bool isConnected() const override { return CCameraDevice::isConnected(); }
    QString getCameraKey() const override { return CCameraDevice::getCameraKey(); }
    QString getDeviceTag() const override { return CCameraDevice::getDeviceTag(); }
    bool isCombineImageResult() const override { return CCameraDevice::isCombineImageResult(); }
    bool isCombineImageOrderedResult() const override { return CCameraDevice::isCombineImageOrderedResult(); }
    QMetaObject::Connection connectNewFrame(QObject* context, FrameSlot slot) override
    {
        return connect(this, &CRvDevice::newFrame, context, std::move(slot), Qt::DirectConnection);
    }

    // Companions, threads and timing (tests and the video area).
    StreamStatistic& streamStatistic() { return m_statistic; }
    CDisplayCounter& displayCounter() { return m_displayCounter; }
    CCaptureImage& captureImage() { return m_captureImage; }
    CParamUpdateThread* paramUpdateThread() const { return m_paramUpdateThread; }
    AutoUpdateThread* autoUpdateThread() const { return m_autoUpdateThread; }
    AccessStatusThread* accessThread() const { return m_accessThread; }
    CDeviceConnectThread* connectThread() const { return m_connectThread; }
    // Cycle and idle sleep of the auto update thread made at the next connect.
    void setAutoUpdateTiming(int cycleMs, int idleMs)
    {
        m_autoCycleMs = cycleMs;
        m_autoIdleMs = idleMs;
    }
    // "IsUseCameraTimeEnable"; the program's configuration unless set.
    void setUseCameraTimeSource(std::function<bool()> source) { m_useCameraTime = std::move(source); }

signals:
    void increaseVistrel();
    void deviceConnect(EN_MESSAGE_TYPE enMessageType, CRvDevicePtr sptrDevice);
    void device_status_changed(EN_MESSAGE_TYPE enMessageType, CRvDevicePtr sptrDevice);
    void device_param_update(updateParamItemPtr item);
    void device_stream_event(Corvan::GenICam::SStreamArg arg, QString strKey);
    void device_msg_channel(TMsgEventArg arg, QString strKey);
    void signalAlgorithmResultsReceived(AlgResultSptr result, QString strKey);
    void newFrame(CQtHybridFramePtr frame, bool bIsTimeToDisplay);
    void completeGrab();
    void signalStartGrab();
    void signalUpdateCommand(QString updateName, bool isCkeck);
    void device_param_wrerr_event(SParamWRErrArg wrErrMsg, CRvDevicePtr sptrDevice);
    // ok: the stream runs; cancelled: a stop or close came first (nothing to tell the user).
    void streamStartFinished(bool ok, bool cancelled);

public slots:
    void onNewFrameDisplayed();
    void onDeviceConnect(bool connected);
    void onDeviceDisConnect(bool disconnected);
    void on_device_param_update(bool isAuto);
    void onRefreshAccessStatusFinished(Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission eAccessStatus);

protected:
    void onRefreshAccessStatusFinished(int accessCode) override;

private:
    CRvDevicePtr self();
    void report(EN_MESSAGE_TYPE code);
    bool afterWrite(const char* name, bool result);
    // Keeps the saved-state value of a feature about to be written (or notes a command
    // that may change the configuration).
    void noteBeforeWrite(const char* name, bool command);
    void reportWriteError(const QString& name);
    void stopPollingThreads();
    void setOnlineState();
    int commandState(const QString& name);
    // Keeps the frame pool's budget in step with this device's open stream.
    void countStream(bool open);
    // Stops the stream under the stream-state lock; whether one was running.
    bool stopStreamGuarded();
    // The stream's opening without the message (startStream less its report);
    // epoch: the stop count a background start was asked under, or none for a direct start.
    EStreamStart openStreamForStart(const uint64_t* epoch);
    // A background start's work on its thread; the outcome (EStreamStart) for its signal.
    int runBackgroundStart(uint64_t epoch);
    friend class CStreamStartThread;

    void setConnectError(const QString& text);
    mutable QMutex m_connectErrorLock;
    QString m_connectError;
    std::atomic<bool> m_lostNotice{false};

    StreamStatistic m_statistic;
    CDisplayCounter m_displayCounter;
    CDeviceConnectThread* m_connectThread = nullptr;
    CStreamStartThread* m_startThread = nullptr;
    CParamUpdateThread* m_paramUpdateThread = nullptr;
    AutoUpdateThread* m_autoUpdateThread = nullptr;
    AccessStatusThread* m_accessThread = nullptr;
    QMutex m_deviceLock;
    // A stream's start and its stop or close run one at a time (the GUI may start
    // one while a close runs on another thread); never held while reporting.
    std::mutex m_streamStateMutex;
    std::atomic<uint64_t> m_stopEpoch{0};  // stops so far; written under m_streamStateMutex
    std::atomic<bool> m_startPending{false};
    std::atomic<bool> m_startOutcomeQueued{false}; // the worker's end on its way to this thread
    std::mutex m_gateMutex;
    std::function<void()> m_startGate;
    QMutex m_paramThreadMutex;  // guards both polling-thread pointers across the SDK event and GUI threads
    CCaptureImage m_captureImage;
    Corvan::Memory::TSharedPtr<CMultiCfgManager> m_multiCfg;
    QMutex m_multiCfgMutex;
    // The saved state: the value each feature written since the last save point had
    // then; a change that cannot be compared (a command, an unreadable feature) marks
    // the configuration unsaved. Nothing unsaved before the first write.
    std::mutex m_savedStateMutex;
    std::map<std::string, std::string> m_savedValues;
    bool m_unsavedChange = false;
    std::atomic<int> m_autoCycleMs{4000};
    std::atomic<int> m_autoIdleMs{50};
    std::atomic<bool> m_streamCounted{false};
    std::function<bool()> m_useCameraTime;
};
