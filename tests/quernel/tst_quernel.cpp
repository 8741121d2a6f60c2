// TFTP server: real clients (tftp-hpa, curl) and a raw client on loopback.
#include "Quernel/TftpConfig.h"
#include "Quernel/TftpPacket.h"
#include "Quernel/TftpServer.h"
#include "TftpProbe.h"
#include "Unprivileged.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <random>

using tftptest::Packet;
using tftptest::Probe;

namespace {

// The same size and seed give the same bytes on every run, so a failing comparison can be
// repeated.
QByteArray randomBytes(qint64 size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(int(size), 0);
    for (char& c : b)
        c = char(gen() & 0xFF);
    return b;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as failure too, and the file is closed when f goes out of scope, before
    // a client asks for it.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so each
// one gets empty folders and a fresh server on loopback. Most tests talk to that server through
// Probe or a real client program. The tests for port 69, the client list and a taken port open a
// server of their own, which reads the same shared TftpConfig.
class TstQuernel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void realClientGetsExactBytes_data();
    void realClientGetsExactBytes();
    void refusals_data();
    void refusals();
    void realClientsSeeRefusals_data();
    void realClientsSeeRefusals();
    void netasciiConvertsLineEnds();
    void optionsAreIgnored();
    void withheldAckBringsRetransmissionThenGivesUp();
    void duplicateAckResendsNothing();
    void strangerGetsUnknownTransferId();
    void twoClientsAtOnce();
    void transferLimitRefusesFurtherRequests();
    void fileOverBlockLimitRefused();
    void folderChangeAppliesToLaterRequests();
    void closeStopsAnswers();
    void clientNotAllowedGetsNothing();
    void portTakenFailsWithReason();

    void parseRequest_data();
    void parseRequest();
    void onlyListedFilesAreServed();
    void hiddenFilesNeedTheList();
    void oneClientCannotHoldEverySlot();
    void repeatedRequestKeepsItsSlot();
    void buildGivesTheHelperTheCapability();
    void normalUserServesBelow1024ThroughTheHelper_data();
    void normalUserServesBelow1024ThroughTheHelper();
    void normalUserWithoutHelperGetsPermissionReason_data();
    void normalUserWithoutHelperGetsPermissionReason();
    void helperBindsOneUnicastAddressOnly_data();
    void helperBindsOneUnicastAddressOnly();

private:
    // The system picks the port, so it is known only while the server is open.
    quint16 port() const { return m_server->boundPort(); }
    QString path(const QString& name) const { return m_dir->path() + "/" + name; }

    std::unique_ptr<QTemporaryDir> m_dir;   // served
    std::unique_ptr<QTemporaryDir> m_other; // outside the served folder
    std::unique_ptr<tftp::Server> m_server;
};

void TstQuernel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_other = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_other->isValid());
    // The folder lives in a configuration object shared by the whole process, not in the server,
    // so it is set before the server opens and cleared again in cleanup().
    tftp::TftpConfig::instance().setServerDir(m_dir->path() + "/");
    m_server = std::make_unique<tftp::Server>(QHostAddress::LocalHost, 0);
    QVERIFY2(m_server->open(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->isOpen());
    QVERIFY(port() != 0);
}

void TstQuernel::cleanup()
{
    // The server goes first, so no transfer is still reading from the folder when it is deleted.
    m_server.reset();
    tftp::TftpConfig::instance().setServerDir(QString());
    m_dir.reset();
    m_other.reset();
}

void TstQuernel::realClientGetsExactBytes_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<qint64>("size");
    // The sizes sit around the 512-byte block. 0 is one empty block, 511 one short block, 512 and
    // 1024 end with an extra empty block, 1500 ends with 476 bytes, and 5 MiB is 10240 full blocks
    // plus an empty one.
    const qint64 sizes[] = {0, 511, 512, 1024, 1500, 5 * 1024 * 1024};
    for (const char* client : {"tftp", "curl", "curl-no-options"})
        for (qint64 size : sizes)
            QTest::addRow("%s %lld", client, size) << QString(client) << size;
}

