// Draws the icons of "Skins/Default/LumoIco" (PNG, and the animated busy GIF).
// Build and run: bash scripts/skin/make-skin-icons.sh
// Each unit's icons live in scripts/skin/icons/<unit>.cpp and register an IconSet.
#include "SkinPaint.h"

#include <QGuiApplication>

#include <map>

using namespace skin;

namespace {// --- GIF writer (GIF89a, global palette, LZW) ---
// Packs codes of varying width into bytes, lowest bit first, as GIF wants them. Between calls
// fewer than 8 bits wait in acc, so a 12-bit code needs 19 bits at most. Example: put(32, 6) then
// put(1, 6) makes acc 96, gives out the byte 0x60 and keeps 4 bits.
struct BitWriter {
    std::vector<unsigned char> bytes;
    unsigned acc = 0;
    int bits = 0;
    void put(unsigned code, int width)
    {
        acc |= code << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(acc & 0xff);
            acc >>= 8;
            bits -= 8;
        }
    }
    void flush()
    {
        // The last byte is filled up with zero bits; without this call the final codes could be
        // lost.
        if (bits > 0)
            bytes.push_back(acc & 0xff);
        acc = 0;
        bits = 0;
    }
};

// Each pixel must be below 1 << minCodeSize, since the values from there on are the clear code,
// the end code and the dictionary's own. With minCodeSize 5 these are 32, 33 and 34 upwards, and
// the codes start 6 bits wide.
std::vector<unsigned char> lzw(const std::vector<unsigned char>& pixels, int minCodeSize)
{
    const unsigned clear = 1u << minCodeSize, eoi = clear + 1;
    BitWriter w;
    // Maps a known run (its code) and the pixel after it to the code of the longer run. Single
    // pixels are their own code and are not stored.
    std::map<std::pair<int, int>, int> dict;
    int next = eoi + 1, width = minCodeSize + 1;
    w.put(clear, width);
    int prefix = -1;
    for (unsigned char c : pixels) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        // The run cannot grow further: its code goes out, the run with the new pixel gets an
        // entry, and that pixel starts the next run.
        w.put(prefix, width);
        if (next < 4096) {
            dict[{prefix, c}] = next++;
            // The decoder builds its entries one code later than this side, so the width grows
            // only once a code that needs it has been assigned: from 6 to 7 bits when code 64 is
            // taken and next is 65.
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            // All 4096 codes are used up. The clear code still goes out at the old width, and only
            // then do both sides start afresh.
            w.put(clear, width);
            dict.clear();
            next = eoi + 1;
            width = minCodeSize + 1;
        }
        prefix = c;
    }
    if (prefix >= 0)
        w.put(prefix, width);
    w.put(eoi, width);
    w.flush();
    return w.bytes;
}

// Needs at least one frame, all of the size of the first, and at most 32 palette entries, of which
// entry 0 stands for transparent. delayCs is in hundredths of a second.
void writeGif(const QString& path, const std::vector<QImage>& frames, const std::vector<QRgb>& palette, int delayCs)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const int w = frames[0].width(), h = frames[0].height();
    // GIF stores its 16-bit numbers low byte first.
    auto u16 = [&](int v) {
        char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
        f.write(b, 2);
    };
    f.write("GIF89a", 6);
    u16(w);
    u16(h);
    const int depth = 5; // 32 colours
    // A global colour table follows, its size stored as an exponent less one: depth 5 is written
    // as 4, which means 32 entries.
    f.putChar(char(0x80 | ((depth - 1) << 4) | (depth - 1)));
    f.putChar(0);
    f.putChar(0);
    for (int i = 0; i < (1 << depth); ++i) {
        // The table must have its full 32 entries, so a shorter palette is filled up with black.
        QRgb c = i < int(palette.size()) ? palette[i] : 0;
        f.putChar(char(qRed(c)));
        f.putChar(char(qGreen(c)));
        f.putChar(char(qBlue(c)));
    }
    f.write("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const QImage& frame : frames) {
        // The length is given because these blocks may hold zero bytes, which would end a plain
        // string.
        f.write("\x21\xF9\x04", 3);
        f.putChar(char(0x09)); // restore to background, transparent colour present
        u16(delayCs);
        f.putChar(0); // transparent index
        f.putChar(0);
        f.putChar(0x2C);
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        f.putChar(0);
        std::vector<unsigned char> idx(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                QRgb px = frame.pixel(x, y);
                int best = 0, bestD = 1 << 30;
                // Pixels that are mostly see-through keep index 0. The others search from entry 1,
                // so that even a white pixel never turns transparent.
                if (qAlpha(px) >= 96) {
                    for (int i = 1; i < int(palette.size()); ++i) {
                        int dr = qRed(px) - qRed(palette[i]), dg = qGreen(px) - qGreen(palette[i]),
                            db = qBlue(px) - qBlue(palette[i]);
                        int d = dr * dr + dg * dg + db * db;
                        if (d < bestD) {
                            bestD = d;
                            best = i;
                        }
                    }
                }
                idx[size_t(y) * w + x] = static_cast<unsigned char>(best);
            }
        f.putChar(char(depth));
        std::vector<unsigned char> data = lzw(idx, depth);
        // Image data goes in blocks of at most 255 bytes, each led by its length; 600 bytes make
        // 255, 255 and 90. The zero after the loop ends the list.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            f.putChar(char(n));
            f.write(reinterpret_cast<const char*>(data.data() + i), qint64(n));
        }
        f.putChar(0);
    }
    f.putChar(0x3B);
}

