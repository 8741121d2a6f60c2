// The real adapter source, configurator, pinger and program inside network
// namespaces made by the test. Every address used here lives only inside them.
#include "NetnsFixture.h"

#include "core/AddressTool.h"
#include "linux/LinuxAdapterSource.h"
#include "linux/LinuxNetConfig.h"
#include "linux/LinuxPinger.h"

#include "FindTool.h"
#include <QStandardPaths>
#include <QtTest>

using namespace spindal;
using namespace std::chrono_literals;

namespace {
// Given to the veth end as its alias, because a veth has no USB strings. It contains the text "USB
// EtherNet Driver", which lets the program pick this adapter.
const QString kUsbAlias = QStringLiteral("Acme USB EtherNet Driver");
}

// Each test gets two fresh namespaces joined by a veth pair, with the tool's side in m_tool and
// the answering side in m_peer. Code under test runs on a thread inside m_tool, and its effects
// are then read back with `ip`.
class TestNetns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void adapterSourceReportsNamespaceAdapters();
    void configuratorSetsStaticAddressAndGateway();
    void gatewayNeverTakesOverDefaultRoute();
    void adapterNamesAreData_data();
    void adapterNamesAreData();
    void enableStaticRejectsBadInput_data();
    void enableStaticRejectsBadInput();
    void enableDhcpDropsStaticAddressesOnly();
    void pingerAcrossVeth();
    void pingerDatagramSocket();
    void programConfiguresUsbAdapter();
    void programLeavesDefaultRouteAlone();
    void programRefusesWithoutChange_data();
    void programRefusesWithoutChange();

private:
    // Runs `ip -n <tool namespace> args...`, failing the test when it fails.
    bool ipTool(const QStringList& args) { return NetnsFixture::ip(QStringList{"-n", m_tool} + args); }
    bool ipPeer(const QStringList& args) { return NetnsFixture::ip(QStringList{"-n", m_peer} + args); }
    QString show(const QString& ns, const QStringList& args);
    std::vector<AdapterInfo> toolAdapters(bool* ok);
    AdapterInfo toolAdapter(const QString& name);
    // A second veth pair inside the tool namespace with a static address and the default route.
    bool addOtherUplink();
    bool runSpindal(QString* output, int* exitCode, const QStringList& arguments = {},
                    const QStringList& prefix = {}, QString* errors = nullptr);

    // Its destructor also removes the namespaces, as a second chance after cleanup().
    NetnsFixture m_fixture;
    QString m_tool;  // namespace of the PC side
    QString m_peer;  // namespace of the camera side
    QString m_usb;   // the PC side's end of the veth pair
    QString m_cam;   // the peer's end
    // Passed to the adapter source in place of the real sysfs folder, so descriptions can only
    // come from the alias or the adapter name.
    QTemporaryDir m_emptySysfs;
};

// A skip here skips all tests of the class, so a machine without root or `ip` reports a skip and
// not a failure.
void TestNetns::initTestCase()
{
    const QString why = NetnsFixture::unavailableReason();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(m_emptySysfs.isValid());
}

// Runs before each test and each data row, so no test sees addresses or routes left by another.
void TestNetns::init()
{
    m_tool = m_fixture.add("t");
    m_peer = m_fixture.add("p");
    QVERIFY(!m_tool.isEmpty() && !m_peer.isEmpty());
    // The process id keeps the names unique. Linux allows 15 characters in an interface name,
    // which leaves 12 for the number.
    m_usb = QStringLiteral("spu%1").arg(::getpid());
    m_cam = QStringLiteral("spc%1").arg(::getpid());
    // The peer's end is created directly inside m_peer, so the pair links the two namespaces from
    // the start.
    QVERIFY(ipTool({"link", "add", m_usb, "type", "veth", "peer", "name", m_cam, "netns", m_peer}));
    QVERIFY(ipTool({"link", "set", "dev", m_usb, "alias", kUsbAlias}));
    QVERIFY(ipTool({"link", "set", "dev", "lo", "up"}));
    QVERIFY(ipTool({"link", "set", "dev", m_usb, "up"}));
    QVERIFY(ipPeer({"link", "set", "dev", "lo", "up"}));
    QVERIFY(ipPeer({"link", "set", "dev", m_cam, "up"}));
    // The PC side holds a leased address, the camera side answers at .2.
    QVERIFY(ipTool({"addr", "add", "192.168.1.100/16", "dev", m_usb, "valid_lft", "3600", "preferred_lft", "3600"}));
    QVERIFY(ipPeer({"addr", "add", "192.168.1.2/16", "dev", m_cam}));
}

