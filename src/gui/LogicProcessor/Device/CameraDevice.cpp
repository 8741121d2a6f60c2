// CCameraDevice: lifecycle, connection, event subscription and the image stream.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/CameraTranslator.h"
#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include "Utils/Utils.h"

#include "Utils/ThreadStart.h"
#include "Pellor.h"

#include <QReadLocker>

using namespace Corvan::GenICam;

namespace {
// Ties one camera to the SDK objects that serve it: the event subscriptions, the stream source and
// the frame retrieval thread. attachCamera sets the camera pointers, onDeviceConnected then fills
// the caches, subscribes to events and creates the stream source, and openStream needs that source
// to start grabbing. Events come back through delegates built from thunks; parameter events mark
// cached state as stale, and an offline event drops the subscriptions. The event manager is
// swapped atomically, while the stream source, the last connection event and the error text each
// have their own mutex.
std::atomic<int> g_instanceCounter{0};
}

CCameraDevice::CCameraDevice() : QObject(nullptr), d(new CCameraDevicePrivate)
{
    d->m_retrieveThread = new StreamRetrieveThread();
    d->m_cameraState = new CCameraState(this);
    d->m_translator = new CameraTranslator();
    // Starting as online lets isOnline() report true as soon as a camera is attached, before a
    // connection event has arrived.
    d->m_lastConnectArg.state = eOnLine;
    // The atomic post-increment gives the first object 0 and the next one 1, also when two are
    // created at once. A number is not handed back when its object is destroyed.
    d->m_instanceNumber = g_instanceCounter++;
    // With a queued connection the slot runs later, in the thread this object lives in, not in the
    // thread that emits the signal.
    connect(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty, this,
            &CCameraDevice::onEventUpdataProperty, Qt::QueuedConnection);
}

bool CCameraDevice::isConnecting() const
{
    return d->m_connecting;
}

bool CCameraDevice::isClosing() const
{
    return d->m_closing;
}

int CCameraDevice::instanceNumber() const
{
    return d->m_instanceNumber;
}

int64_t CCameraDevice::getCodeRegionCount() const
{
    return d->m_codeRegionCount;
}

// The object stays owned by this device and is deleted in the destructor, so callers must neither
// delete the pointer nor keep it longer. The same holds for getTranslator and
// getStreamRetrieveThread.
CCameraState* CCameraDevice::getCameraState() const
{
    return d->m_cameraState;
}

CameraTranslator* CCameraDevice::getTranslator() const
{
    return d->m_translator;
}

StreamRetrieveThread* CCameraDevice::getStreamRetrieveThread() const
{
    return d->m_retrieveThread;
}

bool CCameraDevice::isCombineImageResult() const
{
    return d->m_combineImageResult;
}

bool CCameraDevice::isCombineImageOrderedResult() const
{
    return d->m_combineImageOrderedResult;
}

// Returns a stored flag without asking the camera, as the availability getters after it do.
bool CCameraDevice::autoTuneAvailable() const
{
    return d->m_autoTuneAvailable;
}

bool CCameraDevice::codeTrainAvailable() const
{
    return d->m_codeTrainAvailable;
}

bool CCameraDevice::autoLightAvailable() const
{
    return d->m_autoLightAvailable;
}

bool CCameraDevice::autoFocusAvailable() const
{
    return d->m_autoFocusAvailable;
}

bool CCameraDevice::barCodeRoiAvailable() const
{
    return d->m_barCodeRoiAvailable;
}

bool CCameraDevice::matrixCodeRoiAvailable() const
{
    return d->m_matrixCodeRoiAvailable;
}

bool CCameraDevice::visionRoiAvailable() const
{
    return d->m_visionRoiAvailable;
}

bool CCameraDevice::horizontalFlipAvailable() const
{
    return d->m_horizontalFlipAvailable;
}

bool CCameraDevice::verticalFlipAvailable() const
{
    return d->m_verticalFlipAvailable;
}

bool CCameraDevice::inputProcAvailable() const
{
    return d->m_inputProcAvailable;
}

bool CCameraDevice::switchCfgEnableRegAvailable() const
{
    return d->m_switchCfgEnableRegAvailable;
}

bool CCameraDevice::exposureMeterAvailable() const
{
    return d->m_exposureMeterAvailable;
}

bool CCameraDevice::focusMeterAvailable() const
{
    return d->m_focusMeterAvailable;
}

void CCameraDevice::setLoadRetryDelayMs(int ms)
{
    d->m_loadRetryDelayMs = ms;
}

void CCameraDevice::setLoadProgress(std::function<void(int64_t)> applied)
{
    d->m_loadProgress = std::move(applied);
}

