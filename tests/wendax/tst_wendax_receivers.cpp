// Network receivers with real sockets on loopback.
#include "NetTCPServer.h"
#include "NetTcpClient.h"
#include "NetUDPClient.h"

#include <QSignalSpy>

#include "ThreadSafeSpy.h"
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <mutex>

namespace {

// Collects what a receiver hands to its callback.
class Recorder : public QObject {
public:
    // zeroAfter tells whether the byte just past the block was zero. onGuiThread is noted during
    // the call itself, because the calling thread can't be found out afterwards.
    struct Block {
        QByteArray bytes;
        bool zeroAfter;
        bool onGuiThread;
    };
    // Runs on whichever thread the receiver calls it from, so the list is changed under the lock.
    // It reads data[length], one byte past the block, so a receiver has to own at least length + 1
    // readable bytes. The user pointer is cast back unchecked: register nothing but a Recorder,
    // and declare it before the receiver so that it outlives it.
    static int callback(const char* data, int length, QObject* user)
    {
        auto* self = static_cast<Recorder*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The bytes are copied by length, so embedded zeros survive and the receiver may reuse its
        // buffer after the call.
        self->m_blocks.push_back({QByteArray(data, length), data[length] == '\0',
                                  QThread::currentThread() == qApp->thread()});
        return 0;
    }
    // Returns a copy taken under the lock, so a test can walk it while the network thread goes on
    // adding blocks.
    QList<Block> blocks() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }
    // Joins the blocks in order of arrival. TCP may cut a stream anywhere, so the TCP tests
    // compare this and not single blocks. It must not lock m_mutex itself: blocks() does that, and
    // a std::mutex can't be locked twice by one thread.
    QByteArray all() const
    {
        QByteArray out;
        for (const Block& b : blocks())
            out += b.bytes;
        return out;
    }
    int count() const { return blocks().size(); }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    QList<Block> m_blocks;
};

// Status texts are emitted on the network threads: recorded under a lock.
QStringList texts(const testsupport::ThreadSafeSpy& spy)
{
    // Takes the first argument of each recorded emission, in order, so that a test can compare the
    // whole list and thereby also catch an extra text.
    QStringList out;
    for (int i = 0; i < spy.count(); ++i)
        out << spy.at(i).value(0).toString();
    return out;
}

const QString Loopback = QStringLiteral("127.0.0.1");
// Documentation-only address (TEST-NET-3) that no test machine has: binding to it fails.
const QString ForeignAddress = QStringLiteral("203.0.113.7");

} // namespace

// Tests share no sockets: each builds its own receivers and lets the system pick free ports. The
// Qt sockets playing the other side live on the test thread, so they make progress only while its
// event loop runs, which the QTRY_ macros and qWait see to.
class TestReceivers : public QObject {
    Q_OBJECT
private slots:
    // --- TCP client ------------------------------------------------------------

