// CHistoryWidget::addResult on the GUI thread, offscreen: results of two code sets
// with four codes, both record files open, the history list full (50 entries),
// 16 device tags in turn (the panel's current device is one of them). Also the
// worst case, every result from the current device, and that case with the repaint
// that follows. Baselines: the record rows alone, built and written to the same two
// files (buildRecordRows + writeRecordRows); and the plain panel: the same rows
// written, put in a plain QTreeWidget of the same size (newest first, 50 kept,
// expanded) with the same five statistic texts and the same grade rows of the
// selected result in three quality lists, without and with the repaint: the same
// work as ours, done with plain Qt widgets.
// Target: median under 100 us per call.
#include "../Args.h"
#include "../InProcess.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include "../Interleaved.h"
#include "../Work.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// Each benchmark body builds a fresh result outside the clock, times one call with timeUs and
// passes the time to the benchmark library; once g_record is set it also stores the time for the
// medians printed at the end. main creates both panels, fills each to 50 rows and checks their
// output before it registers and runs anything, because the bodies reach the panels through
// g_panel and g_plain. PlainHistory::add borrows the record-row functions of g_panel, so that
// panel must outlive the plain one. After the registered runs, interleaved rounds repeat the
// comparison with and without the repaint.
CHistoryWidget* g_panel = nullptr;
// Filled in main before any benchmark runs. Entry 0 is passed as the current device in every
// addResult call, and BM_AddResult16Tags divides by the size, so the list must not be empty.
QStringList g_tags;
// Samples in microseconds, one per recorded call.
std::vector<double> g_ours, g_worst, g_baseline;

// Returns 2 * items strings, the value at index 2r and its letter at 2r + 1, the layout
// showQuality reads. With items = 8 the list runs "3.5", "A", "3.4", "B" and ends with "2.8", "D";
// the letters repeat after four.
QStringList grades(int items)
{
    QStringList out;
    for (int i = 0; i < items; ++i)
        out << QString::number(3.5 - 0.1 * i, 'f', 1) << QString(QChar('A' + i % 4));
    return out;
}

// The stamp serves as time, total and part of the code text, so successive results differ in what
// has to be formatted. The counts add up: stamp - 2 complete, 1 partial and 1 unread make stamp in
// total.
SAlgorithmResult makeResult(qint64 stamp)
{
    SAlgorithmResult r;
    r.status = QStringLiteral("Complete");
    r.timeStamp = stamp;
    r.totalCount = stamp;
    r.completeCount = stamp - 2;
    r.partialCount = 1;
    r.noReadCount = 1;
    const char* const kinds[] = {"Barcode", "Matrix Code"};
    for (int g = 0; g < 2; ++g) {
        SAlgorithmCodeGroup group;
        group.kindName = QString::fromLatin1(kinds[g]);
        group.detectTime = 2500 + 700 * g;
        group.status = QStringLiteral("Complete");
        for (int c = 0; c < 2; ++c) {
            SAlgorithmCodeItem code;
            // The text depends on stamp and c but not on the group, so the four codes of a result
            // carry two distinct texts.
            code.codeData = QStringLiteral("LOT-%1-%2/A").arg(stamp).arg(c);
            code.codeType = g == 0 ? QStringLiteral("Code128") : QStringLiteral("DataMatrix");
            code.totalScore = QStringLiteral("3.4");
            code.totalGrade = QStringLiteral("A");
            code.gradeOk = QStringLiteral("OK");
            code.iso15416 = grades(8);
            code.iso15415 = grades(13);
            code.iso29158 = grades(13);
            group.codes << code;
        }
        r.groups << group;
    }
    return r;
}

// Wall time of one call of f as a fractional count of microseconds, so calls shorter than one
// microsecond do not round to zero.
template <typename F> double timeUs(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Raised before each makeResult call, in the filling, the benchmarks and the rounds alike, so no
// two results of a run share a stamp.
qint64 g_stamp = 1700000000000;

// Stays false through the warm-up runs, whose times therefore stay out of the sample vectors; the
// startRecording benchmark turns it on.
bool g_record = false;

void BM_AddResult16Tags(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        // One call in 16 is for the current device, so 15 of every 16 samples, and with them the
        // median, describe results from the other devices.
        const QString& tag = g_tags[i++ % g_tags.size()];
        const double us = timeUs([&] { benchmark::DoNotOptimize(g_panel->addResult(tag, g_tags[0], r)); });
        // Manual timing expects seconds: 50 us is passed as 0.00005.
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_ours.push_back(us);
    }
}

