#include "WholePictureRead.h"

#include "BarAreas.h"
#include "LinearConfirm.h"
#include "ReadBudget.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// Lines past a linear symbol's last reading one that are blanked with it (the ends of
// its bars); at least as many are tried before its following ends.
constexpr int kEndLines = 6;
// A grey step of print on paper, not of noise.
constexpr int kStep = 48;

// Leaves new pixels unset: a picture's copy is written before it is read, and zeroing
// 33 MB first costs a stop's wait in page faults.
template <typename T> struct Unset : std::allocator<T> {
    template <typename U> struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    template <typename U> Unset(const Unset<U>&) {}
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... a) { ::new (static_cast<void*>(p)) U(std::forward<A>(a)...); }
};

struct Work {
    int w, h;
    std::vector<uint8_t, Unset<uint8_t>> px;
};

// A read's stop and budget, asked between its parts; once over, over for good. Each
// check ends a part: the longest one is kept.
class Limit {
public:
    explicit Limit(const WholePictureLimits& l) : m_l(l), m_start(now()), m_last(m_start) {}

    bool over()
    {
        if (m_end == WholePictureEnd::Read) {
            mark();
            if (m_l.stopped && m_l.stopped())
                m_end = WholePictureEnd::Stopped;
            else if (m_last - m_start >= m_l.budget)
                m_end = WholePictureEnd::OverBudget;
        }
        return m_end != WholePictureEnd::Read;
    }
    WholePictureEnd end() const { return m_end; }

    // The read's end: its last part counted.
    void report(WholePictureReport& r)
    {
        if (m_end == WholePictureEnd::Read)
            mark();
        r.end = m_end;
        r.time = m_last - m_start;
        r.longestPart = m_longest;
        r.checks = m_checks;
    }

private:
    std::chrono::microseconds now() const
    {
        if (m_l.clock)
            return m_l.clock();
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_nsec / 1000);
    }

    void mark()
    {
        const std::chrono::microseconds t = now();
        m_longest = std::max(m_longest, t - m_last);
        m_last = t;
        ++m_checks;
    }

    const WholePictureLimits& m_l;
    std::chrono::microseconds m_start, m_last, m_longest{0};
    int m_checks = 0;
    WholePictureEnd m_end = WholePictureEnd::Read;
};

// A line of the picture across a linear symbol's bars: `c` across, from `s` to `e`
// along it.
struct Line {
    int c, s, e;
};

// Rows (along x) or columns (along y).
struct LinearFrame {
    bool rows;
    int along(const ZXing::PointI& q) const { return rows ? q.x : q.y; }
    int across(const ZXing::PointI& q) const { return rows ? q.y : q.x; }
    Line line(const ZXing::PointI& a, const ZXing::PointI& b) const
    {
        return {across(a), std::min(along(a), along(b)), std::max(along(a), along(b))};
    }
    ZXing::PointI point(int al, int ac) const { return rows ? ZXing::PointI{al, ac} : ZXing::PointI{ac, al}; }
};

// A convex quadrilateral of the picture, corners in order.
struct Quad {
    double x[4], y[4];
    double left() const { return *std::min_element(x, x + 4); }
    double right() const { return *std::max_element(x, x + 4); }
    double top() const { return *std::min_element(y, y + 4); }
    double bottom() const { return *std::max_element(y, y + 4); }
};

// The paper a symbol is printed on: the light grey of its spaces and quiet zones in
// the box about its area `q` (white paint on grey paper, or grey about a white label,
// would make a step in a neighbour's quiet zone).
uint8_t paperOf(const Work& work, const Quad& q)
{
    const double l = std::max(0.0, q.left()), r = std::min(work.w - 1.0, q.right());
    const double t = std::max(0.0, q.top()), b = std::min(work.h - 1.0, q.bottom());
    if (!(l <= r && t <= b))
        return 255;
    constexpr int kSamples = 32;
    std::vector<uint8_t> grey;
    grey.reserve(kSamples * kSamples);
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
            grey.push_back(work.px[std::size_t(t + (b - t) * (j + 0.5) / kSamples) * std::size_t(work.w)
                                   + std::size_t(l + (r - l) * (i + 0.5) / kSamples)]);
    // Above the print, which covers about half of a symbol.
    auto at = grey.begin() + long(grey.size() * 4 / 5);
    std::nth_element(grey.begin(), at, grey.end());
    return *at;
}

// Paints a convex quadrilateral with grey `paper`.
void blank(Work& work, const Quad& q, uint8_t paper)
{
    const double top = q.top(), bottom = q.bottom();
    if (!(bottom >= 0 && top <= work.h - 1.0))
        return; // outside the picture (or not a number)
    const int row0 = int(std::max(0.0, std::floor(top))), row1 = int(std::min(work.h - 1.0, std::ceil(bottom)));
    for (int row = row0; row <= row1; ++row) {
        double lo = 1e18, hi = -1e18;
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            if ((q.y[k] - row) * (q.y[n] - row) > 0)
                continue; // the edge does not meet this row
            const double t = q.y[n] == q.y[k] ? 0 : (row - q.y[k]) / (q.y[n] - q.y[k]);
            const double xk = q.x[k] + t * (q.x[n] - q.x[k]);
            lo = std::min({lo, xk, q.y[n] == q.y[k] ? q.x[n] : xk});
            hi = std::max({hi, xk, q.y[n] == q.y[k] ? q.x[n] : xk});
        }
        if (!(lo <= hi) || hi < 0 || lo > work.w - 1.0)
            continue;
        const int x0 = int(std::max(0.0, std::floor(lo))), x1 = int(std::min(work.w - 1.0, std::ceil(hi)));
        if (x0 <= x1)
            std::memset(work.px.data() + std::size_t(row) * work.w + x0, paper, std::size_t(x1 - x0 + 1));
    }
}

// Single lines of the picture, each read on its own as a picture one pixel high, for
// one symbol at most: the decoder never has two results to merge.
class LineReader {
public:
    LineReader(const Work& work, const LinearFrame& f, ZXing::BarcodeFormat format, Limit& limit)
        : m_work(work), m_limit(limit), m_f(f), m_alongLength(f.rows ? work.w : work.h), m_acrossLength(f.rows ? work.h : work.w),
          m_line(static_cast<std::size_t>(m_alongLength))
    {
        m_hints.setFormats(format);
        m_hints.setTryHarder(true);
        m_hints.setTryRotate(false);
        m_hints.setTryDownscale(false);
        m_hints.setMinLineCount(1);
        m_hints.setMaxNumberOfSymbols(1);
    }

