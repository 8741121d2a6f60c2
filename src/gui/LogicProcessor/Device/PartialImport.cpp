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
    return value.toString().left(kMaxTextChars);
}

QList<SPartialImport> readRecord(const QString& path)
{
    QList<SPartialImport> out;
    QByteArray bytes;
    if (!QFileInfo::exists(path) || !readFileBounded(path, kMaxFileBytes, bytes))
        return out;
    const QJsonArray entries = QJsonDocument::fromJson(bytes).array();
    for (const QJsonValue& v : entries) {
        const QJsonObject o = v.toObject();
        SPartialImport e;
        e.model = bounded(o.value(QStringLiteral("model")));
        e.serial = bounded(o.value(QStringLiteral("serial")));
        e.readerKey = bounded(o.value(QStringLiteral("reader")));
        e.file = bounded(o.value(QStringLiteral("file")));
        e.applied = qint64(o.value(QStringLiteral("applied")).toDouble());
        e.total = qint64(o.value(QStringLiteral("total")).toDouble());
        e.when = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate);
        if (!e.file.isEmpty())
            out << e;
        if (out.size() == kMaxEntries)
            break;
    }
    return out;
}

} // namespace

bool recordPartialImport(const SPartialImport& entry)
{
    const QString path = recordPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Another instance may record at the same time; a quit waits a short moment at most.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(200)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "Partial import of %s not recorded: the record is locked.\n",
               entry.file.toLocal8Bit().constData());
        return false;
    }
    QList<SPartialImport> entries = readRecord(path);
    entries << entry;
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
    if (!QFileInfo::exists(path))
        return {};
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(1000))
        return {};
    const QList<SPartialImport> entries = readRecord(path);
    QFile::remove(path);
    return entries;
}

} // namespace tavrin
