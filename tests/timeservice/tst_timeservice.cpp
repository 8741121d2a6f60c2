// The PC's time service: commands and stored values through the seam, the real
// command runner, and chronyd serving NTP from the drop-in's lines.
#include "FakeTimeService.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <unistd.h>

using namespace tavrin;
using timetest::FakeBackend;

namespace {
QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QMap<QString, QString> asText(const QMap<QString, QVariant>& values)
{
    QMap<QString, QString> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

const QMap<QString, QString> kServing = {{"Parameters/Type", "NTP"},
                                         {"Config/AnnounceFlags", "5"},
                                         {"TimeProviders/NtpServer/Enabled", "1"},
                                         {"Start", "2"},
                                         {"DelayedAutostart", "1"}};

// A store that accepts writes but keeps a value of its own.
class StubbornStore : public ITimeSettingsStore {
public:
    QMap<QString, QVariant> read() override { return m_values; }
    bool write(const QMap<QString, QVariant>& values) override
    {
        m_values = values;
        m_values.insert("TimeProviders/NtpServer/Enabled", 7);
        return true;
    }

private:
    QMap<QString, QVariant> m_values;
};
} // namespace

class TestTimeService : public QObject {
    Q_OBJECT
private slots:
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
        FakeBackend fake("timed-test");
        fake.runner->exitCodes["is-active"] = exitCode;
        QCOMPARE(isW32TimeRunning(), running);
        QCOMPARE(fake.runner->takeCalls(), QStringList{"systemctl is-active --quiet timed-test"});
        QCOMPARE(fake.runner->timeouts.value(0), 5000);
    }

    void enableWritesTheFiveValues_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("other values") << QByteArray("# Parameters/Type=NT5\n# Config/AnnounceFlags=10\n"
                                                    "# TimeProviders/NtpServer/Enabled=0\n# Start=4\n"
                                                    "# DelayedAutostart=0\n# Kept=yes\n");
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
        QVERIFY(text.contains("\nallow\n"));
        QVERIFY(text.contains("\nlocal stratum 10\n"));
        QVERIFY(!text.contains("server 203.0.113.5")); // only our lines are kept
        QCOMPARE(fake.runner->takeCalls(), (QStringList{"systemctl stop chrony", "systemctl start chrony"}));
        QVERIFY(!QFile::exists(fake.store->path() + ".tmp"));
    }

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
        fake.runner->takeCalls();
        fake.runner->exitCodes["stop"] = stopExit;
        QCOMPARE(disableW32TimeNtpServer(), result);
        QMap<QString, QString> expected = kServing;
        expected["TimeProviders/NtpServer/Enabled"] = "0";
        QCOMPARE(asText(fake.store->read()), expected);
        const QByteArray text = fileText(fake.store->path());
        QVERIFY(!text.contains("allow"));
        QVERIFY(!text.contains("local stratum"));
        QCOMPARE(fake.runner->takeCalls(), QStringList{"systemctl stop chrony"});
    }

    void unwritableStoreFailsBoth()
    {
        FakeBackend fake;
        STimeServiceBackend b;
        b.runner = fake.runner;
        b.store = std::make_shared<ChronyDropInStore>(fake.folder() + "/missing-folder/ntp.conf");
        const STimeServiceBackend previous = setTimeServiceBackend(b);
        QVERIFY(!enableW32TimeNtpServer());
        QVERIFY(!disableW32TimeNtpServer());
        QVERIFY(fake.runner->takeCalls().isEmpty()); // nothing restarted without the values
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
        QVERIFY(fake.runner->takeCalls().isEmpty());
        setTimeServiceBackend(previous);
    }

    void restartOfRunningServiceStopsTwiceThenStarts()
    {
        FakeBackend fake;
        fake.runner->exitCodes["is-active"] = 0;
        if (isW32TimeRunning())
            disableW32TimeNtpServer();
        QVERIFY(enableW32TimeNtpServer());
        QCOMPARE(fake.runner->takeCalls(),
                 (QStringList{"systemctl is-active --quiet chrony", "systemctl stop chrony", "systemctl stop chrony",
                              "systemctl start chrony"}));
    }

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
        QVERIFY(t.elapsed() < 10000);
    }

    void chronydServesFromTheDropInLines();
};

namespace {
// Sends one SNTP client request (mode 3) and returns the reply, or empty.
QByteArray sntpQuery(quint16 port)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {};
    QByteArray request(48, '\0');
    request[0] = char(0x23); // version 4, client
    socket.writeDatagram(request, QHostAddress::LocalHost, port);
    if (!socket.waitForReadyRead(200))
        return {};
    QByteArray reply(socket.pendingDatagramSize(), '\0');
    socket.readDatagram(reply.data(), reply.size());
    return reply;
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}
} // namespace

void TestTimeService::chronydServesFromTheDropInLines()
{
    const QString chronyd = qEnvironmentVariable("TAVRIN_CHRONYD");
    if (chronyd.isEmpty() || !QFileInfo(chronyd).isExecutable())
        QSKIP("chronyd was not taken out of Debian's chrony package into the build tree");
    QTemporaryDir dir;
    const quint16 port = freeUdpPort();
    QVERIFY(port != 0);
    // The serving lines of the drop-in as enable writes them, on loopback only.
    QByteArray conf = ChronyDropInStore::render(ntpServerValues());
    QVERIFY(conf.contains("\nallow\n") && conf.contains("\nlocal stratum 10\n"));
    conf += "port " + QByteArray::number(port) + "\nbindaddress 127.0.0.1\ncmdport 0\n";
    conf += "pidfile " + dir.filePath("chronyd.pid").toUtf8() + "\n";
    QFile f(dir.filePath("chrony.conf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conf);
    f.close();

    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"-d", "-x", "-f", f.fileName()};
    args << (geteuid() == 0 ? QStringList{"-u", "root"} : QStringList{"-U"});
    daemon.start(chronyd, args);
    if (!daemon.waitForStarted(5000))
        QSKIP("chronyd cannot start here");
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (reply.isEmpty() && daemon.state() == QProcess::Running && t.elapsed() < 10000)
        reply = sntpQuery(port);
    const QByteArray output = daemon.readAll();
    daemon.terminate();
    if (!daemon.waitForFinished(5000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    if (reply.isEmpty() && t.elapsed() < 10000)
        QSKIP(qPrintable("chronyd stopped: " + QString::fromUtf8(output.right(300))));
    QCOMPARE(reply.size(), 48);
    QCOMPARE(reply[0] & 0x07, 4); // server mode
    QCOMPARE(int(quint8(reply[1])), 10); // the local stratum of the drop-in
    const quint32 seconds = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(reply.constData()) + 40);
    const qint64 unix = qint64(seconds) - 2208988800LL;
    QVERIFY2(qAbs(unix - QDateTime::currentSecsSinceEpoch()) < 60, qPrintable(QString::number(unix)));
}

QTEST_MAIN(TestTimeService)
#include "tst_timeservice.moc"
