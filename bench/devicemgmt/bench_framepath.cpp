// End to end from the simulated reader's frame to the device's newFrame: frames
// per second, latency (reader's trigger time to newFrame) and process CPU per
// frame, for 1, 4 and 16 devices streaming 1280x1024 Mono8 at once.
#include "../Args.h"
#include "../InProcess.h"
#include "../Work.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include "Ostrakam/Simulator.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Corvan::GenICam;

namespace {

// One benchmark run adds simulated cameras, opens a device on each, and lets every newFrame
// handler add to one shared Totals. The streams run in the background while the timed loop only
// sleeps and takes differences of those totals, which keeps warm-up frames out of the figures. The
// order of setup matters: cameras are added before discovery, and devices are opened before any
// stream starts.
uint64_t nowUs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}

// Sums user and system time of the whole process, so the simulated readers' own cost is included.
// Seconds and microseconds come apart: 1 s and 500000 us give 1.5.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Atomic because the handlers write from the emitting threads while the benchmark thread reads.
struct Totals {
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> latencyUs{0};
};

void BM_FramePath(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto& simulator = Sim::CSimulator::instance();
    simulator.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    simulator.setDefaultCommandDurationMs(0);
    simulator.clear();
    std::vector<Sim::CSimulatedCameraPtr> sims;
    for (int i = 0; i < count; ++i) {
        Sim::SCameraSpec spec;
        spec.key = "BENCHDEV" + std::to_string(i);
        spec.description = "SimReader-G3.json";
        spec.ipAddress = "127.0.31." + std::to_string(10 + i);
        spec.serialNumber = "D" + std::to_string(1000 + i);
        sims.push_back(simulator.addCamera(spec));
    }
    TVector<ICameraPtr> found;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(found, mode);

    Totals totals;
    QObject context;
    std::vector<std::shared_ptr<CRvDevice>> devices;
    for (int i = 0; i < count; ++i) {
        auto device = std::make_shared<CRvDevice>();
        // Pairs by key, not by position in the discovery result, because sims[i] is later used to
        // configure the camera behind device i.
        for (const ICameraPtr& c : found)
            if (sims[i] && sims[i]->identity().key == c->getKey())
                device->setDevice(c);
        device->setUseCameraTimeSource([] { return false; });
        device->displayCounter().setDisplayRateSource([] { return 30; });
        device->streamStatistic().setDisplayRateSource([] { return 30; });
        // The direct connection runs the handler in the emitting thread. A queued one would never
        // arrive, since this thread sleeps and runs no event loop.
        QObject::connect(device.get(), &CRvDevice::newFrame, &context,
                         [&totals](CQtHybridFramePtr frame, bool) {
                             auto* record = static_cast<CFrameChunkData*>(frame->getUserData());
                             // Scaled by 1000 to compare with nowUs(): a trigger of 5000 becomes
                             // 5000000, and a now of 5012000 adds 12000 us. Zero means there is no
                             // trigger time.
                             const uint64_t trigger = record ? record->m_pipeline.getTriggerTimestamp() * 1000 : 0;
                             const uint64_t now = nowUs();
                             // The comparison also keeps the unsigned subtraction from wrapping.
                             if (trigger && now > trigger)
                                 totals.latencyUs += now - trigger;
                             ++totals.frames;
                         },
                         Qt::DirectConnection);
        benchsupport::requireWork(device->openDevice(true), "a simulated reader did not open");
        sims[i]->setImageSize(1280, 1024);
        sims[i]->setValueFromOtherClient("AcquisitionFrameRate", "60");
        devices.push_back(device);
    }
    for (auto& d : devices)
        d->startStream();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // warm-up

    uint64_t frames = 0;
    uint64_t latency = 0;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const uint64_t f0 = totals.frames, l0 = totals.latencyUs;
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The elapsed time is measured because a sleep may overrun its second.
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds() - c0;
        frames += totals.frames - f0;
        latency += totals.latencyUs - l0;
    }
    for (auto& d : devices) {
        d->stopStream();
        d->closeDevice(true);
    }
    devices.clear();
    simulator.clear();
    benchsupport::requireWork(frames > 0, "no frame reached newFrame");
    // With 4 devices, 720 frames in 3 s give 240 in total and 60 per device; 7200000 us of summed
    // latency over them gives 10 ms.
    state.counters["fps_total"] = wall > 0 ? frames / wall : 0;
    state.counters["fps_per_device"] = wall > 0 ? frames / wall / count : 0;
    state.counters["latency_ms"] = frames ? latency / 1000.0 / frames : 0;
    state.counters["cpu_ms_per_frame"] = frames ? cpu * 1000.0 / frames : 0;
}

}  // namespace

// Fixing the iterations at 3 gives three one-second windows per device count. Real time is
// reported because the benchmark thread mostly sleeps.
BENCHMARK(BM_FramePath)->Arg(1)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "Frames from the simulated reader to the device's newFrame, 1, 4 and 16 devices at\n1280x1024: frames a second, CPU a frame, latency.");
    args.finish(argc, argv);
    QCoreApplication app(argc, argv);
    benchsupport::writeInScratch();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
