// System, discovery, cameras and camera information objects.
#pragma once

#include "Ostrakam/Defs.h"

#include <map>
#include <memory>

namespace Corvan {
namespace GenICam {

namespace Backend { class IDevice; }
class CInternalCamera;
class IEventSubscribe;

// A camera as discovery hands it out.
class OSTRAKAM_API ICamera {
public:
    virtual ~ICamera() = default;
    virtual const char* getKey() const = 0;
    virtual const char* getVendorName() const = 0;
    virtual const char* getModelName() const = 0;
    virtual const char* getSerialNumber() const = 0;
    virtual const char* getMacAddress() const = 0;
    virtual const char* getIpAddress() const = 0;
    virtual const char* getDeviceVersion() const = 0;
    virtual ECameraType getType() const = 0;
    virtual bool connect(ECameraAccess access = eAccessControl) = 0;
    // Takes a raw access code and casts it without a range check, so 3 arrives as eAccessExclusive
    // and 7 arrives as 7; refusing an unknown code is up to the implementation. It has no default
    // argument, so connect() with no argument resolves to the virtual overload. A class that
    // overrides connect hides this one for calls made through the derived type.
    bool connect(int access) { return connect(static_cast<ECameraAccess>(access)); }
    virtual bool disConnect() = 0;
    // Non-virtual alias: an implementation overrides disConnect alone, and both spellings reach
    // the same code.
    bool disconnect() { return disConnect(); }
    virtual bool isConnected() const = 0;
    virtual Memory::TSharedPtr<CInternalCamera> getInternalCamera() const = 0;
};
using ICameraPtr = Memory::TSharedPtr<ICamera>;

class OSTRAKAM_API CSystem {
public:
    static CSystem& getInstance();

    // One discovery pass; appends the answering cameras to `cameras`.
    bool discoveryEx(TVector<ICameraPtr>& cameras, _DiscoveryModeInfo mode);
    bool discovery(TVector<ICameraPtr>& cameras); // mode 0
    Memory::TSharedPtr<IEventSubscribe> createEventSubscribe(const ICameraPtr& camera);
    // Version text of the SDK, for the driver-version check.
    const char* getVersion() const;

private:
    CSystem() = default;
};

// Declared ahead because CInternalSystem returns pointers to these types before their definitions
// further down.
class CInternalGigEInterfaceInfo;
class CInternalUsbInterfaceInfo;
class CInternalCLInterfaceInfo;

class OSTRAKAM_API CInternalSystem {
public:
    static CInternalSystem& getInstance();
    // The internal camera of a key: the same object until the device behind it is replaced.
    Memory::TSharedPtr<CInternalCamera> getCameraPtr(const char* key);
    Memory::TSharedPtr<CInternalGigEInterfaceInfo> getGigEInterfaceInfoByCamera(const Memory::TSharedPtr<CInternalCamera>& camera);
    Memory::TSharedPtr<CInternalUsbInterfaceInfo> getUsbInterfaceInfoByCamera(const Memory::TSharedPtr<CInternalCamera>& camera);
    Memory::TSharedPtr<CInternalCLInterfaceInfo> getCLInterfaceInfoByCamera(const Memory::TSharedPtr<CInternalCamera>& camera);

    // Used by discovery: the internal camera for a device, made or reused.
    Memory::TSharedPtr<CInternalCamera> cameraForDevice(const std::shared_ptr<Backend::IDevice>& device);

private:
    CInternalSystem() = default;
    Infra::CMutex m_lock;
    // Holds strong references keyed by text, so a camera stays alive here after callers have
    // dropped theirs, and a repeated lookup can hand back the same object.
    std::map<CString, Memory::TSharedPtr<CInternalCamera>> m_cameras;
};

// Inherits TEnableSharedFromThis so that a member can hand out a TSharedPtr sharing the existing
// ownership. That needs an instance already held by a TSharedPtr, so do not create one on the
// stack.
class OSTRAKAM_API CInternalCamera : public Memory::TEnableSharedFromThis<CInternalCamera> {
public:
    explicit CInternalCamera(const std::shared_ptr<Backend::IDevice>& device);
    ~CInternalCamera();

