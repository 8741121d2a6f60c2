// The configuration table on a simulated reader with 16 "ConfigSelector" entries and
// 200 parameters in 10 categories: reading every configuration (loadAllData), building
// the grid (init, 8 configurations shown) and the GUI-thread stall of one cell edit.
// Baseline: the same camera reads and writes done directly, shown in a QTableView on a
// plain QStandardItemModel with editors made on demand. Builds are measured until the
// grid is painted (grab), in interleaved rounds.
#include "../Args.h"
#include "../InProcess.h"
#include "SimReaders.h"
#include "../Interleaved.h"
#include "../Work.h"

#include "UIComponent/Widgets/MyTableWidget.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
// Keeps fractions of a millisecond. Callers divide the result by 1000 for SetIterationTime, which
// takes seconds.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr int kConfigs = 16;
constexpr int kBenchGroups = 8;  // plus "BarCode" and "MatrixCode": 10 categories
// A multiple of the four parameter types, so each category gets every type 5 times; 8 categories
// of 20 make the 160 bench parameters.
constexpr int kPerGroup = 20;
constexpr int kExtraGeneral = 4; // 7 + 4 general, 17 + 12 code, 160 bench: 200

// A description extending SimReader-G1 with the bench's configurations and parameters.
QByteArray benchDescription(QStringList& selected)
{
    QJsonArray adds;
    // Wraps a feature with the parent it is added under. General parameters go in directly, the
    // others as children of a category feature.
    auto add = [&](const QJsonObject& feature) {
        adds.append(QJsonObject{{"parent", "MultiConfigSwitchControl"}, {"feature", feature}});
    };
    for (int i = 0; i < kExtraGeneral; ++i) {
        const QString name = QString("BenchGeneral%1").arg(i);
        add(QJsonObject{{"name", name}, {"type", "int"}, {"min", 0}, {"max", 1000}, {"value", i}});
        selected << name;
    }
    const char* types[] = {"int", "float", "enum", "bool"};
    for (int g = 0; g < kBenchGroups; ++g) {
        QJsonArray children;
        for (int p = 0; p < kPerGroup; ++p) {
            // The edit benchmarks rely on this naming. For g = 3, p = 4 the name is
            // "Bench3Param4"; 4 % 4 is 0, so it is an int from 0 to 1000 that starts at 4, and its
            // editor can be looked up as a QSpinBox.
            const QString name = QString("Bench%1Param%2").arg(g).arg(p);
            QJsonObject child{{"name", name}, {"type", types[p % 4]}};
            // Numbers need a range and a start value and enums need entries; a bool gets only its
            // name and type.
            if (p % 4 == 0 || p % 4 == 1) {
                child["min"] = 0;
                child["max"] = 1000;
                child["value"] = p;
            } else if (p % 4 == 2) {
                child["entries"] = QJsonArray{"Low", "Middle", "High"};
            }
            children.append(child);
            selected << name;
        }
        add(QJsonObject{{"name", QString("BenchGroup%1").arg(g)}, {"type", "category"}, {"children", children}});
    }
    // Asks for 16 entries with the prefix "Config", counted from 1, which is where the "Config5"
    // of the edit benchmarks comes from.
    QJsonObject selector{{"entryRange", QJsonObject{{"prefix", "Config"}, {"from", 1}, {"count", kConfigs}, {"valueFrom", 0}}}};
    QJsonObject root{{"extends", "SimReader-G1.json"}, {"add", adds}, {"override", QJsonObject{{"ConfigSelector", selector}}}};
    return QJsonDocument(root).toJson();
}

