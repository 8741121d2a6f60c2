// Multi-part "SMAT" buffers: finding the JSON part, bounds, and the JSON field groups.
#include "LogCapture.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "SmatBuffer.h"

#include <QFile>
#include <QtTest>

using namespace ChunkParse;

namespace {

// Returns the whole fixture file as bytes. CHUNK_DATA_DIR must be a string literal set by the
// build, since it is joined to "/" at compile time. A file that cannot be opened ends the whole
// program through qFatal, so no test goes on with empty data.
QByteArray dataFile(const char* name)
{
    QFile f(QStringLiteral(CHUNK_DATA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Shortcut for tests whose buffer may live in a QByteArray. It takes the record by reference, so
// noRecord() has to call the parser itself to pass a null one.
bool parseBuffer(const QByteArray& buffer, CFrameChunkData& rec, std::string* error = nullptr,
                 const SParseSettings& s = SParseSettings())
{
    return parseJsonChunkData(reinterpret_cast<const uint8_t*>(buffer.constData()), size_t(buffer.size()), s, &rec,
                              error);
}

// Filler for a part that is not JSON. Its 32 bytes enter the offset expected in
// jsonInSecondPart(), so the two must change together.
QByteArray imagePart() { return QByteArray(32, '\x7f'); }

}  // namespace

// Tests build a buffer with makeSmat() from {type, payload} pairs, damage it with putLE32() where
// needed, parse it, and then check the record, the error text or the captured log. The layout they
// rely on is a 24-byte header with the part count at byte 8, then one 64-byte descriptor per part
// with type at +0, offset at +4 and length at +8, then the payloads in order. The class sits in a
// .cpp file, hence the moc include at the end.
class TestJsonChunk : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and also before each data row, so a fault
    // logged by one row does not silence the same fault in the next.
    void init();
    void recognisesSmat_data();
    void recognisesSmat();
    void jsonInSecondPart();
    void hostileBuffers_data();
    void hostileBuffers();
    void partCountBeyondBufferIsCut();
    void zeroByteEndsText();
    void noRecord();
    void pipelineOnly();
    void fullDocument();
    void wrongTypesGiveDefaults();
    void settingsAndRegionCount();
    void boundedLists();
    void pointNumCapped();
};

void TestJsonChunk::init()
{
    // Every test starts with no fault kind written; the clock stands still.
    ChunkParse::resetFaultLogForTest([] { return int64_t(0); });
}

void TestJsonChunk::recognisesSmat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("smat");
    // The explicit length keeps the trailing zero bytes, which the plain constructor would drop by
    // stopping at the first zero.
    QTest::newRow("SMAT") << QByteArray("SMAT\0\0", 6) << true;
    QTest::newRow("exactly four") << QByteArray("SMAT") << true;
    QTest::newRow("lower case") << QByteArray("smat") << false;
    QTest::newRow("three bytes") << QByteArray("SMA") << false;
    QTest::newRow("zero inside") << QByteArray("SM\0T", 4) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestJsonChunk::recognisesSmat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, smat);
    // An empty QByteArray still returns a non-null constData(), so the null pointer is passed by
    // hand to cover that case together with size 0.
    QCOMPARE(isSmatBuffer(bytes.isEmpty() ? nullptr : bytes.constData(), size_t(bytes.size())), smat);
}

void TestJsonChunk::jsonInSecondPart()
{
    const QByteArray buf = makeSmat({{0, imagePart()}, {2, dataFile("pipeline_only.json")}});
    const SJsonPart part = findJsonPart(reinterpret_cast<const uint8_t*>(buf.constData()), size_t(buf.size()));
    QVERIFY(part.found);
    QVERIFY(part.inBounds);
    // Header, two descriptors, then the image payload: 24 + 128 + 32 = 184.
    QCOMPARE(part.offset, size_t(24 + 2 * 64 + 32));
    CFrameChunkData rec;
    QVERIFY(parseBuffer(buf, rec));
    QCOMPARE(rec.m_pipeline.getStatus(), std::string("NoRead"));
}

