// Reports of the simulated reader on its message channel: scores while "AutoTune"
// runs, one report when a tuning command ends, one per software trigger, and the
// peers announced again on "RefleshLinkMsg".
#include "SimFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <mutex>

using namespace simtest;

namespace {

// Each message in short: "score N", "report <name of the first Result item>", "trigger TM/TF/TS", "peer <IP>".
struct Messages {
    std::mutex lock;
    QStringList items;
    QList<QJsonObject> objects;
    void onMsg(const SMsgChannelArg& arg)
    {
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(arg.data), int(arg.dataLen))).object();
        QString s;
        if (o.value("evtID").toInt(-1) == 16)
            s = "score " + o.value("evtContent").toObject().value("score").toString();
        else if (o.contains("Result"))
            s = "report " + o.value("Result").toArray().first().toString().section(':', 0, 0);
        else if (o.contains("TriggerInput")) {
            const QJsonObject in = o.value("TriggerInput").toObject();
            s = QString("trigger %1/%2/%3").arg(in.value("TM").toString(), in.value("TF").toString()).arg(in.value("TS").toInt(-1));
        } else if (o.contains("evtContent"))
            s = "peer " + o.value("evtContent").toObject().value("IP").toString();
        std::lock_guard<std::mutex> l(lock);
        items << s;
        objects << o;
    }
    QStringList take()
    {
        std::lock_guard<std::mutex> l(lock);
        QStringList out;
        out.swap(items);
        return out;
    }
};

} // namespace

class TestReports : public QObject {
    Q_OBJECT

