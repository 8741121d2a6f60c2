// The address run with a fake adapter list, a fake network that answers echo
// requests and a recording configurator.
#include "core/AddressTool.h"

#include <QtTest>

#include <set>

using namespace spindal;

namespace {

// What the fake network answers and what each adapter's configuration does.
struct Script
{
    std::set<std::string> answering;                         // addresses that answer echo requests
    // A positive count is used up by openAdapter: with 1, the first connect fails and the second
    // succeeds. An adapter without an entry connects at once.
    std::map<std::string, int> connectFailures;              // adapter -> failed connects before success (-1: always)
    // The key is the adapter name, one space and the method name, as in "usb0 EnableStatic". A
    // method without an entry returns 0, so an empty script describes a run in which each call
    // succeeds.
    std::map<std::string, std::optional<std::uint32_t>> returns; // "adapter method" -> return value (none: call fails)
};

// State shared by the pinger and the configurations, which hold it by reference. Tests declare it
// before them, so it is destroyed last.
struct Network
{
    Script script;
    // Filled by invokeMethod when EnableStatic succeeds and read by pingAddress, so an address
    // given to one adapter looks occupied to the next.
    std::set<std::string> taken; // addresses given to adapters during the run
    QStringList pings;
    QStringList calls;
};

// Answers from the script and from the addresses already handed out, without any network traffic.
class FakePinger : public Pinger
{
public:
    explicit FakePinger(Network& net) : m_net(net) {}
    bool pingAddress(const std::string& address) override
    {
        // Recorded before the answer is worked out, so the list shows silent addresses too and the
        // tests can compare the exact order and number of probes.
        m_net.pings << QString::fromStdString(address);
        return m_net.script.answering.count(address) || m_net.taken.count(address);
    }

private:
    Network& m_net;
};

// Replaces just the two protected hooks that would touch a real adapter. The connection handling
// and the result checks of NetConfig itself still run and are what the tests exercise.
class FakeNetConfig : public NetConfig
{
public:
    FakeNetConfig(const std::string& name, Network& net) : NetConfig(name), m_net(net) {}

    // Counts attempts, failed ones included, so a test can tell a kept connection from a repeated
    // one.
    int opens = 0;

protected:
    bool openAdapter() override
    {
        ++opens;
        // Logged before the outcome is known, so a failed attempt also leaves a "connect" entry in
        // the call list.
        m_net.calls << QString::fromStdString(adapterName() + " connect");
        const auto f = m_net.script.connectFailures.find(adapterName());
        if (f == m_net.script.connectFailures.end())
            return true;
        if (f->second < 0)
            return false;
        // Negative counts were handled above and stay as they are, so they fail for good. A count
        // that has reached 0 falls through to success.
        if (f->second > 0) {
            --f->second;
            return false;
        }
        return true;
    }

