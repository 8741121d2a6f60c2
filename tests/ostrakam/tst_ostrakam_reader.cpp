// The simulated reader's results: real decoding of the conveyor and of images
// the PC feeds, round trips of chunk texts and "SMAT" buffers through the
// device layer's parsers, code-type switches, phase groups and result faults.
#include "StreamFixture.h"

#include "LogicProcessor/Results/ChunkDataParser.h"
#include "LogCapture.h"

#include <QImage>
#include <QtTest>

#include <zint.h>

#include <cstring>
#include <functional>
#include <set>

using namespace simtest;

namespace {

// Turns the two switches of a test row into parser settings. `iso` sets the three grade standards
// together, and `regions` asks for 10 code regions, the number roundTrip later expects in the
// parsed record. The settings have to agree with what the reader was told to send, so a test
// passes the same flags to both sides.
ChunkParse::SParseSettings parseSettings(bool iso, bool regions)
{
    ChunkParse::SParseSettings s;
    s.iso15416Enable = s.iso15415Enable = s.iso29158Enable = iso;
    s.codeRegionMatchEnabled = regions;
    s.codeRegionNum = regions ? 10 : 0;
    return s;
}

// Gives the position of a region's status text in the list, so "NoRead" becomes 1 and "OverRead"
// 4, the numbers the parser's region status is compared with. A text that is not in the list gives
// -1, which lies outside the 0 to 4 range.
int regionCode(const CString& s)
{
    const char* names[] = {"NotAvail", "NoRead", "PartialRead", "CompleteRead", "OverRead"};
    for (int k = 0; k < 5; ++k)
        if (s == names[k])
            return k;
    return -1;
}

// Writes a QR code of `text` as a PNG file.
bool writeQrPng(const QString& path, const std::string& text, int scale)
{
    // The symbol is released on both ways out: in the failing branch and once its bitmap has been
    // copied into the image.
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    // At this scale zint draws one bitmap pixel per module, so `scale` alone decides how many
    // pixels a module has in the file. pcImage relies on it: it writes with scale 5 and expects
    // about 5 pixels per module back.
    symbol->scale = 0.5f;
    symbol->show_hrt = 0;
    // zint returns warnings as codes below ZINT_ERROR and still draws the symbol, so just the
    // codes from ZINT_ERROR upwards count as failure. The length is passed along, so the text need
    // not end at a zero byte.
    if (ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()), 0) >= ZINT_ERROR) {
        ZBarcode_Delete(symbol);
        return false;
    }
    // `q` is the quiet zone in modules, added on all four sides because a QR code needs a clear
    // margin to be found. A symbol 21 modules wide at scale 3 gives an image of (21 + 8) * 3 = 87
    // pixels.
    const int q = 4, w = symbol->bitmap_width, h = symbol->bitmap_height;
    QImage image((w + 2 * q) * scale, (h + 2 * q) * scale, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The bitmap holds three bytes per pixel, and the first one is enough to tell black from
    // white. Each dark module becomes a block of `scale` by `scale` pixels, shifted by the quiet
    // zone: module 0 at scale 5 starts at pixel 20.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (symbol->bitmap[3 * (y * w + x)] < 128)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixelColor((x + q) * scale + dx, (y + q) * scale + dy, Qt::black);
    // The bitmap belongs to the symbol, so this must come after the copy loop. The QImage has its
    // own pixels and can be saved afterwards.
    ZBarcode_Delete(symbol);
    return image.save(path, "PNG");
}

// Two connected readers on one conveyor (`serial`: the same pictures), chunk
// results, software trigger, up to `codes` codes of each kind; `shape` sets each
// one (0 or 1) apart before their streams start.
bool openTwins(StreamRig (&rigs)[2], const CString& serial, int width, int height, int codes,
               const std::function<bool(StreamRig&, int)>& shape)
{
    // Key, IP address and MAC address differ between the two so that both can be on the simulator
    // at once. The serial number is the same on purpose, because it picks the conveyor and so the
    // pictures.
    for (int k = 0; k < 2; ++k) {
        Sim::SCameraSpec spec;
        spec.key = k ? "twin-b" : "twin-a";
        spec.description = "SimReader-G3.json";
        spec.ipAddress = k ? "127.0.20.12" : "127.0.20.11";
        spec.serialNumber = serial;
        spec.macAddress = k ? "02:00:00:00:00:12" : "02:00:00:00:00:11";
        StreamRig& rig = rigs[k];
        rig.sim = Sim::CSimulator::instance().addCamera(spec);
        if (!rig.sim)
            return false;
        // The reader is connected before anything is set on it. A failure at any step returns
        // false at once and leaves the rigs half set up, so callers have to give up on false.
        rig.camera = discoverByKey(spec.key);
        if (!rig.camera || !rig.camera->connect(eAccessControl) || !rig.sim->setImageSize(width, height))
            return false;
        rig.sim->setResultForm("chunk");
        const CString n = std::to_string(codes);
        // `shape` runs first in this chain, so the one difference between the twins is in place
        // before the common settings, and all of them before the stream starts. The same limit `n`
        // goes to the linear and the matrix codes.
        if (!shape(rig, k) || !rig.set("TriggerType", "SoftTrigger") || !rig.set("BarCodeDeCodeNum", n) || !rig.set("DecodeNum", n))
            return false;
        // Grabbing starts last. A frame produced earlier could still carry settings the twins do
        // not share.
        rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
        if (!rig.stream->startGrabbing())
            return false;
    }
    return true;
}

// One software-triggered frame of a reader, and what it read.
bool shoot(StreamRig& rig, CFrame& frame, Sim::SReadResult* read = nullptr)
{
    // The order of the chain matters: trigger, wait for the frame, then look up the read by that
    // frame's block id. With a null `read` the lookup is left out. The reader must be in software
    // trigger mode, otherwise the frame fetched need not belong to this trigger.
    return CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs)
        && (!read || rig.sim->readResult(frame.getBlockId(), *read));
}