    void tcpClientReceivesExactBytes()
    {
        // The test plays the camera and the client dials in. Without a port argument, listen()
        // takes any free one.
        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost));
        const QString port = QString::number(camera.serverPort());
        Recorder rec;
        NetTcpClient client;
        QCOMPARE(client.setCallback(&Recorder::callback, &rec), 0);
        // Attached before connect(), so texts emitted while connecting are caught as well.
        testsupport::ThreadSafeSpy status(&client, &NetTcpClient::sendMsgSig);

        QCOMPARE(client.connect(Loopback, port), 0);
        QVERIFY(client.isConnected());
        // The connection must first be taken in by the QTcpServer. Without this wait
        // nextPendingConnection() could return null.
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        const QString connected = QString("This device is successfully connected to camera 127.0.0.1:%1 !").arg(port);
        // Polled, because the text comes from another thread and may arrive after connect() has
        // returned.
        QTRY_VERIFY(texts(status).contains(connected));
        QVERIFY(texts(status).contains("Link to server successfully!"));

        // The length is given because the literal holds a zero byte: 4 letters, then \0, \xff, \r
        // and \n, then 5 digits make 13. Without it the array would end after "code".
        const QByteArray payload("code\0\xff\r\n12345", 13);
        peer->write(payload);
        peer->flush();
        QTRY_COMPARE(rec.all(), payload);
        for (const auto& b : rec.blocks()) {
            QVERIFY(b.zeroAfter);
            QVERIFY(!b.onGuiThread); // delivered on the network thread
        }

        // The camera goes away: reported, connection kept until disconnect.
        peer->disconnectFromHost();
        const QString gone = QString("This device is disconnected from camera 127.0.0.1:%1 !").arg(port);
        QTRY_VERIFY(texts(status).contains(gone));
        QVERIFY(!client.isConnected());
        // Emptied so that the comparison below sees just what disconnect() itself reports.
        status.clear();
        // Still returns 0 although the peer has gone and isConnected() is false: there is a
        // connection to give up. The second call finds none and returns 1.
        QCOMPARE(client.disconnect(), 0);
        QCOMPARE(texts(status), QStringList{"Disconnected server successfully!"});
        QCOMPARE(client.disconnect(), 1);
        QVERIFY(!Hessock::isInitialized());
    }

    void tcpClientDisconnectClosesTheConnection()
    {
        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost));
        Recorder rec;
        NetTcpClient client;
        client.setCallback(&Recorder::callback, &rec);
        QCOMPARE(client.connect(Loopback, QString::number(camera.serverPort())), 0);
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        QSignalSpy closed(peer, &QTcpSocket::disconnected);
        QCOMPARE(client.disconnect(), 0);
        QTRY_COMPARE(closed.count(), 1);
        // Nothing reaches the callback after disconnect.
        peer->write("late");
        // Absence can't be polled for, since a QTRY_ check of zero would pass at once. A fixed
        // wait gives stray bytes time to show up.
        QTest::qWait(50);
        QCOMPARE(rec.count(), 0);
    }

    void tcpClientFailures_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("refused") << Loopback << true;
        QTest::newRow("not an address") << "camera.local" << false;
        QTest::newRow("port out of range") << Loopback << false;
    }

    void tcpClientFailures()
    {
        QFETCH(QString, ip);
        QFETCH(bool, closedPort);
        // Used by the rows with closedPort false: 70000 is above 65535, the highest TCP port.
        QString port = "70000";
        if (closedPort) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            // The probe gets a free port from the system and gives it up at the end of this block,
            // so nobody listens there when the client dials and the connection is refused.
            port = QString::number(probe.serverPort());
        } // closed again here
        NetTcpClient client;
        testsupport::ThreadSafeSpy status(&client, &NetTcpClient::sendMsgSig);
        QCOMPARE(client.connect(ip, port), 1);
        QVERIFY(!client.isConnected());
        QCOMPARE(texts(status), QStringList{"Failed to connect to the server."});
        client.disconnect(); // as the main window does after a failed open
        QVERIFY(!Hessock::isInitialized());
    }

    // With nothing to close, disconnect() returns 1 and emits no text, unlike a real disconnect,
    // which reports success.
    void tcpClientDisconnectWithoutConnect()
    {
        NetTcpClient client;
        testsupport::ThreadSafeSpy status(&client, &NetTcpClient::sendMsgSig);
        QCOMPARE(client.disconnect(), 1);
        QCOMPARE(status.count(), 0);
    }

    // --- TCP server ------------------------------------------------------------

    void tcpServerHoldsOneCameraAtATime()
    {
        Recorder rec;
        NetTCPServer server;
        server.setCallback(&Recorder::callback, &rec);
        testsupport::ThreadSafeSpy status(&server, &NetTCPServer::sendMsgSig);
        // Port "0" lets the system choose, so the real number has to be asked for with
        // serverPort().
        QCOMPARE(server.open(Loopback, "0"), 0);
        QCOMPARE(texts(status), QStringList{"Opening the server successfully!"});
        const quint16 port = server.serverPort();
        QVERIFY(port != 0);

        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(first.waitForConnected(5000));
        // The server sees the camera under the camera's own local port, so the expected texts are
        // built from it.
        const quint16 firstPort = first.localPort();
        const QString firstText = QString("Camera 127.0.0.1:%1 connected to the server successfully!").arg(firstPort);
        QTRY_VERIFY(texts(status).contains(firstText));
        QTRY_VERIFY(server.hasCamera());

        // A second camera is closed at once, silently, and its bytes are not taken.
        status.clear();
        QTcpSocket second;
        QSignalSpy secondClosed(&second, &QTcpSocket::disconnected);
        second.connectToHost(QHostAddress::LocalHost, port);
        // Connecting succeeds even for the refused camera, because the server goes on listening.
        // The refusal shows up as a disconnect afterwards.
        QVERIFY(second.waitForConnected(5000));
        second.write("intruder");
        QTRY_COMPARE(secondClosed.count(), 1);

        first.write("ABCDE");
        // An exact comparison: had "intruder" been taken, it would stand in front of "ABCDE".
        QTRY_COMPARE(rec.all(), QByteArray("ABCDE"));
        QVERIFY(rec.blocks().first().zeroAfter);
        QCOMPARE(rec.blocks().first().bytes.size(), 5);
        QCOMPARE(status.count(), 0);

        // After the first camera leaves, the next one is taken.
        first.disconnectFromHost();
        const QString leftText = QString("The camera 127.0.0.1:%1 is disconnected from the server!").arg(firstPort);
        QTRY_VERIFY2(texts(status).contains(leftText), qPrintable(texts(status).join(" / ") + " want " + leftText));
        // Must hold before the third camera dials in. While the server still counts the first one
        // as present, a newcomer is closed like the second.
        QTRY_VERIFY(!server.hasCamera());
        QTcpSocket third;
        QSignalSpy thirdClosed(&third, &QTcpSocket::disconnected);
        third.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(third.waitForConnected(5000));
        QTRY_VERIFY(server.hasCamera());
        third.write("next");
        // The recorder is not emptied between cameras, so the new bytes follow the first camera's.
        QTRY_COMPARE(rec.all(), QByteArray("ABCDEnext"));

        status.clear();
        QCOMPARE(server.close(), 0);
        QCOMPARE(texts(status), QStringList{"Shut down the server successfully!"});
        // Closing the server also drops the camera that is connected at that moment.
        QTRY_COMPARE(thirdClosed.count(), 1);
        QVERIFY(!Hessock::isInitialized());
    }

    // Two ways to fail on one server object: an address this machine lacks, and a port already
    // taken. The close() in between returns it to a state from which open() can be tried again.
    void tcpServerOpenFailures()
    {
        NetTCPServer server;
        testsupport::ThreadSafeSpy status(&server, &NetTCPServer::sendMsgSig);
        QCOMPARE(server.open(ForeignAddress, "5000"), 1);
        QCOMPARE(texts(status), QStringList{"Failed to open the server!"});
        server.close();

        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost));
        status.clear();
        QCOMPARE(server.open(Loopback, QString::number(busy.serverPort())), 1);
        QCOMPARE(texts(status).first(), QString("Failed to open the server!"));
        server.close();
        QVERIFY(!Hessock::isInitialized());
    }

    void tcpServerTakesOnlyTheConfiguredCamera()
    {
        Recorder rec;
        NetTCPServer server;
        server.setCallback(&Recorder::callback, &rec);
        // Set before open(), so the filter is in force for the very first connection.
        server.setCameraAddress("127.0.0.2");
        QCOMPARE(server.open(Loopback, "0"), 0);
        const quint16 port = server.serverPort();

        QTcpSocket stranger;
        QSignalSpy strangerClosed(&stranger, &QTcpSocket::disconnected);
        stranger.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write("x");
        QTRY_COMPARE(strangerClosed.count(), 1);
        QVERIFY(!server.hasCamera());

        QTcpSocket camera;
        QVERIFY(camera.bind(QHostAddress("127.0.0.2"), 0));
        camera.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(camera.waitForConnected(5000));
        camera.write("ok");
        // Exactly "ok" also proves that the stranger's "x" was dropped.
        QTRY_COMPARE(rec.all(), QByteArray("ok"));
        server.close();
    }

    // --- UDP -------------------------------------------------------------------

    void udpDatagramsAndKeepAlive()
    {
        // Bound before the receiver opens, because its port is needed for setKeepAlivePeer() and
        // the first keep-alive leaves during opening.
        QUdpSocket camera; // also the keep-alive peer
        QVERIFY(camera.bind(QHostAddress(QHostAddress::LocalHost), 0));
        Recorder rec;
        NetUDPClient udp;
        udp.setCallback(&Recorder::callback, &rec);
        udp.setKeepAlivePeer(Loopback, camera.localPort());
        testsupport::ThreadSafeSpy status(&udp, &NetUDPClient::sigSendMsg);

        QCOMPARE(udp.open(Loopback, "0", QString(), QString()), 0);
        // The text quotes the port as it was asked for, 0, not the one the system assigned.
        QCOMPARE(texts(status), QStringList{"Bind success.[IP]:127.0.0.1   [PORT]:0"});
        const quint16 port = udp.localPort();
        QVERIFY(port != 0);

        // The keep-alive is sent at once on opening.
        QTRY_VERIFY(camera.hasPendingDatagrams());
        QByteArray keepAlive(int(camera.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        camera.readDatagram(keepAlive.data(), keepAlive.size(), &from, &fromPort);
        QCOMPARE(keepAlive, QByteArray("keepAlive"));
        // The keep-alive leaves from the receiving socket itself, so a peer that answers its
        // sender reaches the receiver.
        QCOMPARE(fromPort, port);

        // Two datagrams, two calls, each with exactly its bytes.
        const QByteArray one("first\0one", 9), two("2nd\r");
        camera.writeDatagram(one, QHostAddress::LocalHost, port);
        camera.writeDatagram(two, QHostAddress::LocalHost, port);
        // Datagrams keep their borders, so the count of calls can be checked here, which a TCP
        // stream wouldn't allow.
        QTRY_COMPARE(rec.count(), 2);
        QCOMPARE(rec.blocks().at(0).bytes, one);
        QCOMPARE(rec.blocks().at(1).bytes, two);
        QVERIFY(rec.blocks().at(0).zeroAfter && rec.blocks().at(1).zeroAfter);
        // Unlike the TCP client, this receiver calls back on the main thread, so nothing is
        // recorded unless the event loop runs.
        QVERIFY(rec.blocks().at(0).onGuiThread);

        // The peer's echo of the keep-alive is not data.
        camera.writeDatagram("keepAlive", QHostAddress::LocalHost, port);
        // An echo padded with zeros to 64 bytes has to be recognised as well.
        camera.writeDatagram(QByteArray("keepAlive").leftJustified(64, '\0'), QHostAddress::LocalHost, port);
        camera.writeDatagram("after", QHostAddress::LocalHost, port);
        // "after" is sent last as a marker. If an echo had been passed on, it would sit at index 2
        // in its place.
        QTRY_COMPARE(rec.count(), 3);
        QCOMPARE(rec.blocks().at(2).bytes, QByteArray("after"));
        QCOMPARE(status.count(), 1);
        udp.close();
    }

    void udpKeepAliveRepeatsUntilClosed()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        NetUDPClient udp;
        udp.setKeepAlivePeer(Loopback, peer.localPort());
        udp.setKeepAliveInterval(20);
        testsupport::ThreadSafeSpy status(&udp, &NetUDPClient::sigSendMsg);
        QCOMPARE(udp.open(Loopback, "0"), 0);
        int received = 0;
        // Empties the socket and counts. A failing QCOMPARE in here leaves just the lambda, though
        // the test is still marked as failed.
        auto drain = [&] {
            while (peer.hasPendingDatagrams()) {
                QByteArray d(int(peer.pendingDatagramSize()), '\0');
                peer.readDatagram(d.data(), d.size());
                QCOMPARE(d, QByteArray("keepAlive"));
                ++received;
            }
        };
        // The comma expression drains on each polling round and then tests the count.
        QTRY_VERIFY((drain(), received >= 3));
        status.clear();
        QCOMPARE(udp.close(), 0);
        QCOMPARE(texts(status), QStringList{"Shut down the server successfully!"});
        // Datagrams sent just before close() may still be queued. They are drained and the count
        // is reset, so that what follows counts later arrivals alone.
        QTest::qWait(30);
        drain();
        received = 0;
        QTest::qWait(100);
        drain();
        QCOMPARE(received, 0);
        QCOMPARE(status.count(), 1); // no "Send data fail." after closing
    }

    void udpTakesOnlyTheConfiguredCamera()
    {
        Recorder rec;
        NetUDPClient udp;
        udp.setCallback(&Recorder::callback, &rec);
        udp.setKeepAlivePeer(Loopback, 9); // discard port on loopback
        udp.setCameraAddress("127.0.0.2");
        QCOMPARE(udp.open(Loopback, "0"), 0);
        QUdpSocket stranger, camera;
        QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QVERIFY(camera.bind(QHostAddress("127.0.0.2"), 0));
        stranger.writeDatagram("no", QHostAddress::LocalHost, udp.localPort());
        camera.writeDatagram("yes", QHostAddress::LocalHost, udp.localPort());
        QTRY_COMPARE(rec.count(), 1);
        // The stranger sent first, but a wrongly accepted "no" could still come late, so one
        // recorded block isn't enough proof.
        QTest::qWait(30);
        QCOMPARE(rec.all(), QByteArray("yes"));
        udp.close();
    }

    void udpBindFailure_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::newRow("address not on this PC") << ForeignAddress << "5000";
        QTest::newRow("not an address") << "camera" << "5000";
        QTest::newRow("not a port") << Loopback << "50x";
        QTest::newRow("port out of range") << Loopback << "65536";
    }

    void udpBindFailure()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        NetUDPClient udp;
        udp.setKeepAlivePeer(Loopback, peer.localPort());
        testsupport::ThreadSafeSpy status(&udp, &NetUDPClient::sigSendMsg);
        QCOMPARE(udp.open(ip, port), 1);
        QCOMPARE(status.count(), 1);
        const QString text = status.first().at(0).toString();
        // Address and port are quoted as given, even when unusable, such as "50x". The reason
        // behind the head comes from the system, so it just has to be non-empty.
        const QString head = "Bind failed.[IP]:" + ip + "   [PORT]:" + port + "    ERROR INFO";
        QVERIFY2(text.startsWith(head) && text.size() > head.size(), qPrintable(text));
        QTest::qWait(30);
        QVERIFY(!peer.hasPendingDatagrams()); // no keep-alive
        udp.close();
    }

    void udpSendData()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        NetUDPClient udp;
        udp.setKeepAlivePeer(Loopback, peer.localPort());
        testsupport::ThreadSafeSpy status(&udp, &NetUDPClient::sigSendMsg);
        // Before open() there is no socket to send from, which is reported once as a failure.
        udp.sendData("closed", 6);
        QCOMPARE(texts(status), QStringList{"Send data fail."});
        QCOMPARE(udp.open(Loopback, "0"), 0);
        status.clear();
        // Null data and a zero length are ignored quietly: no datagram, as the two reads below
        // show, and no failure text, as the final count shows.
        udp.sendData(nullptr, 4);
        udp.sendData("x", 0);
        udp.sendData("T\0", 2);
        // pendingDatagramSize() is -1 while nothing waits. The keep-alive comes first because
        // open() sent it before any data.
        QTRY_VERIFY(peer.pendingDatagramSize() >= 0);
        QByteArray d(int(peer.pendingDatagramSize()), '\0');
        peer.readDatagram(d.data(), d.size());
        QCOMPARE(d, QByteArray("keepAlive"));
        QTRY_VERIFY(peer.hasPendingDatagrams());
        d.resize(int(peer.pendingDatagramSize()));
        peer.readDatagram(d.data(), d.size());
        QCOMPARE(d, QByteArray("T\0", 2));
        QCOMPARE(status.count(), 0);
        udp.close();
    }
};

// Creates a QCoreApplication: an event loop without a display, which is enough for sockets. The
// GUI thread of the checks above is simply its main thread.
QTEST_GUILESS_MAIN(TestReceivers)
#include "tst_wendax_receivers.moc"
