// GigE Vision payloads: the SDK's pixel formats and the chunk data of a frame.
#include "GigEPayload.h"

#include "ByteOrder.h"

#include <string>

namespace Corvan {
namespace GenICam {
namespace GigE {

namespace {
// Translates PFNC pixel codes into the SDK's formats and unpacks the chunk data of a received
// frame. The pixel helpers are plain lookups on the code, while parseChunks walks the payload
// backwards, turns the chunk data into hex text and hands the chunks back in payload order.
// Nothing is kept between calls: results and error text go into the caller's objects.
constexpr std::size_t kMaxChunks = 256;
constexpr std::size_t kMaxChunkText = 256;
} // namespace

// Bits 16 to 23 of the code carry the size: 0x0210003B gives 0x10, so 16 bits per pixel.
uint32_t bitsPerPixel(uint32_t pfnc) { return (pfnc >> 16) & 0xFF; }

uint32_t sdkPixelFormat(uint32_t pfnc, bool& known)
{
    static const uint32_t direct[] = {
        ePixelMono1p, ePixelMono4p, ePixelMono8, ePixelMono10, ePixelMono10Packed, ePixelMono12, ePixelMono12Packed,
        ePixelMono16, ePixelRGB8Packed, ePixelBGR8Packed, ePixelBayerGR8, ePixelBayerRG8, ePixelBayerGB8, ePixelBayerBG8,
        ePixelBayerRG10, ePixelBayerGB10, ePixelBayerBG10, ePixelBayerRG12, ePixelBayerGB12, ePixelBayerBG12,
        ePixelBayerRG10Packed, ePixelBayerGB10Packed, ePixelBayerBG10Packed, ePixelBayerRG12Packed,
        ePixelBayerGB12Packed, ePixelBayerBG12Packed, ePixelYUV411Packed, ePixelYUV422Packed, ePixelYUV422YUYVPacked,
        ePixelYUV444Packed};
    known = true;
    for (uint32_t f : direct)
        if (f == pfnc)
            return f;
    switch (pfnc) {
    case 0x0210003B: return ePixelYUV422YUYVPacked; // YCbCr422_8: Y0 Cb Y1 Cr
    case 0x02100043: return ePixelYUV422Packed;     // YCbCr422_8_CbYCrY
    case 0x0218005B: return ePixelYUV444Packed;     // YCbCr8_CbYCr
    default: break;
    }
    known = false;
    return pfnc;
}

bool parseChunks(const uint8_t* data, std::size_t size, std::size_t imageEnd, TVector<Backend::SFrameBuffer::SChunk>& out,
                 CString& error)
{
    out.clear();
    std::size_t end = size;
    TVector<Backend::SFrameBuffer::SChunk> reversed;
    while (end > 0) {
        // Only kept chunks count towards the limit, not the image. The loop ends in any case,
        // since a pass takes at least the 8 trailer bytes off end.
        if (reversed.size() >= kMaxChunks) {
            error = "more than " + std::to_string(kMaxChunks) + " chunks";
            break;
        }
        if (end < 8) {
            error = "chunk trailer cut short";
            break;
        }
        const uint32_t id = be32(data + end - 8);
        const uint32_t length = be32(data + end - 4);
        // The check above guarantees end >= 8, so the subtraction cannot wrap. With end = 120 and
        // length = 12, the data begins at 100, which is also where the preceding chunk's trailer
        // ends.
        if (length > end - 8) {
            error = "chunk length " + std::to_string(length) + " exceeds the payload";
            break;
        }
        const std::size_t begin = end - 8 - length;
        // The image itself travels as the first chunk.
        if (!(begin == 0 && length == imageEnd)) {
            Backend::SFrameBuffer::SChunk chunk;
            chunk.id = id;
            CString hex;
            static const char digits[] = "0123456789ABCDEF";
            // Longer data is cut to its first 256 bytes (512 hex digits); the walk still steps
            // back by the full length.
            for (std::size_t i = 0; i < length && i < kMaxChunkText; ++i) {
                hex.push_back(digits[data[begin + i] >> 4]);
                hex.push_back(digits[data[begin + i] & 0xF]);
            }
            chunk.texts.push_back("Data:" + hex);
            reversed.push_back(std::move(chunk));
        }
        end = begin;
    }
    out.assign(reversed.rbegin(), reversed.rend());
    // The text is not cleared on entry, so callers must pass it in empty for the result to reflect
    // this payload.
    return error.empty();
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
