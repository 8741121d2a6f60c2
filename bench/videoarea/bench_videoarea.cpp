// 16 simulated readers at 1280x1024 streaming into the 16 panes of the video area
// (overlays and crosshair on), with the settings area beside it as in the main
// window (the device list and every reader's pages), at display rate 30 and
// "Disabled"; beside the same newFrame frames shown by a plain QLabel per pane,
// made the way a plain Qt program would: scaled to the label on the frame thread,
// the newest image handed to the GUI thread, which only sets it. Per pane: frames
// shown per second beside the reader's rate and the frames offered but not
// shown; for the GUI thread: the max and p99 delay of a 1 ms heartbeat.
#include "../Args.h"
#include "../InProcess.h"
#include "../Work.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "Utils/Utils.h"

#include "DisplayThread.h"
#include "Ostrakam/Simulator.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Corvan::GenICam;

namespace {

// Times every event the GUI thread delivers, so a stall can be traced to its
// receiver instead of to the scheduler.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Times each delivery while timing is on and passes the event through unchanged. Events
    // delivered from inside a handler pass through here too, so an outer event's time includes the
    // nested ones.
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_timing)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = t.nsecsElapsed() / 1e6;
        // The description string is built only when a new maximum appears, which keeps the probe
        // cheap. The strict comparison keeps the first of equally long events.
        if (ms > m_worstMs) {
            m_worstMs = ms;
            m_worst = QString::fromLatin1(receiver->metaObject()->className()) + " event " +
                      QString::number(int(event->type()));
        }
        return result;
    }
    // Clears the last run's worst event before switching on, so one application object can serve
    // one benchmark after another.
    void startTiming()
    {
        m_worstMs = 0;
        m_worst.clear();
        m_timing = true;
    }
    void stopTiming() { m_timing = false; }
    double worstMs() const { return m_worstMs; }
    QString worst() const { return m_worst; }

private:
    bool m_timing = false;
    double m_worstMs = 0;
    QString m_worst;
};

constexpr int kReaders = 16;
constexpr int kSeconds = 4;

// Atomic because the counting slots run in whichever thread emits the signal, while Rig::measure
// resets and reads the counters on the GUI thread.
struct Counts {
    std::atomic<uint64_t> received{0};  // every newFrame of the device
    std::atomic<uint64_t> offered{0};   // those the throttle passes to display
    std::atomic<uint64_t> shown{0};     // frames the display drew
};

// The rates are means over the readers, except minShownFps, which belongs to the slowest pane. It
// starts far above any real rate so that the first pane's value replaces it.
struct Outcome {
    double cameraFps = 0, shownFps = 0, refusedPerSec = 0, stallMaxMs = 0, stallP99Ms = 0;
    double minShownFps = 1e9;
    double longestEventMs = 0;
    QString longestEvent;
};

// Runs the event loop for about `ms` without sleeping: processEvents returns at once when nothing
// is pending. A handler that is still running at the deadline makes it overshoot, since time is
// checked only between calls.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Heartbeat delays on the GUI thread while `ms` pass.
std::vector<double> heartbeat(int ms)
{
    std::vector<double> late;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The delay is the gap since the previous beat less the 1 ms interval, never below zero.
        // If a handler holds the thread so that beats are 12 ms apart, this stores 11. Measuring
        // from the last actual beat counts a stall once instead of carrying it into later beats.
        late.push_back(std::max(0.0, (now - last) / 1e6 - 1.0));
        last = now;
    });
    timer.start();
    pump(ms);
    timer.stop();
    return late;
}

