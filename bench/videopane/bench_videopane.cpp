// Cost of a video pane's overlays in the render pass: CDisplayLayerAdapter::draw
// with N codes, 16 code regions, five rectangle layers and the crosshair, against a
// plain QPainter drawing of the same outlines and texts on the same render pass
// (the same lines under their contrast outline, the same texts on their dark
// backing, the same rectangles and crosshair, drawn as a good Qt program would:
// fills for upright lines, line segments, texts laid out once), and beside the render without any
// overlay. Interleaved rounds; prints the ratios, the load average and the cores.
//   bench_videopane [--rounds N] [google benchmark flags]
#include "UnitVideoDisplay/DisplayLayer.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "LogicProcessor/Core/Preferences.h"

#include "DisplayThread.h"
#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "Plavet/Plavet.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"
#include "QtHybridFrame.h"
#include "Render.h"

#include "../Args.h"
#include "../InProcess.h"
#include "../Interleaved.h"
#include "../Work.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QWidget>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

// The rectangles of rectangle layer k in image pixels (before the layer's scale):
// its frame and four handles, as the pane's ROI rectangles draw.
std::vector<QRect> layerRects(int k, float sx, float sy)
{
    const int x = int((100 + k * 150) / sx), y = int((100 + k * 90) / sy);
    const int w = int(400 / sx), h = int(300 / sy);
    std::vector<QRect> out{QRect(x, y, w, h)};
    for (int c = 0; c < 4; ++c)
        out.emplace_back(x + (c % 2) * w - 4, y + (c / 2) * h - 4, 9, 9);
    return out;
}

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
        for (const QRect& r : layerRects(m_k, m_sx, m_sy))
            d->drawFrameRectOverlay(w, dc, r.x(), r.y(), r.width(), r.height(), QColor(0, 160, 255));
    }

private:
    int m_k;
    float m_sx = 1, m_sy = 1;
};

void drawThroughAdapter(void* w, void* dc, void* user, CQtHybridFramePtr frame)
{
    static_cast<CDisplayLayerAdapter*>(user)->draw(w, dc, frame);
}

// ---- the plain QPainter baseline ------------------------------------------------

struct PlainOverlay {
    QRect display;  // the image rectangle shown, inclusive corners
    int lineWidth = 1;
    int textSize = 20;
    // Kept from frame to frame, as a Qt program drawing every frame would: the font
    // of the last size and the laid-out texts.
    int fontPixels = -1;
    QFont font;
    QHash<QByteArray, QStaticText> texts;
};

QColor outlineOf(const QColor& c)
{
    const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    return luma < 128 ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 150);
}

// A rectangle's outline `width` pixels wide around its edges, as four fills.
void fillOutline(QPainter* p, const QRect& r, int width, const QColor& colour)
{
    const int h = width / 2;
    const QRect o = r.adjusted(-h, -h, h, h);
    p->fillRect(QRect(o.left(), o.top(), o.width(), width), colour);
    p->fillRect(QRect(o.left(), o.bottom() - width + 1, o.width(), width), colour);
    p->fillRect(QRect(o.left(), o.top() + width, width, o.height() - 2 * width), colour);
    p->fillRect(QRect(o.right() - width + 1, o.top() + width, width, o.height() - 2 * width), colour);
}

