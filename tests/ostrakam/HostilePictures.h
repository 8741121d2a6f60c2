// Grey pictures that cost the whole-picture read the most (marks its decoder tries in
// every combination, print everywhere), and codes on labels among clutter. Shared by
// the tests and the benches; the same picture for the same arguments.
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

constexpr uint8_t kPaper = 238, kInk = 28;

struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    Grey(int w, int h, uint8_t fill = kPaper) : width(w), height(h), px(std::size_t(w) * std::size_t(h), fill) {}
    uint8_t& at(int x, int y) { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void fill(int x0, int y0, int w, int h, uint8_t g)
    {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x)
                at(x, y) = g;
    }
};

// Square rings every `pitch` pixels: `side` across, lines `line` thick, a dot of `dot`
// in the middle (0: none). With a dot of three lines they are finder-like (1:1:3:1:1).
inline Grey ringsGrid(int width, int height, int pitch, int side, int line, int dot)
{
    Grey g(width, height);
    for (int y0 = 2; y0 + side < height; y0 += pitch)
        for (int x0 = 2; x0 + side < width; x0 += pitch) {
            g.fill(x0, y0, side, line, kInk);
            g.fill(x0, y0 + side - line, side, line, kInk);
            g.fill(x0, y0, line, side, kInk);
            g.fill(x0 + side - line, y0, line, side, kInk);
            if (dot)
                g.fill(x0 + (side - dot) / 2, y0 + (side - dot) / 2, dot, dot, kInk);
        }
    return g;
}

// The modules of a symbol of `format` (no quiet zone).
inline ZXing::BitMatrix symbol(ZXing::BarcodeFormat format, const std::string& text, int width = 0, int height = 0)
{
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(0);
    return writer.encode(std::wstring(text.begin(), text.end()), width, height);
}

// `m` at `module` pixels a module, its top left at x0, y0.
inline void draw(Grey& g, const ZXing::BitMatrix& m, int module, int x0, int y0, int barHeight = 0)
{
    const int rows = barHeight > 0 ? 1 : m.height();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                g.fill(x0 + x * module, y0 + y * module, module, barHeight > 0 ? barHeight : module, kInk);
}

// A sheet of small symbols of `format`, `module` pixels a module, `gap` pixels apart,
// each of its own text.
inline Grey codeSheet(int width, int height, ZXing::BarcodeFormat format, int module, int gap)
{
    Grey g(width, height);
    int n = 0;
    const ZXing::BitMatrix first = symbol(format, "S0000");
    const int side = std::max(first.width(), first.height()) * module;
    for (int y0 = gap; y0 + side < height; y0 += side + gap)
        for (int x0 = gap; x0 + side < width; x0 += side + gap)
            draw(g, symbol(format, "S" + std::to_string(10000 + n++ % 90000).substr(1)), module, x0, y0);
    return g;
}

inline Grey checkerboard(int width, int height, int square)
{
    Grey g(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            g.at(x, y) = ((x / square + y / square) & 1) ? kInk : kPaper;
    return g;
}

// Every pixel its own random grey.
inline Grey noise(int width, int height, uint32_t seed)
{
    Grey g(width, height);
    uint32_t s = seed * 2654435761u + 1;
    for (auto& p : g.px) {
        s = s * 1664525u + 1013904223u;
        p = uint8_t(s >> 24);
    }
    return g;
}

// A Code 128 of bars as tall as the picture, `module` pixels a module, across its middle.
inline Grey tallCode(int width, int height, int module)
{
    Grey g(width, height);
    const ZXing::BitMatrix m = symbol(ZXing::BarcodeFormat::Code128, "TALL-5700", 0, 1);
    draw(g, m, module, (width - m.width() * module) / 2, 0, height);
    return g;
}

struct Random {
    uint32_t s;
    int below(int n) { return int(((s = s * 1664525u + 1013904223u) >> 8) % uint32_t(std::max(1, n))); }
};

// `count` clusters of three to six short parallel bars (each 2-3 pixels wide, 12-20
// high, upright or lying) at random places: clutter like a linear code at a small scale.
inline void barClusters(Grey& g, int count, uint32_t seed)
{
    Random r{seed};
    for (int k = 0; k < count; ++k) {
        const int x0 = r.below(g.width - 40), y0 = r.below(g.height - 40), bars = 3 + r.below(4), high = 12 + r.below(9);
        const bool upright = r.below(2) == 0;
        for (int b = 0, at = 0; b < bars; ++b) {
            const int thick = 2 + r.below(2);
            if (upright)
                g.fill(x0 + at, y0, thick, high, kInk);
            else
                g.fill(x0, y0 + at, high, thick, kInk);
            at += thick + 2 + r.below(3);
        }
    }
}

// `count` round dots 3-6 pixels across at random places.
inline void dots(Grey& g, int count, uint32_t seed)
{
    Random r{seed};
    for (int k = 0; k < count; ++k) {
        const int cx = 4 + r.below(g.width - 8), cy = 4 + r.below(g.height - 8), d = 3 + r.below(4);
        for (int y = -d / 2; y <= d / 2; ++y)
            for (int x = -d / 2; x <= d / 2; ++x)
                if (4 * (x * x + y * y) <= d * d)
                    g.at(cx + x, cy + y) = kInk;
    }
}

struct Label {
    std::string code; // type:text, as the reader reports it
    int cx, cy;
};

// A symbol on a white label (its quiet zone and a margin) centred at cx, cy.
inline Label placeLabel(Grey& g, ZXing::BarcodeFormat format, const std::string& text, int module, int cx, int cy)
{
    const bool linear = format == ZXing::BarcodeFormat::Code128;
    const ZXing::BitMatrix m = symbol(format, text, 0, linear ? 1 : 0);
    const int w = m.width() * module, h = linear ? 50 * module : m.height() * module;
    const int quiet = (linear ? 12 : 5) * module;
    g.fill(cx - w / 2 - quiet, cy - h / 2 - 4 * module, w + 2 * quiet, h + 8 * module, 250);
    draw(g, m, module, cx - w / 2, cy - h / 2, linear ? h : 0);
    return {std::string(linear ? "Code128:" : "QRCode:") + text, cx, cy};
}

} // namespace pictures
