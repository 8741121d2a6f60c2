// The shared per-frame record: defaults, lazy pipeline getters, joinCodeData, copies.
#include "FrameChunkData.h"

#include <QtTest>

// Tests the record without any parser: the maps and members are filled by hand, so a failure here
// points to the record's own code.
class TestChunkRecord : public QObject {
    Q_OBJECT
private slots:
    void newRecordDefaults();
    void lazyCounter_data();
    void lazyCounter();
    void lazyGettersAllKeys();
    void triggerTimestamp_data();
    void triggerTimestamp();
    void statusFromMap();
    void joinCodeData_data();
    void joinCodeData();
    void copyIsDeep();
};

// The chunk parsers write only what a frame contains, so these defaults are what a user of the
// record sees for anything the camera did not send.
void TestChunkRecord::newRecordDefaults()
{
    CFrameChunkData rec;
    QCOMPARE(rec.m_timeStamp, uint64_t(0));
    QCOMPARE(rec.m_imageScale.m_inWidth, -1);
    QCOMPARE(rec.m_imageScale.m_inHeight, -1);
    QCOMPARE(rec.m_imageScale.getOutSize(), std::make_pair(int32_t(-1), int32_t(-1)));
    // With an empty map the getters have nothing to look up and return the member's 0.
    QCOMPARE(rec.m_pipeline.getTotalCount(), uint64_t(0));
    QCOMPARE(rec.m_pipeline.getNoReadCount(), uint64_t(0));
    QCOMPARE(rec.m_pipeline.getTriggerTimestamp(), uint64_t(0));
    QVERIFY(rec.m_pipeline.getStatus().empty());
    QVERIFY(rec.m_barCode.getStatus().empty());
    QVERIFY(rec.m_qrCode.getStatus().empty());
    QVERIFY(rec.m_barCode.m_codeResults.empty());
    QVERIFY(rec.m_qrCode.m_codeResults.empty());
    QVERIFY(rec.m_codeRegion.m_regions.empty());
    QCOMPARE(rec.m_codeRegion.m_regionNum, 0);
    QCOMPARE(rec.m_barCode.getKindName(), std::string("Barcode"));
    QCOMPARE(rec.m_qrCode.getKindName(), std::string("Matrix Code"));
    // Through the base class too (the algorithm summary calls it that way).
    const CChunkDataBarCode& asBase = rec.m_qrCode;
    // The call goes through a reference to the base class, so it gives "Matrix Code" only if
    // getKindName() is virtual.
    QCOMPARE(asBase.getKindName(), std::string("Matrix Code"));
    QCOMPARE(rec.m_barCode.m_iso15416Enable, int64_t(0));
    QCOMPARE(rec.m_qrCode.m_iso15415Enable, int64_t(0));
    QCOMPARE(rec.m_qrCode.m_iso29158Enable, int64_t(0));
    SCodeResult code;
    QCOMPARE(code.ppm, 0.0);
    QVERIFY(code.iso29158[12].score.empty());
}

// The getter reads the map only while the member is still 0, and what it finds becomes the member.
// The rows cover the number format and both cases in which the map isn't used.
void TestChunkRecord::lazyCounter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<quint64>("member");
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("text 12") << "12" << quint64(0) << true << quint64(12);
    // Blanks in front are skipped and reading ends at the first character that isn't a digit, so "
    // 42abc" gives 42. A text without digits gives 0, not an error.
    QTest::newRow("leading blanks") << "  42abc" << quint64(0) << true << quint64(42);
    QTest::newRow("no digits") << "abc" << quint64(0) << true << quint64(0);
    // The largest 64-bit value, which a conversion through a signed type would not keep.
    QTest::newRow("64-bit") << "18446744073709551615" << quint64(0) << true << quint64(18446744073709551615ull);
    // A member that is not 0 wins over the map: 5 stays, although the map says 12.
    QTest::newRow("member already set") << "12" << quint64(5) << true << quint64(5);
    QTest::newRow("empty map") << "12" << quint64(0) << false << quint64(0);
}

void TestChunkRecord::lazyCounter()
{
    QFETCH(QString, value);
    QFETCH(quint64, member);
    QFETCH(bool, withMap);
    QFETCH(quint64, expected);
    CChunkDataPipeline p;
    p.m_totalCount = member;
    if (withMap)
        p.m_featureMap["PipelineTotalCount Value"] = value.toStdString();
    QCOMPARE(quint64(p.getTotalCount()), expected);
    // Reads the member directly to show that the first call stored its result; the call after it
    // must return the same from there.
    QCOMPARE(quint64(p.m_totalCount), expected);  // stored
    QCOMPARE(quint64(p.getTotalCount()), expected);
}

void TestChunkRecord::lazyGettersAllKeys()
{
    CChunkDataPipeline p;
    // Each key has its own number, so a getter that looks up a neighbour's key returns a wrong
    // value and not by chance the right one.
    p.m_featureMap = {{"PipelineTotalCount Value", "1"},    {"PipelineCompleteCount Value", "2"},
                      {"PipelinePartialCount Value", "3"},  {"PipelineNoReadCount Value", "4"},
                      {"PipelineResultFrmId Value", "5"},   {"PipelineResultGrpId Value", "6"},
                      {"Unrelated Value", "7"}};
    QCOMPARE(p.getTotalCount(), uint64_t(1));
    QCOMPARE(p.getCompleteCount(), uint64_t(2));
    QCOMPARE(p.getPartialCount(), uint64_t(3));
    QCOMPARE(p.getNoReadCount(), uint64_t(4));
    QCOMPARE(p.getResultFrmId(), uint64_t(5));
    QCOMPARE(p.getResultGrpId(), uint64_t(6));
    // An absent key leaves the member 0.
    CChunkDataPipeline q;
    q.m_featureMap = {{"Unrelated Value", "7"}};
    QCOMPARE(q.getCompleteCount(), uint64_t(0));
}

