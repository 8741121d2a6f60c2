// The process-wide multi-configuration hub: one instance on the GUI thread,
// signals carry their device, and emissions from worker threads arrive queued in order.
#include "../devicemgmt/DeviceFixture.h"
#include "MultiCfgFixture.h"

#include <QtConcurrent>

#include <thread>

using namespace devtest;
using namespace mctest;

// The simulator is set up and cleared around each test, while the hub is one object for the whole
// process. That is why recorders are tied to a device and connections to a local object.
class TestMultiCfgHub : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CMultiCfgManager::setTraceFileEnabled(false); }
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void oneInstanceFromEveryThreadOnTheGuiThread()
    {
        // Sized up front and written one slot per thread, so the threads need no lock; the vector
        // is read only after all have been joined.
        QVector<IConfigSignalTransmit*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = IConfigSignalTransmit::getInstance(); });
        for (std::thread& t : threads)
            t.join();
        for (IConfigSignalTransmit* hub : seen)
            QCOMPARE(hub, IConfigSignalTransmit::getInstance());
        // Holds even though workers may be the first to ask for the hub.
        QCOMPARE(IConfigSignalTransmit::getInstance()->thread(), QCoreApplication::instance()->thread());
    }

    void aSignalOfOneDeviceLeavesTheOtherUntouched()
    {
        Rig first, second;
        QVERIFY(first.make("SN0001", "127.0.0.21") && second.make("SN0002", "127.0.0.22"));
        QVERIFY(first.device->openDevice(true) && second.device->openDevice(true));
        auto model = first.device->getMultiCfgManager();
        // Done before the recorders exist, so signals from adding the configuration stay out of
        // the lists compared below.
        QVERIFY(model->addNewConfig());
        HubRecorder mine(first.device), other(second.device);
        QVERIFY(model->switchOneConfig(1));
        QVERIFY(model->renameConfigName(1, "Nacht"));
        // Compares the whole list, so an extra or reordered signal fails as well.
        QCOMPARE(mine.events, (QStringList{"switch 1", "name 1 Nacht"}));
        QVERIFY(other.events.isEmpty());
        QVERIFY(first.device->closeDevice(true) && second.device->closeDevice(true));
    }

    void workerEmissionsArriveQueuedInOrder()
    {
        Rig rig;
        QVERIFY(rig.make());
        HubRecorder recorder(rig.device);
        CRvDevicePtr device = rig.device;
        std::thread worker([device] {
            IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
            // Two signals per round make 100 events. Round 9, for example, must give "name 1 9"
            // and then "tick 1 off".
            for (int i = 0; i < 50; ++i) {
                emit hub->sigModifyConfigName(device, i % 8, QString::number(i));
                emit hub->sigSwitchMultiConfig(device, i % 8, i % 2 == 0);
            }
        });
        // Joining blocks this thread without running its event loop, so queued deliveries can
        // arrive only in the polling check further down.
        worker.join();
        QVERIFY(recorder.events.isEmpty());  // nothing ran on the worker
        QStringList expected;
        for (int i = 0; i < 50; ++i)
            expected << QStringLiteral("name %1 %2").arg(i % 8).arg(i)
                     << QStringLiteral("tick %1 %2").arg(i % 8).arg(i % 2 == 0 ? "on" : "off");
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events.size(), expected.size(), 5000);
        QCOMPARE(recorder.events, expected);
        QVERIFY(recorder.allOnGuiThread);
    }

    void formModuleChangeIsDeliveredQueued()
    {
        Rig rig;
        QVERIFY(rig.make());
        QList<int> modules;
        // As the receiver, it makes the lambda run on this thread, so modules needs no lock.
        // Declared after modules, it is destroyed first and ends the connection before the list
        // goes.
        QObject context;
        CRvDevicePtr device = rig.device;
        connect(IConfigSignalTransmit::getInstance(), &IConfigSignalTransmit::sigFormModuleChange, &context,
                [&modules, device](CRvDevicePtr d, EN_CONFIG_FORM_MODULE m) {
                    // The hub serves all devices, so a listener has to filter for its own.
                    if (d == device)
                        modules << int(m);
                });
        std::thread worker([device] {
            emit IConfigSignalTransmit::getInstance()->sigFormModuleChange(device, EN_MODULE_SWITCH_SETTING);
        });
        worker.join();
        // The 2 is the numeric value of EN_MODULE_SWITCH_SETTING; exactly one delivery is
        // expected.
        QTRY_COMPARE_WITH_TIMEOUT(modules, QList<int>{2}, 5000);
    }
};

// A core application is enough here, as there are no widgets; its thread is the one the tests call
// the GUI thread.
QTEST_GUILESS_MAIN(TestMultiCfgHub)
#include "tst_hub.moc"
