// Cost of filling one frame's record: chunk texts (tables ready) and an SMAT JSON part.
#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Results/ChunkDataParser.h"

#include <QByteArray>
#include <QString>

#include "../Args.h"
#include "../Work.h"

#include <benchmark/benchmark.h>

namespace {

// Every text has the form "Name Value:content". The barcode chunk holds 4 texts of its own plus 15
// for each code (3 + 4 points x 2 + 4), so 1 code makes 19 texts and 32 codes make 484.
std::vector<ChunkParse::SChunk> frameChunks(int codes)
{
    ChunkParse::SChunk pipeline{ChunkParse::CHUNK_ID_PIPELINE,
                                {"PipelineStatus Value:Complete", "PipelineTotalCount Value:100",
                                 "PipelineTriggerTsLow Value:123456", "PipelineTriggerTsHigh Value:1"}};
    // BarCodeNum is written from the same argument that bounds the loop below, so the announced
    // count and the numbered entries agree.
    ChunkParse::SChunk bar{ChunkParse::CHUNK_ID_BARCODE,
                           {"BarCodeStatus Value:Complete", "BarCodeErrorCode Value:NoError",
                            "BarCodeNum Value:" + std::to_string(codes), "BarCodeDetectTime Value:15000"}};
    for (int i = 0; i < codes; ++i) {
        // Codes and points are numbered from 0: for i = 3, j = 2 the loop adds "BarCode3_Point2_X
        // Value:102" and "BarCode3_Point2_Y Value:202".
        const std::string p = "BarCode" + std::to_string(i) + "_";
        bar.texts.push_back(p + "CodeData Value:0123456789");
        bar.texts.push_back(p + "CodeType Value:Code128");
        bar.texts.push_back(p + "PosPointNum Value:4");
        for (int j = 0; j < 4; ++j) {
            bar.texts.push_back(p + "Point" + std::to_string(j) + "_X Value:" + std::to_string(100 + j));
            bar.texts.push_back(p + "Point" + std::to_string(j) + "_Y Value:" + std::to_string(200 + j));
        }
        bar.texts.push_back(p + "PPM Value:2.5");
        bar.texts.push_back(p + "ISO15416_Total_Score Value:4");
        bar.texts.push_back(p + "ISO15416_Total_Grade Value:A");
        bar.texts.push_back(p + "ISO15416_IsGradeOK Value:OK");
    }
    return {pipeline, bar};
}

void BM_ChunkFrame(benchmark::State& state)
{
    // The texts are built once, so string building stays out of the measured loop.
    const auto chunks = frameChunks(static_cast<int>(state.range(0)));
    ChunkParse::SParseSettings settings;
    {
        // One untimed pass must yield exactly as many codes as were written and a non-null result.
        // Anything the parser sets up on first use is also done here, before the clock runs.
        CFrameChunkData rec;
        ChunkParse::parseChunkData(chunks, settings, &rec);
        AlgResultSptr result;
        makeAlgorithmResult(result, rec);
        benchsupport::requireWork(rec.m_barCode.m_codeResults.size() == std::size_t(state.range(0)) && result,
                                  "the chunk texts gave a record without their codes");
    }
    for (auto _ : state) {
        // A new record and result in each round keep codes from piling up across rounds. Creating
        // and destroying both is therefore part of the measured time.
        CFrameChunkData rec;
        ChunkParse::parseChunkData(chunks, settings, &rec);
        AlgResultSptr result;
        makeAlgorithmResult(result, rec);
        benchmark::DoNotOptimize(result);
    }
}
// Running 1, 8 and 32 codes lets the fixed cost of a frame be told from the cost per code.
BENCHMARK(BM_ChunkFrame)->Arg(1)->Arg(8)->Arg(32);

void BM_SmatFrame(benchmark::State& state)
{
    QByteArray json = "{\"ChunkPipelineJson\":{\"value\":{\"Status\":{\"value\":\"Complete\"},\"TotalCnt\":{\"value\":1}}},"
                      "\"ChunkBarCodeJson\":{\"value\":{\"Status\":{\"value\":\"Complete\"},\"BarCode\":{\"value\":[";
    for (int i = 0; i < state.range(0); ++i) {
        // The comma goes before every entry but the first, so the array stays valid JSON for any
        // count.
        json += i ? "," : "";
        json += "{\"CodeData\":{\"value\":\"0123456789\"},\"PPM\":{\"value\":2.5},\"PointNum\":{\"value\":4},"
                "\"Point0_X\":{\"value\":1},\"Point0_Y\":{\"value\":2},\"Point1_X\":{\"value\":3},"
                "\"Point1_Y\":{\"value\":4},\"Point2_X\":{\"value\":5},\"Point2_Y\":{\"value\":6},"
                "\"Point3_X\":{\"value\":7},\"Point3_Y\":{\"value\":8}}";
    }
    // Closes, from the inside out, the code array, "BarCode", the "value" object,
    // "ChunkBarCodeJson" and the root.
    json += "]}}}}";
    // The JSON follows these 88 bytes, which stay zero except where they are set below.
    QByteArray buffer(24 + 64, '\0');
    buffer.replace(0, 4, "SMAT");
    buffer[8] = 1;
    buffer[24] = 2;
    // The offset is the buffer's size before the JSON is appended, so it must be taken before that
    // step; here it is 88.
    const uint32_t offset = static_cast<uint32_t>(buffer.size()), length = static_cast<uint32_t>(json.size());
    // Both numbers are stored lowest byte first, the offset in bytes 28 to 31 and the length in 32
    // to 35. The offset 88 becomes 58 00 00 00 in hex, and a length of 300 would become 2C 01 00
    // 00.
    for (int i = 0; i < 4; ++i) {
        buffer[28 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        buffer[32 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    buffer += json;
    ChunkParse::SParseSettings settings;
    {
        CFrameChunkData rec;
        ChunkParse::parseJsonChunkData(reinterpret_cast<const uint8_t*>(buffer.constData()), size_t(buffer.size()),
                                       settings, &rec);
        benchsupport::requireWork(rec.m_barCode.m_codeResults.size() == std::size_t(state.range(0)),
                                  "the SMAT part gave a record without its codes");
    }
    for (auto _ : state) {
        CFrameChunkData rec;
        ChunkParse::parseJsonChunkData(reinterpret_cast<const uint8_t*>(buffer.constData()), size_t(buffer.size()),
                                       settings, &rec);
        benchmark::DoNotOptimize(rec.m_barCode.m_codeResults.data());
    }
}
BENCHMARK(BM_SmatFrame)->Arg(1)->Arg(8)->Arg(32);

}  // namespace

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain(argc, argv,
                                       "One frame's record filled from its chunk texts and from an SMAT JSON part.");
}
