// Icons of the main window's title bar: ticks of its checkable menu entries.
#include "SkinPaint.h"

namespace {
// Draws the two 14 x 14 marks for checkable menu entries in the accent colour, a filled dot when
// exclusive and a stroked tick otherwise, and saves them through the callback of reg.
QImage tick(bool exclusive)
{
    QImage img = skin::canvas(14, 14);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (exclusive) {
        p.setPen(Qt::NoPen);
        p.setBrush(skin::kAccent);
        // Centred on (7, 7), the middle of the canvas.
        p.drawEllipse(QRectF(3.5, 3.5, 7, 7));
        return img;
    }
    QPen pen(skin::kAccent, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 10.5), QPointF(11.5, 3.5)}));
    return img;
}

skin::IconSet reg([](const QString& dir) {
    skin::save(tick(false), dir, "Icon_Title_Menu_Check.png");
    skin::save(tick(true), dir, "Icon_Title_Menu_Radio.png");
});
} // namespace
