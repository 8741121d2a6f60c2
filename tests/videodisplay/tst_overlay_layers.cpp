// Overlays of a video pane, read back from the composed picture of a display
// surface: code outlines and texts, code regions, registered layers and the
// crosshair, with the record's scale and the adapter's switches.
#include "VideoTestUtil.h"

#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/Preferences.h"

#include <QtTest>

using namespace videotest;

namespace {

// Colour of decoded codes and of code regions with status 3; undecoded codes use red.
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

// Records what the adapter asks of a registered layer.
class RecordingLayer : public CDisplayLayer {
public:
    void setScale(float sx, float sy) override
    {
        scaleX = sx;
        scaleY = sy;
    }
    // Stores what it was called with and paints nothing, so a layer leaves no pixels that could
    // disturb the colour checks.
    void draw(CVideoDisplayForm* surface, void*, void*, CQtHybridFramePtr, bool text) override
    {
        ++draws;
        lastSurface = surface;
        showText = text;
        order.push_back(this);
    }
    // Shared by all recording layers, so that the order between layers can be read. It gets one
    // entry per draw call and keeps its entries across tests until someone clears it.
    static std::vector<RecordingLayer*> order;
    float scaleX = 0, scaleY = 0;
    int draws = 0;
    CVideoDisplayForm* lastSurface = nullptr;
    bool showText = false;
};
std::vector<RecordingLayer*> RecordingLayer::order;

} // namespace

// Most tests put a record on a grey frame, render it on a Surface and look for colours around
// points given in shown frame pixels, which toWidget converts. The table tests at the top check
// the underlying arithmetic without any rendering.
class TestOverlayLayers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    // Sets the crosshair to pure red, the same value as kRed, so that it can be found by colour.
    // It is also the colour of undecoded codes, so sample points for those must stay clear of the
    // frame's centre.
    void init()
    {
        CConfiguration* c = CConfiguration::instance();
        c->editDisplay()->redCrosshair = 255;
        c->editDisplay()->greenCrosshair = 0;
        c->editDisplay()->blueCrosshair = 0;
    }
    void scaleFactors_data();
    void scaleFactors();
    void textCorner_data();
    void textCorner();
    void crosshairHalfLength_data();
    void crosshairHalfLength();
    void outlinesByDecodedText();
    void shortCodeEndsItsSet();
    void switchesAndUnknownScale_data();
    void switchesAndUnknownScale();
    void regionColours();
    void layersGetScaleInOrder();
    void readerFrameOutlined();
};

void TestOverlayLayers::scaleFactors_data()
{
    QTest::addColumn<QList<int>>("sizes");  // in w, in h, out w, out h
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("shown");
    QTest::newRow("half") << QList<int>{2448, 2048, 1224, 1024} << true << QPoint(1000, 800) << QPoint(500, 400);
    QTest::newRow("same") << QList<int>{640, 480, 640, 480} << true << QPoint(17, 33) << QPoint(17, 33);
    // Both factors are 3, and the division drops the fraction: 299 / 3 gives 99 and 2 / 3 gives 0.
    // Rounding would give 100 and 1.
    QTest::newRow("third truncated") << QList<int>{300, 300, 100, 100} << true << QPoint(299, 2) << QPoint(99, 0);
    QTest::newRow("not reported") << QList<int>{-1, -1, -1, -1} << false << QPoint() << QPoint();
    // An output size of 2 is refused although it is positive, while 3 in the next row is accepted;
    // the two rows fix the limit.
    QTest::newRow("output 2") << QList<int>{640, 480, 2, 480} << false << QPoint() << QPoint();
    QTest::newRow("output 3") << QList<int>{9, 9, 3, 3} << true << QPoint(6, 3) << QPoint(2, 1);
    QTest::newRow("input 0") << QList<int>{0, 480, 640, 480} << false << QPoint() << QPoint();
}

