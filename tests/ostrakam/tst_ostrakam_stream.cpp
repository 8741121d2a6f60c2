// Stream source and frames: pixel formats, sizes and padding, buffers and
// statistics, triggers, stream events and injected faults.
#include "StreamFixture.h"

#include "Ostrakam/Events.h"

#include <QImage>
#include <QtTest>

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace simtest;

// Runs the simulated camera's stream source through grab cycles and checks the frames, counters,
// events and threads that come out. Tests reset the simulator first, then open a camera through a
// StreamRig, set features, start grabbing and pull frames with getFrame or the rig's next. Where
// the number of frames matters, the test switches to the soft trigger, so that frames answer
// executed triggers and not the clock. Frames are made on a separate thread, so counters and
// thread names are polled with a time limit. Features and buffer counts are set before
// startGrabbing.
class TestOstrakamStream : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSimulator(); }
    void cleanup() { Sim::CSimulator::instance().clear(); }

    void refusesWithoutConnection();
    void formats_data();
    void formats();
    void jpegPayload();
    void frameOutlivesStream();
    void frameThreadBelowCaller_data();
    void frameThreadBelowCaller();
    void frameThreadStepFromEnvironment_data();
    void frameThreadStepFromEnvironment();
    void chunkModeOff();
    void softwareTrigger();
    void buffersFullLoseNewest();
    void streamEvents();
    void disconnectEndsGrabbing();
    void faults_data();
    void faults();
};

void TestOstrakamStream::refusesWithoutConnection()
{
    addCamera("cam1");
    ICameraPtr camera = discoverByKey("cam1");
    QVERIFY(camera);
    // The camera has been discovered but not opened, so starting must fail and getFrame must leave
    // the frame invalid, with a null image.
    CInternalStreamSource stream(camera->getInternalCamera(), 0);
    QVERIFY(!stream.startGrabbing());
    QVERIFY(!stream.isGrabbing());
    CFrame frame;
    QVERIFY(!stream.getFrame(frame, 10));
    QVERIFY(!frame.valid());
    QCOMPARE(frame.getImage(), nullptr);
    // Puts 0 and 65 out of range and 8 within it, and shows that the count can be set before there
    // is a connection.
    QVERIFY(!stream.setBufferCount(0));
    QVERIFY(!stream.setBufferCount(65));
    QVERIFY(stream.setBufferCount(8));
    CInternalStreamSource other(camera->getInternalCamera(), 1);
    QVERIFY(!other.setBufferCount(8)); // one channel only
}

// Sizes are worked out for 320 x 240 pixels. A packed 10 or 12 bit row takes 3 * 320 / 2 = 480
// bytes, so the payload is 480 * 240 = 115200. The products run from left to right, and the
// halving is exact because the width is even.
void TestOstrakamStream::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("rowBytes"); // for 320 pixels; 0: no rows (bit packed)
    QTest::addColumn<int>("size");     // whole payload, without padding
    const int w = 320, h = 240;
    QTest::newRow("Mono8") << "Mono8" << uint(ePixelMono8) << w << w * h;
    QTest::newRow("Mono10") << "Mono10" << uint(ePixelMono10) << 2 * w << 2 * w * h;
    QTest::newRow("Mono10Packed") << "Mono10Packed" << uint(ePixelMono10Packed) << 3 * w / 2 << 3 * w / 2 * h;
    QTest::newRow("Mono12") << "Mono12" << uint(ePixelMono12) << 2 * w << 2 * w * h;
    QTest::newRow("Mono12Packed") << "Mono12Packed" << uint(ePixelMono12Packed) << 3 * w / 2 << 3 * w / 2 * h;
    QTest::newRow("Mono16") << "Mono16" << uint(ePixelMono16) << 2 * w << 2 * w * h;
    // Mono1p needs 320 * 240 / 8 = 9600 bytes. The row size of 0 makes formats() ask for no
    // horizontal padding and skip its checks on single rows.
    QTest::newRow("Mono1p") << "Mono1p" << uint(ePixelMono1p) << 0 << w * h / 8;
    QTest::newRow("Mono4p") << "Mono4p" << uint(ePixelMono4p) << 0 << w * h / 2;
    QTest::newRow("RGB8Packed") << "RGB8Packed" << uint(ePixelRGB8Packed) << 3 * w << 3 * w * h;
    QTest::newRow("BGR8Packed") << "BGR8Packed" << uint(ePixelBGR8Packed) << 3 * w << 3 * w * h;
    QTest::newRow("BayerRG8") << "BayerRG8" << uint(ePixelBayerRG8) << w << w * h;
    QTest::newRow("BayerGB10") << "BayerGB10" << uint(ePixelBayerGB10) << 2 * w << 2 * w * h;
    QTest::newRow("BayerBG12Packed") << "BayerBG12Packed" << uint(ePixelBayerBG12Packed) << 3 * w / 2 << 3 * w / 2 * h;
    QTest::newRow("BayerRG10Packed") << "BayerRG10Packed" << uint(ePixelBayerRG10Packed) << 3 * w / 2 << 3 * w / 2 * h;
    QTest::newRow("YUV411Packed") << "YUV411Packed" << uint(ePixelYUV411Packed) << 3 * w / 2 << 3 * w / 2 * h;
    QTest::newRow("YUV422Packed") << "YUV422Packed" << uint(ePixelYUV422Packed) << 2 * w << 2 * w * h;
    QTest::newRow("YUV422_YUYV_Packed") << "YUV422_YUYV_Packed" << uint(ePixelYUV422YUYVPacked) << 2 * w << 2 * w * h;
    QTest::newRow("YUV444Packed") << "YUV444Packed" << uint(ePixelYUV444Packed) << 3 * w << 3 * w * h;
}

