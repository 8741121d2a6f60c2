// GigE Vision payloads: the SDK's pixel formats and the chunk data of a frame.
#pragma once

#include "Ostrakam/Backend.h"

#include <cstddef>
#include <cstdint>

namespace Corvan {
namespace GenICam {
namespace GigE {

// The SDK's pixel format for a PFNC code (aliases mapped; unknown codes kept).
uint32_t sdkPixelFormat(uint32_t pfnc, bool& known);
// Bytes per pixel times 8 of a PFNC code (bits per pixel), 0 when unknown.
uint32_t bitsPerPixel(uint32_t pfnc);
// GigE Vision chunk layout: each chunk's data followed by its id and length (big-endian),
// walked back from the end. False when the trailer is inconsistent; chunks read before
// the fault are kept.
bool parseChunks(const uint8_t* data, std::size_t size, std::size_t imageEnd, TVector<Backend::SFrameBuffer::SChunk>& out,
                 CString& error);

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
