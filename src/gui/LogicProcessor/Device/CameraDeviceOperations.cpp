// CCameraDevice: connect-time feature probe, combine-image flags, user sets,
// camera clock and the polled value records.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/DeviceResult.h"
#include "LogicProcessor/Device/UpdateParamItem.h"
#include "LogicProcessor/Device/CameraDeviceAccess.h"

#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Core/QuitSignals.h"

#include "Pellor.h"

#include <QDateTime>
#include <QReadLocker>

#include <cstring>

using namespace Corvan::GenICam;
using namespace Corvan::Logic;

namespace {

// Probes what a connected camera offers, saves and restores its user sets, sets its clock and
// fills the polled value records. Probe results live in the private data behind d:
// cacheFeatureSupport stores the feature flags, the mode list and the result-mode name, and
// updateCombineImageFlags then derives two more flags from that name and cached enum symbols, so
// it must run after the name is stored. m_modeListMutex guards the mode list and the name, and it
// is released before calls that reach the camera. A camera handle can be missing at any time, so
// each entry point turns that into a false flag or an error code.
bool usableNode(const CInternalParameterNodePtr& node)
{
    return node && node->isValid() && node->isReadable() && node->isAvailable();
}

// Exact, case-sensitive comparison; text must be a terminated, non-null string. An empty list
// gives false.
bool oneOf(const char* text, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (std::strcmp(text, item) == 0)
            return true;
    return false;
}

} // namespace

// Renews these two flags alone; the other feature flags keep what the last cacheFeatureSupport
// found. Without a connection getParam returns a null node, so both turn false.
void CCameraDevice::refreshTrainingSupport()
{
    d->m_autoTuneAvailable = usableNode(getParam("AutoTune"));
    d->m_codeTrainAvailable = usableNode(getParam("CodeTrain"));
}

void CCameraDevice::cacheFeatureSupport()
{
    // getParam takes and releases the camera read lock on each call, so a probe must not be
    // wrapped in another hold of that lock.
    auto probe = [this](const char* name) { return usableNode(getParam(name)); };
    d->m_autoTuneAvailable = probe("AutoTune");
    d->m_codeTrainAvailable = probe("CodeTrain");
    d->m_autoLightAvailable = probe("AutoLight");
    d->m_autoFocusAvailable = probe("AutoFocus");
    // Each of the three ROI flags rests on its Left node; the other edges are not probed here.
    d->m_barCodeRoiAvailable = probe("BarCodeROILeft");
    d->m_matrixCodeRoiAvailable = probe("MatrixCodeROILeft");
    d->m_visionRoiAvailable = probe("VisionROILeft");
    d->m_horizontalFlipAvailable = probe("HorizontalFlip");
    d->m_verticalFlipAvailable = probe("VerticalFlip");
    d->m_inputProcAvailable = probe("InputProcEnable");

    QStringList modes;
    const CInternalCameraPtr camera = getInternalCamera();
    const bool usb3 = camera && camera->getType() == eTypeUsb3; // SDK camera type 1
    // getParamEnumList appends to its output, so modes has to start empty. On failure the list is
    // cleared and still stored below, which keeps the modes of an earlier camera from lingering.
    // With no internal camera, usb3 is false and TriggerType is asked for.
    if (!getParamEnumList(usb3 ? "AcquisitionMode" : "TriggerType", modes))
        modes.clear();
    {
        // The list was read from the camera before this lock, so readers in getModeList wait just
        // for an assignment and not for device traffic.
        std::lock_guard<std::mutex> lock(d->m_modeListMutex);
        d->m_modeList = modes;
    }

    d->m_switchCfgEnableRegAvailable = probe("SwitchCfgEnableReg");
    d->m_exposureMeterAvailable = probe("ExposureMeterMode");
    d->m_focusMeterAvailable = probe("FocusMeterMode");

    writeReg(DeviceReg::BlockType, BlockType::ParamTable);

    // MultiFrameGroup wins when the camera has it. The fallback name is not probed, so a stored
    // name does not prove that the feature exists.
    const QString resultMode = probe("MultiFrameGroup") ? QStringLiteral("MultiFrameGroup")
                                                        : QStringLiteral("TriggerResultOutputMode");
    {
        std::lock_guard<std::mutex> lock(d->m_modeListMutex);
        d->m_resultModeName = resultMode;
    }
    // Runs after the block above has ended: it locks the same non-recursive mutex to read the name
    // back, and would block itself if the lock were still held.
    updateCombineImageFlags();
}

