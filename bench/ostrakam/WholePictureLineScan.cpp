// The whole-picture read before areas and tiles (the baseline of bench_whole_picture):
// linear codes read line by line over 256 rows and columns, each symbol found followed
// across its bars and blanked; matrix codes in one read of the whole picture.
#include "WholePictureLineScan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Corvan {
namespace GenICam {
namespace Bench {

namespace {

// Lines past a linear symbol's last reading one that are blanked with it (the ends of
// its bars); at least as many are tried before its following ends.
constexpr int kEndLines = 6;
// Misread spans one scanned line may hold before the scan goes on to the next line.
constexpr int kMisreadsPerLine = 8;

struct Work {
    int w, h;
    std::vector<uint8_t> px;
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

// Paints a convex quadrilateral white.
void blank(Work& work, const double (&x)[4], const double (&y)[4])
{
    const double top = *std::min_element(y, y + 4), bottom = *std::max_element(y, y + 4);
    const int row0 = int(std::max(0.0, std::floor(top))), row1 = int(std::min(work.h - 1.0, std::ceil(bottom)));
    for (int row = row0; row <= row1; ++row) {
        double lo = 1e18, hi = -1e18;
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            if ((y[k] - row) * (y[n] - row) > 0)
                continue; // the edge does not meet this row
            const double t = y[n] == y[k] ? 0 : (row - y[k]) / (y[n] - y[k]);
            const double xk = x[k] + t * (x[n] - x[k]);
            lo = std::min({lo, xk, y[n] == y[k] ? x[n] : xk});
            hi = std::max({hi, xk, y[n] == y[k] ? x[n] : xk});
        }
        if (lo > hi)
            continue;
        const int x0 = int(std::max(0.0, std::floor(lo))), x1 = int(std::min(work.w - 1.0, std::ceil(hi)));
        if (x0 <= x1)
            std::memset(work.px.data() + std::size_t(row) * work.w + x0, 255, std::size_t(x1 - x0 + 1));
    }
}

// Single lines of the picture, each read on its own as a picture one pixel high, for
// one symbol at most: the decoder never has two results to merge.
class LineReader {
public:
    LineReader(const Work& work, const LinearFrame& f, ZXing::BarcodeFormats formats)
        : m_work(work), m_f(f), m_alongLength(f.rows ? work.w : work.h), m_acrossLength(f.rows ? work.h : work.w),
          m_line(static_cast<std::size_t>(m_alongLength))
    {
        m_hints.setFormats(formats);
        m_hints.setTryHarder(true);
        m_hints.setTryRotate(false);
        m_hints.setTryDownscale(false);
        m_hints.setMinLineCount(1);
        m_hints.setMaxNumberOfSymbols(1);
        // A misread takes the one place of a read as a valid symbol does: asked for
        // valid symbols alone, a line holding one reads nothing.
        m_scanHints = m_hints;
        m_scanHints.setReturnErrors(true);
    }

    int alongLength() const { return m_alongLength; }
    int acrossLength() const { return m_acrossLength; }

