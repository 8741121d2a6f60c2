// One camera as the application sees it: wraps the SDK camera objects, keeps the
// connection and its events, owns the frame retrieval thread, the feature cache
// and the camera's translations, and gives access to the camera's features.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Device/UpdateParamItemFwd.h"

#include "Ostrakam/Ostrakam.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class StreamRetrieveThread;
class CCameraState;
class CameraTranslator;
class IStreamListener;
class TiXmlDocument;
class TiXmlElement;
class ParamFaultLog;
struct CCameraDevicePrivate;

// Selector name -> names of the features it selects.
using SelectedFeatureMap = std::map<std::string, std::set<std::string>>;

class CCameraDevice : public QObject {
    Q_OBJECT
public:
    CCameraDevice();
    ~CCameraDevice() override;

    // --- lifecycle, events and stream (CameraDevice.cpp)
    bool attachCamera(const Corvan::GenICam::ICameraPtr& camera);
    bool reconnectCamera();
    bool disconnectCamera();
    void subscribeCameraEvents(bool on);
    bool openStream();
    // Why the last openStream failed (the camera's or SDK's own words); empty after one
    // that succeeded.
    QString streamError() const;
    bool closeStream();
    bool setStreamListener(IStreamListener* listener);

    Corvan::GenICam::ICameraPtr getCamera() const;
    Corvan::GenICam::CInternalCameraPtr getInternalCamera() const;
    bool isConnected() const;
    bool isOnline() const;
    bool isGrabbing() const;
    bool isConnecting() const;
    bool isClosing() const;
    int instanceNumber() const;
    int64_t getCodeRegionCount() const;
    QStringList getChunkPropertyNames() const;
    QString getResultModeFeatureName() const;

    CCameraState* getCameraState() const;
    CameraTranslator* getTranslator() const;
    StreamRetrieveThread* getStreamRetrieveThread() const;

    // Virtual operations; CRvDevice overrides them.
    virtual void onRefreshAccessStatusFinished(int accessCode);
    virtual void onDeviceStatus(const Corvan::GenICam::SConnectArg& arg);
    virtual void onParamUpdateArg(const Corvan::GenICam::SParamUpdataArg& arg);
    virtual void onStreamArg(const Corvan::GenICam::SStreamArg& arg);
    virtual void onMsgChannelArg(const Corvan::GenICam::SMsgChannelArg& arg);
    virtual bool onDeviceConnected();
    virtual bool onDeviceDisconnected();

    // --- parameter access (CameraDeviceParams.cpp)
    virtual bool setParamIntValue(const char* name, int64_t value);
    virtual bool setParamEnumValue(const char* name, const QString& symbol);
    virtual bool setParamEnumValue(const char* name, uint64_t value);
    virtual bool setParamBoolValue(const char* name, bool value);
    virtual bool setParamCmdValue(const char* name);
    virtual bool setParamStringValue(const char* name, const QString& value);
    bool setParamDoubleValue(const char* name, double value);

    int getValue(const QString& name, SParamInfo& out);
    SParamInfo getCachedProperty(const std::string& name);
    Corvan::GenICam::CInternalParameterNodePtr getParam(const char* name);
    int getParamType(const char* name, int& type);
    int getParamRepresentation(const char* name, unsigned& representation);

    bool getParamIntValue(const QString& name, int64_t& value);
    bool getParamIntMaxMin(const char* name, int64_t& max, int64_t& min);
    bool getParamIntIncrement(const char* name, int64_t& inc);
    bool getParamDoubleValue(const QString& name, double& value);
    bool getParamDoubleMaxMin(const char* name, double& max, double& min);
    bool getParamBoolValue(const QString& name, bool& value);
    bool getParamEnumValue(const char* name, uint64_t& value);
    bool getParamEnumValue(const QString& name, QString& symbol);
    bool getParamStringValue(const QString& name, QString& value);
    bool getParamStringValue(const QString& name, QString& value, int* maxLength);
    // The value of a readable, non-command feature as text (getParamValueString); false,
    // without a log line, when it cannot be read.
    bool readValueText(const std::string& name, std::string& text);
    bool getParamEnumList(const char* name, QStringList& symbols);

    bool isPropertyExist(const char* name);
    bool isPropertyAvailable(const char* name);
    bool isPropertyReadable(const char* name);
    bool isPropertyWriteable(const char* name);
    bool isPropertyImplemented(const char* name);
    bool isPropertyVisibility(const char* name);
    bool isParamReadable(const QString& name);

    int getGroupList(const QString& group, std::vector<SParamInfo>& out);
    bool getGroupChildList(const QString& group, std::vector<std::string>& out);

    QString getConfigEnableName() const;
    QString getMatrixCodeConfigEnableName() const;
    int getDeviceVersionCode() const;
    QString getDeviceIdentification() const;
    QString translateName(const QString& key, bool forceEnglish = false) const;
    QString translateChildName(const QString& parentKey, const QString& childKey, bool forceEnglish = false) const;

    int saveParamsToVec(std::vector<SParamInfo>& records, std::vector<std::vector<SParamInfo>>& groups);