// Every field of a read (the decoder's timings and the trigger time aside).
QString readFields(const Sim::SReadResult& r)
{
    // The markers are filled from the lowest number up, so the order of the arg() calls is the
    // order of the fields: status takes %1, the linear family %2 to %4, the matrix family %5 to %7
    // and the sizes %8 to %11. A new field has to be added at the same place in the text and in
    // the chain.
    QString s = QStringLiteral("%1 bar %2/%3/%4 matrix %5/%6/%7 in %8x%9 out %10x%11\n")
                    .arg(QString::fromStdString(r.status))
                    .arg(r.barEnabled)
                    .arg(QString::fromStdString(r.barStatus), QString::fromStdString(r.barError))
                    .arg(r.matrixEnabled)
                    .arg(QString::fromStdString(r.matrixStatus), QString::fromStdString(r.matrixError))
                    .arg(r.inWidth)
                    .arg(r.inHeight)
                    .arg(r.outWidth)
                    .arg(r.outHeight);
    // Writes each grade directly followed by its score, with a blank in front. An empty list adds
    // nothing, so a read without grades still gives a well-formed line.
    const auto grades = [](const TVector<Sim::SGradeValue>& g) {
        QString t;
        for (const auto& v : g)
            t += QStringLiteral(" %1%2").arg(QString::fromStdString(v.grade)).arg(v.score);
        return t;
    };
    // Linear codes come first, then matrix codes, each list in the order the reader reported it.
    // Two reads with the same codes in a different order therefore give different texts, which is
    // what a field for field comparison needs.
    for (const auto* list : {&r.bar, &r.matrix})
        for (const Sim::SReadCode& c : *list) {
            s += QStringLiteral("%1 %2 %3 ppm %4").arg(QString::fromStdString(c.type), QString::fromStdString(c.text)).arg(c.matrix).arg(c.ppm);
            for (const auto& p : c.corners)
                s += QStringLiteral(" %1:%2").arg(p.first).arg(p.second);
            s += grades(c.iso15416) + grades(c.iso15415) + grades(c.dpm);
            s += QStringLiteral(" %1 %2 %3\n").arg(QString::fromStdString(c.gradeOk15416), QString::fromStdString(c.gradeOk15415),
                                                  QString::fromStdString(c.gradeOk29158));
        }
    // Regions are added at the end, one line each, so a difference in region matching also shows
    // in the comparison.
    for (const auto& g : r.regions)
        s += QStringLiteral("region %1 %2\n").arg(QString::fromStdString(g.name), QString::fromStdString(g.status));
    return s;
}

} // namespace

// Each test builds its own StreamRig, drives the simulated reader through it and compares what
// arrives with what the simulator says it read. QtTest calls the private slots in the order they
// are declared here; the simulator is the state they share, which is why it is reset around each
// run.
class TestOstrakamReader : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init and cleanup around every data row, not just around every test function, so
    // a row starts without readers or faults left by the one before. cleanup comes after the
    // function has returned, when its local rigs are already gone.
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    // A slot whose name ends in _data is not run as a test. It fills the table for the slot of the
    // same name without the ending, which then runs once per row.
    void roundTrip_data();
    void roundTrip();
    void codeTypeSwitchedOff();
    void familySwitchedOff();
    void readingRegionHonoured();
    void darkImageReadsNothing();
    void pcImage();
    void pcImageRefused();
    void pcImageDecoderAssertions_data();
    void pcImageDecoderAssertions();
    void phaseGroups_data();
    void phaseGroups();
    void jsonFaults_data();
    void jsonFaults();
    void streamLogsNoErrors_data();
    void streamLogsNoErrors();
    void statisticsSwitch();
    void frameReuseKeepsPicturesAndReads();
    void rowSearchKeepsReads_data();
    void rowSearchKeepsReads();
    void replayedFramesRepeatInTurn();
};

// Grades and regions are switched together, so each of the two readers runs once with everything
// and once plain. The reader description also decides the result form, which roundTrip derives
// from its name.
void TestOstrakamReader::roundTrip_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("iso");
    QTest::addColumn<bool>("regions");
    QTest::newRow("chunks, grades, regions") << "SimReader-G1.json" << true << true;
    QTest::newRow("chunks, plain") << "SimReader-G1.json" << false << false;
    QTest::newRow("SMAT, grades, regions") << "SimReader-G3.json" << true << true;
    QTest::newRow("SMAT, plain") << "SimReader-G3.json" << false << false;
}

