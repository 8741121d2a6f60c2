// The pane control bar on simulated readers: its state tables, the camera's image
// flips with their failure paths, the ROI lock, the right-mouse menu entries, the
// acquisition-mode lists and the restart after an automatic reconnection.
#include "UnitVideoDisplay/VideoControlForm.h"
#include "UnitVideoDisplay/VideoMoreFuncForm.h"

#include "LogCapture.h"
#define VIDEOTEST_WITH_READERS
#include "Screens.h"
#include "VideoTestUtil.h"
#include "SimReaders.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Widgets/ComboBoxEx.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace videotest;

namespace {

using Sim = Corvan::GenICam::Sim::CSimulatedCameraPtr;


// Hands the device manager's parameter updates of one device to the bar, on the GUI thread.
class UpdateForwarder : public CObserver {
public:
    // The bar is kept as a raw pointer, so it must outlive the forwarder; the tests declare the
    // bar first, which destroys the forwarder before it. Attaching comes last, in the body,
    // because by then the members are set and updates may start to arrive.
    UpdateForwarder(CVideoControlForm* bar, CRvDevicePtr device)
        : CObserver(QStringLiteral("test")), m_bar(bar), m_device(std::move(device))
    {
        CDeviceManager::instance()->attach(this);
    }
    // Calls still in the queue hold the address of m_delivered, so no events may be processed
    // between this destructor and that of the bar. Qt drops the pending calls of a receiver when
    // the receiver is destroyed.
    ~UpdateForwarder() { CDeviceManager::instance()->detach(this); }
    // Drops null messages, messages of other devices and types other than the parameter update.
    // Connection and stream messages therefore don't reach the bar this way; the tests pass those
    // to OnUpdateReceive themselves.
    void update(CRvMessagePtr m) override
    {
        if (!m || m->getDevice() != m_device || m->getType() != EN_MSG_PARAM_UPDATE)
            return;
        // The lambda takes copies of both pointers instead of this, so it runs without touching
        // the forwarder object except for its counter.
        CVideoControlForm* bar = m_bar;
        std::atomic<int>* delivered = &m_delivered;
        // The queued connection runs the lambda from the event loop of the bar's thread, not
        // inside update(). The captured m keeps the message alive until then, and the counter goes
        // up after OnUpdateReceive has returned, so it counts finished updates.
        QMetaObject::invokeMethod(bar, [bar, m, delivered] {
            bar->OnUpdateReceive(m);
            ++*delivered;
        }, Qt::QueuedConnection);
    }
    // Counts updates the bar has handled, not those posted. It can't grow while the test blocks
    // without running the event loop.
    int delivered() const { return m_delivered.load(); }

private:
    CVideoControlForm* m_bar;
    CRvDevicePtr m_device;
    std::atomic<int> m_delivered{0};
};


// Handed to writesOf to pick the flip-related entries out of a camera's write log; the tests
// compare the resulting "name=value" texts, including their order.
const QStringList kFlipNames{"InputProcEnable", "HorizontalFlip", "VerticalFlip"};

// Enabled/visible/checked flags of the controls, as one text for table comparisons.
QString stateOf(CVideoControlForm& bar)
{
    auto f = [](bool b) { return b ? QChar('1') : QChar('0'); };
    QString s;
    // The text has groups of 4, 6 and 5 flags. A streaming bar gives "1110 111110 00111": record
    // is enabled but not checked, the lock is usable but not set, and start is disabled and hidden
    // while stop is enabled and visible.
    s += f(bar.isEnabled());
    s += f(bar.snapshotAction()->isEnabled());
    s += f(bar.recordAction()->isEnabled());
    s += f(bar.recordAction()->isChecked());
    s += QChar(' ');
    s += f(bar.reverseXAction()->isEnabled());
    s += f(bar.reverseYAction()->isEnabled());
    s += f(bar.button("btnZoomIn")->isEnabled());
    s += f(bar.zoomMenu()->isEnabled());
    s += f(bar.button("btnLockRectMove")->isEnabled());
    s += f(bar.lockAction()->isChecked());
    s += QChar(' ');
    s += f(bar.startAction()->isEnabled());
    // QAction::isVisible is the action's own flag, so it can be read although the bar itself is
    // never shown in the state test.
    s += f(bar.startAction()->isVisible());
    s += f(bar.stopAction()->isEnabled());
    s += f(bar.stopAction()->isVisible());
    s += f(bar.acquisitionModeMenu()->isEnabled());
    return s;
}

} // namespace

