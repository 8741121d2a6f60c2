// The program's one way out, run for real: quit signals with readers streaming and
// during the lock dialog, the exit save on a full disk, oversized files, and a crash
// before the window.
#include "PrivateMounts.h"
#include "ProgramInstall.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace testprogram;

namespace {

// A user configuration that lacks most values: the exit save writes every value,
// so its bytes always differ from these.
QByteArray partialConfiguration(int fontSize, int controlLock = 0)
{
    return QStringLiteral("<?xml version=\"1.0\"?><puregevpersistencefile version=\"1.0\"><AutoCalibration>"
                          "<DisplayCodeFontSize>%1</DisplayCodeFontSize><ControlLock>%2</ControlLock>"
                          "</AutoCalibration></puregevpersistencefile>")
        .arg(fontSize)
        .arg(controlLock)
        .toUtf8();
}

QStringList dumps(const Install& inst)
{
    return QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files) +
           QDir(inst.start()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
}

// A sparse file of `bytes`: large to read, nothing on the disk.
bool sparseFile(const QString& path, qint64 bytes)
{
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(bytes);
}

} // namespace

class TestQuitPath : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { m_streaming.reset(); }
    void streamingReadersQuitCleanly_data();
    void streamingReadersQuitCleanly();
    void eightStreamingReadersQuitTogether_data();
    void eightStreamingReadersQuitTogether();
    void quitEndsAtTheDeadline_data();
    void quitEndsAtTheDeadline();
    void signalDuringLockDialogQuits();
    void fullDiskKeepsTheConfiguration();
    void oversizedFilesDoNotStopTheProgram_data();
    void oversizedFilesDoNotStopTheProgram();
    void crashBeforeTheWindowNamesTheDumpWithTheVersion();

private:
    // The install the streaming runs share.
    std::unique_ptr<Install> m_streaming;
};

void TestQuitPath::streamingReadersQuitCleanly_data()
{
    QTest::addColumn<int>("run");
    const int runs = qEnvironmentVariableIsSet("TAVRIN_QUIT_RUNS") ? qEnvironmentVariableIntValue("TAVRIN_QUIT_RUNS")
                                                                   : 20;
    for (int run = 1; run <= runs; ++run)
        QTest::addRow("run %d", run) << run;
}

// SIGTERM while four readers stream, again and again (one row a run, in one
// install): every run ends with exit 0, its configuration saved, its slot free and
// no crash dump.
void TestQuitPath::streamingReadersQuitCleanly()
{
    QFETCH(int, run);
    if (!m_streaming) {
        m_streaming.reset(new Install);
        QVERIFY(m_streaming->make(QStringLiteral(QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    }
    const Install& inst = *m_streaming;
    const QString config = inst.appData() + QStringLiteral("/Tavrin0.cacfg");
    const QString registry = inst.appData() + QStringLiteral("/ConfigUse.ini");
    QVERIFY(writeBytes(config, partialConfiguration(30 + run)));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 pid = inst.run(p, {QStringLiteral("stream")}, 4);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("streaming 4"),
                              qPrintable(QString::fromLocal8Bit(p.readAllStandardError())), 300000);
    QVERIFY(readBytes(registry).contains("User0=1"));

    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QVERIFY2(p.waitForFinished(60000), "the program did not end");
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QStringLiteral("status %1, code %2\n%3")
                            .arg(int(p.exitStatus()))
                            .arg(p.exitCode())
                            .arg(err.right(3000))));
    const QByteArray saved = readBytes(config);
    QVERIFY2(saved.contains(QStringLiteral("<DisplayCodeFontSize>%1</DisplayCodeFontSize>").arg(30 + run).toUtf8()) &&
                 saved.contains("<SaveImageBufListSize>200</SaveImageBufListSize>"),
             saved.constData());
    QVERIFY2(readBytes(registry).contains("User0=0"), readBytes(registry).constData());
    QVERIFY2(dumps(inst).isEmpty(), qPrintable(dumps(inst).join(", ")));
    const QString log = readLogs(inst.start() + QStringLiteral("/Log"));
    QCOMPARE(log.count(QStringLiteral("quit requested (signal 15), closing")), run);
}

void TestQuitPath::eightStreamingReadersQuitTogether_data()
{
    QTest::addColumn<int>("run");
    const int runs = qEnvironmentVariableIsSet("TAVRIN_QUIT8_RUNS") ? qEnvironmentVariableIntValue("TAVRIN_QUIT8_RUNS")
                                                                    : 2;
    for (int run = 1; run <= runs; ++run)
        QTest::addRow("run %d", run) << run;
}

