// Whole-file saves that never leave a damaged file behind, bounded reads, and the
// clean-up of temporary files a killed save left.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavrin {

struct SaveOptions {
    // Flush the file and its folder to the disk before and after the rename.
    bool sync = true;
    // Permissions of the new file (for example 0600) when it must not take the old
    // file's; -1 keeps the old file's, or gives a new file 0666 less the umask.
    int mode = -1;
};

// Replaces the file at `path` with `data`. The bytes go to a temporary file beside
// it; every step (write, flush to disk, close, rename) is checked, and when one
// fails the temporary file is removed, the old file stays as it was and `error`
// (when given) names the step and the reason. A symbolic link keeps pointing at
// its target, which is replaced. The folder must exist.
bool writeFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr,
                     const SaveOptions& options = {});

// As writeFileSafely with the parts written one after the other (a part may wrap
// memory it does not own, QByteArray::fromRawData).
bool writeFileSafely(const QString& path, const QVector<QByteArray>& parts, QString* error = nullptr,
                     const SaveOptions& options = {});

// As writeFileSafely with the bytes of the file `source`, read in blocks.
bool copyFileSafely(const QString& source, const QString& path, QString* error = nullptr,
                    const SaveOptions& options = {});

// As writeFileSafely, but a file that already holds exactly these bytes (and has
// the permissions `options.mode` asks for) is left untouched (no rewrite, no flush).
bool writeFileIfChanged(const QString& path, const QByteArray& data, QString* error = nullptr,
                        const SaveOptions& options = {});

// Whether `fileName` (no folder) is a temporary file of a save of this process or
// of another one: ".<name>.tmp-<pid>-<6 characters>". `target` and `pid`, when
// given, receive the name of the file being saved and the saving process.
bool isSaveTemporaryName(const QString& fileName, QString* target = nullptr, qint64* pid = nullptr);

// Removes from `folder` the temporary files that saves killed before their rename
// left: those of processes that no longer run, those older than a day, and the
// "<name>.XXXXXX" files of QSaveFile for names matching `legacyPatterns` (wildcards)
// that are older than an hour. Returns the paths removed.
QStringList removeStaleSaveFiles(const QString& folder, const QStringList& legacyPatterns = {});

// Reads the whole file when it holds at most `maxBytes` bytes. False when it
// cannot be opened or read, or is larger (nothing is read then); `error` says why.
bool readFileBounded(const QString& path, qint64 maxBytes, QByteArray& out, QString* error = nullptr);

// Size of the file, or -1 when there is none.
qint64 fileSize(const QString& path);

// Bytes as "1.5 MiB", "512 KiB", "200 bytes".
QString byteSizeText(qint64 bytes);

} // namespace tavrin
