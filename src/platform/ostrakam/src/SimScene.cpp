// The conveyor scene: labels with real codes drawn by libzint, rendered once
// per image size and focus, then moved under the camera frame by frame.
#include "SimStream.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// 32-bit FNV-1a over the bytes. The unsigned loop variable keeps bytes above 127 from
// sign-extending into the hash; an empty string yields the starting value.
uint32_t fnv(const CString& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Advances h in place, so consecutive calls continue one number sequence. Digits come from bit 16
// upwards because the low bits of such a generator repeat after short periods.
CString digits(uint32_t& h, int n)
{
    CString out;
    for (int i = 0; i < n; ++i) {
        h = h * 1103515245u + 12345u;
        out += char('0' + (h >> 16) % 10);
    }
    return out;
}

// GS1 check digit of a digit string.
char gs1Check(const CString& payload)
{
    // Weights alternate 3, 1, 3 from the rightmost digit, so one routine serves payloads of
    // differing length. "1234567" sums to 60, and the outer modulo turns 10 - 0 into check digit
    // 0. The payload must hold decimal digits alone.
    int sum = 0;
    bool three = true;
    for (auto it = payload.rbegin(); it != payload.rend(); ++it, three = !three)
        sum += (*it - '0') * (three ? 3 : 1);
    return char('0' + (10 - sum % 10) % 10);
}

// Symbol as a module bitmap: true = dark.
struct ModuleBitmap {
    int width = 0, height = 0;
    TVector<uint8_t> dark;
    // Coordinates outside the symbol read as light, which lets the belt drawing sample one module
    // past the edges without checks of its own.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dark[y * width + x]; }
};

// The rows a horizontal scan line may cross every bar of a linear code on: those
// meeting both the first and the last bar (each widened by a module for the soft
// edges of the drawing), widened again by the blur and two rows.
void crossingRows(const ModuleBitmap& bmp, double module, double cy, double ca, double sa, int blur, PlacedCode& pc)
{
    // The extents start inverted, so a bitmap without dark modules leaves c1 at -1 and pc
    // unchanged. pc.y0 and pc.y1 must be set before the call, as the result is clamped to them.
    int c0 = bmp.width, c1 = -1, r0 = bmp.height, r1 = -1;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (bmp.at(x, y)) {
                c0 = std::min(c0, x);
                c1 = std::max(c1, x);
                r0 = std::min(r0, y);
                r1 = std::max(r1, y);
            }
    if (c1 < 0)
        return;
    const double cw = bmp.width * module, ch = bmp.height * module;
    const double v0 = r0 * module - ch / 2 - module, v1 = (r1 + 1) * module - ch / 2 + module;
    double lo = -1e9, hi = 1e9;
    // At a fixed u an end bar covers the rows cy + u * sa + v * ca for v from v0 to v1; the min
    // and max also handle a negative ca on upside-down labels. The two ranges are then
    // intersected: with cy 100, ca about 1, sa 0.1, u of -100 and 100 and v of -40 to 40, they are
    // 50..130 and 70..150, leaving 70..130.
    for (const double u : {c0 * module - cw / 2 - module, (c1 + 1) * module - cw / 2 + module}) {
        const double a = cy + u * sa + v0 * ca, b = cy + u * sa + v1 * ca;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
    const double margin = blur + 2;
    pc.rows0 = std::max(pc.y0, int(std::floor(lo - margin)));
    // rows1 is exclusive, and at least one row remains even when the two end bars share none. For
    // 70..130 with blur 1 the margin is 3, giving rows 67 up to but excluding 134.
    pc.rows1 = std::max(pc.rows0 + 1, std::min(pc.y1, int(std::ceil(hi + margin)) + 1));
}

bool renderSymbol(const SceneCodeDef& def, double barHeightModules, ModuleBitmap& out)
{
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return false;
    symbol->symbology = def.symbology;
    symbol->scale = 0.5f; // one pixel per module
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    // A height of 0 leaves the choice to zint. Scene::build uses that for a first pass that just
    // measures the width of a linear code.
    if (!def.matrix)
        symbol->height = static_cast<float>(barHeightModules);
    const int rc = ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char*>(def.input.data()),
                                              static_cast<int>(def.input.size()), 0);
    // Return codes below ZINT_ERROR are warnings, and a symbol drawn with one is accepted.
    bool ok = rc < ZINT_ERROR && symbol->bitmap && symbol->bitmap_width > 0 && symbol->bitmap_height > 0;
    if (ok) {
        out.width = symbol->bitmap_width;
        out.height = symbol->bitmap_height;
        out.dark.assign(std::size_t(out.width) * out.height, 0);
        // The bitmap has three bytes per pixel; the symbol is black on white, so the first channel
        // is enough.
        for (int i = 0; i < out.width * out.height; ++i)
            out.dark[i] = symbol->bitmap[3 * i] < 128 ? 1 : 0;
    }
    // The bitmap belongs to the symbol, so it is copied out before this call, which failed
    // encodings reach as well.
    ZBarcode_Delete(symbol);
    return ok;
}

// Box blur with a running sum, so the cost per pixel does not grow with r. With wrap the row is
// treated as a ring; otherwise its edge pixels are repeated outwards.
void boxBlurRows(TVector<uint8_t>& img, int w, int h, int r, bool wrap)
{
    TVector<uint8_t> row(w);
    const int n = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.data() + std::size_t(y) * w;
        // The window still needs original pixels to the left of x after they have been
        // overwritten, hence the copy.
        std::memcpy(row.data(), p, w);
        auto px = [&](int x) { return wrap ? row[(x % w + w) % w] : row[std::min(std::max(x, 0), w - 1)]; };
        int sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += px(k);
        for (int x = 0; x < w; ++x) {
            // The division truncates, yet a row of one grey g gives n * g / n = g exactly.
            // markLabels depends on that to recognise plain belt.
            p[x] = uint8_t(sum / n);
            // Slides the window one pixel: with r = 1 at x = 3 it covers 2..4, so pixel 5 enters
            // and pixel 2 leaves.
            sum += px(x + r + 1) - px(x - r);
        }
    }
}