// SIGTERM while eight readers stream: the readers close side by side, nothing asks
// or writes a reader once the quit has begun (the log, and each simulated reader's
// own record of the writes it took, printed by the child at its end), no display
// starts, and the program ends with code 0 and its configuration whole. The time
// from the signal to the end is printed for scripts/measure_import_quit.sh.
void TestQuitPath::eightStreamingReadersQuitTogether()
{
    QFETCH(int, run);
    Install inst;
    QVERIFY(inst.make(QStringLiteral(QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    // Eight readers the program may open: the listed one that another application
    // holds is left out (further readers are made like the first GigE one).
    const QString simList = inst.program() + QStringLiteral("/Conf/Ostrakam/ostrakam-sim.json");
    QJsonObject sims = QJsonDocument::fromJson(readBytes(simList)).object();
    QJsonArray free;
    for (const QJsonValue& camera : sims.value(QStringLiteral("cameras")).toArray())
        if (!camera.toObject().contains(QStringLiteral("foreignAccess")))
            free.append(camera);
    sims.insert(QStringLiteral("cameras"), free);
    QVERIFY(writeBytes(simList, QJsonDocument(sims).toJson()));
    const QString config = inst.appData() + QStringLiteral("/Tavrin0.cacfg");
    QVERIFY(writeBytes(config, partialConfiguration(40 + run)));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 pid = inst.run(p, {QStringLiteral("stream")}, 8);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("streaming 8"),
                              qPrintable(QString::fromLocal8Bit(p.readAllStandardError())), 300000);

    QElapsedTimer took;
    took.start();
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    // A hang guard, not a speed measure.
    QVERIFY2(p.waitForFinished(60000), "the program did not end");
    std::fprintf(stderr, "ended %lld ms after SIGTERM\n", static_cast<long long>(took.elapsed()));
    out += p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QStringLiteral("status %1, code %2\n%3").arg(int(p.exitStatus())).arg(p.exitCode()).arg(err.right(3000))));
    const QByteArray saved = readBytes(config);
    QVERIFY2(saved.contains(QStringLiteral("<DisplayCodeFontSize>%1</DisplayCodeFontSize>").arg(40 + run).toUtf8()) &&
                 saved.trimmed().endsWith("</puregevpersistencefile>"),
             saved.constData());
    QVERIFY2(readBytes(inst.appData() + QStringLiteral("/ConfigUse.ini")).contains("User0=0"), "the slot is still taken");
    QVERIFY2(dumps(inst).isEmpty(), qPrintable(dumps(inst).join(", ")));

    // What happened from the quit on.
    const QStringList lines = readLogs(inst.start() + QStringLiteral("/Log")).split(QLatin1Char('\n'));
    int from = -1;
    for (int i = 0; i < lines.size() && from < 0; ++i)
        if (lines.at(i).contains(QLatin1String("quit requested (signal 15), closing")))
            from = i;
    QVERIFY2(from >= 0, "no quit in the log");
    const QStringList after = lines.mid(from);
    if (qEnvironmentVariableIsSet("TAVRIN_QUIT_TRACE"))
        std::fprintf(stderr, "%s\n", qPrintable(after.join(QLatin1Char('\n'))));
    QStringList asked;
    for (const QString& line : after)
        if (line.contains(QLatin1String("get camera invalid")) || line.contains(QLatin1String("get camera fail")) ||
            line.contains(QLatin1String("camera is not connected")) || line.contains(QLatin1String("DisplayThread run begin")) ||
            line.contains(QLatin1String("writeReg error")) || line.contains(QLatin1String("readReg error")))
            asked << line.left(300);
    QVERIFY2(asked.isEmpty(), qPrintable(asked.mid(0, 20).join(QLatin1Char('\n'))));
    QCOMPARE(after.filter(QStringLiteral("end to closeDevice.")).size(), 8);

    // Each reader's writes after the quit began: the message channel closed, and
    // nothing after the disconnect.
    QStringList late;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("late write "))
            late << QString::fromUtf8(line);
    QVERIFY2(late.isEmpty(), qPrintable(late.join(QLatin1Char('\n'))));
    QCOMPARE(out.count("writes checked "), 8);
}

