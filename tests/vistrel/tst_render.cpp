// Renderer over the Plavet stand-in: coordinate mapping, crop, formats, row
// stride, draw callback and the composed picture.
#include "DisplayTestUtil.h"
#include "Plavet/Gdi.h"
#include "Plavet/Plavet.h"
#include "Render.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The widget is declared first, so it exists when PlWindow takes its address and is destroyed
// after it. handle() is the same address the draw callback later reports as hWnd.
struct Surface {
    QWidget widget;
    std::unique_ptr<PlWindow> window;
    explicit Surface(int w, int h) : window(new PlWindow(&widget)) { window->setSize(QSize(w, h)); }
    void* handle() { return window.get(); }
    QImage picture() { return window->takePicture(nullptr); }
};

// Holds what the latest callback delivered, with calls counting all of them. Tests pass the log
// itself as user, so it must stay alive while frames are rendered.
struct CallbackLog {
    int calls = 0;
    void* user = nullptr;
    void* hWnd = nullptr;
    CQtHybridFramePtr frame;
    CRender* render = nullptr;
    std::function<void(void*, void*)> draw;
};

// user must point to a CallbackLog, as the cast is unchecked. hDC is only handed on to draw, not
// stored; the frame is kept for a later comparison.
void logCallback(void* hWnd, void* hDC, void* user, CQtHybridFramePtr frame)
{
    auto* log = static_cast<CallbackLog*>(user);
    ++log->calls;
    log->user = user;
    log->hWnd = hWnd;
    log->frame = frame;
    if (log->draw)
        log->draw(hWnd, hDC);
}

}  // namespace

// QtTest runs the private slots in this order and feeds a test from the slot of the same name plus
// _data, if there is one. Tests build their own renderers and surfaces, so none depends on the
// state another left.
class TestRender : public QObject {
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void emptyDisplayRectSkipsOverlays();
    void colorRefOrder();
    void openRefusals();
    void displayFailures();
    void composesMonoScaled();
    void composesBgrInOrder();
    void rowStrideFromDataSize();
    void initialDisplayRectShowsFirstPixel();
    void invertedDisplayRectShowsWholeImage();
    void cropSelectsRegion();
    void callbackGetsFrameAndUserAndDraws();
    void callbackReplacedTogetherWithUser();
    void emptySignals();
    void textSize();
    void textFitsTheWindow_data();
    void textFitsTheWindow();
};

void TestRender::mapping_data()
{
    QTest::addColumn<int>("winW");
    QTest::addColumn<int>("winH");
    QTest::addColumn<QRect>("disp");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<int>("mx");
    QTest::addColumn<int>("my");
    // The expected values fit (x - left) * window width / crop width, cut to an integer, with one
    // added to the window width when inclusive is set. The crop is 3 pixels wide because QRect
    // counts both corners: 2 * 1000 / 3 = 666 here and 2 * 1001 / 3 = 667 in the next row.
    QTest::newRow("line uses right-left") << 1000 << 300 << QRect(QPoint(0, 0), QPoint(2, 2)) << 2 << 0 << false
                                          << 666 << 0;
    QTest::newRow("frame uses right-left+1") << 1000 << 300 << QRect(QPoint(0, 0), QPoint(2, 2)) << 2 << 0 << true
                                             << 667 << 0;
    QTest::newRow("offset crop") << 400 << 200 << QRect(QPoint(100, 50), QPoint(299, 149)) << 150 << 100 << false
                                 << 100 << 100;
    // Points outside the crop are mapped, not refused: (90 - 100) * 400 / 200 = -20 and (40 - 50)
    // * 200 / 100 = -20.
    QTest::newRow("left of crop is negative") << 400 << 200 << QRect(QPoint(100, 50), QPoint(299, 149)) << 90 << 40
                                              << false << -20 << -20;
}

