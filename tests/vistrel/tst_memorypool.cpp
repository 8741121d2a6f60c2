// The frame buffer pool: size classes, reuse, the bound on kept bytes, many
// threads at once, and the frame object's steady state on top of it.
#include "FrameInfo.h"
#include "MemoryPool.h"
#include "QtHybridFrame.h"
#include "RGBConverter.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// Checks CMemoryPool by itself and then beneath CQtHybridFrame. The pool tests build a local pool,
// take and release blocks, and read cachedBlocks() and cachedBytes() to see what was kept. The
// steady-state test uses the shared instance() that frames draw from, so it compares against a
// count taken after a first frame rather than against fixed numbers. The last test leaves the pool
// aside and measures how many bytes a frame copies and how its rows are laid out.
class TestMemoryPool : public QObject {
    Q_OBJECT
private slots:
    void sizeClass_data();
    void sizeClass();
    void reuse_data();
    void reuse();
    void boundedCapacity();
    void loweringCapacityFrees();
    void refusesNegativeSize();
    void secondReleaseIgnored();
    void manyThreads();
    void steadyFrames_data();
    void steadyFrames();
    void frameCopiesItsRowsOnce_data();
    void frameCopiesItsRowsOnce();
};

void TestMemoryPool::sizeClass_data()
{
    QTest::addColumn<qulonglong>("request");
    // The requests sit on and beside 4096 and 5120, which is 4096 plus a quarter, and run from
    // zero through whole frames to the largest int.
    for (qulonglong n : {0ull, 1ull, 4095ull, 4096ull, 4097ull, 5120ull, 5121ull, 8191ull, 1280ull * 1024,
                         2448ull * 2048, 2448ull * 2048 * 3, 0x7FFFFFFFull})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

// A class holds the request and wastes at most a quarter of it.
void TestMemoryPool::sizeClass()
{
    QFETCH(qulonglong, request);
    const uint64_t bytes = CMemoryPool::classBytes(request);
    QVERIFY(bytes >= request);
    // The extra 1 leaves room for tiny requests, where a quarter rounds to 0. A request of 4097
    // may get at most 4097 + 1024 + 1 = 5122 bytes, so a class of 5120 fits.
    QVERIFY(bytes <= request + request / 4 + 1);
}

void TestMemoryPool::reuse_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("same size") << 2448 * 2048 << 2448 * 2048 << true;
    QTest::newRow("same class") << 5000 << 5100 << true;
    QTest::newRow("larger class") << 5000 << 6000 << false;
    // Blocks this small are not expected to be kept, so equal sizes still do not promise the same
    // block.
    QTest::newRow("small block") << 100 << 100 << false;
}

void TestMemoryPool::reuse()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, same);
    CMemoryPool pool;
    unsigned char* a = pool.alloc(first);
    QVERIFY(a);
    // Blocks start on a 64-byte boundary.
    QCOMPARE(reinterpret_cast<uintptr_t>(a) % 64, uintptr_t(0));
    std::memset(a, 0x5A, size_t(first));
    pool.release(a);
    unsigned char* b = pool.alloc(second);
    QVERIFY(b);
    std::memset(b, 0xA5, size_t(second));
    if (same)
        QCOMPARE(b, a);
    else
        QVERIFY(pool.cachedBlocks() == 0 || b != a);
    pool.release(b);
}

void TestMemoryPool::boundedCapacity()
{
    CMemoryPool pool;
    pool.setCapacity(3 * 65536);
    std::vector<unsigned char*> blocks;
    // All eight blocks are held at once; releasing inside the loop would reuse one block and never
    // reach the bound.
    for (int i = 0; i < 8; ++i)
        blocks.push_back(pool.alloc(65536));
    for (unsigned char* b : blocks)
        pool.release(b);
    // Three blocks of 65536 fill the capacity exactly, so the other five are not kept on release.
    QCOMPARE(pool.cachedBlocks(), size_t(3));
    QCOMPARE(pool.cachedBytes(), uint64_t(3 * 65536));
}

