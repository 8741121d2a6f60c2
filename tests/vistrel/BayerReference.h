// A deliberately naive per-pixel demosaic written from the algorithm's tables,
// used to check the kernels bit for bit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ref {

// Works out the blue, green and red of one output pixel at a time, straight from sample positions,
// to serve as the expected value for the kernels. pixel() chooses the method by mode, and each
// method reads samples through Image::s(), which presents the even-sized working image, and asks
// colourAt() what colour a position holds. Bilinear takes its border rules from two tables; edge
// sensing recomputes the green of each neighbour on demand instead of keeping a plane. Coordinates
// go row first, and no result is kept between calls.
enum Layout { RG, BG, GB };

struct Pos {
    int dy, dx;
};
// A channel rule: the mean of the samples at these offsets (1, 2 or 4 of them).
struct Rule {
    std::vector<Pos> at;
};

struct Image {
    int w = 0, h = 0;                 // real size
    std::vector<uint8_t> samples;     // h * w reduced samples
    // Working image: height and width rounded up to even by repeating row h-2 / column w-2.
    int H() const { return h + (h & 1); }
    int W() const { return w + (w & 1); }
    // Accepts y from 0 to H() - 1 and x from 0 to W() - 1; negative positions are not caught. With
    // h = 5 the added row 5 reads row 3, which has the same parity, so the colour pattern
    // continues unbroken.
    int s(int y, int x) const
    {
        const int yy = y < h ? y : h - 2;
        const int xx = x < w ? x : w - 2;
        return samples[size_t(yy) * size_t(w) + size_t(xx)];
    }
};

// Colour of the sample at (y, x): 0 blue, 1 green, 2 red.
inline int colourAt(Layout l, int y, int x)
{
    const int py = y & 1, px = x & 1;
    switch (l) {
    case RG: return (py == 0 && px == 0) ? 2 : (py == 1 && px == 1) ? 0 : 1;
    case BG: return (py == 0 && px == 0) ? 0 : (py == 1 && px == 1) ? 2 : 1;
    case GB: return (py == 0 && px == 1) ? 0 : (py == 1 && px == 0) ? 2 : 1;
    }
    return 1;
}

// Offsets are relative to (y, x) and must stay inside the working image. The shift drops the
// fraction: 10 and 61 give 71 >> 1 = 35.
inline int mean(const Image& im, int y, int x, const Rule& r)
{
    int sum = 0;
    for (const Pos& p : r.at)
        sum += im.s(y + p.dy, x + p.dx);
    return r.at.size() == 1 ? sum : (r.at.size() == 2 ? sum >> 1 : sum >> 2);
}

struct Px {
    int b, g, r;
};

// The four pixels of an even-aligned 2x2 block share its single blue and single red sample. A
// green site keeps its own value; the other two sites get the halved sum of the block's two
// greens.
inline Px nearest(Layout l, const Image& im, int y, int x)
{
    const int y0 = y & ~1, x0 = x & ~1;
    int b = 0, r = 0, gsum = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int c = colourAt(l, y0 + dy, x0 + dx);
            const int v = im.s(y0 + dy, x0 + dx);
            if (c == 0) b = v;
            else if (c == 2) r = v;
            else gsum += v;
        }
    const int g = colourAt(l, y, x) == 1 ? im.s(y, x) : gsum >> 1;
    return {b, g, r};
}

enum Place { TL, TR, BL, BR, FirstRow, LastRow, FirstCol, LastCol, Inner };

// One line of a border table. bilinear() finds it by place and site together, since the same edge
// alternates between two colours.
struct BorderEntry {
    Place place;
    int site;  // colour of the site: 0 blue, 1 green, 2 red
    Rule b, g, r;
};

// Both working dimensions are even, so a corner has one possible colour and needs one entry, while
// each edge needs two. The rules are not symmetric: a blue site in the first row takes green from
// its left neighbour alone.
inline const std::vector<BorderEntry>& tableBG()
{
    static const Rule own{{{0, 0}}};
    static const std::vector<BorderEntry> t = {
        {TL, 0, own, {{{0, 1}, {1, 0}}}, {{{1, 1}}}},
        {TR, 1, {{{0, -1}}}, own, {{{1, 0}}}},
        {BL, 1, {{{-1, 0}}}, own, {{{0, 1}}}},
        {BR, 2, {{{-1, -1}}}, {{{-1, 0}, {0, -1}}}, own},
        {FirstRow, 0, own, {{{0, -1}}}, {{{1, -1}, {1, 1}}}},
        {FirstRow, 1, {{{0, -1}, {0, 1}}}, own, {{{1, 0}}}},
        {LastRow, 2, {{{-1, -1}, {-1, 1}}}, {{{0, -1}}}, own},
        {LastRow, 1, {{{-1, 0}}}, own, {{{0, -1}, {0, 1}}}},
        {FirstCol, 1, {{{-1, 0}, {1, 0}}}, own, {{{0, 1}}}},
        {FirstCol, 0, own, {{{-1, 0}}}, {{{-1, 1}, {1, 1}}}},
        {LastCol, 2, {{{-1, -1}, {1, -1}}}, {{{0, -1}}}, own},
        {LastCol, 1, {{{0, -1}}}, own, {{{-1, 0}, {1, 0}}}},
    };
    return t;
}

