// Demosaic kernels against the naive reference, plus hand-computed pixels.
#include "BayerDemosaic.h"
#include "BayerReference.h"
#include "FrameInfo.h"

#include <QThreadPool>
#include <QtTest>

#include <random>

#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include <vector>

namespace {

// Feeds generated Bayer images to the demosaic kernels and checks the pixels they return. In the
// main path makeSource() builds raw rows together with their 8-bit reduction, run() calls one
// kernel on the raw rows, and compare() recomputes each pixel from the reduction with
// ref::pixel(). Other tests use hand-computed values or a relation between two kernels, such as RG
// being BG with blue and red exchanged. The SIMD path and the thread count of the global pool
// outlive a test, so a test that changes them has to set them back before it returns.
enum Kind { K8, K10, K12, KPacked };

struct KernelInfo {
    const char* name;
    BayerKernel fn;
    ref::Layout layout;
    Kind kind;
};

// Tests pick kernels by position (0 is RG8, 4 is BG8, 8 is GB8, 11 is GB12) and loop up to 12, so
// a new or moved entry changes what they run.
const KernelInfo kKernels[] = {
    {"RG8", demosaicBayerRG8, ref::RG, K8},       {"RG10", demosaicBayerRG10, ref::RG, K10},
    {"RGPacked", demosaicBayerRGPacked, ref::RG, KPacked}, {"RG12", demosaicBayerRG12, ref::RG, K12},
    {"BG8", demosaicBayerBG8, ref::BG, K8},       {"BG10", demosaicBayerBG10, ref::BG, K10},
    {"BGPacked", demosaicBayerBGPacked, ref::BG, KPacked}, {"BG12", demosaicBayerBG12, ref::BG, K12},
    {"GB8", demosaicBayerGB8, ref::GB, K8},       {"GB10", demosaicBayerGB10, ref::GB, K10},
    {"GBPacked", demosaicBayerGBPacked, ref::GB, KPacked}, {"GB12", demosaicBayerGB12, ref::GB, K12},
};

// A source image in a kernel's sample kind, with its 8-bit reduction.
struct Source {
    std::vector<uint8_t> bytes;  // exactly h rows of rowLength bytes
    // Bytes from one row to the next, padding included.
    int rowLength = 0;
    int padding = 0;
    ref::Image reduced;
};

// When given, values holds w * h raw samples in the kernel's own bit depth, not reduced ones.
// Padding and packed middle bytes still come from rng, so a given source depends on the seed and
// on the calls made before it.
Source makeSource(Kind kind, int w, int h, int padding, std::mt19937& rng, const std::vector<uint16_t>* values = nullptr)
{
    Source s;
    s.padding = padding;
    // A packed row stores two samples in three bytes, so w must be even: w = 8 takes 12 bytes.
    const int sampleBytes = kind == K8 ? w : (kind == KPacked ? 3 * (w / 2) : 2 * w);
    s.rowLength = sampleBytes + padding;
    s.bytes.assign(size_t(s.rowLength) * size_t(h), 0);
    s.reduced.w = w;
    s.reduced.h = h;
    s.reduced.samples.resize(size_t(w) * size_t(h));
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = s.bytes.data() + size_t(y) * size_t(s.rowLength);
        for (int x = 0; x < w; ++x) {
            const unsigned v = values ? (*values)[size_t(y) * size_t(w) + size_t(x)] : unsigned(any(rng));
            uint8_t r8 = 0;
            switch (kind) {
            case K8: row[x] = uint8_t(v); r8 = uint8_t(v); break;
            // Low byte first. The reduction drops the two lowest bits and discards everything
            // above bit 9; random values fill all 16 bits, so a kernel that saturated instead of
            // wrapping would not match.
            case K10: row[2 * x] = uint8_t(v); row[2 * x + 1] = uint8_t(v >> 8); r8 = uint8_t((v >> 2) & 0xFF); break;
            case K12: row[2 * x] = uint8_t(v); row[2 * x + 1] = uint8_t(v >> 8); r8 = uint8_t((v >> 4) & 0xFF); break;
            case KPacked: {
                const int k = x / 2;
                // The even sample of a group goes to its first byte and the odd one to its third:
                // x = 5 has k = 2 and lands in byte 8.
                row[3 * k + 2 * (x & 1)] = uint8_t(v);
                row[3 * k + 1] = uint8_t(any(rng));  // low bits: never read
                r8 = uint8_t(v);
                break;
            }
            }
            s.reduced.samples[size_t(y) * size_t(w) + size_t(x)] = r8;
        }
        // Random padding makes a kernel that took it for samples differ from the reference.
        for (int p = 0; p < padding; ++p)
            row[sampleBytes + p] = uint8_t(any(rng));
    }
    return s;
}

