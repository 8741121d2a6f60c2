#include "LogicProcessor/Acquisition/DeviceManager.h"

#include "LogicProcessor/Acquisition/FramePoolBudget.h"

#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "Pellor.h"
#include "ProcessMemory.h"
#include "Utils/ThreadStart.h"
#include "UsableCpus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <thread>
#include <vector>

using namespace Corvan::GenICam;

namespace {

QMutex g_instanceLock;
CDeviceManager* g_instance = nullptr;
std::atomic<bool> g_quitting{false};
std::atomic<int> g_quitDeadlineMs{5000};
// Monotonic start of the closing, in ms; -1 while the program is not ending.
std::atomic<qint64> g_quitStartMs{-1};

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    static const bool started = (clock.start(), true);
    Q_UNUSED(started);
    return clock.elapsed();
}

void registerMessageMetaTypes()
{
    qRegisterMetaType<EN_MESSAGE_TYPE>("EN_MESSAGE_TYPE");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    qRegisterMetaType<SParamUpdataArg>("Corvan::GenICam::SParamUpdataArg");
    qRegisterMetaType<SStreamArg>("Corvan::GenICam::SStreamArg");
    qRegisterMetaType<TMsgEventArg>("TMsgEventArg");
    qRegisterMetaType<AlgResultSptr>("AlgResultSptr");
    qRegisterMetaType<SParamWRErrArg>("SParamWRErrArg");
    qRegisterMetaType<updateParamItemPtr>("updateParamItemPtr");
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
}

} // namespace

// ---------------------------------------------------------------- CConnectAllThread

CConnectAllThread* CConnectAllThread::instance()
{
    static CConnectAllThread thread;
    return &thread;
}

CConnectAllThread::ESkipReason CConnectAllThread::skipReason(CRvDevice& device)
{
    const int access = device.accessPermission();
    if (access != 0) {
        if (device.getCameraType() != 1)
            return ESkipReason::NotGigE;
        return access < 0 || access >= 254 ? ESkipReason::AccessUnknown : ESkipReason::InUse;
    }
    switch (device.openRefusal()) {
    case CRvDevice::EOpenRefusal::AddressInvalid: return ESkipReason::AddressInvalid;
    case CRvDevice::EOpenRefusal::UsbDriverMissing: return ESkipReason::UsbDriverMissing;
    case CRvDevice::EOpenRefusal::UsbPortIncompatible: return ESkipReason::UsbPortIncompatible;
    case CRvDevice::EOpenRefusal::None: break;
    }
    return ESkipReason::None;
}

const char* CConnectAllThread::skipReasonText(ESkipReason reason)
{
    switch (reason) {
    case ESkipReason::InUse: return "in use by another application";
    case ESkipReason::AccessUnknown: return "its access status is unknown (no answer to discovery)";
    case ESkipReason::NotGigE: return "not a GigE reader (open it from its row)";
    case ESkipReason::AddressInvalid: return "its IP address does not fit the network interface";
    case ESkipReason::UsbDriverMissing: return "the USB3 driver is not installed or not working";
    case ESkipReason::UsbPortIncompatible: return "the USB port does not suit the reader";
    case ESkipReason::None: break;
    }
    return "";
}

void CConnectAllThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CConnectAllThread run begin id = %d", int(thread_id()));
    emit connectAllBegin();
    CDeviceManager* manager = CDeviceManager::instance();
    const QMap<QString, CRvDevicePtr> devices = manager->getDeviceMap();
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        // No reader is opened once the program quits (its readers are closing).
        if (CDeviceManager::isQuitting())
            break;
        // The map's device of the key now: one a discovery pass replaced while the
        // connects ran is no longer heard by the window.
        const CRvDevicePtr device = manager->getDevice(it.key());
        if (!device || device->isConnected())
            continue;
        const QByteArray key = it.key().toUtf8();
        // Every reader left closed is named with its reason; the rule of a row's own
        // connect holds here too.
        const ESkipReason reason = skipReason(*device);
        if (reason != ESkipReason::None) {
            LOG_AT(PELLOR_LEVEL_WARN, "[WARN] Connect all skips %s: %s", key.constData(), skipReasonText(reason));
            emit connectDeviceSkipped(device, int(reason));
            continue;
        }
        LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CConnectAllThread connect begin id = %s", key.constData());
        bool result = false;
        try {
            const tavrin::CatchAllocationFailure caught;
            result = device->openDevice(true);
        } catch (const std::exception& e) {
            // The open refuses a reader it cannot give memory or threads; anything
            // else thrown ends that reader's connect, not the others'.
            LOG_AT(PELLOR_LEVEL_ERROR, "[THREAD] CConnectAllThread connect %s: %s", key.constData(), e.what());
        }
        LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CConnectAllThread connect end id = %s", key.constData());
        manager->setPlayDeviceKey(device->getDeviceTag());
        emit connectDeviceFinished(device, result);
    }
    emit connectAllFinished(m_tag.load());
    LOG_AT(PELLOR_LEVEL_INFO, "CConnectAllThread run end");
}