// Holds the simulated reader and the names both sides work with; make() has to succeed before the
// other members are used. Members are destroyed in reverse order, so the device pointer is
// released before the readers it came from.
struct Bench {
    testsupport::SimReaders readers;
    CRvDevicePtr device;
    QStringList params;  // every table parameter, row order
    QStringList configs; // "ConfigSelector" symbols
    // Writes the description, adds a reader that uses it, connects and collects the names. Returns
    // false at the first step that fails.
    bool make()
    {
        QStringList selected;
        QFile f(readers.program().path("Conf/Ostrakam/SimReader-Bench.json"));
        if (!f.open(QIODevice::WriteOnly) || f.write(benchDescription(selected)) <= 0)
            return false;
        // QFile buffers its writes, so the file is closed to put the whole text on disk before
        // addGigE names it.
        f.close();
        const QString key = readers.addGigE("BENCH01", "127.0.37.90", "SimReader-Bench.json");
        // An empty key means the reader was not added; it is turned into a null device so that one
        // check covers both failures.
        device = key.isEmpty() ? nullptr : readers.connect(key);
        if (!device)
            return false;
        // Selection of the added parameters by every configuration.
        MyTableWidget probe;
        probe.setDevice(device);
        if (!probe.initHListHead() || !probe.initParamList())
            return false;
        // The baseline takes its names from the table itself, so both sides go through the same
        // parameters and configurations in the same order.
        params = probe.allParamList();
        configs = probe.configNameList();
        return true;
    }
};

// Benchmark functions receive only their state, so they reach the Bench on main's stack through
// this pointer. It is set before they run and cleared before main returns.
Bench* g_bench = nullptr;
// Average milliseconds under keys such as "load ours" and "load base": the benchmark functions
// write them and row() pairs them by the shared first word.
std::map<std::string, double> g_ms;

// Baseline load: the same selections and reads into plain records.
bool baselineLoad(CRvDevice& d, const QStringList& configs, const QStringList& params,
                  std::vector<std::vector<SParamInfo>>& out)
{
    // Reading every configuration moves the selector, so its value is kept here and written back
    // after the last one.
    uint64_t saved = 0;
    if (!d.getParamEnumValue("ConfigSelector", saved))
        return false;
    // Indexed as out[configuration][parameter], the order baselineBuild reads. Assigning replaces
    // whatever an earlier call left.
    out.assign(configs.size(), std::vector<SParamInfo>(params.size()));
    for (int c = 0; c < configs.size(); ++c) {
        // getValue takes no configuration; it reads from the one selected at the time, so the
        // selector has to be set before the inner loop.
        if (!d.setParamEnumValue("ConfigSelector", configs[c]))
            return false;
        for (int p = 0; p < params.size(); ++p)
            if (d.getValue(params[p], out[c][p]) != 0)
                return false;
    }
    return d.setParamEnumValue("ConfigSelector", saved);
}

void BM_TableLoad(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        // A new widget each time, so every load starts from an empty table. Its construction and
        // destruction lie outside the manually reported time.
        MyTableWidget table;
        table.setDevice(g_bench->device);
        const auto t0 = Clock::now();
        if (!table.loadAllData())
            state.SkipWithError("load failed");
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    // The average over all iterations of this run; a later run of the same function overwrites it.
    g_ms["load ours"] = total / double(state.iterations());
}

void BM_BaselineLoad(benchmark::State& state)
{
    double total = 0;
    std::vector<std::vector<SParamInfo>> values;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The records are assigned anew in each call, so filling them counts as part of the
        // baseline's time.
        if (!baselineLoad(*g_bench->device, g_bench->configs, g_bench->params, values))
            state.SkipWithError("load failed");
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms["load base"] = total / double(state.iterations());
}

void BM_TableBuild(benchmark::State& state)
{
    MyTableWidget table;
    table.setDevice(g_bench->device);
    // The same size as the baseline's view, so both sides paint an equal area.
    table.resize(1100, 700);
    table.show();
    // init() shows data that is already loaded, so the camera reads happen once here and stay out
    // of the build time.
    if (!table.loadAllData())
        state.SkipWithError("load failed");
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The widget is reused, so from the second iteration on this replaces a grid that is
        // already built, as baselineBuild replaces its model.
        table.init();
        QCoreApplication::processEvents(); // the build's posted layout and polish work
        benchmark::DoNotOptimize(table.grab()); // the painted grid, cell widgets included
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms["build ours"] = total / double(state.iterations());
}

