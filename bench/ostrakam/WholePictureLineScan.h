// The whole-picture read before areas and tiles, kept as bench_whole_picture's baseline.
#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace Bench {

constexpr int kLineScanMaxCodes = 64;

ZXing::Results readWholePictureLineScan(const uint8_t* gray, int width, int height, int stride, int formats);

} // namespace Bench
} // namespace GenICam
} // namespace Corvan
