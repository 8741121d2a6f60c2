// LogPrint calls per second from 1 and 8 threads with the writer running, and
// sustained records per second reaching the file, beside spdlog's async logger
// (one writer thread, file sink flushed after every line like Pellor's file).
#include "Pellor.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const size_t kSpdlogQueue = 1 << 18;
const char kPattern[] = "[%m-%d %H:%M:%S.%e TID:%t] %v";

void clearLogFolder()
{
    std::error_code ec;
    fs::remove_all("Log", ec);
    fs::create_directories("Log", ec);
}

struct SpdlogSide {
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;

    void start()
    {
        pool = std::make_shared<spdlog::details::thread_pool>(kSpdlogQueue, 1);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>("Log/spdlog.log");
        logger = std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
        logger->set_pattern(kPattern);
        logger->flush_on(spdlog::level::info);
    }
    // Returns when every queued record has been written.
    void stop()
    {
        logger.reset();
        pool.reset();
    }
};
SpdlogSide gSpdlog;

void pellorSetup(const benchmark::State&)
{
    clearLogFolder();
    setLogLevel(2);
    InitLogModule();
}
void pellorTeardown(const benchmark::State&)
{
    DestroyLogModule();
    clearLogFolder();
}
void spdlogSetup(const benchmark::State&)
{
    clearLogFolder();
    gSpdlog.start();
}
void spdlogTeardown(const benchmark::State&)
{
    gSpdlog.stop();
    clearLogFolder();
}

void BM_Pellor_LogPrint(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        LOG_INFO("worker %d seq %d value %.3f", state.thread_index(), ++i, 3.25);
    state.SetItemsProcessed(state.iterations());
}

void BM_Spdlog_Async_Log(benchmark::State& state)
{
    int i = 0;
    spdlog::async_logger& log = *gSpdlog.logger;
    for (auto _ : state)
        log.info("[{} {} {}] [INFO] worker {} seq {} value {:.3f}", __FILE__, __LINE__, __func__,
                 state.thread_index(), ++i, 3.25);
    state.SetItemsProcessed(state.iterations());
}

// Start, log N records, stop: the stop returns once all of them are in the file.
void BM_Pellor_Sustained(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    setLogLevel(2);
    for (auto _ : state) {
        InitLogModule();
        for (int i = 0; i < n; ++i)
            LOG_INFO("sustained seq %d value %.3f", i, 3.25);
        DestroyLogModule();
        state.PauseTiming();
        clearLogFolder();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Spdlog_Async_Sustained(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        gSpdlog.start();
        for (int i = 0; i < n; ++i)
            gSpdlog.logger->info("[{} {} {}] [INFO] sustained seq {} value {:.3f}", __FILE__, __LINE__, __func__, i,
                                 3.25);
        gSpdlog.stop();
        state.PauseTiming();
        clearLogFolder();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A fixed count per thread keeps Pellor's unbounded queue to a known size.
const int kCallsPerThread = 100000;

} // namespace

BENCHMARK(BM_Pellor_LogPrint)->Setup(pellorSetup)->Teardown(pellorTeardown)->Iterations(kCallsPerThread)
    ->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Spdlog_Async_Log)->Setup(spdlogSetup)->Teardown(spdlogTeardown)->Iterations(kCallsPerThread)
    ->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Pellor_Sustained)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Spdlog_Async_Sustained)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Log files go to a scratch folder of their own.
    char dir[] = "/tmp/bench_pellor.XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("bench_pellor: scratch folder");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
