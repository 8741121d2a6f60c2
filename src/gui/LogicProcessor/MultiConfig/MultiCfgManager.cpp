/*
 * Keeps a decoded copy of one camera's configurations and carries out changes to them.
 * loadMultiCfgData() reads and decodes the block and moves the results into stores with a mutex
 * each, from which the getters copy. A change writes to the connected camera, loads again and then
 * emits signals, which the hub passes on to the views; the two restores instead wait for the
 * camera's own update. Such updates enter through update(), are queued to the GUI thread and end
 * in handleParamUpdate(). An attachment registered at library load makes the model for each
 * device.
 */
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "Utils/DataFolders.h"

#include "LogicProcessor/Acquisition/DeviceAttachments.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QThread>


namespace {
// loadMultiCfgData() reads the whole document from the first block; writeParamValue() sends its
// one-value document to the second.
constexpr uint32_t kBlockMultiConfig = 0x70001;
constexpr uint32_t kBlockMultiConfigChange = 0x70002;
// One switch for the models of all devices; atomic because loads can run on a connect thread as
// well as on the GUI thread.
std::atomic<bool> g_traceFile{false};

// Each device gets a new model as its connect completes; the model stays with the
// device after a close (its records are shown until the next connect).
class CMultiCfgAttachment : public IDeviceAttachment {
public:
    void attach(CRvDevice& device) override
    {
        // Made on the connect thread; it lives on the GUI thread and is deleted there.
        std::shared_ptr<CMultiCfgManager> model(new CMultiCfgManager(device.weak_from_this().lock()),
                                                [](CMultiCfgManager* m) {
                                                    // The last reference may be dropped on any thread,
                                                    // but a QObject with queued events must be deleted
                                                    // on its own. On another thread deleteLater() leaves
                                                    // the deletion to the GUI event loop.
                                                    if (QThread::currentThread() == m->thread())
                                                        delete m;
                                                    else
                                                        m->deleteLater();
                                                });
        // The callback holds the model weakly so that it does not keep it alive; once the model is
        // gone it answers false.
        std::weak_ptr<CMultiCfgManager> weak = model;
        device.setMultiCfgManager(model, [weak] {
            const auto held = weak.lock();
            return held && held->isDataLoaded();
        });
    }
    void detach(CRvDevice&) override {}
};

// Registered as the library loads, before any device can connect.
[[maybe_unused]] const int g_attachmentId =
    CDeviceAttachments::instance().add(std::make_shared<CMultiCfgAttachment>());
}  // namespace

// Ends a change whose camera write failed: the camera may have taken part of it,
// so the records are read again.
#define MULTICFG_WRITE_FAILED(text)                 \
    do {                                            \
        LOG_AT(PELLOR_LEVEL_ERROR, text);           \
        reload();                                   \
        return false;                               \
    } while (0)

// Returns false from the calling method when the index is not that of a configured entry: with 3
// configured, 0 to 2 pass. The text needs two %d, filled with the index and then the count.
#define MULTICFG_CHECK_INDEX(index, text)                                 \
    do {                                                                  \
        const int total = configuredCount();                              \
        if ((index) < 0 || (index) >= total) {                            \
            LOG_AT(PELLOR_LEVEL_ERROR, text, int(index), total);          \
            return false;                                                 \
        }                                                                 \
    } while (0)

