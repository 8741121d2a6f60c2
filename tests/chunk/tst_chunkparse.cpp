// Chunk-feature parsing: dispatch by chunk id, key tables, set, code, grade
// and region parsers, hostile counts.
#include "ChunkFixture.h"
#include "LogCapture.h"

#include <thread>
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogicProcessor/Results/ChunkKeyTables.h"
#include "LogicProcessor/Results/ChunkRecordParse.h"

#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <fstream>
#include <sstream>

using namespace ChunkParse;

namespace {

// Reads the whole fixture into memory before parsing. A file that can't be opened gives an empty
// text here, not an error, so a wrong CHUNK_DATA_DIR shows up only in the checks of the calling
// test.
std::vector<SChunk> fixture(const char* name)
{
    // Binary mode keeps the bytes as stored; text mode would translate line ends on Windows.
    std::ifstream in(std::string(CHUNK_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return parseChunkFixture(ss.str());
}

// Builds a chunk in memory for tests that need no fixture file. The texts are taken by value and
// moved in, so a braced list at the call is enough.
SChunk chunk(uint32_t id, std::vector<std::string> texts)
{
    SChunk c;
    c.id = id;
    c.texts = std::move(texts);
    return c;
}

// The fault log's clock: moved by the tests only.
std::atomic<int64_t> gNowNs{0};
// The step with which the tests move gNowNs past the fault log's reporting interval.
constexpr int64_t kSecondNs = 1000000000LL;

// One frame with two kinds of fault: a text without a colon and a code without its data.
std::vector<SChunk> twoFaultFrame()
{
    // "garbage" raises the colon fault in the pipeline parser. Code 0 has a point count of 0 and a
    // PPM but no BarCode0_CodeData, which raises the data fault. One parse therefore adds exactly
    // one fault of each kind, and the counts expected below are simply numbers of frames.
    return {chunk(CHUNK_ID_PIPELINE, {"PipelineStatus Value:Complete", "garbage"}),
            chunk(CHUNK_ID_BARCODE, {"BarCodeStatus Value:Complete", "BarCodeErrorCode Value:NoError",
                                     "BarCodeNum Value:1", "BarCodeDetectTime Value:1", "BarCode0_PosPointNum Value:0",
                                     "BarCode0_PPM Value:1"})};
}
// The line without its count: tests append " (1)" for a first report or " (61 since the last
// report)" for a later one. When a camera is named, its name stands between the level and the
// message, so this constant doesn't match those lines.
const char* const kColonFault = "[ERROR] parsePipeLine get invalid param garbage";
const char* const kDataFault = "[ERROR] parse barCode BarCode0_CodeData Value fail";

}  // namespace

// Most tests go through parseChunkData, which picks a parser by chunk id and fills one
// CFrameChunkData; some call a single parser directly to look at its return value or its log
// lines. The key tables and the fault log are shared by the whole process, so tests can affect
// each other. init() resets the log before each test, but the tables stay built, and checks on
// their size must allow for what earlier tests asked for.
class TestChunkParse : public QObject {
    Q_OBJECT
private slots:
    void init();
    // Qt Test runs the slots in the order declared here. A parsing test placed above this one
    // would build a table first, and the check for a build count of 0 would fail.
    void tablesBuiltOnceConcurrently();  // first: no table exists yet in this process
    void noRecord();
    void pipelineAndBarcodeOnly();
    void unknownUnreadableDuplicate();
    void missingCodeDataLogsOnce();
    void imageScaleFirstFourOnly();
    void regions_data();
    void regions();
    void regionStatusWords_data();
    void regionStatusWords();
    void regionTableGrowsWithinCeiling();
    void qrTotalsAndGrades();
    void qrOnlyIso15415Score();
    void barcodeGrades_data();
    void barcodeGrades();
    void pointNum1025EndsSet();
    void hostileCounts();
    void repeatedCodeChunksIgnored();
    void textWithoutColonLogged();
    void faultsLoggedOncePerSecond();
    void concurrentFramesCountedOnce();
    void burstCountWrittenInTime();
    void camerasToldApart();
    void kindsBeyondBoundCountedTogether();
};

// Qt Test calls this before each test function and again before each data row, so the rows of
// barcodeGrades also start with an empty fault log.
void TestChunkParse::init()
{
    // Every test starts with no fault kind written.
    gNowNs = 0;
    // The clock is read through an atomic because parsing threads may ask for the time while the
    // test thread moves it.
    ChunkParse::resetFaultLogForTest([] { return gNowNs.load(); });
}

void TestChunkParse::noRecord()
{
    // The chunks are good, so the false can come only from the null record: the parser has to
    // check it before writing anything.
    QVERIFY(!parseChunkData(fixture("pipeline_barcode.chunk"), SParseSettings(), nullptr));
}

// Follows one frame through two parsers and also checks the parts whose chunk did not come, which
// must keep their defaults.
void TestChunkParse::pipelineAndBarcodeOnly()
{
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("pipeline_barcode.chunk"), SParseSettings(), &rec));
    CChunkDataPipeline& p = rec.m_pipeline;
    // This check has to stand before the getter call, because getTotalCount() stores the value it
    // finds in the map in this member.
    QCOMPARE(p.m_totalCount, uint64_t(0));  // filled lazily
    QCOMPARE(p.getTotalCount(), uint64_t(12));
    QCOMPARE(p.getCompleteCount(), uint64_t(10));
    QCOMPARE(p.getPartialCount(), uint64_t(1));
    QCOMPARE(p.getNoReadCount(), uint64_t(1));
    QCOMPARE(p.getResultFrmId(), uint64_t(7));
    QCOMPARE(p.getResultGrpId(), uint64_t(3));
    // The high word is 1 and the low word 0, and the joined 64-bit value is divided by 1000:
    // 4294967296 / 1000 = 4294967, the rest dropped.
    QCOMPARE(p.getTriggerTimestamp(), uint64_t((1ull << 32) / 1000));
    QCOMPARE(p.getStatus(), std::string("Complete"));

