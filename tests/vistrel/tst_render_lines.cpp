// One-pixel lines the renderer puts straight into the picture must be exactly
// the pixels QPainter fills for them (solid one-pixel pen, flat caps, no
// antialiasing); lines it does not take must still reach the picture through
// QPainter, in drawing order.
#include "Plavet/Gdi.h"
#include "Plavet/Plavet.h"
#include "ThinLine.h"

#include <QPainter>
#include <QtTest>

#include <cstring>
#include <random>
#include <vector>

using plavet::PixelTarget;

namespace {

// Opaque black. Pictures are compared as whole 32-bit words, so the alpha byte has to be the 0xFF
// that Format_RGB32 pixels carry.
constexpr QRgb kBlank = 0xFF000000u;

// The target borrows the image's memory, so it is valid only while the image lives and keeps its
// buffer. bits() detaches a shared image first.
PixelTarget targetOf(QImage& img) { return PixelTarget{img.bits(), img.bytesPerLine(), img.width(), img.height()}; }

// Paints the reference. A QPen has square caps by default, which would lengthen the line, so the
// flat cap is set explicitly. The painter ends on return, before the pixels are read.
void paintLine(QImage& img, QPoint a, QPoint b, QRgb color)
{
    QPainter p(&img);
    QPen pen(QColor::fromRgb(color), 1);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(a, b);
}

// As the renderer does: straight into the pixels where exact, QPainter otherwise.
bool drawLikeRenderer(QImage& img, QPoint a, QPoint b, QRgb color)
{
    const PixelTarget t = targetOf(img);
    if (!plavet::thinLineExact(t, a, b)) {
        paintLine(img, a, b, color);
        return false;
    }
    plavet::drawThinLine(t, a, b, color);
    return true;
}

QString describe(QPoint a, QPoint b)
{
    return QStringLiteral("%1,%2 -> %3,%4").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
}

// First differing pixel inside `area` (clipped to the picture), or (-1, -1).
QPoint firstDifference(const QImage& x, const QImage& y, const QRect& area)
{
    // Clips to x alone, so both images must have the same size. An area wholly outside gives an
    // empty rectangle: no row is visited and the result is (-1, -1).
    const QRect r = area.intersected(x.rect());
    for (int row = r.top(); row <= r.bottom(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        // A row is compared as one block first; only a row that differs is searched pixel by
        // pixel.
        if (std::memcmp(p + r.left(), q + r.left(), size_t(r.width()) * sizeof(QRgb)) == 0)
            continue;
        for (int col = r.left(); col <= r.right(); ++col)
            if (p[col] != q[col])
                return QPoint(col, row);
    }
    return QPoint(-1, -1);
}

void blank(QImage& img, const QRect& area)
{
    const QRect r = area.intersected(img.rect());
    for (int row = r.top(); row <= r.bottom(); ++row) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(row));
        std::fill(p + r.left(), p + r.right() + 1, kBlank);
    }
}

// The order matters: compareWithPainter requires at least one fast line from each kind listed
// before OneEndFar, and the value also enters the random seed.
enum Kind { Anywhere, Short, NearDiagonal, NearLevel, NearUpright, AtEdges, OneEndFar, FarOut, Huge };