// Built on whichever thread completes the connect, so the order counts: the forwards are
// connected, the object moves to the GUI thread, and only then does it start to observe and load.
// The first load still runs on the building thread.
CMultiCfgManager::CMultiCfgManager(CRvDevicePtr device)
    : QObject(nullptr),
      CObserver(QStringLiteral("CMultiCfgManager"), messageSet({EN_MSG_PARAM_UPDATE})),
      m_device(device),
      m_deviceId(device.get())
{
    IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
    // The handles are kept so that the destructor can cut exactly these connections to the hub.
    m_forwards = {
        connect(this, &CMultiCfgManager::sigAddConfig, hub, &IConfigSignalTransmit::sigAddConfig),
        connect(this, &CMultiCfgManager::sigRemoveConfig, hub, &IConfigSignalTransmit::sigRemoveConfig),
        connect(this, &CMultiCfgManager::sigSaveMultiConfig, hub, &IConfigSignalTransmit::sigSaveMultiConfig),
        connect(this, &CMultiCfgManager::sigSwitchOneConfig, hub, &IConfigSignalTransmit::sigSwitchOneConfig),
        connect(this, &CMultiCfgManager::sigRestoreDefault, hub, &IConfigSignalTransmit::sigRestoreDefault),
        connect(this, &CMultiCfgManager::sigRestoreLastSave, hub, &IConfigSignalTransmit::sigRestoreLastSave),
        connect(this, &CMultiCfgManager::sigModifyConfigName, hub, &IConfigSignalTransmit::sigModifyConfigName),
        connect(this, &CMultiCfgManager::sigMultiCfgStateChanged, hub,
                &IConfigSignalTransmit::sigMultiCfgStateChanged),
    };
    m_forwards.push_back(
        connect(this, &CMultiCfgManager::sigConfigsChanged, hub, &IConfigSignalTransmit::sigConfigsChanged));
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    // A connect made on a worker thread makes the model there: its queued slots run on
    // the GUI thread, which has an event loop for as long as the views live.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    // update() runs on the notifier's thread and only emits; the queued connection moves the
    // device reads of handleParamUpdate() out of the notification.
    connect(this, &CMultiCfgManager::sigUpdataReceive, this, &CMultiCfgManager::handleParamUpdate,
            Qt::QueuedConnection);
    // Attached before the first load, so that a parameter update arriving during the read is
    // queued and leads to another load, not missed.
    CDeviceManager::instance()->attach(this);
    loadMultiCfgData();
}

CMultiCfgManager::~CMultiCfgManager()
{
    for (const QMetaObject::Connection& c : m_forwards)
        disconnect(c);
    CDeviceManager::detachIfAlive(this);
}

void CMultiCfgManager::setTraceFileEnabled(bool enabled)
{
    g_traceFile = enabled;
}

void CMultiCfgManager::update(CRvMessagePtr message)
{
    // Compared by address: taking a reference here could end the device, and
    // with it this model, inside the notification.
    if (message && message->getType() == EN_MSG_PARAM_UPDATE && message->getDevice().get() == m_deviceId)
        emit sigUpdataReceive(message);
}

QByteArray CMultiCfgManager::data()
{
    QMutexLocker lock(&m_dataMutex);
    return m_data;
}

// --- queries

int CMultiCfgManager::configuredCount()
{
    // Counts the configured records wherever they stand. Callers use the count as the bound for
    // indices, which relies on the configured slots being the first ones, without gaps.
    QMutexLocker lock(&m_recordsMutex);
    int n = 0;
    for (const SMultiCfgInfo& info : m_records)
        n += info.isConfigured() ? 1 : 0;
    return n;
}

int CMultiCfgManager::getMultiConfigTotalNum()
{
    return configuredCount();
}

int CMultiCfgManager::getCurrentConfigIndex()
{
    // Taken before the lock because configuredCount() locks m_recordsMutex itself. The records may
    // be replaced in between, hence the extra test against their size; -1 means that no configured
    // entry is current.
    const int n = configuredCount();
    QMutexLocker lock(&m_recordsMutex);
    for (int i = 0; i < n && i < int(m_records.size()); ++i)
        if (m_records[i].isCurrent)
            return i;
    return -1;
}

void CMultiCfgManager::getAllMultiConfig(std::vector<SMultiCfgInfo>& out)
{
    out.clear();
    QMutexLocker lock(&m_recordsMutex);
    for (const SMultiCfgInfo& info : m_records)
        if (info.isConfigured())
            out.push_back(info);
}

