/*
 * Receives bytes from a serial port, a TCP connection or UDP, shows and logs them as text and
 * hands the raw bytes to an engine that types them as key events. Each receiver ends in the same
 * three steps: queueShown(), pushForTyping() and the logger's writeData(). Settings travel from
 * the ini file through members to the form at construction, and back when a connection button is
 * used or the window closes. The "status" property of the two lamp labels holds the connection
 * state. TCP data can arrive on a network thread, so m_showMutex guards the waiting text and
 * widgets are left to the window's thread.
 */
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AutoStart.h"
#include "DataThread.h"
#include "FileLogger.h"
#include "NetTCPServer.h"
#include "NetTcpClient.h"
#include "NetUDPClient.h"
#include "StartUp.h"
#include "ToolBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QListView>
#include <QMenu>
#include <QMetaEnum>
#include <QSerialPortInfo>
#include <QSettings>

#include "IniEdit.h"
#include <QStandardPaths>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QTranslator>

namespace {

// Saved as "OutputType" and compared again at the next start. With another spelling here, a file
// that says "Serial" would be taken for a network configuration by timeoutStartFunctionSlot().
const char ModeSerial[] = "Serial";
// Largest style sheet applied.
constexpr qint64 kMaxStyleSheetBytes = 1 << 20;
// Stands for each network kind, UDP included; which of the three it was is kept apart, in
// "TcpType".
const char ModeTcp[] = "TCP";

void logInfo(const QString& text)
{
    FileLogger::instance().info(text.toStdString());
}

// Keys of "SerialPortInfo.ini" are matched without regard to case.
QVariant iniValue(const QSettings& settings, const QString& key, const QVariant& fallback)
{
    // The exact spelling wins. Only without it are the top-level keys searched, so "TrayEnable"
    // also finds the "trayEnable" that saveSerialPortInfo() writes.
    if (settings.contains(key))
        return settings.value(key);
    const QStringList keys = settings.childKeys();
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return settings.value(k);
    return fallback;
}

// Writes the key in this spelling and drops entries that differ from it only in case.
void setIniValue(tavrin::IniEdit& settings, const QString& key, const QString& value)
{
    // Other spellings go first. If "trayenable" stayed beside "trayEnable", a read for
    // "TrayEnable" would match neither exactly and take whichever childKeys() lists first, perhaps
    // the stale one.
    settings.removeOtherSpellings(QString(), key);
    settings.setValue(QString(), key, value);
}

void setIniValue(tavrin::IniEdit& settings, const QString& key, int value)
{
    settings.removeOtherSpellings(QString(), key);
    settings.setValue(QString(), key, value);
}

// Used when the options bring no port lister of their own. The list is a snapshot of the call, so
// a device plugged in later shows up only after another refreshSerialPortList().
QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append({info.portName(), info.description(), info.manufacturer()});
    return ports;
}

// Received bytes as text: UTF-8 up to the first zero byte.
QString decodeReceived(const char* data, int length)
{
    // The bytes 'A', 'B', 0, 'C' give n = 2 and the text "AB"; without a zero byte n is the whole
    // length. This cuts only what is shown and logged: typing gets the raw bytes, and the byte
    // counts use the full length.
    const void* zero = memchr(data, 0, size_t(length));
    const int n = zero ? int(static_cast<const char*>(zero) - data) : length;
    return QString::fromUtf8(data, n);
}

// One object for the whole run, so that loadLanguage() removes the very translator it installed
// before. The application object becomes its parent and must exist before the first call.
QTranslator* japaneseTranslator()
{
    static QTranslator* t = new QTranslator(qApp);
    return t;
}

QTranslator* englishTranslator()
{
    static QTranslator* t = new QTranslator(qApp);
    return t;
}

} // namespace

// Has to stay outside any namespace: Q_INIT_RESOURCE declares a function of the global namespace
// and would not link from within one.
void wendaxInitResources()
{
    Q_INIT_RESOURCE(wendax);
}

// The callback given to all three receivers, with the window as `user`. It calls the window
// directly on the receiver's thread, without a queued signal, so what it calls must cope with a
// thread other than the window's. If `user` is null or no MainWindow, the cast gives null and the
// data is ignored.
int receiveDataCallback(const char* data, int length, QObject* user)
{
    if (auto* window = qobject_cast<MainWindow*>(user))
        window->onReceiveData(data, length);
    return 0;
}

// The order of the steps matters. The controls are connected before the settings reach the form,
// because the slots derive m_output and other members from the widgets. The settings are read
// before the language, because retranslate() selects the saved protocol and speed again. The
// engine comes last, so slots that run during construction have to check m_engine for null.
MainWindow::MainWindow(QWidget* parent, bool externalStart, const MainWindowOptions& options)
    : MainWindowBase(parent), ui(new Ui::MainWindowClass), m_options(options), m_externalStart(externalStart)
{
    wendaxInitResources();
    m_programFolder = m_options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.programFolder;
    m_dataFolder = m_options.dataFolder.isEmpty() ? wendax::dataFolder(m_programFolder) : m_options.dataFolder;
    if (!m_options.listPorts)
        m_options.listPorts = systemSerialPorts;

    ui->setupUi(this);
    initControls();
    connectControls();

    // Has no parent, so the destructor deletes it.
    m_serial = new QSerialPort();
    // Bytes the port holds between two reads; past it the line waits in the system's buffer.
    m_serial->setReadBufferSize(64 * 1024);
    connect(m_serial, &QSerialPort::errorOccurred, this, &MainWindow::seriaPportError);
    connect(m_serial, &QSerialPort::readyRead, this, &MainWindow::readSerialPort);

    m_tcpServer = new NetTCPServer(this);
    m_tcpClient = new NetTcpClient(this);
    m_udpClient = new NetUDPClient(this);
    m_tcpServer->setCallback(receiveDataCallback, this);
    m_tcpClient->setCallback(receiveDataCallback, this);
    m_udpClient->setCallback(receiveDataCallback, this);
    connect(m_tcpServer, &NetTCPServer::sendMsgSig, this, &MainWindow::printTip, Qt::UniqueConnection);
    connect(m_tcpClient, &NetTcpClient::sendMsgSig, this, &MainWindow::printTip, Qt::UniqueConnection);
    // Queued, so the slot runs from the window's event loop and not inside the client's own
    // signal. By then the state may have changed, which is why the slot checks it again.
    connect(m_tcpClient, &NetTcpClient::connectionLost, this, &MainWindow::onTcpClientConnectionLost,
            Qt::QueuedConnection);
    connect(m_udpClient, &NetUDPClient::sigSendMsg, this, &MainWindow::printTip, Qt::UniqueConnection);

    readSerialPortInfo();
    applySettingsToForm();
    loadStyleSheet();
    readLanguage();

    // Works as a single shot: timeoutSlot() stops it at its first tick.
    m_startTimer = new QTimer(this);
    m_startTimer->setInterval(m_options.startDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &MainWindow::timeoutSlot);
    m_startTimer->start();
    // Keeps ticking until a slot stops it: after a serial port opened, after one network attempt,
    // at a click on an open button, or when no saved configuration exists.
    m_reopenTimer = new QTimer(this);
    m_reopenTimer->setInterval(m_options.reopenIntervalMs);
    connect(m_reopenTimer, &QTimer::timeout, this, &MainWindow::timeoutStartFunctionSlot);
    m_reopenTimer->start();
    // Not started here: setLampStatus() runs it only while a connection is open.
    m_logCountTimer = new QTimer(this);
    m_logCountTimer->setInterval(m_options.logCountIntervalMs);
    connect(m_logCountTimer, &QTimer::timeout, this, [this] {
        FileLogger::instance().flushCounts();
        reportDroppedBytes();
    });

    // If the options bring just an injector or just a clock, the other one is filled in with the
    // system's. If they bring neither, the engine's constructor without them is used.
    m_engine = m_options.injector || m_options.clock
        ? new DataThread(m_options.injector ? m_options.injector : wendax::createSystemKeyInjector(),
                         m_options.clock ? m_options.clock : std::make_shared<wendax::SystemEngineClock>(), this)
        : new DataThread(this);
}

