/*
 * Finds areas of parallel bars in a grey picture and cuts them out turned upright. findBarAreas
 * measures the brightness steps in each 16-pixel cell, marks cells whose steps mostly face one
 * way, and joins nearby cells of like direction into rotated boxes, largest first. straighten
 * resamples one such box, with a margin, into an image whose rows run across the bars. offAxis
 * tells how far a box is turned from the picture's axes.
 */
#include "BarAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

constexpr int kCell = 16;
// A grey step of print (over two pixels), not of noise.
constexpr int kEdge = 40;
// Steps a cell of bars has (of its 64 samples), and how much of their pull is one way.
constexpr int kStepsOfBars = 10;
// With steps along two perpendicular axes, seven eighths of the squared strength on one of them
// just passes: (7 - 1) / 8 = 0.75.
constexpr double kOneWay = 0.75;
// Cells facing within this many degrees of each other are one area's.
constexpr double kAlike = 12.0;
// Cells this far apart (in cells) are one area's: a wide bar's inside has no steps.
constexpr int kReach = 2;
constexpr int kLeastCells = 4;

constexpr double kPi = 3.14159265358979323846;

struct Cell {
    // Doubling makes opposite steps equal: dark to light at 0 degrees and light to dark at 180
    // both become 0, so the two edges of a bar add up instead of cancelling.
    double c = 0, s = 0; // the way its steps face, as a doubled angle's unit vector
    bool barred = false;
};

} // namespace

std::vector<BarArea> findBarAreas(const uint8_t* gray, int width, int height, int stride, int most,
                                  const std::function<bool()>& over)
{
    std::vector<BarArea> out;
    if (!gray || width < 3 * kCell || height < 3 * kCell || stride < width || most <= 0)
        return out;
    const int cw = width / kCell, ch = height / kCell;
    std::vector<Cell> cells(std::size_t(cw) * std::size_t(ch));
    // Per cell, the structure of its steps on every second row and column.
    const std::size_t columns = std::size_t(cw);
    std::vector<double> sxx(columns), syy(columns), sxy(columns);
    std::vector<int> n(columns);
    for (int cy = 0; cy < ch; ++cy) {
        // Asked once per 64 cell rows, which is 1024 picture rows. Stopping here returns an empty
        // list, as areas are built only after all cells are measured.
        if (cy % 64 == 0 && over && over())
            return out;
        std::fill(sxx.begin(), sxx.end(), 0.0);
        std::fill(syy.begin(), syy.end(), 0.0);
        std::fill(sxy.begin(), sxy.end(), 0.0);
        std::fill(n.begin(), n.end(), 0);
        // Starts at 1 and stops before the last row because each sample reads the rows above and
        // below; columns are bounded likewise.
        for (int y = cy * kCell + 1; y < std::min(height - 1, (cy + 1) * kCell); y += 2) {
            const uint8_t* row = gray + std::size_t(y) * stride;
            const uint8_t* up = row - stride;
            const uint8_t* down = row + stride;
            for (int x = 1; x < std::min(width - 1, cw * kCell); x += 2) {
                const int gx = int(row[x + 1]) - int(row[x - 1]), gy = int(down[x]) - int(up[x]);
                if (std::abs(gx) + std::abs(gy) < kEdge)
                    continue;
                const std::size_t k = std::size_t(x / kCell);
                sxx[k] += double(gx) * gx;
                syy[k] += double(gy) * gy;
                sxy[k] += double(gx) * gy;
                ++n[k];
            }
        }
        for (int cx = 0; cx < cw; ++cx) {
            const std::size_t k = std::size_t(cx);
            // For vertical bars with ten steps of gx 50 and gy 0, sum, d and pull are all 25000, a
            // ratio of 1. Equal strength in x and y with no correlation gives d = e = 0, so the
            // cell is not barred.
            const double sum = sxx[k] + syy[k], d = sxx[k] - syy[k], e = 2 * sxy[k];
            const double pull = std::hypot(d, e);
            Cell& c = cells[std::size_t(cy) * cw + cx];
            if (n[k] >= kStepsOfBars && sum > 0 && pull >= kOneWay * sum) {
                c.barred = true;
                c.c = d / pull;
                c.s = e / pull;
            }
        }
    }
    // The directions are doubled angles, so 12 degrees becomes 24 and the cosine is about 0.91.
    const double alike = std::cos(2 * kAlike * kPi / 180);
    std::vector<uint8_t> seen(cells.size(), 0);
    std::vector<int> stack, members;
    for (int start = 0; start < cw * ch; ++start) {
        if (seen[std::size_t(start)] || !cells[std::size_t(start)].barred)
            continue;
        // Marked when pushed, not when popped, so that a cell enters the stack once.
        seen[std::size_t(start)] = 1;
        stack.assign(1, start);
        members.clear();
        double mc = 0, ms = 0; // the members' way, summed
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            members.push_back(k);
            mc += cells[std::size_t(k)].c;
            ms += cells[std::size_t(k)].s;
            const double ml = std::hypot(mc, ms);
            const int x = k % cw, y = k / cw;
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch)
                        continue;
                    const std::size_t m = std::size_t(ny) * cw + std::size_t(nx);
                    const Cell& c = cells[m];
                    // The dot product is compared with the summed direction of the cells taken so
                    // far, not with the neighbour alone, which keeps a slowly curving pattern from
                    // being followed all the way round.
                    if (seen[m] || !c.barred || (c.c * mc + c.s * ms) < alike * ml)
                        continue;
                    seen[m] = 1;
                    stack.push_back(int(m));
                }
        }
        if (int(members.size()) < kLeastCells)
            continue;
        BarArea a;
        // Halving undoes the doubled angle and gives -90 to 90 degrees, the direction across the
        // bars.
        a.angle = std::atan2(ms, mc) / 2;
        a.cells = int(members.size());
        const double rx = std::cos(a.angle), ry = std::sin(a.angle);
        double r0 = 1e18, r1 = -1e18, b0 = 1e18, b1 = -1e18;
        for (const int k : members) {
            const double x = (k % cw + 0.5) * kCell, y = (k / cw + 0.5) * kCell;
            // Coordinates in the turned frame: r runs across the bars, b along them.
            const double r = x * rx + y * ry, b = -x * ry + y * rx;
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
            b0 = std::min(b0, b);
            b1 = std::max(b1, b);
        }
        // The extremes are cell centres, so half a cell is added at each end: five cells in a
        // level row span 64 between centres and give a length of 80.
        a.length = r1 - r0 + kCell;
        a.height = b1 - b0 + kCell;
        const double rm = (r0 + r1) / 2, bm = (b0 + b1) / 2;
        // Turns the middle of the box back into picture coordinates.
        a.cx = rm * rx - bm * ry;
        a.cy = rm * ry + bm * rx;
        out.push_back(a);
    }
    // Stable, so areas of equal size keep their scan order and the cut to the largest ones is
    // repeatable.
    std::stable_sort(out.begin(), out.end(), [](const BarArea& a, const BarArea& b) { return a.cells > b.cells; });
    if (int(out.size()) > most)
        out.resize(std::size_t(most));
    return out;
}

