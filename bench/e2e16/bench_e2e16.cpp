// The whole program: Tavrin started with 16 simulated readers at 2448x2048 on a
// private Xvfb display, every reader connected through the device list's
// "Connect all", each pane showing live video; beside it the same 16 readers
// streamed alone (the device layer in a process of its own, no GUI, every frame
// converted as in the program). Every run is a fresh process; the two sides
// alternate, warm-up first (see e2e16_probe.cpp for what is measured in Tavrin).
//
// Reported per side: frames shown per pane (Tavrin) against the frames due for
// display per reader (alone), the frames each reader delivered, CPU time per
// delivered frame, peak memory, and for Tavrin the GUI thread's longest stall
// after all readers are live, with where the GUI thread stood in the longest
// stalls of each phase. Medians of the rounds, ratios, and the load average.
//   bench_e2e16 [--rounds N] [--seconds S] [--readers R] [benchmark flags]
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "XvfbServer.h"
#include "../ScratchProgram.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

int g_rounds = 3;
int g_seconds = 20;
int g_readers = 16;
constexpr int kWarmupMs = 2000;

double loadAverage()
{
    double l[3] = {0, 0, 0};
    return getloadavg(l, 3) > 0 ? l[0] : -1;
}

// ---- the side "alone": this program run with --stream-alone

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int streamAlone(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QJsonObject o;
    const QString out = QString::fromLocal8Bit(qgetenv("E2E16_OUT"));
    CDeviceManager* manager = CDeviceManager::instance();
    QElapsedTimer t;
    t.start();
    while (manager->getDeviceCount() < g_readers && t.elapsed() < 30000) {
        manager->refreshDevices();
        pump(200);
    }
    std::vector<CRvDevicePtr> devices;
    for (const CRvDevicePtr& d : manager->getDeviceMap())
        if (d && int(devices.size()) < g_readers)
            devices.push_back(d);
    std::vector<std::shared_ptr<std::array<std::atomic<uint64_t>, 2>>> counts;
    bool ok = int(devices.size()) == g_readers;
    for (const CRvDevicePtr& d : devices) {
        auto c = std::make_shared<std::array<std::atomic<uint64_t>, 2>>();
        (*c)[0] = 0;
        (*c)[1] = 0;
        counts.push_back(c);
        QObject::connect(d.get(), &CRvDevice::newFrame, d.get(),
                         [c](CQtHybridFramePtr, bool due) {
                             ++(*c)[0];
                             if (due)
                                 ++(*c)[1];
                         },
                         Qt::DirectConnection);
        ok = ok && d->openDevice(true) && d->startStream();
    }
    if (!ok) {
        o["error"] = QStringLiteral("readers did not open");
    } else {
        pump(kWarmupMs + 1000);
        for (auto& c : counts)
            (*c)[0] = (*c)[1] = 0;
        const int64_t cpu0 = benchsupport::processCpuNs();
        QElapsedTimer window;
        window.start();
        pump(g_seconds * 1000);
        const double seconds = window.nsecsElapsed() / 1e9;
        const double cpuMs = (benchsupport::processCpuNs() - cpu0) / 1e6;
        uint64_t frames = 0, due = 0;
        for (auto& c : counts) {
            frames += (*c)[0];
            due += (*c)[1];
        }
        o["seconds"] = seconds;
        o["stream_fps"] = double(frames) / seconds / g_readers;
        o["due_fps"] = double(due) / seconds / g_readers;
        o["cpu_ms_per_frame"] = frames ? cpuMs / double(frames) : -1.0;
        o["cpu_cores"] = cpuMs / 1000.0 / seconds;
        o["peak_mib"] = benchsupport::statusMiB("VmHWM:");
        o["rss_mib"] = benchsupport::statusMiB("VmRSS:");
    }
    QFile f(out);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    f.close();
    std::_Exit(ok ? 0 : 3);
}

// ---- the parent: scratch program folder, display, runs

class Scratch {
public:
    QString prog() const { return m_folders.program(); }
    QString simDir() const { return prog() + "/Conf/Ostrakam"; }

