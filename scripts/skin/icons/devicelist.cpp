// Icons of the device list: status dots, tool buttons, action strip, row status.
#include "SkinPaint.h"

namespace {
using namespace skin;

// Draws the device list's pictures with QPainter and saves them as PNG files in the directory
// handed to the callback of reg. Shape functions such as plug and gear only stroke into a painter
// that glyph16 has already given its size, colour and line style, while dot, ring, checkIndicator
// and chevron make their own canvas. The callback pairs each picture with its file name, so an
// icon's look and its name are changed in different places. The anonymous namespace lets other
// icon sources reuse names such as kGlyph, chevron and reg.
const QColor kGlyph(0x4a, 0x55, 0x63);
const QColor kGreen(0x2e, 0xa0, 0x43);
const QColor kRed(0xd9, 0x3a, 0x3a);
const QColor kAmber(0xf5, 0x9e, 0x0b);
const QColor kGrey(0x9a, 0xa4, 0xb0);
const QColor kDisabledGlyph(0xc8, 0xce, 0xd6);

// Switches p to stroking with round caps and joins and drops the brush. dot and checkIndicator
// rely on this: they fill a shape first, then call it so that the marks on top are drawn as lines.
QPainter* pen(QPainter& p, const QColor& c, qreal w = 1.5)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pn(c, w);
    pn.setCapStyle(Qt::RoundCap);
    pn.setJoinStyle(Qt::RoundJoin);
    p.setPen(pn);
    p.setBrush(Qt::NoBrush);
    return &p;
}

// 14 x 14 status dot with a small white glyph.
QImage dot(const QColor& c, int glyph)
{
    QImage img = canvas(14, 14);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(1, 1, 12, 12));
    // Must come after the disc, because it replaces the coloured brush and the missing outline
    // with a white line pen for the mark.
    pen(p, Qt::white, 1.5);
    switch (glyph) {
    case 1: p.drawPolyline(QPolygonF({QPointF(4, 7.2), QPointF(6.2, 9.4), QPointF(10, 5)})); break; // check
    case 2: p.drawLine(QPointF(4.8, 4.8), QPointF(9.2, 9.2)); p.drawLine(QPointF(9.2, 4.8), QPointF(4.8, 9.2)); break;
    // The round cap turns the single point into a dot as wide as the pen.
    case 3: p.drawLine(QPointF(7, 3.8), QPointF(7, 7.8)); p.drawPoint(QPointF(7, 10)); break; // !
    case 4: // play
        // The triangle is filled, not stroked, so the settings made by pen() are reversed here.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(5.5, 4), QPointF(10.5, 7), QPointF(5.5, 10)}));
        break;
    case 5: p.drawLine(QPointF(4.5, 7), QPointF(9.5, 7)); break; // dash
    // A number outside 1 to 5 leaves the plain disc.
    default: break;
    }
    return img;
}

// Normal: a hollow ring (found, not connected).
QImage ring(const QColor& c)
{
    QImage img = canvas(14, 14);
    QPainter p(&img);
    pen(p, c, 2);
    // The line is 2 wide and centred on the circle, so its outer edge runs from 1 to 13, the same
    // extent as the disc in dot().
    p.drawEllipse(QRectF(2, 2, 10, 10));
    return img;
}

// Runs draw before returning, so a callback may capture locals by reference, as rowStatus does. It
// may also change the pen or font freely, since the painter ends with this call.
QImage glyph16(const std::function<void(QPainter&)>& draw, const QColor& c = kGlyph)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    pen(p, c, 1.5);
    draw(p);
    return img;
}

void arrowTray(QPainter& p, bool up)
{
    p.drawPolyline(QPolygonF({QPointF(2.5, 10), QPointF(2.5, 13.5), QPointF(13.5, 13.5), QPointF(13.5, 10)}));
    p.drawLine(QPointF(8, 2), QPointF(8, 10));
    // Both directions share the tray and the shaft; only the head moves, to the shaft's top end at
    // y 2 or its bottom end at y 10.
    if (up)
        p.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(8, 2), QPointF(11, 5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(8, 10), QPointF(11, 7)}));
}

QPolygonF star(qreal cx, qreal cy, qreal r)
{
    QPolygonF poly;
    for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is straight up because y grows downwards, and steps by 36
        // degrees. Even steps use the full radius and odd ones 0.45 of it: star(8, 8.5, 6.5)
        // begins at (8, 2), and its next corner lies 2.925 from the centre.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = (i % 2) ? r * 0.45 : r;
        poly << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return poly;
}

