// The device list with 256 simulated readers: its first build and the rebuild after a
// discovery run (updateDeviceList, sort included) until the list is painted, and a
// search keystroke. Baselines: a plain QTreeWidget of the same size filled and sorted
// with the same rows (first build), and the same tree holding the rows, updated in
// place and sorted (rebuild). Interleaved rounds, medians.
#include "../Args.h"
#include "../InProcess.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/UsbAdapterTool.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "Ostrakam/Simulator.h"

#include "../Interleaved.h"
#include "../Work.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace Corvan::GenICam;

namespace {
constexpr int kReaders = 256;

// Passed to each panel in place of a real adapter tool: it reports one running instance, and its
// start() launches nothing and returns false.
struct NoUsbTool : IUsbAdapterTool {
    int runningCount() override { return 1; }
    bool start() override { return false; }
};

void settle();

// Filled once by setUp and handed to both sides, so the panel and the plain trees get the same
// readers. A QMap is iterated in key order, so the order is the same in every round.
QMap<QString, CRvDevicePtr> g_map;
// A widget must not outlive the application object, so main creates it after QApplication and
// resets it before returning, not leaving it to static destruction.
std::unique_ptr<CDiscoveryDevicesForm> g_panel;

// Registers the simulated readers, starts a discovery and waits for the device manager to list
// them. Returns false if a reader is refused or the count is not reached in time.
bool setUp()
{
    auto& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(TAVRIN_PROGRAM_DIR "/Conf/Ostrakam");
    sim.clear();
    for (int i = 0; i < kReaders; ++i) {
        Sim::SCameraSpec spec;
        spec.description = "SimReader-G3.json";
        // 37 and 256 share no factor, so i * 37 % 256 gives every number from 0 to 255 once, but
        // out of order: i = 1 gives BENCH0037 and i = 7 gives BENCH0003. The readers are thus not
        // added in sorted order.
        spec.serialNumber = QString("BENCH%1").arg((i * 37) % kReaders, 4, 10, QChar('0')).toStdString();
        // The last part runs from 1 to 200 and then the third part goes up by one: i = 199 ends in
        // 200, i = 200 starts again at 1 and i = 255 ends in 56. All addresses differ and none
        // ends in 0 or 255.
        spec.ipAddress = QString("127.0.%1.%2").arg(60 + i / 200).arg(1 + i % 200).toStdString();
        spec.macAddress = QString("02:00:00:00:%1:%2").arg(i / 256, 2, 16, QChar('0')).arg(i % 256, 2, 16, QChar('0')).toStdString();
        if (!sim.addCamera(spec))
            return false;
    }
    CDeviceManager::instance()->refreshDevices();
    QElapsedTimer t;
    t.start();
    // Event processing goes on during the wait so that queued results of the discovery can arrive.
    // The loop gives up after 30 seconds, and the size check below then decides.
    while (CDeviceManager::instance()->getDeviceCount() != kReaders && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    g_map = CDeviceManager::instance()->getDeviceMap();
    return g_map.size() == kReaders;
}

// What a row shows, read from the device as the panel reads it.
struct SRow {
    QString name, key;
    SDeviceSortInfo info;
};
SRow readRow(const CRvDevicePtr& d)
{
    SRow row;
    d->generateDeviceNameByUserID(row.name);
    // The key ties a row to its device: plainFillAndSort stores it in the row and
    // plainUpdateAndSort finds the row by it.
    row.key = d->getCameraKey();
    row.info = SDeviceSortInfo(d->getModelName(), QString::fromLatin1(d->getCamera()->getSerialNumber()),
                               QString::fromLatin1(d->getCamera()->getMacAddress()), d->getCameraIP());
    return row;
}

const QIcon& rowIcon()
{
    // Made on the first call, when the application object exists, and shared by all rows, so the
    // image file is not looked up per row.
    static const QIcon icon(CDiscoveryDevicesForm::statusIconFile(CDiscoveryDevicesForm::IconNormal));
    return icon;
}

// Baseline of the first build: a plain tree filled with the same rows, read from the
// same devices, with a status icon, sorted.
void plainFillAndSort(QTreeWidget& tree)
{
    // Deletes all rows, so an index of row pointers into this tree would dangle. That is why main
    // refills one tree and keeps another for the in-place update.
    tree.clear();
    auto* group = new QTreeWidgetItem(&tree);
    group->setText(0, QStringLiteral("GigE"));
    for (const CRvDevicePtr& d : qAsConst(g_map)) {
        const SRow r = readRow(d);
        auto* row = new QTreeWidgetItem(group);
        row->setIcon(0, rowIcon());
        row->setText(1, r.name);
        row->setToolTip(1, r.name);
        // Column 1 carries two hidden values next to the name: the key under Qt::UserRole and the
        // sort text under the role after it.
        row->setData(1, Qt::UserRole, r.key);
        row->setData(1, Qt::UserRole + 1, r.info.text(0));
    }
    tree.expandAll();
    // Tree items compare the displayed text of the column, here the name, not the values stored
    // under the user roles.
    group->sortChildren(1, Qt::AscendingOrder);
}

// Baseline of the rebuild: the rows already there, found by key, read again from the
// devices, their texts, sort data and icon set again where they changed, then sorted.
void plainUpdateAndSort(QTreeWidget& tree, QHash<QString, QTreeWidgetItem*>& index)
{
    // The group is made by plainFillAndSort, which must have filled this tree before.
    QTreeWidgetItem* group = tree.topLevelItem(0);
    // The index is built on the first call only. Sorting moves the items without creating new
    // ones, so the pointers stay valid until the tree is cleared.
    if (index.isEmpty())
        for (int c = 0; c < group->childCount(); ++c)
            index.insert(group->child(c)->data(1, Qt::UserRole).toString(), group->child(c));
    for (const CRvDevicePtr& d : qAsConst(g_map)) {
        const SRow r = readRow(d);
        QTreeWidgetItem* row = index.value(r.key);
        if (!row)
            continue;
        // Setting a text makes the view update, so unchanged rows cost only the comparison.
        if (row->text(1) != r.name) {
            row->setText(1, r.name);
            row->setToolTip(1, r.name);
        }
        const QString info = r.info.text(0);
        if (row->data(1, Qt::UserRole + 1).toString() != info)
            row->setData(1, Qt::UserRole + 1, info);
        row->setIcon(0, rowIcon());
    }
    group->sortChildren(1, Qt::AscendingOrder);
}

void BM_PlainTreeFillSort(benchmark::State& state)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    for (auto _ : state) {
        state.PauseTiming();
        // Events left from the last pass are handled while the clock is paused. Deleting the
        // previous rows, however, happens inside plainFillAndSort and is timed from the second
        // pass on.
        settle();
        state.ResumeTiming();
        plainFillAndSort(tree);
    }
}

void BM_PanelFirstBuild(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a panel that has never listed anything. Constructing and destroying it
        // are paused out, which leaves only the first updateDeviceList.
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
    // Delivers at once what the handlers above have posted, so the next timed pass does not start
    // with the last one's leftovers.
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
        // Alternates between two texts that differ by one character, because setText with an
        // unchanged text emits no textChanged and would measure nothing.
        g_panel->searchEdit()->setText(longer ? QStringLiteral("127.0.60.12") : QStringLiteral("127.0.60.1"));
        longer = !longer;
    }
    // Empties the search again so that its text does not carry over to later uses of the shared
    // panel.
    g_panel->searchEdit()->clear();
}

