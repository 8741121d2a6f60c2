// Start-up time: each program from its start to the first drawing of its main
// window (the window's first paint handled and flushed to the display), stamped by
// a probe preloaded into every program alike (first_paint_probe.cpp). Tavrin runs
// with no simulated readers and with 2 listed; beside it a bare Qt window program
// started the same way, twice: with plain raster windows (Tavrin's window-system
// choice: no GL loaded; the window frameless at Tavrin's size and place, so the
// same window-system work) and as Qt makes it by default (OpenGL support loaded). All start on a private Xvfb display (offscreen when Xvfb
// is missing), with a scratch program folder, home and start directory, so nothing
// of the user is read or written, and with a private D-Bus session bus as a desktop
// has. Warm-up starts first, then rounds in which the programs take turns (the
// order rotates); prints medians, ratios, the load average and the cores.
//   bench_startup [rounds] [--no-bus]   (default 12 rounds; --no-bus: no session bus)
#include "../Args.h"
#include "../Interleaved.h"
#include "../ScratchProgram.h"
#include "../SessionBus.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTimeoutMs = 30000;

// A copy of the program folder with both programs, a home and a start directory.
struct Scratch {
    benchsupport::ScratchProgram folders;
    QString display;  // empty: offscreen
    QString bus;      // the session bus address; empty: none
    QString program() const { return folders.program(); }
    QString start() const { return folders.start(); }
    QString log() const { return folders.startLog(); }

    bool install()
    {
        return folders.install(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("Tavrin"), true) &&
               folders.add(QStringLiteral(BARE_WINDOW), QStringLiteral("bare_window"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = folders.environment(display);
        env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QStringLiteral("0"));
        benchsupport::useSessionBus(env, bus);
        return env;
    }
};

int64_t monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// With `live`: also the seconds from the start to the readers listed ("Connect all"
// usable) and to the first live picture after pressing it (-1 when none came).
struct Live {
    double listed = -1, picture = -1;
};

// The first line of `path` once it is whole, else empty.
QByteArray wholeLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readLine();
    return line.endsWith('\n') ? line.trimmed() : QByteArray();
}