    bool install(const char* self)
    {
        // Spindal stays out: it would probe a real network from the machine.
        if (!m_folders.install(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("Tavrin"), false) ||
            !m_folders.add(QString::fromLocal8Bit(self), QStringLiteral("stream_alone")))
            return false;
        QJsonArray cameras;
        for (int i = 0; i < g_readers; ++i) {
            QJsonObject c;
            c["description"] = "SimReader-G3.json";
            c["interface"] = "GigE";
            c["ip"] = QStringLiteral("127.0.57.%1").arg(10 + i);
            c["mask"] = "255.255.255.0";
            c["gateway"] = "127.0.57.1";
            c["mac"] = QStringLiteral("02:1C:A3:00:57:%1").arg(10 + i, 2, 16, QLatin1Char('0'));
            c["serial"] = QStringLiteral("SIME2E%1").arg(i, 3, 10, QLatin1Char('0'));
            cameras.append(c);
        }
        QJsonObject sim;
        sim["commandDurationMs"] = 1500;
        sim["cameras"] = cameras;
        QFile f(simDir() + "/ostrakam-sim.json");
        return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(sim).toJson()) > 0;
    }

    QProcessEnvironment environment(const QString& display, const QString& out) const
    {
        QProcessEnvironment env = m_folders.environment(display);
        env.remove("OSTRAKAM_SIMULATED_CAMERAS");
        env.insert("OSTRAKAM_SIM_DIR", simDir());
        env.insert("E2E16_OUT", out);
        env.insert("E2E16_READERS", QString::number(g_readers));
        env.insert("E2E16_WARMUP_MS", QString::number(kWarmupMs));
        env.insert("E2E16_MEASURE_MS", QString::number(g_seconds * 1000));
        return env;
    }

    // One run of a side; its JSON object, or one with "error".
    QJsonObject run(bool tavrin, const QString& display)
    {
        const QString out = m_folders.root() + "/result.json";
        QFile::remove(out);
        QProcess p;
        QProcessEnvironment env = environment(display, out);
        if (tavrin)
            env.insert("LD_PRELOAD", QStringLiteral(E2E16_PROBE));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_folders.start());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        if (tavrin)
            p.start(prog() + "/Tavrin", QStringList());
        else
            p.start(prog() + "/stream_alone",
                    {"--stream-alone", "--seconds", QString::number(g_seconds), "--readers", QString::number(g_readers)});
        const int limitMs = (g_seconds + 240) * 1000;
        if (!p.waitForFinished(limitMs)) {
            p.kill();
            p.waitForFinished(5000);
        }
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject{{"error", QStringLiteral("no result (exit %1)").arg(p.exitCode())}};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private:
    benchsupport::ScratchProgram m_folders;
};

std::unique_ptr<Scratch> g_scratch;
std::unique_ptr<testsupport::XvfbServer> g_display;
struct Run {
    QJsonObject result;
    double load = 0;
};
std::vector<Run> g_tavrin, g_alone;