// SIGTERM while something the quit waits for never ends: the quit's deadline ends the
// program with code 0, the configuration saved, the slot freed and what it left named.
void TestQuitPath::quitEndsAtTheDeadline_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QByteArray>("ready");
    QTest::addColumn<QString>("said");
    // A reader's stream stop never returns: the reader is named, once.
    QTest::newRow("held reader") << "hold" << 2 << QByteArray("streaming 2") << "still closing 1500 ms";
    // A task of the shared pool whose thread could not be made never runs.
    QTest::newRow("pool task without a thread") << "pool" << 0 << QByteArray("pool task waiting")
                                                << "tasks of the thread pool still waiting 1500 ms";
}

void TestQuitPath::quitEndsAtTheDeadline()
{
    QFETCH(QString, mode);
    QFETCH(int, cameras);
    QFETCH(QByteArray, ready);
    QFETCH(QString, said);
    Install inst;
    QVERIFY(inst.make(QStringLiteral(QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    const QString config = inst.appData() + QStringLiteral("/Tavrin0.cacfg");
    const QString registry = inst.appData() + QStringLiteral("/ConfigUse.ini");
    QVERIFY(writeBytes(config, partialConfiguration(23)));
    qputenv("QUIT_DEADLINE_MS", "1500");
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 pid = inst.run(p, {mode}, cameras);
    qunsetenv("QUIT_DEADLINE_MS");
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QByteArray out;
    QTRY_VERIFY2_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains(ready),
                              qPrintable(QString::fromLocal8Bit(p.readAllStandardError())), 300000);
    const QRegularExpression heldLine(QStringLiteral("held (\\S+)\n"));
    const QString key = heldLine.match(QString::fromUtf8(out)).captured(1);
    QVERIFY2(mode != QLatin1String("hold") || !key.isEmpty(), out.constData());

    QElapsedTimer took;
    took.start();
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    // A hang guard: without the deadline the program would wait forever.
    QVERIFY2(p.waitForFinished(60000), "the program did not end");
    std::fprintf(stderr, "ended %lld ms after SIGTERM (deadline 1500 ms)\n", static_cast<long long>(took.elapsed()));
    out += p.readAllStandardOutput();
    QVERIFY2(!out.contains("pool task ran"), out.constData());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QStringLiteral("status %1, code %2\n%3").arg(int(p.exitStatus())).arg(p.exitCode()).arg(err.right(3000))));
    const QByteArray saved = readBytes(config);
    QVERIFY2(saved.contains("<DisplayCodeFontSize>23</DisplayCodeFontSize>") &&
                 saved.contains("<SaveImageBufListSize>200</SaveImageBufListSize>"),
             saved.constData());
    QVERIFY2(readBytes(registry).contains("User0=0"), readBytes(registry).constData());
    QVERIFY2(dumps(inst).isEmpty(), qPrintable(dumps(inst).join(", ")));
    const QString log = readLogs(inst.start() + QStringLiteral("/Log"));
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(said))
            lines << line;
    // Said once (naming the held reader); the exit's last line is there.
    QVERIFY2(lines.size() == 1 && lines.first().contains(key), qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QStringLiteral("exit 0")), qPrintable(log.right(3000)));
}

// The lock dialog runs a modal loop of its own while the window is built; a signal
// that arrives then still ends the program, and the lock stays on for the next start.
void TestQuitPath::signalDuringLockDialogQuits()
{
    Install inst;
    QVERIFY(inst.make(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    const QString config = inst.appData() + QStringLiteral("/Tavrin0.cacfg");
    QVERIFY(writeBytes(config, partialConfiguration(25, 1)));
    QProcess p;
    const qint64 pid = inst.run(p);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + QStringLiteral("/Log"))
                                 .contains(QStringLiteral("interface locked: waiting for the control password")),
                             30000);
    QTest::qWait(200); // the dialog's loop runs

    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QVERIFY2(p.waitForFinished(30000), "the quit signal was lost while the lock dialog was up");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray saved = readBytes(config);
    QVERIFY2(saved.contains("<ControlLock>1</ControlLock>") && saved.contains("<DisplayCodeFontSize>25<"),
             saved.constData());
    QVERIFY(readBytes(inst.appData() + QStringLiteral("/ConfigUse.ini")).contains("User0=0"));
}