// Seconds from the start of `program` to the first drawing of its main window;
// -1 when none came.
double timeToFirstDrawing(const Scratch& scratch, const QString& program, const QStringList& args, int readers,
                          Live* live = nullptr)
{
    const QString out = scratch.folders.root() + QStringLiteral("/first-paint");
    const QString liveOut = scratch.folders.root() + QStringLiteral("/first-live");
    QFile::remove(out);
    QFile::remove(liveOut);
    QProcess p;
    QProcessEnvironment env = scratch.environment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FIRST_PAINT_PROBE));
    env.insert(QStringLiteral("FIRST_PAINT_OUT"), out);
    env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QString::number(readers));
    if (live)
        env.insert(QStringLiteral("FIRST_LIVE_OUT"), liveOut);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(scratch.start());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    const int64_t t0 = monotonicNs();
    p.start(program, args);
    double seconds = -1;
    if (p.waitForStarted(kTimeoutMs)) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs && p.state() != QProcess::NotRunning) {
            const QByteArray line = wholeLine(out);
            if (!line.isEmpty() && seconds < 0)
                seconds = (line.toLongLong() - t0) / 1e9;
            if (seconds >= 0 && !live)
                break;
            const QList<QByteArray> stamps = live ? wholeLine(liveOut).split(' ') : QList<QByteArray>();
            if (stamps.size() == 2) {
                live->listed = (stamps[0].toLongLong() - t0) / 1e9;
                live->picture = (stamps[1].toLongLong() - t0) / 1e9;
                break;
            }
            ::usleep(2000); // the stamp is taken in the program: this wait adds nothing to it
        }
    }
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    QFile::remove(out);
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    benchsupport::Args args(argc, argv,
                            "The start of the program to the first drawing of its main window, beside a bare raster\n"
                            "QMainWindow, a bare raster and a bare OpenGL Qt window, and with 2 simulated readers.");
    int rounds = args.integer("--rounds", 12, "rounds");
    rounds = args.bare("ROUNDS", rounds, "rounds, as a bare number");
    const bool withBus = !args.flag("--no-bus", "no private session bus for the programs");
    args.finish(argc, argv, false);
    QCoreApplication app(argc, argv);
    Scratch scratch;
    testsupport::XvfbServer xvfb;
    if (testsupport::haveXvfb() && xvfb.start("1920x1080x24"))
        scratch.display = QString::fromStdString(xvfb.display());
    else
        std::fprintf(stderr, "no Xvfb: offscreen\n");
    benchsupport::SessionBus bus;
    if (withBus)
        scratch.bus = bus.start();
    if (withBus && scratch.bus.isEmpty())
        std::fprintf(stderr, "no dbus-daemon: no session bus (each program forks to look for one)\n");
    if (!scratch.install()) {
        std::fprintf(stderr, "cannot set up the scratch program folder\n");
        return 1;
    }
    const QString tavrin = scratch.program() + QStringLiteral("/Tavrin");
    const QString bare = scratch.program() + QStringLiteral("/bare_window");
    struct Program {
        const char* name;
        QString path;
        QStringList args;
        int readers;
        std::vector<double> seconds;
        bool live = false;
        std::vector<double> listed, picture;
    };
    std::vector<Program> programs = {
        {"Tavrin", tavrin, {}, 0, {}},
        {"Tavrin, 2 simulated readers", tavrin, {}, 2, {}, true, {}, {}},
        {"bare raster QMainWindow", bare, {QStringLiteral("--raster"), QStringLiteral("--main-window")}, 0, {}},
        {"bare Qt window, raster", bare, {QStringLiteral("--raster")}, 0, {}},
        {"bare Qt window, OpenGL", bare, {}, 0, {}},
    };
    // Warm-up: page cache, font cache, the first-start files of the configuration.
    for (int i = 0; i < 2; ++i)
        for (const Program& p : programs)
            if (timeToFirstDrawing(scratch, p.path, p.args, p.readers) < 0) {
                std::fprintf(stderr, "%s did not draw its main window\n", p.name);
                return 1;
            }
    const std::string load0 = benchsupport::loadAverage();
    for (int i = 0; i < rounds; ++i)
        for (size_t k = 0; k < programs.size(); ++k) {
            Program& p = programs[(k + size_t(i)) % programs.size()];
            Live live;
            const double t = timeToFirstDrawing(scratch, p.path, p.args, p.readers, p.live ? &live : nullptr);
            if (t < 0) {
                std::fprintf(stderr, "%s did not draw its main window in round %d\n", p.name, i + 1);
                return 1;
            }
            p.seconds.push_back(t);
            if (p.live && live.picture < 0)
                std::fprintf(stderr, "%s: no live picture in round %d\n", p.name, i + 1);
            if (p.live && live.picture >= 0) {
                p.listed.push_back(live.listed);
                p.picture.push_back(live.picture);
            }
        }
    std::printf("start to the first drawing of the main window, %d rounds, %s, %s, %s\n", rounds,
                scratch.display.isEmpty() ? "offscreen" : "Xvfb",
                scratch.bus.isEmpty() ? "no session bus" : "private session bus", benchsupport::coresNote().c_str());
    std::printf("%-32s %9s %9s\n", "", "median ms", "min ms");
    for (const Program& p : programs)
        std::printf("%-32s %9.1f %9.1f\n", p.name, benchsupport::median(p.seconds) * 1e3,
                    *std::min_element(p.seconds.begin(), p.seconds.end()) * 1e3);
    for (const Program& p : programs)
        if (p.live && !p.listed.empty()) {
            std::printf("%-32s %9.1f %9.1f\n", "  readers listed", benchsupport::median(p.listed) * 1e3,
                        *std::min_element(p.listed.begin(), p.listed.end()) * 1e3);
            std::printf("%-32s %9.1f %9.1f\n", "  first live picture", benchsupport::median(p.picture) * 1e3,
                        *std::min_element(p.picture.begin(), p.picture.end()) * 1e3);
        }
    const double mainWindow = benchsupport::median(programs[2].seconds);
    const double raster = benchsupport::median(programs[3].seconds), gl = benchsupport::median(programs[4].seconds);
    const double tavrin0 = benchsupport::median(programs[0].seconds), tavrin2 = benchsupport::median(programs[1].seconds);
    std::printf("ratio Tavrin / bare raster QMainWindow:  %.2fx (goal <= 2.00x)\n", tavrin0 / mainWindow);
    std::printf("ratio Tavrin, 2 readers / QMainWindow:   %.2fx\n", tavrin2 / mainWindow);
    std::printf("ratio Tavrin / bare raster QWidget:      %.2fx\n", tavrin0 / raster);
    std::printf("ratio Tavrin / bare OpenGL QWidget:      %.2fx\n", tavrin0 / gl);
    std::printf("load average at the start: %s\nload average at the end:   %s\n", load0.c_str(),
                benchsupport::loadAverage().c_str());
    return 0;
}