// Owns the simulated readers and their devices for one benchmark run. The order is construct,
// open, measure, destroy, on the GUI thread, because every one of these steps except open pumps
// events. Index i means the same reader in m_sims, m_devices and m_counts.
class Rig {
public:
    explicit Rig(int displayRate)
    {
        auto& sim = Sim::CSimulator::instance();
        sim.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
        sim.setDefaultCommandDurationMs(0);
        sim.clear();
        // Points the user configuration into this rig's temporary directory, which is removed
        // together with the rig.
        CConfiguration::instance()->userConfigPath = m_dir.path() + "/user.cacfg";
        // Set before the benchmarks build their widgets; open() also gives the rate to each
        // device.
        CConfiguration::instance()->editDisplay()->displayRate = displayRate;
        for (int i = 0; i < kReaders; ++i) {
            Sim::SCameraSpec spec;
            // Key, address and serial number all depend on i, so no two readers share an identity:
            // reader 15 gets key VAREA15 and serial number A2015.
            spec.key = ("VAREA" + std::to_string(i)).c_str();
            spec.description = "SimReader-G3.json";
            spec.ipAddress = ("127.0.33." + std::to_string(10 + i)).c_str();
            spec.gateway = "127.0.0.1";
            spec.interfaceIp = "127.0.0.1";
            spec.serialNumber = ("A" + std::to_string(2000 + i)).c_str();
            m_sims.push_back(sim.addCamera(spec));
        }
        CDeviceManager::instance()->refreshDevices();
        QElapsedTimer t;
        t.start();
        // Polls with the event loop running until all the readers are listed, for at most 10 s. A
        // timeout is not reported here; open() tests each device pointer before using it.
        while (CDeviceManager::instance()->getDeviceCount() < kReaders && t.elapsed() < 10000)
            pump(20);
        // Looked up by key and not by position in the device list, which keeps devices and
        // simulators paired by index.
        for (int i = 0; i < kReaders; ++i)
            m_devices.push_back(CDeviceManager::instance()->getDevice(QString::fromLatin1(m_sims[i]->identity().key.c_str())));
    }
    // Devices are closed while their simulators still exist; only then are the simulators removed
    // and the device list refreshed. The pumps let pending events run before the next rig is
    // built.
    ~Rig()
    {
        for (auto& d : m_devices)
            if (d && d->isConnected())
                d->closeDevice(true);
        pump(100);
        Sim::CSimulator::instance().clear();
        CDeviceManager::instance()->refreshDevices();
        pump(200);
    }
    // Opens and configures the readers in turn and stops at the first failure. Readers opened
    // before that stay connected until the destructor closes them. The streams are not started
    // here; the plain label run does that itself.
    bool open(int displayRate)
    {
        for (int i = 0; i < kReaders; ++i) {
            if (!m_devices[i] || !m_devices[i]->openDevice(true))
                return false;
            m_sims[i]->setImageSize(1280, 1024);
            m_sims[i]->setValueFromOtherClient("AcquisitionFrameRate", "30");
            m_devices[i]->setDisplayRate(displayRate);
            Counts* c = &m_counts[i];
            // A direct connection counts in the emitting thread. A queued one would add an event
            // per frame to the GUI thread whose stalls are being measured.
            QObject::connect(m_devices[i].get(), &CRvDevice::newFrame, m_devices[i].get(),
                             [c](CQtHybridFramePtr, bool display) {
                                 ++c->received;
                                 if (display)
                                     ++c->offered;
                             },
                             Qt::DirectConnection);
        }
        return true;
    }
    // Lets the streams settle, zeroes the counters, then runs the event loop inside heartbeat(),
    // so frames are shown and delays are sampled over the same four seconds.
    Outcome measure()
    {
        pump(500);  // warm-up
        for (auto& c : m_counts)
            c.received = c.offered = c.shown = 0;
        // Valid only because main creates a TimedApplication as the one application object.
        auto* app = static_cast<TimedApplication*>(qApp);
        app->startTiming();
        const std::vector<double> late = heartbeat(kSeconds * 1000);
        app->stopTiming();
        Outcome o;
        o.longestEventMs = app->worstMs();
        o.longestEvent = app->worst();
        for (auto& c : m_counts) {
            // Counts become rates over the nominal duration: 120 frames in 4 s add 30 to the sum,
            // which is divided by the number of readers below.
            o.cameraFps += double(c.received) / kSeconds;
            o.shownFps += double(c.shown) / kSeconds;
            o.minShownFps = std::min(o.minShownFps, double(c.shown) / kSeconds);
            // A frame offered before the reset may be drawn after it, so shown can exceed offered.
            // The counters are unsigned and the difference would wrap, so that case counts as 0.
            o.refusedPerSec += double(c.offered > c.shown ? c.offered - c.shown : 0) / kSeconds;
        }
        o.cameraFps /= kReaders;
        o.shownFps /= kReaders;
        o.refusedPerSec /= kReaders;
        std::vector<double> sorted = late;
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.empty()) {
            o.stallMaxMs = sorted.back();
            // The index is rounded down: with 4000 beats, 3999 * 0.99 gives element 3959 of the
            // sorted delays.
            o.stallP99Ms = sorted[size_t(double(sorted.size() - 1) * 0.99)];
        }
        return o;
    }
    std::vector<CRvDevicePtr>& devices() { return m_devices; }
    Counts& counts(int i) { return m_counts[i]; }

private:
    QTemporaryDir m_dir;
    std::vector<Sim::CSimulatedCameraPtr> m_sims;
    std::vector<CRvDevicePtr> m_devices;
    // A fixed array, because the connected slots keep pointers to its elements.
    Counts m_counts[kReaders];
};

std::map<std::pair<bool, int>, Outcome> g_results;  // (ours, rate) -> outcome

