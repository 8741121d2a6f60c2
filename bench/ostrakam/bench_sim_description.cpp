// CPU time of loading a camera description at its bounds: "Root" with 9,999
// children (10,000 features) and 19 parts that list them under "Root" again
// (188,100 links, about 6.5 MB in all). Median of the rounds. Goal: under a second.
//   bench_sim_description [--rounds N]
#include "../Args.h"
#include "Ostrakam/Simulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Corvan::GenICam;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    const int rounds = benchsupport::intArg(args, "--rounds", 5);
    QTemporaryDir dir;
    QByteArray tree = "{\"tree\":{\"name\":\"Root\",\"type\":\"category\",\"children\":[";
    for (int i = 0; i < 9999; ++i)
        tree += QByteArray(i ? "," : "") + "{\"name\":\"Feature" + QByteArray::number(i) + "\",\"type\":\"int\"}";
    tree += "]}}";
    qint64 bytes = tree.size();
    bool ok = write(dir.filePath("Links.json"), tree) && QDir(dir.path()).mkpath("Links.d");
    for (int part = 0; part < 19 && ok; ++part) {
        QByteArray links = "{\"add\":[";
        for (int i = 0; i < 9900; ++i)
            links += QByteArray(i ? "," : "") + "{\"parent\":\"Root\",\"link\":\"Feature" +
                     QByteArray::number((i * 7 + part) % 9999) + "\"}";
        links += "]}";
        bytes += links.size();
        ok = write(dir.filePath(QString("Links.d/%1.json").arg(part, 2, 10, QChar('0'))), links);
    }
    if (!ok) {
        std::fprintf(stderr, "the description was not written\n");
        return 1;
    }
    Sim::CSimulator& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(dir.path().toStdString());
    std::vector<double> cpu;
    for (int r = 0; r < rounds; ++r) {
        sim.clear();
        Sim::SCameraSpec spec;
        spec.description = "Links.json";
        spec.interfaceType = eInterfaceGigE;
        spec.serialNumber = "LINKS01";
        spec.ipAddress = "127.0.31.40";
        spec.macAddress = "02:00:00:00:31:40";
        CString error;
        const double c0 = cpuMs();
        const bool added = sim.addCamera(spec, &error) != nullptr;
        cpu.push_back(cpuMs() - c0);
        if (!added) {
            std::fprintf(stderr, "not loaded: %s\n", error.c_str());
            return 1;
        }
    }
    sim.clear();
    std::sort(cpu.begin(), cpu.end());
    const double median = cpu[cpu.size() / 2];
    std::printf("%-40s %10s %10s %6s\n", "description", "bytes", "cpu ms", "<1 s");
    std::printf("%-40s %10lld %10.1f %6s\n", "10,000 features, 188,100 links, 19 parts", static_cast<long long>(bytes),
                median, median < 1000 ? "yes" : "NO");
    return 0;
}
