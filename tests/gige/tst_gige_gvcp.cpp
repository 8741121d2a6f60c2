// Our own GVCP packets: what we write, how answers and events from a device are
// checked, the event channel, and discovery and force-IP against a scripted peer
// in the test's private network namespace.
#include "GigEFixture.h"
#include "ScriptedPeer.h"

#include "EventChannel.h"
#include "GigEPayload.h"
#include "Gvcp.h"
#include "NetIo.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <net/if.h>
#include <mutex>
#include <thread>

using namespace Corvan::GenICam;
using namespace Corvan::GenICam::GigE;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

// Compares the GVCP packet builders and parsers with bytes written out by hand, then runs the
// event channel, the interface list, discovery and force-IP over real sockets. The parser tests
// build one good packet and spoil one thing per row, so a rejection points at a single check. The
// socket tests start a peer, choose the loopback interface, run a discovery and look at the
// cameras that come out. They share the process-wide discovery timeout and interface choice, so
// each sets both before discovering and clears the interface choice at its end. Outside the
// private namespace they are skipped.
Q_DECLARE_METATYPE(TVector<uint8_t>)

namespace {

using namespace gigetest::gvcp;

// Puts the 8-byte header before the payload, with numbers in network byte order. The length field
// counts the payload alone: two 16-byte items give a length of 32 in a packet of 40 bytes. It is
// 16 bits wide, so a payload must stay below 65536 bytes.
Bytes eventPacket(uint16_t command, uint8_t flags, uint16_t id, const Bytes& payload)
{
    Bytes b(8, 0);
    b[0] = kGvcpKey;
    b[1] = flags;
    put16(b, 2, command);
    put16(b, 4, uint16_t(payload.size()));
    put16(b, 6, id);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Builds the 16-byte item with 16-bit ids. The 64-bit time stamp is split into a high word at
// offset 8 and a low word at 12: 0x100000002 is stored as 1 and 2. Bytes 0-1 stay zero here; the
// extended item in events_data() carries its own size there.
Bytes eventItem(uint16_t eventId, uint16_t block, uint64_t ts)
{
    Bytes b(16, 0);
    put16(b, 2, eventId);
    put16(b, 6, block);
    put32(b, 8, uint32_t(ts >> 32));
    put32(b, 12, uint32_t(ts));
    return b;
}

} // namespace

// Qt Test calls the private slots in turn and runs a slot once for each row of its "_data"
// partner. A peer binds a fixed port, so only one can exist at a time; being a local variable, it
// joins its thread and frees the port before the next row starts.
class TestGigEGvcp : public QObject {
    Q_OBJECT

private slots:
    void commands()
    {
        QCOMPARE(discoveryCommand(0x1234, false), (Bytes{0x42, 0x01, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34}));
        // The second argument adds 0x10 to the flags byte, turning the 0x01 of the line above into
        // 0x11.
        QCOMPARE(discoveryCommand(1, true)[1], uint8_t(0x11));
        QCOMPARE(readRegCommand(7, 0x0A00), (Bytes{0x42, 0x01, 0x00, 0x80, 0x00, 0x04, 0x00, 0x07, 0, 0, 0x0A, 0x00}));
        const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        // Payload offsets are counted after the 8-byte header, so the MAC address at packet bytes
        // 10-15 is payload offset 2. Each IPv4 value is written high byte first: 0xC0A80114 must
        // come out as 192, 168, 1, 20.
        const Bytes f = forceIpCommand(9, mac, 0xC0A80114, 0xFFFFFF00, 0xC0A80101);
        QCOMPARE(f.size(), std::size_t(8 + 0x38));
        QCOMPARE(get16(f, 2), kCmdForceIp);
        QCOMPARE(get16(f, 4), uint16_t(0x38));
        QCOMPARE(Bytes(f.begin() + 10, f.begin() + 16), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
        QCOMPARE(Bytes(f.begin() + 8 + 0x14, f.begin() + 8 + 0x18), (Bytes{192, 168, 1, 20}));
        QCOMPARE(Bytes(f.begin() + 8 + 0x24, f.begin() + 8 + 0x28), (Bytes{255, 255, 255, 0}));
        QCOMPARE(Bytes(f.begin() + 8 + 0x34, f.begin() + 8 + 0x38), (Bytes{192, 168, 1, 1}));
        // An acknowledge is a bare header: status 0, the answer's command, length 0 and the
        // request's id unchanged, which is how the device matches it to what it sent.
        QCOMPARE(eventAck(kAckEventData, 0xBEEF), (Bytes{0, 0, 0x00, 0xC3, 0, 0, 0xBE, 0xEF}));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ip");
        QTest::addColumn<bool>("mac");
        QTest::newRow("address") << "192.168.1.20" << true << false;
        QTest::newRow("octet above 255") << "192.168.1.256" << false << false;
        QTest::newRow("three octets") << "192.168.1" << false << false;
        QTest::newRow("trailing text") << "10.0.0.1x" << false << false;
        QTest::newRow("sign") << "10.0.0.+1" << false << false;
        QTest::newRow("mac") << "00:11:22:AA:bb:FF" << false << true;
        QTest::newRow("short mac") << "00:11:22:AA:bb" << false << false;
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ip);
        QFETCH(bool, mac);
        uint32_t a = 0;
        uint8_t m[6];
        // Both parsers run on every row, so the valid IP address must also be refused as a MAC
        // address and the other way round.
        QCOMPARE(parseIp(text.toStdString(), a), ip);
        QCOMPARE(parseMac(text.toStdString(), m), mac);
        // An accepted address must print back to the same text, which would show octets swapped by
        // either direction.
        if (ip)
            QCOMPARE(QString::fromStdString(ipText(a)), text);
    }

