#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvDevice_p.h"
#include "LogicProcessor/Device/CameraDevice_p.h"

#include "LogicProcessor/Acquisition/AccessStatusThread.h"
#include "LogicProcessor/Acquisition/DeviceAttachments.h"
#include "LogicProcessor/Acquisition/DeviceConnectThread.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/StreamStartThread.h"
#include "LogicProcessor/Acquisition/StreamStopThread.h"

#include "LogicProcessor/Acquisition/FramePoolBudget.h"

#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SignalCenter.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include "Utils/ThreadStart.h"
#include "Utils/Utils.h"

#include "Pellor.h"
#include "ProcessMemory.h"

#include <QMutexLocker>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using namespace Corvan::GenICam;

namespace {
constexpr uint64_t kRegMessageChannel = 0xB00;
constexpr uint64_t kRegWriteErrorReason = 0xE0001000;
constexpr uint32_t kMaxMessageData = 16u * 1024u * 1024u;

void registerDeviceMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<EN_MESSAGE_TYPE>("EN_MESSAGE_TYPE");
        qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
        qRegisterMetaType<SParamWRErrArg>("SParamWRErrArg");
        qRegisterMetaType<TMsgEventArg>("TMsgEventArg");
        qRegisterMetaType<CQtHybridFramePtr>("CQtHybridFramePtr");
        qRegisterMetaType<SStreamArg>("Corvan::GenICam::SStreamArg");
        qRegisterMetaType<updateParamItemPtr>("updateParamItemPtr");
        qRegisterMetaType<AlgResultSptr>("AlgResultSptr");
        qRegisterMetaType<CInternalGigECameraInfo::ECameraAccessPermission>(
            "Corvan::GenICam::CInternalGigECameraInfo::ECameraAccessPermission");
        return true;
    }();
    Q_UNUSED(done);
}

void releaseRecord(void* data)
{
    delete static_cast<CFrameChunkData*>(data);
}
}  // namespace

// --- TMsgEventArg

TMsgEventArg TMsgEventArg::fromSdk(const SMsgChannelArg& arg)
{
    TMsgEventArg out;
    out.eventId = arg.eventId;
    out.channelId = arg.channelId;
    out.blockId = arg.blockId;
    out.timeStamp = arg.timeStamp;
    out.dataLen = arg.dataLen;
    if (arg.data && arg.dataLen > 0)
        out.data = QString::fromUtf8(reinterpret_cast<const char*>(arg.data),
                                     static_cast<int>(std::min(arg.dataLen, kMaxMessageData)));
    std::copy(std::begin(arg.reserved1), std::end(arg.reserved1), out.reserved1);
    std::copy(std::begin(arg.reserved2), std::end(arg.reserved2), out.reserved2);
    return out;
}

// --- CRvDevice

CRvDevicePrivate::CRvDevicePrivate(CRvDevice* q)
    : m_captureImage(q),
      m_configSave([q](const std::string& feature, std::string& text) { return q->readValueText(feature, text); })
{
}

CRvDevice::CRvDevice() : d(new CRvDevicePrivate(this))
{
    registerDeviceMetaTypes();
    connect(this, &CRvDevice::increaseVistrel, &d->m_statistic, &StreamStatistic::increaseVistrel);
    d->m_connectThread = new CDeviceConnectThread();
    // The thread ends right after it tells its outcome: waited for, so whoever hears
    // of the outcome (an attachment, the window) may close or open the device at once.
    connect(d->m_connectThread, &CDeviceConnectThread::device_connect, this, [this](bool connected) {
        d->m_connectThread->wait();
        if (!connected)
            setConnectError(d->m_connectThread->error());
        onDeviceConnect(connected);
    });
    connect(d->m_connectThread, &CDeviceConnectThread::device_disconnect, this, &CRvDevice::onDeviceDisConnect);
    // A close run on the thread is reported here once the thread has ended, as a
    // disconnect is: whoever hears of it may open the device again at once.
    connect(d->m_connectThread, &CDeviceConnectThread::device_closed, this, [this](int code) {
        d->m_connectThread->wait();
        reportClosed(EN_MESSAGE_TYPE(code));
    });
    d->m_startThread = new CStreamStartThread(this);
    // Reported here, on this object's thread: the worker holds no pointer of its own to the device.
    connect(d->m_startThread, &CStreamStartThread::streamOpened, this, [this](int outcome) {
        const auto result = EStreamStart(outcome);
        // A stop since the opening has reported the stop: no late start after it.
        const bool running = isStreamOpened();
        if (result == EStreamStart::Opened && running)
            report(EN_MSG_STREAM_STARTED);
        const bool started = result == EStreamStart::Opened || result == EStreamStart::AlreadyOpen;
        emit streamStartFinished(started && running, result == EStreamStart::Cancelled || (started && !running));
        d->m_startOutcomeQueued = false;
    }, Qt::QueuedConnection);
    d->m_stopThread = new CStreamStopThread(this);
    connect(d->m_stopThread, &CStreamStopThread::streamStopped, this, [this] {
        if (d->m_stopThread)
            d->m_stopThread->wait();
        d->m_stopping = false;
        const bool start = d->m_startAfterStop.exchange(false);
        if (start && d->m_startThread)
            d->m_startThread->wait(); // a start asked before the stop: it gave way at once
        if (start && !startStreamInBackground())
            d->m_startPending = false;
        emit streamStopFinished();
    }, Qt::QueuedConnection);
    d->m_accessThread = new AccessStatusThread();
    connect(d->m_accessThread, &AccessStatusThread::signalRefreshAccessStatus, this,
            static_cast<void (CRvDevice::*)(CInternalGigECameraInfo::ECameraAccessPermission)>(
                &CRvDevice::onRefreshAccessStatusFinished));
    setOnlineState();
    setStreamListener(this);
    LOG_AT(PELLOR_LEVEL_INFO, "CRvDevice construction. m_ptrDevice=%p", static_cast<void*>(cd()->m_ptrDevice.get()));
}

