#include "Plavet/Plavet.h"
#include "Plavet/Gdi.h"
#include "ThinLine.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <set>
#include <unordered_map>
#include <vector>

namespace {

struct PlRenderer {
    PlWindow* window = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    QMutex callbackMutex;
    PL_DRAW_CALLBACK callback = nullptr;
    void* context = nullptr;
};

// Laid-out texts are kept per font: overlays repeat the same texts frame after frame.
struct PlFont {
    int size = 20;
    QMutex cacheMutex;
    QFont cachedFor;  // painter font the entries were laid out with
    std::unordered_map<QString, QStaticText> texts;
};
constexpr size_t kMaxCachedTexts = 512;

enum GdiKind { GdiPen = 1, GdiBrush = 2 };

struct GdiObject {
    int kind = GdiPen;
    QColor color;
    int width = 1;
    bool hollow = false;
    bool stock = false;
};

// One per rendered frame. Pen and font set on the painter are remembered so
// that repeated calls do not change painter state. One-pixel lines go straight
// into the picture's pixels where that is exact; the others of one colour are
// collected and drawn together (same pixels: every segment is rasterised on its
// own either way) before any other primitive.
struct PlDC {
    QPainter* painter = nullptr;
    plavet::PixelTarget pixels;  // bits == nullptr: every line goes through the painter
    GdiObject* pen = nullptr;
    GdiObject* brush = nullptr;
    QPoint current;

    bool penSet = false;  // painter pen is a solid pen of penColor / penWidth / penCap
    QColor penColor;
    int penWidth = 0;
    Qt::PenCapStyle penCap = Qt::FlatCap;
    std::vector<QLine> lines;  // pending, drawn with the current painter pen

    const PlFont* textFont = nullptr;  // font the painter is set to for texts
    QFont baseFont;                    // painter font at the start of the frame
    QFont font;
    int ascent = 0;
    qreal ascentF = 0;

    void usePen(const QColor& color, int width, Qt::PenCapStyle cap)
    {
        if (penSet && penColor == color && penWidth == width && penCap == cap)
            return;
        flush();
        QPen p(color, width);
        p.setCapStyle(cap);
        painter->setPen(p);
        penSet = true;
        penColor = color;
        penWidth = width;
        penCap = cap;
    }
    void flush()
    {
        if (lines.empty())
            return;
        painter->drawLines(lines.data(), int(lines.size()));
        lines.clear();
    }
};

GdiObject g_hollowBrush{GdiBrush, QColor(), 0, true, true};
GdiObject g_blackPen{GdiPen, QColor(Qt::black), 1, false, true};

// Live windows, so that a stale or foreign window handle is refused instead of used.
QMutex g_registryMutex;
std::set<const PlWindow*>& windows()
{
    static std::set<const PlWindow*> s;
    return s;
}
bool isLiveWindow(const void* w)
{
    QMutexLocker lock(&g_registryMutex);
    return w && windows().count(static_cast<const PlWindow*>(w)) != 0;
}

QColor fromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Nearest-neighbour scale of the crop over the whole target.
void compose(QImage& target, const PL_FRAME& frame, uint32_t stride, const QRect& crop)
{
    const int tw = target.width();
    const int th = target.height();
    std::vector<int> columns(static_cast<size_t>(tw));
    const bool mono = frame.nFormat == PL_FORMAT_MONO8;
    for (int x = 0; x < tw; ++x) {
        const int sx = crop.left() + int(int64_t(x) * crop.width() / tw);
        columns[size_t(x)] = mono ? sx : sx * 3;
    }
    for (int y = 0; y < th; ++y) {
        const int sy = crop.top() + int(int64_t(y) * crop.height() / th);
        const unsigned char* row = frame.pData + size_t(sy) * stride;
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (mono) {
            for (int x = 0; x < tw; ++x) {
                const unsigned v = row[columns[size_t(x)]];
                out[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        } else {
            for (int x = 0; x < tw; ++x) {
                const unsigned char* p = row + columns[size_t(x)];
                out[x] = 0xFF000000u | (unsigned(p[2]) << 16) | (unsigned(p[1]) << 8) | p[0];
            }
        }
    }
}

}  // namespace

PlWindow::PlWindow(QWidget* widget) : m_widget(widget)
{
    QMutexLocker lock(&g_registryMutex);
    windows().insert(this);
}

PlWindow::~PlWindow()
{
    QMutexLocker lock(&g_registryMutex);
    windows().erase(this);
}

void PlWindow::setSize(const QSize& size)
{
    QMutexLocker lock(&m_mutex);
    m_size = size;
}

QSize PlWindow::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_size;
}

QImage PlWindow::takePicture(bool* published)
{
    QMutexLocker lock(&m_mutex);
    if (published)
        *published = m_publishPending;
    m_publishPending = false;
    return m_picture;
}

void PlWindow::publish(const QImage& picture)
{
    QMutexLocker lock(&m_mutex);
    m_picture = picture;
    m_publishPending = true;
    ++m_publishCount;
    if (m_widget)
        QMetaObject::invokeMethod(m_widget.data(), "update", Qt::QueuedConnection);
}

void PlWindow::detachWidget()
{
    QMutexLocker lock(&m_mutex);
    m_widget.clear();
}

uint64_t PlWindow::publishCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_publishCount;
}

