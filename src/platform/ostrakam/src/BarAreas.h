// Areas of parallel bars in a grey picture at any angle, and a straightened copy of
// one: the linear symbols the picture's rows and columns cross at a slant.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Corvan {
namespace GenICam {
namespace Sim {

// Parallel bars about (cx, cy): read across them along (cos angle, sin angle),
// `length` pixels that way and `height` along the bars.
struct BarArea {
    double cx = 0, cy = 0, angle = 0, length = 0, height = 0;
    int cells = 0; // cells of bars it was found in
};

// Cells of the picture whose grey steps mostly face one way, joined where they face
// alike; areas of at least a few cells, the largest first, at most `most`.
// `over` is asked every 1024 rows (true: the areas found until then).
std::vector<BarArea> findBarAreas(const uint8_t* gray, int width, int height, int stride, int most,
                                  const std::function<bool()>& over);

// How far an area's bars are turned from the nearer of the picture's rows and
// columns, in degrees (0..45).
double offAxis(const BarArea& a);

// A copy of an area and `margin` pixels about it with its bars upright: row j,
// column i of it is the picture's point origin + i * along + j * across. Pixels
// outside the picture are `fill`.
struct Straightened {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    double ox = 0, oy = 0, ax = 1, ay = 0, bx = 0, by = 1; // origin, along, across
    void toPicture(double i, double j, double& x, double& y) const
    {
        x = ox + i * ax + j * bx;
        y = oy + i * ay + j * by;
    }
};

// False when the copy would exceed `maxPixels`.
bool straighten(const uint8_t* gray, int width, int height, int stride, const BarArea& a, int margin,
                std::size_t maxPixels, Straightened& out);

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
