// The rate-limited fault log: one line per kind and interval with the count since
// the last line, kinds apart, the rest written on flush, a bound on kinds.
#include "FaultLog.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class TestFaultLog : public QObject {
    Q_OBJECT

private slots:
    void onceAnIntervalWithCounts()
    {
        int64_t t = 0;
        std::vector<std::string> lines;
        tavrin::FaultLog log([&](const std::string& l) { lines.push_back(l); }, "cam1: ", [&] { return t; });
        // 1,000 faults within one second: the first is written, the rest counted.
        for (int i = 0; i < 1000; ++i) {
            log.report("jpeg", "jpeg decode error");
            t += 900000;  // 0.9 ms
        }
        QCOMPARE(int(lines.size()), 1);
        QCOMPARE(lines[0], std::string("cam1: jpeg decode error (1)"));
        t += 200000000;  // past the second since the first line
        log.report("jpeg", "jpeg decode error");
        QCOMPARE(int(lines.size()), 2);
        QCOMPARE(lines[1], std::string("cam1: jpeg decode error (1000 since the last report)"));
        QCOMPARE(log.total("jpeg"), uint64_t(1001));
        log.report("jpeg", "jpeg decode error", 5);
        log.flush();
        QCOMPARE(int(lines.size()), 3);
        QCOMPARE(lines[2], std::string("cam1: jpeg decode error (5 since the last report)"));
        log.flush();  // nothing pending: nothing written
        QCOMPARE(int(lines.size()), 3);
    }

    void kindsApart()
    {
        int64_t t = 0;
        std::vector<std::string> lines;
        tavrin::FaultLog log([&](const std::string& l) { lines.push_back(l); }, {}, [&] { return t; });
        for (int i = 0; i < 100; ++i) {
            log.report("a", "fault a");
            log.report("b", "fault b");
        }
        QCOMPARE(int(lines.size()), 2);
        QCOMPARE(log.total("a"), uint64_t(100));
        QCOMPARE(log.total("b"), uint64_t(100));
        QCOMPARE(log.total("c"), uint64_t(0));
    }

    // Outside input that names a new kind with every item cannot grow the log.
    void kindsBounded()
    {
        int64_t t = 0;
        int lines = 0;
        tavrin::FaultLog log([&](const std::string&) { ++lines; }, {}, [&] { return t; });
        for (int i = 0; i < 10000; ++i)
            log.report("kind " + std::to_string(i), "fault");
        QCOMPARE(lines, int(tavrin::FaultLog::kMaxKinds) + 1);
    }

    // Reports from several threads at once: every fault counted, one line.
    void threadsAtOnce()
    {
        std::atomic<int> lines{0};
        tavrin::FaultLog log([&](const std::string&) { lines.fetch_add(1); }, {}, [] { return int64_t(0); });
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&log] {
                for (int i = 0; i < 5000; ++i)
                    log.report("x", "fault");
            });
        for (auto& th : threads)
            th.join();
        QCOMPARE(log.total("x"), uint64_t(20000));
        QCOMPARE(lines.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFaultLog)
#include "tst_faultlog.moc"
