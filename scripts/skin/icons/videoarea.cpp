// Icons of the video area's tool bar: layouts, acquisition, display menu, full screen.
#include "SkinPaint.h"

#include <QPainterPath>

namespace {

const QColor kBarGlyph(0xe6, 0xeb, 0xf0);
const QColor kBarHover(0x64, 0xb5, 0xf6);

// A grid of n panes in a 30 x 30 picture, each pane a small window with a title
// strip (so that one pane reads as a window, not as an empty box).
QImage layoutGlyph(int n, const QColor& c)
{
    const int s = 30;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int cols = n == 2 ? 2 : n == 4 ? 2 : n == 9 ? 3 : n == 16 ? 4 : 1;
    const int rows = n == 2 ? 1 : cols;
    // Content about 22 pixels across, as large as the bar's other glyphs.
    const qreal gap = n >= 9 ? 1.5 : 2.5, x0 = 4, w = 22, h = n == 1 ? 18 : n == 2 ? 12 : 22, y0 = (s - h) / 2;
    const qreal cw = (w - gap * (cols - 1)) / cols, ch = (h - gap * (rows - 1)) / rows;
    const qreal pen = n >= 9 ? 1.2 : 1.6;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            const QRectF pane(x0 + k * (cw + gap), y0 + r * (ch + gap), cw, ch);
            p.setPen(QPen(c, pen));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(pane, 1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRect(QRectF(pane.x(), pane.y(), pane.width(), qMax<qreal>(pen + 0.6, ch * 0.24)));
        }
    return img;
}

// 24 x 24 tool-bar glyphs.
QImage barGlyph(int kind, const QColor& c)
{
    const int s = 24;
    QImage img = skin::canvas(s, s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0: {  // start: filled triangle
        QPainterPath path;
        path.moveTo(7, 4);
        path.lineTo(20, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        p.fillPath(path, c);
        break;
    }
    case 1:  // stop: filled square
        p.fillRect(QRectF(6, 6, 12, 12), c);
        break;
    case 2: {  // real stream: wave
        QPainterPath path;
        path.moveTo(2, 12);
        for (int i = 0; i < 4; ++i)
            path.cubicTo(4 + i * 5, 4, 5 + i * 5, 20, 7 + i * 5, 12);
        p.drawPath(path);
        break;
    }
    case 3: {  // trigger once: bolt
        QPainterPath path;
        path.moveTo(13, 2);
        path.lineTo(6, 13);
        path.lineTo(11, 13);
        path.lineTo(9, 22);
        path.lineTo(18, 10);
        path.lineTo(13, 10);
        path.closeSubpath();
        p.fillPath(path, c);
        break;
    }
    case 4:  // display menu: three lines
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(5, 7 + i * 5), QPointF(19, 7 + i * 5));
        break;
    case 5:  // full screen: corners outwards
    case 6:  // exit full screen: corners inwards
        for (int k = 0; k < 4; ++k) {
            const qreal x = k % 2 ? 20 : 4, y = k / 2 ? 20 : 4;
            const qreal dx = (k % 2 ? -1 : 1) * (kind == 5 ? 6 : -6), dy = (k / 2 ? -1 : 1) * (kind == 5 ? 6 : -6);
            const qreal bx = kind == 5 ? x : x + (k % 2 ? -6 : 6), by = kind == 5 ? y : y + (k / 2 ? -6 : 6);
            p.drawLine(QPointF(bx, by), QPointF(bx + dx, by));
            p.drawLine(QPointF(bx, by), QPointF(bx, by + dy));
        }
        break;
    case 7:  // image tools: wrench-like sliders
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(4, 6 + i * 6), QPointF(20, 6 + i * 6));
            p.setBrush(c);
            p.drawEllipse(QPointF(8 + i * 4, 6 + i * 6), 2, 2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    default:
        break;
    }
    return img;
}

skin::IconSet reg([](const QString& dir) {
    for (int n : {1, 2, 4, 9, 16}) {
        skin::save(layoutGlyph(n, kBarGlyph), dir, QByteArray("Btn_Video_Scrn" + QByteArray::number(n) + ".png").constData());
        skin::save(layoutGlyph(n, kBarHover), dir,
                   QByteArray("Btn_Video_Scrn" + QByteArray::number(n) + "_Hover.png").constData());
    }
    const char* names[] = {"Play", "Stop", "RealStream", "TriggerOnce", "Menu", "FullScreen", "ExitFullScreen", "Tools"};
    for (int k = 0; k < 8; ++k) {
        const QByteArray base = QByteArray("Btn_VideoArea_") + names[k];
        skin::save(barGlyph(k, kBarGlyph), dir, (base + ".png").constData());
        skin::save(barGlyph(k, kBarHover), dir, (base + "_Hover.png").constData());
    }
});

} // namespace
