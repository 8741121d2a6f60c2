// Frames per second and CPU per frame from Aravis's fake GigE Vision camera over
// loopback at its largest image, in a private network namespace: ours (the SDK's
// stream into the display library's frame, converted as for the screen) against
// arv-camera-test-0.8 alone on the same device in the same run. CPU is the whole
// receiving process (every thread), measured over the same number of seconds.
#include "GigEFixture.h"

#include "FrameInfo.h"
#include "QtHybridFrame.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/wait.h>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace Corvan::GenICam;

namespace {

constexpr double kSeconds = 8;
constexpr int kRate = 200; // asked of the camera; its own pace is the limit

struct Result {
    double fps = 0;
    double cpuMsPerFrame = 0;
    uint64_t frames = 0;
};
Result g_ours, g_theirs;
int g_width = 0, g_height = 0;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU seconds (user and system, every thread) a running process has used so far.
double childCpuSeconds(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* after = std::strrchr(buf, ')'); // the name may hold blanks
    unsigned long utime = 0, stime = 0;
    if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

ICameraPtr fake()
{
    TVector<ICameraPtr> cams;
    _DiscoveryModeInfo m{};
    CSystem::getInstance().discoveryEx(cams, m);
    for (auto& c : cams)
        if (std::string(c->getModelName()) == "Fake")
            return c;
    return nullptr;
}

void BM_Ours(benchmark::State& state)
{
    ICameraPtr cam = fake();
    if (!cam || !cam->connect(eAccessControl)) {
        state.SkipWithError("fake camera not reached");
        return;
    }
    CInternalCameraPtr internal = cam->getInternalCamera();
    int64_t wmax = 0, wmin = 0, hmax = 0, hmin = 0;
    CInternalParameterNode(internal, "Width").getIntMaxMin(wmax, wmin);
    CInternalParameterNode(internal, "Height").getIntMaxMin(hmax, hmin);
    CInternalParameterNode(internal, "Width").setIntValue(wmax);
    CInternalParameterNode(internal, "Height").setIntValue(hmax);
    CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(kRate);
    g_width = int(wmax);
    g_height = int(hmax);
    CInternalStreamSource source(internal, 0);
    source.setBufferCount(8);
    source.startGrabbing();
    auto takeOne = [&]() {
        CFrame frame;
        if (!source.getFrame(frame, 2000) || !frame.valid())
            return false;
        SFrameInfo info;
        info.pData = static_cast<const unsigned char*>(frame.getImage());
        info.nDataSize = frame.getImageSize();
        info.nWidth = info.nWidthReg = frame.getImageWidth();
        info.nHeight = info.nHeightReg = frame.getImageHeight();
        info.nPixelType = frame.getImagePixelFormat();
        info.nPaddingX = frame.getImagePadddingX();
        info.nBlockId = frame.getBlockId();
        info.nTimeStamp = frame.getImageTimeStamp();
        CQtHybridFramePtr shown(new CQtHybridFrame(info));
        benchmark::DoNotOptimize(shown->getConvertedData());
        return shown->getConvertedData() != nullptr;
    };
    for (int i = 0; i < 10; ++i) // warm-up
        takeOne();
    for (auto _ : state) {
        uint64_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = processCpuSeconds();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSeconds)
            frames += takeOne() ? 1 : 0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = processCpuSeconds() - cpu0;
        g_ours = {frames / wall, frames ? cpu * 1000 / frames : 0, frames};
        state.SetIterationTime(wall);
    }
    source.stopGrabbing();
    cam->disConnect();
    state.counters["fps"] = g_ours.fps;
    state.counters["cpu_ms_per_frame"] = g_ours.cpuMsPerFrame;
    state.counters["frames"] = double(g_ours.frames);
}

void BM_ArvCameraTest(benchmark::State& state)
{
    const QString program = gigetest::cameraTestProgram();
    if (program.isEmpty() || !g_width) {
        state.SkipWithError("arv-camera-test-0.8 missing or no size known");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Line-buffered output (stdbuf execs the program: same process id), read as it comes.
        p.start(QStringLiteral("stdbuf"), {"-oL", program, "-n", "127.0.0.1", "-w", QString::number(g_width), "-h",
                                           QString::number(g_height), "-f", QString::number(kRate), "--duration",
                                           QString::number(int(kSeconds) + 2)});
        // Its own line per second of streaming ("N frames/s"): CPU and time are taken at the
        // first and the last line, so start-up (discovery, description) does not count.
        const QRegularExpression perSecond(QStringLiteral("^\\s*(\\d+) frames/s"));
        QByteArray pending;
        bool started = false;
        double cpu0 = 0, cpu1 = 0;
        std::chrono::steady_clock::time_point t0, t1;
        uint64_t frames = 0;
        while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
            p.waitForReadyRead(200);
            pending += p.readAll();
            int nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(pending.left(nl));
                pending.remove(0, nl + 1);
                const QRegularExpressionMatch m = perSecond.match(line);
                if (!m.hasMatch())
                    continue;
                const double cpu = childCpuSeconds(p.processId());
                if (!started) {
                    started = true;
                    cpu0 = cpu;
                    t0 = std::chrono::steady_clock::now();
                } else {
                    frames += m.captured(1).toULongLong();
                    cpu1 = cpu;
                    t1 = std::chrono::steady_clock::now();
                }
            }
            if (p.state() == QProcess::NotRunning && !p.bytesAvailable())
                break;
        }
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        g_theirs = {wall > 0 ? frames / wall : 0, frames ? (cpu1 - cpu0) * 1000 / frames : 0, frames};
        state.SetIterationTime(wall > 0 ? wall : 1);
    }
    state.counters["fps"] = g_theirs.fps;
    state.counters["cpu_ms_per_frame"] = g_theirs.cpuMsPerFrame;
    state.counters["frames"] = double(g_theirs.frames);
}

} // namespace

int main(int argc, char** argv)
{
    const QString reason = gigetest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "bench_gige_stream: %s\n", qPrintable(reason));
        return 1;
    }
    gigetest::FakeCamera camera;
    QString error;
    if (!camera.start({"-s", "BENCH01"}, &error)) {
        std::fprintf(stderr, "bench_gige_stream: %s\n", qPrintable(error));
        return 1;
    }
    GigEVision::setDiscoveryTimeout(300);
    GigEVision::setInterfaces("lo");
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GigE/Ours_SDK_to_CQtHybridFrame", BM_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("GigE/Baseline_arv-camera-test", BM_ArvCameraTest)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nimage %dx%d Mono8, %.0f s each\n", g_width, g_height, kSeconds);
    std::printf("ours:     %.1f frames/s, %.2f ms CPU per frame\n", g_ours.fps, g_ours.cpuMsPerFrame);
    std::printf("baseline: %.1f frames/s, %.2f ms CPU per frame\n", g_theirs.fps, g_theirs.cpuMsPerFrame);
    if (g_theirs.fps > 0 && g_theirs.cpuMsPerFrame > 0)
        std::printf("ratio fps ours/baseline = %.2f (at least 0.9 wanted); CPU per frame ours/baseline = %.2f\n",
                    g_ours.fps / g_theirs.fps, g_ours.cpuMsPerFrame / g_theirs.cpuMsPerFrame);
    std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
