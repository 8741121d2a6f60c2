// Reads the one code in a picture back to its bytes with zxing-cpp.
#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <QByteArray>
#include <QImage>

namespace decodetest {

inline ZXing::BarcodeFormat zxFormat(int kind)
{
    switch (kind) {
    case 0: return ZXing::BarcodeFormat::DataMatrix;
    case 1: return ZXing::BarcodeFormat::QRCode;
    default: return ZXing::BarcodeFormat::PDF417;
    }
}

// kind: 0 Data Matrix, 1 QR, 2 PDF417. Empty result when nothing is read.
inline QByteArray decodeRaw(const uint8_t* data, int width, int height, bool bgr, int kind, bool* ok = nullptr)
{
    ZXing::DecodeHints hints;
    hints.setFormats(zxFormat(kind));
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    ZXing::ImageView view(data, width, height, bgr ? ZXing::ImageFormat::BGR : ZXing::ImageFormat::Lum);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (ok)
        *ok = r.isValid();
    if (!r.isValid())
        return {};
    const ZXing::ByteArray& b = r.bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
}

inline QByteArray decodeImage(const QImage& image, int kind, bool* ok = nullptr)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // ImageView wants rows without padding.
    QByteArray packed;
    packed.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    return decodeRaw(reinterpret_cast<const uint8_t*>(packed.constData()), grey.width(), grey.height(), false, kind, ok);
}

} // namespace decodetest
