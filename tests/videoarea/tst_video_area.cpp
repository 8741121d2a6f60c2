// The video area on simulated readers: the message filter, what each message does
// to panes, history and buttons, the stored display options, the layout menu, the
// tool bar by page, the real stream and the single-device configuration.
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "Utils/Utils.h"

#include "QtDisplayWndEx.h"
#include "QtHybridFrame.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QColorDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// How long a test waits for what a simulated reader does (a stream starting or
// stopping, frames arriving, a dialog closing after it): a guard against a hang only.
// On a busy machine it takes what it takes; a passing wait returns on its condition.
constexpr int kReaderWaitMs = 60000;

// The message of `type` that the device manager makes while `cause` runs.
CRvMessagePtr managerMessage(EN_MESSAGE_TYPE type, const std::function<void()>& cause)
{
    // An observer that lives on the stack and keeps the last message of the wanted type; messages
    // of other types are ignored. It sees only what the manager sends while it is attached, so a
    // message sent after `cause` has returned would be missed.
    struct Tap : CObserver {
        EN_MESSAGE_TYPE wanted;
        CRvMessagePtr last;
        explicit Tap(EN_MESSAGE_TYPE t) : CObserver(QStringLiteral("Tap")), wanted(t) {}
        void update(CRvMessagePtr m) override
        {
            if (m && m->getType() == wanted)
                last = m;
        }
    } tap(type);
    // The manager is given the address of a local object, so the tap has to be detached again
    // before this function returns.
    CDeviceManager::instance()->attach(&tap);
    cause();
    CDeviceManager::instance()->detach(&tap);
    // Null when `cause` made no message of the type, so callers check the pointer before they use
    // it.
    return tap.last;
}

// A parameter update of a polled feature; `flag` gives it a boolean value.
CRvMessagePtr paramUpdate(const QString& key, const QString& name, int flag = -1)
{
    // The item goes through the manager's own update slot, so the test gets a message built the
    // way the manager builds it.
    auto item = std::make_shared<updateParamItem>();
    item->key = key;
    item->name = name;
    item->valid = true;
    // Three cases: -1 leaves the value pointer null, 0 stores false and a positive number stores
    // true. The null case stands for an update that carries no boolean at all.
    if (flag >= 0) {
        auto value = std::make_shared<Corvan::Logic::BoolParam>();
        value->value = flag != 0;
        item->value = value;
    }
    return managerMessage(EN_MSG_PARAM_UPDATE, [item] { CDeviceManager::instance()->on_Device_Param_Update(item); });
}

// Hands the area a message and lets it be handled: the area handles messages in slices
// of a turn and queues the rest for the next one (a slow build runs past a slice).
bool deliver(CVideoManagerForm& area, const CRvMessagePtr& message)
{
    // This calls the handler directly instead of going through update(), whose filtering has a
    // test of its own.
    area.OnUpdateReceive(message);
    QElapsedTimer t;
    t.start();
    // Each pass runs the event loop for up to 50 ms, and 10 seconds is the limit for the whole
    // queue. False means that messages were still waiting then, so the caller's QVERIFY fails
    // rather than testing a half-handled state.
    while (area.pendingMessages() > 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return area.pendingMessages() == 0;
}

// The program's configuration writes to a file of the test while it lives.
struct ConfigScope {
    // The folder and whatever was saved in it are removed with the scope. The destructor body runs
    // before members are destroyed, so the configuration has its old path back before the folder
    // goes.
    QTemporaryDir dir;
    CConfiguration* config = CConfiguration::instance();
    QString previousPath;
    explicit ConfigScope()
    {
        // The configuration is a single object shared by all tests in the process, so its path has
        // to be remembered here and put back.
        previousPath = config->userConfigPath;
        config->userConfigPath = dir.path() + "/user.cacfg";
        // Fixed starting values, so that a test does not depend on the options an earlier one left
        // behind. Only the path is restored at the end: a test that changes one of these values
        // leaves it changed for a following test that has no ConfigScope.
        config->editDisplay()->displayRate = 30;
        config->editDisplay()->displayValue = QStringLiteral("30 FPS");
        config->bayerDemosaicMethod = 1;
        config->displayChunkDataEnable = true;
        config->displayText = true;
        config->isShowCrosshair = false;
        config->editDisplay()->redCrosshair = 255;
        config->editDisplay()->greenCrosshair = 0;
        config->editDisplay()->blueCrosshair = 0;
        config->configLock = false;
    }
    ~ConfigScope() { config->userConfigPath = previousPath; }
    QString file() const
    {
        // A file that cannot be opened, for instance because nothing was saved yet, reads as an
        // empty string. A test that checks for missing text therefore also has to check that the
        // file is not empty.
        QFile f(config->userConfigPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A finished result with one group that holds the single code "ABC"; the total and complete counts
// are both 1 to match it. The width and height are the output size the result reports.
SAlgorithmResult oneResult(qint64 w, qint64 h)
{
    SAlgorithmResult r;
    r.status = QStringLiteral("OK");
    r.timeStamp = 1000;
    r.totalCount = 1;
    r.completeCount = 1;
    r.outWidth = w;
    r.outHeight = h;
    SAlgorithmCodeGroup g;
    SAlgorithmCodeItem c;
    c.codeData = QStringLiteral("ABC");
    g.codes << c;
    r.groups << g;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of its _data slot where there is
// one. Tests that need readers declare them before the area: locals are destroyed in reverse
// order, so the area goes first and the readers it shows are still there meanwhile.
class TestVideoArea : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAcceptedDriverVersionQuery(); }
    // Runs before each test and each data row. pageButtons, for one, ends in the expert model, and
    // without this reset the next test would begin in it.
    void init() { CApplicationState::instance()->setWorkModel(0); }
    // Devices must not outlive the readers in the application state.
    void cleanup() { CApplicationState::instance()->setChosenDevices({}); }
    void filter_data();
    void filter();
    void connectAndDisconnect();
    void heldStopLeavesWindowFree_data();
    void heldStopLeavesWindowFree();
    void displayRateReachesCurrentOnly();
    void optionsStored_data();
    void optionsStored();
    void saveFailureKeepsOption();
    void demosaicNotStored();
    void colourDialog();
    void resultsNeedCurrentDevice();
    void recordStatePerDevice();
    void recordWithNothingToSave();
    void lockBesideCaption();
    void layoutMenu();
    void pageButtons_data();
    void pageButtons();
    void realStream();
    void singleDeviceConfig_data();
    void singleDeviceConfig();
    void flipUpdates();
    void panesBuiltOneATurn();
    void fullScreenToggle();
    void maximizeSelectedPane();
    void expertRoundTripOnePane();
    void unusedRegionSaidOncePerReader();
    void screens();
};

// Readers opened together ("Connect all") get their panes built one turn of the event
// loop each; a message that builds nothing is not held back behind them.
void TestVideoArea::panesBuiltOneATurn()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    QList<CRvDevicePtr> devices;
    for (int i = 0; i < 4; ++i) {
        const QByteArray serial = QByteArray("VA002") + char('0' + i), ip = QByteArray("127.0.0.4") + char('0' + i);
        const QString key = readers.addGigE(serial.constData(), ip.constData());
        devices << readers.device(key);
        QVERIFY(devices.last());
    }
    CVideoManagerForm area;
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    // Counts the panes that have a display form, out of the 16 the grid can hold. A pane without
    // one has not been built for a reader.
    auto built = [grid] {
        int n = 0;
        for (int p = 0; p < 16; ++p)
            n += grid->pane(p) && grid->pane(p)->displayForm() ? 1 : 0;
        return n;
    };
    // Runs what constructing the area has queued, so that those events do not take up the turns
    // counted below.
    QCoreApplication::processEvents();
    for (const CRvDevicePtr& d : devices)
        area.OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_OPEN_BEGIN, d)));
    // All four messages were handed over without a turn of the event loop in between. Just one
    // pane exists now, so the first message was handled at once and the other three wait.
    QCOMPARE(built(), 1);
    int turns = 0;
    // The limit of 100 turns ends the loop if a pane never comes; the count after the loop then
    // fails the test.
    while (built() < 4 && turns < 100) {
        const int before = built();
        QCoreApplication::processEvents();
        // The number of panes is compared before and after each turn, so two panes built in the
        // same turn fail here even if the final count is right.
        QVERIFY2(built() - before <= 1, qPrintable(QString("%1 panes in one turn").arg(built() - before)));
        ++turns;
    }
    QCOMPARE(built(), 4);
    // One pane was there before the loop and at most one is added in a turn, so the other three
    // need at least three turns.
    QVERIFY(turns >= 3);
}

