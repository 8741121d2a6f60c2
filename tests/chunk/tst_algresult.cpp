// The per-frame read-result summary made from the record.
#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Results/ChunkDataParser.h"
#include "SmatBuffer.h"

#include <QFile>
#include <QtTest>

namespace {

// Fills only the first and the eighth ISO 15416 pair, the two ends of the range the flattened list
// is checked at. The remaining grades stay at their defaults.
SCodeResult code(const std::string& text)
{
    SCodeResult c;
    c.codeData = text;
    c.codeType = "Code128";
    c.totalScore = "4";
    c.totalGrade = "A";
    c.gradeOk = "OK";
    c.ppm = 1.5;
    c.iso15416[0] = {"4", "A"};
    c.iso15416[7] = {"1", "D"};
    c.corners = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    return c;
}

}  // namespace

// Sends the shared pointer to itself through a signal, so the test can see what arrives after a
// queued delivery.
class Receiver : public QObject {
    Q_OBJECT
public:
    AlgResultSptr last;
signals:
    void sent(AlgResultSptr result, QString key);
public slots:
    void receive(AlgResultSptr result, QString) { last = result; }
};

// Most cases fill a CFrameChunkData by hand, pass it to makeAlgorithmResult and compare the
// summary it returns. Only outSize lets the parsers fill the record, because its expected values
// depend on which of them ran.
class TestAlgResult : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void groupsByStatus_data();
    void groupsByStatus();
    void barcodeGroup();
    void bothSetsOrder();
    void pipelineAndTimestamp();
    void outSize_data();
    void outSize();
    void textsEndAtZeroByte();
    void replacesOutPointer();
    void travelsInQueuedSignal();
};

void TestAlgResult::defaults()
{
    SAlgorithmResult r;
    QVERIFY(r.status.isEmpty());
    QCOMPARE(r.timeStamp, qint64(0));
    QCOMPARE(r.totalCount + r.completeCount + r.partialCount + r.noReadCount, qint64(0));
    QCOMPARE(r.outWidth, qint64(0));
    QVERIFY(r.groups.isEmpty());
}

// Only the exact text "NA" and an empty status suppress a group. A trailing blank or lower case
// makes it an ordinary status, so the comparison neither trims nor folds case.
void TestAlgResult::groupsByStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("groups");
    QTest::newRow("NA") << "NA" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("NA with trailing blank") << "NA " << 1;
    QTest::newRow("na") << "na" << 1;
    QTest::newRow("Complete") << "Complete" << 1;
}

void TestAlgResult::groupsByStatus()
{
    QFETCH(QString, status);
    QFETCH(int, groups);
    CFrameChunkData rec;
    rec.m_barCode.m_status = status.toStdString();
    rec.m_qrCode.m_status = status.toStdString();
    rec.m_pipeline.m_featureMap = {{"PipelineStatus Value", "NoRead"}, {"PipelineTotalCount Value", "9"}};
    AlgResultSptr r;
    QVERIFY(makeAlgorithmResult(r, rec));
    QVERIFY(r);
    // Both code sets carry the same status, so the groups appear in pairs: none or two.
    QCOMPARE(r->groups.size(), 2 * groups);
    // The overall status comes from the pipeline's feature map and stays "NoRead" whatever the two
    // code sets say.
    QCOMPARE(r->status, QString("NoRead"));
    QCOMPARE(r->totalCount, qint64(9));
}

void TestAlgResult::barcodeGroup()
{
    CFrameChunkData rec;
    rec.m_barCode.m_status = "Complete";
    rec.m_barCode.m_detectTime = 15300;
    rec.m_barCode.m_codeResults = {code("A"), code("B")};
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    QCOMPARE(r->groups.size(), 1);
    const SAlgorithmCodeGroup& g = r->groups[0];
    QCOMPARE(g.kindName, QString("Barcode"));
    QCOMPARE(g.status, QString("Complete"));
    QCOMPARE(g.detectTime, 15300);
    QCOMPARE(g.codes.size(), 2);
    for (const SAlgorithmCodeItem& item : g.codes) {
        // The grade lists have a fixed length even where nothing was graded, so they can be
        // indexed without asking which standard applied. The two lists that code() leaves alone
        // still have 26 entries, and those of iso15415 are checked to be empty texts.
        QCOMPARE(item.iso15416.size(), 16);
        QCOMPARE(item.iso15415.size(), 26);
        QCOMPARE(item.iso29158.size(), 26);
        QVERIFY(std::all_of(item.iso15415.begin(), item.iso15415.end(), [](const QString& s) { return s.isEmpty(); }));
    }
    const SAlgorithmCodeItem& a = g.codes[0];
    QCOMPARE(a.codeData, QString("A"));
    QCOMPARE(g.codes[1].codeData, QString("B"));
    QCOMPARE(a.codeType, QString("Code128"));
    QCOMPARE(a.totalScore, QString("4"));
    QCOMPARE(a.totalGrade, QString("A"));
    QCOMPARE(a.gradeOk, QString("OK"));
    QCOMPARE(a.ppm, 1.5);
    QCOMPARE(a.iso15416[0], QString("4"));
    QCOMPARE(a.iso15416[1], QString("A"));
    // Pairs are flattened as value, then grade: pair k lands at 2k and 2k + 1, so pair 7 is found
    // at 14 and 15.
    QCOMPARE(a.iso15416[14], QString("1"));
    QCOMPARE(a.iso15416[15], QString("D"));
}

