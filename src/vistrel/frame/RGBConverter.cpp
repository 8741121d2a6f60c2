/*
 * Turns one camera payload into a picture: 8-bit grey recorded in m_pMono, or 24-bit
 * blue-green-red recorded in m_pRgb. A pixel type code, or the JPEG payload type, selects one
 * conversion function, and convertAt() calls it with the converter itself, from which it reads
 * register sizes and padding. The function checks the payload and obtains a pool buffer through
 * outBuffer() before it writes pixels. The conversion has to be chosen and the source geometry set
 * before converting. The converter owns its source copy and its output until release(), and the
 * two can be the same buffer.
 */
#include "RGBConverter.h"

#include "BandPool.h"
#include "BayerDemosaic.h"
#include "FrameFaults.h"
#include "MemoryPool.h"
#include "Pellor.h"

#include <QThreadPool>

#include <jpeglib.h>

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// Per-frame faults: one line per camera, kind and second, with the count.
#define CONV_LOG(function, fmt, ...) vistrel::reportFrameFaultf(fmt, "%s: " fmt, function, ##__VA_ARGS__)

namespace {

// Output rows of one byte per pixel are rounded up to a multiple of four bytes: width 5 gives 8,
// width 8 stays 8.
inline uint64_t stride1(uint64_t width)
{
    return (width + 3) & ~uint64_t(3);
}

// The same rounding for three bytes per pixel: width 5 gives 15 bytes, rounded up to 16.
inline uint64_t stride3(uint64_t width)
{
    return (3 * width + 3) & ~uint64_t(3);
}

// The sums in yuvPixel() can leave 0..255, and a plain narrowing cast would wrap them: 300 would
// become 44 instead of 255.
inline unsigned char clamp255(int v)
{
    return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Bytes needed by `rows` source rows of `rowBytes`, each followed by `padding`
// (the last row's padding is not required).
inline uint64_t rowsNeed(uint64_t rows, uint64_t rowBytes, uint64_t padding)
{
    // Three rows of 10 bytes with padding 2 need 12 * 2 + 10 = 34 bytes. The test for zero keeps
    // the unsigned rows - 1 from wrapping.
    return rows == 0 ? 0 : (rowBytes + padding) * (rows - 1) + rowBytes;
}

// Bytes copied as they are (payload copies, pictures that are the payload's
// rows), for the tests that count the copies a frame costs.
std::atomic<uint64_t> g_copiedBytes{0};

// Relaxed order is enough because the counter is a plain total; no other data is published through
// it.
inline void countCopy(uint64_t bytes)
{
    g_copiedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

// Copies from this size up are made by the caller and the band threads
// together, in runs of whole cache lines: on all cores, one thread's copy of a
// 2448x2048 payload took about as long as a demosaic of it.
constexpr size_t kBandCopyBytes = size_t(1) << 20;
// Smallest share worth a run. At kBandCopyBytes it allows four runs, so the run count in
// copyPayload() cannot become zero and be divided by.
constexpr size_t kBandCopyRun = size_t(1) << 18;

// Source and destination must not overlap. Small copies, or a setup with fewer than two threads,
// take a single memcpy.
void copyPayload(unsigned char* dst, const unsigned char* src, size_t size)
{
    countCopy(size);
    const int threads = vistrel::bandThreads();
    if (size < kBandCopyBytes || threads < 2) {
        std::memcpy(dst, src, size);
        return;
    }
    // Two runs per thread at most, fewer when the payload is small. For 1048577 bytes and 2
    // threads that is min(4, 4) = 4 runs; a quarter rounded up is 262145 bytes, and rounding to 64
    // makes it 262208.
    const size_t runs = std::min(size_t(threads) * 2, size / kBandCopyRun);
    // The job lives on this stack frame, so the code depends on runBands() returning only after
    // the last run is done.
    struct Job {
        unsigned char* dst;
        const unsigned char* src;
        size_t size, run;
    } job{dst, src, size, ((size + runs - 1) / runs + 63) & ~size_t(63)};
    // Counted again from the rounded run length, since rounding up can leave fewer runs than
    // planned. It keeps i * run below size, so the subtraction in the lambda cannot wrap; in the
    // example the last run copies 261953 bytes.
    const int count = int((size + job.run - 1) / job.run);
    vistrel::runBands(count, threads, [](void* c, int i) {
        const Job& j = *static_cast<const Job*>(c);
        const size_t from = size_t(i) * j.run;
        std::memcpy(j.dst + from, j.src + from, std::min(j.run, j.size - from));
    }, &job);
}

// The need is held in 64 bits so that large frame sizes are compared without overflow. A payload
// longer than needed passes.
bool enough(uint64_t need, uint32_t size, const char* function)
{
    if (need <= size)
        return true;
    CONV_LOG(function, "payload too short: [%u] bytes, [%llu] needed", size, (unsigned long long)need);
    return false;
}

// Obtains the output buffer of `allocBytes`, records it with the length `bytes`.
unsigned char* outBuffer(RGBConverter* c, uint64_t bytes, uint64_t allocBytes, bool grey, const char* function)
{
    // Checked before the cast to int, which a larger size would not survive. allocBytes exceeds
    // bytes where a conversion needs scratch space behind the picture.
    if (allocBytes > uint64_t(RGBConverter::kMaxBuffer) || bytes > allocBytes) {
        CONV_LOG(function, "image too large: [%llu] bytes", (unsigned long long)allocBytes);
        return nullptr;
    }
    unsigned char* p = CMemoryPool::instance().alloc(int(allocBytes));
    if (!p)
        return nullptr;
    // Recorded before any pixel is written, so a conversion that fails later just returns false
    // and release() gives the buffer back.
    if (grey) {
        c->m_pMono = p;
        c->m_nMonoSize = int32_t(bytes);
    } else {
        c->m_pRgb = p;
        c->m_nRgbSize = int32_t(bytes);
    }
    return p;
}

// Must run before width and height are cast to unsigned, where a negative value would turn into a
// huge one.
bool positiveSize(int32_t width, int32_t height, const char* function)
{
    if (width > 0 && height > 0)
        return true;
    CONV_LOG(function, "bad frame size [%d]x[%d]", width, height);
    return false;
}

// ---- grey ---------------------------------------------------------------------

bool convertMono1p(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t, int32_t)
{
    const char* fn = "RGBConverter::convertMono1p";
    // The size comes from the register values, not from the width and height arguments. Pixels are
    // handled as one run of n bits, and the output has no row padding.
    const uint64_t n = uint64_t(uint32_t(c->m_nWidthReg)) * uint32_t(c->m_nHeightReg);
    // The division rounds down, so a missing partial last byte is tolerated: 12 pixels need only 1
    // byte, and the last 4 become 0 if there is no second one.
    if (!enough(n / 8, size, fn))
        return false;
    unsigned char* out = outBuffer(c, n, n, true, fn);
    if (!out)
        return false;
    const uint64_t whole = n / 8;
    // The lowest bit is the leftmost pixel: 0x05 becomes 255, 0, 255, 0, 0, 0, 0, 0.
    for (uint64_t i = 0; i < whole; ++i) {
        const unsigned b = src[i];
        for (int k = 0; k < 8; ++k)
            out[8 * i + k] = (b >> k) & 1 ? 255 : 0;
    }
    // A last partial byte is decoded when the payload carries it.
    const unsigned tail = whole < size ? src[whole] : 0;
    for (uint64_t i = whole * 8; i < n; ++i)
        out[i] = (tail >> (i - whole * 8)) & 1 ? 255 : 0;
    return true;
}

// Two pixels share a byte, and the packing runs on across row ends, while output rows are padded
// to four bytes. The padding bytes themselves are not written.
bool convertMono4p(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t, int32_t)
{
    const char* fn = "RGBConverter::convertMono4p";
    const uint64_t wr = uint32_t(c->m_nWidthReg), hr = uint32_t(c->m_nHeightReg);
    const uint64_t n = wr * hr;
    if (!enough((n + 1) / 2, size, fn))
        return false;
    const uint64_t stride = stride1(wr);
    unsigned char* out = outBuffer(c, stride * hr, stride * hr, true, fn);
    if (!out)
        return false;
    for (uint64_t r = 0; r < hr; ++r) {
        unsigned char* o = out + r * stride;
        for (uint64_t x = 0; x < wr; ++x) {
            // Counted over the whole frame because an odd width lets a row start in the middle of
            // a byte: with width 3, row 1 starts at pixel 3, the high half of byte 1.
            const uint64_t i = r * wr + x;
            const unsigned b = src[i >> 1];
            // The even pixel is the low half. Each value lands in the upper four bits, so 0xA3
            // gives 0x30 and then 0xA0, and the brightest result is 240.
            o[x] = (unsigned char)((i & 1) ? (b & 0xF0) : ((b << 4) & 0xFF));
        }
    }
    return true;
}

// Takes the cheapest of three ways: reuse the converter's source copy, copy the payload in one
// piece, or copy row by row when the row lengths differ.
bool convertMono8(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    const char* fn = "RGBConverter::convertMono8";
    if (!positiveSize(width, height, fn))
        return false;
    const uint64_t w = uint64_t(width), h = uint64_t(height), pad = uint32_t(c->m_nPaddingX);
    if (!enough(rowsNeed(h, w, pad), size, fn))
        return false;
    const uint64_t stride = stride1(w);
    // True when the width is a multiple of four and source rows have no padding, so payload and
    // output have the same layout.
    const bool whole = stride == w && pad == 0;
    // The source is m_pSrc only when convert() runs on the kept copy. Memory passed to
    // convertFrom() is never recorded as output, since m_pSrc is null then. takeSource() and
    // release() compare the pointers to handle the shared buffer.
    if (src == c->m_pSrc && whole) {
        // The converter's own copy already is the image: no second copy.
        c->m_pMono = c->m_pSrc;
        c->m_nMonoSize = int32_t(stride * h);
        return true;
    }
    unsigned char* out = outBuffer(c, stride * h, stride * h, true, fn);
    if (!out)
        return false;
    if (whole) {
        copyPayload(out, src, size_t(w * h));
        return true;
    }
    // Source rows lie w + pad bytes apart and output rows stride bytes apart: width 5 with padding
    // 1 reads every 6 bytes and writes every 8.
    for (uint64_t y = 0; y < h; ++y)
        std::memcpy(out + y * stride, src + y * (w + pad), size_t(w));
    countCopy(w * h);
    return true;
}

// Row-based conversion into 24-bit output: `perRow(src row, out row, width)`.
template <typename F>
bool convertRows(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height,
                 uint64_t rowBytes, const char* fn, F perRow)
{
    // The size is tested here, after the callers have computed rowBytes. That is why they replace
    // a negative width by 0 first.
    if (!positiveSize(width, height, fn))
        return false;
    const uint64_t w = uint64_t(width), h = uint64_t(height), pad = uint32_t(c->m_nPaddingX);
    if (!enough(rowsNeed(h, rowBytes, pad), size, fn))
        return false;
    const uint64_t stride = stride3(w);
    unsigned char* out = outBuffer(c, stride * h, stride * h, false, fn);
    if (!out)
        return false;
    // perRow gets the pixel count, not the byte count, and must stay inside rowBytes and 3 * w.
    // The bytes that fill an output row up to its stride are left unwritten.
    for (uint64_t y = 0; y < h; ++y)
        perRow(src + y * (rowBytes + pad), out + y * stride, int64_t(w));
    return true;
}

inline void grey3(unsigned char* o, unsigned g)
{
    o[0] = o[1] = o[2] = (unsigned char)g;
}

// Samples are two bytes, low byte first. Shift drops the low bits to leave eight, and Mask drops
// anything above the sample: bytes 34 02 form 0x234, and shifted by 2 that gives 0x8D.
template <int Shift, unsigned Mask>
bool convertMonoDeep(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    return convertRows(c, src, size, width, height, 2 * uint64_t(width > 0 ? width : 0), "RGBConverter::convertMonoDeep",
                       [](const unsigned char* s, unsigned char* o, int64_t w) {
                           for (int64_t x = 0; x < w; ++x) {
                               const unsigned v = s[2 * x] | (unsigned(s[2 * x + 1]) << 8);
                               grey3(o + 3 * x, (v >> Shift) & Mask);
                           }
                       });
}

// Bytes of `w` samples of the 3-bytes-per-2 packing; an odd last sample needs one byte.
inline uint64_t packedBytes(uint64_t w)
{
    // Five samples take two groups of 3 bytes plus 1 byte, 7 in all.
    return 3 * (w / 2) + (w & 1);
}

// Each group of three bytes holds two pixels. The first and third byte are used directly as their
// brightness, and the middle byte is skipped.
bool convertMonoPacked(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    const uint64_t w = uint64_t(width > 0 ? width : 0);
    // Rows are 1.5 bytes per pixel, rounded up.
    return convertRows(c, src, size, width, height, (3 * w + 1) / 2, "RGBConverter::convertMonoPacked",
                       [](const unsigned char* s, unsigned char* o, int64_t w) {
                           int64_t k = 0;
                           // Runs over complete pairs only and leaves k at the group of an odd
                           // last pixel. Width 3 has rows of 5 bytes: the pair uses bytes 0 and 2,
                           // the last pixel byte 3.
                           for (; 2 * k + 1 < w; ++k) {
                               grey3(o + 6 * k, s[3 * k]);
                               grey3(o + 6 * k + 3, s[3 * k + 2]);
                           }
                           if (w & 1)
                               grey3(o + 6 * k, s[3 * k]);
                       });
}

// ---- colour -------------------------------------------------------------------

// Swaps the first and third byte of each pixel from pixel x on.
inline void swapPixels(const unsigned char* __restrict s, unsigned char* __restrict o, int64_t x, int64_t w)
{
    for (; x < w; ++x) {
        o[3 * x] = s[3 * x + 2];
        o[3 * x + 1] = s[3 * x + 1];
        o[3 * x + 2] = s[3 * x];
    }
}

// Sixteen pixels: three 16-byte loads, three 16-byte stores. Output byte k of
// each store comes from one of the loads (-1 marks bytes another load gives).
__attribute__((target("avx2"), always_inline)) inline void swap16(const unsigned char* __restrict s,
                                                                unsigned char* __restrict o)
{
    // Pixels 5 and 10 straddle two loads, which is why the middle store needs all three. Pixel 5
    // is source bytes 15, 16, 17: output byte 15 takes byte 17 (index 1 of b), and output byte 17
    // takes byte 15 (index 15 of a). A shuffle index of -1 yields zero, so the parts can be joined
    // with OR.
    const __m128i a0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m128i b0 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m128i a1 = _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m128i c1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m128i b2 = _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i c2 = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    // The loads cover exactly the 48 bytes of sixteen pixels, so nothing is read past a row that
    // has that many left.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(_mm_shuffle_epi8(a, a0), _mm_shuffle_epi8(b, b0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16),
                     _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, a1), _mm_shuffle_epi8(b, b1)),
                                  _mm_shuffle_epi8(c, c1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), _mm_or_si128(_mm_shuffle_epi8(b, b2), _mm_shuffle_epi8(c, c2)));
}

