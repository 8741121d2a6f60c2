// The band threads of the pixel kernels: every index of a job runs once, on at
// most the threads asked for, with callers at once, sleeping and spinning band
// threads, and an index slower than the rest.
#include "BandPool.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Count {
    std::vector<std::atomic<int>> runs;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    explicit Count(int n) : runs(size_t(n)) {}
};

void countIndex(void* c, int i)
{
    auto& k = *static_cast<Count*>(c);
    k.runs[size_t(i)].fetch_add(1);
    std::lock_guard<std::mutex> lock(k.mutex);
    k.threads.insert(std::this_thread::get_id());
}

// Runs one job; false when an index ran other than once or too many threads ran it.
bool runOnce(int count, int threads, int* used = nullptr)
{
    Count k(count);
    vistrel::runBands(count, threads, &countIndex, &k);
    for (auto& r : k.runs)
        if (r.load() != 1)
            return false;
    if (used)
        *used = int(k.threads.size());
    return int(k.threads.size()) <= std::max(1, threads);
}

}  // namespace

class TestBandPool : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { vistrel::setBandSpin(std::chrono::microseconds(100)); }

    void everyIndexOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("spinUs");
        const int counts[] = {0, 1, 2, 7, 8, 9, 64, 1000};
        const int threads[] = {1, 2, 3, 8, 16, 40};
        for (int spin : {0, 100})
            for (int c : counts)
                for (int t : threads)
                    QTest::addRow("count %d threads %d spin %d", c, t, spin) << c << t << spin;
    }
    void everyIndexOnce()
    {
        QFETCH(int, count);
        QFETCH(int, threads);
        QFETCH(int, spinUs);
        vistrel::setBandSpin(std::chrono::microseconds(spinUs));
        for (int round = 0; round < 20; ++round)
            QVERIFY2(runOnce(count, threads), qPrintable(QString("round %1").arg(round)));
        QVERIFY(vistrel::bandThreadCount() <= 15);
    }

    // A job of one thread runs on its caller alone.
    void oneThreadStaysOnTheCaller()
    {
        Count k(100);
        vistrel::runBands(100, 1, &countIndex, &k);
        QCOMPARE(int(k.threads.size()), 1);
        QVERIFY(*k.threads.begin() == std::this_thread::get_id());
    }

    // More callers than job slots at once: each job still runs every index once
    // (callers that find no free slot run their job alone).
    void manyCallersAtOnce_data()
    {
        QTest::addColumn<int>("spinUs");
        QTest::newRow("sleeping band threads") << 0;
        QTest::newRow("spinning band threads") << 100;
    }
    void manyCallersAtOnce()
    {
        QFETCH(int, spinUs);
        vistrel::setBandSpin(std::chrono::microseconds(spinUs));
        std::atomic<int> bad{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < 12; ++c)
            callers.emplace_back([&bad, c] {
                for (int round = 0; round < 200; ++round)
                    if (!runOnce(1 + (c * 7 + round) % 90, 2 + c % 8))
                        bad.fetch_add(1);
            });
        for (auto& t : callers)
            t.join();
        QCOMPARE(bad.load(), 0);
    }

    // An index far slower than the others: the caller waits for it and sees
    // what it wrote.
    void callerWaitsForASlowIndex()
    {
        struct Slow {
            std::atomic<int> started{0};
            int written[8] = {};
        } s;
        vistrel::runBands(8, 8, [](void* c, int i) {
            auto& k = *static_cast<Slow*>(c);
            k.started.fetch_add(1);
            if (i == 7)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            k.written[i] = i + 1;
        }, &s);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(s.written[i], i + 1);
        QCOMPARE(s.started.load(), 8);
    }

    // A job run from inside an index of another job.
    void jobInsideAJob()
    {
        std::atomic<int> inner{0};
        vistrel::runBands(16, 8, [](void* c, int) {
            auto& n = *static_cast<std::atomic<int>*>(c);
            Count k(10);
            vistrel::runBands(10, 4, &countIndex, &k);
            for (auto& r : k.runs)
                n.fetch_add(r.load());
        }, &inner);
        QCOMPARE(inner.load(), 160);
    }

    // Band threads are used: a long job on 4 threads spreads over more than one.
    void bandThreadsTakeIndices()
    {
        int used = 0;
        for (int round = 0; round < 50 && used < 2; ++round) {
            Count k(64);
            vistrel::runBands(64, 4, [](void* c, int i) {
                countIndex(c, i);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }, &k);
            used = int(k.threads.size());
            QVERIFY(used <= 4);
        }
        QVERIFY(used >= 2);
    }
};

QTEST_GUILESS_MAIN(TestBandPool)
#include "tst_bandpool.moc"
