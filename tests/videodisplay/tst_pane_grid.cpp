// The pane grid on simulated readers: growth when panes run out, the 16-pane
// limit, layout changes, maximising, swaps that survive layouts, work-model
// changes, the selection of free panes, tool targets and the hint pop-ups.
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"
#include "UIComponent/Widgets/WaitGifForm.h"

#include "Screens.h"
#include "SimReaders.h"
#include "VideoTestUtil.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "Utils/Utils.h"

#include <QGridLayout>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace videotest;

namespace {

// Devices that exist in the manager without a reader behind them: enough for placement.
QVector<CRvDevicePtr> plainDevices(int n)
{
    // Nothing stands behind these devices, which is enough where a test only asks which device a
    // pane holds: each is a separate object.
    QVector<CRvDevicePtr> out;
    for (int i = 0; i < n; ++i)
        out << CRvDevicePtr(new CRvDevice);
    return out;
}

// What a pane shows (its visible widgets, where) and its tab order (the widgets Tab
// reaches, in the order of the focus chain).
QStringList paneShape(CVideoForm* pane)
{
    // Walks the focus chain once round, starting at the pane. The chain is a ring through the
    // whole window, so widgets outside the pane are passed over and the walk ends when it is back
    // at the pane. Positions are relative to the pane, so panes from different windows can be
    // compared.
    QStringList shown, tabs;
    QWidget* w = pane;
    do {
        if (w == pane || pane->isAncestorOf(w)) {
            const QString name = QLatin1String(w->metaObject()->className()) + ' ' + w->objectName();
            if (w->isVisibleTo(pane))
                shown << QStringLiteral("%1 %2,%3 %4x%5")
                             .arg(name)
                             .arg(w->mapTo(pane, QPoint()).x())
                             .arg(w->mapTo(pane, QPoint()).y())
                             .arg(w->width())
                             .arg(w->height());
            // Only the focus policy counts here, so a hidden widget that accepts Tab is listed
            // too.
            if (w->focusPolicy() & Qt::TabFocus)
                tabs << QStringLiteral("tab ") + name;
        }
        w = w->nextInFocusChain();
    } while (w && w != pane);
    // The visible widgets are sorted because their order in the chain is no part of the picture;
    // the tab entries are appended unsorted, as their order is what gets compared.
    shown.sort();
    return shown + tabs;
}

// Asking the grid for a pane makes it if it does not exist, so counting makes all 16; check
// isPaneMade before calling this. Visibility is relative to the grid, so the count also works on a
// grid never shown.
int shownPanes(CMultiVideoForm& grid)
{
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += grid.pane(i)->isVisibleTo(&grid) ? 1 : 0;
    return n;
}

} // namespace

class TestPaneGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    // The application state is one object shared by the tests, so each starts from work model 0
    // whatever the last one left.
    void init() { CApplicationState::instance()->setWorkModel(0); }
    void growsWhenPanesRunOut();
    void paneMadeLateShowsItsReader();
    void noPaneForSeventeenth();
    void sameLayoutSilentUnlessMaximised();
    void hiddenSelectedDeviceMaximises();
    void swapsSurviveLayouts();
    void changeModelBindsShownPanes();
    void freePaneKeepsHighlight();
    void toolsActOnFirstPaneOutsideNormal();
    void hintsBelowTopCentred();
    void gridScreens();
    void openingPaneHoldsBarsUntilWaitEnds();
};