// Whole steps of sixteen pixels; the last step ends at the row's end and
// overlaps the one before it (same bytes). Rows under 16 pixels are scalar.
__attribute__((target("avx2"))) void swapRowAvx2(const unsigned char* __restrict s, unsigned char* __restrict o,
                                                 int64_t w)
{
    // With fewer than 16 pixels the final step would start before the row.
    if (w < 16) {
        swapPixels(s, o, 0, w);
        return;
    }
    int64_t x = 0;
    for (; x + 16 <= w; x += 16)
        swap16(s + 3 * x, o + 3 * x);
    // For width 20 the loop covers pixels 0 to 15 and this step pixels 4 to 19. Source and output
    // must be separate memory: in place, pixels 4 to 15 would be swapped twice.
    if (x < w)
        swap16(s + 3 * (w - 16), o + 3 * (w - 16));
}

bool convertRGB8(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    // Read once per frame so that all rows take the same path. The AVX2 row function may run only
    // when the path is 1, as the processor may lack those instructions.
    const bool avx2 = vistrelSimdPath() == 1;
    return convertRows(c, src, size, width, height, 3 * uint64_t(width > 0 ? width : 0), "RGBConverter::convertRGB8",
                       [avx2](const unsigned char* s, unsigned char* o, int64_t w) {
                           if (avx2)
                               swapRowAvx2(s, o, w);
                           else
                               swapPixels(s, o, 0, w);
                       });
}