// Compares two views of one frame: the record the parser builds from the delivered data, and the
// read the simulator kept under the frame's block id. Any field lost or changed while it is
// written to chunks or a SMAT buffer and parsed back shows as a difference.
void TestOstrakamReader::roundTrip()
{
    QFETCH(QString, description);
    QFETCH(bool, iso);
    QFETCH(bool, regions);
    StreamRig rig;
    QVERIFY(rig.open("cam1", description.toStdString(), 1280, 1024));
    // The test does not set the result form itself. It checks that the form the description brings
    // along is the expected one, since the later checks on the buffer depend on it.
    const bool smat = description.startsWith("SimReader-G3");
    QCOMPARE(rig.sim->resultForm(), CString(smat ? "smat" : "chunk"));
    for (const char* f : {"ISO15416Enable", "ISO15415Enable", "ISO29158Enable"})
        QVERIFY(rig.set(f, iso ? "true" : "false"));
    QVERIFY(rig.set("BarCodeDeCodeNum", "2"));
    QVERIFY(rig.set("DecodeNum", "2"));
    // The region settings act on whichever region CodeRegionSelector names, so the selector has to
    // be written before each group. Region1 ends at column 639 and Region2 begins at 640, which
    // keeps the two apart in a picture 1280 wide.
    if (regions) {
        QVERIFY(rig.set("CodeRegionMatchEnable", "true"));
        QVERIFY(rig.set("CodeRegionSelector", "Region1"));
        QVERIFY(rig.set("CodeRegionEnable", "true"));
        QVERIFY(rig.set("CodeRegionRight", "639"));
        QVERIFY(rig.set("CodeRegionBottom", "1023"));
        QVERIFY(rig.set("CodeRegionSelector", "Region2"));
        QVERIFY(rig.set("CodeRegionEnable", "true"));
        QVERIFY(rig.set("CodeRegionLeft", "640"));
        QVERIFY(rig.set("CodeRegionExpectedNum", "2"));
    }
    QVERIFY(rig.stream->startGrabbing());
    // The texts on the conveyor, kept as a set because they are only looked up below.
    std::set<CString> scene;
    for (const auto& c : rig.sim->sceneCodes())
        scene.insert(c.text);

    // A frame with a 1-D and a 2-D code read.
    Sim::SReadResult r;
    // The condition fills `r` each time it is called, so after next() succeeds `r` is the read of
    // the accepted frame. Both kinds of code are demanded because the comparison below walks
    // through both branches.
    CFrame frame;
    QVERIFY(rig.next(frame, [&](const CFrame& f) {
        return rig.sim->readResult(f.getBlockId(), r) && !r.bar.empty() && !r.matrix.empty();
    }, 120));
    // Exactly one of the two forms must be present: a SMAT buffer comes without chunks, and chunks
    // come with an image that does not start like a SMAT buffer.
    QCOMPARE(ChunkParse::isSmatBuffer(frame.getImage(), frame.getImageSize()), smat);
    QCOMPARE(frame.getChunkCount() > 0, !smat);
    CFrameChunkData record;
    QVERIFY(ChunkParse::parseFrame(frame, parseSettings(iso, regions), &record));

    // What the reader read is on the conveyor.
    for (const auto* list : {&r.bar, &r.matrix})
        for (const auto& c : *list)
            QVERIFY2(scene.count(c.text), c.text.c_str());

    auto& p = record.m_pipeline;
    QCOMPARE(p.getStatus(), r.status);
    QCOMPARE(p.getTotalCount(), r.total);
    QCOMPARE(p.getCompleteCount(), r.complete);
    QCOMPARE(p.getPartialCount(), r.partial);
    QCOMPARE(p.getNoReadCount(), r.noRead);
    QCOMPARE(p.getResultFrmId(), r.frameId);
    QCOMPARE(p.getResultGrpId(), r.groupId);
    // The reader counts the trigger time in microseconds and the parsed record in milliseconds.
    // The division drops the rest, so 1234567 becomes 1234.
    QCOMPARE(p.getTriggerTimestamp(), r.triggerTsUs / 1000);
    QCOMPARE(record.m_imageScale.m_inWidth, 1280);
    QCOMPARE(record.m_imageScale.m_outHeight, 1024);

    // Pass 0 checks the linear codes and pass 1 the matrix codes, with the same comparisons for
    // both up to the grades.
    for (int m = 0; m < 2; ++m) {
        // The cast gives both sides of the conditional the same base type, so `set` refers to the
        // record's own member in either case.
        const CChunkDataBarCode& set = m ? static_cast<const CChunkDataBarCode&>(record.m_qrCode) : record.m_barCode;
        const auto& codes = m ? r.matrix : r.bar;
        QCOMPARE(set.m_status, m ? r.matrixStatus : r.barStatus);
        QCOMPARE(set.m_errorCode, m ? r.matrixError : r.barError);
        QCOMPARE(set.m_detectTime, int32_t(m ? r.matrixTimeUs : r.barTimeUs));
        // The stated number of codes and the number of entries are checked apart, as the parser
        // fills them in separate fields. The size check also has to come before the loop, which
        // uses one index for both lists.
        QCOMPARE(set.m_codeNum, int32_t(codes.size()));
        QCOMPARE(set.m_codeResults.size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            const SCodeResult& got = set.m_codeResults[i];
            const Sim::SReadCode& want = codes[i];
            QCOMPARE(got.codeData, want.text);
            QCOMPARE(got.codeType, want.type);
            QCOMPARE(got.ppm, want.ppm);
            QVERIFY(want.ppm > 0.5);
            // The number of corners is checked before they are indexed. Their order counts too:
            // corner k of the parsed code must be corner k of the read.
            QCOMPARE(got.corners.size(), size_t(4));
            for (int k = 0; k < 4; ++k)
                QCOMPARE(got.corners[k], (SChunkPoint{want.corners[k].first, want.corners[k].second}));
            // Without grading there are no grades to compare, so the code is done here.
            if (!iso)
                continue;
            // Entry 0 of a grade list is the overall result, so it serves both as the total and as
            // the first of the 8 items compared.
            if (m == 0) {
                QCOMPARE(got.totalScore, std::to_string(want.iso15416[0].score));
                QCOMPARE(got.totalGrade, want.iso15416[0].grade);
                QCOMPARE(got.gradeOk, want.gradeOk15416);
                for (int k = 0; k < 8; ++k)
                    QCOMPARE(got.iso15416[k], (SGradeItem{std::to_string(want.iso15416[k].score), want.iso15416[k].grade}));
            } else {
                // A matrix code is graded by two standards, and the parser joins both into one
                // text with two blanks between them. Grades A and B give "ISO15415:A  DPM:B", and
                // any change to that spacing fails here.
                QCOMPARE(got.totalScore, "ISO15415:" + std::to_string(want.iso15415[0].score) + "  DPM:" + std::to_string(want.dpm[0].score));
                QCOMPARE(got.totalGrade, "ISO15415:" + want.iso15415[0].grade + "  DPM:" + want.dpm[0].grade);
                QCOMPARE(got.gradeOk, "ISO15415:" + want.gradeOk15415 + "  DPM:" + want.gradeOk29158);
                // Both matrix standards have 13 items, so one loop covers the two lists.
                for (int k = 0; k < 13; ++k) {
                    QCOMPARE(got.iso15415[k], (SGradeItem{std::to_string(want.iso15415[k].score), want.iso15415[k].grade}));
                    QCOMPARE(got.iso29158[k], (SGradeItem{std::to_string(want.dpm[k].score), want.dpm[k].grade}));
                }
            }
        }
    }
    // All 10 regions are reported when matching is on, although just two were enabled. With
    // matching off the list is empty and the loop below does nothing.
    QCOMPARE(record.m_codeRegion.m_regions.size(), regions ? size_t(10) : size_t(0));
    for (size_t b = 0; b < record.m_codeRegion.m_regions.size(); ++b) {
        const auto& got = record.m_codeRegion.m_regions[b];
        const auto& want = r.regions[b];
        QCOMPARE(got.name, want.name);
        QCOMPARE(got.status, regionCode(want.status));
        // Corner 2 is the lower right one. Comparing it shows that the limits set above, such as
        // 639 and 1023 for Region1, came through.
        QCOMPARE(got.corners[2], (SChunkPoint{want.right, want.bottom}));
        // `b` counts from 0, so b < 2 means Region1 and Region2, whose status was already checked
        // above and is compared with itself here. For the others the status has to be 0, the
        // position of "NotAvail".
        QCOMPARE(got.status, b < 2 ? got.status : 0); // regions 3.. are off
    }
    if (regions) {
        // Region1 is enabled, so its status must be at least 1, "NoRead". How many codes lie in it
        // depends on where the conveyor stands, so nothing stricter is asked.
        QVERIFY(record.m_codeRegion.m_regions[0].status >= 1);
        QCOMPARE(record.m_codeRegion.m_regions[0].name, std::string("Region1"));
    }
}