void TestRender::mapping()
{
    QFETCH(int, winW);
    QFETCH(int, winH);
    QFETCH(QRect, disp);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, inclusive);
    QFETCH(int, mx);
    QFETCH(int, my);
    // The renderer is never opened here: mapPoint has to work from the window handle and the
    // display rectangle alone.
    Surface s(winW, winH);
    CRender r;
    r.setDisplayRect(disp);
    int ox = -1, oy = -1;
    QVERIFY(r.mapPoint(s.handle(), x, y, inclusive, ox, oy));
    QCOMPARE(ox, mx);
    QCOMPARE(oy, my);
}

// With an empty display rectangle mapPoint fails, yet the frame is still rendered and the callback
// still runs. The overlay calls must then draw nothing, so the black frame stays black in every
// pixel.
void TestRender::emptyDisplayRectSkipsOverlays()
{
    Surface s(100, 100);
    CRender r;
    QVERIFY(r.open(s.handle(), 10, 10));
    // Both corners count, so the width and the height are 2 - 5 + 1 = -2.
    r.setDisplayRect(QRect(QPoint(5, 5), QPoint(2, 2)));  // right below left
    int ox, oy;
    QVERIFY(!r.mapPoint(s.handle(), 1, 1, true, ox, oy));
    CallbackLog log;
    log.draw = [&r](void* w, void* dc) {
        r.drawLine(w, dc, 0, 0, 9, 9, Qt::red);
        r.drawFrameRect(w, dc, 0, 0, 9, 9, Qt::red);
        r.drawEllipse(w, dc, 0, 0, 9, 9, Qt::red);
        r.drawText(w, dc, 0, 0, "x", Qt::red);
    };
    r.setDrawCallback(&logCallback, &log);
    QVERIFY(r.renderFrame(disptest::flat(10, 10, 0)));
    QCOMPARE(log.calls, 1);
    const QImage p = s.picture();
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            QCOMPARE(p.pixel(x, y), qRgb(0, 0, 0));
}

void TestRender::colorRefOrder()
{
    QCOMPARE(CRender::colorRef(QColor(0x12, 0x34, 0x56)), 0x00563412u);
}

// The refusals come first and on the same renderer, so the later valid open also shows that a
// failed one leaves nothing behind that blocks it.
void TestRender::openRefusals()
{
    Surface s(50, 50);
    CRender r;
    QVERIFY(!r.open(nullptr, 10, 10));
    QVERIFY(!r.open(s.handle(), 0, 10));
    QVERIFY(!r.open(s.handle(), 10, -1));
    int notAWindow = 0;
    QVERIFY(!r.open(&notAWindow, 10, 10));  // Plavet refuses an unknown window
    QVERIFY(!r.isOpen());
    QVERIFY(r.open(s.handle(), 16, 16));
    QVERIFY(!r.open(s.handle(), 16, 16));  // already open
}

void TestRender::displayFailures()
{
    Surface s(50, 50);
    CRender r;
    const unsigned char byte = 0;
    QVERIFY(!r.display(nullptr, 0, 0, 0, 0));  // closed
    QVERIFY(r.open(s.handle(), 16, 16));
    QVERIFY(!r.display(nullptr, 1, 1, 1, int(PixelFormat::Mono8)));
    QVERIFY(!r.display(&byte, 0, 1, 1, int(PixelFormat::Mono8)));
    QVERIFY(!r.display(&byte, 1, 0, 1, int(PixelFormat::Mono8)));
    QVERIFY(!r.display(&byte, 1, 1, 0, int(PixelFormat::Mono8)));
    QVERIFY(r.display(&byte, 1, 1, 1, int(PixelFormat::Mono8)));
    // Rows shorter than the width: Plavet refuses, the frame stays current.
    r.setDisplayRect(QRect(0, 0, 8, 8));
    QVERIFY(r.renderFrame(disptest::flat(8, 8)));
    const unsigned char row[3] = {1, 2, 3};
    // Three BGR pixels need 9 bytes a row, but this buffer holds only 3.
    QVERIFY(!r.display(row, 3, 3, 1, int(PixelFormat::BGR8Packed)));
    // A crop wholly outside the image is refused; the current frame survives.
    r.setDisplayRect(QRect(100, 100, 5, 5));
    // This is a new frame, so the last comparison shows that renderFrame makes a frame current
    // even when drawing it is refused.
    auto frame = disptest::flat(8, 8);
    QVERIFY(!r.renderFrame(frame));
    QCOMPARE(r.currentFrame(), frame);
}

