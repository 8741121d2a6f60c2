// Camera device object: attach, connection state, events, stream.
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/CameraState.h"
#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace simtest;

namespace {

// Counts the events the SDK delivers through the virtual handlers.
class CountingDevice : public CCameraDevice {
public:
    // Atomic because the handlers can run on a thread other than the test's, which reads the
    // counts meanwhile.
    std::atomic<int> paramEvents{0};
    std::atomic<int> connectEvents{0};
    std::atomic<int> msgEvents{0};
    void onParamUpdateArg(const SParamUpdataArg& arg) override
    {
        ++paramEvents;
        // Passing the event on keeps the base class's own reaction; without it the cache would not
        // be marked stale.
        CCameraDevice::onParamUpdateArg(arg);
    }
    void onDeviceStatus(const SConnectArg& arg) override
    {
        ++connectEvents;
        // The base handler must still run: the offline test relies on it to update the connection
        // state and drop the subscriptions.
        CCameraDevice::onDeviceStatus(arg);
    }
    void onMsgChannelArg(const SMsgChannelArg&) override { ++msgEvents; }
};

// Global, since it is read after the device that would count into it is gone.
std::atomic<int> g_deadDeviceEvents{0};

// Exposes the camera lock the way the device object of the manager uses it.
class LockingDevice : public CCameraDevice {
public:
    // Hands out the device's own lock, not a copy, so a test can hold the very lock its operations
    // take.
    QReadWriteLock& cameraLock() { return cd()->m_cameraLock; }
};

// Like the device object of the manager, a class that overrides the handlers
// drops the subscriptions in its own destructor, before its part of the object goes.
class DyingDevice : public CCameraDevice {
public:
    ~DyingDevice() override
    {
        // Unsubscribing first stops new events; the flush then gives those already under way time
        // to finish while the override still exists. In the reverse order an event could arrive
        // between the two steps.
        subscribeCameraEvents(false);
        flushEvents(2000);
    }
    void onParamUpdateArg(const SParamUpdataArg&) override { ++g_deadDeviceEvents; }
};

// A handler that is still running while the device is destroyed on another thread.
std::atomic<bool> g_slowHandlerEntered{false};
std::atomic<bool> g_slowHandlerDone{false};
// Its handler touches no member of its own: by the time the base destructor
// waits, this class's part of the object is already gone.
class SlowDevice : public CCameraDevice {
public:
    void onParamUpdateArg(const SParamUpdataArg&) override
    {
        // Set before the sleep, so the test can start deleting the device while the handler has
        // about 50 ms left to run. The second flag is set last and marks the handler's end.
        g_slowHandlerEntered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_slowHandlerDone = true;
    }
};

// A writable integer feature other than the image size, for raising parameter updates.
CString writableIntFeature(const Sim::CSimulatedCameraPtr& sim, CCameraDevice& device)
{
    // Returns the first name, in the simulator's order, that the device can read and reports as a
    // writable integer. If there is none the result is empty, which callers check before raising
    // an update.
    for (const CString& name : sim->featureNames()) {
        if (name == "Width" || name == "Height")
            continue;
        SParamInfo info{};
        if (device.getValue(QString::fromStdString(name), info) == 0 && info.type == PARAM_TYPE_INT && info.writable)
            return name;
    }
    return CString();
}

} // namespace

class TestCameraDevice : public QObject {
    Q_OBJECT
private slots:
    void init() { initSimulator(); }

    void newDeviceIsOfflineUntilAttached()
    {
        CCameraDevice device;
        QVERIFY(!device.isOnline());
        QVERIFY(!device.isConnected());
        QVERIFY(!device.isGrabbing());
        QVERIFY(device.getCameraKey().isEmpty());
        QVERIFY(device.getDeviceTag().isEmpty());
        // The last argument leaves the camera attached but not connected, which separates isOnline
        // from isConnected: the first turns true here, the second does not.
        Attached a = attach(device, gigeSpec(), false);
        QVERIFY(a.camera);
        QVERIFY(device.isOnline());
        QVERIFY(!device.isConnected());
        QCOMPARE(device.getCameraKey(), QString::fromLatin1(a.key.c_str()));
        QVERIFY(!device.onDeviceConnected()); // not connected: nothing prepared
    }

