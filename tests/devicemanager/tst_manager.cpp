#include "DevMgrFixture.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "UsableCpus.h"
#include "LogCapture.h"

#include <QRecursiveMutex>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

#include <functional>

using namespace devmgr;

namespace {

struct Seen {
    int code;
    CRvDevicePtr device;
    QString key;
    bool onGuiThread;
    CRvMessagePtr message;
};

using Hook = std::function<void(const CRvMessagePtr&)>;

// Records every message from any thread; an optional hook runs inside update.
class Recorder : public CObserver {
public:
    Recorder() : CObserver(QStringLiteral("Recorder")) {}

    void update(CRvMessagePtr message) override
    {
        {
            // Held during the call, so a cleared hook is not running on another thread.
            QMutexLocker locker(&m_hookLock);
            if (m_hook)
                m_hook(message);
        }
        Seen s{int(message->getType()), message->getDevice(),
               message->getDevice() ? message->getDevice()->getCameraKey() : QString(),
               QThread::currentThread() == qApp->thread(), message};
        QMutexLocker locker(&m_lock);
        m_seen.append(s);
    }
    QList<Seen> seen()
    {
        QMutexLocker locker(&m_lock);
        return m_seen;
    }
    QList<int> codes()
    {
        QList<int> c;
        for (const Seen& s : seen())
            c << s.code;
        return c;
    }
    // Codes of the messages of one key, in order.
    QList<int> codesOf(const QString& key)
    {
        QList<int> c;
        for (const Seen& s : seen())
            if (s.key == key)
                c << s.code;
        return c;
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_seen.clear();
    }

    void setHook(Hook hook)
    {
        QMutexLocker locker(&m_hookLock);
        m_hook = std::move(hook);
    }

    // Clears the hook when the test function ends, also through a failed check:
    // the hook refers to that function's locals.
    class ScopedHook {
    public:
        ScopedHook(Recorder& recorder, Hook hook) : m_recorder(recorder) { recorder.setHook(std::move(hook)); }
        ~ScopedHook() { m_recorder.setHook(nullptr); }

    private:
        Recorder& m_recorder;
    };

private:
    QRecursiveMutex m_hookLock; // the hook may cause messages on its own thread
    Hook m_hook;
    QMutex m_lock;
    QList<Seen> m_seen;
};

} // namespace

class TestManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void emptyPass();
    void sameAndReplacedDevices();
    void observerCallsManagerInUpdate();
    void routingByKey();
    void cameraEventsBecomeMessages();
    void eventsAtChannelOpenReachTheHost();
    void streamStartMeetingACloseEndsClosed();
    void resultOfDroppedDeviceIsDropped();
    void connectAllThreeReaders();
    void disconnectAll_data();
    void disconnectAll();
    void connectAllWhileRunningChangesTag();
    void connectAllOpensTheMapsDevice();
    void disconnectAllBounded();
    void disconnectAllClosesSideBySide();
    void disconnectAllClosesAReaderConnectedMeanwhile();
    void connectAllOpensNothingOnceQuitting();
    void connectOutcomeAfterACloseSetsNothingUp_data();
    void connectOutcomeAfterACloseSetsNothingUp();
    void playDeviceState();

private:
    // Asks for a pass and waits for its message 0.
    void pass();

    ScratchConfig m_cfg;
    Recorder m_rec;
    CDeviceManager* m_mgr = nullptr;
};

void TestManager::initTestCase()
{
    resetSimulator();
    CDiscoveryDevicesThread* discovery = CDiscoveryDevicesThread::instance();
    discovery->setConfiguration(m_cfg.config.get());
    discovery->setPollInterval(2);
    CDisconnectAllThread::instance()->setWaitTiming(5, 5000);

    m_mgr = CDeviceManager::instance();
    QCOMPARE(CDeviceManager::instance(), m_mgr);
    m_mgr->attach(&m_rec);
    // The first pass runs without a request.
    QTRY_VERIFY(m_rec.codes().contains(0));
}