// Returns a copy made under the mutex, so the caller can keep using it while cacheFeatureSupport
// replaces the list.
QStringList CCameraDevice::getModeList() const
{
    std::lock_guard<std::mutex> lock(d->m_modeListMutex);
    return d->m_modeList;
}

// Both flags need a combining trigger and a matching result mode. With TriggerType "PhaseMode" and
// mode "CombinImgDirectRstQuick" the first flag is true and the ordered one false; mode "Test"
// sets both; any other trigger clears both, whatever the mode.
void CCameraDevice::updateCombineImageFlags()
{
    // The cache takes its own mutex and then the device's read lock; holding the
    // read lock here first would invert that order.
    QString resultMode;
    {
        std::lock_guard<std::mutex> lock(d->m_modeListMutex);
        resultMode = d->m_resultModeName;
    }
    const SParamInfo trigger = getCachedProperty("TriggerType");
    const SParamInfo mode = getCachedProperty(resultMode.toStdString());
    const bool combineTrigger = oneOf(trigger.enumSymbol, {"PhaseMode", "MultiFrame"});
    // The spellings are matched byte for byte against the camera's symbols, so tidying one up
    // would stop that symbol from matching.
    d->m_combineImageResult =
        combineTrigger && oneOf(mode.enumSymbol, {"CombinImgDirectRstQuick", "CombineImgDirectRstQuick",
                                                  "CombinlmgDirectRstScript", "Test"});
    d->m_combineImageOrderedResult =
        combineTrigger && oneOf(mode.enumSymbol, {"CombinImgDirectRstOrderQuick", "CombineImgDirectRstOrderQuick", "Test"});
}

bool CCameraDevice::isCodeRegionMatchAvailable() const
{
    return d->m_cameraState->isCodeRegionMatchAvailable();
}

bool CCameraDevice::isOcrAvailable() const
{
    return d->m_cameraState->isOcrAvailable();
}

// Returns 0 or a DeviceResult code. Cancelling works between steps: a command already sent to the
// camera is not interrupted. cancel may be null, and then just the application's quit request
// counts.
int CCameraDevice::saveUserSet(const std::atomic<bool>* cancel)
{
    // The strong reference from lock() keeps the camera object alive for the whole save, even if
    // its owner drops it meanwhile.
    const CInternalCameraPtr camera = d->m_weakCamera.lock();
    if (!camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "%s camera is invalid.\n", "CCameraDevice::saveUserSet");
        return static_cast<int>(DeviceResult::NoCamera);
    }
    const auto cancelled = [&] { return (cancel && cancel->load()) || tavrin::quitRequested(); };
    if (cancelled())
        return static_cast<int>(DeviceResult::Cancelled);
    if (getDeviceVersionCode() <= 2) {
        // Older firmware saves into the selected set: select the start-up set first.
        uint64_t value = 0;
        CInternalParameterNode def(camera, "UserSetDefault");
        def.getEnumValue(value);
        CInternalParameterNode selector(camera, "UserSetSelector");
        if (!selector.setEnumValue(value)) {
            LOG_ERROR("%s failed to set property: UserSetSelector, value: %d", "CCameraDevice::saveUserSet",
                      static_cast<int>(value));
            return static_cast<int>(DeviceResult::WriteFailed);
        }
    }
    // A cancel that arrives during the selector write stops here: the selector may have moved, but
    // nothing has been saved.
    if (cancelled())
        return static_cast<int>(DeviceResult::Cancelled);
    CInternalParameterNode save(camera, "UserSetSave");
    if (!save.execute()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]%s failed to set property: UserSetSave", "CCameraDevice::saveUserSet");
        return static_cast<int>(DeviceResult::WriteFailed);
    }
    return 0;
}