CRvDevice::~CRvDevice()
{
    LOG_AT(PELLOR_LEVEL_INFO, "CRvDevice destruction. m_ptrDevice=%p", static_cast<void*>(cd()->m_ptrDevice.get()));
    // No SDK callback may reach this object once its parts go: drop the
    // subscriptions and let a handler already running (an offline close on the
    // SDK's event thread) end first.
    subscribeCameraEvents(false);
    flushEvents(2000);
    // A stream stop or start still running ends next.
    {
        CStreamStopThread* stop = nullptr;
        {
            std::lock_guard<std::mutex> lock(d->m_streamStateMutex);
            std::swap(stop, d->m_stopThread);
        }
        delete stop;
    }
    {
        CStreamStartThread* start = nullptr;
        {
            std::lock_guard<std::mutex> lock(d->m_streamStateMutex);
            start = d->m_startThread;
            d->m_startThread = nullptr;
        }
        delete start;
    }
    if (cd()->m_ptrDevice && cd()->m_ptrDevice->isConnected())
        closeDevice(true);
    cd()->m_retrieveThread->stop();
    countStream(false);
    setStreamListener(nullptr);
    {
        QMutexLocker lock(&d->m_deviceLock);
        d->m_connectThread->wait();
        delete d->m_connectThread;
        d->m_connectThread = nullptr;
        if (d->m_paramUpdateThread) {
            d->m_paramUpdateThread->setRunFlag(false);
            d->m_paramUpdateThread->wait();
            delete d->m_paramUpdateThread;
            d->m_paramUpdateThread = nullptr;
        }
        if (d->m_autoUpdateThread) {
            d->m_autoUpdateThread->setRunFlag(false);
            d->m_autoUpdateThread->wait();
            delete d->m_autoUpdateThread;
            d->m_autoUpdateThread = nullptr;
        }
        delete d->m_accessThread;
        d->m_accessThread = nullptr;
    }
    QMutexLocker lock(&d->m_multiCfgMutex);
    d->m_multiCfg.reset();
}

CRvDevicePtr CRvDevice::self()
{
    return weak_from_this().lock();
}

void CRvDevice::report(EN_MESSAGE_TYPE code)
{
    emit device_status_changed(code, self());
}

void CRvDevice::setOnlineState()
{
    std::lock_guard<std::mutex> lock(cd()->m_connectArgMutex);
    cd()->m_lastConnectArg.state = eOnLine;
}

void CRvDevice::setDevice(const ICameraPtr& camera)
{
    {
        // The write lock covers the replacement of the camera objects; the
        // layer's attach below reads through the read lock, which a holder of
        // the write lock cannot take.
        QWriteLocker lock(&cd()->m_cameraLock);
        if (cd()->m_ptrDevice) {
            const char* key = cd()->m_ptrDevice->getKey();
            LOG_AT(PELLOR_LEVEL_INFO, "device disconnect. [%s]", key ? key : "");
            d->m_statistic.reset();
            subscribeCameraEvents(false);
            {
                std::lock_guard<std::mutex> streamLock(cd()->m_streamMutex);
                cd()->m_streamSource.reset();
            }
            if (cd()->m_ptrDevice->isConnected())
                cd()->m_ptrDevice->disconnect();
        }
        cd()->m_ptrDevice = camera;
        const char* key = camera ? camera->getKey() : nullptr;
        cd()->internalPtr = camera ? CInternalSystem::getInstance().getCameraPtr(key ? key : "") : CInternalCameraPtr();
        cd()->m_weakCamera = cd()->internalPtr;
    }
    attachCamera(camera);
    LOG_AT(PELLOR_LEVEL_INFO, "CRvDevice setCamera. m_ptrDevice=%p internalPtr=%p", static_cast<void*>(cd()->m_ptrDevice.get()),
             static_cast<void*>(cd()->internalPtr.get()));
}

