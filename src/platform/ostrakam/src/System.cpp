/*
 * Finds cameras through the registered backends and wraps each device in objects for discovery,
 * control and information queries. CSystem checks a discovery request, runs it on the backends and
 * returns handles. CInternalSystem keeps a map from key to CInternalCamera under m_lock, so that
 * handles and key lookups for one device share a camera and its event hub. CInternalCamera checks
 * arguments and passes calls on to its device. The information objects read the device's current
 * identity at each call, while a discovery handle keeps the identity it was made with. Failures
 * mostly go through setLastError plus a false or null return.
 */
#include "Hub.h"

#include "Ostrakam/Backend.h"
#include "Ostrakam/Camera.h"
#include "Ostrakam/Events.h"
#include "Ostrakam/Simulator.h"

#include <cstdio>
#include <cstring>

namespace Corvan {
namespace GenICam {

using Infra::setLastError;

Memory::TSharedPtr<IEventSubscribe> makeEventSubscribe(const CInternalCameraPtr& camera);

namespace {

// The camera interface handed out by discovery: a snapshot of the identity the
// device answered with, bound to the internal camera of its key.
class CCameraHandle : public ICamera {
public:
    CCameraHandle(Backend::SDeviceIdentity id, CInternalCameraPtr camera) : m_id(std::move(id)), m_camera(std::move(camera)) {}