void TestOstrakamStream::formats()
{
    QFETCH(QString, format);
    QFETCH(uint, code);
    QFETCH(int, rowBytes);
    QFETCH(int, size);
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.set("PixelFormat", format.toStdString()));
    // Asks for 6 bytes after each row and 10 after the whole image. Bit packed formats get just
    // the 10, as they have no rows to pad.
    rig.sim->setImagePadding(rowBytes ? 6 : 0, 10);
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    QVERIFY(rig.next(frame));
    QVERIFY(frame.valid());
    QCOMPARE(frame.getImagePixelFormat(), code);
    QCOMPARE(frame.getImageWidth(), 320u);
    QCOMPARE(frame.getImageHeight(), 240u);
    QCOMPARE(frame.getPayLoadTypes(), TVector<uint32_t>{ePayloadImage});
    const uint32_t padX = rowBytes ? 6 : 0;
    QCOMPARE(frame.getImagePadddingX(), padX);
    QCOMPARE(frame.getImagePadddingY(), 10u);
    // For Mono8 this is 76800 + 6 * 240 + 10 = 78250 bytes; for Mono1p it is 9600 + 0 + 10 = 9610.
    QCOMPARE(int(frame.getImageSize()), size + int(padX) * 240 + 10);
    QVERIFY(frame.getImage());
    if (rowBytes) {
        // Padding bytes are zero; the image is not: the conveyor is in it.
        const auto* p = static_cast<const uint8_t*>(frame.getImage());
        // Samples rows 0, 47, 94, 141, 188 and 235. A stored row is rowBytes + padX long, so for
        // Mono8 the padding of row 47 starts at byte 47 * 326 + 320 = 15642.
        for (int y = 0; y < 240; y += 47)
            for (uint32_t k = 0; k < padX; ++k)
                QCOMPARE(int(p[y * (rowBytes + padX) + rowBytes + k]), 0);
        int nonZero = 0;
        for (int k = 0; k < rowBytes; ++k)
            nonZero += p[120 * (rowBytes + padX) + k] != 0;
        // Without this, an all-zero buffer would pass the padding check. Mono8 needs at least 107
        // of 320 bytes set in row 120. The limit is loose because the high byte of a 10 bit pixel
        // holds two bits and is often zero.
        QVERIFY(nonZero > rowBytes / 3);
    }
}

void TestOstrakamStream::jpegPayload()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.set("PixelFormat", "JPEG"));
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    QVERIFY(rig.next(frame));
    // With JPEG the payload type tells that the data is compressed, while the pixel format still
    // names the Mono8 picture inside. A consumer therefore has to look at the payload type first.
    QCOMPARE(frame.getPayLoadTypes(), TVector<uint32_t>{ePayloadJpeg});
    QCOMPARE(frame.getImagePixelFormat(), uint32_t(ePixelMono8));
    const auto* p = static_cast<const uint8_t*>(frame.getImage());
    // The upper bound is the raw Mono8 size, 76800 bytes, so the data must really have shrunk. The
    // lower bound also makes it valid to read the first two bytes below.
    QVERIFY(frame.getImageSize() > 100 && frame.getImageSize() < 320u * 240u);
    // 0xFF 0xD8 is the marker that starts a JPEG stream. The decoding below then shows that the
    // rest holds a whole picture of the right size.
    QCOMPARE(int(p[0]), 0xFF);
    QCOMPARE(int(p[1]), 0xD8);
    QImage image;
    QVERIFY(image.loadFromData(p, int(frame.getImageSize()), "JPEG"));
    QCOMPARE(image.size(), QSize(320, 240));
}