    // Logs the call, looks up the scripted result and, for a successful EnableStatic, marks the
    // address as in use. A result of nullopt stands for a call that could not be made, as opposed
    // to one that returned an error code.
    std::optional<std::uint32_t> invokeMethod(const std::string& name, const MethodParams& params) override
    {
        QString call = QString::fromStdString(adapterName() + " " + name);
        // Only the first value of a parameter is written out; further values show as ",...", so an
        // unexpected second address or gateway would break the comparison. Parameters appear in
        // the container's iteration order, which configured() depends on.
        for (const auto& p : params)
            call += QString::fromStdString(" " + p.first + "=") +
                    QString::fromStdString(p.second.empty() ? std::string() : p.second.front()) +
                    (p.second.size() > 1 ? QStringLiteral(",...") : QString());
        m_net.calls << call;
        std::optional<std::uint32_t> result = 0u;
        const auto r = m_net.script.returns.find(adapterName() + " " + name);
        if (r != m_net.script.returns.end())
            result = r->second;
        // 0 and 1 both count as success. The test for a present value comes first because a
        // nullopt must not be dereferenced.
        const bool ok = result && *result <= 1;
        if (ok && name == method::EnableStatic)
            m_net.taken.insert(params.at(method::IPAddress).front());
        return result;
    }

private:
    Network& m_net;
};

// Hands out fake configurations and keeps a shared reference to each, so a test can count them
// after the run.
class RecordingConfigurator : public Configurator
{
public:
    explicit RecordingConfigurator(Network& net) : m_net(net) {}
    std::shared_ptr<NetConfig> createNetConfig(const std::string& adapterName) override
    {
        auto config = std::make_shared<FakeNetConfig>(adapterName, m_net);
        created.push_back(config);
        return config;
    }
    std::vector<std::shared_ptr<FakeNetConfig>> created;

private:
    Network& m_net;
};

// Fills the list even when it reports failure, which lets a test check that the caller goes by the
// return value and not by the contents.
class FakeAdapterSource : public AdapterSource
{
public:
    bool ok = true;
    std::vector<AdapterInfo> list;
    bool adapters(std::vector<AdapterInfo>& out) override
    {
        out = list;
        return ok;
    }
};

AdapterInfo adapter(const std::string& name, const std::string& description, bool dhcp, bool loopback = false)
{
    AdapterInfo a;
    a.adapterName = name;
    a.description = description;
    a.dhcpEnabled = dhcp;
    a.loopback = loopback;
    // These three values must agree with the "untouched" text in run_data, which is how a record
    // looks when nothing was configured.
    a.ipAddress = "169.254.7.7";
    a.subnetMask = "255.255.0.0";
    a.gateway = "0.0.0.0";
    return a;
}

// The capital N matters: the match is expected to be case-sensitive, and one row in run_data uses
// "Ethernet" to show that it fails.
const std::string kUsb = "USB EtherNet Driver";

QStringList addresses(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QStringLiteral("192.168.1.%1").arg(n);
    return out;
}

// The full call log of one adapter whose first connect succeeds. There is a single "connect"
// because the later calls reuse the connection.
QStringList configured(const std::string& name, const std::string& ip)
{
    const QString n = QString::fromStdString(name);
    return {n + " connect", n + " EnableDHCP",
            n + " EnableStatic IPAddress=" + QString::fromStdString(ip) + " SubnetMask=255.255.0.0",
            n + " SetGateways DefaultIPGateway=192.168.1.1 GatewayCostMetric=1"};
}

QString record(const NetCardInfo& c)
{
    return QString::fromStdString(c.adapterName + " " + c.ipAddress + " " + c.subnetMask + " " + c.gateway);
}

} // namespace

// Lets QTest store these types in data columns and QFETCH read them back. The macro has to stand
// at global scope, outside the unnamed namespace, and before the first addColumn that uses the
// type.
Q_DECLARE_METATYPE(std::vector<AdapterInfo>)
Q_DECLARE_METATYPE(Script)

class TestAddressTool : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void enumerationFailureProbesNothing();
    void candidateAddresses_data();
    void candidateAddresses();
    void connectionIsKeptPerAdapter();
    void methodsNeedAConnection();
    void recordsKeepOrderAndSkipLoopback();
};

