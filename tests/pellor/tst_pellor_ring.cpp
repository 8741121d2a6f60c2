// Pellor's bounded record ring: a full ring makes callers wait and loses
// nothing, many writers wrap it, records of every length cross its end, the
// writer's own records never deadlock it, a destroy while callers write keeps
// every record taken, and a batch reaches the file without a destroy. Before
// the writer thread runs, callers write their records themselves.
#include "Pellor.h"
#include "PellorQueue.h"
#include "PellorTesting.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

QStringList fileLines()
{
    QStringList out;
    for (const QString& n : QDir("Log").entryList({"sdk*.log"}, QDir::Files, QDir::Name)) {
        QFile f("Log/" + n);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        out += lines;
    }
    return out;
}

// The message part of a file line.
QString messageOf(const QString& line)
{
    return line.section(QStringLiteral("[f 1 g] "), 1);
}

std::atomic<bool> gHoldWriter {false};
std::atomic<bool> gWriterHeld {false};

// Keeps the writer in its first record while gHoldWriter is set.
void holdingFilter(int, const char* line, int length)
{
    if (!QByteArray(line, length).contains("hold"))
        return;
    gWriterHeld = true;
    while (gHoldWriter.load())
        std::this_thread::yield();
}

std::atomic<bool> gWriterGate {false};

// Keeps a starting writer thread from taking records while gWriterGate is set.
void writerGate()
{
    while (gWriterGate.load())
        std::this_thread::yield();
}

std::atomic<bool> gHoldOutput {false};
std::atomic<bool> gOutputHeld {false};

// Keeps the thread writing the record "hold" inside its batch while gHoldOutput is set.
void holdingOutput(const char* text)
{
    if (!std::strstr(text, "] hold"))
        return;
    gOutputHeld = true;
    while (gHoldOutput.load())
        std::this_thread::yield();
}

// Checks that the lines are the records "c<thread> n<i> end" of `threads`
// callers, each caller's an unbroken run from its first, none twice; returns
// how many there are of each.
std::vector<int> callerRuns(const QStringList& lines, int threads)
{
    const QRegularExpression re(QStringLiteral("^c(\\d+) n(\\d+) end$"));
    std::vector<int> next(size_t(threads), 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(messageOf(line));
        if (!m.hasMatch() || m.captured(1).toInt() >= threads) {
            qWarning("unexpected line %s", qPrintable(line));
            return {};
        }
        int& expected = next[size_t(m.captured(1).toInt())];
        if (m.captured(2).toInt() != expected) {
            qWarning("out of order: %s, expected n%d", qPrintable(line), expected);
            return {};
        }
        ++expected;
    }
    return next;
}

// Every record "x N" is answered by a record "echo N" from the writer thread.
void echoFilter(int, const char* line, int length)
{
    const QByteArray text(line, length);
    const int at = text.indexOf("] x ");
    if (at >= 0)
        LogPrint(2, "f", 1, "g", "echo %s", text.mid(at + 4).trimmed().constData());
}

// Waits (bounded) until the counter stops moving for a while.
int settled(const std::atomic<int>& counter)
{
    int last = -1;
    for (int i = 0; i < 400; ++i) {
        const int now = counter.load();
        if (now == last)
            return now;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return counter.load();
}

} // namespace

class TestPellorRing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fullRingCallerWaits();
    void manyWritersSmallRing_data();
    void manyWritersSmallRing();
    void recordLengthsAcrossTheEnd();
    void writerLogsWhileFull();
    void destroyWhileWriting();
    void batchReachesFileWithoutDestroy();
    void callersWriteUntilWriterRuns_data();
    void callersWriteUntilWriterRuns();
    void destroyWhileCallersWrite();
    void destroyWaitsForCallersBatch();
    void restartWhileCallersLog();
};

void TestPellorRing::init()
{
    QDir("Log").removeRecursively();
    QVERIFY(QDir().mkpath("Log"));
    setLogLevel(2);
    setLogQueueSize(256);
    RegisterLogFilter(nullptr);
    pellorSetWriterStartHook(nullptr);
}

