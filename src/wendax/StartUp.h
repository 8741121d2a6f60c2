// Start-up helpers of Wendax: program folder, daily log file, single instance.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace wendax {

// The first argument that asks for a start by Tavrin.
extern const char* const ExternalStartArgument;

// Folder of the running executable, without a trailing separator, in the local 8-bit encoding.
QByteArray getExeDirectory();

// Where Wendax writes its files (settings, log): the program folder when it is
// writable, else the user's data folder ("~/.local/share/Wendax").
QString dataFolder(const QString& programFolder);

// The language file Tavrin writes: "Conf/language.ini" below Tavrin's data folder
// when the program folder is not writable and Tavrin has written one there, else
// the program folder's.
QString tavrinLanguageFile(const QString& programFolder);

// True when the first argument after the program name is exactly "External_Start".
bool isExternalStart(const QStringList& arguments);

// "<folder>/log_Wendax_yyyy_MM_dd.txt"
QString logFilePath(const QString& logFolder, const QDate& day);
// True for the names of Wendax's log files: "log_Wendax_yyyy_MM_dd.txt" and the later
// files of its day, "log_Wendax_yyyy_MM_dd.<n>.txt".
bool isLogFileName(const std::string& name);

// Deletes Wendax's own log files (isLogFileName) of the folder last modified 3 or more
// days (midnights) before `now`, logging each; every other file stays. Returns how many
// were deleted.
int removeOldLogFiles(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// Keeps other Wendax processes of this user out while it is held. A lock left by a
// process that has ended is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    // True when this process is the only instance (also when no lock file can be made
    // at all: the program then runs rather than refuse to start).
    bool acquire();
    bool isHeld() const { return m_held; }
    static QString defaultLockPath();

private:
    QLockFile m_lock;
    bool m_held = false;
};

// Modal message boxes go through this; tests and unattended runs replace it.
// Arguments: title, text. The default shows an information box with an OK button;
// with WENDAX_ANSWER_MODALS=1 in the environment the box is answered at once and
// its text written to the standard error.
using MessageSeam = std::function<void(const QString&, const QString&)>;
void setMessageSeam(MessageSeam seam);
void showInformation(const QString& title, const QString& text);

} // namespace wendax
