// Pictures of codes drawn at known places (libzint and the 2-D code generator), for
// the tests of the simulated reader's read of a picture the PC feeds.
#pragma once

#include "Dornick/Dornick.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QtTest>

#include <zint.h>

#include <cstring>

namespace pictures {

// A symbol as grey pixels, one pixel a module, quiet zones included.
inline QImage linearSymbol(int symbology, const char* text, int barHeight)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->scale = 0.5f;
    z->height = float(barHeight);
    z->show_hrt = 0;
    z->whitespace_width = 10;
    QImage out;
    if (ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)), 0) < ZINT_ERROR) {
        out = QImage(z->bitmap_width, z->bitmap_height, QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.scanLine(y)[x] = z->bitmap[3 * (y * out.width() + x)] < 128 ? 0 : 255;
    }
    ZBarcode_Delete(z);
    return out;
}

inline QImage matrixSymbol(int kind, const char* text)
{
    SDcGenParam p{kind, 1, 0, 4, -1, 2, text};
    SCodeGenImage image{};
    if (dcGenProcess(&p, &image) != 0)
        return QImage();
    const QImage out = QImage(image.data, image.width, image.height, image.width, QImage::Format_Grayscale8).copy();
    dcGenReleaseImg(&image);
    return out;
}

struct Placed {
    QString code; // type:text, as the reader reports it
    QPoint centre;
};

// A picture of codes at known places: grey paper, dark print.
struct Drawing {
    QImage picture;
    QList<Placed> codes;

    Drawing(int w, int h) : picture(w, h, QImage::Format_Grayscale8) { picture.fill(238); }

    // `symbol` at `scale` pixels a module, turned by `quarters` quarter turns
    // clockwise, centred at `centre`.
    void place(const QString& code, const QImage& symbol, int scale, int quarters, QPoint centre)
    {
        QVERIFY2(!symbol.isNull(), qPrintable(code));
        QImage big = symbol.scaled(symbol.width() * scale, symbol.height() * scale);
        big = big.transformed(QTransform().rotate(90.0 * quarters));
        const QPoint at = centre - QPoint(big.width() / 2, big.height() / 2);
        QVERIFY2(QRect(QPoint(0, 0), picture.size()).contains(QRect(at, big.size())), qPrintable(code));
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                picture.scanLine(at.y() + y)[at.x() + x] = big.constScanLine(y)[x] < 128 ? 28 : 238;
        codes.append({code, centre});
    }
};

inline Drawing drawn(const QString& name)
{
    const QImage c128 = linearSymbol(BARCODE_CODE128, "TAV-0001", 40), c39 = linearSymbol(BARCODE_CODE39, "AB-12", 30);
    const QImage ean13 = linearSymbol(BARCODE_EANX, "400638133393", 40), itf = linearSymbol(BARCODE_C25INTER, "12345678", 30);
    const QImage qr = matrixSymbol(DCGEN_QRCODE, "LOT 4711"), dm = matrixSymbol(DCGEN_DATAMATRIX, "SN-0042");
    if (name == "seven codes") {
        // Seven codes of six kinds: twins side by side, quarter-turned ones, QR and Data Matrix.
        Drawing d(1400, 1000);
        d.place("Code128:TAV-0001", c128, 2, 0, {260, 140});
        d.place("Code128:TAV-0001", c128, 2, 0, {760, 140});
        d.place("Code39:AB-12", c39, 2, 0, {300, 440});
        d.place("EAN13:4006381333931", ean13, 3, 1, {1180, 330});
        d.place("ITF25:12345678", itf, 3, 3, {1200, 790});
        d.place("QRCode:LOT 4711", qr, 8, 0, {720, 640});
        d.place("DataMatrix:SN-0042", dm, 8, 1, {280, 800});
        return d;
    }
    if (name == "two sizes") {
        // One text at two sizes for each kind, the larger ones turned.
        Drawing d(1300, 900);
        d.place("Code128:TAV-0001", c128, 1, 0, {200, 100});
        d.place("Code128:TAV-0001", c128, 4, 1, {1100, 450});
        d.place("QRCode:LOT 4711", qr, 4, 0, {150, 350});
        d.place("QRCode:LOT 4711", qr, 12, 2, {550, 420});
        d.place("DataMatrix:SN-0042", dm, 4, 0, {150, 720});
        d.place("DataMatrix:SN-0042", dm, 10, 3, {650, 760});
        return d;
    }
    if (name == "stacked twins") {
        // Twins above each other and side by side, of every kind.
        Drawing d(1000, 700);
        d.place("Code128:TAV-0001", c128, 2, 0, {250, 90});
        d.place("Code128:TAV-0001", c128, 2, 2, {250, 230});
        d.place("ITF25:12345678", itf, 2, 1, {620, 180});
        d.place("ITF25:12345678", itf, 2, 1, {820, 180});
        d.place("QRCode:LOT 4711", qr, 6, 0, {150, 500});
        d.place("QRCode:LOT 4711", qr, 6, 0, {380, 500});
        d.place("DataMatrix:SN-0042", dm, 6, 0, {630, 500});
        d.place("DataMatrix:SN-0042", dm, 6, 0, {830, 500});
        return d;
    }
    return Drawing(16, 16);
}

} // namespace pictures
