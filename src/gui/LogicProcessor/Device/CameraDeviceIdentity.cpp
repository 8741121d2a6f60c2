// CCameraDevice: identity, display names and information texts.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"

#include "SafeFileName.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QReadLocker>

#include <cstdio>
#include <cstring>

using namespace Corvan::GenICam;

namespace {

// One "%-25s %s" line formatted in a 256-byte buffer; a long value is cut so that
// the whole line, line feed included, fits.
QString infoLine(const char* label, const CString& value, bool lineFeed = true)
{
    // The label is padded to 25 columns, and a longer one takes its full length. With a label of
    // up to 25 bytes, a line with its line feed leaves 256 - 1 - 25 - 1 - 1 = 228 bytes for the
    // value, and one without leaves 229.
    char buffer[256];
    const int labelWidth = std::max<int>(25, static_cast<int>(std::strlen(label)));
    const int room = static_cast<int>(sizeof(buffer)) - 1 - labelWidth - 1 - (lineFeed ? 1 : 0);
    // The floor of 0 matters for a very long label: a negative room converted to size_t would
    // become a huge count and nothing would be cut.
    std::string cut = value.substr(0, static_cast<std::size_t>(std::max(room, 0)));
    // Do not leave half a multi-byte character at the cut.
    if (cut.size() < value.size()) {
        // value[n] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx) the
        // cut lies inside a character, so it moves back to that character's first byte. With C3 A9
        // split in the middle, n steps from A9 to C3 and the whole character goes.
        std::size_t n = cut.size();
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
            --n;
        cut.resize(n);
    }
    std::snprintf(buffer, sizeof(buffer), lineFeed ? "%-25s %s\n" : "%-25s %s", label, cut.c_str());
    return QString::fromLocal8Bit(buffer);
}

// Reads one text through a pointer to a getter of an SDK info object. A getter that reports
// failure yields an empty text, whatever it left in `out`, so the information texts show the label
// with no value instead of breaking off.
template <typename Info, typename Getter> CString text(const Info& info, Getter getter)
{
    CString out;
    if (!(info.*getter)(out))
        out.clear();
    return out;
}

} // namespace

// The key text is copied into a QString while the lock is still held, so the result does not
// depend on the device object afterwards. Block transfers use this key to find their per-camera
// mutex; without a camera it is empty.
QString CCameraDevice::getCameraKey() const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->m_ptrDevice)
        return QString();
    const char* key = d->m_ptrDevice->getKey();
    return QString::fromLatin1(key ? key : "");
}

QString CCameraDevice::getDeviceTag() const
{
    const ICameraPtr camera = d->m_ptrDevice;
    if (!camera)
        return QString();
    // Model and serial number: both stay the same across connections and
    // address changes, so history files and image folders keep their names.
    const char* model = camera->getModelName();
    const char* serial = camera->getSerialNumber();
    // Both parts go into a single arg() call, which fills the places in one pass, so a "%2" inside
    // a model name is not taken for a place. A null model or serial number counts as empty, but
    // the underscore stays: with both missing the tag is "_", which differs from the empty text
    // given without a camera.
    return QStringLiteral("%1_%2").arg(QString::fromLocal8Bit(model ? model : ""),
                                       QString::fromLocal8Bit(serial ? serial : ""));
}

QString CCameraDevice::toFileNameComponent(const QString& cameraText)
{
    return tavrin::safeFileName(cameraText, QStringLiteral("camera"));
}

QString CCameraDevice::getDeviceTagFileName() const
{
    return toFileNameComponent(getDeviceTag());
}

// These numbers select the text in getDeviceInfoText, so both switches must change together. 0
// stands both for no camera and for a type not listed here.
int CCameraDevice::getCameraType() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return 0;
    switch (camera->getType()) {
    case eTypeGigE: return 1;
    case eTypeUsb3: return 2;
    case eTypeCameraLink: return 3;
    case eTypePCIe: return 4;
    default: return 0;
    }
}

// Asks for the interface type, whereas getCameraType goes by the camera's own type; the two are
// separate queries to the SDK. Without a camera the answer is false.
bool CCameraDevice::isGigECamera() const
{
    QReadLocker lock(&d->m_cameraLock);
    return d->internalPtr && d->internalPtr->getInterfaceType() == eInterfaceGigE;
}

bool CCameraDevice::isUsbCamera() const
{
    QReadLocker lock(&d->m_cameraLock);
    return d->internalPtr && d->internalPtr->getInterfaceType() == eInterfaceUsb;
}

// A missing camera gives an empty text without a log line, unlike getUserID, which logs an error.
QString CCameraDevice::getModelName() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return QString();
    const char* model = camera->getModelName();
    return QString::fromLocal8Bit(model ? model : "");
}