// The payload already has the output's byte order, so this only copies, or reuses the source copy
// under the same rule as convertMono8().
bool convertBGR8(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    const char* fn = "RGBConverter::convertBGR8";
    const uint64_t w = uint64_t(width > 0 ? width : 0), h = uint64_t(height > 0 ? height : 0);
    // 3 * w is a multiple of four exactly when w is. A bad size or short payload also makes this
    // false, and convertRows() below then rejects and logs it.
    const bool whole = width > 0 && height > 0 && stride3(w) == 3 * w && c->m_nPaddingX == 0 &&
                       rowsNeed(h, 3 * w, 0) <= size;
    if (whole && src == c->m_pSrc) {
        // The converter's own copy already is the image: no second copy.
        c->m_pRgb = c->m_pSrc;
        c->m_nRgbSize = int32_t(3 * w * h);
        return true;
    }
    if (whole) {
        unsigned char* out = outBuffer(c, 3 * w * h, 3 * w * h, false, fn);
        if (!out)
            return false;
        copyPayload(out, src, size_t(3 * w * h));
        return true;
    }
    if (!convertRows(c, src, size, width, height, 3 * w, fn,
                     [](const unsigned char* s, unsigned char* o, int64_t w) { std::memcpy(o, s, size_t(3 * w)); }))
        return false;
    countCopy(3 * w * h);
    return true;
}