void TestVideoArea::flipUpdates()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString a = readers.addGigE("VA0013", "127.0.0.33");
    const QString b = readers.addGigE("VA0014", "127.0.0.34");
    CVideoManagerForm area;
    // Created before the reader connects, so the area's signal cannot slip past it.
    QSignalSpy connected(&area, &CVideoManagerForm::singalDeviceConnect);
    CRvDevicePtr device = readers.connect(a);
    QVERIFY(device);
    area.setCurrentDevice(device);
    // The connection settles first: its message, then the pane's set-up, which switches
    // the reader's input processing on and both flips off. The reader answers such
    // writes with updates of its own, a while later on a loaded machine: an update
    // made up here with another value would be overtaken by them.
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(area.pendingMessages(), 0, 10000);
    // A reader without input processing passes at once. For the others the wait goes on until the
    // feature can be read and is on, which shows that the set-up's writes have reached the reader.
    QTRY_VERIFY_WITH_TIMEOUT(!device->inputProcAvailable() || [&device] {
        bool on = false;
        return device->getParamBoolValue(QStringLiteral("InputProcEnable"), on) && on;
    }(), 10000);
    QToolButton* x = area.ui()->btnReverseX;
    QToolButton* y = area.ui()->btnReverseY;
    // The reader's own updates tick the buttons (they follow the set-up's ones).
    QVERIFY(device->setParamBoolValue("HorizontalFlip", true));
    // These are real writes to the reader; the buttons change only when its updates come back
    // through the area, hence the wait.
    QVERIFY(device->setParamBoolValue("VerticalFlip", true));
    QTRY_VERIFY_WITH_TIMEOUT(x->isChecked() && y->isChecked(), 10000);
    // A value of another kind, or another device's update, changes nothing.
    QVERIFY(deliver(area, paramUpdate(a, "HorizontalFlip")));
    // That update was made without a flag, so it carries no boolean value. The button keeps its
    // tick instead of taking the missing value for false.
    QVERIFY(x->isChecked());
    // The value is false while the button is ticked: if the area did not compare the device key,
    // the tick would go and the next check would fail.
    QVERIFY(deliver(area, paramUpdate(b, "VerticalFlip", 0)));
    QVERIFY(y->isChecked());
    // An update's boolean value is what its button shows.
    QVERIFY(deliver(area, paramUpdate(a, "VerticalFlip", 0)));
    QVERIFY(!y->isChecked());
    QVERIFY(x->isChecked());
    QVERIFY(deliver(area, paramUpdate(a, "VerticalFlip", 1)));
    QVERIFY(y->isChecked());
}

void TestVideoArea::fullScreenToggle()
{
    CVideoManagerForm area;
    area.resize(800, 600);
    // isVisible() is true only for a widget whose parents are shown too, so the checks on the
    // history panel need the area on screen.
    area.show();
    QSignalSpy spy(&area, &CVideoManagerForm::full_screen);
    area.ui()->btnFullScreen->click();
    QVERIFY(area.isFullScreen());
    QCOMPARE(spy.count(), 1);
    // The signal's argument is the new state: true on entering, and false in the second emission,
    // which is checked after the next click.
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(!area.ui()->historyWidget->isVisible());
    QVERIFY(area.ui()->btnFullScreen->isChecked());
    QCOMPARE(area.ui()->btnFullScreen->toolTip(), QStringLiteral("Exit Full Screen"));
    area.ui()->btnFullScreen->click();
    QVERIFY(!area.isFullScreen());
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY(area.ui()->historyWidget->isVisible());
    QVERIFY(!area.ui()->btnFullScreen->isChecked());
    QCOMPARE(area.ui()->btnFullScreen->toolTip(), QStringLiteral("Full Screen"));
}

void TestVideoArea::maximizeSelectedPane()
{
    CVideoManagerForm area;
    area.resize(1171, 609);
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    area.maximizeSelectedPane();  // one pane: nothing
    QVERIFY(!grid->isMaximized());
    // Emits the tool button's signal with the menu's action, so the layout changes without a
    // pop-up being opened. Actions are found by their text, which is the number of panes.
    for (QAction* a : area.layoutMenu()->actions())
        if (a->text() == "4")
            emit area.ui()->btn_One->triggered(a);
    QCOMPARE(grid->paneCount(), 4);
    area.maximizeSelectedPane();
    // The same call that did nothing with one pane takes effect now that there are four.
    QVERIFY(grid->isMaximized());
}

void TestVideoArea::filter_data()
{
    QTest::addColumn<int>("type");
    // Says whose message it is: the filter test makes reader `a` current and takes the message
    // from `a` when this is true, from `b` otherwise.
    QTest::addColumn<bool>("ofCurrent");
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("passes");
    // These rows use the reader that is not current, so passing shows that the type alone decides.
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 11, 15})
        QTest::addRow("type %d", t) << t << false << QString() << true;
    // The other way round: the message belongs to the current reader and is still refused, so the
    // refusal cannot be due to the device.
    for (int t : {0, 9, 12, 13, 14, 16})
        QTest::addRow("type %d never", t) << t << true << QString() << false;
    // Each watched feature gets two rows that differ only in the reader, so both the name and the
    // device have to match for the message to pass.
    for (const char* name : {"WorkMode", "HorizontalFlip", "VerticalFlip", "TriggerType", "ResultStatisticsReset",
                             "CodeQualityOKGrade", "ISO15416OKGrade", "ISO15415OKGrade", "ISO29158OKGrade"}) {
        QTest::addRow("%s of current", name) << 10 << true << name << true;
        QTest::addRow("%s of other", name) << 10 << false << name << false;
    }
    QTest::addRow("unwatched") << 10 << true << "ExposureTime" << false;
    // The watched name is "TriggerType"; the comparison of names is case-sensitive.
    QTest::addRow("case differs") << 10 << true << "triggertype" << false;
}

