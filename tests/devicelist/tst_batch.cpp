// Batch parameter files: file names, the transfer guard on the write log, cameras
// connected only for the run, reports, and settings moved between two readers.
#include "PanelFixture.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceList/BatchThread.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// The guard's part of the write log: "guard=1", "switch=on", ...
QStringList guardSteps(const testsupport::SimReaders::SimCamera& camera)
{
    // Goes through the log from start to end, so the steps keep the order in which the camera
    // received them. Writes to other features are left out.
    QStringList steps;
    for (const auto& raw : camera->writeLog()) {
        const QString line = QString::fromStdString(raw);
        // The value after the equals sign is hexadecimal and is turned into a plain number, so
        // 0x00000001 becomes "guard=1" whatever its padding.
        if (line.startsWith("reg 0xCCEDDD93="))
            steps << "guard=" + QString::number(line.section('=', 1).toUInt(nullptr, 16));
        else if (line.startsWith("MainSwitchEnable="))
            steps << QString("switch=") + (line.section('=', 1) == "1" || line.section('=', 1) == "true" ? "on" : "off");
    }
    return steps;
}

// Picks `file` in the next file dialog, answers busy dialogs by waiting, records boxes.
struct Run {
    // Read when the dialog opens, not when Run is made, so a test can set a new path between two
    // actions.
    QString file;
    QStringList boxes, details;
    // The lambda holds the address of this Run, so a Run must stay where it was made. The answerer
    // is declared after the members it uses and is therefore destroyed before them.
    testsupport::RecordingAnswerer answerer{[this](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            files->selectFile(file);
            return int(QDialog::Accepted);
        }
        // The busy dialog is left open until the batch closes it. The export or import is
        // therefore over when the slot returns, and the tests can check files without waiting.
        if (qobject_cast<CWaitDialog*>(d))
            return devlist::runUntilClosed(d);
        boxes << devlist::dialogText(d);
        return int(tavrin::MsgOk);
    }};
};
} // namespace

