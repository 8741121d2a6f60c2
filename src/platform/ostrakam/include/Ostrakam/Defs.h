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