void TestPaneGrid::growsWhenPanesRunOut()
{
    CMultiVideoForm grid;
    grid.resize(800, 600);
    QCOMPARE(grid.paneCount(), 1);
    const QVector<CRvDevicePtr> devices = plainDevices(5);
    QSignalSpy layouts(&grid, &CMultiVideoForm::layout_changed);
    // The layout goes from 1 to 2, 2 to 4 and 4 to 9; the fourth device finds a free pane and
    // changes nothing. Five openings therefore give three layout signals, the number checked
    // below.
    const int expected[] = {1, 2, 4, 4, 9};
    for (int i = 0; i < 5; ++i) {
        grid.onDeviceOpening(devices[i]);
        QCOMPARE(grid.paneCount(), expected[i]);
    }
    // The fifth device takes position 4, and is selected.
    QVERIFY(grid.paneAt(4)->isShowingDevice(devices[4]));
    QCOMPARE(grid.selected(), 4);
    QCOMPARE(layouts.count(), 3);
    for (int i = 0; i < 5; ++i)
        QVERIFY(grid.pane(i)->isShowingDevice(devices[i]));
}

// Only the shown pane exists at first; one a larger layout shows is made then, takes
// the display switches set before it and shows its reader's frames.
void TestPaneGrid::paneMadeLateShowsItsReader()
{
    // Declared before the grid, so the grid and its panes are destroyed before the simulated
    // readers.
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("GRD0201", "127.0.35.31"));
    CRvDevicePtr b = readers.connect(readers.addGigE("GRD0202", "127.0.35.32"));
    QVERIFY(a && b);
    CMultiVideoForm grid;
    grid.resize(800, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(grid.isPaneMade(0));
    for (int i = 1; i < 16; ++i)
        QVERIFY2(!grid.isPaneMade(i), qPrintable(QString::number(i)));
    // Set while panes 1 to 15 do not exist, so the grid has to remember the switches and hand them
    // to a pane made later.
    grid.setTextEnabled(false);
    grid.setCrosshairEnabled(true);
    grid.setChunkDataEnabled(false);
    grid.onDeviceOpening(a);
    QVERIFY(!grid.isPaneMade(1));
    grid.onDeviceOpening(b);  // grows to two panes
    QVERIFY(grid.isPaneMade(1));
    QVERIFY(!grid.isPaneMade(2));
    // pane() makes a missing pane, so isPaneMade is checked before this call; the other way round
    // the check could not fail.
    CVideoForm* late = grid.pane(1);
    QVERIFY(late->isShowingDevice(b));
    QVERIFY(late->isVisible());
    auto* cells = grid.findChild<QGridLayout*>(QStringLiteral("gridLayoutMain"));
    QVERIFY(cells && cells->indexOf(late) >= 0);
    QVERIFY(!late->adapter().textEnabled);  // (binding takes crosshair and chunk data from the settings)
    QSignalSpy shown(late->displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    setDriverVersionQuery([](std::string& v) {
        v = "2.2.1.0";
        return true;
    });
    QVERIFY(grid.startPlay(b));
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 1, 10000);
    testsupport::saveScreen(&grid, QStringLiteral("videodisplay-grid-late-pane"));
    QVERIFY(grid.stopPlay(b));
    // Asking for a pane no layout showed makes it, hidden and in no cell.
    CVideoForm* asked = grid.pane(9);
    QVERIFY(grid.isPaneMade(9));
    QVERIFY(!asked->isVisibleTo(&grid));
    QCOMPARE(cells->indexOf(asked), -1);
    // No device is bound to this pane, so the settings have not replaced any switch and all three
    // can be compared with the values set at the start.
    QVERIFY(!asked->adapter().textEnabled);
    QVERIFY(asked->adapter().crosshairEnabled);
    QVERIFY(!asked->adapter().chunkDataEnabled);
}

// With all 16 panes taken there is no larger layout, so one more device gets no pane and no layout
// signal is sent. Once a pane is freed, the same device can be opened again.
void TestPaneGrid::noPaneForSeventeenth()
{
    CMultiVideoForm grid;
    const QVector<CRvDevicePtr> devices = plainDevices(17);
    for (int i = 0; i < 16; ++i)
        grid.onDeviceOpening(devices[i]);
    QCOMPARE(grid.paneCount(), 16);
    QSignalSpy layouts(&grid, &CMultiVideoForm::layout_changed);
    grid.onDeviceOpening(devices[16]);
    QCOMPARE(layouts.count(), 0);
    for (int i = 0; i < 16; ++i)
        QVERIFY(!grid.pane(i)->isShowingDevice(devices[16]));
    grid.removeDevice(devices[3]);
    QVERIFY(grid.pane(3)->isFree());
    grid.onDeviceOpening(devices[16]);
    QVERIFY(grid.pane(3)->isShowingDevice(devices[16]));
}