void TestPellorRing::cleanup()
{
    gHoldWriter = false;
    gWriterGate = false;
    gHoldOutput = false;
    DestroyLogModule();
    pellorSetWriterStartHook(nullptr);
    pellorSetDebugOutputHook(nullptr);
    RegisterLogFilter(nullptr);
    setLogQueueSize(8192);
    QDir("Log").removeRecursively();
}

void TestPellorRing::fullRingCallerWaits()
{
    gHoldWriter = true;
    gWriterHeld = false;
    RegisterLogFilter(holdingFilter);
    InitLogModule();
    LogPrint(2, "f", 1, "g", "hold");
    QTRY_VERIFY(gWriterHeld.load());
    const int n = 3000;
    std::atomic<int> done {0};
    std::thread caller([&] {
        for (int i = 0; i < n; ++i) {
            LogPrint(2, "f", 1, "g", "r%d", i);
            ++done;
        }
    });
    // The ring (256 slots) fills and the caller stops there: it neither drops nor grows.
    // It gets that far however long a busy machine leaves it unscheduled.
    QTRY_VERIFY_WITH_TIMEOUT(done.load() > 100, 60000);
    const int stuck = settled(done);
    QVERIFY2(stuck > 100 && stuck < n, qPrintable(QString::number(stuck)));
    gHoldWriter = false;
    caller.join();
    QCOMPARE(done.load(), n);
    QCOMPARE(DestroyLogModule(), 0);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), n + 1);
    for (int i = 0; i < n; ++i)
        QCOMPARE(messageOf(lines.at(i + 1)), QStringLiteral("r%1").arg(i));
}

void TestPellorRing::manyWritersSmallRing_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("threads");
    QTest::newRow("smallest ring, 8 writers") << 256 << 8;
    QTest::newRow("smallest ring, 2 writers") << 256 << 2;
    QTest::newRow("default ring, 8 writers") << 8192 << 8;
}

void TestPellorRing::manyWritersSmallRing()
{
    QFETCH(int, records);
    QFETCH(int, threads);
    setLogQueueSize(records);
    InitLogModule();
    const int perThread = 3000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                LogPrint(2, "f", 1, "g", "w%d s%d %.*s", t, i, (i * 37) % 300, QByteArray(300, 'p').constData());
        });
    for (std::thread& th : pool)
        th.join();
    QCOMPARE(DestroyLogModule(), 0);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression re(QStringLiteral("^w(\\d+) s(\\d+) (p*)$"));
    std::vector<int> next(size_t(threads), 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(messageOf(line));
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const int t = m.captured(1).toInt(), i = m.captured(2).toInt();
        QCOMPARE(i, next[size_t(t)]++);
        QCOMPARE(m.captured(3).size(), (i * 37) % 300);
    }
}

// Lengths from empty to the longest message, so records end on every byte of
// the ring and cross its end.
void TestPellorRing::recordLengthsAcrossTheEnd()
{
    InitLogModule();
    const QByteArray fill(PELLOR_MESSAGE_MAX, 'z');
    std::vector<int> lengths;
    for (int i = 0; i < 600; ++i)
        lengths.push_back(i % 3 == 0 ? (i * 131) % (PELLOR_MESSAGE_MAX - 1) : i % 97);
    lengths.push_back(PELLOR_MESSAGE_MAX - 1);
    for (int len : lengths)
        LogPrint(2, "f", 1, "g", "%.*s|", len, fill.constData());
    QCOMPARE(DestroyLogModule(), 0);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), int(lengths.size()));
    for (size_t i = 0; i < lengths.size(); ++i) {
        const QString m = messageOf(lines.at(int(i)));
        // The message is cut at PELLOR_MESSAGE_MAX - 1 bytes.
        const int expected = std::min(lengths[i] + 1, PELLOR_MESSAGE_MAX - 1);
        QCOMPARE(m.size(), expected);
    }
}

