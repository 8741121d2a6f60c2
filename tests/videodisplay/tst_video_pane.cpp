// The video pane on simulated readers: its bars and "status" property, the frame
// path (replaced devices, frames not due, unsupported formats), the error kinds,
// the messages it passes on, and acquisition: driver check, stream start, the
// one-shot trigger with its restore, snapshots through "Save as" and recording.
#include "UnitVideoDisplay/DisplayChunkDataDig.h"
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoHintForms.h"
#include "UnitVideoDisplay/VideoRect.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#define VIDEOTEST_WITH_READERS
#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "VideoTestUtil.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Images/ImageFileWriter.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "Utils/Utils.h"

#include <QAction>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QFileDialog>
#include <QMimeData>
#include <QMutex>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>

using namespace videotest;

namespace {

using Sim = Corvan::GenICam::Sim::CSimulatedCameraPtr;



// Texts of the message boxes the pane ran, answered with OK.
struct Boxes {
    // Has to stay declared before scope: the answerer writes into this list, and members are
    // destroyed in reverse order, so the answerer is gone before the list.
    QStringList texts;
    // The lambda keeps a pointer to this object, so a Boxes has to stay where it was made. A test
    // creates it before the call that may open a box, because a modal box without an answer would
    // hold up the test.
    tavrin::ScopedDialogAnswerer scope{tavrin::DialogAnswerer([this](QDialog* d) {
        QStringList labels;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                labels << l->text();
        // One entry per box with all its label texts joined, so the size of the list is the number
        // of boxes shown.
        texts << labels.join(' ');
        return int(tavrin::MsgOk);
    })};
    // Matches a part of the text, so a test can name the message without the other labels of the
    // box.
    bool saw(const QString& text) const
    {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(text); });
    }
};

// The query is a program-wide setting, and driverCheck replaces it. This puts back an answer with
// which streams start without a driver message.
void acceptedDriver()
{
    setDriverVersionQuery([](std::string& v) {
        v = "2.2.1.0";
        return true;
    });
}

} // namespace

class TestVideoPane : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    // Runs before every test function and data row. The tests change these shared settings, and a
    // failed check leaves a test early, before any clean-up at its end, so the values are set
    // again here.
    void init()
    {
        acceptedDriver();
        CConfiguration* c = CConfiguration::instance();
        c->driverSkipCheck = 0;
        c->editImageSave()->imageSaveOnePopDlg = false;
        c->displayCodeFontSize = 20;
    }
    void barsMadeReusedDeleted();
    void statusBarAndProperty_data();
    void statusBarAndProperty();
    void framePath();
    void codePopUpMadeOnFirstCode();
    void slowGuiHoldsOneFrameSavingSeesAll();
    void unsupportedFormatUntilValidFrame();
    void invalidFramesBetweenGoodOnesLoggedOnceASecond();
    void errorKinds_data();
    void errorKinds();
    void passesOwnMessages();
    void driverCheck_data();
    void driverCheck();
    void streamStartRefused();
    void backgroundStartsFailingTogetherGiveOneBox();
    void messagesQueuedBeforeTheQuitAskNothing_data();
    void messagesQueuedBeforeTheQuitAskNothing();
    void startSetsFontAndLocksRects();
    void oneShotTriggerRestores();
    void oneShotOnSoftwareTriggerWritesNothing();
    void saveAsCancelledOrFailed();
    void recordingHintNamesSaverFolder();
    void snapshotAndRecordingWriteFiles();
    void recordingStopsWithAMessageWhenTheDiskFills();
    void recordingEndsWithTheStream();
    void drops_data();
    void drops();
    void streamingScreen();
    void titleTellsIncompleteFrames();
    void titleFiguresFromFirstFrames_data();
    void titleFiguresFromFirstFrames();
};

void TestVideoPane::barsMadeReusedDeleted()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0001", "127.0.34.1"));
    CRvDevicePtr b = readers.connect(readers.addGigE("PAN0002", "127.0.34.2"));
    QVERIFY(a && b);
    CVideoForm pane;
    // Id and layout are set while the pane has no bars yet; the title bar made later must still
    // come up with id 3.
    pane.setFormId(3);
    pane.setLayoutCount(4);
    QVERIFY(pane.isFree());
    QVERIFY(!pane.titleBar());
    // In these tests "0" is a free pane, "2" one with a device, and "3" the selected one among
    // several visible panes.
    QCOMPARE(pane.videoFrame()->property("status").toString(), QStringLiteral("0"));
    pane.setDevice(a);
    QVERIFY(!pane.isFree());
    QVERIFY(pane.isShowingDevice(a));
    CVideoTitleForm* title = pane.titleBar();
    CVideoDisplayForm* display = pane.displayForm();
    QVERIFY(title && display && pane.statusBar());
    QCOMPARE(title->formId(), 3);
    QCOMPARE(display->contextMenuPolicy(), Qt::DefaultContextMenu);
    QCOMPARE(pane.adapter().layers().size(), size_t(5));
    QCOMPARE(pane.videoFrame()->property("status").toString(), QStringLiteral("2"));
    QVERIFY(title->label("label_DeviceName")->text().contains("127.0.34.1"));
    pane.setDevice(b);
    // Comparing pointers shows that binding another device keeps the existing bars and does not
    // build new ones, so pointers taken earlier stay good.
    QCOMPARE(pane.titleBar(), title);  // reused
    QCOMPARE(pane.displayForm(), display);
    QVERIFY(pane.isShowingDevice(b));
    QVERIFY(!pane.isShowingDevice(a));
    // The control bar inside the kept display form has to follow as well, or its buttons would
    // still act on the first device.
    QCOMPARE(display->controlBar()->device(), b);
    // A null device unbinds the pane: the bars are removed and their accessors return null from
    // then on, so callers must not hold on to the old pointers.
    pane.setDevice(CRvDevicePtr());
    QVERIFY(pane.isFree());
    QVERIFY(!pane.titleBar() && !pane.displayForm() && !pane.statusBar());
    QCOMPARE(pane.videoFrame()->property("status").toString(), QStringLiteral("0"));
}

// Two rules meet here. The status bar goes away at 9 panes and more unless the pane is maximised,
// and the selected mark "3" appears when several panes are visible, so a single or maximised pane
// keeps "2".
void TestVideoPane::statusBarAndProperty_data()
{
    QTest::addColumn<int>("panes");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("statusShown");
    QTest::addColumn<QString>("selectedStatus");
    QTest::newRow("1 pane") << 1 << false << true << "2";
    QTest::newRow("2 panes") << 2 << false << true << "3";
    QTest::newRow("4 panes") << 4 << false << true << "3";
    QTest::newRow("9 panes") << 9 << false << false << "3";
    QTest::newRow("16 panes") << 16 << false << false << "3";
    QTest::newRow("16, maximised") << 16 << true << true << "2";
}

