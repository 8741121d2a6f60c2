// The renderer's device context must paint exactly what plain per-call QPainter
// drawing paints: pens, line batches and laid-out texts are only kept between
// calls, never allowed to change a pixel.
#include "Plavet/Gdi.h"
#include "Plavet/Plavet.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// One overlay primitive, drawn either through the device context or directly.
struct Op {
    enum Kind { Line, Frame, Ellipse, Text } kind;
    int a, b, c, d;  // line: x0 y0 x1 y1; frame/ellipse: l t r b; text: x y
    COLORREF color;
    // Frame operations pass 0, since their edges are one pixel thick whatever the value.
    int width;          // pen width (lines, ellipses) or font size (texts)
    std::string text;
};

// COLORREF keeps red in the low byte: GdiRgb(0, 160, 255) is 0xFFA000 and unpacks to red 0, green
// 160, blue 255.
QColor qc(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A frame as the video pane draws it: code outlines in two colours with their
// texts, region outlines, rectangle layers with handles, a crosshair, plus
// ellipses, edge cases and texts that are not plain ASCII.
std::vector<Op> scene(int width)
{
    std::vector<Op> ops;
    const COLORREF green = GdiRgb(0, 255, 0), red = GdiRgb(255, 0, 0);
    for (int i = 0; i < 60; ++i) {
        // Texts start at y - 40, so y must be at least 40 to keep them on the picture. x + 120 and
        // y + 130 can pass 640 and 480, which brings clipped lines into the scene.
        const int x = 20 + (i * 97) % 560, y = 40 + (i * 53) % 400;
        // An outline whose index is a multiple of five is red and has no text. The others share
        // one string, except that multiples of three get their own, such as QR-3, so repeated and
        // fresh texts mix.
        const COLORREF c = i % 5 ? green : red;
        if (i % 5)
            ops.push_back({Op::Text, x, y - 40, 0, 0, c, 20, i % 3 ? "0123456789ABCDEF" : "QR-" + std::to_string(i)});
        // Corners in drawing order; (k + 1) % 4 joins the last back to the first. The sides are
        // slightly skewed, so the lines are not just horizontal and vertical.
        const int px[4] = {x, x + 120, x + 110, x - 10}, py[4] = {y, y + 10, y + 130, y + 120};
        for (int k = 0; k < 4; ++k)
            ops.push_back({Op::Line, px[k], py[k], px[(k + 1) % 4], py[(k + 1) % 4], c, width, {}});
    }
    for (int i = 0; i < 16; ++i) {
        const int x = 10 + (i % 4) * 160, y = 10 + (i / 4) * 120;
        ops.push_back({Op::Text, x + 10, y, 0, 0, green, 18, "Region" + std::to_string(i + 1)});
        const COLORREF c = i % 3 ? GdiRgb(255, 255, 0) : GdiRgb(128, 128, 0);
        ops.push_back({Op::Line, x, y, x + 120, y, c, width, {}});
        ops.push_back({Op::Line, x + 120, y, x + 120, y + 90, c, width, {}});
        ops.push_back({Op::Line, x + 120, y + 90, x, y + 90, c, width, {}});
        ops.push_back({Op::Line, x, y + 90, x, y, c, width, {}});
    }
    for (int k = 0; k < 5; ++k) {
        const int x = 50 + k * 90, y = 60 + k * 70;
        ops.push_back({Op::Frame, x, y, x + 200, y + 150, GdiRgb(0, 160, 255), 0, {}});
        // Handles of 9 by 9 pixels around the corners: h % 2 picks left or right, h / 2 top or
        // bottom. For k = 0, h = 0 the box runs across from 46 up to but not including 55.
        for (int h = 0; h < 4; ++h)
            ops.push_back({Op::Frame, x + (h % 2) * 200 - 4, y + (h / 2) * 150 - 4, x + (h % 2) * 200 + 5,
                           y + (h / 2) * 150 + 5, GdiRgb(0, 160, 255), 0, {}});
    }
    ops.push_back({Op::Ellipse, 300, 200, 380, 260, GdiRgb(255, 0, 255), width, {}});
    ops.push_back({Op::Line, 5, 5, 5, 5, green, width, {}});            // a point
    ops.push_back({Op::Line, -50, 470, 700, 470, green, width, {}});    // past the edges
    ops.push_back({Op::Line, 639, 500, 639, -20, red, width, {}});      // upwards, on the last column
    ops.push_back({Op::Line, 200, 0, 100, 0, red, width, {}});          // leftwards, on the first row
    ops.push_back({Op::Line, 100, 300, 100, 301, GdiRgb(1, 2, 3), width, {}});  // one pixel long
    // Left equals right, so drawDirectly skips it and the context has to paint nothing either.
    ops.push_back({Op::Frame, 30, 30, 30, 60, green, 0, {}});           // empty
    ops.push_back({Op::Text, 400, 300, 0, 0, green, 20, "line\nbreak\ttab"});
    // Multi-byte UTF-8: the direct side decodes it with fromStdString, so the context has to read
    // the bytes the same way.
    ops.push_back({Op::Text, 400, 330, 0, 0, green, 20, "\xe4\xb8\xad\xe6\x96\x87 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"});
    // Tags and entities have to appear literally, as QPainter::drawText does not interpret markup.
    ops.push_back({Op::Text, 400, 360, 0, 0, red, 20, "<b>not bold</b> &amp;"});
    ops.push_back({Op::Text, 600, 380, 0, 0, red, 30, "0123456789ABCDEF"});  // cut at the edge
    ops.push_back({Op::Line, 320, 230, 360, 230, GdiRgb(255, 255, 255), width, {}});  // crosshair
    ops.push_back({Op::Line, 340, 210, 340, 250, GdiRgb(255, 255, 255), width, {}});
    return ops;
}

// Owns one font handle per pixel size, so both frames of a test draw with the same handles; they
// are released when the struct goes out of scope.
struct Fonts {
    std::map<int, PL_HANDLE> bySize;
    ~Fonts()
    {
        for (auto& f : bySize)
            Pl_DestroyFont(f.second);
    }
    PL_HANDLE get(int size)
    {
        // operator[] inserts a null handle for a new size, and the reference lets Pl_CreateFont
        // fill the map entry in place.
        PL_HANDLE& f = bySize[size];
        if (!f) {
            PL_FONT_PARAM p{};
            p.nSize = size;
            Pl_CreateFont(&p, &f);
        }
        return f;
    }
};

// Borrowed pointers handed to the callback as user data; the operations and fonts must outlive the
// renders that use them.
struct Scene {
    const std::vector<Op>* ops;
    Fonts* fonts;
};

void drawThroughContext(void* hWnd, void* hDC, void* user)
{
    const Scene* s = static_cast<Scene*>(user);
    for (const Op& op : *s->ops) {
        switch (op.kind) {
        case Op::Line: {
            // A pen is created and deleted for each line, so whatever the context keeps has to
            // outlast the handle it came from.
            HPEN pen = GdiCreatePen(PS_SOLID, op.width, op.color);
            HGDIOBJ old = GdiSelectObject(hDC, pen);
            GdiMoveTo(hDC, op.a, op.b);
            GdiLineTo(hDC, op.c, op.d);
            // The old pen goes back first, because a GDI object must not be deleted while it is
            // selected.
            GdiSelectObject(hDC, old);
            GdiDeleteObject(pen);
            break;
        }
        case Op::Frame: {
            GdiRect r{op.a, op.b, op.c, op.d};
            HBRUSH brush = GdiCreateSolidBrush(op.color);
            GdiFrameRect(hDC, &r, brush);
            GdiDeleteObject(brush);
            break;
        }
        case Op::Ellipse: {
            // The hollow brush leaves the inside unpainted, matching Qt::NoBrush on the direct
            // side. It is a stock object, so it is not deleted.
            HGDIOBJ oldBrush = GdiSelectObject(hDC, GdiGetStockObject(HOLLOW_BRUSH));
            HPEN pen = GdiCreatePen(PS_SOLID, op.width, op.color);
            HGDIOBJ oldPen = GdiSelectObject(hDC, pen);
            GdiEllipse(hDC, op.a, op.b, op.c, op.d);
            GdiSelectObject(hDC, oldBrush);
            GdiSelectObject(hDC, oldPen);
            GdiDeleteObject(pen);
            break;
        }
        case Op::Text: {
            PL_POINT pt{op.a, op.b};
            Pl_DrawText(s->fonts->get(op.width), hWnd, hDC, op.text.c_str(), uint32_t(op.text.size()), op.color, &pt);
            break;
        }
        }
    }
}

// Straightforward drawing: a fresh pen per call, painter state saved around texts.
void drawDirectly(QPainter& p, const std::vector<Op>& ops)
{
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Line: {
            QPen pen(qc(op.color), qMax(1, op.width));
            // QPen defaults to a square cap, which would lengthen lines by half the pen width at
            // each end.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPoint(op.a, op.b), QPoint(op.c, op.d));
            break;
        }
        case Op::Frame:
            // Without this check the one-pixel side strips below would still paint for a rectangle
            // of no width.
            if (op.c <= op.a || op.d <= op.b)
                break;
            p.fillRect(QRect(op.a, op.b, op.c - op.a, 1), qc(op.color));
            p.fillRect(QRect(op.a, op.d - 1, op.c - op.a, 1), qc(op.color));
            p.fillRect(QRect(op.a, op.b, 1, op.d - op.b), qc(op.color));
            p.fillRect(QRect(op.c - 1, op.b, 1, op.d - op.b), qc(op.color));
            break;
        case Op::Ellipse:
            p.setPen(QPen(qc(op.color), qMax(1, op.width)));
            p.setBrush(Qt::NoBrush);
            // A QRect built from two points includes both, hence the - 1: 300 to 380 becomes 300
            // to 379, a width of 80.
            p.drawEllipse(QRect(QPoint(op.a, op.b), QPoint(op.c - 1, op.d - 1)));
            break;
        case Op::Text: {
            QFont f = p.font();
            f.setPixelSize(op.width);
            p.save();
            p.setFont(f);
            p.setPen(qc(op.color));
            // drawText takes the baseline, while op.b is the top of the text, so the ascent is
            // added.
            p.drawText(QPoint(op.a, op.b + QFontMetrics(f).ascent()), QString::fromStdString(op.text));
            p.restore();
            break;
        }
        }
    }
}

