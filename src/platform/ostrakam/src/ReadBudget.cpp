/*
 * Reads codes from a grey view while bounding the decoder's work, and rates areas by how much they
 * look like codes. readBounded tries linear, other matrix and QR codes in that order and returns
 * the first read. Views too large or crowded for one call are banded, shrunk or cut into parts,
 * and the points mapped back to the caller's pixels. finderMarks, working on Thresholds, decides
 * how QR reading is split and also feeds CodeLikeness, whose constructor counts print and marks
 * per cell once for boxes and score to use. DecodeBound brings the stop test in and takes out what
 * was skipped.
 */
#include "ReadBudget.h"

#include <algorithm>
#include <cmath>
#ifdef READ_BUDGET_TRACE
#include <cstdio>
#include <ctime>
#endif

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// The decoder's block thresholds: 8-pixel blocks, each pixel against the mean of the
// 5x5 blocks about its own; a block of less than this range is paper.
constexpr int kBlock = 8;
constexpr int kFlatRange = 24;

// Splits a grey view into dark and light by a level per block. The constructor makes two passes:
// first a value for each block, then the mean of the 5x5 values about it, which must wait until
// all blocks are done. It keeps the caller's pixel pointer, so the pixels must outlive the object.
class Thresholds {
public:
    Thresholds(const uint8_t* px, int w, int h, int stride)
        : m_px(px), m_stride(stride), m_bw((w + kBlock - 1) / kBlock), m_bh((h + kBlock - 1) / kBlock)
    {
        std::vector<int> mean(std::size_t(m_bw) * std::size_t(m_bh));
        for (int by = 0; by < m_bh; ++by)
            for (int bx = 0; bx < m_bw; ++bx) {
                int sum = 0, n = 0, lo = 255, hi = 0;
                // The last blocks of a row or column may be partial when the size is no multiple
                // of 8, so the loops stop at the view's edge and `n` counts the pixels really met.
                for (int y = by * kBlock; y < std::min(h, (by + 1) * kBlock); ++y)
                    for (int x = bx * kBlock; x < std::min(w, (bx + 1) * kBlock); ++x) {
                        const int g = px[std::size_t(y) * std::size_t(stride) + std::size_t(x)];
                        sum += g;
                        ++n;
                        lo = std::min(lo, g);
                        hi = std::max(hi, g);
                    }
                // A flat block gives half its darkest pixel instead of its mean. Paper of 200 to
                // 210 then counts as 100, well below its own pixels, where the mean of 205 would
                // turn its grain into dark specks.
                mean[std::size_t(by) * std::size_t(m_bw) + std::size_t(bx)] = hi - lo <= kFlatRange ? lo / 2 : sum / std::max(1, n);
            }
        m_level.resize(mean.size());
        for (int by = 0; by < m_bh; ++by)
            for (int bx = 0; bx < m_bw; ++bx) {
                int sum = 0, n = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        // Beyond the view the nearest edge block is used again, so the sum is over
                        // 25 values everywhere.
                        const int y = std::max(0, std::min(m_bh - 1, by + dy)), x = std::max(0, std::min(m_bw - 1, bx + dx));
                        sum += mean[std::size_t(y) * std::size_t(m_bw) + std::size_t(x)];
                        ++n;
                    }
                m_level[std::size_t(by) * std::size_t(m_bw) + std::size_t(bx)] = uint8_t(sum / n);
            }
    }

    // Needs a point inside the view; callers test the bounds first. A pixel equal to the level
    // counts as dark.
    bool dark(int x, int y) const
    {
        return m_px[std::size_t(y) * std::size_t(m_stride) + std::size_t(x)]
            <= m_level[std::size_t(y / kBlock) * std::size_t(m_bw) + std::size_t(x / kBlock)];
    }

private:
    const uint8_t* m_px;
    int m_stride, m_bw, m_bh;
    std::vector<uint8_t> m_level;
};

