// A Qt Test program whose functions pass, skip or fail as its environment says:
// PROBE_INIT=skip; PROBE_A, PROBE_B (two rows) = pass|skip|noreason|xfail|fail;
// PROBE_FAILS=<n> failing rows more in B; PROBE_CRASH=1 aborts, PROBE_CRASH=malloc
// faults while malloc holds its lock; PROBE_EXIT=0 ends the program with status 0
// in the middle of function a. PROBE_MARK=<file> is written just before either.
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <malloc.h>

namespace {
void mark()
{
    const QByteArray file = qgetenv("PROBE_MARK");
    if (!file.isEmpty()) {
        QFile f(QString::fromLocal8Bit(file));
        f.open(QIODevice::WriteOnly);
    }
}

// malloc_stats() prints to stderr while it holds the arena's lock; with stderr a
// stream whose write faults, the program crashes with malloc's lock held whatever the
// heap's layout. A second thread first, so that every later malloc takes that lock.
ssize_t faultingWrite(void*, const char*, size_t)
{
    std::raise(SIGSEGV);
    return -1;
}

[[noreturn]] void crashInsideMalloc()
{
    static std::atomic<bool> stop{false};
    std::thread([] {
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }).detach();
    cookie_io_functions_t io{};
    io.write = faultingWrite;
    FILE* faulting = fopencookie(nullptr, "w", io);
    setvbuf(faulting, nullptr, _IONBF, 0);
    mark();
    stderr = faulting;
    malloc_stats();
    std::abort();  // not reached
}

void act(const char* variable, const char* reason)
{
    const QByteArray how = qgetenv(variable);
    if (how == "skip")
        QSKIP(reason);
    if (how == "noreason")
        QSKIP("");
    if (how == "xfail")
        QEXPECT_FAIL("", "known", Continue);
    QVERIFY(how != "fail" && how != "xfail");
}
}  // namespace

class Probe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qgetenv("PROBE_INIT") == "skip")
            QSKIP("reason-init");
        if (qgetenv("PROBE_CRASH") == "1")
            std::abort();
    }
    void a()
    {
        if (qgetenv("PROBE_CRASH") == "malloc")
            crashInsideMalloc();
        if (qgetenv("PROBE_EXIT") == "0") {
            mark();
            std::exit(0);
        }
        act("PROBE_A", "reason-a");
    }
    void b_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("r1") << 1;
        QTest::newRow("r2") << 2;
        for (int i = 0; i < qEnvironmentVariableIntValue("PROBE_FAILS"); ++i)
            QTest::newRow(("f" + QByteArray::number(i)).constData()) << -1;
    }
    void b()
    {
        QFETCH(int, row);
        if (row < 0)
            QFAIL("told to");
        act("PROBE_B", "reason-b");
    }
};

QTEST_GUILESS_MAIN(Probe)
#include "probe.moc"
