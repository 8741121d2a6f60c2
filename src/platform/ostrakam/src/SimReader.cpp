// The simulated reader's code reading (zxing-cpp) and the encodings of its
// results: chunk texts, the multi-part "SMAT" buffer with its JSON part, pixel
// payloads and JPEG.
#define ZX_USE_UTF8 1
#include "LinearConfirm.h"
#include "SimStream.h"
#include "WholePictureRead.h"

#include "Pellor.h"

#include <ZXing/ReadBarcode.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <jpeglib.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// The strings go out as CodeType in the chunk texts and the JSON, and symbolFormats matches its
// argument against them through the switch table, so renaming one changes both the output and that
// lookup.
const char* typeName(ZXing::BarcodeFormat f)
{
    using F = ZXing::BarcodeFormat;
    switch (f) {
    case F::Code128: return "Code128";
    case F::EAN13: return "EAN13";
    case F::EAN8: return "EAN8";
    case F::UPCA: return "UPCA";
    case F::UPCE: return "UPCE";
    case F::Code39: return "Code39";
    case F::Code93: return "Code93";
    case F::ITF: return "ITF25";
    case F::Codabar: return "Codabar";
    case F::DataBar: return "GS1Databar";
    case F::QRCode: return "QRCode";
    case F::MicroQRCode: return "MicroQR";
    case F::DataMatrix: return "DataMatrix";
    case F::PDF417: return "PDF417";
    case F::Aztec: return "Aztec";
    default: return "Unknown";
    }
}

// Decides on which side a result goes: the matrix or the linear list, the region of interest that
// applies, and the set of grades it gets.
bool isMatrix(ZXing::BarcodeFormat f) { return (ZXing::BarcodeFormats(ZXing::BarcodeFormat::MatrixCodes)).testFlag(f); }

// Letters follow ASCII order from good to bad, which the pass test in readImage relies on when it
// compares them with <=. There is no E: 40 gives D and 39 gives F.
char gradeOf(int score) { return score >= 85 ? 'A' : score >= 70 ? 'B' : score >= 55 ? 'C' : score >= 40 ? 'D' : 'F'; }

// FNV-1a over the bytes with `k` mixed into the start value. The same text and salt give the same
// number, so a code's grades do not flicker from frame to frame.
uint32_t hashText(const CString& s, uint32_t k)
{
    uint32_t h = 2166136261u ^ k;
    // Iterating as unsigned char keeps UTF-8 bytes above 127 from being sign-extended into the
    // upper bits of the hash.
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Symbol contrast of an area, in percent (5th to 95th percentile).
int contrastOf(const uint8_t* gray, int stride, int x0, int y0, int x1, int y1)
{
    // Each second pixel of each second row is counted, a quarter of the area. x1 and y1 are
    // exclusive, and the caller keeps the area inside the picture because nothing is clamped here.
    uint32_t hist[256] = {};
    uint32_t n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, ++n)
            ++hist[gray[std::size_t(y) * stride + x]];
    // An empty area has no percentiles; it counts as no contrast.
    if (!n)
        return 0;
    uint32_t acc = 0;
    int lo = 0, hi = 255;
    for (int v = 0; v < 256; ++v) {
        acc += hist[v];
        // lo ends at the last value with fewer than 5% of the samples at or below it, hi at the
        // last with fewer than 95%. With 10 of 100 samples at 20 and 90 at 220, lo is 19 and hi is
        // 219, which gives 200 * 100 / 255 = 78 percent. Integer products avoid a division for
        // each value.
        if (acc * 20 < n)
            lo = v;
        if (acc * 20 < n * 19)
            hi = v;
    }
    return std::max(0, (hi - lo) * 100 / 255);
}

// Pixels per module from the runs along the line through the code's middle.
double modulePixels(const uint8_t* gray, int w, int h, int stride, const TVector<std::pair<int32_t, int32_t>>& c)
{
    // The line runs from the middle of side 0-3 to the middle of side 1-2, so it crosses the bars
    // of a linear code whichever way the code is turned.
    const double ax = (c[0].first + c[3].first) / 2.0, ay = (c[0].second + c[3].second) / 2.0;
    const double bx = (c[1].first + c[2].first) / 2.0, by = (c[1].second + c[2].second) / 2.0;
    const double len = std::hypot(bx - ax, by - ay);
    // Too short a line to hold measurable runs. The 0 is reported as the PPM and adds nothing to
    // the grade base.
    if (len < 4)
        return 0;
    // Two samples for each pixel of length, so run lengths below are in half pixels.
    const int n = int(len * 2);
    TVector<uint8_t> s(n);
    int lo = 255, hi = 0;
    for (int i = 0; i < n; ++i) {
        // The clamp keeps a line end on the picture's border from reading outside the buffer.
        const int x = std::min(w - 1, std::max(0, int(ax + (bx - ax) * i / n)));
        const int y = std::min(h - 1, std::max(0, int(ay + (by - ay) * i / n)));
        s[i] = gray[std::size_t(y) * stride + x];
        lo = std::min(lo, int(s[i]));
        hi = std::max(hi, int(s[i]));
    }
    // The threshold is taken from this line alone, halfway between its darkest and brightest
    // sample, so it follows the local lighting.
    const int t = (lo + hi) / 2;
    TVector<int> runs;
    int run = 1;
    for (int i = 1; i < n; ++i) {
        if ((s[i] < t) == (s[i - 1] < t))
            ++run;
        else {
            // A run is stored when the next one begins, so the run still open at the end of the
            // line is left out; it stops at the line's end and not at an edge of the print.
            runs.push_back(run);
            run = 1;
        }
    }
    // The first run starts at the line's end and may be only part of a bar or space. It is dropped
    // when enough runs remain without it.
    if (runs.size() > 2)
        runs = TVector<int>(runs.begin() + 1, runs.end());
    // A line without any change of colour yields no run and so no module size.
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end());
    // Wide bars are several modules, so the lower quartile stands for one module and passes over a
    // few runs cut short by noise. Sorted runs 5 6 6 6 12 12 18 24 pick index 2, which is 6 half
    // pixels or 3.0 pixels per module.
    const double ppm = runs[runs.size() / 4] / 2.0;
    return std::round(ppm * 100) / 100;
}

// Makes up a stable grade list from the text and a base score; nothing is measured on the symbol
// here. Item 0 is the total, the worst of the others. `count` must be at least 1 and equal the
// length of the label table the list is printed with.
TVector<SGradeValue> grades(const CString& text, uint32_t salt, int base, int count)
{
    TVector<SGradeValue> items(count);
    int total = 100;
    for (int k = 1; k < count; ++k) {
        // The hash moves the base by -6 to +14 points: a base of 80 gives scores from 74 (B) to 94
        // (A). Adding `k` to the salt gives each item its own offset, and the clamp takes care of
        // a base near or above 100.
        const int score = std::min(100, std::max(0, base + int(hashText(text, salt + k) % 21) - 6));
        items[k].score = score;
        items[k].grade = CString(1, gradeOf(score));
        total = std::min(total, score);
    }
    items[0].score = total;
    items[0].grade = CString(1, gradeOf(total));
    return items;
}

// Turns a collected list into the reported set. It runs after the list is sorted from left to
// right, so the codes cut off above `wanted` are the rightmost. With 3 wanted, none gives NoRead
// and NoCode, two give Partial and three or more give Complete, the last two both with NoError.
void finishSet(bool enabled, int wanted, TVector<SReadCode>& codes, CString& status, CString& error)
{
    if (!enabled) {
        status = "NA";
        error = "";
        codes.clear();
        return;
    }
    if ((int)codes.size() > wanted)
        codes.resize(wanted);
    status = codes.empty() ? "NoRead" : (int)codes.size() < wanted ? "Partial" : "Complete";
    error = codes.empty() ? "NoCode" : "NoError";
}

// All four limits are inclusive, in the order left, top, right, bottom. The boxes handed to the
// decoder, in contrast, exclude their right and bottom edge.
bool inside(int x, int y, const int roi[4]) { return x >= roi[0] && x <= roi[2] && y >= roi[1] && y <= roi[3]; }

