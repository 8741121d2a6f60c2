// The PC's time service: commands and stored values through the seam, the real
// command runner, and a private chronyd started, serving NTP from the drop-in's
// lines and stopped, as root and as a normal user.
#include "FakeTimeService.h"
#include "Unprivileged.h"

#include "FindTool.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

using namespace tavrin;
using timetest::FakeBackend;

namespace {
// An unopenable file gives the marker "<missing>" rather than empty text, so a caller can tell it
// from an empty file; gone() depends on this for a vanished /proc entry.
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content and succeeds only if every byte was accepted. The parent folder must
// already exist, since QFile does not create it.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Turns values into text before comparing, so a stored number 5 and a stored "5" count as equal.
QMap<QString, QString> asText(const QMap<QString, QVariant>& values)
{
    QMap<QString, QString> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// What the store must hold after enabling. The disable test starts from the same map and changes
// only the Enabled entry to "0".
const QMap<QString, QString> kServing = {{"Parameters/Type", "NTP"},
                                         {"Config/AnnounceFlags", "5"},
                                         {"TimeProviders/NtpServer/Enabled", "1"},
                                         {"Start", "2"},
                                         {"DelayedAutostart", "1"}};

// A store root alone may write: installed by the same one request.
class RootOnlyStore : public ChronyDropInStore {
public:
    using ChronyDropInStore::ChronyDropInStore;
    // Only the answer about writing changes; path and reading are inherited, so the test can place
    // the file itself and have it read back.
    bool writable() const override { return false; }
};

// A store that accepts writes but keeps a value of its own.
class StubbornStore : public ITimeSettingsStore {
public:
    QMap<QString, QVariant> read() override { return m_values; }
    bool write(const QMap<QString, QVariant>& values) override
    {
        m_values = values;
        // 7 is neither the 1 of enabling nor the 0 of disabling, so both operations read back
        // something they did not write, although write() reported success.
        m_values.insert("TimeProviders/NtpServer/Enabled", 7);
        return true;
    }

private:
    QMap<QString, QVariant> m_values;
};
} // namespace

// Qt Test runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// the one it is named after. The chronyd pair is defined further down, after the socket and
// process helpers it uses.
class TestTimeService : public QObject {
    Q_OBJECT
private slots:
    // Only exit code 0 means running. The -1 row stands for a command that could not be started,
    // the same code processRunner expects from the real runner.
    void runningOnlyWhenActive_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("running");
        QTest::newRow("active") << 0 << true;
        QTest::newRow("inactive") << 3 << false;
        QTest::newRow("failed") << 1 << false;
        QTest::newRow("unknown unit") << 4 << false;
        QTest::newRow("cannot start") << -1 << false;
    }
    void runningOnlyWhenActive()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, running);
        // A unit name other than the chrony seen in the other tests shows that the command takes
        // its unit from the backend.
        FakeBackend fake("timed-test");
        fake.runner->exitCodes["is-active"] = exitCode;
        QCOMPARE(isW32TimeRunning(), running);
        QCOMPARE(fake.runner->takeCalls(), QStringList{"systemctl is-active --quiet timed-test"});
        // value(0) yields 0 when nothing was recorded, so a missing call fails the comparison
        // instead of reading past the list.
        QCOMPARE(fake.runner->timeouts.value(0), 5000);
    }

    void enableWritesTheFiveValues_data()
    {
        QTest::addColumn<QByteArray>("before");
        // An empty array means that no file is created at all, so enabling has to start from
        // nothing.
        QTest::newRow("no file") << QByteArray();
        // Values live in the drop-in as "# key=value" comment lines. All five start out different
        // from the wanted ones, and Kept is an extra key that has to survive the rewrite.
        QTest::newRow("other values") << QByteArray("# Parameters/Type=NT5\n# Config/AnnounceFlags=10\n"
                                                    "# TimeProviders/NtpServer/Enabled=0\n# Start=4\n"
                                                    "# DelayedAutostart=0\n# Kept=yes\n");
        // Neither line holds a stored value: one is a chrony directive, the other a comment
        // without an equals sign.
        QTest::newRow("foreign lines") << QByteArray("server 203.0.113.5 iburst\n# no value here\n");
    }
    void enableWritesTheFiveValues()
    {
        QFETCH(QByteArray, before);
        FakeBackend fake;
        if (!before.isEmpty()) {
            QFile f(fake.store->path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        QVERIFY(enableW32TimeNtpServer());
        QMap<QString, QString> stored = asText(fake.store->read());
        for (auto it = kServing.cbegin(); it != kServing.cend(); ++it)
            QCOMPARE(stored.value(it.key()), it.value());
        QCOMPARE(stored.contains("Kept"), before.contains("Kept"));
        const QByteArray text = fileText(fake.store->path());
        // The line breaks on both sides demand a whole line, so "allow" inside a comment or
        // followed by an address would not match.
        QVERIFY(text.contains("\nallow\n"));
        QVERIFY(text.contains("\nlocal stratum 10\n"));
        QVERIFY(!text.contains("server 203.0.113.5")); // only our lines are kept
        // The exact list also proves that no other command ran: a restart is one stop followed by
        // one start.
        QCOMPARE(fake.runner->takeCalls(), (QStringList{"systemctl stop chrony", "systemctl start chrony"}));
        QVERIFY(!QFile::exists(fake.store->path() + ".tmp"));
    }

    // The stop's exit code has no effect on the result, whether it is 5 or -1; the start alone
    // decides. Stop 5 with start 0 gives true, stop 0 with start 1 gives false.
    void enableFollowsTheStartOnly_data()
    {
        QTest::addColumn<int>("stopExit");
        QTest::addColumn<int>("startExit");
        QTest::addColumn<bool>("result");
        QTest::newRow("both fine") << 0 << 0 << true;
        QTest::newRow("stop failed") << 5 << 0 << true;
        QTest::newRow("stop cannot run") << -1 << 0 << true;
        QTest::newRow("start failed") << 0 << 1 << false;
        QTest::newRow("start cannot run") << 0 << -1 << false;
    }
    void enableFollowsTheStartOnly()
    {
        QFETCH(int, stopExit);
        QFETCH(int, startExit);
        QFETCH(bool, result);
        FakeBackend fake;
        fake.runner->exitCodes["stop"] = stopExit;
        fake.runner->exitCodes["start"] = startExit;
        QCOMPARE(enableW32TimeNtpServer(), result);
    }

    void disableChangesOnlyTheSwitch_data()
    {
        QTest::addColumn<int>("stopExit");
        QTest::addColumn<bool>("result");
        QTest::newRow("stopped") << 0 << true;
        QTest::newRow("stop failed") << 1 << false;
    }
    void disableChangesOnlyTheSwitch()
    {
        QFETCH(int, stopExit);
        QFETCH(bool, result);
        FakeBackend fake;
        QVERIFY(enableW32TimeNtpServer());
        // Discards the stop and start of the enabling above, so the final comparison sees only
        // what disabling ran.
        fake.runner->takeCalls();
        fake.runner->exitCodes["stop"] = stopExit;
        QCOMPARE(disableW32TimeNtpServer(), result);
        // Expected in both rows: even when the stop fails and the result is false, the switch is
        // already stored as 0 and the other four values are untouched.
        QMap<QString, QString> expected = kServing;
        expected["TimeProviders/NtpServer/Enabled"] = "0";
        QCOMPARE(asText(fake.store->read()), expected);
        const QByteArray text = fileText(fake.store->path());
        QVERIFY(!text.contains("allow"));
        QVERIFY(!text.contains("local stratum"));
        QCOMPARE(fake.runner->takeCalls(), QStringList{"systemctl stop chrony"});
    }

    void missingChronyIsTheReason()
    {
        FakeBackend fake;
        fake.backend.chronyd = fake.folder() + "/no-chronyd";
        // The changed backend is handed over here, so apply() has to follow the edits to it.
        fake.apply();
        const STimeServiceResult r = enableNtpServer();
        QVERIFY(!r.ok);
        QCOMPARE(r.failure, TimeServiceFailure::ChronyMissing);
        QVERIFY(timeServiceFailureText(r).contains("chrony is not installed"));
        QVERIFY(fake.runner->takeCalls().isEmpty());
        // The check for chronyd comes before any write, so a refusal leaves no drop-in behind.
        QVERIFY(!QFile::exists(fake.store->path()));
    }

    void normalUserWithoutElevatorIsToldRootIsNeeded()
    {
        FakeBackend fake;
        fake.backend.isRoot = [] { return false; };
        fake.apply();
        // Both operations run while the list is built, before the first pass of the loop, so the
        // checks after it cover enabling and disabling together.
        for (const STimeServiceResult& r : {enableNtpServer(), disableNtpServer()}) {
            QCOMPARE(r.failure, TimeServiceFailure::NeedsRoot);
            QVERIFY(timeServiceFailureText(r).contains("needs root"));
        }
        QVERIFY(fake.runner->takeCalls().isEmpty());
        QVERIFY(!QFile::exists(fake.store->path())); // nothing half done
    }

    // Exit codes 126 and 127 are pkexec's own for a dismissed or unauthorised request and count as
    // a refusal. Another nonzero code, here 3, comes from a step and counts as a service failure.
    void normalUserAsksOnceThroughTheElevator_data()
    {
        QTest::addColumn<bool>("storeWritable");
        QTest::addColumn<int>("elevatorExit");
        QTest::addColumn<int>("failure");
        QTest::newRow("granted") << true << 0 << int(TimeServiceFailure::None);
        QTest::newRow("drop-in written by root") << false << 0 << int(TimeServiceFailure::None);
        QTest::newRow("request dismissed") << true << 126 << int(TimeServiceFailure::ElevationRefused);
        QTest::newRow("not authorised") << true << 127 << int(TimeServiceFailure::ElevationRefused);
        QTest::newRow("a step failed") << true << 3 << int(TimeServiceFailure::ServiceFailed);
    }
    void normalUserAsksOnceThroughTheElevator()
    {
        QFETCH(bool, storeWritable);
        QFETCH(int, elevatorExit);
        QFETCH(int, failure);
        FakeBackend fake;
        const QString dropIn = fake.folder() + "/ntp.conf";
        if (!storeWritable) {
            fake.backend.store = std::make_shared<RootOnlyStore>(dropIn);
            // What root's install leaves (the fake runs nothing): read back after the request.
            QFile f(dropIn);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ChronyDropInStore::text(ntpServerValues()));
        }
        fake.backend.isRoot = [] { return false; };
        fake.backend.elevator = QStringLiteral("/bin/true"); // found; the fake runner runs nothing
        fake.apply();
        // The elevator is the program being run, so the fake's exit code is keyed by its path and
        // not by a systemctl verb.
        fake.runner->exitCodes["/bin/true"] = elevatorExit;
        fake.runner->output = "Error executing command as another user: Request dismissed\n";
        const STimeServiceResult r = enableNtpServer();
        QCOMPARE(int(r.failure), failure);
        if (elevatorExit != 0)
            QVERIFY(timeServiceFailureText(r).contains("Request dismissed"));
        // One request for the whole operation, its steps in order.
        QCOMPARE(fake.runner->calls.size(), 1);
        QVERIFY(fake.runner->calls.first().startsWith("/bin/true /bin/bash -c "));
        QStringList steps;
        const QStringList args = fake.runner->argumentLists.first();
        // The request names its own separator at index 4, and the steps follow from index 5, each
        // closed by it. The words systemctl, start, chrony, separator thus become the step
        // "systemctl start chrony".
        const QString separator = args.value(4);
        QStringList step;
        for (const QString& word : args.mid(5)) {
            if (word == separator) {
                steps << step.join(' ');
                step.clear();
            } else {
                step << word;
            }
        }
        // Leftover words would mean that the last step was not closed by a separator.
        QVERIFY(step.isEmpty());
        QStringList expected{"- systemctl stop chrony", "systemctl start chrony"};
        if (!storeWritable) {
            // The source path is not known to the test, so only the start and the target are
            // checked. The install must be the first step, so that the restart after it finds the
            // new drop-in.
            QVERIFY(steps.value(0).startsWith("install -m 0644 -- "));
            QVERIFY(steps.value(0).endsWith(" " + dropIn));
            steps.removeFirst();
        }
        QCOMPARE(steps, expected);
    }

    void unwritableStoreFailsBoth()
    {
        FakeBackend fake;
        STimeServiceBackend b;
        b.runner = fake.runner;
        // The parent folder does not exist, so the drop-in cannot be written there.
        b.store = std::make_shared<ChronyDropInStore>(fake.folder() + "/missing-folder/ntp.conf");
        const STimeServiceBackend previous = setTimeServiceBackend(b);
        QVERIFY(!enableW32TimeNtpServer());
        QVERIFY(!disableW32TimeNtpServer());
        QVERIFY(fake.runner->takeCalls().isEmpty()); // nothing restarted without the values
        // Put back while fake still exists; the setter returned the backend it replaced.
        setTimeServiceBackend(previous);
    }

    void valuesThatDoNotStickFail()
    {
        FakeBackend fake;
        STimeServiceBackend b;
        b.runner = fake.runner;
        b.store = std::make_shared<StubbornStore>();
        const STimeServiceBackend previous = setTimeServiceBackend(b);
        QVERIFY(!enableW32TimeNtpServer());
        QVERIFY(!disableW32TimeNtpServer());
        // The mismatch is found by reading back, before any service command is given.
        QVERIFY(fake.runner->takeCalls().isEmpty());
        setTimeServiceBackend(previous);
    }

    void restartOfRunningServiceStopsTwiceThenStarts()
    {
        FakeBackend fake;
        fake.runner->exitCodes["is-active"] = 0;
        // Disabling gives the first stop; enabling then adds its own stop and start, which makes
        // four calls with the query.
        if (isW32TimeRunning())
            disableW32TimeNtpServer();
        QVERIFY(enableW32TimeNtpServer());
        QCOMPARE(fake.runner->takeCalls(),
                 (QStringList{"systemctl is-active --quiet chrony", "systemctl stop chrony", "systemctl stop chrony",
                              "systemctl start chrony"}));
    }

    // Both a program that cannot start and one stopped at its time limit give -1; otherwise the
    // program's own exit code comes through, such as 1 from false.
    void processRunner_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("true") << "true" << QStringList() << 5000 << 0;
        QTest::newRow("false") << "false" << QStringList() << 5000 << 1;
        QTest::newRow("missing program") << "/nonexistent/tavrin-cmd" << QStringList() << 5000 << -1;
        // Arguments reach the program as they are: no shell splits or expands them.
        QTest::newRow("literal arguments") << "test" << QStringList{"a b;$(x)", "=", "a b;$(x)"} << 5000 << 0;
        QTest::newRow("stopped at the limit") << "sleep" << QStringList{"30"} << 100 << -1;
    }
    void processRunner()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, timeoutMs);
        QFETCH(int, exitCode);
        ProcessCommandRunner runner;
        QElapsedTimer t;
        t.start();
        QCOMPARE(runner.run(program, arguments, timeoutMs), exitCode);
        // Ten seconds lies between the 100 ms limit and the 30 s sleep, so a runner that waited
        // for sleep to finish would fail here.
        QVERIFY(t.elapsed() < 10000);
    }

    void chronydStartsServesAndStops_data();
    void chronydStartsServesAndStops();
};
namespace {
// Sends one SNTP client request (mode 3) and returns the reply, or empty.
QByteArray sntpQuery(quint16 port)
{
    QUdpSocket socket;
    // Port 0 lets the system pick a free local port for the reply.
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {};
    // 48 bytes is the NTP header without extensions; all fields but the first byte may stay zero
    // in a client request.
    QByteArray request(48, '\0');
    // In bits 00 100 011: leap indicator 0, version 4, mode 3.
    request[0] = char(0x23); // version 4, client
    socket.writeDatagram(request, QHostAddress::LocalHost, port);
    // The short wait suits the caller, which repeats the query until an answer comes or its own
    // limit is reached.
    if (!socket.waitForReadyRead(200))
        return {};
    QByteArray reply(socket.pendingDatagramSize(), '\0');
    socket.readDatagram(reply.data(), reply.size());
    return reply;
}

// The process has ended (a zombie left of it counts as ended).
bool gone(qint64 pid)
{
    const QByteArray stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may itself contain a closing one, so the last is taken. In "42
    // (chronyd) Z 1" it is at index 11, and the state letter is two further, at 13.
    const int close = stat.lastIndexOf(')');
    return stat == "<missing>" || (close > 0 && stat.mid(close + 2, 1) == "Z");
}

// Binds to port 0, notes the number the system chose, and frees it again when the probe is
// destroyed on return, so chronyd can bind it. 0 means failure.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}
} // namespace

