/*
 * Turns the PC into an NTP server by way of chrony, and back. Enabling and disabling take the same
 * path: copy the backend, find out whether systemd or a chronyd started directly is in charge,
 * decide whether root is needed, store the settings, run the service steps, then read the settings
 * back. The steps collect in a list, so that one elevated batch can run them with a single
 * password request. The settings live as comment lines in a chrony configuration file, next to the
 * directives that make chronyd serve.
 */
#include "Utils/TimeService/TimeService.h"
#include "Utils/DataFolders.h"

#include "IniEdit.h"
#include "Utils/ChildProcess.h"
#include "Utils/ProcessList.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <unistd.h>

namespace tavrin {

namespace {
// The one setting that ChronyDropInStore::text acts on: 1 adds the serving directives.
const char* const kEnabled = "TimeProviders/NtpServer/Enabled";
constexpr int kMaxStoreBytes = 64 * 1024;
constexpr int kPollMs = 20;
constexpr int kMaxDetailLines = 3;

// Runs the steps given after the separator word ($1), each ended by it, in
// order; a step whose first word is "-" may fail. A failing step ends the batch
// with exit code 3, so that the elevator's own codes (126, 127) stay apart.
const char* const kBatchScript = R"(sep=$1; shift
cmd=()
run() {
  optional=0
  if [ "${cmd[0]}" = "-" ]; then optional=1; cmd=("${cmd[@]:1}"); fi
  "${cmd[@]}" && return 0
  [ "$optional" = 1 ] && return 0
  echo "${cmd[0]} failed" >&2
  exit 3
}
for a in "$@"; do
  if [ "$a" = "$sep" ]; then
    if [ "${#cmd[@]}" -gt 0 ]; then run; fi
    cmd=()
  else
    cmd+=("$a")
  fi
done
if [ "${#cmd[@]}" -gt 0 ]; then run; fi
exit 0)";
// Must never occur as a word of a step, or the script would cut that step in two. With it, "-
// systemctl stop U SEP systemctl start U SEP" runs as two commands, the first of which may fail.
const char* const kBatchSeparator = "::tavrin-next::";

QMutex& backendLock()
{
    static QMutex lock;
    return lock;
}

// Access only with backendLock held; the lock is not recursive, so code that holds it must not
// call currentBackend.
std::unique_ptr<STimeServiceBackend>& backendSlot()
{
    static std::unique_ptr<STimeServiceBackend> slot;
    return slot;
}

// Returns a copy, so the slow commands run without the lock and a backend set meanwhile does not
// change a call under way. The copies still share the runner and the store.
STimeServiceBackend currentBackend()
{
    QMutexLocker locker(&backendLock());
    if (!backendSlot())
        backendSlot().reset(new STimeServiceBackend(STimeServiceBackend::system()));
    return *backendSlot();
}

// Whether every value of `wanted` reads back equal (compared as text).
bool stuck(ITimeSettingsStore& store, const QMap<QString, QVariant>& wanted)
{
    // The store gives back text, so the number 1 has to equal "1". Stored keys that were not asked
    // for are ignored.
    const QMap<QString, QVariant> stored = store.read();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (!stored.contains(it.key()) || stored.value(it.key()).toString() != it.value().toString())
            return false;
    return true;
}

// A program by path, or by name in PATH and the system folders; empty when absent.
QString findProgram(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? name : QString();
    }
    // A normal user's PATH often lacks the sbin folders, where chronyd is usually installed.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

bool isRoot(const STimeServiceBackend& b) { return b.isRoot ? b.isRoot() : ::geteuid() == 0; }

bool useSystemd(const STimeServiceBackend& b)
{
    if (b.mode == TimeServiceMode::Systemd)
        return true;
    if (b.mode == TimeServiceMode::Process)
        return false;
    // This folder exists only where systemd is the running init system; having systemctl installed
    // would not prove that.
    return b.systemdRunning ? b.systemdRunning() : QFileInfo(QStringLiteral("/run/systemd/system")).isDir();
}

QByteArray readSmall(const QString& path, int limit = 256)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(limit) : QByteArray();
}