// Same running sum as the row blur, but with one sum per column so that the image is walked row by
// row in memory order. Rows beyond the top and bottom repeat the edge row.
void boxBlurColumns(TVector<uint8_t>& img, int w, int h, int r)
{
    TVector<int> sum(w, 0);
    TVector<uint8_t> src(img);
    const int n = 2 * r + 1;
    auto at = [&](int x, int y) { return src[std::size_t(std::min(std::max(y, 0), h - 1)) * w + x]; };
    for (int x = 0; x < w; ++x)
        for (int k = -r; k <= r; ++k)
            sum[x] += at(x, k);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            p[x] = uint8_t(sum[x] / n);
            sum[x] += at(x, y + r + 1) - at(x, y - r);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Picture model

double brightnessOf(double exposureUs, double gain) { return exposureUs / 1000.0 * (0.25 + 0.75 * gain); }

double noiseOf(double gain) { return 1.5 + 2.5 * gain; }

// Blur radius from the distance to position 500, in steps of 80: 421 to 579 give 0, 700 gives 200
// / 80 = 2, and 980 or more gives the cap of 6. The cap is applied before narrowing to int.
int blurOf(int64_t focusPosition)
{
    const int64_t away = focusPosition > 500 ? focusPosition - 500 : 500 - focusPosition;
    return int(std::min<int64_t>(6, away / 80));
}

// Values are clipped to full scale before the gamma curve. With brightness 2 and gamma 1, input
// 100 maps to 200 and anything from 128 up to 255. Brightness 1 with gamma 1 maps each value to
// itself, which Scene::identity detects. gamma must be above 0.
void brightnessTable(double brightness, double gamma, uint8_t lut[256])
{
    for (int v = 0; v < 256; ++v) {
        const double x = std::pow(std::min(1.0, v / 255.0 * brightness), 1.0 / gamma);
        lut[v] = uint8_t(std::lround(x * 255));
    }
}

void noiseTable(double sigma, TVector<int8_t>& out)
{
    // The fixed seed makes repeated calls with one sigma produce the same table; variation between
    // rows and frames comes from where the renderers start reading it.
    std::mt19937 gen(7);
    std::normal_distribution<double> nd(0, sigma);
    out.resize(kNoiseLength);
    for (auto& n : out)
        n = int8_t(std::max(-127.0, std::min(127.0, std::round(nd(gen)))));
}

// ---------------------------------------------------------------------------
// Scene

uint32_t Scene::seedFor(const CString& serial) { return fnv(serial); }

// The codes depend on the serial alone. All digits calls share h, so adding, removing or
// reordering one changes the codes generated after it.
TVector<SceneCodeDef> Scene::defaultCodes(const CString& serial)
{
    uint32_t h = fnv(serial);
    TVector<SceneCodeDef> defs;
    // input is what zint encodes, text the content expected from reading it. An empty text is
    // replaced by the input at the end.
    auto add = [&](const CString& input, const CString& text, const char* type, bool matrix, int symbology) {
        defs.push_back({input, text, type, matrix, symbology});
    };
    const CString n1 = digits(h, 6);
    add("PKG-" + n1 + "-A", "PKG-" + n1 + "-A", "Code128", false, BARCODE_CODE128);
    add("LOT:" + digits(h, 8) + ";QTY:12", "", "QRCode", true, BARCODE_QRCODE);
    const CString e13 = "69" + digits(h, 10);
    // zint appends the check digit to the 12 digits itself, so just the expected text carries it.
    // UPCA (11 digits) and EAN8 (7 digits) below work alike, and the input length is what makes
    // BARCODE_EANX draw EAN-13 or EAN-8.
    add(e13, e13 + gs1Check(e13), "EAN13", false, BARCODE_EANX);
    add("SN" + digits(h, 10), "", "DataMatrix", true, BARCODE_DATAMATRIX);
    const CString c39 = "C39-" + digits(h, 6);
    add(c39, c39, "Code39", false, BARCODE_CODE39);
    const CString upc = "0" + digits(h, 10);
    add(upc, upc + gs1Check(upc), "UPCA", false, BARCODE_UPCA);
    // Interleaved 2 of 5 encodes digits in pairs, so the count has to stay even for the text to
    // match the input.
    const CString itf = digits(h, 10);
    add(itf, itf, "ITF25", false, BARCODE_C25INTER);
    add("M" + digits(h, 5), "", "MicroQR", true, BARCODE_MICROQR);
    const CString c93 = "C93-" + digits(h, 6);
    add(c93, c93, "Code93", false, BARCODE_CODE93);
    const CString e8 = digits(h, 7);
    add(e8, e8 + gs1Check(e8), "EAN8", false, BARCODE_EANX);
    const CString cb = digits(h, 8);
    // A and B are Codabar start and stop characters, left out of the expected text.
    add("A" + cb + "B", cb, "Codabar", false, BARCODE_CODABAR);
    for (auto& d : defs)
        if (d.text.empty())
            d.text = d.input;
    return defs;
}

// Draws all labels onto one looped belt image that the render methods then read at a moving
// offset. Both false returns come before any member is assigned, so a failed build leaves the
// previous scene in place.
bool Scene::build(int width, int height, int blurRadius, uint32_t seed, const TVector<SceneCodeDef>& defs)
{
    if (width < 16 || height < 16 || defs.empty())
        return false;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    // Module sizes in pixels: linear codes use half-pixel steps from 2 to 4, matrix codes whole
    // pixels from 3 to 8. A height of 1080 gives 2 and 6.
    const double m1 = std::min(4.0, std::max(2.0, std::round(height / 500.0 * 2) / 2));
    const double m2 = std::min(8.0, std::max(3.0, std::round(height / 170.0)));

    // q is the quiet zone in modules, lw and lh the label size in pixels, ew and eh the upright
    // box around the rotated label.
    struct Item {
        int def;
        ModuleBitmap bmp;
        double module, angle, lw, lh, ew, eh, q;
    };
    TVector<Item> items;
    double slotW = width / 4.0;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Item it;
        // Labels can be skipped below, so the index into defs is kept rather than the position in
        // items.
        it.def = int(i);
        const bool matrix = defs[i].matrix;
        if (!renderSymbol(defs[i], 0, it.bmp))
            continue;
        if (!matrix) {
            // Bars tall enough that a horizontal scan crosses all of them at the tilt used.
            const double bars = std::max(30.0, it.bmp.width * 0.3);
            if (!renderSymbol(defs[i], bars, it.bmp))
                continue;
        }
        it.module = matrix ? m2 : m1;
        // Matrix codes may take any rotation; linear ones stay within 10 degrees of level, with
        // about three in ten turned upside down.
        it.angle = matrix ? uni(rng) * 360.0 : (uni(rng) * 20.0 - 10.0) + (uni(rng) < 0.3 ? 180.0 : 0.0);
        it.q = (matrix ? 3 : 10);
        for (int attempt = 0; attempt < 8; ++attempt) {
            it.lw = (it.bmp.width + 2 * it.q) * it.module;
            it.lh = (it.bmp.height + 2 * it.q) * it.module;
            const double a = it.angle * M_PI / 180.0;
            it.ew = std::abs(it.lw * std::cos(a)) + std::abs(it.lh * std::sin(a));
            it.eh = std::abs(it.lw * std::sin(a)) + std::abs(it.lh * std::cos(a));
            const double fit = std::min((height - 8) / it.eh, (width - 8) / it.ew);
            if (fit >= 1.0 || it.module <= 1.0)
                break;
            // Shrinks to the next lower half pixel, never below 1. With module 6, height 480 and
            // eh 700, fit is 472 / 700, which gives 4.04 and so 4; the next round finds eh at
            // about 467 and stops.
            it.module = std::max(1.0, std::floor(it.module * fit * 2) / 2);
        }
        if (it.eh > height - 4 || it.ew > width - 4)
            continue; // does not fit this frame size
        // One slot width serves all labels, so it follows the widest rotated box plus a 16 pixel
        // gap.
        slotW = std::max(slotW, it.ew + 16);
        items.push_back(std::move(it));
    }
    if (items.empty())
        return false;
    // The belt holds every label once, more often when the frame is wider than that.
    std::size_t count = items.size();
    // Keeps the belt at least one slot longer than the frame, so a frame crosses the seam at most
    // once; renderSpan, labelSpans, render and visible rely on this. Width 1000 with three 300
    // pixel slots needs 1300, so the count goes from 3 to 6.
    while (count * slotW < width + slotW)
        count += items.size();
    const int slot = int(std::ceil(slotW));
    m_beltWidth = int(count) * slot;
    m_width = width;
    m_height = height;
    m_blur = blurRadius;
    m_defs = defs;
    m_placed.clear();
    m_belt.assign(std::size_t(m_beltWidth) * height, 0);
    // Belt: dark with faint lengthwise texture.
    for (int y = 0; y < height; ++y) {
        // Grey bands of seven rows: 62, 66, 70, then 62 again. markLabels repeats this formula,
        // and the two must change together. Each row has to be one grey, because renderMoved
        // leaves background pixels untouched while the belt moves.
        const uint8_t base = uint8_t(62 + ((y / 7) % 3) * 4);
        std::memset(m_belt.data() + std::size_t(y) * m_beltWidth, base, m_beltWidth);
    }
    for (std::size_t s = 0; s < count; ++s) {
        const Item& it = items[s % items.size()];
        const double cx = s * slot + slot / 2.0;
        // The box may exceed height - 8 by up to 4 pixels, which makes the slack negative; the max
        // then pins the label 4 pixels from the top.
        const double cy = it.eh / 2 + 4 + uni(rng) * std::max(0.0, height - it.eh - 8);
        const double a = it.angle * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
        PlacedCode pc;
        pc.def = it.def;
        pc.module = it.module;
        pc.x0 = std::max(0, int(std::floor(cx - it.ew / 2)));
        pc.x1 = std::min(m_beltWidth, int(std::ceil(cx + it.ew / 2)) + 1);
        pc.y0 = std::max(0, int(std::floor(cy - it.eh / 2)));
        pc.y1 = std::min(height, int(std::ceil(cy + it.eh / 2)) + 1);
        const double cw = it.bmp.width * it.module, ch = it.bmp.height * it.module;
        for (int y = pc.y0; y < pc.y1; ++y) {
            uint8_t* row = m_belt.data() + std::size_t(y) * m_beltWidth;
            for (int x = pc.x0; x < pc.x1; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                // Rotates the pixel centre back into the label's own axes, where the label is an
                // upright rectangle around 0,0.
                const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
                if (std::abs(u) > it.lw / 2 || std::abs(v) > it.lh / 2)
                    continue;
                // Bilinear coverage of the dark modules.
                const double mu = (u + cw / 2) / it.module - 0.5, mv = (v + ch / 2) / it.module - 0.5;
                const int iu = int(std::floor(mu)), iv = int(std::floor(mv));
                const double fu = mu - iu, fv = mv - iv;
                const double dark = (1 - fu) * (1 - fv) * it.bmp.at(iu, iv) + fu * (1 - fv) * it.bmp.at(iu + 1, iv)
                    + (1 - fu) * fv * it.bmp.at(iu, iv + 1) + fu * fv * it.bmp.at(iu + 1, iv + 1);
                // Paper is 232 and a fully dark module 32; a pixel halfway between a dark and a
                // light module gets 132.
                row[x] = uint8_t(std::lround(232 - dark * 200));
            }
        }
        if (!defs[it.def].matrix)
            crossingRows(it.bmp, it.module, cy, ca, sa, blurRadius, pc);
        m_placed.push_back(pc);
    }
    if (blurRadius > 0) {
        // The belt is a loop, so rows blur across the seam; otherwise an edge would show where the
        // end meets the start. Columns have no such neighbour and are clamped.
        boxBlurRows(m_belt, m_beltWidth, height, blurRadius, true);
        boxBlurColumns(m_belt, m_beltWidth, height, blurRadius);
    }
    // Has to follow the blur, since it compares finished belt pixels with the blurred plain belt.
    markLabels();
    return true;
}

