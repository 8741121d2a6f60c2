// Bayer demosaic kernels: nearest neighbour, bilinear and edge sensing.
//
// Every kernel reduces its samples to 8 bits and runs one layout-generic engine
// on a table of 8-bit rows. The working image has an even number of rows and
// columns: an odd height repeats row height - 2, an odd width repeats column
// width - 2; the repeated column is never written.
#include "BayerDemosaic.h"

#include "FrameInfo.h"

#include <QRunnable>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <type_traits>
#include <utility>

BayerOper::BayerOper(const unsigned char* source, int32_t height, int32_t rowLength, int32_t rowPadding)
    : m_nHeight(height + (height & 1)), m_nRowLength(rowLength), m_nRowPadding(rowPadding), m_pRows(nullptr)
{
    if (height < 2)
        return;
    m_pRows = new (std::nothrow) const unsigned char*[size_t(m_nHeight)];
    if (!m_pRows)
        return;
    for (int32_t i = 0; i < height; ++i)
        m_pRows[i] = source + size_t(i) * size_t(rowLength);
    if (height & 1)
        m_pRows[height] = m_pRows[height - 2];
}

BayerOper::~BayerOper()
{
    delete[] m_pRows;
}

namespace {

enum Kind { Kind8, Kind10, Kind12, KindPacked };

template <Kind K>
inline int32_t widthFromRow(int32_t bytes)
{
    if (bytes <= 0)
        return 0;
    switch (K) {
    case Kind8: return bytes;
    case Kind10:
    case Kind12: return bytes >> 1;
    case KindPacked: return 2 * (bytes / 3);
    }
    return 0;
}

template <Kind K>
inline void reduceRow(const unsigned char* src, unsigned char* out, int32_t w)
{
    switch (K) {
    case Kind8: std::memcpy(out, src, size_t(w)); break;
    case Kind10:
        for (int32_t x = 0; x < w; ++x)
            out[x] = (unsigned char)((src[2 * x] >> 2) | (src[2 * x + 1] << 6));
        break;
    case Kind12:
        for (int32_t x = 0; x < w; ++x)
            out[x] = (unsigned char)((src[2 * x] >> 4) | (src[2 * x + 1] << 4));
        break;
    case KindPacked:
        for (int32_t k = 0; k < w / 2; ++k) {
            out[2 * k] = src[3 * k];
            out[2 * k + 1] = src[3 * k + 2];
        }
        break;
    }
}

// Position of the blue and the red sample in the 2x2 cell.
struct Layout {
    int by, bx, ry, rx;
};
constexpr Layout kRG{1, 1, 0, 0};
constexpr Layout kBG{0, 0, 1, 1};
constexpr Layout kGB{0, 1, 1, 0};

enum Site { SiteBlue, SiteRed, SiteGreenB, SiteGreenR };

inline Site siteOf(const Layout& l, int y, int x)
{
    const int py = y & 1, px = x & 1;
    if (py == l.by && px == l.bx)
        return SiteBlue;
    if (py == l.ry && px == l.rx)
        return SiteRed;
    return py == l.by ? SiteGreenB : SiteGreenR;
}

inline int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Runs fn(first, last) over [0, rows), split into bands on the shared thread
// pool when the image is large enough to pay for it. Bands the pool has not
// started yet are taken back and run here, so a busy pool never blocks the
// caller; every band has finished when this returns.
inline std::atomic<unsigned>& poolHandoff()
{
    static std::atomic<unsigned> generation{0};
    return generation;
}

template <typename F>
void parallelRows(int rows, int64_t pixels, F fn)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    int bands = std::min(8, pool->maxThreadCount() + 1);
    if (pixels < (int64_t(1) << 20) || bands < 2 || rows < 64) {
        fn(0, rows);
        return;
    }
    const int band = (rows + bands - 1) / bands;
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
    std::vector<std::unique_ptr<QRunnable>> tasks;
    for (int first = band; first < rows; first += band) {
        const int last = std::min(rows, first + band);
        tasks.emplace_back(QRunnable::create([&, first, last] {
            poolHandoff().load(std::memory_order_acquire);
            fn(first, last);
            std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0)
                done.notify_all();
        }));
        tasks.back()->setAutoDelete(false);
    }
    pending = int(tasks.size());
    // The pool's own lock orders the tasks after their creation; this release makes
    // that order visible to thread checkers, which do not see into Qt.
    poolHandoff().fetch_add(1, std::memory_order_release);
    for (auto& t : tasks)
        pool->start(t.get());
    fn(0, std::min(rows, band));
    for (auto& t : tasks) {
        if (pool->tryTake(t.get()))
            t->run();
    }
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return pending == 0; });
}

