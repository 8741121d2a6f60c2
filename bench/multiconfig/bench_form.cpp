// Building the per-device multi-configuration form (module 1) for a reader with
// 8 configurations of 60 parameters, and its refresh after a saved configuration,
// side by side with a plain QTableWidget holding the same values as items (the
// current configuration's column, then one column per configuration, as the form
// shows them); each measured until painted (grab), then in interleaved rounds. The
// refresh of either side reads the reader's configurations and updates what the
// saved configuration changes: its column and, as it is the current one, the
// current column (whose enumerations show the reader's present values, on both sides).
#include "../Args.h"
#include "../InProcess.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include "Ostrakam/Simulator.h"

#include "../Interleaved.h"
#include "../Work.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace Corvan::GenICam;

namespace {

// Times two steps for the form and for a QTableWidget: building until painted, and refreshing
// after configuration 0 is saved. reader() sets up one simulated camera on first use, writes a
// generated configuration document into it and keeps the lists read back; every build and refresh
// works on that shared device. main first checks that both widgets show the data, then runs the
// registered benchmarks, whose means go through g_meanMs into the closing table, and then repeats
// both steps in interleaved rounds. Widgets must be gone before the device is closed and the
// simulator cleared.
constexpr int kConfigs = 8;
// Must be a multiple of 10: reader() stores a group each time ten parameters are complete, so a
// remainder would be left out of the document.
constexpr int kParams = 60;

// lists holds one entry per configuration as read at setup, and stays empty when the device could
// not be opened.
struct Reader {
    Sim::CSimulatedCameraPtr sim;
    std::shared_ptr<CRvDevice> device;
    std::vector<SMultiCfgParamList> lists;
};

// A reader whose store holds 8 configurations of 60 of its own features, in 6 groups.
Reader& reader()
{
    // Built once per process. A set device marks the attempt as made, so after a failed open later
    // calls return the same reader with empty lists instead of trying again; callers check the
    // size of lists.
    static Reader r;
    if (r.device)
        return r;
    auto& simulator = Sim::CSimulator::instance();
    simulator.setDescriptionFolder(TAVRIN_SOURCE_DIR "/resources/Conf/Ostrakam");
    // With no simulated command delay the measured times hold the program's own work and not the
    // waiting.
    simulator.setDefaultCommandDurationMs(0);
    simulator.clear();
    Sim::SCameraSpec spec;
    spec.key = "BENCHMC";
    spec.description = "SimReader-G3.json";
    spec.ipAddress = "127.0.32.10";
    spec.serialNumber = "MC1000";
    r.sim = simulator.addCamera(spec);
    TVector<ICameraPtr> found;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(found, mode);
    r.device = std::make_shared<CRvDevice>();
    // Discovery may list other cameras too, so the one just added is picked by its key.
    for (const ICameraPtr& c : found)
        if (c->getKey() == spec.key)
            r.device->setDevice(c);
    if (!r.device->openDevice(true))
        return r;
    r.device->stopParamUpdateThread();

    QJsonObject groups;
    // Parameter ids start at 10, clear of the ids 1 to 3 used in the manage section below.
    int taken = 0, nodeId = 10;
    QJsonObject group;
    for (const auto& name : r.sim->featureNames()) {
        if (taken == kParams)
            break;
        int type = 0;
        // A feature that is unavailable or whose type cannot be read is passed over without
        // counting towards the 60.
        if (!r.device->isPropertyAvailable(name.c_str()) || r.device->getParamType(name.c_str(), type) != 0)
            continue;
        // The type name written to the document; other kinds of feature yield null and are
        // skipped.
        const char* text = type == PARAM_TYPE_INT     ? "Integer"
                           : type == PARAM_TYPE_FLOAT ? "Float"
                           : type == PARAM_TYPE_ENUM  ? "Enumeration"
                           : type == PARAM_TYPE_BOOL  ? "Boolean"
                                                      : nullptr;
        if (!text)
            continue;
        QJsonArray values;
        // Float parameters get 1.5 to 8.5 over the eight configurations, the rest alternate
        // between 0 and 1, so neighbouring columns hold different values.
        for (int c = 0; c < kConfigs; ++c)
            values.append(type == PARAM_TYPE_FLOAT ? 1.5 + c : c % 2);
        group.insert(QString::fromStdString(name), QJsonObject{{"nodeId", nodeId++}, {"type", text}, {"value", values}});
        // The count is raised before the test, so the tenth parameter closes Group1 and the
        // sixtieth Group6; a fresh object then collects the next ten.
        if (++taken % 10 == 0) {
            group.insert("GroupId", taken / 10);
            groups.insert(QString("Group%1").arg(taken / 10), group);
            group = QJsonObject();
        }
    }
    QJsonArray names, configured, enabled;
    for (int c = 0; c < kConfigs; ++c) {
        names.append(QString("Config%1").arg(c + 1));
        configured.append(1);
        enabled.append(1);
    }
    // The name, configured and enabled arrays hold one entry per configuration, in the same order
    // as the value arrays of the parameters. The current configuration is the first, index 0.
    QJsonObject manage{{"cfgName", QJsonObject{{"nodeId", 1}, {"type", "String"}, {"value", names}}},
                       {"currCfgId", QJsonObject{{"value", 0}}},
                       {"cfgIsConfigured", QJsonObject{{"nodeId", 2}, {"type", "Integer"}, {"value", configured}}},
                       {"cfgSwitchEnable", QJsonObject{{"nodeId", 3}, {"type", "Integer"}, {"value", enabled}}}};
    const QByteArray doc = QJsonDocument(QJsonObject{{"SwitchCfgManage", manage},
                                                     {"SwitchCfgParam", groups},
                                                     {"PublicParam", QJsonObject{{"paramNode", QJsonArray()}}}})
                               .toJson();
    // The document has to be in the camera before the manager loads it, and loaded before the
    // lists are read from the manager.
    r.sim->setBlock(Sim::kBlockMultiConfig, TVector<uint8_t>(doc.begin(), doc.end()));
    r.device->getMultiCfgManager()->loadMultiCfgData();
    r.device->getMultiCfgManager()->getAllMultiConfigParam(r.lists);
    return r;
}

// Keyed by step name. The warm-up and the measured builds share a key, so the later, measured run
// overwrites the warm-up's mean.
std::map<std::string, double> g_meanMs;

void record(benchmark::State& state, const char* name, double totalMs)
{
    // A run without iterations records 0 instead of dividing by zero.
    g_meanMs[name] = state.iterations() ? totalMs / double(state.iterations()) : 0;
}

double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Column 0 the current configuration, column 1 + c configuration c.
void fillTable(QTableWidget& table, const std::vector<SMultiCfgParamList>& lists, int current)
{
    // Counts on across the groups, so the parameters of all groups form one run of rows;
    // refreshTable walks in the same order to find them again.
    int row = 0;
    for (const SMultiCfgGroup& g : lists[0].groups)
        for (std::size_t p = 0; p < g.params.size(); ++p, ++row) {
            if (row >= table.rowCount())
                table.setRowCount(row + 1);
            table.setVerticalHeaderItem(row, new QTableWidgetItem(QString::fromStdString(g.params[p].name)));
            // The loop gives no index, so the group's position is taken from its distance to the
            // first group. The same position is then used in the other configurations, which must
            // have the same groups and parameters as configuration 0.
            const std::size_t gi = std::size_t(&g - &lists[0].groups[0]);
            // The table takes ownership of the items it is given.
            table.setItem(row, 0, new QTableWidgetItem(QString::number(lists[std::size_t(current)].groups.at(gi).params.at(p).number())));
            for (std::size_t c = 0; c < lists.size(); ++c)
                table.setItem(row, int(c) + 1, new QTableWidgetItem(QString::number(lists[c].groups.at(gi).params.at(p).number())));
        }
}

int currentIndex(const Reader& r)
{
    const int c = r.device->getMultiCfgManager()->getCurrentConfigIndex();
    // An index outside the lists read at setup falls back to the first configuration: with 8
    // lists, -1 and 8 both give 0.
    return c >= 0 && c < int(r.lists.size()) ? c : 0;
}

// The form in module 1, shown and painted; the caller deletes it.
QWidget* paintedForm(const Reader& r)
{
    auto* form = new CConfigManagerForm();
    form->setDevice(r.device);
    form->onChangeModule(EN_MODULE_MULTI_MANAGE);
    form->resize(1400, 800);
    form->show();
    QApplication::processEvents();
    // grab() renders the widget into a pixmap, so the painting is finished before the caller stops
    // its clock.
    benchmark::DoNotOptimize(form->grab());
    return form;
}

// The baseline: the same values as items of a plain table, shown and painted.
QWidget* paintedTable(const Reader& r)
{
    // Starts without rows; fillTable adds them as it goes. The extra column is the current
    // configuration's.
    auto* table = new QTableWidget(0, kConfigs + 1);
    fillTable(*table, r.lists, currentIndex(r));
    table->resize(1400, 800);
    table->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(table->grab());
    return table;
}

// What a deleted widget left (deferred deletes, posted events) is done before the
// next side is timed, so that neither side pays for the other.
void settle()
{
    // Handling one event can post another, hence several passes. Deferred deletes are sent
    // explicitly because processEvents does not deliver them by itself.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

void timeBuilds(benchmark::State& state, const char* name, QWidget* (*build)(const Reader&))
{
    Reader& r = reader();
    // Without the full set of configurations the run is reported as an error and nothing is
    // recorded under its name.
    if (r.lists.size() != kConfigs) {
        state.SkipWithError("reader not ready");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QWidget* widget = build(r);
        total += ms(t0);
        // total was closed on the line above; pausing keeps the deletion and the settling out of
        // the library's own figure as well.
        state.PauseTiming();
        delete widget;
        settle();
        state.ResumeTiming();
    }
    record(state, name, total);
}

void BM_FormBuild(benchmark::State& state) { timeBuilds(state, "build_form", paintedForm); }

void BM_TableBuild(benchmark::State& state) { timeBuilds(state, "build_table", paintedTable); }

// The plain table's refresh after configuration 0 was saved.
void refreshTable(const Reader& r, QTableWidget& table, int current)
{
    // Read afresh from the manager on each call, so the reading counts towards the refresh;
    // r.lists keeps the values from setup.
    std::vector<SMultiCfgParamList> lists;
    r.device->getMultiCfgManager()->getAllMultiConfigParam(lists);
    // Configuration 0 was saved: its column, and the current column when it is the current one.
    const std::size_t saved = 0;
    int row = 0;
    for (std::size_t g = 0; g < lists[saved].groups.size(); ++g)
        for (std::size_t p = 0; p < lists[saved].groups[g].params.size(); ++p, ++row) {
            const SMultiCfgParamNode& node = lists[saved].groups[g].params[p];
            const QString text = QString::number(node.number());
            // The item must exist already: fillTable has to have filled the table from lists of
            // the same layout.
            table.item(row, int(saved) + 1)->setText(text);
            if (int(saved) != current)
                continue;
            // The current column shows an enumeration as the reader has it now, as the form's does.
            SParamInfo live{};
            // If the live value cannot be read, the enumeration falls back to the saved number
            // like other types. fillTable writes numbers, so the first refresh replaces them with
            // symbols in this column.
            if (node.type == "Enumeration" && r.device->getValue(QString::fromStdString(node.name), live) == 0)
                table.item(row, 0)->setText(QString::fromLocal8Bit(live.enumSymbol));
            else
                table.item(row, 0)->setText(text);
        }
    QApplication::processEvents();
}

void refreshForm(const Reader& r)
{
    // Announces configuration 0 as saved, the same one refreshTable updates; handling the events
    // afterwards puts the repaint inside the caller's clock.
    emit IConfigSignalTransmit::getInstance()->sigSaveMultiConfig(r.device, 0);
    QApplication::processEvents();
}

void BM_FormRefresh(benchmark::State& state)
{
    Reader& r = reader();
    CConfigManagerForm form;
    form.setDevice(r.device);
    form.onChangeModule(EN_MODULE_MULTI_MANAGE);
    form.resize(1400, 800);
    form.show();
    // The first layout and paint happen here, so the loop times refreshes of a form that is
    // already on show.
    QApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        refreshForm(r);
        total += ms(t0);
    }
    record(state, "refresh_form", total);
}

void BM_TableRefresh(benchmark::State& state)
{
    Reader& r = reader();
    QTableWidget table(0, kConfigs + 1);
    const int current = currentIndex(r);
    // Filled before the loop because refreshTable changes existing items and creates none.
    fillTable(table, r.lists, current);
    table.resize(1400, 800);
    table.show();
    QApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        refreshTable(r, table, current);
        total += ms(t0);
    }
    record(state, "refresh_table", total);
}