// Qt Test calls this after a failed test as well. Deleting the namespaces takes the veth pairs,
// addresses and routes with them, and the next init() can use the same names again.
void TestNetns::cleanup()
{
    m_fixture.removeAll();
}

// The exit code is not looked at. When the command fails, the text holds what `ip` printed, so the
// caller's comparison fails and shows it.
QString TestNetns::show(const QString& ns, const QStringList& args)
{
    QString out;
    NetnsFixture::ip(QStringList{"-n", ns} + args, &out);
    return out.trimmed();
}

std::vector<AdapterInfo> TestNetns::toolAdapters(bool* ok)
{
    std::vector<AdapterInfo> list;
    bool read = false;
    // inNetns joins its thread before returning, so the lambda can write to these locals by
    // reference without a lock.
    const bool entered = NetnsFixture::inNetns(m_tool, [&] {
        // Created on the thread that has entered the namespace, because a socket belongs to the
        // network namespace in which it is opened.
        LinuxAdapterSource source(m_emptySysfs.path().toStdString());
        read = source.adapters(list);
    });
    *ok = entered && read;
    return list;
}

// Returns a default AdapterInfo when the name is not listed or the list could not be read, so
// callers notice a missing adapter by its values.
AdapterInfo TestNetns::toolAdapter(const QString& name)
{
    bool ok = false;
    for (const AdapterInfo& a : toolAdapters(&ok)) {
        if (a.adapterName == name.toStdString())
            return a;
    }
    return AdapterInfo();
}

bool TestNetns::addOtherUplink()
{
    return ipTool({"link", "add", "spup0", "type", "veth", "peer", "name", "spup1"}) &&
           ipTool({"link", "set", "dev", "spup0", "up"}) && ipTool({"link", "set", "dev", "spup1", "up"}) &&
           ipTool({"addr", "add", "10.77.0.1/24", "dev", "spup0"}) &&
           ipTool({"route", "add", "default", "via", "10.77.0.254", "dev", "spup0"});
}

// Runs the built program inside m_tool and returns false when it does not finish within 60 seconds
// or crashes. The program's own exit code goes to exitCode and does not affect the return value.
bool TestNetns::runSpindal(QString* output, int* exitCode, const QStringList& arguments, const QStringList& prefix,
                           QString* errors)
{
    QProcess p;
    // Without an errors argument both channels end up in output, so a test that expects empty
    // output also covers standard error.
    if (!errors)
        p.setProcessChannelMode(QProcess::MergedChannels);
    // The prefix stands between the namespace and the program. `ip netns exec` therefore still
    // runs as root, and a prefix such as setpriv lowers the rights just for the program.
    p.start(NetnsFixture::ipProgram(), QStringList{"netns", "exec", m_tool} + prefix
                                           + QStringList{QStringLiteral(TAVRIN_PROGRAM_DIR) + "/Spindal"} + arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    *exitCode = p.exitCode();
    return p.exitStatus() == QProcess::NormalExit;
}

void TestNetns::adapterSourceReportsNamespaceAdapters()
{
    QVERIFY(addOtherUplink());
    // A permanent link-local address is no static configuration.
    QVERIFY(ipTool({"addr", "add", "169.254.3.3/16", "dev", "spup1"}));

    bool ok = false;
    const std::vector<AdapterInfo> list = toolAdapters(&ok);
    QVERIFY(ok);
    QStringList names;
    for (const AdapterInfo& a : list)
        names << QString::fromStdString(a.adapterName);
    // lo, the veth end under test, and spup0 and spup1 from addOtherUplink. The peer's end lives
    // in the other namespace and must not appear.
    QCOMPARE(names.size(), 4);
    QCOMPARE(names.first(), QStringLiteral("lo"));
    QVERIFY(list.front().loopback);

    const AdapterInfo usb = toolAdapter(m_usb);
    QVERIFY(!usb.loopback);
    QCOMPARE(QString::fromStdString(usb.description), kUsbAlias);
    QCOMPARE(usb.ipAddress, std::string("192.168.1.100"));
    QCOMPARE(usb.subnetMask, std::string("255.255.0.0"));
    QCOMPARE(usb.gateway, std::string("0.0.0.0"));
    QVERIFY(usb.dhcpEnabled);

    const AdapterInfo uplink = toolAdapter("spup0");
    // spup0 has no alias and the sysfs folder is empty, so the name itself is the description.
    QCOMPARE(QString::fromStdString(uplink.description), QStringLiteral("spup0"));
    QCOMPARE(uplink.ipAddress, std::string("10.77.0.1"));
    QCOMPARE(uplink.subnetMask, std::string("255.255.255.0"));
    QCOMPARE(uplink.gateway, std::string("10.77.0.254"));
    QVERIFY(!uplink.dhcpEnabled);

    const AdapterInfo linkLocal = toolAdapter("spup1");
    QCOMPARE(linkLocal.ipAddress, std::string("169.254.3.3"));
    QVERIFY(linkLocal.dhcpEnabled);
}

void TestNetns::configuratorSetsStaticAddressAndGateway()
{
    // All start as false, so a step that did not run cannot pass. The checks come after the thread
    // has ended, because a QVERIFY inside the lambda would return only from the lambda.
    bool connected = false, dhcp = false, stat = false, gateway = false;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxNetConfig config(m_usb.toStdString());
        connected = config.connect();
        dhcp = config.execMethod(method::EnableDHCP);
        stat = config.enableStatic("192.168.1.3", "255.255.0.0");
        gateway = config.setGateways("192.168.1.1");
    }));
    QVERIFY(connected);
    QVERIFY(dhcp);
    QVERIFY(stat);
    QVERIFY(gateway);

    // The leased address is replaced by one permanent address.
    const QString addrs = show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb});
    // With -o, `ip` prints one line per address, so counting " inet " counts the IPv4 addresses.
    QCOMPARE(addrs.count(QStringLiteral(" inet ")), 1);
    QVERIFY2(addrs.contains(QStringLiteral("inet 192.168.1.3/16 brd 192.168.255.255")), qPrintable(addrs));
    // `ip` marks an address with a limited lifetime as "dynamic", so a missing mark means a
    // permanent address.
    QVERIFY2(!addrs.contains(QStringLiteral("dynamic")), qPrintable(addrs));
    const QString route = show(m_tool, {"-4", "route", "show", "default"});
    QVERIFY2(route.startsWith(QStringLiteral("default via 192.168.1.1 dev ") + m_usb), qPrintable(route));

    // The source now reports the adapter as statically configured.
    const AdapterInfo usb = toolAdapter(m_usb);
    QCOMPARE(usb.ipAddress, std::string("192.168.1.3"));
    QCOMPARE(usb.gateway, std::string("192.168.1.1"));
    QVERIFY(!usb.dhcpEnabled);
}