void TstQuernel::realClientGetsExactBytes()
{
    QFETCH(QString, client);
    QFETCH(qint64, size);
    // The seed follows the size, so each size has its own content and the three clients fetch
    // identical bytes.
    const QByteArray bytes = randomBytes(size, unsigned(size) + 1);
    QVERIFY(writeFile(path("img.bin"), bytes));
    QTemporaryDir out;
    const QString target = out.path() + "/got.bin";
    QProcess p;
    if (client == "tftp") {
        p.setWorkingDirectory(out.path());
        p.start("tftp", {"-m", "binary", "127.0.0.1", QString::number(port()), "-c", "get", "img.bin", target});
    } else {
        QStringList args{"-s", "-S", "-o", target, QStringLiteral("tftp://127.0.0.1:%1/img.bin").arg(port())};
        // By default curl adds options to its request; this switch makes it send a plain one, so
        // both forms are covered.
        if (client == "curl-no-options")
            args.prepend("--tftp-no-options");
        p.start("curl", args);
    }
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QFile got(target);
    QVERIFY(got.open(QIODevice::ReadOnly));
    const QByteArray received = got.readAll();
    // Comparing the sizes first makes a truncated file show up as two numbers instead of a bare
    // failure.
    QCOMPARE(received.size(), bytes.size());
    QVERIFY(received == bytes);
}

void TstQuernel::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << Probe::request(1, "nothere.bin") << 1;
    QTest::newRow("parent folder") << Probe::request(1, "../x") << 2;
    QTest::newRow("absolute path") << Probe::request(1, "/etc/passwd") << 2;
    // refusals() creates this file, so code 2 shows that the path itself is refused, not that the
    // file is missing.
    QTest::newRow("subfolder") << Probe::request(1, "sub/in.bin") << 2;
    QTest::newRow("dot dot") << Probe::request(1, "..") << 2;
    QTest::newRow("backslash") << Probe::request(1, "..\\x") << 2;
    QTest::newRow("outward symlink") << Probe::request(1, "out.lnk") << 2;
    QTest::newRow("folder") << Probe::request(1, "sub") << 2;
    QTest::newRow("write request") << Probe::request(2, "new.bin") << 4;
    QTest::newRow("write over a file") << Probe::request(2, "in.bin") << 4;
    QTest::newRow("mail mode") << Probe::request(1, "in.bin", "mail") << 4;
    // The explicit length of 8 covers two opcode bytes and six name bytes, so neither the closing
    // zero of the name nor a mode is sent.
    QTest::newRow("no mode") << QByteArray("\0\1in.bin", 8) << 4;
}

void TstQuernel::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(int, error);
    QVERIFY(writeFile(path("in.bin"), "inside"));
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(writeFile(path("sub/in.bin"), "below"));
    QVERIFY(writeFile(m_other->path() + "/x", "secret"));
    // The link sits inside the served folder but points to an existing file outside it, so only a
    // check of where the link leads can refuse it.
    QVERIFY(QFile::link(m_other->path() + "/x", path("out.lnk")));

    Probe probe;
    probe.send(request, port());
    const Packet p = probe.receive();
    QVERIFY(p.valid);
    QCOMPARE(int(p.op), 5);
    // For an error packet this field carries the error code.
    QCOMPARE(int(p.block), error);
    QVERIFY(!p.data.isEmpty());
    // A refused write must leave no trace: new.bin is not created, and in.bin, the target of the
    // second write row, keeps its content.
    QVERIFY(!QFile::exists(path("new.bin")));
    QFile in(path("in.bin"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("inside"));
}

void TstQuernel::realClientsSeeRefusals_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("name");
    // Only the curl rows use this column. The tftp rows carry a filler 0, because that client is
    // judged by what it prints.
    QTest::addColumn<int>("curlExit");
    // curl: 68 file not found, 69 permission problem
    QTest::newRow("tftp missing") << "tftp" << "nothere.bin" << 0;
    QTest::newRow("tftp parent") << "tftp" << "../x" << 0;
    QTest::newRow("tftp absolute") << "tftp" << "/etc/passwd" << 0;
    QTest::newRow("tftp outward symlink") << "tftp" << "out.lnk" << 0;
    QTest::newRow("curl missing") << "curl" << "nothere.bin" << 68;
    QTest::newRow("curl parent") << "curl" << "../x" << 69;
    QTest::newRow("curl absolute") << "curl" << "/etc/passwd" << 69;
    QTest::newRow("curl outward symlink") << "curl" << "out.lnk" << 69;
}

