// Device list: the selection of a row and what the information pane (CDeviceInfoPane) shows of it.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"
#include "UnitDeviceList/DeviceInfoPane.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// ---------------------------------------------------------------------------
// Selection and information pane

void CDiscoveryDevicesForm::on_deviceList_itemClicked(QTreeWidgetItem* item, int)
{
    // Stored before the null check, so a call without a row also clears the selection.
    // updateDeviceList later refreshes the information pane from this pointer.
    m_selectedRow = item;
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "pItem is Null.");
        return;
    }
    const QVariant state = item->data(0, Qt::CheckStateRole);
    // makeDeviceRow takes the user-checkable flag off its rows, so Qt does not toggle the box and
    // it is done here: 2 - 0 = 2 checks it, 2 - 2 = 0 clears it. Rows without check data are
    // skipped, since setting a state would give them a box.
    if (state.isValid())
        item->setCheckState(0, Qt::CheckState(2 - state.toInt()));
    if (isDeviceItemType(item->type()) && !item->isDisabled()) {
        m_infoPane->setSectionsVisible(true);
        // May hide the sections again that were just shown: in multi-select mode refleshDeviceInfo
        // shows no single camera.
        refleshDeviceInfo(item);
        if (const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString()))
            emit select_device(device);
    } else {
        m_infoPane->setSectionsVisible(false);
    }
}

void CDiscoveryDevicesForm::on_deviceList_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    m_selectedRow = item;
    if (!item)
        return;
    if (isRootItem(item)) {
        // The group's state goes through its form: an open group gets false, a closed one true.
        if (CDiscoveryRootForm* form = rootForm(item))
            form->setChecked(!item->isExpanded());
        return;
    }
    on_connectDevice();
}

void CDiscoveryDevicesForm::setCurrentDevice(CRvDevicePtr device)
{
    // Cleared first, so that a null device or one without a row leaves no row current.
    ui->deviceList->setCurrentItem(nullptr);
    if (device) {
        const QString key = device->getCameraKey();
        for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it) {
            // Group rows are no cameras and are passed over; the first row in tree order with the
            // camera's key wins.
            if (isGroupItemType((*it)->type()) || (*it)->data(1, KeyRole).toString() != key)
                continue;
            ui->deviceList->setCurrentItem(*it);
            (*it)->setSelected(true);
            m_infoPane->setSectionsVisible(true);
            m_selectedRow = *it;
            refleshDeviceInfo(*it);
            return;
        }
    }
    m_infoPane->setSectionsVisible(false);
}

void CDiscoveryDevicesForm::refleshDeviceInfo(QTreeWidgetItem* item)
{
    // Hides the pane instead of leaving the former camera's data in it. A null item is a normal
    // case: updateDeviceList passes m_selectedRow, which forgetRow may have cleared.
    if (!item || !item->parent() || isMultiSelect() || isGroupItemType(item->type()) || item->isDisabled()) {
        m_infoPane->setSectionsVisible(false);
        return;
    }
    const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString());
    if (!device)
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getDeviceByKey failed.");
    else if (!device->getInternalCamera())
        LOG_AT(PELLOR_LEVEL_ERROR, "refleshDeviceInfo getCamera by Key failed.");
    m_infoPane->show(device);
}

void CDiscoveryDevicesForm::updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value)
{
    CDeviceInfoPane::updateDeviceInfoItem(section, label, value);
}
