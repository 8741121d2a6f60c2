// Registers, device memory and the register block transfer against the simulated reader.
#include "RecordingDevice.h"
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"

#include <QtTest>

#include <cstring>
#include <thread>

using namespace simtest;

namespace {
// Copies into the vector type that readGeneralData fills, so a result and its expected block can
// be compared whole, size included.
std::vector<uint8_t> bytesOf(const QByteArray& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}
TVector<uint8_t> toTVector(const QByteArray& a)
{
    return TVector<uint8_t>(a.begin(), a.end());
}
// Byte i is (i * 7 + seed) & 0xFF: seed 1 gives 1, 8, 15 and so on. As 7 is odd, all 256 values
// occur before the sequence repeats, and two different seeds below 256 differ at each index, which
// lets a test tell two blocks apart.
QByteArray pattern(int n, int seed = 0)
{
    QByteArray a(n, 0);
    for (int i = 0; i < n; ++i)
        a[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return a;
}
// Matches a whole log line exactly, so the hex case and the missing leading zeros in the expected
// text matter.
bool logHas(const Sim::CSimulatedCameraPtr& sim, const CString& line)
{
    for (const CString& l : sim->writeLog())
        if (l == line)
            return true;
    return false;
}
} // namespace

class TestBlockTransfer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so calls recorded
    // by one row are cleared before the next.
    void init() { initSimulator(); RecordingBackend::instance()->clear(); }

    void crc32Vectors()
    {
        const char* digits = "123456789";
        // The common CRC-32 gives 0xCBF43926 for these nine digits. The device uses another
        // variant, so a stock routine with its default settings cannot replace calcCrc32.
        QCOMPARE(CCameraDevice::calcCrc32(reinterpret_cast<const uint8_t*>(digits), 9), 0x2DFD2D88u);
        QCOMPARE(CCameraDevice::calcCrc32(nullptr, 0), 0u);
        // Both ends must compute the same checksum over the same bytes; otherwise block reads
        // would end in the mismatch error 0x8000000D.
        const QByteArray data = pattern(1000, 3);
        QCOMPARE(CCameraDevice::calcCrc32(reinterpret_cast<const uint8_t*>(data.constData()), 1000),
                 Sim::crc32(reinterpret_cast<const uint8_t*>(data.constData()), 1000));
    }