void TstQuernel::realClientsSeeRefusals()
{
    QFETCH(QString, client);
    QFETCH(QString, name);
    QFETCH(int, curlExit);
    QVERIFY(writeFile(m_other->path() + "/x", "secret"));
    QVERIFY(QFile::link(m_other->path() + "/x", path("out.lnk")));
    QTemporaryDir out;
    const QString target = out.path() + "/got";
    QProcess p;
    // Both output streams are read as one, so the error message is found whichever stream the
    // client uses.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (client == "tftp") {
        p.start("tftp", {"-m", "binary", "127.0.0.1", QString::number(port()), "-c", "get", name, target});
        QVERIFY(p.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(said.contains("Error code"), qPrintable(said));
    } else {
        // Without --path-as-is curl would resolve "../x" itself and the server would never see it.
        // For "/etc/passwd" the URL gets a double slash, which keeps the name absolute when curl
        // drops the first one.
        p.start("curl", {"-s", "--path-as-is", "-o", target, QStringLiteral("tftp://127.0.0.1:%1/%2").arg(port()).arg(name)});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), curlExit);
    }
    QFile got(target);
    // A client may create its output file before the refusal arrives, so an empty file is
    // accepted, but not a single byte of content.
    QVERIFY(!got.exists() || got.size() == 0);
}

void TstQuernel::netasciiConvertsLineEnds()
{
    QVERIFY(writeFile(path("t.txt"), QByteArray("a\nb\rc\r\n", 7)));
    Probe probe;
    QByteArray got;
    QVERIFY(probe.fetch("t.txt", port(), got, nullptr, "NetASCII"));
    // A line feed becomes CR LF and a carriage return becomes CR NUL, each on its own. The CR LF
    // already in the file therefore turns into CR NUL CR LF, and 7 bytes grow to 11. The
    // mixed-case mode also checks that its case does not matter.
    QCOMPARE(got, QByteArray("a\r\nb\r\0c\r\0\r\n", 11));
}

void TstQuernel::optionsAreIgnored()
{
    QVERIFY(writeFile(path("o.bin"), randomBytes(2000, 3)));
    Probe probe;
    probe.send(Probe::request(1, "o.bin", "octet", QByteArray("blksize\0" "1428\0tsize\0" "0\0", 20)), port());
    const Packet p = probe.receive();
    QVERIFY(p.valid);
    QCOMPARE(int(p.op), 3); // data at once, no option acknowledgement
    QCOMPARE(int(p.block), 1);
    // The file has 2000 bytes, so a server that honoured the requested 1428 would send a larger
    // first block.
    QCOMPARE(p.data.size(), 512);
}

void TstQuernel::withheldAckBringsRetransmissionThenGivesUp()
{
    // A short timeout keeps the test quick: the retransmissions come about 30 ms apart, so the 500
    // ms of silence that ends the loop below means that the server has stopped sending.
    m_server->setRetransmitTimeout(30);
    m_server->setMaxRetries(2);
    const QByteArray bytes = randomBytes(700, 5);
    QVERIFY(writeFile(path("r.bin"), bytes));
    Probe probe;
    probe.send(Probe::request(1, "r.bin"), port());
    int copies = 0;
    quint16 from = 0;
    for (Packet p = probe.receive(); p.valid; p = probe.receive(500)) {
        QCOMPARE(int(p.op), 3);
        QCOMPARE(int(p.block), 1);
        QCOMPARE(p.data, bytes.left(512));
        from = p.fromPort;
        ++copies;
    }
    QCOMPARE(copies, 3); // first send and two retransmissions, then the transfer is dropped
    // An acknowledgement after the server gave up must not revive the transfer: neither block 2
    // nor an error comes back.
    probe.send(Probe::ack(1), from);
    QVERIFY(!probe.receive(200).valid);
}