MainWindow::~MainWindow()
{
    // Typing is aborted before the receivers go, since a network thread may be waiting for room in
    // the typing queue and could not end while it waits.
    if (m_engine)
        m_engine->abortOutput();
    if (m_serial->isOpen())
        m_serial->close();
    // The two TCP objects are children of the window; deleting them here takes them off its child
    // list, so they are not deleted twice. The form goes last, because closing the port can still
    // report an error to seriaPportError(), which reads a lamp.
    delete m_serial;
    delete m_tcpServer;
    delete m_tcpClient;
    delete ui;
}

QString MainWindow::programFile(const QString& relative) const
{
    return m_programFolder + QLatin1Char('/') + relative;
}

QString MainWindow::settingsPath() const
{
    return m_dataFolder + QStringLiteral("/SerialPortInfo.ini");
}

// Until the first save the copy in the program folder supplies the values. Saves go to
// settingsPath() alone, and from then on that file is the one read.
QString MainWindow::settingsToRead() const
{
    const QString written = settingsPath();
    return QFileInfo::exists(written) ? written : programFile(QStringLiteral("SerialPortInfo.ini"));
}

// Where saveLanguage() writes; readLanguage() asks tavrinLanguageFile() for the path it reads.
QString MainWindow::roamingLanguagePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QCoreApplication::applicationName() + QStringLiteral("/language.ini");
}

void MainWindow::initControls()
{
    // If the central layout is no box layout, the bar stays a child of the window but is placed in
    // no layout.
    m_toolBar = new ToolBar(this);
    m_toolBar->setFixedHeight(48);
    m_toolBar->setTitle(tr("Virtual keyboard output tool"));
    if (auto* layout = qobject_cast<QBoxLayout*>(ui->centralWidget->layout()))
        layout->insertWidget(0, m_toolBar);

    // The positions carry meaning: onLanguageBoxChanged() takes index 0 for English, and
    // openSerialPort() uses the parity and data bit positions as table indexes. Reorder these
    // lists only together with that code.
    ui->languageBox->addItems({QStringLiteral("English"), QStringLiteral("日本語")});
    ui->comboBox_baudRate->addItems({"9600", "38400", "57600", "115200"});
    ui->comboBox_parity->addItems({"NONE", "ODD", "EVEN"});
    ui->comboBox_dataBit->addItems({"8", "7"});
    ui->comboBox_stopBit->addItems({"1", "2"});
    fillProtocolBox();
    fillSpeedBox();
    for (QComboBox* box : {ui->languageBox, ui->comboBox_baudRate, ui->comboBox_parity, ui->comboBox_dataBit,
                           ui->comboBox_stopBit})
        box->setView(new QListView(box));

    // This property is the connection state itself, 0 for closed and 1 for open; connectionOpen(),
    // retranslate() and the error slot decide by it.
    ui->label_serial->setProperty("status", 0);
    ui->label_TCP->setProperty("status", 0);
    ui->textEdit->setReadOnly(true);
    ui->textEdit_log->setReadOnly(true);
    // Past these counts the oldest lines are dropped from the top. Received data without line
    // breaks is one single block, so showCallbackData() bounds the characters as well.
    ui->textEdit->document()->setMaximumBlockCount(500);
    ui->textEdit_log->document()->setMaximumBlockCount(2000);
}

// The position is the protocol number used throughout and saved as "TcpType": 0 TCP client, 1 TCP
// server, 2 UDP. Clearing and filling emit index changes, so once the slots are connected the
// caller has to block the box's signals.
void MainWindow::fillProtocolBox()
{
    ui->comboBox_tcp->clear();
    ui->comboBox_tcp->addItems({tr("TCP Client"), tr("TCP Server"), QStringLiteral("UDP")});
    ui->comboBox_tcp->setView(new QListView(ui->comboBox_tcp));
}

