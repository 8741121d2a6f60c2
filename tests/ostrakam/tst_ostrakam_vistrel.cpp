// Frames of every pixel format the reader offers, converted by the display
// library's own converters: the image each converter makes is the scene the
// reader saw.
#include "StreamFixture.h"

#include "FrameInfo.h"
#include "QtHybridFrame.h"
#include "RGBConverter.h"

#include <QtTest>

#include <cmath>

using namespace simtest;

namespace {

// Grey value of a converted pixel.
int greyAt(const CQtHybridFrame& f, int x, int y)
{
    const uint32_t w = f.getConvertedWidth();
    const bool mono = f.getConvertedPixelType() == int(PixelFormat::Mono8);
    const uint32_t stride = mono ? (w + 3) & ~3u : (3 * w + 3) & ~3u;
    const uint8_t* p = f.getConvertedData() + std::size_t(y) * stride + (mono ? x : 3 * x);
    return mono ? p[0] : (p[0] + p[1] + p[2]) / 3;
}

// The descriptor the acquisition path makes of a plain (not multi-part) frame.
SFrameInfo describe(const CFrame& frame)
{
    SFrameInfo info;
    info.pData = static_cast<const unsigned char*>(frame.getImage());
    info.nDataSize = frame.getImageSize();
    info.nWidth = frame.getImageWidth();
    info.nHeight = frame.getImageHeight();
    info.nWidthReg = 320;
    info.nHeightReg = 240;
    info.nPixelType = frame.getImagePixelFormat();
    info.nPaddingX = frame.getImagePadddingX();
    info.nPaddingY = frame.getImagePadddingY();
    info.nBlockId = frame.getBlockId();
    info.nPayloadType = frame.getPayLoadTypes().back();
    info.nTimeStamp = frame.getImageTimeStamp();
    return info;
}

// The image part of a multi-part buffer, as the acquisition path finds it.
void imagePart(const CFrame& frame, SFrameInfo& info)
{
    const uint8_t* p = static_cast<const uint8_t*>(frame.getImage());
    SmatImage part;
    if (!smatImage(p, frame.getImageSize(), part))
        return;
    info.pData = p + part.at;
    info.nDataSize = uint32_t(part.length);
    info.nWidth = part.width;
    info.nHeight = part.height;
}

} // namespace

class TestOstrakamVistrel : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }
    void convert_data();
    void convert();
    void copiesPerFrame_data();
    void copiesPerFrame();
};

void TestOstrakamVistrel::convert_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("tolerance"); // mean grey difference to the Mono8 frame
    QTest::addColumn<int>("status");
    const char* exact[] = {"Mono10", "Mono10Packed", "Mono12", "Mono12Packed", "Mono16", "RGB8Packed", "BGR8Packed",
                           "BayerRG8", "BayerRG10", "BayerRG10Packed", "BayerRG12", "BayerRG12Packed", "BayerBG8",
                           "BayerBG10", "BayerBG10Packed", "BayerBG12", "BayerBG12Packed", "BayerGB8", "BayerGB10",
                           "BayerGB10Packed", "BayerGB12", "BayerGB12Packed", "YUV411Packed", "YUV422Packed",
                           "YUV422_YUYV_Packed", "YUV444Packed"};
    for (const char* f : exact)
        QTest::newRow(f) << f << 6 << FrameStatus::Ok;
    QTest::newRow("Mono4p") << "Mono4p" << 16 << FrameStatus::Ok;
    QTest::newRow("Mono1p") << "Mono1p" << 90 << FrameStatus::Ok;
    QTest::newRow("JPEG") << "JPEG" << 8 << FrameStatus::Ok;
}