struct Output {
    std::vector<uint8_t> bytes;
    int stride = 0;
    bool ok = false;
};

// Output buffers start out filled with this value, which lets compare() notice a write into the
// filler bytes of a row.
const uint8_t kFill = 0xA5;

Output run(const KernelInfo& k, const Source& s, int mode)
{
    const int w = s.reduced.w, h = s.reduced.h;
    Output o;
    // Rounds the row up to a multiple of 4 bytes: w = 5 needs 15 and gets 16, leaving one filler
    // byte.
    o.stride = (3 * w + 3) & ~3;
    // An odd height gets one output row more, matching the even working image. compare() looks
    // only at the h real rows.
    o.bytes.assign(size_t(o.stride) * size_t(h + (h & 1)), kFill);
    // The width is not an argument, so it has to follow from the row length and the padding. The
    // output filler is passed as bytes per row, not as a stride.
    o.ok = k.fn(s.bytes.data(), o.bytes.data(), h, s.rowLength, s.padding, uint32_t(o.stride - 3 * w), mode);
    return o;
}

// Compares every pixel byte of the real rows and checks that filler is untouched.
QString compare(const KernelInfo& k, const Source& s, const Output& o, int mode)
{
    // An empty string means a match. Otherwise the text names the first difference, with the row
    // before the column.
    if (!o.ok)
        return "kernel failed";
    const int w = s.reduced.w, h = s.reduced.h;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = o.bytes.data() + size_t(y) * size_t(o.stride);
        for (int x = 0; x < w; ++x) {
            const ref::Px p = ref::pixel(k.layout, mode, s.reduced, y, x);
            if (row[3 * x] != p.b || row[3 * x + 1] != p.g || row[3 * x + 2] != p.r)
                return QString("pixel (%1,%2): got %3,%4,%5 expected %6,%7,%8")
                    .arg(y).arg(x).arg(row[3 * x]).arg(row[3 * x + 1]).arg(row[3 * x + 2])
                    .arg(p.b).arg(p.g).arg(p.r);
        }
        for (int f = 3 * w; f < o.stride; ++f)
            if (row[f] != kFill)
                return QString("filler byte %1 of row %2 written").arg(f).arg(y);
    }
    return QString();
}

// Points at the blue byte, with green and red after it. The pointer is valid only as long as o.
const uint8_t* px(const Output& o, int y, int x)
{
    return o.bytes.data() + size_t(y) * size_t(o.stride) + 3 * size_t(x);
}

}  // namespace

class TestBayer : public QObject {
    Q_OBJECT
private slots:
    void matchesReference_data();
    void matchesReference();
    void uniformImage();
    void hamiltonAdams_data();
    void hamiltonAdams();
    void oddHeightBilinearLastRow();
    void gbTopLeftGreen();
    void sampleReduction();
    void packedMiddleByteIgnored();
    void rgIsBgSwapped();
    void gbIsRgFlipped();
    void unknownModeIsEdgeSensing();
    void refusesTooNarrow();
    void largeFrameMatchesReference();
    void bandSplits_data();
    void bandSplits();
    void vectorRegistersLeftClean();
    void bothSimdPaths_data();
    void bothSimdPaths();
    void bothSimdPathsLargeFrame();
    void vectorSeams_data();
    void vectorSeams();
};

void TestBayer::matchesReference_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<int>("mode");
    for (int k = 0; k < 12; ++k)
        for (int mode = 0; mode < 3; ++mode)
            QTest::addRow("%s/mode%d", kKernels[k].name, mode) << k << mode;
}

