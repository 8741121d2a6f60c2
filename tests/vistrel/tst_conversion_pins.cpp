// The pictures the frame object makes, pinned by checksum: every converted
// format and Bayer layout, every demosaic mode, small odd geometries with row
// padding and the 2448x2048 camera size on one and four threads. The sums were
// taken from the converter before its payload handling was reworked; any change
// to a single output byte shows here.
//
// VISTREL_PINS_PRINT=1 prints the table of sums the current build makes.
#include "BayerDemosaic.h"
#include "FrameInfo.h"
#include "QtHybridFrame.h"

#include <QThreadPool>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Format {
    const char* name;
    uint32_t code;
    // Payload bytes of one row of w pixels.
    uint64_t (*rowBytes)(uint64_t w);
    bool bayer;
};

uint64_t bytes1(uint64_t w) { return w; }
uint64_t bytes2(uint64_t w) { return 2 * w; }
uint64_t bytes3(uint64_t w) { return 3 * w; }
uint64_t bytesPacked(uint64_t w) { return (3 * w + 1) / 2; }
uint64_t bytesYuv411(uint64_t w) { return 6 * ((w + 3) / 4); }
uint64_t bytesYuv422(uint64_t w) { return 4 * ((w + 1) / 2); }
uint64_t bytesBit(uint64_t w) { return (w + 7) / 8; }
uint64_t bytesNibble(uint64_t w) { return (w + 1) / 2; }

using namespace PixelFormat;
const Format kFormats[] = {
    {"Mono1p", Mono1p, bytesBit, false},
    {"Mono4p", Mono4p, bytesNibble, false},
    {"Mono8", Mono8, bytes1, false},
    {"Mono10", Mono10, bytes2, false},
    {"Mono10Packed", Mono10Packed, bytesPacked, false},
    {"Mono12", Mono12, bytes2, false},
    {"Mono12Packed", Mono12Packed, bytesPacked, false},
    {"Mono16", Mono16, bytes2, false},
    {"RGB8Packed", RGB8Packed, bytes3, false},
    {"BGR8Packed", BGR8Packed, bytes3, false},
    {"BayerRG8", BayerRG8, bytes1, true},
    {"BayerRG10", BayerRG10, bytes2, true},
    {"BayerRG10Packed", BayerRG10Packed, bytesPacked, true},
    {"BayerRG12", BayerRG12, bytes2, true},
    {"BayerRG12Packed", BayerRG12Packed, bytesPacked, true},
    {"BayerBG8", BayerBG8, bytes1, true},
    {"BayerBG10", BayerBG10, bytes2, true},
    {"BayerBG10Packed", BayerBG10Packed, bytesPacked, true},
    {"BayerBG12", BayerBG12, bytes2, true},
    {"BayerBG12Packed", BayerBG12Packed, bytesPacked, true},
    {"BayerGB8", BayerGB8, bytes1, true},
    {"BayerGB10", BayerGB10, bytes2, true},
    {"BayerGB10Packed", BayerGB10Packed, bytesPacked, true},
    {"BayerGB12", BayerGB12, bytes2, true},
    {"BayerGB12Packed", BayerGB12Packed, bytesPacked, true},
    {"YUV411Packed", YUV411Packed, bytesYuv411, false},
    {"YUV422Packed", YUV422Packed, bytesYuv422, false},
    {"YUV422_YUYV_Packed", YUV422_YUYV_Packed, bytesYuv422, false},
    {"YUV444Packed", YUV444Packed, bytes3, false},
};

struct Geometry {
    const char* name;
    int w, h;
    uint32_t pad;
};
const Geometry kSmall[] = {{"38x23 pad 3", 38, 23, 3}, {"37x21 pad 1", 37, 21, 1}, {"64x2", 64, 2, 0}, {"101x1", 101, 1, 0}};
const Geometry kCamera = {"2448x2048", 2448, 2048, 0};

// A picture-like payload: smooth ramps, sharp stripes (edges in both directions)
// and noise, the same bytes on every run.
std::vector<uint8_t> payload(uint64_t rowBytes, int h, uint32_t pad)
{
    std::vector<uint8_t> v(size_t((rowBytes + pad) * uint64_t(h)));
    uint32_t s = 0x9E3779B9u;
    for (int y = 0; y < h; ++y)
        for (uint64_t i = 0; i < rowBytes + pad; ++i) {
            s = s * 1103515245u + 12345u;
            const unsigned ramp = unsigned((i * 3 + uint64_t(y) * 2) & 0xFF);
            const unsigned stripe = ((i / 40) + (uint64_t(y) / 33)) & 1 ? 90 : 0;
            v[size_t(uint64_t(y) * (rowBytes + pad) + i)] = uint8_t(ramp / 2 + stripe + ((s >> 24) & 31));
        }
    return v;
}

