// The whole program: Tavrin started with N simulated readers at 2448x2048 on a
// private Xvfb display and a private session bus, every reader connected through
// the device list's "Connect all", each pane showing live video; beside it the
// same N readers streamed alone (the device layer in a process of its own, no
// GUI, every frame converted as in the program, waiting for events). Every run is
// a fresh process; the two sides alternate, warm-up first, for 1, 4, 9 and 16
// readers in one report (see e2e16_probe.cpp for what is measured in Tavrin).
//
// Headline: frames shown per pane over frames each reader delivered (the frames
// due for display after the 30 frames/s limiter beside it). Then the window's own
// CPU per shown frame (the GUI thread and the display threads) apart from the
// readers' and device layer's per delivered frame, peak memory, and the GUI
// thread's longest stall while "Connect all" runs and once all readers are live,
// with where the GUI thread stood in the longest stalls. Medians of the rounds,
// the load average and the cores used.
// Each is measured with two frame sources: the simulated readers drawing and
// reading every frame, and the same readers replaying their first frames at no
// cost (the window's own headroom, without the readers' CPU).
//   bench_e2e16 [--rounds N] [--seconds S] [--readers R (one count only)] [--tavrin-only (no side alone:
//   for quick looks while working)] [--source simulated|replayed (one only)] [benchmark flags]
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "SimReaderSet.h"
#include "XvfbServer.h"
#include "../Stats.h"
#include "../Args.h"
#include "../Work.h"
#include "../Machine.h"
#include "../ScratchProgram.h"
#include "../SessionBus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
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
#include <sched.h>
#include <vector>

namespace {

int g_rounds = 3;
// Frame sources: readers drawing and reading every frame, or replaying a few.
const char* const kSources[] = {"simulated", "replayed"};
constexpr int kReplayedFrames = 4;
std::vector<int> g_sources = {0, 1};
int g_seconds = 12;
int g_closeMs = 0;           // --close-ms
bool g_poolAsBefore = false; // --pool-as-before
int g_readers = 16;  // of the run in this process (the side alone)
std::vector<int> g_counts = {1, 4, 9, 16};
constexpr int kWarmupMs = 2000;

double loadAverage()
{
    double l[3] = {0, 0, 0};
    return getloadavg(l, 3) > 0 ? l[0] : -1;
}

// ---- the side "alone": this program run with --stream-alone

// Runs the event loop for `ms`, sleeping while there is nothing to do.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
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
        o["others_ms_per_frame"] = o["cpu_ms_per_frame"];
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

    QString bus;  // the session bus address; empty: none

    bool install(const char* self)
    {
        // Spindal stays out: it would probe a real network from the machine.
        return m_folders.install(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("Tavrin"), false) &&
               m_folders.add(QString::fromLocal8Bit(self), QStringLiteral("stream_alone"));
    }

    // The simulated readers both sides find.
    bool setReaders(int readers)
    {
        m_readers = readers;
        return testsupport::writeSimReaderSet(simDir() + "/ostrakam-sim.json", readers, 57, QStringLiteral("SIME2E"),
                                              1500);
    }

    QProcessEnvironment environment(const QString& display, const QString& out, int source) const
    {
        QProcessEnvironment env = m_folders.environment(display);
        env.remove("OSTRAKAM_SIMULATED_CAMERAS");
        env.remove("OSTRAKAM_SIM_REPLAY");
        if (source == 1)
            env.insert("OSTRAKAM_SIM_REPLAY", QString::number(kReplayedFrames));
        env.insert("OSTRAKAM_SIM_DIR", simDir());
        env.insert("E2E16_OUT", out);
        env.insert("E2E16_READERS", QString::number(m_readers));
        benchsupport::useSessionBus(env, bus);
        env.insert("E2E16_WARMUP_MS", QString::number(kWarmupMs));
        env.insert("E2E16_MEASURE_MS", QString::number(g_seconds * 1000));
        env.insert("E2E16_CLOSE_MS", QString::number(g_closeMs));
        env.insert("E2E16_POOL_AS_BEFORE", g_poolAsBefore ? "1" : "0");
        return env;
    }