void TestOstrakamVistrel::convert()
{
    QFETCH(QString, format);
    QFETCH(int, tolerance);
    QFETCH(int, status);
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    rig.sim->setSceneSpeed(0); // the conveyor stands: frames differ by noise only
    rig.sim->setImagePadding(8, 0);
    QVERIFY(rig.set("GainRaw", "0")); // little noise; the longer exposure keeps the brightness
    QVERIFY(rig.set("ExposureTime", "4000"));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    auto shot = [&](CFrame& frame) {
        return CCmdNode(rig.camera, "TriggerSoftware").execute() && rig.stream->getFrame(frame, kFrameWaitMs);
    };
    CFrame mono, other;
    QVERIFY(shot(mono));
    QVERIFY(rig.set("PixelFormat", format.toStdString()));
    QVERIFY(shot(other));
    CQtHybridFrame reference(describe(mono));
    QCOMPARE(reference.isHybridFrameValid(), FrameStatus::Ok);
    CQtHybridFrame converted(describe(other));
    QCOMPARE(converted.isHybridFrameValid(), status);
    if (status != FrameStatus::Ok)
        return;
    QCOMPARE(converted.getConvertedWidth(), 320u);
    QCOMPARE(converted.getConvertedHeight(), 240u);
    double diff = 0;
    int n = 0, bright = 0;
    for (int y = 1; y < 239; y += 3)
        for (int x = 1; x < 319; x += 3, ++n) {
            const int g = greyAt(converted, x, y);
            diff += std::abs(g - greyAt(reference, x, y));
            bright += g > 150;
        }
    QVERIFY2(diff / n <= tolerance, qPrintable(QString::number(diff / n)));
    QVERIFY(bright > n / 50); // labels are in the picture
}

// Bytes copied as they are from the reader's drawing to the displayed picture,
// per frame, against the picture's size: the reader draws its picture straight
// into the buffer it sends (in a multi-part buffer as well); the display
// library demosaics straight from that buffer, and copies a Mono8 picture once.
void TestOstrakamVistrel::copiesPerFrame_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("readerCopies");
    QTest::addColumn<double>("displayCopies");
    for (const char* form : {"chunk", "smat"}) {
        QTest::newRow(qPrintable(QString("%1 BayerRG8").arg(form))) << form << "BayerRG8" << 0.0 << 0.0;
        QTest::newRow(qPrintable(QString("%1 Mono8").arg(form))) << form << "Mono8" << 0.0 << 1.0;
        QTest::newRow(qPrintable(QString("%1 BayerRG12").arg(form))) << form << "BayerRG12" << 0.0 << 0.0;
    }
}

void TestOstrakamVistrel::copiesPerFrame()
{
    QFETCH(QString, form);
    QFETCH(QString, format);
    QFETCH(double, readerCopies);
    QFETCH(double, displayCopies);
    const int w = 2448, h = 2048;
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G3.json", w, h));
    rig.sim->setResultForm(form.toStdString());
    QVERIFY(rig.set("PixelFormat", format.toStdString()));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    CCmdNode trigger(rig.camera, "TriggerSoftware");
    CFrame frame;
    // The first frame builds the conveyor.
    QVERIFY(trigger.execute() && rig.stream->getFrame(frame, kFrameWaitMs));
    const int frames = 3;
    uint64_t reader = 0, display = 0;
    for (int k = 0; k < frames; ++k) {
        const uint64_t r0 = Sim::frameBytesCopied();
        QVERIFY(trigger.execute() && rig.stream->getFrame(frame, kFrameWaitMs));
        reader += Sim::frameBytesCopied() - r0;
        SFrameInfo info = describe(frame);
        info.nWidthReg = uint32_t(w);
        info.nHeightReg = uint32_t(h);
        if (form == "smat")
            imagePart(frame, info);
        const uint64_t d0 = RGBConverter::copiedBytes();
        CQtHybridFrame picture(info);
        display += RGBConverter::copiedBytes() - d0;
        QCOMPARE(picture.isHybridFrameValid(), FrameStatus::Ok);
        QCOMPARE(picture.getConvertedWidth(), uint32_t(w));
    }
    const double pixels = double(w) * h * frames;
    QCOMPARE(reader / pixels, readerCopies);
    QCOMPARE(display / pixels, displayCopies);
}

QTEST_GUILESS_MAIN(TestOstrakamVistrel)
#include "tst_ostrakam_vistrel.moc"