void CMultiCfgManager::getAllMultiConfigParam(std::vector<SMultiCfgParamList>& out)
{
    // The lists are appended to `out`, which is not cleared here, unlike in getAllMultiConfig().
    const int n = configuredCount();
    QMutexLocker lock(&m_paramMutex);
    for (int i = 0; i < n && i < int(m_paramLists.size()); ++i)
        out.push_back(m_paramLists[i]);
}

bool CMultiCfgManager::getMultiConfigByIndex(SMultiCfgParamList& out, int index)
{
    const int n = configuredCount();
    QMutexLocker lock(&m_paramMutex);
    // The count comes from the records and the size from the parameter lists. A load replaces
    // these one after the other under different mutexes, so both bounds are tested. On failure
    // `out` is left unchanged.
    if (index < 0 || index >= n || index >= int(m_paramLists.size())) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] getMultiConfigByIndex total[%d], index[%d] out of range.", n, index);
        return false;
    }
    out = m_paramLists[index];
    return true;
}

std::vector<std::string> CMultiCfgManager::getPublicParams()
{
    QMutexLocker lock(&m_publicMutex);
    return m_publicParams;
}

// --- changes

CRvDevicePtr CMultiCfgManager::connectedDevice()
{
    // The model holds its device weakly, since the device holds the model. The returned strong
    // reference keeps the device alive for the whole change; null means gone or not connected.
    CRvDevicePtr device = m_device.lock();
    return device && device->isConnected() ? device : CRvDevicePtr();
}

bool CMultiCfgManager::switchOneConfig(int index)
{
    MULTICFG_CHECK_INDEX(index, "[ERROR]Index[%d] can't less than 0 and greater than or equal %d");
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // The index goes first because the ConfigLoad write names no configuration itself. Saving,
    // deleting and renaming follow the same two steps.
    if (!device->setParamIntValue("ConfigIndex", index))
        MULTICFG_WRITE_FAILED("[ERROR] switchOneConfig write index failed.");
    if (!device->setParamBoolValue("ConfigLoad", true))
        MULTICFG_WRITE_FAILED("[ERROR] switchOneConfig failed.");
    // Loaded before the signals so that receivers find the new records. reload() would emit
    // sigConfigsChanged ahead of the specific signal, so the load is called directly.
    loadMultiCfgData();
    emit sigSwitchOneConfig(device, index);
    emit sigConfigsChanged(device);
    return true;
}

bool CMultiCfgManager::saveOneMultiConfig(int index)
{
    // The index is not checked against the configured count, because addNewConfig() passes the
    // first free one, which that check would refuse.
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    if (!device->setParamIntValue("ConfigIndex", index))
        MULTICFG_WRITE_FAILED("[ERROR] saveOneMultiConfig write index failed.");
    if (!device->setParamBoolValue("ConfigSave", true))
        MULTICFG_WRITE_FAILED("[ERROR] saveOneMultiConfig write tag failed.");
    // Only saving over the current configuration makes the device's running state count as saved.
    // The comparison uses the records from before the reload below.
    if (index == getCurrentConfigIndex())
        device->setConfigSaved(true);
    loadMultiCfgData();
    emit sigSaveMultiConfig(device, index);
    emit sigConfigsChanged(device);
    return true;
}

bool CMultiCfgManager::addNewConfig()
{
    // The count is also the index after the last configured entry: with 0 to 2 in use, the new one
    // is saved at 3.
    if (!saveOneMultiConfig(configuredCount()))
        return false;
    // Comes third: saveOneMultiConfig() has already emitted sigSaveMultiConfig and
    // sigConfigsChanged, so the records include the new entry by now.
    emit sigAddConfig(m_device.lock());
    return true;
}