void TestOstrakamReader::codeTypeSwitchedOff()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json", 640, 480));
    QVERIFY(rig.set("DecodeNum", "4"));
    QVERIFY(rig.stream->startGrabbing());
    // Collects the matrix code types read over a number of frames. It stops early if no frame
    // arrives in time and returns what it has, so a stalled stream shows up as a missing type in
    // the checks that demand one.
    auto seen = [&](int frames) {
        std::set<CString> types;
        CFrame frame;
        for (int k = 0; k < frames && rig.stream->getFrame(frame, kFrameWaitMs); ++k) {
            Sim::SReadResult r;
            if (rig.sim->readResult(frame.getBlockId(), r))
                for (const auto& c : r.matrix)
                    types.insert(c.type);
        }
        return types;
    };
    // A QR code must turn up while the switch is on. Otherwise finding none afterwards would prove
    // nothing.
    QVERIFY(seen(80).count("QRCode"));
    QVERIFY(rig.set("QREnable", "false"));
    CFrame drain;
    // Takes out the frames that were already waiting when the switch was made, because they may
    // still carry QR codes. A wait time of 0 ends the loop as soon as the queue is empty.
    while (rig.stream->getFrame(drain, 0)) {
    }
    const auto after = seen(80);
    QVERIFY(!after.count("QRCode"));
    QVERIFY(after.count("DataMatrix")); // the other types are still read
}

void TestOstrakamReader::familySwitchedOff()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json", 640, 480));
    // Set before the stream starts, so every frame is made with linear codes off and nothing has
    // to be drained first.
    QVERIFY(rig.set("BarCodeMainEnable", "Disable"));
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    for (int k = 0; k < 20; ++k) {
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        CFrameChunkData record;
        QVERIFY(ChunkParse::parseFrame(frame, parseSettings(false, false), &record));
        // A family that is switched off reports "NA", which differs from a family that looked and
        // found nothing.
        QCOMPARE(record.m_barCode.m_status, std::string("NA"));
        QVERIFY(record.m_barCode.m_codeResults.empty());
    }
}

void TestOstrakamReader::readingRegionHonoured()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json", 640, 480));
    QVERIFY(rig.set("BarCodeROILeft", "320")); // 1-D codes only in the right half
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    // The two counters keep the test from passing on empty reads: a run without a linear code, or
    // without a matrix code on the left, fails at the end.
    int bars = 0, matrixLeft = 0;
    for (int k = 0; k < 60; ++k) {
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        Sim::SReadResult r;
        QVERIFY(rig.sim->readResult(frame.getBlockId(), r));
        for (const auto& c : r.bar) {
            // The middle of the code is the mean of its four corner columns. Corners at 330, 450,
            // 450 and 330 add up to 1560, which gives 390 and lies inside the region that starts
            // at 320.
            int cx = 0;
            for (const auto& p : c.corners)
                cx += p.first;
            QVERIFY2(cx / 4 >= 320, c.text.c_str());
            ++bars;
        }
        // The comparison adds 1 for each matrix code whose first corner lies left of column 300,
        // where the linear region does not reach.
        for (const auto& c : r.matrix)
            matrixLeft += c.corners[0].first < 300;
    }
    QVERIFY(bars > 0);
    QVERIFY(matrixLeft > 0); // the 2-D reading region is the whole image
}

void TestOstrakamReader::darkImageReadsNothing()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json", 640, 480));
    // The short exposure makes the picture so dark that nothing can be decoded. The frames must
    // still arrive and parse, with a proper "NoRead" result.
    QVERIFY(rig.set("ExposureTime", "20"));
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    for (int k = 0; k < 20; ++k) {
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        CFrameChunkData record;
        QVERIFY(ChunkParse::parseFrame(frame, parseSettings(false, false), &record));
        QCOMPARE(record.m_pipeline.getStatus(), std::string("NoRead"));
        QCOMPARE(record.m_qrCode.m_errorCode, std::string("NoCode"));
        // This reader answers in chunks, so the image holds picture bytes alone and the brightest
        // of them can be checked. It shows that the missing reads come from a dark picture and not
        // from an empty conveyor.
        const auto* p = static_cast<const uint8_t*>(frame.getImage());
        QVERIFY(*std::max_element(p, p + frame.getImageSize()) < 40);
    }
}

void TestOstrakamReader::pcImage()
{
    const QString path = QDir::current().absoluteFilePath("fed-qr.png");
    const std::string text = "https://example.invalid/lot/4711?q=12";
    QVERIFY(writeQrPng(path, text, 5));
    for (const char* description : {"SimReader-G1.json", "SimReader-G3.json"}) {
        // init runs once for the whole test function, so the second reader description needs its
        // own reset. The rig of the first pass has been destroyed by then.
        resetSimulator();
        StreamRig rig;
        QVERIFY(rig.open("cam1", description, 640, 480));
        QVERIFY(rig.set("ImageSource", "PCClient"));
        QVERIFY(rig.stream->startGrabbing());
        CFrame frame;
        QVERIFY(!rig.stream->getFrame(frame, 150)); // no scene frames from the PC source
        QVERIFY2(rig.stream->feedImageFile(path.toLocal8Bit().constData()), Corvan::Infra::getLastError().getErrMsg());
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        // The file is loaded again to learn its size. The frame must take the size of the fed
        // picture, not the 640x480 the reader was opened with.
        QImage fed(path);
        QCOMPARE(frame.getImageWidth(), uint32_t(fed.width()));
        QCOMPARE(frame.getImageHeight(), uint32_t(fed.height()));
        CFrameChunkData record;
        QVERIFY(ChunkParse::parseFrame(frame, parseSettings(false, false), &record));
        QCOMPARE(record.m_qrCode.m_codeResults.size(), size_t(1));
        QCOMPARE(record.m_qrCode.m_codeResults[0].codeData, text);
        QCOMPARE(record.m_qrCode.m_codeResults[0].codeType, std::string("QRCode"));
        // The QR code was drawn with 5 pixels per module. The tolerance accepts values a little
        // more than one pixel either way, from about 4 to 6.
        QVERIFY(std::abs(record.m_qrCode.m_codeResults[0].ppm - 5.0) < 1.01);
        QCOMPARE(record.m_pipeline.getStatus(), std::string("Partial")); // no 1-D code in it
    }
}

