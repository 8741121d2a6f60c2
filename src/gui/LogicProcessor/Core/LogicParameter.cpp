// Chunk-feature parsing of the per-frame record: each chunk is a list of
// "key:value" texts; keys are looked up in the process-wide key tables.
#include "FrameChunkData.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Results/ChunkKeyTables.h"
#include "LogicProcessor/Results/ChunkRecordParse.h"

#include "Pellor.h"

#include <charconv>
#include <cstring>

// Logs an error under an explicit qualified function name (shared helpers
// serve both code sets).
// Repeats of one fault within a frame are counted, not logged one by one.
#define CHUNK_ERROR(function, fmt, ...) \
    ChunkParse::reportFault(__FILE__, __LINE__, (function), "[ERROR] " fmt, ##__VA_ARGS__)

namespace {

using FeatureMap = std::map<std::string, std::string>;

// Splits at the first colon; false (and a log line) when there is none.
bool splitText(const std::string& text, const char* function, std::string& key, std::string& value)
{
    // Only the first colon separates, so a value may hold colons itself: "a:b:c" gives key "a" and
    // value "b:c".
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        CHUNK_ERROR(function, "parsePipeLine get invalid param %s", text.c_str());
        return false;
    }
    key = text.substr(0, colon);
    value = text.substr(colon + 1);
    return true;
}

FeatureMap buildFeatureMap(const std::vector<std::string>& texts, const char* function)
{
    FeatureMap map;
    std::string key, value;
    for (const std::string& text : texts) {
        // Moving from key and value is fine here, because splitText assigns both again before the
        // next use. A text without a colon is reported and skipped, and the rest are still read.
        if (splitText(text, function, key, value))
            map.emplace(std::move(key), std::move(value));  // first value of a key wins
    }
    return map;
}

const std::string* findKey(const FeatureMap& map, const std::string& key)
{
    // The returned pointer refers into the map, so it is valid only while the map lives and the
    // entry stays. Null means the key is absent, which callers keep apart from an empty value.
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Leading decimal floating-point number, independent of the C locale; 0.0 for none.
double toDouble(const std::string& text)
{
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand first.
    const char* p = text.c_str();
    const char* end = p + std::strlen(p);
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double v = 0.0;
    auto res = std::from_chars(p, end, v, std::chars_format::general);
    // Text after the number is ignored, so " +12.5px" gives 12.5. A number outside the range of
    // double gives 0.0, the same as no number at all.
    return res.ec == std::errc() ? v : 0.0;
}

// Fills the grades in key order: entry k takes its score from scoreKeys[k] and its grade from
// gradeKeys[k]. A missing key is reported and leaves that half of the entry as it was. `message`
// is used as a format and must hold exactly one %s, for the key.
template <size_t N>
void parseGrades(const std::vector<std::string>& scoreKeys, const std::vector<std::string>& gradeKeys,
                 const FeatureMap& map, std::array<SGradeItem, N>& grades, const char* function,
                 const char* message)
{
    // The shortest of the array and the two key lists sets the end, so a table with fewer keys
    // than N leaves the remaining entries untouched.
    for (size_t k = 0; k < N && k < scoreKeys.size() && k < gradeKeys.size(); ++k) {
        if (const std::string* v = findKey(map, scoreKeys[k]))
            grades[k].score = *v;
        else
            ChunkParse::reportFault(__FILE__, __LINE__, function, message, scoreKeys[k].c_str());
        if (const std::string* v = findKey(map, gradeKeys[k]))
            grades[k].grade = *v;
        else
            ChunkParse::reportFault(__FILE__, __LINE__, function, message, gradeKeys[k].c_str());
    }
}

// The grades of code `codeIndex` from the table's score and grade keys of group `group`.
template <size_t N>
void parseScores(const ChunkKeys::SCodeTable& table, int group, uint32_t codeIndex, const FeatureMap& features,
                 std::array<SGradeItem, N>& grades, const char* function, const char* message)
{
    if (codeIndex >= ChunkKeys::kCodeTableSize)
        return;
    const ChunkKeys::SCodeKeys& keys = table.codes[codeIndex];
    parseGrades(keys.gradeScore[group], keys.gradeGrade[group], features, grades, function, message);
}

const char* const kBarParse = "CChunkDataBarCode::parseCode";
const char* const kQrParse = "CChunkDataQRCode::parseCode";

// The steps both code sets share; `qr` selects keys, messages and the quality part.
bool parseCodeSet(CChunkDataBarCode& set, CChunkDataQRCode* qrSet, const std::vector<std::string>& texts)
{
    // A null qrSet means a bar code set. For a QR set, `set` and `qrSet` are the same object:
    // `set` reaches the shared fields and `qrSet` the switches that only QR sets have.
    const ChunkParse::FaultScope faults; // a chunk parsed on its own is one frame's worth
    const bool qr = qrSet != nullptr;
    const char* fn = qr ? kQrParse : kBarParse;
    const char* setName = qr ? "qrCode" : "barCode";
    const ChunkKeys::SCodeTable& table = qr ? ChunkKeys::qrCodeTable() : ChunkKeys::barCodeTable();
    const FeatureMap map = buildFeatureMap(texts, fn);

    const std::string statusKey = qr ? "QRStatus Value" : "BarCodeStatus Value";
    const std::string errorKey = qr ? "QRErrorCode Value" : "BarCodeErrorCode Value";
    const std::string numKey = qr ? "QRNum Value" : "BarCodeNum Value";
    const std::string timeKey = qr ? "QRDetectTime Value" : "BarCodeDetectTime Value";

    // A missing header field is reported but does not stop the parse; the member keeps the value
    // it had before.
    if (const std::string* v = findKey(map, statusKey))
        set.m_status = *v;
    else
        CHUNK_ERROR(fn, "parse %s %s fail", setName, qr ? "QRStatus" : "BarCodeStatus");
    if (const std::string* v = findKey(map, errorKey))
        set.m_errorCode = *v;
    else
        CHUNK_ERROR(fn, "parse %s %s fail", setName, qr ? "QRErrorCode" : "BarCodeErrorCode");
    if (const std::string* v = findKey(map, numKey))
        set.m_codeNum = static_cast<int32_t>(ChunkDataText::toU32(*v));
    else
        CHUNK_ERROR(fn, "parse %s %s fail", setName, qr ? "QRNum" : "BarCodeNum");
    // Optional: its absence is not reported.
    if (const std::string* v = findKey(map, "DebugInfo Value"))
        set.m_debugInfo = *v;
    if (const std::string* v = findKey(map, timeKey))
        set.m_detectTime = static_cast<int32_t>(ChunkDataText::toU32(*v));
    else
        CHUNK_ERROR(fn, "parse %s %s fail", setName, qr ? "QRDetectTime" : "BarCodeDetectTime");

    // The camera's count is outside input: only the table's code indexes are read.
    uint32_t count = static_cast<uint32_t>(set.m_codeNum);
    // The count is compared as unsigned, so a negative m_codeNum becomes a huge number and is cut
    // here too. m_codeNum itself keeps the camera's figure and may therefore exceed the number of
    // results.
    if (count > ChunkKeys::kCodeTableSize) {
        CHUNK_ERROR(fn, "parse %s code count %u beyond %u, only the first %u read", setName, count,
                    ChunkKeys::kCodeTableSize, ChunkKeys::kCodeTableSize);
        count = ChunkKeys::kCodeTableSize;
    }

    const std::string kindName = set.getKindName();
    for (uint32_t i = 0; i < count; ++i) {
        const ChunkKeys::SCodeKeys& keys = table.codes[i];
        SCodeResult code;

        // The timestamp comes as two 32-bit halves and is set only when both are present. The
        // joined value is divided by 1000: high 1 and low 0 make 4294967296, stored as 4294967.
        const std::string* high = findKey(map, keys.triggerTsHigh);
        const std::string* low = findKey(map, keys.triggerTsLow);
        if (high && low) {
            const uint64_t raw = (static_cast<uint64_t>(ChunkDataText::toU32(*high)) << 32) |
                                 ChunkDataText::toU32(*low);
            code.triggerTimestamp = raw / 1000;
        }

        if (const std::string* v = findKey(map, keys.codeType))
            code.codeType = *v;
        else
            code.codeType = kindName;

        if (const std::string* v = findKey(map, keys.codeData))
            code.codeData = *v;
        else
            CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.codeData.c_str());

        uint32_t pointNum = 0;
        if (const std::string* v = findKey(map, keys.posPointNum))
            pointNum = ChunkDataText::toU32(*v);
        else
            CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.posPointNum.c_str());
        // A point count above kMaxPointNum ends the whole parse with false. Codes finished before
        // this one stay in m_codeResults; this one is not added.
        if (pointNum > ChunkKeys::kMaxPointNum) {
            CHUNK_ERROR(fn, "get pointNum more large %d", static_cast<int>(pointNum));
            return false;
        }
        // This smaller excess only shortens the outline: pointX and pointY are indexed up to
        // pointNum, so it must not pass the number of point keys.
        if (pointNum > ChunkKeys::kPointKeyCount) {
            CHUNK_ERROR(fn, "parse %s %s %u beyond %u point keys, points cut", setName,
                        keys.posPointNum.c_str(), pointNum, ChunkKeys::kPointKeyCount);
            pointNum = ChunkKeys::kPointKeyCount;
        }
        code.corners.reserve(pointNum);
        // A missing coordinate is reported and keeps its default, but the point is still added.
        // The corners thus always number pointNum and later points keep their positions.
        for (uint32_t j = 0; j < pointNum; ++j) {
            SChunkPoint pt;
            if (const std::string* v = findKey(map, keys.pointX[j]))
                pt.x = static_cast<int32_t>(ChunkDataText::toU32(*v));
            else
                CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.pointX[j].c_str());
            if (const std::string* v = findKey(map, keys.pointY[j]))
                pt.y = static_cast<int32_t>(ChunkDataText::toU32(*v));
            else
                CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.pointY[j].c_str());
            code.corners.push_back(pt);
        }

        if (const std::string* v = findKey(map, keys.ppm))
            code.ppm = toDouble(*v);
        else
            CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.ppm.c_str());

        // Bar codes use only group 0 of the quality keys, and missing totals are not reported. The
        // per-item scores are looked up only when the set's switch is on, so a camera with grading
        // off causes no faults for them.
        if (!qr) {
            if (const std::string* v = findKey(map, keys.totalScore[0]))
                code.totalScore = *v;
            if (const std::string* v = findKey(map, keys.totalGrade[0]))
                code.totalGrade = *v;
            if (const std::string* v = findKey(map, keys.gradeOk[0]))
                code.gradeOk = *v;
            if (set.m_iso15416Enable != 0)
                parseScores(table, 0, i, map, code.iso15416, "CChunkDataBarCode::parseBarcodeScore",
                            "[ERROR] parse barCode %s fail");
        } else {
            // QR codes have two quality groups, 0 for ISO15415 and 1 for DPM, joined into one text
            // each for score, grade and result. Grades "A" and "B" become "ISO15415:A  DPM:B"; the
            // two leading spaces of the second tag are the separator. A group without a value is
            // left out together with its tag.
            static const char* const tags[2] = {"ISO15415:", "  DPM:"};
            for (int g = 0; g < 2; ++g) {
                if (const std::string* v = findKey(map, keys.totalScore[g]))
                    code.totalScore += tags[g] + *v;
                else
                    CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.totalScore[g].c_str());
            }
            for (int g = 0; g < 2; ++g) {
                if (const std::string* v = findKey(map, keys.totalGrade[g]))
                    code.totalGrade += tags[g] + *v;
                else
                    CHUNK_ERROR(fn, "parse %s %s fail", setName, keys.totalGrade[g].c_str());
            }
            // Unlike the totals above, a missing entry here is not reported.
            for (int g = 0; g < 2; ++g) {
                if (const std::string* v = findKey(map, keys.gradeOk[g]))
                    code.gradeOk += tags[g] + *v;
            }
            // The QR switches must be exactly 1, whereas the bar code switch counts as on for any
            // nonzero value. The group number passed on picks the keys: 0 fills iso15415, 1 fills
            // iso29158.
            if (qrSet->m_iso15415Enable == 1)
                parseScores(table, 0, i, map, code.iso15415, "CChunkDataQRCode::parseQRScore",
                            "[ERROR] parseDPMScore qrCode %s fail");
            if (qrSet->m_iso29158Enable == 1)
                parseScores(table, 1, i, map, code.iso29158, "CChunkDataQRCode::parseDPMScore",
                            "[ERROR] parseDPMScore DPMCode %s fail");
        }
        // Results are appended and nothing here clears earlier ones, so parsing into the same
        // record twice adds to its list.
        set.m_codeResults.push_back(std::move(code));
    }
    return true;
}

}  // namespace

