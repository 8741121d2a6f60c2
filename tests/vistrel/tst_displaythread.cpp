// Display thread: queue bound, hidden frames, size handshake, idle redraw and
// stopping in every state.
#include "DisplayTestUtil.h"
#include "DisplayThread.h"
#include "Plavet/Plavet.h"

#include <QMutex>
#include <QSignalSpy>

#include "ThreadSafeSpy.h"
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Gives most tests a running display thread bound to a 64x48 window, with the size handshake
// either answered at once or left open. Left open, the thread holds its first frame and the queue
// behind it can be filled without draining. Answered, frames flow through and tests wait on
// signals or on waitIdle(). The start and stop tests at the end build their own thread and window,
// because they need a fresh thread per round.
struct Rig {
    QWidget widget;
    // Members are destroyed in reverse order: the thread goes before the window it draws to, and
    // the window before its parent widget.
    std::unique_ptr<PlWindow> window{new PlWindow(&widget)};
    std::unique_ptr<DisplayThread> thread{new DisplayThread};
    std::atomic<int> sizeAnnouncements{0};

    explicit Rig(bool autoAck)
    {
        window->setSize(QSize(64, 48));
        thread->setWindowHandle(window.get());
        thread->setHandshakePollMs(1);
        if (autoAck) {
            // The direct connection runs the lambda on the emitting thread, so the acknowledgement
            // is given before the emit returns. A queued one would wait for the event loop of the
            // thread that created the rig.
            QObject::connect(
                thread.get(), &DisplayThread::signalUpdateSize, thread.get(),
                [this](quint32, quint32) {
                    ++sizeAnnouncements;
                    thread->sizeAcknowledged();
                },
                Qt::DirectConnection);
        } else {
            QObject::connect(
                thread.get(), &DisplayThread::signalUpdateSize, thread.get(),
                [this](quint32, quint32) { ++sizeAnnouncements; }, Qt::DirectConnection);
        }
        thread->start();
    }
    // Stopping here, before any member is destroyed, keeps the lambda from touching
    // sizeAnnouncements after its lifetime ends.
    ~Rig() { thread->stopDisplay(); }

    // An empty queue alone is not enough, since a frame already taken may still be in work.
    // Returns false after 5 seconds.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return thread->queuedCount() == 0 && thread->isIdle(); }, 5000);
    }
};

struct CallbackProbe {
    std::atomic<int> calls{0};
    std::atomic<QThread*> lastThread{nullptr};
};

void probe(void*, void*, void* user, CQtHybridFramePtr)
{
    auto* p = static_cast<CallbackProbe*>(user);
    // Stored before the count rises, so a reader that sees the new count also sees the thread of
    // that call or a later one.
    p->lastThread = QThread::currentThread();
    ++p->calls;
}

}  // namespace

class TestDisplayThread : public QObject {
    Q_OBJECT
private slots:
    void queueBoundDuringHandshake();
    void stopDuringHandshake();
    void hiddenFramesConsumedWithoutRendering();
    void sizeHandshakeOnlyOnChange();
    void clearDisplayAnnouncesSizeAgain();
    void queueBoundInBytes();
    void idleRedrawRendersOnCaller();
    void framesRenderedInOrder();
    void frameOfferedAtStartIsKept();
    void repeatedStartStop();
};

// Large frames wait fewer at once: the queue holds at most kMaxQueuedBytes of
// them; the ones refused are counted.
void TestDisplayThread::queueBoundInBytes()
{
    Rig rig(false);
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    // This frame leaves the queue and blocks the thread in the handshake, so the counts below
    // start from zero and cannot drain.
    QVERIFY(rig.thread->addFrame(disptest::flat(3000, 3000, 1, 1)));
    QTRY_COMPARE(rig.sizeAnnouncements.load(), 1);
    QTRY_COMPARE(rig.thread->queuedCount(), 0);
    const CQtHybridFramePtr probe = disptest::flat(3000, 3000);
    const uint64_t bytes = uint64_t(probe->getConvertedDataSize()) + probe->getRawDataSize();
    // The tighter of the two limits wins. If the byte limit had room for three and a half frames,
    // the division would give 3: offers 0 to 2 are accepted, 3 to 7 refused, and refusedCount() is
    // 5.
    const int fit = int(std::min<uint64_t>(DisplayThread::kMaxQueued, DisplayThread::kMaxQueuedBytes / bytes));
    // Makes sure the byte limit is what gets tested, not the frame count.
    QVERIFY(fit < DisplayThread::kMaxQueued);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(rig.thread->addFrame(disptest::flat(3000, 3000, 1, uint64_t(2 + i))), i < fit);
    QCOMPARE(rig.thread->queuedCount(), fit);
    QCOMPARE(rig.thread->queuedBytes(), uint64_t(fit) * bytes);
    QCOMPARE(rig.thread->refusedCount(), uint64_t(8 - fit));
    rig.thread->sizeAcknowledged();
    // The frame held in the handshake plus those that were queued.
    QTRY_COMPARE(displayed.count(), 1 + fit);
    QCOMPARE(rig.thread->queuedBytes(), uint64_t(0));
}