void TestOstrakamReader::pcImageRefused()
{
    // Has the name of a PNG but not the content. It is closed before use so that the text is
    // really in the file when the reader opens it.
    QFile junk("junk.png");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an image at all");
    junk.close();
    const QString qr = QDir::current().absoluteFilePath("ok-qr.png");
    QVERIFY(writeQrPng(qr, "X", 3));
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.stream->startGrabbing());
    // The same file is accepted at the end of the test, so this refusal can only come from the
    // image source setting.
    QVERIFY(!rig.stream->feedImageFile(qr.toLocal8Bit().constData())); // image source is the camera
    QVERIFY(rig.set("ImageSource", "PCClient"));
    // Three kinds of bad input: a file that is no image, a file that does not exist and an empty
    // path. Each has to be refused.
    QVERIFY(!rig.stream->feedImageFile("junk.png"));
    QVERIFY(!rig.stream->feedImageFile("missing.png"));
    QVERIFY(!rig.stream->feedImageFile(""));
    // The good file still works after the refusals, so a failed feed leaves the stream usable.
    QVERIFY(rig.stream->feedImageFile(qr.toLocal8Bit().constData()));
}

// Pictures fed as the PC's image that the decoder's own whole-picture read died on
// where it is built with assertions: one cut from a recorded 2448x2048 frame of the
// simulated reader with two linear codes (its merging of results asserts on one linear
// symbol read on two scales), and one a fuzz run made, with twin linear codes and
// finder-like patterns (its Micro QR detector asserts on a corner line). Each is read
// and its frame delivered, with the codes a reader confirms in it, every one spanning
// at least `rows` rows of its bars.
void TestOstrakamReader::pcImageDecoderAssertions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("codes"); // type:data, each once
    // Least height of a read code in picture rows. The first row expects no code at all, so its 60
    // would matter only for a code that should not be there.
    QTest::addColumn<int>("rows");
    // The cut leaves each code a quiet zone of a few modules: none is whole in it.
    QTest::newRow("recorded frame") << "recorded-two-linear-codes.png" << QStringList{} << 60;
    // Its EAN-8, two rows high between other print, has no quiet zone that the rows
    // beside it keep.
    QTest::newRow("fuzzed") << "fuzzed-finder-patterns.png" << QStringList{"EAN13:4006381333931"} << 1;
}

void TestOstrakamReader::pcImageDecoderAssertions()
{
    QFETCH(QString, file);
    QFETCH(QStringList, codes);
    QFETCH(int, rows);
    const QString path = QStringLiteral(TAVRIN_SOURCE_DIR "/tests/ostrakam/data/") + file;
    // Checked by itself so that a missing test picture is not mistaken for a refused or
    // undecodable one.
    QVERIFY(QFile::exists(path));
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G3.json", 640, 480));
    QVERIFY(rig.set("BarCodeDeCodeNum", "8"));
    QVERIFY(rig.set("ImageSource", "PCClient"));
    QVERIFY(rig.stream->startGrabbing());
    QVERIFY2(rig.stream->feedImageFile(path.toLocal8Bit().constData()), Corvan::Infra::getLastError().getErrMsg());
    CFrame frame;
    // Waits up to ten seconds, since the whole fed picture has to be decoded before its frame is
    // delivered.
    QVERIFY(rig.stream->getFrame(frame, 10000));
    CFrameChunkData record;
    QVERIFY(ChunkParse::parseFrame(frame, parseSettings(false, false), &record));
    // Using a set makes the order of the codes irrelevant and counts a code reported twice as one.
    QSet<QString> read;
    for (const auto& code : record.m_barCode.m_codeResults) {
        read.insert(QString::fromStdString(code.codeType + ":" + code.codeData));
        // Each code's points span its bars: the rows it reads on, not one scan line.
        int top = 1 << 30, bottom = -1;
        // The start values lie beyond any real row, so the first corner replaces both. Corners in
        // rows 10 and 72 give a height of 62, enough for a limit of 60. A code without corners
        // leaves a large negative height and fails.
        for (const auto& p : code.corners) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        QVERIFY2(bottom - top >= rows, qPrintable(QStringLiteral("%1: rows %2-%3").arg(code.codeData.c_str()).arg(top).arg(bottom)));
    }
    // The sets must be equal, so a code too many fails just like a missing one.
    QCOMPARE(read, QSet<QString>(codes.begin(), codes.end()));
}

// The third row uses the chunk reader again but leaves out the closing frame of each group, so the
// groups have to be told apart without it.
void TestOstrakamReader::phaseGroups_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("dropTails");
    QTest::newRow("chunks") << "SimReader-G1.json" << false;
    QTest::newRow("SMAT") << "SimReader-G3.json" << false;
    QTest::newRow("missing tails") << "SimReader-G1.json" << true;
}

// Each software trigger starts one group of three pictures, closed by a small tail frame that
// carries the result of the whole group. The frames are collected first and checked afterwards,
// when every frame of a group is known.
void TestOstrakamReader::phaseGroups()
{
    QFETCH(QString, description);
    QFETCH(bool, dropTails);
    StreamRig rig;
    QVERIFY(rig.open("cam1", description.toStdString(), 640, 480));
    rig.sim->setPhaseFrameCount(3);
    rig.sim->setFault(Sim::EFault::DropTailFrames, dropTails);
    QVERIFY(rig.set("TriggerType", "PhaseMode"));
    QVERIFY(rig.set("TriggerSource", "Software")); // one group per trigger
    QVERIFY(rig.stream->startGrabbing());
    // Three pictures plus the tail, or just the three pictures when tails are dropped.
    const size_t groupSize = dropTails ? 3 : 4;
    struct Seen {
        uint64_t group, frame;
        bool tail;
        std::string status;
        size_t codes;
    };
    std::vector<Seen> seen;
    CFrame frame;
    // 12 is a multiple of both group sizes, so the run ends with a complete group: three groups of
    // 4 or four groups of 3. The trigger is sent at the first frame of each, at 0, 4 and 8 or at
    // 0, 3, 6 and 9.
    for (size_t k = 0; k < 12; ++k) {
        if (k % groupSize == 0)
            QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        CFrameChunkData record;
        QVERIFY(ChunkParse::parseFrame(frame, parseSettings(false, false), &record));
        // A tail has no real picture. It is recognised by its size of 2x2 pixels, which no picture
        // frame of this 640x480 reader has.
        const bool tail = frame.getImageWidth() == 2 && frame.getImageHeight() == 2;
        seen.push_back({record.m_pipeline.getResultGrpId(), record.m_pipeline.getResultFrmId(), tail,
                        record.m_pipeline.getStatus(), record.m_barCode.m_codeResults.size() + record.m_qrCode.m_codeResults.size()});
    }
    QVERIFY(!rig.stream->getFrame(frame, 100)); // nothing beyond the triggered groups
    for (size_t k = 0; k < seen.size(); ++k) {
        // Frame 6 in groups of 4 belongs to group 1 at position 2. Group ids need not start at 0,
        // so they are checked relative to the first one seen.
        const size_t g = k / groupSize, pos = k % groupSize;
        QCOMPARE(seen[k].group, seen[0].group + g);
        // With dropped tails the position runs from 0 to 2, so the comparison demands that no tail
        // appears at all.
        QCOMPARE(seen[k].tail, pos == 3);
        if (pos < 3) {
            QCOMPARE(seen[k].frame, seen[k - pos].frame + pos); // consecutive frame ids
            // Searching backwards from position 0 tests for a prefix: picture frames must not
            // carry one of the group statuses that start with "Phase".
            QVERIFY(seen[k].status.rfind("Phase", 0) != 0);
        } else {
            QVERIFY(seen[k].status == "PhaseComplete" || seen[k].status == "PhasePartial" || seen[k].status == "PhaseNoRead");
            // The tail must hold at least as many codes as the richest of its three frames. With
            // 1, 2 and 1 codes it needs 2 or more. The sum is not asked for, since one code may be
            // read in several frames.
            size_t most = 0;
            for (size_t j = k - 3; j < k; ++j)
                most = std::max(most, seen[j].codes);
            QVERIFY(seen[k].codes >= most); // the group result holds what its frames read
        }
    }
}