// ------------------------------------------------------------- CDisconnectAllThread

CDisconnectAllThread* CDisconnectAllThread::instance()
{
    static CDisconnectAllThread thread;
    return &thread;
}

void CDisconnectAllThread::closeTogether(const QList<CRvDevicePtr>& devices)
{
    // Each close waits on its reader (stream, polling threads, the control channel):
    // they run side by side, as many at once as the process has CPUs, all joined.
    // Every stream stops first: the frames still coming in for readers not yet
    // closed would take the CPUs the closes need.
    // A worker out of streams to stop turns to the closes, of the readers stopped first:
    // a reader whose stop does not return holds its own worker (and its close) only.
    enum : int { Stopping = 1, Stopped = 2, Closing = 3 };
    const int workers = std::min(int(devices.size()), tavrin::usableCpuCount());
    std::vector<std::atomic<int>> state(std::size_t(devices.size()));
    std::atomic<int> nextStop{0};
    const auto claim = [&state](int i, int from) {
        int expected = from;
        return state[std::size_t(i)].compare_exchange_strong(expected, Closing);
    };
    const auto work = [&devices, &state, &nextStop, &claim] {
        for (int i = nextStop++; i < devices.size(); i = nextStop++) {
            state[std::size_t(i)] = Stopping;
            devices.at(i)->stopStream();
            int expected = Stopping;
            state[std::size_t(i)].compare_exchange_strong(expected, Stopped);
        }
        // Then any left: a stop still under way, whose close waits for it.
        for (const int from : {int(Stopped), int(Stopping)})
            for (int i = 0; i < devices.size(); ++i)
                if (claim(i, from))
                    devices.at(i)->closeDevice(true);
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(std::size_t(std::max(0, workers - 1)));
        for (int i = 1; i < workers; ++i)
            threads.emplace_back(work);
    } catch (const std::exception& e) {
        // Fewer helpers (none at worst): this thread does the rest.
        LOG_AT(PELLOR_LEVEL_WARN, "closing readers with %d threads: %s", int(threads.size()) + 1, e.what());
    }
    work();
    for (std::thread& t : threads)
        t.join();
}

void CDisconnectAllThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDisconnectAllThread run begin id = %d", int(thread_id()));
    closeAll();
    LOG_AT(PELLOR_LEVEL_INFO, "CDisconnectAllThread run end");
}

void CDisconnectAllThread::closeAll()
{
    emit closeAllBegin();
    CDeviceManager* manager = CDeviceManager::instance();
    const QMap<QString, CRvDevicePtr> devices = manager->getDeviceMap();
    QList<CRvDevicePtr> connected;
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        const CRvDevicePtr& device = it.value();
        if (!device || !device->isConnected())
            continue;
        manager->clearPlayDeviceKey(device->getDeviceTag());
        connected << device;
    }
    closeTogether(connected);

    QElapsedTimer timer;
    timer.start();
    const unsigned step = unsigned(m_stepMs.load());
    // Every close above has returned: a reader still counted is one whose close
    // went on elsewhere (a connect or close thread of its own), or one whose connect
    // was under way and has ended since: that one is closed too, not waited for.
    QSet<CRvDevice*> asked;
    for (const CRvDevicePtr& device : connected)
        asked.insert(device.get());
    while (manager->getConnectedDeviceCount() != 0) {
        for (const CRvDevicePtr& device : manager->getDeviceMap()) {
            if (!device || asked.contains(device.get()) || !device->isConnected() || device->isConnecting())
                continue;
            manager->clearPlayDeviceKey(device->getDeviceTag());
            // Refused while its connect thread still reports the connect: asked again next step.
            if (device->closeDevice(true)) {
                LOG_INFO("closed %s, connected after the closing began", device->getDeviceTag().toLocal8Bit().constData());
                asked.insert(device.get());
            }
        }
        if (timer.elapsed() > m_limitMs.load())
            break;
        QThread::msleep(step);
    }
    // What the closed readers' threads freed stays in the allocator's arenas otherwise.
    tavrin::releaseFreeMemory();
    emit closeAllFinished(m_tag.load());
}