// Fixed-point colour conversion with factors scaled by 256; d and e are the chroma values with 128
// already subtracted. For y = 100, d = 50, e = 0: blue is 100 + 88 = 188, green 100 - 17 = 83, red
// 100. The sums are clamped because strong chroma leaves the byte range.
inline void yuvPixel(unsigned char* o, int y, int d, int e)
{
    o[0] = clamp255(y + ((454 * d) >> 8));
    o[1] = clamp255(y - ((88 * d) >> 8) - ((183 * e) >> 8));
    o[2] = clamp255(y + ((359 * e) >> 8));
}

// YUV with `Pixels` per group of `Bytes`; yAt gives the byte offsets of the lumas,
// uAt and vAt those of the chroma. A partial last group still takes whole bytes.
template <int Pixels, int Bytes, int U, int V, int Y0, int Y1, int Y2, int Y3>
bool convertYuv(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    const uint64_t w = uint64_t(width > 0 ? width : 0);
    // Rounded up to whole groups: with 4 pixels in 6 bytes, width 6 takes 2 groups, or 12 bytes
    // per row.
    const uint64_t groups = (w + Pixels - 1) / Pixels;
    return convertRows(c, src, size, width, height, groups * Bytes, "RGBConverter::convertYuv",
                       [](const unsigned char* s, unsigned char* o, int64_t w) {
                           static constexpr int ys[4] = {Y0, Y1, Y2, Y3};
                           for (int64_t x0 = 0, g = 0; x0 < w; x0 += Pixels, ++g) {
                               const unsigned char* grp = s + g * Bytes;
                               const int d = int(grp[U]) - 128, e = int(grp[V]) - 128;
                               // The second bound stops inside a partial last group, so no pixel
                               // is written past the row. Entries of ys from Pixels on are not
                               // used.
                               for (int k = 0; k < Pixels && x0 + k < w; ++k)
                                   yuvPixel(o + 3 * (x0 + k), grp[ys[k]], d, e);
                           }
                       });
}

