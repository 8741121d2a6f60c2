// Device list: the selection of a row and the information pane of the selected camera.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

using namespace Corvan::GenICam;
using namespace devicelist;

namespace {
// The device fields of CameraLink and PCIe cameras.
template <typename Info, typename Put>
void putFiveFields(const Info& info, Put put)
{
    put("Vendor", infoText(info, &Info::getVenderName));
    put("Model", infoText(info, &Info::getModelName));
    put("Version", infoText(info, &Info::getVersion));
    put("Manufacture", infoText(info, &Info::getManufactureInfo));
    put("Serial Number", infoText(info, &Info::getSerialNum));
}
} // namespace

// ---------------------------------------------------------------------------
// Selection and information pane

void CDiscoveryDevicesForm::on_deviceList_itemClicked(QTreeWidgetItem* item, int)
{
    m_selectedRow = item;
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is Null.");
        return;
    }
    const QVariant state = item->data(0, Qt::CheckStateRole);
    if (state.isValid())
        item->setCheckState(0, Qt::CheckState(2 - state.toInt()));
    if (isDeviceItemType(item->type()) && !item->isDisabled()) {
        showInfoSections(true);
        refleshDeviceInfo(item);
        if (const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString()))
            emit select_device(device);
    } else {
        showInfoSections(false);
    }
}

void CDiscoveryDevicesForm::on_deviceList_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    m_selectedRow = item;
    if (!item)
        return;
    if (isRootItem(item)) {
        if (CDiscoveryRootForm* form = rootForm(item))
            form->setChecked(!item->isExpanded());
        return;
    }
    on_connectDevice();
}

void CDiscoveryDevicesForm::setCurrentDevice(CRvDevicePtr device)
{
    ui->deviceList->setCurrentItem(nullptr);
    if (device) {
        const QString key = device->getCameraKey();
        for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it) {
            if (isGroupItemType((*it)->type()) || (*it)->data(1, KeyRole).toString() != key)
                continue;
            ui->deviceList->setCurrentItem(*it);
            (*it)->setSelected(true);
            showInfoSections(true);
            m_selectedRow = *it;
            refleshDeviceInfo(*it);
            return;
        }
    }
    showInfoSections(false);
}

void CDiscoveryDevicesForm::showInfoSections(bool visible)
{
    m_interfaceSection->setHidden(!visible);
    m_deviceSection->setHidden(!visible);
}

void CDiscoveryDevicesForm::hideSectionRows(QTreeWidgetItem* section)
{
    for (int i = 0; i < section->childCount(); ++i)
        section->child(i)->setHidden(true);
}

void CDiscoveryDevicesForm::updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value)
{
    if (!section || section->parent())
        return;
    // Rows are reused by label and kept in the order the fields are written, so a
    // camera of another kind shows its own fields in its own order.
    int position = 0;
    for (int i = 0; i < section->childCount(); ++i)
        if (!section->child(i)->isHidden())
            position = i + 1;
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < section->childCount() && !row; ++i) {
        if (section->child(i)->data(0, kInfoLabelRole).toString() != label)
            continue;
        row = section->child(i);
        if (i != position && i >= position)
            section->insertChild(position, section->takeChild(i));
    }
    if (!row) {
        row = new QTreeWidgetItem;
        section->insertChild(position, row);
    }
    row->setHidden(false);
    row->setData(0, kInfoLabelRole, label);
    row->setText(1, value);
    showInfoLabel(row);
}

void CDiscoveryDevicesForm::refleshDeviceInfo(QTreeWidgetItem* item)
{
    if (!item || !item->parent() || isMultiSelect() || isGroupItemType(item->type()) || item->isDisabled()) {
        showInfoSections(false);
        return;
    }
    showInfoSections(true);
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getDeviceByKey failed.");
        hideSectionRows(m_interfaceSection);
        hideSectionRows(m_deviceSection);
    } else if (!device->getInternalCamera()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getCamera by Key failed.");
        hideSectionRows(m_interfaceSection);
        hideSectionRows(m_deviceSection);
    } else {
        fillInterfaceInfo(device);
        fillDeviceInfo(device);
    }
    ui->deviceInfo->expandAll();
    for (auto pair : {std::make_pair(m_interfaceSection, m_interfaceHeader), std::make_pair(m_deviceSection, m_deviceHeader)}) {
        bool rows = false;
        for (int i = 0; i < pair.first->childCount(); ++i)
            rows = rows || !pair.first->child(i)->isHidden();
        pair.second->setCheckBoxVisible(rows);
        pair.second->setChecked(rows);
    }
}

void CDiscoveryDevicesForm::fillInterfaceInfo(const CRvDevicePtr& device)
{
    hideSectionRows(m_interfaceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        updateDeviceInfoItem(m_interfaceSection, QLatin1String(label), value);
    };
    CInternalSystem& system = CInternalSystem::getInstance();
    switch (camera->getType()) {
    case eTypeGigE:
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

void CDiscoveryDevicesForm::fillDeviceInfo(const CRvDevicePtr& device)
{
    hideSectionRows(m_deviceSection);
    const CInternalCameraPtr camera = device->getInternalCamera();
    auto put = [this](const char* label, const QString& value) {
        updateDeviceInfoItem(m_deviceSection, QLatin1String(label), value);
    };
    switch (camera->getType()) {
    case eTypeGigE: {
        using I = CInternalGigECameraInfo;
        const I info(camera);
        put("MAC", infoText(info, &I::getMacAddress));
        put("IP Address", infoText(info, &I::getIpAddress));
        put("Subnet Mask", infoText(info, &I::getSubnetMask));
        put("Gateway", infoText(info, &I::getGateway));
        put("Vendor", infoText(info, &I::getVenderName));
        put("Model", infoText(info, &I::getModelName));
        put("Manufacture", infoText(info, &I::getManufactureInfo));
        put("Version", infoText(info, &I::getVersion));
        put("Serial Number", infoText(info, &I::getSerialNum));
        put("Protocol Version", infoText(info, &I::getProtocolVersion));
        put("IP Configuration", infoText(info, &I::getIpconfig));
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
        put("U3V Version", infoText(info, &I::getProtocolVersion));
        put("Device GUID", infoText(info, &I::getDeviceGuid));
        put("Family Name", infoText(info, &I::getFamilyName));
        put("U3V Serial Number", infoText(info, &I::getU3VSerialNumber));
        TVector<CString> supported;
        info.getSpeedSupportType(supported);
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
        putFiveFields(CInternalCLCameraInfo(camera), put);
        break;
    case eTypePCIe:
        putFiveFields(CInternalPCIeCameraInfo(camera), put);
        break;
    default:
        break;
    }
}
