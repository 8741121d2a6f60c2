// Single-ROI dialog run through the modal seam: a 1280 x 960 picture.
#include "RegionsFixture.h"
#include "Screens.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/RegionEdit/DrawableImageView.h"
#include "UIComponent/RegionEdit/ROIDialog.h"

#include <QMouseEvent>
#include <QtTest>

namespace {
// Runs the single-ROI dialog as a modal one without a user. execModal hands the dialog to the
// ScopedDialogAnswerer in force, whose handler shows it, works the view and clicks the save
// button. The tests then compare getRect(), in picture pixels, with the expected rectangle. Mouse
// points are derived from the view's imageArea(), so they do not depend on the size the dialog
// happens to get.
QImage picture()
{
    QImage image(1280, 960, QImage::Format_RGB32);
    image.fill(QColor(80, 90, 100));
    QPainter p(&image);
    p.setPen(QPen(QColor(230, 230, 230), 8));
    for (int x = 0; x < 1280; x += 160)
        p.drawLine(x, 0, x, 960);
    return image;
}
// Takes a fractional point, since the corners of the picture area need not lie on whole widget
// pixels.
void mouse(QWidget* w, QEvent::Type type, QPointF p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, p, w->mapToGlobal(p.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// The tolerance is absolute, so it also works where the expected value is 0, as in the "drawn
// wholly outside" row.
bool near(const QRectF& a, const QRectF& b)
{
    const double e = 1e-6;
    return qAbs(a.x() - b.x()) < e && qAbs(a.y() - b.y()) < e && qAbs(a.width() - b.width()) < e &&
           qAbs(a.height() - b.height()) < e;
}
QString text(const QRectF& r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
} // namespace

class TestRoiDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { regionstest::applyStyle(); }

    // The kind has to match exactly, including case; an unknown one gives an empty title.
    void titles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("bar") << "BarCodeROI" << "Barcode ROI";
        QTest::newRow("matrix") << "MatrixCodeROI" << "Matrixcode ROI";
        QTest::newRow("exposure") << "ExposureROI" << "Exposure ROI";
        QTest::newRow("focus") << "FocusROI" << "Focus ROI";
        QTest::newRow("vision") << "VisionROI" << "Vision ROI";
        QTest::newRow("auto") << "AutoROI" << "";
        QTest::newRow("case differs") << "barcoderoi" << "";
    }
    void titles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        ROIDialog dialog(kind);
        QCOMPARE(dialog.windowTitle(), title);
    }

    void nullPicture()
    {
        ROIDialog dialog("FocusROI");
        // A null picture is refused and leaves drawing off (mode 0); a real one turns it on (mode
        // 1).
        QVERIFY(!dialog.setImage(QImage()));
        QCOMPARE(dialog.view()->drawMode(), 0);
        QVERIFY(dialog.setImage(picture()));
        QCOMPARE(dialog.view()->drawMode(), 1);
    }

