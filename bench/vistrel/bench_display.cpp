// Display path: renderer composition of 5 MP frames with code outlines, and N
// display windows fed at a camera rate (frames shown, dropped, latency).
#include "../Args.h"
#include "../Work.h"
#include "DisplayThread.h"
#include "FrameInfo.h"
#include "Plavet/Plavet.h"
#include "QtDisplayWndEx.h"
#include "QtHybridFrame.h"
#include "Render.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

namespace {

// 2592 x 1944 is 5,038,848 pixels. The outline positions in drawOutlines are derived from these
// two numbers, so a render frame of another size needs those positions checked again.
constexpr int kWidth5MP = 2592;
constexpr int kHeight5MP = 1944;

CQtHybridFramePtr makeFrame(int w, int h, bool color)
{
    const int bpp = color ? 3 : 1;
    std::vector<uint8_t> p(size_t(w) * size_t(h) * size_t(bpp));
    // A ramp that climbs by about one per byte and wraps at 256 through the cast: byte 42 gives
    // 42, byte 43 gives 44 (5633 >> 7).
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 131) >> 7);
    SFrameInfo f;
    f.pData = p.data();
    f.nDataSize = uint32_t(p.size());
    f.nWidth = f.nWidthReg = uint32_t(w);
    f.nHeight = f.nHeightReg = uint32_t(h);
    f.nPixelType = color ? PixelFormat::BGR8Packed : PixelFormat::Mono8;
    return CQtHybridFramePtr(new CQtHybridFrame(f));
}

// Handed to the draw callback as its untyped user pointer, so it has to stay alive, at the same
// address, for as long as frames are rendered with it. A count of 0 draws nothing.
struct Outlines {
    CRender* render = nullptr;
    int count = 0;
};

void drawOutlines(void* hWnd, void* hDC, void* user, CQtHybridFramePtr)
{
    auto* o = static_cast<Outlines*>(user);
    for (int i = 0; i < o->count; ++i) {
        // Spreads the boxes without random numbers, so each run draws the same ones. For i = 50, x
        // = 40 + 4850 % 2392 = 106 and y = 40 + 2650 % 1744 = 946. With the largest remainders the
        // box still ends at x = 2551 and y = 1913, inside the 2592x1944 frame.
        const int x = 40 + (i * 97) % (kWidth5MP - 200);
        const int y = 40 + (i * 53) % (kHeight5MP - 200);
        const QColor c(0, 255, 0);
        // Four lines, each starting where the last one ended, close one tilted box; 200 outlines
        // therefore cost 800 drawLine calls a frame.
        o->render->drawLine(hWnd, hDC, x, y, x + 120, y + 10, c);
        o->render->drawLine(hWnd, hDC, x + 120, y + 10, x + 110, y + 130, c);
        o->render->drawLine(hWnd, hDC, x + 110, y + 130, x - 10, y + 120, c);
        o->render->drawLine(hWnd, hDC, x - 10, y + 120, x, y, c);
    }
}

// args: colour, surface width, surface height, zoomed crop, outlines
void BM_RenderFrame(benchmark::State& state)
{
    const bool color = state.range(0) != 0;
    const QSize surface(int(state.range(1)), int(state.range(2)));
    const bool zoomed = state.range(3) != 0;
    QWidget widget;
    PlWindow window(&widget);
    window.setSize(surface);
    CRender render;
    render.open(&window, 16, 16);
    const QRect whole(0, 0, kWidth5MP, kHeight5MP);
    // The crop is 800x450 around the middle, from (895, 746), and has the same 16:9 shape as both
    // surface sizes.
    render.setDisplayRect(zoomed ? QRect(whole.center() - QPoint(400, 225), QSize(800, 450)) : whole);
    Outlines outlines{&render, int(state.range(4))};
    render.setDrawCallback(&drawOutlines, &outlines);
    // Static because this function is entered again for each argument set: the two 5 MP frames,
    // one grey and one colour, are built once and shared by all of them.
    static CQtHybridFramePtr frames[2];
    if (!frames[color ? 1 : 0])
        frames[color ? 1 : 0] = makeFrame(kWidth5MP, kHeight5MP, color);
    const CQtHybridFramePtr frame = frames[color ? 1 : 0];
    // Renders once before timing starts, which proves that a picture really comes out and keeps
    // first-call costs out of the loop.
    benchsupport::requireWork(render.renderFrame(frame) && !window.takePicture(nullptr).isNull(),
                              "the render published no picture");
    for (auto _ : state) {
        if (!render.renderFrame(frame))
            state.SkipWithError("render failed");
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(color ? "BGR" : "Mono8") + (zoomed ? " zoomed" : " full"));
}