// The writer thread's own records (logged by a filter) never wait for the
// writer: the ring may be full, nothing deadlocks and nothing is lost.
void TestPellorRing::writerLogsWhileFull()
{
    RegisterLogFilter(echoFilter);
    InitLogModule();
    const int n = 4000;
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([t] {
            for (int i = 0; i < n / 4; ++i)
                LogPrint(2, "f", 1, "g", "x %d", t * (n / 4) + i);
        });
    for (std::thread& th : pool)
        th.join();
    auto count = [](const char* prefix) {
        int k = 0;
        for (const QString& line : fileLines())
            k += messageOf(line).startsWith(prefix) ? 1 : 0;
        return k;
    };
    // Batches reach the file as the writer goes: every echo arrives before any stop.
    QTRY_COMPARE_WITH_TIMEOUT(count("echo "), n, 20000);
    QCOMPARE(DestroyLogModule(), 0);
    QCOMPARE(count("x "), n);
    QCOMPARE(count("echo "), n);
}

// Records taken before the destroy are written whole and in order; each
// writer's records form an unbroken run from its first.
void TestPellorRing::destroyWhileWriting()
{
    InitLogModule();
    std::atomic<bool> run {true};
    std::atomic<int> total {0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 6; ++t)
        pool.emplace_back([t, &run, &total] {
            for (int i = 0; run.load(); ++i) {
                LogPrint(2, "f", 1, "g", "d%d s%d end", t, i);
                ++total;
            }
        });
    QTRY_VERIFY(total.load() > 5000);
    QCOMPARE(DestroyLogModule(), 0);
    run = false;
    for (std::thread& th : pool)
        th.join();
    const QStringList lines = fileLines();
    QVERIFY(lines.size() >= 5000);
    QVERIFY(lines.size() <= total.load());
    const QRegularExpression re(QStringLiteral("^d(\\d) s(\\d+) end$"));
    std::vector<int> next(6, 0);
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = re.match(messageOf(line));
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(m.captured(2).toInt(), next[size_t(m.captured(1).toInt())]++);
    }
}

void TestPellorRing::batchReachesFileWithoutDestroy()
{
    InitLogModule();
    for (int i = 0; i < 50; ++i)
        LogPrint(2, "f", 1, "g", "b%d", i);
    QTRY_COMPARE(fileLines().size(), 50);
    QCOMPARE(messageOf(fileLines().last()), QStringLiteral("b49"));
}

void TestPellorRing::callersWriteUntilWriterRuns_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("perThread");
    QTest::newRow("one caller") << 1 << 5;
    // 256 records of ring: the callers wrap it many times over.
    QTest::newRow("four callers, ring wraps") << 4 << 3000;
}

// While the writer thread has not started, each record is in the file when
// its call returns, in order, none lost or twice; the writer then takes over.
void TestPellorRing::callersWriteUntilWriterRuns()
{
    QFETCH(int, threads);
    QFETCH(int, perThread);
    gWriterGate = true;
    pellorSetWriterStartHook(writerGate);
    QCOMPARE(InitLogModule(), 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, perThread] {
            for (int i = 0; i < perThread; ++i)
                LogPrint(2, "f", 1, "g", "c%d n%d end", t, i);
        });
    for (std::thread& th : pool)
        th.join();
    QCOMPARE(callerRuns(fileLines(), threads), std::vector<int>(size_t(threads), perThread));
    gWriterGate = false;
    LogPrint(2, "f", 1, "g", "c0 n%d end", perThread);
    QTRY_COMPARE(fileLines().size(), threads * perThread + 1);
    QCOMPARE(DestroyLogModule(), 0);
    std::vector<int> expected(size_t(threads), perThread);
    expected[0] = perThread + 1;
    QCOMPARE(callerRuns(fileLines(), threads), expected);
}

