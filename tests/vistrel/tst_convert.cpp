// Pixel format conversion and the frame object, on small hand-made payloads.
#include "BayerDemosaic.h"
#include "FrameInfo.h"
#include "QtHybridFrame.h"
#include "RGBConverter.h"

#include <QThreadPool>
#include <QtTest>

#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Builds small payloads in memory, runs them through CQtHybridFrame or directly through
// RGBConverter, and compares status, sizes and pixel bytes with values worked out by hand or by a
// second route. Most cases take the same path: Bytes go into a Payload, info() wraps that in a
// descriptor, and the frame converts while it is being constructed, so a test only inspects the
// result. The demosaic mode, the thread count of the global pool, the SIMD path and the count of
// copied bytes are shared by the whole process. They must therefore be set or sampled before the
// frame is built, and tests that change the thread count or SIMD path put it back before their
// checks can return early.
typedef std::vector<uint8_t> Bytes;
// Lets Bytes travel through QVariant, which addColumn and QFETCH need for the payload and pixel
// columns.
Q_DECLARE_METATYPE(Bytes)

namespace {

// The payload lives in a block of exactly its size, so a read past it is caught
// by AddressSanitizer in the sanitizer build of this test.
struct Payload {
    // The block is owned here and descriptors only borrow it. A const Payload still hands out a
    // writable pointer, because constness of a unique_ptr does not reach what it points to.
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    // An empty payload still allocates one byte but records size 0, so the frame gets a real
    // pointer with length 0 and the length check is what gets tested, not a null pointer.
    explicit Payload(const Bytes& b) : data(new uint8_t[b.empty() ? 1 : b.size()]), size(uint32_t(b.size()))
    {
        std::copy(b.begin(), b.end(), data.get());
    }
};

// Fills a descriptor that borrows the payload's block, so the Payload must live at least until the
// frame has been constructed. padX is the filler in bytes after a source row; wr and hr are the
// configured size, which the bit-packed and list formats in these tests are given and the others
// mostly leave at 0.
SFrameInfo info(uint32_t type, const Payload& p, int w, int h, uint32_t padX = 0, uint32_t wr = 0, uint32_t hr = 0,
                uint32_t payloadType = PayloadType::Image)
{
    SFrameInfo f;
    f.pData = p.data.get();
    f.nDataSize = p.size;
    // Signed sizes wrap on purpose: the height of -3 in errors_data arrives as 4294967293 and has
    // to be refused.
    f.nWidth = uint32_t(w);
    f.nHeight = uint32_t(h);
    f.nWidthReg = wr;
    f.nHeightReg = hr;
    f.nPixelType = type;
    f.nPaddingX = padX;
    f.nPayloadType = payloadType;
    // A fixed number that userDataAndChunk reads back through getBlockId.
    f.nBlockId = 42;
    return f;
}

// Encodes a picture in memory with libjpeg, asking value(row, column, component) for each sample.
// One component gives grey, three RGB and any other count is declared as CMYK, so callers pass 1,
// 3 or 4.
Bytes jpeg(int w, int h, int components, const std::function<uint8_t(int, int, int)>& value, int quality = 100)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the output itself and may replace it as it
    // grows, so mem and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    // The colour space must be set before jpeg_set_defaults, which derives the component setup
    // from it.
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    jpeg_set_defaults(&c);
    // TRUE keeps the quantization tables within baseline limits, so the stream carries the FF C0
    // frame header that corruptJpeg_data searches for.
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w * components));
    // jpeg_write_scanlines advances next_scanline, which makes it both the loop counter and the
    // row number handed to value. One row buffer is enough because each row is consumed before the
    // next is filled.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k)
                row[size_t(x * components + k)] = value(int(c.next_scanline), x, k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not release the memory destination's buffer, so it is copied
    // out here and then freed with free, matching libjpeg's malloc.
    Bytes out(mem, mem + size);
    free(mem);
    return out;
}

// Lays out 16-bit samples low byte first, whatever the host order: 0x1234 becomes 0x34, 0x12.
Bytes le16(std::initializer_list<unsigned> words)
{
    Bytes b;
    for (unsigned w : words) {
        b.push_back(uint8_t(w));
        b.push_back(uint8_t(w >> 8));
    }
    return b;
}

// Counts calls of releaseCounter; userDataAndChunk resets it before use.
int g_released = 0;
// Takes ownership of a heap int, so it must not be paired with a pointer to a static or local
// variable.
void releaseCounter(void* p)
{
    ++g_released;
    delete static_cast<int*>(p);
}

}  // namespace

// Qt Test runs each private slot and pairs it by name with the slot ending in _data, calling the
// test once per row. A failed check returns from the slot at once, which is why shared settings
// are restored ahead of the checks.
class TestConvert : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void errors_data();
    void errors();
    void truncatedPayloads_data();
    void truncatedPayloads();
    void pointListStopsAndFails();
    void rectangleList();
    void jpegGreyAndColour();
    void corruptJpeg_data();
    void corruptJpeg();
    void noConverter();
    void userDataAndChunk();
    void demosaicSettingPerFrame();
    void converterDirect();
    void largePayloadCopy_data();
    void largePayloadCopy();
    void rgbSwapBothPaths_data();
    void bayerFrameReadsInPlace_data();
    void bayerFrameReadsInPlace();
    void copiesPerFrame_data();
    void copiesPerFrame();
    void rgbSwapBothPaths();
    // Runs on the same two rows, baseline and avx2, so that both width ranges cover the same
    // paths.
    void rgbSwapVectorSeams_data() { rgbSwapBothPaths_data(); }
    void rgbSwapVectorSeams();
};

