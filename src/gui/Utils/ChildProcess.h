// Child processes of the program.
//
// Each child starts through tavrin::spawnChild (posix_spawn, which does not copy the
// parent's memory: a fork of a process holding gigabytes of frames takes tenths of a
// second and holds up its other threads meanwhile), and never on the GUI thread: the
// start and every wait run on the launcher's own threads. Children are started with
// standard input from /dev/null and no file descriptor of the program but standard
// output and error.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

namespace tavrin {

struct SChildResult {
    bool started = false;   // the program was started
    bool finished = false;  // it ended within the time limit (otherwise it was killed)
    int exitCode = -1;      // its exit code when it ended normally, else -1
    QByteArray output;      // what it wrote to standard output (and error, when merged)
    qint64 pid = 0;
};

// Starts `program` without waiting for it, in a session of its own (an ended
// child is reaped in the background). `started` runs on a launcher thread with
// the pid, 0 when the program could not be started. A program without "/" is
// looked up in PATH; a relative path is taken from the current directory.
bool startDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingDir = QString(), std::function<void(qint64 pid)> started = {});

// The same, waiting on the calling thread for the start only: the pid, or 0.
// `environment`: "NAME=value" entries the child gets on top of this program's.
// With `output`, the child's standard output is a pipe whose read end (close-on-exec)
// is stored there for the caller to read and close; -1 when the start failed.
qint64 startDetachedProcessAndWait(const QString& program, const QStringList& arguments,
                                   const QString& workingDir = QString(), const QStringList& environment = {},
                                   int* output = nullptr);

enum ERunFlag : unsigned {
    RunMergeErrors = 1,           // standard error into the output too
    RunLeaveAtTimeout = 2,        // past the time limit the child is left running, not killed
};

// Runs `program` to its end, or until `timeoutMs` has passed (then it is killed),
// collecting its standard output; `done` runs on a launcher thread with the
// result. The runs and starts return false, doing nothing, once the program is ending.
bool runProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                std::function<void(const SChildResult&)> done, unsigned flags = 0);

// The same, waiting on the calling thread for the result.
SChildResult runProcessAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                               unsigned flags = 0);

// Opens a file, folder or URL with the desktop's program for it ("xdg-open",
// started on a launcher thread). False when it cannot be asked for (no xdg-open).
bool openUrlExternally(const QUrl& url);
// The same; `failed` runs on a launcher thread when xdg-open cannot start or
// reports that it found no program for the URL.
bool openUrlExternally(const QUrl& url, std::function<void()> failed);
// Replaces what openUrlExternally does (tests); an empty function restores it.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

// Replaces the clock the time limits of the runs are counted on (tests); an empty
// function restores the steady clock.
void setChildLimitClock(std::function<std::chrono::steady_clock::time_point()> now);

// Calls `work` on a launcher thread (not the caller's).
bool runOnLauncher(std::function<void()> work);

// Waits until no launcher task runs or is queued (tests).
void waitForLauncherIdle();

// The thread that last started a child (tests: never the GUI thread).
Qt::HANDLE lastSpawningThread();

// True while the reaper of detached children has none left and sleeps (tests).
bool launcherReaperAsleep();

}  // namespace tavrin
