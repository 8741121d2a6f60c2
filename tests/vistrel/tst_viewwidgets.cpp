// View widgets: fitted placement, zoom steps and limits, original size,
// centre, drag pan, wheel zoom about the cursor, re-layout and menu state.
#include "ViewWidgets.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown container of known size with a spy on the zoom percentage. percent is built from the
// address of v, so v must stay declared before it.
struct View {
    VideoWidget v;
    QSignalSpy percent{&v, &VideoWidget::zoomPercentChanged};
    explicit View(QSize container = QSize(800, 600))
    {
        v.resize(container);
        v.show();
        QTest::qWaitForWindowExposed(&v);
    }
    QRect surface() const { return v.displayWidget()->geometry(); }
    // The visible part in image pixels, whereas surface() is in container pixels; the ratio of the
    // two is the zoom.
    QRect crop() const { return v.displayRect(); }
    float lastPercent() const { return percent.isEmpty() ? -1.0f : percent.last().at(0).toFloat(); }
    bool enabled(int i) const { return v.menuActions().at(i)->isEnabled(); }
};

// Indices into menuActions(); menuStates() checks the order of the texts they rely on.
enum { ActZoomIn, ActZoomOut, ActZoom100, ActZoomFit, ActCenter };

// Image column under a container point, from the surface geometry and crop.
double imageXAt(const View& view, int containerX)
{
    const QRect g = view.surface();
    const QRect r = view.crop();
    // Linear mapping: with a surface at 25, 750 wide, showing 1000 columns, container x 400 gives
    // 375 * 1000 / 750 = 500. The cast keeps the division fractional, and the surface must have a
    // width.
    return r.left() + double(containerX - g.left()) * r.width() / g.width();
}

}  // namespace

class TestViewWidgets : public QObject {
    Q_OBJECT
private slots:
    void fittedOnNewSize_data();
    void fittedOnNewSize();
    void sameSizeKeepsZoom();
    void zoomInStepIsOneQuarter();
    void zoomLimits();
    void zoomOutAtFitDoesNothing();
    void zoomOutReturnsToFit();
    void wideImageHalvesCrop();
    void tallImageHalvesCrop();
    void originalSize_data();
    void originalSize();
    void dragMovesSurfaceThenCrop();
    void wheelKeepsPointUnderCursor();
    void centerAfterDrag();
    void resizeWhileHiddenAppliedOnShow();
    void invalidSizeHidesSurface();
    void menuStates();
};

void TestViewWidgets::fittedOnNewSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("surface");
    QTest::newRow("4:3 into 4:3") << QSize(1600, 1200) << QRect(0, 0, 800, 600);
    // The height limits the scale to 600 / 800 = 0.75, so the width is 750 and 25 pixels stay free
    // on each side.
    QTest::newRow("5:4 pillar box") << QSize(1000, 800) << QRect(25, 0, 750, 600);
    QTest::newRow("wide letter box") << QSize(2000, 500) << QRect(0, 200, 800, 200);
    // 10 * 800 / 30000 rounds to 0, so the height is held at one row, placed at (600 - 1) / 2 =
    // 299.
    QTest::newRow("very wide keeps a row") << QSize(30000, 10) << QRect(0, 299, 800, 1);
}

void TestViewWidgets::fittedOnNewSize()
{
    QFETCH(QSize, image);
    QFETCH(QRect, surface);
    View view;
    QSignalSpy rects(&view.v, &VideoWidget::signalDisplayRectChanged);
    view.v.setImageSize(image);
    QCOMPARE(view.surface(), surface);
    QCOMPARE(view.crop(), QRect(QPoint(0, 0), image));
    QVERIFY(!rects.isEmpty());
    QCOMPARE(rects.last().at(0).toRect(), QRect(QPoint(0, 0), image));
    QVERIFY(!view.v.displayWidget()->isHidden());
}

void TestViewWidgets::sameSizeKeepsZoom()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    view.v.onVideoZoomIn();
    view.v.onVideoZoomIn();
    const QRect crop = view.crop();
    const QRect surface = view.surface();
    // An equal size must not refit the picture, or setting the same size again would undo the
    // user's zoom.
    view.v.setImageSize(QSize(1000, 800));
    QCOMPARE(view.crop(), crop);
    QCOMPARE(view.surface(), surface);
}

void TestViewWidgets::zoomInStepIsOneQuarter()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    view.v.onVideoZoomIn();  // establishes the last scale
    for (int i = 0; i < 6; ++i) {
        const float before = view.v.lastScale();
        view.v.onVideoZoomIn();
        const float ratio = view.v.lastScale() / before;
        // Nominally 1.25; the margin absorbs rounding of surface and crop to whole pixels.
        QVERIFY2(ratio > 1.23f && ratio < 1.27f, qPrintable(QString("step %1 ratio %2").arg(i).arg(double(ratio))));
        QCOMPARE(view.lastPercent(), view.v.lastScale() * 100.0f);
    }
}