// Every hostile buffer is refused with a reason and a log line; nothing outside it is read.
void TestJsonChunk::hostileBuffers_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logText");
    const QByteArray json = dataFile("pipeline_only.json");
    // With a single part its descriptor starts at byte 24 and its payload at 24 + 64 = 88. The
    // rows below patch copies of this buffer at those places.
    const QByteArray good = makeSmat({{2, json}});

    // A missing JSON part gives the same reason as unreadable text; only a part with bad bounds
    // gets the "outside" reason.
    QTest::newRow("header only, no part") << makeSmat({}) << "invalid JSON" << "[ERROR] parse json Error : [";
    QTest::newRow("no type-2 part") << makeSmat({{0, imagePart()}}) << "invalid JSON" << "parse json Error";
    QTest::newRow("shorter than header") << good.left(20) << "shorter than its header" << "too short";
    QByteArray cut = good;
    // The descriptor still states the full length, so the part now ends 10 bytes past the buffer.
    cut.chop(10);
    QTest::newRow("truncated json part") << cut << "outside the image data" << "outside image data";
    QByteArray offset = good;
    putLE32(offset, 24 + 4, 0xFFFFFFF0u);
    QTest::newRow("offset beyond end") << offset << "outside the image data" << "outside image data";
    QByteArray length = good;
    // Added in 32 bits, 88 + 0xFFFFFFFF wraps to 87, which would look like an end inside the
    // buffer. The row fails if the bounds check ever adds that way.
    putLE32(length, 24 + 8, 0xFFFFFFFFu);
    QTest::newRow("length wraps") << length << "outside the image data" << "outside image data";
    QByteArray negative = good;
    // As a signed number this is -2147483648 and counts as no parts. Read as unsigned it would be
    // a huge count, cut to the buffer, and the intact JSON part would be found.
    putLE32(negative, 8, 0x80000000u);
    QTest::newRow("negative part count") << negative << "invalid JSON" << "parse json Error";
    QTest::newRow("truncated text") << makeSmat({{2, dataFile("truncated.json")}}) << "invalid JSON"
                                    << "frame data discarding.";
    QTest::newRow("garbage text") << makeSmat({{2, QByteArray("\xff\xfe{]", 4)}}) << "invalid JSON"
                                  << "parse json Error";
    // Here the part exists and lies within bounds, but its text has length 0, which is not a JSON
    // document.
    QTest::newRow("empty json part") << makeSmat({{2, QByteArray()}}) << "invalid JSON" << "parse json Error";
}

void TestJsonChunk::hostileBuffers()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QString, reason);
    QFETCH(QString, logText);
    LogCapture log;
    // A copy of exactly the buffer's size on the heap, so a sanitizer catches any read past it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(buffer.size())]);
    memcpy(exact.get(), buffer.constData(), size_t(buffer.size()));
    // The camera sends it with every frame: logged once within the second.
    for (int frame = 0; frame < 3; ++frame) {
        CFrameChunkData rec;
        std::string error;
        // The result and the error text must come back on all three calls; only the log line is
        // held back, as the stopped clock keeps the calls within one second.
        QVERIFY(!parseJsonChunkData(exact.get(), size_t(buffer.size()), SParseSettings(), &rec, &error));
        QVERIFY2(QString::fromStdString(error).contains(reason), error.c_str());
    }
    // take() waits for a marker to pass through the log writer, so lines still queued from the
    // loop are included.
    const QStringList lines = log.take();
    QCOMPARE(LogCapture::countContaining(lines, logText), 1);
    QCOMPARE(LogCapture::countContaining(lines, "frame data discarding. (1)"), 1);
    // The record is expected under this file and function name although the test calls a free
    // function. The count of 1 also shows that no second line was logged from there.
    QCOMPARE(LogCapture::countContaining(lines, "LogicProcessor/CameraDevice.cpp"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "CCameraDevice::parseJsonChunkData]"), 1);
}

void TestJsonChunk::partCountBeyondBufferIsCut()
{
    // The camera claims 1000 parts; only the descriptors inside the buffer are walked.
    QByteArray buf = makeSmat({{0, imagePart()}, {2, dataFile("pipeline_only.json")}});
    // Only the count changes; both real descriptors stay where they were, so the JSON part is
    // still reachable.
    putLE32(buf, 8, 1000);
    CFrameChunkData rec;
    QVERIFY(parseBuffer(buf, rec));
    QCOMPARE(rec.m_pipeline.getTotalCount(), uint64_t(3));
    // A type-2 part whose descriptor does not fit wholly in the buffer is not used.
    QByteArray small = makeSmat({{0, QByteArray()}});
    // One part with no payload makes 88 bytes, and 40 more make 128. A second descriptor would
    // span bytes 88 to 152. Its type, offset and length fields do fit, so only a check of the full
    // 64 bytes turns it down.
    small.append(QByteArray(40, '\0'));
    putLE32(small, 8, 2);
    putLE32(small, 24 + 64, 2);
    QVERIFY(!findJsonPart(reinterpret_cast<const uint8_t*>(small.constData()), size_t(small.size())).found);
}