void TestOstrakamStream::frameOutlivesStream()
{
    // Declared outside the inner block, so that it is still there when the rig, its stream and its
    // camera have gone.
    CFrame kept;
    std::vector<uint8_t> copy;
    {
        StreamRig rig;
        QVERIFY(rig.open("cam1", "SimReader-G1.json"));
        QVERIFY(rig.stream->startGrabbing());
        QVERIFY(rig.next(kept));
        const auto* p = static_cast<const uint8_t*>(kept.getImage());
        // A deep copy taken while the stream is alive serves as the reference for the bytes read
        // after its end.
        copy.assign(p, p + kept.getImageSize());
    }
    // Drops the simulator's own state as well, so the kept frame has to hold its image and chunks
    // by itself.
    Sim::CSimulator::instance().clear();
    QVERIFY(kept.valid());
    // The sizes must be compared first: std::equal gets one length, that of the copy, and would
    // read past a shorter frame.
    QCOMPARE(size_t(kept.getImageSize()), copy.size());
    QVERIFY(std::equal(copy.begin(), copy.end(), static_cast<const uint8_t*>(kept.getImage())));
    QVERIFY(kept.getChunkCount() > 0);
}

namespace {

int ownNice()
{
    // getpriority may return -1 as a real nice value, so an error shows in errno alone, which has
    // to be cleared before the call. INT_MIN, far outside the nice range, then stands for failure.
    errno = 0;
    // On Linux nice values belong to threads, and passing the thread id selects the calling thread
    // and not the whole process.
    const int nice = getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    return errno == 0 ? nice : INT_MIN;
}

// The threads of this process by their name, with their nice values.
QList<QPair<QString, int>> threadsNamed(const QString& name)
{
    QList<QPair<QString, int>> out;
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + tid + "/comm"), stat("/proc/self/task/" + tid + "/stat");
        // The kernel ends the name with a newline, hence the trimming. A thread may end between
        // the listing and the opening of its files; it is then skipped.
        if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name)
            continue;
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: state is field 3, nice field 19.
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or parentheses, so the split starts after the last one.
        // Field 3 becomes index 0, which puts field 19 at index 16. A short or empty line gives
        // INT_MIN.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        out.append({tid, fields.size() > 16 ? fields[16].toInt() : INT_MIN});
    }
    return out;
}

// Sets (null: unsets) the frame threads' step that cameras made in its lifetime take.
class FrameNiceScope {
public:
    // The old value is saved in the initializers, before the body changes the variable. The scope
    // must enclose the opening of the camera, not the start of its stream.
    explicit FrameNiceScope(const char* value) : m_was(qgetenv(kName)), m_had(qEnvironmentVariableIsSet(kName))
    {
        if (value)
            qputenv(kName, value);
        else
            qunsetenv(kName);
    }
    ~FrameNiceScope()
    {
        // A variable that was not set is removed again and not left behind as an empty one, so
        // that later tests see the environment they would have seen without this scope.
        if (m_had)
            qputenv(kName, m_was);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char* kName = "OSTRAKAM_SIM_FRAME_NICE";
    const QByteArray m_was;
    // Tells a variable that was unset from one set to an empty value.
    const bool m_had;
};

} // namespace

void TestOstrakamStream::frameThreadBelowCaller_data()
{
    QTest::addColumn<int>("raise");
    QTest::newRow("caller as it is") << 0;
    // A caller at nice 0 goes to 15, which leaves just 4 steps before the limit of 19.
    QTest::newRow("caller near the lowest priority") << 15;
}

