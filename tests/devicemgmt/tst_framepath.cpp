// Frame path: retrieval thread, frame queue, frame objects with their records.
#include "DeviceFixture.h"
#include "LogCapture.h"

#include "../chunk/SmatBuffer.h"

#include "LogicProcessor/Device/FrameThread.h"
#include "LogicProcessor/Device/StreamRetrieveThread.h"

#include <QDateTime>
#include <QSemaphore>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

using namespace devtest;

namespace {

// Collects what the device emits, from any thread.
struct FrameSink {
    // Guards the three lists: the handlers fill them on the emitting threads while the test thread
    // reads them.
    QMutex lock;
    QList<CQtHybridFramePtr> frames;
    QList<AlgResultSptr> results;
    QStringList resultKeys;
    // Receiver context of both connections. It is declared after the lists, so it is destroyed
    // before them and the connections end while the lists still exist.
    QObject ctx;
    QSemaphore* gate = nullptr;  // when set, the first frame waits on it

    // Both connections are direct, so the handlers run on the thread that emits. That is what lets
    // the gate hold up the device's own frame delivery rather than the test's event loop.
    void attach(CRvDevice* device)
    {
        QObject::connect(device, &CRvDevice::newFrame, &ctx,
                         [this](CQtHybridFramePtr frame, bool) {
                             bool first = false;
                             {
                                 QMutexLocker l(&lock);
                                 frames.append(frame);
                                 first = frames.size() == 1;
                             }
                             // The wait happens after the lock is given up. Otherwise frameCount()
                             // and resultCount() would block for as long as the frame is held.
                             if (first && gate)
                                 gate->acquire();
                         },
                         Qt::DirectConnection);
        QObject::connect(device, &CRvDevice::signalAlgorithmResultsReceived, &ctx,
                         [this](AlgResultSptr result, QString key) {
                             QMutexLocker l(&lock);
                             results.append(result);
                             resultKeys.append(key);
                         },
                         Qt::DirectConnection);
    }
    int frameCount()
    {
        QMutexLocker l(&lock);
        return frames.size();
    }
    int resultCount()
    {
        QMutexLocker l(&lock);
        return results.size();
    }
};

// Frame-thread listener that can hold the thread inside the first arrival.
class HoldingListener : public IStreamListener {
public:
    // Signalled by the frame thread once it is inside the first arrival, so a test that acquired
    // it knows that this frame has left the queue.
    QSemaphore entered;
    // The test's permission for the held arrival to return. It must be released before or during
    // stopThread(), which otherwise waits for a thread that cannot go on.
    QSemaphore release;
    QMutex lock;
    QList<uint64_t> blockIds;
    std::atomic<int> completes{0};

