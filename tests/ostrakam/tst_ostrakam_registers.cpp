/*
 * Exercises the register, memory and block-transfer interface of simulated cameras from the host
 * side. A fresh simulator with three cameras is built before each test, and the tests then drive
 * it through Host objects, which wrap a CInternalAssistant and a chunk size. Single registers and
 * memory fields are checked first, then whole blocks read and written in chunks, and finally
 * injected faults, missing register access and disconnection. The simulator objects stay at hand
 * so that a test can compare what the host sent with what the device holds.
 */
#include "SimFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstring>

using namespace simtest;

// The Sim pointers are the device end and the Host values the client end of the same cameras: sim
// with host, simUsb with usb, simLegacy with legacy. Tests set faults and inspect state on the
// first and do their transfers through the second.
class TestRegisters : public QObject {
    Q_OBJECT

    Sim::CSimulatedCameraPtr sim, simUsb, simLegacy;
    Host host, usb, legacy;

    // Connects before asking for the assistant. If discovery or connection fails, h.a stays empty
    // and the Host is still returned, so the caller has to check it, as init does.
    static Host hostFor(const char* key, uint32_t chunk)
    {
        ICameraPtr cam = discoverByKey(key);
        Host h;
        if (cam && cam->connect(eAccessControl))
            h.a = CInternalAssistant::getInstance(cam->getInternalCamera());
        // Block transfers are cut into pieces of this size; init gives 512 to the GigE cameras and
        // 492 to the USB one, so both splits get tested.
        h.chunk = chunk;
        return h;
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so register
    // values, written blocks and faults do not carry over from one row to the next.
    void init()
    {
        // Has to precede the addCamera calls, so that R1 to R3 are added to an emptied simulator.
        resetSimulator();
        sim = addCamera("R1", "SimReader-G3.json", eInterfaceGigE, "127.0.22.1");
        simUsb = addCamera("R2", "SimReader-G3.json", eInterfaceUsb);
        simLegacy = addCamera("R3", "SimReader-G1.json", eInterfaceGigE, "127.0.22.3");
        QVERIFY(sim && simUsb && simLegacy);
        host = hostFor("R1", 512);
        usb = hostFor("R2", 492);
        legacy = hostFor("R3", 512);
        // A failed check in init makes Qt Test skip the test function itself, so the tests can use
        // host.a without testing it again.
        QVERIFY(host.a && usb.a && legacy.a);
    }

    // Pins the checksum variant with the customary nine-digit check text. The common zlib CRC-32
    // gives 0xCBF43926 for it, not 0x2DFD2D88, so a stock routine cannot simply replace
    // Sim::crc32. Empty input with a null pointer must give 0.
    void crc()
    {
        const char* text = "123456789";
        QCOMPARE(Sim::crc32(reinterpret_cast<const uint8_t*>(text), 9), 0x2DFD2D88u);
        QCOMPARE(Sim::crc32(nullptr, 0), 0u);
    }

    // A register value travels in an 8-byte buffer: the 32-bit word comes first in big-endian
    // order, followed by four zero bytes. The value 1 therefore becomes 00 00 00 01 00 00 00 00,
    // and fromRegBuffer undoes this.
    void registerBufferByteOrder()
    {
        const uint64_t buf = toRegBuffer(1);
        uint8_t b[8];
        std::memcpy(b, &buf, 8);
        const uint8_t expected[8] = {0, 0, 0, 1, 0, 0, 0, 0};
        QVERIFY(std::memcmp(b, expected, 8) == 0);
        QCOMPARE(fromRegBuffer(toRegBuffer(0xE0001234u)), 0xE0001234u);
        // A sign-extended word, as a device layer widens it, reads the same.
        uint64_t widened = uint64_t(int64_t(int32_t(__builtin_bswap32(0x80000002u))));
        QCOMPARE(fromRegBuffer(widened), 0x80000002u);
        // The same conversion is then tried end to end: a 1 written through the device has to come
        // back as 1, not as its byte-swapped form 0x01000000.
        QVERIFY(host.writeReg(Sim::kRegParamInvalid, 1));
        uint32_t v = 0;
        QVERIFY(host.readReg(Sim::kRegParamInvalid, v));
        QCOMPARE(v, 1u);
    }

    void registerBounds_data()
    {
        // The row operator takes the type from each value, and it has to match the column type
        // exactly, hence the qulonglong casts on plain literals.
        QTest::addColumn<qulonglong>("address");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<bool>("writeOk");
        QTest::newRow("unknown") << qulonglong(0x12345678) << false << false;
        QTest::newRow("unaligned") << qulonglong(0xE0000002) << false << false;
        QTest::newRow("reason read-only") << qulonglong(0xE0001000) << true << false;
        QTest::newRow("completion read-only") << qulonglong(0x4E05DA24) << true << false;
        QTest::newRow("message channel") << qulonglong(0xB00) << true << true;
        // Masking the low two bits turns 0xCCEDDD93 into 0xCCEDDD90. The guard register answers
        // only at its exact odd address, so neither the aligned word nor the neighbour 0xCCEDDD91
        // may reach it.
        QTest::newRow("word below transfer guard") << qulonglong(0xCCEDDD93 & ~3ull) << false << false;
        QTest::newRow("transfer guard, unaligned") << qulonglong(0xCCEDDD93) << true << true;
        QTest::newRow("other unaligned beside it") << qulonglong(0xCCEDDD91) << false << false;
        // Needs all 64 bits; an implementation that cut addresses to 32 bits would look up
        // 0xFFFFFFF0 instead.
        QTest::newRow("huge address") << qulonglong(0xFFFFFFFFFFFFFFF0ull) << false << false;
    }
    void registerBounds()
    {
        QFETCH(qulonglong, address);
        QFETCH(bool, readOk);
        QFETCH(bool, writeOk);
        uint32_t v = 0;
        // Reading and writing are judged separately because a read-only register accepts the first
        // and refuses the second. The written value is 0, which the message channel row also
        // accepts.
        QCOMPARE(host.readReg(address, v), readOk);
        QCOMPARE(host.writeReg(address, 0), writeOk);
        uint64_t buf = 0;
        // Goes to host.a directly, because there the buffer length is an argument. Both a shorter
        // length, 4, and a longer one, 16, must be refused at an address that is otherwise
        // readable and writable.
        QVERIFY(!host.a->readReg(0xB00, buf, 4)); // the buffer is always 8 bytes
        QVERIFY(!host.a->writeReg(0xB00, buf, 16));
    }

    void messageChannelTakesZeroOrOne()
    {
        QVERIFY(host.writeReg(0xB00, 1));
        QVERIFY(sim->messageChannelOpen());
        // Sent while the channel is open. After this refusal a 0 must still be accepted and close
        // the channel.
        QVERIFY(!host.writeReg(0xB00, 7));
        QVERIFY(host.writeReg(0xB00, 0));
        QVERIFY(!sim->messageChannelOpen());
    }

    void memoryBounds()
    {
        // Large enough for the biggest length tried below, so even a wrongly accepted 1100-byte
        // read would stay inside the array. The zero fill also ends the text that is compared as a
        // C string after the 32-byte read.
        uint8_t buf[1100] = {};
        uint32_t len = 32;
        QVERIFY(host.a->readMemory(Sim::kMemIdentification, buf, len));
        QCOMPARE(len, 32u);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf)), QByteArray("SRG3-CR")); // the model's text from its description
        // The identification field is 32 bytes long, so 33 is the smallest length that runs past
        // it.
        len = 33;
        QVERIFY(!host.a->readMemory(Sim::kMemIdentification, buf, len)); // past the field
        len = 0;
        QVERIFY(!host.a->readMemory(Sim::kMemConfigStatus, buf, len));
        len = 1100;
        QVERIFY(!host.a->readMemory(Sim::kMemBlockWindow, buf, len)); // chunk too big
        len = 16;
        QVERIFY(!host.a->readMemory(0x10, buf, len));
        QVERIFY(!host.a->readMemory(Sim::kMemConfigStatus, nullptr, len));
        // The identification field can be read but not written; the length of 16 is within the
        // field, so the refusal comes from the access rule.
        QVERIFY(!host.a->writeMemory(Sim::kMemIdentification, buf, 16));
        QVERIFY(!host.a->writeMemory(Sim::kMemConfigStatus, buf, 1100));
        QVERIFY(!host.a->writeMemory(Sim::kMemBlockWindow, buf, 16)); // no block write announced
    }

    void configurationStatus()
    {
        uint8_t field[32] = {};
        uint32_t len = 32;
        QVERIFY(host.a->readMemory(Sim::kMemConfigStatus, field, len));
        QVERIFY(std::memcmp(field, "OK---", 5) == 0);
        // The 27 bytes after the text are zero. The later comparison covers all 32, so the device
        // has to store the padding as well as the five visible characters.
        uint8_t ng[32] = {'N', 'G', '-', '-', '-'};
        QVERIFY(host.a->writeMemory(Sim::kMemConfigStatus, ng, 32));
        // Set again so that the second read does not depend on what the first call left in len.
        len = 32;
        QVERIFY(host.a->readMemory(Sim::kMemConfigStatus, field, len));
        QVERIFY(std::memcmp(field, ng, 32) == 0);
    }

    void readBlocks_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("useUsb");
        QTest::newRow("language GigE") << uint(0x10001) << false;
        QTest::newRow("language USB") << uint(0x10001) << true;
        QTest::newRow("parameter table") << uint(0x40001) << false;
        QTest::newRow("LED package") << uint(0x50001) << false;
        QTest::newRow("multi-config") << uint(0x70001) << true;
        QTest::newRow("run-log table") << uint(0x80001) << false;
    }
    // Reads one block of each type and checks a few entries that show the right document arrived.
    // Some rows use the USB host, so the smaller chunk size is covered too.
    void readBlocks()
    {
        QFETCH(uint, type);
        QFETCH(bool, useUsb);
        Host& h = useUsb ? usb : host;
        TVector<uint8_t> data;
        QCOMPARE(h.readBlock(type, data), 0);
        QVERIFY(data.size() > 100);
        const QByteArray bytes = qbytes(data);
        switch (type) {
        case 0x10001: {
            const QJsonObject o = QJsonDocument::fromJson(bytes).object();
            const QJsonObject e = o.value("Feature:ExposureTime").toObject();
            QCOMPARE(e.value("Eng").toString(), QString("Exposure Time"));
            QCOMPARE(e.value("Name").toString(), QString::fromUtf8("曝光时间"));
            QVERIFY(o.contains("EnumEntry:TriggerType/PhaseMode"));
            QVERIFY(o.contains("Feature:CmdTriggerString"));
            break;
        }
        case 0x40001: {
            // Takes the text strictly between the first opening and the first closing brace. For
            // "{ab}" the indexes are 0 and 3, so mid(1, 2) yields "ab".
            const QByteArray inner = bytes.mid(bytes.indexOf('{') + 1, bytes.indexOf('}') - bytes.indexOf('{') - 1);
            // Compares whole lines after splitting at the newline, so a carriage return or
            // trailing blank on the line would make this fail.
            QVERIFY(inner.split('\n').contains("A01:ExposureTime"));
            QVERIFY(inner.split('\n').contains("M02:LightBrightness"));
            break;
        }
        case 0x50001:
            // These four bytes open a ZIP archive. Entry names are stored uncompressed there,
            // which is why light.json can be searched for in the raw bytes.
            QVERIFY(bytes.startsWith("PK\x03\x04"));
            QVERIFY(bytes.contains("light.json"));
            break;
        case 0x70001: {
            const QJsonObject o = QJsonDocument::fromJson(bytes).object();
            QCOMPARE(o.value("SwitchCfgManage").toObject().value("cfgName").toObject().value("value").toArray().size(), 8);
            QCOMPARE(o.value("SwitchCfgManage").toObject().value("currCfgId").toObject().value("value").toInt(), 0);
            QCOMPARE(o.value("SwitchCfgParam").toObject().value("Exposure").toObject().value("ExposureTime").toObject().value("type").toString(), QString("Float"));
            QCOMPARE(o.value("SwitchCfgParam").toObject().value("Trigger").toObject().value("TriggerType").toObject().value("type").toString(), QString("Enumeration"));
            break;
        }
        case 0x80001: {
            const QJsonObject o = QJsonDocument::fromJson(bytes).object();
            QCOMPARE(o.value("RunMode").toObject().value("EnumList").toObject().value("Config").toObject().value("Value").toInt(), 1);
            break;
        }
        }
        // The read ends with status 0 written by the host.
        uint32_t status = 9;
        QVERIFY(h.readReg(Sim::kRegBlockStatus, status));
        QCOMPARE(status, 0u);
    }

    void absentBlocksHaveLengthZero()
    {
        // Filled beforehand to prove that a block of length zero empties the caller's vector as
        // well as returning 0; stale bytes would otherwise look like block content.
        TVector<uint8_t> data{1, 2, 3};
        QCOMPARE(legacy.readBlock(0x70001, data), 0); // legacy firmware has no multi-config document
        QVERIFY(data.empty());
        QCOMPARE(legacy.readBlock(0x50001, data), 0);
        QVERIFY(data.empty());
    }

    // Selecting a type does not start a transfer that has to be finished. After one unused
    // selection and one refused selection, a complete read must still succeed.
    void typeWriteAloneIsHarmless()
    {
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x40001));
        QVERIFY(!host.writeReg(Sim::kRegBlockType, 0x12345)); // unknown type
        TVector<uint8_t> data;
        QCOMPARE(host.readBlock(0x40001, data), 0);
    }

    // Status 3 is the device's refusal after a completed transfer. Apart from the "bad crc" row
    // the checksum is right, so those refusals depend on the content: unparsable text, an unknown
    // name, an unconfigured slot, a value out of range or no bytes at all.
    void multiConfigChangeRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("corruptCrc");
        QTest::addColumn<int>("status");
        QTest::newRow("change") << QByteArray("{\n    \"GroupID\": \"0\",\n    \"ParamName\": \"ExposureTime\",\n    \"value\": \"5\"\n}\n") << false << 0;
        QTest::newRow("float text") << QByteArray("{\n    \"GroupID\": \"0\",\n    \"ParamName\": \"GainRaw\",\n    \"value\": \"1.75\"\n}\n") << false << 0;
        QTest::newRow("bad crc") << QByteArray("{\"GroupID\":\"0\",\"ParamName\":\"ExposureTime\",\"value\":\"5\"}") << true << 3;
        QTest::newRow("not JSON") << QByteArray("GroupID=0") << false << 3;
        QTest::newRow("unknown param") << QByteArray("{\"GroupID\":\"0\",\"ParamName\":\"Nope\",\"value\":\"5\"}") << false << 3;
        QTest::newRow("slot not configured") << QByteArray("{\"GroupID\":\"6\",\"ParamName\":\"ExposureTime\",\"value\":\"5\"}") << false << 3;
        QTest::newRow("out of range") << QByteArray("{\"GroupID\":\"0\",\"ParamName\":\"ExposureTime\",\"value\":\"1e9\"}") << false << 3;
        QTest::newRow("empty") << QByteArray() << false << 3;
    }
    void multiConfigChangeRoundTrip()
    {
        QFETCH(QByteArray, doc);
        QFETCH(bool, corruptCrc);
        QFETCH(int, status);
        // Each document goes to both cameras, so acceptance and refusal must not depend on the
        // chunk size.
        for (Host* h : {&host, &usb}) {
            const TVector<uint8_t> data = bytes(doc);
            uint32_t crc = Sim::crc32(data.data(), data.size());
            // Flipping one bit is enough to guarantee a checksum different from the correct one.
            if (corruptCrc)
                crc ^= 1;
            QCOMPARE(h->writeBlock(0x70002, data, crc), status);
        }
        // Follows an accepted change through three places on R1: the raw bytes received, the
        // multi-config document read back, and the feature's current value.
        if (status == 0) {
            QCOMPARE(qbytes(sim->lastWrittenBlock(0x70002)), doc);
            TVector<uint8_t> back;
            QCOMPARE(host.readBlock(0x70001, back), 0);
            const QJsonObject o = QJsonDocument::fromJson(qbytes(back)).object();
            const QJsonObject groups = o.value("SwitchCfgParam").toObject();
            const QJsonObject change = QJsonDocument::fromJson(doc).object();
            const QString param = change.value("ParamName").toString();
            const QString group = param == "ExposureTime" ? "Exposure" : "Exposure";
            QCOMPARE(groups.value(group).toObject().value(param).toObject().value("value").toArray().at(0).toDouble(),
                     change.value("value").toString().toDouble());
            CString now;
            QVERIFY(sim->valueText(param.toStdString(), now));
            QCOMPARE(QString::fromStdString(now).toDouble(), change.value("value").toString().toDouble());
        }
    }

    void chunkPaddingIsNotPartOfTheBlock()
    {
        // 530 bytes: GigE sends 512 + 20 (18 + 2 zeros); USB 492 + 40 (38 + 2 zeros).
        QByteArray doc = "{\"GroupID\":\"0\",\"ParamName\":\"ExposureTime\",\"value\":\"6\",\"pad\":\"";
        // The opening text is 61 bytes and the closing quote and brace take 2, so 467 filler
        // characters bring the document to 530.
        doc += QByteArray(530 - doc.size() - 2, 'x') + "\"}";
        QCOMPARE(doc.size(), 530);
        for (Host* h : {&host, &usb}) {
            const TVector<uint8_t> data = bytes(doc);
            // The checksum covers the 530 document bytes and not the two padding zeros, so the
            // device has to stop at the announced length before comparing.
            QCOMPARE(h->writeBlock(0x70002, data, Sim::crc32(data.data(), data.size())), 0);
        }
        // Would be 532 if the padding of the last USB chunk were kept.
        QCOMPARE(simUsb->lastWrittenBlock(0x70002).size(), std::size_t(530));
    }

    void writeToReadOnlyBlockFails()
    {
        const TVector<uint8_t> data = bytes("hello");
        // The checksum is correct, so the 3 is due to the block type. The refusal arrives as a
        // device status, not as the -1 that a refused register or memory access gives.
        QCOMPARE(host.writeBlock(0x10001, data, Sim::crc32(data.data(), data.size())), 3);
    }

    // A log transfer has three steps in fixed order: select the log type, then choose either the
    // list (FileList 0) or one file (its name in the file name field), then read the block. The
    // type is written anew before every choice.
    void logFiles()
    {
        // List: type, FileList 0, read without CRC comparison.
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x30001));
        QVERIFY(host.writeReg(Sim::kRegFileList, 0));
        TVector<uint8_t> list;
        QCOMPARE(host.readBlock(0x30001, list, false, false), 0);
        // A count line, then one record per file: creation time, length, name.
        const QList<QByteArray> lines = qbytes(list).split('\n');
        // One count line, two records and the empty piece after the final newline make four.
        // Splitting at the newline leaves the carriage return on each line, so the expected texts
        // end with it.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QByteArray("FileNum=2\r"));
        QVERIFY(QRegularExpression("^CreateTime=[1-9][0-9]*&FileLength=82&FileName=CodeLog_20261213.txt\r$")
                    .match(QString::fromUtf8(lines.at(2))).hasMatch());
        QVERIFY(lines.at(1).endsWith("&FileName=CodeLog_20261212.txt\r"));
        QVERIFY(lines.at(3).isEmpty());
        // One file by name.
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x30001));
        // The name sits at the start of a 128-byte field and the zeros after it mark its end; the
        // whole field is written each time.
        uint8_t field[128] = {};
        std::memcpy(field, "CodeLog_20261213.txt", 20);
        QVERIFY(host.a->writeMemory(Sim::kMemFileName, field, 128));
        TVector<uint8_t> file;
        QCOMPARE(host.readBlock(0x30001, file, false, false), 0);
        QVERIFY(qbytes(file).contains("TTS:11ms"));
        // Pictures
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x30002));
        QVERIFY(host.writeReg(Sim::kRegFileList, 0));
        QCOMPARE(host.readBlock(0x30002, list, false, false), 0);
        QVERIFY(qbytes(list).contains("NG_20261212_080002.bmp"));
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x30002));
        std::memset(field, 0, sizeof field);
        std::memcpy(field, "NG_20261212_080002.bmp", 22);
        QVERIFY(host.a->writeMemory(Sim::kMemFileName, field, 128));
        QCOMPARE(host.readBlock(0x30002, file, false, false), 0);
        QVERIFY(qbytes(file).startsWith("BM"));
        // Unknown name: empty file.
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x30001));
        // Needed because the new name is shorter than the last one. Without clearing, the 11 bytes
        // of "missing.txt" would be followed by the old tail and the field would read
        // "missing.txt_080002.bmp".
        std::memset(field, 0, sizeof field);
        std::memcpy(field, "missing.txt", 11);
        QVERIFY(host.a->writeMemory(Sim::kMemFileName, field, 128));
        QCOMPARE(host.readBlock(0x30001, file, false, false), 0);
        QVERIFY(file.empty());
        // FileList without a log type selected is refused.
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x40001));
        QVERIFY(!host.writeReg(Sim::kRegFileList, 0));
    }

    // Expected results of Host: reads give 1 for a refused register access, 2 for a refused memory
    // read, 3 for a checksum mismatch, 4 for an excessive length and 5 for a chunk of the wrong
    // size. Writes give -1 for a refused access, -2 when the device stays busy, and otherwise the
    // device status.
    void injectedFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("readResult");
        QTest::addColumn<int>("writeResult");
        QTest::newRow("refused register read") << int(Sim::EFault::RefuseRegisterRead) << 1 << -1;
        QTest::newRow("refused register write") << int(Sim::EFault::RefuseRegisterWrite) << 1 << -1;
        QTest::newRow("refused type write") << int(Sim::EFault::RefuseTypeWrite) << 1 << -1;
        // Writing a block needs no memory read, so this fault leaves writes at 0; the refused
        // memory write below is the mirror case.
        QTest::newRow("refused memory read") << int(Sim::EFault::RefuseMemoryRead) << 2 << 0;
        QTest::newRow("refused memory write") << int(Sim::EFault::RefuseMemoryWrite) << 0 << -1;
        QTest::newRow("status 3") << int(Sim::EFault::StatusFailed) << 0 << 3;
        QTest::newRow("stuck busy") << int(Sim::EFault::StatusStuckBusy) << 0 << -2;
        QTest::newRow("CRC mismatch") << int(Sim::EFault::CrcMismatch) << 3 << 0;
        QTest::newRow("length 0") << int(Sim::EFault::LengthZero) << 0 << 0;
        QTest::newRow("huge length") << int(Sim::EFault::HugeLength) << 4 << 0;
        QTest::newRow("empty chunk") << int(Sim::EFault::ShortChunk) << 5 << 0;
        QTest::newRow("long chunk") << int(Sim::EFault::LongChunk) << 5 << 0;
    }
    void injectedFaults()
    {
        QFETCH(int, fault);
        QFETCH(int, readResult);
        QFETCH(int, writeResult);
        // The fault stays active until it is cleared below, so the read and the write both run
        // under it.
        sim->setFault(Sim::EFault(fault), true);
        TVector<uint8_t> data;
        QCOMPARE(host.readBlock(0x40001, data), readResult);
        // Here the result 0 alone would look like a normal read; only the empty vector shows that
        // nothing was delivered.
        if (Sim::EFault(fault) == Sim::EFault::LengthZero)
            QVERIFY(data.empty());
        const TVector<uint8_t> doc = bytes("{\"GroupID\":\"0\",\"ParamName\":\"ExposureTime\",\"value\":\"5\"}");
        QCOMPARE(host.writeBlock(0x70002, doc, Sim::crc32(doc.data(), doc.size())), writeResult);
        sim->setFault(Sim::EFault(fault), false);
        // Nothing is lost: the next transfer works.
        QCOMPARE(host.readBlock(0x40001, data), 0);
        QVERIFY(!data.empty());
        QCOMPARE(host.writeBlock(0x70002, doc, Sim::crc32(doc.data(), doc.size())), 0);
    }

    void blockLengthBounds()
    {
        QVERIFY(host.writeReg(Sim::kRegBlockType, 0x70002));
        QVERIFY(!host.writeReg(Sim::kRegBlockLength, Sim::kMaxBlockLength + 1));
        // Accepted straight after the oversized length was refused, so that refusal does not end
        // the selected transfer.
        QVERIFY(host.writeReg(Sim::kRegBlockLength, 4));
        uint8_t big[64] = {'{', '}', 0, 0};
        QVERIFY(host.a->writeMemory(Sim::kMemBlockWindow, big, 64)); // surplus past the length is dropped
        uint32_t status = 0;
        QVERIFY(host.readReg(Sim::kRegBlockStatus, status));
        QCOMPARE(status, 3u); // CRC not written -> refused, never a crash
    }

    void noRegisterAccessObject()
    {
        sim->setFault(Sim::EFault::NoRegisterAccess, true);
        QVERIFY(!CInternalAssistant::getInstance(discoverByKey("R1")->getInternalCamera()));
        QVERIFY(!CInternalAssistant::getInstance(nullptr));
        // Built directly, without going through getInstance, which returns nothing for a null
        // camera. All four operations must then report failure without dereferencing the missing
        // camera.
        CInternalAssistant orphan(nullptr);
        uint64_t buf = 0;
        uint32_t len = 4;
        uint8_t mem[4] = {};
        QVERIFY(!orphan.readReg(0xB00, buf, 8));
        QVERIFY(!orphan.writeReg(0xB00, buf, 8));
        QVERIFY(!orphan.readMemory(Sim::kMemConfigStatus, mem, len));
        QVERIFY(!orphan.writeMemory(Sim::kMemConfigStatus, mem, 4));
        sim->setFault(Sim::EFault::NoRegisterAccess, false);
    }

    void disconnectedCameraRefusesRegisters()
    {
        // Disconnects through a camera pointer looked up again by key, while host.a dates from
        // init. An assistant obtained earlier must therefore stop working once its camera is
        // disconnected.
        QVERIFY(discoverByKey("R1")->disConnect());
        uint32_t v = 0;
        QVERIFY(!host.readReg(0xB00, v));
        QVERIFY(!host.writeReg(0xB00, 1));
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRegisters)
#include "tst_ostrakam_registers.moc"