// The same grid as plain items in a QTableView (editors made on demand), painted.
void baselineBuild(QTableView& view, const std::vector<std::vector<SParamInfo>>& values)
{
    // Column 0 stays empty, column 1 holds the name and columns 2 to 9 the first 8 configurations,
    // so c = 7 lands in column 9. The values must therefore hold at least 8 configurations.
    auto* model = new QStandardItemModel(g_bench->params.size(), 10, &view);
    for (int p = 0; p < g_bench->params.size(); ++p) {
        model->setItem(p, 1, new QStandardItem(g_bench->device->translateName(g_bench->params[p])));
        for (int c = 0; c < 8; ++c) {
            const SParamInfo& info = values[c][p];
            QVariant v;
            switch (info.type) {
            case PARAM_TYPE_INT: v = qint64(info.intValue); break;
            case PARAM_TYPE_FLOAT: v = info.floatValue; break;
            case PARAM_TYPE_BOOL: v = info.boolValue; break;
            // Enums, and any type not named above, are shown by their symbol, converted from the
            // local 8-bit encoding.
            default: v = QString::fromLocal8Bit(info.enumSymbol); break;
            }
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            model->setItem(p, c + 2, item);
        }
    }
    // A view does not delete the model it is given up for, so the previous one is deleted here,
    // and only after the switch so that the view never points at a dead model. On the first call
    // the pointer is null and the delete does nothing.
    QAbstractItemModel* old = view.model();
    view.setModel(model);
    delete old;
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
}

void BM_BaselineBuild(benchmark::State& state)
{
    std::vector<std::vector<SParamInfo>> values;
    // The camera is read once before the loop, so only building and painting the model are timed.
    if (!baselineLoad(*g_bench->device, g_bench->configs, g_bench->params, values))
        state.SkipWithError("load failed");
    QTableView view;
    view.resize(1100, 700);
    view.show();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        baselineBuild(view, values);
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms["build base"] = total / double(state.iterations());
}

void BM_TableEdit(benchmark::State& state)
{
    MyTableWidget table;
    table.setDevice(g_bench->device);
    if (!table.loadAllData())
        state.SkipWithError("load failed");
    table.init();
    // The record ties the parameter to one configuration. It exists only after the load, and its
    // cell widget is then requested explicitly, so the editor need not have been made by init().
    configParamPtr record;
    table.findParam("Bench3Param4", "Config5", record);
    QWidget* cell = table.ensureCellWidget(record);
    // The editor is found by its object name, which is the parameter's name. A missing cell or
    // spin box ends this benchmark with an error instead of a null access.
    QSpinBox* box = cell ? cell->findChild<QSpinBox*>("Bench3Param4") : nullptr;
    if (!box) {
        state.SkipWithError("no editor");
        return;
    }
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        // Changes the value before the clock starts, so each commit carries a new number. The
        // values run 1, 2, ... 999, 0 and stay within the parameter's range of 0 to 1000.
        box->setValue(++i % 1000);
        const auto t0 = Clock::now();
        // Emitted by hand, as if the user had left the field. Slots connected directly run before
        // emit returns, so the measured time is how long the GUI thread is held; work handed to
        // another thread is not counted.
        emit box->editingFinished();
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms["edit ours"] = total / double(state.iterations());
}

void BM_BaselineEdit(benchmark::State& state)
{
    QStandardItemModel model(1, 1);
    CRvDevice& d = *g_bench->device;
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        const int value = ++i % 1000;
        const auto t0 = Clock::now();
        // One model update and four camera calls make up the baseline's edit: read the selector,
        // switch to Config5, write the value, switch back. The results are not looked at here;
        // requireBothSides has run the same camera calls with checks.
        model.setData(model.index(0, 0), value);
        uint64_t saved = 0;
        d.getParamEnumValue("ConfigSelector", saved);
        d.setParamEnumValue("ConfigSelector", QStringLiteral("Config5"));
        d.setParamIntValue("Bench3Param4", value);
        d.setParamEnumValue("ConfigSelector", saved);
        const double ms = msSince(t0);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    g_ms["edit base"] = total / double(state.iterations());
}

void row(const char* what, const char* key, double target)
{
    // Only our own time is held against the target, and it must be strictly below it: 250.00
    // against 250 prints "NOT met". A baseline of 0 prints a ratio of 0.00 instead of dividing by
    // zero.
    const double ours = g_ms[std::string(key) + " ours"], base = g_ms[std::string(key) + " base"];
    std::printf("  %-22s %9.2f ms %9.2f ms %7.2f   < %4.0f ms: %s\n", what, ours, base, base > 0 ? ours / base : 0.0,
                target, ours < target ? "met" : "NOT met");
}

