// Device list: the action strip of the row under the mouse (held by CDeviceRowStrip).
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

// The mouse handler calls this before its own null check, so keep can be null here.
void CDiscoveryDevicesForm::clearOtherButtonStrips(QTreeWidgetItem* keep) { m_strip->removeAllBut(keep); }
void CDiscoveryDevicesForm::removeButtonStrip(QTreeWidgetItem* item) { m_strip->remove(item); }
void CDiscoveryDevicesForm::disableButtonStrip(QTreeWidgetItem* item) { m_strip->disable(item); }

void CDiscoveryDevicesForm::refleshConnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.\n");
        return;
    }
    m_strip->show(item, [&](CDiscoveryButtonsForm* s) { s->setConnectedState(this, item); });
}

// The refresh functions share one pattern: a null item is logged and ignored, otherwise m_strip
// supplies the strip for the row and the lambda hands it this form and the item to set its state.
void CDiscoveryDevicesForm::refleshDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    m_strip->show(item, [&](CDiscoveryButtonsForm* s) { s->setDisconnectedState(this, item); });
}

void CDiscoveryDevicesForm::refleshDeviceAccessControlInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    m_strip->show(item, [&](CDiscoveryButtonsForm* s) { s->setAccessControlState(this, item); });
}

// Used when the chosen layout is IpInvalid: despite the name, the state put on the strip is the
// one for an invalid address.
void CDiscoveryDevicesForm::refleshIpValidStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    m_strip->show(item, [&](CDiscoveryButtonsForm* s) { s->setIpInvalidState(this, item); });
}

void CDiscoveryDevicesForm::refleshUsbDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    m_strip->show(item, [&](CDiscoveryButtonsForm* s) { s->setUsbDisconnectedState(this, item); });
}

// Collects the facts about the entered row in a SRowState, lets CDeviceRowStrip::choose turn them
// into a layout and an enabled flag, then builds the strip through the matching refresh function.
void CDiscoveryDevicesForm::on_deviceList_itemEntered(QTreeWidgetItem* item, int)
{
    clearOtherButtonStrips(item);
    // Recorded before the checks below, so group headers, disabled rows and null count as hovered
    // too; onRootItemClicked starts from this row.
    m_strip->setHovered(item);
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    // Group headers and disabled rows carry no strip, so the current one is dropped.
    if (isGroupItemType(item->type()) || item->isDisabled()) {
        m_strip->drop();
        return;
    }
    // row() must be read before setRow at the end replaces it with the new item.
    removeButtonStrip(m_strip->row());
    CDeviceRowStrip::SRowState state;
    state.itemType = item->type();
    // Only what the layout looks at is asked, in the order the checks fall.
    if (state.itemType == 1001)
        state.validIp = isValidIp(item);
    // The interface is asked about only when the driver check has passed.
    if (state.itemType == 1002)
        state.usbReady = isUsbInstallDriver(item) && isUSB3Interface(item);
    // A 1001 row without a valid address, or a 1002 row that is not ready, makes this false, and
    // the device is then not looked up. Other item types pass straight through.
    const bool deviceLayout = !(state.itemType == 1001 && !state.validIp) && !(state.itemType == 1002 && !state.usbReady);
    if (deviceLayout) {
        if (const CRvDevicePtr device = deviceOf(item)) {
            state.known = true;
            state.connected = device->isConnected();
            state.busy = device->isConnecting() || device->isClosing();
            // Access permission matters only for a 1001 row that is not connected.
            if (state.itemType == 1001 && !state.connected)
                state.accessPermission = device->getAccessPermission();
        }
    }
    const CDeviceRowStrip::SChoice choice = CDeviceRowStrip::choose(state);
    switch (choice.layout) {
    case CDiscoveryButtonsForm::IpInvalid: refleshIpValidStatInfo(item); break;
    case CDiscoveryButtonsForm::UsbDisconnected: refleshUsbDisconnectStatInfo(item); break;
    case CDiscoveryButtonsForm::AccessControl: refleshDeviceAccessControlInfo(item); break;
    case CDiscoveryButtonsForm::Connected: refleshConnectStatInfo(item); break;
    default: refleshDisconnectStatInfo(item); break;
    }
    // Comes after the switch because the strip must exist for this item before it can be disabled.
    if (!choice.enabled)
        disableButtonStrip(item);
    m_strip->setRow(item);
}

void CDiscoveryDevicesForm::leaveEvent(QEvent* event)
{
    // Clearing the hovered row as well keeps onRootItemClicked from expanding a row the mouse has
    // already left.
    m_strip->drop();
    m_strip->setHovered(nullptr);
    QWidget::leaveEvent(event);
}
