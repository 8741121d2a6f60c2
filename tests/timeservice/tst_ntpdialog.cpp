// Camera time and NTP dialog against a simulated reader, in a process whose local
// time is UTC+8, with the time service behind a recording runner.
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/NtpDialog.h"

#include "../servicedlg/ServiceFixture.h"
#include "FakeTimeService.h"
#include "Screens.h"
#include "SimReaders.h"
#include "Unprivileged.h"
#include "FindTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QtTest>

using servicetest::MessageRecorder;
using timetest::FakeBackend;

namespace {
// Port 0 lets the system choose an unused port. The probe closes when the function returns, so
// chronyd can then bind the same number; 0 comes back when the bind fails.
quint16 freeLoopbackUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
}
} // namespace

// Each test drives the real dialog against a camera simulated on a loopback address and checks
// three sides: what the widgets show, what reached the camera's write log, and which message boxes
// appeared. Tests of the time service also install a backend, either the recording fake or one
// that starts a real chronyd. QtTest runs init() and cleanup() around each test and each data row,
// so no camera setting or open dialog carries over from one row to the next.
class TestNtpDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testsupport::SimReaders> m_sim;
    std::unique_ptr<NTPDialog> m_dlg;
    CRvDevicePtr m_device;
    QString m_key;

    // Finds a child widget by its object name, so the names here must match the dialog's exactly,
    // odd spellings such as btn_Cancle included. A missing widget, or one of another type, ends
    // the whole run through qFatal instead of handing a null pointer to the test.
    template <typename T>
    T* w(const char* name) const
    {
        T* p = m_dlg->findChild<T*>(QLatin1String(name));
        if (!p)
            qFatal("no widget %s", name);
        return p;
    }
    // Returns the lines of the camera's write log that begin with the prefix, oldest first. A
    // value is logged as "name=value" and a command as "name()". Only the beginning is compared,
    // so a feature whose name starts with another feature's name would match as well.
    QStringList writes(const QString& prefix) const
    {
        QStringList out;
        for (const auto& l : m_sim->camera(m_key)->writeLog()) {
            const QString line = QString::fromStdString(l);
            if (line.startsWith(prefix))
                out << line;
        }
        return out;
    }
    QString cameraValue(const char* name) const
    {
        Corvan::Infra::CString v;
        m_sim->camera(m_key)->valueText(name, v);
        return QString::fromStdString(v);
    }
    // The device is set before show() because the dialog reads the camera when it is shown.
    // Whatever a test wants the dialog to find, such as Manual mode, has to be on the camera
    // before this call.
    void openDialog()
    {
        m_dlg.reset(new NTPDialog);
        m_dlg->setDevice(m_device);
        m_dlg->show();
    }