void Scene::markLabels()
{
    // The plain belt's column, blurred as the belt was (a blurred row of one
    // grey keeps that grey).
    TVector<uint8_t> plain(m_height);
    for (int y = 0; y < m_height; ++y)
        plain[y] = uint8_t(62 + ((y / 7) % 3) * 4);
    if (m_blur > 0)
        boxBlurColumns(plain, 1, m_height, m_blur);
    constexpr int kJoin = 32; // spans closer than this are one
    m_spans.clear();
    // The spans of row y are m_spans[m_rowSpans[y]] up to m_spans[m_rowSpans[y + 1]]. The extra
    // entry closes the last row.
    m_rowSpans.assign(std::size_t(m_height) + 1, 0);
    for (int y = 0; y < m_height; ++y) {
        m_rowSpans[y] = uint32_t(m_spans.size());
        const uint8_t* row = m_belt.data() + std::size_t(y) * m_beltWidth;
        const uint8_t bg = plain[y];
        int x = 0;
        while (x < m_beltWidth) {
            while (x < m_beltWidth && row[x] == bg)
                ++x;
            if (x == m_beltWidth)
                break;
            const int start = x;
            int end = x;
            while (x < m_beltWidth) {
                if (row[x] != bg) {
                    end = ++x;
                } else if (x - end >= kJoin) {
                    // With end at 100, a differing pixel at 132 still extends the span, while
                    // plain belt there closes it at 100.
                    break;
                } else {
                    ++x;
                }
            }
            m_spans.push_back({start, end});
            // Goes back to the end of the span; the skip loop above then passes the plain pixels
            // again. end lies past start, so the scan always advances.
            x = end;
        }
    }
    m_rowSpans[m_height] = uint32_t(m_spans.size());
}

