// The settings area's answer to a reader's connection: from message 2 through the
// observer queue until the reader's nine pages exist, for 1 and for 16 connected
// simulated readers at once, offscreen. Goal: under 100 ms per reader.
#include "../Args.h"
#include "../InProcess.h"
#include "../Work.h"
#include "../../tests/common/SimReaders.h"

#include "UnitCentralWidget/CentralWidget.h"

#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
// Measures how long the settings area takes to build the pages of newly connected readers, one
// alone or 16 together. A single Rig holds the simulated readers, their device handles and the
// area, and is reused by both the library's benchmark and the separate timing that main prints
// against the goal. Each round is connectAll, which is timed, then removeAll, which is not. The
// removal is essential: pages left in place would satisfy the next connectAll at once.
struct Rig {
    testsupport::SimReaders sims;
    std::unique_ptr<CCentralWidget> area;
    QVector<CRvDevicePtr> devices;

    explicit Rig(int readers)
    {
        for (int i = 0; i < readers; ++i) {
            const QString ip = QStringLiteral("127.0.64.%1").arg(i + 1);
            // Reader 0 is named BSA000 and uses the G3 file, reader 1 is BSA001 with G1, and so on
            // in turn.
            const QString key =
                sims.addGigE(QStringLiteral("BSA%1").arg(i, 3, 10, QChar('0')).toLatin1().constData(), ip.toLatin1().constData(),
                             i % 2 ? "SimReader-G1.json" : "SimReader-G3.json");
            // A reader that fails to connect is skipped, so devices can end up shorter than
            // requested.
            if (CRvDevicePtr d = sims.connect(key))
                devices << d;
        }
        area.reset(new CCentralWidget);
        area->resize(420, 700);
        area->show();
    }
    // Destroys the area while the devices and simulated readers still exist; by member order
    // alone, devices would go first.
    ~Rig() { area.reset(); }

    // Message 2 of the first n readers through the observer; returns once all their pages exist.
    void connectAll(int n)
    {
        for (int i = 0; i < n; ++i)
            area->update(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, devices[i])));
        // Ends only when each of the n readers has exactly nine pages; there is no time limit.
        for (;;) {
            QCoreApplication::processEvents();
            bool done = true;
            for (int i = 0; i < n; ++i)
                done = done && area->pageCount(devices[i]) == 9;
            if (done)
                return;
        }
    }
    void removeAll()
    {
        for (const CRvDevicePtr& d : devices)
            area->OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_DISCONNECTED, d)));
        // processEvents() does not carry out deleteLater() requests by itself, so they are sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// Lets the benchmark function, which receives only its State, reach the Rig owned by main.
Rig* g_rig = nullptr;

void BM_ConnectUntilPages(benchmark::State& state)
{
    const int n = int(state.range(0));
    g_rig->connectAll(n); // warm-up
    g_rig->removeAll();
    for (auto _ : state) {
        g_rig->connectAll(n);
        state.PauseTiming();
        g_rig->removeAll();
        state.ResumeTiming();
    }
    // Rate and inversion together give seconds per reader: 16 readers over 5 iterations in 4 s are
    // 20 per second, inverted 0.05 s.
    state.counters["s/reader"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConnectUntilPages)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Mean wall time after one untimed round: 3 rounds totalling 2400 ms with 16 readers give 50 ms
// each.
double msPerReader(Rig& rig, int n, int rounds)
{
    rig.connectAll(n);
    rig.removeAll();
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.connectAll(n);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        rig.removeAll();
    }
    return total / rounds / n;
}
} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "A reader's connection until its nine settings pages exist, 1 and 16 readers.");
    args.finish(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    const int counts[2] = {1, 16};
    Rig rig(16);
    // connectAll(16) indexes devices without a bounds check, so all 16 must be there.
    if (rig.devices.size() != 16) {
        std::fprintf(stderr, "only %d of 16 simulated readers connected\n", int(rig.devices.size()));
        return 1;
    }
    g_rig = &rig;
    // Each timed connection starts with no pages: pages left by the last would make it time nothing.
    rig.connectAll(16);
    rig.removeAll();
    bool cleared = true;
    for (const CRvDevicePtr& d : rig.devices)
        cleared = cleared && rig.area->pageCount(d) == 0;
    benchsupport::requireWork(cleared, "the readers' pages stayed after their removal: a connection would build none");
    benchmark::RunSpecifiedBenchmarks();
    double figures[2];
    for (int i = 0; i < 2; ++i)
        figures[i] = msPerReader(rig, counts[i], 3);
    g_rig = nullptr;
    std::printf("\nMessage 2 until the nine pages exist (offscreen, ms per reader)\n");
    std::printf("%-12s %12s %10s %8s\n", "readers", "ms/reader", "goal", "ok");
    for (int i = 0; i < 2; ++i)
        std::printf("%-12d %12.2f %10.0f %8s\n", counts[i], figures[i], 100.0, figures[i] < 100.0 ? "yes" : "NO");
    return 0;
}