// Most tests select a row, start an export or import through the panel's action, and then look at
// the report box, the files and the camera.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void exportFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("userIds");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("user ID") << "/d/a.xml" << QStringList{"Dock1"} << QStringList{"GEV:1"} << QStringList{"/d/a_Dock1.xml"};
        // The ending is cut whatever its case. An empty user ID is replaced by the key, whose
        // colons become underscores.
        QTest::newRow("key A:B:C") << "/d/a.XML" << QStringList{""} << QStringList{"A:B:C"} << QStringList{"/d/a_A_B_C.xml"};
        // Cutting four characters without looking would turn abcd into an empty name.
        QTest::newRow("no .xml, no cut") << "/d/abcd" << QStringList{"U"} << QStringList{"K"} << QStringList{"/d/abcd_U.xml"};
        // Only "_x" is left of the user ID, so it cannot lead out of the chosen folder.
        QTest::newRow("user ID ../x") << "/d/a.xml" << QStringList{"../x"} << QStringList{"K"} << QStringList{"/d/a__x.xml"};
        // The first file takes a_U.xml. The second would overwrite it, so its key is added: GEV:2
        // gives a_U_GEV_2.xml.
        QTest::newRow("equal user IDs") << "/d/a.xml" << QStringList{"U", "U"} << QStringList{"GEV:1", "GEV:2"}
                                        << QStringList{"/d/a_U.xml", "/d/a_U_GEV_2.xml"};
    }
    void exportFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, userIds);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, names);
        // The list of names already given is handed to each call in turn, which is how the second
        // of two equal user IDs is noticed.
        QStringList used, got;
        for (int i = 0; i < keys.size(); ++i)
            got << BatchThread::exportFileName(path, userIds[i], keys[i], used);
        QCOMPARE(got, names);
    }

    void guardOrderOnTheCamera_data()
    {
        QTest::addColumn<bool>("exporting");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("export restores the switch") << true << QStringList{"guard=1", "switch=off", "guard=0", "switch=on"};
        QTest::newRow("import leaves it") << false << QStringList{"guard=1", "switch=off", "guard=0"};
    }
    // Runs an export or an import on a connected camera and reads from its write log when the
    // guard was set, the switch turned off and the guard released.
    void guardOrderOnTheCamera()
    {
        QFETCH(bool, exporting);
        QFETCH(QStringList, steps);
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("BAT01", "127.0.61.1", "SimReader-G3.json", "Dock1");
        CRvDevicePtr device = readers.connect(key);
        QVERIFY(device);
        // The switch has to be on beforehand, otherwise restoring it could not be told from
        // leaving it off.
        QVERIFY(device->setParamBoolValue("MainSwitchEnable", true));
        QTemporaryDir dir;
        const QString exported = dir.path() + "/a_Dock1.xml";
        if (!exporting)
            QCOMPARE(device->saveParamsToFile(exported.toStdString(), true), 0);
        // Set again so that both directions start with the switch on, whatever the save above has
        // done to it.
        QVERIFY(device->setParamBoolValue("MainSwitchEnable", true));
        // Cleared after the preparation, which writes the switch itself, so that the log begins
        // with the batch run.
        readers.camera(key)->clearWriteLog();

        devlist::Panel panel(readers);
        panel.rebuild();
        panel.form->deviceList()->setCurrentItem(panel.row(key));
        Run run;
        // An export gets the base name and adds the user ID, giving a_Dock1.xml. An import is
        // given the finished file.
        run.file = exporting ? dir.path() + "/a.xml" : exported;
        if (exporting)
            panel.form->onActionExportTriggered();
        else
            panel.form->onActionImportTriggered();
        QCOMPARE(run.boxes.size(), 1);
        QVERIFY2(run.boxes[0].contains("Configuration handle successfully"), qPrintable(run.boxes[0]));
        const QStringList got = guardSteps(readers.camera(key));
        QCOMPARE(got.first(), steps.first());
        // Compares the start and the end but not the middle, as an import may write the switch
        // from the file in between. From "guard=0" on, an export must show "switch=on" and an
        // import nothing more.
        QCOMPARE(got.mid(got.indexOf("guard=0")), steps.mid(steps.indexOf("guard=0")));
        QCOMPARE(got.at(1), QString("switch=off"));
        if (exporting) {
            QVERIFY(QFile::exists(dir.path() + "/a_Dock1.xml"));
            // The file records the switch as it was before the guard turned it off.
            QVERIFY(devlist::readFile(dir.path() + "/a_Dock1.xml").contains("MainSwitchEnable"));
        }
        QVERIFY(device->isConnected()); // it was connected before, it stays so
    }

    void exportThenImportMovesSettings()
    {
        testsupport::SimReaders readers;
        const QString from = readers.addGigE("MOVE1", "127.0.62.1", "SimReader-G3.json", "Src");
        const QString to = readers.addGigE("MOVE2", "127.0.62.2", "SimReader-G3.json", "Dst");
        {
            // The source is closed again before the export, so the batch has to connect it by
            // itself.
            CRvDevicePtr source = readers.connect(from);
            QVERIFY(source && source->setParamDoubleValue("ExposureTime", 1234.0));
            source->closeDevice(true);
        }
        devlist::Panel panel(readers);
        panel.rebuild();
        QTemporaryDir dir;
        Run run;
        run.file = dir.path() + "/cfg.xml";
        panel.form->deviceList()->setCurrentItem(panel.row(from));
        panel.form->onActionExportTriggered();
        QVERIFY(QFile::exists(dir.path() + "/cfg_Src.xml"));
        QVERIFY(!readers.device(from)->isConnected()); // connected for the run only

        // The export has added the user ID to the chosen name, so the import is pointed at the
        // file that was really written.
        run.file = dir.path() + "/cfg_Src.xml";
        panel.form->deviceList()->setCurrentItem(panel.row(to));
        panel.form->onActionImportTriggered();
        QVERIFY2(run.boxes.last().contains("Configuration handle successfully"), qPrintable(run.boxes.join("|")));
        QVERIFY(!readers.device(to)->isConnected());
        // The value is read back from the target over a new connection, since the batch has closed
        // its own.
        CRvDevicePtr target = readers.connect(to);
        QVERIFY(target);
        double exposure = 0;
        QVERIFY(target->getParamDoubleValue("ExposureTime", exposure));
        QCOMPARE(exposure, 1234.0);
    }

    void failedFeaturesAreNamed()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("FEAT1", "127.0.64.1", "SimReader-G3.json", "Feat");
        QTemporaryDir dir;
        const QString file = dir.path() + "/f.xml";
        {
            CRvDevicePtr device = readers.connect(key);
            QVERIFY(device && device->setParamDoubleValue("ExposureTime", 1500.0));
            QCOMPARE(device->saveParamsToFile(file.toStdString(), false), 0);
            // Moves the camera away from the saved 1500, so the import has a real change to write.
            QVERIFY(device->setParamDoubleValue("ExposureTime", 900.0));
            device->closeDevice(true);
        }
        // Set after the preparation, which needs to write the exposure time itself.
        readers.camera(key)->setFeatureWriteRefused("ExposureTime", true);
        devlist::Panel panel(readers);
        panel.rebuild();
        panel.form->deviceList()->setCurrentItem(panel.row(key));
        Run run;
        run.file = file;
        panel.form->onActionImportTriggered();
        QCOMPARE(run.boxes.size(), 1);
        QVERIFY2(run.boxes[0].contains("Import device properties failed."), qPrintable(run.boxes[0]));
        QVERIFY2(run.boxes[0].contains("Failed properties: ") && run.boxes[0].contains("ExposureTime"), qPrintable(run.boxes[0]));
    }

    void reportsBySelection()
    {
        testsupport::SimReaders readers;
        const QString a = readers.addGigE("REP1", "127.0.63.1");
        const QString b = readers.addGigE("REP2", "127.0.63.2");
        // The second camera stays in the list but cannot be connected, so its part of the run
        // fails.
        readers.camera(b)->setFault(Corvan::GenICam::Sim::EFault::RefuseConnect, true);
        devlist::Panel panel(readers);
        panel.rebuild();
        QTemporaryDir dir;
        Run run;
        run.file = dir.path() + "/r.xml";

        // No selection: an empty run reports success.
        panel.form->deviceList()->setCurrentItem(nullptr);
        panel.form->onActionExportTriggered();
        QCOMPARE(run.boxes.size(), 1);
        QVERIFY(run.boxes[0].contains("Configuration handle successfully"));

        // Two cameras, one cannot be connected: the several-keys report names it.
        panel.form->allSelectBox()->click();
        panel.rebuild();
        panel.form->onActionExportTriggered();
        QCOMPARE(run.boxes.size(), 2);
        QVERIFY2(run.boxes[1].contains("The following device configuration file operation failed: "), qPrintable(run.boxes[1]));
        QVERIFY(run.boxes[1].contains("REP2") || run.boxes[1].contains("127.0.63.2"));
        // The bracket closes the address in a row's name, so this looks for the first camera,
        // which must not be listed as failed.
        QVERIFY(!run.boxes[1].contains("127.0.63.1]"));
        // The first camera has no user ID, so its key names the file. That it exists shows that
        // one failure does not stop the others. The copy is needed because replace() changes the
        // string in place.
        QVERIFY(QFile::exists(dir.path() + "/r_" + QString(a).replace(':', '_') + ".xml"));
    }
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