// Picks one starting point in the noise per row and advances rng once for each. The field keeps a
// pointer into noise, which must outlive it without being resized, and noise must be longer than
// width so that a full row can be read from any start.
void Scene::makeNoiseField(const TVector<int8_t>& noise, int width, int height, uint32_t& rng, NoiseField& out)
{
    out.noise = noise.data();
    out.rowStart.resize(std::size_t(std::max(0, height)));
    const uint32_t room = uint32_t(std::max<std::size_t>(1, noise.size() - std::size_t(width)));
    for (auto& start : out.rowStart) {
        rng = rng * 1664525u + 1013904223u;
        start = (rng >> 8) % room;
    }
}

namespace {

// d[i] = clamp(v[i] + z[i], 0, 255).
void addNoise(const uint8_t* v, const int8_t* z, uint8_t* d, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Biased to signed, a saturating signed add clamps to 0..255 once biased back.
    const __m128i bias = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= n; i += 16) {
        // For v = 250 and z = 10 the biased sum 122 + 10 saturates at 127, which is 255 after the
        // bias is removed; 3 with -5 ends at 0 in the same way.
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), bias);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_xor_si128(_mm_adds_epi8(a, b), bias));
    }
#endif
    // Finishes the last pixels short of a block of 16, or the whole row without SSE2.
    for (; i < n; ++i) {
        const int x = v[i] + z[i];
        d[i] = uint8_t(x < 0 ? 0 : x > 255 ? 255 : x);
    }
}

} // namespace