// The disk is full when the program quits: the save at exit keeps the old file byte
// for byte, leaves no temporary file, and says so once on the standard error.
void TestQuitPath::fullDiskKeepsTheConfiguration()
{
    if (::geteuid() != 0)
        QSKIP("mounting a full tmpfs needs root");
    Install inst;
    QVERIFY(inst.make(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    const QString home = inst.root.path() + QStringLiteral("/fullhome");
    QVERIFY(QDir().mkpath(home));
    const testsupport::TmpfsMount tmpfs(home, "size=4m,mode=0700");
    if (!tmpfs.ok())
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: %1").arg(tmpfs.error())));

    const QString appData = home + QStringLiteral("/.local/share/Tavrin");
    const QString config = appData + QStringLiteral("/Tavrin0.cacfg");
    const QByteArray old = partialConfiguration(41);
    QVERIFY(writeBytes(config, old));
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 pid = inst.run(p, {}, 0, home);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(appData + QStringLiteral("/ConfigUse.ini")).contains("User0=1"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(inst.start() + QStringLiteral("/Log")).contains(QStringLiteral("Tavrin mode is:" TAVRIN_BUILD_TYPE)),
                             30000);
    QTest::qWait(300); // the event loop runs

    {
        // Fill the disk.
        QFile filler(home + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(64 * 1024, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());

    QCOMPARE(readBytes(config), old);
    const QStringList left = QDir(appData).entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    QCOMPARE(err.count(QStringLiteral("could not be saved")), 1);
    QVERIFY2(err.contains(QStringLiteral("Tavrin: %1 could not be saved: cannot write %1: No space left on device. "
                                         "The previous file is kept.")
                              .arg(config)),
             qPrintable(err));
    QVERIFY(readLogs(inst.start() + QStringLiteral("/Log")).contains(QStringLiteral("No space left on device")));
}

void TestQuitPath::oversizedFilesDoNotStopTheProgram_data()
{
    QTest::addColumn<QString>("file");    // below the install root
    QTest::addColumn<QString>("logged");  // the clear error
    QTest::addColumn<bool>("keptInPlace"); // false: moved aside (the slot registry)
    QTest::newRow("style sheet") << "prog/Skins/Default/style.qss"
                                 << "style sheet not applied: %1 is 200 MiB, more than the 1 MiB allowed" << true;
    QTest::newRow("slot registry") << "home/.local/share/Tavrin/ConfigUse.ini"
                                   << "slot registry: %1 is 200 MiB, more than the 1 MiB allowed" << false;
    QTest::newRow("installation settings")
        << "prog/Conf/config.ini" << "%1 is 200 MiB, more than the 1 MiB an INI file may have: not read" << true;
}

// A 200 MiB file the program reads at start is refused with a clear error, from its
// size alone: the program starts and quits as usual.
void TestQuitPath::oversizedFilesDoNotStopTheProgram()
{
    QFETCH(QString, file);
    QFETCH(QString, logged);
    QFETCH(bool, keptInPlace);
    Install inst;
    QVERIFY(inst.make(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    const QString path = inst.root.path() + QLatin1Char('/') + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(sparseFile(path, 200LL << 20));

    QProcess p;
    const qint64 pid = inst.run(p);
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    const QString logs = inst.start() + QStringLiteral("/Log");
    QTRY_VERIFY_WITH_TIMEOUT(readLogs(logs).contains(logged.arg(path)), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(readBytes(inst.appData() + QStringLiteral("/ConfigUse.ini")).contains("User0=1"), 30000);
    QTest::qWait(300);
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    if (keptInPlace) {
        QCOMPARE(QFileInfo(path).size(), 200LL << 20);
    } else {
        const QStringList aside = QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(readBytes(path).contains("User0=0"));
    }
}

// The dump of a crash that comes before the window (and its About box) exists is
// named with the version of "Conf/version" all the same.
void TestQuitPath::crashBeforeTheWindowNamesTheDumpWithTheVersion()
{
    Install inst;
    QVERIFY(inst.make(QStringLiteral(QUIT_CHILD), QStringLiteral(TAVRIN_PROGRAM_DIR)));
    QVERIFY(writeBytes(inst.program() + QStringLiteral("/Conf/version"), "Version:V9.8.7:test\n"));
    QProcess p;
    const qint64 pid = inst.run(p, {QStringLiteral("crash")});
    StopOnExit stop{p};
    QVERIFY(pid > 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    const QStringList found = QDir(inst.program()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QCOMPARE(found.size(), 1);
    const QRegularExpression name(QStringLiteral("^DUMP_Qelt-V9\\.8\\.7-\\d{8}-\\d{6}-%1\\.dmp$").arg(pid));
    QVERIFY2(name.match(found.first()).hasMatch(), qPrintable(found.first()));
}

TAVRIN_TEST_MAIN_WITH_MOUNTS(TestQuitPath)
#include "tst_quitpath.moc"