// ------------------------------------------------------------------ CDeviceManager

CDeviceManager* CDeviceManager::instance()
{
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance) {
        g_instance = new CDeviceManager();
        // Destroyed while the application object still exists, so the devices close
        // and the workers stop before the SDK and Qt go down.
        if (QCoreApplication::instance())
            qAddPostRoutine(&CDeviceManager::destroyInstance);
    }
    return g_instance;
}

void CDeviceManager::detachIfAlive(CObserver* observer)
{
    CDeviceManager* manager = nullptr;
    {
        QMutexLocker locker(&g_instanceLock);
        manager = g_instance;
    }
    // Outside the instance lock: an observer's update may call instance().
    if (manager)
        manager->detach(observer);
}

QStringList CDeviceManager::closeConnectedDevices()
{
    CDeviceManager* manager = nullptr;
    {
        QMutexLocker locker(&g_instanceLock);
        manager = g_instance;
    }
    if (!manager)
        return {};
    // The loop may have ended without a closing (the session manager): the bound starts now.
    setQuitting(true);
    const auto left = [] { return QDeadlineTimer(quitTimeLeftMs()); };
    CConnectAllThread::instance()->wait(left());
    // A disconnect-all still running goes on; otherwise one is started for what is connected.
    CDisconnectAllThread* closing = CDisconnectAllThread::instance();
    if (!closing->isRunning() && manager->getConnectedDeviceCount() != 0) {
        for (const CRvDevicePtr& device : manager->getDeviceMap())
            if (device && device->isConnected())
                LOG_INFO("closing %s at exit", device->getDeviceTag().toLocal8Bit().constData());
        manager->disconnectAll(0);
    }
    if (closing->wait(left()) && !CConnectAllThread::instance()->isRunning())
        return {};
    return manager->closingDeviceNames();
}

void CDeviceManager::logLeftBehind(const QStringList& names)
{
    static QMutex lock;
    static QSet<QString> logged;
    QMutexLocker locker(&lock);
    for (const QString& name : names) {
        if (logged.contains(name))
            continue;
        logged.insert(name);
        LOG_AT(PELLOR_LEVEL_WARN, "[WARN] %s still closing %d ms after the quit began: the program ends without it",
               name.toLocal8Bit().constData(), quitDeadlineMs());
    }
}

void CDeviceManager::logStillClosing(const QStringList& names, int waitedMs, const char* what)
{
    for (const QString& name : names)
        LOG_AT(PELLOR_LEVEL_WARN, "[WARN] %s still closing %d ms after %s began: it ends in the background",
               name.toLocal8Bit().constData(), waitedMs, what);
}

void CDeviceManager::setQuitDeadlineMs(int ms)
{
    g_quitDeadlineMs = std::max(0, ms);
}

int CDeviceManager::quitDeadlineMs()
{
    return g_quitDeadlineMs.load();
}

int CDeviceManager::quitTimeLeftMs()
{
    const qint64 start = g_quitStartMs.load();
    const qint64 bound = g_quitDeadlineMs.load();
    if (start < 0)
        return int(bound);
    return int(std::max<qint64>(0, start + bound - monotonicMs()));
}

QStringList CDeviceManager::closingDeviceNames()
{
    QStringList names;
    for (const CRvDevicePtr& device : getDeviceMap())
        if (device && (device->isConnected() || device->isClosing()))
            names << QStringLiteral("%1 [%2]").arg(device->getDeviceTag(), device->getCameraKey());
    return names;
}

void CDeviceManager::destroyInstance()
{
    CDeviceManager* manager = nullptr;
    {
        QMutexLocker locker(&g_instanceLock);
        manager = g_instance;
    }
    delete manager;
    QMutexLocker locker(&g_instanceLock);
    g_instance = nullptr;
}

