// Why the edge-sensing demosaic's time per frame moves: variants of one
// 2448x2048 BayerRG8 edge demosaic on one thread, interleaved round by round in
// one process, each differing from the others in one thing only:
//   where the source, the working rows and the output sit (mod 4096 and mod 64),
//   transparent huge pages asked for or not, an output reused or fresh each frame,
//   the instruction set (AVX2 or SSE2); beside them OpenCV's cvtColor _EA on the
//   same bytes, a copy of the same bytes (5 MB read, 15 MB written) and a fixed
//   ALU loop (the core's own speed). Per variant and round: wall ms a frame,
//   minor faults, and the time the thread waited for a core (/proc schedstat).
// Every round prints one line, so a change of speed shows which variants moved with it.
#include "BayerDemosaic.h"
#include "FrameInfo.h"

#include "../Machine.h"
#include "../Stats.h"
#include "../Work.h"

#ifdef VISTREL_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <immintrin.h>
#include <sys/mman.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace probe {

// What the engine needs from the library around it: one thread, no bands, and
// working rows placed by the probe.
namespace vistrel {
inline int bandThreads() { return 1; }
inline void runBands(int, int, void (*)(void*, int), void*) {}
}  // namespace vistrel

enum Kind { Kind8, Kind10, Kind12, KindPacked };
constexpr int64_t kBandPixelsNearest = int64_t(1) << 19;
constexpr int64_t kBandPixelsBilinear = int64_t(1) << 18;
constexpr int64_t kBandPixelsEdge = int64_t(1) << 17;

struct TripletMasks {
    alignas(32) signed char m[9][32];
};
constexpr TripletMasks makeTripletMasks()
{
    TripletMasks t{};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 16; ++j) {
                const int p = 16 * k + j;
                const signed char v = p % 3 == c ? static_cast<signed char>(p / 3) : static_cast<signed char>(-128);
                t.m[3 * k + c][j] = v;
                t.m[3 * k + c][j + 16] = v;
            }
    return t;
}
constexpr TripletMasks kTriplets = makeTripletMasks();

unsigned char* g_rings = nullptr;  // set by the probe before each call
unsigned char* scratchRows(size_t) { return g_rings; }

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define VISTREL_VEC_BYTES 32
#include "../../src/vistrel/frame/BayerEngine.inc"
#undef VISTREL_VEC_BYTES
}  // namespace avx2
#pragma GCC pop_options

}  // namespace probe

namespace {

constexpr int kW = 2448, kH = 2048;
constexpr size_t kSrcBytes = size_t(kW) * kH, kDstBytes = size_t(3) * kW * kH;
constexpr size_t kRingBytes = 24 * ((size_t(kW) + 63) & ~size_t(63));

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long minorFaults()
{
    rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Milliseconds the hypervisor gave the core this thread runs on to others (steal).
double stealMs()
{
    const int cpu = sched_getcpu();
    std::ifstream f("/proc/stat");
    std::string line;
    const std::string key = "cpu" + std::to_string(cpu) + " ";
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) {
            unsigned long long v[8] = {};
            std::sscanf(line.c_str() + key.size(), "%llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7]);
            return double(v[7]) * 1000.0 / double(sysconf(_SC_CLK_TCK));
        }
    return 0;
}

// Nanoseconds this thread has waited on a run queue.
long long waitNs()
{
    std::ifstream f("/proc/thread-self/schedstat");
    long long run = 0, wait = 0;
    f >> run >> wait;
    return wait;
}

// An anonymous mapping; `huge`: 1 asks for transparent huge pages, 0 refuses them.
unsigned char* mapBytes(size_t bytes, int huge)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        std::abort();
    madvise(p, bytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    std::memset(p, 0, bytes);
    return static_cast<unsigned char*>(p);
}

// kB of huge pages backing [p, p + bytes), from /proc/self/smaps.
long hugeKb(const void* p, size_t bytes)
{
    std::ifstream f("/proc/self/smaps");
    std::string line;
    const uintptr_t a = uintptr_t(p);
    long kb = 0;
    bool in = false;
    while (std::getline(f, line)) {
        unsigned long lo, hi;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2 && line.find(':') > line.find(' ')) {
            in = lo < a + bytes && hi > a;
            continue;
        }
        long v;
        if (in && std::sscanf(line.c_str(), "AnonHugePages: %ld kB", &v) == 1)
            kb += v;
    }
    return kb;
}

// Source copies (a camera hands over new bytes each frame) at an offset within their pages.
struct Sources {
    unsigned char* base = nullptr;
    size_t stride = 0;
    int count = 0;
    int next = 0;
    const unsigned char* take() { return base + stride * size_t(next++ % count); }
};

Sources makeSources(const std::vector<uint8_t>& payload, size_t offset, int huge, int count)
{
    Sources s;
    s.stride = ((kSrcBytes + 4095) & ~size_t(4095)) + 4096;
    s.count = count;
    s.base = mapBytes(s.stride * size_t(count) + 4096, huge) + offset;
    for (int i = 0; i < count; ++i)
        std::memcpy(s.base + s.stride * size_t(i), payload.data(), kSrcBytes);
    return s;
}

struct Variant {
    std::string name;
    std::function<void()> frame;  // one frame's work
    Variant(std::string n, std::function<void()> f) : name(std::move(n)), frame(std::move(f)) {}
    std::vector<double> ms, cpu, faults, waitMs, perAlu;
};

// A fixed dependent chain of integer work: the core's own speed, no memory.
uint64_t aluLoop(uint64_t seed)
{
    uint64_t x = seed | 1;
    for (int i = 0; i < 1500000; ++i)
        x = x * 6364136223846793005ULL + (x >> 29);
    return x;
}

volatile uint64_t g_sink;

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 30, framesPerRound = 8, pauseMs = 0;
    std::string placesArg;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--rounds")
            rounds = std::max(1, next());
        else if (a == "--frames")
            framesPerRound = std::max(1, next());
        else if (a == "--pause-ms")
            pauseMs = std::max(0, next());
        else if (a == "--places" && i + 1 < argc)
            placesArg = argv[++i];
        else {
            std::printf("usage: %s [--rounds N (30)] [--frames F (8)] [--pause-ms P (0)] [--places S:R:O,...]\n"
                        "Variants of the 2448x2048 edge demosaic on one thread, interleaved; one line a round.\n"
                        "--places: only the engine with these offsets of source, working rows and output\n"
                        "within their pages (and the library's kernel and the ALU loop beside them).\n",
                        argv[0]);
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }

