// Parameter controls: soft-keyboard button, code angle filter button and pop-up.
#include "SkinPaint.h"

namespace {

// Draws the keyboard button, the direction arrows and the angle glyphs for the parameter controls,
// and saves them through the callback of reg. State is shown by colour: the caller hands
// keyboard() its colour, while direction() picks its own from the on flag. The fold arrows come
// ready-made from skin::arrow.
QImage keyboard(const QColor& color)
{
    QImage img = skin::canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 2, 2);
    // Keys are filled without an outline: they are only 1 apart, and a 1.4 wide pen would close
    // the gaps.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawRect(QRectF(4 + col * 2.6, 6.8 + row * 2.6, 1.6, 1.6));
    p.drawRect(QRectF(6, 12, 8, 1.6));
    return img;
}

// A code direction: an arrow at `degrees` (0 to the right, counter-clockwise) in a ring.
QImage direction(int degrees, bool on)
{
    const QColor color = on ? skin::kAccent : QColor(0x9a, 0xa4, 0xb0);
    QImage img = skin::canvas(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(on ? QColor(0xe3, 0xf0, 0xfc) : QColor(0xf2, 0xf4, 0xf6));
    p.drawEllipse(QRectF(2, 2, 36, 36));
    // The ring is finished before the coordinates change. Moving the origin to the centre must
    // come before the rotation, so that the arrow turns about the ring's middle.
    p.translate(20, 20);
    // QPainter turns clockwise for positive angles, hence the minus sign. With 90 the arrow tip at
    // (10, 0) ends up at (20, 10), so it points up.
    p.rotate(-degrees);
    QPen pen(color, 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawLine(QPointF(-10, 0), QPointF(10, 0));
    p.drawPolyline(QPolygonF({QPointF(4, -6), QPointF(10, 0), QPointF(4, 6)}));
    return img;
}

// The angle tolerance glyph beside the spin boxes: an arc from a base line.
QImage angleGlyph(bool inverse)
{
    QImage img = skin::canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(skin::kAccent, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(3, 16), QPointF(17, 16));
    if (inverse) {
        p.drawLine(QPointF(17, 16), QPointF(6, 5));
        p.drawArc(QRectF(9, 8, 16, 16), 90 * 16, 45 * 16);
    } else {
        p.drawLine(QPointF(3, 16), QPointF(14, 5));
        // The rectangle is centred on the vertex (3, 16) with radius 8, so the 45 degree arc runs
        // from the base line to the slanted line, which rises 11 over 11.
        p.drawArc(QRectF(-5, 8, 16, 16), 0, 45 * 16);
    }
    return img;
}

skin::IconSet reg([](const QString& dir) {
    skin::save(keyboard(QColor(0x4a, 0x55, 0x63)), dir, "Icon_Settings_Keyboard.png");
    skin::save(keyboard(skin::kAccent), dir, "Icon_Settings_Keyboard_Hover.png");
    skin::save(keyboard(QColor(0xc8, 0xce, 0xd6)), dir, "Icon_Settings_Keyboard_Disabled.png");
    // Uses the same picture as the switched-on arrow for 0 degrees.
    skin::save(direction(0, true), dir, "Icon_Settings_AngleFilter.png");
    for (int deg : {0, 90, 180, 270}) {
        // Kept in a named QByteArray so that the pointer from constData() stays valid for the
        // save() call below. For 90 the name is Icon_Settings_AngleDir90_On.png.
        const QByteArray on = QStringLiteral("Icon_Settings_AngleDir%1_On.png").arg(deg).toLatin1();
        const QByteArray off = QStringLiteral("Icon_Settings_AngleDir%1_Off.png").arg(deg).toLatin1();
        skin::save(direction(deg, true), dir, on.constData());
        skin::save(direction(deg, false), dir, off.constData());
    }
    skin::save(angleGlyph(false), dir, "Icon_Settings_AngleDirect.png");
    skin::save(angleGlyph(true), dir, "Icon_Settings_AngleInverse.png");
    skin::save(skin::arrow(true, QColor(0x4a, 0x55, 0x63)), dir, "Icon_Settings_Fold_Expanded.png");
    skin::save(skin::arrow(false, QColor(0x4a, 0x55, 0x63)), dir, "Icon_Settings_Fold_Collapsed.png");
});

} // namespace
