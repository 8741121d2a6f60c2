// Fuzz target: bytes received by the keyboard-output program, typed by its
// engine (in this thread, turn by turn as its own thread types) into an
// injector that only records, on a clock that only counts.
#include "DataThread.h"
#include "FileLogger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
struct RecordingInjector : wendax::KeyInjector {
    long events = 0;
    int sendInput(const wendax::KeyEvent* e, int count) override
    {
        for (int i = 0; i < count; ++i)
            events += e[i].code % 2 + 1;
        return count;
    }
};

struct CountingClock : wendax::EngineClock {
    long sleptMs = 0;
    void sleepMs(int ms) override { sleptMs += ms; }
    void yield() override {}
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
    DataThread engine(injector, std::make_shared<CountingClock>());
    engine.setSpeed(4);
    // A queue's worth at a time, so the whole input is typed.
    const char* bytes = reinterpret_cast<const char*>(data);
    for (size_t at = 0; at < size; at += DataThread::FifoCapacity) {
        engine.pushData(bytes + at, int(std::min<size_t>(size - at, DataThread::FifoCapacity)));
        engine.typeQueued();
    }
    return 0;
}