uint32_t Pl_Open(const PL_OPEN_PARAM* param, PL_HANDLE* handle)
{
    if (!param || !handle)
        return PL_E_PARAM;
    if (param->nMode != PL_MODE_GDI || param->nWidth == 0 || param->nHeight == 0 || param->nWidth > 0x7FFF ||
        param->nHeight > 0x7FFF)
        return PL_E_PARAM;
    if (!isLiveWindow(param->hWnd))
        return PL_E_HANDLE;
    auto* r = new PlRenderer;
    r->window = static_cast<PlWindow*>(param->hWnd);
    r->width = param->nWidth;
    r->height = param->nHeight;
    *handle = r;
    return PL_OK;
}

void Pl_Close(PL_HANDLE handle) { delete static_cast<PlRenderer*>(handle); }

void Pl_SetDrawCallback(PL_HANDLE handle, PL_DRAW_CALLBACK callback, void* context)
{
    auto* r = static_cast<PlRenderer*>(handle);
    if (!r)
        return;
    QMutexLocker lock(&r->callbackMutex);
    r->callback = callback;
    r->context = context;
}

void Pl_CreateFont(const PL_FONT_PARAM* param, PL_HANDLE* font)
{
    if (!font)
        return;
    auto* f = new PlFont;
    if (param)
        f->size = param->nSize;
    *font = f;
}

void Pl_DestroyFont(PL_HANDLE font) { delete static_cast<PlFont*>(font); }

namespace {

bool plainAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20 || static_cast<unsigned char>(text[i]) > 0x7E)
            return false;
    return true;
}

// Lines may bypass the painter only where it would draw them as they are:
// no transform, clip, antialiasing, opacity or composition other than source-over.
bool plainPainter(const QPainter& p, const QImage& picture)
{
    return p.isActive() && p.transform().isIdentity() && !p.hasClipping() &&
           !p.testRenderHint(QPainter::Antialiasing) && p.opacity() >= 1.0 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && picture.format() == QImage::Format_RGB32;
}

// The frame's font at the size of `font`: what its texts are measured and drawn with.
QFont sizedFont(const PlDC& dc, const PlFont& font)
{
    QFont f = dc.baseFont;
    f.setPixelSize(qBound(1, font.size, 1000));
    return f;
}

}  // namespace

void Pl_MeasureText(PL_HANDLE font, void* hDC, const char* text, uint32_t length, int* width, int* height)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!font || !dc || !text)
        return;
    const QFontMetrics metrics(sizedFont(*dc, *static_cast<PlFont*>(font)));
    const QStringList lines = QString::fromUtf8(text, int(qMin<uint32_t>(length, 0x7FFFFFFF))).split(QLatin1Char('\n'));
    int w = 0;
    for (const QString& line : lines)
        w = qMax(w, metrics.horizontalAdvance(line));
    if (width)
        *width = w;
    if (height)
        *height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
}

