// Linked into every benchmark program:
//  - one line on the standard error at start and one at exit with the load average and
//    the cores the program may run on, so that every figure printed between them is
//    read with the machine's state;
//  - a supervisor, so that a bench leaves nothing behind on any way out (its help, a bad
//    argument, an error, a crash, SIGINT, SIGTERM or its normal end). Before main the
//    program forks: the bench runs in the child, in a process group of its own, with a
//    scratch folder of its own (scratchEnvironment below); the parent waits. When the bench ends, the parent ends every
//    process left in that group (SIGTERM, then SIGKILL after 2 s) and every other
//    descendant (it is their subreaper), reaps them, removes the scratch folder and
//    ends as the bench did. Network namespaces held by those processes go with them.
//    A signal to the parent is passed on to the group as SIGTERM.
//    The supervisor itself runs in a child of the program's first process, which only
//    passes signals on and ends as the supervisor did: when that first process is
//    killed outright (SIGKILL), the supervisor gets SIGTERM and cleans up as above.
//    TAVRIN_BENCH_UNSUPERVISED=1 runs the bench without it (a debugger).
#include "Machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchsupport::loadAverage;

int64_t monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int threadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// Children of this process (reparented orphans included), from every thread's list.
std::vector<pid_t> children()
{
    std::set<pid_t> out;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string path = std::string("/proc/self/task/") + e->d_name + "/children";
            if (FILE* f = std::fopen(path.c_str(), "r")) {
                long pid = 0;
                while (std::fscanf(f, "%ld", &pid) == 1)
                    out.insert(pid_t(pid));
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return std::vector<pid_t>(out.begin(), out.end());
}

std::string commandOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
    std::string name;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f))
            name = buf;
        std::fclose(f);
    }
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name.empty() ? "?" : name;
}

bool ended(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    char buf[512] = {};
    if (FILE* f = std::fopen(path, "r")) {
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = 0;
    }
    const char* close = std::strrchr(buf, ')');  // the name may hold blanks
    return !close || close[1] == 0 || close[2] == 'Z';
}

// Reaps every child that has ended; true while some remain.
bool reap()
{
    for (;;) {
        const pid_t p = waitpid(-1, nullptr, WNOHANG);
        if (p > 0)
            continue;
        return !(p < 0 && errno == ECHILD);
    }
}

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    ::remove(path);
    return 0;
}