bool CMultiCfgManager::removeOneControlConfig(int index)
{
    MULTICFG_CHECK_INDEX(index, "[ERROR] Index[%d} can't less than 0 and greater than or equal %d");
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    if (!device->setParamIntValue("ConfigIndex", index))
        MULTICFG_WRITE_FAILED("[ERROR] removeOneControlConfig write index failed.");
    if (!device->setParamBoolValue("ConfigDelete", true))
        MULTICFG_WRITE_FAILED("[ERROR] removeOneControlConfig write tag failed.");
    loadMultiCfgData();
    // The index is the position before the removal; the records loaded above may already hold
    // another configuration there, or none.
    emit sigRemoveConfig(device, index);
    emit sigConfigsChanged(device);
    return true;
}

bool CMultiCfgManager::renameConfigName(int index, const std::string& name)
{
    MULTICFG_CHECK_INDEX(index, "[ERROR]Index[%d} can't less than 0 and great than or equal %d");
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // The name arrives as UTF-8 bytes; the same converted text goes to the camera and to the
    // signal.
    const QString text = QString::fromUtf8(name.c_str(), int(name.size()));
    if (!device->setParamIntValue("ConfigIndex", index))
        MULTICFG_WRITE_FAILED("[ERROR] renameConfigName write index failed.");
    if (!device->setParamStringValue("ConfigName", text))
        MULTICFG_WRITE_FAILED("[ERROR] renameConfigName write config's name failed.");
    loadMultiCfgData();
    emit sigModifyConfigName(device, index, text);
    emit sigConfigsChanged(device);
    return true;
}

bool CMultiCfgManager::enableSwitchMultiConfig(bool on)
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    if (!device->setParamBoolValue("ConfigMainSwitchEnable", on))
        MULTICFG_WRITE_FAILED("[ERROR] enableSwitchMultiConfig write tag failed.");
    loadMultiCfgData();
    emit sigMultiCfgStateChanged(device, on);
    emit sigConfigsChanged(device);
    return true;
}

bool CMultiCfgManager::startSwitchMultiConfig(std::vector<int> indices)
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // Bit i stands for configuration i: {0, 2, 9} gives 1 + 4 = 5 with one index skipped.
    // Duplicates set the same bit again, and an empty list writes 0.
    uint32_t mask = 0;
    int skipped = 0;
    for (int i : indices) {
        if (i < 0 || i >= kMultiCfgSlotCount)
            ++skipped;
        else
            mask |= 1u << i;
    }
    if (skipped)
        LOG_AT(PELLOR_LEVEL_WARN, "[WARN] startSwitchMultiConfig skipped %d index(es) outside 0..%d.", skipped,
               kMultiCfgSlotCount - 1);
    if (!device->setParamIntValue("ConfigSwitchEnable", int64_t(mask)))
        MULTICFG_WRITE_FAILED("[ERROR] startSwitchMultiConfig write failed.");
    // There is no signal of its own for this change; views learn of it through the
    // sigConfigsChanged that reload() emits.
    reload();
    return true;
}

bool CMultiCfgManager::writeParamValue(SMultiCfgParamValue value)
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    const QByteArray document = value.toJson();
    // The block transfer logs its own failures.
    const int status = device->writeGeneralData(kBlockMultiConfigChange, document.constData(), uint32_t(document.size()));
    // Done whether or not the write succeeded, so the records show what the camera holds now; the
    // result still reports the write alone.
    reload();
    return status == 0;
}

bool CMultiCfgManager::saveMutilConfig()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // The device's saved flag is not touched here; handleParamUpdate() sets it when the camera
    // reports UserSetSave.
    if (!device->setParamCmdValue("UserSetSave"))
        MULTICFG_WRITE_FAILED("[ERROR] saveMutilConfig failed.");
    reload();
    return true;
}

bool CMultiCfgManager::restoreMutilConfig()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // The camera announces the restore as a parameter update; handleParamUpdate reloads.
    if (!device->setParamCmdValue("UserSetRecovery")) {
        // Unlike the other changes, a failed restore does not read the records again.
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] restoreMutilConfig failed.");
        return false;
    }
    return true;
}