// Every format: payload, geometry, the expected pixel rows (without filler),
// row stride, buffer length and converted pixel type.
void TestConvert::formats_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("padX");
    QTest::addColumn<uint>("widthReg");
    QTest::addColumn<uint>("heightReg");
    QTest::addColumn<Bytes>("payload");
    QTest::addColumn<int>("outWidth");   // pixels per row checked
    QTest::addColumn<int>("outHeight");
    // Bytes from one output row to the next, filler included. The colour and Mono8 rows below are
    // rounded up to a multiple of 4.
    QTest::addColumn<int>("stride");
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<Bytes>("pixels");  // outHeight rows of outWidth pixels

    using namespace PixelFormat;
    // Bits are taken from the lowest up: 0x01 lights pixel 0, and 0x82 has bits 1 and 7 set, which
    // light pixels 9 and 15.
    QTest::newRow("Mono1p") << Mono1p << 16 << 1 << 0u << 16u << 1u << Bytes{0x01, 0x82} << 16 << 1 << 16 << 16u << true
                            << Bytes{255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255};
    // Pixels run on across row ends without alignment. 5 x 2 pixels are 10 bits in two bytes, and
    // the second row starts at bit 5 of the first byte, so the result is checked as one run of 10.
    QTest::newRow("Mono1p partial byte") << Mono1p << 5 << 2 << 0u << 5u << 2u << Bytes{0xFF, 0x02} << 10 << 1 << 10
                                         << 10u << true << Bytes{255, 255, 255, 255, 255, 255, 255, 255, 0, 255};
    // The low nibble comes first and moves to the top of the output byte: 0x2F gives 0xF0, then
    // 0x20.
    QTest::newRow("Mono4p width 4") << Mono4p << 4 << 1 << 0u << 4u << 1u << Bytes{0x2F, 0x31} << 4 << 1 << 4 << 4u
                                    << true << Bytes{0xF0, 0x20, 0x10, 0x30};
    // The second row begins in the high nibble of 0x31, since six nibbles fill three bytes with no
    // break between rows. The output rows do get filler: 3 pixels take 4 bytes, so two rows make
    // 8.
    QTest::newRow("Mono4p width 3") << Mono4p << 3 << 2 << 0u << 3u << 2u << Bytes{0x2F, 0x31, 0x54} << 3 << 2 << 4
                                    << 8u << true << Bytes{0xF0, 0x20, 0x10, 0x30, 0x40, 0x50};
    // Three pixels need two bytes, and the last high nibble, 3, belongs to no pixel.
    QTest::newRow("Mono4p odd count") << Mono4p << 3 << 1 << 0u << 3u << 1u << Bytes{0x2F, 0x31} << 3 << 1 << 4 << 4u
                                      << true << Bytes{0xF0, 0x20, 0x10};
    // The payload has 5 + 2 + 5 = 12 bytes: padding follows the first row, and the last row may
    // end without it. The 99s must not reach the picture, whose own rows are 8 bytes.
    QTest::newRow("Mono8 width 5 padding 2") << Mono8 << 5 << 2 << 2u << 0u << 0u
                                             << Bytes{1, 2, 3, 4, 5, 99, 99, 6, 7, 8, 9, 10} << 5 << 2 << 8 << 16u << true
                                             << Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A sample is shifted right by 2 and cut to its low byte, with no saturation: 0x03FF gives
    // 255, 0x0400 gives 0x100 and so 0, and 0xFFFF still gives 255.
    QTest::newRow("Mono10") << Mono10 << 4 << 1 << 0u << 0u << 0u << le16({0x03FF, 0x0400, 0x0004, 0xFFFF}) << 4 << 1
                            << 12 << 12u << false << Bytes{255, 255, 255, 0, 0, 0, 1, 1, 1, 255, 255, 255};
    // Here the shift is 4, so 0x0123 becomes 0x12 and 0x1000 wraps to 0. The single padding byte
    // puts the second row at odd offset 5, so its samples are not 2-byte aligned.
    QTest::newRow("Mono12 padding 1") << Mono12 << 2 << 2 << 1u << 0u << 0u
                                      << [] { Bytes b = le16({0x0FF0, 0x1000}); b.push_back(7); Bytes c = le16({0x0010, 0x0123}); b.insert(b.end(), c.begin(), c.end()); return b; }()
                                      << 2 << 2 << 8 << 16u << false << Bytes{255, 255, 255, 0, 0, 0, 1, 1, 1, 0x12, 0x12, 0x12};
    // The high byte is kept, and one 3-byte pixel is padded to a row of 4.
    QTest::newRow("Mono16") << Mono16 << 1 << 1 << 0u << 0u << 0u << le16({0x1234}) << 1 << 1 << 4 << 4u << false
                            << Bytes{0x12, 0x12, 0x12};
    // Two pixels share three bytes. The first and third hold their upper 8 bits; the middle one
    // holds low bits and is dropped, which the 0xFF values prove.
    QTest::newRow("Mono10Packed") << Mono10Packed << 4 << 1 << 0u << 0u << 0u << Bytes{10, 0xFF, 20, 30, 0xFF, 40} << 4
                                  << 1 << 12 << 12u << false << Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
    // Three pixels take 4.5 bytes, rounded up to 5, so the second row starts on a fresh byte with
    // 11 instead of sharing one with the first.
    QTest::newRow("Mono12Packed odd width") << Mono12Packed << 3 << 2 << 0u << 0u << 0u
                                            << Bytes{10, 0, 20, 30, 0, 11, 0, 21, 31, 0} << 3 << 2 << 12 << 24u << false
                                            << Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 11, 11, 11, 21, 21, 21, 31, 31, 31};
    // The output order is blue, green, red, so the outer bytes of each pixel trade places: 1, 2, 3
    // becomes 3, 2, 1.
    QTest::newRow("RGB8Packed") << RGB8Packed << 2 << 1 << 0u << 0u << 0u << Bytes{1, 2, 3, 4, 5, 6} << 2 << 1 << 8 << 8u
                                << false << Bytes{3, 2, 1, 6, 5, 4};
    {
        // The source is already in output order, so the pixel bytes stay as they are. Values 1 to
        // 15 and 101 to 115 tell the rows apart, and the payload ends after 31 bytes without
        // padding for the last row.
        Bytes src, px;
        for (int i = 0; i < 15; ++i) src.push_back(uint8_t(i + 1));
        src.push_back(0); // padding
        for (int i = 0; i < 15; ++i) src.push_back(uint8_t(i + 101));
        for (int i = 0; i < 15; ++i) px.push_back(uint8_t(i + 1));
        for (int i = 0; i < 15; ++i) px.push_back(uint8_t(i + 101));
        QTest::newRow("BGR8Packed width 5") << BGR8Packed << 5 << 2 << 1u << 0u << 0u << src << 5 << 2 << 16 << 32u
                                            << false << px;
    }
    // Bytes come as U, Y, V. With both chroma values at 128 the luma 100 passes through as grey; U
    // = 255 pushes blue past the range, where it clamps to 255, and lowers green from 200 to 157.
    QTest::newRow("YUV444 grey and clamp") << YUV444Packed << 2 << 1 << 0u << 0u << 0u
                                           << Bytes{128, 100, 128, 255, 200, 128} << 2 << 1 << 8 << 8u << false
                                           << Bytes{100, 100, 100, 255, 157, 200};
    // Both pixels share U = 0 and V = 128. Blue falls below zero and clamps to 0, green rises by
    // 44 (100 to 144, 10 to 54) and red stays equal to the luma.
    QTest::newRow("YUV422 floor of negative") << YUV422Packed << 2 << 1 << 0u << 0u << 0u << Bytes{0, 100, 128, 10}
                                              << 2 << 1 << 8 << 8u << false << Bytes{0, 144, 100, 0, 54, 10};
    // Luma comes first in this order: Y 10, U 128, Y 20, V 255. V adds 178 to red, giving 188 and
    // 198, green clamps to 0 and blue keeps the luma.
    QTest::newRow("YUV422_YUYV") << YUV422_YUYV_Packed << 2 << 1 << 0u << 0u << 0u << Bytes{10, 128, 20, 255} << 2 << 1
                                 << 8 << 8u << false << Bytes{10, 0, 188, 20, 0, 198};
    // Six bytes carry four pixels, with chroma at offsets 0 and 3 and luma in the rest. Neutral
    // chroma of 128 turns the lumas 1 to 4 straight into grey.
    QTest::newRow("YUV411") << YUV411Packed << 4 << 1 << 0u << 0u << 0u << Bytes{128, 1, 2, 128, 3, 4} << 4 << 1 << 12
                            << 12u << false << Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // A single row has no neighbours above or below to take the other colours from, so its samples
    // come out as grey.
    QTest::newRow("BayerBG8 height 1") << BayerBG8 << 3 << 1 << 0u << 0u << 0u << Bytes{5, 6, 7} << 3 << 1 << 12 << 12u
                                       << false << Bytes{5, 5, 5, 6, 6, 6, 7, 7, 7};
    // Samples wider than a byte are reduced as for Mono10 before they become grey, so 0x400 wraps
    // to 0.
    QTest::newRow("BayerRG10 height 1") << BayerRG10 << 2 << 1 << 0u << 0u << 0u << le16({0x3FF, 0x400}) << 2 << 1 << 8
                                        << 8u << false << Bytes{255, 255, 255, 0, 0, 0};
    // As for the packed mono formats, the middle byte is ignored and 9 and 8 are the two pixels.
    QTest::newRow("BayerGB12Packed height 1") << BayerGB12Packed << 2 << 1 << 0u << 0u << 0u << Bytes{9, 1, 8} << 2 << 1
                                              << 8 << 8u << false << Bytes{9, 9, 9, 8, 8, 8};
    // 2x2 BG, bilinear: corners only.
    QTest::newRow("BayerBG8 2x2") << BayerBG8 << 2 << 2 << 0u << 0u << 0u << Bytes{10, 20, 30, 40} << 2 << 2 << 8 << 16u
                                  << false << Bytes{10, 25, 40, 10, 20, 40, 10, 30, 40, 10, 25, 40};
    // The samples of the BG case with red and blue exchanged. At the top left green is (20 + 30) /
    // 2 = 25, while red 40 and blue 10 come from the only samples of their colour. The zero after
    // each row is padding.
    QTest::newRow("BayerRG8 2x2 padded") << BayerRG8 << 2 << 2 << 1u << 0u << 0u << Bytes{10, 20, 0, 30, 40, 0} << 2 << 2
                                         << 8 << 16u << false << Bytes{40, 25, 10, 40, 20, 10, 40, 30, 10, 40, 25, 10};
    // Records are 4 bytes: a value, then a row and column counted from 1. 0x10 0x01 is row 1,
    // column 1, so index 0; 0x30 0x04 is row 3, column 4, so index 2 * 4 + 3 = 11. The all-zero
    // record ends the list, otherwise the 0xFF record after it would fail the conversion.
    QTest::newRow("PointList") << PointList << 4 << 3 << 0u << 4u << 3u
                               << Bytes{0x80, 0x00, 0x10, 0x01, 0x55, 0x00, 0x30, 0x04, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}
                               << 12 << 1 << 12 << 12u << true << Bytes{128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55};
}