void TestVideoArea::filter()
{
    QFETCH(int, type);
    QFETCH(bool, ofCurrent);
    QFETCH(QString, param);
    QFETCH(bool, passes);
    testsupport::SimReaders readers;
    const QString a = readers.addGigE("VA0001", "127.0.0.21");
    const QString b = readers.addGigE("VA0002", "127.0.0.22");
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    CVideoManagerForm area;
    // The reader is made current without being connected; the filter needs only to know which
    // device it is.
    area.setCurrentDevice(readers.device(a));
    const QString key = ofCurrent ? a : b;
    // A parameter update carries its key and feature name in an item, so it is obtained from the
    // manager. The other types need only a type and a device and are built directly.
    CRvMessagePtr message = type == EN_MSG_PARAM_UPDATE
                                ? paramUpdate(key, param)
                                : CRvMessagePtr(new CRvMessage(EN_MESSAGE_TYPE(type), readers.device(key)));
    // Catches a null result of managerMessage before the filter is asked about it.
    QVERIFY(message);
    QCOMPARE(area.passesFilter(message), passes);
    QSignalSpy spy(&area, &CVideoManagerForm::update_receive);
    // The decision is checked twice: as the return value of passesFilter, and as the effect of
    // update(), which sends the message on by signal only if it passed.
    area.update(message);
    QCOMPARE(spy.count(), passes ? 1 : 0);
}

void TestVideoArea::connectAndDisconnect()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0003", "127.0.0.23");
    CVideoManagerForm area;
    area.resize(1171, 609);
    // The signal comes as a result of connecting, so the spy has to be listening before
    // readers.connect is called.
    QSignalSpy connected(&area, &CVideoManagerForm::singalDeviceConnect);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    area.setCurrentDevice(device);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    QVERIFY(grid->pane(0)->isShowingDevice(device));
    const QString tag = device->getDeviceTag();
    // Two separate questions: whether the area keeps a recording state for the device at all, and
    // what that state is. After the close further down, the entry itself is gone.
    QVERIFY(area.hasRecordState(device));
    QCOMPARE(area.recordState(device), false);
    // Normal model: the stream starts by itself, and the buttons follow.
    QTRY_VERIFY_WITH_TIMEOUT(device->isGrabbing(), 5000);
    // The area is never shown in this test, so isVisible() would be false for every button.
    // isVisibleTo asks whether the button would be visible if the area were.
    QTRY_VERIFY_WITH_TIMEOUT(area.ui()->btnStopPlay->isVisibleTo(&area), 5000);
    QVERIFY(!area.ui()->btnStartPlay->isVisibleTo(&area));
    QVERIFY(area.ui()->btnSnap->isEnabled());
    QVERIFY(area.ui()->historyWidget->hasStatistics(device->getDeviceTag()));
    // The stop button stops it.
    area.ui()->btnStopPlay->click();
    QTRY_VERIFY_WITH_TIMEOUT(area.ui()->btnStartPlay->isVisibleTo(&area), 5000);
    QVERIFY(!area.ui()->btnSnap->isEnabled());
    QVERIFY(!device->isGrabbing());

    device->closeDevice(true);
    // The close reaches the area as messages that are handled in later turns of the event loop, so
    // its effects are waited for rather than read at once.
    QTRY_VERIFY_WITH_TIMEOUT(!area.hasRecordState(device), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!grid->pane(0)->isShowingDevice(device), 5000);
    QVERIFY(!area.ui()->btnStartPlay->isEnabled());
    // The history panel lets the device go (a result still in flight may count again).
    QVERIFY(area.ui()->historyWidget->currentDevice().isEmpty());
}

namespace {
// A reader's stream stop held where its last read would hold it, until the test lets it go.
struct HeldStop {
    // Atomic because the thread that stops the stream counts it up while the test's thread reads
    // it.
    std::atomic<int> entered{0};
    // Starts with no permits, so the first acquire blocks until the test releases some.
    QSemaphore gate;
    void hold()
    {
        // Counted before blocking, so the test can see that the stop has arrived at the gate while
        // it is still held there.
        ++entered;
        gate.acquire();
    }
};
} // namespace

// The stop button while the reader's stop is held: the window goes on with its events,
// the button says the stop runs, and what the user asks meanwhile of the same reader is
// refused (a second stop) or follows the stop (a start, the reader's close).
void TestVideoArea::heldStopLeavesWindowFree_data()
{
    // What is asked of the reader while its stop is held; the two flags give the reader's state
    // after the stop has been let go.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("grabbingAfter");
    QTest::addColumn<bool>("connectedAfter");
    QTest::newRow("a second stop is refused") << "stop" << false << true;
    QTest::newRow("a start follows the stop") << "start" << true << true;
    QTest::newRow("the reader's close follows the stop") << "close" << false << false;
}