void TestVideoPane::statusBarAndProperty()
{
    QFETCH(int, panes);
    QFETCH(bool, maximized);
    QFETCH(bool, statusShown);
    QFETCH(QString, selectedStatus);
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0003", "127.0.34.3"));
    QVERIFY(a);
    CVideoForm pane;
    pane.setFormId(0);
    pane.setLayoutCount(panes);
    pane.setDevice(a);
    pane.setMaximized(maximized);
    // isVisible() is true for a child only once its window is shown, so the pane has to be shown
    // before the status bar is checked.
    pane.show();
    QCOMPARE(pane.statusBar()->isVisible(), statusShown);
    pane.setSelected(true);
    QCOMPARE(pane.videoFrame()->property("status").toString(), selectedStatus);
    pane.setSelected(false);
    // Taking the selection away leads back to "2" in every layout, not to the "0" of a free pane,
    // since the device is still bound.
    QCOMPARE(pane.videoFrame()->property("status").toString(), QStringLiteral("2"));
}

void TestVideoPane::codePopUpMadeOnFirstCode()
{
    CVideoForm pane;
    pane.show();
    // A status without polygon and text means there is no code under the pointer. Neither it nor a
    // leave event may create the pop-up.
    const SDispStatusInfoEx none;
    pane.onDispStatusChanged(none);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once, so the result can be checked on the next line without running
    // the event loop.
    QApplication::sendEvent(&pane, &leave);
    QVERIFY(!pane.chunkView());

    SDispStatusInfoEx code;
    code.polygon << QPointF(1, 1) << QPointF(9, 1) << QPointF(9, 9) << QPointF(1, 9);
    code.strText = QStringLiteral("TAV-01");
    pane.onDispStatusChanged(code);
    QVERIFY(pane.chunkView());
    QVERIFY(pane.chunkView()->isVisible());
    // The code text takes the first line, and the line break shows that more text follows it.
    QVERIFY(pane.chunkView()->textLabel()->text().startsWith(QStringLiteral("Code: TAV-01\n")));
    QApplication::sendEvent(&pane, &leave);
    // Leaving hides the pop-up but does not delete it: the pane still returns it, and the next
    // code shows it again.
    QVERIFY(!pane.chunkView()->isVisible());
    pane.onDispStatusChanged(code);
    QVERIFY(pane.chunkView()->isVisible());
    // The pop-up has two ways to disappear: the pointer leaves the pane, as above, or it moves to
    // a place without a code, as here.
    pane.onDispStatusChanged(none);
    QVERIFY(!pane.chunkView()->isVisible());
}

void TestVideoPane::framePath()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0004", "127.0.34.4"));
    CRvDevicePtr b = readers.connect(readers.addGigE("PAN0005", "127.0.34.5"));
    QVERIFY(a && b);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.resize(500, 400);
    pane.show();
    pane.setDevice(a);
    // The spy can be made only now, because the display form exists only while a device is bound.
    QSignalSpy shown(pane.displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    // Not due: saved, not drawn.
    emit a->newFrame(greyFrame(64, 48), false);
    QTRY_VERIFY(pane.imageSaver().hasLastFrame());
    // Proving that nothing is drawn needs some time with the event loop running, in which a
    // wrongly queued frame would show up.
    QTest::qWait(50);
    QCOMPARE(shown.count(), 0);
    // Queued from one device, delivered after the pane took another: dropped.
    pane.setDevice(b);
    emit b->newFrame(greyFrame(64, 48), true);  // queued to the pane
    pane.setDevice(a);                          // before it arrives
    QTest::qWait(100);
    QCOMPARE(shown.count(), 0);
    // Due after a stream start: drawn and saved; the background gives way to the display window.
    pane.OnUpdateReceive(message(EN_MSG_STREAM_STARTED, a));
    emit a->newFrame(greyFrame(64, 48), true);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 1, 5000);
    QVERIFY(pane.imageSaver().hasLastFrame());
    QVERIFY(pane.displayForm()->displayWindow()->isVisible());
}

namespace {
// Read results of one device that reach the GUI as device messages.
struct ResultCounter : CObserver {
    CRvDevicePtr device;
    // Atomic because update() adds to it while the test reads it from the GUI thread, and the two
    // may be on different threads.
    std::atomic<int> results{0};
    explicit ResultCounter(CRvDevicePtr d) : CObserver(QStringLiteral("ResultCounter")), device(std::move(d))
    {
        // Attached in the body, after the device is stored, since update() compares against it.
        CDeviceManager::instance()->attach(this);
    }
    ~ResultCounter() { CDeviceManager::instance()->detach(this); }
    void update(CRvMessagePtr m) override
    {
        // Counts the results of one device, so another reader's results could not hide a lost one.
        if (m && m->getType() == EN_MSG_ALG_RESULT && m->getDevice() == device)
            ++results;
    }
};
} // namespace

