// Bayer demosaic kernels: one per colour layout (RG, BG, GB) and sample kind.
// Each turns `height` source rows of `rowLength` bytes (the last `rowPadding`
// of them not samples) into rows of blue, green, red bytes followed by
// `dstRowPadding` untouched bytes. For an odd height the destination must hold
// one more (scratch) row. `mode` is an EBayerDemosaic value. The width is
// derived from rowLength - rowPadding; an odd width is demosaiced as if a
// column repeating column width - 2 followed the last one.
// Return false only when the kernel's working memory cannot be had.
#pragma once

#include "VistrelExport.h"

#include <cstdint>

#define VISTREL_BAYER_KERNEL(name)                                                               \
    VISTREL_API bool name(const unsigned char* source, unsigned char* destination, int32_t height, \
                          int32_t rowLength, int32_t rowPadding, uint32_t dstRowPadding, int32_t mode)

VISTREL_BAYER_KERNEL(demosaicBayerRG8);
VISTREL_BAYER_KERNEL(demosaicBayerRG10);
VISTREL_BAYER_KERNEL(demosaicBayerRGPacked);
VISTREL_BAYER_KERNEL(demosaicBayerRG12);
VISTREL_BAYER_KERNEL(demosaicBayerBG8);
VISTREL_BAYER_KERNEL(demosaicBayerBG10);
VISTREL_BAYER_KERNEL(demosaicBayerBGPacked);
VISTREL_BAYER_KERNEL(demosaicBayerBG12);
VISTREL_BAYER_KERNEL(demosaicBayerGB8);
VISTREL_BAYER_KERNEL(demosaicBayerGB10);
VISTREL_BAYER_KERNEL(demosaicBayerGBPacked);
VISTREL_BAYER_KERNEL(demosaicBayerGB12);

// The instruction set path of the kernels: 0 baseline (SSE2), 1 AVX2. Both give
// the same bytes. The path is chosen at the first call from the processor;
// vistrelSetSimdPath forces 0 or 1 (-1: the processor's choice) and returns
// the path in use, which stays 0 where AVX2 is missing.
VISTREL_API int vistrelSimdPath();
VISTREL_API int vistrelSetSimdPath(int path);

// Large frames are split into bands run by the caller and band threads; a band
// thread that finished looks for the next frame this many microseconds before
// it sleeps (default 100; 0 sleeps at once).
VISTREL_API void vistrelSetBandSpin(int microseconds);

typedef bool (*BayerKernel)(const unsigned char*, unsigned char*, int32_t, int32_t, int32_t, uint32_t, int32_t);

// Table of source row starts of one kernel call. For an odd height the working
// image gets one more row, which repeats row height - 2.
class VISTREL_API BayerOper {
public:
    BayerOper(const unsigned char* source, int32_t height, int32_t rowLength, int32_t rowPadding);
    virtual ~BayerOper();
    BayerOper(const BayerOper&) = delete;
    BayerOper& operator=(const BayerOper&) = delete;

    bool isValid() const { return m_pRows != nullptr; }

    int32_t m_nHeight;      // working height (even)
    int32_t m_nRowLength;
    int32_t m_nRowPadding;
    const unsigned char** m_pRows;
};
