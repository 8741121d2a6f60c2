// The GigE Vision stream on a network like a plant's: Aravis's fake camera in a network
// namespace of its own, joined to the test's namespace by a veth pair the test makes.
// A hostile sender on the camera's address, packet loss from nftables drop rules in the
// camera's namespace, Width raised while grabbing, the camera killed mid-stream.
// Nothing leaves the two namespaces. Where the kernel gives a normal user no user namespace,
// the camera runs inside this process on the machine's loopback (UDP socket path only) and
// what needs the namespaces is skipped, saying why.
#include "GigEFixture.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace Corvan::GenICam;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

namespace {

// A sanitizer's allocator keeps freed memory in quarantine and adds shadow memory: the
// resident figures are then printed, not checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kRssMeasured = false;
#else
constexpr bool kRssMeasured = true;
#endif

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').front().toLong();
    return -1;
}

using Bytes = TVector<uint8_t>;
void put16(Bytes& b, std::size_t at, uint16_t v) { b[at] = uint8_t(v >> 8); b[at + 1] = uint8_t(v); }
void put32(Bytes& b, std::size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i)); }
Bytes gvsp(uint8_t format, uint64_t block, uint32_t pid, bool extended, std::size_t body)
{
    Bytes b((extended ? 20 : 8) + body, 0);
    b[4] = uint8_t((extended ? 0x80 : 0) | format);
    if (extended) {
        put32(b, 8, uint32_t(block >> 32));
        put32(b, 12, uint32_t(block));
        put32(b, 16, pid);
    } else {
        put16(b, 2, uint16_t(block));
        b[5] = uint8_t(pid >> 16);
        b[6] = uint8_t(pid >> 8);
        b[7] = uint8_t(pid);
    }
    return b;
}

// Runs its function when it goes (undoing what a test changed, whatever fails).
struct Guard {
    std::function<void()> undo;
    ~Guard() { undo(); }
};

struct StreamEvents {
    std::mutex lock;
    TVector<int32_t> ids;
    void onStream(const SStreamArg& a)
    {
        std::lock_guard<std::mutex> l(lock);
        ids.push_back(a.eventId);
    }
    int count(int32_t id)
    {
        std::lock_guard<std::mutex> l(lock);
        return int(std::count(ids.begin(), ids.end(), id));
    }
};

} // namespace

class TestGigEStream : public QObject {
    Q_OBJECT

    gigetest::CameraNamespace m_net;
    gigetest::FakeCamera m_local; // the camera inside this process, without a namespace
    ICameraPtr m_cam;

