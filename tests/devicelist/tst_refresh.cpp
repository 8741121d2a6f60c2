// Refresh cycle of the device list: timer and gap on an injected clock, the USB
// adapter step, the rebuild after a discovery run, auto reconnect, remote cameras.
#include "PanelFixture.h"

#include "LogicProcessor/Acquisition/AccessStatusReader.h"
#include "LogicProcessor/Acquisition/AccessStatusThread.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceList/DeviceInputDialogs.h"

#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

using devlist::Panel;

namespace {
// Holds every worker of the shared access reader, so that the reads asked for
// meanwhile stay queued until released.
struct HeldAccessWorkers {
    // The reader is declared before the owners, so it is already set when its thread count sizes
    // them: one holding job for each worker.
    HeldAccessWorkers() : reader(AccessStatusReader::shared()), owners(size_t(reader->maxThreads()))
    {
        // The address of each int serves as the job's owner, by which release() cancels it later,
        // so the vector must not be resized after this point. post() stands before "&& ok" so that
        // it is called for every owner even after one has failed.
        for (int& owner : owners)
            ok = reader->post(&owner, [this] {
                     started.release();
                     gate.acquire();
                 }) && ok;
        // A job counts only once it has begun, not when it is queued. If fewer than all start
        // within 5 seconds, ok turns false and the test should stop, since a free worker could run
        // the reads that are meant to wait.
        ok = started.tryAcquire(int(owners.size()), 5000) && ok;
    }
    // Also lets the workers go when a failed check leaves the test early. The jobs use the
    // semaphores of this object, so they must not outlive it.
    ~HeldAccessWorkers() { release(); }
    // Lets the holding jobs end and waits until they have.
    void release()
    {
        // Only permits not yet given are added. With 4 workers the first call gives 4 - 0 = 4 and
        // the one from the destructor 4 - 4 = 0, so calling release() by hand first does no harm.
        gate.release(int(owners.size()) - released);
        released = int(owners.size());
        for (int& owner : owners)
            reader->cancel(&owner);
    }
    std::shared_ptr<AccessStatusReader> reader;
    std::vector<int> owners;
    QSemaphore started;
    QSemaphore gate;
    int released = 0;
    bool ok = true;
};
} // namespace

// Drives one device list panel per test on simulated cameras. Counts of USB checks stand for
// refreshes that really started, since a dropped or early request must not reach that step. Qt
// Test runs a slot ending in _data first and then repeats its partner for each row.
class TestRefresh : public QObject {
    Q_OBJECT

    // Waits until a refresh that was started has been answered (message 0).
    static void waitAllowed(Panel& panel) { QTRY_VERIFY_WITH_TIMEOUT(panel.form->isRefreshAllowed(), 10000); }

private slots:
    // Both a second key press and a timer tick must be refused until the first run has been
    // answered. The check count staying at 1 shows that neither began a run of its own.
    void refreshWhilePendingIsDropped()
    {
        testsupport::SimReaders readers;
        Panel panel(readers);
        qint64 now = 100000;
        // The lambda holds now by reference, so adding to the variable moves the form's time
        // without any real waiting.
        panel.form->setClock([&] { return now; });
        waitAllowed(panel);
        LogCapture log;
        panel.form->on_reflesh_clicked(); // F5
        panel.form->on_reflesh_clicked(); // F5 again before the run has answered
        QCOMPARE(panel.usb->checks(), 1);
        QCOMPARE(LogCapture::countContaining(log.take(), "on_reflesh_clicked called when reflesh button is false. Drop"), 1);
        // A timer tick while the run is pending is dropped too.
        now += 60000;
        // 60000 ms is well past the 20000 ms gap, so the pending run is the only reason left for
        // dropping this tick.
        panel.form->onRefreshTimer();
        QCOMPARE(panel.usb->checks(), 1);
        waitAllowed(panel);
    }

    void timerHonoursTheGap()
    {
        testsupport::SimReaders readers;
        Panel panel(readers);
        // 5000 is less than the 20000 ms gap on purpose: if "never refreshed" were treated as a
        // refresh at time 0, the first tick would be refused.
        qint64 now = 5000;
        panel.form->setClock([&] { return now; });
        waitAllowed(panel);
        panel.form->onRefreshTimer(); // never refreshed: refreshes at once
        QCOMPARE(panel.usb->checks(), 1);
        // The run has to be answered first; otherwise the next tick could be dropped as pending
        // and would say nothing about the gap.
        waitAllowed(panel);
        // The refresh was at 5000. At 24999 only 19999 ms have passed and the tick is refused; at
        // 25000 it is exactly 20000 and accepted, so the limit itself counts as due.
        now += 19999;
        panel.form->onRefreshTimer();
        QCOMPARE(panel.usb->checks(), 1);
        now += 1;
        panel.form->onRefreshTimer();
        QCOMPARE(panel.usb->checks(), 2);
        waitAllowed(panel);
    }

