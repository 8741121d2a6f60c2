// Per-frame result record: the camera's evaluation of one frame (pipeline
// counters, image scale, decoded 1-D and 2-D codes with corners and grades,
// code-region results).
//
// Tavrin fills the record; Vistrel reads it in place through the frame's user
// data pointer. Both compile against this one declaration, so members must not
// be added, dropped or reordered on one side only. Everything a reader needs is
// inline here; the parsers that fill it are Tavrin's own
// (LogicProcessor/Results/ChunkRecordParse.h).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One corner point, in pixels of the image the camera evaluated.
struct SChunkPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SChunkPoint& o) const { return x == o.x && y == o.y; }
};

// One quality parameter.
struct SGradeItem {
    std::string score;
    std::string grade;
    bool operator==(const SGradeItem& o) const { return score == o.score && grade == o.grade; }
};

enum { ISO15416_GRADE_COUNT = 8, ISO15415_GRADE_COUNT = 13, ISO29158_GRADE_COUNT = 13 };

// One decoded code.
struct SCodeResult {
    uint64_t triggerTimestamp = 0;  // ms
    std::string codeType;
    std::string codeData;
    std::vector<SChunkPoint> corners;
    double ppm = 0.0;
    std::string totalScore;
    std::string totalGrade;
    std::string gradeOk;
    std::array<SGradeItem, ISO15416_GRADE_COUNT> iso15416;
    std::array<SGradeItem, ISO15415_GRADE_COUNT> iso15415;
    std::array<SGradeItem, ISO29158_GRADE_COUNT> iso29158;
};

// One code-region result.
struct SCodeRegionItem {
    std::string name;
    int32_t status = -1;  // -1 unknown, 0 NotAvail, 1 NoRead, 2 PartialRead, 3 CompleteRead, 4 OverRead
    std::vector<SChunkPoint> corners;  // left-top, right-top, right-bottom, left-bottom
};

namespace ChunkDataText {
// Leading decimal digits as an unsigned number (blanks skipped, a minus sign
// wraps, no digits give 0), the way the camera's texts are read.
inline uint64_t toU64(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }
inline uint32_t toU32(const std::string& text)
{
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFul && v < (~0ul - 0xFFFFFFFFul))
        return 0xFFFFFFFFu;  // overflow of a positive number saturates like strtoul on 32-bit
    return static_cast<uint32_t>(v);
}
}  // namespace ChunkDataText

// Counters and status of the reading run.
class CChunkDataPipeline {
public:
    uint64_t getTotalCount() { return lazyCounter(m_totalCount, "PipelineTotalCount Value"); }
    uint64_t getCompleteCount() { return lazyCounter(m_completeCount, "PipelineCompleteCount Value"); }
    uint64_t getPartialCount() { return lazyCounter(m_partialCount, "PipelinePartialCount Value"); }
    uint64_t getNoReadCount() { return lazyCounter(m_noReadCount, "PipelineNoReadCount Value"); }
    uint64_t getResultFrmId() { return lazyCounter(m_resultFrmId, "PipelineResultFrmId Value"); }
    uint64_t getResultGrpId() { return lazyCounter(m_resultGrpId, "PipelineResultGrpId Value"); }

    // Milliseconds.
    uint64_t getTriggerTimestamp()
    {
        if (m_triggerTimestamp != 0 || m_featureMap.empty())
            return m_triggerTimestamp / 1000;
        uint64_t low = 0;
        uint64_t high = 0;
        auto it = m_featureMap.find("PipelineTriggerTsLow Value");
        if (it != m_featureMap.end())
            low = ChunkDataText::toU32(it->second);
        it = m_featureMap.find("PipelineTriggerTsHigh Value");
        if (it != m_featureMap.end())
            high = ChunkDataText::toU32(it->second);
        m_triggerTimestamp = (high << 32) | low;
        return m_triggerTimestamp / 1000;
    }

    std::string getStatus()
    {
        if (m_status.empty() && !m_featureMap.empty()) {
            auto it = m_featureMap.find("PipelineStatus Value");
            if (it != m_featureMap.end())
                m_status = it->second;
        }
        return m_status;
    }