void Pl_DrawText(PL_HANDLE font, void* hWnd, void* hDC, const char* text, uint32_t length, uint32_t color,
                 const PL_POINT* point)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (!font || !hWnd || !dc || !dc->painter || !text || !point)
        return;
    auto* pf = static_cast<PlFont*>(font);
    dc->flush();
    QPainter& p = *dc->painter;
    if (dc->textFont != pf) {
        const QFont f = sizedFont(*dc, *pf);
        p.setFont(f);
        dc->font = f;
        dc->ascent = QFontMetrics(f).ascent();
        dc->ascentF = QFontMetricsF(f).ascent();
        dc->textFont = pf;
    }
    // A text pen is a default pen of the colour (what QPainter::setPen(QColor) makes).
    dc->usePen(fromColorRef(color), 1, Qt::SquareCap);
    const size_t n = qMin<uint32_t>(length, 0x7FFFFFFF);
    const QString s = QString::fromUtf8(text, int(n));
    const QPoint baseline(point->x, point->y + dc->ascent);
    // Plain printable ASCII lays out the same as a static text: one line, left to
    // right. Anything else (line breaks, tabs, other scripts) is drawn directly.
    if (s.isEmpty() || !plainAscii(text, n)) {
        p.drawText(baseline, s);
        return;
    }
    QStaticText laid;
    {
        QMutexLocker lock(&pf->cacheMutex);
        if (!(pf->cachedFor == dc->font)) {
            pf->texts.clear();
            pf->cachedFor = dc->font;
        }
        auto it = pf->texts.find(s);
        if (it == pf->texts.end()) {
            if (pf->texts.size() >= kMaxCachedTexts)
                pf->texts.clear();
            QStaticText st(s);
            st.setTextFormat(Qt::PlainText);
            st.prepare(QTransform(), dc->font);
            it = pf->texts.emplace(s, st).first;
        }
        laid = it->second;
    }
    p.drawStaticText(QPointF(baseline.x(), baseline.y() - dc->ascentF), laid);
}

uint32_t Pl_Render(PL_HANDLE handle, const PL_FRAME* frame, const PL_RECT* crop)
{
    auto* r = static_cast<PlRenderer*>(handle);
    if (!r || !isLiveWindow(r->window))
        return PL_E_HANDLE;
    if (!frame || !frame->pData)
        return PL_E_PARAM;
    if (frame->nFormat != PL_FORMAT_MONO8 && frame->nFormat != PL_FORMAT_BGR24)
        return PL_E_FORMAT;
    const uint32_t w = frame->nImageWidth;
    const uint32_t h = frame->nImageHeight;
    if (w == 0 || h == 0 || w > 0x10000 || h > 0x10000)
        return PL_E_SIZE;
    const uint32_t bpp = frame->nFormat == PL_FORMAT_MONO8 ? 1 : 3;
    const uint32_t stride = frame->nRowStride ? frame->nRowStride : w * bpp;
    if (stride < w * bpp)
        return PL_E_SIZE;

    QRect source(0, 0, int(w), int(h));
    if (crop) {
        const QRect c = QRect(QPoint(crop->left, crop->top), QPoint(crop->right - 1, crop->bottom - 1));
        source = c.intersected(source);
        if (source.isEmpty())
            return PL_E_PARAM;
    }

    const QSize surface = r->window->size();
    if (surface.width() <= 0 || surface.height() <= 0)
        return PL_OK;  // nothing visible to draw on
    QImage picture(surface, QImage::Format_RGB32);
    compose(picture, *frame, stride, source);

    PL_DRAW_CALLBACK callback;
    void* context;
    {
        QMutexLocker lock(&r->callbackMutex);
        callback = r->callback;
        context = r->context;
    }
    if (callback) {
        PlDC dc;
        dc.pixels = plavet::PixelTarget{picture.bits(), picture.bytesPerLine(), picture.width(), picture.height()};
        QPainter painter(&picture);
        if (!plainPainter(painter, picture))
            dc.pixels = plavet::PixelTarget{};
        dc.painter = &painter;
        dc.pen = &g_blackPen;
        dc.brush = &g_hollowBrush;
        dc.baseFont = painter.font();
        callback(r->window, &dc, context);
        dc.flush();
    }
    r->window->publish(picture);
    return PL_OK;
}

QPainter* Pl_GetPainter(void* hDC)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (!dc || !dc->painter)
        return nullptr;
    dc->flush();
    // The caller may change pen, font, transform or clip: nothing of the frame's
    // painter state is assumed any more, and lines go through the painter.
    dc->penSet = false;
    dc->textFont = nullptr;
    dc->pixels = plavet::PixelTarget{};
    return dc->painter;
}

bool GdiGetWindowRect(HWND hWnd, GdiRect* rect)
{
    if (!rect || !isLiveWindow(hWnd))
        return false;
    const QSize s = static_cast<PlWindow*>(hWnd)->size();
    *rect = GdiRect{0, 0, s.width(), s.height()};
    return true;
}

HPEN GdiCreatePen(int /*style*/, int width, COLORREF color)
{
    return new GdiObject{GdiPen, fromColorRef(color), qMax(1, width), false, false};
}

HBRUSH GdiCreateSolidBrush(COLORREF color) { return new GdiObject{GdiBrush, fromColorRef(color), 0, false, false}; }