struct Image {
    const unsigned char* const* s;  // H rows of W 8-bit samples
    unsigned char* const* d;        // H destination rows
    int H, W, outW;
    int at(int y, int x) const { return s[y][x]; }
};

inline void put(const Image& im, int y, int x, int b, int g, int r)
{
    if (x >= im.outW)
        return;
    unsigned char* p = im.d[y] + 3 * x;
    p[0] = (unsigned char)b;
    p[1] = (unsigned char)g;
    p[2] = (unsigned char)r;
}

// ---- nearest neighbour ----------------------------------------------------

void nearest(const Image& im, const Layout& l)
{
    parallelRows(im.H / 2, int64_t(im.H) * im.W, [&](int first, int last) {
        for (int y0 = 2 * first; y0 < 2 * last; y0 += 2) {
            const unsigned char* __restrict rb = im.s[y0 + l.by];  // the row holding blue
            const unsigned char* __restrict rr = im.s[y0 + l.ry];  // the row holding red
            unsigned char* __restrict db = im.d[y0 + l.by];
            unsigned char* __restrict dr = im.d[y0 + l.ry];
            const int bx = l.bx, rx = l.rx;
            for (int x0 = 0; x0 < im.W; x0 += 2) {
                const int b = rb[x0 + bx], r = rr[x0 + rx];
                const int gB = rb[x0 + 1 - bx], gR = rr[x0 + 1 - rx];
                const int gm = (gB + gR) >> 1;
                const int gB0 = bx ? gB : gm, gB1 = bx ? gm : gB;  // green of pixels x0, x0+1, blue row
                const int gR0 = rx ? gR : gm, gR1 = rx ? gm : gR;  // the same in the red row
                unsigned char* pb = db + 3 * x0;
                unsigned char* pr = dr + 3 * x0;
                pb[0] = (unsigned char)b; pb[1] = (unsigned char)gB0; pb[2] = (unsigned char)r;
                pr[0] = (unsigned char)b; pr[1] = (unsigned char)gR0; pr[2] = (unsigned char)r;
                if (x0 + 1 < im.outW) {
                    pb[3] = (unsigned char)b; pb[4] = (unsigned char)gB1; pb[5] = (unsigned char)r;
                    pr[3] = (unsigned char)b; pr[4] = (unsigned char)gR1; pr[5] = (unsigned char)r;
                }
            }
        }
    });
}

// ---- bilinear ---------------------------------------------------------------