// A typical test adds a simulated reader, connects it, gives the device to a bar and then feeds
// messages or clicks. Messages passed to OnUpdateReceive directly act at once; changes made on the
// camera come back through UpdateForwarder and need the event loop, hence the QTRY macros there.
class TestControlBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    // Qt Test calls this before each test function and again for each data row. The settings are
    // in process-wide singletons, so without the reset a language, reconnect setting or work model
    // left by one test would change the results of the next.
    void init()
    {
        // With code 1 the mode lists show the plain symbols, with 0 the Chinese texts; modeLists
        // covers both.
        CConfiguration::instance()->languageCode = 1;
        CConfiguration::instance()->autoReconnect.clear();
        CApplicationState::instance()->setWorkModel(0);
    }
    void stateTables_data();
    void stateTables();
    void panelTwinsFollow();
    void flipsWithoutInputProc();
    void flipsWithInputProcOff();
    void refusedFlipWrite_data();
    void refusedFlipWrite();
    void withoutFlipFeatures_data();
    void withoutFlipFeatures();
    void flipUpdateFromCamera();
    void lockEmitsFalseThenTrue();
    void menuPerWorkModel();
    void modeLists_data();
    void modeLists();
    void modeChoiceEmitsSymbol();
    void autoReconnectRestartsOnce_data();
    void autoReconnectRestartsOnce();
    void reconnectsRebuildOncePerUpdate();
};

void TestControlBar::stateTables_data()
{
    // Each row is the whole message history of a fresh bar, fed in order. Values from 0 up are
    // cast to EN_MESSAGE_TYPE, and -2 in first place means that no device is set at all.
    QTest::addColumn<QList<int>>("messages");  // -1: record switched on
    QTest::addColumn<QString>("state");
    //                              bar snap rec on | revX revY zoom zmenu lock locked | start vis stop vis acq
    QTest::newRow("no device") << QList<int>{-2} << "0000 000000 01000";
    QTest::newRow("connected") << QList<int>{} << "1000 110000 11001";
    QTest::newRow("streaming") << QList<int>{7} << "1110 111110 00111";
    QTest::newRow("recording") << QList<int>{7, -1} << "1111 111110 00111";
    // Differs from "connected" in the snapshot flag alone, 1100 against 1000: a picture can still
    // be saved after a stop. The record check set by -1 must be gone as well.
    QTest::newRow("stopped") << QList<int>{7, -1, 8} << "1100 110000 11001";
    // The disconnection comes without a stop message before it and must still lead to the same
    // state as having no device.
    QTest::newRow("disconnected") << QList<int>{7, 5} << "0000 000000 01000";
    // The snapshot flag is off again here, unlike after a plain stop, so the disconnection has to
    // forget that there was a stream.
    QTest::newRow("connected again") << QList<int>{7, 5, 2} << "1000 110000 11001";
}

