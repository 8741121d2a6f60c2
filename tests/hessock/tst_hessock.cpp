// The session library: life cycle, addresses, and when sinks may be called.
#include "Hessock/Hessock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Hessock;

namespace {

// Records each notification except errors as a string, for either end of a connection. The network
// thread writes while the test thread polls, so events and thread change only under the mutex, and
// the flags are atomic.
struct Sink : ISessionClientSink, ISessionServerSink {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::atomic<bool> blockReceive{false};
    std::atomic<bool> inReceive{false};
    std::atomic<bool> receiveDone{false};
    // Runs on the notifying thread. Set it before open() or connect(), because nothing guards the
    // function object itself.
    std::function<void(const SessionPtr&)> onConnect;
    std::thread::id thread;

    void note(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
        thread = std::this_thread::get_id();
    }
    // Returns a copy, so callers can walk the events while new ones arrive.
    std::vector<std::string> list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    bool has(const std::string& e)
    {
        for (const auto& x : list())
            if (x == e)
                return true;
        return false;
    }
    void onConnected(const SessionPtr& s) override
    {
        // Noted before the callback runs, so a test that sees "connected" can't assume the
        // callback has finished.
        note("connected");
        if (onConnect)
            onConnect(s);
    }
    void onDisconnected(const SessionPtr&, int reason) override { note("disconnected:" + std::to_string(reason)); }
    void onReceive(const SessionPtr&, const CMemoryPacket& p) override
    {
        note("data:" + std::string(p.getBufferPtr(), p.getDataSize()));
        // inReceive tells the test that the handler is running, and receiveDone is set only after
        // the 100 ms sleep. A close() made in between must wait for the second flag.
        if (blockReceive) {
            inReceive = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            receiveDone = true;
        }
    }
    void onError(const SessionPtr&, int) override {}
};

// Ties finalize() to scope, because a failing QVERIFY or QCOMPARE returns from the test at once.
// Declare it first, so that it is destroyed last, after the clients, servers and sinks.
struct Library {
    Library() { ok = initialize() == OK; }
    ~Library() { finalize(); }
    bool ok;
};

} // namespace

class TestHessock : public QObject {
    Q_OBJECT
private slots:
    // Two initialize() calls need two finalize() calls: the first leaves the library running, the
    // second stops it. The extra third one must not upset the next initialize().
    void lifeCycleNests()
    {
        Corvan::Memory::TSharedPtr<ITcpClient> client;
        QVERIFY(!isInitialized());
        // The cast is needed because QCOMPARE wants the same type on both sides, and the call's
        // result is compared as an int.
        QCOMPARE(CSessionFactory::instance().createTcpClient(false, client), int(ErrNotInitialized));
        QCOMPARE(initialize(), int(OK));
        QCOMPARE(initialize(), int(OK));
        finalize();
        QVERIFY(isInitialized());
        QCOMPARE(CSessionFactory::instance().createTcpClient(true, client), int(ErrNotSupported));
        QCOMPARE(CSessionFactory::instance().createTcpClient(false, client), int(OK));
        finalize();
        QVERIFY(!isInitialized());
        finalize(); // unpaired: ignored
        QCOMPARE(initialize(), int(OK));
        QVERIFY(isInitialized());
        finalize();
    }

