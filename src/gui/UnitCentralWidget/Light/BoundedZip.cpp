/*
 * Reads ZIP archives held in memory, within limits set by the caller. open() finds the end record,
 * walks the central directory and checks every entry's declared sizes before anything is unpacked.
 * read() then takes one of those entries, finds its data through the local header, copies or
 * inflates it, and compares the checksum. It relies on the checks open() made, so entries should
 * come from the archive opened last.
 */
#include "UnitCentralWidget/Light/BoundedZip.h"

#include "SafeWrite.h"

#include <zlib.h>

namespace {

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kFlagEncrypted = 0x0001;
constexpr quint16 kFlagUtf8 = 0x0800;
constexpr quint8 kHostUnix = 3;

quint16 u16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | (b[1] << 8));
}

// Assembles little-endian bytes one by one, so neither alignment nor the host's byte order
// matters: 50 4b 05 06 gives 0x06054b50. The caller must have checked that four bytes are there.
quint32 u32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

// Returns false in every case, so that callers can report and leave in one statement; `error` may
// be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool CBoundedZip::open(const QByteArray& archive, const Limits& limits, QString* error)
{
    // Cleared first and filled again at the very end, so a failed open() leaves no entries of the
    // previous archive behind.
    m_archive.clear();
    m_entries.clear();
    const qint64 size = archive.size();
    const char* data = archive.constData();
    // The end record is in the last 22 bytes plus at most a 65535-byte comment.
    qint64 end = -1;
    // Searches backwards, as the record sits at the end. The comment length must fit in the
    // remaining bytes, which rejects many chance matches of the signature. Input shorter than 22
    // bytes starts at a negative position and skips the loop.
    for (qint64 at = size - kEndSize; at >= 0 && at >= size - kEndSize - 0xffff; --at) {
        if (u32(data + at) == kEndSignature && at + kEndSize + u16(data + at + 20) <= size) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(error, QStringLiteral("not a ZIP archive (no end of central directory)"));
    const char* e = data + end;
    const quint16 count = u16(e + 10);
    const quint32 dirSize = u32(e + 12);
    const quint32 dirOffset = u32(e + 16);
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || u16(e + 8) != count)
        return fail(error, QStringLiteral("multi-disk ZIP archives are not supported"));
    if (count == 0xffff || dirSize == 0xffffffffu || dirOffset == 0xffffffffu)
        return fail(error, QStringLiteral("ZIP64 archives are not supported"));
    if (count > limits.maxEntries)
        return fail(error, QStringLiteral("the archive has %1 entries, more than the %2 allowed").arg(count).arg(limits.maxEntries));
    // Added in 64 bits: in 32 bits, offset 0xfffffff0 plus size 0x20 would wrap to 0x10 and pass.
    if (qint64(dirOffset) + dirSize > end)
        return fail(error, QStringLiteral("the central directory lies outside the archive"));

    qint64 at = dirOffset;
    const qint64 dirEnd = qint64(dirOffset) + dirSize;
    qint64 total = 0;
    QVector<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The whole fixed part must lie inside the directory before any of its fields is read.
        if (at + kCentralSize > dirEnd || u32(data + at) != kCentralSignature)
            return fail(error, QStringLiteral("central directory entry %1 is damaged").arg(i + 1));
        const char* c = data + at;
        const quint16 flags = u16(c + 8);
        const qint64 nameLength = u16(c + 28);
        // Name, extra field and comment follow the fixed part; with a 9-byte name and nothing else
        // the next entry starts 55 bytes on. The end is checked before the name is copied.
        const qint64 next = at + kCentralSize + nameLength + u16(c + 30) + u16(c + 32);
        if (next > dirEnd)
            return fail(error, QStringLiteral("central directory entry %1 is damaged").arg(i + 1));
        Entry entry;
        const QByteArray rawName(c + kCentralSize, int(nameLength));
        entry.name = (flags & kFlagUtf8) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        entry.method = u16(c + 10);
        entry.crc = u32(c + 16);
        entry.compressedSize = u32(c + 20);
        entry.size = u32(c + 24);
        entry.localOffset = u32(c + 42);
        entry.isDir = entry.name.endsWith(QLatin1Char('/'));
        // The upper half of the external attributes is a Unix file mode when the host byte says
        // Unix. 0xA1FF0000 gives octal 0120777, whose type bits 0120000 mean a symbolic link. Such
        // entries are marked, not refused.
        const quint32 unixMode = u32(c + 38) >> 16;
        entry.isSymLink = (u16(c + 4) >> 8) == kHostUnix && (unixMode & 0170000) == 0120000;
        if (flags & kFlagEncrypted)
            return fail(error, QStringLiteral("entry \"%1\" is encrypted").arg(entry.name));
        if (entry.method != kStored && entry.method != kDeflated)
            return fail(error, QStringLiteral("entry \"%1\" uses compression method %2, not stored or deflated")
                                   .arg(entry.name)
                                   .arg(entry.method));
        if (entry.compressedSize == 0xffffffffu || entry.size == 0xffffffffu || entry.localOffset == 0xffffffffu)
            return fail(error, QStringLiteral("ZIP64 archives are not supported"));
        if (entry.size > limits.maxEntryBytes)
            return fail(error, QStringLiteral("entry \"%1\" unpacks to %2 bytes, more than the %3 allowed")
                                   .arg(entry.name)
                                   .arg(entry.size)
                                   .arg(tavrin::byteSizeText(limits.maxEntryBytes)));
        // The sum is over declared sizes; read() later holds the inflated data to them. At most
        // 65534 sizes below 4 GiB cannot overflow 64 bits.
        total += entry.size;
        if (total > limits.maxTotalBytes)
            return fail(error, QStringLiteral("the archive unpacks to more than the %1 allowed").arg(tavrin::byteSizeText(limits.maxTotalBytes)));
        // read() copies `size` bytes of a stored entry after bounding `compressedSize`, so the two
        // must agree.
        if (entry.method == kStored && entry.compressedSize != entry.size)
            return fail(error, QStringLiteral("entry \"%1\" is damaged (stored with two sizes)").arg(entry.name));
        entries.push_back(entry);
        at = next;
    }
    m_archive = archive;
    m_entries = entries;
    return true;
}

