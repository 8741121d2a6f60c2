// Feature tree of a simulated reader and of a generated 2000-feature camera:
// reading the node snapshot, building the properties on the GUI thread, and
// applying a refresh of every row visible in a 1000-px view; each beside a plain
// QTreeWidget filled with the same rows and texts.
#include "../Args.h"
#include "../InProcess.h"
#include "RatioReporter.h"
#include "TreeWidgetMirror.h"
#include "../Work.h"

#include <SimReaders.h>

#include "LogicProcessor/Core/Preferences.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include <qttreepropertybrowser.h>

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

using featuretree::SFeatureSnapshot;

namespace {

// Members are destroyed in reverse order, so on an early return the form goes before the device
// and the device before the readers. The normal end of main releases them in that order by hand.
struct Env {
    std::unique_ptr<testsupport::SimReaders> readers;
    CRvDevicePtr device;
    std::unique_ptr<CPropertyFeaturesForm> form;
    // Handed to the form as the load thread hands its tree over: shared, not copied.
    std::shared_ptr<const SFeatureSnapshot> simulated;
    std::shared_ptr<const SFeatureSnapshot> generated;
};
// Benchmark functions receive only their state, so they reach the form, device and trees through
// this pointer. main sets it before the first build.
Env* env = nullptr;

// A camera of `count` features: 20 categories of sub-categories of ten features.
SFeatureSnapshot generatedTree(int count)
{
    SFeatureSnapshot root;
    root.valid = true;
    root.type = featuretree::eCategory;
    root.name = "Root";
    SFeatureSnapshot* top = nullptr;
    SFeatureSnapshot* sub = nullptr;
    // 2000 features reserve 21 places for 20 categories, so adding a category does not move the
    // filled ones before it.
    root.children.reserve(count / 100 + 1);
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            SFeatureSnapshot c;
            c.valid = true;
            c.type = featuretree::eCategory;
            c.name = c.displayName = c.sdkDisplayName = QString("Category%1").arg(i / 100);
            c.children.reserve(10);
            root.children.push_back(c);
            // push_back stores a copy, so the pointer is taken to the stored element; groups added
            // to the local c from here on would be lost. It is taken anew after each category.
            top = &root.children.back();
        }
        // Runs after the category step because it appends to the current category. At i = 100 both
        // steps apply, and group 10 must land in category 1.
        if (i % 10 == 0) {
            SFeatureSnapshot c;
            c.valid = true;
            c.type = featuretree::eCategory;
            c.name = c.displayName = c.sdkDisplayName = QString("Group%1").arg(i / 10);
            c.children.reserve(10);
            top->children.push_back(c);
            sub = &top->children.back();
        }
        SFeatureSnapshot f;
        f.valid = f.available = f.readable = f.writable = f.streamable = true;
        f.name = QString("Feature%1").arg(i);
        f.displayName = f.sdkDisplayName = QString("Feature %1").arg(i);
        f.description = "Generated feature";
        // Cycles through 0, 1 and 2. The highest equals the deviceCtrlVisibility that main sets.
        f.visibility = i % 3;
        // The five kinds take turns, and the readable ones set the matching read flags next to
        // their values.
        switch (i % 5) {
        case 0:
            f.type = featuretree::eInt;
            f.intRead = f.intRangeRead = f.incRead = true;
            f.intValue = i;
            f.intMax = 100000;
            f.inc = 1;
            break;
        case 1:
            f.type = featuretree::eFloat;
            f.floatRead = f.floatRangeRead = true;
            f.floatValue = i * 0.5;
            f.floatMax = 1e6;
            // Floats fall on i = 1, 6, 11, 16, so this gives every second one a unit: 1 and 11
            // have it, 6 and 16 do not.
            if (i % 2)
                f.unitRead = true, f.unit = "us";
            break;
        case 2:
            f.type = featuretree::eString;
            f.stringRead = true;
            f.stringValue = QString("text %1").arg(i);
            break;
        case 3:
            f.type = featuretree::eBool;
            f.boolRead = true;
            // This case sees i = 3, 8, 13, so the values alternate between true and false.
            f.boolValue = i % 2;
            break;
        default:
            f.type = featuretree::eCommand;
            break;
        }
        sub->children.push_back(f);
    }
    return root;
}

using Tree = std::shared_ptr<const SFeatureSnapshot>;

// Properties under `tops`, and those of them without sub-properties.
void countProperties(const QList<QtProperty*>& tops, int& all, int& leaves)
{
    // Adds to both counters without clearing them, so the caller starts them at zero. A property
    // counts as a leaf when it has nothing below it, whatever its kind; an empty category would
    // count too.
    for (QtProperty* p : tops) {
        ++all;
        leaves += p->subProperties().isEmpty() ? 1 : 0;
        countProperties(p->subProperties(), all, leaves);
    }
}

