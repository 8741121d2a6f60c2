// The GigE Vision stream from Aravis's fake camera at its largest image, over a veth pair
// between two private network namespaces: ours (the SDK's stream, each frame taken and
// released) against arv-camera-test-0.8 (each buffer taken and given back) on the same
// camera, in interleaved rounds, without loss and with 1 % of the stream packets dropped
// by an nftables rule in the camera's namespace. Both sides run twice per round: with their
// default kernel path (as root a packet socket ring) and on a UDP socket, each compared
// with its like. On UDP both run as a normal user (uid 65534: ours with
// TAVRIN_GIGE_PACKET_RING=0 and the effective user switched, the baseline with
// --no-packet-socket -a under setpriv), so that both size their socket buffer to the
// frame within the same system limit (net.core.rmem_max, printed; raised to 64 MiB where
// the namespace allows it, which kernels that keep it read-only outside the first
// namespace do not): as root ours would force a larger buffer, and the baseline without
// -a keeps the default buffer, in which no frame of this size completes. The camera runs
// on cores of its own, apart from both receivers (which share the rest).
//
// Each side is measured once it runs steadily: a receiver first touches each of its
// buffers (the baseline has several dozen of 4 MiB), and a fresh page costs a fault and
// its clearing, about as much again as receiving into it. The window opens when a side's
// last second took fewer than kSettledPages fresh pages a frame (or after kSettleMax s) and
// lasts kSeconds; the pages it still took are printed. CPU is counted for the whole
// receiving process, every thread, user and system time: ours from this process's CPU
// clock, the baseline's from /proc/<pid>/stat. CPU per frame divides by the frames the
// camera sent in the window (GVSP trailers counted by an nftables rule in its namespace
// before the loss rule), the same on both sides, so that neither a frame a side lost whole
// nor one it finished makes it look cheaper. Receivers are judged by what each received of
// what the camera sent in its window (good frames / frames sent), not by frames a second,
// which follow the camera's own pace in that turn.
#include "GigEFixture.h"
#include "../Stats.h"
#include "../Machine.h"
#include "../Args.h"
#include "../Work.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

using namespace Corvan::GenICam;
using Corvan::Infra::TVector;

