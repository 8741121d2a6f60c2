// The simulated reader's pictures and reads, pinned: a run of frames on a moving
// conveyor at a small size and at 2448x2048, Mono8 and BayerRG8, in both result
// forms (chunks and a multi-part buffer). For each frame the checksum of its
// image bytes and the codes read (text, type and corners) are summed into one
// value per run. The sums were taken before the reader's drawing, decoding and
// hand-over were reworked; a changed pixel or a changed read shows here.
//
// OSTRAKAM_PINS_PRINT=1 prints the sums the current build makes.
#include "StreamFixture.h"

#include <QtTest>

#include <cstdio>
#include <map>
#include <string>

using namespace simtest;

namespace {

// The image bytes of a frame: the whole payload, or the image part of a multi-part buffer.
bool imageBytes(const CFrame& f, const uint8_t*& data, std::size_t& size)
{
    data = static_cast<const uint8_t*>(f.getImage());
    size = f.getImageSize();
    if (!data || size < 4 || std::memcmp(data, "SMAT", 4) != 0)
        return data != nullptr;
    SmatImage part;
    if (!smatImage(data, size, part))
        return false;
    data += part.at;
    size = part.length;
    return true;
}

uint32_t readSum(const Sim::SReadResult& r)
{
    std::string all = r.status;
    for (const auto* list : {&r.bar, &r.matrix})
        for (const Sim::SReadCode& c : *list) {
            all += "|" + c.text + "/" + c.type;
            for (const auto& p : c.corners)
                all += "," + std::to_string(p.first) + ":" + std::to_string(p.second);
        }
    return Sim::crc32(reinterpret_cast<const uint8_t*>(all.data()), all.size());
}

const std::map<std::string, std::pair<uint32_t, uint32_t>>& pinned()
{
    // name: (pictures, reads)
    static const std::map<std::string, std::pair<uint32_t, uint32_t>> m = {
#include "sim_pins.inc"
    };
    return m;
}

} // namespace

class TestOstrakamPins : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }
    void frames_data();
    void frames();
};

void TestOstrakamPins::frames_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("padding"); // bytes after each row, and 16 after the image
    QTest::addColumn<QString>("exposure"); // "ExposureTime" (empty: the reader's own)
    for (const char* form : {"chunk", "smat"}) {
        for (const char* format : {"Mono8", "BayerRG8"}) {
            QTest::newRow(qPrintable(QString("%1 %2 640x480").arg(form, format))) << form << format << 640 << 480 << 12 << 0 << QString();
            QTest::newRow(qPrintable(QString("%1 %2 2448x2048").arg(form, format))) << form << format << 2448 << 2048 << 6 << 0
                                                                                 << QString();
        }
        for (const char* format : {"Mono8", "Mono12Packed", "BayerGB10"})
            QTest::newRow(qPrintable(QString("%1 %2 padded 320x240").arg(form, format))) << form << format << 320 << 240 << 6 << 3 << QString();
        // A brightness other than 1: the grey values go through the brightness table.
        QTest::newRow(qPrintable(QString("%1 Mono8 640x480 exposure 1400").arg(form)))
            << form << "Mono8" << 640 << 480 << 12 << 0 << QString("1400");
    }
}

void TestOstrakamPins::frames()
{
    QFETCH(QString, form);
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, frames);
    QFETCH(int, padding);
    QFETCH(QString, exposure);
    StreamRig rig;
    QVERIFY(rig.open("pins", "SimReader-G3.json", width, height));
    if (padding)
        rig.sim->setImagePadding(uint32_t(padding), 16);
    rig.sim->setResultForm(form.toStdString());
    QVERIFY(rig.set("PixelFormat", format.toStdString()));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    if (!exposure.isEmpty())
        QVERIFY(rig.set("ExposureTime", exposure.toStdString()));
    rig.sim->setSceneSpeed(37);
    QVERIFY(rig.stream->startGrabbing());
    CCmdNode trigger(rig.camera, "TriggerSoftware");
    uint32_t pictures = 0, reads = 0;
    int codes = 0;
    for (int k = 0; k < frames; ++k) {
        QVERIFY(trigger.execute());
        CFrame f;
        QVERIFY(rig.stream->getFrame(f, kFrameWaitMs));
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        QVERIFY(imageBytes(f, data, size));
        pictures = Sim::crc32(data, size, pictures);
        Sim::SReadResult r;
        QVERIFY(rig.sim->readResult(f.getBlockId(), r));
        const uint32_t one = readSum(r);
        reads = Sim::crc32(reinterpret_cast<const uint8_t*>(&one), sizeof one, reads);
        codes += int(r.bar.size() + r.matrix.size());
    }
    const std::string name = QTest::currentDataTag();
    if (qEnvironmentVariableIsSet("OSTRAKAM_PINS_PRINT")) {
        std::printf("PIN {\"%s\", {0x%08xu, 0x%08xu}}, // %d codes read\n", name.c_str(), pictures, reads, codes);
        return;
    }
    QVERIFY2(codes > 0, "the run read no code");
    const auto it = pinned().find(name);
    QVERIFY2(it != pinned().end(), "no pinned sums for this run");
    QCOMPARE(QString::number(pictures, 16), QString::number(it->second.first, 16));
    QCOMPARE(QString::number(reads, 16), QString::number(it->second.second, 16));
}

QTEST_GUILESS_MAIN(TestOstrakamPins)
#include "tst_ostrakam_pins.moc"