// Whether `pid` is a live chronyd (not a zombie).
bool liveChronyd(qint64 pid)
{
    // The range is checked before the id is narrowed to 32 bits, so that an oversized number in a
    // pid file cannot wrap round to some other process.
    return pid > 0 && pid <= 0x3fffffff && isProcessAlive(quint32(pid)) &&
           processExecutableName(QStringLiteral("/proc/%1").arg(pid)) == QLatin1String("chronyd");
}

// The chronyd the pid file names, when it still runs; 0 otherwise. Where a normal
// user may not enter the pid file's folder (root's /run/chrony), the first live
// chronyd of the machine stands for it.
qint64 runningPid(const STimeServiceBackend& b)
{
    const QFileInfo folder(QFileInfo(b.pidFile).absolutePath());
    if (folder.exists() && !folder.isExecutable()) {
        for (const ProcessEntry& e : listProcesses())
            if (e.exeName == QLatin1String("chronyd") && isProcessAlive(e.pid))
                return e.pid;
        return 0;
    }
    bool ok = false;
    // The file may outlive its chronyd, and the id may since belong to another program, so the
    // number counts only when a live process named chronyd has it.
    const qint64 pid = readSmall(b.pidFile, 32).trimmed().toLongLong(&ok);
    return ok && liveChronyd(pid) ? pid : 0;
}

uint pidOwner(qint64 pid) { return QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId(); }

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so it is asked at least once even with a timeout
    // of 0.
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

// The last few non-empty lines of a command's output.
QString lastLines(const QByteArray& output)
{
    QStringList lines;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    // With 5 lines, mid starts at 2 and keeps the last three; with 2 lines the start is held at 0
    // and both stay.
    return lines.mid(qMax(0, lines.size() - kMaxDetailLines)).join(QLatin1Char('\n'));
}

// One command of a batch. mayFail is for steps whose failure must not end the batch, such as
// stopping a service that is not running.
struct Step {
    QStringList words; // program, then its arguments
    bool mayFail = false;
};

STimeServiceResult failed(TimeServiceFailure failure, const QString& detail = QString())
{
    STimeServiceResult r;
    r.failure = failure;
    r.detail = detail;
    return r;
}

// Runs the steps, directly or all at once through the elevator.
STimeServiceResult runSteps(const STimeServiceBackend& b, const QList<Step>& steps, bool elevate)
{
    if (!b.runner)
        return failed(TimeServiceFailure::ServiceFailed);
    if (!elevate) {
        // Ends at the first required step that fails. The steps before it have taken effect and
        // are not undone.
        for (const Step& s : steps) {
            QByteArray output;
            const int code = b.runner->run(s.words.first(), s.words.mid(1), b.commandTimeoutMs, &output);
            if (code != 0 && !s.mayFail)
                return failed(TimeServiceFailure::ServiceFailed, lastLines(output));
        }
        STimeServiceResult ok;
        ok.ok = true;
        return ok;
    }
    // With bash -c the word after the script becomes $0 and the next one $1, so the name has to
    // stand before the separator.
    QStringList args{QStringLiteral("/bin/bash"), QStringLiteral("-c"), QLatin1String(kBatchScript),
                     QStringLiteral("tavrin-ntp"), QLatin1String(kBatchSeparator)};
    for (const Step& s : steps) {
        if (s.mayFail)
            args << QStringLiteral("-");
        args << s.words << QLatin1String(kBatchSeparator);
    }
    QByteArray output;
    const int code = b.runner->run(findProgram(b.elevator), args, b.commandTimeoutMs, &output);
    if (code == 0) {
        STimeServiceResult ok;
        ok.ok = true;
        return ok;
    }
    // pkexec: 126 the request was dismissed, 127 not authorised.
    if (code == 126 || code == 127)
        return failed(TimeServiceFailure::ElevationRefused, lastLines(output));
    return failed(TimeServiceFailure::ServiceFailed, lastLines(output));
}