namespace {

constexpr double kSeconds = 4;
constexpr double kSettleMax = 20;
constexpr double kSettledPages = 16; // fresh pages a frame (64 KiB of a 4 MiB frame)
int g_rounds = 5; // --rounds N
constexpr int kRate = 200; // asked of the camera; its own pace is the limit

struct Run {
    double fps = 0;        // good frames per second
    double sentFps = 0;    // frames per second the camera sent
    double received = 0;   // good frames / frames the camera sent, in the window
    double cpuMsPerFrame = 0; // per frame sent
    double cpuPercent = 0; // of one core
    double pagesPerFrame = 0; // fresh pages (minor faults) per frame sent
    double settleSeconds = 0; // until the window opened
};
struct Side {
    std::vector<Run> runs;
};

int g_width = 0, g_height = 0;
gigetest::CameraNamespace* g_net = nullptr;
QString g_receiverCores; // taskset list for the baseline, the cores this process keeps

// Socket buffer limits of the calling thread's namespace (and, by nsenter, the camera's).
bool raiseSocketLimits(QString& error)
{
    constexpr const char* kBytes = "67108864";
    for (const char* name : {"rmem_max", "wmem_max"}) {
        QFile f(QStringLiteral("/proc/sys/net/core/") + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(kBytes) < 0) {
            error = QStringLiteral("net.core.%1 could not be raised here").arg(name);
            return false;
        }
    }
    QString out;
    if (!g_net->camera({"sysctl", "-q", "-w", QStringLiteral("net.core.rmem_max=") + kBytes,
                        QStringLiteral("net.core.wmem_max=") + kBytes},
                       &out)) {
        error = QStringLiteral("the camera's namespace kept its limits: ") + out;
        return false;
    }
    return true;
}

QString listOf(const std::vector<int>& cores)
{
    QStringList parts;
    for (int c : cores)
        parts << QString::number(c);
    return parts.join(',');
}

// The camera on the last cores this process may use (two, or one of three or fewer), the
// receivers on the others: neither takes the other's time.
bool separateCores(qint64 cameraPid, QString& cameraCores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    std::vector<int> all;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            all.push_back(c);
    if (all.size() < 2)
        return false;
    const std::size_t forCamera = all.size() > 3 ? 2 : 1;
    const std::vector<int> camera(all.end() - std::ptrdiff_t(forCamera), all.end());
    const std::vector<int> receivers(all.begin(), all.end() - std::ptrdiff_t(forCamera));
    cpu_set_t cam, rec;
    CPU_ZERO(&cam);
    CPU_ZERO(&rec);
    for (int c : camera)
        CPU_SET(c, &cam);
    for (int c : receivers)
        CPU_SET(c, &rec);
    // Every thread of the camera; then this process, whose later threads inherit it.
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(cameraPid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return false;
    for (const QString& t : tasks)
        if (sched_setaffinity(pid_t(t.toInt()), sizeof cam, &cam) != 0)
            return false;
    const QStringList own = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : own)
        sched_setaffinity(pid_t(t.toInt()), sizeof rec, &rec);
    cameraCores = listOf(camera);
    g_receiverCores = listOf(receivers);
    return true;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

uint64_t processFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return uint64_t(u.ru_minflt);
}

// CPU seconds (user and system, every thread) and minor faults of a running process so far.
struct Usage {
    double cpu = 0;
    uint64_t faults = 0;
};
Usage childUsage(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return {};
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* after = std::strrchr(buf, ')'); // the name may hold blanks
    unsigned long minflt = 0, utime = 0, stime = 0;
    if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %lu %*u %*u %*u %lu %lu", &minflt, &utime, &stime) != 3)
        return {};
    return {double(utime + stime) / double(sysconf(_SC_CLK_TCK)), minflt};
}

constexpr const char* kCountTable = "gige_stream_count";

// GVSP trailers leaving the camera (packet format 2 in the low nibble of the header's fifth
// byte: one a frame), counted before the loss rule drops any.
bool addFrameCounter(QString& error)
{
    g_net->camera({"nft", "delete", "table", "ip", kCountTable});
    QString out;
    const bool ok = g_net->camera({"nft", "add", "table", "ip", kCountTable}, &out) &&
                    g_net->camera({"nft", "add", "chain", "ip", kCountTable, "out",
                                   "{ type filter hook output priority -10; }"},
                                  &out) &&
                    g_net->camera({"nft", "add", "rule", "ip", kCountTable, "out", "udp", "sport", "!=", "3956", "@th,100,4",
                                   "2", "counter"},
                                  &out);
    if (!ok)
        error = QStringLiteral("the nftables frame counter could not be made: ") + out;
    return ok;
}

// Frames the camera has sent so far, read by one shell in the camera's namespace that runs
// nft for each request. The shell is started before any stream: forking this process while
// our stream runs (a QProcess per reading) would write-protect every page the receiver writes
// to, and the first write to each page after the fork takes a fault, which our window would
// count (5-13 fresh pages a frame), while the baseline, a process of its own, is spared.
class FrameCounter {
public:
    bool start(QString& error)
    {
        m_shell.setProcessChannelMode(QProcess::SeparateChannels);
        m_shell.start(QStringLiteral("nsenter"),
                      g_net->inCamera({"sh", "-c",
                                       QStringLiteral("while read -r _; do nft list chain ip %1 out 2>&1; echo @@end; done")
                                           .arg(QLatin1String(kCountTable))}));
        if (!m_shell.waitForStarted(5000)) {
            error = QStringLiteral("the shell reading the frame counter did not start");
            return false;
        }
        uint64_t frames = 0;
        if (!read(frames)) {
            error = QStringLiteral("the frame counter could not be read");
            return false;
        }
        return true;
    }
    bool read(uint64_t& frames)
    {
        frames = 0;
        if (m_shell.state() != QProcess::Running || m_shell.write("\n") != 1)
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("@@end\n") && m_shell.state() == QProcess::Running && t.elapsed() < 5000) {
            m_shell.waitForBytesWritten(100);
            m_shell.waitForReadyRead(100);
            out += m_shell.readAllStandardOutput();
        }
        const int at = out.indexOf("counter packets ");
        if (at < 0)
            return false;
        frames = out.mid(at + 16).split(' ').value(0).toULongLong();
        return true;
    }
    void stop()
    {
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(2000)) {
            m_shell.kill();
            m_shell.waitForFinished(2000);
        }
    }

