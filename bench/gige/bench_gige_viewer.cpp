// The whole program showing one GigE Vision camera, against Aravis's arv-viewer-0.8
// showing the same camera: Aravis's fake camera (arv-fake-gv-camera-0.8) in a network
// namespace of its own, joined by a veth pair to the private namespace this bench enters
// first (so every discovery broadcast of either program stays inside); both programs on
// one private Xvfb server (1920x1080) with one private session bus, a scratch home and
// program folder. The camera is set once to WxH Mono8 at the asked rate (2048x2048 at
// 25 frames/s by default) and keeps those values for every run.
//
// Each run is a fresh process: Tavrin with "Connect all" pressed by a preloaded probe
// (tavrin_probe.cpp; its pane shows the stream), or the viewer with its camera row
// selected and its play button clicked by a preloaded probe (viewer_probe.cpp). Both
// probes then resize their program's window until the widget painting the picture has
// the same size (--picture, 640x640 by default: the viewer's window cannot get narrower
// than its header bar, about 640 pixels), so that both scale the camera's image to the
// same picture; both sizes are printed. With --viewer-window the viewer's window gets
// Tavrin's window size instead and Tavrin keeps its own. Once the picture is live, a
// warm-up, then the measured seconds; the same for both:
//   - frames shown per second: the smaller of the picture widget's paints and the frames
//     handed to it (Tavrin: its pane's display thread; the viewer: buffers reaching its
//     gtksink), counted by the probes, read by this bench at the window's two ends;
//   - frames the camera sent (GVSP trailers counted by an nftables rule in the camera's
//     namespace) and the stream's bytes per frame, which shows both sides got the same
//     images;
//   - CPU per shown frame: the whole process, every thread, user and system time, from
//     /proc/<pid>/stat at the window's two ends;
//   - peak and end memory: VmHWM and VmRSS of the process at the window's end.
// Over a veth pair the receiving side's kernel work (the socket's share of each packet,
// waking the receiving thread) runs in the sending process's system calls, so it is
// counted in the camera process, not in the program: the camera's CPU per frame sent,
// the program's wake-ups (voluntary context switches, every thread) per frame and the
// program's and camera's CPU together per shown frame are printed beside the headline.
// A warm-up run of each side first, then rounds in which the side that goes first
// alternates; medians of each side and of the per-round ratios ours/viewer, the load
// average at every run and the cores. Root is needed (network namespaces, nftables).
//   bench_gige_viewer [--rounds N] [--seconds S] [--warmup S] [--width W] [--height H] [--rate R]
//                     [--picture WxH] [--viewer-window] [--screens DIR] [benchmark flags]
// (3 rounds of 10 s after 3 s of warm-up, 2048x2048 at 25 frames/s by default)
// --screens: a PNG of the display of each side's first measured run goes there.
#include "GigEFixture.h"
#include "ViewerCounts.h"
#include "XvfbServer.h"
#include "../Stats.h"
#include "../Args.h"
#include "../Machine.h"
#include "../ScratchProgram.h"
#include "../SessionBus.h"

#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <memory>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Corvan::GenICam;
using Corvan::Infra::TVector;