void TestControlBar::stateTables()
{
    QFETCH(QList<int>, messages);
    QFETCH(QString, state);
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0001", "127.0.32.1");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    // value(0) gives 0 for an empty list, so the "connected" row with its empty history still gets
    // the device; the row starting with -2 is the one that goes without.
    if (messages.value(0) != -2)
        bar.setDevice(device);
    QSignalSpy lock(&bar, &CVideoControlForm::signalLockMoveClicked);
    // A -2 matches neither branch and is passed over.
    for (int m : messages) {
        if (m == -1)
            bar.setRecordChecked(true);
        else if (m >= 0)
            bar.OnUpdateReceive(message(EN_MESSAGE_TYPE(m), device));
    }
    QCOMPARE(stateOf(bar), state);
    QCOMPARE(lock.count(), 0);  // state changes never emit the lock
    // A message of another device changes nothing.
    CRvDevicePtr other(new CRvDevice);
    // The message is a disconnection because it would visibly change the text of a connected bar,
    // for example from "1110 111110 00111" to "0000 000000 01000", if the bar didn't compare
    // devices.
    bar.OnUpdateReceive(message(EN_MSG_DISCONNECTED, other));
    QCOMPARE(stateOf(bar), state);
    if (messages == QList<int>{7})
        testsupport::saveScreen(&bar, QStringLiteral("videodisplay-controlbar-streaming"));
}

// The buttons of the extra panel mirror those of the bar. The test drives the bar alone and reads
// the panel, so a control added to one side needs its state passed on to the other.
void TestControlBar::panelTwinsFollow()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0002", "127.0.32.2");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    bar.OnUpdateReceive(message(EN_MSG_STREAM_STARTED, device));
    CVideoMoreFuncForm* panel = bar.morePanel();
    QVERIFY(panel->btnSnapShot->isEnabled());
    QVERIFY(panel->btnZoomIn->isEnabled());
    QVERIFY(panel->btnLockRectMove->isEnabled());
    QVERIFY(panel->btnLockRectMove->isCheckable());
    // One call has to check both record buttons, the one in the bar and its twin in the panel.
    bar.setRecordChecked(true);
    QVERIFY(panel->btnSaveImages->isChecked());
    QVERIFY(bar.button("btnSaveImages")->isChecked());
    // Stopping unchecks and disables record and disables zoom, while snapshot stays usable, the
    // same result as the "stopped" row of stateTables.
    bar.OnUpdateReceive(message(EN_MSG_STREAM_STOPPED, device));
    QVERIFY(!panel->btnSaveImages->isChecked());
    QVERIFY(!panel->btnSaveImages->isEnabled());
    QVERIFY(panel->btnSnapShot->isEnabled());
    QVERIFY(!panel->btnZoomIn->isEnabled());
    // Hover marking of the panel.
    panel->resize(635, 44);
    panel->show();
    QTest::mouseMove(panel, panel->btnZoomIn->geometry().center() + panel->btnZoomIn->parentWidget()->pos());
    QMouseEvent move(QEvent::MouseMove, panel->btnZoomIn->mapTo(panel, QPoint(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move to the panel before it returns, so the hover handling has run by
    // the time clearHover is called.
    QApplication::sendEvent(panel, &move);
    panel->clearHover();
    QCOMPARE(panel->btnZoomIn->property("hover").toBool(), false);
}

void TestControlBar::flipsWithoutInputProc()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0003", "127.0.32.3");
    Sim cam = readers.camera(key);
    // The flips' precondition holds, but the feature itself is not offered.
    QVERIFY(cam->setValueFromOtherClient("InputProcEnable", "true"));
    cam->setFeatureAvailable("InputProcEnable", false);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    QVERIFY(!device->inputProcAvailable());
    // Empties the log after connecting, so that anything found below was written by the bar
    // itself. With the feature withdrawn, setDevice must write none of the three names.
    cam->clearWriteLog();
    CVideoControlForm bar;
    bar.setDevice(device);
    QVERIFY(writesOf(cam, kFlipNames).isEmpty());
    // Without "InputProcEnable" the flip is written at once.
    bar.clickReverseX();
    // A single entry proves that no attempt was made to write InputProcEnable first. The check
    // mark must then show in the action, the bar's button and the panel's button alike.
    QCOMPARE(writesOf(cam, kFlipNames), QStringList{"HorizontalFlip=true"});
    QVERIFY(bar.reverseXAction()->isChecked());
    QVERIFY(bar.button("btnReverseX")->isChecked());
    QVERIFY(bar.morePanel()->btnReverseX->isChecked());
}

void TestControlBar::flipsWithInputProcOff()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0004", "127.0.32.4");
    Sim cam = readers.camera(key);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    QVERIFY(device->inputProcAvailable());
    // Cleared between connecting the reader and setDevice, so the three writes compared next come
    // from setDevice alone.
    cam->clearWriteLog();
    CVideoControlForm bar;
    bar.setDevice(device);
    // On connect: switched on, both flips written off.
    QCOMPARE(writesOf(cam, kFlipNames),
             (QStringList{"InputProcEnable=true", "HorizontalFlip=false", "VerticalFlip=false"}));
    QVERIFY(!bar.reverseXAction()->isChecked());
    QVERIFY(bar.reverseXAction()->isEnabled());

    // Off again from elsewhere: switching a flip on switches it on first.
    QVERIFY(cam->setValueFromOtherClient("InputProcEnable", "false"));
    // Drops the three writes made by setDevice. The order compared below matters: InputProcEnable
    // has to be on before the flip is written.
    cam->clearWriteLog();
    bar.clickReverseY();
    QCOMPARE(writesOf(cam, kFlipNames), (QStringList{"InputProcEnable=true", "VerticalFlip=true"}));
    QVERIFY(bar.reverseYAction()->isChecked());
    // Switching off writes only the flip.
    cam->clearWriteLog();
    // The second click on the same control toggles the flip back, so the value written is the
    // opposite of the current one.
    bar.clickReverseY();
    QCOMPARE(writesOf(cam, kFlipNames), QStringList{"VerticalFlip=false"});
    QVERIFY(!bar.reverseYAction()->isChecked());
}