// The frame thread gets a name of its own and runs the step below the thread that
// started the stream (no lower than 19); frames still come, and stopping ends it.
void TestOstrakamStream::frameThreadBelowCaller()
{
    QFETCH(int, raise);
    StreamRig rig;
    {
        FrameNiceScope programStep(nullptr); // the program's step, not the suite's
        QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    }
    // Opening the camera must not start the frame thread; it belongs to startGrabbing.
    QVERIFY(threadsNamed(Sim::kFrameThreadName).isEmpty());
    // Both results leave the thread through these variables, since a QVERIFY inside the lambda
    // would return from the lambda alone and the test would go on.
    int callerNice = INT_MIN;
    bool started = false;
    // A thread of its own: raising the nice value of the test's thread could not be undone.
    std::thread starter([&] {
        const int before = ownNice();
        // If the nice value can't be read or raised, callerNice stays INT_MIN and the check after
        // the join fails.
        if (before == INT_MIN || setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), before + raise) != 0)
            return;
        // Read back instead of computed, so that the expected value rests on what the kernel
        // really set.
        callerNice = ownNice();
        started = rig.stream->startGrabbing();
    });
    // Joining makes the writes to callerNice and started visible here. It also shows that grabbing
    // goes on after the thread that started it has ended.
    starter.join();
    QVERIFY(callerNice != INT_MIN);
    QVERIFY(started);
    // The thread names itself once its priority is set.
    QTRY_COMPARE(threadsNamed(Sim::kFrameThreadName).size(), 1);
    const auto frameThreads = threadsNamed(Sim::kFrameThreadName);
    // The sum is capped at the lowest priority: a caller at 15 with a step of 5 would give min(19,
    // 20) = 19.
    QCOMPARE(frameThreads[0].second, std::min(19, callerNice + Sim::kFrameThreadNiceStep));
    // At nice 19 beside busy jobs the thread gets a sliver of a core: each frame is
    // waited for as long as it takes (the limit only ends a hang).
    CFrame frame;
    for (int k = 0; k < 3; ++k)
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
    QVERIFY(rig.stream->stopGrabbing());
    // Checked once, without polling: the frame thread must already be gone when stopGrabbing
    // returns.
    QVERIFY(threadsNamed(Sim::kFrameThreadName).isEmpty());
}

void TestOstrakamStream::frameThreadStepFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value"); // null: unset
    QTest::addColumn<int>("step");
    QTest::newRow("unset") << QByteArray() << Sim::kFrameThreadNiceStep;
    QTest::newRow("0 (the suite's)") << QByteArray("0") << 0;
    QTest::newRow("3") << QByteArray("3") << 3;
    // The step itself is cut to 19, and the sum with the caller's nice value is capped again in
    // the test.
    QTest::newRow("past 19") << QByteArray("40") << 19;
    QTest::newRow("negative") << QByteArray("-5") << 0;
    // A number followed by other characters is rejected as a whole, so the program's own step
    // applies and not 3.
    QTest::newRow("not a number") << QByteArray("3x") << Sim::kFrameThreadNiceStep;
}

// A camera takes its frame threads' step from the environment when it is made.
void TestOstrakamStream::frameThreadStepFromEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(int, step);
    StreamRig rig;
    {
        // The null test, not an empty one, picks out the "unset" row; constData() of a null array
        // would give an empty string and set the variable.
        FrameNiceScope scope(value.isNull() ? nullptr : value.constData());
        QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    }
    // The variable has its old value again by now, so the step checked below must have been stored
    // when the camera was opened.
    QVERIFY(rig.stream->startGrabbing());
    QTRY_COMPARE(threadsNamed(Sim::kFrameThreadName).size(), 1);
    // The stream was started from the test's own thread, so its nice value is the base. With a
    // base of 0 and a step of 3, the frame thread must run at 3.
    QCOMPARE(threadsNamed(Sim::kFrameThreadName)[0].second, std::min(19, ownNice() + step));
    CFrame frame;
    QVERIFY(rig.next(frame));
    QVERIFY(rig.stream->stopGrabbing());
}

void TestOstrakamStream::chunkModeOff()
{
    for (const char* description : {"SimReader-G1.json", "SimReader-G3.json"}) {
        // init() resets just once per test function, while both rounds add a camera with the same
        // key. The rig of the first round is destroyed before this second reset.
        resetSimulator();
        StreamRig rig;
        QVERIFY(rig.open("cam1", description));
        QVERIFY(rig.set("ChunkModeActive", "false"));
        QVERIFY(rig.stream->startGrabbing());
        CFrame frame;
        QVERIFY(rig.next(frame));
        QCOMPARE(frame.getChunkCount(), 0u);
        QCOMPARE(frame.getImageSize(), 320u * 240u); // a plain image, no multi-part buffer
        uint32_t id = 0;
        TVector<CString> texts;
        // With a count of 0, index 0 is already out of range and must be refused.
        QVERIFY(!frame.getChunkDataByIndex(0, id, texts));
    }
}