// Asking again for the layout in force does nothing, unless a pane is maximised: then the same
// request ends that state and brings all four panes back.
void TestPaneGrid::sameLayoutSilentUnlessMaximised()
{
    CMultiVideoForm grid;
    grid.setPaneLayout(4, false);
    QSignalSpy layouts(&grid, &CMultiVideoForm::layout_changed);
    grid.setPaneLayout(4, false);
    QCOMPARE(layouts.count(), 0);
    grid.OnMaxMizeForm(2);
    QVERIFY(grid.isMaximized());
    QCOMPARE(shownPanes(grid), 1);
    grid.setPaneLayout(4, false);
    // The count covers the maximising and the repeated request together, so one signal is expected
    // for the two calls.
    QCOMPARE(layouts.count(), 1);
    QVERIFY(!grid.isMaximized());
    QCOMPARE(shownPanes(grid), 4);
    grid.setPaneLayout(7, false);  // not a layout: stored, nothing moves
    QCOMPARE(grid.paneCount(), 7);
    QCOMPARE(shownPanes(grid), 4);
}

void TestPaneGrid::hiddenSelectedDeviceMaximises()
{
    CMultiVideoForm grid;
    const QVector<CRvDevicePtr> devices = plainDevices(4);
    for (const CRvDevicePtr& d : devices)
        grid.onDeviceOpening(d);
    // The slot is a toggle: for a pane in the grid it maximises, for the maximised pane it
    // restores the grid, which is how this test ends.
    grid.OnMaxMizeForm(0);
    QVERIFY(!grid.pane(2)->isVisibleTo(&grid));
    grid.selectDevice(devices[2]);
    QVERIFY(grid.isMaximized());
    QVERIFY(grid.pane(2)->isVisibleTo(&grid));
    QVERIFY(!grid.pane(0)->isVisibleTo(&grid));
    QCOMPARE(grid.selected(), 2);
    QVERIFY(!grid.pane(2)->isHighlighted());  // a maximised pane shows no border
    // Restore.
    grid.OnMaxMizeForm(2);
    QVERIFY(!grid.isMaximized());
    QCOMPARE(shownPanes(grid), 4);
    QVERIFY(grid.pane(2)->isHighlighted());
}

