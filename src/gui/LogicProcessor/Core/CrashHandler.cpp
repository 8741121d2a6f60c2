/*
 * Writes a text dump when the process fails through a fatal signal, an uncaught exception or a
 * failed allocation. installCrashHandler() registers the three handlers and gathers beforehand
 * what they could not fetch while failing: process id, UTC offset, dump name, an alternate stack
 * and a reserved address range. A handler that goes on to dump first passes enterHandler(), which
 * admits one failure; it then calls writeDump() and leaveHandler(), which releases the threads
 * waiting to end the process. The dump's path comes from globals set through setDumpFolder() and
 * setDumpVersion().
 */
#include "LogicProcessor/Core/CrashHandler.h"

#include "ProcessMemory.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <initializer_list>
#include <new>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

// Everything below that runs inside a signal handler uses only
// async-signal-safe calls: no allocation, no stdio, no locks.

namespace {

// Fixed buffers, so a handler can read them without allocating.
char g_dumpName[260] = "unknown";
char g_version[128] = {};
char g_dumpFolder[3840] = {}; // empty: the current directory
long g_pid = 0;
long g_utcOffset = 0; // seconds east of UTC, taken at installation
void* g_reserve = nullptr;
void* g_altStack = nullptr;

// g_handling is claimed once and never given back. The thread id tells a failure inside the dump
// itself from one on another thread, and g_dumpFinished ends the other threads' wait.
std::atomic<bool> g_handling{false};
std::atomic<long> g_dumpingThread{0};
std::atomic<bool> g_dumpFinished{false};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

void takeReserve()
{
    // Sets aside address space, not memory: the pages are inaccessible and never touched.
    // Unmapping the range during a dump leaves room for new mappings when the address space is
    // exhausted.
    void* p = ::mmap(nullptr, kCrashReserveSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    g_reserve = p == MAP_FAILED ? nullptr : p;
}

void releaseReserve()
{
    if (g_reserve) {
        ::munmap(g_reserve, kCrashReserveSize);
        g_reserve = nullptr;
    }
}

void writeAll(int fd, const char* s, std::size_t n)
{
    while (n > 0) {
        // write() may take fewer bytes than asked, so the loop continues from where it stopped. An
        // interrupted call is repeated; after another error the rest of this piece is dropped.
        ssize_t w = ::write(fd, s, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void writeStr(int fd, const char* s) { writeAll(fd, s, std::strlen(s)); }

// Unsigned number in `base` with at least `width` digits into `buf`; returns the length.
int formatUnsigned(char* buf, unsigned long long v, unsigned base, int width)
{
    char tmp[32];
    int n = 0;
    // Digits come out lowest first and are reversed below. The loop body runs at least once, so 0
    // yields "0"; 7 with width 2 yields "07". No terminator is written, so callers must use the
    // returned length.
    do {
        unsigned d = static_cast<unsigned>(v % base);
        tmp[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= base;
    } while (v != 0 && n < 32);
    while (n < width && n < 32)
        tmp[n++] = '0';
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

void writeDec(int fd, long long v)
{
    char buf[34];
    int n = 0;
    if (v < 0) {
        buf[n++] = '-';
        // Adding 1 before negating avoids overflow for the smallest value, whose positive
        // counterpart does not fit: -5 becomes 4, then 5.
        n += formatUnsigned(buf + n, static_cast<unsigned long long>(-(v + 1)) + 1, 10, 1);
    } else {
        n += formatUnsigned(buf + n, static_cast<unsigned long long>(v), 10, 1);
    }
    writeAll(fd, buf, static_cast<std::size_t>(n));
}

void writeHex(int fd, unsigned long long v)
{
    char buf[34] = {'0', 'x'};
    int n = 2 + formatUnsigned(buf + 2, v, 16, 1);
    writeAll(fd, buf, static_cast<std::size_t>(n));
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

struct LocalTime {
    int year, month, day, hour, minute, second;
};

// Civil date from seconds since the epoch (days-from-civil inverse), no locale or lock.
LocalTime localNow()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Uses the offset stored at installation, because localtime_r() may take locks. A later
    // daylight-saving change is therefore not followed.
    long long t = static_cast<long long>(ts.tv_sec) + g_utcOffset;
    long long days = t / 86400;
    long long rem = t % 86400;
    // Division truncates towards zero, so a time before the epoch needs a correction: -1 becomes
    // day -1, second 86399.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    LocalTime lt{};
    lt.hour = static_cast<int>(rem / 3600);
    lt.minute = static_cast<int>(rem % 3600 / 60);
    lt.second = static_cast<int>(rem % 60);
    // Counts days from 1 March of year 0, in eras of 400 years or 146097 days. Starting the year
    // in March puts the leap day last. Day 11017 gives z = 730485, era 5 and a remainder of 0,
    // which is 1 March 2000.
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    lt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    lt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    lt.year = static_cast<int>(yoe + era * 400 + (lt.month <= 2 ? 1 : 0));
    return lt;
}

void copyFile(int out, const char* path)
{
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    // The file goes through a small stack buffer. One that cannot be opened is skipped, and the
    // dump continues without it.
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(out, buf, static_cast<std::size_t>(n));
    }
    ::close(in);
}

// Debugger output of the handlers: standard error on this platform.
void debugOutput(const char* text) { writeStr(STDERR_FILENO, text); }

// The dump itself. `context` may be null; `exceptionText` describes a C++ failure.
int writeDump(const siginfo_t* info, const void* context, const char* handler, const char* exceptionText)
{
    const LocalTime lt = localNow();
    char fileName[512];
    if (tavrin::formatDumpFileName(fileName, sizeof fileName, g_dumpName, g_version, lt.year, lt.month, lt.day,
                                   lt.hour, lt.minute, lt.second, g_pid) < 0)
        return 1;
    char path[4400];
    std::size_t used = 0;
    // Joined by hand because snprintf() is not async-signal-safe. An empty folder drops the slash
    // too, leaving a path relative to the current directory. The longest parts, 3799 + 1 + 511
    // characters, fit the buffer.
    for (const char* part : {static_cast<const char*>(g_dumpFolder), g_dumpFolder[0] ? "/" : "",
                             static_cast<const char*>(fileName)})
        for (; *part && used + 1 < sizeof path; ++part)
            path[used++] = *part;
    path[used] = '\0';
    // O_NOFOLLOW makes the open fail if the name is a symbolic link, so a dump never overwrites a
    // link's target. Mode 0600 limits the file to its owner.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    ::fchmod(fd, 0600); // an old file of that name may have had wider rights

    // Released before the steps below that may need new mappings, such as the backtrace.
    releaseReserve();

    writeStr(fd, "Tavrin crash dump\nhandler: ");
    writeStr(fd, handler);
    writeStr(fd, "\nprocess id: ");
    writeDec(fd, g_pid);
    writeStr(fd, "\nthread id: ");
    writeDec(fd, currentThreadId());
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    writeStr(fd, "\nthread name: ");
    writeStr(fd, threadName);
    writeStr(fd, "\nversion: ");
    writeStr(fd, g_version);
    char stamp[32];
    int n = 0;
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.year), 10, 4);
    stamp[n++] = '-';
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.month), 10, 2);
    stamp[n++] = '-';
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.day), 10, 2);
    stamp[n++] = ' ';
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.hour), 10, 2);
    stamp[n++] = ':';
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.minute), 10, 2);
    stamp[n++] = ':';
    n += formatUnsigned(stamp + n, static_cast<unsigned>(lt.second), 10, 2);
    writeStr(fd, "\nlocal time: ");
    writeAll(fd, stamp, static_cast<std::size_t>(n));
    // Null when the failure was an exception or a failed allocation rather than a signal.
    if (info) {
        writeStr(fd, "\nsignal: ");
        writeDec(fd, info->si_signo);
        writeStr(fd, " (");
        writeStr(fd, signalName(info->si_signo));
        writeStr(fd, ")\nsignal code: ");
        writeDec(fd, info->si_code);
        writeStr(fd, "\nfault address: ");
        writeHex(fd, reinterpret_cast<unsigned long long>(info->si_addr));
    }
