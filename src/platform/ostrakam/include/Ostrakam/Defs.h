// Common records, codes and enumerations of the camera SDK.
#pragma once

#include "Corvan/Infra/Infra.h"
#include "Corvan/Memory/SharedPtr.h"

#include <cstdint>

#if defined(OSTRAKAM_BUILD)
#define OSTRAKAM_API __attribute__((visibility("default")))
#else
#define OSTRAKAM_API
#endif

namespace Corvan {
namespace GenICam {

using Infra::CString;
using Infra::TVector;

// Feature type codes reported by CInternalParameterNode::getType.
enum EFeatureType : int32_t {
    eFeatureUnknown = 0,
    eFeatureInt = 0x10000000,
    eFeatureFloat = 0x20000000,
    eFeatureEnum = 0x30000000,
    eFeatureBool = 0x40000000,
    eFeatureString = 0x50000000,
    eFeatureCommand = 0x60000000,
    eFeatureCategory = 0x70000000,
    eFeatureRegister = static_cast<int32_t>(0x80000000u),
};

// Visibility; 3 and above means invisible.
enum EFeatureVisibility : int32_t {
    eVisibilityBeginner = 0,
    eVisibilityExpert = 1,
    eVisibilityGuru = 2,
    eVisibilityInvisible = 3,
};

// Representation of an integer or float feature.
enum EFeatureRepresentation : uint32_t {
    eRepLinear = 0,
    eRepLogarithmic = 1,
    eRepBoolean = 2,
    eRepPureNumber = 3,
    eRepHexNumber = 4,
    eRepIPV4Address = 5,
    eRepMACAddress = 6,
    eRepUndefined = 7,
};

enum EFeatureNameSpace : int32_t { eNameSpaceCustom = 0, eNameSpaceStandard = 1 };

// SDK camera type (CInternalCamera::getType).
enum ECameraType : int32_t { eTypeGigE = 0, eTypeUsb3 = 1, eTypeCameraLink = 2, eTypePCIe = 3, eTypeUnknown = 255 };

// Physical interface (CInternalCamera::getInterfaceType).
enum EInterfaceType : int32_t { eInterfaceGigE = 0, eInterfaceUsb = 1, eInterfaceOther = 2 };

// Access codes for ICamera::connect.
enum ECameraAccess : int32_t { eAccessReadOnly = 1, eAccessControl = 2, eAccessExclusive = 3 };

// Discovery record: mode, vendor name and unicast address text.
struct _DiscoveryModeInfo {
    uint32_t mode;
    char vendorName[12];
    char address[24];
};
using SDiscoveryModeInfo = _DiscoveryModeInfo;

enum EDiscoveryMode : uint32_t { eDiscoveryStandard = 0, eDiscoveryAll = 1, eDiscoveryVendor = 2, eDiscoveryUnicast = 3 };

// One enumeration entry.
struct SEnumEntry {
    uint64_t value;
    char symbol[64];
    char displayName[64];
    uint32_t reserved[8];
};

// Connection event; first field is the state (0 offline, 1 online).
struct SConnectArg {
    int32_t state;
    uint32_t reserved;
    char key[128];
    uint64_t timeStamp;
};
enum EConnectState : int32_t { eOffLine = 0, eOnLine = 1 };

// Parameter-update event: the names of the features that changed.
struct SParamUpdataArg {
    bool isPoll = false;
    TVector<CString> paramNames;
    CString cameraKey;
};

// Stream event, copied whole by receivers.
struct SStreamArg {
    uint32_t channel;
    uint64_t blockId;
    uint64_t timeStamp;
    int32_t eventId;
    char description[64];
};

// Stream event ids (SStreamArg::eventId).
enum EStreamEvent : int32_t {
    eStreamStarted = 1,
    eStreamStopped = 2,
    eStreamFrameLost = 3,   // a frame found no free buffer or was lost on the way
    eStreamFrameInvalid = 4,
    eStreamChannelError = 5,
    eStreamSilent = 6,  // grabbing, the camera answers, but no stream packet comes
};

// Counters of one stream source.
struct SStreamStatisticsInfo {
    uint64_t imageReceived = 0; // frames delivered into buffers
    uint64_t imageError = 0;    // frames delivered incomplete (invalid)
    uint64_t lostPacket = 0;    // pkL: frames lost (no free buffer, or lost on the way)
    uint64_t errorPacket = 0;   // pkE: invalid frames
    uint64_t bandwidth = 0;     // bytes per second, last second
    double fps = 0;             // frames per second, last second
    // Network transports only (0 for the simulated readers)
    uint64_t resentPacket = 0;  // packets the device sent again on request
    uint64_t missingPacket = 0; // packets that never arrived
    uint64_t underrun = 0;      // frames that found no free receive buffer
    uint64_t receivedBytes = 0; // bytes received since the start, whole frames or not
};

// Payload types of a frame (CFrame::getPayLoadTypes).
enum EPayloadType : uint32_t { ePayloadImage = 1, ePayloadChunk = 4, ePayloadJpeg = 6 };

// Pixel format codes (GenICam naming convention).
enum EPixelFormat : uint32_t {
    ePixelMono1p = 0x01010037,
    ePixelMono4p = 0x01040039,
    ePixelMono8 = 0x01080001,
    ePixelMono10 = 0x01100003,
    ePixelMono10Packed = 0x010C0004,
    ePixelMono12 = 0x01100005,
    ePixelMono12Packed = 0x010C0006,
    ePixelMono16 = 0x01100007,
    ePixelRGB8Packed = 0x02180014,
    ePixelBGR8Packed = 0x02180015,
    ePixelBayerGR8 = 0x01080008,
    ePixelBayerRG8 = 0x01080009,
    ePixelBayerGB8 = 0x0108000A,
    ePixelBayerBG8 = 0x0108000B,
    ePixelBayerRG10 = 0x0110000D,
    ePixelBayerGB10 = 0x0110000E,
    ePixelBayerBG10 = 0x0110000F,
    ePixelBayerRG12 = 0x01100011,
    ePixelBayerGB12 = 0x01100012,
    ePixelBayerBG12 = 0x01100013,
    ePixelBayerRG10Packed = 0x010C0027,
    ePixelBayerGB10Packed = 0x010C0028,
    ePixelBayerBG10Packed = 0x010C0029,
    ePixelBayerRG12Packed = 0x010C002B,
    ePixelBayerGB12Packed = 0x010C002C,
    ePixelBayerBG12Packed = 0x010C002D,
    ePixelYUV411Packed = 0x020C001E,
    ePixelYUV422Packed = 0x0210001F,
    ePixelYUV422YUYVPacked = 0x02100032,
    ePixelYUV444Packed = 0x02180020,
    // "PixelFormat" entry of a JPEG payload; its frames report Mono8 with payload type 6.
    ePixelJpegEntry = 0x80000001,
};

// Message-channel event of the event subscription.
struct SMsgChannelArg {
    uint16_t eventId;
    uint16_t channelId;
    uint64_t blockId;
    uint64_t timeStamp;
    const uint8_t* data; // valid during the callback only
    uint32_t dataLen;
    uint8_t reserved1[16];
    uint8_t reserved2[16];
};

using ConnectArgProc = Infra::TFunction1<void(const SConnectArg&)>;
using ParamUpdataProc = Infra::TFunction1<void(const SParamUpdataArg&)>;
using StreamArgProc = Infra::TFunction1<void(const SStreamArg&)>;
using MsgChannelProc = Infra::TFunction1<void(const SMsgChannelArg&)>;

// Last-error codes set by failing SDK calls (message through Infra::getLastError()).
enum EErrorCode : int32_t {
    eErrOk = 0,
    eErrInvalidArg = 1,
    eErrNotFound = 2,
    eErrNotConnected = 3,
    eErrAccessDenied = 4,
    eErrWrongType = 5,
    eErrOutOfRange = 6,
    eErrNotAvailable = 7,
    eErrRefused = 8,
    eErrTimeout = 9,
    eErrNotSupported = 10,
    eErrOffline = 11,
};

} // namespace GenICam
} // namespace Corvan
