// Small settings facade over CConfiguration and "Conf/version".
#pragma once

#include <QByteArray>
#include <QString>

namespace tavrin {
// Version text of the first line of "Conf/version": the text between the first and the
// second ":" (to the end with one ":"); a line without ":" is taken whole.
QString parseVersionLine(const QByteArray& firstLine);
// Text returned when "Conf/version" cannot be opened.
inline QString defaultVersionText() { return QStringLiteral("Ver 2.2.1"); }
} // namespace tavrin

class CAppSettings {
public:
    static CAppSettings& instance();

    // Reads "Conf/version" (relative to the current directory) and hands the text to
    // setDumpVersion; "Ver 2.2.1" when the file cannot be opened.
    QString version() const;
    // Reads "Conf/version" of `programDir` for the dump names only: called right
    // after the crash handler is installed, so a crash at any later point writes a
    // dump named with the version.
    static void loadDumpVersion(const QString& programDir);
    int logLevel() const;
    int autoRun() const;
    bool setAutoRun(bool on);

private:
    CAppSettings() = default;
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;
};
