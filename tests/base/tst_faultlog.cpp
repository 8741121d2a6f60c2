// The rate-limited fault log: one line per kind and interval with the count since
// the last line, kinds apart, the rest written on flush, a bound on kinds, and a
// burst's count written about an interval later without a further fault.
#include "FaultLog.h"

#include <QMutex>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Lines written by the flusher's thread and read by the test's.
class Lines {
public:
    tavrin::FaultLog::Writer writer()
    {
        return [this](const std::string& line) {
            QMutexLocker l(&m_lock);
            m_lines << QString::fromStdString(line);
        };
    }
    QStringList all()
    {
        QMutexLocker l(&m_lock);
        return m_lines;
    }
    int size() { return all().size(); }
    // The counts of every line ("(12)" or "(12 since the last report)") added up.
    int counted()
    {
        int sum = 0;
        for (const QString& line : all())
            sum += line.mid(line.lastIndexOf('(') + 1).section(QLatin1Char(' '), 0, 0).remove(')').toInt();
        return sum;
    }

private:
    QMutex m_lock;
    QStringList m_lines;
};
}  // namespace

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

    // 1,000 faults in half a second, then none: the count is written as the second
    // since the first line ends, not at the next fault or the stream's end.
    void burstThenSilence()
    {
        std::atomic<int64_t> t{0};
        Lines lines;
        tavrin::FaultFlusher flusher(1000000);  // looks every millisecond
        {
            tavrin::FaultLog log(lines.writer(), "cam1: ", [&] { return t.load(); }, 1000000000LL,
                                 tavrin::FaultLog::kMaxKinds, &flusher);
            for (int i = 0; i < 1000; ++i) {
                log.report("jpeg", "jpeg decode error");
                t += 500000;  // 0.5 ms
            }
            t = 999000000;
            QTest::qWait(30);  // the flusher looks many times: nothing is due yet
            QCOMPARE(lines.all(), QStringList{"cam1: jpeg decode error (1)"});
            t = 1000000000;
            QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 2, 10000);
            QCOMPARE(lines.all().at(1), QStringLiteral("cam1: jpeg decode error (999 since the last report)"));
            // The next burst the same way, an interval after that line.
            log.report("jpeg", "jpeg decode error", 3);
            t = 1900000000;
            QTest::qWait(30);
            QCOMPARE(lines.size(), 2);
            t = 2000000000;
            QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 3, 10000);
            QCOMPARE(lines.all().at(2), QStringLiteral("cam1: jpeg decode error (3 since the last report)"));
            // A log that ends with a count not yet written is not looked at again.
            log.report("jpeg", "jpeg decode error");
        }
        t = 9000000000LL;
        QTest::qWait(30);
        QCOMPARE(lines.size(), 3);
    }

    // The process's flusher, on the real clock: a burst's count comes without a
    // further fault (a short interval keeps the wait short).
    void sharedFlusherOnTheRealClock()
    {
        Lines lines;
        tavrin::FaultLog log(lines.writer(), {}, {}, 50000000LL);  // 50 ms
        for (int i = 0; i < 100; ++i)
            log.report("x", "fault");
        QTRY_COMPARE_WITH_TIMEOUT(lines.counted(), 100, 10000);
        QVERIFY2(lines.size() >= 2, qPrintable(lines.all().join('\n')));
        QVERIFY2(lines.all().last().endsWith(" since the last report)"), qPrintable(lines.all().join('\n')));
    }

    // Many logs, each ended while the flusher may be writing it or about to.
    void logsEndWhileTheFlusherRuns()
    {
        std::atomic<int> written{0};
        tavrin::FaultFlusher flusher(1000000);
        std::atomic<int64_t> t{0};
        std::vector<std::thread> threads;
        for (int k = 0; k < 4; ++k)
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    tavrin::FaultLog log([&](const std::string&) { written.fetch_add(1); }, {},
                                         [&] { return t.load(); }, 1000, tavrin::FaultLog::kMaxKinds, &flusher);
                    log.report("a", "fault a");
                    log.report("a", "fault a");
                    t += 1000;
                    std::this_thread::yield();
                }
            });
        for (auto& th : threads)
            th.join();
        QVERIFY(written.load() >= 800);
    }
};

QTEST_GUILESS_MAIN(TestFaultLog)
#include "tst_faultlog.moc"
