// Our GVSP receiver fed packets directly: frames assembled whole, packets that do not fit
// counted and dropped, resend requests for gaps, time-outs, and memory bounded by the
// buffers whatever arrives. Also the stream's fault log (once per kind and second), the
// receiver's wait between socket reads and the IPv4 packets a packet ring hands over.
#include "GigEFaultLog.h"
#include "GigEStreamPool.h"
#include "Gvsp.h"
#include "ReceivePacer.h"
#include "UdpPacket.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>

using namespace Corvan::GenICam;
using namespace Corvan::GenICam::GigE;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

namespace {

using Bytes = TVector<uint8_t>;

void put16(Bytes& b, std::size_t at, uint16_t v) { b[at] = uint8_t(v >> 8); b[at + 1] = uint8_t(v); }
void put32(Bytes& b, std::size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i)); }

// An IPv4 packet holding a UDP datagram with `payload` bytes; header checksum set.
Bytes ipUdp(std::size_t payload, uint8_t headerWords = 5)
{
    const std::size_t ihl = std::size_t(headerWords) * 4;
    Bytes b(ihl + 8 + payload, 0);
    b[0] = uint8_t(0x40 | headerWords);
    put16(b, 2, uint16_t(b.size()));
    b[8] = 64;
    b[9] = 17;
    put32(b, 12, 0x0A470001);
    put32(b, 16, 0x0A470002);
    put16(b, ihl + 2, 50000);
    put16(b, ihl + 4, uint16_t(8 + payload));
    for (std::size_t i = 0; i < payload; ++i)
        b[ihl + 8 + i] = uint8_t(i);
    return b;
}
void setIpChecksum(Bytes& b)
{
    put16(b, 10, 0);
    const std::size_t ihl = std::size_t(b[0] & 0x0F) * 4;
    uint32_t sum = 0;
    for (std::size_t i = 0; i < ihl && i + 1 < b.size(); i += 2)
        sum += uint32_t(b[i] << 8 | b[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    put16(b, 10, uint16_t(~sum));
}

Bytes header(uint8_t format, uint64_t block, uint32_t pid, bool extended, std::size_t body, uint16_t status = 0)
{
    Bytes b((extended ? kGvspExtendedHeader : kGvspHeader) + body, 0);
    put16(b, 0, status);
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

Bytes leader(uint64_t block, uint32_t w, uint32_t h, bool extended = false, uint16_t type = kGvspPayloadImage)
{
    Bytes b = header(kGvspLeader, block, 0, extended, 36);
    const std::size_t o = extended ? kGvspExtendedHeader : kGvspHeader;
    put16(b, o + 2, type);
    put32(b, o + 8, 1234);
    put32(b, o + 12, ePixelMono8);
    put32(b, o + 16, w);
    put32(b, o + 20, h);
    return b;
}

Bytes payload(uint64_t block, uint32_t pid, const uint8_t* data, std::size_t n, bool extended = false)
{
    Bytes b = header(kGvspPayload, block, pid, extended, n);
    std::memcpy(b.data() + (extended ? kGvspExtendedHeader : kGvspHeader), data, n);
    return b;
}

Bytes trailer(uint64_t block, uint32_t pid, bool extended = false) { return header(kGvspTrailer, block, pid, extended, 8); }

// A JPEG leader: flags, timestamp tick frequency, data format after the timestamp.
Bytes jpegLeader(uint64_t block, bool extended = false, std::size_t body = 28)
{
    Bytes b = header(kGvspLeader, block, 0, extended, body);
    const std::size_t o = extended ? kGvspExtendedHeader : kGvspHeader;
    put16(b, o + 2, kGvspPayloadJpeg);
    put32(b, o + 8, 5000);
    if (body >= 28) {
        put32(b, o + 12, 0x80000000u);
        put32(b, o + 20, 125000000); // tick frequency, low word
    }
    return b;
}

// An assembler over a fixed number of buffers, recording what comes out.
struct Rig {
    static constexpr uint32_t kPacketSize = 576; // 540 data bytes per packet (512 with extended ids)
    CGvspAssembler::SConfig config;
    int buffersTaken = 0, maxBuffers = 4;
    TVector<SGvspFrame> frames;
    TVector<std::array<uint32_t, 2>> requests;
    std::unique_ptr<CGvspAssembler> a;
    int64_t now = 1;

    explicit Rig(std::size_t bufferSize = 4096, bool resend = true, bool extendedResend = true,
                 std::shared_ptr<CResendBudget> budget = {})
    {
        config.budget = std::move(budget);
        config.packetSize = kPacketSize;
        config.bufferSize = bufferSize;
        config.resend = resend;
        config.extendedResend = extendedResend;
        a.reset(new CGvspAssembler(
            config,
            [this]() -> std::unique_ptr<Bytes> {
                if (buffersTaken >= maxBuffers)
                    return nullptr;
                ++buffersTaken;
                return std::make_unique<Bytes>(this->config.bufferSize);
            },
            [this](SGvspFrame&& f) {
                --buffersTaken; // handed back at once
                frames.push_back(std::move(f));
            },
            [this](uint64_t, uint32_t first, uint32_t last, bool) { requests.push_back({first, last}); }));
    }
    void feed(const Bytes& b) { a->packet(b.data(), b.size(), now); }
    // A whole frame of `bytes` (pattern i*7), packets `skip` left out.
    void frame(uint64_t block, std::size_t bytes, bool extended = false, std::set<uint32_t> skip = {}, bool withTrailer = true)
    {
        const std::size_t chunk = a->packetPayload(extended);
        Bytes image(bytes);
        for (std::size_t i = 0; i < bytes; ++i)
            image[i] = uint8_t(i * 7);
        feed(leader(block, uint32_t(bytes / 8), 8, extended));
        uint32_t pid = 1;
        for (std::size_t off = 0; off < bytes; off += chunk, ++pid)
            if (!skip.count(pid))
                feed(payload(block, pid, image.data() + off, std::min(chunk, bytes - off), extended));
        if (withTrailer)
            feed(trailer(block, pid, extended));
    }
    uint64_t dropped(EGvspDrop k) const { return a->counters().dropped[std::size_t(k)]; }
};

bool patternIntact(const SGvspFrame& f, std::size_t bytes)
{
    if (!f.buffer || f.size != bytes)
        return false;
    for (std::size_t i = 0; i < bytes; ++i)
        if ((*f.buffer)[i] != uint8_t(i * 7))
            return false;
    return true;
}

} // namespace

class TestGigEGvsp : public QObject {
    Q_OBJECT
private slots:
    void wholeFrames_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("bytes");
        QTest::newRow("16-bit ids") << false << 4096;
        QTest::newRow("extended ids") << true << 4096;
        QTest::newRow("one short packet") << false << 16;
        QTest::newRow("exact packets") << true << 512 * 3;
    }
    void wholeFrames()
    {
        QFETCH(bool, extended);
        QFETCH(int, bytes);
        Rig r;
        for (uint64_t block = 1; block <= 3; ++block)
            r.frame(block, std::size_t(bytes), extended);
        QCOMPARE(int(r.frames.size()), 3);
        for (const SGvspFrame& f : r.frames) {
            QVERIFY(f.complete);
            QVERIFY(patternIntact(f, std::size_t(bytes)));
            QCOMPARE(f.leader.width, uint32_t(bytes / 8));
            QCOMPARE(f.leader.pixelFormat, uint32_t(ePixelMono8));
        }
        QCOMPARE(r.a->counters().framesCompleted, 3u);
        QCOMPARE(r.a->counters().droppedTotal(), 0u);
        QVERIFY(r.requests.empty());
    }

    // Packets that fit no block: counted by kind, dropped; the next frame is whole.
    void misfitsDropped_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<int>("kind");
        auto q = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); };
        const uint8_t data[600] = {};
        // The packet that made a 64 GiB allocation elsewhere: an extended-id trailer with
        // packet id 0xFFFFFFF0 as the first packet of a block.
        QTest::newRow("extended trailer 0xFFFFFFF0 first") << QList<QByteArray>{q(trailer(9, 0xFFFFFFF0u, true))}
                                                           << int(EGvspDrop::NoLeader);
        QTest::newRow("extended trailer 0xFFFFFFF0 after leader")
            << QList<QByteArray>{q(leader(9, 64, 8, true)), q(trailer(9, 0xFFFFFFF0u, true))} << int(EGvspDrop::OutOfRange);
        QTest::newRow("payload id past the buffer")
            << QList<QByteArray>{q(leader(9, 64, 8)), q(payload(9, 0xFFFFFF, data, 10))} << int(EGvspDrop::OutOfRange);
        QTest::newRow("payload longer than a packet")
            << QList<QByteArray>{q(leader(9, 64, 8)), q(payload(9, 1, data, 541))} << int(EGvspDrop::TooLarge);
        QTest::newRow("last packet past the buffer end")
            << QList<QByteArray>{q(leader(9, 64, 8)), q(payload(9, 8, data, 540))} << int(EGvspDrop::TooLarge);
        QTest::newRow("payload without leader") << QList<QByteArray>{q(payload(9, 1, data, 10))} << int(EGvspDrop::NoLeader);
        QTest::newRow("unknown format") << QList<QByteArray>{q(header(9, 9, 0, false, 20))} << int(EGvspDrop::UnknownFormat);
        QTest::newRow("leader of a file payload") << QList<QByteArray>{q(leader(9, 64, 8, false, 0x0003))}
                                                  << int(EGvspDrop::UnknownPayload);
        QTest::newRow("short leader") << QList<QByteArray>{q(header(kGvspLeader, 9, 0, false, 6))} << int(EGvspDrop::Malformed);
        QTest::newRow("JPEG leader cut short") << QList<QByteArray>{q(jpegLeader(9, false, 20))} << int(EGvspDrop::Malformed);
        QTest::newRow("four bytes") << QList<QByteArray>{QByteArray(4, '\x01')} << int(EGvspDrop::Malformed);
        QTest::newRow("extended header cut short") << QList<QByteArray>{QByteArray("\0\0\0\0\x81\0\0\0\0\0", 10)}
                                                   << int(EGvspDrop::Malformed);
        QTest::newRow("error status") << QList<QByteArray>{q(header(kGvspPayload, 9, 1, false, 10, 0x800C))}
                                      << int(EGvspDrop::Status);
        QTest::newRow("duplicate payload")
            << QList<QByteArray>{q(leader(9, 64, 8)), q(payload(9, 1, data, 540)), q(payload(9, 1, data, 540))}
            << int(EGvspDrop::Duplicate);
        QTest::newRow("second leader") << QList<QByteArray>{q(leader(9, 64, 8)), q(leader(9, 64, 8))}
                                       << int(EGvspDrop::Duplicate);
        QTest::newRow("trailer before data already received")
            << QList<QByteArray>{q(leader(9, 64, 8)), q(payload(9, 3, data, 540)), q(trailer(9, 2))}
            << int(EGvspDrop::OutOfRange);
    }
    void misfitsDropped()
    {
        QFETCH(QList<QByteArray>, packets);
        QFETCH(int, kind);
        Rig r;
        for (const QByteArray& p : packets)
            r.a->packet(reinterpret_cast<const uint8_t*>(p.constData()), std::size_t(p.size()), r.now);
        QCOMPARE(r.dropped(EGvspDrop(kind)), 1u);
        QCOMPARE(r.a->counters().droppedTotal(), 1u);
        QVERIFY(r.buffersTaken <= 1);
        r.frame(10, 4096);
        QVERIFY(!r.frames.empty());
        QVERIFY(r.frames.back().complete);
        QVERIFY(patternIntact(r.frames.back(), 4096));
    }

    // JPEG blocks: the whole block is the frame's data, its size what arrived (not a
    // multiple of the packet size, not the buffer's).
    void jpegBlocks_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("bytes");
        QTest::newRow("16-bit ids") << false << 1300;
        QTest::newRow("extended ids") << true << 2049;
        QTest::newRow("one byte") << false << 1;
    }
    void jpegBlocks()
    {
        QFETCH(bool, extended);
        QFETCH(int, bytes);
        Rig r;
        const std::size_t chunk = r.a->packetPayload(extended);
        Bytes data(static_cast<std::size_t>(bytes));
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7);
        for (uint64_t block = 1; block <= 2; ++block) {
            r.feed(jpegLeader(block, extended));
            uint32_t pid = 1;
            for (std::size_t off = 0; off < data.size(); off += chunk, ++pid)
                r.feed(payload(block, pid, data.data() + off, std::min(chunk, data.size() - off), extended));
            r.feed(trailer(block, pid, extended));
        }
        QCOMPARE(int(r.frames.size()), 2);
        for (const SGvspFrame& f : r.frames) {
            QVERIFY(f.complete);
            QVERIFY(f.leader.jpeg);
            QVERIFY(!f.leader.hasImage);
            QCOMPARE(f.leader.payloadType, uint16_t(kGvspPayloadJpeg));
            QCOMPARE(f.leader.tickFrequency, uint64_t(125000000));
            QCOMPARE(f.leader.jpegFlags, 0x80000000u);
            QCOMPARE(f.leader.timestamp, uint64_t(5000));
            QVERIFY(patternIntact(f, std::size_t(bytes)));
        }
        QCOMPARE(r.a->counters().droppedTotal(), 0u);
    }

    void gapAskedForAndFilled()
    {
        for (bool extended : {false, true}) {
            Rig r;
            r.frame(1, 4096, extended, {3, 4, 6});
            QVERIFY(r.frames.empty());
            QVERIFY(!r.requests.empty());
            QCOMPARE(r.requests.front()[0], 3u); // asked for as soon as packet 5 showed the gap
            QCOMPARE(r.requests.front()[1], 4u);
            const std::size_t chunk = r.a->packetPayload(extended);
            Bytes image(4096);
            for (std::size_t i = 0; i < image.size(); ++i)
                image[i] = uint8_t(i * 7);
            for (uint32_t pid : {6u, 3u, 4u}) {
                Bytes p = payload(1, pid, image.data() + (pid - 1) * chunk, chunk, extended);
                put16(p, 0, 0x0100); // sent again
                r.feed(p);
            }
            QCOMPARE(int(r.frames.size()), 1);
            QVERIFY(r.frames[0].complete);
            QVERIFY(patternIntact(r.frames[0], 4096));
            QCOMPARE(r.a->counters().packetsResent, 3u);
        }
    }

    void askedAgainThenGivenUp()
    {
        Rig r;
        r.frame(1, 4096, false, {2});
        const std::size_t first = r.requests.size();
        QVERIFY(first >= 1);
        r.now += r.config.resendDelayNs + 1;
        r.a->tick(r.now);
        QCOMPARE(r.requests.size(), first + 1); // asked again after the delay
        r.now += r.config.frameTimeoutNs + 1;
        r.a->tick(r.now);
        QCOMPARE(int(r.frames.size()), 1);
        QVERIFY(!r.frames[0].complete);
        QCOMPARE(r.frames[0].missing, 1u);
        QCOMPARE(r.a->counters().framesIncomplete, 1u);
        QCOMPARE(r.a->counters().packetsMissing, 1u);
        QCOMPARE(r.buffersTaken, 0);
    }

    // Each missing packet is asked for once when its gap shows, then again at most the
    // retries allowed, one delay apart; a frame given up is not asked for any more.
    void eachPacketAskedABoundedNumberOfTimes()
    {
        Rig r(16 * 1024);
        r.frame(1, 16 * 1024, false, {3, 4, 9, 20, 21, 22});
        QCOMPARE(int(r.requests.size()), 3); // one per range: 3-4, 9, 20-22
        QCOMPARE(r.a->counters().resendRequests, 3u);
        for (int i = 0; i < 20; ++i) {
            r.now += r.config.resendDelayNs + 1;
            r.a->tick(r.now);
        }
        std::map<uint32_t, int> asked;
        for (const auto& q : r.requests)
            for (uint32_t p = q[0]; p <= q[1]; ++p)
                ++asked[p];
        QCOMPARE(int(asked.size()), 6);
        for (const auto& a : asked)
            QCOMPARE(a.second, int(1 + r.config.resendRetries));
        const std::size_t before = r.requests.size();
        r.now += r.config.frameTimeoutNs + 1;
        r.a->tick(r.now);
        QCOMPARE(int(r.frames.size()), 1);
        QVERIFY(!r.frames[0].complete);
        r.a->tick(r.now += r.config.resendDelayNs + 1);
        QCOMPARE(r.requests.size(), before);
    }

    // Frames with a gap each, many more than the cap allows in a second: the requests of all
    // frames together stay within it, and the frames keep coming.
    void requestsCappedPerSecond()
    {
        Rig r(4096);
        const int64_t start = r.now;
        for (uint64_t block = 1; block <= 3000; ++block) {
            r.frame(1 + (block % 60000), 4096, false, {2});
            r.a->tick(r.now += 100000); // 10,000 frames a second
        }
        const double seconds = double(r.now - start) / 1e9;
        const double cap = r.config.resendPerSecond * seconds + r.config.resendPerSecond / 10.0 + 1;
        QVERIFY2(double(r.requests.size()) <= cap, qPrintable(QString("%1 > %2").arg(r.requests.size()).arg(cap)));
        QVERIFY(r.a->counters().resendsHeld > 0);
        QCOMPARE(int(r.frames.size()), 3000 - 2); // two still open
    }

    // Two streams with loss share one budget: their requests together stay within it, each
    // gets a share, and a stream of its own budget is not held back by theirs.
    void requestsCappedAcrossStreams()
    {
        auto shared = std::make_shared<CResendBudget>(500);
        Rig a(4096, true, true, shared), b(4096, true, true, shared), alone(4096);
        const int64_t start = a.now;
        for (uint64_t block = 1; block <= 2000; ++block) {
            Rig* first = block % 2 ? &a : &b; // neither always asks first
            for (Rig* r : {first, first == &a ? &b : &a, &alone}) {
                r->now = start + int64_t(block) * 100000; // each 10,000 frames a second
                r->frame(block, 4096, false, {2});
                r->a->tick(r->now);
            }
        }
        const double seconds = double(a.now - start) / 1e9;
        const double cap = 500 * seconds + 500 / 10.0 + 1;
        const double both = double(a.requests.size() + b.requests.size());
        QVERIFY2(both <= cap, qPrintable(QString("%1 > %2").arg(both).arg(cap)));
        QVERIFY2(both >= 500 * seconds, qPrintable(QString("%1 of %2").arg(both).arg(cap)));
        QVERIFY(a.requests.size() > both / 4 && b.requests.size() > both / 4);
        QCOMPARE(a.a->counters().resendRequests + b.a->counters().resendRequests, uint64_t(both));
        QVERIFY(double(alone.requests.size()) >= 500 * seconds); // its own budget, not theirs
    }

    // Extended-id blocks from a device without the extended form of the request: nothing asked.
    void extendedFormOnlyWhereServed()
    {
        Rig r(4096, true, false);
        r.frame(1, 4096, true, {2, 3});
        r.frame(2, 4096, false, {2, 3});
        r.now += r.config.resendDelayNs + 1;
        r.a->tick(r.now);
        QCOMPARE(int(r.requests.size()), 2); // the first request and a retry, both for block 2
    }

    // The receive buffers of all streams within one total: a stream that would pass it is
    // refused with the sizes, keeps what it held, and what a stream gives back is free again.
    void streamMemoryWithinItsTotal()
    {
        CStreamMemory memory;
        memory.setLimit(100u << 20);
        int a = 0, b = 0;
        CString why;
        QVERIFY(memory.reserve(&a, 60u << 20, why));
        QVERIFY(!memory.reserve(&b, 50u << 20, why));
        QVERIFY2(QString::fromStdString(why).contains("50 MiB") && QString::fromStdString(why).contains("100 MiB") &&
                     QString::fromStdString(why).contains("60 MiB taken by other cameras"),
                 why.c_str());
        QCOMPARE(memory.total(), uint64_t(60u << 20));
        QVERIFY(memory.reserve(&b, 40u << 20, why)); // what fits
        QVERIFY(!memory.reserve(&a, 70u << 20, why)); // a larger payload of a running stream
        QCOMPARE(memory.total(), uint64_t(100u << 20)); // it keeps what it had
        memory.release(&a);
        QVERIFY(memory.reserve(&b, 100u << 20, why)); // in place of its own, not beside it
        QCOMPARE(memory.total(), uint64_t(100u << 20));
        QVERIFY(!memory.reserve(&a, 1, why));
        memory.release(&b);
        QCOMPARE(memory.total(), uint64_t(0));
        // One camera alone larger than the total.
        QVERIFY(!memory.reserve(&a, 101u << 20, why));
        QVERIFY(!QString::fromStdString(why).contains("other cameras"));
    }

    void withoutResendNothingAsked()
    {
        Rig r(4096, false);
        r.frame(1, 4096, false, {2});
        r.now += r.config.frameTimeoutNs + 1;
        r.a->tick(r.now);
        QVERIFY(r.requests.empty());
        QCOMPARE(int(r.frames.size()), 1);
        QVERIFY(!r.frames[0].complete);
    }

    void lostTrailerGivesUpFrame()
    {
        Rig r;
        r.frame(1, 4096, false, {}, false);
        QVERIFY(r.frames.empty());
        r.now += r.config.frameTimeoutNs + 1;
        r.a->tick(r.now);
        QCOMPARE(int(r.frames.size()), 1);
        QVERIFY(!r.frames[0].complete);
    }

    // The ring receiver sleeps longer only while no block is in flight: a block open
    // (complete or waiting for its trailer) keeps its resends and time-out on time.
    void busyWhileABlockIsInFlight()
    {
        Rig r;
        QVERIFY(!r.a->busy());
        r.feed(leader(1, 512, 8));
        QVERIFY(r.a->busy());
        r.frame(2, 4096);
        QVERIFY(r.a->busy()); // block 1 still waits
        r.now += r.config.frameTimeoutNs + 1;
        r.a->tick(r.now);
        QVERIFY(!r.a->busy());
        r.frame(3, 4096, false, {}, false);
        QVERIFY(r.a->busy());
        r.feed(trailer(3, 9));
        QCOMPARE(int(r.frames.size()), 3);
        QVERIFY(r.frames.back().complete);
        QVERIFY(!r.a->busy());
    }

    void skippedBlocksCountedLost()
    {
        Rig r;
        for (uint64_t block : {1u, 2u, 5u, 6u})
            r.frame(block, 1000);
        QCOMPARE(r.a->counters().framesLost, 2u);
        // 16-bit ids wrap from 65535 to 1.
        Rig w;
        for (uint64_t block : {65534u, 65535u, 1u, 3u})
            w.frame(block, 1000);
        QCOMPARE(w.a->counters().framesLost, 1u);
        QCOMPARE(w.a->counters().framesCompleted, 4u);
        // A far jump (another sender, a restart) is not a thousand lost frames.
        Rig j;
        for (uint64_t block : {10u, 40000u, 11u, 12u})
            j.frame(block, 1000);
        QCOMPARE(j.a->counters().framesLost, 0u);
    }

    void noFreeBufferCounted()
    {
        Rig r;
        r.maxBuffers = 0;
        r.frame(1, 4096);
        QVERIFY(r.frames.empty());
        QCOMPARE(r.a->counters().framesNoBuffer, 1u);
        QCOMPARE(r.dropped(EGvspDrop::NoLeader), 0u); // its packets count as late ones
    }

    void moreBlocksThanSlots()
    {
        Rig r;
        r.frame(1, 4096, false, {}, false);
        r.frame(2, 4096, false, {}, false);
        r.frame(3, 4096); // the oldest open block gives way
        QCOMPARE(int(r.frames.size()), 2);
        QCOMPARE(r.frames[0].blockId, 1u);
        QVERIFY(!r.frames[0].complete);
        QVERIFY(r.frames[1].complete);
        QVERIFY(r.buffersTaken <= 2);
    }

    // Random packets of every kind: buffers never exceed the pool, and frames still come whole.
    void randomPackets()
    {
        Rig r(64 * 1024);
        r.maxBuffers = 3;
        std::mt19937 rng(71);
        int peak = 0;
        for (int i = 0; i < 10000; ++i) {
            const bool extended = rng() & 1;
            const uint64_t block = rng() % 8 == 0 ? rng() : rng() % 16;
            const uint32_t pid = rng() % 4 == 0 ? rng() : rng() % 200;
            Bytes p;
            switch (rng() % 4) {
            case 0: p = leader(block, rng() % 100000, rng() % 100000, extended, uint16_t(rng() % 6 == 0 ? rng() : 1)); break;
            case 1: p = trailer(block, pid, extended); break;
            case 2: p = header(kGvspPayload, block, pid, extended, rng() % 1400); break;
            default: {
                p.resize(rng() % 64);
                for (auto& c : p)
                    c = uint8_t(rng());
            }
            }
            r.feed(p);
            peak = std::max(peak, r.buffersTaken);
            if (i % 97 == 0)
                r.a->tick(r.now += 1000000);
        }
        QVERIFY(peak <= 3);
        QVERIFY(r.a->counters().droppedTotal() > 0);
        r.now += 10 * r.config.frameTimeoutNs;
        r.a->tick(r.now);
        r.frames.clear();
        r.frame(12345, 64 * 1024);
        QCOMPARE(int(r.frames.size()), 1);
        QVERIFY(r.frames[0].complete);
        QVERIFY(patternIntact(r.frames[0], 64 * 1024));
    }

    void resendCommand()
    {
        const Bytes s = packetResendCommand(7, 0x1234, 3, 9, false);
        QCOMPARE(int(s.size()), 20);
        QCOMPARE(s[0], uint8_t(0x42));
        QCOMPARE(s[1], uint8_t(0x00)); // no acknowledge asked
        QCOMPARE((s[2] << 8) | s[3], int(kCmdPacketResend));
        QCOMPARE((s[10] << 8) | s[11], 0x1234);
        QCOMPARE(int(s[15]), 3);
        QCOMPARE(int(s[19]), 9);
        const Bytes e = packetResendCommand(7, 0x0102030405060708ull, 0x10000, 0x10002, true);
        QCOMPARE(int(e.size()), 28);
        QCOMPARE(e[1], uint8_t(0x10)); // extended ids
        QCOMPARE(int(e[13]), 1);      // first packet id, 32 bits
        QCOMPARE(int(e[20]), 1);      // 64-bit block id
        QCOMPARE(int(e[27]), 8);
    }

    // The receiver's wait between socket reads: poll while nothing flows or the buffer is
    // too small to wait, no wait while packets are still queued, otherwise one sleep short
    // enough that the buffer, filling at the rate just seen, stays at most a quarter full.
    void pacerWaits_data()
    {
        QTest::addColumn<qlonglong>("granted"); // SO_RCVBUF
        QTest::addColumn<int>("packets");       // in the read after one before
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qlonglong>("sinceNs");
        QTest::addColumn<qlonglong>("expected"); // -1 poll, 0 at once, -2 a sleep below the cap
        QTest::newRow("nothing came") << 64ll << 0 << true << 1000000ll << -1ll;
        QTest::newRow("still queued") << qlonglong(64 << 20) << 64 << false << 1000000ll << 0ll;
        QTest::newRow("big buffer: the cap") << qlonglong(64 << 20) << 90 << true << 1000000ll << 1000000ll;
        QTest::newRow("slow stream: the cap") << 425984ll << 1 << true << 5000000ll << 1000000ll;
        QTest::newRow("user's buffer: shorter") << 425984ll << 90 << true << 1000000ll << -2ll;
        QTest::newRow("tiny buffer: poll") << 8192ll << 90 << true << 1000000ll << -1ll;
    }
    void pacerWaits()
    {
        QFETCH(qlonglong, granted);
        QFETCH(int, packets);
        QFETCH(bool, empty);
        QFETCH(qlonglong, sinceNs);
        QFETCH(qlonglong, expected);
        const uint64_t bytes = uint64_t(packets) * 1464;
        CReceivePacer pacer(std::size_t(granted), 1000000);
        QCOMPARE(pacer.nextSleepNs(), int64_t(-1)); // before any packet: poll
        pacer.read(1, 1464, true, 7000000000LL);     // the first read: no rate known yet
        QCOMPARE(pacer.nextSleepNs(), int64_t(-1));
        pacer.read(uint64_t(packets), bytes, empty, 7000000000LL + sinceNs);
        const int64_t sleep = pacer.nextSleepNs();
        if (expected != -2) {
            QCOMPARE(sleep, int64_t(expected));
            return;
        }
        QVERIFY2(sleep > 0 && sleep < 1000000, qPrintable(QString::number(sleep)));
        // Over the sleep, at the rate seen, the data alone fills at most a quarter.
        const double filled = double(bytes) * double(sleep) / double(sinceNs);
        QVERIFY2(filled <= granted / 4.0, qPrintable(QString::number(filled)));
    }

    // IPv4 packets from a packet ring: the UDP payload of a whole datagram, fragments told
    // apart, and every length, the version and the header checksum checked before use.
    void ringPacketsChecked_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("payload"); // bytes of UDP payload for a datagram
        auto row = [](const char* name, Bytes b, bool checksum, ERingPacket kind, int payload) {
            if (checksum)
                setIpChecksum(b);
            QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())) << int(kind) << payload;
        };
        row("datagram", ipUdp(1400), true, ERingPacket::Udp, 1400);
        row("empty datagram", ipUdp(0), true, ERingPacket::Udp, 0);
        Bytes options = ipUdp(100, 6);
        row("header with options", options, true, ERingPacket::Udp, 100);
        Bytes padded = ipUdp(100);
        padded.resize(padded.size() + 18); // link padding past the IP length
        row("padding after the packet", padded, true, ERingPacket::Udp, 100);
        row("bad header checksum", ipUdp(100), false, ERingPacket::Malformed, 0);
        Bytes cut = ipUdp(100);
        cut.resize(60);
        row("shorter than its IP length", cut, true, ERingPacket::Malformed, 0);
        row("shorter than a header", Bytes(19, 0x45), false, ERingPacket::Malformed, 0);
        Bytes v6 = ipUdp(10);
        v6[0] = 0x65;
        row("not version 4", v6, true, ERingPacket::Malformed, 0);
        Bytes ihl = ipUdp(10);
        ihl[0] = 0x44;
        row("header length below 20", ihl, true, ERingPacket::Malformed, 0);
        Bytes longHeader = ipUdp(10);
        longHeader[0] = 0x4F; // 60 bytes: past the IP length of 38
        row("header length past the packet", longHeader, true, ERingPacket::Malformed, 0);
        Bytes more = ipUdp(100);
        put16(more, 6, 0x2000);
        row("first fragment", more, true, ERingPacket::Fragment, 0);
        Bytes later = ipUdp(100);
        put16(later, 6, 0x00B9);
        row("later fragment", later, true, ERingPacket::Fragment, 0);
        Bytes df = ipUdp(100);
        put16(df, 6, 0x4000);
        row("don't fragment", df, true, ERingPacket::Udp, 100);
        Bytes tcp = ipUdp(100);
        tcp[9] = 6;
        row("not UDP", tcp, true, ERingPacket::Malformed, 0);
        Bytes udpLong = ipUdp(100);
        put16(udpLong, 24, 109 + 8);
        row("UDP length past the packet", udpLong, true, ERingPacket::Malformed, 0);
        Bytes udpShort = ipUdp(100);
        put16(udpShort, 24, 7);
        row("UDP length below its header", udpShort, true, ERingPacket::Malformed, 0);
        Bytes udpLess = ipUdp(100);
        put16(udpLess, 24, 8 + 40);
        row("UDP shorter than the IP packet", udpLess, true, ERingPacket::Udp, 40);
        Bytes noUdp = ipUdp(0);
        noUdp.resize(24);
        put16(noUdp, 2, 24);
        row("no room for the UDP header", noUdp, true, ERingPacket::Malformed, 0);
    }
    void ringPacketsChecked()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, kind);
        QFETCH(int, payload);
        const auto* ip = reinterpret_cast<const uint8_t*>(packet.constData());
        const uint8_t* data = nullptr;
        std::size_t size = 99;
        QCOMPARE(int(ringUdpPayload(ip, std::size_t(packet.size()), data, size)), kind);
        if (ERingPacket(kind) != ERingPacket::Udp) {
            QVERIFY(!data);
            QCOMPARE(size, std::size_t(0));
            return;
        }
        QCOMPARE(int(size), payload);
        const std::size_t at = std::size_t(ip[0] & 0x0F) * 4 + 8;
        QCOMPARE(data, ip + at);
        for (int i = 0; i < payload; ++i)
            QCOMPARE(int(data[i]), i & 0xFF);
    }

    // At most one line per kind and second, the count of what happened in between.
    void faultLogOncePerSecond()
    {
        int64_t t = 5000000000LL;
        QStringList lines;
        CGigEFaultLog log("GigE stream of GEV:T: ", [&] { return t; }, [&](const CString& l) { lines << QString::fromStdString(l); });
        for (int i = 0; i < 100; ++i) {
            log.report("incomplete", "frames incomplete");
            log.report("drop", "packets dropped");
            t += 5000000; // 100 x 5 ms = 0.5 s
        }
        QCOMPARE(lines.size(), 2); // the first of each kind
        t += 600000000;
        log.report("incomplete", "frames incomplete");
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.last().contains("(100 since the last report)"), qPrintable(lines.last()));
        log.flush();
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.last().contains("packets dropped (99"), qPrintable(lines.last()));
    }
};

QTEST_GUILESS_MAIN(TestGigEGvsp)
#include "tst_gige_gvsp.moc"