namespace {

int g_rounds = 3;
int g_seconds = 10;
int g_warmup = 3;
int g_width = 2048, g_height = 2048, g_rate = 25;
QString g_screens;
int g_pictureW = 640, g_pictureH = 640; // the picture widget of both sides
bool g_viewerWindow = false; // the viewer's window at Tavrin's window size, not both pictures at g_picture
constexpr const char* kSerial = "VIEWB01";
constexpr int kLiveTimeoutMs = 60000; // start to a live picture
constexpr int kWindowW = 1440, kWindowH = 810; // Tavrin's window on a 1920x1080 screen

std::atomic<bool> g_stop{false};

struct Figures {
    bool ok = false;
    QString error;
    double shownFps = 0;
    double sentFps = 0;       // frames the camera sent
    double mbPerFrame = 0;    // stream bytes per frame sent
    double requestsPerS = 0;  // control requests the camera got
    double packetBytes = 0;   // mean stream packet size (IP)
    double cameraMsPerFrame = 0; // the fake camera process's CPU per frame sent
    double systemMsPerShown = 0; // the program's and the camera's CPU per shown frame
    double wakeupsPerFrame = 0;  // the program's voluntary context switches per frame sent
    double cpuMsPerShown = 0;
    double cpuCores = 0;
    double peakMiB = 0;
    double endMiB = 0;
    double load = 0;
    int widgetW = 0, widgetH = 0;
    QString what;
};

double load1()
{
    double l[3] = {};
    return getloadavg(l, 3) > 0 ? l[0] : -1;
}

// CPU seconds (user and system, every thread) a running process has used so far.
double processCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // Fields after the name (which may hold blanks): state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Voluntary context switches (sleeps that ended in a wake-up) of every thread of a process.
uint64_t processWakeups(qint64 pid)
{
    uint64_t sum = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(t + QStringLiteral("/status")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(24).trimmed().toULongLong();
    }
    return sum;
}

// "VmHWM:" or "VmRSS:" of a process, in MiB; -1 when not found.
double statusMiB(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// ---- the camera

gigetest::CameraNamespace* g_net = nullptr;
constexpr const char* kCountTable = "gige_viewer_count";

// Counters in the camera's namespace: on what leaves the camera, every stream packet and
// the GVSP trailers (packet format 2 in the low nibble of the header's fifth byte: one
// per frame sent); on what reaches it, the control requests (GVCP).
bool addFrameCounter(QString& error)
{
    g_net->camera({"nft", "delete", "table", "ip", kCountTable});
    QString out;
    const bool ok = g_net->camera({"nft", "add", "table", "ip", kCountTable}, &out) &&
                    g_net->camera({"nft", "add", "chain", "ip", kCountTable, "out",
                                   "{ type filter hook output priority 0; }"},
                                  &out) &&
                    g_net->camera({"nft", "add", "rule", "ip", kCountTable, "out", "udp", "sport", "!=", "3956", "counter"}, &out) &&
                    g_net->camera({"nft", "add", "rule", "ip", kCountTable, "out", "udp", "sport", "!=", "3956", "@th,100,4",
                                   "2", "counter"},
                                  &out) &&
                    g_net->camera({"nft", "add", "chain", "ip", kCountTable, "in", "{ type filter hook input priority 0; }"},
                                  &out) &&
                    g_net->camera({"nft", "add", "rule", "ip", kCountTable, "in", "udp", "dport", "3956", "counter"}, &out);
    if (!ok)
        error = QStringLiteral("the nftables frame counter could not be made: ") + out;
    return ok;
}

struct CameraCount {
    uint64_t packets = 0;
    uint64_t bytes = 0;
    uint64_t frames = 0;
    uint64_t requests = 0;
};

CameraCount cameraCount()
{
    QString out;
    CameraCount c;
    if (!g_net->camera({"nft", "-j", "list", "table", "ip", kCountTable}, &out))
        return c;
    int rule = 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(out.toUtf8()).object().value("nftables").toArray()) {
        const QJsonObject r = v.toObject().value("rule").toObject();
        if (r.isEmpty())
            continue;
        for (const QJsonValue& e : r.value("expr").toArray()) {
            const QJsonObject counter = e.toObject().value("counter").toObject();
            if (counter.isEmpty())
                continue;
            if (r.value("chain").toString() == QLatin1String("in"))
                c.requests = uint64_t(counter.value("packets").toDouble());
            else if (rule == 0) {
                c.bytes = uint64_t(counter.value("bytes").toDouble());
                c.packets = uint64_t(counter.value("packets").toDouble());
            }
            else
                c.frames = uint64_t(counter.value("packets").toDouble());
        }
        if (r.value("chain").toString() == QLatin1String("out"))
            ++rule;
    }
    return c;
}

// The camera's control channel privilege register (CCP) through a GVCP read: 0 when no
// program holds the camera; -1 when the camera does not answer.
int64_t cameraControl()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(3956);
    ::inet_pton(AF_INET, gigetest::CameraNamespace::kCameraIp, &to.sin_addr);
    static uint16_t id = 0x4000;
    ++id;
    // READREG_CMD of register 0x0A00.
    const unsigned char request[12] = {0x42, 0x01, 0x00, 0x80, 0x00, 0x04, uint8_t(id >> 8), uint8_t(id), 0x00, 0x00, 0x0A, 0x00};
    int64_t value = -1;
    for (int attempt = 0; attempt < 3 && value < 0; ++attempt) {
        ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 300) <= 0)
            continue;
        unsigned char ack[64];
        const ssize_t n = ::recv(fd, ack, sizeof ack, 0);
        if (n >= 12 && ack[0] == 0 && ack[1] == 0 && ack[2] == 0x00 && ack[3] == 0x81 && ack[6] == uint8_t(id >> 8) &&
            ack[7] == uint8_t(id))
            value = (int64_t(ack[8]) << 24) | (int64_t(ack[9]) << 16) | (int64_t(ack[10]) << 8) | ack[11];
    }
    ::close(fd);
    return value;
}

