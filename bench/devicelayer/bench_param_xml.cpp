// Reading parameter files: the time from the bytes to the document and of freeing the
// document, for a file nested past its bound behind a declaration with a quoted '>',
// a long import of 90,000 elements and a file at every bound (8 MiB, 100,000
// elements, 300,000 attributes). Medians of the rounds. A quit asks between 64 KiB
// steps, so it waits at most for one step and the freeing of what was read.
//   bench_param_xml [--rounds N]
#include "../Args.h"
#include "LogicProcessor/Device/ParamXmlFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

QByteArray atTheBounds()
{
    // 100,000 elements with 3 attributes each, padded with a comment to 8 MiB.
    QByteArray text = "<Root><Manifest><DeviceModel>SimReader-G3</DeviceModel></Manifest><CameraConfig>";
    const QByteArray element = "<F type=\"int\" value=\"1\" n=\"2\"/>";
    text += element.repeated(99996) + "</CameraConfig></Root><!--";
    text += QByteArray(int(ParamXml::kMaxBytes) - text.size() - 3, 'x') + "-->";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::Args args(argc, argv, "Reading parameter files at their bounds: from the bytes to the document, and freeing it.");
    const int rounds = args.integer("--rounds", 5, "rounds");
    args.finish(argc, argv, false);
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"nested behind a quoted '>'",
         "<?xml version=\"x><E '\" ?>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)},
        {"90,000 elements", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Root><Manifest><DeviceModel>SimReader-G3"
                            "</DeviceModel></Manifest><CameraConfig>" +
                                QByteArray("<TarLuma type=\"int\" value=\"not a number\"/>").repeated(90000) +
                                "</CameraConfig></Root>"},
        {"at every bound", atTheBounds()},
    };
    std::printf("%-28s %9s %8s %9s %9s\n", "file", "bytes", "result", "read ms", "free ms");
    for (const auto& c : cases) {
        std::vector<double> read, freed;
        int code = 0;
        for (int r = 0; r < rounds; ++r) {
            auto doc = std::make_unique<TiXmlDocument>();
            std::string why;
            auto t0 = std::chrono::steady_clock::now();
            code = ParamXml::parse(c.text, *doc, &why, [] { return false; });
            read.push_back(msSince(t0));
            t0 = std::chrono::steady_clock::now();
            doc.reset();
            freed.push_back(msSince(t0));
        }
        std::sort(read.begin(), read.end());
        std::sort(freed.begin(), freed.end());
        std::printf("%-28s %9d %8X %9.1f %9.1f\n", c.name, int(c.text.size()), unsigned(code), read[read.size() / 2],
                    freed[freed.size() / 2]);
    }
    return 0;
}