void plug(QPainter& p, bool broken)
{
    // two link halves
    p.drawRoundedRect(QRectF(1.5, 5.5, 6, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(8.5, 5.5, 6, 5), 2.5, 2.5);
    // Joined halves get a bar across the gap between x 7.5 and 8.5; broken ones keep the gap and
    // get a short tick above and below it.
    if (!broken) {
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
    } else {
        p.drawLine(QPointF(7.5, 2), QPointF(7, 4));
        p.drawLine(QPointF(9, 12), QPointF(8.5, 14));
    }
}

void gear(QPainter& p)
{
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        // Teeth are 45 degrees apart and run from radius 4.5, exactly on the ring drawn below, out
        // to 6.5.
        p.drawLine(QPointF(8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a)), QPointF(8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a)));
    }
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    p.drawEllipse(QRectF(6.2, 6.2, 3.6, 3.6));
}

void ipTag(QPainter& p)
{
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // A size in pixels does not depend on the image's resolution. The letters use the current pen,
    // so they follow the hover and disabled colours.
    f.setPixelSize(7);
    p.setFont(f);
    p.drawText(QRectF(1.5, 3.5, 13, 9), Qt::AlignCenter, QStringLiteral("IP"));
}

// Draws two list rows in a box. The first row has a tick in every variant; all decides whether the
// second has a tick too or an empty square. checked changes only the colours: white marks on the
// accent colour, or dark marks on white.
QImage checkIndicator(bool checked, bool all)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked ? kAccent : kGrey, 1.2));
    p.setBrush(checked ? kAccent : QColor(Qt::white));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    // Also clears the brush, which keeps the small square of the second row hollow.
    pen(p, checked ? QColor(Qt::white) : kGlyph, 1.3);
    if (all) {
        p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(5, 7.5), QPointF(7.5, 4.5)}));
        p.drawPolyline(QPolygonF({QPointF(3.5, 11), QPointF(5, 12.5), QPointF(7.5, 9.5)}));
        p.drawLine(QPointF(9, 6), QPointF(12.5, 6));
        p.drawLine(QPointF(9, 11), QPointF(12.5, 11));
    } else {
        p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(5, 7.5), QPointF(7.5, 4.5)}));
        p.drawRect(QRectF(4, 9.5, 3, 3));
        p.drawLine(QPointF(9, 6), QPointF(12.5, 6));
        p.drawLine(QPointF(9, 11), QPointF(12.5, 11));
    }
    return img;
}

// Points down when expanded and right when collapsed.
QImage chevron(bool expanded, const QColor& c)
{
    QImage img = canvas(12, 12);
    QPainter p(&img);
    pen(p, c, 1.6);
    if (expanded)
        p.drawPolyline(QPolygonF({QPointF(2.5, 4.5), QPointF(6, 8), QPointF(9.5, 4.5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(4.5, 2.5), QPointF(8, 6), QPointF(4.5, 9.5)}));
    return img;
}

// Row status: configuration (shield with check) and communication (two arrows).
QImage rowStatus(bool config, bool known)
{
    // When known is false the picture turns grey. The shield then also loses its tick, while the
    // arrows keep their shape.
    const QColor c = known ? kGreen : kGrey;
    return glyph16(
        [&](QPainter& p) {
            if (config) {
                p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(13.5, 3.5), QPointF(13, 9), QPointF(8, 14.5),
                                         QPointF(3, 9), QPointF(2.5, 3.5)}));
                if (known)
                    p.drawPolyline(QPolygonF({QPointF(5.5, 8), QPointF(7.3, 9.8), QPointF(10.5, 6)}));
            } else {
                p.drawLine(QPointF(2.5, 5.5), QPointF(12.5, 5.5));
                p.drawPolyline(QPolygonF({QPointF(10, 3), QPointF(12.5, 5.5), QPointF(10, 8)}));
                p.drawLine(QPointF(13.5, 10.5), QPointF(3.5, 10.5));
                p.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(3.5, 10.5), QPointF(6, 13)}));
            }
        },
        c);
}

