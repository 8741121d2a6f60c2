// Fuzz target: the camera's run-log map table (JSON), then every lookup it offers.
#include "FuzzScratch.h"
#include "LogicProcessor/Results/RunLogJsonData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRunLogJsonData table;
    if (!table.setData(fuzzsupport::bytes(data, size)))
        return 0;
    // Keys a camera's run log would name: the first texts of the input.
    const QStringList keys = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size))
                                 .split(QLatin1Char('"'), Qt::SkipEmptyParts)
                                 .mid(0, 16);
    for (bool chinese : {false, true}) {
        table.m_bChinese = chinese;
        for (const QString& key : keys) {
            QString a, b;
            table.getItemType(key);
            table.getItemName(key, a);
            for (int v : {-1, 0, 1, 2})
                table.getEnumText(key, v, a, b);
        }
    }
    return 0;
}
