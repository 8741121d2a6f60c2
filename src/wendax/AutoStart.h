// Start at log-on: an XDG autostart desktop entry per program name.
#pragma once

#include <QString>

namespace wendax {

// "<user configuration folder>/autostart"
QString autostartFolder();
QString autostartEntryPath(const QString& name);
// The program path as one argument of a desktop entry's Exec key: double-quoted,
// with the characters the format reserves escaped.
QString execArgument(const QString& programPath);
bool hasAutostartEntry(const QString& name);
// The Exec value of the entry as written in the file (empty when there is none).
QString autostartExec(const QString& name);
// Writes the entry unless it already starts this program path. False when writing failed.
bool writeAutostartEntry(const QString& name, const QString& programPath);
bool removeAutostartEntry(const QString& name);

} // namespace wendax