    void resetStatistic() override {}
    void increaseReceivedBytes(uint32_t) override {}
    void setStreamStatusText(const QString&) override {}
    void setStreamStatusValue(uint64_t) override {}
    // The id is noted before the hold, so the held frame already shows in ids(). Only the first
    // arrival waits; later ones pass straight through.
    void onFrameArrived(const SFrameInfo& info, CFrameChunkData* record) override
    {
        bool first = false;
        {
            QMutexLocker l(&lock);
            blockIds.append(info.nBlockId);
            first = blockIds.size() == 1;
        }
        // The listener owns the record it is handed, and these tests have no use for its content.
        delete record;
        if (first) {
            entered.release();
            release.acquire();
        }
    }
    bool isTimeToDisplay(int64_t) override { return true; }
    void signalProjectRunResultProc(CFrameChunkData*) override {}
    void onGrabComplete() override { ++completes; }
    bool isUseCameraTime() override { return false; }
    QList<uint64_t> ids()
    {
        QMutexLocker l(&lock);
        return blockIds;
    }
};

// Frame-thread listener whose handling of one frame throws, as a failing
// conversion would.
class ThrowingListener : public HoldingListener {
public:
    // Throws for even block ids only and, unlike its base, never holds the thread. The record is
    // deleted before the throw, since nobody else would free it afterwards.
    void onFrameArrived(const SFrameInfo& info, CFrameChunkData* record) override
    {
        {
            QMutexLocker l(&lock);
            blockIds.append(info.nBlockId);
        }
        delete record;
        if (info.nBlockId % 2 == 0)
            throw std::length_error("frame conversion failed");
    }
};

// Queues a frame with the given id and returns what addFrame answers. With bytes left at 0 the
// frame has no data buffer, so only the limit on the number of frames comes into play. The three
// objects are handed over as raw pointers and not touched again here.
bool queueFrame(FrameThread& thread, uint64_t blockId, size_t bytes = 0)
{
    auto* info = new SFrameInfo();
    info->nBlockId = blockId;
    auto* frame = new CFrame();
    if (bytes) {
        auto buffer = std::make_shared<Corvan::GenICam::Backend::SFrameBuffer>();
        buffer->blockId = blockId;
        buffer->data.resize(bytes);
        frame->m_data = buffer;
    }
    return thread.addFrame(frame, info, new CFrameChunkData());
}

// Starts `thread` and holds it inside the arrival of frame `blockId`: what is queued
// next waits.
bool startHeld(FrameThread& thread, HoldingListener& listener, uint64_t blockId = 100, size_t bytes = 0)
{
    // The listener is set before the thread starts, so the first frame already finds it.
    thread.setStreamListener(&listener);
    thread.startThread();
    // The wait is limited to ten seconds, so a thread that never reaches the listener gives a
    // failed check instead of a hang.
    return queueFrame(thread, blockId, bytes) && listener.entered.tryAcquire(1, 10000);
}

}  // namespace

// Waits on frames a simulated reader streams: a guard against a hang, not a verdict
// (a sanitizer build on a busy machine takes seconds for a few frames).
constexpr int kEventWaitMs = 60000;

