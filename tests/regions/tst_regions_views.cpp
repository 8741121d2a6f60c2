// Multi-rectangle views driven with mouse and key events over a simulated reader's
// regions: picture 2448 x 2048 in a 612 x 512 view, 4 picture pixels per widget pixel.
#include "RegionsFixture.h"
#include "Screens.h"

#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"
#include "UIComponent/RegionEdit/GridDialogs.h"
#include "UIComponent/RegionEdit/MultiRectView.h"
#include "UIComponent/RegionEdit/RegionRect.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace regionstest;

namespace {
// Drives the region and auto-tune views with synthetic mouse and key events, then reads back the
// signals, the model's rectangles and the writes logged by the simulated reader. RegionRig sets
// the reader's values first, loads the model from them and shows the view last, so a test that
// changes the reader afterwards has to load the model again. Mouse points are in widget pixels
// while the records are in picture pixels, so expected records are widget distances times 4.
// hitZones and the last three tests build their view by hand.
QImage picture(int w = 2448, int h = 2048, int shade = 90)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(shade);
    return image;
}

// sendEvent delivers the event before it returns, so a test can check the outcome on the next line
// without running the event loop. A move is sent with no button held, even in the middle of a
// drag, so the view has to remember the press itself. A release names its button as the cause but
// no longer as held, as Qt does.
void mouse(QWidget* w, QEvent::Type type, const QPoint& p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void press(QWidget* w, QPoint p) { mouse(w, QEvent::MouseButtonPress, p); }
void move(QWidget* w, QPoint p) { mouse(w, QEvent::MouseMove, p); }
void release(QWidget* w, QPoint p) { mouse(w, QEvent::MouseButtonRelease, p); }
// Goes through the midpoint first, so the view sees two moves per drag: (150, 150) to (250, 250)
// passes (200, 200).
void drag(QWidget* w, QPoint from, QPoint to)
{
    press(w, from);
    move(w, (from + to) / 2);
    move(w, to);
    release(w, to);
}
// Sends the release without a press before it, so deletion has to act on the key's release.
void deleteKey(QWidget* w)
{
    QKeyEvent event(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Region1 at widget (100, 100, 100, 100), region matching on, the model loaded.
struct RegionRig {
    // The order of these members matters: they are destroyed in reverse, so the view goes before
    // the model it was given by address, and the model before the reader.
    Reader r;
    CRegionRectManager model;
    CMultiROIDrawableImageView view;

    // Nothing is set up when the reader is not there: tests check ok() first.
    explicit RegionRig(bool match = true)
    {
        if (!r.ok())
            return;
        r.set("CodeRegionMatchEnable", match ? "true" : "false");
        // Takes edges, not a size: 400, 400, 800, 800 becomes the record QRectF(400, 400, 400,
        // 400).
        r.setRect(regionKind(), 1, true, 400, 400, 800, 800);
        // Names no region: the value lands on the entry that setRect has just written, which is
        // why the label reads "1:Gate".
        r.set("CodeRegionUserName", "Gate");
        model.setDevice(r.device);
        model.loadFromDevice(1, 1);
        view.setRegionManager(&model);
        view.setImage(picture());
        view.resize(612, 512);
        view.show();
    }
    bool ok() const { return r.ok(); }
    // An unknown name gives a null rectangle, so the comparison in the test fails instead of the
    // test crashing.
    QRectF rect(const QString& name) { return model.region(name) ? model.region(name)->rect() : QRectF(); }
};
} // namespace

class TestRegionsViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The registered type lets QSignalSpy store the list argument of addNewRects, which
        // gridSave reads back.
        applyStyle(); qRegisterMetaType<QList<QRectF>>("QList<QRectF>"); }

    // The rectangle under test spans 100 to 200 both ways. Zones 1 to 4 are its corners, 5 to 8
    // its edges and 0 is no zone. A point 10 px off still counts: (210, 210) is zone 2.
    void hitZones_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("cursor");
        QTest::newRow("1 top-left") << QPoint(95, 95) << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("2 bottom-right") << QPoint(210, 210) << 2 << int(Qt::SizeFDiagCursor);
        QTest::newRow("3 top-right") << QPoint(205, 90) << 3 << int(Qt::SizeBDiagCursor);
        QTest::newRow("4 bottom-left") << QPoint(90, 205) << 4 << int(Qt::SizeBDiagCursor);
        QTest::newRow("5 left") << QPoint(92, 150) << 5 << int(Qt::SizeHorCursor);
        QTest::newRow("6 right") << QPoint(208, 150) << 6 << int(Qt::SizeHorCursor);
        QTest::newRow("7 top") << QPoint(150, 92) << 7 << int(Qt::SizeVerCursor);
        QTest::newRow("8 bottom") << QPoint(150, 208) << 8 << int(Qt::SizeVerCursor);
        QTest::newRow("inside") << QPoint(150, 150) << 0 << int(Qt::ArrowCursor);
        // One pixel more than the 10 px that still count in the corner rows.
        QTest::newRow("11 px from the left") << QPoint(111, 150) << 0 << int(Qt::ArrowCursor);
        // On the line of the left edge but 15 px below the bottom at 200: an edge zone does not
        // run on past the rectangle's ends.
        QTest::newRow("left, beyond the bottom") << QPoint(100, 215) << 0 << int(Qt::ArrowCursor);
    }
    void hitZones()
    {
        QFETCH(QPoint, point);
        QFETCH(int, zone);
        QFETCH(int, cursor);
        CMultiROIDrawableImageView view;
        QCOMPARE(view.hitTest(point, QRectF(100, 100, 100, 100)), zone);
        // No mouse event was sent, so hitTest itself sets the cursor besides returning the zone.
        QCOMPARE(int(view.cursor().shape()), cursor);
    }

    void conversionsRoundTrip()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QCOMPARE(rig.view.imageArea(), QRectF(0, 0, 612, 512));
        QCOMPARE(rig.view.displayToWidget(QRectF(400, 400, 400, 400)), QRectF(100, 100, 100, 100));
        // 100.3 * 4 is 401.2; the conversion gives whole picture pixels, here 401, and leaves the
        // size at 400.
        QCOMPARE(rig.view.widgetToDisplay(QRectF(100.3, 100, 100, 100)), QRectF(401, 400, 400, 400));
        QCOMPARE(rig.view.labels(), QStringList{"1:Gate"});
        QVERIFY(!testsupport::saveScreen(&rig.view, "regions-view").isEmpty());
    }

    // With matching off the view still shows the region and its label but ignores input: a drag on
    // the region, a drag over empty space, a click and the Delete key.
    void gateOff()
    {
        RegionRig rig(false);
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy added(&rig.view, &CMultiRectViewBase::addNewRect);
        QSignalSpy moved(&rig.view, &CMultiRectViewBase::moveRect);
        QSignalSpy selected(&rig.view, &CMultiRectViewBase::selectRect);
        QSignalSpy deleted(&rig.view, &CMultiRectViewBase::delRect);
        drag(&rig.view, QPoint(150, 150), QPoint(250, 250));
        drag(&rig.view, QPoint(300, 300), QPoint(400, 400));
        press(&rig.view, QPoint(150, 150));
        release(&rig.view, QPoint(150, 150));
        deleteKey(&rig.view);
        // Counts cannot be negative, so a sum of 0 means that none of the four signals came.
        QCOMPARE(added.count() + moved.count() + selected.count() + deleted.count(), 0);
        QCOMPARE(rig.rect("Region1"), QRectF(400, 400, 400, 400));
        QCOMPARE(rig.view.labels(), QStringList{"1:Gate"});
    }

    void drawing_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRectF>("added"); // empty: nothing emitted
        // 300 * 4 = 1200 for the corner, 40 * 4 = 160 and 30 * 4 = 120 for the size.
        QTest::newRow("plain") << QPoint(300, 300) << QPoint(340, 330) << QRectF(1200, 1200, 160, 120);
        QTest::newRow("bottom-right to top-left") << QPoint(340, 330) << QPoint(300, 300) << QRectF(1200, 1200, 160, 120);
        // One pixel short of the least side of 20; the height of 60 does not make up for it.
        QTest::newRow("19 px wide") << QPoint(300, 300) << QPoint(319, 360) << QRectF();
        QTest::newRow("20 px square") << QPoint(300, 300) << QPoint(320, 320) << QRectF(1200, 1200, 80, 80);
        // The pointer ends at x = 700, beyond the 612 px view. The right side is held at 611, so
        // the width is (611 - 500) * 4 = 444.
        QTest::newRow("released past the right edge") << QPoint(500, 300) << QPoint(700, 400) << QRectF(2000, 1200, 444, 400);
    }
    void drawing()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRectF, added);
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QList<QRectF> rects;
        // addNewRect returns a value: the view takes the name of the new region from its handler.
        // A return value gets back to the emitter through a direct connection, not through a
        // queued one.
        connect(&rig.view, &CMultiRectViewBase::addNewRect, this, [&](QRectF r) -> QString {
            rects << r;
            return QStringLiteral("Region4");
        }, Qt::DirectConnection);
        drag(&rig.view, from, to);
        // A null rectangle in the table marks a drag that has to be refused, and then nothing may
        // be selected either.
        if (added.isNull()) {
            QVERIFY(rects.isEmpty());
            QVERIFY(rig.view.selectedName().isEmpty());
        } else {
            QCOMPARE(rects, QList<QRectF>{added});
            QCOMPARE(rig.view.selectedName(), QString("Region4"));
        }
    }

    void clickSelectsAndDragMoves()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy selected(&rig.view, &CMultiRectViewBase::selectRect);
        QSignalSpy moved(&rig.view, &CMultiRectViewBase::moveRect);
        press(&rig.view, QPoint(150, 150));
        release(&rig.view, QPoint(150, 150));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QString("Region1"));
        QCOMPARE(moved.count(), 0);

        press(&rig.view, QPoint(150, 150));
        // 20 and 10 widget pixels are 80 and 40 picture pixels, so (400, 400) becomes (480, 440).
        move(&rig.view, QPoint(170, 160));
        // The record holds the new place during the drag; the signal waits for the release.
        QCOMPARE(rig.rect("Region1"), QRectF(480, 440, 400, 400));
        QCOMPARE(moved.count(), 0);
        release(&rig.view, QPoint(170, 160));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), QString("Region1"));
        // Still 1 after the second press: a region that is already selected is not reported again.
        QCOMPARE(selected.count(), 1);
    }

    void dragStopsShortOfTheEdges()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        // The size stays 100 while the position is held back: 612 - 1 - 100 = 511 and 512 - 1 -
        // 100 = 411.
        drag(&rig.view, QPoint(150, 150), QPoint(900, 900));
        // Right and bottom stop one widget pixel short of the picture's edges.
        QCOMPARE(rig.view.displayToWidget(rig.rect("Region1")), QRectF(511, 411, 100, 100));
        // The region now covers 511 to 611 by 411 to 511, so (550, 450) grabs it. Left and top may
        // go right up to 0, without the spare pixel kept on the other two sides.
        drag(&rig.view, QPoint(550, 450), QPoint(-300, -300));
        QCOMPARE(rig.rect("Region1"), QRectF(0, 0, 400, 400));
    }

    void resizeKeepsTwentyPixels()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy resized(&rig.view, &CMultiRectViewBase::resizeRect);
        move(&rig.view, QPoint(200, 150)); // right edge: zone 6
        QCOMPARE(rig.view.cursor().shape(), Qt::SizeHorCursor);
        press(&rig.view, QPoint(200, 150));
        // Moves the right edge from 200 to 130, which leaves 30 widget pixels or 120 picture
        // pixels.
        move(&rig.view, QPoint(130, 150));
        QCOMPARE(rig.rect("Region1"), QRectF(400, 400, 120, 400));
        move(&rig.view, QPoint(110, 150)); // 10 px: refused, the last size stays
        QCOMPARE(rig.rect("Region1"), QRectF(400, 400, 120, 400));
        release(&rig.view, QPoint(110, 150));
        // Two moves but one signal: resizeRect waits for the release.
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.at(0).at(0).toString(), QString("Region1"));
        // Top-left corner past the picture: clamped to it.
        move(&rig.view, QPoint(100, 100));
        // The opposite corner stays where it is while this one goes to (0, 0), so the new size is
        // that corner's position: 400 + 120 = 520 by 800.
        press(&rig.view, QPoint(100, 100));
        move(&rig.view, QPoint(-50, -50));
        release(&rig.view, QPoint(-50, -50));
        QCOMPARE(rig.rect("Region1"), QRectF(0, 0, 520, 800));
    }

    void overlappingRegionsByKeyOrder()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.r.setRect(regionKind(), 2, true, 1200, 1200, 1600, 1600);
        rig.r.setRect(regionKind(), 10, true, 1300, 1300, 1700, 1700);
        // The model still holds what the rig's constructor read; the two new regions reach it
        // through this second load.
        rig.model.loadFromDevice(1, 1);
        QSignalSpy selected(&rig.view, &CMultiRectViewBase::selectRect);
        // In the view Region2 covers 300 to 400 and Region10 covers 325 to 425, so the point lies
        // in both. Compared as text, "Region10" sorts before "Region2".
        press(&rig.view, QPoint(350, 350));
        release(&rig.view, QPoint(350, 350));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QString("Region10"));
    }

    void deleteKeyDisables()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy deleted(&rig.view, &CMultiRectViewBase::delRect);
        ::deleteKey(&rig.view);
        QCOMPARE(deleted.count(), 0);
        press(&rig.view, QPoint(150, 150));
        release(&rig.view, QPoint(150, 150));
        // Drops what the click wrote, so the log below holds just the writes of the deletion.
        rig.r.clearLog();
        ::deleteKey(&rig.view);
        QCOMPARE(deleted.count(), 1);
        // Deleting disables the region on the reader and takes its label away, but the view keeps
        // the name selected.
        QCOMPARE(rig.view.selectedName(), QString("Region1"));
        QCOMPARE(rig.r.log(), (QStringList{"CodeRegionSelector=Region1", "CodeRegionEnable=false"}));
        QVERIFY(rig.view.labels().isEmpty());
    }

    void deleteAfterResizeZonePress()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        rig.r.setRect(regionKind(), 3, true, 1600, 400, 2000, 800);   // widget (400, 100, 100, 100)
        rig.r.setRect(regionKind(), 10, true, 2000, 1600, 2400, 2000);
        rig.model.loadFromDevice(1, 1); // the camera has Region10 selected
        move(&rig.view, QPoint(395, 150)); // just left of Region3: its resize zone
        // 5 px left of Region3's edge at 400: outside the rectangle but inside its resize zone.
        // Such a press has to select the region too, or Delete would have the wrong target.
        press(&rig.view, QPoint(395, 150));
        release(&rig.view, QPoint(395, 150));
        QCOMPARE(rig.view.selectedName(), QString("Region3"));
        rig.r.clearLog();
        ::deleteKey(&rig.view);
        // CodeRegionEnable applies to the entry the selector points to, so the selector has to be
        // written first. Otherwise an entry the camera still had selected, such as Region10, would
        // be switched off instead.
        QCOMPARE(rig.r.log(), (QStringList{"CodeRegionSelector=Region3", "CodeRegionEnable=false"}));
        QCOMPARE(rig.r.entryValue(regionKind(), 1, "CodeRegionEnable"), QString("true"));
        QCOMPARE(rig.r.entryValue(regionKind(), 10, "CodeRegionEnable"), QString("true"));
    }

    void gridSave()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy saved(&rig.view, &CMultiROIDrawableImageView::addNewRects);
        rig.view.setGridSize(2, 3);
        rig.view.setGridMode(true);
        // The grid starts 2 px smaller than the 612 x 512 view in both directions.
        QCOMPARE(rig.view.gridRect(), QRectF(0, 0, 610, 510));
        QVERIFY(rig.view.gridSaveDialog()->isVisible());
        QVERIFY(!testsupport::saveScreen(&rig.view, "regions-view-grid").isEmpty());
        // findChild searches the whole tree below the view, so the button is found inside the save
        // dialog.
        rig.view.findChild<QToolButton*>("btnSave")->click();
        QCOMPARE(saved.count(), 1);
        const auto cells = saved.at(0).at(0).value<QList<QRectF>>();
        QCOMPARE(cells.size(), 6);
        QCOMPARE(cells[0].topLeft(), QPointF(0, 0));
        QVERIFY(cells[1].x() > cells[0].x() && cells[2].x() > cells[1].x());
        QCOMPARE(cells[1].y(), 0.0);
        // Cells are listed row by row: the fourth is back at x = 0 and lies lower, so
        // setGridSize(2, 3) means 2 rows of 3.
        QCOMPARE(cells[3].x(), 0.0);
        QVERIFY(cells[3].y() > 0);
        // Saving also ends grid mode and hides the dialog.
        QVERIFY(!rig.view.isGridMode());
        QVERIFY(!rig.view.gridSaveDialog()->isVisible());
    }

    void gridPressOutsideDrawsNothing()
    {
        RegionRig rig;
        QVERIFY2(rig.ok(), "the simulated reader could not be set up");
        QSignalSpy added(&rig.view, &CMultiRectViewBase::addNewRect);
        rig.view.setGridSize(2, 2);
        rig.view.setGridMode(true);
        move(&rig.view, QPoint(610, 510)); // bottom-right corner of the grid
        press(&rig.view, QPoint(610, 510));
        // Pulls the corner in to (300, 250), which leaves free space to the right of and below the
        // grid for the next drag.
        move(&rig.view, QPoint(300, 250));
        release(&rig.view, QPoint(300, 250));
        QCOMPARE(rig.view.gridRect(), QRectF(0, 0, 300, 250));
        move(&rig.view, QPoint(500, 450));
        // 60 x 40 px would be large enough for a region outside grid mode. Here it adds none and
        // leaves the grid as it was.
        drag(&rig.view, QPoint(500, 450), QPoint(560, 490));
        QCOMPARE(added.count(), 0);
        QCOMPARE(rig.view.gridRect(), QRectF(0, 0, 300, 250));
        rig.view.findChild<QToolButton*>("btnCancel")->click();
        QVERIFY(!rig.view.isGridMode());
    }

    void autoTuneView()
    {
        Reader r;
        QVERIFY(r.ok());
        r.set("CodeRegionMatchEnable", "false"); // no gate in this view
        r.setRect(roiKind(), 1, true, 400, 400, 800, 800);
        CAutoTuneRoiManager model;
        model.setDevice(r.device);
        model.loadFromDevice(1, 1);
        CMultiCodeAutoTuneROIDrawableImageView view;
        view.setRoiManager(&model);
        view.setImage(picture());
        view.resize(612, 512);
        view.show();
        // The label is the bare number here, while the region view adds the user name, as in
        // "1:Gate".
        QCOMPARE(view.labels(), QStringList{"1"});
        QList<QRectF> rects;
        connect(&view, &CMultiRectViewBase::addNewRect, this, [&](QRectF rect) -> QString {
            rects << rect;
            return QStringLiteral("ROI2");
        }, Qt::DirectConnection);
        drag(&view, QPoint(300, 300), QPoint(340, 330));
        QCOMPARE(rects, QList<QRectF>{QRectF(1200, 1200, 160, 120)});
        QCOMPARE(view.selectedName(), QString("ROI2"));
        QVERIFY(!view.findChild<CGridSaveDlg*>());

        QSignalSpy deleted(&view, &CMultiRectViewBase::delRect);
        view.restoreAll();
        // One delRect for each of the ten ROIs, in the text order of their names, so ROI10 comes
        // second, before ROI2.
        QCOMPARE(deleted.count(), 10);
        QCOMPARE(deleted.at(1).at(0).toString(), QString("ROI10"));
        // A restored ROI spans the whole picture, its right and bottom edges being the last
        // pixels: 2448 - 1 and 2048 - 1.
        QCOMPARE(r.edges(roiKind(), 4), QString("0,0,2447,2047"));
    }

    void setImageFromAWorker()
    {
        CMultiCodeAutoTuneROIDrawableImageView view;
        CAutoTuneRoiManager model;
        view.setRoiManager(&model);
        view.resize(612, 512);
        view.show();
        const QImage wide = picture(800, 400, 60), tall = picture(400, 800, 160);
        std::atomic<bool> done{false};
        // Put no check that can return early between here and join(): destroying a std::thread
        // that is still joinable ends the program, and the worker uses this function's locals by
        // reference.
        std::thread worker([&] {
            for (int i = 0; i < 60; ++i)
                view.setImage(i % 2 ? tall : wide);
            // The loop ends with i = 59 and so with the tall picture; this call makes the wide one
            // the last for certain.
            view.setImage(wide);
            done = true;
        });
        while (!done) {
            // Paints the view on this thread while the worker swaps pictures; processEvents then
            // delivers what has been queued meanwhile.
            view.grab();
            QCoreApplication::processEvents();
        }
        worker.join();
        // 800 x 400 fitted to a width of 612 is 306 high, and (512 - 306) / 2 = 103 is left above
        // it. The macro keeps events running, so an update still under way can arrive.
        QTRY_COMPARE(view.imageArea(), QRectF(0, 103, 612, 306));
        const QImage shown = view.grab().toImage();
        QCOMPARE(qGray(shown.pixel(300, 250)), 60);
        // y = 50 lies above the picture's top at 103, so this is the view's background.
        QCOMPARE(shown.pixel(300, 50), QColor(24, 23, 23).rgb());
    }

    void withoutModelOrPicture()
    {
        CMultiROIDrawableImageView view;
        view.resize(300, 200);
        view.show();
        QSignalSpy added(&view, &CMultiRectViewBase::addNewRect);
        // 90 px square, large enough to add a region if there were a picture and a model.
        drag(&view, QPoint(10, 10), QPoint(100, 100));
        QCOMPARE(added.count(), 0);
        QVERIFY(!view.grab().isNull());
        // A picture area without width converts nothing.
        QCOMPARE(view.widgetToDisplay(QRectF(10, 10, 50, 50)), QRectF());
        QCOMPARE(view.displayToWidget(QRectF(10, 10, 50, 50)), QRectF());
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRegionsViews)
#include "tst_regions_views.moc"