    CChunkDataBarCode& bar = rec.m_barCode;
    QCOMPARE(bar.getStatus(), std::string("Complete"));
    QCOMPARE(bar.getErrorCode(), std::string("NoError"));
    // The reported count and the number of results are separate values. They agree here, but
    // hostileCounts shows a frame in which they differ.
    QCOMPARE(bar.m_codeNum, 2);
    QCOMPARE(bar.m_debugInfo, std::string("dbg"));
    QCOMPARE(bar.getDetectTime(), 15300);
    QCOMPARE(bar.m_codeResults.size(), size_t(2));
    const SCodeResult& c0 = bar.m_codeResults[0];
    QCOMPARE(c0.triggerTimestamp, uint64_t((1ull << 32) / 1000));
    QCOMPARE(c0.codeType, std::string("Code128"));
    QCOMPARE(c0.codeData, std::string("A:B"));  // colons after the first stay in the value
    QCOMPARE(c0.corners.size(), size_t(4));
    // The extra brackets are needed: the preprocessor would take the comma inside the braces as a
    // separator between macro arguments.
    QVERIFY((c0.corners[2] == SChunkPoint{110, 60}));
    QCOMPARE(c0.ppm, 2.5);
    QCOMPARE(c0.totalScore, std::string("3.5"));
    QCOMPARE(c0.totalGrade, std::string("A"));
    QCOMPARE(c0.gradeOk, std::string("OK"));
    const SCodeResult& c1 = bar.m_codeResults[1];
    QCOMPARE(c1.triggerTimestamp, uint64_t(0));  // only the low word arrived
    // This is the same word that getKindName() gives for a bar code set.
    QCOMPARE(c1.codeType, std::string("Barcode"));
    // The missing data leaves the text empty but doesn't drop the code, and its ppm is still read.
    QVERIFY(c1.codeData.empty());
    QCOMPARE(c1.ppm, 1.25);

    QCOMPARE(rec.m_imageScale.m_inWidth, -1);
    // -1 marks a size that was not reported, which keeps it apart from a real 0.
    QCOMPARE(rec.m_imageScale.getOutSize(), std::make_pair(int32_t(-1), int32_t(-1)));
    QVERIFY(rec.m_codeRegion.m_regions.empty());
    QVERIFY(rec.m_qrCode.m_codeResults.empty());
    QVERIFY(rec.m_qrCode.getStatus().empty());
}

// Three irregular chunks in one frame: none of them may make the dispatch fail or keep the good
// texts from being read.
void TestChunkParse::unknownUnreadableDuplicate()
{
    // The capture has to exist before the parse, or the lines written during it would be missed.
    LogCapture log;
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("unknown_and_unreadable.chunk"), SParseSettings(), &rec));
    QVERIFY(rec.m_barCode.getStatus().empty());  // unreadable chunk skipped
    // The pipeline chunk came twice: both parsed into the same map, first value of a key kept.
    QCOMPARE(rec.m_pipeline.getStatus(), std::string("Partial"));
    // The count comes from the map that both copies of the chunk were parsed into, read on this
    // first call.
    QCOMPARE(rec.m_pipeline.getTotalCount(), uint64_t(4));
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parsePipeLine get invalid param no colon in this text"), 1);
    // Counting by the function's tag as well shows that the text without a colon was the parser's
    // one complaint; the repeated keys raised none.
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataPipeline::parsePipeLine"), 1);
}

// Code 0 of this fixture has its data and code 1 has not, so exactly one fault is due.
void TestChunkParse::missingCodeDataLogsOnce()
{
    LogCapture log;
    CFrameChunkData rec;
    parseChunkData(fixture("pipeline_barcode.chunk"), SParseSettings(), &rec);
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parse barCode BarCode1_CodeData Value fail"), 1);
    // The same count by tag proves that the other absent texts of code 1, such as the high word of
    // its trigger time, are not reported by parseCode.
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataBarCode::parseCode"), 1);
    // Optional texts: grades of code 1 and the grading switch off log nothing.
    QCOMPARE(LogCapture::countContaining(lines, "Score"), 0);
}