void TestControlBar::refusedFlipWrite_data()
{
    QTest::addColumn<bool>("mainSwitch");
    QTest::newRow("main switch on") << true;
    QTest::newRow("main switch off") << false;
}

// A refused write has two outcomes, chosen by the camera's MainSwitchEnable: with true the click
// is undone and the flips stay usable, with false both flips are disabled until the next state
// change.
void TestControlBar::refusedFlipWrite()
{
    QFETCH(bool, mainSwitch);
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0005", "127.0.32.5");
    Sim cam = readers.camera(key);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    QVERIFY(cam->setValueFromOtherClient("MainSwitchEnable", mainSwitch ? "true" : "false"));
    // The refusal starts after setDevice, since setDevice writes HorizontalFlip=false on its own
    // and would otherwise run into it before the click.
    cam->setFeatureWriteRefused("HorizontalFlip", true, 0x10201);
    bar.clickReverseX();
    if (mainSwitch) {
        // Back where it was, still usable.
        QVERIFY(!bar.reverseXAction()->isChecked());
        QVERIFY(!bar.button("btnReverseX")->isChecked());
        QVERIFY(bar.reverseXAction()->isEnabled());
        QVERIFY(bar.reverseYAction()->isEnabled());
    } else {
        // Both flips go grey although just the horizontal one was clicked and refused.
        QVERIFY(!bar.reverseXAction()->isEnabled());
        QVERIFY(!bar.reverseYAction()->isEnabled());
    }
    // The next state change enables them again.
    bar.OnUpdateReceive(message(EN_MSG_STREAM_STARTED, device));
    QVERIFY(bar.reverseXAction()->isEnabled());
}

void TestControlBar::withoutFlipFeatures_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("neither") << false << false;
    QTest::newRow("horizontal only") << true << false;
    QTest::newRow("vertical only") << false << true;
}