    void closedOfflineArmsOneEarlyRefresh()
    {
        testsupport::SimReaders readers;
        Panel panel(readers);
        qint64 now = 50000;
        panel.form->setClock([&] { return now; });
        waitAllowed(panel);
        // The message shortens both the timer interval and the gap. Changing the interval alone
        // would give earlier ticks that the 20000 ms gap still refuses.
        panel.form->OnUpdateReceive(devlist::message(EN_MSG_CLOSED_OFFLINE));
        QCOMPARE(panel.form->refreshTimer()->interval(), 2000);
        QCOMPARE(panel.form->refreshGap(), 2000);
        // The gap runs from the message at 50000 although nothing has been refreshed yet: 51999 is
        // too early, 52000 is due.
        now += 1999;
        panel.form->onRefreshTimer();
        QCOMPARE(panel.usb->checks(), 0);
        now += 1;
        panel.form->onRefreshTimer();
        QCOMPARE(panel.usb->checks(), 1);
        // The early refresh uses up the shortened values, and both return to normal as it starts,
        // before its answer is in.
        QCOMPARE(panel.form->refreshTimer()->interval(), 5000);
        QCOMPARE(panel.form->refreshGap(), 20000);
        waitAllowed(panel);
        now += 2000;
        panel.form->onRefreshTimer(); // back to the 20000 ms gap
        QCOMPARE(panel.usb->checks(), 1);
        panel.form->refreshTimer()->stop();
    }