// Defined last, so the colour constants above are constructed before it.
skin::IconSet reg([](const QString& dir) {
    save(dot(kRed, 2), dir, "Icon_DevList_DeviceStatus_Error.png");
    save(dot(kGreen, 1), dir, "Icon_DevList_DeviceStatus_Connected.png");
    save(ring(kAccent), dir, "Icon_DevList_DeviceStatus_Normal.png");
    save(dot(kAccent, 4), dir, "Icon_DevList_DeviceStatus_Acquisition.png");
    save(dot(kAmber, 3), dir, "Icon_DevList_DeviceStatus_Warn.png");
    save(dot(kGrey, 5), dir, "Icon_DevList_DeviceStatus_OffLine.png");

    // The first pass writes the plain icons, the second the same set with "_Hover" in the name,
    // e.g. Icon_DevList_Import_Hover.png.
    for (int hover = 0; hover < 2; ++hover) {
        const QColor c = hover ? kAccent : kGlyph;
        const char* h = hover ? "_Hover" : "";
        // The result is a temporary: its constData() is valid only until the end of the save()
        // statement that uses it.
        auto name = [h](const char* base) { return QByteArray(base) + h + ".png"; };
        save(glyph16([](QPainter& p) { arrowTray(p, false); }, c), dir, name("Icon_DevList_Import").constData());
        save(glyph16([](QPainter& p) { arrowTray(p, true); }, c), dir, name("Icon_DevList_Export").constData());
        save(glyph16([](QPainter& p) { p.drawPolygon(star(8, 8.5, 6.5)); }, c), dir, name("Icon_DevList_Collect").constData());
        save(glyph16([](QPainter& p) {
                 p.drawLine(QPointF(2.5, 4), QPointF(9, 4));
                 p.drawLine(QPointF(2.5, 8), QPointF(7, 8));
                 p.drawLine(QPointF(2.5, 12), QPointF(5, 12));
                 p.drawLine(QPointF(12, 3), QPointF(12, 13));
                 p.drawPolyline(QPolygonF({QPointF(9.8, 10.8), QPointF(12, 13), QPointF(14.2, 10.8)}));
             }, c), dir, name("Icon_DevList_Sort").constData());
        // The ticks above and below set this apart from the single Connect icon, which is the bare
        // joined plug.
        save(glyph16([](QPainter& p) { plug(p, false); p.drawLine(QPointF(8, 1.5), QPointF(8, 3.5)); p.drawLine(QPointF(8, 12.5), QPointF(8, 14.5)); }, c),
             dir, name("Icon_DevList_ConnectAll").constData());
        save(glyph16([](QPainter& p) { plug(p, true); }, c), dir, name("Icon_DevList_DisconnectAll").constData());
        save(glyph16([](QPainter& p) {
                 // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the
                 // right. This one runs from 60 to 340 degrees and leaves an 80 degree gap on the
                 // right for the arrow head.
                 p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
                 p.drawPolyline(QPolygonF({QPointF(13.5, 1.8), QPointF(13.3, 5.2), QPointF(10, 5)}));
             }, c), dir, name("Icon_DevList_Refresh").constData());
        save(glyph16([](QPainter& p) {
                 p.drawRoundedRect(QRectF(5.5, 5.5, 8, 9), 1.5, 1.5);
                 // The rear sheet is left open where the front one overlaps it, since the front
                 // sheet has no fill to hide its lines.
                 p.drawPolyline(QPolygonF({QPointF(3.5, 11), QPointF(2.5, 11), QPointF(2.5, 1.5), QPointF(10, 1.5), QPointF(10, 3)}));
             }, c), dir, name("Icon_DevList_CopyInfo").constData());
        // strip
        save(glyph16([](QPainter& p) { gear(p); }, c), dir, name("Icon_DevList_SingleCfg").constData());
        save(glyph16([](QPainter& p) { ipTag(p); }, c), dir, name("Icon_DevList_ForceIP").constData());
        // Connect turns green under the mouse, Disconnect and Delete red, instead of the accent
        // colour used by the others.
        save(glyph16([](QPainter& p) { plug(p, false); }, hover ? kGreen : kGlyph), dir, name("Icon_DevList_Connect").constData());
        save(glyph16([](QPainter& p) { plug(p, true); }, hover ? kRed : kGlyph), dir, name("Icon_DevList_Disconnect").constData());
        save(glyph16([](QPainter& p) {
                 p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
                 p.drawPolyline(QPolygonF({QPointF(4.5, 4.5), QPointF(5.5, 14), QPointF(10.5, 14), QPointF(11.5, 4.5)}));
                 p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
             }, hover ? kRed : kGlyph), dir, name("Icon_DevList_Delete").constData());
        save(chevron(true, c), dir, name("Icon_DevList_Expanded").constData());
        save(chevron(false, c), dir, name("Icon_DevList_Collapsed").constData());
    }
    // Disabled strip buttons: a pale glyph that reads as "not now" beside the dark ones.
    save(glyph16([](QPainter& p) { gear(p); }, kDisabledGlyph), dir, "Icon_DevList_SingleCfg_Disabled.png");
    save(glyph16([](QPainter& p) { ipTag(p); }, kDisabledGlyph), dir, "Icon_DevList_ForceIP_Disabled.png");
    save(glyph16([](QPainter& p) { plug(p, false); }, kDisabledGlyph), dir, "Icon_DevList_Connect_Disabled.png");
    save(checkIndicator(false, false), dir, "Icon_DevList_MultiSel.png");
    save(checkIndicator(true, false), dir, "Icon_DevList_MultiSel_Checked.png");
    save(checkIndicator(false, true), dir, "Icon_DevList_AllSel.png");
    save(checkIndicator(true, true), dir, "Icon_DevList_AllSel_Checked.png");
    save(rowStatus(true, true), dir, "Icon_DevList_Configured_1.png");
    save(rowStatus(true, false), dir, "Icon_DevList_Configured_2.png");
    save(rowStatus(false, true), dir, "Icon_DevList_Commun_1.png");
    save(rowStatus(false, false), dir, "Icon_DevList_Commun_2.png");
});
} // namespace
