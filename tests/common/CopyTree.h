// Copies a folder's files, keeping their places below it.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <system_error>

namespace testsupport {

// Copies every file below `from` into `to`. A plain copy: QFile::copy syncs every file
// to disk, which for a program folder of a few hundred files takes seconds on a busy disk.
inline bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists())
        return false;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        std::error_code error;
        std::filesystem::copy_file(QFile::encodeName(file).toStdString(), QFile::encodeName(target).toStdString(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return false;
    }
    return true;
}

} // namespace testsupport
