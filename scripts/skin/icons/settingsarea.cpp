// Icons of the settings area: the collapse strip, the one-key panel, the auto-tune
// page and the communication channels (grey when off, green when switched on).
#include "SkinPaint.h"

namespace {
// Draws the icons of the settings area and saves them through the callback of reg. Most are tiles:
// tile() paints a coloured rounded square on a 48 x 48 canvas and hands its painter to a drawing
// function such as bolt or serial, and the result goes through skin::scaled with 24 or 20. The
// drawing functions therefore all work in 48 unit coordinates and know nothing of the tile colour.
// Only the strip chevrons are drawn directly on their own canvas.
const QColor kBlue(0x1e, 0x88, 0xe5);
const QColor kGreen(0x2e, 0x9d, 0x5b);
const QColor kOrange(0xef, 0x8a, 0x1f);
const QColor kSlate(0x8a, 0x96, 0xa3);
const QColor kStrip(0x5f, 0x6b, 0x7a);

// A chevron of the 14 px strip pointing left (collapse) or right (expand).
QImage chevron(bool left)
{
    QImage img = skin::canvas(10, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(kStrip, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    if (left)
        p.drawPolyline(QPolygonF({QPointF(7, 6), QPointF(2.5, 12), QPointF(7, 18)}));
    else
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(7.5, 12), QPointF(3, 18)}));
    return img;
}

// Rounded square with a white line drawing.
QImage tile(const QColor& color, const std::function<void(QPainter&)>& draw)
{
    const int s = 48;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    // Wide on purpose of the reduction that follows: at half size a 3.2 line is 1.6 wide.
    QPen pen(Qt::white, 3.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p);
    return img;
}

void bolt(QPainter& p)
{
    // A solid shape, so the tile's pen is switched off and a white fill used instead.
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(27, 8), QPointF(14, 27), QPointF(23, 27), QPointF(20, 40), QPointF(34, 20),
                             QPointF(25, 20), QPointF(27, 8)}));
}

void sun(QPainter& p)
{
    p.drawEllipse(QPointF(24, 24), 7, 7);
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        // Rays run from radius 11 to 15. With the pen's width the disc reaches 8.6 and the round
        // ray ends 9.4, so a narrow gap remains between them.
        p.drawLine(QPointF(24 + 11 * qCos(a), 24 + 11 * qSin(a)), QPointF(24 + 15 * qCos(a), 24 + 15 * qSin(a)));
    }
}

void focus(QPainter& p)
{
    p.drawEllipse(QPointF(24, 24), 5, 5);
    // The brackets sit at 9 and 39, each with arms of 7, and frame the circle at the centre.
    const qreal a = 9, b = 39, l = 7;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
}

void barcode(QPainter& p)
{
    // Strokes are 3.2 wide, so those only 3 apart merge: 17 and 20 form one thick bar, and 30, 33
    // and 36 a thicker one. The seven strokes thus read as four bars of differing width.
    const qreal xs[] = {12, 17, 20, 25, 30, 33, 36};
    for (qreal x : xs)
        p.drawLine(QPointF(x, 13), QPointF(x, 35));
}

// Sliders: tuning.
void tune(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        const qreal y = 14 + i * 10;
        p.drawLine(QPointF(11, y), QPointF(37, y));
        p.setBrush(Qt::white);
        // Knob positions are x 18, 30 and 26 from top to bottom, so the three sliders look set
        // differently.
        p.drawEllipse(QPointF(i == 1 ? 30 : 18 + i * 4, y), 3, 3);
        // Restores the empty brush that tile() set up before the next row.
        p.setBrush(Qt::NoBrush);
    }
}

void wholePicture(QPainter& p)
{
    p.drawRect(QRectF(11, 13, 26, 22));
    p.drawPolyline(QPolygonF({QPointF(14, 31), QPointF(21, 23), QPointF(26, 28), QPointF(29, 25), QPointF(34, 31)}));
}

void regions(QPainter& p)
{
    p.drawRect(QRectF(10, 10, 14, 12));
    p.drawRect(QRectF(24, 26, 14, 12));
    // These two strokes form a plus sign in the free upper right corner, beside the two frames.
    p.drawLine(QPointF(30, 12), QPointF(36, 12));
    p.drawLine(QPointF(33, 9), QPointF(33, 15));
}