// Waits until no program holds the camera (a program that ended without releasing it
// holds it until the camera's heartbeat timeout); false after `ms`.
bool waitCameraFree(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !g_stop) {
        if (cameraControl() == 0)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The camera's image size, pixel format and rate, set through our SDK before any run.
bool setUpCamera(QString& error)
{
    GigEVision::setDiscoveryTimeout(300);
    GigEVision::setInterfaces(gigetest::CameraNamespace::kHostInterface);
    ICameraPtr cam;
    for (int i = 0; i < 30 && !cam; ++i) {
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        CSystem::getInstance().discoveryEx(cams, m);
        for (auto& c : cams)
            if (std::string(c->getSerialNumber()) == kSerial)
                cam = c;
    }
    if (!cam || !cam->connect(eAccessControl)) {
        error = QStringLiteral("the fake camera was not found or did not open");
        return false;
    }
    CInternalCameraPtr internal = cam->getInternalCamera();
    const bool ok = CInternalParameterNode(internal, "Width").setIntValue(g_width) &&
                    CInternalParameterNode(internal, "Height").setIntValue(g_height) &&
                    CInternalParameterNode(internal, "PixelFormat").setEnumValueBySymbol("Mono8") &&
                    CInternalParameterNode(internal, "AcquisitionFrameRate").setFloatValue(g_rate);
    int64_t packet = 0;
    CInternalParameterNode(internal, "GevSCPSPacketSize").getIntValue(packet);
    std::printf("camera: stream packet size %lld at start\n", (long long)packet);
    cam->disConnect();
    GigEVision::setInterfaces("");
    if (!ok)
        error = QStringLiteral("the fake camera refused %1x%2 Mono8 at %3 frames/s").arg(g_width).arg(g_height).arg(g_rate);
    return ok;
}

// ---- the display

bool saveScreen(const QString& display, const QString& file)
{
    Display* d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    XImage* img = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    bool ok = false;
    if (img && img->bits_per_pixel == 32) {
        const QImage view(reinterpret_cast<const uchar*>(img->data), a.width, a.height, img->bytes_per_line,
                          QImage::Format_RGB32);
        ok = view.copy().save(file);
    }
    if (img)
        XDestroyImage(img);
    XCloseDisplay(d);
    return ok;
}

// ---- the runs

class Bench {
public:
    bool setUp(QString& error)
    {
        if (!m_xvfb.start("1920x1080x24")) {
            error = QStringLiteral("Xvfb did not start");
            return false;
        }
        if (!m_folders.install(QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("Tavrin"), false)) {
            error = QStringLiteral("the scratch program folder could not be made");
            return false;
        }
        {
            // Real cameras on the veth end only; the program folder's copy of the settings.
            QSettings ini(m_folders.program() + QStringLiteral("/Conf/config.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("GigEVision/Interfaces"), QString::fromLatin1(gigetest::CameraNamespace::kHostInterface));
            ini.sync();
            if (ini.status() != QSettings::NoError) {
                error = QStringLiteral("the scratch config.ini could not be written");
                return false;
            }
        }
        m_busAddress = m_bus.start();
        if (m_busAddress.isEmpty())
            std::fprintf(stderr, "no dbus-daemon: both programs run without a session bus\n");
        m_countsFile = m_folders.root() + QStringLiteral("/counts");
        const int fd = ::open(m_countsFile.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, sizeof(gigeviewer::SCounts)) != 0) {
            if (fd >= 0)
                ::close(fd);
            error = QStringLiteral("the counts file could not be made");
            return false;
        }
        void* map = ::mmap(nullptr, sizeof(gigeviewer::SCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) {
            error = QStringLiteral("the counts file could not be mapped");
            return false;
        }
        m_counts = static_cast<gigeviewer::SCounts*>(map);
        return true;
    }
    ~Bench()
    {
        if (m_counts)
            ::munmap(m_counts, sizeof(gigeviewer::SCounts));
    }

    Figures run(bool tavrin, const QString& screenFile)
    {
        Figures f;
        if (!waitCameraFree(15000)) {
            f.error = g_stop ? QStringLiteral("stopped") : QStringLiteral("the camera was still held by the previous run after 15 s");
            return f;
        }
        f.load = load1();
        for (auto* c : {&m_counts->state, &m_counts->paints, &m_counts->handed, &m_counts->width, &m_counts->height})
            c->store(0);
        std::memset(m_counts->what, 0, sizeof m_counts->what);
        std::memset(m_counts->error, 0, sizeof m_counts->error);
        QProcessEnvironment env = m_folders.environment(QString::fromStdString(m_xvfb.display()));
        benchsupport::useSessionBus(env, m_busAddress);
        env.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QStringLiteral("0"));
        env.insert(QString::fromLatin1(gigeviewer::kCountsEnv), m_countsFile);
        env.insert(QString::fromLatin1(gigeviewer::kSerialEnv), QString::fromLatin1(kSerial));
        if (!g_viewerWindow)
            env.insert(QString::fromLatin1(gigeviewer::kSizeEnv), QStringLiteral("picture:%1x%2").arg(g_pictureW).arg(g_pictureH));
        else if (!tavrin)
            env.insert(QString::fromLatin1(gigeviewer::kSizeEnv), QStringLiteral("window:%1x%2").arg(kWindowW).arg(kWindowH));
        env.insert(QStringLiteral("LD_PRELOAD"), tavrin ? QStringLiteral(TAVRIN_PROBE) : QStringLiteral(VIEWER_PROBE));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_folders.start());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(m_folders.root() + (tavrin ? QStringLiteral("/tavrin.out") : QStringLiteral("/viewer.out")));
        if (tavrin)
            p.start(m_folders.program() + QStringLiteral("/Tavrin"), QStringList());
        else
            p.start(testsupport::findTool(QStringLiteral("arv-viewer-0.8")), QStringList());
        const char* side = tavrin ? "Tavrin" : "arv-viewer-0.8";
        if (!p.waitForStarted(10000)) {
            f.error = QStringLiteral("%1 did not start").arg(side);
            return f;
        }
        measure(p, tavrin, screenFile, f);
        stop(p);
        if (!f.ok) {
            // The program's last words, for the report.
            QFile out(m_folders.root() + (tavrin ? QStringLiteral("/tavrin.out") : QStringLiteral("/viewer.out")));
            if (out.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> lines = out.readAll().trimmed().split('\n');
                for (int i = std::max(0, int(lines.size()) - 4); i < lines.size(); ++i)
                    if (!lines[i].trimmed().isEmpty())
                        f.error += QStringLiteral("\n    | ") + QString::fromLocal8Bit(lines[i]).left(200);
            }
        }
        return f;
    }

private:
    // Waits `ms`; false when the process ended meanwhile or the bench is stopped.
    bool wait(QProcess& p, int ms)
    {
        if (g_stop)
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (g_stop || p.waitForFinished(int(std::min<qint64>(200, ms - t.elapsed()))))
                return false;
        }
        return p.state() == QProcess::Running;
    }

    void measure(QProcess& p, bool tavrin, const QString& screenFile, Figures& f)
    {
        const char* side = tavrin ? "Tavrin" : "arv-viewer-0.8";
        QElapsedTimer t;
        t.start();
        while (!(m_counts->state == gigeviewer::kPlaying && m_counts->paints > 0 && m_counts->handed > 0)) {
            if (m_counts->state == gigeviewer::kFailed) {
                f.error = QStringLiteral("%1 could not be driven: %2").arg(side, QString::fromLocal8Bit(m_counts->error));
                return;
            }
            if (g_stop) {
                f.error = QStringLiteral("stopped");
                return;
            }
            if (t.elapsed() > kLiveTimeoutMs || !wait(p, 100)) {
                static const char* states[] = {"its window or the camera never came", "the camera was asked for but no picture came"};
                const uint64_t s = m_counts->state;
                const QString where = s < 2 ? QString::fromLatin1(states[s]) : QStringLiteral("its picture widget was never painted");
                f.error = p.state() == QProcess::Running
                              ? QStringLiteral("%1 showed no live picture within %2 s (%3)").arg(side).arg(kLiveTimeoutMs / 1000).arg(where)
                              : QStringLiteral("%1 ended before it showed a live picture (%2)").arg(side, where);
                return;
            }
        }
        if (!wait(p, g_warmup * 1000)) {
            f.error = g_stop ? QStringLiteral("stopped") : QStringLiteral("%1 ended during the warm-up").arg(side);
            return;
        }
        const qint64 pid = p.processId();
        QElapsedTimer window;
        const uint64_t paints0 = m_counts->paints, handed0 = m_counts->handed;
        const CameraCount cam0 = cameraCount();
        const double cpu0 = processCpuSeconds(pid);
        const double camCpu0 = processCpuSeconds(g_net->fakePid());
        const uint64_t wakeups0 = processWakeups(pid);
        window.start();
        if (!wait(p, g_seconds * 1000)) {
            f.error = g_stop ? QStringLiteral("stopped") : QStringLiteral("%1 ended during the measured seconds").arg(side);
            return;
        }
        const double cpu1 = processCpuSeconds(pid);
        const double camCpu1 = processCpuSeconds(g_net->fakePid());
        const uint64_t wakeups1 = processWakeups(pid);
        const uint64_t paints = m_counts->paints - paints0, handed = m_counts->handed - handed0;
        const CameraCount cam1 = cameraCount();
        const double seconds = window.nsecsElapsed() / 1e9;
        f.peakMiB = statusMiB(pid, "VmHWM:");
        f.endMiB = statusMiB(pid, "VmRSS:");
        const double shown = double(std::min(paints, handed));
        f.shownFps = shown / seconds;
        f.sentFps = double(cam1.frames - cam0.frames) / seconds;
        f.mbPerFrame = cam1.frames > cam0.frames ? double(cam1.bytes - cam0.bytes) / double(cam1.frames - cam0.frames) / 1e6 : 0;
        f.requestsPerS = double(cam1.requests - cam0.requests) / seconds;
        f.cameraMsPerFrame = cam1.frames > cam0.frames ? (camCpu1 - camCpu0) * 1000 / double(cam1.frames - cam0.frames) : -1;
        f.wakeupsPerFrame = cam1.frames > cam0.frames ? double(wakeups1 - wakeups0) / double(cam1.frames - cam0.frames) : -1;
        f.packetBytes = cam1.packets > cam0.packets ? double(cam1.bytes - cam0.bytes) / double(cam1.packets - cam0.packets) : 0;
        f.cpuCores = (cpu1 - cpu0) / seconds;
        f.cpuMsPerShown = shown > 0 ? (cpu1 - cpu0) * 1000 / shown : -1;
        f.systemMsPerShown = shown > 0 ? (cpu1 - cpu0 + camCpu1 - camCpu0) * 1000 / shown : -1;
        f.widgetW = int(m_counts->width);
        f.widgetH = int(m_counts->height);
        f.what = QString::fromLocal8Bit(m_counts->what);
        f.ok = cpu0 >= 0 && cpu1 >= 0 && shown > 0;
        if (!f.ok)
            f.error = QStringLiteral("%1: no frame shown in the measured seconds").arg(side);
        if (!screenFile.isEmpty() && !saveScreen(QString::fromStdString(m_xvfb.display()), screenFile))
            std::fprintf(stderr, "the screen could not be saved to %s\n", qPrintable(screenFile));
    }

    static void stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    testsupport::XvfbServer m_xvfb;
    benchsupport::ScratchProgram m_folders;
    benchsupport::SessionBus m_bus;
    QString m_busAddress;
    QString m_countsFile;
    gigeviewer::SCounts* m_counts = nullptr;
};