    void instanceNumbersIncrease()
    {
        CCameraDevice a;
        CCameraDevice b;
        // Holds because no other device is created between these two.
        QCOMPARE(b.instanceNumber(), a.instanceNumber() + 1);
    }

    void connectPreparesAndCachesChunkNames()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(device.isConnected());
        const QStringList chunks = device.getChunkPropertyNames();
        QVERIFY(!chunks.isEmpty());
        QCOMPARE(chunks.first(), QStringLiteral("ChunkDataControl"));
        // The control entry leads the list and must not be added a second time when the names are
        // collected.
        QCOMPARE(chunks.count(QStringLiteral("ChunkDataControl")), 1);
    }

    void offlineEventUnsubscribesAndReconnectSubscribes()
    {
        CountingDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(device.isConnected());
        const CString feature = writableIntFeature(a.sim, device);
        QVERIFY(!feature.empty());

        QVERIFY(a.sim->setValueFromOtherClient(feature, "1"));
        QVERIFY(flushEvents());
        // Delivery is asynchronous, so QTRY_COMPARE keeps running the event loop and checking
        // until the count matches or its timeout expires.
        QTRY_COMPARE(device.paramEvents.load(), 1);

        a.sim->setOnline(false);
        QVERIFY(flushEvents());
        QTRY_VERIFY(!device.isOnline());
        // Taken once the device has noticed the loss, as the reference for both later checks.
        // Coming back online does not restore the subscriptions; that takes reconnectCamera.
        const int before = device.paramEvents;
        a.sim->setOnline(true);
        a.sim->setValueFromOtherClient(feature, "2");
        QVERIFY(flushEvents());
        QCOMPARE(device.paramEvents.load(), before); // unsubscribed

        QVERIFY(device.reconnectCamera());
        openMessageChannel(device);
        a.sim->setValueFromOtherClient(feature, "3");
        QVERIFY(flushEvents());
        // Exactly one more: the update sent while unsubscribed is not delivered late, and
        // reconnecting did not subscribe twice.
        QTRY_COMPARE(device.paramEvents.load(), before + 1);
    }

    void resubscribingDeliversEventsOnce()
    {
        CountingDevice device;
        Attached a = attach(device, gigeSpec());
        const CString feature = writableIntFeature(a.sim, device);
        QVERIFY(!feature.empty());
        // Subscribing again, and a reconnect, keep one subscription.
        device.subscribeCameraEvents(true);
        device.subscribeCameraEvents(true);
        QVERIFY(device.reconnectCamera());
        openMessageChannel(device);
        QVERIFY(a.sim->setValueFromOtherClient(feature, "5"));
        QVERIFY(flushEvents());
        QTRY_COMPARE(device.paramEvents.load(), 1);
        // QTRY_COMPARE stops as soon as the count reaches 1, so a duplicate arriving a moment
        // later would go unseen. Waiting 20 ms and comparing again catches it.
        QTest::qWait(20);
        QCOMPARE(device.paramEvents.load(), 1);

        device.subscribeCameraEvents(false);
        a.sim->setValueFromOtherClient(feature, "6");
        QVERIFY(flushEvents());
        QCOMPARE(device.paramEvents.load(), 1);
    }

    void destructorDropsSubscriptions()
    {
        // Kept outside the inner scope so that the simulated camera can still raise an update
        // after the device has been destroyed.
        Sim::CSimulatedCameraPtr sim;
        CString feature;
        {
            DyingDevice device;
            Attached a = attach(device, gigeSpec());
            sim = a.sim;
            feature = writableIntFeature(a.sim, device);
            QVERIFY(!feature.empty());
            device.openStream(); // grabbing when the SDK streams; the destructor stops it
        }
        // Reset after the destructor has run, so events delivered during the device's lifetime do
        // not count.
        g_deadDeviceEvents = 0;
        sim->setValueFromOtherClient(feature, "7");
        QVERIFY(flushEvents());
        QCOMPARE(g_deadDeviceEvents.load(), 0);
    }

    void destructorWaitsForRunningHandler()
    {
        // On the heap, so the test chooses the moment of destruction: right after the handler has
        // been entered and while it still sleeps.
        auto* device = new SlowDevice;
        Attached a = attach(*device, gigeSpec());
        const CString feature = writableIntFeature(a.sim, *device);
        QVERIFY(!feature.empty());
        // Both flags are global and must be cleared before the update is raised, or an old value
        // would satisfy the wait below.
        g_slowHandlerEntered = false;
        g_slowHandlerDone = false;
        QVERIFY(a.sim->setValueFromOtherClient(feature, "8"));
        QTRY_VERIFY(g_slowHandlerEntered.load());
        delete device;
        QVERIFY(g_slowHandlerDone.load()); // the handler ended before the object went
    }

    void parameterUpdateMarksCacheStale()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        const CString feature = writableIntFeature(a.sim, device);
        // Fills the cache entry first; otherwise there would be nothing that could go from fresh
        // to stale.
        device.getCachedProperty(feature);
        QVERIFY(!device.getCameraState()->isStale(feature));
        QVERIFY(a.sim->setValueFromOtherClient(feature, "9"));
        QVERIFY(flushEvents());
        QTRY_VERIFY(device.getCameraState()->isStale(feature));
        // A stale entry is fetched again on the next access, so this returns 9 and not the value
        // cached above.
        QCOMPARE(device.getCachedProperty(feature).intValue, int64_t(9));
    }

    void updatePropertyNoticeMarksAllStale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stale");
        QTest::newRow("AutoTune") << "AutoTune" << true;
        QTest::newRow("CodeTrain") << "CodeTrain" << true;
        QTest::newRow("AutoLight") << "AutoLight" << true;
        // "AutoFocus" is the counter-example: a notice with this name leaves the cache as it is.
        QTest::newRow("other") << "AutoFocus" << false;
    }

    void updatePropertyNoticeMarksAllStale()
    {
        QFETCH(QString, name);
        QFETCH(bool, stale);
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        // Caches a property that the notice does not name, so its going stale shows that the
        // notice reaches beyond the named feature.
        device.getCachedProperty("Width");
        QVERIFY(!device.getCameraState()->isStale("Width"));
        emit CLumoEventCenter::instance()->eventUpdataProperty(name);
        QCoreApplication::processEvents(); // queued
        QCOMPARE(device.getCameraState()->isStale("Width"), stale);
    }

    // The notice reaches a device along one path: one queued call per update.
    void updatePropertyNoticeArrivesOnce()
    {
        struct CallCounter : QObject {
            int calls = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                // Qt delivers a queued signal to its receiver as a MetaCall event, so counting
                // these counts the queued calls. Returning false lets the event continue to the
                // device.
                if (event->type() == QEvent::MetaCall)
                    ++calls;
                return false;
            }
        } counter;
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        // Works off calls still queued from attaching, so they are not counted.
        QCoreApplication::processEvents();
        device.installEventFilter(&counter);
        for (const char* name : {"AutoTune", "AutoFocus", "AutoTune"})
            emit CLumoEventCenter::instance()->eventUpdataProperty(QString::fromLatin1(name));
        QCoreApplication::processEvents();
        // Three signals give three calls, the repeated "AutoTune" included, since queued calls are
        // not merged. A second connection would make it six.
        QCOMPARE(counter.calls, 3);
        device.removeEventFilter(&counter);
    }

    void streamOpensAndCloses()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        if (!device.openStream()) {
            // Refused start: nothing left running, and the simulated reader is at fault.
            QVERIFY(!device.getStreamRetrieveThread()->isRunning());
            QVERIFY(!device.isGrabbing());
            QFAIL("the simulated reader refused to start grabbing");
        }
        QVERIFY(device.isGrabbing());
        QVERIFY(device.getStreamRetrieveThread()->isRunning());
        int64_t width = 0;
        QVERIFY(device.getParamIntValue(QStringLiteral("Width"), width));
        // The retrieve thread must have taken its width from the camera's current Width when the
        // stream was opened.
        QCOMPARE(device.getStreamRetrieveThread()->width(), width);
        QVERIFY(device.closeStream());
        QVERIFY(!device.isGrabbing());
        QVERIFY(!device.getStreamRetrieveThread()->isRunning());
        QVERIFY(!device.closeStream()); // source not grabbing any more
    }

    void streamWithoutImageSizeFails_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("Width") << "Width";
        QTest::newRow("Height") << "Height";
    }

    void streamWithoutImageSizeFails()
    {
        QFETCH(QString, missing);
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        // Hides one dimension per row; lacking either one is enough for openStream to fail, and no
        // thread may be left running.
        a.sim->setFeatureAvailable(missing.toStdString(), false);
        QVERIFY(!device.openStream());
        QVERIFY(!device.getStreamRetrieveThread()->isRunning());
        QVERIFY(!device.isGrabbing());
    }

    void streamNeedsConnectedCamera()
    {
        CCameraDevice device;
        // Without any camera both calls return false instead of reaching for a stream source.
        QVERIFY(!device.openStream());
        QVERIFY(!device.closeStream());
        Attached a = attach(device, gigeSpec(), false);
        QVERIFY(!device.openStream()); // no stream source before connect
    }

    // With a non-recursive QReadWriteLock, a waiting writer holds up new read locks, even from a
    // thread that already has one. An operation that locks again would then wait for the writer
    // while the writer waits for it. The lock therefore has to be recursive.
    void readLockReentersWhileWriterWaits()
    {
        LockingDevice device;
        Attached a = attach(device, gigeSpec());
        device.cameraLock().lockForRead();
        std::atomic<bool> written{false};
        std::thread writer([&] {
            device.cameraLock().lockForWrite();
            written = true;
            device.cameraLock().unlock();
        });
        QTest::qWait(20); // the writer is queued behind our read lock
        QVERIFY(!written);
        // Read-locked operations that call each other must not block on the waiting writer.
        QString name;
        QVERIFY(device.generateDeviceNameByUserID(name));
        bool installed = false;
        QVERIFY(device.isDriverInstalled(installed));
        // Must come before join: the writer gets the lock only once this read lock is released, so
        // joining first would never return.
        device.cameraLock().unlock();
        writer.join();
        QVERIFY(written);
    }

    void codeRegionCountReadWhenMatchingAvailable()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        int64_t expected = -1;
        QVERIFY(device.getParamIntValue(QStringLiteral("CodeRegionMatchRegionNum"), expected));
        QCOMPARE(device.getCodeRegionCount(), expected);

        a.sim->setFeatureAvailable("CodeRegionMatchEnable", false);
        a.sim->setValueFromOtherClient("CodeRegionMatchRegionNum", "3");
        // Runs the connect step again with matching unavailable. The count must stay at the
        // earlier value although the camera was given a new one.
        QVERIFY(device.onDeviceConnected());
        QCOMPARE(device.getCodeRegionCount(), expected); // kept: matching not available
    }

    void disconnectClearsConnection()
    {
        CountingDevice device;
        Attached a = attach(device, gigeSpec());
        const CString feature = writableIntFeature(a.sim, device);
        // Disconnecting also ends the subscription, so the update raised afterwards leaves the
        // count at 0.
        QVERIFY(device.disconnectCamera());
        QVERIFY(!device.isConnected());
        a.sim->setValueFromOtherClient(feature, "4");
        QVERIFY(flushEvents());
        QCOMPARE(device.paramEvents.load(), 0);
    }
};

QTEST_MAIN(TestCameraDevice)
#include "tst_cameradevice.moc"
