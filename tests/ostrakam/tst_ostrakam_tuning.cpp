// The reader's automatic commands end on a picture it reads: "AutoTune",
// "AutoLight", "AutoFocus" and "CodeTrain" search the picture model the stream
// draws with, from the factory state and from pictures that read nothing.
#include "StreamFixture.h"

#include "SimTuner.h"

#include <QSet>
#include <QtTest>

using namespace simtest;

namespace {

using Settings = QList<QPair<QString, QString>>;

// Register with the outcome of the last search; the tests expect 0 after success and 3 after
// failure.
constexpr uint64_t kTrainResult = 0x4E05DA0C;

// Gives the register in which a command shows that it is still running. It reads 0 once the
// command has ended, which is what the tests poll for.
uint64_t completionRegister(const QString& command)
{
    if (command == "AutoTune")
        return 0x4E05DA24;
    if (command == "AutoLight")
        return 0x4E05DA1C;
    if (command == "CodeTrain")
        return 0x4E05DA20;
    // Reached for every other name too, so a new command needs a branch of its own above.
    return 0x4E05C464; // AutoFocus
}

} // namespace

// Checks that the reader's search commands leave it with settings under which it reads codes. The
// usual path is to open a camera, spoil its settings, execute the command, poll its completion
// register and then count the codes read from fresh frames. The rig and the host are shared
// members that init() and cleanup() renew for each row. The last test goes round the camera and
// calls the search function directly.
class TestOstrakamTuning : public QObject {
    Q_OBJECT

    std::unique_ptr<StreamRig> rig;
    Host host;

    // The codes of the conveyor the reader reads in `count` frames.
    QSet<QString> codesRead(int count)
    {
        // A set, because a code stays in view over several frames and must count once.
        QSet<QString> read;
        if (!rig->stream->startGrabbing())
            return read;
        for (int i = 0; i < count; ++i) {
            CFrame frame;
            // A frame that doesn't come ends the count early, and the codes found so far are
            // returned.
            if (!rig->stream->getFrame(frame, kFrameWaitMs))
                break;
            Sim::SReadResult r;
            // Results are looked up by the frame's block id; a frame without a result adds
            // nothing.
            if (rig->sim->readResult(frame.getBlockId(), r))
                for (const auto* list : {&r.bar, &r.matrix})
                    for (const auto& c : *list)
                        read.insert(QString::fromStdString(c.text));
        }
        // Needed because a test may count twice, before and after its command, and each count
        // starts the stream itself.
        rig->stream->stopGrabbing();
        return read;
    }
    QString value(const char* feature)
    {
        CString v;
        // The placeholder matches no expected value, so a feature that can't be read shows up
        // clearly in the failed comparison.
        return rig->sim->valueText(feature, v) ? QString::fromStdString(v) : QString("<none>");
    }

private slots:
    void init()
    {
        resetSimulator(0);
        rig.reset(new StreamRig);
    }
    void cleanup()
    {
        // The host lets go of its assistant before the rig with the camera goes, and the simulator
        // is cleared last.
        host = Host();
        rig.reset();
        Sim::CSimulator::instance().clear();
    }

