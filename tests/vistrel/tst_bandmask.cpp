// Band threads within the affinity mask: the test runs itself again with a mask
// of 1 and 2 CPUs; the child asks for 16 threads and may get no more than its CPUs,
// and the shared Qt pool fitted at start holds the same count.
#include "BandPool.h"
#include "ThreadPoolFit.h"
#include "UsableCpus.h"

#include <QtTest>

#include <QProcess>

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

namespace {

const char* const kChildVariable = "TAVRIN_BANDMASK_CPUS";

struct Seen {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> runs{0};
};

void note(void* c, int)
{
    Seen& s = *static_cast<Seen*>(c);
    s.runs.fetch_add(1);
    // Long enough per index that idle band threads, had they been started, would join.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) {
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.threads.insert(std::this_thread::get_id());
}

// Child: narrows its mask to the first `cpus` CPUs it may use, then runs jobs of
// 16 threads. Exit 0 when no job used more threads than CPUs, 2 when the machine
// has too few CPUs for the mask.
int child(int cpus)
{
    cpu_set_t set, mask;
    CPU_ZERO(&set);
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < cpus; ++c)
        if (CPU_ISSET(c, &set)) {
            CPU_SET(c, &mask);
            ++taken;
        }
    if (taken < cpus)
        return 2;
    if (sched_setaffinity(0, sizeof mask, &mask) != 0)
        return 1;
    int argc = 1;
    char name[] = "tst_bandmask";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    tavrin::fitGlobalThreadPool();
    // A cgroup quota below the mask narrows it further.
    cpus = tavrin::combineCpuLimits(cpus, tavrin::cgroupCpuLimit("/"));
    int failures = 0;
    auto check = [&](bool ok, const char* what, int value) {
        if (!ok) {
            std::fprintf(stderr, "mask of %d CPUs: %s (%d)\n", cpus, what, value);
            ++failures;
        }
    };
    check(tavrin::usableCpuCount() == cpus, "usable CPU count", tavrin::usableCpuCount());
    check(QThreadPool::globalInstance()->maxThreadCount() == cpus, "Qt pool", QThreadPool::globalInstance()->maxThreadCount());
    check(vistrel::bandThreads() == cpus, "band threads of a kernel", vistrel::bandThreads());
    for (int round = 0; round < 20; ++round) {
        Seen seen;
        vistrel::runBands(64, 16, &note, &seen);
        check(seen.runs.load() == 64, "indices run", seen.runs.load());
        check(int(seen.threads.size()) <= cpus, "threads of one job", int(seen.threads.size()));
    }
    check(vistrel::bandThreadCount() == cpus - 1, "band threads started", vistrel::bandThreadCount());
    return failures ? 1 : 0;
}

}  // namespace

class TestBandMask : public QObject {
    Q_OBJECT

private slots:
    void withinTheMask_data()
    {
        QTest::addColumn<int>("cpus");
        QTest::newRow("taskset -c 0 alike: the caller alone") << 1;
        QTest::newRow("two CPUs: one band thread") << 2;
    }
    void withinTheMask()
    {
        QFETCH(int, cpus);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, QString::number(cpus));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        if (p.exitCode() == 2)
            QSKIP("fewer CPUs usable than the mask needs");
        QCOMPARE(p.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (const char* cpus = std::getenv(kChildVariable))
        return child(std::atoi(cpus));
    QCoreApplication app(argc, argv);
    TestBandMask t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_bandmask.moc"
