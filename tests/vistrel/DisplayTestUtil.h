// Frames and surfaces for the display tests.
#pragma once

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "QtHybridFrame.h"

#include <functional>
#include <vector>

namespace disptest {

// A Mono8 frame whose pixel (x, y) is value(x, y).
inline CQtHybridFramePtr mono(int w, int h, const std::function<uint8_t(int, int)>& value, uint64_t block = 0)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * size_t(w) + size_t(x)] = value(x, y);
    SFrameInfo f;
    f.pData = p.data();
    // Rows follow each other without padding, so the size is exactly w * h bytes.
    f.nDataSize = uint32_t(p.size());
    f.nWidth = f.nWidthReg = uint32_t(w);
    f.nHeight = f.nHeightReg = uint32_t(h);
    f.nPixelType = PixelFormat::Mono8;
    f.nBlockId = block;
    return CQtHybridFramePtr(new CQtHybridFrame(f));
}

inline CQtHybridFramePtr flat(int w, int h, uint8_t v = 128, uint64_t block = 0)
{
    return mono(w, h, [v](int, int) { return v; }, block);
}

// A BGR8 frame whose pixel (x, y) has the colour rgb(x, y) = 0xRRGGBB.
inline CQtHybridFramePtr bgr(int w, int h, const std::function<uint32_t(int, int)>& rgb)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Blue goes first in memory: 0x102030 is stored as 30 20 10.
            q[0] = uint8_t(c & 0xFF);
            q[1] = uint8_t((c >> 8) & 0xFF);
            q[2] = uint8_t((c >> 16) & 0xFF);
        }
    SFrameInfo f;
    f.pData = p.data();
    f.nDataSize = uint32_t(p.size());
    f.nWidth = f.nWidthReg = uint32_t(w);
    f.nHeight = f.nHeightReg = uint32_t(h);
    f.nPixelType = PixelFormat::BGR8Packed;
    return CQtHybridFramePtr(new CQtHybridFrame(f));
}

// Has the plain void* signature of a release callback. The cast is needed because deleting a void*
// is undefined and would run no destructor, so data must come from new CFrameChunkData.
inline void releaseRecord(void* data) { delete static_cast<CFrameChunkData*>(data); }

// Fields of the result not set here keep their defaults. The corners are taken by value and moved
// in, so a temporary list is not copied.
inline SCodeResult code(const std::string& text, double ppm, std::vector<SChunkPoint> corners)
{
    SCodeResult r;
    r.codeData = text;
    r.ppm = ppm;
    r.corners = std::move(corners);
    return r;
}

// Corners run from the top left, then right, down and back left: square(10, 20, 5) gives (10,20),
// (15,20), (15,25), (10,25).
inline std::vector<SChunkPoint> square(int x, int y, int s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

}  // namespace disptest
