#include "UnitDeviceList/DeviceRowStrip.h"

#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

CDeviceRowStrip::SChoice CDeviceRowStrip::choose(const SRowState& s)
{
    using F = CDiscoveryButtonsForm;
    if (s.itemType == 1001 && !s.validIp)
        return {F::IpInvalid, true};
    if (s.itemType == 1002 && !s.usbReady)
        return {F::UsbDisconnected, true};
    if (s.itemType == 1001 && !s.known)
        return {F::Disconnected, true};
    if (s.itemType == 1001 && !s.connected && s.accessPermission == 2)
        return {F::AccessControl, true};
    const int layout = s.known && s.connected ? F::Connected : F::Disconnected;
    // A camera on its way in or out takes no action until it is there.
    return {layout, !(s.known && s.busy)};
}

void CDeviceRowStrip::show(QTreeWidgetItem* item, const std::function<void(CDiscoveryButtonsForm*)>& apply)
{
    m_tree->setColumnCount(3);
    auto* strip = new CDiscoveryButtonsForm;
    apply(strip);
    // Column 2 is as wide as the strip's buttons; column 1 gives way.
    m_tree->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_tree->header()->resizeSection(2, strip->sizeHint().width());
    m_tree->setItemWidget(item, 2, strip);
    m_tree->viewport()->update();
}

void CDeviceRowStrip::remove(QTreeWidgetItem* item)
{
    if (item && m_tree->columnCount() > 2 && m_tree->itemWidget(item, 2))
        m_tree->removeItemWidget(item, 2);
}

void CDeviceRowStrip::removeAllBut(QTreeWidgetItem* keep)
{
    if (m_tree->columnCount() < 3)
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (*it != keep)
            remove(*it);
}

void CDeviceRowStrip::drop()
{
    remove(m_row);
    m_row = nullptr;
    m_tree->setColumnCount(2);
}

void CDeviceRowStrip::disable(QTreeWidgetItem* item)
{
    if (QWidget* strip = m_tree->itemWidget(item, 2))
        strip->setEnabled(false);
}

void CDeviceRowStrip::forget(QTreeWidgetItem* item)
{
    if (item == m_row)
        m_row = nullptr;
    if (item == m_hovered)
        m_hovered = nullptr;
}