void TestViewWidgets::zoomLimits()
{
    View view;
    const QSize image(1000, 800);
    view.v.setImageSize(image);
    // The surface may grow until it covers the container, here 800 x 640; beyond that, zooming
    // shrinks the crop instead.
    const QSize cover = image.scaled(view.v.size(), Qt::KeepAspectRatioByExpanding);
    // From a fitted 0.75, about 17 steps of 1.25 pass a scale of 30, so 200 steps push well
    // against the limit.
    for (int i = 0; i < 200; ++i) {
        view.v.onVideoZoomIn();
        QVERIFY(view.surface().width() <= cover.width() && view.surface().height() <= cover.height());
        QVERIFY(view.surface().width() < 4 * 800 && view.surface().height() < 4 * 600);
    }
    QVERIFY(view.v.lastScale() > 30.0f);
    // The last step may overshoot 30: 30 * 1.25 = 37.5, and the bound of 39 leaves room for
    // rounding.
    QVERIFY(view.v.lastScale() < 30.0f * 1.3f);
    QVERIFY(!view.enabled(ActZoomIn));
    const QRect crop = view.crop();
    view.v.onVideoZoomIn();
    QCOMPARE(view.crop(), crop);
    QVERIFY(view.enabled(ActZoomOut) || view.surface().size() == view.v.fittedSize());
}

void TestViewWidgets::zoomOutAtFitDoesNothing()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    view.v.onVideoZoomFit();
    QVERIFY(!view.enabled(ActZoomOut));
    QVERIFY(!view.enabled(ActZoomFit));
    const QRect surface = view.surface();
    view.v.onVideoZoomOut();
    QCOMPARE(view.surface(), surface);
    QCOMPARE(view.crop(), QRect(0, 0, 1000, 800));
}

void TestViewWidgets::zoomOutReturnsToFit()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    for (int i = 0; i < 12; ++i)
        view.v.onVideoZoomIn();
    QVERIFY(view.crop().width() < 1000);
    // Zooming out first widens the crop to the whole image; the bound of 60 ends the loop if it
    // does not get there.
    for (int i = 0; i < 60 && view.crop() != QRect(0, 0, 1000, 800); ++i)
        view.v.onVideoZoomOut();
    QCOMPARE(view.crop(), QRect(0, 0, 1000, 800));
    // With the full crop the surface then shrinks to the fitted 750 x 600, where further steps
    // must have no effect.
    for (int i = 0; i < 20; ++i)
        view.v.onVideoZoomOut();
    QCOMPARE(view.surface().size(), view.v.fittedSize());
}

// A strip this wide halves its crop on each step in place of the quarter step: 3000 to 1500 to 750
// columns, with the height going from 100 to 50 on the first. Zooming out doubles it again.
void TestViewWidgets::wideImageHalvesCrop()
{
    View view;
    view.v.setImageSize(QSize(3000, 100));
    QCOMPARE(view.surface().width(), 800);
    view.v.onVideoZoomIn();
    QCOMPARE(view.crop().width(), 1500);
    QCOMPARE(view.crop().height(), 50);
    view.v.onVideoZoomIn();
    QCOMPARE(view.crop().width(), 750);
    QVERIFY(view.crop().left() >= 0 && view.crop().right() < 3000);
    view.v.onVideoZoomOut();
    QCOMPARE(view.crop().width(), 1500);
}

void TestViewWidgets::tallImageHalvesCrop()
{
    View view(QSize(600, 800));
    view.v.setImageSize(QSize(100, 3000));
    QCOMPARE(view.surface().height(), 800);
    view.v.onVideoZoomIn();
    QCOMPARE(view.crop().height(), 1500);
    QCOMPARE(view.crop().width(), 50);
}

void TestViewWidgets::originalSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRect>("surface");
    QTest::addColumn<QRect>("crop");
    QTest::newRow("smaller than the frame") << QSize(200, 100) << QRect(300, 250, 200, 100) << QRect(0, 0, 200, 100);
    // The crop is the middle 800 x 600 pixels: (1600 - 800) / 2 = 400 and (1200 - 600) / 2 = 300.
    QTest::newRow("larger: centre one to one") << QSize(1600, 1200) << QRect(0, 0, 800, 600)
                                               << QRect(400, 300, 800, 600);
}

void TestViewWidgets::originalSize()
{
    QFETCH(QSize, image);
    QFETCH(QRect, surface);
    QFETCH(QRect, crop);
    View view;
    view.v.setImageSize(image);
    view.v.onVideoZoom100();
    QCOMPARE(view.surface(), surface);
    QCOMPARE(view.crop(), crop);
    QCOMPARE(view.lastPercent(), 100.0f);
    QVERIFY(view.v.isOneToOne());
    QVERIFY(!view.enabled(ActZoom100));
    view.v.onVideoZoomFit();
    // Neither image fits at scale 1: the small one is enlarged 4 times and the large one halved,
    // so fitting must leave one to one.
    QVERIFY(!view.v.isOneToOne());
    QCOMPARE(view.crop(), QRect(QPoint(0, 0), image));
}