private:
    QProcess m_shell;
};
FrameCounter* g_counter = nullptr;

// Frames the camera has sent so far; 0 when unreadable.
uint64_t cameraFrames()
{
    uint64_t frames = 0;
    return g_counter->read(frames) ? frames : 0;
}

// Opens a side's window once its last second took few fresh pages a frame, or at the limit.
struct Settling {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    uint64_t faults = 0;
    uint64_t frames = 0;
    bool started = false;
    // A second's end: the faults and frames (any) counted so far. True when settled.
    bool settled(uint64_t faultsNow, uint64_t framesNow)
    {
        const bool steady = started && framesNow > frames &&
                            double(faultsNow - faults) / double(framesNow - frames) < kSettledPages;
        started = true;
        faults = faultsNow;
        frames = framesNow;
        return steady || seconds() >= kSettleMax;
    }
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

ICameraPtr fake()
{
    for (int i = 0; i < 20; ++i) {
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        CSystem::getInstance().discoveryEx(cams, m);
        for (auto& c : cams)
            if (std::string(c->getSerialNumber()) == "BENCH01")
                return c;
    }
    return nullptr;
}

constexpr uid_t kNormalUser = 65534;

// The process's effective user (every thread) for a scope: a normal user's, whose socket
// buffers the system's limit caps; root's again at its end.
struct AsNormalUser {
    bool ok;
    explicit AsNormalUser(bool on) : ok(!on || (::setegid(kNormalUser) == 0 && ::seteuid(kNormalUser) == 0)) {}
    ~AsNormalUser()
    {
        if (::geteuid() != 0 && (::seteuid(0) != 0 || ::setegid(0) != 0))
            std::abort(); // the bench cannot go on without root
    }
};

bool ours(Run& out, bool ring)
{
    qputenv("TAVRIN_GIGE_PACKET_RING", ring ? "1" : "0");
    const AsNormalUser user(!ring);
    if (!user.ok)
        return false;
    ICameraPtr cam = fake();
    if (!cam || !cam->connect(eAccessControl)) {
        std::fprintf(stderr, "ours (%s): the camera %s\n", ring ? "ring" : "UDP", cam ? "refused the connection" : "was not found");
        return false;
    }
    CInternalCameraPtr internal = cam->getInternalCamera();
    if (!g_width) {
        int64_t wmax = 0, wmin = 0, hmax = 0, hmin = 0;
        CInternalParameterNode(internal, "Width").getIntMaxMin(wmax, wmin);
        CInternalParameterNode(internal, "Height").getIntMaxMin(hmax, hmin);
        g_width = int(wmax);
        g_height = int(hmax);
    }
    CInternalParameterNode(internal, "Width").setIntValue(g_width);
    CInternalParameterNode(internal, "Height").setIntValue(g_height);
    CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("Mono8");
    CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(kRate);
    bool ok = false;
    {
        CInternalStreamSource source(internal, 0);
        source.setBufferCount(8);
        if (source.startGrabbing()) {
            uint64_t good = 0, sent = 0;
            auto take = [&] {
                CFrame frame;
                if (!source.getFrame(frame, 500))
                    return;
                ++sent;
                if (frame.valid() && frame.getImage())
                    ++good;
            };
            Settling settling;
            for (bool steady = false; !steady;) {
                const auto second = std::chrono::steady_clock::now();
                while (std::chrono::steady_clock::now() - second < std::chrono::seconds(1))
                    take();
                steady = settling.settled(processFaults(), sent);
            }
            good = 0;
            const uint64_t cam0 = cameraFrames();
            const auto start = std::chrono::steady_clock::now();
            const double cpu0 = processCpuSeconds();
            const uint64_t faults0 = processFaults();
            while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSeconds)
                take();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = processCpuSeconds() - cpu0;
            const uint64_t faults = processFaults() - faults0;
            const uint64_t frames = cameraFrames() - cam0;
            out = {good / wall, frames / wall, frames ? double(good) / frames : 0, frames ? cpu * 1000 / frames : 0,
                   cpu * 100 / wall, frames ? double(faults) / frames : 0, settling.seconds() - wall};
            ok = frames > 0;
            if (!ok)
                std::fprintf(stderr, "ours (%s): no frame counted at the camera in the window (%llu taken)\n",
                             ring ? "ring" : "UDP", static_cast<unsigned long long>(sent));
            source.stopGrabbing();
        } else {
            std::fprintf(stderr, "ours (%s): the stream did not start\n", ring ? "ring" : "UDP");
        }
    }
    cam->disConnect();
    return ok;
}