class Supervisor {
public:
    Supervisor()
    {
        const char* off = std::getenv("TAVRIN_BENCH_UNSUPERVISED");
        if (off && *off && std::strcmp(off, "0") != 0)
            return;
        if (threadCount() > 1) {
            std::fprintf(stderr, "[bench] not supervised: threads run before main\n");
            return;
        }
        makeScratch();
        sigset_t all;
        sigemptyset(&all);
        for (int s : kSignals)
            sigaddset(&all, s);
        sigaddset(&all, SIGCHLD);
        sigset_t before;
        sigprocmask(SIG_BLOCK, &all, &before);
        // The first process only relays; the supervisor is its child, ended by
        // SIGTERM (which it handles as any signal) when the first one dies.
        const pid_t top = getpid();
        const pid_t supervisor = fork();
        if (supervisor < 0) {
            sigprocmask(SIG_SETMASK, &before, nullptr);
            std::fprintf(stderr, "[bench] not supervised: fork failed (%s)\n", std::strerror(errno));
            return;
        }
        if (supervisor > 0)
            relay(supervisor, all);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != top)
            kill(getpid(), SIGTERM);  // the first process is already gone: handled below
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0) {
            sigprocmask(SIG_SETMASK, &before, nullptr);
            std::fprintf(stderr, "[bench] not supervised: fork failed (%s)\n", std::strerror(errno));
            return;
        }
        if (child == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(125);  // the supervisor is already gone
            if (!m_scratch.empty())
                scratchEnvironment(m_scratch);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            return;  // on into the bench
        }
        setpgid(child, child);  // either side may come first
        supervise(child, all);
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // Everything a bench may write by default goes below `scratch`: its temporary
    // files, its home with the XDG data, state, config and cache folders (where Qt puts
    // a program's user configuration and slot locks) and the simulated readers' state.
    static void scratchEnvironment(const std::string& scratch)
    {
        const std::string home = scratch + "/home";
        const std::pair<const char*, std::string> folders[] = {
            {"TMPDIR", scratch + "/tmp"},
            {"HOME", home},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"OSTRAKAM_STATE_DIR", home + "/.local/share/Ostrakam/readers"},
        };
        for (const auto& f : folders) {
            for (size_t slash = scratch.size(); slash != std::string::npos; slash = f.second.find('/', slash + 1))
                ::mkdir(f.second.substr(0, slash).c_str(), 0700);
            ::mkdir(f.second.c_str(), 0700);
            setenv(f.first, f.second.c_str(), 1);
        }
    }

    void makeScratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        std::string templ = base + "/bench-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_scratch = buf.data();
    }

    // Ends as `status` says: with its exit code, or by its signal.
    [[noreturn]] static void endAs(int sig, int status)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (sig) {
            ::signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            sigprocmask(SIG_UNBLOCK, &one, nullptr);
            raise(sig);
            _exit(128 + sig);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }

    // The first process: passes each signal on to the supervisor, then ends as it did.
    [[noreturn]] static void relay(pid_t supervisor, const sigset_t& waitFor)
    {
        int status = 0;
        for (;;) {
            siginfo_t info{};
            timespec tick{0, 200 * 1000000};
            const int s = sigtimedwait(&waitFor, &info, &tick);
            if (s > 0 && s != SIGCHLD)
                kill(supervisor, s);
            const pid_t p = waitpid(supervisor, &status, WNOHANG);
            if (p == supervisor || (p < 0 && errno == ECHILD))
                break;
        }
        endAs(WIFSIGNALED(status) ? WTERMSIG(status) : 0, status);
    }

    [[noreturn]] void supervise(pid_t child, const sigset_t& waitFor)
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        int status = 0;
        bool ended = false;
        int received = 0;
        int64_t termAt = -1;
        while (!ended) {
            siginfo_t info{};
            timespec tick{0, 200 * 1000000};
            const int s = sigtimedwait(&waitFor, &info, &tick);
            if (s > 0 && s != SIGCHLD && !received) {
                received = s;
                kill(-child, SIGTERM);
                termAt = monotonicMs();
            }
            if (termAt >= 0 && monotonicMs() - termAt > 5000)
                kill(-child, SIGKILL);  // a bench that holds out against SIGTERM
            // The bench first, then any other that ended (orphans handed to us).
            const pid_t p = waitpid(child, &status, WNOHANG);
            if (p == child)
                ended = true;
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
        }
        const int left = cleanUp(child);
        if (!m_scratch.empty())
            nftw(m_scratch.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        if (left > 0)
            std::fprintf(stderr, "[bench] ended %d process%s the bench left behind\n", left, left == 1 ? "" : "es");
        endAs(received ? received : WIFSIGNALED(status) ? WTERMSIG(status) : 0, status);
    }

    // Ends what is left of the bench's group and every other descendant; how many there were.
    static int cleanUp(pid_t group)
    {
        std::set<pid_t> seen;
        auto note = [&seen] {
            for (pid_t p : children())
                if (!ended(p) && seen.insert(p).second)
                    std::fprintf(stderr, "[bench] left behind: %s (%d)\n", commandOf(p).c_str(), int(p));
        };
        note();
        kill(-group, SIGTERM);
        for (pid_t p : children())
            kill(p, SIGTERM);
        const int64_t start = monotonicMs();
        bool killed = false;
        while (reap()) {
            const int64_t waited = monotonicMs() - start;
            if (waited > 2000 && !killed) {
                note();
                kill(-group, SIGKILL);
                for (pid_t p : children())
                    kill(p, SIGKILL);
                killed = true;
            } else if (killed && waited > 2000 + 10000) {
                std::fprintf(stderr, "[bench] processes that do not end (uninterruptible?):");
                for (pid_t p : children())
                    std::fprintf(stderr, " %s (%d)", commandOf(p).c_str(), int(p));
                std::fprintf(stderr, "\n");
                break;
            } else if (killed) {
                for (pid_t p : children())
                    kill(p, SIGKILL);  // orphans of orphans
            }
            usleep(10000);
        }
        return int(seen.size());
    }

    std::string m_scratch;
};

// First: the lines below are printed by the bench's own process.
Supervisor g_supervisor;

std::string cores()
{
    return std::to_string(benchsupport::usableCores()) + " (" + benchsupport::coreList() + ")";
}

struct MachineLine {
    MachineLine()
    {
        std::fprintf(stderr, "[machine] start: load average %s; cores this run may use: %s\n", loadAverage().c_str(),
                     cores().c_str());
    }
    ~MachineLine()
    {
        std::fprintf(stderr, "[machine] end: load average %s; cores this run may use: %s\n", loadAverage().c_str(),
                     cores().c_str());
    }
} g_machineLine;

}  // namespace
