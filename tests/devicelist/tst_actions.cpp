// Device list actions: connect and disconnect, the 16-camera limit, connect all and
// disconnect all, the context menus, user ID, copy, Force IP, single-device config.
#include "PanelFixture.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceIPConfig/SetIPDlg.h"
#include "UnitDeviceList/DeviceInputDialogs.h"
#include "Utils/Utils.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QClipboard>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QMenu>
#include <QSignalSpy>

using devlist::Panel;

namespace {
// Installs a version query that reports an installed driver with a matching version, so a connect
// gets past the driver check without a box. Tests that count boxes rely on this.
void acceptedDriver()
{
    // The return value says whether a driver is installed and v carries its version. False leads
    // to the "Driver not installed" question, and a version such as "1.0.0" to "does not match".
    setDriverVersionQuery([](std::string& v) {
        v = "2.2.1";
        return true;
    });
}

using Boxes = devlist::BoxAnswers;
} // namespace

// The tests share one pattern: add simulated readers, build a Panel on them, rebuild it so that
// rows exist, then call the slot a button or menu would call. The dialog answerer has to be alive
// before the slot runs, since the slot may open a box that needs an answer before it returns.
class TestActions : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row, so a query replaced by
    // driverQuestionComesFirst does not reach the next test.
    void init() { acceptedDriver(); }
    // Runs once after the last test and takes the lambda out again.
    void cleanupTestCase() { setDriverVersionQuery({}); }

    // The rows cover both ways the driver can be wrong, and both answers to the question. Cancel
    // must leave the reader closed, while Ok goes on with the connect despite the missing driver.
    void driverQuestionComesFirst_data()
    {
        QTest::addColumn<QString>("version"); // empty: not installed
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("opened");
        QTest::newRow("missing, Cancel") << "" << int(tavrin::MsgCancel) << "Driver not installed" << false;
        QTest::newRow("other version, Cancel") << "1.0.0" << int(tavrin::MsgCancel) << "does not match" << false;
        QTest::newRow("missing, Ok") << "" << int(tavrin::MsgOk) << "Driver not installed" << true;
    }
    // Connects one reader by its row with an unsuitable driver and checks that the question comes
    // once, and that the answer alone decides whether the connect goes on.
    void driverQuestionComesFirst()
    {
        QFETCH(QString, version);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, opened);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("ACT01", "127.0.50.1");
        Panel panel(readers);
        panel.rebuild();
        // Replaces the accepted driver set by init. The version is captured by value because the
        // query stays installed after this function has returned, until the next init.
        setDriverVersionQuery([version](std::string& v) {
            v = version.toStdString();
            return !version.isEmpty();
        });
        panel.form->setSelectedRow(panel.row(key));
        // The spy is made after the row is selected, so it counts what the connect emits and not
        // what the selection may emit.
        QSignalSpy selected(panel.form.get(), &CDiscoveryDevicesForm::select_device);
        Boxes boxes;
        boxes.boxAnswer = answer;
        panel.form->on_connectDevice();
        // One box in all three rows: after Ok the connect has nothing further to ask.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(question), qPrintable(boxes.texts[0]));
        // Checked without waiting: the signal has been emitted by the time the slot returns,
        // although the connection itself may still be under way.
        QCOMPARE(selected.count(), opened ? 1 : 0);
        // Opening ends later on, hence the wait of up to 5 seconds. After Cancel the reader must
        // not even have started to connect, so both states are checked at once.
        if (opened)
            QTRY_VERIFY_WITH_TIMEOUT(readers.device(key)->isConnected(), 5000);
        else
            QVERIFY(!readers.device(key)->isConnected() && !readers.device(key)->isConnecting());
    }

    // A reader whose address does not fit its interface is refused by its row's connect with a
    // single box.
    void connectRefusals()
    {
        testsupport::SimReaders readers;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "ACT-BADIP";
        spec.ipAddress = "127.0.50.2";
        // This text is what makes the simulated reader count as being on another subnet; the
        // address itself is an ordinary one.
        spec.ipConfig = "Invalid On This Interface";
        const QString invalid = readers.add(spec);
        const QString gone = readers.addGigE("ACT-GONE", "127.0.50.3");
        Panel panel(readers);
        panel.rebuild();
        Boxes boxes;
        panel.form->setSelectedRow(panel.row(invalid));
        panel.form->on_connectDevice();
        QCOMPARE(boxes.texts.size(), 1);
        // The row's connect puts the reader's key in front of the message. The box of "Connect
        // all" uses the row's text instead, see connectAllNamesWhatItSkips.
        QVERIFY(boxes.texts[0].contains(invalid + " IP address is invalid!"));

        QVERIFY(!gone.isEmpty());
    }

    // A reader on another subnet, which a row's connect refuses, is not opened by
    // "Connect all" either; the others are.
    void connectAllKeepsTheRowRule()
    {
        // The part of the message that follows the reader's name. It is the same for the row's
        // connect and for the batch, so one string serves both checks.
        const QString message = QStringLiteral(" IP address is invalid!");
        testsupport::SimReaders readers;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "ACT-RULE";
        spec.ipAddress = "127.0.53.2";
        spec.ipConfig = "Invalid On This Interface";
        const QString refused = readers.add(spec);
        const QString fine = readers.addGigE("ACT-FINE", "127.0.53.3");
        // An empty key would mean that a reader was not added, and the row lookups below would
        // then fail for a reason that has nothing to do with the rule.
        QVERIFY(!refused.isEmpty() && !fine.isEmpty());
        Panel panel(readers);
        panel.rebuild();
        Boxes boxes;
        panel.form->setSelectedRow(panel.row(refused));
        panel.form->on_connectDevice();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(message), qPrintable(boxes.texts[0]));
        QVERIFY(!readers.device(refused)->isConnecting() && !readers.device(refused)->isConnected());

        // The batch is started once the panel allows a refresh again, so that it begins from a
        // settled list.
        QTRY_VERIFY(panel.form->isRefreshAllowed());
        panel.form->on_btnConnectAll_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(readers.device(fine)->isConnected(), 5000);
        // The thread has to be finished before the next check. While it runs, a closed reader
        // could simply be one that the batch has not come to yet.
        QTRY_VERIFY_WITH_TIMEOUT(!CConnectAllThread::instance()->isRunning(), 5000);
        QVERIFY(!readers.device(refused)->isConnected());
        // "Connect all" asks nothing; it tells the row's refusal once, when it is done.
        QTRY_COMPARE(boxes.texts.size(), 2);
        // Named as its row names it.
        QVERIFY2(boxes.texts[1].contains(panel.row(refused)->text(1).toHtmlEscaped() + message), qPrintable(boxes.texts[1]));
    }

    // Every reader "Connect all" leaves closed is named in the log with its reason; those a
    // row's connect would refuse with a message come in one box for the batch.
    void connectAllNamesWhatItSkips()
    {
        testsupport::SimReaders readers;
        // Adds a reader with the given serial number and address that the open rule refuses for
        // its address.
        auto other = [&readers](const char* serial, const char* ip) {
            Corvan::GenICam::Sim::SCameraSpec spec;
            spec.description = "SimReader-G3.json";
            spec.serialNumber = serial;
            spec.ipAddress = ip;
            spec.ipConfig = "Invalid On This Interface";
            return readers.add(spec);
        };
        // Four readers: one held by another host, two with a bad address and one free. The batch
        // should open the last and skip three.
        const QString held = readers.addGigE("SKIP-HELD", "127.0.55.1");
        const QString badA = other("SKIP-BAD-A", "127.0.55.2");
        const QString badB = other("SKIP-BAD-B", "127.0.55.3");
        const QString fine = readers.addGigE("SKIP-FINE", "127.0.55.4");
        // Simulates another host that controls the camera. The device object then reports access
        // permission 2, and setting 0 gives the camera back, as connectAllWithNoneFreeNamesTheHeld
        // does.
        readers.camera(held)->setForeignAccess(2);
        Panel panel(readers);
        panel.rebuild();
        // The permission may reach the device object some time after the rebuild. Starting earlier
        // could let the batch take the held reader for a free one.
        QTRY_COMPARE(readers.device(held)->getAccessPermission(), 2);
        QTRY_VERIFY(panel.form->isRefreshAllowed());
        Boxes boxes;
        // Capturing starts right before the click, so lines logged while the panel was being built
        // do not enter the counts.
        LogCapture log;
        // Goes through the real button rather than the slot. A disabled button ignores click(), so
        // this also shows that the button is enabled and wired up.
        panel.form->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!CConnectAllThread::instance()->isRunning(), 5000);
        // Three skipped readers, but one box: the reasons are gathered and shown together.
        QTRY_COMPARE(boxes.texts.size(), 1);
        QVERIFY(readers.device(fine)->isConnected());
        for (const QString& key : {held, badA, badB})
            QVERIFY(!readers.device(key)->isConnected());
        const QStringList lines = log.take();
        // The total of 3 together with one line for each skipped key, checked here and in the loop
        // below, leaves no line for the free reader and none given twice.
        QCOMPARE(LogCapture::countContaining(lines, "Connect all skips"), 3);
        QCOMPARE(LogCapture::countContaining(lines, "Connect all skips " + held + ": in use by another application"), 1);
        // The box names the readers as their rows do, model and address; the keys stay in the log.
        auto rowName = [&panel](const QString& key) { return panel.row(key)->text(1); };
        for (const QString& key : {badA, badB}) {
            QCOMPARE(LogCapture::countContaining(lines, "Connect all skips " + key + ": its IP address does not fit"), 1);
            // The box text is HTML, so the row's name has to be escaped in the same way before it
            // is searched for.
            QVERIFY2(boxes.texts[0].contains(rowName(key).toHtmlEscaped() + " IP address is invalid!"), qPrintable(boxes.texts[0]));
        }
        QVERIFY2(rowName(badA).startsWith("SimReader-G3 [127.0.55.2]"), qPrintable(rowName(badA)));
        // The held reader too: its row's connect is refused with a message.
        QVERIFY2(boxes.texts[0].contains(rowName(held).toHtmlEscaped() + " was not connected: another host controls it."),
                 qPrintable(boxes.texts[0]));
        for (const QString& key : {held, badA, badB})
            QVERIFY2(!boxes.texts[0].contains(key), qPrintable(boxes.texts[0]));
        // Closes the one reader the batch has opened.
        panel.form->on_disconnectAll_clicked();
    }

    // The open rule by interface, as the row's connect and "Connect all" apply it: a
    // GigE reader is refused only for an address that does not fit its interface; a USB
    // reader never for an address (whatever the SDK's address text says), only for a
    // missing driver or a port it cannot run on. A USB reader off SuperSpeed on a port
    // that serves its speed is opened after a question. The USB readers sit in a
    // favourites list, whose rows are typed as GigE rows: the rule goes by the reader.
    void openRuleByInterface_data()
    {
        using R = CRvDevice::EOpenRefusal;
        // An empty column leaves the simulated reader at the value named beside it, so a row
        // spells out just what differs from a healthy reader.
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("ipConfig");
        QTest::addColumn<QString>("driverValid");   // empty: "True"
        QTest::addColumn<QString>("speed");         // empty: "Super"
        QTest::addColumn<QStringList>("supported"); // empty: Full, High, Super
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("box"); // what the row's connect says; empty: nothing
        const QString other = QStringLiteral("Invalid On This Interface");
        const QStringList any;
        QTest::newRow("GigE") << false << "" << "" << "" << any << int(R::None) << "";
        QTest::newRow("GigE, other subnet") << false << other << "" << "" << any << int(R::AddressInvalid)
                                            << "IP address is invalid!";
        QTest::newRow("USB") << true << "" << "" << "" << any << int(R::None) << "";
        // The same address text that refuses the GigE reader above has no effect here, because a
        // USB reader is not judged by it.
        QTest::newRow("USB, address text of another subnet") << true << other << "" << "" << any << int(R::None) << "";
        // No refusal and yet a box: this one is a question. The test answers Ok, so the reader is
        // opened.
        QTest::newRow("USB, High on a port serving it") << true << "" << "" << "High" << any << int(R::None)
                                                        << "Current physical link is not USB3.0";
        QTest::newRow("USB, no driver") << true << "" << "False" << "" << any << int(R::UsbDriverMissing)
                                        << "U3V Driver is not installed";
        // With both conditions present the driver is the one reported, which shows that the
        // address text does not mask it.
        QTest::newRow("USB, no driver, address text of another subnet")
            << true << other << "False" << "" << any << int(R::UsbDriverMissing) << "U3V Driver is not installed";
        // The speed is High as in the row that opens, but here the port lists Super alone. High is
        // not among the supported speeds, so the question becomes a refusal.
        QTest::newRow("USB, High on a port serving Super only")
            << true << "" << "" << "High" << QStringList{"Super"} << int(R::UsbPortIncompatible)
            << "incompatible with the current USB port";
    }
    // Checks the rule in three places for the same reader: on the device object, through the row's
    // connect, and through "Connect all".
    void openRuleByInterface()
    {
        QFETCH(bool, usb);
        QFETCH(QString, ipConfig);
        QFETCH(QString, driverValid);
        QFETCH(QString, speed);
        QFETCH(QStringList, supported);
        QFETCH(int, refusal);
        QFETCH(QString, box);
        testsupport::SimReaders readers;
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = "ACT-OPEN";
        // A USB reader gets no addresses. The GigE reader gets an interface address as well as its
        // own, so that its address data is complete and ipConfig alone makes the difference.
        if (usb) {
            spec.interfaceType = Corvan::GenICam::eInterfaceUsb;
        } else {
            spec.ipAddress = "127.0.54.2";
            spec.gateway = "127.0.0.1";
            spec.interfaceIp = "127.0.0.1";
        }
        spec.ipConfig = ipConfig.toStdString();
        spec.driverValid = driverValid.toStdString();
        spec.usbSpeed = speed.toStdString();
        for (const QString& s : supported)
            spec.usbSpeedSupport.push_back(s.toStdString());
        const QString key = readers.add(spec);
        QVERIFY(!key.isEmpty());
        const CRvDevicePtr device = readers.device(key);
        // The device gives its verdict before any panel exists, so a mismatch here points at the
        // rule and not at the list.
        QCOMPARE(int(device->openRefusal()), refusal);
        const bool opens = refusal == int(CRvDevice::EOpenRefusal::None);

        // Written before the panel is built, so that the rebuild finds the favourites list with
        // this reader in it.
        if (usb)
            devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Usb", {key}}}));
        Panel panel(readers);
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        // A refused reader still has an enabled row. The refusal comes from the connect, with its
        // reason, and not from a greyed-out row.
        QVERIFY(row && !row->isDisabled());
        Boxes boxes;
        // Answers the speed question with Ok. For the refusals the answer changes nothing, as the
        // reader has to stay closed anyway.
        boxes.boxAnswer = int(tavrin::MsgOk);
        panel.form->setSelectedRow(row);
        panel.form->on_connectDevice();
        QCOMPARE(boxes.texts.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY2(boxes.texts[0].contains(box), qPrintable(boxes.texts[0]));
        if (opens) {
            // The reader is opened and closed again so that "Connect all" starts from a closed
            // one. The macro repeats the closeDevice call until it returns true, which covers the
            // time in which the close is refused.
            QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 5000);
            // Refused while the connect thread still finishes its work.
            QTRY_VERIFY_WITH_TIMEOUT(device->closeDevice(true), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!device->isConnected(), 5000);
        } else {
            QVERIFY(!device->isConnecting() && !device->isConnected());
        }

        // "Connect all" asks nothing and never opens a reader the rule refuses; it opens
        // only GigE readers free to open, so no USB reader at all. A GigE reader the rule
        // refuses is told once the batch is done.
        const int asked = boxes.texts.size();
        QTRY_VERIFY(panel.form->isRefreshAllowed());
        panel.form->on_btnConnectAll_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!CConnectAllThread::instance()->isRunning(), 5000);
        // A USB reader that opened by its row must stay closed here, since the batch leaves USB
        // readers alone.
        if (opens && !usb)
            QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 5000);
        else
            QVERIFY(!device->isConnected());
        // For "GigE, other subnet" the row's connect has shown 1 box and the batch adds another,
        // giving 2. For "USB, no driver" the count stays at 1, because the batch does not consider
        // that reader.
        const bool told = !usb && !opens;
        QTRY_COMPARE(boxes.texts.size(), asked + (told ? 1 : 0));
        if (told)
            QVERIFY2(boxes.texts.last().contains(box), qPrintable(boxes.texts.last()));
    }

    // The limit of 16 holds for the connect of a single row, while "Connect all" goes past it. The
    // test then closes everything and checks that an idle panel opens no busy dialog.
    void seventeenthStripConnectRefusedConnectAllOpensIt()
    {
        testsupport::SimReaders readers;
        QStringList keys;
        for (int i = 1; i <= 17; ++i) {
            Corvan::GenICam::Sim::SCameraSpec spec;
            spec.description = "SimReader-G3.json";
            // The number is padded to two digits, giving LIM01 to LIM17, so the serial numbers are
            // distinct and of equal length.
            spec.serialNumber = QString("LIM%1").arg(i, 2, 10, QChar('0')).toStdString();
            spec.ipAddress = QString("127.0.51.%1").arg(i).toStdString();
            keys << readers.add(spec);
        }
        // The first 16 readers are connected directly, without the panel and its boxes. keys[16]
        // is the seventeenth and stays closed.
        for (int i = 0; i < 16; ++i)
            QVERIFY(readers.connect(keys[i]));
        Panel panel(readers);
        panel.rebuild();
        Boxes boxes;
        panel.form->setSelectedRow(panel.row(keys[16]));
        panel.form->on_connectDevice();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts[0].contains("The maximum number of connections has been reached."));
        // The refusal comes before any attempt to connect, so the reader is not in the connecting
        // state either.
        QVERIFY(!readers.device(keys[16])->isConnecting() && !readers.device(keys[16])->isConnected());

        QTRY_VERIFY(panel.form->isRefreshAllowed());
        // Connected readers no longer count as accessible, which leaves the seventeenth alone for
        // the batch.
        QTRY_COMPARE(CDeviceManager::instance()->getAccessibleDeviceCount(), 1);
        panel.form->on_btnConnectAll_clicked();
        // No wait is needed: the slot keeps its busy dialog open during the batch, and the reader
        // is connected when it returns.
        QVERIFY(readers.device(keys[16])->isConnected());
        QCOMPARE(boxes.answerer.titles().size(), 2); // the box and the busy dialog
        QCOMPARE(CDeviceManager::instance()->getConnectedDeviceCount(), 17);

        panel.form->on_disconnectAll_clicked();
        // On a busy machine the closes may outlast the box's bound and end in the background.
        QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), 0, 30000);
        // The busy dialog of the disconnect is the third one, after the limit box and the busy
        // dialog of "Connect all".
        QCOMPARE(boxes.answerer.count(), 3);
        // Nothing to disconnect or to connect: no busy dialog.
        panel.form->on_disconnectAll_clicked();
        // Still 3: with no reader connected, the second call returns without a dialog.
        QCOMPARE(boxes.answerer.count(), 3);
    }

    // "Connect all" selects one reader when it is done (the one connected last),
    // not each as it connects: each selection builds the settings pages.
    void connectAllSelectsOnceWhenDone()
    {
        testsupport::SimReaders readers;
        readers.addGigE("SEL1", "127.0.54.1");
        readers.addGigE("SEL2", "127.0.54.2");
        readers.addGigE("SEL3", "127.0.54.3");
        Panel panel(readers);
        panel.rebuild();
        // All three must be free before the click, otherwise the batch could start with fewer and
        // the count of 3 below would not be reached.
        QTRY_COMPARE(CDeviceManager::instance()->getAccessibleDeviceCount(), 3);
        // Made after the rebuild, so just the selections caused by the batch are counted.
        QSignalSpy selected(panel.form.get(), &CDiscoveryDevicesForm::select_device);
        Boxes boxes;
        panel.form->on_btnConnectAll_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), 3, 10000);
        // The selection is due when the batch is done, so the thread has to end before the signals
        // are counted.
        QTRY_VERIFY_WITH_TIMEOUT(!CConnectAllThread::instance()->isRunning(), 10000);
        QTRY_COMPARE(selected.count(), 1);
        QTest::qWait(50); // nothing more comes
        QCOMPARE(selected.count(), 1);
        // The reader is taken from the signal's first argument. Which of the three was last is
        // left open, as the order of the connects is not fixed here; it must be a connected one.
        const CRvDevicePtr chosen = selected.at(0).at(0).value<CRvDevicePtr>();
        QVERIFY(chosen && chosen->isConnected());
        panel.form->on_disconnectAll_clicked();
    }

    // Two readers whose rows read alike (one model at one address, as two interfaces may
    // show) are told apart in the "Connect all" box by their keys.
    void connectAllTellsApartReadersOfOneName()
    {
        testsupport::SimReaders readers;
        // Different serial numbers give two keys, while the same model and address give two rows
        // with the same text.
        const QString first = readers.addGigE("SAME-A", "127.0.56.1");
        const QString second = readers.addGigE("SAME-B", "127.0.56.1");
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Both are held by another host, so both end up in the box with the same reason and could
        // be mixed up there.
        for (const QString& key : {first, second})
            readers.camera(key)->setForeignAccess(2);
        Panel panel(readers);
        panel.rebuild();
        QTRY_COMPARE(readers.device(first)->getAccessPermission(), 2);
        QTRY_COMPARE(readers.device(second)->getAccessPermission(), 2);
        // The precondition of the whole test: if the row texts differed, there would be nothing to
        // tell apart.
        QCOMPARE(panel.row(first)->text(1), panel.row(second)->text(1));
        Boxes boxes;
        panel.form->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
        // Checked without a wait: with no free reader no batch runs, and the box has been shown by
        // the time click() returns.
        QCOMPARE(boxes.texts.size(), 1);
        for (const QString& key : {first, second}) {
            // The key follows the name in brackets. The whole line is escaped after it has been
            // put together, as the box shows HTML.
            const QString line = QStringLiteral("%1 (%2) was not connected").arg(panel.row(key)->text(1), key).toHtmlEscaped();
            QVERIFY2(boxes.texts[0].contains(line), qPrintable(boxes.texts[0]));
        }
    }

    // With no reader free, "Connect all" opens nothing and waits for nothing, but names the
    // held readers as the batch would; with every reader connected it does nothing.
    void connectAllWithNoneFreeNamesTheHeld()
    {
        testsupport::SimReaders readers;
        const QString held = readers.addGigE("HELD1", "127.0.52.1");
        readers.camera(held)->setForeignAccess(2);
        Panel panel(readers);
        panel.rebuild();
        QTRY_COMPARE(readers.device(held)->getAccessPermission(), 2);
        Boxes boxes;
        panel.form->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
        // One dialog in total, and the next check shows that it is the message box. So no busy
        // dialog was opened.
        QCOMPARE(boxes.answerer.count(), 1);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(panel.row(held)->text(1).toHtmlEscaped() + " was not connected: another host controls it."),
                 qPrintable(boxes.texts[0]));
        QVERIFY(!CConnectAllThread::instance()->isRunning() && !readers.device(held)->isConnected());

        // Gives the camera back, as the direct connect below would otherwise meet the other host's
        // control.
        readers.camera(held)->setForeignAccess(0);
        QVERIFY(readers.connect(held));
        panel.form->findChild<QPushButton*>(QStringLiteral("btnConnectAll"))->click();
        // The count stays at 1: a connected reader is neither opened again nor reported as
        // skipped.
        QCOMPARE(boxes.answerer.count(), 1);
    }

    // In the first row the disconnected reader is the play device, in the second it is a different
    // one.
    void disconnectClearsOnlyThePlayDevice_data()
    {
        QTest::addColumn<bool>("play");
        QTest::newRow("play device") << true;
        QTest::newRow("other device") << false;
    }
    void disconnectClearsOnlyThePlayDevice()
    {
        QFETCH(bool, play);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("PLAY1", "127.0.53.1");
        const QString other = readers.addGigE("PLAY2", "127.0.53.2");
        QVERIFY(readers.connect(key));
        CDeviceManager* manager = CDeviceManager::instance();
        // The manager is shared by all tests in this program, so its play device is put back at
        // the end.
        const QString saved = manager->playDeviceKey();
        manager->setPlayDeviceKey(readers.device(play ? key : other)->getDeviceTag());
        Panel panel(readers);
        panel.rebuild();
        // No row is selected here. Entering the row, as the mouse would, is what points the row's
        // disconnect at this reader.
        panel.form->on_deviceList_itemEntered(panel.row(key), 0);
        panel.form->on_disconnectDevice();
        QTRY_VERIFY_WITH_TIMEOUT(!readers.device(key)->isConnected(), 5000);
        // One comparison covers both rows: the key is empty after the play device was
        // disconnected, and kept after another one was.
        QCOMPARE(manager->playDeviceKey().isEmpty(), play);
        manager->setPlayDeviceKey(saved);
    }

    // Asks for a context menu on the GigE group, on a favourites list and on a reader's row. The
    // group and the reader each have their own menu, the list has none.
    void onlyTheGigEGroupHasAMenu()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("MENU1", "127.0.54.1");
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Fav", {}}}));
        Panel panel(readers);
        // The tree needs a visible, laid out form, because the menu requests below are aimed at
        // the positions of its items.
        panel.form->show();
        panel.rebuild();
        QList<QMenu*> menus;
        // Records the menu in place of running it. A menu that was really run would block the test
        // until someone closed it.
        panel.form->setMenuRunner([&](QMenu* m, const QPoint&) { menus << m; });
        QTreeWidget* tree = panel.form->deviceList();
        auto at = [tree](QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); };
        emit tree->customContextMenuRequested(at(panel.gige()));
        QCOMPARE(menus, QList<QMenu*>{panel.form->groupMenu()});
        QCOMPARE(panel.form->groupMenu()->actions().value(0)->text(), QString("Add Remote Camera"));
        // Cleared so that the next check sees the favourites list's request alone.
        menus.clear();
        emit tree->customContextMenuRequested(at(panel.list("Fav")));
        QVERIFY(menus.isEmpty());
        emit tree->customContextMenuRequested(at(panel.row(key)));
        QCOMPARE(menus, QList<QMenu*>{panel.form->deviceMenu()});
    }

    // Opens the device menu in three states, closed reader, connected reader and multi-selection,
    // and checks which actions are enabled in each.
    void deviceMenuRules()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("RULE1", "127.0.55.1");
        // Two lists, one holding the reader and one empty, so that the menu has one target that is
        // pointless and one that makes sense.
        devlist::writeFile("Conf/collect.json", devlist::collectFile({{"Fav", {a}}, {"Other", {}}}));
        Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        // The menu is still prepared for the row, but not shown, so its actions can be inspected
        // after the request returns.
        panel.form->setMenuRunner([](QMenu*, const QPoint&) {});
        QTreeWidget* tree = panel.form->deviceList();
        auto menuOn = [&](QTreeWidgetItem* row) { emit tree->customContextMenuRequested(tree->visualItemRect(row).center()); };
        auto action = [&](const char* name) { return panel.form->deviceMenu()->findChild<QAction*>(name); };
        // Finds the entry of a favourites list by its text, or gives nullptr when the menu has
        // none of that name.
        auto listAction = [&](const QString& name) -> QAction* {
            for (QAction* act : panel.form->collectMenu()->actions())
                if (act->text() == name)
                    return act;
            return nullptr;
        };
        // The reader has a row in the GigE group too. The one inside "Fav" is needed, since the
        // rules depend on the list that holds the row.
        QTreeWidgetItem* row = panel.row(a, panel.list("Fav"));
        menuOn(row);
        QVERIFY(!action("actionRenameUserID")->isEnabled()); // not connected
        QVERIFY(!listAction("Fav")->isEnabled());             // the list that holds the row
        QVERIFY(listAction("Other")->isEnabled());
        QVERIFY(action("actionRemoveDevice")->isEnabled());
        QVERIFY(action("Import")->isEnabled());
        QVERIFY(readers.connect(a));
        // The states are worked out when the menu is requested, so it has to be requested again
        // after the reader's state has changed.
        menuOn(row);
        QVERIFY(action("actionRenameUserID")->isEnabled());
        // The reader is still connected, yet renaming is off, since multi-selection is on. "Fav"
        // becomes available as a target again.
        panel.form->multiSelectBox()->setChecked(true);
        menuOn(row);
        QVERIFY(!action("actionRenameUserID")->isEnabled());
        QVERIFY(listAction("Fav")->isEnabled());
        QVERIFY(!testsupport::saveScreen(panel.form->deviceMenu(), "devicelist-device-menu").isEmpty());
    }

    // The camera refuses the new user ID. The user must see the SDK's reason, and the list must be
    // refreshed as after a success.
    void refusedUserIdShowsSdkTextAndRefreshes()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("UID1", "127.0.56.1");
        QVERIFY(readers.connect(key));
        readers.camera(key)->setFeatureWriteRefused("DeviceUserID", true);
        Panel panel(readers);
        panel.rebuild();
        QTRY_VERIFY(panel.form->isRefreshAllowed());
        panel.form->setSelectedRow(panel.row(key));
        QStringList boxes;
        // -1 means that the input dialog has not been seen, so the check below also proves that it
        // was opened.
        int maxLength = -1;
        // Tells the dialogs apart by type: the user ID dialog gets a text and is accepted, other
        // ones are recorded and answered with Ok.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            if (auto* dialog = qobject_cast<CSetDevUserIDDlg*>(d)) {
                maxLength = dialog->lineEdit()->maxLength();
                dialog->lineEdit()->setText("Dock-7");
                return int(QDialog::Accepted);
            }
            boxes << devlist::dialogText(d);
            return int(tavrin::MsgOk);
        });
        // Taken after the panel has settled, so a refresh left over from the rebuild is not
        // mistaken for the one after the refused write.
        const int before = panel.usb->checks();
        // Read and written on a worker: the slot returns before the camera answers.
        panel.form->onActionSetDevUserIDTriggered();
        QTRY_COMPARE(maxLength, 15); // the camera's 16 bytes include the terminator
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains("refused") && boxes[0].contains("DeviceUserID"), qPrintable(boxes[0]));
        QTRY_COMPARE(panel.usb->checks(), before + 1); // the list was refreshed anyway
    }

    void copyInfoAndSingleDeviceConfig()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("COPY1", "127.0.57.1");
        CRvDevicePtr device = readers.connect(key);
        QVERIFY(device);
        Panel panel(readers);
        panel.rebuild();
        panel.form->setSelectedRow(panel.row(key));
        panel.form->on_btn_Copyinfo_clicked();
        // The clipboard must hold exactly the text that the device object gives, with nothing
        // added by the panel.
        QCOMPARE(QApplication::clipboard()->text(), device->getDeviceInfoText());

        QSignalSpy model(panel.form.get(), &CDiscoveryDevicesForm::sigChangeModel);
        // The single-device action works on the row that was entered last, so the row is entered
        // before the slot is called.
        panel.form->on_deviceList_itemEntered(panel.row(key), 0);
        panel.form->on_singleDeviceConfig();
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.at(0).at(0).value<EN_WORK_MODEL>(), EN_WORK_MODEL(2));
        QCOMPARE(CApplicationState::instance()->chosenDevices().size(), 1);
        // Compares the addresses: the chosen device has to be the same object, not another one for
        // the same reader.
        QCOMPARE(CApplicationState::instance()->chosenDevices().at(0).get(), device.get());
        // The application state is shared by the tests. Clearing it keeps this device from living
        // on after its simulated readers are gone.
        CApplicationState::instance()->setChosenDevices({});
    }

    // One reader model delivers its description as plain XML and the other as a ZIP archive. The
    // file dialog has to follow what the reader delivers.
    void genicamFileFilterAndSuffix_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("G3: XML") << "SimReader-G3.json" << "SimReader-G3_GenICam.xml" << "Xml files (*.xml)" << "xml"
                                 << QByteArray("<?xml");
        // ZIP files begin with the letters PK, so the first bytes show that the archive was saved
        // as it is and not just named so.
        QTest::newRow("G1: ZIP") << "SimReader-G1.json" << "SimReader-G1_GenICam.zip" << "Zip files (*.zip)" << "zip"
                                 << QByteArray("PK");
    }
    void genicamFileFilterAndSuffix()
    {
        QFETCH(QString, description);
        QFETCH(QString, proposed);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, head);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("GENI1", "127.0.59.1", qPrintable(description));
        Panel panel(readers);
        panel.rebuild();
        panel.form->setSelectedRow(panel.row(key));
        QTemporaryDir dir;
        QString seenName, seenFilter, seenSuffix;
        // Reads what the panel has proposed before changing anything in the dialog, then sends the
        // file to the temporary folder. Any other dialog is rejected with 0.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            if (!files)
                return 0;
            seenName = QFileInfo(files->selectedFiles().value(0)).fileName();
            seenFilter = files->nameFilters().join(";");
            seenSuffix = files->defaultSuffix();
            files->setDirectory(dir.path());
            // The name is given without an ending, so the file is found below by listing the
            // folder, which must hold exactly one.
            files->selectFile(dir.path() + "/saved");
            return int(QDialog::Accepted);
        });
        panel.form->onActionSaveGenICamXml();
        QCOMPARE(seenName, proposed);
        QCOMPARE(seenFilter, filter);
        QCOMPARE(seenSuffix, suffix);
        QDir folder(dir.path());
        const QStringList written = folder.entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        QVERIFY(devlist::readFile(folder.filePath(written.first())).startsWith(head));
    }

    void acceptedForceIpRediscovers()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("FIP1", "127.0.58.1");
        Panel panel(readers);
        panel.rebuild();
        // Waits for the first discovery to settle, so that the run counted below is the one that
        // Force IP starts.
        QTRY_VERIFY(panel.form->isRefreshAllowed());
        QSignalSpy runs(panel.form.get(), &CDiscoveryDevicesForm::discoveryDevicesFinished);
        int dialogs = 0;
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            dialogs += qobject_cast<CSetIPDlg*>(d) ? 1 : 0;
            return int(QDialog::Accepted);
        });
        panel.form->on_deviceList_itemEntered(panel.row(key), 0);
        panel.form->on_modifyIp();
        QCOMPARE(dialogs, 1);
        // At least one run, not exactly one, since a further discovery may finish while the test
        // is waiting.
        QTRY_VERIFY_WITH_TIMEOUT(runs.count() >= 1, 10000);
    }
};

// Creates the QApplication that the widgets and the clipboard need, and runs the private slots of
// the class as tests.
QTEST_MAIN(TestActions)
#include "tst_actions.moc"