QString CCameraDevice::getUserID() const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_ERROR("generateDeviceNameByUserID get camera fail");
        return QString();
    }
    // The SDK's pointer is converted to a QString before the lock is released; a null name becomes
    // an empty text.
    const char* name = d->internalPtr->getName();
    return QString::fromLocal8Bit(name ? name : "");
}

namespace {

// Model or user name, " [", serial number, "]" for the camera kinds named by serial.
template <typename Info> bool appendSerialName(const CInternalCameraPtr& camera, const QString* prefix, QString& out)
{
    // Called with the device's read lock held. Without a prefix the model name comes first, with
    // one the user's name does: prefix "Line3" and serial "SN001" append "Line3 [SN001]". Text is
    // appended step by step, so when the serial number fails `out` already ends in " [" and should
    // not be used after false.
    Info info(camera);
    if (!prefix) {
        CString model;
        if (!info.getModelName(model)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "getModelName failed.");
            return false;
        }
        out += QString::fromLocal8Bit(model.c_str());
    } else {
        out += *prefix;
    }
    out += QStringLiteral(" [");
    CString serial;
    if (!info.getSerialNum(serial)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "getSerialNum failed.");
        return false;
    }
    out += QString::fromLocal8Bit(serial.c_str()) + QStringLiteral("]");
    return true;
}

} // namespace

// Appends to `out` instead of replacing it, so callers normally pass an empty text. GigE cameras
// are told apart by their IP address, the other known kinds by their serial number.
bool CCameraDevice::generateDeviceName(QString& out) const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_ERROR("generateDeviceName get camera fail");
        return false;
    }
    if (d->internalPtr->getInterfaceType() == eInterfaceGigE) {
        CInternalGigECameraInfo info(d->internalPtr);
        CString model;
        if (!info.getModelName(model)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "getModelName failed.");
            return false;
        }
        // Added before the address is known: if getIpAddress then fails, `out` is left holding the
        // model name and an open bracket.
        out += QString::fromLocal8Bit(model.c_str()) + QStringLiteral(" [");
        CString ip;
        if (!info.getIpAddress(ip)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "getIpAddress failed.");
            return false;
        }
        out += QString::fromLocal8Bit(ip.c_str()) + QStringLiteral("]");
        return true;
    }
    switch (d->internalPtr->getType()) {
    case eTypeUsb3: return appendSerialName<CInternalUsbCameraInfo>(d->internalPtr, nullptr, out);
    case eTypeCameraLink: return appendSerialName<CInternalCLCameraInfo>(d->internalPtr, nullptr, out);
    case eTypePCIe: return appendSerialName<CInternalPCIeCameraInfo>(d->internalPtr, nullptr, out);
    // An unlisted type counts as success with nothing appended, so true does not promise a
    // non-empty name.
    default: return true;
    }
}

// Same form as generateDeviceName, with the user-defined name in place of the model. It also
// appends, and a false result can leave part of the name in `out`.
bool CCameraDevice::generateDeviceNameByUserID(QString& out) const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_ERROR("generateDeviceNameByUserID get camera fail");
        return false;
    }
    const char* raw = d->internalPtr->getName();
    const QString userId = QString::fromLocal8Bit(raw ? raw : "");
    // Without a user-defined name the model takes its place, so the camera does not appear as a
    // bare bracketed address or serial number.
    if (userId.isEmpty())
        return generateDeviceName(out);
    if (isGigECamera()) {
        out += userId + QStringLiteral(" [");
        CInternalGigECameraInfo info(d->internalPtr);
        CString ip;
        if (!info.getIpAddress(ip)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "getIPAddress failed.");
            return false;
        }
        out += QString::fromLocal8Bit(ip.c_str()) + QStringLiteral("]");
        return true;
    }
    switch (d->internalPtr->getType()) {
    case eTypeUsb3: return appendSerialName<CInternalUsbCameraInfo>(d->internalPtr, &userId, out);
    case eTypeCameraLink: return appendSerialName<CInternalCLCameraInfo>(d->internalPtr, &userId, out);
    case eTypePCIe: return appendSerialName<CInternalPCIeCameraInfo>(d->internalPtr, &userId, out);
    default:
        out += userId + QStringLiteral(" [");
        return true;
    }
}

// The camera kind is not checked here; a camera without such an address depends on getIpAddress
// reporting failure. A missing camera and a failed query both give an empty text and are told
// apart by their log lines.
QString CCameraDevice::getCameraIP() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera) {
        LOG_ERROR("getCameraIP get camera fail");
        return QString();
    }
    CInternalGigECameraInfo info(camera);
    CString ip;
    if (!info.getIpAddress(ip)) {
        LOG_ERROR("getCameraIP getIpAddress failed.");
        return QStringLiteral("");
    }
    return QString::fromLocal8Bit(ip.c_str());
}