void TestVideoArea::heldStopLeavesWindowFree()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, grabbingAfter);
    QFETCH(bool, connectedAfter);
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0040", "127.0.0.60");
    CVideoManagerForm area;
    area.resize(1171, 609);
    area.show();
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    area.setCurrentDevice(device);
    QTRY_VERIFY_WITH_TIMEOUT(device->isGrabbing(), kReaderWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(area.ui()->btnStopPlay->isVisibleTo(&area), kReaderWaitMs);
    // Shared between the test and the gate's lambda, so the semaphore stays alive as long as
    // either may still use it.
    auto held = std::make_shared<HeldStop>();
    device->setStreamStopGate([held] { held->hold(); });

    QElapsedTimer took;
    took.start();
    // The click has to come back although the stop it starts is held at the gate. The times taken
    // are printed further down, not compared with a limit that a busy machine could miss.
    area.ui()->btnStopPlay->click();
    const qint64 clickMs = took.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(held->entered.load(), 1, kReaderWaitMs);
    // Held: the window's own events still have their turns.
    bool turned = false;
    took.restart();
    // A zero timer fires only when the event loop gets a turn, so it shows that the window's
    // thread is not blocked by the held stop.
    QTimer::singleShot(0, &area, [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, kReaderWaitMs);
    const qint64 turnMs = took.elapsed();
    // A held stop is a state of its own: stopping is true while grabbing is already false. Code
    // that looks only at isGrabbing() cannot tell it from a stream that has fully ended.
    QVERIFY(device->isStreamStopping());
    QVERIFY(!device->isGrabbing());  // no longer counted as grabbing; its stream still closes
    QVERIFY(!area.ui()->btnStopPlay->isEnabled());
    QCOMPARE(area.ui()->btnStopPlay->toolTip(), QStringLiteral("Stopping acquisition..."));
    testsupport::saveScreen(&area, "video-area-stopping");

    took.restart();
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    // All three calls have to return true here, while the gate is still closed; it opens only
    // after this block. A call that waited for the stop would never come back, because this same
    // thread does the releasing.
    if (meanwhile == QLatin1String("stop"))
        QVERIFY(grid->stopPlay(device));
    else if (meanwhile == QLatin1String("start"))
        QVERIFY(grid->startPlay(device));
    else
        QVERIFY(device->closeDevice(false));
    const qint64 meanwhileMs = took.elapsed();
    std::fprintf(stderr, "held stop: the click returned in %lld ms, an event's turn came in %lld ms, %s in %lld ms\n",
                 static_cast<long long>(clickMs), static_cast<long long>(turnMs), qPrintable(meanwhile),
                 static_cast<long long>(meanwhileMs));

    // The gate is taken away before the release, so later stops of this reader do not run into it.
    // The 16 permits are more than the one waiting stop needs, so nothing stays blocked on the
    // semaphore.
    device->setStreamStopGate(nullptr);
    held->gate.release(16);
    QTRY_VERIFY_WITH_TIMEOUT(!device->isStreamStopping(), kReaderWaitMs);
    // These are waited for because the request made meanwhile takes effect only after the stop. In
    // the "start" row, for example, the reader stays connected and grabbing goes from false back
    // to true.
    QTRY_COMPARE_WITH_TIMEOUT(device->isConnected(), connectedAfter, kReaderWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(device->isGrabbing(), grabbingAfter, kReaderWaitMs);
    // Just one stop went through the gate while it was in place, so the second request did not
    // start another one beside it.
    QCOMPARE(held->entered.load(), 1);
    if (connectedAfter) {
        // The button is shown only while the reader grabs, so this follows grabbingAfter: hidden
        // after a plain stop, shown again after the start. Either way it has to be enabled again
        // with its usual tip.
        QTRY_COMPARE_WITH_TIMEOUT(area.ui()->btnStopPlay->isVisibleTo(&area), grabbingAfter, kReaderWaitMs);
        QVERIFY(area.ui()->btnStopPlay->isEnabled());
        QCOMPARE(area.ui()->btnStopPlay->toolTip(), QStringLiteral("Stop Acquisition"));
    }
}

void TestVideoArea::displayRateReachesCurrentOnly()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString a = readers.addGigE("VA0004", "127.0.0.24");
    const QString b = readers.addGigE("VA0005", "127.0.0.25");
    CVideoManagerForm area;
    CRvDevicePtr da = readers.connect(a);
    CRvDevicePtr db = readers.connect(b);
    QVERIFY(da && db);
    // The second reader's interval before any choice is made, to compare with later.
    const uint64_t untouched = db->displayCounter().interval();
    area.setCurrentDevice(da);
    // The actions are addressed by position: index 2 is 60 FPS and index 0 is Disabled.
    area.rateActions().at(2)->trigger();  // 60 FPS
    QCOMPARE(scope.config->displaySettings()->displayRate, 60);
    QCOMPARE(scope.config->displaySettings()->displayValue, QStringLiteral("60 FPS"));
    // The interval is one second in nanoseconds divided by the rate, in whole numbers: 1000000000
    // / 60 gives 16666666.
    QCOMPARE(da->displayCounter().interval(), uint64_t(1000000000 / 60));
    QCOMPARE(db->displayCounter().interval(), untouched);
    area.rateActions().at(0)->trigger();  // Disabled: every frame
    QCOMPARE(scope.config->displaySettings()->displayRate, 0);
    // Disabled is stored as rate 0 and gives interval 0, so this case must not go through the
    // division.
    QCOMPARE(da->displayCounter().interval(), uint64_t(0));
    QVERIFY(scope.file().contains("Disabled"));
}

void TestVideoArea::optionsStored_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("chunk data") << "chunk";
    QTest::newRow("text") << "text";
    QTest::newRow("crosshair") << "crosshair";
}

void TestVideoArea::optionsStored()
{
    QFETCH(QString, option);
    ConfigScope scope;
    testsupport::RecordingAnswerer boxes;
    CVideoManagerForm area;
    QAction* action = option == "chunk" ? area.chunkDataAction()
                      : option == "text" ? area.textAction()
                                         : area.crosshairAction();
    // A reference to the configuration's own field, so reading `value` after the trigger gives
    // what the action has stored.
    bool& value = option == "chunk" ? scope.config->displayChunkDataEnable
                  : option == "text" ? scope.config->displayText
                                     : scope.config->isShowCrosshair;
    // ConfigScope starts chunk data and text on and the crosshair off, so the rows cover switching
    // off as well as switching on.
    const bool before = value;
    QCOMPARE(action->isChecked(), before);
    action->trigger();
    QCOMPARE(value, !before);
    // The element's name in the file, which is not always the field's: displayText is stored as
    // "DisplayText".
    const char* element = option == "chunk" ? "displayChunkDataEnable" : option == "text" ? "DisplayText" : "isShowCrosshair";
    QVERIFY2(scope.file().contains(element), element);
    // The panes follow.
    CVideoForm* pane = area.ui()->videoGridForm->pane(0);
    // The panes draw from their adapter's copy of the option, so the configuration and the adapter
    // have to change together.
    const bool paneValue = option == "chunk" ? pane->adapter().chunkDataEnabled
                           : option == "text" ? pane->adapter().textEnabled
                                              : pane->adapter().crosshairEnabled;
    QCOMPARE(paneValue, !before);
    // The save worked, so no message box may have appeared.
    QCOMPARE(boxes.count(), 0);
}

void TestVideoArea::saveFailureKeepsOption()
{
    ConfigScope scope;
    // A parent that is a file: the save cannot succeed, whoever runs the test.
    QFile blocker(scope.dir.path() + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    scope.config->userConfigPath = scope.dir.path() + "/blocker/user.cacfg";
    QStringList texts;
    // Collects the label texts while the box is open, since its labels cannot be relied on once it
    // has closed.
    testsupport::RecordingAnswerer boxes([&texts](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        return 0;
    });
    CVideoManagerForm area;
    area.crosshairAction()->trigger();
    QCOMPARE(boxes.count(), 1);
    QVERIFY(texts.join(' ').contains("Save Config failed."));
    // A failed save does not undo the choice: the option stays on in memory and in the pane, and
    // the user is told that it was not stored.
    QVERIFY(scope.config->isShowCrosshair);
    QVERIFY(area.ui()->videoGridForm->pane(0)->adapter().crosshairEnabled);
}

void TestVideoArea::demosaicNotStored()
{
    ConfigScope scope;
    // Set to something other than the configuration's method 1, so that the next check shows the
    // area applying the stored method when it is built.
    CQtHybridFrame::setBayerDemosaic(EBayerEdgeSensing);
    {
        CVideoManagerForm area;
        QCOMPARE(CQtHybridFrame::bayerDemosaic(), EBayerBilinear);
        QVERIFY(area.bayerActions().at(1)->isChecked());
        // The index in the action list is the same as the number in the configuration: action 1 is
        // bilinear, action 2 edge sensing.
        area.bayerActions().at(2)->trigger();
        QCOMPARE(CQtHybridFrame::bayerDemosaic(), EBayerEdgeSensing);
        QCOMPARE(scope.config->bayerDemosaicMethod, 2);
    }
    // The choice is not part of the file: a restart begins with bilinear.
    QVERIFY(!scope.file().isEmpty());
    QVERIFY(!scope.file().contains("Bayer", Qt::CaseInsensitive));
    QVERIFY(!scope.file().contains("Demosaic", Qt::CaseInsensitive));
    // ConfigScope puts back only the path, so without this line a later test that has no scope
    // would start with method 2.
    scope.config->bayerDemosaicMethod = 1;
}

void TestVideoArea::colourDialog()
{
    ConfigScope scope;
    CVideoManagerForm area;
    {
        // The colour is changed before the dialog is rejected, so the test fails if the area reads
        // the dialog's colour without looking at its result. The inner block ends this answerer
        // before the next one is set up.
        testsupport::RecordingAnswerer cancel([](QDialog* d) {
            qobject_cast<QColorDialog*>(d)->setCurrentColor(Qt::blue);
            return int(QDialog::Rejected);
        });
        area.crosshairColorAction()->trigger();
        QCOMPARE(cancel.count(), 1);
    }
    QCOMPARE(scope.config->displaySettings()->redCrosshair, 255);
    QCOMPARE(scope.config->displaySettings()->blueCrosshair, 0);
    // The file appears only with the first save, so its absence shows that cancelling stored
    // nothing.
    QVERIFY(!QFile::exists(scope.config->userConfigPath));
    bool nonNative = false;
    QColor shown;
    testsupport::RecordingAnswerer accept([&](QDialog* d) {
        auto* c = qobject_cast<QColorDialog*>(d);
        // Both values are read while the dialog is open and checked after the trigger has
        // returned.
        nonNative = c->testOption(QColorDialog::DontUseNativeDialog);
        shown = c->currentColor();
        c->setCurrentColor(QColor(10, 20, 30));
        c->accept();
        return int(QDialog::Accepted);
    });
    area.crosshairColorAction()->trigger();
    QVERIFY(nonNative);
    // The dialog opens with the stored crosshair colour, still the red that ConfigScope set; the
    // cancelled blue has left no trace.
    QCOMPARE(shown, QColor(255, 0, 0));
    QCOMPARE(scope.config->displaySettings()->redCrosshair, 10);
    QCOMPARE(scope.config->displaySettings()->greenCrosshair, 20);
    QCOMPARE(scope.config->displaySettings()->blueCrosshair, 30);
    QVERIFY(scope.file().contains("BlueCrosshair"));
}

void TestVideoArea::resultsNeedCurrentDevice()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("VA0006", "127.0.0.26");
    CRvDevicePtr device = readers.device(key);
    CVideoManagerForm area;
    CHistoryWidget* history = area.ui()->historyWidget;
    // Results go through the manager's message for the device.
    auto result = std::make_shared<SAlgorithmResult>(oneResult(1, 1));
    // One message is captured and delivered twice. Only the current device changes between the two
    // deliveries, so that alone explains the different outcome.
    CRvMessagePtr message = managerMessage(
        EN_MSG_ALG_RESULT, [&] { CDeviceManager::instance()->on_Result_Msg_Receive(result, key); });
    QVERIFY(message);
    QVERIFY(deliver(area, message));
    // No device is current yet, so the result is handled without being counted.
    QVERIFY(!history->hasStatistics(device->getDeviceTag()));
    area.setCurrentDevice(device);
    QVERIFY(deliver(area, message));
    QVERIFY(history->hasStatistics(device->getDeviceTag()));
}

