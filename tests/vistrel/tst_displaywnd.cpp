// Display window: frame path, mouse read-out with the hit test on the code
// corners, clear, and overlays visible in a grab of the window.
#include "DisplayTestUtil.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"
#include "ViewWidgets.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Drives a real display window and checks the status records and the pixels that come back. Window
// owns the widget under test and gathers its signalDispStatusChanged records in `records`. A test
// usually calls show() to get a frame displayed, then move() or a hand-emitted mouse signal, then
// reads records.back(), so a frame must be up before a record can be expected. The hit test rows
// also attach code results to the frame through withRecord(). Each test builds its own Window, so
// zoom and records do not carry over.
struct Window {
    CQtDisplayWndEx w;
    std::vector<SDispStatusInfoEx> records;
    Window()
    {
        // For a signal emitted on the GUI thread the lambda runs before the emit returns, which is
        // what lets a test read `records` right after move(). It captures this, so the Window has
        // to stay where it was built.
        QObject::connect(&w, &CQtDisplayWndEx::signalDispStatusChanged, &w,
                         [this](SDispStatusInfoEx s) { records.push_back(s); });
        w.resize(640, 480);
        w.show();
        QTest::qWaitForWindowExposed(&w);
    }
    VideoWidget* video() { return w.bigVideoWidget()->videoWidget(); }
    // Returns true once the window has announced the frame, and false when displayImage() refuses
    // it or nothing is announced within five seconds. The spy is set up before the frame is handed
    // over, so an early announcement is not lost.
    bool show(const CQtHybridFramePtr& frame)
    {
        QSignalSpy shown(&w, &CQtDisplayWndEx::signalNewFrameDisplayed);
        if (!w.displayImage(frame))
            return false;
        // wait() looks only for a further signal, so count() is checked too, for one that arrived
        // before the wait began.
        if (shown.wait(5000) || shown.count() > 0)
            return true;
        DisplayThread& t = w.impl()->displayThread();
        qWarning("frame not shown: queued %d, idle %d, current %d, view image %dx%d, running %d", t.queuedCount(),
                 int(t.isIdle()), int(bool(t.currentFrame())), video()->imageSize().width(),
                 video()->imageSize().height(), int(t.isRunning()));
        return false;
    }
    // Fakes the cursor by emitting the video widget's own signal. `pos` is relative to a surface
    // of `size`, which need not be the widget's real size, so tests can choose sizes that give
    // round numbers. `screen` comes back as nCursorX and nCursorY.
    void move(QPoint pos, QSize size, QPoint screen = QPoint(1000, 700))
    {
        emit video()->signalMousePoint(screen, pos, size);
    }
};