// The output size is read through getOutSize(), which returns width and height as a pair: 1224 x
// 1024, half of the 2448 x 2048 input.
void TestChunkParse::imageScaleFirstFourOnly()
{
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("image_scale.chunk"), SParseSettings(), &rec));
    QCOMPARE(rec.m_imageScale.m_inWidth, 2448);
    QCOMPARE(rec.m_imageScale.m_inHeight, 2048);
    QCOMPARE(rec.m_imageScale.getOutSize(), std::make_pair(int32_t(1224), int32_t(1024)));
}

// The fixture stays the same for all rows; only the switch and the configured count change. The
// result is limited by the count or by the first region without a name, whichever comes first.
void TestChunkParse::regions_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("regionNum");
    QTest::addColumn<int>("expected");
    QTest::newRow("disabled") << false << 3 << 0;
    QTest::newRow("three, names for two") << true << 3 << 2;
    QTest::newRow("count one") << true << 1 << 1;
    QTest::newRow("count zero") << true << 0 << 0;
    // As an unsigned number -1 is 4294967295, so the count never ends the loop. The third region
    // has no name, which leaves two results.
    QTest::newRow("negative count") << true << -1 << 2;  // compared unsigned, stops at the missing name
}

void TestChunkParse::regions()
{
    QFETCH(bool, enabled);
    QFETCH(int, regionNum);
    QFETCH(int, expected);
    SParseSettings s;
    s.codeRegionMatchEnabled = enabled;
    s.codeRegionNum = regionNum;
    // Makes sure that keys for three regions exist in the shared table, so a short table can't be
    // the reason for a result of two.
    ChunkKeys::ensureRegionTable(3);
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("regions.chunk"), s, &rec));
    QCOMPARE(int(rec.m_codeRegion.m_regions.size()), expected);
    // The guards keep the index inside the vector for rows that expect fewer regions.
    if (expected >= 1) {
        const SCodeRegionItem& r0 = rec.m_codeRegion.m_regions[0];
        QCOMPARE(r0.name, std::string("Left"));
        QCOMPARE(r0.status, 3);
        // A rectangle 100 wide and 200 high, its corners listed round the outline: x changes
        // first, then y.
        const std::vector<SChunkPoint> corners{{10, 20}, {110, 20}, {110, 220}, {10, 220}};
        QVERIFY(r0.corners == corners);
    }
    if (expected >= 2) {
        const SCodeRegionItem& r1 = rec.m_codeRegion.m_regions[1];
        // An unknown status word doesn't remove the region. The item stays in the list with -1.
        QCOMPARE(r1.status, -1);  // "overread" differs in letter case
        const std::vector<SChunkPoint> corners{{300, 0}, {0, 0}, {0, 0}, {300, 0}};
        QVERIFY(r1.corners == corners);
    }
}

// The words are compared whole and with letter case: "OVERREAD" and "NoRead " with its trailing
// blank both give -1, as does an empty value.
void TestChunkParse::regionStatusWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("NotAvail") << "NotAvail" << 0;
    QTest::newRow("NoRead") << "NoRead" << 1;
    QTest::newRow("PartialRead") << "PartialRead" << 2;
    QTest::newRow("CompleteRead") << "CompleteRead" << 3;
    QTest::newRow("OverRead") << "OverRead" << 4;
    QTest::newRow("OVERREAD") << "OVERREAD" << -1;
    QTest::newRow("trailing blank") << "NoRead " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestChunkParse::regionStatusWords()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    CChunkDataCodeRegion region;
    // A new region part has a count of 0, with which no region would be read, so the count must be
    // set before the parse.
    ChunkParse::setRegionNum(region, 1);
    // The parse returns true for the unknown words too; only the status value tells them apart.
    QVERIFY(ChunkParse::parseCodeRegion(region, {"R0_Name Value:n", "R0_Status Value:" + text.toStdString()}));
    QCOMPARE(region.m_regions.size(), size_t(1));
    QCOMPARE(region.m_regions[0].status, status);
}

