// A ZIP archive held in memory, read with bounds: the entry count and the sizes
// the central directory declares are checked before anything is inflated, and an
// entry is inflated into a buffer of its declared size, never past it. Stored and
// deflated entries only; no encryption, no ZIP64, no multi-disk archives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

class CBoundedZip {
public:
    struct Limits {
        int maxEntries = 256;
        qint64 maxEntryBytes = 8 * 1024 * 1024; // one entry, inflated
        qint64 maxTotalBytes = 32 * 1024 * 1024; // all entries, inflated
    };

    struct Entry {
        QString name; // as stored, "/" separated
        bool isDir = false;
        bool isSymLink = false;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0; // inflated, as declared
        quint32 localOffset = 0;
    };

    // Reads the central directory of `archive` (kept, shared, by this object).
    // False with `error` set when the archive is damaged, of an unsupported kind, or
    // declares more entries or bytes than `limits` allow.
    bool open(const QByteArray& archive, const Limits& limits, QString* error = nullptr);
    const QVector<Entry>& entries() const { return m_entries; }
    // The entry's bytes. False with `error` set when its data is damaged (bad
    // deflate stream, other length or checksum than declared).
    bool read(const Entry& entry, QByteArray& out, QString* error = nullptr) const;

private:
    QByteArray m_archive;
    QVector<Entry> m_entries;
};