void TestConvert::formats()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, padX);
    QFETCH(uint, widthReg);
    QFETCH(uint, heightReg);
    QFETCH(Bytes, payload);
    QFETCH(int, outWidth);
    QFETCH(int, outHeight);
    QFETCH(int, stride);
    QFETCH(uint, length);
    QFETCH(bool, grey);
    QFETCH(Bytes, pixels);

    // The expected Bayer pixels are bilinear, and the mode is shared by the process, so it is set
    // before the frame is built.
    CQtHybridFrame::setBayerDemosaic(EBayerBilinear);
    // Held by pointer so that the payload can be destroyed while the frame is still in use.
    std::unique_ptr<Payload> p(new Payload(payload));
    CQtHybridFrame frame(info(type, *p, width, height, padX, widthReg, heightReg));
    // The camera's buffer goes back as soon as the frame is built: the frame keeps
    // no copy of it and never reads it again (the sanitizer build sees a late read).
    std::fill(p->data.get(), p->data.get() + p->size, uint8_t(0xEE));
    p.reset();
    QCOMPARE(frame.isHybridFrameValid(), FrameStatus::Ok);
    QCOMPARE(frame.getConvertedDataSize(), length);
    QCOMPARE(frame.getConvertedPixelType(), int(grey ? PixelFormat::Mono8 : PixelFormat::BGR8Packed));
    // A finished frame offers no raw payload, since the block it was built from is already gone.
    QVERIFY(!frame.getRawData());
    QCOMPARE(frame.getRawDataSize(), 0u);
    const uint8_t* out = frame.getConvertedData();
    QVERIFY(out);
    const int bpp = grey ? 1 : 3;
    // Only picture bytes are compared: out steps by stride, while the expected rows are packed.
    // The content of the filler is left open.
    for (int y = 0; y < outHeight; ++y)
        for (int i = 0; i < outWidth * bpp; ++i)
            QVERIFY2(out[y * stride + i] == pixels[size_t(y * outWidth * bpp + i)],
                     qPrintable(QString("row %1 byte %2: %3").arg(y).arg(i).arg(out[y * stride + i])));
}