    // --- identity and information texts (CameraDeviceIdentity.cpp)
    QString getCameraKey() const;
    QString getDeviceTag() const;
    // The device tag as one safe, stable file or folder name component.
    QString getDeviceTagFileName() const;
    static QString toFileNameComponent(const QString& cameraText);
    int getCameraType() const;
    bool isGigECamera() const;
    bool isUsbCamera() const;
    QString getModelName() const;
    QString getUserID() const;
    bool generateDeviceName(QString& out) const;
    bool generateDeviceNameByUserID(QString& out) const;
    QString getCameraIP() const;
    QString getInterfaceKey() const;
    QString getDeviceInfoText() const;
    QString getGigEInfoText() const;
    QString getUsbInfoText() const;
    QString getCameraLinkInfoText() const;
    QString getPCIeInfoText() const;
    bool isAccessible() const;
    // The GigE access status as discovery reports it (0 free), -1 when none is known.
    int accessPermission() const;
    bool isDriverInstalled(bool& installed) const;
    bool forceIpAddress(const QString& ip, const QString& mask, const QString& gateway);

    // ======== Registers, device memory and block transfer (CameraDeviceRegisters.cpp,
    // CameraDeviceBlocks.cpp); device-side operations (CameraDeviceOperations.cpp);
    // parameter files (CameraDeviceXml.cpp). Results: 0 or an error code (DeviceResult).
    // Register, memory and block calls take no device lock; block transfers on one
    // camera are serialised by a per-camera mutex.
    int readReg(uint64_t address, uint32_t& value);
    int writeReg(uint64_t address, uint32_t value);
    int readMemoryNoOffset(uint64_t address, void* buffer, uint32_t length);
    int writeMemory(uint64_t address, const void* data, uint32_t length);
    int writeMemoryNoOffset(uint64_t address, const void* data, uint32_t length);
    int readGeneralData(uint32_t type, std::vector<uint8_t>& out);
    int writeGeneralData(uint32_t type, const void* data, uint32_t length);
    int readLogsData(uint32_t type, std::vector<uint8_t>& out);
    int readOneLogData(uint32_t type, const QString& fileName, std::vector<uint8_t>& out);
    int readCommondComplete(const QString& command, uint32_t& value);
    void writeInvalidFlag(uint32_t value);
    bool readConfigStatus();
    bool writeConfigStatus(bool ok);
    void getCameraLedInfo(QByteArray& out);
    static uint32_t calcCrc32(const uint8_t* data, uint32_t count);

    // Clock of the block write's status polling (monotonic milliseconds, sleep).
    // Empty functions restore the real clock.
    using BlockClockFn = std::function<int64_t()>;
    using BlockSleepFn = std::function<void(int ms)>;
    void setBlockClock(BlockClockFn now, BlockSleepFn sleep);

    // Language package (block 0x10001) into the translator, when not loaded yet.
    CameraTranslator* getCameraTranslator();

    // Device-side operations.
    void cacheFeatureSupport();
    void updateCombineImageFlags();
    bool isCombineImageResult() const;
    bool isCombineImageOrderedResult() const;
    bool isCodeRegionMatchAvailable() const;
    bool isOcrAvailable() const;
    // `cancel` set, or a quit requested, before a step: DeviceResult::Cancelled.
    int saveUserSet(const std::atomic<bool>* cancel = nullptr);
    int restoreDefaultConfig();
    int syncCameraTime();
    // Camera clock source for syncCameraTime (milliseconds since 1970 UTC); empty = system clock.
    void setWallClock(std::function<int64_t()> msSinceEpoch);
    // Names of the elements below `element` that do not fit the camera into `names`;
    // the faults go to `faults` (logged once per kind and name), else to the log now.
    // Each name's reason goes to `reasons`, when given.
    int getErrotTypeParams(TiXmlElement* element, const Corvan::GenICam::CInternalCameraPtr& camera,
                           std::vector<std::string>& names, ParamFaultLog* faults = nullptr,
                           std::unordered_map<std::string, std::string>* reasons = nullptr);
    bool getCameraParamValue(const updateParamItemPtr& item);

    // Capability flags of the connect-time probe.
    bool autoTuneAvailable() const;
    bool codeTrainAvailable() const;
    // Probes "AutoTune" and "CodeTrain" again (their availability follows the code settings).
    void refreshTrainingSupport();
    bool autoLightAvailable() const;
    bool autoFocusAvailable() const;
    bool barCodeRoiAvailable() const;
    bool matrixCodeRoiAvailable() const;
    bool visionRoiAvailable() const;
    bool horizontalFlipAvailable() const;
    bool verticalFlipAvailable() const;
    bool inputProcAvailable() const;
    bool switchCfgEnableRegAvailable() const;
    bool exposureMeterAvailable() const;
    bool focusMeterAvailable() const;
    QStringList getModeList() const;