void renderArgs(benchmark::internal::Benchmark* b)
{
    // Gives 2 x 2 x 2 x 3 = 24 runs. The order inside Args must stay that of the state.range
    // indexes in BM_RenderFrame.
    for (int color : {0, 1})
        for (auto s : {std::pair<int, int>(1920, 1080), std::pair<int, int>(1280, 720)})
            for (int zoomed : {0, 1})
                for (int outlines : {0, 50, 200})
                    b->Args({color, s.first, s.second, zoomed, outlines});
}
BENCHMARK(BM_RenderFrame)->Apply(renderArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// args: windows, fps. Each run feeds every window for two seconds.
void BM_WindowsFed(benchmark::State& state)
{
    const int windows = int(state.range(0));
    const int fps = int(state.range(1));
    const CQtHybridFramePtr frame = makeFrame(1280, 960, false);
    QWidget top;
    const int columns = windows <= 1 ? 1 : windows <= 4 ? 2 : 4;
    std::vector<CQtDisplayWndEx*> wnds;
    // Submit times of accepted frames, one queue per window. The latency is right as long as a
    // window signals its accepted frames in the order they were given.
    std::vector<std::deque<qint64>> pending(static_cast<size_t>(windows));
    QElapsedTimer clock;
    clock.start();
    int64_t shown = 0, dropped = 0, offered = 0;
    double latencySum = 0.0, latencyMax = 0.0;
    for (int i = 0; i < windows; ++i) {
        auto* w = new CQtDisplayWndEx(&top);
        w->setGeometry((i % columns) * 320, (i / columns) * 240, 320, 240);
        // With w as context the lambda runs in the thread of w, the same one that runs the feeding
        // timer, so the queues and counters need no lock.
        QObject::connect(w, &CQtDisplayWndEx::signalNewFrameDisplayed, w, [&, i] {
            if (pending[size_t(i)].empty())
                return;
            const double ms = double(clock.nsecsElapsed() - pending[size_t(i)].front()) / 1e6;
            pending[size_t(i)].pop_front();
            ++shown;
            latencySum += ms;
            latencyMax = std::max(latencyMax, ms);
        });
        wnds.push_back(w);
    }
    top.resize(columns * 320, ((windows + columns - 1) / columns) * 240);
    top.show();
    for (auto _ : state) {
        QTimer feed;
        feed.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            for (int i = 0; i < windows; ++i) {
                ++offered;
                // Taken before displayImage, so the time spent in that call counts towards the
                // latency.
                const qint64 t = clock.nsecsElapsed();
                if (wnds[size_t(i)]->displayImage(frame))
                    pending[size_t(i)].push_back(t);
                else
                    ++dropped;
            }
        });
        // The interval is in whole milliseconds: 30 gives 33 ms and 60 gives 16 ms.
        feed.start(1000 / fps);
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        feed.stop();
        QTimer::singleShot(300, &loop, &QEventLoop::quit);  // let the queues drain
        loop.exec();
    }
    benchsupport::requireWork(shown > 0, "the display windows showed no frame");
    state.counters["offered"] = double(offered);
    state.counters["shown"] = double(shown);
    state.counters["dropped"] = double(dropped);
    state.counters["latency_ms_avg"] = shown ? latencySum / double(shown) : 0.0;
    state.counters["latency_ms_max"] = latencyMax;
}
// One iteration is fixed because it already lasts about 2.3 seconds; letting the library choose a
// count would only repeat it.
BENCHMARK(BM_WindowsFed)
    ->ArgsProduct({{1, 4, 16}, {30, 60}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The display library's render of 720p/1080p frames with 0, 50 and 200 code outlines,\nand 1, 4 and 16 display windows fed at 30 and 60 frames/s.");
    args.finish(argc, argv);
    // Must come before QApplication is constructed, which is when Qt picks its platform plugin. A
    // platform set by the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