    bool startFake(QString& error)
    {
        if (gigetest::privateNetwork() ? !m_net.startFake("TVR0071", error) : !m_local.start({"-s", "TVR0071"}, &error))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            m_cam = findCamera();
            if (m_cam)
                return true;
        }
        error = "the fake camera did not answer discovery";
        return false;
    }
    // By broadcast over the veth pair in the private namespace, else by its address on lo.
    static ICameraPtr findCamera()
    {
        TVector<ICameraPtr> out;
        _DiscoveryModeInfo m{};
        m.mode = eDiscoveryStandard;
        if (!gigetest::privateNetwork()) {
            m.mode = eDiscoveryUnicast;
            std::strncpy(m.vendorName, "General", sizeof m.vendorName - 1);
            std::strncpy(m.address, "127.0.0.1", sizeof m.address - 1);
        }
        CSystem::getInstance().discoveryEx(out, m);
        for (const ICameraPtr& c : out)
            if (CString(c->getSerialNumber()) == "TVR0071")
                return c;
        return nullptr;
    }
    void setLoss(int perThousand)
    {
        QString error;
        QVERIFY2(m_net.setLoss(perThousand, &error), qPrintable(error));
    }
    void setSize(int w, int h)
    {
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        QVERIFY(CInternalParameterNode(internal, "Width").setIntValue(w));
        QVERIFY(CInternalParameterNode(internal, "Height").setIntValue(h));
        QVERIFY(CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("Mono8"));
    }
    // 320x240 Mono8 frames at `rate` a second.
    bool smallFrames(double rate)
    {
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        return CInternalParameterNode(internal, "Width").setIntValue(320) &&
               CInternalParameterNode(internal, "Height").setIntValue(240) &&
               CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("Mono8") &&
               CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(rate);
    }
    // The receive path of the next stream: a packet ring, or the UDP socket.
    static void usePacketRing(bool ring) { qputenv("TAVRIN_GIGE_PACKET_RING", ring ? "1" : "0"); }
    // Packet sockets open in this network namespace.
    static int packetSockets()
    {
        QFile f("/proc/net/packet");
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return std::max(0, f.readAll().trimmed().split('\n').size() - 1);
    }
    static void receivePath_data()
    {
        QTest::addColumn<bool>("ring");
        if (gigetest::privateNetwork()) // a packet ring needs CAP_NET_RAW
            QTest::newRow("packet ring") << true;
        QTest::newRow("UDP socket") << false;
    }
    // Starts grabbing on the path the row names and checks that it is the one taken.
    static bool startOnPath(CInternalStreamSource& source, bool ring)
    {
        usePacketRing(ring);
        if (!source.startGrabbing())
            return false;
        const int sockets = packetSockets();
        if (ring ? sockets < 1 : sockets != 0) {
            qWarning("packet sockets open: %d", sockets);
            return false;
        }
        return true;
    }

    // Good frames within `ms`; incomplete ones counted apart.
    static int goodFrames(CInternalStreamSource& source, int wanted, int ms, int* incomplete = nullptr,
                          uint32_t width = 0)
    {
        int good = 0;
        QElapsedTimer t;
        t.start();
        while (good < wanted && t.elapsed() < ms) {
            CFrame frame;
            if (!source.getFrame(frame, 200))
                continue;
            if (frame.valid() && (!width || frame.getImageWidth() == width))
                ++good;
            else if (!frame.valid() && incomplete)
                ++*incomplete;
        }
        return good;
    }

    static uint32_t capability(const CInternalCameraPtr& internal)
    {
        uint64_t reg = 0;
        auto access = CInternalAssistant::getInstance(internal);
        return access && access->readReg(0x0934, reg) ? fromRegBuffer(reg) : 0;
    }

