// The real pinger against the loopback address only.
#include "linux/LinuxPinger.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using spindal::LinuxPinger;
using namespace std::chrono_literals;

class TestPinger : public QObject
{
    Q_OBJECT

private slots:
    void loopbackAnswers_data();
    void loopbackAnswers();
    void requestCarriesPayload();
    void invalidAddressSendsNothing_data();
    void invalidAddressSendsNothing();
};

void TestPinger::loopbackAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("automatic") << int(LinuxPinger::SocketMode::Automatic);
    QTest::newRow("datagram") << int(LinuxPinger::SocketMode::DatagramOnly);
    QTest::newRow("raw") << int(LinuxPinger::SocketMode::RawOnly);
}

void TestPinger::loopbackAnswers()
{
    QFETCH(int, mode);
    const auto socketMode = static_cast<LinuxPinger::SocketMode>(mode);
    LinuxPinger pinger(1000ms, socketMode);
    const bool answered = pinger.pingAddress("127.0.0.1");
    // Checked before the answer, so a refused socket counts as a skip and not as a failed ping.
    if (pinger.lastSocketKind() == LinuxPinger::SocketKind::None)
        QSKIP("no ICMP socket of this kind is permitted here");
    QVERIFY(answered);
    // Automatic mode may settle on either kind, so only the two forced modes pin it.
    if (socketMode == LinuxPinger::SocketMode::RawOnly)
        QCOMPARE(pinger.lastSocketKind(), LinuxPinger::SocketKind::Raw);
    if (socketMode == LinuxPinger::SocketMode::DatagramOnly)
        QCOMPARE(pinger.lastSocketKind(), LinuxPinger::SocketKind::Datagram);
    // A second request on the same pinger is matched by its own sequence number.
    QVERIFY(pinger.pingAddress("127.0.0.1"));
}

// The listener opens before the ping, so the kernel queues the request until the loop below reads
// it.
void TestPinger::requestCarriesPayload()
{
    // A raw listener sees every ICMP message on loopback, our echo request included.
    const int listener = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (listener < 0)
        QSKIP("raw ICMP sockets are not permitted here");
    LinuxPinger pinger(1000ms);
    QVERIFY(pinger.pingAddress("127.0.0.1"));

    bool seen = false;
    unsigned char packet[2048];
    // Other ICMP traffic may come first, so up to 64 packets are looked at; 200 ms of silence ends
    // the search.
    for (int i = 0; i < 64 && !seen; ++i) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            break;
        const ssize_t got = ::recv(listener, packet, sizeof packet, 0);
        // The cast keeps the comparison signed: a recv result of -1 would otherwise turn into a
        // huge unsigned number and pass.
        if (got < static_cast<ssize_t>(sizeof(iphdr)))
            continue;
        iphdr ip{};
        std::memcpy(&ip, packet, sizeof ip);
        // The header length counts 32-bit words: 5 means 20 bytes, and options can raise it to 60.
        const std::size_t ipLen = ip.ihl * 4u;
        // Room for the 8-byte ICMP header is needed, or the payload length below would wrap. A
        // 39-byte packet with a 20-byte IP header leaves 11.
        if (ipLen < sizeof(iphdr) || static_cast<std::size_t>(got) < ipLen + 8)
            continue;
        const unsigned char* icmp = packet + ipLen;
        const QByteArray payload(reinterpret_cast<const char*>(icmp + 8), int(got - ipLen - 8));
        // Type 8 is an echo request. The reply echoes the same payload, so without this check it
        // would match too.
        if (icmp[0] == 8 && ip.daddr == htonl(INADDR_LOOPBACK))
            seen = payload == QByteArray("Data Buffer");
    }
    ::close(listener);
    QVERIFY2(seen, "no echo request with the 11 bytes \"Data Buffer\" was seen");
}

void TestPinger::invalidAddressSendsNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("three parts") << "127.0.1";
    QTest::newRow("octet too large") << "127.0.0.256";
    QTest::newRow("host name") << "localhost";
    QTest::newRow("trailing text") << "127.0.0.1; reboot";
    QTest::newRow("IPv6") << "::1";
}

// A false result alone could also mean an unanswered ping; the socket kind None tells the two
// apart.
void TestPinger::invalidAddressSendsNothing()
{
    QFETCH(QString, address);
    LinuxPinger pinger(1000ms);
    QVERIFY(!pinger.pingAddress(address.toStdString()));
    QCOMPARE(pinger.lastSocketKind(), LinuxPinger::SocketKind::None);
}

QTEST_GUILESS_MAIN(TestPinger)
#include "tst_pinger.moc"
