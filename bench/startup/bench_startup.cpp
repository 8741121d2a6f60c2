// Start-up time: the Tavrin program from its start to its painted main window
// (its log line "Main window painted", written once the first paint of the main
// window is done), beside a bare Qt window program that writes the same line after
// its first paint. Both start the same way: on a private Xvfb display (offscreen
// when Xvfb is missing), with a scratch program folder, home and start directory,
// so nothing of the user is read or written, and with a private D-Bus session bus
// as a desktop has (without one, Qt's accessibility bridge forks the program to
// look for a bus, and every page either program writes after that fork faults
// again). Warm-up starts first, then rounds that
// alternate the programs; prints medians and the ratios. The bare window runs twice:
// as Qt makes it by default, and with Tavrin's one window-system choice (plain
// raster windows, no GL loaded), which is the same work as Tavrin's up to Tavrin's own.
//   bench_startup [rounds] [--no-bus]   (default 12 rounds; --no-bus: no session bus)
#include "../ScratchProgram.h"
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
#include <poll.h>
#include <sys/inotify.h>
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
        if (bus.isEmpty())
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return env;
    }
};

// True once a log file of the folder holds the painted-window line.
bool hasPaintedLine(const QString& folder)
{
    QDirIterator it(folder, {QStringLiteral("*.log")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Main window painted\n"))
            return true;
    }
    return false;
}

// Seconds from the start of `program` to its painted-window line in the start
// directory's Log folder; -1 when none came.
double timeToPaintedWindow(const Scratch& scratch, const QString& program, const QStringList& args = {})
{
    QDir log(scratch.log());
    for (const QString& f : log.entryList(QDir::Files))
        log.remove(f);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(scratch.log()).constData(),
                                       IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        std::perror("inotify");
        if (watch >= 0)
            ::close(watch);
        return -1;
    }
    QProcess p;
    p.setProcessEnvironment(scratch.environment());
    p.setWorkingDirectory(scratch.start());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    double seconds = -1;
    if (p.waitForStarted(kTimeoutMs)) {
        while (timer.elapsed() < kTimeoutMs) {
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, 200) > 0) {
                char events[4096];
                while (::read(watch, events, sizeof(events)) > 0) {
                }
            }
            if (hasPaintedLine(scratch.log())) {
                seconds = timer.nsecsElapsed() / 1e9;
                break;
            }
            if (p.state() == QProcess::NotRunning)
                break;
        }
    }
    ::close(watch);
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return seconds;
}

// A private session bus for the run: dbus-daemon, ended with the bench.
class SessionBus {
public:
    ~SessionBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    // The bus address; empty when no bus could be started.
    QString start()
    {
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return {};
        QElapsedTimer timer;
        timer.start();
        while (!m_daemon.canReadLine() && timer.elapsed() < 5000 && m_daemon.waitForReadyRead(200)) {
        }
        return QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }

private:
    QProcess m_daemon;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int rounds = 12;
    bool withBus = true;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--no-bus")
            withBus = false;
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    Scratch scratch;
    testsupport::XvfbServer xvfb;
    if (testsupport::haveXvfb() && xvfb.start("1920x1080x24"))
        scratch.display = QString::fromStdString(xvfb.display());
    else
        std::fprintf(stderr, "no Xvfb: offscreen\n");
    SessionBus bus;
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
    const QStringList raster{QStringLiteral("--raster")};
    // Warm-up: page cache, font cache, the first-start files of the configuration.
    for (int i = 0; i < 2; ++i) {
        for (const auto& run : {std::make_pair(bare, QStringList()), std::make_pair(bare, raster),
                                std::make_pair(tavrin, QStringList())})
            if (timeToPaintedWindow(scratch, run.first, run.second) < 0) {
                std::fprintf(stderr, "%s %s did not report its painted window\n", qPrintable(run.first),
                             qPrintable(run.second.join(' ')));
                return 1;
            }
    }
    double load0[1] = {0};
    getloadavg(load0, 1);
    std::vector<double> ours, base, baseRaster;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeToPaintedWindow(scratch, bare);
        const double t = timeToPaintedWindow(scratch, tavrin);
        const double r = timeToPaintedWindow(scratch, bare, raster);
        if (b < 0 || t < 0 || r < 0) {
            std::fprintf(stderr, "a program did not report its painted window in round %d\n", i + 1);
            return 1;
        }
        base.push_back(b);
        ours.push_back(t);
        baseRaster.push_back(r);
    }
    const double mo = median(ours), mb = median(base), mr = median(baseRaster);
    std::printf("start to painted main window, %d rounds, %s, %s (median / min, ms)\n", rounds,
                scratch.display.isEmpty() ? "offscreen" : "Xvfb",
                scratch.bus.isEmpty() ? "no session bus" : "private session bus");
    std::printf("%-30s %9.1f %9.1f\n", "Tavrin", mo * 1e3, *std::min_element(ours.begin(), ours.end()) * 1e3);
    std::printf("%-30s %9.1f %9.1f\n", "bare Qt window", mb * 1e3, *std::min_element(base.begin(), base.end()) * 1e3);
    std::printf("%-30s %9.1f %9.1f\n", "bare Qt window, raster only", mr * 1e3,
                *std::min_element(baseRaster.begin(), baseRaster.end()) * 1e3);
    std::printf("ratio Tavrin / bare:              %.2fx (goal <= 1.50x)\n", mo / mb);
    std::printf("ratio Tavrin / bare, raster only: %.2fx\n", mo / mr);
    std::printf("load average (1 min) at the start: %.2f\n", load0[0]);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average (1 min) at the end:   %.2f\n", load[0]);
    return 0;
}