void TestConvert::errors_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("padX");
    QTest::addColumn<Bytes>("payload");
    QTest::addColumn<int>("status");
    using namespace PixelFormat;
    // NoConverter means that no conversion exists for the pixel type; ConvertFailed means that one
    // was chosen but the geometry or payload does not fit it.
    const int failed = FrameStatus::ConvertFailed, none = FrameStatus::NoConverter;
    QTest::newRow("BayerGR8") << BayerGR8 << 2 << 2 << 0u << Bytes(4, 1) << none;
    QTest::newRow("unknown code") << 0x12345678u << 2 << 2 << 0u << Bytes(4, 1) << none;
    QTest::newRow("empty payload") << Mono8 << 2 << 2 << 0u << Bytes() << failed;
    QTest::newRow("width 0") << Mono8 << 0 << 2 << 0u << Bytes(4, 1) << failed;
    QTest::newRow("negative height") << Mono8 << 2 << -3 << 0u << Bytes(4, 1) << failed;
    // Two rows of 4 need 8 bytes, and one is missing.
    QTest::newRow("Mono8 short") << Mono8 << 4 << 2 << 0u << Bytes(7, 1) << failed;
    // 4 + 4 + 4 = 12 bytes would be enough, as the last row needs no padding; 11 is the first size
    // that has to fail.
    QTest::newRow("Mono8 padding short") << Mono8 << 4 << 2 << 4u << Bytes(11, 1) << failed;
    // The product of these sizes does not fit in 32 bits, so a size check done in 32 bits could
    // wrap to a small number and accept 16 bytes.
    QTest::newRow("Mono8 huge width") << Mono8 << 0x7FFFFFFF << 0x7FFFFFFF << 0u << Bytes(16, 1) << failed;
    // In 32 bits the row distance 2 + 0xFFFFFFFF wraps to 1, which would seem to fit in 16 bytes.
    QTest::newRow("Mono8 huge padding") << Mono8 << 2 << 2 << 0xFFFFFFFFu << Bytes(16, 1) << failed;
    // The output row would need 3 * 0x40000000 = 0xC0000000 bytes, more than a signed 32-bit size
    // can hold.
    QTest::newRow("BGR8 huge output") << BGR8Packed << 0x40000000 << 1 << 0u << Bytes(16, 1) << failed;
    // Unlike Mono8, a Bayer payload may not be larger than its geometry: 10 / 2 gives rows of 5
    // where 4 are expected.
    QTest::newRow("Bayer row too long") << BayerBG8 << 4 << 2 << 0u << Bytes(10, 1) << failed;
    QTest::newRow("Bayer row too short") << BayerBG8 << 4 << 2 << 0u << Bytes(7, 1) << failed;
    // The row would be 4 + 9 = 13 bytes, but the payload has just 4 for each of the two rows.
    QTest::newRow("Bayer padding beyond row") << BayerBG8 << 4 << 2 << 9u << Bytes(8, 1) << failed;
    // One column leaves no horizontal neighbour to demosaic from.
    QTest::newRow("Bayer width 1") << BayerBG8 << 1 << 4 << 0u << Bytes(4, 1) << failed;
    // The 10 bytes would hold two rows rounded up to 5, yet an odd width is refused for packed
    // Bayer, while packed mono accepts it.
    QTest::newRow("Bayer packed odd width") << BayerBG10Packed << 3 << 2 << 0u << Bytes(10, 1) << failed;
    // The single-row grey path checks its length as well: four 2-byte samples need 8 bytes.
    QTest::newRow("Bayer height 1 short") << BayerBG12 << 4 << 1 << 0u << Bytes(7, 1) << failed;
}

void TestConvert::errors()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, padX);
    QFETCH(Bytes, payload);
    QFETCH(int, status);
    Payload p(payload);
    CQtHybridFrame frame(info(type, p, width, height, padX));
    QCOMPARE(frame.isHybridFrameValid(), status);
    QCOMPARE(frame.getRawPixelType(), int(type));
    // Only this status promises empty buffers. After ConvertFailed a frame may still hold part of
    // a picture, as pointListStopsAndFails shows, so its buffers are not checked here.
    if (status == FrameStatus::NoConverter) {
        QVERIFY(!frame.getRawData());
        QCOMPARE(frame.getRawDataSize(), 0u);
        QVERIFY(!frame.getConvertedData());
        QCOMPARE(frame.getConvertedDataSize(), 0u);
    }
}

// For every format: a valid payload converts, every shorter one fails and is
// never read past its end.
void TestConvert::truncatedPayloads_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("padX");
    QTest::addColumn<int>("size");
    using namespace PixelFormat;
    // size is the smallest payload that converts. Mono and colour rows omit the last padding, as
    // in Mono8: 3 * 5 + 2 * 2 = 19. Bayer rows include it, as in BayerRG10: 5 * (8 + 2) = 50. A
    // new row needs the exact figure, because the test expects success at size and failure below
    // it.
    const struct { const char* name; uint32_t type; int w, h; uint32_t pad; int size; } rows[] = {
        {"Mono1p", Mono1p, 8, 5, 0, 5}, {"Mono4p", Mono4p, 5, 3, 0, 8}, {"Mono8", Mono8, 5, 3, 2, 19},
        {"Mono10", Mono10, 5, 3, 1, 32}, {"Mono10Packed", Mono10Packed, 4, 3, 0, 18},
        {"Mono12", Mono12, 3, 3, 0, 18}, {"Mono12Packed", Mono12Packed, 5, 3, 1, 26}, {"Mono16", Mono16, 3, 2, 0, 12},
        {"RGB8Packed", RGB8Packed, 3, 3, 1, 29}, {"BGR8Packed", BGR8Packed, 3, 3, 0, 27},
        {"BayerRG8", BayerRG8, 5, 3, 0, 15}, {"BayerRG10", BayerRG10, 4, 5, 2, 50},
        {"BayerRG10Packed", BayerRG10Packed, 4, 3, 0, 18}, {"BayerRG12", BayerRG12, 4, 3, 0, 24},
        {"BayerRG12Packed", BayerRG12Packed, 6, 3, 1, 30}, {"BayerBG8", BayerBG8, 6, 7, 0, 42},
        {"BayerBG10", BayerBG10, 6, 3, 0, 36}, {"BayerBG10Packed", BayerBG10Packed, 6, 3, 0, 27},
        {"BayerBG12", BayerBG12, 3, 3, 0, 18}, {"BayerBG12Packed", BayerBG12Packed, 4, 2, 0, 12},
        {"BayerGB8", BayerGB8, 7, 6, 1, 48}, {"BayerGB10", BayerGB10, 4, 6, 0, 48},
        {"BayerGB10Packed", BayerGB10Packed, 8, 6, 0, 72}, {"BayerGB12", BayerGB12, 4, 9, 0, 72},
        {"BayerGB12Packed", BayerGB12Packed, 4, 6, 0, 36}, {"BayerBG8 height 1", BayerBG8, 5, 1, 0, 5},
        {"YUV411Packed", YUV411Packed, 4, 3, 1, 20}, {"YUV422Packed", YUV422Packed, 4, 3, 0, 24},
        {"YUV422_YUYV_Packed", YUV422_YUYV_Packed, 3, 2, 0, 16}, {"YUV444Packed", YUV444Packed, 3, 3, 0, 27},
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.type << r.w << r.h << r.pad << r.size;
}