bool CRvDevice::openDevice(bool synchronous)
{
    setOnlineState();
    if (d->m_connectThread->isRunning())
        return false;
    const QByteArray key = getCameraKey().toLocal8Bit();
    LOG_INFO("begin to openDevice. [%s]", key.constData());
    cd()->m_connecting = true;
    d->m_lostNotice = false;
    setConnectError(QString());
    bool result = false;
    const ICameraPtr camera = getCamera();
    // Under an address space limit, a reader is connected only while the rest
    // leaves room for all it will take beside what the readers admitted before it
    // (their streams still to start) will.
    const bool room = d->m_addressSpace.reserve();
    if (synchronous) {
        emit deviceConnect(EN_MSG_OPEN_BEGIN, self());
        if (!room) {
            refuseConnect(camera, "the address space limit leaves no room");
            return false;
        }
        bool connected = false;
        try {
            const tavrin::CatchAllocationFailure caught;
            connected = camera && camera->connect(2);
            if (!connected)
                setConnectError(camera ? lastSdkErrorText() : QString());
        } catch (const std::exception& e) {
            // No memory or thread for the connection: this reader is refused, not the program.
            refuseConnect(camera, e.what());
            return false;
        }
        onDeviceConnect(connected);
        result = connected && isConnected();
    } else {
        report(EN_MSG_OPEN_BEGIN);
        d->m_connectThread->setCamera(camera, CDeviceConnectThread::Connect);
        if (!room)
            refuseConnect(camera, "the address space limit leaves no room");
        else if (!tavrin::startThread(*d->m_connectThread))
            refuseConnect(camera, "no connect thread");
    }
    LOG_INFO("end to openDevice. [%s]", key.constData());
    return result;
}

void CRvDevice::stopPollingThreads()
{
    // Both pointers leave under the lock: the GUI thread takes their results under it.
    CParamUpdateThread* thread = nullptr;
    AutoUpdateThread* autoThread = nullptr;
    {
        QMutexLocker lock(&d->m_paramThreadMutex);
        std::swap(thread, d->m_paramUpdateThread);
        std::swap(autoThread, d->m_autoUpdateThread);
    }
    if (autoThread) {
        autoThread->setRunFlag(false);
        autoThread->wait();
        delete autoThread;
    }
    if (thread) {
        thread->setRunFlag(false);
        thread->wait();
        delete thread;
    }
}

void CRvDevice::onDeviceConnect(bool connected)
{
    {
        QMutexLocker lock(&d->m_deviceLock);
        if (!connected) {
            cd()->m_connecting = false;
            d->m_addressSpace.release();
            report(EN_MSG_CONNECT_FAILED);
            return;
        }
        // The connect's outcome comes queued: a close may have ended the connection since
        // (its end was told), or the program quits. Nothing is set up, nothing asked of the
        // reader; a connection still open is closed again.
        const ICameraPtr camera = getCamera();
        const bool quitting = CDeviceManager::isQuitting();
        if (quitting || !camera || !camera->isConnected()) {
            LOG_INFO("connect of [%s] ended after %s: not set up", getCameraKey().toLocal8Bit().constData(),
                     quitting ? "the quit began" : "its close");
            if (camera && camera->isConnected())
                camera->disconnect();
            cd()->m_connecting = false;
            d->m_addressSpace.release();
            return;
        }
        if (d->m_paramUpdateThread || d->m_autoUpdateThread) {
            // Threads of an earlier connection are still there: end them so this
            // connect can complete instead of leaving the device "connecting".
            LOG_ERROR("onDeviceConnect get some error");
            stopPollingThreads();
        }
        // A new model each connect, made by its attachment (none without one).
        setMultiCfgManager(nullptr, nullptr);
        d->m_transfer = CRvDevicePrivate::NoTransfer;
        cd()->m_connecting = false;
        cd()->m_closing = false;
        // Memory or a thread the connection cannot get refuses this reader only.
        const char* refused = nullptr;
        try {
            const tavrin::CatchAllocationFailure caught;
            onDeviceConnected();
            // Only now, subscribed: the reader sends events as soon as its channel opens.
            if (writeReg(kRegMessageChannel, 1) != 0)
                LOG_ERROR("open message channel fail.");
            {
                QMutexLocker threadLock(&d->m_paramThreadMutex);
                d->m_paramUpdateThread = new CParamUpdateThread();
                d->m_autoUpdateThread = new AutoUpdateThread();
            }
            d->m_autoUpdateThread->setTiming(d->m_autoCycleMs, d->m_autoIdleMs);
            connect(d->m_paramUpdateThread, &CParamUpdateThread::device_param_update, this,
                    &CRvDevice::on_device_param_update, Qt::QueuedConnection);
            connect(d->m_autoUpdateThread, &AutoUpdateThread::device_param_update, this,
                    &CRvDevice::on_device_param_update, Qt::QueuedConnection);
            d->m_captureImage.start();
            d->m_paramUpdateThread->setDevice(this);
            d->m_paramUpdateThread->addExclusions(getChunkPropertyNames());
            d->m_autoUpdateThread->setDevice(this);
            if (!tavrin::startThread(*d->m_paramUpdateThread, QThread::HighestPriority) ||
                !tavrin::startThread(*d->m_autoUpdateThread))
                refused = "no polling thread";
        } catch (const std::exception& e) {
            refused = "no memory";
            LOG_AT(PELLOR_LEVEL_ERROR, "connect: %s", e.what());
        }
        if (refused) {
            lock.unlock();
            refuseConnect(getCamera(), refused);
            return;
        }
    }
    // Without the lock: an attachment may close the device (its close then reports).
    // Reported once every attachment is told, which a round already telling them of
    // this device's close (a reopen inside a detach) puts after that round.
    CDeviceAttachments::instance().connected(*this, [this] {
        if (!isConnected() || isClosing())
            return;
        emit CSignalCenter::instance()->sigCameraConnect(this);
        report(EN_MSG_CONNECTED);
    });
}