// Segments of one kind for a picture of `size`.
struct SegmentMaker {
    std::mt19937 rng;
    QSize size;
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    QPoint inside(int margin)
    {
        // Both bounds are included and run to width + margin: at width 640, inside(1) gives x from
        // -1 to 641, exactly the span of takenBox in compareWithPainter.
        return QPoint(pick(-margin, size.width() + margin), pick(-margin, size.height() + margin));
    }
    std::pair<QPoint, QPoint> make(Kind kind)
    {
        const QPoint a = inside(1);
        switch (kind) {
        case Anywhere:
            return {a, inside(1)};
        case Short:
            return {a, a + QPoint(pick(-6, 6), pick(-6, 6))};
        case NearDiagonal: {
            // Keeps the slope within one pixel of 45 degrees, where the longer axis changes: d =
            // 100 gives a height of 99, 100 or 101, or the same range negated.
            const int d = pick(-300, 300);
            return {a, a + QPoint(d, (pick(0, 1) ? d : -d) + pick(-1, 1))};
        }
        case NearLevel:
            return {a, a + QPoint(pick(-900, 900), pick(-3, 3))};
        case NearUpright:
            return {a, a + QPoint(pick(-3, 3), pick(-900, 900))};
        case AtEdges: {
            // Ends on the picture's border or one pixel past it.
            auto edge = [this]() {
                const int w = size.width(), h = size.height();
                switch (pick(0, 3)) {
                case 0: return QPoint(pick(-1, 0), pick(-1, h + 1));
                case 1: return QPoint(pick(w - 1, w + 1), pick(-1, h + 1));
                case 2: return QPoint(pick(-1, w + 1), pick(-1, 0));
                default: return QPoint(pick(-1, w + 1), pick(h - 1, h + 1));
                }
            };
            return {edge(), pick(0, 1) ? edge() : inside(0)};
        }
        case OneEndFar:
            // The margin is picked anew for each line, and the second end may still fall near the
            // picture, so the caller counts the near lines rather than assuming there are none.
            return {a, inside(pick(2, 3000))};
        case FarOut:
            return {inside(40000), inside(40000)};
        case Huge:
            // 2^26 is about 67 million, far below INT_MAX, so the caller's rectangle arithmetic
            // around the line cannot overflow.
            return {QPoint(pick(-(1 << 26), 1 << 26), pick(-(1 << 26), 1 << 26)), inside(1)};
        }
        return {a, a};
    }
};

// Draws each line into two pictures, once by QPainter alone and once as the renderer does, and
// compares them after every line. QFAIL leaves only this function, so a caller must not go on as
// if the lines had passed.
void compareWithPainter(int width, int height, Kind kind, int count, unsigned seed)
{
    const QSize size(width, height);
    QImage expected(size, QImage::Format_RGB32), got(size, QImage::Format_RGB32);
    expected.fill(kBlank);
    got.fill(kBlank);
    SegmentMaker maker{std::mt19937(seed), size};
    int taken = 0, near = 0;
    const QRect takenBox(-1, -1, width + 3, height + 3);
    for (int i = 0; i < count; ++i) {
        const auto seg = maker.make(kind);
        // Setting the lowest bit of each channel turns a drawn 0 into 0xFF010101. A black line
        // would be invisible on the blank picture, and a missing one would go unnoticed.
        const QRgb color = 0xFF000000u | (maker.rng() & 0xFFFFFFu) | 0x010101u;  // never the blank
        paintLine(expected, seg.first, seg.second, color);
        taken += drawLikeRenderer(got, seg.first, seg.second, color) ? 1 : 0;
        near += takenBox.contains(seg.first) && takenBox.contains(seg.second) ? 1 : 0;
        // The ends may come in either order, hence normalized(). The extra 2 pixels on each side
        // catch strokes that land beside the line.
        const QRect area = QRect(seg.first, seg.second).normalized().adjusted(-2, -2, 2, 2);
        const QPoint at = firstDifference(expected, got, area);
        if (at.x() >= 0)
            QFAIL(qPrintable(QStringLiteral("line %1 (#%2): pixel %3,%4 is %5, QPainter %6")
                                 .arg(describe(seg.first, seg.second))
                                 .arg(i)
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(got.pixel(at), 8, 16)
                                 .arg(expected.pixel(at), 8, 16)));
        // Only the touched box is cleared, which spares refilling a large picture for each line. A
        // pixel written outside the box survives and shows up in the full comparison at the end.
        blank(expected, area);
        blank(got, area);
    }
    QCOMPARE(taken, near);  // the fast way is taken for every line ending at most a pixel outside
    // Kinds with far ends may yield no fast line at all; for the others, zero would mean the fast
    // way was never tested.
    QVERIFY(kind >= OneEndFar || taken > 0);
    QCOMPARE(firstDifference(expected, got, expected.rect()), QPoint(-1, -1));
}