    uint64_t m_totalCount = 0;
    uint64_t m_completeCount = 0;
    uint64_t m_partialCount = 0;
    uint64_t m_noReadCount = 0;
    uint64_t m_resultFrmId = 0;
    uint64_t m_resultGrpId = 0;
    uint64_t m_triggerTimestamp = 0;  // raw: high << 32 | low
    std::string m_status;
    std::map<std::string, std::string> m_featureMap;

private:
    uint64_t lazyCounter(uint64_t& member, const char* key)
    {
        if (member != 0 || m_featureMap.empty())
            return member;
        auto it = m_featureMap.find(key);
        if (it == m_featureMap.end())
            return member;
        member = ChunkDataText::toU64(it->second);
        return member;
    }
};

// Input image (where the corners were found) and output image (what was sent).
class CChunkDataImageScale {
public:
    std::pair<int32_t, int32_t> getOutSize() const { return {m_outWidth, m_outHeight}; }

    int32_t m_inWidth = -1;
    int32_t m_inHeight = -1;
    int32_t m_outWidth = -1;
    int32_t m_outHeight = -1;
};

// DNN result: no chunk of this system fills it; kept for the record's layout.
struct SDnnResultItem {
    std::string text0;
    std::string text1;
    int32_t value0 = 0;
    std::vector<int64_t> values;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

struct SDnnResultBlockEntry {
    std::string text0;
    std::string text1;
    int64_t values[12] = {};
};

struct SDnnResultBlock {
    int32_t id = 0;
    SDnnResultBlockEntry entries[128];
};

class CChunkDataDnnResult {
public:
    std::string m_text0;
    int32_t m_value0 = 0;
    std::string m_text1;
    int32_t m_value1 = 0;
    QString m_unicodeText;
    std::vector<SDnnResultItem> m_items;
    std::vector<SDnnResultBlock> m_blocks;
    std::map<std::string, std::string> m_featureMap;
};

// Per-region results.
class CChunkDataCodeRegion {
public:
    std::vector<SCodeRegionItem> m_regions;
    int32_t m_regionNum = 0;
};

// 1-D code set.
class CChunkDataBarCode {
public:
    CChunkDataBarCode() = default;
    CChunkDataBarCode(const CChunkDataBarCode&) = default;
    CChunkDataBarCode& operator=(const CChunkDataBarCode&) = default;
    virtual ~CChunkDataBarCode() = default;

    virtual std::string getKindName() const { return "Barcode"; }
    std::string getStatus() const { return m_status; }
    std::string getErrorCode() const { return m_errorCode; }
    int32_t getDetectTime() const { return m_detectTime; }

    std::string joinCodeData(const std::string& separator) const
    {
        std::string out;
        for (size_t i = 0; i < m_codeResults.size(); ++i) {
            if (i)
                out += separator;
            out += m_codeResults[i].codeData;
        }
        return out;
    }

    void setISO15416Enable(bool enable) { m_iso15416Enable = enable ? 1 : 0; }


    int64_t m_iso15416Enable = 0;
    int32_t m_codeNum = 0;
    std::vector<SCodeResult> m_codeResults;
    std::string m_debugInfo;
    int32_t m_detectTime = 0;  // microseconds
    std::string m_status;
    std::string m_errorCode;
};

// 2-D code set.
class CChunkDataQRCode : public CChunkDataBarCode {
public:
    std::string getKindName() const override { return "Matrix Code"; }

    void setISO15415Enable(bool enable) { m_iso15415Enable = enable ? 1 : 0; }
    void setISO29158Enable(bool enable) { m_iso29158Enable = enable ? 1 : 0; }

    int64_t m_iso15415Enable = 0;
    int64_t m_iso29158Enable = 0;
};

// The record of one frame.
class CFrameChunkData {
public:
    uint64_t m_timeStamp = 0;  // ms
    CChunkDataPipeline m_pipeline;
    CChunkDataImageScale m_imageScale;
    CChunkDataDnnResult m_dnnResult;
    CChunkDataCodeRegion m_codeRegion;
    CChunkDataBarCode m_barCode;
    CChunkDataQRCode m_qrCode;
};