QImage background(const QSize& size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // At x = 100, y = 0 this is 13100 >> 4 = 818, and the mask leaves 50. Equal channels
            // let the test take the 8-bit frame from red alone.
            const int v = ((x * 131 + y * 7) >> 4) & 0xFF;
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

}  // namespace

class TestRenderPixels : public QObject {
    Q_OBJECT
private slots:
    void sameAsDirectDrawing_data()
    {
        QTest::addColumn<int>("penWidth");
        QTest::newRow("1 px") << 1;
        QTest::newRow("2 px") << 2;
        QTest::newRow("3 px") << 3;
    }
    void sameAsDirectDrawing()
    {
        QFETCH(int, penWidth);
        const QSize size(640, 480);
        const QImage bg = background(size);
        std::vector<uint8_t> mono(size_t(size.width()) * size_t(size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mono[size_t(y) * size_t(size.width()) + size_t(x)] = uint8_t(qRed(bg.pixel(x, y)));

        QWidget widget;
        PlWindow window(&widget);
        window.setSize(size);
        PL_OPEN_PARAM open{&window, PL_MODE_GDI, uint32_t(size.width()), uint32_t(size.height()), 0};
        PL_HANDLE render = nullptr;
        QCOMPARE(Pl_Open(&open, &render), uint32_t(PL_OK));
        const std::vector<Op> ops = scene(penWidth);
        Fonts fonts;
        Scene s{&ops, &fonts};
        // The callback receives the address of the local s, so s, ops and fonts have to stay alive
        // until the last Pl_Render.
        Pl_SetDrawCallback(render, &drawThroughContext, &s);
        PL_FRAME frame{};
        frame.pData = mono.data();
        frame.nWidth = frame.nImageWidth = uint32_t(size.width());
        frame.nImageHeight = uint32_t(size.height());
        frame.nFormat = PL_FORMAT_MONO8;

        QImage expected = bg;
        {
            QPainter p(&expected);
            drawDirectly(p, ops);
        }
        // Twice: the second frame draws from what the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(Pl_Render(render, &frame, nullptr), uint32_t(PL_OK));
            const QImage got = window.takePicture(nullptr);
            QCOMPARE(got.size(), size);
            int differing = 0;
            // Stays at (-1, -1) until a pixel differs; the row by row scan then records the
            // topmost mismatch, and differing goes on counting.
            QPoint first(-1, -1);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (got.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                        first = QPoint(x, y);
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("pass %1: %2 pixels differ, first at %3,%4")
                                                    .arg(pass).arg(differing).arg(first.x()).arg(first.y())));
            QVERIFY(got != bg);  // something was drawn
        }
        Pl_Close(render);
    }
};

QTEST_MAIN(TestRenderPixels)
#include "tst_render_pixels.moc"