    // One run of a side; its JSON object, or one with "error".
    QJsonObject run(bool tavrin, const QString& display, int source)
    {
        const QString out = m_folders.root() + "/result.json";
        QFile::remove(out);
        QProcess p;
        QProcessEnvironment env = environment(display, out, source);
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
                    {"--stream-alone", "--seconds", QString::number(g_seconds), "--readers", QString::number(m_readers)});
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
    int m_readers = 16;
};

std::unique_ptr<Scratch> g_scratch;
std::unique_ptr<testsupport::XvfbServer> g_display;
struct Run {
    QJsonObject result;
    double load = 0;
};
std::map<int, std::vector<Run>> g_tavrin[2], g_alone[2];  // by frame source, by reader count
std::map<int, std::map<bool, bool>> g_failed[2];            // by frame source, reader count, side: a run failed

void side(benchmark::State& state, bool tavrin, int readers, int source)
{
    Run r;
    g_scratch->setReaders(readers);
    for (auto _ : state) {
        r.load = loadAverage();
        r.result = g_scratch->run(tavrin, QString::fromStdString(g_display->display()), source);
    }
    if (r.result.contains("error")) {
        state.SkipWithError(r.result.value("error").toString().toStdString().c_str());
        g_failed[source][readers][tavrin] = true;
        return;
    }
    // A run that ended well delivered frames and, in Tavrin, showed them.
    benchsupport::requireWork(r.result.value("stream_fps").toDouble() > 0,
                              tavrin ? "the readers delivered Tavrin no frame" : "the readers alone delivered no frame");
    benchsupport::requireWork(!tavrin || r.result.value("shown_fps").toDouble() > 0, "Tavrin's panes showed no frame");
    for (const char* key : {"shown_fps", "shown_min_fps", "stream_fps", "due_fps", "cpu_ms_per_frame", "peak_mib",
                            "stall_max_ms", "stall_p99_ms", "connect_to_live_ms", "window_ms_per_shown"})
        if (r.result.contains(key))
            state.counters[key] = r.result.value(key).toDouble();
    state.counters["load1"] = r.load;
    (tavrin ? g_tavrin : g_alone)[source][readers].push_back(r);
}

double med(const std::vector<Run>& runs, const char* key)
{
    std::vector<double> v;
    for (const Run& r : runs)
        if (r.result.contains(key))
            v.push_back(r.result.value(key).toDouble());
    return benchsupport::median(v, -1);
}

double connectStall(const Run& r)
{
    return r.result.value("longest_by_phase").toObject().value("connect").toDouble(0);
}

double medConnectStall(const std::vector<Run>& runs)
{
    std::vector<double> v;
    for (const Run& r : runs)
        if (!r.result.contains("error"))
            v.push_back(connectStall(r));
    return benchsupport::median(v, -1);
}