// Rows of a list: its items without children.
int listedRows(QTreeWidget* tree)
{
    int rows = 0;
    // Group items are left out because they have children; a group without rows would itself be
    // counted as one.
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NoChildren); *it; ++it)
        ++rows;
    return rows;
}

// Both sides list every reader, and the plain rebuild finds each row, before either is timed.
void requireBothSides()
{
    // At least 256 is enough here, since the panel may hold other items without children; the
    // plain tree below must match exactly.
    benchsupport::requireWork(g_panel && listedRows(g_panel->deviceList()) >= kReaders, "the panel lists no readers");
    QTreeWidget tree;
    tree.setColumnCount(2);
    plainFillAndSort(tree);
    benchsupport::requireWork(listedRows(&tree) == kReaders, "the plain tree lists no readers");
    QHash<QString, QTreeWidgetItem*> index;
    // The index starts empty, so this call builds it from the rows' stored keys. The loop below
    // then confirms that every device's key leads to a row.
    plainUpdateAndSort(tree, index);
    int found = 0;
    for (const CRvDevicePtr& d : qAsConst(g_map))
        found += index.contains(d->getCameraKey()) ? 1 : 0;
    benchsupport::requireWork(found == kReaders, "the plain rebuild finds no rows");
}

double medianMs(const std::function<void()>& work, int runs)
{
    // Not recorded, so first-time costs do not enter the samples. Each later run is preceded by
    // settle(), which is not timed either.
    work(); // warm-up
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        settle();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return benchsupport::middleSample(std::move(ms));
}
} // namespace

