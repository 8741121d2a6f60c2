// Where tests, benches and their helpers look for a program: on PATH, then where
// Debian puts the administrator's tools (/usr/local/sbin, /usr/sbin, /sbin), which a
// normal user's PATH does not hold though the user may run most of them. The shell
// scripts' counterpart is scripts/find-tool.sh.
#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace testsupport {

// The program's full path, or empty when it is in neither place.
inline QString findTool(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(name);
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"),
                                                     QStringLiteral("/sbin")});
    return path;
}

inline bool haveTool(const QString& name) { return !findTool(name).isEmpty(); }

// The path to start the program by: found, else its name as given (the start then fails).
inline QString toolPath(const QString& name)
{
    const QString path = findTool(name);
    return path.isEmpty() ? name : path;
}

} // namespace testsupport
