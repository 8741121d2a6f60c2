// Device object against the simulated reader: open and close sequences,
// refused writes, command state, access permission, parameter polling.
#include "DeviceFixture.h"
#include "LogCapture.h"

#include "LogicProcessor/MultiConfig/MultiCfgManager.h"
#include "LogicProcessor/Acquisition/AccessStatusThread.h"
#include "LogicProcessor/Acquisition/DeviceAttachments.h"
#include "LogicProcessor/Acquisition/DeviceConnectThread.h"
#include "LogicProcessor/Acquisition/ParamUpdateThread.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"
#include "LogicProcessor/Acquisition/FramePoolBudget.h"

#include "MemoryPool.h"

#include <cstring>

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

using namespace devtest;

namespace {
constexpr uint32_t kRegAutoTune = 0x4E05DA24;
constexpr uint32_t kRegAutoLight = 0x4E05DA1C;
constexpr uint32_t kRegCodeTrain = 0x4E05DA20;
constexpr uint32_t kRegAutoFocus = 0x4E05C464;
constexpr uint32_t kRegAddCodeTrain = 0x4E05DA40;
// Waits on what the event thread does: a guard against a hang only. Closing joins the
// reader's threads, which on a busy machine finish their frame when they get a core.
constexpr int kEventWaitMs = 60000;
}  // namespace

// VmRSS of this process in MiB (-1 unreadable).
static double rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// An open reader whose background start waits at its gate: `arrived` once it is there,
// on until `proceed` is released.
struct HeldStart {
    devtest::Rig rig;
    QSemaphore arrived, proceed;
    bool make()
    {
        if (!rig.make())
            return false;
        rig.sim->setImageSize(320, 240);
        if (!rig.device->openDevice(true))
            return false;
        rig.device->setBackgroundStartGate([this] {
            arrived.release();
            proceed.tryAcquire(1, 10000); // bounded: a failing test does not hang the worker
        });
        return true;
    }
};

class TestRvDevice : public QObject {
    Q_OBJECT

private slots:
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void synchronousOpenAndClose()
    {
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        QVERIFY(rig.device->openDevice(true));
        QCOMPARE(rec.codes(), (QVector<int>{1, 2}));
        QVERIFY(rig.sim->messageChannelOpen());
        QVERIFY(rig.device->paramUpdateThread() && rig.device->autoUpdateThread());
        QVERIFY(rig.device->getMultiCfgManager());
        QVERIFY(!rig.device->isConnecting());

        rec.clear();
        QVERIFY(rig.device->closeDevice(true));
        QCOMPARE(rec.codes(), (QVector<int>{4, 5}));
        QVERIFY(!rig.sim->messageChannelOpen());
        QVERIFY(!rig.device->paramUpdateThread() && !rig.device->autoUpdateThread());
        QVERIFY(!rig.device->isConnected());
        // The model stays after a close.
        QVERIFY(rig.device->getMultiCfgManager());
    }

    void refusedConnectReports3()
    {
        Rig rig;
        QVERIFY(rig.make());
        rig.sim->setFault(Sim::EFault::RefuseConnect, true);
        StatusRecorder rec(rig.device.get());
        QVERIFY(!rig.device->openDevice(true));
        QCOMPARE(rec.codes(), (QVector<int>{1, 3}));
        QVERIFY(!rig.device->isConnecting());
        QVERIFY(!rig.device->paramUpdateThread());
    }

    void asynchronousOpenAndClose()
    {
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        QVERIFY(!rig.device->openDevice(false));  // the outcome comes later
        QTRY_COMPARE(rec.codes(), (QVector<int>{1, 2}));
        QVERIFY(rig.device->isConnected());
        rec.clear();
        QVERIFY(rig.device->closeDevice(false));
        // The access refresh the close starts may add 9 anywhere after 4 (before 5 on a slow
        // machine): the close's own codes, in order, are 4 then 5.
        const auto said = [&rec] {
            QStringList out;
            for (int c : rec.codes())
                out << QString::number(c);
            return out.join(' ');
        };
        const auto closeCodes = [&rec] {
            QVector<int> own = rec.codes();
            own.removeAll(9);
            return own;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(closeCodes() == (QVector<int>{4, 5}), qPrintable(said()), 60000);
        QVERIFY(!rig.device->isConnected());
    }

    void closeWithStreamReports4Then8Then5()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        StatusRecorder rec(rig.device.get());
        QVERIFY(rig.device->startStream());
        QVERIFY(rig.device->isStreamOpened());
        QVERIFY(rig.device->closeDevice(true));
        QCOMPARE(rec.codes(), (QVector<int>{7, 4, 8, 5}));
        QVERIFY(!rig.device->isStreamOpened());
        QVERIFY(!rig.device->getStreamRetrieveThread()->isRunning());
    }

