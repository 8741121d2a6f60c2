#include "ImageSaveFixture.h"
#include "LogicProcessor/Images/CaptureImage.h"
#include "LogicProcessor/Core/EventCenter.h"

#include <QElapsedTimer>
#include <QtTest>

#include <thread>

using namespace fixture;

// The image-input exchange over "ZldEventLoadImage" and direct image requests,
// against a device stand-in whose frames come from a thread like a running stream.
class TestCaptureImage : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeDevice> m_device;
    std::unique_ptr<CCaptureImage> m_capture;
    std::unique_ptr<FrameStream> m_stream;

    static CQtHybridFramePtr liveFrame(int i)
    {
        CFrameChunkData* r = record("Complete", uint64_t(i));
        r->m_barCode.m_detectTime = 12345;
        r->m_barCode.m_codeResults = {code("A"), code("B")};
        r->m_qrCode.m_detectTime = 3999;
        r->m_qrCode.m_codeResults = {code("C")};
        return monoFrame(24, 6, r, i);
    }
    void runStream() { m_stream.reset(new FrameStream(m_device.get(), &TestCaptureImage::liveFrame)), m_stream->start(); }

    // Sends one request and returns the answer appended by the capture.
    static std::shared_ptr<QImageParam> request(const QString& text, int* answers = nullptr)
    {
        EventPayload payload;
        payload.push_back(makeStringParam(text));
        CEventCenter::instance()->notifyEvent(CCaptureImage::eventName(), payload);
        if (answers)
            *answers = int(payload.size()) - 1;
        if (payload.size() < 2)
            return nullptr;
        return std::dynamic_pointer_cast<QImageParam>(payload.back());
    }
    static int recordLines()
    {
        return QString::fromLocal8Bit(readFile("Log/InputFileLog_SimReader_0001.txt")).count("\r\n");
    }