    void discoveryAnswers_data()
    {
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<bool>("taken");
        const Bytes good = discoveryAck(5);
        QTest::newRow("good") << good << true;
        // Only the bytes are cut; the length field still claims the full payload, so the claim has
        // to be checked against the size received.
        Bytes b = good; b.resize(100);
        QTest::newRow("cut short") << b << false;
        b = good; put16(b, 4, 0xFFF0);
        QTest::newRow("length beyond packet") << b << false;
        // Here the length field and the packet size agree on 32 bytes, so nothing but the minimum
        // payload size can reject the packet.
        b = good; put16(b, 4, 0x20); b.resize(8 + 0x20);
        QTest::newRow("payload too small") << b << false;
        b = good; put16(b, 0, 0x8001);
        QTest::newRow("error status") << b << false;
        // discoveryAnswers() parses every row as the answer to request 5, so id 6 belongs to
        // another request.
        b = good; put16(b, 6, 6);
        QTest::newRow("other request") << b << false;
        b = good; put16(b, 2, kAckForceIp);
        QTest::newRow("other answer") << b << false;
    }
    void discoveryAnswers()
    {
        QFETCH(Bytes, packet);
        QFETCH(bool, taken);
        SDiscoveryAck ack;
        CString error;
        QCOMPARE(parseDiscoveryAck(packet.data(), packet.size(), 5, ack, error), taken);
        // For these rows an error text is present exactly when the packet is refused. That does
        // not hold in general: unprintableTextsReplaced() has a packet that is taken and still
        // leaves a text.
        QCOMPARE(error.empty(), taken);
        if (taken) {
            QCOMPARE(QString::fromStdString(ack.model), QStringLiteral("Probe"));
            QCOMPARE(QString::fromStdString(ipText(ack.ip)), QStringLiteral("127.0.0.1"));
            QCOMPARE(QString::fromStdString(macText(ack.mac)), QStringLiteral("02:00:00:00:00:01"));
            // The peer's answer stores 0x5 in this field, bits 0 and 2, and each set bit gives one
            // name in the text.
            QCOMPARE(QString::fromStdString(ipConfigText(ack.ipConfigCurrent)), QStringLiteral("Persistent, LLA"));
            QCOMPARE(ack.versionMinor, uint16_t(2));
        }
    }

    void unprintableTextsReplaced()
    {
        // The literal is split after \x7F because a hex escape takes every hex digit that follows,
        // and B is one. Joined, it would be read as \x7FB instead of the byte 0x7F and the letter
        // B.
        Bytes b = discoveryAck(1, "A\x7F" "B\x80", "M\nx");
        SDiscoveryAck ack;
        CString error;
        QVERIFY(parseDiscoveryAck(b.data(), b.size(), 1, ack, error));
        QCOMPARE(QString::fromStdString(ack.manufacturer), QStringLiteral("A?B?"));
        QCOMPARE(QString::fromStdString(ack.model), QStringLiteral("M?x"));
        // The packet is accepted although a text is set, so the return value, not an empty error,
        // tells whether an answer was taken.
        QVERIFY(!error.empty());
        // A field without its terminating zero stops at the field's end.
        Bytes full = discoveryAck(1);
        std::memset(full.data() + 8 + 0xD8, 'S', 16);
        QVERIFY(parseDiscoveryAck(full.data(), full.size(), 1, ack, error));
        QCOMPARE(ack.serial.size(), std::size_t(16));
    }