int rowsOf(QTreeWidget& tree)
{
    int rows = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++rows;
    return rows;
}

// The form built from `root` holds at least `features` features, and a plain tree
// filled from it holds a row for each of its properties.
void requireBuilt(const Tree& root, int features, const char* what)
{
    // Replaces the tree in the shared form, so the form holds the last root passed in once the
    // checks are done.
    env->form->buildTree(root);
    int all = 0, leaves = 0;
    countProperties(env->form->browser()->properties(), all, leaves);
    benchsupport::requireWork(leaves >= features, what);
    QTreeWidget tree;
    benchsupport::fillTreeWidget(tree, env->form->browser()->properties());
    // fillTreeWidget makes one item per property, so the two counts must be equal, categories
    // included.
    benchsupport::requireWork(rowsOf(tree) == all, "the plain tree holds no rows");
}

// The same form is rebuilt in each pass, and main has built trees in it before, so even the first
// pass includes replacing an old tree. Handling the events brings the resulting layout and
// painting into the time.
void buildBrowser(benchmark::State& state, const Tree& root)
{
    for (auto _ : state) {
        env->form->buildTree(root);
        QApplication::processEvents();
    }
}

// The same work as a rebuild of the form: one shown tree drops its old rows and is
// filled and painted again.
void buildTreeWidget(benchmark::State& state, const Tree& root)
{
    // An earlier benchmark may have left another tree in the form. This untimed build makes sure
    // the rows copied below come from the given root.
    env->form->buildTree(root);
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setUniformRowHeights(true);
    tree.resize(400, 1000);
    tree.show();
    // Filled once before the loop, so the first timed pass already has old rows to drop.
    benchsupport::fillTreeWidget(tree, env->form->browser()->properties());
    QApplication::processEvents();
    for (auto _ : state) {
        tree.clear();
        benchsupport::fillTreeWidget(tree, env->form->browser()->properties());
        QApplication::processEvents();
    }
}

void BM_Snapshot_Simulated(benchmark::State& state)
{
    for (auto _ : state) {
        // The budget is handed over by pointer, so it is set afresh for each pass; otherwise a
        // pass could start with what the one before left of it.
        int budget = featuretree::kMaxNodes;
        benchmark::DoNotOptimize(featuretree::readFeature(env->device, "Root", true, &budget));
    }
}
void BM_Build_Simulated(benchmark::State& state) { buildBrowser(state, env->simulated); }
void BM_Build_Simulated_TreeWidget(benchmark::State& state) { buildTreeWidget(state, env->simulated); }
void BM_Build_Generated2000(benchmark::State& state) { buildBrowser(state, env->generated); }
void BM_Build_Generated2000_TreeWidget(benchmark::State& state) { buildTreeWidget(state, env->generated); }

// Rows visible in a 1000-px view, read once; each pass applies alternating values.
struct RefreshSet {
    // Both lists have the same length and order: entry i of b is the same feature as entry i of a,
    // with changed values.
    std::vector<SFeatureSnapshot> a, b;
};
RefreshSet refreshSet()
{
    // Starts from the simulated reader's tree, whichever tree the previous benchmark left in the
    // form.
    env->form->buildTree(env->simulated);
    QtTreePropertyBrowser* browser = env->form->browser();
    for (QtBrowserItem* top : browser->topLevelItems()) {
        // Features sit below categories, so the tree is opened before asking which rows are
        // visible. The events handled after the loop let the layout settle first.
        browser->setExpanded(top, true);
        env->form->expandChildren(top);
    }
    QApplication::processEvents();
    RefreshSet set;
    for (QtProperty* p : browser->visibleProperties()) {
        const QString name = env->form->getPropertyName(p);
        SFeatureSnapshot s = env->form->readForRefresh(name);
        set.a.push_back(s);
        // All four values change whatever the type, so the one a row displays differs between the
        // lists: 10 becomes 11, 2.0 becomes 3.5, false becomes true and "abc" becomes "abcx".
        s.intValue += 1;
        s.floatValue += 1.5;
        s.boolValue = !s.boolValue;
        s.stringValue += "x";
        set.b.push_back(s);
    }
    return set;
}

void BM_Refresh_Visible(benchmark::State& state)
{
    const RefreshSet set = refreshSet();
    benchsupport::requireWork(!set.a.empty(), "no visible row to refresh");
    int n = 0;
    for (auto _ : state) {
        // The first pass applies list a, the second b, the third a again. Applying the same list
        // twice in a row would leave the rows nothing to change.
        for (const SFeatureSnapshot& s : (n++ % 2 ? set.b : set.a))
            env->form->applyRefresh(s);
        QApplication::processEvents();
    }
    state.counters["rows"] = double(set.a.size());
}