// The region table grows to the count asked for but stops at kMaxRegionKeys, so a count from
// outside can't decide how much memory is used.
void TestChunkParse::regionTableGrowsWithinCeiling()
{
    CChunkDataCodeRegion region;
    ChunkParse::setRegionNum(region, 10);
    // Only a lower bound is checked, because the table is shared and earlier tests may have made
    // it larger: tablesBuiltOnceConcurrently alone asks for up to 20 regions.
    QVERIFY(ChunkKeys::regionTable()->size() >= 10u);
    std::vector<std::string> texts;
    for (int b = 0; b < 10; ++b)
        texts.push_back("R" + std::to_string(b) + "_Name Value:r" + std::to_string(b));
    ChunkParse::parseCodeRegion(region, texts);
    QCOMPARE(region.m_regions.size(), size_t(10));

    // A hostile count builds no more than the ceiling and reads no key beyond it.
    CChunkDataCodeRegion big;
    ChunkParse::setRegionNum(big, 0x7FFFFFFF);
    // An exact size can be checked here, since the ceiling is reached whatever the table held
    // before.
    QCOMPARE(ChunkKeys::regionTable()->size(), size_t(ChunkKeys::kMaxRegionKeys));
    std::vector<std::string> many;
    // Five names more than there are keys. With fewer, the parse could stop at a missing name and
    // the test would not show that the table is the limit.
    for (uint32_t b = 0; b < ChunkKeys::kMaxRegionKeys + 5; ++b)
        many.push_back("R" + std::to_string(b) + "_Name Value:x");
    ChunkParse::parseCodeRegion(big, many);
    QCOMPARE(big.m_regions.size(), size_t(ChunkKeys::kMaxRegionKeys));
    // The count keeps the value that was set. Code that loops over regions has to use the size of
    // m_regions, not this number.
    QCOMPARE(big.m_regionNum, 0x7FFFFFFF);
}

// Two codes are graded by two standards. The totals are joined into one text with two blanks
// between the parts, and a part whose key is absent is left out, not shown empty.
void TestChunkParse::qrTotalsAndGrades()
{
    LogCapture log;
    SParseSettings s;
    s.iso15415Enable = true;
    s.iso29158Enable = true;
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("qrcode.chunk"), s, &rec));
    CChunkDataQRCode& qr = rec.m_qrCode;
    // The switch travels from the settings into the record, where it is held as an int64_t with 1
    // for true.
    QCOMPARE(qr.m_iso15415Enable, int64_t(1));
    QCOMPARE(qr.getStatus(), std::string("Complete"));
    QCOMPARE(qr.getDetectTime(), 8000);
    QCOMPARE(qr.m_codeResults.size(), size_t(2));
    const SCodeResult& c0 = qr.m_codeResults[0];
    QCOMPARE(c0.codeType, std::string("Matrix Code"));
    QCOMPARE(c0.totalScore, std::string("ISO15415:80  DPM:75"));
    // The DPM total grade is missing, so only the ISO15415 part appears. That absence is also
    // reported in the log, unlike an absent grade-OK key.
    QCOMPARE(c0.totalGrade, std::string("ISO15415:B"));
    QCOMPARE(c0.gradeOk, std::string("ISO15415:OK  DPM:NG"));
    QCOMPARE(c0.ppm, 4.75);
    // The first grade item's keys are the total keys.
    QCOMPARE(c0.iso15415[0].score, std::string("80"));
    // Item 0 holds the total, so the single measurements start at index 1.
    QCOMPARE(c0.iso15415[1].score, std::string("90"));
    QCOMPARE(c0.iso15415[1].grade, std::string("A"));
    QCOMPARE(c0.iso29158[0].score, std::string("75"));
    QCOMPARE(c0.iso29158[1].score, std::string("70"));
    // A missing grade leaves its own field empty and keeps the score that came with it.
    QVERIFY(c0.iso29158[1].grade.empty());
    QVERIFY(c0.iso15416[0].score.empty());  // a 2-D code uses no 1-D grades
    QCOMPARE(qr.m_codeResults[1].codeType, std::string("DataMatrix"));
    // With only one standard present the text has neither a separator nor a trailing blank.
    QCOMPARE(qr.m_codeResults[1].totalScore, std::string("ISO15415:80"));

    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parse qrCode QR0_DPM_Total_Grade Value fail"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parseDPMScore qrCode QR0_ISO15415_Mod_Score Value fail"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parseDPMScore DPMCode QR0_DPM_Cc_Grade Value fail"), 1);
    // One line per kind of missing key, the two codes' repeats counted in it.
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataQRCode::parseDPMScore"), 13 * 2);
    // QR0 and QR1 differ only in a digit, and digits don't make a new kind, so both faults share
    // one line that shows the first text. The count of 2 also means that the line is written after
    // both codes were read.
    QCOMPARE(LogCapture::countContaining(lines, "QR0_DPM_Cc_Grade Value fail (2)"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "IsGradeOK"), 0);  // absent grade-OK keys are silent
}

// Calls the set parser directly with a single score, so the result depends on no fixture and no
// grading switch. An absent grade-OK key must leave gradeOk empty, without a bare "ISO15415:"
// label.
void TestChunkParse::qrOnlyIso15415Score()
{
    CChunkDataQRCode qr;
    QVERIFY(ChunkParse::parseCode(qr, {"QRStatus Value:Complete", "QRNum Value:1", "QR0_ISO15415_Total_Score Value:80"}));
    QCOMPARE(qr.m_codeResults.at(0).totalScore, std::string("ISO15415:80"));
    QVERIFY(qr.m_codeResults.at(0).gradeOk.empty());
}