void CRvDevice::refuseConnect(const ICameraPtr& camera, const char* why)
{
    const QByteArray key = getCameraKey().toLocal8Bit();
    LOG_AT(PELLOR_LEVEL_ERROR, "connect refused: %s. [%s]", why, key.constData());
    try {
        QMutexLocker lock(&d->m_deviceLock);
        d->m_captureImage.stop();
        stopPollingThreads();
        if (camera && camera->isConnected()) {
            writeReg(kRegMessageChannel, 0);
            camera->disconnect();
        }
        onDeviceDisconnected();
    } catch (const std::exception& e) {
        LOG_AT(PELLOR_LEVEL_ERROR, "connect refused, clean-up: %s. [%s]", e.what(), key.constData());
    }
    cd()->m_connecting = false;
    cd()->m_closing = false;
    d->m_addressSpace.release();
    setConnectError(tavrin::noResourcesText(tr("the connection")));
    report(EN_MSG_CONNECT_FAILED);
}

bool CRvDevice::closeDevice(bool synchronous)
{
    if (synchronous)
        return closeHere(false);
    // Asked before the device lock: a close running on the connect thread holds it.
    if (!d->m_connectThread || d->m_connectThread->isRunning() || isClosing())
        return false;
    LOG_AT(PELLOR_LEVEL_INFO, "close of [%s] handed to its connect thread",
           getCameraKey().toLocal8Bit().constData());
    cd()->m_closing = true;
    d->m_connectThread->setCloseWork([this] {
        EN_MESSAGE_TYPE code = EN_MSG_DISCONNECTED;
        return closeHere(true, &code) ? int(code) : -1;
    });
    if (!tavrin::startThread(*d->m_connectThread)) {
        // No thread for the close: it is done here.
        return closeHere(false);
    }
    return true;
}

bool CRvDevice::closeHere(bool ownWorker, EN_MESSAGE_TYPE* deferredReport)
{
    bool ended = false;
    EN_MESSAGE_TYPE endCode = EN_MSG_DISCONNECTED;
    {
        QMutexLocker lock(&d->m_deviceLock);
        if (!d->m_connectThread || (!ownWorker && d->m_connectThread->isRunning()))
            return false;
        const QByteArray key = getCameraKey().toLocal8Bit();
        LOG_AT(PELLOR_LEVEL_INFO, "begin to closeDevice. [%s]", key.constData());
        cd()->m_closing = true;
        if (isOnline()) {
            // Nothing is written to a reader whose connection has ended already.
            if (isConnected()) {
                // A transfer whose end the window leaves to the close (the program quits).
                endParamTransfer();
                if (writeReg(kRegMessageChannel, 0) != 0)
                    LOG_ERROR("close message channel fail.");
            }
            report(EN_MSG_CLOSE_BEGIN);
        }
        if (stopStreamGuarded())
            report(EN_MSG_STREAM_STOPPED);
        d->m_captureImage.stop();
        subscribeCameraEvents(false);
        stopPollingThreads();
        if (const ICameraPtr camera = getCamera())
            camera->disconnect();
        d->m_addressSpace.release();
        if (isOnline()) {
            endConnection();
        } else {
            cd()->m_closing = false;
            endCode = EN_MSG_CLOSED_OFFLINE;
        }
        ended = true;
        LOG_AT(PELLOR_LEVEL_INFO, "end to closeDevice. [%s]", key.constData());
    }
    if (ended && deferredReport)
        *deferredReport = endCode;
    else if (ended)
        reportClosed(endCode);
    return true;
}

void CRvDevice::openParamTransfer(bool restoreMainSwitch)
{
    d->m_transfer = restoreMainSwitch ? CRvDevicePrivate::TransferRestoringSwitch : CRvDevicePrivate::Transfer;
}

void CRvDevice::setParamTransferRestore(bool restoreMainSwitch)
{
    int open = d->m_transfer.load();
    while (open != CRvDevicePrivate::NoTransfer &&
           !d->m_transfer.compare_exchange_weak(open, restoreMainSwitch ? CRvDevicePrivate::TransferRestoringSwitch
                                                                        : CRvDevicePrivate::Transfer)) {
    }
}

bool CRvDevice::endParamTransfer()
{
    const int open = d->m_transfer.exchange(CRvDevicePrivate::NoTransfer);
    if (open == CRvDevicePrivate::NoTransfer)
        return false;
    writeReg(kTransferRegister, 0);
    if (open == CRvDevicePrivate::TransferRestoringSwitch)
        setParamBoolValue("MainSwitchEnable", true);
    return true;
}