// The position, 0 to 4, is what the engine's setSpeed() gets and what "OutputSpeed" stores. As
// with the protocol box, a refill needs the signals blocked.
void MainWindow::fillSpeedBox()
{
    ui->comboBox_speed->clear();
    ui->comboBox_speed->addItems({tr("Speed 1(200/s)"), tr("Speed 2(250/s)"), tr("Speed 3(330/s)"),
                                  tr("Speed 4(500/s)"), tr("Speed 5(1000/s)")});
    ui->comboBox_speed->setView(new QListView(ui->comboBox_speed));
    // 120 wide at least, wider where a language's texts need it (with room for the padding
    // and the arrow): never cut.
    int longest = 0;
    for (int i = 0; i < ui->comboBox_speed->count(); ++i)
        longest = qMax(longest, ui->comboBox_speed->fontMetrics().horizontalAdvance(ui->comboBox_speed->itemText(i)));
    // Lifts an earlier maximum so that it cannot cap the width set next. A longest text of 70
    // pixels gives max(120, 110) = 120; one of 100 pixels gives 140.
    ui->comboBox_speed->setMaximumWidth(QWIDGETSIZE_MAX);
    ui->comboBox_speed->setMinimumWidth(qMax(120, longest + 40));
    ui->comboBox_speed->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// The two open buttons are absent because setupUi() connects on_openBtn_clicked() and
// on_openTcpBtn_clicked() by their names. Renaming either the button or the slot would silently
// cut that link.
void MainWindow::connectControls()
{
    connect(ui->checkBox_output, &QCheckBox::stateChanged, this, &MainWindow::onStateChanged);
    connect(ui->checkBox_minimize, &QCheckBox::stateChanged, this, &MainWindow::onTrayEnableChanged);
    connect(ui->checkBox_autoApp, &QCheckBox::stateChanged, this, &MainWindow::onAppAutoStartChanged);
    connect(ui->comboBox_tcp, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onTcpTypeComboBoxChanged);
    connect(ui->comboBox_speed, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onOutputComBoxChanged);
    connect(ui->btnClearData, &QPushButton::pressed, this, &MainWindow::onClearData);
    connect(ui->languageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onLanguageBoxChanged);
}

void MainWindow::readSerialPortInfo()
{
    // A file larger than settings files are is not read: the defaults apply and
    // the file is kept (the saves below refuse it too).
    const QString path = settingsToRead();
    const qint64 size = tavrin::fileSize(path);
    const bool readable = size <= tavrin::kMaxIniFileBytes;
    if (!readable)
        FileLogger::instance().error(QStringLiteral("[ERROR] %1 is %2, more than the %3 a settings file may have: "
                                                    "not read, the defaults apply")
                                         .arg(path, tavrin::byteSizeText(size),
                                              tavrin::byteSizeText(tavrin::kMaxIniFileBytes))
                                         .toStdString());
    QSettings settings(readable ? path : QString(), QSettings::IniFormat);
    m_serialName = iniValue(settings, "SerialName", QString()).toString();
    m_baudRate = iniValue(settings, "BaudRate", QString()).toString();
    m_parity = iniValue(settings, "CheckBit", QString()).toString();
    m_dataBit = iniValue(settings, "DataBit", QString()).toString();
    m_stopBit = iniValue(settings, "StopBit", QString()).toString();
    m_protocol = iniValue(settings, "TcpType", 0).toInt();
    // Out of range values become 0, because the number is used directly as a box index and chooses
    // the receiver that closeEvent() closes.
    if (m_protocol < 0 || m_protocol > 2)
        m_protocol = 0;
    m_clientIp = iniValue(settings, "TcpClientIP", QString()).toString();
    m_port = iniValue(settings, "TcpPort", QString()).toString();
    m_mode = iniValue(settings, "OutputType", QString()).toString();
    m_speed = iniValue(settings, "OutputSpeed", 0).toInt();
    if (m_speed < 0 || m_speed > 4)
        m_speed = 0;
    // 1 means on and -1 means off. A 0, which toInt() also gives for text that is no number,
    // counts as "never chosen" and becomes on. That is why the slots store -1 for off and not 0.
    // The tray value follows the same rule.
    m_keyOutput = iniValue(settings, "KeyOutput", 1).toInt();
    if (m_keyOutput == 0)
        m_keyOutput = 1;
    m_trayValue = iniValue(settings, "TrayEnable", 1).toInt();
    if (m_trayValue == 0)
        m_trayValue = 1;
    // A save writes the baud rate from a box that always offers one, so an empty value means that
    // nothing was saved yet. Without a saved configuration the window neither minimises itself nor
    // opens a connection at start.
    m_savedConfiguration = !m_baudRate.isEmpty();
    logInfo(QStringLiteral("[INFO] Read serial port info, SerialName: %1, BaudRate: %2, CheckBit: %3, DataBit: %4, "
                           "StopBit: %5.")
                .arg(m_serialName, m_baudRate, m_parity, m_dataBit, m_stopBit));
}

// Takes the form's values into the members first and then writes them. It also runs after a failed
// attempt to open, so the values that were tried are kept too.
void MainWindow::saveSerialPortInfo()
{
    m_serialName = ui->comboBox_serial->currentText();
    m_baudRate = ui->comboBox_baudRate->currentText();
    m_parity = ui->comboBox_parity->currentText();
    m_dataBit = ui->comboBox_dataBit->currentText();
    m_stopBit = ui->comboBox_stopBit->currentText();
    m_protocol = ui->comboBox_tcp->currentIndex();
    m_port = ui->lineEdit_port->text();
    m_speed = ui->comboBox_speed->currentIndex();
    // Only for the TCP client does the field hold the address the user typed. For the server and
    // UDP it shows this machine's own address, which would overwrite the remembered one.
    if (m_protocol == 0)
        m_clientIp = ui->lineEdit_IP->text();

    tavrin::IniEdit settings(false);
    QString error;
    // The keys of the file it replaces (the program folder's copy the first time) stay.
    if (settings.load(settingsToRead(), &error)) {
        setIniValue(settings, QStringLiteral("SerialName"), m_serialName);
        setIniValue(settings, QStringLiteral("BaudRate"), m_baudRate);
        setIniValue(settings, QStringLiteral("CheckBit"), m_parity);
        setIniValue(settings, QStringLiteral("DataBit"), m_dataBit);
        setIniValue(settings, QStringLiteral("StopBit"), m_stopBit);
        setIniValue(settings, QStringLiteral("TcpType"), m_protocol);
        setIniValue(settings, QStringLiteral("TcpClientIP"), m_clientIp);
        setIniValue(settings, QStringLiteral("TcpPort"), m_port);
        setIniValue(settings, QStringLiteral("OutputType"), m_mode);
        setIniValue(settings, QStringLiteral("OutputSpeed"), m_speed);
        setIniValue(settings, QStringLiteral("KeyOutput"), m_keyOutput);
        setIniValue(settings, QStringLiteral("trayEnable"), m_trayValue);
    }
    // The old file stays whole when the new one cannot be written.
    QDir().mkpath(m_dataFolder);
    // A failed load leaves its text in `error`, so save() is not even called. Otherwise the file
    // would be replaced by one that lacks the keys that could not be read.
    if (!error.isEmpty() || !settings.save(settingsPath(), &error)) {
        FileLogger::instance().error(
            QStringLiteral("[ERROR] settings not saved, the previous file is kept: %1").arg(error).toStdString());
        ui->textEdit_log->append(tr("The settings could not be saved: %1").arg(error));
    }
    logInfo(QStringLiteral("[INFO] Save serial port info, SerialName: %1, BaudRate: %2, CheckBit: %3, DataBit: %4, "
                           "StopBit: %5, TcpType: %6, TcpClientIP: %7, TcpPort: %8.")
                .arg(m_serialName, m_baudRate, m_parity, m_dataBit, m_stopBit, QString::number(m_protocol),
                     m_clientIp, m_port));
}

// Setting a box or a tick fires the connected slots only when the value really changes. Protocol 0
// is already selected after the fill and fires nothing, so its address and button text are set by
// hand below; for UDP the slot has done it.
void MainWindow::applySettingsToForm()
{
    // A text the box does not offer selects the first entry, so a saved baud rate of "4800"
    // becomes "9600".
    auto select = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text, Qt::MatchExactly);
        box->setCurrentIndex(i >= 0 ? i : 0);
    };
    select(ui->comboBox_baudRate, m_baudRate);
    select(ui->comboBox_parity, m_parity);
    select(ui->comboBox_dataBit, m_dataBit);
    select(ui->comboBox_stopBit, m_stopBit);

    const int speed = m_speed;
    ui->comboBox_tcp->setCurrentIndex(m_protocol);
    ui->comboBox_speed->setCurrentIndex(speed);

    if (m_protocol == 0) {
        ui->lineEdit_IP->setText(m_clientIp);
        ui->openTcpBtn->setText(tr("Connect"));
    } else if (m_protocol == 1) {
        ui->lineEdit_IP->setText(localIPv4Address());
        ui->openTcpBtn->setText(tr("Open"));
    }
    ui->lineEdit_port->setText(m_port);
    if (m_keyOutput == 1)
        ui->checkBox_output->setChecked(true);
    // If an entry exists, ticking the box calls onAppAutoStartChanged(), which writes the entry
    // again with the present program path.
    if (isAutoStart())
        ui->checkBox_autoApp->setChecked(true);
}