// Border pixel of the RG and BG layouts. c0 is the colour at (0, 0), c1 the
// one at (1, 1); values are written as (c0, g, c1) and mapped to B/R by the caller.
void bilinearBorderDiag(const Image& im, int y, int x, int& c0, int& g, int& c1)
{
    auto s = [&](int yy, int xx) { return im.at(yy, xx); };
    const int H = im.H, W = im.W;
    const int own = s(y, x);
    const bool top = y == 0, bottom = y == H - 1, left = x == 0, right = x == W - 1;
    if (top && left) {  // c0 site
        c0 = own; g = (s(0, 1) + s(1, 0)) >> 1; c1 = s(1, 1);
    } else if (top && right) {  // green
        c0 = s(0, x - 1); g = own; c1 = s(1, x);
    } else if (bottom && left) {  // green
        c0 = s(y - 1, 0); g = own; c1 = s(y, 1);
    } else if (bottom && right) {  // c1 site
        c0 = s(y - 1, x - 1); g = (s(y - 1, x) + s(y, x - 1)) >> 1; c1 = own;
    } else if (top) {
        if (!(x & 1)) { c0 = own; g = s(0, x - 1); c1 = (s(1, x - 1) + s(1, x + 1)) >> 1; }
        else { c0 = (s(0, x - 1) + s(0, x + 1)) >> 1; g = own; c1 = s(1, x); }
    } else if (bottom) {
        if (x & 1) { c0 = (s(y - 1, x - 1) + s(y - 1, x + 1)) >> 1; g = s(y, x - 1); c1 = own; }
        else { c0 = s(y - 1, x); g = own; c1 = (s(y, x - 1) + s(y, x + 1)) >> 1; }
    } else if (left) {
        if (y & 1) { c0 = (s(y - 1, 0) + s(y + 1, 0)) >> 1; g = own; c1 = s(y, 1); }
        else { c0 = own; g = s(y - 1, 0); c1 = (s(y - 1, 1) + s(y + 1, 1)) >> 1; }
    } else {  // right column
        if (y & 1) { c0 = (s(y - 1, x - 1) + s(y + 1, x - 1)) >> 1; g = s(y, x - 1); c1 = own; }
        else { c0 = s(y, x - 1); g = own; c1 = (s(y - 1, x) + s(y + 1, x)) >> 1; }
    }
}

// Border pixel of the GB layout: blue at (0, 1), red at (1, 0).
void bilinearBorderGB(const Image& im, int y, int x, int& b, int& g, int& r)
{
    auto s = [&](int yy, int xx) { return im.at(yy, xx); };
    const int H = im.H, W = im.W;
    const int own = s(y, x);
    const bool top = y == 0, bottom = y == H - 1, left = x == 0, right = x == W - 1;
    if (top && left) {  // green
        b = s(0, 1); g = (own + s(1, 1)) >> 1; r = s(1, 0);
    } else if (top && right) {  // blue
        b = own; g = s(0, x - 1); r = s(1, x - 1);
    } else if (bottom && left) {  // red
        b = s(y - 1, 1); g = s(y, 1); r = own;
    } else if (bottom && right) {  // green
        b = s(y - 1, x); g = own; r = s(y, x - 1);
    } else if (top) {
        if (x & 1) { b = own; g = s(1, x); r = (s(1, x - 1) + s(1, x + 1)) >> 1; }
        else { b = (s(0, x - 1) + s(0, x + 1)) >> 1; g = own; r = s(1, x); }
    } else if (bottom) {
        if (x & 1) { b = s(y - 1, x); g = own; r = (s(y, x - 1) + s(y, x + 1)) >> 1; }
        else { b = (s(y - 1, x - 1) + s(y - 1, x + 1)) >> 1; g = s(y - 1, x); r = own; }
    } else if (left) {
        if (y & 1) { b = (s(y - 1, 1) + s(y + 1, 1)) >> 1; g = s(y, 1); r = own; }
        else { b = s(y, 1); g = own; r = (s(y - 1, 0) + s(y + 1, 0)) >> 1; }
    } else {  // right column
        if (y & 1) { b = (s(y - 1, x) + s(y + 1, x)) >> 1; g = own; r = s(y, x - 1); }
        else { b = own; g = s(y, x - 1); r = (s(y - 1, x - 1) + s(y + 1, x - 1)) >> 1; }
    }
}

void bilinearBorder(const Image& im, const Layout& l, int y, int x)
{
    int b, g, r;
    if (l.bx != l.by) {
        bilinearBorderGB(im, y, x, b, g, r);
    } else {
        int c0, c1;
        bilinearBorderDiag(im, y, x, c0, g, c1);
        if (l.by == 0) { b = c0; r = c1; } else { r = c0; b = c1; }
    }
    put(im, y, x, b, g, r);
}

