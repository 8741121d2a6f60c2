// The parsers of the per-frame result records (FrameChunkData.h): the camera's
// chunk texts ("key:value") and its JSON chunk into a record. The records are
// shared with the display library, which only reads them.
#pragma once

#include "FrameChunkData.h"

#include <string>
#include <vector>

class QJsonObject;

namespace ChunkParse {

// Chunk form: every "key:value" text into the feature map. Always true.
bool parsePipeLine(CChunkDataPipeline& record, const std::vector<std::string>& texts);
// JSON form: the value object of "ChunkPipelineJson".
void parsePipeLineJson(CChunkDataPipeline& record, const QJsonObject& object);

bool parseImageScale(CChunkDataImageScale& record, const std::vector<std::string>& texts);
void parseImageScaleJson(CChunkDataImageScale& record, const QJsonObject& object);

// Stores the device's region count and makes sure the process-wide region key
// table covers it (up to its fixed ceiling).
void setRegionNum(CChunkDataCodeRegion& record, int32_t count);
bool parseCodeRegion(CChunkDataCodeRegion& record, const std::vector<std::string>& texts);
void parseCodeRegionJson(CChunkDataCodeRegion& record, const QJsonObject& object);

// Chunk form; false when a code reports more points than allowed.
bool parseCode(CChunkDataBarCode& record, const std::vector<std::string>& texts);
bool parseCode(CChunkDataQRCode& record, const std::vector<std::string>& texts);
void parseCodeJson(CChunkDataBarCode& record, const QJsonObject& object);
void parseCodeJson(CChunkDataQRCode& record, const QJsonObject& object);

}  // namespace ChunkParse
