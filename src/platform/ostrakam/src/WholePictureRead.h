// Reading every code of a whole picture (a picture the PC feeds: no label boxes).
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace Corvan {
namespace GenICam {
namespace Sim {

// The most symbols one picture yields.
constexpr int kWholePictureMaxCodes = 64;

// How many codes of each kind a read looks for (the reader's code counts), and which
// found codes count towards them (null: all).
struct WholePictureWanted {
    int linear = kWholePictureMaxCodes, matrix = kWholePictureMaxCodes;
    std::function<bool(const ZXing::Result&)> counts;
};

// The CPU time a read may take: a picture of print all over and no symbol (a texture)
// is read this long at most, then what was read is delivered.
constexpr std::chrono::milliseconds kWholePictureBudget{1000};

// When a read ends early. Both are asked between the read's parts (each part a read of
// at most a bounded area), so a read ends within a part of being stopped.
struct WholePictureLimits {
    std::function<bool()> stopped; // true: the reader stops (null: never)
    std::chrono::microseconds budget = kWholePictureBudget;
    std::function<std::chrono::microseconds()> clock; // the budget's clock; null: the thread's CPU time
};

enum class WholePictureEnd { Read, Stopped, OverBudget };

// What a read did, on its own clock (the limits' clock: the thread's CPU time unless
// given). A part is the work between two of the read's checks of its stop and budget:
// the longest one bounds how late a stop is seen.
struct WholePictureReport {
    WholePictureEnd end = WholePictureEnd::Read;
    std::chrono::microseconds time{0};        // from the read's start to its end
    std::chrono::microseconds longestPart{0}; // the longest time between two checks
    int checks = 0;
    // The share of the picture's print (0..1) that the read covered with every format
    // asked: 1 for a read that ended by itself, less for one cut, stopped or with a
    // format left out of a part.
    double printRead = 1.0;
    // Formats (zxing flags) left out of a part of the picture crowded with marks they
    // would spend the budget on (QR codes among finder-like marks); 0: none.
    int formatsLeftOut = 0;
    bool cut() const { return end != WholePictureEnd::Read || formatsLeftOut != 0; }
};

// Reads the symbols of `formats` (zxing flags) in a grey picture, up to the counts
// wanted: at any angle and scale, twins and one text at two sizes each where it stands.
// The decoder merges the results of one read by comparing them, and that comparison
// asserts on two linear results of one symbol (read on two scales or along rows and
// columns) or of twin symbols: a decoder built with assertions dies there. So every
// read asks for one symbol, which leaves the decoder nothing to merge. Its reads of a
// large picture miss symbols (its row scan steps over rows, its Data Matrix detector
// starts at the picture's middle, its thresholds depend on where a symbol lies), so
// the picture is read in parts as the reader reads label boxes: first a box about each
// area of print, then tiles of growing size (up to the whole picture) where print is
// left that no box read a symbol in, until each such area fits a tile. Each symbol
// found is blanked out of a copy of the picture before its part is read again: a
// linear one over the lines across its bars, a matrix one over its corners. Micro QR
// symbols are not read: the decoder's Micro QR detector asserts on some pictures
// whatever the options. The decoder's exceptions reach the caller. A read stopped or
// over its budget returns what it read until then; `end` gets why it ended.
ZXing::Results readWholePicture(const uint8_t* gray, int width, int height, int stride, int formats,
                                const WholePictureWanted& wanted = {}, const WholePictureLimits& limits = {},
                                WholePictureEnd* end = nullptr);
// The same, with what the read did in `report`.
ZXing::Results readWholePicture(const uint8_t* gray, int width, int height, int stride, int formats,
                                const WholePictureWanted& wanted, const WholePictureLimits& limits, WholePictureReport* report);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
