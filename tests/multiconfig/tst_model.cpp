// The per-camera multi-configuration model on a device opened on a simulated
// reader: what it writes, the order of its signals, and that after every
// operation its records equal the reader's store.
#include "../devicemgmt/DeviceFixture.h"
#include "MultiCfgFixture.h"

#include "LogCapture.h"
#include "SimReaders.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"

#include <QTemporaryDir>

#include <thread>

using namespace devtest;
using namespace mctest;

namespace {

// Lines of the reader's write log that concern the configuration store.
QStringList storeWrites(const Sim::CSimulatedCameraPtr& sim)
{
    // Keeps the log's order, so a comparison with an expected list checks the sequence of the
    // writes as well as their presence.
    QStringList out;
    for (const auto& line : sim->writeLog()) {
        // Selects by prefix: "ConfigIndex=3" and "UserSetSave" lines stay, a plain parameter such
        // as Gamma drops out.
        const QString l = QString::fromStdString(line);
        if (l.startsWith("Config") || l.startsWith("UserSet"))
            out << l;
    }
    return out;
}

// Returns null when the rig can't be made or the device doesn't open. The model belongs to the
// opened device, so it is fetched only after openDevice.
std::shared_ptr<CMultiCfgManager> openModel(Rig& rig, const char* serial = "SN0001")
{
    if (!rig.make(serial) || !rig.device->openDevice(true))
        return nullptr;
    return rig.device->getMultiCfgManager();
}

}  // namespace

// Each test opens its own simulated reader through a Rig, works on that device's model, and
// compares the outcome three ways: the model's own records, the reader's write log and the
// recorded hub events. The simulator is a process-wide instance, so it is set up before and
// cleared after each test function and data row; a reader left over from one test would otherwise
// still be there for the next.
class TestMultiCfgModel : public QObject {
    Q_OBJECT

private slots:
    // The switch is static and thus shared by all tests; off is the default here, and only
    // traceFileHoldsTheLastDocument turns it on for its own duration.
    void initTestCase() { CMultiCfgManager::setTraceFileEnabled(false); }
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void nothingLoadedRefusesEveryIndex()
    {
        Rig rig;
        QVERIFY(rig.make());
        // The block has to go before the device opens. Opening still succeeds, but the model then
        // has no records, and its current index is -1 instead of 0.
        rig.sim->removeBlock(Sim::kBlockMultiConfig);
        QVERIFY(rig.device->openDevice(true));
        auto model = rig.device->getMultiCfgManager();
        QVERIFY(!model->isDataLoaded());
        QCOMPARE(model->getMultiConfigTotalNum(), 0);
        QCOMPARE(model->getCurrentConfigIndex(), -1);
        // Drops whatever opening the device wrote, so the empty list expected below speaks only of
        // the refused calls.
        rig.sim->clearWriteLog();
        LogCapture log;
        QVERIFY(!model->switchOneConfig(0));
        QVERIFY(!model->removeOneControlConfig(0));
        QVERIFY(!model->renameConfigName(0, "A"));
        SMultiCfgParamList list;
        QVERIFY(!model->getMultiConfigByIndex(list, 0));
        const QStringList lines = log.take();
        // Switch, remove and rename log this text once each, which makes three. The lookup by
        // index logs a line under its own name instead.
        QCOMPARE(LogCapture::countContaining(lines, "can't less than 0"), 3);
        QCOMPARE(LogCapture::countContaining(lines, "getMultiConfigByIndex"), 1);
        QVERIFY(storeWrites(rig.sim).isEmpty());
        QVERIFY(rig.device->closeDevice(true));
    }

