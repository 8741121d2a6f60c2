// CCameraDevice: lifecycle, connection, event subscription and the image stream.
#include "LogicProcessor/Device/CameraDevice.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"
#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include "Utils/Utils.h"

#include "Pellor.h"

#include <QReadLocker>

using namespace Corvan::GenICam;

namespace {
std::atomic<int> g_instanceCounter{0};
}

CCameraDevice::CCameraDevice() : QObject(nullptr)
{
    m_retrieveThread = new StreamRetrieveThread();
    m_cameraState = new CCameraState(this);
    m_translator = new CameraTranslator();
    m_lastConnectArg.state = eOnLine;
    m_instanceNumber = g_instanceCounter++;
    connect(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty, this,
            &CCameraDevice::onEventUpdataProperty, Qt::QueuedConnection);
}

CCameraDevice::~CCameraDevice()
{
    // Nothing of the SDK may call into this object once it is gone: stop the
    // stream and drop every subscription before the members go.
    m_retrieveThread->stop();
    CInternalStreamSourcePtr source = streamSource();
    if (source && source->isGrabbing())
        source->stopGrabbing();
    source.reset();
    // Also unsubscribes the message channel (subscribed only with an event manager).
    subscribeCameraEvents(false);
    // An unsubscribe does not wait for a handler already running on the SDK's
    // event thread; let such a call end before the object goes (no wait when the
    // object is deleted on that thread itself).
    flushEvents(2000);

    delete m_retrieveThread;
    m_retrieveThread = nullptr;
    delete m_cameraState;
    m_cameraState = nullptr;
    delete m_translator;
    m_translator = nullptr;
    m_eventSubscribe.reset();
    m_eventManager.reset();
    m_streamSource.reset();
    m_weakCamera.reset();
    internalPtr.reset();
    m_ptrDevice.reset();
}

ConnectArgProc CCameraDevice::connectProc()
{
    return ConnectArgProc(&CCameraDevice::connectArgThunk, this);
}

ParamUpdataProc CCameraDevice::paramUpdateProc()
{
    return ParamUpdataProc(&CCameraDevice::paramUpdateThunk, this);
}

StreamArgProc CCameraDevice::streamProc()
{
    return StreamArgProc(&CCameraDevice::streamThunk, this);
}

MsgChannelProc CCameraDevice::msgChannelProc()
{
    return MsgChannelProc(&CCameraDevice::msgChannelThunk, this);
}

bool CCameraDevice::attachCamera(const ICameraPtr& camera)
{
    m_ptrDevice = camera;
    internalPtr.reset();
    if (camera) {
        const char* key = camera->getKey();
        internalPtr = CInternalSystem::getInstance().getCameraPtr(key ? key : "");
    }
    m_weakCamera = internalPtr;
    if (m_eventSubscribe)
        m_eventSubscribe->unsubscribeMsgChannel(msgChannelProc());
    m_eventSubscribe = camera ? CSystem::getInstance().createEventSubscribe(camera) : IEventSubscribePtr();
    m_retrieveThread->setCameraDevice(this);
    // Not through getInternalCamera: setDevice calls this holding the camera lock for writing.
    m_cameraState->readVersionCode(internalPtr);
    return true;
}

bool CCameraDevice::internalConnected() const
{
    return internalPtr && internalPtr->isConnected(true);
}

void CCameraDevice::renewStreamSource()
{
    CInternalStreamSourcePtr old;
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        old.swap(m_streamSource);
    }
    old.reset();
    CInternalStreamSourcePtr source;
    if (internalPtr)
        source = std::make_shared<CInternalStreamSource>(internalPtr, 0);
    std::lock_guard<std::mutex> lock(m_streamMutex);
    m_streamSource = source;
}

CInternalStreamSourcePtr CCameraDevice::streamSource() const
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_streamSource;
}

