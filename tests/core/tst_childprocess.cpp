// Child processes: started through the launcher threads (never the caller's),
// exit codes and output, time limits (killed or left running), working folder,
// no inherited descriptors, and detached children reaped once they end.
#include "Utils/ChildProcess.h"
#include "Utils/ProcessList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {
// Waits end on their event; this only bounds one that never comes.
constexpr int kEventMs = 120000;
constexpr int kNoLimitMs = 600000;
}  // namespace

class TestChildProcess : public QObject {
    Q_OBJECT
private slots:
    void runResults_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        // Limits far beyond what the children take: they end on their own (the limit: below).
        QTest::newRow("exit code and output") << "echo out; echo err >&2; exit 3" << 0u << kNoLimitMs << true << 3
                                              << QByteArray("out\n");
        QTest::newRow("errors merged") << "echo out; echo err >&2" << unsigned(tavrin::RunMergeErrors) << kNoLimitMs
                                       << true << 0 << QByteArray("out\nerr\n");
        QTest::newRow("killed by a signal") << "kill -9 $$" << 0u << kNoLimitMs << true << -1 << QByteArray();
    }
    void runResults()
    {
        QFETCH(QString, script);
        QFETCH(unsigned, flags);
        QFETCH(int, timeoutMs);
        QFETCH(bool, finished);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        const tavrin::SChildResult r = tavrin::runProcessAndWait("sh", {"-c", script}, timeoutMs, flags);
        QVERIFY(r.started);
        QVERIFY(r.pid > 0);
        QCOMPARE(r.finished, finished);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.output, output);
        // Never forked from the thread that asked.
        QVERIFY(tavrin::lastSpawningThread() != QThread::currentThreadId());
        // Nothing is left of it, not even a zombie.
        QVERIFY(!isProcessAlive(quint32(r.pid)));
    }

    // At the limit the child is killed, and all it wrote before is kept, also what is
    // still in the pipe then. The limit's clock stands still until the child has written
    // (however slowly it starts); the launcher, asking it, waits for that too, so that the
    // limit finds nearly all of it unread.
    void killedAtTheLimitKeepsItsOutput()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath("written");
        const auto start = std::chrono::steady_clock::now();
        std::atomic<int> calls{0};
        tavrin::setChildLimitClock([start, written, &calls] {
            if (calls++ == 0)
                return start;  // the limit is set: 300 ms from now
            QElapsedTimer waited;
            waited.start();
            while (!QFile::exists(written) && waited.elapsed() < kEventMs)
                QThread::msleep(5);
            return start + std::chrono::milliseconds(300);
        });
        const auto restore = qScopeGuard([] { tavrin::setChildLimitClock({}); });
        std::atomic<bool> done{false};
        tavrin::SChildResult r;
        // 60,000 bytes fit the pipe: the child does not wait for them to be read.
        QVERIFY(tavrin::runProcess("sh", {"-c", "head -c 60000 /dev/zero | tr '\\0' x; : > \"$1\"; exec sleep 600", "sh", written},
                                   300, [&](const tavrin::SChildResult& result) {
                                       r = result;
                                       done = true;
                                   }));
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), kEventMs);
        QVERIFY(r.started);
        QVERIFY(!r.finished);
        QCOMPARE(r.exitCode, -1);
        QCOMPARE(r.output.size(), 60000);
        QCOMPARE(r.output.count('x'), 60000);
        QVERIFY(!isProcessAlive(quint32(r.pid)));
    }

    void missingProgramDoesNotStart()
    {
        const tavrin::SChildResult r = tavrin::runProcessAndWait("/nonexistent/program", {}, 1000);
        QVERIFY(!r.started);
        QCOMPARE(tavrin::startDetachedProcessAndWait("/nonexistent/program", {}), qint64(0));
    }

    // Past the limit a child may be left to run; it is reaped once it ends.
    void leftRunningAtLimitIsReapedLater()
    {
        const tavrin::SChildResult r =
            tavrin::runProcessAndWait("sleep", {"30"}, 200, tavrin::RunLeaveAtTimeout);
        QVERIFY(r.started && !r.finished);
        QVERIFY(isProcessAlive(quint32(r.pid)));
        QCOMPARE(::kill(pid_t(r.pid), SIGTERM), 0);
        // Reaped: the id leaves the process table.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(r.pid)), kEventMs);
    }

    // A detached start runs in the given folder, in a session of its own, with the
    // environment entries given and without this program's descriptors, and is reaped
    // when it ends.
    void detachedStart()
    {
        QTemporaryDir dir;
        // A descriptor without close-on-exec, as a library might leave one.
        const int fd = ::open("/dev/null", O_RDONLY);
        QVERIFY(fd >= 0);
        QVERIFY(::dup2(fd, 57) == 57);
        qputenv("TAVRIN_CHILD_A", "ours");
        qputenv("TAVRIN_CHILD_B", "kept");
        const qint64 pid = tavrin::startDetachedProcessAndWait(
            "sh",
            {"-c", "pwd > where; if [ -e /proc/self/fd/57 ]; then echo leaked > fds; else echo clean > fds; fi; "
                   "echo \"$TAVRIN_CHILD_A $TAVRIN_CHILD_B\" > env; cat /proc/$$/stat > stat"},
            dir.path(), {"TAVRIN_CHILD_A=given"});
        qunsetenv("TAVRIN_CHILD_A");
        qunsetenv("TAVRIN_CHILD_B");
        ::close(57);
        ::close(fd);
        QVERIFY(pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)), kEventMs);
        QFile where(dir.path() + "/where"), fds(dir.path() + "/fds");
        QVERIFY(where.open(QIODevice::ReadOnly) && fds.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(where.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
        QCOMPARE(fds.readAll().trimmed(), QByteArray("clean"));
        QFile env(dir.path() + "/env"), stat(dir.path() + "/stat");
        QVERIFY(env.open(QIODevice::ReadOnly) && stat.open(QIODevice::ReadOnly));
        QCOMPARE(env.readAll().trimmed(), QByteArray("given kept"));
        // "pid (comm) state ppid pgrp session ...": the shell leads its own session.
        const QByteArray fields = stat.readAll();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        QVERIFY(after.size() > 3);
        QCOMPARE(after.at(3).toLongLong(), pid);
    }

    // With a detached child being reaped, every posted task still wakes a launcher
    // (the reaper's wait must not swallow the wake-up meant for an idle one).
    void tasksRunWhileAChildIsReaped()
    {
        const qint64 pid = tavrin::startDetachedProcessAndWait("sleep", {"3"});
        QVERIFY(pid > 0);
        for (int i = 0; i < 200; ++i) {
            std::atomic<bool> ran{false};
            QVERIFY(tavrin::runOnLauncher([&ran] { ran = true; }));
            QTRY_VERIFY_WITH_TIMEOUT(ran.load(), kEventMs);
            QTest::qWait(1);
        }
        ::kill(pid_t(pid), SIGKILL);
    }

    // Once its last detached child is reaped the reaper sleeps with no timeout, and a
    // new child wakes it again.
    void reaperSleepsWithNoChildLeft()
    {
        for (int round = 0; round < 2; ++round) {
            const qint64 pid = tavrin::startDetachedProcessAndWait("sleep", {"30"});
            QVERIFY(pid > 0);
            QTRY_VERIFY_WITH_TIMEOUT(!tavrin::launcherReaperAsleep(), kEventMs);
            QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)), kEventMs);
            QTRY_VERIFY_WITH_TIMEOUT(tavrin::launcherReaperAsleep(), kEventMs);
        }
    }

    // The asynchronous run reports on a launcher thread, not the caller's.
    void asynchronousRunReportsOffCaller()
    {
        std::atomic<Qt::HANDLE> reporter{nullptr};
        std::atomic<int> code{-2};
        QVERIFY(tavrin::runProcess("sh", {"-c", "exit 7"}, kNoLimitMs, [&](const tavrin::SChildResult& r) {
            reporter = QThread::currentThreadId();
            code = r.exitCode;
        }));
        tavrin::waitForLauncherIdle();
        QCOMPARE(code.load(), 7);
        QVERIFY(reporter.load() != nullptr && reporter.load() != QThread::currentThreadId());
    }
};

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
