// The device layer's log lines: each under the operation's own name, with the texts
// its callers and support staff search for (tagged only where the text carries a tag).
#include "LogCapture.h"
#include "SimFixture.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/RegisterBuffer.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"
#include "LogicProcessor/Device/UpdateParamItem.h"

#include <QtTest>

#include <cstring>
#include <functional>
#include <tuple>

using namespace simtest;

namespace {
using Step = std::function<void(CCameraDevice&, const Sim::CSimulatedCameraPtr&)>;

// Switches one fault on. Nothing here switches it off again, which is fine because every data row
// attaches a camera of its own. Steps call this after the attach, so the fault hits the call under
// test and not the connection.
void refuse(const Sim::CSimulatedCameraPtr& sim, Sim::EFault fault) { sim->setFault(fault, true); }

using Call = std::function<qint64(CCameraDevice&)>;

// The state a row's call finds. A Disconnected row is connected first and then closed, so it
// stands for a camera that was lost, not for a device that never had one.
enum class Camera { Connected, Disconnected };

// Turns a success flag into the number type of the result column, which boolean accessors share
// with getParamType and its return codes.
qint64 asInt(bool ok) { return ok ? 1 : 0; }

// For a feature name, a call that reads into fresh locals of the given types; 1 when the
// accessor succeeded.
template <typename... T, typename F> auto reads(F f)
{
    // The output types are listed by the caller and F is deduced. The inner lambda copies f but
    // keeps just the pointer to the name, and it runs after the data function has returned, so
    // names must be string literals or otherwise outlive the row.
    return [f](const char* name) {
        return Call([f, name](CCameraDevice& d) {
            // The braces value-initialise every output, so numbers start at 0 and strings empty on
            // each run.
            std::tuple<T...> out{};
            // std::apply spreads the tuple into references, one per listed type. For example
            // reads<int64_t, int64_t> called with "Width" ends up as f(d, "Width", o1, o2).
            return asInt(std::apply([&](T&... o) { return f(d, name, o...); }, out));
        });
    };
}
} // namespace

// Qt Test stores row values by meta type, so these types must be declared before addColumn and
// QFETCH use them. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Camera)