void TestOstrakamStream::softwareTrigger()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    // Without a trigger no frame may come. The error code is read right after this call, as it
    // describes the latest failure.
    QVERIFY(!rig.stream->getFrame(frame, 150));
    QCOMPARE(Corvan::Infra::getLastError().code, int(eErrTimeout));
    // The triggers are issued before a frame is fetched, so they must neither merge nor get lost:
    // three triggers give three frames, and the wait after them times out.
    for (int k = 0; k < 3; ++k)
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
    for (int k = 0; k < 3; ++k)
        QVERIFY(rig.stream->getFrame(frame, kFrameWaitMs));
    QVERIFY(!rig.stream->getFrame(frame, 150));
}

void TestOstrakamStream::buffersFullLoseNewest()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->setBufferCount(2));
    QVERIFY(rig.stream->startGrabbing());
    for (int k = 0; k < 5; ++k)
        QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
    SStreamStatisticsInfo info;
    // Triggers are served on another thread, so the test waits for the loss counter. With 2
    // buffers and 5 triggers, frames 1 and 2 are kept and 3 to 5 are lost. No frame may be fetched
    // before this point, since that could free a buffer and change the counts.
    QTRY_VERIFY_WITH_TIMEOUT(rig.stream->getStatisticsInfo(info) && info.lostPacket == 3, kFrameWaitMs);
    QCOMPARE(info.imageReceived, 2u);
    CFrame a, b, c;
    QVERIFY(rig.stream->getFrame(a, 100));
    QVERIFY(rig.stream->getFrame(b, 100));
    QVERIFY(!rig.stream->getFrame(c, 50));
    QCOMPARE(a.getBlockId(), 1u); // the oldest frames were kept
    QCOMPARE(b.getBlockId(), 2u);
}

void TestOstrakamStream::streamEvents()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.internal->isConnected());
    CInternalEventManager events(rig.internal);
    struct Receiver {
        // The ids are appended in the event callback and read by the test, so both sides take this
        // lock.
        std::mutex lock;
        std::vector<int> ids;
        void onStream(const SStreamArg& a)
        {
            std::lock_guard<std::mutex> l(lock);
            ids.push_back(a.eventId);
        }
    } receiver;
    // Subscribed before startGrabbing, or the started event would be missed.
    QVERIFY(events.subscribeStreamArg(StreamArgProc(&Receiver::onStream, &receiver)));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    // One buffer and two triggers: the first frame fills the buffer and the second is lost, which
    // gives exactly one loss event.
    QVERIFY(rig.stream->setBufferCount(1));
    QVERIFY(rig.stream->startGrabbing());
    QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
    QVERIFY(CCmdNode(rig.camera, "TriggerSoftware").execute());
    SStreamStatisticsInfo info;
    // Stopping before the second trigger was served could leave out the loss event, so the counter
    // is awaited first.
    QTRY_VERIFY_WITH_TIMEOUT(rig.stream->getStatisticsInfo(info) && info.lostPacket == 1, kFrameWaitMs);
    QVERIFY(rig.stream->stopGrabbing());
    QVERIFY(flushEvents());
    std::lock_guard<std::mutex> l(receiver.lock);
    // Compares the whole list, so an extra event, for instance one for the frame that did arrive,
    // would fail as well.
    QCOMPARE(receiver.ids, (std::vector<int>{eStreamStarted, eStreamFrameLost, eStreamStopped}));
}

void TestOstrakamStream::disconnectEndsGrabbing()
{
    StreamRig rig;
    QVERIFY(rig.open("cam1", "SimReader-G1.json"));
    QVERIFY(rig.stream->startGrabbing());
    CFrame frame;
    QVERIFY(rig.next(frame));
    rig.sim->setOnline(false);
    // No one calls stopGrabbing here: the stream has to end by itself once the camera is offline.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.stream->isGrabbing(), kFrameWaitMs);
    // Frames buffered before the loss may still be handed out. They are drained without waiting,
    // so that the last call tests an empty, ended stream.
    while (rig.stream->getFrame(frame, 0)) {
    }
    QVERIFY(!rig.stream->getFrame(frame, 50));
}

void TestOstrakamStream::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("description");
    QTest::newRow("lost") << int(Sim::EFault::LoseFrames) << "SimReader-G1.json";
    QTest::newRow("invalid") << int(Sim::EFault::InvalidFrames) << "SimReader-G1.json";
    QTest::newRow("block id gap") << int(Sim::EFault::BlockIdGap) << "SimReader-G1.json";
    QTest::newRow("no image payload") << int(Sim::EFault::NoImagePayload) << "SimReader-G1.json";
    QTest::newRow("unreadable chunk") << int(Sim::EFault::MalformedChunkText) << "SimReader-G1.json";
}