bool baseline(Run& out, bool packetSocket)
{
    const QString program = gigetest::cameraTestProgram();
    if (program.isEmpty() || !g_width)
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Line-buffered output (stdbuf execs the program: same process id), read as it comes;
    // streaming until interrupted once its window is measured.
    QStringList args{"-oL", program, "-n", gigetest::CameraNamespace::kCameraIp, "-w", QString::number(g_width), "-h",
                     QString::number(g_height), "-f", QString::number(kRate)};
    QStringList user;
    if (!packetSocket) {
        args << QStringLiteral("--no-packet-socket") << QStringLiteral("-a"); // its buffer sized to the frame
        const QString id = QString::number(kNormalUser);
        user = QStringList{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    }
    p.start(QStringLiteral("taskset"), QStringList{"-c", g_receiverCores} + user + QStringList{"stdbuf"} + args);
    if (!p.waitForStarted(5000))
        return false;
    // "  25 frames/s -  100 MiB/s - 3 errors", once a second while streaming.
    const QRegularExpression perSecond(QStringLiteral("^\\s*(\\d+) frames?/s\\s*-\\s*[\\d.]+ MiB/s(?:\\s*-\\s*(\\d+) errors?)?"));
    QByteArray pending;
    Settling settling;
    bool measuring = false, measured = false;
    Usage u0, u1;
    uint64_t cam0 = 0, cam1 = 0, good = 0, seen = 0;
    std::chrono::steady_clock::time_point t0, t1;
    QElapsedTimer limit;
    limit.start();
    while (!measured && p.state() != QProcess::NotRunning && limit.elapsed() < (kSettleMax + kSeconds + 10) * 1000) {
        p.waitForReadyRead(200);
        pending += p.readAll();
        int nl;
        while (!measured && (nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl));
            pending.remove(0, nl + 1);
            const QRegularExpressionMatch m = perSecond.match(line);
            if (!m.hasMatch())
                continue;
            const Usage u = childUsage(p.processId());
            const auto now = std::chrono::steady_clock::now();
            if (measuring)
                good += m.captured(1).toULongLong();
            seen += m.captured(1).toULongLong() + m.captured(2).toULongLong();
            if (!measuring && settling.settled(u.faults, seen)) {
                measuring = true;
                u0 = u;
                t0 = now;
                cam0 = cameraFrames();
            } else if (measuring && std::chrono::duration<double>(now - t0).count() >= kSeconds - 0.5) {
                measured = true;
                u1 = u;
                t1 = now;
                cam1 = cameraFrames();
            }
        }
    }
    if (p.state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processId()), SIGINT); // stops streaming and lets the camera go
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    const uint64_t frames = cam1 - cam0;
    if (!measured || wall <= 0 || !frames) {
        std::fprintf(stderr, "baseline (%s): %s (%llu frames seen, %llu counted at the camera, %.1f s)\n",
                     packetSocket ? "ring" : "UDP", measured ? "no frame in the window" : "no window measured",
                     static_cast<unsigned long long>(seen), static_cast<unsigned long long>(frames), wall);
        return false;
    }
    const double cpu = u1.cpu - u0.cpu;
    out = {good / wall, frames / wall, double(good) / frames, cpu * 1000 / frames, cpu * 100 / wall,
           double(u1.faults - u0.faults) / frames, settling.seconds() - wall};
    return true;
}

