/*
 * Checks the events a connected camera sends to its subscribers: connection changes, parameter
 * updates and message channel texts. init() connects camera E1 and opens its message channel,
 * without which parameter updates don't arrive. A test subscribes a Receiver, causes a change
 * through the SDK or the simulator, calls flushEvents() and compares what was collected. Callbacks
 * run on a thread other than the test's, so the collected lists are guarded by a mutex. Each
 * Receiver is declared before the manager or subscription that calls it and so is destroyed after
 * it.
 */
#include "SimFixture.h"

#include <mutex>
#include <thread>

using namespace simtest;

namespace {

// Collects what the callbacks deliver. The callbacks write the lists under the lock from another
// thread; a test that reads a list while events may still arrive must take the lock or use
// takeParams() or peekParams().
struct Receiver {
    std::mutex lock;
    QStringList params;
    QList<int> states;
    QStringList messages;
    QList<std::thread::id> threads;
    // This pointer and the flag below are read in onConnect() without the lock, so they must be
    // set before subscribing and left alone afterwards.
    CInternalEventManager* manager = nullptr;
    bool unsubscribeWhenOffline = false;

    // Records the state first and lets go of the lock before calling the manager, so unsubscribing
    // from inside the callback never happens with the lock held. State 0 is the report that the
    // camera went offline.
    void onConnect(const SConnectArg& arg)
    {
        {
            std::lock_guard<std::mutex> l(lock);
            states << arg.state;
            threads << std::this_thread::get_id();
        }
        if (arg.state == 0 && unsubscribeWhenOffline && manager) {
            // Unsubscribing works with a newly built delegate: it is matched by object and method,
            // so the one used to subscribe need not be kept.
            manager->unsubscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, this));
            manager->unsubscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, this));
        }
    }
    void onParam(const SParamUpdataArg& arg)
    {
        std::lock_guard<std::mutex> l(lock);
        // One event can carry several names; they are put into one flat list in the order they
        // came.
        for (const auto& n : arg.paramNames)
            params << QString::fromStdString(n);
        threads << std::this_thread::get_id();
    }
    void onOtherParam(const SParamUpdataArg& arg)
    {
        std::lock_guard<std::mutex> l(lock);
        // The prefix shows which of the two callbacks ran when both could have received the same
        // name.
        params << "other:" + QString::fromStdString(arg.paramNames.at(0));
    }
    void onMsg(const SMsgChannelArg& arg)
    {
        std::lock_guard<std::mutex> l(lock);
        // The length comes with the event, so the text is not assumed to end in zero.
        messages << QString::fromUtf8(reinterpret_cast<const char*>(arg.data), int(arg.dataLen));
        threads << std::this_thread::get_id();
    }
    // Empties the list, so the next comparison sees only what arrived since. peekParams() leaves
    // it as it is, for conditions that are polled.
    QStringList takeParams()
    {
        std::lock_guard<std::mutex> l(lock);
        QStringList p = params;
        params.clear();
        return p;
    }
    QStringList peekParams()
    {
        std::lock_guard<std::mutex> l(lock);
        return params;
    }
};

} // namespace

// sim is the device's side, while cam, internal and host.a are the client's views of that same
// device. When the camera is replaced, all four have to be fetched again, as
// commandsRunForAWhile() does.
class TestEvents : public QObject {
    Q_OBJECT

