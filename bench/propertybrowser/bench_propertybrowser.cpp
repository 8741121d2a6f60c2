// Tree browser against a plain QTreeWidget with the same rows: inserting a
// three-level tree of 200 and 5000 features of mixed kinds, and changing the name
// filter over 5000 rows.
#include "../Args.h"
#include "RatioReporter.h"
#include "TreeWidgetMirror.h"
#include "../Work.h"

#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Properties of one build: categories, sub-categories of ten features each.
struct Model {
    // The managers own the properties they create and delete them when they go. A Model therefore
    // has to outlive the browsers showing it, which is why it is declared before them in the
    // functions below.
    QtGroupPropertyManager groups;
    QtDoublePropertyManager doubles;
    QtEnumPropertyManager enums;
    QtStringPropertyManager strings;
    QtStringPropertyManager commands;
    QList<QtProperty*> tops;

    // Starts a category every 100 features and a group every 10. 200 features give 2 + 20 + 200 =
    // 222 rows, the number main checks, and 5000 give 50 + 500 + 5000 = 5550.
    explicit Model(int features)
    {
        static const char* const stems[] = {"Exposure", "Gain", "Width", "Trigger", "DeviceIP", "UserSet", "Light"};
        QtProperty* top = nullptr;
        QtProperty* sub = nullptr;
        for (int i = 0; i < features; ++i) {
            // The category step must come before the group step: at i = 100 both apply, and the
            // new group belongs under the new category. At i = 0 they set both pointers before
            // their first use.
            if (i % 100 == 0) {
                top = groups.addProperty(QString("Category%1").arg(i / 100));
                tops << top;
            }
            if (i % 10 == 0) {
                sub = groups.addProperty(QString("Group%1").arg(i / 10));
                top->addSubProperty(sub);
            }
            // Seven stems against four kinds of property share no factor, so over 28 features each
            // stem meets each kind. Feature 8 becomes "GainFeature8", a double.
            const QString name = QString("%1Feature%2").arg(stems[i % 7]).arg(i);
            QtProperty* p = nullptr;
            switch (i % 4) {
            case 0:
                p = doubles.addProperty(name);
                doubles.setValue(p, i * 0.5, false);
                break;
            case 1:
                p = enums.addProperty(name);
                enums.setEnumNames(p, {"Off", "Once", "Continuous"});
                enums.setValue(p, i % 3, false);
                break;
            case 2:
                p = strings.addProperty(name);
                strings.setValue(p, QString("text %1").arg(i), false);
                break;
            default:
                p = commands.addProperty(name);
                commands.setValue(p, name, false);
                p->setCommand(true);
                break;
            }
            p->setVisibilityLevel(i % 3);
            sub->addSubProperty(p);
        }
    }
};

