// The title bar's tool and system entries: programs, driver, discovery and time
// settings, camera statistics, and the dialogs the menus open.
#include "TitleFixture.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Services/ExportParamToPicDialog.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Services/NtpDialog.h"
#include "UnitClientSetting/SettingDlg.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"

#include <QSettings>

using namespace titletest;

namespace {

// A missing key and a key stored with empty text both come back as an empty string, so a test that
// must tell them apart asks QSettings::contains() itself, as standardDiscovery does.
QString iniValue(const Rig& rig, const QString& key)
{
    QSettings ini(rig.config->configIniPath(), QSettings::IniFormat);
    ini.setIniCodec("utf-8");
    return ini.value(key).toString();
}

// Changes the file only. A test that wants the value in its configuration replaces rig.config with
// reread() afterwards and then builds the bar with makeBar(). The sync() pushes the value to disk
// before another reader opens the path.
void writeIni(const Rig& rig, const QString& key, const QString& value)
{
    QSettings ini(rig.config->configIniPath(), QSettings::IniFormat);
    ini.setIniCodec("utf-8");
    ini.setValue(key, value);
    ini.sync();
}

// A configuration read from the same program folder, as after a restart.
std::unique_ptr<CConfiguration> reread(Rig& rig)
{
    // The returned object is separate from rig.config, so a value found in it has gone through
    // storage and is not just the one held in memory.
    SConfigurationEnvironment env;
    env.programDir = rig.readers.program().root();
    env.appDataDir = rig.readers.program().path("appdata2");
    env.homeDir = rig.readers.program().path("home");
    env.appName = QStringLiteral("Tavrin");
    return std::unique_ptr<CConfiguration>(new CConfiguration(env));
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// fill the rows of its test. Each test has its own Rig, but the device manager and the simulator
// are reached through instance() and outlive it, so the tests do not reuse each other's serial
// numbers or addresses.
class TestTitleActions : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the skin is in place before any bar is built.
    void initTestCase() { applySkin(); }

    void generalDiscoveryRefusedWhileConnected();
    void generalDiscoveryRemovesFirstOnly();
    void vendorListThatWouldNotRoundTrip();
    void standardDiscovery();
    void autoReconnectWhileConnected();
    void unwritableConfigFile();
    void driver_data();
    void driver();
    void driverWhileConnected();
    void programStartsThroughSeam();
    void realStartOfStubProgram();
    void timeSyncWritesOncePerToggle_data();
    void timeSyncWritesOncePerToggle();
    void statisticsMessages();
    void statisticsWriteReachesCamera();
    void dialogEntries();
    void interfaceLock();
    void configLock();
};

void TestTitleActions::generalDiscoveryRefusedWhileConnected()
{
    Rig rig;
    // The vendor list is stored scrambled. The test has to write it in that form, and the check of
    // the file at the end compares scrambled text too.
    writeIni(rig, "CustomizedType/Vendortype", CConfiguration::scrambleVendorTypes("A"));
    rig.config = reread(rig);
    rig.makeBar();
    QAction* general = rig.entry("Discover the general camera");
    // A stored vendor type makes the general entry visible and hides the standard one. A Rig with
    // nothing written shows the reverse, see standardDiscovery.
    QVERIFY(general->isVisible());
    QVERIFY(!rig.entry("Discover the standard camera")->isVisible());
    const QString key = rig.readers.addGigE("TA0001", "127.0.0.51");
    QVERIFY(rig.select(key));
    Boxes boxes;
    // QAction::trigger() flips a checkable action before its handlers run, so a refusal has to put
    // the tick back as well as leave the list alone.
    general->trigger();
    QVERIFY(!general->isChecked());
    QCOMPARE(boxes.texts(), QStringList{"Please disconnect the camera before operating."});
    QCOMPARE(boxes.boxes[0].icon, 2);
    // Memory and file are checked separately: a refusal must leave both at A.
    QCOMPARE(rig.config->discoverySettings()->vendorTypes, QStringLiteral("A"));
    QCOMPARE(iniValue(rig, "CustomizedType/Vendortype"), CConfiguration::scrambleVendorTypes("A"));
}

void TestTitleActions::generalDiscoveryRemovesFirstOnly()
{
    Rig rig;
    // General is listed twice on purpose. With one entry, removing the first and removing all
    // would give the same result.
    writeIni(rig, "CustomizedType/Vendortype", CConfiguration::scrambleVendorTypes("A;General;General"));
    rig.config = reread(rig);
    rig.makeBar();
    QAction* general = rig.entry("Discover the general camera");
    QVERIFY(general->isChecked());
    Boxes boxes;
    // Takes out a single entry: A;General;General becomes A;General, in memory and in the file.
    general->trigger();
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(rig.config->discoverySettings()->vendorTypes, QStringLiteral("A;General"));
    QCOMPARE(iniValue(rig, "CustomizedType/Vendortype"), CConfiguration::scrambleVendorTypes("A;General"));
    QCOMPARE(reread(rig)->discoverySettings()->vendorTypes, QStringLiteral("A;General"));
    // Adds an entry at the end although one General is still in the list: A;General becomes
    // A;General;General. The direction of the change therefore does not depend on whether the name
    // is present.
    general->trigger();
    QCOMPARE(reread(rig)->discoverySettings()->vendorTypes, QStringLiteral("A;General;General"));
}

void TestTitleActions::vendorListThatWouldNotRoundTrip()
{
    Rig rig;
    // Put straight into memory, before the bar is built and without touching the file, so the file
    // check at the end would notice any write by the bar.
    rig.config->editDiscovery()->vendorTypes = QStringLiteral("A\x7f");
    rig.makeBar();
    QAction* general = rig.entry("Discover the general camera");
    Boxes boxes;
    general->trigger();
    QVERIFY(!general->isChecked());
    QCOMPARE(boxes.texts(), QStringList{"The camera type list contains characters that cannot be stored."});
    // The refusal comes before either copy changes: the list has gained no General and the file
    // has no vendor value.
    QCOMPARE(rig.config->discoverySettings()->vendorTypes, QStringLiteral("A\x7f"));
    QVERIFY(iniValue(rig, "CustomizedType/Vendortype").isEmpty());
}

void TestTitleActions::standardDiscovery()
{
    Rig rig;
    QAction* standard = rig.entry("Discover the standard camera");
    QVERIFY(standard->isVisible());
    QVERIFY(!rig.entry("Discover the general camera")->isVisible());
    // One discovery run follows: a reader added behind the manager's back shows up.
    Corvan::GenICam::Sim::SCameraSpec spec;
    spec.description = "SimReader-G3.json";
    spec.interfaceType = Corvan::GenICam::eInterfaceUsb;
    spec.serialNumber = "TA0002";
    auto cam = testsupport::SimReaders::Sim::instance().addCamera(spec, nullptr);
    QVERIFY(cam);
    // The manager finds devices by this key, so it is taken from the simulated camera and not put
    // together by hand.
    const QString key = QString::fromLatin1(cam->identity().key.c_str());
    standard->trigger();
    QCOMPARE(iniValue(rig, "DiscoveryConfig/DiscoveryName"), QStringLiteral("standardGige"));
    QCOMPARE(reread(rig)->discoverySettings()->discoveryName, QStringLiteral("standardGige"));
    // Discovery finishes some time after the trigger. The macro keeps the event loop running and
    // tries again until the manager knows the key or 10 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(CDeviceManager::instance()->getDevice(key), 10000);
    standard->trigger();
    QVERIFY(!standard->isChecked());
    QSettings ini(rig.config->configIniPath(), QSettings::IniFormat);
    // Switching off stores an empty name and keeps the key. iniValue() would return the same empty
    // string for a removed key, so contains() is needed here.
    QVERIFY(ini.contains("DiscoveryConfig/DiscoveryName"));
    QCOMPARE(ini.value("DiscoveryConfig/DiscoveryName").toString(), QString());
}

void TestTitleActions::autoReconnectWhileConnected()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TA0003", "127.0.0.53");
    QVERIFY(rig.select(key));
    QAction* reconnect = rig.entry("Auto reconnect");
    Boxes boxes;
    // The starting state is read, not assumed. If the entry starts ticked, the first trigger must
    // store NO and the second YES; if not, the other way round.
    const bool before = reconnect->isChecked();
    reconnect->trigger();
    // The key must be spelled exactly like this, since a lookup under any other spelling only
    // yields an empty string.
    QCOMPARE(iniValue(rig, "AutoReconnectEnable/AutoReconncet"), before ? QString("NO") : QString("YES"));
    reconnect->trigger();
    QCOMPARE(iniValue(rig, "AutoReconnectEnable/AutoReconncet"), before ? QString("YES") : QString("NO"));
    QCOMPARE(reread(rig)->autoReconnect, before ? QString("YES") : QString("NO"));
    // Unlike general discovery and the driver entry, this one may be used while a camera is
    // connected and asks nothing.
    QVERIFY(boxes.boxes.isEmpty());
}