// A GUI thread that does not come round while a reader streams: one frame waits
// for it, the newer ones replace it (counted as skipped), while the saver and
// the read results still get every frame.
void TestVideoPane::slowGuiHoldsOneFrameSavingSeesAll()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0017", "127.0.34.17");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    cam->setImageSize(320, 240);
    QVERIFY(cam->setValueFromOtherClient("AcquisitionFrameRate", "60"));
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    a->setDisplayRate(0);  // every frame is due for display
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.resize(400, 300);
    pane.show();
    // The pane is bound before the lambda below is connected. Qt calls slots in the order they
    // were connected, so the count rises after the pane has dealt with the frame.
    pane.setDevice(a);
    ResultCounter counter(a);
    // Counted on the frame thread after the pane's own slot (connected first) has
    // handed the frame to the saver: at any moment the saver has seen the frame counted.
    std::atomic<int> emitted{0};
    std::atomic<uint64_t> lastEmitted{0};
    QObject::connect(
        a.get(), &CRvDevice::newFrame, a.get(),
        [&](CQtHybridFramePtr frame, bool) {
            // The id is stored before the count goes up, so whoever sees the new count also finds
            // an id at least as new.
            lastEmitted = frame->getBlockId();
            ++emitted;
        },
        Qt::DirectConnection);
    QSignalSpy shown(pane.displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    QVERIFY(pane.onStartPlay());
    // Waiting for two drawn frames makes sure the whole path runs before anything is measured.
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 2, 15000);

    // Handles what is already waiting, so the numbers taken next start from a hand-over that is as
    // good as empty.
    QCoreApplication::processEvents();
    const uint64_t taken = pane.frameHandoff().taken();
    const uint64_t skipped = pane.frameHandoff().skipped();
    const int emittedBefore = emitted;
    // The GUI thread is busy elsewhere (no events) while five frames or more arrive.
    QElapsedTimer busy;
    busy.start();
    // msleep and not qWait: qWait would run the event loop, and the GUI thread would then take the
    // frames it is supposed to miss. The 60 seconds keep a dead stream from hanging the test.
    while (emitted - emittedBefore < 5 && busy.elapsed() < 60000)
        QThread::msleep(5);
    // Stopped before counting, so no frame can arrive between reading the count and comparing the
    // figures below.
    a->stopStream();
    const int arrived = emitted - emittedBefore;
    QVERIFY2(arrived >= 5, qPrintable(QString::number(arrived)));
    // The saver followed the stream on the frame thread, up to its last frame.
    QCOMPARE(pane.imageSaver().lastFrame()->getBlockId(), lastEmitted.load());
    // No events ran, so the GUI cannot have taken a frame in the meantime.
    QCOMPARE(pane.frameHandoff().taken(), taken);
    // With five arrivals one frame waits and at least four were replaced. If a frame was already
    // waiting at the start, all five count as replacements, hence "at least".
    QVERIFY(pane.frameHandoff().skipped() >= skipped + uint64_t(arrived - 1));
    // One turn of the event loop shows one frame, the newest, not a backlog.
    QCoreApplication::processEvents();
    QCOMPARE(pane.frameHandoff().taken(), taken + 1);
    QCoreApplication::processEvents();
    // A second turn finds nothing more, which would fail if the older frames had been queued
    // behind the newest.
    QCOMPARE(pane.frameHandoff().taken(), taken + 1);
    // Every frame's read result still reaches the GUI.
    QTRY_VERIFY_WITH_TIMEOUT(counter.results >= emitted.load(), 10000);
    QVERIFY(pane.displaySkipped() > 0);
}

void TestVideoPane::unsupportedFormatUntilValidFrame()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0006", "127.0.34.6"));
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.resize(500, 400);
    pane.show();
    pane.setDevice(a);
    // 64 x 48 pixels at one byte each make 3072 bytes, so the buffer fits the size given in the
    // frame info.
    std::vector<uint8_t> raw(64 * 48, 7);
    SFrameInfo info;
    info.pData = raw.data();
    info.nDataSize = uint32_t(raw.size());
    info.nWidth = info.nWidthReg = 64;
    info.nHeight = info.nHeightReg = 48;
    info.nPixelType = PixelFormat::BayerGR8;
    CQtHybridFramePtr bayer(new CQtHybridFrame(info));
    // Checked before sending, so a missing error further down cannot be blamed on a frame that was
    // valid after all. The call returns a status code, compared here by value.
    QCOMPARE(uint32_t(bayer->isHybridFrameValid()), 0x80000010u);
    emit a->newFrame(bayer, true);
    QTRY_VERIFY(pane.displayForm()->hasError());
    // 3 is the error kind for a format that cannot be shown; errorKinds covers 1, 2 and 4.
    QCOMPARE(pane.displayForm()->backgroundPanel()->errorType(), 3);
    QVERIFY(pane.displayForm()->backgroundPanel()->isVisible());
    // An invalid frame does not reach the saver either, so a snapshot cannot pick it up.
    QVERIFY(!pane.imageSaver().hasLastFrame());
    testsupport::saveScreen(&pane, QStringLiteral("videodisplay-pane-unsupported"));
    emit a->newFrame(greyFrame(64, 48), true);
    // One valid frame is enough to take the error away, with no restart of the stream and no new
    // binding.
    QTRY_VERIFY(!pane.displayForm()->hasError());
    QVERIFY(!pane.displayForm()->backgroundPanel()->isVisible());
}

// Frames of a format the display cannot convert, each between two good ones: one line a
// second with the count, not one a frame.
void TestVideoPane::invalidFramesBetweenGoodOnesLoggedOnceASecond()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0036", "127.0.34.36"));
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    // A clock the test moves by hand: time stands still during the loop below, however long it
    // takes to run.
    std::atomic<int64_t> now{1000000000};
    QStringList lines;
    QMutex linesLock;
    // The line sink and the clock are replaced before the device is bound, so the first fault
    // already goes through them.
    pane.setFrameFaultLog(
        [&](const std::string& line) {
            QMutexLocker l(&linesLock);
            lines << QString::fromStdString(line);
        },
        [&] { return now.load(); });
    pane.setDevice(a);
    std::vector<uint8_t> raw(64 * 48, 7);
    SFrameInfo info;
    info.pData = raw.data();
    info.nDataSize = uint32_t(raw.size());
    info.nWidth = info.nWidthReg = 64;
    info.nHeight = info.nHeightReg = 48;
    info.nPixelType = PixelFormat::BayerGR8;
    // The first of the 30 invalid frames is reported at once with "(1)"; the other 29 fall into
    // the same second and are counted. The good frames between them must not reset that count.
    for (int i = 0; i < 30; ++i) {
        emit a->newFrame(CQtHybridFramePtr(new CQtHybridFrame(info)), true);
        emit a->newFrame(greyFrame(64, 48), true);
    }
    // One second later the next invalid frame may be reported again. It adds itself to the 29 held
    // back, which gives "30 since the last report".
    now += 1000000000;
    emit a->newFrame(CQtHybridFramePtr(new CQtHybridFrame(info)), true);
    // The event loop has not run since the last emit, so both lines must have been made while the
    // signal was being handled.
    QMutexLocker l(&linesLock);
    // Named by its camera: panes of several readers write to one log.
    QCOMPARE(lines, (QStringList{"camera GEV:PAN0036 (127.0.34.36): CQtHybridFramePtr is invalid (status 0x80000010) (1)",
                                 "camera GEV:PAN0036 (127.0.34.36): CQtHybridFramePtr is invalid (status 0x80000010) "
                                 "(30 since the last report)"}));
}

// Kind 3, the unsupported format, is missing here because it comes from a frame and has its own
// test.
void TestVideoPane::errorKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("driver not installed") << 1;
    QTest::newRow("stream channel error") << 2;
    QTest::newRow("no acquisition modes") << 4;
}