void TestControlBar::withoutFlipFeatures()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0006", "127.0.32.6");
    Sim cam = readers.camera(key);
    // Availability is set before the reader is connected, so the device is built from a camera
    // that already lacks the feature.
    cam->setFeatureAvailable("HorizontalFlip", horizontal);
    cam->setFeatureAvailable("VerticalFlip", vertical);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    // The 0 stands for no message and checks the state straight after setDevice. The others are
    // state changes, which enable the flips again after a refused write; they must not enable a
    // flip the camera doesn't have.
    for (int m : {0, 7, 8, 2}) {
        if (m)
            bar.OnUpdateReceive(message(EN_MESSAGE_TYPE(m), device));
        QCOMPARE(bar.reverseXAction()->isEnabled(), horizontal);
        QCOMPARE(bar.button("btnReverseX")->isEnabled(), horizontal);
        QCOMPARE(bar.reverseYAction()->isEnabled(), vertical);
        QCOMPARE(bar.morePanel()->btnReverseY->isEnabled(), vertical);
    }
}

// Follows a change from the camera through the device manager and UpdateForwarder to
// OnUpdateReceive, which moves the check mark without a click.
void TestControlBar::flipUpdateFromCamera()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0007", "127.0.32.7");
    Sim cam = readers.camera(key);
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    UpdateForwarder forward(&bar, device);
    cam->clearWriteLog();
    QVERIFY(cam->setValueFromOtherClient("HorizontalFlip", "true"));
    // Waiting with QTRY runs the event loop, without which the forwarder's queued call would not
    // be executed.
    QTRY_VERIFY_WITH_TIMEOUT(bar.reverseXAction()->isChecked(), 5000);
    QVERIFY(bar.button("btnReverseX")->isChecked());
    QVERIFY(!bar.reverseYAction()->isChecked());
    // The bar must take over the value without writing it back to the camera; the log was cleared
    // after setDevice, so any entry would be such an echo.
    QVERIFY(writesOf(cam, kFlipNames).isEmpty());
}

void TestControlBar::lockEmitsFalseThenTrue()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0008", "127.0.32.8");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    // The lock button is disabled until a stream runs, and click() on a disabled button does
    // nothing.
    bar.OnUpdateReceive(message(EN_MSG_STREAM_STARTED, device));
    QSignalSpy lock(&bar, &CVideoControlForm::signalLockMoveClicked);
    bar.button("btnLockRectMove")->click();
    QCOMPARE(bar.button("btnLockRectMove")->toolTip(), QStringLiteral("Lock Rect"));
    bar.clickLockMove();
    QCOMPARE(lock.count(), 2);
    // The argument is not the check state: the second signal carries true while the action ends up
    // unchecked. Receivers of the signal depend on this sense.
    QCOMPARE(lock.at(0).at(0).toBool(), false);
    QCOMPARE(lock.at(1).at(0).toBool(), true);
    QVERIFY(!bar.lockAction()->isChecked());
    QVERIFY(!bar.morePanel()->btnLockRectMove->isChecked());
    QCOMPARE(bar.button("btnLockRectMove")->toolTip(), QStringLiteral("Unlock Rect"));
}

void TestControlBar::menuPerWorkModel()
{
    CVideoControlForm bar;
    QMenu menu;
    bar.retranslateMenu();
    auto texts = [&menu] {
        QStringList t;
        for (QAction* a : menu.actions())
            t << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return t;
    };
    const QStringList normal{"Snapshot", "Record", "|", "Zoom"};
    const QStringList config{"Snapshot", "Record", "|", "Zoom", "|", "HorizontalFlip", "VerticalFlip"};
    // One menu is refilled throughout, so old entries have to go first. The repeated 3 would show
    // entries added twice, and each return to 0 shows that the flip entries and their separator
    // are removed again.
    for (int model : {0, 1, 0, 2, 3, 3, 0}) {
        CApplicationState::instance()->setWorkModel(model);
        bar.fillContextMenu(&menu);
        QCOMPARE(texts(), model == 0 ? normal : config);
    }
    QStringList zoom;
    for (QAction* a : bar.zoomMenu()->actions())
        zoom << a->text();
    QCOMPARE(zoom, (QStringList{"Zoom In", "Zoom Out", "Fit Screen", "Original Size", "Center"}));
}

