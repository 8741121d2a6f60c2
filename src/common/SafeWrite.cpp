/*
 * Saves, copies, bounded reads and stale-file clean-up, in Qt types over POSIX descriptors. The
 * saving functions hand a byte producer to replaceFile, which runs it against a temporary file in
 * the target's own folder and renames the result into place, because a rename is atomic only
 * within one file system. System call failures travel as errno values and become text in one place
 * per save. The temporary names built here and the pattern in isSaveTemporaryName must stay in
 * step, since removeStaleSaveFiles recognises leftovers by that pattern alone.
 */
#include "SafeWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <functional>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Six characters drawn from 62; isSaveTemporaryName expects exactly this length and alphabet. The
// size less one keeps the terminating NUL out of the draw.
QString randomTag()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))]);
    return tag;
}

// The file a save of `path` replaces: the target of a symbolic link.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // canonicalFilePath follows a whole chain of links but is empty when the final target does not
    // exist. The link's own target is used then, so saving through a dangling link creates the
    // file it points at instead of replacing the link.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

// Loops because write may take only part of the data; each request is capped at 1 GiB. On failure
// `error` holds the errno value, saved before another call can change it.
bool writeAll(int fd, const char* data, qint64 size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // Zero bytes accepted for a non-empty request would otherwise repeat forever, so it is
        // reported as a full disk.
        if (n == 0) {
            error = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A file system that cannot flush (EINVAL) keeps the data anyway.
bool syncFd(int fd, int& error)
{
    if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS)
        return true;
    error = errno;
    return false;
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists under
// another user, so it counts as running. The range check keeps 0 and negative values out, which
// kill would take as process groups.
bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Writes what `produce` writes into the descriptor to a temporary file and renames
// it over `path`; `produce` returns false with errno-style `err` on failure.
bool replaceFile(const QString& path, const std::function<bool(int fd, int& err, QString& step)>& produce,
                 QString* error, const SaveOptions& options)
{
    const QString target = resolvedTarget(path);
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    // stat runs on the resolved target. Folders, devices and pipes are refused before anything is
    // created, as a rename would put a plain file in the place of a device or pipe.
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target);
    const bool hadFile = ::stat(targetName.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        return fail(QStringLiteral("%1 is not a regular file").arg(target));

    // Explicit or old permissions are set once the bytes are in; until then the file
    // is private, so a secret is never readable by others on the way. A new file
    // without explicit permissions gets those of any new file (0666 less the umask).
    const bool setMode = options.mode >= 0 || hadFile;
    // The mask drops the file type bits: an old st_mode of 0100644 gives 0644. Without an old file
    // or an explicit mode this value is not used, because setMode is false.
    const mode_t mode = options.mode >= 0 ? mode_t(options.mode) & 07777 : old.st_mode & 07777;
    QByteArray tempName;
    int fd = -1;
    // O_EXCL makes open fail on a name already taken, so an existing file is never written into.
    // Only that case draws a new tag, up to 20 times; another error, such as a missing folder,
    // ends the loop at once.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        tempName = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-") +
                                     QString::number(qint64(::getpid())) + QLatin1Char('-') + randomTag());
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, setMode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(QStringLiteral("cannot create a file in %1: %2").arg(folder, reason(errno)));

    int err = 0;
    // Callers must store errno in `err` first, since close and unlink may overwrite it. `fd` is
    // captured by reference, so once it is set to -1 the descriptor is not closed a second time.
    auto abandon = [&](const QString& step) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        return fail(QStringLiteral("%1 %2: %3").arg(step, target, reason(err)));
    };

    QString step = QStringLiteral("cannot write");
    if (!produce(fd, err, step))
        return abandon(step);
    // Done on the descriptor before the rename, so the file never appears under its final name
    // with the temporary permissions. Unlike the mode given to open, fchmod is not reduced by the
    // umask.
    if (setMode && ::fchmod(fd, mode) != 0) {
        err = errno;
        return abandon(QStringLiteral("cannot set the permissions of"));
    }
    // The data must be on disk before the rename: otherwise a power cut could leave the new name
    // pointing at an empty or partial file, with the old content gone.
    if (options.sync && !syncFd(fd, err))
        return abandon(QStringLiteral("cannot flush"));
    const int closing = fd;
    fd = -1;
    // Some file systems report a failed write only at close, so the result counts. On Linux the
    // descriptor is released even on EINTR, hence no retry.
    if (::close(closing) != 0 && errno != EINTR) {
        err = errno;
        return abandon(QStringLiteral("cannot close"));
    }
    // Readers see either the complete old file or the complete new one. A process that has the old
    // file open keeps reading the old content.
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        err = errno;
        return abandon(QStringLiteral("cannot replace"));
    }
    // The replacement has already happened here, so a failure to open or flush the folder does not
    // turn the save into a failure.
    if (options.sync) {
        // The new name reaches the disk; the data is already there and in place.
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

} // namespace

bool writeFileSafely(const QString& path, const QByteArray& data, QString* error, const SaveOptions& options)
{
    return replaceFile(
        path, [&data](int fd, int& err, QString&) { return writeAll(fd, data.constData(), data.size(), err); }, error,
        options);
}

bool writeFileSafely(const QString& path, const QVector<QByteArray>& parts, QString* error, const SaveOptions& options)
{
    return replaceFile(
        path,
        [&parts](int fd, int& err, QString&) {
            // Stops at the first part that fails; replaceFile then discards the temporary file
            // with the parts already in it.
            for (const QByteArray& part : parts)
                if (!writeAll(fd, part.constData(), part.size(), err))
                    return false;
            return true;
        },
        error, options);
}