void TestOstrakamReader::jsonFaults_data()
{
    QTest::addColumn<int>("fault");
    // The fault travels as an int because QtTest can store that without a metatype declaration for
    // the enum; jsonFaults casts it back.
    QTest::newRow("malformed JSON") << int(Sim::EFault::MalformedJson);
    QTest::newRow("part offset beyond the buffer") << int(Sim::EFault::PartOffsetBeyond);
}

void TestOstrakamReader::jsonFaults()
{
    QFETCH(int, fault);
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G3.json"));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    auto shot = [&](CFrame& frame) {
        return CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs);
    };
    // One frame is taken before the fault is switched on and one after. The good one is parsed
    // later, which shows that its data is untouched by the fault and that the parser accepts this
    // reader's normal output.
    CFrame good, bad;
    QVERIFY(shot(good));
    rig.sim->setFault(static_cast<Sim::EFault>(fault), true);
    QVERIFY(shot(bad));
    CFrameChunkData record;
    QVERIFY(ChunkParse::parseFrame(good, parseSettings(false, false), &record));
    std::string error;
    const auto* p = static_cast<const uint8_t*>(bad.getImage());
    // The damaged buffer must still be recognised as SMAT, so that the refusal below comes from
    // parsing its content and not from failing to recognise it.
    QVERIFY(ChunkParse::isSmatBuffer(p, bad.getImageSize()));
    // Called directly and not through parseFrame, because this function also hands back the error
    // text. A refusal has to come with a reason.
    QVERIFY(!ChunkParse::parseJsonChunkData(p, bad.getImageSize(), parseSettings(false, false), &record, &error));
    QVERIFY(!error.empty());
}

// The pipeline counters move only while the reader's statistics switch is on.
void TestOstrakamReader::statisticsSwitch()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G3.json"));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    // Reads the counter from the reader as text. If it cannot be read the result is a null string,
    // which toInt() turns into 0.
    auto total = [&] {
        CString text;
        return rig.sim->valueText("StatisPipelineTotal", text) ? QString::fromStdString(std::string(text.c_str()))
                                                                 : QString();
    };
    auto shot = [&] {
        CFrame frame;
        return CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs);
    };
    // The counter is compared with its value at the start, so the test does not depend on that
    // being 0. Starting from 0, the three frames below give 1, 1 and 2.
    const QString start = total();
    QVERIFY(shot());
    QCOMPARE(total().toInt(), start.toInt() + 1);
    QVERIFY(rig.set("EnableResultStatistics", "false"));
    // The frame is still delivered while statistics are off; only the counter stands still.
    // Switching them on again continues from the old value and does not make up for the frame in
    // between.
    QVERIFY(shot());
    QCOMPARE(total().toInt(), start.toInt() + 1);
    QVERIFY(rig.set("EnableResultStatistics", "true"));
    QVERIFY(shot());
    QCOMPARE(total().toInt(), start.toInt() + 2);
}

// The macro defines main(), which runs the slots declared in the class. Tests defined further down
// are therefore run as well.
QTEST_GUILESS_MAIN(TestOstrakamReader)
// What the simulated reader sends and what the parser expects agree: a stream
// with QR codes, graded or not, leaves no error line in the log.
void TestOstrakamReader::streamLogsNoErrors_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("iso");
    QTest::newRow("chunks, plain") << "SimReader-G1.json" << false;
    QTest::newRow("chunks, graded") << "SimReader-G1.json" << true;
}

// Runs 200 frames through reader and parser and then looks at the log. The parser is given the
// same `iso` flag as the reader, since a mismatch could itself cause error lines.
void TestOstrakamReader::streamLogsNoErrors()
{
    QFETCH(QString, description);
    QFETCH(bool, iso);
    StreamRig rig;
    QVERIFY(rig.open("cam1", description.toStdString(), 640, 480));
    for (const char* f : {"ISO15416Enable", "ISO15415Enable", "ISO29158Enable"})
        QVERIFY(rig.set(f, iso ? "true" : "false"));
    QVERIFY(rig.set("AcquisitionFrameRate", "60"));
    LogCapture log;
    // The result is dropped on purpose: lines logged while the reader was opened and set up are
    // not to count.
    log.take();
    QVERIFY(rig.stream->startGrabbing());
    int qrCodes = 0;
    for (int i = 0; i < 200; ++i) {
        CFrame frame;
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
        CFrameChunkData record;
        QVERIFY(ChunkParse::parseFrame(frame, parseSettings(iso, false), &record));
        qrCodes += int(record.m_qrCode.m_codeResults.size());
    }
    // A quiet log means little if the parser never met a QR code, so at least one has to be among
    // the frames.
    QVERIFY(qrCodes > 0);
    const QStringList lines = log.take();
    // On failure the message shows the first five captured lines, whatever their level.
    QVERIFY2(LogCapture::countContaining(lines, "[ERROR]") == 0, qPrintable(lines.mid(0, 5).join('\n')));
}