// Five runs in the ratio 1:1:3:1:1, looser than the decoder's tolerance.
bool finderRuns(const int* r)
{
    // Seven modules make up the pattern, so below 7 pixels a module would have less than one. With
    // 14 pixels the module is 2 and the tolerance 2.2: outer runs up to 4 pass, and a middle run
    // of 4 to 8.
    const int total = r[0] + r[1] + r[2] + r[3] + r[4];
    if (total < 7)
        return false;
    const float m = float(total) / 7.f, tolerance = m * 0.8f + 0.6f;
    return std::abs(r[0] - m) <= tolerance && std::abs(r[1] - m) <= tolerance && std::abs(r[2] - 3 * m) <= tolerance
        && std::abs(r[3] - m) <= tolerance && std::abs(r[4] - m) <= tolerance;
}

} // namespace

// Finds QR finder patterns by testing the run ratio along a row and then down the column through
// the middle run. Stops at `most` marks, so a result of that size may be incomplete. A missing
// view, or one under 7 pixels either way, gives none.
std::vector<FinderMark> finderMarks(const uint8_t* px, int width, int height, int stride, std::size_t most)
{
    std::vector<FinderMark> out;
    if (!px || width < 7 || height < 7)
        return out;
    const Thresholds t(px, width, height, stride);
    // Marks found, by 16-pixel cell, for telling a mark met again on a later row.
    constexpr int kCell = 16;
    const int cw = (width + kCell - 1) / kCell, ch = (height + kCell - 1) / kCell;
    std::vector<std::vector<uint32_t>> cells(std::size_t(cw) * std::size_t(ch));
    std::vector<int> runs, starts;
    // Every second row is enough: the middle square is three modules high, so even at one pixel
    // per module an odd row crosses it.
    for (int y = 1; y < height && out.size() < most; y += 2) {
        runs.clear();
        starts.clear();
        int x = 0;
        // Skipping the light start makes the first run dark. Runs alternate, so even indices are
        // dark, and the step of 2 below tests only groups that begin and end dark.
        while (x < width && !t.dark(x, y))
            ++x;
        while (x < width) {
            const int s = x;
            const bool d = t.dark(x, y);
            while (x < width && t.dark(x, y) == d)
                ++x;
            starts.push_back(s);
            runs.push_back(x - s);
        }
        for (std::size_t i = 0; i + 4 < runs.size() && out.size() < most; i += 2) {
            if (!finderRuns(&runs[i]))
                continue;
            const int cx = starts[i + 2] + runs[i + 2] / 2;
            const int total = runs[i] + runs[i + 1] + runs[i + 2] + runs[i + 3] + runs[i + 4];
            // The same runs down the mark's middle column.
            const auto run = [&](int& at, int dir, bool wantDark) {
                int n = 0;
                // Moves `at` along with the count, so the next call goes on where this one
                // stopped. Bounds are tested before the pixel is read, and the limit of three mark
                // widths keeps long lines from being followed to the edge.
                while (at + dir >= 0 && at + dir < height && t.dark(cx, at + dir) == wantDark && n < 3 * total)
                    at += dir, ++n;
                return n;
            };
            int up = y, down = y;
            const int c0 = run(up, -1, true), b0 = run(up, -1, false), a0 = run(up, -1, true);
            const int c1 = run(down, 1, true), b1 = run(down, 1, false), a1 = run(down, 1, true);
            // The row itself is in neither count of the middle run, hence the 1.
            const int v[5] = {a0, b0, c0 + 1 + c1, b1, a1};
            if (!finderRuns(v))
                continue;
            // Both directions span seven modules, so their sum is divided by 14.
            const float module = float(total + v[0] + v[1] + v[2] + v[3] + v[4]) / 14.f;
            // Middle of the vertical centre run. With y = 21, 4 dark pixels above and 2 below, the
            // run covers rows 17 to 23 and the result is 20.
            const float my = float(2 * y - c0 + c1) / 2.f;
            const float mx = float(cx);
            // One mark met on several rows is one.
            const int kx = std::min(cw - 1, int(mx) / kCell), ky = std::min(ch - 1, std::max(0, int(my) / kCell));
            bool seen = false;
            for (int dy = -1; dy <= 1 && !seen; ++dy)
                for (int dx = -1; dx <= 1 && !seen; ++dx) {
                    const int nx = kx + dx, ny = ky + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch)
                        continue;
                    for (const uint32_t k : cells[std::size_t(ny) * std::size_t(cw) + std::size_t(nx)]) {
                        const FinderMark& o = out[k];
                        // Nearer than half a mark's width (3.5 modules of the larger one), and at
                        // least 2 pixels for tiny marks, it is the same mark. Only the 3x3 cells
                        // about it are searched, which saves comparing with every mark found.
                        if (std::hypot(o.x - mx, o.y - my) < std::max(2.f, 3.5f * std::max(o.module, module))) {
                            seen = true;
                            break;
                        }
                    }
                }
            if (seen)
                continue;
            // The index is stored before the mark is added, while the size of `out` is still the
            // new mark's position.
            cells[std::size_t(ky) * std::size_t(cw) + std::size_t(kx)].push_back(uint32_t(out.size()));
            out.push_back({mx, my, module});
        }
    }
    return out;
}

