// Fuzz target: the camera's LED package. The first byte picks the form: an
// archive as the camera sends it, or a description (JSON) that the target puts
// into an archive beside a picture, so the description's parser is reached too.
#include "FuzzScratch.h"
#include "UnitCentralWidget/Light/LightBase.h"

#include <QBuffer>
#include <QDir>
#include <QtGui/private/qzipwriter_p.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The package unpacks below "./Picture" of the current folder.
    QDir::setCurrent(fuzzsupport::scratch());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray package;
    const QByteArray rest = fuzzsupport::bytes(data + 1, size - 1);
    if (data[0] & 1) {
        QBuffer buffer(&package);
        buffer.open(QIODevice::WriteOnly);
        QZipWriter writer(&buffer);
        writer.addFile(QStringLiteral("light.json"), rest);
        writer.addFile(QStringLiteral("bg.png"), QByteArray("\x89PNG", 4));
        writer.close();
    } else {
        package = rest;
    }
    CLightBase light;
    light.setData(package, QStringLiteral("127.0.0.1"));
    for (const SLightGroup& g : light.lightGroups())
        (void)(g.rect.width() + g.name.size());
    light.clearFiles();
    return 0;
}