void TestManager::init()
{
    // Every test starts from an empty map.
    Sim::CSimulator::instance().clear();
    pass();
    QCOMPARE(m_mgr->getDeviceCount(), 0);
    m_rec.clear();
}

void TestManager::cleanupTestCase()
{
    m_rec.setHook(nullptr);
    m_mgr->detach(&m_rec);
}

void TestManager::pass()
{
    const int before = m_rec.codes().count(0);
    m_mgr->refreshDevices();
    QTRY_COMPARE(m_rec.codes().count(0), before + 1);
}

void TestManager::emptyPass()
{
    addReader("E1", "127.0.0.21");
    pass();
    QCOMPARE(m_mgr->getDeviceCount(), 1);
    m_rec.clear();

    Sim::CSimulator::instance().clear();
    pass();
    // Devices that vanished leave without a message of their own.
    QCOMPARE(m_rec.codes(), QList<int>{0});
    QVERIFY(!m_rec.seen().first().device);
    QCOMPARE(m_mgr->getDeviceCount(), 0);
    QVERIFY(m_mgr->getDeviceMap().isEmpty());
}

void TestManager::sameAndReplacedDevices()
{
    addReader("A1", "127.0.0.31");
    addReader("B1", "127.0.0.32");
    pass();
    QCOMPARE(m_mgr->getDeviceMap().keys(), (QStringList{"GEV:A1", "GEV:B1"}));
    const CRvDevicePtr a = m_mgr->getDevice("GEV:A1");
    const CRvDevicePtr b = m_mgr->getDevice("GEV:B1");
    QVERIFY(a && b);
    QCOMPARE(a->getCameraKey(), QString("GEV:A1"));
    QVERIFY(!m_mgr->getDevice("GEV:C1"));

    // Same SDK camera object: the same device object, only message 0.
    m_rec.clear();
    pass();
    QCOMPARE(m_rec.codes(), QList<int>{0});
    QCOMPARE(m_mgr->getDevice("GEV:A1"), a);
    QCOMPARE(m_mgr->getDevice("GEV:B1"), b);

    // Another SDK camera object: 5 then 6 for the old device, then 0; a new device.
    m_rec.clear();
    QVERIFY(Sim::CSimulator::instance().replaceCamera("GEV:B1"));
    pass();
    const QList<Seen> seen = m_rec.seen();
    QCOMPARE(m_rec.codes(), (QList<int>{5, 6, 0}));
    QCOMPARE(seen.at(0).device, b);
    QCOMPARE(seen.at(1).device, b);
    const CRvDevicePtr b2 = m_mgr->getDevice("GEV:B1");
    QVERIFY(b2 && b2 != b);
    QCOMPARE(b2->getInternalCamera(), CInternalSystem::getInstance().getCameraPtr("GEV:B1"));
    QCOMPARE(m_mgr->getDevice("GEV:A1"), a);
}

void TestManager::observerCallsManagerInUpdate()
{
    addReader("O1", "127.0.0.41");
    pass();
    QVERIFY(m_mgr->getDevice("GEV:O1"));
    m_rec.clear();

    // Messages 5 and 6 of a replaced device reach an observer that asks the manager.
    QList<int> counts;
    QList<bool> present;
    Recorder::ScopedHook hook(m_rec, [this, &counts, &present](const CRvMessagePtr& m) {
        counts << m_mgr->getDeviceCount();
        present << bool(m_mgr->getDevice("GEV:O1"));
        m_mgr->getDeviceMap();
        m_mgr->getConnectedDeviceCount();
    });
    QVERIFY(Sim::CSimulator::instance().replaceCamera("GEV:O1"));
    pass();
    m_rec.setHook(nullptr);
    QCOMPARE(m_rec.codes(), (QList<int>{5, 6, 0}));
    // The map is already rebuilt when the messages go out.
    QCOMPARE(counts, (QList<int>{1, 1, 1}));
    QCOMPARE(present, (QList<bool>{true, true, true}));
}