// A linear code in a box, read as the scan of every row of the box reads it but on
// few rows. That scan goes from the middle row outwards, alternating up and down,
// and keeps one result per symbol whose two ends follow the rows read last on each
// side: once its ends are apart, they are the first and the last row the code
// reads on. So the middle rows are scanned as that scan scans them (which fixes
// which end follows the upper rows), then the rows from the box's edges inwards,
// up to the first reading row on each side. Where the scene says which rows may
// cross every bar, only those are looked at. A row is read on its own: the
// decoder's row threshold depends on that row alone.
// False where the box does not fit this form (no symbol or more than one in the
// middle rows, a row reading something else, a box so tall the full scan skips
// rows, a code not read on half the box's rows): the caller scans every row.
class LinearRowSearch {
public:
    // rows0 and rows1 are picture rows, while m_lo and m_hi count from the top of the box and
    // exclude m_hi. A box from row 100 to 200 with rows 120 to 180 gives 20 and 80. When rows1 is
    // not above rows0, there is no hint and the whole box is open to the search.
    LinearRowSearch(const uint8_t* gray, int stride, int x0, int y0, int x1, int y1, int rows0, int rows1,
                    const ZXing::DecodeHints& hints)
        : m_gray(gray), m_stride(stride), m_x0(x0), m_y0(y0), m_w(x1 - x0), m_h(y1 - y0), m_hints(hints), m_rowHints(hints)
    {
        // A single row can never supply the two agreeing lines the normal hints ask for, so the
        // row probes need their own copy of the hints.
        m_rowHints.setMinLineCount(1);
        m_lo = rows1 > rows0 ? std::max(0, rows0 - y0) : 0;
        m_hi = rows1 > rows0 ? std::min(m_h, rows1 - y0) : m_h;
    }

    // `out` is written only when the search succeeds, so after false the caller can start the full
    // scan from a clean state. Success moves m_found away, so an object serves one read.
    bool read(ZXing::Result& out)
    {
        // From 1024 rows on the full scan steps over rows.
        if (m_h >= 1024 || m_hints.minLineCount() < 2)
            return false;
        const int mid = m_h / 2;
        int k = kBand;
        for (;; k *= 2) {
            // The band doubles from 17 to 33 to 65 rows and so on. A box of 100 rows gives up
            // before the 65, as that exceeds 50, and a box below 34 rows is refused at once.
            if (2 * k + 1 > m_h / 2)
                return false; // as dear as the full scan by now (a code that does not read)
            ZXing::Results band = decode(mid - k, 2 * k + 1, m_hints);
            if (band.size() > 1)
                return false;
            // With no result, or with ends too close together to tell upper from lower, the loop
            // goes on with a wider band.
            if (band.size() == 1 && std::abs(band.front().position()[0].y - band.front().position()[3].y) >= kApart) {
                m_found = std::move(band.front());
                break;
            }
        }
        // Both are rows the band has already covered, so the two edge searches stop short of them.
        const int top = mid - k, bottom = mid + k;
        ZXing::Position pos = m_found.position();
        // The decoder counted rows from the top of the band; from here on they count from the top
        // of the box, as m_lo and m_hi do.
        for (auto& p : pos)
            p.y += top;
        // Points 0 and 1 may lie on the lower rows, depending on which side the scan read last.
        // Each edge search has to replace the pair that belongs to its side, or the corners would
        // cross.
        const bool upperIsTop = pos[0].y < pos[3].y;
        if (std::min(pos[0].y, pos[3].y) < m_lo || std::max(pos[0].y, pos[3].y) >= m_hi)
            return false; // read on a row the scene rules out
        // The upper rows set the result's first two points when they are its top.
        if (!edge(m_lo, std::min(top, m_hi), 1, upperIsTop ? 0 : 2, pos)
            || !edge(m_hi - 1, std::max(bottom, m_lo - 1), -1, upperIsTop ? 2 : 0, pos))
            return false;
        m_found.setPosition(pos);
        // Points are still relative to the box; readImage's `take` shifts them into the picture.
        out = std::move(m_found);
        return true;
    }

private:
    // Doubled by read() until the band settles the symbol or the search gives up.
    static constexpr int kBand = 8;   // first band: this many rows each side of the middle
    static constexpr int kApart = 12; // rows between the band result's ends that settle which end is which

    ZXing::Results decode(int row, int rows, const ZXing::DecodeHints& hints) const
    {
        // The view points into the picture and takes its stride, so nothing is copied. Points in
        // the results are relative to the view, which is why read() and probe() add the row they
        // started at.
        ZXing::ImageView view(m_gray + std::size_t(m_y0 + row) * m_stride + m_x0, m_w, rows, ZXing::ImageFormat::Lum, m_stride);
        return ZXing::ReadBarcodes(view, hints);
    }

    // Rows from `from` towards `to` (exclusive) up to the first reading the symbol,
    // whose points `end` and `end + 1` replace those of `pos`. False when a row
    // reads something else.
    bool edge(int from, int to, int step, int end, ZXing::Position& pos) const
    {
        ZXing::Position row;
        // The direction decides the comparison because the loop runs down from the upper edge and
        // up from the lower one. An empty range, such as a hint that ends inside the band, makes
        // no probe.
        for (int y = from; step > 0 ? y < to : y > to; y += step) {
            const int r = probe(y, row);
            if (r < 0)
                return false;
            if (r) {
                pos[end] = row[end];
                pos[end + 1] = row[end + 1];
                return true;
            }
        }
        // No row outside the band reads the code, so the points found in the band already are its
        // end on this side.
        return true;
    }

    // 1: row `y` reads the symbol (its points in `out`); 0: it reads nothing; -1: it
    // reads something else.
    int probe(int y, ZXing::Position& out) const
    {
        // Compares with m_found, so it may only run once read() has stored the band's result
        // there.
        const ZXing::Results res = decode(y, 1, m_rowHints);
        if (res.empty())
            return 0;
        // The same text in another format is a different reading too; -1 makes read() give up in
        // favour of the full scan.
        if (res.size() != 1 || res.front().format() != m_found.format() || res.front().text() != m_found.text())
            return -1;
        out = res.front().position();
        // A view of one row reports row 0, so adding `y` gives the row within the box.
        for (auto& p : out)
            p.y += y;
        return 1;
    }

    // Borrowed from the caller; the picture has to outlive the search.
    const uint8_t* m_gray;
    // Box origin and size in the picture, then the half-open range of box rows that may be probed.
    int m_stride, m_x0, m_y0, m_w, m_h, m_lo = 0, m_hi = 0;
    ZXing::DecodeHints m_hints, m_rowHints;
    ZXing::Result m_found;
};

} // namespace

// The table is built on the first call, which C++ makes safe between threads, and the reference
// stays valid until the program ends.
const TVector<CodeTypeSwitch>& codeTypeSwitches()
{
    using F = ZXing::BarcodeFormat;
    // Pairs a feature name with a decoder format. Types that typeName knows but that are not
    // listed here, such as PDF417 or Aztec, have no switch and therefore give 0 in symbolFormats.
    static const TVector<CodeTypeSwitch> switches = [] {
        const std::pair<const char*, F> table[] = {
            {"CODE128Enable", F::Code128}, {"EAN13Enable", F::EAN13},   {"EAN8Enable", F::EAN8},
            {"UPCAEnable", F::UPCA},       {"UPCEEnable", F::UPCE},     {"CODE39Enable", F::Code39},
            {"CODE93Enable", F::Code93},   {"ITF25Enable", F::ITF},     {"CODABAREnable", F::Codabar},
            {"QREnable", F::QRCode},       {"MQREnable", F::MicroQRCode}, {"DMEnable", F::DataMatrix},
        };
        TVector<CodeTypeSwitch> out;
        for (const auto& t : table)
            out.push_back({t.first, int(t.second), isMatrix(t.second), typeName(t.second)});
        return out;
    }();
    return switches;
}

// Gives the decoder formats to look for when a symbol of the named type is expected. A member of a
// family brings in the whole family: EAN8 yields all four UPC/EAN formats and MicroQR yields both
// QR formats, while Code39 yields only itself.
int symbolFormats(const CString& type)
{
    using F = ZXing::BarcodeFormat;
    const int upcEan = int(F::EAN13) | int(F::EAN8) | int(F::UPCA) | int(F::UPCE);
    const int qr = int(F::QRCode) | int(F::MicroQRCode);
    for (const CodeTypeSwitch& t : codeTypeSwitches())
        if (type == t.type)
            return (t.format & upcEan) ? upcEan : (t.format & qr) ? qr : t.format;
    // Unknown names, and types without a switch, give an empty mask.
    return 0;
}