// Renders through the device context: `draw` issues the lines.
QImage renderThroughContext(const QSize& size, PL_DRAW_CALLBACK draw, void* user)
{
    // Window and frame have the same size, so line coordinates are picture pixels. A failure gives
    // a null image, which the callers notice by its size.
    QWidget widget;
    PlWindow window(&widget);
    window.setSize(size);
    PL_OPEN_PARAM open{&window, PL_MODE_GDI, uint32_t(size.width()), uint32_t(size.height()), 0};
    PL_HANDLE render = nullptr;
    if (Pl_Open(&open, &render) != PL_OK)
        return QImage();
    Pl_SetDrawCallback(render, draw, user);
    // All zero, so the lines land on black, the same ground as kBlank in the expected pictures.
    std::vector<uint8_t> mono(size_t(size.width()) * size_t(size.height()), 0);
    PL_FRAME frame{};
    frame.pData = mono.data();
    frame.nWidth = frame.nImageWidth = uint32_t(size.width());
    frame.nImageHeight = uint32_t(size.height());
    frame.nFormat = PL_FORMAT_MONO8;
    const uint32_t rc = Pl_Render(render, &frame, nullptr);
    // rc is kept so that the handle is closed whether or not rendering worked. The picture is read
    // from the window, which outlives the handle.
    Pl_Close(render);
    return rc == PL_OK ? window.takePicture(nullptr) : QImage();
}

struct ColoredLine {
    QPoint a, b;
    COLORREF color;
};

// user must point to a vector of ColoredLine, which the cast does not check. The lines are issued
// in the vector's order.
void drawLines(void*, void* hDC, void* user)
{
    for (const ColoredLine& l : *static_cast<std::vector<ColoredLine>*>(user)) {
        HPEN pen = GdiCreatePen(PS_SOLID, 1, l.color);
        // The previous pen is selected back before the new one is deleted, because a GDI object
        // must not be deleted while it is selected into a context.
        HGDIOBJ old = GdiSelectObject(hDC, pen);
        GdiMoveTo(hDC, l.a.x(), l.a.y());
        GdiLineTo(hDC, l.b.x(), l.b.y());
        GdiSelectObject(hDC, old);
        GdiDeleteObject(pen);
    }
}

// Lines, then a fill straight through the context's painter, then more lines.
struct Layered {
    std::vector<ColoredLine> under, over;
    QRect fill;
};

void drawLayered(void* hWnd, void* hDC, void* user)
{
    auto* l = static_cast<Layered*>(user);
    drawLines(hWnd, hDC, &l->under);
    // The context may still hold collected lines from under at this point. They have to reach the
    // picture before the fill, or they would end up on top of it.
    QPainter* p = Pl_GetPainter(hDC);
    if (p)
        p->fillRect(l->fill, QColor(10, 200, 30));
    drawLines(hWnd, hDC, &l->over);
}

}  // namespace

