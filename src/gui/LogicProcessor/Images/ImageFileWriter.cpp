/*
 * Puts one frame on disk in three stages: make the folder, check the free space, write the file.
 * Mono8 pixels go out as they lie in the frame behind a hand-built BMP header, while other frames
 * are encoded in memory through QImage; both paths end in tavrin::writeFileSafely. write is
 * writeKeeping with no margin, plus the log line that writeKeeping leaves to its caller when room
 * is short. The one piece of shared state is the replaceable free-space query, guarded by its own
 * mutex.
 */
#include "LogicProcessor/Images/ImageFileWriter.h"

#include "FrameInfo.h"
#include "Pellor.h"
#include "SafeWrite.h"
#include "Utils/Utils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <limits>

#include <sys/statvfs.h>

namespace {

QMutex& queryLock()
{
    static QMutex m;
    return m;
}

// Read or assign this only while holding queryLock, since any thread may be saving when the query
// is replaced.
FreeSpaceQuery& queryFunction()
{
    static FreeSpaceQuery f;
    return f;
}

struct SFormInfo {
    const char* function;
    const char* source;
};

SFormInfo formInfo(CImageFileWriter::Form form)
{
    switch (form) {
    case CImageFileWriter::FormSaveAs: return {"CImageSave::SaveCurrentImage", "LogicProcessor/ImageSave"};
    case CImageFileWriter::FormPhaseSnap: return {"CPhaseSnapThread::saveImageFile", "LogicProcessor/PhaseImageSave"};
    default: return {"CImageSave::saveImage", "LogicProcessor/ImageSave"};
    }
}

// Stores the low byte first whatever the host's byte order, as BMP requires: 0x0102 becomes 02 01.
void putU16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putU32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

#define WRITER_LOG(info, fmt, ...) LogPrint(PELLOR_LEVEL_ERROR, (info).source, __LINE__, (info).function, fmt, ##__VA_ARGS__)

QByteArray CImageFileWriter::grayBmpHeader(uint32_t width, uint32_t height)
{
    // Rows are padded to 4 bytes, so a 5 by 3 image has 8 * 3 = 24 pixel bytes and a file size of
    // 1102.
    const uint64_t imageSize = grayStride(width) * height;
    // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes; fields not
    // set below stay zero.
    QByteArray b(1078, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 2, uint32_t(1078 + imageSize));
    putU32(b, 10, 1078);
    putU32(b, 14, 40);
    putU32(b, 18, width);
    // A negative height marks the rows as top-down, so the frame's rows need no flipping. A height
    // of 2 is stored as 0xFFFFFFFE.
    putU32(b, 22, uint32_t(-int32_t(height)));
    putU16(b, 26, 1);
    putU16(b, 28, 8);
    putU32(b, 34, uint32_t(imageSize));
    for (int i = 0; i < 256; ++i) {
        b[54 + 4 * i] = char(i);
        b[55 + 4 * i] = char(i);
        b[56 + 4 * i] = char(i);
    }
    return b;
}

void CImageFileWriter::setFreeSpaceQuery(FreeSpaceQuery query)
{
    QMutexLocker l(&queryLock());
    queryFunction() = std::move(query);
}

bool CImageFileWriter::systemFreeSpace(const QString& folder, uint64_t& freeBytes)
{
    // One system call; the mount table is not read.
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
        return false;
    // Widen before multiplying, so that large volumes do not overflow a narrower type.
    freeBytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    return true;
}

bool CImageFileWriter::freeSpace(const QString& folder, uint64_t& freeBytes)
{
    FreeSpaceQuery query;
    {
        // Copy under the lock and call outside it, so a slow query does not hold up other threads.
        QMutexLocker l(&queryLock());
        query = queryFunction();
    }
    return query ? query(folder, freeBytes) : systemFreeSpace(folder, freeBytes);
}

bool CImageFileWriter::write(const CQtHybridFramePtr& frame, const QString& folder, const QString& fileName, Form form)
{
    uint64_t freeBytes = 0;
    uint64_t needed = 0;
    const Outcome outcome = writeKeeping(frame, folder, fileName, form, 0, freeBytes, needed);
    if (outcome == NoRoom)
        WRITER_LOG(formInfo(form), "no free space. nFreeDisk: %llu, frame_size: %llu", (unsigned long long)freeBytes,
                   (unsigned long long)(needed / 2));
    return outcome == Written;
}

CImageFileWriter::Outcome CImageFileWriter::writeKeeping(const CQtHybridFramePtr& frame, const QString& folder,
                                                         const QString& fileName, Form form, uint64_t margin,
                                                         uint64_t& freeBytes, uint64_t& neededBytes)
{
    const SFormInfo info = formInfo(form);
    // The folder has to exist before the space check, because statvfs fails on a missing path.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        WRITER_LOG(info, "%s isn't exists and mkpath fail!", folder.toLocal8Bit().constData());
        return Failed;
    }