    void usbStepStartsSpindalOnlyWhenNoneRuns_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("starts");
        QTest::newRow("none runs") << 0 << 1;
        // A count of -1 means the process list gave no answer. It is handled like 0, so the
        // program is started rather than left out.
        QTest::newRow("unknown") << -1 << 1;
        QTest::newRow("one runs") << 1 << 0;
        QTest::newRow("two run") << 2 << 0;
    }
    void usbStepStartsSpindalOnlyWhenNoneRuns()
    {
        QFETCH(int, running);
        QFETCH(int, starts);
        testsupport::SimReaders readers;
        Panel panel(readers);
        panel.usb->running = running;
        waitAllowed(panel);
        // Created after the first wait, so that a run belonging to the panel's start is not taken
        // for the one requested here.
        QSignalSpy finished(panel.form.get(), &CDiscoveryDevicesForm::discoveryDevicesFinished);
        panel.form->on_reflesh_clicked();
        // Compared without waiting, so the click may return only after the USB step is over, even
        // though that step works on another thread.
        QCOMPARE(panel.usb->starts(), starts);
        // Neither the process list nor the start ran on the GUI thread.
        QVERIFY(!panel.usb->onGuiThread);
        // The discovery request follows in every case.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 10000);
    }

    void realToolFindsNoProgramAndDoesNotStart()
    {
        CSpindalTool tool;
        QTemporaryDir dir;
        // The directory is new and empty, so the path names a file that does not exist and start()
        // must fail with a log line.
        tool.setProgramPath(dir.path() + "/Spindal");
        LogCapture log;
        QVERIFY(!tool.start());
        QCOMPARE(LogCapture::countContaining(log.take(), "Spindal not found"), 1);
        // This reads the real process list. How many it finds depends on the machine, so the check
        // only rules out -1, the value for unknown.
        QCOMPARE(tool.runningCount() >= 0, true);
    }

    void vanishedRowsRemovedFavouritesDisabled()
    {
        testsupport::SimReaders readers;
        QStringList keys;
        for (int i = 1; i <= 4; ++i)
            keys << readers.addGigE(qPrintable(QString("VAN%1").arg(i)), qPrintable(QString("127.0.41.%1").arg(i)));
        // Written before the panel is created, so the second camera is already a favourite at the
        // first rebuild. It then appears under Kept and not in the GigE group, which leaves keys
        // 0, 2 and 3 there.
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Kept", {keys[1]}}}));
        Panel panel(readers);
        panel.rebuild();
        QCOMPARE(panel.childKeys(panel.gige()), QStringList({keys[0], keys[2], keys[3]}));
        QTreeWidgetItem* favourite = panel.row(keys[1], panel.list("Kept"));
        QVERIFY(favourite && !favourite->isDisabled());

        // Two rows next to each other vanish in one run; the favourite goes offline.
        auto& sim = testsupport::SimReaders::Sim::instance();
        // These are rows 1 and 2 of the group. Removing row 1 moves the other up into its place,
        // so a loop that simply counts upwards would skip it.
        sim.removeCamera(keys[2].toStdString());
        sim.removeCamera(keys[3].toStdString());
        sim.camera(keys[1].toStdString())->setOnline(false);
        panel.rebuild();
        QCOMPARE(panel.childKeys(panel.gige()), QStringList({keys[0]}));
        favourite = panel.row(keys[1], panel.list("Kept"));
        QVERIFY(favourite && favourite->isDisabled());
        QCOMPARE(panel.form->rowIcon(favourite), int(CDiscoveryDevicesForm::IconOffLine));

        sim.camera(keys[1].toStdString())->setOnline(true);
        panel.rebuild();
        // The pointer found while the camera was offline is used again without a new lookup: the
        // rebuild has to change the existing row, not replace it.
        QVERIFY(!favourite->isDisabled());
        QCOMPARE(panel.form->rowIcon(favourite), int(CDiscoveryDevicesForm::IconNormal));
        QVERIFY(!panel.row(keys[1], panel.gige())); // never under its interface group
    }

    // The rebuild asks for access reads without waiting for them; an answer that
    // comes later turns the row and its strip.
    void accessAnswerAfterRebuildUpdatesRow()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("LATE1", "127.0.42.1");
        Panel panel(readers);
        panel.rebuild();
        // The first read has to be in before the workers are held, so that the row starts from a
        // known state, 0 for free.
        QTRY_COMPARE(readers.device(key)->getAccessPermission(), 0);
        QTreeWidgetItem* row = panel.row(key);
        QCOMPARE(panel.form->rowIcon(row), int(CDiscoveryDevicesForm::IconNormal));

        HeldAccessWorkers held;
        QVERIFY(held.ok);
        readers.camera(key)->setForeignAccess(2);
        panel.rebuild();
        QCOMPARE(panel.form->rowIcon(row), int(CDiscoveryDevicesForm::IconNormal)); // not read yet
        panel.form->on_deviceList_itemEntered(row, 0);
        // Looks the widget up at every call, so the test holds no pointer to a strip that has
        // since been replaced.
        auto strip = [&] { return qobject_cast<CDiscoveryButtonsForm*>(panel.form->deviceList()->itemWidget(row, 2)); };
        QVERIFY(strip());
        QCOMPARE(strip()->layoutNumber(), int(CDiscoveryButtonsForm::Disconnected));

        // No further rebuild follows, so only the arriving answer can change the icon. The strip
        // is then checked without waiting, so it must have changed by the time the icon has.
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(panel.form->rowIcon(row), int(CDiscoveryDevicesForm::IconError), 5000);
        QVERIFY(strip());
        QCOMPARE(strip()->layoutNumber(), int(CDiscoveryButtonsForm::AccessControl));
    }

    // A camera that vanishes while its access read still waits: its device goes
    // at once, the read is dropped, the other camera's answer still arrives.
    void cameraRemovedWhileAccessReadPending()
    {
        testsupport::SimReaders readers;
        const QString gone = readers.addGigE("GONE1", "127.0.42.2");
        const QString kept = readers.addGigE("KEPT1", "127.0.42.3");
        Panel panel(readers);
        panel.rebuild();
        QTRY_COMPARE(readers.device(gone)->getAccessPermission(), 0);
        QTRY_COMPARE(readers.device(kept)->getAccessPermission(), 0);
        QTreeWidgetItem* keptRow = panel.row(kept);

        HeldAccessWorkers held;
        QVERIFY(held.ok);
        readers.camera(kept)->setForeignAccess(2);
        panel.rebuild(); // asks for both reads; they wait
        // A weak pointer does not keep the device alive. The shared one made by lock() below ends
        // with its statement, so expiry depends on the program alone.
        std::weak_ptr<CRvDevice> goneDevice = readers.device(gone);
        QVERIFY(goneDevice.lock()->accessThread()->isBusy());
        testsupport::SimReaders::Sim::instance().removeCamera(gone.toStdString());
        panel.rebuild();
        QVERIFY(!panel.row(gone));
        // The workers are still held here, so the device must be freed while its read has not had
        // a chance to run.
        QTRY_VERIFY_WITH_TIMEOUT(goneDevice.expired(), 5000); // not held up by its queued read

        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(panel.form->rowIcon(keptRow), int(CDiscoveryDevicesForm::IconError), 5000);
        QCOMPARE(panel.childKeys(panel.gige()), QStringList({kept}));
    }

    void autoReconnectOpensOnlyTheFreePlayDevice_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("opened");
        QTest::newRow("free") << false << true;
        QTest::newRow("held by another client") << true << false;
    }
    void autoReconnectOpensOnlyTheFreePlayDevice()
    {
        QFETCH(bool, held);
        QFETCH(bool, opened);
        testsupport::SimReaders readers;
        const QString play = readers.addGigE("RECON1", "127.0.42.1");
        const QString other = readers.addGigE("RECON2", "127.0.42.2");
        if (held)
            readers.camera(play)->setForeignAccess(2);
        CConfiguration* config = CConfiguration::instance();
        // Configuration and manager are shared by all tests in this process, so the old values are
        // kept and put back at the end.
        const QString savedReconnect = config->autoReconnect;
        CDeviceManager* manager = CDeviceManager::instance();
        const QString savedPlay = manager->playDeviceKey();
        config->autoReconnect = QStringLiteral("YES");
        manager->setPlayDeviceKey(readers.device(play)->getDeviceTag());
        // Whether the camera is free decides if it may be reopened, so the permission must be
        // known before the panel exists: 0 for free, 2 when another client holds it.
        QTRY_COMPARE(readers.device(play)->getAccessPermission(), held ? 2 : 0);

        Panel panel(readers);
        panel.form->setReconnectDelayMs(20);
        QSignalSpy selected(panel.form.get(), &CDiscoveryDevicesForm::select_device);
        LogCapture log;
        panel.rebuild();
        if (opened) {
            QTRY_VERIFY_WITH_TIMEOUT(readers.device(play)->isConnected(), 5000);
            QCOMPARE(selected.count(), 1);
            QCOMPARE(LogCapture::countContaining(log.take(), "reconnect device Key: " + play), 1);
        } else {
            // There is no event to wait for when nothing should happen, so the test allows 100 ms,
            // five times the 20 ms reconnect delay.
            QTest::qWait(100);
            QVERIFY(!readers.device(play)->isConnected());
            QCOMPARE(selected.count(), 0);
        }
        // The second camera is free in both rows, so it shows that being free is not enough to be
        // opened.
        QVERIFY(!readers.device(other)->isConnected());
        config->autoReconnect = savedReconnect;
        manager->setPlayDeviceKey(savedPlay);
    }

    void remoteCameraOffersLastAddress()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("REMOTE1", "127.0.43.7");
        Panel panel(readers);
        waitAllowed(panel);
        QStringList offered;
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            auto* dialog = qobject_cast<CUnicastDlg*>(d);
            if (!dialog)
                return 0;
            // The offered address is noted before it is overwritten. Dialogs of another kind get
            // 0, which is QDialog::Rejected.
            offered << dialog->ip();
            dialog->ipEdit()->setText(QStringLiteral("127.0.43.7"));
            return int(QDialog::Accepted);
        });
        panel.form->addRemoteCamera();
        QCOMPARE(panel.form->remoteAddress(), QString("127.0.43.7"));
        QTRY_VERIFY_WITH_TIMEOUT(CDiscoveryDevicesThread::instance()->rememberedUnicastAddresses().contains("127.0.43.7"),
                                 10000);
        waitAllowed(panel);
        panel.form->addRemoteCamera();
        QCOMPARE(offered, QStringList({"0.0.0.0", "127.0.43.7"}));
        QVERIFY(!key.isEmpty());
        waitAllowed(panel);
    }

    void remoteCameraFailureIsShown()
    {
        testsupport::SimReaders readers;
        Panel panel(readers);
        waitAllowed(panel);
        QString boxText;
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            if (auto* dialog = qobject_cast<CUnicastDlg*>(d)) {
                // No camera was added to the simulator, so nothing can answer at this address and
                // the attempt has to fail.
                dialog->ipEdit()->setText(QStringLiteral("127.0.44.99"));
                return int(QDialog::Accepted);
            }
            boxText = devlist::dialogText(d);
            return int(tavrin::MsgOk);
        });
        panel.form->addRemoteCamera();
        // The dialog's slot may return before the search has failed, so the message box is waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(boxText.contains("Add remote device fail."), 10000);
        QCOMPARE(panel.form->remoteAddress(), QString("127.0.44.99")); // kept for the next try
        waitAllowed(panel);
    }
};

// Supplies main() with a QApplication. The .moc file has to be included after it because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