// Twelve dots on a ring whose brightness runs round, 60 x 60 pixels.
void busyAnimation(const QString& path)
{
    const int frames = 12, size = 60;
    // Entry 0 is only the transparent slot; the twelve shades follow as entries 1 to 12.
    std::vector<QRgb> palette{qRgb(255, 255, 255)};
    for (int i = 0; i < 12; ++i) { // accent blue fading to a pale grey-blue
        const qreal t = i / 11.0;
        palette.push_back(qRgb(int(0x1e + t * (0xd0 - 0x1e)), int(0x88 + t * (0xdc - 0x88)),
                               int(0xe5 + t * (0xef - 0xe5))));
    }
    std::vector<QImage> images;
    for (int f = 0; f < frames; ++f) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false); // no half-transparent edges in a GIF
        p.setPen(Qt::NoPen);
        for (int d = 0; d < 12; ++d) {
            // Frames since the bright head passed this dot: 0 for d = f, 11 for the dot just ahead
            // of it. In frame 2, dot 3 has age 11 and so the palest shade and the smallest radius,
            // 2.82.
            const int age = (f - d + 12) % 12;
            const qreal angle = d * 30.0 * M_PI / 180.0;
            // Dot 0 is at the top and the numbers run clockwise: dot 3 is at (51, 30).
            const QPointF c(size / 2 + 21 * qSin(angle), size / 2 - 21 * qCos(angle));
            p.setBrush(QColor(palette[1 + age]));
            const qreal r = 4.8 - age * 0.18;
            p.drawEllipse(c, r, r);
        }
        images.push_back(img);
    }
    // Twelve frames of 8 hundredths make one turn in 0.96 seconds.
    writeGif(path, images, palette, 8);
}
// Recording indicator: a red dot that pulses, 22 x 22 pixels.
void recordingAnimation(const QString& path)
{
    const int size = 22;
    const std::vector<QRgb> palette{qRgb(255, 255, 255), qRgb(0xe5, 0x39, 0x35), qRgb(0xf2, 0x9c, 0x9a)};
    std::vector<QImage> images;
    for (int f = 0; f < 6; ++f) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(palette[2]), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(11, 11), 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(palette[1]));
        // The radius climbs from 3.5 to 7.1 at frame 3 and comes back through 5.9 and 4.7, so the
        // loop closes without a jump. At its largest the dot still clears the ring, whose inner
        // edge is at 8.
        const qreal r = 3.5 + (f < 3 ? f : 6 - f) * 1.2;
        p.drawEllipse(QPointF(11, 11), r, r);
        images.push_back(img);
    }
    writeGif(path, images, palette, 15);
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform when constructed; this way
    // the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    save(badge(kAccent, QStringLiteral("i")), dir, "Icon_MsgBox_Information.png");
    save(badge(QColor(0xf5, 0x9e, 0x0b), QStringLiteral("!"), true), dir, "Icon_MsgBox_Warning.png");
    save(badge(QColor(0xe5, 0x39, 0x35), QStringLiteral("\u00d7")), dir, "Icon_MsgBox_Critical.png");
    save(badge(QColor(0x43, 0xa0, 0x47), QStringLiteral("?")), dir, "Icon_MsgBox_Question.png");
    save(titleGlyph(0), dir, "Icon_Title_Min.png");
    save(titleGlyph(1), dir, "Icon_Title_Max.png");
    save(titleGlyph(2), dir, "Icon_Title_Restore.png");
    save(titleGlyph(3), dir, "Icon_Title_Close.png");
    save(clearGlyph(), dir, "Icon_Search_Clear.png");
    save(arrow(true, QColor(0x5f, 0x6b, 0x7a)), dir, "Icon_Arrow_Up.png");
    save(arrow(false, QColor(0x5f, 0x6b, 0x7a)), dir, "Icon_Arrow_Down.png");
    save(logo(), dir, "Icon_Logo.png");
    busyAnimation(dir + "/Icon_Common_Processing.gif");
    recordingAnimation(dir + "/Icon_Video_Recording.gif");
    // The IconSet objects of the icon units are constructed before main() starts, so their
    // functions are already listed here.
    for (IconSetFn set : iconSets())
        set(dir);
    return 0;
}