void TestJsonChunk::zeroByteEndsText()
{
    QByteArray json = dataFile("pipeline_only.json");
    // The part holds the document, a zero byte and trailing text. Parsing the whole part would
    // fail on that text, so success shows the JSON ends at the zero.
    json.append('\0');
    json.append("this is not json");
    CFrameChunkData rec;
    QVERIFY(parseBuffer(makeSmat({{2, json}}), rec));
    QCOMPARE(rec.m_pipeline.getStatus(), std::string("NoRead"));
}

void TestJsonChunk::noRecord()
{
    const QByteArray buf = makeSmat({{2, dataFile("pipeline_only.json")}});
    // The buffer is valid, so the null record alone causes the refusal. Leaving out the last
    // argument also covers a call that wants no error text.
    QVERIFY(!parseJsonChunkData(reinterpret_cast<const uint8_t*>(buf.constData()), size_t(buf.size()),
                                SParseSettings(), nullptr));
}

void TestJsonChunk::pipelineOnly()
{
    CFrameChunkData rec;
    // The buffer is a temporary that is gone after this statement, so the checks below also need
    // the record to hold its own copies of the strings.
    QVERIFY(parseBuffer(makeSmat({{2, dataFile("pipeline_only.json")}}), rec));
    QCOMPARE(rec.m_pipeline.m_totalCount, uint64_t(3));
    QCOMPARE(rec.m_pipeline.getNoReadCount(), uint64_t(3));
    QCOMPARE(rec.m_pipeline.getResultFrmId(), uint64_t(2));
    QVERIFY(rec.m_pipeline.m_featureMap.empty());
    // Groups absent from the document keep their defaults and do not make the parse fail.
    QVERIFY(rec.m_barCode.getStatus().empty());
    QVERIFY(rec.m_qrCode.getStatus().empty());
    QVERIFY(rec.m_barCode.m_codeResults.empty());
    QVERIFY(rec.m_codeRegion.m_regions.empty());
    QCOMPARE(rec.m_imageScale.m_inWidth, 0);
    QCOMPARE(rec.m_imageScale.getOutSize(), std::make_pair(int32_t(0), int32_t(0)));
}

