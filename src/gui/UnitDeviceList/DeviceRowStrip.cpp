#include "UnitDeviceList/DeviceRowStrip.h"

#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Width of column 2, which only anchors the strip.
constexpr int kAnchorWidth = 1;

// Column 2's delegate: its item widget, the strip, stands over the row's right end.
class StripDelegate : public QStyledItemDelegate {
public:
    StripDelegate(const CDeviceRowStrip& strip, QObject* parent) : QStyledItemDelegate(parent), m_strip(strip) {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(m_strip.stripRect(option.rect));
    }

private:
    const CDeviceRowStrip& m_strip;
};

} // namespace

CDeviceRowStrip::CDeviceRowStrip(QTreeWidget* tree) : m_tree(tree)
{
    m_tree->setItemDelegateForColumn(2, new StripDelegate(*this, m_tree));
    // The anchor column is narrower than the header's usual minimum (the header is hidden:
    // only the program sizes its columns).
    m_nameMinimum = m_tree->header()->minimumSectionSize();
    m_tree->header()->setMinimumSectionSize(kAnchorWidth);
}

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

QRect CDeviceRowStrip::stripRect(const QRect& anchorCell) const
{
    const int width = reserve();
    return QRect(anchorCell.right() + 1 - width, anchorCell.top(), width, anchorCell.height());
}

int CDeviceRowStrip::coveredWidth(const QRect& cell) const
{
    if (!m_row || m_tree->columnCount() < 3)
        return 0;
    const QWidget* strip = m_tree->itemWidget(m_row, 2);
    if (!strip || strip->isHidden() || !strip->geometry().intersects(cell))
        return 0;
    return qBound(0, cell.right() + 1 - strip->geometry().left(), cell.width());
}

void CDeviceRowStrip::layoutColumns()
{
    QHeaderView* header = m_tree->header();
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, qMax(m_nameMinimum,
                                  m_tree->viewport()->width() - header->sectionSize(0) - kAnchorWidth));
    if (m_tree->columnCount() > 2) {
        header->setSectionResizeMode(2, QHeaderView::Fixed);
        header->resizeSection(2, kAnchorWidth);
    }
    placeStrip();
}

void CDeviceRowStrip::placeStrip()
{
    if (!m_row || m_tree->columnCount() < 3)
        return;
    if (QWidget* strip = m_tree->itemWidget(m_row, 2)) {
        const QRect row = m_tree->visualItemRect(m_row);
        const QHeaderView* header = m_tree->header();
        strip->setGeometry(stripRect(QRect(header->sectionViewportPosition(2), row.top(), header->sectionSize(2), row.height())));
    }
}

void CDeviceRowStrip::show(QTreeWidgetItem* item, const std::function<void(CDiscoveryButtonsForm*)>& apply)
{
    m_tree->setColumnCount(3);
    auto* strip = new CDiscoveryButtonsForm;
    apply(strip);
    m_tree->setItemWidget(item, 2, strip);
    m_row = item;
    layoutColumns();
    // The row's name is fitted anew into what the strip leaves.
    m_tree->viewport()->update();
}

void CDeviceRowStrip::remove(QTreeWidgetItem* item)
{
    if (!item || m_tree->columnCount() < 3)
        return;
    if (QWidget* strip = m_tree->itemWidget(item, 2)) {
        // The view deletes it later and leaves it drawn until then, over a name that is no
        // longer fitted to it.
        strip->hide();
        m_tree->removeItemWidget(item, 2);
    }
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
    m_tree->viewport()->update();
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