// Also empties the received text and the log box. The reopen timer calls it at each tick while the
// saved port is missing, so what was shown there before does not stay. Returns false when the
// system has no port.
bool MainWindow::refreshSerialPortList()
{
    ui->comboBox_serial->clear();
    ui->textEdit->clear();
    ui->textEdit_log->clear();
    ui->textEdit_log->append(tr("Port list detected:"));
    const QList<SerialPortEntry> ports = m_options.listPorts();
    for (const SerialPortEntry& port : ports) {
        ui->comboBox_serial->addItem(port.name);
        ui->textEdit_log->append(port.name);
        ui->textEdit_log->append(port.description);
        ui->textEdit_log->append(port.manufacturer);
    }
    if (ports.isEmpty())
        return false;
    if (m_baudRate.isEmpty())
        ui->comboBox_baudRate->setCurrentIndex(0);
    ui->openBtn->setText(tr("Open serial port"));
    return true;
}

// A toggle: the text of the button tells whether this call opens or closes, and retranslate()
// keeps that text in the current language so the comparison holds. Closing ignores `index` and
// returns true. Callers that want only one of the two must know the state beforehand.
bool MainWindow::openSerialPort(int index)
{
    const bool closed = ui->openBtn->text() == tr("Open serial port");
    if (!closed) {
        logInfo(QStringLiteral("[INFO] close serial port the start."));
        m_serial->clear();
        m_serial->close();
        setControlsEnabled(true);
        setLampStatus(ui->label_serial, 0);
        ui->openBtn->setText(tr("Open serial port"));
        m_engine->stopOutput();
        logInfo(QStringLiteral("[INFO] close serial port the successed."));
        applyStyleSheet();
        return true;
    }

    m_engine->setSpeed(m_speed);
    const QString name = ui->comboBox_serial->itemText(index);
    m_serial->setPortName(name);
    // An index of -1 gives an empty name, which fails here before the port is touched.
    if (name.isEmpty() || !m_serial->open(QIODevice::ReadWrite)) {
        logInfo(QStringLiteral("[INFO] open serial port %1 failed.").arg(name));
        ui->textEdit_log->append(tr("Serial port opening failure!"));
        return false;
    }
    m_serial->setDataTerminalReady(true);
    logInfo(QStringLiteral("[INFO] open serial port %1 successed.").arg(name));
    // The engine may start before the line parameters are set, since received data is read only
    // after control returns to the event loop.
    if (ui->checkBox_output->isChecked())
        m_engine->startOutput();
    m_serial->setBaudRate(ui->comboBox_baudRate->currentText().toInt(), QSerialPort::AllDirections);
    // Both tables follow the order of the box entries in initControls(). An index outside a table
    // falls back to no parity or 8 data bits.
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity};
    static const QSerialPort::DataBits dataBits[] = {QSerialPort::Data8, QSerialPort::Data7, QSerialPort::Data6,
                                                     QSerialPort::Data5};
    const int parity = ui->comboBox_parity->currentIndex();
    const int bits = ui->comboBox_dataBit->currentIndex();
    m_serial->setParity(parity >= 0 && parity < 3 ? parities[parity] : QSerialPort::NoParity);
    m_serial->setDataBits(bits >= 0 && bits < 4 ? dataBits[bits] : QSerialPort::Data8);
    m_serial->setStopBits(ui->comboBox_stopBit->currentIndex() == 1 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    setLampStatus(ui->label_serial, 1);
    ui->openBtn->setText(tr("Close serial port"));
    // Must be set before setControlsEnabled(), which picks the button to lock by m_mode.
    m_mode = QLatin1String(ModeSerial);
    setControlsEnabled(false);
    applyStyleSheet();
    return true;
}

// A toggle like openSerialPort(). A closed connection may show "Open" or "Connect", depending on
// the protocol and on what set the text last, so either text counts as closed. The protocol is
// found by comparing translated texts, which works because a change of language refills the box.
bool MainWindow::openNetwork()
{
    const QString button = ui->openTcpBtn->text();
    const bool closed = button == tr("Open") || button == tr("Connect");
    const QString protocol = ui->comboBox_tcp->currentText();
    const bool client = protocol == tr("TCP Client");
    const bool server = !client && protocol == tr("TCP Server");

    if (!closed) {
        // Typing stops first: a network thread waiting for room in the typing queue
        // lets go, so the receiver can close.
        m_engine->stopOutput();
        if (client) {
            m_tcpClient->disconnect();
            ui->openTcpBtn->setText(tr("Connect"));
        } else if (server) {
            m_tcpServer->close();
            ui->openTcpBtn->setText(tr("Open"));
        } else {
            m_udpClient->close();
            ui->openTcpBtn->setText(tr("Connect"));
        }
        showNetworkClosed();
        return true;
    }

    const QString ip = ui->lineEdit_IP->text();
    const QString port = ui->lineEdit_port->text();
    // The engine runs before the receiver opens, so what arrives at once is typed.
    m_engine->setSpeed(m_speed);
    // The engine can still be typing what a lost TCP connection left behind. If opening now fails,
    // `failed` stops the engine only when it was idle before, so that rest is not cut off.
    const bool wasTyping = m_engine->isRunning();
    if (ui->checkBox_output->isChecked())
        m_engine->startOutput();
    const auto failed = [&] {
        if (!wasTyping)
            m_engine->stopOutput();
        return false;
    };
    if (client) {
        if (m_tcpClient->connect(ip, port) != 0) {
            // Closing after a failed open as well brings the receiver back to its closed state
            // before the next attempt.
            m_tcpClient->disconnect();
            logInfo(QStringLiteral("[INFO] open TCP client failed, ip: %1, port: %2.").arg(ip, port));
            return failed();
        }
        ui->openTcpBtn->setText(tr("Disconnect"));
    } else if (server) {
        if (m_tcpServer->open(ip, port) != 0) {
            m_tcpServer->close();
            logInfo(QStringLiteral("[INFO] open TCP server failed, ip: %1, port: %2.").arg(ip, port));
            return failed();
        }
        ui->openTcpBtn->setText(tr("Close"));
    } else {
        if (m_udpClient->open(ip, port, QString(), QString()) != 0) {
            m_udpClient->close();
            logInfo(QStringLiteral("[INFO] open UDP client failed, ip: %1, port: %2.").arg(ip, port));
            return failed();
        }
        ui->openTcpBtn->setText(tr("Disconnect"));
    }
    setLampStatus(ui->label_TCP, 1);
    applyStyleSheet();
    m_mode = QLatin1String(ModeTcp);
    setControlsEnabled(false);
    return true;
}

