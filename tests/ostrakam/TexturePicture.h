// A grey picture of print all over and no code (a texture: fibres, grain, a printed
// pattern), the dearest picture for the whole-picture read: steps of print in every
// part of it. Shared by the tests and the bench.
#pragma once

#include <cstdint>
#include <vector>

namespace pictures {

// Blotches of random grey, `blotch` pixels across, on a rows-of-blotches grid shifted
// row by row; the same picture for the same `seed`.
inline std::vector<uint8_t> texturePicture(int width, int height, uint32_t seed, int blotch = 5)
{
    std::vector<uint8_t> px(std::size_t(width) * std::size_t(height));
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    std::vector<uint8_t> row(std::size_t(width / blotch + 2));
    for (int y = 0; y < height; ++y) {
        if (y % blotch == 0)
            for (auto& g : row)
                g = uint8_t(next());
        const int shift = int((uint32_t(y / blotch) * 7u) % uint32_t(blotch));
        for (int x = 0; x < width; ++x)
            px[std::size_t(y) * std::size_t(width) + std::size_t(x)] = row[std::size_t((x + shift) / blotch)];
    }
    return px;
}

} // namespace pictures
