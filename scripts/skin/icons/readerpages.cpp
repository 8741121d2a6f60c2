// Code-type buttons of the code-reading page: one picture per type while it is on
// ("<TYPE>Enable.png") and while it is off ("<TYPE>DisEnable.png").
#include "SkinPaint.h"

#include <QHash>

namespace {
// Draws a 76 x 48 button for each code type and saves an on and an off version through the
// callback of reg. The bars or cells are decoration picked from bits of the type name's hash, not
// an encoded symbol; both versions of a type use the same hash and so show the same pattern. Only
// the colours and the mark in the lower right corner, a green tick or a red cross, tell on from
// off.
QImage codeGlyph(const QString& type, bool matrix, bool on)
{
    const int w = 76, h = 48;
    QImage img = skin::canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame = on ? QColor(0x2f, 0x8c, 0xe6) : QColor(0x6b, 0x72, 0x7a);
    const QColor ink = on ? QColor(0xf2, 0xf5, 0xf8) : QColor(0x9a, 0xa0, 0xa6);
    p.setPen(QPen(frame, 2));
    p.setBrush(on ? QColor(0x1d, 0x3d, 0x5c) : QColor(0x2a, 0x2e, 0x33));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const uint seed = qHash(type);
    if (!matrix) {
        qreal x = 10;
        // Bars are 1 to 3 wide and gaps 1.5 or 2.5, so x always advances and the loop ends once it
        // reaches 64. For k = 0 with hash bit 0 set and bit 5 clear, the bar is 3 wide and the
        // next starts at 14.5.
        for (int k = 0; x < w - 12; ++k) {
            const qreal bw = 1 + ((seed >> (k % 16)) & 1) + (k % 3 == 0 ? 1 : 0);
            p.drawRect(QRectF(x, 9, bw, 22));
            x += bw + 1.5 + ((seed >> ((k + 5) % 16)) & 1);
        }
    } else {
        const int n = 7;
        // Seven cells of 3.4 make 23.8, so x0 is 26.1 and the grid ends at y 29.8, above the
        // corner mark that starts at 32.
        const qreal cell = 3.4, x0 = (w - n * cell) / 2, y0 = 6;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                // Three corners get a solid 2 x 2 block; the lower right one is left to the hash.
                const bool finder = (r < 2 && c < 2) || (r < 2 && c > n - 3) || (r > n - 3 && c < 2);
                // Only 24 hash bits are used, so the pattern repeats: row 3, column 3 is cell 24
                // and reads bit 0 again.
                if (finder || ((seed >> ((r * n + c) % 24)) & 1))
                    p.drawRect(QRectF(x0 + c * cell, y0 + r * cell, cell - 0.4, cell - 0.4));
            }
    }
    if (!on) {
        p.setPen(QPen(QColor(0xc0, 0x50, 0x50), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w - 16, h - 16), QPointF(w - 8, h - 8));
        p.drawLine(QPointF(w - 8, h - 16), QPointF(w - 16, h - 8));
    } else {
        p.setPen(QPen(QColor(0x5c, 0xd6, 0x8a), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(w - 17, h - 12), QPointF(w - 13, h - 8), QPointF(w - 6, h - 16)}));
    }
    return img;
}

skin::IconSet reg([](const QString& dir) {
    const char* bar[] = {"EAN13", "CODE128", "CODE39", "EAN8", "UPCA", "UPCE", "CODE93", "ITF25", "CODABAR"};
    const char* matrix[] = {"QR", "MQR", "DM", "VC"};
    // The table an entry stands in decides whether it gets bars or a grid, and its text serves as
    // both hash input and file name prefix.
    for (const char* t : bar) {
        skin::save(codeGlyph(t, false, true), dir, QByteArray(t).append("Enable.png").constData());
        skin::save(codeGlyph(t, false, false), dir, QByteArray(t).append("DisEnable.png").constData());
    }
    for (const char* t : matrix) {
        skin::save(codeGlyph(t, true, true), dir, QByteArray(t).append("Enable.png").constData());
        skin::save(codeGlyph(t, true, false), dir, QByteArray(t).append("DisEnable.png").constData());
    }
});
} // namespace
