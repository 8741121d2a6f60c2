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

// Grey values of one row of the area.
struct Area {
    const uint8_t* gray;
    int width, height, stride;
    uint8_t at(int x, int y) const { return gray[std::size_t(y) * stride + x]; }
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
        if (c < 0 || c >= a.width)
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
    const int reachRows = 6 * m, cell = std::max(2, m);
    const double bar = light - (light - dark) / 2;
    for (int r = std::max(0, y - reachRows); r + cell <= std::min(a.height, y + reachRows + 1); r += std::max(1, cell / 2)) {
        // Column sums of the cell's rows, then cell-wide windows along them.
        std::vector<int> col(std::size_t(right - left + 1), 0);
        for (int k = 0; k < cell; ++k)
            for (int c = left; c <= right; ++c)
                col[std::size_t(c - left)] += a.at(c, r + k);
        int sum = 0;
        for (int c = 0; c < int(col.size()); ++c) {
            sum += col[std::size_t(c)];
            if (c >= cell)
                sum -= col[std::size_t(c - cell)];
            if (c >= cell - 1 && sum < bar * cell * cell)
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
    for (int x = xa; x <= xb; ++x)
        seg.push_back(a.at(x, y));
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

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
