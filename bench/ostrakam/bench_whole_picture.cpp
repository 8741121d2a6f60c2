// Time a 2448x2048 picture fed as the PC's image takes to read (what the user waits for
// after the reader fetched it): ours reads a box about each area of print and then
// tiles, one symbol a read; the baseline is the read before (linear codes line by line
// over 256 rows and columns, matrix codes in one read of the whole picture). Both read
// the same frames, which a simulated SimReader-G3 recorded in its live read (every
// fourth of the belt's first --frames, each with 1 to 3 codes of every kind), with every
// code type the reader switches; interleaved rounds, medians per picture (the reading
// thread's CPU time), the ratio and its spread, the codes each side read against the
// live read's, the load average. Single-threaded, as the reader's frame thread reads.
// Then texture pictures (print all over, no code) of 2448x2048 and 5700x5700 (the
// largest the TFTP path carries), ours (cut by its CPU budget) against the read before,
// and the time from a stop to the read's end: a 5700x5700 texture read without a budget
// on a thread of its own, stopped after a while, the wall time until it returned.
//   bench_whole_picture [--rounds N] [--frames F] [--texture-rounds T] [--stops S]
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"
#include "Ostrakam/Stream.h"

#include "../Args.h"
#include "../Interleaved.h"
#include "../Work.h"
#include "TexturePicture.h"
#include "WholePictureLineScan.h"
#include "WholePictureRead.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace Corvan::GenICam;