#if defined(__x86_64__)
    if (context) {
        // Registers are taken from the interrupted context, since the handler's own would describe
        // the handler and possibly the alternate stack.
        const auto* uc = static_cast<const ucontext_t*>(context);
        writeStr(fd, "\ninstruction pointer: ");
        writeHex(fd, static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RIP]));
        writeStr(fd, "\nstack pointer: ");
        writeHex(fd, static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RSP]));
    }
#endif
    if (exceptionText && *exceptionText) {
        writeStr(fd, "\nexception: ");
        writeStr(fd, exceptionText);
    }
    writeStr(fd, "\nbacktrace:\n");
    // backtrace_symbols_fd() writes straight to the descriptor, whereas backtrace_symbols() would
    // call malloc().
    void* frames[128];
    int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    writeStr(fd, "memory map:\n");
    // The map lets the raw addresses above be matched to the modules loaded there.
    copyFile(fd, "/proc/self/maps");

    // Reserved again for the case where the process lives on, as it can after writeMiniDump(), and
    // needs another dump later.
    takeReserve();
    ::close(fd);
    return 1;
}

// True for the one failure that writes the dump; false when another failure
// got there first. A second thread waits until the first has finished its dump,
// so the process does not end in the middle of it.
bool enterHandler()
{
    bool expected = false;
    // The exchange lets exactly one caller through, even when several threads fail at the same
    // moment.
    if (g_handling.compare_exchange_strong(expected, true)) {
        g_dumpingThread.store(currentThreadId());
        return true;
    }
    // On the dumping thread itself a wait would never end, since the dump it waits for is its own;
    // it returns false at once.
    if (g_dumpingThread.load() != currentThreadId()) {
        const timespec step{0, 10 * 1000 * 1000};
        while (!g_dumpFinished.load())
            ::nanosleep(&step, nullptr);
    }
    return false;
}