// Draws frame columns x0 up to x1 of row y with the belt shifted by o, which must be below the
// belt width. Noise is indexed by frame column, so a row drawn in pieces matches one drawn whole.
// A null lut means the belt values are used as they are.
void Scene::renderSpan(int y, int o, int x0, int x1, uint8_t* out, const uint8_t* lut, const NoiseField& nf) const
{
    const uint8_t* src = m_belt.data() + std::size_t(y) * m_beltWidth;
    const int8_t* nz = nf.noise + nf.rowStart[y];
    int c = o + x0;
    if (c >= m_beltWidth)
        c -= m_beltWidth;
    int x = x0;
    constexpr int kChunk = 512;
    uint8_t mapped[kChunk];
    while (x < x1) {
        // Stops at the belt's end and continues from column 0. With a belt of 1800, c = 1700 and
        // 400 pixels to draw, the pieces are 100 and 300.
        const int n = std::min(x1 - x, m_beltWidth - c);
        const uint8_t* s = src + c;
        const int8_t* z = nz + x;
        uint8_t* d = out + x;
        if (!lut) {
            addNoise(s, z, d, n);
        } else {
            // The table first, then the noise over whole chunks at once.
            for (int k = 0; k < n; k += kChunk) {
                const int m = std::min(kChunk, n - k);
                for (int i = 0; i < m; ++i)
                    mapped[i] = lut[s[k + i]];
                addNoise(mapped, z + k, d + k, m);
            }
        }
        x += n;
        c = 0;
    }
}

