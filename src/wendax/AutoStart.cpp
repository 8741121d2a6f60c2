/*
 * Keeps one desktop entry per program name in the user's autostart folder, so that the session
 * starts the program at log-on. Writing quotes the program path, compares it with the Exec value
 * already on disk and replaces the file when the two differ. No state is held between calls: the
 * file is the record, found again through the name.
 */
#include "AutoStart.h"

#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace wendax {

QString autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString autostartEntryPath(const QString& name)
{
    return autostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// With these rules /opt/a$b becomes "/opt/a\\$b", a single backslash becomes four, and 50% becomes
// 50%%.
QString execArgument(const QString& programPath)
{
    // Inside a quoted argument ", `, $ and \ take a backslash; the value itself then
    // escapes each backslash once more. A field code needs its % doubled.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\");
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue; // a line break would end the entry's line
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool hasAutostartEntry(const QString& name)
{
    return QFile::exists(autostartEntryPath(name));
}

// Gives the value back still quoted and escaped, so it compares directly with the result of
// execArgument. An entry that cannot be opened reads as empty.
QString autostartExec(const QString& name)
{
    QFile file(autostartEntryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
        else if (inEntry && trimmed.startsWith(QLatin1String("Exec")))
        {
            const int eq = trimmed.indexOf(QLatin1Char('='));
            // Compares the whole key, since a longer key that merely begins with Exec passes the
            // test above.
            if (eq > 0 && trimmed.leftRef(eq).trimmed() == QLatin1String("Exec"))
                return trimmed.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

// The Exec value alone decides, so an entry that starts the same path keeps other lines changed by
// hand.
bool writeAutostartEntry(const QString& name, const QString& programPath)
{
    const QString exec = execArgument(programPath);
    if (autostartExec(name) == exec)
        return true;
    if (!QDir().mkpath(autostartFolder()))
        return false;
    QString text;
    QTextStream out(&text);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << '\n'
        << "Exec=" << exec << '\n'
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return tavrin::writeFileSafely(autostartEntryPath(name), text.toUtf8());
}

// An entry that does not exist counts as removed.
bool removeAutostartEntry(const QString& name)
{
    const QString path = autostartEntryPath(name);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace wendax
