// A settings page built from a large page description, offscreen: from the page's
// start-up with the file until it is shown and its layout has settled. One group of
// 4,000 members (feature names of the reader, in turn), and a file of 1 MiB of them:
// a page builds at most CGroupConfig::kMaxEntries of them.
// Wall and CPU time, medians of the rounds. Goal: under a second each.
//   bench_page_build [--rounds N]
#include "../Args.h"
#include "../InProcess.h"
#include "../Work.h"
#include "../../tests/common/SimReaders.h"

#include "UnitCentralWidget/Framework/BaseSetting.h"
#include "UnitCentralWidget/Groups/LabelColumn.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

class Page : public CBaseSetting {
public:
    Page(const CRvDevicePtr& device, const QString& file)
    {
        auto* layout = new QVBoxLayout(this);
        setDevice(device);
        initPage(file, layout);
        resize(560, 900);
    }
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A list-form description: one group of `members` entries, or as many as 1 MiB holds.
QByteArray description(int members, bool fillMiB)
{
    static const char* const names[] = {"Width", "Height", "ExposureTime", "Gain", "TriggerType", "FocusPosition",
                                        "DeviceUserID", "TarLuma"};
    QByteArray entries;
    for (int i = 0; fillMiB || i < members; ++i) {
        const QByteArray entry = QByteArray(i ? "," : "") + '"' + names[i % 8] + '"';
        if (fillMiB && entries.size() + entry.size() + 200 > (1 << 20))
            break;
        entries += entry;
    }
    // The section the reader of the third generation reads.
    return "{\"V1.4\":{\"GroupOrder\":[\"Big\"],\"General\":{\"Big\":[" + entries + "]}}}";
}

struct Figure {
    double wall, cpu;
    int rows;
};

Figure buildOnce(const CRvDevicePtr& device, const QString& file)
{
    const double c0 = cpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    auto* page = new Page(device, file);
    page->show();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    Figure f{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), cpuMs() - c0,
             page->findChildren<CNameLabel*>().size()};
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "A settings page built from a large page description, offscreen: wall and CPU time until\nit is shown and its layout has settled.");
    const int rounds = args.integer("--rounds", 5, "rounds");
    args.finish(argc, argv, false);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::writeInScratch();
    testsupport::ScratchProgramFolder folder;
    testsupport::SimReaders sims;
    const QString key = sims.addGigE("BPB001", "127.0.65.1", "SimReader-G3.json");
    const CRvDevicePtr device = sims.connect(key);
    if (!device) {
        std::fprintf(stderr, "the simulated reader did not connect\n");
        return 1;
    }
    struct Case {
        const char* name;
        int members;
        bool fillMiB;
    } cases[] = {{"4000 members", 4000, false}, {"1 MiB of members", 0, true}};
    std::printf("%-18s %9s %9s %9s %8s %6s\n", "description", "bytes", "wall ms", "cpu ms", "rows", "<1 s");
    for (const Case& c : cases) {
        const QByteArray text = description(c.members, c.fillMiB);
        const QString file = folder.path("Conf/BenchPage.ui");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
            return 1;
        out.close();
        std::vector<double> wall, cpu;
        int rows = 0;
        for (int r = 0; r < rounds; ++r) {
            const Figure f = buildOnce(device, file);
            wall.push_back(f.wall);
            cpu.push_back(f.cpu);
            rows = f.rows;
            benchsupport::requireWork(rows > 0, "the page built no rows from its description");
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        const double w = wall[wall.size() / 2];
        std::printf("%-18s %9d %9.1f %9.1f %8d %6s\n", c.name, int(text.size()), w, cpu[cpu.size() / 2], rows,
                    w < 1000 ? "yes" : "NO");
    }
    return 0;
}