void TestNetns::gatewayNeverTakesOverDefaultRoute()
{
    QVERIFY(addOtherUplink());
    // Takes the routes of all tables, not just the main one, so a route added anywhere would show
    // in the comparison below.
    const QString before = show(m_tool, {"-4", "route", "show", "table", "all"});
    // Starts as true because a refusal is expected; the value has to be changed by the call for
    // the test to pass.
    bool gateway = true;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxNetConfig config(m_usb.toStdString());
        gateway = config.setGateways("192.168.1.1");
    }));
    QVERIFY(!gateway);
    QCOMPARE(show(m_tool, {"-4", "route", "show", "table", "all"}), before);

    // The same refusal through NetCardInfo: its gateway field must keep the old value when the
    // configurator reports failure.
    NetCardInfo card;
    card.gateway = "0.0.0.0";
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        card.netConfig = std::make_shared<LinuxNetConfig>(m_usb.toStdString());
        gateway = card.setGateway("192.168.1.1");
        // Releases the configuration while the thread is still in the namespace, so that its
        // cleanup does not happen later on the test's own thread.
        card.netConfig.reset();
    }));
    QVERIFY(!gateway);
    QCOMPARE(card.gateway, std::string("0.0.0.0"));
}

// Names that must be treated as plain data: none belongs to an adapter in the namespace, and two
// would do something if a shell ever read them.
void TestNetns::adapterNamesAreData_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no such adapter") << "spnosuch0";
    QTest::newRow("empty") << "";
    QTest::newRow("shell syntax") << "$(ip link)";
    QTest::newRow("command list") << "x;ip link del";
    // 25 characters, more than the 15 an interface name can hold.
    QTest::newRow("too long for an interface name") << "spu-with-a-very-long-name";
}

void TestNetns::adapterNamesAreData()
{
    QFETCH(QString, name);
    bool connected = true, stat = true;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxNetConfig config(name.toStdString());
        connected = config.connect();
        stat = config.enableStatic("192.168.1.3", "255.255.0.0");
    }));
    QVERIFY(!connected);
    QVERIFY(!stat);
    // The real adapter must still have its leased address, which shows that a bad name did not
    // affect another adapter.
    QCOMPARE(toolAdapter(m_usb).ipAddress, std::string("192.168.1.100"));
}

