// Picture of the training prompt: a reader's viewfinder on a code, ringed by a turning arrow.
#include "SkinPaint.h"

namespace {
QImage trainingPicture()
{
    const int s = 72;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xf2, 0xfc));
    p.drawEllipse(QRectF(2, 2, 68, 68));

    // Turning arrow: most of a ring with a head at its end.
    QPen ring(skin::kAccent, 4);
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(8, 8, 56, 56);
    p.drawArc(arc, 100 * 16, 300 * 16);
    const qreal angle = qDegreesToRadians(40.0); // end of the arc (100 + 300 = 400 = 40 degrees)
    const QPointF tip(36 + 28 * qCos(angle), 36 - 28 * qSin(angle));
    p.setPen(Qt::NoPen);
    p.setBrush(skin::kAccent);
    QPainterPath head;
    head.moveTo(tip + QPointF(-7, -3));
    head.lineTo(tip + QPointF(6, -6));
    head.lineTo(tip + QPointF(3, 7));
    head.closeSubpath();
    p.drawPath(head);

    // Viewfinder corners and the code they frame.
    QPen corner(QColor(0x2b, 0x34, 0x40), 2.2);
    corner.setCapStyle(Qt::SquareCap);
    p.setPen(corner);
    const qreal a = 22, b = 50, l = 6;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x34, 0x40));
    const int cells[5][5] = {{1, 1, 1, 0, 1}, {1, 0, 1, 1, 0}, {1, 1, 1, 0, 1}, {0, 1, 0, 1, 1}, {1, 0, 1, 1, 1}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (cells[y][x])
                p.drawRect(QRectF(27 + x * 3.6, 27 + y * 3.6, 3.6, 3.6));
    return img;
}

skin::IconSet reg([](const QString& dir) { skin::save(trainingPicture(), dir, "img_exiting.png"); });
} // namespace