// The first tests call thinLineExact and drawThinLine directly; the last two go through Pl_Render
// and a device context, where the order between both ways of drawing matters.
class TestRenderLines : public QObject {
    Q_OBJECT
private slots:
    // Every line between two points up to three pixels around a small picture.
    void everyLineOnSmallPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("16x12") << QSize(16, 12);
        QTest::newRow("5x23 narrow") << QSize(5, 23);
        QTest::newRow("23x4 flat") << QSize(23, 4);
        QTest::newRow("1x1") << QSize(1, 1);
    }
    void everyLineOnSmallPictures()
    {
        QFETCH(QSize, size);
        // The points reach 3 pixels out on each side: for 16x12 that is 23 * 19 = 437 points and
        // 437 * 437 = 190969 pairs, with both directions and single-point lines among them.
        std::vector<QPoint> points;
        for (int y = -3; y <= size.height() + 3; ++y)
            for (int x = -3; x <= size.width() + 3; ++x)
                points.emplace_back(x, y);
        QImage expected(size, QImage::Format_RGB32), got(size, QImage::Format_RGB32);
        int taken = 0, near = 0;
        const QRect takenBox(-1, -1, size.width() + 3, size.height() + 3);
        for (QPoint a : points)
            for (QPoint b : points) {
                expected.fill(kBlank);
                got.fill(kBlank);
                paintLine(expected, a, b, 0xFF20C040u);
                taken += drawLikeRenderer(got, a, b, 0xFF20C040u) ? 1 : 0;
                near += takenBox.contains(a) && takenBox.contains(b) ? 1 : 0;
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(describe(a, b))));
            }
        QCOMPARE(taken, near);  // all lines ending at most a pixel outside go the fast way
    }

    void randomLines_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            Kind kind;
            int count;
        } kinds[] = {
            {"anywhere", Anywhere, 1500},       {"short", Short, 20000},           {"near diagonal", NearDiagonal, 6000},
            {"near level", NearLevel, 4000},    {"near upright", NearUpright, 4000}, {"at the edges", AtEdges, 1000},
            {"one end far", OneEndFar, 1000},   {"far out", FarOut, 600},          {"huge coordinates", Huge, 600},
        };
        const QSize sizes[] = {QSize(1280, 1024), QSize(640, 480), QSize(97, 1500), QSize(2448, 2048)};
        for (const QSize& s : sizes)
            for (const auto& k : kinds)
                QTest::addRow("%dx%d %s", s.width(), s.height(), k.name)
                    << s.width() << s.height() << int(k.kind) << k.count;
    }
    void randomLines()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, kind);
        QFETCH(int, count);
        // The seed depends only on size and kind, so a failing row draws the same lines again when
        // it is run alone.
        compareWithPainter(width, height, Kind(kind), count, unsigned(width * 7919 + height * 31 + kind));
    }

    // Lines that need QPainter's clipping or are beyond the fixed-point range stay with QPainter.
    void refusedLines_data()
    {
        // For 100 x 80 the accepted ends run from -1 to 101 and from -1 to 81. The picture size is
        // limited too: 16383 passes, while 16384 is refused even for a short line inside.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<bool>("exact");
        QTest::newRow("inside") << QSize(100, 80) << QPoint(3, 4) << QPoint(90, 70) << true;
        QTest::newRow("one past each side") << QSize(100, 80) << QPoint(-1, -1) << QPoint(101, 81) << true;
        QTest::newRow("two left") << QSize(100, 80) << QPoint(-2, 4) << QPoint(90, 70) << false;
        QTest::newRow("two above") << QSize(100, 80) << QPoint(3, 4) << QPoint(90, -2) << false;
        QTest::newRow("two right") << QSize(100, 80) << QPoint(102, 4) << QPoint(90, 70) << false;
        QTest::newRow("two below") << QSize(100, 80) << QPoint(3, 82) << QPoint(90, 70) << false;
        // INT_MAX - INT_MIN overflows an int, so the range has to be checked before a difference
        // of the ends is formed.
        QTest::newRow("huge") << QSize(100, 80) << QPoint(INT_MIN, 0) << QPoint(INT_MAX, 70) << false;
        QTest::newRow("largest picture") << QSize(16383, 16383) << QPoint(-1, 16384) << QPoint(16384, -1) << true;
        QTest::newRow("wide picture") << QSize(16384, 4) << QPoint(0, 0) << QPoint(10, 3) << false;
        QTest::newRow("tall picture") << QSize(4, 16384) << QPoint(0, 0) << QPoint(3, 10) << false;
        // Both ends lie within the accepted margin, so only the zero width can cause the refusal.
        QTest::newRow("empty picture") << QSize(0, 10) << QPoint(0, 0) << QPoint(0, 1) << false;
    }
    void refusedLines()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(bool, exact);
        // Four bytes stand for pictures of up to 16383 x 16383. This relies on thinLineExact only
        // deciding and never touching a pixel.
        uchar pixel[4] = {};
        const PixelTarget t{pixel, 4, size.width(), size.height()};
        QCOMPARE(plavet::thinLineExact(t, a, b), exact);
        QCOMPARE(plavet::thinLineExact(t, b, a), exact);
        QVERIFY(!plavet::thinLineExact(PixelTarget{nullptr, 400, 100, 80}, QPoint(1, 1), QPoint(5, 9)));
    }

    // Through the renderer: lines taken straight and lines left to QPainter cross
    // each other in several colours; the later line must win every crossing.
    void deviceContextKeepsOrder()
    {
        const QSize size(320, 240);
        std::mt19937 rng(4242);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::vector<ColoredLine> lines;
        for (int i = 0; i < 600; ++i) {
            // A third of the lines, 200 of 600, may start up to 400 pixels outside; the second end
            // is always near the picture.
            const int far = i % 3 == 0 ? 400 : 1;  // every third line needs clipping
            lines.push_back({QPoint(pick(-far, size.width() + far), pick(-far, size.height() + far)),
                             QPoint(pick(-1, size.width() + 1), pick(-1, size.height() + 1)),
                             GdiRgb(pick(1, 255), pick(0, 255), pick(0, 255))});
        }
        const QImage got = renderThroughContext(size, &drawLines, &lines);
        QCOMPARE(got.size(), size);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(kBlank);
        {
            QPainter p(&expected);
            for (const ColoredLine& l : lines) {
                // COLORREF keeps red in the lowest byte, so the channels are taken out from the
                // bottom up.
                QPen pen(QColor(l.color & 0xFF, (l.color >> 8) & 0xFF, (l.color >> 16) & 0xFF), 1);
                pen.setCapStyle(Qt::FlatCap);
                p.setPen(pen);
                p.drawLine(l.a, l.b);
            }
        }
        QCOMPARE(firstDifference(expected, got, expected.rect()), QPoint(-1, -1));
    }

    // Drawing with the context's painter keeps the order: the lines issued before
    // are under what the painter draws, the lines issued after are over it.
    void painterOfTheContextKeepsOrder()
    {
        const QSize size(200, 150);
        std::mt19937 rng(77);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Layered layered;
        // Columns 40 to 159 and rows 30 to 119, which leaves a border where the lines under the
        // fill stay visible.
        layered.fill = QRect(40, 30, 120, 90);
        // Under: lines of one colour from far outside across the fill, which the context
        // collects and draws in one batch; over: lines of every kind and colour.
        for (int i = 0; i < 40; ++i)
            layered.under.push_back({QPoint(-300, pick(-300, size.height() + 300)),
                                     QPoint(size.width() + 300, pick(-300, size.height() + 300)), GdiRgb(250, 20, 20)});
        for (int i = 0; i < 150; ++i) {
            const int far = i % 2 == 0 ? 300 : 1;
            layered.over.push_back({QPoint(pick(-far, size.width() + far), pick(-far, size.height() + far)),
                                    QPoint(pick(-1, size.width() + 1), pick(-1, size.height() + 1)),
                                    GdiRgb(pick(1, 255), pick(0, 255), pick(0, 255))});
        }
        const QImage got = renderThroughContext(size, &drawLayered, &layered);
        QCOMPARE(got.size(), size);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(kBlank);
        {
            QPainter p(&expected);
            auto lines = [&p](const std::vector<ColoredLine>& list) {
                for (const ColoredLine& l : list) {
                    QPen pen(QColor(l.color & 0xFF, (l.color >> 8) & 0xFF, (l.color >> 16) & 0xFF), 1);
                    pen.setCapStyle(Qt::FlatCap);
                    p.setPen(pen);
                    p.drawLine(l.a, l.b);
                }
            };
            lines(layered.under);
            p.fillRect(layered.fill, QColor(10, 200, 30));
            lines(layered.over);
        }
        QCOMPARE(firstDifference(expected, got, expected.rect()), QPoint(-1, -1));
        // Without a context there is no painter, and the call has to answer with null.
        QVERIFY(!Pl_GetPainter(nullptr));
    }
};

QTEST_MAIN(TestRenderLines)
#include "tst_render_lines.moc"