void TestNetns::enableStaticRejectsBadInput_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::newRow("mask with a gap") << "192.168.1.3" << "255.0.255.0";
    QTest::newRow("mask zero") << "192.168.1.3" << "0.0.0.0";
    QTest::newRow("mask not an address") << "192.168.1.3" << "255.255";
    QTest::newRow("address out of range") << "192.168.1.300" << "255.255.0.0";
    QTest::newRow("address zero") << "0.0.0.0" << "255.255.0.0";
}

void TestNetns::enableStaticRejectsBadInput()
{
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    bool stat = true;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxNetConfig config(m_usb.toStdString());
        stat = config.enableStatic(ip.toStdString(), mask.toStdString());
    }));
    QVERIFY(!stat);
    const AdapterInfo usb = toolAdapter(m_usb);
    // Checks that the input is rejected before anything is removed: the leased address is still
    // there and still reads as DHCP.
    QCOMPARE(usb.ipAddress, std::string("192.168.1.100"));
    QVERIFY(usb.dhcpEnabled);
}

void TestNetns::enableDhcpDropsStaticAddressesOnly()
{
    // The adapter now has three addresses: the leased one from init(), this permanent one and a
    // permanent link-local one. Only this one counts as static configuration and has to go.
    QVERIFY(ipTool({"addr", "add", "10.5.0.1/24", "dev", m_usb}));
    QVERIFY(ipTool({"addr", "add", "169.254.9.9/16", "dev", m_usb}));
    // Confirms the starting state, so that the check at the end proves a change made by
    // EnableDHCP.
    QVERIFY(!toolAdapter(m_usb).dhcpEnabled);
    bool dhcp = false;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxNetConfig config(m_usb.toStdString());
        dhcp = config.connect() && config.execMethod(method::EnableDHCP);
    }));
    QVERIFY(dhcp);
    const QString addrs = show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb});
    QVERIFY2(!addrs.contains(QStringLiteral("10.5.0.1")), qPrintable(addrs));
    QVERIFY2(addrs.contains(QStringLiteral("192.168.1.100/16")), qPrintable(addrs));
    QVERIFY2(addrs.contains(QStringLiteral("169.254.9.9/16")), qPrintable(addrs));
    QVERIFY(toolAdapter(m_usb).dhcpEnabled);
}

void TestNetns::pingerAcrossVeth()
{
    // Each value starts as the opposite of what is expected, so a ping that did not run would fail
    // the test.
    bool peer = false, absent = true, unrouted = true, ignoring = true;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxPinger pinger(300ms);
        peer = pinger.pingAddress("192.168.1.2");
        absent = pinger.pingAddress("192.168.1.9");  // nobody there: the time-out ends the wait
        unrouted = pinger.pingAddress("10.99.0.1");  // no route in this namespace: nothing is sent
    }));
    QVERIFY(peer);
    QVERIFY(!absent);
    QVERIFY(!unrouted);

    // A peer that stays silent counts as free.
    QVERIFY(NetnsFixture::ip({"netns", "exec", m_peer, "sh", "-c", "echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all"}));
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        LinuxPinger pinger(300ms);
        ignoring = pinger.pingAddress("192.168.1.2");
    }));
    QVERIFY(!ignoring);
}

void TestNetns::pingerDatagramSocket()
{
    // Unprivileged ICMP sockets are allowed per namespace.
    QVERIFY(NetnsFixture::ip(
        {"netns", "exec", m_tool, "sh", "-c", "echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range"}));
    bool peer = false, absent = true;
    // Starts as None, so the comparison below fails unless the pinger reports a socket kind
    // itself.
    LinuxPinger::SocketKind kind = LinuxPinger::SocketKind::None;
    QVERIFY(NetnsFixture::inNetns(m_tool, [&] {
        // The test runs as root, where a raw socket would be available too. This mode makes sure
        // the datagram path is the one tested.
        LinuxPinger pinger(300ms, LinuxPinger::SocketMode::DatagramOnly);
        peer = pinger.pingAddress("192.168.1.2");
        kind = pinger.lastSocketKind();
        absent = pinger.pingAddress("192.168.1.9");
    }));
    QCOMPARE(kind, LinuxPinger::SocketKind::Datagram);
    QVERIFY(peer);
    QVERIFY(!absent);
}