void TestVideoPane::errorKinds()
{
    QFETCH(int, kind);
    testsupport::SimReaders readers;
    // A reader model without the acquisition-mode feature.
    QFile model(readers.program().path("Conf/Ostrakam/SimReader-NoModes.json"));
    QVERIFY(model.open(QIODevice::WriteOnly));
    // Takes everything from the normal model except one feature, so the missing acquisition modes
    // are the one difference.
    model.write(R"({"extends": "SimReader-G3.json", "remove": ["TriggerType"]})");
    model.close();
    const QString key = readers.addGigE("PAN0007", "127.0.34.7", kind == 4 ? "SimReader-NoModes.json" : "SimReader-G3.json");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    QVERIFY(cam);
    // The missing driver has to be set before the connect. The connect itself still succeeds, and
    // the error appears in the pane.
    if (kind == 1)
        cam->setFault(Corvan::GenICam::Sim::EFault::DriverNotInstalled, true);
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // A stream channel error needs a running stream, so the fault is set only after the pane
    // reports streaming; the device then closes the stream by itself.
    if (kind == 2) {
        QVERIFY(pane.onStartPlay());
        QTRY_VERIFY(pane.isStreaming());
        cam->setFault(Corvan::GenICam::Sim::EFault::StreamChannelError, true);
        QTRY_VERIFY_WITH_TIMEOUT(!a->isStreamOpened(), 10000);
    }
    // The reader was connected before the pane was bound to it, so the pane gets the connected
    // message by hand.
    if (kind == 4)
        pane.OnUpdateReceive(message(EN_MSG_CONNECTED, a));
    QTRY_COMPARE(pane.displayForm()->backgroundPanel()->errorType(), kind);
    QVERIFY(pane.displayForm()->hasError());
    // The pane is never shown in this test, so isVisible() would be false; isVisibleTo asks
    // whether the panel would appear if the pane did.
    QVERIFY(pane.displayForm()->backgroundPanel()->isVisibleTo(&pane));
}

void TestVideoPane::passesOwnMessages()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0008", "127.0.34.8");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    QVERIFY(cam);
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // The pane sends on what it receives through this signal, so the spy collects its messages in
    // the order they came.
    QSignalSpy passed(&pane, &CVideoForm::update_receive);
    QVERIFY(cam->setValueFromOtherClient("HorizontalFlip", "true"));
    QVERIFY(cam->setValueFromOtherClient("ExposureTime", "2222"));
    // Searches all messages received so far, since others may lie between the two. It returns a
    // null message while the parameter has not arrived, which the wait below reads as "not yet".
    auto messageFor = [&](const QString& name) -> CRvMessagePtr {
        for (const QList<QVariant>& args : passed) {
            const CRvMessagePtr m = args.at(0).value<CRvMessagePtr>();
            if (m && m->getType() == EN_MSG_PARAM_UPDATE && m->getParamItem() && m->getParamItem()->name == name)
                return m;
        }
        return CRvMessagePtr();
    };
    QTRY_VERIFY_WITH_TIMEOUT(messageFor("HorizontalFlip") && messageFor("ExposureTime"), 5000);
    // Both parameters are passed on, but the pane itself reacts to one of them: the flip belongs
    // to its own controls, the exposure time does not.
    QVERIFY(pane.careParamEvent(messageFor("HorizontalFlip")));
    QVERIFY(!pane.careParamEvent(messageFor("ExposureTime")));
    // The change made by another client ends up in the check mark of the control bar, so the
    // button shows the state of the reader.
    QTRY_VERIFY(pane.displayForm()->controlBar()->reverseXAction()->isChecked());
    // A write error of the own device becomes an error hint.
    QSignalSpy hint(&pane, &CVideoForm::signalShowErrHintDlg);
    cam->setFeatureWriteRefused("ExposureTime", true, 0x10201);
    // The write fails at once for the caller; the hint follows through the event loop and is
    // therefore waited for.
    QVERIFY(!a->setParamIntValue("ExposureTime", 1500));
    QTRY_COMPARE(hint.count(), 1);
    QCOMPARE(hint.at(0).at(0).toInt(), 1);
    // Type 0 refreshes the name of a bound, connected device.
    QVERIFY(cam->setValueFromOtherClient("DeviceUserID", "Dock4"));
    // This message carries no device, so the pane must let it through its check for its own
    // device, or the new name would not appear.
    pane.OnUpdateReceive(message(EN_MSG_DISCOVERY_FINISHED, CRvDevicePtr()));
    QVERIFY(pane.titleBar()->label("label_DeviceName")->text().startsWith(QStringLiteral("Dock4")));
}

void TestVideoPane::driverCheck_data()
{
    QTest::addColumn<int>("driver");  // 1 missing, 2 other version
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << 1 << 0 << false << "Please install the device driver.";
    QTest::newRow("other version") << 2 << 0 << false
                                   << "The installed driver version does not match. Please reinstall.";
    QTest::newRow("missing, skipped") << 1 << 1 << true << "";
    QTest::newRow("other version, skipped") << 2 << 1 << true << "";
}

void TestVideoPane::driverCheck()
{
    QFETCH(int, driver);
    QFETCH(int, skip);
    QFETCH(bool, started);
    QFETCH(QString, text);
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addUsb("PAN0009"));
    QVERIFY(a);
    // Returning false means that no driver was found, so the version text does not matter then.
    // With driver 2 the query succeeds and gives a version that does not match.
    setDriverVersionQuery([driver](std::string& v) {
        v = "9.9.9.9";
        return driver == 2;
    });
    CConfiguration::instance()->driverSkipCheck = skip;
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // Made before the start because the message is modal: onStartPlay returns only when the box
    // has been answered.
    Boxes boxes;
    QCOMPARE(pane.onStartPlay(), started);
    QCOMPARE(a->isStreamOpened(), started);
    if (!started) {
        QVERIFY2(boxes.saw(text), qPrintable(boxes.texts.join('|')));
        // After a refused start the start button must be usable again, or the user could not retry
        // once the driver is in place.
        QVERIFY(pane.displayForm()->controlBar()->startAction()->isEnabled());
    } else {
        // Skipping the check leaves out the message too, not only the refusal.
        QVERIFY(boxes.texts.isEmpty());
        a->stopStream();
    }
}

void TestVideoPane::streamStartRefused()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0010", "127.0.34.10");
    QVERIFY(!key.isEmpty());
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    QVERIFY(readers.camera(key));
    // init() has put back a driver that is accepted, so the refusal by the camera is what makes
    // this start fail.
    readers.camera(key)->setFault(Corvan::GenICam::Sim::EFault::RefuseStreamStart, true);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // The box opens inside onStartPlay, so the answerer has to be in place before the call.
    Boxes boxes;
    QVERIFY(!pane.onStartPlay());
    QVERIFY(boxes.saw(QStringLiteral("Open stream error.")));
    QVERIFY(!a->isStreamOpened());
}