    void events_data()
    {
        // In the "events" column a count is the number of events expected, and -1 means the parser
        // must refuse the packet.
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<int>("events");
        QTest::addColumn<QByteArray>("data");
        // The first time stamp needs more than 32 bits, so losing or swapping its high word would
        // show in events().
        Bytes two = eventItem(0x9001, 7, 0x100000002ull);
        const Bytes second = eventItem(0x9002, 8, 3);
        two.insert(two.end(), second.begin(), second.end());
        QTest::newRow("two events") << eventPacket(kCmdEvent, 1, 3, two) << 2 << QByteArray();
        // With the event-data command, whatever follows the 16-byte item is that event's data: a
        // payload of 21 bytes leaves the 5 bytes of "hello".
        Bytes withData = eventItem(0x9003, 1, 1);
        for (char c : QByteArray("hello"))
            withData.push_back(uint8_t(c));
        QTest::newRow("event data") << eventPacket(kCmdEventData, 1, 4, withData) << 1 << QByteArray("hello");
        // The extended item is 24 bytes long and begins with its own size, then the event id.
        // Flags 0x11 mark the extended form (0x10) and ask for an acknowledge (0x01).
        Bytes ext(24, 0);
        put16(ext, 0, 24);
        put16(ext, 2, 0x9004);
        QTest::newRow("extended id") << eventPacket(kCmdEvent, 0x11, 5, ext) << 1 << QByteArray();
        Bytes badSize = ext;
        // The packet's own length stays right; only the item claims 200 bytes where 24 are
        // present. A parser stepping by the item size without a check would read past the packet.
        put16(badSize, 0, 200);
        QTest::newRow("item size beyond packet") << eventPacket(kCmdEvent, 0x11, 6, badSize) << -1 << QByteArray();
        Bytes lying = eventPacket(kCmdEvent, 1, 7, eventItem(1, 1, 1));
        put16(lying, 4, 400);
        QTest::newRow("length beyond packet") << lying << -1 << QByteArray();
        QTest::newRow("half an item") << eventPacket(kCmdEvent, 1, 8, Bytes(10, 0)) << -1 << QByteArray();
        QTest::newRow("not an event") << eventPacket(kCmdDiscovery, 1, 9, Bytes()) << -1 << QByteArray();
    }
    void events()
    {
        QFETCH(Bytes, packet);
        QFETCH(int, events);
        QFETCH(QByteArray, data);
        TVector<SEvent> out;
        bool ack = false;
        uint16_t command = 0, request = 0;
        CString error;
        const bool ok = parseEventCommand(packet.data(), packet.size(), out, ack, command, request, error);
        QCOMPARE(ok, events >= 0);
        if (!ok)
            return;
        QCOMPARE(int(out.size()), events);
        // Each accepted row has bit 0x01 in its flags, so the parser must report that an
        // acknowledge is wanted.
        QVERIFY(ack);
        // Reading out[0] relies on the two checks before it: a row that gets this far expects at
        // least one event, and the count has already matched.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out[0].data.data()), int(out[0].data.size())), data);
        if (events == 2) {
            QCOMPARE(out[0].eventId, uint16_t(0x9001));
            QCOMPARE(out[0].blockId, uint64_t(7));
            QCOMPARE(out[0].timeStamp, uint64_t(0x100000002ull));
            QCOMPARE(out[1].eventId, uint16_t(0x9002));
        }
    }

