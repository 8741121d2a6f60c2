// Fuzz target: bytes received by the keyboard-output program, typed by its
// engine into an injector that only records (no pauses: the clock only counts).
#include "DataThread.h"
#include "FileLogger.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace {
struct RecordingInjector : wendax::KeyInjector {
    std::atomic<long> events{0};
    int sendInput(const wendax::KeyEvent* e, int count) override
    {
        for (int i = 0; i < count; ++i)
            events += e[i].code % 2 + 1;
        return count;
    }
};

struct CountingClock : wendax::EngineClock {
    std::atomic<long> idlePolls{0};
    void sleepMs(int ms) override
    {
        if (ms == DataThread::IdlePollMs)
            ++idlePolls;
        std::this_thread::yield();
    }
    void yield() override { std::this_thread::yield(); }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileLogger::instance().setConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto injector = std::make_shared<RecordingInjector>();
    auto clock = std::make_shared<CountingClock>();
    DataThread engine(injector, clock);
    engine.setSpeed(4);
    engine.startOutput();
    engine.pushData(reinterpret_cast<const char*>(data), int(size));
    // Typed when the queue is empty and the engine has idled long enough to type a held tail.
    while (engine.bufferedSize() > 0)
        std::this_thread::yield();
    const long after = clock->idlePolls.load();
    while (clock->idlePolls.load() < after + DataThread::IdlePollsBeforeTail + 1)
        std::this_thread::yield();
    engine.stopOutput();
    return 0;
}
