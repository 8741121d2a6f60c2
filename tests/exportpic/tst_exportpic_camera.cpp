// The export against the simulated reader: parameter table from the camera, user
// sets, pictures that read back to the page texts, and the camera left on the user's set.
#include "../devicelayer/SimFixture.h"
#include "DecodeCode.h"
#include "ExportFixture.h"

#include <QtTest>

using namespace exporttest;
using namespace simtest;

namespace {

QStringList logLines(const Sim::CSimulatedCameraPtr& sim)
{
    QStringList out;
    for (const CString& l : sim->writeLog())
        out << QString::fromStdString(l);
    return out;
}

// The user-set steps of the write log, in order.
QStringList userSetSteps(const Sim::CSimulatedCameraPtr& sim)
{
    // The prefix matches the selector writes as well as the save and load commands, so the list
    // shows their order relative to each other. Writes to other features are left out.
    QStringList out;
    for (const QString& l : logLines(sim))
        if (l.startsWith("UserSet"))
            out << l;
    return out;
}

// Asks the simulated camera itself and not the device object, so the result is what the camera
// holds.
QString valueOf(const Sim::CSimulatedCameraPtr& sim, const char* name)
{
    CString v;
    sim->valueText(name, v);
    return QString::fromStdString(v);
}

// A device whose camera takes "Default" but refuses to select the user's set again.
class NoReturnDevice : public CCameraDevice {
public:
    // Events may still arrive: drop them before this part of the object goes.
    ~NoReturnDevice() override
    {
        // Unsubscribing comes before the flush, so that no new events join while the waiting ones
        // are cleared. Both must happen here, because once this destructor ends the override below
        // is no longer in force.
        subscribeCameraEvents(false);
        Corvan::GenICam::flushEvents(2000);
    }
    using CCameraDevice::setParamEnumValue;
    // The refused write never reaches the camera. "Default" and all other features pass through,
    // so an export gets as far as comparing and fails only when it goes back to the user's set.
    bool setParamEnumValue(const char* name, const QString& symbol) override
    {
        if (QByteArray(name) == "UserSetSelector" && symbol != QLatin1String("Default"))
            return false;
        return CCameraDevice::setParamEnumValue(name, symbol);
    }
};

} // namespace

// init() gives each test a new simulated camera, device, scratch folder and adapter. A test
// changes features, runs the export and then checks four places: the report in the receiver, the
// two text files, the decoded pictures and the camera's write log. The adapter works with plain
// pointers to the device, the receiver and the configuration, so they have to outlive its use of
// them.
class TestExportCamera : public QObject {
    Q_OBJECT
private:
    // Owned by this class and freed in cleanup(). userSetNotSelectedAgain swaps it for a derived
    // device.
    CCameraDevice* m_device = nullptr;
    Attached m_cam;
    std::unique_ptr<ScratchConfig> m_cfg;
    std::unique_ptr<Receiver> m_rx;
    std::unique_ptr<CExportParamToPicAdapter> m_adapter;
    FakeTime m_time;

    // Needs m_cfg and m_device to be set already. A test may call it again for another picture
    // type, which also starts with a new receiver and an adapter that has not read a table yet.
    void makeAdapter(int pictureType)
    {
        m_cfg->config->exportPictureType = pictureType;
        m_rx.reset(new Receiver);
        m_adapter.reset(new CExportParamToPicAdapter(m_rx.get(), m_cfg->config.get()));
        // Without the fake time each picture would cost a real second, and the file names would
        // depend on the time of the run.
        m_time.install(*m_adapter);
        m_adapter->setDevice(m_device);
        m_adapter->setSavePath(m_cfg->pictures());
    }

    // Changes of plain and selector-selected features away from the factory set.
    void changeFeatures(const QString& trigger)
    {
        // A failing QVERIFY leaves only this helper. The test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(m_device->setParamDoubleValue("ExposureTime", 2500.5));
        QVERIFY(m_device->setParamIntValue("FocusPosition", 640));
        QVERIFY(m_device->setParamBoolValue("ConfigEnable", false));
        QVERIFY(m_device->setParamEnumValue("TriggerType", QStringLiteral("SoftTrigger")));
        QVERIFY(m_device->setParamEnumValue("LineSelector", QStringLiteral("Line1")));
        QVERIFY(m_device->setParamBoolValue("LineInverter", true));
        // LineInverter was changed for Line1, and the selector now goes back to Line0. The change
        // is therefore out of view when the export starts, and it is found only if the export goes
        // through the lines itself.
        QVERIFY(m_device->setParamEnumValue("LineSelector", QStringLiteral("Line0")));
        QVERIFY(m_device->setParamStringValue("CmdTriggerString", trigger));
    }