// Takes one good frame, one with the fault on and one after it is off. The neighbours give the
// values the middle frame is judged by, and the last one shows that the stream recovers.
void TestOstrakamStream::faults()
{
    QFETCH(int, fault);
    QFETCH(QString, description);
    const auto f = static_cast<Sim::EFault>(fault);
    StreamRig rig;
    QVERIFY(rig.open("cam1", description.toStdString()));
    QVERIFY(rig.set("TriggerType", "SoftTrigger"));
    QVERIFY(rig.stream->startGrabbing());
    auto shoot = [&] { return CCmdNode(rig.camera, "TriggerSoftware").execute(); };
    CFrame before, frame, after;
    QVERIFY(shoot());
    QVERIFY(rig.stream->getFrame(before, kFrameWaitMs));
    rig.sim->setFault(f, true);
    QVERIFY(shoot());
    bool got = false;
    if (f == Sim::EFault::LoseFrames) {
        // The fault stays until the reader has taken the trigger and lost its frame.
        SStreamStatisticsInfo lost;
        QTRY_VERIFY_WITH_TIMEOUT(rig.stream->getStatisticsInfo(lost) && lost.lostPacket > 0, kFrameWaitMs);
        // The loss has been counted already, so there is nothing to wait for.
        got = rig.stream->getFrame(frame, 0);
    } else {
        got = rig.stream->getFrame(frame, kFrameWaitMs);
    }
    // Cleared only once the faulty shot has been dealt with; earlier, the frame thread might make
    // that frame without the fault.
    rig.sim->setFault(f, false);
    QVERIFY(shoot());
    QVERIFY(rig.stream->getFrame(after, kFrameWaitMs));
    SStreamStatisticsInfo info;
    QVERIFY(rig.stream->getStatisticsInfo(info));
    switch (f) {
    case Sim::EFault::LoseFrames:
        QVERIFY(!got);
        QCOMPARE(info.lostPacket, 1u);
        // If the first frame has id 1, the lost one takes 2 and the next one arrives with 3.
        QCOMPARE(after.getBlockId(), before.getBlockId() + 2); // the lost frame used its block id
        break;
    case Sim::EFault::InvalidFrames:
        QVERIFY(got);
        // A damaged frame is still delivered, with less data, and counts as an error and not as a
        // loss. Callers must therefore check valid() even when getFrame succeeds.
        QVERIFY(!frame.valid());
        QVERIFY(frame.getImageSize() < before.getImageSize());
        QCOMPARE(info.errorPacket, 1u);
        QVERIFY(after.valid());
        break;
    case Sim::EFault::BlockIdGap:
        QVERIFY(got);
        // The id jumps once and then counts on from the new value: 1, 6, 7.
        QCOMPARE(frame.getBlockId(), before.getBlockId() + 5);
        QCOMPARE(after.getBlockId(), frame.getBlockId() + 1);
        break;
    case Sim::EFault::NoImagePayload: {
        QVERIFY(got);
        const auto types = frame.getPayLoadTypes();
        QVERIFY(std::find(types.begin(), types.end(), uint32_t(ePayloadImage)) == types.end());
        QVERIFY(std::find(types.begin(), types.end(), uint32_t(ePayloadJpeg)) == types.end());
        break;
    }
    case Sim::EFault::MalformedChunkText: {
        QVERIFY(got);
        uint32_t id = 0;
        TVector<CString> texts;
        QVERIFY(!frame.getChunkDataByIndex(0, id, texts)); // unreadable
        // The unreadable chunk comes on top of the usual ones and sits at index 0, so the loop
        // below starts at 1 and expects the rest to be readable.
        QCOMPARE(frame.getChunkCount(), before.getChunkCount() + 1);
        bool colonless = false;
        for (uint32_t i = 1; i < frame.getChunkCount(); ++i) {
            QVERIFY(frame.getChunkDataByIndex(i, id, texts));
            for (const auto& t : texts)
                colonless = colonless || t.find(':') == CString::npos;
        }
        // At least one of the readable chunks must carry a text without a colon, the second kind
        // of malformed content this fault brings.
        QVERIFY(colonless);
        break;
    }
    default:
        // Makes a new data row without a case of its own fail instead of passing unchecked.
        QFAIL("unhandled fault");
    }
}

QTEST_GUILESS_MAIN(TestOstrakamStream)
#include "tst_ostrakam_stream.moc"
