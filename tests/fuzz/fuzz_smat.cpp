// Fuzz target: a frame's image data as a multi-part "SMAT" buffer.
#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Results/ChunkDataParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so any read past the image data is caught.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    ChunkParse::SParseSettings s;
    s.codeRegionNum = size ? data[0] : 0;
    CFrameChunkData rec;
    if (ChunkParse::parseJsonChunkData(buffer.get(), size, s, &rec)) {
        AlgResultSptr result;
        makeAlgorithmResult(result, rec);
        rec.m_qrCode.joinCodeData("|");
    }
    return 0;
}
