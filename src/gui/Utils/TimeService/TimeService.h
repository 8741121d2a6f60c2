// The PC's time service as an NTP server for the cameras. On Linux the service is
// chrony: its systemd unit is tested, stopped and started, and a drop-in file of
// its configuration holds the serving switch. Both are reached through a seam so
// that tests run without a daemon.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace tavrin {

// Runs one program with its arguments, never through a shell, for at most
// timeoutMs; returns its exit code, or -1 when it could not start, crashed or
// was stopped at the time limit.
class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    virtual int run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
};

// The values of the time service's settings, by name ("Parameters/Type", ...).
class ITimeSettingsStore {
public:
    virtual ~ITimeSettingsStore() = default;
    // Every value stored; empty when nothing was stored or it cannot be read.
    virtual QMap<QString, QVariant> read() = 0;
    // Replaces the stored values by `values`; false when they could not be written.
    virtual bool write(const QMap<QString, QVariant>& values) = 0;
};

// The runner of the program: QProcess, killed at the time limit.
class ProcessCommandRunner : public ICommandRunner {
public:
    int run(const QString& program, const QStringList& arguments, int timeoutMs) override;
};

// A chrony configuration drop-in: the values as comment lines and, while
// "TimeProviders/NtpServer/Enabled" is 1, the lines that make chrony serve NTP
// from its local clock. Written atomically.
class ChronyDropInStore : public ITimeSettingsStore {
public:
    explicit ChronyDropInStore(const QString& path) : m_path(path) {}
    QMap<QString, QVariant> read() override;
    bool write(const QMap<QString, QVariant>& values) override;
    QString path() const { return m_path; }

    // The file text for `values`.
    static QByteArray render(const QMap<QString, QVariant>& values);
    // The configuration lines that make chrony serve (without the comments).
    static QStringList servingLines();

private:
    QString m_path;
};

struct STimeServiceBackend {
    QString unit = QStringLiteral("chrony");
    int commandTimeoutMs = 60000;
    std::shared_ptr<ICommandRunner> runner;
    std::shared_ptr<ITimeSettingsStore> store;

    // Production: systemd unit and drop-in path from "Conf/config.ini"
    // ("TimeService/Unit", "TimeService/DropInFile") or their defaults.
    static STimeServiceBackend system();
};

inline QString defaultChronyDropInPath() { return QStringLiteral("/etc/chrony/conf.d/tavrin-ntp-server.conf"); }

// Installs the backend of the three functions below (the system's when never set);
// returns the previous one.
STimeServiceBackend setTimeServiceBackend(const STimeServiceBackend& backend);

// The values written by enableW32TimeNtpServer.
QMap<QString, QVariant> ntpServerValues();

} // namespace tavrin

// True when the time service runs.
bool isW32TimeRunning();
// Switches the NTP server on and restarts the service; true when it started and
// the stored values read back as written.
bool enableW32TimeNtpServer();
// Switches the NTP server off and stops the service; true when it stopped and the
// switch reads back as off.
bool disableW32TimeNtpServer();
