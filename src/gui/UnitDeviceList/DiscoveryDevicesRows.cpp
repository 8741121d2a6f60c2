// Device list: what a row stands for (its device, key, kind and checks) and its status mark.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInfoPane.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Corvan::GenICam;
using namespace devicelist;

namespace {
// Answers what a row stands for and picks the status mark it shows. A row carries its camera's
// key, which findDevice resolves through the rebuild's snapshot or the device manager.
// loadItemIcon sends the row to a loader for its interface; the loader tests for obstacles through
// the row checks and ends in the plain connected, acquiring or idle marks. The chosen mark and its
// reason go through setRowIcon, which stores both on the row and builds the tooltip from them.
constexpr int kIconRole = Qt::UserRole + 20; // which status icon a row shows
// Kept untranslated, so setRowIconTip can build the tooltip anew in another language.
constexpr int kIconWhyRole = Qt::UserRole + 22; // why it shows it (untranslated), for a warning or an error
} // namespace

// ---------------------------------------------------------------------------
// Row queries

CRvDevicePtr CDiscoveryDevicesForm::deviceOf(QTreeWidgetItem* item) const
{
    // The key is empty for groups, disabled rows and unknown cameras, so these give no device.
    const QString key = getDeviceKey(item);
    return key.isEmpty() ? CRvDevicePtr() : findDevice(key);
}

CRvDevicePtr CDiscoveryDevicesForm::findDevice(const QString& key) const
{
    // During a rebuild the rows gathered so far are asked first, then the map by its own key,
    // which also finds devices that got no entry in m_snapshotRows. Outside a rebuild, or on a
    // miss, the manager is asked.
    if (m_snapshot) {
        const auto row = m_snapshotRows.constFind(key);
        if (row != m_snapshotRows.constEnd())
            return row->device;
        const auto it = m_snapshot->constFind(key);
        if (it != m_snapshot->constEnd())
            return it.value();
    }
    return CDeviceManager::instance()->getDevice(key);
}

QString CDiscoveryDevicesForm::getDeviceKey(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return QString();
    }
    if (isGroupItemType(item->type()) || item->isDisabled())
        return QString();
    const QString key = item->data(1, KeyRole).toString();
    // A stored key counts just while a device stands behind it, so a non-empty result means
    // findDevice found one.
    if (key.isEmpty() || !findDevice(key))
        return QString();
    return key;
}

int CDiscoveryDevicesForm::getDeviceType(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return 0;
    }
    const QString key = item->data(1, KeyRole).toString();
    // The kind noted in the rebuild saves a call into the device. The numbers are 1 for GigE, 2
    // for USB, 3 for CL and 4 for PCIe; 0 means unknown and makes loadItemIcon log an error.
    if (m_snapshot) {
        const auto row = m_snapshotRows.constFind(key);
        if (row != m_snapshotRows.constEnd())
            return row->kind;
    }
    const CRvDevicePtr device = findDevice(key);
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "getDeviceType getDeviceByKey failed.");
        return 0;
    }
    return device->getCameraType();
}

QTreeWidgetItem* CDiscoveryDevicesForm::findDeviceItem(const CRvDevicePtr& device) const
{
    if (!device)
        return nullptr;
    const CInternalCameraPtr camera = device->getInternalCamera();
    if (!camera)
        return nullptr;
    // Has to agree with the row types set in makeDeviceRow: camera type 0 gives 1001, the GigE row
    // type. Both type and key must match; the first such row in tree order is returned.
    const int type = 1001 + int(camera->getType());
    const QString key = device->getCameraKey();
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        if ((*it)->type() == type && (*it)->data(1, KeyRole).toString() == key)
            return *it;
    return nullptr;
}

bool CDiscoveryDevicesForm::isRootItem(QTreeWidgetItem* item) const
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return false;
    }
    return m_interfaceGroups.values().contains(item) || m_favourites->isRoot(item);
}