void TestDisplayThread::queueBoundDuringHandshake()
{
    Rig rig(false);
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 8, 1, 1)));
    // The thread takes the first frame and waits for the acknowledgement.
    QTRY_COMPARE(rig.sizeAnnouncements.load(), 1);
    // The held frame must have left the queue first; otherwise it would take one of the eight
    // places and the last offer in the loop would be refused.
    QTRY_COMPARE(rig.thread->queuedCount(), 0);
    for (int i = 0; i < 8; ++i)
        QVERIFY2(rig.thread->addFrame(disptest::flat(8, 8, 1, uint64_t(2 + i))), qPrintable(QString::number(i)));
    QVERIFY(!rig.thread->addFrame(disptest::flat(8, 8, 1, 10)));
    QVERIFY(!rig.thread->addFrame(disptest::flat(8, 8, 1, 11)));
    QCOMPARE(rig.thread->queuedCount(), 8);
    QCOMPARE(displayed.count(), 0);
    // Acknowledging lets all queued frames through.
    rig.thread->sizeAcknowledged();
    QTRY_COMPARE(displayed.count(), 9);
    // All nine frames are 8x8, so one acknowledgement covers them.
    QCOMPARE(rig.sizeAnnouncements.load(), 1);
}

void TestDisplayThread::stopDuringHandshake()
{
    Rig rig(false);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 8)));
    // Waiting for the announcement makes the stop hit a thread that has already entered the
    // handshake.
    QTRY_COMPARE(rig.sizeAnnouncements.load(), 1);
    rig.thread->stopDisplay();  // must return although the size is never acknowledged
    QVERIFY(rig.thread->isFinished());
    QCOMPARE(rig.thread->queuedCount(), 0);
    QVERIFY(!rig.thread->currentFrame());
}

void TestDisplayThread::hiddenFramesConsumedWithoutRendering()
{
    Rig rig(true);
    CallbackProbe p;
    rig.thread->setDrawCallback(&probe, &p);
    rig.thread->onHideEvent();
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    for (int i = 0; i < 5; ++i)
        QVERIFY(rig.thread->addFrame(disptest::flat(8, 8)));
    // Hidden frames emit no displayed signal to wait for, so idleness is the sign that they were
    // consumed.
    QVERIFY(rig.waitIdle());
    QCOMPARE(displayed.count(), 0);
    QCOMPARE(p.calls.load(), 0);
    QCOMPARE(rig.window->publishCount(), 0u);
    // A hidden frame does not start the handshake either; the size is still unannounced when the
    // window is shown.
    QCOMPARE(rig.sizeAnnouncements.load(), 0);
    // Shown again, the next frame renders.
    rig.thread->onShowEvent();
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 8)));
    QTRY_COMPARE(displayed.count(), 1);
    QCOMPARE(p.calls.load(), 1);
}

// Sizes 8x6, 8x6 and 10x6 give two announcements: the first frame has no earlier size to match,
// the second repeats it, the third changes the width.
void TestDisplayThread::sizeHandshakeOnlyOnChange()
{
    Rig rig(true);
    testsupport::ThreadSafeSpy sizes(rig.thread.get(), &DisplayThread::signalUpdateSize);
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QVERIFY(rig.thread->addFrame(disptest::flat(10, 6)));
    QTRY_COMPARE(displayed.count(), 3);
    QCOMPARE(sizes.count(), 2);
    QCOMPARE(sizes.at(0).at(0).toUInt(), 8u);
    QCOMPARE(sizes.at(0).at(1).toUInt(), 6u);
    QCOMPARE(sizes.at(1).at(0).toUInt(), 10u);
}

void TestDisplayThread::clearDisplayAnnouncesSizeAgain()
{
    Rig rig(true);
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    testsupport::ThreadSafeSpy empty(rig.thread.get(), &DisplayThread::signalDispWndEmpty);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QTRY_COMPARE(displayed.count(), 1);
    QVERIFY(rig.thread->currentFrame());
    // Clearing drops the current frame and the remembered size, so the next 8x6 frame is announced
    // again although nothing about it changed.
    rig.thread->clearDisplay();
    QVERIFY(!rig.thread->currentFrame());
    QVERIFY(!empty.isEmpty());
    QCOMPARE(empty.last().at(0).toBool(), true);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QTRY_COMPARE(displayed.count(), 2);
    QCOMPARE(rig.sizeAnnouncements.load(), 2);
}