    int acrossLength() const { return m_acrossLength; }

    // Line `c` read from `l.s - margin` to `l.e + margin`: true when it reads the
    // symbol of `bytes` there, sharing at least half of the shorter of its span and
    // `l`'s; `l` then its reading.
    bool read(int c, Line& l, int margin, const ZXing::ByteArray& bytes)
    {
        // A symbol as long as the picture is followed over thousands of lines.
        if (c < 0 || c >= m_acrossLength || (++m_reads % kLinesChecked == 0 && m_limit.over()) || m_limit.end() != WholePictureEnd::Read)
            return false;
        const int a0 = std::max(0, l.s - margin), a1 = std::min(m_alongLength, l.e + margin + 1);
        if (a1 - a0 < 8)
            return false;
        const std::size_t w = std::size_t(m_work.w);
        if (m_f.rows)
            std::memcpy(m_line.data(), m_work.px.data() + std::size_t(c) * w + a0, std::size_t(a1 - a0));
        else
            for (int a = a0; a < a1; ++a)
                m_line[std::size_t(a - a0)] = m_work.px[std::size_t(a) * w + std::size_t(c)];
        const ZXing::Results res =
            ZXing::ReadBarcodes(ZXing::ImageView(m_line.data(), a1 - a0, 1, ZXing::ImageFormat::Lum, a1 - a0), m_hints);
        if (res.empty() || res.front().bytes() != bytes)
            return false;
        const ZXing::Position q = res.front().position();
        const int s = a0 + std::min(q[0].x, q[1].x), e = a0 + std::max(q[0].x, q[1].x);
        if (2 * (std::min(e, l.e) - std::max(s, l.s)) < std::min(e - s, l.e - l.s))
            return false; // a twin beside it
        l = {c, s, e};
        return true;
    }

private:
    static constexpr int kLinesChecked = 32;

    const Work& m_work;
    Limit& m_limit;
    int m_reads = 0;
    LinearFrame m_f;
    int m_alongLength, m_acrossLength;
    std::vector<uint8_t> m_line;
    ZXing::DecodeHints m_hints;
};

// Grey steps of print along line `l` (clipped to the picture).
int steps(const Work& work, const LinearFrame& f, const Line& l)
{
    const int length = f.rows ? work.w : work.h;
    const int a0 = std::max(0, l.s), a1 = std::min(length - 1, l.e);
    if ((f.rows ? work.h : work.w) <= l.c || l.c < 0)
        return 0;
    const std::size_t w = std::size_t(work.w);
    const auto at = [&](int a) {
        return int(f.rows ? work.px[std::size_t(l.c) * w + std::size_t(a)] : work.px[std::size_t(a) * w + std::size_t(l.c)]);
    };
    int n = 0;
    for (int a = a0; a < a1; ++a)
        n += std::abs(at(a + 1) - at(a)) >= kStep;
    return n;
}

// How far from `from` (past a few pixels of the symbol's own edge) line `c` stays free of
// print in direction `dir`, up to `most` pixels.
int lightRun(const Work& work, const LinearFrame& f, int c, int from, int dir, int most)
{
    const int length = f.rows ? work.w : work.h;
    if (c < 0 || c >= (f.rows ? work.h : work.w))
        return most;
    const auto at = [&](int a) {
        return int(f.rows ? work.px[std::size_t(c) * work.w + std::size_t(a)] : work.px[std::size_t(a) * work.w + std::size_t(c)]);
    };
    constexpr int kOwnEdge = 3;
    for (int d = kOwnEdge; d <= most; ++d) {
        const int a = from + dir * d, b = a - dir;
        if (a < 0 || a >= length || b < 0 || b >= length)
            return most;
        if (std::abs(at(a) - at(b)) >= kStep)
            return d - 2;
    }
    return most;
}

// Lines at a symbol's end may read another symbol that its middle does not (a tilted
// one's lines crossing part of its bars, a part of an Interleaved 2 of 5 read as a
// shorter one): the middle lines across its bars, from `first` to `last`, are read as
// the reader reads a label, its quiet zones about it. What they read over at least
// half of the symbol's span replaces `found`. Then, with room for one twice as long each
// side (the bars it may have beyond the span, white paper past them), one holding the
// symbol's span replaces it. `widen` gets how far the ends of what
// replaced it lie beyond the symbol's (before, after).
void confirm(const Work& work, const LinearFrame& f, const Line& first, const Line& last, int formats, ZXing::Result& found,
             int (&widen)[2])
{
    constexpr int kBand = 8; // lines each side of the middle
    widen[0] = widen[1] = 0;
    const int mid = (first.c + last.c) / 2;
    const int s = (first.s + last.s) / 2, e = (first.e + last.e) / 2;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(formats)));
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    const int length = f.rows ? work.w : work.h, across = f.rows ? work.h : work.w;
    if (mid < 0 || mid >= across)
        return;
    const auto at = [&](int a, int c) {
        return f.rows ? work.px[std::size_t(c) * work.w + std::size_t(a)] : work.px[std::size_t(a) * work.w + std::size_t(c)];
    };
    // The bars on the middle line: on from the symbol's ends while steps are less than a
    // quiet zone apart.
    const int gap = std::max(8, (e - s) / 12);
    int b0 = std::max(0, s), b1 = std::min(length - 1, e);
    for (int a = b0 - 1; a >= 0 && b0 - a <= gap && a >= s - (e - s); --a)
        if (std::abs(at(a + 1, mid) - at(a, mid)) >= kStep)
            b0 = a;
    for (int a = b1 + 1; a < length && a - b1 <= gap && a <= e + (e - s); ++a)
        if (std::abs(at(a, mid) - at(a - 1, mid)) >= kStep)
            b1 = a;
    std::vector<uint8_t> band;
    // The band's read over `room` each side (with `paper`, white beyond the bars): its
    // span when valid and not `found`.
    const auto readBand = [&](int room, bool paper, ZXing::Result& out, int& rs, int& re) {
        const int a0 = std::max(0, s - room), a1 = std::min(length, e + room + 1);
        const int c0 = std::max(0, mid - kBand), c1 = std::min(across, mid + kBand + 1);
        if (a1 - a0 < 16 || c1 - c0 < 4)
            return false;
        band.resize(std::size_t(a1 - a0) * std::size_t(c1 - c0));
        for (int c = c0; c < c1; ++c)
            for (int a = a0; a < a1; ++a)
                band[std::size_t(c - c0) * std::size_t(a1 - a0) + std::size_t(a - a0)] =
                    paper && (a < b0 - 4 || a > b1 + 4) ? 255 : at(a, c);
        ZXing::Results res =
            ZXing::ReadBarcodes(ZXing::ImageView(band.data(), a1 - a0, c1 - c0, ZXing::ImageFormat::Lum, a1 - a0), hints);
        if (res.empty() || !res.front().isValid()
            || (res.front().format() == found.format() && res.front().bytes() == found.bytes()))
            return false;
        rs = 1 << 30;
        re = -1;
        for (const auto& q : res.front().position()) {
            rs = std::min(rs, a0 + q.x);
            re = std::max(re, a0 + q.x);
        }
        out = std::move(res.front());
        return true;
    };
    ZXing::Result other;
    int rs = 0, re = 0;
    const bool near = readBand(4 + (e - s) / 8, false, other, rs, re);
    if (!(near && 2 * (std::min(e, re) - std::max(s, rs)) >= e - s)
        && !(readBand(4 + (e - s), true, other, rs, re) && rs <= s + 2 && re >= e - 2 && re - rs > e - s + 8))
        return; // a symbol beside it, or none other
    found = std::move(other);
    widen[0] = std::max(0, s - rs);
    widen[1] = std::max(0, re - e);
}