    // A stream the reader refuses to start is logged with the reader's reason.
    void refusedStreamStartLogsItsReason()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        LogCapture log;
        rig.sim->setFault(Sim::EFault::RefuseStreamStart, true);
        QVERIFY(!rig.device->startStream());
        QCOMPARE(LogCapture::countContaining(log.take(), "open stream error: the stream refused to start"), 1);
        rig.sim->setFault(Sim::EFault::RefuseStreamStart, false);
        QVERIFY(rig.device->startStream());
        QVERIFY(rig.device->closeDevice(true));
    }

    // The offline event closes the device on the SDK's event thread: no message
    // channel write, no 4, ends with 6, and the event thread is not blocked.
    void offlineClosesWith6()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        StatusRecorder rec(rig.device.get());
        rig.sim->setOnline(false);
        QVERIFY(flushEvents(kEventWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(rec.codes().contains(6), kEventWaitMs);
        const QVector<int> codes = rec.codes();
        QVERIFY2(!codes.contains(4) && !codes.contains(5), qPrintable(QString::number(codes.size())));
        QVERIFY(codes.indexOf(8) < codes.indexOf(6));
        QVERIFY(!rig.device->paramUpdateThread());
        QVERIFY(!rig.device->isClosing());
        // The event thread still delivers: a new connection works end to end.
        rig.sim->setOnline(true);
        rec.clear();
        QVERIFY(rig.device->openDevice(true));
        QCOMPARE(rec.codes(), (QVector<int>{1, 2}));
        QVERIFY(rig.device->closeDevice(true));
    }

    void openWhileConnectThreadRunsIsRefused()
    {
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        // Keep the connect thread busy with an asynchronous open, then try again.
        QVERIFY(!rig.device->openDevice(false));
        if (rig.device->connectThread()->isRunning())
            QVERIFY(!rig.device->openDevice(true));
        QTRY_VERIFY(rec.codes().contains(2));
        QVERIFY(rig.device->closeDevice(true));
    }

    // A connect that completes while polling threads of an earlier connection
    // still exist ends the old threads and completes.
    void connectWithLeftoverThreadsCompletes()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        CParamUpdateThread* oldThread = rig.device->paramUpdateThread();
        QVERIFY(oldThread);
        StatusRecorder rec(rig.device.get());
        rig.device->onDeviceConnect(true);
        QCOMPARE(rec.codes(), (QVector<int>{2}));
        QVERIFY(!rig.device->isConnecting());
        QVERIFY(rig.device->paramUpdateThread() && rig.device->paramUpdateThread()->isRunning());
        QVERIFY(rig.device->closeDevice(true));
    }

    void refusedWriteReasons_data()
    {
        QTest::addColumn<uint>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("no reason") << 0u << "Set parameter failed!";
        QTest::newRow("multi-config") << 0x10101u << "MultiConfig Switch is in progress, operation failed!";
        QTest::newRow("motion detect") << 0x10201u << "MotionDetect is in progress, operation failed!";
        QTest::newRow("other") << 0x12345u << "Set parameter failed!";
    }
    void refusedWriteReasons()
    {
        QFETCH(uint, reason);
        QFETCH(QString, text);
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        rig.sim->setFeatureWriteRefused("ExposureTime", true, reason);
        StatusRecorder rec(rig.device.get());
        QVERIFY(!rig.device->setParamDoubleValue("ExposureTime", 1500.0));
        QCOMPARE(rec.writeErrors().size(), 1);
        QCOMPARE(rec.writeErrors().at(0).name, QStringLiteral("ExposureTime"));
        QCOMPARE(rec.writeErrors().at(0).error, text);
        QVERIFY(rig.device->closeDevice(true));
    }

    void configSavedFlag()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->isConfigSaved());  // nothing unsaved before the first write
        QVERIFY(rig.device->openDevice(true));
        rig.sim->setFeatureWriteRefused("DeviceRunningMode", true, 0);
        StatusRecorder rec(rig.device.get());
        QVERIFY(!rig.device->setParamEnumValue("DeviceRunningMode", QStringLiteral("Normal")));
        QCOMPARE(rec.writeErrors().size(), 1);
        QVERIFY(rig.device->isConfigSaved());
        double exposure = 0;
        QVERIFY(rig.device->getParamDoubleValue(QStringLiteral("ExposureTime"), exposure));
        // The same value again changes nothing; another one does, until it is put back.
        QVERIFY(rig.device->setParamDoubleValue("ExposureTime", exposure));
        QVERIFY(rig.device->isConfigSaved());
        QVERIFY(rig.device->setParamDoubleValue("ExposureTime", exposure + 100));
        QVERIFY(!rig.device->isConfigSaved());
        QVERIFY(rig.device->setParamDoubleValue("ExposureTime", exposure));
        QVERIFY(rig.device->isConfigSaved());
        // A save point takes the running values as they are.
        QVERIFY(rig.device->setParamDoubleValue("ExposureTime", exposure + 50));
        rig.device->setConfigSaved(true);
        QVERIFY(rig.device->isConfigSaved());
        // Triggers change no configuration; a command that may (a training) does.
        QVERIFY(rig.device->setParamCmdValue("TriggerSoftware"));
        QVERIFY(rig.device->isConfigSaved());
        QVERIFY(rig.device->setParamCmdValue("AutoLight"));
        QVERIFY(!rig.device->isConfigSaved());
        rig.device->setConfigSaved(true);
        QVERIFY(rig.device->isConfigSaved());
        rig.device->setConfigSaved(false);
        QVERIFY(!rig.device->isConfigSaved());
        QCOMPARE(rec.writeErrors().size(), 1);
        QVERIFY(rig.device->closeDevice(true));
    }

    void refusedDeviceResetReportsNothing()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        rig.sim->setFeatureWriteRefused("DeviceReset", true, 0x10101);
        StatusRecorder rec(rig.device.get());
        rig.device->setParamCmdValue("DeviceReset");
        QCOMPARE(rec.writeErrors().size(), 0);
        QVERIFY(rig.device->closeDevice(true));
    }

    void checkCommandRunning_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<uint>>("running");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("no register") << "TriggerMode" << QList<uint>{} << -1 << "Smart camera unsupport this function!";
        QTest::newRow("idle") << "AutoTune" << QList<uint>{} << 0 << "unchanged";
        QTest::newRow("first wins") << "AutoLight" << QList<uint>{kRegAutoTune, kRegAutoLight} << 1
                                    << "AutoTune is going!";
        QTest::newRow("autolight") << "AutoTune" << QList<uint>{kRegAutoLight} << 2 << "AutoLight is going!";
        QTest::newRow("codetrain") << "AutoTune" << QList<uint>{kRegCodeTrain, kRegAddCodeTrain} << 3
                                   << "CodeTrain is going!";
        QTest::newRow("autofocus") << "AutoTune" << QList<uint>{kRegAutoFocus} << 4 << "AutoFocus is going!";
        QTest::newRow("addcodetrain") << "AutoTune" << QList<uint>{kRegAddCodeTrain} << 5
                                      << "AddCodeTrain is going!";
    }
    void checkCommandRunning()
    {
        QFETCH(QString, command);
        QFETCH(QList<uint>, running);
        QFETCH(int, result);
        QFETCH(QString, message);
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        for (uint reg : running)
            rig.sim->setRegister(reg, 1);
        QString text = QStringLiteral("unchanged");
        QCOMPARE(rig.device->checkCommandRunning(command, text), result);
        QCOMPARE(text, message);
        QVERIFY(rig.device->closeDevice(true));
    }

    void commandStateUnreadableWhenClosed()
    {
        Rig rig;
        QVERIFY(rig.make());
        QString text;
        QCOMPARE(rig.device->checkCommandRunning(QStringLiteral("AutoTune"), text), -1);
        QCOMPARE(text, QStringLiteral("Smart camera unsupport this function!"));
    }

    void accessPermissionAfterDisconnect()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        StatusRecorder rec(rig.device.get());
        QVERIFY(rig.device->closeDevice(true));
        // The disconnect resets the stored status; the refresh's answer comes later.
        QTRY_VERIFY(!rig.device->accessThread()->isBusy());
        QCoreApplication::processEvents();
        rec.clear();
        rig.sim->setForeignAccess(1);
        const int now = rig.device->getAccessPermission();
        QVERIFY(now != 1);
        QTRY_VERIFY(rec.codes().contains(9));
        QTRY_COMPARE(rig.device->getAccessPermission(), 1);
        // An equal answer reports nothing.
        rec.clear();
        QTRY_VERIFY(!rig.device->accessThread()->isBusy());
        rig.device->onRefreshAccessStatusFinished(CInternalGigECameraInfo::eAccessPermissionExclusive);
        QVERIFY(rec.codes().isEmpty());
    }

    // While a command runs, the auto update thread hands on "AutoTune" command
    // updates on every cycle, beside the plain values.
    void pollingWhileCommandRuns()
    {
        Rig rig;
        QVERIFY(rig.make());
        rig.device->setAutoUpdateTiming(40, 2);
        QList<updateParamItemPtr> items;
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::device_param_update, &ctx,
                [&items](updateParamItemPtr item) { items.append(item); });
        QVERIFY(rig.device->openDevice(true));
        // One of the two polled commands this reader model has.
        const bool codeTrain = rig.device->codeTrainAvailable();
        QVERIFY2(codeTrain || rig.device->autoFocusAvailable(), "the simulated reader has no polled command");
        const uint32_t reg = codeTrain ? kRegCodeTrain : kRegAutoFocus;
        rig.sim->setRegister(reg, 1);
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(items.begin(), items.end(),
                                               [](const updateParamItemPtr& i) {
                                                   return i->name == QLatin1String("AutoTune");
                                               }) >= 2,
                                 10000);
        const auto command = std::find_if(items.begin(), items.end(), [](const updateParamItemPtr& i) {
            return i->name == QLatin1String("AutoTune");
        });
        QCOMPARE((*command)->type, 0x60000000);
        QVERIFY((*command)->valid && (*command)->writable && !(*command)->value);
        QCOMPARE((*command)->key, QString::fromStdString(rig.key));
        const auto exposure = std::find_if(items.begin(), items.end(), [](const updateParamItemPtr& i) {
            return i->name == QLatin1String("ExposureTime");
        });
        QVERIFY(exposure != items.end());
        QVERIFY(std::dynamic_pointer_cast<Corvan::Logic::DoubleParam>((*exposure)->value));
        // A command that has finished is not reported.
        rig.sim->setRegister(reg, 0);
        QVERIFY(rig.device->closeDevice(true));
    }

    void parameterUpdateEventsAreRead()
    {
        Rig rig;
        QVERIFY(rig.make());
        rig.device->setAutoUpdateTiming(1000000, 5);
        QList<updateParamItemPtr> items;
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::device_param_update, &ctx,
                [&items](updateParamItemPtr item) { items.append(item); });
        QVERIFY(rig.device->openDevice(true));
        const QStringList chunkNames = rig.device->getChunkPropertyNames();
        QVERIFY(!chunkNames.isEmpty());
        QVERIFY(rig.device->paramUpdateThread()->exclusions().contains(chunkNames.first()));
        QVERIFY(rig.sim->setValueFromOtherClient("ExposureTime", "2345"));
        QTRY_VERIFY(std::any_of(items.begin(), items.end(), [](const updateParamItemPtr& i) {
            return i->name == QLatin1String("ExposureTime");
        }));
        const auto it = std::find_if(items.begin(), items.end(), [](const updateParamItemPtr& i) {
            return i->name == QLatin1String("ExposureTime");
        });
        auto value = std::dynamic_pointer_cast<Corvan::Logic::DoubleParam>((*it)->value);
        QVERIFY(value);
        QCOMPARE(value->value, 2345.0);
        // A chunk feature named in an event produces no record.
        rig.device->paramUpdateThread()->addParam(chunkNames.first(), QString::fromStdString(rig.key));
        QTest::qWait(60);
        QVERIFY(rig.device->paramUpdateThread()->takeResults().isEmpty());
        QVERIFY(rig.device->closeDevice(true));
    }

    void startStopParamUpdateThread()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        CParamUpdateThread* t = rig.device->paramUpdateThread();
        rig.device->startParamUpdateThread();  // running: nothing happens
        QVERIFY(t->isRunning());
        rig.device->stopParamUpdateThread();
        QVERIFY(!t->isRunning());
        rig.device->stopParamUpdateThread();  // stopped: nothing happens
        rig.device->startParamUpdateThread();
        QVERIFY(t->isRunning());
        QVERIFY(rig.device->closeDevice(true));
    }

    void multiConfigModel()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(!rig.device->isMultiConfigLoaded());
        QVERIFY(rig.device->openDevice(true));
        auto first = rig.device->getMultiCfgManager();
        QVERIFY(first);
        QVERIFY(rig.device->isMultiConfigLoaded());
        QVERIFY(rig.device->closeDevice(true));
        rig.sim->removeBlock(Sim::kBlockMultiConfig);
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->getMultiCfgManager() != first);
        QVERIFY(!rig.device->isMultiConfigLoaded());
        QVERIFY(rig.device->closeDevice(true));
    }

    // Attachments hear each connect and each end of a connection once, whatever ends it,
    // and nothing of a refused connect; a removed one hears nothing more.
    void attachmentsFollowConnectAndDisconnect_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("heard");
        QTest::newRow("close") << "open close" << "+-";
        QTest::newRow("asynchronous") << "openAsync closeAsync" << "+-";
        QTest::newRow("offline") << "open offline" << "+-";
        QTest::newRow("reconnect") << "open close open close" << "+-+-";
        QTest::newRow("refused") << "refuse open" << "";
        QTest::newRow("removed") << "open remove close" << "+";
        QTest::newRow("destroyed while open") << "open destroy" << "+-";
    }
    void attachmentsFollowConnectAndDisconnect()
    {
        QFETCH(QString, path);
        QFETCH(QString, heard);
        struct Recorder : IDeviceAttachment {
            const CRvDevice* expected = nullptr;
            QString heard;
            bool modelSeen = true;
            void attach(CRvDevice& device) override
            {
                heard += device.isConnected() && &device == expected ? '+' : '?';
                modelSeen = modelSeen && device.getMultiCfgManager(); // the model is made first
            }
            void detach(CRvDevice& device) override { heard += &device == expected ? '-' : '?'; }
        };
        Rig rig;
        QVERIFY(rig.make());
        auto recorder = std::make_shared<Recorder>();
        recorder->expected = rig.device.get();
        int id = CDeviceAttachments::instance().add(recorder);
        for (const QString& step : path.split(' ')) {
            if (step == "open") {
                rig.device->openDevice(true);
            } else if (step == "close") {
                QVERIFY(rig.device->closeDevice(true));
            } else if (step == "openAsync") {
                rig.device->openDevice(false);
                QTRY_VERIFY(rig.device->isConnected() && !rig.device->isConnecting());
            } else if (step == "closeAsync") {
                QVERIFY(rig.device->closeDevice(false));
                // The close's end is told on this thread after the worker has ended: the
                // attachments hear it then, not when the close stops counting as under way.
                QTRY_VERIFY(!rig.device->isClosing() && recorder->heard.endsWith('-'));
            } else if (step == "offline") {
                rig.sim->setOnline(false);
                QVERIFY(flushEvents(kEventWaitMs));
                QTRY_VERIFY_WITH_TIMEOUT(!rig.device->paramUpdateThread(), kEventWaitMs);
            } else if (step == "refuse") {
                rig.sim->setFault(Sim::EFault::RefuseConnect, true);
            } else if (step == "remove") {
                CDeviceAttachments::instance().remove(id);
                id = 0;
            } else if (step == "destroy") {
                rig.device.reset();
            }
        }
        if (id)
            CDeviceAttachments::instance().remove(id);
        QCOMPARE(recorder->heard, heard);
        QVERIFY(recorder->modelSeen);
    }

    // A background start held before it opens the stream, while the window or the
    // user starts, stops or closes directly: one stream or none, never a second open
    // (which the reader refuses, and whose failure path stopped the running stream),
    // never a stream left running after a stop, and the start's end says which.
    // A background start counts as starting until its end is told on the device's thread:
    // a window waiting for every start to end before one box reads no start as ended
    // while its outcome is still on the way (two boxes came for two failures).
    void backgroundStartCountsUntilItsEndIsTold()
    {
        Rig rig;
        QVERIFY(rig.make());
        rig.sim->setImageSize(320, 240);
        QVERIFY(rig.device->openDevice(true));
        QSignalSpy finished(rig.device.get(), &CRvDevice::streamStartFinished);
        QVERIFY(rig.device->startStreamInBackground());
        // The worker opens the stream and ends; the event loop does not turn meanwhile.
        QElapsedTimer t;
        t.start();
        while (!rig.device->isStreamOpened() && t.elapsed() < 10000)
            QThread::msleep(5);
        QVERIFY(rig.device->isStreamOpened());
        QThread::msleep(200);
        QCOMPARE(finished.count(), 0);
        QVERIFY(rig.device->isStreamStarting());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(!rig.device->isStreamStarting());
        rig.device->stopStream();
    }

    // The window announces a start when a reader's connect message arrives and withdraws it
    // when, by the time the message is handled, it starts nothing (another layout): a start
    // asked meanwhile (a page's) still counts until its end is told.
    void withdrawnAnnouncementLeavesAStartInFlight()
    {
        HeldStart held;
        QVERIFY(held.make());
        Rig& rig = held.rig;
        QSemaphore &arrived = held.arrived, &proceed = held.proceed;
        QSignalSpy finished(rig.device.get(), &CRvDevice::streamStartFinished);
        rig.device->announceStreamStart(true);
        QVERIFY(rig.device->isStreamStarting());
        QVERIFY(rig.device->startStreamInBackground());
        QVERIFY(arrived.tryAcquire(1, 10000));
        rig.device->announceStreamStart(false);
        QVERIFY(rig.device->isStreamStarting());
        proceed.release();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(finished.at(0).at(0).toBool());
        QVERIFY(!rig.device->isStreamStarting());
        // An announcement that no start follows ends with the next start or stop.
        rig.device->setBackgroundStartGate(nullptr);
        rig.device->announceStreamStart(true);
        rig.device->stopStream();
        QVERIFY(!rig.device->isStreamStarting());
    }

    void backgroundStartMeetsDirectCall_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("startReports");
        QTest::newRow("start") << "start" << true << true << false << 1;
        QTest::newRow("stop") << "stop" << false << false << true << 0;
        QTest::newRow("close") << "close" << false << false << true << 0;
    }

    void backgroundStartMeetsDirectCall()
    {
        QFETCH(QString, call);
        QFETCH(bool, streaming);
        QFETCH(bool, ok);
        QFETCH(bool, cancelled);
        QFETCH(int, startReports);
        HeldStart held;
        QVERIFY(held.make());
        Rig& rig = held.rig;
        QSemaphore &arrived = held.arrived, &proceed = held.proceed;
        StatusRecorder rec(rig.device.get());
        QSignalSpy finished(rig.device.get(), &CRvDevice::streamStartFinished);
        QVERIFY(rig.device->startStreamInBackground());
        QVERIFY(rig.device->isStreamStarting());
        QVERIFY(!rig.device->startStreamInBackground());  // one start in flight
        QVERIFY(arrived.tryAcquire(1, 10000));
        if (call == "start")
            QVERIFY(rig.device->startStream());
        else if (call == "stop")
            rig.device->stopStream();
        else
            QVERIFY(rig.device->closeDevice(true));
        proceed.release();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), ok);
        QCOMPARE(finished.at(0).at(1).toBool(), cancelled);
        QVERIFY(!rig.device->isStreamStarting());
        QCOMPARE(int(rec.codes().count(7)), startReports);
        QCOMPARE(rig.device->isStreamOpened(), streaming);
        QCOMPARE(rig.device->isGrabbing(), streaming);
        QCOMPARE(rig.device->getStreamRetrieveThread()->isRunning(), streaming);
        QCOMPARE(framepool::openStreams(), streaming ? 1 : 0);
        if (call == "close")
            return;
        // Later starts, direct or not, find the device as the first left it: one
        // stream, reported started once.
        rig.device->setBackgroundStartGate(nullptr);
        QVERIFY(rig.device->startStream());
        QVERIFY(rig.device->startStreamInBackground());
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(finished.at(1).at(0).toBool());
        QVERIFY(rig.device->isGrabbing());
        QCOMPARE(int(rec.codes().count(7)), 1);
        QCOMPARE(framepool::openStreams(), 1);
        QVERIFY(rig.device->closeDevice(true));
    }

    // Destroying an open, streaming device closes it synchronously; its reports
    // carry no device, and no thread is left behind.
    void destructionClosesWithoutMessages()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        QVector<bool> withDevice;
        QObject ctx;
        connect(rig.device.get(), &CRvDevice::device_status_changed, &ctx,
                [&withDevice](EN_MESSAGE_TYPE, CRvDevicePtr d) { withDevice.append(bool(d)); },
                Qt::DirectConnection);
        rig.device.reset();
        QVERIFY(!withDevice.isEmpty());
        QVERIFY(!withDevice.contains(true));
        QVERIFY(!rig.sim->isConnected());
    }

    // The frame pool keeps unused buffers for the readers with an open stream only:
    // each start and stop counts once, a close or a destroyed device gives its
    // share back, lowering the bound frees what is over it, and the last stream's
    // end gives back everything.
    void framePoolFollowsOpenStreams()
    {
        CMemoryPool& pool = CMemoryPool::instance();
        const uint64_t per = framepool::kBytesPerReader;
        QCOMPARE(framepool::openStreams(), 0);
        Rig a, b;
        QVERIFY(a.make("SN0001", "127.0.0.20"));
        QVERIFY(b.make("SN0002", "127.0.0.21"));
        QVERIFY(a.device->openDevice(true));
        QVERIFY(b.device->openDevice(true));
        QVERIFY(a.device->startStream());
        QVERIFY(b.device->startStream());
        QCOMPARE(framepool::openStreams(), 2);
        QCOMPARE(pool.capacity(), 2 * per);
        // Many readers share a bounded pool.
        QCOMPARE(framepool::capacityFor(16), framepool::kMaxBytes);
        QVERIFY(framepool::capacityFor(3) == 3 * per && 3 * per <= framepool::kMaxBytes);

        // Fill the pool to its bound with frame-sized blocks.
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 16; ++i)
            blocks.push_back(pool.alloc(5 << 20));
        for (unsigned char* p : blocks)
            pool.release(p);
        QVERIFY(pool.cachedBytes() > per);
        QVERIFY(pool.cachedBytes() <= 2 * per);

        a.device->stopStream();
        a.device->stopStream();
        QCOMPARE(framepool::openStreams(), 1);
        QCOMPARE(pool.capacity(), per);
        QVERIFY(pool.cachedBytes() <= per);

        QVERIFY(a.device->startStream());
        QVERIFY(b.device->closeDevice(true));
        QCOMPARE(framepool::openStreams(), 1);

        // The last stream's close gives back what the pool holds: its count falls to
        // nothing and the process's memory by as much.
        blocks.clear();
        constexpr int kFrame = 5 << 20;
        for (int i = 0; i < 6; ++i) {
            blocks.push_back(pool.alloc(kFrame));
            QVERIFY(blocks.back());
            std::memset(blocks.back(), 0x5A, size_t(kFrame));  // resident, as a frame's pixels are
        }
        for (unsigned char* p : blocks)
            pool.release(p);
        const uint64_t held = pool.cachedBytes();
        QVERIFY(held >= 5 * uint64_t(kFrame));
        const double rssBefore = rssMiB();
        a.device.reset();
        QCOMPARE(framepool::openStreams(), 0);
        QCOMPARE(pool.capacity(), uint64_t(0));
        QCOMPARE(pool.cachedBytes(), uint64_t(0));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // their allocators keep freed memory
        const double heldMiB = double(held) / (1 << 20);
        QVERIFY2(rssBefore - rssMiB() >= 0.75 * heldMiB,
                 qPrintable(QStringLiteral("VmRSS %1 MiB before the close, %2 after; the pool held %3 MiB")
                                .arg(rssBefore)
                                .arg(rssMiB())
                                .arg(heldMiB)));
#else
        Q_UNUSED(rssBefore);
#endif
        // A frame released after the close (a pane's last one) is not kept either.
        unsigned char* late = pool.alloc(kFrame);
        pool.release(late);
        QCOMPARE(pool.cachedBytes(), uint64_t(0));
    }
};

QTEST_MAIN(TestRvDevice)
#include "tst_rvdevice.moc"
