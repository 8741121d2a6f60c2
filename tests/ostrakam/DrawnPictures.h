// Pictures of codes drawn at known places (libzint and the 2-D code generator), for
// the tests of the simulated reader's read of a picture the PC feeds.
#pragma once

#include "Dornick/Dornick.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QtTest>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictures {

// The quiet zone each side of a drawn linear symbol, in modules.
constexpr int kQuietModules = 10;

// A symbol as grey pixels, one pixel a module, quiet zones included.
inline QImage linearSymbol(int symbology, const char* text, int barHeight)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->scale = 0.5f;
    z->height = float(barHeight);
    z->show_hrt = 0;
    z->whitespace_width = kQuietModules;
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

// A matrix symbol, one pixel a module, with `quiet` modules of quiet zone.
inline QImage matrixSymbol(int kind, const char* text, int quiet = 4)
{
    SDcGenParam p{kind, 1, 0, quiet, -1, 2, text};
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

// A picture of codes at known places: paper of grey `paper`, dark print.
struct Drawing {
    QImage picture;
    QList<Placed> codes;
    int paper;

    Drawing(int w, int h, int paper = 238) : picture(w, h, QImage::Format_Grayscale8), paper(paper) { picture.fill(paper); }

    // `symbol` at `scale` pixels a module, turned by `quarters` quarter turns
    // clockwise, centred at `centre`; its light modules and quiet zones of grey `light`
    // (-1: the paper's).
    void place(const QString& code, const QImage& symbol, int scale, int quarters, QPoint centre, int light = -1)
    {
        QVERIFY2(!symbol.isNull(), qPrintable(code));
        QImage big = symbol.scaled(symbol.width() * scale, symbol.height() * scale);
        big = big.transformed(QTransform().rotate(90.0 * quarters));
        const QPoint at = centre - QPoint(big.width() / 2, big.height() / 2);
        QVERIFY2(QRect(QPoint(0, 0), picture.size()).contains(QRect(at, big.size())), qPrintable(code));
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                picture.scanLine(at.y() + y)[at.x() + x] = uchar(big.constScanLine(y)[x] < 128 ? 28 : light < 0 ? paper : light);
        codes.append({code, centre});
    }

    // `symbol` at `scale` pixels a module, turned `degrees` clockwise about its centre
    // placed at `centre`, its edges as a camera sees them (each pixel the mean of 4x4
    // points of it); light modules of grey `light` (-1: the paper's).
    void placeTurned(const QString& code, const QImage& symbol, int scale, double degrees, QPoint centre, int light = -1)
    {
        QVERIFY2(!symbol.isNull(), qPrintable(code));
        const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
        const double sw = symbol.width() * scale, sh = symbol.height() * scale;
        const int reach = int(std::hypot(sw, sh) / 2) + 2;
        const int lit = light < 0 ? paper : light;
        for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
            for (int x = centre.x() - reach; x <= centre.x() + reach; ++x) {
                int sum = 0, on = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        const double dx = x + (i + 0.5) / 4 - centre.x(), dy = y + (j + 0.5) / 4 - centre.y();
                        const int u = int(std::floor((c * dx + s * dy + sw / 2) / scale));
                        const int v = int(std::floor((-s * dx + c * dy + sh / 2) / scale));
                        const int g = u < 0 || v < 0 || u >= symbol.width() || v >= symbol.height() ? -1
                            : symbol.constScanLine(v)[u] < 128                                    ? 28
                                                                                                  : lit;
                        if (g >= 0) {
                            sum += g;
                            ++on;
                        }
                    }
                if (on == 0)
                    continue;
                QVERIFY2(x >= 0 && y >= 0 && x < picture.width() && y < picture.height(), qPrintable(code));
                uchar& px = picture.scanLine(y)[x];
                px = uchar((sum + (16 - on) * px) / 16);
            }
        codes.append({code, centre});
    }

    // Noise of up to `amplitude` grey levels each way on every pixel, the same each run.
    void addNoise(int amplitude)
    {
        uint32_t state = 12345;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                const int d = int(state >> 24) % (2 * amplitude + 1) - amplitude;
                uchar& g = picture.scanLine(y)[x];
                g = uchar(std::max(0, std::min(255, g + d)));
            }
    }
};

