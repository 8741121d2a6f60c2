// The usable CPU count: cgroup v1 and v2 quotas read from a fake tree (rounded up,
// the tightest of a cgroup and its parents), no quota, unreadable files.
#include "UsableCpus.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Checks the CPU count from the arithmetic up: first a quota divided by its period, then the
// merging of two limits, then the reading of whole cgroup trees, and last the count for the
// running process. In the first three a limit of 0 means "none", which is why unreadable or
// missing data yields 0 instead of an error. The cgroup cases build their files under a temporary
// root that is passed to the function, so they do not depend on the machine's own cgroups.
class TestUsableCpus : public QObject {
    Q_OBJECT

private slots:
    // The result is quota divided by period, rounded up: 150000 / 100000 is 1.5 and gives 2, and
    // 1000 / 100000 still gives 1. Rounding down would turn a small share into 0, which stands for
    // no limit. A period of 0 has to be caught before the division.
    void quotaRoundsUp_data()
    {
        QTest::addColumn<qlonglong>("quota");
        QTest::addColumn<qlonglong>("period");
        QTest::addColumn<int>("cpus");
        QTest::newRow("unlimited") << -1LL << 100000LL << 0;
        QTest::newRow("bad period") << 200000LL << 0LL << 0;
        QTest::newRow("half a CPU") << 50000LL << 100000LL << 1;
        QTest::newRow("exactly two") << 200000LL << 100000LL << 2;
        QTest::newRow("one and a half") << 150000LL << 100000LL << 2;
        QTest::newRow("a tiny share") << 1000LL << 100000LL << 1;
    }
    void quotaRoundsUp()
    {
        QFETCH(qlonglong, quota);
        QFETCH(qlonglong, period);
        QFETCH(int, cpus);
        QCOMPARE(tavrin::cpusFromQuota(quota, period), cpus);
    }

    // A value of 0 or less is ignored and the smaller of the rest wins. With nothing left the
    // result is 1, so callers do not get a count of zero.
    void combine()
    {
        QCOMPARE(tavrin::combineCpuLimits(8, 0), 8);
        QCOMPARE(tavrin::combineCpuLimits(4, 2), 2);
        QCOMPARE(tavrin::combineCpuLimits(1, 8), 1);
        QCOMPARE(tavrin::combineCpuLimits(0, 0), 1);
        QCOMPARE(tavrin::combineCpuLimits(-1, 3), 3);
    }