    // Every picture in the folder, read back, in file-name (time) order.
    QStringList readPictures(int pictureType)
    {
        QStringList texts;
        // The time stamp in the names has fixed-width fields from year to second, so sorting by
        // name is sorting by time.
        const QStringList files = QDir(m_cfg->pictures()).entryList(QDir::Files, QDir::Name);
        for (const QString& f : files) {
            bool ok = false;
            // The picture type has the same numbers as the decoder's kind: 0 Data Matrix, 1 QR, 2
            // PDF417. An unreadable picture adds an empty text, so the number of entries still
            // equals the number of files and the comparison in the test fails.
            texts << QString::fromLocal8Bit(
                decodetest::decodeImage(QImage(m_cfg->pictures() + "/" + f), pictureType, &ok));
            if (!ok)
                qWarning("picture %s not readable", qPrintable(f));
        }
        return texts;
    }

private slots:
    void init()
    {
        initSimulator();
        m_device = new CCameraDevice();
        m_cam = attach(*m_device, gigeSpec());
        QVERIFY(m_device->isConnected());
        // The tests take UserSet1 as the set to return to, so this start is checked and not
        // assumed.
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
        m_cfg.reset(new ScratchConfig);
        m_time = FakeTime();
        makeAdapter(0);
        // These two files are written to the working directory and not to the scratch folder. Left
        // over from an earlier test they could satisfy a check that this test's export did not
        // meet.
        QFile::remove("./Table.txt");
        QFile::remove("./DiffTable.txt");
    }

    void cleanup()
    {
        // The adapter goes first because it points to the device, then the device, and the camera
        // it was attached to last.
        m_adapter.reset();
        delete m_device;
        m_device = nullptr;
        m_cam = Attached();
    }

    void exportReadsBackToPages_data()
    {
        QTest::addColumn<int>("pictureType");
        QTest::newRow("Data Matrix") << 0;
        QTest::newRow("QR") << 1;
        QTest::newRow("bar code") << 2;
    }

    void exportReadsBackToPages()
    {
        QFETCH(int, pictureType);
        makeAdapter(pictureType);
        changeFeatures(QStringLiteral("GO"));
        // Clears the writes made by changeFeatures, so the log checked at the end holds only the
        // export's own steps.
        m_cam.sim->clearWriteLog();

        QVERIFY(m_adapter->exportToPicture());
        QCOMPARE(m_rx->code, 0);

        // The table is the camera's, kept as read.
        QVERIFY(readFile("./Table.txt").contains("A01:ExposureTime\n"));
        QCOMPARE(m_adapter->paramTable().value("A01"), QStringLiteral("ExposureTime"));

        const QString diff = QString::fromUtf8(readFile("./DiffTable.txt"));
        // Values are written by type: floats with three decimals (2500.5 becomes 2500.500),
        // booleans as 0 or 1, enums by number (SoftTrigger is 3), strings as they are.
        for (const char* item : {"A01:2500.500\n", "A04:640\n", "B04:0\n", "A05:3\n", "L02:1\n", "N03:GO\n"})
            QVERIFY2(diff.contains(item), qPrintable(diff));
        // Excluded and unchanged features stay out.
        QVERIFY(!diff.contains("U01:"));
        QVERIFY(!diff.contains("A02:"));

        // The pictures carry exactly the pages: headers, items in order, STX/ETX.
        const QStringList texts = readPictures(pictureType);
        QVERIFY(!texts.isEmpty());
        QString bodies;
        for (int i = 0; i < texts.size(); ++i) {
            const QString head = QChar(2) + QStringLiteral("total:%1\nindex:%2\n").arg(texts.size()).arg(i + 1);
            QVERIFY2(texts[i].startsWith(head) && texts[i].endsWith(QChar(3)), qPrintable(texts[i]));
            // Takes off the header at the front and the one ETX at the end. The text limit applies
            // to what is left, not to the whole page.
            const QString body = texts[i].mid(head.size(), texts[i].size() - head.size() - 1);
            QVERIFY(body.size() <= m_adapter->textLimit());
            bodies += body;
        }
        // Joined in order, the page bodies equal the difference file, so no item is lost, repeated
        // or moved when the text is divided into pages.
        QCOMPARE(bodies, diff);
        QCOMPARE(m_rx->message, texts.size() == 1
                                    ? QStringLiteral("The configuration information is successfully exported to the image.")
                                    : QStringLiteral("The configuration information is successfully exported to multiple images."));

        // The user's set took the running parameters and is loaded again.
        QCOMPARE(userSetSteps(m_cam.sim), (QStringList{"UserSetSave()", "UserSetSelector=Default", "UserSetLoad()",
                                                       "UserSetSelector=UserSet1", "UserSetLoad()"}));
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
        QCOMPARE(valueOf(m_cam.sim, "FocusPosition"), QStringLiteral("640"));
        QCOMPARE(valueOf(m_cam.sim, "ConfigEnable"), QStringLiteral("false"));
    }

