// A scratch folder for fuzz targets that read their input from a file: made once
// per process, removed at exit. In memory (/dev/shm) where there is one, whatever
// TMPDIR says: the saves under test sync every file, which on a disk costs more
// than the parsing.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

inline const QString& scratch()
{
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/tavrin-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline bool writeFile(const QString& path, const char* data, std::size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) && f.write(data, qint64(size)) == qint64(size);
}

inline QByteArray bytes(const uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace fuzzsupport