void leaveHandler() { g_dumpFinished.store(true); }

void resetAndRaise(int sig)
{
    // The signal is blocked while its handler runs, so one raised from there is delivered when the
    // handler returns. By then the default action is in place and the process ends with the
    // original signal as its status.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    ::raise(sig);
}

void my_exception_handle(int sig, siginfo_t* info, void* context)
{
    if (!enterHandler()) {
        resetAndRaise(sig);
        return;
    }
    debugOutput("enter my_exception_handle handle\n");
    writeDump(info, context, "my_exception_handle", nullptr);
    leaveHandler();
    // The process ends through the default action of the signal.
    resetAndRaise(sig);
}

// Calls of pure virtual functions and exceptions that nothing catches end here.
void terminate_handler()
{
    // Reached after another thread's dump has finished, or at once if the dump itself failed.
    if (!enterHandler())
        std::abort();
    debugOutput("enter terminate_handler handle\n");
    char text[512] = "std::terminate";
    // There is no current exception when, for example, a pure virtual call led here; the text then
    // stays "std::terminate".
    if (std::exception_ptr ep = std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        const char* typeName = type ? type->name() : "unknown";
        // Starts as a failure, so the mangled name is used unless demangling reports 0.
        int status = -1;
        char* demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
        const char* what = "";
        try {
            // Rethrowing is the way to reach what() from an exception pointer. Types not derived
            // from std::exception leave the text empty. `ep` keeps the exception alive, so `what`
            // is still valid after the catch block.
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::snprintf(text, sizeof text, "uncaught %s: %s", status == 0 && demangled ? demangled : typeName, what);
        std::free(demangled);
    }
    writeDump(nullptr, nullptr, "terminate_handler", text);
    leaveHandler();
    std::abort(); // the SIGABRT handler finds the flag set and writes nothing
}

void out_of_memory_handler()
{
    // Work that catches the failure at its edge (a reader's connect, a frame) fails
    // alone: the allocation throws.
    if (tavrin::allocationFailureCaught())
        throw std::bad_alloc();
    if (!enterHandler()) {
        // Let operator new throw std::bad_alloc instead of retrying for ever.
        std::set_new_handler(nullptr);
        return;
    }
    // Ordinary code runs here, not a signal handler, but memory is short, so the text is a
    // constant.
    writeDump(nullptr, nullptr, "out_of_memory_handler", "memory allocation failed");
    leaveHandler();
    // _exit() does not flush stdio buffers, so pending output is written first.
    std::fflush(nullptr);
    ::_exit(-1);
}

} // namespace

