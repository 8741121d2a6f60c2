// Wendax's window under load over loopback: what arrives at a connect is typed, a
// burst over TCP is typed whole (the sender waits), what UDP brings past the typing
// queue is counted and reported, and a flood through any receiver keeps memory and the
// display bounded and lets the window close at once.
#include "DataThread.h"
#include "FileLogger.h"
#include "NetTCPServer.h"
#include "NetUDPClient.h"
#include "Screens.h"
#include "WindowFixture.h"

#include <QRegularExpression>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression re(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

quint16 freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A camera on its own thread: it sends `first` as soon as the connection is up, then
// `flood` bytes more (a repeated pattern), and keeps the connection until stopped or
// closed by the window.
class Camera {
public:
    enum Kind { Serves, Connects, Datagrams };

    ~Camera() { stop(); }

    // Listens for the window's TCP client; returns the port.
    quint16 listen()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return 0;
        return ntohs(a.sin_port);
    }

    void start(Kind kind, quint16 port, QByteArray first, qint64 flood, int piece = 64 * 1024)
    {
        m_thread = std::thread([=] { run(kind, port, first, flood, piece); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
    }

    // The flood's pattern: `n` bytes from offset `at` of the stream after `first`.
    static QByteArray pattern(qint64 at, int n)
    {
        static const QByteArray abc("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz-.");
        QByteArray out(n, '\0');
        for (int i = 0; i < n; ++i)
            out[i] = abc.at(int((at + i) % abc.size()));
        return out;
    }

    std::atomic<qint64> sent{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> closedByPeer{false}; // the window closed the connection
    std::atomic<bool> finished{false};

private:
    bool sendAll(int fd, bool datagram, const sockaddr_in& to, const char* p, size_t n, size_t piece)
    {
        while (n > 0 && !m_stop) {
            const size_t part = std::min(n, piece);
            if (datagram) {
                const ssize_t r = ::sendto(fd, p, part, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                if (r < 0) {
                    std::this_thread::yield(); // the system's buffer is full: try again
                    continue;
                }
                p += r;
                n -= size_t(r);
                sent += r;
                continue;
            }
            pollfd pf{fd, POLLOUT, 0};
            if (::poll(&pf, 1, 20) <= 0)
                continue;
            const ssize_t r = ::send(fd, p, part, MSG_NOSIGNAL);
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (r <= 0) {
                closedByPeer = true;
                return false;
            }
            p += r;
            n -= size_t(r);
            sent += r;
        }
        return n == 0;
    }

    void run(Kind kind, quint16 port, const QByteArray& first, qint64 flood, int piece)
    {
        int fd = -1;
        const sockaddr_in to = loopback(port);
        if (kind == Serves) {
            while (!m_stop && fd < 0) {
                pollfd pf{m_listen, POLLIN, 0};
                if (::poll(&pf, 1, 20) > 0)
                    fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            }
        } else if (kind == Connects) {
            while (!m_stop && fd < 0) {
                fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
                    ::close(fd);
                    fd = -1;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            if (fd >= 0)
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        } else {
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        }
        if (fd < 0) {
            finished = true;
            return;
        }
        connected = true;
        const bool datagram = kind == Datagrams;
        bool ok = sendAll(fd, datagram, to, first.constData(), size_t(first.size()), size_t(piece));
        for (qint64 done = 0; ok && done < flood && !m_stop;) {
            const int n = int(std::min<qint64>(flood - done, 64 * 1024));
            const QByteArray part = pattern(done, n);
            ok = sendAll(fd, datagram, to, part.constData(), size_t(n), size_t(piece));
            done += n;
        }
        // Hold the connection until stopped; notice when the window closes it.
        while (!datagram && ok && !m_stop) {
            pollfd pf{fd, POLLIN | POLLRDHUP, 0};
            if (::poll(&pf, 1, 20) > 0) {
                char b[256];
                if (::recv(fd, b, sizeof b, 0) <= 0) {
                    closedByPeer = true;
                    break;
                }
            }
        }
        ::close(fd);
        finished = true;
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_listen = -1;
};

enum Protocol { TcpClient = 0, TcpServer = 1, Udp = 2 };

// Opens the window's receiver of `protocol` through its form; returns the camera's
// kind and the port it talks to.
Camera::Kind openReceiver(WindowFixture& f, Camera& camera, Protocol protocol, quint16& port)
{
    Ui::MainWindowClass* ui = f.ui();
    ui->comboBox_tcp->setCurrentIndex(int(protocol));
    Camera::Kind kind = Camera::Serves;
    if (protocol == TcpClient) {
        port = camera.listen();
        ui->lineEdit_IP->setText(QStringLiteral("127.0.0.1"));
    } else {
        port = freePort(protocol == Udp ? SOCK_DGRAM : SOCK_STREAM);
        kind = protocol == Udp ? Camera::Datagrams : Camera::Connects;
        // The keep-alive stays on loopback too.
        f.window->udpClient()->setKeepAlivePeer(QStringLiteral("127.0.0.1"), freePort(SOCK_DGRAM));
    }
    ui->lineEdit_port->setText(QString::number(port));
    return kind;
}

QString typedCodes(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("CODE-%1-0123456789[ENTER]").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}

QByteArray sentCodes(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("CODE-%1-0123456789\r").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
    return out;
}

// Sum of the counts the log box gave in lines that end with `tail`.
qint64 reportedCount(QTextEdit* box, const QString& tail)
{
    qint64 sum = 0;
    const QRegularExpression re(QStringLiteral("^(\\d+) ") + QRegularExpression::escape(tail) + QLatin1Char('$'),
                                QRegularExpression::MultilineOption);
    auto it = re.globalMatch(box->toPlainText());
    while (it.hasNext())
        sum += it.next().captured(1).toLongLong();
    return sum;
}

const QString NotTyped = QStringLiteral("received bytes were not typed: the typing queue was full.");
const QString NotShown = QStringLiteral("received characters were not shown: more arrived than the window shows.");

} // namespace

Q_DECLARE_METATYPE(Protocol)

class TestFlood : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", QDir::currentPath().toUtf8() + "/config");
        FileLogger::instance().setConsoleOutput(false);
        QFile::remove(QStringLiteral("flood.log"));
        QVERIFY(FileLogger::instance().init("flood.log"));
        FileLogger::instance().setLevel(FileLogger::Debug);
    }

    // A reader that sends as soon as the connection is up: its first line is typed.
    void lineAtConnect_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("TCP client") << TcpClient;
        QTest::newRow("TCP server") << TcpServer;
    }
    void lineAtConnect()
    {
        QFETCH(Protocol, protocol);
        WindowFixture f("atconnect");
        f.clock = std::make_shared<GateClock>();
        f.build();
        QVERIFY(f.ui()->checkBox_output->isChecked());
        Camera camera;
        quint16 port = 0;
        const Camera::Kind kind = openReceiver(f, camera, protocol, port);
        camera.start(kind, port, "FIRST-LINE-1\r", 0);
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("FIRST-LINE-1[ENTER]"));
    }

    // 500 codes in one send, more than the typing queue holds: the receiver stops
    // reading while the queue is full, the camera's send waits, and every code is typed.
    void burstOverTcpIsTypedWhole_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("TCP client") << TcpClient;
        QTest::newRow("TCP server") << TcpServer;
    }
    void burstOverTcpIsTypedWhole()
    {
        QFETCH(Protocol, protocol);
        WindowFixture f("burst");
        auto gate = std::make_shared<GateClock>(false);
        f.clock = gate;
        MainWindow* w = f.build();
        Camera camera;
        quint16 port = 0;
        const Camera::Kind kind = openReceiver(f, camera, protocol, port);
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        const QByteArray burst = sentCodes(500);
        QVERIFY(burst.size() > 2 * DataThread::FifoCapacity);
        camera.start(kind, port, burst, 0);
        // The engine is held: its queue fills and the rest waits in the network.
        QTRY_COMPARE_WITH_TIMEOUT(w->engine()->bufferedSize(), DataThread::FifoCapacity, 30000);
        QTest::qWait(50); // nothing is dropped meanwhile
        QCOMPARE(w->engine()->bufferedSize(), DataThread::FifoCapacity);
        QVERIFY(f.injector->rendered().size() <= DataThread::PieceSize);
        gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(f.injector->rendered(), typedCodes(500), 60000);
        QCOMPARE(w->receivedBytes(), quint64(burst.size()));
        QCOMPARE(w->unreportedDroppedBytes(), quint64(0));
        QVERIFY(!f.ui()->textEdit_log->toPlainText().contains(NotTyped));
    }

    // UDP and the serial line cannot make the reader wait: what the queue cannot hold is
    // counted, written to the log and shown in the log box; what is typed is the start of
    // what came, in order.
    void overflowIsCountedAndReported_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("UDP") << false;
        QTest::newRow("serial line") << true;
    }
    void overflowIsCountedAndReported()
    {
        QFETCH(bool, serial);
        WindowFixture f("overflow");
        const qint64 logStart = QFileInfo(QStringLiteral("flood.log")).size();
        auto gate = std::make_shared<GateClock>(false);
        f.clock = gate;
        const QString ttyPort = f.folder + "/ttyWendax";
        PtyPair pair(ttyPort, f.folder + "/ttyReader");
        if (serial) {
            QVERIFY(pair.start());
            f.ports << ttyPort;
        }
        MainWindow* w = f.build();
        Camera camera;
        quint16 port = 0;
        if (serial) {
            w->timeoutSlot(); // port scan
            QTest::mouseClick(f.ui()->openBtn, Qt::LeftButton);
            QCOMPARE(f.ui()->label_serial->property("status").toInt(), 1);
        } else {
            openReceiver(f, camera, Udp, port);
            QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
            QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        }
        QByteArray sent;
        QUdpSocket sender;
        for (int i = 0; i < 100; ++i) {
            const QByteArray piece = Camera::pattern(i * 100, 100);
            sent += piece;
            if (serial)
                QVERIFY(pair.send(piece));
            else
                QCOMPARE(sender.writeDatagram(piece, QHostAddress::LocalHost, port), qint64(100));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->receivedBytes(), quint64(sent.size()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.ui()->textEdit_log->toPlainText().contains(NotTyped), 30000);
        const qint64 dropped = reportedCount(f.ui()->textEdit_log, NotTyped);
        QVERIFY(dropped >= sent.size() - DataThread::FifoCapacity - DataThread::PieceSize);
        QCOMPARE(w->unreportedDroppedBytes(), quint64(0));
        gate->open();
        QTRY_COMPARE_WITH_TIMEOUT(f.injector->rendered().size(), int(sent.size() - dropped), 30000);
        QCOMPARE(f.injector->rendered(), QString::fromLatin1(sent.left(int(sent.size() - dropped))));
        QFile log(QStringLiteral("flood.log"));
        QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(logStart));
        const QRegularExpression line(QStringLiteral("\\[WARN\\] (\\d+) ") + QRegularExpression::escape(NotTyped));
        qint64 logged = 0;
        for (auto it = line.globalMatch(QString::fromUtf8(log.readAll())); it.hasNext();)
            logged += it.next().captured(1).toLongLong();
        QCOMPARE(logged, dropped);
        f.applyProgramStyle();
        testsupport::saveScreen(w, serial ? "wendax_serial_overflow_reported" : "wendax_udp_overflow_reported");
        w->close();
    }

    // The window's thread is held while 64 MiB arrive over TCP: what waits for the
    // display stays bounded (one queued call, the newest characters), and so does memory;
    // once the thread runs, the box shows the newest text and the log box the count of the rest.
    void floodWhileTheWindowIsBusy_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::newRow("TCP client") << TcpClient;
        QTest::newRow("TCP server") << TcpServer;
    }
    void floodWhileTheWindowIsBusy()
    {
        QFETCH(Protocol, protocol);
        WindowFixture f("busy");
        MainWindow* w = f.build();
        f.ui()->checkBox_output->setChecked(false);
        Camera camera;
        quint16 port = 0;
        const Camera::Kind kind = openReceiver(f, camera, protocol, port);
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        const qint64 before = residentBytes();
        const qint64 total = 64ll << 20;
        camera.start(kind, port, QByteArray(), total);
        qint64 peak = before;
        int longestWait = 0;
        // No event of this thread runs meanwhile (the TCP receivers work on their own thread).
        for (int waited = 0; w->receivedBytes() < quint64(total) && waited < 120000; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            peak = std::max(peak, residentBytes());
            longestWait = std::max(longestWait, w->pendingShownSize());
        }
        QCOMPARE(w->receivedBytes(), quint64(total));
        QVERIFY(longestWait <= MainWindow::MaxShownCharacters);
        QVERIFY(w->showQueued());
        if (!kSanitized)
            QVERIFY2(peak - before < (32ll << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(peak - before)));
        QTRY_COMPARE(f.ui()->textEdit->toPlainText(),
                     QString::fromLatin1(Camera::pattern(total - MainWindow::MaxShownCharacters, MainWindow::MaxShownCharacters)));
        QTRY_COMPARE_WITH_TIMEOUT(reportedCount(f.ui()->textEdit_log, NotShown), total - MainWindow::MaxShownCharacters,
                                  10000);
    }

    // A quit while a reader floods the receiver, typing or not: the window closes (the
    // receiver's network thread does not hold it), saves the settings and closes the
    // connection; memory and the display stay bounded throughout.
    void quitDuringFlood_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<bool>("typing");
        QTest::newRow("TCP client, typing") << TcpClient << true;
        QTest::newRow("TCP client") << TcpClient << false;
        QTest::newRow("TCP server, typing") << TcpServer << true;
        QTest::newRow("TCP server") << TcpServer << false;
        QTest::newRow("UDP, typing") << Udp << true;
        QTest::newRow("UDP") << Udp << false;
    }
    void quitDuringFlood()
    {
        QFETCH(Protocol, protocol);
        QFETCH(bool, typing);
        WindowFixture f("quitflood");
        f.clock = std::make_shared<GateClock>();
        f.injector->setRecording(false); // its record would grow with what is typed
        MainWindow* w = f.build();
        f.ui()->checkBox_output->setChecked(typing);
        Camera camera;
        quint16 port = 0;
        const Camera::Kind kind = openReceiver(f, camera, protocol, port);
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        QFile::remove(w->settingsPath());
        const qint64 before = residentBytes();
        camera.start(kind, port, QByteArray(), std::numeric_limits<qint64>::max(), protocol == Udp ? 1400 : 64 * 1024);
        // Until the flood is well under way (typing, the sender waits on the queue).
        const quint64 enough = typing && protocol != Udp ? 64 * 1024 : 16u << 20;
        qint64 peak = before;
        int mostPending = 0;
        int mostQueued = 0;
        const auto underWay = [&] {
            peak = std::max(peak, residentBytes());
            mostPending = std::max(mostPending, w->pendingShownSize());
            mostQueued = std::max(mostQueued, w->engine()->bufferedSize());
            return w->receivedBytes() >= enough;
        };
        QTRY_VERIFY_WITH_TIMEOUT(underWay(), 60000);
        QVERIFY(mostPending <= MainWindow::MaxShownCharacters);
        QVERIFY(mostQueued <= DataThread::FifoCapacity);
        if (!kSanitized)
            QVERIFY2(peak - before < (32ll << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(peak - before)));

        QVERIFY(w->close());
        QVERIFY(!w->engine()->isRunning());
        QVERIFY(QFileInfo::exists(w->settingsPath()));
        if (protocol == Udp) {
            QCOMPARE(w->udpClient()->localPort(), quint16(0));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(camera.closedByPeer.load(), 10000);
            if (protocol == TcpServer)
                QVERIFY(!w->tcpServer()->hasCamera());
        }
        camera.stop();
    }
};

QTEST_MAIN(TestFlood)
#include "tst_wendax_flood.moc"