// The key is the IP address of the network interface on the PC side through which the camera is
// reached, not the camera's own address. Unlike getCameraIP, it requires a connected camera.
QString CCameraDevice::getInterfaceKey() const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected()) {
        LOG_ERROR("getInterfaceKey get camera fail");
        return QStringLiteral("");
    }
    const auto info = CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(d->internalPtr);
    CString ip;
    // The lookup may find no interface, so `info` is tested before use; the order of this
    // condition matters.
    if (!info || !info->getIpAddress(ip))
        return QStringLiteral("");
    return QString::fromLocal8Bit(ip.c_str());
}

// Each text method fetches the camera again, so if it goes away after the type was read the result
// is simply an empty text.
QString CCameraDevice::getDeviceInfoText() const
{
    switch (getCameraType()) {
    case 1: return getGigEInfoText();
    case 2: return getUsbInfoText();
    case 3: return getCameraLinkInfoText();
    case 4: return getPCIeInfoText();
    default: return QString();
    }
}

// Builds two parts, the PC's network interface and the camera. Headings go through tr(), while the
// labels stay in English. Values that cannot be read show as empty, so the set of lines in each
// part stays the same.
QString CCameraDevice::getGigEInfoText() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return QString();
    QString out;
    // If no interface is found just this part is left out; the device part follows anyway and its
    // heading then starts the text with an empty line.
    if (const auto iface = CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(camera)) {
        using I = CInternalGigEInterfaceInfo;
        out += tr("Interface Info\n");
        out += infoLine("Description", text(*iface, &I::getDescription));
        out += infoLine("MAC", text(*iface, &I::getMacAddress));
        out += infoLine("IP Address", text(*iface, &I::getIpAddress));
        out += infoLine("Subnet Mask", text(*iface, &I::getSubnetMask));
        out += infoLine("GateWay", text(*iface, &I::getGateway));
    }
    using D = CInternalGigECameraInfo;
    const D dev(camera);
    out += tr("\nDevice Info\n");
    out += infoLine("MAC", text(dev, &D::getMacAddress));
    out += infoLine("IP Address", text(dev, &D::getIpAddress));
    out += infoLine("Subnet Mask", text(dev, &D::getSubnetMask));
    out += infoLine("Gateway", text(dev, &D::getGateway));
    out += infoLine("Vendor", text(dev, &D::getVenderName));
    out += infoLine("Model", text(dev, &D::getModelName));
    out += infoLine("Manufacture", text(dev, &D::getManufactureInfo));
    out += infoLine("Version", text(dev, &D::getVersion));
    out += infoLine("Serial Number", text(dev, &D::getSerialNum));
    out += infoLine("Protocol Version", text(dev, &D::getProtocolVersion));
    // Last line, so it carries no line feed; a line added after it would need this one to get its
    // line feed back.
    out += infoLine("IP Configuration", text(dev, &D::getIpconfig), false);
    return out;
}

// Same layout as the GigE text, followed by one yes/no line for each of four USB speeds.
QString CCameraDevice::getUsbInfoText() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return QString();
    QString out;
    if (const auto iface = CInternalSystem::getInstance().getUsbInterfaceInfoByCamera(camera)) {
        using I = CInternalUsbInterfaceInfo;
        out += tr("Interface Info\n");
        out += infoLine("Description", text(*iface, &I::getDescription));
        out += infoLine("Vendor ID", text(*iface, &I::getVendorId));
        out += infoLine("Device ID", text(*iface, &I::getDeviceId));
        out += infoLine("Subsystem ID", text(*iface, &I::getSubsystemId));
        out += infoLine("Revision", text(*iface, &I::getsubRevision));
        out += infoLine("Speed", text(*iface, &I::getSpeed));
    }
    using D = CInternalUsbCameraInfo;
    const D dev(camera);
    out += tr("\nDevice Info\n");
    out += infoLine("Vendor", text(dev, &D::getVenderName));
    out += infoLine("Model", text(dev, &D::getModelName));
    out += infoLine("Version", text(dev, &D::getVersion));
    out += infoLine("Manufacture", text(dev, &D::getManufactureInfo));
    out += infoLine("Serial Number", text(dev, &D::getSerialNum));
    out += infoLine("User Defined Name", text(dev, &D::getUserDefinedName));
    out += infoLine("Configuration Valid", text(dev, &D::getConfigurationValid));
    out += infoLine("GenCP Version", text(dev, &D::getGenCPVersion));
    out += infoLine("U3V Version", text(dev, &D::getProtocolVersion));
    out += infoLine("Device GUID", text(dev, &D::getDeviceGuid));
    out += infoLine("Family Name", text(dev, &D::getFamilyName));
    out += infoLine("U3V Serial Number", text(dev, &D::getU3VSerialNumber));
    // When the query fails the list is emptied, so all four speed lines read "False", whatever the
    // call left in it.
    TVector<CString> speeds;
    if (!dev.getSpeedSupportType(speeds))
        speeds.clear();
    // Looks for the exact text in the list. With "High" and "Super" in it, the lines for Low and
    // Full say "False" and those for High and Super say "True".
    auto supports = [&speeds](const char* speed) {
        return CString(std::find(speeds.begin(), speeds.end(), CString(speed)) != speeds.end() ? "True" : "False");
    };
    out += infoLine("Low Speed Support", supports("Low"));
    out += infoLine("Full Speed Support", supports("Full"));
    out += infoLine("High Speed Support", supports("High"));
    out += infoLine("Super Speed Support", supports("Super"));
    out += infoLine("Speed", text(dev, &D::getSpeedType));
    out += infoLine("Max Power", text(dev, &D::getMaxPower));
    out += infoLine("Driver Installed", text(dev, &D::getDriverValid), false);
    return out;
}