void TestBayer::matchesReference()
{
    QFETCH(int, kernel);
    QFETCH(int, mode);
    const KernelInfo& k = kKernels[kernel];
    // Each data row has its own seed, so a failing one gives the same images when it is run alone.
    std::mt19937 rng(1234u + unsigned(kernel * 7 + mode));
    const int widths[] = {2, 3, 4, 5, 6, 7, 8, 10, 13, 16};
    // Heights 2 to 4 make edge sensing fall back to nearest; from 5 on its own rule runs. Odd
    // heights bring in the repeated row.
    for (int h = 2; h <= 9; ++h) {
        for (int w : widths) {
            if (k.kind == KPacked && (w & 1))
                continue;  // packed rows always hold an even number of samples
            for (int padding : {0, 3}) {
                const Source s = makeSource(k.kind, w, h, padding, rng);
                const Output o = run(k, s, mode);
                const QString err = compare(k, s, o, mode);
                if (!err.isEmpty())
                    QFAIL(qPrintable(QString("%1x%2 padding %3: %4").arg(w).arg(h).arg(padding).arg(err)));
            }
        }
    }
    // Low-contrast data, where the edge rule's ties and small differences matter.
    std::uniform_int_distribution<int> near(100, 104);
    for (int h : {6, 7, 9}) {
        std::vector<uint16_t> values(size_t(12) * size_t(h));
        // Shifted up by the bits the kernel drops, so the reduced samples are again 100 to 104:
        // 100 << 2 = 400 in 10 bits.
        for (auto& v : values)
            v = uint16_t(near(rng) << (k.kind == K10 ? 2 : (k.kind == K12 ? 4 : 0)));
        const Source s = makeSource(k.kind, 12, h, 0, rng, &values);
        const QString err = compare(k, s, run(k, s, mode), mode);
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
}

void TestBayer::uniformImage()
{
    std::mt19937 rng(7);
    for (const KernelInfo& k : kKernels) {
        for (int mode = 0; mode < 3; ++mode) {
            for (int h : {2, 5, 8}) {
                const int w = 6;
                const uint16_t v8 = 77;
                // Picks the raw value that reduces to 77: 308 in 10 bits, 1232 in 12 bits.
                const uint16_t raw = k.kind == K10 ? uint16_t(v8 << 2) : (k.kind == K12 ? uint16_t(v8 << 4) : v8);
                std::vector<uint16_t> values(size_t(w * h), raw);
                const Source s = makeSource(k.kind, w, h, 0, rng, &values);
                const Output o = run(k, s, mode);
                QVERIFY(o.ok);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* p = px(o, y, x);
                        // On a flat image the means equal the samples and all gradients are zero,
                        // so every mode and border rule must return 77 in all three channels.
                        QVERIFY2(p[0] == v8 && p[1] == v8 && p[2] == v8,
                                 qPrintable(QString("%1 mode %2 h %3 at %4,%5").arg(k.name).arg(mode).arg(h).arg(y).arg(x)));
                    }
            }
        }
    }
}

void TestBayer::hamiltonAdams_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("green");
    // Both Laplacians are 0 and both differences 20. The vertical pair gives (50 + 70) >> 1 = 60,
    // where the horizontal one would give 20.
    QTest::newRow("tie takes vertical") << 100 << 100 << 50 << 70 << 10 << 30 << 60;
    // One less on the right makes the horizontal difference 19 against 20, so the result is (10 +
    // 29) >> 1 = 19.
    QTest::newRow("horizontal smaller") << 100 << 100 << 50 << 70 << 10 << 29 << 19;
    // The Laplacian is 510, so 255 + (510 >> 2) = 382 before clamping.
    QTest::newRow("clamp high") << 255 << 0 << 255 << 255 << 255 << 255 << 255;
    // The Laplacian is -510 and -510 >> 2 is -128, so 50 - 128 = -78 before clamping.
    QTest::newRow("clamp low, floor shift") << 0 << 255 << 50 << 50 << 50 << 50 << 0;
    // lapV = -3 adds -1 (floor), lapH large so vertical wins.
    QTest::newRow("floor of negative") << 100 << 0 << 100 << 100 << 0 << 200 << 99;
}