void TestTitleActions::unwritableConfigFile()
{
    Rig rig;
    // A folder where the file should be: no write can succeed, even as root.
    QFile::remove(rig.config->configIniPath());
    // mkpath() cannot make a folder where a file already is, hence the remove before it. The
    // result of that remove is not checked, because the file may not exist yet.
    QVERIFY(QDir().mkpath(rig.config->configIniPath()));
    LogCapture log;
    Boxes boxes;
    rig.entry("Auto reconnect")->trigger();
    QCOMPARE(boxes.texts(), QStringList{"The setting could not be written to the configuration file."});
    // The failed write leaves one log line naming the key, next to the single box for the user.
    QCOMPARE(log.take().filter("AutoReconnectEnable/AutoReconncet").size(), 1);
    // rmdir() only removes an empty folder, so this also shows that nothing was left inside it.
    QVERIFY(QDir().rmdir(rig.config->configIniPath()));
}

// State 1 installs, state 2 uninstalls and then installs, and the other states tried count as up
// to date. For both steps 0 is success, 1 a failure and 2 a missing file. The calls column spells
// the steps in order: "ui" is uninstall, then install. A result given for a step that is not
// reached has no effect.
void TestTitleActions::driver_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("uninstall");
    QTest::addColumn<int>("install");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("calls");
    QTest::newRow("latest") << 0 << 0 << 0 << "Is the latest driver, no need to install" << "";
    QTest::newRow("unknown state") << 5 << 0 << 0 << "Is the latest driver, no need to install" << "";
    QTest::newRow("missing, installed") << 1 << 0 << 0 << "Installation drive completed" << "i";
    QTest::newRow("missing, install failed") << 1 << 0 << 1 << "Failed to install the driver file." << "i";
    QTest::newRow("missing, no installer") << 1 << 0 << 2
                                           << "The driver file does not exist and cannot be installed." << "i";
    QTest::newRow("old, replaced") << 2 << 0 << 0 << "Installation drive completed" << "ui";
    QTest::newRow("old, install failed") << 2 << 0 << 1 << "Failed to install the driver file." << "ui";
    // A failed uninstall ends the sequence. The install result is 0 here, yet "u" alone is
    // expected, so a new driver is not put over an old one that is still there.
    QTest::newRow("old, uninstall failed") << 2 << 1 << 0 << "Failed to uninstall the driver file." << "u";
    QTest::newRow("old, no uninstaller")
        << 2 << 2 << 0 << "The uninstallation driver file does not exist and cannot be uninstalled." << "u";
}

