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
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

QString executablePath(const QString& processDir)
{
    QString exe = readLink(processDir + QStringLiteral("/exe"));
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
    const int end = data.indexOf('\0');
    return QFile::decodeName(end < 0 ? data : data.left(end));
}

QString defaultDir(const QString& preferredDir)
{
    if (!preferredDir.isEmpty())
        return QDir::cleanPath(preferredDir);
    return QCoreApplication::instance() ? QDir::cleanPath(QCoreApplication::applicationDirPath()) : QString();
}

// Socket inodes of the process's open descriptors.
QSet<QString> socketInodes(quint32 pid)
{
    QSet<QString> inodes;
    const QDir fds(procPath(pid, "fd"));
    const QStringList entries = fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& fd : entries) {
        const QString target = readLink(fds.filePath(fd));
        if (target.startsWith(QLatin1String("socket:[")) && target.endsWith(QLatin1Char(']')))
            inodes.insert(target.mid(8, target.size() - 9));
    }
    return inodes;
}

// Inodes of the listening sockets on `port` in one /proc/<pid>/net/tcp* table.
QSet<QString> listeningInodes(const QString& table, quint16 port)
{
    QSet<QString> inodes;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return inodes;
    file.readLine(); // header
    const QByteArray portHex = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (int line = 0; line < 65536 && !file.atEnd(); ++line) {
        const QList<QByteArray> f = file.readLine(1024).simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (f.size() < 10 || f[3] != "0A")
            continue;
        const int colon = f[1].lastIndexOf(':');
        if (colon >= 0 && f[1].mid(colon + 1).toUpper() == portHex)
            inodes.insert(QString::fromLatin1(f[9]));
    }
    return inodes;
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
    std::sort(pids.begin(), pids.end());
    const uid_t self = ::getuid();
    for (quint32 pid : pids) {
        ProcessEntry e;
        e.pid = pid;
        struct stat st {};
        if (::stat(QFile::encodeName(procPath(pid, "")).constData(), &st) != 0)
            continue; // ended meanwhile
        e.own = st.st_uid == self;
        const QString dir = QStringLiteral("/proc/") + QString::number(pid);
        e.exePath = executablePath(dir);
        e.exeName = processExecutableName(dir);
        list << e;
    }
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
    if (pid == 0 || !isProcessAlive(pid))
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(procPath(pid, "")).constData(), &st) != 0 || st.st_uid != ::getuid())
        return false;
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return errno == ESRCH;
    if (waitGone(pid, qMax(0, waitMs)))
        return true;
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return errno == ESRCH;
    return waitGone(pid, qMax(waitMs, 1000));
}

bool killProcess(const QString& name, const QString& preferredDir, int waitMs)
{
    const quint32 pid = findProcessId(name, preferredDir);
    return pid != 0 && terminateProcess(pid, waitMs);
}

bool processListensOn(quint32 pid, quint16 port)
{
    if (pid == 0 || port == 0)
        return false;
    QSet<QString> listening = listeningInodes(procPath(pid, "net/tcp"), port);
    listening.unite(listeningInodes(procPath(pid, "net/tcp6"), port));
    if (listening.isEmpty())
        return false;
    return socketInodes(pid).intersects(listening);
}