// Returns 0 on success and 1 on failure. Version codes above 2 have a single recovery command; the
// others load the Default set, copy it into every other set and then make the first of those the
// start-up set.
int CCameraDevice::restoreDefaultConfig()
{
    if (getDeviceVersionCode() > 2) {
        const ICameraPtr camera = getCamera();
        if (!camera)
            return 1;
        CCmdNode node(camera, "UserSetRecoveryFactory");
        return node.isValid() && node.execute() ? 0 : 1;
    }
    // UserSetLoad acts on the selected set, so the selection has to succeed first.
    if (!setParamEnumValue("UserSetSelector", QStringLiteral("Default")))
        return 1;
    if (!setParamCmdValue("UserSetLoad"))
        return 1;
    QStringList sets;
    getParamEnumList("UserSetDefault", sets);
    // Default is the source that was just loaded, not a target. From Default, UserSet1 and
    // UserSet2, the last two remain to be saved.
    sets.removeAll(QStringLiteral("Default"));
    // Every user set receives the factory settings just loaded. All saves are
    // tried; a refused one makes the restore a failure (a set kept old values).
    bool allSaved = true;
    for (const QString& set : sets) {
        // The short circuit matters: if selecting fails, saving anyway would overwrite whichever
        // set is still selected.
        const bool ok = setParamEnumValue("UserSetSelector", set) && setParamCmdValue("UserSetSave");
        if (!ok) {
            LOG_ERROR("restore default config: saving user set %s failed", set.toLocal8Bit().constData());
            allSaved = false;
        }
    }
    if (!sets.isEmpty()) {
        const QString first = sets.first();
        // The loop leaves the selector on the last set, so the first is selected again before the
        // final save, which comes after UserSetDefault has changed.
        const bool ok = setParamEnumValue("UserSetDefault", first) && setParamEnumValue("UserSetSelector", first) &&
                        setParamCmdValue("UserSetSave");
        if (!ok) {
            LOG_ERROR("restore default config: making %s the default user set failed", first.toLocal8Bit().constData());
            allSaved = false;
        }
    }
    return allSaved ? 0 : 1;
}

// An empty function brings back the system clock. No lock is taken, so set it while no
// syncCameraTime call is running on another thread.
void CCameraDevice::setWallClock(std::function<int64_t()> msSinceEpoch)
{
    d->m_wallClock = std::move(msSinceEpoch);
}

// Returns 0 or 1. The mode is brought to Manual before the time stamp is written, and it stays
// Manual afterwards, also when the write fails.
int CCameraDevice::syncCameraTime()
{
    const ICameraPtr camera = getCamera();
    if (!camera || !camera->isConnected()) {
        LOG_ERROR("Camera Device is not connected");
        return 1;
    }
    QString mode;
    if (!getParamEnumValue(QStringLiteral("TimeSyncMode"), mode)) {
        LOG_ERROR("Camera Device get TimeSyncMode fail");
        return 1;
    }
    if (mode != QLatin1String("Manual") && !setParamEnumValue("TimeSyncMode", QStringLiteral("Manual"))) {
        LOG_ERROR("Camera Device set TimeSyncMode fail");
        return 1;
    }
    const int64_t ms = d->m_wallClock ? d->m_wallClock() : QDateTime::currentMSecsSinceEpoch();
    // Appending three zeros turns milliseconds into microseconds: 1700000000123 becomes
    // "1700000000123000".
    const QString micro = QString::number(ms) + QStringLiteral("000");
    if (!setParamStringValue("TimeSyncSetTimeStamp", micro)) {
        LOG_ERROR("Camera Device set TimeSyncSetTimeStamp fail");
        return 1;
    }
    return 0;
}