void CRvDevice::onDeviceDisConnect(bool)
{
    d->m_connectThread->wait();
    {
        QMutexLocker lock(&d->m_deviceLock);
        endConnection();
    }
    reportClosed(EN_MSG_DISCONNECTED);
}

void CRvDevice::endConnection()
{
    d->m_addressSpace.release();
    onDeviceDisconnected();
    cd()->m_closing = false;
    cd()->m_accessStatus = 254;
    refreshAccessPermission();
}

void CRvDevice::reportClosed(EN_MESSAGE_TYPE code)
{
    // Without the lock: an attachment may open the device again (its open then reports).
    report(code);
    CDeviceAttachments::instance().disconnected(*this);
}

void CRvDevice::setConnectError(const QString& text)
{
    QMutexLocker lock(&d->m_connectErrorLock);
    d->m_connectError = text;
}

QString CRvDevice::connectError() const
{
    QMutexLocker lock(&d->m_connectErrorLock);
    return d->m_connectError;
}

void CRvDevice::onDeviceStatus(const SConnectArg& arg)
{
    CCameraDevice::onDeviceStatus(arg);
    if (arg.state == eOffLine) {
        // Gone while open (its polling threads run from connect to close) and not being
        // closed by the user: the closing message tells the user.
        bool open = false;
        {
            QMutexLocker threadLock(&d->m_paramThreadMutex);
            open = d->m_paramUpdateThread != nullptr;
        }
        if (open && !cd()->m_closing)
            d->m_lostNotice = true;
        LOG_AT(PELLOR_LEVEL_INFO, "Device offline.Device Key[%s]", getCameraKey().toLocal8Bit().constData());
        closeDevice(true);
    }
}

void CRvDevice::onParamUpdateArg(const SParamUpdataArg& arg)
{
    CCameraDevice::onParamUpdateArg(arg);
    // Not the device lock: a close holding it may wait for this SDK thread.
    QMutexLocker lock(&d->m_paramThreadMutex);
    if (!d->m_paramUpdateThread)
        return;
    const QString key = getCameraKey();
    for (const CString& name : arg.paramNames)
        d->m_paramUpdateThread->addParam(QString::fromLocal8Bit(name.c_str()), key);
}

void CRvDevice::onStreamArg(const SStreamArg& arg)
{
    emit device_stream_event(arg, getCameraKey());
}

void CRvDevice::onMsgChannelArg(const SMsgChannelArg& arg)
{
    emit device_msg_channel(TMsgEventArg::fromSdk(arg), getCameraKey());
}

void CRvDevice::countStream(bool open)
{
    if (open) {
        if (!d->m_streamCounted.exchange(true))
            framepool::streamOpened();
    } else if (d->m_streamCounted.exchange(false)) {
        framepool::streamClosed();
    }
}

CRvDevice::EStreamStart CRvDevice::openStreamForStart(const uint64_t* epoch)
{
    std::lock_guard<std::mutex> lock(d->m_streamStateMutex);
    // A start that meets a close gives way to it, and a background start a stop asked after it.
    if (isClosing()) {
        LOG_AT(PELLOR_LEVEL_INFO, "open stream skipped: the device is closing. [%s]",
               getCameraKey().toLocal8Bit().constData());
        return EStreamStart::Cancelled;
    }
    if (epoch && *epoch != d->m_stopEpoch.load())
        return EStreamStart::Cancelled;
    if (d->m_captureImage.isRunning()) {
        d->m_addressSpace.release();
        return EStreamStart::AlreadyOpen;
    }
    bool opened = false;
    try {
        const tavrin::CatchAllocationFailure caught;
        // What this reader was promised at its connect counts as room; the others' does not.
        if (d->m_addressSpace.left() < tavrin::kStreamAddressSpace)
            throw std::bad_alloc();
        opened = openStream();
    } catch (const std::exception& e) {
        // No memory or thread for the stream: this reader's start is refused.
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: %s. [%s]", e.what(), getCameraKey().toLocal8Bit().constData());
        closeStream();
        setStreamError(tavrin::noResourcesText(tr("the image stream")));
    }
    // Started or refused, the stream's memory is now counted as the process's own.
    d->m_addressSpace.release();
    if (!opened)
        return EStreamStart::Failed;
    countStream(true);
    d->m_captureImage.setRunning();
    return EStreamStart::Opened;
}

int CRvDevice::runBackgroundStart(uint64_t epoch)
{
    std::function<void()> gate;
    {
        std::lock_guard<std::mutex> lock(d->m_gateMutex);
        gate = d->m_startGate;
    }
    if (gate)
        gate();
    const EStreamStart outcome = openStreamForStart(&epoch);
    d->m_startOutcomeQueued = true; // until the outcome is emitted on the device's thread
    d->m_startPending = false;
    return int(outcome);
}

void CRvDevice::setBackgroundStartGate(std::function<void()> gate)
{
    std::lock_guard<std::mutex> lock(d->m_gateMutex);
    d->m_startGate = std::move(gate);
}

