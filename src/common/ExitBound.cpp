#include "ExitBound.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

// Present when a sanitizer's runtime is in the process (the program itself need not be
// built with it).
extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

namespace tavrin {
namespace {

// A sanitizer's checks at exit (leaks, reports) run in the teardown: it gets its time.
constexpr int kSanitizedBoundMs = 60000;

std::atomic<int64_t> gDeadlineNs{0};
std::atomic<int> gCode{0};
std::atomic<bool> gStarted{false};
std::atomic<void (*)()> gLastWords{nullptr};
// Written once, before the thread starts.
char gProgram[64];

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Static objects may be going while it waits: it touches only its own state (and
// the caller's last words).
void* watch(void*)
{
    for (;;) {
        const int64_t deadline = gDeadlineNs.load();
        if (nowNs() >= deadline)
            break;
        timespec until{time_t(deadline / 1000000000), long(deadline % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
    if (void (*last)() = gLastWords.load())
        last();
    char line[160];
    const int code = gCode.load();
    // snprintf does not allocate for these conversions.
    const int n = std::snprintf(line, sizeof line, "%s: the teardown after the exit did not end in time; the process "
                                "ends here with code %d\n", gProgram, code);
    if (n > 0) {
        ssize_t ignored = ::write(STDERR_FILENO, line, size_t(std::min<int>(n, int(sizeof line) - 1)));
        (void)ignored;
    }
    ::_exit(code);
}

} // namespace

bool boundExit(int ms, int code, const char* program, void (*lastWords)())
{
    gCode = code;
    gLastWords = lastWords;
    if (&__asan_init || &__tsan_init)
        ms = std::max(ms, kSanitizedBoundMs);
    gDeadlineNs = nowNs() + int64_t(ms < 0 ? 0 : ms) * 1000000;
    if (gStarted.load())
        return true;
    std::snprintf(gProgram, sizeof gProgram, "%s", program ? program : "program");
    // Its own signals stay with the other threads.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attr, watch, nullptr) == 0;
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (made) {
        pthread_setname_np(thread, "exit bound");
        gStarted = true;
    }
    return made;
}

} // namespace tavrin
