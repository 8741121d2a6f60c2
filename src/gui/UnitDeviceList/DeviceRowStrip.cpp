#include "UnitDeviceList/DeviceRowStrip.h"

#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QHeaderView>
#include <QPushButton>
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

// The widest strip: three of its four buttons show in every layout.
int CDeviceRowStrip::stripWidth() const
{
    if (m_stripWidth < 0) {
        CDiscoveryButtonsForm probe;
        probe.btnDisconnect()->hide();
        probe.ensurePolished();
        for (QWidget* w : probe.findChildren<QWidget*>())
            w->ensurePolished();
        m_stripWidth = probe.sizeHint().width();
    }
    return m_stripWidth;
}

int CDeviceRowStrip::reserve() const
{
    const int free = m_tree->viewport()->width() - m_tree->header()->sectionSize(0);
    // The longest address in brackets, with the item's text margins.
    const int name = m_tree->fontMetrics().horizontalAdvance(QStringLiteral("[255.255.255.255]")) + 12;
    return qBound(0, free - name, stripWidth());
}

void CDeviceRowStrip::layoutColumns()
{
    QHeaderView* header = m_tree->header();
    const int room = reserve();
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, qMax(header->minimumSectionSize(),
                                  m_tree->viewport()->width() - header->sectionSize(0) - room));
    if (m_tree->columnCount() > 2) {
        header->setSectionResizeMode(2, QHeaderView::Fixed);
        header->resizeSection(2, room);
    }
}

void CDeviceRowStrip::show(QTreeWidgetItem* item, const std::function<void(CDiscoveryButtonsForm*)>& apply)
{
    m_tree->setColumnCount(3);
    auto* strip = new CDiscoveryButtonsForm;
    apply(strip);
    layoutColumns();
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