void TestTitleActions::driver()
{
    QFETCH(int, state);
    QFETCH(int, uninstall);
    QFETCH(int, install);
    QFETCH(QString, message);
    QFETCH(QString, calls);
    Rig rig;
    QString made;
    // The three functions replace the real driver work. Each step adds its letter to made, so
    // nothing is installed on the machine running the test.
    STitleBarSystem s;
    s.checkDriverVersion = [&] { return state; };
    s.installDriver = [&] { made += 'i'; return install; };
    s.uninstallDriver = [&] { made += 'u'; return uninstall; };
    rig.bar->setSystem(s);
    Boxes boxes;
    rig.entry("Install Driver")->trigger();
    // Comparing the text checks the order and the number of calls together: "iu" or "uui" would
    // fail where "ui" is expected.
    QCOMPARE(made, calls);
    QCOMPARE(boxes.texts(), QStringList{message});
    // Failures have the error icon, the rest the information icon.
    const bool failed = message.contains(QLatin1String("Failed")) || message.contains(QLatin1String("does not exist"));
    QCOMPARE(boxes.boxes[0].icon, failed ? 3 : 1); // critical, information
}

void TestTitleActions::driverWhileConnected()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TA0004", "127.0.0.54");
    QVERIFY(rig.readers.connect(key)); // any connected camera counts, not only the bar's
    bool asked = false;
    STitleBarSystem s;
    // Returns 1, the state that leads to an install. If the connection check were skipped or came
    // later, asked would be set and the test would fail.
    s.checkDriverVersion = [&] { asked = true; return 1; };
    rig.bar->setSystem(s);
    Boxes boxes;
    rig.entry("Install Driver")->trigger();
    QVERIFY(!asked);
    QCOMPARE(boxes.texts(), QStringList{"Please disconnect the camera before installing it."});
    QCOMPARE(boxes.boxes[0].icon, 2);
}