void TestChunkParse::barcodeGrades_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("gradeMessages");
    QTest::newRow("ISO15416Enable false") << false << 0;
    // Eight grade items with a score and a grade each make 16 keys. The chunk below supplies two
    // of them, Total_Score and Sc_Grade, so 14 faults remain.
    QTest::newRow("ISO15416Enable true") << true << 8 * 2 - 2;
}

void TestChunkParse::barcodeGrades()
{
    QFETCH(bool, enabled);
    QFETCH(int, gradeMessages);
    LogCapture log;
    SParseSettings s;
    s.iso15416Enable = enabled;
    CFrameChunkData rec;
    parseChunkData({chunk(CHUNK_ID_BARCODE, {"BarCodeStatus Value:Complete", "BarCodeNum Value:1",
                                             "BarCode0_ISO15416_Total_Score Value:4",
                                             "BarCode0_ISO15416_Sc_Grade Value:B"})},
                   s, &rec);
    const SCodeResult& c = rec.m_barCode.m_codeResults.at(0);
    // The total score is read with the switch off as well; the switch decides only whether the
    // table of single grades is filled.
    QCOMPARE(c.totalScore, std::string("4"));
    // Item 0 uses the same key as the total, so one text fills both fields. Sc is item 2 in the
    // next check.
    QCOMPARE(c.iso15416[0].score, enabled ? std::string("4") : std::string());
    QCOMPARE(c.iso15416[2].grade, enabled ? std::string("B") : std::string());
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataBarCode::parseBarcodeScore"), gradeMessages);
    if (enabled)
        QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parse barCode BarCode0_ISO15416_Def_Grade Value fail"), 1);
}

// A point count above 1024 ends the set at that code. The codes read before it stay in the record,
// and the dispatch goes on with the next chunk.
void TestChunkParse::pointNum1025EndsSet()
{
    LogCapture log;
    CFrameChunkData rec;
    // The dispatch still succeeds: the frame is delivered.
    QVERIFY(parseChunkData(fixture("pointnum_1025.chunk"), SParseSettings(), &rec));
    QCOMPARE(rec.m_barCode.m_codeResults.size(), size_t(1));
    // The code that is left is the one in front of the bad count, with its data complete.
    QCOMPARE(rec.m_barCode.m_codeResults[0].codeData, std::string("first"));
    QCOMPARE(rec.m_pipeline.getStatus(), std::string("Complete"));  // later chunks still parsed
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR] get pointNum more large 1025"), 1);

    CChunkDataBarCode set;
    // The limit from both sides: 1025 makes parseCode return false, while 1024 is accepted
    // although it is more than the 512 point keys. Counts between the two are cut, as
    // hostileCounts shows.
    QVERIFY(!ChunkParse::parseCode(set, {"BarCodeNum Value:1", "BarCode0_PosPointNum Value:1025"}));
    QVERIFY(ChunkParse::parseCode(set, {"BarCodeNum Value:1", "BarCode0_PosPointNum Value:1024"}));
}

// Counts taken from the camera data must not size a loop or a vector unchecked. The record keeps
// the number as reported, but what is read is bounded by the key tables.
void TestChunkParse::hostileCounts()
{
    LogCapture log;
    log.take(); // records of earlier tests still on their way
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("hostile_counts.chunk"), SParseSettings(), &rec));
    // Code count beyond the table: the reported count is kept, only the table's codes are read.
    QCOMPARE(uint32_t(rec.m_barCode.m_codeNum), 4294967295u);
    QCOMPARE(rec.m_barCode.m_codeResults.size(), size_t(ChunkKeys::kCodeTableSize));
    // A point count between the key table and the hard limit is cut to the keys.
    const SCodeResult& c0 = rec.m_barCode.m_codeResults[0];
    QCOMPARE(c0.corners.size(), size_t(ChunkKeys::kPointKeyCount));
    // Index 511 is the last point with a key. Its value shows that the cut list is filled to its
    // end and not merely resized.
    QVERIFY((c0.corners[511] == SChunkPoint{5, 6}));
    QCOMPARE(c0.ppm, 0.0);  // "abc" is no number
    QCOMPARE(rec.m_barCode.getDetectTime(), -1);  // "-1" wraps to all ones
    // -5 is kept as 4294967291 when read unsigned, which is again far beyond the table, so the QR
    // set is also filled up to kCodeTableSize.
    QCOMPARE(uint32_t(rec.m_qrCode.m_codeNum), uint32_t(-5));
    QCOMPARE(rec.m_qrCode.m_codeResults.size(), size_t(ChunkKeys::kCodeTableSize));
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "code count 4294967295 beyond 128"), 1);
    // Cutting the points is reported but doesn't end the set, in contrast to a count above 1024.
    QCOMPARE(LogCapture::countContaining(lines, "BarCode0_PosPointNum Value 600 beyond 512 point keys"), 1);
    // 2 x 128 codes with missing keys each (about 6,600 faults): one line per kind, with its count.
    QCOMPARE(LogCapture::countContaining(lines, "parse barCode BarCode1_CodeData Value fail (127)"), 1);
    // Limits the log output for the whole frame, so that thousands of faults can't become
    // thousands of lines. The captured lines are printed if the check fails.
    QVERIFY2(LogCapture::countContaining(lines, "[ERROR]") <= 20, qPrintable(lines.join('\n')));
}

