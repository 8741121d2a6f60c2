// A copy of the program folder (the program, its libraries, Conf, Skins, Language)
// and a separate start directory and home, for tests that run the real program.
#pragma once

#include "CopyTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace testprogram {

inline QString readLogs(const QString& folder)
{
    QString all;
    QDirIterator it(folder, {QStringLiteral("*.log")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(f.readAll());
    }
    return all;
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The program folder's shared libraries (with `libraries`) and its run-time tree
// (Conf, Skins, Language), copied from `bin` into `program`.
inline bool copyProgramFiles(const QDir& bin, const QString& program, bool libraries = true)
{
    if (libraries)
        for (const QFileInfo& lib : bin.entryInfoList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files))
            if (!QFile::copy(lib.filePath(), program + QLatin1Char('/') + lib.fileName()))
                return false;
    for (const char* dir : {"Conf", "Skins", "Language"})
        if (bin.exists(QLatin1String(dir)) &&
            !testsupport::copyTree(bin.filePath(QLatin1String(dir)), program + QLatin1Char('/') + QLatin1String(dir)))
            return false;
    return true;
}

// Every entry below `folder` with its size, mode, owner and time of change.
inline QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        entries << QStringLiteral("%1 %2 %3 %4 %5.%6")
                       .arg(path.mid(folder.size()))
                       .arg(qint64(st.st_size))
                       .arg(st.st_mode, 0, 8)
                       .arg(st.st_uid)
                       .arg(qint64(st.st_mtim.tv_sec))
                       .arg(qint64(st.st_mtim.tv_nsec));
    }
    entries.sort();
    return entries;
}

// Ends a program still running when a check fails.
struct StopOnExit {
    QProcess& p;
    ~StopOnExit()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

struct Install {
    QTemporaryDir root{QDir::currentPath() + QStringLiteral("/run-XXXXXX")};
    QString program() const { return root.path() + QStringLiteral("/prog"); }
    QString start() const { return root.path() + QStringLiteral("/start"); }
    QString home() const { return root.path() + QStringLiteral("/home"); }
    // Where the configuration files of the instance slots lie.
    QString appData() const { return home() + QStringLiteral("/.local/share/Tavrin"); }

    // Copies `executable` into the program folder as "Tavrin" (the name decides the
    // configuration's file names), with the libraries and resources beside the
    // program `bin` folder's Tavrin.
    bool make(const QString& executable, const QString& programDir)
    {
        const QDir bin(programDir);
        if (!root.isValid() || !QDir().mkpath(program()) || !QDir().mkpath(start() + "/Log"))
            return false;
        if (!QFile::copy(executable, program() + QStringLiteral("/Tavrin")) || !copyProgramFiles(bin, program()))
            return false;
        return QDir().mkpath(program() + QStringLiteral("/Log")) && QDir().mkpath(home());
    }

    // Starts the program with the home of the install (or `homeDir`) and `cameras`
    // simulated readers; offscreen, or with no display at all. `asUser`: the command
    // that runs the program as another user (empty: this one).
    qint64 run(QProcess& p, const QStringList& args = {}, int cameras = 0, const QString& homeDir = QString(),
               bool offscreen = true, const QStringList& asUser = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString h = homeDir.isEmpty() ? home() : homeDir;
        env.insert(QStringLiteral("HOME"), h);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
        if (offscreen) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QString::number(cameras));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(start());
        const QString tavrin = program() + QStringLiteral("/Tavrin");
        if (asUser.isEmpty())
            p.start(tavrin, args);
        else
            p.start(asUser.first(), asUser.mid(1) << tavrin << args);
        return p.waitForStarted(10000) ? p.processId() : -1;
    }
};

} // namespace testprogram
