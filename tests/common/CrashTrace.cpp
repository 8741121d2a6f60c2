// Linked into every Qt Test program built without a sanitizer (which reports its
// own): on a fatal signal the program's frames go to the file $TAVRIN_CRASH_TRACE
// (cmake/QtTestRun.sh prints them with function and line) or to standard error,
// then the signal ends the program. The runner turns Qt Test's crash handler off:
// it allocates, and a crash inside malloc left it waiting on malloc's lock. Only
// calls safe in a signal handler here: backtrace() is loaded before any crash.
// (Qt Test keeps a handler it finds, so with this one its own is not installed.)
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

char g_tracePath[4096];
char g_altStack[64 * 1024];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

void put(int fd, const char* text)
{
    const ssize_t ignored = ::write(fd, text, ::strlen(text));
    (void)ignored;
}

void onFatal(int sig)
{
    int fd = 2;
    if (g_tracePath[0] != '\0') {
        const int file = ::open(g_tracePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (file >= 0)
            fd = file;
    }
    if (fd == 2) {
        char line[48] = "\nfatal signal ";
        char digits[8];
        int n = 0;
        for (int v = sig; v > 0 && n < 7; v /= 10)
            digits[n++] = char('0' + v % 10);
        size_t at = ::strlen(line);
        while (n > 0)
            line[at++] = digits[--n];
        line[at++] = '\n';
        line[at] = '\0';
        put(2, line);
    }
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    if (fd != 2)
        ::close(fd);
    // Back to the default action: the signal, blocked while this runs, ends the program.
    struct sigaction dfl;
    ::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

struct Install {
    Install()
    {
        // "off": Qt Test's own handler instead (tests/harness shows what it does).
        const char* path = ::getenv("TAVRIN_CRASH_TRACE");
        if (path && ::strcmp(path, "off") == 0)
            return;
        // Programs the test starts (itself again, say) write to standard error.
        if (path) {
            ::strncpy(g_tracePath, path, sizeof g_tracePath - 1);
            ::unsetenv("TAVRIN_CRASH_TRACE");
        }
        void* warm[2];
        (void)::backtrace(warm, 2);  // loads the unwinder now, not inside the handler
        stack_t stack;
        ::memset(&stack, 0, sizeof stack);
        stack.ss_sp = g_altStack;
        stack.ss_size = sizeof g_altStack;
        ::sigaltstack(&stack, nullptr);  // a stack overflow of the main thread is told too
        struct sigaction sa;
        ::memset(&sa, 0, sizeof sa);
        sa.sa_handler = onFatal;
        sa.sa_flags = SA_ONSTACK;
        ::sigemptyset(&sa.sa_mask);
        for (int sig : kSignals)
            ::sigaction(sig, &sa, nullptr);
    }
} g_install;

}  // namespace
