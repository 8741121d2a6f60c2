// Frameless dialogs and title bars: drag, edge bands, maximise, content sizing, hit test.
#include "UIComponent/Dialogs/CommonDlg.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/ContentWidget.h"
#include "UIComponent/Dialogs/FrameDialog.h"
#include "UIComponent/Dialogs/FramelessGeometry.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using tavrin::HoverRegion;
// Drives frameless dialogs with hand-made mouse events and compares where their windows end up,
// while the geometry functions are checked directly on fixed rectangles. Every simulated drag goes
// through drag() and send(), which work in global positions because the window moves under the
// pointer. FormDialog supplies a plain dialog with an embedded title bar; the remaining dialog
// tests build a CFrameDialog, which brings its own bar. Slots ending in _data fill the table for
// the slot of the same name, and HoverRegion has to be a metatype to be a column there.
Q_DECLARE_METATYPE(tavrin::HoverRegion)

namespace {
void send(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The local position is worked out from where the widget is now, so the same global point
    // gives another local one after the window has moved. sendEvent delivers at once, which lets
    // the callers compare geometry right after a drag without waiting.
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Hover at `from`, press there, drag to `to`, release: as a user drags.
void drag(QWidget* bar, const QPoint& from, const QPoint& to)
{
    send(bar, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Qt's convention for moves: no button caused the event, the held one appears only in the
    // button set. On release it is the other way round, left as the cause and the set already
    // empty.
    send(bar, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A dialog whose form embeds a CCommonTitleBar, like the system's dialogs.
struct FormDialog {
    CCommonDlg dialog;
    // Owned by the dialog as its child, so it is deleted along with it.
    CCommonTitleBar* bar;
    FormDialog()
    {
        auto* layout = new QVBoxLayout(&dialog);
        // With no margins the bar starts at the dialog's top left corner, so a point in the bar
        // has the same coordinates in the dialog.
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new CCommonTitleBar(&dialog);
        bar->setFixedHeight(36);
        layout->addWidget(bar);
        layout->addWidget(new QLabel(QStringLiteral("body"), &dialog), 1);
        dialog.setGeometry(200, 150, 400, 300);
        // Showing the dialog applies the layout; the tests rely on the bar then being 400 x 36
        // when they pick points in it.
        dialog.show();
    }
};
} // namespace

class TestFrameless : public QObject {
    Q_OBJECT
private slots:
    void hoverRegion_data();
    void hoverRegion();
    void titleBarDragKeepsOffset();
    void dragFromEdgeBandDoesNotMove_data();
    void dragFromEdgeBandDoesNotMove();
    void commonTitleBarMovesItsParent();
    void doubleClickWithoutMaximiseDoesNothing();
    void maximiseAndRestore();
    void titleBarChildren();
    void commonDlgFlags();
    void commonDlgResize_data();
    void commonDlgResize();
    void contentSizing();
    void contentReplacedAndRemoved();
    void contentClosesDialog();
    void hitTest_data();
    void hitTest();
};

void TestFrameless::hoverRegion_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("band");
    QTest::addColumn<HoverRegion>("expected");
    // Rect (100,100) 200 x 36: columns 100..299, rows 100..135.
    QTest::newRow("inside") << QPoint(200, 118) << 5 << HoverRegion::Inside;
    QTest::newRow("left edge column") << QPoint(100, 118) << 5 << HoverRegion::Left;
    // The distance 105 - 100 = 5 still counts, so a band of 5 is six columns wide, 100 to 105, and
    // 106 is the first one inside.
    QTest::newRow("left band end") << QPoint(105, 118) << 5 << HoverRegion::Left;
    QTest::newRow("just past left band") << QPoint(106, 118) << 5 << HoverRegion::Inside;
    QTest::newRow("right edge column") << QPoint(299, 118) << 5 << HoverRegion::Right;
    // The last column is 100 + 200 - 1 = 299, and 299 - 5 = 294 still belongs to the band.
    QTest::newRow("right band end") << QPoint(294, 118) << 5 << HoverRegion::Right;
    QTest::newRow("top") << QPoint(200, 103) << 5 << HoverRegion::Top;
    QTest::newRow("bottom") << QPoint(200, 135) << 5 << HoverRegion::Bottom;
    // A point in two bands at once gives the corner, not one of its sides.
    QTest::newRow("top left") << QPoint(101, 101) << 5 << HoverRegion::TopLeft;
    QTest::newRow("bottom right") << QPoint(298, 134) << 5 << HoverRegion::BottomRight;
    QTest::newRow("bottom left") << QPoint(100, 135) << 5 << HoverRegion::BottomLeft;
    QTest::newRow("top right") << QPoint(299, 100) << 5 << HoverRegion::TopRight;
    QTest::newRow("narrow band: 3 px inside") << QPoint(103, 118) << 2 << HoverRegion::Inside;
    QTest::newRow("narrow band: 2 px") << QPoint(102, 118) << 2 << HoverRegion::Left;
    // Inside also means "no edge at all": a point left of the rectangle must not count as its left
    // edge.
    QTest::newRow("outside") << QPoint(90, 118) << 5 << HoverRegion::Inside;
}

void TestFrameless::hoverRegion()
{
    QFETCH(QPoint, pos);
    QFETCH(int, band);
    QFETCH(HoverRegion, expected);
    QCOMPARE(tavrin::hoverRegion(QRect(100, 100, 200, 36), pos, band), expected);
}

void TestFrameless::titleBarDragKeepsOffset()
{
    FormDialog f;
    const QPoint start = f.dialog.pos();
    const QPoint grab = f.bar->mapToGlobal(QPoint(150, 18));
    const QPoint offset = grab - start;
    // From a dialog at (200, 150) the grab is at (350, 168) and the release at (277, 209), which
    // puts the dialog at (127, 191). Different signs on the two axes would reveal a swapped or
    // negated one.
    drag(f.bar, grab, grab + QPoint(-73, 41));
    QCOMPARE(f.dialog.pos(), start + QPoint(-73, 41));
    QCOMPARE(f.bar->mapToGlobal(QPoint(150, 18)) - f.dialog.pos(), offset);
}

void TestFrameless::dragFromEdgeBandDoesNotMove_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<bool>("moves");
    // CCommonTitleBar: the outer 6 columns and rows (band 0..5) do not drag.
    QTest::newRow("left column 0") << QPoint(0, 18) << false;
    QTest::newRow("left column 5") << QPoint(5, 18) << false;
    QTest::newRow("column 6") << QPoint(6, 18) << true;
    QTest::newRow("top row 5") << QPoint(150, 5) << false;
    QTest::newRow("row 6") << QPoint(150, 6) << true;
    // Row 35 is the last of the bar's 36 rows, so the bottom edge is held back like the top one.
    QTest::newRow("bottom row") << QPoint(150, 35) << false;
}

void TestFrameless::dragFromEdgeBandDoesNotMove()
{
    QFETCH(QPoint, local);
    QFETCH(bool, moves);
    FormDialog f;
    const QPoint start = f.dialog.pos();
    const QPoint from = f.bar->mapToGlobal(local);
    drag(f.bar, from, from + QPoint(30, 30));
    QCOMPARE(f.dialog.pos() != start, moves);
}

void TestFrameless::commonTitleBarMovesItsParent()
{
    CFrameDialog dialog(QStringLiteral("Area ROI"));
    dialog.setGeometry(300, 200, 400, 300);
    dialog.show();
    auto* bar = dialog.titleBar();
    // Placed by hand so that the columns used below do not depend on the dialog's layout.
    bar->setGeometry(0, 0, 400, 30);
    const QPoint start = dialog.pos();
    // Band of 2: column 3 already drags, column 2 does not.
    const QPoint inBand = bar->mapToGlobal(QPoint(2, 15));
    // This drag has to leave the dialog where it was, since the second one is measured from the
    // same start.
    drag(bar, inBand, inBand + QPoint(10, 10));
    QCOMPARE(dialog.pos(), start);
    const QPoint inside = bar->mapToGlobal(QPoint(3, 15));
    drag(bar, inside, inside + QPoint(10, 10));
    QCOMPARE(dialog.pos(), start + QPoint(10, 10));
}

void TestFrameless::doubleClickWithoutMaximiseDoesNothing()
{
    FormDialog f;
    const QRect before = f.dialog.geometry();
    QTest::mouseDClick(f.bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 18));
    QCOMPARE(f.dialog.geometry(), before);
    QVERIFY(!f.bar->isMaximized());
    // The direct call is refused as well, so the setting guards the action itself and not just the
    // double click.
    f.bar->showMaxRestore();
    QCOMPARE(f.dialog.geometry(), before);
}

void TestFrameless::maximiseAndRestore()
{
    FormDialog f;
    f.bar->setMaximizeEnabled(true);
    const QRect before = f.dialog.geometry();
    QTest::mouseDClick(f.bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 18));
    QVERIFY(f.bar->isMaximized());
    // The available area, which leaves out space reserved by panels or task bars, not the full
    // screen.
    QCOMPARE(f.dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    // A maximised window does not move.
    const QPoint grab = f.bar->mapToGlobal(QPoint(150, 18));
    drag(f.bar, grab, grab + QPoint(20, 20));
    QCOMPARE(f.dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    // Maximised by double click but restored by the button: both must work on the same state. The
    // button is found by its object name, so renaming it breaks this line.
    QTest::mouseClick(f.bar->findChild<QToolButton*>(QStringLiteral("btnMax")), Qt::LeftButton);
    QVERIFY(!f.bar->isMaximized());
    // The drag refused above must not have replaced the remembered geometry either.
    QCOMPARE(f.dialog.geometry(), before);
}

void TestFrameless::titleBarChildren()
{
    QWidget window;
    auto* bar = new CCommonTitleBar(&window);
    // Nobody has set a title yet: creating the bar already gives its parent window this default.
    QCOMPARE(window.windowTitle(), QStringLiteral("Window Title"));
    QVERIFY(bar->findChild<QWidget*>(QStringLiteral("widGlobol")));
    QVERIFY(!bar->findChild<QLabel*>(QStringLiteral("lbLogo")));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("Window Title"));
    QCOMPARE(bar->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    bar->setTitle(QStringLiteral("Settings"));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("lbTitle"))->text(), QStringLiteral("Settings"));