// Gives the label spans of row y in frame columns, clipped, sorted and without overlaps;
// renderMoved's walk needs that order.
void Scene::labelSpans(int y, int o, TVector<std::pair<int, int>>& out) const
{
    out.clear();
    const int bw = m_beltWidth;
    // Belt column c shows at frame column c - o or c - o + bw.
    for (uint32_t k = m_rowSpans[y]; k < m_rowSpans[y + 1]; ++k)
        for (int shift : {-o, bw - o}) {
            // With a belt of 1800 and o = 1700, span 50..150 falls outside the frame under -1700
            // and shows at 150..250 under +100.
            const int x0 = std::max(0, m_spans[k].first + shift), x1 = std::min(m_width, m_spans[k].second + shift);
            if (x0 < x1)
                out.push_back({x0, x1});
        }
    // An empty list must not reach the final resize, which would leave one made-up span in it.
    if (out.size() < 2)
        return;
    std::sort(out.begin(), out.end());
    std::size_t n = 0;
    for (std::size_t k = 1; k < out.size(); ++k) {
        // Spans on either side of the seam can touch once shifted: 1750..1800 and 0..40 at o =
        // 1700 become 50..100 and 100..140, merged to 50..140.
        if (out[k].first <= out[n].second)
            out[n].second = std::max(out[n].second, out[k].second);
        else
            out[++n] = out[k];
    }
    out.resize(n + 1);
}

bool Scene::identity(const uint8_t* lut)
{
    for (int v = 0; v < 256; ++v)
        if (lut[v] != v)
            return false;
    return true;
}

