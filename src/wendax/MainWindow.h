// Wendax's main window: chooses and opens the input (serial line or network
// receiver), shows what arrives and hands it to the typing engine.
#pragma once

#include "KeyInjector.h"
#include "MainWindowBase.h"

#include <QList>
#include <QPointer>
#include <QSerialPort>
#include <QString>
#include <QSystemTrayIcon>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Ui {
class MainWindowClass;
}

class DataThread;
class NetTCPServer;
class NetTcpClient;
class NetUDPClient;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QTranslator;
class ToolBar;

// One serial port as the port scan lists it.
struct SerialPortEntry {
    QString name; // also what the port is opened by (a path when it starts with '/')
    QString description;
    QString manufacturer;
};

struct MainWindowOptions {
    // Folder of the settings file, style sheet and translations (empty: the executable's).
    QString programFolder;
    // Where the settings file is written: empty gives the program folder when it is
    // writable, else the user's data folder (read before the program folder's copy).
    QString dataFolder;
    int startDelayMs = 500;
    int reopenIntervalMs = 5000;
    // While a connection is open, how often the log writes the counts of data lines
    // it left out.
    int logCountIntervalMs = 1000;
    // Where typed keys go (null: this desktop's key injection).
    std::shared_ptr<wendax::KeyInjector> injector;
    // Pauses of the typing engine (null: real time).
    std::shared_ptr<wendax::EngineClock> clock;
    // Serial port scan (null: the system's serial ports).
    std::function<QList<SerialPortEntry>()> listPorts;
    // This computer's address for the TCP server and UDP receiver (null: host name lookup).
    std::function<QString()> localAddress;
};

int receiveDataCallback(const char* data, int length, QObject* user);

class MainWindow : public MainWindowBase {
    Q_OBJECT
public:
    // The received-data box shows at most this many of the newest characters; text
    // waiting for it is bounded the same, older characters only counted.
    static constexpr int MaxShownCharacters = 20000;

    explicit MainWindow(QWidget* parent = nullptr, bool externalStart = false,
                        const MainWindowOptions& options = MainWindowOptions());
    ~MainWindow() override;

    void readSerialPortInfo();
    void saveSerialPortInfo();
    void applySettingsToForm();
    bool refreshSerialPortList();
    bool openSerialPort(int index);
    bool openNetwork();
    void setControlsEnabled(bool enabled);
    void onReceiveData(const char* data, int length);
    QString localIPv4Address();

    void readLanguage();
    void loadLanguage(int language);
    void retranslate();
    void saveLanguage(int language);
    void loadStyleSheet();
    bool isAutoStart();
    void setAutoStart(bool on);

    // Where the settings are written (the program folder, or the user's data folder
    // when the program folder is not writable).
    QString settingsPath() const;
    // Where they are read: the written file, else the program folder's copy.
    QString settingsToRead() const;
    QString dataFolder() const { return m_dataFolder; }
    QString roamingLanguagePath() const;
    QString mode() const { return m_mode; }
    bool hasSavedConfiguration() const { return m_savedConfiguration; }
    bool outputEnabled() const { return m_output.load(); }
    bool trayEnabled() const { return m_trayFlag; }
    int language() const { return m_language; }
    QTimer* startTimer() const { return m_startTimer; }
    QTimer* reopenTimer() const { return m_reopenTimer; }
    QSerialPort* serialPort() const { return m_serial; }
    NetTcpClient* tcpClient() const { return m_tcpClient; }
    NetTCPServer* tcpServer() const { return m_tcpServer; }
    NetUDPClient* udpClient() const { return m_udpClient; }
    DataThread* engine() const { return m_engine; }
    ToolBar* toolBar() const { return m_toolBar; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    QAction* minimizeAction() const { return m_minimizeAction; }
    Ui::MainWindowClass* form() const { return ui; }
    // Received text waiting for the display, and whether a display call is queued
    // (at most one is, however fast data arrives).
    int pendingShownSize() const;
    bool showQueued() const;
    // Received bytes not typed because the typing queue was full, not reported yet.
    quint64 unreportedDroppedBytes() const { return m_droppedBytes.load(); }
    // Bytes received over the open input since the window was built.
    quint64 receivedBytes() const { return m_receivedBytes.load(); }

public slots:
    void onLanguageBoxChanged(int index);
    void trayiconActivated(QSystemTrayIcon::ActivationReason reason);
    void setMinimized();
    void setMaximized();
    void setReduction();
    void closeSlot();
    void onStateChanged(int state);
    void onTrayEnableChanged(int state);
    void onAppAutoStartChanged(int state);
    void onTcpTypeComboBoxChanged(int index);
    void onOutputComBoxChanged(int index);
    void onClearData();
    void on_openBtn_clicked();
    void on_openTcpBtn_clicked();
    void timeoutSlot();
    void timeoutStartFunctionSlot();
    void readSerialPort();
    void seriaPportError(QSerialPort::SerialPortError error);
    void aboutToCloseSlot();
    void readChannelFinishedSlot();
    void printTip(QString text);
    void onTcpClientConnectionLost();
    void showCallbackData(QString text);
    // Shows what the receive paths gathered since the last call.
    void showPendingData();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initControls();
    void connectControls();
    void initTrayIcon();
    void fillProtocolBox();
    void fillSpeedBox();
    void setLampStatus(QLabel* lamp, int status);
    // After a receiver closed; `stopTyping` false keeps the engine typing what it holds.
    void showNetworkClosed(bool stopTyping = true);
    void queueShown(const QString& text);
    void pushForTyping(const char* data, int length);
    void reportDroppedBytes();
    void applyStyleSheet();
    bool connectionOpen() const;
    QString programFile(const QString& relative) const;

    Ui::MainWindowClass* ui;
    MainWindowOptions m_options;
    QString m_programFolder;
    QString m_dataFolder;
    ToolBar* m_toolBar = nullptr;
    QSerialPort* m_serial = nullptr;
    NetTCPServer* m_tcpServer = nullptr;
    NetTcpClient* m_tcpClient = nullptr;
    NetUDPClient* m_udpClient = nullptr;
    DataThread* m_engine = nullptr;
    QTimer* m_startTimer = nullptr;
    QTimer* m_reopenTimer = nullptr;
    QTimer* m_logCountTimer = nullptr;

    QSystemTrayIcon* m_trayIcon = nullptr;
    QAction* m_minimizeAction = nullptr;
    QAction* m_maximizeAction = nullptr;
    QAction* m_reductionAction = nullptr;
    QAction* m_quitAction = nullptr;
    QMenu* m_trayMenu = nullptr;

    bool m_externalStart = false;
    bool m_savedConfiguration = false;
    QString m_serialName;
    QString m_baudRate;
    QString m_parity;
    QString m_dataBit;
    QString m_stopBit;
    QString m_clientIp;
    QString m_port;
    QString m_mode;
    int m_protocol = 0;
    int m_speed = 0;
    int m_keyOutput = 1;
    int m_trayValue = 1;
    int m_language = 2;
    std::atomic<bool> m_output{false};
    mutable std::mutex m_showMutex;
    QString m_pendingShown;      // guarded by m_showMutex
    quint64 m_skippedShown = 0;  // not shown, not reported yet; guarded by m_showMutex
    bool m_showQueued = false;   // guarded by m_showMutex
    std::atomic<quint64> m_droppedBytes{0};
    std::atomic<quint64> m_receivedBytes{0};
    bool m_trayFlag = false;
    bool m_haveSavedFlags = false;
    bool m_closingLostPort = false;
    Qt::WindowFlags m_savedFlags;
    QString m_styleSheet;
};
