// Bayer demosaic kernels: nearest neighbour, bilinear and edge sensing.
//
// One engine per mode, parameterised by the colour phase of the rows, runs on
// 8-bit rows (reduced from wider samples row by row into a small per-thread
// ring). The working image has an even number of rows and columns: an odd
// height repeats row height - 2, an odd width repeats column width - 2; the
// repeated column is never written.
#include "BayerDemosaic.h"

#include "BandPool.h"
#include "FrameInfo.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <immintrin.h>

BayerOper::BayerOper(const unsigned char* source, int32_t height, int32_t rowLength, int32_t rowPadding)
    : m_nHeight(height + (height & 1)), m_nRowLength(rowLength), m_nRowPadding(rowPadding), m_pRows(nullptr)
{
    if (height < 2)
        return;
    m_pRows = new (std::nothrow) const unsigned char*[size_t(m_nHeight)];
    if (!m_pRows)
        return;
    for (int32_t i = 0; i < height; ++i)
        m_pRows[i] = source + size_t(i) * size_t(rowLength);
    if (height & 1)
        m_pRows[height] = m_pRows[height - 2];
}

BayerOper::~BayerOper()
{
    delete[] m_pRows;
}

namespace {

enum Kind { Kind8, Kind10, Kind12, KindPacked };

// Frames below these many pixels run on the calling thread alone. Measured on
// 8 cores with band threads asleep (frames far apart), bands beat one thread
// from 1024x768 (nearest), 640x480 (bilinear) and 480x360 (edge sensing) up.
constexpr int64_t kBandPixelsNearest = int64_t(1) << 19;
constexpr int64_t kBandPixelsBilinear = int64_t(1) << 18;
constexpr int64_t kBandPixelsEdge = int64_t(1) << 17;

// pshufb masks spreading 16 blue, green and red bytes over 48 bytes of BGR
// triplets: mask 3k + c places colour c into output block k (both 128-bit lanes).
struct TripletMasks {
    alignas(32) signed char m[9][32];
};
constexpr TripletMasks makeTripletMasks()
{
    TripletMasks t{};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 16; ++j) {
                const int p = 16 * k + j;
                const signed char v = p % 3 == c ? static_cast<signed char>(p / 3) : static_cast<signed char>(-128);
                t.m[3 * k + c][j] = v;
                t.m[3 * k + c][j + 16] = v;
            }
    return t;
}
constexpr TripletMasks kTriplets = makeTripletMasks();

// Working rows of the calling thread, kept between calls and grown when a
// frame needs more; null when the memory cannot be had.
struct ScratchRows {
    unsigned char* mem = nullptr;
    size_t size = 0;
    ~ScratchRows() { std::free(mem); }
};
thread_local ScratchRows t_scratch;

unsigned char* scratchRows(size_t bytes)
{
    if (bytes > t_scratch.size) {
        std::free(t_scratch.mem);
        t_scratch.mem = static_cast<unsigned char*>(std::malloc(bytes));
        t_scratch.size = t_scratch.mem ? bytes : 0;
    }
    return t_scratch.mem;
}

namespace base {
#define VISTREL_VEC_BYTES 16
#include "BayerEngine.inc"
#undef VISTREL_VEC_BYTES
}  // namespace base

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define VISTREL_VEC_BYTES 32
#include "BayerEngine.inc"
#undef VISTREL_VEC_BYTES
}  // namespace avx2
#pragma GCC pop_options

// -1 not chosen yet, 0 baseline, 1 AVX2.
std::atomic<int> g_path{-1};

bool cpuHasAvx2()
{
    return __builtin_cpu_supports("avx2");
}

bool useAvx2()
{
    int p = g_path.load(std::memory_order_relaxed);
    if (p < 0) {
        p = cpuHasAvx2() ? 1 : 0;
        g_path.store(p, std::memory_order_relaxed);
    }
    return p == 1;
}

}  // namespace

#define VISTREL_DEFINE_KERNEL(name, layout, kind)                                                       \
    VISTREL_BAYER_KERNEL(name)                                                                          \
    {                                                                                                   \
        return useAvx2() ? avx2::demosaic<kind>(avx2::layout, source, destination, height, rowLength,      \
                                                rowPadding, dstRowPadding, mode)                        \
                         : base::demosaic<kind>(base::layout, source, destination, height, rowLength,      \
                                                rowPadding, dstRowPadding, mode);                       \
    }

int vistrelSimdPath()
{
    return useAvx2() ? 1 : 0;
}

void vistrelSetBandSpin(int microseconds)
{
    vistrel::setBandSpin(std::chrono::microseconds(std::max(0, microseconds)));
}

int vistrelSetSimdPath(int path)
{
    const int p = path == 1 ? (cpuHasAvx2() ? 1 : 0) : (path == 0 ? 0 : (cpuHasAvx2() ? 1 : 0));
    g_path.store(p, std::memory_order_relaxed);
    return p;
}

VISTREL_DEFINE_KERNEL(demosaicBayerRG8, kRG, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerRG10, kRG, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerRGPacked, kRG, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerRG12, kRG, Kind12)
VISTREL_DEFINE_KERNEL(demosaicBayerBG8, kBG, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerBG10, kBG, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerBGPacked, kBG, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerBG12, kBG, Kind12)
VISTREL_DEFINE_KERNEL(demosaicBayerGB8, kGB, Kind8)
VISTREL_DEFINE_KERNEL(demosaicBayerGB10, kGB, Kind10)
VISTREL_DEFINE_KERNEL(demosaicBayerGBPacked, kGB, KindPacked)
VISTREL_DEFINE_KERNEL(demosaicBayerGB12, kGB, Kind12)