void TestBayer::hamiltonAdams()
{
    QFETCH(int, own);
    QFETCH(int, second);
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, green);
    // BG, blue site at (4, 4) of an 8x8 image.
    const int w = 8, h = 8;
    // The rest can stay zero: green at (4, 4) depends only on the site, its four direct neighbours
    // and the four samples two steps away, which are all set below.
    std::vector<uint16_t> v(size_t(w * h), 0);
    auto at = [&](int y, int x) -> uint16_t& { return v[size_t(y * w + x)]; };
    at(4, 4) = uint16_t(own);
    // The one row whose four outer samples are not all equal, so they are written here and its
    // "second" column is not used.
    if (QTest::currentDataTag() == QByteArray("floor of negative")) {
        // lapV = 200 - 101 - 102 = -3, lapH = 200 - 0 - 0 = 200.
        at(2, 4) = 101; at(6, 4) = 102; at(4, 2) = 0; at(4, 6) = 0;
    } else {
        at(2, 4) = at(6, 4) = at(4, 2) = at(4, 6) = uint16_t(second);
    }
    at(3, 4) = uint16_t(up); at(5, 4) = uint16_t(down); at(4, 3) = uint16_t(left); at(4, 5) = uint16_t(right);
    std::mt19937 rng(1);
    const Source s = makeSource(K8, w, h, 0, rng, &v);
    const Output o = run(kKernels[4], s, EBayerEdgeSensing);
    QVERIFY(o.ok);
    QCOMPARE(int(px(o, 4, 4)[1]), green);
    // A blue site passes its own sample through unchanged.
    QCOMPARE(int(px(o, 4, 4)[0]), own);
}

void TestBayer::oddHeightBilinearLastRow()
{
    // BG, height 7: row 6 is a blue row whose row below repeats row 5.
    const int w = 6, h = 7;
    std::mt19937 rng(3);
    std::vector<uint16_t> v(size_t(w * h));
    for (auto& x : v)
        x = uint16_t(rng() & 0xFF);
    const Source s = makeSource(K8, w, h, 0, rng, &v);
    const Output o = run(kKernels[4], s, EBayerBilinear);
    QVERIFY(o.ok);
    auto at = [&](int y, int x) { return int(v[size_t(y * w + x)]); };
    // Up and down are both row 5, once directly and once as the repeated row 7, hence the factor
    // of 2.
    QCOMPARE(int(px(o, 6, 2)[1]), (2 * at(5, 2) + at(6, 1) + at(6, 3)) >> 2);
    QCOMPARE(int(px(o, 6, 2)[0]), at(6, 2));
}

void TestBayer::gbTopLeftGreen()
{
    const int w = 4, h = 4;
    // The 61 makes the first sum odd: 71 >> 1 is 35, while a mean that rounded up would give 36.
    std::vector<uint16_t> v = {10, 20, 30, 40, 50, 61, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    std::mt19937 rng(4);
    const Source s = makeSource(K8, w, h, 0, rng, &v);
    const Output o = run(kKernels[8], s, EBayerBilinear);
    QVERIFY(o.ok);
    QCOMPARE(int(px(o, 0, 0)[1]), (10 + 61) >> 1);  // mean of own and down-right
    QCOMPARE(int(px(o, 0, 0)[0]), 20);              // blue from the right
    QCOMPARE(int(px(o, 0, 0)[2]), 50);              // red from below
}

void TestBayer::sampleReduction()
{
    std::mt19937 rng(5);
    // 0x3FF -> 255 and 0x400 -> 0 in 10 bits; 0xFF0 -> 255 and 0x1000 -> 0 in 12 bits.
    const struct { int kernel; uint16_t raw; int expect; } cases[] = {
        {5, 0x03FF, 255}, {5, 0x0400, 0}, {5, 0xFFFF, 255}, {7, 0x0FF0, 255}, {7, 0x1000, 0}, {7, 0x1010, 1},
    };
    for (const auto& c : cases) {
        // All 16 samples are equal, so whichever channel and pixel is checked must show the
        // reduced value and nothing but the reduction can alter it.
        std::vector<uint16_t> v(16, c.raw);
        const Source s = makeSource(kKernels[c.kernel].kind, 4, 4, 0, rng, &v);
        const Output o = run(kKernels[c.kernel], s, EBayerNearestNeighbor);
        QVERIFY(o.ok);
        QCOMPARE(int(px(o, 1, 1)[0]), c.expect);
        QCOMPARE(int(px(o, 2, 3)[1]), c.expect);
    }
}

void TestBayer::packedMiddleByteIgnored()
{
    std::mt19937 rng(6);
    Source s = makeSource(KPacked, 8, 6, 1, rng);
    for (int mode = 0; mode < 3; ++mode) {
        const Output a = run(kKernels[6], s, mode);
        Source t = s;
        // Changes the middle byte of all four groups in each row and leaves the samples and the
        // padding byte alone.
        for (size_t y = 0; y < 6; ++y)
            for (size_t k = 0; k < 4; ++k)
                t.bytes[y * size_t(t.rowLength) + 3 * k + 1] ^= 0x5A;
        const Output b = run(kKernels[6], t, mode);
        QVERIFY(a.bytes == b.bytes);
    }
}

void TestBayer::rgIsBgSwapped()
{
    std::mt19937 rng(8);
    for (int h : {2, 5, 8}) {
        const Source s = makeSource(K8, 10, h, 2, rng);
        for (int mode = 0; mode < 3; ++mode) {
            // Both kernels get the same bytes. Only the meaning of the red and blue sites differs,
            // so green must agree and the outer channels trade places.
            const Output bg = run(kKernels[4], s, mode);
            const Output rg = run(kKernels[0], s, mode);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 10; ++x) {
                    const uint8_t* a = px(bg, y, x);
                    const uint8_t* b = px(rg, y, x);
                    QVERIFY(a[0] == b[2] && a[1] == b[1] && a[2] == b[0]);
                }
        }
    }
}

