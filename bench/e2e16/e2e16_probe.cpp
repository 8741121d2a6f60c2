// Measuring probe that bench_e2e16 preloads into the Tavrin program (LD_PRELOAD).
// It is started by the application object's construction, then, on the GUI thread:
// waits for the painted main window and the simulated readers in the device list,
// presses "Connect all", waits until every pane shows live video, warms up and
// measures: frames shown per pane, frames each reader delivered, CPU time per
// frame, the GUI thread's stalls (a 5 ms heartbeat; a watchdog samples the GUI
// thread's stack while it stalls), and peak memory. One JSON object goes to
// $E2E16_OUT, then the process ends.
//   E2E16_OUT        result file
//   E2E16_READERS    readers to wait for (16)
//   E2E16_WARMUP_MS  after all panes are live (2000)
//   E2E16_MEASURE_MS measuring window (20000)
//   E2E16_CLOSE_MS   when set: after the window every reader is closed, and this long
//                    later the process's memory and the frame pool's held bytes are read
//   E2E16_POOL_AS_BEFORE=1  the frame pool's budget counts one stream more than are open,
//                    so that after the last close it keeps one reader's worth, as before
//                    the last close gave everything back (a comparison of the two)
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/FramePoolBudget.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include "../ProcessFigures.h"
#include "DisplayThread.h"
#include "MemoryPool.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <malloc.h>
#include <execinfo.h>
#include <map>
#include <memory>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t threadCpuNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// CPU time of each thread of this process, by thread id: name and nanoseconds
// (the scheduler's own figure where the kernel gives it, else clock ticks).
struct ThreadCpu {
    QString name;
    int64_t ns = 0;
};

std::map<int, ThreadCpu> threadCpu()
{
    std::map<int, ThreadCpu> out;
    static const long tick = sysconf(_SC_CLK_TCK);
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int tid = entry.toInt();
        ThreadCpu t;
        QFile comm(tasks.filePath(entry + "/comm"));
        if (comm.open(QIODevice::ReadOnly))
            t.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        QFile sched(tasks.filePath(entry + "/schedstat"));
        if (sched.open(QIODevice::ReadOnly)) {
            t.ns = sched.readAll().split(' ').value(0).toLongLong();
        } else {
            QFile stat(tasks.filePath(entry + "/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // Fields after the name: state is field 3, utime 14, stime 15.
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 12 && tick > 0)
                t.ns = (f[11].toLongLong() + f[12].toLongLong()) * (1000000000 / tick);
        }
        out[tid] = t;
    }
    return out;
}

int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// ---- stack samples of the GUI thread while it stalls

constexpr int kFrames = 64;
constexpr int kSamples = 4096;
struct Sample {
    int64_t stallStart;  // the last heartbeat before the stall
    int depth;
    void* pcs[kFrames];
};
Sample g_samples[kSamples];
std::atomic<int> g_sampleCount{0};
std::atomic<int64_t> g_stallStartForSignal{0};

void onSampleSignal(int)
{
    const int i = g_sampleCount.load();
    if (i >= kSamples)
        return;
    Sample& s = g_samples[i];
    s.stallStart = g_stallStartForSignal.load();
    s.depth = backtrace(s.pcs, kFrames);
    g_sampleCount.store(i + 1);
}

QString symbolOf(void* pc, QString* library)
{
    Dl_info info{};
    if (!dladdr(pc, &info))
        return QStringLiteral("?");
    if (library)
        *library = QString::fromLocal8Bit(info.dli_fname).section('/', -1);
    if (!info.dli_sname)
        return QStringLiteral("?");
    int status = 0;
    char* d = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    QString name = QString::fromLocal8Bit(status == 0 && d ? d : info.dli_sname);
    free(d);
    // Without argument lists: shorter and enough to find the code.
    const int paren = name.indexOf('(');
    return paren > 0 ? name.left(paren) : name;
}

bool isOwnLibrary(const QString& lib)
{
    return lib.startsWith("libTavrin") || lib.startsWith("libvistrel") || lib.startsWith("libostrakam") ||
           lib.startsWith("libplavet") || lib.startsWith("libpropertybrowser");
}