void TestOverlayLayers::scaleFactors()
{
    QFETCH(QList<int>, sizes);
    QFETCH(bool, usable);
    QFETCH(QPoint, point);
    QFETCH(QPoint, shown);
    CChunkDataImageScale s;
    s.m_inWidth = sizes[0];
    s.m_inHeight = sizes[1];
    s.m_outWidth = sizes[2];
    s.m_outHeight = sizes[3];
    float sx = 0, sy = 0;
    QCOMPARE(CDisplayLayerAdapter::scaleOf(s, sx, sy), usable);
    // Without a usable scale the factors have no meaning, so no point is converted.
    if (usable)
        QCOMPARE(CDisplayLayerAdapter::toImage(point.x(), point.y(), sx, sy), shown);
}

void TestOverlayLayers::textCorner_data()
{
    QTest::addColumn<QList<int>>("xy");
    QTest::addColumn<int>("corner");
    // The corner farthest from the origin wins: (100, 50) at index 2 has the squared distance
    // 12500, against 10100 for (100, 10).
    QTest::newRow("box") << QList<int>{10, 10, 100, 10, 100, 50, 10, 50} << 2;
    // Both (30, 40) and (40, 30) have the squared distance 2500, so the earlier index 1 has to
    // stay; a comparison with >= would give 2.
    QTest::newRow("tie keeps earlier") << QList<int>{0, 0, 30, 40, 40, 30, 0, 0} << 1;
    QTest::newRow("first farthest") << QList<int>{900, 900, 1, 1, 2, 2, 3, 3} << 0;
    // 60000 squared is 3600000000, beyond a signed 32-bit integer, so the distance has to be
    // computed in a wider type. The third corner wins by one pixel.
    QTest::newRow("large values") << QList<int>{60000, 0, 0, 60000, 60001, 0, 0, 0} << 2;
}

void TestOverlayLayers::textCorner()
{
    QFETCH(QList<int>, xy);
    QFETCH(int, corner);
    SCodeResult code;
    // The list holds x and y in turn, so eight numbers make four corners.
    for (int i = 0; i < 8; i += 2)
        code.corners.push_back({xy[i], xy[i + 1]});
    QCOMPARE(CDisplayLayerAdapter::textCorner(code), corner);
}

void TestOverlayLayers::crosshairHalfLength_data()
{
    QTest::addColumn<uint>("w");
    QTest::addColumn<uint>("h");
    QTest::addColumn<int>("half");
    // The expected value fits a twenty-fifth of the width, rounded down: 2448 / 25 gives 97, and
    // 1280 / 25 in the last row gives 51.
    QTest::newRow("2448x2048") << 2448u << 2048u << 97;
    // 10 / 25 would round down to 0, but a length of at least 1 is expected.
    QTest::newRow("10x10") << 10u << 10u << 1;
    // 1000 / 25 would be 40, far more than a frame 4 pixels high can hold; the expected 2 is half
    // the height.
    QTest::newRow("wide strip") << 1000u << 4u << 2;
    QTest::newRow("1280x1024") << 1280u << 1024u << 51;
}

void TestOverlayLayers::crosshairHalfLength()
{
    QFETCH(uint, w);
    QFETCH(uint, h);
    QFETCH(int, half);
    QCOMPARE(CCrossLayer::halfLength(w, h), half);
}

