/*
 * Checks how simulated cameras are found, addressed, opened and described, by changing the
 * simulator on one side and reading the result through the SDK on the other. Qt calls init()
 * before each test function and again before each data row, so a test may switch off, replace or
 * remove cameras without touching the next one. Searches go through mode(), which builds the
 * request, and keys(), which turns the answer into a list that is compared as a whole. The later
 * tests turn to the simulator itself: its default camera set, refused descriptions and description
 * parts.
 */
#include "SimFixture.h"

#include <cstring>

using namespace simtest;

class TestDiscovery : public QObject {
    Q_OBJECT

    static _DiscoveryModeInfo mode(uint32_t m, const char* vendor = "", const char* address = "")
    {
        // The braces zero the whole struct and each copy stops one byte short of its field, so a
        // text that is too long is cut but still ends in zero. A field without a terminator
        // therefore can't be built here; unterminatedFieldsAreRefused() fills the struct by hand
        // for that.
        _DiscoveryModeInfo info{};
        info.mode = m;
        std::strncpy(info.vendorName, vendor, sizeof(info.vendorName) - 1);
        std::strncpy(info.address, address, sizeof(info.address) - 1);
        return info;
    }
    // Order and repeats are kept, so comparing the result also checks the order in which cameras
    // were found and whether one came back twice.
    static QStringList keys(const TVector<ICameraPtr>& cams)
    {
        QStringList out;
        for (const auto& c : cams)
            out << QString::fromLatin1(c->getKey());
        return out;
    }

private slots:
    // Three cameras have a network address and U1 is on USB without one. V1 goes through a full
    // spec because it needs a vendor other than the "General" that the rest answer to; the
    // expected lists below depend on exactly this set and this order.
    void init()
    {
        resetSimulator();
        QVERIFY(addCamera("G1", "SimReader-G3.json", eInterfaceGigE, "127.0.20.11"));
        QVERIFY(addCamera("G2", "SimReader-G1.json", eInterfaceGigE, "127.0.20.12"));
        QVERIFY(addCamera("U1", "SimReader-G3.json", eInterfaceUsb));
        Sim::SCameraSpec other;
        other.key = "V1";
        other.description = "SimReader-G3.json";
        other.ipAddress = "127.0.20.13";
        other.vendorName = "Acme";
        QVERIFY(Sim::CSimulator::instance().addCamera(other));
    }

    void modes_data()
    {
        QTest::addColumn<uint>("m");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("standard GigE") << 0u << "" << "" << true << QStringList{"G1", "G2", "V1"};
        QTest::newRow("vendor General") << 2u << "General" << "" << true << QStringList{"G1", "G2", "U1"};
        QTest::newRow("vendor Acme") << 2u << "Acme" << "" << true << QStringList{"V1"};
        QTest::newRow("vendor unknown") << 2u << "Nobody" << "" << true << QStringList{};
        QTest::newRow("unicast hit") << 3u << "General" << "127.0.20.12" << true << QStringList{"G2"};
        QTest::newRow("unicast other vendor") << 3u << "General" << "127.0.20.13" << true << QStringList{};
        QTest::newRow("unicast no vendor") << 3u << "" << "127.0.20.13" << true << QStringList{"V1"};
        QTest::newRow("unicast miss") << 3u << "General" << "127.0.20.99" << true << QStringList{};
        QTest::newRow("unicast bad text") << 3u << "General" << "127.0.20" << false << QStringList{};
        QTest::newRow("unicast empty") << 3u << "General" << "" << false << QStringList{};
        QTest::newRow("unknown mode") << 7u << "" << "" << false << QStringList{};
    }
    void modes()
    {
        QFETCH(uint, m);
        QFETCH(QString, vendor);
        QFETCH(QString, address);
        QFETCH(bool, ran);
        QFETCH(QStringList, found);
        TVector<ICameraPtr> cams;
        // The toLatin1() temporaries live until the end of this full expression, and mode() copies
        // their text, so the pointers stay valid for the call.
        const bool ok = CSystem::getInstance().discoveryEx(cams, mode(m, vendor.toLatin1().constData(), address.toLatin1().constData()));
        QCOMPARE(ok, ran);
        // A refused request has to leave an error text as well as return false. The key comparison
        // after it also runs for refused rows, where the list must have stayed empty.
        if (!ok)
            QVERIFY(std::strlen(Corvan::Infra::getLastError().getErrMsg()) > 0);
        QCOMPARE(keys(cams), found);
    }