void TestTitleActions::programStartsThroughSeam()
{
    Rig rig;
    const QString root = rig.readers.program().root();
    QVERIFY(!rig.entry("Camera Tool")->isVisible());
    QFile tool(root + "/CameraTool");
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // A newly written file has no execute permission; it is added so that the file can count as a
    // program.
    tool.setPermissions(tool.permissions() | QFile::ExeOwner);
    // Opening the menu looks for the program again.
    QTimer::singleShot(0, [&] { rig.bar->menu("Tool")->hide(); });
    // Opening the menu holds this call until the menu closes. The timer that hides it therefore
    // has to be queued beforehand, or the test would stop here.
    rig.bar->onToolClicked();
    QVERIFY(rig.entry("Camera Tool")->isVisible());
    rig.entry("Camera Tool")->trigger();
    rig.entry("SerialPort keyBoard")->trigger();
    // The rig records a start as one list, the program path followed by its arguments. Camera Tool
    // gets none; the keyboard entry starts Wendax with External_Start.
    QCOMPARE(rig.starts.size(), 2);
    QCOMPARE(rig.starts[0], QStringList{root + "/CameraTool"});
    QCOMPARE(rig.starts[1], (QStringList{root + "/Wendax", "External_Start"}));
}

void TestTitleActions::realStartOfStubProgram()
{
    Rig rig;
    const QString root = rig.readers.program().root();
    QFile stub(root + "/Wendax");
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // The script writes its arguments to a file beside itself. That file shows both that the
    // process ran and what it was given.
    stub.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
    // Closed before the start: this flushes the text, and Linux refuses to execute a file that is
    // still open for writing.
    stub.close();
    stub.setPermissions(stub.permissions() | QFile::ExeOwner);
    // Puts the real system functions in place of the recording ones, so the entry below starts a
    // real process.
    rig.bar->setSystem(STitleBarSystem::system());
    LogCapture log;
    rig.entry("SerialPort keyBoard")->trigger();
    // Waits for content and not just for the file, because the shell creates it empty before echo
    // writes. A new QFileInfo on every try avoids a remembered size.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root + "/started.txt").size() > 0, 10000);
    QFile out(root + "/started.txt");
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().trimmed(), QByteArray("External_Start"));
    // A missing program reports nothing to the user and changes nothing.
    QVERIFY(QFile::remove(root + "/Wendax"));
    Boxes boxes;
    rig.entry("SerialPort keyBoard")->trigger();
    QVERIFY(boxes.boxes.isEmpty());
}

void TestTitleActions::timeSyncWritesOncePerToggle_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("element");
    QTest::newRow("connected auto sync") << "Connected Auto Time Sync" << "IsConSetCameraTimeEnable";
    QTest::newRow("use camera time") << "Use Camera Time" << "IsUseCameraTimeEnable";
}