// Takes m_modeListMutex, which is not recursive, so it must not be called with that mutex held.
QString CCameraDevice::getResultModeFeatureName() const
{
    std::lock_guard<std::mutex> lock(d->m_modeListMutex);
    return d->m_resultModeName;
}

CCameraDevice::~CCameraDevice()
{
    // Nothing of the SDK may call into this object once it is gone: stop the
    // stream and drop every subscription before the members go.
    d->m_retrieveThread->stop();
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

    // These go only after the flush, because a running onParamUpdateArg still uses m_cameraState.
    delete d->m_retrieveThread;
    d->m_retrieveThread = nullptr;
    delete d->m_cameraState;
    d->m_cameraState = nullptr;
    delete d->m_translator;
    d->m_translator = nullptr;
    d->m_eventSubscribe.reset();
    d->m_eventManager.reset();
    d->m_streamSource.reset();
    d->m_weakCamera.reset();
    d->internalPtr.reset();
    d->m_ptrDevice.reset();
}

// Subscribing and unsubscribing each build a fresh delegate, so both must use the same thunk and
// the same object to name the same subscription. The three functions below work alike.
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

// Passing a null camera detaches: both camera pointers and the event subscription object end up
// empty.
bool CCameraDevice::attachCamera(const ICameraPtr& camera)
{
    d->m_ptrDevice = camera;
    d->internalPtr.reset();
    if (camera) {
        const char* key = camera->getKey();
        // A null key is replaced, so getCameraPtr does not receive a null pointer.
        d->internalPtr = CInternalSystem::getInstance().getCameraPtr(key ? key : "");
    }
    d->m_weakCamera = d->internalPtr;
    // The message channel hangs on the old subscription object, which the next assignment gives
    // up, so it has to be unsubscribed first.
    if (d->m_eventSubscribe)
        d->m_eventSubscribe->unsubscribeMsgChannel(msgChannelProc());
    d->m_eventSubscribe = camera ? CSystem::getInstance().createEventSubscribe(camera) : IEventSubscribePtr();
    d->m_retrieveThread->setCameraDevice(this);
    // Not through getInternalCamera: setDevice calls this holding the camera lock for writing.
    d->m_cameraState->readVersionCode(d->internalPtr);
    return true;
}

// Takes no lock itself, because onDeviceConnected calls it while already holding m_cameraLock.
bool CCameraDevice::internalConnected() const
{
    return d->internalPtr && d->internalPtr->isConnected(true);
}

// Reads internalPtr directly, so the caller holds m_cameraLock. Between the swap and the final
// assignment streamSource() returns null, and an openStream in that gap fails.
void CCameraDevice::renewStreamSource()
{
    CInternalStreamSourcePtr old;
    {
        std::lock_guard<std::mutex> lock(d->m_streamMutex);
        old.swap(d->m_streamSource);
    }
    // Gives up the old source before a new one is created for the same camera, and outside the
    // mutex so that its destruction does not block streamSource().
    old.reset();
    CInternalStreamSourcePtr source;
    if (d->internalPtr)
        source = std::make_shared<CInternalStreamSource>(d->internalPtr, 0);
    std::lock_guard<std::mutex> lock(d->m_streamMutex);
    d->m_streamSource = source;
}

// The returned copy keeps the source alive for the caller even if renewStreamSource replaces it
// meanwhile.
CInternalStreamSourcePtr CCameraDevice::streamSource() const
{
    std::lock_guard<std::mutex> lock(d->m_streamMutex);
    return d->m_streamSource;
}

// The caches are filled before the locked block because cacheChunkPropertyNames takes m_cameraLock
// itself, and a nested read lock can block when a writer is waiting. Returns false if the
// connection is already lost before the subscription.
bool CCameraDevice::onDeviceConnected()
{
    d->m_cameraState->initAtConnect();
    getCameraTranslator();
    cacheFeatureSupport();
    cacheChunkPropertyNames();
    {
        QReadLocker lock(&d->m_cameraLock);
        if (d->m_eventSubscribe && !d->m_eventSubscribe->setMaxEventQueueLength(10000))
            LOG_ERROR("Failed to set the maximum length of the event message queue.");
        if (!internalConnected())
            return false;
        if (isGigECamera()) {
            d->internalPtr->setAnswerTimeout(1000);
            d->internalPtr->setHeartbeatIntervel(1500);
        }
        subscribeCameraEvents(true);
        renewStreamSource();
    }
    if (d->m_cameraState->isCodeRegionMatchAvailable()) {
        int64_t count = 0;
        // The member is written only after a successful read, so a failed one does not replace it
        // with 0.
        if (getParamIntValue(QStringLiteral("CodeRegionMatchRegionNum"), count))
            d->m_codeRegionCount = count;
    }
    return true;
}