// On failure `out` is left empty, never partly filled.
bool CBoundedZip::read(const Entry& entry, QByteArray& out, QString* error) const
{
    out.clear();
    const qint64 size = m_archive.size();
    const char* data = m_archive.constData();
    const qint64 local = entry.localOffset;
    if (local + kLocalSize > size || u32(data + local) != kLocalSignature)
        return fail(error, QStringLiteral("entry \"%1\": local header is damaged").arg(entry.name));
    // The name and extra lengths come from the local header, since its extra field may differ from
    // the central one. At offset 0 with lengths 9 and 28 the data starts at 67.
    const qint64 start = local + kLocalSize + u16(data + local + 26) + u16(data + local + 28);
    if (start + qint64(entry.compressedSize) > size)
        return fail(error, QStringLiteral("entry \"%1\" lies outside the archive").arg(entry.name));
    const char* in = data + start;
    if (entry.method == kStored) {
        out = QByteArray(in, int(entry.size));
    } else {
        QByteArray buffer(int(entry.size), Qt::Uninitialized);
        z_stream stream{};
        // Negative window bits select raw deflate: ZIP data has no zlib header or trailer, hence
        // the separate checksum below.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return fail(error, QStringLiteral("entry \"%1\": the inflater could not start").arg(entry.name));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        stream.avail_in = entry.compressedSize;
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = entry.size;
        // The buffer has the full declared size, so one call with Z_FINISH should reach the end of
        // the stream.
        int result = inflate(&stream, Z_FINISH);
        // A stream that has not ended with the buffer full would inflate past the
        // declared size: one byte more tells.
        if (result == Z_BUF_ERROR && stream.avail_out == 0) {
            // For a declared 100 bytes, a stream with more output writes the probe and total_out
            // becomes 101. One that merely had its end marker left ends with 100 and passes.
            char probe = 0;
            stream.next_out = reinterpret_cast<Bytef*>(&probe);
            stream.avail_out = 1;
            result = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            if (stream.total_out > entry.size)
                return fail(error, QStringLiteral("entry \"%1\" inflates past its declared %2 bytes")
                                       .arg(entry.name)
                                       .arg(entry.size));
        } else {
            inflateEnd(&stream);
        }
        // Also catches the opposite case, a stream that ends early or is cut off.
        if (result != Z_STREAM_END || stream.total_out != entry.size)
            return fail(error, QStringLiteral("entry \"%1\": compressed data is damaged").arg(entry.name));
        out = buffer;
    }
    // Covers stored and inflated data alike; an empty entry must carry checksum 0.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != entry.crc) {
        out.clear();
        return fail(error, QStringLiteral("entry \"%1\": checksum mismatch").arg(entry.name));
    }
    return true;
}