// One inner pixel of site type T; writes B, G, R to p.
template <int T>
inline void bilinearInner(const unsigned char* __restrict up, const unsigned char* __restrict mid,
                          const unsigned char* __restrict down, int x, unsigned char* __restrict p)
{
    const int own = mid[x];
    if (T == SiteBlue || T == SiteRed) {
        const int g = (up[x] + down[x] + mid[x - 1] + mid[x + 1]) >> 2;
        const int o = (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]) >> 2;
        p[0] = (unsigned char)(T == SiteBlue ? own : o);
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)(T == SiteBlue ? o : own);
    } else {
        const int h = (mid[x - 1] + mid[x + 1]) >> 1;
        const int v = (up[x] + down[x]) >> 1;
        p[0] = (unsigned char)(T == SiteGreenB ? h : v);
        p[1] = (unsigned char)own;
        p[2] = (unsigned char)(T == SiteGreenB ? v : h);
    }
}

// Inner pixels 1 .. W-2 of one row; TOdd is the site of odd columns.
template <int TOdd, int TEven>
void bilinearInnerRow(const Image& im, int y)
{
    const unsigned char* __restrict up = im.s[y - 1];
    const unsigned char* __restrict mid = im.s[y];
    const unsigned char* __restrict down = im.s[y + 1];
    unsigned char* __restrict d = im.d[y];
    const int last = im.W - 2 < im.outW - 1 ? im.W - 2 : im.outW - 1;
    int x = 1;
    for (; x + 1 <= last; x += 2) {
        bilinearInner<TOdd>(up, mid, down, x, d + 3 * x);
        bilinearInner<TEven>(up, mid, down, x + 1, d + 3 * x + 3);
    }
    if (x <= last)
        bilinearInner<TOdd>(up, mid, down, x, d + 3 * x);
}

// Runs the inner pixels of row y; `odd` is the site type of its odd columns.
void bilinearRow(const Image& im, int y, Site odd)
{
    switch (odd) {
    case SiteBlue: bilinearInnerRow<SiteBlue, SiteGreenB>(im, y); break;
    case SiteRed: bilinearInnerRow<SiteRed, SiteGreenR>(im, y); break;
    case SiteGreenB: bilinearInnerRow<SiteGreenB, SiteBlue>(im, y); break;
    case SiteGreenR: bilinearInnerRow<SiteGreenR, SiteRed>(im, y); break;
    }
}

void bilinear(const Image& im, const Layout& l)
{
    const int H = im.H, W = im.W;
    parallelRows(H, int64_t(H) * W, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            if (y == 0 || y == H - 1) {
                for (int x = 0; x < W; ++x)
                    bilinearBorder(im, l, y, x);
                continue;
            }
            bilinearBorder(im, l, y, 0);
            bilinearBorder(im, l, y, W - 1);
            bilinearRow(im, y, siteOf(l, y, 1));
        }
    });
}

// ---- edge sensing -------------------------------------------------------

// One row of colour `ch`, whose samples sit at offset o (row and column) of each cell.
void edgeColourRow(const Image& im, int ch, int o, int y, const unsigned char* const* G)
{
    const int H = im.H, W = im.W, outW = im.outW;
    unsigned char* __restrict d = im.d[y] + ch;
    const unsigned char* __restrict cs = im.s[(y & ~1) + o];  // the cell's own sample row
    const int yb = ((y - o) & ~1) + o;              // top row of the filling block
    if (y < o || yb + 2 >= H) {
        for (int x = 0; x < outW; ++x)
            d[3 * x] = cs[(x & ~1) + o];
        return;
    }
    const unsigned char* __restrict sT = im.s[yb];
    const unsigned char* __restrict sB = im.s[yb + 2];
    const unsigned char* __restrict gT = G[yb];
    const unsigned char* __restrict gB = G[yb + 2];
    const unsigned char* __restrict gy = G[y];
    // Blocks start at columns o, o + 2, ... while a sample two to the right exists;
    // both pixels of such a block are real columns (an odd width adds one column).
    int xb = o;
    if (o && outW > 0)
        d[0] = cs[1];
    if (y == yb) {
        for (; xb + 2 < W; xb += 2) {
            const int d0 = sT[xb] - gT[xb];
            const int d2 = sT[xb + 2] - gT[xb + 2];
            d[3 * xb] = sT[xb];
            d[3 * (xb + 1)] = (unsigned char)clamp255(gy[xb + 1] + ((d0 + d2) >> 1));
        }
    } else {
        for (; xb + 2 < W; xb += 2) {
            const int d00 = sT[xb] - gT[xb];
            const int d02 = sT[xb + 2] - gT[xb + 2];
            const int d20 = sB[xb] - gB[xb];
            const int d22 = sB[xb + 2] - gB[xb + 2];
            d[3 * xb] = (unsigned char)clamp255(gy[xb] + ((d00 + d20) >> 1));
            d[3 * (xb + 1)] = (unsigned char)clamp255(gy[xb + 1] + ((d00 + d02 + d20 + d22) >> 2));
        }
    }
    for (int x = xb; x < outW; ++x)
        d[3 * x] = cs[(x & ~1) + o];
}

