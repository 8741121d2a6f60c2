// Fuzz target: chunk texts in the fixture format, parsed with every setting off and on.
#include "ChunkFixture.h"
#include "LogicProcessor/Results/AlgorithmResult.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Turns the input into chunks once, then takes them twice through parsing, building a result and
// reading fields back from the record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<ChunkParse::SChunk> chunks =
        parseChunkFixture(std::string(reinterpret_cast<const char*>(data), size));
    // The first pass has the switches off and 0 code regions, the second has them on and 8.
    // Settings and record are made anew in each pass, so the second starts without the first one's
    // data.
    for (int on = 0; on < 2; ++on) {
        ChunkParse::SParseSettings s;
        s.iso15416Enable = s.iso15415Enable = s.iso29158Enable = s.codeRegionMatchEnabled = on != 0;
        s.codeRegionNum = on ? 8 : 0;
        CFrameChunkData rec;
        ChunkParse::parseChunkData(chunks, s, &rec);
        AlgResultSptr result;
        makeAlgorithmResult(result, rec);
        rec.m_pipeline.getTriggerTimestamp();
        rec.m_pipeline.getResultFrmId();
        rec.m_pipeline.getResultGrpId();
        rec.m_barCode.joinCodeData(";");
    }
    return 0;
}