void compare(benchmark::State& state, int lossPerThousand)
{
    QString error;
    if (!g_net->setLoss(lossPerThousand, &error)) {
        state.SkipWithError(("nftables rule refused: " + error).toStdString().c_str());
        return;
    }
    Side a, b, c, d;
    std::vector<double> receivedRatio, cpuRatio, receivedRatioUdp, cpuRatioUdp;
    auto ratio = [](double x, double y) { return y > 0 ? x / y : 0; };
    for (auto _ : state) {
        Run warm;
        ours(warm, true); // the image size learned; each run then warms itself up (Settling)
        for (int round = 0; round < g_rounds; ++round) {
            // The four sides in a rotating order, so that none always runs first.
            Run x, y, z, w;
            bool ok[4] = {};
            const char* names[4] = {"ours", "baseline", "baseline UDP", "ours UDP"};
            std::string order;
            for (int k = 0; k < 4; ++k) {
                const int side = (round + k) % 4;
                ok[side] = side == 0   ? ours(x, true)
                           : side == 1 ? baseline(y, true)
                           : side == 2 ? baseline(z, false)
                                       : ours(w, false);
                order += (k ? ", " : "") + std::string(names[side]);
            }
            if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
                continue;
            a.runs.push_back(x);
            b.runs.push_back(y);
            c.runs.push_back(z);
            d.runs.push_back(w);
            receivedRatio.push_back(ratio(x.received, y.received));
            cpuRatio.push_back(ratio(x.cpuMsPerFrame, y.cpuMsPerFrame));
            receivedRatioUdp.push_back(ratio(w.received, z.received));
            cpuRatioUdp.push_back(ratio(w.cpuMsPerFrame, z.cpuMsPerFrame));
            auto line = [](const char* what, const Run& r) {
                std::printf("    %-34s received %.3f of sent (%5.1f good/%5.1f sent frames/s) %6.2f ms CPU/frame (%3.0f %% "
                            "core), %5.1f fresh pages/frame, settled after %4.1f s\n",
                            what, r.received, r.fps, r.sentFps, r.cpuMsPerFrame, r.cpuPercent, r.pagesPerFrame,
                            r.settleSeconds);
            };
            std::printf("  round %d (%s), load %s:\n", round + 1, order.c_str(), benchsupport::loadAverage().c_str());
            line("ours (packet socket ring)", x);
            line("baseline (packet socket ring)", y);
            line("ours on a UDP socket", w);
            line("baseline --no-packet-socket (UDP)", z);
            std::fflush(stdout);
        }
        state.SetIterationTime(1);
    }
    g_net->setLoss(0);
    // A round counts when the camera sent frames in every side's window.
    benchsupport::requireWork(!receivedRatio.empty(), "no round in which all four sides ran and the camera sent frames");
    auto med = [](const Side& s, double Run::*f) {
        std::vector<double> v;
        for (const Run& r : s.runs)
            v.push_back(r.*f);
        return benchsupport::middleSample(v);
    };
    // Without loss every receiver completes frames; at 1 % loss frames of this size
    // rarely do on either side (printed as no figure).
    if (!lossPerThousand) {
        benchsupport::requireWork(med(a, &Run::received) > 0, "our ring receiver completed no frame");
        benchsupport::requireWork(med(b, &Run::received) > 0, "the baseline's ring receiver completed no frame");
        benchsupport::requireWork(med(d, &Run::received) > 0, "our UDP receiver completed no frame");
        benchsupport::requireWork(med(c, &Run::received) > 0, "the baseline's UDP receiver completed no frame");
    }
    state.counters["ours_received"] = med(a, &Run::received);
    state.counters["base_received"] = med(b, &Run::received);
    state.counters["ours_udp_received"] = med(d, &Run::received);
    state.counters["base_udp_received"] = med(c, &Run::received);
    state.counters["ours_fps"] = med(a, &Run::fps);
    state.counters["base_fps"] = med(b, &Run::fps);
    state.counters["ours_cpu_ms_frame"] = med(a, &Run::cpuMsPerFrame);
    state.counters["base_cpu_ms_frame"] = med(b, &Run::cpuMsPerFrame);
    state.counters["ours_udp_fps"] = med(d, &Run::fps);
    state.counters["ours_udp_cpu_ms_frame"] = med(d, &Run::cpuMsPerFrame);
    state.counters["base_udp_fps"] = med(c, &Run::fps);
    state.counters["base_udp_cpu_ms_frame"] = med(c, &Run::cpuMsPerFrame);
    state.counters["received_ratio"] = benchsupport::middleSample(receivedRatio);
    state.counters["cpu_ratio"] = benchsupport::middleSample(cpuRatio);
    state.counters["received_ratio_udp"] = benchsupport::middleSample(receivedRatioUdp);
    state.counters["cpu_ratio_udp"] = benchsupport::middleSample(cpuRatioUdp);
    const char* what = lossPerThousand ? "1 %" : "no";
    const double cpuGoal = lossPerThousand ? 1.0 : 0.8; // on an idle machine
    // Frames of about 3,000 packets rarely complete at 1 % loss without resends, which the
    // fake camera does not serve: a ratio of nothing to nothing is no figure.
    char ringShare[96];
    if (med(a, &Run::received) > 0 || med(b, &Run::received) > 0)
        std::snprintf(ringShare, sizeof ringShare, "%.2f (median of rounds; >= 0.98 wanted)",
                      benchsupport::middleSample(receivedRatio));
    else
        std::snprintf(ringShare, sizeof ringShare, "- (no frame completed on either side)");
    std::printf("%s loss, packet socket rings: received of sent ours/baseline %s, CPU per frame sent ours/baseline %.2f "
                "(<= %.1f wanted); ours received %.3f of sent (%.1f frames/s) at %.2f ms, baseline %.3f (%.1f frames/s) "
                "at %.2f ms\n",
                what, ringShare, benchsupport::middleSample(cpuRatio), cpuGoal, med(a, &Run::received), med(a, &Run::fps),
                med(a, &Run::cpuMsPerFrame), med(b, &Run::received), med(b, &Run::fps), med(b, &Run::cpuMsPerFrame));
    char udpShare[64];
    if (med(c, &Run::received) > 0)
        std::snprintf(udpShare, sizeof udpShare, "%.2f", benchsupport::middleSample(receivedRatioUdp));
    else
        std::snprintf(udpShare, sizeof udpShare, "- (the baseline completed no frame)");
    std::printf("%s loss, UDP sockets as a normal user (ours with TAVRIN_GIGE_PACKET_RING=0, the baseline's "
                "--no-packet-socket -a): received of sent ours/baseline %s, CPU per frame sent ours/baseline %.2f; ours "
                "received %.3f of sent (%.1f frames/s) at %.2f ms, baseline %.3f (%.1f frames/s) at %.2f ms\n",
                what, udpShare, benchsupport::middleSample(cpuRatioUdp), med(d, &Run::received), med(d, &Run::fps),
                med(d, &Run::cpuMsPerFrame), med(c, &Run::received), med(c, &Run::fps), med(c, &Run::cpuMsPerFrame));
    std::fflush(stdout);
}

