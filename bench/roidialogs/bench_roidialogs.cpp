// The auto-tune ROI dialog's live path per frame, offscreen: a 2448 x 2048 Mono8
// picture handed over by a capture thread to the auto-tune view (1221 x 707), and
// the view repainted. Measured: CPU time of the GUI thread per frame. Baseline: a
// plain QLabel of the same size showing the same picture, scaled beforehand.
#include "../Args.h"
#include "../InProcess.h"
#include "../Work.h"
#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"
#include "UIComponent/RegionEdit/MultiRectView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace {
// Measures how much GUI-thread CPU time it takes to show one new picture, first in the auto-tune
// view and then in a plain label. Both benchmarks alternate between two pictures, so each
// iteration shows a changed one, and both report their own measured time to the library instead of
// its wall clock. Each leaves its mean in a global, which main prints as two figures and a ratio
// once the runs are over. Picture creation, the worker thread's hand-over and the label's scaling
// stay outside the timed spans.
const QSize kView(1221, 707);

// Counts only the calling thread's CPU time, so both readings of a span must come from the same
// thread. Time spent blocked or on other threads is left out.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QImage frame(int shift)
{
    QImage image(2448, 2048, QImage::Format_Grayscale8);
    image.fill(60);
    QPainter p(&image);
    p.setPen(QPen(QColor(230, 230, 230), 12));
    for (int x = shift % 200; x < 2448; x += 200)
        p.drawLine(x, 0, x + 400, 2048);
    return image;
}

// A thread that runs one job at a time for the caller: the capture thread.
class Worker {
public:
    Worker() : m_thread([this] { run(); }) {}
    ~Worker()
    {
        {
            // The lock must be released before the join: run() needs it to wake and see m_stop.
            std::lock_guard<std::mutex> l(m_lock);
            m_stop = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }
    // Blocks until the job has finished, so a job may capture the caller's locals by reference. An
    // empty job returns at once, and a job that calls this again would deadlock, because it runs
    // with m_lock held.
    void runAndWait(std::function<void()> job)
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_job = std::move(job);
        m_cond.notify_all();
        m_cond.wait(l, [this] { return !m_job; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> l(m_lock);
        for (;;) {
            m_cond.wait(l, [this] { return m_stop || m_job; });
            if (m_stop)
                return;
            m_job();
            // Clearing the job is the completion signal runAndWait waits for. Both directions
            // share one condition variable.
            m_job = nullptr;
            m_cond.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::function<void()> m_job;
    bool m_stop = false;
    // Declared last so that the lock, the condition and the flag exist before the thread starts
    // using them.
    std::thread m_thread;
};

double g_ours = 0, g_baseline = 0;

void BM_AutoTuneViewFrame(benchmark::State& state)
{
    const QImage frames[2] = {frame(0), frame(100)};
    CAutoTuneRoiManager model;
    CMultiCodeAutoTuneROIDrawableImageView view;
    view.setRoiManager(&model);
    view.resize(kView);
    view.show();
    QCoreApplication::processEvents();
    const QImage blank = view.grab().toImage();
    // Shown before timing starts, so the first picture's one-time costs are not measured. The loop
    // then begins with frames[1].
    view.setImage(frames[0]);
    QCoreApplication::processEvents();
    view.repaint();
    Worker capture;
    int i = 0;
    double gui = 0;
    for (auto _ : state) {
        const QImage& next = frames[++i % 2];
        // The GUI thread is blocked here, so setImage must not wait for it.
        capture.runAndWait([&] { view.setImage(next); });
        const double t0 = threadCpuSeconds();
        QCoreApplication::processEvents(); // the queued hand-over
        view.repaint();
        const double spent = threadCpuSeconds() - t0;
        gui += spent;
        state.SetIterationTime(spent);
    }
    // The frames reached the view: it no longer looks as it did without one.
    benchsupport::requireWork(view.grab().toImage() != blank, "the auto-tune view showed no frame");
    // Mean in milliseconds: 1.2 s over 200 iterations gives 6 ms. The measured run overwrites the
    // warm-up's value.
    g_ours = gui / double(state.iterations()) * 1000.0;
    state.counters["gui_ms_per_frame"] = g_ours;
}

void BM_PlainLabelFrame(benchmark::State& state)
{
    const QImage frames[2] = {frame(0), frame(100)};
    QImage scaled[2];
    // Keeping the aspect ratio, the height limits the size: 2448 x 2048 becomes 845 x 707.
    for (int k = 0; k < 2; ++k)
        scaled[k] = frames[k].scaled(kView, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QLabel label;
    label.setAlignment(Qt::AlignCenter);
    label.resize(kView);
    label.show();
    QCoreApplication::processEvents();
    const QImage blank = label.grab().toImage();
    int i = 0;
    double gui = 0;
    for (auto _ : state) {
        const QImage& next = scaled[++i % 2];
        const double t0 = threadCpuSeconds();
        // The conversion to a pixmap is timed as part of the baseline's cost.
        label.setPixmap(QPixmap::fromImage(next));
        QCoreApplication::processEvents();
        label.repaint();
        const double spent = threadCpuSeconds() - t0;
        gui += spent;
        state.SetIterationTime(spent);
    }
    benchsupport::requireWork(label.grab().toImage() != blank, "the plain label showed no frame");
    g_baseline = gui / double(state.iterations()) * 1000.0;
    state.counters["gui_ms_per_frame"] = g_baseline;
}
} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The auto-tune view's GUI-thread time per 2448x2048 frame against a plain QLabel.");
    args.finish(argc, argv);
    // Must be set before QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    // Warm-up runs first, then the measured ones, side by side.
    benchmark::RegisterBenchmark("warmup/AutoTuneView", BM_AutoTuneViewFrame)->UseManualTime()->Iterations(10);
    benchmark::RegisterBenchmark("warmup/PlainLabel", BM_PlainLabelFrame)->UseManualTime()->Iterations(10);
    benchmark::RegisterBenchmark("AutoTuneView/frame", BM_AutoTuneViewFrame)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainLabel/frame", BM_PlainLabelFrame)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nGUI-thread time per frame (2448x2048 Mono8 in 1221x707):\n");
    std::printf("  ours (auto-tune view)   %.3f ms\n", g_ours);
    std::printf("  baseline (plain QLabel) %.3f ms\n", g_baseline);
    // A baseline still at 0 prints a ratio of 0.00 instead of dividing by zero.
    std::printf("  ratio ours/baseline     %.2f\n", g_baseline > 0 ? g_ours / g_baseline : 0.0);
    std::printf("  target                  <= 8 ms: %s\n", g_ours <= 8.0 ? "met" : "NOT met");
    return 0;
}