// The model is built once, outside the timed loop. A pass covers creating the browser, showing it,
// inserting the rows and handling the events this raised.
void BM_Insert_Browser(benchmark::State& state)
{
    Model model(int(state.range(0)));
    for (auto _ : state) {
        auto browser = std::make_unique<QtTreePropertyBrowser>();
        // Rows of a QTreeWidget start collapsed, so the browser's do too; otherwise the two would
        // lay out different numbers of rows.
        browser->setNewItemsExpanded(false);
        browser->resize(400, 800);
        browser->show();
        for (QtProperty* top : model.tops)
            browser->addProperty(top);
        QApplication::processEvents();
        // Tearing the browser down is kept out of the time. The properties stay in the model for
        // the next pass.
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
}

void BM_Insert_TreeWidget(benchmark::State& state)
{
    Model model(int(state.range(0)));
    for (auto _ : state) {
        auto tree = std::make_unique<QTreeWidget>();
        tree->setColumnCount(2);
        // Uniform heights let the view measure one row instead of all of them, so the baseline
        // runs in its faster setting.
        tree->setUniformRowHeights(true);
        tree->resize(400, 800);
        tree->show();
        // Names and value texts are read from the properties here, inside the timed part.
        benchsupport::fillTreeWidget(*tree, model.tops);
        QApplication::processEvents();
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

// The texts are matched against names such as "ExposureFeature0": "exp" finds one stem in seven,
// "feature12" finds numbers beginning with 12, and "zzz" finds nothing.
const QStringList kFilters{"exp", "gain", "", "feature12", "zzz", ""};

void BM_Filter_Browser(benchmark::State& state)
{
    Model model(5000);
    QtTreePropertyBrowser browser;
    browser.resize(400, 800);
    browser.show();
    for (QtProperty* top : model.tops)
        browser.addProperty(top);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        // The counter runs on across passes, so the seventh pass starts again at the first filter.
        browser.setFilterText(kFilters.at(n++ % kFilters.size()));
        QApplication::processEvents();
    }
}

// The plain way with a QTreeWidget: hide rows whose name does not match, keep
// the ancestors of those that do.
void BM_Filter_TreeWidget(benchmark::State& state)
{
    Model model(5000);
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setUniformRowHeights(true);
    tree.resize(400, 800);
    tree.show();
    benchsupport::fillTreeWidget(tree, model.tops);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        const QString text = kFilters.at(n++ % kFilters.size());
        // Visits children before deciding on their parent, and returns whether the item stays
        // shown. It is a std::function because the lambda has to call itself.
        std::function<bool(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) -> bool {
            // Only rows without children are matched by name. A category or group is shown solely
            // because something below it is.
            bool shown = item->childCount() == 0 && item->text(0).contains(text, Qt::CaseInsensitive);
            for (int i = 0; i < item->childCount(); ++i)
                shown = visit(item->child(i)) || shown;
            item->setHidden(!shown);
            return shown;
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            visit(tree.topLevelItem(i));
        QApplication::processEvents();
    }
}

int rowsOf(const QList<QtBrowserItem*>& items)
{
    int rows = 0;
    for (QtBrowserItem* item : items)
        rows += 1 + rowsOf(item->children());
    return rows;
}

int rowsOf(QTreeWidget& tree)
{
    int rows = 0;
    // The iterator also reaches collapsed rows, so the count does not depend on what is on screen.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++rows;
    return rows;
}

} // namespace

// Argument and UseRealTime become part of the printed name, as in
// "BM_Insert_Browser/200/real_time". The pairs given to the reporter in main must match it
// exactly, or their ratio line is left out.
BENCHMARK(BM_Insert_Browser)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Insert_TreeWidget)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Filter_Browser)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Filter_TreeWidget)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The tree property browser against a QTreeWidget: inserting rows, the name filter.");
    args.finish(argc, argv);
    // A platform set by the user wins. The default has to be in place before QApplication is
    // constructed, which is when Qt picks its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Warm-up: one small build of each kind before anything is measured.
    {
        Model warm(200);
        QtTreePropertyBrowser browser;
        for (QtProperty* top : warm.tops)
            browser.addProperty(top);
        QTreeWidget tree;
        benchsupport::fillTreeWidget(tree, warm.tops);
        // 200 features under 2 categories of 10 groups each, on both sides.
        benchsupport::requireWork(rowsOf(browser.topLevelItems()) == 222, "the browser holds no rows");
        benchsupport::requireWork(rowsOf(tree) == 222, "the plain tree holds no rows");
    }
    benchsupport::RatioReporter reporter({{"BM_Insert_Browser/200/real_time", "BM_Insert_TreeWidget/200/real_time"},
                                          {"BM_Insert_Browser/5000/real_time", "BM_Insert_TreeWidget/5000/real_time"},
                                          {"BM_Filter_Browser/real_time", "BM_Filter_TreeWidget/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives -1 if a command-line filter kept this benchmark from running.
    const double filterMs = reporter.millis("BM_Filter_Browser/real_time");
    std::printf("\nfilter change over 5000 rows: %.3f ms (reach: under 50 ms)\n", filterMs);
    return 0;
}
