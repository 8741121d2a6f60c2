// Drawing of region frames and their labels over a camera picture: frames are
// clamped to the picture, so all four edges stay in sight; lines get a contrasting
// outline and labels a dark backing, so both read on dark and on light pictures.
#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace tavrin {

// The outline drawn under a line of `colour`: light under dark colours, dark under light ones.
inline QColor outlineFor(const QColor& colour)
{
    const int luma = (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
    return luma < 128 ? QColor(255, 255, 255, 170) : QColor(0, 0, 0, 150);
}

// `frame` as drawn inside `picture` with a pen `width` wide; empty when nothing of it is inside.
inline QRectF frameInside(const QRectF& frame, const QRectF& picture, int width)
{
    const qreal half = (qMax(1, width) - 1) / 2;
    const QRectF bounds = picture.adjusted(half, half, -half - 1, -half - 1);
    const QRectF f = frame.normalized();
    const qreal left = qMax(f.left(), bounds.left()), top = qMax(f.top(), bounds.top());
    const qreal right = qMin(f.right(), bounds.right()), bottom = qMin(f.bottom(), bounds.bottom());
    if (right < left || bottom < top)
        return QRectF();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// A rectangle frame of `colour` over its outline; returns the frame as drawn (empty: none).
inline QRectF drawRegionFrame(QPainter& painter, const QRectF& frame, const QRectF& picture, const QColor& colour,
                              int width)
{
    const QRectF shown = frameInside(frame, picture, width);
    if (shown.isNull())
        return shown;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outlineFor(colour), width + 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(shown);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(shown);
    painter.restore();
    return shown;
}

// A label inside the top-left corner of a drawn frame, on a dark backing, kept inside the picture.
inline void drawRegionLabel(QPainter& painter, const QRectF& shown, const QRectF& picture, const QString& text,
                            const QColor& colour, int width)
{
    if (shown.isNull() || text.isEmpty())
        return;
    const QFontMetricsF metrics(painter.font());
    const qreal pad = 2;
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 2 * pad, metrics.height());
    box.moveTopLeft(shown.topLeft() + QPointF(width + 1, width + 1));
    if (box.right() > picture.right())
        box.moveRight(picture.right());
    if (box.bottom() > picture.bottom())
        box.moveBottom(picture.bottom());
    box.moveLeft(qMax(box.left(), picture.left()));
    box.moveTop(qMax(box.top(), picture.top()));
    painter.save();
    painter.fillRect(box, QColor(0, 0, 0, 160));
    QColor ink = colour.toHsl();
    if (ink.lightness() < 160) // dark colours lightened on the dark backing
        ink.setHsl(ink.hslHue(), ink.hslSaturation(), 160);
    painter.setPen(ink);
    painter.drawText(box.adjusted(pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

} // namespace tavrin
