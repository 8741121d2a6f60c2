/*
 * Turns one chosen picture into a raw file of one grey byte per pixel and keeps a text log of such
 * inputs. prepareImageFile() decodes the source, reduces it to grey and writes it; a source that
 * does not decode goes to prepareRawFile(), which accepts it when its name and size describe a raw
 * picture. Both paths end by setting outputPath and loadString, where the numbers of the load
 * string repeat those in the file name. The results are plain members, so a second call on the
 * same object overwrites them. The InputFileLog functions use no state of the class.
 */
#include "LogicProcessor/Images/InputImageFile.h"
#include "Utils/DataFolders.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "Pellor.h"
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {
QString trInputImageFile(const char* text) { return QCoreApplication::translate("CInputImageFile", text); }

// A copy made by an earlier run is taken as it is; any other existing file is kept.
bool sameContent(const QString& a, const QString& b)
{
    // The cheap tests come first: a missing b or a different size is settled without reading a
    // byte.
    QFile fa(a), fb(b);
    if (!fb.exists() || fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // In pieces: two large files never lie in memory whole.
    for (;;) {
        const QByteArray a = fa.read(1 << 20);
        if (a != fb.read(1 << 20))
            return false;
        // An empty read is either the end or a read error. atEnd() on both files tells them apart,
        // so an error counts as different content.
        if (a.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}
} // namespace

CInputImageFile::CInputImageFile(const QString& folder) : outputFolder(folder)
{
    // With an empty folder nothing is created, and the targets become names relative to the
    // current directory.
    if (!outputFolder.isEmpty() && !QDir(outputFolder).exists())
        QDir().mkpath(outputFolder);
}

QString CInputImageFile::safeNamePart(const QString& text)
{
    // Each UTF-16 unit is replaced by exactly one '_', so the length does not change. ':' has to
    // go because it separates the fields of the load string.
    QString out = text;
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if (u < 0x20 || u >= 0x7f || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    return out;
}

QString CInputImageFile::makeLoadString(const QString& fileName, qint64 byteCount, int width, int height)
{
    return QStringLiteral("%1:%2:%3:%4").arg(fileName).arg(byteCount).arg(width).arg(height);
}

QString CInputImageFile::binFileName(const QString& prefix, qint64 byteCount, int width, int height,
                                     const QString& suffix)
{
    const QString tail = QStringLiteral("_%1_%2_%3").arg(byteCount).arg(width).arg(height) +
                         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // The tail is counted together with the numbers that the load string repeats. For 640 x 480
    // the tail "_307200_640_480.bin" has 19 characters and ":307200:640:480" adds 15, so fixed is
    // 34 and the prefix may keep 94 of the 128.
    const int fixed = makeLoadString(tail, byteCount, width, height).size();
    QString safe = safeNamePart(prefix);
    if (fixed + safe.size() > maxLoadStringLength)
        safe.truncate(qMax(0, maxLoadStringLength - fixed));
    return safe + tail;
}

bool CInputImageFile::parseBinFileName(const QString& path, qint64& byteCount, int& width, int& height)
{
    // The three numbers are taken from the end, because the free part of the name may itself hold
    // underscores: "a_b_307200_640_480.bin" gives five parts and still parses.
    const QStringList parts = QFileInfo(path).completeBaseName().split(QLatin1Char('_'));
    if (parts.size() < 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const qint64 bytes = parts.at(parts.size() - 3).toLongLong(&ok1, 10);
    const int w = parts.at(parts.size() - 2).toInt(&ok2, 10);
    const int h = parts.at(parts.size() - 1).toInt(&ok3, 10);
    // The byte count must equal width times height, one byte per pixel. The product is formed in
    // 64 bits so that two large int values cannot overflow, and the output arguments stay
    // untouched on failure.
    if (!ok1 || !ok2 || !ok3 || bytes <= 0 || w <= 0 || h <= 0 || bytes != qint64(w) * qint64(h))
        return false;
    byteCount = bytes;
    width = w;
    height = h;
    return true;
}

bool CInputImageFile::withinPixelBound(qint64 width, qint64 height, const QString& source)
{
    // Dividing the bound instead of multiplying the sides avoids overflow, and qMax keeps a zero
    // height from dividing by zero. 8192 x 8192 passes since 67108864 / 8192 is 8192; 8193 x 8192
    // does not.
    if (width <= maxPixelCount / qMax<qint64>(1, height))
        return true;
    tooLarge = true;
    errorText = trInputImageFile("Image too large: %1 (%2 x %3 pixels, at most %4).")
                    .arg(QFileInfo(source).fileName())
                    .arg(width)
                    .arg(height)
                    .arg(maxPixelCount);
    return false;
}

bool CInputImageFile::prepareImageFile(const QString& source)
{
    QImageReader reader(source);
    // The content decides the format, so a picture with a wrong suffix still decodes.
    reader.setDecideFormatFromContent(true);
    // The header's size first: a small file can announce a picture of gigabytes.
    const QSize announced = reader.size();
    if (announced.isValid() && !withinPixelBound(announced.width(), announced.height(), source))
        return false;
    // A requested stop returns false without touching errorText, unlike the failures below.
    const auto stopped = [this] { return stopRequested && stopRequested(); };
    const QImage image = reader.read();
    if (stopped())
        return false;
    if (image.isNull())
        return prepareRawFile(source);

    const int w = image.width();
    const int h = image.height();
    // Checked again on the decoded picture, because a header need not yield a valid size. It also
    // keeps the byte count within the int that the buffer size is cast to.
    if (!withinPixelBound(w, h, source))
        return false;
    const qint64 bytes = qint64(w) * h;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (stopped())
        return false;
    if (rgb.isNull()) {
        errorText = trInputImageFile("Failed to write image file.");
        return false;
    }
    QByteArray grey(int(bytes), Qt::Uninitialized);
    char* out = grey.data();
    for (int y = 0; y < h; ++y) {
        if (y % 256 == 255 && stopped())
            return false;
        // Each row is fetched by scan line, since image rows may carry padding, while the grey
        // buffer is packed without gaps. RGB32 stores one QRgb per pixel, which makes the cast
        // valid.
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            *out++ = char(qGray(line[x]));
    }
    const QString name = binFileName(QFileInfo(source).completeBaseName(), bytes, w, h);
    // Folder and name are simply joined, so outputFolder has to end with a separator.
    const QString target = outputFolder + name;
    if (stopped())
        return false;
    // Whole or not at all: a cut file must not go out to the reader.
    if (!tavrin::writeFileSafely(target, grey)) {
        errorText = trInputImageFile("Failed to write image file.");
        return false;
    }
    outputPath = target;
    loadString = makeLoadString(name, bytes, w, h);
    return true;
}

bool CInputImageFile::prepareRawFile(const QString& source)
{
    const QFileInfo info(source);
    qint64 bytes = 0;
    int w = 0, h = 0;
    // The name must announce exactly the size the file has on disk; otherwise the source counts as
    // neither a picture nor a raw file.
    if (!parseBinFileName(source, bytes, w, h) || info.size() != bytes) {
        errorText = trInputImageFile("Error image file format.");
        return false;
    }
    if (!withinPixelBound(w, h, source))
        return false;
    QString name = info.fileName();
    // A name that fits the load string is kept unchanged. Otherwise the three numbers are cut off
    // and binFileName() appends them again behind a cleaned and shortened prefix.
    if (makeLoadString(name, bytes, w, h).size() > maxLoadStringLength || safeNamePart(name) != name) {
        QStringList parts = info.completeBaseName().split(QLatin1Char('_'));
        parts = parts.mid(0, parts.size() - 3);
        name = binFileName(parts.join(QLatin1Char('_')), bytes, w, h, safeNamePart(info.suffix()));
    }
    const QString target = outputFolder + name;
    // A source that already lies in the output folder under this name is used in place.
    // QFile::copy() does not overwrite, so a different file of the same name ends in the copy
    // error.
    if (QFileInfo(target).absoluteFilePath() != info.absoluteFilePath()) {
        if (!sameContent(source, target) && !QFile::copy(source, target)) {
            errorText = trInputImageFile("Failed to copy file.");
            return false;
        }
    }
    outputPath = target;
    loadString = makeLoadString(name, bytes, w, h);
    return true;
}

namespace InputFileLog {

QString path(const QString& deviceTag)
{
    return tavrin::dataFilePath(QStringLiteral("Log/InputFileLog_") + CCameraDevice::toFileNameComponent(deviceTag) +
                                QStringLiteral(".txt"));
}

bool append(const QString& deviceTag, const QList<QByteArray>& lines, const char* function)
{
    QFile file(path(deviceTag));
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] CPhaseImageSave open log fail");
        return false;
    }
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    // QFile buffers its writes, so a full disk may show only at flush(); both results are needed
    // to report success.
    if (file.write(text) != text.size() || !file.flush()) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] write %s fail: %s",
                        file.fileName().toLocal8Bit().constData(), file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

QByteArray inputLine(const QDateTime& when, const QString& fileName)
{
    return when.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss")).toLocal8Bit() + " Input : " + fileName.toLocal8Bit();
}

QByteArray notInputLine(const QDateTime& when, const QString& fileName, const QString& reason)
{
    // One line each: a name or reason holding a line end does not start a line of its own.
    const auto flat = [](QString text) {
        for (QChar& c : text)
            if (c.unicode() < 0x20)
                c = QLatin1Char(' ');
        return text.toLocal8Bit();
    };
    return when.toString(QStringLiteral("yyyy:MM:dd hh:mm:ss")).toLocal8Bit() + " Not input : " + flat(fileName) +
           " : " + flat(reason);
}

} // namespace InputFileLog