void TestConvert::truncatedPayloads()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, padX);
    QFETCH(int, size);
    const uint32_t wr = uint32_t(width), hr = uint32_t(height);
    // Walks down one byte at a time to 0. Each length gets its own exact block, so a read past the
    // shortened end lands outside the allocation.
    for (int n = size; n >= 0; --n) {
        Bytes b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            b[size_t(i)] = uint8_t(i * 37 + 11);
        Payload p(b);
        CQtHybridFrame frame(info(type, p, width, height, padX, wr, hr));
        const bool isBayer = (type & 0xFFFF) >= 0x0009 && (type & 0xFFFF) <= 0x0013 && type != PixelFormat::Mono16;
        // For the Bayer codes matched above, the verdict hangs on whole bytes per row. BayerRG8
        // with 5 x 3 has 15 / 3 = 5; at 14 bytes the quotient drops to 4 and the frame must fail.
        if (n == size)
            QVERIFY2(frame.isHybridFrameValid() == FrameStatus::Ok, qPrintable(QString("full size %1").arg(n)));
        else if (!(isBayer && height > 1 && n / height == size / height))
            QVERIFY2(frame.isHybridFrameValid() == FrameStatus::ConvertFailed, qPrintable(QString("size %1").arg(n)));
    }
}

void TestConvert::pointListStopsAndFails()
{
    // Out of range: plotted points stay, the conversion fails.
    Payload bad(Bytes{0x80, 0x00, 0x10, 0x01, 0x01, 0x00, 0x40, 0x01});
    // The first record plots 0x80 at row 1, column 1. The second names row 4 of a picture with
    // three rows.
    CQtHybridFrame f1(info(PixelFormat::PointList, bad, 4, 3, 0, 4, 3));
    QCOMPARE(f1.isHybridFrameValid(), FrameStatus::ConvertFailed);
    QVERIFY(f1.getConvertedData());
    QCOMPARE(int(f1.getConvertedData()[0]), 0x80);
    // Row 0 (number 0) is below the first row.
    Payload zeroRow(Bytes{0x10, 0x00, 0x00, 0x01});
    CQtHybridFrame f2(info(PixelFormat::PointList, zeroRow, 4, 3, 0, 4, 3));
    QCOMPARE(f2.isHybridFrameValid(), FrameStatus::ConvertFailed);
    // A trailing partial record is not read.
    Payload partial(Bytes{0x80, 0x00, 0x10, 0x01, 0x7F, 0x00});
    CQtHybridFrame f3(info(PixelFormat::PointList, partial, 4, 3, 0, 4, 3));
    QCOMPARE(f3.isHybridFrameValid(), FrameStatus::Ok);
    QCOMPARE(f3.getConvertedWidth(), 4u);
    QCOMPARE(f3.getConvertedHeight(), 3u);
}

void TestConvert::rectangleList()
{
    auto rec = [](int y0, int x0, int y1, int x1) {
        // A record is 32 bytes, but only the first 8 carry the corners; the 0xEE fill shows that
        // the remainder has no effect.
        Bytes b(32, 0xEE);
        // Corners are stored as 16-bit numbers, high byte first, in the order y0, x0, y1, x1 and
        // counted from 1.
        const int v[4] = {y0, x0, y1, x1};
        for (int i = 0; i < 4; ++i) {
            b[size_t(2 * i)] = uint8_t(v[i] >> 8);
            b[size_t(2 * i + 1)] = uint8_t(v[i]);
        }
        return b;
    };
    Bytes payload = rec(1, 3, 2, 2);  // x0 > x1: skipped
    const Bytes good = rec(1, 1, 3, 4);
    payload.insert(payload.end(), good.begin(), good.end());
    const Bytes third = rec(4, 5, 4, 5);  // beyond the frame height of 2: not read
    payload.insert(payload.end(), third.begin(), third.end());
    Payload p(payload);
    // The frame height of 2 is the number of records to read, while the configured size of 5 x 4
    // gives the picture its shape.
    CQtHybridFrame f(info(PixelFormat::RectangleList, p, 5, 2, 0, 5, 4));
    QCOMPARE(f.isHybridFrameValid(), FrameStatus::Ok);
    QCOMPARE(f.getConvertedDataSize(), 20u);
    QCOMPARE(f.getConvertedPixelType(), int(PixelFormat::Mono8));
    // Four rows of 5 without filler. The rectangle covers rows 1 to 3 and columns 1 to 4 and only
    // its outline is drawn, so the second row reads 255, 0, 0, 255, 0.
    const Bytes expect = {255, 255, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0};
    QVERIFY(std::equal(expect.begin(), expect.end(), f.getConvertedData()));
}

void TestConvert::jpegGreyAndColour()
{
    const Bytes grey = jpeg(9, 5, 1, [](int, int, int) { return uint8_t(128); });
    Payload pg(grey);
    // The descriptor's size and raw pixel type do not matter for a JPEG payload.
    CQtHybridFrame fg(info(PixelFormat::BayerBG8, pg, 0, 0, 0, 0, 0, PayloadType::Jpeg));
    QCOMPARE(fg.isHybridFrameValid(), FrameStatus::Ok);
    QCOMPARE(fg.getConvertedWidth(), 9u);
    QCOMPARE(fg.getConvertedHeight(), 5u);
    // 9 x 5 bytes: JPEG rows carry no filler here, unlike Mono8, where a width of 9 would be
    // rounded up to 12.
    QCOMPARE(fg.getConvertedDataSize(), 45u);
    QCOMPARE(fg.getConvertedPixelType(), int(PixelFormat::Mono8));
    QCOMPARE(fg.getRawPixelType(), int(PixelFormat::BayerBG8));
    for (int i = 0; i < 45; ++i)
        QVERIFY(qAbs(int(fg.getConvertedData()[i]) - 128) <= 1);

    // Red left half, blue right half: output is blue, green, red.
    const Bytes colour = jpeg(16, 8, 3, [](int, int x, int k) { return uint8_t(x < 8 ? (k == 0 ? 250 : 0) : (k == 2 ? 250 : 0)); });
    Payload pc(colour);
    CQtHybridFrame fc(info(0, pc, 0, 0, 0, 0, 0, PayloadType::Jpeg));
    QCOMPARE(fc.isHybridFrameValid(), FrameStatus::Ok);
    QCOMPARE(fc.getConvertedDataSize(), 16u * 8u * 3u);
    QCOMPARE(fc.getConvertedPixelType(), int(PixelFormat::BGR8Packed));
    // Both probes sit in row 3, at columns 2 and 13, away from the colour edge at column 8. JPEG
    // is lossy and blurs colour there, hence also the wide limits.
    const uint8_t* left = fc.getConvertedData() + 3 * (3 * 16 + 2);
    const uint8_t* right = fc.getConvertedData() + 3 * (3 * 16 + 13);
    QVERIFY(left[2] > 200 && left[0] < 40);
    QVERIFY(right[0] > 200 && right[2] < 40);
}

