// One-pixel solid lines put straight into a 32-bit picture, without QPainter's
// per-pixel span overhead, pixel for pixel as QPainter draws them.
#pragma once

#include <QPoint>
#include <QRgb>
#include <QtGlobal>

namespace plavet {

// Pixels of a picture in 32-bit RGB (0xFFRRGGBB per pixel), owned by the caller.
struct PixelTarget {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;
};

// Whether drawThinLine gives exactly QPainter's pixels for this line: both ends
// at most one pixel outside the picture, and the picture under 16384 pixels a
// side. Other lines (QPainter clips them in floating point first) go to QPainter.
bool thinLineExact(const PixelTarget& target, QPoint a, QPoint b);

// Puts the pixels QPainter fills for a one-pixel, flat-capped, opaque line from a
// to b with no transform, clipping or antialiasing. Only for lines thinLineExact takes.
void drawThinLine(const PixelTarget& target, QPoint a, QPoint b, QRgb color);

}  // namespace plavet