// Both sides show the reader's configurations before either is timed.
void requireBothSides()
{
    Reader& r = reader();
    std::size_t params = 0;
    if (!r.lists.empty())
        for (const SMultiCfgGroup& g : r.lists[0].groups)
            params += g.params.size();
    benchsupport::requireWork(r.lists.size() == kConfigs && params == kParams, "the simulated reader has no configurations");
    std::unique_ptr<QWidget> form(paintedForm(r));
    benchsupport::requireWork(static_cast<CConfigManagerForm*>(form.get())->showCount() == kConfigs,
                              "the form shows no configurations");
    std::unique_ptr<QWidget> table(paintedTable(r));
    const auto* t = static_cast<QTableWidget*>(table.get());
    // The item in the last row and last column, row 59 and column 8, exists only if the filling
    // reached the end.
    benchsupport::requireWork(t->rowCount() == kParams && t->item(kParams - 1, kConfigs), "the plain table holds no rows");
    // Both widgets go and their leftover events are handled, so the first benchmark starts without
    // them.
    form.reset();
    table.reset();
    settle();
}

}  // namespace

// Warm-up runs first, then the measured ones.
BENCHMARK(BM_TableBuild)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("warmup_table");
BENCHMARK(BM_FormBuild)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("warmup_form");
BENCHMARK(BM_TableBuild)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormBuild)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TableRefresh)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is read during static initialisation, so the variable must be set before the program
// starts. Unset, non-numeric, zero or negative values give 50.
BENCHMARK(BM_FormRefresh)->Iterations(qEnvironmentVariableIntValue("FORM_BENCH_REFRESHES") > 0 ? qEnvironmentVariableIntValue("FORM_BENCH_REFRESHES") : 50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The multi-configuration form in module 1 against a plain form with the same rows.");
    args.finish(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    CMultiCfgManager::setTraceFileEnabled(false);
    // Makes the first call of reader(), so the simulator's setup falls outside every timed run. It
    // creates widgets and therefore needs the QApplication above.
    requireBothSides();
    benchmark::RunSpecifiedBenchmarks();
    {
        // The block ends the life of the form and the table before the device is closed below.
        Reader& r = reader();
        QWidget* keep = nullptr;
        // Each side first deletes what the last run left, untimed.
        auto side = [&](QWidget* (*build)(const Reader&)) {
            delete keep;
            keep = nullptr;
            settle();
            // The new widget stays alive until the next call of side or the final delete, so its
            // destruction is not part of the time.
            return benchsupport::timedMs([&] { keep = build(r); });
        };
        const benchsupport::SRatio build =
            benchsupport::interleaved([&] { return side(paintedForm); }, [&] { return side(paintedTable); }, 15);
        // Removes the last widget built, so a form left from the build rounds cannot react to the
        // save signal in the refresh rounds.
        delete keep;
        benchsupport::printHeader("Multi-configuration form, 8 configurations of 60 parameters, 1400 x 800, painted");
        benchsupport::printRow("form (module 1) vs QTableWidget of the values", build);
        // The refresh after a saved configuration, 10 per round, both shown side by side.
        CConfigManagerForm form;
        form.setDevice(r.device);
        form.onChangeModule(EN_MODULE_MULTI_MANAGE);
        form.resize(1400, 800);
        form.show();
        QTableWidget table(0, kConfigs + 1);
        const int current = currentIndex(r);
        fillTable(table, r.lists, current);
        table.resize(1400, 800);
        table.show();
        QApplication::processEvents();
        const benchsupport::SRatio refresh = benchsupport::interleaved(
            [&] { return benchsupport::timedMs([&] { for (int i = 0; i < 10; ++i) refreshForm(r); }) / 10; },
            [&] { return benchsupport::timedMs([&] { for (int i = 0; i < 10; ++i) refreshTable(r, table, current); }) / 10; },
            15);
        benchsupport::printRow("refresh after a save: form vs QTableWidget", refresh);
        benchsupport::printLoad();
    }
    // A step that recorded nothing reads as 0 here, and the ratios below test the divisor for
    // that.
    const double bf = g_meanMs["build_form"], bt = g_meanMs["build_table"];
    const double rf = g_meanMs["refresh_form"], rt = g_meanMs["refresh_table"];
    std::printf("\n%-10s %12s %14s %8s %8s\n", "step", "form ms", "QTableWidget", "ratio", "target");
    // The limits of 150 ms for a build and 30 ms for a refresh apply to the form's own mean, not
    // to its ratio to the table.
    std::printf("%-10s %12.2f %14.2f %8.1f %8s\n", "build", bf, bt, bt > 0 ? bf / bt : 0, bf < 150 ? "<150 ok" : "MISSED");
    std::printf("%-10s %12.2f %14.2f %8.1f %8s\n", "refresh", rf, rt, rt > 0 ? rf / rt : 0, rf < 30 ? "<30 ok" : "MISSED");
    // The device is closed while its simulated camera still exists; the simulator is cleared
    // afterwards.
    if (auto& r = reader(); r.device)
        r.device->closeDevice(true);
    Corvan::GenICam::Sim::CSimulator::instance().clear();
    return 0;
}