void TestManager::routingByKey()
{
    addReader("R1", "127.0.0.51");
    addReader("R2", "127.0.0.52");
    pass();
    const CRvDevicePtr r1 = m_mgr->getDevice("GEV:R1");
    const CRvDevicePtr r2 = m_mgr->getDevice("GEV:R2");
    QVERIFY(r1 && r2);
    m_rec.clear();

    // Keyed signals find their device by the key they carry, not by the sender.
    SStreamArg streamArg{};
    streamArg.eventId = 5;
    emit r1->device_stream_event(streamArg, "GEV:R2");
    TMsgEventArg msgArg;
    msgArg.data = R"({"evtID":4,"evtName":"N","evtContent":{"k":"v"}})";
    emit r2->device_msg_channel(msgArg, "GEV:R1");
    auto result = std::make_shared<SAlgorithmResult>();
    result->totalCount = 3;
    emit r1->signalAlgorithmResultsReceived(result, "GEV:R1");
    auto item = std::make_shared<updateParamItem>();
    item->key = "GEV:R2";
    item->name = "ExposureTime";
    emit r1->device_param_update(item);
    // Keys not in the map: no message.
    emit r1->device_stream_event(streamArg, "GEV:XX");
    emit r1->signalAlgorithmResultsReceived(result, QString());
    // Status with an empty device pointer: no message.
    emit r1->device_status_changed(EN_MSG_STREAM_STARTED, CRvDevicePtr());
    emit r1->device_status_changed(EN_MSG_STREAM_STARTED, r1);

    const QList<Seen> seen = m_rec.seen();
    QCOMPARE(m_rec.codes(), (QList<int>{12, 11, 15, 10, 7}));
    QCOMPARE(seen.at(0).device, r2);
    QCOMPARE(seen.at(0).message->getStreamArg().eventId, 5);
    QCOMPARE(seen.at(1).device, r1);
    SMsgChannelEvent event;
    QVERIFY(seen.at(1).message->parseMsgChannelEvent(event));
    QCOMPARE(event.evtID, 4);
    QCOMPARE(event.evtContent.value("k"), QString("v"));
    QCOMPARE(seen.at(2).message->getAlgResult(), result);
    QCOMPARE(seen.at(3).device, r2);
    QCOMPARE(seen.at(3).message->getParamItem(), item);
    QCOMPARE(seen.at(4).device, r1);

    // A refused write reaches the observers queued, with name and text.
    SParamWRErrArg error{"ExposureTime", "Set parameter failed!"};
    emit r2->device_param_wrerr_event(error, r2);
    QCOMPARE(m_rec.codes().size(), 5);
    QTRY_COMPARE(m_rec.codes().size(), 6);
    QCOMPARE(m_rec.seen().at(5).code, 16);
    QCOMPARE(m_rec.seen().at(5).message->getFeatureName(), QString("ExposureTime"));
    QCOMPARE(m_rec.seen().at(5).message->getErrorText(), QString("Set parameter failed!"));
}