void BM_AddResultCurrentDevice(benchmark::State& state)
{
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        const double us = timeUs([&] { benchmark::DoNotOptimize(g_panel->addResult(g_tags[0], g_tags[0], r)); });
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_worst.push_back(us);
    }
}

std::vector<double> g_painted, g_plainUnpainted;

// The same with the repaint that follows on the GUI thread (offscreen backing store).
void BM_AddResultCurrentDevicePainted(benchmark::State& state)
{
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        const double us = timeUs([&] {
            benchmark::DoNotOptimize(g_panel->addResult(g_tags[0], g_tags[0], r));
            // Qt defers painting to the event loop, so the events are handled inside the clock;
            // otherwise the repaint would fall outside the measured time.
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_painted.push_back(us);
    }
}

// The plain panel: the list and the five statistic texts, at the panel's size.
struct PlainHistory {
    // Parent of the labels and the tree, which are therefore deleted with it.
    QWidget window;
    QTreeWidget* tree = nullptr;
    QLabel* labels[5] = {};
    QTreeWidget* quality[3] = {};  // ISO 15416, 15415 and 29158 grades of the selected row
    PlainHistory()
    {
        auto* layout = new QVBoxLayout(&window);
        auto* numbers = new QHBoxLayout;
        for (QLabel*& l : labels) {
            l = new QLabel(&window);
            numbers->addWidget(l);
        }
        layout->addLayout(numbers);
        tree = new QTreeWidget(&window);
        tree->setColumnCount(9);
        tree->setUniformRowHeights(true);
        layout->addWidget(tree);
        // Hidden, as ours keeps its quality panel until asked for.
        const int rows[3] = {8, 13, 13};
        for (int t = 0; t < 3; ++t) {
            // Created without a parent, so the destructor has to delete it.
            quality[t] = new QTreeWidget;
            quality[t]->setColumnCount(3);
            for (int r = 0; r < rows[t]; ++r)
                quality[t]->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(r)}));
        }
        window.resize(1200, 320);
        window.show();
    }
    ~PlainHistory()
    {
        for (QTreeWidget* t : quality)
            delete t;
    }
    // Expects value and letter in turn, as grades() writes them, and puts the letter in column 1
    // and the value in column 2. Row 2 of a list from grades(8) reads indices 5 and 4 and shows
    // "C" and "3.3".
    void showQuality(const SAlgorithmCodeItem& code)
    {
        const QStringList* lists[3] = {&code.iso15416, &code.iso15415, &code.iso29158};
        for (int t = 0; t < 3; ++t)
            for (int r = 0; r < quality[t]->topLevelItemCount(); ++r) {
                QTreeWidgetItem* item = quality[t]->topLevelItem(r);
                // Testing the higher index covers both reads: row 7 of a 16-entry list needs index
                // 15 and passes. An empty code fails the test in each row, which clears the texts
                // of the previous result.
                const bool has = 2 * r + 1 < lists[t]->size();
                item->setText(1, has ? lists[t]->at(2 * r + 1) : QString());
                item->setText(2, has ? lists[t]->at(2 * r) : QString());
            }
    }
    void add(const SAlgorithmResult& r)
    {
        // The rows come from the measured panel's own builder and writer, so both sides carry the
        // same record work. g_panel must be set before this is called.
        const SRecordRows rows = g_panel->buildRecordRows(r);
        g_panel->writeRecordRows(rows);
        const quint64 total = quint64(r.totalCount), ok = quint64(r.completeCount);
        labels[0]->setText(QString::number(total));
        labels[1]->setText(QString::number(ok));
        labels[2]->setText(QString::number(total - ok));
        // A total of zero shows 0.00% instead of dividing by zero. With the stamps used here two
        // results out of about 1.7e12 are not complete, so the text rounds to 100.00%.
        labels[3]->setText(QString::number(total ? 100.0 * double(ok) / double(total) : 0.0, 'f', 2) + "%");
        labels[4]->setText(QString::number(total ? 100.0 * double(r.noReadCount) / double(total) : 0.0, 'f', 2) + "%");
        // The empty string fills column 0, which shifts the record values to start at column 1.
        // The row list must hold at least one row, the summary.
        auto* top = new QTreeWidgetItem(QStringList{QString()} + rows.first().values);
        tree->insertTopLevelItem(0, top);
        QList<QTreeWidgetItem*> children;
        // Row 0 has already become the top item, so the children start at 1; they are collected
        // first and attached in one call.
        for (int i = 1; i < rows.size(); ++i)
            children << new QTreeWidgetItem(QStringList{QString()} + rows.at(i).values);
        top->addChildren(children);
        // The newest result sits at index 0, so the last item is the oldest. takeTopLevelItem
        // hands the item to the caller, hence the delete, which also frees its child rows.
        while (tree->topLevelItemCount() > 50)
            delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
        tree->setCurrentItem(top);
        // Expanding works through the tree that holds the item, so it comes after the insertion.
        top->setExpanded(true);
        // The summary row of a result of two code sets carries no grades: the lists empty.
        showQuality(rows.size() == 1 && !r.groups.isEmpty() && !r.groups.first().codes.isEmpty()
                        ? r.groups.first().codes.first()
                        : SAlgorithmCodeItem());
    }
};
// Points to a local object of main and is valid only while that object's block runs.
PlainHistory* g_plain = nullptr;
std::vector<double> g_plainPainted;

