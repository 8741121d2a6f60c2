// Running part of a test as a normal user. A test run as root drops to the
// unprivileged user ("nobody") either for one program (setpriv) or for the whole
// process for a while (UnprivilegedScope); run as a normal user already, it runs
// as it is. Scratch folders the user can write live under /tmp, owned by it.
#pragma once

#include "FindTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct UnprivilegedUser {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

inline bool runningAsRoot() { return ::geteuid() == 0; }

// "nobody" from the user database, else 65534; the current user when not root.
inline UnprivilegedUser unprivilegedUser()
{
    UnprivilegedUser u;
    if (!runningAsRoot()) {
        u.uid = ::geteuid();
        u.gid = ::getegid();
        return u;
    }
    if (const passwd* pw = ::getpwnam("nobody")) {
        u.uid = pw->pw_uid;
        u.gid = pw->pw_gid;
    }
    return u;
}

// The words that run a program as the unprivileged user (empty when the test
// already runs as one), or empty with `why` set when setpriv is missing.
inline QStringList unprivilegedPrefix(QString* why = nullptr)
{
    if (!runningAsRoot())
        return {};
    const QString setpriv = findTool(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        if (why)
            *why = QStringLiteral("setpriv (util-linux) is missing");
        return {};
    }
    const UnprivilegedUser u = unprivilegedUser();
    return {setpriv, QStringLiteral("--reuid=%1").arg(u.uid), QStringLiteral("--regid=%1").arg(u.gid),
            QStringLiteral("--clear-groups")};
}

// For its lifetime the whole process runs as the unprivileged user: real and
// effective ids, no supplementary groups, no effective capability. Root stays the
// saved id, so the end of the scope returns to root. Programs started meanwhile
// run wholly as that user. A no-op when the test is not root.
class UnprivilegedScope {
public:
    UnprivilegedScope()
    {
        if (!runningAsRoot())
            return;
        const int n = ::getgroups(0, nullptr);
        m_groups.resize(n > 0 ? size_t(n) : 0);
        if (n > 0)
            ::getgroups(n, m_groups.data());
        const UnprivilegedUser u = unprivilegedUser();
        m_dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(u.gid, u.gid, 0) == 0 && ::setresuid(u.uid, u.uid, 0) == 0;
        if (!m_dropped)
            restore();
    }
    ~UnprivilegedScope() { restore(); }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

    // True when the process now runs as a normal user (dropped, or never root).
    bool ok() const { return m_dropped || !m_wasRoot; }

private:
    void restore()
    {
        if (!m_wasRoot || m_restored)
            return;
        m_restored = true;
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0
            || ::setgroups(m_groups.size(), m_groups.data()) != 0)
            std::abort(); // the rest of the test run would see the wrong user
    }

    const bool m_wasRoot = runningAsRoot();
    bool m_dropped = false;
    bool m_restored = false;
    std::vector<gid_t> m_groups;
};

// A scratch folder below /tmp that the unprivileged user owns (and every user
// may enter), removed with everything in it at the end.
class UserFolder {
public:
    UserFolder()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavrin-user-XXXXXX"));
        if (runningAsRoot())
            pattern = "/tmp/tavrin-user-XXXXXX"; // TMPDIR may lie where the user cannot enter
        if (!::mkdtemp(pattern.data()))
            return;
        m_path = QFile::decodeName(pattern);
        const UnprivilegedUser u = unprivilegedUser();
        m_ok = ::chmod(pattern.constData(), 0755) == 0 && (!runningAsRoot() || ::chown(pattern.constData(), u.uid, u.gid) == 0);
    }
    ~UserFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    UserFolder(const UserFolder&) = delete;
    UserFolder& operator=(const UserFolder&) = delete;

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // Hands a file or folder made by root over to the user.
    bool giveToUser(const QString& name) const
    {
        if (!runningAsRoot())
            return true;
        const UnprivilegedUser u = unprivilegedUser();
        return ::chown(QFile::encodeName(filePath(name)).constData(), u.uid, u.gid) == 0;
    }

private:
    QString m_path;
    bool m_ok = false;
};

// Whether `file` holds the capability to bind ports below 1024 (getcap).
inline bool hasPortCapability(const QString& file)
{
    const QString getcap = findTool(QStringLiteral("getcap"));
    if (getcap.isEmpty())
        return false;
    QProcess p;
    p.start(getcap, {file});
    if (!p.waitForFinished(10000))
        return false;
    return p.readAllStandardOutput().contains("cap_net_bind_service");
}

// Gives `file` the capability the way the set-up does (scripts/grant-port-capability.sh).
// Needs root; true when the file holds it afterwards.
inline bool grantPortCapability(const QString& file)
{
    if (!runningAsRoot())
        return hasPortCapability(file);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(TAVRIN_SOURCE_DIR "/scripts/grant-port-capability.sh"), file});
    return p.waitForFinished(30000) && p.exitCode() == 0 && hasPortCapability(file);
}

// The program `built` as a normal user's installation has it. Run as root: a copy
// in `folder` (with the files `companions` of its folder beside it) that every user
// may run, holding the port capability when `withCapability`. Run as a normal user:
// `built` itself, which must hold the capability already when `withCapability`.
// `why` says what is missing when the program cannot be had so.
inline QString portProgram(const UserFolder& folder, const QString& built, bool withCapability, QString& why,
                           const QStringList& companions = {})
{
    const QString name = QFileInfo(built).fileName();
    if (!runningAsRoot()) {
        if (withCapability && !hasPortCapability(built))
            why = name + QStringLiteral(" has no cap_net_bind_service: run scripts/grant-port-capability.sh on it as root");
        return built;
    }
    const QString copy = folder.filePath(name);
    bool ok = QFile::copy(built, copy)
              && QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                 | QFile::ReadOther | QFile::ExeOther);
    for (const QString& companion : companions)
        ok = ok && QFile::copy(QFileInfo(built).absolutePath() + QLatin1Char('/') + companion, folder.filePath(companion));
    if (!ok) {
        why = QStringLiteral("cannot copy ") + name;
        return QString();
    }
    if (withCapability && !grantPortCapability(copy))
        why = QStringLiteral("setcap cannot give the capability here (file system without extended attributes?)");
    return copy;
}

// A port below 1024 that no socket of the kind uses now (read from /proc/net), 0
// when none was found. Picked at random so that tests running at once differ.
inline quint16 freePrivilegedPort(bool udp)
{
    QSet<quint16> used;
    const QString kind = udp ? QStringLiteral("udp") : QStringLiteral("tcp");
    for (const QString& table : {QStringLiteral("/proc/net/") + kind, QStringLiteral("/proc/net/") + kind + "6"}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            const int colon = fields.at(1).lastIndexOf(':');
            bool ok = false;
            const uint port = fields.at(1).mid(colon + 1).toUInt(&ok, 16);
            if (colon > 0 && ok)
                used.insert(quint16(port));
        }
    }
    const quint16 low = 600, high = 1023;
    const quint16 start = quint16(low + QRandomGenerator::global()->bounded(high - low + 1));
    for (int i = 0; i <= high - low; ++i) {
        const quint16 port = quint16(low + (start - low + i) % (high - low + 1));
        if (!used.contains(port))
            return port;
    }
    return 0;
}

} // namespace testsupport
