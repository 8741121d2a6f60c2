// Reading every code of a whole picture (a picture the PC feeds: no label boxes).
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace Sim {

// The most symbols one picture yields.
constexpr int kWholePictureMaxCodes = 64;

// Reads the symbols of `formats` (zxing flags) in a grey picture, up to
// kWholePictureMaxCodes: the matrix ones first (at any angle and scale), then the
// linear ones (along rows and along columns).
// The decoder merges the results of one read by comparing them, and that comparison
// asserts on two linear results of one symbol (read on two scales or along rows and
// columns) or of twin symbols: a decoder built with assertions dies there. So linear
// symbols are read line by line, each line a picture one pixel high asked for one
// symbol: every few rows and columns, each symbol found followed across its bars
// (its points: its first and last reading lines) and blanked out of a copy of the
// picture before its line is read again. Matrix results alone never reach that
// assertion. Micro QR symbols are not read: the decoder's Micro QR detector asserts on
// some pictures whatever the options. The decoder's exceptions reach the caller.
ZXing::Results readWholePicture(const uint8_t* gray, int width, int height, int stride, int formats);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