// A reader drawing each frame from the last one and keeping the decoder's answers
// sends the same pictures and reads as one drawing and decoding every frame afresh,
// through exposure, focus, mirror, format and fault changes.
void TestOstrakamReader::frameReuseKeepsPicturesAndReads()
{
    // Both readers see the same conveyor and get the same triggers and changes. The first reuses
    // its frames and decoder answers, the second works everything out anew, so any difference
    // between them comes from the reuse.
    StreamRig rigs[2];
    QVERIFY(openTwins(rigs, "S-SAME", 1280, 1024, 4, [](StreamRig& rig, int k) {
        rig.sim->setFrameReuse(k == 0);
        return true;
    }));
    // Pictures are drawn into the buffers that go out: a format packed from a
    // separate picture, and frames cut short on the way, come between them.
    const std::pair<const char*, const char*> changes[] = {
        {nullptr, nullptr},         {"ExposureTime", "700"},     {"FocusPosition", "700"},
        {"HorizontalFlip", "true"}, {"HorizontalFlip", "false"}, {"FocusPosition", "500"},
        {"PixelFormat", "Mono12"},  {"PixelFormat", "Mono8"},    {"invalid frames", "on"},
        {"invalid frames", "off"},  {"VerticalFlip", "true"},    {"VerticalFlip", "false"},
    };
    // "invalid frames" is not a setting of the reader but a name used in the table for a fault, so
    // it is sorted out here. Everything else is passed on as a setting.
    const auto apply = [](StreamRig& rig, const char* what, const char* value) {
        if (std::strcmp(what, "invalid frames") != 0)
            return rig.set(what, value);
        rig.sim->setFault(Sim::EFault::InvalidFrames, std::strcmp(value, "on") == 0);
        return true;
    };
    int codes = 0;
    // Changes add up until the table takes them back: the focus of 700 stays on through both
    // horizontal flips and goes back to 500 afterwards. The first entry changes nothing and covers
    // the starting state.
    for (const auto& change : changes) {
        for (StreamRig& rig : rigs) {
            if (change.first)
                QVERIFY(apply(rig, change.first, change.second));
            // The frame after a change may have been set up before it: one each is left out.
            CFrame skipped;
            // Both readers skip one frame, also in the first pass, so their conveyors stay in
            // step. Leaving it out on one side would shift all later pictures.
            QVERIFY(shoot(rig, skipped));
        }
        // 12 frames for each of the 12 table entries give 144 compared pairs.
        for (int n = 0; n < 12; ++n) {
            CFrame frames[2];
            Sim::SReadResult reads[2];
            for (int k = 0; k < 2; ++k)
                QVERIFY(shoot(rigs[k], frames[k], &reads[k]));
            // Equal sizes have to be established first, because memcmp reads that many bytes from
            // both buffers.
            QCOMPARE(frames[0].getImageSize(), frames[1].getImageSize());
            QVERIFY2(std::memcmp(frames[0].getImage(), frames[1].getImage(), frames[0].getImageSize()) == 0,
                     qPrintable(QStringLiteral("picture %1 after %2").arg(n).arg(change.first ? change.first : "start")));
            for (int m = 0; m < 2; ++m) {
                const auto& a = m ? reads[0].matrix : reads[0].bar;
                const auto& b = m ? reads[1].matrix : reads[1].bar;
                // The counts are compared before the loop, which uses one index for both lists.
                QCOMPARE(a.size(), b.size());
                for (std::size_t i = 0; i < a.size(); ++i) {
                    QCOMPARE(a[i].text, b[i].text);
                    QCOMPARE(a[i].corners, b[i].corners);
                    QCOMPARE(a[i].ppm, b[i].ppm);
                }
                codes += int(a.size());
            }
            QCOMPARE(reads[0].status, reads[1].status);
        }
    }
    QVERIFY(codes > 40); // the frames carried codes to compare
}

// A reader finding a linear code's first and last reading rows outwards from its
// middle rows reads what one scanning every row of the code's box reads, field for
// field, on conveyors of varied labels (linear codes tilted up to 10 degrees either
// way, some upside down; matrix codes at any angle) moving at varied speeds,
// through exposure, gamma and focus (blur of 1 and 2 pixels) changes and
// mirrored pictures: 2,000 frames over the rows of this test.
void TestOstrakamReader::rowSearchKeepsReads_data()
{
    QTest::addColumn<QString>("serial"); // the conveyor
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("frames");
    // The serial number selects the conveyor, so each row brings other labels. The large pictures
    // get fewer frames than the small ones.
    const struct {
        const char* serial;
        int width, height, speed, frames;
    } rows[] = {
        {"S-ROWS-1", 640, 480, 23, 300},     {"S-ROWS-2", 640, 480, 57, 300},   {"S-ROWS-3", 800, 600, 31, 300},
        {"S-ROWS-4", 1024, 768, 47, 300},    {"S-ROWS-5", 1280, 1024, 61, 250}, {"S-ROWS-6", 1280, 1024, 113, 250},
        {"S-ROWS-7", 2448, 2048, 97, 150},   {"S-ROWS-8", 2448, 2048, 211, 150},
    };
    for (const auto& r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(r.serial).arg(r.width).arg(r.height)))
            << QString(r.serial) << r.width << r.height << r.speed << r.frames;
}

void TestOstrakamReader::rowSearchKeepsReads()
{
    QFETCH(QString, serial);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, speed);
    QFETCH(int, frames);
    StreamRig rigs[2];
    // The row search is the one thing in which the twins differ. Speed must be equal for both, or
    // their pictures would drift apart. Linear grading is switched on so that the grades are part
    // of the comparison too.
    QVERIFY(openTwins(rigs, serial.toStdString(), width, height, 8, [speed](StreamRig& rig, int k) {
        rig.sim->setRowSearch(k == 0);
        rig.sim->setSceneSpeed(speed);
        return rig.set("ISO15416Enable", "true");
    }));
    const std::pair<const char*, const char*> changes[] = {
        {"ExposureTime", "700"},  {"ExposureTime", "1500"},  {"Gamma", "0.6"},           {"FocusPosition", "660"},
        {"Gamma", "1.8"},         {"FocusPosition", "420"},  {"HorizontalFlip", "true"}, {"ExposureTime", "450"},
        {"FocusPosition", "500"}, {"VerticalFlip", "true"},  {"Gamma", "1"},            {"HorizontalFlip", "false"},
        {"ExposureTime", "1000"}, {"VerticalFlip", "false"},
    };
    // Spreads the 14 changes evenly over the run, with one more share for the frames before the
    // first change. 300 frames give 20 per share and 150 give 10. The lower limit of 1 keeps the
    // remainder below from dividing by 0 in a run shorter than 15 frames.
    const int perChange = std::max(1, frames / int(std::size(changes) + 1));
    int linear = 0, matrix = 0, compared = 0;
    std::size_t next = 0;
    for (int n = 0; n < frames; ++n) {
        // No change is made at frame 0, so the starting settings are covered as well. With 20
        // frames per share the changes fall on frames 20, 40 and so on to 280. Frames left over
        // after the last change keep its settings.
        if (n && n % perChange == 0 && next < std::size(changes)) {
            for (StreamRig& rig : rigs) {
                QVERIFY(rig.set(changes[next].first, changes[next].second));
                // The frame after a change may have been set up before it.
                CFrame skipped;
                // Both readers drop one frame here to stay in step. These frames come on top of
                // the `frames` that are compared.
                QVERIFY(shoot(rig, skipped));
            }
            ++next;
        }
        CFrame f[2];
        Sim::SReadResult r[2];
        for (int k = 0; k < 2; ++k)
            QVERIFY(shoot(rigs[k], f[k], &r[k]));
        // The pictures are compared before the reads. If they differ, the twins are out of step
        // and a different read would say nothing about the row search.
        QCOMPARE(f[0].getImageSize(), f[1].getImageSize());
        QVERIFY2(std::memcmp(f[0].getImage(), f[1].getImage(), f[0].getImageSize()) == 0, qPrintable(QStringLiteral("picture %1").arg(n)));
        // Compared as text so that a failure shows both reads in full, one under the other.
        const QString a = readFields(r[0]), b = readFields(r[1]);
        QVERIFY2(a == b, qPrintable(QStringLiteral("frame %1\nrow search:\n%2every row:\n%3").arg(n).arg(a, b)));
        linear += int(r[0].bar.size());
        matrix += int(r[0].matrix.size());
        ++compared;
    }
    QCOMPARE(compared, frames);
    // Guards against a run with little to compare: 300 frames must have brought more than 75
    // linear codes. Counting the first reader is enough, as both reads were just found equal.
    QVERIFY2(linear > frames / 4, qPrintable(QStringLiteral("%1 linear codes read").arg(linear))); // codes to compare
    QVERIFY(matrix > 0);
}

