/*
 * Wraps layout items into rows, with one routine, arrange, both measuring and placing them.
 * heightForWidth and rowCount run it without touching the items and setGeometry runs it to place
 * them, so the measured height agrees with the rows laid out. Empty items, such as hidden widgets,
 * take no space. The layout owns its items until takeAt hands them out.
 */
#include "UIComponent/Widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

CFlowLayout::CFlowLayout(QWidget* parent) : QLayout(parent) {}

CFlowLayout::~CFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void CFlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* CFlowLayout::takeAt(int index)
{
    // The null returned for an empty list is what ends the destructor's loop.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int CFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

int CFlowLayout::rowCount(int width) const
{
    int rows = 0;
    arrange(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

QSize CFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize CFlowLayout::sizeHint() const
{
    // Everything in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    return QSize(width + std::max(0, shown - 1) * std::max(0, spacing()) + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void CFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CFlowLayout::arrange(const QRect& rect, bool apply, int* rows) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int x = area.x(), y = area.y(), rowHeight = 0, rowCount = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the area is squeezed, but not below its minimum: a hint of 300 with a
        // minimum of 120 gets 200 in an area of 200, and 120 in one of 100.
        const int width = std::min(hint.width(), std::max(area.width(), item->minimumSize().width()));
        // The rowHeight test keeps an item too wide for any row from leaving an empty row above
        // it.
        if (rowHeight > 0 && x + width > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            ++rowCount;
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    if (rows)
        *rows = rowCount;
    const QMargins m = contentsMargins();
    return y + rowHeight - area.y() + m.top() + m.bottom();
}