namespace {

constexpr int kWidth = 2448, kHeight = 2048;
int g_rounds = 7, g_frames = 24, g_textureRounds = 3, g_stops = 7;

// The code types of the reader's switches but Micro QR, which neither side reads.
constexpr int kFormats = int(ZXing::BarcodeFormat::Code128) | int(ZXing::BarcodeFormat::EAN13)
    | int(ZXing::BarcodeFormat::EAN8) | int(ZXing::BarcodeFormat::UPCA) | int(ZXing::BarcodeFormat::UPCE)
    | int(ZXing::BarcodeFormat::Code39) | int(ZXing::BarcodeFormat::Code93) | int(ZXing::BarcodeFormat::ITF)
    | int(ZXing::BarcodeFormat::Codabar) | int(ZXing::BarcodeFormat::QRCode) | int(ZXing::BarcodeFormat::DataMatrix);

struct Picture {
    std::vector<uint8_t> gray;
    int liveCodes = 0; // the live read's codes but Micro QR
};

// Frames of the program's first simulated reader's live read (a code count of 4).
bool record(std::vector<Picture>& out, int frames)
{
    auto& simulator = Sim::CSimulator::instance();
    simulator.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    simulator.clear();
    Sim::SCameraSpec spec;
    spec.key = "WHOLEPICTURE";
    spec.description = "SimReader-G3.json";
    spec.ipAddress = "127.0.31.20";
    spec.serialNumber = "SIMG300021";
    auto sim = simulator.addCamera(spec);
    if (!sim)
        return false;
    std::vector<ICameraPtr> found;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(found, mode);
    ICameraPtr camera;
    for (auto& c : found)
        if (c->getKey() == sim->identity().key)
            camera = c;
    if (!camera || !camera->connect(eAccessControl) || !sim->setImageSize(kWidth, kHeight))
        return false;
    sim->setResultForm("chunk");
    if (!sim->setValueFromOtherClient("TriggerType", "SoftTrigger") || !sim->setValueFromOtherClient("BarCodeDeCodeNum", "4")
        || !sim->setValueFromOtherClient("DecodeNum", "4"))
        return false;
    CInternalStreamSource stream(camera->getInternalCamera(), 0);
    if (!stream.startGrabbing())
        return false;
    CCmdNode trigger(camera, "TriggerSoftware");
    for (int k = 0; k < frames; ++k) {
        CFrame f;
        Sim::SReadResult read;
        if (!trigger.execute() || !stream.getFrame(f, 60000) || !sim->readResult(f.getBlockId(), read)
            || f.getImageSize() != std::size_t(kWidth) * kHeight)
            return false;
        if (k % 4)
            continue;
        Picture p;
        const auto* px = static_cast<const uint8_t*>(f.getImage());
        p.gray.assign(px, px + f.getImageSize());
        for (const auto* list : {&read.bar, &read.matrix})
            for (const auto& c : *list)
                p.liveCodes += c.type != "MicroQR";
        out.push_back(std::move(p));
    }
    stream.stopGrabbing();
    camera->disConnect();
    simulator.clear();
    return !out.empty();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds per picture of one read of each (the reading thread's CPU: what a user
// waits for on a free core, less the waits for a core of a busy machine); `codes`
// gets the codes read.
double readAll(const std::vector<Picture>& pictures, bool ours, int& codes)
{
    codes = 0;
    const double t0 = threadCpuMs();
    for (const Picture& p : pictures) {
        const ZXing::Results r = ours ? Sim::readWholePicture(p.gray.data(), kWidth, kHeight, kWidth, kFormats)
                                      : Bench::readWholePictureLineScan(p.gray.data(), kWidth, kHeight, kWidth, kFormats);
        codes += int(r.size());
    }
    return (threadCpuMs() - t0) / double(pictures.size());
}

void BM_WholePicture2448(benchmark::State& state)
{
    std::vector<Picture> pictures;
    benchsupport::requireWork(record(pictures, g_frames), "the simulated reader recorded no frames");
    int live = 0;
    for (const Picture& p : pictures)
        live += p.liveCodes;
    benchsupport::requireWork(live > 0, "the live read read no codes in the recorded frames");
    const std::string loadBefore = benchsupport::loadAverage();
    int oursCodes = 0, baseCodes = 0;
    benchsupport::SRatio r;
    for (auto _ : state)
        r = benchsupport::interleaved([&] { return readAll(pictures, true, oursCodes); },
                                      [&] { return readAll(pictures, false, baseCodes); }, g_rounds);
    state.counters["ours_ms"] = r.ours;
    state.counters["base_ms"] = r.base;
    state.counters["ratio"] = r.ratio;
    std::printf("whole picture %dx%d, %zu frames, %d rounds, %s: ours %.1f ms, before %.1f ms a picture, ratio %.2f "
                "(%.2f-%.2f); codes read: ours %d, before %d, live read %d (Micro QR aside); load %s -> %s\n",
                kWidth, kHeight, pictures.size(), g_rounds, benchsupport::coresNote().c_str(), r.ours, r.base, r.ratio,
                r.lowest, r.highest, oursCodes, baseCodes, live, loadBefore.c_str(), benchsupport::loadAverage().c_str());
    // Codes of the last round of each: a side that read none did not do the work.
    benchsupport::requireWork(oursCodes > 0, "ours read no codes");
    benchsupport::requireWork(baseCodes > 0, "the read before read no codes");
}

// Texture pictures of `w` x `h`: CPU ms of one read, ours against the read before.
void BM_Texture(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::vector<uint8_t> px = pictures::texturePicture(w, h, 7);
    const std::string loadBefore = benchsupport::loadAverage();
    int oursCodes = 0, baseCodes = 0, cut = 0, reads = 0;
    const auto ours = [&] {
        const double t0 = threadCpuMs();
        Sim::WholePictureEnd end = Sim::WholePictureEnd::Read;
        oursCodes = int(Sim::readWholePicture(px.data(), w, h, w, kFormats, {}, {}, &end).size());
        const double ms = threadCpuMs() - t0;
        cut += end == Sim::WholePictureEnd::OverBudget;
        ++reads;
        return ms;
    };
    const auto base = [&] {
        const double t0 = threadCpuMs();
        baseCodes = int(Bench::readWholePictureLineScan(px.data(), w, h, w, kFormats).size());
        return threadCpuMs() - t0;
    };
    benchsupport::SRatio r;
    for (auto _ : state)
        r = benchsupport::interleaved(ours, base, g_textureRounds);
    state.counters["ours_ms"] = r.ours;
    state.counters["base_ms"] = r.base;
    std::printf("texture %dx%d, %d rounds, %s: ours %.0f ms CPU (cut by its %lld ms budget in %d of %d reads), before "
                "%.0f ms, ratio %.2f (%.2f-%.2f); codes read: ours %d, before %d; load %s -> %s\n",
                w, h, g_textureRounds, benchsupport::coresNote().c_str(), r.ours,
                static_cast<long long>(Sim::kWholePictureBudget.count()), cut, reads, r.base, r.ratio, r.lowest,
                r.highest, oursCodes, baseCodes, loadBefore.c_str(), benchsupport::loadAverage().c_str());
}

// A 5700x5700 texture read with no budget, stopped 150-450 ms after it began: the wall
// time from the stop to the read's return.
void BM_Stop(benchmark::State& state)
{
    constexpr int kSide = 5700;
    const std::vector<uint8_t> px = pictures::texturePicture(kSide, kSide, 11);
    const std::string loadBefore = benchsupport::loadAverage();
    std::vector<double> waits;
    int stopped = 0;
    for (auto _ : state)
        for (int k = 0; k < g_stops; ++k) {
            std::atomic<bool> stop{false};
            std::chrono::steady_clock::time_point ended;
            Sim::WholePictureEnd end = Sim::WholePictureEnd::Read;
            std::thread reader([&] {
                Sim::WholePictureLimits limits;
                limits.stopped = [&] { return stop.load(); };
                limits.budget = std::chrono::hours(1);
                Sim::readWholePicture(px.data(), kSide, kSide, kSide, kFormats, {}, limits, &end);
                ended = std::chrono::steady_clock::now();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + 300 * k / std::max(1, g_stops - 1)));
            const auto set = std::chrono::steady_clock::now();
            stop = true;
            reader.join();
            waits.push_back(std::max(0.0, std::chrono::duration<double, std::milli>(ended - set).count()));
            stopped += end == Sim::WholePictureEnd::Stopped;
        }
    std::sort(waits.begin(), waits.end());
    state.counters["stop_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
    std::printf("stop of a %dx%d texture read, %zu stops (%d ended by the stop), %s: median %.1f ms, most %.1f ms "
                "(wall, from the flag set to the read's return); load %s -> %s\n",
                kSide, kSide, waits.size(), stopped, benchsupport::coresNote().c_str(),
                waits.empty() ? 0 : waits[waits.size() / 2], waits.empty() ? 0 : waits.back(), loadBefore.c_str(),
                benchsupport::loadAverage().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The whole-picture read of a 2448x2048 frame fed as the PC's image and of "
                                        "texture pictures, against the read before; the time a stop takes");
    g_rounds = args.integer("--rounds", g_rounds, "interleaved rounds");
    g_frames = args.integer("--frames", g_frames, "frames recorded from the simulated reader");
    g_textureRounds = args.integer("--texture-rounds", g_textureRounds, "interleaved rounds on texture pictures");
    g_stops = args.integer("--stops", g_stops, "stopped reads of a texture picture");
    args.finish(argc, argv);
    benchmark::RegisterBenchmark("WholePicture2448/areas_vs_lines", BM_WholePicture2448)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("WholePictureTexture/ours_vs_before", BM_Texture)
        ->Args({2448, 2048})
        ->Args({5700, 5700})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("WholePictureStop/5700", BM_Stop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