// The width of a linear symbol's bars at `scale`: its picture less its quiet zones.
inline int barsWidth(const QImage& symbol, int scale) { return (symbol.width() - 2 * kQuietModules) * scale; }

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

// Pixels a module of the symbols laid out on a row.
constexpr int kRowScale = 4;

// A frame of a reader's size (2448x2048) of codes laid out beside each other, `gap`
// pixels between their print, on `background`: "white" or "grey" paper, or "grey frame"
// (white labels, each a symbol and its quiet zones, on grey). A little noise on all.
// Layouts: "Code 128, EAN-13", "Code 128, Code 39" and "three on a row" (linear codes
// on one row), "twins" (one Code 128 twice on a row), "QR below a large Code 128" (the
// QR code `gap` below and right of the Code 128's corner), "Data Matrix" and "QR code"
// alone (`gap` unused).
inline Drawing laidOut(const QString& layout, int gap, const QString& background)
{
    const QImage c128 = linearSymbol(BARCODE_CODE128, "TAV-0001", 40), c39 = linearSymbol(BARCODE_CODE39, "AB-12", 30);
    const QImage ean13 = linearSymbol(BARCODE_EANX, "400638133393", 40);
    // The Data Matrix without a quiet zone: on a grey frame its label is its size.
    const QImage qr = matrixSymbol(DCGEN_QRCODE, "LOT 4711"), dm = matrixSymbol(DCGEN_DATAMATRIX, "SN-0042", 0);
    const bool grey = background != "white", labels = background == "grey frame";
    Drawing d(2448, 2048, grey ? 100 : 238);
    const int light = labels ? 238 : -1;
    struct Symbol {
        QString code;
        QImage picture;
    };
    // Symbols on the frame's middle row at `scale`, `gap` between their bars.
    const auto row = [&](const QList<Symbol>& symbols, int scale) {
        int width = -gap;
        for (const Symbol& s : symbols)
            width += barsWidth(s.picture, scale) + gap;
        int x = (d.picture.width() - width) / 2;
        for (const Symbol& s : symbols) {
            const int bars = barsWidth(s.picture, scale);
            d.place(s.code, s.picture, scale, 0, {x + bars / 2, 1024}, light);
            x += bars + gap;
        }
    };
    const Symbol code128{"Code128:TAV-0001", c128}, code39{"Code39:AB-12", c39}, ean{"EAN13:4006381333931", ean13};
    if (layout == "Code 128, EAN-13")
        row({code128, ean}, kRowScale);
    else if (layout == "Code 128, Code 39")
        row({code128, code39}, kRowScale);
    else if (layout == "three on a row")
        row({code128, code39, ean}, kRowScale);
    else if (layout == "twins")
        row({code128, code128}, kRowScale);
    else if (layout == "QR below a large Code 128") {
        const int bars = barsWidth(c128, 8), high = c128.height() * 8, side = qr.width() * 8;
        const QPoint corner(300 + bars, 500 + high); // the Code 128's bottom right
        d.place(code128.code, c128, 8, 0, {300 + bars / 2, 500 + high / 2}, light);
        d.place("QRCode:LOT 4711", qr, 8, 0, corner + QPoint(gap + side / 2, gap + side / 2), light);
    } else if (layout == "Data Matrix")
        d.place("DataMatrix:SN-0042", dm, 6, 0, {1224, 1024}, light);
    else if (layout == "QR code")
        d.place("QRCode:LOT 4711", qr, 6, 0, {1224, 1024}, light);
    d.addNoise(10);
    return d;
}

} // namespace pictures