void report(int source)
{
    const std::map<int, std::vector<Run>>& tav = g_tavrin[source];
    const std::map<int, std::vector<Run>>& alone = g_alone[source];
    std::printf("\nWhole program, %s readers at 2448x2048, %d s windows, medians of %d rounds per side; %s, %s\n",
                kSources[source], g_seconds, g_rounds, benchsupport::coresNote().c_str(),
                g_scratch->bus.isEmpty() ? "no session bus" : "private session bus");
    if (source == 1)
        std::printf("(each reader sends its first %d frames again in turn: no drawing, no reading)\n", kReplayedFrames);
    std::printf("%-34s", "readers");
    for (const auto& c : tav)
        std::printf(" %9d", c.first);
    std::printf("\n");
    const auto row = [&](const char* name, const std::map<int, std::vector<Run>>& side, const char* key, const char* fmt) {
        std::printf("%-34s", name);
        for (const auto& c : tav) {
            auto it = side.find(c.first);
            std::printf(" ");
            std::printf(fmt, it == side.end() ? -1.0 : med(it->second, key));
        }
        std::printf("\n");
    };
    const auto ratioRow = [&](const char* name, auto ratio) {
        std::printf("%-34s", name);
        for (const auto& c : tav)
            std::printf(" %9.3f", ratio(c.first));
        std::printf("\n");
    };
    // The headline divides by what the readers deliver with no window beside them:
    // readers slowed down by the window would otherwise flatter it.
    ratioRow(alone.empty() ? "shown / delivered (no side alone run)" : "shown / delivered alone (>= 0.95)", [&](int n) {
        const auto it = alone.find(n);
        const double d = it == alone.end() ? -1 : med(it->second, "stream_fps");
        return d > 0 ? med(tav.at(n), "shown_fps") / d : 0.0;
    });
    ratioRow("  shown / delivered in Tavrin", [&](int n) {
        const double d = med(tav.at(n), "stream_fps");
        return d > 0 ? med(tav.at(n), "shown_fps") / d : 0.0;
    });
    ratioRow("  slowest pane / delivered", [&](int n) {
        const double d = med(tav.at(n), "stream_fps");
        return d > 0 ? med(tav.at(n), "shown_min_fps") / d : 0.0;
    });
    ratioRow("  shown / due", [&](int n) {
        const double d = med(tav.at(n), "due_fps");
        return d > 0 ? med(tav.at(n), "shown_fps") / d : 0.0;
    });
    row("frames delivered / reader/s", tav, "stream_fps", "%9.1f");
    row("  alone", alone, "stream_fps", "%9.1f");
    row("frames due for display / reader/s", tav, "due_fps", "%9.1f");
    row("frames shown / pane/s", tav, "shown_fps", "%9.1f");
    row("window CPU ms / shown frame", tav, "window_ms_per_shown", "%9.2f");
    row("  GUI thread", tav, "gui_ms_per_shown", "%9.2f");
    row("  display threads", tav, "display_ms_per_shown", "%9.2f");
    row("readers+devices CPU ms / frame", tav, "others_ms_per_frame", "%9.2f");
    row("  alone (whole process)", alone, "others_ms_per_frame", "%9.2f");
    row("CPU cores busy", tav, "cpu_cores", "%9.2f");
    row("  alone", alone, "cpu_cores", "%9.2f");
    row("peak memory MiB (< 1024)", tav, "peak_mib", "%9.0f");
    row("  alone", alone, "peak_mib", "%9.0f");
    row("  resident at the end", tav, "rss_mib", "%9.0f");
    row("  frame pool kept, MiB (end)", tav, "pool_cached_mib", "%9.0f");
    if (g_closeMs > 0) {
        row("resident MiB before connecting", tav, "rss_start_mib", "%9.0f");
        row("  live, before closing", tav, "rss_live_mib", "%9.0f");
        row("  after the last close", tav, "rss_closed_mib", "%9.0f");
        row("  frame pool kept after it, MiB", tav, "pool_closed_mib", "%9.0f");
        row("  after it and a malloc_trim", tav, "rss_trimmed_mib", "%9.0f");
    }
    std::printf("%-34s", "GUI stall max ms, connect (< 100)");
    for (const auto& c : tav)
        std::printf(" %9.1f", medConnectStall(c.second));
    std::printf("\n");
    row("GUI stall max ms, live (< 50)", tav, "stall_max_ms", "%9.1f");
    row("GUI stall p99 ms, live", tav, "stall_p99_ms", "%9.1f");
    row("connect all -> all live ms", tav, "connect_to_live_ms", "%9.0f");
    std::vector<double> loads;
    for (const auto* sides : {&tav, &alone})
        for (const auto& c : *sides)
            for (const Run& r : c.second)
                loads.push_back(r.load);
    std::printf("load average (1 min) at the runs: %.2f .. %.2f\n",
                loads.empty() ? 0 : *std::min_element(loads.begin(), loads.end()),
                loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end()));
    for (const auto& c : tav)
        for (const Run& r : c.second)
            if (r.result.contains("error"))
                std::printf("  %d readers: a run failed: %s\n", c.first, qPrintable(r.result.value("error").toString()));
    // Where the GUI thread stood in the longest stalls of the last run with the most readers.
    if (!tav.empty() && !tav.rbegin()->second.empty()) {
        const Run& last = tav.rbegin()->second.back();
        std::printf("\nlongest GUI stalls by phase (last Tavrin run, %d readers):\n", tav.rbegin()->first);
        for (const QJsonValue& v : last.result.value("stalls").toArray()) {
            const QJsonObject s = v.toObject();
            std::printf("  %-8s %8.1f ms at %8.0f ms, GUI thread on CPU %5.1f ms\n",
                        qPrintable(s.value("phase").toString()), s.value("ms").toDouble(), s.value("at_ms").toDouble(),
                        s.value("cpu_ms").toDouble());
            for (const QJsonValue& w : s.value("where").toArray())
                std::printf("             %s\n", qPrintable(w.toString()));
        }
        std::printf("CPU ms by thread over the window:\n");
        const QJsonObject threads = last.result.value("threads_cpu_ms").toObject();
        for (auto it = threads.begin(); it != threads.end(); ++it)
            std::printf("  %-20s %10.0f\n", qPrintable(it.key()), it.value().toDouble());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "The whole program with 1, 4, 9 and 16 simulated readers on a private Xvfb display,\n"
                            "against the readers streamed alone: frames shown over frames delivered, the window's\n"
                            "CPU per shown frame, stalls, memory.");
    g_rounds = args.integer("--rounds", g_rounds, "rounds of each side");
    g_seconds = args.integer("--seconds", g_seconds, "measured seconds of each run");
    const int only = args.integer("--readers", 0, "one reader count only (0: 1, 4, 9 and 16)", 0);
    const std::string source =
        args.text("--source", std::string(), "one frame source only", "simulated|replayed");
    const bool tavrinOnly = args.flag("--tavrin-only", "leave out the side alone");
    g_closeMs = args.integer("--close-ms", 0,
                             "after each window close every reader; the memory kept this long later (0: not)", 0);
    g_poolAsBefore = args.flag("--pool-as-before",
                               "the frame pool keeps one reader's worth after the last close (the former budget)");
    const bool alone = args.flag("--stream-alone", "(internal) the side alone, in this process");
    args.finish(argc, argv, !alone);
    if (!source.empty())
        g_sources = {source == kSources[1] ? 1 : 0};
    if (only > 0)
        g_counts = {only};
    g_readers = only > 0 ? only : g_readers;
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
    benchsupport::SessionBus bus;
    g_scratch->bus = bus.start();
    if (g_scratch->bus.isEmpty())
        std::fprintf(stderr, "no dbus-daemon: no session bus (each program forks to look for one)\n");
    // Per frame source and reader count: a warm-up run of each side (page cache,
    // font cache, first-start files), then rounds that alternate the two.
    for (int source : g_sources)
        for (int n : g_counts) {
            const std::string tag = std::string(kSources[source]) + "/" + std::to_string(n) + "readers/";
            for (bool tavrin : {false, true}) {
                if (tavrinOnly && !tavrin)
                    continue;
                benchmark::RegisterBenchmark((tag + "warmup/" + (tavrin ? "tavrin" : "alone")).c_str(),
                                             [n, tavrin, source](benchmark::State& s) {
                                                 g_scratch->setReaders(n);
                                                 for (auto _ : s)
                                                     g_scratch->run(tavrin, QString::fromStdString(g_display->display()),
                                                                    source);
                                             })
                    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
            }
            for (int r = 1; r <= g_rounds; ++r) {
                // Alternate which side goes first.
                for (bool tavrin : {r % 2 == 0, r % 2 != 0}) {
                    if (tavrinOnly && !tavrin)
                        continue;
                    benchmark::RegisterBenchmark((tag + "round" + std::to_string(r) + (tavrin ? "/tavrin" : "/alone")).c_str(),
                                                 [n, tavrin, source](benchmark::State& s) { side(s, tavrin, n, source); })
                        ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
                }
            }
        }
    benchmark::RunSpecifiedBenchmarks();
    // A side whose every run failed has no figure to set beside the other's.
    for (int source : g_sources)
        for (const auto& [n, sides] : g_failed[source])
            for (const auto& [tavrin, failed] : sides)
                benchsupport::requireWork(!failed || (tavrin ? g_tavrin : g_alone)[source].count(n),
                                          tavrin ? "every Tavrin run of a reader count failed"
                                                 : "every run of the readers alone failed");
    for (int source : g_sources)
        report(source);
    benchmark::Shutdown();
    g_scratch.reset();
    g_display.reset();
    return 0;
}