void BM_NoLoss(benchmark::State& state) { compare(state, 0); }
void BM_Loss1Percent(benchmark::State& state) { compare(state, 10); }

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "The GigE Vision stream of Aravis's fake camera over a veth pair between two private\n"
                            "network namespaces: ours against arv-camera-test-0.8, packet socket rings and UDP\n"
                            "sockets, without loss and with 1 % of the stream packets dropped. Needs root.");
    g_rounds = args.integer("--rounds", g_rounds, "interleaved rounds of the four sides");
    const int profile = args.integer("--profile", 0, "only our ring side, N times, no figures (for a profiler)", 0);
    const bool profileUdp = args.flag("--profile-udp", "with --profile: our UDP side instead");
    args.finish(argc, argv);
    const QString reason = gigetest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "bench_gige_stream: %s\n", qPrintable(reason));
        return 1;
    }
    gigetest::CameraNamespace net;
    QString error;
    if (!net.open(error) || !net.startFake("BENCH01", error)) {
        std::fprintf(stderr, "bench_gige_stream: %s\n", qPrintable(error));
        return 1;
    }
    g_net = &net;
    FrameCounter counter;
    if (!addFrameCounter(error) || !counter.start(error)) {
        std::fprintf(stderr, "bench_gige_stream: %s\n", qPrintable(error));
        return 1;
    }
    g_counter = &counter;
    QString cameraCores;
    const bool raised = raiseSocketLimits(error);
    if (!raised)
        std::printf("socket buffer limits kept (%s): the system's net.core.rmem_max applies to both sides\n",
                    qPrintable(error));
    QThread::msleep(300); // the camera's threads are up
    if (!separateCores(net.fakePid(), cameraCores)) {
        std::fprintf(stderr, "bench_gige_stream: the camera could not be given cores of its own (two or more needed)\n");
        return 1;
    }
    GigEVision::setDiscoveryTimeout(300);
    GigEVision::setInterfaces(gigetest::CameraNamespace::kHostInterface);
    QFile limit(QStringLiteral("/proc/sys/net/core/rmem_max"));
    const QByteArray rmemMax = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed() : QByteArray("?");
    std::printf("cores: the camera on %s, both receivers on %s (of %ld online); UDP socket buffers of both within "
                "net.core.rmem_max %s bytes%s\n",
                qPrintable(cameraCores), qPrintable(g_receiverCores), sysconf(_SC_NPROCESSORS_ONLN), rmemMax.constData(),
                raised ? " (raised here)" : "");
    std::printf("load average at start: %s\n", benchsupport::loadAverage().c_str());
    if (profile > 0) {
        for (int i = 0; i < profile; ++i) {
            Run r;
            if (ours(r, !profileUdp))
                std::printf("ours (%s): %.1f frames/s, %.2f ms CPU/frame, %.1f fresh pages/frame\n", profileUdp ? "UDP" : "ring",
                            r.sentFps, r.cpuMsPerFrame, r.pagesPerFrame);
        }
        counter.stop();
        net.camera({"nft", "delete", "table", "ip", kCountTable});
        return 0;
    }
    benchmark::RegisterBenchmark("GigE/ours_vs_arv-camera-test/no_loss", BM_NoLoss)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("GigE/ours_vs_arv-camera-test/loss_1pct", BM_Loss1Percent)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nimage %dx%d Mono8 over a veth pair, %.0f s measured per run once a side takes fewer than %.0f fresh "
                "pages a frame, %d interleaved rounds\n",
                g_width, g_height, kSeconds, kSettledPages, g_rounds);
    std::printf("load average at end %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    counter.stop();
    net.camera({"nft", "delete", "table", "ip", kCountTable});
    net.close();
    return 0;
}
