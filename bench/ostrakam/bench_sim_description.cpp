// CPU time of loading a camera description at its bounds. Two descriptions:
//   links     "Root" with 9,999 children (10,000 features) and 19 parts that list
//             them under "Root" again (188,100 links, about 6.5 MB in all)
//   renames   10,000 features, 100 categories that link 188,100 of them in 19 parts,
//             and 1,000 renamings of linked features (every bound at once)
// Median and spread of the rounds per description. Goal: under half a second.
// Run it pinned (taskset -c 0-3) and give the load it prints.
//   bench_sim_description [--rounds N] [--only 1|2]   (--only: that row alone, for a profiler)
#include "../Args.h"
#include "../Machine.h"
#include "../Stats.h"
#include "Ostrakam/Simulator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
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

QByteArray feature(const QByteArray& name, const char* type)
{
    return "{\"name\":\"" + name + "\",\"type\":\"" + type + "\"}";
}

// "<stem>.json" from `head` (the text inside its braces) and 19 parts of 9,900 links
// each; link n of all goes below linkParent(n) and names linkTarget(n).
bool writeDescription(const QString& folder, const QString& stem, const QByteArray& head,
                      const std::function<QByteArray(int)>& linkParent,
                      const std::function<QByteArray(int)>& linkTarget, qint64& bytes)
{
    const QByteArray main = "{" + head + "}";
    bytes = main.size();
    if (!write(folder + "/" + stem + ".json", main) || !QDir(folder).mkpath(stem + ".d"))
        return false;
    for (int part = 0; part < 19; ++part) {
        QByteArray links = "{\"add\":[";
        for (int i = 0; i < 9900; ++i) {
            const int n = part * 9900 + i;
            links += QByteArray(i ? "," : "") + "{\"parent\":\"" + linkParent(n) + "\",\"link\":\"" + linkTarget(n) +
                     "\"}";
        }
        links += "]}";
        bytes += links.size();
        if (!write(QString("%1/%2.d/%3.json").arg(folder, stem).arg(part, 2, 10, QChar('0')), links))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    const int rounds = benchsupport::intArg(args, "--rounds", 5);
    const int only = benchsupport::intArg(args, "--only", 0);
    QTemporaryDir dir;

    // Links: every link under "Root", where each feature is listed already.
    QByteArray tree = "\"tree\":{\"name\":\"Root\",\"type\":\"category\",\"children\":[";
    for (int i = 0; i < 9999; ++i)
        tree += QByteArray(i ? "," : "") + feature("Feature" + QByteArray::number(i), "int");
    tree += "]}";
    qint64 linkBytes = 0;
    bool ok = writeDescription(
        dir.path(), "Links", tree, [](int) { return QByteArray("Root"); },
        [](int n) { return "Feature" + QByteArray::number(((n % 9900) * 7 + n / 9900) % 9999); }, linkBytes);

    // Renames: 100 categories C<n> and 9,899 features F<n> below "Root" (short names:
    // the files stay within their 8 MB); link n lists feature (n / 100 * 5 + n % 100)
    // % 9899 below category n % 100, each pair once; the first 1,000 features, all
    // linked, are renamed.
    QByteArray bounded = "\"tree\":{\"name\":\"Root\",\"type\":\"category\",\"children\":[";
    for (int c = 0; c < 100; ++c)
        bounded += QByteArray(c ? "," : "") + feature("C" + QByteArray::number(c), "category");
    for (int i = 0; i < 9899; ++i)
        bounded += "," + feature("F" + QByteArray::number(i), "int");
    bounded += "]},\"rename\":{";
    for (int i = 0; i < 1000; ++i)
        bounded += QByteArray(i ? "," : "") + "\"F" + QByteArray::number(i) + "\":\"Renamed" +
                   QByteArray::number(i) + "\"";
    bounded += "}";
    qint64 boundBytes = 0;
    ok = ok && writeDescription(
                   dir.path(), "Bounds", bounded, [](int n) { return "C" + QByteArray::number(n % 100); },
                   [](int n) { return "F" + QByteArray::number((n / 100 * 5 + n % 100) % 9899); }, boundBytes);
    if (!ok) {
        std::fprintf(stderr, "the descriptions were not written\n");
        return 1;
    }

    Sim::CSimulator& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(dir.path().toStdString());
    struct Row {
        const char* label;
        const char* file;
        qint64 bytes;
        std::vector<double> cpu;
    };
    std::vector<Row> rows{{"10,000 features, 188,100 links, 19 parts", "Links.json", linkBytes, {}},
                          {"the same at every bound, 1,000 renamings", "Bounds.json", boundBytes, {}}};
    if (only == 1 || only == 2)
        rows.erase(rows.begin() + (only == 1 ? 1 : 0));
    // Interleaved: a change of the machine's load reaches both rows alike.
    for (int r = 0; r < rounds; ++r) {
        for (Row& row : rows) {
            sim.clear();
            Sim::SCameraSpec spec;
            spec.description = row.file;
            spec.interfaceType = eInterfaceGigE;
            spec.serialNumber = "LINKS01";
            spec.ipAddress = "127.0.31.40";
            spec.macAddress = "02:00:00:00:31:40";
            CString error;
            const double c0 = cpuMs();
            const bool added = sim.addCamera(spec, &error) != nullptr;
            row.cpu.push_back(cpuMs() - c0);
            if (!added) {
                std::fprintf(stderr, "%s not loaded: %s\n", row.file, error.c_str());
                return 1;
            }
        }
    }
    sim.clear();
    std::printf("cores %s (%d usable), load average %s\n", benchsupport::coreList().c_str(),
                benchsupport::usableCores(), benchsupport::loadAverage().c_str());
    std::printf("%-42s %10s %10s %10s %10s %6s\n", "description", "bytes", "cpu ms", "min", "max", "<0.5 s");
    for (const Row& row : rows) {
        const double median = benchsupport::median(row.cpu);
        std::printf("%-42s %10lld %10.1f %10.1f %10.1f %6s\n", row.label, static_cast<long long>(row.bytes), median,
                    *std::min_element(row.cpu.begin(), row.cpu.end()),
                    *std::max_element(row.cpu.begin(), row.cpu.end()), median < 500 ? "yes" : "NO");
    }
    return 0;
}