void report(benchmark::State& state, const Outcome& o)
{
    state.counters["camera_fps"] = o.cameraFps;
    state.counters["shown_fps"] = o.shownFps;
    state.counters["min_pane_fps"] = o.minShownFps;
    state.counters["refused_per_s"] = o.refusedPerSec;
    state.counters["stall_max_ms"] = o.stallMaxMs;
    state.counters["stall_p99_ms"] = o.stallP99Ms;
    state.counters["longest_event_ms"] = o.longestEventMs;
    state.SetLabel(o.longestEvent.toStdString());
}

// arg: display rate (30, or 0 for "Disabled")
void BM_VideoArea(benchmark::State& state)
{
    const int rate = int(state.range(0));
    // Declared before the window and so destroyed after it: the panes go first, then the rig
    // closes the readers, and the counters outlast the panes' connections.
    Rig rig(rate);
    CApplicationState::instance()->setWorkModel(0);
    // As in the main window: the settings area (device list, pages per reader) beside the video area.
    QWidget window;
    window.resize(2000, 1000);
    auto* row = new QHBoxLayout(&window);
    auto* settings = new CCentralWidget(&window);
    // Leaves the video area roughly 1600 pixels, the width of the window in the plain label run.
    settings->setFixedWidth(400);
    auto* areaWidget = new CVideoManagerForm(&window);
    row->addWidget(settings);
    row->addWidget(areaWidget);
    CVideoManagerForm& area = *areaWidget;
    window.show();
    area.crosshairAction()->setChecked(true);
    // Called directly because setChecked does not emit triggered.
    area.onActionDisplayCrosshair();
    // Picks the 16-pane layout by sending the signal the button emits when its menu entry is
    // chosen.
    for (QAction* a : area.layoutMenu()->actions())
        if (a->text() == "16")
            emit area.ui()->btn_One->triggered(a);
    if (!rig.open(rate)) {
        state.SkipWithError("open failed");
        // The empty outcome has a camera rate of 0, which main's check for frames then sees.
        g_results[{true, rate}] = Outcome();
        return;
    }
    // Gives the panes time to take their readers; the search below runs once and does not retry.
    pump(1000);
    CMultiVideoForm* grid = area.ui()->videoGridForm;
    for (int i = 0; i < kReaders; ++i) {
        // Which pane shows which reader is not assumed, so every pane is asked. A reader found in
        // none keeps a shown count of 0 and pulls the minimum pane rate to 0.
        for (int p = 0; p < 16; ++p) {
            CVideoForm* pane = grid->pane(p);
            if (pane->isShowingDevice(rig.devices()[i])) {
                Counts* c = &rig.counts(i);
                // Counts at the display thread's own signal, without a detour through the GUI
                // event loop. The pane is the context object, so the connection ends with it.
                QObject::connect(&pane->displayForm()->displayWindow()->impl()->displayThread(),
                                 &DisplayThread::signalNewFrameDisplayed, pane, [c] { ++c->shown; },
                                 Qt::DirectConnection);
            }
        }
    }
    Outcome o;
    for (auto _ : state)
        o = rig.measure();
    g_results[{true, rate}] = o;
    report(state, o);
}