    void severalPagesGetDistinctNames()
    {
        makeAdapter(2);
        // Codes of 50 characters: one item per bar-code page.
        const QString a(50, 'a'), b(50, 'b'), c(50, 'c');
        const QByteArray table = QStringLiteral("{\n%1:ExposureTime\n%2:FocusPosition\n%3:ConfigEnable\n}")
                                     .arg(a, b, c).toUtf8();
        // The block is replaced before the first export because the adapter keeps a table once it
        // has read it.
        m_cam.sim->setBlock(Sim::kBlockParamTable, TVector<uint8_t>(table.begin(), table.end()));
        changeFeatures(QStringLiteral("GO"));

        QVERIFY(m_adapter->exportToPicture());
        QCOMPARE(m_rx->message, QStringLiteral("The configuration information is successfully exported to multiple images."));
        // One second between pictures: every file has its own time stamp.
        const QString model = m_device->getModelName();
        // The fake clock starts at 05:06:07 and the first name already carries 08, so a sleep
        // comes before the first picture too. Without a sleep between them, pictures would share a
        // name within the same second.
        QCOMPARE(QDir(m_cfg->pictures()).entryList(QDir::Files, QDir::Name),
                 (QStringList{model + "_config_2026_03_04_05_06_08.jpg", model + "_config_2026_03_04_05_06_09.jpg",
                              model + "_config_2026_03_04_05_06_10.jpg"}));
        QCOMPARE(m_time.sleeps, (QList<int>{1000, 1000, 1000, 1000}));
        // Each item takes 53 to 60 characters, and no two fit on one page. The pages do not follow
        // the order of the table: ConfigEnable comes first. The other changed features are absent
        // because this table has no code for them.
        QCOMPARE(readPictures(2), (QStringList{page(3, 1, c + ":0\n"), page(3, 2, a + ":2500.500\n"),
                                               page(3, 3, b + ":640\n")}));
    }