// ---- Bayer ----------------------------------------------------------------------

enum SampleKind { Sample8, Sample10, Sample12, SamplePacked };

// Checks that the payload's row length agrees with the frame width, then leaves the colour work to
// Kernel. Kind must match the kernel's sample format, since it drives the length check here.
template <BayerKernel Kernel, int Kind>
bool convertBayer(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t width, int32_t height)
{
    const char* fn = "RGBConverter::convertBayer";
    if (!positiveSize(width, height, fn))
        return false;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    const uint64_t stride = stride3(w);
    // A single row has no neighbouring row to take the other colours from, so its samples are
    // written as grey.
    if (height == 1) {
        uint64_t need = Kind == Sample8 ? w : (Kind == SamplePacked ? packedBytes(w) : 2 * w);
        if (!enough(need, size, fn))
            return false;
        unsigned char* out = outBuffer(c, stride, stride, false, fn);
        if (!out)
            return false;
        for (uint64_t x = 0; x < w; ++x) {
            unsigned g;
            if (Kind == Sample8)
                g = src[x];
            else if (Kind == SamplePacked)
                g = src[3 * (x / 2) + 2 * (x & 1)];
            else
                g = ((src[2 * x] | (unsigned(src[2 * x + 1]) << 8)) >> (Kind == Sample10 ? 2 : 4)) & 0xFF;
            grey3(out + 3 * x, g);
        }
        return true;
    }
    // The kernel finds the width from the row length; it must be this frame's.
    const uint64_t rowLength = size / h;
    const uint64_t pad = uint32_t(c->m_nPaddingX);
    uint64_t derived = 0;
    // Keeps the subtraction from wrapping and the later cast to int32_t in range. Otherwise
    // derived stays 0 and cannot match a positive width.
    if (rowLength >= pad && rowLength <= 0x7FFFFFFF) {
        const uint64_t bytes = rowLength - pad;
        // The packed result is always even, so an odd packed width is refused; 960 bytes give 640.
        derived = Kind == Sample8 ? bytes : (Kind == SamplePacked ? 2 * (bytes / 3) : bytes / 2);
    }
    if (derived != w || w < 2) {
        CONV_LOG(fn, "row length [%llu] (padding [%llu]) does not fit width [%d]", (unsigned long long)rowLength,
                 (unsigned long long)pad, width);
        return false;
    }
    // An odd height gets one scratch row for the kernel that is left out of the recorded length:
    // width 5 and height 5 allocate 96 bytes and record 80.
    unsigned char* out = outBuffer(c, stride * h, stride * (h + (h & 1)), false, fn);
    if (!out)
        return false;
    if (!Kernel(src, out, height, int32_t(rowLength), int32_t(pad), uint32_t(stride - 3 * w), c->m_nDemosaic)) {
        CONV_LOG(fn, "demosaic fail");
        return false;
    }
    return true;
}

// ---- vendor record formats ------------------------------------------------------------

bool convertMono1C(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t, int32_t)
{
    // The payload is a list of points, each with its own brightness, drawn on a black picture of
    // the register size. Its length is not tied to the picture size, so there is no minimum to
    // check.
    const char* fn = "RGBConverter::convertMono1C";
    const int64_t wr = uint32_t(c->m_nWidthReg), hr = uint32_t(c->m_nHeightReg);
    const uint64_t n = uint64_t(wr) * uint64_t(hr);
    unsigned char* out = outBuffer(c, n, n, true, fn);
    if (!out)
        return false;
    std::memset(out, 0, size_t(n));
    // Whole 4-byte records only.
    for (uint64_t off = 0; off + 4 <= size; off += 4) {
        const unsigned char* r = src + off;
        // A record of four zero bytes ends the list early.
        if (!r[0] && !r[1] && !r[2] && !r[3])
            break;
        // Row and column are 12-bit numbers counted from 1 and share the third byte. The record C8
        // 01 23 45 means row 0x012 - 1 = 17, column 0x345 - 1 = 836, brightness 200.
        const int64_t row = int64_t((unsigned(r[1]) << 4) | (r[2] >> 4)) - 1;
        const int64_t col = int64_t((unsigned(r[2] & 0x0F) << 8) | r[3]) - 1;
        // One point outside the picture fails the whole conversion. A stored coordinate of 0
        // becomes -1 and is caught here too.
        if (row < 0 || col < 0 || row >= hr || col >= wr) {
            CONV_LOG(fn, "Data is error,nRow:%d, nColumn:%d, m_nHeightReg:%d, m_nWidthReg:%d.", int(row), int(col),
                     c->m_nHeightReg, c->m_nWidthReg);
            return false;
        }
        out[row * wr + col] = r[0];
    }
    return true;
}