private slots:
    void init()
    {
        QDir().mkpath("Log");
        QFile::remove("Log/InputFileLog_SimReader_0001.txt");
        m_device.reset(new FakeDevice);
        m_capture.reset(new CCaptureImage(m_device.get()));
        m_capture->setWaitTimes(400, 300);
        m_capture->start();
    }
    void cleanup()
    {
        m_stream.reset();
        if (m_capture)
            m_capture->stop();
        m_capture.reset();
        m_device.reset();
    }

    void emptyPayloadGetsNoAnswer()
    {
        m_capture->setRunning();
        EventPayload payload;
        CEventCenter::instance()->notifyEvent(CCaptureImage::eventName(), payload);
        QVERIFY(payload.empty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("stringParam");
        QTest::addColumn<QString>("message");
        const QString notRunning = "[ERROR] EventCenterLoadImageCallBack camera isnot running";
        QTest::newRow("start, not running") << "start;/pics/a.png" << false << true << true << notRunning;
        QTest::newRow("wait, not running") << "wait" << false << true << true << notRunning;
        QTest::newRow("stop, not running") << "stop" << false << true << true << notRunning;
        QTest::newRow("disconnected") << "wait" << true << false << true
                                      << "[ERROR] EventCenterLoadImageCallBack camera is disconnect";
        QTest::newRow("not a text") << "" << true << true << false
                                    << "[ERROR] EventCenterLoadImageCallBack camera param invalid";
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, running);
        QFETCH(bool, connected);
        QFETCH(bool, stringParam);
        QFETCH(QString, message);
        LogCapture log;
        if (running)
            m_capture->setRunning();
        m_device->connected = connected;
        EventPayload payload;
        payload.push_back(stringParam ? makeStringParam(text) : makeCommandParam());
        CEventCenter::instance()->notifyEvent(CCaptureImage::eventName(), payload);
        QCOMPARE(int(payload.size()), 2);
        auto answer = std::dynamic_pointer_cast<QImageParam>(payload.back());
        QVERIFY(answer);
        QCOMPARE(QString(answer->getKindName()), QString("QImage"));
        QCOMPARE(answer->status, 1);
        QCOMPARE(answer->name, QString("sim-key-1"));
        QVERIFY(answer->image.isNull());
        QCOMPARE(LogCapture::countContaining(log.take(), message), 1);
    }

    // The image-input worker's exchange for one file: "start;" + name, then "stop".
    void startWaitStopWithRunningStream()
    {
        m_capture->setRunning();
        runStream();
        auto start = request("start;/home/user/pics/in 1.png");
        QVERIFY(start);
        QCOMPARE(start->status, 0);
        QCOMPARE(start->image.size(), QSize(24, 6));
        QCOMPARE(start->image.format(), QImage::Format_Indexed8);

        auto wait = request("wait");
        QCOMPARE(wait->status, 0);
        QVERIFY(!wait->image.isNull());

        auto stop = request("stop");
        QCOMPARE(stop->status, 0);
        QVERIFY(stop->image.isNull());

        // Disarmed: further frames are not taken.
        const int lines = recordLines();
        QVERIFY(lines >= 2 && lines % 2 == 0);
        const int sent = m_stream->sent();
        QTRY_VERIFY(m_stream->sent() > sent + 5);
        QCOMPARE(recordLines(), lines);

        const QStringList text = QString::fromLocal8Bit(readFile("Log/InputFileLog_SimReader_0001.txt")).split("\r\n");
        QCOMPARE(text[0], QString("                  InputRT : Barcdoe: 12ms  A_B"));
        QCOMPARE(text[1], QString("                  InputRT : Mxcode : 3ms  C"));
    }

    void waitAnswersAtOnceWithEarlierImage()
    {
        m_capture->setRunning();
        runStream();
        QImageParam direct;
        QCOMPARE(m_capture->captureImage(direct), 0);
        QCOMPARE(direct.status, 0);
        QCOMPARE(direct.name, QString("sim-key-1"));
        m_stream.reset();  // no more frames
        auto wait = request("wait");
        QCOMPARE(wait->status, 0);
        QCOMPARE(wait->image, direct.image);
        // "start" clears it: now the wait runs out.
        auto start = request("start;x.bmp");
        QCOMPARE(start->status, 2);
        QVERIFY(start->image.isNull());
        auto again = request("wait");
        QCOMPARE(again->status, 2);
    }

    // The worker arms before it hands the reader the file name: a picture sent at once,
    // before "start", is the answer to "start".
    void armedPictureBeforeStartIsAnswered()
    {
        m_capture->setRunning();
        auto arm = request("arm;/pics/a.png");
        QVERIFY(arm);
        QCOMPARE(arm->status, 0);
        QVERIFY(arm->image.isNull());
        m_device->deliver(liveFrame(1));
        auto start = request("start;/pics/a.png");
        QCOMPARE(start->status, 0);
        QCOMPARE(start->image.size(), QSize(24, 6));
        QCOMPARE(recordLines(), 2);
        request("stop");
        // Without "arm" the same early picture is not taken.
        m_device->deliver(liveFrame(2));
        auto late = request("start;/pics/b.png");
        QCOMPARE(late->status, 2);
    }

    // Only the command word before ";" counts; another word waits without arming.
    void otherWordsDoNotArm()
    {
        m_capture->setRunning();
        runStream();
        auto other = request("startx;a.png");
        QCOMPARE(other->status, 2);
        QCOMPARE(recordLines(), 0);
    }

    void captureImageAnswers()
    {
        QImageParam untouched;
        untouched.status = 7;
        m_device->connected = false;
        QCOMPARE(m_capture->captureImage(untouched), 1);
        QCOMPARE(untouched.status, 7);
        QVERIFY(untouched.name.isEmpty());

        m_device->connected = true;
        QImageParam noFrame;
        QCOMPARE(m_capture->captureImage(noFrame), 1);
        QCOMPARE(noFrame.status, 2);
        QCOMPARE(noFrame.name, QString("sim-key-1"));

        runStream();
        QImageParam taken;
        QCOMPARE(m_capture->captureImage(taken), 0);
        QCOMPARE(taken.status, 0);
        QCOMPARE(taken.image.size(), QSize(24, 6));
        QCOMPARE(qGray(taken.image.pixel(1, 0)) >= 0, true);
    }

    // Two requesters at once: a frame wakes one of them. The capture always gets
    // a frame (it stays armed while it waits); the end of the capture disarms, so
    // a request still waiting then gets no later frame and times out.
    void concurrentRequesters()
    {
        m_capture->setRunning();
        runStream();
        std::atomic<int> result{-1};
        QImageParam direct;
        std::unique_ptr<QThread> t(QThread::create([&] { result = m_capture->captureImage(direct); }));
        t->start();
        auto start = request("start;f.png");
        t->wait();
        QCOMPARE(result.load(), 0);
        QCOMPARE(direct.status, 0);
        QVERIFY(!direct.image.isNull());
        QVERIFY2(start->status == 0 || start->status == 2, qPrintable(QString::number(start->status)));
        QCOMPARE(start->image.isNull(), start->status == 2);
    }

    void stopEndsSubscriptionAndFrames()
    {
        m_capture->setRunning();
        m_capture->stop();
        int answers = -1;
        request("wait", &answers);
        QCOMPARE(answers, 0);
        m_capture->start();  // start clears the running flag again
        QVERIFY(!m_capture->isRunning());
        request("wait", &answers);
        QCOMPARE(answers, 1);
    }

    // The device's close while a request waits for a frame that will not come (the
    // stream stopped first): the request ends at once as a time-out, and the close
    // does not wait out the request's time. A request after the stop gets no answer.
    void stopEndsAWaitingRequest()
    {
        m_capture->setWaitTimes(30000, 30000);
        m_capture->setRunning();
        std::shared_ptr<QImageParam> answer;
        int answers = -1;
        QElapsedTimer took;
        took.start();
        std::thread requester([&] { answer = request("start;/home/user/pics/in 1.png", &answers); });
        QTest::qWait(100); // the request is waiting by now unless the machine is very slow
        m_capture->stop();
        requester.join();
        QVERIFY2(took.elapsed() < 15000, "the stop waited out the request");
        if (answers == 1) {
            QVERIFY(answer);
            QCOMPARE(answer->status, 2);
            QVERIFY(answer->image.isNull());
        } else {
            QCOMPARE(answers, 0); // came after the stop
        }
        QImageParam none;
        took.restart();
        QCOMPARE(m_capture->captureImage(none), 1);
        QCOMPARE(none.status, 2);
        QVERIFY(took.elapsed() < 15000);
        m_capture->start();
        runStream();
        QImageParam taken;
        QCOMPARE(m_capture->captureImage(taken), 0);
    }

    // A second start while started keeps one connection to the frames: one stop ends
    // them, and a start after it takes frames again.
    void oneStopEndsFramesAfterTwoStarts()
    {
        m_capture->start();
        m_capture->stop();
        runStream();
        QTRY_VERIFY(m_stream->sent() > 3);
        QImageParam none;
        QCOMPARE(m_capture->captureImage(none), 1);
        QCOMPARE(none.status, 2);

        m_capture->start();
        QImageParam taken;
        QCOMPARE(m_capture->captureImage(taken), 0);
        QCOMPARE(taken.image.size(), QSize(24, 6));
    }

    void recordFileNameIsSafe()
    {
        LogCapture log;
        m_device->tag = "../evil/tag";
        m_capture->setRunning();
        runStream();
        auto start = request("start;a");
        QCOMPARE(start->status, 0);
        m_stream.reset();
        QVERIFY(QFile::exists("Log/InputFileLog__evil_tag.txt"));
        QFile::remove("Log/InputFileLog__evil_tag.txt");
    }
};

QTEST_MAIN(TestCaptureImage)
#include "tst_captureimage.moc"
