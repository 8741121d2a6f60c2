// Crash dumps: one text dump per run, owner-only, named after the dump pattern.
#include "LogicProcessor/Core/CrashHandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Calls the file-name formatter directly, but lets the handler itself act only in a separate child
// program, because a real crash ends the process it happens in. Each crash row gives the child a
// mode, which runChild starts inside a fresh temporary folder; it hands back how the child ended
// and which dumps it left there. The crash test then checks the name, the permissions and the text
// of that one dump against the child's own process id. The state test starts the child itself,
// since it reads standard output, which runChild does not collect.
class TestCrashDump : public QObject {
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void fileNameTooLong();
    void crash_data();
    void crash();
    void stateAfterInstall();

private:
    // What one child run left behind. After a failed start pid stays 0 and err holds the reason,
    // so callers check pid before they trust the other fields.
    struct Run {
        QProcess::ExitStatus status;
        int exitCode;
        qint64 pid;
        QStringList dumps;
        QString err;
    };
    Run runChild(const QString& dir, const QStringList& args);
};

void TestCrashDump::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    // The inputs 2026, 3, 4, 5, 6, 7 and 4711 show the padding: month to second take two digits
    // each, the process id is written as it is.
    QTest::newRow("version") << "DUMP_Qelt" << "V2.2.1" << "DUMP_Qelt-V2.2.1-20260304-050607-4711.dmp";
    // An empty version keeps its separator, hence the two dashes in a row.
    QTest::newRow("no version yet") << "DUMP_Qelt" << "" << "DUMP_Qelt--20260304-050607-4711.dmp";
    QTest::newRow("unknown") << "unknown" << "x" << "unknown-x-20260304-050607-4711.dmp";
}

void TestCrashDump::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    char buf[512];
    const int n = tavrin::formatDumpFileName(buf, sizeof buf, name.toLatin1().constData(),
                                             version.toLatin1().constData(), 2026, 3, 4, 5, 6, 7, 4711);
    QCOMPARE(QString::fromLatin1(buf), expected);
    // The return value is the length without the terminating zero.
    QCOMPARE(n, expected.size());
}

void TestCrashDump::fileNameTooLong()
{
    // "DUMP_Qelt-V2.2.1" alone is 16 characters, so not even that part fits with its terminator;
    // the result must be -1 and not the length of a shortened name.
    char buf[16];
    QCOMPARE(tavrin::formatDumpFileName(buf, sizeof buf, "DUMP_Qelt", "V2.2.1", 2026, 1, 1, 0, 0, 0, 1), -1);
}

TestCrashDump::Run TestCrashDump::runChild(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(CRASH_CHILD), args);
    Run run{};
    if (!p.waitForStarted(10000)) {
        run.err = QStringLiteral("not started");
        return run;
    }
    // Taken while the child is known to have started: QProcess reports 0 once the process has
    // ended.
    run.pid = p.processId();
    p.waitForFinished(60000);
    run.status = p.exitStatus();
    run.exitCode = p.exitCode();
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    run.dumps = QDir(dir).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    return run;
}

void TestCrashDump::crash_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("crashes");     // ends by a signal (else exit code 255)
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("null pointer write") << "segv" << "V2.2.1" << true << "signal: 11 (SIGSEGV)";
    QTest::newRow("abort") << "abort" << "" << true << "signal: 6 (SIGABRT)";
    QTest::newRow("floating point") << "fpe" << "" << true << "signal: 8 (SIGFPE)";
    QTest::newRow("bus error") << "bus" << "" << true << "signal: 7 (SIGBUS)";
    QTest::newRow("illegal instruction") << "ill" << "" << true << "signal: 4 (SIGILL)";
    QTest::newRow("uncaught exception") << "throw" << "" << true << "uncaught std::runtime_error: camera vanished";
    QTest::newRow("pure virtual call") << "pure" << "" << true << "handler: terminate_handler";
    QTest::newRow("stack overflow") << "stack" << "" << true << "signal: 11 (SIGSEGV)";
    // Whatever number of threads fail together, crash() still accepts exactly one dump file.
    QTest::newRow("several threads at once") << "threads" << "" << true << "signal: 11 (SIGSEGV)";
    QTest::newRow("out of memory") << "oom" << "" << false << "handler: out_of_memory_handler";
}

void TestCrashDump::crash()
{
    QFETCH(QString, mode);
    QFETCH(QString, version);
    QFETCH(bool, crashes);
    QFETCH(QString, mustContain);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/crash-XXXXXX"));
    QVERIFY(dir.isValid());
    QStringList args{mode, QStringLiteral("DUMP_Qelt")};
    // Without a version the argument is left out altogether, which the expected name shows as an
    // empty part between two dashes.
    if (!version.isEmpty())
        args << version;
    const Run run = runChild(dir.path(), args);
    QVERIFY2(run.pid > 0, qPrintable(run.err));
    if (crashes)
        QCOMPARE(run.status, QProcess::CrashExit);
    else
        QCOMPARE(run.exitCode, 255);
    QCOMPARE(run.dumps.size(), 1);

    // The version is escaped so that the dots in "V2.2.1" match only dots, and the process id ties
    // the file to this very child.
    const QRegularExpression pattern(QStringLiteral("^DUMP_Qelt-%1-(\\d{4})(\\d{2})(\\d{2})-(\\d{2})(\\d{2})(\\d{2})-%2\\.dmp$")
                                         .arg(QRegularExpression::escape(version))
                                         .arg(run.pid));
    const QRegularExpressionMatch m = pattern.match(run.dumps.first());
    QVERIFY2(m.hasMatch(), qPrintable(run.dumps.first()));
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QVERIFY(date.isValid());
    // One day of tolerance covers a run that crosses midnight between the dump and this check.
    QVERIFY(qAbs(date.daysTo(QDate::currentDate())) <= 1);

    const QString path = dir.filePath(run.dumps.first());
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    QCOMPARE(st.st_mode & 0777, 0600u);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(text.contains(mustContain), qPrintable(text.left(800)));
    QVERIFY(text.contains(QStringLiteral("process id: %1").arg(run.pid)));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("thread id: \\d+"))));
    QVERIFY(text.contains(QStringLiteral("version: ") + version));
    // Only this mode has a known address, the null pointer; the closing newline keeps a longer
    // address that starts with 0x0 from matching.
    if (mode == QLatin1String("segv"))
        QVERIFY(text.contains(QStringLiteral("fault address: 0x0\n")));
    // A real backtrace: several frames, the child's own code among them.
    const QString trace = text.section(QStringLiteral("backtrace:\n"), 1).section(QStringLiteral("memory map:"), 0, 0);
    // With no backtrace heading the section is empty and the count fails here, with the text in
    // the message.
    QVERIFY2(trace.count(QLatin1Char('\n')) >= 3, qPrintable(trace));
    QVERIFY(trace.contains(QStringLiteral("crash_child")));
    QVERIFY(text.contains(QStringLiteral("memory map:\n")));
}

void TestCrashDump::stateAfterInstall()
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/state-XXXXXX"));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    const QString longVersion(200, QLatin1Char('v'));
    p.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("state"), QStringLiteral("-"), longVersion});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // No name gives "unknown"; the version keeps its first 127 bytes; the reserve is held.
    QVERIFY2(out.contains(QStringLiteral("name=unknown version=%1 reserve=1").arg(QString(127, QLatin1Char('v')))),
             qPrintable(out));
    // Installing the handler must not leave a dump file by itself.
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.dmp")}).isEmpty());
}

QTEST_GUILESS_MAIN(TestCrashDump)
#include "tst_crashdump.moc"