// Draws white rectangle outlines on a black picture of the register size. Here height is the
// number of records, not of picture rows.
bool convertMono1E(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t, int32_t height)
{
    const char* fn = "RGBConverter::convertMono1E";
    const int64_t wr = uint32_t(c->m_nWidthReg), hr = uint32_t(c->m_nHeightReg);
    const uint64_t n = uint64_t(wr) * uint64_t(hr);
    unsigned char* out = outBuffer(c, n, n, true, fn);
    if (!out)
        return false;
    std::memset(out, 0, size_t(n));
    auto be16 = [](const unsigned char* p) { return int64_t((unsigned(p[0]) << 8) | p[1]); };
    // Records are 32 bytes apart, and only their first 8 bytes are read. The loop ends at the
    // stated count or at the last complete record, whichever comes first.
    for (int64_t k = 0; k < height && uint64_t(32) * uint64_t(k + 1) <= size; ++k) {
        const unsigned char* r = src + 32 * k;
        // Corners are stored row first, high byte first and counted from 1: bytes 00 0A mean 9.
        const int64_t y0 = be16(r) - 1, x0 = be16(r + 2) - 1, y1 = be16(r + 4) - 1, x1 = be16(r + 6) - 1;
        if (y0 < 0 || x0 < 0 || y1 < 0 || x1 < 0 || x0 >= wr || x1 >= wr || y0 >= hr || y1 >= hr || x0 > x1 ||
            y0 > y1) {
            CONV_LOG(fn, "Data is error,nX0:%d, nY0:%d, nX1:%d, nY1:%d, width:%d, height:%d.", int(x0), int(y0),
                     int(x1), int(y1), c->m_nWidthReg, c->m_nHeightReg);
            // Unlike in convertMono1C(), a bad record is skipped and the remaining ones are still
            // drawn.
            continue;
        }
        // Both corners belong to the outline, so equal corners draw a single pixel.
        for (int64_t x = x0; x <= x1; ++x) {
            out[y0 * wr + x] = 255;
            out[y1 * wr + x] = 255;
        }
        for (int64_t y = y0; y <= y1; ++y) {
            out[y * wr + x0] = 255;
            out[y * wr + x1] = 255;
        }
    }
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: jpegErrorExit() casts the library's pointer to it back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires that this handler does not return. It jumps back to the setjmp in
// convertJpeg(), so no object that needs a destructor may be live in between.
void jpegErrorExit(j_common_ptr cinfo)
{
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    CONV_LOG("RGBConverter::convertJpeg", "jpeg decode error: %s", text);
    longjmp(err->jump, 1);
}

// Replaces the library's output to stderr. Decoding goes on after such a message.
void jpegOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    vistrel::reportFrameFaultf("jpeg warning", "RGBConverter::convertJpeg: jpeg: %s", text);
}