// Full redraw: the row first gets the still noise throughout, then the label spans are drawn over
// it with the moving noise.
void Scene::renderFixed(uint64_t offset, uint8_t* dst, int stride, const uint8_t* lut, const NoiseField& still,
                        const NoiseField& moving) const
{
    lut = identity(lut) ? nullptr : lut;
    const int o = int(offset % uint64_t(m_beltWidth));
    TVector<std::pair<int, int>> spans;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* out = dst + std::size_t(y) * stride;
        renderSpan(y, o, 0, m_width, out, lut, still);
        labelSpans(y, o, spans);
        for (const auto& sp : spans)
            renderSpan(y, o, sp.first, sp.second, out, lut, moving);
    }
}

// Redraws just the spans that held labels at from or hold them at to. dst must already contain the
// frame for from, drawn with the same table and still field, because the remaining pixels are left
// as they are.
void Scene::renderMoved(uint64_t from, uint64_t to, uint8_t* dst, int stride, const uint8_t* lut, const NoiseField& still,
                        const NoiseField& moving) const
{
    lut = identity(lut) ? nullptr : lut;
    const int oFrom = int(from % uint64_t(m_beltWidth)), oTo = int(to % uint64_t(m_beltWidth));
    TVector<std::pair<int, int>> was, now;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* out = dst + std::size_t(y) * stride;
        labelSpans(y, oFrom, was);
        labelSpans(y, oTo, now);
        // Where labels were and are not now: the plain belt with the still noise.
        std::size_t k = 0;
        for (const auto& sp : was) {
            int x = sp.first;
            // Walks the parts of was that now does not cover; k carries on between spans as both
            // lists are sorted. For was 100..300 and now 150..350, it paints 100..150, jumps to
            // 350 and stops.
            while (x < sp.second) {
                while (k < now.size() && now[k].second <= x)
                    ++k;
                const int end = k < now.size() ? std::min(sp.second, now[k].first) : sp.second;
                if (end > x)
                    renderSpan(y, oTo, x, end, out, lut, still);
                x = k < now.size() ? std::max(end, now[k].second) : sp.second;
            }
        }
        for (const auto& sp : now)
            renderSpan(y, oTo, sp.first, sp.second, out, lut, moving);
    }
}

// One-pass variant that picks new noise for all rows, background included. Here lut may not be
// null, and noiseLength must exceed the frame width or the modulo below has no valid range.
void Scene::render(uint64_t offset, uint8_t* dst, int stride, const uint8_t* lut, const int8_t* noise,
                   std::size_t noiseLength, uint32_t& rng) const
{
    const int o = int(offset % uint64_t(m_beltWidth));
    const int first = std::min(m_width, m_beltWidth - o);
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = m_belt.data() + std::size_t(y) * m_beltWidth;
        uint8_t* out = dst + std::size_t(y) * stride;
        rng = rng * 1664525u + 1013904223u;
        const int8_t* nz = noise + (rng >> 8) % (noiseLength - m_width);
        for (int x = 0; x < first; ++x) {
            const int v = lut[src[o + x]] + nz[x];
            out[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        for (int x = first; x < m_width; ++x) {
            const int v = lut[src[x - first]] + nz[x];
            out[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

TVector<Scene::Visible> Scene::visible(uint64_t offset) const
{
    TVector<Visible> out;
    // Before a successful build there is no belt, and the modulo below would divide by zero.
    if (m_beltWidth <= 0)
        return out;
    const int o = int(offset % uint64_t(m_beltWidth));
    for (const PlacedCode& p : m_placed) {
        // Left edge in frame columns, brought into 0 to belt width - 1. With a belt of 1800 and o
        // = 1700, x0 = 50 gives 150, while x0 = 1690 gives 1790. A label cut by the left edge thus
        // lands far right and fails the test below, so just labels wholly in the frame are
        // reported.
        const int rel = ((p.x0 - o) % m_beltWidth + m_beltWidth) % m_beltWidth;
        if (rel + (p.x1 - p.x0) <= m_width)
            out.push_back({p.def, rel, p.y0, rel + (p.x1 - p.x0), p.y1, p.module, p.rows0, p.rows1});
    }
    return out;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