void TestOverlayLayers::outlinesByDecodedText()
{
    Surface s;
    // Input and output sizes are equal, so the scale is 1 and the corners below are also positions
    // in the shown frame.
    CFrameChunkData* r = record(400, 300, 400, 300);
    addCode(r->m_barCode, "HELLO", square(40, 120, 80));
    addCode(r->m_qrCode, "", square(240, 120, 80));
    const QImage img = s.render(withRecord(greyFrame(400, 300), r));
    QVERIFY(!img.isNull());
    testsupport::saveScreen(&s.form, QStringLiteral("videodisplay-overlay-codes"));
    // Decoded: green outline; undecoded: red, no text.
    QVERIFY(countNear(img, s.toWidget(QPoint(80, 120)), kGreen) > 0);
    // The samples lie in the middle of edges: the first square runs from (40, 120) to (120, 200),
    // so (80, 120) is on its top edge and (40, 160) on its left one. The second square is sampled
    // at the bottom and the right.
    QVERIFY(countNear(img, s.toWidget(QPoint(40, 160)), kGreen) > 0);
    QCOMPARE(countNear(img, s.toWidget(QPoint(80, 120)), kRed), 0);
    QVERIFY(countNear(img, s.toWidget(QPoint(280, 200)), kRed) > 0);
    QVERIFY(countNear(img, s.toWidget(QPoint(320, 160)), kRed) > 0);
    // The text sits above the farthest corner (120, 200), 40 pixels up: green
    // glyph pixels right of (120, 160), away from the outline.
    auto glyphPixels = [&s](const QImage& picture) {
        int n = 0;
        // The grid starts 6 pixels right of the outline at x = 120. Neighbouring samples can
        // overlap and count a pixel twice, so the sum is good for telling none from some, not as
        // an amount.
        for (int y = 158; y < 182; y += 2)
            for (int x = 126; x < 180; x += 2)
                n += countNear(picture, s.toWidget(QPoint(x, y)), kGreen, 1);
        return n;
    };
    QVERIFY2(glyphPixels(img) > 0, "decoded text not drawn");

    // Text switched off: outline stays, glyphs go.
    s.adapter.textEnabled = false;
    CFrameChunkData* r2 = record(400, 300, 400, 300);
    addCode(r2->m_barCode, "HELLO", square(40, 120, 80));
    const QImage noText = s.render(withRecord(greyFrame(400, 300), r2));
    QVERIFY(countNear(noText, s.toWidget(QPoint(80, 120)), kGreen) > 0);
    // The same grid is empty now while the outline is still there, which also proves that the
    // green counted before came from glyphs.
    QCOMPARE(glyphPixels(noText), 0);
}

void TestOverlayLayers::shortCodeEndsItsSet()
{
    Surface s;
    CFrameChunkData* r = record(400, 300, 400, 300);
    addCode(r->m_barCode, "A", square(20, 20, 60));
    // Three corners instead of four. Drawing of the barcode set stops here, so the complete code
    // "C" after it isn't drawn either, while the separate m_qrCode set is unaffected.
    addCode(r->m_barCode, "B", {{150, 20}, {210, 20}, {210, 80}});
    addCode(r->m_barCode, "C", square(280, 20, 60));
    addCode(r->m_qrCode, "D", square(150, 180, 60));
    // Without texts, green near a sample point can come from an outline alone.
    s.adapter.textEnabled = false;
    const QImage img = s.render(withRecord(greyFrame(400, 300), r));
    QVERIFY(countNear(img, s.toWidget(QPoint(50, 20)), kGreen) > 0);    // first of the set
    QCOMPARE(countNear(img, s.toWidget(QPoint(180, 20)), kGreen), 0);   // three corners
    QCOMPARE(countNear(img, s.toWidget(QPoint(310, 20)), kGreen), 0);   // after it
    QVERIFY(countNear(img, s.toWidget(QPoint(180, 180)), kGreen) > 0);  // the other set
}

void TestOverlayLayers::switchesAndUnknownScale_data()
{
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("outWidth");
    QTest::addColumn<bool>("chunk");
    QTest::addColumn<bool>("cross");
    QTest::addColumn<bool>("codesShown");
    QTest::addColumn<bool>("layerDrawn");
    QTest::newRow("all on") << true << 400 << true << true << true << true;
    // The crosshair needs no record; codes and layers do.
    QTest::newRow("no record, crosshair") << false << 400 << true << true << false << false;
    // An output width of -1 leaves the scale unknown, so nothing with positions from the record
    // can be placed, and registered layers are skipped too.
    QTest::newRow("scale unknown") << true << -1 << true << true << false << false;
    QTest::newRow("output 2") << true << 2 << true << false << false << false;
    // This switch covers the registered layers as well as codes and regions, but not the
    // crosshair.
    QTest::newRow("chunk data off") << true << 400 << false << true << false << false;
    QTest::newRow("crosshair off") << true << 400 << true << false << true << true;
}

