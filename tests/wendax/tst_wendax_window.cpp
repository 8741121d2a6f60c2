// Wendax's main window: settings file, serial line through a socat pty pair, TCP
// client on loopback, received-text box, language, autostart, title bar.
#include "AutoStart.h"
#include "DataThread.h"
#include "FileLogger.h"
#include "NetTcpClient.h"
#include "ToolBar.h"
#include "Screens.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Reads the file afresh at each call and gives an empty string when it cannot be opened. The log
// grows over the whole run, so a match may come from an earlier test; receivedFloodLogIsBounded
// therefore reads from a remembered offset.
QString logText()
{
    QFile f(QStringLiteral("window.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Saved settings of a TCP client of the camera on loopback.
void writeTcpClientSettings(WindowFixture& f, quint16 port, bool typed)
{
    // TcpType 0 is the client protocol and OutputType=TCP makes the first start tick connect.
    // Output is switched off with -1, not 0.
    f.writeSettings(QStringLiteral("[General]\nBaudRate=9600\nTcpType=0\nTcpClientIP=127.0.0.1\nTcpPort=%1\n"
                                   "OutputType=TCP\nKeyOutput=%2\n")
                        .arg(port)
                        .arg(typed ? 1 : -1));
}

QString boxText(QTextEdit* box)
{
    return box->toPlainText();
}

// Puts the translation files where the window under test looks for them, below its own folder.
// QFile::copy creates no folders, hence the mkpath, and it does not overwrite a file that is
// already there.
void copyLanguageFiles(const QString& folder)
{
    for (const QString& rel : {QStringLiteral("Language/japanese/lorvik_jap.qm"), QStringLiteral("Language/english/qt_uk.qm")}) {
        QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + rel).absolutePath());
        QFile::copy(QStringLiteral(TAVRIN_PROGRAM_DIR "/") + rel, folder + QLatin1Char('/') + rel);
    }
}

} // namespace

