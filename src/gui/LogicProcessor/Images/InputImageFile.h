// One picture chosen for the PC image input, made ready for the camera to fetch:
// a raw grey ".bin" named "<name>_<bytes>_<width>_<height>.bin" in the output folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class CInputImageFile {
public:
    // Creates the output folder (with its parents) when it does not exist.
    explicit CInputImageFile(const QString& outputFolder);

    // True with outputPath and loadString set; false with errorText set (and
    // tooLarge when the picture has more than maxPixelCount pixels: the size in
    // an image's header is checked before it is decoded).
    bool prepareImageFile(const QString& source);
    static constexpr qint64 maxPixelCount = qint64(1) << 26; // 64 megapixels: 8192 x 8192

    // Reads byte count, width and height from a name "<any>_<bytes>_<width>_<height>.<suffix>".
    static bool parseBinFileName(const QString& path, qint64& byteCount, int& width, int& height);

    // The name part made safe for the load string: ':', control and non-ASCII
    // characters become '_'.
    static QString safeNamePart(const QString& text);
    // "<prefix>_<bytes>_<width>_<height>.<suffix>" with the prefix shortened so that
    // the load string stays within maxLoadStringLength.
    static QString binFileName(const QString& prefix, qint64 byteCount, int width, int height,
                               const QString& suffix = QStringLiteral("bin"));
    static QString makeLoadString(const QString& fileName, qint64 byteCount, int width, int height);
    static const int maxLoadStringLength = 128;

    // Asked between the steps of a preparation (after decoding, after the conversion,
    // every 256 rows, before the write): true ends it at once, with nothing written.
    std::function<bool()> stopRequested;

    QString outputFolder;
    QString outputPath;
    QString loadString;
    QString errorText;
    bool tooLarge = false;

private:
    bool prepareRawFile(const QString& source);
    bool withinPixelBound(qint64 width, qint64 height, const QString& source);
};

// The image-input record "Log/InputFileLog_<tag>.txt", appended by the image-input
// dialog and by the devices' image-request handlers. Lines end with CR LF.
namespace InputFileLog {
QString path(const QString& deviceTag);
// Appends the lines (each gets CR LF); creates "Log" when missing. False (logged
// once under `function`) when the file cannot be opened or written.
bool append(const QString& deviceTag, const QList<QByteArray>& lines, const char* function);
// "yyyy:MM:dd hh:mm:ss Input : <name>", the dialog's line for a written load string.
QByteArray inputLine(const QDateTime& when, const QString& fileName);
// "yyyy:MM:dd hh:mm:ss Not input : <name> : <reason>", a chosen picture not fed.
QByteArray notInputLine(const QDateTime& when, const QString& fileName, const QString& reason);
} // namespace InputFileLog
