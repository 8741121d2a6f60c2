// Pellor against spdlog's async logger on the same records: caller latency
// (p50, p99) and throughput to the file at 1, 4 and 8 calling threads, and the
// records lost (must be 0). Both sides are built before timing with queues of
// the same number of records, one writer thread, callers that wait when the
// queue is full, and the file flushed on error records (Pellor also flushes
// once per batch); both warm up first. Throughput counts until the last record
// is in the file (the stop drains the queue).
#include "../Args.h"
#include "../Work.h"
#include "Pellor.h"
#include "PellorQueue.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Both sides get this capacity, Pellor through setLogQueueSize and spdlog through its thread pool.
// A caller that meets a full queue waits, and that wait is part of its measured latency.
const int kQueueRecords = 8192;
const int kRecordsPerThread = 100000;
// Warm-up records are logged with worker -1 before the clock starts. They stay out of latency and
// throughput but do reach the file, so the count of lost records has to add them.
const int kWarmUp = 2000;
const char kPattern[] = "[%m-%d %H:%M:%S.%e TID:%t] %v";

// Works on "Log" relative to the current directory, so main must have changed into the scratch
// folder first; called earlier it would delete a Log folder wherever the program was started.
void clearLogFolder()
{
    std::error_code ec;
    fs::remove_all("Log", ec);
    fs::create_directories("Log", ec);
}

// Adds up the lines of all files in the folder, so it does not matter how a side names or splits
// its files. It relies on one line per record and on the side having stopped, since queued records
// are not in a file yet.
size_t linesInLogFolder()
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator("Log")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            ++n;
    }
    return n;
}

// The calls go start, log, stop. Between start and stop, log is called from several threads at
// once, and the same object is started again for the next thread count, so stop has to leave it
// ready for another start.
struct Side {
    virtual ~Side() = default;
    virtual void start() = 0;
    virtual void log(int worker, int seq) = 0;
    // Returns when every record is in the file.
    virtual void stop() = 0;
};

struct PellorSide : Side {
    void start() override
    {
        setLogLevel(2);
        setLogQueueSize(kQueueRecords);
        InitLogModule();
    }
    void log(int worker, int seq) override { LOG_INFO("worker %d seq %d value %.3f", worker, seq, 3.25); }
    void stop() override { DestroyLogModule(); }
};

// An async_logger holds only a weak reference to its thread pool, so the pool member is what keeps
// the queue and its writer alive while records are logged.
struct SpdlogSide : Side {
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;
    void start() override
    {
        pool = std::make_shared<spdlog::details::thread_pool>(kQueueRecords, 1);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>("Log/spdlog.log");
        // With the block policy a caller waits for room instead of dropping a record, which the
        // check for lost records depends on.
        logger = std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
        logger->set_pattern(kPattern);
        logger->flush_on(spdlog::level::err);
    }
    void log(int worker, int seq) override
    {
        // File, line and function go in as ordinary arguments, so they are formatted on the
        // calling thread and count in its latency. The pattern adds only time and thread id,
        // later, on the writer thread.
        logger->info("[{} {} {}] [INFO] worker {} seq {} value {:.3f}", __FILE__, __LINE__, __func__, worker, seq,
                     3.25);
    }
    void stop() override
    {
        logger->flush();
        logger.reset();
        // Destroying the pool queues a terminate message behind the waiting records and joins the
        // writer, so the queue is drained when this returns. Queued messages keep the logger and
        // its sink alive although the logger pointer was dropped above.
        pool.reset();
    }
};

struct Result {
    double p50 = 0, p99 = 0, perSecond = 0;
    long long lost = 0;
};
// Keyed by side and thread count, for example "pellor/4". The run function fills it and main reads
// it after the benchmarks to print the comparison.
std::map<std::string, Result> gResults;

