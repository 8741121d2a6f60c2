// CPU time of one simulated reader's frame at 2448x2048: the conveyor drawn, the
// labels decoded, the result encoded and the frame handed over. Ours draws each
// frame into the buffer that goes out, from the picture that buffer last carried
// (only what moved) and reads a linear code from its middle rows outwards to its
// first and last reading rows; the baseline is the same camera with both off:
// every frame drawn whole, every row of a linear code's box decoded. Both decode
// every label box in view and give the same pictures and the same reads
// (tst_ostrakam_reader checks it). The
// camera runs flat out on software triggers; interleaved rounds, medians, ratio and
// the load average. One generator thread per camera (plus the host taking frames).
// A third side copies 2448x2048 Mono8 frames as many times (memcpy from memory to
// memory: both buffers are flushed from every cache level before each copy, outside
// the timed part, as a new frame is not in the caches, however large the last-level
// cache; their address translations stay cached, as a reused frame buffer's do): the
// reader's CPU per frame is also given in frame copies.
// Then the same two cameras stream at their own frame rate (30 frames/s, as a reader
// streams to the program) for --seconds S each, in turns: CPU per frame delivered and
// the fresh pages (minor faults) a frame took, against the same frame copy; and our
// camera triggered at that rate, which tells the streaming path from the pace.
//   bench_sim_frame [--rounds N] [--frames F] [--seconds S] [--profile F] [--every-row]
// --profile runs our side alone for F frames (for a profiler), without figures;
// --every-row has our side decode every row of a linear box too (the reader before
// the row search).
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"
#include "Ostrakam/Stream.h"

#include "../Interleaved.h"

#include <benchmark/benchmark.h>

#include "../Args.h"
#include "../Work.h"
#include "../Machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SIM_FRAME_EVICT 1
#endif

using namespace Corvan::GenICam;

namespace {

int64_t cpuNs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (int64_t(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000000000 +
           (int64_t(u.ru_utime.tv_usec) + u.ru_stime.tv_usec) * 1000;
}

struct Rig {
    Sim::CSimulatedCameraPtr sim;
    ICameraPtr camera;
    std::unique_ptr<CInternalStreamSource> stream;
    uint64_t codes = 0, frames = 0;
    double decodeUs = 0; // the decoder's own time, as the reader reports it
};

int g_rounds = 7, g_frames = 60, g_profile = 0, g_seconds = 2;
bool g_everyRow = false;

bool open(Rig& rig, const char* key, bool reuse)
{
    Sim::SCameraSpec spec;
    spec.key = key;
    spec.description = "SimReader-G3.json";
    spec.ipAddress = reuse ? "127.0.31.10" : "127.0.31.11";
    spec.serialNumber = "SIMFRAME1"; // the same conveyor on both
    rig.sim = Sim::CSimulator::instance().addCamera(spec);
    if (!rig.sim)
        return false;
    std::vector<ICameraPtr> found;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(found, mode);
    for (auto& c : found)
        if (c->getKey() == rig.sim->identity().key)
            rig.camera = c;
    if (!rig.camera || !rig.camera->connect(eAccessControl))
        return false;
    rig.sim->setImageSize(2448, 2048);
    rig.sim->setFrameReuse(reuse);
    rig.sim->setRowSearch(reuse && !g_everyRow);
    rig.sim->setValueFromOtherClient("TriggerType", "SoftTrigger");
    rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
    rig.stream->setBufferCount(4);
    return rig.stream->startGrabbing();
}

// CPU ms per frame over `frames` frames taken one by one.
double run(Rig& rig, int frames)
{
    CCmdNode trigger(rig.camera, "TriggerSoftware");
    CFrame f;
    const int64_t c0 = cpuNs();
    for (int k = 0; k < frames; ++k) {
        trigger.execute();
        if (!rig.stream->getFrame(f, 10000))
            return -1;
        Sim::SReadResult r;
        if (rig.sim->readResult(f.getBlockId(), r)) {
            rig.codes += r.bar.size() + r.matrix.size();
            rig.decodeUs += r.barTimeUs + r.matrixTimeUs;
        }
        ++rig.frames;
    }
    return (cpuNs() - c0) / 1e6 / frames;
}

uint64_t minorFaults()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return uint64_t(u.ru_minflt);
}

struct Streamed {
    double cpuMs = 0; // per frame delivered
    double pages = 0; // fresh pages per frame
    double fps = 0;
};

// The camera streaming at its frame rate for `seconds`: CPU ms per frame taken, after a
// few frames to start.
Streamed stream(Rig& rig, double seconds)
{
    rig.sim->setValueFromOtherClient("TriggerType", "Continuous");
    CFrame f;
    Streamed out;
    bool ok = true;
    for (int k = 0; ok && k < 3; ++k)
        ok = rig.stream->getFrame(f, 10000);
    const int64_t c0 = cpuNs();
    const uint64_t p0 = minorFaults();
    const auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    while (ok && std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds)
        if ((ok = rig.stream->getFrame(f, 10000)))
            ++frames;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (ok && frames > 0)
        out = {(cpuNs() - c0) / 1e6 / frames, double(minorFaults() - p0) / frames, frames / wall};
    rig.sim->setValueFromOtherClient("TriggerType", "SoftTrigger");
    f = CFrame();
    while (rig.stream->getFrame(f, 100)) // what was already on its way
        f = CFrame();
    return out;
}

// Software triggers at the camera's frame rate for `seconds` (the frames come as they
// would streaming, but down the triggered path): CPU ms per frame.
double paced(Rig& rig, double seconds, double fps)
{
    CCmdNode trigger(rig.camera, "TriggerSoftware");
    CFrame f;
    const auto period = std::chrono::microseconds(int64_t(1e6 / fps));
    const int64_t c0 = cpuNs();
    const auto t0 = std::chrono::steady_clock::now();
    auto next = t0;
    int frames = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_until(next);
        next += period;
        trigger.execute();
        if (!rig.stream->getFrame(f, 10000))
            return -1;
        ++frames;
    }
    return (cpuNs() - c0) / 1e6 / frames;
}