// Each row gives the adapters and the script, then the expected echo requests, configuration calls
// and final records. Pings and calls are compared in order, so a row also fixes the sequence of
// steps.
void TestAddressTool::run_data()
{
    QTest::addColumn<std::vector<AdapterInfo>>("adapters");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("pings");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("records"); // "name ip mask gateway" after the run

    const QString untouched = QStringLiteral(" 169.254.7.7 255.255.0.0 0.0.0.0");
    const QString three = QStringLiteral(" 192.168.1.3 255.255.0.0 192.168.1.1");

    QTest::newRow("match inside longer description; .2 answers, .3 taken")
        << std::vector<AdapterInfo>{adapter("usb0", "Acme " + kUsb + " #2", true)}
        << Script{{"192.168.1.2"}, {}, {}} << addresses(2, 3) << configured("usb0", "192.168.1.3")
        << QStringList{"usb0" + three};

    QTest::newRow("first candidate free")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)} << Script{} << addresses(2, 2)
        << configured("usb0", "192.168.1.2") << QStringList{"usb0 192.168.1.2 255.255.0.0 192.168.1.1"};

    QTest::newRow("other letter case does not match")
        << std::vector<AdapterInfo>{adapter("usb0", "USB Ethernet Driver", true),
                                    adapter("usb1", "usb ethernet driver", true)}
        << Script{} << QStringList() << QStringList() << QStringList{"usb0" + untouched, "usb1" + untouched};

    QTest::newRow("DHCP off is left alone")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, false)} << Script{} << QStringList() << QStringList()
        << QStringList{"usb0" + untouched};

    // The "lo" adapter has DHCP on and a matching description, so only its loopback flag keeps it
    // out. It gets no record either, which is why just eth0 is listed.
    QTest::newRow("no matching adapter: no echo request, no configuration")
        << std::vector<AdapterInfo>{adapter("eth0", "Onboard Gigabit", true), adapter("lo", kUsb, true, true)}
        << Script{} << QStringList() << QStringList() << QStringList{"eth0" + untouched};

    // usb0 finds .2 answering and takes .3. usb1 starts again at .2, finds .3 now in use by usb0
    // and takes .4, so the probes are .2, .3, then .2, .3, .4.
    QTest::newRow("two adapters, each probing from .2")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true), adapter("eth0", "Onboard", true),
                                    adapter("usb1", kUsb + " (2)", true)}
        << Script{{"192.168.1.2"}, {}, {}} << addresses(2, 3) + addresses(2, 4)
        << configured("usb0", "192.168.1.3") + configured("usb1", "192.168.1.4")
        << QStringList{"usb0" + three, "eth0" + untouched, "usb1 192.168.1.4 255.255.0.0 192.168.1.1"};

    QTest::newRow("EnableStatic return value 1 is success")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)}
        << Script{{"192.168.1.2"}, {}, {{"usb0 EnableStatic", 1u}}} << addresses(2, 3)
        << configured("usb0", "192.168.1.3") << QStringList{"usb0" + three};

    QTest::newRow("EnableStatic return value 2 fails, gateway still set")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)}
        << Script{{"192.168.1.2"}, {}, {{"usb0 EnableStatic", 2u}}} << addresses(2, 3)
        << configured("usb0", "192.168.1.3") << QStringList{"usb0 169.254.7.7 255.255.0.0 192.168.1.1"};

    QTest::newRow("EnableStatic call failing, gateway still set")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)}
        << Script{{}, {}, {{"usb0 EnableStatic", std::nullopt}}} << addresses(2, 2)
        << configured("usb0", "192.168.1.2") << QStringList{"usb0 169.254.7.7 255.255.0.0 192.168.1.1"};

    QTest::newRow("gateway refused (default route in use): address kept, gateway not")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)}
        << Script{{"192.168.1.2"}, {}, {{"usb0 SetGateways", returnvalue::DefaultRouteInUse}}} << addresses(2, 3)
        << configured("usb0", "192.168.1.3") << QStringList{"usb0 192.168.1.3 255.255.0.0 0.0.0.0"};

    QTest::newRow("EnableDHCP result is not used")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)}
        << Script{{}, {}, {{"usb0 EnableDHCP", returnvalue::UnknownFailure}}} << addresses(2, 2)
        << configured("usb0", "192.168.1.2") << QStringList{"usb0 192.168.1.2 255.255.0.0 192.168.1.1"};

    // The three connects belong to the EnableDHCP, EnableStatic and SetGateways steps. Each step
    // tries again because no earlier attempt left a connection behind.
    QTest::newRow("adapter not found: no method call")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)} << Script{{}, {{"usb0", -1}}, {}}
        << addresses(2, 2) << QStringList{"usb0 connect", "usb0 connect", "usb0 connect"}
        << QStringList{"usb0" + untouched};

    // The single failure is spent on the connect before EnableDHCP. The connect made for
    // EnableStatic succeeds and is kept for SetGateways, hence two connects and no EnableDHCP
    // entry.
    QTest::newRow("first connection fails: EnableDHCP skipped, later calls connect again")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)} << Script{{}, {{"usb0", 1}}, {}}
        << addresses(2, 2)
        << QStringList{"usb0 connect", "usb0 connect",
                       "usb0 EnableStatic IPAddress=192.168.1.2 SubnetMask=255.255.0.0",
                       "usb0 SetGateways DefaultIPGateway=192.168.1.1 GatewayCostMetric=1"}
        << QStringList{"usb0 192.168.1.2 255.255.0.0 192.168.1.1"};

    // Occupies all 253 candidates, .2 to .254, so the search runs to its end and no configuration
    // call may follow.
    Script allAnswer;
    for (const QString& a : addresses(2, 254))
        allAnswer.answering.insert(a.toStdString());
    QTest::newRow("every address answers: unchanged")
        << std::vector<AdapterInfo>{adapter("usb0", kUsb, true)} << allAnswer << addresses(2, 254) << QStringList()
        << QStringList{"usb0" + untouched};
}

void TestAddressTool::run()
{
    QFETCH(std::vector<AdapterInfo>, adapters);
    QFETCH(Script, script);
    QFETCH(QStringList, pings);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, records);

    // The script is copied into the network, so counting down connectFailures does not alter the
    // row's own data.
    Network net;
    net.script = script;
    FakeAdapterSource source;
    source.list = adapters;
    FakePinger pinger(net);
    RecordingConfigurator configurator(net);

    const std::vector<NetCardInfoPtr> cards = runAddressTool(source, pinger, configurator);

    QCOMPARE(net.pings, pings);
    QCOMPARE(net.calls, calls);
    // Records are compared as text, so a mismatch shows readable values in the test log.
    QStringList got;
    for (const NetCardInfoPtr& c : cards)
        got << record(*c);
    QCOMPARE(got, records);
}