namespace {
// Takes ownership of record. The release function is chosen for T here, because afterwards the
// pointer is known by its base type alone.
template <typename T> Corvan::Memory::TSharedPtr<IProcessLogicParam> holdRecord(T* record)
{
    return Corvan::Memory::TSharedPtr<IProcessLogicParam>(record, &releaseProcessLogicParam<T>);
}

// The item's record from a node that passed the checks; logs under `function`.
bool readParamItem(CInternalParameterNode& node, updateParamItem& item, const char* function)
{
    const QByteArray name = item.name.toLocal8Bit();
    // Marks the node as valid, not the value: when the read below fails this stays true, and the
    // empty item.value tells the difference.
    item.valid = true;
    item.writable = node.isWriteable();
    int32_t type = 0;
    node.getType(type);
    item.type = type;
    // A value that cannot be read now leaves no record: an earlier one would pass for fresh.
    item.value.reset();
    switch (type) {
    case PARAM_TYPE_INT: {
        auto* r = new InterParam;
        // The record is attached once all its parts were read; until then nothing owns it, so the
        // failure path has to delete it.
        if (node.getIntValue(r->value) && node.getIntMaxMin(r->maximum, r->minimum) && node.getIntIncrement(r->increment))
            item.value = holdRecord(r);
        else
            delete r;
        break;
    }
    case PARAM_TYPE_FLOAT: {
        auto* r = new DoubleParam;
        CString unit;
        if (node.getFloatValue(r->value) && node.getFloatMaxMin(r->maximum, r->minimum) && node.getUnit(unit)) {
            r->unit = unit;
            item.value = holdRecord(r);
        } else {
            delete r;
        }
        break;
    }
    case PARAM_TYPE_ENUM: {
        uint64_t value = 0;
        TVector<SEnumEntry> entries;
        if (node.getEnumValue(value) && node.getEnumEntry(entries)) {
            auto* r = new EnumParam;
            for (const SEnumEntry& e : entries) {
                const QString symbol =
                    QString::fromLocal8Bit(e.symbol, static_cast<int>(strnlen(e.symbol, sizeof(e.symbol))));
                const QByteArray local = symbol.toLocal8Bit();
                r->entrySymbols.push_back(CString(local.constData(), static_cast<std::size_t>(local.size())));
                // There is no break, so if two entries share the value the last one gives the
                // current symbol. Without a match currentSymbol keeps its initial state.
                if (e.value == value)
                    r->currentSymbol = r->entrySymbols.back();
            }
            item.value = holdRecord(r);
        }
        break;
    }
    case PARAM_TYPE_BOOL: {
        bool value = false;
        if (node.getBoolValue(value)) {
            auto* r = new BoolParam;
            r->value = value;
            item.value = holdRecord(r);
        }
        break;
    }
    case PARAM_TYPE_STRING: {
        CString text;
        uint32_t maxLength = 0;
        if (node.getStringValue(text) && node.getMaxStringLen(maxLength)) {
            auto* r = new StringParam;
            r->value = text;
            r->maxLength = maxLength;
            item.value = holdRecord(r);
        }
        break;
    }
    case PARAM_TYPE_COMMAND:
        // A command has no value to read, so an empty record stands for success; the command is
        // not executed.
        item.value = holdRecord(new CommandParam);
        LOG_AT_FUNCTION(PELLOR_LEVEL_INFO, function, "[INFO] command %s update", name.constData());
        break;
    default:
        break;
    }
    // Covers refused reads as well as types without a case above, since both leave the record
    // empty.
    if (!item.value) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] some error happen on %s", name.constData());
        return false;
    }
    return true;
}
} // namespace

// withNode finds the node and applies the checks in access, then readParamItem fills the item. A
// null item gives false.
bool CCameraDevice::getCameraParamValue(const updateParamItemPtr& item)
{
    if (!item)
        return false;
    static constexpr FeatureAccess access{FeatureName::NullAsEmpty, "getCameraParamValue get camera fail %s",
                                          NodeValid | NodeAvailable | NodeReadable, 0, nullptr};
    const QByteArray name = item->name.toLocal8Bit();
    const char* function = PELLOR_FUNCTION_NAME;
    return withNode(name.constData(), access, function, false,
                    [&](CInternalParameterNode& node) { return readParamItem(node, *item, function); });
}

