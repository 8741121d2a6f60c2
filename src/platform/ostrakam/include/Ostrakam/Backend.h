// Backend interface: one kind of camera transport (the in-process simulator today,
// a GigE Vision transport later). The public SDK classes talk only to these.
#pragma once

#include "Ostrakam/Defs.h"

#include <functional>
#include <memory>

namespace Corvan {
namespace GenICam {
namespace Backend {

// Identity and addressing of one device as a discovery answer carries it.
struct SDeviceIdentity {
    CString key;
    CString vendorName;
    CString modelName;
    CString serialNumber;
    CString macAddress;
    CString ipAddress;
    CString subnetMask;
    CString gateway;
    CString version;
    CString manufactureInfo;
    CString protocolVersion;
    CString ipConfig;
    CString userId;
    ECameraType cameraType = eTypeGigE;
    EInterfaceType interfaceType = eInterfaceGigE;
    // USB specifics
    CString usbVendorId, usbDeviceId, usbSubsystemId, usbRevision, usbSpeed;
    CString usbGuid, usbFamilyName, usbU3VSerial, usbGenCPVersion, usbMaxPower;
    TVector<CString> usbSpeedSupport;
    CString usbDriverValid = "True";
    // Network interface of the host the device is attached to
    bool hasInterfaceInfo = true;
    CString ifDescription, ifMacAddress, ifIpAddress, ifSubnetMask, ifGateway;
};

// One enumeration entry as the node layer sees it.
struct SNodeEntry {
    int64_t value = 0;
    CString symbol;
    CString displayName;
    bool available = true;
};

// Static and current attributes of one feature.
struct SNodeInfo {
    CString name;
    int32_t type = eFeatureUnknown;
    bool implemented = false;
    bool available = false;
    bool readable = false;
    bool writable = false;
    bool streamable = false;
    int32_t visibility = eVisibilityBeginner;
    uint32_t representation = eRepUndefined;
    int32_t nameSpace = eNameSpaceCustom;
    CString displayName;
    CString description;
    CString toolTip;
    CString unit;
    TVector<CString> children;
    TVector<CString> selectors; // features that select this one
    bool hasIntRange = false;
    int64_t intMin = 0, intMax = 0, intInc = 1;
    bool hasFloatRange = false;
    double floatMin = 0, floatMax = 0, floatInc = 0;
    uint32_t maxStringLen = 0;
    int64_t registerLength = 0; // register nodes: bytes
    TVector<SNodeEntry> entries;
};

// A value of any feature type.
struct SNodeValue {
    int32_t type = eFeatureUnknown;
    int64_t i = 0;     // int, enum value, bool
    double f = 0;      // float
    CString s;         // string (or enum symbol when set by symbol)
    bool bySymbol = false;
};

// One frame as a stream delivers it; shared read-only by every CFrame holding it.
struct SFrameBuffer {
    bool valid = true;
    uint64_t blockId = 0;
    uint64_t timeStamp = 0; // device time, microseconds since 1970
    uint32_t width = 0, height = 0;
    uint32_t pixelFormat = 0;
    uint32_t paddingX = 0, paddingY = 0;
    TVector<uint32_t> payloadTypes;
    TVector<uint8_t> data; // image data (a multi-part buffer for "SMAT" frames)
    // Image data shared with other frames (a replayed picture); when set, it
    // stands for `data`.
    std::shared_ptr<const TVector<uint8_t>> shared;
    const TVector<uint8_t>& bytes() const { return shared ? *shared : data; }
    struct SChunk {
        uint32_t id = 0;
        TVector<CString> texts;
        bool readable = true;
    };
    TVector<SChunk> chunks;
};

// The image stream of one device channel.
class IStream {
public:
    virtual ~IStream() = default;
    virtual bool setBufferCount(uint32_t count) = 0;
    virtual bool setInterPacketTimeout(uint32_t timeout) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() const = 0;
    // The oldest waiting frame, or false after `timeoutMs`.
    virtual bool grab(std::shared_ptr<const SFrameBuffer>& out, uint32_t timeoutMs) = 0;
    virtual SStreamStatisticsInfo statistics() const = 0;
    // An image file the PC hands the device (image source "PC"); decoded and sent as a frame.
    virtual bool feedImage(const TVector<uint8_t>& fileBytes) = 0;
};

// What a device reports to the SDK; called on any device thread.
class IDeviceEventSink {
public:
    virtual ~IDeviceEventSink() = default;
    virtual void onConnectionState(int32_t state) = 0;
    virtual void onParamsChanged(const TVector<CString>& names) = 0;
    virtual void onMessageChannel(uint16_t eventId, const TVector<uint8_t>& data) = 0;
    virtual void onStreamEvent(const SStreamArg& arg) = 0;
};

// One device. Every call returns false on refusal and sets the last error.
class IDevice {
public:
    virtual ~IDevice() = default;

    virtual SDeviceIdentity identity() const = 0;
    // Hands the current identity to `read` without a copy where the device can.
    virtual void readIdentity(const std::function<void(const SDeviceIdentity&)>& read) const { read(identity()); }
    virtual bool isOnline() const = 0;

    virtual bool connect(int32_t access) = 0;
    virtual bool disconnect() = 0;
    virtual bool isConnected() const = 0;
    virtual int32_t accessPermission() const = 0;
    virtual bool forceIp(const CString& ip, const CString& mask, const CString& gateway) = 0;
    virtual bool isDriverInstalled() const = 0;
    virtual void setAnswerTimeout(uint32_t ms) = 0;
    virtual void setHeartbeatInterval(uint32_t ms) = 0;

    virtual bool nodeInfo(const CString& name, SNodeInfo& out) const = 0;
    virtual bool getNodeValue(const CString& name, SNodeValue& out) = 0;
    virtual bool setNodeValue(const CString& name, const SNodeValue& value) = 0;
    virtual bool executeNode(const CString& name) = 0;

    virtual bool hasRegisterAccess() const = 0;
    virtual bool readRegister(uint64_t address, uint32_t& value) = 0;
    virtual bool writeRegister(uint64_t address, uint32_t value) = 0;
    virtual bool readMemory(uint64_t address, uint8_t* buffer, uint32_t& length) = 0;
    virtual bool writeMemory(uint64_t address, const uint8_t* buffer, uint32_t length) = 0;

    virtual bool setEventQueueLength(uint32_t length) = 0;

    // The stream of a channel (0); null with the last error set when there is none.
    virtual std::shared_ptr<IStream> openStream(uint16_t channel) = 0;

    // The sink is held weakly; events stop when it goes.
    virtual void setEventSink(const std::weak_ptr<IDeviceEventSink>& sink) = 0;

    // The device's GenICam description file (name and bytes); false when it has none.
    virtual bool genicamFile(CString& name, TVector<uint8_t>& bytes) const
    {
        (void)name;
        (void)bytes;
        return false;
    }
};

// A transport: answers discovery passes.
class IBackend {
public:
    virtual ~IBackend() = default;
    // Appends the devices answering this discovery; false when the pass could not run.
    virtual bool discover(const _DiscoveryModeInfo& mode, TVector<std::shared_ptr<IDevice>>& out) = 0;
    // The current device object of a key, or null.
    virtual std::shared_ptr<IDevice> deviceByKey(const CString& key) = 0;
};

// Registered backends, asked in order. The simulator registers itself on first use.
OSTRAKAM_API void registerBackend(const std::shared_ptr<IBackend>& backend);
OSTRAKAM_API TVector<std::shared_ptr<IBackend>> backends();

} // namespace Backend
} // namespace GenICam
} // namespace Corvan
