// In-process simulated code reader: the control surface used by the tool and by
// tests. No packet leaves the process; addresses are plain data.
#pragma once

#include "Ostrakam/Backend.h"

#include <functional>
#include <memory>

namespace Corvan {
namespace GenICam {
namespace Sim {

// Register map of the simulated reader.
enum : uint64_t {
    kRegBlockType = 0xE0000000,
    kRegBlockLength = 0xE0000004,
    kRegBlockCrc = 0xE0000008,
    kRegBlockStatus = 0xE000000C,
    kMemBlockWindow = 0xE0000100,
    kRegFileList = 0xE0000500,
    kMemFileName = 0xE0000600,
    kMemConfigStatus = 0x7E00040C,
    kRegParamInvalid = 0xEFFFFA10,
    kMemIdentification = 0xE0020500,
    kRegMessageChannel = 0xB00,
    kRegWriteErrorReason = 0xE0001000,
    kRegTransferGuard = 0xCCEDDD93,
};

// Block types served or accepted.
enum : uint32_t {
    kBlockLanguage = 0x10001,
    kBlockReadCodeLogs = 0x30001,
    kBlockLogPictures = 0x30002,
    kBlockParamTable = 0x40001,
    kBlockLedInfo = 0x50001,
    kBlockMultiConfig = 0x70001,
    kBlockMultiConfigChange = 0x70002,
    kBlockRunLogTable = 0x80001,
};

// Largest block the reader accepts or stages.
constexpr uint32_t kMaxBlockLength = 64u * 1024u * 1024u;

// CRC-32, reflected polynomial 0xEDB88320, initial value 0, no final xor.
OSTRAKAM_API uint32_t crc32(const uint8_t* data, std::size_t length, uint32_t crc = 0);

enum class EFault {
    RefuseRegisterRead,
    RefuseRegisterWrite,
    RefuseMemoryRead,
    RefuseMemoryWrite,
    RefuseTypeWrite,     // writes of the block type register refused
    StatusFailed,        // block writes end with status 3
    StatusStuckBusy,     // block writes never finish (status 1)
    CrcMismatch,         // staged blocks report a wrong CRC
    LengthZero,          // staged blocks report length 0
    HugeLength,          // staged blocks report length 0xFFFFFFF0
    ShortChunk,          // memory reads deliver 0 bytes
    LongChunk,           // memory reads report more bytes than asked
    RefuseConnect,
    NoRegisterAccess,    // no register access object
    RefuseEventQueueLength,
    Count
};

struct SCameraSpec {
    CString key;               // empty: made from interface and serial
    CString description;       // description file name (without folder), e.g. "SR7000-G3.json"
    EInterfaceType interfaceType = eInterfaceGigE;
    CString ipAddress, subnetMask = "255.255.255.0", gateway;
    CString macAddress, serialNumber, userId;
    CString vendorName, modelName, version; // empty: from the description
    CString interfaceIp;       // host interface address the camera is attached to
};

class OSTRAKAM_API CSimulatedCamera : public Backend::IDevice, public std::enable_shared_from_this<CSimulatedCamera> {
public:
    ~CSimulatedCamera() override;

    // --- IDevice
    Backend::SDeviceIdentity identity() const override;
    bool isOnline() const override;
    bool connect(int32_t access) override;
    bool disconnect() override;
    bool isConnected() const override;
    int32_t accessPermission() const override;
    bool forceIp(const CString& ip, const CString& mask, const CString& gateway) override;
    bool isDriverInstalled() const override;
    void setAnswerTimeout(uint32_t ms) override;
    void setHeartbeatInterval(uint32_t ms) override;
    bool nodeInfo(const CString& name, Backend::SNodeInfo& out) const override;
    bool getNodeValue(const CString& name, Backend::SNodeValue& out) override;
    bool setNodeValue(const CString& name, const Backend::SNodeValue& value) override;
    bool executeNode(const CString& name) override;
    bool hasRegisterAccess() const override;
    bool readRegister(uint64_t address, uint32_t& value) override;
    bool writeRegister(uint64_t address, uint32_t value) override;
    bool readMemory(uint64_t address, uint8_t* buffer, uint32_t& length) override;
    bool writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length) override;
    bool setEventQueueLength(uint32_t length) override;
    void setEventSink(const std::weak_ptr<Backend::IDeviceEventSink>& sink) override;

    // --- control (tests, tool)
    void setFault(EFault fault, bool on);
    bool fault(EFault fault) const;
    void setOnline(bool online);                      // offline raises a connect event with state 0
    void setForeignAccess(int32_t permission);        // another client holds the camera (0 = none)
    void setFeatureWriteRefused(const CString& name, bool refused, uint32_t reason = 0);
    void setFeatureAvailable(const CString& name, bool available);
    bool setValueFromOtherClient(const CString& name, const CString& valueText); // raises an update
    bool valueText(const CString& name, CString& out);   // current value as text
    void pushMessageChannelEvent(uint16_t eventId, const CString& text);
    void setRegister(uint64_t address, uint32_t value); // poke a plain register
    void setBlock(uint32_t type, const TVector<uint8_t>& bytes); // replace a served block
    void removeBlock(uint32_t type);
    void setLogFile(uint32_t type, const CString& name, const TVector<uint8_t>& bytes);
    TVector<uint8_t> lastWrittenBlock(uint32_t type) const;
    void setCommandDurationMs(int ms);                // default 300; 0 = finish at once
    TVector<CString> writeLog() const;                // "feature=value", "reg 0x...=0x..." in order
    void clearWriteLog();
    int generation() const;                           // firmware generation from the version text
    TVector<CString> featureNames() const;            // every feature, tree order
    bool messageChannelOpen() const;
    CString descriptionName() const;                  // description file this camera was made from

    struct Impl;
    explicit CSimulatedCamera(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};
using CSimulatedCameraPtr = std::shared_ptr<CSimulatedCamera>;

class OSTRAKAM_API CSimulator {
public:
    static CSimulator& instance();

    // Folder of the camera descriptions and settings ("<program>/Conf/Ostrakam" by default).
    void setDescriptionFolder(const CString& folder);
    CString descriptionFolder() const;

    // Cameras from the settings file ("ostrakam-sim.json" in the description folder);
    // OSTRAKAM_SIMULATED_CAMERAS, when set, gives how many of them exist.
    bool loadDefaultCameras(CString* error = nullptr);
    void clear();
    CSimulatedCameraPtr addCamera(const SCameraSpec& spec, CString* error = nullptr);
    bool removeCamera(const CString& key);
    // A new device object under the same key (the internal camera object changes).
    CSimulatedCameraPtr replaceCamera(const CString& key);
    CSimulatedCameraPtr camera(const CString& key) const;
    TVector<CString> keys() const;
    // Default command duration for cameras made later.
    void setDefaultCommandDurationMs(int ms);

    // Loaded once on first use of the SDK unless a test has configured the simulator before.
    void ensureInitialised();

    struct Impl;

private:
    CSimulator();
    std::unique_ptr<Impl> d;
};

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