namespace {

// Turns a list headed by an invalid result into an empty one, so that callers can take empty() to
// mean that nothing was read.
ZXing::Results found(ZXing::Results res)
{
    if (!res.empty() && !res.front().isValid())
        res.clear();
    return res;
}

// Moves a result's corners by `map` (from the view read to the caller's view).
template <typename Map> void moved(ZXing::Results& res, Map map)
{
    // Callers pass the outcome of a read straight in, so an empty list must be let through before
    // front() is used. Only the first result is moved.
    if (res.empty())
        return;
    ZXing::Position p = res.front().position();
    for (auto& c : p)
        c = map(c);
    res.front().setPosition(p);
}

// The view shrunk `k` times each way (each pixel the mean of k x k) into `out`.
void shrunk(const uint8_t* px, int w, int h, int stride, int k, std::vector<uint8_t>& out)
{
    // Pixels left over at the right and bottom are dropped: 100 wide at k = 3 gives 33 and ignores
    // the last column. Rows of `out` are packed, so its stride is w / k.
    const int sw = w / k, sh = h / k;
    out.assign(std::size_t(sw) * std::size_t(sh), 0);
    std::vector<uint32_t> sum(static_cast<std::size_t>(sw));
    for (int y = 0; y < sh; ++y) {
        std::fill(sum.begin(), sum.end(), 0);
        for (int j = 0; j < k; ++j) {
            const uint8_t* row = px + std::size_t(y * k + j) * std::size_t(stride);
            for (int x = 0; x < sw; ++x, row += k)
                for (int i = 0; i < k; ++i)
                    sum[std::size_t(x)] += row[i];
        }
        for (int x = 0; x < sw; ++x)
            out[std::size_t(y) * std::size_t(sw) + std::size_t(x)] = uint8_t(sum[std::size_t(x)] / uint32_t(k * k));
    }
}

// Linear codes of a view whose row scan would exceed kMostLinearPixels: its rows (as
// the decoder steps over them: at most 256) and then its columns, in bands.
ZXing::Results readLinearBands(const uint8_t* px, int w, int h, int stride, int formats, ZXing::DecodeHints hints,
                               DecodeBound& bound)
{
    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(formats)));
    // The decoder's own turning is off because the second pass of the loop reads the columns.
    hints.setTryRotate(false);
    for (const bool rows : {true, false}) {
        const int along = rows ? w : h, across = rows ? h : w;
        // For 1000 rows the step is 3 and there are 334 lines, rounded up so that the last partial
        // step still has its line.
        const int step = std::max(1, across / 256);
        const int lines = (across + step - 1) / step;
        // Bands of lines, each overlapping the one before by a few (a symbol is read on two).
        const int band = std::max(8, int(kMostLinearPixels / std::size_t(std::max(1, along))));
        for (int l0 = 0; l0 < lines; l0 += std::max(4, band - 4)) {
            if (bound.over && bound.over())
                return {};
            const int n = std::min(band, lines - l0);
            ZXing::Results res;
            if (rows) {
                // The step is put into the row stride, so lines are skipped without copying
                // pixels. The mapping undoes it: line c.y of the band is row (l0 + c.y) * step of
                // the view.
                res = found(ZXing::ReadBarcodes(
                    ZXing::ImageView(px + std::size_t(l0) * step * std::size_t(stride), w, n, ZXing::ImageFormat::Lum, stride * step),
                    hints));
                moved(res, [&](ZXing::PointI c) { return ZXing::PointI{c.x, (l0 + c.y) * step}; });
            } else {
                // The columns as rows: x of the turned view runs down a column.
                const ZXing::ImageView columns(px + std::size_t(l0) * step, n, h, ZXing::ImageFormat::Lum, stride, step);
                res = found(ZXing::ReadBarcodes(columns.rotated(90), hints));
                // The turned view runs from the bottom of a column upwards, hence the reversal:
                // with h = 100, c.x = 0 is row 99.
                moved(res, [&](ZXing::PointI c) { return ZXing::PointI{(l0 + c.y) * step, h - 1 - c.x}; });
            }
            if (!res.empty())
                return res;
            // Ends here once the last line is covered; another round would only read lines of the
            // overlap again.
            if (l0 + n >= lines)
                break;
        }
    }
    return {};
}

} // namespace