void TestJsonChunk::fullDocument()
{
    CFrameChunkData rec;
    std::string error;
    QVERIFY2(parseBuffer(makeSmat({{0, imagePart()}, {2, dataFile("full.json")}}), rec, &error), error.c_str());

    CChunkDataPipeline& p = rec.m_pipeline;
    QCOMPARE(p.getStatus(), std::string("Complete"));
    QCOMPARE(p.getTotalCount(), uint64_t(12));
    QCOMPARE(p.getCompleteCount(), uint64_t(10));
    QCOMPARE(p.getPartialCount(), uint64_t(1));
    QCOMPARE(p.getNoReadCount(), uint64_t(1));
    QCOMPARE(p.getResultFrmId(), uint64_t(7));
    QCOMPARE(p.getResultGrpId(), uint64_t(0xFFFFFFFFFFFFFFFFull));  // sign-extended -1
    // The value is 4294967296 + 4294967295 = 8589934591. Were the low word sign-extended like the
    // group id above, combining it would set all 64 bits and lose the high word.
    QCOMPARE(p.m_triggerTimestamp, uint64_t((1ull << 32) | 0xFFFFFFFFull));  // -1 low word as its bit pattern

    CChunkDataBarCode& bar = rec.m_barCode;
    QCOMPARE(bar.getStatus(), std::string("Complete"));
    // The document states 5 codes but lists 2; the list's own length decides how many results
    // there are.
    QCOMPARE(bar.m_codeNum, 5);  // does not limit the list
    QCOMPARE(bar.getDetectTime(), 15300);
    QCOMPARE(bar.getErrorCode(), std::string("NoError"));
    QCOMPARE(bar.m_codeResults.size(), size_t(2));
    const SCodeResult& b0 = bar.m_codeResults[0];
    QCOMPARE(QString::fromStdString(b0.codeData), QString::fromUtf8("ABC\xc3\xa9"));
    QCOMPARE(b0.ppm, 2.5);
    QCOMPARE(b0.codeType, std::string("Code128"));
    const std::vector<SChunkPoint> corners{{10, 20}, {-3, 40}};
    // Compared as whole vectors, so count and order matter, and the negative x must survive.
    QVERIFY(b0.corners == corners);
    QCOMPARE(b0.gradeOk, std::string("OK"));
    QCOMPARE(b0.totalScore, std::string("4"));
    QCOMPARE(b0.totalGrade, std::string("A"));
    QCOMPARE(b0.iso15416[0].score, std::string("4"));  // the total fields are the first item's
    QCOMPARE(b0.iso15416[2].score, std::string("3"));
    QCOMPARE(b0.iso15416[2].grade, std::string("B"));
    QCOMPARE(b0.iso15416[1].score, std::string("0"));  // "ISO15416_Dec_Score" absent
    QVERIFY(b0.iso15416[1].grade.empty());
    // Empty, not "0": a looked-up score that is absent reads "0", while the ISO15415 items of a
    // bar code are left unfilled.
    QVERIFY(b0.iso15415[0].score.empty());
    // The pipeline's trigger timestamp is set in this document, yet it is not carried over to the
    // single codes.
    QCOMPARE(b0.triggerTimestamp, uint64_t(0));
    const SCodeResult& b1 = bar.m_codeResults[1];
    QVERIFY(b1.codeType.empty());  // no default kind name on this path
    QCOMPARE(b1.totalScore, std::string("0"));

    CChunkDataQRCode& qr = rec.m_qrCode;
    QCOMPARE(qr.getStatus(), std::string("Partial"));
    QCOMPARE(qr.getErrorCode(), std::string("NoCode"));
    QCOMPARE(qr.m_codeResults.size(), size_t(2));
    const SCodeResult& q0 = qr.m_codeResults[0];
    QVERIFY(q0.corners.empty());  // PointNum -1
    QCOMPARE(q0.ppm, 5.0);
    // QR totals join two standards in one string, with two spaces between them. A missing score
    // shows as 0, a missing grade or verdict as nothing after the colon.
    QCOMPARE(q0.totalScore, std::string("ISO15415:80  DPM:75"));
    QCOMPARE(q0.totalGrade, std::string("ISO15415:B  DPM:"));
    QCOMPARE(q0.gradeOk, std::string("ISO15415:OK  DPM:"));
    QCOMPARE(q0.iso15415[12].score, std::string("9"));
    QCOMPARE(q0.iso29158[1].grade, std::string("C"));
    QCOMPARE(q0.iso29158[1].score, std::string("0"));
    QCOMPARE(qr.m_codeResults[1].totalScore, std::string("ISO15415:0  DPM:0"));

    QCOMPARE(rec.m_codeRegion.m_regions.size(), size_t(3));
    const SCodeRegionItem& r0 = rec.m_codeRegion.m_regions[0];
    QCOMPARE(r0.name, std::string("R0"));
    QCOMPARE(r0.status, 2);
    // Corners run from the top left to the right, down and back: a rectangle 100 wide and 200
    // high.
    const std::vector<SChunkPoint> rc{{10, 20}, {110, 20}, {110, 220}, {10, 220}};
    QVERIFY(r0.corners == rc);
    // An unknown status text and an absent one give the same -1, so the two cannot be told apart
    // afterwards.
    QCOMPARE(rec.m_codeRegion.m_regions[1].status, -1);  // "Partialread"
    QCOMPARE(rec.m_codeRegion.m_regions[2].status, -1);  // absent
    QCOMPARE(rec.m_codeRegion.m_regions[2].corners.size(), size_t(4));

    QCOMPARE(rec.m_imageScale.m_inWidth, 2448);
    QCOMPARE(rec.m_imageScale.m_inHeight, 2048);
    QCOMPARE(rec.m_imageScale.getOutSize(), std::make_pair(int32_t(1224), int32_t(1024)));
}