// Each test builds its window in a folder named by its fixture, so settings files stay apart. The
// logger, window.log and the configuration folder are common to all tests, so a test that changes
// them puts back what later ones rely on.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the first window is built: autostart entries are then written below the
        // working folder and not in the account of whoever runs the tests. The folder is emptied
        // so that nothing from an earlier run counts.
        qputenv("XDG_CONFIG_HOME", QDir::currentPath().toUtf8() + "/config");
        QDir(QDir::currentPath() + "/config").removeRecursively();
        FileLogger::instance().setConsoleOutput(false);
        QFile::remove(QStringLiteral("window.log"));
        QVERIFY(FileLogger::instance().init("window.log"));
        // Debug level is needed because the serial test looks for [DEBUG] lines.
        FileLogger::instance().setLevel(FileLogger::Debug);
    }

    // ---- settings file

    void firstStartWithoutSettings()
    {
        WindowFixture f("nosettings");
        MainWindow* w = f.build();
        QVERIFY(!w->hasSavedConfiguration());
        QCOMPARE(f.ui()->comboBox_baudRate->currentIndex(), 0);
        QCOMPARE(f.ui()->comboBox_tcp->currentIndex(), 0);
        QCOMPARE(f.ui()->comboBox_speed->currentIndex(), 0);
        QVERIFY(f.ui()->checkBox_output->isChecked()); // KeyOutput defaults to 1
        // The reopen timer runs from the start even with nothing saved. The first tick finds no
        // configuration and stops it, and neither step creates a settings file.
        QVERIFY(w->reopenTimer()->isActive());
        w->timeoutStartFunctionSlot();
        QVERIFY(!w->reopenTimer()->isActive());
        QVERIFY(!QFile::exists(w->settingsPath()));
    }

    void settingsRoundTrip()
    {
        WindowFixture f("roundtrip");
        {
            MainWindow* w = f.build();
            f.ui()->comboBox_baudRate->setCurrentText("57600");
            f.ui()->comboBox_parity->setCurrentText("EVEN");
            f.ui()->comboBox_dataBit->setCurrentText("7");
            f.ui()->comboBox_stopBit->setCurrentText("2");
            f.ui()->comboBox_speed->setCurrentIndex(3);
            f.ui()->lineEdit_IP->setText("127.0.0.5");
            f.ui()->lineEdit_port->setText("6001");
            // Output defaults to ticked, so the cleared box can only come back from the file.
            f.ui()->checkBox_output->setChecked(false);
            w->saveSerialPortInfo();
        }
        // The first window is destroyed before the second is built, so the values below must have
        // passed through the file. The inner block keeps the old pointer from being used after
        // this.
        f.window.reset();
        MainWindow* w = f.build();
        QVERIFY(w->hasSavedConfiguration());
        QCOMPARE(f.ui()->comboBox_baudRate->currentText(), QStringLiteral("57600"));
        QCOMPARE(f.ui()->comboBox_parity->currentText(), QStringLiteral("EVEN"));
        QCOMPARE(f.ui()->comboBox_dataBit->currentText(), QStringLiteral("7"));
        QCOMPARE(f.ui()->comboBox_stopBit->currentText(), QStringLiteral("2"));
        QCOMPARE(f.ui()->comboBox_speed->currentIndex(), 3);
        QCOMPARE(f.ui()->lineEdit_IP->text(), QStringLiteral("127.0.0.5"));
        QCOMPARE(f.ui()->lineEdit_port->text(), QStringLiteral("6001"));
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Connect"));
        QVERIFY(!f.ui()->checkBox_output->isChecked());
        QVERIFY(!w->outputEnabled());
        // No port was listed, so the serial name in the log line is empty.
        QVERIFY(logText().contains("[INFO] Save serial port info, SerialName: , BaudRate: 57600, CheckBit: EVEN, "
                                   "DataBit: 7, StopBit: 2, TcpType: 0, TcpClientIP: 127.0.0.5, TcpPort: 6001."));
    }

    void serverProtocolKeepsSavedClientAddress()
    {
        WindowFixture f("protocols");
        f.writeSettings("[General]\nBaudRate=9600\nTcpType=1\nTcpClientIP=127.0.0.9\nTcpPort=7000\n");
        MainWindow* w = f.build();
        QCOMPARE(f.ui()->lineEdit_IP->text(), QStringLiteral("127.0.0.1")); // this computer's address
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Open"));
        f.ui()->comboBox_tcp->setCurrentIndex(2);
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Open"));
        w->saveSerialPortInfo(); // not TCP Client: the saved client address stays
        f.ui()->comboBox_tcp->setCurrentIndex(0);
        QCOMPARE(f.ui()->lineEdit_IP->text(), QStringLiteral("127.0.0.9"));
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Connect"));
        QSettings s(w->settingsPath(), QSettings::IniFormat);
        QCOMPARE(s.value("TcpClientIP").toString(), QStringLiteral("127.0.0.9"));
        // The protocol itself is saved as it stood at the save, 2, although the box has since gone
        // back to 0.
        QCOMPARE(s.value("TcpType").toInt(), 2);
    }

    void trayKeyInAnyCase_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("written spelling") << "trayEnable=-1" << false;
        QTest::newRow("read spelling") << "TrayEnable=-1" << false;
        QTest::newRow("upper case") << "TRAYENABLE=-1" << false;
        // -1 switches the tray off; 0 and a missing key leave it on. After a save the value is 1
        // or -1, so a 0 in the file becomes 1.
        QTest::newRow("zero counts as on") << "trayEnable=0" << true;
        QTest::newRow("missing") << "" << true;
    }
    void trayKeyInAnyCase()
    {
        QFETCH(QString, line);
        QFETCH(bool, ticked);
        WindowFixture f("tray");
        f.writeSettings("[General]\nbaudrate=9600\n" + line + "\n");
        MainWindow* w = f.build();
        QVERIFY(w->hasSavedConfiguration()); // "baudrate" is "BaudRate"
        // The tray setting is applied by this slot and not while the window is built, so it has to
        // run before the box is checked.
        w->timeoutSlot();
        QCOMPARE(f.ui()->checkBox_minimize->isChecked(), ticked);
        QCOMPARE(w->trayEnabled(), ticked);
        QCOMPARE(w->minimizeAction()->isEnabled(), ticked);
        w->saveSerialPortInfo();
        QSettings s(w->settingsPath(), QSettings::IniFormat);
        // Collects both settings in whatever spelling the file has. One entry each must remain
        // after the save; an old spelling left beside the new one would make the list longer.
        // Sorting puts "BaudRate" first because capitals sort before small letters.
        QStringList trayKeys;
        for (const QString& k : s.allKeys())
            if (k.compare("trayenable", Qt::CaseInsensitive) == 0 || k.compare("baudrate", Qt::CaseInsensitive) == 0)
                trayKeys << k;
        trayKeys.sort();
        QCOMPARE(trayKeys, QStringList({"BaudRate", "trayEnable"}));
        QCOMPARE(s.value("trayEnable").toInt(), ticked ? 1 : -1);
    }

    // Saved settings ask for the tray, but the desktop has none (the offscreen platform
    // has no tray): the window stays shown instead of going where nobody finds it.
    void noTrayKeepsTheWindowShown()
    {
        // The test means something only without a tray, so this condition is checked first.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        WindowFixture f("notray");
        f.writeSettings("[General]\nBaudRate=9600\ntrayEnable=1\n");
        MainWindow* w = f.build();
        QVERIFY(w->hasSavedConfiguration());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->timeoutSlot();
        // The wish for the tray is kept although it cannot be met now; what changes is only that
        // the window is not hidden.
        QVERIFY(w->trayEnabled());
        // Gives a hide or state change that was merely queued the chance to happen before
        // visibility is checked.
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));
        // A tool window usually has no taskbar entry, so it would be hard to find again even while
        // shown.
        QVERIFY(w->windowType() != Qt::Tool);
        QVERIFY(logText().contains("[INFO] No system tray: the window stays shown."));
        f.applyProgramStyle();
        testsupport::saveScreen(w, "wendax_no_tray_start");
    }

    // ---- serial line

    void serialLineTypedAndReopened()
    {
        WindowFixture f("serial");
        const QString port = f.folder + "/ttyWendax";
        const QString peer = f.folder + "/ttyReader";
        // Two linked pseudo terminals stand for the device: the window opens one end and the test
        // writes into the other.
        PtyPair pair(port, peer);
        QVERIFY(pair.start());
        // The names the port scan may offer. The path must also exist, which is why the later
        // rescan finds nothing once the pair has stopped.
        f.ports << port;
        f.writeSettings(QStringLiteral("[General]\nSerialName=%1\nBaudRate=115200\nOutputType=Serial\nKeyOutput=1\n").arg(port));
        MainWindow* w = f.build();
        // The scan has to fill the box before the start tick, since that tick opens the saved port
        // only when it is listed.
        w->timeoutSlot(); // port scan
        QCOMPARE(f.ui()->comboBox_serial->count(), 1);
        w->timeoutStartFunctionSlot();
        QVERIFY(w->serialPort()->isOpen());
        QVERIFY(!w->reopenTimer()->isActive());
        QCOMPARE(w->serialPort()->baudRate(), 115200);
        QCOMPARE(f.ui()->openBtn->text(), QStringLiteral("Close serial port"));
        QCOMPARE(f.ui()->label_serial->property("status").toInt(), 1);
        // While the serial line is open, the TCP button and the line parameters are locked; both
        // are free again after the close.
        QVERIFY(!f.ui()->openTcpBtn->isEnabled());
        QVERIFY(!f.ui()->comboBox_baudRate->isEnabled());
        QVERIFY(f.ui()->checkBox_minimize->isEnabled());
        QVERIFY(w->engine()->isRunning());

        QVERIFY(pair.send("AB-12\r"));
        // The same CR appears in three forms: a line break in the box, Enter at the injector and
        // "\\r" in the log.
        QTRY_COMPARE(boxText(f.ui()->textEdit), QStringLiteral("AB-12\n"));
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("AB-12[ENTER]"));
        QVERIFY(logText().contains("[INFO] Serial port read data: AB-12\\r"));

        // The device goes away: the port is closed and looked for again.
        pair.stop();
        // The loss is noticed through the event loop some time after the pair stops, so the first
        // check has to wait. The others follow from the same close and can be made at once.
        QTRY_COMPARE(f.ui()->label_serial->property("status").toInt(), 0);
        QVERIFY(!w->serialPort()->isOpen());
        QCOMPARE(f.ui()->openBtn->text(), QStringLiteral("Open serial port"));
        QVERIFY(w->reopenTimer()->isActive());
        QVERIFY(!w->engine()->isRunning());
        QVERIFY(f.ui()->openTcpBtn->isEnabled());
        // Which of the two errors the port reports when its other end disappears may differ, so
        // either line will do.
        QVERIFY(logText().contains("[DEBUG] Serial port ResourceError...") || logText().contains("[DEBUG] Serial port ReadError..."));

        w->timeoutStartFunctionSlot(); // still listed in the box, but cannot be opened
        QVERIFY(!w->serialPort()->isOpen());
        QVERIFY(boxText(f.ui()->textEdit_log).contains("Serial port opening failure!"));
        QVERIFY(w->reopenTimer()->isActive());
        w->timeoutStartFunctionSlot(); // box has an item that no longer exists: open fails again
        f.ui()->comboBox_serial->clear();
        w->timeoutStartFunctionSlot(); // empty box: rescan finds nothing
        QCOMPARE(f.ui()->comboBox_serial->count(), 0);
        // The rescan clears the log box before it writes, so the earlier failure message is gone
        // and this line stands alone.
        QCOMPARE(boxText(f.ui()->textEdit_log), QStringLiteral("Port list detected:"));
        QVERIFY(w->reopenTimer()->isActive());

        QVERIFY(pair.start());
        // Reopening takes two ticks here: with an empty box the first one only fills it, and the
        // second finds the port and opens it.
        w->timeoutStartFunctionSlot(); // rescan lists it again
        QVERIFY(!w->serialPort()->isOpen());
        w->timeoutStartFunctionSlot(); // and the next tick opens it
        QVERIFY(w->serialPort()->isOpen());
        QVERIFY(!w->reopenTimer()->isActive());
        QVERIFY(pair.send("C"));
        // The injector was never replaced, so the text typed before the loss is still in front of
        // the new character.
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("AB-12[ENTER]C"));
    }

    void serialWithoutAnalogOutputIsNotTyped()
    {
        WindowFixture f("serialnoout");
        const QString port = f.folder + "/ttyWendax";
        const QString peer = f.folder + "/ttyReader";
        PtyPair pair(port, peer);
        QVERIFY(pair.start());
        f.ports << port;
        MainWindow* w = f.build();
        // Cleared before the port is opened, so that opening it does not start the engine.
        f.ui()->checkBox_output->setChecked(false);
        w->timeoutSlot();
        QTest::mouseClick(f.ui()->openBtn, Qt::LeftButton);
        QVERIFY(w->serialPort()->isOpen());
        QCOMPARE(w->mode(), QStringLiteral("Serial"));
        QVERIFY(!w->engine()->isRunning());
        QVERIFY(QFile::exists(w->settingsPath())); // the first open writes the settings

        QVERIFY(pair.send("xyz"));
        QTRY_COMPARE(boxText(f.ui()->textEdit), QStringLiteral("xyz"));
        // Nothing signals that typing did not happen, so the test waits a little before it counts
        // calls.
        QTest::qWait(50);
        QCOMPARE(f.injector->callCount(), 0);

        // Ticking the box while the port is open starts the engine; unticking stops it.
        f.ui()->checkBox_output->setEnabled(true);
        f.ui()->checkBox_output->setChecked(true);
        QVERIFY(w->engine()->isRunning());
        QVERIFY(pair.send("q"));
        // Just "q" is typed. The "xyz" received while output was off was shown in the box, but it
        // is not typed afterwards.
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("q"));
        f.ui()->checkBox_output->setChecked(false);
        QVERIFY(!w->engine()->isRunning());

        QTest::mouseClick(f.ui()->openBtn, Qt::LeftButton);
        QVERIFY(!w->serialPort()->isOpen());
        QCOMPARE(f.ui()->openBtn->text(), QStringLiteral("Open serial port"));
        QVERIFY(f.ui()->comboBox_baudRate->isEnabled());
    }

    void savedSerialPortAbsent()
    {
        WindowFixture f("absent");
        f.writeSettings(QStringLiteral("[General]\nSerialName=%1/ttyGone\nBaudRate=9600\nOutputType=Serial\n").arg(f.folder));
        f.ports << f.folder + "/ttyOther";
        // A plain file is enough for the scan, which asks whether the path exists. It is never
        // opened as a port here, because the saved name is another one.
        QFile other(f.folder + "/ttyOther");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        MainWindow* w = f.build();
        w->timeoutSlot();
        QCOMPARE(f.ui()->comboBox_serial->count(), 1);
        w->showMaximized();
        w->timeoutStartFunctionSlot(); // maximised: this tick does nothing
        // Three line breaks are what the first scan left in the box, so an unchanged count shows
        // that the tick did no rescan.
        QCOMPARE(f.ui()->textEdit_log->toPlainText().count('\n'), 3);
        w->showNormal();
        // The window state may change with a delay, and a tick made while the window still counts
        // as maximised would be skipped.
        QTRY_COMPARE(w->windowState(), Qt::WindowNoState);
        // The marker shows whether a rescan took place, since a rescan empties this box.
        f.ui()->textEdit_log->append("marker");
        w->timeoutStartFunctionSlot(); // not found: rescan, which clears the boxes
        QVERIFY(!boxText(f.ui()->textEdit_log).contains("marker"));
        QVERIFY(w->reopenTimer()->isActive());
        QVERIFY(!w->serialPort()->isOpen());
    }

    // ---- network

    void tcpClientOnLoopback()
    {
        QTcpServer camera;
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the chosen
        // number then goes into the settings.
        QVERIFY(camera.listen(QHostAddress::LocalHost, 0));
        WindowFixture f("tcpclient");
        writeTcpClientSettings(f, camera.serverPort(), true);
        MainWindow* w = f.build();
        w->timeoutSlot();
        // The connection succeeds before the server object accepts it, because the system
        // completes the handshake for a listening socket. That is why client and server can share
        // this one thread.
        w->timeoutStartFunctionSlot(); // saved mode TCP: one connect attempt
        QVERIFY(!w->reopenTimer()->isActive());
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Disconnect"));
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        QCOMPARE(w->mode(), QStringLiteral("TCP"));
        QVERIFY(!f.ui()->openBtn->isEnabled());
        QVERIFY(boxText(f.ui()->textEdit_log).contains("Link to server successfully!"));
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        peer->write("P-77<VK_TAB>ok\r");
        peer->flush();
        // The box shows the key group as it was received; turning it into a Tab is left to the
        // typing engine.
        QTRY_COMPARE(boxText(f.ui()->textEdit), QStringLiteral("P-77<VK_TAB>ok\n"));
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("P-77[TAB]ok[ENTER]"));
        QVERIFY(logText().contains("[INFO] Tcp read data: P-77<VK_TAB>ok\\r"));

        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Connect"));
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 0);
        // Disconnecting stops the engine as well and gives the serial button back.
        QVERIFY(!w->engine()->isRunning());
        QVERIFY(f.ui()->openBtn->isEnabled());
    }

    // A reader ends each code with CR LF, possibly split between two packets: one Enter per code.
    void readerLineEndsOverLoopback()
    {
        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost, 0));
        WindowFixture f("tcpcrlf");
        writeTcpClientSettings(f, camera.serverPort(), true);
        MainWindow* w = f.build();
        w->timeoutSlot();
        w->timeoutStartFunctionSlot();
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        peer->write("6901234567892\r");
        QVERIFY(peer->waitForBytesWritten(5000));
        // Enter has to be typed before the LF is sent. Otherwise both bytes could arrive together
        // and the split would not be tested.
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("6901234567892[ENTER]"));
        // The leading LF completes the CR of the first code and must add nothing. The closing CR
        // LF is again one Enter, so two codes give two.
        peer->write("\nPKG-0042\r\n");
        QVERIFY(peer->waitForBytesWritten(5000));
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("6901234567892[ENTER]PKG-0042[ENTER]"));
        QTest::qWait(100); // nothing more follows
        QCOMPARE(f.injector->rendered(), QStringLiteral("6901234567892[ENTER]PKG-0042[ENTER]"));
    }

    // A reader floods the connection: the log takes the first lines of each second and
    // one line with the count and bytes of the rest (written when the connection ends),
    // not a line per packet.
    void receivedFloodLogIsBounded()
    {
        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost, 0));
        WindowFixture f("tcpflood");
        // Output is off, so the flood goes to the log and the box without being typed.
        writeTcpClientSettings(f, camera.serverPort(), false);
        FileLogger& log = FileLogger::instance();
        // One second that never ends: only the end of the connection writes the count.
        log.setClock([] { return std::chrono::system_clock::from_time_t(1725890585); });
        // The three marks below use up this allowance, so that the whole flood falls into the
        // count.
        log.setDataLinesPerSecond(3);
        // The log already holds other tests' lines, so the checks below start from its present
        // size.
        const qint64 start = QFileInfo("window.log").size();
        MainWindow* w = f.build();
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        for (int i = 0; i < 3; ++i) {
            peer->write(QByteArray("mark-") + QByteArray::number(i));
            QVERIFY(peer->waitForBytesWritten(5000));
            // Waiting for each mark keeps two of them from arriving as one message, which would
            // leave a line of the allowance free for the flood.
            QTRY_VERIFY(logText().contains(QStringLiteral("[INFO] Tcp read data: mark-%1").arg(i)));
        }
        const QByteArray chunk(64 * 1024, 'F');
        const int chunks = 256;  // 16 MiB
        for (int i = 0; i < chunks; ++i) {
            peer->write(chunk);
            // Each chunk is handed to the system before the next is written, so the 16 MiB do not
            // pile up in the peer's buffer.
            QVERIFY(peer->waitForBytesWritten(10000));
        }
        peer->disconnectFromHost();
        // Closing comes after the data already sent, so the lamp goes off once the whole flood has
        // been read. The long limit allows for that.
        QTRY_COMPARE_WITH_TIMEOUT(f.ui()->label_TCP->property("status").toInt(), 0, 30000);
        // The logger is shared by the whole program, so its clock and limit are put back for the
        // tests that follow.
        log.setClock({});
        log.setDataLinesPerSecond(FileLogger::DefaultDataLinesPerSecond);

        QFile file("window.log");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(start));
        const QString written = QString::fromUtf8(file.readAll());
        const QStringList data = written.split('\n').filter("[INFO] Tcp read data: ");
        // Three marks and one line with the count.
        QCOMPARE(data.size(), 4);
        const QRegularExpression count("\\[INFO\\] Tcp read data: (\\d+) more messages \\((\\d+) bytes\\) not logged one by "
                                       "one: at most 3 lines a second\\.$");
        const QRegularExpressionMatch m = count.match(data.last());
        QVERIFY2(m.hasMatch(), qPrintable(data.last()));
        // How many messages TCP makes of the chunks is open, so only a lower bound holds for them.
        // The bytes are exact: 65536 times 256 is 16777216.
        QVERIFY(m.captured(1).toLongLong() >= 1);
        QCOMPARE(m.captured(2).toLongLong(), qint64(chunk.size()) * chunks);
        QVERIFY2(written.size() < 8 * 1024, qPrintable(QString::number(written.size())));
        Q_UNUSED(w);
    }

    // The camera closes the connection: the window follows (lamp off, "Connect",
    // fields unlocked) without claiming that the user disconnected.
    void tcpClientCameraHangsUp()
    {
        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost, 0));
        WindowFixture f("tcphangup");
        writeTcpClientSettings(f, camera.serverPort(), true);
        MainWindow* w = f.build();
        QCOMPARE(w->windowTitle(), QStringLiteral("Virtual keyboard output tool"));
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        // The connect attempt is finished when the click returns, so lamp and fields can be
        // checked without waiting.
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 1);
        QVERIFY(!f.ui()->lineEdit_IP->isEnabled());
        QVERIFY(camera.waitForNewConnection(5000));
        QTcpSocket* peer = camera.nextPendingConnection();
        QTRY_VERIFY(boxText(f.ui()->textEdit_log).contains("This device is successfully connected to camera"));
        // Its last code just before it hangs up is still typed.
        peer->write("LAST-CODE\r");
        // The code must have left the peer before it disconnects, so that data and hang-up arrive
        // close together.
        QVERIFY(peer->waitForBytesWritten(5000));
        peer->disconnectFromHost();

        QTRY_COMPARE(f.ui()->label_TCP->property("status").toInt(), 0);
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Connect"));
        QVERIFY(f.ui()->lineEdit_IP->isEnabled());
        QVERIFY(f.ui()->comboBox_tcp->isEnabled());
        // The end of the connection must not throw away a code still waiting to be typed.
        QTRY_COMPARE(f.injector->rendered(), QStringLiteral("LAST-CODE[ENTER]"));
        QVERIFY(!w->tcpClient()->isConnected());
        const QString log = boxText(f.ui()->textEdit_log);
        QVERIFY(log.contains(QStringLiteral("This device is disconnected from camera 127.0.0.1:%1 !").arg(camera.serverPort())));
        // This message belongs to a disconnect made with the button; the camera's own hang-up has
        // the other text.
        QVERIFY2(!log.contains("Disconnected server successfully!"), qPrintable(log));
        f.applyProgramStyle();
        testsupport::saveScreen(w, "wendax_camera_hung_up");

        // Connecting again works.
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Disconnect"));
        QVERIFY(camera.waitForNewConnection(5000));
    }

    void tcpClientFailures_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("emptyPort");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nobody listening") << "127.0.0.1" << false << "Failed to connect to the server.";
        QTest::newRow("empty port") << "127.0.0.1" << true << "Enter an IP address or port number!";
        QTest::newRow("empty address") << "" << false << "Enter an IP address or port number!";
    }
    void tcpClientFailures()
    {
        QFETCH(QString, ip);
        QFETCH(bool, emptyPort);
        QFETCH(QString, expected);
        // A port that was free a moment ago: the probe gets it from the system and closes at the
        // end of the block, so a connect to it is refused.
        quint16 closedPort;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        WindowFixture f("tcpfail");
        MainWindow* w = f.build();
        // Keeps the test short should the attempt wait for an answer instead of being refused at
        // once.
        w->tcpClient()->setConnectTimeout(2000);
        f.ui()->lineEdit_IP->setText(ip);
        f.ui()->lineEdit_port->setText(emptyPort ? QString() : QString::number(closedPort));
        QTest::mouseClick(f.ui()->openTcpBtn, Qt::LeftButton);
        QVERIFY(boxText(f.ui()->textEdit_log).contains(expected));
        // A failed attempt must not run through the messages of a disconnect, as there was no
        // connection to end.
        QVERIFY(!boxText(f.ui()->textEdit_log).contains("Disconnected server successfully!"));
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Connect"));
        QCOMPARE(f.ui()->label_TCP->property("status").toInt(), 0);
        // The timer was running after the build; trying to connect by hand ends the automatic
        // start even when the attempt fails.
        QVERIFY(!w->reopenTimer()->isActive());
        // The two rows with an empty field are turned down before any attempt, so the log line is
        // expected just for the row that tries to connect.
        if (!ip.isEmpty() && !emptyPort)
            QVERIFY(logText().contains(QStringLiteral("[INFO] open TCP client failed, ip: 127.0.0.1, port: %1.").arg(closedPort)));
    }

    void savedTcpWithEmptyPortStopsTimer()
    {
        WindowFixture f("tcpempty");
        // TcpPort is missing, so the port field is empty. Another tick could not do better, which
        // is why this case stops the timer.
        f.writeSettings("[General]\nBaudRate=9600\nTcpClientIP=127.0.0.1\nOutputType=TCP\n");
        MainWindow* w = f.build();
        w->timeoutStartFunctionSlot();
        QVERIFY(boxText(f.ui()->textEdit_log).contains("Enter an IP address or port number!"));
        QVERIFY(!w->reopenTimer()->isActive());
    }

    // ---- received-text box

    void receivedBoxLimit_data()
    {
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<int>("remaining");
        // The box holds at most 20000 characters; text that would pass that starts it
        // again, so the newest text is always shown.
        QTest::newRow("20000 stay") << QList<int>{20000} << 20000;
        // A single piece above the limit is cut to its newest 20000 characters.
        QTest::newRow("20001 in one piece") << QList<int>{20001} << 20000;
        // 19999 and 2 make 20001, so the box starts again and holds just the 2 new characters, not
        // the last 20000 of both.
        QTest::newRow("20001 in two pieces") << QList<int>{19999, 2} << 2;
        QTest::newRow("then new text") << QList<int>{20001, 5} << 5;
        // The first three add up to exactly 20000 and stay; the fourth would pass the limit and is
        // left alone in the box.
        QTest::newRow("small pieces") << QList<int>{15000, 4000, 1000, 1} << 1;
    }
    void receivedBoxLimit()
    {
        QFETCH(QList<int>, pieces);
        QFETCH(int, remaining);
        WindowFixture f("limit");
        MainWindow* w = f.build();
        int i = 0;
        for (int n : pieces) {
            // Each piece its own letter, shown before the next comes.
            const QByteArray piece(n, char('a' + i++));
            w->onReceiveData(piece.constData(), n);
            QTRY_VERIFY(!w->showQueued());
        }
        const QString box = boxText(f.ui()->textEdit);
        QCOMPARE(box.size(), remaining);
        // After the loop i is one past the last piece, so 'a' + i - 1 is that piece's letter. In
        // all rows the box ends up with text from the last piece.
        QCOMPARE(box, QString(remaining, QChar('a' + i - 1)).right(remaining));
    }

    // Pieces that come faster than the window shows them go to the box in one call;
    // past the box's bound only the newest are kept, the rest counted.
    void receivedPiecesAreShownTogether()
    {
        WindowFixture f("together");
        MainWindow* w = f.build();
        QString all;
        for (int i = 0; i < 300; ++i) {
            // The number in front makes each piece different, so one lost or out of order would
            // show. The 300 pieces make 10 times 99, 90 times 100 and 200 times 101 characters,
            // 30190 in all, more than the box takes.
            const QByteArray piece = QByteArray::number(i) + ";" + QByteArray(97, char('a' + i % 26));
            all += QString::fromLatin1(piece);
            w->onReceiveData(piece.constData(), piece.size());
            // The loop never returns to the event loop, so nothing is shown meanwhile and the
            // waiting text must keep to the bound by itself.
            QVERIFY(w->pendingShownSize() <= MainWindow::MaxShownCharacters);
        }
        // A showing is still queued after 300 pieces; once it has run, the box holds the newest
        // characters of them all.
        QVERIFY(w->showQueued());
        QTRY_VERIFY(!w->showQueued());
        QCOMPARE(boxText(f.ui()->textEdit), all.right(MainWindow::MaxShownCharacters));
    }

    void receivedTextEndsAtZeroByte()
    {
        WindowFixture f("zero");
        MainWindow* w = f.build();
        // The explicit length keeps the bytes behind the zero in the array. They are handed over,
        // but the box takes the text up to the zero.
        const QByteArray bytes("ab\0cd", 5);
        w->onReceiveData(bytes.constData(), bytes.size());
        QTRY_COMPARE(boxText(f.ui()->textEdit), QStringLiteral("ab"));
    }

    // ---- language

    void languageAtStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("no file") << QString() << 2;
        // The file's numbers are not the window's own: 0 and 1 both give language 1, English, and
        // 2 gives Japanese, as does a missing file.
        QTest::newRow("Chinese in Tavrin") << "[language]\nlang=0\n" << 1;
        QTest::newRow("English") << "[language]\nlang=1\n" << 1;
        QTest::newRow("Japanese") << "[language]\nlang=2\n" << 2;
    }
    void languageAtStart()
    {
        QFETCH(QString, file);
        QFETCH(int, language);
        WindowFixture f("language");
        copyLanguageFiles(f.folder);
        if (!file.isEmpty()) {
            // Opening a file for writing does not create its folder.
            QDir().mkpath(f.folder + "/Conf");
            QFile conf(f.folder + "/Conf/language.ini");
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write(file.toUtf8());
        }
        MainWindow* w = f.build();
        QCOMPARE(w->language(), language);
        // The box counts from 0 and the language from 1, so language 2 is entry 1.
        QCOMPARE(f.ui()->languageBox->currentIndex(), language == 2 ? 1 : 0);
        QCOMPARE(f.ui()->openBtn->text(),
                 language == 2 ? QStringLiteral("シリアルポートを開く") : QStringLiteral("Open serial port"));
        QCOMPARE(f.ui()->checkBox_output->text(),
                 language == 2 ? QStringLiteral("キーボード出力") : QStringLiteral("Analog output"));
        QCOMPARE(w->toolBar()->title(),
                 language == 2 ? QStringLiteral("仮想キーボード出力ツール") : QStringLiteral("Virtual keyboard output tool"));
        QSettings roaming(w->roamingLanguagePath(), QSettings::IniFormat);
        // The language found at the start is also written to the roaming file, without any choice
        // by the user.
        QCOMPARE(roaming.value("language/lang").toInt(), language);
        f.ui()->languageBox->setCurrentIndex(0); // back to English for the next test
    }

    // In every language the speed box is wide enough for its longest text (120 at least).
    void speedBoxShowsItsTextsWhole()
    {
        WindowFixture f("speedbox");
        copyLanguageFiles(f.folder);
        MainWindow* w = f.build();
        // The padding and the arrow width come from the program's style, so measuring without it
        // would say nothing about the real window.
        f.applyProgramStyle();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QComboBox* box = f.ui()->comboBox_speed;
        for (int index = 0; index < f.ui()->languageBox->count(); ++index) {
            f.ui()->languageBox->setCurrentIndex(index);
            // New texts change the size hints; the layout has to run before the box is measured.
            QCoreApplication::processEvents();
            int longest = 0;
            for (int i = 0; i < box->count(); ++i)
                longest = qMax(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
            // The room the style leaves for the text, between the padding and the arrow.
            QStyleOptionComboBox option;
            // The option carries the widget's size, font and state. The frame flag is set by hand
            // because initFrom knows nothing of what is special to a combo box.
            option.initFrom(box);
            option.frame = true;
            const int room =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
            QVERIFY2(room >= longest, qPrintable(QString("language %1: %2 for %3").arg(index).arg(room).arg(longest)));
            QVERIFY(box->width() >= 120);
        }
        f.ui()->languageBox->setCurrentIndex(0);
    }

    void languageChangeKeepsChoices()
    {
        WindowFixture f("languagechange");
        copyLanguageFiles(f.folder);
        MainWindow* w = f.build();
        QCOMPARE(w->language(), 2);
        f.ui()->comboBox_tcp->setCurrentIndex(2);
        f.ui()->comboBox_speed->setCurrentIndex(4);
        // Set after the protocol, because changing the protocol fills in an address itself. If the
        // refill for the new language ran that slot, this text would be replaced.
        f.ui()->lineEdit_IP->setText("127.0.0.3");
        f.ui()->languageBox->setCurrentIndex(0);
        QCOMPARE(w->language(), 1);
        // "UDP" reads the same in both languages, while entry 0 is translated; together they show
        // that the list was refilled and the choice kept.
        QCOMPARE(f.ui()->comboBox_tcp->currentText(), QStringLiteral("UDP"));
        QCOMPARE(f.ui()->comboBox_tcp->itemText(0), QStringLiteral("TCP Client"));
        QCOMPARE(f.ui()->comboBox_speed->currentIndex(), 4);
        QCOMPARE(f.ui()->comboBox_speed->currentText(), QStringLiteral("Speed 5(1000/s)"));
        QCOMPARE(f.ui()->lineEdit_IP->text(), QStringLiteral("127.0.0.3")); // the refill runs no slot
        QCOMPARE(f.ui()->openTcpBtn->text(), QStringLiteral("Open"));
        QSettings roaming(w->roamingLanguagePath(), QSettings::IniFormat);
        QCOMPARE(roaming.value("language/lang").toInt(), 1);
        f.ui()->languageBox->setCurrentIndex(1);
        QCOMPARE(f.ui()->comboBox_tcp->itemText(0), QStringLiteral("TCPクライアント"));
        QCOMPARE(f.ui()->comboBox_tcp->currentText(), QStringLiteral("UDP"));
        f.ui()->languageBox->setCurrentIndex(0);
    }

    // ---- autostart

    void execArgumentQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/wendax/Wendax" << "\"/opt/wendax/Wendax\"";
        QTest::newRow("space") << "/opt/my tools/Wendax" << "\"/opt/my tools/Wendax\"";
        // Two layers of escaping apply in a desktop entry. Quoting puts a backslash before the
        // quote and the dollar sign, and the string value then doubles that backslash, so two
        // stand before each.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/Wendax" << "\"/opt/a\\\\\"b\\\\$c/Wendax\"";
        // One backslash becomes two by quoting and four by the string escape; the eight in this
        // literal are those four.
        QTest::newRow("backslash") << "/opt/a\\b/Wendax" << "\"/opt/a\\\\\\\\b/Wendax\"";
        // A single percent sign would start a field code in an Exec line, so it is doubled.
        QTest::newRow("percent") << "/opt/100%/Wendax" << "\"/opt/100%%/Wendax\"";
    }
    void execArgumentQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(wendax::execArgument(path), exec);
    }

    void autostartEntry()
    {
        const QString name = QCoreApplication::applicationName();
        const QString entry = wendax::autostartEntryPath(name);
        // Checked before the remove below, so that an entry outside the test's own folder is never
        // deleted.
        QVERIFY(entry.startsWith(QDir::currentPath() + "/config/autostart/"));
        QFile::remove(entry);
        const QString expected = wendax::execArgument(QCoreApplication::applicationFilePath());

        WindowFixture f("autostart");
        MainWindow* w = f.build();
        QVERIFY(!f.ui()->checkBox_autoApp->isChecked());
        QVERIFY(!w->isAutoStart());
        f.ui()->checkBox_autoApp->setChecked(true); // created
        QVERIFY(w->isAutoStart());
        QCOMPARE(wendax::autostartExec(name), expected);
        const QDateTime written = QFileInfo(entry).lastModified();

        // An entry for another path (the program was moved) is rewritten at the next start.
        QVERIFY(wendax::writeAutostartEntry(name, "/elsewhere/Wendax"));
        QCOMPARE(wendax::autostartExec(name), QStringLiteral("\"/elsewhere/Wendax\""));
        // The old window is removed first; building the new one is what compares the entry with
        // the present path and rewrites it.
        f.window.reset();
        w = f.build();
        QVERIFY(f.ui()->checkBox_autoApp->isChecked());
        QCOMPARE(wendax::autostartExec(name), expected);
        QVERIFY(written.isValid());

        // Clearing the box deletes the file itself instead of leaving a disabled entry.
        f.ui()->checkBox_autoApp->setChecked(false); // removed
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!w->isAutoStart());
    }

    // ---- frameless window and title bar

    void borderRegions_data()
    {
        QTest::addColumn<QPoint>("offset"); // from the window's top-left pixel; negative counts from the far edge
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor");
        QTest::newRow("left edge") << QPoint(0, 300) << int(MainWindowBase::Left) << int(Qt::SizeHorCursor);
        // The border is three pixels wide: offsets 0 to 2 belong to it and 3 is inside. A point
        // inside two borders at once is a corner.
        QTest::newRow("left band end") << QPoint(2, 300) << int(MainWindowBase::Left) << int(Qt::SizeHorCursor);
        QTest::newRow("inside") << QPoint(3, 300) << int(MainWindowBase::None) << int(Qt::ArrowCursor);
        QTest::newRow("right edge") << QPoint(-1, 300) << int(MainWindowBase::Right) << int(Qt::SizeHorCursor);
        QTest::newRow("top") << QPoint(400, 1) << int(MainWindowBase::Top) << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QPoint(400, -3) << int(MainWindowBase::Bottom) << int(Qt::SizeVerCursor);
        QTest::newRow("top-left") << QPoint(1, 2) << int(MainWindowBase::TopLeft) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-right") << QPoint(-1, -1) << int(MainWindowBase::BottomRight) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-left") << QPoint(0, -2) << int(MainWindowBase::BottomLeft) << int(Qt::SizeBDiagCursor);
        QTest::newRow("top-right") << QPoint(-3, 0) << int(MainWindowBase::TopRight) << int(Qt::SizeBDiagCursor);
    }
    void borderRegions()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, region);
        QFETCH(int, cursor);
        WindowFixture f("regions");
        MainWindow* w = f.build();
        // A fixed size keeps the offsets 300 and 400 well away from the corners.
        w->resize(858, 677);
        const QPoint tl = w->mapToGlobal(QPoint(0, 0));
        const QPoint br = w->mapToGlobal(QPoint(w->width() - 1, w->height() - 1));
        // A negative offset counts back from the last pixel: at a width of 858, -1 gives x 857 and
        // -3 gives 855. Adding 1 makes -1 the last pixel itself.
        const QPoint p(offset.x() >= 0 ? tl.x() + offset.x() : br.x() + offset.x() + 1,
                       offset.y() >= 0 ? tl.y() + offset.y() : br.y() + offset.y() + 1);
        QCOMPARE(int(w->hitTest(p)), region);
        // hitTest also sets the cursor shape, so this check has to follow the call above.
        QCOMPARE(int(w->cursor().shape()), cursor);
    }

    void titleBarMaximise()
    {
        WindowFixture f("titlebar");
        MainWindow* w = f.build();
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ToolBar* bar = w->toolBar();
        QCOMPARE(bar->height(), 48);
        auto* maxBtn = bar->findChild<QToolButton*>("maxBtn");
        // The point lies in a free part of the 48 pixel high bar, so the double click reaches the
        // bar and not one of its buttons.
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QTRY_VERIFY(w->isMaximized());
        QCOMPARE(maxBtn->property("maxNormal").toBool(), true);
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(maxBtn->property("maxNormal").toBool(), false);

        // Maximised from the tray menu: the bar's own flag stays clear.
        w->setMaximized();
        QTRY_VERIFY(w->isMaximized());
        // The button goes by the bar's flag, not by the window's state. The first click therefore
        // sets the flag and leaves the window maximised; the second one restores it.
        QTest::mouseClick(maxBtn, Qt::LeftButton);
        QVERIFY(w->isMaximized());
        QCOMPARE(maxBtn->property("maxNormal").toBool(), true);
        QTest::mouseClick(maxBtn, Qt::LeftButton);
        QTRY_VERIFY(!w->isMaximized());
    }

    void dragTitleBarAndBorder()
    {
        WindowFixture f("drag");
        MainWindow* w = f.build();
        w->setGeometry(100, 100, 858, 677);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ToolBar* bar = w->toolBar();
        // Sends the event straight to the widget, with no real pointer involved. A move names no
        // button of its own and gives the held ones in buttons. The global point is worked out at
        // each call, so local points count from where the window is by then.
        auto send = [](QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
            QMouseEvent e(type, local, target->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };

        // Title bar: the window follows the cursor.
        const QPoint start = w->pos();
        send(bar, QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton);
        send(bar, QEvent::MouseMove, QPoint(250, 50), Qt::LeftButton);
        // From (200, 20) to (250, 50) is a shift of 50 and 30. The check waits because the move
        // may be carried out later.
        QTRY_COMPARE(w->pos(), start + QPoint(50, 30));
        send(bar, QEvent::MouseButtonRelease, QPoint(250, 50), Qt::NoButton);
        send(bar, QEvent::MouseMove, QPoint(300, 60), Qt::NoButton); // no button: no move
        QCOMPARE(w->pos(), start + QPoint(50, 30));

        // Left border: the edge follows until the width would reach the minimum.
        const QRect before = w->geometry();
        send(w, QEvent::MouseButtonPress, QPoint(1, 300), Qt::LeftButton);
        QCOMPARE(w->region(), MainWindowBase::Left);
        send(w, QEvent::MouseMove, QPoint(41, 300), Qt::LeftButton);
        // The edge goes to the cursor itself: the press at x 1 is not subtracted, so a move to 41
        // shifts it by 41 and not by 40. The right edge stays.
        QTRY_COMPARE(w->geometry().left(), before.left() + 41);
        QCOMPARE(w->geometry().right(), before.right());
        // Ten pixels further than the minimum width allows: the result would be the minimum less
        // 10, so the move is ignored as a whole and not cut to the minimum.
        const int farRight = w->width() - w->minimumWidth() + 10;
        send(w, QEvent::MouseMove, QPoint(farRight, 300), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(w->geometry().left(), before.left() + 41);
        send(w, QEvent::MouseButtonRelease, QPoint(farRight, 300), Qt::NoButton);
        // The release forgets the border that was taken, so later moves do not resize the window.
        QCOMPARE(w->region(), MainWindowBase::None);
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    }

    void quitSavesSettings()
    {
        WindowFixture f("quit");
        MainWindow* w = f.build();
        w->show();
        f.ui()->lineEdit_port->setText("5555");
        w->closeSlot();
        // Read through a fresh QSettings on the file. The test never saves by itself, so the port
        // can only have been written by closeSlot.
        QSettings s(w->settingsPath(), QSettings::IniFormat);
        QCOMPARE(s.value("TcpPort").toString(), QStringLiteral("5555"));
    }
};

// Widgets, styles and the tray check need a full QApplication.
QTEST_MAIN(TestWindow)
#include "tst_wendax_window.moc"