// Differs from the BG table in more than positions: the top-left green is averaged with the green
// diagonally below it, and a blue site in the first row takes green from below.
inline const std::vector<BorderEntry>& tableGB()
{
    static const Rule own{{{0, 0}}};
    static const std::vector<BorderEntry> t = {
        {TL, 1, {{{0, 1}}}, {{{0, 0}, {1, 1}}}, {{{1, 0}}}},
        {TR, 0, own, {{{0, -1}}}, {{{1, -1}}}},
        {BL, 2, {{{-1, 1}}}, {{{0, 1}}}, own},
        {BR, 1, {{{-1, 0}}}, own, {{{0, -1}}}},
        {FirstRow, 0, own, {{{1, 0}}}, {{{1, -1}, {1, 1}}}},
        {FirstRow, 1, {{{0, -1}, {0, 1}}}, own, {{{1, 0}}}},
        {LastRow, 1, {{{-1, 0}}}, own, {{{0, -1}, {0, 1}}}},
        {LastRow, 2, {{{-1, -1}, {-1, 1}}}, {{{-1, 0}}}, own},
        {FirstCol, 2, {{{-1, 1}, {1, 1}}}, {{{0, 1}}}, own},
        {FirstCol, 1, {{{0, 1}}}, own, {{{-1, 0}, {1, 0}}}},
        {LastCol, 1, {{{-1, 0}, {1, 0}}}, own, {{{0, -1}}}},
        {LastCol, 0, own, {{{0, -1}}}, {{{-1, -1}, {1, -1}}}},
    };
    return t;
}

