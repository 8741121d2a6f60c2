// The GigE Vision transport against Aravis's fake camera, through the SDK classes:
// discovery, identity, access held by a second process, features, registers and
// memory, the image stream (plain, with packet loss, device killed mid-stream).
// In a network namespace of the test's own with the camera's program (root, or a normal
// user where the kernel gives one a user namespace); else with the camera inside this
// process on the machine's loopback (what needs the namespace is skipped, saying why).
#include "GigEFixture.h"
#include "LogCapture.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <mutex>
#include <set>

using namespace Corvan::GenICam;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

namespace {

TVector<ICameraPtr> discover(uint32_t mode, const char* vendor = "", const char* address = "")
{
    TVector<ICameraPtr> out;
    _DiscoveryModeInfo m{};
    m.mode = mode;
    std::strncpy(m.vendorName, vendor, sizeof m.vendorName - 1);
    std::strncpy(m.address, address, sizeof m.address - 1);
    CSystem::getInstance().discoveryEx(out, m);
    return out;
}

// The fake camera: by broadcast on lo in the private namespace, else by its address.
ICameraPtr fakeCamera(const char* serial = "TVR0001")
{
    const QByteArray address = gigetest::cameraAddress().toLatin1();
    const TVector<ICameraPtr> found = gigetest::privateNetwork() ? discover(eDiscoveryStandard)
                                                                  : discover(eDiscoveryUnicast, "General", address.constData());
    for (const ICameraPtr& c : found)
        if (CString(c->getModelName()) == "Fake" && CString(c->getSerialNumber()) == serial)
            return c;
    return nullptr;
}

struct Receiver {
    std::mutex lock;
    TVector<int32_t> states;
    TVector<int32_t> streamEvents;
    void onConnect(const SConnectArg& a)
    {
        std::lock_guard<std::mutex> l(lock);
        states.push_back(a.state);
    }
    void onStream(const SStreamArg& a)
    {
        std::lock_guard<std::mutex> l(lock);
        streamEvents.push_back(a.eventId);
    }
    bool sawState(int32_t s)
    {
        std::lock_guard<std::mutex> l(lock);
        return std::find(states.begin(), states.end(), s) != states.end();
    }
    bool sawStream(int32_t e)
    {
        std::lock_guard<std::mutex> l(lock);
        return std::find(streamEvents.begin(), streamEvents.end(), e) != streamEvents.end();
    }
};

bool intValue(const CInternalCameraPtr& cam, const char* name, int64_t& v) { return CInternalParameterNode(cam, name).getIntValue(v); }

// Waits end on their event; this bounds only one that never comes.
constexpr int kEventMs = 120000;
// A call on a silent camera ends at the call's bound (500 ms below); unbounded, it would
// wait for the link's loss (60 s). Between the two: a verdict no busy machine changes.
constexpr qint64 kBoundedMs = 30000;

// A call bound of 500 ms with the watcher out of the way, for a camera about to be
// stopped; on leaving, the camera answers again and the timing is back, whatever failed.
struct SilentCameraTiming {
    gigetest::FakeCamera& fake;
    explicit SilentCameraTiming(gigetest::FakeCamera& f) : fake(f) { GigEVision::setLinkTiming(5000, 60000, 500); }
    ~SilentCameraTiming()
    {
        ::kill(pid_t(fake.pid()), SIGCONT);
        GigEVision::setLinkTiming(100, 1500, 1500);
    }
};

} // namespace

class TestGigETransport : public QObject {
    Q_OBJECT

    gigetest::FakeCamera m_fake;