void TstQuernel::duplicateAckResendsNothing()
{
    // The timeout is far longer than the 150 ms of listening below, so a block arriving in that
    // time could only be an answer to the duplicate, not a timed retransmission.
    m_server->setRetransmitTimeout(2000);
    QVERIFY(writeFile(path("d.bin"), randomBytes(1500, 6)));
    Probe probe;
    probe.send(Probe::request(1, "d.bin"), port());
    Packet p = probe.receive();
    QCOMPARE(int(p.block), 1);
    probe.send(Probe::ack(1), p.fromPort);
    p = probe.receive();
    QCOMPARE(int(p.block), 2);
    probe.send(Probe::ack(1), p.fromPort); // duplicate
    QVERIFY(!probe.receive(150).valid);
    // The right acknowledgement still moves the transfer on, so the duplicate did no harm to its
    // state. Block 3 holds the last 476 of 1500 bytes.
    probe.send(Probe::ack(2), p.fromPort);
    p = probe.receive();
    QCOMPARE(int(p.block), 3);
    QCOMPARE(p.data.size(), 1500 - 1024);
}

void TstQuernel::strangerGetsUnknownTransferId()
{
    QVERIFY(writeFile(path("s.bin"), randomBytes(1000, 7)));
    Probe probe, stranger;
    probe.send(Probe::request(1, "s.bin"), port());
    const Packet first = probe.receive();
    QCOMPARE(int(first.block), 1);
    // The acknowledgement is valid in itself but comes from another port than the one that made
    // the request, which is what marks it as a stranger's.
    stranger.send(Probe::ack(1), first.fromPort);
    const Packet e = stranger.receive();
    QCOMPARE(int(e.op), 5);
    // Error code 5 is the unknown transfer ID; the 5 compared just above is the opcode of an error
    // packet.
    QCOMPARE(int(e.block), 5);
    // the transfer goes on for its own client
    probe.send(Probe::ack(1), first.fromPort);
    const Packet second = probe.receive();
    QCOMPARE(int(second.block), 2);
    QCOMPARE(second.data.size(), 1000 - 512);
}

void TstQuernel::twoClientsAtOnce()
{
    const QByteArray a = randomBytes(3000, 8), b = randomBytes(2600, 9);
    QVERIFY(writeFile(path("a.bin"), a));
    QVERIFY(writeFile(path("b.bin"), b));
    Probe pa, pb;
    pa.send(Probe::request(1, "a.bin"), port());
    pb.send(Probe::request(1, "b.bin"), port());
    QByteArray ga, gb;
    bool doneA = false, doneB = false;
    while (!doneA || !doneB) {
        // std::tie holds references, so setting done or appending to got changes doneA or ga
        // themselves. Taking one block from each client in turn keeps both transfers open
        // together: 3000 and 2600 bytes both need six blocks.
        for (auto [probe, got, done] : {std::tie(pa, ga, doneA), std::tie(pb, gb, doneB)}) {
            if (done)
                continue;
            const Packet p = probe.receive();
            QVERIFY(p.valid && p.op == 3);
            got.append(p.data);
            probe.send(Probe::ack(p.block), p.fromPort);
            done = p.data.size() < 512;
        }
    }
    QVERIFY(ga == a);
    QVERIFY(gb == b);
}

void TstQuernel::transferLimitRefusesFurtherRequests()
{
    m_server->setMaxTransfers(1);
    QVERIFY(writeFile(path("l.bin"), randomBytes(2000, 10)));
    Probe first, second;
    first.send(Probe::request(1, "l.bin"), port());
    // The first client never acknowledges this block, so its transfer stays open and holds the
    // only slot when the second request arrives.
    QCOMPARE(int(first.receive().op), 3);
    second.send(Probe::request(1, "l.bin"), port());
    const Packet e = second.receive();
    QCOMPARE(int(e.op), 5);
    // A full server answers with error code 0 rather than silence, so the client learns at once
    // that it was turned away.
    QCOMPARE(int(e.block), 0);
}