// The frame gets the raw pointer together with its release function, so the caller passes a record
// made with new and does not delete it.
CQtHybridFramePtr withRecord(CQtHybridFramePtr frame, CFrameChunkData* record)
{
    frame->setUserData(record, &disptest::releaseRecord);
    return frame;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestDisplayWnd : public QObject {
    Q_OBJECT
private slots:
    void refusesTwoByTwo();
    void noFrameNoReadOut();
    void readOutPixel_data();
    void readOutPixel();
    void readOutEdgesClamp();
    void readOutThroughZoomedCrop();
    void readOutSkipsEmptySurface();
    void hitTest_data();
    void hitTest();
    void outsideAndZoomRecords();
    void clearHidesAndReannounces();
    void overlayShowsInGrab();
    void textSizeAndLineWidth();
};

void TestDisplayWnd::refusesTwoByTwo()
{
    Window win;
    QSignalSpy sizes(&win.w.impl()->displayThread(), &DisplayThread::signalUpdateSize);
    QVERIFY(!win.w.displayImage(disptest::flat(2, 2)));
    QVERIFY(!win.w.displayImage(CQtHybridFramePtr()));
    // Gives a size signal queued from another thread time to arrive; without the wait the zero
    // count could pass too early.
    QTest::qWait(50);
    QCOMPARE(sizes.count(), 0);
    // One side of 2 is still accepted, so the refusal is not about either side alone being small.
    QVERIFY(win.show(disptest::flat(3, 2)));
}

void TestDisplayWnd::noFrameNoReadOut()
{
    Window win;
    win.move(QPoint(5, 5), QSize(100, 100));
    QVERIFY(win.records.empty());
}

void TestDisplayWnd::readOutPixel_data()
{
    QTest::addColumn<bool>("mono");
    QTest::addColumn<uint>("rgb");
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // Grey is (5 * blue + 16 * green + 11 * red) >> 5, with weights adding up to 32. Pure blue
    // gives 1275 >> 5 = 39, white stays 255, and 0x204080 gives (640 + 1024 + 352) >> 5 = 63.
    QTest::newRow("blue") << false << 0x0000FFu << 39 << 0 << 0 << 255;
    QTest::newRow("white") << false << 0xFFFFFFu << 255 << 255 << 255 << 255;
    QTest::newRow("mixed") << false << 0x204080u << ((5 * 0x80 + 16 * 0x40 + 11 * 0x20) >> 5) << 0x20 << 0x40 << 0x80;
    QTest::newRow("mono") << true << 77u << 77 << 77 << 77 << 77;
}

void TestDisplayWnd::readOutPixel()
{
    QFETCH(bool, mono);
    QFETCH(uint, rgb);
    QFETCH(int, grey);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    Window win;
    // The chosen colour at (7, 3) only; every other pixel differs.
    auto frame = mono ? disptest::mono(10, 5, [rgb](int x, int y) { return uint8_t(x == 7 && y == 3 ? rgb : 1); })
                      : disptest::bgr(10, 5, [rgb](int x, int y) { return x == 7 && y == 3 ? rgb : 0x010101u; });
    QVERIFY(win.show(frame));
    QCOMPARE(win.video()->displayRect(), QRect(0, 0, 10, 5));
    // Drops whatever showing the frame recorded, so that the count below belongs to the single
    // move.
    win.records.clear();
    // Surface 100 x 50: pixel (7, 3) spans 70..79 x 30..39.
    win.move(QPoint(75, 35), QSize(100, 50), QPoint(1234, 567));
    QCOMPARE(int(win.records.size()), 1);
    const SDispStatusInfoEx& r = win.records.back();
    // 75 * 10 / 100 = 7.5 and 35 * 5 / 50 = 3.5, both cut down to the pixel index.
    QCOMPARE(r.nImageX, 7);
    QCOMPARE(r.nImageY, 3);
    QCOMPARE(r.nGrey, grey);
    QCOMPARE(r.nRed, red);
    QCOMPARE(r.nGreen, green);
    QCOMPARE(r.nBlue, blue);
    QCOMPARE(r.nWidth, 10);
    QCOMPARE(r.nHeight, 5);
    QCOMPARE(r.nCursorX, 1234);
    QCOMPARE(r.nCursorY, 567);
    QVERIFY(r.strText.isEmpty());
    QVERIFY(r.polygon.isEmpty());
}

void TestDisplayWnd::readOutEdgesClamp()
{
    Window win;
    // Each pixel holds 10 * y + x, so the grey value alone tells which pixel was read: 49 is
    // column 9, row 4.
    QVERIFY(win.show(disptest::mono(10, 5, [](int x, int y) { return uint8_t(10 * y + x); })));
    win.move(QPoint(100, 50), QSize(100, 50));  // one past the far corner
    QCOMPARE(win.records.back().nImageX, 9);
    QCOMPARE(win.records.back().nImageY, 4);
    QCOMPARE(win.records.back().nGrey, 49);
    win.move(QPoint(-30, -30), QSize(100, 50));
    QCOMPARE(win.records.back().nImageX, 0);
    QCOMPARE(win.records.back().nImageY, 0);
}

void TestDisplayWnd::readOutThroughZoomedCrop()
{
    Window win;
    QVERIFY(win.show(disptest::mono(400, 300, [](int x, int y) { return uint8_t((x + y) & 0xFF); })));
    // Zooms in far enough that only part of the image is displayed; the width check below confirms
    // it.
    for (int i = 0; i < 30; ++i)
        win.w.zoomIn();
    const QRect d = win.video()->displayRect();
    QVERIFY(d.width() < 400);
    const QSize s(500, 375);
    win.move(QPoint(250, 100), s);
    // The cursor's share of the surface is applied to the displayed rectangle and its origin
    // added, then cut to an integer. Halfway across a crop with left 150 and width 100 would be
    // column 200.
    const int col = int(float(d.width()) * 250.0f / 500.0f + float(d.left()));
    const int row = int(float(d.height()) * 100.0f / 375.0f + float(d.top()));
    QCOMPARE(win.records.back().nImageX, col);
    QCOMPARE(win.records.back().nImageY, row);
    QCOMPARE(win.records.back().nGrey, (col + row) & 0xFF);
    QVERIFY(win.records.back().fZoomPercent > 100.0f);
}

// A surface with no area gives no way to map the cursor to a pixel, so such a move has to leave no
// record at all.
void TestDisplayWnd::readOutSkipsEmptySurface()
{
    Window win;
    QVERIFY(win.show(disptest::flat(10, 5)));
    win.records.clear();
    win.move(QPoint(3, 3), QSize(0, 0));
    win.move(QPoint(3, 3), QSize(-5, 10));
    QVERIFY(win.records.empty());
}

void TestDisplayWnd::hitTest_data()
{
    QTest::addColumn<int>("inWidth");
    QTest::addColumn<int>("barPoints");
    QTest::addColumn<QPoint>("probe");  // image pixel under the cursor
    QTest::addColumn<QString>("text");
    // 1-D "BAR" covers 10..30, 2-D "QR" covers 5..45, frame 100 x 50.
    QTest::newRow("1-D wins over 2-D") << 100 << 4 << QPoint(15, 15) << "BAR";
    QTest::newRow("2-D alone") << 100 << 4 << QPoint(40, 40) << "QR";
    QTest::newRow("nothing") << 100 << 4 << QPoint(80, 10) << "";
    // A 1-D code without exactly four corners is passed over, and the search still goes on to the
    // 2-D code around it.
    QTest::newRow("three points never match") << 100 << 3 << QPoint(15, 15) << "QR";
    QTest::newRow("five points never match") << 100 << 5 << QPoint(15, 15) << "QR";
    // The probe is scaled by inWidth over the frame width, here 200 / 100 = 2. (12, 12) becomes
    // (24, 24), inside 10..30; in the next row (20, 20) becomes (40, 40), which only the 2-D code
    // covers.
    QTest::newRow("half-width frame doubles the probe") << 200 << 4 << QPoint(12, 12) << "BAR";
    QTest::newRow("doubled probe leaves the code") << 200 << 4 << QPoint(20, 20) << "QR";
    QTest::newRow("no image scale yet: no hit test") << -1 << 4 << QPoint(15, 15) << "";
}

void TestDisplayWnd::hitTest()
{
    QFETCH(int, inWidth);
    QFETCH(int, barPoints);
    QFETCH(QPoint, probe);
    QFETCH(QString, text);
    auto* rec = new CFrameChunkData;
    rec->m_imageScale.m_inWidth = inWidth;
    std::vector<SChunkPoint> bar = disptest::square(10, 10, 20);
    if (barPoints == 3)
        bar.pop_back();
    // Repeats the first corner, so the outline is the same closed square and only the number of
    // points differs.
    if (barPoints == 5)
        bar.push_back({10, 10});
    rec->m_barCode.m_codeResults.push_back(disptest::code("BAR", 1.5, bar));
    rec->m_qrCode.m_codeResults.push_back(disptest::code("QR", 3.14159, disptest::square(5, 5, 40)));
    Window win;
    QVERIFY(win.show(withRecord(disptest::flat(100, 50), rec)));
    // Surface of the image size: the cursor position is the pixel.
    win.move(probe, QSize(100, 50));
    const SDispStatusInfoEx& r = win.records.back();
    QCOMPARE(r.strText, text);
    if (text == "BAR") {
        QCOMPARE(r.strPpm, QString("1.50"));
        // The polygon keeps the code's own coordinates: the row with inWidth 200 expects these
        // same corners, not halved ones.
        QCOMPARE(r.polygon, QPolygonF({QPointF(10, 10), QPointF(30, 10), QPointF(30, 30), QPointF(10, 30)}));
    } else if (text == "QR") {
        QCOMPARE(r.strPpm, QString("3.14"));
    } else {
        QVERIFY(r.polygon.isEmpty());
        QVERIFY(r.strPpm.isEmpty());
    }
}

void TestDisplayWnd::outsideAndZoomRecords()
{
    Window win;
    QVERIFY(win.show(disptest::flat(100, 50, 9)));
    // With the last argument false the signal acts as an ordinary read-out inside the image.
    emit win.video()->signalMouseOutOfImage(QPoint(900, 600), QPoint(10, 10), QSize(100, 50), false);
    QVERIFY(!win.records.empty());
    // Taken as a copy, because later records may make the vector reallocate and leave a reference
    // dangling.
    const SDispStatusInfoEx inside = win.records.back();
    QCOMPARE(inside.bOutside, false);
    QCOMPARE(inside.nImageX, 10);
    emit win.video()->signalMouseOutOfImage(QPoint(2000, 2000), QPoint(-5, -5), QSize(100, 50), true);
    const SDispStatusInfoEx outside = win.records.back();
    QCOMPARE(outside.bOutside, true);
    // Leaving the image freezes the last read-out: pixel 10 and cursor 900 stay, and (-5, -5) is
    // not clamped to pixel 0 as move() would have it.
    QCOMPARE(outside.nImageX, inside.nImageX);
    QCOMPARE(outside.nCursorX, inside.nCursorX);
    QCOMPARE(outside.nGrey, inside.nGrey);
    // A new frame while outside emits nothing.
    const size_t before = win.records.size();
    QVERIFY(win.show(disptest::flat(100, 50, 9)));
    // Delivers queued signals first, so an unwanted record would show up in the count.
    QCoreApplication::processEvents();
    QCOMPARE(win.records.size(), before);
    // A zoom change does, with the new percent, still outside.
    win.w.zoomIn();
    QVERIFY(win.records.size() > before);
    QCOMPARE(win.records.back().bOutside, true);
    QVERIFY(win.records.back().fZoomPercent > outside.fZoomPercent);
    // Pressing the right button sets the button field; releasing clears it.
    emit win.video()->signalMousePressed(QPoint(1, 1), QPoint(3, 3), QSize(100, 50), Qt::RightButton);
    QCOMPARE(win.records.back().nButton, 2);
    emit win.video()->signalMouseReleased(QPoint(1, 1), QPoint(3, 3), QSize(100, 50), Qt::RightButton);
    QCOMPARE(win.records.back().nButton, 0);
}

void TestDisplayWnd::clearHidesAndReannounces()
{
    Window win;
    QSignalSpy sizes(&win.w.impl()->displayThread(), &DisplayThread::signalUpdateSize);
    QVERIFY(win.show(disptest::flat(40, 30)));
    QVERIFY(!win.video()->displayWidget()->isHidden());
    win.w.clearDispWnd();
    QVERIFY(win.video()->displayWidget()->isHidden());
    QCOMPARE(win.video()->imageSize(), QSize(-1, -1));
    for (QAction* a : win.video()->menuActions())
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(win.show(disptest::flat(40, 30)));
    // Both frames are 40 x 30, yet the size is announced for each, because clearing forgets the
    // earlier size.
    QCOMPARE(sizes.count(), 2);
    QVERIFY(!win.video()->displayWidget()->isHidden());
}

namespace {
// `user` must be the CQtDisplayWndEx pointer given to setDrawCallback(), since the cast from void*
// is unchecked.
void drawRedBox(void* hWnd, void* hDC, void* user, CQtHybridFramePtr)
{
    auto* w = static_cast<CQtDisplayWndEx*>(user);
    w->drawFrameRectOverlay(hWnd, hDC, 10, 10, 20, 20, QColor(255, 0, 0));
    w->drawLineOverlay(hWnd, hDC, 0, 45, 99, 45, QColor(0, 0, 255));
}

// Counts exact matches, alpha included. qRgb() sets alpha to 255, which is also what pixels of a
// Format_RGB32 image report.
int countPixels(const QImage& image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color ? 1 : 0;
    return n;
}
}  // namespace

void TestDisplayWnd::overlayShowsInGrab()
{
    Window win;
    // Set before the frame is shown, so that the only frame is already drawn with the overlay.
    win.w.setDrawCallback(&drawRedBox, &win.w);
    QVERIFY(win.show(disptest::flat(100, 50, 128)));
    QTest::qWait(50);
    const QImage grab = win.w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The counts are lower bounds, since the size of the picture in the grab depends on the
    // window's layout.
    QVERIFY(countPixels(grab, qRgb(128, 128, 128)) > 1000);  // the picture itself
    QVERIFY(countPixels(grab, qRgb(255, 0, 0)) > 40);        // the box outline
    QVERIFY(countPixels(grab, qRgb(0, 0, 255)) > 100);       // the line
}

void TestDisplayWnd::textSizeAndLineWidth()
{
    Window win;
    QCOMPARE(win.w.getTextSize(), 20);
    win.w.setTextSize(31);
    QCOMPARE(win.w.getTextSize(), 31);
    win.w.SetLineWidth(3);
    // Changing the line width with no frame shown must leave the display thread without a current
    // frame.
    QCOMPARE(win.w.impl()->displayThread().currentFrame(), CQtHybridFramePtr());
}

// Widgets need a QApplication, which this macro creates. The .moc include is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDisplayWnd)
#include "tst_displaywnd.moc"