void TestVideoArea::recordStatePerDevice()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    // Without a kind of image chosen, the record button would refuse and spring back, as
    // recordWithNothingToSave shows.
    scope.config->editImageSave()->savePassCheck = 1;  // something to record
    const QString a = readers.addGigE("VA0007", "127.0.0.27");
    const QString b = readers.addGigE("VA0008", "127.0.0.28");
    CVideoManagerForm area;
    area.resize(1171, 609);
    CRvDevicePtr da = readers.connect(a);
    CRvDevicePtr db = readers.connect(b);
    QVERIFY(da && db);
    area.setCurrentDevice(da);
    // The record button is usable only once the reader streams, so both conditions are waited for
    // before the click.
    QTRY_VERIFY_WITH_TIMEOUT(da->isGrabbing() && area.ui()->btnImageSave->isEnabled(), 5000);
    area.ui()->btnImageSave->click();
    QVERIFY(area.recordState(da));
    area.setCurrentDevice(db);
    // The button shows the state of the current reader: unticked for the second one, while the
    // first one's recording stays remembered and its tick returns on switching back.
    QVERIFY(!area.ui()->btnImageSave->isChecked());
    area.setCurrentDevice(da);
    QVERIFY(area.ui()->btnImageSave->isChecked());
    area.ui()->btnImageSave->click();
    QVERIFY(!area.recordState(da));
}

// With nothing chosen in the image-saving settings the record button says so and
// springs back: no recording, no "saving started" hint, no files.
void TestVideoArea::recordWithNothingToSave()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    CConfiguration* c = scope.config;
    const QString pictures = scope.dir.path() + "/pictures";
    {
        auto image = c->editImageSave();
        image->imageSavePath = pictures;
        // Every choice of which images to save is off. codeSave stays on below, which shows that
        // saving codes does not by itself count as something to record.
        image->saveAllCheck = image->savePassCheck = image->savePartialCheck = image->saveFailCheck =
            image->saveTimeCheck = 0;
        image->codeSave = 1;
    }
    CVideoManagerForm area;
    area.resize(1171, 609);
    CRvDevicePtr d = readers.connect(readers.addGigE("VA0009", "127.0.0.29"));
    QVERIFY(d);
    area.setCurrentDevice(d);
    QTRY_VERIFY_WITH_TIMEOUT(d->isGrabbing() && area.ui()->btnImageSave->isEnabled(), 5000);
    QStringList texts;
    // Keeps the text of the box's message label and answers OK, so that the modal box closes and
    // the click can return.
    testsupport::RecordingAnswerer boxes([&texts](QDialog* dialog) {
        if (auto* msg = dialog->findChild<QLabel*>(QStringLiteral("lbMsg")))
            texts << msg->text();
        return int(tavrin::MsgOk);
    });
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    CVideoForm* pane = nullptr;
    // Looks for the pane that shows this reader instead of relying on its position.
    for (int i = 0; i < 16 && !pane; ++i)
        if (grid->pane(i)->isShowingDevice(d))
            pane = grid->pane(i);
    QVERIFY(pane);
    // The hint about saving is a signal of the pane, so it is watched there; none may come when
    // the recording is refused.
    QSignalSpy hints(pane, &CVideoForm::signalShowImageSaveDlg);
    area.ui()->btnImageSave->click();
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(texts.value(0).contains("Nothing to record"), qPrintable(texts.join('|')));
    QVERIFY(!area.ui()->btnImageSave->isChecked());
    QVERIFY(!area.recordState(d));
    QCOMPARE(hints.count(), 0);
    QVERIFY(!pane->imageSaver().isRecording());
    // Gives the running stream time to bring frames that a recording started by mistake would
    // write.
    QTest::qWait(200);  // frames keep coming; none is written
    // Either outcome is fine: the picture folder was never made, or it was made and is empty.
    QVERIFY(!QDir(pictures).exists() || QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    d->stopStream();
}