// Logs a fault once for each pair of place and exception type, since a fault that comes back with
// each frame would flood the log. `e` is null for something thrown that is not a std::exception.
void logReaderFault(const char* where, const std::exception* e)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    const std::string kind = std::string(where) + ": " + (e ? typeid(*e).name() : "unknown exception");
    {
        // The lock covers only the set of kinds; the message is written after it is released, so a
        // slow log does not hold up other reader threads.
        std::lock_guard<std::mutex> guard(lock);
        if (!seen.insert(kind).second)
            return;
    }
    LOG_ERROR("%s failed (%s): %s; later faults of this kind are not logged", where,
              e ? typeid(*e).name() : "unknown exception", e ? e->what() : "");
}

namespace {

// One line a second at most: a stream of texture pictures would fill the log.
void logReadCut(int width, int height)
{
    static std::atomic<int64_t> last{-1};
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t was = last.load();
    // Several frame threads may arrive within the same second. The exchange lets one of them store
    // the new second and log, and the others return. The steady clock keeps a change of the system
    // time from silencing the message.
    if (was == now || !last.compare_exchange_strong(was, now))
        return;
    LOG_WARN("a simulated reader's read of a %dx%d picture fed to it was cut after %lld ms of CPU time: it reports the codes "
             "read until then",
             width, height, static_cast<long long>(kWholePictureBudget.count()));
}

void logFormatsLeftOut(int width, int height)
{
    // Has its own time stamp, so a message about a cut read in the same second does not suppress
    // this one.
    static std::atomic<int64_t> last{-1};
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t was = last.load();
    if (was == now || !last.compare_exchange_strong(was, now))
        return;
    LOG_WARN("a simulated reader read parts of a %dx%d picture fed to it without QR codes: they hold more finder-like "
             "marks than one read of QR codes may try",
             width, height);
}

} // namespace

// Called by a frame thread on itself, because it changes the priority and name of the calling
// thread. `niceStep` of 0 or less leaves the priority as it is, and a refusal is logged once but
// does not stop the thread.
void enterFrameThread(int niceStep)
{
    // On Linux the nice value belongs to the single thread, so passing the thread's id leaves the
    // rest of the program at its priority.
    const id_t tid = id_t(::syscall(SYS_gettid));
    // getpriority may return -1 as a valid nice value, so only errno, cleared beforehand, tells a
    // failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    int err = errno;
    // 19 is the lowest priority Linux has: a thread at 17 with a step of 5 ends at 19.
    if (err == 0 && niceStep > 0 && ::setpriority(PRIO_PROCESS, tid, std::min(19, nice + niceStep)) != 0)
        err = errno;
    static std::atomic<bool> told{false};
    if (err != 0 && !told.exchange(true))
        LOG_WARN("a simulated reader's frame thread keeps the program's priority (%s); later refusals are not logged",
                 std::strerror(err));
    // Named last: a thread found by its name already runs at its priority.
    pthread_setname_np(pthread_self(), kFrameThreadName);
}

