// Settings area: pages made and removed with the readers' connections, the page
// buttons, collapse and expand, work models, the current device and the routes of
// requests and reports, on simulated readers found by the real device manager.
#include "ReaderPagesFixture.h"

#include "../common/LogCapture.h"

#include "UnitCentralWidget/Pages/AlgorithmSettings.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/CommunicationSettings.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Pages/GridPages.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitCentralWidget/Pages/ImgAlgSettings.h"
#include "UnitCentralWidget/Pages/TuneLogForm.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UIComponent/Widgets/WaitGifForm.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"
#include "UnitDeviceProperty/PropertyForm.h"

#include "LogicProcessor/Core/ApplicationState.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace pagestest;

namespace {

// The area, then one or two readers connected through the real device manager.
struct Rig {
    // Members are destroyed in reverse order, so the simulated readers, declared first, outlive
    // both the area and the device pointers.
    testsupport::SimReaders sims;
    std::unique_ptr<CCentralWidget> area;
    // `keyB` stays empty when no second description is given, and `ok()` reads that as "no second
    // reader expected".
    QString keyA, keyB;
    // `b` can be set without being connected: with `connectB` false it is the device that was
    // found, and the area then has no pages for it.
    CRvDevicePtr a, b;

    // buildInterval: the pause between background page builds; -1 builds pages only when needed.
    explicit Rig(const char* descA = "SimReader-G3.json", const char* descB = nullptr, bool connectB = true,
                 int buildInterval = 0)
    {
        // The area has to exist before the first connect, because it makes its pages in answer to
        // the connection messages.
        area.reset(new CCentralWidget);
        area->resize(420, 700);
        // Set before any reader connects, so that with -1 not even one page is built in the
        // background during the connect.
        area->setPageBuildInterval(buildInterval);
        keyA = sims.addGigE("SA0001", "127.0.63.1", descA);
        a = sims.connect(keyA);
        if (descB) {
            keyB = sims.addGigE("SA0002", "127.0.63.2", descB);
            // Both branches give a device pointer. The unconnected one serves the tests that need
            // a current device without pages.
            b = connectB ? sims.connect(keyB) : sims.device(keyB);
        }
    }
    // The readers go first, so that the area hands them back to the application state.
    ~Rig()
    {
        // This goes through the device layer, so the area receives the disconnects while it still
        // exists and can take its pages down.
        sims.disconnectAll();
        // The count of 3 stands for the fixed widgets: device list, property window and empty
        // page. The result of the wait is not used, so after 5 seconds the teardown goes on
        // regardless.
        QTest::qWaitFor([&] { return area->stack()->count() == 3; }, 5000);
        // The application state is a singleton that outlives the rig. Removing the devices here
        // keeps one test's readers out of the next test, even when the wait above ran out or the
        // area never listed them.
        for (const CRvDevicePtr& d : {a, b})
            if (d)
                CApplicationState::instance()->removeDevice(d);
        // Reset by hand, so that the area is destroyed while `a`, `b` and the simulated readers
        // are still there.
        area.reset();
    }
    // A missing `b` counts as a failure only when a second reader was asked for.
    bool ok() const { return a && (keyB.isEmpty() || b); }
    bool pagesOf(const CRvDevicePtr& d) const
    {
        // `qWaitFor` keeps the event loop turning while it polls, which the background build needs
        // to make progress. Nine is the full set of pages for one reader, the same nine that
        // `pagesByName` lists.
        return QTest::qWaitFor([&] { return area->pageCount(d) == 9; }, 120000); // sanitized builds under load
    }
    // The area has taken the reader's message 2.
    bool live(const CRvDevicePtr& d) const
    {
        // Being listed in the application state comes before the pages, so this wait also works
        // with a build interval of -1, where `pagesOf` would run into its timeout.
        return QTest::qWaitFor([&] { return CApplicationState::instance()->devices().contains(d); }, 120000);
    }
    QStringList log(const QString& key) const
    {
        // Returns the reader's write log without the lines that begin with "reg ". An entry such
        // as "FocusMeterMode=FullFrame" stays, so tests can compare the list with the feature
        // writes they expect.
        QStringList out;
        for (const auto& line : sims.camera(key)->writeLog())
            if (line.rfind("reg ", 0) != 0)
                out << QString::fromStdString(line);
        return out;
    }
    // What the stack shows, by name: "list", "property", "empty", a page kind of `d`, or "other".
    QString shown(const CRvDevicePtr& d) const
    {
        // The fixed widgets are tested first, then the pages of `d`. Another reader's page
        // therefore comes out as "other", which is why a test can ask with reader A while B is the
        // current device.
        QWidget* w = area->stack()->currentWidget();
        if (w == area->deviceForm())
            return "list";
        if (w == area->propertyForm())
            return "property";
        if (w == area->backgroundPage())
            return "empty";
        const QList<QPair<QString, QWidget*>> pages = pagesByName(d);
        // Pages not built yet are null in this list and are passed over.
        for (const auto& p : pages)
            if (p.second && p.second == w)
                return p.first;
        return "other";
    }
    // Looking a page up does not build it: tests call this through `shown` and still find a page
    // count of 1 afterwards. The entries may therefore be null until `pagesOf` has succeeded.
    QList<QPair<QString, QWidget*>> pagesByName(const CRvDevicePtr& d) const
    {
        return {{"image", area->imagePage(d)},        {"reading", area->algorithmPage(d)},
                {"onekey", area->oneKeyPanel(d)},     {"data", area->dataProcessingPage(d)},
                {"io", area->ioControlPage(d)},       {"comm", area->communicationPage(d)},
                {"config", area->configPage(d)},      {"autotune", area->autoTunePage(d)},
                {"tunelog", area->tuneLog(d)}};
    }
};

// Lets a test hand the area a connect or disconnect message directly, while the simulated reader
// itself keeps its connection.
CRvMessagePtr message(EN_MESSAGE_TYPE type, const CRvDevicePtr& d) { return CRvMessagePtr(new CRvMessage(type, d)); }

bool stateHas(const CRvDevicePtr& d) { return CApplicationState::instance()->devices().contains(d); }

// Changes the first bound choice of the page that writes to the reader: a combo box to
// another entry or a check box to its other state. True when `wrote` became true.
bool changeSomething(QWidget* page, const std::function<bool()>& wrote)
{
    // `isVisibleTo` asks whether the box would show if the page did, so the search also works on a
    // page whose window is not on screen. A box with fewer than two entries has no other entry to
    // change to.
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(page) || !box->isEnabled() || box->count() < 2)
            continue;
        // Takes the next entry and wraps at the end: with 3 entries, index 2 becomes (2 + 1) % 3 =
        // 0. Without a selection, index -1 becomes 0.
        box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        // Not every box writes to the reader. One that causes no write within 300 ms keeps its new
        // entry, and the search moves on to the next.
        if (QTest::qWaitFor(wrote, 300))
            return true;
    }
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(page) || !box->isEnabled())
            continue;
        // `click` acts like a user and emits `clicked` as well as `toggled`, so it reaches
        // handlers bound to either signal.
        box->click();
        if (QTest::qWaitFor(wrote, 300))
            return true;
    }
    return false;
}