// Network lamp off, controls unlocked, typing stopped unless asked to go on.
void MainWindow::showNetworkClosed(bool stopTyping)
{
    setLampStatus(ui->label_TCP, 0);
    applyStyleSheet();
    setControlsEnabled(true);
    if (stopTyping)
        m_engine->stopOutput();
}

// The camera hung up: the window shows the closed state, as after "Disconnect".
void MainWindow::onTcpClientConnectionLost()
{
    // The signal was queued, so the user may have reconnected, closed the connection or chosen
    // another protocol in the meantime; in these cases there is nothing left to close. Unlike
    // after a lost serial port, the reopen timer is not started.
    if (m_tcpClient->isConnected() || ui->label_TCP->property("status").toInt() == 0 ||
        ui->comboBox_tcp->currentText() != tr("TCP Client"))
        return;
    m_tcpClient->disconnect(false);
    ui->openTcpBtn->setText(tr("Connect"));
    // What the camera sent before it hung up is still typed; the engine stops at the
    // next close, quit or untick.
    showNetworkClosed(false);
    logInfo(QStringLiteral("[INFO] TCP client connection closed by the camera."));
}

// Besides the form's fields it switches the open button of the other kind of connection, so serial
// and network are not open together. The button of the current kind stays usable, as it is the one
// that closes. m_mode must already name the connection concerned.
void MainWindow::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->comboBox_serial, ui->comboBox_baudRate, ui->comboBox_parity, ui->comboBox_dataBit,
             ui->comboBox_stopBit, ui->comboBox_tcp, ui->lineEdit_IP, ui->lineEdit_port, ui->comboBox_speed,
             ui->checkBox_output})
        w->setEnabled(enabled);
    if (m_mode == QLatin1String(ModeSerial))
        ui->openTcpBtn->setEnabled(enabled);
    else
        ui->openBtn->setEnabled(enabled);
}

bool MainWindow::connectionOpen() const
{
    return ui->label_serial->property("status").toInt() != 0 || ui->label_TCP->property("status").toInt() != 0;
}

// Each change of the connection state passes through here, because the count timer hangs on it. It
// runs while either lamp is on; when the last one goes off, the counts still waiting are written
// at once, whether or not their second is over.
void MainWindow::setLampStatus(QLabel* lamp, int status)
{
    lamp->setProperty("status", status);
    if (!m_logCountTimer)
        return;
    if (connectionOpen()) {
        if (!m_logCountTimer->isActive())
            m_logCountTimer->start();
    } else {
        // The counts of a connection end with it.
        m_logCountTimer->stop();
        FileLogger::instance().flushCounts(true);
        reportDroppedBytes();
    }
}

// Qt does not evaluate a style sheet's property selectors again when a dynamic property changes.
// Setting the same sheet once more does it, hence the calls after a lamp's "status" changed.
void MainWindow::applyStyleSheet()
{
    qApp->setStyleSheet(m_styleSheet);
}

// May run on a network thread, so it must not touch a widget. The text is queued for display
// before the typing step, because that step can hold the thread until the typing queue has room,
// and the text would appear late.
void MainWindow::onReceiveData(const char* data, int length)
{
    if (!data || length <= 0)
        return;
    m_receivedBytes += quint64(length);
    const QString text = decodeReceived(data, length);
    queueShown(text);
    pushForTyping(data, length);
    FileLogger::instance().writeData(FileLogger::Info, "[INFO] Tcp read data: ", text.toStdString(), size_t(length));
}

void MainWindow::pushForTyping(const char* data, int length)
{
    // m_output is written by the window's thread and read here by others. With the box unticked or
    // the engine stopped, the bytes are still shown and logged but not typed, and they are not
    // counted as dropped.
    if (!m_output.load() || !m_engine || !m_engine->isRunning())
        return;
    // A network thread (TCP) waits for room, so the sender waits as TCP lets it and
    // nothing is lost. The GUI thread (UDP datagrams, serial line) never waits: what
    // does not fit is counted and reported.
    if (QThread::currentThread() != thread())
        m_engine->pushDataWaiting(data, length);
    else if (const int dropped = m_engine->pushData(data, length))
        m_droppedBytes += quint64(dropped);
}

// Called once a second while a connection is open, and when it closes.
void MainWindow::reportDroppedBytes()
{
    // Reads and resets in one step; with a separate read and reset, bytes dropped by another
    // thread in between would vanish from the count.
    const quint64 dropped = m_droppedBytes.exchange(0);
    if (dropped > 0) {
        FileLogger::instance().warn(QStringLiteral("[WARN] %1 received bytes were not typed: the typing queue was full.")
                                        .arg(dropped)
                                        .toStdString());
        ui->textEdit_log->append(tr("%1 received bytes were not typed: the typing queue was full.").arg(dropped));
    }
    quint64 unshown = 0;
    {
        // Only the swap needs the lock. Logging and the text box come after it, so a receiving
        // thread is not held up by them.
        std::lock_guard<std::mutex> lock(m_showMutex);
        std::swap(unshown, m_skippedShown);
    }
    if (unshown > 0) {
        FileLogger::instance().info(
            QStringLiteral("[INFO] %1 received characters were not shown: more arrived than the window shows.")
                .arg(unshown)
                .toStdString());
        ui->textEdit_log->append(tr("%1 received characters were not shown: more arrived than the window shows.").arg(unshown));
    }
}