HPEN GdiCreateBlendPen(int width, COLORREF color, int alpha)
{
    QColor c = fromColorRef(color);
    c.setAlpha(qBound(0, alpha, 255));
    return new GdiObject{GdiPen, c, qMax(1, width), false, false};
}

HBRUSH GdiCreateBlendBrush(COLORREF color, int alpha)
{
    QColor c = fromColorRef(color);
    c.setAlpha(qBound(0, alpha, 255));
    return new GdiObject{GdiBrush, c, 0, false, false};
}

HGDIOBJ GdiGetStockObject(int which) { return which == HOLLOW_BRUSH ? &g_hollowBrush : nullptr; }

HGDIOBJ GdiSelectObject(HDC hDC, HGDIOBJ object)
{
    auto* dc = static_cast<PlDC*>(hDC);
    auto* o = static_cast<GdiObject*>(object);
    if (!dc || !o)
        return nullptr;
    GdiObject*& slot = o->kind == GdiPen ? dc->pen : dc->brush;
    GdiObject* previous = slot;
    slot = o;
    return previous;
}

bool GdiDeleteObject(HGDIOBJ object)
{
    auto* o = static_cast<GdiObject*>(object);
    if (!o || o->stock)
        return false;
    delete o;
    return true;
}

bool GdiMoveTo(HDC hDC, int x, int y)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (!dc)
        return false;
    dc->current = QPoint(x, y);
    return true;
}

bool GdiLineTo(HDC hDC, int x, int y)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (!dc || !dc->painter)
        return false;
    const QPoint from = dc->current;
    dc->current = QPoint(x, y);
    if (dc->pen->width == 1 && dc->pen->color.alpha() == 255 && plavet::thinLineExact(dc->pixels, from, dc->current)) {
        dc->flush();  // collected lines were drawn first
        plavet::drawThinLine(dc->pixels, from, dc->current, dc->pen->color.rgb());
        return true;
    }
    constexpr int kPlain = 1 << 20;  // far inside the painter's fixed-point range
    if (dc->pen->width == 1 && from != QPoint(x, y) && (from.x() == x || from.y() == y) && qAbs(x) < kPlain &&
        qAbs(y) < kPlain && qAbs(from.x()) < kPlain && qAbs(from.y()) < kPlain) {
        // A one-pixel flat-capped level or upright line covers [min, max) along
        // its axis, whichever way it runs: the same pixels as one fill.
        dc->flush();
        const QRect r = from.y() == y ? QRect(qMin(from.x(), x), y, qAbs(x - from.x()), 1)
                                      : QRect(x, qMin(from.y(), y), 1, qAbs(y - from.y()));
        dc->painter->fillRect(r, dc->pen->color);
        return true;
    }
    dc->usePen(dc->pen->color, dc->pen->width, Qt::FlatCap);
    if (dc->penWidth == 1)
        dc->lines.emplace_back(from, QPoint(x, y));
    else
        dc->painter->drawLine(from, QPoint(x, y));
    return true;
}

namespace {
// Fills the given parts of a rectangle with a brush; 0 for a refused call, 1 otherwise
// (an empty rectangle draws nothing). Right and bottom are exclusive.
template <class Parts> int fillRectParts(HDC hDC, const GdiRect* rect, HBRUSH brush, Parts parts)
{
    auto* dc = static_cast<PlDC*>(hDC);
    auto* b = static_cast<GdiObject*>(brush);
    if (!dc || !dc->painter || !rect || !b || b->hollow)
        return 0;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    dc->flush();
    for (const QRect& part : parts(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)))
        dc->painter->fillRect(part, b->color);
    return 1;
}
} // namespace

int GdiFrameRect(HDC hDC, const GdiRect* rect, HBRUSH brush)
{
    // One-pixel frame inside the rectangle.
    return fillRectParts(hDC, rect, brush, [](const QRect& r) {
        return std::vector<QRect>{QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                                  QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
    });
}

int GdiFillRect(HDC hDC, const GdiRect* rect, HBRUSH brush)
{
    return fillRectParts(hDC, rect, brush, [](const QRect& r) { return std::vector<QRect>{r}; });
}

bool GdiEllipse(HDC hDC, int left, int top, int right, int bottom)
{
    auto* dc = static_cast<PlDC*>(hDC);
    if (!dc || !dc->painter)
        return false;
    dc->usePen(dc->pen->color, dc->pen->width, Qt::SquareCap);
    dc->flush();
    QPainter& p = *dc->painter;
    if (dc->brush->hollow)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(dc->brush->color);
    p.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    return true;
}