// Stores the features as plain text without interpreting them. Texts without a colon are reported
// and skipped, and the result is true even then.
bool ChunkParse::parsePipeLine(CChunkDataPipeline& record, const std::vector<std::string>& texts)
{
    const ChunkParse::FaultScope faults;
    std::string key, value;
    for (const std::string& text : texts) {
        if (splitText(text, "CChunkDataPipeline::parsePipeLine", key, value))
            record.m_featureMap.emplace(std::move(key), std::move(value));
    }
    return true;
}

// Reads the four sizes in one pass without building a map. Unknown keys are passed over silently,
// and a size that never appears keeps its earlier value.
bool ChunkParse::parseImageScale(CChunkDataImageScale& record, const std::vector<std::string>& texts)
{
    const ChunkParse::FaultScope faults;
    int recognised = 0;
    std::string key, value;
    for (const std::string& text : texts) {
        // Stops after four recognised texts, so the rest of the chunk is not even split. A
        // repeated key overwrites the earlier value and counts towards the four, unlike in the
        // map-based parsers, where the first value wins.
        if (recognised >= 4)
            break;
        if (!splitText(text, "CChunkDataImageScale::parseImageScale", key, value))
            continue;
        int32_t* target = nullptr;
        if (key == "ImageScaleInWidth Value")
            target = &record.m_inWidth;
        else if (key == "ImageScaleInHeight Value")
            target = &record.m_inHeight;
        else if (key == "ImageScaleOutWidth Value")
            target = &record.m_outWidth;
        else if (key == "ImageScaleOutHeight Value")
            target = &record.m_outHeight;
        if (!target)
            continue;
        *target = static_cast<int32_t>(ChunkDataText::toU32(value));
        ++recognised;
    }
    return true;
}