// Streams started on the devices' workers (as after a connect): the panes come up
// without the GUI waiting; readers whose start fails together get one box.
void TestVideoPane::backgroundStartsFailingTogetherGiveOneBox()
{
    testsupport::SimReaders readers;
    const QStringList keys{readers.addGigE("PAN0031", "127.0.34.31"), readers.addGigE("PAN0032", "127.0.34.32"),
                           readers.addGigE("PAN0033", "127.0.34.33")};
    QList<CRvDevicePtr> devices;
    for (const QString& key : keys) {
        devices << readers.connect(key);
        QVERIFY(devices.last());
    }
    // Two readers refuse and the third works, which also shows that failures of some do not hold
    // back the others.
    for (int i : {0, 1})
        readers.camera(keys[i])->setFault(Corvan::GenICam::Sim::EFault::RefuseStreamStart, true);
    CMultiVideoForm grid;
    grid.setPaneLayout(4, false);
    // Each device gets its pane in the grid first, so the start that follows already has a place
    // to show its stream.
    for (const CRvDevicePtr& d : devices)
        grid.onDeviceOpening(d);
    Boxes boxes;
    // The call returns before the stream is up; its result says that the start was handed over,
    // not that it worked.
    for (const CRvDevicePtr& d : devices)
        QVERIFY(grid.startPlayInBackground(d));
    QTRY_VERIFY(devices[2]->isStreamOpened());
    QTRY_COMPARE(boxes.texts.size(), 1);
    // A second box could still come late, so the count is checked again after some time with the
    // event loop running.
    QTest::qWait(300);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.saw(QStringLiteral("Open stream error.")));
    QVERIFY(!devices[0]->isStreamOpened() && !devices[1]->isStreamOpened());
    devices[2]->stopStream();
}

// Messages a pane had queued when the program's end began (a stream's start, a
// connect) reach it after its reader closed: they ask the reader nothing.
void TestVideoPane::messagesQueuedBeforeTheQuitAskNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("stream started") << int(EN_MSG_STREAM_STARTED);
    QTest::newRow("connected") << int(EN_MSG_CONNECTED);
}

void TestVideoPane::messagesQueuedBeforeTheQuitAskNothing()
{
    QFETCH(int, type);
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0013", "127.0.34.13"));
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // The message is made while everything still runs and handed over by the test after the close,
    // which gives the order a full queue would have at the program's end.
    const CRvMessagePtr queued = message(EN_MESSAGE_TYPE(type), a);
    CDeviceManager::setQuitting(true);
    // The flag is static and would stay set for all later tests. The guard clears it on every way
    // out, including an early return from a failed check.
    const auto notQuitting = qScopeGuard([] { CDeviceManager::setQuitting(false); });
    QVERIFY(a->closeDevice(true));
    // The capture starts after the close, so requests made while closing are not counted against
    // the message.
    LogCapture log;
    pane.OnUpdateReceive(queued);
    // Gives work that the pane may have put off to the event loop the chance to run before the log
    // is read.
    QTest::qWait(50);
    const QStringList asked = log.take().filter(QStringLiteral("get camera"));
    QVERIFY2(asked.isEmpty(), qPrintable(asked.mid(0, 5).join(QLatin1Char('\n'))));
}

void TestVideoPane::startSetsFontAndLocksRects()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0011", "127.0.34.11"));
    QVERIFY(a);
    // Differs from the 20 set in init(), so the check below cannot pass with a value left from
    // before.
    CConfiguration::instance()->displayCodeFontSize = 27;
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    // Unlocked first, so the lock found after the start must have been set by the start.
    pane.onLockRect(false);
    QVERIFY(!pane.rect(0)->geometry().locked);
    QVERIFY(pane.onStartPlay());
    QCOMPARE(pane.displayForm()->displayWindow()->getTextSize(), 27);
    // Index 4 is checked here and 0 before, which shows that locking reaches more than one
    // rectangle.
    QVERIFY(pane.rect(4)->geometry().locked);
    QTRY_VERIFY(pane.isStreaming());
    QVERIFY(pane.titleTimer().isActive());
    // Unlocked again while the stream runs, so the next check shows that stopping locks the
    // rectangles on its own.
    pane.onLockRect(false);
    pane.onStopPlay();
    QVERIFY(pane.rect(2)->geometry().locked);
    QTRY_VERIFY(!pane.isStreaming());
}

void TestVideoPane::oneShotTriggerRestores()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0012", "127.0.34.12");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    QVERIFY(cam);
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    // These two values are what the trigger has to put back. They are written by another client
    // before the log is cleared, so they do not appear in the list below.
    QVERIFY(cam->setValueFromOtherClient("TriggerType", "Continuous"));
    QVERIFY(cam->setValueFromOtherClient("TriggerSource", "Line1"));
    CVideoForm pane;
    pane.setFormId(0);
    pane.setLayoutCount(1);
    pane.setDevice(a);
    cam->clearWriteLog();
    pane.onOneTrigger();
    // The trigger started the stream by itself: nothing in this test called onStartPlay.
    QVERIFY(a->isGrabbing());
    CApplicationState* state = CApplicationState::instance();
    QTRY_VERIFY_WITH_TIMEOUT(!pane.isOneShotPending(), 10000);
    // The old values are kept in the shared application state. Both flags have to be down, or a
    // later trigger could find leftovers from this one.
    QTRY_VERIFY(!state->triggerSourceSaved && !state->triggerTypeSaved);
    const QStringList names{"TriggerType", "TriggerSource"};
    // The restore runs in reverse: the type is switched first and the source second, then the
    // source goes back before the type.
    QCOMPARE(writesOf(cam, names), (QStringList{"TriggerType=SingleFrame", "TriggerSource=Software",
                                                "TriggerSource=Line1", "TriggerType=Continuous"}));
    QVERIFY(state->savedTriggerType().isEmpty());
    // Another form id ignores the grid's trigger.
    CVideoForm other;
    // With the device bound, the form id is the one reason left for this pane to ignore the call;
    // the panes that do react use id 0.
    other.setFormId(5);
    other.setDevice(a);
    cam->clearWriteLog();
    other.onOneTrigger();
    QVERIFY(cam->writeLog().empty());
    a->stopStream();
}

void TestVideoPane::oneShotOnSoftwareTriggerWritesNothing()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0013", "127.0.34.13");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    QVERIFY(cam);
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    // The source is already Software and the type is not Continuous, so the trigger can be sent as
    // it is and there is nothing to switch or restore.
    QVERIFY(cam->setValueFromOtherClient("TriggerType", "MultiFrame"));
    QVERIFY(cam->setValueFromOtherClient("TriggerSource", "Software"));
    CVideoForm pane;
    pane.setFormId(0);
    pane.setLayoutCount(1);
    pane.setDevice(a);
    cam->clearWriteLog();
    pane.onOneTrigger();
    QTRY_VERIFY_WITH_TIMEOUT(!pane.isOneShotPending(), 10000);
    // A restore would come after the shot, so a little more time passes before the log is read.
    QTest::qWait(50);
    QVERIFY(writesOf(cam, {"TriggerType", "TriggerSource"}).isEmpty());
    a->stopStream();
}