BENCHMARK(BM_PlainTreeFillSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRebuild)->Unit(benchmark::kMillisecond);
// Paused time does not count towards the library's minimum run time, so without a fixed count the
// costly construction of panels would be repeated far more often.
BENCHMARK(BM_PanelFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The device list with 256 readers against a plain QTreeWidget with the same rows.");
    args.finish(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir program;
    QDir().mkpath(program.path() + "/Conf");
    // Relative paths now lead into a temporary folder, which QTemporaryDir removes when main
    // returns.
    QDir::setCurrent(program.path());
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    if (!setUp()) {
        std::fprintf(stderr, "simulated readers not listed\n");
        return 1;
    }
    g_panel = std::make_unique<CDiscoveryDevicesForm>();
    g_panel->setUsbAdapterTool(std::make_shared<NoUsbTool>());
    g_panel->updateDeviceList(g_map);
    requireBothSides();

    benchmark::RunSpecifiedBenchmarks();

    // What the user waits for: the list painted, at the panel's size, ours and the plain tree alike.
    const QSize size(366, 700);
    g_panel->resize(size);
    g_panel->show();
    QTreeWidget tree;
    tree.setColumnCount(2);
    // Takes the size of the panel's list, not of the whole panel, so both sides paint the same
    // area.
    tree.resize(g_panel->deviceList()->size());
    tree.show();
    QTreeWidget filled;
    filled.setColumnCount(2);
    filled.resize(g_panel->deviceList()->size());
    filled.show();
    plainFillAndSort(filled);
    QHash<QString, QTreeWidgetItem*> index;
    settle();
    // grab() renders the widget before it returns, so painting falls inside the timed call;
    // pending layout work is processed first.
    auto painted = [](QWidget* w) {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w->grab());
    };
    std::unique_ptr<CDiscoveryDevicesForm> fresh;
    const benchsupport::SRatio first = benchsupport::interleaved(
        [&] {
            // Everything up to the empty, visible panel is prepared before the clock starts, and
            // the panel is destroyed after it stops.
            fresh = std::make_unique<CDiscoveryDevicesForm>();
            fresh->setUsbAdapterTool(std::make_shared<NoUsbTool>());
            fresh->resize(size);
            fresh->show();
            settle();
            const double ms = benchsupport::timedMs([&] {
                fresh->updateDeviceList(g_map);
                painted(fresh->deviceList());
            });
            fresh.reset();
            settle();
            return ms;
        },
        [&] {
            // Emptied outside the timed part, so the plain side starts without rows just as the
            // new panel does.
            tree.clear();
            settle();
            return benchsupport::timedMs([&] {
                plainFillAndSort(tree);
                painted(&tree);
            });
        },
        11);
    const benchsupport::SRatio rebuild = benchsupport::interleaved(
        [&] {
            settle();
            return benchsupport::timedMs([&] {
                g_panel->updateDeviceList(g_map);
                painted(g_panel->deviceList());
            });
        },
        [&] {
            settle();
            return benchsupport::timedMs([&] {
                // The index is still empty in the first round and is built there; later rounds
                // only look rows up.
                plainUpdateAndSort(filled, index);
                painted(&filled);
            });
        },
        11);
    bool longer = false;
    const double search = medianMs(
        [&] {
            g_panel->searchEdit()->setText(longer ? QStringLiteral("127.0.60.12") : QStringLiteral("127.0.60.1"));
            longer = !longer;
        },
        41);
    benchsupport::printHeader("Device list, 256 readers, painted at 366 x 700");
    benchsupport::printRow("first build + sort vs plain fill + sort", first);
    benchsupport::printRow("rebuild + sort vs plain in-place update + sort", rebuild);
    std::printf("%-46s %10.3f\n", "search keystroke (ours)", search);
    benchsupport::printLoad();
    // The panel goes first, while the application object and the simulated cameras still exist.
    g_panel.reset();
    Sim::CSimulator::instance().clear();
    return 0;
}