    void addWritesIndexThenSave()
    {
        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model && model->isDataLoaded());
        QCOMPARE(model->getMultiConfigTotalNum(), 1);
        QVERIFY(model->addNewConfig());
        QVERIFY(model->addNewConfig());
        QCOMPARE(model->getMultiConfigTotalNum(), 3);
        // Cleared and recorded from here on only, so the two additions above leave no trace in the
        // lists compared below.
        rig.sim->clearWriteLog();
        HubRecorder hub(rig.device);
        QVERIFY(model->addNewConfig());
        // With three configurations at indices 0 to 2, the new one gets index 3. ConfigSave
        // carries no index of its own, so ConfigIndex must be written first; in the other order
        // the save would go to whichever configuration was selected before.
        QCOMPARE(storeWrites(rig.sim), (QStringList{"ConfigIndex=3", "ConfigSave=true"}));
        // Listeners hear of the saved values before they hear of the addition.
        QCOMPARE(hub.events, (QStringList{"save 3", "add"}));
        QVERIFY(hub.allOnGuiThread);
        QCOMPARE(model->getMultiConfigTotalNum(), 4);
        // An empty string means no difference was found between the model's records and the
        // reader's store.
        QCOMPARE(differenceToReader(*model, *rig.device), QString());
        QVERIFY(rig.device->closeDevice(true));
    }

    void savingSetsConfigSavedOnlyForTheCurrent_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("saved");
        QTest::newRow("current configuration") << 0 << true;
        QTest::newRow("another configuration") << 1 << false;
    }
    void savingSetsConfigSavedOnlyForTheCurrent()
    {
        QFETCH(int, index);
        QFETCH(bool, saved);
        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig());
        // Adding a configuration doesn't make it the current one. The data rows rely on this:
        // index 0 is the current configuration and index 1 the other.
        QCOMPARE(model->getCurrentConfigIndex(), 0);
        // Cleared by hand, because only then does a true flag after the save show that the save
        // set it.
        rig.device->setConfigSaved(false);
        QVERIFY(model->saveOneMultiConfig(index));
        QCOMPARE(rig.device->isConfigSaved(), saved);
        QVERIFY(rig.device->closeDevice(true));
    }

    // Every operation, taken or refused, leaves the model equal to the reader's store.
    void operationsKeepTheModelEqualToTheReader_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusedFeature"); // empty: the reader takes it; "offline": device closed
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("hub");

        // The configuration present on opening plus the two that the test adds.
        const QStringList three{"Config1", "Config2", "Config3"};
        QTest::newRow("switch") << "switch 2" << "" << true << three << 2 << QStringList{"switch 2"};
        QTest::newRow("switch refused") << "switch 2" << "ConfigLoad" << false << three << 0 << QStringList{};
        QTest::newRow("switch offline") << "switch 2" << "offline" << false << three << 0 << QStringList{};
        // Three configurations have indices 0 to 2, so 3 is the first one past the end.
        QTest::newRow("switch out of range") << "switch 3" << "" << false << three << 0 << QStringList{};
        // The gap closes: Config3 moves from index 2 to index 1 and keeps its name, while the
        // current index stays 0.
        QTest::newRow("remove") << "remove 1" << "" << true << QStringList{"Config1", "Config3"} << 0
                                << QStringList{"remove 1"};
        QTest::newRow("remove refused") << "remove 1" << "ConfigDelete" << false << three << 0 << QStringList{};
        // The removal selects its target through ConfigIndex. When that write is refused, nothing
        // may be deleted, since the delete would then act on whatever is selected.
        QTest::newRow("remove index refused") << "remove 1" << "ConfigIndex" << false << three << 0 << QStringList{};
        QTest::newRow("rename") << "rename 1" << "" << true << QStringList{"Config1", "Zwei", "Config3"} << 0
                                << QStringList{"name 1 Zwei"};
        QTest::newRow("rename refused") << "rename 1" << "ConfigName" << false << three << 0 << QStringList{};
        QTest::newRow("rename offline") << "rename 1" << "offline" << false << three << 0 << QStringList{};
        QTest::newRow("state on") << "state 1" << "" << true << three << 0 << QStringList{"state on"};
        QTest::newRow("state refused") << "state 1" << "ConfigMainSwitchEnable" << false << three << 0
                                       << QStringList{};
        // Saving the user set changes no record, so success here comes without a hub event.
        QTest::newRow("user set save") << "usersave 0" << "" << true << three << 0 << QStringList{};
        QTest::newRow("user set save refused") << "usersave 0" << "UserSetSave" << false << three << 0
                                               << QStringList{};
    }
    void operationsKeepTheModelEqualToTheReader()
    {
        QFETCH(QString, operation);
        QFETCH(QString, refusedFeature);
        QFETCH(bool, result);
        QFETCH(QStringList, names);
        QFETCH(int, current);
        QFETCH(QStringList, hub);

        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig() && model->addNewConfig());
        // Created after the two additions, so their events don't show up in the expected lists.
        HubRecorder recorder(rig.device);
        // The refusal is set up only now, because the additions above need a reader that takes
        // writes. In the offline rows the model pointer outlives the closing, and the operation is
        // called on a model whose device is closed.
        if (refusedFeature == "offline")
            QVERIFY(rig.device->closeDevice(true));
        else if (!refusedFeature.isEmpty())
            rig.sim->setFeatureWriteRefused(refusedFeature.toStdString(), true);
        // Splits at the first space: "switch 2" gives the word "switch" and index 2. For "state"
        // the number acts as on or off, and for "usersave" it is not used.
        const int index = operation.section(' ', 1).toInt();
        const QString op = operation.section(' ', 0, 0);
        bool done = false;
        if (op == "switch")
            done = model->switchOneConfig(index);
        else if (op == "remove")
            done = model->removeOneControlConfig(index);
        else if (op == "rename")
            done = model->renameConfigName(index, "Zwei");
        else if (op == "state")
            done = model->enableSwitchMultiConfig(index != 0);
        else if (op == "usersave")
            done = model->saveMutilConfig();
        QCOMPARE(done, result);
        // These checks run before an offline device is reopened, so they see the records as the
        // refused operation left them, not as a new load would fill them.
        QCOMPARE(mctest::names(*model), names);
        QCOMPARE(model->getCurrentConfigIndex(), current);
        QCOMPARE(recorder.events, hub);
        // Comparing with the reader needs an open device. The model is fetched again after
        // reopening rather than reusing the earlier pointer, and the assignment inside the
        // condition also checks that it isn't null.
        if (refusedFeature == "offline")
            QVERIFY(rig.device->openDevice(true) && (model = rig.device->getMultiCfgManager()));
        QCOMPARE(differenceToReader(*model, *rig.device), QString());
        QVERIFY(rig.device->closeDevice(true));
    }

    void switchMaskSkipsIndicesOutsideTheSlots()
    {
        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig() && model->addNewConfig());
        rig.sim->clearWriteLog();
        LogCapture log;
        QVERIFY(model->startSwitchMultiConfig({0, 1, 33}));
        // Indices 0 and 1 set bits 0 and 1 of the mask, 1 + 2 = 3. Index 33 contributes no bit and
        // is counted as skipped; it doesn't make the whole call fail.
        QCOMPARE(storeWrites(rig.sim), QStringList{"ConfigSwitchEnable=3"});
        QCOMPARE(LogCapture::countContaining(log.take(), "skipped 1 index"), 1);
        std::vector<SMultiCfgInfo> infos;
        model->getAllMultiConfig(infos);
        QVector<double> enabled;
        for (const SMultiCfgInfo& info : infos)
            enabled << info.findParam("cfgSwitchEnable")->number();
        // The model follows the mask that was written: the first two configurations are enabled,
        // the third was not asked for.
        QCOMPARE(enabled, (QVector<double>{1, 1, 0}));
        QVERIFY(rig.device->closeDevice(true));
    }

    void writeParamValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<int>("fault"); // -1 none, else Sim::EFault
        QTest::addColumn<bool>("result");
        // What configuration 1 must hold afterwards: the new value if the write is taken, the
        // earlier one if it fails.
        QTest::addColumn<double>("stored");
        QTest::newRow("float 1.75") << "Gamma" << 1.75 << true << -1 << true << 1.75;
        // 70000 is above 65535; cut to 16 bits it would come back as 70000 - 65536 = 4464.
        QTest::newRow("integer beyond 16 bits") << "LineDebounceTime" << 70000.0 << false << -1 << true << 70000.0;
        // No fault is set for this row; the reader itself turns the value down and the stored 1000
        // stays.
        QTest::newRow("outside the range: status 3") << "ExposureTime" << 1.0 << true << -1 << false << 1000.0;
        QTest::newRow("status 3") << "Gamma" << 1.75 << true << int(Sim::EFault::StatusFailed) << false << 1.0;
        QTest::newRow("never final") << "Gamma" << 1.75 << true << int(Sim::EFault::StatusStuckBusy) << false << 1.0;
    }
    void writeParamValue()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(bool, isFloat);
        QFETCH(int, fault);
        QFETCH(bool, result);
        QFETCH(double, stored);

        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig());
        int64_t now = 0;
        // Replaces real time: a wait merely advances the counter by its milliseconds. The row
        // whose status never becomes final can thus run into its time limit without the test
        // sitting through it.
        rig.device->setBlockClock([&now] { return now; }, [&now](int ms) { now += ms; });
        if (fault >= 0)
            rig.sim->setFault(Sim::EFault(fault), true);
        SMultiCfgParamValue v;
        v.cfgIndex = 1;
        v.paramName = name.toStdString();
        v.value = value;
        v.isFloat = isFloat;
        QCOMPARE(model->writeParamValue(v), result);
        // The fault must be off before the reload, which again needs a working reader. Reloading
        // fills the model from the store, so the comparison below shows that the failed write left
        // the stored value as it was.
        if (fault >= 0) {
            rig.sim->setFault(Sim::EFault(fault), false);
            QVERIFY(model->loadMultiCfgData() == 0);
        }
        QCOMPARE(modelValue(*model, 1, v.paramName), stored);
        QCOMPARE(differenceToReader(*model, *rig.device), QString());
        // Counts simulated milliseconds: the writing gives up within 20 seconds even if the status
        // stays busy.
        QVERIFY(now < 20000);
        // The lambdas refer to the local counter, which is declared after the rig and so is
        // destroyed before it. They are taken out while the counter still exists.
        rig.device->setBlockClock({}, {});
        QVERIFY(rig.device->closeDevice(true));
    }

    void failedReadKeepsTheRecords_data()
    {
        // Either a simulator fault, or -1 when the row supplies the block's bytes instead.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("checksum") << int(Sim::EFault::CrcMismatch) << QByteArray();
        QTest::newRow("length 0") << int(Sim::EFault::LengthZero) << QByteArray();
        QTest::newRow("not JSON") << -1 << QByteArray("{\"SwitchCfgManage\"");
        // Valid JSON, but an array where the model expects an object, so parsing alone doesn't
        // catch it.
        QTest::newRow("top-level array") << -1 << QByteArray("[1]");
    }
    void failedReadKeepsTheRecords()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, block);
        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig());
        QVERIFY(model->isDataLoaded());
        if (fault >= 0)
            rig.sim->setFault(Sim::EFault(fault), true);
        else
            rig.sim->setBlock(Sim::kBlockMultiConfig, TVector<uint8_t>(block.begin(), block.end()));
        model->loadMultiCfgData();
        // The model reports its data as not loaded yet still holds the two records of the last
        // good load. They are not compared with the reader, whose block may by now be the row's
        // broken bytes.
        QVERIFY(!model->isDataLoaded());
        QCOMPARE(model->getMultiConfigTotalNum(), 2);
        QCOMPARE(mctest::names(*model), (QStringList{"Config1", "Config2"}));
        QVERIFY(rig.device->closeDevice(true));
    }

    void traceFileHoldsTheLastDocument()
    {
        QTemporaryDir dir;
        // The trace file is looked up under its bare name in the working directory, so the test
        // moves into a temporary one and remembers where it was.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // Switched on before the device opens, so that the first load and the one after the
        // addition both fall within the traced time.
        CMultiCfgManager::setTraceFileEnabled(true);
        Rig rig;
        auto model = openModel(rig);
        QVERIFY(model->addNewConfig());
        CMultiCfgManager::setTraceFileEnabled(false);
        QFile trace(dir.filePath("MultiData.txt"));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QCOMPARE(trace.readAll(), model->data());
        // Config2 exists only after the addition, so the file holds the later document and not the
        // one from opening.
        QVERIFY(model->data().contains("Config2"));
        QVERIFY(rig.device->closeDevice(true));
        // Must happen before the temporary directory is removed at the end of the scope; some
        // platforms refuse to delete a process's working directory.
        QDir::setCurrent(previous);
    }

    // Device messages through the real device manager.
    void userSetSaveOfAnotherDeviceIsIgnored()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("MC0101", "127.0.0.41");
        const QString b = readers.addGigE("MC0102", "127.0.0.42");
        CRvDevicePtr da = readers.connect(a), db = readers.connect(b);
        QVERIFY(da && db);
        // Both flags start false, so either one turning true is the effect of a save made below.
        da->setConfigSaved(false);
        db->setConfigSaved(false);
        QVERIFY(db->getMultiCfgManager()->saveMutilConfig());
        // The flag follows from a device message that arrives through the event loop, hence the
        // wait. Waiting for this device first gives the check on the other one its meaning: by
        // then the message has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(db->isConfigSaved(), 5000);
        QVERIFY(!da->isConfigSaved());
        QVERIFY(da->getMultiCfgManager()->saveMutilConfig());
        QTRY_VERIFY_WITH_TIMEOUT(da->isConfigSaved(), 5000);
    }

    void restoreUpdateFromAWorkerThread_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("saved user set") << "UserSetRecovery" << "restore" << QStringList{"Config1", "Config2"};
        // The factory set has a single configuration, whatever was saved before.
        QTest::newRow("factory") << "UserSetRecoveryFactory" << "factory" << QStringList{"Config1"};
    }
    void restoreUpdateFromAWorkerThread()
    {
        QFETCH(QString, command);
        QFETCH(QString, event);
        QFETCH(QStringList, names);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("MC0201", "127.0.0.43");
        CRvDevicePtr device = readers.connect(key);
        QVERIFY(device);
        auto model = device->getMultiCfgManager();
        QVERIFY(model->addNewConfig());
        QVERIFY(model->saveMutilConfig());  // the user set keeps two configurations
        QVERIFY(model->addNewConfig());
        QCOMPARE(model->getMultiConfigTotalNum(), 3);
        // The camera's own update stays queued in the stopped polling thread.
        device->stopParamUpdateThread();
        // Runs the command on the simulated camera itself, past the model. The store has changed,
        // while the model still counts three until an update reaches it.
        QVERIFY(readers.camera(key)->executeNode(command.toStdString()));
        QCOMPARE(model->getMultiConfigTotalNum(), 3);

        HubRecorder hub(device);
        // The key says which device the update is for, the name which command caused it.
        auto item = std::make_shared<updateParamItem>();
        item->key = key;
        item->name = command;
        // join only makes sure that the call has returned. The reload and its hub event still come
        // through the GUI thread's event loop, so they are waited for, and the recorder checks the
        // thread they arrive on.
        std::thread worker([item] { CDeviceManager::instance()->on_Device_Param_Update(item); });
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(hub.events, QStringList{event}, 5000);
        QVERIFY(hub.allOnGuiThread);
        QCOMPARE(mctest::names(*model), names);
        QCOMPARE(differenceToReader(*model, *device), QString());
        device->startParamUpdateThread();
    }
};

QTEST_MAIN(TestMultiCfgModel)
#include "tst_model.moc"