bool copyFileSafely(const QString& source, const QString& path, QString* error, const SaveOptions& options)
{
    // The source is opened before replaceFile creates anything, so an unreadable source leaves the
    // target folder untouched.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(source, reason(errno));
        return false;
    }
    const bool ok = replaceFile(
        path,
        [in](int fd, int& err, QString& step) {
            char block[64 * 1024];
            while (true) {
                const ssize_t n = ::read(in, block, sizeof(block));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    err = errno;
                    // Replaces the default "cannot write" text, so the message tells a failing
                    // source from a failing destination.
                    step = QStringLiteral("cannot read the source of");
                    return false;
                }
                if (n == 0)
                    return true;
                if (!writeAll(fd, block, n, err))
                    return false;
            }
        },
        error, options);
    ::close(in);
    return ok;
}

bool writeFileIfChanged(const QString& path, const QByteArray& data, QString* error, const SaveOptions& options)
{
    const QString target = resolvedTarget(path);
    QFile current(target);
    // The cheap size comparison comes first, so differing sizes cost no read. A missing file has
    // size 0 and matches empty data, but then fails to open, so it is still created.
    if (current.size() == data.size() && current.open(QIODevice::ReadOnly) && current.readAll() == data) {
        // The same bytes under other permissions than asked for are written again.
        struct stat st {};
        if (options.mode < 0
            || (::stat(QFile::encodeName(target).constData(), &st) == 0 && int(st.st_mode & 07777) == options.mode))
            return true;
    }
    return writeFileSafely(path, data, error, options);
}

bool isSaveTemporaryName(const QString& fileName, QString* target, qint64* pid)
{
    // ".notes.txt.tmp-4321-aB3xY9" yields the target "notes.txt" and the pid 4321. At most ten
    // digits are accepted, so the number fits a qint64. Without a match the outputs are left
    // unchanged.
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.tmp-(\\d{1,10})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return false;
    if (target)
        *target = m.captured(1);
    if (pid)
        *pid = m.captured(2).toLongLong();
    return true;
}

QStringList removeStaleSaveFiles(const QString& folder, const QStringList& legacyPatterns)
{
    QStringList removed;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return removed;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Hidden is needed because the temporary names begin with a dot.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    static const QRegularExpression legacy(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    QList<QRegularExpression> names;
    for (const QString& pattern : legacyPatterns)
        names << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        const qint64 ageSecs = entry.lastModified().toUTC().secsTo(now);
        qint64 pid = 0;
        bool stale = false;
        if (isSaveTemporaryName(name, nullptr, &pid)) {
            // A file with this process's pid may belong to a save under way in another thread, so
            // only age condemns it. For other pids the day limit also covers a number since reused
            // by an unrelated running process.
            stale = pid == qint64(::getpid()) ? ageSecs > 86400 : !processRuns(pid) || ageSecs > 86400;
        } else if (!names.isEmpty() && ageSecs > 3600) {
            // "settings.json.Ab12Cd" is reduced to "settings.json", and that must match one of the
            // given wildcards. These names carry no pid, so an hour's age stands in for the check
            // that the writer is gone.
            const QRegularExpressionMatch m = legacy.match(name);
            if (m.hasMatch())
                for (const QRegularExpression& saved : names)
                    stale = stale || saved.match(m.captured(1)).hasMatch();
        }
        // A file that cannot be removed is skipped and left out of the result.
        if (stale && QFile::remove(entry.filePath()))
            removed << entry.filePath();
    }
    return removed;
}

bool readFileBounded(const QString& path, qint64 maxBytes, QByteArray& out, QString* error)
{
    out.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        if (error)
            *error = QStringLiteral("%1 is %2, more than the %3 allowed")
                         .arg(path, byteSizeText(size), byteSizeText(maxBytes));
        return false;
    }
    // Read at most one byte past the bound: a file that grows meanwhile is refused too.
    // In blocks, so the buffer grows with what the file holds, not with the bound.
    char block[64 * 1024];
    // With a bound of 10 the loop asks for at most 11 bytes in total; holding the eleventh proves
    // the file too large.
    while (out.size() <= maxBytes) {
        const qint64 n = file.read(block, qMin<qint64>(qint64(sizeof block), maxBytes + 1 - out.size()));
        if (n <= 0)
            break;
        out.append(block, int(n));
    }
    if (out.size() > maxBytes) {
        out.clear();
        if (error)
            *error = QStringLiteral("%1 is more than the %2 allowed").arg(path, byteSizeText(maxBytes));
        return false;
    }
    // The loop ends alike at the end of the file and on a read error; only the file's error state
    // tells them apart. Partial content is cleared.
    if (file.error() != QFileDevice::NoError) {
        out.clear();
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// An empty file gives 0, so -1 is left to mean a missing one. A link whose target is missing also
// gives -1.
qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// One decimal is shown only when the size is not a whole number of units: 1536 gives "1.5 KiB",
// 2048 gives "2 KiB".
QString byteSizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20))
        return QString::number(double(bytes) / double(1 << 20), 'f', bytes % (1 << 20) ? 1 : 0) +
               QStringLiteral(" MiB");
    if (bytes >= 1024)
        return QString::number(double(bytes) / 1024.0, 'f', bytes % 1024 ? 1 : 0) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

} // namespace tavrin