    void cgroupTree_data()
    {
        // Files of the fake tree, "path=content" with ';' between ('|' ends a line
        // inside a file), and the limit expected.
        QTest::addColumn<QString>("files");
        QTest::addColumn<int>("limit");
        QTest::newRow("no cgroup file") << "" << 0;
        QTest::newRow("v2 max") << "proc/self/cgroup=0::/app;sys/fs/cgroup/app/cpu.max=max 100000" << 0;
        QTest::newRow("v2 quota rounded up")
            << "proc/self/cgroup=0::/app;sys/fs/cgroup/app/cpu.max=250000 100000" << 3;
        // The process's own cgroup is unlimited, but the parent's 1.5 CPUs apply to it too, so the
        // walk has to go on upwards after "max".
        QTest::newRow("v2 parent tighter")
            << "proc/self/cgroup=0::/a/b;sys/fs/cgroup/a/b/cpu.max=max 100000;sys/fs/cgroup/a/cpu.max=150000 100000"
            << 2;
        QTest::newRow("v2 child tighter")
            << "proc/self/cgroup=0::/a/b;sys/fs/cgroup/a/b/cpu.max=100000 100000;sys/fs/cgroup/a/cpu.max=400000 100000"
            << 1;
        // The path in proc/self/cgroup does not exist below the mount, so the limit has to come
        // from cpu.max at the mount's root.
        QTest::newRow("v2 container: host path absent, own cgroup at the mount")
            << "proc/self/cgroup=0::/docker/abc;sys/fs/cgroup/cpu.max=200000 100000" << 2;
        QTest::newRow("v2 cgroup file without cpu.max") << "proc/self/cgroup=0::/app" << 0;
        QTest::newRow("v2 garbage") << "proc/self/cgroup=0::/app;sys/fs/cgroup/app/cpu.max=lots 100000" << 0;
        QTest::newRow("v1 no quota")
            << "proc/self/cgroup=4:cpu,cpuacct:/grp;sys/fs/cgroup/cpu,cpuacct/grp/cpu.cfs_quota_us=-1;"
               "sys/fs/cgroup/cpu,cpuacct/grp/cpu.cfs_period_us=100000"
            << 0;
        QTest::newRow("v1 quota")
            << "proc/self/cgroup=4:cpu,cpuacct:/grp;sys/fs/cgroup/cpu,cpuacct/grp/cpu.cfs_quota_us=300000;"
               "sys/fs/cgroup/cpu,cpuacct/grp/cpu.cfs_period_us=100000"
            << 3;
        QTest::newRow("v1 cpu mounted alone")
            << "proc/self/cgroup=2:cpuacct:/|1:cpu:/grp;sys/fs/cgroup/cpu/grp/cpu.cfs_quota_us=50000;"
               "sys/fs/cgroup/cpu/grp/cpu.cfs_period_us=100000"
            << 1;
        QTest::newRow("v1 quota without period")
            << "proc/self/cgroup=4:cpu,cpuacct:/grp;sys/fs/cgroup/cpu,cpuacct/grp/cpu.cfs_quota_us=300000" << 0;
        // The controller name has to match as a whole: a search for the text "cpu" would also hit
        // "cpuset" and wrongly give 1.
        QTest::newRow("v1 cpuset is not cpu")
            << "proc/self/cgroup=3:cpuset:/grp;sys/fs/cgroup/cpuset/grp/cpu.cfs_quota_us=100000;"
               "sys/fs/cgroup/cpuset/grp/cpu.cfs_period_us=100000"
            << 0;
        // The v1 quota comes to 6 CPUs and the v2 one, found under "unified", to 4; the smaller
        // applies.
        QTest::newRow("hybrid: the tighter of v1 and v2")
            << "proc/self/cgroup=1:cpu:/g|0::/g;sys/fs/cgroup/cpu/g/cpu.cfs_quota_us=600000;"
               "sys/fs/cgroup/cpu/g/cpu.cfs_period_us=100000;sys/fs/cgroup/unified/g/cpu.max=400000 100000"
            << 4;
    }
    void cgroupTree()
    {
        QFETCH(QString, files);
        QFETCH(int, limit);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Skipping empty parts lets the row with no files leave the root empty.
        for (const QString& entry : files.split(';', Qt::SkipEmptyParts)) {
            const int eq = entry.indexOf('=');
            const QString path = root.filePath(entry.left(eq));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            // Declared inside the loop, so each file is closed, and its buffered bytes written
            // out, before the limit is read.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(entry.mid(eq + 1).replace('|', '\n').toUtf8() + "\n");
        }
        QCOMPARE(tavrin::cgroupCpuLimit(root.path().toStdString()), limit);
        // A trailing slash on the root must not change the result.
        QCOMPARE(tavrin::cgroupCpuLimit(root.path().toStdString() + "/"), limit);
    }

    // The running process: at least 1 and never more than its affinity mask.
    void thisProcess()
    {
        cpu_set_t set;
        // The set has to be cleared first; the call below then fills in the CPUs the calling
        // thread may run on.
        CPU_ZERO(&set);
        QCOMPARE(sched_getaffinity(0, sizeof set, &set), 0);
        const int n = tavrin::usableCpuCountNow();
        QVERIFY(n >= 1);
        QVERIFY(n <= CPU_COUNT(&set));
        QCOMPARE(tavrin::usableCpuCount(), n);
    }
};

QTEST_GUILESS_MAIN(TestUsableCpus)
#include "tst_usablecpus.moc"