    Sim::CSimulatedCameraPtr sim;
    ICameraPtr cam;
    CInternalCameraPtr internal;
    Host host;

private slots:
    void init()
    {
        resetSimulator(20);
        sim = addCamera("E1", "SimReader-G3.json", eInterfaceGigE, "127.0.23.1");
        QVERIFY(sim);
        cam = discoverByKey("E1");
        QVERIFY(cam->connect(eAccessControl));
        internal = cam->getInternalCamera();
        host.a = CInternalAssistant::getInstance(internal);
        // Comes after connecting and through the register, as the host program's own step. The
        // tests below that expect updates rely on the channel being open.
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 1));
    }

    // Makes one change through this client and one through another. Both must be reported, in the
    // order in which they were made.
    void parameterUpdatesOnSdkThread()
    {
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(CInternalParameterNode(internal, "ExposureTime").setFloatValue(1500));
        QVERIFY(sim->setValueFromOtherClient("WorkMode", "Preview"));
        QVERIFY(flushEvents());
        QCOMPARE(r.takeParams(), (QStringList{"ExposureTime", "WorkMode"}));
        std::lock_guard<std::mutex> l(r.lock);
        // Without this check the loop below would pass even if no callback had run.
        QVERIFY(!r.threads.isEmpty());
        for (const auto& t : r.threads)
            QVERIFY(t != std::this_thread::get_id());
    }

    void updatesNeedTheMessageChannel()
    {
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        // The write that follows still succeeds; only its event must be missing, because the
        // channel is closed.
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 0));
        QVERIFY(CInternalParameterNode(internal, "ExposureTime").setFloatValue(1600));
        QVERIFY(flushEvents());
        QVERIFY(r.takeParams().isEmpty());
    }

    // Each row pairs a command with the register that reads 1 while it runs and 0 otherwise, and
    // with the names reported at its end. A value the command changes comes first and the
    // command's own name last, so AutoTune ends with ExposureTime, then AutoTune.
    void commandsRunForAWhile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qulonglong>("reg");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("AutoTune") << "AutoTune" << qulonglong(0x4E05DA24) << QStringList{"ExposureTime", "AutoTune"};
        QTest::newRow("AutoLight") << "AutoLight" << qulonglong(0x4E05DA1C) << QStringList{"ExposureTime", "AutoLight"};
        QTest::newRow("AutoFocus") << "AutoFocus" << qulonglong(0x4E05C464) << QStringList{"AutoFocus"};
        QTest::newRow("CodeTrain") << "CodeTrain" << qulonglong(0x4E05DA20) << QStringList{"BarCodeSymbology", "CodeTrain"};
        QTest::newRow("FocusDepthClick") << "FocusDepthClick" << qulonglong(0xCE05DBF8) << QStringList{"FocusDepthClick"};
        QTest::newRow("FocusCaliBrat") << "FocusCaliBrat" << qulonglong(0xCE05DBF4) << QStringList{"FocusCaliBrat"};
        QTest::newRow("AddCodeTrain") << "AddCodeTrain" << qulonglong(0x4E05DA40) << QStringList{"AddCodeTrain"};
    }
    // Runs the command twice: first with a long duration, to see the register at 1, a second start
    // refused and no name reported yet; then on a replaced camera with a short duration, to see it
    // finish.
    void commandsRunForAWhile()
    {
        QFETCH(QString, command);
        QFETCH(qulonglong, reg);
        QFETCH(QStringList, names);
        sim->setCommandDurationMs(10000); // long enough to look at the running state
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        uint32_t running = 0;
        QVERIFY(host.readReg(reg, running));
        QCOMPARE(running, 0u);
        QVERIFY(CCmdNode(cam, command.toLatin1().constData()).execute());
        QVERIFY(host.readReg(reg, running));
        QCOMPARE(running, 1u);
        QVERIFY(!CCmdNode(cam, command.toLatin1().constData()).execute()); // already running
        QVERIFY(flushEvents());
        QVERIFY(r.peekParams().isEmpty());
        // Finish quickly: a new duration applies to commands started later, so run it again.
        Sim::CSimulator::instance().replaceCamera("E1");
        sim = Sim::CSimulator::instance().camera("E1");
        sim->setCommandDurationMs(20);
        cam = discoverByKey("E1");
        QVERIFY(cam->connect(eAccessControl));
        internal = cam->getInternalCamera();
        host.a = CInternalAssistant::getInstance(internal);
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 1));
        // The first manager belongs to the old internal camera, so the replacement needs its own
        // subscription. Both deliver to the same Receiver, whose list is still empty at this
        // point.
        CInternalEventManager manager2(internal);
        QVERIFY(manager2.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(CCmdNode(cam, command.toLatin1().constData()).execute());
        // A search takes seconds in sanitized builds; an "AutoTune" still running after one
        // score interval announces itself first.
        const auto endsWithNames = [&] {
            // Compares only the tail. With got = {AutoTune, ExposureTime, AutoTune} and two
            // expected names, mid(1) gives {ExposureTime, AutoTune}, which matches. The size test
            // comes first so that the start index can't be negative.
            const QStringList got = r.peekParams();
            return got.size() >= names.size() && got.mid(got.size() - names.size()) == names;
        };
        QTRY_VERIFY_WITH_TIMEOUT(endsWithNames(), 60000);
        QStringList before = r.peekParams().mid(0, r.peekParams().size() - names.size());
        // Code training sets the decode counts to the codes it reads in view (a change
        // only when the scene holds more than one of a kind).
        if (command == "CodeTrain")
            before.removeAll(QStringLiteral("BarCodeDeCodeNum")), before.removeAll(QStringLiteral("DecodeNum"));
        // Whatever came before the expected tail must be empty; the one exception is a single
        // early AutoTune from that same command, as in the three-name case above.
        QVERIFY2(before.isEmpty() || (command == "AutoTune" && before == QStringList{command}), qPrintable(before.join(',')));
        QVERIFY(host.readReg(reg, running));
        QCOMPARE(running, 0u);
    }

    void userSetCommandsNameThemselves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("recovery") << "UserSetRecovery";
        QTest::newRow("factory") << "UserSetRecoveryFactory";
        QTest::newRow("save") << "UserSetSave";
        QTest::newRow("load") << "UserSetLoad";
        QTest::newRow("statistics reset") << "ResultStatisticsReset";
    }
    void userSetCommandsNameThemselves()
    {
        QFETCH(QString, command);
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(CCmdNode(cam, command.toLatin1().constData()).execute());
        QVERIFY(flushEvents());
        // Asks only that the command's name is among the updates, since a command may report
        // changed values besides itself.
        QVERIFY(r.takeParams().contains(command));
    }

    // A manager keeps one parameter callback at a time. Subscribing the same one again must not
    // double the delivery, and subscribing another takes its place, so unsubscribing the replaced
    // one returns false. An empty delegate is refused.
    void secondSubscriptionReplacesTheFirst()
    {
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").setIntValue(7));
        QVERIFY(flushEvents());
        QCOMPARE(r.takeParams(), QStringList{"FocusPosition"}); // once, not twice
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onOtherParam, &r)));
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").setIntValue(8));
        QVERIFY(flushEvents());
        QCOMPARE(r.takeParams(), QStringList{"other:FocusPosition"});
        QVERIFY(!manager.unsubscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        QVERIFY(manager.unsubscribeParamUpdate(ParamUpdataProc(&Receiver::onOtherParam, &r)));
        QVERIFY(!manager.subscribeParamUpdate(ParamUpdataProc()));
    }

    // The inner scope destroys the manager without an explicit unsubscribe. The Receiver is still
    // alive, so a callback that was left behind would show up in its list.
    void releasingTheManagerUnsubscribes()
    {
        Receiver r;
        {
            CInternalEventManager manager(internal);
            QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        }
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").setIntValue(9));
        QVERIFY(flushEvents());
        QVERIFY(r.takeParams().isEmpty());
    }

    // The first offline event makes onConnect() drop both subscriptions while it is being called.
    // The camera then comes back, changes a value and goes offline again, and neither event may
    // reach the Receiver.
    void offlineEventAndUnsubscribeInsideCallback()
    {
        Receiver r;
        CInternalEventManager manager(internal);
        r.manager = &manager;
        r.unsubscribeWhenOffline = true;
        QVERIFY(manager.subscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, &r)));
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, &r)));
        sim->setOnline(false);
        QVERIFY(flushEvents());
        {
            std::lock_guard<std::mutex> l(r.lock);
            QCOMPARE(r.states, QList<int>{0});
            QVERIFY(r.threads.at(0) != std::this_thread::get_id());
        }
        QVERIFY(!cam->isConnected());
        sim->setOnline(true);
        QVERIFY(cam->connect(eAccessControl));
        // Opens the channel again after reconnecting, so that a missing parameter update is due to
        // the unsubscribing and not to a closed channel.
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 1));
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").setIntValue(10));
        sim->setOnline(false);
        QVERIFY(flushEvents());
        std::lock_guard<std::mutex> l(r.lock);
        QCOMPARE(r.states, QList<int>{0}); // unsubscribed from inside the callback
        QVERIFY(r.params.isEmpty());
    }

    // Sets FocusPosition to 11 before the reset. Reading 500 afterwards shows that the device
    // really restarted and did not merely drop the connection.
    void deviceResetDropsTheConnection()
    {
        Receiver r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, &r)));
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").setIntValue(11));
        QVERIFY(CCmdNode(cam, "DeviceReset").execute());
        QVERIFY(!cam->isConnected());
        QVERIFY(flushEvents());
        {
            std::lock_guard<std::mutex> l(r.lock);
            QCOMPARE(r.states, QList<int>{0});
        }
        // Connecting is retried, because the device refuses for as long as its restart lasts.
        QTRY_VERIFY_WITH_TIMEOUT(cam->connect(eAccessControl), 5000); // back after the restart
        int64_t v = 0;
        QVERIFY(CInternalParameterNode(internal, "FocusPosition").getIntValue(v));
        QCOMPARE(v, int64_t(500)); // started from its start-up set
    }

    void writeLogKeepsTheOrder()
    {
        // Drops what init() wrote, such as the message channel register, so the log can be
        // compared as a whole.
        sim->clearWriteLog();
        // The selector goes first, because it chooses the region that the two edge values belong
        // to. The log must keep this order, including the right edge before the left, and show
        // register writes in the same list.
        QVERIFY(CInternalParameterNode(internal, "CodeRegionSelector").setEnumValueBySymbol("Region2"));
        QVERIFY(CInternalParameterNode(internal, "CodeRegionRight").setIntValue(900));
        QVERIFY(CInternalParameterNode(internal, "CodeRegionLeft").setIntValue(100));
        QVERIFY(host.writeReg(Sim::kRegParamInvalid, 1));
        QVERIFY(!CInternalParameterNode(internal, "CodeRegionLeft").setIntValue(-5)); // refused writes are not logged
        const TVector<CString> log = sim->writeLog();
        QStringList got;
        for (const auto& l : log)
            got << QString::fromStdString(l);
        QCOMPARE(got, (QStringList{"CodeRegionSelector=Region2", "CodeRegionRight=900", "CodeRegionLeft=100", "reg 0xEFFFFA10=0x1"}));
    }

    // A delegate built from a shared_ptr holds a share of its object, unlike the raw pointers used
    // in the other tests. After r.reset() the subscription alone keeps the Receiver alive.
    void ownedCallbackKeepsItsOwnerAlive()
    {
        auto r = std::make_shared<Receiver>();
        std::weak_ptr<Receiver> weak = r;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, r)));
        r.reset();
        QVERIFY(!weak.expired());
        // The pointer from lock() is a temporary that ends with this statement. The object must
        // therefore be gone right after it, which shows that unsubscribing released the manager's
        // share.
        QVERIFY(manager.unsubscribeParamUpdate(ParamUpdataProc(&Receiver::onParam, weak.lock())));
        QVERIFY(weak.expired());
    }

    void messageChannelEvents()
    {
        Receiver r;
        IEventSubscribePtr sub = CSystem::getInstance().createEventSubscribe(cam);
        QVERIFY(sub);
        QVERIFY(sub->setMaxEventQueueLength(10000));
        QCOMPARE(sub->maxEventQueueLength(), 10000u);
        // A queue length of 0 and one of 2000000 are refused, while the 10000 set above is
        // accepted.
        QVERIFY(!sub->setMaxEventQueueLength(0));
        QVERIFY(!sub->setMaxEventQueueLength(2000000));
        QVERIFY(sub->subscribeMsgChannel(MsgChannelProc(&Receiver::onMsg, &r)));
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 0));
        sim->pushMessageChannelEvent(16, "{\"evtID\":16,\"evtContent\":{\"score\":80}}");
        QVERIFY(flushEvents());
        // An event pushed while the channel is closed is dropped and not kept for later: after
        // reopening, the list below holds only the second text.
        QVERIFY(r.messages.isEmpty()); // channel closed
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 1));
        // The two Chinese characters take six bytes in UTF-8, so the text arrives whole only if
        // the event's length counts bytes and not characters.
        const QString text = QString::fromUtf8("{\"evtID\":16,\"evtTime\":\"t\",\"evtName\":\"分数\",\"evtContent\":{\"score\":80}}");
        sim->pushMessageChannelEvent(16, text.toUtf8().toStdString());
        QVERIFY(flushEvents());
        {
            std::lock_guard<std::mutex> l(r.lock);
            QCOMPARE(r.messages, QStringList{text});
            QVERIFY(r.threads.at(0) != std::this_thread::get_id());
        }
        QVERIFY(sub->unsubscribeMsgChannel(MsgChannelProc(&Receiver::onMsg, &r)));
        sim->pushMessageChannelEvent(16, "{}");
        QVERIFY(flushEvents());
        QCOMPARE(r.messages.size(), 1);
        // The same length was accepted at the start of this test, so the fault alone explains the
        // refusal.
        sim->setFault(Sim::EFault::RefuseEventQueueLength, true);
        QVERIFY(!sub->setMaxEventQueueLength(10000));
        QVERIFY(!CSystem::getInstance().createEventSubscribe(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestEvents)
#include "tst_ostrakam_events.moc"
