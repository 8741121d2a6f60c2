// Icons of the video panes' control bar and more-functions panel.
#include "SkinPaint.h"

#include <QPainterPath>

namespace {

// The colour passed to glyph() is the only difference between a plain icon and its _Hover twin.
const QColor kGlyph(0xe6, 0xeb, 0xf0);
const QColor kHover(0x64, 0xb5, 0xf6);

// The kind is the index of the icon's name in the list of reg below, so the cases and that list
// must keep the same order. A kind without a case gives the bare canvas.
QImage glyph(int kind, const QColor& c)
{
    const int s = 20;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The horizontal bar is common to both signs; "+" only adds the upright one, so any other sign
    // draws a minus.
    auto lens = [&](const QString& sign) {
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (sign == "+")
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    };
    switch (kind) {
    case 0: lens("+"); break;
    case 1: lens("-"); break;
    case 2: {  // original size
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // A size in pixels keeps the text inside the 17 x 13 frame whatever the screen's
        // resolution setting.
        f.setPixelSize(9);
        p.setFont(f);
        p.drawRect(QRectF(1.5, 3.5, 17, 13));
        p.drawText(QRectF(0, 3, 20, 14), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case 3:  // fit: four corners
        for (int k = 0; k < 4; ++k) {
            // The low bit of k picks left or right, the high bit top or bottom, and the arms run
            // inwards: k = 1 starts at (17.5, 2.5) with dx = -5 and dy = 5.
            const qreal x = k % 2 ? 17.5 : 2.5, y = k / 2 ? 17.5 : 2.5, dx = k % 2 ? -5 : 5, dy = k / 2 ? -5 : 5;
            p.drawLine(QPointF(x, y), QPointF(x + dx, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + dy));
        }
        p.drawRect(QRectF(6.5, 6.5, 7, 7));
        break;
    case 4:  // centre: target
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(10, 1.5), QPointF(10, 6));
        p.drawLine(QPointF(10, 14), QPointF(10, 18.5));
        p.drawLine(QPointF(1.5, 10), QPointF(6, 10));
        p.drawLine(QPointF(14, 10), QPointF(18.5, 10));
        break;
    case 5:
    case 6: {  // horizontal / vertical flip: two mirrored triangles about a dashed axis
        // The vertical flip is the horizontal one turned a quarter about the centre (10, 10). The
        // turn must be set before anything is drawn, as it acts only on later drawing: the corner
        // (8, 4) lands on (16, 8).
        if (kind == 6) {
            p.translate(10, 10);
            p.rotate(90);
            p.translate(-10, -10);
        }
        QPainterPath left, right;
        left.moveTo(8, 4); left.lineTo(8, 16); left.lineTo(2, 16); left.closeSubpath();
        right.moveTo(12, 4); right.lineTo(12, 16); right.lineTo(18, 16); right.closeSubpath();
        p.drawPath(left);
        p.setBrush(c);
        p.drawPath(right);
        p.setPen(QPen(c, 1, Qt::DashLine));
        p.drawLine(QPointF(10, 1), QPointF(10, 19));
        break;
    }
    case 7:
    case 8: {  // locked / unlocked padlock
        p.drawRoundedRect(QRectF(4, 9, 12, 9), 1.5, 1.5);
        QPainterPath shackle;
        shackle.moveTo(7, 9);
        shackle.lineTo(7, 6);
        // The arc starts at the left and the negative sweep takes it clockwise over the top to
        // (13, 5.5). Only the locked form goes on down to the body at y = 9; the unlocked one
        // stays open there.
        shackle.arcTo(QRectF(7, 2, 6, 7), 180, -180);
        if (kind == 7)
            shackle.lineTo(13, 9);
        p.drawPath(shackle);
        p.drawLine(QPointF(10, 12.5), QPointF(10, 14.5));
        break;
    }
    case 9:  // snapshot: camera
        p.drawRoundedRect(QRectF(2, 6, 16, 11), 2, 2);
        p.drawLine(QPointF(7, 6), QPointF(8.5, 3.5));
        p.drawLine(QPointF(8.5, 3.5), QPointF(11.5, 3.5));
        p.drawLine(QPointF(11.5, 3.5), QPointF(13, 6));
        p.drawEllipse(QPointF(10, 11.5), 3, 3);
        break;
    case 10:  // record
        p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
        p.setPen(Qt::NoPen);
        // The dot stays red in both colours, so hovering changes only the ring around it.
        p.setBrush(QColor(0xe5, 0x39, 0x35));
        p.drawEllipse(QPointF(10, 10), 4, 4);
        break;
    }
    return img;
}

skin::IconSet reg([](const QString& dir) {
    const char* names[] = {"ZoomIn", "ZoomOut", "Zoom100", "ZoomFit", "Center", "FlipX",
                           "FlipY",  "Lock",    "Unlock",  "Snapshot", "Record"};
    for (int k = 0; k < 11; ++k) {
        const QByteArray base = QByteArray("Icon_Video_") + names[k];
        skin::save(glyph(k, kGlyph), dir, (base + ".png").constData());
        skin::save(glyph(k, kHover), dir, (base + "_Hover.png").constData());
    }
});

} // namespace
