// The LED panel's paint: a 400*300 package with four groups, two of them lit and
// one hovered, on a connected simulated reader, offscreen. Ours: the panel's own
// paint (pictures cached, states read on updates). Baseline: the same pictures,
// loaded once, drawn with a plain QPainter at the same places from the same states.
// Interleaved rounds, medians.
#include "../Args.h"
#include "../InProcess.h"
#include "../../tests/common/SimReaders.h"
#include "../../tests/readerpages/LedPackage.h"

#include "UnitCentralWidget/Light/LedSetting.h"
#include "UnitCentralWidget/Light/LightBase.h"
#include "UnitCentralWidget/Light/MyLabel.h"

#include "../Interleaved.h"
#include "../Work.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>

#include <QtGui/private/qzipwriter_p.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {
struct Rig {
    testsupport::SimReaders sims;
    CRvDevicePtr device;
    CLightBase base;
    CLedSetting led;
    QImage target{200, 150, QImage::Format_ARGB32_Premultiplied};
    QString hovered = "InnerLight2";

    Rig()
    {
        const QString key = sims.addGigE("BRP001", "127.0.62.1");
        device = sims.connect(key);
        if (!device)
            return;
        device->setParamEnumValue("InnerLight0", QStringLiteral("On"));
        device->setParamEnumValue("InnerLight1", QStringLiteral("On"));
        device->setParamEnumValue("InnerLight2", QStringLiteral("Off"));
        device->setParamEnumValue("InnerLight3", QStringLiteral("Off"));
        base.setData(ledpackage::package("400*300"), "127.0.62.1");
        led.setDevice(device);
        led.setLightGroups(base.lightGroups());
        led.setBackground(base.backgroundImage(), base.folder());
        led.setBackgroundSize(base.backgroundWidth(), base.backgroundHeight());
        CMyLabel* label = led.ledWidget();
        const QPoint inside = label->areaOf(base.lightGroups()[2]).center();
        QMouseEvent move(QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
    }

    void paintOurs() { led.ledWidget()->render(&target); }

    // The baseline's pictures and states, taken once as ours takes them.
    QImage background;
    struct SGroup {
        QRect area;
        bool on = false;
        bool hovered = false;
        QImage selected, hover;
    };
    std::vector<SGroup> groups;
    // False when a picture the panel draws cannot be opened: the baseline would draw
    // nothing and be no baseline.
    bool prepareBaseline()
    {
        const double scale = 2.0;
        // Where the panel itself takes them from.
        const QString folder = CLightBase::pictureRoot() + QLatin1Char('/') + base.folder();
        background = QImage(QStringLiteral("%1/%2").arg(folder, base.backgroundImage()));
        bool opened = !background.isNull();
        for (const SLightGroup& g : base.lightGroups()) {
            SGroup b;
            const QRect& r = g.rect;
            b.area = QRect(QPoint(int(r.left() / scale), int(r.top() / scale)),
                           QPoint(int(r.right() / scale), int(r.bottom() / scale)));
            QString symbol;
            b.on = device->getParamEnumValue(g.name, symbol) && symbol == "On";
            b.hovered = g.name == hovered;
            b.selected = QImage(QStringLiteral("%1/%2").arg(folder, g.imgSelected));
            b.hover = QImage(QStringLiteral("%1/%2").arg(folder, g.imgHover));
            opened = opened && !b.selected.isNull() && !b.hover.isNull();
            groups.push_back(b);
        }
        return opened && !groups.empty();
    }

    // Both paints leave a picture on a cleared target, and the lit groups show in it.
    bool bothDraw()
    {
        auto drawn = [this](auto paint) {
            target.fill(Qt::transparent);
            paint();
            return target.copy();
        };
        const QImage ours = drawn([this] { paintOurs(); });
        const QImage baseline = drawn([this] { paintBaseline(); });
        const QImage blank = drawn([] {});
        QImage backgroundOnly = blank;
        {
            QPainter painter(&backgroundOnly);
            painter.drawImage(QRect(0, 0, 200, 150), background);
        }
        return ours != blank && baseline != blank && baseline != backgroundOnly;
    }

    // The same drawing with a plain QPainter.
    void paintBaseline()
    {
        QPainter painter(&target);
        painter.drawImage(QRect(0, 0, 200, 150), background);
        for (const SGroup& g : groups)
            if (g.on)
                painter.drawImage(g.area, g.selected);
        for (const SGroup& g : groups)
            if (g.hovered && !g.on)
                painter.drawImage(g.area, g.hover);
    }
};

Rig* g_rig = nullptr;

void BM_LedPaint_Cached(benchmark::State& state)
{
    for (int i = 0; i < 20; ++i)
        g_rig->paintOurs();
    for (auto _ : state)
        g_rig->paintOurs();
}
BENCHMARK(BM_LedPaint_Cached)->Unit(benchmark::kMicrosecond);

void BM_LedPaint_PlainPainter(benchmark::State& state)
{
    for (int i = 0; i < 20; ++i)
        g_rig->paintBaseline();
    for (auto _ : state)
        g_rig->paintBaseline();
}
BENCHMARK(BM_LedPaint_PlainPainter)->Unit(benchmark::kMicrosecond);

// Milliseconds per paint over a batch of `n` (one paint is too short to time alone).
template <typename F> double perCallMs(F f, int n)
{
    return benchsupport::timedMs([&] {
               for (int i = 0; i < n; ++i)
                   f();
           })
        / n;
}
} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "The LED panel's paint against plain QPainter with the same pictures.");
    args.finish(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    Rig rig;
    if (!rig.device) {
        std::fprintf(stderr, "no simulated reader\n");
        return 1;
    }
    benchsupport::requireWork(rig.prepareBaseline(), "the baseline cannot open the panel's pictures");
    benchsupport::requireWork(rig.bothDraw(), "a paint drew nothing");
    g_rig = &rig;
    benchmark::RunSpecifiedBenchmarks();
    const benchsupport::SRatio paint = benchsupport::interleaved(
        [&] { return perCallMs([&] { rig.paintOurs(); }, 200); },
        [&] { return perCallMs([&] { rig.paintBaseline(); }, 200); }, 15);
    benchsupport::printHeader("LED panel paint (400*300, four groups), ms per paint");
    benchsupport::printRow("panel paint vs plain QPainter, same pictures", paint);
    std::printf("target: ours < 1 ms per paint (%s)\n", paint.ours < 1.0 ? "met" : "NOT met");
    benchsupport::printLoad();
    g_rig = nullptr;
    return 0;
}
