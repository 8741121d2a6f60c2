#include "ThinLine.h"

#include <cstdint>
#include <cstdlib>

namespace plavet {

namespace {

constexpr int kMaxSide = 1 << 14;  // keeps the 16.16 positions below 2^31

// Position step in 16.16 per unit of the long axis, truncated towards zero.
int step16(int along, int across) { return int(int64_t(across) * 65536 / along); }

// Where the first pixel centre samples the line: half a step in when the line
// runs towards larger coordinates, at the start otherwise (QPainter's rounding).
int start16(int at, int step) { return at * 65536 + (step > 0 ? step >> 1 : 0); }

}  // namespace

bool thinLineExact(const PixelTarget& target, QPoint a, QPoint b)
{
    const int w = target.width, h = target.height;
    if (!target.bits || w <= 0 || h <= 0 || w >= kMaxSide || h >= kMaxSide)
        return false;
    auto inside = [w, h](QPoint p) { return p.x() >= -1 && p.x() <= w + 1 && p.y() >= -1 && p.y() <= h + 1; };
    return inside(a) && inside(b);
}

void drawThinLine(const PixelTarget& target, QPoint a, QPoint b, QRgb color)
{
    const unsigned w = unsigned(target.width), h = unsigned(target.height);
    const QRgb pixel = 0xFF000000u | color;
    auto put = [&](int x, int y) {
        if (unsigned(x) < w && unsigned(y) < h)
            reinterpret_cast<QRgb*>(target.bits + target.bytesPerLine * y)[x] = pixel;
    };
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dx == 0 && dy == 0) {
        put(a.x(), a.y());
        return;
    }
    if (std::abs(dx) < std::abs(dy)) {
        // Steep: one pixel per row, rows [top, bottom) whichever way the line runs.
        const QPoint top = dy > 0 ? a : b;
        const int rows = std::abs(dy);
        const int step = step16(rows, dy > 0 ? dx : -dx);
        int x = start16(top.x(), step);
        for (int i = 0; i < rows; ++i, x += step)
            put(x >> 16, top.y() + i);
    } else {
        // Shallow (and diagonal): one pixel per column, columns [left, right).
        const QPoint left = dx > 0 ? a : b;
        const int columns = std::abs(dx);
        const int step = step16(columns, dx > 0 ? dy : -dy);
        int y = start16(left.y(), step);
        for (int i = 0; i < columns; ++i, y += step)
            put(left.x() + i, y >> 16);
    }
}

}  // namespace plavet
