// Fuzz target: a picture chosen for the PC image input. The first byte picks a
// picture file (format from its content) or a raw grey file named by its size.
#include "FuzzScratch.h"
#include "LogicProcessor/Images/InputImageFile.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const QString folder = fuzzsupport::scratch() + QStringLiteral("/out/");
    QString source;
    if (data[0] & 1) {
        const int w = data[1] + 1, h = data[2] + 1;
        source = fuzzsupport::scratch() + QStringLiteral("/in_%1_%2_%3.bin").arg(w * h).arg(w).arg(h);
    } else {
        source = fuzzsupport::scratch() + QStringLiteral("/in.img");
    }
    if (!fuzzsupport::writeFile(source, reinterpret_cast<const char*>(data + 3), size - 3))
        return 0;
    CInputImageFile input(folder);
    if (input.prepareImageFile(source) && input.outputPath != source)
        QFile::remove(input.outputPath);
    QFile::remove(source);
    return 0;
}