inline Px bilinear(Layout l, const Image& im, int y, int x)
{
    const int H = im.H(), W = im.W();
    Place place = Inner;
    // The edges are those of the working image. With h = 7, H is 8, so the last real row 6 is not
    // the bottom and follows the inner rules, reading the repeated row 7 below it.
    const bool top = y == 0, bottom = y == H - 1, left = x == 0, right = x == W - 1;
    // Corners come first because a corner pixel also satisfies a row test and a column test.
    if (top && left) place = TL;
    else if (top && right) place = TR;
    else if (bottom && left) place = BL;
    else if (bottom && right) place = BR;
    else if (top) place = FirstRow;
    else if (bottom) place = LastRow;
    else if (left) place = FirstCol;
    else if (right) place = LastCol;

    if (place == Inner) {
        const int c = colourAt(l, y, x);
        const Rule cross{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
        const Rule diag{{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
        const Rule horiz{{{0, -1}, {0, 1}}};
        const Rule vert{{{-1, 0}, {1, 0}}};
        const int own = im.s(y, x);
        if (c == 0) return {own, mean(im, y, x, cross), mean(im, y, x, diag)};
        if (c == 2) return {mean(im, y, x, diag), mean(im, y, x, cross), own};
        // Green: is this row the one holding blue?
        const bool blueRow = colourAt(l, y, x - 1) == 0;
        if (blueRow) return {mean(im, y, x, horiz), own, mean(im, y, x, vert)};
        return {mean(im, y, x, vert), own, mean(im, y, x, horiz)};
    }
    // RG is BG (same positions) with blue and red exchanged.
    const bool swap = l == RG;
    // The site is looked up as if the layout were BG, so for RG a site of 0 is really a red
    // sample, and the exchange after the lookup puts the channels right.
    const Layout tl = l == GB ? GB : BG;
    const auto& table = l == GB ? tableGB() : tableBG();
    const int site = colourAt(tl, y, x);
    for (const BorderEntry& e : table) {
        if (e.place == place && e.site == site) {
            Px p{mean(im, y, x, e.b), mean(im, y, x, e.g), mean(im, y, x, e.r)};
            if (swap)
                std::swap(p.b, p.r);
            return p;
        }
    }
    std::abort();  // a place and site the table lacks
}

inline int clamp(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Green plane of edge sensing at (y, x).
inline int edgeGreen(Layout l, const Image& im, int y, int x)
{
    const int H = im.H(), W = im.W();
    if (colourAt(l, y, x) == 1)
        return im.s(y, x);
    // The rule reads two samples away in all four directions. With H = 6 only rows 2 and 3
    // qualify.
    if (y >= 2 && y <= H - 3 && x >= 2 && x <= W - 3) {
        const int own = im.s(y, x);
        const int lapV = 2 * own - im.s(y - 2, x) - im.s(y + 2, x);
        const int lapH = 2 * own - im.s(y, x - 2) - im.s(y, x + 2);
        const int dV = std::abs(im.s(y - 1, x) - im.s(y + 1, x)) + std::abs(lapV);
        const int dH = std::abs(im.s(y, x - 1) - im.s(y, x + 1)) + std::abs(lapH);
        int g;
        // Strictly smaller, so a tie goes to the vertical pair. The shift of a negative Laplacian
        // rounds down: -3 >> 2 is -1.
        if (dH < dV)
            g = ((im.s(y, x - 1) + im.s(y, x + 1)) >> 1) + (lapH >> 2);
        else
            g = ((im.s(y - 1, x) + im.s(y + 1, x)) >> 1) + (lapV >> 2);
        return clamp(g);
    }
    const int y0 = y & ~1, x0 = x & ~1;
    int sum = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (colourAt(l, y0 + dy, x0 + dx) == 1)
                sum += im.s(y0 + dy, x0 + dx);
    return sum >> 1;
}

// Colour c (0 blue, 2 red) of edge sensing at (y, x).
inline int edgeColour(Layout l, const Image& im, int c, int y, int x)
{
    const int H = im.H(), W = im.W();
    if (colourAt(l, y, x) == c)
        return im.s(y, x);
    // Interpolates colour minus green rather than the colour itself; the green at (y, x) is added
    // back afterwards.
    auto d = [&](int yy, int xx) { return im.s(yy, xx) - edgeGreen(l, im, yy, xx); };
    const int g = edgeGreen(l, im, y, x);
    if (l != GB) {
        // Block whose top-left corner is a C sample with another one at (+2, +2).
        for (int yy = y - 1; yy <= y; ++yy)
            for (int xx = x - 1; xx <= x; ++xx) {
                // At most one of the four candidates has colour c. It needs partners both two rows
                // down and two columns right, even when only the horizontal pair is used, so a
                // site in the last row of that colour takes the fallback below.
                if (yy < 0 || xx < 0 || colourAt(l, yy, xx) != c || yy + 2 >= H || xx + 2 >= W)
                    continue;
                const int oy = y - yy, ox = x - xx;
                int v;
                if (oy == 0) v = g + ((d(yy, xx) + d(yy, xx + 2)) >> 1);
                else if (ox == 0) v = g + ((d(yy, xx) + d(yy + 2, xx)) >> 1);
                else v = g + ((d(yy, xx) + d(yy, xx + 2) + d(yy + 2, xx) + d(yy + 2, xx + 2)) >> 2);
                return clamp(v);
            }
    } else {
        // Block whose bottom-left corner is a C sample with another one at (-2, +2).
        for (int yy = y; yy <= y + 1; ++yy)
            for (int xx = x - 1; xx <= x; ++xx) {
                // Anchored at the bottom, so here the first row of colour c lacks its partner:
                // blue on row 0 would need row -2.
                if (yy >= H || xx < 0 || colourAt(l, yy, xx) != c || yy - 2 < 0 || xx + 2 >= W)
                    continue;
                const int oy = yy - y, ox = x - xx;
                int v;
                if (oy == 0) v = g + ((d(yy, xx) + d(yy, xx + 2)) >> 1);
                else if (ox == 0) v = g + ((d(yy, xx) + d(yy - 2, xx)) >> 1);
                else v = g + ((d(yy, xx) + d(yy, xx + 2) + d(yy - 2, xx) + d(yy - 2, xx + 2)) >> 2);
                return clamp(v);
            }
    }
    // No complete block around the pixel: copy the sample of colour c from its own 2x2 block, with
    // no green correction.
    const int y0 = y & ~1, x0 = x & ~1;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (colourAt(l, y0 + dy, x0 + dx) == c)
                return im.s(y0 + dy, x0 + dx);
    std::abort();
}

// mode: 0 nearest, 1 bilinear, anything else edge sensing.
inline Px pixel(Layout l, int mode, const Image& im, int y, int x)
{
    // Edge sensing needs a working height above 4, so h = 5 (H = 6) is the smallest that uses it.
    // Width is not tested here; narrow images reach the fallbacks inside edgeGreen() and
    // edgeColour().
    if (mode == 0 || (mode != 1 && im.H() <= 4))
        return nearest(l, im, y, x);
    if (mode == 1)
        return bilinear(l, im, y, x);
    return {edgeColour(l, im, 0, y, x), edgeGreen(l, im, y, x), edgeColour(l, im, 2, y, x)};
}

}  // namespace ref
