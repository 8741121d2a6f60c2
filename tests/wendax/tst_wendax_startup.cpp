// Wendax start-up: first argument, daily log and its cleanup, and single instance
// with real processes of the program.
#include "StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // the program is built the same way; its memory is the sanitizer's
#else
// Consulted just once, to skip the memory limit in the flood test.
constexpr bool kSanitized = false;
#endif

// A copy of the program in a folder of its own, so its log and settings stay there.
struct ProgramCopy {
    // Absolute, because the program is started from a different working directory.
    QString folder;
    QString program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    // Starts from an empty folder, since logs, settings or locks of an earlier run would distort
    // the checks. The folder must exist before the copy: QFile::copy() creates no directories and
    // overwrites no existing file.
    explicit ProgramCopy(const QString& name)
    {
        folder = QDir::currentPath() + QLatin1Char('/') + name;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + "/runtime");
        // An XDG runtime directory has to be accessible to its owner alone, and Qt complains about
        // wider permissions.
        QFile(folder + "/runtime").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program = folder + "/Wendax";
        QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/Wendax"), program);
        // The offscreen platform lets the real window be built without a display server.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", folder + "/runtime");
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        env.insert("WENDAX_ANSWER_MODALS", "1");
    }
    // Gives an empty string while the file doesn't exist yet, so tests can poll it from the moment
    // the process starts.
    QString log() const
    {
        QFile f(wendax::logFilePath(folder + "/Log", QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void start(QProcess& p, const QStringList& args = {})
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QDir::currentPath()); // not the program's folder
        p.start(program, args);
    }
};

// Kills without a chance to save, so it is meant for cleaning up. The wait matters because a
// QProcess should not be destroyed while its process runs. Does nothing for one that has already
// ended.
void stop(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.kill();
    p.waitForFinished(5000);
}

} // namespace