void TestTimeService::chronydStartsServesAndStops_data()
{
    QTest::addColumn<QString>("who");
    QTest::newRow("root") << "root";
    QTest::newRow("normal user") << "user";
    QTest::newRow("normal user through the elevator") << "elevated";
}

// Our own chronyd process (no systemd here), private: its configuration takes the
// drop-in from a folder of the test, serves on a free loopback port and never
// touches the clock. Restart and stop as the NTP dialog runs them.
void TestTimeService::chronydStartsServesAndStops()
{
    QFETCH(QString, who);
    const QString chronyd = testsupport::findTool("chronyd");
    if (chronyd.isEmpty()) {
        // On a CI machine a missing chronyd is an error, so the test cannot drop out there
        // unnoticed.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("chronyd is missing: scripts/setup.sh installs chrony");
        QSKIP("chronyd is missing: scripts/setup.sh installs chrony");
    }
    if (who != "user" && !testsupport::runningAsRoot())
        QSKIP("this row needs root (the other runs as the normal user this test is)");
    testsupport::UserFolder folder;
    QVERIFY(folder.ok());
    const quint16 port = freeUdpPort();
    QVERIFY(port != 0);
    const bool asUser = who == "user";

    STimeServiceBackend b;
    // In this mode the service is a process of our own, handled through the program, configuration
    // and pid file set below instead of a systemd unit.
    b.mode = TimeServiceMode::Process;
    b.chronyd = chronyd;
    b.chronydConfig = folder.filePath("chrony.conf");
    b.pidFile = folder.filePath("chronyd.pid");
    // -x: never the machine's clock. As root chronyd would switch to its own user.
    b.chronydArguments = asUser ? QStringList{"-x"} : QStringList{"-x", "-u", "root"};
    b.runner = std::make_shared<ProcessCommandRunner>();
    b.store = std::make_shared<ChronyDropInStore>(folder.filePath("conf.d/tavrin-ntp-server.conf"));
    b.commandTimeoutMs = 30000;
    if (who == "elevated") {
        // A normal user's view of a configuration root owns, with a stand-in for
        // pkexec that runs the request as it is (we are root).
        b.isRoot = [] { return false; };
        // exec replaces the shell with the requested command, "$@" keeps its arguments unsplit,
        // and the command's exit code becomes the elevator's.
        QVERIFY(writeText(folder.filePath("elevator"), "#!/bin/sh\nexec \"$@\"\n"));
        // The kernel needs the execute bit to start the script, and sh needs the read bit to load
        // it.
        QVERIFY(QFile::setPermissions(folder.filePath("elevator"), QFile::ReadOwner | QFile::ExeOwner));
        b.elevator = folder.filePath("elevator");
    }
    const STimeServiceBackend previous = setTimeServiceBackend(b);
    // The pidfile line must name the same file as the backend. cmdport 0 closes the UDP command
    // port, and the loopback bindaddress keeps NTP off the network.
    const QByteArray conf = "confdir " + folder.filePath("conf.d").toUtf8() + "\nport " + QByteArray::number(port)
                            + "\nbindaddress 127.0.0.1\ncmdport 0\npidfile " + b.pidFile.toUtf8() + "\n";

    // Held by pointer because only the normal user row opens the scope, and it must outlive this
    // block and end before the backend is restored.
    std::unique_ptr<testsupport::UnprivilegedScope> user;
    if (asUser) {
        user = std::make_unique<testsupport::UnprivilegedScope>();
        QVERIFY(user->ok());
    }
    // Made by whoever runs the service: its owner decides whether root is needed.
    QVERIFY(QDir(folder.path()).mkdir("conf.d"));
    QVERIFY(writeText(b.chronydConfig, conf));
    if (who == "elevated")
        QVERIFY(folder.giveToUser("chrony.conf"));

    QVERIFY(!ntpServiceRunning());
    const STimeServiceResult started = enableNtpServer();
    QVERIFY2(started.ok, qPrintable(timeServiceFailureText(started)));
    QVERIFY(ntpServiceRunning());
    // Text that is not a number, such as the missing-file marker, converts to 0, which the next
    // check rejects.
    const qint64 pid = QString::fromLatin1(fileText(b.pidFile)).trimmed().toLongLong();
    QVERIFY(pid > 0);
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    // A freshly started chronyd may not answer at once, so queries repeat for up to ten seconds.
    while (reply.isEmpty() && t.elapsed() < 10000)
        reply = sntpQuery(port);
    // The full header must be there before the bytes below are indexed.
    QCOMPARE(reply.size(), 48);
    // The mode is in the lowest three bits: 0x24, version 4 from a server, gives 4.
    QCOMPARE(reply[0] & 0x07, 4);        // server mode
    QCOMPARE(int(quint8(reply[1])), 10); // the local stratum of the drop-in
    // Bytes 40 to 43 are the seconds of the transmit timestamp, in network byte order.
    const quint32 seconds = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(reply.constData()) + 40);
    // NTP counts from 1900 and Unix from 1970, 2208988800 seconds later: 3913056000 becomes
    // 1704067200.
    const qint64 unix = qint64(seconds) - 2208988800LL;
    QVERIFY2(qAbs(unix - QDateTime::currentSecsSinceEpoch()) < 60, qPrintable(QString::number(unix)));

    // Restart while it runs: the old process goes, a new one serves.
    const STimeServiceResult again = enableNtpServer();
    QVERIFY2(again.ok, qPrintable(timeServiceFailureText(again)));
    const qint64 second = QString::fromLatin1(fileText(b.pidFile)).trimmed().toLongLong();
    // A different process id shows a real restart and not the old daemon left running.
    QVERIFY(second > 0 && second != pid);
    QVERIFY(gone(pid));

    const STimeServiceResult stopped = disableNtpServer();
    QVERIFY2(stopped.ok, qPrintable(timeServiceFailureText(stopped)));
    QVERIFY(!ntpServiceRunning());
    QVERIFY(gone(second));
    QVERIFY(sntpQuery(port).isEmpty());
    QVERIFY(!fileText(b.store->installTarget()).contains("allow"));
    // Ends the unprivileged scope; on the rows that opened none, resetting the empty pointer does
    // nothing.
    user.reset();
    setTimeServiceBackend(previous);
}

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included here as
// well.
QTEST_MAIN(TestTimeService)
#include "tst_timeservice.moc"
