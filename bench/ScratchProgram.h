// What the whole-program benchmarks share: a scratch program folder with its own
// home, runtime and start directory (nothing of the user is read or written), and
// the environment that points a started program at them and at a display.
#pragma once

#include "ProcessFigures.h"
#include "../tests/startup/ProgramInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>


namespace benchsupport {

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
        return testprogram::copyProgramFiles(bin, program(), libraries);
    }

    // Copies one more file into the program folder.
    bool add(const QString& file, const QString& name) const
    {
        return QFile::copy(file, program() + QLatin1Char('/') + name);
    }

    // The system environment with the scratch home (its XDG folders and the simulated
    // readers' state with it) and runtime, on `display` ("": offscreen).
    QProcessEnvironment environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root() + QStringLiteral("/home");
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("OSTRAKAM_STATE_DIR"), home + QStringLiteral("/.local/share/Ostrakam/readers"));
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