// The two 32-bit halves are joined as high * 2^32 + low and then divided by 1000, dropping the
// rest. For "both" this is 12884901887 / 1000 = 12884901.
void TestChunkRecord::triggerTimestamp_data()
{
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<quint64>("expected");
    // A null QString means that the key is left out of the map, which is not the same as an empty
    // text. 1500 / 1000 gives 1.
    QTest::newRow("low 1500 only") << "1500" << QString() << quint64(1);
    QTest::newRow("high 1") << "0" << "1" << quint64((1ull << 32) / 1000);
    QTest::newRow("both") << "4294967295" << "2" << quint64(((2ull << 32) | 0xFFFFFFFFull) / 1000);
    QTest::newRow("neither") << QString() << QString() << quint64(0);
}

void TestChunkRecord::triggerTimestamp()
{
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(quint64, expected);
    CChunkDataPipeline p;
    // An unrelated entry keeps the map from being empty, so the row "neither" tests absent keys
    // and not an empty map.
    p.m_featureMap["PipelineStatus Value"] = "x";
    if (!low.isNull())
        p.m_featureMap["PipelineTriggerTsLow Value"] = low.toStdString();
    if (!high.isNull())
        p.m_featureMap["PipelineTriggerTsHigh Value"] = high.toStdString();
    QCOMPARE(quint64(p.getTriggerTimestamp()), expected);
    // A second call must not divide the stored result by 1000 again.
    QCOMPARE(quint64(p.getTriggerTimestamp()), expected);
}

// The status can come from two sources: from the map, after which it is stored in the member, or
// from the member itself when the map has no entry.
void TestChunkRecord::statusFromMap()
{
    CChunkDataPipeline p;
    p.m_featureMap["PipelineStatus Value"] = "Complete";
    QCOMPARE(p.getStatus(), std::string("Complete"));
    QCOMPARE(p.m_status, std::string("Complete"));
    CChunkDataPipeline json;
    json.m_status = "Partial";  // a JSON parse writes the member; the map stays empty
    QCOMPARE(json.getStatus(), std::string("Partial"));
}

void TestChunkRecord::joinCodeData_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three") << QStringList{"A", "B", "C"} << ";" << "A;B;C";
    QTest::newRow("one") << QStringList{"A"} << ";" << "A";
    QTest::newRow("none") << QStringList{} << ";" << "";
    // An empty text keeps its place between two separators, so the position in the joined text
    // still tells which code it was.
    QTest::newRow("empty middle") << QStringList{"A", "", "C"} << ", " << "A, , C";
}

void TestChunkRecord::joinCodeData()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // Uses the QR set, although joinCodeData() works on the results that bar code and QR sets both
    // have.
    CChunkDataQRCode set;
    for (const QString& t : texts) {
        SCodeResult c;
        c.codeData = t.toStdString();
        set.m_codeResults.push_back(c);
    }
    QCOMPARE(QString::fromStdString(set.joinCodeData(separator.toStdString())), expected);
}

// Each kind of nested data is changed in the copy: a text, a corner, a grade and the map. The
// source must keep its values, so that one user of a frame can't alter another's.
void TestChunkRecord::copyIsDeep()
{
    CFrameChunkData src;
    for (int i = 0; i < 2; ++i) {
        SCodeResult c;
        c.codeData = "code" + std::to_string(i);
        c.corners = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
        c.iso15415[3] = {"90", "A"};
        src.m_qrCode.m_codeResults.push_back(c);
    }
    src.m_qrCode.m_status = "Complete";
    src.m_pipeline.m_featureMap["PipelineStatus Value"] = "Complete";

    CFrameChunkData copy = src;
    QCOMPARE(copy.m_qrCode.m_codeResults.size(), size_t(2));
    QCOMPARE(copy.m_qrCode.m_codeResults[1].codeData, std::string("code1"));
    QVERIFY(copy.m_qrCode.m_codeResults[0].corners == src.m_qrCode.m_codeResults[0].corners);
    QVERIFY(copy.m_qrCode.m_codeResults[0].iso15415 == src.m_qrCode.m_codeResults[0].iso15415);
    // The copied set is still a QR set and was not reduced to its base class.
    QCOMPARE(copy.m_qrCode.getKindName(), std::string("Matrix Code"));

    copy.m_qrCode.m_codeResults[0].codeData = "changed";
    copy.m_qrCode.m_codeResults[0].corners[0].x = 99;
    copy.m_qrCode.m_codeResults[0].iso15415[3].grade = "F";
    // The source has not stored its pipeline status yet. getStatus() at the end has to find it in
    // the source's own map, so it would come back empty if the two records shared one.
    copy.m_pipeline.m_featureMap.clear();
    QCOMPARE(src.m_qrCode.m_codeResults[0].codeData, std::string("code0"));
    QCOMPARE(src.m_qrCode.m_codeResults[0].corners[0].x, 1);
    QCOMPARE(src.m_qrCode.m_codeResults[0].iso15415[3].grade, std::string("A"));
    QCOMPARE(src.m_pipeline.getStatus(), std::string("Complete"));
}

// No application object is created; these tests need neither an event loop nor timers.
QTEST_APPLESS_MAIN(TestChunkRecord)
#include "tst_chunkrecord.moc"
