// Identity, display names, information texts and the forced address.
#include "SimFixture.h"

using namespace simtest;

// Exercises how a CCameraDevice identifies its camera: display names, info texts, the device tag
// and its file name, and the address. Each test builds a camera spec, attaches a simulated camera
// made from it to a fresh device and compares the strings the device returns. Qt Test calls init()
// before each test function and again before each data row, so the simulator is set up anew every
// time.
class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void init() { initSimulator(); }

    void gigeNamesByModelAndUserId()
    {
        CCameraDevice device;
        Sim::SCameraSpec spec = gigeSpec("SN100", "127.0.0.20");
        Attached a = attach(device, spec);
        // The model is read from the device, not written out here, so the expected names follow
        // whatever model the fixture's description gives.
        const QString model = device.getModelName();
        QVERIFY(!model.isEmpty());
        // Type 1 goes with a GigE camera, 2 with a USB camera and 0 with no camera at all, as the
        // later tests expect.
        QCOMPARE(device.getCameraType(), 1);
        QVERIFY(device.isGigECamera());
        QVERIFY(!device.isUsbCamera());
        QString name;
        QVERIFY(device.generateDeviceName(name));
        QCOMPARE(name, model + QStringLiteral(" [127.0.0.20]"));
        QString byUser;
        QVERIFY(device.generateDeviceNameByUserID(byUser)); // empty user ID: by model
        QCOMPARE(byUser, name);

        // The generated name is appended to what the string already holds, so a caller that reuses
        // a string must clear it first.
        QString prefixed = QStringLiteral("old:");
        QVERIFY(device.generateDeviceName(prefixed));
        QCOMPARE(prefixed, QStringLiteral("old:") + name);
    }

    // A non-empty user ID takes the model's place in front of the brackets; the part inside the
    // brackets stays the IP address.
    void gigeUserIdName()
    {
        CCameraDevice device;
        Sim::SCameraSpec spec = gigeSpec("SN101", "127.0.0.21");
        spec.userId = "Line1";
        Attached a = attach(device, spec);
        QCOMPARE(device.getUserID(), QStringLiteral("Line1"));
        QString name;
        QVERIFY(device.generateDeviceNameByUserID(name));
        QCOMPARE(name, QStringLiteral("Line1 [127.0.0.21]"));
    }

    // For a USB camera the brackets hold the serial number instead of an address. No user ID is
    // set here, so both names fall back to the model.
    void usbNamesBySerial()
    {
        CCameraDevice device;
        Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.interfaceType = eInterfaceUsb;
        spec.serialNumber = "S1";
        Attached a = attach(device, spec);
        QVERIFY(a.camera);
        QCOMPARE(device.getCameraType(), 2);
        QVERIFY(device.isUsbCamera());
        const QString model = device.getModelName();
        QString name, byUser;
        QVERIFY(device.generateDeviceName(name));
        QVERIFY(device.generateDeviceNameByUserID(byUser));
        QCOMPARE(name, model + QStringLiteral(" [S1]"));
        QCOMPARE(byUser, name);
        // Starts as false so that a call that reports success without setting the output fails the
        // test.
        bool installed = false;
        QVERIFY(device.isDriverInstalled(installed));
        QVERIFY(installed);
    }

    void gigeInfoText()
    {
        CCameraDevice device;
        Sim::SCameraSpec spec = gigeSpec("SN102", "127.0.0.22");
        Attached a = attach(device, spec);
        const QString text = device.getDeviceInfoText();
        // The general info text must be the GigE variant for this camera; the USB test makes the
        // same check against getUsbInfoText().
        QCOMPARE(text, device.getGigEInfoText());
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Interface Info"));
        QVERIFY(text.contains(QStringLiteral("\nGateWay                   ")));
        QVERIFY(text.contains(QStringLiteral("\n\nDevice Info\n")));
        QVERIFY(text.contains(QStringLiteral("IP Address                127.0.0.22\n")));
        QVERIFY(text.contains(QStringLiteral("Serial Number             SN102\n")));
        // This works because the text has no closing line feed: with one, split() would give an
        // empty last element.
        QVERIFY(lines.last().startsWith(QStringLiteral("IP Configuration          ")));
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
    }

    void usbInfoTextAndLongValueCut()
    {
        CCameraDevice device;
        Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.interfaceType = eInterfaceUsb;
        spec.serialNumber = "S2";
        spec.userId = CString(300, 'u');
        Attached a = attach(device, spec);
        QVERIFY(a.camera);
        const QString text = device.getDeviceInfoText();
        QCOMPARE(text, device.getUsbInfoText());
        QVERIFY(text.contains(QStringLiteral("\nDevice Info\n")));
        QVERIFY(text.contains(QStringLiteral("Serial Number             S2\n")));
        QVERIFY(text.contains(QStringLiteral("Driver Installed")));
        // A 300-character value is cut so that its line, line feed included, fits 255 bytes.
        bool sawUserLine = false;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            QVERIFY(line.toLocal8Bit().size() <= 254);
            if (line.startsWith(QStringLiteral("User Defined Name"))) {
                sawUserLine = true;
                // All characters here are plain ASCII, one byte each, so 254 characters plus the
                // line feed make 255 bytes. The final 'u' shows that the cut falls inside the
                // value.
                QCOMPARE(line.size(), 254);
                QVERIFY(line.endsWith(QLatin1Char('u')));
            }
        }
        // Without this flag the loop would also pass if the user name line were missing
        // altogether.
        QVERIFY(sawUserLine);
        // Speed support lines answer per speed.
        for (const char* speed : {"Low", "Full", "High", "Super"})
            QVERIFY(text.contains(QStringLiteral("%1 Speed Support").arg(QLatin1String(speed))));
    }

    void tagStableAcrossReconnectAndAddressChange()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec("SN200", "127.0.0.30"));
        const QString tag = device.getDeviceTag();
        QVERIFY(!tag.isEmpty());
        QVERIFY(tag.contains(QStringLiteral("SN200")));
        QVERIFY(device.disconnectCamera());
        QVERIFY(device.reconnectCamera());
        QCOMPARE(device.getDeviceTag(), tag);

        QVERIFY(device.disconnectCamera()); // the camera takes a forced address only while closed
        QVERIFY(device.forceIpAddress(QStringLiteral("127.0.0.31"), QStringLiteral("255.0.0.0"),
                                      QStringLiteral("127.0.0.1")));
        // The new address is reported although the device has not been reconnected since it was
        // forced.
        QCOMPARE(device.getCameraIP(), QStringLiteral("127.0.0.31"));
        QCOMPARE(device.getDeviceTag(), tag);
        QCOMPARE(device.getDeviceTagFileName(), CCameraDevice::toFileNameComponent(tag));
    }

    // Serial numbers that would break a file name: path separators, control characters, a parent
    // directory and 400 characters against a limit of 200.
    void tagFileNameIsOneSafeComponent_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("slash") << "../../etc/passwd";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("control") << "x\ty\nz";
        QTest::newRow("dots") << "..";
        QTest::newRow("long") << QString(400, QLatin1Char('s'));
    }
    void tagFileNameIsOneSafeComponent()
    {
        QFETCH(QString, serial);
        CCameraDevice device;
        // The last argument leaves the camera unconnected, so the tag's file name must be
        // available without a connection. The temporary byte array lives until the whole
        // expression ends, which keeps its pointer valid for gigeSpec.
        Attached a = attach(device, gigeSpec(serial.toLocal8Bit().constData(), "127.0.0.40"), false);
        QVERIFY(a.camera);
        const QString file = device.getDeviceTagFileName();
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains(QLatin1Char('/')));
        QVERIFY(!file.contains(QLatin1Char('\\')));
        // Ruling out a leading dot covers "." and ".." and also names that Unix treats as hidden.
        QVERIFY(!file.startsWith(QLatin1Char('.')));
        QVERIFY(file.size() <= 200);
        for (const QChar c : file)
            QVERIFY(c.unicode() >= 0x20);
        QCOMPARE(device.getDeviceTagFileName(), file); // stable
    }

    void accessAndInterface()
    {
        CCameraDevice device;
        Attached a = attach(device, gigeSpec("SN300", "127.0.0.50"), false);
        QVERIFY(device.isAccessible());
        a.sim->setForeignAccess(2);
        // The answer changes without a new attach, so isAccessible() has to look at the camera's
        // current state and not keep its first result.
        QVERIFY(!device.isAccessible());
        a.sim->setForeignAccess(0);
        QVERIFY(device.getInterfaceKey().isEmpty()); // not connected yet
        QVERIFY(a.camera->connect(eAccessControl));
        QCOMPARE(device.getInterfaceKey(), QStringLiteral("127.0.0.1"));
    }

    void withoutCamera()
    {
        CCameraDevice device;
        QString name = QStringLiteral("x");
        QVERIFY(!device.generateDeviceName(name));
        QVERIFY(!device.generateDeviceNameByUserID(name));
        // A failed call must leave the caller's string as it was.
        QCOMPARE(name, QStringLiteral("x"));
        // isNull() is stricter than isEmpty(): it holds for a default QString but not for "", so
        // callers can tell no camera from an empty user ID.
        QVERIFY(device.getUserID().isNull());
        QVERIFY(device.getCameraIP().isNull());
        QCOMPARE(device.getCameraType(), 0);
        QVERIFY(device.getDeviceInfoText().isEmpty());
        bool installed = true;
        QVERIFY(!device.isDriverInstalled(installed));
        QVERIFY(!device.forceIpAddress(QStringLiteral("127.0.0.2"), QStringLiteral("255.0.0.0"), QString()));
    }
};

// Generates main(). The moc output is included below because a class with Q_OBJECT that is defined
// in a .cpp file needs its meta-object code in the same translation unit.
QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
