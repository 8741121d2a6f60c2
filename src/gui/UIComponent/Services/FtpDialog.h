// The PC's FTP server for the cameras: starts the FTP server program beside
// Tavrin with the user's root folder and account, stops it, keeps the settings
// in "Conf/FtpConfig.ini" and the server state in "ServerStatus.dat".
#pragma once

#include "UIComponent/Dialogs/FormHelpers.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

// Where the server program is and how long the dialog waits for it; the
// program uses the defaults, tests point them at their own copies and ports.
struct FtpServerOptions {
    QString programName = QStringLiteral("TavrinFtpServer");
    QString programDir;  // empty: the application folder
    QString workingDir;  // empty: the application folder
    QString port = QStringLiteral("21");
    QString address;     // the one IPv4 address the server listens on; empty: every address
    QString configPath = QStringLiteral("Conf/FtpConfig.ini");
    QString statusPath = QStringLiteral("ServerStatus.dat");
    int startWaitMs = 5000; // for a started server to greet on loopback
    int stopWaitMs = 3000;  // after SIGTERM, before SIGKILL
    QString logPath;        // the server's log; empty: "Log/TavrinFtpServer.log" of the working folder
                            // when writable, else of the user's data folder
    std::function<void(int code)> statusWritten; // after each status write
};

// Status codes of "ServerStatus.dat".
enum FtpStatus { FtpUnknown = 0, FtpStopped = 1, FtpStartPending = 2, FtpRunning = 3, FtpStopPending = 4 };

QString ftpStatusName(int code);
QByteArray readStatusFile(const QString& path = QStringLiteral("ServerStatus.dat"));
bool writeStatusFile(const QByteArray& data, const QString& path = QStringLiteral("ServerStatus.dat"));
// Sets "ftp"/"status" of the status file, keeping every other member.
bool setFtpStatus(int code, const QString& path = QStringLiteral("ServerStatus.dat"));
// 1 to 32 characters without "@", "/" and ":".
bool isValidFtpCredential(const QString& text);

class FtpDialog : public QDialog {
    Q_OBJECT
public:
    explicit FtpDialog(QWidget* parent = nullptr);
    explicit FtpDialog(const FtpServerOptions& options, QWidget* parent = nullptr);
    ~FtpDialog() override;

    void retranslateUi();
    const FtpServerOptions& options() const { return m_options; }

public slots:
    void On_btn_Close_Clicked(bool checked = false);
    void selectRootDir();
    void startFtpServer();
    void stopFtpServer();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadConfig();
    bool saveConfig();
    void writeStatus(int code);
    // Runs off the GUI thread: starts the program, waits for its word that the port
    // is bound, then for its greeting; false with the reason for the user when it
    // does not come up.
    bool launchServer(const QString& program, const QStringList& args, const QString& logPath, quint16 port,
                      QString& reason);
    bool waitUntilServing(quint32 pid, int readyFd, quint16 port);
    QString serverLogPath() const;
    void onShowPasswordClicked(bool show);
    QString programDir() const;
    QString workingDir() const;

    struct Form;
    Form* ui;
    tavrin::WindowDrag m_drag;
    FtpServerOptions m_options;
};