void TestVideoPane::saveAsCancelledOrFailed()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0014", "127.0.34.14"));
    QVERIFY(a);
    CConfiguration* config = CConfiguration::instance();
    // With this setting a snapshot asks for a file first; init() turns it off for the other tests.
    config->editImageSave()->imageSaveOnePopDlg = true;
    config->editImageSave()->imageSavePath = readers.program().path("Picture");
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    QSignalSpy hints(&pane, &CVideoForm::signalShowImageSaveDlg);
    QSignalSpy moved(&pane, &CVideoForm::signalSaveLocationChanged);
    {
        // Rejects the file dialog and counts it. The braces end its life before the next answerer
        // takes over.
        testsupport::RecordingAnswerer cancel;  // rejects
        pane.onSnapShotClicked();
        QCOMPARE(cancel.count(), 1);
    }
    // A cancelled dialog saves nothing, so there is no hint either.
    QCOMPARE(hints.count(), 0);
    // No frame kept yet: the chosen file cannot be saved.
    QStringList boxes;
    const QString other = readers.program().path("Elsewhere");
    QDir().mkpath(other);
    {
        // Two dialogs appear in turn: the file dialog is accepted with a file chosen, and what
        // follows is taken as a message box and its text kept.
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            if (auto* fd = qobject_cast<QFileDialog*>(d)) {
                fd->selectFile(other + "/shot.bmp");
                return int(QDialog::Accepted);
            }
            QStringList labels;
            for (QLabel* l : d->findChildren<QLabel*>())
                labels << l->text();
            boxes << labels.join(' ');
            return int(tavrin::MsgOk);
        });
        pane.onSnapShotClicked();
    }
    QCOMPARE(hints.count(), 0);
    QVERIFY2(boxes.join('|').contains("Snapshot failed !"), qPrintable(boxes.join('|')));
    // The folder of the chosen file becomes the save path even though the snapshot itself failed.
    QCOMPARE(config->imageSaveSettings()->imageSavePath, other);
    // One signal for the accepted dialog; the cancelled one before it did not report a new place.
    QCOMPARE(moved.count(), 1);
    config->editImageSave()->imageSaveOnePopDlg = false;
}

void TestVideoPane::recordingHintNamesSaverFolder()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0015", "127.0.34.15"));
    QVERIFY(a);
    // No stream runs here, so no frame arrives and the folder serves as text for the hint only.
    CConfiguration::instance()->editImageSave()->imageSavePath = QStringLiteral("/data/img");
    CConfiguration::instance()->editImageSave()->savePassCheck = 1;
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    QSignalSpy hints(&pane, &CVideoForm::signalShowImageSaveDlg);
    pane.onRecordClicked(true);
    // The hint comes at the click, without waiting for a first frame.
    QCOMPARE(hints.count(), 1);
    QCOMPARE(hints.at(0).at(0).value<EN_IMAGE_MSG_MODE>(), EN_IMAGE_SAVING_START);
    // A recording goes into a folder of its own for each device, below the configured path: the
    // hint has the path, the device's file tag and a closing slash.
    QCOMPARE(hints.at(0).at(1).toString(), "/data/img/" + a->getDeviceTagFileName() + "/");
    QVERIFY(pane.titleBar()->label("label_SaveImages")->isVisibleTo(pane.titleBar()));
    pane.onRecordClicked(false);
    QCOMPARE(hints.at(1).at(0).value<EN_IMAGE_MSG_MODE>(), EN_IMAGE_SAVING_FINISHED);
    // init() does not reset this setting, so the test puts it back itself.
    CConfiguration::instance()->editImageSave()->savePassCheck = 0;
}

void TestVideoPane::snapshotAndRecordingWriteFiles()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0017", "127.0.34.17"));
    QVERIFY(a);
    const QString pictures = readers.program().path("Shots");
    CConfiguration::instance()->editImageSave()->imageSavePath = pictures;
    CConfiguration::instance()->editImageSave()->saveAllCheck = 1;  // record every frame
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    QSignalSpy hints(&pane, &CVideoForm::signalShowImageSaveDlg);
    QVERIFY(pane.onStartPlay());
    // A snapshot saves the frame the saver kept last, so it has to wait until there is one.
    QTRY_VERIFY_WITH_TIMEOUT(pane.imageSaver().hasLastFrame(), 10000);
    pane.onSnapShotClicked();
    QCOMPARE(hints.count(), 1);
    // The snapshot's hint names the configured folder as it is, while a recording's hint names the
    // device's folder.
    QCOMPARE(hints.at(0).at(1).toString(), pictures);
    // Searches subfolders as well, because recordings lie below the configured folder.
    auto files = [](const QString& root) {
        QStringList out;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    };
    // The file may appear some time after the click, so the test waits for it and does not expect
    // it at once.
    QTRY_VERIFY_WITH_TIMEOUT(!files(pictures).isEmpty(), 5000);
    const int afterSnapshot = files(pictures).size();
    pane.onRecordClicked(true);
    const QString folder = hints.at(1).at(1).toString();
    // Three files show that the recording goes on from frame to frame and does not stop after one.
    QTRY_VERIFY_WITH_TIMEOUT(files(folder).size() >= 3, 10000);
    pane.onRecordClicked(false);
    QVERIFY(files(pictures).size() > afterSnapshot);
    CConfiguration::instance()->editImageSave()->saveAllCheck = 0;
    a->stopStream();
}