QString CCameraDevice::getCameraLinkInfoText() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return QString();
    QString out;
    if (const auto iface = CInternalSystem::getInstance().getCLInterfaceInfoByCamera(camera)) {
        using I = CInternalCLInterfaceInfo;
        out += tr("Interface Info\n");
        out += infoLine("Description", text(*iface, &I::getDescription));
        out += infoLine("Vendor Name", text(*iface, &I::getVendorName));
        out += infoLine("Port ID", text(*iface, &I::getPortId));
    }
    using D = CInternalCLCameraInfo;
    const D dev(camera);
    out += tr("\nDevice Info\n");
    out += infoLine("Vendor", text(dev, &D::getVenderName));
    out += infoLine("Model", text(dev, &D::getModelName));
    out += infoLine("Version", text(dev, &D::getVersion));
    out += infoLine("Manufacture", text(dev, &D::getManufactureInfo));
    // Ends the text without a line feed, as in the GigE and USB texts.
    out += infoLine("Serial Number", text(dev, &D::getSerialNum), false);
    return out;
}

// Has no interface part and no heading, just the device lines, and here the last line does end in
// a line feed.
QString CCameraDevice::getPCIeInfoText() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return QString();
    using D = CInternalPCIeCameraInfo;
    const D dev(camera);
    QString out;
    out += infoLine("Vendor", text(dev, &D::getVenderName));
    out += infoLine("Model", text(dev, &D::getModelName));
    out += infoLine("Version", text(dev, &D::getVersion));
    out += infoLine("Manufacture", text(dev, &D::getManufactureInfo));
    out += infoLine("Serial Number", text(dev, &D::getSerialNum));
    return out;
}

// Returns the SDK's enumeration value as a plain number. -1 covers both a missing camera and a
// failed query, so callers cannot tell these two apart.
int CCameraDevice::accessPermission() const
{
    const CInternalCameraPtr camera = getInternalCamera();
    if (!camera)
        return -1;
    CInternalGigECameraInfo info(camera);
    CInternalGigECameraInfo::ECameraAccessPermission permission = CInternalGigECameraInfo::eAccessPermissionUnknown;
    return info.getAccessPermission(permission) ? int(permission) : -1;
}

// True for the open status alone: a missing camera or a failed query (-1) counts as not
// accessible, as does any other status.
bool CCameraDevice::isAccessible() const
{
    return accessPermission() == int(CInternalGigECameraInfo::eAccessPermissionOpen);
}

// The return value tells whether there is an answer, and `installed` holds it. Without a camera
// `installed` is left untouched, so it must not be read after false.
bool CCameraDevice::isDriverInstalled(bool& installed) const
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr) {
        LOG_ERROR("isDriverInstalled get camera fail");
        return false;
    }
    if (isGigECamera())
        return d->internalPtr->isDriverInstalled(installed);
    // Decided from the type alone, without asking the driver: a USB3 camera gives true, a Camera
    // Link camera false.
    installed = d->internalPtr->getType() != eTypeCameraLink;
    return true;
}

bool CCameraDevice::forceIpAddress(const QString& ip, const QString& mask, const QString& gateway)
{
    QReadLocker lock(&d->m_cameraLock);
    if (!d->internalPtr)
        return false;
    // The temporary byte arrays live until the end of this full expression, so their constData()
    // pointers stay valid throughout the call. The read lock is held as well, so code that needs
    // the write lock waits until the SDK returns.
    return d->internalPtr->forceIpAddress(ip.toLocal8Bit().constData(), mask.toLocal8Bit().constData(),
                                       gateway.toLocal8Bit().constData());
}