// Only the first code chunk of each set counts within a frame. Pipeline chunks are handled
// differently: there a second one is parsed into the same map.
void TestChunkParse::repeatedCodeChunksIgnored()
{
    LogCapture log;
    log.take(); // records of earlier tests still on their way
    // Each set's chunk 150 more times, claiming 999 codes: a repeat would add 128 codes each time.
    CFrameChunkData rec;
    QVERIFY(parseChunkData(fixture("repeated_code_chunks.chunk"), SParseSettings(), &rec));
    QCOMPARE(rec.m_barCode.getStatus(), std::string("Complete"));
    // If the repeats were parsed, this would be 2 + 150 x 128 = 19202 results for one frame.
    QCOMPARE(rec.m_barCode.m_codeResults.size(), size_t(2));
    QCOMPARE(rec.m_barCode.m_codeResults[1].codeData, std::string("second"));
    QCOMPARE(rec.m_qrCode.m_codeResults.size(), size_t(1));
    QCOMPARE(rec.m_qrCode.m_codeResults[0].codeData, std::string("qr"));
    const QStringList lines = log.take();
    // The 150 ignored chunks are themselves one kind of fault and make one line with their number.
    // Bar codes and QR codes are counted apart.
    QCOMPARE(LogCapture::countContaining(lines, "bar code chunk repeated in one frame, ignored (150)"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "QR code chunk repeated in one frame, ignored (150)"), 1);
}

void TestChunkParse::textWithoutColonLogged()
{
    LogCapture log;
    CChunkDataImageScale scale;
    // The first text has the right key but no colon, so it is logged and skipped. The parse goes
    // on, and the second text sets the width to 7.
    QVERIFY(ChunkParse::parseImageScale(scale, {"ImageScaleInWidth Value 5", "ImageScaleInWidth Value:7"}));
    QCOMPARE(scale.m_inWidth, 7);
    CChunkDataCodeRegion region;
    // No region count is set here, yet the text is still checked and reported.
    ChunkParse::parseCodeRegion(region, {"garbage"});
    const QStringList lines = log.take();
    // The pattern includes the end of the function's tag, so it proves which parser reported the
    // fault; the message itself is worded alike in all of them.
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataImageScale::parseImageScale] [ERROR] parsePipeLine get invalid param ImageScaleInWidth Value 5"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataCodeRegion::parseCodeRegion] [ERROR] parsePipeLine get invalid param garbage"), 1);
}

// Walks one fault log through its states by moving the clock: first report, silence within the
// second, summary after it, a new kind, and the final flush. The steps build on each other's
// counts, so their order matters.
void TestChunkParse::faultsLoggedOncePerSecond()
{
    LogCapture log;
    log.take(); // records of earlier tests still on their way
    const std::vector<SChunk> frame = twoFaultFrame();
    // Each frame gets a new record, as in a running stream. A failing QVERIFY in here leaves only
    // the lambda, not the test function, though the test is still marked as failed.
    auto parse = [&frame](int times) {
        for (int i = 0; i < times; ++i) {
            CFrameChunkData rec;
            QVERIFY(parseChunkData(frame, SParseSettings(), &rec));
        }
    };

    // A camera sending the bad frame at 60 fps: the first frame's faults at once, one line a kind.
    parse(60);
    QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 2);
    // The count is 1 and not 60: the line is written for the first frame, and the other 59 are
    // held back.
    QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataPipeline::parsePipeLine", QString(kColonFault) + " (1)"),
             qPrintable(lines.join('\n')));
    QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataBarCode::parseCode", QString(kDataFault) + " (1)"),
             qPrintable(lines.join('\n')));

    // Within the second: counted, not written.
    gNowNs = kSecondNs - 1;
    // One nanosecond before the limit. The frame is only counted, which makes 60 held back for
    // each kind.
    parse(1);
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR]"), 0);

    // Past the second the next bad frame writes each kind once, with every fault since the last line.
    gNowNs = kSecondNs;
    // The limit itself already counts as past. This frame is included in the report: 59 + 1 + 1 =
    // 61.
    parse(1);
    lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 2);
    QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataPipeline::parsePipeLine",
                                   QString(kColonFault) + " (61 since the last report)"),
             qPrintable(lines.join('\n')));
    QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataBarCode::parseCode",
                                   QString(kDataFault) + " (61 since the last report)"),
             qPrintable(lines.join('\n')));

    // A kind first seen later is written at once, though others were written this second.
    CChunkDataImageScale scale;
    // This text also lacks a colon, but it comes from another parser with other words, so it is a
    // kind of its own and doesn't wait for the running second.
    ChunkParse::parseImageScale(scale, {"other garbage"});
    lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "CChunkDataImageScale::parseImageScale] [ERROR] parsePipeLine get "
                                                "invalid param other garbage (1)"),
             1);

    // The end of a stream writes what is counted but not yet written.
    parse(5);
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR]"), 0);
    // The clock has not moved since the last lines, so without the flush these five faults would
    // stay unwritten.
    ChunkParse::flushFaults();
    lines = log.take();
    // Two lines, not three: the image scale fault was already written and nothing was added to it,
    // so the flush has nothing to say about it.
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 2);
    QCOMPARE(LogCapture::countContaining(lines, QString(kColonFault) + " (5 since the last report)"), 1);
    QCOMPARE(LogCapture::countContaining(lines, QString(kDataFault) + " (5 since the last report)"), 1);
}