    void registersAreBigEndianWords()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // Drops what attaching wrote, so the line looked up below must come from this writeReg.
        a.sim->clearWriteLog();
        QCOMPARE(device.writeReg(Sim::kRegParamInvalid, 1), 0);
        QVERIFY(logHas(a.sim, "reg 0xEFFFFA10=0x1"));
        uint32_t value = 0;
        QCOMPARE(device.readReg(Sim::kRegParamInvalid, value), 0);
        QCOMPARE(value, 1u);
        // Sets the value on the reader's side, without writeReg. A round trip alone would hide a
        // byte swap made in both directions; here a swapped read would give 0x01010100 instead of
        // 0x00010101.
        a.sim->setRegister(Sim::kRegWriteErrorReason, 0x10101);
        QCOMPARE(device.readReg(Sim::kRegWriteErrorReason, value), 0);
        QCOMPARE(value, 0x10101u);
        // The SDK buffer: most significant byte first in memory.
        const uint64_t buffer = toRegBuffer(1);
        uint8_t raw[8];
        // Looks at the bytes in memory instead of the integer's value, which makes the check
        // independent of the host's byte order. The word fills the first four bytes and the other
        // four stay zero.
        std::memcpy(raw, &buffer, 8);
        const uint8_t expected[8] = {0, 0, 0, 1, 0, 0, 0, 0};
        QVERIFY(std::memcmp(raw, expected, 8) == 0);
    }

    void registerErrors()
    {
        // With no camera attached, register, memory and block calls all return 0x80000004.
        CCameraDevice empty;
        // A marker value: it passes through the failed read here and the refused one further down,
        // and has to come out of both unchanged.
        uint32_t value = 77;
        QCOMPARE(empty.readReg(0xB00, value), int(0x80000004u));
        QCOMPARE(empty.writeReg(0xB00, 1), int(0x80000004u));
        uint8_t buf[4];
        QCOMPARE(empty.readMemoryNoOffset(Sim::kMemConfigStatus, buf, 4), int(0x80000004u));
        std::vector<uint8_t> out;
        QCOMPARE(empty.readGeneralData(0x80001, out), int(0x80000004u));

        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // One fault is active at a time and is cleared before the next is set, so each code can be
        // tied to its cause.
        a.sim->setFault(Sim::EFault::RefuseRegisterRead, true);
        QCOMPARE(device.readReg(0xB00, value), 1);
        QCOMPARE(value, 77u); // untouched on failure
        a.sim->setFault(Sim::EFault::RefuseRegisterRead, false);
        a.sim->setFault(Sim::EFault::RefuseRegisterWrite, true);
        QCOMPARE(device.writeReg(0xB00, 1), int(0x8000000Bu));
        a.sim->setFault(Sim::EFault::RefuseRegisterWrite, false);
        // A read reports plain 1 here just as for a refused read, while a write changes from
        // 0x8000000B to 0x80000000. Callers can tell the two cases apart on writes but not on
        // reads.
        a.sim->setFault(Sim::EFault::NoRegisterAccess, true);
        QCOMPARE(device.readReg(0xB00, value), 1);
        QCOMPARE(device.writeReg(0xB00, 1), int(0x80000000u));
        QCOMPARE(device.writeMemory(Sim::kMemConfigStatus, buf, 4), int(0x80000000u));
        a.sim->setFault(Sim::EFault::NoRegisterAccess, false);
        a.sim->setFault(Sim::EFault::RefuseMemoryRead, true);
        QCOMPARE(device.readMemoryNoOffset(Sim::kMemConfigStatus, buf, 4), int(0x8000000Cu));
        a.sim->setFault(Sim::EFault::RefuseMemoryRead, false);
        // A refused memory write shares 0x8000000B with a refused register write; a refused memory
        // read has its own code, 0x8000000C.
        a.sim->setFault(Sim::EFault::RefuseMemoryWrite, true);
        QCOMPARE(device.writeMemoryNoOffset(Sim::kMemConfigStatus, buf, 4), int(0x8000000Bu));
    }

    // A full chunk is 512 bytes on GigE and 492 on USB. The tail is filled up: 530 - 512 = 18 data
    // bytes go out as 20, 530 - 492 = 38 as 40, and 5 as 16. A tail that is already a full chunk
    // gets no fill, as in the 1024 row.
    void writeChunking_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("sent");     // lengths as sent
        QTest::addColumn<int>("lastData");        // data bytes in the last chunk
        QTest::newRow("gige 530") << false << 530 << QList<int>{512, 20} << 18;
        QTest::newRow("usb 530") << true << 530 << QList<int>{492, 40} << 38;
        QTest::newRow("gige 5") << false << 5 << QList<int>{16} << 5;
        QTest::newRow("gige 1024") << false << 1024 << QList<int>{512, 512} << 512;
        // Length zero succeeds without sending anything.
        QTest::newRow("usb 0") << true << 0 << QList<int>{} << 0;
    }
    void writeChunking()
    {
        QFETCH(bool, usb);
        QFETCH(int, length);
        QFETCH(QList<int>, sent);
        QFETCH(int, lastData);
        CCameraDevice device;
        Recorded r = attachRecorded(device, usb ? usbSpec() : gigeSpec());
        QVERIFY(r.camera);
        QCOMPARE(device.isUsbCamera(), usb);
        r.rec->swallowMemory = true;
        // Attaching may produce traffic of its own, so the list is emptied right before the write
        // whose calls are counted.
        r.rec->clearCalls();
        const QByteArray data = pattern(length, 1);
        QCOMPARE(device.writeMemoryNoOffset(0x1000, data.constData(), static_cast<uint32_t>(length)), 0);
        const auto calls = r.rec->calls();
        QCOMPARE(int(calls.size()), sent.size());
        int offset = 0;
        for (int i = 0; i < sent.size(); ++i) {
            QVERIFY(calls[i].write);
            QCOMPARE(calls[i].address, uint64_t(0x1000)); // one fixed address
            QCOMPARE(int(calls[i].length), sent[i]);
            // Just the last chunk can carry fill. For "gige 530" the first pass compares 512
            // bytes; the second compares 18 data bytes and then checks bytes 18 and 19 for zero.
            const int dataBytes = i + 1 == sent.size() ? lastData : sent[i];
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(calls[i].bytes.data()), dataBytes), data.mid(offset, dataBytes));
            for (int k = dataBytes; k < sent[i]; ++k)
                QCOMPARE(int(calls[i].bytes[k]), 0); // zero fill
            offset += dataBytes;
        }
        // The data parts must add up to the input length, so no byte was dropped between chunks.
        // In the empty row the loop does not run and 0 equals 0.
        QCOMPARE(offset, length);

        // writeMemory: 512-byte chunks at consecutive addresses on every camera.
        r.rec->clearCalls();
        const QByteArray big = pattern(1100);
        QCOMPARE(device.writeMemory(0x2000, big.constData(), 1100), 0);
        const auto wcalls = r.rec->calls();
        // 512 is 0x200, which gives the start addresses 0x2000, 0x2200 and 0x2400, with 1100 -
        // 1024 = 76 bytes left for the last chunk. The USB rows run this too, so the 492-byte
        // limit does not apply to writeMemory.
        QCOMPARE(int(wcalls.size()), 3);
        QCOMPARE(wcalls[0].address, uint64_t(0x2000));
        QCOMPARE(wcalls[1].address, uint64_t(0x2200));
        QCOMPARE(wcalls[2].address, uint64_t(0x2400));
        QCOMPARE(int(wcalls[2].length), 76);
    }

    // The same 1000 bytes split as 512 + 488 on GigE and 492 + 492 + 16 on USB.
    void readChunking_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("gige") << false << QList<int>{512, 488};
        QTest::newRow("usb") << true << QList<int>{492, 492, 16};
    }
    void readChunking()
    {
        QFETCH(bool, usb);
        QFETCH(QList<int>, asked);
        CCameraDevice device;
        Recorded r = attachRecorded(device, usb ? usbSpec() : gigeSpec());
        QVERIFY(r.camera);
        r.rec->swallowMemory = true;
        r.rec->clearCalls();
        std::vector<uint8_t> out(1000);
        QCOMPARE(device.readMemoryNoOffset(0x3000, out.data(), 1000), 0);
        const auto calls = r.rec->calls();
        QCOMPARE(int(calls.size()), asked.size());
        for (int i = 0; i < asked.size(); ++i) {
            // As with writing, the address stays put between chunks; the reader is expected to
            // move on by itself.
            QCOMPARE(calls[i].address, uint64_t(0x3000));
            QCOMPARE(int(calls[i].length), asked[i]);
        }
        // The expected values count on across chunk borders. On USB the second chunk lands at
        // index 492 and must start with 492 & 0xFF = 236, so a chunk stored at the wrong place in
        // the output breaks the sequence.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(int(out[i]), i & 0xFF);
    }

    void badChunksAreBounded()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // 700 bytes are more than one 512-byte GigE chunk, so the block cannot be fetched in a
        // single read.
        const QByteArray block = pattern(700, 5);
        a.sim->setBlock(Sim::kBlockRunLogTable, toTVector(block));
        // Longer than asked: never copies more than asked.
        a.sim->setFault(Sim::EFault::LongChunk, true);
        std::vector<uint8_t> out;
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), 0);
        QCOMPARE(out, bytesOf(block));
        a.sim->setFault(Sim::EFault::LongChunk, false);
        // Nothing delivered: an error, not an endless loop.
        a.sim->setFault(Sim::EFault::ShortChunk, true);
        // An empty delivery ends with the same code as a refused memory read. The long-chunk fault
        // is cleared first so that it cannot influence this result.
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), int(0x8000000Cu));
    }

    void blockReadAndWrite()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        const QByteArray block = pattern(1500, 9);
        a.sim->setBlock(Sim::kBlockLedInfo, toTVector(block));
        std::vector<uint8_t> out;
        // Emptied after the block is staged, so the last entry seen below comes from the read
        // itself.
        a.sim->clearWriteLog();
        QCOMPARE(device.readGeneralData(Sim::kBlockLedInfo, out), 0);
        QCOMPARE(out, bytesOf(block));
        const auto log = a.sim->writeLog();
        // Guards the call to back() on the next line, which is undefined on an empty container.
        QVERIFY(!log.empty());
        QVERIFY(QString::fromStdString(log.back()).toLower().startsWith("reg 0xe000000c=")); // status cleared last

        QByteArray led;
        device.getCameraLedInfo(led);
        QCOMPARE(led, block);

        // The text is 74 bytes long, not a multiple of four, so fill added to a last chunk must
        // not turn up in the block the reader ends up with.
        const QByteArray change("{\n    \"GroupID\": \"0\",\n    \"ParamName\": \"ExposureTime\",\n    \"value\": \"5\"\n}\n");
        QCOMPARE(device.writeGeneralData(Sim::kBlockMultiConfigChange, change.constData(), uint32_t(change.size())), 0);
        const TVector<uint8_t> written = a.sim->lastWrittenBlock(Sim::kBlockMultiConfigChange);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(written.data()), int(written.size())), change);
    }

    void blockReadEdgeCases()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // Starts with five bytes so that the empty result below proves the vector was cleared, not
        // merely left alone.
        std::vector<uint8_t> out(5, 1);
        // Length 0: empty result, status cleared.
        a.sim->setFault(Sim::EFault::LengthZero, true);
        a.sim->clearWriteLog();
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), 0);
        QVERIFY(out.empty());
        QVERIFY(QString::fromStdString(a.sim->writeLog().back()).toLower().startsWith("reg 0xe000000c=0"));
        a.sim->setFault(Sim::EFault::LengthZero, false);
        // CRC mismatch: error, status register left alone.
        a.sim->setFault(Sim::EFault::CrcMismatch, true);
        a.sim->clearWriteLog();
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), int(0x8000000Du));
        for (const CString& l : a.sim->writeLog())
            QVERIFY2(!QString::fromStdString(l).toLower().startsWith("reg 0xe000000c"), l.c_str());
        a.sim->setFault(Sim::EFault::CrcMismatch, false);
        // A hostile length is refused before anything is allocated.
        a.sim->setFault(Sim::EFault::HugeLength, true);
        // Three old bytes go in, and a size below 1024 afterwards shows that the announced length
        // was not used to size the vector.
        out.assign(3, 7);
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), int(0x8000000Cu));
        QVERIFY(out.size() < 1024);
        a.sim->setFault(Sim::EFault::HugeLength, false);
        // A refused type write ends the read: another block may be staged.
        a.sim->setFault(Sim::EFault::RefuseTypeWrite, true);
        a.sim->clearWriteLog();
        QCOMPARE(device.readGeneralData(Sim::kBlockRunLogTable, out), int(0x8000000Bu));
        for (const CString& l : a.sim->writeLog())
            QVERIFY2(!QString::fromStdString(l).toLower().startsWith("reg 0xe000000c"), l.c_str());
    }

    // Status 0 and 2 both count as success and 3 fails at once. Status 1 means keep asking, which
    // ends in 0x80000003 when the time is up.
    void blockWriteStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("result");
        QTest::newRow("0 done") << 0 << 0;
        QTest::newRow("2 done") << 2 << 0;
        QTest::newRow("3 failed") << 3 << int(0x8000000Bu);
        QTest::newRow("1 busy") << 1 << int(0x80000003u);
    }
    void blockWriteStatus()
    {
        QFETCH(int, status);
        QFETCH(int, result);
        CCameraDevice device;
        Recorded r = attachRecorded(device, gigeSpec());
        QVERIFY(r.camera);
        // Time moves on only when the sleep callback is called, so the ten-second timeout runs
        // without a real wait. The non-zero start shows that the limit is measured from the
        // beginning of the transfer: 1000 + 40 * 250 = 11000.
        int64_t now = 1000;
        int sleeps = 0;
        device.setBlockClock([&now] { return now; }, [&now, &sleeps](int ms) {
            QCOMPARE(ms, 250);
            now += ms;
            ++sleeps;
        });
        r.rec->statusOverride = status;
        // Reset after attaching, so the counter covers the status reads of this one write.
        r.rec->statusReads = 0;
        const QByteArray data = pattern(40);
        QCOMPARE(device.writeGeneralData(Sim::kBlockMultiConfigChange, data.constData(), 40), result);
        if (status == 1) {
            QCOMPARE(sleeps, 40); // 10 s in 250 ms polls
            // Each read is followed by one sleep, and the time limit is noticed before a 41st
            // read.
            QCOMPARE(r.rec->statusReads.load(), 40);
        } else {
            // A final status is recognised on the first read, before any sleep.
            QCOMPARE(sleeps, 0);
            QCOMPARE(r.rec->statusReads.load(), 1);
        }
    }

    void blockWriteFaults()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // A reported failure or a refused write has to return without waiting, so a call to the
        // sleep callback marks the test as failed.
        device.setBlockClock([] { return int64_t(0); }, [](int) { QFAIL("no polling expected"); });
        const QByteArray data = pattern(100);
        a.sim->setFault(Sim::EFault::StatusFailed, true);
        QCOMPARE(device.writeGeneralData(Sim::kBlockMultiConfigChange, data.constData(), 100), int(0x8000000Bu));
        // Both faults lead to 0x8000000B. Left on, this one would hide whether the refused memory
        // write is noticed at all.
        a.sim->setFault(Sim::EFault::StatusFailed, false);
        a.sim->setFault(Sim::EFault::RefuseMemoryWrite, true);
        QCOMPARE(device.writeGeneralData(Sim::kBlockMultiConfigChange, data.constData(), 100), int(0x8000000Bu));
    }

    // A block read takes several steps on the reader, beginning with the block type. If two
    // transfers on one device mixed those steps, a thread could receive the other's block. The
    // blocks differ in length and content, so a mix-up shows as a mismatch.
    void concurrentTransfersDoNotInterleave()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        const QByteArray one = pattern(5000, 1);
        const QByteArray two = pattern(7000, 2);
        a.sim->setBlock(Sim::kBlockLedInfo, toTVector(one));
        a.sim->setBlock(Sim::kBlockRunLogTable, toTVector(two));
        std::atomic<int> bad{0};
        std::atomic<int> ready{0};
        auto reader = [&](uint32_t type, const QByteArray& expected) {
            // Holds each thread until both have arrived, so the two loops overlap instead of
            // running one after the other.
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < 1000; ++i) {
                std::vector<uint8_t> out;
                // Counts failures instead of using QCOMPARE, which on failure would return from
                // this lambda and not from the test. The total is checked on the test thread after
                // both joins.
                if (device.readGeneralData(type, out) != 0 || out != bytesOf(expected))
                    ++bad;
            }
        };
        std::thread t1(reader, Sim::kBlockLedInfo, one);
        std::thread t2(reader, Sim::kBlockRunLogTable, two);
        t1.join();
        t2.join();
        QCOMPARE(bad.load(), 0);
    }

    void logFiles()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        const QByteArray list("a.log\r\nb.log\r\n");
        const QByteArray file = pattern(900, 4);
        // Stored under a name: the list read must mention that name, and reading by the name must
        // return the bytes unchanged.
        a.sim->setLogFile(Sim::kBlockReadCodeLogs, "a.log", toTVector(file));
        std::vector<uint8_t> out;
        QCOMPARE(device.readLogsData(Sim::kBlockReadCodeLogs, out), 0);
        QVERIFY(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())).contains("a.log"));
        QCOMPARE(device.readOneLogData(Sim::kBlockReadCodeLogs, QStringLiteral("a.log"), out), 0);
        QCOMPARE(out, bytesOf(file));
        // A name that does not fit the 128-byte field with its zero is refused
        // before anything reaches the camera.
        a.sim->clearWriteLog();
        QCOMPARE(device.readOneLogData(Sim::kBlockReadCodeLogs, QString(128, QLatin1Char('x')), out), int(0x8000000Bu));
        QVERIFY(a.sim->writeLog().empty());
        // 127 characters plus the zero fill the field exactly. The reader has no such file, so the
        // check is just that the length refusal does not occur.
        QCOMPARE(device.readOneLogData(Sim::kBlockReadCodeLogs, QString(127, QLatin1Char('x')), out) == int(0x8000000Bu), false);
    }

    void configStatusAndCommands()
    {
        CCameraDevice device;
        Recorded r = attachRecorded(device, gigeSpec());
        QVERIFY(r.camera);
        QVERIFY(device.readConfigStatus()); // the reader starts with "OK---"
        r.rec->clearCalls();
        QVERIFY(device.writeConfigStatus(false));
        const auto calls = r.rec->calls();
        QCOMPARE(int(calls.size()), 1);
        QCOMPARE(calls[0].address, uint64_t(Sim::kMemConfigStatus));
        // The status goes out as one 32-byte write: five characters and 27 zeros, so nothing of a
        // longer earlier text stays behind in the field.
        QByteArray expected("NG---");
        expected.append(QByteArray(27, '\0'));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(calls[0].bytes.data()), int(calls[0].bytes.size())), expected);
        // Memory calls are not swallowed in this test, so the text reaches the reader and the next
        // read sees the change.
        QVERIFY(!device.readConfigStatus());
        QVERIFY(device.writeConfigStatus(true));
        QVERIFY(device.readConfigStatus());

        // 99 is a marker. "TriggerMode" succeeds without touching it, while "AutoTune" stores the
        // state it read, here 0.
        uint32_t value = 99;
        QCOMPARE(device.readCommondComplete(QStringLiteral("TriggerMode"), value), 0);
        QCOMPARE(value, 99u);
        QCOMPARE(device.readCommondComplete(QStringLiteral("AutoTune"), value), 0);
        QCOMPARE(value, 0u);
        // For "AutoFocus" the state comes from a register, so a refused read surfaces as 1, the
        // same code readReg gives.
        r.sim->setFault(Sim::EFault::RefuseRegisterRead, true);
        QCOMPARE(device.readCommondComplete(QStringLiteral("AutoFocus"), value), 1);
        r.sim->setFault(Sim::EFault::RefuseRegisterRead, false);

        device.writeInvalidFlag(1);
        uint32_t flag = 0;
        QCOMPARE(device.readReg(Sim::kRegParamInvalid, flag), 0);
        QCOMPARE(flag, 1u);
    }
};

// Runs on a QCoreApplication, without a window system. The moc include below is needed because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestBlockTransfer)
#include "tst_blocktransfer.moc"