void TstQuernel::fileOverBlockLimitRefused()
{
    // 65535 blocks hold at most 65535 * 512 - 1 bytes (the last block is short).
    QFile big(path("big.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The length is set without writing content. At exactly 65535 * 512 bytes every block is full,
    // so an empty block 65536 would have to follow, and that number does not fit in 16 bits. One
    // byte less leaves 511 bytes for block 65535.
    QVERIFY(big.resize(qint64(65535) * 512));
    big.close();
    QFile fits(path("fits.bin"));
    QVERIFY(fits.open(QIODevice::WriteOnly));
    QVERIFY(fits.resize(qint64(65535) * 512 - 1));
    fits.close();
    Probe probe;
    probe.send(Probe::request(1, "big.bin"), port());
    const Packet e = probe.receive();
    QCOMPARE(int(e.op), 5);
    QCOMPARE(int(e.block), 3);
    probe.send(Probe::request(1, "fits.bin"), port());
    // The first block is enough to show that the file was accepted; the whole 32 MiB is not
    // fetched.
    const Packet d = probe.receive();
    QCOMPARE(int(d.op), 3);
    QCOMPARE(int(d.block), 1);
}

void TstQuernel::folderChangeAppliesToLaterRequests()
{
    QVERIFY(writeFile(path("f.bin"), "first"));
    QVERIFY(writeFile(m_other->path() + "/f.bin", "second"));
    Probe probe;
    QByteArray got;
    QVERIFY(probe.fetch("f.bin", port(), got));
    QCOMPARE(got, QByteArray("first"));
    // No restart is needed: the running server takes the new folder for its next request. This
    // path has no closing slash, unlike the one set in init(), so both forms must work.
    tftp::TftpConfig::instance().setServerDir(m_other->path());
    // One leading slash before a plain file name is accepted, whereas "/etc/passwd" in refusals()
    // is turned down.
    QVERIFY(probe.fetch("/f.bin", port(), got));
    QCOMPARE(got, QByteArray("second"));
}

void TstQuernel::closeStopsAnswers()
{
    QVERIFY(writeFile(path("c.bin"), "x"));
    // The port must be saved before close(), since boundPort() returns 0 afterwards.
    const quint16 was = port();
    m_server->close();
    QVERIFY(!m_server->isOpen());
    QCOMPARE(m_server->boundPort(), quint16(0));
    Probe probe;
    probe.send(Probe::request(1, "c.bin"), was);
    QVERIFY(!probe.receive(200).valid);
}

void TstQuernel::clientNotAllowedGetsNothing()
{
    QVERIFY(writeFile(path("n.bin"), "allowed only"));
    // the server binds Any so that 127.0.0.2 can reach it too
    tftp::Server any(QHostAddress::Any, 0);
    QVERIFY(any.open());
    any.setAllowedClients({QHostAddress("127.0.0.2")});
    Probe outsider(QHostAddress("127.0.0.1"));
    outsider.send(Probe::request(1, "n.bin"), any.boundPort());
    // A client that is not on the list gets silence, not an error packet.
    QVERIFY(!outsider.receive(200).valid);
    Probe camera(QHostAddress("127.0.0.2"));
    QByteArray got;
    QVERIFY(camera.fetch("n.bin", any.boundPort(), got));
    QCOMPARE(got, QByteArray("allowed only"));
    // An empty client list lets everyone in. The file list works the other way round:
    // setAllowedFiles({}) serves nothing, as onlyListedFilesAreServed() shows.
    any.setAllowedClients({});
    QVERIFY(outsider.fetch("n.bin", any.boundPort(), got));
}

void TstQuernel::portTakenFailsWithReason()
{
    // The server from init() already holds this port on the same address.
    tftp::Server second(QHostAddress::LocalHost, port());
    QVERIFY(!second.open());
    QVERIFY(!second.isOpen());
    QVERIFY2(second.errorString().contains("in use", Qt::CaseInsensitive), qPrintable(second.errorString()));
    QCOMPARE(second.openError(), tftp::OpenError::AddressInUse);
}

void TstQuernel::parseRequest_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("netascii");
    using R = tftp::ParseResult;
    QTest::newRow("read") << Probe::request(1, "a.bin") << int(R::Read) << QByteArray("a.bin") << false;
    QTest::newRow("mode in capitals") << Probe::request(1, "a.txt", "NetASCII") << int(R::Read) << QByteArray("a.txt") << true;
    // The literal is split after the zero because "\01428" in one piece would be read as the octal
    // escape \014 followed by "28". The 13 bytes are 8 for the option name and 5 for its value,
    // closing zeros included.
    QTest::newRow("options after the mode") << Probe::request(1, "a.bin", "octet", QByteArray("blksize\0" "1428\0", 13))
                                            << int(R::Read) << QByteArray("a.bin") << false;
    QTest::newRow("write") << Probe::request(2, "a.bin") << int(R::Write) << QByteArray() << false;
    QTest::newRow("acknowledgement") << Probe::ack(1) << int(R::Illegal) << QByteArray() << false;
    // An error packet is Ignore, while an acknowledgement, just as out of place in a request, is
    // Illegal.
    QTest::newRow("error packet") << QByteArray("\0\5\0\0x\0", 6) << int(R::Ignore) << QByteArray() << false;
    QTest::newRow("three bytes") << QByteArray("\0\1a", 3) << int(R::Ignore) << QByteArray() << false;
    QTest::newRow("name not ended") << QByteArray("\0\1abc", 5) << int(R::Malformed) << QByteArray() << false;
    // The 9 bytes stop right after "octet", so the mode lacks its closing zero, while the name has
    // one.
    QTest::newRow("mode not ended") << QByteArray("\0\1a\0octet", 9) << int(R::Malformed) << QByteArray() << false;
    QTest::newRow("mail mode") << Probe::request(1, "a", "mail") << int(R::BadMode) << QByteArray("a") << false;
    // With opcode, mode and closing zeros the packet comes to 1109 bytes.
    QTest::newRow("longer than a request") << Probe::request(1, QByteArray(1100, 'n')) << int(R::Ignore) << QByteArray() << false;
}

void TstQuernel::parseRequest()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, result);
    QFETCH(QByteArray, name);
    QFETCH(bool, netascii);
    // A copy of exactly the packet's bytes: the parser must read nothing beyond it.
    std::vector<char> exact(packet.begin(), packet.end());
    tftp::Request request;
    QCOMPARE(int(tftp::parseRequest(exact.data(), exact.size(), request)), result);
    // The name and the netascii flag are compared only for these two results; the empty name and
    // false in the other rows are fillers.
    if (result == int(tftp::ParseResult::Read) || result == int(tftp::ParseResult::BadMode)) {
        QCOMPARE(request.name, name);
        QCOMPARE(request.netascii, netascii);
    }
}

