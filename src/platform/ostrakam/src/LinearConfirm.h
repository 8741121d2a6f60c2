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

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
