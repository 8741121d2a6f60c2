// Bounds of one decoder call of the whole-picture read: the decoder has no stop, so what
// a call may meet is bounded before it is made.
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Corvan {
namespace GenICam {
namespace Sim {

// A mark of dark, light, dark rings (1:1:3:1:1 across its middle both ways), as a QR
// code's finder pattern is: the decoder's QR detector tries each three of them, so its
// time grows with the cube of their number.
struct FinderMark {
    float x, y, module;
};

// The finder-like marks of a grey view, found as the decoder's QR detector finds them
// (thresholded on the mean of the blocks about each pixel) but more loosely, so that
// it finds at least as many. At most `most` are found.
std::vector<FinderMark> finderMarks(const uint8_t* px, int width, int height, int stride, std::size_t most);

// The most finder-like marks one QR read of the decoder meets (about 4 ms of CPU when
// each three of them are tried).
constexpr std::size_t kMostFinderMarks = 64;
// A part of a view crowded with finder-like marks is read for QR codes in parts of at
// least this side; where they would be smaller, the view is read without QR codes.
constexpr int kLeastQrPart = 128;
// The most pixels one linear read of the decoder scans (rows times their length).
constexpr std::size_t kMostLinearPixels = 250000;
// The most pixels one read of other matrix codes meets (a larger view is shrunk).
constexpr std::size_t kMostMatrixPixels = 300000;

// What a bounded read asks and tells.
struct DecodeBound {
    std::function<bool()> over;      // asked before each decoder call: true ends the read
    int leftOut = 0;                 // formats left out of a crowded part (zxing flags)
    int crowded = 0;                 // parts that left a format out
};

// The decoder's read of a grey view for one symbol of `formats` with `hints` (their
// formats replaced), in calls each of bounded cost, one kind at a time: linear codes of
// a large view on bands of its rows and of its columns, each of at most
// kMostLinearPixels; other matrix codes than QR on the view shrunk to at most
// kMostMatrixPixels (a large view is for large symbols); QR codes of a view crowded
// with finder-like marks in parts of at most kMostFinderMarks marks (or left out). The
// first valid symbol found is returned, its position in the view's pixels.
ZXing::Results readBounded(const uint8_t* px, int width, int height, int stride, int formats, ZXing::DecodeHints hints,
                           DecodeBound& bound);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan

namespace Corvan {
namespace GenICam {
namespace Sim {

// How much the areas of a grey picture look like codes, so a read takes them first:
// finder-like marks (QR codes) and runs of parallel bars (linear codes: cells of many
// grey steps across one way, among others of the same way). Clutter of short bars
// turned every way, dots or texture scores low.
class CodeLikeness {
public:
    static constexpr int kCell = 16;
    // Counted a few rows at a time while `over` is false.
    CodeLikeness(const uint8_t* px, int width, int height, int stride, const std::function<bool()>& over);
    // The score of the area [x0, x1) x [y0, y1): its finder-like marks (three at most
    // count) and its cells of bars.
    double score(int x0, int y0, int x1, int y1) const;

    struct Box {
        int x0, y0, x1, y1; // pixels, [x0, x1) x [y0, y1)
    };
    // Boxes about the most code-like areas (runs of bar cells side by side, three or
    // more finder-like marks near each other), the most code-like first; at most `most`,
    // none of more than a quarter of the picture.
    std::vector<Box> boxes(std::size_t most) const;

private:
    int m_w = 0, m_h = 0, m_cw, m_ch;
    std::vector<uint8_t> m_barCells, m_markCells;
    std::vector<uint32_t> m_marks, m_bars; // summed tables, (m_cw + 1) x (m_ch + 1)
    uint32_t sum(const std::vector<uint32_t>& t, int x0, int y0, int x1, int y1) const;
};

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