namespace {
// The row's device and SDK camera for the row checks; null after logging the failure.
CInternalCameraPtr rowCamera(const CDiscoveryDevicesForm* form, QTreeWidgetItem* item, const char* what)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return nullptr;
    }
    // Group and disabled rows are expected here and return null without a log entry, unlike a key
    // that finds no device.
    if (isGroupItemType(item->type()) || item->isDisabled())
        return nullptr;
    const QString key = item->data(1, CDiscoveryDevicesForm::KeyRole).toString();
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : form->findDevice(key);
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "%s getDeviceByKey failed.", what);
        return nullptr;
    }
    const CInternalCameraPtr camera = device->getInternalCamera();
    if (!camera)
        LOG_ERROR("%s get Camera by Key fail!", what);
    return camera;
}
} // namespace

// The row checks follow the device's own open rule (CRvDevice::openRefusal), which
// "Connect all" follows too.
bool CDiscoveryDevicesForm::isValidIp(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isValidIp");
    // False means "no camera behind the row" as well as "wrong address".
    if (!camera)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    // Looks at this one refusal; a camera refused for another reason still counts as having a
    // valid address.
    return device && device->openRefusal() != CRvDevice::EOpenRefusal::AddressInvalid;
}

bool CDiscoveryDevicesForm::isUsbInstallDriver(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isUsbInstallDriver");
    if (!camera || camera->getType() != eTypeUsb3)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    // True means the driver is not what keeps the camera from opening; other refusals do not
    // matter here.
    return device && device->openRefusal() != CRvDevice::EOpenRefusal::UsbDriverMissing;
}

bool CDiscoveryDevicesForm::isUSB3Interface(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "isUSB3Interface");
    if (!camera || camera->getType() != eTypeUsb3)
        return false;
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    // Stricter than the check above: a refusal of whatever kind gives false, a missing driver
    // included. loadUsbItemIcon therefore asks for the driver first.
    return device && device->openRefusal() == CRvDevice::EOpenRefusal::None;
}

QString CDiscoveryDevicesForm::getUSBSpeed(QTreeWidgetItem* item) const
{
    const CInternalCameraPtr camera = rowCamera(this, item, "getUSBSpeed");
    // Empty for rows that are not USB; loadUsbItemIcon treats an empty speed as not SuperSpeed.
    if (!camera || camera->getType() != eTypeUsb3)
        return QString();
    return infoText(CInternalUsbCameraInfo(camera), &CInternalUsbCameraInfo::getSpeedType);
}

QString CDiscoveryDevicesForm::accessStatusName(int status) { return CDeviceInfoPane::accessStatusName(status); }

// ---------------------------------------------------------------------------
// Status icons

const QIcon& CDiscoveryDevicesForm::statusIcon(StatusIcon which) const
{
    // Loaded on first use and kept, so rows with the same status share one icon. The value indexes
    // the array unchecked and must be a real status, not IconCount.
    QIcon& icon = m_icons[which];
    if (icon.isNull())
        icon = QIcon(statusIconFile(which));
    return icon;
}

QString CDiscoveryDevicesForm::statusIconFile(StatusIcon which)
{
    // Must stay in the order of StatusIcon, as must the texts in setRowIconTip; the enum value is
    // the index into both. The path is relative, so it depends on the working directory.
    static const char* const names[] = {"Error", "Connected", "Normal", "Acquisition", "Warn", "OffLine"};
    return QStringLiteral("Skins/Default/LumoIco/Icon_DevList_DeviceStatus_%1.png").arg(QLatin1String(names[which]));
}

void CDiscoveryDevicesForm::setRowIcon(QTreeWidgetItem* item, StatusIcon which, const char* why)
{
    const QByteArray reason(why ? why : "");
    // The reason is compared too, because one icon can have several: a USB row that goes from a
    // missing driver to low speed stays at Warn. In that case the icon is left alone, but the
    // reason and tooltip are replaced.
    if (rowIcon(item) == int(which) && item->data(0, kIconWhyRole).toByteArray() == reason)
        return;
    if (rowIcon(item) != int(which))
        item->setIcon(0, statusIcon(which));
    item->setData(0, kIconRole, int(which));
    item->setData(0, kIconWhyRole, reason);
    // Reads the two roles just stored, so it has to come after them.
    setRowIconTip(item);
}