// Everything the adapter draws for one frame, with the QPainter calls a good Qt
// program would make: upright outlines and the crosshair filled, slanted outlines
// as line segments (contrast outline, then the colour), texts laid out once and
// kept (QStaticText) and drawn on their dark backing.
void drawPlain(void* hWnd, void* hDC, void* user, CQtHybridFramePtr frame)
{
    PlainOverlay& o = *static_cast<PlainOverlay*>(user);
    QPainter* p = Pl_GetPainter(hDC);
    const auto* record = frame ? static_cast<const CFrameChunkData*>(frame->getUserData()) : nullptr;
    if (!p || !record)
        return;
    const QSize window = static_cast<PlWindow*>(hWnd)->size();
    const int dw = o.display.width(), dh = o.display.height();
    const float sx = float(record->m_imageScale.m_inWidth) / float(record->m_imageScale.m_outWidth);
    const float sy = float(record->m_imageScale.m_inHeight) / float(record->m_imageScale.m_outHeight);
    auto map = [&](double x, double y, bool inclusive) {
        const int e = inclusive ? 1 : 0;
        return QPoint(int((int64_t(x) - o.display.left()) * (window.width() + e) / dw),
                      int((int64_t(y) - o.display.top()) * (window.height() + e) / dh));
    };
    auto point = [&](const SChunkPoint& c) { return map(int(float(c.x) / sx), int(float(c.y) / sy), false); };
    const int pixels = CRender::fittedTextSize(o.textSize, window.height());
    if (pixels != o.fontPixels) {
        o.font = p->font();
        o.font.setPixelSize(pixels);
        o.fontPixels = pixels;
        o.texts.clear();
    }
    p->setFont(o.font);
    p->setBrush(Qt::NoBrush);
    auto strokeLines = [&](const QColor& colour, const QLine* lines, int count) {
        p->setPen(QPen(outlineOf(colour), o.lineWidth + 2, Qt::SolidLine, Qt::FlatCap));
        p->drawLines(lines, count);
        p->setPen(QPen(colour, o.lineWidth, Qt::SolidLine, Qt::FlatCap));
        p->drawLines(lines, count);
    };
    auto quad = [&](const QColor& colour, const QPoint (&c)[4]) {
        const QLine lines[4] = {QLine(c[0], c[1]), QLine(c[1], c[2]), QLine(c[2], c[3]), QLine(c[3], c[0])};
        strokeLines(colour, lines, 4);
    };
    auto text = [&](QPoint at, const char* bytes, const QColor& colour) {
        const QByteArray key(bytes);
        auto it = o.texts.find(key);
        if (it == o.texts.end()) {
            QStaticText st(QString::fromUtf8(bytes));
            st.setTextFormat(Qt::PlainText);
            st.prepare(QTransform(), o.font);
            it = o.texts.insert(key, st);
        }
        const QSize size = it->size().toSize();
        at.setX(qBound(0, at.x(), qMax(0, window.width() - size.width())));
        at.setY(qBound(0, at.y(), qMax(0, window.height() - size.height())));
        p->fillRect(QRect(at.x() - 2, at.y(), size.width() + 4, size.height()), QColor(0, 0, 0, 150));
        p->setPen(colour);
        p->drawStaticText(at, *it);
    };
    for (const auto* set : {&record->m_barCode.m_codeResults, &record->m_qrCode.m_codeResults})
        for (const SCodeResult& code : *set) {
            const QPoint corners[4] = {point(code.corners[0]), point(code.corners[1]), point(code.corners[2]),
                                       point(code.corners[3])};
            const bool decoded = !code.codeData.empty();
            const QColor colour = decoded ? QColor(0, 255, 0) : QColor(255, 0, 0);
            if (decoded) {
                size_t top = 0;
                for (size_t k = 1; k < 4; ++k)
                    if (code.corners[k].x * code.corners[k].x + code.corners[k].y * code.corners[k].y >
                        code.corners[top].x * code.corners[top].x + code.corners[top].y * code.corners[top].y)
                        top = k;
                text(map(int(float(code.corners[top].x) / sx), int(float(code.corners[top].y - 40) / sy), true),
                     code.codeData.c_str(), colour);
            }
            quad(colour, corners);
        }
    for (int k = 0; k < 5; ++k)
        for (const QRect& r : layerRects(k, sx, sy)) {
            const QRect shown(map(r.left(), r.top(), true), map(r.right(), r.bottom(), true));
            const QColor colour(0, 160, 255);
            fillOutline(p, shown.adjusted(0, 0, -1, -1), o.lineWidth + 2, outlineOf(colour));
            fillOutline(p, shown.adjusted(0, 0, -1, -1), o.lineWidth, colour);
        }
    for (const SCodeRegionItem& item : record->m_codeRegion.m_regions) {
        const SChunkPoint& p0 = item.corners[0];
        text(map(int(float(p0.x + 10) / sx), int(float(p0.y) / sy), true), item.name.c_str(), QColor(0, 255, 0));
        const QPoint corners[4] = {point(item.corners[0]), point(item.corners[1]), point(item.corners[2]),
                                   point(item.corners[3])};
        quad(CCodeRegionLayer::statusColor(item.status), corners);
    }
    // The crosshair, as the cross layer sizes it: two filled bars under two.
    const uint32_t w = frame->getConvertedWidth(), h = frame->getConvertedHeight();
    const int a = CCrossLayer::halfLength(w, h);
    const int cx = int(w / 2), cy = int(h / 2);
    const std::shared_ptr<const SDisplaySettings> c = CConfiguration::instance()->displaySettings();
    const QColor colour(c->redCrosshair & 0xFF, c->greenCrosshair & 0xFF, c->blueCrosshair & 0xFF);
    const QPoint l = map(cx - a, cy, false), r = map(cx + a, cy, false);
    const QPoint t = map(cx, cy - a, false), b = map(cx, cy + a, false);
    for (int pass = 0; pass < 2; ++pass) {
        const int width = pass == 0 ? o.lineWidth + 2 : o.lineWidth;
        const QColor fill = pass == 0 ? outlineOf(colour) : colour;
        p->fillRect(QRect(l.x(), l.y() - width / 2, r.x() - l.x() + 1, width), fill);
        p->fillRect(QRect(t.x() - width / 2, t.y(), width, b.y() - t.y() + 1), fill);
    }
}