// Where a sample stood: the innermost frame of the program's own libraries, and
// the innermost frame overall. With E2E16_DEEP=N, the N innermost frames of the
// program's own (outermost first) before the innermost frame overall.
QString whereOf(const Sample& s)
{
    static const int deep = std::max(1, envInt("E2E16_DEEP", 1));
    QString innermost;
    QStringList own;
    for (int i = 2; i < s.depth; ++i) {  // 0-1: the signal handler
        QString lib;
        const QString sym = symbolOf(s.pcs[i], &lib);
        if (innermost.isEmpty())
            innermost = sym + " [" + lib + "]";
        if (isOwnLibrary(lib) && (own.isEmpty() || own.front() != sym)) {
            own.prepend(sym);
            if (own.size() >= deep)
                break;
        }
    }
    return own.isEmpty() ? innermost : own.join("  <  ") + "  <  " + innermost;
}

// ---- the probe

struct PaneCounts {
    QPointer<CVideoForm> pane;
    uint64_t skipped0 = 0;  // frames the pane had passed over when the window began
    QPointer<QWidget> surface;  // the widget that paints the frames
    std::atomic<uint64_t> rendered{0};
    uint64_t paints = 0;
};

struct Stall {
    int64_t startNs;
    double ms;
    QString phase;
    double cpuMs;  // the GUI thread's own CPU time in it: the rest it waited to run or blocked
};

class Probe : public QObject {
public:
    Probe()
    {
        m_t0 = nowNs();
        m_readers = envInt("E2E16_READERS", 16);
        m_warmupMs = envInt("E2E16_WARMUP_MS", 2000);
        m_measureMs = envInt("E2E16_MEASURE_MS", 20000);
        m_out = QString::fromLocal8Bit(qgetenv("E2E16_OUT"));
        m_closeMs = envInt("E2E16_CLOSE_MS", 0);
        if (envInt("E2E16_POOL_AS_BEFORE", 0) == 1)
            framepool::streamOpened();
        m_rssStartMiB = benchsupport::statusMiB("VmRSS:");
        m_gui = pthread_self();
        struct sigaction sa {};
        sa.sa_handler = &onSampleSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPROF, &sa, nullptr);
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder before any signal needs it

        m_lastBeat = nowNs();
        m_lastBeatCpu = threadCpuNs();
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(5);
        connect(&m_beat, &QTimer::timeout, this, [this] { beat(); });
        m_beat.start();
        m_step.setInterval(50);
        connect(&m_step, &QTimer::timeout, this, [this] { step(); });
        m_step.start();
        qApp->installEventFilter(this);
        m_watchdog = std::thread([this] { watch(); });
    }

    ~Probe() override
    {
        m_stop = true;
        if (m_watchdog.joinable())
            m_watchdog.join();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (!m_windowPaintedNs && watched->isWidgetType() && watched->inherits("MainWindow"))
                m_windowPaintedNs = nowNs();
            auto it = m_bySurface.find(watched);
            if (it != m_bySurface.end())
                ++it->second->paints;
        }
        return false;
    }