// Stores `values`: here when this process may write the store, else by a step
// that root runs (`install` of a file prepared here, kept alive by `prepared`).
bool storeValues(const STimeServiceBackend& b, const QMap<QString, QVariant>& values, bool elevate, QList<Step>& steps,
                 std::unique_ptr<QTemporaryFile>& prepared)
{
    // On this path no step is added. The callers read an empty list as "already written" and check
    // the stored values at once.
    if (b.store->writable() || !elevate)
        return b.store->write(values);
    const QString target = b.store->installTarget();
    if (target.isEmpty())
        return false;
    // The caller has to hold this until the steps have run: destroying the object deletes the file
    // that install is to copy.
    prepared = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tavrin-ntp-XXXXXX.conf"));
    const QByteArray text = b.store->render(values);
    // The flush matters because another process reads the file, and it would not see bytes still
    // in this one's buffer.
    if (!prepared->open() || prepared->write(text) != text.size() || !prepared->flush())
        return false;
    // The temporary file is readable by its owner only, so the mode is set for the chronyd that
    // reads the copy under another user. "--" ends the options before the two paths.
    steps << Step{{QStringLiteral("install"), QStringLiteral("-m"), QStringLiteral("0644"), QStringLiteral("--"),
                   prepared->fileName(), target}};
    return true;
}

// The steps that stop a running chronyd of our own and wait until it is gone.
void stopSteps(const STimeServiceBackend& b, qint64 pid, bool mayFail, QList<Step>& steps)
{
    // Whole seconds, at least one: 2500 ms gives 2, and 500 ms would give 0, which timeout takes
    // as no limit.
    const QString seconds = QString::number(qMax(1, b.processWaitMs / 1000));
    steps << Step{{QStringLiteral("kill"), QStringLiteral("-TERM"), QString::number(pid)}, mayFail};
    // chronyd is not a child of the shell, so the shell's own wait cannot be used. tail ends by
    // itself once the process is gone, looking every 0.1 s, and timeout bounds it. Running out of
    // time does not end the batch.
    steps << Step{{QStringLiteral("timeout"), seconds, QStringLiteral("tail"), QStringLiteral("--pid=%1").arg(pid),
                   QStringLiteral("-s"), QStringLiteral("0.1"), QStringLiteral("-f"), QStringLiteral("/dev/null")},
                  true};
}

// Whether this process may run the service steps itself.
bool serviceNeedsRoot(const STimeServiceBackend& b, bool systemd, qint64 pid)
{
    if (isRoot(b))
        return false;
    if (systemd)
        return true;
    // Without systemd, root is needed when the configuration or the running chronyd belongs to
    // somebody else. A user who owns both can do without a password.
    const uint me = ::geteuid();
    return QFileInfo(b.chronydConfig).ownerId() != me || (pid != 0 && pidOwner(pid) != me);
}
} // namespace

// Returns the exit code, or -1 when the program did not start or did not end in time. Of a long
// output only the end is kept, where the error message usually stands.
int ProcessCommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    // Started and waited for on a launcher thread, never forked from the caller's.
    const tavrin::SChildResult r = tavrin::runProcessAndWait(program, arguments, timeoutMs, tavrin::RunMergeErrors);
    if (!r.started)
        return -1;
    if (output)
        *output = r.output.right(kMaxStoreBytes);
    if (!r.finished) {
        LOG_ERROR("%s did not end within %d ms", program.toLocal8Bit().constData(), timeoutMs);
        return -1;
    }
    return r.exitCode;
}

QStringList ChronyDropInStore::servingLines()
{
    // "allow" lets clients ask for the time; "local" makes chronyd answer even while the PC itself
    // has no time source, as on a closed camera network.
    return {QStringLiteral("allow"), QStringLiteral("local stratum 10")};
}

// Writes each setting as a comment such as "# Start=2", which chronyd ignores and read takes back.
// The directives follow only when the server is enabled, so a disabled file keeps its settings but
// makes chronyd serve nothing.
QByteArray ChronyDropInStore::text(const QMap<QString, QVariant>& values)
{
    QByteArray text = "# Written by Tavrin: the PC as NTP server for its cameras.\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Names and values are ours; keep each on one line all the same.
        QString line = it.key() + QLatin1Char('=') + it.value().toString();
        // A line break inside a value would put the rest on a line of its own, where chronyd would
        // read it as a directive.
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text += "# " + line.toUtf8() + '\n';
    }
    if (values.value(QLatin1String(kEnabled)).toInt() == 1)
        for (const QString& l : servingLines())
            text += l.toUtf8() + '\n';
    return text;
}

