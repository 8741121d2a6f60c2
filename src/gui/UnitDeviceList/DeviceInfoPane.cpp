/*
 * Fills a two-section tree with the interface and device details of one camera. Showing a device
 * hides the old field rows, writes the fields that suit the camera's type through a common row
 * updater, and finally expands the tree and adjusts the section headers. Rows are hidden and
 * reused by label instead of being deleted, so hiding has to come before filling, and the order of
 * the writes becomes the order on screen. Without a usable camera both sections stay in view with
 * no fields.
 */
#include "UnitDeviceList/DeviceInfoPane.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/SdkText.h"
#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>

using namespace Corvan::GenICam;
using namespace devicelist;

namespace {
// A field row shows its label as the SDK names it (labels are not translated); the
// tool tip holds label and value.
void showLabel(QTreeWidgetItem* row)
{
    // The label comes from its own role, which also serves as the row's lookup key. The value has
    // to be in column 1 before this call, or the tool tip would show the old one.
    const QString label = row->data(0, CDeviceInfoPane::LabelRole).toString();
    row->setText(0, label);
    const QString tip = label + QStringLiteral("     ") + row->text(1);
    row->setToolTip(0, tip);
    row->setToolTip(1, tip);
}

// The device fields of CameraLink and PCIe cameras.
template <typename Info, typename Put>
void putFiveFields(const Info& info, Put put)
{
    // Works for both info classes because they share these getter names. The order of the calls is
    // the order of the rows.
    put("Vendor", infoText(info, &Info::getVenderName));
    put("Model", infoText(info, &Info::getModelName));
    put("Version", infoText(info, &Info::getVersion));
    put("Manufacture", infoText(info, &Info::getManufactureInfo));
    put("Serial Number", infoText(info, &Info::getSerialNum));
}
} // namespace

QString CDeviceInfoPane::accessStatusName(int status)
{
    switch (status) {
    case 0: return QStringLiteral("Open");
    case 1: return QStringLiteral("Exclusive");
    case 2: return QStringLiteral("Control");
    case 3: return QStringLiteral("ControlWithSwitchover");
    case 255: return QStringLiteral("Undefined");
    // Any other number, such as 4 or -1, ends here; "Undefined" is kept for 255 alone.
    default: return QStringLiteral("Unknown");
    }
}

CDeviceInfoPane::CDeviceInfoPane(QTreeWidget* tree, QObject* parent) : QObject(parent), m_tree(tree)
{
    m_interfaceHeader = new CDiscoveryRootForm;
    m_deviceHeader = new CDiscoveryRootForm;
    // Created first, so the interface section stands above the device section. The tree owns both
    // rows and, after setItemWidget(), both header widgets.
    m_interfaceSection = new QTreeWidgetItem(m_tree);
    m_deviceSection = new QTreeWidgetItem(m_tree);
    for (auto* section : {m_interfaceSection, m_deviceSection})
        section->setFirstColumnSpanned(true);
    m_tree->setItemWidget(m_interfaceSection, 0, m_interfaceHeader);
    m_tree->setItemWidget(m_deviceSection, 0, m_deviceHeader);
    // Needs both headers and sections, so it runs after they are made.
    retranslateUi();
    // Nothing of the pane is seen until show() or showNothing() is called.
    setSectionsVisible(false);
}

void CDeviceInfoPane::retranslateUi()
{
    // The panel's texts.
    m_interfaceHeader->setText(QCoreApplication::translate("CDiscoveryDevicesForm", "Interface Info"));
    m_deviceHeader->setText(QCoreApplication::translate("CDiscoveryDevicesForm", "Device Info"));
    for (QTreeWidgetItem* section : {m_interfaceSection, m_deviceSection})
        for (int i = 0; i < section->childCount(); ++i)
            showLabel(section->child(i));
}

void CDeviceInfoPane::setSectionsVisible(bool visible)
{
    m_interfaceSection->setHidden(!visible);
    m_deviceSection->setHidden(!visible);
}

void CDeviceInfoPane::hideFields(QTreeWidgetItem* section)
{
    // The rows keep their labels and old values while hidden, ready for updateDeviceInfoItem() to
    // find them again.
    for (int i = 0; i < section->childCount(); ++i)
        section->child(i)->setHidden(true);
}