void TestManager::cameraEventsBecomeMessages()
{
    Sim::CSimulatedCameraPtr sim = addReader("M1", "127.0.0.61");
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:M1");
    QVERIFY(device);
    QVERIFY(device->openDevice(true));
    QTRY_VERIFY(m_rec.codesOf("GEV:M1").contains(2));
    m_rec.clear();

    // From the camera's message channel, through the SDK's event thread, to the GUI thread.
    sim->pushMessageChannelEvent(7, R"({"evtID":7,"evtTime":"t","evtName":"TuneModel","evtContent":{"step":2.5}})");
    QTRY_VERIFY(m_rec.codes().contains(11));
    Seen channel;
    for (const Seen& s : m_rec.seen())
        if (s.code == 11)
            channel = s;
    QCOMPARE(channel.device, device);
    QVERIFY(channel.onGuiThread);
    SMsgChannelEvent event;
    QVERIFY(channel.message->parseMsgChannelEvent(event));
    QCOMPARE(event.evtName, QString("TuneModel"));
    QCOMPARE(event.evtContent.value("step"), QString("2"));

    // A value changed by another client comes back as a parameter update.
    QVERIFY(sim->setValueFromOtherClient("ExposureTime", "2345"));
    auto exposureUpdate = [this] {
        const QList<Seen> seen = m_rec.seen();
        return std::any_of(seen.begin(), seen.end(), [](const Seen& s) {
            return s.code == 10 && s.message->getParamItem() && s.message->getParamItem()->name == "ExposureTime";
        });
    };
    QTRY_VERIFY(exposureUpdate());

    // A refused write of the camera: message 16 with the camera's reason.
    sim->setFeatureWriteRefused("ExposureTime", true, 0x10201);
    QVERIFY(!device->setParamDoubleValue("ExposureTime", 1500.0));
    QTRY_VERIFY(m_rec.codes().contains(16));
    for (const Seen& s : m_rec.seen())
        if (s.code == 16) {
            QCOMPARE(s.message->getFeatureName(), QString("ExposureTime"));
            QCOMPARE(s.message->getErrorText(), QString("MotionDetect is in progress, operation failed!"));
        }
    QVERIFY(device->closeDevice(true));
}