    void endsWithCodesRead_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Settings>("start");   // what the reader holds before the command
        QTest::addColumn<bool>("unreadable");  // the start picture reads nothing
        QTest::addColumn<Settings>("expected");
        QTest::newRow("G1 AutoTune from the factory state")
            << "SimReader-G1.json" << "AutoTune" << Settings{} << false << Settings{};
        QTest::newRow("G3 AutoTune from the factory state")
            << "SimReader-G3.json" << "AutoTune" << Settings{} << false << Settings{};
        // The gain is expected to stay at 4, so the search has to darken the picture through the
        // exposure time.
        QTest::newRow("AutoTune from a white picture")
            << "SimReader-G1.json" << "AutoTune" << Settings{{"ExposureTime", "2500"}, {"GainRaw", "4"}} << true
            << Settings{{"GainRaw", "4"}};
        QTest::newRow("AutoTune with focus on brings the picture into focus")
            << "SimReader-G3.json" << "AutoTune"
            << Settings{{"FocusPosition", "960"}, {"AutoFocusEnable", "true"}, {"ExposureTime", "6000"}} << true
            << Settings{{"FocusPosition", "500"}};
        QTest::newRow("AutoTune leaves the focus while its switch is off")
            << "SimReader-G3.json" << "AutoTune" << Settings{{"FocusPosition", "600"}} << false
            << Settings{{"FocusPosition", "600"}};
        QTest::newRow("AutoLight from a dark picture")
            << "SimReader-G3.json" << "AutoLight" << Settings{{"ExposureTime", "40"}} << true << Settings{};
        // With the gain first, the exposure time must still be 1000 at the end: lowering the gain
        // from 8 has to be enough.
        QTest::newRow("AutoLight, gain first, from a white picture")
            << "SimReader-G3.json" << "AutoLight"
            << Settings{{"AutoLightStrategy", "GainFirst"}, {"GainRaw", "8"}} << true
            << Settings{{"ExposureTime", "1000"}};
        // All listed types start switched off. Just the two expected ones are checked afterwards,
        // so the row says nothing about the others.
        QTest::newRow("CodeTrain turns on the code types in view")
            << "SimReader-G1.json" << "CodeTrain"
            << Settings{{"CODE128Enable", "false"}, {"EAN13Enable", "false"}, {"EAN8Enable", "false"},
                        {"UPCAEnable", "false"}, {"CODE39Enable", "false"},
                        {"CODE93Enable", "false"}, {"ITF25Enable", "false"}, {"CODABAREnable", "false"},
                        {"QREnable", "false"}, {"MQREnable", "false"}, {"DMEnable", "false"}}
            << true << Settings{{"QREnable", "true"}, {"CODE128Enable", "true"}};
        QTest::newRow("AutoFocus finds the sharp position")
            << "SimReader-G3.json" << "AutoFocus" << Settings{{"FocusPosition", "40"}} << true
            << Settings{{"FocusPosition", "500"}};
    }

    void endsWithCodesRead()
    {
        QFETCH(QString, model);
        QFETCH(QString, command);
        QFETCH(Settings, start);
        QFETCH(bool, unreadable);
        QFETCH(Settings, expected);
        QVERIFY(rig->open("T1", model.toStdString(), 640, 480));
        host.a = CInternalAssistant::getInstance(rig->internal);
        for (const auto& s : start)
            QVERIFY2(rig->set(s.first.toStdString(), s.second.toStdString()), qPrintable(s.first));
        // Shows that the start picture gives no codes, so that the codes counted later are owed to
        // the command.
        if (unreadable)
            QCOMPARE(codesRead(40).size(), 0);

        QVERIFY(CInternalParameterNode(rig->internal, command.toLatin1().constData()).execute());
        // Starts at 1, so that a failed register read can't be taken for a finished command.
        uint32_t running = 1;
        QTRY_VERIFY_WITH_TIMEOUT(host.readReg(completionRegister(command), running) && running == 0, 30000);

        for (const auto& e : expected)
            QCOMPARE(value(e.first.toLatin1().constData()), e.second);
        // Most codes of the conveyor are read as it passes (a few never lie wholly in view).
        const int read = codesRead(120).size();
        // Integer arithmetic rounds the limit down: for 10 codes it is 30 / 4 = 7.
        const int codes = int(rig->sim->sceneCodes().size());
        QVERIFY2(read >= codes * 3 / 4, qPrintable(QString("%1 of %2 codes read").arg(read).arg(codes)));
        // 9 is neither the success nor the failure value, so the comparison can't pass on a value
        // left over from here.
        uint32_t result = 9;
        if (command != "AutoFocus") {
            QVERIFY(host.readReg(kTrainResult, result));
            QCOMPARE(result, 0u); // "Train Success!"
        }
    }

    // Nothing the reader can read: the command ends, says so, and keeps what it cannot better.
    void nothingToReadFails()
    {
        QVERIFY(rig->open("T2", "SimReader-G3.json", 640, 480));
        host.a = CInternalAssistant::getInstance(rig->internal);
        // With both groups of codes switched off, no choice of light can lead to a reading.
        for (const char* s : {"BarCodeMainEnable", "MatrixCodeMainEnable"})
            QVERIFY(rig->set(s, "Disable"));
        QVERIFY(CInternalParameterNode(rig->internal, "AutoLight").execute());
        uint32_t running = 1;
        QTRY_VERIFY_WITH_TIMEOUT(host.readReg(completionRegister("AutoLight"), running) && running == 0, 30000);
        // Starts at the success value, so the 3 below must come from the register.
        uint32_t result = 0;
        QVERIFY(host.readReg(kTrainResult, result));
        QCOMPARE(result, 3u); // "Train Fail"
    }

    // A cancelled search changes nothing.
    void cancelledSearchChangesNothing()
    {
        QVERIFY(rig->open("T3", "SimReader-G1.json", 640, 480));
        host.a = CInternalAssistant::getInstance(rig->internal);
        // A minute of running time makes sure that the search is still under way when Cancel
        // arrives.
        rig->sim->setCommandDurationMs(60000);
        QVERIFY(rig->set("ExposureTime", "40"));
        QVERIFY(CInternalParameterNode(rig->internal, "AutoTune").execute());
        QVERIFY(CInternalParameterNode(rig->internal, "Cancel").execute());
        uint32_t running = 1;
        // Read once, without polling: the command must count as ended as soon as Cancel returns.
        QVERIFY(host.readReg(completionRegister("AutoTune"), running));
        QCOMPARE(running, 0u);
        // Still the value set before the search, so nothing the search tried was written to the
        // camera.
        QCOMPARE(value("ExposureTime"), QString("40"));
    }

    // A search told to stop (its camera released, which joins the search's thread)
    // renders no further picture, also while it meters the light.
    void stoppedSearchRendersNothing_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("codes");
        QTest::newRow("light") << true << false;
        QTest::newRow("codes") << false << true;
        QTest::newRow("light and codes") << true << true;
    }
    void stoppedSearchRendersNothing()
    {
        QFETCH(bool, light);
        QFETCH(bool, codes);
        Sim::TuneRequest request;
        request.light = light;
        request.codes = codes;
        request.width = 640;
        request.height = 480;
        request.serial = "T4";
        request.exposure = {true, 40, 10, 10000};
        request.gain = {true, 1, 1, 16};
        Sim::TuneOutcome outcome;
        std::atomic<bool> stop{false};
        // The counter keeps running across searches, so the test compares readings and expects no
        // absolute number.
        const uint64_t before = Sim::tuningPictures();
        QVERIFY(Sim::runTuning(request, outcome, stop));
        QVERIFY(Sim::tuningPictures() > before);  // a search looks at pictures
        // Set before the second call, which must then report failure and leave the picture counter
        // where it was. The first run has shown that the same request does render pictures when it
        // isn't stopped.
        stop = true;
        const uint64_t stopped = Sim::tuningPictures();
        QVERIFY(!Sim::runTuning(request, outcome, stop));
        QCOMPARE(Sim::tuningPictures(), stopped);
    }
};

QTEST_GUILESS_MAIN(TestOstrakamTuning)
#include "tst_ostrakam_tuning.moc"
