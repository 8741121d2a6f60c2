// Single-shape view: a 800 x 400 picture in a 400 x 300 view, drawn at (0, 50, 400, 200),
// 2 picture pixels per widget pixel.
#include "RegionsFixture.h"
#include "Screens.h"

#include "UIComponent/RegionEdit/DrawableImageView.h"

#include <QMouseEvent>
#include <QtTest>

namespace {
QImage picture(int w = 800, int h = 400)
{
    // Format_RGB32 has no alpha, so the fill colour comes back unchanged when a grabbed pixel is
    // compared with it.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(60, 110, 160));
    return image;
}
// sendEvent delivers at once, so the view has handled the event when this returns and a test can
// check state on the next line. Moves carry no held button, as a hover would, so a view under test
// has to remember from the press that a drag is going on.
void mouse(QWidget* w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, p, w->mapToGlobal(p.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// The move to the midpoint gives the view an intermediate position before the final one. With
// equal end points all four events fall on one spot, which makes a zero-size drag.
void drag(QWidget* w, QPointF from, QPointF to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}
void click(QWidget* w, QPointF p)
{
    mouse(w, QEvent::MouseButtonPress, p);
    mouse(w, QEvent::MouseButtonRelease, p);
}
// The tolerance is absolute, so it also works where an expected coordinate is 0; a relative
// comparison would accept nothing but an exact 0 there.
bool near(const QRectF& a, const QRectF& b)
{
    const double e = 1e-9;
    return qAbs(a.x() - b.x()) < e && qAbs(a.y() - b.y()) < e && qAbs(a.width() - b.width()) < e &&
           qAbs(a.height() - b.height()) < e;
}

// The modes the tests use are 0 for no shape, 1 for one rectangle, 2 for a polygon and 3 for a
// list of rectangles. Size and picture are set before a test sends events, because widget
// positions have a meaning in picture pixels only once both are known.
struct ShapeRig {
    CDrawableImageView view;
    explicit ShapeRig(int mode)
    {
        view.resize(400, 300);
        view.setImage(picture());
        view.setDrawMode(mode);
        view.show();
    }
};
} // namespace

// Each test builds its own view, so no shape carries over from one test or data row to the next.
// Slots ending in _data fill the table that the slot of the same name reads with QFETCH.
class TestShapeView : public QObject {
    Q_OBJECT
private slots:
    void nullPictureCoversTheWidget()
    {
        CDrawableImageView view;
        view.resize(400, 300);
        view.show();
        QCOMPARE(view.imageArea(), QRectF(0, 0, 400, 300));
        view.setImage(QImage());
        QCOMPARE(view.imageArea(), QRectF(0, 0, 400, 300));
        view.setDrawMode(1);
        QCOMPARE(view.getImageRect(), QRectF(0, 0, 0, 0));
        // Grabbing forces a paint, so the drawing code also runs with a null picture and no shape.
        QVERIFY(!view.grab().isNull());
    }

    void modeZeroIsAPlainPictureView()
    {
        ShapeRig rig(0);
        rig.view.maximizeShape();
        drag(&rig.view, {50, 60}, {200, 200});
        QVERIFY(rig.view.shapeRect().isNull());
        const QImage shown = rig.view.grab().toImage();
        // The first point is the middle of the picture; the second, at y = 20, lies above its top
        // edge at y = 50 and shows the surround.
        QCOMPARE(shown.pixel(200, 150), QColor(60, 110, 160).rgb());
        QCOMPARE(shown.pixel(200, 20), QColor(24, 23, 23).rgb());
        testsupport::saveScreen(&rig.view, "roi-shapeview-mode0");
    }

    void maximizeGivesTheWholePicture()
    {
        ShapeRig rig(1);
        rig.view.maximizeShape();
        // The single rectangle ends on the last pixel inside the picture, so it is one less than
        // the 400 x 200 area each way. Converting back adds that pixel again: (399 + 1) * 2 = 800
        // and (199 + 1) * 2 = 400.
        QCOMPARE(rig.view.shapeRect(), QRectF(0, 50, 399, 199));
        QVERIFY(near(rig.view.getImageRect(), QRectF(0, 0, 800, 400)));
    }

    void roundTripIsExact_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSize>("resizeTo");
        // An empty QSize is invalid and means that the row does no resize.
        QTest::newRow("whole picture") << QRectF(0, 0, 800, 400) << QSize();
        QTest::newRow("inner") << QRectF(100, 40, 250, 120) << QSize();
        QTest::newRow("fractional") << QRectF(33.5, 7.25, 101.75, 66.5) << QSize();
        QTest::newRow("inner, then resized") << QRectF(100, 40, 250, 120) << QSize(913, 577);
        QTest::newRow("whole, then resized") << QRectF(0, 0, 800, 400) << QSize(250, 400);
    }
    void roundTripIsExact()
    {
        QFETCH(QRectF, rect);
        QFETCH(QSize, resizeTo);
        ShapeRig rig(1);
        for (int cycle = 0; cycle < 5; ++cycle) {
            // The first cycle sets the row's rectangle; later ones feed back what the view
            // returned. A small error in either conversion would therefore add up over five cycles
            // and show against the original.
            rig.view.setImageRects({rig.view.getImageRect().isNull() ? rect : rig.view.getImageRect()});
            // Even cycles go to the row's size and odd ones back to 400 x 300, so each rectangle
            // is set at one scale and read at another.
            if (resizeTo.isValid())
                rig.view.resize(cycle % 2 ? QSize(400, 300) : resizeTo);
            const QRectF back = rig.view.getImageRect();
            QVERIFY2(qAbs(back.x() - rect.x()) < 1e-6 && qAbs(back.width() - rect.width()) < 1e-6 &&
                         qAbs(back.y() - rect.y()) < 1e-6 && qAbs(back.height() - rect.height()) < 1e-6,
                     qPrintable(QString("%1 %2 %3 %4").arg(back.x()).arg(back.y()).arg(back.width()).arg(back.height())));
        }
    }

    void rectangleDrawing_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("shape");
        QTest::newRow("plain") << QPointF(100, 100) << QPointF(200, 150) << QRectF(100, 100, 100, 50);
        QTest::newRow("reversed") << QPointF(200, 150) << QPointF(100, 100) << QRectF(100, 100, 100, 50);
        // The release is clamped to the last picture pixel: 100 + 299 = 399 and 100 + 149 = 249.
        QTest::newRow("released outside") << QPointF(100, 100) << QPointF(500, 400) << QRectF(100, 100, 299, 149);
        QTest::newRow("wholly outside") << QPointF(10, 10) << QPointF(300, 40) << QRectF(0, 0, 0, 0);
    }
    void rectangleDrawing()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRectF, shape);
        ShapeRig rig(1);
        drag(&rig.view, from, to);
        QCOMPARE(rig.view.shapeRect(), shape);
        QVERIFY(!rig.view.isDrawing());
        // Without a shape the formula below would give (0, -100, 2, 2), so that case is checked
        // apart. For the plain row it gives (200, 100, 202, 102): the 50 pixel top margin comes
        // off, one pixel is added to each size, and all is doubled.
        if (shape.isNull())
            QCOMPARE(rig.view.getImageRect(), QRectF(0, 0, 0, 0));
        else
            QVERIFY(near(rig.view.getImageRect(),
                         QRectF(shape.x() * 2, (shape.y() - 50) * 2, (shape.width() + 1) * 2, (shape.height() + 1) * 2)));
    }

    void listOfRectangles()
    {
        ShapeRig rig(3);
        drag(&rig.view, {100, 100}, {100, 100}); // zero size
        drag(&rig.view, {10, 10}, {300, 40});    // wholly outside the picture
        QVERIFY(rig.view.rectList().isEmpty());
        drag(&rig.view, {100, 100}, {500, 400});
        // Unlike the single rectangle, a list entry keeps its full extent, up to the outer edges
        // 400 and 250, hence 300 x 150 and not 299 x 149.
        QCOMPARE(rig.view.rectList(), QVector<QRectF>{QRectF(100, 100, 300, 150)});
        rig.view.maximizeShape();
        // Maximizing replaces the rectangle already in the list rather than adding a second one.
        QCOMPARE(rig.view.rectList(), QVector<QRectF>{QRectF(0, 50, 400, 200)});
        rig.view.clearShape();
        QVERIFY(rig.view.rectList().isEmpty());
    }

    void polygonClosesNearTheFirstVertex()
    {
        ShapeRig rig(2);
        click(&rig.view, {100, 100});
        click(&rig.view, {300, 100});
        click(&rig.view, {300, 200});
        QVERIFY(rig.view.isDrawing());
        // An open polygon holds one point more than the clicks made: three clicks give 4 points,
        // and the single click at the end of this test gives 2.
        QCOMPARE(rig.view.polygon().size(), 4);
        QImage shown = rig.view.grab().toImage();
        // The frame is red while the polygon is open and green once closed, so the same vertex
        // pixel is sampled in both states.
        QCOMPARE(shown.pixel(300, 100), QColor(Qt::red).rgb());
        click(&rig.view, {10, 10}); // outside the picture: ignored
        QCOMPARE(rig.view.polygon().size(), 4);
        click(&rig.view, {108, 92}); // within 10 px of the first vertex in both axes
        QVERIFY(!rig.view.isDrawing());
        // The closing click was 8 pixels off in x and y, yet the last point is exactly the first
        // vertex, so the outline has no gap.
        QCOMPARE(rig.view.polygon().last(), QPointF(100, 100));
        shown = rig.view.grab().toImage();
        QCOMPARE(shown.pixel(300, 100), QColor(Qt::green).rgb());
        testsupport::saveScreen(&rig.view, "roi-shapeview-polygon");
        click(&rig.view, {200, 150}); // a new polygon starts
        QVERIFY(rig.view.isDrawing());
        QCOMPARE(rig.view.polygon().size(), 2);
    }

    // A camera ROI larger than the picture, or partly beside it, is drawn with all four
    // edges inside the picture and nothing on the dark surround.
    void framesStayInsideThePicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("rect"); // picture pixels
        QTest::addColumn<QRect>("expected"); // the frame as drawn, widget pixels
        // The rectangle spans -100 to 1100 and -60 to 540, beyond the picture on all sides, so the
        // frame is that of the whole picture.
        QTest::newRow("larger, one rectangle") << 1 << QRectF(-100, -60, 1200, 600) << QRect(0, 50, 399, 199);
        QTest::newRow("larger, list") << 3 << QRectF(-100, -60, 1200, 600) << QRect(0, 50, 399, 199);
        // Clipped to the picture, 600 to 800 by 300 to 400 remains, which is 300 to 400 by 200 to
        // 250 in the widget. The last pixels inside are 399 and 249, hence 99 x 49.
        QTest::newRow("past the right and bottom") << 1 << QRectF(600, 300, 500, 300) << QRect(300, 200, 99, 49);
    }
    void framesStayInsideThePicture()
    {
        QFETCH(int, mode);
        QFETCH(QRectF, rect);
        QFETCH(QRect, expected);
        ShapeRig rig(mode);
        rig.view.setImageRects({rect});
        const QImage shown = rig.view.grab().toImage();
        // The limits leave room for blended edge pixels, while the picture colour, with green at
        // 110, does not pass.
        auto green = [&](int x, int y) {
            const QRgb p = shown.pixel(x, y);
            return qGreen(p) > 200 && qRed(p) < 100 && qBlue(p) < 100;
        };
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (y < 50 || y >= 250)
                    QVERIFY2(!green(x, y), qPrintable(QString("frame on the surround at %1,%2").arg(x).arg(y)));
        const int midX = expected.center().x(), midY = expected.center().y();
        QVERIFY(green(midX, expected.top()));
        // QRect::bottom() is top + height - 1, one row short of the drawn line, so the sum is
        // used: 50 + 199 = 249, the last picture row. The right edge is handled likewise.
        QVERIFY(green(midX, expected.top() + expected.height()));
        QVERIFY(green(expected.left(), midY));
        QVERIFY(green(expected.left() + expected.width(), midY));
        if (QByteArray(QTest::currentDataTag()) == "larger, one rectangle")
            testsupport::saveScreen(&rig.view, "roi-shapeview-larger-than-picture");
    }

    void shapesFollowAResize()
    {
        ShapeRig rig(1);
        drag(&rig.view, {100, 100}, {200, 150});
        const QRectF before = rig.view.getImageRect();
        rig.view.resize(800, 600);
        // The width limits the scale to 800 / 800 = 1, and the spare 200 rows are split into 100
        // above and 100 below.
        QCOMPARE(rig.view.imageArea(), QRectF(0, 100, 800, 400));
        QVERIFY(near(rig.view.getImageRect(), before));
        rig.view.setDrawMode(3);
        drag(&rig.view, {0, 100}, {400, 300});
        rig.view.resize(400, 300);
        // At scale 1 the drag covered 400 x 200 from the picture's corner; back at scale 0.5 that
        // is 200 x 100, starting at the top margin of 50.
        QCOMPARE(rig.view.rectList(), QVector<QRectF>{QRectF(0, 50, 200, 100)});
    }
};

// The class is defined in a .cpp file, so its moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(TestShapeView)
#include "tst_roi_shapeview.moc"
