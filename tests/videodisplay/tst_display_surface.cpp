// The display surface of a video pane: background panel and error flag, the
// hidden control bar and its relayed commands, the float and sink requests, the
// right-mouse menu and the display window's leave events.
#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoHintForms.h"

#include "VideoTestUtil.h"

#include "Screens.h"

#include "LogicProcessor/Core/ApplicationState.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStateMachine>
#include <QtTest>

using namespace videotest;

// These tests need no reader: events are made by hand and sent with sendEvent, which runs the
// handlers before returning. Waiting is needed just for the state machine, the sink timer and the
// zoom, which may finish later.
class TestDisplaySurface : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    void formAndPos();
    void backgroundAndErrorFlag_data();
    void backgroundAndErrorFlag();
    void barStaysHidden();
    void relaysControlBar();
    void zoomReachesDisplay();
    void enterLeaveAndSinkTimer();
    void leaveOfDisplayConsumed();
    void menuOnlyWithDevice_data();
    void menuOnlyWithDevice();
};

void TestDisplaySurface::formAndPos()
{
    CVideoDisplayForm form;
    QCOMPARE(form.size(), QSize(400, 394));
    QCOMPARE(form.property("pos").toInt(), -44);
    // setProperty returns true because the property exists and accepts the type, but the form
    // keeps -44, the hidden position of the 44 pixel high bar.
    QVERIFY(form.setProperty("pos", 0));
    QCOMPARE(form.property("pos").toInt(), -44);
    QCOMPARE(form.displayWindow()->objectName(), QStringLiteral("widget_Display"));
    QCOMPARE(form.backgroundPanel()->objectName(), QStringLiteral("labelLogo"));
    QCOMPARE(form.contextMenuPolicy(), Qt::NoContextMenu);
    // The sink delay is 2000 milliseconds and fires once per start; enterLeaveAndSinkTimer
    // shortens it.
    QCOMPARE(form.sinkTimer().interval(), 2000);
    QVERIFY(form.sinkTimer().isSingleShot());
}

void TestDisplaySurface::backgroundAndErrorFlag_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("driver") << 1 << true;
    QTest::newRow("channel") << 2 << true;
    QTest::newRow("format") << 3 << true;
    QTest::newRow("modes") << 4 << true;
}

void TestDisplaySurface::backgroundAndErrorFlag()
{
    QFETCH(int, kind);
    QFETCH(bool, error);
    CVideoDisplayForm form;
    // isVisible is true just for widgets whose parents are shown too, so the form has to be shown
    // before the panel and the label can be checked.
    form.show();
    // The background panel and the display window replace each other: showing one hides the other,
    // and the end of the test checks the way back.
    form.showBackground(true);
    QVERIFY(form.backgroundPanel()->isVisible());
    QVERIFY(!form.displayWindow()->isVisible());
    form.setErrorType(kind);
    QCOMPARE(form.hasError(), error);
    QCOMPARE(form.backgroundPanel()->errorLabel()->isVisible(), error);
    if (kind == 2)
        testsupport::saveScreen(&form, QStringLiteral("videodisplay-surface-error"));
    // Kind 0 has to clear the flag and also the text, so that an old message can't reappear with
    // the background panel.
    form.setErrorType(0);
    QVERIFY(!form.hasError());
    QVERIFY(form.backgroundPanel()->errorLabel()->text().isEmpty());
    form.showBackground(false);
    QVERIFY(!form.backgroundPanel()->isVisible());
    QVERIFY(form.displayWindow()->isVisible());
}

void TestDisplaySurface::barStaysHidden()
{
    CVideoDisplayForm form;
    // This size enters the geometry check below: y is 400 - 44 + 44 = 400, the bottom edge of the
    // form, so the bar would lie outside the visible area even if it were shown.
    form.resize(500, 400);
    form.show();
    QVERIFY(form.controlBar()->isHidden());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&form, &enter);
    // Neither the pointer entering nor the direct request may show the bar. isHidden reads the
    // bar's own flag, so the result doesn't depend on the parent being visible.
    form.onShowControlBar();
    QVERIFY(form.controlBar()->isHidden());
    // Placed 44 pixels below its bottom-aligned place, full width.
    QCOMPARE(form.controlBar()->geometry(), QRect(0, 400 - 44 + 44, 500, 44));
}

void TestDisplaySurface::relaysControlBar()
{
    CVideoDisplayForm form;
    CVideoControlForm* bar = form.controlBar();
    QSignalSpy start(&form, &CVideoDisplayForm::signalClickStartPlay);
    QSignalSpy stop(&form, &CVideoDisplayForm::singalClickStopPlay);
    QSignalSpy snap(&form, &CVideoDisplayForm::signalSnapShotClicked);
    QSignalSpy record(&form, &CVideoDisplayForm::signalSaveImagesClicked);
    QSignalSpy mode(&form, &CVideoDisplayForm::signalAcquisitionModeChanged);
    bar->startAction()->trigger();
    bar->stopAction()->trigger();
    bar->snapshotAction()->trigger();
    // Record and mode are emitted as the bar's own signals, which tests the relay by itself,
    // without the logic behind the buttons. The arguments must arrive unchanged.
    emit bar->signalSaveImagesClicked(true);
    emit bar->signalAcquisitionModeChanged(QStringLiteral("SoftTrigger"));
    QCOMPARE(start.count(), 1);
    QCOMPARE(stop.count(), 1);
    QCOMPARE(snap.count(), 1);
    QCOMPARE(record.count(), 1);
    QCOMPARE(record.at(0).at(0).toBool(), true);
    QCOMPARE(mode.at(0).at(0).toString(), QStringLiteral("SoftTrigger"));
}