void TestManager::eventsAtChannelOpenReachTheHost()
{
    // The reader announces its peers the moment the channel opens, and every read of the
    // connect is slow: the host must listen before it opens the channel.
    Sim::CSimulatedCameraPtr sim = addReader("P1", "127.0.0.64");
    sim->connectPeer(Sim::SPeer{2, "127.0.41.1", 502});
    sim->setPeerAnnounceDelayMs(0);
    sim->setReadDelayMs(2);
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:P1");
    QVERIFY(device);
    m_rec.clear();
    QVERIFY(device->openDevice(true));
    sim->setReadDelayMs(0);
    QVERIFY(sim->messageChannelOpen());
    auto announced = [this] {
        int count = 0;
        for (const Seen& s : m_rec.seen())
            count += s.code == 11 ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(announced(), 1);
    for (const Seen& s : m_rec.seen())
        if (s.code == 11) {
            QCOMPARE(s.device, device);
            SMsgChannelEvent event;
            QVERIFY(s.message->parseMsgChannelEvent(event));
            QCOMPARE(event.evtContent.value("actionID"), QStringLiteral("0"));
            QCOMPARE(event.evtContent.value("IP"), QStringLiteral("127.0.41.1"));
        }
    QVERIFY(device->closeDevice(true));
}

void TestManager::streamStartMeetingACloseEndsClosed()
{
    // The GUI starts a stream while another thread closes the reader: whichever
    // comes first, the reader ends closed with no stream left running.
    addReader("S1", "127.0.0.66");
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:S1");
    QVERIFY(device);
    for (int round = 0; round < 6; ++round) {
        QVERIFY(device->openDevice(true));
        QTRY_VERIFY(device->isConnected());
        std::atomic<bool> go{false};
        std::thread closer([&] {
            while (!go.load())
                std::this_thread::yield();
            device->closeDevice(true);
        });
        go = true;
        device->startStream();
        closer.join();
        QTRY_VERIFY(!device->isConnected());
        QVERIFY2(!device->isStreamOpened(), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!device->isClosing());
    }
}

void TestManager::resultOfDroppedDeviceIsDropped()
{
    addReader("D1", "127.0.0.71");
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:D1");
    QVERIFY(device);
    QVERIFY(Sim::CSimulator::instance().removeCamera("GEV:D1"));
    pass();
    QVERIFY(!m_mgr->getDevice("GEV:D1"));
    m_rec.clear();

    emit device->signalAlgorithmResultsReceived(std::make_shared<SAlgorithmResult>(), "GEV:D1");
    emit device->device_status_changed(EN_MSG_STREAM_STARTED, device);
    m_mgr->on_Result_Msg_Receive(std::make_shared<SAlgorithmResult>(), "GEV:D1");
    QCoreApplication::processEvents();
    QVERIFY(m_rec.codes().isEmpty());

    // A device held elsewhere still reports refused writes.
    emit device->device_param_wrerr_event(SParamWRErrArg{"Gain", "x"}, device);
    QTRY_COMPARE(m_rec.codes(), QList<int>{16});
}

void TestManager::connectAllThreeReaders()
{
    addReader("C1", "127.0.0.81");
    addReader("C2", "127.0.0.82", "SimReader-G1.json");
    addReader("C3", "127.0.0.83");
    pass();
    QCOMPARE(m_mgr->getDeviceCount(), 3);
    QCOMPARE(m_mgr->getAccessibleDeviceCount(), 3);
    m_rec.clear();

    QSignalSpy begin(m_mgr, &CDeviceManager::connectAllBegin);
    QSignalSpy device(m_mgr, &CDeviceManager::connectDeviceFinished);
    QSignalSpy finished(m_mgr, &CDeviceManager::connectAllFinished);
    m_mgr->connectAll(11);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 11);
    QCOMPARE(begin.count(), 1);
    QCOMPARE(device.count(), 3);
    QStringList order;
    for (const QList<QVariant>& args : device) {
        QVERIFY(args.at(1).toBool());
        order << args.at(0).value<CRvDevicePtr>()->getCameraKey();
    }
    // Key order.
    QCOMPARE(order, (QStringList{"GEV:C1", "GEV:C2", "GEV:C3"}));
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 3);
    QCOMPARE(m_mgr->playDeviceKey(), m_mgr->getDevice("GEV:C3")->getDeviceTag());

    for (const QString& key : order) {
        QTRY_COMPARE(m_rec.codesOf(key), (QList<int>{1, 2}));
        // Message 1 of a synchronous open is sent on the opening thread.
        for (const Seen& s : m_rec.seen())
            if (s.key == key)
                QCOMPARE(s.onGuiThread, s.code != 1);
    }

    // A second run leaves connected devices alone.
    m_rec.clear();
    m_mgr->connectAll(12);
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(0).toInt(), 12);
    QCOMPARE(device.count(), 3);

    for (const CRvDevicePtr& d : m_mgr->getDeviceMap())
        QVERIFY(d->closeDevice(true));
}

void TestManager::disconnectAll_data()
{
    QTest::addColumn<bool>("noThread");
    QTest::newRow("on its thread") << false;
    // A stack size below the least a thread takes: its start is refused, the closes run on
    // the caller.
    QTest::newRow("no thread to be had") << true;
}

void TestManager::disconnectAll()
{
    QFETCH(bool, noThread);
    addReader("X1", "127.0.0.91");
    addReader("X2", "127.0.0.92");
    addReader("X3", "127.0.0.93");
    pass();
    QSignalSpy connected(m_mgr, &CDeviceManager::connectAllFinished);
    m_mgr->connectAll(1);
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 3);
    QVERIFY(!m_mgr->playDeviceKey().isEmpty());
    QTRY_COMPARE(m_rec.codesOf("GEV:X3"), (QList<int>{1, 2}));
    m_rec.clear();

    QSignalSpy begin(m_mgr, &CDeviceManager::closeAllBegin);
    QSignalSpy finished(m_mgr, &CDeviceManager::closeAllFinished);
    CDisconnectAllThread* thread = CDisconnectAllThread::instance();
    thread->setStackSize(noThread ? 1 : 0);
    m_mgr->disconnectAll(21);
    thread->setStackSize(0);
    QCOMPARE(finished.count() == 1, noThread);  // done before the call returned
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(begin.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 21);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 0);
    QVERIFY(m_mgr->playDeviceKey().isEmpty());
    // Close begun, then disconnected (an access-permission change may come at any
    // point: the permission poll runs on its own thread until the close stops it).
    for (const QString& key : {"GEV:X1", "GEV:X2", "GEV:X3"}) {
        QTRY_VERIFY(m_rec.codesOf(key).contains(5));
        QList<int> codes = m_rec.codesOf(key);
        codes.removeAll(int(EN_MSG_ACCESS_CHANGED));
        QCOMPARE(codes.mid(0, 2), (QList<int>{4, 5}));
    }
}