// Any thread: the text joins what waits for the display, which keeps only the newest
// characters; one display call is queued at a time.
void MainWindow::queueShown(const QString& text)
{
    if (text.isEmpty())
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_showMutex);
        // New text that fills the bound by itself replaces all that waits. With a bound of 10, 4
        // characters waiting and 15 arriving, 4 + 5 = 9 count as skipped and the newest 10 stay.
        if (text.size() >= MaxShownCharacters) {
            m_skippedShown += quint64(m_pendingShown.size()) + quint64(text.size() - MaxShownCharacters);
            m_pendingShown = text.right(MaxShownCharacters);
        } else {
            m_pendingShown += text;
        }
        // With a bound of 10, 8 waiting and 5 new, excess is 3 and the oldest 3 go. If the
        // character at index 3 is the second half of a surrogate pair, 4 go, so that no half pair
        // stands at the front.
        int excess = m_pendingShown.size() - MaxShownCharacters;
        if (excess > 0 && m_pendingShown.at(excess).isLowSurrogate())
            ++excess;
        if (excess > 0) {
            m_pendingShown.remove(0, excess);
            // Reached when nothing is in excess. The cut made by right() above may have split a
            // pair; its remaining half is removed and counted.
            m_skippedShown += quint64(excess);
        } else if (!m_pendingShown.isEmpty() && m_pendingShown.at(0).isLowSurrogate()) {
            m_pendingShown.remove(0, 1);
            ++m_skippedShown;
        }
        // Flag and text change under one lock, so just one of several threads posts the call.
        // While the window is busy, more text joins the same waiting string and the event queue
        // does not grow with it.
        post = !m_showQueued;
        m_showQueued = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &MainWindow::showPendingData, Qt::QueuedConnection);
}

int MainWindow::pendingShownSize() const
{
    std::lock_guard<std::mutex> lock(m_showMutex);
    return m_pendingShown.size();
}

bool MainWindow::showQueued() const
{
    std::lock_guard<std::mutex> lock(m_showMutex);
    return m_showQueued;
}

void MainWindow::showPendingData()
{
    QString text;
    {
        std::lock_guard<std::mutex> lock(m_showMutex);
        // The text is taken and the flag cleared under the same lock. If the flag were cleared
        // later, text added in between would find a call apparently queued, post none, and wait
        // until more data came.
        text.swap(m_pendingShown);
        m_showQueued = false;
    }
    showCallbackData(text);
}

// An address source in the options comes first. Otherwise the host name is looked up, and that
// blocks the window until the lookup ends. The result is the first IPv4 address listed, or an
// empty text, with which on_openTcpBtn_clicked() refuses to open.
QString MainWindow::localIPv4Address()
{
    if (m_options.localAddress)
        return m_options.localAddress();
    const QString name = QHostInfo::localHostName();
    qDebug() << "localHostName: " << name;
    const QHostInfo info = QHostInfo::fromName(name);
    qDebug() << "IP Address : " << info.addresses();
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            qDebug() << "**************" << address.toString();
            return address.toString();
        }
    }
    return QString();
}

// ---- slots

void MainWindow::onLanguageBoxChanged(int index)
{
    loadLanguage(index == 0 ? 1 : 2);
}

// showNormal() changes the window state, and changeEvent() then gives back the flags that were
// exchanged on the way into the tray.
void MainWindow::trayiconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger)
        return;
    showNormal();
    raise();
    setWindowState(Qt::WindowActive);
}

// Does nothing while the tray option is off, so the automatic minimising at start also depends on
// that box.
void MainWindow::setMinimized()
{
    if (m_trayFlag)
        showMinimized();
}

void MainWindow::setMaximized()
{
    showMaximized();
}

void MainWindow::setReduction()
{
    showNormal();
}

// close() leads to closeEvent(), where the settings are saved and the receivers closed.
void MainWindow::closeSlot()
{
    if (m_trayIcon && m_trayIcon->isVisible())
        m_trayIcon->hide();
    close();
}

// States 1 and 2 are Qt's partly checked and checked. m_output opens or shuts the way to the
// engine at once, while m_keyOutput is the form saved to the file, with -1 for off because 0 is
// read back as on.
void MainWindow::onStateChanged(int state)
{
    const bool on = state == 1 || state == 2;
    m_output = on;
    m_keyOutput = on ? 1 : -1;
    logInfo(on ? QStringLiteral("[INFO] Turn on analog keyboard output.")
               : QStringLiteral("[INFO] Turn off analog keyboard output."));
    // With a connection open the engine follows the box at once; unticked it stops
    // in any case (it may still type what a camera sent before it hung up).
    if (m_engine && on && connectionOpen()) {
        m_engine->setSpeed(m_speed);
        m_engine->startOutput();
    } else if (m_engine && !on) {
        m_engine->stopOutput();
    }
}

void MainWindow::onTrayEnableChanged(int state)
{
    const bool on = state == 1 || state == 2;
    m_trayFlag = on;
    m_trayValue = on ? 1 : -1;
    // The action does not exist before initTrayIcon(), which sets its state itself when it creates
    // it.
    if (m_minimizeAction)
        m_minimizeAction->setEnabled(on);
    logInfo(on ? QStringLiteral("[INFO] Turn on the tray to enable.")
               : QStringLiteral("[INFO] Turn off the tray to enable."));
}

void MainWindow::onAppAutoStartChanged(int state)
{
    setAutoStart(state == 1 || state == 2);
}

// One field serves two purposes: for the TCP client it shows the remembered remote address,
// otherwise this machine's own. The client's address comes from m_clientIp, as last read or saved.
void MainWindow::onTcpTypeComboBoxChanged(int index)
{
    m_protocol = index;
    if (index == 0) {
        ui->lineEdit_IP->setText(m_clientIp);
        ui->openTcpBtn->setText(tr("Connect"));
    } else {
        ui->lineEdit_IP->setText(localIPv4Address());
        ui->openTcpBtn->setText(tr("Open"));
    }
    applyStyleSheet();
}

void MainWindow::onOutputComBoxChanged(int index)
{
    m_speed = index;
}

void MainWindow::onClearData()
{
    ui->textEdit->clear();
}

// A click ends the automatic reopening, so the timer cannot act against what the user just did.
// The settings are saved whether or not the port opened.
void MainWindow::on_openBtn_clicked()
{
    if (ui->comboBox_serial->count() < 1)
        return;
    m_reopenTimer->stop();
    openSerialPort(ui->comboBox_serial->currentIndex());
    saveSerialPortInfo();
}

// Runs on a click and from the reopen timer. Each path stops the timer, so a network connection is
// tried just once at start, while a serial port is tried until it opens.
void MainWindow::on_openTcpBtn_clicked()
{
    if (ui->lineEdit_IP->text().isEmpty() || ui->lineEdit_port->text().isEmpty()) {
        ui->textEdit_log->append(tr("Enter an IP address or port number!"));
        m_reopenTimer->stop();
        return;
    }
    m_reopenTimer->stop();
    openNetwork();
    saveSerialPortInfo();
}

void MainWindow::timeoutSlot()
{
    // Taken before the window can go into the tray, where its flags are replaced; changeEvent()
    // needs the original ones to bring it back.
    m_savedFlags = windowFlags();
    m_haveSavedFlags = true;
    m_startTimer->stop();
    // Comes before the decision below, because it ticks the tray box from the saved value and so
    // sets the m_trayFlag that setMinimized() tests.
    initTrayIcon();
    refreshSerialPortList();
    if (!m_savedConfiguration)
        return;
    if (m_externalStart) {
        m_externalStart = false;
    } else if (m_trayIcon) {
        setMinimized();
    } else if (m_trayFlag) {
        // Without a tray a minimised window could not be found again.
        logInfo(QStringLiteral("[INFO] No system tray: the window stays shown."));
    }
}