// ---- one pane's render pass -------------------------------------------------------

enum class Side { Bare, Ours, Plain };

// A 1280x1024 window showing w x h frames with `codes` codes, drawn by `side`.
struct Pane {
    QWidget widget;
    PlWindow window{&widget};
    CRender render;
    CVideoDisplayForm form;
    CDisplayLayerAdapter adapter;
    std::vector<std::unique_ptr<RectLayer>> layers;
    PlainOverlay plain;
    CQtHybridFramePtr frame;

    Pane(int w, int h, int codes, Side side)
    {
        window.setSize(QSize(1280, 1024));
        render.open(&window, 16, 16);
        render.setDisplayRect(QRect(0, 0, w, h));
        // "Adapter only": an empty display rectangle makes every overlay call return
        // before the painter, leaving the adapter's own work and the call chain.
        const bool adapterOnly = !qEnvironmentVariableIsEmpty("PANE_BENCH_ADAPTER_ONLY");
        form.displayWindow()->impl()->displayThread().setDisplayRect(adapterOnly ? QRect() : QRect(0, 0, w, h));
        adapter.setDisplayForm(&form);
        for (int k = 0; k < 5; ++k) {
            layers.emplace_back(new RectLayer(k));
            adapter.addLayer(layers.back().get());
        }
        adapter.crosshairEnabled = true;
        plain.display = QRect(0, 0, w, h);
        const int configured = CConfiguration::instance()->roiLineWidth;
        plain.lineWidth = configured >= 1 && configured <= 3 ? configured : 1;
        plain.textSize = form.displayWindow()->getTextSize();
        if (side == Side::Ours)
            render.setDrawCallback(&drawThroughAdapter, &adapter);
        else if (side == Side::Plain)
            render.setDrawCallback(&drawPlain, &plain);
        frame = makeFrame(w, h, codes);
        for (int i = 0; i < 3; ++i)  // warm-up
            render.renderFrame(frame);
    }
    bool renderOnce() { return render.renderFrame(frame); }
    QImage picture()
    {
        renderOnce();
        return window.takePicture(nullptr);
    }
};