void CDeviceInfoPane::updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value)
{
    // Only top-level rows count as sections; a null pointer or a field row is ignored.
    if (!section || section->parent())
        return;
    // Rows are reused by label and kept in the order the fields are written, so a
    // camera of another kind shows its own fields in its own order.
    int position = 0;
    // Finds the place just after the last visible row. After hideFields() that is 0, and it grows
    // by one with each new field, so the visible rows stay together at the front and the hidden
    // ones behind them.
    for (int i = 0; i < section->childCount(); ++i)
        if (!section->child(i)->isHidden())
            position = i + 1;
    QTreeWidgetItem* row = nullptr;
    // Say a CameraLink camera left Vendor, Model, Version, Manufacture, Serial Number and a GigE
    // camera follows. Its four address fields are inserted at 0 to 3, and Vendor and Model are
    // found in place at 4 and 5. Manufacture is due at 6 but found at 7, so it moves ahead of
    // Version.
    for (int i = 0; i < section->childCount() && !row; ++i) {
        if (section->child(i)->data(0, LabelRole).toString() != label)
            continue;
        // The target lies before i when the row is moved, so taking the row out does not shift it.
        // Setting row also ends the loop, whose indexes are stale after a move.
        row = section->child(i);
        if (i > position)
            section->insertChild(position, section->takeChild(i));
    }
    if (!row) {
        row = new QTreeWidgetItem;
        section->insertChild(position, row);
    }
    // Done once the row is in the tree, as setHidden() has no effect on an item outside one.
    row->setHidden(false);
    row->setData(0, LabelRole, label);
    row->setText(1, value);
    // Comes last because it builds the tool tip from the label and value just stored.
    showLabel(row);
}

// Changes the value of an existing device field only. It neither creates a row nor shows a hidden
// one, and an unknown label does nothing.
void CDeviceInfoPane::updateField(const QString& label, const QString& value)
{
    for (int i = 0; i < m_deviceSection->childCount(); ++i) {
        QTreeWidgetItem* row = m_deviceSection->child(i);
        if (row->data(0, LabelRole).toString() != label)
            continue;
        row->setText(1, value);
        showLabel(row);
        return;
    }
}

void CDeviceInfoPane::showNothing()
{
    // The section headers stay in view, unlike after construction; only their fields are hidden.
    setSectionsVisible(true);
    hideFields(m_interfaceSection);
    hideFields(m_deviceSection);
    finish();
}

void CDeviceInfoPane::show(const CRvDevicePtr& device)
{
    // This check is what lets fillInterface() and fillDevice() use the camera without testing it
    // again.
    if (!device || !device->getInternalCamera()) {
        showNothing();
        return;
    }
    setSectionsVisible(true);
    fillInterface(device);
    fillDevice(device);
    // Has to follow both fills, since it looks at which rows are visible.
    finish();
}

void CDeviceInfoPane::finish()
{
    m_tree->expandAll();
    for (auto pair : {std::make_pair(m_interfaceSection, m_interfaceHeader), std::make_pair(m_deviceSection, m_deviceHeader)}) {
        // Becomes true if at least one field is visible. For a PCIe camera the interface section
        // has none, so its check box is hidden and cleared, while the device section's is shown
        // and checked.
        bool rows = false;
        for (int i = 0; i < pair.first->childCount(); ++i)
            rows = rows || !pair.first->child(i)->isHidden();
        pair.second->setCheckBoxVisible(rows);
        pair.second->setChecked(rows);
    }
}

void CDeviceInfoPane::fillInterface(const CRvDevicePtr& device)
{
    // Fields the new camera does not write stay hidden, so nothing of the previous camera remains
    // in view.
    hideFields(m_interfaceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        updateDeviceInfoItem(m_interfaceSection, QLatin1String(label), value);
    };
    CInternalSystem& system = CInternalSystem::getInstance();
    switch (camera->getType()) {
    case eTypeGigE:
        // If the lookup finds no interface, no field is written and the section stays empty. The
        // other types are handled the same way.
        if (const auto info = system.getGigEInterfaceInfoByCamera(camera)) {
            using I = CInternalGigEInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("MAC", infoText(*info, &I::getMacAddress));
            put("IP Address", infoText(*info, &I::getIpAddress));
            put("Subnet Mask", infoText(*info, &I::getSubnetMask));
            put("Gateway", infoText(*info, &I::getGateway));
        }
        break;
    case eTypeUsb3:
        if (const auto info = system.getUsbInterfaceInfoByCamera(camera)) {
            using I = CInternalUsbInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("Vendor ID", infoText(*info, &I::getVendorId));
            put("Device ID", infoText(*info, &I::getDeviceId));
            put("Subsystem ID", infoText(*info, &I::getSubsystemId));
            put("Revision", infoText(*info, &I::getsubRevision));
            put("Speed", infoText(*info, &I::getSpeed));
        }
        break;
    case eTypeCameraLink:
        if (const auto info = system.getCLInterfaceInfoByCamera(camera)) {
            using I = CInternalCLInterfaceInfo;
            put("Description", infoText(*info, &I::getDescription));
            put("Vendor Name", infoText(*info, &I::getVendorName));
            put("Port ID", infoText(*info, &I::getPortId));
        }
        break;
    default: // PCIe boards have no interface information
        break;
    }
}