    Sim::CSimulatedCameraPtr sim;
    ICameraPtr cam;
    Host host;
    IEventSubscribePtr sub;
    Messages m;

private slots:
    void init()
    {
        resetSimulator(20);
        sim = addCamera("R1", "SimReader-G3.json", eInterfaceGigE, "127.0.23.2");
        QVERIFY(sim);
        cam = discoverByKey("R1");
        QVERIFY(cam && cam->connect(eAccessControl));
        host.a = CInternalAssistant::getInstance(cam->getInternalCamera());
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 1));
        sub = CSystem::getInstance().createEventSubscribe(cam);
        QVERIFY(sub && sub->subscribeMsgChannel(MsgChannelProc(&Messages::onMsg, &m)));
        std::lock_guard<std::mutex> l(m.lock);
        m.items.clear();
        m.objects.clear();
    }
    void cleanup()
    {
        if (sub)
            sub->unsubscribeMsgChannel(MsgChannelProc(&Messages::onMsg, &m));
        sub.reset();
        cam.reset();
        sim.reset();
        resetSimulator(20);
    }

    // Scores come while the command runs, in order, and stop when it ends.
    void tuningRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qulonglong>("runningRegister");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("AutoTune, three scores then the report")
            << "AutoTune" << qulonglong(0x4E05DA24) << 200 << 10 << QStringList{"score 64", "score 81", "score 93", "report ExposureTime"};
        QTest::newRow("AutoTune at once keeps the order")
            << "AutoTune" << qulonglong(0x4E05DA24) << 0 << 0 << QStringList{"score 64", "score 81", "score 93", "report ExposureTime"};
        QTest::newRow("AutoTune ends before its later scores")
            << "AutoTune" << qulonglong(0x4E05DA24) << 70 << 30 << QStringList{"score 64", "report ExposureTime"};
        QTest::newRow("AutoLight: the report only") << "AutoLight" << qulonglong(0x4E05DA1C) << 10 << 1 << QStringList{"report ExposureTime"};
        QTest::newRow("CodeTrain: the report, first the codes per frame it read in view") << "CodeTrain" << qulonglong(0x4E05DA20) << 10 << 1 << QStringList{"report BarCodeDeCodeNum"};
        QTest::newRow("AutoFocus reports nothing") << "AutoFocus" << qulonglong(0x4E05C464) << 10 << 1 << QStringList{};
    }
    void tuningRuns()
    {
        QFETCH(QString, command);
        QFETCH(qulonglong, runningRegister);
        QFETCH(int, durationMs);
        QFETCH(int, intervalMs);
        QFETCH(QStringList, expected);
        sim->setCommandDurationMs(durationMs);
        sim->setTuneScoreIntervalMs(intervalMs);
        QVERIFY(CCmdNode(cam, command.toLatin1().constData()).execute());
        uint32_t running = 1;
        // The search decodes pictures: how long it takes follows the machine's load.
        QTRY_VERIFY_WITH_TIMEOUT(host.readReg(runningRegister, running) && running == 0, 30000);
        // A marker command due after every score: the reader's jobs run in the order they
        // are due, so once it has ended, any score due after the end would have come.
        sim->setCommandDurationMs(4 * intervalMs + 1);
        QVERIFY(CCmdNode(cam, "AutoFocus").execute());
        running = 1;
        QTRY_VERIFY_WITH_TIMEOUT(host.readReg(0x4E05C464, running) && running == 0, 60000); // seconds in sanitized builds
        QVERIFY(flushEvents());
        QCOMPARE(m.take(), expected);
        if (expected.isEmpty())
            return;
        std::lock_guard<std::mutex> l(m.lock);
        const QJsonObject report = m.objects.last();
        QVERIFY(QDateTime::fromString(report.value("Time").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
        const QJsonArray result = report.value("Result").toArray();
        QCOMPARE(result.at(result.size() - 4).toString(), QString("TTS:%1ms").arg(durationMs));
        QCOMPARE(result.at(result.size() - 2).toString(), QString("CM:TCP"));
        // Code training reads every code in view; the others as many per frame as set.
        if (command == "CodeTrain")
            QVERIFY(report.value("Code").toArray().size() >= 2);
        else
            QCOMPARE(report.value("Code").toArray().size(), 2);
    }

    // The run is announced once, as an update of "AutoTune" while it runs.
    void autoTuneRunIsAnnounced()
    {
        std::mutex lock;
        QList<QPair<QString, uint32_t>> seen; // name, completion register when it arrived
        struct Params {
            std::function<void(const SParamUpdataArg&)> fn;
            void on(const SParamUpdataArg& a) { fn(a); }
        } params;
        params.fn = [&](const SParamUpdataArg& a) {
            uint32_t running = 0;
            host.readReg(0x4E05DA24, running);
            std::lock_guard<std::mutex> l(lock);
            for (const auto& n : a.paramNames)
                seen << qMakePair(QString::fromStdString(n), running);
        };
        CInternalEventManager manager(cam->getInternalCamera());
        QVERIFY(manager.subscribeParamUpdate(ParamUpdataProc(&Params::on, &params)));
        sim->setCommandDurationMs(150);
        sim->setTuneScoreIntervalMs(10);
        QVERIFY(CCmdNode(cam, "AutoTune").execute());
        QTRY_VERIFY_WITH_TIMEOUT([&] { std::lock_guard<std::mutex> l(lock); return seen.size() >= 3; }(), 60000); // seconds in sanitized builds
        QVERIFY(flushEvents());
        std::lock_guard<std::mutex> l(lock);
        QCOMPARE(seen.first(), qMakePair(QString("AutoTune"), 1u)); // while it runs
        QStringList names;
        for (const auto& p : seen)
            names << p.first;
        QCOMPARE(names, (QStringList{"AutoTune", "ExposureTime", "AutoTune"}));
    }

    void softwareTriggers()
    {
        QVERIFY(sim->setValueFromOtherClient("TriggerType", "SoftTrigger"));
        QVERIFY(CCmdNode(cam, "TriggerSoftware").execute());
        QVERIFY(CCmdNode(cam, "TriggerSoftware").execute());
        QVERIFY(flushEvents());
        QCOMPARE(m.take(), (QStringList{"trigger SoftTrigger/Software/1", "trigger SoftTrigger/Software/1"}));
        QVERIFY(host.writeReg(Sim::kRegMessageChannel, 0));
        QVERIFY(CCmdNode(cam, "TriggerSoftware").execute());
        QVERIFY(flushEvents());
        QVERIFY(m.take().isEmpty()); // nothing while the channel is closed
    }

    // In the test mode ("DeviceRunningMode" 1) every triggered read leaves an output
    // report: what it read, how it ended and where it went. Not in the normal mode.
    void testModeReportsEachTriggeredRead()
    {
        QVERIFY(sim->setValueFromOtherClient("TriggerType", "SoftTrigger"));
        CInternalStreamSource stream(cam->getInternalCamera(), 0);
        QVERIFY(stream.startGrabbing());
        QVERIFY(CCmdNode(cam, "TriggerSoftware").execute());
        QVERIFY(QTest::qWaitFor([&] { return flushEvents() && m.take().contains("trigger SoftTrigger/Software/0"); }, 5000));
        QTest::qWait(200);
        QVERIFY(flushEvents());
        QVERIFY(!m.take().contains("report TTS")); // the normal mode reports no output

        QVERIFY(sim->setValueFromOtherClient("DeviceRunningMode", "Config"));
        for (int k = 0; k < 3; ++k)
            QVERIFY(CCmdNode(cam, "TriggerSoftware").execute());
        QStringList seen;
        QVERIFY(QTest::qWaitFor([&] {
            flushEvents();
            seen << m.take();
            return seen.count("report TTS") == 3;
        }, 10000));
        QCOMPARE(seen.count("trigger SoftTrigger/Software/0"), 3);
        std::lock_guard<std::mutex> l(m.lock);
        int reports = 0;
        for (const QJsonObject& o : m.objects) {
            if (!o.contains("Result"))
                continue;
            ++reports;
            QVERIFY(QDateTime::fromString(o.value("Time").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
            const QJsonArray result = o.value("Result").toArray();
            QCOMPARE(result.size(), 4);
            QVERIFY(result.at(1).toString().startsWith("ROP:"));
            QCOMPARE(result.at(2).toString(), QString("CM:TCP"));
            for (const QJsonValue& code : o.value("Code").toArray()) {
                QVERIFY(code.toArray().at(0).toString().startsWith("CRD:"));
                QVERIFY(code.toArray().at(1).toString().startsWith("CRS:"));
            }
        }
        QCOMPARE(reports, 3);
        QVERIFY(stream.stopGrabbing());
    }

    void refreshLinkAnnouncesThePeers()
    {
        sim->connectPeer({0, "127.0.23.50", 5000});
        sim->connectPeer({3, "127.0.23.51", 502});
        QVERIFY(flushEvents());
        QCOMPARE(m.take().size(), 2);
        QVERIFY(CBoolNode(cam, "RefleshLinkMsg").setValue(false));
        QVERIFY(flushEvents());
        QVERIFY(m.take().isEmpty());
        QVERIFY(CBoolNode(cam, "RefleshLinkMsg").setValue(true));
        QVERIFY(flushEvents());
        QCOMPARE(m.take(), (QStringList{"peer 127.0.23.50", "peer 127.0.23.51"}));
        sim->disconnectPeer({0, "127.0.23.50", 5000});
        QVERIFY(CBoolNode(cam, "RefleshLinkMsg").setValue(true));
        QVERIFY(flushEvents());
        QCOMPARE(m.take(), (QStringList{"peer 127.0.23.50", "peer 127.0.23.51"})); // the close, then the one left
    }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_ostrakam_reports.moc"
