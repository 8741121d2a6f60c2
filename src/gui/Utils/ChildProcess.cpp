/*
 * Starts and waits for child processes on a pool of at most eight launcher threads, so that
 * callers do not spawn on their own thread. The plain calls queue work and report by callback on a
 * launcher thread, while the AndWait calls block until the result is there. A timed run goes
 * through runNow, which collects output and polls for the end; a detached child, or one left
 * running past its limit, is handed to adopt, and a separate reaper thread collects it. At program
 * exit the pool stops taking work, drops what is still queued and ends running waits early.
 */
#include "Utils/ChildProcess.h"

#include "ChildSpawn.h"
#include "Pellor.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tavrin {
namespace {

using Clock = std::chrono::steady_clock;
// When all eight are busy, further work waits in the queue.
constexpr int kMaxLaunchers = 8;
// Bounds how long an ended detached child stays uncollected: about 200 ms.
constexpr int kReapPollMs = 200;
// Length of one waiting step in runNow, and so roughly the delay in noticing an exit, the limit or
// the program's end.
constexpr int kWaitPollMs = 10;

std::atomic<Qt::HANDLE> g_lastSpawner{nullptr};

std::mutex g_openerLock;
std::mutex g_limitClockLock;
std::function<Clock::time_point()> g_limitClock;

// The replacement clock is called with the lock held, so it must not call setChildLimitClock
// itself.
Clock::time_point limitNow()
{
    std::lock_guard<std::mutex> lock(g_limitClockLock);
    return g_limitClock ? g_limitClock() : Clock::now();
}
// Guarded by g_openerLock. Empty means that xdg-open is used.
std::function<bool(const QUrl&)> g_opener;

// Worker threads for starts and waits, and the reaping of detached children.
class Launcher {
public:
    static Launcher& instance()
    {
        static Launcher launcher;
        return launcher;
    }

    ~Launcher()
    {
        {
            // Set under the lock so that a thread about to sleep cannot miss the change between
            // its test and its wait.
            std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
            m_stoppingFlag = true;  // running waits end early
        }
        m_wake.notify_all();
        m_reapWake.notify_all();
        // Joined without the lock, which the threads need in order to leave. The list cannot grow
        // meanwhile: with m_stopping set, neither post nor adopt adds a thread.
        for (std::thread& t : m_threads)
            t.join();
        // Detached children still running are left to the system.
    }

    bool stopping() const { return m_stoppingFlag.load(); }