class TestFramePath : public QObject {
    Q_OBJECT

private slots:
    // The simulator is a process-wide instance, so it is set up before each test and cleared after
    // it; a reader or fault from one test does not reach the next.
    void init() { simtest::initSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    // Runs the same checks for both ways the reader can deliver its read results with the image.
    void framesReachNewFrameWithRecordsAndResults_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("chunk") << "chunk";
        QTest::newRow("multi-part") << "smat";
    }
    void framesReachNewFrameWithRecordsAndResults()
    {
        QFETCH(QString, form);
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.sim->setImageSize(320, 240));
        rig.sim->setResultForm(form.toStdString());
        FrameSink sink;
        sink.attach(rig.device.get());
        // With camera time off, the record is expected to carry the host's clock, which is what
        // the comparison with the time taken before the start relies on.
        rig.device->setUseCameraTimeSource([] { return false; });
        QVERIFY(rig.device->openDevice(true));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(rig.device->startStream());
        QTRY_VERIFY_WITH_TIMEOUT(sink.frameCount() >= 3, kEventWaitMs);
        // The stream is stopped before the sink is locked. The handlers need the same lock on the
        // device's threads, so stopping while holding it could wait forever.
        rig.device->stopStream();
        QMutexLocker l(&sink.lock);
        // Results may outnumber frames, because a frame dropped from the queue still has its
        // result signalled.
        QVERIFY(sink.results.size() >= sink.frames.size());
        QCOMPARE(sink.resultKeys.first(), QString::fromStdString(rig.key));
        // The newest frames: the reader keeps the read results of its last 256 frames, and
        // a slow run (a sanitizer build) collects more than that before the stop.
        for (const CQtHybridFramePtr& frame : sink.frames.mid(std::max(0, int(sink.frames.size()) - 16))) {
            // Zero is the value expected of a good frame here, despite the boolean sound of the
            // name.
            QCOMPARE(frame->isHybridFrameValid(), 0);
            QCOMPARE(frame->getConvertedWidth(), 320u);
            QCOMPARE(frame->getConvertedHeight(), 240u);
            // The frame carries its record as an untyped pointer. The cast is unchecked, so it
            // must name the type that the stream code attached.
            auto* record = static_cast<CFrameChunkData*>(frame->getUserData());
            QVERIFY(record);
            QVERIFY(record->m_timeStamp >= uint64_t(before));
            // The simulator's own account of the read is looked up by block id, so a record
            // attached to the wrong frame shows up as soon as the totals differ.
            Sim::SReadResult truth;
            QVERIFY(rig.sim->readResult(frame->getBlockId(), truth));
            QCOMPARE(record->m_pipeline.getTotalCount(), truth.total);
        }
        QVERIFY(sink.results.first());
    }

    void cameraTimeStampsTheRecord()
    {
        Rig rig;
        QVERIFY(rig.make());
        FrameSink sink;
        sink.attach(rig.device.get());
        rig.device->setUseCameraTimeSource([] { return true; });
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        QTRY_VERIFY_WITH_TIMEOUT(sink.frameCount() >= 2, kEventWaitMs);
        rig.device->stopStream();
        QMutexLocker l(&sink.lock);
        auto* record = static_cast<CFrameChunkData*>(sink.frames.first()->getUserData());
        Sim::SReadResult truth;
        QVERIFY(rig.sim->readResult(sink.frames.first()->getBlockId(), truth));
        // The simulator's trigger time is in microseconds and the record's in milliseconds. The
        // division drops the remainder, so 1234567 becomes 1234.
        QCOMPARE(record->m_timeStamp, truth.triggerTsUs / 1000);
    }

    // While the frame thread is held, frames are dropped from the queue but the
    // read result of every frame is still signalled.
    void resultSignalledForDroppedFrames()
    {
        Rig rig;
        QVERIFY(rig.make());
        QSemaphore gate;
        FrameSink sink;
        // The gate is set before the stream starts, because the handler looks at it on another
        // thread without the lock.
        sink.gate = &gate;
        sink.attach(rig.device.get());
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        FrameThread* frames = rig.device->getStreamRetrieveThread()->frameThread();
        QTRY_VERIFY_WITH_TIMEOUT(frames->droppedCount() >= 2, kEventWaitMs);
        const int queued = frames->queuedCount();
        // Read before the results are counted. Streaming goes on meanwhile and both numbers only
        // grow, so the later result count cannot fall short of the drops noted here.
        const int dropped = int(frames->droppedCount());
        const bool bounded = queued <= FrameThread::kMaxQueued && frames->queuedBytes() <= FrameThread::kMaxQueuedBytes;
        const int frameCount = sink.frameCount(), results = sink.resultCount();
        gate.release();  // before any check: a held frame thread would hang the rig's end
        QVERIFY(bounded);
        // The single frame is the one held at the gate: it was appended before the wait, and
        // nothing behind it could be delivered.
        QCOMPARE(frameCount, 1);
        // The held frame, the dropped ones and the newer one each drop made room
        // for: each had its result (counted before it was queued).
        QVERIFY2(results >= 2 + dropped, qPrintable(QString("%1 results, %2 queued, %3 dropped")
                                                        .arg(results).arg(queued).arg(dropped)));
        rig.device->stopStream();
        // Whatever was still waiting must be gone after the stop, whether it was delivered or
        // discarded.
        QCOMPARE(frames->queuedCount(), 0);
    }

    void queueKeepsTheNewestFive()
    {
        HoldingListener listener;
        FrameThread thread;
        QVERIFY(startHeld(thread, listener));
        // Frame 100 is inside the listener and takes no place in the queue. Frames 1 to 5 fill it,
        // and frame 6 pushes out frame 1.
        for (uint64_t id = 1; id <= 6; ++id)
            QVERIFY(queueFrame(thread, id));
        QCOMPARE(thread.queuedCount(), 5);
        QCOMPARE(thread.droppedCount(), uint64_t(1));
        listener.release.release();
        QTRY_COMPARE(listener.ids(), (QList<uint64_t>{100, 2, 3, 4, 5, 6}));
        // The held frame and the five that waited make six. The dropped frame gets no completion
        // call.
        QTRY_COMPARE(listener.completes.load(), 6);
        thread.stopThread();
    }

    // The queue is bounded in bytes as well: large frames wait fewer at once
    // (the oldest go), and a frame over the whole bound still enters alone.
    void queueBoundedInBytes_data()
    {
        QTest::addColumn<int>("mib");
        QTest::addColumn<int>("queued");
        QTest::newRow("1 MiB frames: five") << 1 << 5;
        // Three frames make 15 MiB, and a fourth would bring the queue to 20 MiB, which no longer
        // fits. Here the byte limit acts before the limit of five frames.
        QTest::newRow("5 MiB frames: three") << 5 << 3;
        QTest::newRow("12 MiB frames: one") << 12 << 1;
        QTest::newRow("20 MiB frames: the newest alone") << 20 << 1;
    }
    void queueBoundedInBytes()
    {
        QFETCH(int, mib);
        QFETCH(int, queued);
        HoldingListener listener;
        FrameThread thread;
        QVERIFY(startHeld(thread, listener));
        const size_t bytes = size_t(mib) << 20;
        for (uint64_t id = 1; id <= 8; ++id) {
            QVERIFY(queueFrame(thread, id, bytes));
            // The larger of the two limits applies: a 20 MiB frame may exceed the byte bound, but
            // only while it waits alone.
            QVERIFY(thread.queuedBytes() <= std::max<uint64_t>(FrameThread::kMaxQueuedBytes, bytes));
        }
        QCOMPARE(thread.queuedCount(), queued);
        QCOMPARE(thread.queuedBytes(), uint64_t(queued) * bytes);
        // Eight frames are offered after the held one. At 5 MiB three of them wait, so five were
        // dropped.
        QCOMPARE(thread.droppedCount(), uint64_t(8 - queued));
        listener.release.release();
        QList<uint64_t> expected{100};
        // The newest frames survive in their order: with three queued the ids start at 9 - 3 = 6
        // and run to 8.
        for (int id = 9 - queued; id <= 8; ++id)
            expected << uint64_t(id);
        QTRY_COMPARE(listener.ids(), expected);
        QCOMPARE(thread.queuedBytes(), uint64_t(0));
        thread.stopThread();
    }

    // A reader whose frames pile up writes one line a second with the count, not
    // one per dropped frame.
    void dropsLoggedOnceASecond()
    {
        HoldingListener listener;
        FrameThread thread;
        // A clock moved by hand, so the one-second limit is tested without waiting. It stays at 0
        // through the whole first burst.
        std::atomic<int64_t> now{0};
        QStringList lines;
        QMutex linesLock;
        thread.setFaultWriter(
            [&](const std::string& line) {
                QMutexLocker l(&linesLock);
                lines << QString::fromStdString(line);
            },
            [&] { return now.load(); });
        QVERIFY(startHeld(thread, listener, 1, 1));
        // These are 1004 frames behind the held frame 1. The last five stay queued, so ids 2 to
        // 1000 are dropped, which makes 999.
        for (uint64_t id = 2; id <= 1005; ++id)
            QVERIFY(queueFrame(thread, id, 1));
        QCOMPARE(thread.droppedCount(), uint64_t(999));
        {
            QMutexLocker l(&linesLock);
            QCOMPARE(lines.size(), 1);
            // Frames 2 to 6 fill the queue and frame 7 forces out the oldest, so the one line
            // written names block 2 and a count of 1.
            QVERIFY2(lines[0].startsWith("FrameThread buffer frame list >= 5, buffer list to delete a frame.Block ID: 2."),
                     qPrintable(lines[0]));
            QVERIFY2(lines[0].endsWith("(1)"), qPrintable(lines[0]));
        }
        // Moves the clock on by one second, counted in nanoseconds, so the next drop may be
        // reported again.
        now = 1000000000;
        QVERIFY(queueFrame(thread, 1006, 1));
        {
            QMutexLocker l(&linesLock);
            QCOMPARE(lines.size(), 2);
            // The first drop had its own line. The 998 kept silent after it and the one caused by
            // frame 1006 make 999.
            QVERIFY2(lines[1].endsWith("(999 since the last report)"), qPrintable(lines[1]));
        }
        listener.release.release();
        thread.stopThread();
    }

    void stopFreesQueuedFrames()
    {
        HoldingListener listener;
        FrameThread thread;
        thread.setStreamListener(&listener);
        thread.startThread();
        QVERIFY(queueFrame(thread, 1));
        QVERIFY(listener.entered.tryAcquire(1, 10000));
        for (uint64_t id = 2; id <= 4; ++id)
            QVERIFY(queueFrame(thread, id));
        // stopThread() waits for the held arrival, so another thread has to let it go. The 50 ms
        // give the stop time to begin first; released earlier, the frame thread could go on to
        // frame 2 and spoil the check of the ids.
        std::thread releaser([&listener] {
            QThread::msleep(50);
            listener.release.release();
        });
        thread.stopThread();
        releaser.join();
        QCOMPARE(thread.queuedCount(), 0);
        QCOMPARE(listener.ids(), (QList<uint64_t>{1}));
        QVERIFY(!thread.isRunning());
        // After the stop a frame is refused through the return value. Null pointers are enough
        // here, as nothing is to be queued.
        QVERIFY(!thread.addFrame(nullptr, nullptr, nullptr));
    }

    // A frame whose handling throws is dropped at the thread's edge: the thread goes
    // on with the next frames, and the fault is logged once however often it comes.
    void throwingFrameIsDroppedAndTheThreadGoesOn()
    {
        LogCapture log;
        ThrowingListener listener;
        FrameThread thread;
        thread.setStreamListener(&listener);
        thread.startThread();
        for (uint64_t id = 1; id <= 5; ++id) {
            QVERIFY(queueFrame(thread, id));
            QTRY_COMPARE(listener.ids().size(), int(id)); // one at a time: none is dropped for room
        }
        // Frames 2 and 4 throw, and the completion call is skipped for a frame whose arrival
        // failed.
        QTRY_COMPARE(listener.completes.load(), 3); // frames 1, 3 and 5
        QVERIFY(thread.isRunning());
        thread.stopThread();
        QCOMPARE(LogCapture::countContaining(log.take(), "frame thread (the frame is dropped) failed"), 1);
    }

    void stopBeforeTheThreadRuns()
    {
        HoldingListener listener;
        // Stopping right after the start may come before or after the thread begins to run.
        // Repeating it fifty times gives both orders a chance.
        for (int i = 0; i < 50; ++i) {
            FrameThread thread;
            thread.setStreamListener(&listener);
            thread.startThread();
            thread.stopThread();  // must never hang
            QVERIFY(!thread.isRunning());
        }
    }

    void multiPartImagePart_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("size");
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("payload");

        // Builds a buffer with a single image part and then patches its fields in place. The
        // offsets count from the part's entry, which starts after 24 header bytes: width at 12,
        // height at 16, encoding at 32. The rows below damage the offset at 4 and the length at 8
        // in the same way.
        auto imagePart = [](uint32_t w, uint32_t h, uint32_t encoding, int bytes) {
            SmatPart p;
            p.type = 0;
            p.data = QByteArray(bytes, '\x7f');
            QByteArray b = makeSmat({p});
            putLE32(b, 24 + 12, w);
            putLE32(b, 24 + 16, h);
            putLE32(b, 24 + 32, encoding);
            return b;
        };
        // 8 by 4 pixels at one byte each need exactly the 32 bytes supplied, so this row sits
        // right at the limit.
        QTest::newRow("raw image") << imagePart(8, 4, 0, 32) << true << 32u << 8u << 1u;
        // 640 by 480 raw pixels would need 307200 bytes, but a compressed image is not measured by
        // its dimensions. The size reported is the part's length, 100.
        QTest::newRow("jpeg") << imagePart(640, 480, 1, 100) << true << 100u << 640u << 6u;
        SmatPart json;
        json.type = 2;
        json.data = "{}";
        QTest::newRow("no image part") << makeSmat({json}) << false << 0u << 0u << 1u;
        QByteArray beyond = imagePart(8, 4, 0, 32);
        putLE32(beyond, 24 + 4, 0x7FFFFFF0u);
        QTest::newRow("offset beyond") << beyond << false << 0u << 0u << 1u;
        QByteArray longer = imagePart(8, 4, 0, 32);
        // The largest 32-bit length: added to the part's offset in 32 bits it would wrap round to
        // one less than the offset, so a check on such a sum would let it through.
        putLE32(longer, 24 + 8, 0xFFFFFFFFu);
        QTest::newRow("length beyond") << longer << false << 0u << 0u << 1u;
        // The dimensions claim 16 MiB while the part holds 32 bytes. Offset and length are in
        // order here, so only comparing the image size with the part length can reject it.
        QTest::newRow("size beyond length") << imagePart(4096, 4096, 0, 32) << false << 0u << 0u << 1u;
        QByteArray manyParts = imagePart(8, 4, 0, 32);
        // The header claims a million parts while the buffer has one. The image part is still
        // found, so a wrong count alone does not reject the buffer, but the search must not run
        // past its end.
        putLE32(manyParts, 8, 1000000u);
        QTest::newRow("part count beyond buffer") << manyParts << true << 32u << 8u << 1u;
        QTest::newRow("header only") << QByteArray("SMAT", 4) << false << 0u << 0u << 1u;
    }
    void multiPartImagePart()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(bool, ok);
        QFETCH(uint, size);
        QFETCH(uint, width);
        QFETCH(uint, payload);
        SFrameInfo info;
        const auto* data = reinterpret_cast<const uint8_t*>(buffer.constData());
        QCOMPARE(StreamFrame::fillFromMultiPart(data, size_t(buffer.size()), info), ok);
        QCOMPARE(info.nDataSize, size);
        QCOMPARE(info.nWidth, width);
        QCOMPARE(info.nPayloadType, payload);
        // This holds for the rejected rows too: on failure the pointer must still lie within the
        // buffer, with a size of zero, and must not be left null.
        QVERIFY(info.pData >= data && info.pData + info.nDataSize <= data + buffer.size());
    }

    // A frame without image payload has its result signalled but is not queued; the fault
    // is logged once a second with its count, not once a frame.
    void framesWithoutImagePayload()
    {
        Rig rig;
        QVERIFY(rig.make());
        // Set before the stream starts, so no good frame can slip through and upset the check for
        // zero frames.
        rig.sim->setFault(Sim::EFault::NoImagePayload, true);
        FrameSink sink;
        sink.attach(rig.device.get());
        QVERIFY(rig.device->openDevice(true));
        LogCapture log;
        // Discards what was logged so far, so the count below covers the streaming alone.
        log.take();
        QElapsedTimer t;
        // The timer starts before the stream and is read after the stop, so the time it gives
        // covers the whole period in which lines could be written.
        t.start();
        QVERIFY(rig.device->startStream());
        QTRY_VERIFY_WITH_TIMEOUT(sink.resultCount() >= 10, kEventWaitMs);
        rig.device->stopStream();
        const qint64 seconds = t.elapsed() / 1000;
        QCOMPARE(sink.frameCount(), 0);
        const QStringList lines = log.take();
        const int told = LogCapture::countContaining(lines, "parseChunk invalid");
        // The first at once, one a second after, the rest with the stop.
        QVERIFY2(told >= 1 && told <= 2 + seconds, qPrintable(lines.join('\n')));
    }

    // Two readers with the same fault at once: each line names its camera (key and
    // address), so one reader's faults are told from the other's.
    void faultLinesNameTheirCamera()
    {
        Rig a, b;
        QVERIFY(a.make("SN0001", "127.0.0.20"));
        QVERIFY(b.make("SN0002", "127.0.0.21"));
        FrameSink sinkA, sinkB;
        sinkA.attach(a.device.get());
        sinkB.attach(b.device.get());
        for (Rig* rig : {&a, &b}) {
            rig->sim->setFault(Sim::EFault::NoImagePayload, true);
            QVERIFY(rig->device->openDevice(true));
        }
        LogCapture log;
        log.take();
        QVERIFY(a.device->startStream());
        QVERIFY(b.device->startStream());
        QTRY_VERIFY_WITH_TIMEOUT(sinkA.resultCount() >= 5 && sinkB.resultCount() >= 5, kEventWaitMs);
        a.device->stopStream();
        b.device->stopStream();
        const QStringList lines = log.take();
        const QString fault = QStringLiteral("get frame parseChunk invalid");
        const QStringList named = lines.filter(fault);
        // Each camera must have at least one line with its own key and address directly before the
        // fault text.
        for (const auto& camera : {std::make_pair(&a, "127.0.0.20"), std::make_pair(&b, "127.0.0.21")}) {
            const QString name = QStringLiteral("StreamRetrieveThread: camera %1 (%2): ")
                                     .arg(QString::fromStdString(camera.first->key), QLatin1String(camera.second));
            QVERIFY2(LogCapture::countContaining(named, name + fault) >= 1, qPrintable(lines.join('\n')));
        }
        // Equal counts mean that no fault line came without a camera prefix.
        QCOMPARE(LogCapture::countContaining(named, QStringLiteral("StreamRetrieveThread: camera ")), named.size());
    }

    void invalidFramesAreNotQueued()
    {
        Rig rig;
        QVERIFY(rig.make());
        rig.sim->setFault(Sim::EFault::InvalidFrames, true);
        FrameSink sink;
        sink.attach(rig.device.get());
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        // Frames received are counted even when they are invalid. The sink stays empty in this
        // test, so this counter is the one to wait on.
        QTRY_VERIFY_WITH_TIMEOUT(rig.device->getStreamRetrieveThread()->framesReceived() >= 3, kEventWaitMs);
        rig.device->stopStream();
        QCOMPARE(sink.frameCount(), 0);
    }

    void statisticsCountReceivedFrames()
    {
        Rig rig;
        QVERIFY(rig.make());
        QVERIFY(rig.device->openDevice(true));
        QVERIFY(rig.device->startStream());
        QTRY_VERIFY_WITH_TIMEOUT(rig.device->getStreamRetrieveThread()->framesReceived() >= 3, kEventWaitMs);
        rig.device->stopStream();
        QString acquisition, display, bandwidth;
        // Starts at a value that no frame count can match, so a call that leaves it untouched
        // fails the comparison.
        int64_t count = -1;
        rig.device->getStreamStatistic(acquisition, display, count, bandwidth);
        // Both counters are read after the stop, when no further frame can arrive between the two
        // reads.
        QCOMPARE(uint64_t(count), rig.device->getStreamRetrieveThread()->framesReceived());
        // N/A is the text shown when there is no figure, so the received frames must have replaced
        // it.
        QVERIFY(acquisition != QLatin1String("N/A"));
        QVERIFY(bandwidth != QLatin1String("N/A"));
    }
};

QTEST_MAIN(TestFramePath)
#include "tst_framepath.moc"