// Both sides read, show and write before either is timed.
void requireBothSides(Bench& bench)
{
    MyTableWidget table;
    table.setDevice(bench.device);
    benchsupport::requireWork(table.loadAllData(), "the table read no configurations");
    table.init();
    benchsupport::requireWork(table.rowCount() > 0 && table.rowCountOfParams() > 0, "the table shows no parameters");
    std::vector<std::vector<SParamInfo>> values;
    // baselineLoad also returns true when a list is empty, since its loops then have nothing to
    // fail on. The parameter names and the number of configurations are therefore checked as well.
    benchsupport::requireWork(baselineLoad(*bench.device, bench.configs, bench.params, values) && !bench.params.isEmpty() &&
                                  values.size() == std::size_t(bench.configs.size()),
                              "the baseline read no configurations");
    QTableView view;
    baselineBuild(view, values);
    benchsupport::requireWork(view.model() && view.model()->rowCount() == bench.params.size(), "the baseline view shows no rows");
    CRvDevice& d = *bench.device;
    uint64_t saved = 0;
    // The && chain runs the steps in order and stops at the first refusal: read the selector,
    // switch, write 7, switch back.
    benchsupport::requireWork(d.getParamEnumValue("ConfigSelector", saved) &&
                                  d.setParamEnumValue("ConfigSelector", QStringLiteral("Config5")) &&
                                  d.setParamIntValue("Bench3Param4", 7) && d.setParamEnumValue("ConfigSelector", saved),
                              "the baseline's edit was refused");
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The configuration table (16 configurations, 212 parameters) against a QTableView on a\nQStandardItemModel with the same camera reads.");
    args.finish(argc, argv);
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    // Declared after the application, so the reader and the device are released while it still
    // exists.
    Bench bench;
    if (!bench.make()) {
        std::fprintf(stderr, "bench reader did not open\n");
        return 1;
    }
    g_bench = &bench;
    std::printf("%d configurations, %d parameters\n", bench.configs.size(), bench.params.size());
    requireBothSides(bench);
    // Warm-up first, then the measured runs side by side.
    benchmark::RegisterBenchmark("warmup/load", BM_TableLoad)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("warmup/build", BM_TableBuild)->UseManualTime()->Iterations(1);
    // Benchmarks run in the order they are registered, so this average replaces the one the
    // warm-up stored under the same key.
    benchmark::RegisterBenchmark("table/loadAllData", BM_TableLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("baseline/load", BM_BaselineLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("table/init", BM_TableBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("baseline/build", BM_BaselineBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("table/edit", BM_TableEdit)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("baseline/edit", BM_BaselineEdit)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n  %-22s %12s %12s %7s\n", "", "ours", "baseline", "ratio");
    row("loadAllData (16 read)", "load", 1000);
    row("grid build (8 shown)", "build", 250);
    row("GUI stall per edit", "edit", 10);

    // Interleaved rounds of the painted grid build, ours and the baseline in turn.
    {
        MyTableWidget table;
        table.setDevice(bench.device);
        table.resize(1100, 700);
        table.show();
        std::vector<std::vector<SParamInfo>> values;
        // Both sides load once before the rounds, so a round times building and painting only.
        if (!table.loadAllData() || !baselineLoad(*bench.device, bench.configs, bench.params, values))
            return 1;
        QTableView view;
        view.resize(1100, 700);
        view.show();
        // Handles the events from showing both windows now, so they are not charged to the first
        // round.
        QCoreApplication::processEvents();
        const benchsupport::SRatio build = benchsupport::interleaved(
            [&] {
                return benchsupport::timedMs([&] {
                    table.init();
                    QCoreApplication::processEvents();
                    benchmark::DoNotOptimize(table.grab());
                });
            },
            [&] { return benchsupport::timedMs([&] { baselineBuild(view, values); }); }, 15);
        benchsupport::printHeader("Configuration table, 200 parameters in 8 shown configurations, 1100 x 700");
        benchsupport::printRow("grid built and painted vs QTableView", build);
        benchsupport::printLoad();
    }
    // The Bench is about to go out of scope; no benchmark function may run after this point.
    g_bench = nullptr;
    return 0;
}