void TestJsonChunk::wrongTypesGiveDefaults()
{
    CFrameChunkData rec;
    // Parsing succeeds although fields have wrong types: each bad field falls back to its default
    // on its own, and good neighbours such as the bar code status are still read.
    QVERIFY(parseBuffer(makeSmat({{2, dataFile("wrong_types.json")}}), rec));
    QVERIFY(rec.m_pipeline.getStatus().empty());           // number, not a string
    QCOMPARE(rec.m_pipeline.getTotalCount(), uint64_t(0));  // 12.5
    QCOMPARE(rec.m_pipeline.getCompleteCount(), uint64_t(0));  // "10"
    QCOMPARE(rec.m_pipeline.getPartialCount(), uint64_t(0));   // beyond 32 bits
    QCOMPARE(rec.m_pipeline.getNoReadCount(), uint64_t(0));    // not wrapped in {"value": ...}
    QCOMPARE(rec.m_barCode.getStatus(), std::string("Complete"));
    QVERIFY(rec.m_barCode.m_codeResults.empty());  // list is no array
    QVERIFY(rec.m_qrCode.getStatus().empty());
    QVERIFY(rec.m_codeRegion.m_regions.empty());
    QCOMPARE(rec.m_imageScale.m_outWidth, 0);

    // A root that is no object counts as an empty one.
    CFrameChunkData arr;
    // An array is valid JSON, so this passes with defaults, unlike the broken text in
    // hostileBuffers().
    QVERIFY(parseBuffer(makeSmat({{2, dataFile("array_root.json")}}), arr));
    QCOMPARE(arr.m_imageScale.getOutSize(), std::make_pair(int32_t(0), int32_t(0)));
}

void TestJsonChunk::settingsAndRegionCount()
{
    SParseSettings s;
    s.iso15416Enable = true;
    s.iso29158Enable = true;
    s.codeRegionMatchEnabled = false;
    s.codeRegionNum = 1;  // not consulted on this path, stored all the same
    CFrameChunkData rec;
    QVERIFY(parseBuffer(makeSmat({{2, dataFile("full.json")}}), rec, nullptr, s));
    QCOMPARE(rec.m_barCode.m_iso15416Enable, int64_t(1));
    // The ISO15415 switch was not set above, so its 0 beside the two 1s shows that each switch is
    // copied to its own field.
    QCOMPARE(rec.m_qrCode.m_iso15415Enable, int64_t(0));
    QCOMPARE(rec.m_qrCode.m_iso29158Enable, int64_t(1));
    QCOMPARE(rec.m_codeRegion.m_regionNum, 1);
    QCOMPARE(rec.m_codeRegion.m_regions.size(), size_t(3));
}

void TestJsonChunk::boundedLists()
{
    // A small document that would expand into millions of code records is cut.
    QByteArray codes = "{\"ChunkBarCodeJson\":{\"value\":{\"BarCode\":{\"value\":[";
    QByteArray regions = "{\"ChunkCodeRegion\":{\"value\":{\"RegionResultItem\":{\"value\":[";
    // 5000 empty objects with commas take only 14,999 bytes, yet each would become a full record
    // of defaults.
    for (int i = 0; i < 5000; ++i) {
        codes += i ? ",{}" : "{}";
        regions += i ? ",{}" : "{}";
    }
    codes += "]}}}}";
    regions += "]}}}}";
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        CFrameChunkData rec;
        QVERIFY(parseBuffer(makeSmat({{2, codes}}), rec));
        QCOMPARE(int(rec.m_barCode.m_codeResults.size()), kMaxJsonCodes);
        QVERIFY(parseBuffer(makeSmat({{2, regions}}), rec));
        QCOMPARE(int(rec.m_codeRegion.m_regions.size()), kMaxJsonRegions);
    }
    const QStringList lines = log.take();
    // The line names the size found, not the size kept. Both list faults appear although the clock
    // stands still, so they are held back separately, each once over the two frames.
    QCOMPARE(LogCapture::countContaining(lines, "json code list of 5000 entries beyond 128"), 1);
    QCOMPARE(LogCapture::countContaining(lines, "json region list of 5000 entries beyond 256"), 1);
}

void TestJsonChunk::pointNumCapped()
{
    // The count is the largest 32-bit signed value, so sizing the list from it uncapped would ask
    // for billions of points.
    const QByteArray json =
        "{\"ChunkQRCodeJson\":{\"value\":{\"DataCode\":{\"value\":[{\"PointNum\":{\"value\":2147483647},"
        "\"Point1023_X\":{\"value\":7},\"Point1024_X\":{\"value\":8}}]}}}}";
    CFrameChunkData rec;
    QVERIFY(parseBuffer(makeSmat({{2, json}}), rec));
    const SCodeResult& c = rec.m_qrCode.m_codeResults.at(0);
    QCOMPARE(int(c.corners.size()), kMaxJsonPoints);
    // Point1023_X fills the last corner kept, and Point1024_X is the first one beyond the cap.
    QCOMPARE(c.corners.back().x, 7);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestJsonChunk)
#include "tst_jsonchunk.moc"