ZXing::Results readBounded(const uint8_t* px, int width, int height, int stride, int formats, ZXing::DecodeHints hints,
                           DecodeBound& bound)
{
    // Every direct read goes through here. An empty result may mean no formats, an empty area, a
    // bound already over or simply no code, so callers that must know ask the bound again. It sets
    // the formats in this function's own copy of the hints.
    const auto call = [&](const uint8_t* at, int w, int h, int rowStride, int f) {
        if (!f || w < 1 || h < 1 || (bound.over && bound.over()))
            return ZXing::Results{};
        hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(f)));
        return found(ZXing::ReadBarcodes(ZXing::ImageView(at, w, h, ZXing::ImageFormat::Lum, rowStride), hints));
    };
    // Each kind on its own: each call a part of its own.
    const int linear = formats & int(ZXing::BarcodeFormat::LinearCodes);
    const int qr = formats & int(ZXing::BarcodeFormat::QRCode);
    const int rest = formats & ~linear & ~qr;
    ZXing::Results res;
    if (linear) {
        // The decoder scans 256 rows at most (and as many columns when it turns the view).
        const std::size_t scanned = std::size_t(std::min(height, 256)) * std::size_t(width)
            + (hints.tryRotate() ? std::size_t(std::min(width, 256)) * std::size_t(height) : 0);
        res = scanned > kMostLinearPixels ? readLinearBands(px, width, height, stride, linear, hints, bound)
                                          : call(px, width, height, stride, linear);
        if (!res.empty())
            return res;
    }
    if (rest) {
        // Other matrix codes: their detectors follow every edge of the view.
        const std::size_t area = std::size_t(width) * std::size_t(height);
        if (area <= kMostMatrixPixels) {
            res = call(px, width, height, stride, rest);
        } else {
            // Rounded up so that the shrunk area stays within the limit: an area five times too
            // large gives 2.24, thus k = 3 and a ninth of the pixels. A view thinner than k
            // shrinks to nothing, which `call` turns away.
            const int k = int(std::ceil(std::sqrt(double(area) / double(kMostMatrixPixels))));
            std::vector<uint8_t> small;
            shrunk(px, width, height, stride, k, small);
            res = call(small.data(), width / k, height / k, width / k, rest);
            // Maps to the middle of the k x k block: at k = 3, point 10 stands for pixels 30 to 32
            // and becomes 31.
            moved(res, [&](ZXing::PointI c) { return ZXing::PointI{c.x * k + k / 2, c.y * k + k / 2}; });
        }
        if (!res.empty())
            return res;
    }
    if (!qr)
        return {};
    const std::vector<FinderMark> marks =
        finderMarks(px, width, height, stride, std::size_t(width) * std::size_t(height) / 49 + 1);
    // Also taken when no mark was found: the marks decide how the view is split, not whether it is
    // read.
    if (marks.size() <= kMostFinderMarks)
        return call(px, width, height, stride, qr);
    // Parts of about kMostFinderMarks marks each, half a part apart, if not too small.
    const double area = double(width) * height;
    // The side of a square that would hold kMostFinderMarks if the marks were spread evenly. With
    // four times that many in 1000 x 1000 pixels it is 500.
    const int side = int(std::sqrt(area * kMostFinderMarks / double(marks.size())));
    if (side < kLeastQrPart) {
        // Records that QR codes were not looked for, so that the caller can tell this empty result
        // from a view without any.
        bound.leftOut |= qr;
        ++bound.crowded;
        return {};
    }
    const int pw = std::min(width, side), ph = std::min(height, side);
    for (int y0 = 0;; y0 += ph / 2) {
        // The last part is moved back to end at the edge instead of being cut. Steps of half a
        // part mean that a code up to half a part in size lies whole in at least one.
        y0 = std::min(y0, height - ph);
        for (int x0 = 0;; x0 += pw / 2) {
            x0 = std::min(x0, width - pw);
            std::size_t n = 0;
            for (const FinderMark& m : marks)
                n += m.x >= x0 && m.x < x0 + pw && m.y >= y0 && m.y < y0 + ph;
            // Marks are seldom even, so a part can still be too crowded. It is skipped and noted,
            // and the other parts are read all the same.
            if (n > kMostFinderMarks) {
                bound.leftOut |= qr;
                ++bound.crowded;
            }
            else if (n >= 3) { // three finder patterns make a QR code
                res = call(px + std::size_t(y0) * std::size_t(stride) + std::size_t(x0), pw, ph, stride, qr);
                // Asked again after the read so that no further part is begun once the bound is
                // over; in that case nothing is returned.
                if (bound.over && bound.over())
                    return {};
                if (!res.empty()) {
                    moved(res, [&](ZXing::PointI c) { return ZXing::PointI{c.x + x0, c.y + y0}; });
                    return res;
                }
            }
            if (x0 + pw >= width)
                break;
        }
        if (y0 + ph >= height)
            break;
    }
    return {};
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// A grey step of print, as the read's edge map counts it.
constexpr int kPrintStep = 48;
// Cells holding finder-like marks beyond which marks point at no code.
constexpr std::size_t kMostMarkCells = 1024;
// Cells of at least this many steps are dense with print.
constexpr uint32_t kDenseCell = 24;