    // Each row breaks one part of "host:port". 65536 is one above the largest port, "+80" would
    // slip through a lenient number parser, and "camera" shows that host names are not accepted,
    // only numeric addresses.
    void addresses_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("no port") << QByteArray("127.0.0.1");
        QTest::newRow("empty port") << QByteArray("127.0.0.1:");
        QTest::newRow("port too big") << QByteArray("127.0.0.1:65536");
        QTest::newRow("port zero") << QByteArray("127.0.0.1:0");
        QTest::newRow("sign") << QByteArray("127.0.0.1:+80");
        QTest::newRow("name") << QByteArray("camera:80");
        QTest::newRow("no host") << QByteArray(":80");
        QTest::newRow("bad octet") << QByteArray("127.0.0.256:80");
    }

    void addresses()
    {
        QFETCH(QByteArray, address);
        Library lib;
        Corvan::Memory::TSharedPtr<ITcpClient> client;
        QCOMPARE(CSessionFactory::instance().createTcpClient(false, client), int(OK));
        Sink sink;
        QCOMPARE(client->connect(address.constData(), true, &sink), int(ErrBadAddress));
        // A null address is reported like a malformed one instead of being dereferenced.
        QCOMPARE(client->connect(nullptr, true, &sink), int(ErrBadAddress));
    }

    void clientOverIpv6AndNoWaitRefusal()
    {
        Library lib;
        QTcpServer peer;
        if (!peer.listen(QHostAddress::LocalHostIPv6))
            QSKIP("no IPv6 loopback");
        Sink sink;
        Corvan::Memory::TSharedPtr<ITcpClient> client;
        CSessionFactory::instance().createTcpClient(false, client);
        // The brackets keep the colons of the IPv6 address apart from the one before the port.
        // getIP() below gives the address back without them.
        const QByteArray addr = "[::1]:" + QByteArray::number(peer.serverPort());
        QCOMPARE(client->connect(addr.constData(), true, &sink), int(OK));
        QTRY_VERIFY(sink.has("connected"));
        QCOMPARE(std::string(client->getPeerAddress().getIP()), std::string("::1"));
        // Notifications come from a thread of the library, not from the caller of connect().
        QVERIFY(sink.thread != std::this_thread::get_id());
        QCOMPARE(client->close(), int(OK));
        // Read before close(), since a closed QTcpServer reports port 0. With the listener gone,
        // the next connection to this port is refused.
        const quint16 port = peer.serverPort();
        peer.close();

        // Without waiting, a refused connection is reported to the sink.
        Sink later;
        Corvan::Memory::TSharedPtr<ITcpClient> c2;
        CSessionFactory::instance().createTcpClient(false, c2);
        const QByteArray addr2 = "[::1]:" + QByteArray::number(port);
        // With false as second argument, OK means only that the attempt has started. The failure
        // arrives later as onDisconnected with the errno value.
        QCOMPARE(c2->connect(addr2.constData(), false, &later), int(OK));
        QTRY_VERIFY(later.has("disconnected:" + std::to_string(ECONNREFUSED)));
        QVERIFY(!c2->isConnected());
        c2->close();
    }

    void serverCloseWaitsForARunningNotification()
    {
        Library lib;
        Sink sink;
        sink.onConnect = [](const SessionPtr&) {};
        Corvan::Memory::TSharedPtr<ITcpServer> server;
        QCOMPARE(CSessionFactory::instance().createTcpServer(false, server), int(OK));
        // Captures server by reference, so it must be set after createTcpServer and before open().
        // The server is declared after the sink and so is destroyed while the sink still exists.
        sink.onConnect = [&](const SessionPtr& s) { server->accept(s); };
        // Port 0 lets the system choose a free port; getLocalAddress() tells which. A second
        // open() on an open server is refused with ErrState.
        QCOMPARE(server->open("127.0.0.1:0", &sink), int(OK));
        QCOMPARE(server->open("127.0.0.1:0", &sink), int(ErrState));
        QTcpSocket camera;
        camera.connectToHost(QHostAddress::LocalHost, server->getLocalAddress().getPort());
        QVERIFY(camera.waitForConnected(5000));
        QTRY_VERIFY(sink.has("connected"));
        // Set before the write, so that the very first packet finds the flag and holds the
        // handler.
        sink.blockReceive = true;
        camera.write("x");
        camera.flush();
        // Waits until the handler is inside its sleep; closing earlier would not exercise the
        // wait.
        QTRY_VERIFY(sink.inReceive.load());
        QCOMPARE(server->close(), int(OK));
        QVERIFY(sink.receiveDone.load()); // close returned only after the notification
        // Counted after close() returned. The peer then writes again, and 50 ms later the count
        // must be the same: no notification may follow close().
        const size_t n = sink.list().size();
        camera.write("more");
        camera.flush();
        QTest::qWait(50);
        QCOMPARE(sink.list().size(), n);
        QVERIFY(!sink.has("disconnected:0")); // a local close is not reported
    }

    void closingFromInsideANotification()
    {
        Library lib;
        Sink sink;
        Corvan::Memory::TSharedPtr<ITcpServer> server;
        CSessionFactory::instance().createTcpServer(false, server);
        // Refuse every connection from the network thread itself.
        sink.onConnect = [&](const SessionPtr& s) { server->closeSession(s); };
        QCOMPARE(server->open("127.0.0.1:0", &sink), int(OK));
        // Several rounds show that the server goes on listening after a session was closed from
        // its own callback.
        for (int i = 0; i < 3; ++i) {
            QTcpSocket camera;
            // Created before connecting, so that a very quick disconnect is not missed.
            QSignalSpy closed(&camera, &QTcpSocket::disconnected);
            camera.connectToHost(QHostAddress::LocalHost, server->getLocalAddress().getPort());
            QVERIFY(camera.waitForConnected(5000));
            QTRY_COMPARE(closed.count(), 1);
        }
        // Closing from outside must still succeed after sessions were closed on the network
        // thread.
        QCOMPARE(server->close(), int(OK));
    }
};

// No widgets here, but the Qt sockets and the QTRY macros still need the application object and
// its event loop.
QTEST_GUILESS_MAIN(TestHessock)
#include "tst_hessock.moc"