QMap<QString, QVariant> ChronyDropInStore::read()
{
    QMap<QString, QVariant> out;
    QFile file(m_path);
    // A file that is absent or unreadable looks the same as one with no settings: an empty map.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray text = file.read(kMaxStoreBytes);
    for (const QByteArray& raw : text.split('\n')) {
        if (!raw.startsWith("# "))
            continue;
        const QString line = QString::fromUtf8(raw.mid(2)).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Passes over comments that are not settings: those without a '=' or with nothing before
        // it, and sentences, where a space comes before the '='. A value may contain spaces and
        // further '=' signs, since the line is cut at the first one only.
        if (eq <= 0 || line.contains(QLatin1Char(' ')) && line.indexOf(QLatin1Char(' ')) < eq)
            continue;
        out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

bool ChronyDropInStore::write(const QMap<QString, QVariant>& values)
{
    SaveOptions options;
    // chronyd may run under another user and has to be able to read the file.
    options.mode = 0644;
    QString error;
    if (writeFileSafely(m_path, render(values), &error, options))
        return true;
    LOG_ERROR("%s", error.toLocal8Bit().constData());
    return false;
}

bool ChronyDropInStore::writable() const
{
    // The file is replaced through a new file beside it: the folder must be writable.
    const QFileInfo folder(QFileInfo(m_path).absolutePath());
    return folder.isDir() && folder.isWritable();
}

STimeServiceBackend STimeServiceBackend::system()
{
    // Starts from the defaults; a setting from the file replaces one only when it passes its check
    // below, so a missing or unfit entry changes nothing.
    STimeServiceBackend b;
    // The user's copy when the program folder is not writable, else the shipped one.
    const QString iniPath = dataFileToRead(QStringLiteral("Conf/config.ini"));
    // A file larger than INI files are is not read (the settings keep their defaults).
    const bool readable = fileSize(iniPath) <= kMaxIniFileBytes;
    if (!readable)
        LOG_ERROR("%s is larger than %s: the time service settings keep their defaults",
                  iniPath.toLocal8Bit().constData(), byteSizeText(kMaxIniFileBytes).toLocal8Bit().constData());
    QSettings ini(readable ? iniPath : QString(), QSettings::IniFormat);
    const auto text = [&ini, readable](const char* key) {
        return readable ? ini.value(QLatin1String(key)).toString().trimmed() : QString();
    };
    const QString unit = text("TimeService/Unit");
    // A unit name, not an option or a path.
    if (!unit.isEmpty() && !unit.startsWith(QLatin1Char('-')) && !unit.contains(QLatin1Char('/')))
        b.unit = unit;
    const QString mode = text("TimeService/Mode").toLower();
    if (mode == QLatin1String("systemd"))
        b.mode = TimeServiceMode::Systemd;
    else if (mode == QLatin1String("process"))
        b.mode = TimeServiceMode::Process;
    // Paths only: an option in their place would change what the commands do.
    const auto path = [&text](const char* key, QString& into) {
        const QString value = text(key);
        if (value.startsWith(QLatin1Char('/')))
            into = value;
    };
    path("TimeService/Chronyd", b.chronyd);
    path("TimeService/ChronydConfig", b.chronydConfig);
    path("TimeService/PidFile", b.pidFile);
    QString dropIn = defaultChronyDropInPath();
    path("TimeService/DropInFile", dropIn);
    b.runner = std::make_shared<ProcessCommandRunner>();
    b.store = std::make_shared<ChronyDropInStore>(dropIn);
    return b;
}

// Returns the backend in use before, so that the caller can put it back. When none was set yet,
// that is the one built from the configuration.
STimeServiceBackend setTimeServiceBackend(const STimeServiceBackend& backend)
{
    QMutexLocker locker(&backendLock());
    STimeServiceBackend previous = backendSlot() ? *backendSlot() : STimeServiceBackend::system();
    backendSlot().reset(new STimeServiceBackend(backend));
    return previous;
}

// Only the enabled key changes what chronyd does; the others are stored as comments and read back.
QMap<QString, QVariant> ntpServerValues()
{
    return {{QStringLiteral("Parameters/Type"), QStringLiteral("NTP")},
            {QStringLiteral("Config/AnnounceFlags"), 5},
            {QLatin1String(kEnabled), 1},
            {QStringLiteral("Start"), 2},
            {QStringLiteral("DelayedAutostart"), 1}};
}

bool ntpServiceRunning()
{
    // With systemd the exit code of is-active decides, 0 meaning active. Otherwise a live chronyd
    // found by runningPid is enough.
    const STimeServiceBackend b = currentBackend();
    if (!useSystemd(b))
        return runningPid(b) != 0;
    if (!b.runner)
        return false;
    return b.runner->run(QStringLiteral("systemctl"), {QStringLiteral("is-active"), QStringLiteral("--quiet"), b.unit},
                         b.commandTimeoutMs) == 0;
}

// Checks the store, the program and the way to root first, so these failures leave the PC
// unchanged. After that the order is fixed: settings first, then the service restart, because
// chronyd reads its configuration when it starts.
STimeServiceResult enableNtpServer()
{
    const STimeServiceBackend b = currentBackend();
    if (!b.store)
        return failed(TimeServiceFailure::SettingsNotStored);
    const QString chronyd = findProgram(b.chronyd);
    if (chronyd.isEmpty())
        return failed(TimeServiceFailure::ChronyMissing, b.chronyd);
    const bool systemd = useSystemd(b);
    // Left at 0 under systemd, where systemctl finds and stops the process itself.
    const qint64 pid = systemd ? 0 : runningPid(b);
    const bool elevate = !isRoot(b) && (!b.store->writable() || serviceNeedsRoot(b, systemd, pid));
    if (elevate && findProgram(b.elevator).isEmpty())
        return failed(TimeServiceFailure::NeedsRoot);

    // The new values are laid over the stored ones, since a write replaces the whole file and
    // would otherwise lose the other keys.
    QMap<QString, QVariant> values = b.store->read();
    const QMap<QString, QVariant> wanted = ntpServerValues();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        values.insert(it.key(), it.value());
    QList<Step> steps;
    std::unique_ptr<QTemporaryFile> prepared;
    if (!storeValues(b, values, elevate, steps, prepared))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());
    // An empty list means the file was written directly, so a failed write is caught before the
    // service is touched. With an install step pending, the file is not there yet and is checked
    // after the batch.
    if (steps.isEmpty() && !stuck(*b.store, wanted))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());

    if (systemd) {
        // The stop may fail, because the unit need not be running; the start must succeed.
        steps << Step{{QStringLiteral("systemctl"), QStringLiteral("stop"), b.unit}, true};
        steps << Step{{QStringLiteral("systemctl"), QStringLiteral("start"), b.unit}};
    } else {
        if (pid != 0)
            stopSteps(b, pid, true, steps);
        QStringList start{chronyd, QStringLiteral("-f"), b.chronydConfig};
        // A normal user's own chronyd: chronyd refuses to run without root unless told.
        if (!elevate && !isRoot(b) && !b.chronydArguments.contains(QStringLiteral("-U")))
            start << QStringLiteral("-U");
        start << b.chronydArguments;
        steps << Step{start};
    }
    STimeServiceResult result = runSteps(b, steps, elevate);
    if (!result.ok)
        return result;
    // Needed for the elevated case, where install has only now put the file in place.
    if (!stuck(*b.store, wanted))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());
    // The start command can succeed and chronyd still exit soon after, so the process itself is
    // looked for until processWaitMs is over.
    if (!systemd && !waitFor([&b] { return runningPid(b) != 0; }, b.processWaitMs))
        return failed(TimeServiceFailure::ServiceFailed,
                      QCoreApplication::translate("TimeService", "chronyd did not stay up (no process in %1)").arg(b.pidFile));
    return result;
}