// Builds a table with an extra row and column of zeros, in which entry (x, y) is the sum of all
// cells left of x and above y. Any rectangle's sum then takes four lookups, and the zeros spare
// the edges a special case. For cells 1 2 over 3 4 the last entry is 4 + 3 + 4 - 1 = 10.
std::vector<uint32_t> summed(const std::vector<uint32_t>& cells, int cw, int ch)
{
    std::vector<uint32_t> t(std::size_t(cw + 1) * std::size_t(ch + 1), 0);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            t[std::size_t(y + 1) * std::size_t(cw + 1) + std::size_t(x + 1)] = cells[std::size_t(y) * std::size_t(cw) + std::size_t(x)]
                + t[std::size_t(y) * std::size_t(cw + 1) + std::size_t(x + 1)] + t[std::size_t(y + 1) * std::size_t(cw + 1) + std::size_t(x)]
                - t[std::size_t(y) * std::size_t(cw + 1) + std::size_t(x)];
    return t;
}

} // namespace

// Counts grey steps per cell, then finder marks, then decides which cells hold bars. The tables
// are filled only at the very end, so a count stopped by `over` leaves them empty: boxes then
// gives nothing and score gives 0.
CodeLikeness::CodeLikeness(const uint8_t* px, int width, int height, int stride, const std::function<bool()>& over)
    : m_w(width), m_h(height), m_cw((width + kCell - 1) / kCell), m_ch((height + kCell - 1) / kCell)
{
    const std::size_t cells = std::size_t(m_cw) * std::size_t(m_ch);
    std::vector<uint32_t> across(cells, 0), down(cells, 0), marks(cells, 0), bars(cells, 0);
    for (int y = 0; y + 1 < height; ++y) {
        if (y % 256 == 0 && over && over())
            return;
        const uint8_t* row = px + std::size_t(y) * std::size_t(stride);
        const uint8_t* below = row + stride;
        const std::size_t at = std::size_t(y / kCell) * std::size_t(m_cw);
        for (int x = 0; x + 1 < width; ++x) {
            across[at + std::size_t(x / kCell)] += std::abs(row[x + 1] - row[x]) >= kPrintStep;
            down[at + std::size_t(x / kCell)] += std::abs(below[x] - row[x]) >= kPrintStep;
        }
    }
    // Finder-like marks, a band of rows at a time.
    constexpr int kBand = 256;
    for (int y0 = 0; y0 < height; y0 += kBand - 32) {
        if (over && over())
            return;
        const int h = std::min(kBand, height - y0);
        // Bands start 224 rows apart and overlap by 32. A mark is kept from row 16 to below row
        // 240 of its band, except at the view's top and bottom; row 240 of one band is row 16 of
        // the next. A mark kept near a seam thus has 16 rows of its band on either side of its
        // middle.
        for (const FinderMark& m : finderMarks(px + std::size_t(y0) * std::size_t(stride), width, h, stride, 4096))
            if (m.y + y0 >= y0 + (y0 ? 16 : 0) && (m.y < kBand - 16 || y0 + h >= height))
                ++marks[std::size_t((int(m.y) + y0) / kCell) * std::size_t(m_cw) + std::size_t(int(m.x) / kCell)];
    }
    // A cell of bars: dense, its steps one way, and so are most cells about it.
    constexpr int kReach = 2;
    for (int cy = 0; cy < m_ch; ++cy)
        for (int cx = 0; cx < m_cw; ++cx) {
            const std::size_t k = std::size_t(cy) * std::size_t(m_cw) + std::size_t(cx);
            if (across[k] + down[k] < kDenseCell)
                continue;
            // Signed, because the counters are unsigned and their difference below may be
            // negative.
            int64_t a = 0, d = 0;
            int dense = 0, n = 0;
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int x = cx + dx, y = cy + dy;
                    if (x < 0 || y < 0 || x >= m_cw || y >= m_ch)
                        continue;
                    const std::size_t j = std::size_t(y) * std::size_t(m_cw) + std::size_t(x);
                    ++n;
                    if (across[j] + down[j] < kDenseCell)
                        continue;
                    ++dense;
                    a += across[j];
                    d += down[j];
                }
            // At least half the cells present must be dense, and one direction must hold seven
            // eighths of the steps. 90 against 10 passes (320 >= 300); 80 against 20, as in mixed
            // print, fails (240 < 300).
            bars[k] = 2 * dense >= n && 4 * std::abs(a - d) >= 3 * (a + d);
        }
    m_marks = summed(marks, m_cw, m_ch);
    m_bars = summed(bars, m_cw, m_ch);
    m_barCells.assign(bars.begin(), bars.end());
    m_markCells.resize(cells);
    for (std::size_t k = 0; k < cells; ++k)
        m_markCells[k] = uint8_t(std::min<uint32_t>(marks[k], 255));
}