    void runs_data()
    {
        QTest::addColumn<QRectF>("given");     // null: no setRect
        QTest::addColumn<QString>("action");   // "ok", "max", "outside", "draw"
        QTest::addColumn<QRectF>("expected");
        const QRectF roi(200, 120, 480, 360);
        QTest::newRow("given, OK") << roi << "ok" << roi;
        QTest::newRow("nothing given, OK") << QRectF() << "ok" << QRectF(0, 0, 1280, 960);
        // Has a height, so it is not null and does reach setRect. Being empty, it counts as no
        // ROI, and OK gives the whole picture.
        QTest::newRow("empty given, OK") << QRectF(10, 10, 0, 50) << "ok" << QRectF(0, 0, 1280, 960);
        QTest::newRow("given, Maximize, OK") << roi << "max" << QRectF(0, 0, 1280, 960);
        // Drawing replaces the given ROI even when nothing of the new one lies on the picture; the
        // result is then empty.
        QTest::newRow("drawn wholly outside") << roi << "outside" << QRectF(0, 0, 0, 0);
    }
    void runs()
    {
        QFETCH(QRectF, given);
        QFETCH(QString, action);
        QFETCH(QRectF, expected);
        ROIDialog dialog("BarCodeROI");
        QVERIFY(dialog.setImage(picture()));
        // isNull() asks for width and height both 0, so it holds back the "nothing given" row but
        // not the "empty given" one.
        if (!given.isNull())
            dialog.setRect(given);
        tavrin::ScopedDialogAnswerer answerer([&](QDialog* d) {
            d->show();
            // Lets the layout settle, because imageArea() is read below to place the mouse.
            QCoreApplication::processEvents();
            CDrawableImageView* view = dialog.view();
            if (action == "max")
                regionstest::click(d, "btnMaxRegion");
            if (action == "outside") {
                // Up and left of the picture, wholly outside it.
                const QRectF area = view->imageArea();
                // The drag runs from 60 to 10 px above and left of the picture's corner, so it
                // ends before reaching the picture.
                const QPointF a = area.topLeft() - QPointF(60, 60);
                const QPointF b = area.topLeft() - QPointF(10, 10);
                mouse(view, QEvent::MouseButtonPress, a);
                mouse(view, QEvent::MouseMove, b);
                mouse(view, QEvent::MouseButtonRelease, b);
            }
            // True for the first row alone, the one with a real ROI and a plain OK, so a single
            // screenshot is saved.
            if (action == "ok" && given.width() > 0)
                testsupport::saveScreen(d, "roi-dialog");
            regionstest::click(d, "saveButton");
            return d->result();
        });
        // 1 is QDialog::Accepted, the result that the save button leaves.
        QCOMPARE(tavrin::execModal(&dialog), 1);
        QVERIFY2(near(dialog.getRect(), expected), qPrintable(text(dialog.getRect())));
    }

    void openAndOkCyclesKeepTheRoi()
    {
        QRectF roi(333, 211, 407, 299);
        tavrin::ScopedDialogAnswerer answerer([](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            regionstest::click(d, "saveButton");
            return d->result();
        });
        // Each round starts from the rectangle the last one returned, so a small error in the way
        // to the view and back would add up over four rounds.
        for (int i = 0; i < 4; ++i) {
            ROIDialog dialog("ExposureROI");
            dialog.setImage(picture());
            dialog.setRect(roi);
            QCOMPARE(tavrin::execModal(&dialog), 1);
            // Compared with the starting numbers and not with roi, which would move along with a
            // drift.
            QVERIFY2(near(dialog.getRect(), QRectF(333, 211, 407, 299)), qPrintable(text(dialog.getRect())));
            roi = dialog.getRect();
        }
    }

    void drawnRoi()
    {
        ROIDialog dialog("VisionROI");
        dialog.setImage(picture());
        tavrin::ScopedDialogAnswerer answerer([&](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            CDrawableImageView* view = dialog.view();
            const QRectF area = view->imageArea();
            const QPointF a = area.topLeft() + QPointF(area.width() / 4, area.height() / 4);
            const QPointF b = area.topLeft() + QPointF(area.width() / 2, area.height() / 2);
            // Drawn backwards, from the middle of the picture up to its quarter point, so the
            // corners have to be put in order.
            mouse(view, QEvent::MouseButtonPress, b);
            mouse(view, QEvent::MouseMove, a);
            mouse(view, QEvent::MouseButtonRelease, a);
            regionstest::click(d, "saveButton");
            return d->result();
        });
        QCOMPARE(tavrin::execModal(&dialog), 1);
        const QRectF r = dialog.getRect();
        // A quarter of 1280 x 960 is (320, 240), and from there to the middle at x = 640 is a
        // width of 320. The few pixels of tolerance allow for one widget pixel covering more than
        // one picture pixel.
        QVERIFY2(qAbs(r.x() - 320) < 3 && qAbs(r.y() - 240) < 3 && qAbs(r.width() - 320) < 4, qPrintable(text(r)));
    }
};

QTEST_MAIN(TestRoiDialog)
#include "tst_roi_dialog.moc"