    // False at exit, when nothing runs any more.
    bool post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stopping)
                return false;
            m_tasks.push_back(std::move(work));
            // Threads are created on demand, when no launcher is idle, and then stay until exit.
            if (m_idle == 0 && m_workers < kMaxLaunchers) {
                ++m_workers;
                m_threads.emplace_back([this] { loop(); });
            }
        }
        m_wake.notify_one();
        return true;
    }

    // Waits for queued and running work, not for detached children. Work on a launcher must not
    // call this: its own task keeps m_busy above 0.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_idleWake.wait(lock, [this] { return m_tasks.empty() && m_busy == 0; });
    }

    // A detached child: reaped once it has ended.
    void adopt(pid_t pid)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_children.push_back(pid);
            // The reaper starts with the first adopted child, so programs that detach nothing have
            // no such thread.
            if (!m_reaperStarted && !m_stopping) {
                m_reaperStarted = true;
                m_threads.emplace_back([this] { reap(); });
            }
        }
        m_reapWake.notify_all();
    }

    // The reaper has no child left and waits without a timeout.
    bool reaperAsleep()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reaperAsleep;
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            --m_idle;
            // Tested before the queue, so tasks not yet begun are dropped at exit.
            if (m_stopping)
                return;
            std::function<void()> work = std::move(m_tasks.front());
            m_tasks.pop_front();
            ++m_busy;
            // Work runs unlocked because it may take long and may post more. The function object
            // is destroyed at the end of the pass with the lock held again, so the destructors of
            // what it captured must not call the launcher.
            lock.unlock();
            work();
            lock.lock();
            --m_busy;
            if (m_tasks.empty() && m_busy == 0)
                m_idleWake.notify_all();
        }
    }

    void reap()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stopping) {
            for (auto it = m_children.begin(); it != m_children.end();) {
                int status = 0;
                // Asks for one pid at a time, since waiting for any child would take the exit
                // status runNow is waiting for. WNOHANG keeps the lock from being held while a
                // child runs.
                const pid_t r = ::waitpid(*it, &status, WNOHANG);
                // ECHILD means there is nothing left to collect for this pid, so it is dropped as
                // well.
                if (r == *it || (r < 0 && errno == ECHILD))
                    it = m_children.erase(it);
                else
                    ++it;
            }
            if (m_children.empty()) {
                // Asleep until a child is adopted or the program ends.
                m_reaperAsleep = true;
                m_reapWake.wait(lock, [this] { return m_stopping || !m_children.empty(); });
                m_reaperAsleep = false;
            } else {
                // Needs no condition: an early wake-up merely runs one more pass, and the loop
                // tests m_stopping.
                m_reapWake.wait_for(lock, std::chrono::milliseconds(kReapPollMs));
            }
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;      // launchers: a task or the end
    std::condition_variable m_reapWake;  // reaper: a new child or the end (a task's wake-up must reach a launcher)
    std::condition_variable m_idleWake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::vector<pid_t> m_children;
    bool m_reaperStarted = false;
    bool m_reaperAsleep = false;
    bool m_stopping = false;
    // Mirrors m_stopping for runNow, which reads it without the lock.
    std::atomic<bool> m_stoppingFlag{false};
    int m_idle = 0;
    int m_busy = 0;
    // Counted apart from m_threads, which also holds the reaper.
    int m_workers = 0;
};

// A pid of 0 or less means the start failed. Whoever receives outFd must close it.
struct Spawned {
    pid_t pid = 0;
    int outFd = -1;  // read end of standard output, or -1
};

Spawned spawn(const QString& program, const QStringList& arguments, const QString& workingDir, bool capture,
              bool merge, bool newSession = false, const QStringList& environment = {})
{
    SSpawnRequest request;
    request.program = QFile::encodeName(program).toStdString();
    for (const QString& a : arguments)
        request.arguments.push_back(a.toLocal8Bit().toStdString());
    request.workingDir = QFile::encodeName(workingDir).toStdString();
    request.output = capture ? SSpawnRequest::OutputPipe : SSpawnRequest::OutputInherit;
    request.mergeErrors = merge;
    request.newSession = newSession;
    for (const QString& e : environment)
        request.environment.push_back(e.toLocal8Bit().toStdString());
    // Recorded before the start, so a failed start counts too.
    g_lastSpawner.store(QThread::currentThreadId());
    const SSpawned s = spawnChild(request);
    return Spawned{s.pid, s.outFd};
}

// Runs the child in a new session and returns 0 on failure. With `output` given, the caller gets
// the read end of the pipe and has to close it.
qint64 startDetachedNow(const QString& program, const QStringList& arguments, const QString& workingDir,
                        const QStringList& environment = {}, int* output = nullptr)
{
    if (output)
        *output = -1;
    const Spawned s = spawn(program, arguments, workingDir, output != nullptr, false, true, environment);
    if (s.pid <= 0)
        return 0;
    if (output)
        *output = s.outFd;
    Launcher::instance().adopt(s.pid);
    return s.pid;
}

