// Fuzz target: the chunk data of a GigE Vision frame, walked back from its end. The first
// four bytes give the image's length at the front of the payload; the rest is the payload.
// Chunks read stay within the payload, their count and texts within their bounds.
#include "gige/GigEPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvan::GenICam;
using namespace Corvan::GenICam::GigE;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::size_t imageEnd = (std::size_t(data[0]) << 24) | (std::size_t(data[1]) << 16) | (std::size_t(data[2]) << 8) | data[3];
    const TVector<uint8_t> payload(data + 4, data + size); // exactly its size: reads past it are seen
    TVector<Backend::SFrameBuffer::SChunk> chunks;
    CString error;
    const bool ok = parseChunks(payload.empty() ? nullptr : payload.data(), payload.size(), imageEnd, chunks, error);
    if (ok != error.empty())
        std::abort();
    std::size_t text = 0;
    for (const auto& c : chunks)
        for (const CString& t : c.texts)
            text += t.size();
    // Each chunk takes 8 bytes of trailer at least; its text is at most twice its data.
    if (chunks.size() * 8 > payload.size() || text > 2 * payload.size() + 5 * chunks.size())
        std::abort();
    if (size >= 8) {
        bool known = false;
        const uint32_t pfnc = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
        (void)sdkPixelFormat(pfnc, known);
        (void)bitsPerPixel(pfnc);
    }
    return 0;
}