// Some tests call the wendax functions directly, others run the copied program and judge it from
// outside by its log, exit code and files. The log line "Read serial port info" serves them as the
// sign that start-up has got as far as the window.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void externalStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("external");
        // Index 0 is the program name. The word counts just at index 1, in this exact spelling.
        QTest::newRow("exact") << QStringList{"Wendax", "External_Start"} << true;
        QTest::newRow("none") << QStringList{"Wendax"} << false;
        QTest::newRow("other case") << QStringList{"Wendax", "external_start"} << false;
        QTest::newRow("leading dash") << QStringList{"Wendax", "-External_Start"} << false;
        QTest::newRow("second argument") << QStringList{"Wendax", "x", "External_Start"} << false;
    }
    void externalStart()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, external);
        QCOMPARE(wendax::isExternalStart(args), external);
    }

    void logFileName()
    {
        // Month and day are padded to two digits: 9 September becomes 09_09.
        QCOMPARE(wendax::logFilePath("/p/Log", QDate(2024, 9, 9)), QStringLiteral("/p/Log/log_Wendax_2024_09_09.txt"));
    }

    // Only Wendax's own log names go, and only when old; the folder may be Tavrin's "Log".
    void oldLogFiles_data()
    {
        QTest::addColumn<QString>("name");
        // Sets the file's modification time, which decides the age. The date in the name doesn't:
        // the rows named 2020_01_01 are given an age of ten days.
        QTest::addColumn<int>("daysOld");
        QTest::addColumn<bool>("kept");
        QTest::newRow("own, three days") << "log_Wendax_2024_09_06.txt" << 3 << false;
        QTest::newRow("own, ten days") << "log_Wendax_2020_01_01.txt" << 10 << false;
        QTest::newRow("own later file") << "log_Wendax_2020_01_01.3.txt" << 10 << false;
        QTest::newRow("own, two days") << "log_Wendax_2024_09_07.txt" << 2 << true;
        QTest::newRow("own, today") << "log_Wendax_2024_09_09.txt" << 0 << true;
        QTest::newRow("image input record") << "InputFileLog_x.txt" << 400 << true;
        QTest::newRow("user notes") << "notes.txt" << 400 << true;
        QTest::newRow("own prefix, other name") << "log_Wendax_notes.txt" << 400 << true;
        QTest::newRow("own prefix, backup") << "log_Wendax_2020-01-01-backup.txt" << 400 << true;
        QTest::newRow("own date, other suffix") << "log_Wendax_2020_01_01.txt.bak" << 400 << true;
        QTest::newRow("not txt") << "old.log" << 30 << true;
    }
    void oldLogFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, daysOld);
        QFETCH(bool, kept);
        const QString folder = QDir::currentPath() + "/oldlogs";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // A fixed time shortly after midnight, so the result doesn't depend on when the test runs.
        const QDateTime now(QDate(2024, 9, 9), QTime(0, 30));
        QFile f(folder + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Written out before the time is set, because a later write would set the modification
        // time back to the present.
        f.flush();
        // The added 12 hours tell days from elapsed hours. With now at 00:30 on the 9th, three
        // days old means the 6th at 12:30, just 60 hours back, and the file must still go. Two
        // days old means the 7th at 12:30, 36 hours back, and it stays. Zero days lies 12 hours
        // ahead of now and stays too.
        QVERIFY(f.setFileTime(now.addDays(-daysOld).addSecs(3600 * 12), QFileDevice::FileModificationTime));
        f.close();
        // The return value is the number of files removed.
        QCOMPARE(wendax::removeOldLogFiles(folder, now), kept ? 0 : 1);
        QCOMPARE(QFileInfo::exists(folder + "/" + name), kept);
    }

    // A start in a program folder whose "Log" Tavrin shares: Wendax's old log goes,
    // with a line in today's log; Tavrin's records and the user's files stay.
    void startKeepsOtherFilesOfASharedLogFolder()
    {
        ProgramCopy copy("sharedlog");
        const QString log = copy.folder + "/Log";
        QVERIFY(QDir().mkpath(log));
        // Several of these come close to the log's own name pattern, so a loose match on the
        // prefix or the ending would delete them.
        const QStringList others = {"InputFileLog_SimReader-G1.txt", "notes.txt", "log_Wendax_notes.txt",
                                    "log_Wendax_2020-01-01-backup.txt", "Tavrin_2020_01_01.txt"};
        const QStringList own = {"log_Wendax_2020_01_01.txt", "log_Wendax_2020_01_01.1.txt"};
        for (const QString& name : others + own) {
            QFile f(log + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept?\n");
            f.flush();
            // Long past the age limit for all of them, so the others can be spared by their names
            // alone.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-400), QFileDevice::FileModificationTime));
        }
        QProcess p;
        copy.start(p);
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(copy.log().contains("[INFO] Read serial port info"), 15000);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(15000));
        for (const QString& name : others)
            QVERIFY2(QFileInfo::exists(log + "/" + name), qPrintable(name));
        for (const QString& name : own) {
            QVERIFY2(!QFileInfo::exists(log + "/" + name), qPrintable(name));
            QVERIFY(copy.log().contains("[INFO] removed old log file " + name));
        }
        QStringList left = QDir(log).entryList(QDir::Files);
        left.sort();
        QStringList expected = others;
        expected << QFileInfo(wendax::logFilePath(log, QDate::currentDate())).fileName();
        expected.sort();
        // The full listing is compared, so a leftover or an unexpected new file fails the test as
        // well. Both lists are sorted because the order of entries doesn't matter.
        QCOMPARE(left, expected);
    }

    // Both objects belong to one process, so the lock has to be tied to the object that acquired
    // it, not just to a process id. The first holds it until the end of the test.
    void lockInOneProcess()
    {
        const QString path = QDir::currentPath() + "/one.lock";
        QFile::remove(path);
        wendax::SingleInstance first(path);
        QVERIFY(first.acquire());
        wendax::SingleInstance second(path);
        QVERIFY(!second.acquire());
    }

    void staleLockIsTakenOver()
    {
        const QString path = QDir::currentPath() + "/stale.lock";
        QFile::remove(path);
        // A lock file left by a process that no longer runs.
        QProcess gone;
        // Runs a command that exits at once, to obtain a process that is certainly over.
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForFinished(5000));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three lines: process id, program name and host name. processId() gives 0 once a process
        // has ended, hence the fallback number. The host name has to be this machine's, since a
        // process id says nothing about another one.
        f.write(QByteArray::number(gone.processId() > 0 ? gone.processId() : 999999) + "\nWendax\n"
                + QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        wendax::SingleInstance instance(path);
        QVERIFY(instance.acquire());
    }

    // SIGTERM, SIGINT and SIGHUP close the window as its close button does: exit 0,
    // the settings saved (keys added, every other line kept).
    void quitSignalSavesTheSettings_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void quitSignalSavesTheSettings()
    {
        QFETCH(int, signo);
        // A folder for each signal, so one row can't find the log lines of another.
        ProgramCopy copy(QStringLiteral("quitsignal%1").arg(signo));
        const QString settings = copy.folder + "/SerialPortInfo.ini";
        // No saved connection (no baud rate): nothing is opened.
        const QByteArray before = "; site notes\n[General]\nOutputSpeed=2\nLine=\xb6\xfe\n";
        {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QProcess p;
        copy.start(p);
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(copy.log().contains("[INFO] Read serial port info"), 15000);
        QTest::qWait(200);
        ::kill(pid_t(p.processId()), signo);
        QVERIFY(p.waitForFinished(15000));
        // A process killed by a signal is reported as CrashExit, so this shows that the signal was
        // caught and the program ended by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(copy.log().contains(QStringLiteral("[INFO] quit signal %1 received, closing").arg(signo)));
        QVERIFY(copy.log().contains("[INFO] Save serial port info"));
        QFile f(settings);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        // The old content must come first, byte for byte, with new keys behind it.
        QVERIFY2(after.startsWith(before),
                 after.constData());
        // The line breaks on both sides make whole lines match, not parts of longer ones.
        QVERIFY2(after.contains("\nKeyOutput=1\n") && after.contains("\ntrayEnable=1\n"), after.constData());
    }

    // SIGTERM while a reader floods the TCP client with 256 MiB: the program's memory
    // stays bounded, and it saves the settings and ends normally.
    void quitSignalDuringAFlood()
    {
        ProgramCopy copy("quitflood");
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks one. getsockname() then fills in the real
        // number in network byte order, which is why ntohs() is needed for the settings file.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 1) == 0
                && ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0);
        {
            QFile f(copy.folder + "/SerialPortInfo.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // With a baud rate present this counts as a saved connection, so the program dials the
            // listener by itself.
            f.write(QStringLiteral("[General]\nBaudRate=9600\nTcpType=0\nTcpClientIP=127.0.0.1\nTcpPort=%1\n"
                                   "OutputType=TCP\nKeyOutput=-1\ntrayEnable=-1\n")
                        .arg(ntohs(a.sin_port))
                        .toUtf8());
        }
        const qint64 total = 256ll << 20;
        // Shared between the sending thread and the test thread, hence atomic.
        std::atomic<qint64> sent{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> closed{false};
        // The sender has its own thread because the test thread is busy polling. Its waits last at
        // most 20 ms, so it notices the stop flag soon. From here to the Cleanup object no check
        // may leave the function: destroying a running std::thread ends the whole test program.
        std::thread thread([&] {
            int fd = -1;
            while (!stop && fd < 0) {
                pollfd pf{listener, POLLIN, 0};
                if (::poll(&pf, 1, 20) > 0)
                    fd = ::accept(listener, nullptr, nullptr);
            }
            const QByteArray chunk(64 * 1024, 'F');
            while (fd >= 0 && !stop) {
                pollfd pf{fd, POLLOUT, 0};
                if (::poll(&pf, 1, 20) <= 0)
                    continue;
                // Full chunks up to the total, then single bytes, so data is still arriving when
                // the signal comes and a closed connection shows up as a failed send. MSG_NOSIGNAL
                // keeps that failure from killing the test with SIGPIPE, and MSG_DONTWAIT keeps
                // the call from blocking.
                const ssize_t r = ::send(fd, chunk.constData(), sent < total ? chunk.size() : 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // A full buffer or an interrupted call is tried again. Other errors mean that the
                // program has closed its end.
                if (r < 0 && errno != EAGAIN && errno != EINTR) {
                    closed = true;
                    break;
                }
                if (r > 0)
                    sent += r;
            }
            if (fd >= 0)
                ::close(fd);
        });
        // Ends the reader and the program however the test ends.
        struct Cleanup {
            std::atomic<bool>& stop;
            std::thread& thread;
            int listener;
            QProcess& p;
            ~Cleanup()
            {
                // The order matters: the flag lets the thread's loops end, join() waits for that,
                // and then the listener it polls can be closed.
                stop = true;
                thread.join();
                ::close(listener);
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    p.waitForFinished(5000);
                }
            }
        };
        QProcess p;
        // Declared after the process, so it is destroyed first and still finds it alive. A failed
        // QVERIFY returns from the function, and this runs then too.
        Cleanup cleanup{stop, thread, listener, p};
        copy.start(p);
        QVERIFY(p.waitForStarted(5000));
        // The saved connection is opened at the window's first reopen tick.
        QTRY_VERIFY_WITH_TIMEOUT(sent.load() >= total, 120000);
        QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // VmHWM is the peak of resident memory, so a passing bulge counts as well. It must be read
        // while the process is alive.
        const QRegularExpressionMatch peak = QRegularExpression("VmHWM:\\s+(\\d+) kB").match(QString::fromLatin1(status.readAll()));
        QVERIFY(peak.hasMatch());
        // 150 * 1024 kB are 150 MiB, well under the 256 MiB sent, so a program that hoarded the
        // stream would exceed it.
        if (!kSanitized)
            QVERIFY2(peak.captured(1).toLongLong() < 150 * 1024, qPrintable(peak.captured(0)));
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QTRY_VERIFY(closed.load());
        const QString log = copy.log();
        const int quit = log.indexOf("[INFO] quit signal 15 received, closing");
        QVERIFY(quit > 0);
        // Searching from the quit line checks the order too: the signal, then saving, then the end
        // of the log. A missing line gives -1 and fails.
        QVERIFY(log.indexOf("[INFO] Save serial port info", quit) > quit);
        QVERIFY(log.indexOf("LOG FINALISED", quit) > quit);
    }

    void twoProcesses()
    {
        ProgramCopy copy("twoprocesses");
        QVERIFY(QFileInfo(copy.program).isExecutable());

        QProcess first;
        copy.start(first);
        QVERIFY(first.waitForStarted(5000));
        // The first must be fully up before the second starts, otherwise either of them could win
        // the lock.
        QTRY_VERIFY_WITH_TIMEOUT(copy.log().contains("[INFO] Read serial port info"), 15000);

        QProcess second;
        copy.start(second, {"External_Start"});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255); // -1
        QVERIFY(QString::fromUtf8(second.readAllStandardError())
                    .contains("Tip: A software instance is already running! The current instance will be closed."));
        QCOMPARE(first.state(), QProcess::Running);

        const QString log = copy.log();
        QCOMPARE(log.count("[INFO] Lorvik start..."), 2); // both starts write into today's file
        QCOMPARE(log.count("[INFO] Read serial port info"), 1); // the second never built its window
        QVERIFY(QFileInfo::exists(copy.folder + "/Log"));
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + "/Log")); // the program folder, not the caller's

        // The first one crashes: its lock is left behind and the next start takes it over.
        ::kill(pid_t(first.processId()), SIGKILL);
        // Also collects the dead child, so its process id is really gone when the third start
        // examines the lock.
        QVERIFY(first.waitForFinished(5000));
        QProcess third;
        copy.start(third);
        QVERIFY(third.waitForStarted(5000));
        // Two, because the line of the crashed process is still in today's file.
        QTRY_VERIFY_WITH_TIMEOUT(copy.log().count("[INFO] Read serial port info") == 2, 15000);
        QCOMPARE(third.state(), QProcess::Running);
        stop(third);
        stop(first);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_wendax_startup.moc"