// A linear symbol a tile's read found, followed line by line across its bars from its
// first reading line to the first and last lines that read it, then on as far as the
// lines still cross its bars: those two lines become its points (0 and 1 on the
// first, in reading direction), and its middle lines confirm what it reads. Returns
// the area to blank: its lines, kEndLines more (and along a tilt as far as its bars
// reach) and its quiet zones.
Quad followAcross(const Work& work, int formats, ZXing::Result& found, Limit& limit)
{
    const ZXing::Position p = found.position();
    const int dx = std::abs(p[1].x - p[0].x) + std::abs(p[2].x - p[3].x);
    const int dy = std::abs(p[1].y - p[0].y) + std::abs(p[2].y - p[3].y);
    const LinearFrame f{dx >= dy};
    LineReader reader(work, f, found.format(), limit);
    const int c0 = std::max(0, std::min(reader.acrossLength() - 1, f.across(p[0])));
    Line lo = f.line(p[0], p[1]);
    lo.c = c0;
    Line hi = lo;
    // Lines of a worn or blurred symbol may fail between reading ones.
    const int gap = std::max(kEndLines, (lo.e - lo.s) / 8);
    bool read = false;
    // Its bars end where a few lines in a row have no print (a twin a quiet zone
    // beyond them is another symbol).
    constexpr int kBlankLines = 3;
    const auto follow = [&](Line& end, int step) {
        Line cur = end;
        const int barSteps = std::max(8, steps(work, f, cur));
        for (int c = end.c + step, missed = 0, blank = 0; c >= 0 && c < reader.acrossLength() && missed < gap && blank < kBlankLines;
             c += step) {
            Line l = cur;
            // Its quiet zones and a drift for a tilted symbol.
            if (reader.read(c, l, (l.e - l.s) / 6 + 8, found.bytes())) {
                end = cur = l;
                missed = blank = 0;
                read = true;
            } else {
                ++missed;
                blank = steps(work, f, {c, cur.s, cur.e}) * 8 < barSteps ? blank + 1 : 0;
            }
        }
    };
    // The decoder's line may be off by one where it read a smaller scale.
    Line start = lo;
    if (reader.read(c0, start, (lo.e - lo.s) / 6 + 8, found.bytes()))
        lo = hi = start;
    follow(lo, -1);
    follow(hi, 1);
    if (!read) {
        // Not one line read it alone: blank where the decoder read it.
        for (const auto& q : p) {
            lo.c = std::min(lo.c, f.across(q));
            hi.c = std::max(hi.c, f.across(q));
            lo.s = hi.s = std::min(lo.s, f.along(q));
            lo.e = hi.e = std::max(lo.e, f.along(q));
        }
    }
    // The drift of its bars along each line across, where its lines are far enough
    // apart to tell it.
    const double tilt = hi.c - lo.c >= 8 ? std::max(-0.5, std::min(0.5, double(hi.s - lo.s) / (hi.c - lo.c))) : 0.0;
    const int length = std::max(lo.e - lo.s, hi.e - hi.s);
    // Its bars go on past the lines that read it as long as the lines across them
    // still cross bars (a quarter of the steps of a reading line).
    const int least = std::max(4, std::min(steps(work, f, lo), steps(work, f, hi)) / 4);
    const auto barred = [&](const Line& from, int step) {
        int n = 0;
        for (; n < length; ++n) {
            if (n % 64 == 63 && limit.over())
                break;
            const int d = (n + 1) * step;
            const Line l{from.c + d, int(std::lround(from.s + tilt * d)), int(std::lround(from.e + tilt * d))};
            if (l.c < 0 || l.c >= reader.acrossLength() || steps(work, f, l) < least)
                break;
        }
        return n;
    };
    const int above = barred(lo, -1), below = barred(hi, 1);
    // Its points: the lines across its bars, which the lines that read it alone may
    // fall short of (a line read on its own is thresholded on its own).
    const bool forward = f.along(p[1]) >= f.along(p[0]);
    const auto shifted = [&](const Line& l, int d) {
        return Line{l.c + d, int(std::lround(l.s + tilt * d)), int(std::lround(l.e + tilt * d))};
    };
    Line first = shifted(lo, -above), last = shifted(hi, below);
    int widen[2];
    confirm(work, f, first, last, formats, found, widen);
    for (Line* l : {&first, &last, &lo, &hi}) {
        l->s -= widen[0];
        l->e += widen[1];
    }
    found.setPosition({f.point(forward ? first.s : first.e, first.c), f.point(forward ? first.e : first.s, first.c),
                       f.point(forward ? last.e : last.s, last.c), f.point(forward ? last.s : last.e, last.c)});
    const double tilted = std::abs(tilt) * length;
    const double before = kEndLines + std::max(tilted, double(above));
    const double after = kEndLines + std::max(tilted, double(below));
    // Its quiet zones, up to the print beside it (a code a quiet zone away keeps its bars).
    const int quiet = 2 + length / 10;
    const int mid = (lo.c + hi.c) / 2;
    const Line middle = shifted(lo, mid - lo.c);
    int quietS = quiet, quietE = quiet;
    for (const Line& l : {lo, middle, hi}) {
        quietS = std::min(quietS, lightRun(work, f, l.c, l.s, -1, quiet));
        quietE = std::min(quietE, lightRun(work, f, l.c, l.e, 1, quiet));
    }
    const double corners[4][2] = {{lo.s - quietS - tilt * before, lo.c - before},
                                  {lo.e + quietE - tilt * before, lo.c - before},
                                  {hi.e + quietE + tilt * after, hi.c + after},
                                  {hi.s - quietS + tilt * after, hi.c + after}};
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.x[k] = f.rows ? corners[k][0] : corners[k][1];
        q.y[k] = f.rows ? corners[k][1] : corners[k][0];
    }
    return q;
}