    // Parameter files. An empty filter uses the default one.
    using ParamNameFilter = std::function<bool(const std::string&)>;
    // `cancel` set, or a quit requested, stops reading the camera: DeviceResult::Cancelled,
    // and the file is not written (a file there before stays as it was).
    int saveParamsToFile(const std::string& path, bool mainSwitchOn, const ParamNameFilter& filter = ParamNameFilter(),
                         const std::atomic<bool>* cancel = nullptr);
    // A load parses the file first, without the camera (nothing waits for the parse),
    // then writes it under the camera's lock. `cancel` set (from any thread), or a quit
    // requested (tavrin::requestQuit), abandons the writes still to come:
    // DeviceResult::Cancelled; when some were made, the log says how many and the
    // camera is recorded as holding part of the file (tavrin::recordPartialImport).
    // Failures are logged once per feature with their count; features the camera
    // does not let write (read-only) are left as they are and are no failures.
    int loadParamsFromFile(const std::string& path, std::vector<std::string>& failedNames,
                           const std::atomic<bool>* cancel = nullptr);
    // The two steps apart (a file loaded onto several cameras is parsed once).
    // `cancel` set, or a quit requested, while the file is read: DeviceResult::Cancelled.
    // A refused file's reason (with its line) goes to `why`; `opened` tells a file that
    // was read (and refused) from one that could not be.
    static int parseParamsFile(const std::string& path, TiXmlDocument& doc, const std::atomic<bool>* cancel = nullptr,
                               std::string* why = nullptr, bool* opened = nullptr);
    // With `reasons`, why each failed name was not written (the first reason of a name,
    // in English, as logged).
    int loadParams(TiXmlDocument& doc, const std::string& path, std::vector<std::string>& failedNames,
                   const std::atomic<bool>* cancel = nullptr,
                   std::unordered_map<std::string, std::string>* reasons = nullptr);
    // Wait between the retry passes of a load; tests pass 0.
    void setLoadRetryDelayMs(int ms);
    // Called on the loading thread with the count of values written so far, after each
    // value a load writes for the first time (set before the load).
    void setLoadProgress(std::function<void(int64_t)> applied);
    // ======== end of registers / operations / parameter files

public slots:
    void onEventUpdataProperty(QString name);

public:
    // How a feature accessor reaches its node (CameraDeviceAccess.h): what it asks of
    // the name and the node, and the lines it logs when that fails.
    enum class FeatureName {
        Required,   // a null or empty name fails like a missing camera
        NullLogged, // a null name logs "<operation> parameter is null."; an empty one is looked up
        NullAsEmpty // a null name is looked up as an empty one
    };
    enum NodeCheck : unsigned { NodeValid = 1, NodeAvailable = 2, NodeReadable = 4, NodeWritable = 8 };
    struct FeatureAccess {
        FeatureName name;
        const char* notConnected; // error line without a connected camera; nullptr: none
        unsigned checks;          // NodeCheck flags the node must pass, in the order valid, available, readable, writable
        int refusedLevel;         // Pellor level of the refused line
        const char* refused;      // line when a check fails; nullptr: none
    };

protected:
    // Whether internalPtr is present and connected; call with the read lock held.
    bool internalConnected() const;

    // Under the read lock: checks the name and the connection, makes the node on
    // internalPtr, checks it, then returns fn(node); `failed` when a check fails. Lines
    // are logged under `function` (the caller's name); a "%s" in them takes the name.
    template <typename R, typename Fn>
    R withNode(const char* name, const FeatureAccess& access, const char* function, R failed, Fn&& fn);

    void cacheChunkPropertyNames();
    void renewStreamSource();
    // The reason streamError() gives for a stream that could not open.
    void setStreamError(const QString& why);
    Corvan::GenICam::CInternalStreamSourcePtr streamSource() const;

    // The state (CameraDevice_p.h), for the device object built on this class.
    CCameraDevicePrivate* cd() const { return d.get(); }

private:
    std::unique_ptr<CCameraDevicePrivate> d;

    Corvan::GenICam::ConnectArgProc connectProc();
    Corvan::GenICam::ParamUpdataProc paramUpdateProc();
    Corvan::GenICam::StreamArgProc streamProc();
    Corvan::GenICam::MsgChannelProc msgChannelProc();
    void connectArgThunk(const Corvan::GenICam::SConnectArg& arg) { onDeviceStatus(arg); }
    void paramUpdateThunk(const Corvan::GenICam::SParamUpdataArg& arg) { onParamUpdateArg(arg); }
    void streamThunk(const Corvan::GenICam::SStreamArg& arg) { onStreamArg(arg); }
    void msgChannelThunk(const Corvan::GenICam::SMsgChannelArg& arg) { onMsgChannelArg(arg); }
};

// Feature value as text: integer and enumeration values in decimal, floats with
// six decimals, booleans as 1/0, strings as they are. False when the read fails.
bool getParamValueString(Corvan::GenICam::CInternalParameterNode& node, std::string& text);
// Type name used in parameter files; empty for unknown codes.
std::string getParamTypeName(int typeCode);
// Walks the tree below `node` and records, per selector, the features it selects.
void collectSelectedFeatures(CCameraDevice* device, Corvan::GenICam::CInternalParameterNode& node,
                             SelectedFeatureMap& selected);
// Features left out of snapshots and files (GigE transport settings, chunk data).
bool isFilteredFeatureName(const char* name);