// The window is twice the image in both directions, and each image pixel must become a plain 2 x 2
// block without blending. Window pixel (5, 3) comes from image pixel (2, 1): 10 * 2 + 100 * 1 =
// 120. The largest value, 130, still fits a byte.
void TestRender::composesMonoScaled()
{
    Surface s(8, 4);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(0, 0, 4, 2));
    QVERIFY(r.renderFrame(disptest::mono(4, 2, [](int x, int y) { return uint8_t(10 * x + 100 * y); })));
    const QImage p = s.picture();
    QCOMPARE(p.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const int v = 10 * (x / 2) + 100 * (y / 2);
            QCOMPARE(p.pixel(x, y), qRgb(v, v, v));
        }
}

void TestRender::composesBgrInOrder()
{
    Surface s(2, 1);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(0, 0, 2, 1));
    // The generator gives 0xRRGGBB. A pure blue pixel and one with three different bytes expose a
    // swap of channels.
    QVERIFY(r.renderFrame(disptest::bgr(2, 1, [](int x, int) { return x == 0 ? 0x0000FFu : 0x123456u; })));
    const QImage p = s.picture();
    QCOMPARE(p.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(p.pixel(1, 0), qRgb(0x12, 0x34, 0x56));
}

void TestRender::rowStrideFromDataSize()
{
    // Width 3: the converted Mono8 rows are padded to 4 bytes.
    auto frame = disptest::mono(3, 3, [](int x, int y) { return uint8_t(1 + x + 3 * y); });
    // Three rows of 4 bytes. With a stride of 3, row 1 would start on the padding byte at offset 3
    // instead of its first value, 4, at offset 4.
    QCOMPARE(frame->getConvertedDataSize(), 12u);
    Surface s(3, 3);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(0, 0, 3, 3));
    QVERIFY(r.renderFrame(frame));
    const QImage p = s.picture();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(qRed(p.pixel(x, y)), 1 + x + 3 * y);
}

void TestRender::initialDisplayRectShowsFirstPixel()
{
    Surface s(4, 4);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    // Equal corners make a QRect of 1 x 1, not an empty one, so without setDisplayRect a single
    // image pixel is stretched over the whole window.
    QCOMPARE(r.displayRect(), QRect(QPoint(0, 0), QPoint(0, 0)));  // crop record 0, 0, 1, 1
    QVERIFY(r.renderFrame(disptest::mono(4, 4, [](int x, int y) { return uint8_t(x == 0 && y == 0 ? 200 : 7); })));
    const QImage p = s.picture();
    QCOMPARE(p.pixel(3, 3), qRgb(200, 200, 200));
}

void TestRender::invertedDisplayRectShowsWholeImage()
{
    Surface s(4, 1);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    // The width is 1 - 3 + 1 = -1. Image and window are both 4 x 1, so the uncropped picture shows
    // 0, 50, 100 and 150 unscaled.
    r.setDisplayRect(QRect(QPoint(3, 0), QPoint(1, 0)));  // no crop record at all
    QVERIFY(r.renderFrame(disptest::mono(4, 1, [](int x, int) { return uint8_t(50 * x); })));
    const QImage p = s.picture();
    for (int x = 0; x < 4; ++x)
        QCOMPARE(qRed(p.pixel(x, 0)), 50 * x);
}