void TestManager::connectAllWhileRunningChangesTag()
{
    addReader("T1", "127.0.0.101");
    addReader("T2", "127.0.0.102");
    pass();
    QSignalSpy begin(m_mgr, &CDeviceManager::connectAllBegin);
    QSignalSpy finished(m_mgr, &CDeviceManager::connectAllFinished);
    // Message 1 of the first open comes on the connect-all thread while it runs.
    bool asked = false;
    Recorder::ScopedHook hook(m_rec, [this, &asked](const CRvMessagePtr& m) {
        if (m->getType() == EN_MSG_OPEN_BEGIN && !asked) {
            asked = true;
            m_mgr->connectAll(99);
        }
    });
    m_mgr->connectAll(5);
    QTRY_COMPARE(finished.count(), 1);
    m_rec.setHook(nullptr);
    QVERIFY(asked);
    QCOMPARE(finished.at(0).at(0).toInt(), 99);
    // The start while running did not run a second pass.
    QTest::qWait(50);
    QCOMPARE(begin.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 2);
    for (const CRvDevicePtr& d : m_mgr->getDeviceMap())
        QVERIFY(d->closeDevice(true));
}

// A discovery pass replaces a reader's device while "Connect all" runs: the device
// the map holds when its turn comes is the one opened (the replaced one is no longer
// heard by the window, so opening it looked like a click that did nothing).
void TestManager::connectAllOpensTheMapsDevice()
{
    addReader("R1", "127.0.0.121");
    addReader("R2", "127.0.0.122");
    pass();
    const CRvDevicePtr old = m_mgr->getDevice("GEV:R2");
    QVERIFY(old);
    QSignalSpy finished(m_mgr, &CDeviceManager::connectAllFinished);
    std::atomic<bool> replaced{false};
    Recorder::ScopedHook hook(m_rec, [this, &replaced, old](const CRvMessagePtr& m) {
        if (m->getType() != EN_MSG_OPEN_BEGIN || replaced.exchange(true))
            return;
        // On the connect-all thread, while it opens R1: a pass replaces R2's device
        // (the GUI thread updates the map before it tells the observers).
        Sim::CSimulator::instance().replaceCamera("GEV:R2");
        m_mgr->refreshDevices();
        QElapsedTimer t;
        t.start();
        while (m_mgr->getDevice("GEV:R2") == old && t.elapsed() < 20000)
            QThread::msleep(5);
    });
    m_mgr->connectAll(7);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    m_rec.setHook(nullptr);
    QVERIFY(replaced);
    const CRvDevicePtr now = m_mgr->getDevice("GEV:R2");
    QVERIFY(now && now != old);
    QVERIFY(now->isConnected());
    QVERIFY(!old->isConnected());
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 2);
    for (const CRvDevicePtr& d : m_mgr->getDeviceMap())
        QVERIFY(d->closeDevice(true));
}