bool CCameraDevice::onDeviceConnected()
{
    m_cameraState->initAtConnect();
    getCameraTranslator();
    cacheFeatureSupport();
    cacheChunkPropertyNames();
    {
        QReadLocker lock(&m_cameraLock);
        if (m_eventSubscribe && !m_eventSubscribe->setMaxEventQueueLength(10000))
            LOG_ERROR("Failed to set the maximum length of the event message queue.");
        if (!internalConnected())
            return false;
        if (isGigECamera()) {
            internalPtr->setAnswerTimeout(1000);
            internalPtr->setHeartbeatIntervel(1500);
        }
        subscribeCameraEvents(true);
        renewStreamSource();
    }
    if (m_cameraState->isCodeRegionMatchAvailable()) {
        int64_t count = 0;
        if (getParamIntValue(QStringLiteral("CodeRegionMatchRegionNum"), count))
            m_codeRegionCount = count;
    }
    return true;
}

bool CCameraDevice::onDeviceDisconnected()
{
    m_translator->clear();
    m_cameraState->markAllStale();
    return true;
}

void CCameraDevice::cacheChunkPropertyNames()
{
    QReadLocker lock(&m_cameraLock);
    if (!internalPtr) {
        LOG_INFO("ChunkDataControl is not valid");
        return;
    }
    CInternalParameterNode root(internalPtr, "ChunkDataControl");
    if (!root.isValid()) {
        LOG_INFO("ChunkDataControl is not valid");
        return;
    }
    QStringList names;
    // Depth-first, children in the SDK's order; bounded against cyclic trees.
    std::vector<CString> stack{"ChunkDataControl"};
    std::set<CString> seen;
    while (!stack.empty() && names.size() < 100000) {
        const CString name = stack.back();
        stack.pop_back();
        if (!seen.insert(name).second)
            continue;
        names.append(QString::fromLocal8Bit(name.c_str()));
        CInternalParameterNode node(internalPtr, name.c_str());
        int32_t type = 0;
        if (!node.getType(type) || type != eFeatureCategory)
            continue;
        TVector<CString> children;
        if (!node.getChildren(children))
            continue;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    std::lock_guard<std::mutex> namesLock(m_chunkNamesMutex);
    m_chunkPropertyNames = names;
}

QStringList CCameraDevice::getChunkPropertyNames() const
{
    std::lock_guard<std::mutex> lock(m_chunkNamesMutex);
    return m_chunkPropertyNames;
}

bool CCameraDevice::reconnectCamera()
{
    if (!m_ptrDevice || !m_ptrDevice->connect(eAccessControl))
        return false;
    onDeviceConnected(); // subscribes once, with a new stream source
    return true;
}

bool CCameraDevice::disconnectCamera()
{
    if (m_ptrDevice)
        m_ptrDevice->disconnect();
    subscribeCameraEvents(false);
    onDeviceDisconnected();
    return true;
}

void CCameraDevice::subscribeCameraEvents(bool on)
{
    // No lock is held while the SDK runs: the offline handler calls this on an
    // SDK thread, and an unsubscribe may wait for that handler to return.
    // The old manager is unsubscribed and released before a new one subscribes,
    // so an event is never delivered twice.
    CInternalEventManagerPtr old = std::atomic_exchange(&m_eventManager, CInternalEventManagerPtr());
    if (old) {
        old->unsubscribeConnectArgs(connectProc());
        old->unsubscribeParamUpdate(paramUpdateProc());
        old->unsubscribeStreamArg(streamProc());
        if (m_eventSubscribe)
            m_eventSubscribe->unsubscribeMsgChannel(msgChannelProc());
        old.reset();
    }
    if (!on)
        return;
    const CInternalCameraPtr camera = internalPtr;
    if (!camera)
        return;
    CInternalEventManagerPtr manager = std::make_shared<CInternalEventManager>(camera);
    manager->subscribeConnectArgs(connectProc());
    manager->subscribeParamUpdate(paramUpdateProc());
    manager->subscribeStreamArg(streamProc());
    if (m_eventSubscribe)
        m_eventSubscribe->subscribeMsgChannel(msgChannelProc());
    // Another thread may have subscribed meanwhile: keep only one manager.
    CInternalEventManagerPtr raced = std::atomic_exchange(&m_eventManager, manager);
    if (raced) {
        raced->unsubscribeConnectArgs(connectProc());
        raced->unsubscribeParamUpdate(paramUpdateProc());
        raced->unsubscribeStreamArg(streamProc());
    }
}

void CCameraDevice::onRefreshAccessStatusFinished(int)
{
}

void CCameraDevice::onDeviceStatus(const SConnectArg& arg)
{
    {
        std::lock_guard<std::mutex> lock(m_connectArgMutex);
        m_lastConnectArg = arg;
    }
    if (arg.state == eOffLine)
        subscribeCameraEvents(false);
}

void CCameraDevice::onParamUpdateArg(const SParamUpdataArg& arg)
{
    std::vector<std::string> names(arg.paramNames.begin(), arg.paramNames.end());
    m_cameraState->markStale(names);
    for (const std::string& name : names) {
        if (name == "WorkMode")
            cacheFeatureSupport();
        else if (name == "TriggerType" || QString::fromStdString(name) == getResultModeFeatureName())
            updateCombineImageFlags();
    }
}

void CCameraDevice::onStreamArg(const SStreamArg&)
{
}

void CCameraDevice::onMsgChannelArg(const SMsgChannelArg&)
{
}

void CCameraDevice::onEventUpdataProperty(QString name)
{
    if (!m_ptrDevice || !m_ptrDevice->isConnected() || !m_cameraState)
        return;
    if (name == QLatin1String("AutoLight") || name == QLatin1String("CodeTrain") || name == QLatin1String("AutoTune"))
        m_cameraState->markAllStale();
}

ICameraPtr CCameraDevice::getCamera() const
{
    QReadLocker lock(&m_cameraLock);
    return m_ptrDevice;
}

CInternalCameraPtr CCameraDevice::getInternalCamera() const
{
    QReadLocker lock(&m_cameraLock);
    return internalPtr;
}

bool CCameraDevice::isConnected() const
{
    return m_ptrDevice && m_ptrDevice->isConnected();
}

bool CCameraDevice::isOnline() const
{
    std::lock_guard<std::mutex> lock(m_connectArgMutex);
    return m_ptrDevice && m_lastConnectArg.state != eOffLine;
}

bool CCameraDevice::isGrabbing() const
{
    const CInternalStreamSourcePtr source = streamSource();
    return source && source->isGrabbing();
}

bool CCameraDevice::setStreamListener(IStreamListener* listener)
{
    m_retrieveThread->setStreamListener(listener);
    return true;
}

bool CCameraDevice::openStream()
{
    LOG_TRACE("openStream.");
    const CInternalStreamSourcePtr source = streamSource();
    const bool connected = isConnected();
    if (!connected || !source) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error. isConnected: %d.", connected ? 1 : 0);
        return false;
    }
    m_retrieveThread->setStreamSource(source);
    int64_t width = 0;
    int64_t height = 0;
    if (!getParamIntValue(QStringLiteral("Width"), width) || !getParamIntValue(QStringLiteral("Height"), height)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: the image size cannot be read.");
        return false;
    }
    m_retrieveThread->setWidth(width);
    m_retrieveThread->setHeight(height);
    if (!source->setBufferCount(8))
        LOG_AT(PELLOR_LEVEL_ERROR, "set buffer count 8 errror.");
    if (isGigECamera() && !source->setInterPacketTimeout(0))
        LOG_AT(PELLOR_LEVEL_ERROR, "set InterPacketTimeout %u errror.", 0u);
    if (source->startGrabbing(0, 0)) {
        m_retrieveThread->startRetrieval(QThread::NormalPriority);
        return true;
    }
    LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: %s", lastSdkErrorText().toLocal8Bit().constData());
    m_retrieveThread->stop();
    if (source->isGrabbing())
        source->stopGrabbing();
    return false;
}

bool CCameraDevice::closeStream()
{
    const CInternalStreamSourcePtr source = streamSource();
    if (!source)
        return false;
    m_retrieveThread->stop();
    if (!source->isGrabbing())
        return false;
    source->stopGrabbing();
    return true;
}