void TestOverlayLayers::switchesAndUnknownScale()
{
    QFETCH(bool, withRecord);
    QFETCH(int, outWidth);
    QFETCH(bool, chunk);
    QFETCH(bool, cross);
    QFETCH(bool, codesShown);
    QFETCH(bool, layerDrawn);
    RecordingLayer layer; // outlives the surface, whose display thread draws it until it is gone
    Surface s;
    s.adapter.addLayer(&layer);
    s.adapter.chunkDataEnabled = chunk;
    s.adapter.crosshairEnabled = cross;
    s.adapter.textEnabled = false;
    CQtHybridFramePtr frame = greyFrame(400, 300);
    if (withRecord) {
        CFrameChunkData* r = record(400, 300, outWidth, 300);
        addCode(r->m_barCode, "X", square(40, 40, 60));
        SCodeRegionItem region;
        region.name = "R1";
        // Status 3 is drawn in green, so codesShown can be checked for the code and the region
        // with the same colour.
        region.status = 3;
        region.corners = square(250, 200, 60);
        r->m_codeRegion.m_regions.push_back(region);
        // The local bool withRecord hides the function of that name, so the call has to be
        // qualified.
        frame = ::videotest::withRecord(frame, r);
    }
    const QImage img = s.render(frame);
    QVERIFY(!img.isNull());
    QCOMPARE(countNear(img, s.toWidget(QPoint(70, 40)), kGreen) > 0, codesShown);
    QCOMPARE(countNear(img, s.toWidget(QPoint(280, 200)), kGreen) > 0, codesShown);
    // Tested as drawn or not drawn, since the surface may be painted more than once for a frame.
    QCOMPARE(layer.draws > 0, layerDrawn);
    // Crosshair: 400 x 300 frame, half-length 16, in the configured red.
    QCOMPARE(countNear(img, s.toWidget(QPoint(200 - 10, 150)), kRed, 2) > 0, cross);
    QCOMPARE(countNear(img, s.toWidget(QPoint(200, 150 + 10)), kRed, 2) > 0, cross);
    // 40 pixels from the centre is well past the arm's end at 16, so this stays clear in every
    // row, even with the crosshair on.
    QCOMPARE(countNear(img, s.toWidget(QPoint(200 - 40, 150)), kRed, 2), 0);
}

void TestOverlayLayers::regionColours()
{
    Surface s;
    s.adapter.textEnabled = false;
    // The input is twice the output, so the region corners below are input pixels and appear at
    // half their coordinates.
    CFrameChunkData* r = record(800, 600, 400, 300);
    // 4 and -1 go with the other values to check how the ends of the range are drawn; -1 is
    // expected in the same green as 3.
    const int statuses[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) {
        SCodeRegionItem item;
        item.name = "Region";
        item.status = statuses[i];
        item.corners = square(20 + i * 120, 100, 80);
        r->m_codeRegion.m_regions.push_back(item);
    }
    const QImage img = s.render(withRecord(greyFrame(400, 300), r));
    testsupport::saveScreen(&s.form, QStringLiteral("videodisplay-overlay-regions"));
    // The leading 0 is a filler for status 0, which is checked for an untouched background instead
    // of a colour.
    const QRgb expected[] = {0, qRgb(255, 0, 0), qRgb(255, 255, 0), kGreen, qRgb(128, 128, 0), kGreen};
    for (int i = 0; i < 6; ++i) {
        // Top edge middle, in shown pixels (input is twice the output).
        const QPoint at = s.toWidget(QPoint((20 + i * 120 + 40) / 2, 50));
        if (i == 0) {
            // Radius 2 covers 5 x 5 = 25 pixels, and all of them must still be the frame's grey.
            QCOMPARE(countNear(img, at, qRgb(90, 90, 90), 2), 25);  // nothing drawn over the grey
            continue;
        }
        QVERIFY2(countNear(img, at, expected[i]) > 0, qPrintable(QString("status %1").arg(statuses[i])));
    }
}