private slots:
    void initTestCase()
    {
        servicetest::applySkin();
        // The expected times in the tests below are written for UTC+8, so 08:00 local must be
        // 00:00 UTC. In a process running in UTC the conversion would leave 08:00, and the run
        // stops here instead of failing row by row.
        QCOMPARE(QDateTime(QDate(2020, 1, 1), QTime(8, 0)).toUTC().time(), QTime(0, 0)); // TZ is UTC+8
    }
    void init()
    {
        m_sim.reset(new testsupport::SimReaders);
        m_key = m_sim->addGigE("NTPDLG01", "127.0.0.31");
        QVERIFY(!m_key.isEmpty());
        m_device = m_sim->connect(m_key);
        QVERIFY(m_device);
    }
    // Released from user to provider: the dialog holds the device, and the device is connected to
    // a camera that lives in the simulator.
    void cleanup()
    {
        m_dlg.reset();
        m_device.reset();
        m_sim.reset();
    }

    void ntpModeShowsTheCameraSettings()
    {
        openDialog();
        QVERIFY(w<QRadioButton>("radio_Automatic")->isChecked());
        QVERIFY(w<QLineEdit>("line_IP")->isVisible());
        QVERIFY(!w<QDateTimeEdit>("dataTime_SysTime")->isVisible());
        QVERIFY(w<QCheckBox>("check_Enable")->isVisible());
        QCOMPARE(w<QLineEdit>("line_IP")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w<QDoubleSpinBox>("DSpinBox_Time_Interval")->value(), 3600.0);
        QCOMPARE(w<QDoubleSpinBox>("DSpinBox_Time_Interval")->maximum(), 86400.0);
        // Every entry of the enumeration, more than a parameter record holds.
        QComboBox* zones = w<QComboBox>("cBox_TimeZone");
        QCOMPARE(zones->count(), 38);
        QCOMPARE(zones->currentText(), QStringLiteral("UTC+8"));
        QVERIFY(zones->isEnabled());
        QVERIFY(writes("NTPSynTimeZone").isEmpty()); // the refresh writes nothing
        testsupport::saveScreen(m_dlg.get(), "ntpdialog_ntp");

        // Choosing an entry writes to the camera at once. The close and show that follow make the
        // dialog read the zone back, and the log must still hold one write, so loading the list
        // must not count as a choice by the user.
        zones->setCurrentText(QStringLiteral("UTC+5:45"));
        QCOMPARE(writes("NTPSynTimeZone"), QStringList{"NTPSynTimeZone=UTC+5:45"});
        m_dlg->close();
        m_dlg->show();
        QCOMPARE(w<QComboBox>("cBox_TimeZone")->currentText(), QStringLiteral("UTC+5:45"));
        QCOMPARE(writes("NTPSynTimeZone").size(), 1);
    }

    // A hidden dialog asks the camera nothing: it reads the settings when it is shown.
    void readsTheCameraWhenShown()
    {
        const auto cam = m_sim->camera(m_key);
        // Counts the reads of three settings, in this order; the index printed by a failed check
        // below points into the same list.
        const auto reads = [cam] {
            QList<int> counts;
            for (const char* name : {"TimeSyncMode", "NTPSynTimeZone", "NTPServerIPAddress"})
                counts << cam->valueReads(name);
            return counts;
        };
        // Taken before the dialog exists, so reads made while connecting are not charged to it.
        // Setting the device twice on the hidden dialog must leave all three counts as they were.
        const QList<int> before = reads();
        m_dlg.reset(new NTPDialog);
        m_dlg->setDevice(m_device);
        m_dlg->setDevice(m_device);
        QCOMPARE(reads(), before);
        QCOMPARE(w<QComboBox>("cBox_TimeZone")->count(), 0);
        m_dlg->show();
        const QList<int> shown = reads();
        // The check asks only for more reads than before, not for an exact number, so the dialog
        // may read a setting more than once in a refresh.
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i] > before[i], qPrintable(QString::number(i)));
        QCOMPARE(w<QComboBox>("cBox_TimeZone")->count(), 38);
        QCOMPARE(w<QLineEdit>("line_IP")->text(), QStringLiteral("127.0.0.1"));
        // Set again while shown: read again.
        m_dlg->setDevice(m_device);
        const QList<int> again = reads();
        for (int i = 0; i < again.size(); ++i)
            QVERIFY2(again[i] > shown[i], qPrintable(QString::number(i)));
    }

    // Stamps are microseconds since 1970 in UTC, shown as local time with the rest below a
    // millisecond cut off, not rounded: 1586749292099999 gives 11:41:32.099. Small millisecond
    // values such as 9 and 10 would reveal lost leading zeros.
    void manualTimeStamps_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QDateTime>("shown");
        const QDate d(2020, 4, 13);
        QTest::newRow("ms 0") << "1586749292000999" << QDateTime(d, QTime(11, 41, 32, 0));
        QTest::newRow("ms 9") << "1586749292009000" << QDateTime(d, QTime(11, 41, 32, 9));
        QTest::newRow("ms 10") << "1586749292010000" << QDateTime(d, QTime(11, 41, 32, 10));
        QTest::newRow("ms 99") << "1586749292099999" << QDateTime(d, QTime(11, 41, 32, 99));
        QTest::newRow("ms 100") << "1586749292100000" << QDateTime(d, QTime(11, 41, 32, 100));
        QTest::newRow("ms 101") << "1586749292101000" << QDateTime(d, QTime(11, 41, 32, 101));
        QTest::newRow("ms 999") << "1586749292999000" << QDateTime(d, QTime(11, 41, 32, 999));
        QTest::newRow("...123456") << "1586749292123456" << QDateTime(d, QTime(11, 41, 32, 123));
        // 4102444800 seconds is more than a signed 32-bit number holds (2147483647), so this row
        // fails if the seconds are narrowed on the way.
        QTest::newRow("past 2038") << "4102444800000000" << QDateTime(QDate(2100, 1, 1), QTime(8, 0));
        // Text that is no number counts as stamp 0, which is 08:00 on 1 January 1970 in local
        // time. "12ab" must not be read as 12.
        QTest::newRow("empty") << "" << QDateTime(QDate(1970, 1, 1), QTime(8, 0));
        QTest::newRow("not a number") << "12ab" << QDateTime(QDate(1970, 1, 1), QTime(8, 0));
    }
    void manualTimeStamps()
    {
        QFETCH(QString, stamp);
        QFETCH(QDateTime, shown);
        // Mode and stamp go to the camera through the device, before the dialog opens, so its
        // first refresh already finds them.
        QVERIFY(m_device->setParamEnumValue("TimeSyncMode", QStringLiteral("Manual")));
        QVERIFY(m_device->setParamStringValue("TimeSyncSetTimeStamp", stamp));
        openDialog();
        QVERIFY(w<QRadioButton>("Radio_Manual")->isChecked());
        QVERIFY(w<QDateTimeEdit>("dataTime_SysTime")->isVisible());
        QVERIFY(!w<QLineEdit>("line_IP")->isVisible());
        // dateTime() still carries the milliseconds although the display format ends at seconds;
        // that is why the rows can differ only in their milliseconds.
        QCOMPARE(w<QDateTimeEdit>("dataTime_SysTime")->dateTime(), shown);
        QCOMPARE(w<QDateTimeEdit>("dataTime_SysTime")->displayFormat(), QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        if (QTest::currentDataTag() == QByteArray("...123456"))
            testsupport::saveScreen(m_dlg.get(), "ntpdialog_manual");
    }

    void editedLocalTimeIsWrittenInMicroseconds()
    {
        QVERIFY(m_device->setParamEnumValue("TimeSyncMode", QStringLiteral("Manual")));
        openDialog();
        // Drops what was written while setting up, so the comparison below sees the edit alone.
        m_sim->camera(m_key)->clearWriteLog();
        auto* edit = w<QDateTimeEdit>("dataTime_SysTime");
        edit->setDateTime(QDateTime(QDate(2020, 4, 13), QTime(11, 41, 32)));
        // Setting the value from code does not raise editingFinished, so the signal is emitted by
        // hand to stand for the user leaving the field.
        emit edit->editingFinished();
        // 2020-04-13 03:41:32 UTC.
        QCOMPARE(writes("TimeSyncSetTimeStamp"), QStringList{"TimeSyncSetTimeStamp=1586749292000000"});

        // The camera's clock now runs from there.
        MessageRecorder rec;
        w<QPushButton>("btn_Command")->click();
        QVERIFY(rec.boxes.isEmpty());
        // The last digit of the seconds is left open because the clock moves on between the write
        // and the read: any time from 11:41:32 to 11:41:39 passes.
        QVERIFY2(w<QLineEdit>("line_CameraTime")->text().startsWith("2020-04-13 11:41:3"),
                 qPrintable(w<QLineEdit>("line_CameraTime")->text()));
        QVERIFY(!w<QLineEdit>("line_CameraTime")->isEnabled());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // empty: refused
        // The camera takes the address as one number with the first field highest: 192 * 16777216
        // + 168 * 65536 + 1 * 256 + 10 = 3232235786.
        QTest::newRow("valid") << "192.168.1.10" << "NTPServerIPAddress=3232235786";
        QTest::newRow("field too large") << "192.168.1.300" << QString();
        QTest::newRow("three fields") << "10.0.1" << QString();
        QTest::newRow("text") << "ntp.example" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void serverAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        openDialog();
        m_sim->camera(m_key)->clearWriteLog();
        MessageRecorder rec;
        auto* ip = w<QLineEdit>("line_IP");
        ip->setText(typed);
        emit ip->editingFinished();
        // A refused address gives one message, writes nothing and puts the camera's address back
        // in the field. "10.0.1" is among the refused ones, although some address parsers accept
        // three fields.
        if (written.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList{"The NTP server IP address is invalid."});
            QVERIFY(writes("NTPServerIPAddress").isEmpty());
            QCOMPARE(ip->text(), QStringLiteral("127.0.0.1"));
        } else {
            QVERIFY(rec.boxes.isEmpty());
            QCOMPARE(writes("NTPServerIPAddress"), QStringList{written});
        }
    }

    void writesNeedAConnectedCamera()
    {
        openDialog();
        // Closed behind the dialog's back: the dialog stays open and still shows its fields, so
        // each action has to check the connection for itself. Two actions give two messages.
        m_device->closeDevice(true);
        MessageRecorder rec;
        emit w<QLineEdit>("line_IP")->editingFinished();
        w<QPushButton>("btn_Command")->click();
        QCOMPARE(rec.texts(), (QStringList{"Please connect camera!", "Please connect camera!"}));
    }

    void cancelWithServiceStoppedIsSilent()
    {
        FakeBackend fake;
        // systemctl is-active exits with 3 for a unit that is not running. The fake answers 0 for
        // verbs without an entry, so without this line the service would count as running.
        fake.runner->exitCodes["is-active"] = 3;
        openDialog();
        MessageRecorder rec;
        w<QPushButton>("btn_Cancle")->click();
        QVERIFY(rec.boxes.isEmpty());
        QVERIFY(!m_dlg->isVisible());
        QVERIFY(m_dlg->isClosedFlag());
        // The whole call list is compared, which also proves that no stop was sent to a service
        // that is not running.
        QCOMPARE(fake.runner->takeCalls(), QStringList{"systemctl is-active --quiet chrony"});
    }

    void cancelWithServiceRunningStopsIt_data()
    {
        QTest::addColumn<int>("stopExit");
        QTest::addColumn<QString>("text");
        // Texts are compared character by character: the success message has two spaces after
        // "Close", the failure message one.
        QTest::newRow("stopped") << 0 << "Close  NTP server succeed!";
        QTest::newRow("failed") << 1 << "Close NTP server failed!";
    }
    void cancelWithServiceRunningStopsIt()
    {
        QFETCH(int, stopExit);
        QFETCH(QString, text);
        // No code is set for is-active, so the default 0 makes the service look running and the
        // dialog goes on to stop it.
        FakeBackend fake;
        fake.runner->exitCodes["stop"] = stopExit;
        openDialog();
        // The fake prints this for every command and in both rows. In the "stopped" row the exit
        // code is 0, so the text must not turn the result into a failure.
        fake.runner->output = "Failed to stop chrony.service: Access denied\n";
        MessageRecorder rec;
        w<QPushButton>("btn_Cancle")->click();
        QCOMPARE(rec.headlines(), QStringList{text});
        if (stopExit != 0) // the reason below the message
            QCOMPARE(rec.boxes.first().reason(), QStringLiteral("The time service failed. Its message:\n"
                                                                   "Failed to stop chrony.service: Access denied"));
        QVERIFY(!m_dlg->isVisible());
        // Holds in both rows: the server is switched off in the drop-in even when the stop command
        // fails.
        QCOMPARE(fake.store->read().value("TimeProviders/NtpServer/Enabled").toInt(), 0);
    }

    void restartShowsOneMessage_data()
    {
        QTest::addColumn<int>("activeExit");
        QTest::addColumn<int>("startExit");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("text");
        const QString active = "systemctl is-active --quiet chrony";
        // The fake answers from a fixed table and keeps no state, so these lists describe the
        // dialog's own sequence: one query, then two stops if the service was running or one if it
        // was not, then the start. An added, dropped or reordered command fails the row.
        QTest::newRow("running") << 0 << 0
                                 << QStringList{active, "systemctl stop chrony", "systemctl stop chrony",
                                                "systemctl start chrony"}
                                 << "start NTP server succeed!";
        QTest::newRow("stopped") << 3 << 0 << QStringList{active, "systemctl stop chrony", "systemctl start chrony"}
                                 << "start NTP server succeed!";
        QTest::newRow("start fails") << 3 << 1
                                     << QStringList{active, "systemctl stop chrony", "systemctl start chrony"}
                                     << "start NTP server failed!";
    }
    void restartShowsOneMessage()
    {
        QFETCH(int, activeExit);
        QFETCH(int, startExit);
        QFETCH(QStringList, calls);
        QFETCH(QString, text);
        FakeBackend fake;
        fake.runner->exitCodes["is-active"] = activeExit;
        fake.runner->exitCodes["start"] = startExit;
        openDialog();
        MessageRecorder rec;
        w<QPushButton>("btn_Restart")->click();
        // One box for the whole restart: the stop on the way must not show its own "Close"
        // message, and a failed start gives only the failure text.
        QCOMPARE(rec.headlines(), QStringList{text});
        QCOMPARE(fake.runner->takeCalls(), calls);
        QVERIFY(m_dlg->isVisible());
        // The drop-in says enabled in the "start fails" row too, so the setting is stored whatever
        // the start command returns.
        QCOMPARE(fake.store->read().value("TimeProviders/NtpServer/Enabled").toInt(), 1);
    }

    // The reason stands below the message; the screens show how.
    void failureReasons_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("reason");
        QTest::newRow("chrony missing") << "missing" << "chrony is not installed";
        QTest::newRow("needs root") << "root" << "needs root rights. Run Tavrin as root";
        QTest::newRow("server exited") << "exited" << "Fatal error : Could not open configuration file";
    }
    void failureReasons()
    {
        QFETCH(QString, case_);
        QFETCH(QString, reason);
        FakeBackend fake;
        fake.runner->exitCodes["is-active"] = 3;
        // The path lies in the fake's own temporary folder, where no such file exists, so chrony
        // counts as not installed even on a machine that has it.
        if (case_ == "missing")
            fake.backend.chronyd = fake.folder() + "/no-chronyd";
        if (case_ == "root")
            fake.backend.isRoot = [] { return false; };
        if (case_ == "exited") {
            fake.runner->exitCodes["start"] = 1;
            fake.runner->output = "Job for chrony.service failed.\nFatal error : Could not open configuration file\n";
        }
        // Needed for changes to fields of the backend itself, such as chronyd and isRoot. Exit
        // codes and output need no apply(), since the installed backend shares the runner object
        // with the test.
        fake.apply();
        openDialog();
        MessageRecorder rec;
        rec.screenNext = "ntpdialog_failed_" + case_;
        w<QPushButton>("btn_Restart")->click();
        QCOMPARE(rec.headlines(), QStringList{"start NTP server failed!"});
        // Only a part of the reason is required. In the "exited" row the output has two lines, and
        // the one naming the cause must reach the user.
        QVERIFY2(rec.boxes.first().reason().contains(reason), qPrintable(rec.boxes.first().reason()));
        // A failure has the error icon; the reason is in words for the user (no set-up scripts).
        QCOMPARE(rec.boxes.first().icon, int(tavrin::MsgCritical));
        QVERIFY2(!rec.boxes.first().reason().contains("scripts/"), qPrintable(rec.boxes.first().reason()));
        QVERIFY(m_dlg->isVisible());
    }

    // The dialog starts and stops a real chronyd of its own (no systemd here).
    void restartReachesStarted_data()
    {
        QTest::addColumn<bool>("asUser");
        QTest::newRow("root") << false;
        QTest::newRow("normal user") << true;
    }
    void restartReachesStarted()
    {
        QFETCH(bool, asUser);
        const QString chronyd = testsupport::findTool("chronyd");
        // On a CI machine a missing chronyd is a failure, so the test cannot drop out unnoticed;
        // elsewhere the row is skipped.
        if (chronyd.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("chronyd is missing: scripts/setup.sh installs chrony");
            QSKIP("chronyd is missing: scripts/setup.sh installs chrony");
        }
        // The root row needs a process that already runs as root. The other row has no such need,
        // so an ordinary run still covers one of the two.
        if (!asUser && !testsupport::runningAsRoot())
            QSKIP("not run as root (the other row runs as this user)");
        testsupport::UserFolder folder;
        QVERIFY(folder.ok());
        tavrin::STimeServiceBackend b;
        b.mode = tavrin::TimeServiceMode::Process;
        b.chronyd = chronyd;
        b.chronydConfig = folder.filePath("chrony.conf");
        b.pidFile = folder.filePath("chronyd.pid");
        // With -x chronyd leaves the system clock alone, so the test cannot change the machine's
        // time. The root row adds "-u root" to keep chronyd running as root rather than switching
        // to another account.
        b.chronydArguments = asUser ? QStringList{"-x"} : QStringList{"-x", "-u", "root"};
        b.runner = std::make_shared<tavrin::ProcessCommandRunner>();
        b.store = std::make_shared<tavrin::ChronyDropInStore>(folder.filePath("conf.d/tavrin-ntp-server.conf"));
        const tavrin::STimeServiceBackend previous = tavrin::setTimeServiceBackend(b);
        openDialog();
        // Held by pointer because only one row needs it and because it must end before the
        // function does. The configuration folder and file are created after it begins, under the
        // same rights with which chronyd is started later.
        std::unique_ptr<testsupport::UnprivilegedScope> user;
        if (asUser)
            user = std::make_unique<testsupport::UnprivilegedScope>();
        QVERIFY(!user || user->ok());
        // The store's path lies in this folder, and the confdir line below makes chronyd read it;
        // that is how the dialog's setting reaches the real server.
        QVERIFY(QDir(folder.path()).mkdir("conf.d"));
        QFile conf(b.chronydConfig);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // A free high port spares the normal user the rights that port 123 needs and avoids a time
        // server already running on the machine. "cmdport 0" turns off the command port for the
        // same reason. The pidfile has to be the path in the backend, so that both sides mean the
        // same process.
        conf.write("confdir " + folder.filePath("conf.d").toUtf8() + "\nport " + QByteArray::number(freeLoopbackUdpPort())
                   + "\nbindaddress 127.0.0.1\ncmdport 0\npidfile " + b.pidFile.toUtf8() + "\n");
        conf.close();

        MessageRecorder rec;
        w<QPushButton>("btn_Restart")->click();
        QCOMPARE(rec.texts(), QStringList{"start NTP server succeed!"});
        // Asks the time service itself, so a success message without a running server would fail
        // here.
        QVERIFY(tavrin::ntpServiceRunning());
        rec.clear();
        w<QPushButton>("btn_Cancle")->click();
        QCOMPARE(rec.texts(), QStringList{"Close  NTP server succeed!"});
        QVERIFY(!tavrin::ntpServiceRunning());
        // The user scope ends first, then the former backend goes back in for the tests that
        // follow.
        user.reset();
        tavrin::setTimeServiceBackend(previous);
    }

    // The return value tells whether there was a device to send the command to, not whether the
    // command worked. Without a device it is false with no message; on a closed device it is still
    // true, and the failure appears only in the box.
    void triggerOnce()
    {
        MessageRecorder rec;
        NTPDialog empty;
        QVERIFY(!empty.ntpTriggerOnce());
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(empty.result(), 0);

        openDialog();
        m_sim->camera(m_key)->clearWriteLog();
        QVERIFY(m_dlg->ntpTriggerOnce());
        QCOMPARE(rec.texts(), QStringList{"Set NTP NTPSynTriggerOnce parameter succeed!"});
        QCOMPARE(writes("NTPSynTriggerOnce"), QStringList{"NTPSynTriggerOnce()"});
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));

        rec.clear();
        m_device->closeDevice(true);
        QVERIFY(m_dlg->ntpTriggerOnce());
        QCOMPARE(rec.texts(), QStringList{"Set NTP NTPSynTriggerOnce parameter failed!"});
    }

    void watchedUnwatchedAndForeignMessages()
    {
        const QString otherKey = m_sim->addGigE("NTPDLG02", "127.0.0.32");
        CRvDevicePtr other = m_sim->connect(otherKey);
        QVERIFY(other);
        openDialog();
        auto* ip = w<QLineEdit>("line_IP");
        // Serves as a marker: any refresh of the address field would overwrite this text, so it
        // shows whether a notification touched more than its own field.
        ip->setText("typed, not finished");
        // Another reader's watched feature and this reader's unwatched one change nothing.
        QVERIFY(m_sim->camera(otherKey)->setValueFromOtherClient("NTPServerIPAddress", "167772161"));
        QVERIFY(m_sim->camera(m_key)->setValueFromOtherClient("NTPSynTimeZone", "UTC-3"));
        // Notifications arrive later, so there is nothing to wait for when none should have an
        // effect; the pause gives a wrong update time to show up.
        QTest::qWait(50);
        // This reader's watched feature refreshes its field.
        QVERIFY(m_sim->camera(m_key)->setValueFromOtherClient("NTPEnableCyclicSyn", "true"));
        QTRY_VERIFY_WITH_TIMEOUT(w<QCheckBox>("check_Enable")->isChecked(), 5000);
        QCOMPARE(ip->text(), QStringLiteral("typed, not finished"));
        QCOMPARE(w<QComboBox>("cBox_TimeZone")->currentText(), QStringLiteral("UTC+8"));
        // Now the address itself changes on this camera, and the unfinished text gives way to it:
        // 167772161 is 10 * 16777216 + 1, so 10.0.0.1.
        QVERIFY(m_sim->camera(m_key)->setValueFromOtherClient("NTPServerIPAddress", "167772161"));
        QTRY_COMPARE_WITH_TIMEOUT(ip->text(), QStringLiteral("10.0.0.1"), 5000);
        other->closeDevice(true);
    }

    // Codes 3, 5 and 6 close the dialog, but only for its own device: 5 appears twice, once with
    // another device, where nothing may change.
    void deviceCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("closes");
        QTest::newRow("3 connect failed") << 3 << false << true;
        QTest::newRow("5 disconnected") << 5 << false << true;
        QTest::newRow("6 closed offline") << 6 << false << true;
        QTest::newRow("5 of another device") << 5 << true << false;
        QTest::newRow("15 result") << 15 << false << false;
        QTest::newRow("11 channel event") << 11 << false << false;
    }
    void deviceCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, foreign);
        QFETCH(bool, closes);
        openDialog();
        CRvDevicePtr other = foreign ? CRvDevicePtr(new CRvDevice) : m_device;
        // As the device manager's notifying thread delivers it.
        CRvMessagePtr msg(new CRvMessage(EN_MESSAGE_TYPE(code), other));
        // join() only guarantees that update() has returned. Its effect on the widgets may follow
        // later in this thread's event loop, so the closing rows poll and the others wait a moment
        // before checking that nothing changed.
        std::thread([this, msg] { m_dlg->update(msg); }).join();
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->isVisible(), 5000);
            QVERIFY(!w<QLineEdit>("line_IP")->isEnabled());
            QVERIFY(w<QLineEdit>("line_IP")->text().isEmpty());
        } else {
            QTest::qWait(30);
            QVERIFY(m_dlg->isVisible());
            QCOMPARE(w<QLineEdit>("line_IP")->text(), QStringLiteral("127.0.0.1"));
        }
    }

    void setDeviceWithoutConnectionCloses()
    {
        openDialog();
        m_dlg->setDevice(CRvDevicePtr());
        QVERIFY(!m_dlg->isVisible());
        // A null device closes the dialog but does not replace the one it holds.
        QCOMPARE(m_dlg->device(), m_device);
    }

    void dragMovesTheWindow()
    {
        openDialog();
        m_dlg->move(100, 100);
        // The position is read back after the move instead of taken as (100, 100), because the
        // window system may place the window elsewhere.
        const QPoint start = m_dlg->pos();
        QTest::mousePress(m_dlg.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // A move event has no button of its own, so the held left button goes in the second button
        // argument. From the press at (5, 5) to (45, 25) the pointer travels (40, 20), and the
        // window must move by the same amount.
        QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), m_dlg->mapToGlobal(QPoint(45, 25)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_dlg.get(), &move);
        QTest::mouseRelease(m_dlg.get(), Qt::LeftButton, Qt::NoModifier, QPoint(45, 25));
        QCOMPARE(m_dlg->pos(), start + QPoint(40, 20));
    }
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNtpDialog)
#include "tst_ntpdialog.moc"