// A reader set to replay sends its first frames again in turn: the same
// pictures (shared, not drawn again) and reads under new block ids, recorded
// afresh when a setting changes; a reader not set to replay never repeats.
void TestOstrakamReader::replayedFramesRepeatInTurn()
{
    // The second reader runs without replay as a counter-check: it shows that pictures do not
    // repeat by themselves.
    StreamRig replaying, plain;
    QVERIFY(replaying.open("replay", "SimReader-G3.json", 640, 480));
    QVERIFY(plain.open("plain", "SimReader-G3.json", 640, 480));
    const int kept = 3;
    replaying.sim->setReplayFrames(kept);
    for (StreamRig* rig : {&replaying, &plain}) {
        rig->sim->setResultForm("smat");
        QVERIFY(rig->set("TriggerType", "SoftTrigger"));
        QVERIFY(rig->stream->startGrabbing());
    }
    // `picture` is a copy and outlives its frame. `at` keeps just the address the frame had, to
    // tell whether two frames shared a buffer, and must not be read through.
    struct Shot {
        QByteArray picture;
        const void* at = nullptr;
        uint64_t blockId = 0;
        QString reads;
    };
    // Takes `n` triggered frames and appends them to `out`, or returns false at the first one that
    // fails. In the SMAT form the image is the whole buffer, so the copy covers the result part
    // along with the picture.
    const auto take = [](StreamRig& rig, int n, std::vector<Shot>& out) {
        for (int k = 0; k < n; ++k) {
            CFrame f;
            if (!CCmdNode(rig.camera, "TriggerSoftware").execute() || !rig.stream->getFrame(f, kFrameWaitMs))
                return false;
            Sim::SReadResult r;
            if (!rig.sim->readResult(f.getBlockId(), r))
                return false;
            Shot shot;
            shot.picture = QByteArray(static_cast<const char*>(f.getImage()), int(f.getImageSize()));
            shot.at = f.getImage();
            shot.blockId = f.getBlockId();
            for (const auto* list : {&r.bar, &r.matrix})
                for (const Sim::SReadCode& c : *list) {
                    shot.reads += QString::fromStdString(c.text);
                    for (const auto& p : c.corners)
                        shot.reads += QStringLiteral(" %1:%2").arg(p.first).arg(p.second);
                }
            out.push_back(shot);
        }
        return true;
    };
    QByteArray firstRecorded;
    for (const char* exposure : {"1000", "1400"}) {
        QVERIFY(replaying.set("ExposureTime", exposure));
        std::vector<Shot> shots;
        // The frame after a change may have been set up before it.
        QVERIFY(take(replaying, 1, shots));
        shots.clear();
        // Three rounds of 3 frames: the first is the recording, the next two must repeat it. Each
        // frame is compared with the one 3 places earlier, so it does not matter at which of the
        // kept frames the round begins.
        QVERIFY(take(replaying, 3 * kept, shots));
        int reads = 0;
        for (int k = 0; k < 3 * kept; ++k) {
            reads += !shots[k].reads.isEmpty();
            // Block ids go on rising while pictures repeat, so a replayed frame can still be told
            // from its original and its read can be looked up.
            if (k > 0)
                QVERIFY(shots[k].blockId > shots[k - 1].blockId);
            // Compares 0 with 1, 1 with 2 and 2 with 0, so all three pictures differ. On a
            // conveyor standing still the repeat check would pass without any replay.
            if (k < kept) {
                QVERIFY2(shots[k].picture != shots[(k + 1) % kept].picture, "the conveyor moved while recording");
                continue;
            }
            QVERIFY2(shots[k].picture == shots[k - kept].picture, qPrintable(QStringLiteral("frame %1").arg(k)));
            QCOMPARE(shots[k].reads, shots[k - kept].reads);
            // The shared address is demanded from the third round on, between one replay and the
            // next. The first replay is not required to lie where the recorded frame was.
            if (k >= 2 * kept)
                QCOMPARE(shots[k].at, shots[k - kept].at); // one picture, shared
        }
        QVERIFY(reads > 0);
        // The first exposure leaves its first picture here. Under the second one the picture must
        // differ, otherwise the old recording would still be playing.
        if (firstRecorded.isEmpty())
            firstRecorded = shots[0].picture;
        else
            QVERIFY2(shots[0].picture != firstRecorded, "recorded afresh after the exposure changed");
    }
    // Six frames without replay, where 3, 4 and 5 must differ from 0, 1 and 2. This is the same
    // distance at which the replaying reader has to repeat.
    std::vector<Shot> shots;
    QVERIFY(take(plain, 2 * kept, shots));
    for (int k = kept; k < 2 * kept; ++k)
        QVERIFY(shots[k].picture != shots[k - kept].picture);
}

#include "tst_ostrakam_reader.moc"

