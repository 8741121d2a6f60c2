// Time a 2448x2048 picture fed as the PC's image takes to read (what the user waits for
// after the reader fetched it): ours reads a box about each area of print and then
// tiles, one symbol a read; the baseline is the read before (linear codes line by line
// over 256 rows and columns, matrix codes in one read of the whole picture). Both read
// the same frames, which a simulated SimReader-G3 recorded in its live read (every
// fourth of the belt's first --frames, each with 1 to 3 codes of every kind), with every
// code type the reader switches; interleaved rounds, medians per picture (the reading
// thread's CPU time), the ratio and its spread, the codes each side read against the
// live read's, the load average. Single-threaded, as the reader's frame thread reads.
//   bench_whole_picture [--rounds N] [--frames F]
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"
#include "Ostrakam/Stream.h"

#include "../Args.h"
#include "../Interleaved.h"
#include "WholePictureLineScan.h"
#include "WholePictureRead.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace Corvan::GenICam;

namespace {

constexpr int kWidth = 2448, kHeight = 2048;
int g_rounds = 7, g_frames = 24;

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
    if (!record(pictures, g_frames)) {
        state.SkipWithError("the simulated reader recorded no frames");
        return;
    }
    int live = 0;
    for (const Picture& p : pictures)
        live += p.liveCodes;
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
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The whole-picture read of a 2448x2048 frame fed as the PC's image, against "
                                        "the read before");
    g_rounds = args.integer("--rounds", g_rounds, "interleaved rounds");
    g_frames = args.integer("--frames", g_frames, "frames recorded from the simulated reader");
    args.finish(argc, argv);
    benchmark::RegisterBenchmark("WholePicture2448/areas_vs_lines", BM_WholePicture2448)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