// Opens the saved connection again without the user. For a serial port each tick takes one step:
// it lists the ports while the saved one is missing, otherwise it tries to open it. A failure
// leaves the timer running for the next try. Success must stop it, since another openSerialPort()
// call would close the port.
void MainWindow::timeoutStartFunctionSlot()
{
    if (!m_savedConfiguration) {
        m_reopenTimer->stop();
        return;
    }
    const Qt::WindowStates state = windowState();
    // Goes on only for a plain or a minimised window; in another state, such as maximised, the
    // tick is skipped and the timer keeps running.
    if (state != Qt::WindowNoState && state != Qt::WindowMinimized)
        return;
    if (m_mode != QLatin1String(ModeSerial)) {
        on_openTcpBtn_clicked();
        return;
    }
    if (ui->comboBox_serial->count() == 0) {
        refreshSerialPortList();
        return;
    }
    const int index = ui->comboBox_serial->findText(m_serialName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        refreshSerialPortList();
        return;
    }
    ui->comboBox_serial->setCurrentIndex(index);
    if (openSerialPort(index))
        m_reopenTimer->stop();
}

// The serial counterpart of onReceiveData(). It runs on the window's thread, so pushForTyping()
// takes the way that does not wait and counts what does not fit.
void MainWindow::readSerialPort()
{
    const QByteArray bytes = m_serial->readAll();
    if (bytes.isEmpty())
        return;
    m_receivedBytes += quint64(bytes.size());
    const QString text = decodeReceived(bytes.constData(), bytes.size());
    queueShown(text);
    pushForTyping(bytes.constData(), bytes.size());
    FileLogger::instance().writeData(FileLogger::Info, "[INFO] Serial port read data: ", text.toStdString(),
                                     size_t(bytes.size()));
}

void MainWindow::seriaPportError(QSerialPort::SerialPortError error)
{
    // Lets through only the range of the enum's named values, NoError to NotOpenError.
    // ResourceError, for example, is logged as "Serial port ResourceError...".
    if (error < QSerialPort::NoError || error > QSerialPort::NotOpenError)
        return;
    const char* name = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error);
    const QString text = QStringLiteral("Serial port ") + QLatin1String(name ? name : "") + QStringLiteral("...");
    qDebug().noquote() << text;
    FileLogger::instance().debug((QStringLiteral("[DEBUG] ") + text).toStdString());
    // A device that vanished while open: close it and look for it again every few seconds.
    // A hung-up line whose device node is gone reports read errors instead; left open it
    // would report them again at every turn of the event loop.
    const bool vanished = error == QSerialPort::ResourceError
        || (error == QSerialPort::ReadError && !QFileInfo::exists(QSerialPortInfo(*m_serial).systemLocation()));
    // Closing a lost port reports errors of its own; they must not close it again.
    if (vanished && !m_closingLostPort && ui->label_serial->property("status").toInt() != 0) {
        m_closingLostPort = true;
        // Closes here, since a lit lamp goes with the button text "Close serial port"; with the
        // lamp off the same call would try to open. The port is closed before the lamp goes off,
        // so errors raised in between would pass the lamp test and need the flag.
        openSerialPort(ui->comboBox_serial->currentIndex());
        m_closingLostPort = false;
        m_reopenTimer->start();
    }
}

void MainWindow::aboutToCloseSlot()
{
    ui->textEdit_log->append(tr("aboutToCloseSlot()"));
}

void MainWindow::readChannelFinishedSlot()
{
    ui->textEdit_log->append(tr("readChannelFinishedSlot()"));
}

void MainWindow::printTip(QString text)
{
    if (!text.isEmpty())
        ui->textEdit_log->append(text);
}

// Runs on the window's thread, normally called by showPendingData().
void MainWindow::showCallbackData(QString text)
{
    if (text.isEmpty())
        return;
    // The box holds at most MaxShownCharacters: when the text would pass it, the box
    // starts again with the newest text.
    if (text.size() > MaxShownCharacters)
        text = text.right(MaxShownCharacters);
    // characterCount() includes the paragraph end that an empty document also has, hence the - 1.
    // With a bound of 10, 7 characters shown and 4 new, 11 is too many: the box is emptied and
    // shows just the 4.
    if (ui->textEdit->document()->characterCount() - 1 + text.size() > MaxShownCharacters)
        ui->textEdit->clear();
    // Inserting at the document's end, not at the box's own cursor, keeps the order of the data
    // even after the user clicked into the text.
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    ui->textEdit->setTextCursor(cursor);
}

// ---- window events, tray

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveSerialPortInfo();
    // Typing stops before the receiver closes: a network thread waiting for room in
    // the typing queue lets go. A quit does not wait for the rest of the piece.
    m_engine->abortOutput();
    // At most one kind of connection is open, so m_mode and m_protocol are enough to find the
    // receiver to close.
    if (m_mode == QLatin1String(ModeSerial)) {
        if (m_serial->isOpen()) {
            m_serial->clear();
            m_serial->close();
        }
    } else if (m_protocol == 0) {
        m_tcpClient->disconnect();
    } else if (m_protocol == 1) {
        m_tcpServer->close();
    } else {
        m_udpClient->close();
    }
    if (m_trayIcon)
        m_trayIcon->hide();
    // Ends the event loop explicitly, so the program's end does not depend on this being the last
    // window.
    qApp->quit();
    event->accept();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = windowState();
        qDebug() << "windowState = " << state;
        if (state == Qt::WindowMinimized) {
            // Into the tray only where a tray exists to bring the window back from.
            if (m_trayFlag && m_trayIcon) {
                m_trayIcon->show();
                // A tool window normally has no taskbar entry. Changing the flags also hides the
                // window, which leaves the tray icon as the way back.
                setWindowFlags(Qt::Tool);
            }
        } else if (m_haveSavedFlags && windowFlags() != m_savedFlags) {
            // Has to be read first, because setWindowFlags() hides the window. The change events
            // caused by show() find the flags already equal and do not repeat this branch.
            const bool visible = isVisible();
            setWindowFlags(m_savedFlags);
            if (visible)
                show();
        }
    }
    MainWindowBase::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (m_trayFlag)
        setAttribute(Qt::WA_Mapped);
    MainWindowBase::showEvent(event);
}