// Layout with c0 at (0, 0) and c1 at (1, 1); the channel index of each.
bool edgeSensing(const Image& im, int ch0, int ch1, unsigned char* const* G)
{
    const int H = im.H, W = im.W;
    std::atomic<bool> failed{false};
    // Stage a: the green plane.
    parallelRows(H, int64_t(H) * W, [&](int first, int last) {
    std::unique_ptr<unsigned char[]> tmp(new (std::nothrow) unsigned char[size_t(W)]);
    if (!tmp) {
        failed = true;
        return;
    }
    for (int y = first; y < last; ++y) {
        const unsigned char* s = im.s[y];
        unsigned char* g = G[y];
        const int y0 = y & ~1;
        const unsigned char* cellTop = im.s[y0];
        const unsigned char* cellBottom = im.s[y0 + 1];
        const bool rowInner = y >= 2 && y <= H - 3;
        const unsigned char* u2 = rowInner ? im.s[y - 2] : nullptr;
        const unsigned char* u1 = rowInner ? im.s[y - 1] : nullptr;
        const unsigned char* d1 = rowInner ? im.s[y + 1] : nullptr;
        const unsigned char* d2 = rowInner ? im.s[y + 2] : nullptr;
        // Green sites sit where (x + y) is odd; the others first take the cell average.
        for (int x = 0; x < W; x += 2) {
            const int gm = (cellTop[x + 1] + cellBottom[x]) >> 1;
            g[x] = (unsigned char)((y & 1) ? s[x] : gm);
            g[x + 1] = (unsigned char)((y & 1) ? gm : s[x + 1]);
        }
        if (!rowInner)
            continue;
        // The rule is evaluated at every column (so the loop vectorises), then kept
        // at the blue and red sites only.
        const unsigned char* __restrict sr = s;
        unsigned char* __restrict t = tmp.get();
        for (int x = 2; x <= W - 3; ++x) {
            const int own = sr[x];
            const int lapV = 2 * own - u2[x] - d2[x];
            const int lapH = 2 * own - sr[x - 2] - sr[x + 2];
            const int dV = std::abs(u1[x] - d1[x]) + std::abs(lapV);
            const int dH = std::abs(sr[x - 1] - sr[x + 1]) + std::abs(lapH);
            const int gh = ((sr[x - 1] + sr[x + 1]) >> 1) + (lapH >> 2);
            const int gv = ((u1[x] + d1[x]) >> 1) + (lapV >> 2);
            const int v = dH < dV ? gh : gv;
            t[x] = (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        for (int x = 2 + (y & 1); x <= W - 3; x += 2)
            g[x] = t[x];
    }
    });
    if (failed)
        return false;
    // Stage b: green into the destination, then each colour from colour differences.
    parallelRows(H, int64_t(H) * W, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            unsigned char* d = im.d[y];
            const unsigned char* g = G[y];
            for (int x = 0; x < im.outW; ++x)
                d[3 * x + 1] = g[x];
            edgeColourRow(im, ch0, 0, y, G);
            edgeColourRow(im, ch1, 1, y, G);
        }
    });
    return true;
}