private:
    enum Phase { Starting, Connecting, WarmingUp, Measuring, Done };

    static const char* phaseName(Phase p)
    {
        switch (p) {
        case Starting: return "start";
        case Connecting: return "connect";
        case WarmingUp: return "warm-up";
        case Measuring: return "live";
        default: return "done";
        }
    }

    void beat()
    {
        const int64_t now = nowNs();
        const int64_t cpu = threadCpuNs();
        const double gapMs = (now - m_lastBeat.load()) / 1e6 - 5.0;
        if (gapMs > 20.0)
            m_stalls.push_back({m_lastBeat.load(), gapMs, phaseName(m_phase), (cpu - m_lastBeatCpu) / 1e6});
        m_lastBeatCpu = cpu;
        if (m_phase == Measuring)
            m_liveGaps.push_back(std::max(0.0, gapMs));
        m_lastBeat.store(now);
    }

    // Samples the GUI thread's stack every 10 ms while it is 40 ms late.
    void watch()
    {
        int64_t lastSample = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int64_t now = nowNs();
            const int64_t beat = m_lastBeat.load();
            if (now - beat > 40000000 && now - lastSample > 10000000) {
                g_stallStartForSignal.store(beat);
                pthread_kill(m_gui, SIGPROF);
                lastSample = now;
            }
        }
    }

    // Looked up once: a search of the widget tree costs the GUI thread more the
    // more pages there are.
    QAbstractButton* connectAllButton()
    {
        if (!m_connectAll)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("btnConnectAll")))
                    m_connectAll = b;
        return m_connectAll;
    }

    // Panes bound to a device, with their display thread and painting widget.
    void collectPanes()
    {
        if (!m_grid)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* area = w->findChild<CVideoManagerForm*>())
                    m_grid = area->ui()->videoGridForm;
        if (!m_grid)
            return;
        for (int p = 0; p < 16; ++p) {
            CVideoForm* pane = m_grid->pane(p);
            if (!pane || pane->isFree() || !pane->displayForm() || m_panes.count(pane))
                continue;
            CQtDisplayWndEx* window = pane->displayForm()->displayWindow();
            auto counts = std::make_shared<PaneCounts>();
            counts->pane = pane;
            for (QWidget* child : window->findChildren<QWidget*>())
                if (child->inherits("DisplayWidget"))
                    counts->surface = child;
            PaneCounts* raw = counts.get();
            connect(&window->impl()->displayThread(), &DisplayThread::signalNewFrameDisplayed, this,
                    [raw] { ++raw->rendered; }, Qt::DirectConnection);
            if (counts->surface)
                m_bySurface[counts->surface.data()] = counts;
            m_panes[pane] = counts;
        }
    }

    void countDeviceFrames()
    {
        for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap()) {
            if (!d || m_received.count(d.get()))
                continue;
            auto counter = std::make_shared<std::array<std::atomic<uint64_t>, 2>>();
            (*counter)[0] = 0;
            (*counter)[1] = 0;
            m_received[d.get()] = counter;
            connect(d.get(), &CRvDevice::newFrame, this,
                    [counter](CQtHybridFramePtr, bool due) {
                        ++(*counter)[0];
                        if (due)
                            ++(*counter)[1];
                    },
                    Qt::DirectConnection);
        }
    }

    int livePanes() const
    {
        int n = 0;
        for (const auto& p : m_panes)
            if (p.second->rendered > 0 && p.second->paints > 0)
                ++n;
        return n;
    }

    void step()
    {
        const int64_t now = nowNs();
        if (now - m_t0 > int64_t(300) * 1000000000) {
            finish(QStringLiteral("timed out in phase ") + phaseName(m_phase));
            return;
        }
        switch (m_phase) {
        case Starting: {
            QAbstractButton* button = connectAllButton();
            if (!m_windowPaintedNs) {
                // Painted before the probe came: the window is up all the same.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("MainWindow") && w->isVisible())
                        m_windowPaintedNs = now;
            }
            // "Connect all" opens the readers that are free: their access is read first.
            if (!m_windowPaintedNs || !button || !button->isEnabled() ||
                CDeviceManager::instance()->getAccessibleDeviceCount() < m_readers)
                return;
            countDeviceFrames();
            m_clickNs = nowNs();
            m_phase = Connecting;
            button->click();
            return;
        }
        case Connecting:
            collectPanes();
            if (int(m_panes.size()) >= m_readers && livePanes() >= m_readers) {
                m_liveNs = now;
                m_phase = WarmingUp;
            }
            return;
        case WarmingUp:
            if (now - m_liveNs < int64_t(m_warmupMs) * 1000000)
                return;
            startWindow();
            m_phase = Measuring;
            return;
        case Measuring:
            if (now - m_windowNs < int64_t(m_measureMs) * 1000000)
                return;
            finish(QString());
            return;
        default:
            return;
        }
    }

    void startWindow()
    {
        m_windowNs = nowNs();
        m_cpu0 = benchsupport::processCpuNs();
        m_guiCpu0 = threadCpuNs();
        m_threads0 = threadCpu();
        for (auto& p : m_panes) {
            p.second->paints = 0;
            p.second->rendered = 0;
            p.second->skipped0 = p.second->pane ? p.second->pane->displaySkipped() : 0;
        }
        for (auto& r : m_received) {
            (*r.second)[0] = 0;
            (*r.second)[1] = 0;
        }
        m_liveGaps.clear();
    }

    void finish(const QString& error)
    {
        m_phase = Done;
        m_beat.stop();
        m_step.stop();
        m_stop = true;
        if (m_watchdog.joinable())
            m_watchdog.join();
        const double seconds = (nowNs() - m_windowNs) / 1e9;
        QJsonObject o;
        if (!error.isEmpty())
            o["error"] = error;
        o["readers"] = m_readers;
        o["window_painted_ms"] = m_windowPaintedNs ? (m_windowPaintedNs - m_t0) / 1e6 : -1.0;
        o["connect_to_live_ms"] = m_liveNs ? (m_liveNs - m_clickNs) / 1e6 : -1.0;
        o["seconds"] = seconds;
        QJsonArray panes;
        double shownSum = 0, shownMin = 1e9, renderedSum = 0, skippedSum = 0;
        for (const auto& p : m_panes) {
            if (p.second->pane)
                skippedSum += double(p.second->pane->displaySkipped() - p.second->skipped0) / seconds;
            const double shown = double(std::min<uint64_t>(p.second->paints, p.second->rendered)) / seconds;
            panes.append(shown);
            shownSum += shown;
            shownMin = std::min(shownMin, shown);
            renderedSum += double(p.second->rendered) / seconds;
        }
        const int paneCount = std::max<int>(1, int(m_panes.size()));
        o["panes"] = panes;
        o["shown_fps"] = shownSum / paneCount;
        o["shown_min_fps"] = m_panes.empty() ? 0.0 : shownMin;
        o["rendered_fps"] = renderedSum / paneCount;
        o["skipped_fps"] = skippedSum / paneCount;
        uint64_t frames = 0, due = 0;
        for (const auto& r : m_received) {
            frames += (*r.second)[0];
            due += (*r.second)[1];
        }
        const int readerCount = std::max<int>(1, int(m_received.size()));
        o["stream_fps"] = double(frames) / seconds / readerCount;
        o["due_fps"] = double(due) / seconds / readerCount;
        const double cpuMs = (benchsupport::processCpuNs() - m_cpu0) / 1e6;
        o["cpu_ms_per_frame"] = frames ? cpuMs / double(frames) : -1.0;
        o["cpu_cores"] = cpuMs / 1000.0 / seconds;
        o["gui_cpu_share"] = (threadCpuNs() - m_guiCpu0) / 1e9 / seconds;
        // The window's own cost (the GUI thread and the display threads that turn
        // frames into pictures) per shown frame, apart from the readers' and the
        // device layer's (every other thread) per delivered frame.
        double shownFrames = 0;
        for (const auto& p : m_panes)
            shownFrames += double(std::min<uint64_t>(p.second->paints, p.second->rendered));
        const int gui = int(getpid());
        double guiMs = 0, displayMs = 0, allMs = 0;
        QJsonObject byName;
        for (const auto& t : threadCpu()) {
            auto before = m_threads0.find(t.first);
            const double ms = (t.second.ns - (before != m_threads0.end() ? before->second.ns : 0)) / 1e6;
            allMs += ms;
            if (t.first == gui)
                guiMs += ms;
            else if (t.second.name.startsWith(QLatin1String("DisplayThread")))
                displayMs += ms;
            const QString key = t.first == gui ? QStringLiteral("(GUI)") : t.second.name;
            byName[key] = byName.value(key).toDouble() + ms;
        }
        o["threads_cpu_ms"] = byName;
        o["shown_frames"] = shownFrames;
        o["gui_ms_per_shown"] = shownFrames > 0 ? guiMs / shownFrames : -1.0;
        o["display_ms_per_shown"] = shownFrames > 0 ? displayMs / shownFrames : -1.0;
        o["window_ms_per_shown"] = shownFrames > 0 ? (guiMs + displayMs) / shownFrames : -1.0;
        o["others_ms_per_frame"] = frames ? (allMs - guiMs - displayMs) / double(frames) : -1.0;
        std::vector<double> gaps = m_liveGaps;
        std::sort(gaps.begin(), gaps.end());
        o["stall_max_ms"] = gaps.empty() ? -1.0 : gaps.back();
        o["stall_p99_ms"] = gaps.empty() ? -1.0 : gaps[size_t(double(gaps.size() - 1) * 0.99)];
        o["peak_mib"] = benchsupport::statusMiB("VmHWM:");
        o["rss_mib"] = benchsupport::statusMiB("VmRSS:");
        // Of it, frame buffers the pool keeps for reuse at the end.
        o["pool_cached_mib"] = double(CMemoryPool::instance().cachedBytes()) / (1024.0 * 1024.0);
        // The longest stalls of each phase with where the GUI thread stood.
        std::map<int64_t, std::map<QString, int>> where;
        const int n = std::min(g_sampleCount.load(), kSamples);
        for (int i = 0; i < n; ++i)
            ++where[g_samples[i].stallStart][whereOf(g_samples[i])];
        std::vector<Stall> stalls = m_stalls;
        std::sort(stalls.begin(), stalls.end(), [](const Stall& a, const Stall& b) { return a.ms > b.ms; });
        QJsonArray top;
        std::map<QString, int> perPhase;
        for (const Stall& s : stalls) {
            if (perPhase[s.phase]++ >= 6)
                continue;
            QJsonObject j;
            j["phase"] = s.phase;
            j["ms"] = s.ms;
            j["cpu_ms"] = s.cpuMs;
            j["at_ms"] = (s.startNs - m_t0) / 1e6;
            QJsonArray w;
            auto it = where.find(s.startNs);
            if (it != where.end()) {
                std::vector<std::pair<int, QString>> sorted;
                for (const auto& e : it->second)
                    sorted.push_back({e.second, e.first});
                std::sort(sorted.rbegin(), sorted.rend());
                const size_t shown = envInt("E2E16_DEEP", 1) > 1 ? 8 : 3;
                for (size_t k = 0; k < sorted.size() && k < shown; ++k)
                    w.append(QString::number(sorted[k].first) + "x " + sorted[k].second);
            }
            j["where"] = w;
            top.append(j);
        }
        o["stalls"] = top;
        // Longest stall per phase.
        QJsonObject longest;
        for (const Stall& s : stalls)
            if (!longest.contains(s.phase))
                longest[s.phase] = s.ms;
        o["longest_by_phase"] = longest;
        if (m_closeMs > 0) {
            // The readers closed as "Disconnect all" does; what the process keeps after.
            o["rss_start_mib"] = m_rssStartMiB;
            o["rss_live_mib"] = benchsupport::statusMiB("VmRSS:");
            o["pool_live_mib"] = double(CMemoryPool::instance().cachedBytes()) / (1024.0 * 1024.0);
            for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap())
                if (d && d->isConnected())
                    d->closeDevice(true);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < m_closeMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            o["rss_closed_mib"] = benchsupport::statusMiB("VmRSS:");
            o["pool_closed_mib"] = double(CMemoryPool::instance().cachedBytes()) / (1024.0 * 1024.0);
            // What of it the allocator holds free (given back by a trim now).
            ::malloc_trim(0);
            o["rss_trimmed_mib"] = benchsupport::statusMiB("VmRSS:");
            o["pool_as_before"] = envInt("E2E16_POOL_AS_BEFORE", 0) == 1;
        }
        QFile f(m_out);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        f.close();
        // The measurement is over; the program's own shut-down is not measured.
        std::_Exit(error.isEmpty() ? 0 : 3);
    }

    QPointer<QAbstractButton> m_connectAll;
    QPointer<CMultiVideoForm> m_grid;
    int64_t m_t0 = 0;
    int m_readers = 16;
    int m_warmupMs = 2000;
    int m_measureMs = 20000;
    int m_closeMs = 0;
    double m_rssStartMiB = 0;
    QString m_out;
    pthread_t m_gui;
    QTimer m_beat;
    QTimer m_step;
    std::atomic<int64_t> m_lastBeat{0};
    int64_t m_lastBeatCpu = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_watchdog;
    Phase m_phase = Starting;
    int64_t m_windowPaintedNs = 0;
    int64_t m_clickNs = 0;
    int64_t m_liveNs = 0;
    int64_t m_windowNs = 0;
    int64_t m_cpu0 = 0;
    int64_t m_guiCpu0 = 0;
    std::map<int, ThreadCpu> m_threads0;
    std::vector<double> m_liveGaps;
    std::vector<Stall> m_stalls;
    std::map<CVideoForm*, std::shared_ptr<PaneCounts>> m_panes;
    std::map<QObject*, std::shared_ptr<PaneCounts>> m_bySurface;
    std::map<CRvDevice*, std::shared_ptr<std::array<std::atomic<uint64_t>, 2>>> m_received;
};

void startProbe()
{
    if (qEnvironmentVariableIsEmpty("E2E16_OUT"))
        return;
    // Made once the event loop runs: the program's own start-up comes first.
    QTimer::singleShot(0, qApp, [] { new Probe; });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
