// What the whole-program benchmarks share: a scratch program folder with its own
// home, runtime and start directory (nothing of the user is read or written), the
// environment that points a started program at them and at a display, and the
// process figures they report (CPU time, memory).
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <sys/resource.h>

namespace benchsupport {

// User and system CPU time of this process so far, in nanoseconds.
inline int64_t processCpuNs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (int64_t(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 +
           (int64_t(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

// "VmHWM:" or "VmRSS:" of /proc/self/status, in MiB; -1 when not found.
inline double statusMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

inline bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// <root>/prog (the program folder), <root>/home, <root>/runtime and <root>/start
// (the start directory, with its Log folder).
class ScratchProgram {
public:
    QString root() const { return m_root.path(); }
    QString program() const { return root() + QStringLiteral("/prog"); }
    QString start() const { return root() + QStringLiteral("/start"); }
    QString startLog() const { return start() + QStringLiteral("/Log"); }

    // The folders, `executable` copied in as `name`, and the run-time tree beside it
    // (Conf, Skins, Language); with `libraries`, the shared libraries beside it too.
    bool install(const QString& executable, const QString& name, bool libraries)
    {
        if (!m_root.isValid() || !QDir().mkpath(program() + QStringLiteral("/Log")) || !QDir().mkpath(startLog()) ||
            !QDir().mkpath(root() + QStringLiteral("/home")) || !QDir().mkpath(root() + QStringLiteral("/runtime")))
            return false;
        QFile::setPermissions(root() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QDir bin = QFileInfo(executable).absoluteDir();
        if (!QFile::copy(executable, program() + QLatin1Char('/') + name))
            return false;
        if (libraries)
            for (const QFileInfo& lib :
                 bin.entryInfoList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files))
                if (!QFile::copy(lib.filePath(), program() + QLatin1Char('/') + lib.fileName()))
                    return false;
        for (const char* dir : {"Conf", "Skins", "Language"})
            if (bin.exists(QLatin1String(dir)) &&
                !copyTree(bin.filePath(QLatin1String(dir)), program() + QLatin1Char('/') + QLatin1String(dir)))
                return false;
        return true;
    }

    // Copies one more file into the program folder.
    bool add(const QString& file, const QString& name) const
    {
        return QFile::copy(file, program() + QLatin1Char('/') + name);
    }

    // The system environment with the scratch home and runtime, on `display`
    // ("": offscreen).
    QProcessEnvironment environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root() + QStringLiteral("/home");
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root() + QStringLiteral("/runtime"));
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        return env;
    }

private:
    QTemporaryDir m_root;
};

}  // namespace benchsupport
