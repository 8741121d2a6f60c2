// The device list with 256 simulated readers: the rebuild after a discovery run
// (updateDeviceList, sort included) and a search keystroke, beside a plain
// QTreeWidget filled and sorted with the same rows.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "Ostrakam/Simulator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace Corvan::GenICam;

namespace {
constexpr int kReaders = 256;

struct NoUsbTool : IUsbAdapterTool {
    int runningCount() override { return 1; }
    bool start() override { return false; }
};

struct Rows {
    QStringList names, keys;
    std::vector<SDeviceSortInfo> infos;
};

void settle();

QMap<QString, CRvDevicePtr> g_map;
Rows g_rows;
std::unique_ptr<CDiscoveryDevicesForm> g_panel;

bool setUp()
{
    auto& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(TAVRIN_PROGRAM_DIR "/Conf/Ostrakam");
    sim.clear();
    for (int i = 0; i < kReaders; ++i) {
        Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        spec.serialNumber = QString("BENCH%1").arg((i * 37) % kReaders, 4, 10, QChar('0')).toStdString();
        spec.ipAddress = QString("127.0.%1.%2").arg(60 + i / 200).arg(1 + i % 200).toStdString();
        spec.macAddress = QString("02:00:00:00:%1:%2").arg(i / 256, 2, 16, QChar('0')).arg(i % 256, 2, 16, QChar('0')).toStdString();
        if (!sim.addCamera(spec))
            return false;
    }
    CDeviceManager::instance()->refreshDevices();
    QElapsedTimer t;
    t.start();
    while (CDeviceManager::instance()->getDeviceCount() != kReaders && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    g_map = CDeviceManager::instance()->getDeviceMap();
    for (const CRvDevicePtr& d : g_map) {
        QString name;
        d->generateDeviceNameByUserID(name);
        g_rows.names << name;
        g_rows.keys << d->getCameraKey();
        g_rows.infos.emplace_back(d->getModelName(), QString::fromLatin1(d->getCamera()->getSerialNumber()),
                                  QString::fromLatin1(d->getCamera()->getMacAddress()), d->getCameraIP());
    }
    return g_map.size() == kReaders;
}

// Baseline: a plain tree filled with the same rows and sorted.
void plainFillAndSort(QTreeWidget& tree)
{
    tree.clear();
    auto* group = new QTreeWidgetItem(&tree);
    group->setText(0, QStringLiteral("GigE"));
    for (int i = 0; i < g_rows.names.size(); ++i) {
        auto* row = new QTreeWidgetItem(group);
        row->setText(1, g_rows.names[i]);
        row->setToolTip(1, g_rows.names[i]);
        row->setData(1, Qt::UserRole, g_rows.keys[i]);
        row->setData(1, Qt::UserRole + 1, g_rows.infos[size_t(i)].text(0));
    }
    tree.expandAll();
    group->sortChildren(1, Qt::AscendingOrder);
}

void BM_PlainTreeFillSort(benchmark::State& state)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        plainFillAndSort(tree);
    }
}

void BM_PanelFirstBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<CDiscoveryDevicesForm>();
        panel->setUsbAdapterTool(std::make_shared<NoUsbTool>());
        state.ResumeTiming();
        panel->updateDeviceList(g_map);
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}

// Between two runs the program's event loop runs; so does the benchmark's.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void BM_PanelRebuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        g_panel->updateDeviceList(g_map);
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    bool longer = false;
    for (auto _ : state) {
        g_panel->searchEdit()->setText(longer ? QStringLiteral("127.0.60.12") : QStringLiteral("127.0.60.1"));
        longer = !longer;
    }
    g_panel->searchEdit()->clear();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double medianMs(const std::function<void()>& work, int runs)
{
    work(); // warm-up
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        settle();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(std::move(ms));
}
} // namespace

BENCHMARK(BM_PlainTreeFillSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir program;
    QDir().mkpath(program.path() + "/Conf");
    QDir::setCurrent(program.path());
    QApplication app(argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "simulated readers not listed\n");
        return 1;
    }
    g_panel = std::make_unique<CDiscoveryDevicesForm>();
    g_panel->setUsbAdapterTool(std::make_shared<NoUsbTool>());
    g_panel->updateDeviceList(g_map);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    QTreeWidget tree;
    tree.setColumnCount(2);
    // Other builds may load the machine: rounds of both, interleaved, and their medians.
    constexpr int kRounds = 9;
    std::vector<double> plains, rebuilds, ratios;
    for (int round = 0; round < kRounds; ++round) {
        plains.push_back(medianMs([&] { plainFillAndSort(tree); }, 11));
        rebuilds.push_back(medianMs([] { g_panel->updateDeviceList(g_map); }, 11));
        ratios.push_back(rebuilds.back() / plains.back());
    }
    const double plain = median(plains);
    const double rebuild = median(rebuilds);
    const double first = medianMs(
        [] {
            CDiscoveryDevicesForm panel;
            panel.setUsbAdapterTool(std::make_shared<NoUsbTool>());
            panel.updateDeviceList(g_map);
        },
        5);
    bool longer = false;
    const double search = medianMs(
        [&] {
            g_panel->searchEdit()->setText(longer ? QStringLiteral("127.0.60.12") : QStringLiteral("127.0.60.1"));
            longer = !longer;
        },
        41);
    std::printf("\n%-44s %10s %10s %8s\n", "work (256 readers, median ms)", "ours", "baseline", "ratio");
    std::printf("%-44s %10.3f %10.3f %8.2f\n", "rebuild + sort vs plain fill + sort", rebuild, plain, median(ratios));
    std::printf("%-44s %10.3f %10.3f %8.2f\n", "first build + sort vs plain fill + sort", first, plain, first / plain);
    std::printf("%-44s %10.3f %10s %8s\n", "search keystroke", search, "-", "-");
    std::printf("(rebuild ratio: median of %d interleaved rounds, from %.2f to %.2f)\n", kRounds,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readAll().constData());
    g_panel.reset();
    Sim::CSimulator::instance().clear();
    return 0;
}