bool CMultiCfgManager::restoreMutilConfigFactory()
{
    const CRvDevicePtr device = connectedDevice();
    if (!device)
        return false;
    // As with restoreMutilConfig(), true means only that the command was accepted; the new records
    // and sigRestoreDefault follow from handleParamUpdate().
    if (!device->setParamCmdValue("UserSetRecoveryFactory")) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR] restoreMutilConfigFactory failed.");
        return false;
    }
    return true;
}

void CMultiCfgManager::handleParamUpdate(CRvMessagePtr message)
{
    // The message was queued, so the device may have gone since; then there is nothing to load.
    // Updates with names not listed below are ignored.
    const updateParamItemPtr item = message ? message->getParamItem() : updateParamItemPtr();
    const CRvDevicePtr device = m_device.lock();
    if (!item || !device)
        return;
    if (item->name == QLatin1String("UserSetRecovery")) {
        // The reload comes first, so views get sigConfigsChanged before sigRestoreLastSave and
        // already see the restored records.
        reload();
        emit sigRestoreLastSave(device);
    } else if (item->name == QLatin1String("UserSetRecoveryFactory")) {
        reload();
        emit sigRestoreDefault(device);
    } else if (item->name == QLatin1String("UserSetSave")) {
        device->setConfigSaved(true);
        // The reader stored its running values, those of an import's save among them:
        // they are the saved configuration now.
        reload();
    } else if (item->name == QLatin1String("SwitchCfgStore")) {
        // A training result the reader stored itself, into a configuration it had or as
        // a new one after the last.
        reload();
    }
}

void CMultiCfgManager::reload()
{
    // The result is not looked at: after a failed load the signal still goes out, and views show
    // the records kept from the last good load.
    loadMultiCfgData();
    if (const CRvDevicePtr device = m_device.lock())
        emit sigConfigsChanged(device);
}

// --- loading

int CMultiCfgManager::loadMultiCfgData()
{
    // The return value tells of the transfer only: -1 without a device, otherwise the read status,
    // which is 0 even when the block was empty or did not decode. Whether the records are good is
    // told by m_loaded.
    const CRvDevicePtr device = m_device.lock();
    if (!device) {
        m_loaded = false;
        return -1;
    }
    std::vector<uint8_t> bytes;
    const int status = device->readGeneralData(kBlockMultiConfig, bytes);
    // Only the flag changes on failure; the text and records of the last good load stay available
    // to the getters.
    if (status != 0 || bytes.empty()) {
        m_loaded = false;
        return status;
    }
    const QByteArray text(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    {
        // Stored before decoding, so after a decode failure data() returns the new text while the
        // records are still the older ones.
        QMutexLocker lock(&m_dataMutex);
        m_data = text;
    }
    if (g_traceFile) {
        // A trace only: no disk flush, a failure is logged.
        tavrin::SaveOptions options;
        options.sync = false;
        QString error;
        if (!tavrin::writeFileSafely(tavrin::dataFilePath(QStringLiteral("MultiData.txt")), text, &error, options))
            LOG_AT(PELLOR_LEVEL_WARN, "[WARN] write MultiData.txt failed: %s", qPrintable(error));
    }
    // Decoded into a local without any lock, so getters wait only for the short moves below. The
    // three stores change one by one, and a reader between two of them can meet new records with
    // old parameter lists.
    SMultiCfgData decoded;
    CMultiCfgJsonData parser;
    if (!parser.parseJsonData(text, decoded)) {
        m_loaded = false;
        return status;
    }
    {
        QMutexLocker lock(&m_recordsMutex);
        m_records = std::move(decoded.configs);
    }
    {
        QMutexLocker lock(&m_paramMutex);
        m_paramLists = std::move(decoded.paramLists);
    }
    {
        QMutexLocker lock(&m_publicMutex);
        m_publicParams = std::move(decoded.publicParams);
    }
    // Set last, so that after a first load true means all three stores are filled.
    m_loaded = true;
    return status;
}