    const uint64_t dataSize = frame ? frame->getConvertedDataSize() : 0;
    // A frame of 5,000,000 bytes with a margin of 1,000,000 needs 11,000,000 free. A null frame
    // counts as 0 bytes.
    neededBytes = 2 * dataSize + margin;
    // Unknown free space is a failure, not NoRoom, and freeBytes is set to 0 so the caller never
    // reads a stale figure.
    if (!freeSpace(folder, freeBytes)) {
        freeBytes = 0;
        WRITER_LOG(info, "no free space. nFreeDisk: 0, frame_size: %llu", (unsigned long long)dataSize);
        return Failed;
    }
    if (freeBytes < neededBytes)
        return NoRoom;

    const QString path = folder + fileName;
    // Each file is written whole or not at all: a write, flush or close that fails
    // (a full disk) leaves no empty or cut image behind and is not reported as saved.
    QString reason;
    bool ok = false;
    if (frame && uint32_t(frame->getConvertedPixelType()) == PixelFormat::Mono8) {
        const uint32_t w = frame->getConvertedWidth();
        const uint32_t h = frame->getConvertedHeight();
        const uint64_t pixels = grayStride(w) * h;
        const unsigned char* data = frame->getConvertedData();
        // The frame must hold every row it claims; the size fields are 32-bit.
        const bool sane = data && w > 0 && h > 0 && h <= 0x7FFFFFFF && pixels <= dataSize &&
                          pixels <= 0xFFFFFFFFull - 1078 && pixels <= uint64_t(std::numeric_limits<int>::max());
        // fromRawData does not copy the pixels; the frame keeps them alive until the write
        // returns. A frame that fails the check leaves ok false and ends in the common failure
        // path.
        if (sane)
            ok = tavrin::writeFileSafely(
                path,
                QVector<QByteArray>{grayBmpHeader(w, h),
                                    QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(pixels))},
                &reason);
    } else {
        const QImage image = frameToImage(frame);
        if (image.isNull()) {
            // Save-as skips this message and falls through to the common failure log below.
            if (form != FormSaveAs) {
                WRITER_LOG(info, "[ERROR] convert image fail");
                return Failed;
            }
        } else {
            const QString suffix = QFileInfo(fileName).suffix().toLower();
            const char* format = nullptr;
            if (suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpg"))
                format = "JPEG";
            else if (suffix == QLatin1String("bmp"))
                format = "BMP";
            else if (!suffix.isEmpty())
                format = nullptr;
            // Encoding into memory first means that an encoder failure never touches the disk.
            // Extensions other than jpg, jpeg and bmp are handed to Qt as they are.
            QByteArray encoded;
            QBuffer buffer(&encoded);
            if (buffer.open(QIODevice::WriteOnly) &&
                image.save(&buffer, format ? format : suffix.toLatin1().constData()))
                ok = tavrin::writeFileSafely(path, encoded, &reason);
            else
                reason = QStringLiteral("the image cannot be encoded as %1").arg(suffix);
        }
    }
    if (ok)
        return Written;

    WRITER_LOG(info, "fail to save image: [%s]", path.toLocal8Bit().constData());
    if (form == FormSaveAs)
        WRITER_LOG(info, "error msg:[%s]", reason.left(511).toLocal8Bit().constData());
    return Failed;
}