void TestManager::disconnectAllBounded()
{
    addReader("Y1", "127.0.0.111");
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:Y1");
    QVERIFY(device && device->openDevice(true));

    // Another client takes the camera again as soon as the close has disconnected it.
    QObject context;
    connect(device.get(), &CRvDevice::device_status_changed, &context,
            [device](EN_MESSAGE_TYPE code, CRvDevicePtr) {
                if (code == EN_MSG_DISCONNECTED)
                    device->getCamera()->connect(eAccessControl);
            },
            Qt::DirectConnection);
    CDisconnectAllThread::instance()->setWaitTiming(5, 100);
    QSignalSpy finished(m_mgr, &CDeviceManager::closeAllFinished);
    m_mgr->disconnectAll(3);
    // The wait ends at its bound and the end is signalled anyway.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 3);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 1);
    CDisconnectAllThread::instance()->setWaitTiming(5, 5000);
    context.disconnect();
    device->getCamera()->disconnect();
}

// A reader whose connect ends while "Disconnect all" closes the others (a connect
// under way when the program quits) is closed too, not waited for until the bound.
void TestManager::disconnectAllClosesAReaderConnectedMeanwhile()
{
    addReader("W1", "127.0.0.141");
    addReader("W2", "127.0.0.142");
    pass();
    const CRvDevicePtr first = m_mgr->getDevice("GEV:W1");
    const CRvDevicePtr second = m_mgr->getDevice("GEV:W2");
    QVERIFY(first && second && first->openDevice(true));
    QObject context;
    std::atomic<bool> opened{false};
    connect(first.get(), &CRvDevice::device_status_changed, &context,
            [second, &opened](EN_MESSAGE_TYPE code, CRvDevicePtr) {
                if (code == EN_MSG_CLOSE_BEGIN && !opened.exchange(true))
                    second->openDevice(true);
            },
            Qt::DirectConnection);
    CDisconnectAllThread::instance()->setWaitTiming(5, 5000);
    QSignalSpy finished(m_mgr, &CDeviceManager::closeAllFinished);
    m_mgr->disconnectAll(4);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    context.disconnect();
    QVERIFY(opened);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 0);
    QVERIFY(!second->isConnected());
}

// "Connect all" under way when the program quits opens no further reader, and the
// open under way is not set up.
void TestManager::connectAllOpensNothingOnceQuitting()
{
    addReader("V1", "127.0.0.151");
    addReader("V2", "127.0.0.152");
    pass();
    // The quit comes as the first reader's open begins.
    Recorder::ScopedHook hook(m_rec, [](const CRvMessagePtr& m) {
        if (m->getType() == EN_MSG_OPEN_BEGIN)
            CDeviceManager::setQuitting(true);
    });
    QSignalSpy finished(m_mgr, &CDeviceManager::connectAllFinished);
    m_mgr->connectAll(6);
    QTRY_COMPARE(finished.count(), 1);
    m_rec.setHook(nullptr);
    CDeviceManager::setQuitting(false);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 0);
    for (const CRvDevicePtr& d : m_mgr->getDeviceMap())
        QVERIFY(!d->isConnecting());
}

// A connect's outcome comes queued to the device's thread: when a close ran in between
// (the program's closing took the reader as connected) or the program quits meanwhile,
// nothing is set up and the reader is asked nothing (it was: features read, the message
// channel opened and the polling threads started on a closed reader).
void TestManager::connectOutcomeAfterACloseSetsNothingUp_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed meanwhile") << true;
    QTest::newRow("quitting") << false;
}

