// Seeds for fuzz_whole_picture: grey pictures of several linear codes (drawn with
// libzint) and matrix codes (the 2-D code generator), twins and one text at two sizes
// among them, some tilted or turned, some zoomed or repeated by their layout
// (WholePictureInput.h).
// Usage: make_picture_seeds <folder>
#include "Dornick/Dornick.h"
#include "WholePictureInput.h"

#include <zint.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Symbol {
    int w = 0, h = 0;
    std::vector<uint8_t> dark; // 1: dark module pixel
};

Symbol linear(int symbology, const char* text)
{
    Symbol s;
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->scale = 0.5f; // one pixel a module
    z->height = 24;
    z->show_hrt = 0;
    if (ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)), 0) < ZINT_ERROR) {
        s.w = z->bitmap_width;
        s.h = z->bitmap_height;
        for (int i = 0; i < s.w * s.h; ++i)
            s.dark.push_back(z->bitmap[3 * i] < 128);
    }
    ZBarcode_Delete(z);
    return s;
}

Symbol matrix(int kind, const char* text)
{
    Symbol s;
    SDcGenParam p{kind, 1, 0, 0, -1, 2, text};
    SCodeGenImage image{};
    if (dcGenProcess(&p, &image) == 0) {
        s.w = image.width;
        s.h = image.height;
        for (int i = 0; i < s.w * s.h; ++i)
            s.dark.push_back(image.data[i] < 128);
        dcGenReleaseImg(&image);
    }
    return s;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * height, 235) {}

    // `s` centred at (cx, cy), `scale` pixels a module, turned by `degrees`.
    void place(const Symbol& s, double cx, double cy, int scale, double degrees)
    {
        const double a = degrees * M_PI / 180, c = std::cos(a), n = std::sin(a);
        const double r = std::hypot(s.w, s.h) * scale / 2 + 2;
        for (int y = std::max(0, int(cy - r)); y < std::min(h, int(cy + r)); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(w, int(cx + r)); ++x) {
                const double dx = x - cx, dy = y - cy;
                const int u = int(std::floor((c * dx + n * dy) / scale + s.w / 2.0));
                const int v = int(std::floor((-n * dx + c * dy) / scale + s.h / 2.0));
                if (u >= 0 && v >= 0 && u < s.w && v < s.h && s.dark[std::size_t(v) * s.w + u])
                    px[std::size_t(y) * w + x] = 30;
            }
    }

    bool write(const std::string& path, int zoom = 1, bool across = false, bool down = false) const
    {
        const uint16_t layout = fuzzsupport::pictureLayout(w, zoom, across, down);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        const uint8_t head[2] = {uint8_t(layout & 0xFF), uint8_t(layout >> 8)};
        const bool ok = std::fwrite(head, 1, 2, f) == 2 && std::fwrite(px.data(), 1, px.size(), f) == px.size();
        return std::fclose(f) == 0 && ok;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_seeds <folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const Symbol c128 = linear(BARCODE_CODE128, "TAV-0001"), ean13 = linear(BARCODE_EANX, "400638133393");
    const Symbol c39 = linear(BARCODE_CODE39, "AB12"), itf = linear(BARCODE_C25INTER, "12345678");
    const Symbol codabar = linear(BARCODE_CODABAR, "A1234B"), c93 = linear(BARCODE_CODE93, "C93-1");
    const Symbol upca = linear(BARCODE_UPCA, "02258029918"), ean8 = linear(BARCODE_EANX, "2008444");
    const Symbol qr = matrix(DCGEN_QRCODE, "LOT 4711"), dm = matrix(DCGEN_DATAMATRIX, "SN-0042");
    for (const Symbol* s : {&c128, &ean13, &c39, &itf, &codabar, &c93, &upca, &ean8, &qr, &dm})
        if (s->w == 0) {
            std::fprintf(stderr, "make_picture_seeds: a symbol was not drawn\n");
            return 1;
        }
    // Each under 16 KiB: small inputs keep the target fast (the layout makes them larger).
    bool ok = true;
    {
        Canvas k(200, 80); // two linear codes and a QR code
        k.place(c128, 72, 20, 1, 0);
        k.place(ean13, 70, 60, 1, 3);
        k.place(qr, 170, 40, 2, 0);
        ok &= k.write(dir + "linear-and-qr");
    }
    {
        Canvas k(200, 80); // twin linear codes, one of them upside down
        k.place(c128, 72, 20, 1, 0);
        k.place(c128, 72, 60, 1, 180);
        k.place(itf, 170, 40, 1, 90);
        ok &= k.write(dir + "twins");
    }
    {
        Canvas k(160, 100); // codes along columns beside codes along rows
        k.place(c39, 25, 50, 1, 90);
        k.place(codabar, 85, 22, 1, 0);
        k.place(dm, 80, 70, 2, 0);
        k.place(c93, 138, 50, 1, -90);
        ok &= k.write(dir + "turned");
    }
    {
        Canvas k(200, 80); // tilted twins
        k.place(upca, 100, 20, 1, 5);
        k.place(upca, 100, 60, 1, -5);
        ok &= k.write(dir + "tilted-twins");
    }
    {
        Canvas k(130, 126); // zoomed 4 times: 520 x 504, read on smaller scales too
        k.place(ean8, 40, 30, 1, 0);
        k.place(qr, 100, 95, 1, 0);
        k.place(c39, 45, 90, 1, 0);
        ok &= k.write(dir + "zoomed", 4);
    }
    {
        Canvas k(200, 70); // repeated across and down: four of each
        k.place(codabar, 45, 20, 1, 0);
        k.place(dm, 160, 35, 2, 0);
        k.place(c128, 70, 52, 1, 2);
        ok &= k.write(dir + "repeated", 2, true, true);
    }
    {
        Canvas k(240, 120); // matrix twins, one text at two sizes
        k.place(dm, 30, 30, 2, 0);
        k.place(dm, 80, 30, 2, 0);
        k.place(qr, 40, 90, 1, 0);
        k.place(qr, 170, 60, 3, 90);
        ok &= k.write(dir + "matrix-twins-and-sizes");
    }
    {
        Canvas k(260, 130); // a linear text at two sizes, one turned a quarter
        k.place(c93, 60, 20, 1, 0);
        k.place(c93, 200, 65, 2, 90);
        k.place(ean8, 60, 90, 2, 0);
        ok &= k.write(dir + "linear-two-sizes");
    }
    return ok ? 0 : 1;
}