// Groups marked cells by flood fill, bars and marks in separate passes, and returns at most `most`
// pixel boxes, best first. Boxes of the two kinds may overlap, as they are not compared with each
// other.
std::vector<CodeLikeness::Box> CodeLikeness::boxes(std::size_t most) const
{
    struct Scored {
        double score;
        Box box;
    };
    std::vector<Scored> found;
    if (m_barCells.size() != std::size_t(m_cw) * std::size_t(m_ch))
        return {}; // counting was cut short
    std::vector<uint8_t> seen(m_barCells.size(), 0);
    std::vector<int> stack;
    // Bar cells near each other (a linear code), marks up to `reach` cells apart (a QR code's three).
    for (const bool bars : {true, false}) {
        const std::vector<uint8_t>& on = bars ? m_barCells : m_markCells;
        const int reach = bars ? 2 : 7;
        // Marks all over (a grid of rings, a sheet of codes) tell no code from another.
        if (!bars && std::size_t(std::count_if(on.begin(), on.end(), [](uint8_t c) { return c != 0; })) > kMostMarkCells)
            continue;
        std::fill(seen.begin(), seen.end(), 0);
        for (int start = 0; start < m_cw * m_ch; ++start) {
            if (seen[std::size_t(start)] || !on[std::size_t(start)])
                continue;
            // Set when a cell is put on the stack, not when taken off, so that it enters only
            // once.
            seen[std::size_t(start)] = 1;
            stack.assign(1, start);
            int x0 = start % m_cw, y0 = start / m_cw, x1 = x0, y1 = y0, n = 0;
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                const int cx = k % m_cw, cy = k / m_cw;
                n += on[std::size_t(k)];
                x0 = std::min(x0, cx), y0 = std::min(y0, cy), x1 = std::max(x1, cx), y1 = std::max(y1, cy);
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= m_cw || ny >= m_ch)
                            continue;
                        const std::size_t j = std::size_t(ny) * std::size_t(m_cw) + std::size_t(nx);
                        if (!seen[j] && on[j]) {
                            seen[j] = 1;
                            stack.push_back(int(j));
                        }
                    }
            }
            // Drops groups too small to be a code, and those whose box covers over a quarter of
            // the picture, which narrow the search too little.
            if (n < (bars ? 8 : 3) || 4 * (x1 - x0 + 1) * (y1 - y0 + 1) > m_cw * m_ch)
                continue;
            // A margin of a quarter of the area (its quiet zones, the rest of a QR code).
            const int mx = bars ? std::max(2, (x1 - x0 + 1) / 4) : std::max(2, (x1 - x0 + 1) / 3);
            const int my = bars ? std::max(2, (y1 - y0 + 1) / 4) : std::max(2, (y1 - y0 + 1) / 3);
            const Box b{std::max(0, (x0 - mx) * kCell), std::max(0, (y0 - my) * kCell), std::min(m_w, (x1 + 1 + mx) * kCell),
                        std::min(m_h, (y1 + 1 + my) * kCell)};
            // A group of marks has at least 3 by now, so it scores 49, and bars go ahead of it
            // from 49 cells on: the stable sort keeps bars first on a tie.
            found.push_back({bars ? double(n) : 16.0 * std::min(n, 3) + 1, b});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<Box> out;
    for (std::size_t k = 0; k < found.size() && out.size() < most; ++k)
        out.push_back(found[k].box);
    return out;
}