    // With no changed feature there is nothing to draw, which is reported as a failure with code
    // 1. By then the camera has been through "Default", so the way back to the user's set must be
    // complete here as well.
    void noDifferenceGoesBackToUserSet()
    {
        m_cam.sim->clearWriteLog();
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->code, 1);
        QCOMPARE(m_rx->message, QStringLiteral("The get difference property is empty and the image cannot be exported."));
        // The file must exist and be empty. A file that was never written would read as
        // "<missing>".
        QCOMPARE(readFile("./DiffTable.txt"), QByteArray());
        QVERIFY(QDir(m_cfg->pictures()).entryList(QDir::Files).isEmpty());
        QCOMPARE(userSetSteps(m_cam.sim), (QStringList{"UserSetSave()", "UserSetSelector=Default", "UserSetLoad()",
                                                       "UserSetSelector=UserSet1", "UserSetLoad()"}));
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
    }

    void tableFailures()
    {
        changeFeatures(QStringLiteral("GO"));
        m_cam.sim->clearWriteLog();
        // A failed block read: nothing to report, the camera is not touched.
        m_cam.sim->setFault(Sim::EFault::CrcMismatch, true);
        QVERIFY(!m_adapter->exportToPicture());
        // A read that fails is met with silence, unlike a camera without a table, which is
        // reported with code 1 below.
        QCOMPARE(m_rx->calls, 0);
        QVERIFY(userSetSteps(m_cam.sim).isEmpty());
        m_cam.sim->setFault(Sim::EFault::CrcMismatch, false);

        // No table on the camera.
        m_cam.sim->removeBlock(Sim::kBlockParamTable);
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->code, 1);
        QCOMPARE(m_rx->message, QStringLiteral("Error exporting attribute mapping table."));
        // The table is read before any user set is touched, so a failure at this stage leaves no
        // trace on the camera.
        QVERIFY(userSetSteps(m_cam.sim).isEmpty());

        const QByteArray bad = "ParamTable A01:ExposureTime";
        m_cam.sim->setBlock(Sim::kBlockParamTable, TVector<uint8_t>(bad.begin(), bad.end()));
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->code, 1);
        QCOMPARE(m_rx->message, QStringLiteral("Error exporting attribute mapping table."));
        // The bytes are written out as they were read, before they are found not to be a table.
        // The same adapter picks up each new block in this test, so a failed read is not
        // remembered.
        QCOMPARE(readFile("./Table.txt"), bad);
        QVERIFY(userSetSteps(m_cam.sim).isEmpty());

        // Bytes after the first zero byte are not part of the table.
        const QByteArray cut("{\nA04:FocusPosition\n}\0{\nA01:ExposureTime\n}", 42);
        // The length of 42 is given in full, 21 bytes for the first table, the zero and 20 for the
        // second, because QByteArray would otherwise stop at the zero and the camera would never
        // hold the second part.
        m_cam.sim->setBlock(Sim::kBlockParamTable, TVector<uint8_t>(cut.begin(), cut.end()));
        QVERIFY(m_adapter->getParamTable(m_device));
        QCOMPARE(m_adapter->paramTable(), (QMap<QString, QString>{{"A04", "FocusPosition"}}));
    }

    void tableReadOncePerCamera()
    {
        QVERIFY(m_adapter->getParamTable(m_device));
        const auto first = m_adapter->paramTable();
        const QByteArray other = "{\nZ01:Gamma\n}";
        // The camera now offers another table, but the adapter must go on using the one it has
        // read.
        m_cam.sim->setBlock(Sim::kBlockParamTable, TVector<uint8_t>(other.begin(), other.end()));
        QVERIFY(m_adapter->getParamTable(m_device));
        QCOMPARE(m_adapter->paramTable(), first);

        // Another camera brings its own table.
        CCameraDevice second;
        Attached cam2 = attach(second, gigeSpec("SN0002", "127.0.0.21"));
        QVERIFY(second.isConnected());
        cam2.sim->setBlock(Sim::kBlockParamTable, TVector<uint8_t>(other.begin(), other.end()));
        // Changing the device drops the kept table. Otherwise the second camera's features would
        // be exported under the first one's codes.
        m_adapter->setDevice(&second);
        QVERIFY(m_adapter->getParamTable(&second));
        QCOMPARE(m_adapter->paramTable(), (QMap<QString, QString>{{"Z01", "Gamma"}}));
        // The second device is local to this test and ends with it, so the adapter must not keep
        // pointing to it.
        m_adapter->setDevice(m_device);
    }

    void userSetNotSavedLeavesCameraAlone()
    {
        changeFeatures(QStringLiteral("GO"));
        // Only the save command is refused, so the export must stop at its first step on the
        // camera.
        m_cam.sim->setFeatureWriteRefused("UserSetSave", true);
        m_cam.sim->clearWriteLog();
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->message, QStringLiteral("Failed to export current configuration information."));
        // Loading "Default" now would lose the running parameters.
        QVERIFY(!logLines(m_cam.sim).contains("UserSetLoad()"));
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
        QCOMPARE(valueOf(m_cam.sim, "FocusPosition"), QStringLiteral("640"));
    }

    void defaultNotLoadedIsNoComparison()
    {
        changeFeatures(QStringLiteral("GO"));
        // The save succeeds and the selector moves to "Default", but the load fails. The camera
        // still runs the user's values, and comparing them with themselves would show no
        // difference.
        m_cam.sim->setFeatureWriteRefused("UserSetLoad", true);
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->message, QStringLiteral("Failed to export default configuration information."));
        QVERIFY(QDir(m_cfg->pictures()).entryList(QDir::Files).isEmpty());
        // The selector is put back even though nothing could be loaded.
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
        // The refused loads changed nothing, so the value set at the start is still the running
        // one.
        QCOMPARE(valueOf(m_cam.sim, "FocusPosition"), QStringLiteral("640"));
    }

    void pictureFailureAfterRestore()
    {
        changeFeatures(QStringLiteral("GO"));
        // This folder is never created, so saving fails. The camera steps are finished before the
        // pictures are written, which is why the user's set is already selected again.
        m_adapter->setSavePath(m_cfg->pictures() + "/missing");
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->message, QStringLiteral("Failed to save picture."));
        QCOMPARE(valueOf(m_cam.sim, "UserSetSelector"), QStringLiteral("UserSet1"));
    }

    void userSetNotSelectedAgain()
    {
        // Same order as in cleanup(): the adapter must be gone before the device it points to. The
        // simulator is then set up anew, so the replacement device does not meet the state of the
        // first camera.
        m_adapter.reset();
        delete m_device;
        initSimulator();
        m_device = new NoReturnDevice;
        m_cam = attach(*m_device, gigeSpec());
        changeFeatures(QStringLiteral("GO"));
        makeAdapter(0);
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->message, QStringLiteral("Error setting camera difference properties."));
        // The differences were already known at this point, but no picture is written when the
        // camera could not be put back on the user's set.
        QVERIFY(QDir(m_cfg->pictures()).entryList(QDir::Files).isEmpty());
    }

    void disconnectedDeviceReportsNothing()
    {
        // Reads the table while the camera is still connected, so that the empty table at the end
        // shows it was dropped and not that it was never there.
        QVERIFY(m_adapter->getParamTable(m_device));
        m_device->disconnectCamera();
        QVERIFY(!m_adapter->exportToPicture());
        QCOMPARE(m_rx->calls, 0);
        QVERIFY(m_adapter->paramTable().isEmpty());
    }
};

QTEST_MAIN(TestExportCamera)
#include "tst_exportpic_camera.moc"
