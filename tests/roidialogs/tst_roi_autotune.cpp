// Auto-tune ROI dialog on a streaming simulated reader (640 x 480 frames, scale 1).
#include "RegionsFixture.h"
#include "Screens.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Images/CaptureImage.h"
#include "UIComponent/RegionEdit/MultiRectView.h"
#include "UIComponent/RegionEdit/MutilCodeAutoTuneRoidialog.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

using namespace regionstest;

namespace {
// Runs the auto-tune ROI dialog against a simulated reader that streams frames, and checks its
// picture loop, its buttons and its writes to the reader. LiveRig starts the stream, answers
// message boxes with OK and keeps their texts; open() then gives the dialog a plain still, the
// device and a window. A picture that differs from that still shows that frames are arriving, and
// many tests wait for this before they go on. Tests declare the rig before the dialog, so the
// dialog is gone when the rig stops the stream.
void mouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// Takes one step straight to the end point, and all three events are handled before it returns.
void drag(QWidget* w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}
// An even grey of 40 that live() can tell from a streamed frame.
QImage still()
{
    QImage image(640, 480, QImage::Format_Grayscale8);
    image.fill(40);
    return image;
}

struct LiveRig {
    Reader r;
    // Declared before the answerer, whose handler appends to it, so the list exists for as long as
    // the handler can be called.
    QStringList messages;
    tavrin::ScopedDialogAnswerer answerer;

    explicit LiveRig(const char* description = "SimReader-G3.json", const QByteArray& text = QByteArray())
        : r("ATR0001", "127.0.42.1", description, text), answerer([this](QDialog* d) {
              // Every dialog gets OK, but just the texts of message boxes are kept.
              if (qobject_cast<CCommonMessageBox*>(d))
                  messages << messageText(d);
              return int(tavrin::MsgOk);
          })
    {
        if (!r.ok())
            return;
        // The frame size is set before the stream starts, so the first frame already has 640 x
        // 480.
        r.cam->setImageSize(640, 480);
        r.device->startStream();
    }
    ~LiveRig()
    {
        // The constructor returns early when the reader is not there, so there may be no device to
        // stop.
        if (r.device)
            r.device->stopStream();
    }
    void open(MutilCodeAutoTuneRoidialog& dialog)
    {
        dialog.setTitle("Designated area training");
        dialog.setImage(still());
        dialog.setDevice(r.device, 1, 1);
        dialog.show();
    }
    // Compares with a freshly made still, since QImage compares contents. A missing picture does
    // not count as live.
    bool live(MutilCodeAutoTuneRoidialog& dialog)
    {
        const QImage shown = dialog.view()->image();
        return !shown.isNull() && shown != still();
    }
    QPoint at(MutilCodeAutoTuneRoidialog& dialog, QPointF display)
    {
        // A rectangle without size serves to convert a single point. Rounding to whole widget
        // pixels can shift it a little, hence the tolerance of 2 in drawingAddsARoi.
        return dialog.view()->displayToWidget(QRectF(display, QSizeF())).topLeft().toPoint();
    }
};
} // namespace