std::unique_ptr<Bench> g_bench;
std::vector<Figures> g_ours, g_viewer;
std::vector<QString> g_failures;
bool g_screened[2] = {false, false};

void side(benchmark::State& state, bool tavrin, bool counted)
{
    Figures f;
    QString screen;
    if (counted && !g_screens.isEmpty() && !g_screened[tavrin]) {
        screen = g_screens + (tavrin ? QStringLiteral("/bench-gige-viewer-tavrin.png") : QStringLiteral("/bench-gige-viewer-arv.png"));
        g_screened[tavrin] = true;
    }
    if (g_stop) {
        state.SkipWithError("stopped");
        return;
    }
    for (auto _ : state)
        f = g_bench->run(tavrin, screen);
    if (!f.ok) {
        g_failures.push_back(f.error);
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    state.counters["shown_fps"] = f.shownFps;
    state.counters["sent_fps"] = f.sentFps;
    state.counters["cpu_ms_shown"] = f.cpuMsPerShown;
    state.counters["peak_MiB"] = f.peakMiB;
    state.counters["end_MiB"] = f.endMiB;
    state.counters["load1"] = f.load;
    if (counted)
        (tavrin ? g_ours : g_viewer).push_back(f);
}

double med(const std::vector<Figures>& runs, double Figures::*field)
{
    std::vector<double> v;
    for (const Figures& f : runs)
        v.push_back(f.*field);
    return benchsupport::median(v, -1);
}

// Median of the per-round ratios ours/viewer (rounds where both sides completed).
double ratio(double Figures::*field)
{
    std::vector<double> v;
    for (size_t i = 0; i < g_ours.size() && i < g_viewer.size(); ++i)
        if (g_viewer[i].*field > 0)
            v.push_back(g_ours[i].*field / (g_viewer[i].*field));
    return benchsupport::median(v, -1);
}

void report()
{
    const QString sizes = g_viewerWindow ? QStringLiteral("Tavrin's window %1x%2, the viewer's window the same").arg(kWindowW).arg(kWindowH)
                                         : QStringLiteral("both picture widgets asked at %1x%2").arg(g_pictureW).arg(g_pictureH);
    std::printf("\nOne GigE Vision camera (fake, %dx%d Mono8 asked at %d frames/s, over a veth pair) shown by Tavrin "
                "and by arv-viewer-0.8 (%s) on Xvfb 1920x1080; %d s measured after %d s warm-up, medians of "
                "%zu rounds; %s\n",
                g_width, g_height, g_rate, qPrintable(sizes), g_seconds, g_warmup, std::min(g_ours.size(), g_viewer.size()),
                benchsupport::coresNote().c_str());
    if (g_ours.empty() || g_viewer.empty()) {
        std::printf("no round completed on both sides\n");
    } else {
        std::printf("%-34s %10s %10s %8s\n", "", "Tavrin", "viewer", "ratio");
        const auto row = [](const char* name, double Figures::*field, const char* fmt) {
            std::printf("%-34s ", name);
            std::printf(fmt, med(g_ours, field));
            std::printf(" ");
            std::printf(fmt, med(g_viewer, field));
            std::printf(" %8.2f\n", ratio(field));
        };
        row("frames shown / s", &Figures::shownFps, "%10.1f");
        row("frames the camera sent / s", &Figures::sentFps, "%10.1f");
        row("stream MB per frame sent", &Figures::mbPerFrame, "%10.3f");
        row("stream packet bytes (mean, IP)", &Figures::packetBytes, "%10.0f");
        row("control requests to the camera / s", &Figures::requestsPerS, "%10.1f");
        row("camera process CPU ms per frame sent", &Figures::cameraMsPerFrame, "%10.2f");
        row("program wake-ups per frame sent", &Figures::wakeupsPerFrame, "%10.0f");
        row("program + camera CPU ms per shown", &Figures::systemMsPerShown, "%10.2f");
        row("CPU ms per shown frame", &Figures::cpuMsPerShown, "%10.2f");
        row("CPU cores busy", &Figures::cpuCores, "%10.2f");
        row("peak memory MiB (VmHWM)", &Figures::peakMiB, "%10.0f");
        row("memory at the end MiB (VmRSS)", &Figures::endMiB, "%10.0f");
        std::printf("picture widget: Tavrin %s %dx%d; viewer %s %dx%d\n", qPrintable(g_ours.front().what),
                    g_ours.front().widgetW, g_ours.front().widgetH, qPrintable(g_viewer.front().what),
                    g_viewer.front().widgetW, g_viewer.front().widgetH);
    }
    std::vector<double> loads;
    for (const auto* runs : {&g_ours, &g_viewer})
        for (const Figures& f : *runs)
            loads.push_back(f.load);
    if (!loads.empty())
        std::printf("load average (1 min) at the runs: %.2f .. %.2f\n", *std::min_element(loads.begin(), loads.end()),
                    *std::max_element(loads.begin(), loads.end()));
    for (const QString& e : g_failures)
        std::printf("a run failed: %s\n", qPrintable(e));
    std::fflush(stdout);
}

void onSignal(int) { g_stop = true; }

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "The whole program showing one GigE Vision camera against arv-viewer-0.8 showing the\n"
                            "same camera (Aravis's fake camera in a network namespace of its own, both programs on\n"
                            "a private Xvfb server): frames shown, CPU per shown frame, memory. Needs root.");
    g_rounds = args.integer("--rounds", g_rounds, "rounds after the warm-up runs");
    g_seconds = args.integer("--seconds", g_seconds, "measured seconds of each run");
    g_warmup = args.integer("--warmup", g_warmup, "seconds of each run before the measured ones");
    g_width = args.integer("--width", g_width, "the camera's image width");
    g_height = args.integer("--height", g_height, "the camera's image height");
    g_rate = args.integer("--rate", g_rate, "frames a second asked of the camera");
    const std::string picture =
        args.text("--picture", "640x640", "WxH: the size both programs' picture widgets get", nullptr);
    g_viewerWindow = args.flag("--viewer-window", "the viewer's window at Tavrin's window size instead");
    g_screens = QString::fromStdString(
        args.text("--screens", std::string(), "DIR: a PNG of each side's first measured run goes there"));
    if (std::sscanf(picture.c_str(), "%dx%d", &g_pictureW, &g_pictureH) != 2 || g_pictureW < 1 || g_pictureH < 1) {
        std::fprintf(stderr, "bench_gige_viewer: --picture wants WxH, as 640x640 (--help lists the options)\n");
        return 2;
    }
    args.finish(argc, argv);

    // The private network first, before any thread starts.
    const QString reason = gigetest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "bench_gige_viewer: %s (run it as root)\n", qPrintable(reason));
        return 1;
    }
    for (const char* tool : {"arv-viewer-0.8", "nft", "Xvfb"})
        if (!testsupport::haveTool(QString::fromLatin1(tool))) {
            std::fprintf(stderr, "bench_gige_viewer: %s is not installed (scripts/packages/ostrakam.txt)\n", tool);
            return 1;
        }
    if (!g_screens.isEmpty())
        QDir().mkpath(g_screens);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);

    gigetest::CameraNamespace net;
    QString error;
    if (!net.open(error) || !net.startFake(QString::fromLatin1(kSerial), error)) {
        std::fprintf(stderr, "bench_gige_viewer: %s\n", qPrintable(error));
        return 1;
    }
    g_net = &net;
    g_bench = std::make_unique<Bench>();
    int rc = 0;
    if (!setUpCamera(error) || !addFrameCounter(error) || !g_bench->setUp(error)) {
        std::fprintf(stderr, "bench_gige_viewer: %s\n", qPrintable(error));
        rc = 1;
    } else {
        // A warm-up run of each side (page cache, font cache, first-start files), then
        // rounds in which the side that goes first alternates.
        benchmark::RegisterBenchmark("GigEViewer/warmup/tavrin", [](benchmark::State& s) { side(s, true, false); })
            ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        benchmark::RegisterBenchmark("GigEViewer/warmup/arv-viewer", [](benchmark::State& s) { side(s, false, false); })
            ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        for (int r = 1; r <= g_rounds; ++r)
            for (bool tavrin : {r % 2 == 1, r % 2 != 1})
                benchmark::RegisterBenchmark(("GigEViewer/round" + std::to_string(r) + (tavrin ? "/tavrin" : "/arv-viewer")).c_str(),
                                             [tavrin](benchmark::State& s) { side(s, tavrin, true); })
                    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
        benchmark::RunSpecifiedBenchmarks();
        report();
        benchmark::Shutdown();
        rc = g_ours.empty() || g_viewer.empty() ? 1 : 0;
    }
    g_bench.reset();
    net.setLoss(0);
    net.camera({"nft", "delete", "table", "ip", kCountTable});
    net.close();
    return rc;
}
