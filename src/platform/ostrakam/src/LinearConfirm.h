// What the simulated reader checks before it reports a linear code read on
// scan rows.
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif

#include <ZXing/Result.h>

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace Sim {

// True when `res`, read on rows of the grey area `gray` (`width` x `height`,
// `stride`; the result's points in its pixels), is a whole symbol as a reader
// confirms it: a length its symbology allows with its check digit right, and at
// both ends of the rows it was read on a quiet zone that is quiet on the rows
// beside them too. A row that leaves the bars through their top or bottom edge
// ends beside bars that go on: it read a part of a longer code (Interleaved
// 2 of 5, which has no check digit, then reads a shorter text).
bool confirmLinear(const uint8_t* gray, int width, int height, int stride, const ZXing::Result& res);

// The reads of one label's area that a reader reports: those confirmed, and of
// differing texts only one read on clearly more rows than the others (none
// where no text is).
ZXing::Results confirmLinearReads(const uint8_t* gray, int width, int height, int stride, ZXing::Results reads);

// As confirmLinear for a symbol at any angle in a whole picture: `res`'s points are
// the ends of its first (0, 1) and last (3, 2) lines across its bars, 0 to 3 along
// its first bar. Its bars are straightened and checked on lines between those
// (the middle first), each with its quiet zones as confirmLinear checks them. The
// picture ends its quiet zones: a symbol the edge cuts is never whole, whatever
// part of it reads.
bool confirmLinearAnyAngle(const uint8_t* gray, int width, int height, int stride, const ZXing::Result& res);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