class TestRoiAutoTune : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    void pictureFollowsTheStream()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        rig.r.setRect(roiKind(), 1, true, 40, 40, 220, 160);
        rig.r.setRect(roiKind(), 2, true, 300, 200, 500, 400);
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QVERIFY(dialog.isCapturing());
        QTRY_VERIFY_WITH_TIMEOUT(rig.live(dialog), 10000);
        const QImage first = dialog.view()->image();
        // A second change proves a running loop; the first wait would also be met by a single
        // frame.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.view()->image() != first, 10000);
        QCOMPARE(dialog.view()->labels(), (QStringList{"1", "2"}));
        QVERIFY(dialog.findChild<QPushButton*>("btnimageadjust")->isEnabled());
        QCoreApplication::processEvents();
        QVERIFY(!testsupport::saveScreen(&dialog, "roi-autotune").isEmpty());
        dialog.close();
        QVERIFY(!dialog.isCapturing());
    }

    void imageAdjustNeedsLightOrFocus()
    {
        // The second argument is a description of its own: it extends SimReader-G3.json and takes
        // out both commands the button needs, so the button has to be disabled.
        LiveRig rig("SimReader-G3-NoAdjust.json",
                    R"({"extends": "SimReader-G3.json", "remove": ["AutoLight", "AutoFocus"]})");
        QVERIFY(rig.r.ok());
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QVERIFY(!dialog.findChild<QPushButton*>("btnimageadjust")->isEnabled());
    }

    void runningCommandIsReported()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        // Long enough for AutoTune to be still running at both clicks below.
        rig.r.cam->setCommandDurationMs(60000);
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QVERIFY(rig.r.device->setParamCmdValue("AutoTune"));
        rig.r.clearLog();
        QSignalSpy asked(&dialog, &MutilCodeAutoTuneRoidialog::signPushButtonClicked);
        click(&dialog, "btnimageadjust");
        click(&dialog, "btnOk");
        // One message per button. Neither click goes further: no AutoLight is written, no signal
        // is sent and the dialog stays open.
        QCOMPARE(rig.messages, (QStringList{"AutoTune is going!", "AutoTune is going!"}));
        QVERIFY(!rig.r.log().contains("AutoLight()"));
        QCOMPARE(asked.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    void focusFollowsTheEndOfLight()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        // Long enough for the loop below, which looks about every 20 ms, to catch AutoLight
        // running.
        rig.r.cam->setCommandDurationMs(400);
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(rig.live(dialog), 10000);
        rig.r.clearLog();
        click(&dialog, "btnimageadjust");
        // The click issues AutoLight alone; AutoFocus has to wait until the light command is over.
        QCOMPARE(rig.r.log(), QStringList{"AutoLight()"});
        QString message;
        int polls = 0;
        for (;;) {
            // The log is read before the state of AutoLight, and this order matters. If AutoFocus
            // is in the log and AutoLight still runs afterwards, the two did overlap. Read the
            // other way round, AutoLight could end and AutoFocus follow between the two reads, and
            // a correct run would fail.
            const bool focused = rig.r.log().contains("AutoFocus()");
            const bool lightRunning = rig.r.device->checkCommandRunning("AutoLight", message) == 2;
            QVERIFY2(!(focused && lightRunning), "AutoFocus issued while AutoLight ran");
            if (!lightRunning)
                break;
            ++polls;
            QTest::qWait(20);
        }
        // Without at least one look while AutoLight ran, the check in the loop would have proved
        // nothing.
        QVERIFY(polls > 0);
        // AutoFocus may come a little after AutoLight ends, so it is waited for, not expected at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(rig.r.log().contains("AutoFocus()"), 10000);
        QCOMPARE(rig.r.log().count("AutoFocus()"), 1);
        QCOMPARE(rig.r.log().indexOf("AutoLight()"), 0);
    }

    void overLimit()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        // Enables all ten ROIs, 30 pixels wide and near the top: ROI1 from x = 10 to 40, ROI10
        // from 100 to 130. The drag below starts at (300, 250), clear of them, so it asks for an
        // eleventh.
        for (int i = 1; i <= 10; ++i)
            rig.r.setRect(roiKind(), i, true, 10 * i, 10, 10 * i + 30, 40);
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        rig.r.clearLog();
        drag(dialog.view(), rig.at(dialog, {300, 250}), rig.at(dialog, {500, 400}));
        QCOMPARE(rig.messages, QStringList{"Fail to add region, over Limit!"});
        QVERIFY(dialog.view()->selectedName().isEmpty());
        // The refusal comes before anything is written to the reader.
        QCOMPARE(rig.r.log(), QStringList());
    }

    void drawingAddsARoi()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        rig.r.setRect(roiKind(), 1, false, 0, 0, 2447, 2047); // enabled by the description
        rig.r.setRect(roiKind(), 2, false, 600, 0, 630, 50);  // a disabled entry's stale edges
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QVERIFY(dialog.view()->labels().isEmpty());
        rig.r.clearLog();
        drag(dialog.view(), rig.at(dialog, {300, 250}), rig.at(dialog, {500, 400}));
        // With the ROIs disabled, a drawn rectangle goes to the first free entry, so ROI1 is used
        // before ROI2.
        QCOMPARE(dialog.view()->selectedName(), QString("ROI1"));
        // ROI2 is next: its stale right edge lies left of the new left edge.
        drag(dialog.view(), rig.at(dialog, {20, 100}), rig.at(dialog, {200, 300}));
        QCOMPARE(dialog.view()->selectedName(), QString("ROI2"));
        // The selector is the first write, because the values that follow apply to the selected
        // entry.
        QCOMPARE(rig.r.log().value(0), QString("AutoTuneRoiSelector=ROI1"));
        rig.r.cam->clearWriteLog();
        QCOMPARE(rig.r.edges(roiKind(), 1).split(',').size(), 4);
        const QStringList first = rig.r.edges(roiKind(), 1).split(',');
        // The edges come as left, top, right, bottom, so index 0 is the left side at 300 and index
        // 3 the bottom at 400.
        QVERIFY2(qAbs(first[0].toInt() - 300) <= 2 && qAbs(first[3].toInt() - 400) <= 2, qPrintable(first.join(',')));
        const QStringList edges = rig.r.edges(roiKind(), 2).split(',');
        QVERIFY2(qAbs(edges[0].toInt() - 20) <= 2 && qAbs(edges[2].toInt() - 200) <= 2, qPrintable(edges.join(',')));
        QCOMPARE(rig.r.entryValue(roiKind(), 2, "AutoTuneRoiEnable"), QString("true"));
    }

    void okSignalOrder()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QStringList order;
        connect(&dialog, &MutilCodeAutoTuneRoidialog::sigROIDlgClosed, this, [&] { order << "closed"; });
        connect(&dialog, &MutilCodeAutoTuneRoidialog::signPushButtonClicked, this,
                [&](CRvDevicePtr device, QString command, bool checked) {
                    // A failed QVERIFY returns from this handler alone; the entry is then missing
                    // from the list, and the comparison below fails too.
                    QVERIFY(device == rig.r.device);
                    order << command + (checked ? ":true" : ":false");
                });
        click(&dialog, "btnOk");
        // sigROIDlgClosed comes twice for one OK, so its handlers have to bear a repeat. The
        // command follows when both are through.
        QCOMPARE(order, (QStringList{"closed", "closed", "AutoTune:true"}));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.isCapturing());
    }

    void reselectingReadsNothing()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        rig.r.setRect(roiKind(), 1, true, 100, 100, 300, 300);
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        // (200, 200) lies inside ROI1 in all three positions used here, so both clicks hit it.
        const QPoint inside = rig.at(dialog, {200, 200});
        rig.r.setRect(roiKind(), 1, true, 120, 100, 300, 300); // changed behind the dialog
        mouse(dialog.view(), QEvent::MouseButtonPress, inside);
        mouse(dialog.view(), QEvent::MouseButtonRelease, inside);
        QCOMPARE(dialog.roiModel().currentSelector(), QString("ROI1"));
        // The first click changes the selection, which makes the model read the entry again: 300 -
        // 120 = 180 wide.
        QCOMPARE(dialog.roiModel().roi("ROI1")->rect(), QRectF(120, 100, 180, 200)); // re-read
        rig.r.setRect(roiKind(), 1, true, 140, 100, 300, 300);
        rig.r.clearLog();
        mouse(dialog.view(), QEvent::MouseButtonPress, inside);
        mouse(dialog.view(), QEvent::MouseButtonRelease, inside);
        // ROI1 is already selected, so the second click keeps the record from before, with its
        // left edge at 120 and not 140.
        QCOMPARE(dialog.roiModel().roi("ROI1")->rect(), QRectF(120, 100, 180, 200)); // not re-read
        QCOMPARE(rig.r.log(), QStringList());
    }

    void stalledStreamEndsTheLoop()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(rig.live(dialog), 10000);
        // Short waits once live: a slow first frame does not end the loop.
        rig.r.device->captureImage().setWaitTimes(150, 150);
        rig.r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, true);
        // With no frames coming, the wait runs out and the loop ends by itself, without the dialog
        // being closed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isCapturing(), 10000);
        QVERIFY(rig.live(dialog)); // the last picture stays
        // Still usable: Restore writes every ROI.
        rig.r.clearLog();
        click(&dialog, "btnRestore");
        // The right edge of a full 640 x 480 frame is its last pixel, 640 - 1 = 639.
        QVERIFY(rig.r.log().contains("AutoTuneRoiRight=639"));
        rig.r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, false);
        rig.r.device->captureImage().setWaitTimes(3000, 1000);
    }

    void endsPromptlyWhileWaiting_data()
    {
        QTest::addColumn<QString>("how");
        // Three rounds of four ways make twelve rows, each run with a rig and a dialog of its own.
        for (int round = 0; round < 3; ++round) {
            QTest::newRow(qPrintable(QString("close %1").arg(round))) << "close";
            QTest::newRow(qPrintable(QString("escape %1").arg(round))) << "escape";
            QTest::newRow(qPrintable(QString("delete %1").arg(round))) << "delete";
            QTest::newRow(qPrintable(QString("done %1").arg(round))) << "done";
        }
    }
    void endsPromptlyWhileWaiting()
    {
        QFETCH(QString, how);
        LiveRig rig;
        QVERIFY(rig.r.ok());
        // A frame wait that would outlast the test unless closing ends it.
        rig.r.device->captureImage().setWaitTimes(600000, 1000);
        // On the heap, so that deleting the open dialog can itself be one of the ways to end the
        // wait.
        auto* dialog = new MutilCodeAutoTuneRoidialog;
        rig.open(*dialog);
        QTRY_VERIFY_WITH_TIMEOUT(rig.live(*dialog), 10000);
        // From here on the loop sits in its long frame wait, the state in which closing has to
        // work.
        rig.r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, true);
        QVERIFY(dialog->isCapturing());
        QElapsedTimer timer;
        timer.start();
        if (how == "close") {
            dialog->close();
        } else if (how == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (how == "done") {
            dialog->done(0);
        }
        // In the "delete" rows the dialog is still open here; the delete below is what ends it.
        if (how != "delete") {
            QVERIFY(!dialog->isVisible());
            QVERIFY(!dialog->isCapturing());
        }
        delete dialog;
        // The time covers the destructor as well, so a dialog that closes at once but then waits
        // for its loop would also fail.
        QVERIFY2(timer.elapsed() < 30000, "closing waited for the frame time-out");
        rig.r.cam->setFault(Corvan::GenICam::Sim::EFault::LoseFrames, false);
        rig.r.device->captureImage().setWaitTimes(3000, 1000);
    }

    void secondSetDeviceKeepsOneLoop()
    {
        LiveRig rig;
        QVERIFY(rig.r.ok());
        MutilCodeAutoTuneRoidialog dialog;
        rig.open(dialog);
        // The loop from open() is already running. A second one left behind would keep the dialog
        // capturing after the single close below.
        dialog.setDevice(rig.r.device, 1, 1);
        QVERIFY(dialog.isCapturing());
        QTRY_VERIFY_WITH_TIMEOUT(rig.live(dialog), 10000);
        dialog.close();
        QVERIFY(!dialog.isCapturing());
    }
};

QTEST_MAIN(TestRoiAutoTune)
#include "tst_roi_autotune.moc"