// Eight threads share the fault log. If two of them could both see a kind as new, there would be
// extra lines; if a count were lost, the sum at the end would be too small.
void TestChunkParse::concurrentFramesCountedOnce()
{
    LogCapture log;
    log.take();
    // Several devices' threads parse bad frames at once: one line a kind, no fault lost.
    const int threadCount = 8, framesEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([] {
            const std::vector<SChunk> frame = twoFaultFrame();
            for (int i = 0; i < framesEach; ++i) {
                CFrameChunkData rec;
                parseChunkData(frame, SParseSettings(), &rec);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The threads are joined before the lines are taken, so nothing can still be added to the
    // counts.
    QCOMPARE(LogCapture::countContaining(log.take(), "[ERROR]"), 2);
    gNowNs = kSecondNs;
    CFrameChunkData rec;
    parseChunkData(twoFaultFrame(), SParseSettings(), &rec);
    const QStringList lines = log.take();
    // 8 x 40 = 320 faults of each kind. One of them was written at once and 319 were held back;
    // the frame parsed above adds one more, which gives 320 again.
    const QString count = QStringLiteral(" (%1 since the last report)").arg(threadCount * framesEach);
    QCOMPARE(LogCapture::countContaining(lines, kColonFault + count), 1);
    QCOMPARE(LogCapture::countContaining(lines, kDataFault + count), 1);
}

// When the bad frames stop, no later parse is there to write the held count. The flusher has to do
// it by itself, and no flushFaults() is called here.
void TestChunkParse::burstCountWrittenInTime()
{
    // Declared before the Reset guard on purpose: locals are destroyed in reverse order, so the
    // log is switched away from this flusher while it still exists.
    tavrin::FaultFlusher flusher(1000000);
    // The log goes before its flusher, also when a check fails.
    struct Reset {
        // A failed check returns from the test early. The destructor still runs then and puts back
        // a log without a flusher.
        ~Reset() { ChunkParse::resetFaultLogForTest([] { return gNowNs.load(); }); }
    } reset;
    ChunkParse::resetFaultLogForTest([] { return gNowNs.load(); }, &flusher);
    LogCapture log;
    log.take();
    // 1,000 bad frames within half a second, then none.
    const std::vector<SChunk> frame = twoFaultFrame();
    for (int i = 0; i < 1000; ++i) {
        CFrameChunkData rec;
        parseChunkData(frame, SParseSettings(), &rec);
        // 1000 steps of 500000 ns move the clock by 0.5 s in total, so the whole burst stays
        // within the second of the first lines.
        gNowNs += 500000;
    }
    QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 2);
    // A second after the first lines, each kind's count, with no further frame.
    gNowNs = kSecondNs;
    // 1000 frames less the one written at once.
    const QString count = QStringLiteral(" (999 since the last report)");
    // The flusher works in real time on its own, so the check is repeated for up to 10 s. take()
    // empties the capture and the two lines may come in different rounds, hence the lines are
    // collected with += and not replaced.
    QTRY_VERIFY2_WITH_TIMEOUT((lines += log.take(), LogCapture::countContaining(lines, kColonFault + count) == 1 &&
                                                        LogCapture::countContaining(lines, kDataFault + count) == 1),
                              qPrintable(lines.join('\n')), 10000);
}

// A kind of fault is counted per camera. Otherwise the second camera's first fault would disappear
// in the count of the first one.
void TestChunkParse::camerasToldApart()
{
    LogCapture log;
    log.take();
    // Two readers' retrieval threads parse bad frames at once, each naming its camera.
    auto reader = [](const std::string& camera, int frames) {
        // The name has to hold for the calling thread alone. With one name for the process, the
        // two readers would overwrite each other's.
        ChunkParse::setFaultSource(camera);
        const std::vector<SChunk> frame = twoFaultFrame();
        for (int i = 0; i < frames; ++i) {
            CFrameChunkData rec;
            parseChunkData(frame, SParseSettings(), &rec);
        }
        // Takes the name back at the end, so that later faults on this thread would not be put
        // down to this camera.
        ChunkParse::setFaultSource(std::string());
    };
    const QString a = QStringLiteral("camera GEV:00000000000A (127.0.0.21)");
    const QString b = QStringLiteral("camera GEV:00000000000B (127.0.0.22)");
    std::thread first(reader, a.toStdString(), 3);
    std::thread second(reader, b.toStdString(), 5);
    first.join();
    second.join();
    // Each camera's first fault of each kind is written, its name after the level.
    QStringList lines = log.take();
    // Two cameras with two kinds each, whichever thread comes first.
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 4);
    for (const QString& camera : {a, b}) {
        QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataPipeline::parsePipeLine",
                                       "[ERROR] " + camera + ": parsePipeLine get invalid param garbage (1)"),
                 qPrintable(lines.join('\n')));
        QVERIFY2(LogCapture::hasRecord(lines, "CChunkDataBarCode::parseCode",
                                       "[ERROR] " + camera + ": parse barCode BarCode0_CodeData Value fail (1)"),
                 qPrintable(lines.join('\n')));
    }
    // And each one's count since, apart from the other's.
    gNowNs = kSecondNs;
    // Called on the test's own thread, which has no camera name, yet it writes the counts of both
    // readers under their names. Of 3 and 5 frames one each was written at once, which leaves 2
    // and 4.
    ChunkParse::flushFaults();
    lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] " + a + ": parsePipeLine get invalid param garbage (2 since"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] " + b + ": parsePipeLine get invalid param garbage (4 since"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] " + a + ": parse barCode BarCode0_CodeData Value fail (2 since"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] " + b + ": parse barCode BarCode0_CodeData Value fail (4 since"), 1);
}