void run(benchmark::State& state, Side* side, const std::string& name)
{
    const int threads = int(state.range(0));
    for (auto _ : state) {
        clearLogFolder();
        side->start();
        for (int i = 0; i < kWarmUp; ++i)
            side->log(-1, i);
        // One array per thread, allocated before the clock starts, so storing a latency neither
        // allocates nor needs a lock.
        std::vector<std::vector<uint32_t>> latency{size_t(threads), std::vector<uint32_t>(kRecordsPerThread)};
        const auto begin = Clock::now();
        std::vector<std::thread> callers;
        for (int t = 0; t < threads; ++t)
            callers.emplace_back([&, t] {
                uint32_t* out = latency[size_t(t)].data();
                for (int i = 0; i < kRecordsPerThread; ++i) {
                    const auto a = Clock::now();
                    side->log(t, i);
                    // Nanoseconds in 32 bits reach about 4.29 seconds for a single call.
                    out[i] = uint32_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - a).count());
                }
            });
        for (std::thread& c : callers)
            c.join();
        // The stop lies inside the timed span: without it throughput would count records that are
        // still in the queue.
        side->stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        // The benchmarks are registered with UseManualTime, so this is the time the library
        // reports.
        state.SetIterationTime(seconds);

        std::vector<uint32_t> all;
        all.reserve(size_t(threads) * kRecordsPerThread);
        for (const auto& v : latency)
            all.insert(all.end(), v.begin(), v.end());
        // Takes the element at position p * n of the sorted order, capped at the last one. With
        // one thread n is 100000, so p50 is element 50000 and p99 element 99000. nth_element
        // reorders the data without a full sort, and the next call works from any order.
        auto pct = [&](double p) {
            const size_t k = std::min(all.size() - 1, size_t(p * double(all.size())));
            std::nth_element(all.begin(), all.begin() + long(k), all.end());
            return double(all[k]);
        };
        Result r;
        r.p50 = pct(0.50);
        r.p99 = pct(0.99);
        const long long total = (long long)threads * kRecordsPerThread;
        r.perSecond = double(total) / seconds;
        // For one thread 100000 + 2000 records are expected, so 102000 lines give 0. Extra lines
        // make the figure negative, which the check below accepts.
        r.lost = total + kWarmUp - (long long)linesInLogFolder();
        // Every record given is in the file: a side that wrote fewer did less work than timed.
        benchsupport::requireWork(r.lost <= 0, name == "spdlog" ? "spdlog's file lacks records it was given"
                                                                : "Pellor's file lacks records it was given");
        gResults[name + "/" + std::to_string(threads)] = r;
        state.counters["p50_ns"] = r.p50;
        state.counters["p99_ns"] = r.p99;
        state.counters["records_per_s"] = r.perSecond;
        state.counters["lost"] = double(r.lost);
    }
}

PellorSide gPellor;
SpdlogSide gSpdlog;

void BM_Pellor(benchmark::State& state)
{
    run(state, &gPellor, "pellor");
}
void BM_Spdlog(benchmark::State& state)
{
    run(state, &gSpdlog, "spdlog");
}

} // namespace

// The argument is the number of threads that the run function starts itself. One iteration is
// enough, as it already logs 100000 records per thread.
BENCHMARK(BM_Pellor)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "Pellor against spdlog's async logger on the same records, 1, 4 and 8 calling threads.");
    args.finish(argc, argv);
    // Log files go to a scratch folder of their own, removed at the end (also on an error).
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_pellor.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that ends in a null
    // character.
    std::vector<char> dir(folder.begin(), folder.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data()) || chdir(dir.data()) != 0) {
        std::perror("bench_pellor: scratch folder");
        return 1;
    }
    // Its destructor runs when main returns. It leaves the folder before deleting it, and deletes
    // nothing if that step fails.
    struct Remove {
        std::string path;
        ~Remove()
        {
            std::error_code ignored;
            if (chdir("/") == 0)
                std::filesystem::remove_all(path, ignored);
        }
    } remove{dir.data()};
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nPellor against spdlog async (latency ratio < 1 and throughput ratio > 1 favour Pellor):\n");
    std::printf("  %-8s %10s %10s %8s %10s %10s %8s %12s %12s %8s %6s\n", "threads", "p50 ours", "p50 peer",
                "ratio", "p99 ours", "p99 peer", "ratio", "rec/s ours", "rec/s peer", "ratio", "lost");
    for (int t : {1, 4, 8}) {
        const auto a = gResults.find("pellor/" + std::to_string(t));
        const auto b = gResults.find("spdlog/" + std::to_string(t));
        // A benchmark filter on the command line can leave out one side, and then there is no pair
        // to compare.
        if (a == gResults.end() || b == gResults.end())
            continue;
        const Result& p = a->second;
        const Result& s = b->second;
        // Ratios are ours divided by the peer's, so 150 ns against 300 ns prints 0.50. The floor
        // of 1.0 keeps a zero figure from becoming a divisor.
        std::printf("  %-8d %10.0f %10.0f %8.2f %10.0f %10.0f %8.2f %12.0f %12.0f %8.2f %3lld/%lld\n", t, p.p50, s.p50,
                    p.p50 / std::max(1.0, s.p50), p.p99, s.p99, p.p99 / std::max(1.0, s.p99), p.perSecond,
                    s.perSecond, p.perSecond / std::max(1.0, s.perSecond), p.lost, s.lost);
    }
    benchmark::Shutdown();
    return 0;
}