void TestViewWidgets::dragMovesSurfaceThenCrop()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    for (int i = 0; i < 3; ++i)
        view.v.onVideoZoomIn();
    // The surface overlaps the frame vertically (800 x 640 in 800 x 600).
    QVERIFY(view.surface().height() > 600);
    QVERIFY(view.v.displayWidget()->dragEnabled());
    const QRect crop = view.crop();
    view.v.mousePressed();
    // Centred, the 640 high surface has its top at -20, so only 20 of the 500 pixels move it; the
    // rest must not spill into the crop.
    view.v.onVideoDrag(QPoint(0, 500));  // down: the surface moves until its top meets the frame
    QCOMPARE(view.surface().top(), 0);
    QCOMPARE(view.crop(), crop);
    // Further right: the surface fills the width, so the crop pans left up to the border.
    view.v.mousePressed();
    view.v.onVideoDrag(QPoint(30, 0));
    QVERIFY(view.crop().left() < crop.left());
    QCOMPARE(view.crop().size(), crop.size());
    view.v.onVideoDrag(QPoint(100000, 0));
    QCOMPARE(view.crop().left(), 0);
    // Oversized drags stop at the image border; column 999 is the last of 1000, as right() is
    // inclusive.
    view.v.onVideoDrag(QPoint(-100000, 0));
    QCOMPARE(view.crop().right(), 999);
}

void TestViewWidgets::wheelKeepsPointUnderCursor()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    for (int i = 0; i < 3; ++i)
        view.v.onVideoZoomIn();
    const QPoint cursor(200, 150);  // in the surface
    // The wheel position is relative to the surface, which may move during the zoom, so the
    // comparison uses the container column that stays under the cursor.
    const int containerX = view.surface().left() + cursor.x();
    const double before = imageXAt(view, containerX);
    // 120 is one wheel notch in Qt. The check below allows 3 image pixels for rounding.
    view.v.onVideoZoom(120, cursor);
    const double after = imageXAt(view, containerX);
    QVERIFY2(std::abs(after - before) <= 3.0, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    view.v.onVideoZoom(0, cursor);  // no delta, no change
    QCOMPARE(imageXAt(view, containerX), after);
}

void TestViewWidgets::centerAfterDrag()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    for (int i = 0; i < 5; ++i)
        view.v.onVideoZoomIn();
    view.v.mousePressed();
    view.v.onVideoDrag(QPoint(200, 0));
    QVERIFY(view.crop().center() != QRect(0, 0, 1000, 800).center());
    view.v.onVideoCenter();
    QCOMPARE(view.crop().center(), QRect(0, 0, 1000, 800).center());
    QCOMPARE(view.surface().left(), (800 - view.surface().width()) / 2);
}

void TestViewWidgets::resizeWhileHiddenAppliedOnShow()
{
    View view;
    view.v.setImageSize(QSize(1000, 800));
    view.v.hide();
    view.v.resize(400, 300);
    view.v.show();
    QTest::qWaitForWindowExposed(&view.v);
    // The scale is 300 / 800 = 0.375, giving 375 x 300, and (400 - 375) / 2 is cut to 12.
    QCOMPARE(view.surface(), QRect(12, 0, 375, 300));
}

void TestViewWidgets::invalidSizeHidesSurface()
{
    View view;
    view.v.setImageSize(QSize(640, 480));
    view.v.setImageSize(QSize(-1, -1));
    QVERIFY(view.v.displayWidget()->isHidden());
    // Both corners are inclusive, so the cleared crop is a rectangle of 1 x 1, not an empty one.
    QCOMPARE(view.crop(), QRect(QPoint(0, 0), QPoint(0, 0)));
    // Without an image the zoom and centre slots must leave the surface hidden.
    view.v.onVideoZoomIn();
    view.v.onVideoZoom100();
    view.v.onVideoZoomFit();
    view.v.onVideoCenter();
    QVERIFY(view.v.displayWidget()->isHidden());
    // The same size again after a clear is a new size.
    view.v.setImageSize(QSize(640, 480));
    QVERIFY(!view.v.displayWidget()->isHidden());
    QCOMPARE(view.crop(), QRect(0, 0, 640, 480));
}

void TestViewWidgets::menuStates()
{
    View view;
    QStringList texts;
    for (QAction* a : view.v.menuActions())
        texts << a->text();
    QCOMPARE(texts, QStringList({"Zoom In", "Zoom Out", "Original Size", "Fit Screen", "Center"}));
    view.v.setMenuState(4);
    for (QAction* a : view.v.menuActions())
        QVERIFY(!a->isEnabled());
    view.v.setMenuState(5);
    QVERIFY(view.enabled(ActCenter));
    QVERIFY(!view.enabled(ActZoomIn));
    view.v.setImageSize(QSize(1000, 800));
    // One step from the fitted 0.75 gives about 0.94: not fitted, not one to one and not at the
    // limit, so all four zoom actions apply.
    view.v.onVideoZoomIn();
    QVERIFY(view.enabled(ActZoomIn));
    QVERIFY(view.enabled(ActZoomOut));
    QVERIFY(view.enabled(ActZoomFit));
    QVERIFY(view.enabled(ActZoom100));
}

QTEST_MAIN(TestViewWidgets)
#include "tst_viewwidgets.moc"
