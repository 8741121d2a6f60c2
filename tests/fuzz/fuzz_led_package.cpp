// Fuzz target: the camera's LED package. The first byte picks the form: an
// archive as the camera sends it, or a description (JSON) that the target puts
// into an archive beside a picture, so the description's parser is reached too.
#include "FuzzScratch.h"
#include "UnitCentralWidget/Light/LightBase.h"

#include <QDir>
#include <QPair>
#include <QVector>

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace {
void put16(QByteArray& out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// An archive of stored (uncompressed) entries: cheap to build per input.
QByteArray storedZip(const QVector<QPair<QByteArray, QByteArray>>& files)
{
    QByteArray zip;
    QByteArray directory;
    for (const auto& f : files) {
        const quint32 crc = crc32(0L, reinterpret_cast<const Bytef*>(f.second.constData()), uInt(f.second.size()));
        const quint32 offset = quint32(zip.size());
        QByteArray common;
        put16(common, 0); // flags
        put16(common, 0); // stored
        put32(common, 0); // time, date
        put32(common, crc);
        put32(common, quint32(f.second.size()));
        put32(common, quint32(f.second.size()));
        put16(common, quint32(f.first.size()));
        put16(common, 0); // extra
        put32(zip, 0x04034b50);
        put16(zip, 20);
        zip.append(common).append(f.first).append(f.second);
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        directory.append(common);
        put16(directory, 0); // comment
        put32(directory, 0); // disk, internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory.append(f.first);
    }
    const quint32 at = quint32(zip.size());
    zip.append(directory);
    put32(zip, 0x06054b50);
    put32(zip, 0);
    put16(zip, quint32(files.size()));
    put16(zip, quint32(files.size()));
    put32(zip, quint32(directory.size()));
    put32(zip, at);
    put16(zip, 0);
    return zip;
}
} // namespace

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
        package = storedZip({{"light.json", rest}, {"bg.png", QByteArray("\x89PNG", 4)}});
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