    // Line `c` read from `l.s - margin` to `l.e + margin`, the spans `white` (along)
    // painted white: true when it reads a symbol there (the one of `bytes` where given;
    // with `misreads` also one read with an error) sharing at least half of the
    // shorter of its span and `l`'s; `l` then its reading, `out` (where given) the
    // symbol with its points in the picture.
    bool read(int c, Line& l, int margin, const ZXing::ByteArray* bytes, ZXing::Result* out, bool misreads = false,
              const std::vector<Line>* white = nullptr)
    {
        const int a0 = std::max(0, l.s - margin), a1 = std::min(m_alongLength, l.e + margin + 1);
        if (a1 - a0 < 8)
            return false;
        const std::size_t w = std::size_t(m_work.w);
        if (m_f.rows)
            std::memcpy(m_line.data(), m_work.px.data() + std::size_t(c) * w + a0, std::size_t(a1 - a0));
        else
            for (int a = a0; a < a1; ++a)
                m_line[std::size_t(a - a0)] = m_work.px[std::size_t(a) * w + std::size_t(c)];
        if (white)
            for (const Line& span : *white)
                for (int a = std::max(a0, span.s); a < std::min(a1, span.e + 1); ++a)
                    m_line[std::size_t(a - a0)] = 255;
        ZXing::Results res = ZXing::ReadBarcodes(ZXing::ImageView(m_line.data(), a1 - a0, 1, ZXing::ImageFormat::Lum, a1 - a0),
                                                 misreads ? m_scanHints : m_hints);
        if (res.empty() || (bytes && res.front().bytes() != *bytes))
            return false;
        const ZXing::Position q = res.front().position();
        const int s = a0 + std::min(q[0].x, q[1].x), e = a0 + std::max(q[0].x, q[1].x);
        if (2 * (std::min(e, l.e) - std::max(s, l.s)) < std::min(e - s, l.e - l.s))
            return false; // a twin beside it
        l = {c, s, e};
        if (out) {
            *out = std::move(res.front());
            out->setPosition({m_f.point(a0 + q[0].x, c), m_f.point(a0 + q[1].x, c), m_f.point(a0 + q[2].x, c),
                              m_f.point(a0 + q[3].x, c)});
        }
        return true;
    }

private:
    const Work& m_work;
    LinearFrame m_f;
    int m_alongLength, m_acrossLength;
    std::vector<uint8_t> m_line;
    ZXing::DecodeHints m_hints, m_scanHints;
};

// A linear symbol read on one line, followed line by line across its bars to its
// first and last reading lines, which become its points (0 and 1 on the first, in
// reading direction). Returns the lines that read it; `bx`, `by` get the area to
// blank: those lines, kEndLines more on each side, and the quiet zones.
int followAcross(LineReader& reader, const LinearFrame& f, ZXing::Result& found, double (&bx)[4], double (&by)[4])
{
    const ZXing::Position p = found.position();
    Line lo = f.line(p[0], p[1]), hi = lo;
    int lines = 1;
    // Lines of a worn or blurred symbol may fail between reading ones.
    const int gap = std::max(kEndLines, (lo.e - lo.s) / 8);
    const auto follow = [&](Line& end, int step) {
        Line cur = end;
        for (int c = end.c + step, missed = 0; c >= 0 && c < reader.acrossLength() && missed < gap; c += step) {
            Line l = cur;
            // Its quiet zones and a drift for a tilted symbol.
            if (reader.read(c, l, (l.e - l.s) / 6 + 8, &found.bytes(), nullptr)) {
                end = cur = l;
                missed = 0;
                ++lines;
            } else {
                ++missed;
            }
        }
    };
    follow(lo, -1);
    follow(hi, 1);
    const bool forward = f.along(p[1]) >= f.along(p[0]);
    found.setPosition({f.point(forward ? lo.s : lo.e, lo.c), f.point(forward ? lo.e : lo.s, lo.c),
                       f.point(forward ? hi.e : hi.s, hi.c), f.point(forward ? hi.s : hi.e, hi.c)});

    const double quiet = 2 + std::max(lo.e - lo.s, hi.e - hi.s) / 10.0;
    const double corners[4][2] = {{lo.s - quiet, double(lo.c - kEndLines)}, {lo.e + quiet, double(lo.c - kEndLines)},
                                  {hi.e + quiet, double(hi.c + kEndLines)}, {hi.s - quiet, double(hi.c + kEndLines)}};
    for (int k = 0; k < 4; ++k) {
        bx[k] = f.rows ? corners[k][0] : corners[k][1];
        by[k] = f.rows ? corners[k][1] : corners[k][0];
    }
    return lines;
}

// The linear symbols along rows or columns: every `step`-th line is read whole, and
// each symbol it reads is followed across its bars, kept when two lines or more read
// it (as the decoder asks of its own scan), and blanked before the line is read again.
// A misread span is tried on the lines beside it (as the decoder does), else left out
// of that line's next reads.
void scanLines(Work& work, bool rows, ZXing::BarcodeFormats formats, ZXing::Results& out)
{
    const LinearFrame f{rows};
    LineReader reader(work, f, formats);
    // The decoder's own close scan: 256 lines over the picture.
    const int step = std::max(1, reader.acrossLength() / 256);
    std::vector<Line> misread;
    for (int c = step / 2; c < reader.acrossLength() && int(out.size()) < kLineScanMaxCodes; c += step) {
        misread.clear();
        for (int again = 0; again < kLineScanMaxCodes && int(out.size()) < kLineScanMaxCodes; ++again) {
            Line span{c, 0, reader.alongLength() - 1};
            ZXing::Result found;
            if (!reader.read(c, span, 0, nullptr, &found, true, &misread))
                break;
            if (!found.isValid()) {
                bool near = false;
                for (const int d : {-1, 1, -2, 2}) {
                    Line l = span;
                    // A misread may cover part of the symbol.
                    if (c + d >= 0 && c + d < reader.acrossLength() && reader.read(c + d, l, l.e - l.s + 8, nullptr, &found)) {
                        near = true;
                        break;
                    }
                }
                if (!near) {
                    if (int(misread.size()) == kMisreadsPerLine)
                        break;
                    misread.push_back(span);
                    continue;
                }
            }
            double x[4], y[4];
            const int lines = followAcross(reader, f, found, x, y);
            blank(work, x, y);
            if (lines >= 2)
                out.push_back(std::move(found));
        }
    }
}

} // namespace

ZXing::Results readWholePictureLineScan(const uint8_t* gray, int width, int height, int stride, int formats)
{
    ZXing::Results out;
    if (!gray || width < 1 || height < 1 || stride < width)
        return out;
    const ZXing::BarcodeFormats asked(static_cast<ZXing::BarcodeFormat>(formats));
    // Not Micro QR: the decoder's Micro QR detector asserts on some pictures (a corner
    // of a finder pattern from a line fitted to too few points), whatever the options.
    const ZXing::BarcodeFormats matrix(static_cast<ZXing::BarcodeFormat>(
        formats & int(ZXing::BarcodeFormat::MatrixCodes) & ~int(ZXing::BarcodeFormat::MicroQRCode)));
    const ZXing::BarcodeFormats linear = asked & ZXing::BarcodeFormat::LinearCodes;
    if (!matrix.empty()) {
        // Matrix results alone: the decoder tells two apart by their places.
        ZXing::DecodeHints hints;
        hints.setFormats(matrix);
        hints.setTryRotate(true);
        hints.setTryDownscale(true);
        hints.setTryHarder(true);
        hints.setMaxNumberOfSymbols(kLineScanMaxCodes);
        out = ZXing::ReadBarcodes(ZXing::ImageView(gray, width, height, ZXing::ImageFormat::Lum, stride), hints);
    }
    if (!linear.empty()) {
        Work work{width, height, std::vector<uint8_t>(std::size_t(width) * std::size_t(height))};
        for (int y = 0; y < height; ++y)
            std::memcpy(work.px.data() + std::size_t(y) * width, gray + std::size_t(y) * stride, std::size_t(width));
        ZXing::Results found;
        scanLines(work, true, linear, found);
        scanLines(work, false, linear, found);
        for (auto& r : found)
            out.push_back(std::move(r));
    }
    if (int(out.size()) > kLineScanMaxCodes)
        out.resize(std::size_t(kLineScanMaxCodes));
    return out;
}

} // namespace Bench
} // namespace GenICam
} // namespace Corvan