// Cells touched in part count whole: the start is rounded down, the end up. A rectangle that is
// empty or outside the view gives 0. The differences are unsigned and may wrap on the way, but the
// last addition brings them back.
uint32_t CodeLikeness::sum(const std::vector<uint32_t>& t, int x0, int y0, int x1, int y1) const
{
    if (t.empty())
        return 0;
    const int a = std::max(0, x0 / kCell), b = std::max(0, y0 / kCell), c = std::min(m_cw, (x1 + kCell - 1) / kCell),
              d = std::min(m_ch, (y1 + kCell - 1) / kCell);
    if (a >= c || b >= d)
        return 0;
    const auto at = [&](int x, int y) { return t[std::size_t(y) * std::size_t(m_cw + 1) + std::size_t(x)]; };
    return at(c, d) - at(a, d) - at(c, b) + at(a, b);
}

// Rates a pixel rectangle with the same weights as boxes. Marks stop counting at three, for 48
// points, while bar cells add one each without limit, so larger rectangles tend to score higher.
double CodeLikeness::score(int x0, int y0, int x1, int y1) const
{
    // A QR code's three marks weigh as much as the bars of a small linear code.
    return 16.0 * std::min<uint32_t>(3, sum(m_marks, x0, y0, x1, y1)) + sum(m_bars, x0, y0, x1, y1);
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
