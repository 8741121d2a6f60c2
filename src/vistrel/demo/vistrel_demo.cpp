// vistrel_demo: a display window fed with generated reader frames (a moving
// scene with a few code-like patches), their code outlines drawn by the draw
// callback and the mouse read-out shown below the picture.
//
//   vistrel_demo [--color] [--fps N] [--size WxH] [--grab FILE --after N]
#include "DisplayCheck.h"
#include "FrameChunkData.h"
#include "QtDisplayWndEx.h"
#include "QtHybridFrame.h"
#include "ThreadPoolFit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Position and size are in picture pixels. The drawn side can differ from size, because it is
// rounded to whole modules.
struct DemoCode {
    int x, y, size;
    const char* text;
    bool qr;
};

struct Demo {
    CQtDisplayWndEx* window = nullptr;
    int frames = 0;
};

// The cast has to name the type that makeFrame() allocates, since deleting through a void pointer
// would not run the destructor.
void releaseRecord(void* data) { delete static_cast<CFrameChunkData*>(data); }

// Scene: a grey gradient, a moving bright bar, and code patches of black and
// white modules at positions that drift with the frame number.
CQtHybridFramePtr makeFrame(int width, int height, bool color, uint64_t n)
{
    // Bytes per pixel; it has to agree with nPixelType set further down.
    const int bpp = color ? 3 : 1;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(bpp));
    // The bar moves 7 pixels a frame and wraps: at width 1280, frame 182 gives 1274 and frame 183
    // gives 1. The remainder is taken in 64 bits, before the narrowing to int.
    const int bar = int(n * 7 % uint64_t(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Stays within 60 to 198, as the two integer quotients reach at most 79 and 59, so it
            // fits a byte.
            int v = 60 + (x * 80) / width + (y * 60) / height;
            // At width 1280 the limit is 32, which lights 63 columns. Below width 40 it is 0 and
            // no bar appears.
            if (std::abs(x - bar) < width / 40)
                v = 220;
            // Rows are packed without padding: with width 1280 and 3 bytes per pixel, x 2, y 1
            // starts at byte 3846.
            unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(bpp)];
            if (color) {
                p[0] = static_cast<unsigned char>(v);                 // R
                p[1] = static_cast<unsigned char>(v * 3 / 4);         // G
                // Blue falls as v rises: 60 gives 215 and 220 gives 109.
                p[2] = static_cast<unsigned char>(255 - v * 2 / 3);   // B
            } else {
                p[0] = static_cast<unsigned char>(v);
            }
        }
    }
    auto* record = new CFrameChunkData;
    record->m_imageScale.m_inWidth = width;
    record->m_imageScale.m_inHeight = height;
    record->m_imageScale.m_outWidth = width;
    record->m_imageScale.m_outHeight = height;
    // Swings between -20 and 20 over about 94 frames; only the QR patch uses it.
    const int drift = int(std::lround(20.0 * std::sin(double(n) / 15.0)));
    const DemoCode codes[] = {
        {width / 8, height / 5, height / 4, "ITEM-0042-LOT-7", false},
        {width / 2, height / 3 + drift, height / 3, "https://example.invalid/q", true},
        {width * 3 / 4, height * 2 / 3, height / 5, "4006381333931", false},
    };
    for (const DemoCode& c : codes) {
        const int modules = 9;
        // Integer division shrinks the patch: size 240 gives modules of 26 pixels and a side of
        // 234. The lower bound of 1 keeps modules from vanishing in small pictures.
        const int m = std::max(1, c.size / modules);
        for (int my = 0; my < modules; ++my)
            for (int mx = 0; mx < modules; ++mx) {
                // The pattern does not encode c.text. The QR patch gets a formula pattern with a
                // solid left column and bottom row, the other kind gets vertical stripes; the text
                // travels only in the record.
                const bool dark = c.qr ? (((mx * 7 + my * 3 + mx * my) % 5) < 2 || mx == 0 || my == modules - 1)
                                       : (mx % 2 == 0);
                for (int y = c.y + my * m; y < std::min(height, c.y + (my + 1) * m); ++y)
                    for (int x = c.x + mx * m; x < std::min(width, c.x + (mx + 1) * m); ++x) {
                        unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(bpp)];
                        for (int i = 0; i < bpp; ++i)
                            p[i] = dark ? 15 : 240;
                    }
            }
        SCodeResult r;
        r.codeType = c.qr ? "QR" : "Code128";
        r.codeData = c.text;
        r.ppm = double(m);
        // Built from the module size, not from c.size, so that the outline fits the patch as
        // drawn.
        const int s = m * modules;
        // Order matters: drawCodes() joins neighbouring corners and hangs the text on the first
        // one, the top left.
        r.corners = {{c.x, c.y}, {c.x + s, c.y}, {c.x + s, c.y + s}, {c.x, c.y + s}};
        // A reference into the record, so push_back fills the record itself and not a copy.
        auto& set = c.qr ? static_cast<CChunkDataBarCode&>(record->m_qrCode) : record->m_barCode;
        set.m_codeResults.push_back(r);
        set.m_codeNum = int32_t(set.m_codeResults.size());
    }

    SFrameInfo info;
    // Points into a local buffer that is freed when makeFrame() returns; nothing may read through
    // it after that.
    info.pData = pixels.data();
    info.nDataSize = uint32_t(pixels.size());
    info.nWidth = info.nWidthReg = uint32_t(width);
    info.nHeight = info.nHeightReg = uint32_t(height);
    info.nPixelType = color ? PixelFormat::RGB8Packed : PixelFormat::Mono8;
    info.nBlockId = n;
    CQtHybridFramePtr frame(new CQtHybridFrame(info));
    // Hands over the record together with the function that frees it, so makeFrame() must not
    // delete it as well.
    frame->setUserData(record, &releaseRecord);
    return frame;
}