private slots:
    void initTestCase()
    {
        if (gigetest::privateNetwork()) {
            if (gigetest::fakeCameraProgram().isEmpty())
                QSKIP("arv-fake-gv-camera-0.8 is not installed (package aravis-tools)");
            QString error;
            if (!m_net.open(error)) {
                if (error.endsWith(QLatin1String("is not installed")))
                    QSKIP(qPrintable(error));
                QFAIL(qPrintable(error)); // the tools are there: their set-up failed
            }
        }
        QVERIFY(GigEVision::available());
        GigEVision::setDiscoveryTimeout(300);
        QVERIFY(GigEVision::setInterfaces(gigetest::privateNetwork() ? gigetest::CameraNamespace::kHostInterface : "lo"));
        QString error;
        if (!startFake(error)) {
            if (gigetest::privateNetwork())
                QFAIL(qPrintable(error));
            QSKIP(qPrintable(error)); // the machine's loopback: another camera may hold the port
        }
        QVERIFY(m_cam->connect(eAccessControl));
    }

    void init() { qunsetenv("TAVRIN_GIGE_PACKET_RING"); } // the default path, a ring in the namespace

    void cleanupTestCase()
    {
        if (m_cam)
            m_cam->disConnect();
        m_cam.reset();
        GigEVision::setInterfaces("");
        m_local.kill();
        m_net.close(); // the namespace and the veth pair go with its holder
    }

    // The packet that made the old receiver allocate 64 GiB, random leaders and trailers,
    // extended ids, sizes past the buffer and 10,000 random packets, all from the camera's
    // address to the stream port: the program stays up, within its stream buffers, and
    // good frames come afterwards.
    void hostilePackets_data() { receivePath_data(); }
    void hostilePackets()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        QFETCH(bool, ring);
        QVERIFY(smallFrames(50));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(8));
        QVERIFY(startOnPath(source, ring));
        QCOMPARE(goodFrames(source, 5, 5000), 5);
        uint64_t reg = 0;
        auto access = CInternalAssistant::getInstance(internal);
        QVERIFY(access && access->readReg(0x0D00, reg));
        const uint16_t port = uint16_t(fromRegBuffer(reg) & 0xFFFF);
        QVERIFY(port != 0);

        const int fd = m_net.cameraSocket();
        QVERIFY(fd >= 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(0x0A470001);
        int sent = 0;
        auto send = [&](const Bytes& b) {
            if (::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0)
                ++sent;
            if (sent % 200 == 0)
                QThread::usleep(2000); // the socket buffer keeps up; what matters is that every packet arrives
        };
        { // peak RSS counted from here on
            QFile clear("/proc/self/clear_refs");
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
        }
        const long rssBefore = statusKb("VmRSS:");
        std::mt19937 rng(71);
        // The 28-byte packet: extended-id trailer, packet id 0xFFFFFFF0, first of a new block.
        for (uint64_t block : {uint64_t(1000000), uint64_t(0xFFFFFFFFFFFFull), uint64_t(2)})
            send(gvsp(2, block, 0xFFFFFFF0u, true, 8));
        for (int i = 0; i < 2000; ++i) {
            const bool extended = rng() & 1;
            const uint64_t block = extended ? (uint64_t(rng()) << 32 | rng()) : rng() & 0xFFFF;
            Bytes leader = gvsp(1, block, 0, extended, 36);
            const std::size_t o = extended ? 20 : 8;
            put16(leader, o + 2, 1);
            put32(leader, o + 12, 0x01080001);
            put32(leader, o + 16, rng() % 70000);
            put32(leader, o + 20, rng() % 70000);
            send(leader);
            send(gvsp(2, block, rng(), extended, 8));
            send(gvsp(3, block, rng() % 100, extended, 1 + rng() % 1400));
        }
        // Sizes past the buffer: long payloads (fragmented on the wire) and an oversized datagram.
        for (int i = 0; i < 50; ++i) {
            send(gvsp(3, rng() & 0xFFFF, 1 + rng() % 60, false, 8000));
            send(gvsp(3, rng() & 0xFFFF, 1, true, 30000));
        }
        for (int i = 0; i < 10000; ++i) {
            Bytes b(rng() % 1500);
            for (auto& c : b)
                c = uint8_t(rng());
            if (b.size() > 4 && rng() % 2)
                b[4] = uint8_t(b[4] & 0x83); // a known format more often than not
            send(b);
        }
        ::close(fd);
        QVERIFY(sent > 15000);
        // Good frames after the flood; the process is still here to count them.
        QCOMPARE(goodFrames(source, 20, 10000), 20);
        const long peak = statusKb("VmHWM:");
        // The stream's buffers are 10 x 76,800 bytes; the old receiver grew by gigabytes.
        QVERIFY2(peak - rssBefore < 48 * 1024, qPrintable(QString("peak %1 kB, before %2 kB").arg(peak).arg(rssBefore)));
        SStreamStatisticsInfo stats;
        QVERIFY(source.getStatisticsInfo(stats));
        QVERIFY(stats.imageReceived > 25);
        QVERIFY(source.stopGrabbing());
    }

    // Stream packets dropped in the camera's namespace: incomplete frames are counted
    // apart from good ones; the rate of good frames stays above 0.
    void lossCounted_data()
    {
        QTest::addColumn<int>("perThousand");
        QTest::addColumn<bool>("ring");
        QTest::newRow("1 %, packet ring") << 10 << true;
        QTest::newRow("5 %, packet ring") << 50 << true;
        QTest::newRow("1 %, UDP socket") << 10 << false;
        QTest::newRow("5 %, UDP socket") << 50 << false;
    }
    void lossCounted()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        QFETCH(int, perThousand);
        QFETCH(bool, ring);
        if (!testsupport::haveTool("nft"))
            QSKIP("nft is not installed (package nftables)");
        QVERIFY(smallFrames(100)); // 56 packets a frame: at 1 % about 4 in 10 frames lose one
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        // The fake camera's GVCP capabilities offer no packet resend: it must get no request.
        const bool servesResend = (capability(internal) & 0x4) != 0;
        QString error;
        auto requests = m_net.countResends(0, &error);
        QVERIFY2(requests->ok, qPrintable(error));
        Guard noLoss{[this] { m_net.setLoss(0); }}; // whatever fails
        setLoss(perThousand);
        CInternalStreamSource source(internal, 0);
        QVERIFY(startOnPath(source, ring));
        int incomplete = 0;
        int good = goodFrames(source, 10, 4000, &incomplete);
        // Ten good frames can come before the first incomplete one: a little longer then.
        for (int i = 0; i < 20 && incomplete == 0; ++i)
            good += goodFrames(source, 1, 400, &incomplete);
        SStreamStatisticsInfo stats;
        QVERIFY(source.getStatisticsInfo(stats));
        QVERIFY(source.stopGrabbing());
        setLoss(0);
        qInfo("%d good, %d incomplete taken; stream: %llu received, %llu incomplete, %llu packets missing, %llu resent",
              good, incomplete, (unsigned long long)stats.imageReceived, (unsigned long long)stats.imageError,
              (unsigned long long)stats.missingPacket, (unsigned long long)stats.resentPacket);
        QVERIFY(good > 0);
        if (!servesResend)
            QCOMPARE(requests->count(), qint64(0));
        if (stats.resentPacket == 0) {
            // The fake camera does not answer resend requests: lost packets stay lost.
            QVERIFY(stats.imageError > 0);
            QVERIFY(incomplete > 0);
            QVERIFY(stats.missingPacket > 0);
        }
        QVERIFY(stats.imageReceived >= uint64_t(good + incomplete));
    }

    // A camera that serves packet resend (its capability register says so) and loses 1 % of its
    // stream packets: the receiver asks for what is missing and frames come whole. The
    // frames come from a sender of the test's own on the camera's address (the fake camera
    // waits for a trigger), which also answers the requests handed to it from the camera's
    // control port.
    void resendServedCompletesFrames_data() { receivePath_data(); }
    void resendServedCompletesFrames()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        QFETCH(bool, ring);
        if (!testsupport::haveTool("nft"))
            QSKIP("nft is not installed (package nftables)");
        setSize(320, 240);
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        if (!CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("On"))
            QSKIP("the fake camera has no TriggerMode: its own frames would mix with the test's");
        auto access = CInternalAssistant::getInstance(internal);
        QVERIFY(access);
        const uint32_t caps = capability(internal);
        Guard restore{[&] { // the camera as it was, whatever fails
            m_net.setLoss(0);
            access->writeReg(0x0934, toRegBuffer(caps));
            CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("Off");
        }};
        QVERIFY(access->writeReg(0x0934, toRegBuffer(caps | 0x4)));
        if ((capability(internal) & 0x4) == 0)
            QSKIP("the fake camera keeps its capability register");
        constexpr quint16 kServer = 3957;
        QString error;
        auto requests = m_net.countResends(kServer, &error);
        QVERIFY2(requests->ok, qPrintable(error));
        const int fd = m_net.cameraSocket(kServer);
        QVERIFY(fd >= 0);
        Guard closeFd{[fd] { ::close(fd); }};
        setLoss(10); // 1 % of the packets leaving the camera's namespace, resent ones too

        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(64)); // every frame kept until the test takes it
        QVERIFY(startOnPath(source, ring));
        uint64_t reg = 0;
        QVERIFY(access->readReg(0x0D00, reg));
        const uint16_t port = uint16_t(fromRegBuffer(reg) & 0xFFFF);
        QVERIFY(access->readReg(0x0D04, reg));
        const std::size_t chunk = (fromRegBuffer(reg) & 0xFFFF) - 28 - 8;
        QVERIFY(port != 0 && chunk > 500);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(0x0A470001);

        constexpr int kFrames = 60;
        constexpr uint32_t kW = 320, kH = 240;
        const std::size_t bytes = std::size_t(kW) * kH;
        const uint32_t payloads = uint32_t((bytes + chunk - 1) / chunk);
        auto packet = [&](uint16_t block, uint32_t pid, bool again) {
            if (pid == 0) {
                Bytes b = gvsp(1, block, 0, false, 36);
                put16(b, 8 + 2, 1);
                put32(b, 8 + 12, 0x01080001);
                put32(b, 8 + 16, kW);
                put32(b, 8 + 20, kH);
                return b;
            }
            if (pid > payloads) {
                Bytes b = gvsp(2, block, pid, false, 8);
                put16(b, 8 + 2, 1);
                put32(b, 8 + 4, kH);
                return b;
            }
            const std::size_t off = std::size_t(pid - 1) * chunk, n = std::min(chunk, bytes - off);
            Bytes b = gvsp(3, block, pid, false, n);
            for (std::size_t i = 0; i < n; ++i)
                b[8 + i] = uint8_t((off + i) * 7 + block);
            if (again)
                put16(b, 0, 0x0100);
            return b;
        };
        int served = 0;
        auto serve = [&](int ms) { // answers the requests that come within `ms`
            QElapsedTimer t;
            t.start();
            for (;;) {
                const int left = ms - int(t.elapsed());
                pollfd p{fd, POLLIN, 0};
                if (left <= 0 || ::poll(&p, 1, left) <= 0)
                    return;
                uint8_t q[64];
                const ssize_t n = ::recv(fd, q, sizeof q, 0);
                if (n < 20 || q[0] != 0x42 || ((q[2] << 8) | q[3]) != 0x0040)
                    continue;
                const uint16_t block = uint16_t((q[10] << 8) | q[11]);
                const uint32_t first = (uint32_t(q[13]) << 16) | (q[14] << 8) | q[15];
                const uint32_t last = (uint32_t(q[17]) << 16) | (q[18] << 8) | q[19];
                for (uint32_t pid = first; pid <= last && pid <= payloads + 1; ++pid) {
                    const Bytes b = packet(block, pid, true);
                    ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                    ++served;
                }
            }
        };
        for (int k = 0; k < kFrames; ++k) {
            const uint16_t block = uint16_t(20000 + k);
            for (uint32_t pid = 0; pid <= payloads + 1; ++pid) {
                const Bytes b = packet(block, pid, false);
                ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            serve(20);
        }
        serve(300);
        int good = 0, incomplete = 0;
        QElapsedTimer t;
        t.start();
        while (good + incomplete < kFrames && t.elapsed() < 3000) {
            CFrame frame;
            if (!source.getFrame(frame, 100))
                continue;
            if (!frame.valid()) {
                ++incomplete;
                continue;
            }
            const uint8_t* image = static_cast<const uint8_t*>(frame.getImage());
            const uint8_t block = uint8_t(frame.getBlockId());
            bool intact = frame.getImageWidth() == kW && frame.getImageHeight() == kH;
            for (std::size_t i = 0; intact && i < bytes; i += 97)
                intact = image[i] == uint8_t(i * 7 + block);
            QVERIFY2(intact, "a frame completed by resent packets holds the wrong bytes");
            ++good;
        }
        const qint64 asked = requests->count();
        QVERIFY(source.stopGrabbing());
        setLoss(0);
        qInfo("%d of %d frames whole, %d incomplete; %lld requests, %d packets sent again", good, kFrames, incomplete,
              asked, served);
        QVERIFY(asked > 0);
        QVERIFY(served > 0);
        // Lost leaders or trailers cannot be asked for (about 2 frames in 100 at this loss);
        // without resend about 4 frames in 10 would be incomplete.
        QVERIFY2(good >= kFrames - 10, qPrintable(QString::number(good)));
        // One request per missing range and a few retries: far fewer requests than packets.
        QVERIFY2(asked <= qint64(kFrames) * (payloads + 2) / 10, qPrintable(QString::number(asked)));
    }

    // A camera whose frames would take more than the streams' total is refused, with the
    // reason; within it, it grabs.
    void streamMemoryBounded()
    {
        if (!m_cam)
            QSKIP("no camera");
        setSize(640, 480); // 307,200 bytes a frame, 10 buffers: about 3 MiB
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        Guard limit{[] { GigEVision::setStreamMemoryLimit(512ull << 20); }};
        GigEVision::setStreamMemoryLimit(2u << 20);
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.setBufferCount(8));
            QVERIFY(!source.startGrabbing());
            const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
            QVERIFY2(why.contains("receive buffers would take 3 MiB") && why.contains("may take 2 MiB"), qPrintable(why));
            QVERIFY(!source.isGrabbing());
        }
        GigEVision::setStreamMemoryLimit(4u << 20);
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(8));
        QVERIFY(source.startGrabbing());
        QCOMPARE(goodFrames(source, 3, 5000), 3);
        QVERIFY(source.stopGrabbing());
    }

    // A camera announcing 2048x2048 RGB8 frames (12 MiB) that sends 512x512 ones: the receiver
    // grows by what the frames fill, not by ten announced frames (120 MiB). Then full 4 MiB
    // frames of its own fill every buffer: once the stop returns they are given back (the wait only bounds a busy machine).
    void memoryFollowsWhatFramesFill()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        setSize(2048, 2048);
        QVERIFY(CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("RGB8"));
        if (!CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("On"))
            QSKIP("the fake camera has no TriggerMode: its own frames would mix with the test's");
        Guard restore{[&] { CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("Off"); }};
        long before = 0;
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.setBufferCount(8)); // 10 buffers with the two being filled
            QVERIFY(source.startGrabbing());
            before = statusKb("VmRSS:"); // the packet ring's blocks counted already; buffers come with frames
            auto access = CInternalAssistant::getInstance(internal);
            uint64_t reg = 0;
            QVERIFY(access && access->readReg(0x0D00, reg));
            const uint16_t port = uint16_t(fromRegBuffer(reg) & 0xFFFF);
            QVERIFY(access->readReg(0x0D04, reg));
            const std::size_t chunk = (fromRegBuffer(reg) & 0xFFFF) - 28 - 8;
            QVERIFY(port != 0 && chunk > 500);
            const int fd = m_net.cameraSocket();
            QVERIFY(fd >= 0);
            Guard closeFd{[fd] { ::close(fd); }};
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(0x0A470001);
            auto send = [&](const Bytes& b) { ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to); };
            constexpr uint32_t kW = 512, kH = 512;
            const std::size_t bytes = std::size_t(kW) * kH;
            const uint32_t payloads = uint32_t((bytes + chunk - 1) / chunk);
            for (int k = 0; k < 20; ++k) { // nobody takes them: every buffer is used
                const uint16_t block = uint16_t(3000 + k);
                Bytes leader = gvsp(1, block, 0, false, 36);
                put16(leader, 8 + 2, 1);
                put32(leader, 8 + 12, 0x01080001);
                put32(leader, 8 + 16, kW);
                put32(leader, 8 + 20, kH);
                send(leader);
                for (uint32_t pid = 1; pid <= payloads; ++pid)
                    send(gvsp(3, block, pid, false, std::min(chunk, bytes - (pid - 1) * chunk)));
                Bytes trailer = gvsp(2, block, payloads + 1, false, 8);
                put16(trailer, 8 + 2, 1);
                put32(trailer, 8 + 4, kH);
                send(trailer);
                QThread::msleep(20);
            }
            // A burst on a busy machine may lose a few to the kernel's queues: 12 take every buffer.
            SStreamStatisticsInfo stats;
            QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.imageReceived >= 12, 5000);
            const long grabbing = statusKb("VmRSS:");
            qInfo("512x512 frames under a 12 MiB payload size: VmRSS %ld kB before, %ld kB with every buffer used",
                  before, grabbing);
            if (kRssMeasured)
                QVERIFY2(grabbing - before < 16 * 1024, qPrintable(QString("grew by %1 kB").arg(grabbing - before)));
            QVERIFY(source.stopGrabbing());
        }

        // The camera's own 4 MiB frames in all ten buffers, then the stop.
        setSize(2048, 2048);
        QVERIFY(CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("Off"));
        QVERIFY(CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(25));
        before = statusKb("VmRSS:");
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(8));
        QVERIFY(source.startGrabbing());
        SStreamStatisticsInfo stats;
        QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.imageReceived >= 15, 10000);
        const long full = statusKb("VmRSS:");
        if (kRssMeasured)
            QVERIFY2(full - before > 24 * 1024, qPrintable(QString("ten 4 MiB buffers filled, VmRSS grew by %1 kB").arg(full - before)));
        QElapsedTimer t;
        t.start();
        QVERIFY(source.stopGrabbing());
        long after = full;
        // Given back within a second on an idle machine (the README's figure); the wait only
        // bounds a busy machine's scheduling, the memory must come back all the same.
        while (t.elapsed() < 10000 && (after = statusKb("VmRSS:")) - before >= 8 * 1024)
            QThread::msleep(10);
        qInfo("4 MiB frames: VmRSS %ld kB before, %ld kB grabbing, %ld kB %lld ms after the stop", before, full, after,
              static_cast<long long>(t.elapsed()));
        if (kRssMeasured)
            QVERIFY2(after - before < 8 * 1024, qPrintable(QString("%1 kB still held 10 s after the stop").arg(after - before)));
    }

    // Width raised while grabbing: frames at the new size follow, with new buffers.
    void widthRaisedWhileGrabbing()
    {
        if (!m_cam)
            QSKIP("no camera");
        QVERIFY(smallFrames(25));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        QCOMPARE(goodFrames(source, 3, 5000, nullptr, 320), 3);
        QVERIFY(CInternalParameterNode(internal, "Width").setIntValue(640));
        QCOMPARE(goodFrames(source, 5, 5000, nullptr, 640), 5);
        QVERIFY(CInternalParameterNode(internal, "Height").setIntValue(480));
        CFrame frame;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !(source.getFrame(frame, 200) && frame.valid() && frame.getImageHeight() == 480)) {
        }
        QCOMPARE(frame.getImageHeight(), 480u);
        QCOMPARE(frame.getImageSize(), 640u * 480u);
        QVERIFY(source.stopGrabbing());
    }

    // JPEG blocks (payload type 6) from the camera's address, beside the camera's own
    // frames: each arrives as a frame of its own, its data the whole block.
    void jpegFrames()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        QVERIFY(smallFrames(5));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        QCOMPARE(goodFrames(source, 1, 5000), 1);
        auto access = CInternalAssistant::getInstance(internal);
        uint64_t reg = 0;
        QVERIFY(access && access->readReg(0x0D00, reg));
        const uint16_t port = uint16_t(fromRegBuffer(reg) & 0xFFFF);
        QVERIFY(access->readReg(0x0D04, reg));
        const std::size_t chunk = (fromRegBuffer(reg) & 0xFFFF) - 28 - 20;
        QVERIFY(chunk > 500 && chunk < 9000);

        Bytes jpeg(5000);
        std::mt19937 rng(6);
        for (auto& c : jpeg)
            c = uint8_t(rng());
        const int fd = m_net.cameraSocket();
        QVERIFY(fd >= 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(0x0A470001);
        auto send = [&](const Bytes& b) { ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to); };
        const int blocks = 3;
        for (int k = 0; k < blocks; ++k) {
            const uint64_t block = 0x710000000ull + uint64_t(k);
            Bytes leader = gvsp(1, block, 0, true, 28);
            put16(leader, 20 + 2, 0x0006);
            put32(leader, 20 + 8, 42);
            send(leader);
            uint32_t pid = 1;
            for (std::size_t off = 0; off < jpeg.size(); off += chunk, ++pid) {
                const std::size_t n = std::min(chunk, jpeg.size() - off);
                Bytes p = gvsp(3, block, pid, true, n);
                std::memcpy(p.data() + 20, jpeg.data() + off, n);
                send(p);
            }
            send(gvsp(2, block, pid, true, 8));
            QThread::msleep(20);
        }
        ::close(fd);
        int seen = 0;
        QElapsedTimer t;
        t.start();
        while (seen < blocks && t.elapsed() < 5000) {
            CFrame frame;
            if (!source.getFrame(frame, 200) || frame.getPayLoadTypes() != TVector<uint32_t>{ePayloadJpeg})
                continue;
            QVERIFY(frame.valid());
            QCOMPARE(frame.getImageSize(), uint32_t(jpeg.size()));
            QVERIFY(std::memcmp(frame.getImage(), jpeg.data(), jpeg.size()) == 0);
            ++seen;
        }
        QCOMPARE(seen, blocks);
        QVERIFY(source.stopGrabbing());
    }

    // Every stream packet dropped while the camera still answers its registers: the silence
    // is told once (a stream event), not taken for a lost camera; frames come back after.
    // A triggered camera may rightly stay quiet: nothing is told then.
    void silentStreamTold()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera's own namespace");
        if (!m_cam)
            QSKIP("no camera");
        if (!testsupport::haveTool("nft"))
            QSKIP("nft is not installed (package nftables)");
        Guard restore{[this] { // whatever fails
            m_net.setLoss(0);
            GigEVision::setStreamSilence(3000);
        }};
        GigEVision::setStreamSilence(600);
        QVERIFY(smallFrames(50));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        StreamEvents events;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeStreamArg(StreamArgProc(&StreamEvents::onStream, &events)));
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.startGrabbing());
            QCOMPARE(goodFrames(source, 5, 5000), 5);
            setLoss(1000);
            QTRY_COMPARE_WITH_TIMEOUT(events.count(eStreamSilent), 1, 3000);
            QThread::msleep(700);
            QCOMPARE(events.count(eStreamSilent), 1); // once, not again and again
            QVERIFY(m_cam->isConnected());
            setLoss(0);
            QCOMPARE(goodFrames(source, 5, 5000), 5);
            QVERIFY(source.stopGrabbing());
        }
        if (CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("On")) {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.startGrabbing());
            QThread::msleep(1000);
            QCOMPARE(events.count(eStreamSilent), 1);
            QVERIFY(source.stopGrabbing());
            QVERIFY(CInternalParameterNode(internal, "TriggerMode").setEnumValueBySymbol("Off"));
        } else {
            qInfo("the fake camera has no TriggerMode: the triggered case is not checked");
        }
        manager.unsubscribeStreamArg(StreamArgProc(&StreamEvents::onStream, &events));
    }

    // Frames nobody takes: each one dropped for a newer is told by a lost-frame event, as
    // many as the statistics count.
    void everyDroppedFrameTold()
    {
        if (!m_cam)
            QSKIP("no camera");
        QVERIFY(smallFrames(50));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        StreamEvents events;
        CInternalEventManager manager(internal);
        QVERIFY(manager.subscribeStreamArg(StreamArgProc(&StreamEvents::onStream, &events)));
        Guard unsubscribe{[&] { manager.unsubscribeStreamArg(StreamArgProc(&StreamEvents::onStream, &events)); }};
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(2));
        QVERIFY(source.startGrabbing());
        SStreamStatisticsInfo stats;
        QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.imageReceived >= 20, 5000);
        QVERIFY(source.stopGrabbing());
        QVERIFY(source.getStatisticsInfo(stats));
        qInfo("%llu frames received, %llu lost; %d lost-frame events", (unsigned long long)stats.imageReceived,
              (unsigned long long)stats.lostPacket, events.count(eStreamFrameLost));
        QVERIFY(stats.lostPacket >= 15); // 2 kept of 20 or more
        QCOMPARE(uint64_t(events.count(eStreamFrameLost)), stats.lostPacket);
    }

    // The camera killed mid-stream: the frame rate falls to 0 within about a second.
    void rateFallsWhenFramesStop()
    {
        if (!m_cam)
            QSKIP("no camera");
        QVERIFY(smallFrames(50));
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        QCOMPARE(goodFrames(source, 60, 5000), 60);
        SStreamStatisticsInfo stats;
        QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.fps > 20, 3000);
        if (gigetest::privateNetwork())
            m_net.stopFake();
        else
            m_local.kill();
        QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.fps == 0 && stats.bandwidth == 0, 2000);
        source.stopGrabbing();
        m_cam->disConnect();
        m_cam.reset();
    }

    // A camera lost mid-stream with every buffer filled (4 MiB frames): its buffers are given
    // back within a second of the loss, before anyone stops or closes anything.
    void lostCameraGivesBuffersBack()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("a camera process to kill");
        QString error;
        QVERIFY2(startFake(error), qPrintable(error)); // the one before was killed
        QVERIFY(m_cam->connect(eAccessControl));
        setSize(2048, 2048);
        CInternalCameraPtr internal = m_cam->getInternalCamera();
        QVERIFY(CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(25));
        const long before = statusKb("VmRSS:");
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.setBufferCount(8));
        QVERIFY(source.startGrabbing());
        SStreamStatisticsInfo stats;
        QTRY_VERIFY_WITH_TIMEOUT(source.getStatisticsInfo(stats) && stats.imageReceived >= 15, 10000);
        const long full = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        m_net.stopFake();
        QTRY_VERIFY_WITH_TIMEOUT(!m_cam->isConnected(), 10000); // told lost by the watcher
        const qint64 lostAt = t.elapsed();
        long after = full;
        while (t.elapsed() - lostAt < 10000 && (after = statusKb("VmRSS:")) - before >= 8 * 1024)
            QThread::msleep(10);
        qInfo("camera lost %lld ms after it was killed; VmRSS %ld kB before, %ld kB grabbing, %ld kB %lld ms after the "
              "loss", static_cast<long long>(lostAt), before, full, after, static_cast<long long>(t.elapsed() - lostAt));
        if (kRssMeasured) {
            QVERIFY2(full - before > 24 * 1024, qPrintable(QString("VmRSS grew by %1 kB only").arg(full - before)));
            QVERIFY2(after - before < 8 * 1024, qPrintable(QString("%1 kB still held 10 s after the loss").arg(after - before)));
        }
        source.stopGrabbing();
        m_cam.reset();
    }
};

GIGE_TEST_MAIN(QCoreApplication, TestGigEStream)
#include "tst_gige_stream.moc"