void TestRender::cropSelectsRegion()
{
    Surface s(2, 2);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    // Columns 2 to 3 and rows 1 to 2, shown one to one. Window pixel (1, 0) is image pixel (3, 1):
    // 10 * 3 + 1 = 31.
    r.setDisplayRect(QRect(QPoint(2, 1), QPoint(3, 2)));
    QVERIFY(r.renderFrame(disptest::mono(6, 4, [](int x, int y) { return uint8_t(10 * x + y); })));
    const QImage p = s.picture();
    QCOMPARE(qRed(p.pixel(0, 0)), 21);
    QCOMPARE(qRed(p.pixel(1, 0)), 31);
    QCOMPARE(qRed(p.pixel(0, 1)), 22);
    QCOMPARE(qRed(p.pixel(1, 1)), 32);
}

void TestRender::callbackGetsFrameAndUserAndDraws()
{
    Surface s(100, 100);
    CRender r;
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(0, 0, 10, 10));  // 10 surface pixels per image pixel
    r.setLineWidth(1);
    CallbackLog log;
    log.draw = [&r](void* w, void* dc) {
        // The corners name whole image pixels: a frame from 2 to 3 covers both, so its far edge is
        // where pixel 4 starts, 4 * 101 / 10 = 40.
        r.drawFrameRect(w, dc, 2, 2, 3, 3, QColor(255, 0, 0));
        r.drawLine(w, dc, 0, 8, 9, 8, QColor(0, 255, 0));
    };
    r.setDrawCallback(&logCallback, &log);
    auto frame = disptest::flat(10, 10, 0);
    QVERIFY(r.renderFrame(frame));
    QCOMPARE(log.calls, 1);
    QCOMPARE(log.user, static_cast<void*>(&log));
    QCOMPARE(log.hWnd, s.handle());
    QCOMPARE(log.frame, frame);
    const QImage p = s.picture();
    // Frame: left/top = 2 * 101 / 10 = 20, right/bottom = mapped 4 = 40 (exclusive edge).
    QCOMPARE(p.pixel(20, 30), qRgb(255, 0, 0));
    QCOMPARE(p.pixel(39, 30), qRgb(255, 0, 0));
    QCOMPARE(p.pixel(30, 20), qRgb(255, 0, 0));
    QCOMPARE(p.pixel(30, 30), qRgb(0, 0, 0));
    // Line at image row 8 = window row 8 * 100 / 10 = 80.
    QCOMPARE(p.pixel(50, 80), qRgb(0, 255, 0));
    // A redraw renders the current frame again with the callback.
    QVERIFY(r.redraw());
    QCOMPARE(log.calls, 2);
}

void TestRender::callbackReplacedTogetherWithUser()
{
    Surface s(10, 10);
    CRender r;
    CallbackLog a, b;
    r.setDrawCallback(&logCallback, &a);  // before open: stored, registered at open
    QVERIFY(r.open(s.handle(), 16, 16));
    QVERIFY(r.renderFrame(disptest::flat(4, 4)));
    // Function and user change together, so the redraw reaches b while a stays at 1.
    r.setDrawCallback(&logCallback, &b);
    QVERIFY(r.redraw());
    QCOMPARE(a.calls, 1);
    QCOMPARE(b.calls, 1);
    // A null callback removes the hook: the redraw still succeeds and b keeps its count.
    r.setDrawCallback(nullptr, nullptr);
    QVERIFY(r.redraw());
    QCOMPARE(b.calls, 1);
}

void TestRender::emptySignals()
{
    Surface s(10, 10);
    CRender r;
    // The spy listens from before open, so the count of 1 covers open and the first frame
    // together.
    QSignalSpy spy(&r, &CRender::signalDispWndEmpty);
    QVERIFY(r.open(s.handle(), 16, 16));
    QVERIFY(r.renderFrame(disptest::flat(4, 4)));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toBool(), false);
    // Closing reports the window as empty and drops the current frame, which leaves redraw nothing
    // to draw until the next renderFrame.
    r.close();
    QCOMPARE(spy.last().at(0).toBool(), true);
    QVERIFY(!r.currentFrame());
    QVERIFY(!r.redraw());
    // renderFrame reopens with the stored window handle.
    QVERIFY(r.renderFrame(disptest::flat(4, 4)));
    QVERIFY(r.isOpen());
    QVERIFY(!r.renderFrame(CQtHybridFramePtr()));
}