CDeviceManager::CDeviceManager() : QObject(nullptr)
{
    registerMessageMetaTypes();
    // Frame memory follows the readers in use from the start.
    framepool::apply();

    CDiscoveryDevicesThread* discovery = CDiscoveryDevicesThread::instance();
    connect(discovery, &CDiscoveryDevicesThread::discoveryDevicesFinished, this,
            &CDeviceManager::on_discoveryDevicesFinished);

    CDisconnectAllThread* disconnectAllThread = CDisconnectAllThread::instance();
    connect(disconnectAllThread, &CDisconnectAllThread::closeAllBegin, this, &CDeviceManager::closeAllBegin);
    connect(disconnectAllThread, &CDisconnectAllThread::closeAllFinished, this, &CDeviceManager::closeAllFinished);

    CConnectAllThread* connectAllThread = CConnectAllThread::instance();
    connect(connectAllThread, &CConnectAllThread::connectAllBegin, this, &CDeviceManager::connectAllBegin);
    connect(connectAllThread, &CConnectAllThread::connectAllFinished, this, &CDeviceManager::connectAllFinished);
    connect(connectAllThread, &CConnectAllThread::connectDeviceFinished, this, &CDeviceManager::connectDeviceFinished);
    connect(connectAllThread, &CConnectAllThread::connectDeviceSkipped, this, &CDeviceManager::connectDeviceSkipped);
    // Cleared a second turn later: a reader's message to an observer is queued twice
    // (here, then by the observer) and comes after the end of the connect otherwise.
    connect(connectAllThread, &CConnectAllThread::connectAllFinished, this, [this] {
        QMetaObject::invokeMethod(this, [this] { m_connectingAll = CConnectAllThread::instance()->isRunning(); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);

    discovery->start();
}

CDeviceManager::~CDeviceManager()
{
    // The workers read the map through instance(); let them end first.
    CConnectAllThread::instance()->wait();
    CDisconnectAllThread::instance()->wait();

    QMap<QString, CRvDevicePtr> released;
    {
        QMutexLocker locker(&m_mapLock);
        for (const CRvDevicePtr& device : qAsConst(m_devices))
            disconnectDeviceSignals(device);
        released.swap(m_devices);
    }
    // Devices held nowhere else close here, outside the map lock.
    released.clear();
    CDiscoveryDevicesThread::instance()->stop();
}

CRvDevicePtr CDeviceManager::getDevice(const QString& key)
{
    QMutexLocker locker(&m_mapLock);
    return m_devices.value(key);
}

QMap<QString, CRvDevicePtr> CDeviceManager::getDeviceMap()
{
    QMutexLocker locker(&m_mapLock);
    return m_devices;
}

int CDeviceManager::getDeviceCount()
{
    QMutexLocker locker(&m_mapLock);
    return m_devices.size();
}

int CDeviceManager::getConnectedDeviceCount()
{
    QMutexLocker locker(&m_mapLock);
    int count = 0;
    for (const CRvDevicePtr& device : qAsConst(m_devices))
        if (device && device->isConnected())
            ++count;
    return count;
}

int CDeviceManager::getAccessibleDeviceCount()
{
    QMutexLocker locker(&m_mapLock);
    int count = 0;
    for (const CRvDevicePtr& device : qAsConst(m_devices))
        if (device && device->isAccessible())
            ++count;
    return count;
}

void CDeviceManager::refreshDevices()
{
    CDiscoveryDevicesThread::instance()->requestDiscovery();
}

void CDeviceManager::connectAll(int tag)
{
    CConnectAllThread* thread = CConnectAllThread::instance();
    thread->setTag(tag);
    m_connectingAll = true;
    if (!tavrin::startThread(*thread)) {
        // Told as a pass that connected nothing.
        LOG_AT(PELLOR_LEVEL_ERROR, "Connect all: no thread could be started");
        m_connectingAll = false;
        QMetaObject::invokeMethod(thread, "connectAllFinished", Qt::QueuedConnection, Q_ARG(int, tag));
    }
}

void CDeviceManager::setConnectAllReportPending(bool pending)
{
    m_connectAllReportUntilMs = pending ? monotonicMs() + 120000 : -1;
}

bool CDeviceManager::isConnectAllReportPending() const
{
    return m_connectAllReportUntilMs >= 0 && monotonicMs() < m_connectAllReportUntilMs;
}

void CDeviceManager::disconnectAll(int tag)
{
    CDisconnectAllThread* thread = CDisconnectAllThread::instance();
    thread->setTag(tag);
    if (!tavrin::startThread(*thread)) {
        // The closes are done here instead.
        LOG_AT(PELLOR_LEVEL_ERROR, "Disconnect all: no thread could be started, closing here");
        thread->closeAll();
    }
}

void CDeviceManager::setPlayDeviceKey(const QString& key)
{
    QMutexLocker locker(&m_playLock);
    m_playDeviceKey = key;
}

void CDeviceManager::clearPlayDeviceKey(const QString& key)
{
    Q_UNUSED(key);
    QMutexLocker locker(&m_playLock);
    m_playDeviceKey.clear();
}

bool CDeviceManager::isPlayDevice(const QString& key) const
{
    QMutexLocker locker(&m_playLock);
    return key == m_playDeviceKey;
}

bool CDeviceManager::isPlaying(const QString& key) const
{
    QMutexLocker locker(&m_playLock);
    return m_playState == 1 && key == m_playDeviceKey;
}

void CDeviceManager::setPlayState(const QString& key, int state)
{
    Q_UNUSED(key);
    QMutexLocker locker(&m_playLock);
    m_playState = state;
}

QString CDeviceManager::playDeviceKey() const
{
    QMutexLocker locker(&m_playLock);
    return m_playDeviceKey;
}

int CDeviceManager::playState() const
{
    QMutexLocker locker(&m_playLock);
    return m_playState;
}

void CDeviceManager::connectDeviceSignals(const CRvDevicePtr& device)
{
    CRvDevice* d = device.get();
    connect(d, &CRvDevice::device_status_changed, this, &CDeviceManager::on_Device_Status_Changed);
    connect(d, &CRvDevice::deviceConnect, this, &CDeviceManager::on_Device_Status_Changed, Qt::DirectConnection);
    connect(d, &CRvDevice::device_param_update, this, &CDeviceManager::on_Device_Param_Update);
    connect(d, &CRvDevice::device_stream_event, this, &CDeviceManager::on_Device_Stream_Event);
    connect(d, &CRvDevice::device_msg_channel, this, &CDeviceManager::on_Device_Msg_Channel);
    connect(d, &CRvDevice::signalAlgorithmResultsReceived, this, &CDeviceManager::on_Result_Msg_Receive);
    connect(d, &CRvDevice::device_param_wrerr_event, this, &CDeviceManager::on_Device_WrErr_Event,
            Qt::QueuedConnection);
}

void CDeviceManager::disconnectDeviceSignals(const CRvDevicePtr& device)
{
    // The write-error connection stays: a device still held elsewhere reports refused writes.
    CRvDevice* d = device.get();
    disconnect(d, &CRvDevice::device_status_changed, this, &CDeviceManager::on_Device_Status_Changed);
    disconnect(d, &CRvDevice::deviceConnect, this, &CDeviceManager::on_Device_Status_Changed);
    disconnect(d, &CRvDevice::device_param_update, this, &CDeviceManager::on_Device_Param_Update);
    disconnect(d, &CRvDevice::device_stream_event, this, &CDeviceManager::on_Device_Stream_Event);
    disconnect(d, &CRvDevice::device_msg_channel, this, &CDeviceManager::on_Device_Msg_Channel);
    disconnect(d, &CRvDevice::signalAlgorithmResultsReceived, this, &CDeviceManager::on_Result_Msg_Receive);
}

void CDeviceManager::setQuitting(bool quitting)
{
    if (!g_quitting.exchange(quitting) && quitting)
        LOG_AT(PELLOR_LEVEL_INFO, "quitting: device messages held back, the readers close");
    if (!quitting) {
        g_quitStartMs = -1;
    } else {
        qint64 none = -1;
        g_quitStartMs.compare_exchange_strong(none, monotonicMs());
    }
}

bool CDeviceManager::isQuitting()
{
    return g_quitting.load();
}

void CDeviceManager::send(const CRvMessagePtr& message)
{
    // While the program ends only a reader's going is told (its dialogs close, its pages
    // go): any other message would make the pages ask the closing readers again.
    if (!message->getDevice())
        return;
    const EN_MESSAGE_TYPE type = message->getType();
    if (!g_quitting.load() || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        notify(message);
}

void CDeviceManager::on_discoveryDevicesFinished()
{
    const CDiscoveryDevicesThread::CameraList cameras = CDiscoveryDevicesThread::instance()->getDiscoveryResult();

    // Messages of replaced devices go out after the map lock is released, in order, so
    // an observer may call the manager from update.
    std::vector<CRvDevicePtr> replaced;
    std::vector<CRvDevicePtr> released;
    {
        QMutexLocker locker(&m_mapLock);
        QSet<QString> found;
        for (const ICameraPtr& camera : cameras) {
            if (!camera)
                continue;
            const QString key = QString::fromUtf8(camera->getKey());
            found.insert(key);
            auto it = m_devices.find(key);
            if (it != m_devices.end()) {
                const CInternalCameraPtr internal = CInternalSystem::getInstance().getCameraPtr(camera->getKey());
                const CInternalCameraPtr old = it.value()->getInternalCamera();
                if (internal == old)
                    continue;
                // A connect under way keeps its device until it has ended: its outcome must
                // reach the window (a later pass takes the new camera object).
                if (it.value()->isConnecting())
                    continue;
                LOG_AT(PELLOR_LEVEL_INFO,
                       "[DevMgr]Discovery Finished. !!!! Different cam internal ptr!!!! old_internal=%p new_internal=%p",
                       static_cast<void*>(old.get()), static_cast<void*>(internal.get()));
                replaced.push_back(it.value());
                disconnectDeviceSignals(it.value());
                m_devices.erase(it);
            }
            CRvDevicePtr device(new CRvDevice());
            device->setDevice(camera);
            connectDeviceSignals(device);
            m_devices.insert(key, device);
        }
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            if (found.contains(it.key())) {
                ++it;
                continue;
            }
            disconnectDeviceSignals(it.value());
            // A reader still open when a pass misses it closes later (offline, once its
            // loss is noticed), and one being connected ends its connect: either must
            // still reach the observers.
            if (it.value()->isConnected() || it.value()->isConnecting())
                connect(it.value().get(), &CRvDevice::device_status_changed, this,
                        &CDeviceManager::on_Device_Status_Changed, Qt::UniqueConnection);
            released.push_back(it.value());
            it = m_devices.erase(it);
        }
    }

    for (const CRvDevicePtr& device : replaced) {
        on_Device_Status_Changed(EN_MSG_DISCONNECTED, device);
        on_Device_Status_Changed(EN_MSG_CLOSED_OFFLINE, device);
    }
    // A device held nowhere else closes when its last pointer goes, here, unlocked.
    replaced.clear();
    released.clear();
    notify(CRvMessagePtr(new CRvMessage(EN_MSG_DISCOVERY_FINISHED, CRvDevicePtr())));
}

void CDeviceManager::on_Device_Status_Changed(EN_MESSAGE_TYPE enMsg, CRvDevicePtr sptrDevice)
{
    send(CRvMessagePtr(new CRvMessage(enMsg, sptrDevice)));
}

void CDeviceManager::on_Device_Param_Update(updateParamItemPtr arg)
{
    if (!arg)
        return;
    CRvMessagePtr message(new CRvMessage(EN_MSG_PARAM_UPDATE, getDevice(arg->key)));
    message->m_paramItem = arg;
    send(message);
}

void CDeviceManager::on_Device_Stream_Event(SStreamArg arg, QString strKey)
{
    CRvMessagePtr message(new CRvMessage(EN_MSG_STREAM_EVENT, getDevice(strKey)));
    message->m_streamArg = arg;
    send(message);
}

void CDeviceManager::on_Device_Msg_Channel(TMsgEventArg arg, QString strKey)
{
    CRvMessagePtr message(new CRvMessage(EN_MSG_CHANNEL_EVENT, getDevice(strKey)));
    message->m_msgEventArg = arg;
    send(message);
}

void CDeviceManager::on_Result_Msg_Receive(AlgResultSptr result, QString strKey)
{
    CRvMessagePtr message(new CRvMessage(EN_MSG_ALG_RESULT, getDevice(strKey)));
    message->m_algResult = result;
    send(message);
}

void CDeviceManager::on_Device_WrErr_Event(SParamWRErrArg wrErrMsg, CRvDevicePtr sptrDevice)
{
    CRvMessagePtr message(new CRvMessage(EN_MSG_PARAM_WRITE_ERROR, sptrDevice));
    message->m_featureName = wrErrMsg.name;
    message->m_errorText = wrErrMsg.error;
    send(message);
}
