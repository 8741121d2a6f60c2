// The hand-over of live frames from a frame thread to a slow GUI: every frame
// reaches the frame-thread callback, only the newest due frame waits, at most one
// wake-up is pending, frames not due never wait, and a detached consumer is never
// called again.
#include "LogicProcessor/Acquisition/FrameHandoff.h"

#include "FrameInfo.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_liveFrames{0};

void releaseMark(void*) { --g_liveFrames; }

// A small frame that counts itself alive until its last reference goes.
CQtHybridFramePtr frame(uint64_t blockId)
{
    std::vector<uint8_t> pixels(16 * 8, uint8_t(blockId));
    SFrameInfo info;
    info.pData = pixels.data();
    info.nDataSize = uint32_t(pixels.size());
    info.nWidth = info.nWidthReg = 16;
    info.nHeight = info.nHeightReg = 8;
    info.nPixelType = PixelFormat::Mono8;
    info.nBlockId = blockId;
    CQtHybridFramePtr f(new CQtHybridFrame(info));
    ++g_liveFrames;
    f->setUserData(&g_liveFrames, &releaseMark);
    return f;
}

const char kSource = 'a';
const char kOtherSource = 'b';

// A consumer that counts what reaches it on the producing thread.
struct Consumer {
    std::atomic<int> everyFrame{0};
    std::atomic<int> wakes{0};
    CFrameHandoff::SVerdict verdict;

    void attachTo(CFrameHandoff& h, const void* source = &kSource)
    {
        h.attach(
            source,
            [this](const CQtHybridFramePtr&) {
                ++everyFrame;
                return verdict;
            },
            [this] { ++wakes; });
    }
};

}  // namespace

class TestFrameHandoff : public QObject {
    Q_OBJECT
private slots:
    void init() { g_liveFrames = 0; }

    // A GUI that takes nothing while a whole burst arrives: the callback sees every
    // frame, one wake-up is asked for, one frame waits (the newest), the rest is
    // counted as skipped and already released.
    void slowConsumerKeepsOnlyNewest()
    {
        CFrameHandoff h;
        Consumer c;
        c.attachTo(h);
        const int kFrames = 200;
        std::thread producer([&] {
            for (int i = 1; i <= kFrames; ++i)
                h.offer(&kSource, frame(uint64_t(i)), true);
        });
        producer.join();
        QCOMPARE(c.everyFrame.load(), kFrames);
        QCOMPARE(c.wakes.load(), 1);
        QCOMPARE(g_liveFrames.load(), 1);
        QCOMPARE(h.skipped(), uint64_t(kFrames - 1));
        const CQtHybridFramePtr taken = h.take();
        QVERIFY(taken);
        QCOMPARE(taken->getBlockId(), uint64_t(kFrames));
        QVERIFY(!h.take());
        QCOMPARE(h.taken(), uint64_t(1));
        // The next due frame asks for a new wake-up.
        h.offer(&kSource, frame(500), true);
        QCOMPARE(c.wakes.load(), 2);
    }

    // Frames not due, invalid frames and frames of another source: what each one
    // leaves waiting and whether it wakes the GUI.
    void whatWaitsAndWakes_data()
    {
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("displayable");
        QTest::addColumn<bool>("wakeAsked");
        QTest::addColumn<bool>("ownSource");
        QTest::addColumn<int>("everyFrame");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("wakes");
        QTest::newRow("due") << true << true << false << true << 1 << true << 1;
        QTest::newRow("not due") << false << true << false << true << 1 << false << 0;
        QTest::newRow("not due, consumer asks") << false << true << true << true << 1 << false << 1;
        QTest::newRow("due but invalid") << true << false << false << true << 1 << false << 0;
        QTest::newRow("invalid, consumer asks") << true << false << true << true << 1 << false << 1;
        QTest::newRow("other source") << true << true << true << false << 0 << false << 0;
    }
    void whatWaitsAndWakes()
    {
        QFETCH(bool, due);
        QFETCH(bool, displayable);
        QFETCH(bool, wakeAsked);
        QFETCH(bool, ownSource);
        QFETCH(int, everyFrame);
        QFETCH(bool, waiting);
        QFETCH(int, wakes);
        CFrameHandoff h;
        Consumer c;
        c.verdict.displayable = displayable;
        c.verdict.wake = wakeAsked;
        c.attachTo(h);
        h.offer(ownSource ? &kSource : &kOtherSource, frame(1), due);
        QCOMPARE(c.everyFrame.load(), everyFrame);
        QCOMPARE(c.wakes.load(), wakes);
        QCOMPARE(bool(h.take()), waiting);
        QCOMPARE(g_liveFrames.load(), 0);
    }

    // Detaching while a producer streams: once detach returns, the callbacks are
    // never entered again and nothing waits.
    void detachWhileStreaming()
    {
        CFrameHandoff h;
        Consumer c;
        c.attachTo(h);
        std::atomic<bool> run{true};
        std::thread producer([&] {
            uint64_t id = 0;
            while (run) {
                ++id;
                h.offer(&kSource, frame(id), (id % 2) == 0);
            }
        });
        QTRY_VERIFY(c.everyFrame.load() > 100);
        h.detach();
        const int seen = c.everyFrame.load();
        const int woken = c.wakes.load();
        QTest::qWait(50);
        QCOMPARE(c.everyFrame.load(), seen);
        QCOMPARE(c.wakes.load(), woken);
        QVERIFY(!h.take());
        QVERIFY(!h.isAttached());
        run = false;
        producer.join();
        QCOMPARE(g_liveFrames.load(), 0);
    }

    // A GUI taking frames concurrently with the producer: every frame is either
    // taken or counted as skipped, and never more than one wake-up is pending.
    void takerAndProducerAccountForEveryDueFrame()
    {
        CFrameHandoff h;
        std::atomic<int> pending{0};
        std::atomic<int> maxPending{0};
        h.attach(
            &kSource, [](const CQtHybridFramePtr&) { return CFrameHandoff::SVerdict(); },
            [&] {
                const int p = ++pending;
                int m = maxPending.load();
                while (p > m && !maxPending.compare_exchange_weak(m, p)) {
                }
            });
        const int kFrames = 3000;
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int i = 1; i <= kFrames; ++i)
                h.offer(&kSource, frame(uint64_t(i)), true);
            done = true;
        });
        while (!done || pending > 0) {
            if (pending > 0) {
                --pending;
                h.take();
            } else {
                std::this_thread::yield();
            }
        }
        producer.join();
        QCOMPARE(maxPending.load(), 1);
        QCOMPARE(h.taken() + h.skipped(), uint64_t(kFrames));
        QCOMPARE(g_liveFrames.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFrameHandoff)
#include "tst_framehandoff.moc"