void TestBayer::gbIsRgFlipped()
{
    // GB edge sensing equals RG edge sensing on the working image turned upside down.
    std::mt19937 rng(9);
    for (int h : {6, 8, 7, 9}) {
        // The flip needs the even working height: the last row, H - 1, is then odd and holds red
        // then green, which is how an RG image begins.
        const int w = 10, H = h + (h & 1);
        const Source s = makeSource(K8, w, h, 0, rng);
        std::vector<uint16_t> flipped(size_t(w * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < w; ++x)
                flipped[size_t(y * w + x)] = uint16_t(s.reduced.s(H - 1 - y, x));
        // The flipped working image has an even height: no repeated row is added.
        const Source f = makeSource(K8, w, H, 0, rng, &flipped);
        const Output gb = run(kKernels[8], s, EBayerEdgeSensing);
        const Output rg = run(kKernels[0], f, EBayerEdgeSensing);
        // Only the real rows are compared, each with its mirror row, and 3 * w leaves out the
        // filler.
        for (int y = 0; y < h; ++y)
            QVERIFY(std::equal(px(gb, y, 0), px(gb, y, 0) + 3 * w, px(rg, H - 1 - y, 0)));
    }
}

void TestBayer::unknownModeIsEdgeSensing()
{
    std::mt19937 rng(10);
    const Source s = makeSource(K8, 10, 8, 0, rng);
    const Output a = run(kKernels[4], s, EBayerEdgeSensing);
    for (int mode : {3, -1, 100}) {
        const Output b = run(kKernels[4], s, mode);
        QVERIFY(a.bytes == b.bytes);
    }
}

void TestBayer::refusesTooNarrow()
{
    // Holds exactly the input the first calls describe, 4 rows of 2 bytes. The arguments after the
    // buffers are height, row length, padding, output filler and mode.
    std::vector<uint8_t> src(8, 1), dst(64, 0);
    QVERIFY(!demosaicBayerBG8(src.data(), dst.data(), 4, 2, 1, 1, 1));   // width 1
    QVERIFY(!demosaicBayerBG8(src.data(), dst.data(), 1, 8, 0, 0, 1));   // height 1
    QVERIFY(!demosaicBayerBG8(src.data(), dst.data(), 4, 2, 3, 0, 1));   // padding above row length
    QVERIFY(!demosaicBayerBGPacked(src.data(), dst.data(), 4, 2, 0, 0, 1));  // no whole group
}

// Large frames are split into row bands on several threads: still bit-exact.
void TestBayer::largeFrameMatchesReference()
{
    std::mt19937 rng(11);
    const Source s = makeSource(K8, 1024, 1025, 0, rng);
    // BG and GB are the layouts with border tables of their own in the reference; RG is derived
    // from BG there.
    for (int kernel : {4, 8}) {
        for (int mode = 0; mode < 3; ++mode) {
            const QString err = compare(kKernels[kernel], s, run(kKernels[kernel], s, mode), mode);
            QVERIFY2(err.isEmpty(), qPrintable(QString("%1 mode %2: %3").arg(kKernels[kernel].name).arg(mode).arg(err)));
        }
    }
}

// The band split depends on the thread count: odd heights, the smallest
// banded frames and more threads than bands give the same bytes.
void TestBayer::bandSplits_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("threads");
    QTest::newRow("64 rows, 16 threads") << 8200 << 64 << 16;
    QTest::newRow("65 rows, 16 threads") << 8202 << 65 << 16;
    QTest::newRow("odd height, 3 threads") << 1030 << 519 << 3;
    QTest::newRow("odd height, 7 threads") << 771 << 701 << 7;
    QTest::newRow("2 threads") << 1024 << 514 << 2;
}