void TestOverlayLayers::layersGetScaleInOrder()
{
    RecordingLayer first, second; // outlive the surface, as above
    Surface s;
    // The static list still holds entries from layers of earlier tests. It is cleared before any
    // layer is added, since drawing can append to it from then on.
    RecordingLayer::order.clear();
    s.adapter.addLayer(&first);
    s.adapter.addLayer(&second);
    s.adapter.textEnabled = false;
    // The factors are input divided by output: 1200 / 400 = 3 across and 600 / 300 = 2 down,
    // different so that swapped axes would show.
    QVERIFY(!s.render(withRecord(greyFrame(400, 300), record(1200, 600, 400, 300))).isNull());
    QVERIFY(first.draws >= 1);
    QCOMPARE(first.scaleX, 3.0f);
    QCOMPARE(first.scaleY, 2.0f);
    QCOMPARE(first.lastSurface, &s.form);
    QCOMPARE(first.showText, false);
    // Just the first two entries are compared, because a repeated painting appends further ones.
    QCOMPARE(RecordingLayer::order.at(0), &first);
    QCOMPARE(RecordingLayer::order.at(1), &second);
    // The layers are local variables of this test, so the adapter may forget them but must not
    // delete them.
    s.adapter.clearLayers();
    QVERIFY(s.adapter.layers().empty());
}

void TestOverlayLayers::readerFrameOutlined()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("OVL0001", "127.0.31.1");
    QVERIFY(!key.isEmpty());
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    Surface s(QSize(660, 560));
    s.adapter.textEnabled = false;
    // The first frame whose record holds a decoded code with four corners.
    CQtHybridFramePtr chosen;
    // With the form as context and a queued connection the lambda runs in the form's thread, so
    // chosen is touched by the test's thread alone. Once it is set, later frames are ignored.
    QObject::connect(device.get(), &CRvDevice::newFrame, &s.form, [&](CQtHybridFramePtr frame, bool) {
        if (chosen || !frame)
            return;
        const auto* r = static_cast<const CFrameChunkData*>(frame->getUserData());
        if (!r)
            return;
        // The casts give both sets one pointer type, which the initializer list of the loop needs.
        for (const auto* set : {static_cast<const CChunkDataBarCode*>(&r->m_barCode), static_cast<const CChunkDataBarCode*>(&r->m_qrCode)})
            for (const SCodeResult& c : set->m_codeResults)
                if (!c.codeData.empty() && c.corners.size() == 4)
                    chosen = frame;
    }, Qt::QueuedConnection);
    // Started after the connection is made, so no early frame is missed.
    QVERIFY(device->startStream());
    // Runs the event loop, which delivers the queued frames, until one with a decoded code turns
    // up or 15 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(chosen, 15000);
    device->stopStream();
    const QImage img = s.render(chosen);
    QVERIFY(!img.isNull());
    testsupport::saveScreen(&s.form, QStringLiteral("videodisplay-overlay-reader"));
    Corvan::GenICam::Sim::SReadResult result;
    // Fetches the camera's own reading for the same block id. The picture is thus checked against
    // the source and not against the record it was drawn from.
    QVERIFY(readers.camera(key)->readResult(chosen->getBlockId(), result));
    int corners = 0;
    const auto* r = static_cast<const CFrameChunkData*>(chosen->getUserData());
    float sx = 1, sy = 1;
    QVERIFY(CDisplayLayerAdapter::scaleOf(r->m_imageScale, sx, sy));
    for (const auto* codes : {&result.bar, &result.matrix})
        for (const auto& code : *codes) {
            // Skips what isn't outlined in green: codes without text are drawn red, and those
            // without four corners aren't drawn.
            if (code.text.empty() || code.corners.size() != 4)
                continue;
            for (const auto& p : code.corners) {
                // The camera's corners are in input pixels, so they go through the same toImage
                // conversion as the overlay before being looked up in the picture.
                QVERIFY2(countNear(img, s.toWidget(CDisplayLayerAdapter::toImage(p.first, p.second, sx, sy)), kGreen) > 0,
                         qPrintable(QString("corner %1,%2").arg(p.first).arg(p.second)));
                ++corners;
            }
        }
    // Makes sure that at least one whole code was compared; otherwise the loops could pass without
    // checking anything.
    QVERIFY(corners >= 4);
}

QTEST_MAIN(TestOverlayLayers)
#include "tst_overlay_layers.moc"