    void startFake(const QStringList& extra = {})
    {
        QString error;
        if (!m_fake.start(QStringList{"-s", "TVR0001"} + extra, &error))
            QSKIP(qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        if (gigetest::privateNetwork() && gigetest::fakeCameraProgram().isEmpty())
            QSKIP("arv-fake-gv-camera-0.8 is not installed (package aravis-tools)");
        QVERIFY(GigEVision::available());
        GigEVision::setDiscoveryTimeout(300);
        // A silent camera is told within a second here (defaults: two seconds).
        GigEVision::setLinkTiming(100, 1500, 1500);
        QVERIFY(GigEVision::setInterfaces("lo"));
        startFake();
    }

    void cleanupTestCase()
    {
        GigEVision::setInterfaces("");
        m_fake.kill();
    }

    void discovery_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("broadcast on lo") << uint(eDiscoveryStandard) << "" << "" << true << true;
        QTest::newRow("broadcast, every vendor") << uint(eDiscoveryVendor) << "General" << "" << true << true;
        QTest::newRow("broadcast, the device's maker") << uint(eDiscoveryVendor) << "aravis" << "" << true << true;
        QTest::newRow("broadcast, another maker") << uint(eDiscoveryVendor) << "Nobody" << "" << false << true;
        QTest::newRow("unicast to the device") << uint(eDiscoveryUnicast) << "General" << gigetest::cameraAddress() << true << false;
        QTest::newRow("unicast where no device is") << uint(eDiscoveryUnicast) << "General" << "127.0.0.9" << false << false;
    }
    void discovery()
    {
        QFETCH(uint, mode);
        QFETCH(QString, vendor);
        QFETCH(QString, address);
        QFETCH(bool, found);
        QFETCH(bool, broadcast);
        if (broadcast)
            GIGE_SKIP_WITHOUT_NAMESPACE("broadcast discovery"); // other cameras may answer on the machine's lo
        const TVector<ICameraPtr> cams = discover(mode, vendor.toLatin1().constData(), address.toLatin1().constData());
        QCOMPARE(int(cams.size()), found ? 1 : 0);
        if (!found)
            return;
        const ICameraPtr cam = cams.front();
        QVERIFY(QByteArray(cam->getKey()).startsWith("GEV:"));
        QCOMPARE(cam->getType(), eTypeGigE);
        CInternalCameraPtr internal = cam->getInternalCamera();
        CInternalGigECameraInfo info(internal);
        CString v;
        QVERIFY(info.getVenderName(v)); QCOMPARE(QString::fromStdString(v), QStringLiteral("Aravis"));
        QVERIFY(info.getModelName(v)); QCOMPARE(QString::fromStdString(v), QStringLiteral("Fake"));
        QVERIFY(info.getSerialNum(v)); QCOMPARE(QString::fromStdString(v), QStringLiteral("TVR0001"));
        QVERIFY(info.getIpAddress(v)); QCOMPARE(QString::fromStdString(v), gigetest::cameraAddress());
        QVERIFY(info.getMacAddress(v));
        QVERIFY(QRegularExpression("^([0-9A-F]{2}:){5}[0-9A-F]{2}$").match(QString::fromStdString(v)).hasMatch());
        // The fake camera's MAC address is all zeros: its serial number keys it.
        QCOMPARE(QByteArray::fromStdString(v), QByteArray("00:00:00:00:00:00"));
        QCOMPARE(QByteArray(cam->getKey()), QByteArray("GEV:SN-TVR0001"));
        QVERIFY(info.getSubnetMask(v));
        QVERIFY(info.getProtocolVersion(v)); QVERIFY(QRegularExpression("^\\d+\\.\\d+$").match(QString::fromStdString(v)).hasMatch());
        QVERIFY(info.getVersion(v));
        QVERIFY(info.getManufactureInfo(v));
        QVERIFY(info.getIpconfig(v));
        QVERIFY(info.getUserDefinedName(v));
        auto iface = CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(internal);
        QVERIFY(iface);
        QVERIFY(iface->getDescription(v)); QCOMPARE(QString::fromStdString(v), QStringLiteral("lo"));
        QVERIFY(iface->getIpAddress(v)); QCOMPARE(QString::fromStdString(v), QStringLiteral("127.0.0.1"));
        // The same device keeps its key and its SDK camera object from pass to pass.
        const ICameraPtr again = fakeCamera();
        QVERIFY(again);
        QCOMPARE(QByteArray(again->getKey()), QByteArray(cam->getKey()));
        QCOMPARE(again->getInternalCamera().get(), internal.get());
        QCOMPARE(CInternalSystem::getInstance().getCameraPtr(cam->getKey()).get(), internal.get());
    }

    void stoppedDeviceLeavesNextPass()
    {
        QVERIFY(fakeCamera());
        m_fake.kill();
        QVERIFY(!fakeCamera());
        startFake();
        QVERIFY(fakeCamera());
    }