bool CCameraDevice::onDeviceDisconnected()
{
    d->m_translator->clear();
    d->m_cameraState->markAllStale();
    return true;
}

void CCameraDevice::cacheChunkPropertyNames()
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_INFO("ChunkDataControl is not valid");
        return;
    }
    CInternalParameterNode root(d->internalPtr, "ChunkDataControl");
    if (!root.isValid()) {
        LOG_INFO("ChunkDataControl is not valid");
        return;
    }
    QStringList names;
    // Depth-first, children in the SDK's order; bounded against cyclic trees.
    std::vector<CString> stack{"ChunkDataControl"};
    // A name reached a second time, through a cycle or a second category, is skipped and so listed
    // once.
    std::set<CString> seen;
    while (!stack.empty() && names.size() < 100000) {
        const CString name = stack.back();
        stack.pop_back();
        if (!seen.insert(name).second)
            continue;
        names.append(QString::fromLocal8Bit(name.c_str()));
        CInternalParameterNode node(d->internalPtr, name.c_str());
        int32_t type = 0;
        // Only categories are searched for children. A node whose type cannot be read counts as a
        // leaf, but its name is already in the list.
        if (!node.getType(type) || type != eFeatureCategory)
            continue;
        TVector<CString> children;
        if (!node.getChildren(children))
            continue;
        // The stack hands out the last entry first, so children are pushed backwards: A, B, C go
        // in as C, B, A, then A is popped and its whole subtree is listed before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    // The list is built locally and the mutex held only for the assignment, so
    // getChunkPropertyNames does not wait for the tree walk.
    std::lock_guard<std::mutex> namesLock(d->m_chunkNamesMutex);
    d->m_chunkPropertyNames = names;
}

QStringList CCameraDevice::getChunkPropertyNames() const
{
    std::lock_guard<std::mutex> lock(d->m_chunkNamesMutex);
    return d->m_chunkPropertyNames;
}

bool CCameraDevice::reconnectCamera()
{
    if (!d->m_ptrDevice || !d->m_ptrDevice->connect(eAccessControl))
        return false;
    onDeviceConnected(); // subscribes once, with a new stream source
    return true;
}

bool CCameraDevice::disconnectCamera()
{
    if (d->m_ptrDevice)
        d->m_ptrDevice->disconnect();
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
    CInternalEventManagerPtr old = std::atomic_exchange(&d->m_eventManager, CInternalEventManagerPtr());
    if (old) {
        old->unsubscribeConnectArgs(connectProc());
        old->unsubscribeParamUpdate(paramUpdateProc());
        old->unsubscribeStreamArg(streamProc());
        if (d->m_eventSubscribe)
            d->m_eventSubscribe->unsubscribeMsgChannel(msgChannelProc());
        old.reset();
    }
    if (!on)
        return;
    const CInternalCameraPtr camera = d->internalPtr;
    if (!camera)
        return;
    CInternalEventManagerPtr manager = std::make_shared<CInternalEventManager>(camera);
    manager->subscribeConnectArgs(connectProc());
    manager->subscribeParamUpdate(paramUpdateProc());
    manager->subscribeStreamArg(streamProc());
    if (d->m_eventSubscribe)
        d->m_eventSubscribe->subscribeMsgChannel(msgChannelProc());
    // Another thread may have subscribed meanwhile: keep only one manager.
    CInternalEventManagerPtr raced = std::atomic_exchange(&d->m_eventManager, manager);
    // If threads A and B both subscribe and A stores first, B's exchange returns A's manager; B
    // unsubscribes that one and its own stays. The message channel is left alone because it hangs
    // on m_eventSubscribe, not on the manager.
    if (raced) {
        raced->unsubscribeConnectArgs(connectProc());
        raced->unsubscribeParamUpdate(paramUpdateProc());
        raced->unsubscribeStreamArg(streamProc());
    }
}

void CCameraDevice::onRefreshAccessStatusFinished(int)
{
}

// The mutex is released before unsubscribing, since an unsubscribe may wait for a handler that
// needs this same mutex.
void CCameraDevice::onDeviceStatus(const SConnectArg& arg)
{
    {
        std::lock_guard<std::mutex> lock(d->m_connectArgMutex);
        d->m_lastConnectArg = arg;
    }
    if (arg.state == eOffLine)
        subscribeCameraEvents(false);
}