void TstQuernel::onlyListedFilesAreServed()
{
    QVERIFY(writeFile(path("picked.bin"), "picked"));
    QVERIFY(writeFile(path("other.bin"), "not picked"));
    m_server->setAllowedFiles({"picked.bin"});
    Probe probe;
    QByteArray got;
    Packet error;
    // The list holds the bare name, and a request with a leading slash still matches it.
    QVERIFY(probe.fetch("/picked.bin", port(), got));
    QCOMPARE(got, QByteArray("picked"));
    QVERIFY(!probe.fetch("other.bin", port(), got, &error));
    QCOMPARE(int(error.op), 5);
    QCOMPARE(int(error.block), 1); // as if it were not there
    // The list can grow while the server runs, and the next request already sees the new name.
    m_server->addAllowedFile("other.bin");
    QVERIFY(probe.fetch("other.bin", port(), got));
    // A list that was set but is empty allows no file at all, unlike a list that was never set,
    // with which the other tests fetch freely.
    m_server->setAllowedFiles({});
    QVERIFY(!probe.fetch("picked.bin", port(), got, &error));
    QCOMPARE(int(error.block), 1);
}

void TstQuernel::hiddenFilesNeedTheList()
{
    QVERIFY(writeFile(path(".netrc"), "secret"));
    Probe probe;
    QByteArray got;
    Packet error;
    QVERIFY(!probe.fetch(".netrc", port(), got, &error));
    // A hidden file is answered like a missing one, with code 1, so the reply does not give away
    // that it exists.
    QCOMPARE(int(error.op), 5);
    QCOMPARE(int(error.block), 1);
    // Naming the file explicitly is what makes a hidden file available.
    m_server->setAllowedFiles({".netrc"});
    QVERIFY(probe.fetch(".netrc", port(), got));
    QCOMPARE(got, QByteArray("secret"));
}

void TstQuernel::oneClientCannotHoldEverySlot()
{
    // One client opens 16 transfers and acknowledges nothing: it gets its share,
    // and another client is still served.
    QVERIFY(writeFile(path("s.bin"), randomBytes(4000, 11)));
    std::vector<std::unique_ptr<Probe>> greedy;
    int data = 0, busy = 0;
    for (int i = 0; i < 16; ++i) {
        // The probes stay in the vector so that their sockets remain open and each request comes
        // from a different port.
        greedy.push_back(std::make_unique<Probe>());
        greedy.back()->send(Probe::request(1, "s.bin"), port());
        const Packet p = greedy.back()->receive();
        QVERIFY(p.valid);
        if (p.op == 3)
            ++data;
        else if (p.op == 5 && p.block == 0)
            ++busy;
    }
    QCOMPARE(data, 4);
    QCOMPARE(busy, 12);
    // Another loopback address makes this a different client in the server's eyes.
    Probe other(QHostAddress("127.0.0.2"));
    QByteArray got;
    QVERIFY(other.fetch("s.bin", port(), got));
    QCOMPARE(got.size(), 4000);
}

