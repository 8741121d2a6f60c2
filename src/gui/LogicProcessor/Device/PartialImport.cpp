/*
 * Keeps a short JSON list of parameter imports that were cut off. recordPartialImport reads the
 * list, appends one entry and writes the whole list back; takePartialImports reads it and deletes
 * the file. Both hold the same lock file from the read to the last change. Both read through
 * readOrSetAside, which moves a damaged file out of the way while its readable entries still reach
 * the caller.
 */
#include "LogicProcessor/Device/PartialImport.h"

#include "Pellor.h"
#include "SafeWrite.h"
#include "Utils/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <cmath>

namespace tavrin {

namespace {

constexpr int kMaxEntries = 32;
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxTextChars = 4096;

QString recordPath()
{
    return dataFilePath(QStringLiteral("Conf/PartialImports.json"));
}

QString bounded(const QJsonValue& value)
{
    // A missing value or one that is no string becomes empty here; for the file name, readRecord
    // then refuses the entry.
    return value.toString().left(kMaxTextChars);
}

// A count of values as recorded: a whole number from 0 to 2^53 (what a double holds exactly).
bool countOf(const QJsonValue& value, qint64& out)
{
    // A missing value or one that is no number becomes -1 and fails the range test, 2.5 fails the
    // floor test. `out` is set only on success.
    const double v = value.toDouble(-1);
    if (!(v >= 0 && v <= 9007199254740992.0) || v != std::floor(v))
        return false;
    out = qint64(v);
    return true;
}

// The entries of the record at `path`; `damaged` says why a record that is there
// cannot be read whole (its readable entries are returned all the same).
QList<SPartialImport> readRecord(const QString& path, QString& damaged)
{
    QList<SPartialImport> out;
    QByteArray bytes;
    // No file is no damage: `damaged` stays empty, so nothing is set aside.
    if (!QFileInfo::exists(path))
        return out;
    if (!readFileBounded(path, kMaxFileBytes, bytes, &damaged))
        return out;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (!document.isArray()) {
        damaged = error.error != QJsonParseError::NoError
                      ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
                      : QStringLiteral("no list of entries");
        return out;
    }
    const QJsonArray entries = document.array();
    for (const QJsonValue& v : entries) {
        // A value that is no object gives an empty one, whose missing counts refuse it below. A
        // refused entry doesn't end the loop; `damaged` keeps the reason of the last one. A time
        // that cannot be read does not refuse its entry.
        const QJsonObject o = v.toObject();
        SPartialImport e;
        e.model = bounded(o.value(QStringLiteral("model")));
        e.serial = bounded(o.value(QStringLiteral("serial")));
        e.readerKey = bounded(o.value(QStringLiteral("reader")));
        e.file = bounded(o.value(QStringLiteral("file")));
        e.when = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate);
        if (!countOf(o.value(QStringLiteral("applied")), e.applied) || !countOf(o.value(QStringLiteral("total")), e.total)) {
            damaged = QStringLiteral("an entry whose counts are no whole numbers from 0 to 2^53");
            continue;
        }
        if (e.file.isEmpty()) {
            damaged = QStringLiteral("an entry without its file");
            continue;
        }
        out << e;
        if (out.size() == kMaxEntries)
            break;
    }
    return out;
}

// A damaged record is kept beside as "<file>.damaged-<time>" and logged once.
void setAside(const QString& path, const QString& damaged)
{
    const QString stem = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Two damaged records within one second would share a name, so "-1" to "-99" are tried after
    // the plain stem.
    QString aside = stem;
    for (int n = 1; QFileInfo::exists(aside) && n < 100; ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside))
        LOG_AT(PELLOR_LEVEL_ERROR, "The record of partial imports %s is damaged (%s): kept as %s.\n",
               path.toLocal8Bit().constData(), damaged.toLocal8Bit().constData(), aside.toLocal8Bit().constData());
    else
        LOG_AT(PELLOR_LEVEL_ERROR, "The record of partial imports %s is damaged (%s) and could not be kept aside: removed.\n",
               path.toLocal8Bit().constData(), damaged.toLocal8Bit().constData());
    // After a rename nothing is left here to remove. After a failed one this keeps the same damage
    // from being found and logged at every read.
    QFile::remove(path);
}

// The record's entries; a damaged record is set aside.
QList<SPartialImport> readOrSetAside(const QString& path)
{
    // Call with the lock held, since this may rename or remove the file.
    QString damaged;
    const QList<SPartialImport> entries = readRecord(path, damaged);
    if (!damaged.isEmpty())
        setAside(path, damaged);
    return entries;
}

} // namespace

bool recordPartialImport(const SPartialImport& entry)
{
    const QString path = recordPath();
    // The folder must exist before the lock, whose file lies beside the record.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Another instance may record at the same time; a quit waits a short moment at most.
    QLockFile lock(path + QStringLiteral(".lock"));
    // In milliseconds: a lock file older than this may be taken over as left by a crash, so the
    // work under the lock must stay short.
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(200)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "Partial import of %s not recorded: the record is locked.\n",
               entry.file.toLocal8Bit().constData());
        return false;
    }
    QList<SPartialImport> entries = readOrSetAside(path);
    entries << entry;
    // The oldest entries stand first: with 32 read and one added, the first is dropped.
    while (entries.size() > kMaxEntries)
        entries.removeFirst();
    QJsonArray array;
    for (const SPartialImport& e : entries)
        array.append(QJsonObject{{QStringLiteral("model"), e.model},
                                 {QStringLiteral("serial"), e.serial},
                                 {QStringLiteral("reader"), e.readerKey},
                                 {QStringLiteral("file"), e.file},
                                 {QStringLiteral("applied"), double(e.applied)},
                                 {QStringLiteral("total"), double(e.total)},
                                 {QStringLiteral("time"), e.when.toString(Qt::ISODate)}});
    QString error;
    if (!writeFileSafely(path, QJsonDocument(array).toJson(), &error)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "Partial import of %s not recorded: %s\n", entry.file.toLocal8Bit().constData(),
               error.toLocal8Bit().constData());
        return false;
    }
    return true;
}

QList<SPartialImport> takePartialImports()
{
    const QString path = recordPath();
    // Asked before locking, so a start without a record neither waits nor creates a lock file.
    if (!QFileInfo::exists(path))
        return {};
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(5000);
    // The record stays in place for a later call; the caller sees the same empty list as for no
    // record.
    if (!lock.tryLock(1000))
        return {};
    const QList<SPartialImport> entries = readOrSetAside(path);
    // Removed while still locked: an entry another process added between the read and the removal
    // would be lost.
    QFile::remove(path);
    return entries;
}

} // namespace tavrin