    void chunks_data()
    {
        // A chunk's id and length, four bytes each, come after its data, so the boundaries are
        // found from the end. In the 30-byte payload, 0xA1 has length 0 and leaves 22 bytes, 0xA0
        // has length 2 and leaves 12, and chunk 1 has length 4 and ends at byte 0. The ids are
        // expected in payload order, without the image chunk.
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<QList<uint>>("ids");
        QTest::addColumn<bool>("clean");
        // image (4 bytes) as chunk 1, then chunk 0xA0 with 2 bytes, chunk 0xA1 empty
        Bytes p{1, 2, 3, 4, 0, 0, 0, 1, 0, 0, 0, 4, 0xAB, 0xCD, 0, 0, 0, 0xA0, 0, 0, 0, 2, 0, 0, 0, 0xA1, 0, 0, 0, 0};
        QTest::newRow("image and two chunks") << p << 4 << QList<uint>{0xA0, 0xA1} << true;
        Bytes lying = p;
        // This is the low byte of the last length: chunk 0xA1 now claims 64 bytes with only 22 in
        // front of its trailer. No chunk at all may come out, since the position of the earlier
        // ones depends on this length.
        lying.back() = 0x40;
        QTest::newRow("length beyond payload") << lying << 4 << QList<uint>{} << false;
        QTest::newRow("trailer cut short") << Bytes{0, 0, 0, 1} << 0 << QList<uint>{} << false;
    }
    void chunks()
    {
        QFETCH(Bytes, payload);
        QFETCH(int, imageSize);
        QFETCH(QList<uint>, ids);
        QFETCH(bool, clean);
        TVector<Backend::SFrameBuffer::SChunk> out;
        CString error;
        QCOMPARE(parseChunks(payload.data(), payload.size(), std::size_t(imageSize), out, error), clean);
        QList<uint> got;
        for (const auto& c : out)
            got << c.id;
        QCOMPARE(got, ids);
        if (clean)
            QCOMPARE(QString::fromStdString(out[0].texts.at(0)), QStringLiteral("Data:ABCD"));
    }

    void pixelFormats()
    {
        bool known = false;
        QCOMPARE(sdkPixelFormat(0x01080001, known), uint32_t(ePixelMono8));
        QVERIFY(known);
        QCOMPARE(sdkPixelFormat(0x0210003B, known), uint32_t(ePixelYUV422YUYVPacked));
        QVERIFY(known);
        // A format without a counterpart comes back unchanged with known set to false, so a caller
        // has to look at the flag and not at the value.
        QCOMPARE(sdkPixelFormat(0x010A0046, known), 0x010A0046u); // Mono10p: kept, not converted
        QVERIFY(!known);
        // The pixel size is held in bits 16 to 23 of the format code: 0x18 in 0x02180014 is 24.
        QCOMPARE(bitsPerPixel(0x02180014), 24u);
    }