int64_t threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Takes a buffer out of every cache level (written back first where it was changed).
void evict(const std::vector<uint8_t>& buffer)
{
#ifdef SIM_FRAME_EVICT
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        _mm_clflush(buffer.data() + i);
    _mm_mfence();
#else
    (void)buffer;
#endif
}

// CPU ms of one frame copy from memory to memory, over `frames` copies: the two
// buffers of each copy are flushed from the caches first (not timed).
double copyRun(std::vector<std::vector<uint8_t>>& from, std::vector<std::vector<uint8_t>>& to, int frames)
{
    int64_t ns = 0;
    for (int k = 0; k < frames; ++k) {
        const std::size_t i = std::size_t(k) % from.size(), j = std::size_t(k / 2 + 1) % to.size();
        evict(from[i]);
        evict(to[j]);
        const int64_t c0 = threadCpuNs();
        std::memcpy(to[j].data(), from[i].data(), from[i].size());
        benchmark::ClobberMemory();
        ns += threadCpuNs() - c0;
    }
    return ns / 1e6 / frames;
}

void BM_SimFrame2448(benchmark::State& state)
{
    auto& simulator = Sim::CSimulator::instance();
    simulator.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    simulator.clear();
    Rig ours, base;
    benchsupport::requireWork(open(ours, "SIMFRAME-REUSE", true) && open(base, "SIMFRAME-FULL", false),
                              "the simulated cameras did not start");
    // Warm-up: the belt is built on the first frame.
    run(ours, 5);
    if (g_profile > 0)
        run(ours, g_profile);
    run(base, 5);
    // Both sides draw and read: their warm-up frames carried codes.
    benchsupport::requireWork(ours.frames > 0 && ours.codes > 0, "our reader read no code in its warm-up frames");
    benchsupport::requireWork(base.frames > 0 && base.codes > 0, "the baseline reader read no code in its warm-up frames");
    ours.codes = ours.frames = base.codes = base.frames = 0;
    ours.decodeUs = base.decodeUs = 0;
    const std::string loadBefore = benchsupport::loadAverage();
    std::vector<std::vector<uint8_t>> copyFrom(4, std::vector<uint8_t>(std::size_t(2448) * 2048, 77));
    std::vector<std::vector<uint8_t>> copyTo(4, std::vector<uint8_t>(std::size_t(2448) * 2048, 0));
    copyRun(copyFrom, copyTo, 5);
    benchsupport::SRatio r, c, sr, sc, pc;
    std::vector<double> oursPages, basePages, oursFps;
    for (auto _ : state) {
        if (g_profile > 0)
            continue;
        r = benchsupport::interleaved([&] { return run(ours, g_frames); }, [&] { return run(base, g_frames); }, g_rounds);
        c = benchsupport::interleaved([&] { return run(ours, g_frames); },
                                      [&] { return copyRun(copyFrom, copyTo, g_frames); }, g_rounds);
        auto streamOurs = [&] {
            const Streamed s = stream(ours, g_seconds);
            oursPages.push_back(s.pages);
            oursFps.push_back(s.fps);
            return s.cpuMs;
        };
        sr = benchsupport::interleaved(streamOurs, [&] {
            const Streamed s = stream(base, g_seconds);
            basePages.push_back(s.pages);
            return s.cpuMs;
        }, g_rounds);
        sc = benchsupport::interleaved(streamOurs, [&] { return copyRun(copyFrom, copyTo, g_frames); }, g_rounds);
        const double fps = benchsupport::median(oursFps);
        pc = benchsupport::interleaved([&] { return paced(ours, g_seconds, fps); },
                                       [&] { return copyRun(copyFrom, copyTo, g_frames); }, g_rounds);
    }
    if (g_profile > 0) {
        simulator.clear();
        return;
    }
    state.counters["cpu_ms_reuse"] = r.ours;
    state.counters["cpu_ms_full"] = r.base;
    state.counters["ratio"] = r.ratio;
    state.counters["frame_copies"] = c.ratio;
    std::printf("\nSimulated reader frame at 2448x2048, %d rounds of %d frames, one camera flat out\n", g_rounds, g_frames);
    std::printf("  CPU ms per frame: frame reuse%s %.2f, drawn whole and every row decoded %.2f, ratio %.2f (%.2f .. %.2f)\n",
                g_everyRow ? " (every row decoded)" : " and row search", r.ours, r.base, r.ratio, r.lowest, r.highest);
    std::printf("  against a copy of the frame from memory to memory (memcpy of 4.8 MiB, both buffers %s; %.3f CPU ms): "
                "%.2f frame copies (%.2f .. %.2f)\n",
#ifdef SIM_FRAME_EVICT
                "flushed from the caches before each copy, their page translations kept",
#else
                "among eight (40 MiB), partly cached where the last-level cache is as large",
#endif
                c.base, c.ratio, c.lowest, c.highest);
    std::printf("  streaming at its frame rate (%.1f frames/s, %d s a turn): CPU ms per frame %.2f against %.2f, ratio %.2f "
                "(%.2f .. %.2f); %.2f frame copies (%.2f .. %.2f); fresh pages a frame %.0f and %.0f\n",
                benchsupport::median(oursFps), g_seconds, sr.ours, sr.base, sr.ratio, sr.lowest, sr.highest, sc.ratio,
                sc.lowest, sc.highest, benchsupport::median(oursPages), benchsupport::median(basePages));
    std::printf("  triggered at that rate: CPU ms per frame %.2f, %.2f frame copies (%.2f .. %.2f)\n", pc.ours, pc.ratio,
                pc.lowest, pc.highest);
    state.counters["stream_cpu_ms"] = sr.ours;
    state.counters["stream_frame_copies"] = sc.ratio;
    std::printf("  codes per frame: %.2f and %.2f\n", ours.frames ? double(ours.codes) / ours.frames : 0,
                base.frames ? double(base.codes) / base.frames : 0);
    std::printf("  of which decoding (the decoder's wall time per frame): %.2f ms and %.2f ms\n",
                ours.frames ? ours.decodeUs / 1000 / ours.frames : 0, base.frames ? base.decodeUs / 1000 / base.frames : 0);
    std::printf("  cores: one generator thread and the host thread per camera; %s\n", benchsupport::coresNote().c_str());
    std::printf("  load average before: %s\n  load average after:  %s\n", loadBefore.c_str(),
                benchsupport::loadAverage().c_str());
    for (Rig* rig : {&ours, &base}) {
        rig->stream->stopGrabbing();
        rig->camera->disConnect();
    }
    simulator.clear();
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "CPU time of one simulated reader's 2448x2048 frame (frame reuse and row search against\n"
                            "every frame drawn whole and every row decoded), also in frame copies, flat out and\n"
                            "streaming at the reader's frame rate.");
    g_rounds = args.integer("--rounds", g_rounds, "interleaved rounds");
    g_frames = args.integer("--frames", g_frames, "frames a turn");
    g_seconds = args.integer("--seconds", g_seconds, "seconds a streaming turn");
    g_profile = args.integer("--profile", 0, "only our side, N frames, no figures (for a profiler)", 0);
    g_everyRow = args.flag("--every-row", "our side decodes every row of a linear code's box too");
    args.finish(argc, argv);
    benchmark::RegisterBenchmark("SimFrame2448/reuse_vs_full", BM_SimFrame2448)
        ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