bool CRvDevice::startStream()
{
    const EStreamStart outcome = openStreamForStart(nullptr);
    d->m_startAnnounced = false; // an announced start made here
    if (!d->m_startThread || !d->m_startThread->isRunning())
        d->m_startPending = false;
    switch (outcome) {
    case EStreamStart::Opened:
        report(EN_MSG_STREAM_STARTED);
        return true;
    case EStreamStart::AlreadyOpen:
        return true;
    default:
        return false;
    }
}

bool CRvDevice::startStreamInBackground()
{
    // An announced start is this one, or one running already.
    d->m_startAnnounced = false;
    // Asked while a stop runs: the start follows its end.
    if (d->m_stopping && d->m_startThread) {
        d->m_startAfterStop = true;
        d->m_startPending = true;
        return true;
    }
    if (!d->m_startThread || d->m_startThread->isRunning())
        return false;
    d->m_startThread->setEpoch(d->m_stopEpoch.load());
    d->m_startPending = true;
    if (!tavrin::startThread(*d->m_startThread)) {
        // Told as a refused start, on this object's thread like every outcome.
        d->m_startPending = false;
        setStreamError(tavrin::noResourcesText(tr("the image stream")));
        d->m_startOutcomeQueued = true;
        QMetaObject::invokeMethod(d->m_startThread, "streamOpened", Qt::QueuedConnection,
                                  Q_ARG(int, int(EStreamStart::Failed)));
    }
    return true;
}

void CRvDevice::stopStream()
{
    if (stopStreamGuarded())
        report(EN_MSG_STREAM_STOPPED);
}

bool CRvDevice::stopStreamInBackground()
{
    if (!d->m_stopThread || isClosing())
        return false;
    if (d->m_stopping) {
        // The stop under way ends the stream; a start asked after it no longer follows.
        if (d->m_startAfterStop.exchange(false))
            d->m_startPending = false;
        return false;
    }
    d->m_stopping = true;
    // Counted now, without the stream-state lock (a stop under way holds it): a
    // background start asked before this stop gives way, one asked after it follows.
    ++d->m_stopEpoch;
    if (tavrin::startThread(*d->m_stopThread))
        return true;
    // No thread for the stop: it is done here.
    d->m_stopping = false;
    runBackgroundStop();
    return false;
}

void CRvDevice::runBackgroundStop()
{
    if (stopStreamGuarded(true))
        report(EN_MSG_STREAM_STOPPED);
}

bool CRvDevice::isStreamStopping() const
{
    return d->m_stopping;
}

void CRvDevice::setStreamStopGate(std::function<void()> gate)
{
    std::lock_guard<std::mutex> lock(d->m_gateMutex);
    d->m_stopGate = std::move(gate);
}

bool CRvDevice::stopStreamGuarded(bool counted)
{
    std::lock_guard<std::mutex> lock(d->m_streamStateMutex);
    if (!counted)
        ++d->m_stopEpoch;
    d->m_startAnnounced = false; // an announced start that a stop or close overtook
    if (!d->m_startThread || !d->m_startThread->isRunning())
        d->m_startPending = false;
    d->m_captureImage.clearRunning();
    const bool stopped = closeStream();
    std::function<void()> gate;
    {
        std::lock_guard<std::mutex> gateLock(d->m_gateMutex);
        gate = d->m_stopGate;
    }
    if (gate)
        gate();
    countStream(false);
    return stopped;
}

bool CRvDevice::isStreamOpened() const
{
    return d->m_captureImage.isRunning();
}

void CRvDevice::setDisplayRate(int fps)
{
    d->m_displayCounter.setInterval(fps);
}

bool CRvDevice::getStreamStatistic(QString& acquisitionRate, QString& displayRate, int64_t& frameCount,
                                   QString& bandwidth)
{
    return d->m_statistic.getStatistics(acquisitionRate, displayRate, frameCount, bandwidth);
}

void CRvDevice::refreshAccessPermission()
{
    QReadLocker lock(&cd()->m_cameraLock);
    if (!cd()->m_ptrDevice) {
        LOG_ERROR("refreshAccessPermission get camera fail");
        return;
    }
    d->m_accessThread->RefreshAccessStatus(cd()->m_ptrDevice);
}

int CRvDevice::getAccessPermission()
{
    refreshAccessPermission();
    return cd()->m_accessStatus;
}

void CRvDevice::onRefreshAccessStatusFinished(CInternalGigECameraInfo::ECameraAccessPermission eAccessStatus)
{
    onRefreshAccessStatusFinished(static_cast<int>(eAccessStatus));
}

void CRvDevice::onRefreshAccessStatusFinished(int accessCode)
{
    if (accessCode == cd()->m_accessStatus)
        return;
    cd()->m_accessStatus = accessCode;
    report(EN_MSG_ACCESS_CHANGED);
}

int CRvDevice::commandState(const QString& name)
{
    if (!ParamPolling::hasCompletionRegister(name))
        return -1;
    uint32_t value = 0;
    if (readCommondComplete(name, value) != 0)
        return -1;
    return static_cast<int>(value);
}