    void eventChannel()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        std::mutex lock;
        TVector<SEvent> got;
        CEventChannel channel;
        CString error;
        // The callback adds to the list under a lock because events may be delivered on another
        // thread than the test's. The test itself reads the list only after channel.stop().
        QVERIFY2(channel.start(0x7F000001, 0x7F000001, [&](const SEvent& e) {
                     std::lock_guard<std::mutex> l(lock);
                     got.push_back(e);
                 }, error), error.c_str());
        QVERIFY(channel.port() != 0);
        CUdpSocket device;
        QVERIFY(device.open(0x7F000001, error));
        Bytes item = eventItem(0x9005, 2, 9);
        for (char c : QByteArray("{\"evtID\":1}"))
            item.push_back(uint8_t(c));
        const Bytes packet = eventPacket(kCmdEventData, kFlagAckRequired, 0x0101, item);
        QVERIFY(device.sendTo(0x7F000001, channel.port(), packet, 0, error));
        Bytes ack;
        uint32_t from = 0;
        uint16_t port = 0;
        QVERIFY(device.receive(ack, from, port, 2000));
        QCOMPARE(ack, eventAck(kAckEventData, 0x0101));
        // Sent again (the acknowledge was lost on the way): delivered once.
        QVERIFY(device.sendTo(0x7F000001, channel.port(), packet, 0, error));
        // The repeat must be acknowledged too, although it is not delivered again; a device whose
        // first acknowledge was lost would otherwise go on waiting for one.
        QVERIFY(device.receive(ack, from, port, 2000));
        // From another address: dropped.
        CUdpSocket stranger;
        QVERIFY(stranger.open(0x7F000002, error));
        // The new id 0x0202 keeps this packet from passing as a repeat, so the sender's address is
        // the only reason left to drop it. It asks for no acknowledge, which is why the test polls
        // the fault count instead of waiting for an answer.
        QVERIFY(stranger.sendTo(0x7F000001, channel.port(), eventPacket(kCmdEventData, 0, 0x0202, item), 0, error));
        QTRY_COMPARE(channel.faults(), 1u);
        channel.stop();
        QCOMPARE(int(got.size()), 1);
        QCOMPARE(got[0].eventId, uint16_t(0x9005));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(got[0].data.data()), int(got[0].data.size())), QByteArray("{\"evtID\":1}"));
    }

    // The host's list read from the kernel: every address of an interface that is up,
    // its mask, index, hardware address and default gateway; a down interface left out.
    void hostInterfacesOfTheNamespace()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        QString out;
        // The order matters: the kernel takes the default route only once tva72 is up and has an
        // address whose network contains 10.72.0.1. The other end, tvb72, gets an address but is
        // never brought up, which makes it the down interface the list must leave out. The chain
        // stops at the first command that fails.
        const bool made = gigetest::runQuiet("ip", {"link", "add", "tva72", "type", "veth", "peer", "name", "tvb72"}, &out)
                          && gigetest::runQuiet("ip", {"addr", "add", "10.72.0.5/24", "dev", "tva72"}, &out)
                          && gigetest::runQuiet("ip", {"addr", "add", "10.72.1.5/16", "dev", "tva72"}, &out)
                          && gigetest::runQuiet("ip", {"addr", "add", "10.73.0.5/24", "dev", "tvb72"}, &out)
                          && gigetest::runQuiet("ip", {"link", "set", "tva72", "up"}, &out)
                          && gigetest::runQuiet("ip", {"route", "add", "default", "via", "10.72.0.1", "dev", "tva72"}, &out);
        QVERIFY2(made, qPrintable(out));
        // Qt's check macros return from the slot on failure, so the removal sits in a destructor.
        // Deleting one end of a veth pair removes the other as well.
        struct Cleanup {
            ~Cleanup() { gigetest::runQuiet("ip", {"link", "del", "tva72"}); }
        } cleanup;

        QStringList seen;
        // Each entry becomes one line, with checks printed as 1 or 0: "mac" is 1 for a text of 17
        // characters, six hex pairs and five colons, and "index" is 1 when it equals the kernel's
        // index for that name. A failed comparison then shows the whole list at once.
        for (const SHostInterface& i : hostInterfaces())
            seen << QStringLiteral("%1 %2/%3 gw %4 lo %5 mac %6 index %7")
                        .arg(QString::fromStdString(i.name), QString::fromStdString(ipText(i.ip)),
                             QString::fromStdString(ipText(i.mask)), QString::fromStdString(ipText(i.gateway)))
                        .arg(i.loopback)
                        .arg(i.mac.size() == 17)
                        .arg(i.index == if_nametoindex(i.name.c_str()));
        QCOMPARE(seen, (QStringList{"lo 127.0.0.1/255.0.0.0 gw 0.0.0.0 lo 1 mac 1 index 1",
                                    "tva72 10.72.0.5/255.255.255.0 gw 10.72.0.1 lo 0 mac 1 index 1",
                                    "tva72 10.72.1.5/255.255.0.0 gw 10.72.0.1 lo 0 mac 1 index 1"}));

        TVector<CString> missing;
        // Spaces around the names are ignored. One name can bring several entries: tva72 gives
        // two, one per address. The down tvb72 is reported missing just like a name that does not
        // exist.
        const TVector<SHostInterface> chosen = selectInterfaces(" tva72 , tvb72,nosuch", &missing);
        QCOMPARE(int(chosen.size()), 2);
        QCOMPARE(missing, (TVector<CString>{"tvb72", "nosuch"}));
    }

    void discoveryKeepsOnlyGoodAnswers()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        ScriptedPeer peer;
        QVERIFY(peer.start());
        GigEVision::setDiscoveryTimeout(200);
        QVERIFY(GigEVision::setInterfaces("lo"));
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        m.mode = eDiscoveryStandard;
        QVERIFY(CSystem::getInstance().discoveryEx(cams, m));
        // The peer sends four faulty answers before the good one: a payload too short, a length
        // beyond the packet, another request's id and a packet of three bytes. Exactly one camera
        // shows that they neither got in nor ended the pass.
        QCOMPARE(int(cams.size()), 1);
        // The key is built from the MAC address, 02:00:00:00:00:01 without its colons.
        QCOMPARE(QByteArray(cams[0]->getKey()), QByteArray("GEV:020000000001"));
        QCOMPARE(QByteArray(cams[0]->getModelName()), QByteArray("Probe"));
        QCOMPARE(QByteArray(cams[0]->getVendorName()), QByteArray("Mak?r"));
        GigEVision::setInterfaces("");
    }

    // One address answering for four devices, two of them with one MAC address and two with
    // none (one serial number each): four cameras, each key naming the same device pass after
    // pass, whatever order the answers come in; a repeated answer is one camera.
    void oneAddressAnsweringForSeveralDevices()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        static const uint8_t shared[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x78};
        static const uint8_t none[6] = {};
        ScriptedPeer peer;
        // Runs on the peer's thread, so it is set before start(). The two address arrays are
        // static, which lets the lambda use them without capturing. Odd passes send the answers in
        // reverse, so a key that depended on the order of arrival would move to another device.
        peer.answers = [](uint16_t id, int pass) {
            TVector<Bytes> a{namedAck(id, "G1", "good", shared), namedAck(id, "E1", "evil", shared),
                             namedAck(id, "Z1", "zed", none), namedAck(id, "Z2", "zed2", none)};
            if (pass % 2)
                std::reverse(a.begin(), a.end());
            a.push_back(a.front()); // the same device answering twice
            return a;
        };
        QVERIFY(peer.start());
        GigEVision::setDiscoveryTimeout(150);
        QVERIFY(GigEVision::setInterfaces("lo"));
        QMap<QString, QString> serialOfKey;
        // Four passes give each order twice. Every pass sends five answers, one of them a repeat,
        // and must list four cameras.
        for (int pass = 0; pass < 4; ++pass) {
            TVector<ICameraPtr> cams;
            _DiscoveryModeInfo m{};
            m.mode = eDiscoveryStandard;
            QVERIFY(CSystem::getInstance().discoveryEx(cams, m));
            QCOMPARE(int(cams.size()), 4);
            for (const ICameraPtr& c : cams) {
                const QString key = QString::fromLatin1(c->getKey());
                const QString serial = QString::fromLatin1(c->getSerialNumber());
                // What a row shows comes from the camera the key leads to.
                CInternalCameraPtr internal = CInternalSystem::getInstance().getCameraPtr(c->getKey());
                QVERIFY(internal);
                CString text;
                QVERIFY(CInternalGigECameraInfo(internal).getSerialNum(text));
                QCOMPARE(QString::fromStdString(text), serial);
                const QMap<QString, QString> names{{"G1", "good"}, {"E1", "evil"}, {"Z1", "zed"}, {"Z2", "zed2"}};
                QCOMPARE(QString::fromLatin1(internal->getName()), names.value(serial));
                QVERIFY(CInternalGigECameraInfo(internal).getMacAddress(text));
                QCOMPARE(QString::fromStdString(text), QString::fromLatin1(c->getMacAddress()));
                if (serialOfKey.contains(key))
                    QCOMPARE(serial, serialOfKey.value(key)); // a key never moves to another device
                serialOfKey.insert(key, serial);
            }
        }
        // Counted over all passes: a fifth entry would mean that some device had been given a new
        // key in a later pass.
        QCOMPARE(serialOfKey.size(), 4);
        QVERIFY(serialOfKey.key("G1") != serialOfKey.key("E1"));
        // Only the beginning of a key is fixed here. G1 and E1 share one MAC address, so their
        // keys begin alike and must differ after that; Z1 and Z2 have none and are keyed by serial
        // number.
        for (const QString& key : serialOfKey.keys())
            QVERIFY2(key.startsWith(serialOfKey.value(key).startsWith('Z') ? "GEV:SN-" : "GEV:020000000078"), qPrintable(key));
        GigEVision::setInterfaces("");
    }

    // Addresses a discovery answer may not claim, by where it came from.
    void discoveryAddresses_data()
    {
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("loopbackInterface");
        // Holds a part of the expected message; an empty entry means that the address is accepted.
        QTest::addColumn<QString>("fault");
        QTest::newRow("own address") << "192.168.3.7" << "192.168.3.7" << false << "";
        QTest::newRow("loopback on loopback") << "127.0.0.1" << "127.0.0.1" << true << "";
        QTest::newRow("zero") << "0.0.0.0" << "192.168.3.7" << false << "0.0.0.0";
        QTest::newRow("broadcast") << "255.255.255.255" << "192.168.3.7" << false << "broadcast";
        QTest::newRow("multicast") << "224.0.0.251" << "192.168.3.7" << false << "multicast";
        // Claims and sends from the same addresses as the "loopback on loopback" row; only the
        // kind of interface makes it a fault.
        QTest::newRow("loopback on a network interface") << "127.0.0.1" << "127.0.0.1" << false << "loopback";
        QTest::newRow("not the sender's") << "192.168.3.8" << "192.168.3.7" << false << "sent from 192.168.3.7";
    }
    void discoveryAddresses()
    {
        QFETCH(QString, claimed);
        QFETCH(QString, from);
        QFETCH(bool, loopbackInterface);
        QFETCH(QString, fault);
        uint32_t c = 0, f = 0;
        QVERIFY(parseIp(claimed.toStdString(), c) && parseIp(from.toStdString(), f));
        const QString text = QString::fromStdString(discoveryAddressFault(c, f, loopbackInterface));
        // Needed beside the check below, because every text contains the empty string: a fault
        // reported for a good address would pass there.
        QCOMPARE(text.isEmpty(), fault.isEmpty());
        QVERIFY2(text.contains(fault), qPrintable(text));
    }

    // The same answers through a discovery pass: dropped, the pass itself goes on. So are
    // answers with a MAC address no single device owns (broadcast, group); all zeros is
    // listed, keyed by the serial number.
    void discoveryDropsAddressesNoDeviceOwns_data()
    {
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("key"); // empty: not listed
        const QString own = QStringLiteral("02:00:00:00:00:01");
        QTest::newRow("its own") << "127.0.0.1" << own << "GEV:020000000001";
        QTest::newRow("zero") << "0.0.0.0" << own << "";
        QTest::newRow("broadcast") << "255.255.255.255" << own << "";
        QTest::newRow("another host's") << "127.0.0.9" << own << "";
        QTest::newRow("MAC all zero") << "127.0.0.1" << "00:00:00:00:00:00" << "GEV:SN-P1";
        QTest::newRow("MAC broadcast") << "127.0.0.1" << "FF:FF:FF:FF:FF:FF" << "";
        // The lowest bit of the first byte marks a group address: it is set in 01 and clear in the
        // 02 of the peer's usual address.
        QTest::newRow("MAC group") << "127.0.0.1" << "01:00:5E:00:00:01" << "";
    }
    void discoveryDropsAddressesNoDeviceOwns()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        QFETCH(QString, claimed);
        QFETCH(QString, mac);
        QFETCH(QString, key);
        ScriptedPeer peer;
        uint32_t ip = 0;
        QVERIFY(parseIp(claimed.toStdString(), ip));
        peer.claimedIp = ip;
        // Written straight into the peer's plain array, which its thread reads without a lock, so
        // this has to come before start().
        QVERIFY(parseMac(mac.toStdString(), peer.mac));
        QVERIFY(peer.start());
        GigEVision::setDiscoveryTimeout(150);
        QVERIFY(GigEVision::setInterfaces("lo"));
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        m.mode = eDiscoveryStandard;
        QVERIFY(CSystem::getInstance().discoveryEx(cams, m));
        QCOMPARE(int(cams.size()), key.isEmpty() ? 0 : 1);
        if (!key.isEmpty())
            QCOMPARE(QString::fromLatin1(cams[0]->getKey()), key);
        GigEVision::setInterfaces("");
    }

    // Force IP goes by broadcast to the MAC address the device reported: one no single
    // device owns is refused before anything is sent.
    void forceIpNeedsADeviceMac_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::newRow("all zero") << "00:00:00:00:00:00"; // broadcast and group ones are not even listed
    }
    void forceIpNeedsADeviceMac()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        QFETCH(QString, mac);
        ScriptedPeer peer;
        QVERIFY(parseMac(mac.toStdString(), peer.mac));
        QVERIFY(peer.start());
        GigEVision::setDiscoveryTimeout(150);
        QVERIFY(GigEVision::setInterfaces("lo"));
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        QVERIFY(CSystem::getInstance().discoveryEx(cams, m));
        QCOMPARE(int(cams.size()), 1);
        CInternalCameraPtr camera = cams[0]->getInternalCamera();
        camera->setAnswerTimeout(200);
        // Address and mask are valid, so the all-zero MAC address is the only ground for refusal,
        // and the error must be "not supported" rather than a bad argument.
        QVERIFY(!camera->forceIpAddress("127.0.0.5", "255.0.0.0", "0.0.0.0"));
        QCOMPARE(Corvan::Infra::getLastError().code, int(eErrNotSupported));
        const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
        QVERIFY2(why.contains(mac, Qt::CaseInsensitive), qPrintable(why));
        // A command sent by mistake needs time to reach the peer's thread; counting at once could
        // miss it.
        QTest::qWait(100);
        QCOMPARE(peer.forceIpSeen.load(), 0);
        GigEVision::setInterfaces("");
    }

    void forceIp_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("accepted");
        // The expected error is compared only when the call fails, so the 0 of the accepted row is
        // never looked at. "sent" tells whether the command may reach the device: bad arguments
        // must be refused before anything goes out.
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("accepted") << int(ScriptedPeer::ForceIp::Accept) << "127.0.0.5" << "255.0.0.0" << true << 0 << true;
        QTest::newRow("refused by the device") << int(ScriptedPeer::ForceIp::Refuse) << "127.0.0.6" << "255.0.0.0" << false << int(eErrRefused) << true;
        QTest::newRow("no answer") << int(ScriptedPeer::ForceIp::Silent) << "127.0.0.7" << "255.0.0.0" << false << int(eErrTimeout) << true;
        QTest::newRow("mask with a hole") << int(ScriptedPeer::ForceIp::Accept) << "127.0.0.8" << "255.0.255.0" << false << int(eErrInvalidArg) << false;
        QTest::newRow("multicast address") << int(ScriptedPeer::ForceIp::Accept) << "224.0.0.1" << "255.0.0.0" << false << int(eErrInvalidArg) << false;
        QTest::newRow("network address") << int(ScriptedPeer::ForceIp::Accept) << "10.0.0.0" << "255.0.0.0" << false << int(eErrInvalidArg) << false;
        QTest::newRow("not an address") << int(ScriptedPeer::ForceIp::Accept) << "10.0.0.300" << "255.0.0.0" << false << int(eErrInvalidArg) << false;
    }
    void forceIp()
    {
        GIGE_SKIP_OUTSIDE_NAMESPACE();
        QFETCH(int, mode);
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(bool, accepted);
        QFETCH(int, error);
        QFETCH(bool, sent);
        ScriptedPeer peer;
        QVERIFY(peer.start());
        // May be set after start() because it is atomic, and the peer's thread looks at it only
        // when a force-IP command arrives.
        peer.forceIp = ScriptedPeer::ForceIp(mode);
        GigEVision::setDiscoveryTimeout(200);
        QVERIFY(GigEVision::setInterfaces("lo"));
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        QVERIFY(CSystem::getInstance().discoveryEx(cams, m));
        QCOMPARE(int(cams.size()), 1);
        CInternalCameraPtr camera = cams[0]->getInternalCamera();
        camera->setAnswerTimeout(300);
        const bool ok = camera->forceIpAddress(ip.toLatin1().constData(), mask.toLatin1().constData(), "0.0.0.0");
        QCOMPARE(ok, accepted);
        if (!ok)
            QCOMPARE(Corvan::Infra::getLastError().code, error);
        if (!ok && mode == int(ScriptedPeer::ForceIp::Silent)) {
            const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
            // The message must name the time waited, the 300 ms set on this camera above, not the
            // discovery timeout of 200 ms.
            QVERIFY2(why.contains("did not answer the force-IP command") && why.contains("300 ms"), qPrintable(why));
        }
        // The peer counts a command before deciding whether to answer, so the silent row counts
        // too. Exactly one is expected, so a command sent twice would fail the row.
        QCOMPARE(peer.forceIpSeen.load() == 1, sent);
        CString now;
        QVERIFY(CInternalGigECameraInfo(camera).getIpAddress(now));
        // On success the address is checked at both ends: the one the peer read from the packet
        // and the one the camera's information now gives. After a refusal or a timeout, that
        // information must not show the address asked for.
        if (accepted) {
            QCOMPARE(QString::fromStdString(ipText(peer.forcedIp)), ip);
            QCOMPARE(QString::fromStdString(now), ip);
        } else {
            QVERIFY(QString::fromStdString(now) != ip);
        }
        GigEVision::setInterfaces("");
    }
};

// The test class is declared in this .cpp file, so the .moc include after this line has to stay:
// without it the class's meta-object code is not compiled in and linking fails.
GIGE_TEST_MAIN(QCoreApplication, TestGigEGvcp)
#include "tst_gige_gvcp.moc"