    const bool sweep = !placesArg.empty();
    std::vector<uint8_t> payload(kSrcBytes);
    std::mt19937 rng(1);
    for (size_t i = 0; i < kSrcBytes; ++i)
        payload[i] = uint8_t(((i * 7) >> 6) + (rng() & 15));
    const int copies = 12;  // 60 MB: no frame's source is still in the caches

    // Output and ring placements (offsets within a page).
    auto outAt = [](size_t offset, int huge) { return mapBytes(kDstBytes + 8192, huge) + offset; };
    auto ringAt = [](size_t offset) { return mapBytes(kRingBytes + 8192, 0) + offset; };

    std::vector<Variant> v;
    // The library's kernel, with the buffers the frame API gives it: a payload in
    // a std::vector (16 bytes into a page) and an output from the pool (128 bytes in).
    Sources libSrc = makeSources(payload, 16, 0, copies);
    unsigned char* libOut = outAt(128, 0);
    v.emplace_back("lib avx2 src+16 out+128", [&] {
                     demosaicBayerRG8(libSrc.take(), libOut, kH, kW, 0, 0, EBayerEdgeSensing);
                 });
    if (!sweep)
    v.emplace_back("lib sse2 src+16 out+128", [&] {
                     vistrelSetSimdPath(0);
                     demosaicBayerRG8(libSrc.take(), libOut, kH, kW, 0, 0, EBayerEdgeSensing);
                     vistrelSetSimdPath(-1);
                 });
    // The same engine with every buffer placed by the probe.
    struct Place {
        const char* name;
        size_t src, ring, out;
        int hugeSrc, hugeOut;
    };
    std::vector<Place> places = {
        {"eng src+0 ring+0 out+0", 0, 0, 0, 0, 0},
        {"eng src+16 ring+16 out+128", 16, 16, 128, 0, 0},
        {"eng src+0 ring+2048 out+1024", 0, 2048, 1024, 0, 0},
        {"eng src+32 ring+1088 out+2112", 32, 1088, 2112, 0, 0},
        {"eng huge pages src and out", 0, 0, 0, 1, 1},
        {"eng huge pages out only", 0, 0, 0, 0, 1},
        {"eng huge pages src only", 0, 0, 0, 1, 0},
    };
    std::vector<std::string> placeNames;
    if (sweep) {
        places.clear();
        for (size_t at = 0; at < placesArg.size();) {
            const size_t end = std::min(placesArg.find(',', at), placesArg.size());
            unsigned s0 = 0, r0 = 0, o0 = 0;
            if (std::sscanf(placesArg.substr(at, end - at).c_str(), "%u:%u:%u", &s0, &r0, &o0) == 3)
                placeNames.push_back("eng src+" + std::to_string(s0 % 4096) + " ring+" + std::to_string(r0 % 4096) +
                                     " out+" + std::to_string(o0 % 4096));
            places.push_back({nullptr, s0 % 4096, r0 % 4096, o0 % 4096, 0, 0});
            at = end + 1;
        }
        for (size_t i = 0; i < places.size(); ++i)
            places[i].name = placeNames[i].c_str();
    }
    std::vector<Sources> engSrc;
    engSrc.reserve(std::size(places));
    for (const Place& p : places) {
        engSrc.push_back(makeSources(payload, p.src, p.hugeSrc, copies));
        Sources* s = &engSrc.back();
        unsigned char* out = outAt(p.out, p.hugeOut);
        unsigned char* ring = ringAt(p.ring);
        v.emplace_back(p.name, [s, out, ring] {
                         probe::g_rings = ring;
                         probe::avx2::demosaic<probe::Kind8>(probe::avx2::kRG, s->take(), out, kH, kW, 0, 0,
                                                             EBayerEdgeSensing);
                     });
        if (p.hugeSrc || p.hugeOut)
            std::printf("%s: huge pages granted in the mappings of the source copies %ld kB, of the output %ld kB\n",
                        p.name, hugeKb(s->base, s->stride * size_t(copies)), hugeKb(out, kDstBytes));
    }
#ifdef VISTREL_BENCH_OPENCV
    cv::Mat cvWritten; // OpenCV's output (shared), checked after the warm-up
#endif
    if (!sweep) {
    // A fresh output each frame (mapped, written, unmapped), as without a pool.
    Sources* freshSrc = &engSrc[0];
    unsigned char* freshRing = ringAt(0);
    v.emplace_back("eng fresh output each frame", [freshSrc, freshRing] {
                     void* out = mmap(nullptr, kDstBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                     probe::g_rings = freshRing;
                     probe::avx2::demosaic<probe::Kind8>(probe::avx2::kRG, freshSrc->take(),
                                                         static_cast<unsigned char*>(out), kH, kW, 0, 0,
                                                         EBayerEdgeSensing);
                     munmap(out, kDstBytes);
                 });
#ifdef VISTREL_BENCH_OPENCV
    cv::setNumThreads(1);
    // Held past this block, as the variants run after it: the source copies on the heap,
    // the output by a header sharing its pixels.
    Sources* cvSrc = new Sources(makeSources(payload, 16, 0, copies));
    cv::Mat cvOut(kH, kW, CV_8UC3, cv::Scalar::all(0));
    cvWritten = cvOut;
    v.emplace_back("opencv _EA src+16", [cvSrc, cvOut]() mutable {
                     cv::Mat in(kH, kW, CV_8UC1, const_cast<unsigned char*>(cvSrc->take()));
                     cv::cvtColor(in, cvOut, cv::COLOR_BayerBG2BGR_EA);
                 });
    Sources* cvHugeSrc = new Sources(makeSources(payload, 0, 1, copies));
    cv::Mat cvHugeOut(kH, kW, CV_8UC3, outAt(0, 1));
    v.emplace_back("opencv _EA huge pages src and out", [cvHugeSrc, cvHugeOut]() mutable {
        cv::Mat in(kH, kW, CV_8UC1, const_cast<unsigned char*>(cvHugeSrc->take()));
        cv::cvtColor(in, cvHugeOut, cv::COLOR_BayerBG2BGR_EA);
    });
#endif
    // The bytes a demosaic moves, no colour work: each source row read, three
    // written; in small pages and in huge pages.
    for (int huge : {0, 1}) {
        Sources* in = new Sources(makeSources(payload, 0, huge, copies));
        unsigned char* out = outAt(0, huge);
        v.emplace_back(huge ? "copy 5 MB in, 15 MB out, huge pages" : "copy 5 MB in, 15 MB out", [in, out] {
            const unsigned char* src = in->take();
            for (int y = 0; y < kH; ++y) {
                unsigned char* o = out + size_t(y) * 3 * kW;
                const unsigned char* r = src + size_t(y) * kW;
                std::memcpy(o, r, kW);
                std::memcpy(o + kW, r, kW);
                std::memcpy(o + 2 * kW, r, kW);
            }
        });
    }
    }
    v.emplace_back("ALU loop (core speed)", [] { g_sink = aluLoop(g_sink); });

    std::printf("edge demosaic 2448x2048 BayerRG8, one thread, %d rounds of %d frames a variant, cores %s\n",
                rounds, framesPerRound, benchsupport::coresNote().c_str());
    std::printf("simd path of the library: %s\n", vistrelSimdPath() == 1 ? "AVX2" : "SSE2");
#ifdef VISTREL_BENCH_OPENCV
    std::printf("OpenCV %s, %s\n", CV_VERSION, cv::checkHardwareSupport(CV_CPU_AVX2) ? "AVX2 present" : "no AVX2");
#endif
    std::printf("load average: %s\n", benchsupport::loadAverage().c_str());
    std::printf("CPU ms a frame (this thread) per round:\n%5s %8s", "round", "clock");
    for (size_t i = 0; i < v.size(); ++i)
        std::printf(" %6zu", i);
    std::printf("\n");
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("  %zu: %s\n", i, v[i].name.c_str());

    for (Variant& x : v)  // warm-up
        for (int i = 0; i < 3; ++i)
            x.frame();
#ifdef VISTREL_BENCH_OPENCV
    if (!sweep)
        benchsupport::requireWork(cv::countNonZero(cvWritten.reshape(1)) > 0, "OpenCV's demosaic wrote nothing");
#endif
    const double t0 = nowMs();
    double steal0 = stealMs();
    for (int r = 0; r < rounds; ++r) {
        // Rotate the order so no variant always follows the same one.
        for (size_t k = 0; k < v.size(); ++k) {
            Variant& x = v[(k + size_t(r)) % v.size()];
            const long f0 = minorFaults();
            const long long w0 = waitNs();
            const double m0 = nowMs(), c0 = threadCpuMs();
            for (int i = 0; i < framesPerRound; ++i)
                x.frame();
            x.ms.push_back((nowMs() - m0) / framesPerRound);
            x.cpu.push_back((threadCpuMs() - c0) / framesPerRound);
            x.waitMs.push_back(double(waitNs() - w0) / 1e6 / framesPerRound);
            x.faults.push_back(double(minorFaults() - f0) / framesPerRound);
        }
        const double steal = stealMs() - steal0;
        steal0 += steal;
        for (Variant& x : v)
            x.perAlu.push_back(x.cpu.back() / v.back().cpu.back());
        std::printf("%5d %7.0fs", r, (nowMs() - t0) / 1000);
        for (const Variant& x : v)
            std::printf(" %6.2f", x.cpu.back());
        std::printf("   steal %4.0f ms, wait ms a frame max %.2f  load %s\n", steal,
                    [&] {
                        double m = 0;
                        for (const Variant& x : v)
                            m = std::max(m, x.waitMs.back());
                        return m;
                    }(),
                    benchsupport::loadAverage().c_str());
        std::fflush(stdout);
        if (pauseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }

    // Which variants move with the core's own speed: correlation with the ALU loop over the rounds.
    auto corr = [](const std::vector<double>& a, const std::vector<double>& b) {
        const size_t n = std::min(a.size(), b.size());
        double ma = 0, mb = 0;
        for (size_t i = 0; i < n; ++i) {
            ma += a[i];
            mb += b[i];
        }
        ma /= double(n);
        mb /= double(n);
        double sab = 0, saa = 0, sbb = 0;
        for (size_t i = 0; i < n; ++i) {
            sab += (a[i] - ma) * (b[i] - mb);
            saa += (a[i] - ma) * (a[i] - ma);
            sbb += (b[i] - mb) * (b[i] - mb);
        }
        return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0;
    };
    std::printf("\nCPU ms a frame (wall ms beside), and the same over the ALU loop of the same round\n"
                "%-32s %8s %8s %8s %8s %8s %8s %8s %9s %9s %9s\n", "variant", "median", "min", "max", "wall", "/ALU",
                "min", "max", "faults/fr", "wait/fr", "corr ALU");
    for (const Variant& x : v)
        std::printf("%-32s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.1f %9.3f %9.2f\n", x.name.c_str(),
                    benchsupport::median(x.cpu), *std::min_element(x.cpu.begin(), x.cpu.end()),
                    *std::max_element(x.cpu.begin(), x.cpu.end()), benchsupport::median(x.ms),
                    benchsupport::median(x.perAlu), *std::min_element(x.perAlu.begin(), x.perAlu.end()),
                    *std::max_element(x.perAlu.begin(), x.perAlu.end()), benchsupport::median(x.faults),
                    benchsupport::median(x.waitMs), corr(v.back().cpu, x.cpu));
    std::printf("load average: %s\n", benchsupport::loadAverage().c_str());
    return 0;
}