void TestTitleActions::timeSyncWritesOncePerToggle()
{
    QFETCH(QString, entry);
    QFETCH(QString, element);
    Rig rig;
    QAction* a = rig.bar->action(entry);
    const QString file = rig.config->userConfigPath;
    // Two rounds cover both directions, whatever state the entry starts in.
    for (int round = 0; round < 2; ++round) {
        // With the file gone, its existence after the trigger proves that this toggle wrote it.
        QFile::remove(file);
        const bool next = !a->isChecked();
        a->trigger();
        QVERIFY(QFile::exists(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Both %1 marks take the element name. Switching on Use Camera Time, for example, must
        // leave <IsUseCameraTimeEnable>1</IsUseCameraTimeEnable> in the file.
        QVERIFY2(text.contains(QStringLiteral("<%1>%2</%1>").arg(element).arg(next ? 1 : 0)), qPrintable(text));
        // The same value again writes nothing.
        f.close();
        QFile::remove(file);
        // The slots are called directly, because trigger() would flip the entry and pass the
        // opposite value.
        if (entry.startsWith("Connected"))
            rig.bar->onConnectedSetCameraTime(next);
        else
            rig.bar->onUseCameraTime(next);
        QVERIFY(!QFile::exists(file));
    }
}

void TestTitleActions::statisticsMessages()
{
    Rig rig;
    Boxes boxes;
    // Called directly: without a device the entries are disabled, and trigger() does nothing on a
    // disabled action.
    rig.bar->on_statisticsEnableTriggered(true);
    rig.bar->on_statisticsResetTriggered();
    QCOMPARE(boxes.texts(), (QStringList{"SptrCurDevice is null!", "SptrCurDevice is null!"}));
    QCOMPARE(boxes.boxes[0].icon, 3);

    // A held but closed device: the write is tried and fails; the reset is refused.
    const QString key = rig.readers.addGigE("TA0005", "127.0.0.55");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    d->closeDevice(true);
    // Lets messages queued by the close reach the bar before the next calls.
    QCoreApplication::processEvents();
    boxes.boxes.clear();
    LogCapture log;
    rig.bar->on_statisticsEnableTriggered(false);
    QVERIFY(boxes.boxes.isEmpty());
    // The two slots report differently on a closed device: the switch leaves one log line and no
    // box, the reset shows the box.
    QCOMPARE(log.take().filter("set EnableResultStatistics error").size(), 1);
    rig.bar->on_statisticsResetTriggered();
    QCOMPARE(boxes.texts(), QStringList{"SptrCurDevice is null!"});
}

void TestTitleActions::statisticsWriteReachesCamera()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TA0006", "127.0.0.56");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    auto cam = rig.readers.camera(key);
    // Drops what connecting and selecting may have written, so the counts below belong to the two
    // entries alone.
    cam->clearWriteLog();
    QAction* enable = rig.entry("Statistics Enable");
    QVERIFY(enable->isChecked());
    enable->trigger();
    QVERIFY(!rig.entry("Statistics Reset")->isEnabled());
    // Switching statistics off has just disabled the reset, and a disabled action ignores
    // trigger(). It is enabled by hand so that its own write can be checked.
    rig.entry("Statistics Reset")->setEnabled(true);
    rig.entry("Statistics Reset")->trigger();
    QStringList log;
    for (const auto& line : cam->writeLog())
        log << QString::fromStdString(std::string(line.c_str()));
    QCOMPARE(log.filter("EnableResultStatistics").size(), 1);
    QCOMPARE(log.filter("ResultStatisticsReset").size(), 1);

    // Read-only on the older model: the switch cannot be used; the reset follows the value.
    const QString g1 = rig.readers.addGigE("TA0007", "127.0.0.57", "SimReader-G1.json");
    CRvDevicePtr older = rig.select(g1);
    QVERIFY(older);
    QVERIFY(!older->isPropertyWriteable("EnableResultStatistics"));
    QVERIFY(!rig.entry("Statistics Enable")->isEnabled());
    QVERIFY(rig.entry("Statistics Enable")->isChecked());
    QVERIFY(rig.entry("Statistics Reset")->isEnabled());
}

void TestTitleActions::dialogEntries()
{
    Rig rig;
    const QString key = rig.readers.addGigE("TA0008", "127.0.0.58");
    CRvDevicePtr d = rig.select(key);
    QVERIFY(d);
    rig.entry("Export Config Picture")->trigger();
    QVERIFY(rig.bar->exportDialog()->isVisible());
    rig.entry("NTP")->trigger();
    QVERIFY(rig.bar->ntpDialog()->isVisible());
    QCOMPARE(rig.bar->ntpDialog()->device(), d);
    rig.entry("Image Save")->trigger();
    QVERIFY(rig.bar->settingDialog()->isVisible());
    // Emptied just before the one-shot sync, so any line found afterwards comes from it.
    rig.readers.camera(key)->clearWriteLog();
    Boxes boxes;
    rig.entry("NTP Sync Once")->trigger();
    QVERIFY(!rig.bar->ntpDialog()->isVisible());
    QStringList log;
    for (const auto& line : rig.readers.camera(key)->writeLog())
        log << QString::fromStdString(std::string(line.c_str()));
    QVERIFY2(!log.isEmpty(), "the one-shot sync wrote nothing");

    QSignalSpy choose(rig.bar, &CCustomTitleWidget::sigChooseDevice);
    // Emitting the bar's signal checks that it is connected to the dialog. The dialog is a shared
    // instance that outlives this test, so it is hidden again below.
    emit rig.bar->sigChooseDevice();
    QVERIFY(ChooseDeviceDialog::getInstance()->isVisible());
    ChooseDeviceDialog::getInstance()->hide();

    // Without a connected device these entries do nothing.
    rig.bar->exportDialog()->close();
    rig.bar->ntpDialog()->close();
    d->closeDevice(true);
    QCoreApplication::processEvents();
    // The slots are called directly because a closed device disables both entries. The slots
    // themselves must check the device too.
    rig.bar->onExportConfigPicture();
    rig.bar->onNTPModeSetting();
    QVERIFY(!rig.bar->exportDialog()->isVisible());
    QVERIFY(!rig.bar->ntpDialog()->isVisible());
}

void TestTitleActions::interfaceLock()
{
    Rig rig;
    Boxes boxes;
    // Names the button pressed in the question. Cancel ends there; OK goes on to exactly one
    // further dialog, the bar's login dialog.
    boxes.button = "btnCancel";
    rig.entry("Interface Lock")->trigger();
    QCOMPARE(boxes.texts(), QStringList{"Lock the interface?"});
    QVERIFY(boxes.dialogs.isEmpty());
    boxes.button = "btnOK";
    rig.entry("Interface Lock")->trigger();
    QCOMPARE(boxes.dialogs.size(), 1);
    QCOMPARE(boxes.dialogs[0], static_cast<QDialog*>(rig.bar->loginDialog()));
}

void TestTitleActions::configLock()
{
    Rig rig;
    QSignalSpy changed(rig.config.get(), &CConfiguration::signalConfigLockChanged);
    QAction* lock = rig.entry("Config Lock");
    QVERIFY(!lock->isChecked());
    Boxes boxes;
    QList<int> modes;
    int answer = QDialog::Rejected;
    // Answers the dialogs in place of a user. It captures answer by reference, so changing that
    // variable between triggers changes the next reply. Its return statements all give int, as the
    // lambda's deduced return type needs.
    boxes.other = [&](QDialog* d) {
        auto* dlg = qobject_cast<CConfigLockDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        modes << dlg->dialogMode();
        // The dialog is answered without being filled in, so the handler itself does what
        // acceptance stands for: mode 2 stores a password and mode 0 clears the lock.
        if (answer == QDialog::Accepted && dlg->dialogMode() == 2)
            rig.config->setUserPassword("Abcdef12#");
        if (answer == QDialog::Accepted && dlg->dialogMode() == 0)
            rig.config->configLock = false;
        return answer;
    };
    // Set-password dialog rejected: the lock stays off.
    lock->trigger();
    QVERIFY(!lock->isChecked());
    QVERIFY(!rig.config->configLock);
    QVERIFY(changed.isEmpty());
    // Accepted: on, stored, announced.
    answer = QDialog::Accepted;
    lock->trigger();
    QVERIFY(lock->isChecked());
    QVERIFY(rig.config->configLock);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toBool(), true);
    // Off needs the password: rejected keeps it on.
    answer = QDialog::Rejected;
    lock->trigger();
    QVERIFY(lock->isChecked());
    // A rejected unlock announces nothing, so the count stays at 1 from switching on.
    QCOMPARE(changed.size(), 1);
    answer = QDialog::Accepted;
    lock->trigger();
    QVERIFY(!lock->isChecked());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toBool(), false);
    // On again with a stored password: no dialog.
    lock->trigger();
    QVERIFY(rig.config->configLock);
    rig.entry("Change Config Password")->trigger();
    // The modes in order: 2 rejected, 2 accepted, 0 rejected, 0 accepted, then 3 for changing the
    // password. Locking again in between adds nothing, because a password is already stored.
    QCOMPARE(modes, (QList<int>{2, 2, 0, 0, 3}));
}

QTEST_MAIN(TestTitleActions)
#include "tst_title_actions.moc"