void TestRender::textSize()
{
    CRender r;
    QCOMPARE(r.getTextSize(), 20);
    r.setTextSize(33);
    QCOMPARE(r.getTextSize(), 33);
    // The window is high enough for 33 pixels: the sizes in textFitsTheWindow_data fit a limit of
    // height / 16, here 37.
    Surface s(400, 600);
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(0, 0, 400, 600));
    CallbackLog log;
    log.draw = [&r](void* w, void* dc) { r.drawText(w, dc, 5, 5, "WWW", QColor(255, 255, 255)); };
    r.setDrawCallback(&logCallback, &log);
    QVERIFY(r.renderFrame(disptest::flat(400, 600, 0)));
    const QImage p = s.picture();
    int lit = 0;
    int maxY = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qRed(p.pixel(x, y)) > 128) {
                ++lit;
                maxY = qMax(maxY, y);
            }
    QVERIFY(lit > 50);
    QVERIFY(maxY > 5 + 15);  // a 33-pixel font reaches well below the anchor
}

// In a small window a code text is smaller than configured and stays whole inside the
// window, even when its anchor lies at the window's edge.
void TestRender::textFitsTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<int>("pixelSize");
    // The sizes fit height / 16, capped at the default 20: 128 / 16 = 8, 160 / 16 = 10, and 640 /
    // 16 = 40 becomes 20. At x = 235 only 5 columns remain, so the text has to move left to stay
    // whole.
    QTest::newRow("small, at the right edge") << QSize(240, 128) << QPoint(235, 40) << 8;
    QTest::newRow("small, below the bottom") << QSize(240, 160) << QPoint(10, 170) << 10;
    QTest::newRow("small, above the top") << QSize(240, 160) << QPoint(30, -40) << 10;
    QTest::newRow("large, at the corner") << QSize(800, 640) << QPoint(790, 630) << 20;
}

void TestRender::textFitsTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(QPoint, anchor);
    QFETCH(int, pixelSize);
    QCOMPARE(CRender::fittedTextSize(20, window.height()), pixelSize);
    CRender r;
    Surface s(window.width(), window.height());
    QVERIFY(r.open(s.handle(), 16, 16));
    r.setDisplayRect(QRect(QPoint(0, 0), window));
    CallbackLog log;
    const char* text = "CODE-0042";
    log.draw = [&](void* w, void* dc) { r.drawText(w, dc, anchor.x(), anchor.y(), text, QColor(255, 255, 255)); };
    r.setDrawCallback(&logCallback, &log);
    QVERIFY(r.renderFrame(disptest::flat(window.width(), window.height(), 0)));
    const QImage p = s.picture();
    QRect lit;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qRed(p.pixel(x, y)) > 128)
                lit |= QRect(x, y, 1, 1);
    QVERIFY(!lit.isEmpty());
    // Whole: as wide as the text is at that size, and inside the window.
    QFont font;
    font.setPixelSize(pixelSize);
    const int width = QFontMetrics(font).horizontalAdvance(QLatin1String(text));
    // A text cut off at a window edge would be narrower than its advance width. The 3 pixels allow
    // for the blank margins that the advance includes around the glyphs.
    QVERIFY2(lit.width() >= width - 3, qPrintable(QString("%1 of %2").arg(lit.width()).arg(width)));
    QVERIFY(QRect(QPoint(0, 0), window).contains(lit));
    // A font larger than expected, or wrapped text, would be taller than one line.
    QVERIFY2(lit.height() <= QFontMetrics(font).height(),
             qPrintable(QString("%1 rows at %2 px").arg(lit.height()).arg(pixelSize)));
}

// Surface creates a QWidget, which needs the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestRender)
#include "tst_render.moc"