void BM_PlainLabels(benchmark::State& state)
{
    const int rate = int(state.range(0));
    Rig rig(rate);
    QWidget window;
    window.resize(1600, 1000);
    auto* layout = new QGridLayout(&window);
    std::vector<QLabel*> labels;
    for (int i = 0; i < kReaders; ++i) {
        auto* l = new QLabel(&window);
        // An explicit minimum overrides the one QLabel derives from its pixmap, so a shown image
        // cannot force its grid cell to grow.
        l->setMinimumSize(16, 16);
        layout->addWidget(l, i / 4, i % 4);
        labels.push_back(l);
    }
    window.show();
    if (!rig.open(rate)) {
        state.SkipWithError("open failed");
        g_results[{false, rate}] = Outcome();
        return;
    }
    // Scaled on the frame thread; only the newest image waits for the GUI.
    struct Handoff {
        QMutex lock;
        QImage latest;
        bool posted = false;
        QSize size;
    };
    // Held by pointer so that each address stays valid as the vector grows; the slots keep raw
    // pointers.
    std::vector<std::unique_ptr<Handoff>> handoffs;
    for (int i = 0; i < kReaders; ++i) {
        QLabel* l = labels[i];
        Counts* c = &rig.counts(i);
        handoffs.push_back(std::make_unique<Handoff>());
        Handoff* h = handoffs.back().get();
        // Copied once the window is shown, so the frame thread never touches the widget. A later
        // resize would not be followed.
        h->size = l->size();
        QObject::connect(rig.devices()[i].get(), &CRvDevice::newFrame, rig.devices()[i].get(),
                         [l, c, h](CQtHybridFramePtr frame, bool display) {
                             if (!display)
                                 return;
                             // Scaled before the lock is taken, so the GUI thread never waits for
                             // the scaling.
                             QImage image = frameToImage(frame).scaled(h->size, Qt::KeepAspectRatio);
                             QMutexLocker lock(&h->lock);
                             h->latest = std::move(image);
                             // A call already waiting will pick up the image just stored. If three
                             // frames arrive while the GUI is busy, one call runs and shows the
                             // third; the other two count as refused.
                             if (h->posted)
                                 return;
                             h->posted = true;
                             QMetaObject::invokeMethod(l, [l, c, h] {
                                 QImage shown;
                                 {
                                     // Taking the image and clearing posted must share one lock.
                                     // If posted were cleared later, a frame arriving in between
                                     // would be stored with no call left to show it.
                                     QMutexLocker lock(&h->lock);
                                     shown.swap(h->latest);
                                     h->posted = false;
                                 }
                                 // QPixmap belongs to the GUI thread, and the conversion runs
                                 // after the lock is released so that the frame thread is not held
                                 // up.
                                 l->setPixmap(QPixmap::fromImage(shown));
                                 ++c->shown;
                             });
                         },
                         Qt::DirectConnection);
        // Started only after the slot is connected, so the first frame already finds its
        // hand-over.
        rig.devices()[i]->startStream();
    }
    Outcome o;
    for (auto _ : state)
        o = rig.measure();
    // On return the hand-overs are destroyed first, then the window with its labels, then the rig.
    // A call still queued for a label is dropped with that label, before the rig's destructor
    // pumps events.
    for (auto& d : rig.devices())
        d->stopStream();  // no frame reaches the hand-overs once they go
    g_results[{false, rate}] = o;
    report(state, o);
}

// One iteration is one complete measurement. The time reported is therefore about 4.5 s of warm-up
// and sampling by design; the results are in the counters.
BENCHMARK(BM_PlainLabels)->Arg(30)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoArea)->Arg(30)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "16 simulated readers in the 16 video panes against plain QLabels fed the same frames:\nframes shown, slowest pane, GUI stalls.");
    args.finish(argc, argv);
    // Must precede the application object, which chooses its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchsupport::writeInScratch();
    installAcceptedDriverVersionQuery();
    QTemporaryDir program;
    // Files written to relative paths during the run land in a directory that is removed at exit.
    QDir::setCurrent(program.path());
    benchmark::RunSpecifiedBenchmarks();
    // Each side that ran was sent frames and, at display rate 30, showed some ("Disabled" shows none).
    for (const auto& [side, o] : g_results) {
        benchsupport::requireWork(o.cameraFps > 0, side.first ? "the readers sent the video panes no frames"
                                                               : "the readers sent the plain labels no frames");
        // The shown rate is required only for a nonzero display rate.
        benchsupport::requireWork(o.shownFps > 0 || !side.second,
                                  side.first ? "the video panes showed no frames" : "the plain labels showed no frames");
    }
    std::printf("\n%-10s %-9s %10s %10s %12s %12s %12s %12s\n", "rate", "side", "camera fps", "shown fps",
                "min pane fps", "refused/s", "stall max ms", "stall p99 ms");
    // Comes after the checks because indexing g_results inserts an empty outcome for a side that
    // did not run, and its zero camera rate would fail them.
    for (int rate : {30, 0}) {
        for (bool ours : {true, false}) {
            const Outcome& o = g_results[{ours, rate}];
            std::printf("%-10s %-9s %10.1f %10.1f %12.1f %12.1f %12.2f %12.2f\n", rate ? "30" : "Disabled",
                        ours ? "ours" : "baseline", o.cameraFps, o.shownFps, o.minShownFps, o.refusedPerSec,
                        o.stallMaxMs, o.stallP99Ms);
        }
        const Outcome& a = g_results[{true, rate}];
        const Outcome& b = g_results[{false, rate}];
        // Ratios are ours over baseline: above 1 is better for shown fps, below 1 for the stalls.
        // A zero baseline, as for shown fps at "Disabled", prints 0 instead of dividing.
        std::printf("%-10s %-9s %10s %10.2f %12s %12s %12.2f %12.2f\n", "", "ratio", "",
                    b.shownFps > 0 ? a.shownFps / b.shownFps : 0.0, "", "", b.stallMaxMs > 0 ? a.stallMaxMs / b.stallMaxMs : 0.0,
                    b.stallP99Ms > 0 ? a.stallP99Ms / b.stallP99Ms : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