// The disk fills while recording: the pane stops, says so once and unticks its record
// controls; the files written until then stay whole and no further file appears.
void TestVideoPane::recordingStopsWithAMessageWhenTheDiskFills()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0018", "127.0.34.18"));
    QVERIFY(a);
    const QString pictures = readers.program().path("Filling");
    CConfiguration::instance()->editImageSave()->imageSavePath = pictures;
    CConfiguration::instance()->editImageSave()->saveAllCheck = 1;
    // Plenty of room for the first few images, then less than the margin.
    std::atomic<int> asked{0};
    CImageFileWriter::setFreeSpaceQuery([&asked](const QString&, uint64_t& free) {
        // The first eight queries report 2^40 bytes free, all later ones 2^20. An image needs an
        // answer with enough room before it is written, so at most eight files can come out of
        // this.
        free = ++asked <= 8 ? (1ull << 40) : (1ull << 20);
        return true;
    });
    // Puts the shared settings back on every way out of the test. It is declared before the pane,
    // so it runs after the pane is destroyed and the query has no more use.
    struct Restore {
        ~Restore()
        {
            CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery());
            CConfiguration::instance()->editImageSave()->saveAllCheck = 0;
        }
    } restore;
    Boxes boxes;
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    QSignalSpy changed(&pane, &CVideoForm::signalRecordChanged);
    QSignalSpy hints(&pane, &CVideoForm::signalShowImageSaveDlg);
    QVERIFY(pane.onStartPlay());
    QTRY_VERIFY_WITH_TIMEOUT(pane.imageSaver().hasLastFrame(), 10000);
    pane.onRecordClicked(true);
    QVERIFY(pane.imageSaver().isRecording());
    QTRY_VERIFY_WITH_TIMEOUT(boxes.saw("Recording stopped: the disk holding"), 10000);
    // Frames keep arriving after the stop, and each of them would find the disk full, yet the user
    // sees one box.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(a->getDeviceTagFileName()), qPrintable(boxes.texts.first()));
    QVERIFY(!pane.imageSaver().isRecording());
    // Two changes: on at the click, off at the stop. The second argument of the signal is the new
    // state.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(1).toBool(), false);
    QVERIFY(!pane.titleBar()->label("label_SaveImages")->isVisibleTo(pane.titleBar()));
    // Only the start hint: a stop by itself is not reported as a finished saving.
    QCOMPARE(hints.count(), 1);

    QStringList files;
    QDirIterator it(pictures, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    QVERIFY(!files.isEmpty());
    QVERIFY(files.size() <= 8);
    // An image cut off in the middle of writing would be expected to fail here, so loading each
    // file checks that it was finished.
    for (const QString& f : files)
        QVERIFY2(!QImage(f).isNull(), qPrintable(f));
    // The stream goes on; the recording does not.
    QTest::qWait(300);
    QDirIterator after(pictures, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    for (; after.hasNext(); after.next())
        ++count;
    QCOMPARE(count, files.size());
    QCOMPARE(boxes.texts.size(), 1);
    a->stopStream();
}

// A stream that stops (a page that stops acquisition, the stop button) ends the recording:
// the record controls and the hint say so instead of showing a recording that saves nothing.
// A recording pressed before the stream starts goes on once it runs.
void TestVideoPane::recordingEndsWithTheStream()
{
    testsupport::SimReaders readers;
    CRvDevicePtr a = readers.connect(readers.addGigE("PAN0019", "127.0.34.19"));
    QVERIFY(a);
    CConfiguration::instance()->editImageSave()->imageSavePath = readers.program().path("Ended");
    CConfiguration::instance()->editImageSave()->saveAllCheck = 1;
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.setDevice(a);
    QVERIFY(pane.onStartPlay());
    QTRY_VERIFY_WITH_TIMEOUT(pane.imageSaver().hasLastFrame(), 10000);
    QSignalSpy changed(&pane, &CVideoForm::signalRecordChanged);
    QSignalSpy hints(&pane, &CVideoForm::signalShowImageSaveDlg);
    pane.onRecordClicked(true);
    QVERIFY(pane.displayForm()->controlBar()->recordAction()->isChecked());
    // The stream is stopped at the device and not through the pane, so the pane has to learn of it
    // from the message.
    a->stopStream();
    QTRY_VERIFY_WITH_TIMEOUT(!pane.imageSaver().isRecording() && changed.count() == 2, 5000);
    QCOMPARE(changed.last().at(1).toBool(), false);
    // One hint for the start and one for the end; a stop with the stream counts as a finished
    // saving, unlike the stop on a full disk.
    QCOMPARE(hints.count(), 2);
    QCOMPARE(hints.last().at(0).value<EN_IMAGE_MSG_MODE>(), EN_IMAGE_SAVING_FINISHED);
    QVERIFY(!pane.displayForm()->controlBar()->recordAction()->isChecked());
    QVERIFY(!pane.titleBar()->label("label_SaveImages")->isVisibleTo(pane.titleBar()));
    // Record pressed while the stream is stopped: the recording runs once the stream does.
    pane.onRecordClicked(true);
    QVERIFY(pane.onStartPlay());
    QTRY_VERIFY_WITH_TIMEOUT(a->isGrabbing(), 5000);
    // The last hint is the start of the second recording, and it names the folder to watch.
    const QString folder = hints.last().at(1).toString();
    QTRY_VERIFY_WITH_TIMEOUT(QDirIterator(folder, QDir::Files, QDirIterator::Subdirectories).hasNext(), 10000);
    QVERIFY(pane.imageSaver().isRecording());
    QVERIFY(pane.displayForm()->controlBar()->recordAction()->isChecked());
    // The stream start added no hint: two from the first recording and one from the second click
    // make three.
    QCOMPARE(hints.count(), 3);
    CConfiguration::instance()->editImageSave()->saveAllCheck = 0;
    a->stopStream();
    // The recording ends when the stop message is handled, so the test waits for it before the
    // pane and the readers are destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!pane.imageSaver().isRecording(), 5000);
}

// Accepting the drag and acting on the drop are two decisions. The type alone decides about the
// first; the id is looked at on the drop, so a bad id is accepted but exchanges nothing.
void TestVideoPane::drops_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("exchanged");  // dragged id, -1 none
    QTest::newRow("pane") << QByteArray("VideoForm") << QByteArray("5") << true << 5;
    // Dropping a pane on itself still sends the signal with both ids equal, so the receiver has to
    // cope with 7 and 7.
    QTest::newRow("same pane") << QByteArray("VideoForm") << QByteArray("7") << true << 7;
    QTest::newRow("id out of range") << QByteArray("VideoForm") << QByteArray("16") << true << -1;
    QTest::newRow("id not a number") << QByteArray("VideoForm") << QByteArray("x") << true << -1;
    QTest::newRow("plain text") << QByteArray() << QByteArray("5") << false << -1;
}

void TestVideoPane::drops()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, id);
    QFETCH(bool, accepted);
    QFETCH(int, exchanged);
    CVideoForm pane;
    pane.setFormId(7);
    pane.resize(300, 200);
    pane.show();
    QMimeData mime;
    // The last row has the right word as plain text but no type entry, which shows that text
    // dragged in from elsewhere is not taken for a pane.
    if (!type.isEmpty())
        mime.setData(QStringLiteral("Drag-Type"), type);
    else
        mime.setText(QStringLiteral("VideoForm"));
    mime.setData(QStringLiteral("Drag-FormID"), id);
    // Both copy and move are offered; the pane has to pick move itself, which is checked below.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pane, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::MoveAction);
    QSignalSpy swaps(&pane, &CVideoForm::exchange_form);
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pane, &drop);
    QCOMPARE(swaps.count(), exchanged >= 0 ? 1 : 0);
    if (exchanged >= 0) {
        // The dragged pane's id comes first and the receiving pane's own id second.
        QCOMPARE(swaps.at(0).at(0).toInt(), exchanged);
        QCOMPARE(swaps.at(0).at(1).toInt(), 7);
    }
}

