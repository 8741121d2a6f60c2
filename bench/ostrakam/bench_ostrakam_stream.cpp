// Frames per second the simulated reader produces and reads: one camera at
// 1280x1024 and 2448x2048, and 16 cameras streaming at once. Each frame is
// rendered from the conveyor, decoded and encoded; the host takes every frame.
// "Paced" runs free at the camera's highest frame rate (60); "FlatOut" keeps
// software triggers waiting so the reader's own speed is the limit.
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"
#include "Ostrakam/Stream.h"

#include "../Args.h"
#include "../Work.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Corvan::GenICam;

namespace {

// Measures how many frames and codes hosts take from simulated cameras. Each benchmark calls
// runCameras, which has openCameras register the cameras, find them by discovery, connect them and
// build a stream for each. After one warm-up frame per camera, a host thread per camera takes
// frames for about two seconds and looks up each frame's read result by its block id. The threads
// share only a stop flag and two atomic totals, from which the rates are worked out after they are
// joined. Streams stop before their cameras disconnect, and the simulator is emptied last.
struct Rig {
    Sim::CSimulatedCameraPtr sim;
    ICameraPtr camera;
    std::unique_ptr<CInternalStreamSource> stream;
};

// Returns one rig per requested camera, in order. A camera that was not found or did not connect
// keeps a null stream, which runCameras checks before it starts grabbing.
std::vector<Rig> openCameras(int count, int width, int height, const char* description)
{
    auto& simulator = Sim::CSimulator::instance();
    simulator.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    // Every run names its cameras from BENCH0 up, so those of an earlier run have to go first.
    simulator.clear();
    std::vector<Rig> rigs(count);
    for (int i = 0; i < count; ++i) {
        Sim::SCameraSpec spec;
        spec.key = "BENCH" + std::to_string(i);
        spec.description = description;
        spec.ipAddress = "127.0.30." + std::to_string(10 + i);
        spec.serialNumber = "B" + std::to_string(1000 + i);
        rigs[i].sim = simulator.addCamera(spec);
    }
    std::vector<ICameraPtr> found;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(found, mode);
    // Discovery may list cameras in another order, so each rig finds its own by key, not by index.
    for (auto& rig : rigs) {
        for (auto& c : found)
            if (rig.sim && rig.sim->identity().key == c->getKey())
                rig.camera = c;
        if (!rig.camera || !rig.camera->connect(eAccessControl))
            continue;
        rig.sim->setImageSize(width, height);
        rig.sim->setValueFromOtherClient("AcquisitionFrameRate", "60"); // the reader's own pace limits
        rig.stream.reset(new CInternalStreamSource(rig.camera->getInternalCamera(), 0));
        rig.stream->setBufferCount(16);
    }
    return rigs;
}

// Frames taken by the host per second, and codes read per frame.
void runCameras(benchmark::State& state, int count, int width, int height, const char* description, bool flatOut = false)
{
    auto rigs = openCameras(count, width, height, description);
    for (auto& rig : rigs)
        if (flatOut && rig.sim)
            rig.sim->setValueFromOtherClient("TriggerType", "SoftTrigger");
    for (auto& rig : rigs)
        benchsupport::requireWork(rig.stream && rig.stream->startGrabbing(), "a simulated camera did not start");
    // Warm up: the conveyor is rendered once per camera on the first frame.
    for (auto& rig : rigs) {
        CFrame f;
        // With software triggering a frame has to be asked for, so one trigger goes out before the
        // wait.
        if (flatOut)
            CCmdNode(rig.camera, "TriggerSoftware").execute();
        rig.stream->getFrame(f, 10000);
    }
    uint64_t frames = 0, codes = 0;
    std::atomic<uint64_t> total{0}, read{0};
    // The clock starts after the warm-up, so rendering the conveyor is not counted.
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::vector<std::thread> hosts;
        for (auto& rig : rigs)
            hosts.emplace_back([&] {
                CFrame f;
                CCmdNode trigger(rig.camera, "TriggerSoftware");
                // Three triggers go out ahead and each frame taken sends one more, so about three
                // stay pending and the reader need not wait for the host.
                for (int k = 0; flatOut && k < 3; ++k)
                    trigger.execute();
                while (!stop) {
                    // The short wait lets the thread look at the stop flag again when no frame
                    // comes.
                    if (!rig.stream->getFrame(f, 200))
                        continue;
                    if (flatOut)
                        trigger.execute();
                    ++total;
                    Sim::SReadResult r;
                    // A frame without a result still counts as a frame, which lowers
                    // codes_per_frame.
                    if (rig.sim->readResult(f.getBlockId(), r))
                        read += r.bar.size() + r.matrix.size();
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        stop = true;
        // The threads hold references to this iteration's locals, so they must end before it does.
        for (auto& t : hosts)
            t.join();
    }
    // Taken after the joins, so frames counted while the threads finish fall within the measured
    // time.
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    frames = total;
    codes = read;
    benchsupport::requireWork(frames > 0, "the host took no frame");
    benchsupport::requireWork(codes > 0, "the simulated readers read no code");
    // For example, 1920 frames in 2 s from 16 cameras give 960 in total and 60 per camera.
    state.counters["fps_per_camera"] = frames / secs / count;
    state.counters["fps_total"] = frames / secs;
    state.counters["codes_per_frame"] = frames ? double(codes) / frames : 0;
    for (auto& rig : rigs) {
        rig.stream->stopGrabbing();
        rig.camera->disConnect();
    }
    rigs.clear();
    Sim::CSimulator::instance().clear();
}

void BM_OneCamera1280(benchmark::State& s) { runCameras(s, 1, 1280, 1024, "SimReader-G1.json"); }
void BM_OneCamera2448(benchmark::State& s) { runCameras(s, 1, 2448, 2048, "SimReader-G1.json"); }
void BM_OneCamera2448Smat(benchmark::State& s) { runCameras(s, 1, 2448, 2048, "SimReader-G3.json"); }
void BM_FlatOut1280(benchmark::State& s) { runCameras(s, 1, 1280, 1024, "SimReader-G1.json", true); }
void BM_FlatOut2448(benchmark::State& s) { runCameras(s, 1, 2448, 2048, "SimReader-G1.json", true); }
void BM_FlatOutSixteen1280(benchmark::State& s) { runCameras(s, 16, 1280, 1024, "SimReader-G1.json", true); }
void BM_SixteenCameras1280(benchmark::State& s) { runCameras(s, 16, 1280, 1024, "SimReader-G1.json"); }
// Uses the G3 description, so its single-camera counterpart is BM_OneCamera2448Smat, not
// BM_OneCamera2448.
void BM_SixteenCameras2448(benchmark::State& s) { runCameras(s, 16, 2448, 2048, "SimReader-G3.json"); }

} // namespace

// One iteration already lasts two seconds, so the library is kept from choosing its own count.
// Real time is used because the main thread mostly sleeps and its CPU time would say little.
BENCHMARK(BM_OneCamera1280)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_OneCamera2448)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_OneCamera2448Smat)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FlatOut1280)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FlatOut2448)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FlatOutSixteen1280)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SixteenCameras1280)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SixteenCameras2448)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    return benchsupport::benchmarkMain(argc, argv,
                                       "Frames a second the simulated reader produces and reads: one camera at 1280x1024 and\n2448x2048, and 16 cameras streaming at once.");
}