template <Kind K>
bool demosaic(const Layout& layout, const unsigned char* source, unsigned char* destination, int32_t height,
              int32_t rowLength, int32_t rowPadding, uint32_t dstRowPadding, int32_t mode)
{
    if (!source || !destination || height < 2 || rowLength <= 0 || rowPadding < 0 || rowPadding > rowLength)
        return false;
    BayerOper oper(source, height, rowLength, rowPadding);
    if (!oper.isValid())
        return false;
    const int outW = widthFromRow<K>(oper.m_nRowLength - oper.m_nRowPadding);
    if (outW < 2)
        return false;
    const int H = oper.m_nHeight;
    const int W = outW + (outW & 1);

    std::unique_ptr<unsigned char*[]> dstRows(new (std::nothrow) unsigned char*[size_t(H)]);
    std::unique_ptr<const unsigned char*[]> rows(new (std::nothrow) const unsigned char*[size_t(H)]);
    if (!dstRows || !rows)
        return false;
    const size_t dstStride = size_t(3) * size_t(outW) + dstRowPadding;
    for (int y = 0; y < H; ++y)
        dstRows[y] = destination + size_t(y) * dstStride;

    // 8-bit rows of W samples: the source itself when it already is one.
    std::unique_ptr<unsigned char[]> plane;
    if (K == Kind8 && W == outW) {
        for (int y = 0; y < H; ++y)
            rows[y] = oper.m_pRows[y];
    } else {
        plane.reset(new (std::nothrow) unsigned char[size_t(height) * size_t(W)]);
        if (!plane)
            return false;
        for (int y = 0; y < height; ++y) {
            unsigned char* out = plane.get() + size_t(y) * size_t(W);
            reduceRow<K>(oper.m_pRows[y], out, outW);
            if (W != outW)
                out[W - 1] = out[W - 3];
            rows[y] = out;
        }
        if (height & 1)
            rows[height] = rows[height - 2];
    }

    Image im{rows.get(), dstRows.get(), H, W, outW};
    if (mode == EBayerNearestNeighbor || (mode != EBayerBilinear && H <= 4)) {
        nearest(im, layout);
        return true;
    }
    if (mode == EBayerBilinear) {
        bilinear(im, layout);
        return true;
    }
    std::unique_ptr<unsigned char[]> gPlane(new (std::nothrow) unsigned char[size_t(H) * size_t(W)]);
    std::unique_ptr<unsigned char*[]> gRows(new (std::nothrow) unsigned char*[size_t(H)]);
    if (!gPlane || !gRows)
        return false;
    const bool flip = layout.bx != layout.by;  // GB: RG turned upside down
    for (int y = 0; y < H; ++y)
        gRows[y] = gPlane.get() + size_t(y) * size_t(W);
    if (flip) {
        for (int y = 0; y < H / 2; ++y) {
            std::swap(rows[y], rows[H - 1 - y]);
            std::swap(dstRows[y], dstRows[H - 1 - y]);
        }
        return edgeSensing(im, 2, 0, gRows.get());
    } else {
        // c0 is blue for BG, red for RG.
        return edgeSensing(im, layout.by == 0 ? 0 : 2, layout.by == 0 ? 2 : 0, gRows.get());
    }
}

}  // namespace

#define VISTREL_DEFINE_KERNEL(name, layout, kind)                                                       \
    VISTREL_BAYER_KERNEL(name)                                                                          \
    {                                                                                                   \
        return demosaic<kind>(layout, source, destination, height, rowLength, rowPadding, dstRowPadding, \
                              mode);                                                                    \
    }

VISTREL_DEFINE_KERNEL(demosaicBayerRG8, kRG, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerRG10, kRG, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerRGPacked, kRG, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerRG12, kRG, Kind12)
VISTREL_DEFINE_KERNEL(demosaicBayerBG8, kBG, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerBG10, kBG, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerBGPacked, kBG, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerBG12, kBG, Kind12)
VISTREL_DEFINE_KERNEL(demosaicBayerGB8, kGB, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerGB10, kGB, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerGBPacked, kGB, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerGB12, kGB, Kind12)
