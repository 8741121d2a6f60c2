/*
 * Answers questions about processes from /proc and ends processes by signal. findProcessId picks
 * from the list listProcesses builds, killProcess hands that id to terminateProcess, and
 * isProcessAlive tells when the process is gone. countRunningProcesses walks the folder on its
 * own, to spare the status reads for processes of other names. Nothing is cached: each answer is a
 * snapshot, and a process may end between two steps, which the code treats as a normal case.
 */
#include "Utils/ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const int kPollMs = 10;

QString procPath(quint32 pid, const char* leaf)
{
    return QStringLiteral("/proc/") + QString::number(pid) + QLatin1Char('/') + QLatin1String(leaf);
}

// Target of a /proc link, empty when it cannot be read.
QString readLink(const QString& path)
{
    char buffer[4096];
    const QByteArray local = QFile::encodeName(path);
    const ssize_t n = ::readlink(local.constData(), buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return QString();
    // readlink writes no terminating zero, so the text is taken by its length.
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

QString executablePath(const QString& processDir)
{
    QString exe = readLink(processDir + QStringLiteral("/exe"));
    // The kernel adds this 10-character suffix once the file is removed or replaced; without the
    // cut, a program updated while it runs would no longer match its name.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    return exe;
}

QString firstCommandWord(const QString& processDir)
{
    QFile cmdline(processDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = cmdline.read(4096);
    // The words of a command line are separated by zero bytes, so a path with spaces stays whole.
    // A kernel thread has an empty command line and gives an empty result.
    const int end = data.indexOf('\0');
    return QFile::decodeName(end < 0 ? data : data.left(end));
}

QString defaultDir(const QString& preferredDir)
{
    if (!preferredDir.isEmpty())
        return QDir::cleanPath(preferredDir);
    // applicationDirPath needs an application object. Without one the result is empty, and
    // findProcessId then has no preferred folder.
    return QCoreApplication::instance() ? QDir::cleanPath(QCoreApplication::applicationDirPath()) : QString();
}

// Real user id of a process ("Uid:" of its status, readable for every process,
// also one that is not dumpable, whose /proc entries belong to root); -1 when unknown.
qint64 realUserId(quint32 pid)
{
    QFile status(procPath(pid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a /proc file shows size 0, so QFile::atEnd cannot be asked.
    for (const QByteArray& line : status.read(16384).split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        // The line holds the real, effective, saved and file system ids, separated by tabs:
        // "Uid:\t1000\t0\t0\t0" gives 1000.
        const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// First field of the "Uid:" line of a process status file; false when unreadable.
bool processUid(const QString& statusPath, uint& uid)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = status.read(16384).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            uid = line.mid(4).simplified().split(' ').value(0).toUInt(&ok);
            return ok;
        }
    }
    return false;
}

// HOME and XDG_DATA_HOME of a process; false when its environment is unreadable.
bool processRoaming(const QString& environPath, QByteArray& home, QByteArray& dataHome)
{
    QFile environ(environPath);
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    // Variables are separated by zero bytes. One that is absent leaves its output empty, the same
    // as qgetenv gives for an unset variable, so the two sides compare equal.
    const QList<QByteArray> vars = environ.read(1 << 20).split('\0');
    for (const QByteArray& v : vars) {
        if (v.startsWith("HOME="))
            home = v.mid(5);
        else if (v.startsWith("XDG_DATA_HOME="))
            dataHome = v.mid(14);
    }
    return true;
}

} // namespace

QString processExecutableName(const QString& processDir, bool* fromLink)
{
    const QString exe = executablePath(processDir);
    if (fromLink)
        *fromLink = !exe.isEmpty();
    const QString named = exe.isEmpty() ? firstCommandWord(processDir) : exe;
    return named.isEmpty() ? QString() : QFileInfo(named).fileName();
}

QList<ProcessEntry> listProcesses(bool* ok)
{
    QList<ProcessEntry> list;
    QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.exists() ? proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)
                                              : QStringList();
    QList<quint32> pids;
    for (const QString& entry : entries) {
        bool numeric = false;
        const quint32 pid = entry.toUInt(&numeric);
        if (numeric && pid > 0)
            pids << pid;
    }
    // Sorted as numbers, since the order of the folder entries is not defined; findProcessId
    // relies on this to prefer the lowest id.
    std::sort(pids.begin(), pids.end());
    const uid_t self = ::getuid();
    for (quint32 pid : pids) {
        ProcessEntry e;
        e.pid = pid;
        struct stat st {};
        if (::stat(QFile::encodeName(procPath(pid, "")).constData(), &st) != 0)
            continue; // ended meanwhile
        const QString dir = QStringLiteral("/proc/") + QString::number(pid);
        const qint64 uid = realUserId(pid);
        // The owner of the /proc folder is only the fallback for an unreadable status, because
        // that folder belongs to root when the process is not dumpable.
        e.own = uid >= 0 ? uid == qint64(self) : st.st_uid == self;
        e.exePath = executablePath(dir);
        // A relative first word is not used, since it would have to be resolved against the other
        // process's working folder. exePath then stays empty, and findProcessId passes the process
        // over.
        if (e.exePath.isEmpty() && e.own) {
            const QString first = firstCommandWord(dir);
            if (first.startsWith(QLatin1Char('/')))
                e.exePath = QDir::cleanPath(first);
        }
        e.exeName = processExecutableName(dir);
        list << e;
    }
    // This process itself has an entry in /proc, so finding no id means the folder could not be
    // read.
    if (ok)
        *ok = !pids.isEmpty();
    return list;
}

quint32 findProcessId(const QString& name, const QString& preferredDir)
{
    if (name.isEmpty())
        return 0;
    const QString dir = defaultDir(preferredDir);
    quint32 first = 0;
    for (const ProcessEntry& e : listProcesses()) {
        // Only this user's processes whose executable could be read.
        if (!e.own || e.exePath.isEmpty() || e.exeName != name || !isProcessAlive(e.pid))
            continue;
        // A match in the wanted folder wins at once, even after others: with id 100 elsewhere and
        // id 200 in the folder, the result is 200. Without such a match it is 100.
        if (!dir.isEmpty() && QFileInfo(e.exePath).absolutePath() == dir)
            return e.pid;
        if (first == 0)
            first = e.pid;
    }
    return first;
}

bool isProcessRunning(const QString& name, const QString& preferredDir)
{
    return findProcessId(name, preferredDir) != 0;
}

bool isProcessAlive(quint32 pid)
{
    if (pid == 0)
        return false;
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The name in parentheses may itself contain spaces and ')', as in "12 (a) b) S 1", so the
    // fields cannot be split from the left.
    const QByteArray data = stat.read(1024);
    // "pid (comm) S ...": the state follows the last ')'.
    const int close = data.lastIndexOf(')');
    if (close < 0 || close + 2 >= data.size())
        return false;
    const char state = data.at(close + 2);
    return state != 'Z' && state != 'X' && state != 'x';
}

namespace {
bool waitGone(quint32 pid, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polled because waitpid works only for child processes. The check comes before the clock, so
    // a wait of 0 still looks once.
    while (isProcessAlive(pid)) {
        if (timer.elapsed() >= waitMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}
} // namespace

bool terminateProcess(quint32 pid, int waitMs)
{
    // Id 0 must not reach kill, where it means the caller's whole process group.
    if (pid == 0 || !isProcessAlive(pid))
        return false;
    // An unknown owner is -1, which equals no user id, so the process is left alone. The test also
    // holds for root, who could otherwise signal processes of other users.
    if (realUserId(pid) != qint64(::getuid()))
        return false;
    // ESRCH means the process ended between the check and the signal, which is the result wanted.
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return errno == ESRCH;
    if (waitGone(pid, qMax(0, waitMs)))
        return true;
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return errno == ESRCH;
    // SIGKILL takes a moment to act, so at least one second is allowed even when waitMs is 0. With
    // 3000 the call may take about 6 seconds in all.
    return waitGone(pid, qMax(waitMs, 1000));
}

bool killProcess(const QString& name, const QString& preferredDir, int waitMs)
{
    const quint32 pid = findProcessId(name, preferredDir);
    return pid != 0 && terminateProcess(pid, waitMs);
}

SProcessOwner SProcessOwner::current()
{
    SProcessOwner owner;
    owner.uid = ::getuid();
    owner.home = qgetenv("HOME");
    owner.dataHome = qgetenv("XDG_DATA_HOME");
    return owner;
}

int countRunningProcesses(const QString& executableName, const QString& procRoot, const SProcessOwner* owner)
{
    const SProcessOwner self = owner ? *owner : SProcessOwner::current();
    // One pass over the directory entries, with no status call per entry. Only this
    // user's processes count, and their executable link can be read: a process whose
    // link cannot be read (another user's, a kernel thread) is passed over at once.
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* dir = ::opendir(root.constData());
    if (!dir)
        return -1;
    // Tells a folder without process entries, reported as -1, from one where no process matches,
    // reported as 0.
    bool sawProcess = false;
    int count = 0;
    char target[4096];
    while (const dirent* entry = ::readdir(dir)) {
        // Some file systems do not report the entry type; such entries are judged by their name
        // below.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const char* name = entry->d_name;
        const size_t length = std::strlen(name);
        if (length == 0 || std::strspn(name, "0123456789") != length)
            continue;
        sawProcess = true;
        const QByteArray link = root + '/' + name + "/exe";
        const ssize_t n = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (n <= 0)
            continue;
        QByteArray path(target, static_cast<int>(n));
        if (path.endsWith(" (deleted)"))
            path.chop(10);
        // The name is compared before status and environment are opened, so those reads are spent
        // only on processes of the right name.
        if (QFile::decodeName(path.mid(path.lastIndexOf('/') + 1)) != executableName)
            continue;
        const QString base = procRoot + QLatin1Char('/') + QLatin1String(name);
        // Only this user's instances with the same roaming folder share the slots.
        uint uid = 0;
        if (!processUid(base + QStringLiteral("/status"), uid) || uid != self.uid)
            continue;
        QByteArray home, dataHome;
        // A process whose environment cannot be read is still counted, as its name and user
        // already match.
        if (processRoaming(base + QStringLiteral("/environ"), home, dataHome) &&
            (home != self.home || dataHome != self.dataHome))
            continue;
        ++count;
    }
    ::closedir(dir);
    return sawProcess ? count : -1;
}
