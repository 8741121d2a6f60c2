// The settings area's answer to a reader's connection: from message 2 through the
// observer queue until the reader's nine pages exist, for 1 and for 16 connected
// simulated readers at once, offscreen. Goal: under 100 ms per reader.
#include "../../tests/common/SimReaders.h"

#include "UnitCentralWidget/CentralWidget.h"

#include "LogicProcessor/RvMessage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
struct Rig {
    testsupport::SimReaders sims;
    std::unique_ptr<CCentralWidget> area;
    QVector<CRvDevicePtr> devices;

    explicit Rig(int readers)
    {
        for (int i = 0; i < readers; ++i) {
            const QString ip = QStringLiteral("127.0.64.%1").arg(i + 1);
            const QString key =
                sims.addGigE(QStringLiteral("BSA%1").arg(i, 3, 10, QChar('0')).toLatin1().constData(), ip.toLatin1().constData(),
                             i % 2 ? "SimReader-G1.json" : "SimReader-G3.json");
            if (CRvDevicePtr d = sims.connect(key))
                devices << d;
        }
        area.reset(new CCentralWidget);
        area->resize(420, 700);
        area->show();
    }
    ~Rig() { area.reset(); }

    // Message 2 of every reader through the observer; returns once all pages exist.
    void connectAll()
    {
        for (const CRvDevicePtr& d : devices)
            area->update(CRvMessagePtr(new CRvMessage(EN_MSG_CONNECTED, d)));
        for (;;) {
            QCoreApplication::processEvents();
            bool done = true;
            for (const CRvDevicePtr& d : devices)
                done = done && area->pageCount(d) == 9;
            if (done)
                return;
        }
    }
    void removeAll()
    {
        for (const CRvDevicePtr& d : devices)
            area->OnUpdateReceive(CRvMessagePtr(new CRvMessage(EN_MSG_DISCONNECTED, d)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

Rig* g_rig = nullptr;

void BM_ConnectUntilPages(benchmark::State& state)
{
    g_rig->connectAll(); // warm-up
    g_rig->removeAll();
    for (auto _ : state) {
        g_rig->connectAll();
        state.PauseTiming();
        g_rig->removeAll();
        state.ResumeTiming();
    }
    state.counters["readers"] = g_rig->devices.size();
}

double msPerReader(Rig& rig, int rounds)
{
    rig.connectAll();
    rig.removeAll();
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.connectAll();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        rig.removeAll();
    }
    return total / rounds / rig.devices.size();
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    double figures[2] = {0, 0};
    const int counts[2] = {1, 16};
    for (int i = 0; i < 2; ++i) {
        Rig rig(counts[i]);
        if (rig.devices.size() != counts[i]) {
            std::fprintf(stderr, "only %d of %d simulated readers connected\n", int(rig.devices.size()), counts[i]);
            return 1;
        }
        g_rig = &rig;
        const std::string name = "BM_ConnectUntilPages/readers:" + std::to_string(counts[i]);
        benchmark::RegisterBenchmark(name.c_str(), BM_ConnectUntilPages)->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::ClearRegisteredBenchmarks();
        figures[i] = msPerReader(rig, 3);
        g_rig = nullptr;
    }
    std::printf("\nMessage 2 until the nine pages exist (offscreen, ms per reader)\n");
    std::printf("%-12s %12s %10s %8s\n", "readers", "ms/reader", "goal", "ok");
    for (int i = 0; i < 2; ++i)
        std::printf("%-12d %12.2f %10.0f %8s\n", counts[i], figures[i], 100.0, figures[i] < 100.0 ? "yes" : "NO");
    return 0;
}
