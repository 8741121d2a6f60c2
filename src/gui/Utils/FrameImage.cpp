/*
 * Copies a frame's converted bytes into a newly allocated QImage, one row at a time. Sizes are
 * checked before the first copy, and the returned image does not depend on the frame's buffer.
 */
#include "Utils/FrameImage.h"

#include "FrameInfo.h"
#include "Pellor.h"

#include <QVector>

QImage frameToImage(const CQtHybridFramePtr& frame)
{
    if (!frame) {
        LogPrint(PELLOR_LEVEL_ERROR, __FILE__, __LINE__, "frameToImage", "frame is NULL");
        return QImage();
    }
    const unsigned char* data = frame->getConvertedData();
    const uint64_t size = frame->getConvertedDataSize();
    const uint64_t width = frame->getConvertedWidth();
    const uint64_t height = frame->getConvertedHeight();
    if (!data || size == 0 || width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return QImage();
    // Bytes per row, padding included: 6,220,800 bytes over 1080 rows give 5760, which is exactly
    // 1920 x 3.
    const uint64_t stride = size / height;
    const bool mono = uint32_t(frame->getConvertedPixelType()) == PixelFormat::Mono8;
    // A row must fit in its stride, or the data is shorter than the frame claims.
    if (stride < (mono ? width : width * 3))
        return QImage();

    if (mono) {
        QImage image(int(width), int(height), QImage::Format_Indexed8);
        if (image.isNull())
            return QImage();
        // An indexed image has no colours of its own; entry i is the grey of level i.
        QVector<QRgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
        image.setColorTable(palette);
        for (uint64_t r = 0; r < height; ++r)
            memcpy(image.scanLine(int(r)), data + r * size / height, size_t(width));
        return image;
    }
    QImage image(int(width), int(height), QImage::Format_RGB888);
    if (image.isNull())
        return QImage();
    // Rows go through scanLine because QImage pads each to a multiple of 4 bytes: 5 pixels take 16
    // bytes, not 15.
    for (uint64_t r = 0; r < height; ++r) {
        const unsigned char* src = data + r * size / height;
        unsigned char* dst = image.scanLine(int(r));
        for (uint64_t c = 0; c < width; ++c) {
            // Swaps the first and third byte, blue and red.
            dst[3 * c] = src[3 * c + 2];
            dst[3 * c + 1] = src[3 * c + 1];
            dst[3 * c + 2] = src[3 * c];
        }
    }
    return image;
}