    void unterminatedFieldsAreRefused()
    {
        _DiscoveryModeInfo info{};
        info.mode = 2;
        // Overwrites the last byte too, the one that mode() would have left zero. Mode 2 is used
        // because that search reads the vendor name.
        std::memset(info.vendorName, 'A', sizeof(info.vendorName)); // no terminating zero
        TVector<ICameraPtr> cams;
        QVERIFY(!CSystem::getInstance().discoveryEx(cams, info));
        QVERIFY(cams.empty());
    }

    // The second search neither clears the vector nor drops cameras it already holds, so G1 stands
    // at index 0 and again at index 3. Callers who want a fresh list must clear it themselves.
    void discoveryAppendsAndMayRepeat()
    {
        TVector<ICameraPtr> cams;
        QVERIFY(CSystem::getInstance().discoveryEx(cams, mode(0)));
        QVERIFY(CSystem::getInstance().discoveryEx(cams, mode(2, "General")));
        QCOMPARE(keys(cams), (QStringList{"G1", "G2", "V1", "G1", "G2", "U1"}));
        // The same camera found twice maps to one internal camera.
        QCOMPARE(cams[0]->getInternalCamera(), cams[3]->getInternalCamera());
    }

    // A silent camera is left out of the list, but the search itself still succeeds.
    void offlineCameraDoesNotAnswer()
    {
        Sim::CSimulator::instance().camera("G1")->setOnline(false);
        TVector<ICameraPtr> cams;
        QVERIFY(CSystem::getInstance().discoveryEx(cams, mode(0)));
        QCOMPARE(keys(cams), (QStringList{"G2", "V1"}));
    }

    // The address is changed without connecting first. A unicast search must then hit the new
    // address and miss the old one, and the mask must read back as it was written.
    void forceIpIsSeenByNextDiscovery()
    {
        auto internal = CInternalSystem::getInstance().getCameraPtr("G1");
        QVERIFY(internal);
        QVERIFY(internal->forceIpAddress("127.0.30.5", "255.255.0.0", "127.0.0.1"));
        TVector<ICameraPtr> cams;
        QVERIFY(CSystem::getInstance().discoveryEx(cams, mode(3, "General", "127.0.30.5")));
        QCOMPARE(keys(cams), QStringList{"G1"});
        QCOMPARE(QString(cams[0]->getIpAddress()), QString("127.0.30.5"));
        // Discovery appends, so without this the G1 found above would still be in the vector and
        // the emptiness check would fail.
        cams.clear();
        QVERIFY(CSystem::getInstance().discoveryEx(cams, mode(3, "General", "127.0.20.11")));
        QVERIFY(cams.empty());
        CString mask;
        QVERIFY(CInternalGigECameraInfo(internal).getSubnetMask(mask));
        QCOMPARE(QString::fromStdString(mask), QString("255.255.0.0"));
    }

