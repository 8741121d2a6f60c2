/*
 * Fills a CFrameChunkData from camera data by two routes: parseChunkData dispatches chunks by id,
 * while parseJsonChunkData cuts the JSON part out of a multi-part buffer and passes it to
 * parseJsonText. In the JSON route a missing or mistyped field becomes 0 or an empty text, and
 * only a null record, a bad buffer or invalid JSON makes the call fail. Faults met on the way go
 * to reportFault, which groups them by kind in a per-thread collection. The outermost FaultScope
 * hands that collection to the shared fault log when it ends, under the camera name last set on
 * that thread with setFaultSource.
 */
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Results/ChunkRecordParse.h"
#include "JsonReader.h"

#include <cstdarg>
#include <cstdio>
#include "LogicProcessor/Results/ChunkKeyTables.h"

#include "Pellor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The result's messages belong to the device's parse entry point.
const char* const kDeviceSource = "LogicProcessor/CameraDevice.cpp";
const char* const kDeviceParseJson = "CCameraDevice::parseJsonChunkData";

// Reads byte by byte, so neither the alignment of `p` nor the host's byte order matters; bytes 10
// 01 00 00 (hex) give 0x110 = 272. The caller makes sure that four bytes are readable.
uint32_t readLE32(const uint8_t* p)
{
    // Widened before shifting: a plain p[3] << 24 would be done in signed int and overflow from
    // 0x80 up.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Every camera field is an object whose member "value" carries its value.
QJsonValue fieldValue(const QJsonObject& object, const QString& name)
{
    // No checks are needed along the chain: Qt returns an undefined value for a missing member and
    // an empty object for a value that is not one, so the result is then undefined and fails the
    // callers' type tests.
    return object.value(name).toObject().value(QStringLiteral("value"));
}

// Only a JSON string counts; a number or boolean is not converted and gives an empty text.
std::string stringField(const QJsonObject& object, const QString& name)
{
    const QJsonValue v = fieldValue(object, name);
    return v.isString() ? v.toString().toUtf8().toStdString() : std::string();
}

// A whole number within the signed 32-bit range; 0 otherwise.
int32_t intField(const QJsonObject& object, const QString& name)
{
    const QJsonValue v = fieldValue(object, name);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // The range test has to come before the cast, because converting an out-of-range double to
    // int32_t is undefined. 3.5 and 2147483648 both give 0, while 2147483647 passes.
    if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return static_cast<int32_t>(d);
}

// A missing score therefore reads "0", whereas a missing grade read with stringField is empty.
std::string intText(const QJsonObject& object, const QString& name)
{
    return std::to_string(intField(object, name));
}

double doubleField(const QJsonObject& object, const QString& name)
{
    const QJsonValue v = fieldValue(object, name);
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Keeps a negative value recoverable: -1 becomes 0xFFFFFFFFFFFFFFFF, and a cast back to a signed
// 64-bit type gives -1 again.
uint64_t signExtended(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// N is deduced from both the prefix table and the grade array, so tables of different lengths do
// not compile. Entry k of the table fills grades[k]; reordering the table reorders the grades.
template <size_t N>
void jsonGrades(const QJsonObject& code, const char* const (&prefixes)[N], std::array<SGradeItem, N>& grades)
{
    for (size_t k = 0; k < N; ++k) {
        const QString prefix = QString::fromLatin1(prefixes[k]);
        grades[k].score = intText(code, prefix + QStringLiteral("Score"));
        grades[k].grade = stringField(code, prefix + QStringLiteral("Grade"));
    }
}

// Shared by both code sets; `qr` selects the name of the list and the grading standards to read.
// The header fields are overwritten but codes are appended, so a record used twice keeps the codes
// of the first pass. m_codeNum is the number the camera states and is not derived from the list.
void parseJsonCodeSet(CChunkDataBarCode& set, bool qr, const QJsonObject& object)
{
    set.m_status = stringField(object, QStringLiteral("Status"));
    set.m_codeNum = intField(object, QStringLiteral("CodeNum"));
    set.m_detectTime = intField(object, QStringLiteral("Time"));
    set.m_errorCode = stringField(object, QStringLiteral("ErrCode"));
    // Free text of the reader's: kept short.
    set.m_debugInfo = stringField(object, QStringLiteral("DebugInfo")).substr(0, 256);

    const QJsonValue list = fieldValue(object, qr ? QStringLiteral("DataCode") : QStringLiteral("BarCode"));
    if (!list.isArray())
        return;
    const QJsonArray codes = list.toArray();
    int taken = 0;
    for (const QJsonValue& element : codes) {
        // Tested before an element is taken, so exactly kMaxJsonCodes codes are kept and the fault
        // is reported once per list.
        if (taken == ChunkParse::kMaxJsonCodes) {
            ChunkParse::reportFault(__FILE__, __LINE__, PELLOR_FUNCTION_NAME,
                                    "[ERROR] json code list of %d entries beyond %d, rest ignored",
                                    static_cast<int>(codes.size()), ChunkParse::kMaxJsonCodes);
            break;
        }
        ++taken;
        // An element that is not an object becomes an empty one and still adds a code, with empty
        // texts and zero numbers, so positions match the camera's list.
        const QJsonObject c = element.toObject();
        SCodeResult code;
        code.codeData = stringField(c, QStringLiteral("CodeData"));
        code.ppm = doubleField(c, QStringLiteral("PPM"));
        code.codeType = stringField(c, QStringLiteral("CodeType"));
        // Bounded because the loop below runs as often as the camera says, whether or not the
        // members exist. Zero or a negative number gives no corners.
        int32_t pointNum = intField(c, QStringLiteral("PointNum"));
        if (pointNum > ChunkParse::kMaxJsonPoints) {
            ChunkParse::reportFault(__FILE__, __LINE__, PELLOR_FUNCTION_NAME, "[ERROR] json PointNum %d beyond %d, points cut",
                                    pointNum, ChunkParse::kMaxJsonPoints);
            pointNum = ChunkParse::kMaxJsonPoints;
        }
        // Point j is read from "Point<j>_X" and "Point<j>_Y", counting from 0; a missing
        // coordinate reads 0.
        for (int32_t j = 0; j < pointNum; ++j) {
            const QString n = QString::number(j);
            code.corners.push_back({intField(c, QStringLiteral("Point") + n + QStringLiteral("_X")),
                                    intField(c, QStringLiteral("Point") + n + QStringLiteral("_Y"))});
        }
        if (!qr) {
            code.gradeOk = stringField(c, QStringLiteral("ISO15416_IsGradeOK"));
            code.totalScore = intText(c, QStringLiteral("ISO15416_Total_Score"));
            code.totalGrade = stringField(c, QStringLiteral("ISO15416_Total_Grade"));
            jsonGrades(c, ChunkKeys::kIso15416Prefixes, code.iso15416);
        } else {
            // Two standards share each summary text: total scores 4 and 3 give "ISO15415:4
            // DPM:3". The labels are there even when the camera sends no values, so these texts
            // are not empty for a QR set.
            code.gradeOk += "ISO15415:" + stringField(c, QStringLiteral("ISO15415_IsGradeOK"));
            code.totalScore += "ISO15415:" + intText(c, QStringLiteral("ISO15415_Total_Score"));
            code.totalGrade += "ISO15415:" + stringField(c, QStringLiteral("ISO15415_Total_Grade"));
            code.gradeOk += "  DPM:" + stringField(c, QStringLiteral("ISO29158_IsGradeOK"));
            code.totalScore += "  DPM:" + intText(c, QStringLiteral("DPM_Total_Score"));
            code.totalGrade += "  DPM:" + stringField(c, QStringLiteral("DPM_Total_Grade"));
            jsonGrades(c, ChunkKeys::kIso15415Prefixes, code.iso15415);
            jsonGrades(c, ChunkKeys::kDpmPrefixes, code.iso29158);
        }
        set.m_codeResults.push_back(std::move(code));
    }
}

// The position in `names` is the returned status, so the order is part of the result:
// "PartialRead" gives 2. The comparison is exact, and an unknown or empty text gives -1.
int32_t regionStatusOf(const std::string& text)
{
    static const char* const names[] = {"NotAvail", "NoRead", "PartialRead", "CompleteRead", "OverRead"};
    for (int i = 0; i < 5; ++i) {
        if (text == names[i])
            return i;
    }
    return -1;
}

// Returns false so that callers can store the reason and leave in one statement; `error` may be
// null.
bool fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

void ChunkParse::parsePipeLineJson(CChunkDataPipeline& record, const QJsonObject& object)
{
    record.m_status = stringField(object, QStringLiteral("Status"));
    record.m_totalCount = signExtended(intField(object, QStringLiteral("TotalCnt")));
    record.m_completeCount = signExtended(intField(object, QStringLiteral("CompleteCnt")));
    record.m_partialCount = signExtended(intField(object, QStringLiteral("PartialCnt")));
    record.m_noReadCount = signExtended(intField(object, QStringLiteral("NoreadCnt")));
    record.m_resultFrmId = signExtended(intField(object, QStringLiteral("FrmId")));
    record.m_resultGrpId = signExtended(intField(object, QStringLiteral("GrpId")));
    // Each half goes through uint32_t first. Widening a negative int32_t directly would fill the
    // upper 32 bits with ones and spoil the high half in the OR below. Low -1 with high 1 gives
    // 0x1FFFFFFFF.
    const uint64_t low = static_cast<uint32_t>(intField(object, QStringLiteral("TriggerTsLow")));
    const uint64_t high = static_cast<uint32_t>(intField(object, QStringLiteral("TriggerTsHigh")));
    record.m_triggerTimestamp = (high << 32) | low;
}

void ChunkParse::parseCodeJson(CChunkDataBarCode& record, const QJsonObject& object)
{
    parseJsonCodeSet(record, false, object);
}

void ChunkParse::parseCodeJson(CChunkDataQRCode& record, const QJsonObject& object)
{
    parseJsonCodeSet(record, true, object);
}

// Appends to m_regions without clearing it. Entries past kMaxJsonRegions are dropped after one
// fault report.
void ChunkParse::parseCodeRegionJson(CChunkDataCodeRegion& record, const QJsonObject& object)
{
    const QJsonValue list = fieldValue(object, QStringLiteral("RegionResultItem"));
    if (!list.isArray())
        return;
    const QJsonArray regions = list.toArray();
    int taken = 0;
    for (const QJsonValue& element : regions) {
        if (taken == ChunkParse::kMaxJsonRegions) {
            ChunkParse::reportFault(__FILE__, __LINE__, PELLOR_FUNCTION_NAME,
                                    "[ERROR] json region list of %d entries beyond %d, rest ignored",
                                    static_cast<int>(regions.size()), ChunkParse::kMaxJsonRegions);
            break;
        }
        ++taken;
        const QJsonObject r = element.toObject();
        SCodeRegionItem item;
        item.name = stringField(r, QStringLiteral("ReginonName"));
        item.status = regionStatusOf(stringField(r, QStringLiteral("ReginonStatus")));
        const int32_t left = intField(r, QStringLiteral("ReginonLeft"));
        const int32_t right = intField(r, QStringLiteral("ReginonRight"));
        const int32_t top = intField(r, QStringLiteral("ReginonTop"));
        const int32_t bottom = intField(r, QStringLiteral("ReginonBottom"));
        // The four edges become a closed outline: left-top, right-top, right-bottom, left-bottom.
        // Edges are used as sent, without checking that left is below right or top below bottom.
        item.corners = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        record.m_regions.push_back(std::move(item));
    }
}

void ChunkParse::parseImageScaleJson(CChunkDataImageScale& record, const QJsonObject& object)
{
    record.m_inWidth = intField(object, QStringLiteral("InWidth"));
    record.m_inHeight = intField(object, QStringLiteral("InHeight"));
    record.m_outWidth = intField(object, QStringLiteral("OutWidth"));
    record.m_outHeight = intField(object, QStringLiteral("OutHeight"));
}

namespace ChunkParse {

// Looks at the four leading bytes only. A true result does not promise a complete header;
// findJsonPart and parseJsonChunkData test the size themselves, and neither repeats this check.
bool isSmatBuffer(const void* data, size_t size)
{
    if (!data || size < 4)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return p[0] == 'S' && p[1] == 'M' && p[2] == 'A' && p[3] == 'T';
}

namespace {
// One entry per kind and frame: later faults of the same kind raise `count`, and their own numbers
// are not kept.
struct SFault {
    std::string kind;  // function and message with every number as '#'
    std::string file;
    int line = 0;
    std::string function;
    std::string first; // the first message of its kind
    int count = 0;
};

// The same fault on another code, point or index is the same kind: the function
// and the message with every number as '#', written into `kind`.
void faultKind(const char* function, const char* message, std::string& kind)
{
    kind.assign(function ? function : "");
    kind += '|';
    // Turns a whole run of digits into one '#', so "Error : [7]" and "Error : [12]" both become
    // "Error : [#]". Signs and decimal points stay: "-1.5" becomes "-#.#". Digits in the function
    // name are not replaced.
    bool inNumber = false;
    for (const char* p = message; *p; ++p) {
        const bool digit = *p >= '0' && *p <= '9';
        if (!digit)
            kind += *p;
        else if (!inNumber)
            kind += '#';
        inNumber = digit;
    }
}
// Faults of the frame being parsed on this thread, in the order first seen.
struct SFrameFaults {
    std::vector<SFault> kinds;
    // Counts every report made inside the scope, sorted or not; it decides when sorting stops.
    int reports = 0;
    // Also takes new kinds once `kinds` is full.
    int unsorted = 0; // past kMaxSortedFaults only counted
};
constexpr int kMaxSortedFaults = 2048;
// Set only while an outermost FaultScope lives on this thread, which owns the object. Null means
// that reportFault logs at once.
thread_local SFrameFaults* tFaults = nullptr;

// The fault log's text carries the fault's source ahead of its message:
// "file<US>line<US>function<US>message"; its writer logs the message at that source.
constexpr char kSourceEnd = '\x1f';
constexpr size_t kMaxLoggedKinds = 512;

// Splits only at the first three separators, so a message containing the separator itself stays
// whole.
void writeFault(const std::string& line)
{
    // A failed search hands npos on to the next one, so testing `c` alone covers a text with too
    // few separators.
    const size_t a = line.find(kSourceEnd);
    const size_t b = a == std::string::npos ? a : line.find(kSourceEnd, a + 1);
    const size_t c = b == std::string::npos ? b : line.find(kSourceEnd, b + 1);
    if (c == std::string::npos) { // the log's overflow kind
        LogPrint(PELLOR_LEVEL_ERROR, __FILE__, __LINE__, "ChunkParse::FaultScope", "[ERROR] camera data: %s",
                 line.c_str());
        return;
    }
    const std::string file = line.substr(0, a);
    const std::string function = line.substr(b + 1, c - b - 1);
    // atoi stops at the separator behind the line number. The message goes through "%s" because it
    // may hold camera text, in which a percent sign must not be read as a format.
    LogPrint(PELLOR_LEVEL_ERROR, file.c_str(), std::atoi(line.c_str() + a + 1), function.c_str(), "%s",
             line.c_str() + c + 1);
}

struct SFaultLogHolder {
    std::mutex lock;
    std::shared_ptr<tavrin::FaultLog> log;
};
// Never destroyed: device threads may still report while the process exits.
SFaultLogHolder& faultLogHolder()
{
    static SFaultLogHolder* holder = new SFaultLogHolder;
    return *holder;
}

// Without a clock the shared flusher is used, whatever was passed; with one, the caller's flusher
// is taken as it is, even null. The clock has to be tested before it is moved from.
std::shared_ptr<tavrin::FaultLog> makeFaultLog(tavrin::FaultLog::Clock clock, tavrin::FaultFlusher* flusher)
{
    if (!clock)
        flusher = &tavrin::FaultFlusher::shared();
    return std::make_shared<tavrin::FaultLog>(&writeFault, std::string(), std::move(clock), 1000000000LL,
                                              kMaxLoggedKinds, flusher);
}

// The camera of the frames this thread parses.
thread_local std::string tSource;

// Creates the log on first use, under the lock. Returning a shared_ptr keeps the log alive for a
// thread still reporting while resetFaultLogForTest swaps in another.
std::shared_ptr<tavrin::FaultLog> faultLog()
{
    SFaultLogHolder& holder = faultLogHolder();
    std::lock_guard<std::mutex> l(holder.lock);
    if (!holder.log)
        holder.log = makeFaultLog({}, nullptr);
    return holder.log;
}

void logFault(tavrin::FaultLog& log, const std::string& kind, const std::string& file, int line,
              const std::string& function, const std::string& message, uint64_t count)
{
    std::string text;
    // The 16 covers three separators, the two characters of ": " and up to 11 for the line number,
    // the length of the longest int text.
    text.reserve(file.size() + function.size() + message.size() + tSource.size() + 16);
    text += file;
    text += kSourceEnd;
    text += std::to_string(line);
    text += kSourceEnd;
    text += function;
    text += kSourceEnd;
    if (tSource.empty()) {
        text += message;
        log.report(kind, text, count);
        return;
    }
    // "[ERROR] <camera>: <message>": the camera after the level the message starts with.
    const size_t tag = message.compare(0, 1, "[") == 0 ? message.find("] ") : std::string::npos;
    // For "[ERROR] json ..." the tag ends at index 6, so `at` is 8 and the camera goes in right
    // after "[ERROR] ". A message without such a tag gets the camera at its start.
    const size_t at = tag == std::string::npos ? 0 : tag + 2;
    text.append(message, 0, at);
    text += tSource;
    text += ": ";
    text.append(message, at, std::string::npos);
    // The camera is part of the kind, so the same fault on two cameras is counted separately.
    log.report(tSource + '\n' + kind, text, count);
}
}  // namespace

void flushFaults()
{
    // The holder's lock is already released when flush() runs, so a slow flush does not block
    // other threads in faultLog().
    faultLog()->flush();
}

// Affects the calling thread only. The name is read when faults are logged, not when they are
// reported, so a whole frame gets the name in force as its outermost scope ends. An empty name
// leaves messages unprefixed.
void setFaultSource(const std::string& camera)
{
    tSource = camera;
}

void resetFaultLogForTest(tavrin::FaultLog::Clock clock, tavrin::FaultFlusher* flusher)
{
    SFaultLogHolder& holder = faultLogHolder();
    std::lock_guard<std::mutex> l(holder.lock);
    holder.log = makeFaultLog(std::move(clock), flusher);
}

// Scopes may nest: parseJsonChunkData opens one and parseJsonText another. Only the first creates
// the collection, so a frame's faults are logged once, together.
FaultScope::FaultScope() : m_outermost(tFaults == nullptr)
{
    if (m_outermost)
        tFaults = new SFrameFaults();
}

FaultScope::~FaultScope()
{
    if (!m_outermost)
        return;
    const std::unique_ptr<SFrameFaults> faults(tFaults);
    // Cleared before logging, so a fault reported on this thread meanwhile goes straight to the
    // log and cannot change the list being walked.
    tFaults = nullptr;
    // A frame without faults leaves here and never takes the shared lock.
    if (faults->kinds.empty() && faults->unsorted == 0)
        return;
    const std::shared_ptr<tavrin::FaultLog> log = faultLog();
    for (const SFault& f : faults->kinds)
        logFault(*log, f.kind, f.file, f.line, f.function, f.first, static_cast<uint64_t>(f.count));
    // The control byte in front keeps this fixed kind apart from those built by faultKind, which
    // start with a function name.
    if (faults->unsorted > 0)
        logFault(*log, "\x01unsorted", __FILE__, __LINE__, "ChunkParse::FaultScope",
                 "[ERROR] further faults of camera data, not sorted by kind", static_cast<uint64_t>(faults->unsorted));
}

// Inside a scope the fault is added to the frame's collection; outside one it is logged
// immediately with a count of 1. Messages are cut to 1023 characters, and the kind is formed from
// the cut text.
void reportFault(const char* file, int line, const char* function, const char* format, ...)
{
    // Report 2048 of a frame is still sorted, 2049 is the first that is only counted. The test
    // comes first so that formatting and the search below are skipped too.
    if (tFaults && ++tFaults->reports > kMaxSortedFaults) {
        ++tFaults->unsorted; // a hostile frame: counted, not formatted
        return;
    }
    char message[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    thread_local std::string kind; // keeps its buffer: a hostile frame reports thousands of faults
    faultKind(function, message, kind);
    if (!tFaults) {
        logFault(*faultLog(), kind, file ? file : "", line, function ? function : "", message, 1);
        return;
    }
    // A linear search is enough because the list never exceeds 256 kinds.
    for (SFault& f : tFaults->kinds) {
        if (f.kind == kind) {
            ++f.count;
            return;
        }
    }
    // Reached only for a new kind; faults of the 256 kinds already held go on being counted above.
    if (tFaults->kinds.size() >= 256) {
        ++tFaults->unsorted; // bounded number of kinds
        return;
    }
    tFaults->kinds.push_back(SFault{kind, file, line, function ? function : "", message, 1});
}

// Routes one chunk to its part of the record, applying the matching settings before the parse. Ids
// not listed are ignored without a fault.
void parseChunk(const SChunk& chunk, const SParseSettings& settings, CFrameChunkData& record)
{
    switch (chunk.id) {
    case CHUNK_ID_BARCODE:
        record.m_barCode.setISO15416Enable(settings.iso15416Enable);
        ChunkParse::parseCode(record.m_barCode, chunk.texts);
        break;
    case CHUNK_ID_QRCODE:
        record.m_qrCode.setISO15415Enable(settings.iso15415Enable);
        record.m_qrCode.setISO29158Enable(settings.iso29158Enable);
        ChunkParse::parseCode(record.m_qrCode, chunk.texts);
        break;
    case CHUNK_ID_PIPELINE:
        ChunkParse::parsePipeLine(record.m_pipeline, chunk.texts);
        break;
    case CHUNK_ID_IMAGE_SCALE:
        ChunkParse::parseImageScale(record.m_imageScale, chunk.texts);
        break;
    case CHUNK_ID_CODE_REGION:
        // With matching off the chunk is skipped and m_codeRegion keeps what it held.
        if (settings.codeRegionMatchEnabled) {
            ChunkParse::setRegionNum(record.m_codeRegion, settings.codeRegionNum);
            ChunkParse::parseCodeRegion(record.m_codeRegion, chunk.texts);
        }
        break;
    default:
        break;
    }
}

// Fails only for a null record; unreadable, repeated or unknown chunks are passed over and the
// result is still true.
bool parseChunkData(const std::vector<SChunk>& chunks, const SParseSettings& settings, CFrameChunkData* record)
{
    if (!record)
        return false;
    const FaultScope frameFaults;
    // A code set comes once per frame. A repeat would add its codes again, up to the
    // table's 128 each time from a few bytes of a faulty camera: the first one is kept.
    bool barCodeSeen = false, qrCodeSeen = false;
    for (const SChunk& chunk : chunks) {
        // Skipped before the repeat check, so an unreadable code chunk does not block a readable
        // one of the same id later in the frame.
        if (!chunk.readable)
            continue;
        // Points to the flag of a code set and is null for other ids, which may repeat and are
        // then parsed each time.
        bool* seen = chunk.id == CHUNK_ID_BARCODE ? &barCodeSeen : chunk.id == CHUNK_ID_QRCODE ? &qrCodeSeen : nullptr;
        if (seen && *seen) {
            reportFault(__FILE__, __LINE__, PELLOR_FUNCTION_NAME, "[ERROR] %s chunk repeated in one frame, ignored",
                        seen == &barCodeSeen ? "bar code" : "QR code");
            continue;
        }
        if (seen)
            *seen = true;
        parseChunk(chunk, settings, *record);
    }
    return true;
}

// Returns the first JSON descriptor, in bounds or not, so the caller can tell a missing part
// (`found` false) from a misplaced one (`inBounds` false). A negative part count runs no loop.
SJsonPart findJsonPart(const uint8_t* data, size_t size)
{
    SJsonPart part;
    if (!data || size < kSmatHeaderSize)
        return part;
    const int32_t partCount = static_cast<int32_t>(readLE32(data + 8));
    // Only descriptors that lie wholly inside the buffer are read.
    for (int32_t k = 0; k < partCount; ++k) {
        const size_t at = kSmatHeaderSize + kSmatDescriptorSize * static_cast<size_t>(k);
        // Comparing with the remaining bytes, after at > size is ruled out, keeps the subtraction
        // from wrapping. It also ends the loop early when the count promises more descriptors than
        // the buffer holds.
        if (at > size || size - at < kSmatDescriptorSize)
            break;
        const uint8_t* d = data + at;
        if (static_cast<int32_t>(readLE32(d)) != kSmatPartJson)
            continue;
        part.found = true;
        // A descriptor holds the type in bytes 0-3, the offset from the start of the buffer in 4-7
        // and the length in 8-11.
        part.offset = readLE32(d + 4);
        part.length = readLE32(d + 8);
        // Written without offset + length, which could wrap where size_t has 32 bits. With size
        // 1000, offset 900 and length 200, only 100 bytes remain and the part is out of bounds.
        part.inBounds = part.offset <= size && part.length <= size - part.offset;
        break;
    }
    return part;
}

// Nothing is written to the record until the text has parsed, so a failed call leaves it as it
// was. A null `error` is accepted.
bool parseJsonText(const QByteArray& text, const SParseSettings& settings, CFrameChunkData* record,
                   std::string* error)
{
    const FaultScope frameFaults;
    if (!record)
        return fail(error, "no record");
    QJsonParseError parseError;
    const QJsonDocument doc = tavrin::parseJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reportFault(kDeviceSource, __LINE__, kDeviceParseJson, "[ERROR] parse json Error : [%d], frame data discarding.",
                    static_cast<int>(parseError.error));
        return fail(error, "invalid JSON (error " + std::to_string(static_cast<int>(parseError.error)) + ": " +
                               parseError.errorString().toStdString() + ")");
    }
    // Valid JSON whose root is not an object counts as one without members: the counters become 0,
    // no codes are added and the call succeeds.
    const QJsonObject root = doc.isObject() ? doc.object() : QJsonObject();
    // Each section is itself a field with a "value" member. An absent section is parsed as an
    // empty object, which resets its plain fields instead of leaving old values.
    ChunkParse::parsePipeLineJson(record->m_pipeline, fieldValue(root, QStringLiteral("ChunkPipelineJson")).toObject());
    record->m_barCode.setISO15416Enable(settings.iso15416Enable);
    ChunkParse::parseCodeJson(record->m_barCode, fieldValue(root, QStringLiteral("ChunkBarCodeJson")).toObject());
    record->m_qrCode.setISO15415Enable(settings.iso15415Enable);
    record->m_qrCode.setISO29158Enable(settings.iso29158Enable);
    ChunkParse::parseCodeJson(record->m_qrCode, fieldValue(root, QStringLiteral("ChunkQRCodeJson")).toObject());
    ChunkParse::setRegionNum(record->m_codeRegion, settings.codeRegionNum);
    ChunkParse::parseCodeRegionJson(record->m_codeRegion, fieldValue(root, QStringLiteral("ChunkCodeRegion")).toObject());
    ChunkParse::parseImageScaleJson(record->m_imageScale, fieldValue(root, QStringLiteral("ChunkImgScaleJson")).toObject());
    return true;
}

// Bounds are settled here, before any byte of the part is touched; the text is then parsed by
// parseJsonText, whose own FaultScope joins this one.
bool parseJsonChunkData(const uint8_t* data, size_t size, const SParseSettings& settings, CFrameChunkData* record,
                        std::string* error)
{
    if (!record)
        return fail(error, "no record");
    const FaultScope frameFaults;
    if (!data || size < kSmatHeaderSize) {
        reportFault(kDeviceSource, __LINE__, kDeviceParseJson,
                    "[ERROR] multi-part buffer of %zu bytes too short, frame data discarding.", data ? size : 0);
        return fail(error, "multi-part buffer shorter than its header");
    }
    const SJsonPart part = findJsonPart(data, size);
    // Stays empty when the buffer has no JSON part; parseJsonText then decides the outcome.
    QByteArray text;
    if (part.found) {
        if (!part.inBounds) {
            reportFault(kDeviceSource, __LINE__, kDeviceParseJson,
                        "[ERROR] json part offset %zu length %zu outside image data of %zu bytes, frame data "
                        "discarding.",
                        part.offset, part.length, size);
            return fail(error, "JSON part outside the image data");
        }
        const char* begin = reinterpret_cast<const char*>(data + part.offset);
        // The text ends at the first zero byte or at the part's length, whichever comes first: a
        // 64-byte part with a zero at index 40 gives n = 40. The search never leaves the part.
        const void* zero = std::memchr(begin, 0, part.length);
        const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - begin) : part.length;
        // Has to precede the cast to int below, which would turn a larger length into a wrong or
        // negative one.
        if (n > static_cast<size_t>(INT32_MAX)) {
            reportFault(kDeviceSource, __LINE__, kDeviceParseJson,
                        "[ERROR] json part of %zu bytes too large, frame data discarding.", n);
            return fail(error, "JSON part too large");
        }
        text = QByteArray(begin, static_cast<int>(n));
    }
    return parseJsonText(text, settings, record, error);
}

}  // namespace ChunkParse