// Three outcomes: started false when the child could not start; finished true with an exit code;
// or started without finished when the limit, the program's end or a wait error came first.
SChildResult runNow(const QString& program, const QStringList& arguments, int timeoutMs, unsigned flags)
{
    SChildResult r;
    Spawned s = spawn(program, arguments, QString(), true, (flags & RunMergeErrors) != 0);
    if (s.pid <= 0)
        return r;
    r.started = true;
    r.pid = s.pid;
    // Counted from after the start; a negative limit is taken as 0.
    const Clock::time_point deadline = limitNow() + std::chrono::milliseconds(std::max(0, timeoutMs));
    Launcher& launcher = Launcher::instance();
    auto remainingMs = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - limitNow()).count());
    };
    // Resetting outFd to -1 makes repeated calls harmless and tells the loop to stop polling the
    // pipe.
    auto closeOutput = [&] {
        if (s.outFd >= 0)
            ::close(s.outFd);
        s.outFd = -1;
    };
    // Reads what is there; false at the end of the output.
    char buffer[4096];
    auto readSome = [&](int waitMs) {
        pollfd fd{s.outFd, POLLIN, 0};
        const int n = ::poll(&fd, 1, waitMs);
        // A timeout or an interrupted poll is not the end of the output.
        if (n <= 0)
            return n == 0 || errno == EINTR;
        const ssize_t got = ::read(s.outFd, buffer, sizeof(buffer));
        // Past 1048576 bytes the data is read but thrown away, so the child does not block on a
        // full pipe. The last append may overshoot by up to 4095 bytes.
        if (got > 0) {
            // Bounded: a child that writes without end does not fill our memory.
            if (r.output.size() < (1 << 20))
                r.output.append(buffer, int(got));
            return true;
        }
        return got < 0 && (errno == EINTR || errno == EAGAIN);
    };
    int status = 0;
    for (;;) {
        if (s.outFd >= 0) {
            // With 4 ms remaining this waits 4 ms, otherwise at most 10, and 0 once the limit has
            // passed.
            if (!readSome(std::max(0, std::min(remainingMs(), kWaitPollMs))))
                closeOutput();
        } else {
            // With the output closed there is nothing to poll, so a sleep paces the loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
        }
        // Checked before the limit, so a child that has already ended counts as finished even with
        // a limit of 0.
        const pid_t w = ::waitpid(s.pid, &status, WNOHANG);
        if (w == s.pid) {
            // What it wrote before it ended; a descendant keeping the pipe open is not waited for.
            while (s.outFd >= 0) {
                pollfd fd{s.outFd, POLLIN, 0};
                if (::poll(&fd, 1, 0) <= 0 || !readSome(0))
                    break;
            }
            closeOutput();
            r.finished = true;
            // A child ended by a signal has no exit code and reports -1.
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return r;
        }
        if (w < 0 && errno != EINTR) {
            closeOutput();
            return r;
        }
        if (remainingMs() <= 0 || launcher.stopping()) {
            // What it wrote before the limit is kept; a child writing without pause is not waited for.
            for (int reads = 0; s.outFd >= 0 && reads < 256; ++reads) {
                // 256 reads of up to 4096 bytes take at most 1048576 bytes.
                pollfd fd{s.outFd, POLLIN, 0};
                if (::poll(&fd, 1, 0) <= 0 || !readSome(0))
                    break;
            }
            closeOutput();
            // At program exit the child is left running even without the flag, so that joining the
            // threads is not held up.
            if ((flags & RunLeaveAtTimeout) || launcher.stopping()) {
                launcher.adopt(s.pid);  // left to end on its own, reaped then
                return r;
            }
            ::kill(s.pid, SIGKILL);
            ::waitpid(s.pid, &status, 0);
            // The killed child has been collected here; finished stays false to mark the timeout.
            return r;
        }
    }
}

}  // namespace

void setChildLimitClock(std::function<std::chrono::steady_clock::time_point()> now)
{
    // Runs under way see the new clock too, as they ask limitNow in each pass. An empty function
    // brings back the steady clock.
    std::lock_guard<std::mutex> lock(g_limitClockLock);
    g_limitClock = std::move(now);
}

// True means queued, not done: exit may still drop the work.
bool runOnLauncher(std::function<void()> work)
{
    return Launcher::instance().post(std::move(work));
}