// Each part is created only if it does not exist yet. The icon comes first so that the menu can be
// attached to it, and the actions precede the tick, whose slot enables the minimise action.
// Without a system tray, actions and menu exist but no icon does.
void MainWindow::initTrayIcon()
{
    if (!m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = new QSystemTrayIcon(this);
        m_trayIcon->setIcon(QIcon(QStringLiteral("://app_icon.ico")));
        m_trayIcon->setToolTip(tr("Serial port virtual keyboard output"));
        m_trayIcon->show();
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::trayiconActivated);
    }
    if (!m_minimizeAction) {
        m_minimizeAction = new QAction(tr("Minimize (&I)"), this);
        m_maximizeAction = new QAction(tr("Maximize (&B)"), this);
        m_reductionAction = new QAction(tr("Reduction (&R)"), this);
        m_quitAction = new QAction(tr("Quit (&Q)"), this);
        connect(m_minimizeAction, &QAction::triggered, this, &MainWindow::setMinimized);
        connect(m_maximizeAction, &QAction::triggered, this, &MainWindow::setMaximized);
        connect(m_reductionAction, &QAction::triggered, this, &MainWindow::setReduction);
        connect(m_quitAction, &QAction::triggered, this, &MainWindow::closeSlot);
    }
    ui->checkBox_minimize->setChecked(m_trayValue == 1);
    if (!m_trayMenu) {
        m_trayMenu = new QMenu(this);
        m_trayMenu->addAction(m_maximizeAction);
        m_trayMenu->addAction(m_minimizeAction);
        m_trayMenu->addAction(m_reductionAction);
        m_trayMenu->addSeparator();
        m_trayMenu->addAction(m_quitAction);
        if (m_trayIcon)
            m_trayIcon->setContextMenu(m_trayMenu);
    }
    // A box that was already unticked fires no slot, so the action is disabled here.
    if (!m_trayFlag)
        m_minimizeAction->setEnabled(false);
}

// ---- language, style, autostart

void MainWindow::readLanguage()
{
    // Tavrin's choice: its copy below the user's data folder when the program folder is not writable.
    const QString path = wendax::tavrinLanguageFile(m_programFolder);
    QSettings settings(tavrin::fileSize(path) <= tavrin::kMaxIniFileBytes ? path : QString(), QSettings::IniFormat);
    // A missing key counts as 2, Japanese. Any other value, including text that toInt() turns into
    // 0, selects English.
    const int value = settings.value(QStringLiteral("language/lang"), QStringLiteral("2")).toInt();
    loadLanguage(value == 2 ? 2 : 1);
}

void MainWindow::loadLanguage(int language)
{
    {
        // Without it, selecting the entry would call onLanguageBoxChanged() and load the language
        // a second time from within this call.
        const QSignalBlocker blocker(ui->languageBox);
        if (language == 2) {
            japaneseTranslator()->load(programFile(QStringLiteral("Language/japanese/lorvik_jap.qm")));
            QCoreApplication::installTranslator(japaneseTranslator());
            ui->languageBox->setCurrentIndex(1);
        } else {
            englishTranslator()->load(programFile(QStringLiteral("Language/english/qt_uk.qm")));
            // The Japanese translator is taken out before the English one goes in. Left installed,
            // it would still answer for texts that the English file does not have.
            QCoreApplication::removeTranslator(japaneseTranslator());
            QCoreApplication::installTranslator(englishTranslator());
            ui->languageBox->setCurrentIndex(0);
        }
    }
    m_language = language == 2 ? 2 : 1;
    // Only now, with the translators exchanged, does tr() give the new texts.
    retranslate();
    saveLanguage(m_language);
}

void MainWindow::retranslate()
{
    // Puts back the form's own texts, so those that depend on the state are set after it. The
    // button texts must agree with the lamps, because openSerialPort() and openNetwork() decide
    // between opening and closing by comparing them.
    ui->retranslateUi(this);
    m_toolBar->retranslate();
    m_toolBar->setTitle(tr("Virtual keyboard output tool"));
    setWindowTitle(tr("Virtual keyboard output tool"));
    ui->openBtn->setText(ui->label_serial->property("status").toInt() == 0 ? tr("Open serial port")
                                                                            : tr("Close serial port"));
    const bool netOpen = ui->label_TCP->property("status").toInt() != 0;
    if (!netOpen)
        ui->openTcpBtn->setText(m_protocol == 0 ? tr("Connect") : tr("Open"));
    else
        ui->openTcpBtn->setText(m_protocol == 0 ? tr("Disconnect") : tr("Close"));
    {
        // clear() reports index -1 and the refill index 0. Unblocked, the slots would overwrite
        // m_protocol and m_speed before they are selected again below, and a UDP setting of 2
        // would turn into TCP client.
        const QSignalBlocker protocolBlocker(ui->comboBox_tcp);
        const QSignalBlocker speedBlocker(ui->comboBox_speed);
        fillProtocolBox();
        ui->comboBox_tcp->setCurrentIndex(m_protocol);
        fillSpeedBox();
        ui->comboBox_speed->setCurrentIndex(m_speed);
    }
}

// Loads the file before changing the one key, so its other entries stay. A failed load and a
// failed save both end at the error line, and a file that could not be loaded is not written.
void MainWindow::saveLanguage(int language)
{
    const QString path = roamingLanguagePath();
    tavrin::IniEdit settings(false);
    QString error;
    if (settings.load(path, &error)) {
        settings.setValue(QStringLiteral("language"), QStringLiteral("lang"), language);
        if (settings.save(path, &error))
            return;
    }
    FileLogger::instance().error(QStringLiteral("[ERROR] language not saved: %1").arg(error).toStdString());
}

// A missing skin folder leaves the application's style as it is. A file that is too large or
// cannot be read leaves m_styleSheet unchanged and is logged; a file that does not exist is passed
// over in silence.
void MainWindow::loadStyleSheet()
{
    const QString folder = programFile(QStringLiteral("Skins/Default/"));
    if (!QDir(folder).exists())
        return;
    QByteArray bytes;
    QString error;
    const QString path = folder + QStringLiteral("WendaxStyle.qss");
    if (tavrin::readFileBounded(path, kMaxStyleSheetBytes, bytes, &error))
        m_styleSheet = QString::fromUtf8(bytes);
    else if (QFileInfo::exists(path))
        FileLogger::instance().error(QStringLiteral("[ERROR] style sheet not applied: %1").arg(error).toStdString());
    qApp->setStyleSheet(m_styleSheet);
}

bool MainWindow::isAutoStart()
{
    return wendax::hasAutostartEntry(QCoreApplication::applicationName());
}

void MainWindow::setAutoStart(bool on)
{
    const QString program = QCoreApplication::applicationFilePath();
    // baseName() ends at the first dot, so "/opt/tool/wendax.bin" gives "wendax". This name has to
    // equal applicationName(), under which isAutoStart() looks for the entry.
    const QString name = QFileInfo(program).baseName();
    if (on)
        wendax::writeAutostartEntry(name, QDir::toNativeSeparators(program));
    else
        wendax::removeAutostartEntry(name);
}