// The matrix set is filled first and is the only one with codes, yet the barcode group comes
// first: the order is fixed and does not follow the content. A status alone is enough for a group,
// even without codes.
void TestAlgResult::bothSetsOrder()
{
    CFrameChunkData rec;
    rec.m_qrCode.m_status = "Partial";
    rec.m_barCode.m_status = "Complete";
    rec.m_qrCode.m_codeResults = {code("Q")};
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    QCOMPARE(r->groups.size(), 2);
    QCOMPARE(r->groups[0].kindName, QString("Barcode"));
    QCOMPARE(r->groups[1].kindName, QString("Matrix Code"));
    QCOMPARE(r->groups[1].codes.size(), 1);
}

void TestAlgResult::pipelineAndTimestamp()
{
    CFrameChunkData rec;
    // The map holds texts; the counts become numbers only when the summary is made.
    rec.m_pipeline.m_featureMap = {{"PipelineStatus Value", "Complete"}, {"PipelineTotalCount Value", "12"},
                                   {"PipelineCompleteCount Value", "10"}, {"PipelinePartialCount Value", "1"},
                                   {"PipelineNoReadCount Value", "1"}};
    rec.m_timeStamp = 1700000000123ull;
    rec.m_barCode.m_status = "NA";
    rec.m_qrCode.m_status = "NA";
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    QCOMPARE(r->status, QString("Complete"));
    QCOMPARE(r->totalCount, qint64(12));
    QCOMPARE(r->completeCount, qint64(10));
    QCOMPARE(r->partialCount, qint64(1));
    QCOMPARE(r->noReadCount, qint64(1));
    QCOMPARE(r->timeStamp, qint64(1700000000123ll));
    QVERIFY(r->groups.isEmpty());
    // The test never set this field, so making the summary writes to the record. A caller must not
    // treat the record as unchanged afterwards.
    QCOMPARE(rec.m_pipeline.m_totalCount, uint64_t(12));  // the lazy getters stored their values
}

// The "not given" size differs by source: a record from chunk features reports -1, one from JSON
// reports 0. Code that reads the size has to expect both.
void TestAlgResult::outSize_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("chunk features, no scale chunk") << false << qint64(-1);
    QTest::newRow("JSON, no scale field") << true << qint64(0);
}

void TestAlgResult::outSize()
{
    QFETCH(bool, json);
    QFETCH(qint64, expected);
    CFrameChunkData rec;
    if (json) {
        // A buffer with a single part of type 2: 24 bytes of header and one 64-byte descriptor, so
        // the JSON starts at offset 88. It is kept in a named variable because the parser gets a
        // bare pointer into it.
        const QByteArray buf = makeSmat({{2, QByteArray("{\"ChunkPipelineJson\":{\"value\":{}}}")}});
        QVERIFY(ChunkParse::parseJsonChunkData(reinterpret_cast<const uint8_t*>(buf.constData()),
                                               size_t(buf.size()), ChunkParse::SParseSettings(), &rec));
    } else {
        ChunkParse::SChunk pipeline;
        pipeline.id = ChunkParse::CHUNK_ID_PIPELINE;
        pipeline.texts = {"PipelineStatus Value:Complete"};
        QVERIFY(ChunkParse::parseChunkData({pipeline}, ChunkParse::SParseSettings(), &rec));
    }
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    QCOMPARE(r->outWidth, expected);
    QCOMPARE(r->outHeight, expected);
}

void TestAlgResult::textsEndAtZeroByte()
{
    CFrameChunkData rec;
    // The length has to be given: built from the literal alone, the string would end at the zero
    // byte and the case would test nothing. Four letters, the zero and four more make 9.
    rec.m_barCode.m_status = std::string("Comp\0lete", 9);
    SCodeResult c = code("");
    c.codeData = std::string("AB\0CD", 5);
    // Two bytes that form one character in UTF-8; a Latin-1 conversion would give two characters
    // instead.
    c.codeType = "\xc3\xa9";
    rec.m_barCode.m_codeResults = {c};
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    QCOMPARE(r->groups[0].status, QString("Comp"));
    QCOMPARE(r->groups[0].codes[0].codeData, QString("AB"));
    QCOMPARE(r->groups[0].codes[0].codeType, QString::fromUtf8("\xc3\xa9"));
}

void TestAlgResult::replacesOutPointer()
{
    CFrameChunkData rec;
    AlgResultSptr old = std::make_shared<SAlgorithmResult>();
    old->status = "old";
    // The weak pointer watches the old summary without keeping it alive. After old.reset() only
    // `out` owns it, so its expiry shows that the call let go of it instead of refilling the same
    // object.
    std::weak_ptr<SAlgorithmResult> watch = old;
    AlgResultSptr out = old;
    old.reset();
    QVERIFY(makeAlgorithmResult(out, rec));
    QVERIFY(watch.expired());
    QVERIFY(out->status.isEmpty());
}

void TestAlgResult::travelsInQueuedSignal()
{
    // A queued connection stores its arguments until delivery and needs their types registered
    // with Qt; an unregistered one would be dropped with a warning.
    QVERIFY(QMetaType::type("AlgResultSptr") != QMetaType::UnknownType);
    Receiver receiver;
    connect(&receiver, &Receiver::sent, &receiver, &Receiver::receive, Qt::QueuedConnection);
    CFrameChunkData rec;
    rec.m_barCode.m_status = "Complete";
    AlgResultSptr r;
    makeAlgorithmResult(r, rec);
    emit receiver.sent(r, "cam");
    // Emitting only posts an event. This macro runs the event loop until the slot has been called
    // or its time is up.
    QTRY_VERIFY(receiver.last != nullptr);
    // The same address shows that the summary itself is shared, not copied. Whoever receives it
    // sees later changes made through another pointer.
    QCOMPARE(receiver.last.get(), r.get());
}

QTEST_GUILESS_MAIN(TestAlgResult)
#include "tst_algresult.moc"