void CDeviceInfoPane::fillDevice(const CRvDevicePtr& device)
{
    hideFields(m_deviceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        // Labels such as "MAC" and "Speed" occur in both sections. They do not clash, because rows
        // are looked up within one section only.
        updateDeviceInfoItem(m_deviceSection, QLatin1String(label), value);
    };
    switch (camera->getType()) {
    case eTypeGigE: {
        using I = CInternalGigECameraInfo;
        // Built straight from the camera, so unlike the interface information there is no failed
        // lookup to handle.
        const I info(camera);
        put("MAC", infoText(info, &I::getMacAddress));
        put("IP Address", infoText(info, &I::getIpAddress));
        put("Subnet Mask", infoText(info, &I::getSubnetMask));
        put("Gateway", infoText(info, &I::getGateway));
        put("Vendor", infoText(info, &I::getVenderName));
        put("Model", infoText(info, &I::getModelName));
        // Manufacture stands before Version here but after it for the other camera types, so these
        // rows change places when the type changes.
        put("Manufacture", infoText(info, &I::getManufactureInfo));
        put("Version", infoText(info, &I::getVersion));
        put("Serial Number", infoText(info, &I::getSerialNum));
        put("Protocol Version", infoText(info, &I::getProtocolVersion));
        put("IP Configuration", infoText(info, &I::getIpconfig));
        // Comes from the device object, not from the camera information, as a number that is
        // turned into a name: 1 shows as "Exclusive".
        put("Access Status", accessStatusName(device->getAccessPermission()));
        break;
    }
    case eTypeUsb3: {
        using I = CInternalUsbCameraInfo;
        const I info(camera);
        put("Vendor", infoText(info, &I::getVenderName));
        put("Model", infoText(info, &I::getModelName));
        put("Version", infoText(info, &I::getVersion));
        put("Manufacture", infoText(info, &I::getManufactureInfo));
        put("Serial Number", infoText(info, &I::getSerialNum));
        put("User Defined Name", infoText(info, &I::getUserDefinedName));
        put("Configuration Valid", infoText(info, &I::getConfigurationValid));
        put("GenCP Version", infoText(info, &I::getGenCPVersion));
        // Uses the getter of the same name as the GigE field "Protocol Version", under a label of
        // its own.
        put("U3V Version", infoText(info, &I::getProtocolVersion));
        put("Device GUID", infoText(info, &I::getDeviceGuid));
        put("Family Name", infoText(info, &I::getFamilyName));
        put("U3V Serial Number", infoText(info, &I::getU3VSerialNumber));
        // Filled by the call below with the names of the supported speeds.
        TVector<CString> supported;
        info.getSpeedSupportType(supported);
        // Looks for an entry equal to the given name. With "High" and "Super" in the list, the
        // rows for Low and Full read "False" and those for High and Super "True".
        auto supports = [&supported](const char* speed) {
            return std::find(supported.begin(), supported.end(), CString(speed)) != supported.end()
                       ? QStringLiteral("True")
                       : QStringLiteral("False");
        };
        put("Low Speed Support", supports("Low"));
        put("Full Speed Support", supports("Full"));
        put("High Speed Support", supports("High"));
        put("Super Speed Support", supports("Super"));
        put("Speed", infoText(info, &I::getSpeedType));
        put("Max Power", infoText(info, &I::getMaxPower));
        put("Driver Installed", infoText(info, &I::getDriverValid));
        break;
    }
    case eTypeCameraLink:
        // The temporary lives until the call returns, which is long enough because put writes the
        // rows at once.
        putFiveFields(CInternalCLCameraInfo(camera), put);
        break;
    case eTypePCIe:
        putFiveFields(CInternalPCIeCameraInfo(camera), put);
        break;
    // A type without a case writes no fields, so the section stays empty and finish() hides its
    // check box.
    default:
        break;
    }
}