void readImage(const uint8_t* gray, int width, int height, int stride, const ReaderSettings& st,
               const TVector<Candidate>* candidates, SReadResult& out)
{
    using Clock = std::chrono::steady_clock;
    // Starts the result afresh for its codes, sizes and regions. readCut and printRead are not
    // reset, because a cut noted by an earlier read into the same result is merged with this one.
    // The overall status, the counters and the frame id are left to the caller.
    out.bar.clear();
    out.matrix.clear();
    // A kind counts as enabled only if at least one of its formats is on as well; otherwise its
    // status becomes NA and not NoRead.
    out.barEnabled = st.barEnabled && st.formats1D != 0;
    out.matrixEnabled = st.matrixEnabled && st.formats2D != 0;
    out.iso15416 = st.iso15416;
    out.iso15415 = st.iso15415;
    out.iso29158 = st.iso29158;
    out.inWidth = out.outWidth = width;
    out.inHeight = out.outHeight = height;
    out.triggerTsUs = st.triggerTsUs;
    double barUs = 0, matrixUs = 0;

    // Adds a result to its set; true when it is added (with `check`: when it would be).
    auto take = [&](const ZXing::Result& res, int ox, int oy, int formats, bool check = false) {
        // The decoder may report a kin of an asked type (a QR code when only Micro
        // QR is asked for); a reader reports only the types switched on.
        if (!res.isValid() || (int(res.format()) & formats) == 0)
            return false;
        const bool matrix = isMatrix(res.format());
        SReadCode code;
        code.text = res.text();
        code.type = typeName(res.format());
        code.matrix = matrix;
        const auto& p = res.position();
        // The offset moves the points from the decoder's box into the picture.
        for (int k = 0; k < 4; ++k)
            code.corners.push_back({p[k].x + ox, p[k].y + oy});
        // A linear result is found on scan lines; widen it across the bars.
        const double lx = code.corners[1].first - code.corners[0].first, ly = code.corners[1].second - code.corners[0].second;
        const double len = std::hypot(lx, ly);
        const double across = std::hypot(code.corners[3].first - code.corners[0].first, code.corners[3].second - code.corners[0].second);
        // When the upper and the lower scan line are less than 4 pixels apart, the result is
        // hardly more than a line, too thin to measure contrast in or to draw.
        if (!matrix && len > 0 && across < 4) {
            // A vector at right angles to the scan line, an eighth of its length. A code read from
            // (100,50) to (300,50) gets hx = 0 and hy = 25, so its box covers rows 25 to 75.
            const double hx = -ly / len * len * 0.125, hy = lx / len * len * 0.125;
            // Copies, since the assignment below replaces the corners they are taken from.
            const auto a = code.corners[0], b = code.corners[1];
            code.corners = {{int(a.first - hx), int(a.second - hy)}, {int(b.first - hx), int(b.second - hy)},
                            {int(b.first + hx), int(b.second + hy)}, {int(a.first + hx), int(a.second + hy)}};
        }
        // Widening can push corners past the border. The clamp comes before the measurements
        // because contrastOf indexes the picture without a check of its own.
        for (auto& c : code.corners) {
            c.first = std::min(width - 1, std::max(0, c.first));
            c.second = std::min(height - 1, std::max(0, c.second));
        }
        // The sum of the corners gives the centre; x1 and y1 end one past the last pixel, the form
        // contrastOf expects.
        int cx = 0, cy = 0, x0 = width, y0 = height, x1 = 0, y1 = 0;
        for (const auto& c : code.corners) {
            cx += c.first;
            cy += c.second;
            x0 = std::min(x0, c.first);
            y0 = std::min(y0, c.second);
            x1 = std::max(x1, c.first + 1);
            y1 = std::max(y1, c.second + 1);
        }
        cx /= 4;
        cy /= 4;
        // Only the centre has to lie in the region of interest, so a code that sticks out over its
        // edge still counts.
        if (!inside(cx, cy, matrix ? st.matrixRoi : st.barRoi))
            return false;
        auto& list = matrix ? out.matrix : out.bar;
        for (const auto& other : list) {
            int ox2 = 0, oy2 = 0;
            for (const auto& c : other.corners) {
                ox2 += c.first;
                oy2 += c.second;
            }
            // Both the text and the place must match: two labels with equal text 12 or more pixels
            // apart, in x or in y, stay two codes.
            if (other.text == code.text && std::abs(ox2 / 4 - cx) < 12 && std::abs(oy2 / 4 - cy) < 12)
                return false; // the same symbol found twice
        }
        // The trial call ends before anything is measured or stored, so asking whether a result
        // would count does not change the lists.
        if (check)
            return true;
        // Measuring waits until the code is known to be new and inside the region, as it reads
        // many pixels.
        code.ppm = modulePixels(gray, width, height, stride, code.corners);
        code.triggerTsUs = st.triggerTsUs;
        const int contrast = contrastOf(gray, stride, x0, y0, x1, y1);
        // Contrast makes up most of the base, and the module size adds up to 18 points, reached at
        // 6 pixels per module. A contrast of 78 at 3.0 pixels gives 78 + 9 = 87.
        const int base = std::min(100, contrast + int(std::min(code.ppm, 6.0) * 3));
        if (matrix) {
            code.iso15415 = grades(code.text, 15415, base, 13);
            // Another salt and a base 4 points higher, so the two lists of one code differ. The
            // base may pass 100 here; grades() clamps each score.
            code.dpm = grades(code.text, 29158, base + 4, 13);
            // Letters are compared as characters: with C as the limit, a total of B passes and D
            // fails.
            code.gradeOk15415 = code.iso15415[0].grade[0] <= st.okGrade ? "OK" : "NG";
            code.gradeOk29158 = code.dpm[0].grade[0] <= st.okGrade ? "OK" : "NG";
        } else {
            code.iso15416 = grades(code.text, 15416, base, 8);
            code.gradeOk15416 = code.iso15416[0].grade[0] <= st.okGrade ? "OK" : "NG";
        }
        list.push_back(std::move(code));
        return true;
    };

    // Reads one box and adds what it finds through `take`. x1 and y1 are exclusive. rows0 and
    // rows1 narrow the row search, and leaving both at 0 opens the whole box to it. A box under 8
    // pixels on a side, including one turned inside out by clamping, is skipped without adding to
    // the time.
    auto run = [&](int x0, int y0, int x1, int y1, int formats, bool matrix, int rows0 = 0, int rows1 = 0) {
        if (!formats || x1 - x0 < 8 || y1 - y0 < 8)
            return;
        const auto t0 = Clock::now();
        // The view starts at the box's corner, so results come back in box coordinates and every
        // call of `take` below passes x0 and y0.
        ZXing::ImageView view(gray + std::size_t(y0) * stride + x0, x1 - x0, y1 - y0, ZXing::ImageFormat::Lum, stride);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(formats)));
        hints.setTryRotate(false);
        hints.setTryDownscale(false);
        // A label box holds one symbol: there the matrix detectors' quick search
        // finds what their wide one does. Linear codes keep the close row scan
        // (their corners come from the rows they are read on).
        hints.setTryHarder(!matrix);
        // An exception ends this box only: codes already taken stay, the time is still added, and
        // the loop over the candidates goes on with the next box.
        try {
            // Raised inside the try block, so a simulated decoder fault takes the same path as a
            // real one.
            if (st.decoderThrows)
                throw std::out_of_range("vector::_M_range_check: __n (which is 4) >= this->size() (which is 4)");
            ZXing::Result found;
            if (!candidates) {
                // As many codes of each kind as the reader looks for, of those it reports.
                WholePictureWanted wanted;
                // A kind that is off asks for no codes, so the reader does not wait for any of it.
                wanted.linear = out.barEnabled ? st.barNum : 0;
                wanted.matrix = out.matrixEnabled ? st.matrixNum : 0;
                // Lets the whole-picture read count results by the rules of `take`, without
                // storing them. The loop below passes each returned result through `take` again,
                // and that call stores it.
                wanted.counts = [&](const ZXing::Result& res) { return take(res, x0, y0, formats, true); };
                WholePictureLimits limits;
                limits.stopped = st.stopRead;
                WholePictureReport report;
                for (const auto& res :
                     readWholePicture(gray + std::size_t(y0) * stride + x0, x1 - x0, y1 - y0, stride, formats, wanted, limits, &report))
                    take(res, x0, y0, formats);
                if (report.end == WholePictureEnd::OverBudget)
                    logReadCut(x1 - x0, y1 - y0);
                if (report.formatsLeftOut)
                    logFormatsLeftOut(x1 - x0, y1 - y0);
                // The picture is read once for its linear and once for its matrix codes:
                // either read cut makes the picture's read cut.
                if (report.cut()) {
                    // Of two cut reads the smaller share is kept: 0.8 and 0.5 give 0.5. The first
                    // cut sets the share directly.
                    out.printRead = out.readCut ? std::min(out.printRead, report.printRead) : report.printRead;
                    out.readCut = true;
                }
            }
            // A linear read goes out once the reader has confirmed it (its length,
            // check digit and quiet zones, not a part of a longer code; one text
            // of a label).
            else if (!matrix && st.rowSearch && LinearRowSearch(gray, stride, x0, y0, x1, y1, rows0, rows1, hints).read(found)
                     && confirmLinear(view.data(0, 0), x1 - x0, y1 - y0, stride, found)) {
                // The conditions before this line run in order: the row search fills `found`, and
                // only then can it be confirmed. If either step says no, the branch below scans
                // all rows, so the shortcut costs time at worst and loses no code.
                take(found, x0, y0, formats);
            } else {
                // Matrix boxes come straight here. Linear boxes do so when the row search is off,
                // did not fit or was not confirmed.
                ZXing::Results all = ZXing::ReadBarcodes(view, hints);
                if (!matrix)
                    all = confirmLinearReads(view.data(0, 0), x1 - x0, y1 - y0, stride, std::move(all));
                for (const auto& res : all)
                    take(res, x0, y0, formats);
            }
        } catch (const std::exception& e) {
            logReaderFault("code decoder (the frame reads nothing)", &e);
        } catch (...) {
            logReaderFault("code decoder (the frame reads nothing)", nullptr);
        }
        // Elapsed time on a steady clock, failed reads included.
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        (matrix ? matrixUs : barUs) += us;
    };

    const int f1 = out.barEnabled ? st.formats1D : 0;
    const int f2 = out.matrixEnabled ? st.formats2D : 0;
    if (candidates) {
        for (const Candidate& c : *candidates) {
            // Checked before the box is decoded, so further labels cost no time once enough codes
            // of the kind are found. The order of the candidates therefore decides which codes get
            // read.
            if ((int)(c.matrix ? out.matrix.size() : out.bar.size()) >= (c.matrix ? st.matrixNum : st.barNum))
                continue; // enough codes of this kind
            // A candidate that names formats narrows the enabled ones and cannot switch on a type
            // that is off; 0 means it names none.
            const int formats = (c.matrix ? f2 : f1) & (c.formats ? c.formats : ~0);
            // Interleaved 2 of 5 has no check digit: a row crossing part of its bars
            // can read a shorter one (the full scan reports it), so all its rows count.
            const bool partial = (formats & int(ZXing::BarcodeFormat::ITF)) != 0;
            // Passing 0 for both rows drops the hint, so the whole box is searched. The box is
            // clipped to the picture first, since the view built from it is not checked.
            run(std::max(0, c.x0), std::max(0, c.y0), std::min(width, c.x1), std::min(height, c.y1), formats, c.matrix,
                partial ? 0 : c.rows0, partial ? 0 : c.rows1);
        }
    } else {
        // One call reads both kinds. The last argument only picks the timer here, as the decoder
        // hints it also sets are not used without candidates.
        run(0, 0, width, height, f1 | f2, false);
        // The single measured time is shared evenly between the kinds: 9000 microseconds become
        // 4500 and 4500.
        matrixUs = barUs / 2;
        barUs -= matrixUs;
    }
    // Left to right, as the reader reports them.
    auto byX = [](const SReadCode& a, const SReadCode& b) { return a.corners[0].first < b.corners[0].first; };
    // The stable sort keeps codes with the same x in the order they were found. It has to come
    // before finishSet, which cuts the list from its end.
    std::stable_sort(out.bar.begin(), out.bar.end(), byX);
    std::stable_sort(out.matrix.begin(), out.matrix.end(), byX);
    finishSet(out.barEnabled, st.barNum, out.bar, out.barStatus, out.barError);
    finishSet(out.matrixEnabled, st.matrixNum, out.matrix, out.matrixStatus, out.matrixError);
    // A kind that is off reports 0, even where half of a shared time was put down to it.
    out.barTimeUs = out.barEnabled ? uint32_t(barUs) : 0;
    out.matrixTimeUs = out.matrixEnabled ? uint32_t(matrixUs) : 0;

    out.regionsEnabled = st.regionMatch;
    out.regions.clear();
    if (st.regionMatch) {
        // Uses the lists after finishSet has trimmed them, so a code beyond the wanted number does
        // not count in its region.
        for (std::size_t b = 0; b < st.regions.size(); ++b) {
            const auto& rg = st.regions[b];
            SReadRegion item;
            item.name = rg.name;
            item.left = rg.left;
            item.top = rg.top;
            item.right = rg.right;
            item.bottom = rg.bottom;
            // A region that is off still gets an item, so the numbers in the R0_, R1_ keys keep
            // matching the configured regions.
            if (!rg.enable) {
                item.status = "NotAvail";
            } else {
                int n = 0;
                for (const auto* list : {&out.bar, &out.matrix})
                    for (const auto& c : *list) {
                        int cx = 0, cy = 0;
                        for (const auto& p : c.corners) {
                            cx += p.first;
                            cy += p.second;
                        }
                        const int roi[4] = {rg.left, rg.top, rg.right, rg.bottom};
                        // A code belongs to a region by its centre. Where regions overlap, it
                        // counts in each one that holds it.
                        n += inside(cx / 4, cy / 4, roi) ? 1 : 0;
                    }
                // With 2 expected, one code gives PartialRead, two give CompleteRead and three
                // give OverRead. Finding none gives NoRead whatever is expected.
                item.status = n == 0 ? "NoRead" : n < rg.expected ? "PartialRead" : n == rg.expected ? "CompleteRead" : "OverRead";
            }
            out.regions.push_back(item);
        }
    }
}