// Ours and the plain drawing each put their overlays on the render: neither picture
// is the one without overlays. Once per size and code count, before the timed runs.
void requireDrawn(int w, int h, int codes)
{
    Pane bare(w, h, codes, Side::Bare);
    const QImage without = bare.picture();
    benchsupport::requireWork(!without.isNull(), "the render published no picture");
    Pane ours(w, h, codes, Side::Ours);
    benchsupport::requireWork(ours.picture() != without, "our overlays drew nothing");
    Pane plain(w, h, codes, Side::Plain);
    benchsupport::requireWork(plain.picture() != without, "the plain QPainter drawing drew nothing");
}

// args: width, height, codes, side
void BM_PaneRender(benchmark::State& state)
{
    const Side side = Side(state.range(3));
    Pane pane(int(state.range(0)), int(state.range(1)), int(state.range(2)), side);
    for (auto _ : state) {
        if (!pane.renderOnce())
            state.SkipWithError("render failed");
    }
    state.SetLabel(side == Side::Bare ? "no overlay" : (side == Side::Ours ? "ours, " : "plain QPainter, ") +
                                                           std::to_string(state.range(2)) + " codes");
}

void args(benchmark::internal::Benchmark* b)
{
    for (auto s : {std::pair<int, int>(1280, 1024), std::pair<int, int>(2448, 2048)}) {
        b->Args({s.first, s.second, 0, int(Side::Bare)});
        for (int codes : {0, 50, 200})
            for (Side side : {Side::Ours, Side::Plain})
                b->Args({s.first, s.second, codes, int(side)});
    }
}
BENCHMARK(BM_PaneRender)->Apply(args)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// Ours against the plain QPainter drawing, in interleaved rounds of 20 frames each.
void interleavedRounds(int rounds)
{
    constexpr int kFrames = 20;
    benchsupport::printHeader("Overlays in the render pass, ms per 20 frames in a 1280x1024 window: ours vs plain QPainter");
    benchsupport::printLoad();
    std::printf("cores: %s\n", benchsupport::coreList().c_str());
    for (auto s : {std::pair<int, int>(1280, 1024), std::pair<int, int>(2448, 2048)})
        for (int codes : {0, 50, 200}) {
            Pane ours(s.first, s.second, codes, Side::Ours);
            Pane plain(s.first, s.second, codes, Side::Plain);
            Pane bare(s.first, s.second, codes, Side::Bare);
            auto run = [](Pane& p) {
                return benchsupport::timedMs([&] {
                    for (int i = 0; i < kFrames; ++i)
                        p.renderOnce();
                });
            };
            const benchsupport::SRatio r = benchsupport::interleaved([&] { return run(ours); }, [&] { return run(plain); }, rounds);
            const benchsupport::SRatio b = benchsupport::interleaved([&] { return run(ours); }, [&] { return run(bare); }, rounds);
            const std::string what = std::to_string(s.first) + "x" + std::to_string(s.second) + ", " +
                                     std::to_string(codes) + " codes";
            benchsupport::printRow((what + " vs plain").c_str(), r);
            benchsupport::printRow((what + " vs no overlay").c_str(), b);
        }
    benchsupport::printLoad();
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv,
                            "A video pane's render pass with 0, 50 and 200 codes against a plain QPainter drawing\n"
                            "the same, then interleaved rounds of both.");
    const int rounds = args.integer("--rounds", 15, "interleaved rounds");
    const bool googleRuns = !args.flag("--rounds-only", "only the interleaved rounds");
    args.finish(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    std::printf("load average: %s; cores: %s\n", benchsupport::loadAverage().c_str(), benchsupport::coreList().c_str());
    for (auto s : {std::pair<int, int>(1280, 1024), std::pair<int, int>(2448, 2048)})
        for (int codes : {0, 50, 200})
            requireDrawn(s.first, s.second, codes);
    if (googleRuns)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    interleavedRounds(rounds);
    return 0;
}