void TestControlBar::modeLists_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("current");
    // The translated list keeps the order of the symbols, so an index means the same mode in both
    // languages; modeLists relies on this with shown.at(2) for MultiFrame.
    const QStringList symbols{"Continuous", "PhaseMode", "MultiFrame", "SoftTrigger", "FreeRun", "SingleFrame"};
    QTest::newRow("symbols") << 1 << symbols << "Continuous";
    QTest::newRow("chinese") << 0 << QStringList{"连续触发", "相位模式", "多帧触发", "软触发", "自由运行", "单帧触发"}
                             << "连续触发";
}

void TestControlBar::modeLists()
{
    QFETCH(int, language);
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    // Set before the bar exists, so the lists are filled in the wanted language from the start.
    CConfiguration::instance()->languageCode = language;
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0009", "127.0.32.9");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    // This GigE reader offers its modes through TriggerType, while the USB reader in
    // modeChoiceEmitsSymbol uses AcquisitionMode. modeValues stays in symbols in both languages;
    // just the shown texts change.
    QCOMPARE(bar.modeFeature(), QStringLiteral("TriggerType"));
    QCOMPARE(bar.modeValues(),
             (QStringList{"Continuous", "PhaseMode", "MultiFrame", "SoftTrigger", "FreeRun", "SingleFrame"}));
    QStringList combo;
    for (int i = 0; i < bar.modeCombo()->count(); ++i)
        combo << bar.modeCombo()->itemText(i);
    QCOMPARE(combo, shown);
    QCOMPARE(bar.modeCombo()->currentText(), current);
    QStringList actions;
    // Exactly the entry of the current mode may carry the check mark, and the menu must list the
    // same texts in the same order as the combo box.
    for (QAction* a : bar.acquisitionModeMenu()->actions()) {
        actions << a->text();
        QCOMPARE(a->isChecked(), a->text() == current);
    }
    QCOMPARE(actions, shown);
    // The camera switches its mode: list entry follows, nothing written.
    UpdateForwarder forward(&bar, device);
    QVERIFY(readers.camera(key)->setValueFromOtherClient("TriggerType", "MultiFrame"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.modeCombo()->currentText(), shown.at(2), 5000);
    // The menu's actions are fetched anew on each try, and the size is tested first so that at(2)
    // isn't reached while a rebuild has left the list short.
    QTRY_VERIFY(bar.acquisitionModeMenu()->actions().size() == 6
                && bar.acquisitionModeMenu()->actions().at(2)->isChecked());
}

void TestControlBar::modeChoiceEmitsSymbol()
{
    // Chinese texts are shown here, so a signal carrying the displayed text instead of the symbol
    // would be caught.
    CConfiguration::instance()->languageCode = 0;
    testsupport::SimReaders readers;
    const QString key = readers.addUsb("CTL0010");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    QCOMPARE(bar.modeFeature(), QStringLiteral("AcquisitionMode"));
    QSignalSpy chosen(&bar, &CVideoControlForm::signalAcquisitionModeChanged);
    // The order differs from the TriggerType list: index 1 is SingleFrame here, but PhaseMode
    // there.
    bar.modeCombo()->setCurrentIndex(1);
    bar.modeGroup()->actions().at(2)->trigger();
    // One signal for the combo box and one for the menu. A third would mean that a menu choice is
    // reported again when the combo box follows it.
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("SingleFrame"));
    QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("MultiFrame"));
}