void TestDisplaySurface::zoomReachesDisplay()
{
    Surface s(QSize(400, 330));
    QVERIFY(!s.render(greyFrame(800, 600)).isNull());
    // The fitted rectangle is the reference: zooming in must leave it, and fitting again must
    // restore exactly the same one.
    const QRect fitted = s.video()->displayRect();
    s.form.controlBar()->clickZoomIn();
    QTRY_VERIFY(s.video()->displayRect() != fitted);
    s.form.controlBar()->clickZoomFit();
    QTRY_COMPARE(s.video()->displayRect(), fitted);
    // At original size the 800 pixel wide frame is wider than the surface made for 400, so the
    // shown part fills the widget's width.
    s.form.controlBar()->clickZoom100();
    QTRY_COMPARE(s.video()->displayRect().width(), s.widget()->width());
}

void TestDisplaySurface::enterLeaveAndSinkTimer()
{
    CVideoDisplayForm form;
    // 30 milliseconds instead of 2000 keep the wait for the sink request short.
    form.sinkTimer().setInterval(30);
    form.resize(300, 200);
    form.move(4000, 4000);  // the pointer is elsewhere
    form.show();
    // QStateMachine::start() takes effect from the event loop. An enter event sent earlier would
    // find no active state and the float request would have no effect.
    QTRY_VERIFY(form.findChild<QStateMachine*>()->isRunning());
    QSignalSpy floatReq(&form, &CVideoDisplayForm::barFloat);
    QSignalSpy sinkReq(&form, &CVideoDisplayForm::barSink);
    QSignalSpy entered(&form, &CVideoDisplayForm::signalEnterDisplayForm);
    QSignalSpy left(&form, &CVideoDisplayForm::signalLeaveDispalyForm);
    QEvent enter(QEvent::Enter);
    // The enter event does two things at once: it asks the bar to float and tells the outside that
    // the pointer has come in.
    QApplication::sendEvent(&form, &enter);
    QCOMPARE(floatReq.count(), 1);
    QCOMPARE(entered.count(), 1);
    // The float state restarts the sink timer, whose end asks to sink.
    QTRY_VERIFY_WITH_TIMEOUT(sinkReq.count() >= 1, 2000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&form, &leave);
    QCOMPARE(left.count(), 1);
    // The timer may have asked more than once by now, so the current count is the base and exactly
    // one more request is expected from the direct call.
    const int sinks = sinkReq.count();
    form.onSinkControlBar();  // pointer outside: sink at once
    QCOMPARE(sinkReq.count(), sinks + 1);
    QCOMPARE(form.property("pos").toInt(), -44);
}

void TestDisplaySurface::leaveOfDisplayConsumed()
{
    CVideoDisplayForm form;
    form.show();
    // A shape other than the arrow is set first, so that the reset done by the filter can be seen.
    form.setCursor(Qt::CrossCursor);
    QEvent leave(QEvent::Leave);
    // The filter is called through QObject, where eventFilter is public, whatever access the form
    // gives its override.
    QObject* filter = &form;
    // Returning true stops the event, so the display window itself doesn't get the leave. The
    // enter event below returns false and passes on.
    QVERIFY(filter->eventFilter(form.displayWindow(), &leave));
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    QEvent enter(QEvent::Enter);
    QVERIFY(!filter->eventFilter(form.displayWindow(), &enter));
}

void TestDisplaySurface::menuOnlyWithDevice_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("no device") << false << 0 << QStringList();
    QTest::newRow("normal") << true << 0 << QStringList{"Snapshot", "Record", "|", "Zoom"};
    QTest::newRow("expert") << true << 2
                            << QStringList{"Snapshot", "Record", "|", "Zoom", "|", "HorizontalFlip", "VerticalFlip"};
}

void TestDisplaySurface::menuOnlyWithDevice()
{
    QFETCH(bool, device);
    QFETCH(int, model);
    QFETCH(QStringList, entries);
    // The work model is process-wide and decides about the flip entries, so each row sets its own
    // before the form is made.
    CApplicationState::instance()->setWorkModel(model);
    CVideoDisplayForm form;
    form.resize(400, 300);
    form.show();
    // Starting from an empty menu, whatever is listed afterwards was put there by this event;
    // without a device it must stay empty.
    form.contextMenu()->clear();
    form.setContextMenuEnabled(device);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), form.mapToGlobal(QPoint(50, 50)));
    // The entries are read right after this call while the menu is still open, so the handler has
    // to open it without blocking. With a blocking exec() the call would not return until the menu
    // was closed.
    QApplication::sendEvent(&form, &event);
    QStringList shown;
    for (QAction* a : form.contextMenu()->actions())
        shown << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(shown, entries);
    QCOMPARE(form.contextMenu()->isVisible(), device);
    if (device && model == 2)
        testsupport::saveScreen(form.contextMenu(), QStringLiteral("videodisplay-surface-menu"));
    // An open popup takes over mouse and keyboard input, so it is closed before the next row.
    form.contextMenu()->hide();
    // The display window's own menu stays off.
    QCOMPARE(form.displayWindow()->bigVideoWidget()->videoWidget()->contextMenuPolicy(), Qt::NoContextMenu);
    // This class has no init() that resets the singleton, so the normal model is put back here.
    CApplicationState::instance()->setWorkModel(0);
}

QTEST_MAIN(TestDisplaySurface)
#include "tst_display_surface.moc"
