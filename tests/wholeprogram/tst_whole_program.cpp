// The whole program along a user's path (user_path_child: the real program driven
// from inside) with two simulated readers, then quit by SIGTERM: every step ends,
// the program exits 0 and the sanitizer in it reports nothing. In the
// AddressSanitizer and ThreadSanitizer builds everything is instrumented; in the
// ordinary build the program carries AddressSanitizer itself, which sees every
// allocation of the process (a double or invalid free anywhere, a write after
// free in its own code) and fills freed memory so that a late use goes wrong.
#include "ProgramInstall.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace testprogram;

namespace {

// Reports of the program go to files in `folder`; the options of the sanitized
// build (scripts/sanitize.sh) are kept, the folder comes last and wins.
void sendReportsTo(const QString& folder)
{
    const QByteArray logs = QFile::encodeName(folder);
    const QByteArray kind = TAVRIN_SANITIZE_KIND;
    const auto extend = [](const char* name, const QByteArray& more) {
        const QByteArray old = qgetenv(name);
        qputenv(name, old.isEmpty() ? more : old + ':' + more);
    };
    if (kind == "thread") {
        extend("TSAN_OPTIONS", "exitcode=66:log_path=" + logs + "/tsan:log_exe_name=1");
        return;
    }
    if (kind.isEmpty()) {
        // The sanitizer's runtime must come first in the program: no other preload.
        qunsetenv("LD_PRELOAD");
        // Only the program is instrumented: leaks inside the libraries are not its own.
        qputenv("ASAN_OPTIONS", "detect_leaks=0:max_free_fill_size=4096:free_fill_byte=190:log_path=" + logs +
                                    "/asan:log_exe_name=1");
        return;
    }
    extend("ASAN_OPTIONS", "log_path=" + logs + "/asan:log_exe_name=1");
    extend("UBSAN_OPTIONS", "log_path=" + logs + "/ubsan:log_exe_name=1");
}

QString readAll(const QString& folder)
{
    QString all;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(file.readAll());
    }
    return all;
}

} // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT
private slots:
    void userPathThenQuitReportsNothing()
    {
        Install inst;
        QVERIFY(inst.make(QStringLiteral(USER_PATH_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
        QTemporaryDir reports;
        QVERIFY(reports.isValid());
        sendReportsTo(reports.path());

        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels); // steps and reports in one stream
        const qint64 pid = inst.run(p, {}, 2);
        StopOnExit stop{p};
        QVERIFY(pid > 0);
        // Whole lines of the program's output: a step, "ready", "stuck at ...", a report.
        QByteArray out;
        QByteArray partial;
        bool ready = false;
        bool stuck = false;
        const auto takeOutput = [&] {
            const QByteArray more = p.readAllStandardOutput();
            out += more;
            partial += more;
            int end;
            while ((end = partial.indexOf('\n')) >= 0) {
                const QByteArray line = partial.left(end).trimmed();
                partial.remove(0, end + 1);
                if (line.startsWith("step ") || line.startsWith("stuck ") || line.startsWith("message box"))
                    std::fprintf(stderr, "%s\n", line.constData());
                ready = ready || line == "ready";
                stuck = stuck || line.startsWith("stuck at");
            }
        };
        // Sanitized, every step takes several times longer. A plain loop, not QTRY_*:
        // those macros take the limit unparenthesised, and a conditional there made
        // their poll interval the whole limit.
        const int limitMs = QByteArray(TAVRIN_SANITIZE_KIND).isEmpty() ? 300000 : 1200000;
        QDeadlineTimer limit(limitMs);
        while (!ready && !stuck && p.state() != QProcess::NotRunning && !limit.hasExpired()) {
            p.waitForReadyRead(200);
            takeOutput();
        }
        QVERIFY2(ready, qPrintable(QString::fromLocal8Bit(out.right(8000)) + readAll(reports.path()).left(6000)));
        QVERIFY2(out.contains("region editor RegionRoi"), out.constData());

        QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
        QVERIFY2(p.waitForFinished(300000), "the program did not end");
        takeOutput();
        const QString found = readAll(reports.path());
        QVERIFY2(found.isEmpty(), qPrintable(found.left(12000)));
        static const QRegularExpression report(
            QStringLiteral("ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error: "));
        QVERIFY2(!QString::fromLocal8Bit(out).contains(report), out.right(8000).constData());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QStringLiteral("status %1, code %2\n%3")
                                .arg(int(p.exitStatus()))
                                .arg(p.exitCode())
                                .arg(QString::fromLocal8Bit(out.right(4000)))));
        QVERIFY(readLogs(inst.start() + QStringLiteral("/Log")).contains(QStringLiteral("quit requested (signal 15)")));
    }
};

QTEST_GUILESS_MAIN(TestWholeProgram)
#include "tst_whole_program.moc"