void BM_PlainPainted(benchmark::State& state)
{
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        const double us = timeUs([&] {
            g_plain->add(r);
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_plainPainted.push_back(us);
    }
}

// The same work as ours without the repaint.
void BM_PlainUnpainted(benchmark::State& state)
{
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        const double us = timeUs([&] { g_plain->add(r); });
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_plainUnpainted.push_back(us);
    }
    // The updates queued by the loop are handled here, untimed, so they do not land in the first
    // call of the painted benchmark registered next.
    QCoreApplication::processEvents();
}

// Gives the cost of building and writing the record rows with no list or labels updated, the floor
// against which the 16-tag case is set.
void BM_RecordRowsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        const SAlgorithmResult r = makeResult(++g_stamp);
        const double us = timeUs([&] { g_panel->writeRecordRows(g_panel->buildRecordRows(r)); });
        state.SetIterationTime(us / 1e6);
        if (g_record)
            g_baseline.push_back(us);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The read-result history: a result of the current device added and painted, against a\nplain widget doing the same.");
    args.finish(argc, argv);
    // QApplication chooses its platform plugin while it is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    // Declared before the panels' block, so the folder outlives both panels and is removed when
    // main returns.
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (int i = 0; i < 16; ++i)
        g_tags << QStringLiteral("SimReader-G3_BENCH%1").arg(i, 2, 10, QLatin1Char('0'));
    {
        CHistoryWidget panel;
        g_panel = &panel;
        panel.resize(1200, 320);
        panel.show();
        panel.changeModel(WORK_MODEL_QUICK);
        panel.clearCurrentShow(g_tags[0]);
        // Becomes false if any of the 50 calls returns false. addResult stands to the left of &&,
        // so a failed call does not stop the later ones from filling the list.
        bool added = true;
        for (int i = 0; i < 50; ++i)
            added = panel.addResult(g_tags[0], g_tags[0], makeResult(++g_stamp)) && added;
        // Declared after panel and so destroyed before it, which keeps g_panel usable for as long
        // as the plain panel exists.
        PlainHistory plain;
        g_plain = &plain;
        for (int i = 0; i < 50; ++i)
            plain.add(makeResult(++g_stamp));
        // Handles the layout and paint events of the filling now, so the first timed repaint does
        // not include them.
        QCoreApplication::processEvents();
        // Both sides list the results and write both record files.
        const auto* list = panel.findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
        benchsupport::requireWork(added && list && list->topLevelItemCount() == 50, "the panel listed no results");
        benchsupport::requireWork(panel.isRecordFileOpen() && panel.isTextRecordFileOpen() &&
                                      QFileInfo(panel.recordFilePath()).size() > 0 &&
                                      QFileInfo(panel.textRecordFilePath()).size() > 0,
                                  "the record files were not written");
        benchsupport::requireWork(plain.tree->topLevelItemCount() == 50 && plain.tree->topLevelItem(0)->childCount() > 0 &&
                                      !plain.labels[0]->text().isEmpty(),
                                  "the plain panel listed no results");

        // Warm-up first (registration order is run order), then the measured runs.
        benchmark::RegisterBenchmark("warmup/addResult", BM_AddResult16Tags)->UseManualTime()->Iterations(300);
        benchmark::RegisterBenchmark("warmup/recordRows", BM_RecordRowsOnly)->UseManualTime()->Iterations(300);
        benchmark::RegisterBenchmark("warmup/painted", BM_AddResultCurrentDevicePainted)->UseManualTime()->Iterations(100);
        benchmark::RegisterBenchmark("warmup/plainPainted", BM_PlainPainted)->UseManualTime()->Iterations(100);
        // Run as a one-iteration benchmark so that the flag changes between the last warm-up and
        // the first measured run, all inside a single RunSpecifiedBenchmarks call.
        benchmark::RegisterBenchmark("startRecording", [](benchmark::State& state) {
            for (auto _ : state)
                g_record = true;
        })->Iterations(1);
        // A fixed count of 4000 gives each of the 16 tags 250 results.
        benchmark::RegisterBenchmark("addResult/16 tags", BM_AddResult16Tags)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("addResult/current device", BM_AddResultCurrentDevice)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("addResult+repaint/current device", BM_AddResultCurrentDevicePainted)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("baseline/record rows only", BM_RecordRowsOnly)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("baseline/plain panel", BM_PlainUnpainted)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("baseline/plain panel+repaint", BM_PlainPainted)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();
        // The painted case once more in interleaved rounds of 200 calls each.
        const benchsupport::SRatio painted = benchsupport::interleaved(
            [&] {
                // Converts the milliseconds of 200 calls to microseconds per call: 20 ms becomes
                // 20 * 1000 / 200 = 100 us.
                return benchsupport::timedMs([&] {
                           for (int i = 0; i < 200; ++i) {
                               g_panel->addResult(g_tags[0], g_tags[0], makeResult(++g_stamp));
                               QCoreApplication::processEvents();
                           }
                       })
                    * 1000.0 / 200;
            },
            [&] {
                return benchsupport::timedMs([&] {
                           for (int i = 0; i < 200; ++i) {
                               g_plain->add(makeResult(++g_stamp));
                               QCoreApplication::processEvents();
                           }
                       })
                    * 1000.0 / 200;
            },
            9);
        // And without the repaint (the events of the round are handled after it, untimed).
        const benchsupport::SRatio unpainted = benchsupport::interleaved(
            [&] {
                const double ms = benchsupport::timedMs([&] {
                    for (int i = 0; i < 200; ++i)
                        g_panel->addResult(g_tags[0], g_tags[0], makeResult(++g_stamp));
                });
                // The round's time is already taken; handling its events here keeps the pending
                // repaint out of the other side's next round.
                QCoreApplication::processEvents();
                return ms * 1000.0 / 200;
            },
            [&] {
                const double ms = benchsupport::timedMs([&] {
                    for (int i = 0; i < 200; ++i)
                        g_plain->add(makeResult(++g_stamp));
                });
                QCoreApplication::processEvents();
                return ms * 1000.0 / 200;
            },
            9);
        benchsupport::printHeader("History, current device, per result", "us");
        benchsupport::printRow("addResult + repaint vs plain panel + repaint", painted);
        benchsupport::printRow("addResult vs plain panel (unpainted)", unpainted);
        benchsupport::printLoad();
        // Both pointers are cleared before the objects they refer to go out of scope.
        g_plain = nullptr;
        g_panel = nullptr;
    }
    // The process leaves the temporary folder before the folder is removed.
    QDir::setCurrent(previous);

    // These medians come from the recorded benchmark samples; the interleaved rounds above do not
    // add to them.
    const double ours = benchsupport::middleSample(g_ours), worst = benchsupport::middleSample(g_worst), base = benchsupport::middleSample(g_baseline);
    const double painted = benchsupport::middleSample(g_painted);
    std::printf("\nGUI-thread time per addResult call (median, microseconds):\n");
    std::printf("  %-40s %8.1f us\n", "ours, 16 tags in turn", ours);
    std::printf("  %-40s %8.1f us\n", "ours, every result of the current device", worst);
    std::printf("  %-40s %8.1f us\n", "ours, current device, with the repaint", painted);
    std::printf("  %-40s %8.1f us\n", "baseline, record rows only", base);
    std::printf("  %-40s %8.1f us\n", "baseline, plain panel, with the repaint", benchsupport::middleSample(g_plainPainted));
    std::printf("  ratio ours/baseline (painted)            %.2f\n",
                benchsupport::middleSample(g_plainPainted) > 0 ? painted / benchsupport::middleSample(g_plainPainted) : 0.0);
    std::printf("  %-40s %8.1f us\n", "baseline, plain panel, no repaint", benchsupport::middleSample(g_plainUnpainted));
    std::printf("  ratio ours/plain panel (current device)  %.2f\n",
                benchsupport::middleSample(g_plainUnpainted) > 0 ? worst / benchsupport::middleSample(g_plainUnpainted) : 0.0);
    std::printf("  ratio ours/record rows only (16 tags)    %.2f\n", base > 0 ? ours / base : 0.0);
    std::printf("  target median < 100 us: 16 tags %s, current device %s\n", ours < 100 ? "met" : "NOT met",
                worst < 100 ? "met" : "NOT met");
    // 16 * 30 = 480 results a second, so ours * 480 is microseconds of work per second, and
    // dividing by 1e4 turns that into percent: 50 us gives 2.40 %.
    std::printf("  16 readers x 30 results/s: %.2f %% of the GUI thread\n", ours * 480 / 1e4);
    return 0;
}