class TestLogTexts : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, not just once per test function.
    void init() { initSimulator(); }

    // The bytes are in memory order. The first four hold the value with its high byte first; the
    // last four repeat bit 7 of the value's low byte. So 0x7F is followed by zeros, while 0x80 is
    // followed by ffffffff.
    void registerWriteSignExtends_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1") << 1u << QByteArray::fromHex("0000000100000000");
        QTest::newRow("low byte 0x7F") << 0x7Fu << QByteArray::fromHex("0000007f00000000");
        QTest::newRow("low byte 0x80") << 0x80u << QByteArray::fromHex("00000080ffffffff");
        // The low byte 0xFF has bit 7 set, so the fill is all ones although the whole 32-bit value
        // is positive when read as signed.
        QTest::newRow("low byte 0xFF") << 0x123456FFu << QByteArray::fromHex("123456ffffffffff");
        // Shows that bit 31 plays no part: the low byte is 0x00, so the fill is zeros even though
        // the word's top bit is set.
        QTest::newRow("high byte 0x80 only") << 0x80000000u << QByteArray::fromHex("8000000000000000");
        QTest::newRow("all ones") << 0xFFFFFFFFu << QByteArray::fromHex("ffffffffffffffff");
    }
    void registerWriteSignExtends()
    {
        QFETCH(uint, value);
        QFETCH(QByteArray, bytes);
        const uint64_t buffer = tavrin::registerWriteBuffer(value);
        // Compares the buffer as it lies in memory, since that layout is what matters here and not
        // the 64-bit number it forms on this machine. Hex text makes a mismatch readable.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&buffer), 8).toHex(), bytes.toHex());
        // The camera still reads the same word.
        QCOMPARE(fromRegBuffer(buffer), uint32_t(value));
    }

    // Each step arms one fault and then makes one call whose return value is dropped, because
    // these rows are about the log alone. The other two columns give the name the line must carry
    // and its text.
    void texts_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        // Register addresses and values are expected as lower-case hex without padding: 0xB00 is
        // logged as 0xb00 and 1 as 0x1.
        QTest::newRow("writeReg refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterWrite);
            d.writeReg(0xB00, 1);
        }) << "CCameraDevice::writeReg" << "writeReg error. address: 0xb00, value: 0x1";
        QTest::newRow("readReg refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterRead);
            uint32_t v = 0;
            d.readReg(0xB00, v);
        }) << "CCameraDevice::readReg" << "[ERROR] readReg error. address: 0xb00";
        // Here register access as a whole is absent, not just one write refused. The expected text
        // names the missing helper and gives no address.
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
        // The same fault and the same arguments as the row above, yet a different text, so the log
        // shows which of the two write methods failed.
        QTest::newRow("writeMemoryNoOffset refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseMemoryWrite);
            const uint8_t data[4] = {1, 2, 3, 4};
            d.writeMemoryNoOffset(Sim::kMemConfigStatus, data, 4);
        }) << "CCameraDevice::writeMemoryNoOffset" << "write camera reg memory failed, address: 0x7e00040c";
        // This text gives the address without a 0x prefix and adds the length, unlike the write
        // texts above. Searches depend on the exact form, so the difference must be kept.
        QTest::newRow("readMemoryNoOffset refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseMemoryRead);
            uint8_t buf[4];
            d.readMemoryNoOffset(Sim::kMemConfigStatus, buf, 4);
        }) << "CCameraDevice::readMemoryNoOffset" << "readMemory error. address: 7e00040c, len: 4";
        // The text stops at "0x" because the checksum after it is not fixed here. texts()
        // recognises that ending and looks for a matching beginning instead of the whole text.
        QTest::newRow("block CRC") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::CrcMismatch);
            std::vector<uint8_t> out;
            d.readGeneralData(Sim::kBlockRunLogTable, out);
        }) << "CCameraDevice::readGeneralData" << "data crc check failed, local crc: 0x";
        // The block type is expected padded to eight hex digits, unlike the register addresses
        // above.
        QTest::newRow("log list type refused") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseTypeWrite);
            std::vector<uint8_t> out;
            d.readLogsData(Sim::kBlockReadCodeLogs, out);
        }) << "CCameraDevice::readLogsData" << "write data type error, type: 0x00030001";
        // With register reads refused, the call must report that it could not get the data length.
        QTest::newRow("log file length unread") << Step([](CCameraDevice& d, const Sim::CSimulatedCameraPtr& s) {
            refuse(s, Sim::EFault::RefuseRegisterRead);
            std::vector<uint8_t> out;
            d.readOneLogData(Sim::kBlockReadCodeLogs, QStringLiteral("a.log"), out);
        }) << "CCameraDevice::readOneLogData" << "read data length error";
    }
    // Runs one row: attach a camera, drop the log lines that caused, run the step and look for the
    // expected line among what is left.
    void texts()
    {
        QFETCH(Step, step);
        QFETCH(QString, function);
        QFETCH(QString, text);
        LogCapture log;
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // Must come after the attach and before the step; otherwise lines from connecting would be
        // searched too.
        log.clear();
        step(device, a.sim);
        const QStringList lines = log.take();
        // Marks a row whose text is a beginning, with a varying number after it.
        if (text.endsWith(QLatin1String("0x"))) {
            // Looks for " CCameraDevice::readGeneralData] data crc check failed, local crc: 0x"
            // and the like. The leading space keeps a longer name with the same ending from
            // matching, and the bracket ties the text to the function that logged it.
            bool found = false;
            for (const QString& l : lines)
                found = found || l.contains(QLatin1Char(' ') + function + QStringLiteral("] ") + text);
            QVERIFY2(found, qPrintable(lines.join('\n')));
        } else {
            // Rows with a fixed text go through hasRecord. On failure all captured lines are
            // printed, which shows what was logged instead.
            QVERIFY2(LogCapture::hasRecord(lines, function, text), qPrintable(lines.join('\n')));
        }
    }

    // Feature accessors: what each gives and logs for a lost camera, a missing node, a
    // node that refuses the access, and a node that takes it.
    void featureAccess_data()
    {
        // A row reads as: in this camera state, this call gives this result and this log line
        // under this function name. The function must be filled in even when no line is expected,
        // because featureAccess() counts the lines under that name.
        QTest::addColumn<Camera>("camera");
        QTest::addColumn<Call>("call");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text"); // empty: no error or warning line

        const Camera on = Camera::Connected;
        const Camera off = Camera::Disconnected;
        // The step through int matters. As an int the code is negative, -2147483647, and widening
        // keeps that; converting 0x80000001u straight to qint64 would give 2147483649 and not
        // match the int that getParamType returns.
        const qint64 noCamera = qint64(int(0x80000001u));
        // Readers by name: each reads into fresh locals of the types given.
        const auto intValue = reads<int64_t>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamIntValue(n, o...); });
        // The generic parameter pack takes as many outputs as types are listed, two here, so the
        // same lambda shape serves one-value and two-value readers.
        const auto intRange = reads<int64_t, int64_t>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamIntMaxMin(n, o...); });
        const auto intInc = reads<int64_t>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamIntIncrement(n, o...); });
        const auto doubleValue = reads<double>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamDoubleValue(n, o...); });
        const auto doubleRange = reads<double, double>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamDoubleMaxMin(n, o...); });
        const auto boolValue = reads<bool>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamBoolValue(n, o...); });
        const auto enumNumber = reads<uint64_t>([](CCameraDevice& d, const char* n, auto&... o) { return d.getParamEnumValue(n, o...); });
        // Succeeds only if the symbol read is "Mono8", so a result of 0 can also mean that the
        // read worked but gave another symbol.
        const auto enumSymbol = reads<QString>([](CCameraDevice& d, const char* n, QString& v) {
            return d.getParamEnumValue(QString::fromLatin1(n), v) && v == QLatin1String("Mono8");
        });
        const auto stringValue = reads<QString>([](CCameraDevice& d, const char* n, QString& v) { return d.getParamStringValue(n, v); });
        // The length starts at 0 in the fresh tuple, so a positive value shows that the accessor
        // wrote it.
        const auto stringWithLength = reads<QString, int>([](CCameraDevice& d, const char* n, QString& v, int& len) {
            return d.getParamStringValue(n, v, &len) && len > 0;
        });
        // Every integer write uses 100, so a feature in a row that expects success must accept
        // that value.
        auto setInt = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.setParamIntValue(n, 100)); }); };
        auto setDouble = [](const char* n) {
            return Call([n](CCameraDevice& d) { return asInt(d.setParamDoubleValue(n, 2.0)); });
        };
        auto setEnumSymbol = [](const char* n) {
            return Call([n](CCameraDevice& d) { return asInt(d.setParamEnumValue(n, QStringLiteral("Mono8"))); });
        };
        // Takes the number to write from the current PixelFormat, which avoids a fixed number
        // here. The read is on a feature that exists, so for "NoSuchFeature" the 0 comes from the
        // write; a failed read would give 0 as well and skip the write.
        auto setEnumNumber = [](const char* n) {
            return Call([n](CCameraDevice& d) {
                uint64_t v = 0;
                return asInt(d.getParamEnumValue("PixelFormat", v) && d.setParamEnumValue(n, v));
            });
        };
        auto setBool = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.setParamBoolValue(n, false)); }); };
        // Writes a fixed text with a space in it, so the feature in a row that expects success
        // must take free text.
        auto setString = [](const char* n) {
            return Call([n](CCameraDevice& d) { return asInt(d.setParamStringValue(n, QStringLiteral("line 1"))); });
        };
        auto command = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.setParamCmdValue(n)); }); };
        auto exists = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.isPropertyExist(n)); }); };
        auto readable = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.isPropertyReadable(n)); }); };
        auto writable = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.isPropertyWriteable(n)); }); };
        auto implemented = [](const char* n) {
            return Call([n](CCameraDevice& d) { return asInt(d.isPropertyImplemented(n)); });
        };
        auto visible = [](const char* n) { return Call([n](CCameraDevice& d) { return asInt(d.isPropertyVisibility(n)); }); };
        // Packs two outcomes into one number: the type when the return code is 0, otherwise the
        // code itself. The type starts at -1, so a call that returns 0 without setting it shows up
        // as -1.
        auto typeOf = [](const char* n) {
            return Call([n](CCameraDevice& d) {
                int type = -1;
                const int rc = d.getParamType(n, type);
                return rc == 0 ? qint64(type) : qint64(rc);
            });
        };
        // Goes through the item-based reader, which gets the feature by the name in the item. Only
        // the success flag is checked here, not the value put into the item.
        auto itemValue = [](const char* n) {
            return Call([n](CCameraDevice& d) {
                auto item = std::make_shared<updateParamItem>();
                item->name = QString::fromLatin1(n);
                return asInt(d.getCameraParamValue(item));
            });
        };

        // Templates for a refused read and a refused write; each row fills %1 with its feature
        // name. The wording, "name1" included, is matched as it stands.
        const QString readWarn = QStringLiteral("[WARN] get param name1: [%1], fail by not readable");
        const QString writeErr = QStringLiteral("[ERROR] set param name: [%1], fail by not writeable");
        // Shared by the integer, range, increment and float readers, so the text does not say
        // which one failed. The function name on the line does.
        const QString numberLost = QStringLiteral("[ERROR] getParaIntValue get camera fail");
        // Contains the feature name "Width", so rows that expect this text must ask for that
        // feature.
        const QString attrLost = QStringLiteral("[ERROR] getValueAttr Width get camera invalid");
        const QString f = QStringLiteral("CCameraDevice::");

        // Integer and float reads.
        QTest::newRow("int: lost camera") << off << intValue("Width") << qint64(0) << f + "getParamIntValue" << numberLost;
        // An empty name is reported with the same text as a lost camera, although the camera is
        // connected here.
        QTest::newRow("int: empty name") << on << intValue("") << qint64(0) << f + "getParamIntValue" << numberLost;
        QTest::newRow("int: missing") << on << intValue("NoSuchFeature") << qint64(0) << f + "getParamIntValue"
                                      << readWarn.arg("NoSuchFeature");
        // A missing, a write-only and an unavailable feature all lead to the same warning, so the
        // line says that the feature could not be read but not why.
        QTest::newRow("int: write-only") << on << intValue("TestWriteOnlyInt") << qint64(0) << f + "getParamIntValue"
                                         << readWarn.arg("TestWriteOnlyInt");
        QTest::newRow("int: unavailable") << on << intValue("TestUnavailableInt") << qint64(0)
                                          << f + "getParamIntValue" << readWarn.arg("TestUnavailableInt");
        QTest::newRow("int: read") << on << intValue("Width") << qint64(1) << f + "getParamIntValue" << QString();
        QTest::newRow("range: lost camera") << off << intRange("Width") << qint64(0) << f + "getParamIntMaxMin" << numberLost;
        QTest::newRow("range: write-only") << on << intRange("TestWriteOnlyInt") << qint64(0) << f + "getParamIntMaxMin"
                                           << readWarn.arg("TestWriteOnlyInt");
        QTest::newRow("range: read") << on << intRange("Width") << qint64(1) << f + "getParamIntMaxMin" << QString();
        QTest::newRow("increment: lost camera") << off << intInc("Width") << qint64(0) << f + "getParamIntIncrement"
                                                << numberLost;
        QTest::newRow("increment: missing") << on << intInc("NoSuchFeature") << qint64(0) << f + "getParamIntIncrement"
                                            << readWarn.arg("NoSuchFeature");
        // Uses TarLuma, the feature that the integer write row sets as well.
        QTest::newRow("increment: read") << on << intInc("TarLuma") << qint64(1) << f + "getParamIntIncrement" << QString();
        QTest::newRow("float: lost camera") << off << doubleValue("Gamma") << qint64(0) << f + "getParamDoubleValue"
                                            << numberLost;
        QTest::newRow("float: missing") << on << doubleValue("NoSuchFeature") << qint64(0) << f + "getParamDoubleValue"
                                        << readWarn.arg("NoSuchFeature");
        QTest::newRow("float: read") << on << doubleValue("DeviceTemperature") << qint64(1) << f + "getParamDoubleValue"
                                     << QString();
        QTest::newRow("float range: lost camera") << off << doubleRange("Gamma") << qint64(0)
                                                  << f + "getParamDoubleMaxMin" << numberLost;
        QTest::newRow("float range: read") << on << doubleRange("Gamma") << qint64(1) << f + "getParamDoubleMaxMin"
                                           << QString();

        // Boolean, enumeration and text reads: a refused node fails without a line.
        QTest::newRow("bool: lost camera") << off << boolValue("OcrEnable") << qint64(0) << f + "getParamBoolValue"
                                           << QStringLiteral("[ERROR] getParamBoolValue get camera fail");
        // Unlike the number readers above, a missing feature gives just the failed result here,
        // and a line under this name would fail the row.
        QTest::newRow("bool: missing") << on << boolValue("NoSuchFeature") << qint64(0) << f + "getParamBoolValue"
                                       << QString();
        QTest::newRow("bool: read") << on << boolValue("OcrEnable") << qint64(1) << f + "getParamBoolValue" << QString();
        QTest::newRow("enum: lost camera") << off << enumNumber("PixelFormat") << qint64(0) << f + "getParamEnumValue"
                                           << QStringLiteral("[ERROR] getParamEnumValue get camera fail");
        QTest::newRow("enum: missing") << on << enumNumber("NoSuchFeature") << qint64(0) << f + "getParamEnumValue"
                                       << QString();
        QTest::newRow("enum: read") << on << enumNumber("PixelFormat") << qint64(1) << f + "getParamEnumValue"
                                    << QString();
        QTest::newRow("enum symbol: lost camera") << off << enumSymbol("PixelFormat") << qint64(0)
                                                  << f + "getParamEnumValue"
                                                  << QStringLiteral("[ERROR] getParamEnumValue get camera fail");
        // This row relies on the simulated camera having PixelFormat set to Mono8 when it is
        // attached, since the helper compares the symbol.
        QTest::newRow("enum symbol: read") << on << enumSymbol("PixelFormat") << qint64(1) << f + "getParamEnumValue"
                                           << QString();
        QTest::newRow("text: lost camera") << off << stringValue("DeviceModelName") << qint64(0)
                                           << f + "getParamStringValue"
                                           << QStringLiteral("[ERROR] getParamStringValue get camera fail");
        QTest::newRow("text: missing") << on << stringValue("NoSuchFeature") << qint64(0) << f + "getParamStringValue"
                                       << QString();
        QTest::newRow("text: read") << on << stringValue("DeviceModelName") << qint64(1) << f + "getParamStringValue"
                                    << QString();
        QTest::newRow("text and length: lost camera")
            << off << stringWithLength("DeviceModelName") << qint64(0) << f + "getParamStringValue"
            << QStringLiteral("[ERROR] getParamStringValue get camera fail");
        QTest::newRow("text and length: read") << on << stringWithLength("DeviceModelName") << qint64(1)
                                               << f + "getParamStringValue" << QString();

        // Writes: each names itself when the camera is gone, and says which feature refused.
        QTest::newRow("set int: lost camera") << off << setInt("TarLuma") << qint64(0) << f + "setParamIntValue"
                                              << QString();
        QTest::newRow("set int: missing") << on << setInt("NoSuchFeature") << qint64(0) << f + "setParamIntValue"
                                          << writeErr.arg("NoSuchFeature");
        // A feature that exists but is read-only gives the same error as a missing one; the name
        // in the brackets is what tells them apart.
        QTest::newRow("set int: read-only") << on << setInt("TestReadOnlyInt") << qint64(0) << f + "setParamIntValue"
                                            << writeErr.arg("TestReadOnlyInt");
        QTest::newRow("set int: written") << on << setInt("TarLuma") << qint64(1) << f + "setParamIntValue" << QString();
        // A lost camera is expected in the log here, while the integer write's lost camera row
        // checks for the result 0 and no error line.
        QTest::newRow("set float: lost camera") << off << setDouble("Gamma") << qint64(0) << f + "setParamDoubleValue"
                                                << QStringLiteral("[ERROR] setParamDoubleValue get camera fail");
        QTest::newRow("set float: read-only") << on << setDouble("DeviceTemperature") << qint64(0)
                                              << f + "setParamDoubleValue" << writeErr.arg("DeviceTemperature");
        QTest::newRow("set float: written") << on << setDouble("Gamma") << qint64(1) << f + "setParamDoubleValue"
                                            << QString();
        QTest::newRow("set enum symbol: lost camera") << off << setEnumSymbol("PixelFormat") << qint64(0)
                                                      << f + "setParamEnumValue"
                                                      << QStringLiteral("[ERROR] setParamEnumValue get camera fail");
        // A refused enumeration write is told by its result alone, in contrast to the integer and
        // float writes, which log the feature's name.
        QTest::newRow("set enum symbol: missing") << on << setEnumSymbol("NoSuchFeature") << qint64(0)
                                                  << f + "setParamEnumValue" << QString();
        // Writes the symbol that the read row expects to be set already, so this shows that the
        // write is accepted and not that the value changes.
        QTest::newRow("set enum symbol: written") << on << setEnumSymbol("PixelFormat") << qint64(1)
                                                  << f + "setParamEnumValue" << QString();
        // The helper first reads PixelFormat through getParamEnumValue. Lines are counted under
        // setParamEnumValue, so that read does not affect the count.
        QTest::newRow("set enum number: missing") << on << setEnumNumber("NoSuchFeature") << qint64(0)
                                                  << f + "setParamEnumValue" << QString();
        QTest::newRow("set enum number: written") << on << setEnumNumber("PixelFormat") << qint64(1)
                                                  << f + "setParamEnumValue" << QString();
        QTest::newRow("set bool: missing") << on << setBool("NoSuchFeature") << qint64(0) << f + "setParamBoolValue"
                                           << QString();
        QTest::newRow("set bool: written") << on << setBool("ConfigEnable") << qint64(1) << f + "setParamBoolValue"
                                           << QString();
        // DeviceModelName can be read, as the text rows above show, but writing it must fail,
        // without an error line.
        QTest::newRow("set text: read-only") << on << setString("DeviceModelName") << qint64(0)
                                             << f + "setParamStringValue" << QString();
        QTest::newRow("set text: written") << on << setString("DeviceUserID") << qint64(1) << f + "setParamStringValue"
                                           << QString();
        QTest::newRow("command: missing") << on << command("NoSuchFeature") << qint64(0) << f + "setParamCmdValue"
                                          << QString();
        QTest::newRow("command: executed") << on << command("AutoTune") << qint64(1) << f + "setParamCmdValue"
                                           << QString();

        // Attributes and types.
        QTest::newRow("exists: lost camera") << off << exists("Width") << qint64(0) << f + "isPropertyExist" << attrLost;
        // A null name must be caught and logged while the camera is connected. The function name
        // appears twice in such a line, once as the line's own name and once in the text.
        QTest::newRow("exists: null name") << on << exists(nullptr) << qint64(0) << f + "isPropertyExist"
                                           << QStringLiteral("[ERROR] CCameraDevice::isPropertyExist parameter is null.");
        // That a feature does not exist is a normal answer to this question, so no error line is
        // expected.
        QTest::newRow("exists: missing") << on << exists("NoSuchFeature") << qint64(0) << f + "isPropertyExist"
                                         << QString();
        QTest::newRow("exists: yes") << on << exists("Width") << qint64(1) << f + "isPropertyExist" << QString();
        QTest::newRow("readable: write-only") << on << readable("TestWriteOnlyInt") << qint64(0)
                                              << f + "isPropertyReadable" << QString();
        QTest::newRow("readable: yes") << on << readable("Width") << qint64(1) << f + "isPropertyReadable" << QString();
        QTest::newRow("writable: lost camera") << off << writable("Width") << qint64(0) << f + "isPropertyWriteable"
                                               << attrLost;
        QTest::newRow("writable: read-only") << on << writable("TestReadOnlyInt") << qint64(0)
                                             << f + "isPropertyWriteable" << QString();
        QTest::newRow("writable: yes") << on << writable("TarLuma") << qint64(1) << f + "isPropertyWriteable" << QString();
        // isPropertyImplemented does log a missing feature, unlike isPropertyExist, so calling it
        // just to probe for a feature leaves an error in the log.
        QTest::newRow("implemented: missing") << on << implemented("NoSuchFeature") << qint64(0)
                                              << f + "isPropertyImplemented"
                                              << QStringLiteral("[ERROR] NoSuchFeature is not valid");
        // The node is there but not implemented, and the text differs from that of a missing node,
        // so the log tells the two cases apart.
        QTest::newRow("implemented: not implemented")
            << on << implemented("TestNotImplementedBool") << qint64(0) << f + "isPropertyImplemented"
            << QStringLiteral("[ERROR] TestNotImplementedBool is not Implemented");
        QTest::newRow("implemented: yes") << on << implemented("Width") << qint64(1) << f + "isPropertyImplemented"
                                          << QString();
        // An unavailable feature counts as not visible and, like the other plain answers, leaves
        // no error line.
        QTest::newRow("visible: unavailable") << on << visible("TestUnavailableInt") << qint64(0)
                                              << f + "isPropertyVisibility" << QString();
        QTest::newRow("visible: yes") << on << visible("Width") << qint64(1) << f + "isPropertyVisibility" << QString();
        // The one lost-camera group with a result other than 0: getParamType returns an error code
        // instead of a flag.
        QTest::newRow("type: lost camera") << off << typeOf("Width") << noCamera << f + "getParamType"
                                           << QStringLiteral("[ERROR] getParamType get camera fail");
        // The 0 means that the call returned 0 and set the type to 0. A type left untouched would
        // show as -1, and an error code would show as itself, so callers cannot detect a missing
        // feature by the return code.
        QTest::newRow("type: missing") << on << typeOf("NoSuchFeature") << qint64(0) << f + "getParamType" << QString();
        QTest::newRow("type: int") << on << typeOf("Width") << qint64(PARAM_TYPE_INT) << f + "getParamType" << QString();
        // The text ends with the name of the feature asked for, taken from the item.
        QTest::newRow("item: lost camera") << off << itemValue("Width") << qint64(0) << f + "getCameraParamValue"
                                           << QStringLiteral("[ERROR] getCameraParamValue get camera fail Width");
        // A feature that cannot be read fails without a line here, while getParamIntValue on the
        // same feature logs a warning.
        QTest::newRow("item: write-only") << on << itemValue("TestWriteOnlyInt") << qint64(0) << f + "getCameraParamValue"
                                          << QString();
        QTest::newRow("item: read") << on << itemValue("Width") << qint64(1) << f + "getCameraParamValue" << QString();
    }
    // Runs one row: attach, close the camera if the row asks for it, clear the log, make the call,
    // then check the result and the lines logged under the expected function.
    void featureAccess()
    {
        QFETCH(Camera, camera);
        QFETCH(Call, call);
        QFETCH(qint64, result);
        QFETCH(QString, function);
        QFETCH(QString, text);
        LogCapture log;
        CCameraDevice device;
        Attached a = attach(device, gigeSpec());
        QVERIFY(a.camera);
        // Makes sure the starting point is a live connection; otherwise a row for a connected
        // camera could get the lost-camera result for the wrong reason.
        QVERIFY(device.isConnected());
        // Closing comes before the log is cleared, so lines from the disconnect do not count
        // towards the call.
        if (camera == Camera::Disconnected)
            device.disconnectCamera();
        log.clear();
        // A mismatch ends the test function here, so the log checks below run only for a call that
        // gave the expected result.
        QCOMPARE(call(device), result);
        const QStringList lines = log.take();
        if (text.isEmpty()) {
            // Only lines under this function's name are counted, so lines logged by other
            // functions during the call do not fail the row.
            QVERIFY2(LogCapture::taggedLines(lines, function) == 0, qPrintable(lines.join('\n')));
        } else {
            // Finding the text is not enough: the count that follows fails a row whose function
            // logs the same fault twice or adds a second error.
            QVERIFY2(LogCapture::hasRecord(lines, function, text), qPrintable(lines.join('\n')));
            QVERIFY2(LogCapture::taggedLines(lines, function) == 1, qPrintable(lines.join('\n'))); // one line per fault
        }
    }

    // Covers a device that never had a camera, where the featureAccess rows cover one that was
    // connected and then closed. The method's name must appear both as the line's own name and
    // inside the text.
    void noCameraNamesTheOperation()
    {
        LogCapture log;
        CCameraDevice empty;
        const uint8_t data[4] = {1, 2, 3, 4};
        empty.writeMemoryNoOffset(Sim::kMemConfigStatus, data, 4);
        const QStringList lines = log.take();
        QVERIFY2(LogCapture::hasRecord(lines, "CCameraDevice::writeMemoryNoOffset",
                           "CCameraDevice::writeMemoryNoOffset camera is invalid."),
                 qPrintable(lines.join('\n')));
    }

    // Starts the thread without giving it a stream. It must log the reason, leave run() by itself
    // and still log its normal end line.
    void streamThreadWithoutSource()
    {
        LogCapture log;
        StreamRetrieveThread thread;
        thread.startRetrieval();
        // Waits up to 5000 ms for run() to return, and fails if it does not. The log is taken
        // after this because the lines come from the other thread and could still be missing
        // earlier.
        QVERIFY(thread.wait(5000));
        // Called on a thread that has already finished, so stop() must cope with having nothing
        // left to end.
        thread.stop();
        const QStringList lines = log.take();
        QVERIFY2(LogCapture::hasRecord(lines, "StreamRetrieveThread::run", "m_pStream is null. StreamRetrieveThread will stop"),
                 qPrintable(lines.join('\n')));
        // The end line is expected in addition to the null stream line, so the early exit still
        // has to pass the place where run() reports its end.
        QVERIFY2(LogCapture::hasRecord(lines, "StreamRetrieveThread::run", "StreamRetrieveThread run end"),
                 qPrintable(lines.join('\n')));
    }
};

// The generated main() accepts a test function and a row name on the command line, such as
// "featureAccess:int: read", which helps when a single row fails.
QTEST_MAIN(TestLogTexts)
#include "tst_logtexts.moc"
