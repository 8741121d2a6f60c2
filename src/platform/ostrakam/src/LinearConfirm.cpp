// A linear read confirmed as a reader confirms it before reporting it.
#include "LinearConfirm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

using ZXing::BarcodeFormat;

bool allDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// GS1 modulo-10 check over every digit but the last, against the last.
bool gs1CheckRight(const std::string& s)
{
    int sum = 0;
    bool three = true;
    for (std::size_t i = s.size() - 1; i-- > 0; three = !three)
        sum += (s[i] - '0') * (three ? 3 : 1);
    return s.back() - '0' == (10 - sum % 10) % 10;
}

// The lengths and check digits a symbology allows.
bool textAllowed(BarcodeFormat format, const std::string& text)
{
    switch (format) {
    case BarcodeFormat::EAN13: return text.size() == 13 && allDigits(text) && gs1CheckRight(text);
    case BarcodeFormat::UPCA: return text.size() == 12 && allDigits(text) && gs1CheckRight(text);
    case BarcodeFormat::EAN8: return text.size() == 8 && allDigits(text) && gs1CheckRight(text);
    case BarcodeFormat::UPCE: return text.size() == 8 && allDigits(text) && (text[0] == '0' || text[0] == '1');
    // Pairs of digits, at least three of them.
    case BarcodeFormat::ITF: return text.size() >= 6 && text.size() % 2 == 0 && allDigits(text);
    default: return !text.empty();
    }
}

// A picture seen turned: pixel (i, j) of the view is the picture's point origin +
// i * along + j * across, read between its four pixels; outside the picture, none.
struct Turned {
    const uint8_t* gray;
    int width, height, stride;
    double ox, oy, ax, ay, bx, by;
    bool off(int i, int j) const
    {
        const double x = ox + i * ax + j * bx, y = oy + i * ay + j * by;
        return !(x >= 0 && y >= 0 && x <= width - 1.0 && y <= height - 1.0);
    }
    uint8_t at(int i, int j) const
    {
        const double x = ox + i * ax + j * bx, y = oy + i * ay + j * by;
        if (!(x >= 0 && y >= 0 && x <= width - 1.0 && y <= height - 1.0))
            return 0;
        const int xi = std::min(std::max(0, width - 2), int(x)), yi = std::min(std::max(0, height - 2), int(y));
        const double fx = std::min(1.0, x - xi), fy = std::min(1.0, y - yi);
        const uint8_t* r0 = gray + std::size_t(yi) * stride + std::size_t(xi);
        const uint8_t* r1 = height > 1 ? r0 + stride : r0;
        const int dx = width > 1 ? 1 : 0;
        const double g = (1 - fy) * ((1 - fx) * r0[0] + fx * r0[dx]) + fy * ((1 - fx) * r1[0] + fx * r1[dx]);
        return uint8_t(g + 0.5);
    }
};

// Grey values of the area: rows of a picture, or of a turned view of one.
struct Area {
    const uint8_t* gray;
    int width, height, stride;
    const Turned* turned = nullptr;
    uint8_t at(int x, int y) const { return turned ? turned->at(x, y) : gray[std::size_t(y) * stride + x]; }
    // Outside the picture (a turned view's corners).
    bool off(int x, int y) const { return turned && turned->off(x, y); }
};

