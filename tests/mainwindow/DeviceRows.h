// A device list row's name cell as the user sees it.
#pragma once

#include "UnitDeviceList/DeviceNameDelegate.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

namespace mwtest {

// The row's name cell (column 1) in the viewport.
inline QModelIndex nameIndex(QTreeWidget* tree, QTreeWidgetItem* row)
{
    const QRect r = tree->visualItemRect(row);
    return tree->indexAt(QPoint(tree->header()->sectionViewportPosition(1) + 2, r.center().y()));
}

// The name as the row shows it now, the hover strip taken into account.
inline QString shownName(QTreeWidget* tree, QTreeWidgetItem* row)
{
    auto* names = dynamic_cast<CDeviceNameDelegate*>(tree->itemDelegateForColumn(1));
    return names ? names->shownText(tree, nameIndex(tree, row)) : QString();
}

// Where the row's name stands in the viewport: the text it shows.
inline QRect nameRect(QTreeWidget* tree, QTreeWidgetItem* row)
{
    const QRect r = tree->visualItemRect(row);
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int left = tree->header()->sectionViewportPosition(1) + margin;
    return QRect(left, r.top(), tree->fontMetrics().horizontalAdvance(shownName(tree, row)), r.height());
}

} // namespace mwtest