    bool isConnected(bool check = true) const;
    const char* getKey() const;
    const char* getName() const; // user-defined name
    const char* getModelName() const;
    ECameraType getType() const;
    // Not interchangeable with getType by cast: the two enumerations agree on 0 and 1, but 2 is
    // eTypeCameraLink there and eInterfaceOther here, and eTypePCIe (3) has no counterpart.
    EInterfaceType getInterfaceType() const;
    bool setAnswerTimeout(uint32_t ms);
    bool setHeartbeatIntervel(uint32_t ms);
    bool forceIpAddress(const char* ip, const char* mask, const char* gateway);
    // Carries two answers: the return value tells whether the query succeeded, `installed` holds
    // the result. Check the return value before reading `installed`.
    bool isDriverInstalled(bool& installed) const;
    // Name of the camera's GenICam description file, and the file written to `path`.
    bool getDefXMLFilename(CString& out) const;
    bool downLoadGenICamXML(const char* path) const;

    // Backend device behind this camera (for the SDK's own classes).
    std::shared_ptr<Backend::IDevice> device() const { return m_device; }
    // Event hub of this camera (opaque to users).
    struct Hub;
    // Returns a shared owner, so whoever keeps the pointer keeps the hub alive even after the
    // camera object is gone.
    std::shared_ptr<Hub> hub() const { return m_hub; }

private:
    std::shared_ptr<Backend::IDevice> m_device;
    std::shared_ptr<Hub> m_hub;
    mutable Infra::CMutex m_textLock;
    // Mutable so that const methods can fill them. The device returns its identity by value, while
    // a getter returning const char* needs text that outlives the call.
    mutable CString m_key, m_name, m_model;
    ECameraType m_type = eTypeGigE;                // a device's kind never changes
    EInterfaceType m_interfaceType = eInterfaceGigE;
};
using CInternalCameraPtr = Memory::TSharedPtr<CInternalCamera>;

// Information objects: text getters return false when the value is not available.
class OSTRAKAM_API CInternalGigECameraInfo {
public:
    // Numbered differently from ECameraAccess, so never cast between the two: eAccessExclusive is
    // 3, which here means ControlWithSwitchover, while Exclusive is 1. Only Control has the value
    // 2 in both.
    enum ECameraAccessPermission {
        eAccessPermissionOpen = 0,
        eAccessPermissionExclusive = 1,
        eAccessPermissionControl = 2,
        eAccessPermissionControlWithSwitchover = 3,
        eAccessPermissionUnknown = 254,
        eAccessPermissionUndefined = 255,
    };
    explicit CInternalGigECameraInfo(const CInternalCameraPtr& camera);
    bool getMacAddress(CString& out) const;
    bool getIpAddress(CString& out) const;
    bool getSubnetMask(CString& out) const;
    bool getGateway(CString& out) const;
    bool getVenderName(CString& out) const;
    bool getModelName(CString& out) const;
    bool getManufactureInfo(CString& out) const;
    bool getVersion(CString& out) const;
    bool getSerialNum(CString& out) const;
    bool getProtocolVersion(CString& out) const;
    bool getIpconfig(CString& out) const;
    bool getUserDefinedName(CString& out) const;
    bool getAccessPermission(ECameraAccessPermission& out) const;

private:
    // A strong reference: the camera lives at least as long as this information object.
    CInternalCameraPtr m_camera;
};

// Describes the host's network interface the camera is attached to, not the camera. The MAC and IP
// address here therefore differ in meaning from those of CInternalGigECameraInfo.
class OSTRAKAM_API CInternalGigEInterfaceInfo {
public:
    explicit CInternalGigEInterfaceInfo(const CInternalCameraPtr& camera);
    bool getDescription(CString& out) const;
    bool getMacAddress(CString& out) const;
    bool getIpAddress(CString& out) const;
    bool getSubnetMask(CString& out) const;
    bool getGateway(CString& out) const;

private:
    CInternalCameraPtr m_camera;
};

class OSTRAKAM_API CInternalUsbCameraInfo {
public:
    explicit CInternalUsbCameraInfo(const CInternalCameraPtr& camera);
    bool getVenderName(CString& out) const;
    bool getModelName(CString& out) const;
    bool getVersion(CString& out) const;
    bool getManufactureInfo(CString& out) const;
    bool getSerialNum(CString& out) const;
    bool getUserDefinedName(CString& out) const;
    bool getConfigurationValid(CString& out) const;
    bool getGenCPVersion(CString& out) const;
    bool getProtocolVersion(CString& out) const;
    bool getDeviceGuid(CString& out) const;
    bool getFamilyName(CString& out) const;
    bool getU3VSerialNumber(CString& out) const;
    // Delivers a list, one text for each supported speed, where getSpeedType delivers a single
    // text.
    bool getSpeedSupportType(TVector<CString>& out) const;
    bool getSpeedType(CString& out) const;
    bool getMaxPower(CString& out) const;
    // The answer is the text in `out`, such as "True"; the bool returned only tells whether that
    // text is available. A return of true does not mean that the driver is valid.
    bool getDriverValid(CString& out) const;

private:
    CInternalCameraPtr m_camera;
};

class OSTRAKAM_API CInternalUsbInterfaceInfo {
public:
    explicit CInternalUsbInterfaceInfo(const CInternalCameraPtr& camera);
    bool getDescription(CString& out) const;
    bool getVendorId(CString& out) const;
    bool getDeviceId(CString& out) const;
    bool getSubsystemId(CString& out) const;
    bool getsubRevision(CString& out) const;
    bool getSpeed(CString& out) const;

private:
    CInternalCameraPtr m_camera;
};

// The device texts of a camera type that has no others (CameraLink, PCIe): each
// getter fails for a camera of another type.
class OSTRAKAM_API CInternalBasicCameraInfo {
public:
    bool getVenderName(CString& out) const;
    bool getModelName(CString& out) const;
    bool getVersion(CString& out) const;
    bool getManufactureInfo(CString& out) const;
    bool getSerialNum(CString& out) const;

protected:
    // Protected, so an instance can only be made as part of a derived class, which supplies the
    // camera type the getters accept.
    CInternalBasicCameraInfo(const CInternalCameraPtr& camera, ECameraType cameraType);

private:
    CInternalCameraPtr m_camera;
    ECameraType m_cameraType;
};

class OSTRAKAM_API CInternalCLCameraInfo : public CInternalBasicCameraInfo {
public:
    // Takes no camera type, since the class itself settles which one is passed to the base;
    // callers cannot pick a mismatched one.
    explicit CInternalCLCameraInfo(const CInternalCameraPtr& camera);
};

// Stands apart from CInternalBasicCameraInfo because it offers interface texts, including a port
// id, rather than the device texts.
class OSTRAKAM_API CInternalCLInterfaceInfo {
public:
    explicit CInternalCLInterfaceInfo(const CInternalCameraPtr& camera);
    bool getDescription(CString& out) const;
    bool getVendorName(CString& out) const;
    bool getPortId(CString& out) const;

private:
    CInternalCameraPtr m_camera;
};

// Adds no getters to the base. Unlike the other three camera types, PCIe has no interface
// information class here and no lookup for one in CInternalSystem.
class OSTRAKAM_API CInternalPCIeCameraInfo : public CInternalBasicCameraInfo {
public:
    explicit CInternalPCIeCameraInfo(const CInternalCameraPtr& camera);
};

} // namespace GenICam
} // namespace Corvan
