// The PC's time service as an NTP server for the cameras. On Linux the service is
// chrony, and a drop-in file of its configuration holds the serving switch. Where
// systemd runs, its unit is tested, stopped and started; elsewhere the service is
// a chronyd process of our own, started with its configuration file and found by
// its pid file. Steps that need root run through pkexec when the user is not root
// (one request for the whole operation); without pkexec the failure says that root
// is needed. Commands and the store are reached through a seam so that tests run
// without a daemon.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace tavrin {

// Runs one program with its arguments, never through a shell, for at most
// timeoutMs; returns its exit code, or -1 when it could not start, crashed or
// was stopped at the time limit. `output` (optional) receives what it printed
// (both channels).
class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    virtual int run(const QString& program, const QStringList& arguments, int timeoutMs,
                    QByteArray* output = nullptr) = 0;
};

// The values of the time service's settings, by name ("Parameters/Type", ...).
class ITimeSettingsStore {
public:
    virtual ~ITimeSettingsStore() = default;
    // Every value stored; empty when nothing was stored or it cannot be read.
    virtual QMap<QString, QVariant> read() = 0;
    // Replaces the stored values by `values`; false when they could not be written.
    virtual bool write(const QMap<QString, QVariant>& values) = 0;
    // Whether this process may write the store itself (else root writes it).
    virtual bool writable() const { return true; }
    // Where root puts the text of `values` when this process may not: the target
    // file, empty when the store cannot be written that way.
    virtual QString installTarget() const { return QString(); }
    // The stored form of `values` (for installTarget).
    virtual QByteArray render(const QMap<QString, QVariant>& values) const { return QByteArray(); }
};

// The runner of the program: QProcess, killed at the time limit.
class ProcessCommandRunner : public ICommandRunner {
public:
    int run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output = nullptr) override;
};

// A chrony configuration drop-in: the values as comment lines and, while
// "TimeProviders/NtpServer/Enabled" is 1, the lines that make chrony serve NTP
// from its local clock. Written atomically.
class ChronyDropInStore : public ITimeSettingsStore {
public:
    explicit ChronyDropInStore(const QString& path) : m_path(path) {}
    QMap<QString, QVariant> read() override;
    bool write(const QMap<QString, QVariant>& values) override;
    bool writable() const override;
    QString installTarget() const override { return m_path; }
    QByteArray render(const QMap<QString, QVariant>& values) const override { return text(values); }
    QString path() const { return m_path; }

    // The file text for `values`.
    static QByteArray text(const QMap<QString, QVariant>& values);
    // The configuration lines that make chrony serve (without the comments).
    static QStringList servingLines();

private:
    QString m_path;
};

enum class TimeServiceMode {
    Auto,    // systemd where it runs, else our own chronyd process
    Systemd, // the unit, through systemctl
    Process  // chronyd started with its configuration file, found by its pid file
};

struct STimeServiceBackend {
    TimeServiceMode mode = TimeServiceMode::Auto;
    QString unit = QStringLiteral("chrony");
    // The daemon (a name is searched in PATH, /usr/sbin and /sbin): its absence
    // means chrony is not installed, in both modes.
    QString chronyd = QStringLiteral("chronyd");
    QString chronydConfig = QStringLiteral("/etc/chrony/chrony.conf");
    QString pidFile = QStringLiteral("/run/chrony/chronyd.pid");
    QStringList chronydArguments; // added after "-f <config>"
    // Runs a command as root for a normal user; empty or not found: none.
    QString elevator = QStringLiteral("pkexec");
    int commandTimeoutMs = 60000;
    // How long a started chronyd may take to show in its pid file, and a stopped
    // one to go.
    int processWaitMs = 10000;
    std::shared_ptr<ICommandRunner> runner;
    std::shared_ptr<ITimeSettingsStore> store;
    std::function<bool()> isRoot;         // empty: the effective user is root
    std::function<bool()> systemdRunning; // empty: /run/systemd/system exists

    // Production: from "Conf/config.ini" ("TimeService/Mode" auto, systemd or
    // process; "TimeService/Unit", "TimeService/DropInFile", "TimeService/Chronyd",
    // "TimeService/ChronydConfig", "TimeService/PidFile") or their defaults.
    static STimeServiceBackend system();
};

inline QString defaultChronyDropInPath() { return QStringLiteral("/etc/chrony/conf.d/tavrin-ntp-server.conf"); }

// Installs the backend of the functions below (the system's when never set);
// returns the previous one.
STimeServiceBackend setTimeServiceBackend(const STimeServiceBackend& backend);

// The values written by enableW32TimeNtpServer.
QMap<QString, QVariant> ntpServerValues();

enum class TimeServiceFailure {
    None,
    ChronyMissing,     // chronyd is not installed
    NeedsRoot,         // a step needs root, and there is no pkexec
    ElevationRefused,  // pkexec did not authorise the step
    SettingsNotStored, // the drop-in could not be written or does not read back
    ServiceFailed      // systemctl or chronyd failed; `detail` holds its message
};

struct STimeServiceResult {
    bool ok = false;
    TimeServiceFailure failure = TimeServiceFailure::None;
    QString detail; // the failing command's own message, when it gave one
};

// Whether the service runs (the unit is active, or the pid file names a live chronyd).
bool ntpServiceRunning();
// Writes the serving values and (re)starts the service.
STimeServiceResult enableNtpServer();
// Writes the switch off and stops the service.
STimeServiceResult disableNtpServer();

// One line for the user: why the operation failed.
QString timeServiceFailureText(const STimeServiceResult& result);

} // namespace tavrin

// True when the time service runs.
bool isW32TimeRunning();
// Switches the NTP server on and restarts the service; true when it started and
// the stored values read back as written.
bool enableW32TimeNtpServer();
// Switches the NTP server off and stops the service; true when it stopped and the
// switch reads back as off.
bool disableW32TimeNtpServer();