void TstQuernel::repeatedRequestKeepsItsSlot()
{
    m_server->setMaxTransfersPerClient(1);
    QVERIFY(writeFile(path("r.bin"), randomBytes(1500, 12)));
    Probe probe;
    for (int i = 0; i < 3; ++i) {
        // The request comes again from the same port while its first transfer is still
        // unacknowledged. With a limit of one, it must take over that slot instead of asking for a
        // second.
        probe.send(Probe::request(1, "r.bin"), port());
        const Packet p = probe.receive();
        QCOMPARE(int(p.op), 3); // each time a fresh first block, never "busy"
        QCOMPARE(int(p.block), 1);
    }
    QByteArray got;
    QVERIFY(probe.fetch("r.bin", port(), got));
    QCOMPARE(got.size(), 1500);
    // This probe has a new port but the same address, so under the limit of one it is served only
    // if the slot is free.
    Probe second;
    second.send(Probe::request(1, "r.bin"), port());
    // The finished transfer gave its slot back.
    QCOMPARE(int(second.receive().op), 3);
}

namespace {
// A loopback address of its own for port 69 (the one port the bind helper binds),
// so that tests running at once do not meet.
QHostAddress ownLoopback()
{
    return QHostAddress(QStringLiteral("127.69.%1.%2")
                            .arg(QRandomGenerator::global()->bounded(256))
                            .arg(1 + QRandomGenerator::global()->bounded(254)));
}

// The bind helper as the machine's user gets it.
QString helperFor(const testsupport::UserFolder& folder, bool withCapability, QString& why)
{
    // A reason left in why means that the helper could not be prepared on this machine; the
    // callers then skip instead of failing.
    return testsupport::portProgram(folder, QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinTftpBind"), withCapability, why);
}
} // namespace

void TstQuernel::buildGivesTheHelperTheCapability()
{
    const QString helper = QStringLiteral(TAVRIN_PROGRAM_DIR "/TavrinTftpBind");
    // The owner of the built file tells who built it; only a build by root is expected to have set
    // the capability.
    if (QFileInfo(helper).ownerId() != 0)
        QSKIP("built by a normal user: the capability needs scripts/grant-port-capability.sh as root");
    QVERIFY(testsupport::hasPortCapability(helper));
}

void TstQuernel::normalUserServesBelow1024ThroughTheHelper_data()
{
    QTest::addColumn<QString>("client");
    QTest::newRow("tftp") << "tftp";
    QTest::newRow("curl") << "curl";
}

void TstQuernel::normalUserServesBelow1024ThroughTheHelper()
{
    QFETCH(QString, client);
    testsupport::UserFolder folder;
    QVERIFY(folder.ok());
    QString why;
    // The helper, the served file and the configuration are all prepared before UnprivilegedScope
    // begins. The server is opened and the client started after it, as a normal user.
    const QString helper = helperFor(folder, true, why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(QDir(folder.path()).mkdir("served"));
    const QByteArray bytes = randomBytes(3000, 13);
    QVERIFY(writeFile(folder.filePath("served/cam.bin"), bytes));
    QVERIFY(folder.giveToUser("served"));
    QVERIFY(folder.giveToUser("served/cam.bin"));
    const QHostAddress address = ownLoopback();
    tftp::TftpConfig::instance().setServerDir(folder.filePath("served/"));
    tftp::TftpConfig::instance().setBindHelper(helper);

    testsupport::UnprivilegedScope user;
    QVERIFY(user.ok());
    QVERIFY(geteuid() != 0);
    {
        // The process itself may not bind the port.
        QUdpSocket direct;
        // If this bind succeeded, a server open on port 69 would prove nothing about the helper.
        // The block closes the socket before the server needs the port.
        QVERIFY(!direct.bind(address, 69));
    }
    tftp::Server server(address, 69);
    server.setAllowedFiles({"cam.bin"});
    // A program bound to port 69 on all addresses blocks this one too, which says nothing about
    // the helper, so the test is skipped. Any other failure is caught by the check that follows.
    if (!server.open() && server.openError() == tftp::OpenError::AddressInUse)
        QSKIP(qPrintable("another program holds every address's port 69: " + server.errorString()));
    QVERIFY2(server.isOpen(), qPrintable(server.errorString()));
    QCOMPARE(server.boundPort(), quint16(69));
    const QString target = folder.filePath("got.bin");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (client == "tftp")
        p.start("tftp", {"-m", "binary", address.toString(), "69", "-c", "get", "cam.bin", target});
    else
        p.start("curl", {"-s", "-S", "-o", target, QStringLiteral("tftp://%1:69/cam.bin").arg(address.toString())});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAll().constData());
    QFile got(target);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QVERIFY(got.readAll() == bytes);
    server.close();
    // cleanup() clears the folder but not the helper, so the test does that itself to keep the
    // setting from reaching later tests.
    tftp::TftpConfig::instance().setBindHelper(QString());
}

void TstQuernel::normalUserWithoutHelperGetsPermissionReason_data()
{
    QTest::addColumn<QString>("helperKind");
    QTest::addColumn<bool>("tftpPort");
    // All three rows must give PermissionDenied; this text in the message tells their causes
    // apart.
    QTest::addColumn<QString>("said");
    QTest::newRow("no helper") << "none" << true << "missing";
    QTest::newRow("helper without the capability") << "plain" << true << "Permission denied";
    // The helper any user may run takes no other service's port.
    QTest::newRow("another port below 1024") << "capable" << false << "Operation not permitted";
}

// The helper binds the one unicast address it is asked for: every address, the
// broadcast address or a multicast one is refused.
void TstQuernel::helperBindsOneUnicastAddressOnly_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("every address") << "0.0.0.0";
    QTest::newRow("broadcast") << "255.255.255.255";
    QTest::newRow("multicast") << "224.0.0.1";
}