// A matrix symbol's corners widened by its quiet zone.
Quad matrixArea(const ZXing::Position& p)
{
    double cx = 0, cy = 0;
    for (const auto& c : p) {
        cx += c.x / 4.0;
        cy += c.y / 4.0;
    }
    Quad q;
    for (int k = 0; k < 4; ++k) {
        const double dx = p[k].x - cx, dy = p[k].y - cy, r = std::hypot(dx, dy);
        const double grow = r > 0 ? (0.15 * r + 3) / r : 0;
        q.x[k] = p[k].x + dx * grow;
        q.y[k] = p[k].y + dy * grow;
    }
    return q;
}

bool overlap(const Quad& a, const Quad& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool isMatrix(ZXing::BarcodeFormat f) { return (int(f) & int(ZXing::BarcodeFormat::MatrixCodes)) != 0; }

// Pixels of the picture where its grey steps: counted per cell, summed over areas.
class EdgeMap {
public:
    static constexpr int kCell = 16;
    struct Box {
        int x0, y0, x1, y1;
    };

    // Counted 256 rows at a time while `limit` is not over.
    EdgeMap(const Work& work, Limit& limit)
        : m_cw((work.w + kCell - 1) / kCell), m_ch((work.h + kCell - 1) / kCell), m_cells(std::size_t(m_cw) * std::size_t(m_ch), 0)
    {
        for (int y = 0; y + 1 < work.h; ++y) {
            if (y % 256 == 0 && limit.over())
                break;
            const uint8_t* row = work.px.data() + std::size_t(y) * work.w;
            const uint8_t* below = row + work.w;
            uint32_t* cellRow = m_cells.data() + std::size_t(y / kCell) * m_cw;
            for (int x = 0; x + 1 < work.w; ++x)
                if (std::abs(row[x + 1] - row[x]) >= kStep || std::abs(below[x] - row[x]) >= kStep)
                    ++cellRow[x / kCell];
        }
        sum();
    }

    // Leaves out the cells inside the boxes `done` and those of too few steps to hold print.
    void settle(const std::vector<Box>& done)
    {
        for (const Box& b : done)
            for (int cy = (b.y0 + kCell - 1) / kCell; cy < std::min(m_ch, b.y1 / kCell); ++cy)
                for (int cx = (b.x0 + kCell - 1) / kCell; cx < std::min(m_cw, b.x1 / kCell); ++cx)
                    m_cells[std::size_t(cy) * m_cw + cx] = 0;
        for (auto& c : m_cells)
            c = c < kBusyCell ? 0 : c;
        sum();
    }

    std::size_t cells() const { return m_cells.size(); }

    // Marks the cells inside [x0, x1) x [y0, y1) in `covered` (a flag a cell).
    void cover(std::vector<uint8_t>& covered, int x0, int y0, int x1, int y1) const
    {
        for (int cy = (y0 + kCell - 1) / kCell; cy < std::min(m_ch, y1 / kCell + (y1 >= m_ch * kCell - kCell)); ++cy)
            for (int cx = (x0 + kCell - 1) / kCell; cx < std::min(m_cw, x1 / kCell + (x1 >= m_cw * kCell - kCell)); ++cx)
                covered[std::size_t(cy) * m_cw + cx] = 1;
    }

    // The share of the steps left in the cells that `covered` marks (1 without steps).
    double share(const std::vector<uint8_t>& covered) const
    {
        uint64_t all = 0, in = 0;
        for (std::size_t k = 0; k < m_cells.size(); ++k) {
            all += m_cells[k];
            in += covered[k] ? m_cells[k] : 0;
        }
        return all ? double(in) / double(all) : 1.0;
    }

    // The steps in the cells that the area [x0, x1) x [y0, y1) meets.
    uint64_t count(int x0, int y0, int x1, int y1) const
    {
        const int a = x0 / kCell, b = y0 / kCell, c = std::min(m_cw, (x1 + kCell - 1) / kCell),
                  d = std::min(m_ch, (y1 + kCell - 1) / kCell);
        return at(c, d) - at(a, d) - at(c, b) + at(a, b);
    }

    // Areas of print: cells of at least kBusyCell steps at most kReach apart, as boxes
    // in pixels [x0, x1) x [y0, y1), leftmost first. None where more than kMaxAreas
    // (print all over: the tiles read it).
    std::vector<Box> clusters(int width, int height) const
    {
        std::vector<Box> out;
        std::vector<uint8_t> seen(std::size_t(m_cw) * std::size_t(m_ch), 0);
        std::vector<int> stack;
        for (int start = 0; start < m_cw * m_ch; ++start) {
            if (seen[std::size_t(start)] || cell(start % m_cw, start / m_cw) < kBusyCell)
                continue;
            seen[std::size_t(start)] = 1;
            stack.assign(1, start);
            Box b{start % m_cw, start / m_cw, start % m_cw, start / m_cw};
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                const int cx = k % m_cw, cy = k / m_cw;
                b = {std::min(b.x0, cx), std::min(b.y0, cy), std::max(b.x1, cx), std::max(b.y1, cy)};
                for (int dy = -kReach; dy <= kReach; ++dy)
                    for (int dx = -kReach; dx <= kReach; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= m_cw || ny >= m_ch)
                            continue;
                        const std::size_t n = std::size_t(ny) * std::size_t(m_cw) + std::size_t(nx);
                        if (!seen[n] && cell(nx, ny) >= kBusyCell) {
                            seen[n] = 1;
                            stack.push_back(int(n));
                        }
                    }
            }
            out.push_back({b.x0 * kCell, b.y0 * kCell, std::min(width, (b.x1 + 1) * kCell), std::min(height, (b.y1 + 1) * kCell)});
            if (out.size() > kMaxAreas)
                return {};
        }
        // Boxes that meet (the parts of one label about a turned symbol) are one.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < out.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < out.size() && !merged; ++j) {
                    Box& a = out[i];
                    const Box& b = out[j];
                    if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                        a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                        out.erase(out.begin() + long(j));
                        merged = true;
                    }
                }
        }
        std::stable_sort(out.begin(), out.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
        return out;
    }

    // Areas of dense print inside `within` (a symbol's cells, not a label's edge or a
    // line of text): cells of at least kDenseCell steps next to each other, as boxes in
    // pixels; at most kMaxAreas.
    std::vector<Box> dense(const Box& within, int width, int height) const
    {
        std::vector<Box> out;
        const int cx0 = std::max(0, within.x0 / kCell), cy0 = std::max(0, within.y0 / kCell);
        const int cx1 = std::min(m_cw, (within.x1 + kCell - 1) / kCell), cy1 = std::min(m_ch, (within.y1 + kCell - 1) / kCell);
        if (cx1 <= cx0 || cy1 <= cy0)
            return out;
        const int bw = cx1 - cx0;
        std::vector<uint8_t> seen(std::size_t(bw) * std::size_t(cy1 - cy0), 0);
        std::vector<int> stack;
        for (int start = 0; start < int(seen.size()); ++start) {
            const int sx = cx0 + start % bw, sy = cy0 + start / bw;
            if (seen[std::size_t(start)] || cell(sx, sy) < kDenseCell)
                continue;
            seen[std::size_t(start)] = 1;
            stack.assign(1, start);
            Box b{sx, sy, sx, sy};
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                const int x = cx0 + k % bw, y = cy0 + k / bw;
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < cx0 || ny < cy0 || nx >= cx1 || ny >= cy1)
                            continue;
                        const std::size_t n = std::size_t(ny - cy0) * std::size_t(bw) + std::size_t(nx - cx0);
                        if (!seen[n] && cell(nx, ny) >= kDenseCell) {
                            seen[n] = 1;
                            stack.push_back(int(n));
                        }
                    }
            }
            if (b.x1 > b.x0 || b.y1 > b.y0) // a cell alone is no symbol
                out.push_back({b.x0 * kCell, b.y0 * kCell, std::min(width, (b.x1 + 1) * kCell), std::min(height, (b.y1 + 1) * kCell)});
            if (out.size() >= kMaxAreas)
                break;
        }
        return out;
    }