namespace tavrin {

int formatDumpFileName(char* out, std::size_t size, const char* name, const char* version, int year, int month,
                       int day, int hour, int minute, int second, long pid)
{
    if (!out || size == 0)
        return -1;
    std::size_t n = 0;
    bool fits = true;
    auto put = [&](const char* s, std::size_t len) {
        for (std::size_t i = 0; i < len; ++i) {
            // Keeps the last byte for the terminator. Once the buffer is full, later pieces add
            // nothing, so the result is a clean prefix and the function returns -1.
            if (n + 1 >= size) {
                fits = false;
                return;
            }
            out[n++] = s[i];
        }
    };
    auto putNum = [&](long long v, int width) {
        char buf[34];
        int k = 0;
        if (v < 0) {
            buf[k++] = '-';
            k += formatUnsigned(buf + k, static_cast<unsigned long long>(-(v + 1)) + 1, 10, width);
        } else {
            k += formatUnsigned(buf, static_cast<unsigned long long>(v), 10, width);
        }
        put(buf, static_cast<std::size_t>(k));
    };
    name = name ? name : "";
    version = version ? version : "";
    // Name "App", version "2.1", 7 March 2024, 09:05:00 and process 42 give
    // "App-2.1-20240307-090500-42.dmp": 30 characters, needing a buffer of 31.
    put(name, std::strlen(name));
    put("-", 1);
    put(version, std::strlen(version));
    put("-", 1);
    putNum(year, 4);
    putNum(month, 2);
    putNum(day, 2);
    put("-", 1);
    putNum(hour, 2);
    putNum(minute, 2);
    putNum(second, 2);
    put("-", 1);
    putNum(pid, 1);
    put(".dmp", 4);
    out[n] = '\0';
    return fits ? static_cast<int>(n) : -1;
}

const char* crashDumpName() { return g_dumpName; }
const char* crashDumpVersion() { return g_version; }
bool crashReserveHeld() { return g_reserve != nullptr; }

} // namespace tavrin

int installCrashHandler(const char* dumpName)
{
    // Load the unwinder now: its first use may allocate, which a handler must not do.
    void* warm[2];
    ::backtrace(warm, 2);

    // Alternate stack, so a stack overflow still reaches the handler.
    const std::size_t altSize = 256 * 1024;
    // Mapped once and kept, so a repeated installation does not map a second stack. sigaltstack()
    // applies to the calling thread.
    if (!g_altStack) {
        void* p = ::mmap(nullptr, altSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            g_altStack = p;
            stack_t ss{};
            ss.ss_sp = p;
            ss.ss_size = altSize;
            ss.ss_flags = 0;
            ::sigaltstack(&ss, nullptr);
        }
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = my_exception_handle;
    // SA_SIGINFO passes the fault details and registers to the handler; SA_ONSTACK runs it on the
    // alternate stack where the thread has one.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);

    std::set_terminate(terminate_handler);
    std::set_new_handler(out_of_memory_handler);

    if (!g_reserve)
        takeReserve();

    g_pid = static_cast<long>(::getpid());
    // localtime_r() is not required to read the time zone settings itself, so they are loaded
    // first. If the conversion fails, the offset keeps its value, initially 0, which is UTC.
    tzset();
    time_t now = ::time(nullptr);
    struct tm tmLocal{};
    if (::localtime_r(&now, &tmLocal))
        g_utcOffset = tmLocal.tm_gmtoff;

    // Clearing the buffer and copying at most size - 1 bytes leaves a terminator in place; a
    // longer name is cut.
    std::memset(g_dumpName, 0, sizeof g_dumpName);
    std::strncpy(g_dumpName, dumpName ? dumpName : "unknown", sizeof g_dumpName - 1);
    return 0;
}

void setDumpFolder(const char* folder)
{
    std::memset(g_dumpFolder, 0, sizeof g_dumpFolder);
    // A folder of 3800 characters or more is ignored rather than cut, since a cut path would name
    // another place. Dumps then go to the current directory, as they do for null.
    if (folder && std::strlen(folder) < 3800)
        std::strncpy(g_dumpFolder, folder, sizeof g_dumpFolder - 1);
}

void setDumpVersion(const char* version)
{
    // Null keeps the version set before.
    if (!version)
        return;
    std::memset(g_version, 0, sizeof g_version);
    std::strncpy(g_version, version, sizeof g_version - 1);
}

int writeMiniDump(const siginfo_t* info)
{
    // Does not claim g_handling, so the process can go on and a later crash still writes its own
    // dump. Two dumps within the same second get the same name, and the later one replaces the
    // earlier.
    return writeDump(info, nullptr, "writeMiniDump", nullptr);
}
