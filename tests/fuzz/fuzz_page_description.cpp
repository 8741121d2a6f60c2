// Fuzz target: a reader page's description file for every camera generation,
// with and without a model section.
#include "UnitCentralWidget/Framework/PageDescription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    for (int version : {0, 1, 2, 3}) {
        for (const char* model : {"", "SimReader", "G3"}) {
            SPageDescription d;
            if (PageDescription::parse(text, version, QString::fromLatin1(model), d)) {
                for (auto it = d.grid.cbegin(); it != d.grid.cend(); ++it)
                    for (const SGridEntry& e : it.value())
                        (void)(e.x + e.y);
            }
        }
    }
    return 0;
}