void TestDisplayThread::idleRedrawRendersOnCaller()
{
    Rig rig(true);
    CallbackProbe p;
    testsupport::ThreadSafeSpy displayed(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed);
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QTRY_COMPARE(displayed.count(), 1);
    // The displayed signal may arrive before the thread has gone idle, and the repaint below is
    // expected on the caller only when it is idle.
    QVERIFY(rig.waitIdle());
    // A new callback repaints the current frame at once, on this thread.
    rig.thread->setDrawCallback(&probe, &p);
    QCOMPARE(p.calls.load(), 1);
    QCOMPARE(p.lastThread.load(), QThread::currentThread());
    const uint64_t published = rig.window->publishCount();
    rig.thread->redraw();
    QCOMPARE(p.calls.load(), 2);
    QCOMPARE(rig.window->publishCount(), published + 1);
    QCOMPARE(displayed.count(), 1);  // repaints are not new frames
    // A queued frame is rendered by the display thread.
    QVERIFY(rig.thread->addFrame(disptest::flat(8, 6)));
    QTRY_COMPARE(displayed.count(), 2);
    // DisplayThread is itself the QThread, so its own address is what currentThread() returned
    // inside the callback.
    QCOMPARE(p.lastThread.load(), static_cast<QThread*>(rig.thread.get()));
}

void TestDisplayThread::framesRenderedInOrder()
{
    Rig rig(true);
    // Filled on the display thread, read here: under a lock.
    QMutex seenLock;
    std::vector<uint64_t> seen;
    // The copy is made while the lock is held, so the caller can inspect it freely while the
    // display thread appends.
    auto seenCopy = [&] {
        QMutexLocker l(&seenLock);
        return seen;
    };
    QObject::connect(rig.thread.get(), &DisplayThread::signalNewFrameDisplayed, rig.thread.get(),
                     [&] {
                         // The slot runs directly inside the emit, so the display thread cannot
                         // move on to another frame before the id is read.
                         const uint64_t id = rig.thread->currentFrame()->getBlockId();
                         QMutexLocker l(&seenLock);
                         seen.push_back(id);
                     },
                     Qt::DirectConnection);
    // Six frames stay below the queue limit of eight, so none is refused however slowly the thread
    // drains them.
    for (uint64_t i = 1; i <= 6; ++i)
        QVERIFY(rig.thread->addFrame(disptest::flat(8, 6, 1, i)));
    QTRY_COMPARE(seenCopy().size(), size_t(6));
    const std::vector<uint64_t> order = seenCopy();
    for (uint64_t i = 0; i < 6; ++i)
        QCOMPARE(order[i], i + 1);
}

void TestDisplayThread::frameOfferedAtStartIsKept()
{
    QWidget widget;
    PlWindow window(&widget);
    window.setSize(QSize(16, 16));
    // start() can return before the thread's code runs, so the frame may arrive before or after
    // that point; repeating gives both orders a chance.
    for (int round = 0; round < 20; ++round) {
        DisplayThread t;
        t.setWindowHandle(&window);
        t.setHandshakePollMs(1);
        QObject::connect(&t, &DisplayThread::signalUpdateSize, &t, [&t](quint32, quint32) { t.sizeAcknowledged(); },
                         Qt::DirectConnection);
        testsupport::ThreadSafeSpy displayed(&t, &DisplayThread::signalNewFrameDisplayed);
        t.start();
        QVERIFY(t.addFrame(disptest::flat(4, 4)));  // accepted, so it must be shown
        QTRY_COMPARE(displayed.count(), 1);
        t.stopDisplay();
    }
}

void TestDisplayThread::repeatedStartStop()
{
    QWidget widget;
    PlWindow window(&widget);
    window.setSize(QSize(16, 16));
    // The four cases take turns, 50 rounds each, on one shared window that outlives every thread.
    for (int round = 0; round < 200; ++round) {
        DisplayThread t;
        t.setWindowHandle(&window);
        t.setHandshakePollMs(1);
        QObject::connect(&t, &DisplayThread::signalUpdateSize, &t, [&t](quint32, quint32) { t.sizeAcknowledged(); },
                         Qt::DirectConnection);
        t.start();
        switch (round % 4) {
        case 0:
            break;  // stop before the thread may even have begun
        case 1:
            t.addFrame(disptest::flat(4, 4));
            break;
        case 2:
            // The result is ignored: on a timeout the round simply stops a thread that is still
            // busy.
            QTest::qWaitFor([&t] { return t.isIdle(); }, 1000);
            break;
        default:
            // Heights alternate between 4 and 5, so successive frames differ in size and the stop
            // can land in a handshake. Ten offers may exceed the queue limit, hence no check on
            // acceptance.
            for (int i = 0; i < 10; ++i)
                t.addFrame(disptest::flat(4, 4 + i % 2));
            break;
        }
        t.stopDisplay();
        QVERIFY(t.isFinished());
    }
}

// Unlike a guiless main, this creates the QApplication that the QWidget objects need.
QTEST_MAIN(TestDisplayThread)
#include "tst_displaythread.moc"