    QWidget parent;
    auto* common = new CommonTitleBar(&parent);
    QCOMPARE(parent.windowTitle(), QStringLiteral("Window Title"));
    QVERIFY(common->findChild<QLabel*>(QStringLiteral("lbLogo")));
    QCOMPARE(common->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // Shown first, as otherwise the check for invisibility after the click would pass without any
    // closing.
    parent.show();
    QTest::mouseClick(common->findChild<QToolButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    QVERIFY(!parent.isVisible());
}

void TestFrameless::commonDlgFlags()
{
    CCommonDlg plain(nullptr, false, false);
    // 0x803 is Qt::Dialog (0x3) together with Qt::FramelessWindowHint (0x800). The mask leaves out
    // other hints, so these may change without failing the test.
    QCOMPARE(int(plain.windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint)), 0x803);
    QVERIFY(plain.hasMouseTracking());
    QVERIFY(plain.autoFillBackground());
    QCOMPARE(plain.windowModality(), Qt::NonModal);
    CCommonDlg modal(nullptr, false, true);
    QCOMPARE(modal.windowModality(), Qt::WindowModal);
}

void TestFrameless::commonDlgResize_data()
{
    QTest::addColumn<HoverRegion>("region");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QRect>("expected");
    const QRect r(100, 100, 300, 200); // right column 399, bottom row 299; minimum 100 x 80
    // The right and bottom edges end one pixel before the mouse, 451 giving column 450, whereas
    // the left and top edges land on the mouse position itself.
    QTest::newRow("right") << HoverRegion::Right << QPoint(451, 200) << QRect(QPoint(100, 100), QPoint(450, 299));
    QTest::newRow("bottom") << HoverRegion::Bottom << QPoint(200, 331) << QRect(QPoint(100, 100), QPoint(399, 330));
    QTest::newRow("left") << HoverRegion::Left << QPoint(50, 200) << QRect(QPoint(50, 100), QPoint(399, 299));
    // A refused move leaves the whole rectangle as it was; the edge is not pushed to the nearest
    // size allowed.
    QTest::newRow("left below minimum") << HoverRegion::Left << QPoint(300, 200) << r;
    QTest::newRow("top below minimum") << HoverRegion::Top << QPoint(200, 220) << r;
    QTest::newRow("top left") << HoverRegion::TopLeft << QPoint(90, 80) << QRect(QPoint(90, 80), QPoint(399, 299));
    QTest::newRow("inside") << HoverRegion::Inside << QPoint(10, 10) << r;
}

void TestFrameless::commonDlgResize()
{
    QFETCH(HoverRegion, region);
    QFETCH(QPoint, mouse);
    QFETCH(QRect, expected);
    // The same rectangle as r in the data function. The expected values are derived from it, so
    // both have to change together.
    QCOMPARE(tavrin::resizedGeometry(QRect(100, 100, 300, 200), region, mouse, QSize(100, 80)), expected);
}

void TestFrameless::contentSizing()
{
    CFrameDialog dialog;
    auto* page = new QWidget;
    page->resize(400, 300);
    dialog.setContentWidget(page);
    // The page keeps its 400 x 300 and the title bar adds 30 rows on top.
    QCOMPARE(dialog.size(), QSize(400, 330));
    QCOMPARE(page->parentWidget(), &dialog);
    // Without tracking, Qt reports mouse moves over the page only while a button is held.
    QVERIFY(page->hasMouseTracking());
    QCOMPARE(int(dialog.windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint)), 0x803);
    // Resizing is off: no minimise or maximise button, close stays.
    QVERIFY(dialog.titleBar()->findChild<QToolButton*>(QStringLiteral("btnMin"))->isHidden());
    // isHidden and not isVisible, because the dialog is never shown here and isVisible would be
    // false for the close button too.
    QVERIFY(dialog.titleBar()->findChild<QToolButton*>(QStringLiteral("btnMax"))->isHidden());
    QVERIFY(!dialog.titleBar()->findChild<QToolButton*>(QStringLiteral("btnClose"))->isHidden());
    dialog.setTitle(QStringLiteral("Region"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Region"));
}

void TestFrameless::contentReplacedAndRemoved()
{
    CFrameDialog dialog(QStringLiteral("Pages"));
    // A QPointer turns null when its widget is deleted, which is how the test sees that the dialog
    // disposes of a page it no longer uses.
    QPointer<QWidget> first = new QWidget;
    dialog.setContentWidget(first);
    QPointer<QWidget> second = new QWidget;
    dialog.setContentWidget(second);
    // Waits with the event loop running, so that a deletion put off until later is seen as well.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(dialog.contentWidget(), second.data());
    dialog.setContentWidget(nullptr);
    QTRY_VERIFY(second.isNull());
    QVERIFY(!dialog.contentWidget());
}

void TestFrameless::contentClosesDialog()
{
    CFrameDialog dialog;
    auto* page = new CContentWidget;
    dialog.setContentWidget(page);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The number given by the page must arrive as the dialog's result, in a single finished
    // signal.
    emit page->signalCloseDialog(7);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 7);
    QVERIFY(!dialog.isVisible());
}

void TestFrameless::hitTest_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("code");
    // 400 x 300 dialog.
    QTest::newRow("client") << 200 << 150 << 1;
    // The left band is columns 1 to 4: column 0 and column 5 both count as client area.
    QTest::newRow("column 0 is client") << 0 << 150 << 1;
    QTest::newRow("left 1") << 1 << 150 << 10;
    QTest::newRow("left 4") << 4 << 150 << 10;
    QTest::newRow("left 5 is client") << 5 << 150 << 1;
    QTest::newRow("right 396") << 396 << 150 << 11;
    // Unlike column 0 on the left, the outermost column 400 - 1 = 399 does belong to its edge.
    QTest::newRow("right 399") << 399 << 150 << 11;
    QTest::newRow("top") << 200 << 1 << 12;
    QTest::newRow("bottom") << 200 << 299 << 15;
    // Both distances lie within their bands, so the corner code wins over the codes for left and
    // top.
    QTest::newRow("top left") << 2 << 2 << 13;
    QTest::newRow("top right") << 398 << 3 << 14;
    QTest::newRow("bottom left") << 3 << 297 << 16;
    QTest::newRow("bottom right") << 399 << 299 << 17;
}

void TestFrameless::hitTest()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, code);
    QCOMPARE(tavrin::frameHitTest(dx, dy, 400, 300), code);
}

// Widgets need a full QApplication, so the variant without a GUI would not do here.
QTEST_MAIN(TestFrameless)
#include "tst_frameless.moc"