void TestBayer::bandSplits()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, threads);
    std::mt19937 rng(uint32_t(w * 31 + h));
    const Source s = makeSource(K8, w, h, 0, rng);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    // The limit belongs to the whole process, which is why the old value is saved first.
    pool->setMaxThreadCount(threads);
    QString err;
    for (int kernel : {4, 8}) {
        for (int mode = 0; mode < 3 && err.isEmpty(); ++mode) {
            err = compare(kKernels[kernel], s, run(kKernels[kernel], s, mode), mode);
            if (!err.isEmpty())
                err = QString("%1 mode %2: %3").arg(kKernels[kernel].name).arg(mode).arg(err);
        }
    }
    // QVERIFY2 leaves the function when it fails, so the error is only collected in the loops and
    // the limit is restored before it is reported.
    pool->setMaxThreadCount(before);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// After the 256-bit kernels the upper register halves are clean again: left
// dirty, the SSE code the thread runs next (OpenCV's bilinear was measured)
// ran up to three times slower. XINUSE (xgetbv 1) tells whether they are.
void TestBayer::vectorRegistersLeftClean()
{
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // vistrelSetSimdPath() returns the path now in effect, so anything but 1 means AVX2 was not
    // taken. Bit 2 of the CPUID answer says that xgetbv accepts index 1.
    if (vistrelSetSimdPath(1) != 1 || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d) || !(a & 4u)) {
        // The skip returns at once, so the path has to be reset first.
        vistrelSetSimdPath(-1);
        QSKIP("no AVX2 or no XINUSE on this processor");
    }
    auto upperInUse = [] {
        unsigned lo, hi;
        asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
        // Bit 2 stands for the upper halves of the 256-bit registers. The state belongs to the
        // thread that asks, so this tells about the caller of the kernel and not about other band
        // threads.
        return (lo & 4u) != 0;
    };
    std::mt19937 rng(5);
    QThreadPool* pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    QStringList dirty;
    for (int threads : {1, 4}) {
        pool->setMaxThreadCount(threads);
        for (const QSize size : {QSize(200, 100), QSize(1024, 600)}) {
            const Source s = makeSource(K8, size.width(), size.height(), 0, rng);
            std::vector<uint8_t> out(size_t((3 * size.width() + 3) & ~3) * size_t(size.height()));
            for (int mode = 0; mode < 3; ++mode) {
                // Called directly rather than through run(), so no allocation or copy comes
                // between the kernel and the register check, where other vector code could change
                // the state.
                const bool ok = kKernels[4].fn(s.bytes.data(), out.data(), size.height(), s.rowLength, 0,
                                               uint32_t(((3 * size.width() + 3) & ~3) - 3 * size.width()), mode);
                if (upperInUse() || !ok)
                    dirty << QString("%1x%2 mode %3, %4 threads").arg(size.width()).arg(size.height()).arg(mode).arg(threads);
            }
        }
    }
    pool->setMaxThreadCount(before);
    vistrelSetSimdPath(-1);
    QVERIFY2(dirty.isEmpty(), qPrintable(dirty.join("; ")));
#else
    QSKIP("x86-64 only");
#endif
}

void TestBayer::bothSimdPaths_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("kernel");
    // Two paths by 12 kernels, 24 rows; path 0 is the baseline and 1 is AVX2.
    for (int path = 0; path < 2; ++path)
        for (int k = 0; k < 12; ++k)
            QTest::addRow("%s/%s", path ? "avx2" : "baseline", kKernels[k].name) << path << k;
}

