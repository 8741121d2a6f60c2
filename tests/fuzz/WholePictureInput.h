// The picture a whole-picture fuzz input stands for. Two bytes of layout, then grey
// pixels row by row: width 16 + the low ten bits (16..1039, rows as many as the
// pixels fill); the next two bits zoom it 1 to 4 times (the decoder's smaller scales
// then read it too), the next two repeat it across and down (twin symbols). At most
// kMaxPixels after zoom and repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzsupport {

struct GreyPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
};

constexpr std::size_t kMaxPixels = std::size_t(1) << 19;

inline uint16_t pictureLayout(int width, int zoom, bool acrossTwice, bool downTwice)
{
    return uint16_t((width - 16) | ((zoom - 1) << 10) | (acrossTwice ? 1 << 12 : 0) | (downTwice ? 1 << 13 : 0));
}

inline bool pictureOf(const uint8_t* data, std::size_t size, GreyPicture& out)
{
    if (size < 2)
        return false;
    const int layout = data[0] | (data[1] << 8);
    const int w = 16 + (layout & 0x3FF), zoom = 1 + ((layout >> 10) & 3);
    const int across = (layout >> 12) & 1 ? 2 : 1, down = (layout >> 13) & 1 ? 2 : 1;
    const int h = int((size - 2) / std::size_t(w));
    if (h < 16)
        return false;
    out.width = w * zoom * across;
    out.height = h * zoom * down;
    if (std::size_t(out.width) * std::size_t(out.height) > kMaxPixels)
        return false;
    out.px.resize(std::size_t(out.width) * std::size_t(out.height));
    const uint8_t* src = data + 2;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.px[std::size_t(y) * out.width + x] = src[std::size_t((y / zoom) % h) * w + std::size_t((x / zoom) % w)];
    return true;
}

} // namespace fuzzsupport