// A value the page shows: a non-empty text of a visible input of the page.
bool showsValues(QWidget* page)
{
    // One visible input with text is enough, whichever kind it is. The inputs are searched by type
    // because the pages have different controls.
    for (QComboBox* box : page->findChildren<QComboBox*>())
        if (box->isVisibleTo(page) && !box->currentText().isEmpty())
            return true;
    for (QAbstractSpinBox* box : page->findChildren<QAbstractSpinBox*>())
        if (box->isVisibleTo(page) && !box->text().isEmpty())
            return true;
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        if (edit->isVisibleTo(page) && !edit->text().isEmpty())
            return true;
    // A check box has no value text to test. Its state is always on display, so a visible one
    // counts as a value.
    for (QCheckBox* box : page->findChildren<QCheckBox*>())
        if (box->isVisibleTo(page))
            return true;
    return false;
}

// A report with a single result, pushed as event 30. The tests expect one top-level row in the
// result tree for it, so the row count tells how many reports arrived.
const char* kReport = R"({"Time": "10:00:01", "Result": ["Gain:4"]})";

} // namespace

// Each test, and each data row of a test, builds its own readers and area. The application state
// is shared by the whole run, so a test has to leave none of its devices there.
class TestSettingsArea : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Has to run before the first signal spy: QSignalSpy stores arguments as QVariant and
        // needs custom types known to the meta-object system, as for the `EN_WORK_MODEL` read back
        // in `multiSelectHandsAnEmptyDevice`.
        registerWorkModelMetaTypes();
        applyStyle();
    }

    void connectMakesNinePagesOnce()
    {
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        QCOMPARE(rig.area->stack()->count(), 3 + 9);
        QVERIFY(stateHas(rig.a));
        // A QPointer turns null when its widget is deleted, so the comparison after the second
        // message notices a page that was thrown away and rebuilt.
        QPointer<CImageSettings> image = rig.area->imagePage(rig.a);
        // A second message 2: nothing new, no second connection.
        rig.area->OnUpdateReceive(message(EN_MSG_CONNECTED, rig.a));
        QCOMPARE(rig.area->stack()->count(), 3 + 9);
        QCOMPARE(rig.area->imagePage(rig.a), image.data());
        // The device is listed once although the area was told twice that it connected.
        QCOMPARE(CApplicationState::instance()->devices().count(rig.a), 1);

        // Every page that asks for a command reaches the area's request signal once.
        QSignalSpy requests(rig.area.get(), &CCentralWidget::signalAutoTrainning);
        // The signals are emitted by hand after the second message 2. A page connected twice would
        // push the count above five, and a page left out would keep it below.
        emit rig.area->imagePage(rig.a)->signPushButtonClicked(rig.a, "AutoLight", false);
        emit rig.area->algorithmPage(rig.a)->signPushButtonClicked(rig.a, "CodeTrain", true);
        emit rig.area->oneKeyPanel(rig.a)->signPushButtonClicked(rig.a, "AutoFocus", false);
        emit rig.area->autoTunePage(rig.a)->signPushButtonClicked(rig.a, "AutoTune", false);
        emit rig.area->propertyForm()->signalAutoTrainning(rig.a, "FocusDepthClick", false);
        QCOMPARE(requests.count(), 5);
        QStringList names;
        for (const auto& r : requests) {
            // The arguments of the request are the device, the command name and a flag, in that
            // order.
            QCOMPARE(r[0].value<CRvDevicePtr>(), rig.a);
            names << r[1].toString();
        }
        QCOMPARE(names, (QStringList{"AutoLight", "CodeTrain", "AutoFocus", "AutoTune", "FocusDepthClick"}));
        // "CodeTrain" is the one request emitted with true, so this shows that the flag is passed
        // on and not replaced by a fixed value.
        QCOMPARE(requests[1][2].toBool(), true);

        // The panel's real buttons: a request, and "One key Setting" re-emitted for the title bar.
        QSignalSpy oneKey(rig.area.get(), &CCentralWidget::sigOneKeySetting);
        requests.clear();
        rig.area->oneKeyPanel(rig.a)->on_btn_autoLight_clicked();
        rig.area->oneKeyPanel(rig.a)->on_btn_oneKeySetting_clicked();
        // Two buttons were clicked but one request is expected, because the "One key Setting"
        // click leaves through its own signal.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(oneKey.count(), 1);
        QCOMPARE(oneKey[0][0].value<CRvDevicePtr>(), rig.a);
    }

    void readerIsLiveBeforeItsPages()
    {
        // With an interval of -1 the readers connect and no page is built until the test asks for
        // one or changes the interval.
        Rig rig("SimReader-G3.json", "SimReader-G1.json", true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a) && rig.live(rig.b));
        // Gives the event loop time to run, so that a background build started by mistake would
        // show in the counts below.
        QTest::qWait(50);
        QCOMPARE(rig.area->pageCount(rig.a) + rig.area->pageCount(rig.b), 0);
        QCOMPARE(rig.area->pendingPageCount(rig.a), 9);
        QCOMPARE(rig.area->stack()->count(), 3);
        // A page asked for is built at once, and only that one.
        rig.area->setCurrentDevice(rig.b);
        // The button builds and shows the page before it returns, so the checks that follow need
        // no wait.
        rig.area->slotPushButtonClicked(BUTTON_COMMUNICATION_SETTING);
        QCOMPARE(rig.shown(rig.b), QString("comm"));
        QCOMPARE(rig.area->pageCount(rig.b), 1);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        // Changing the device keeps the chosen kind. The communication page of `a` does not exist
        // yet, so this call builds it as well.
        rig.area->setCurrentDevice(rig.a);
        QCOMPARE(rig.shown(rig.a), QString("comm"));
        QCOMPARE(rig.area->pageCount(rig.a), 1);
        // In the background one page a turn, the current reader's first.
        rig.area->setCurrentDevice(rig.b);
        // Each reader has one page now, so 16 are still pending: 8 for `b`, the current reader,
        // and 8 for `a`.
        rig.area->setPageBuildInterval(0);
        int turns = 0;
        // The limit of 1000 turns keeps a stalled build from hanging the test. The page counts
        // after the loop then report the failure.
        while (rig.area->pendingPageCount(rig.a) + rig.area->pendingPageCount(rig.b) > 0 && turns < 1000) {
            const int before = rig.area->pageCount(rig.a) + rig.area->pageCount(rig.b);
            // One call handles the events pending now and returns, which makes it the "turn" in
            // which at most one page may appear.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const int after = rig.area->pageCount(rig.a) + rig.area->pageCount(rig.b);
            QVERIFY2(after - before <= 1, qPrintable(QString("%1 pages in one turn").arg(after - before)));
            // Reader `a` already has the page it was asked for, so only a count above 1 means a
            // background page. By then `b`, being current, must have all 9.
            if (rig.area->pageCount(rig.a) > 1)
                QCOMPARE(rig.area->pageCount(rig.b), 9);
            ++turns;
        }
        QCOMPARE(rig.area->pageCount(rig.a), 9);
        QCOMPARE(rig.area->pageCount(rig.b), 9);
        // 3 fixed widgets and 9 pages for each of the two readers, 21 in all.
        QCOMPARE(rig.area->stack()->count(), 3 + 18);
        // Built late, still one connection per page.
        QSignalSpy requests(rig.area.get(), &CCentralWidget::signalAutoTrainning);
        emit rig.area->autoTunePage(rig.a)->signPushButtonClicked(rig.a, "AutoTune", false);
        QCOMPARE(requests.count(), 1);
    }

    void streamingReaderGetsPagesWhenNeeded()
    {
        // The interval stays at -1 until the stream runs, so that no page can be built before the
        // state under test is reached.
        Rig rig("SimReader-G3.json", "SimReader-G1.json", true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a) && rig.live(rig.b));
        rig.sims.camera(rig.keyA)->setImageSize(320, 240);
        QVERIFY(rig.a->startStream());
        rig.area->setCurrentDevice(rig.a);
        rig.area->setPageBuildInterval(0);
        // The reader that does not stream gets its pages in the background; the
        // streaming one, current or not, none.
        QVERIFY(rig.pagesOf(rig.b));
        // There is no event to wait for when nothing should happen, so the test lets some time
        // pass and then checks that the count is still 0.
        QTest::qWait(100);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        QCOMPARE(rig.area->pendingPageCount(rig.a), 9);
        // A page asked for is built at once, whole, and only that one.
        rig.area->slotPushButtonClicked(BUTTON_TRIGGER_SETTING);
        QCOMPARE(rig.shown(rig.a), QString("data"));
        // The row of one feature is looked up right after the click, with no wait, because a page
        // built on demand must already have its content.
        QVERIFY(rig.area->stack()->currentWidget()->findChild<QWidget*>("BarCodeLengthMin_wg"));
        QTest::qWait(100);
        // After more time in the event loop the count is still 1: building one page on demand does
        // not set off the background build of the others.
        QCOMPARE(rig.area->pageCount(rig.a), 1);
        // Once its stream is closed the others follow.
        rig.a->stopStream();
        // No button is pressed here. The end of the stream alone lets the 8 remaining pages be
        // built.
        QVERIFY(rig.pagesOf(rig.a));
        QCOMPARE(rig.area->pendingPageCount(rig.a), 0);
    }

    // A reader whose stream start is on its way (announced by the window with its
    // connect, or running) gets no pages in the background before the start has ended.
    void startingReaderGetsPagesAfterItsStart()
    {
        Rig rig("SimReader-G1.json", nullptr, true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a));
        // Announced before the interval is opened. In the other order the first background turn
        // could build a page before the announcement.
        rig.a->announceStreamStart(true);
        rig.area->setPageBuildInterval(0);
        QTest::qWait(100);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        QCOMPARE(rig.area->pendingPageCount(rig.a), 9);
        // No stream was ever started here, so the pages come because the announced start has
        // ended, not because a stream has stopped.
        rig.a->announceStreamStart(false);
        QVERIFY(rig.pagesOf(rig.a));
    }

    void pageBuiltLateShowsTheCurrentState()
    {
        Rig rig("SimReader-G3.json", nullptr, true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a));
        rig.area->show();
        auto cam = rig.sims.camera(rig.keyA);
        // While no page exists: the stream starts and a value changes on the reader.
        cam->setImageSize(320, 240);
        QVERIFY(rig.a->startStream());
        // The value changes on the reader itself and not through this program, so a page built
        // later has to pick up what the reader holds now.
        QVERIFY(cam->setValueFromOtherClient("BarCodeLengthMin", "17"));
        // Time for the change to arrive while there is no page to receive it.
        QTest::qWait(200);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        rig.area->setCurrentDevice(rig.a);

        rig.area->slotPushButtonClicked(BUTTON_TRIGGER_SETTING);
        QCOMPARE(rig.shown(rig.a), QString("data"));
        // The rows of a page are found by the feature name followed by "_wg". The value sits in
        // the spin box inside the row.
        auto* row = rig.area->stack()->currentWidget()->findChild<QWidget*>("BarCodeLengthMin_wg");
        QVERIFY(row);
        auto* spin = row->findChild<QAbstractSpinBox*>();
        QVERIFY(spin);
        QCOMPARE(spin->text(), QString("17"));

        // The configuration page: transfers locked while the reader streams, open after it stops.
        rig.area->slotPushButtonClicked(BUTTON_CFG_MANAGEMENT);
        QCOMPARE(rig.shown(rig.a), QString("config"));
        auto* exportButton = rig.area->configPage(rig.a)->findChild<QWidget*>("btn_Export");
        QVERIFY(exportButton);
        // Checked without a wait: the page is built while the stream already runs, so it has to
        // come up locked and cannot rely on hearing the start.
        QVERIFY(!exportButton->isEnabled());
        testsupport::saveScreen(rig.area.get(), "settingsarea_late_config_streaming");
        rig.a->stopStream();
        // Unlocking follows the end of the stream through the event loop, hence the retry.
        QTRY_VERIFY(exportButton->isEnabled());
    }

    void tuningLogWithoutPagesRecordsOnKind10()
    {
        // B has no pages yet; its report while kind 10 is chosen builds its log and lands there.
        Rig rig("SimReader-G3.json", "SimReader-G3.json", true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a) && rig.live(rig.b));
        rig.area->setCurrentDevice(rig.a);
        // This also builds the log of `a`, the current reader, which the checks on
        // `tuneLog(rig.a)` at the end rely on.
        rig.area->slotPushButtonClicked(BUTTON_TUNE_MODEL);
        QCOMPARE(rig.area->pageCount(rig.b), 0);
        rig.sims.camera(rig.keyB)->pushMessageChannelEvent(30, kReport);
        // The report arrives asynchronously. This wait also guards the next line, which uses the
        // log pointer without testing it.
        QTRY_VERIFY(rig.area->tuneLog(rig.b));
        QTRY_COMPARE(rig.area->tuneLog(rig.b)->resultTree()->topLevelItemCount(), 1);
        // The report built the tuning log and none of the other eight pages of `b`.
        QCOMPARE(rig.area->pageCount(rig.b), 1);
        // On another kind nothing is built for a report.
        rig.area->slotPushButtonClicked(BUTTON_SCAN_SETTING);
        rig.sims.camera(rig.keyA)->pushMessageChannelEvent(30, kReport);
        QTest::qWait(200);
        // The log of `a` exists, so the report was not missed for want of a page: on another kind
        // it is simply not recorded.
        QCOMPARE(rig.area->tuneLog(rig.a)->resultTree()->topLevelItemCount(), 0);
        QCOMPARE(rig.area->pageCount(rig.b), 1);
    }

    void disconnectBeforePagesLeavesNothing_data()
    {
        // The message types are given as numbers and cast in the test. 5 and 6 are both expected
        // to take the reader away in the same way.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("onePageShown");
        QTest::newRow("5, no page built") << 5 << false;
        QTest::newRow("6, no page built") << 6 << false;
        QTest::newRow("5, one page built and shown") << 5 << true;
    }
    void disconnectBeforePagesLeavesNothing()
    {
        QFETCH(int, type);
        QFETCH(bool, onePageShown);
        Rig rig("SimReader-G3.json", nullptr, true, -1);
        QVERIFY(rig.ok());
        QVERIFY(rig.live(rig.a));
        // Stays null in the rows that build no page, so the later wait for its deletion is met at
        // once there.
        QPointer<QWidget> page;
        if (onePageShown) {
            rig.area->setCurrentDevice(rig.a);
            rig.area->slotPushButtonClicked(BUTTON_SCAN_SETTING);
            page = rig.area->imagePage(rig.a);
            QVERIFY(page);
        }
        // The message is handed over directly and the area must have cleared its lists when the
        // call returns, so the checks below do not wait.
        rig.area->OnUpdateReceive(message(EN_MESSAGE_TYPE(type), rig.a));
        QCOMPARE(rig.area->pendingPageCount(rig.a), 0);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        QCOMPARE(rig.area->stack()->count(), 3);
        QVERIFY(!stateHas(rig.a));
        // The widget has left the stack already, but its deletion may come in a later turn of the
        // event loop.
        QTRY_VERIFY(page.isNull());
        // The background build has nothing left for it, and a page button builds nothing.
        rig.area->setPageBuildInterval(0);
        QTest::qWait(100);
        // A removed reader can still be made current. It is then a device without pages, and
        // choosing a kind shows the empty page and does not start a build.
        rig.area->setCurrentDevice(rig.a);
        rig.area->slotPushButtonClicked(BUTTON_AUTO_TUNE);
        QCOMPARE(rig.shown(rig.a), QString("empty"));
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        QCOMPARE(rig.area->stack()->count(), 3);
    }

    void disconnectRemovesPages_data()
    {
        // `button` chooses what is on screen when the reader goes. A settings page of that reader
        // gives way to the empty page, while the property window and the device list stay.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("current");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("5, current, its page shown") << 5 << true << 1 << "empty";
        QTest::newRow("6, current, its page shown") << 6 << true << 10 << "empty";
        QTest::newRow("5, current, property window") << 5 << true << 8 << "property";
        QTest::newRow("6, current, device list") << 6 << true << 0 << "list";
        QTest::newRow("5, not current, list") << 5 << false << 0 << "list";
    }
    void disconnectRemovesPages()
    {
        QFETCH(int, type);
        QFETCH(bool, current);
        QFETCH(int, button);
        QFETCH(QString, after);
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        if (current)
            rig.area->setCurrentDevice(rig.a);
        rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(button));
        // The pointers are collected before the message, because after the removal the area no
        // longer hands them out.
        QList<QPointer<QWidget>> pages;
        for (const auto& p : rig.pagesByName(rig.a))
            pages << QPointer<QWidget>(p.second);
        rig.area->OnUpdateReceive(message(EN_MESSAGE_TYPE(type), rig.a));
        QCOMPARE(rig.shown(rig.a), after);
        QCOMPARE(rig.area->pageCount(rig.a), 0);
        QCOMPARE(rig.area->stack()->count(), 3);
        QVERIFY(!stateHas(rig.a));
        // Also holds for the row in which the reader was never made current.
        QVERIFY(!rig.area->currentDevice());
        QTRY_VERIFY(std::all_of(pages.begin(), pages.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }));
        // Again, for a device without pages: still removed from the application state.
        CApplicationState::instance()->addDevice(rig.a);
        rig.area->OnUpdateReceive(message(EN_MESSAGE_TYPE(type), rig.a));
        QVERIFY(!stateHas(rig.a));
    }

    void anotherReadersPageGivesWayToTheEmptyPage()
    {
        // B is current without pages of its own while A's page stays on screen; A goes away.
        Rig rig("SimReader-G3.json", "SimReader-G1.json", false);
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        rig.area->setCurrentDevice(rig.a);
        rig.area->slotPushButtonClicked(BUTTON_SCAN_SETTING);
        // `b` was found but not connected, so there is no page to switch to and the image page of
        // `a` stays.
        rig.area->setCurrentDevice(rig.b);
        QCOMPARE(rig.shown(rig.a), QString("image"));
        rig.area->OnUpdateReceive(message(EN_MSG_DISCONNECTED, rig.a));
        QCOMPARE(rig.shown(rig.a), QString("empty"));
        // The current device is cleared only when it is the one that goes. Here `a` leaves and `b`
        // stays current.
        QCOMPARE(rig.area->currentDevice(), rig.b);
    }

    void pageButtons_data()
    {
        // `shown` and `kind` are what is expected after the button. `locked` marks the three kinds
        // (3, 4 and 5) on which the area cannot be collapsed.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("locked");
        QTest::newRow("0 device list") << 0 << "list" << 0 << false;
        QTest::newRow("1 scan") << 1 << "image" << 1 << false;
        QTest::newRow("2 code reading") << 2 << "reading" << 2 << false;
        QTest::newRow("3 communication") << 3 << "comm" << 3 << true;
        QTest::newRow("4 trigger") << 4 << "data" << 4 << true;
        QTest::newRow("5 output") << 5 << "io" << 5 << true;
        QTest::newRow("6 configuration") << 6 << "config" << 6 << false;
        QTest::newRow("7 exit configuration") << 7 << "list" << 0 << false;
        QTest::newRow("8 full parameters") << 8 << "property" << 8 << false;
        QTest::newRow("9 one key") << 9 << "onekey" << 9 << false;
        QTest::newRow("10 tune model") << 10 << "tunelog" << 10 << false;
        QTest::newRow("11 auto-tune") << 11 << "autotune" << 11 << false;
        // An unknown button changes nothing, so the expected page is code reading, which the test
        // opens just before.
        QTest::newRow("12 unknown: nothing") << 12 << "reading" << 2 << false;
        QTest::newRow("-1 unknown: nothing") << -1 << "reading" << 2 << false;
    }
    void pageButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, shown);
        QFETCH(int, kind);
        QFETCH(bool, locked);
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        rig.area->setCurrentDevice(rig.a);
        rig.area->show();
        auto* collapse = rig.area->findChild<QPushButton*>("btnCollpaseCentral");
        auto* expand = rig.area->findChild<QPushButton*>("btnExpandCentral");
        // Start locked on the I/O page and on the code-reading page.
        rig.area->slotPushButtonClicked(BUTTON_OUTPUT_SETTING);
        // On a locked page both buttons are hidden, so there is nothing to click for collapsing.
        QVERIFY(!collapse->isVisible() && !expand->isVisible());
        // Goes from a locked to an unlocked page before the button under test. The unknown buttons
        // thereby show that the collapse button comes back.
        rig.area->onBtnAlgorithmSettings_clicked();
        rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(button));
        QCOMPARE(rig.shown(rig.a), shown);
        QCOMPARE(rig.area->currentPageKind(), kind);
        QVERIFY(rig.area->isExpanded());
        QVERIFY(rig.area->findChild<QFrame*>("frame")->isVisible());
        // The area stays expanded in every row; what differs is whether it offers to collapse.
        // Button 3 hides the collapse button, button 1 shows it.
        QCOMPARE(collapse->isVisible(), !locked);
        QVERIFY(!expand->isVisible());
        QCOMPARE(rig.area->minimumWidth(), 300);
    }

    void buttonsWithoutCurrentDevice_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("shown");
        // Button 7 is left out of the rows. The settings kinds all lead to the empty page, as
        // there is no reader whose page could be shown.
        for (int b : {1, 2, 3, 4, 5, 6, 9, 10, 11})
            QTest::newRow(qPrintable(QString::number(b))) << b << "empty";
        QTest::newRow("8") << 8 << "property";
        QTest::newRow("0") << 0 << "list";
    }
    void buttonsWithoutCurrentDevice()
    {
        QFETCH(int, button);
        QFETCH(QString, shown);
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a)); // pages exist, but no device is current
        rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(button));
        QCOMPARE(rig.shown(rig.a), shown);
    }

    void collapseAndShortcut()
    {
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        rig.area->setCurrentDevice(rig.a);
        rig.area->slotPushButtonClicked(BUTTON_SCAN_SETTING);
        rig.area->show();
        rig.area->activateWindow();
        // Qt delivers keyboard shortcuts only in an active window, so the Ctrl+F3 part below
        // depends on this.
        QVERIFY(QTest::qWaitForWindowActive(rig.area.get()));
        auto* collapse = rig.area->findChild<QPushButton*>("btnCollpaseCentral");
        auto* expand = rig.area->findChild<QPushButton*>("btnExpandCentral");
        auto* frame = rig.area->findChild<QFrame*>("frame");
        // Collapsed and expanded differ in five places that must change together: the flag, the
        // frame, the two buttons and the width limit, 14 or 3000 pixels.
        auto checkCollapsed = [&](bool collapsed) {
            QCOMPARE(rig.area->isExpanded(), !collapsed);
            QCOMPARE(frame->isVisible(), !collapsed);
            QCOMPARE(collapse->isVisible(), !collapsed);
            QCOMPARE(expand->isVisible(), collapsed);
            QCOMPARE(rig.area->maximumWidth(), collapsed ? 14 : 3000);
        };
        testsupport::saveScreen(rig.area.get(), "settingsarea_expanded");
        collapse->click();
        checkCollapsed(true);
        // The limit is set at once, but the layout may apply the new width a moment later.
        QTRY_COMPARE(rig.area->width(), 14);
        testsupport::saveScreen(rig.area.get(), "settingsarea_collapsed");
        // A page button keeps the area collapsed.
        rig.area->slotPushButtonClicked(BUTTON_CODE_READING_SETTING);
        checkCollapsed(true);
        expand->click();
        checkCollapsed(false);
        // Ctrl+F3 toggles, also after a re-translation.
        for (int round = 0; round < 2; ++round) {
            // The second round runs after `retranslateUi`. Setting a QAbstractButton's text
            // replaces its shortcut, so a re-translation that sets the texts has to give the
            // buttons their key again.
            QTest::keyClick(rig.area.get(), Qt::Key_F3, Qt::ControlModifier);
            QTRY_VERIFY(!rig.area->isExpanded()); // a shortcut clicks the button a moment later
            checkCollapsed(true);
            QTest::keyClick(rig.area.get(), Qt::Key_F3, Qt::ControlModifier);
            QTRY_VERIFY(rig.area->isExpanded());
            checkCollapsed(false);
            rig.area->retranslateUi();
        }
        // Locked on the communication page: the key does nothing.
        rig.area->slotPushButtonClicked(BUTTON_COMMUNICATION_SETTING);
        QTest::keyClick(rig.area.get(), Qt::Key_F3, Qt::ControlModifier);
        // A shortcut acts with a delay, so the test waits well past that delay before it concludes
        // that nothing happened.
        QTest::qWait(300);
        QVERIFY(rig.area->isExpanded());
        QVERIFY(frame->isVisible());
    }

    void changeModel_data()
    {
        // `logged` tells whether an error line is expected. The unknown models log it and leave
        // page and kind as they were.
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("logged");
        QTest::newRow("0 normal") << 0 << "list" << 0 << false;
        QTest::newRow("1 quick") << 1 << "onekey" << 9 << false;
        QTest::newRow("2 expert") << 2 << "image" << 1 << false;
        QTest::newRow("3 multi-device") << 3 << "image" << 1 << false;
        QTest::newRow("4 unknown") << 4 << "reading" << 2 << true;
        QTest::newRow("-1 unknown") << -1 << "reading" << 2 << true;
    }
    void changeModel()
    {
        QFETCH(int, model);
        QFETCH(QString, shown);
        QFETCH(int, kind);
        QFETCH(bool, logged);
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        rig.area->setCurrentDevice(rig.a);
        // Kind 2 is the starting point because none of the known models leads to it, so "reading"
        // afterwards means that nothing was switched.
        rig.area->slotPushButtonClicked(BUTTON_CODE_READING_SETTING);
        // Created after the setup, so that it collects only what is logged from here on.
        LogCapture capture;
        rig.area->changeModel(EN_WORK_MODEL(model));
        QCOMPARE(rig.shown(rig.a), shown);
        QCOMPARE(rig.area->currentPageKind(), kind);
        QCOMPARE(LogCapture::countContaining(capture.take(), "[ERROR]Unknown mode!"), logged ? 1 : 0);
    }

    void setCurrentDevice_data()
    {
        // "a" is connected and has pages, "b" is only found and has none, "none" is an empty
        // device. The button is pressed while `from` is current, and `shown` is expected after the
        // change to `to`.
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shown"); // "kept": what was shown before
        QTest::newRow("same device") << "a" << 1 << "a" << "image";
        QTest::newRow("empty, settings page shown") << "a" << 2 << "none" << "empty";
        // Starts on the empty page, because `b` has no page for kind 2, and stays there.
        QTest::newRow("empty, empty page shown") << "b" << 2 << "none" << "empty";
        QTest::newRow("empty, property window") << "a" << 8 << "none" << "property";
        QTest::newRow("empty, device list") << "a" << 0 << "none" << "list";
        QTest::newRow("device with pages, kind 1") << "none" << 1 << "a" << "image";
        // The chosen kind outlives a device without pages: kind 3 is picked while `b` is current
        // and appears as soon as `a` is.
        QTest::newRow("device with pages, kind 3") << "b" << 3 << "a" << "comm";
        QTest::newRow("device with pages, kind 11") << "b" << 11 << "a" << "autotune";
        QTest::newRow("device with pages, kind 8") << "none" << 8 << "a" << "property";
        QTest::newRow("device with pages, kind 0") << "none" << 0 << "a" << "list";
        // Unlike an empty device, a device without pages leaves the previous reader's page on
        // screen.
        QTest::newRow("device without pages keeps the page") << "a" << 6 << "b" << "config";
    }
    void setCurrentDevice()
    {
        QFETCH(QString, from);
        QFETCH(int, button);
        QFETCH(QString, to);
        QFETCH(QString, shown);
        Rig rig("SimReader-G3.json", "SimReader-G1.json", false); // B found, not connected: no pages
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        // A name other than "a" or "b" gives the empty device.
        auto pick = [&](const QString& n) { return n == "a" ? rig.a : n == "b" ? rig.b : CRvDevicePtr(); };
        rig.area->setCurrentDevice(pick(from));
        rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(button));
        rig.area->setCurrentDevice(pick(to));
        QCOMPARE(rig.area->currentDevice(), pick(to));
        // The property window keeps its own current device, which has to follow the area's.
        QCOMPARE(rig.area->propertyForm()->currentDevice(), pick(to));
        QCOMPARE(rig.shown(rig.a), shown);
    }

    void updateCommandConnectedOnce()
    {
        Rig rig("SimReader-G3.json", "SimReader-G1.json", false);
        QVERIFY(rig.ok());
        QSignalSpy requests(rig.area.get(), &CCentralWidget::signalAutoTrainning);
        // `a` becomes current three times, with an empty device and `b` in between. If a
        // connection were left behind at each change, the single emit below would arrive three
        // times.
        for (const CRvDevicePtr& d : {rig.a, CRvDevicePtr(), rig.a, rig.b, rig.a})
            rig.area->setCurrentDevice(d);
        emit rig.a->signalUpdateCommand("AutoFocus", true);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests[0][0].value<CRvDevicePtr>(), rig.a);
        QCOMPARE(requests[0][1].toString(), QString("AutoFocus"));
        QCOMPARE(requests[0][2].toBool(), true);
    }

    void multiSelectHandsAnEmptyDevice()
    {
        Rig rig;
        QVERIFY(rig.ok());
        QSignalSpy selected(rig.area.get(), &CCentralWidget::select_device);
        QSignalSpy models(rig.area.get(), &CCentralWidget::sigChangeModel);
        emit rig.area->deviceForm()->select_device(rig.a);
        // Set through the real check box, so the form's own handling of the mode takes part.
        rig.area->deviceForm()->findChild<QCheckBox*>("btn_MultiSel")->setChecked(true);
        QVERIFY(rig.area->deviceForm()->isMultiSelect());
        emit rig.area->deviceForm()->select_device(rig.a);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected[0][0].value<CRvDevicePtr>(), rig.a);
        // The form emitted `a` both times. With multi-select on, the area passes on an empty
        // device in its place.
        QVERIFY(!selected[1][0].value<CRvDevicePtr>());
        emit rig.area->deviceForm()->sigChangeModel(WORK_MODEL_EXPERT);
        QCOMPARE(models.count(), 1);
        QCOMPARE(models[0][0].value<EN_WORK_MODEL>(), WORK_MODEL_EXPERT);
    }

    void reportsReachTheTuningLogOnKind10Only()
    {
        Rig rig("SimReader-G3.json", "SimReader-G3.json");
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        QVERIFY(rig.pagesOf(rig.b));
        rig.area->setCurrentDevice(rig.a);
        // Uses the log pointer untested, which is fine only because `pagesOf` has succeeded for
        // both readers.
        auto rows = [&](const CRvDevicePtr& d) { return rig.area->tuneLog(d)->resultTree()->topLevelItemCount(); };
        rig.area->slotPushButtonClicked(BUTTON_SCAN_SETTING);
        rig.sims.camera(rig.keyA)->pushMessageChannelEvent(30, kReport);
        QTest::qWait(200);
        QCOMPARE(rows(rig.a), 0); // lost, as kept
        rig.area->slotPushButtonClicked(BUTTON_TUNE_MODEL);
        rig.sims.camera(rig.keyA)->pushMessageChannelEvent(30, kReport);
        // Exactly one row: the report pushed on the other kind is not added afterwards.
        QTRY_COMPARE(rows(rig.a), 1);
        // Another reader's report goes to its own log only, current or not.
        rig.sims.camera(rig.keyB)->pushMessageChannelEvent(30, kReport);
        // `a` is the current reader throughout, yet the report lands in the log of the reader that
        // sent it.
        QTRY_COMPARE(rows(rig.b), 1);
        QTest::qWait(100);
        QCOMPARE(rows(rig.a), 1);
    }

    void onCompleteTraining()
    {
        Rig rig;
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        auto cam = rig.sims.camera(rig.keyA);
        // Moves the mode away from "FullFrame" first, so that the later write is a real change on
        // the reader.
        QVERIFY(cam->setValueFromOtherClient("FocusMeterMode", "Manual"));
        // The setup writes to the reader too. Clearing the log lets the comparisons below list
        // exactly the writes made from here on.
        cam->clearWriteLog();
        rig.area->onCompleteTraining("AutoLight"); // no current device: nothing
        rig.area->onCompleteTraining("AutoFocus");
        QCOMPARE(rig.log(rig.keyA), QStringList());
        rig.area->setCurrentDevice(rig.a);
        rig.area->onCompleteTraining("AutoLight");
        // A finished "AutoLight" writes nothing, even with a current reader.
        QCOMPARE(rig.log(rig.keyA), QStringList());
        // A finished AutoFocus reaches the current reader's image page: the focus area is the whole frame again.
        rig.area->onCompleteTraining("AutoFocus");
        QCOMPARE(rig.log(rig.keyA), QStringList{"FocusMeterMode=FullFrame"});
        rig.area->slotShowChunkData(true);
        // Takes the pages away while the reader stays connected. The call that follows then finds
        // a current device but no image page and must get by without one.
        rig.area->OnUpdateReceive(message(EN_MSG_DISCONNECTED, rig.a));
        rig.area->setCurrentDevice(rig.a); // a device without an image page
        rig.area->onCompleteTraining("AutoLight");
        QCOMPARE(rig.area->currentDevice(), rig.a);
    }

    void pagesPerGeneration_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("G3") << "SimReader-G3.json";
        QTest::newRow("G1") << "SimReader-G1.json";
    }
    void pagesPerGeneration()
    {
        QFETCH(QString, description);
        // The temporary byte array lives until the constructor returns, which suffices because the
        // rig uses the description only there.
        Rig rig(description.toLatin1().constData());
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        rig.area->setCurrentDevice(rig.a);
        rig.area->show();
        // The nine settings kinds. Kinds 0 and 8 belong to the device list and the property
        // window, which are not made per reader.
        const QList<QPair<int, QString>> kinds{{1, "image"}, {2, "reading"}, {3, "comm"},    {4, "data"},
                                               {5, "io"},    {6, "config"},  {9, "onekey"}, {10, "tunelog"},
                                               {11, "autotune"}};
        for (const auto& k : kinds) {
            rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(k.first));
            QCOMPARE(rig.shown(rig.a), k.second);
            if (k.first == BUTTON_TUNE_MODEL) { // with a report of each kind
                rig.sims.camera(rig.keyA)->pushMessageChannelEvent(
                    30, R"({"Time": "10:00:02", "Result": ["Gain:1"], "Code": [["Gain:2"]],
                        "TriggerInput": {"TF": "Pulse", "TM": "Line0", "TS": 1}})");
                // The "TriggerInput" part of the report fills a tree of its own, so one row there
                // shows that the whole report has been taken in.
                QTRY_COMPARE(rig.area->tuneLog(rig.a)->triggerTree()->topLevelItemCount(), 1);
                rig.area->tuneLog(rig.a)->resultTree()->expandAll();
            }
            QTest::qWait(30);
            testsupport::saveScreen(rig.area.get(),
                                    QString("settingsarea_%1_%2").arg(QTest::currentDataTag(), k.second));
        }
        rig.area->slotPushButtonClicked(BUTTON_FULL_PARAM);
        QCOMPARE(rig.shown(rig.a), QString("property"));
        // The feature tree loads in the background: grab once it shows, without the busy overlay.
        CPropertyForm* props = rig.area->propertyForm();
        // The test for a page comes first: without it, a missing page would equal a stack with no
        // current widget. A missing overlay counts as not busy.
        QTRY_VERIFY_WITH_TIMEOUT(props->page(rig.a) && props->stackedWidget()->currentWidget() == props->page(rig.a) &&
                                     !(props->waitOverlay() && props->waitOverlay()->isVisible()),
                                 15000);
        testsupport::saveScreen(rig.area.get(), QString("settingsarea_%1_property").arg(QTest::currentDataTag()));
    }

    // The area goes before its readers (as a window closed first), right after the
    // configuration export of its page was running when that reader went offline: the
    // application state, which lives until the program ends, lists none of its devices
    // any more. A device left there would be destroyed by the static destructors, after
    // the SDK's own per-thread records, and write into freed memory at exit.
    void areaGoneBeforeItsReadersListsNoDevice()
    {
        // Built without `Rig`, whose destructor disconnects the readers before the area. This test
        // needs the opposite order.
        testsupport::SimReaders sims;
        auto area = std::make_unique<CCentralWidget>();
        area->setPageBuildInterval(0);
        const QString keyA = sims.addGigE("SA0031", "127.0.63.31", "SimReader-G1.json");
        const QString keyB = sims.addGigE("SA0032", "127.0.63.32", "SimReader-G3.json");
        const CRvDevicePtr a = sims.connect(keyA);
        const CRvDevicePtr b = sims.connect(keyB);
        QVERIFY(a && b);
        QTRY_VERIFY_WITH_TIMEOUT(stateHas(a) && stateHas(b), 30000);
        // The export page comes from the background build, so it may appear some time after the
        // reader is listed.
        QTRY_VERIFY_WITH_TIMEOUT(area->configPage(a), 30000);
        QPointer<CConfigManagement> page = area->configPage(a);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Answers the dialogs in place of a user: a file dialog gets a path in the temporary
        // folder and is accepted, any other dialog is rejected. Both returns are cast to int
        // because a lambda without a stated return type needs one type throughout.
        testsupport::RecordingAnswerer answers([&](QDialog* d) {
            if (auto* files = qobject_cast<QFileDialog*>(d)) {
                files->selectFile(dir.filePath(QStringLiteral("export.xml")));
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        // Every read takes a while: the export still runs when the reader goes.
        sims.camera(keyA)->setReadDelayMs(20);
        // Armed before the export starts, so the reader can go offline while the call below is
        // still running. At 20 ms a read, at most about 15 reads made one after another fit into
        // the 300 ms.
        QTimer::singleShot(300, [&] { sims.camera(keyA)->setOnline(false); });
        page->on_btn_Export_clicked();
        // Waits until the device itself has noticed the loss, so that the area is destroyed after
        // the disconnect and not in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(!a->isConnected(), 30000);

        // `b` is still connected here and no disconnect was sent for it, so the area has to take
        // it off the list on its own destruction.
        area.reset();
        QVERIFY(!stateHas(a));
        QVERIFY(!stateHas(b));
        // The readers go at the end of the scope; nothing else keeps them.
    }

    void endToEnd()
    {
        Boxes boxes;
        Rig rig("SimReader-G3.json", "SimReader-G1.json");
        QVERIFY(rig.ok());
        QVERIFY(rig.pagesOf(rig.a));
        QVERIFY(rig.pagesOf(rig.b));
        QCOMPARE(rig.area->stack()->count(), 3 + 18);
        QVERIFY(stateHas(rig.a) && stateHas(rig.b));
        rig.area->show();
        QSignalSpy requests(rig.area.get(), &CCentralWidget::signalAutoTrainning);
        // Collects the pages of both readers, so that after the disconnect each one can be checked
        // for deletion.
        QList<QPointer<QWidget>> all;
        for (const auto& pair : {qMakePair(rig.a, rig.keyA), qMakePair(rig.b, rig.keyB)}) {
            const CRvDevicePtr d = pair.first;
            // Each step is checked from both sides: the write shows up at `own`, and `other` stays
            // silent.
            const QString own = pair.second, other = pair.first == rig.a ? rig.keyB : rig.keyA;
            rig.area->setCurrentDevice(d);
            for (const auto& p : rig.pagesByName(d))
                all << QPointer<QWidget>(p.second);
            // Pages with the reader's values, and one write from each reaching the reader.
            const QList<QPair<int, QString>> grids{{1, "image"}, {2, "reading"}, {3, "comm"}, {4, "data"}, {5, "io"}};
            // These five pages hold the plain feature inputs. The remaining four are exercised one
            // by one below.
            for (const auto& page : grids) {
                rig.area->slotPushButtonClicked(EN_BUTTON_TYPE(page.first));
                QWidget* w = rig.area->stack()->currentWidget();
                QCOMPARE(rig.shown(d), page.second);
                QVERIFY2(showsValues(w), qPrintable(page.second));
                // Cleared right before the change, since opening the page or an earlier step may
                // have written as well.
                rig.sims.camera(own)->clearWriteLog();
                rig.sims.camera(other)->clearWriteLog();
                QVERIFY2(changeSomething(w, [&] { return !rig.log(own).isEmpty(); }), qPrintable(page.second));
                QVERIFY2(rig.log(other).isEmpty(), qPrintable(rig.log(other).join(", ")));
            }
            // Configuration management: the user set saved on this reader.
            rig.area->slotPushButtonClicked(BUTTON_CFG_MANAGEMENT);
            rig.sims.camera(own)->clearWriteLog();
            rig.area->configPage(d)->on_btnCfgSaveOld_clicked();
            // `contains` on the list needs a whole entry equal to "UserSetSave()". It is checked
            // without a wait, so the save must be done when the slot returns.
            QVERIFY2(rig.log(own).contains("UserSetSave()"), qPrintable(rig.log(own).join(", ")));
            QVERIFY(rig.log(other).isEmpty());
            // Auto-tune: its regions switched off on this reader, the request for this reader.
            rig.area->slotPushButtonClicked(BUTTON_AUTO_TUNE);
            rig.sims.camera(own)->clearWriteLog();
            // The spy runs across both readers and all steps, so it is emptied before each count.
            requests.clear();
            rig.area->autoTunePage(d)->on_btn_AutoTune_clicked();
            // The entries are joined first, so this is a substring search and also matches when
            // the feature name is only the end of a longer entry.
            QVERIFY2(rig.log(own).join(",").contains("AutoTuneRoiEnable=false"), qPrintable(rig.log(own).join(", ")));
            QVERIFY(rig.log(other).isEmpty());
            QCOMPARE(requests.count(), 1);
            QCOMPARE(requests[0][0].value<CRvDevicePtr>(), d);
            // One-key panel: its request names this reader.
            rig.area->slotPushButtonClicked(BUTTON_ONE_KEY_SETTING);
            requests.clear();
            rig.area->oneKeyPanel(d)->on_btn_autoLight_clicked();
            QCOMPARE(requests.count(), 1);
            QCOMPARE(requests[0][0].value<CRvDevicePtr>(), d);
            // Tuning log: this reader's report in this reader's log.
            rig.area->slotPushButtonClicked(BUTTON_TUNE_MODEL);
            rig.sims.camera(own)->pushMessageChannelEvent(30, kReport);
            QTRY_COMPARE(rig.area->tuneLog(d)->resultTree()->topLevelItemCount(), 1);
        }
        // The report of `b` has come in since, and the log of `a` still has its one row.
        QCOMPARE(rig.area->tuneLog(rig.a)->resultTree()->topLevelItemCount(), 1);
        // Both go away through the device layer: every page is gone.
        rig.sims.disconnectAll();
        QTRY_COMPARE(rig.area->stack()->count(), 3);
        QCOMPARE(rig.area->pageCount(rig.a) + rig.area->pageCount(rig.b), 0);
        QTRY_VERIFY(std::all_of(all.begin(), all.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }));
        // 2 readers with 9 pages each. Without this count, a list that came out short would also
        // pass the check above.
        QCOMPARE(all.size(), 18);
        QVERIFY(!stateHas(rig.a) && !stateHas(rig.b));
        QVERIFY(!rig.area->currentDevice());
        // The kind chosen last was the tuning log, a settings page, so the empty page takes its
        // place.
        QCOMPARE(rig.shown(rig.a), QString("empty"));
    }
};

// Supplies `main` with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSettingsArea)
#include "tst_settingsarea.moc"