bool ChunkParse::parseCode(CChunkDataBarCode& record, const std::vector<std::string>& texts)
{
    return parseCodeSet(record, nullptr, texts);
}

// The record is passed twice, once for the fields shared with bar codes and once to select the QR
// keys and switches.
bool ChunkParse::parseCode(CChunkDataQRCode& record, const std::vector<std::string>& texts)
{
    return parseCodeSet(record, &record, texts);
}

// Must run before parseCodeRegion, which reads no more regions than this count and only those that
// have keys in the table.
void ChunkParse::setRegionNum(CChunkDataCodeRegion& record, int32_t count)
{
    record.m_regionNum = count;
    ChunkKeys::ensureRegionTable(count);
}

namespace {
// The status is the position of the name in the list, so "NoRead" gives 1 and "OverRead" gives 4;
// reordering the names would change the stored numbers. An absent or unknown text gives -1.
int32_t regionStatus(const std::string* text)
{
    if (!text)
        return -1;
    static const char* const names[] = {"NotAvail", "NoRead", "PartialRead", "CompleteRead", "OverRead"};
    for (int i = 0; i < 5; ++i) {
        if (*text == names[i])
            return i;
    }
    return -1;
}
}  // namespace

bool ChunkParse::parseCodeRegion(CChunkDataCodeRegion& record, const std::vector<std::string>& texts)
{
    const ChunkParse::FaultScope faults;
    const FeatureMap map = buildFeatureMap(texts, "CChunkDataCodeRegion::parseCodeRegion");
    // Only regions with keys in the table are looked up.
    const auto table = ChunkKeys::regionTable();
    // A negative count turns into a large unsigned one; the table size in the loop condition still
    // bounds the index.
    const uint32_t count = static_cast<uint32_t>(record.m_regionNum);
    for (uint32_t b = 0; b < count && b < table->size(); ++b) {
        const ChunkKeys::SRegionKeys& keys = (*table)[b];
        // Regions are expected without gaps: the first one lacking a name ends the list, so with
        // names for 0, 1 and 3 only 0 and 1 are stored. This is the normal end and is not
        // reported.
        const std::string* name = findKey(map, keys.name);
        if (!name)
            break;
        SCodeRegionItem item;
        item.name = *name;
        item.status = regionStatus(findKey(map, keys.status));
        // A missing edge counts as 0 and is not reported, so the region is stored all the same.
        auto side = [&](const std::string& key) {
            const std::string* v = findKey(map, key);
            return v ? static_cast<int32_t>(ChunkDataText::toU32(*v)) : 0;
        };
        const int32_t left = side(keys.left), top = side(keys.top), right = side(keys.right),
                      bottom = side(keys.bottom);
        // The four edges become a closed outline starting at left and top: left 10, top 20, right
        // 110, bottom 70 give (10,20), (110,20), (110,70), (10,70).
        item.corners = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        record.m_regions.push_back(std::move(item));
    }
    return true;
}