void TstQuernel::helperBindsOneUnicastAddressOnly()
{
    QFETCH(QString, address);
    testsupport::UserFolder folder;
    QVERIFY(folder.ok());
    QString why;
    const QString helper = helperFor(folder, true, why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    tftp::TftpConfig::instance().setBindHelper(helper);
    testsupport::UnprivilegedScope user;
    QVERIFY(user.ok());
    tftp::Server server(QHostAddress(address), 69);
    QVERIFY(!server.open());
    // The message must speak of the address, so not just any failed open passes.
    QVERIFY2(server.errorString().contains("address"), qPrintable(server.errorString()));
    tftp::TftpConfig::instance().setBindHelper(QString());
}

void TstQuernel::normalUserWithoutHelperGetsPermissionReason()
{
    QFETCH(QString, helperKind);
    QFETCH(bool, tftpPort);
    QFETCH(QString, said);
    if (helperKind == "plain" && !testsupport::runningAsRoot())
        QSKIP("a helper copy without the capability needs root to make here");
    testsupport::UserFolder folder;
    QVERIFY(folder.ok());
    QString why;
    // The folder is new, so this path names no existing file, and why stays empty for that row.
    const QString helper = helperKind == "none" ? folder.filePath("no-such-helper")
                                                : helperFor(folder, helperKind == "capable", why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    tftp::TftpConfig::instance().setBindHelper(helper);
    const QHostAddress address = tftpPort ? ownLoopback() : QHostAddress(QHostAddress::LocalHost);
    // The "capable" row has a working helper but asks for a different port below 1024, so its
    // refusal comes from the helper's own limit. A result of 0 means that no port was found.
    const quint16 port = tftpPort ? 69 : testsupport::freePrivilegedPort(true);
    QVERIFY(port != 0);
    testsupport::UnprivilegedScope user;
    QVERIFY(user.ok());
    tftp::Server server(address, port);
    QVERIFY(!server.open());
    QVERIFY(!server.isOpen());
    QCOMPARE(server.openError(), tftp::OpenError::PermissionDenied);
    QVERIFY2(server.errorString().contains(said), qPrintable(server.errorString()));
    tftp::TftpConfig::instance().setBindHelper(QString());
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TstQuernel)
#include "tst_quernel.moc"
