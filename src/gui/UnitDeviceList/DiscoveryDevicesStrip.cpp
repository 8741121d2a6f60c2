// Device list: the action strip of the row under the mouse.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// ---------------------------------------------------------------------------
// Action strip

void CDiscoveryDevicesForm::removeButtonStrip(QTreeWidgetItem* item)
{
    if (item && ui->deviceList->columnCount() > 2 && ui->deviceList->itemWidget(item, 2))
        ui->deviceList->removeItemWidget(item, 2);
}

void CDiscoveryDevicesForm::clearOtherButtonStrips(QTreeWidgetItem* keep)
{
    if (ui->deviceList->columnCount() < 3)
        return;
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        if (*it != keep)
            removeButtonStrip(*it);
}

void CDiscoveryDevicesForm::dropStrip()
{
    removeButtonStrip(m_stripRow);
    m_stripRow = nullptr;
    ui->deviceList->setColumnCount(2);
}

void CDiscoveryDevicesForm::disableButtonStrip(QTreeWidgetItem* item)
{
    if (QWidget* strip = ui->deviceList->itemWidget(item, 2))
        strip->setEnabled(false);
}

template <typename Apply>
void CDiscoveryDevicesForm::showStrip(QTreeWidgetItem* item, Apply apply)
{
    ui->deviceList->setColumnCount(3);
    auto* strip = new CDiscoveryButtonsForm;
    apply(strip);
    // Column 2 is as wide as the strip's buttons; column 1 gives way.
    ui->deviceList->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    ui->deviceList->header()->resizeSection(2, strip->sizeHint().width());
    ui->deviceList->setItemWidget(item, 2, strip);
    ui->deviceList->viewport()->update();
}

void CDiscoveryDevicesForm::refleshConnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.\n");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setConnectedState(this, item); });
}

void CDiscoveryDevicesForm::refleshDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setDisconnectedState(this, item); });
}

void CDiscoveryDevicesForm::refleshDeviceAccessControlInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setAccessControlState(this, item); });
}

void CDiscoveryDevicesForm::refleshIpValidStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setIpInvalidState(this, item); });
}

void CDiscoveryDevicesForm::refleshUsbDisconnectStatInfo(QTreeWidgetItem* item)
{
    if (!item) {
        LOG_AT(PELLOR_LEVEL_INFO, "pItem is Null!.");
        return;
    }
    showStrip(item, [&](CDiscoveryButtonsForm* s) { s->setUsbDisconnectedState(this, item); });
}

void CDiscoveryDevicesForm::on_deviceList_itemEntered(QTreeWidgetItem* item, int)
{
    clearOtherButtonStrips(item);
    m_hoveredRow = item;
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is null.");
        return;
    }
    if (isGroupItemType(item->type()) || item->isDisabled()) {
        dropStrip();
        return;
    }
    if (m_stripRow)
        removeButtonStrip(m_stripRow);
    if (item->type() == 1001 && !isValidIp(item)) {
        refleshIpValidStatInfo(item);
        m_stripRow = item;
        return;
    }
    if (item->type() == 1002 && (!isUsbInstallDriver(item) || !isUSB3Interface(item))) {
        refleshUsbDisconnectStatInfo(item);
        m_stripRow = item;
        return;
    }
    const CRvDevicePtr device = deviceOf(item);
    if (item->type() == 1001 && !device) {
        refleshDisconnectStatInfo(item);
    } else if (item->type() == 1001 && !device->isConnected() && device->getAccessPermission() == 2) {
        refleshDeviceAccessControlInfo(item);
        m_stripRow = item;
        return;
    } else if (device && device->isConnected()) {
        refleshConnectStatInfo(item);
    } else {
        refleshDisconnectStatInfo(item);
    }
    if (device && (device->isConnecting() || device->isClosing()))
        disableButtonStrip(item);
    m_stripRow = item;
}

void CDiscoveryDevicesForm::leaveEvent(QEvent* event)
{
    dropStrip();
    m_hoveredRow = nullptr;
    QWidget::leaveEvent(event);
}