private:
    static constexpr uint32_t kBusyCell = 12;
    // Steps of a cell inside a symbol: more than an edge across it has (16 or 32).
    static constexpr uint32_t kDenseCell = 40;
    // Cells this far apart belong to one area (a label about its symbol).
    static constexpr int kReach = 2;
    static constexpr std::size_t kMaxAreas = 256;

    void sum()
    {
        m_sum.assign(std::size_t(m_cw + 1) * std::size_t(m_ch + 1), 0);
        for (int cy = 0; cy < m_ch; ++cy)
            for (int cx = 0; cx < m_cw; ++cx)
                at(cx + 1, cy + 1) = m_cells[std::size_t(cy) * m_cw + cx] + at(cx, cy + 1) + at(cx + 1, cy) - at(cx, cy);
    }
    uint32_t cell(int cx, int cy) const { return m_cells[std::size_t(cy) * m_cw + cx]; }
    uint64_t& at(int cx, int cy) { return m_sum[std::size_t(cy) * std::size_t(m_cw + 1) + std::size_t(cx)]; }
    uint64_t at(int cx, int cy) const { return m_sum[std::size_t(cy) * std::size_t(m_cw + 1) + std::size_t(cx)]; }

    int m_cw, m_ch;
    std::vector<uint32_t> m_cells;
    std::vector<uint64_t> m_sum;
};

// Starts of tiles of `tile` pixels every `step` along a side of `length`, the last one
// at its end.
std::vector<int> tileStarts(int length, int tile, int step)
{
    std::vector<int> out;
    for (int s = 0;; s += step) {
        if (s + tile >= length) {
            out.push_back(std::max(0, length - tile));
            break;
        }
        out.push_back(s);
    }
    return out;
}

// `work` black and white at `quarters` quarters of the way from its print (its darkest
// pixels) to its paper (its lightest) into `out`.
void thresholded(const Work& work, int quarters, std::vector<uint8_t>& out)
{
    std::size_t count[256] = {};
    for (const uint8_t g : work.px)
        ++count[g];
    const std::size_t tail = work.px.size() / 50;
    int dark = 0, light = 255;
    for (std::size_t n = 0; dark < 255 && (n += count[dark]) <= tail;)
        ++dark;
    for (std::size_t n = 0; light > 0 && (n += count[light]) <= tail;)
        --light;
    const int level = dark + (light - dark) * quarters / 4;
    out.resize(work.px.size());
    for (std::size_t k = 0; k < work.px.size(); ++k)
        out[k] = work.px[k] < level ? 0 : 255;
}

// `work` shrunk `k` times each way (each pixel the mean of k x k) into `out`, rows of
// work.w / k pixels; `limit` asked every few rows (once over, the rest is left unset).
void shrink(const Work& work, int k, std::vector<uint8_t>& out, Limit& limit)
{
    const int w = work.w / k, h = work.h / k;
    out.assign(std::size_t(w) * std::size_t(h), 0);
    std::vector<uint32_t> sum(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        if (y % 32 == 0 && limit.over())
            return;
        std::fill(sum.begin(), sum.end(), 0);
        for (int j = 0; j < k; ++j) {
            const uint8_t* row = work.px.data() + std::size_t(y * k + j) * std::size_t(work.w);
            for (int x = 0; x < w; ++x, row += k)
                for (int i = 0; i < k; ++i)
                    sum[std::size_t(x)] += row[i];
        }
        for (int x = 0; x < w; ++x)
            out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = uint8_t(sum[std::size_t(x)] / uint32_t(k * k));
    }
}

// Tiles of this edge (and half as far apart) are read first, then twice as large ones up
// to the whole picture: every symbol lies whole in a tile of at least twice its size.
constexpr int kFirstTile = 480;
// Tiles up to this side are read on other thresholds too where the first reads nothing.
constexpr int kRethreshold = 2 * kFirstTile;
// The largest side a matrix read of a tile has (larger tiles are shrunk to it).
constexpr int kMatrixSide = 1024;
// Grey steps in a tile below which it holds no symbol.
constexpr uint64_t kBusyTile = 96;
// Up to this many tiles of print at one size are read in their order (leftmost first).
constexpr std::size_t kPlainTiles = 6;
// Boxes about code-like areas read before such tiles.
constexpr std::size_t kCodeLikeBoxes = 32;
// Reads of one tile that find nothing new (a symbol found before, or cut by the
// tile's edge) before the tile is left.
constexpr int kRereads = 8;