// Result is 0 to 45 degrees: an angle of -80 gives 10, as the nearer axis counts.
double offAxis(const BarArea& a)
{
    double d = std::fmod(std::abs(a.angle) * 180 / kPi, 90.0);
    return std::min(d, 90.0 - d);
}

bool straighten(const uint8_t* gray, int width, int height, int stride, const BarArea& a, int margin,
                std::size_t maxPixels, Straightened& out)
{
    if (!gray || width < 2 || height < 2 || margin < 0)
        return false;
    const double w = a.length + 2.0 * margin, h = a.height + 2.0 * margin;
    // Tested as doubles before the casts to int. The negated form also refuses a NaN size, and out
    // is still untouched on this return.
    if (!(w >= 8 && h >= 8) || w * h > double(maxPixels))
        return false;
    out.w = int(w);
    out.h = int(h);
    out.ax = std::cos(a.angle);
    out.ay = std::sin(a.angle);
    out.bx = -out.ay;
    out.by = out.ax;
    // Picture position of the output's corner: the centre less half the width along a and half the
    // height along b.
    out.ox = a.cx - out.w / 2.0 * out.ax - out.h / 2.0 * out.bx;
    out.oy = a.cy - out.w / 2.0 * out.ay - out.h / 2.0 * out.by;
    out.px.assign(std::size_t(out.w) * std::size_t(out.h), 0);
    std::vector<uint8_t> inside(out.px.size(), 0);
    std::size_t count[256] = {}, in = 0;
    for (int j = 0; j < out.h; ++j)
        for (int i = 0; i < out.w; ++i) {
            double x, y;
            out.toPicture(i, j, x, y);
            // Blending needs the pixel to the right and the one below, so the last column and row
            // count as outside.
            if (!(x >= 0 && y >= 0 && x < width - 1.0 && y < height - 1.0))
                continue;
            const int xi = int(x), yi = int(y);
            const double fx = x - xi, fy = y - yi;
            const uint8_t* r0 = gray + std::size_t(yi) * stride + std::size_t(xi);
            const uint8_t* r1 = r0 + stride;
            // Weights the four neighbours by closeness: with fx 0.25 and fy 0, greys 100 and 200
            // give 125.
            const double g = (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) + fy * ((1 - fx) * r1[0] + fx * r1[1]);
            const std::size_t k = std::size_t(j) * out.w + std::size_t(i);
            out.px[k] = uint8_t(std::lround(g));
            inside[k] = 1;
            ++count[out.px[k]];
            ++in;
        }
    // Outside the picture: its paper (as light as most of what lies inside).
    int fill = 255;
    // Walks down from white until a tenth of the inside pixels are at least this light. With 1000
    // inside and counts 30, 50, 40 from 255 down, it stops at 253. With fewer than ten inside, the
    // fill stays 255.
    for (std::size_t seen = 0; fill > 0 && (seen += count[fill]) < in / 10;)
        --fill;
    for (std::size_t k = 0; k < out.px.size(); ++k)
        if (!inside[k])
            out.px[k] = uint8_t(fill);
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