void CDiscoveryDevicesForm::setRowIconTip(QTreeWidgetItem* item)
{
    static const char* const states[] = {QT_TR_NOOP("Error"),     QT_TR_NOOP("Connected"),
                                         QT_TR_NOOP("Not connected"), QT_TR_NOOP("Connected, acquiring images"),
                                         QT_TR_NOOP("Warning"),   QT_TR_NOOP("Offline")};
    const int which = rowIcon(item);
    // A row that has had no mark yet gives -1 and keeps its tooltip.
    if (which < 0 || which >= IconCount)
        return;
    const QByteArray why = item->data(0, kIconWhyRole).toByteArray();
    // For example, a USB row without driver reads "Warning: the USB3 camera driver is not
    // installed."; without a reason the state stands alone.
    item->setToolTip(0, why.isEmpty() ? tr(states[which]) : tr(states[which]) + tr(": ") + tr(why.constData()));
}

int CDiscoveryDevicesForm::rowIcon(QTreeWidgetItem* item) const
{
    const QVariant v = item ? item->data(0, kIconRole) : QVariant();
    // -1 and not 0 for "no mark yet", since 0 is a valid index, that of the first status.
    return v.isValid() ? v.toInt() : -1;
}

void CDiscoveryDevicesForm::loadItemIcon(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is NULL.");
        return;
    }
    // Tested first: a disabled row is a favourite whose camera is absent, and the checks below
    // need a device.
    if (item->isDisabled()) {
        setRowIcon(item, IconOffLine);
        return;
    }
    if (isDeviceItemType(item->type())) {
        switch (getDeviceType(item)) {
        case 1: loadGigEItemIcon(item); break;
        case 2: loadUsbItemIcon(item); break;
        case 3: loadCLItemIcon(item); break;
        case 4: loadPCIeItemIcon(item); break;
        default: LOG_AT(PELLOR_LEVEL_ERROR, "device type is invalid."); break;
        }
        return;
    }
    if (!isGroupItemType(item->type()))
        LOG_AT(PELLOR_LEVEL_ERROR, "Item type %d is error.", item->type());
}

void CDiscoveryDevicesForm::loadConnectedIcon(QTreeWidgetItem* item, const CRvDevicePtr& device)
{
    // The device must not be null. Grabbing is looked at just for a connected camera.
    if (device->isConnected())
        setRowIcon(item, device->isGrabbing() ? IconAcquisition : IconConnected);
    else
        setRowIcon(item, IconNormal);
}

void CDiscoveryDevicesForm::loadGigEItemIcon(QTreeWidgetItem* item)
{
    if (item->type() == 1001 && !isValidIp(item)) {
        setRowIcon(item, IconWarn,
                   QT_TR_NOOP("the camera's IP address does not fit the network card. Use Force IP to change it."));
        return;
    }
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    if (!device)
        return;
    // Permission 2 is reported as in use elsewhere. The connection is tested first, so a camera
    // opened by this program does not get that error.
    if (!device->isConnected() && device->getAccessPermission() == 2) {
        setRowIcon(item, IconError, QT_TR_NOOP("the camera is in use by another program or PC."));
        return;
    }
    loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadUsbItemIcon(QTreeWidgetItem* item)
{
    // The order matters: a missing driver also fails isUSB3Interface, and asked second it would be
    // reported as a wrong port. The speed is looked at last, once nothing keeps the camera from
    // opening.
    if (!isUsbInstallDriver(item)) {
        setRowIcon(item, IconWarn, QT_TR_NOOP("the USB3 camera driver is not installed."));
        return;
    }
    if (!isUSB3Interface(item)) {
        setRowIcon(item, IconError, QT_TR_NOOP("the camera is not on a USB 3 port."));
        return;
    }
    if (getUSBSpeed(item) != QLatin1String("Super")) {
        setRowIcon(item, IconWarn, QT_TR_NOOP("the camera does not run at USB 3 SuperSpeed."));
        return;
    }
    if (const CRvDevicePtr device = deviceOf(item))
        loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadCLItemIcon(QTreeWidgetItem* item)
{
    // No address, driver or speed check for this interface: the mark shows the connection state
    // alone. PCIe rows use the same path.
    if (const CRvDevicePtr device = deviceOf(item))
        loadConnectedIcon(item, device);
}

void CDiscoveryDevicesForm::loadPCIeItemIcon(QTreeWidgetItem* item) { loadCLItemIcon(item); }
