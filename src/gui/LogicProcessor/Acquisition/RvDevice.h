// The device object of one camera in the running program: open and close with
// the per-device threads, status signals, refused-write reports, the frame
// listener of the stream threads, display throttle and stream statistics.
#pragma once

#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Images/FrameDevice.h"
#include "LogicProcessor/Device/UpdateParamItem.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/Device/StreamListener.h"
#include "LogicProcessor/Acquisition/StreamStatistic.h"

#include "QtHybridFrame.h"

#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class AccessStatusThread;
class AutoUpdateThread;
class CCaptureImage;
class CDeviceConnectThread;
class CMultiCfgManager;
class CParamUpdateThread;
struct CRvDevicePrivate;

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
    // Not synchronous: the whole close (the stream's stop, the polling threads, the
    // disconnect) runs on the device's connect thread, so the caller never waits on
    // the reader; false when a connect or close runs already.
    bool closeDevice(bool synchronous);
    // A parameter transfer held open on the reader (register 0xCCEDDD93 at 1, see
    // CParamTransferGuard): its end, the register back to 0 and, with restoreMainSwitch,
    // "MainSwitchEnable" on again, is written once, by endParamTransfer or by the close
    // when the close comes first (a quit during the transfer or its result box).
    static constexpr uint64_t kTransferRegister = 0xCCEDDD93ull;
    void openParamTransfer(bool restoreMainSwitch);
    // What the end restores; nothing once the transfer has ended.
    void setParamTransferRestore(bool restoreMainSwitch);
    // Writes the end of an open transfer; false when none was open.
    bool endParamTransfer();
    // One start at a time: a start while another runs waits for it, and a stream
    // open already counts as started (true, reported once).
    bool startStream();
    // startStream on a worker: false when a start is running already. The end
    // comes as streamStartFinished, on the thread this object lives in. A stop or
    // close asked before the worker opens the stream cancels it.
    bool startStreamInBackground();
    // A background start asked for (or announced) and not yet ended, or ended with its
    // streamStartFinished not yet emitted here.
    bool isStreamStarting() const;
    // The window is about to start the stream (its message is on the way): work that
    // would delay the start holds off as during it. Withdrawn when no start follows.
    void announceStreamStart(bool coming);
    void stopStream();
    // stopStream on a worker (the stop waits for the reader's read under way): false
    // when a stop or a close runs already, or when no thread could be had (the stop is
    // then done on the caller, and told as stopStream tells it). A background start asked meanwhile runs
    // after it. The end comes as streamStopFinished, on the thread this object lives in.
    bool stopStreamInBackground();
    // From stopStreamInBackground until its streamStopFinished is emitted here.
    bool isStreamStopping() const;
    // Run by every stream stop on the stopping thread, once the stream has closed and
    // before the stop is told (tests hold a stop there, as a read that does not end would).
    void setStreamStopGate(std::function<void()> gate);
    bool isStreamOpened() const;
    enum class EStreamStart { Opened, AlreadyOpen, Cancelled, Failed };
    // Run by the start worker before it opens the stream (tests hold the start there).
    void setBackgroundStartGate(std::function<void()> gate);
    void setDisplayRate(int fps);
    // False, with the outputs untouched, when the statistics were busy.
    bool getStreamStatistic(QString& acquisitionRate, QString& displayRate, int64_t& frameCount, QString& bandwidth);
    StreamStatistic::SHealth streamHealth();
    void refreshAccessPermission();
    int getAccessPermission();
    int checkCommandRunning(const QString& command, QString& message);
    Corvan::Memory::TSharedPtr<CMultiCfgManager> getMultiCfgManager();
    // The multi-configuration model (CMultiCfgManager, a layer above) is made at each
    // connect by its attachment (CDeviceAttachments), which hands it over here with how
    // to ask whether it has loaded; a null model clears it.
    void setMultiCfgManager(Corvan::Memory::TSharedPtr<CMultiCfgManager> model, std::function<bool()> loaded);
    void startParamUpdateThread();
    void stopParamUpdateThread();

    // The SDK's reason for the last failed connect (empty when it gave none).
    QString connectError() const;
    // True once after a close caused by the camera going silent while connected.
    bool takeLostNotice();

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
    StreamStatistic& streamStatistic();
    CDisplayCounter& displayCounter();
    CCaptureImage& captureImage();
    CParamUpdateThread* paramUpdateThread() const;
    AutoUpdateThread* autoUpdateThread() const;
    AccessStatusThread* accessThread() const;
    CDeviceConnectThread* connectThread() const;
    // Cycle and idle sleep of the auto update thread made at the next connect.
    void setAutoUpdateTiming(int cycleMs, int idleMs);
    // "IsUseCameraTimeEnable"; the program's configuration unless set.
    void setUseCameraTimeSource(std::function<bool()> source);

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
    void streamStopFinished();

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
    // The device's side of a disconnect; under the device lock.
    void endConnection();
    // Reports the end of a connection, then tells the attachments; no lock held.
    void reportClosed(EN_MESSAGE_TYPE code);
    bool afterWrite(const char* name, bool result);
    // Tells the saved-state bookkeeping of a feature about to be written (or a command).
    void noteBeforeWrite(const char* name, bool command);
    void reportWriteError(const QString& name);
    void stopPollingThreads();
    void setOnlineState();
    int commandState(const QString& name);
    // Keeps the frame pool's budget in step with this device's open stream.
    void countStream(bool open);
    // Stops the stream under the stream-state lock; whether one was running.
    // counted: the stop was counted already (a background stop counts it when asked).
    bool stopStreamGuarded(bool counted = false);
    // The close on the calling thread; ownWorker: called by the connect thread itself;
    // deferredReport: the end's code goes there, reported later by the caller.
    bool closeHere(bool ownWorker, EN_MESSAGE_TYPE* deferredReport = nullptr);
    // A background stop's work on its thread.
    void runBackgroundStop();
    friend class CStreamStopThread;
    // The stream's opening without the message (startStream less its report);
    // epoch: the stop count a background start was asked under, or none for a direct start.
    EStreamStart openStreamForStart(const uint64_t* epoch);
    // A background start's work on its thread; the outcome (EStreamStart) for its signal.
    int runBackgroundStart(uint64_t epoch);
    friend class CStreamStartThread;

    void setConnectError(const QString& text);
    // A connect that could not get memory or a thread: what it set up is undone, the
    // camera closed, and the reader reports a failed connect with a message.
    void refuseConnect(const Corvan::GenICam::ICameraPtr& camera, const char* why);

    std::unique_ptr<CRvDevicePrivate> d;
};
