// Fills a frame's CFrameChunkData from what the camera sent with the frame:
// either its chunks (id + "key:value" texts) or, for multi-part "SMAT" image
// buffers, the JSON result part. Works on plain buffers; the frame adapter at
// the end reaches them through any SDK frame type.
#pragma once

#include "FaultLog.h"
#include "FrameChunkData.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ChunkParse {

enum : uint32_t {
    CHUNK_ID_BARCODE = 0x80000000u,
    CHUNK_ID_QRCODE = 0x80000001u,
    CHUNK_ID_PIPELINE = 0x80000003u,
    CHUNK_ID_IMAGE_SCALE = 0x80000006u,
    CHUNK_ID_CODE_REGION = 0x80000010u,
};

// Multi-part buffer layout.
constexpr size_t kSmatHeaderSize = 24;
constexpr size_t kSmatDescriptorSize = 64;
constexpr int32_t kSmatPartImage = 0;
constexpr int32_t kSmatPartJson = 2;
// Bound of the JSON code and region lists taken from one frame.
constexpr int kMaxJsonCodes = 128;
constexpr int kMaxJsonRegions = 256;
constexpr int kMaxJsonPoints = 1024;

// One chunk of a frame as the SDK delivers it.
struct SChunk {
    uint32_t id = 0;
    std::vector<std::string> texts;
    bool readable = true;  // false: the SDK could not read it (skipped)
};

// Device facts copied into the record before parsing.
struct SParseSettings {
    bool iso15416Enable = false;   // "ISO15416Enable"
    bool iso15415Enable = false;   // "ISO15415Enable"
    bool iso29158Enable = false;   // "ISO29158Enable"
    bool codeRegionMatchEnabled = false;
    int32_t codeRegionNum = 0;     // "CodeRegionMatchRegionNum"
};

// True when the buffer starts with the bytes 'S','M','A','T'.
bool isSmatBuffer(const void* data, size_t size);

// Faults of camera data go to one process-wide tavrin::FaultLog: a kind (function
// and message, numbers aside) is written at its first fault, then at most once a
// second with the count since its last line. While a scope is open on a thread,
// reportFault collects; the outermost scope's end hands each kind on once with the
// frame's count. Without a scope the fault is handed on at once.
class FaultScope {
public:
    FaultScope();
    ~FaultScope();
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

private:
    bool m_outermost;
};
void reportFault(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Names the camera whose frames the calling thread parses from now on ("" none): its
// fault lines carry the name after their level, and its faults are counted apart
// from another camera's.
void setFaultSource(const std::string& camera);
// Writes the counts not yet written (end of a stream).
void flushFaults();
// For tests: a fresh fault log, no kind written yet, reading `clock` (nanoseconds);
// with `flusher`, counts are also written once due without a further fault.
void resetFaultLogForTest(tavrin::FaultLog::Clock clock, tavrin::FaultFlusher* flusher = nullptr);

// Chunk form. False only without a record.
bool parseChunkData(const std::vector<SChunk>& chunks, const SParseSettings& settings, CFrameChunkData* record);
// Parses one chunk into the record by its id (unknown ids are ignored).
void parseChunk(const SChunk& chunk, const SParseSettings& settings, CFrameChunkData& record);

// Location of the JSON part in a multi-part buffer.
struct SJsonPart {
    bool found = false;     // a descriptor of type 2 lies inside the buffer
    size_t offset = 0;
    size_t length = 0;
    bool inBounds = false;  // offset and length lie inside the buffer
};
SJsonPart findJsonPart(const uint8_t* data, size_t size);

// Multi-part form. False without a record, when the buffer or its JSON part
// lies outside the data, or when the JSON text is not valid; `error` (when
// given) tells why.
bool parseJsonChunkData(const uint8_t* data, size_t size, const SParseSettings& settings, CFrameChunkData* record,
                        std::string* error = nullptr);
// Parses a JSON document text into the record (the steps after the part was found).
bool parseJsonText(const QByteArray& text, const SParseSettings& settings, CFrameChunkData* record,
                   std::string* error = nullptr);

// Adapter for an SDK frame: any type with getChunkCount(), getChunkDataByIndex(i, id&, texts&)
// (texts: a vector of std::string-like values), getImage() and getImageSize().
template <typename Frame> std::vector<SChunk> chunksOf(Frame& frame)
{
    std::vector<SChunk> chunks;
    const auto count = frame.getChunkCount();
    for (decltype(frame.getChunkCount()) i = 0; i < count; ++i) {
        SChunk chunk;
        uint32_t id = 0;
        std::vector<std::string> texts;
        chunk.readable = frame.getChunkDataByIndex(i, id, texts);
        chunk.id = id;
        chunk.texts.assign(texts.begin(), texts.end());
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

template <typename Frame>
bool parseFrame(Frame& frame, const SParseSettings& settings, CFrameChunkData* record)
{
    const uint8_t* image = static_cast<const uint8_t*>(static_cast<const void*>(frame.getImage()));
    const size_t size = image ? static_cast<size_t>(frame.getImageSize()) : 0;
    if (isSmatBuffer(image, size))
        return parseJsonChunkData(image, size, settings, record);
    return parseChunkData(chunksOf(frame), settings, record);
}

}  // namespace ChunkParse

// The record the stream hands on with a frame, as its user data (null for no frame).
template <typename FramePtr>
CFrameChunkData* recordOf(const FramePtr& frame)
{
    return frame ? static_cast<CFrameChunkData*>(frame->getUserData()) : nullptr;
}