void waitForLauncherIdle()
{
    Launcher::instance().waitIdle();
}

bool openUrlExternally(const QUrl& url)
{
    return openUrlExternally(url, {});
}

// `failed` runs on a launcher thread and only for the xdg-open path. A false return or a replaced
// opener does not call it.
bool openUrlExternally(const QUrl& url, std::function<void()> failed)
{
    std::function<bool(const QUrl&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        // Copied and called outside the lock, so an opener may itself call setUrlOpener.
        opener = g_opener;
    }
    if (opener)
        return opener(url);
    // Text without a scheme, such as a bare file path, is refused.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    // One argument, no shell: the text cannot become an option or a command. It may
    // wait for the viewer it starts: past the bound it is left to run.
    return runProcess(
        program, {url.toString(QUrl::FullyEncoded)}, 30000,
        [failed](const SChildResult& r) {
            // A viewer still running after 30 seconds has started but not finished, which is no
            // failure.
            if (failed && (!r.started || (r.finished && r.exitCode != 0)))
                failed();
        },
        RunLeaveAtTimeout);
}

void setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = std::move(opener);
}

Qt::HANDLE lastSpawningThread()
{
    return g_lastSpawner.load();
}

bool launcherReaperAsleep()
{
    return Launcher::instance().reaperAsleep();
}

namespace {
qint64 startDetachedLogged(const QString& program, const QStringList& arguments, const QString& workingDir,
                           const QStringList& environment = {}, int* output = nullptr)
{
    const qint64 pid = startDetachedNow(program, arguments, workingDir, environment, output);
    if (pid == 0)
        LOG_ERROR("cannot start %s", qPrintable(program));
    return pid;
}

// Runs `work` on a launcher thread and waits on the calling thread for its value;
// `fallback` when it cannot be queued.
template <typename T> T waitOnLauncher(const std::function<T()>& work, T fallback)
{
    // These locals are captured by reference, which holds because the function does not return
    // before `ready` is set. A call made from launcher work occupies one worker and needs another.
    std::mutex lock;
    std::condition_variable done;
    bool ready = false;
    T value = fallback;
    if (!runOnLauncher([&] {
            T v = work();
            std::lock_guard<std::mutex> l(lock);
            value = std::move(v);
            ready = true;
            // Notified with the lock held: otherwise the waiter could wake, return and destroy
            // `done` while it is still being used.
            done.notify_all();
        }))
        return fallback;
    std::unique_lock<std::mutex> l(lock);
    done.wait(l, [&] { return ready; });
    return value;
}
}  // namespace

bool startDetachedProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                          std::function<void(qint64)> started)
{
    // Captured by value, since the caller may have returned long before the start. `started` gets
    // 0 when the child could not start.
    return runOnLauncher([program, arguments, workingDir, started] {
        const qint64 pid = startDetachedLogged(program, arguments, workingDir);
        if (started)
            started(pid);
    });
}

qint64 startDetachedProcessAndWait(const QString& program, const QStringList& arguments, const QString& workingDir,
                                   const QStringList& environment, int* output)
{
    // Set here as well because the work never runs when it cannot be queued.
    if (output)
        *output = -1;
    return waitOnLauncher<qint64>(
        [&] { return startDetachedLogged(program, arguments, workingDir, environment, output); }, 0);
}

bool runProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                std::function<void(const SChildResult&)> done, unsigned flags)
{
    // `done` is called after a failed start too, with started false.
    return runOnLauncher([=] {
        const SChildResult r = runNow(program, arguments, timeoutMs, flags);
        if (done)
            done(r);
    });
}

SChildResult runProcessAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                               unsigned flags)
{
    // If the work cannot be queued, a default result comes back.
    return waitOnLauncher<SChildResult>([&] { return runNow(program, arguments, timeoutMs, flags); },
                                        SChildResult());
}

}  // namespace tavrin