void CCameraDevice::onParamUpdateArg(const SParamUpdataArg& arg)
{
    std::vector<std::string> names(arg.paramNames.begin(), arg.paramNames.end());
    d->m_cameraState->markStale(names);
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
    // The call was queued, so the camera may have been detached or disconnected since the signal
    // was emitted.
    if (!d->m_ptrDevice || !d->m_ptrDevice->isConnected() || !d->m_cameraState)
        return;
    if (name == QLatin1String("AutoLight") || name == QLatin1String("CodeTrain") || name == QLatin1String("AutoTune"))
        d->m_cameraState->markAllStale();
}

// Must not be called by code that holds m_cameraLock for writing, as setDevice does: the read lock
// would wait for its own thread.
ICameraPtr CCameraDevice::getCamera() const
{
    QReadLocker lock(&d->m_cameraLock);
    return d->m_ptrDevice;
}

CInternalCameraPtr CCameraDevice::getInternalCamera() const
{
    QReadLocker lock(&d->m_cameraLock);
    return d->internalPtr;
}

bool CCameraDevice::isConnected() const
{
    return d->m_ptrDevice && d->m_ptrDevice->isConnected();
}

// Judges by the last connection event, whereas isConnected() asks the camera object.
bool CCameraDevice::isOnline() const
{
    std::lock_guard<std::mutex> lock(d->m_connectArgMutex);
    return d->m_ptrDevice && d->m_lastConnectArg.state != eOffLine;
}

bool CCameraDevice::isGrabbing() const
{
    const CInternalStreamSourcePtr source = streamSource();
    return source && source->isGrabbing();
}

bool CCameraDevice::setStreamListener(IStreamListener* listener)
{
    d->m_retrieveThread->setStreamListener(listener);
    return true;
}

// Each failure stores its reason for streamError() and returns false; success clears the text. The
// thread gets its source and the image size before it starts.
bool CCameraDevice::openStream()
{
    LOG_TRACE("openStream.");
    auto fail = [this](const QString& why) {
        setStreamError(why);
        return false;
    };
    const CInternalStreamSourcePtr source = streamSource();
    const bool connected = isConnected();
    if (!connected || !source) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error. isConnected: %d.", connected ? 1 : 0);
        return fail(connected ? tr("The camera offers no image stream.") : tr("The camera is not connected."));
    }
    d->m_retrieveThread->setStreamSource(source);
    int64_t width = 0;
    int64_t height = 0;
    if (!getParamIntValue(QStringLiteral("Width"), width) || !getParamIntValue(QStringLiteral("Height"), height)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: the image size cannot be read.");
        return fail(tr("The image size cannot be read."));
    }
    d->m_retrieveThread->setWidth(width);
    d->m_retrieveThread->setHeight(height);
    // A refused buffer count or packet timeout is only logged, and opening goes on.
    if (!source->setBufferCount(8))
        LOG_AT(PELLOR_LEVEL_ERROR, "set buffer count 8 errror.");
    if (isGigECamera() && !source->setInterPacketTimeout(0))
        LOG_AT(PELLOR_LEVEL_ERROR, "set InterPacketTimeout %u errror.", 0u);
    if (source->startGrabbing(0, 0)) {
        if (d->m_retrieveThread->startRetrieval(QThread::NormalPriority)) {
            setStreamError(QString());
            return true;
        }
        // Grabbing already runs here, so it is stopped again; otherwise isGrabbing() would stay
        // true with nobody fetching frames.
        LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: no thread for the frames.");
        d->m_retrieveThread->stop();
        source->stopGrabbing();
        return fail(tavrin::noResourcesText(tr("the image stream")));
    }
    // The error text is fetched before the cleanup, whose SDK calls could replace it.
    const QString why = lastSdkErrorText();
    LOG_AT(PELLOR_LEVEL_ERROR, "open stream error: %s", why.toLocal8Bit().constData());
    d->m_retrieveThread->stop();
    if (source->isGrabbing())
        source->stopGrabbing();
    return fail(why);
}

void CCameraDevice::setStreamError(const QString& why)
{
    std::lock_guard<std::mutex> lock(d->m_streamErrorMutex);
    d->m_streamError = why;
}

QString CCameraDevice::streamError() const
{
    std::lock_guard<std::mutex> lock(d->m_streamErrorMutex);
    return d->m_streamError;
}

// The thread stops before the source, so it is not fetching while grabbing ends. Returns false
// when there is no source or it was not grabbing, so a second call in a row returns false.
bool CCameraDevice::closeStream()
{
    const CInternalStreamSourcePtr source = streamSource();
    if (!source)
        return false;
    d->m_retrieveThread->stop();
    if (!source->isGrabbing())
        return false;
    source->stopGrabbing();
    return true;
}