void TestMemoryPool::loweringCapacityFrees()
{
    CMemoryPool pool;
    std::vector<unsigned char*> blocks;
    for (int n : {8192, 65536, 1 << 20})
        blocks.push_back(pool.alloc(n));
    for (unsigned char* b : blocks)
        pool.release(b);
    QCOMPARE(pool.cachedBlocks(), size_t(3));
    // The three blocks add up to 1122304 bytes. Dropping the one of 1048576 leaves 73728, which
    // fits in 80000, so the two smaller ones stay.
    pool.setCapacity(80000);
    // The largest goes first.
    QCOMPARE(pool.cachedBytes(), uint64_t(8192 + 65536));
    // Empties the cache whatever the capacity still allows.
    pool.trim();
    QCOMPARE(pool.cachedBytes(), uint64_t(0));
    QCOMPARE(pool.cachedBlocks(), size_t(0));
}

void TestMemoryPool::refusesNegativeSize()
{
    CMemoryPool pool;
    QVERIFY(!pool.alloc(-1));
    // Releasing null is accepted and adds nothing to the cache.
    pool.release(nullptr);
    QCOMPARE(pool.cachedBlocks(), size_t(0));
}

// A block released twice is kept once: it never goes to two owners.
void TestMemoryPool::secondReleaseIgnored()
{
    CMemoryPool pool;
    unsigned char* a = pool.alloc(65536);
    pool.release(a);
    pool.release(a);
    QCOMPARE(pool.cachedBlocks(), size_t(1));
    // The first request takes the one cached block and the second needs a new one. Had the block
    // been stored twice, both would get the same address.
    unsigned char* b = pool.alloc(65536);
    unsigned char* c = pool.alloc(65536);
    QVERIFY(b != c);
    pool.release(b);
    pool.release(c);
}

// Every block is held by one thread at a time: a thread's pattern survives
// until it releases the block.
void TestMemoryPool::manyThreads()
{
    CMemoryPool pool;
    pool.setCapacity(4 << 20);
    // The workers only count faults, and the check follows the joins, because QVERIFY merely
    // returns from the function it stands in.
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, &faults, t] {
            const int sizes[] = {4096, 5000, 65536, 100000, 300};
            for (int i = 0; i < 400; ++i) {
                // The offset t makes threads start at different sizes: thread 0 begins with 4096
                // and thread 1 with 5000, while threads 0 and 5 compete for the same class.
                const int n = sizes[(i + t) % 5];
                unsigned char* p = pool.alloc(n);
                if (!p) {
                    ++faults;
                    continue;
                }
                // The pattern is 1 to 8, different for each thread and never zero, so neither
                // another thread's bytes nor a zeroed block can pass for it.
                std::memset(p, t + 1, size_t(n));
                // Gives another thread a chance to write into the block, should it have been
                // handed out twice, before the pattern is checked.
                std::this_thread::yield();
                for (int k = 0; k < n; k += 97)
                    if (p[k] != t + 1)
                        ++faults;
                pool.release(p);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    QCOMPARE(faults.load(), 0);
    QVERIFY(pool.cachedBytes() <= pool.capacity());
}

void TestMemoryPool::steadyFrames_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("bytesPerPixel");
    QTest::newRow("Mono8") << uint(PixelFormat::Mono8) << 1;
    QTest::newRow("BGR8") << uint(PixelFormat::BGR8Packed) << 3;
    QTest::newRow("RGB8") << uint(PixelFormat::RGB8Packed) << 3;
    QTest::newRow("BayerRG8") << uint(PixelFormat::BayerRG8) << 1;
}

