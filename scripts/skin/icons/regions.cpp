// Tool bar of the region grid: enlarge to the picture, drop, save.
#include "SkinPaint.h"

namespace {
// Draws three 28 x 28 tool bar pictures as pale strokes without a background and saves them
// through the callback of reg. kind selects the shape: 0 is the enlarge arrows, 1 the cross, and
// every other value ends in the check mark.
QImage gridGlyph(int kind)
{
    const int s = 28;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0xf2, 0xf5, 0xf8), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (kind == 0) { // four corner arrows outward
        // The corners sit at 4 and 24 and the arrow heads have arms of 7. The inner ends of the
        // diagonals are written out as 11 (a + l) and 17 (b - l), so they must be adjusted by hand
        // if these values change.
        const qreal a = 4, b = 24, l = 7;
        p.drawLine(QPointF(a, a), QPointF(11, 11));
        p.drawLine(QPointF(b, a), QPointF(17, 11));
        p.drawLine(QPointF(a, b), QPointF(11, 17));
        p.drawLine(QPointF(b, b), QPointF(17, 17));
        p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
        p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
        p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
        p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
    } else if (kind == 1) { // cross
        p.drawLine(QPointF(7, 7), QPointF(21, 21));
        p.drawLine(QPointF(21, 7), QPointF(7, 21));
    } else { // check mark
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(11, 21), QPointF(23, 7)}));
    }
    return img;
}

skin::IconSet reg([](const QString& dir) {
    skin::save(gridGlyph(0), dir, "Icon_Grid_Max.png");
    skin::save(gridGlyph(1), dir, "Icon_Grid_Cancel.png");
    skin::save(gridGlyph(2), dir, "Icon_Grid_Save.png");
});
} // namespace