void TestManager::connectOutcomeAfterACloseSetsNothingUp()
{
    QFETCH(bool, closed);
    const Sim::CSimulatedCameraPtr sim = addReader("U1", "127.0.0.161");
    pass();
    const CRvDevicePtr device = m_mgr->getDevice("GEV:U1");
    QVERIFY(device && sim);
    LogCapture log;
    device->openDevice(false);
    // The connect thread connects; its outcome waits in this thread's queue meanwhile.
    QElapsedTimer waited;
    waited.start();
    while (!sim->isConnected() && waited.elapsed() < 20000)
        QThread::msleep(1);
    QVERIFY(sim->isConnected());
    if (closed) {
        // Refused while the connect thread is still ending.
        while (!device->closeDevice(true) && waited.elapsed() < 20000)
            QThread::msleep(1);
        QVERIFY(!sim->isConnected());
    } else {
        CDeviceManager::setQuitting(true);
    }
    sim->clearWriteLog();
    log.take();
    QTRY_VERIFY(!device->isConnecting());
    CDeviceManager::setQuitting(false);
    QVERIFY(!device->isConnected());
    QVERIFY(!sim->isConnected());
    QCOMPARE(int(sim->writeLog().size()), 0);
    const QStringList lines = log.take();
    QVERIFY2(lines.filter(QRegularExpression("get camera|open message channel|UpdateThread run begin")).isEmpty(),
             qPrintable(lines.join('\n')));
}

// The readers close together, as many at once as the process has CPUs (here up to
// three): each close, held at its start until the others have begun too, does not
// keep the next one waiting.
void TestManager::disconnectAllClosesSideBySide()
{
    for (int i = 1; i <= 3; ++i)
        addReader(QStringLiteral("Z%1").arg(i).toLatin1().constData(), QStringLiteral("127.0.0.13%1").arg(i).toLatin1().constData());
    pass();
    QSignalSpy connected(m_mgr, &CDeviceManager::connectAllFinished);
    m_mgr->connectAll(1);
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 3);

    const int together = std::min(3, tavrin::usableCpuCount());
    std::atomic<int> begun{0};
    std::atomic<bool> heldUp{false};
    QMutex lock;
    QSet<Qt::HANDLE> threads;
    QObject context;
    for (const CRvDevicePtr& device : m_mgr->getDeviceMap())
        connect(device.get(), &CRvDevice::device_status_changed, &context,
                [&](EN_MESSAGE_TYPE code, CRvDevicePtr) {
                    if (code != EN_MSG_CLOSE_BEGIN)
                        return;
                    {
                        QMutexLocker l(&lock);
                        threads.insert(QThread::currentThreadId());
                    }
                    ++begun;
                    // Bounded: closed one after another, the others never begin meanwhile.
                    QElapsedTimer waited;
                    waited.start();
                    while (begun.load() < together) {
                        if (waited.elapsed() > 3000) {
                            heldUp = true;
                            break;
                        }
                        QThread::msleep(2);
                    }
                },
                Qt::DirectConnection);
    QSignalSpy finished(m_mgr, &CDeviceManager::closeAllFinished);
    m_mgr->disconnectAll(4);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    context.disconnect();
    QCOMPARE(m_mgr->getConnectedDeviceCount(), 0);
    QCOMPARE(begun.load(), 3);
    QVERIFY2(!heldUp, "a close waited for the one before it");
    QCOMPARE(threads.size(), together);
}

void TestManager::playDeviceState()
{
    const QString savedKey = m_mgr->playDeviceKey();
    const int savedState = m_mgr->playState();
    m_mgr->setPlayDeviceKey("cam-1");
    m_mgr->setPlayState("cam-1", 0);
    QVERIFY(m_mgr->isPlayDevice("cam-1"));
    QVERIFY(!m_mgr->isPlaying("cam-1"));
    // The flag is set whatever key is given; the key is cleared whatever key is given.
    m_mgr->setPlayState("any", 1);
    QVERIFY(m_mgr->isPlaying("cam-1"));
    QVERIFY(!m_mgr->isPlaying("cam-2"));
    m_mgr->clearPlayDeviceKey("cam-2");
    QVERIFY(!m_mgr->isPlayDevice("cam-1"));
    QVERIFY(m_mgr->playDeviceKey().isEmpty());
    QCOMPARE(m_mgr->playState(), 1);
    m_mgr->setPlayDeviceKey(savedKey);
    m_mgr->setPlayState(savedKey, savedState);
}

QTEST_MAIN(TestManager)
#include "tst_manager.moc"
