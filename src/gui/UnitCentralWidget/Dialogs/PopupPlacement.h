// Where a small pop-up opens beside the mouse cursor.
#pragma once

#include <QPoint>
#include <QSize>

namespace tavrin {
// 20 px right of and below the cursor; on an axis where that passes the desktop's
// edge, 20 px left of (or above) it instead.
inline QPoint placeBesideCursor(const QPoint& cursor, const QSize& popup, const QSize& desktop)
{
    const int x = cursor.x() + 20 + popup.width() <= desktop.width() ? cursor.x() + 20 : cursor.x() - popup.width() - 20;
    const int y = cursor.y() + 20 + popup.height() <= desktop.height() ? cursor.y() + 20
                                                                       : cursor.y() - popup.height() - 20;
    return QPoint(x, y);
}
} // namespace tavrin