// Texts from a camera can form any number of kinds. The log keeps at most 512 apart, and faults of
// further kinds go into one common entry.
void TestChunkParse::kindsBeyondBoundCountedTogether()
{
    LogCapture log;
    log.take();
    // 600 texts without a colon, each a kind of its own (letters only: digits do not make a kind).
    auto letters = [](int i) {
        std::string text = "junk";
        // Writes i as three letters in base 26, lowest first: 27 gives "junkbba" and 599 gives
        // "junkbxa". There are 17576 such texts, so the 600 used are all different.
        for (int k = 0; k < 3; ++k, i /= 26)
            text += char('a' + i % 26);
        return text;
    };
    // Three frames of 200 kinds: the first two bring 400, and the bound is reached in the third
    // after 112 more. The remaining 88 faults are the ones counted together, which shows that the
    // bound holds across frames.
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::string> texts;
        for (int i = 0; i < 200; ++i)
            texts.push_back(letters(frame * 200 + i));
        CChunkDataPipeline pipeline;
        ChunkParse::parsePipeLine(pipeline, texts);
    }
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR] parsePipeLine get invalid param junk"), 512);
    QCOMPARE(LogCapture::countContaining(lines, "ChunkParse::FaultScope] [ERROR] camera data: other faults (1)"), 1);
    // 512 lines for single kinds and one for the rest. The clock stands still during the test, so
    // no second report can add to this.
    QCOMPARE(LogCapture::countContaining(lines, "[ERROR]"), 513);
}

void TestChunkParse::tablesBuiltOnceConcurrently()
{
    // Many threads parse at once, some before any table exists in this process.
    QCOMPARE(ChunkKeys::codeTableBuildCount(), 0);
    // Plain threads: their start and join order everything for thread checkers.
    std::vector<std::thread> threads;
    // Odd threads parse a QR chunk and even ones a bar code chunk, eight each, so both tables are
    // asked for by several threads at the same time.
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([i] {
            CFrameChunkData rec;
            // Both count keys are in the texts, so one list serves either chunk id.
            std::vector<SChunk> chunks{chunk(i % 2 ? CHUNK_ID_QRCODE : CHUNK_ID_BARCODE,
                                             {"BarCodeNum Value:1", "QRNum Value:1"})};
            parseChunkData(chunks, SParseSettings(), &rec);
            CChunkDataCodeRegion region;
            // Each thread asks for another size, from 5 to 20, so the region table grows while
            // other threads are using it.
            ChunkParse::setRegionNum(region, 5 + i);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // One build for the bar code table and one for the QR table, however many threads asked. The
    // region table is not part of this count.
    QCOMPARE(ChunkKeys::codeTableBuildCount(), 2);
    QCOMPARE(ChunkKeys::barCodeTable().codes.size(), size_t(128));
    // The last code and the last point, so a table that is too short or has shifted numbers would
    // show here. The grade key below checks that index 2 belongs to Sc.
    QCOMPARE(ChunkKeys::qrCodeTable().codes[127].pointY[511], std::string("QR127_Point511_Y Value"));
    QCOMPARE(ChunkKeys::barCodeTable().codes[3].gradeScore[0][2], std::string("BarCode3_ISO15416_Sc_Score Value"));
}

// Runs the tests with a QCoreApplication and without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestChunkParse)
#include "tst_chunkparse.moc"