// Bar areas turned at least this many degrees off the rows and columns are read
// straightened (the rows and columns of a symbol turned less cross all its bars).
constexpr double kOffAxis = 10.0;
// The most bar areas a picture's read looks at, the largest first; and the largest
// straightened copy of one (a symbol larger than that lies along rows or columns
// well enough to read, or is shrunk).
constexpr int kMostBarAreas = 48;
constexpr std::size_t kMaxStraightened = std::size_t(1) << 22;

// A linear symbol read in a straightened copy of a bar area: its reading and the
// area to blank, in the picture's pixels.
struct Turned {
    ZXing::Result result;
    Quad area;
};

// The linear symbols of `formats` in bar area `a` of `work`, read in a copy of it
// with its bars upright as the tiles are read (one symbol at a time, followed across
// its bars and blanked from the copy), up to `most`.
std::vector<Turned> readTurned(const Work& work, const BarArea& a, int formats, Limit& limit, DecodeBound& bound,
                               int most)
{
    std::vector<Turned> out;
    Straightened s;
    BarArea wide = a;
    // Its quiet zones, and the ends of bars past the cells found.
    wide.length += 32 + a.length / 3;
    wide.height += 32;
    if (!straighten(work.px.data(), work.w, work.h, work.w, wide, 0, kMaxStraightened, s))
        return out;
    Work copy{s.w, s.h, {}};
    copy.px.assign(s.px.begin(), s.px.end());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(formats)));
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    for (int k = 0; k < most && !limit.over(); ++k) {
        ZXing::Results res = readBounded(copy.px.data(), copy.w, copy.h, copy.w, formats, hints, bound);
        if (res.empty() || !res.front().isValid())
            break;
        ZXing::Result r = std::move(res.front());
        const Quad q = followAcross(copy, formats, r, limit);
        blank(copy, q, paperOf(copy, q));
        ZXing::Position p = r.position();
        for (auto& c : p) {
            double x, y;
            s.toPicture(c.x, c.y, x, y);
            c = {int(std::lround(x)), int(std::lround(y))};
        }
        r.setPosition(p);
        Quad area;
        for (int c = 0; c < 4; ++c)
            s.toPicture(q.x[c], q.y[c], area.x[c], area.y[c]);
        out.push_back({std::move(r), area});
    }
    return out;
}

} // namespace

ZXing::Results readWholePicture(const uint8_t* gray, int width, int height, int stride, int formats,
                                const WholePictureWanted& wanted, const WholePictureLimits& limits, WholePictureEnd* end)
{
    WholePictureReport report;
    ZXing::Results out = readWholePicture(gray, width, height, stride, formats, wanted, limits, &report);
    if (end)
        *end = report.end;
    return out;
}