    // The pointers these getters return belong to m_id and last as long as the handle. No method
    // here changes m_id after construction, so a device whose address changes later is still
    // reported with the old one until a new discovery makes a new handle.
    const char* getKey() const override { return m_id.key.c_str(); }
    const char* getVendorName() const override { return m_id.vendorName.c_str(); }
    const char* getModelName() const override { return m_id.modelName.c_str(); }
    const char* getSerialNumber() const override { return m_id.serialNumber.c_str(); }
    const char* getMacAddress() const override { return m_id.macAddress.c_str(); }
    const char* getIpAddress() const override { return m_id.ipAddress.c_str(); }
    const char* getDeviceVersion() const override { return m_id.version.c_str(); }
    ECameraType getType() const override { return m_id.cameraType; }
    // The connection state lives in the device, not in the handle, so two handles that share an
    // internal camera see each other's connect and disConnect.
    bool connect(ECameraAccess access) override
    {
        // The range test relies on the access codes being numbered in order from eAccessReadOnly
        // to eAccessExclusive. A code added outside that range would be refused here before it
        // reaches the device.
        if (access < eAccessReadOnly || access > eAccessExclusive) {
            setLastError(eErrInvalidArg, "invalid access code");
            return false;
        }
        return m_camera->device()->connect(access);
    }
    bool disConnect() override { return m_camera->device()->disconnect(); }
    bool isConnected() const override { return m_camera->device()->isConnected(); }
    CInternalCameraPtr getInternalCamera() const override { return m_camera; }

private:
    Backend::SDeviceIdentity m_id;
    CInternalCameraPtr m_camera;
};

// Copies a text field and returns false when it has no terminator within `size` bytes. strnlen
// keeps the scan inside the field. With size 4, "abc" gives n = 3 and the terminator goes to
// dst[3]; four characters without a terminator give n = 4 and are refused, with dst untouched.
// `dst` must have room for `size` bytes.
bool copyField(char* dst, std::size_t size, const char* src)
{
    std::size_t n = strnlen(src, size);
    if (n >= size)
        return false;
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

CSystem& CSystem::getInstance()
{
    // The local static is built once, on the first call, even when threads race for it.
    // ensureInitialised runs on every call, so it has to tolerate being repeated.
    static CSystem system;
    Sim::CSimulator::instance().ensureInitialised();
    return system;
}

// Appends to `cameras` without clearing it, so entries from an earlier call stay. Requests refused
// by the checks leave the list as it was. The result is true as soon as one backend could run the
// discovery, even when it found no device.
bool CSystem::discoveryEx(TVector<ICameraPtr>& cameras, _DiscoveryModeInfo mode)
{
    // Texts must be terminated inside their fields.
    _DiscoveryModeInfo m{};
    // From here on the checks and the backends use the copy `m`, whose two texts are known to be
    // terminated, and no longer the caller's `mode`.
    m.mode = mode.mode;
    if (!copyField(m.vendorName, sizeof(m.vendorName), mode.vendorName)
        || !copyField(m.address, sizeof(m.address), mode.address)) {
        setLastError(eErrInvalidArg, "discovery vendor name or address text is not terminated in its field");
        return false;
    }
    if (m.mode != eDiscoveryStandard && m.mode != eDiscoveryAll && m.mode != eDiscoveryVendor && m.mode != eDiscoveryUnicast) {
        setLastError(eErrInvalidArg, "unknown discovery mode " + std::to_string(m.mode));
        return false;
    }
    // The address was copied with its terminator, so a zero first byte means an empty text. The
    // other modes are passed on with an empty address.
    if (m.mode == eDiscoveryUnicast && m.address[0] == 0) {
        setLastError(eErrInvalidArg, "unicast discovery needs an address");
        return false;
    }
    bool ran = false;
    for (const auto& backend : Backend::backends()) {
        TVector<std::shared_ptr<Backend::IDevice>> found;
        // A backend that cannot run this request is skipped and does not fail the whole call; the
        // error comes only when none of them ran.
        if (!backend->discover(m, found))
            continue;
        ran = true;
        for (const auto& device : found) {
            // Going through CInternalSystem, not building a camera here, makes a repeated
            // discovery of the same device object reuse the cached camera and the hub already
            // attached to it.
            CInternalCameraPtr internal = CInternalSystem::getInstance().cameraForDevice(device);
            if (internal)
                cameras.push_back(std::make_shared<CCameraHandle>(device->identity(), internal));
        }
    }
    if (!ran) {
        setLastError(eErrNotSupported, "no camera transport could run the discovery");
        return false;
    }
    return true;
}

bool CSystem::discovery(TVector<ICameraPtr>& cameras)
{
    // Zeroing leaves both texts empty and the mode at 0, so plain discovery depends on 0 being one
    // of the modes that discoveryEx accepts.
    _DiscoveryModeInfo m{};
    return discoveryEx(cameras, m);
}

Memory::TSharedPtr<IEventSubscribe> CSystem::createEventSubscribe(const ICameraPtr& camera)
{
    if (!camera) {
        setLastError(eErrInvalidArg, "no camera");
        return nullptr;
    }
    return makeEventSubscribe(camera->getInternalCamera());
}

const char* CSystem::getVersion() const { return "Ostrakam 1.0.0 (simulated transport)"; }

// ---------------------------------------------------------------------------

CInternalSystem& CInternalSystem::getInstance()
{
    static CInternalSystem system;
    Sim::CSimulator::instance().ensureInitialised();
    return system;
}

// Returns the camera for a key, or nullptr with the last error set. The backends are asked afresh
// each time, so the map never answers for a device they no longer know.
CInternalCameraPtr CInternalSystem::getCameraPtr(const char* key)
{
    if (!key || !*key) {
        setLastError(eErrInvalidArg, "empty camera key");
        return nullptr;
    }
    std::shared_ptr<Backend::IDevice> device;
    // The first backend that knows the key wins, so the order of backends() decides if two share
    // one. The search runs before m_lock is taken, which keeps the lock from being held during the
    // lookups.
    for (const auto& backend : Backend::backends()) {
        device = backend->deviceByKey(key);
        if (device)
            break;
    }
    std::lock_guard<Infra::CMutex> lock(m_lock);
    auto it = m_cameras.find(key);
    if (!device) {
        // Dropping the entry releases just the map's reference. Callers that still hold the camera
        // keep a valid object.
        if (it != m_cameras.end())
            m_cameras.erase(it);
        setLastError(eErrNotFound, CString("no camera with key ") + key);
        return nullptr;
    }
    // The key alone is not enough. If the backend now has another device object under the same
    // key, the cached camera is still tied to the old one, and a new camera must take its place.
    if (it != m_cameras.end() && it->second->device() == device)
        return it->second;
    // Built while m_lock is held, because the constructor also installs an event sink. Without the
    // lock, two threads asking for one key could each build a camera, and the device's sink could
    // belong to the one that is not in the map.
    auto camera = std::make_shared<CInternalCamera>(device);
    m_cameras[key] = camera;
    return camera;
}

// Does the same reuse-or-replace step as getCameraPtr for a device already in hand, so it neither
// asks the backends nor removes entries. A null device gives nullptr without setting the last
// error.
CInternalCameraPtr CInternalSystem::cameraForDevice(const std::shared_ptr<Backend::IDevice>& device)
{
    if (!device)
        return nullptr;
    const CString key = device->identity().key;
    std::lock_guard<Infra::CMutex> lock(m_lock);
    auto it = m_cameras.find(key);
    if (it != m_cameras.end() && it->second->device() == device)
        return it->second;
    auto camera = std::make_shared<CInternalCamera>(device);
    m_cameras[key] = camera;
    return camera;
}

Memory::TSharedPtr<CInternalGigEInterfaceInfo> CInternalSystem::getGigEInterfaceInfoByCamera(const CInternalCameraPtr& camera)
{
    // The null test has to come first, since the later conditions dereference `camera`. The
    // interface type is the value cached by the camera's constructor, whereas hasInterfaceInfo is
    // read from the device now.
    if (!camera || camera->getInterfaceType() != eInterfaceGigE || !camera->device()->identity().hasInterfaceInfo) {
        setLastError(eErrNotFound, "no GigE interface information for this camera");
        return nullptr;
    }
    return std::make_shared<CInternalGigEInterfaceInfo>(camera);
}

Memory::TSharedPtr<CInternalUsbInterfaceInfo> CInternalSystem::getUsbInterfaceInfoByCamera(const CInternalCameraPtr& camera)
{
    if (!camera || camera->getInterfaceType() != eInterfaceUsb || !camera->device()->identity().hasInterfaceInfo) {
        setLastError(eErrNotFound, "no USB interface information for this camera");
        return nullptr;
    }
    return std::make_shared<CInternalUsbInterfaceInfo>(camera);
}

Memory::TSharedPtr<CInternalCLInterfaceInfo> CInternalSystem::getCLInterfaceInfoByCamera(const CInternalCameraPtr& camera)
{
    // CameraLink is recognised by the camera type, not by the interface type as for GigE and USB.
    // The CL macro below makes the same choice.
    if (!camera || camera->getType() != eTypeCameraLink || !camera->device()->identity().hasInterfaceInfo) {
        setLastError(eErrNotFound, "no CameraLink interface information for this camera");
        return nullptr;
    }
    return std::make_shared<CInternalCLInterfaceInfo>(camera);
}

// ---------------------------------------------------------------------------

CInternalCamera::CInternalCamera(const std::shared_ptr<Backend::IDevice>& device) : m_device(device)
{
    // One copy of the identity fills all the cached fields, so they agree with each other. Later
    // changes in the device do not reach them.
    const Backend::SDeviceIdentity id = device->identity();
    m_key = id.key;
    m_model = id.modelName;
    m_type = id.cameraType;
    m_interfaceType = id.interfaceType;
    // The hub must exist before setEventSink, which hands it to the device so that events can
    // reach this camera's hub.
    m_hub = std::make_shared<Hub>(m_key);
    device->setEventSink(m_hub);
}

CInternalCamera::~CInternalCamera() = default;

// The flag argument is ignored; the answer is always the device's own state.
bool CInternalCamera::isConnected(bool) const { return m_device->isConnected(); }
const char* CInternalCamera::getKey() const { return m_key.c_str(); }
const char* CInternalCamera::getModelName() const { return m_model.c_str(); }

// The user name is read from the device each time, unlike the cached key and model. The returned
// pointer refers to a buffer shared by all cameras on the calling thread, so the next getName
// there, even on another camera, may overwrite it. Copy the text to keep it.
const char* CInternalCamera::getName() const
{
    thread_local CString name;
    // The lambda writes the calling thread's `name`, so readIdentity must run it on this thread
    // and before returning.
    m_device->readIdentity([](const Backend::SDeviceIdentity& id) { name = id.userId; });
    return name.c_str();
}

ECameraType CInternalCamera::getType() const { return m_type; }
EInterfaceType CInternalCamera::getInterfaceType() const { return m_interfaceType; }

bool CInternalCamera::setAnswerTimeout(uint32_t ms)
{
    // Both limits of the range are accepted: 1 and 60000 pass, 0 and 60001 are refused and the
    // device keeps its setting.
    if (ms == 0 || ms > 60000) {
        setLastError(eErrOutOfRange, "answer time-out out of range (1..60000 ms)");
        return false;
    }
    m_device->setAnswerTimeout(ms);
    return true;
}

bool CInternalCamera::setHeartbeatIntervel(uint32_t ms)
{
    if (ms < 500 || ms > 60000) {
        setLastError(eErrOutOfRange, "heartbeat interval out of range (500..60000 ms)");
        return false;
    }
    m_device->setHeartbeatInterval(ms);
    return true;
}

bool CInternalCamera::forceIpAddress(const char* ip, const char* mask, const char* gateway)
{
    // Only null pointers are stopped here. Whether the texts are usable addresses is left to the
    // device, whose result is returned unchanged.
    if (!ip || !mask || !gateway) {
        setLastError(eErrInvalidArg, "missing address text");
        return false;
    }
    return m_device->forceIp(ip, mask, gateway);
}

bool CInternalCamera::isDriverInstalled(bool& installed) const
{
    // On a camera that is not GigE, `installed` is left untouched, so callers must look at the
    // return value before using it.
    if (getInterfaceType() != eInterfaceGigE) {
        setLastError(eErrNotSupported, "the filter driver applies to GigE cameras only");
        return false;
    }
    installed = m_device->isDriverInstalled();
    return true;
}

bool CInternalCamera::getDefXMLFilename(CString& out) const
{
    // genicamFile delivers name and content together, so the content is fetched here and dropped.
    TVector<uint8_t> bytes;
    if (!m_device->genicamFile(out, bytes)) {
        setLastError(eErrNotSupported, "the camera serves no GenICam description file");
        return false;
    }
    return true;
}

bool CInternalCamera::downLoadGenICamXML(const char* path) const
{
    CString name;
    TVector<uint8_t> bytes;
    if (!path || !*path) {
        setLastError(eErrInvalidArg, "no file path");
        return false;
    }
    // The description is fetched before the file is opened. Opening with "wb" empties an existing
    // file, so a camera without a description leaves the old file intact.
    if (!m_device->genicamFile(name, bytes)) {
        setLastError(eErrNotSupported, "the camera serves no GenICam description file");
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        setLastError(eErrRefused, CString("cannot write ") + path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Written data may still sit in the stream's buffer, so a full disk can show up only at
    // fclose. It runs even after a short write, to release the handle, and success needs both
    // results.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        setLastError(eErrRefused, CString("cannot write ") + path);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Information objects

namespace {
// Common end of the text getters. A missing camera is tested before `ok`, so it gives eErrNotFound
// and not a complaint about the camera type. `out` is assigned only on success.
bool text(const CInternalCameraPtr& camera, bool ok, const CString& value, CString& out)
{
    if (!camera) {
        setLastError(eErrNotFound, "no camera");
        return false;
    }
    if (!ok) {
        setLastError(eErrNotSupported, "not available for this camera type");
        return false;
    }
    out = value;
    return true;
}
Backend::SDeviceIdentity idOf(const CInternalCameraPtr& camera)
{
    return camera ? camera->device()->identity() : Backend::SDeviceIdentity();
}
// Runs `read` on the camera's identity (an empty one without a camera), without copying it.
bool withIdentity(const CInternalCameraPtr& camera, const std::function<bool(const Backend::SDeviceIdentity&)>& read)
{
    if (!camera)
        return read(Backend::SDeviceIdentity());
    // The callback fills `result` by reference, so readIdentity must have finished with it before
    // it returns. If it never ran the callback, the getter would report false.
    bool result = false;
    camera->device()->readIdentity([&](const Backend::SDeviceIdentity& id) { result = read(id); });
    return result;
}
} // namespace

// Defines one text getter. Cond and Field are expanded inside the lambda, so they can use its
// parameter `id` and, through the capture, members of the class. Both are evaluated even without a
// camera, on an empty identity, before text() refuses the call.
#define INFO_GETTER(Class, Name, Cond, Field)                                                           \
    bool Class::Name(CString& out) const                                                                \
    {                                                                                                   \
        return withIdentity(m_camera, [&](const Backend::SDeviceIdentity& id) {                         \
            return text(m_camera, (Cond), (Field), out);                                                \
        });                                                                                             \
    }

// These conditions name a variable `id`, so they work only where one is in scope: the lambda of
// INFO_GETTER, or the local in getSpeedSupportType.
#define GIGE (id.interfaceType == eInterfaceGigE)
#define USB (id.interfaceType == eInterfaceUsb)
#define CL (id.cameraType == eTypeCameraLink)

CInternalGigECameraInfo::CInternalGigECameraInfo(const CInternalCameraPtr& camera) : m_camera(camera) {}
INFO_GETTER(CInternalGigECameraInfo, getMacAddress, GIGE, id.macAddress)
INFO_GETTER(CInternalGigECameraInfo, getIpAddress, GIGE, id.ipAddress)
INFO_GETTER(CInternalGigECameraInfo, getSubnetMask, GIGE, id.subnetMask)
INFO_GETTER(CInternalGigECameraInfo, getGateway, GIGE, id.gateway)
INFO_GETTER(CInternalGigECameraInfo, getVenderName, GIGE, id.vendorName)
INFO_GETTER(CInternalGigECameraInfo, getModelName, GIGE, id.modelName)
INFO_GETTER(CInternalGigECameraInfo, getManufactureInfo, GIGE, id.manufactureInfo)
INFO_GETTER(CInternalGigECameraInfo, getVersion, GIGE, id.version)
INFO_GETTER(CInternalGigECameraInfo, getSerialNum, GIGE, id.serialNumber)
INFO_GETTER(CInternalGigECameraInfo, getProtocolVersion, GIGE, id.protocolVersion)
INFO_GETTER(CInternalGigECameraInfo, getIpconfig, GIGE, id.ipConfig)
INFO_GETTER(CInternalGigECameraInfo, getUserDefinedName, GIGE, id.userId)

bool CInternalGigECameraInfo::getAccessPermission(ECameraAccessPermission& out) const
{
    if (!m_camera) {
        setLastError(eErrNotFound, "no camera");
        return false;
    }
    if (m_camera->getInterfaceType() != eInterfaceGigE) {
        setLastError(eErrNotSupported, "access permission applies to GigE cameras only");
        return false;
    }
    // Asked before accessPermission, so that a silent camera gives eErrOffline and not a
    // permission value.
    if (!m_camera->device()->isOnline()) {
        setLastError(eErrOffline, "camera does not answer");
        return false;
    }
    // The cast checks nothing, so the numbers the device returns must match the values of
    // ECameraAccessPermission.
    out = static_cast<ECameraAccessPermission>(m_camera->device()->accessPermission());
    return true;
}

CInternalGigEInterfaceInfo::CInternalGigEInterfaceInfo(const CInternalCameraPtr& camera) : m_camera(camera) {}
// hasInterfaceInfo is tested again at every read, although getGigEInterfaceInfoByCamera tested it
// on creation: the object can also be constructed directly, and the identity is read anew each
// time.
INFO_GETTER(CInternalGigEInterfaceInfo, getDescription, GIGE && id.hasInterfaceInfo, id.ifDescription)
INFO_GETTER(CInternalGigEInterfaceInfo, getMacAddress, GIGE && id.hasInterfaceInfo, id.ifMacAddress)
INFO_GETTER(CInternalGigEInterfaceInfo, getIpAddress, GIGE && id.hasInterfaceInfo, id.ifIpAddress)
INFO_GETTER(CInternalGigEInterfaceInfo, getSubnetMask, GIGE && id.hasInterfaceInfo, id.ifSubnetMask)
INFO_GETTER(CInternalGigEInterfaceInfo, getGateway, GIGE && id.hasInterfaceInfo, id.ifGateway)

CInternalUsbCameraInfo::CInternalUsbCameraInfo(const CInternalCameraPtr& camera) : m_camera(camera) {}
// All but one of these getters read the identity. getConfigurationValid answers the fixed text
// "True" for any USB camera.
INFO_GETTER(CInternalUsbCameraInfo, getVenderName, USB, id.vendorName)
INFO_GETTER(CInternalUsbCameraInfo, getModelName, USB, id.modelName)
INFO_GETTER(CInternalUsbCameraInfo, getVersion, USB, id.version)
INFO_GETTER(CInternalUsbCameraInfo, getManufactureInfo, USB, id.manufactureInfo)
INFO_GETTER(CInternalUsbCameraInfo, getSerialNum, USB, id.serialNumber)
INFO_GETTER(CInternalUsbCameraInfo, getUserDefinedName, USB, id.userId)
INFO_GETTER(CInternalUsbCameraInfo, getConfigurationValid, USB, CString("True"))
INFO_GETTER(CInternalUsbCameraInfo, getGenCPVersion, USB, id.usbGenCPVersion)
INFO_GETTER(CInternalUsbCameraInfo, getProtocolVersion, USB, id.protocolVersion)
INFO_GETTER(CInternalUsbCameraInfo, getDeviceGuid, USB, id.usbGuid)
INFO_GETTER(CInternalUsbCameraInfo, getFamilyName, USB, id.usbFamilyName)
INFO_GETTER(CInternalUsbCameraInfo, getU3VSerialNumber, USB, id.usbU3VSerial)
INFO_GETTER(CInternalUsbCameraInfo, getSpeedType, USB, id.usbSpeed)
INFO_GETTER(CInternalUsbCameraInfo, getMaxPower, USB, id.usbMaxPower)
INFO_GETTER(CInternalUsbCameraInfo, getDriverValid, USB, id.usbDriverValid)

bool CInternalUsbCameraInfo::getSpeedSupportType(TVector<CString>& out) const
{
    // Written out by hand because text() handles a single string, not a list. The local must be
    // called `id` for the USB macro.
    const Backend::SDeviceIdentity id = idOf(m_camera);
    // The explicit null test means the result does not depend on which interface type an empty
    // identity carries. Both cases report eErrNotSupported.
    if (!m_camera || !USB) {
        setLastError(eErrNotSupported, "not a USB camera");
        return false;
    }
    out = id.usbSpeedSupport;
    return true;
}

CInternalUsbInterfaceInfo::CInternalUsbInterfaceInfo(const CInternalCameraPtr& camera) : m_camera(camera) {}
// getSpeed reads the same usbSpeed field as getSpeedType of the camera information, so the two
// agree for one identity.
INFO_GETTER(CInternalUsbInterfaceInfo, getDescription, USB && id.hasInterfaceInfo, id.ifDescription)
INFO_GETTER(CInternalUsbInterfaceInfo, getVendorId, USB && id.hasInterfaceInfo, id.usbVendorId)
INFO_GETTER(CInternalUsbInterfaceInfo, getDeviceId, USB && id.hasInterfaceInfo, id.usbDeviceId)
INFO_GETTER(CInternalUsbInterfaceInfo, getSubsystemId, USB && id.hasInterfaceInfo, id.usbSubsystemId)
INFO_GETTER(CInternalUsbInterfaceInfo, getsubRevision, USB && id.hasInterfaceInfo, id.usbRevision)
INFO_GETTER(CInternalUsbInterfaceInfo, getSpeed, USB && id.hasInterfaceInfo, id.usbSpeed)

CInternalBasicCameraInfo::CInternalBasicCameraInfo(const CInternalCameraPtr& camera, ECameraType cameraType)
    : m_camera(camera), m_cameraType(cameraType)
{
}
// Compares with the type given to the constructor, which lets the CameraLink and PCIe classes
// share these getters: each passes its own type, and a camera of another type gets
// eErrNotSupported.
#define OF_TYPE (id.cameraType == m_cameraType)
INFO_GETTER(CInternalBasicCameraInfo, getVenderName, OF_TYPE, id.vendorName)
INFO_GETTER(CInternalBasicCameraInfo, getModelName, OF_TYPE, id.modelName)
INFO_GETTER(CInternalBasicCameraInfo, getVersion, OF_TYPE, id.version)
INFO_GETTER(CInternalBasicCameraInfo, getManufactureInfo, OF_TYPE, id.manufactureInfo)
INFO_GETTER(CInternalBasicCameraInfo, getSerialNum, OF_TYPE, id.serialNumber)

CInternalCLCameraInfo::CInternalCLCameraInfo(const CInternalCameraPtr& camera)
    : CInternalBasicCameraInfo(camera, eTypeCameraLink)
{
}

CInternalCLInterfaceInfo::CInternalCLInterfaceInfo(const CInternalCameraPtr& camera) : m_camera(camera) {}
// The port id is the fixed text "0" and is the same for every CameraLink camera with interface
// information.
INFO_GETTER(CInternalCLInterfaceInfo, getDescription, CL && id.hasInterfaceInfo, id.ifDescription)
INFO_GETTER(CInternalCLInterfaceInfo, getVendorName, CL && id.hasInterfaceInfo, id.vendorName)
INFO_GETTER(CInternalCLInterfaceInfo, getPortId, CL && id.hasInterfaceInfo, CString("0"))

CInternalPCIeCameraInfo::CInternalPCIeCameraInfo(const CInternalCameraPtr& camera)
    : CInternalBasicCameraInfo(camera, eTypePCIe)
{
}

} // namespace GenICam
} // namespace Corvan