// FNV-1a over the pixel bytes of each row; filler after a row is not part of the picture.
uint64_t pictureSum(const CQtHybridFrame& f)
{
    // 0: no picture (a packed Bayer row of an odd width is refused).
    const uint8_t* p = f.getConvertedData();
    if (f.isHybridFrameValid() != 0 || !p)
        return 0;
    const uint64_t w = f.getConvertedWidth(), h = f.getConvertedHeight();
    const bool grey = f.getConvertedPixelType() == int(PixelFormat::Mono8);
    const uint64_t pixelBytes = grey ? w : 3 * w;
    const uint64_t stride = h ? f.getConvertedDataSize() / h : 0;
    if (stride < pixelBytes)
        return 1;
    uint64_t sum = 1469598103934665603ull;
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < pixelBytes; ++x) {
            sum ^= p[y * stride + x];
            sum *= 1099511628211ull;
        }
    return sum ^ (pixelBytes << 48) ^ h;
}

struct Case {
    std::string name;
    const Format* format;
    Geometry geometry;
    int mode;
    int threads;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    const char* modeNames[] = {"nearest", "bilinear", "edge"};
    for (const Format& f : kFormats) {
        for (int mode = f.bayer ? 0 : 1; mode <= (f.bayer ? 2 : 1); ++mode) {
            const std::string base = std::string(f.name) + (f.bayer ? std::string(" ") + modeNames[mode] : "");
            for (const Geometry& g : kSmall)
                out.push_back({base + " " + g.name, &f, g, mode, 1});
            for (int threads : {1, 4})
                if (f.bayer || threads == 4)
                    out.push_back({base + " " + kCamera.name, &f, kCamera, mode, threads});
        }
    }
    return out;
}

// Sums taken before the rework (one entry per case name; the thread count is not
// part of the name: every thread count must give the same picture).
const std::map<std::string, uint64_t>& pinned()
{
    static const std::map<std::string, uint64_t> m = {
#include "conversion_pins.inc"
    };
    return m;
}

}  // namespace

class TestConversionPins : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void printTable();
};

void TestConversionPins::pictures_data()
{
    QTest::addColumn<int>("index");
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i)
        QTest::newRow((all[i].name + " " + std::to_string(all[i].threads) + "t").c_str()) << int(i);
}

void TestConversionPins::pictures()
{
    QFETCH(int, index);
    static const std::vector<Case> all = cases();
    const Case& c = all[size_t(index)];
    const Geometry& g = c.geometry;
    const uint64_t rowBytes = c.format->rowBytes(uint64_t(g.w));
    const std::vector<uint8_t> bytes = payload(rowBytes, g.h, g.pad);
    // The payload in a block of exactly its size (the sanitizer build catches reads past it).
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    SFrameInfo info;
    info.pData = block.get();
    info.nDataSize = uint32_t(bytes.size());
    info.nWidth = uint32_t(g.w);
    info.nHeight = uint32_t(g.h);
    info.nWidthReg = uint32_t(g.w);
    info.nHeightReg = uint32_t(g.h);
    info.nPixelType = c.format->code;
    info.nPaddingX = g.pad;
    info.nPayloadType = PayloadType::Image;

    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(c.threads);
    const EBayerDemosaic mode = CQtHybridFrame::bayerDemosaic();
    CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(c.mode));
    uint64_t sum = 0;
    {
        CQtHybridFrame frame(info);
        sum = pictureSum(frame);
    }
    CQtHybridFrame::setBayerDemosaic(mode);
    pool->setMaxThreadCount(before);

    if (qEnvironmentVariableIsSet("VISTREL_PINS_PRINT")) {
        std::printf("PIN {\"%s\", 0x%016llxull},\n", c.name.c_str(), (unsigned long long)sum);
        return;
    }
    const auto it = pinned().find(c.name);
    QVERIFY2(it != pinned().end(), "no pinned sum for this case");
    QCOMPARE(QString::number(sum, 16), QString::number(it->second, 16));
}

// Every case has its sum and no sum is left without a case.
void TestConversionPins::printTable()
{
    std::map<std::string, int> names;
    for (const Case& c : cases())
        names[c.name] = 1;
    QCOMPARE(names.size(), pinned().size());
    for (const auto& p : pinned())
        QVERIFY2(names.count(p.first), p.first.c_str());
}

QTEST_APPLESS_MAIN(TestConversionPins)
#include "tst_conversion_pins.moc"