// The quiet zone beyond one end (`x`, `y`, outwards by `dir`) of a row read:
// light on the read row for some modules, and no bar in that stretch on the rows
// within a few modules above and below it. `dark` and `light` are the read's
// levels, `module` its narrowest element in pixels.
bool quietBeyond(const Area& a, int x, int y, int dir, double dark, double light, double module)
{
    const double mid = (dark + light) / 2;
    const int m = std::max(1, int(std::lround(module)));
    // Where the read row turns light for good (the blurred edge of the last bar
    // lies before it).
    const int run = 3 * m, reach = 8 * m + 8;
    int q = -1;
    for (int s = 0, lit = 0; s <= reach + run; ++s) {
        const int c = x + dir * s;
        if (c < 0 || c >= a.width || a.off(c, y))
            return false;
        lit = a.at(c, y) >= mid ? lit + 1 : 0;
        if (lit == run) {
            q = c - dir * (run - 1);
            break;
        }
        if (s > reach && lit == 0)
            return false;
    }
    if (q < 0)
        return false;
    // From two modules beyond that point, four modules of the rows beside it: a
    // module-wide cell of any of them as dark as halfway to a bar is a bar.
    const int c0 = q + dir * 2 * m, c1 = q + dir * 6 * m;
    const int left = std::max(0, std::min(c0, c1)), right = std::min(a.width - 1, std::max(c0, c1));
    if (right - left + 1 < 2 * m)
        return false; // the quiet zone runs out of the label's box
    for (int c = left; c <= right; ++c)
        if (a.off(c, y))
            return false; // or out of the picture
    const int reachRows = 6 * m, cell = std::max(2, m);
    const double bar = light - (light - dark) / 2;
    for (int r = std::max(0, y - reachRows); r + cell <= std::min(a.height, y + reachRows + 1); r += std::max(1, cell / 2)) {
        // Column sums of the cell's rows, then cell-wide windows along them (those
        // reaching out of the picture left out, as rows beyond a box are).
        std::vector<int> col(std::size_t(right - left + 1), 0), offs(col.size(), 0);
        for (int k = 0; k < cell; ++k)
            for (int c = left; c <= right; ++c) {
                col[std::size_t(c - left)] += a.at(c, r + k);
                offs[std::size_t(c - left)] += a.off(c, r + k);
            }
        int sum = 0, off = 0;
        for (int c = 0; c < int(col.size()); ++c) {
            sum += col[std::size_t(c)];
            off += offs[std::size_t(c)];
            if (c >= cell) {
                sum -= col[std::size_t(c - cell)];
                off -= offs[std::size_t(c - cell)];
            }
            if (c >= cell - 1 && off == 0 && sum < bar * cell * cell)
                return false;
        }
    }
    return true;
}

// The row from `xa` to `xb` read the symbol: its levels and module, then the
// quiet zones beyond both ends.
bool wholeOnRow(const Area& a, int xa, int xb, int y)
{
    if (y < 0 || y >= a.height)
        return false;
    xa = std::max(0, std::min(a.width - 1, xa));
    xb = std::max(0, std::min(a.width - 1, xb));
    if (xb < xa)
        std::swap(xa, xb);
    if (xb - xa < 8)
        return false;
    std::vector<uint8_t> seg;
    for (int x = xa; x <= xb; ++x) {
        if (a.off(x, y))
            return false;
        seg.push_back(a.at(x, y));
    }
    std::vector<uint8_t> sorted(seg);
    std::sort(sorted.begin(), sorted.end());
    const double dark = sorted[sorted.size() / 10], light = sorted[sorted.size() * 9 / 10];
    if (light - dark < 16)
        return false;
    const double mid = (dark + light) / 2;
    std::vector<int> runs;
    int run = 1;
    for (std::size_t i = 1; i < seg.size(); ++i) {
        if ((seg[i] < mid) == (seg[i - 1] < mid)) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
        }
    }
    runs.push_back(run);
    std::sort(runs.begin(), runs.end());
    const double module = std::max(1.0, double(runs[runs.size() / 4]));
    return quietBeyond(a, xa, y, -1, dark, light, module) && quietBeyond(a, xb, y, 1, dark, light, module);
}

} // namespace

bool confirmLinear(const uint8_t* gray, int width, int height, int stride, const ZXing::Result& res)
{
    if (!res.isValid() || !textAllowed(res.format(), res.text()))
        return false;
    const Area a{gray, width, height, stride};
    const ZXing::Position& p = res.position();
    // The first or the last row it was read on (the rows between read it too).
    // A row at the bars' top or bottom edge may miss an end of a whole symbol;
    // every row that reads a part of one misses it.
    return wholeOnRow(a, p[0].x, p[1].x, p[0].y) || wholeOnRow(a, p[3].x, p[2].x, p[3].y);
}