int CRvDevice::checkCommandRunning(const QString& command, QString& message)
{
    if (commandState(command) == -1) {
        message = tr("Smart camera unsupport this function!");
        return -1;
    }
    static const char* const kCommands[] = {"AutoTune", "AutoLight", "CodeTrain", "AutoFocus", "AddCodeTrain"};
    int states[5];
    for (int i = 0; i < 5; ++i)
        states[i] = commandState(QLatin1String(kCommands[i]));
    for (int i = 0; i < 5; ++i) {
        if (states[i] != 1)
            continue;
        switch (i) {
        case 0: message = tr("AutoTune is going!"); break;
        case 1: message = tr("AutoLight is going!"); break;
        case 2: message = tr("CodeTrain is going!"); break;
        case 3: message = tr("AutoFocus is going!"); break;
        default: message = tr("AddCodeTrain is going!"); break;
        }
        return i + 1;
    }
    return 0;
}

Corvan::Memory::TSharedPtr<CMultiCfgManager> CRvDevice::getMultiCfgManager()
{
    QMutexLocker lock(&d->m_multiCfgMutex);
    return d->m_multiCfg;
}

void CRvDevice::setMultiCfgManager(Corvan::Memory::TSharedPtr<CMultiCfgManager> model, std::function<bool()> loaded)
{
    QMutexLocker lock(&d->m_multiCfgMutex);
    d->m_multiCfg = std::move(model);
    d->m_multiCfgLoaded = d->m_multiCfg ? std::move(loaded) : std::function<bool()>();
}

bool CRvDevice::isMultiConfigLoaded()
{
    std::function<bool()> loaded;
    {
        QMutexLocker lock(&d->m_multiCfgMutex);
        loaded = d->m_multiCfgLoaded;
    }
    return loaded && loaded();
}

void CRvDevice::startParamUpdateThread()
{
    // Under the lock a close holds while it ends the thread: a close that has begun gets
    // no new poll of the reader, one still to come stops and joins this one.
    QMutexLocker lock(&d->m_deviceLock);
    if (!d->m_paramUpdateThread || d->m_paramUpdateThread->isRunning() || isClosing())
        return;
    d->m_paramUpdateThread->setRunFlag(true);
    if (!tavrin::startThread(*d->m_paramUpdateThread, QThread::HighestPriority))
        LOG_AT(PELLOR_LEVEL_ERROR, "the parameter update thread could not start. [%s]",
               getCameraKey().toLocal8Bit().constData());
}

void CRvDevice::stopParamUpdateThread()
{
    // As the close does: the thread stays while the wait for it runs.
    QMutexLocker lock(&d->m_deviceLock);
    if (!d->m_paramUpdateThread || !d->m_paramUpdateThread->isRunning())
        return;
    d->m_paramUpdateThread->setRunFlag(false);
    d->m_paramUpdateThread->wait();
}

void CRvDevice::on_device_param_update(bool isAuto)
{
    QList<updateParamItemPtr> items;
    {
        // A reconnect may end and delete the threads on the camera's event thread.
        QMutexLocker lock(&d->m_paramThreadMutex);
        if (isAuto) {
            if (d->m_autoUpdateThread)
                items = d->m_autoUpdateThread->takeResults();
        } else if (d->m_paramUpdateThread) {
            items = d->m_paramUpdateThread->takeResults();
        }
    }
    for (const updateParamItemPtr& item : items)
        if (item)
            emit device_param_update(item);
}

void CRvDevice::reportWriteError(const QString& name)
{
    QString text = tr("Set parameter failed!");
    uint32_t reason = 0;
    if (readReg(kRegWriteErrorReason, reason) == 0) {
        if (reason == 0x10101)
            text = tr("MultiConfig Switch is in progress, operation failed!");
        else if (reason == 0x10201)
            text = tr("MotionDetect is in progress, operation failed!");
    }
    emit device_param_wrerr_event(SParamWRErrArg{name, text}, self());
}

CRvDevice::EOpenRefusal CRvDevice::openRefusal() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return EOpenRefusal::None; // nothing known: the open itself reports
    Corvan::Infra::CString text;
    if (camera->getType() == eTypeGigE) {
        if (CInternalGigECameraInfo(camera).getIpconfig(text) && text == "Invalid On This Interface")
            return EOpenRefusal::AddressInvalid;
        return EOpenRefusal::None;
    }
    if (camera->getType() != eTypeUsb3)
        return EOpenRefusal::None;
    const CInternalUsbCameraInfo info(camera);
    if (!info.getDriverValid(text) || text != "True")
        return EOpenRefusal::UsbDriverMissing;
    Corvan::Infra::TVector<Corvan::Infra::CString> supported;
    if (!info.getSpeedType(text) || !info.getSpeedSupportType(supported)
        || std::find(supported.begin(), supported.end(), text) == supported.end())
        return EOpenRefusal::UsbPortIncompatible;
    return EOpenRefusal::None;
}

bool CRvDevice::isConfigSaved()
{
    return d->m_configSave.isSaved();
}

void CRvDevice::setConfigSaved(bool saved)
{
    d->m_configSave.setSaved(saved);
}