void TestVideoArea::layoutMenu()
{
    testsupport::ScratchProgramFolder folder; // the pictures are found from the program folder
    CVideoManagerForm area;
    area.resize(1171, 609);
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    QSignalSpy changed(grid, &CMultiVideoForm::layout_changed);
    const QList<QAction*> actions = area.layoutMenu()->actions();
    QCOMPARE(actions.size(), 5);
    // Loads the picture straight from the program folder, as the reference for an icon. The suffix
    // is empty for the normal picture and "_Hover" for the pointed-at one.
    const auto picture = [](int count, const char* suffix) {
        return QImage(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/LumoIco/Btn_Video_Scrn%1%2.png").arg(count).arg(suffix))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // Both images are brought to the same pixel format, because QImage's comparison looks at the
    // content and images in different formats could compare as unequal.
    const auto shown = [](const QIcon& icon, QIcon::Mode mode) {
        return icon.pixmap(30, 30, mode).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (QAction* a : actions) // the menu shows each layout's pointed-at picture
        QCOMPARE(shown(a->icon(), QIcon::Normal), picture(a->text().toInt(), "_Hover"));
    // The grid begins with one pane and each count differs from the one before it, so every choice
    // is a real change and has to be reported once. The list ends with 1, the count the stray
    // action is checked against.
    const int counts[] = {4, 16, 9, 2, 1};
    for (int count : counts) {
        const int before = changed.count();
        for (QAction* a : actions)
            if (a->text() == QString::number(count))
                emit area.ui()->btn_One->triggered(a);  // as the button's pop-up menu does
        QCOMPARE(grid->paneCount(), count);
        QCOMPARE(area.ui()->btn_One->toolTip(), QStringLiteral("%1-Window").arg(count));
        // The button shows the chosen layout's picture, found from the program folder;
        // pointed at, the menu's.
        QVERIFY(!picture(count, "").isNull());
        QCOMPARE(shown(area.ui()->btn_One->icon(), QIcon::Normal), picture(count, ""));
        QCOMPARE(shown(area.ui()->btn_One->icon(), QIcon::Active), picture(count, "_Hover"));
        // One report of the new count; choosing it again from OnLayoutChanged changes nothing.
        QCOMPARE(changed.count(), before + 1);
    }
    // An action of another text does nothing.
    QAction stray(QStringLiteral("3"));
    // Called directly, because an action of this text is not in the menu. "3" is a valid number
    // but not one of the five layouts, so the pane count stays at 1.
    area.onLayoutBtnClicked(&stray);
    QCOMPARE(grid->paneCount(), 1);
    QVERIFY(QFile::exists(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/LumoIco/Btn_Video_Scrn16_Hover.png")));
}

void TestVideoArea::pageButtons_data()
{
    // Each row names a page, the buttons it has to show and whether the reader grabs afterwards.
    // The analog trigger and the real stream button are never shown together in these rows.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("analog");
    QTest::addColumn<bool>("realStream");
    QTest::addColumn<bool>("triggerOnce");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<bool>("grabbing");
    QTest::newRow("scan setting") << 1 << false << true << true << true << true;
    QTest::newRow("code reading") << 2 << false << true << true << true << true;
    QTest::newRow("exit config") << 7 << false << false << false << true << true;
    QTest::newRow("full param") << 8 << false << true << true << true << true;
    QTest::newRow("tune model") << 10 << true << false << true << false << true;
    QTest::newRow("auto tune") << 11 << false << true << true << true << true;
    // Other pages stop the stream; the reader implements "DeviceRunningMode".
    QTest::newRow("communication") << 3 << false << false << false << true << false;
    QTest::newRow("cfg management") << 6 << false << false << false << true << false;
}

void TestVideoArea::pageButtons()
{
    QFETCH(int, type);
    QFETCH(bool, analog);
    QFETCH(bool, realStream);
    QFETCH(bool, triggerOnce);
    QFETCH(bool, snap);
    QFETCH(bool, grabbing);
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0009", "127.0.0.29");
    CVideoManagerForm area;
    area.resize(1171, 609);
    // The application state and the area are each told of the model, and this happens before the
    // reader connects; otherwise the connection would start the stream as it does in the normal
    // model.
    CApplicationState::instance()->setWorkModel(WORK_MODEL_EXPERT);
    area.changeModel(WORK_MODEL_EXPERT);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    area.setCurrentDevice(device);
    // The entry shows that the area has handled the connection, so the check for a stopped stream
    // does not simply come too early.
    QTRY_VERIFY_WITH_TIMEOUT(area.hasRecordState(device), 5000);
    QVERIFY(!device->isGrabbing());  // the expert model does not start it
    area.onPageButtonClicked(EN_BUTTON_TYPE(type));
    const CVideoManagerForm::Form* f = area.ui();
    QCOMPARE(f->btnAnalogTrigger->isVisibleTo(&area), analog);
    QCOMPARE(f->btnRealStream->isVisibleTo(&area), realStream);
    QCOMPARE(f->btnTriggerOnce->isVisibleTo(&area), triggerOnce);
    QCOMPARE(f->btnSnap->isVisibleTo(&area), snap);
    // The separator line belongs to the snap button and is shown and hidden with it.
    QCOMPARE(f->line_3->isVisibleTo(&area), snap);
    // The stream was off before the page was chosen, so for the rows that expect true the page
    // itself has to start it; that takes a while, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(device->isGrabbing(), grabbing, 5000);
    QVERIFY(!f->widget->isVisibleTo(&area));
}

void TestVideoArea::realStream()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0010", "127.0.0.30");
    CVideoManagerForm area;
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    // The trigger type is set by name, or by its number if the name is refused. Any type but free
    // run will do, since the test is about leaving free run and coming back.
    QVERIFY(device->setParamEnumValue("TriggerType", QStringLiteral("ExternalTrigger"))
            || device->setParamEnumValue("TriggerType", uint64_t(1)));
    QString before;
    QVERIFY(device->getParamEnumValue(QStringLiteral("TriggerType"), before));
    // If the reader were in free run already, switching the real stream on would change nothing
    // that could be seen.
    QVERIFY(before != "FreeRun");
    area.setCurrentDevice(device);
    // Switching on saves the present trigger type in the application state and then puts the
    // reader into free run.
    area.ui()->btnRealStream->setChecked(true);
    QString now;
    QVERIFY(device->getParamEnumValue(QStringLiteral("TriggerType"), now));
    QCOMPARE(now, QStringLiteral("FreeRun"));
    QVERIFY(CApplicationState::instance()->triggerTypeSaved);
    QCOMPARE(CApplicationState::instance()->savedTriggerType(), before);
    QCOMPARE(area.ui()->btnRealStream->toolTip(), QStringLiteral("Exit RealStream"));
    // Switching off writes the saved type back and clears the saved flag, so that an old type
    // cannot be restored a second time.
    area.ui()->btnRealStream->setChecked(false);
    QVERIFY(device->getParamEnumValue(QStringLiteral("TriggerType"), now));
    QCOMPARE(now, before);
    QVERIFY(!CApplicationState::instance()->triggerTypeSaved);
    // A page that is not a configuration page writes the saved type back.
    area.ui()->btnRealStream->setChecked(true);
    // Real stream is still on when the page changes. The page has to switch the button off as well
    // as restore the trigger type, or the two would disagree.
    area.onPageButtonClicked(BUTTON_COMMUNICATION_SETTING);
    QVERIFY(!area.ui()->btnRealStream->isChecked());
    QVERIFY(device->getParamEnumValue(QStringLiteral("TriggerType"), now));
    QCOMPARE(now, before);
}

void TestVideoArea::singleDeviceConfig_data()
{
    QTest::addColumn<bool>("connectIt");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("answer");
    // The number of dialogs the click may open. Without a device there is one, but it is not the
    // lock dialog; with an unlocked configuration there is none.
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("switches");
    QTest::newRow("no device") << false << false << 0 << 1 << false;
    QTest::newRow("unlocked") << true << false << 0 << 0 << true;
    QTest::newRow("locked, refused") << true << true << int(QDialog::Rejected) << 1 << false;
    QTest::newRow("locked, unlocked") << true << true << int(QDialog::Accepted) << 1 << true;
}

void TestVideoArea::singleDeviceConfig()
{
    QFETCH(bool, connectIt);
    QFETCH(bool, locked);
    QFETCH(int, answer);
    QFETCH(int, dialogs);
    QFETCH(bool, switches);
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0011", "127.0.0.31");
    CVideoManagerForm area;
    // The setting is changed directly, so the area has to be told separately for its button to
    // show the lock.
    scope.config->configLock = locked;
    area.onConfigLockStatusChanged(locked);
    QCOMPARE(area.ui()->btnSingleDevice->property("Locked").toInt(), locked ? 1 : 0);
    if (connectIt) {
        CRvDevicePtr device = readers.connect(key);
        QVERIFY(device);
        area.setCurrentDevice(device);
    }
    bool lockDialog = false;
    // Only a lock dialog gets the row's answer and sets lockDialog, and it must have been opened
    // for unlocking. Any other box is closed with 0.
    testsupport::RecordingAnswerer boxes([&](QDialog* d) {
        if (auto* lock = qobject_cast<CConfigLockDlg*>(d)) {
            lockDialog = lock->dialogMode() == CConfigLockDlg::Unlock;
            return answer;
        }
        return 0;
    });
    QSignalSpy model(&area, &CVideoManagerForm::sigChangeModel);
    area.ui()->btnSingleDevice->click();
    QCOMPARE(boxes.count(), dialogs);
    // The device is checked before the lock: without a device the user gets a message and is not
    // asked to unlock.
    QCOMPARE(lockDialog, locked && connectIt);
    QCOMPARE(model.count(), switches ? 1 : 0);
    if (switches) {
        QCOMPARE(model.at(0).at(0).value<EN_WORK_MODEL>(), WORK_MODEL_EXPERT);
        // On switching, the click has also chosen the current reader for the configuration.
        QCOMPARE(CApplicationState::instance()->chosenDevices().size(), 1);
    }
    // ConfigScope does not undo this value, and a lock left on could reach tests that have no
    // scope.
    scope.config->configLock = false;
}

// Two readers streaming in a one-pane layout, expert mode for one of them and back:
// the hidden reader's stream ends on entering (not left running behind the layout),
// and on leaving both readers stream again without an error box, and their Play/Stop
// still works.
void TestVideoArea::expertRoundTripOnePane()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString a = readers.addGigE("VA0020", "127.0.0.40");
    const QString b = readers.addGigE("VA0021", "127.0.0.41");
    CVideoManagerForm area;
    area.resize(1171, 609);
    area.show();
    CRvDevicePtr da = readers.connect(a);
    CRvDevicePtr db = readers.connect(b);
    QVERIFY(da && db);
    CApplicationState* state = CApplicationState::instance();
    // These two entries stay in the application state until they are removed; cleanup() empties
    // only the list of chosen devices. The test therefore takes both out again at its end.
    state->addDevice(da);
    state->addDevice(db);
    area.setCurrentDevice(da);
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    QTRY_VERIFY_WITH_TIMEOUT(da->isGrabbing() && db->isGrabbing(), 5000);
    // Choosing the one-pane layout hides the second reader's pane without stopping its stream,
    // which is the situation this test starts from.
    for (QAction* act : area.layoutMenu()->actions())
        if (act->text() == "1")
            emit area.ui()->btn_One->triggered(act);
    QCOMPARE(grid->paneCount(), 1);
    QVERIFY(db->isGrabbing()); // behind the layout, still streaming

    // An answerer for the whole test: a box that opens is closed and counted, and the count has to
    // be 0 at the end.
    testsupport::RecordingAnswerer boxes([](QDialog*) { return 0; });
    // The chosen device and the work model are set before the area is told to change, so that it
    // finds both in place when it rearranges the panes.
    state->setChosenDevices({da});
    state->setWorkModel(WORK_MODEL_EXPERT);
    area.changeModel(WORK_MODEL_EXPERT);
    // The one pane shows the reader's picture area, filling what its title and status
    // rows leave: before any frame (a triggered reader may send none for long) and after.
    CVideoForm* shown = grid->paneAt(0);
    QVERIFY(shown->isShowingDevice(da));
    CVideoDisplayForm* picture = shown->displayForm();
    QVERIFY(picture);
    // Returns an empty string when the picture fills its pane and otherwise the sizes found, which
    // then become the failure message.
    auto fills = [&]() -> QString {
        if (!picture->isVisible())
            return QStringLiteral("picture area hidden");
        // 24 and 30 pixels are left for the title and status rows, and 8 for frames and margins.
        // In a pane 600 high, for example, the picture has to be at least 538 high.
        if (picture->height() < shown->height() - 24 - 30 - 8 || picture->width() < shown->width() - 8
            || shown->height() < grid->height() - 8)
            return QString("picture %1x%2 in a pane of %3x%4 in a grid %5 high")
                .arg(picture->width()).arg(picture->height()).arg(shown->width()).arg(shown->height())
                .arg(grid->height());
        return QString();
    };
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // lay out, deliver no frame
    QVERIFY2(fills().isEmpty(), qPrintable(fills()));
    // Listens from here on, so a count above 0 means that a frame was drawn after the layout had
    // been checked without one.
    QSignalSpy drawn(picture->displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
    area.onPageButtonClicked(BUTTON_SCAN_SETTING);
    QTRY_VERIFY_WITH_TIMEOUT(da->isGrabbing(), 5000);
    // The stop of the reader left out ends on its worker.
    QTRY_VERIFY_WITH_TIMEOUT(!db->isGrabbing(), kReaderWaitMs);
    QVERIFY(!grid->pane(1)->isShowingDevice(db));
    QTRY_VERIFY_WITH_TIMEOUT(drawn.count() > 0, 5000);
    QVERIFY2(fills().isEmpty(), qPrintable(fills()));
    testsupport::saveScreen(&area, "video-area-expert-one-pane");

    // The way back follows the same order: the application state first, then the area, and then
    // the page button, after which both readers have to stream again.
    state->setWorkModel(WORK_MODEL_NORMAL);
    area.changeModel(WORK_MODEL_NORMAL);
    area.onPageButtonClicked(BUTTON_EXIT_CONFIG);
    QTRY_VERIFY_WITH_TIMEOUT(da->isGrabbing() && db->isGrabbing(), 5000);
    QCOMPARE(boxes.count(), 0);
    // Two readers in the normal model: the grid shows two panes, one for each.
    QCOMPARE(grid->paneCount(), 2);
    QVERIFY(grid->pane(0)->isShowingDevice(da));
    QVERIFY(grid->pane(1)->isShowingDevice(db));
    // Frames of both reach the panes again.
    auto frames = [](const CRvDevicePtr& d) {
        QString rate, shown, bandwidth;
        int64_t count = -1;
        d->getStreamStatistic(rate, shown, count, bandwidth);
        return count;
    };
    // A higher count than this one shows that new frames arrive; isGrabbing() alone would not.
    const int64_t before = frames(db);
    QTRY_VERIFY_WITH_TIMEOUT(frames(db) > before, 5000);
    // The Play and Stop buttons act on the current reader, so the one that was hidden is made
    // current first.
    area.setCurrentDevice(db);
    area.ui()->btnStopPlay->click();
    QTRY_VERIFY_WITH_TIMEOUT(!db->isGrabbing(), 5000);
    area.ui()->btnStartPlay->click();
    QTRY_VERIFY_WITH_TIMEOUT(db->isGrabbing(), 5000);
    QCOMPARE(boxes.count(), 0);
    QTest::qWait(200);
    testsupport::saveScreen(&area, "video-area-after-expert");
    state->removeDevice(da);
    state->removeDevice(db);
}

// A reading region the reader does not use is no fault: one INFO line per reader and
// region in a run, however often its stream starts and however many frames pass.
void TestVideoArea::unusedRegionSaidOncePerReader()
{
    // Starts before the readers exist, so that lines written while they connect are captured too.
    LogCapture log;
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QStringList keys{readers.addGigE("VA0030", "127.0.0.50"), readers.addGigE("VA0031", "127.0.0.51")};
    CVideoManagerForm area;
    area.resize(1171, 609);
    area.show();
    CApplicationState* state = CApplicationState::instance();
    QVector<CRvDevicePtr> devices;
    for (const QString& key : keys) {
        // The focus region is in use only with the focus metered on it.
        QVERIFY(readers.camera(key)->setValueFromOtherClient("FocusMeterMode", "Auto"));
        CRvDevicePtr d = readers.connect(key);
        QVERIFY(d);
        devices << d;
        state->addDevice(d);
    }
    area.setCurrentDevice(devices[0]);
    QTRY_VERIFY_WITH_TIMEOUT(devices[0]->isGrabbing() && devices[1]->isGrabbing(), kReaderWaitMs);
    auto frames = [](const CRvDevicePtr& d) {
        QString rate, shown, bandwidth;
        int64_t count = -1;
        d->getStreamStatistic(rate, shown, count, bandwidth);
        return count;
    };
    // Three stream starts of each reader, frames after each.
    for (int round = 0; round < 3; ++round) {
        for (const CRvDevicePtr& d : devices) {
            // At least five new frames have to pass in this round, since the region may be looked
            // up with each frame and not only at the stream's start.
            const int64_t before = frames(d);
            QTRY_VERIFY_WITH_TIMEOUT(frames(d) >= before + 5, kReaderWaitMs);
        }
        // Connecting started each stream once and the two full rounds restart it twice, which
        // makes three starts. The last round needs only its frames.
        if (round == 2)
            break;
        for (const CRvDevicePtr& d : devices) {
            // The buttons work on the current reader, so each one is made current before its
            // stream is restarted.
            area.setCurrentDevice(d);
            area.ui()->btnStopPlay->click();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isGrabbing(), kReaderWaitMs);
            area.ui()->btnStartPlay->click();
            QTRY_VERIFY_WITH_TIMEOUT(d->isGrabbing(), kReaderWaitMs);
        }
    }
    const QStringList lines = log.take();
    for (const QString& line : lines)
        QVERIFY2(!(line.contains("ROINum") && line.contains("ERROR")), qPrintable(line));
    for (const QString& key : keys) {
        for (const char* kind : {"BarCodeROI", "MatrixCodeROI", "VisionROI", "FocusROI", "ExposureROI"}) {
            // The complete text of the line, for example "getEnableProperty FocusROINum of", then
            // the reader's key and ": region not in use."
            const QString said = QString("getEnableProperty %1Num of %2: region not in use.").arg(kind, key);
            const int n = LogCapture::countContaining(lines, said);
            QVERIFY2(n <= 1, qPrintable(QString("%1 times: %2").arg(n).arg(said)));
            // The focus region is known to be unused here, so its line has to appear exactly once.
            // This also shows that the text searched for is really written; for the other regions
            // no line at all is accepted.
            if (QLatin1String(kind) == QLatin1String("FocusROI"))
                QCOMPARE(n, 1);
        }
        // The level is checked on every line about an unused region of this reader, whichever
        // region it names.
        for (const QString& line : lines)
            if (line.contains("region not in use") && line.contains(key))
                QVERIFY2(line.contains("[INFO]"), qPrintable(line));
    }
    for (const CRvDevicePtr& d : devices)
        state->removeDevice(d);
}

void TestVideoArea::screens()
{
    testsupport::SimReaders readers;
    ConfigScope scope;
    const QString key = readers.addGigE("VA0012", "127.0.0.32");
    // A relative path: it is found because the program folder is the current directory while the
    // readers live.
    QFile sheet(QStringLiteral("Skins/Default/style.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    CVideoManagerForm area;
    area.resize(1171, 609);
    area.show();
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    area.setCurrentDevice(device);
    QTRY_VERIFY_WITH_TIMEOUT(area.ui()->btnStopPlay->isVisible(), 5000);
    area.ui()->btnVideoControl->setChecked(true);
    // Time for frames to arrive and be drawn before the picture is taken.
    QTest::qWait(300);
    testsupport::saveScreen(&area, "video-area-live");
    for (QAction* a : area.layoutMenu()->actions())
        if (a->text() == "4")
            emit area.ui()->btn_One->triggered(a);
    QTest::qWait(100);
    testsupport::saveScreen(&area, "video-area-4");
    // The style sheet belongs to the whole application, so it is taken off again for the tests
    // that follow.
    qApp->setStyleSheet(QString());
}

// The lock of a locked single-device button sits beside its caption, not over it: the
// pixels of the caption and those of the lock share no column.
void TestVideoArea::lockBesideCaption()
{
    testsupport::SimReaders readers; // the program folder as current directory: the style sheet's pictures
    ConfigScope scope;
    QFile sheet(QStringLiteral("Skins/Default/style.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    CVideoManagerForm area;
    area.resize(1171, 609);
    area.show();
    area.onConfigLockStatusChanged(true);
    QPushButton* button = area.ui()->btnSingleDevice;
    QTest::qWait(50);
    // The button is drawn twice, with its caption and without. What differs between the two images
    // is the caption, and what remains in the second is the lock on its background.
    const QImage withText = button->grab().toImage();
    const QString caption = button->text();
    button->setText(QString());
    const QImage lockOnly = button->grab().toImage();
    button->setText(caption);
    QCOMPARE(withText.size(), lockOnly.size());
    // A pixel near the right edge at half height stands for the plain background. Every pixel of
    // the second image in another colour counts as part of the lock, so this point must lie clear
    // of it.
    const QRgb plain = lockOnly.pixel(lockOnly.width() - 3, lockOnly.height() / 2);
    // Both start at values that mean nothing was found: -1 for the lock and the full width for the
    // caption. The two checks after the loop use them to tell a missing drawing from a wrong
    // position.
    int lockRight = -1, textLeft = withText.width();
    for (int x = 0; x < withText.width(); ++x)
        for (int y = 0; y < withText.height(); ++y) {
            if (lockOnly.pixel(x, y) != plain)
                lockRight = qMax(lockRight, x);
            if (withText.pixel(x, y) != lockOnly.pixel(x, y))
                textLeft = qMin(textLeft, x);
        }
    QVERIFY2(lockRight >= 0, "no lock drawn");
    QVERIFY2(textLeft < withText.width(), "no caption drawn");
    // Strictly less, so not even one column is shared: a lock that ends at x=20 needs a caption
    // that starts at 21 or later.
    QVERIFY2(lockRight < textLeft, qPrintable(QString("lock to x=%1, caption from x=%2").arg(lockRight).arg(textLeft)));
    testsupport::saveScreen(area.ui()->widget, "video-area-locked-single-device");
    area.onConfigLockStatusChanged(false);
    qApp->setStyleSheet(QString());
}

// Makes a main function with a QApplication, which the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestVideoArea)
#include "tst_video_area.moc"