void drawCodes(void* hWnd, void* hDC, void* user, CQtHybridFramePtr frame)
{
    auto* window = static_cast<CQtDisplayWndEx*>(user);
    // An unchecked cast: it holds because makeFrame() attaches a CFrameChunkData to its frames. A
    // null frame gives a null record and nothing is drawn.
    const auto* rec = frame ? static_cast<const CFrameChunkData*>(frame->getUserData()) : nullptr;
    if (!window || !rec)
        return;
    for (const CChunkDataBarCode* set : {static_cast<const CChunkDataBarCode*>(&rec->m_barCode),
                                        static_cast<const CChunkDataBarCode*>(&rec->m_qrCode)}) {
        // Tells the sets apart by address, since both are seen here through the same base type.
        const bool qr = set == &rec->m_qrCode;
        const QColor color = qr ? QColor(0, 220, 0) : QColor(255, 160, 0);
        for (const SCodeResult& code : set->m_codeResults) {
            const size_t n = code.corners.size();
            for (size_t i = 0; i < n; ++i) {
                const SChunkPoint& a = code.corners[i];
                // The remainder closes the outline: with 4 corners, i = 3 joins the last to the
                // first.
                const SChunkPoint& b = code.corners[(i + 1) % n];
                window->drawLineOverlay(hWnd, hDC, a.x, a.y, b.x, b.y, color);
            }
            if (n > 0)
                window->drawTextOverlay(hWnd, hDC, code.corners[0].x, code.corners[0].y - 30, code.codeData.c_str(),
                                        color);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor ends the process if no display can be
    // opened; checking first leaves main() to print its own message and return 1.
    tavrin::DisplayCheck display(argc, argv);
    if (!display.missing().empty()) {
        std::fprintf(stderr, "vistrel_demo: %s; run it in a desktop session or on a virtual X server.\n",
                     display.missing().c_str());
        return 1;
    }
    QApplication app(argc, argv);
    display.release(); // Qt's connection is open: the check's may go
    tavrin::fitGlobalThreadPool();

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption colorOpt("color", "Colour frames (RGB8) instead of Mono8.");
    QCommandLineOption fpsOpt("fps", "Frames per second.", "N", "25");
    QCommandLineOption sizeOpt("size", "Frame size.", "WxH", "1280x960");
    QCommandLineOption grabOpt("grab", "Save a picture of the window and quit.", "FILE");
    QCommandLineOption afterOpt("after", "Frames shown before --grab.", "N", "30");
    parser.addOptions({colorOpt, fpsOpt, sizeOpt, grabOpt, afterOpt});
    parser.process(app);

    // Anything but two parts around a lower-case x falls back to 1280 x 960. A part that is not a
    // number converts to 0 and is raised to 16, so 800xabc gives 800 x 16.
    const QStringList wh = parser.value(sizeOpt).split('x');
    const int width = wh.size() == 2 ? qBound(16, wh[0].toInt(), 8192) : 1280;
    const int height = wh.size() == 2 ? qBound(16, wh[1].toInt(), 8192) : 960;
    const bool color = parser.isSet(colorOpt);
    // The lower bound also keeps 1000 / fps below from dividing by zero.
    const int fps = qBound(1, parser.value(fpsOpt).toInt(), 240);

    QWidget top;
    top.setWindowTitle("vistrel_demo");
    auto* layout = new QVBoxLayout(&top);
    auto* window = new CQtDisplayWndEx(&top);
    auto* status = new QLabel(&top);
    status->setText("Move the mouse over the picture; right-click for the zoom menu, wheel zooms, drag pans.");
    layout->addWidget(window, 1);
    layout->addWidget(status);
    top.resize(1000, 800);
    window->SetLineWidth(2);
    window->setTextSize(22);
    // The window is passed as its own user pointer, which drawCodes() casts back.
    window->setDrawCallback(&drawCodes, window);

    // With the label as context object, the connection ends when the label is destroyed.
    QObject::connect(window, &CQtDisplayWndEx::signalDispStatusChanged, status, [status](SDispStatusInfoEx s) {
        QString t = s.bOutside ? QString("outside")
                               : QString("x %1 y %2  grey %3  RGB %4,%5,%6")
                                     .arg(s.nImageX)
                                     .arg(s.nImageY)
                                     .arg(s.nGrey)
                                     .arg(s.nRed)
                                     .arg(s.nGreen)
                                     .arg(s.nBlue);
        t += QString("  %1x%2  zoom %3%").arg(s.nWidth).arg(s.nHeight).arg(double(s.fZoomPercent), 0, 'f', 0);
        // Both values go into one arg() call, so a "%2" inside the code text is not taken for a
        // placeholder.
        if (!s.strText.isEmpty())
            t += QString("  code \"%1\" ppm %2").arg(s.strText, s.strPpm);
        status->setText(t);
    });

    uint64_t n = 0;
    int shown = 0;
    // Declared after top and so destroyed before it: the timer cannot fire into a deleted window.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { window->displayImage(makeFrame(width, height, color, n++)); });
    const QString grab = parser.value(grabOpt);
    // At least 1, because shown is already 1 at its first comparison and would never equal 0.
    const int after = qMax(1, parser.value(afterOpt).toInt());
    QObject::connect(window, &CQtDisplayWndEx::signalNewFrameDisplayed, [&] {
        // Counts only when a grab was asked for, and the equality test passes once even if more
        // frames are reported after the timer stops.
        if (!grab.isEmpty() && ++shown == after) {
            timer.stop();
            // The event loop keeps running during the 300 ms, so pending repaints can finish
            // before the picture is taken.
            QTimer::singleShot(300, [&] {
                top.grab().save(grab);
                app.quit();
            });
        }
    });
    // Whole milliseconds, so the rate is approximate: 30 frames per second becomes a 33 ms
    // interval.
    timer.start(1000 / fps);
    top.show();
    return app.exec();
}
