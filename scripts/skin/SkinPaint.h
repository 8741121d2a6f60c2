// Drawing helpers shared by the skin icon sets (scripts/skin/icons/*.cpp).
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <vector>

namespace skin {

// Paints small icons with QPainter and writes them out as image files. Each drawing function
// starts from a transparent canvas() and returns the finished image by value, so a caller can pass
// it through scaled() and then save(). Icon units join in through a static IconSet object, whose
// constructor appends their function to the list held by iconSets(). Code that walks this list
// calls each function with the target folder, so it must run after the units' static objects are
// constructed.
const QColor kAccent(0x1e, 0x88, 0xe5);
const QColor kTitleGlyph(0xe6, 0xeb, 0xf0);

inline QImage canvas(int w, int h)
{
    // A QImage made from a size and format has uninitialised pixels, so without the fill old
    // memory would show around the glyphs.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A drawing made large, brought down to `size` square for a smooth small icon.
inline QImage scaled(const QImage& img, int size)
{
    // A non-square image keeps its proportions and fills `size` on its longer side only: 48x24 at
    // size 24 gives 24x12.
    return img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

inline void save(const QImage& img, const QString& dir, const char* name)
{
    // Qt picks the format from the suffix of `name` and does not create `dir`. A failed write is
    // only reported, so the remaining icons are still drawn.
    if (!img.save(dir + "/" + name))
        std::fprintf(stderr, "cannot write %s\n", name);
}

// Round badge with a glyph drawn in white.
inline QImage badge(const QColor& color, const QString& glyph, bool triangle = false)
{
    const int s = 48;
    QImage img = canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (triangle) {
        QPainterPath path;
        path.moveTo(24, 3);
        path.lineTo(46, 43);
        path.lineTo(2, 43);
        path.closeSubpath();
        QPainterPathStroker st;
        // The outline adds 2 pixels on each side and rounds the corners. The base corners at x = 2
        // and 46 then reach 0 and 48, exactly the canvas width.
        st.setWidth(4);
        st.setJoinStyle(Qt::RoundJoin);
        p.drawPath(path.united(st.createStroke(path)));
    } else {
        p.drawEllipse(QRectF(2, 2, 44, 44));
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(triangle ? 26 : 30);
    p.setFont(f);
    p.setPen(Qt::white);
    // In the triangle the text box runs from y = 10 to 44, centring the glyph at 27 instead of 24,
    // where the shape is wider.
    p.drawText(QRectF(0, triangle ? 10 : 0, s, triangle ? 34 : s), Qt::AlignCenter, glyph);
    return img;
}

inline QImage titleGlyph(int kind)
{
    const int s = 16;
    QImage img = canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(kTitleGlyph, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A kind outside 0 to 3 matches no case and returns a fully transparent image.
    switch (kind) {
    case 0: p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5)); break;           // minimise
    case 1: p.drawRect(QRectF(3.5, 3.5, 9, 9)); break;                           // maximise
    case 2:                                                                       // restore
        p.drawRect(QRectF(3.5, 5.5, 7, 7));
        // Traces only the part of the back window that shows, starting on the front window's top
        // edge and ending on its right edge.
        p.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(5.5, 3.5), QPointF(12.5, 3.5), QPointF(12.5, 10.5),
                                  QPointF(10.5, 10.5)}));
        break;
    case 3:                                                                       // close
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return img;
}

inline QImage clearGlyph()
{
    QImage img = canvas(14, 14);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    QPen pen(Qt::white, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    return img;
}

inline QImage arrow(bool up, const QColor& color)
{
    QImage img = canvas(10, 10);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    if (up)
        p.drawPolyline(QPolygonF({QPointF(1.5, 7), QPointF(5, 3.5), QPointF(8.5, 7)}));
    else
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(5, 7), QPointF(8.5, 3.5)}));
    return img;
}

// The program logo: a reader's viewfinder around a small 2-D code.
inline QImage logo()
{
    const int s = 24;
    QImage img = canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(0, 0, 24, 24), 5, 5);
    QPen pen(Qt::white, 1.8);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    // Corner marks sit at 4.5 and 19.5, with arms 4.5 long. Each side is therefore drawn from 4.5
    // to 9 and from 15 to 19.5, open between.
    const qreal a = 4.5, b = 19.5, l = 4.5;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const int cells[5][5] = {{1, 1, 0, 1, 0}, {1, 0, 1, 1, 1}, {0, 1, 1, 0, 1}, {1, 1, 0, 1, 0}, {0, 1, 1, 1, 1}};
    // Five cells of 1.6 span 8 to 16, which centres the pattern in the 24 pixel square.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (cells[y][x])
                p.drawRect(QRectF(8 + x * 1.6, 8 + y * 1.6, 1.6, 1.6));
    return img;
}


// An icon set of one unit: a function drawing into the icon folder, registered at start.
using IconSetFn = void (*)(const QString& dir);
// The list is built on first call, so registration works whichever unit's static objects are
// constructed first. Being inline, the function shares one list among all units.
inline std::vector<IconSetFn>& iconSets()
{
    static std::vector<IconSetFn> sets;
    return sets;
}
struct IconSet {
    explicit IconSet(IconSetFn fn) { iconSets().push_back(fn); }
};
} // namespace skin