// Mirrors enableNtpServer with two differences: chronyd need not be installed, and the service is
// left stopped, not restarted.
STimeServiceResult disableNtpServer()
{
    const STimeServiceBackend b = currentBackend();
    if (!b.store)
        return failed(TimeServiceFailure::SettingsNotStored);
    const bool systemd = useSystemd(b);
    const qint64 pid = systemd ? 0 : runningPid(b);
    // Who owns the configuration does not matter here, unlike for enabling, because no chronyd is
    // started from it.
    const bool stopNeedsRoot = systemd || (pid != 0 && pidOwner(pid) != ::geteuid());
    const bool elevate = !isRoot(b) && (!b.store->writable() || stopNeedsRoot);
    if (elevate && findProgram(b.elevator).isEmpty())
        return failed(TimeServiceFailure::NeedsRoot);

    QMap<QString, QVariant> values = b.store->read();
    // Only this key changes; the other settings stay stored for the next time the server is
    // enabled.
    values.insert(QLatin1String(kEnabled), 0);
    const QMap<QString, QVariant> wanted{{QLatin1String(kEnabled), 0}};
    QList<Step> steps;
    std::unique_ptr<QTemporaryFile> prepared;
    if (!storeValues(b, values, elevate, steps, prepared))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());
    if (steps.isEmpty() && !stuck(*b.store, wanted))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());

    // Here the stop is the purpose of the call, so unlike in enableNtpServer its failure is
    // reported.
    if (systemd)
        steps << Step{{QStringLiteral("systemctl"), QStringLiteral("stop"), b.unit}};
    else if (pid != 0)
        stopSteps(b, pid, false, steps);
    // When the file was written directly and no chronyd runs, there is nothing left to do, and the
    // call succeeds without a command or a password request.
    STimeServiceResult result;
    result.ok = true;
    if (!steps.isEmpty())
        result = runSteps(b, steps, elevate);
    if (!result.ok)
        return result;
    if (!stuck(*b.store, wanted))
        return failed(TimeServiceFailure::SettingsNotStored, b.store->installTarget());
    // Waits for this very process to go; a chronyd with another id does not count as a failure to
    // stop.
    if (pid != 0 && !waitFor([&b, pid] { return runningPid(b) != pid; }, b.processWaitMs))
        return failed(TimeServiceFailure::ServiceFailed,
                      QCoreApplication::translate("TimeService", "chronyd (process %1) did not stop").arg(pid));
    return result;
}