    void forceIpRefusals_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("connected");
        QTest::newRow("bad text") << "127.0.300.1" << "255.255.255.0" << false;
        QTest::newRow("network address") << "127.0.30.0" << "255.255.255.0" << false;
        QTest::newRow("broadcast") << "127.0.30.255" << "255.255.255.0" << false;
        QTest::newRow("holey mask") << "127.0.30.5" << "255.0.255.0" << false;
        QTest::newRow("multicast") << "224.0.0.5" << "255.255.255.0" << false;
        QTest::newRow("open camera") << "127.0.30.5" << "255.255.255.0" << true;
    }
    void forceIpRefusals()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(bool, connected);
        ICameraPtr cam = discoverByKey("G1");
        QVERIFY(cam);
        if (connected)
            QVERIFY(cam->connect(eAccessControl));
        QVERIFY(!cam->getInternalCamera()->forceIpAddress(ip.toLatin1().constData(), mask.toLatin1().constData(), "127.0.0.1"));
        // Searches again instead of asking cam, to show that the refused call left the device's
        // address as init() set it.
        QCOMPARE(QString(discoverByKey("G1")->getIpAddress()), QString("127.0.20.11"));
        // A USB camera must refuse even well-formed values, whatever the row holds.
        auto usb = CInternalSystem::getInstance().getCameraPtr("U1");
        QVERIFY(!usb->forceIpAddress("127.0.30.5", "255.255.255.0", "127.0.0.1"));
    }

    // Lookups by key and through discovery share one internal camera until the device behind the
    // key is replaced. From then on they yield a new object, while the old pointer stays usable
    // but is not rebound to the new device.
    void internalCameraIsStableUntilReplaced()
    {
        auto first = CInternalSystem::getInstance().getCameraPtr("G2");
        QVERIFY(first);
        QCOMPARE(CInternalSystem::getInstance().getCameraPtr("G2"), first);
        QCOMPARE(discoverByKey("G2")->getInternalCamera(), first);
        // Connects before the swap, so that the later "not connected" answer of the old object
        // shows a lost connection and not one that never existed.
        QVERIFY(discoverByKey("G2")->connect(eAccessControl));
        auto fresh = Sim::CSimulator::instance().replaceCamera("G2");
        QVERIFY(fresh);
        auto second = CInternalSystem::getInstance().getCameraPtr("G2");
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(QString(second->getKey()), QString("G2"));
        QVERIFY(!first->isConnected(true)); // the old object lost its device
        QVERIFY(!second->isConnected(true));
        QCOMPARE(discoverByKey("G2")->getInternalCamera(), second);
    }

    void removedCameraHasNoInternalCamera()
    {
        // Looks the camera up once while it exists, so the null result after the removal also
        // shows that no earlier object is handed out again.
        QVERIFY(CInternalSystem::getInstance().getCameraPtr("V1"));
        QVERIFY(Sim::CSimulator::instance().removeCamera("V1"));
        QVERIFY(!CInternalSystem::getInstance().getCameraPtr("V1"));
        QVERIFY(!CInternalSystem::getInstance().getCameraPtr(""));
        QVERIFY(!CInternalSystem::getInstance().getCameraPtr(nullptr));
    }

    // The permission reads 0 while nobody holds the camera, 2 after connect(2), and 1 while the
    // simulator plays another client with access 1. Connecting must fail while that client holds
    // the camera, while the fault is set and while the device is offline; offline, the permission
    // can't be read either.
    void connectAndAccess()
    {
        ICameraPtr cam = discoverByKey("G1");
        auto internal = cam->getInternalCamera();
        CInternalGigECameraInfo info(internal);
        CInternalGigECameraInfo::ECameraAccessPermission p{};
        QVERIFY(info.getAccessPermission(p));
        QCOMPARE(int(p), 0);
        QVERIFY(!cam->isConnected());
        QVERIFY(cam->connect(2));
        QVERIFY(cam->isConnected());
        QVERIFY(internal->isConnected(true));
        QVERIFY(info.getAccessPermission(p));
        QCOMPARE(int(p), 2);
        QVERIFY(cam->disConnect());
        QVERIFY(!cam->isConnected());
        // Closing twice is reported: the second call returns false because nothing is open any
        // more.
        QVERIFY(!cam->disConnect());

        auto sim = Sim::CSimulator::instance().camera("G1");
        sim->setForeignAccess(1);
        QVERIFY(info.getAccessPermission(p));
        QCOMPARE(int(p), 1);
        QVERIFY(!cam->connect(eAccessControl));
        sim->setForeignAccess(0);
        sim->setFault(Sim::EFault::RefuseConnect, true);
        QVERIFY(!cam->connect(eAccessControl));
        QVERIFY(!cam->connect(99));
        sim->setFault(Sim::EFault::RefuseConnect, false);
        sim->setOnline(false);
        QVERIFY(!cam->connect(eAccessControl));
        QVERIFY(!info.getAccessPermission(p));
    }

    void identityAndInformation()
    {
        auto g = CInternalSystem::getInstance().getCameraPtr("G1");
        QCOMPARE(int(g->getType()), 0);
        QCOMPARE(int(g->getInterfaceType()), 0);
        QCOMPARE(QString(g->getModelName()), QString("SimReader-G3"));
        // The name is empty until a DeviceUserID is written; see userIdIsTheCameraName().
        QCOMPARE(QString(g->getName()), QString());
        bool installed = false;
        QVERIFY(g->isDriverInstalled(installed));
        QVERIFY(installed);
        QVERIFY(g->setAnswerTimeout(1000));
        QVERIFY(g->setHeartbeatIntervel(1500));
        QVERIFY(!g->setHeartbeatIntervel(0));
        CInternalGigECameraInfo info(g);
        CString v;
        QVERIFY(info.getVersion(v));
        QCOMPARE(QString::fromStdString(v).at(5), QChar('4'));
        QVERIFY(info.getIpAddress(v));
        QCOMPARE(QString::fromStdString(v), QString("127.0.20.11"));
        QVERIFY(info.getVenderName(v));
        QCOMPARE(QString::fromStdString(v), QString("General"));
        auto gif = CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(g);
        QVERIFY(gif);
        QVERIFY(gif->getIpAddress(v));
        QCOMPARE(QString::fromStdString(v), QString("127.0.20.1"));
        // An info object can be built over a camera of any interface, but its getters return false
        // when the kind does not match. The same holds for the interface lookups, which give null
        // for the wrong kind.
        QVERIFY(!CInternalUsbCameraInfo(g).getModelName(v));
        QVERIFY(!CInternalSystem::getInstance().getUsbInterfaceInfoByCamera(g));

        auto u = CInternalSystem::getInstance().getCameraPtr("U1");
        QCOMPARE(int(u->getType()), 1);
        QCOMPARE(int(u->getInterfaceType()), 1);
        QVERIFY(!u->isDriverInstalled(installed));
        CInternalUsbCameraInfo uinfo(u);
        TVector<CString> speeds;
        QVERIFY(uinfo.getSpeedSupportType(speeds));
        QVERIFY(std::find(speeds.begin(), speeds.end(), "Super") != speeds.end());
        QVERIFY(uinfo.getSerialNum(v));
        QCOMPARE(QString::fromStdString(v), QString("S-U1"));
        QVERIFY(!CInternalGigECameraInfo(u).getIpAddress(v));
        QVERIFY(CInternalSystem::getInstance().getUsbInterfaceInfoByCamera(u));
        QVERIFY(!CInternalCLCameraInfo(u).getModelName(v));
        QVERIFY(!CInternalPCIeCameraInfo(u).getModelName(v));
        QVERIFY(!CInternalSystem::getInstance().getCLInterfaceInfoByCamera(u));
    }

    void userIdIsTheCameraName()
    {
        ICameraPtr cam = discoverByKey("G1");
        QVERIFY(cam->connect(eAccessControl));
        QVERIFY(CStringNode(cam, "DeviceUserID").setValue("Line1"));
        QCOMPARE(QString(cam->getInternalCamera()->getName()), QString("Line1"));
        // This text has 26 characters and must be refused, while the five of "Line1" were
        // accepted.
        QVERIFY(!CStringNode(cam, "DeviceUserID").setValue("a name longer than sixteen"));
    }

    // Three cases for loadDefaultCameras(): with the variable unset it creates six cameras, with
    // "5" it creates five, and with text that is no number it fails and leaves none. The simulator
    // is cleared before each load, the first time to drop the cameras from init().
    void settingsFileAndEnvironment()
    {
        auto& sim = Sim::CSimulator::instance();
        sim.clear();
        qunsetenv("OSTRAKAM_SIMULATED_CAMERAS");
        CString error;
        QVERIFY2(sim.loadDefaultCameras(&error), error.c_str());
        QCOMPARE(int(sim.keys().size()), 6);
        int usb = 0, invalid = 0, held = 0;
        for (const auto& k : sim.keys()) {
            const auto id = sim.camera(k)->identity();
            usb += id.interfaceType == eInterfaceUsb ? 1 : 0;
            invalid += id.ipConfig == "Invalid On This Interface" ? 1 : 0;
            held += sim.camera(k)->accessPermission() == 2 ? 1 : 0;
        }
        QCOMPARE(usb, 1);
        QCOMPARE(invalid, 1);
        QCOMPARE(held, 1);

        sim.clear();
        qputenv("OSTRAKAM_SIMULATED_CAMERAS", "5");
        QVERIFY2(sim.loadDefaultCameras(&error), error.c_str());
        QCOMPARE(int(sim.keys().size()), 5);
        QStringList ips;
        for (const auto& k : sim.keys())
            if (sim.camera(k)->identity().interfaceType == eInterfaceGigE)
                ips << QString::fromStdString(sim.camera(k)->identity().ipAddress);
        // A set drops repeats, so the sizes match only if no two network cameras share an address.
        // USB cameras are skipped above.
        QCOMPARE(ips.size(), ips.toSet().size()); // clones get their own addresses

        sim.clear();
        qputenv("OSTRAKAM_SIMULATED_CAMERAS", "lots");
        QVERIFY(!sim.loadDefaultCameras(&error));
        QVERIFY(sim.keys().empty());
        // The environment belongs to the whole process, so the bad value is taken out before later
        // tests run.
        qunsetenv("OSTRAKAM_SIMULATED_CAMERAS");
    }

    void badDescriptionsAreRefused_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("missing") << "Nope.json";
        QTest::newRow("outside folder") << "../x.json";
        QTest::newRow("empty") << "";
    }
    // A refusal must do three things: return null, fill the error text and leave no half-made
    // camera registered under the key.
    void badDescriptionsAreRefused()
    {
        QFETCH(QString, description);
        Sim::SCameraSpec spec;
        spec.key = "BAD";
        spec.description = description.toStdString();
        spec.ipAddress = "127.0.20.40";
        CString error;
        QVERIFY(!Sim::CSimulator::instance().addCamera(spec, &error));
        QVERIFY(!error.empty());
        QVERIFY(!Sim::CSimulator::instance().camera("BAD"));
    }

    // init() has already added G1, so the key is taken.
    void duplicateKeyIsRefused() { QVERIFY(!addCamera("G1")); }

    // "<stem>.d/*.json" parts extend a description in name order, also when it is a base.
    void descriptionPartsApplyInOrder()
    {
        QTemporaryDir dir;
        // Creates the missing parent folders, which is how Base.d comes into being. The file
        // closes when the lambda ends, so its text is on disk before a camera is added. The lambda
        // must return void, because QVERIFY contains a plain return.
        auto write = [&](const QString& name, const QByteArray& text) {
            QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        QVERIFY(QFile::copy(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam/SimReader-G3.json", dir.filePath("Base.json")));
        // Child.json adds nothing itself and the parts belong to Base, so they can only take
        // effect through "extends". a.json creates PartFeature with value 1 and b.json overrides
        // it with 7; the override needs the feature to exist, so reading 7 shows that a came
        // before b.
        write("Child.json", R"({"extends": "Base.json"})");
        write("Base.d/a.json", R"({"add": [{"parent": "Root", "feature": {"name": "PartFeature", "type": "int", "min": 0, "max": 9, "value": 1}}]})");
        write("Base.d/b.json", R"({"override": {"PartFeature": {"value": 7}}})");
        auto& sim = Sim::CSimulator::instance();
        const CString previous = sim.descriptionFolder();
        sim.setDescriptionFolder(dir.path().toStdString());
        Sim::SCameraSpec spec;
        spec.key = "PARTS";
        spec.description = "Child.json";
        spec.ipAddress = "127.0.20.41";
        CString error;
        auto cam = sim.addCamera(spec, &error);
        QVERIFY2(cam, error.c_str());
        CString value;
        QVERIFY(cam->valueText("PartFeature", value));
        QCOMPARE(QString::fromStdString(value), QStringLiteral("7"));
        sim.removeCamera("PARTS");

        // A part with a "tree" entry makes the whole description fail, and the error must name
        // that part. The other parts are unchanged and loaded well above, so c.json is what causes
        // the refusal.
        write("Base.d/c.json", R"({"tree": {}})");
        spec.key = "PARTS2";
        QVERIFY(!sim.addCamera(spec, &error));
        QVERIFY(QString::fromStdString(error).contains("c.json"));
        // The folder is a setting of the shared simulator, and the temporary one is deleted when
        // dir goes out of scope.
        sim.setDescriptionFolder(previous);
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_ostrakam_discovery.moc"