ZXing::Results confirmLinearReads(const uint8_t* gray, int width, int height, int stride, ZXing::Results reads)
{
    reads.erase(std::remove_if(reads.begin(), reads.end(),
                               [&](const ZXing::Result& r) { return !confirmLinear(gray, width, height, stride, r); }),
                reads.end());
    if (reads.size() < 2)
        return reads;
    // One label, several texts: some rows misread it (a digit of EAN/UPC read
    // wrongly with its check digit still right). The text read on at least
    // twice as many rows as any other is the label's; else none is sure.
    std::stable_sort(reads.begin(), reads.end(),
                     [](const ZXing::Result& a, const ZXing::Result& b) { return a.lineCount() > b.lineCount(); });
    for (std::size_t k = 1; k < reads.size(); ++k)
        if (reads[k].text() != reads[0].text() && reads[k].lineCount() * 2 > reads[0].lineCount())
            return {};
    ZXing::Results out;
    for (auto& r : reads)
        if (r.text() == reads[0].text() && r.format() == reads[0].format())
            out.push_back(std::move(r));
    return out;
}

bool confirmLinearAnyAngle(const uint8_t* gray, int width, int height, int stride, const ZXing::Result& res)
{
    if (!gray || width < 1 || height < 1 || !res.isValid() || !textAllowed(res.format(), res.text()))
        return false;
    const ZXing::Position& p = res.position();
    // Along the bars (0 to 3, 1 to 2) and across them, towards the symbol's end.
    double bx = (p[3].x - p[0].x) + (p[2].x - p[1].x), by = (p[3].y - p[0].y) + (p[2].y - p[1].y);
    double rx = (p[1].x - p[0].x) + (p[2].x - p[3].x), ry = (p[1].y - p[0].y) + (p[2].y - p[3].y);
    const double rl = std::hypot(rx, ry);
    if (!(rl >= 8) || rl > 1e6)
        return false;
    rx /= rl;
    ry /= rl;
    if (std::hypot(bx, by) < 2) {
        bx = -ry; // one line: across it
        by = rx;
    } else {
        // Square to the bars (a skewed reading's lines cross them at a slant).
        const double bl = std::hypot(bx, by);
        bx /= bl;
        by /= bl;
        const double dot = rx * bx + ry * by;
        rx -= dot * bx;
        ry -= dot * by;
        const double l = std::hypot(rx, ry);
        if (l < 0.5)
            return false;
        rx /= l;
        ry /= l;
    }
    // The points in straightened coordinates: u across the bars, v along them.
    double u0 = 1e18, u1 = -1e18, v0 = 1e18, v1 = -1e18;
    for (const auto& q : p) {
        const double u = q.x * rx + q.y * ry, v = q.x * bx + q.y * by;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    // Bars' span on a line: the points' ends at the start and at the end.
    const double length = u1 - u0;
    if (!(length >= 8) || length > 16384 || v1 - v0 > 16384)
        return false;
    // Room for the quiet zones and the rows beside them (a module is at most a
    // tenth of a symbol's span): the view's size.
    const int margin = int(std::min(2048.0, 24 + length / 2)), rows = int(std::min(1024.0, 16 + length / 4));
    const int sw = int(std::lround(length)) + 2 * margin + 1, sh = int(std::lround(v1 - v0)) + 2 * rows + 1;
    // The picture straightened, from (u0 - margin, v0 - rows); outside it is no quiet zone.
    const Turned view{gray, width, height, stride, (u0 - margin) * rx + (v0 - rows) * bx, (u0 - margin) * ry + (v0 - rows) * by,
                      rx, ry, bx, by};
    const Area a{gray, sw, sh, stride, &view};
    // The bars stand upright in the view: their first and last edges at the mean
    // of their ends, checked on rows where both ends have bars.
    const auto uOf = [&](const ZXing::PointI& q) { return q.x * rx + q.y * ry - u0 + margin; };
    const auto vOf = [&](const ZXing::PointI& q) { return q.x * bx + q.y * by - v0 + rows; };
    const int xa = int(std::lround((uOf(p[0]) + uOf(p[3])) / 2)), xb = int(std::lround((uOf(p[1]) + uOf(p[2])) / 2));
    double top = std::max(vOf(p[0]), vOf(p[1])), bottom = std::min(vOf(p[3]), vOf(p[2]));
    if (bottom < top)
        top = bottom = (top + bottom) / 2;
    for (const double t : {0.5, 0.3, 0.7})
        if (wholeOnRow(a, xa, xb, int(std::lround(top + t * (bottom - top)))))
            return true;
    return false;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