// A destroy while callers write for themselves (the writer not started yet)
// waits for their batch: every record taken is written once and in order.
void TestPellorRing::destroyWhileCallersWrite()
{
    gWriterGate = true;
    pellorSetWriterStartHook(writerGate);
    QCOMPARE(InitLogModule(), 0);
    const int threads = 4;
    std::atomic<bool> run {true};
    std::atomic<int> total {0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &run, &total] {
            for (int i = 0; run.load(); ++i) {
                LogPrint(2, "f", 1, "g", "c%d n%d end", t, i);
                ++total;
            }
        });
    QTRY_VERIFY(total.load() > 2000);
    // The stop waits for the writer thread, held at its start: let it go shortly.
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gWriterGate = false;
    });
    QCOMPARE(DestroyLogModule(), 0);
    opener.join();
    run = false;
    for (std::thread& th : pool)
        th.join();
    const QStringList lines = fileLines();
    QVERIFY(lines.size() >= 2000);
    QVERIFY(lines.size() <= total.load());
    const std::vector<int> runs = callerRuns(lines, threads);
    QCOMPARE(int(runs.size()), threads);
}

// A stop neither writes beside a caller still in its batch nor closes the file
// under it: it waits for the batch, then writes the rest.
void TestPellorRing::destroyWaitsForCallersBatch()
{
    gWriterGate = true;
    gHoldOutput = true;
    gOutputHeld = false;
    pellorSetWriterStartHook(writerGate);
    pellorSetDebugOutputHook(holdingOutput);
    QCOMPARE(InitLogModule(), 0);
    std::thread caller([] {
        LogPrint(2, "f", 1, "g", "before");
        LogPrint(2, "f", 1, "g", "hold");
        LogPrint(2, "f", 1, "g", "after");
    });
    QTRY_VERIFY(gOutputHeld.load());
    std::atomic<bool> destroyed {false};
    std::thread destroyer([&destroyed] {
        DestroyLogModule();
        destroyed = true;
    });
    gWriterGate = false;
    QTest::qWait(50);
    QVERIFY(!destroyed.load());
    gHoldOutput = false;
    destroyer.join();
    caller.join();
    QStringList messages;
    for (const QString& line : fileLines())
        messages << messageOf(line);
    // "after" was either written or turned away by the stop, never written twice.
    if (messages.size() == 3)
        QCOMPARE(messages.last(), QStringLiteral("after"));
    messages = messages.mid(0, 2);
    QCOMPARE(messages, QStringList({"before", "hold"}));
}

// Starts and stops while callers keep logging: a caller that finds the module
// just started writes for itself beside the starting thread (the ThreadSanitizer
// build of this test sees any state the two share without order). Every record
// written is a caller's, in its order.
void TestPellorRing::restartWhileCallersLog()
{
    const int threads = 3;
    std::atomic<bool> run {true};
    std::atomic<int> total {0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &run, &total] {
            for (int i = 0; run.load(); ++i) {
                LogPrint(2, "f", 1, "g", "c%d n%d end", t, i);
                ++total;
            }
        });
    struct Joiner {
        std::atomic<bool>& run;
        std::vector<std::thread>& pool;
        ~Joiner()
        {
            run = false;
            DestroyLogModule(); // callers waiting for room are let go
            for (std::thread& th : pool)
                th.join();
        }
    };
    {
        Joiner joiner {run, pool};
        for (int round = 0; round < 20; ++round) {
            QCOMPARE(InitLogModule(), 0);
            const int before = total.load();
            // Callers that never get on mean a deadlock at the start.
            QTRY_VERIFY_WITH_TIMEOUT(total.load() > before + 50, 30000);
            QCOMPARE(DestroyLogModule(), 0);
        }
    }
    const QRegularExpression re(QStringLiteral("^c(\\d+) n(\\d+) end$"));
    std::vector<int> last(size_t(threads), -1);
    int lines = 0;
    for (const QString& line : fileLines()) {
        const QRegularExpressionMatch m = re.match(messageOf(line));
        if (!m.hasMatch())
            continue; // the writer's own start lines
        ++lines;
        const int t = m.captured(1).toInt();
        QVERIFY2(t < threads, qPrintable(line));
        QVERIFY2(m.captured(2).toInt() > last[size_t(t)], qPrintable(line));
        last[size_t(t)] = m.captured(2).toInt();
    }
    QVERIFY(lines > 0);
    QVERIFY(lines <= total.load());
}

QTEST_GUILESS_MAIN(TestPellorRing)
#include "tst_pellor_ring.moc"