// Takes the picture size from the JPEG header and stores it in the converter in place of the size
// set with the source. Output rows are not padded: width 5 in colour takes 15 bytes.
bool convertJpeg(RGBConverter* c, const unsigned char* src, uint32_t size, int32_t, int32_t)
{
    const char* fn = "RGBConverter::convertJpeg";
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Zeroed so that jpeg_destroy_decompress() finds no memory manager to release if creation
    // itself fails.
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegOutputMessage;
    // Has to be set before the first library call that can fail, since the error handler jumps
    // here.
    if (setjmp(err.jump)) {
        // Fatal decoder error: whatever buffer was obtained stays with the converter.
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, src, size);
    const int rc = jpeg_read_header(&cinfo, TRUE);
    if (rc != JPEG_HEADER_OK) {
        CONV_LOG(fn, "jpeg_read_header fail [%d]", rc);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.num_components != 1 && cinfo.num_components != 3) {
        CONV_LOG(fn, "unsupported jpeg with [%d] components", cinfo.num_components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    c->m_nWidth = int32_t(cinfo.image_width);
    c->m_nHeight = int32_t(cinfo.image_height);
    const bool grey = cinfo.num_components == 1;
    // Must be set after jpeg_read_header(), which fills in defaults, and before
    // jpeg_start_decompress(), which uses it.
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    const uint64_t bytes = uint64_t(cinfo.image_width) * cinfo.image_height * (grey ? 1 : 3);
    unsigned char* out = bytes <= uint64_t(RGBConverter::kMaxBuffer) ? outBuffer(c, bytes, bytes, grey, fn) : nullptr;
    if (!out) {
        CONV_LOG(fn, "alloc fail");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // The output dimensions are final only after jpeg_start_decompress(). They are compared with
    // the allocated size before any row is written.
    const uint64_t rowBytes = uint64_t(cinfo.output_width) * uint64_t(cinfo.output_components);
    if (rowBytes * cinfo.output_height != bytes) {
        CONV_LOG(fn, "unexpected jpeg output geometry");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // The row is addressed by output_scanline, which the library advances with each line it
        // delivers.
        JSAMPROW row = out + uint64_t(cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// One pairing in kTable. The 10-bit and 12-bit packed grey codes can share a function because it
// reads only the bytes it uses as brightness.
struct Entry {
    uint32_t code;
    ConvertFunction fn;
};

// Searched from the first entry.
const Entry kTable[] = {
    {PixelFormat::Mono1p, convertMono1p},
    {PixelFormat::Mono4p, convertMono4p},
    {PixelFormat::Mono8, convertMono8},
    {PixelFormat::Mono10, convertMonoDeep<2, 0xFF>},
    {PixelFormat::Mono10Packed, convertMonoPacked},
    {PixelFormat::Mono12, convertMonoDeep<4, 0xFF>},
    {PixelFormat::Mono12Packed, convertMonoPacked},
    {PixelFormat::Mono16, convertMonoDeep<8, 0xFF>},
    {PixelFormat::RGB8Packed, convertRGB8},
    {PixelFormat::BGR8Packed, convertBGR8},
    {PixelFormat::BayerRG8, convertBayer<demosaicBayerRG8, Sample8>},
    {PixelFormat::BayerRG10, convertBayer<demosaicBayerRG10, Sample10>},
    {PixelFormat::BayerRG10Packed, convertBayer<demosaicBayerRGPacked, SamplePacked>},
    {PixelFormat::BayerRG12, convertBayer<demosaicBayerRG12, Sample12>},
    {PixelFormat::BayerRG12Packed, convertBayer<demosaicBayerRGPacked, SamplePacked>},
    {PixelFormat::BayerBG8, convertBayer<demosaicBayerBG8, Sample8>},
    {PixelFormat::BayerBG10, convertBayer<demosaicBayerBG10, Sample10>},
    {PixelFormat::BayerBG10Packed, convertBayer<demosaicBayerBGPacked, SamplePacked>},
    {PixelFormat::BayerBG12, convertBayer<demosaicBayerBG12, Sample12>},
    {PixelFormat::BayerBG12Packed, convertBayer<demosaicBayerBGPacked, SamplePacked>},
    {PixelFormat::BayerGB8, convertBayer<demosaicBayerGB8, Sample8>},
    {PixelFormat::BayerGB10, convertBayer<demosaicBayerGB10, Sample10>},
    {PixelFormat::BayerGB10Packed, convertBayer<demosaicBayerGBPacked, SamplePacked>},
    {PixelFormat::BayerGB12, convertBayer<demosaicBayerGB12, Sample12>},
    {PixelFormat::BayerGB12Packed, convertBayer<demosaicBayerGBPacked, SamplePacked>},
    {PixelFormat::YUV411Packed, convertYuv<4, 6, 0, 3, 1, 2, 4, 5>},
    {PixelFormat::YUV422Packed, convertYuv<2, 4, 0, 2, 1, 3, 0, 0>},
    {PixelFormat::YUV422_YUYV_Packed, convertYuv<2, 4, 1, 3, 0, 2, 0, 0>},
    {PixelFormat::YUV444Packed, convertYuv<1, 3, 0, 2, 1, 0, 0, 0>},
    {PixelFormat::PointList, convertMono1C},
    {PixelFormat::RectangleList, convertMono1E},
};

// A linear search, so the first entry wins if a code is listed twice. An unknown code gives null.
ConvertFunction lookup(uint32_t code)
{
    for (const Entry& e : kTable)
        if (e.code == code)
            return e.fn;
    return nullptr;
}

}  // namespace

// An unknown code leaves the function null; convertAt() then refuses to run until setConverter()
// succeeds.
RGBConverter::RGBConverter(uint32_t pixelType)
{
    m_fnConverter = lookup(pixelType);
    if (m_fnConverter)
        m_nPixelType = pixelType;
}

RGBConverter::~RGBConverter()
{
    release();
}

bool RGBConverter::hasConversion(uint32_t pixelType)
{
    return lookup(pixelType) != nullptr;
}

// The payload type takes precedence: for JPEG the pixel code is ignored and m_nPixelType stays 0.
// The old choice is cleared first, so after a failed call nothing is converted with a stale
// function.
bool RGBConverter::setConverter(uint32_t pixelType, uint32_t payloadType)
{
    m_fnConverter = nullptr;
    m_nPixelType = 0;
    if (payloadType == PayloadType::Jpeg) {
        m_fnConverter = convertJpeg;
        return true;
    }
    m_fnConverter = lookup(pixelType);
    if (!m_fnConverter)
        return false;
    m_nPixelType = pixelType;
    return true;
}

// Keeps a copy, so the caller's data need not outlive the call; convert() then works on that copy.
bool RGBConverter::setSource(const unsigned char* data, uint32_t size, int32_t width, int32_t height,
                             uint32_t widthReg, uint32_t heightReg, uint32_t paddingX, uint32_t paddingY)
{
    return takeSource(data, size, width, height, widthReg, heightReg, paddingX, paddingY, true);
}

bool RGBConverter::takeSource(const unsigned char* data, uint32_t size, int32_t width, int32_t height,
                              uint32_t widthReg, uint32_t heightReg, uint32_t paddingX, uint32_t paddingY, bool keepCopy)
{
    // The upper limit also makes the cast to int below valid. A null pointer is accepted only with
    // size 0.
    if (size > uint32_t(kMaxBuffer) || (size > 0 && !data)) {
        LOG_ERROR("payload of [%u] bytes refused", size);
        return false;
    }
    unsigned char* copy = nullptr;
    if (keepCopy) {
        // Obtained before the old state is touched: a failure here leaves the converter as it was,
        // and data may even lie in the old source buffer.
        copy = CMemoryPool::instance().alloc(int(size));
        if (!copy)
            return false;
        if (size)
            copyPayload(copy, data, size);
    }
    // An output that shares the source buffer must be dropped before that buffer is released, or
    // it would point to returned memory. Outputs with a buffer of their own are kept.
    if (m_pMono == m_pSrc) {
        m_pMono = nullptr;
        m_nMonoSize = 0;
    }
    if (m_pRgb == m_pSrc) {
        m_pRgb = nullptr;
        m_nRgbSize = 0;
    }
    CMemoryPool::instance().release(m_pSrc);
    m_pSrc = copy;
    // Without a copy the stored source is empty, so a later convert() is refused.
    m_nSrcSize = copy ? size : 0;
    m_nWidth = width;
    m_nHeight = height;
    // Stored as signed; the conversions cast back to uint32_t and so recover the original value.
    m_nWidthReg = int32_t(widthReg);
    m_nHeightReg = int32_t(heightReg);
    m_nPaddingX = int32_t(paddingX);
    m_nPaddingY = int32_t(paddingY);
    return true;
}

bool RGBConverter::convert()
{
    return convertAt(m_pSrc, m_nSrcSize);
}

// The common gate of convert() and convertFrom(): a null or empty source and an unset function are
// logged and refused here, so the conversion functions need not test for them.
bool RGBConverter::convertAt(const unsigned char* src, uint32_t size)
{
    if (!src || size == 0) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "RGBConverter::convert", "m_nSrcSize:[%u]", size);
        return false;
    }
    if (!m_fnConverter) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, "RGBConverter::convert", "this->m_fnConverter is null");
        return false;
    }
    return m_fnConverter(this, src, size, m_nWidth, m_nHeight);
}

// Converts straight from the caller's memory, which has to stay valid only during this call. The
// result tells a payload that was refused from one whose conversion failed.
RGBConverter::SourceResult RGBConverter::convertFrom(const unsigned char* data, uint32_t size, int32_t width,
                                                     int32_t height, uint32_t widthReg, uint32_t heightReg,
                                                     uint32_t paddingX, uint32_t paddingY)
{
    if (!takeSource(data, size, width, height, widthReg, heightReg, paddingX, paddingY, false))
        return SourceRefused;
    return convertAt(data, size) ? Converted : ConvertFailed;
}

// A total over all converters that is not reset here, so a test compares two readings. Setting and
// converting a 640x480 Mono8 frame without padding adds 307200 once, since the source copy becomes
// the picture.
uint64_t RGBConverter::copiedBytes()
{
    return g_copiedBytes.load(std::memory_order_relaxed);
}

// Returns the buffers and clears sizes and pointers, so a second call has nothing left to give
// back. The chosen conversion stays set.
void RGBConverter::release()
{
    CMemoryPool& pool = CMemoryPool::instance();
    // An output that is the source buffer is skipped, because that buffer is released once below.
    if (m_pRgb != m_pSrc)
        pool.release(m_pRgb);
    if (m_pMono != m_pSrc)
        pool.release(m_pMono);
    pool.release(m_pSrc);
    m_pRgb = m_pMono = m_pSrc = nullptr;
    m_nRgbSize = 0;
    m_nMonoSize = 0;
    m_nSrcSize = 0;
    m_nWidth = m_nHeight = m_nWidthReg = m_nHeightReg = 0;
}