void BM_Refresh_Visible_TreeWidget(benchmark::State& state)
{
    // Has to come before the plain tree is filled, because it also rebuilds and expands the form
    // whose properties are copied below.
    const RefreshSet set = refreshSet();
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.resize(400, 1000);
    tree.show();
    benchsupport::fillTreeWidget(tree, env->form->browser()->properties());
    tree.expandAll();
    QApplication::processEvents();
    std::vector<QTreeWidgetItem*> rows;
    // Probes one point every 32 pixels, from y = 0 to y = 992, so at most 32 rows are collected.
    // itemAt returns null below the last row, and such points are skipped.
    for (int k = 0; k * 32 < 1000; ++k)
        if (QTreeWidgetItem* item = tree.itemAt(200, k * 32))
            rows.push_back(item);
    benchsupport::requireWork(!rows.empty() && !set.a.empty(), "the plain tree shows no row to refresh");
    int n = 0;
    for (auto _ : state) {
        const bool odd = n++ % 2;
        // Row and snapshot are paired by position, not by name, and the shorter list sets the
        // number of updates.
        for (size_t i = 0; i < rows.size() && i < set.a.size(); ++i) {
            const SFeatureSnapshot& s = odd ? set.b[i] : set.a[i];
            // Floats are written with two decimals, so 3.5 becomes "3.50"; other types write
            // intValue. As b adds 1 to it, their text changes from pass to pass as well.
            rows[i]->setText(1, s.type == featuretree::eFloat ? QString::number(s.floatValue, 'f', 2)
                                                              : QString::number(s.intValue));
            rows[i]->setToolTip(1, s.description);
        }
        QApplication::processEvents();
    }
}

} // namespace

// Has no plain-tree counterpart, so it appears in the normal output but not among the ratios.
BENCHMARK(BM_Snapshot_Simulated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build_Simulated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build_Simulated_TreeWidget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build_Generated2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Build_Generated2000_TreeWidget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Refresh_Visible)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Refresh_Visible_TreeWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "A reader's feature tree against a QTreeWidget of the same rows: build and refresh.");
    args.finish(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    Env e;
    // Set before requireBuilt is called, which already goes through this pointer.
    env = &e;
    e.readers = std::make_unique<testsupport::SimReaders>();
    const QString key = e.readers->addGigE("BENCH0001", "127.0.0.51");
    e.device = e.readers->connect(key);
    if (!e.device) {
        std::fprintf(stderr, "simulated reader did not open\n");
        return 1;
    }
    CConfiguration::instance()->deviceCtrlVisibility = 2;
    e.form = std::make_unique<CPropertyFeaturesForm>(e.device);
    e.form->resize(520, 1000 + 42 + 120);
    e.form->show();
    int budget = featuretree::kMaxNodes;
    // Read once and shared by the build benchmarks, so they time building from a finished snapshot
    // and not reading from the reader.
    e.simulated = std::make_shared<const SFeatureSnapshot>(featuretree::readFeature(e.device, "Root", true, &budget));
    e.generated = std::make_shared<const SFeatureSnapshot>(generatedTree(2000));
    // Warm-up: one build of each before anything is measured, each holding its features.
    requireBuilt(e.simulated, 1, "the simulated reader's tree holds no features");
    // Demands a leaf for each of the 2000 generated features, so a form that left some of them out
    // would not pass as a full build.
    requireBuilt(e.generated, 2000, "the generated tree holds no features");
    QApplication::processEvents();

    benchsupport::RatioReporter reporter(
        {{"BM_Build_Simulated/real_time", "BM_Build_Simulated_TreeWidget/real_time"},
         {"BM_Build_Generated2000/real_time", "BM_Build_Generated2000_TreeWidget/real_time"},
         {"BM_Refresh_Visible/real_time", "BM_Refresh_Visible_TreeWidget/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a command-line filter prints as -1 here.
    std::printf("\nreach: simulated build < 30 ms (%.2f), 2000 features < 300 ms (%.2f), refresh < 2 ms (%.3f)\n",
                reporter.millis("BM_Build_Simulated/real_time"), reporter.millis("BM_Build_Generated2000/real_time"),
                reporter.millis("BM_Refresh_Visible/real_time"));
    // The form was built on the device and the device came from the readers, so they are released
    // in that order, while the QApplication still exists.
    e.form.reset();
    e.device.reset();
    e.readers.reset();
    return 0;
}
