// Icons of the service dialogs: password eye buttons, folder chooser, dialog close.
#include "SkinPaint.h"

namespace {
// Draws the eye, folder and close pictures of the service dialogs, each on its own canvas, and
// saves them through the callback of reg. The eye comes in two forms: accent coloured when open,
// grey with a diagonal stroke when not.
QImage eye(bool open)
{
    QImage img = skin::canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = open ? skin::kAccent : QColor(0x7d, 0x88, 0x96);
    QPen pen(c, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    QPainterPath lid;
    lid.moveTo(1.5, 9);
    // The control point at y 1.5 is not reached: the curve peaks halfway to it, at 5.25, and the
    // lower lid mirrors this at 12.75.
    lid.quadTo(9, 1.5, 16.5, 9);
    lid.quadTo(9, 16.5, 1.5, 9);
    p.drawPath(lid);
    // Set only after the lid is drawn, so the lid stays an outline and just the pupil is filled.
    p.setBrush(c);
    p.drawEllipse(QPointF(9, 9), 2.6, 2.6);
    if (!open)
        p.drawLine(QPointF(3, 15), QPointF(15, 3));
    return img;
}

QImage folder()
{
    QImage img = skin::canvas(18, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5f, 0x6b, 0x7a), 1.2));
    p.setBrush(QColor(0xf5, 0xc2, 0x4c));
    QPainterPath path;
    path.moveTo(1.5, 4);
    path.lineTo(7, 4);
    path.lineTo(8.5, 5.5);
    path.lineTo(16.5, 5.5);
    path.lineTo(16.5, 15);
    path.lineTo(1.5, 15);
    path.closeSubpath();
    p.drawPath(path);
    // Marks the front edge of the folder across the filled shape.
    p.drawLine(QPointF(1.5, 7.5), QPointF(16.5, 7.5));
    return img;
}

QImage darkClose()
{
    QImage img = skin::canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x5f, 0x6b, 0x7a), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return img;
}

skin::IconSet reg([](const QString& dir) {
    skin::save(eye(true), dir, "Icon_Password_Show.png");
    skin::save(eye(false), dir, "Icon_Password_Hide.png");
    skin::save(folder(), dir, "Icon_Folder_Open.png");
    skin::save(darkClose(), dir, "Icon_Dialog_Close.png");
});
} // namespace