void TestConvert::corruptJpeg_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("mustFail");
    const Bytes good = jpeg(32, 16, 3, [](int y, int x, int k) { return uint8_t(x * 7 + y * 3 + k * 50); }, 80);
    QTest::newRow("garbage") << Bytes{1, 2, 3, 4, 5, 6, 7, 8} << true;
    QTest::newRow("SOI only") << Bytes{0xFF, 0xD8} << true;
    Bytes badSof = good;
    for (size_t i = 0; i + 1 < badSof.size(); ++i)
        if (badSof[i] == 0xFF && badSof[i + 1] == 0xC0) {
            // After the two marker bytes come a 2-byte length and a 1-byte precision, which puts
            // the height at offsets 5 and 6.
            badSof[i + 5] = 0;  // height 0
            badSof[i + 6] = 0;
            break;
        }
    QTest::newRow("zero height") << badSof << true;
    // A well-formed JPEG, refused because it has four components instead of one or three.
    QTest::newRow("CMYK") << jpeg(8, 8, 4, [](int, int, int) { return uint8_t(9); }) << true;
    // libjpeg can fill in missing scan data and still finish, so a truncated file may convert or
    // fail; these rows do not fix the status.
    for (size_t cut : {size_t(20), good.size() / 3, good.size() / 2, good.size() - 3})
        QTest::addRow("truncated at %zu", cut) << Bytes(good.begin(), good.begin() + long(cut)) << false;
    Bytes flipped = good;
    // Every seventh byte of the second half is changed, but the last two, the end marker, are
    // kept.
    for (size_t i = good.size() / 2; i < good.size() - 2; i += 7)
        flipped[i] ^= 0x5A;
    QTest::newRow("scrambled scan") << flipped << false;
}

void TestConvert::corruptJpeg()
{
    QFETCH(Bytes, data);
    QFETCH(bool, mustFail);
    Payload p(data);
    CQtHybridFrame f(info(0, p, 7, 3, 0, 0, 0, PayloadType::Jpeg));
    if (mustFail)
        QCOMPARE(f.isHybridFrameValid(), FrameStatus::ConvertFailed);
    // Either way the process lives and the frame stays usable.
    QCOMPARE(f.getRawDataSize(), 0u);
    // Any picture left after a damaged file must at least report a size that goes with its
    // pointer.
    if (f.getConvertedData())
        QVERIFY(f.getConvertedDataSize() > 0);
}

void TestConvert::noConverter()
{
    // Eight bytes are the right amount for 2 x 2 samples of two bytes, so the status can only come
    // from the pixel type.
    Payload p(Bytes(8, 3));
    CQtHybridFrame f(info(PixelFormat::BayerGR12, p, 2, 2));
    QCOMPARE(f.isHybridFrameValid(), FrameStatus::NoConverter);
    QCOMPARE(f.getRawPixelType(), int(PixelFormat::BayerGR12));
    QVERIFY(!f.getConvertedData());
    // Mono1p with nWidth 0: failed status, converted data by the configured size.
    Payload m(Bytes{0xFF, 0x00});
    CQtHybridFrame f2(info(PixelFormat::Mono1p, m, 0, 2, 0, 8, 2));
    QCOMPARE(f2.isHybridFrameValid(), FrameStatus::ConvertFailed);
    QVERIFY(f2.getConvertedData());
    // One output byte per pixel of the configured 8 x 2, even though the frame's own width is 0.
    QCOMPARE(f2.getConvertedDataSize(), 16u);
    QCOMPARE(f2.getConvertedWidth(), 8u);
}

void TestConvert::userDataAndChunk()
{
    Payload p(Bytes(4, 1));
    g_released = 0;
    {
        CQtHybridFramePtr f(new CQtHybridFrame(info(PixelFormat::Mono8, p, 2, 2)));
        QCOMPARE(QString(f->getChunkData()), QString());
        f->setChunkData("abc");
        QCOMPARE(QString(f->getChunkData()), QString("abc"));
        // Static, because the frame is given no release function for it and must leave it alone
        // when it is replaced.
        static int kept = 1;
        f->setUserData(&kept, nullptr);  // never released by the frame
        int* second = new int(2);
        f->setUserData(second, releaseCounter);
        QCOMPARE(f->getUserData(), static_cast<void*>(second));
        QCOMPARE(f->getBlockId(), 42ull);
        // A second owner keeps the frame alive after f is reset, so the count must stay 0 until
        // this pointer goes out of scope and then be exactly 1: no missed and no double release.
        CQtHybridFramePtr other = f;
        f.reset();
        QCOMPARE(g_released, 0);
    }
    QCOMPARE(g_released, 1);
}

void TestConvert::demosaicSettingPerFrame()
{
    Bytes b(64);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 29);
    Payload p(b);
    CQtHybridFrame::setBayerDemosaic(EBayerNearestNeighbor);
    // The mode is taken when a frame is constructed. Later changes of the setting must not alter
    // this picture, which is why both frames are compared only after the mode has changed twice.
    CQtHybridFrame nn(info(PixelFormat::BayerBG8, p, 8, 8));
    CQtHybridFrame::setBayerDemosaic(EBayerEdgeSensing);
    CQtHybridFrame es(info(PixelFormat::BayerBG8, p, 8, 8));
    // Back to bilinear, so that later tests do not inherit edge sensing.
    CQtHybridFrame::setBayerDemosaic(EBayerBilinear);
    QCOMPARE(nn.isHybridFrameValid(), 0);
    QCOMPARE(es.isHybridFrameValid(), 0);
    QVERIFY(!std::equal(nn.getConvertedData(), nn.getConvertedData() + nn.getConvertedDataSize(), es.getConvertedData()));
    // Nearest neighbour: the cell's blue at (1, 1).
    QCOMPARE(int(nn.getConvertedData()[24 + 3]), int(b[0]));
}

