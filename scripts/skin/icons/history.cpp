// Icons of the read-result panel's button row.
#include "SkinPaint.h"

namespace {
// Draws the small pictures for the read-result panel and the camera log dialog, and saves them
// through the callback of reg. Each drawing function makes a canvas, gets a painter with the
// common grey round-ended pen from begin(), and may then switch to red for a clearing mark or to
// the accent colour for an arrow. The grey parts therefore have to be drawn before the pen is
// replaced. The painter lives on the heap, and every function deletes it before returning the
// image.
const QColor kGlyph(0x5f, 0x6b, 0x7a);

// The caller owns the returned painter and must delete it while img still exists. A new drawing
// function that returns early has to delete it on that path too.
QPainter* begin(QImage& img)
{
    auto* p = new QPainter(&img);
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(kGlyph, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    return p;
}

// Bars of a chart with a small cross (one device) or a double cross (all devices).
QImage statisticsClear(bool all)
{
    QImage img = skin::canvas(18, 18);
    QPainter* p = begin(img);
    p->drawLine(QPointF(2, 16), QPointF(16, 16));
    p->drawLine(QPointF(4, 15), QPointF(4, 9));
    p->drawLine(QPointF(7.5, 15), QPointF(7.5, 5));
    p->drawLine(QPointF(11, 15), QPointF(11, 11));
    QPen red(QColor(0xe5, 0x39, 0x35), 1.6);
    red.setCapStyle(Qt::RoundCap);
    // From here on strokes are red, so the axis and bars must already be drawn.
    p->setPen(red);
    p->drawLine(QPointF(11.5, 2), QPointF(16, 6.5));
    p->drawLine(QPointF(16, 2), QPointF(11.5, 6.5));
    // The second cross is smaller, 2.5 wide against 4.5, and sits below the first.
    if (all) {
        p->drawLine(QPointF(11.5, 8.5), QPointF(14, 11));
        p->drawLine(QPointF(14, 8.5), QPointF(11.5, 11));
    }
    delete p;
    return img;
}

// A list with a broom stroke: clear the history.
QImage historyClear()
{
    QImage img = skin::canvas(18, 18);
    QPainter* p = begin(img);
    // Rows lie at y 4, 8.5 and 13 and end at x 10, which leaves the right side free for the red
    // cross.
    for (int i = 0; i < 3; ++i)
        p->drawLine(QPointF(2, 4 + 4.5 * i), QPointF(10, 4 + 4.5 * i));
    QPen red(QColor(0xe5, 0x39, 0x35), 1.6);
    red.setCapStyle(Qt::RoundCap);
    p->setPen(red);
    p->drawLine(QPointF(11, 9), QPointF(16, 14));
    p->drawLine(QPointF(16, 9), QPointF(11, 14));
    delete p;
    return img;
}

// A graded badge.
QImage quality()
{
    QImage img = skin::canvas(18, 18);
    QPainter* p = begin(img);
    p->drawEllipse(QRectF(3, 1.5, 12, 12));
    p->drawLine(QPointF(6, 12.5), QPointF(5, 16.5));
    p->drawLine(QPointF(12, 12.5), QPointF(13, 16.5));
    QFont f;
    // Sized in pixels to fit the 12 wide circle; the text below is centred in the same rectangle
    // as the circle, so move both together.
    f.setPixelSize(9);
    f.setBold(true);
    p->setFont(f);
    p->drawText(QRectF(3, 1.5, 12, 12), Qt::AlignCenter, QStringLiteral("A"));
    delete p;
    return img;
}

// A sheet with an arrow leaving it.
QImage exportGlyph()
{
    QImage img = skin::canvas(18, 18);
    QPainter* p = begin(img);
    // The outline stays open at the top right corner, where the arrow passes out of the sheet.
    p->drawPolyline(QPolygonF({QPointF(9, 3), QPointF(3, 3), QPointF(3, 16), QPointF(13, 16), QPointF(13, 11)}));
    p->setPen(QPen(skin::kAccent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawLine(QPointF(7.5, 9.5), QPointF(16, 2));
    p->drawPolyline(QPolygonF({QPointF(11, 2), QPointF(16, 2), QPointF(16, 7)}));
    delete p;
    return img;
}

// A funnel.
QImage filter()
{
    // This canvas is only 15 high, unlike the 18 x 18 of the other panel icons.
    QImage img = skin::canvas(18, 15);
    QPainter* p = begin(img);
    QPainterPath path;
    path.moveTo(2, 2);
    path.lineTo(16, 2);
    path.lineTo(10.5, 8);
    path.lineTo(10.5, 13);
    path.lineTo(7.5, 11.5);
    path.lineTo(7.5, 8);
    // Draws the left slope from (7.5, 8) back to (2, 2); without it the funnel would be open on
    // that side.
    path.closeSubpath();
    p->drawPath(path);
    delete p;
    return img;
}

// Double chevron up (collapse) or down (expand).
QImage chevrons(bool up)
{
    QImage img = skin::canvas(18, 18);
    QPainter* p = begin(img);
    // Each chevron is 5 high, so the second starts where the first ends and the pair spans y 4 to
    // 14. Pointing up, the tip is at y and the feet at y + 5; pointing down, the reverse.
    for (double y : {4.0, 9.0}) {
        if (up)
            p->drawPolyline(QPolygonF({QPointF(4, y + 5), QPointF(9, y), QPointF(14, y + 5)}));
        else
            p->drawPolyline(QPolygonF({QPointF(4, y), QPointF(9, y + 5), QPointF(14, y)}));
    }
    delete p;
    return img;
}

// Camera log dialog, 20 x 20: a tray with an arrow rising out of it (export).
QImage logExport()
{
    QImage img = skin::canvas(20, 20);
    QPainter* p = begin(img);
    p->drawPolyline(QPolygonF({QPointF(2.5, 11), QPointF(2.5, 17.5), QPointF(17.5, 17.5), QPointF(17.5, 11)}));
    p->setPen(QPen(skin::kAccent, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft starts at y 14, short of the tray's floor at 17.5, so the two do not touch.
    p->drawLine(QPointF(10, 14), QPointF(10, 2.5));
    p->drawPolyline(QPolygonF({QPointF(5.5, 7), QPointF(10, 2.5), QPointF(14.5, 7)}));
    delete p;
    return img;
}

// Camera log dialog, 20 x 20: a circular arrow (read the list again).
QImage logRefresh()
{
    QImage img = skin::canvas(20, 20);
    QPainter* p = begin(img);
    p->setPen(QPen(skin::kAccent, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF ring(3, 3, 14, 14);
    // Sweeps counter-clockwise from 60 to 350 degrees, leaving a 70 degree gap after the head.
    p->drawArc(ring, 60 * 16, 290 * 16);
    // Head at the arc's start (60 degrees), pointing along the turn.
    const QPointF tip(10 + 7 * qCos(qDegreesToRadians(60.0)), 10 - 7 * qSin(qDegreesToRadians(60.0)));
    p->drawPolyline(QPolygonF({tip + QPointF(-4.2, -1.2), tip, tip + QPointF(-1.0, 4.0)}));
    delete p;
    return img;
}

// Expand takes the chevrons pointing down, Collapse those pointing up.
skin::IconSet reg([](const QString& dir) {
    skin::save(logExport(), dir, "btn_output_n.png");
    skin::save(logRefresh(), dir, "btn_refresh_n.png");
    skin::save(statisticsClear(false), dir, "Icon_History_StatisticsClear.png");
    skin::save(statisticsClear(true), dir, "Icon_History_StatisticsClearAll.png");
    skin::save(historyClear(), dir, "Icon_History_Clear.png");
    skin::save(quality(), dir, "Icon_History_Quality.png");
    skin::save(exportGlyph(), dir, "Icon_History_Export.png");
    skin::save(filter(), dir, "Icon_History_Filter.png");
    skin::save(chevrons(false), dir, "Icon_History_Expand.png");
    skin::save(chevrons(true), dir, "Icon_History_Collapse.png");
});
} // namespace
