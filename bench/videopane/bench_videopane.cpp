// Cost of a video pane's overlays in the render pass: CDisplayLayerAdapter::draw
// with N codes, 16 code regions, five rectangle layers and the crosshair, beside
// the same render without a draw callback. Prints the added milliseconds per frame.
#include "UnitVideoDisplay/DisplayLayer.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "DisplayThread.h"
#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "Plavet/Plavet.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"
#include "QtHybridFrame.h"
#include "Render.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

void releaseRecord(void* data) { delete static_cast<CFrameChunkData*>(data); }

CQtHybridFramePtr makeFrame(int w, int h, int codes)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 131) >> 7);
    SFrameInfo f;
    f.pData = p.data();
    f.nDataSize = uint32_t(p.size());
    f.nWidth = f.nWidthReg = uint32_t(w);
    f.nHeight = f.nHeightReg = uint32_t(h);
    f.nPixelType = PixelFormat::Mono8;
    CQtHybridFramePtr frame(new CQtHybridFrame(f));
    auto* r = new CFrameChunkData;
    r->m_imageScale.m_inWidth = w;
    r->m_imageScale.m_inHeight = h;
    r->m_imageScale.m_outWidth = w;
    r->m_imageScale.m_outHeight = h;
    for (int i = 0; i < codes; ++i) {
        SCodeResult c;
        c.codeData = i % 5 ? "0123456789ABCDEF" : "";
        const int x = 40 + (i * 97) % (w - 200), y = 60 + (i * 53) % (h - 200);
        c.corners = {{x, y}, {x + 120, y + 10}, {x + 110, y + 130}, {x - 10, y + 120}};
        (i % 2 ? r->m_qrCode : r->m_barCode).m_codeResults.push_back(c);
    }
    r->m_barCode.m_codeNum = int32_t(r->m_barCode.m_codeResults.size());
    r->m_qrCode.m_codeNum = int32_t(r->m_qrCode.m_codeResults.size());
    for (int i = 0; i < 16; ++i) {
        SCodeRegionItem g;
        g.name = "Region" + std::to_string(i + 1);
        g.status = 1 + i % 4;
        const int x = 20 + (i % 4) * (w / 4), y = 20 + (i / 4) * (h / 4);
        g.corners = {{x, y}, {x + w / 5, y}, {x + w / 5, y + h / 5}, {x, y + h / 5}};
        r->m_codeRegion.m_regions.push_back(g);
    }
    frame->setUserData(r, &releaseRecord);
    return frame;
}

// A rectangle layer, as the pane's ROI rectangles draw: a frame and four handles.
class RectLayer : public CDisplayLayer {
public:
    explicit RectLayer(int k) : m_k(k) {}
    void setScale(float sx, float sy) override
    {
        m_sx = sx;
        m_sy = sy;
    }
    void draw(CVideoDisplayForm* surface, void* w, void* dc, CQtHybridFramePtr, bool) override
    {
        CQtDisplayWndEx* d = surface->displayWindow();
        const int x = int((100 + m_k * 150) / m_sx), y = int((100 + m_k * 90) / m_sy);
        d->drawFrameRectOverlay(w, dc, x, y, int(400 / m_sx), int(300 / m_sy), QColor(0, 160, 255));
        for (int h = 0; h < 4; ++h)
            d->drawFrameRectOverlay(w, dc, x + (h % 2) * int(400 / m_sx) - 4, y + (h / 2) * int(300 / m_sy) - 4, 9, 9,
                             QColor(0, 160, 255));
    }

private:
    int m_k;
    float m_sx = 1, m_sy = 1;
};

void drawThroughAdapter(void* w, void* dc, void* user, CQtHybridFramePtr frame)
{
    static_cast<CDisplayLayerAdapter*>(user)->draw(w, dc, frame);
}

// args: width, height, codes (-1: render without a callback)
void BM_PaneRender(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), codes = int(state.range(2));
    QWidget widget;
    PlWindow window(&widget);
    window.setSize(QSize(1280, 1024));
    CRender render;
    render.open(&window, 16, 16);
    render.setDisplayRect(QRect(0, 0, w, h));
    CVideoDisplayForm form;
    // "Adapter only": an empty display rectangle makes every overlay call return
    // before the painter, leaving the adapter's own work and the call chain.
    const bool adapterOnly = !qEnvironmentVariableIsEmpty("PANE_BENCH_ADAPTER_ONLY");
    form.displayWindow()->impl()->displayThread().setDisplayRect(adapterOnly ? QRect() : QRect(0, 0, w, h));
    CDisplayLayerAdapter adapter;
    adapter.setDisplayForm(&form);
    std::vector<std::unique_ptr<RectLayer>> layers;
    for (int k = 0; k < 5; ++k) {
        layers.emplace_back(new RectLayer(k));
        adapter.addLayer(layers.back().get());
    }
    adapter.crosshairEnabled = true;
    if (codes >= 0)
        render.setDrawCallback(&drawThroughAdapter, &adapter);
    const CQtHybridFramePtr frame = makeFrame(w, h, codes < 0 ? 0 : codes);
    for (int i = 0; i < 3; ++i)  // warm-up
        render.renderFrame(frame);
    for (auto _ : state) {
        if (!render.renderFrame(frame))
            state.SkipWithError("render failed");
    }
    state.SetLabel(codes < 0 ? "no callback" : std::to_string(codes) + " codes");
}

void args(benchmark::internal::Benchmark* b)
{
    for (auto s : {std::pair<int, int>(1280, 1024), std::pair<int, int>(2448, 2048)})
        for (int codes : {-1, 0, 50, 200})
            b->Args({s.first, s.second, codes});
}
BENCHMARK(BM_PaneRender)->Apply(args)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Console output plus the side-by-side table of added cost per frame.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            int w = 0, h = 0, codes = 0;
            if (std::sscanf(name.c_str(), "BM_PaneRender/%d/%d/%d", &w, &h, &codes) == 3)
                m_ms[{w, codes}] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-11s %-7s %12s %12s %10s %8s\n", "frame", "codes", "ours ms", "baseline ms", "added ms", "ratio");
        for (int w : {1280, 2448}) {
            const double base = m_ms[{w, -1}];
            for (int codes : {0, 50, 200}) {
                const double ours = m_ms[{w, codes}];
                std::printf("%-11s %-7d %12.3f %12.3f %10.3f %8.2f\n", w == 1280 ? "1280x1024" : "2448x2048", codes,
                            ours, base, ours - base, base > 0 ? ours / base : 0.0);
            }
        }
    }

private:
    std::map<std::pair<int, int>, double> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