ZXing::Results readWholePicture(const uint8_t* gray, int width, int height, int stride, int formats,
                                const WholePictureWanted& wanted, const WholePictureLimits& limits, WholePictureReport* report)
{
    ZXing::Results out;
    Limit limit(limits);
    DecodeBound bound;
    bound.over = [&limit] { return limit.over(); };
    // The cells of print (of the edge map) that a part read with every format asked.
    std::vector<uint8_t> covered;
    double share = 0; // of the print read, once known
    struct Ended {
        Limit& limit;
        const DecodeBound& bound;
        const double& share;
        WholePictureReport* report;
        ~Ended()
        {
            if (!report)
                return;
            *report = {};
            limit.report(*report);
            report->formatsLeftOut = bound.leftOut;
            if (report->cut())
                report->printRead = share;
        }
    } ended{limit, bound, share, report};
    if (!gray || width < 1 || height < 1 || stride < width)
        return out;
    // Not Micro QR: the decoder's Micro QR detector asserts on some pictures (a corner
    // of a finder pattern from a line fitted to too few points), whatever the options.
    const int readable = formats & (int(ZXing::BarcodeFormat::MatrixCodes) | int(ZXing::BarcodeFormat::LinearCodes))
        & ~int(ZXing::BarcodeFormat::MicroQRCode);
    const int matrixFormats = readable & int(ZXing::BarcodeFormat::MatrixCodes);
    const int linearFormats = readable & int(ZXing::BarcodeFormat::LinearCodes);
    const int wantLinear = std::min(wanted.linear, kWholePictureMaxCodes);
    const int wantMatrix = std::min(wanted.matrix, kWholePictureMaxCodes);
    if (!readable || (wantLinear <= 0 && wantMatrix <= 0))
        return out;
    Work work{width, height, {}};
    work.px.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // (The copy's first touch of each page is part of its cost.)
        if (y % 64 == 0 && limit.over())
            return out;
        std::memcpy(work.px.data() + std::size_t(y) * width, gray + std::size_t(y) * stride, std::size_t(width));
    }
    // Counted once the turned bars are read and blanked (below); the tiles' reads mark
    // the cells they covered.
    EdgeMap edges(Work{0, 0, {}}, limit);

    struct Found {
        Quad area;
        std::size_t index;
    };
    std::vector<Found> found;
    int linear = 0, matrix = 0;
    const auto asked = [&] {
        return (linear < wantLinear ? linearFormats : 0) | (matrix < wantMatrix ? matrixFormats : 0);
    };
    // One tile read for one symbol at a time, blanked once found, until it reads nothing
    // new: a symbol read twice (a remnant of one blanked) is not counted again.
    // A tile's copy, read for one symbol at a time until it reads nothing new. A symbol
    // found is blanked from the picture and the copy; one read twice (a remnant of one
    // blanked) is not counted again; a linear one that the tile's edge cuts (a part
    // of a longer one may read as a shorter one) is blanked from the copy alone: a tile
    // it lies in whole reads it.
    Work copy{0, 0, {}};
    std::vector<std::pair<Quad, uint8_t>> cuts; // and their paper
    const auto refresh = [&](int x0, int y0) {
        for (int y = 0; y < copy.h; ++y)
            if (y % 128 == 0 && limit.over())
                return; // nothing more is read
            else
                std::memcpy(copy.px.data() + std::size_t(y) * copy.w, work.px.data() + std::size_t(y0 + y) * width + x0,
                        std::size_t(copy.w));
        for (const auto& c : cuts)
            blank(copy, c.first, c.second);
    };
    std::vector<uint8_t> levels;
    const auto readTile = [&](int x0, int y0, int w, int h, bool whole, bool box) {
        const std::size_t before = out.size();
        const int crowdedBefore = bound.crowded;
        // The whole picture is read in place: no edge cuts a symbol there.
        Work& tile = whole ? work : copy;
        cuts.clear();
        if (!whole) {
            copy.w = w;
            copy.h = h;
            copy.px.resize(std::size_t(w) * std::size_t(h));
            refresh(x0, y0);
        }
        for (int again = 0; again < kRereads && asked() && int(out.size()) < kWholePictureMaxCodes && !limit.over();) {
            ZXing::DecodeHints hints;
            hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(asked())));
            hints.setTryRotate(true);
            hints.setTryDownscale(whole);
            hints.setTryHarder(true);
            hints.setMaxNumberOfSymbols(1);
            // The matrix detectors miss a blurred, turned symbol on some thresholds of
            // its pixels (by where the local one's blocks fall): a tile that reads
            // nothing is read again on the others. A box about print that has read
            // nothing is read on two more, between its print and its paper: a label on a
            // grey frame (a dark frame read as print) or print on grey paper.
            ZXing::Results res;
            const ZXing::Binarizer binarizers[] = {ZXing::Binarizer::LocalAverage, ZXing::Binarizer::GlobalHistogram,
                                                   ZXing::Binarizer::FixedThreshold};
            // A large tile is for large symbols: its linear ones are read on its rows, its
            // matrix ones in a copy shrunk to kMatrixSide (a matrix symbol that only such a
            // tile holds has modules of many pixels), so no read takes long.
            const int lin = asked() & linearFormats, mat = asked() & matrixFormats;
            if (std::max(w, h) > kMatrixSide) {
                if (limit.over())
                    return out.size() - before;
                if (lin) {
                    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(lin)));
                    hints.setTryDownscale(false);
                    res = readBounded(tile.px.data(), w, h, w, lin, hints, bound);
                }
                if ((res.empty() || !res.front().isValid()) && mat && !limit.over()) {
                    const int k = (std::max(w, h) + kMatrixSide - 1) / kMatrixSide;
                    shrink(tile, k, levels, limit);
                    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(mat)));
                    hints.setTryDownscale(false);
                    res = readBounded(levels.data(), w / k, h / k, w / k, mat, hints, bound);
                    if (!res.empty()) {
                        ZXing::Position q = res.front().position();
                        for (auto& c : q)
                            c = {c.x * k + k / 2, c.y * k + k / 2};
                        res.front().setPosition(q);
                    }
                }
            }
            for (int attempt = std::max(w, h) > kMatrixSide ? 5 : 0; attempt < 5; ++attempt) {
                if (limit.over())
                    return out.size() - before;
                if (attempt == 3 && !(box && out.size() == before && (asked() & matrixFormats)))
                    break;
                hints.setBinarizer(binarizers[std::min(attempt, 2)]);
                const uint8_t* px = tile.px.data();
                if (attempt >= 3) {
                    thresholded(tile, attempt == 3 ? 1 : 3, levels);
                    px = levels.data();
                }
                res = readBounded(px, w, h, w, asked(), hints, bound);
                if (!res.empty() && res.front().isValid())
                    break;
                if (attempt == 0 && (!(asked() & matrixFormats) || w > kRethreshold || h > kRethreshold))
                    break; // linear rows are thresholded on their own; large tiles are for large symbols
            }
            if (res.empty() || !res.front().isValid())
                break;
            ZXing::Result r = std::move(res.front());
            const bool isMat = isMatrix(r.format());
            ZXing::Position p = r.position();
            if (!isMat) {
                const int dx = std::abs(p[1].x - p[0].x) + std::abs(p[2].x - p[3].x);
                const int dy = std::abs(p[1].y - p[0].y) + std::abs(p[2].y - p[3].y);
                const LinearFrame f{dx >= dy};
                int s0 = 1 << 30, s1 = -1, c0 = 1 << 30, c1 = -1;
                for (const auto& q : p) {
                    s0 = std::min(s0, f.along(q));
                    s1 = std::max(s1, f.along(q));
                    c0 = std::min(c0, f.across(q));
                    c1 = std::max(c1, f.across(q));
                }
                const int at = f.rows ? x0 : y0, length = f.rows ? w : h, side = f.rows ? width : height;
                // Its quiet zones in the tile, or the picture's edge.
                const int quiet = std::max(4, (s1 - s0) / 12);
                if ((s0 < quiet && at > 0) || (s1 >= length - quiet && at + length < side)) {
                    Quad q;
                    const double corners[4][2] = {{double(s0), c0 - 2.0}, {double(s1), c0 - 2.0}, {double(s1), c1 + 2.0},
                                                  {double(s0), c1 + 2.0}};
                    for (int k = 0; k < 4; ++k) {
                        q.x[k] = f.rows ? corners[k][0] : corners[k][1];
                        q.y[k] = f.rows ? corners[k][1] : corners[k][0];
                    }
                    cuts.push_back({q, paperOf(copy, q)});
                    blank(copy, q, cuts.back().second);
                    ++again;
                    continue;
                }
            }
            for (auto& q : p)
                q += ZXing::PointI{x0, y0};
            r.setPosition(p);
            const Quad area = isMat ? matrixArea(r.position()) : followAcross(work, linearFormats, r, limit);
            blank(work, area, paperOf(work, area));
            if (!whole)
                refresh(x0, y0);
            // A linear text goes out as the live read confirms it, on the picture as fed:
            // a part of a symbol (cut by the picture's edge, or lines across a tilted
            // one's bars) is not reported.
            if (!isMat && !confirmLinearAnyAngle(gray, width, height, stride, r)) {
                ++again;
                continue;
            }
            // A remnant lies in the area blanked of the symbol it is left of; a twin's print
            // does not (their quiet zones may meet).
            Quad at;
            for (int k = 0; k < 4; ++k) {
                at.x[k] = r.position()[k].x;
                at.y[k] = r.position()[k].y;
            }
            const bool seen = std::any_of(found.begin(), found.end(), [&](const Found& o) {
                const ZXing::Result& k = out[o.index];
                return k.format() == r.format() && k.bytes() == r.bytes() && overlap(o.area, at);
            });
            if (seen) {
                ++again;
                continue;
            }
            if (!wanted.counts || wanted.counts(r))
                ++(isMat ? matrix : linear);
            found.push_back({area, out.size()});
            out.push_back(std::move(r));
        }
        if (limit.end() == WholePictureEnd::Read && bound.crowded == crowdedBefore)
            edges.cover(covered, x0, y0, x0 + w, y0 + h);
        return out.size() - before;
    };
    // First the linear symbols turned off the rows and columns (whose lines cross only a
    // part of their bars), each read in a copy of its bar area straightened, blanked
    // before the areas of print are found.
    for (const BarArea& a : findBarAreas(work.px.data(), width, height, width, kMostBarAreas, [&] { return limit.over(); })) {
        if (!(asked() & linearFormats) || limit.over())
            break;
        if (offAxis(a) < kOffAxis)
            continue;
        for (Turned& t : readTurned(work, a, asked() & linearFormats, limit, bound, 4)) {
            ZXing::Result& r = t.result;
            blank(work, t.area, paperOf(work, t.area));
            if (!(asked() & linearFormats) || int(out.size()) >= kWholePictureMaxCodes
                || !confirmLinearAnyAngle(gray, width, height, stride, r))
                continue;
            Quad at;
            for (int k = 0; k < 4; ++k) {
                at.x[k] = r.position()[k].x;
                at.y[k] = r.position()[k].y;
            }
            if (std::any_of(found.begin(), found.end(), [&](const Found& o) {
                    const ZXing::Result& k = out[o.index];
                    return k.format() == r.format() && k.bytes() == r.bytes() && overlap(o.area, at);
                }))
                continue;
            if (!wanted.counts || wanted.counts(r))
                ++linear;
            found.push_back({t.area, out.size()});
            out.push_back(std::move(r));
        }
    }
    edges = EdgeMap(work, limit);
    covered.assign(edges.cells(), 0);
    // Then each area of print on its own, in a box about it: as the reader reads a
    // label's box, and with the symbol at the box's middle, where the decoder's Data
    // Matrix detector starts its search.
    const std::vector<EdgeMap::Box> clusters = edges.clusters(width, height);
    std::vector<bool> read(clusters.size(), false);
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const EdgeMap::Box& b = clusters[k];
        const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
        if (limit.over())
            break;
        if (!asked() || 4 * std::size_t(bw) * std::size_t(bh) > std::size_t(width) * std::size_t(height))
            continue; // a quarter of the picture or more: read by the tiles
        const int mx = std::max(16, bw / 4), my = std::max(16, bh / 4);
        const int x0 = std::max(0, b.x0 - mx), y0 = std::max(0, b.y0 - my);
        const int tw = std::min(width, b.x1 + mx) - x0, th = std::min(height, b.y1 + my) - y0;
        readTile(x0, y0, tw, th, false, true);
        read[k] = true;
        // A box too large for a matrix read unshrunk (a label of several codes, its edge
        // read as print) has the dense print left in it read in boxes of its own.
        if (std::max(tw, th) > kMatrixSide)
            for (const EdgeMap::Box& d : edges.dense(b, width, height)) {
                if (limit.over() || !(asked() & matrixFormats))
                    break;
                Quad q;
                const double x[4] = {double(d.x0), double(d.x1), double(d.x1), double(d.x0)};
                const double y[4] = {double(d.y0), double(d.y0), double(d.y1), double(d.y1)};
                std::copy(x, x + 4, q.x);
                std::copy(y, y + 4, q.y);
                if (std::any_of(found.begin(), found.end(), [&](const Found& f) { return overlap(f.area, q); }))
                    continue;
                const int dx = std::max(16, (d.x1 - d.x0) / 4), dy = std::max(16, (d.y1 - d.y0) / 4);
                const int sx = std::max(0, d.x0 - dx), sy = std::max(0, d.y0 - dy);
                readTile(sx, sy, std::min(width, d.x1 + dx) - sx, std::min(height, d.y1 + dy) - sy, false, true);
            }
    }
    // An area read whose box met a symbol is done (a label about a symbol, the
    // symbol, a twin); the tiles read what is left.
    std::vector<EdgeMap::Box> done;
    // The largest side of an area left: with no areas but print, the picture's.
    int left = clusters.empty() && edges.count(0, 0, width, height) > 0 ? std::max(width, height) : 0;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const EdgeMap::Box& b = clusters[k];
        Quad q;
        const double x[4] = {double(b.x0), double(b.x1), double(b.x1), double(b.x0)};
        const double y[4] = {double(b.y0), double(b.y0), double(b.y1), double(b.y1)};
        std::copy(x, x + 4, q.x);
        std::copy(y, y + 4, q.y);
        if (read[k] && std::any_of(found.begin(), found.end(), [&](const Found& f) { return overlap(f.area, q); }))
            done.push_back(b);
        else if (!read[k] || (b.x0 > 0 && b.y0 > 0 && b.x1 < width && b.y1 < height))
            left = std::max({left, b.x1 - b.x0, b.y1 - b.y0}); // (an area at the edge whose box read nothing is cut off)
    }
    edges.settle(done);
    // Many tiles of print (clutter, or codes among it): the most code-like first, so that
    // the codes are read before the clutter spends the budget.
    std::unique_ptr<CodeLikeness> likeness;
    const auto orderTiles = [&](std::vector<std::pair<int, int>>& tiles, int w, int h) {
        if (tiles.size() <= kPlainTiles || limit.over())
            return;
        if (!likeness) {
            likeness.reset(new CodeLikeness(work.px.data(), width, height, width, bound.over));
            // First a box about each of the most code-like areas (a code a tile's edge cuts).
            for (const CodeLikeness::Box& b : likeness->boxes(kCodeLikeBoxes))
                if (asked() && !limit.over())
                    readTile(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, false, false);
        }
        std::vector<std::pair<double, std::pair<int, int>>> scored;
        for (const auto& t : tiles)
            scored.push_back({-likeness->score(t.first, t.second, t.first + w, t.second + h), t});
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t k = 0; k < tiles.size(); ++k)
            tiles[k] = scored[k].second;
    };
    for (int tile = kFirstTile;; tile *= 2) {
        const bool whole = tile >= std::max(width, height);
        const int w = std::min(tile, width), h = std::min(tile, height);
        // Column by column: the codes found first are the leftmost, as the reader keeps them.
        std::vector<std::pair<int, int>> tiles;
        for (const int x0 : tileStarts(width, w, tile / 2))
            for (const int y0 : tileStarts(height, h, tile / 2))
                // The whole picture is read when no part of it read anything (a faint one).
                if (edges.count(x0, y0, x0 + w, y0 + h) >= kBusyTile || (whole && out.empty()))
                    tiles.emplace_back(x0, y0);
        orderTiles(tiles, w, h);
        for (const auto& t : tiles)
            if (asked() && !limit.over())
                readTile(t.first, t.second, w, h, whole, false);
        // Each area left lies whole in a tile of this size (tiles half a tile apart).
        if (whole || !asked() || limit.over() || (tile >= 2 * left + 2 * EdgeMap::kCell && !out.empty()))
            break;
    }
    share = edges.share(covered);
    return out;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