void side(benchmark::State& state, bool tavrin)
{
    Run r;
    for (auto _ : state) {
        r.load = loadAverage();
        r.result = g_scratch->run(tavrin, QString::fromStdString(g_display->display()));
    }
    if (r.result.contains("error")) {
        state.SkipWithError(r.result.value("error").toString().toStdString().c_str());
        return;
    }
    for (const char* key : {"shown_fps", "shown_min_fps", "stream_fps", "due_fps", "cpu_ms_per_frame", "peak_mib",
                            "stall_max_ms", "stall_p99_ms", "connect_to_live_ms"})
        if (r.result.contains(key))
            state.counters[key] = r.result.value(key).toDouble();
    state.counters["load1"] = r.load;
    (tavrin ? g_tavrin : g_alone).push_back(r);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double med(const std::vector<Run>& runs, const char* key)
{
    std::vector<double> v;
    for (const Run& r : runs)
        if (r.result.contains(key))
            v.push_back(r.result.value(key).toDouble());
    return median(v);
}

void report()
{
    std::printf("\nWhole program, %d readers at 2448x2048, %d s windows, %zu + %zu runs (medians)\n", g_readers, g_seconds,
                g_tavrin.size(), g_alone.size());
    std::printf("%-28s %12s %12s\n", "", "Tavrin", "alone");
    const auto row = [](const char* name, const char* key, const char* fmt) {
        std::printf("%-28s ", name);
        std::printf(fmt, med(g_tavrin, key));
        std::printf(" ");
        std::printf(fmt, med(g_alone, key));
        std::printf("\n");
    };
    row("frames delivered / reader/s", "stream_fps", "%12.1f");
    row("frames due for display /s", "due_fps", "%12.1f");
    std::printf("%-28s %12.1f %12s\n", "frames shown / pane/s", med(g_tavrin, "shown_fps"), "");
    std::printf("%-28s %12.1f %12s\n", "  slowest pane", med(g_tavrin, "shown_min_fps"), "");
    std::printf("%-28s %12.1f %12s\n", "  passed over (newer came)", med(g_tavrin, "skipped_fps"), "");
    row("CPU ms / frame", "cpu_ms_per_frame", "%12.2f");
    row("CPU cores busy", "cpu_cores", "%12.2f");
    row("peak memory MiB", "peak_mib", "%12.0f");
    std::printf("%-28s %12.1f %12s\n", "GUI stall max ms (live)", med(g_tavrin, "stall_max_ms"), "");
    std::printf("%-28s %12.1f %12s\n", "GUI stall p99 ms (live)", med(g_tavrin, "stall_p99_ms"), "");
    std::printf("%-28s %12.2f %12s\n", "GUI thread CPU share", med(g_tavrin, "gui_cpu_share"), "");
    std::printf("%-28s %12.0f %12s\n", "connect all -> live ms", med(g_tavrin, "connect_to_live_ms"), "");
    const double alone = med(g_alone, "due_fps");
    std::printf("\nratios (goal):\n");
    std::printf("  shown per pane / due alone      %6.2f  (>= 0.90)\n", alone > 0 ? med(g_tavrin, "shown_fps") / alone : 0);
    std::printf("  slowest pane / due alone        %6.2f\n", alone > 0 ? med(g_tavrin, "shown_min_fps") / alone : 0);
    const double cpuAlone = med(g_alone, "cpu_ms_per_frame");
    std::printf("  CPU per frame / alone           %6.2f\n", cpuAlone > 0 ? med(g_tavrin, "cpu_ms_per_frame") / cpuAlone : 0);
    std::printf("  peak memory %6.0f MiB          (< 2048)\n", med(g_tavrin, "peak_mib"));
    std::printf("  longest GUI stall, live %6.1f ms (< 100)\n", med(g_tavrin, "stall_max_ms"));
    std::vector<double> loads;
    for (const auto* runs : {&g_tavrin, &g_alone})
        for (const Run& r : *runs)
            loads.push_back(r.load);
    std::printf("  load average (1 min) at the runs: %.2f .. %.2f\n", loads.empty() ? 0 : *std::min_element(loads.begin(), loads.end()),
                loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end()));
    // Where the GUI thread stood in the longest stalls of the last Tavrin run.
    if (!g_tavrin.empty()) {
        std::printf("\nlongest GUI stalls by phase (last Tavrin run):\n");
        for (const QJsonValue& v : g_tavrin.back().result.value("stalls").toArray()) {
            const QJsonObject s = v.toObject();
            std::printf("  %-8s %8.1f ms at %8.0f ms\n", qPrintable(s.value("phase").toString()),
                        s.value("ms").toDouble(), s.value("at_ms").toDouble());
            for (const QJsonValue& w : s.value("where").toArray())
                std::printf("             %s\n", qPrintable(w.toString()));
        }
    }
}

// Takes "--name value" out of the arguments; `fallback` when absent or not positive.
int intArg(std::vector<char*>& args, const char* name, int fallback)
{
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (std::strcmp(args[i], name) == 0) {
            const int v = std::atoi(args[i + 1]);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return v > 0 ? v : fallback;
        }
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool alone = false;
    for (auto it = args.begin() + 1; it != args.end();)
        if (std::strcmp(*it, "--stream-alone") == 0) {
            alone = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    g_rounds = intArg(args, "--rounds", g_rounds);
    g_seconds = intArg(args, "--seconds", g_seconds);
    g_readers = intArg(args, "--readers", g_readers);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    if (alone)
        return streamAlone(argc, argv);

    QCoreApplication app(argc, argv);
    if (!testsupport::haveXvfb()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 1;
    }
    g_display = std::make_unique<testsupport::XvfbServer>();
    g_scratch = std::make_unique<Scratch>();
    if (!g_display->start("1920x1080x24") || !g_scratch->install(argv[0])) {
        std::fprintf(stderr, "cannot start the display or set up the program folder\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // A warm-up run of each side (page cache, font cache, first-start files), then
    // rounds that alternate the two.
    benchmark::RegisterBenchmark("warmup/alone", [](benchmark::State& s) {
        for (auto _ : s)
            g_scratch->run(false, QString::fromStdString(g_display->display()));
    })->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("warmup/tavrin", [](benchmark::State& s) {
        for (auto _ : s)
            g_scratch->run(true, QString::fromStdString(g_display->display()));
    })->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    for (int r = 1; r <= g_rounds; ++r) {
        benchmark::RegisterBenchmark(("round" + std::to_string(r) + "/alone").c_str(),
                                     [](benchmark::State& s) { side(s, false); })
            ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        benchmark::RegisterBenchmark(("round" + std::to_string(r) + "/tavrin").c_str(),
                                     [](benchmark::State& s) { side(s, true); })
            ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    report();
    benchmark::Shutdown();
    g_display.reset();
    return 0;
}