void TestConvert::converterDirect()
{
    // Odd Bayer height: one scratch row more than the recorded length.
    Bytes src(15, 50);
    RGBConverter c;
    QVERIFY(!c.convert());  // nothing set
    // The order matters: choose the converter, hand over the source, then convert. The bare
    // convert call above fails because neither step has been done.
    QVERIFY(c.setConverter(PixelFormat::BayerBG8, PayloadType::Image));
    QVERIFY(c.setSource(src.data(), uint32_t(src.size()), 5, 3, 5, 3, 0, 0));
    c.setDemosaic(EBayerBilinear);
    QVERIFY(c.convert());
    // A row of 5 pixels takes 15 bytes, rounded up to 16, and three rows make 48. The scratch row
    // for the odd height is not counted.
    QCOMPARE(c.rgbSize(), 16 * 3);
    // Rectangle list with frame height 0: draws nothing, succeeds.
    RGBConverter r;
    QVERIFY(r.setConverter(PixelFormat::RectangleList, PayloadType::Image));
    Bytes rect(32, 0);
    // These are the low bytes of the four corner numbers, describing a rectangle at row 1, column
    // 1. If the record were read, the first pixel would be 255.
    rect[1] = 1; rect[3] = 1; rect[5] = 1; rect[7] = 1;
    // Frame height 0 means that no record is read; the configured 3 x 2 still yields 6 bytes, all
    // left at 0.
    QVERIFY(r.setSource(rect.data(), 32, 3, 0, 3, 2, 0, 0));
    QVERIFY(r.convert());
    QCOMPARE(r.monoSize(), 6);
    QCOMPARE(int(r.monoData()[0]), 0);
    // JPEG selection keeps the stored code 0.
    RGBConverter j;
    QVERIFY(j.setConverter(PixelFormat::Mono8, PayloadType::Jpeg));
    QCOMPARE(j.pixelType(), 0u);
    QVERIFY(!j.setConverter(PixelFormat::BayerGR8, PayloadType::Image));
    // After release the converter forgets its geometry and gives up its buffer, so pointers from
    // rgbData must not be used beyond this point.
    c.release();
    QCOMPARE(c.width(), 0);
    QVERIFY(!c.rgbData());
}

// Large payloads are copied by several threads in runs of cache lines: every
// byte arrives, also at odd sizes and with more threads than runs.
void TestConvert::largePayloadCopy_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("threads");
    // One byte under 1 MiB; the next row sits exactly on it, so both sides of the limit are
    // covered.
    QTest::newRow("below the banded size") << (1 << 20) - 1 << 8;
    QTest::newRow("banded size, 2 threads") << (1 << 20) << 2;
    QTest::newRow("odd size, 3 threads") << (1 << 20) + 12345 << 3;
    // 2621447 bytes, just over 2.5 MiB, with an odd tail of 7 bytes that fits no whole cache line.
    QTest::newRow("more threads than runs") << (5 << 19) + 7 << 16;
    QTest::newRow("camera frame, 7 threads") << 2448 * 2048 + 1 << 7;
}

void TestConvert::largePayloadCopy()
{
    QFETCH(int, size);
    QFETCH(int, threads);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    // setSource makes the copy, so the thread count has to be in place before that call.
    pool->setMaxThreadCount(threads);
    Bytes src(size_t(size) + 64);
    // A linear congruential generator, of which the top byte is used because its low bits repeat
    // quickly. A run copied to the wrong place would therefore show in the comparison.
    uint32_t v = 12345;
    for (uint8_t& b : src)
        b = uint8_t((v = v * 1103515245u + 12345u) >> 24);
    // Start one byte in: the source need not be aligned.
    RGBConverter c;
    QVERIFY(c.setConverter(PixelFormat::Mono8, PayloadType::Image));
    // The payload is described as one pixel wide and size rows high, so any byte count is a valid
    // Mono8 geometry.
    const bool set = c.setSource(src.data() + 1, uint32_t(size), 1, size, 1, uint32_t(size), 0, 0);
    // Restored before the first check, since a failing QVERIFY returns and would leave the pool
    // changed for later tests.
    pool->setMaxThreadCount(before);
    QVERIFY(set);
    QCOMPARE(c.sourceSize(), uint32_t(size));
    QVERIFY(std::memcmp(c.sourceData(), src.data() + 1, size_t(size)) == 0);
}

void TestConvert::bayerFrameReadsInPlace_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("demosaic");
    using namespace PixelFormat;
    QTest::newRow("RG8 camera frame, 8 threads") << uint(BayerRG8) << 2448 << 2048 << 8 << int(EBayerBilinear);
    QTest::newRow("RG8 edge sensing, 3 threads") << uint(BayerRG8) << 1280 << 1024 << 3 << int(EBayerEdgeSensing);
    // An odd height leaves a last row without a partner to complete its 2 x 2 cell.
    QTest::newRow("BG8 odd height, 5 threads") << uint(BayerBG8) << 1026 << 1023 << 5 << int(EBayerBilinear);
    QTest::newRow("GB12 two bytes a sample, 8 threads") << uint(BayerGB12) << 1024 << 600 << 8 << int(EBayerBilinear);
    QTest::newRow("RG8 one thread") << uint(BayerRG8) << 1280 << 1024 << 1 << int(EBayerNearestNeighbor);
    // 1000 x 1000 is 1000000 bytes, below the 1048576 where largePayloadCopy places the banded
    // size.
    QTest::newRow("RG8 below the banded size") << uint(BayerRG8) << 1000 << 1000 << 8 << int(EBayerBilinear);
}

// The frame demosaics straight from the caller's buffer, copying nothing: the
// picture is the one the converter makes from its own copy of the payload.
void TestConvert::bayerFrameReadsInPlace()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, threads);
    QFETCH(int, demosaic);
    const size_t bytes = size_t(width) * size_t(height) * (type == PixelFormat::BayerGB12 ? 2 : 1);
    Bytes payload(bytes);
    uint32_t v = 777;
    for (uint8_t& b : payload)
        b = uint8_t((v = v * 1103515245u + 12345u) >> 24);
    // Samples are stored low byte first, so masking each odd byte with 0x0F keeps them within 12
    // bits, at most 4095.
    if (type == PixelFormat::BayerGB12)
        for (size_t i = 1; i < payload.size(); i += 2)
            payload[i] &= 0x0F;
    const Payload p(payload);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    const EBayerDemosaic mode = CQtHybridFrame::bayerDemosaic();
    CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(demosaic));
    // The counter runs for the whole process, so the difference around the constructor is what
    // counts. It is read again before the second converter starts, whose setSource copies the
    // payload and would add to it.
    const uint64_t copiedBefore = RGBConverter::copiedBytes();
    CQtHybridFrame frame(info(type, p, width, height));
    const uint64_t copied = RGBConverter::copiedBytes() - copiedBefore;
    RGBConverter steps;
    bool ok = steps.setConverter(type, PayloadType::Image) &&
              steps.setSource(p.data.get(), p.size, width, height, uint32_t(width), uint32_t(height), 0, 0);
    // A converter used directly is told the mode here, while the frame takes it from the shared
    // setting; both must match for the pictures to be equal.
    steps.setDemosaic(demosaic);
    ok = ok && steps.convert();
    CQtHybridFrame::setBayerDemosaic(mode);
    pool->setMaxThreadCount(before);
    QVERIFY(ok);
    QCOMPARE(frame.isHybridFrameValid(), 0);
    QCOMPARE(copied, uint64_t(0));
    QVERIFY(!frame.getRawData());
    QCOMPARE(int(frame.getConvertedDataSize()), steps.rgbSize());
    // Compares the complete buffers, row filler included.
    QVERIFY(std::memcmp(frame.getConvertedData(), steps.rgbData(), size_t(steps.rgbSize())) == 0);
}