void ethernet(QPainter& p)
{
    p.drawRect(QRectF(19, 9, 10, 8));
    // The trunk drops from the upper box to a cross line at y 25, which branches down to the two
    // lower boxes.
    p.drawLine(QPointF(24, 17), QPointF(24, 25));
    p.drawLine(QPointF(12, 25), QPointF(36, 25));
    p.drawLine(QPointF(12, 25), QPointF(12, 31));
    p.drawLine(QPointF(36, 25), QPointF(36, 31));
    p.drawRect(QRectF(8, 31, 8, 7));
    p.drawRect(QRectF(32, 31, 8, 7));
}

void serial(QPainter& p)
{
    QPainterPath path;
    path.moveTo(9, 15);
    path.lineTo(39, 15);
    path.lineTo(35, 33);
    path.lineTo(13, 33);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(16 + i * 5.3, 21), 1.2, 1.2);
    // The lower row has one pin fewer and starts 2.5 further right, about half the 5.3 spacing, so
    // its pins sit between those above.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(18.5 + i * 5.3, 27), 1.2, 1.2);
}

void plc(QPainter& p)
{
    p.drawRect(QRectF(10, 10, 28, 28));
    // Three rows at y 17, 24 and 31, each with a longer dash on the left and a shorter one on the
    // right.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(16, 17 + i * 7), QPointF(22, 17 + i * 7));
        p.drawLine(QPointF(28, 17 + i * 7), QPointF(32, 17 + i * 7));
    }
}

void ftp(QPainter& p)
{
    QPainterPath folder;
    folder.moveTo(9, 14);
    folder.lineTo(19, 14);
    folder.lineTo(22, 18);
    folder.lineTo(39, 18);
    folder.lineTo(39, 36);
    folder.lineTo(9, 36);
    folder.closeSubpath();
    p.drawPath(folder);
    p.drawLine(QPointF(24, 33), QPointF(24, 23));
    p.drawPolyline(QPolygonF({QPointF(20, 27), QPointF(24, 23), QPointF(28, 27)}));
}

void netBuilding(QPainter& p)
{
    p.drawLine(QPointF(24, 14), QPointF(13, 33));
    p.drawLine(QPointF(24, 14), QPointF(35, 33));
    p.drawLine(QPointF(13, 33), QPointF(35, 33));
    // The discs come after the lines so that they cover the line ends at the three corners.
    p.setBrush(Qt::white);
    for (const QPointF& c : {QPointF(24, 14), QPointF(13, 33), QPointF(35, 33)})
        p.drawEllipse(c, 4.5, 4.5);
}

skin::IconSet reg([](const QString& dir) {
    skin::save(chevron(true), dir, "Icon_Strip_Collapse.png");
    skin::save(chevron(false), dir, "Icon_Strip_Expand.png");

    skin::save(skin::scaled(tile(kBlue, bolt), 24), dir, "Icon_OneKey_Setting.png");
    skin::save(skin::scaled(tile(kOrange, sun), 24), dir, "Icon_OneKey_AutoLight.png");
    skin::save(skin::scaled(tile(kGreen, focus), 24), dir, "Icon_OneKey_AutoFocus.png");
    skin::save(skin::scaled(tile(kBlue, barcode), 24), dir, "Icon_OneKey_ReadCode.png");

    skin::save(skin::scaled(tile(kBlue, tune), 20), dir, "Icon_AutoTune_Start.png");
    skin::save(skin::scaled(tile(kBlue, wholePicture), 20), dir, "Icon_AutoTune_Whole.png");
    skin::save(skin::scaled(tile(kBlue, regions), 20), dir, "Icon_AutoTune_Regions.png");

    // One row per channel: the name goes into the file name and the function draws the tile.
    // Adding a row yields both the grey and the green icon.
    const struct {
        const char* name;
        void (*draw)(QPainter&);
    } channels[] = {{"EthernetT", ethernet}, {"Serial", serial}, {"PLC", plc}, {"FTP", ftp}, {"NetBuilding", netBuilding}};
    for (const auto& c : channels) {
        // The converted name is a temporary that lasts until save() returns, so the pointer must
        // not be kept. "Serial" gives Icon_Channel_Serial.png here and Icon_Channel_Serial_On.png
        // below.
        skin::save(skin::scaled(tile(kSlate, c.draw), 20), dir,
                   QStringLiteral("Icon_Channel_%1.png").arg(c.name).toLatin1().constData());
        skin::save(skin::scaled(tile(kGreen, c.draw), 20), dir,
                   QStringLiteral("Icon_Channel_%1_On.png").arg(c.name).toLatin1().constData());
    }
});
} // namespace