void TestNetns::programConfiguresUsbAdapter()
{
    QString output;
    int exitCode = -1;
    QVERIFY(runSpindal(&output, &exitCode));
    QCOMPARE(exitCode, 0);
    // Both channels are merged here, so a successful run must print nothing on standard output or
    // standard error.
    QCOMPARE(output, QString());

    // .2 answered, .3 did not: the adapter takes .3 with the mask and the gateway.
    QString addrs = show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb});
    QCOMPARE(addrs.count(QStringLiteral(" inet ")), 1);
    QVERIFY2(addrs.contains(QStringLiteral("inet 192.168.1.3/16")), qPrintable(addrs));
    QVERIFY2(!addrs.contains(QStringLiteral("dynamic")), qPrintable(addrs));
    QString route = show(m_tool, {"-4", "route", "show", "default"});
    QVERIFY2(route.startsWith(QStringLiteral("default via 192.168.1.1 dev ") + m_usb), qPrintable(route));
    // The peer is untouched.
    QVERIFY(show(m_peer, {"-4", "-o", "addr", "show", "dev", m_cam}).contains(QStringLiteral("192.168.1.2/16")));

    // A second run finds DHCP off and changes nothing.
    QVERIFY(runSpindal(&output, &exitCode));
    QCOMPARE(exitCode, 0);
    // The texts can be compared as they are because the address is now permanent and has no
    // lifetime counting down.
    QCOMPARE(show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb}), addrs);
    QCOMPARE(show(m_tool, {"-4", "route", "show", "default"}), route);
}

// The address step and the gateway step are independent: with another default route in place the
// adapter still gets .3, but the route stays with spup0.
void TestNetns::programLeavesDefaultRouteAlone()
{
    QVERIFY(addOtherUplink());
    QString output;
    int exitCode = -1;
    QVERIFY(runSpindal(&output, &exitCode));
    QCOMPARE(exitCode, 0);
    QVERIFY2(show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb}).contains(QStringLiteral("inet 192.168.1.3/16")),
             "the address is still set");
    QCOMPARE(show(m_tool, {"-4", "route", "show", "default"}),
             QStringLiteral("default via 10.77.0.254 dev spup0"));
}

// An argument it does not take, or a user without the right to change adapters:
// a message on standard error, its own exit code, and the adapter as it was.
void TestNetns::programRefusesWithoutChange_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // Even --help counts as an argument the program does not take, so it ends with 2, not 0. The
    // missing right to change adapters gives 1.
    QTest::newRow("--help as root") << QStringList{"--help"} << false << 2 << "usage: Spindal";
    QTest::newRow("any argument as root") << QStringList{"unused-argument"} << false << 2 << "usage: Spindal";
    QTest::newRow("a normal user") << QStringList{} << true << 1 << "Spindal: needs root";
}

void TestNetns::programRefusesWithoutChange()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, asUser);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QStringList prefix;
    if (asUser) {
        // Looked up only for the row that needs it, so a missing setpriv skips that row and the
        // others still run.
        const QString setpriv = testsupport::findTool(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        // Changes to a user and group other than root and drops the supplementary groups and the
        // inheritable capabilities, so the program starts without root's rights.
        prefix = QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"};
    }
    // A dynamic address's lifetimes count down while the program runs: compared without them.
    const auto addresses = [this] {
        // For example "valid_lft 3598sec" is removed, since a second later it would read 3597sec
        // and the comparison would fail without any real change.
        return show(m_tool, {"-4", "-o", "addr", "show", "dev", m_usb})
            .remove(QRegularExpression(QStringLiteral("(valid|preferred)_lft \\S+")));
    };
    const QString before = addresses();
    const QString routeBefore = show(m_tool, {"-4", "route", "show", "default"});
    QString output, errors;
    int code = -1;
    // Passing errors keeps the channels apart, so the test can require the message on standard
    // error and nothing on standard output.
    QVERIFY(runSpindal(&output, &code, arguments, prefix, &errors));
    QCOMPARE(code, exitCode);
    QCOMPARE(output, QString());
    QVERIFY2(errors.contains(said), qPrintable(errors));
    // One newline means the refusal is a single line, with no further messages from steps that
    // should not have been reached.
    if (asUser)
        QCOMPARE(errors.count(QLatin1Char('\n')), 1);
    QCOMPARE(addresses(), before);
    QCOMPARE(show(m_tool, {"-4", "route", "show", "default"}), routeBefore);
}

QTEST_GUILESS_MAIN(TestNetns)
#include "tst_netns.moc"