// After the first frame, frames of one size take their blocks from the pool
// and give them back: the pool holds the same blocks frame after frame.
void TestMemoryPool::steadyFrames()
{
    QFETCH(uint, type);
    QFETCH(int, bytesPerPixel);
    const int w = 640, h = 480;
    std::vector<uint8_t> payload(size_t(w) * h * bytesPerPixel);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 31);
    SFrameInfo info;
    info.pData = payload.data();
    info.nDataSize = uint32_t(payload.size());
    info.nWidth = info.nWidthReg = w;
    info.nHeight = info.nHeightReg = h;
    info.nPixelType = type;
    info.nPayloadType = PayloadType::Image;
    CMemoryPool& pool = CMemoryPool::instance();
    std::set<const unsigned char*> seen;
    { CQtHybridFrame warm(info); }
    // The warm-up frame has already been destroyed at its closing brace, so its blocks are back in
    // the pool when this baseline is read.
    const size_t kept = pool.cachedBlocks();
    for (int i = 0; i < 5; ++i) {
        CQtHybridFrame frame(info);
        QCOMPARE(frame.isHybridFrameValid(), FrameStatus::Ok);
        seen.insert(frame.getConvertedData());
    }
    QCOMPARE(pool.cachedBlocks(), kept);
    // Each frame dies at the end of its pass, so the next can take the same block; a single
    // address means all five did.
    QCOMPARE(seen.size(), size_t(1));
}

void TestMemoryPool::frameCopiesItsRowsOnce_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<uint>("padX");
    const uint mono = PixelFormat::Mono8, bgr = PixelFormat::BGR8Packed;
    QTest::newRow("Mono8 width 8") << mono << 8 << 0u;
    QTest::newRow("Mono8 width 6: rows padded to 8") << mono << 6 << 0u;
    QTest::newRow("Mono8 payload padding") << mono << 8 << 4u;
    QTest::newRow("BGR8 width 4") << bgr << 4 << 0u;
    QTest::newRow("BGR8 width 5: rows padded to 16 bytes") << bgr << 5 << 0u;
    QTest::newRow("BGR8 payload padding") << bgr << 4 << 3u;
}

// A Mono8 or BGR8 frame's picture is the payload's rows, copied once into a
// buffer of the frame's own; no copy of the payload is kept beside it.
void TestMemoryPool::frameCopiesItsRowsOnce()
{
    QFETCH(uint, type);
    QFETCH(int, width);
    QFETCH(uint, padX);
    const int bpp = type == PixelFormat::Mono8 ? 1 : 3;
    const int h = 3;
    const int rowBytes = bpp * width + int(padX);
    std::vector<uint8_t> payload(size_t(rowBytes) * h);
    // The payload is at most 45 bytes here, so each byte is distinct and a row read from a wrong
    // offset cannot match.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i + 1);
    SFrameInfo info;
    info.pData = payload.data();
    info.nDataSize = uint32_t(payload.size());
    info.nWidth = info.nWidthReg = uint32_t(width);
    info.nHeight = info.nHeightReg = h;
    info.nPaddingX = padX;
    info.nPixelType = type;
    info.nPayloadType = PayloadType::Image;
    const uint64_t before = RGBConverter::copiedBytes();
    CQtHybridFrame frame(info);
    // The counter is a running total, hence the difference. Only pixel bytes count: Mono8 of width
    // 8 with padding 4 copies 24 of its 36 payload bytes.
    QCOMPARE(RGBConverter::copiedBytes() - before, uint64_t(bpp * width * h));
    QCOMPARE(frame.isHybridFrameValid(), FrameStatus::Ok);
    QVERIFY(!frame.getRawData());
    QVERIFY(frame.getConvertedData() != payload.data());
    // Rows are rounded up to a multiple of 4 bytes: 15 becomes 16 and 6 becomes 8.
    const int stride = (bpp * width + 3) & ~3;
    QCOMPARE(frame.getConvertedDataSize(), uint32_t(stride * h));
    // Source and picture have different row lengths, so rows are compared one by one, leaving out
    // the padding on both sides.
    for (int y = 0; y < h; ++y)
        QVERIFY(std::memcmp(frame.getConvertedData() + y * stride, payload.data() + y * rowBytes,
                            size_t(bpp * width)) == 0);
}

// No application object is created, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestMemoryPool)
#include "tst_memorypool.moc"
