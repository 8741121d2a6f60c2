// The LED panel's paint: a 400*300 package with four groups, two of them lit and
// one hovered, on a connected simulated reader, offscreen. Ours: pictures cached
// and states read on updates. Baseline: the same drawing with every picture
// loaded from disk and every state read from the camera at each paint.
#include "../../tests/common/SimReaders.h"
#include "../../tests/readerpages/LedPackage.h"

#include "UnitCentralWidget/Light/LedSetting.h"
#include "UnitCentralWidget/Light/LightBase.h"
#include "UnitCentralWidget/Light/MyLabel.h"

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

    // Every picture from disk and every state from the camera, at each paint.
    void paintBaseline()
    {
        QPainter painter(&target);
        const double scale = 2.0;
        auto area = [scale](const QRect& r) {
            return QRect(QPoint(int(r.left() / scale), int(r.top() / scale)), QPoint(int(r.right() / scale), int(r.bottom() / scale)));
        };
        const QString folder = base.folder();
        QImage background(QStringLiteral("./Picture/%1/%2").arg(folder, base.backgroundImage()));
        painter.drawImage(QRect(0, 0, 200, 150), background);
        for (const SLightGroup& g : base.lightGroups()) {
            QString symbol;
            if (device->getParamEnumValue(g.name, symbol) && symbol == "On")
                painter.drawImage(area(g.rect), QImage(QStringLiteral("./Picture/%1/%2").arg(folder, g.imgSelected)));
        }
        for (const SLightGroup& g : base.lightGroups()) {
            if (g.name != hovered)
                continue;
            QString symbol;
            if (device->getParamEnumValue(g.name, symbol) && symbol == "Off")
                painter.drawImage(area(g.rect), QImage(QStringLiteral("./Picture/%1/%2").arg(folder, g.imgHover)));
        }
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

void BM_LedPaint_LoadEveryPaint(benchmark::State& state)
{
    for (int i = 0; i < 5; ++i)
        g_rig->paintBaseline();
    for (auto _ : state)
        g_rig->paintBaseline();
}
BENCHMARK(BM_LedPaint_LoadEveryPaint)->Unit(benchmark::kMicrosecond);

template <typename F> double perCallMs(F f, int n)
{
    for (int i = 0; i < 5; ++i)
        f();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rig rig;
    if (!rig.device) {
        std::fprintf(stderr, "no simulated reader\n");
        return 1;
    }
    g_rig = &rig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double ours = perCallMs([&] { rig.paintOurs(); }, 500);
    const double baseline = perCallMs([&] { rig.paintBaseline(); }, 100);
    std::printf("\nLED panel paint (400*300, four groups)\n");
    std::printf("%-32s %10s\n", "", "ms/paint");
    std::printf("%-32s %10.4f\n", "cached (ours)", ours);
    std::printf("%-32s %10.4f\n", "load at every paint (baseline)", baseline);
    std::printf("ratio baseline/ours: %.1f  (target: ours < 1 ms, ratio >= 10)\n", baseline / ours);
    g_rig = nullptr;
    return 0;
}
