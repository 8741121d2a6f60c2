// Processes of the machine, read from /proc: listing, lookup by executable name
// and termination.
#pragma once

#include <QList>
#include <QString>

struct ProcessEntry {
    quint32 pid = 0;
    QString exeName;   // executable file name, without folder
    QString exePath;   // full executable path; for this user's process whose link cannot be
                       // read (not dumpable: it holds a capability) the absolute first word of
                       // its command line; else empty when it cannot be read
    bool own = false;  // runs under this user (its real user id)
};

// Executable file name of the process whose /proc folder is `processDir`: the
// base name of its "exe" link, or, when that cannot be read (another user's
// process), of the first word of its command line. `fromLink` (optional) tells
// which. Empty when neither can be read.
QString processExecutableName(const QString& processDir, bool* fromLink = nullptr);

// Every process, in ascending id order. A process whose executable link cannot
// be read (another user's) is named by the first word of its command line.
// `ok` (optional) is false when the process list cannot be read.
QList<ProcessEntry> listProcesses(bool* ok = nullptr);

// Id of this user's process whose executable file name is `name` (exact,
// case-sensitive): the first one whose executable lies in `preferredDir`, else
// the first one; 0 when there is none. An empty `preferredDir` means the
// application folder.
quint32 findProcessId(const QString& name, const QString& preferredDir = QString());
bool isProcessRunning(const QString& name, const QString& preferredDir = QString());

// Ends the process findProcessId gives: SIGTERM, then SIGKILL when it is still
// there after `waitMs`. True when it is gone; false when there was none.
bool killProcess(const QString& name, const QString& preferredDir = QString(), int waitMs = 3000);

// The same for one process id (this user's processes only).
bool terminateProcess(quint32 pid, int waitMs = 3000);

// True while the process exists and has not ended (a zombie has ended).
bool isProcessAlive(quint32 pid);

// Whose processes count as running instances of a program: the same user with the
// same roaming folder (HOME and XDG_DATA_HOME of the process environment).
struct SProcessOwner {
    uint uid = 0;
    QByteArray home;
    QByteArray dataHome;
    static SProcessOwner current();
};

// Number of running processes whose executable file name is executableName and
// whose owner matches `owner` (the current user and roaming folder by default);
// -1 when the process list cannot be read. `procRoot` is "/proc" but for tests.
int countRunningProcesses(const QString& executableName, const QString& procRoot = QStringLiteral("/proc"),
                          const SProcessOwner* owner = nullptr);