// Panes are named in two ways: pane(i) is a fixed widget, paneAt(p) is the widget now at position
// p. A swap changes the second only, and has to last through layout changes.
void TestPaneGrid::swapsSurviveLayouts()
{
    CMultiVideoForm grid;
    grid.setPaneLayout(4, false);
    grid.OnSwapForm(0, 3);
    QCOMPARE(grid.paneAt(0), grid.pane(3));
    QCOMPARE(grid.paneAt(3), grid.pane(0));
    QCOMPARE(grid.selected(), 0);
    grid.setPaneLayout(9, false);
    grid.setPaneLayout(4, false);
    QCOMPARE(grid.paneAt(0), grid.pane(3));
    auto* layout = grid.findChild<QGridLayout*>(QStringLiteral("gridLayoutMain"));
    int row, column, rs, cs;
    // Reads the real cell from the Qt layout, since paneAt alone does not show where the widget
    // sits. The call also wants two span variables, which are not checked.
    layout->getItemPosition(layout->indexOf(grid.pane(3)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(0, 0));
    // Devices of a work model go to the shown positions.
    const QVector<CRvDevicePtr> devices = plainDevices(3);
    // Three devices need the four-pane layout, so the swap still applies: the first device belongs
    // at position 0, which is pane 3.
    CApplicationState::instance()->setChosenDevices(devices);
    grid.changeModel(3);
    QVERIFY(grid.paneAt(0)->isShowingDevice(devices[0]));
    QVERIFY(grid.pane(3)->isShowingDevice(devices[0]));
    QVERIFY(grid.paneAt(0)->isVisibleTo(&grid));
    // The chosen devices live in the shared application state and init does not clear them, so the
    // test does.
    CApplicationState::instance()->setChosenDevices({});
}

// changeModel takes the chosen devices, sets a layout that holds them and binds them in order:
// three give four panes with the last one free, one gives a single pane.
void TestPaneGrid::changeModelBindsShownPanes()
{
    CMultiVideoForm grid;
    const QVector<CRvDevicePtr> devices = plainDevices(3);
    CApplicationState::instance()->setChosenDevices(devices);
    QSignalSpy layouts(&grid, &CMultiVideoForm::layout_changed);
    grid.changeModel(2);
    QCOMPARE(grid.paneCount(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY(grid.pane(i)->isShowingDevice(devices[i]));
    QVERIFY(grid.pane(3)->isFree());
    QCOMPARE(layouts.count(), 1);
    // Fewer devices: the layout shrinks, the others are unbound.
    CApplicationState::instance()->setChosenDevices({devices[1]});
    grid.changeModel(1);
    QCOMPARE(grid.paneCount(), 1);
    QVERIFY(grid.pane(0)->isShowingDevice(devices[1]));
    // The device moved from pane 1 to pane 0, so its old pane must let go of it.
    QVERIFY(grid.pane(1)->isFree());
    CApplicationState::instance()->setChosenDevices({});
}

// There is no main window here, so its answer is played by calling selectDevice with an empty
// pointer. The first such call after a click leaves the highlight alone, the second one clears it.
void TestPaneGrid::freePaneKeepsHighlight()
{
    CMultiVideoForm grid;
    grid.setPaneLayout(4, false);
    grid.resize(800, 600);
    grid.show();
    QSignalSpy selected(&grid, &CMultiVideoForm::select_device);
    QTest::mouseClick(grid.pane(2), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(grid.selected(), 2);
    QVERIFY(grid.pane(2)->isHighlighted());
    QVERIFY(!grid.pane(0)->isHighlighted());
    QCOMPARE(selected.count(), 1);
    // The main window answers with an empty selection: the highlight stays once.
    grid.selectDevice(CRvDevicePtr());
    QVERIFY(grid.pane(2)->isHighlighted());
    grid.selectDevice(CRvDevicePtr());
    QVERIFY(!grid.pane(2)->isHighlighted());
}

void TestPaneGrid::toolsActOnFirstPaneOutsideNormal()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("GRD0001", "127.0.35.1"));
    CRvDevicePtr b = readers.connect(readers.addGigE("GRD0002", "127.0.35.2"));
    QVERIFY(a && b);
    CMultiVideoForm grid;
    grid.onDeviceOpening(a);
    grid.onDeviceOpening(b);
    grid.OnFormHighLighted(1);
    QSignalSpy lock0(grid.pane(0)->displayForm()->controlBar(), &CVideoControlForm::signalLockMoveClicked);
    QSignalSpy lock1(grid.pane(1)->displayForm()->controlBar(), &CVideoControlForm::signalLockMoveClicked);
    grid.pane(1)->displayForm()->controlBar()->setStreamStartedState();
    grid.clickLockMove();  // normal work: the selected pane
    QCOMPARE(lock1.count(), 1);
    QCOMPARE(lock0.count(), 0);
    CApplicationState::instance()->setChosenDevices({a, b});
    setDriverVersionQuery([](std::string& v) {
        v = "2.2.1.0";
        return true;
    });
    grid.changeModel(2);  // unbinds (the bars go) and binds again
    // The bars watched so far went with the unbinding, so the new bars need spies of their own.
    QSignalSpy again0(grid.pane(0)->displayForm()->controlBar(), &CVideoControlForm::signalLockMoveClicked);
    QSignalSpy again1(grid.pane(1)->displayForm()->controlBar(), &CVideoControlForm::signalLockMoveClicked);
    // Pane 1 is selected again on purpose: with pane 0 selected, the first pane and the selected
    // one could not be told apart.
    grid.OnFormHighLighted(1);
    grid.clickLockMove();  // other work models: the first pane
    QCOMPARE(again0.count(), 1);
    QCOMPARE(again1.count(), 0);
    CApplicationState::instance()->setChosenDevices({});
    a->stopStream();
    b->stopStream();
}

// The grid is moved off the screen origin, so a pop-up placed by the grid's own coordinates
// instead of the screen's would fail the position checks.
void TestPaneGrid::hintsBelowTopCentred()
{
    CMultiVideoForm grid;
    grid.move(100, 50);
    grid.resize(800, 600);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.imageSaveHint()->setHideInterval(5000);
    grid.onShowImageSaveDlg(EN_SNAPSHOT_FINISHED, QStringLiteral("/tmp/pics"));
    ImageSaveInfoDlg* hint = grid.imageSaveHint();
    QVERIFY(hint->isVisible());
    const QPoint top = grid.mapToGlobal(QPoint(0, 0));
    QCOMPARE(hint->pos().y(), top.y() + 35);
    // A rectangle 800 wide spans 0 to 799, so its centre is 399 in whole pixels. A pop-up 300 wide
    // would start 399 - 150 = 249 pixels from the grid's left edge.
    QCOMPARE(hint->pos().x(), top.x() + grid.rect().center().x() - hint->width() / 2);
    grid.onShowErrHintDlg(1, QStringLiteral("Set parameter failed!"));
    QCOMPARE(grid.errorHint()->pos().y(), top.y() + 35);
    QCOMPARE(grid.errorHint()->pos().x(), top.x() + grid.rect().center().x() - grid.errorHint()->width() / 2);
    testsupport::saveScreen(hint, QStringLiteral("videodisplay-grid-hint"));
}

void TestPaneGrid::gridScreens()
{
    testsupport::SimReaders readers;
    QVector<CRvDevicePtr> devices;
    for (int i = 0; i < 4; ++i) {
        CRvDevicePtr d = readers.connect(readers.addGigE(qPrintable(QString("GRD01%1").arg(i)),
                                                         qPrintable(QString("127.0.35.%1").arg(10 + i))));
        QVERIFY(d);
        devices << d;
    }
    CMultiVideoForm grid;
    grid.resize(960, 720);
    grid.show();
    for (const CRvDevicePtr& d : devices) {
        grid.onDeviceOpening(d);
        QVERIFY(grid.startPlay(d));
    }
    QCOMPARE(grid.paneCount(), 4);
    // Each screenshot once every reader's pane has drawn a frame (since the layout was set).
    std::vector<std::unique_ptr<QSignalSpy>> drawn;
    for (int i = 0; i < devices.size(); ++i)
        drawn.emplace_back(new QSignalSpy(grid.pane(i)->displayForm()->displayWindow(),
                                          &CQtDisplayWndEx::signalNewFrameDisplayed));
    auto everyPaneDrew = [&] {
        return std::all_of(drawn.begin(), drawn.end(), [](const std::unique_ptr<QSignalSpy>& s) { return s->count() > 0; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(everyPaneDrew(), 10000);
    testsupport::saveScreen(&grid, QStringLiteral("videodisplay-grid-4"));
    grid.setPaneLayout(16, false);
    // Frames drawn so far are forgotten, so each of the four panes must draw again before the
    // second picture.
    for (auto& s : drawn)
        s->clear();
    QTRY_VERIFY_WITH_TIMEOUT(everyPaneDrew(), 10000);
    testsupport::saveScreen(&grid, QStringLiteral("videodisplay-grid-16"));
    for (const CRvDevicePtr& d : devices)
        QVERIFY(grid.stopPlay(d));
}

// The class declaration above is all this needs; Qt Test finds the last test by its slot, so its
// body may follow.
QTEST_MAIN(TestPaneGrid)
// A pane opened under the wait form makes its picture at once and its title and status
// bar a turn at a time, all hidden under the wait form; when the wait ends, early or
// after every part, the pane is the one a reader bound directly gets.
void TestPaneGrid::openingPaneHoldsBarsUntilWaitEnds()
{
    testsupport::SimReaders readers;
    QVector<CRvDevicePtr> devices;
    for (int i = 0; i < 3; ++i) {
        devices << readers.connect(readers.addGigE(qPrintable(QString("GRD030%1").arg(i)),
                                                   qPrintable(QString("127.0.35.4%1").arg(i))));
        QVERIFY(devices.last());
    }
    // Three grids: one goes through all build steps, one has its wait cut short, one has no wait.
    // They share one size because the pictures are compared pixel by pixel at the end.
    std::vector<std::unique_ptr<CMultiVideoForm>> grids;
    for (int i = 0; i < 3; ++i) {
        grids.emplace_back(new CMultiVideoForm);
        grids.back()->resize(640, 480);
        grids.back()->show();
        QVERIFY(QTest::qWaitForWindowExposed(grids.back().get()));
    }
    CMultiVideoForm& held = *grids[0];
    held.onDeviceOpening(devices[0], true);
    CVideoForm* pane = held.paneAt(0);
    QVERIFY(pane->isShowingDevice(devices[0]));
    QVERIFY(pane->barsHeld());
    QVERIFY(pane->waitOverlay() && pane->waitOverlay()->isVisible());
    QVERIFY(pane->displayForm() && !pane->displayForm()->isVisibleTo(pane));
    QVERIFY(!pane->titleBar() && !pane->statusBar());
    // Each call makes one part and returns true, the title bar first, then the status bar; it
    // returns false once nothing is left to make.
    QVERIFY(held.buildHeldPane());
    QVERIFY(pane->titleBar() && !pane->titleBar()->isVisibleTo(pane) && !pane->statusBar());
    QVERIFY(held.buildHeldPane());
    QVERIFY(pane->statusBar() && !pane->statusBar()->isVisibleTo(pane));
    QVERIFY(!held.buildHeldPane());
    testsupport::saveScreen(&held, QStringLiteral("videodisplay-grid-opening-held"));
    held.setDeviceWaitState(devices[0], EN_MSG_CONNECTED);
    QVERIFY(!pane->barsHeld() && !pane->waitOverlay());

    // The wait ends before the title and status bar were made: made then.
    CMultiVideoForm& early = *grids[1];
    early.onDeviceOpening(devices[1], true);
    early.setDeviceWaitState(devices[1], EN_MSG_CONNECTED);
    // Ending the wait made both bars itself, so no build step is left to do.
    QVERIFY(!early.buildHeldPane());

    CMultiVideoForm& direct = *grids[2];
    direct.onDeviceOpening(devices[2]);
    for (auto& g : grids)  // one name, so that the pictures compare
        g->paneAt(0)->titleBar()->setDeviceName(QStringLiteral("GRD0300"));
    QCoreApplication::processEvents();
    const QStringList expected = paneShape(direct.paneAt(0));
    // Guards the comparisons below: two nearly empty lists would match as well and prove nothing.
    QVERIFY(expected.size() > 20);
    QCOMPARE(paneShape(pane), expected);
    QCOMPARE(paneShape(early.paneAt(0)), expected);
    QCOMPARE(held.grab().toImage(), direct.grab().toImage());
    testsupport::saveScreen(&held, QStringLiteral("videodisplay-grid-opening-shown"));
}

#include "tst_pane_grid.moc"
