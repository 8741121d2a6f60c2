// Access-permission reads on the workers shared by every device: bounded threads,
// a read queued or running when its device goes, no thread left behind.
#include "DeviceFixture.h"

#include "LogicProcessor/Acquisition/AccessStatusReader.h"
#include "LogicProcessor/Acquisition/AccessStatusThread.h"

#include <QSemaphore>

#include <atomic>
#include <thread>

using namespace devtest;

namespace {
// A job that holds its worker until released; says when it has started.
struct Gate {
    QSemaphore started;
    QSemaphore release;
    AccessStatusReader::Job job()
    {
        return [this] {
            started.release();
            release.acquire();
        };
    }
};

// Occupies every worker of a reader so that the next jobs stay queued.
struct Occupied {
    explicit Occupied(AccessStatusReader& r, int workers) : reader(r), gates(size_t(workers))
    {
        for (Gate& g : gates)
            ok = reader.post(&g, g.job()) && ok;
        for (Gate& g : gates)
            ok = g.started.tryAcquire(1, 5000) && ok;
    }
    ~Occupied() { open(); }
    // Lets the jobs end and waits until they have.
    void open()
    {
        if (opened)
            return;
        opened = true;
        for (Gate& g : gates)
            g.release.release();
        for (Gate& g : gates)
            reader.cancel(&g);
    }
    AccessStatusReader& reader;
    std::vector<Gate> gates;
    bool ok = true;
    bool opened = false;
};
} // namespace

class TestAccessReader : public QObject {
    Q_OBJECT

private slots:
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    // Many owners at once never need more than the bound of threads.
    void threadsBounded_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("jobs");
        QTest::newRow("one worker") << 1 << 50;
        QTest::newRow("four workers") << 4 << 300;
    }
    void threadsBounded()
    {
        QFETCH(int, bound);
        QFETCH(int, jobs);
        std::atomic<int> ran{0};
        std::atomic<int> inside{0};
        std::atomic<int> most{0};
        std::vector<int> owners(size_t(jobs), 0);
        {
            AccessStatusReader reader(bound);
            for (int i = 0; i < jobs; ++i)
                QVERIFY(reader.post(&owners[size_t(i)], [&] {
                    const int now = ++inside;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::yield();
                    --inside;
                    ++ran;
                }));
            QTRY_COMPARE(ran.load(), jobs);
            QVERIFY(reader.threadCount() <= bound);
            QVERIFY(most.load() <= bound);
        }
        QCOMPARE(ran.load(), jobs);
    }

    // One queued job per owner: a second request while the first waits is refused.
    void secondQueuedJobRefused()
    {
        AccessStatusReader reader(1);
        Occupied busy(reader, 1);
        QVERIFY(busy.ok);
        int owner = 0;
        std::atomic<int> ran{0};
        QVERIFY(reader.post(&owner, [&] { ++ran; }));
        QVERIFY(!reader.post(&owner, [&] { ++ran; }));
        busy.open();
        QTRY_COMPARE(ran.load(), 1);
    }

    // Cancel drops a queued job, and waits for one that runs.
    void cancelQueuedAndRunning()
    {
        AccessStatusReader reader(1);
        int owner = 0;
        std::atomic<int> ran{0};
        {
            Occupied busy(reader, 1);
            QVERIFY(busy.ok);
            QVERIFY(reader.post(&owner, [&] { ++ran; }));
            QVERIFY(reader.cancel(&owner));
        }
        Gate gate;
        std::atomic<bool> ended{false};
        QVERIFY(reader.post(&owner, [&] {
            gate.started.release();
            gate.release.acquire();
            ended = true;
        }));
        QVERIFY(gate.started.tryAcquire(1, 5000));
        // Let go of the running job a little after cancel is called: cancel returns only once it has ended.
        std::thread releaser([&] {
            QThread::msleep(30);
            gate.release.release();
        });
        const bool dropped = reader.cancel(&owner);
        const bool endedBeforeReturn = ended.load();
        releaser.join();
        QVERIFY(!dropped); // it ran, it was not queued
        QVERIFY(endedBeforeReturn);
        QCOMPARE(ran.load(), 0);
    }

    // The device's answer comes through its event loop and changes the stored status.
    void deviceReadsOnSharedWorkers()
    {
        Rig rig;
        QVERIFY(rig.make());
        StatusRecorder rec(rig.device.get());
        rig.sim->setForeignAccess(2);
        rig.device->refreshAccessPermission();
        QTRY_VERIFY(rec.codes().contains(9));
        QCOMPARE(rig.device->getAccessPermission(), 2);
        QVERIFY(AccessStatusReader::liveThreads() >= 1);
    }

    // A device removed while its read waits for a worker, or while it runs:
    // no answer reaches anything, nothing is left busy.
    void deviceGoneWhileReadPending_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("queued") << false;
        QTest::newRow("running") << true;
    }
    void deviceGoneWhileReadPending()
    {
        QFETCH(bool, running);
        const std::shared_ptr<AccessStatusReader> reader = AccessStatusReader::shared();
        Rig keep; // holds the shared workers while the other device goes
        QVERIFY(keep.make("SN0100", "127.0.0.21"));
        Rig rig;
        QVERIFY(rig.make());
        int answers = 0;
        QObject ctx;
        connect(rig.device->accessThread(), &AccessStatusThread::signalRefreshAccessStatus, &ctx,
                [&] { ++answers; }, Qt::DirectConnection);
        auto occupied = std::make_unique<Occupied>(*reader, running ? 0 : reader->maxThreads());
        QVERIFY(occupied->ok);
        // With the read running, the worker stays inside the simulator until released.
        QSemaphore inRead;
        QSemaphore leaveRead;
        std::atomic<bool> readEnded{false};
        if (running) {
            connect(rig.device->accessThread(), &AccessStatusThread::signalRefreshAccessStatus, &ctx,
                    [&] {
                        inRead.release();
                        leaveRead.acquire();
                        readEnded = true;
                    },
                    Qt::DirectConnection);
        }
        rig.device->refreshAccessPermission();
        QVERIFY(rig.device->accessThread()->isBusy());
        std::thread release;
        if (running) {
            QVERIFY(inRead.tryAcquire(1, 5000));
            release = std::thread([&] {
                QThread::msleep(30);
                leaveRead.release();
            });
        }
        rig.device.reset(); // waits for a running read, drops a queued one
        QCOMPARE(readEnded.load(), running);
        if (release.joinable())
            release.join();
        occupied.reset();
        QCoreApplication::processEvents();
        QCOMPARE(answers, running ? 1 : 0);
        keep.device->refreshAccessPermission();
        QTRY_VERIFY(!keep.device->accessThread()->isBusy());
    }

    // When the last device goes, the shared workers stop and are joined.
    void noThreadLeftAtShutdown()
    {
        {
            Rig a, b;
            QVERIFY(a.make("SN0200", "127.0.0.22"));
            QVERIFY(b.make("SN0201", "127.0.0.23"));
            a.device->refreshAccessPermission();
            b.device->refreshAccessPermission();
            QVERIFY(AccessStatusReader::liveThreads() >= 1);
        }
        QCOMPARE(AccessStatusReader::liveThreads(), 0);
    }
};

QTEST_MAIN(TestAccessReader)
#include "tst_accessreader.moc"