void TestVideoPane::streamingScreen()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0016", "127.0.34.16");
    QVERIFY(!key.isEmpty());
    Sim cam = readers.camera(key);
    QVERIFY(cam);
    QVERIFY(cam->setValueFromOtherClient("WorkMode", "Vision"));
    QVERIFY(cam->setValueFromOtherClient("BarCodeROILeft", "300"));
    QVERIFY(cam->setValueFromOtherClient("BarCodeROITop", "300"));
    QVERIFY(cam->setValueFromOtherClient("BarCodeROIRight", "1500"));
    QVERIFY(cam->setValueFromOtherClient("BarCodeROIBottom", "1300"));
    // Connected after the rectangle was written on the camera, so the pane finds these coordinates
    // when the stream starts.
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.resize(720, 600);
    pane.show();
    pane.setDevice(a);
    QSignalSpy shown(pane.displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    QVERIFY(pane.onStartPlay());
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 3, 15000);
    QTRY_VERIFY(pane.rect(0)->geometry().drawable());
    pane.onLockRect(false);
    // Three more frames after unlocking, so the picture saved below was drawn with the unlocked
    // rectangle.
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 6, 15000);
    // Called directly so that the saved picture has current figures, whatever the state of the
    // title timer.
    pane.onTimerUpdateTitle();
    testsupport::saveScreen(&pane, QStringLiteral("videodisplay-pane-streaming"));
    a->stopStream();
}

// Incomplete frames are no received images: the rate beside them says how many come.
void TestVideoPane::titleTellsIncompleteFrames()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("PAN0017", "127.0.34.17");
    QVERIFY(!key.isEmpty());
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    CVideoForm pane;
    pane.setLayoutCount(1);
    pane.resize(720, 600);
    pane.show();
    pane.setDevice(a);
    QSignalSpy shown(pane.displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    QVERIFY(pane.onStartPlay());
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 3, 15000);
    // The clock's lambda shares ownership of the time value, so the statistic can go on using it
    // after this function has returned.
    auto now = std::make_shared<std::atomic<int64_t>>(1000000000000LL);
    a->streamStatistic().setClock([now] { return now->load(); });
    QLabel* rate = pane.findChild<QLabel*>(QStringLiteral("lbRecvFPS"));
    QVERIFY(rate);
    // The clock moves on before every frame, so the 24 incomplete frames are spread evenly over 24
    // x 40000000 = 960000000 units and do not all fall on one moment.
    for (int i = 0; i < 24; ++i) {
        *now += 40000000;
        a->streamStatistic().addIncompleteFrame();
    }
    pane.onTimerUpdateTitle();
    QVERIFY2(rate->text().contains(QStringLiteral("incomplete/s")), qPrintable(rate->text()));
    QApplication::processEvents();
    testsupport::saveScreen(&pane, QStringLiteral("videodisplay-pane-incomplete"));
    a->stopStream();
    // With the stream stopped, the next update must drop the incomplete rate and not leave the
    // last one standing.
    pane.onTimerUpdateTitle();
    QVERIFY2(!rate->text().contains(QStringLiteral("incomplete")), qPrintable(rate->text()));
}

void TestVideoPane::titleFiguresFromFirstFrames_data()
{
    QTest::addColumn<bool>("alreadyStreaming");
    QTest::newRow("started by the pane") << false;
    QTest::newRow("bound while streaming") << true;
}

// The first frames of a stream put their figures in the title at once: not the previous
// stream's, not "0 Images N/A FPS", not nothing until the title timer's first tick (here an
// hour away), and also when the pane is bound to a stream that already runs.
void TestVideoPane::titleFiguresFromFirstFrames()
{
    QFETCH(bool, alreadyStreaming);
    testsupport::SimReaders readers;
    const QString key = readers.addGigE(alreadyStreaming ? "PAN0019" : "PAN0018",
                                        alreadyStreaming ? "127.0.34.19" : "127.0.34.18");
    QVERIFY(!key.isEmpty());
    CRvDevicePtr a = readers.connect(key);
    QVERIFY(a);
    CVideoForm pane;
    // Set before the device is bound, so the timer cannot fill in the figures during the test;
    // they have to come from the frames themselves.
    pane.setTitleInterval(3600 * 1000);
    pane.setLayoutCount(1);
    pane.resize(720, 600);
    pane.show();
    if (alreadyStreaming) {
        // Started at the device, without the pane, so the pane will not see a start message for
        // this stream.
        QVERIFY(a->startStream());
        QTRY_VERIFY(a->isGrabbing());
        QTest::qWait(100); // its start message handled before the binding
    }
    pane.setDevice(a);
    QSignalSpy shown(pane.displayForm()->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    if (!alreadyStreaming)
        QVERIFY(pane.onStartPlay());
    QLabel* count = pane.findChild<QLabel*>(QStringLiteral("lbRecvTotalCnt"));
    QLabel* rate = pane.findChild<QLabel*>(QStringLiteral("lbRecvFPS"));
    QLabel* band = pane.findChild<QLabel*>(QStringLiteral("lbRecvBand"));
    QLabel* disp = pane.findChild<QLabel*>(QStringLiteral("lbDispFPS"));
    QVERIFY(count && rate && band && disp);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 3, 15000);
    // A figure counts as known when its label has text and that text does not contain "N/A".
    const auto known = [](QLabel* l) {
        return !l->text().trimmed().isEmpty() && !l->text().contains(QStringLiteral("N/A"));
    };
    // All four labels have to be filled at the same moment, and the failure text lists them
    // together.
    QTRY_VERIFY2(known(count) && known(rate) && known(band) && known(disp),
                 qPrintable(count->text() + rate->text() + band->text() + disp->text()));
    // The blank after the zero matters: "0 Images" is rejected, while a count such as "10 Images"
    // passes.
    QVERIFY2(!count->text().startsWith(QStringLiteral("0 ")), qPrintable(count->text()));
    QVERIFY2(rate->text().contains(QStringLiteral(" FPS")), qPrintable(rate->text()));
    QApplication::processEvents();
    testsupport::saveScreen(&pane, alreadyStreaming ? QStringLiteral("videodisplay-pane-title-bound-streaming")
                                                    : QStringLiteral("videodisplay-pane-title-first-frames"));
    a->stopStream();
}

QTEST_MAIN(TestVideoPane)
#include "tst_video_pane.moc"