// Failures that explain themselves return at once. The others go on to the end, where the detail,
// a file path or the command's last lines, is added on a line of its own.
QString timeServiceFailureText(const STimeServiceResult& result)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("TimeService", text); };
    QString text;
    switch (result.failure) {
    case TimeServiceFailure::None: return QString();
    case TimeServiceFailure::ChronyMissing:
        return tr("The time service chrony is not installed on this PC. Install the package chrony, then try again.");
    case TimeServiceFailure::NeedsRoot:
        return tr("Changing the PC's time service needs root rights. Run Tavrin as root, or install pkexec so that "
                  "Tavrin can ask for the password.");
    case TimeServiceFailure::ElevationRefused:
        text = tr("Root rights were not granted, so nothing was changed. Try again and give the password.");
        break;
    case TimeServiceFailure::SettingsNotStored:
        text = result.detail.isEmpty() ? tr("The NTP server settings could not be stored.")
                                       : tr("The NTP server settings could not be stored. Check that this file "
                                            "can be written:");
        break;
    case TimeServiceFailure::ServiceFailed:
        text = result.detail.isEmpty() ? tr("The time service failed.") : tr("The time service failed. Its message:");
        break;
    }
    if (!result.detail.isEmpty())
        text += QLatin1Char('\n') + result.detail;
    return text;
}

} // namespace tavrin

using namespace tavrin;

// These three reduce the outcome to a bool; a caller that wants to show the reason needs the full
// result and timeServiceFailureText.
bool isW32TimeRunning() { return ntpServiceRunning(); }

bool enableW32TimeNtpServer() { return enableNtpServer().ok; }

bool disableW32TimeNtpServer() { return disableNtpServer().ok; }