void CRvDevice::noteBeforeWrite(const char* name, bool command)
{
    d->m_configSave.noteBeforeWrite(name ? name : "", command);
}

bool CRvDevice::afterWrite(const char* name, bool result)
{
    if (!result)
        reportWriteError(QString::fromLocal8Bit(name ? name : ""));
    return result;
}

bool CRvDevice::setParamIntValue(const char* name, int64_t value)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamIntValue(name, value));
}

bool CRvDevice::setParamEnumValue(const char* name, const QString& symbol)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamEnumValue(name, symbol));
}

bool CRvDevice::setParamEnumValue(const char* name, uint64_t value)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamEnumValue(name, value));
}

bool CRvDevice::setParamBoolValue(const char* name, bool value)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamBoolValue(name, value));
}

bool CRvDevice::setParamCmdValue(const char* name)
{
    noteBeforeWrite(name, true);
    const bool result = CCameraDevice::setParamCmdValue(name);
    if (!result && name && QLatin1String(name) == QLatin1String("DeviceReset")) {
        LOG_ERROR("device reset return fail.");
        return result;
    }
    return afterWrite(name, result);
}

bool CRvDevice::setParamStringValue(const char* name, const QString& value)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamStringValue(name, value));
}

bool CRvDevice::setParamDoubleValue(const char* name, double value)
{
    noteBeforeWrite(name, false);
    return afterWrite(name, CCameraDevice::setParamDoubleValue(name, value));
}

// --- frame listener

void CRvDevice::resetStatistic()
{
    d->m_statistic.reset();
}

void CRvDevice::increaseReceivedBytes(uint32_t bytes)
{
    d->m_statistic.addFrameBytes(bytes);
}

void CRvDevice::increaseIncompleteFrames()
{
    d->m_statistic.addIncompleteFrame();
}

void CRvDevice::setStreamTotals(uint64_t receivedBytes, uint64_t lostFrames)
{
    d->m_statistic.setStreamTotals(receivedBytes, lostFrames);
}

void CRvDevice::setStreamStatusText(const QString& text)
{
    d->m_statistic.setStatusText(text);
}

void CRvDevice::setStreamStatusValue(uint64_t value)
{
    d->m_statistic.setStatusValue(value);
}

void CRvDevice::onFrameArrived(const SFrameInfo& info, CFrameChunkData* record)
{
    CQtHybridFramePtr frame(new CQtHybridFrame(info));
    frame->setUserData(record, &releaseRecord);
    const bool show = isTimeToDisplay(static_cast<int64_t>(info.nTimeStamp));
    emit newFrame(frame, show);
}

bool CRvDevice::isTimeToDisplay(int64_t)
{
    return d->m_displayCounter.isTimeToDisplay();
}

void CRvDevice::signalProjectRunResultProc(CFrameChunkData* record)
{
    if (!record)
        return;
    AlgResultSptr result;
    makeAlgorithmResult(result, *record);
    emit signalAlgorithmResultsReceived(result, getCameraKey());
}

void CRvDevice::onGrabComplete()
{
    emit completeGrab();
}

bool CRvDevice::isUseCameraTime()
{
    if (d->m_useCameraTime)
        return d->m_useCameraTime();
    CConfiguration* config = CConfiguration::instance();
    return config && config->isUseCameraTimeEnable();
}


void CRvDevice::onNewFrameDisplayed()
{
    emit increaseVistrel();
}

// --- accessors

bool CRvDevice::isStreamStarting() const
{
    return d->m_startAnnounced.load() || d->m_startPending.load() || d->m_startOutcomeQueued.load();
}

void CRvDevice::announceStreamStart(bool coming)
{
    // Its own flag: an announcement withdrawn never hides a start asked meanwhile.
    d->m_startAnnounced = coming;
}

StreamStatistic::SHealth CRvDevice::streamHealth()
{
    return d->m_statistic.health();
}

bool CRvDevice::takeLostNotice()
{
    return d->m_lostNotice.exchange(false);
}

StreamStatistic& CRvDevice::streamStatistic()
{
    return d->m_statistic;
}

CDisplayCounter& CRvDevice::displayCounter()
{
    return d->m_displayCounter;
}

CCaptureImage& CRvDevice::captureImage()
{
    return d->m_captureImage;
}

CParamUpdateThread* CRvDevice::paramUpdateThread() const
{
    return d->m_paramUpdateThread;
}

AutoUpdateThread* CRvDevice::autoUpdateThread() const
{
    return d->m_autoUpdateThread;
}

AccessStatusThread* CRvDevice::accessThread() const
{
    return d->m_accessThread;
}

CDeviceConnectThread* CRvDevice::connectThread() const
{
    return d->m_connectThread;
}

void CRvDevice::setAutoUpdateTiming(int cycleMs, int idleMs)
{
    d->m_autoCycleMs = cycleMs;
    d->m_autoIdleMs = idleMs;
}

void CRvDevice::setUseCameraTimeSource(std::function<bool()> source)
{
    d->m_useCameraTime = std::move(source);
}