void TestAddressTool::enumerationFailureProbesNothing()
{
    Network net;
    FakeAdapterSource source;
    source.ok = false;
    source.list = {adapter("usb0", kUsb, true)}; // ignored: the source reported failure
    FakePinger pinger(net);
    RecordingConfigurator configurator(net);
    QVERIFY(runAddressTool(source, pinger, configurator).empty());
    QVERIFY(net.pings.isEmpty());
    QVERIFY(net.calls.isEmpty());
}

void TestAddressTool::candidateAddresses_data()
{
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("default range") << "192.168.1.0" << 2 << 254 << addresses(2, 254);
    QTest::newRow("overridden subnet and range")
        << "10.200.0.0" << 5 << 7 << QStringList{"10.200.0.5", "10.200.0.6", "10.200.0.7"};
    QTest::newRow("reversed range") << "192.168.1.0" << 9 << 3 << QStringList();
    // 256 does not fit into the last octet. The whole range is rejected; the list is not cut off
    // at 255.
    QTest::newRow("range past the subnet") << "192.168.1.0" << 2 << 256 << QStringList();
    QTest::newRow("subnet not on a /24 boundary") << "192.168.1.7" << 2 << 4 << QStringList();
    QTest::newRow("subnet not an address") << "192.168.1" << 2 << 4 << QStringList();
}

void TestAddressTool::candidateAddresses()
{
    QFETCH(QString, subnet);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, expected);
    AddressPlan plan;
    plan.subnet = subnet.toStdString();
    plan.firstHost = first;
    plan.lastHost = last;
    QStringList got;
    // The qualification is needed: inside this class the bare name finds the test slot of the same
    // name, not the function under test.
    for (const std::string& a : spindal::candidateAddresses(plan))
        got << QString::fromStdString(a);
    QCOMPARE(got, expected);
}

// Two explicit connects and two method calls must together open the adapter once.
void TestAddressTool::connectionIsKeptPerAdapter()
{
    Network net;
    FakeNetConfig config("usb0", net);
    QVERIFY(config.connect());
    QVERIFY(config.connect());
    QVERIFY(config.enableStatic("192.168.1.9", "255.255.0.0"));
    QVERIFY(config.setGateways("192.168.1.1"));
    QCOMPARE(config.opens, 1);
}

void TestAddressTool::methodsNeedAConnection()
{
    Network net;
    net.script.connectFailures["usb0"] = -1;
    FakeNetConfig config("usb0", net);
    // execMethod does not connect on its own and fails without a log entry. The two "connect"
    // entries checked below come from enableStatic and setGateways, which each try to connect
    // first.
    QVERIFY(!config.execMethod(method::EnableDHCP));
    QVERIFY(!config.enableStatic("192.168.1.9", "255.255.0.0"));
    QVERIFY(!config.setGateways("192.168.1.1"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(net.calls, (QStringList{"usb0 connect", "usb0 connect"}));

    NetCardInfo card;
    QVERIFY(!card.setGateway("192.168.1.1")); // no NetConfig
    QCOMPARE(card.gateway, std::string());
}

void TestAddressTool::recordsKeepOrderAndSkipLoopback()
{
    Network net;
    FakeAdapterSource source;
    source.list = {adapter("lo", "Loopback", false, true), adapter("eth0", "Onboard", false), adapter("usb0", kUsb, true)};
    // Differs from the default of adapter(), so the check below proves that the gateway is carried
    // over from the source.
    source.list[2].gateway = "192.168.1.1";
    RecordingConfigurator configurator(net);
    const std::vector<NetCardInfoPtr> cards = getNetCardInfos(source, configurator);
    // The loopback entry is dropped, so list[2] becomes cards[1]. This check stands first because
    // it ends the test before a short list could be indexed.
    QCOMPARE(cards.size(), std::size_t(2));
    QCOMPARE(cards[0]->adapterName, std::string("eth0"));
    QCOMPARE(cards[1]->adapterName, std::string("usb0"));
    QCOMPARE(cards[1]->description, kUsb);
    QCOMPARE(cards[1]->gateway, std::string("192.168.1.1"));
    QVERIFY(cards[1]->dhcpEnabled);
    QVERIFY(cards[1]->netConfig);
    QCOMPARE(cards[1]->netConfig->adapterName(), std::string("usb0"));
    QVERIFY(!cards[1]->netConfig->isConnected()); // connected on first use only
    // Two, not three: no configuration is created for the skipped loopback adapter.
    QCOMPARE(configurator.created.size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(TestAddressTool)
#include "tst_addresstool.moc"