void TestControlBar::autoReconnectRestartsOnce_data()
{
    QTest::addColumn<QString>("autoReconnect");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("starts");
    // A restart needs both conditions, the setting "YES" and a device that was playing; the other
    // rows take one of them away.
    QTest::newRow("yes, playing") << "YES" << true << 1;
    QTest::newRow("yes, not playing") << "YES" << false << 0;
    QTest::newRow("no") << "NO" << true << 0;
    QTest::newRow("missing") << "" << true << 0;
}

void TestControlBar::autoReconnectRestartsOnce()
{
    QFETCH(QString, autoReconnect);
    QFETCH(bool, playing);
    QFETCH(int, starts);
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0011", "127.0.32.11");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    CConfiguration* config = CConfiguration::instance();
    config->autoReconnect = autoReconnect;
    CDeviceManager* manager = CDeviceManager::instance();
    // The manager holds which device was playing, and it is set by device tag, whereas the log
    // line further down uses the reader's key.
    manager->setPlayDeviceKey(device->getDeviceTag());
    manager->setPlayState(device->getDeviceTag(), playing ? 1 : 0);
    LogCapture log;
    QSignalSpy start(&bar, &CVideoControlForm::signalClickStartPlay);
    // Both messages are handled in the call itself, so the signal and the log can be checked
    // without waiting.
    bar.OnUpdateReceive(message(EN_MSG_DISCONNECTED, device));
    bar.OnUpdateReceive(message(EN_MSG_CONNECTED, device));
    QCOMPARE(start.count(), starts);
    // The disconnection must not clear the key of the playing device, or the following connection
    // couldn't tell that this device is to be restarted.
    QCOMPARE(manager->playDeviceKey(), device->getDeviceTag());
    const QString line = QStringLiteral("[ERROR] reconnect device Key: %1, open pull flow").arg(key);
    // One log line is expected for each restart and none otherwise, so the same number serves for
    // the signal and the log.
    const QStringList lines = log.take();
    QCOMPARE(int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(line); })),
             starts);
    if (starts)
        QCOMPARE(bar.button("btnPlay")->toolTip(), QStringLiteral("Stop Acquisition"));
}

void TestControlBar::reconnectsRebuildOncePerUpdate()
{
    testsupport::SimReaders readers;
    const QString key = readers.addGigE("CTL0012", "127.0.32.12");
    CRvDevicePtr device = readers.connect(key);
    QVERIFY(device);
    CVideoControlForm bar;
    bar.setDevice(device);
    // Each connected message may hook the bar up to its device again; hooks that pile up would
    // show as several refills for one update.
    for (int i = 0; i < 12; ++i)
        bar.OnUpdateReceive(message(EN_MSG_CONNECTED, device));
    // Empties the event queue before the spy is set, so that refills left over from the loop
    // aren't counted.
    QCoreApplication::processEvents();
    QSignalSpy refills(bar.modeCombo()->model(), &QAbstractItemModel::rowsRemoved);  // one clear per refill
    UpdateForwarder forward(&bar, device);
    // The exposure time has nothing to do with the mode list, yet any parameter update makes the
    // bar refill it, which gives the test something to count.
    QVERIFY(readers.camera(key)->setValueFromOtherClient("ExposureTime", "2345"));
    QTRY_VERIFY_WITH_TIMEOUT(refills.count() >= 1, 5000);
    // Leaves time for surplus refills to arrive after the first one; without it a late duplicate
    // would go unnoticed.
    QTest::qWait(100);
    // One refill per update (twelve connections would refill twelve times each).
    QVERIFY(forward.delivered() >= 1);
    // Compared with the number delivered rather than with 1, because one change on the camera may
    // reach the bar as more than one update.
    QCOMPARE(refills.count(), forward.delivered());
    QCOMPARE(bar.modeCombo()->count(), 6);
    QCOMPARE(bar.acquisitionModeMenu()->actions().size(), 6);
}

// QTEST_MAIN supplies main() with the application object that widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestControlBar)
#include "tst_control_bar.moc"
