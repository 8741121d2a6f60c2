// Installs the crash handler, then fails as the first argument says.
#include "LogicProcessor/Core/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
// While this constructor runs, the object is still a Base, so the call made through callPure()
// finds no override and ends in the runtime's pure-call handler.
struct Base {
    Base() { callPure(); }
    virtual ~Base() = default;
    virtual void pure() = 0;
    void callPure() { pure(); }
};
struct Derived : Base {
    void pure() override {}
};

// The pointer itself is volatile too, so the compiler must load it and cannot assume null and drop
// the store.
volatile int* volatile g_null = nullptr;

// The volatile kilobyte per frame and the addition after the call keep this from becoming a loop.
// The limit of 2^30 frames would need about 1 TiB of stack.
int recurse(int depth)
{
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return depth < (1 << 30) ? recurse(depth + 1) + pad[0] : pad[0];
}

[[noreturn]] void segv()
{
    *g_null = 42;
    std::abort();
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means no mode was given; 3, at the end, means an unknown mode or a failure that
    // returned.
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    // A "-" stands for no second argument, so a version can still follow as the third.
    installCrashHandler(argc > 2 && std::strcmp(argv[2], "-") != 0 ? argv[2] : nullptr);
    if (argc > 3)
        setDumpVersion(argv[3]);
    std::printf("ready %ld\n", static_cast<long>(::getpid()));
    // A crash does not flush stdio, so the line must leave the buffer before the failure.
    std::fflush(stdout);

    if (mode == "segv")
        segv();
    if (mode == "abort")
        std::abort();
    if (mode == "fpe")
        std::raise(SIGFPE);
    if (mode == "bus")
        std::raise(SIGBUS);
    if (mode == "ill")
        std::raise(SIGILL);
    if (mode == "throw")
        throw std::runtime_error("camera vanished");
    if (mode == "pure")
        Derived d;
    if (mode == "oom") {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer's allocator reports an impossible size itself and never
        // calls the new-handler: call it the way operator new would.
        if (std::new_handler handler = std::get_new_handler())
            handler();
#else
        // 2^62 bytes is beyond what the allocator can give, so operator new turns to the installed
        // new-handler.
        void* p = ::operator new(static_cast<std::size_t>(1) << 62);
        std::printf("allocated %p\n", p);
#endif
    }
    if (mode == "stack")
        return recurse(0);
    if (mode == "threads") {
        // Several threads fail at once: still exactly one dump.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([&go] {
                // Threads spin until all six exist, so that their faults fall close together.
                while (!go.load()) {
                }
                segv();
            });
        go.store(true);
        for (auto& t : threads)
            t.join();
    }
    if (mode == "state") {
        std::printf("name=%s version=%s reserve=%d\n", tavrin::crashDumpName(), tavrin::crashDumpVersion(),
                    tavrin::crashReserveHeld() ? 1 : 0);
        return 0;
    }
    return 3;
}