// Bytes copied as they are per frame, against the frame's payload size: a
// picture that is the payload's rows costs their one copy, every other
// conversion writes its picture straight from the payload and copies nothing.
void TestConvert::copiesPerFrame_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("padX");
    QTest::addColumn<int>("bytesPerPixel");
    // Bytes copied, divided by the bytes of the picture without padding: 0 for a conversion
    // straight from the payload, 1 for one plain copy of the rows.
    QTest::addColumn<double>("copies");
    using namespace PixelFormat;
    QTest::newRow("BayerRG8 camera frame") << uint(BayerRG8) << 2448 << 2048 << 0u << 1 << 0.0;
    QTest::newRow("BayerGB12 camera frame") << uint(BayerGB12) << 2448 << 2048 << 0u << 2 << 0.0;
    QTest::newRow("BayerBG8 small frame") << uint(BayerBG8) << 64 << 48 << 0u << 1 << 0.0;
    QTest::newRow("Mono8 camera frame") << uint(Mono8) << 2448 << 2048 << 0u << 1 << 1.0;
    // The 8 padding bytes per row are not copied, so the ratio stays at exactly 1.
    QTest::newRow("Mono8 rows padded in the payload") << uint(Mono8) << 640 << 480 << 8u << 1 << 1.0;
    QTest::newRow("BGR8 camera frame") << uint(BGR8Packed) << 2448 << 2048 << 0u << 3 << 1.0;
    QTest::newRow("RGB8 camera frame") << uint(RGB8Packed) << 2448 << 2048 << 0u << 3 << 0.0;
    QTest::newRow("Mono12 camera frame") << uint(Mono12) << 2448 << 2048 << 0u << 2 << 0.0;
}

void TestConvert::copiesPerFrame()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, padX);
    QFETCH(int, bytesPerPixel);
    QFETCH(double, copies);
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel) + padX;
    const Payload p(Bytes(rowBytes * size_t(height), 0x21));
    const uint64_t before = RGBConverter::copiedBytes();
    CQtHybridFrame frame(info(type, p, width, height, padX));
    const uint64_t copied = RGBConverter::copiedBytes() - before;
    QCOMPARE(frame.isHybridFrameValid(), FrameStatus::Ok);
    // Against the frame's pixel bytes (row padding of the payload is not copied).
    QCOMPARE(double(copied) / (double(width) * height * bytesPerPixel), copies);
}

void TestConvert::rgbSwapBothPaths_data()
{
    // The number handed to vistrelSetSimdPath: 0 for the baseline code, 1 for AVX2.
    QTest::addColumn<int>("path");
    QTest::newRow("baseline") << 0;
    QTest::newRow("avx2") << 1;
}

namespace {

// Converts RGB8 frames of every width in [wFrom, wTo], heights 1..hMax, each
// padding, and compares every pixel with the swapped source; empty when all match.
QString checkRgbSwap(int wFrom, int wTo, int hMax, std::initializer_list<uint> pads)
{
    for (int w = wFrom; w <= wTo; ++w)
        for (int h = 1; h <= hMax; ++h)
            for (uint pad : pads) {
                // The last row has no padding: width 2, height 3 and padding 2 give (6 + 2) * 2 +
                // 6 = 22 bytes. A vector load running past the final pixel would leave the block.
                Bytes b(size_t(3 * w + int(pad)) * size_t(h - 1) + size_t(3 * w));
                for (size_t i = 0; i < b.size(); ++i)
                    b[i] = uint8_t(i * 7 + 1);
                Payload p(b);
                CQtHybridFrame frame(info(PixelFormat::RGB8Packed, p, w, h, pad));
                // The output row rounded up to a multiple of 4: width 5 gives 15, then 16. The
                // source row advances by 3 * w + pad instead, so the two offsets are worked out
                // separately.
                const int stride = (3 * w + 3) & ~3;
                const uint8_t* out = frame.getConvertedData();
                if (frame.isHybridFrameValid() != FrameStatus::Ok || !out)
                    return QString("%1x%2: no image").arg(w).arg(h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* sp = b.data() + size_t(y) * (3 * w + pad) + 3 * x;
                        const uint8_t* op = out + y * stride + 3 * x;
                        // Blue and red trade places and green stays; the message gives the
                        // position as row, then column.
                        if (op[0] != sp[2] || op[1] != sp[1] || op[2] != sp[0])
                            return QString("%1x%2 pad %3: pixel (%4,%5)").arg(w).arg(h).arg(pad).arg(y).arg(x);
                    }
            }
    return QString();
}

}  // namespace

// RGB8 rows run in vectors on the AVX2 path with a scalar or overlapping tail:
// every width up to 40, with and without payload padding, on both paths.
void TestConvert::rgbSwapBothPaths()
{
    QFETCH(int, path);
    // The call returns the path now in effect. A different answer means the requested one cannot
    // run here, so the row is skipped, not failed.
    if (vistrelSetSimdPath(path) != path) {
        vistrelSetSimdPath(-1);
        QSKIP("this processor has no AVX2");
    }
    const QString err = checkRgbSwap(1, 40, 3, {0u, 2u});
    // Undone before the check, because QVERIFY2 returns on failure and the forced path would carry
    // over into later tests.
    vistrelSetSimdPath(-1);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// Wider rows: several whole vectors and every overlap of the last one, with
// odd paddings that shift the source rows off any alignment.
void TestConvert::rgbSwapVectorSeams()
{
    QFETCH(int, path);
    if (vistrelSetSimdPath(path) != path) {
        vistrelSetSimdPath(-1);
        QSKIP("this processor has no AVX2");
    }
    // Continues at width 41, where rgbSwapBothPaths stops. Two rows are enough to get a second
    // source row displaced by the padding.
    const QString err = checkRgbSwap(41, 100, 2, {0u, 1u, 3u});
    vistrelSetSimdPath(-1);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// Supplies a main without an application object; the tests need only the Qt core classes and the
// global thread pool.
QTEST_APPLESS_MAIN(TestConvert)
#include "tst_convert.moc"