// Each kind is capped at its own number, so extra linear codes cannot make up for a missing matrix
// code. With 2 linear and 1 matrix code wanted, reading two linear codes alone gives 2 of 3,
// Partial. If nothing is expected, the answer is NoRead.
CString pipelineStatus(const SReadResult& r, int barNum, int matrixNum, const char* prefix)
{
    const int expected = (r.barEnabled ? barNum : 0) + (r.matrixEnabled ? matrixNum : 0);
    const int got = std::min<int>(int(r.bar.size()), r.barEnabled ? barNum : 0)
        + std::min<int>(int(r.matrix.size()), r.matrixEnabled ? matrixNum : 0);
    const char* s = got == 0 || expected == 0 ? "NoRead" : got < expected ? "Partial" : "Complete";
    return CString(prefix) + s;
}

// ---------------------------------------------------------------------------
// Chunk texts

namespace {

// Entry k names item k of the list grades() returns, the total first. The texts and the JSON share
// these tables, so order and length must stay in step with the counts 8 and 13 used in readImage.
const char* const k15416[8] = {"ISO15416_Total_", "ISO15416_Dec_", "ISO15416_Sc_", "ISO15416_Dcd_",
                               "ISO15416_Mine_", "ISO15416_Mod_", "ISO15416_Minr_", "ISO15416_Def_"};
const char* const k15415[13] = {"ISO15415_Total_", "ISO15415_Sc_", "ISO15415_Mod_", "ISO15415_Rm_", "ISO15415_Fpd_",
                                "ISO15415_An_", "ISO15415_Gn_", "ISO15415_Pgh_", "ISO15415_Pgv_", "ISO15415_Uec_",
                                "ISO15415_Dec_", "ISO15415_Fid_", "ISO15415_Vid_"};
const char* const kDpm[13] = {"DPM_Total_", "DPM_Cc_", "DPM_Cm_", "DPM_Rm_", "DPM_Fpd_", "DPM_An_", "DPM_Gn_",
                              "DPM_Pgh_", "DPM_Pgv_", "DPM_Uec_", "DPM_Dec_", "DPM_Fid_", "DPM_Vid_"};

CString num(uint64_t v) { return std::to_string(v); }
CString fixed2(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Appends the lines of one code, each with its kind and index in front, such as "QR0_CodeType
// Value:DataMatrix". The index is the code's place from left to right in its list.
void codeTexts(const SReadResult& r, const SReadCode& c, std::size_t i, bool matrix, TVector<CString>& t)
{
    const CString p = (matrix ? "QR" : "BarCode") + std::to_string(i) + "_";
    auto kv = [&](const CString& key, const CString& value) { t.push_back(p + key + " Value:" + value); };
    // The 64-bit time is split into two 32-bit halves: 5000000000 becomes high 1 and low
    // 705032704.
    kv("triggerTsHigh", num(c.triggerTsUs >> 32));
    kv("triggerTsLow", num(c.triggerTsUs & 0xFFFFFFFFu));
    kv("CodeType", c.type);
    kv("CodeData", c.text);
    kv("PosPointNum", num(c.corners.size()));
    for (std::size_t j = 0; j < c.corners.size(); ++j) {
        kv("Point" + std::to_string(j) + "_X", std::to_string(c.corners[j].first));
        kv("Point" + std::to_string(j) + "_Y", std::to_string(c.corners[j].second));
    }
    kv("PPM", fixed2(c.ppm));
    // The length test protects the loop below, which reads eight items whatever the list holds.
    if (!matrix && r.iso15416 && c.iso15416.size() == 8) {
        kv("ISO15416_IsGradeOK", c.gradeOk15416);
        for (int k = 0; k < 8; ++k) {
            kv(CString(k15416[k]) + "Score", num(c.iso15416[k].score));
            kv(CString(k15416[k]) + "Grade", c.iso15416[k].grade);
        }
    }
    if (matrix) {
        // A reader always reports both totals of a 2-D code; with grading on they
        // are the first items of the grade lists below.
        const bool full15415 = r.iso15415 && c.iso15415.size() == 13;
        const bool fullDpm = r.iso29158 && c.dpm.size() == 13;
        if (!full15415) {
            // A code without a grade list reports the lowest result, score 0 and grade F, so the
            // key is still present.
            kv("ISO15415_Total_Score", c.iso15415.empty() ? CString("0") : num(c.iso15415[0].score));
            kv("ISO15415_Total_Grade", c.iso15415.empty() ? CString("F") : c.iso15415[0].grade);
        }
        if (!fullDpm) {
            kv("DPM_Total_Score", c.dpm.empty() ? CString("0") : num(c.dpm[0].score));
            kv("DPM_Total_Grade", c.dpm.empty() ? CString("F") : c.dpm[0].grade);
        }
    }
    if (matrix && r.iso15415 && c.iso15415.size() == 13) {
        kv("ISO15415_IsGradeOK", c.gradeOk15415);
        for (int k = 0; k < 13; ++k) {
            kv(CString(k15415[k]) + "Score", num(c.iso15415[k].score));
            kv(CString(k15415[k]) + "Grade", c.iso15415[k].grade);
        }
    }
    if (matrix && r.iso29158 && c.dpm.size() == 13) {
        kv("ISO29158_IsGradeOK", c.gradeOk29158);
        for (int k = 0; k < 13; ++k) {
            kv(CString(kDpm[k]) + "Score", num(c.dpm[k].score));
            kv(CString(kDpm[k]) + "Grade", c.dpm[k].grade);
        }
    }
}

} // namespace

namespace {
// A fed picture whose read was cut says so in its debug text, with the share of its
// print read in whole percent: ";cut=42".
CString cutNote(const SReadResult& r)
{
    if (!r.pcImage || !r.readCut)
        return CString();
    const double share = std::min(1.0, std::max(0.0, r.printRead));
    // The fraction is dropped and not rounded, so a share of 0.999 shows as 99 and 100 stands for
    // a complete share.
    return ";cut=" + std::to_string(int(share * 100.0));
}
} // namespace

// Turns a result into the chunks the selection asks for, in a fixed order: pipeline, linear codes,
// matrix codes, image scale, regions. The overall status and the counters must have been filled in
// by the caller, as readImage does not set them.
TVector<Backend::SFrameBuffer::SChunk> encodeChunks(const SReadResult& r, const ChunkSelection& sel)
{
    TVector<Backend::SFrameBuffer::SChunk> chunks;
    if (sel.pipeline) {
        Backend::SFrameBuffer::SChunk c;
        c.id = kChunkPipeline;
        c.texts = {"PipelineStatus Value:" + r.status,
                   "PipelineTotalCount Value:" + num(r.total),
                   "PipelineCompleteCount Value:" + num(r.complete),
                   "PipelinePartialCount Value:" + num(r.partial),
                   "PipelineNoReadCount Value:" + num(r.noRead),
                   "PipelineResultFrmId Value:" + num(r.frameId),
                   "PipelineResultGrpId Value:" + num(r.groupId),
                   "PipelineTriggerTsHigh Value:" + num(r.triggerTsUs >> 32),
                   "PipelineTriggerTsLow Value:" + num(r.triggerTsUs & 0xFFFFFFFFu)};
        chunks.push_back(std::move(c));
    }
    // The first pass writes the linear set, the second the matrix set. They differ in key prefix
    // and chunk id but share their layout.
    for (int m = 0; m < 2; ++m) {
        const bool matrix = m == 1;
        if (matrix ? !sel.matrixCode : !sel.barCode)
            continue;
        const auto& list = matrix ? r.matrix : r.bar;
        const CString k = matrix ? "QR" : "BarCode";
        Backend::SFrameBuffer::SChunk c;
        c.id = matrix ? kChunkQRCode : kChunkBarCode;
        c.texts = {k + "Status Value:" + (matrix ? r.matrixStatus : r.barStatus),
                   k + "ErrorCode Value:" + (matrix ? r.matrixError : r.barError),
                   k + "Num Value:" + num(list.size()),
                   "DebugInfo Value:read=" + num(list.size()) + cutNote(r),
                   k + "DetectTime Value:" + num(matrix ? r.matrixTimeUs : r.barTimeUs)};
        for (std::size_t i = 0; i < list.size(); ++i)
            codeTexts(r, list[i], i, matrix, c.texts);
        chunks.push_back(std::move(c));
    }
    {
        // Not tied to the selection: the image scale goes out with every result.
        Backend::SFrameBuffer::SChunk c;
        c.id = kChunkImageScale;
        c.texts = {"ImageScaleInWidth Value:" + num(r.inWidth), "ImageScaleInHeight Value:" + num(r.inHeight),
                   "ImageScaleOutWidth Value:" + num(r.outWidth), "ImageScaleOutHeight Value:" + num(r.outHeight)};
        chunks.push_back(std::move(c));
    }
    // Needs the selection as well as region matching in the reader; if either is missing, the
    // chunk is left out and not sent empty.
    if (sel.codeRegion && r.regionsEnabled) {
        Backend::SFrameBuffer::SChunk c;
        c.id = kChunkCodeRegion;
        for (std::size_t b = 0; b < r.regions.size(); ++b) {
            const CString p = "R" + std::to_string(b) + "_";
            const auto& g = r.regions[b];
            c.texts.push_back(p + "Name Value:" + g.name);
            c.texts.push_back(p + "Status Value:" + g.status);
            c.texts.push_back(p + "Left Value:" + std::to_string(g.left));
            c.texts.push_back(p + "Top Value:" + std::to_string(g.top));
            c.texts.push_back(p + "Right Value:" + std::to_string(g.right));
            c.texts.push_back(p + "Bottom Value:" + std::to_string(g.bottom));
        }
        chunks.push_back(std::move(c));
    }
    return chunks;
}

// ---------------------------------------------------------------------------
// JSON part

namespace {
// Every value in the JSON sits in an object of its own under "value", containers included, so
// nested parts are wrapped at each level.
QJsonObject wrap(const QJsonValue& v)
{
    QJsonObject o;
    o.insert("value", v);
    return o;
}
QString q(const CString& s) { return QString::fromStdString(s); }
// A count of 3000000000 is written as -1294967296, and bits above the lower 32 are lost. That is
// why the trigger time is passed in as two halves.
qint64 i32(uint64_t v) { return qint64(int32_t(uint32_t(v))); } // 32-bit fields carry the bit pattern

// Mirrors codeTexts with two differences: the trigger time is not repeated for each code, and a
// matrix code carries no totals when its grading is off.
QJsonObject codeJson(const SReadResult& r, const SReadCode& c, bool matrix)
{
    QJsonObject o;
    o.insert("CodeData", wrap(q(c.text)));
    o.insert("PPM", wrap(c.ppm));
    o.insert("CodeType", wrap(q(c.type)));
    o.insert("PointNum", wrap(int(c.corners.size())));
    for (std::size_t j = 0; j < c.corners.size(); ++j) {
        o.insert(QString("Point%1_X").arg(j), wrap(c.corners[j].first));
        o.insert(QString("Point%1_Y").arg(j), wrap(c.corners[j].second));
    }
    if (!matrix && r.iso15416 && c.iso15416.size() == 8) {
        o.insert("ISO15416_IsGradeOK", wrap(q(c.gradeOk15416)));
        for (int k = 0; k < 8; ++k) {
            o.insert(QString(k15416[k]) + "Score", wrap(c.iso15416[k].score));
            o.insert(QString(k15416[k]) + "Grade", wrap(q(c.iso15416[k].grade)));
        }
    }
    if (matrix && r.iso15415 && c.iso15415.size() == 13) {
        o.insert("ISO15415_IsGradeOK", wrap(q(c.gradeOk15415)));
        for (int k = 0; k < 13; ++k) {
            o.insert(QString(k15415[k]) + "Score", wrap(c.iso15415[k].score));
            o.insert(QString(k15415[k]) + "Grade", wrap(q(c.iso15415[k].grade)));
        }
    }
    if (matrix && r.iso29158 && c.dpm.size() == 13) {
        o.insert("ISO29158_IsGradeOK", wrap(q(c.gradeOk29158)));
        for (int k = 0; k < 13; ++k) {
            o.insert(QString(kDpm[k]) + "Score", wrap(c.dpm[k].score));
            o.insert(QString(kDpm[k]) + "Grade", wrap(q(c.dpm[k].grade)));
        }
    }
    return o;
}
} // namespace

// Takes no chunk selection: both code sets are written even when a kind is off, and then show NA
// with an empty list. QJsonObject keeps its keys sorted, so the order of the inserts does not show
// in the output.
QByteArray encodeJson(const SReadResult& r)
{
    QJsonObject root;
    QJsonObject pipe;
    pipe.insert("Status", wrap(q(r.status)));
    pipe.insert("TotalCnt", wrap(i32(r.total)));
    pipe.insert("CompleteCnt", wrap(i32(r.complete)));
    pipe.insert("PartialCnt", wrap(i32(r.partial)));
    pipe.insert("NoreadCnt", wrap(i32(r.noRead)));
    pipe.insert("FrmId", wrap(i32(r.frameId)));
    pipe.insert("GrpId", wrap(i32(r.groupId)));
    pipe.insert("TriggerTsLow", wrap(i32(r.triggerTsUs & 0xFFFFFFFFu)));
    pipe.insert("TriggerTsHigh", wrap(i32(r.triggerTsUs >> 32)));
    root.insert("ChunkPipelineJson", wrap(pipe));
    for (int m = 0; m < 2; ++m) {
        const bool matrix = m == 1;
        const auto& list = matrix ? r.matrix : r.bar;
        QJsonObject set;
        set.insert("Status", wrap(q(matrix ? r.matrixStatus : r.barStatus)));
        set.insert("CodeNum", wrap(int(list.size())));
        set.insert("Time", wrap(qint64(matrix ? r.matrixTimeUs : r.barTimeUs)));
        set.insert("ErrCode", wrap(q(matrix ? r.matrixError : r.barError)));
        set.insert("DebugInfo", wrap(q("read=" + num(list.size()) + cutNote(r))));
        QJsonArray codes;
        for (const auto& c : list)
            codes.append(codeJson(r, c, matrix));
        // The list's key differs between the kinds, as does the key of the set itself.
        set.insert(matrix ? "DataCode" : "BarCode", wrap(codes));
        root.insert(matrix ? "ChunkQRCodeJson" : "ChunkBarCodeJson", wrap(set));
    }
    if (r.regionsEnabled) {
        QJsonArray items;
        for (const auto& g : r.regions) {
            QJsonObject o;
            // Key names are part of the output format exactly as spelled here.
            o.insert("ReginonName", wrap(q(g.name)));
            o.insert("ReginonStatus", wrap(q(g.status)));
            o.insert("ReginonLeft", wrap(g.left));
            o.insert("ReginonRight", wrap(g.right));
            o.insert("ReginonTop", wrap(g.top));
            o.insert("ReginonBottom", wrap(g.bottom));
            items.append(o);
        }
        QJsonObject regions;
        regions.insert("RegionResultItem", wrap(items));
        root.insert("ChunkCodeRegion", wrap(regions));
    }
    QJsonObject scale;
    scale.insert("InWidth", wrap(r.inWidth));
    scale.insert("InHeight", wrap(r.inHeight));
    scale.insert("OutWidth", wrap(r.outWidth));
    scale.insert("OutHeight", wrap(r.outHeight));
    root.insert("ChunkImgScaleJson", wrap(scale));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {
// Writes little-endian whatever the host's byte order, and `p` need not be aligned: 0x12345678
// becomes 78 56 34 12.
void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
} // namespace

namespace {
// One total for all readers and threads. Relaxed order is enough, since the number is a plain sum
// and no other data is published through it.
std::atomic<uint64_t> g_copiedBytes{0};
} // namespace

void countCopiedBytes(std::size_t bytes)
{
    g_copiedBytes.fetch_add(bytes, std::memory_order_relaxed);
}

uint64_t frameBytesCopied()
{
    return g_copiedBytes.load(std::memory_order_relaxed);
}

TVector<uint8_t> buildSmat(const uint8_t* image, std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg,
                           uint32_t pixelFormat, const QByteArray& json, bool jsonOffsetBeyond)
{
    TVector<uint8_t> out;
    buildSmat(image, imageLength, width, height, jpeg, pixelFormat, json, jsonOffsetBeyond, out);
    return out;
}

// Copies the image to its place and leaves the rest to wrapSmat. Writing into a caller's buffer
// lets its memory be used again for the next frame. `image` must not point into `out`, because the
// resize may move that memory.
void buildSmat(const uint8_t* image, std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg,
               uint32_t pixelFormat, const QByteArray& json, bool jsonOffsetBeyond, TVector<uint8_t>& out)
{
    out.resize(kSmatImageAt + imageLength);
    // An empty image may come with a null pointer, which memcpy must not be given.
    if (imageLength) {
        std::memcpy(out.data() + kSmatImageAt, image, imageLength);
        countCopiedBytes(imageLength);
    }
    wrapSmat(imageLength, width, height, jpeg, pixelFormat, json, jsonOffsetBeyond, out);
}

// Builds the frame around an image that already lies in `out` at kSmatImageAt, so packPixels can
// write pixels there directly and save a copy. Two part descriptors, at 24 and at 88, give the
// offset and length of the image and of the JSON. kSmatImageAt has to leave room for both.
void wrapSmat(std::size_t imageLength, uint32_t width, uint32_t height, bool jpeg, uint32_t pixelFormat,
              const QByteArray& json, bool jsonOffsetBeyond, TVector<uint8_t>& out)
{
    const std::size_t imageAt = kSmatImageAt;
    // Rounds up to a multiple of 8: an image ending at 1001 puts the JSON at 1008, one ending at
    // 1000 leaves it there.
    const std::size_t jsonAt = (imageAt + imageLength + 7) & ~std::size_t(7);
    // Everything but the image is zero first (a reused buffer holds an older frame).
    out.resize(jsonAt + json.size() + 1);
    std::memset(out.data(), 0, imageAt);
    // Clears the alignment gap and the whole JSON area with one byte beyond it, so the JSON text
    // is followed by a zero.
    std::memset(out.data() + imageAt + imageLength, 0, out.size() - imageAt - imageLength);
    std::memcpy(out.data(), "SMAT", 4);
    put32(out.data() + 4, 1);
    put32(out.data() + 8, 2);
    uint8_t* d0 = out.data() + 24;
    put32(d0 + 0, 0);
    put32(d0 + 4, uint32_t(imageAt));
    put32(d0 + 8, uint32_t(imageLength));
    put32(d0 + 12, width);
    put32(d0 + 16, height);
    put32(d0 + 20, pixelFormat);
    put32(d0 + 32, jpeg ? 1 : 0);
    uint8_t* d1 = out.data() + 24 + 64;
    put32(d1 + 0, 2);
    // With jsonOffsetBeyond the descriptor points 4096 bytes past the end of the buffer, while the
    // JSON itself stays at jsonAt. This yields a frame whose stated offset a receiver has to check
    // before using it.
    put32(d1 + 4, uint32_t(jsonOffsetBeyond ? out.size() + 4096 : jsonAt));
    // The length leaves out the zero byte that follows the text.
    put32(d1 + 8, uint32_t(json.size()));
    std::memcpy(out.data() + jsonAt, json.constData(), std::size_t(json.size()));
}

// ---------------------------------------------------------------------------
// Pixel payloads

bool packPixels(const uint8_t* g, int w, int h, uint32_t format, uint32_t padX, uint32_t padY, TVector<uint8_t>& out,
                std::size_t at, std::size_t tail)
{
    // Room for the payload from `at` on and `tail` bytes more, so what follows
    // is added without moving the image; a buffer too small starts afresh (its
    // old bytes are not copied along), with some room to spare: a tail that
    // grows by a few bytes from one frame to the next must not cost a new buffer.
    auto sized = [&](std::size_t bytes) {
        const std::size_t need = at + bytes + tail;
        // A fresh buffer also loses the bytes before `at`, so a header belongs in after the
        // pixels, the order wrapSmat works in. For a need of 640000 bytes the reserve is 640000 +
        // 10000 + 4096 = 654096.
        if (out.capacity() < need) {
            out.clear();
            out.reserve(need + need / 64 + 4096);
        }
        // The size ends with the payload; the tail is only reserved, and a later resize into it
        // does not move the image.
        out.resize(at + bytes);
    };
    // The payload's bytes from `at` on, zero.
    auto zeroed = [&](std::size_t bytes) {
        sized(bytes);
        std::memset(out.data() + at, 0, bytes);
        return out.data() + at;
    };
    auto rowFormat = [&](std::size_t rowBytes, auto fill) {
        // Source rows lie close together, `w` bytes each, while every output row is followed by
        // padX bytes and the last one by padY bytes in all. `fill` writes the pixels only, so the
        // padding keeps the zeros set here.
        uint8_t* base = zeroed((rowBytes + padX) * h + padY);
        for (int y = 0; y < h; ++y)
            fill(g + std::size_t(y) * w, base + (rowBytes + padX) * y, y);
    };
    auto word = [](uint8_t* p, uint16_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    // Bayer colour site of (x, y): 0 red, 1 green, 2 blue, for a 2x2 pattern "first row, second row".
    auto bayer = [&](const char* pattern, int bits, bool packed) {
        // Packed formats hold two pixels in three bytes, so 640 pixels take 960. Unpacked ones
        // take two bytes a pixel above 8 bits.
        const std::size_t rowBytes = packed ? std::size_t(w) * 3 / 2 : std::size_t(w) * (bits > 8 ? 2 : 1);
        rowFormat(rowBytes, [&](const uint8_t* s, uint8_t* d, int y) {
            (void)pattern;
            (void)y;
            // A grey scene has equal channels; every site carries the grey value.
            if (packed) {
                for (int x = 0; x + 1 < w; x += 2, d += 3) {
                    // The grey value goes into the upper bits and the lower ones stay zero: 0xAB
                    // at 12 bits becomes 0xAB0. The mono formats below fill the lower bits
                    // instead.
                    const uint16_t a = uint16_t(s[x]) << (bits - 8), b = uint16_t(s[x + 1]) << (bits - 8);
                    d[0] = uint8_t(a >> (bits - 8));
                    d[1] = bits == 12 ? uint8_t((a & 0xF) | ((b & 0xF) << 4)) : uint8_t((a & 0x3) | ((b & 0x3) << 4));
                    d[2] = uint8_t(b >> (bits - 8));
                }
            } else if (bits > 8) {
                for (int x = 0; x < w; ++x)
                    word(d + 2 * x, uint16_t(s[x]) << (bits - 8));
            } else {
                std::memcpy(d, s, w);
            }
        });
        // Only the 8-bit case is a plain copy of the picture and counts as one; the others convert
        // each pixel.
        if (!packed && bits == 8)
            countCopiedBytes(std::size_t(w) * h);
    };
    switch (format) {
    case ePixelMono8: {
        // Every byte written once (a reused buffer is not cleared first).
        const std::size_t stride = std::size_t(w) + padX;
        sized(stride * h + padY);
        uint8_t* base = out.data() + at;
        for (int y = 0; y < h; ++y) {
            std::memcpy(base + stride * y, g + std::size_t(y) * w, std::size_t(w));
            // The padding is cleared row by row because this case does not use `zeroed`; otherwise
            // bytes of an older frame would show through.
            std::memset(base + stride * y + w, 0, padX);
        }
        std::memset(base + stride * h, 0, padY);
        countCopiedBytes(std::size_t(w) * h);
        return true;
    }
    case ePixelMono10:
    case ePixelMono12:
    case ePixelMono16: {
        // The value is shifted up and its top bits are repeated below, so white stays full scale:
        // 255 becomes 1023 at 10 bits, 4095 at 12 and 65535 at 16, while 0 stays 0.
        const int shift = format == ePixelMono10 ? 2 : format == ePixelMono12 ? 4 : 8;
        rowFormat(std::size_t(w) * 2, [&](const uint8_t* s, uint8_t* d, int) {
            for (int x = 0; x < w; ++x)
                word(d + 2 * x, uint16_t((s[x] << shift) | (s[x] >> (8 - shift))));
        });
        return true;
    }
    case ePixelMono10Packed:
    case ePixelMono12Packed: {
        const bool twelve = format == ePixelMono12Packed;
        rowFormat(std::size_t(w) * 3 / 2, [&](const uint8_t* s, uint8_t* d, int) {
            for (int x = 0; x + 1 < w; x += 2, d += 3) {
                d[0] = s[x];
                // The middle byte carries the low bits of both pixels, the first in the lower half
                // and the second in the upper. For 0xAB and 0xCD it is 0xCA at 12 bits and 0x32 at
                // 10.
                d[1] = twelve ? uint8_t((s[x] >> 4) | (s[x + 1] & 0xF0)) : uint8_t((s[x] >> 6) | ((s[x + 1] >> 6) << 4));
                d[2] = s[x + 1];
            }
        });
        return true;
    }
    case ePixelMono1p: {
        // Bits run on from one row into the next with no alignment, and padX is not applied. In a
        // picture 10 wide, pixel (1,1) is number 11 and lands in byte 1, bit 3.
        const std::size_t n = std::size_t(w) * h;
        uint8_t* base = zeroed((n + 7) / 8 + padY);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                if (g[i] >= 128)
                    base[i >> 3] |= uint8_t(1u << (i & 7));
            }
        return true;
    }
    case ePixelMono4p: {
        const std::size_t n = std::size_t(w) * h;
        uint8_t* base = zeroed((n + 1) / 2 + padY);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                const uint8_t v = g[i] >> 4;
                // The even pixel takes the lower half of the byte and the odd one the upper, again
                // running on across rows: 0xAB and 0xCD give 0xCA.
                base[i >> 1] |= (i & 1) ? uint8_t(v << 4) : v;
            }
        return true;
    }
    case ePixelRGB8Packed:
    case ePixelBGR8Packed:
    case ePixelYUV444Packed:
        rowFormat(std::size_t(w) * 3, [&](const uint8_t* s, uint8_t* d, int) {
            for (int x = 0; x < w; ++x, d += 3) {
                if (format == ePixelYUV444Packed) {
                    // Grey has no colour, so both chroma bytes sit at their neutral 128 and the
                    // brightness goes between them.
                    d[0] = 128;
                    d[1] = s[x];
                    d[2] = 128;
                } else {
                    d[0] = d[1] = d[2] = s[x];
                }
            }
        });
        return true;
    case ePixelYUV422Packed:
    case ePixelYUV422YUYVPacked: {
        const bool yuyv = format == ePixelYUV422YUYVPacked;
        rowFormat(std::size_t(w) * 2, [&](const uint8_t* s, uint8_t* d, int) {
            // Two pixels share one pair of chroma bytes, so the loop moves in whole pairs. The two
            // formats differ only in whether brightness or chroma comes first.
            for (int x = 0; x + 1 < w; x += 2, d += 4) {
                if (yuyv) {
                    d[0] = s[x];
                    d[1] = 128;
                    d[2] = s[x + 1];
                    d[3] = 128;
                } else {
                    d[0] = 128;
                    d[1] = s[x];
                    d[2] = 128;
                    d[3] = s[x + 1];
                }
            }
        });
        return true;
    }
    case ePixelYUV411Packed:
        rowFormat(std::size_t(w) * 3 / 2, [&](const uint8_t* s, uint8_t* d, int) {
            // Four pixels share one chroma pair and fill six bytes, with the chroma at positions 0
            // and 3. The condition keeps the loop from reading past the end of a row.
            for (int x = 0; x + 3 < w; x += 4, d += 6) {
                d[0] = 128;
                d[1] = s[x];
                d[2] = s[x + 1];
                d[3] = 128;
                d[4] = s[x + 2];
                d[5] = s[x + 3];
            }
        });
        return true;
    case ePixelBayerGR8: bayer("GRBG", 8, false); return true;
    case ePixelBayerRG8: bayer("RGGB", 8, false); return true;
    case ePixelBayerGB8: bayer("GBRG", 8, false); return true;
    case ePixelBayerBG8: bayer("BGGR", 8, false); return true;
    case ePixelBayerRG10: bayer("RGGB", 10, false); return true;
    case ePixelBayerGB10: bayer("GBRG", 10, false); return true;
    case ePixelBayerBG10: bayer("BGGR", 10, false); return true;
    case ePixelBayerRG12: bayer("RGGB", 12, false); return true;
    case ePixelBayerGB12: bayer("GBRG", 12, false); return true;
    case ePixelBayerBG12: bayer("BGGR", 12, false); return true;
    case ePixelBayerRG10Packed: bayer("RGGB", 10, true); return true;
    case ePixelBayerGB10Packed: bayer("GBRG", 10, true); return true;
    case ePixelBayerBG10Packed: bayer("BGGR", 10, true); return true;
    case ePixelBayerRG12Packed: bayer("RGGB", 12, true); return true;
    case ePixelBayerGB12Packed: bayer("GBRG", 12, true); return true;
    case ePixelBayerBG12Packed: bayer("BGGR", 12, true); return true;
    // An unknown format leaves `out` untouched, as the buffer is sized only inside the cases.
    default: return false;
    }
}

namespace {
// `mgr` must stay the first member: libjpeg hands back a pointer to it, and jpegFail casts that
// pointer to the whole struct to reach `jump`.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// Replaces libjpeg's own handler, which would end the program. The library requires that this
// function does not return, hence the jump back into encodeJpeg.
void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
} // namespace

// Compresses a grey picture whose rows follow each other without padding. `out` is replaced only
// once the whole stream is finished, so a failure leaves its old contents.
bool encodeJpeg(const uint8_t* gray, int width, int height, int quality, TVector<uint8_t>& out)
{
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // Returns 0 when first passed; a libjpeg error later jumps back here with 1. It must be set
    // before the first call that can fail.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(mem);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output with malloc, replaces it as it grows, and leaves the last
    // buffer to the caller. `mem` and `size` are therefore read only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Needs the input colour space set above, and fills in the remaining parameters. Quality and
    // DCT method come after it because it would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The fast integer transform gives up a little accuracy for speed.
    info.dct_method = JDCT_IFAST;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The cast is needed because libjpeg's row type is not const; the compressor only reads
        // the row. next_scanline moves on with each row written and so ends the loop.
        JSAMPROW row = const_cast<uint8_t*>(gray + std::size_t(info.next_scanline) * width);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(mem, mem + size);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return true;
}

// Decodes a picture file into grey rows without padding, the layout packPixels and encodeJpeg
// read. `gray`, `width` and `height` are set only on success, `error` only on failure.
bool decodeImageFile(const TVector<uint8_t>& bytes, TVector<uint8_t>& gray, int& width, int& height, CString& error)
{
    // A copy of the bytes that the buffer and the reader below refer to, so it has to live as long
    // as they do.
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the file's header, before any pixel is decoded, so an oversized picture
    // is refused without allocating memory for it.
    const QSize size = reader.size();
    if (!size.isValid()) {
        error = "not an image file: " + reader.errorString().toStdString();
        return false;
    }
    // The lower bound matches the smallest box readImage hands to the decoder, 8 pixels on a side.
    if (size.width() < 8 || size.height() < 8 || size.width() > 16384 || size.height() > 16384) {
        error = "image of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + " outside 8..16384 pixels";
        return false;
    }
    QImage image;
    if (!reader.read(&image)) {
        error = "image file cannot be read: " + reader.errorString().toStdString();
        return false;
    }
    // Colour, palette and other depths all become one byte a pixel, which the row copy below
    // depends on.
    image = image.convertToFormat(QImage::Format_Grayscale8);
    width = image.width();
    height = image.height();
    gray.resize(std::size_t(width) * height);
    // QImage pads its rows to a multiple of 4 bytes, so a picture 10 wide takes 12 bytes a row.
    // Copying row by row drops that padding.
    for (int y = 0; y < height; ++y)
        std::memcpy(gray.data() + std::size_t(y) * width, image.constScanLine(y), std::size_t(width));
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
