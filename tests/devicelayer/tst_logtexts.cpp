// The device layer's log lines: each under the operation's own name, with the texts
// its callers and support staff search for (tagged only where the text carries a tag).
#include "LogCapture.h"
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/RegisterBuffer.h"
#include "LogicProcessor/Acquisition/StreamRetrieveThread.h"

#include <QtTest>

#include <cstring>
#include <functional>

using namespace simtest;

namespace {
using Step = std::function<void(CCameraDevice&, const Sim::CSimulatedCameraPtr&)>;

void refuse(const Sim::CSimulatedCameraPtr& sim, Sim::EFault fault) { sim->setFault(fault, true); }

// The record text after the source and function: "[file line function] text".
bool hasRecord(const QStringList& lines, const QString& function, const QString& text)
{
    const QString tail = QLatin1Char(' ') + function + QStringLiteral("] ") + text;
    for (QString l : lines) {
        while (l.endsWith(QLatin1Char('\n')))
            l.chop(1);
        if (l.endsWith(tail) || l.endsWith(tail + QLatin1Char(' ')))
            return true;
    }
    return false;
}
} // namespace

Q_DECLARE_METATYPE(Step)

class TestLogTexts : public QObject {
    Q_OBJECT
private slots:
    void init() { initSimulator(); }

    void registerWriteSignExtends_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1") << 1u << QByteArray::fromHex("0000000100000000");
        QTest::newRow("low byte 0x7F") << 0x7Fu << QByteArray::fromHex("0000007f00000000");
        QTest::newRow("low byte 0x80") << 0x80u << QByteArray::fromHex("00000080ffffffff");
        QTest::newRow("low byte 0xFF") << 0x123456FFu << QByteArray::fromHex("123456ffffffffff");
        QTest::newRow("high byte 0x80 only") << 0x80000000u << QByteArray::fromHex("8000000000000000");
        QTest::newRow("all ones") << 0xFFFFFFFFu << QByteArray::fromHex("ffffffffffffffff");
    }
    void registerWriteSignExtends()
    {
        QFETCH(uint, value);
        QFETCH(QByteArray, bytes);
        const uint64_t buffer = tavrin::registerWriteBuffer(value);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&buffer), 8).toHex(), bytes.toHex());
        // The camera still reads the same word.
        QCOMPARE(fromRegBuffer(buffer), uint32_t(value));
    }

    void texts_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::newRow("writeReg refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterWrite);
            d.writeReg(0xB00, 1);
        }) << "CCameraDevice::writeReg" << "writeReg error. address: 0xb00, value: 0x1";
        QTest::newRow("readReg refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterRead);
            uint32_t v = 0;
            d.readReg(0xB00, v);
        }) << "CCameraDevice::readReg" << "[ERROR] readReg error. address: 0xb00";
        QTest::newRow("writeReg without access") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::NoRegisterAccess);
            d.writeReg(0xB00, 1);
        }) << "CCameraDevice::writeReg" << "CInternalAssistant is null";
        QTest::newRow("readReg without access") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::NoRegisterAccess);
            uint32_t v = 0;
            d.readReg(0xB00, v);
        }) << "CCameraDevice::readReg" << "[ERROR] CInternalAssistant is null";
        QTest::newRow("writeMemory refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseMemoryWrite);
            const uint8_t data[4] = {1, 2, 3, 4};
            d.writeMemory(Sim::kMemConfigStatus, data, 4);
        }) << "CCameraDevice::writeMemory" << "writeMemory error. address: 0x7e00040c";
        QTest::newRow("writeMemoryNoOffset refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseMemoryWrite);
            const uint8_t data[4] = {1, 2, 3, 4};
            d.writeMemoryNoOffset(Sim::kMemConfigStatus, data, 4);
        }) << "CCameraDevice::writeMemoryNoOffset" << "write camera reg memory failed, address: 0x7e00040c";
        QTest::newRow("readMemoryNoOffset refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseMemoryRead);
            uint8_t buf[4];
            d.readMemoryNoOffset(Sim::kMemConfigStatus, buf, 4);
        }) << "CCameraDevice::readMemoryNoOffset" << "readMemory error. address: 7e00040c, len: 4";
        QTest::newRow("block CRC") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::CrcMismatch);
            std::vector<uint8_t> out;
            d.readGeneralData(Sim::kBlockRunLogTable, out);
        }) << "CCameraDevice::readGeneralData" << "data crc check failed, local crc: 0x";
        QTest::newRow("log list type refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseTypeWrite);
            std::vector<uint8_t> out;
            d.readLogsData(Sim::kBlockReadCodeLogs, out);
        }) << "CCameraDevice::readLogsData" << "write data type error, type: 0x00030001";
        QTest::newRow("log file length unread") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterRead);
            std::vector<uint8_t> out;
            d.readOneLogData(Sim::kBlockReadCodeLogs, QStringLiteral("a.log"), out);
        }) << "CCameraDevice::readOneLogData" << "read data length error";
    }
    void texts()
    {
        QFETCH(Step, step);
        QFETCH(QString, function);
        QFETCH(QString, text);
        LogCapture log;
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        log.clear();
        step(device, a.sim);
        const QStringList lines = log.take();
        if (text.endsWith(QLatin1String("0x"))) {
            bool found = false;
            for (const QString& l : lines)
                found = found || l.contains(QLatin1Char(' ') + function + QStringLiteral("] ") + text);
            QVERIFY2(found, qPrintable(lines.join('\n')));
        } else {
            QVERIFY2(hasRecord(lines, function, text), qPrintable(lines.join('\n')));
        }
    }

    void noCameraNamesTheOperation()
    {
        LogCapture log;
        CCameraDevice empty;
        const uint8_t data[4] = {1, 2, 3, 4};
        empty.writeMemoryNoOffset(Sim::kMemConfigStatus, data, 4);
        const QStringList lines = log.take();
        QVERIFY2(hasRecord(lines, "CCameraDevice::writeMemoryNoOffset",
                           "CCameraDevice::writeMemoryNoOffset camera is invalid."),
                 qPrintable(lines.join('\n')));
    }

    void streamThreadWithoutSource()
    {
        LogCapture log;
        StreamRetrieveThread thread;
        thread.startRetrieval();
        QVERIFY(thread.wait(5000));
        thread.stop();
        const QStringList lines = log.take();
        QVERIFY2(hasRecord(lines, "StreamRetrieveThread::run", "m_pStream is null. StreamRetrieveThread will stop"),
                 qPrintable(lines.join('\n')));
        QVERIFY2(hasRecord(lines, "StreamRetrieveThread::run", "StreamRetrieveThread run end"),
                 qPrintable(lines.join('\n')));
    }
};

QTEST_MAIN(TestLogTexts)
#include "tst_logtexts.moc"