    void interfaceSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("found");
        QTest::newRow("off") << "" << true << false;
        if (gigetest::privateNetwork()) // else it would reach the machine's own interfaces
            QTest::newRow("all") << "all" << true << true;
        QTest::newRow("list with blanks") << " lo , " << true << true;
        QTest::newRow("unknown interface") << "eth9" << false << false;
        QTest::newRow("unknown beside lo") << "eth9,lo" << false << true;
    }
    void interfaceSetting()
    {
        QFETCH(QString, setting);
        QFETCH(bool, accepted);
        QFETCH(bool, found);
        CString error;
        QCOMPARE(GigEVision::setInterfaces(setting.toStdString(), &error), accepted);
        QCOMPARE(error.empty(), accepted);
        QCOMPARE(bool(fakeCamera()), found);
        QVERIFY(GigEVision::setInterfaces("lo"));
    }

    void accessHeldBySecondProcess()
    {
        const QString holderProgram = gigetest::cameraTestProgram();
        if (holderProgram.isEmpty())
            QSKIP("arv-camera-test-0.8 is not installed");
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam);
        CInternalGigECameraInfo info(cam->getInternalCamera());
        CInternalGigECameraInfo::ECameraAccessPermission permission = CInternalGigECameraInfo::eAccessPermissionUnknown;
        QVERIFY(info.getAccessPermission(permission));
        QCOMPARE(permission, CInternalGigECameraInfo::eAccessPermissionOpen);

        QProcess holder;
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(holderProgram, {"-n", gigetest::cameraAddress(), "--duration", "60"});
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(info.getAccessPermission(permission) && permission == CInternalGigECameraInfo::eAccessPermissionControl, kEventMs);
        // Told at once from the control-privilege register (Aravis's own attempt took 5 s).
        QElapsedTimer refused;
        refused.start();
        QVERIFY(!cam->connect(eAccessControl));
        qInfo("control refused after %lld ms", static_cast<long long>(refused.elapsed()));
        QVERIFY2(refused.elapsed() < 2500, qPrintable(QString::number(refused.elapsed())));
        QCOMPARE(Corvan::Infra::getLastError().code, int(eErrAccessDenied));
        const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
        QVERIFY2(why.contains("GEV:SN-TVR0001") && why.contains("controlled by another host"), qPrintable(why));
        QVERIFY(!cam->connect(eAccessExclusive));
        QVERIFY(!cam->isConnected());
        // Watching is allowed while another host controls the device.
        QVERIFY(cam->connect(eAccessReadOnly));
        int64_t width = 0;
        QVERIFY(intValue(cam->getInternalCamera(), "Width", width));
        QVERIFY(width > 0);
        QVERIFY(!CInternalParameterNode(cam->getInternalCamera(), "Width").setIntValue(width));
        QVERIFY(cam->disConnect());

        ::kill(pid_t(holder.processId()), SIGINT); // as Ctrl+C: the holder leaves control as it ends
        QVERIFY(holder.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(info.getAccessPermission(permission) && permission == CInternalGigECameraInfo::eAccessPermissionOpen, kEventMs);
        QVERIFY(cam->connect(eAccessExclusive));
        QVERIFY(info.getAccessPermission(permission));
        QCOMPARE(permission, CInternalGigECameraInfo::eAccessPermissionExclusive);
        QVERIFY(cam->disConnect());
        QTRY_VERIFY_WITH_TIMEOUT(info.getAccessPermission(permission) && permission == CInternalGigECameraInfo::eAccessPermissionOpen, kEventMs);
    }

    void features()
    {
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        // The whole tree from "Root"; every listed child is a feature with a name.
        std::set<CString> names;
        std::function<void(const CString&, int)> walk = [&](const CString& name, int depth) {
            QVERIFY(depth < 16);
            CInternalParameterNode n(internal, name.c_str());
            QVERIFY2(n.isValid(), name.c_str());
            names.insert(name);
            int32_t type = 0;
            QVERIFY(n.getType(type));
            TVector<CString> kids;
            if (type == eFeatureCategory) {
                QVERIFY(n.getChildren(kids));
                for (const CString& k : kids)
                    walk(k, depth + 1);
            }
        };
        walk("Root", 0);
        // The fake camera's description has no Gev* features and lists its analog controls,
        // the frame rate and its test features in no category: those come under ours.
        for (const char* f : {"Width", "Height", "PixelFormat", "GainRaw", "GainAuto", "ExposureTimeAbs", "TriggerMode",
                              "AcquisitionStart", "AcquisitionStop", "PayloadSize", "AcquisitionFrameRate",
                              "OtherFeatures", "AnalogControl", "TestBoolean"})
            QVERIFY2(names.count(f), f);
        for (const char* helper : {"WidthRegister", "AcquisitionFramePeriod", "AcquisitionFrameRateConverter"})
            QVERIFY2(!names.count(helper), helper);

        struct Expect { const char* name; int32_t type; bool writable; };
        for (const Expect& e : {Expect{"Width", eFeatureInt, true}, Expect{"ExposureTimeAbs", eFeatureFloat, true},
                                Expect{"PixelFormat", eFeatureEnum, true}, Expect{"TriggerMode", eFeatureEnum, true},
                                Expect{"AcquisitionStart", eFeatureCommand, true}, Expect{"PayloadSize", eFeatureInt, false},
                                Expect{"Root", eFeatureCategory, false}}) {
            CInternalParameterNode n(internal, e.name);
            int32_t type = 0;
            QVERIFY(n.getType(type));
            QCOMPARE(type, e.type);
            QCOMPARE(n.isWriteable(), e.writable);
            QVERIFY(n.isImplemented() && n.isAvailable());
        }
        CInternalParameterNode width(internal, "Width");
        int64_t max = 0, min = 0, inc = 0, w = 0;
        QVERIFY(width.getIntMaxMin(max, min) && width.getIntIncrement(inc));
        QVERIFY(min >= 1 && max > min && inc >= 1);
        CString text;
        QVERIFY(width.getDisplayName(text) && !text.empty());
        const int64_t want = min + ((max - min) / 2 / inc) * inc;
        QVERIFY(width.setIntValue(want));
        QVERIFY(width.getIntValue(w));
        QCOMPARE(w, want);
        // Out of range: refused, the value stays.
        QVERIFY(!width.setIntValue(max + inc));
        QCOMPARE(Corvan::Infra::getLastError().code, int(eErrOutOfRange));
        QVERIFY(width.getIntValue(w));
        QCOMPARE(w, want);

        CInternalParameterNode gain(internal, "ExposureTimeAbs");
        double gmin = 0, gmax = 0, g = 0;
        QVERIFY(gain.getFloatMaxMin(gmax, gmin));
        QVERIFY(gmax > gmin);
        const double gwant = (gmin + gmax) / 2;
        QVERIFY(gain.setFloatValue(gwant));
        QVERIFY(gain.getFloatValue(g));
        QVERIFY(qAbs(g - gwant) < 1e-3 * (gmax - gmin) + 1e-6);
        QVERIFY(!gain.setFloatValue(gmax + 1));

        CInternalParameterNode format(internal, "PixelFormat");
        TVector<SEnumEntry> entries;
        QVERIFY(format.getEnumEntry(entries));
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const SEnumEntry& e) { return CString(e.symbol) == "Mono8"; }));
        QVERIFY(format.setEnumValueBySymbol("Mono8"));
        QVERIFY(!format.setEnumValueBySymbol("NoSuchFormat"));
        CEnumNode trigger(cam, "TriggerMode");
        QVERIFY(trigger.setValueBySymbol("On"));
        CString symbol;
        QVERIFY(trigger.getValueSymbol(symbol));
        QCOMPARE(QString::fromStdString(symbol), QStringLiteral("On"));
        QVERIFY(trigger.setValueBySymbol("Off"));
        QVERIFY(CInternalParameterNode(internal, "AcquisitionStop").execute());
        QVERIFY(!CInternalParameterNode(internal, "NoSuchFeature").isValid());

        CString fileName;
        QVERIFY(internal->getDefXMLFilename(fileName));
        QVERIFY(QString::fromStdString(fileName).endsWith(".xml"));
        const QString path = QDir::temp().filePath("tavrin-gige-description.xml");
        QVERIFY(internal->downLoadGenICamXML(path.toLocal8Bit().constData()));
        QFile xml(path);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QVERIFY(xml.readAll().contains("RegisterDescription"));
        xml.remove();
        QVERIFY(cam->disConnect());
        QVERIFY(!CInternalParameterNode(internal, "Width").isValid());
    }

    void registersAndMemory()
    {
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        auto access = CInternalAssistant::getInstance(cam->getInternalCamera());
        QVERIFY(access);
        // The heartbeat time-out register (bootstrap 0x0938) round-trips.
        QVERIFY(access->writeReg(0x0938, toRegBuffer(7000)));
        uint64_t buffer = 0;
        QVERIFY(access->readReg(0x0938, buffer));
        QCOMPARE(fromRegBuffer(buffer), 7000u);
        // The user-defined name (bootstrap memory 0x00E8, 16 bytes) round-trips.
        const char name[16] = "tavrin-test";
        QVERIFY(access->writeMemory(0x00E8, name, sizeof name));
        char back[16] = {};
        uint32_t length = sizeof back;
        QVERIFY(access->readMemory(0x00E8, back, length));
        QCOMPARE(length, uint32_t(sizeof back));
        QCOMPARE(QByteArray(back), QByteArray(name));
        // The manufacturer text is where the bootstrap map puts it.
        char maker[32] = {};
        length = sizeof maker;
        QVERIFY(access->readMemory(0x0048, maker, length));
        QCOMPARE(QByteArray(maker), QByteArray("Aravis"));
        // Unaligned and out-of-space requests are refused before any packet goes out.
        QVERIFY(!access->readReg(0x0939, buffer));
        QVERIFY(!access->readReg(0x1FFFFFFFFull, buffer));
        QVERIFY(cam->disConnect());
        QVERIFY(!access->readReg(0x0938, buffer));
        QCOMPARE(Corvan::Infra::getLastError().code, int(eErrNotConnected));
    }

    void stream100Frames()
    {
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        QVERIFY(CInternalParameterNode(internal, "Width").setIntValue(320));
        QVERIFY(CInternalParameterNode(internal, "Height").setIntValue(240));
        QVERIFY(CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("Mono8"));
        QVERIFY(CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(100));
        Receiver r;
        CInternalEventManager events(internal);
        QVERIFY(events.subscribeStreamArg(StreamArgProc(&Receiver::onStream, &r)));
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.setBufferCount(8));
            QVERIFY(source.startGrabbing());
            QVERIFY(source.isGrabbing());
            uint64_t last = 0;
            for (int i = 0; i < 100; ++i) {
                CFrame frame;
                QVERIFY2(source.getFrame(frame, 3000), Corvan::Infra::getLastError().getErrMsg());
                QVERIFY(frame.valid());
                // Ids grow, but a 16-bit block id wraps from 65535 to 1 (the fake camera
                // starts near the wrap, and a holder that streamed before moves it on).
                const bool wrapped = last >= 0xFF00 && last <= 0xFFFF && frame.getBlockId() >= 1 && frame.getBlockId() < 0x100;
                QVERIFY2(i == 0 || frame.getBlockId() > last || wrapped,
                         qPrintable(QString("block %1 after %2").arg(frame.getBlockId()).arg(last)));
                last = frame.getBlockId();
                QCOMPARE(frame.getImageWidth(), 320u);
                QCOMPARE(frame.getImageHeight(), 240u);
                QCOMPARE(frame.getImagePixelFormat(), uint32_t(ePixelMono8));
                QCOMPARE(frame.getImageSize(), 320u * 240u);
                QCOMPARE(frame.getPayLoadTypes(), TVector<uint32_t>{ePayloadImage});
                QVERIFY(frame.getImageTimeStamp() > 0);
            }
            SStreamStatisticsInfo stats;
            QVERIFY(source.getStatisticsInfo(stats));
            QVERIFY(stats.imageReceived >= 100);
            QCOMPARE(stats.imageError, 0u);
            QVERIFY(source.stopGrabbing());
            QVERIFY(!source.isGrabbing());
        }
        QVERIFY(flushEvents());
        QVERIFY(r.sawStream(eStreamStarted));
        QVERIFY(r.sawStream(eStreamStopped));
        QVERIFY(cam->disConnect());
    }

    void streamWithPacketLoss()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the camera program's packet loss");
        startFake({"-r", "50"}); // 50 of every 1000 stream packets lost
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        // Small frames (a few packets each): most still arrive whole, some only after a resend.
        QVERIFY(CInternalParameterNode(internal, "Width").setIntValue(128));
        QVERIFY(CInternalParameterNode(internal, "Height").setIntValue(64));
        QVERIFY(CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(50));
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        int good = 0;
        SStreamStatisticsInfo stats;
        QElapsedTimer t;
        t.start();
        while (good < 30 && t.elapsed() < 30000) {
            CFrame frame;
            if (source.getFrame(frame, 1000) && frame.valid())
                ++good;
        }
        QVERIFY(source.getStatisticsInfo(stats));
        QVERIFY2(good >= 30, qPrintable(QString("only %1 complete frames").arg(good)));
        QVERIFY2(stats.resentPacket + stats.missingPacket > 0, "no packet was asked for again or missed");
        QVERIFY(source.stopGrabbing());
        QVERIFY(cam->disConnect());
        startFake();
    }

    // ostrakam-tool started from here shares the private namespace.
    void toolReachesTheCamera_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        const QString key = QStringLiteral("GEV:SN-TVR0001");
        QTest::newRow("list") << QStringList{"--gige", "lo", "list"} << 0 << "GEV:SN-TVR0001 +GigE +Aravis +Fake +TVR0001 +127.0.0.1";
        QTest::newRow("tree") << QStringList{"--gige", "lo", "tree", key} << 0 << "Width \\[int RW vis=0\\] = \\d+";
        QTest::newRow("set") << QStringList{"--gige", "lo", "set", key, "Height", "200"} << 0 << "^$";
        QTest::newRow("get") << QStringList{"--gige", "lo", "get", key, "Height"} << 0 << "^200$";
        QTest::newRow("set out of range") << QStringList{"--gige", "lo", "set", key, "Height", "99999"} << 1 << "";
        QTest::newRow("exec") << QStringList{"--gige", "lo", "exec", key, "AcquisitionStop"} << 0 << "^$";
        QTest::newRow("write-reg") << QStringList{"--gige", "lo", "write-reg", key, "0x1F0", "0x12345"} << 0 << "^$";
        QTest::newRow("read-reg") << QStringList{"--gige", "lo", "read-reg", key, "0x1F0"} << 0 << "^0x00012345$";
        QTest::newRow("undescribed register") << QStringList{"--gige", "lo", "read-reg", key, "0xE0000000"} << 1 << "";
        QTest::newRow("transport off") << QStringList{"list"} << 0 << "^0 camera";
    }
    void toolReachesTheCamera()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("the tool's broadcast discovery");
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OSTRAKAM_SIMULATED_CAMERAS", "0");
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(OSTRAKAM_TOOL), args);
        QVERIFY(tool.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        QCOMPARE(tool.exitCode(), exitCode);
        QVERIFY2(QRegularExpression(output, QRegularExpression::MultilineOption).match(out).hasMatch(), qPrintable(out));
    }

    // Without control there is no heartbeat: the transport notices the silence itself.
    void watchedDeviceLost()
    {
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessReadOnly));
        Receiver r;
        CInternalEventManager events(cam->getInternalCamera());
        QVERIFY(events.subscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, &r)));
        m_fake.kill();
        QTRY_VERIFY_WITH_TIMEOUT(r.sawState(eOffLine), kEventMs);
        QVERIFY(!cam->isConnected());
        QVERIFY(cam->disConnect());
        startFake();
    }

    // A camera that stops answering in the middle of a call: the caller waits the call's
    // bound, no longer, learns why, and the camera is reported offline.
    void callOnASilentCameraIsBounded()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("a camera process to stop");
        SilentCameraTiming resume(m_fake);
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        Receiver r;
        CInternalEventManager events(internal);
        QVERIFY(events.subscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, &r)));
        int64_t width = 0, widthMax = 0, widthMin = 0, widthInc = 1;
        QVERIFY(intValue(internal, "Width", width));
        CInternalParameterNode widthNode(internal, "Width");
        QVERIFY(widthNode.getIntMaxMin(widthMax, widthMin) && widthNode.getIntIncrement(widthInc));
        const int64_t other = width != widthMin ? widthMin : widthMin + widthInc; // a write that changes something
        QVERIFY(gigetest::stopProcess(m_fake.pid())); // silent, as a camera whose link went
        QElapsedTimer t;
        t.start();
        QVERIFY(!CInternalParameterNode(internal, "Width").setIntValue(other));
        const qint64 first = t.elapsed();
        QCOMPARE(Corvan::Infra::getLastError().code, int(eErrOffline));
        const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
        QVERIFY2(why.contains("does not answer") && why.contains("500 ms"), qPrintable(why));
        QVERIFY2(first < kBoundedMs, qPrintable(QString::number(first)));
        // Lost now: further calls fail at once.
        t.restart();
        QVERIFY(!intValue(internal, "Width", width));
        QVERIFY(t.elapsed() < 200);
        QTRY_VERIFY_WITH_TIMEOUT(r.sawState(eOffLine), kEventMs);
        ::kill(pid_t(m_fake.pid()), SIGCONT);
        QVERIFY(cam->disConnect());
        startFake();
    }

    // Start and stop of grabbing on a camera gone silent: each waits the call's bound at
    // most (they run on the camera's call thread), says why, and the stream is left stopped.
    void startAndStopOnASilentCameraAreBounded()
    {
        GIGE_SKIP_WITHOUT_NAMESPACE("a camera process to stop");
        SilentCameraTiming resume(m_fake);
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(gigetest::stopProcess(m_fake.pid()));
            QElapsedTimer t;
            t.start();
            QVERIFY(!source.startGrabbing());
            QVERIFY2(t.elapsed() < kBoundedMs, qPrintable(QString::number(t.elapsed())));
            const QString why = QString::fromStdString(Corvan::Infra::getLastError().message);
            QVERIFY2(why.contains("start of acquisition"), qPrintable(why));
            QVERIFY(!source.isGrabbing());
            ::kill(pid_t(m_fake.pid()), SIGCONT);
        }
        QVERIFY(cam->disConnect());
        // The camera answering: its calls get all the time a busy machine needs.
        GigEVision::setLinkTiming(5000, 60000, 60000);
        startFake();
        cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        internal = cam->getInternalCamera();
        {
            CInternalStreamSource source(internal, 0);
            QVERIFY(source.startGrabbing());
            CFrame frame;
            QVERIFY(source.getFrame(frame, kEventMs));
            GigEVision::setLinkTiming(5000, 60000, 500);
            QVERIFY(gigetest::stopProcess(m_fake.pid()));
            QElapsedTimer t;
            t.start();
            source.stopGrabbing();
            QVERIFY2(t.elapsed() < kBoundedMs, qPrintable(QString::number(t.elapsed())));
            QVERIFY(!source.isGrabbing());
            QVERIFY(!source.getFrame(frame, 50));
            ::kill(pid_t(m_fake.pid()), SIGCONT);
        }
        QVERIFY(cam->disConnect());
        GigEVision::setLinkTiming(100, 1500, 1500);
        startFake();
    }

    // A client killed mid-stream leaves the camera sending to it: the next controller
    // stops that and gets frames of its own.
    void cameraLeftStreamingIsTakenOver()
    {
        const QString holderProgram = gigetest::cameraTestProgram();
        if (holderProgram.isEmpty())
            QSKIP("arv-camera-test-0.8 is not installed");
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam);
        CInternalGigECameraInfo info(cam->getInternalCamera());
        CInternalGigECameraInfo::ECameraAccessPermission permission = CInternalGigECameraInfo::eAccessPermissionUnknown;
        QProcess holder;
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(holderProgram, {"-n", gigetest::cameraAddress(), "--duration", "60"});
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(info.getAccessPermission(permission) && permission == CInternalGigECameraInfo::eAccessPermissionControl, kEventMs);
        QTest::qWait(300); // streaming now
        ::kill(pid_t(holder.processId()), SIGKILL);
        QElapsedTimer sinceKill;
        sinceKill.start();
        QVERIFY(holder.waitForFinished(kEventMs));
        // Control ends with the holder's heartbeat (3 s). The fake camera counts any packet as
        // its controller's heartbeat, so it is left alone that long: asked meanwhile, it is
        // held, and the connect is refused at once. (A machine too busy to ask in time
        // finds it free already: then there is nothing to check here.)
        const bool connected = cam->connect(eAccessControl);
        if (sinceKill.elapsed() < 2500) {
            QVERIFY(!connected);
            QCOMPARE(Corvan::Infra::getLastError().code, int(eErrAccessDenied));
        }
        if (connected)
            QVERIFY(cam->disConnect());
        QTest::qWait(4500);
        QTRY_VERIFY_WITH_TIMEOUT(cam->connect(eAccessControl), kEventMs);
        CInternalCameraPtr internal = cam->getInternalCamera();
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        int good = 0;
        QElapsedTimer t;
        t.start();
        while (good < 3 && t.elapsed() < kEventMs) {
            CFrame frame;
            if (source.getFrame(frame, 500) && frame.valid())
                ++good;
        }
        QVERIFY2(good >= 3, qPrintable(QString("%1 frames").arg(good)));
        QVERIFY(source.stopGrabbing());
        QVERIFY(cam->disConnect());
    }

    void deviceKilledMidStream()
    {
        ICameraPtr cam = fakeCamera();
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        Receiver r;
        CInternalEventManager events(internal);
        QVERIFY(events.subscribeConnectArgs(ConnectArgProc(&Receiver::onConnect, &r)));
        QVERIFY(events.subscribeStreamArg(StreamArgProc(&Receiver::onStream, &r)));
        CInternalStreamSource source(internal, 0);
        QVERIFY(source.startGrabbing());
        CFrame frame;
        QVERIFY(source.getFrame(frame, kEventMs));
        m_fake.kill();
        // Noticed after the silence allowed (1.5 s here) and a read or two.
        QTRY_VERIFY_WITH_TIMEOUT(r.sawState(eOffLine), kEventMs);
        QTRY_VERIFY_WITH_TIMEOUT(r.sawStream(eStreamStopped), kEventMs);
        QVERIFY(!source.isGrabbing());
        QVERIFY(!cam->isConnected());
        QElapsedTimer t;
        t.start();
        // Frames received before the loss may still be taken; then none comes.
        int left = 0;
        while (source.getFrame(frame, 200) && left < 64)
            ++left;
        QVERIFY(left < 64);
        QVERIFY(source.stopGrabbing());
        QVERIFY(cam->disConnect());
        QVERIFY2(t.elapsed() < kBoundedMs, "closing a lost device hung");
        CInternalGigECameraInfo::ECameraAccessPermission permission;
        QVERIFY(!CInternalGigECameraInfo(internal).getAccessPermission(permission)); // offline until it answers again
        startFake();
        QVERIFY(fakeCamera());
    }

    // A description naming more than the feature index keeps in all (200,000 names,
    // 16 MiB of them), each node within its own bounds: the index stops at the total,
    // says so once, and the device's features still work.
    void featureIndexTotals_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("nameBytes");
        // 80,000 is the number of top-level elements looked at; 3 names each.
        QTest::newRow("names in all") << 79000 << 8;
        QTest::newRow("bytes of names in all") << 1500 << 3900;
    }
    void featureIndexTotals()
    {
        QFETCH(int, nodes);
        QFETCH(int, nameBytes);
        const QString gresource = testsupport::findTool(QStringLiteral("gresource"));
        if (gresource.isEmpty())
            QSKIP("gresource is not installed (package libglib2.0-bin)");
        QProcess extract;
        extract.start(gresource, {QStringLiteral("extract"), QStringLiteral(ARAVIS_LIBRARY), QStringLiteral("/org/aravis/arv-fake-camera.xml")});
        QVERIFY(extract.waitForFinished(10000) && extract.exitCode() == 0);
        QByteArray xml = extract.readAllStandardOutput();
        const int end = xml.lastIndexOf("</RegisterDescription>");
        QVERIFY(end > 0);
        QByteArray extra;
        const auto name = [&](char kind, int i) {
            const QByteArray n = kind + QByteArray::number(i) + 'x';
            return n + QByteArray(std::max(0, nameBytes - n.size()), 'x');
        };
        for (int i = 0; i < nodes; ++i)
            extra += "<Integer Name=\"TvrN" + QByteArray::number(i) + "\"><pValue>" + name('V', i) + "</pValue><pMin>" +
                     name('M', i) + "</pMin><pMax>" + name('X', i) + "</pMax></Integer>\n";
        xml.insert(end, extra);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("hostile.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        file.close();

        if (!gigetest::privateNetwork())
            QSKIP("a camera description of the test's own needs the fake camera's program (the test's own namespace)");
        QString error;
        // A serial of its own per row: the device object, and what it logged, are new.
        const QString serial = QStringLiteral("TVR9%1").arg(nameBytes);
        QVERIFY2(m_fake.start({"-s", serial, "-g", path}, &error), qPrintable(error));
        // The first call reads and indexes the large description: more time than the
        // short bounds set for the silent-camera tests.
        GigEVision::setLinkTiming(400, 15000, 15000);
        struct Restore {
            ~Restore() { GigEVision::setLinkTiming(100, 1500, 1500); }
        } restore;
        LogCapture log;
        ICameraPtr cam = fakeCamera(serial.toLatin1().constData());
        QVERIFY(cam && cam->connect(eAccessControl));
        CInternalCameraPtr internal = cam->getInternalCamera();
        CInternalParameterNode root(internal, "Root");
        TVector<CString> children;
        QVERIFY(root.getChildren(children) && !children.empty());
        int64_t width = 0;
        QVERIFY(intValue(internal, "Width", width));
        QVERIFY(width > 0);
        QVERIFY(cam->disConnect());
        const QStringList lines = log.take();
        QCOMPARE(LogCapture::countContaining(lines, QStringLiteral("more than 200000 features and links, or more than 16777216 bytes")), 1);
        startFake();
        QVERIFY(fakeCamera());
    }
};

GIGE_TEST_MAIN(QCoreApplication, TestGigETransport)
#include "tst_gige_transport.moc"