// The row interiors run in vector code and the borders in scalar code: every
// width from 2 to 17 (odd ones too) and height from 2 to 5, in every mode, on
// the baseline and the AVX2 path, against the reference.
void TestBayer::bothSimdPaths()
{
    QFETCH(int, path);
    QFETCH(int, kernel);
    if (vistrelSetSimdPath(path) != path) {
        vistrelSetSimdPath(-1);
        QSKIP("this processor has no AVX2");
    }
    const KernelInfo& k = kKernels[kernel];
    // The seed leaves out the path, so both paths are checked on the same images.
    std::mt19937 rng(77u + unsigned(kernel));
    QString err;
    for (int mode = 0; mode < 3 && err.isEmpty(); ++mode)
        for (int h = 2; h <= 5 && err.isEmpty(); ++h)
            for (int w = 2; w <= 17 && err.isEmpty(); ++w) {
                if (k.kind == KPacked && (w & 1))
                    continue;  // packed rows always hold an even number of samples
                // About every third size gets 5 bytes of padding, for example 4x2, where w + h is
                // 6.
                const Source s = makeSource(k.kind, w, h, (w + h) % 3 == 0 ? 5 : 0, rng);
                err = compare(k, s, run(k, s, mode), mode);
                if (!err.isEmpty())
                    err = QString("mode %1 %2x%3: %4").arg(mode).arg(w).arg(h).arg(err);
            }
    vistrelSetSimdPath(-1);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// A frame split into bands, odd width, both paths.
void TestBayer::bothSimdPathsLargeFrame()
{
    std::mt19937 rng(12);
    // One source serves both paths and all modes. The padding of 2 makes rows of 2 * 1027 + 2 =
    // 2056 bytes.
    const Source s = makeSource(K12, 1027, 1031, 2, rng);
    for (int path = 0; path < 2; ++path) {
        // Moves on instead of skipping: without AVX2 the baseline results still count.
        if (vistrelSetSimdPath(path) != path)
            continue;
        for (int mode = 0; mode < 3; ++mode) {
            const QString err = compare(kKernels[11], s, run(kKernels[11], s, mode), mode);
            QVERIFY2(err.isEmpty(), qPrintable(QString("path %1 mode %2: %3").arg(path).arg(mode).arg(err)));
        }
    }
    vistrelSetSimdPath(-1);
}

void TestBayer::vectorSeams_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<int>("mode");
    for (int path = 0; path < 2; ++path)
        for (int mode = 0; mode < 3; ++mode)
            QTest::addRow("%s/mode%d", path ? "avx2" : "baseline", mode) << path << mode;
}

// Widths around one and two vectors of either path (16 and 32 bytes), where
// the vector part starts, ends and overlaps its last block, for every layout
// and sample kind: bit for bit the reference.
void TestBayer::vectorSeams()
{
    QFETCH(int, path);
    QFETCH(int, mode);
    if (vistrelSetSimdPath(path) != path) {
        vistrelSetSimdPath(-1);
        QSKIP("this processor has no AVX2");
    }
    const int widths[] = {18, 19, 20, 21, 22, 23, 34, 35, 36, 37, 38, 39, 40, 41, 50, 51, 66, 67, 68, 69, 70, 71};
    QString err;
    for (int kernel = 0; kernel < 12 && err.isEmpty(); ++kernel) {
        const KernelInfo& k = kKernels[kernel];
        // Gives each kernel and mode its own images, the same ones on either path.
        std::mt19937 rng(300u + unsigned(kernel * 3 + mode));
        // In mode 2 heights 2 and 3 take the nearest fallback, while 6 and 7 run the edge rule, 7
        // with a repeated row.
        for (int h : {2, 3, 6, 7}) {
            for (int w : widths) {
                if (k.kind == KPacked && (w & 1))
                    continue;  // packed rows always hold an even number of samples
                // Padding goes to widths 21, 37, 41 and 69 of the list. These are odd, so packed
                // kernels run here without padding.
                const Source s = makeSource(k.kind, w, h, w % 4 == 1 ? 3 : 0, rng);
                err = compare(k, s, run(k, s, mode), mode);
                if (!err.isEmpty()) {
                    err = QString("%1 %2x%3: %4").arg(k.name).arg(w).arg(h).arg(err);
                    // Leaves only the width loop. The check after it ends the height loop, and the
                    // condition of the kernel loop does the rest, so the first error is the one
                    // reported.
                    break;
                }
            }
            if (!err.isEmpty())
                break;
        }
    }
    vistrelSetSimdPath(-1);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// Creates no application object, so tests added here cannot count on one.
QTEST_APPLESS_MAIN(TestBayer)
#include "tst_bayer.moc"
