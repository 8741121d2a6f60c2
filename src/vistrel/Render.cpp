/*
 * Shows converted frames in a window through the Plavet renderer and draws overlay shapes and
 * texts on the device context handed to the draw callback. renderFrame() opens the renderer when
 * needed, stores the frame and passes its pixels to display(); redraw() sends the stored frame
 * down the same path. When the renderer calls back, drawTrampoline() hands the stored frame to the
 * registered callback, which can then use the draw methods. The display rectangle is both the crop
 * for rendering and the base of mapPoint(), which keeps overlays aligned with the picture. Frame,
 * callback and rectangle each have their own mutex.
 */
#include "Render.h"

#include "Pellor.h"
#include "Plavet/Gdi.h"
#include "Plavet/Plavet.h"

#include <QMutexLocker>

#include <cstring>

namespace {
constexpr int kLevelError = 0;
constexpr int kLevelWarn = 1;
constexpr int kLevelInfo = 2;
#define RENDER_LOG(level, function, ...) LogPrint((level), "Vistrel/Render", __LINE__, function, __VA_ARGS__)
}  // namespace

CRender::CRender(QObject* parent) : QObject(parent) {}

CRender::~CRender()
{
    // Also emits signalDispWndEmpty(true), so connected receivers are still told while the object
    // is being destroyed.
    clearFrame();
    if (m_hRender) {
        Pl_Close(m_hRender);
        m_hRender = nullptr;
    }
    if (m_hFittedFont) {
        Pl_DestroyFont(m_hFittedFont);
        m_hFittedFont = nullptr;
    }
}

// Refuses to run on an open renderer, so call close() first to change the window. The parameters
// are stored before Pl_Open is tried; after a failure or a close(), renderFrame() can therefore
// try again with the same hWnd.
bool CRender::open(void* hWnd, int width, int height)
{
    if (!hWnd || width <= 0 || height <= 0 || m_hRender)
        return false;
    RENDER_LOG(kLevelInfo, "CRender::open", "open render. %d, %d", width, height);
    m_openParam.hWnd = hWnd;
    m_openParam.nMode = 1;
    m_openParam.nWidth = uint32_t(width);
    m_openParam.nHeight = uint32_t(height);
    m_openParam.nReserved = 0;
    PL_OPEN_PARAM param;
    // The memcpy below needs both records to have the same size. The check covers the size alone,
    // so the order of the fields must be kept in step by hand.
    static_assert(sizeof(param) == sizeof(m_openParam), "open record layout");
    std::memcpy(&param, &m_openParam, sizeof(param));
    void* handle = nullptr;
    const uint32_t ret = Pl_Open(&param, &handle);
    if (ret != 0) {
        RENDER_LOG(kLevelWarn, "CRender::open", "can not display RGB on this computer using mode GDI. eRet=%u.", ret);
        return false;
    }
    if (!handle)
        return false;
    m_hRender = handle;
    // A callback registered before this handle existed is attached now, which also covers a reopen
    // after close().
    QMutexLocker lock(&m_callbackMutex);
    if (m_callback)
        Pl_SetDrawCallback(m_hRender, &CRender::drawTrampoline, this);
    return true;
}

bool CRender::display(const unsigned char* data, uint32_t length, uint32_t width, uint32_t height, int pixelType)
{
    if (!m_hRender) {
        RENDER_LOG(kLevelError, "CRender::display", "please open first before display.");
        return false;
    }
    if (!data || length == 0 || width == 0 || height == 0) {
        RENDER_LOG(kLevelError, "CRender::display", "display param invalid.");
        return false;
    }
    PL_FRAME frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.pData = data;
    frame.nWidth = width;
    // Rows are taken to be equally long, padding included: 921600 bytes at 480 rows give a stride
    // of 1920.
    frame.nRowStride = length / height;
    frame.nImageWidth = width;
    frame.nImageHeight = height;
    // One pixel type is passed as MONO8 and any other value as BGR24, so the data must already be
    // in one of these two layouts.
    frame.nFormat = uint32_t(pixelType) == 0x01080001u ? PL_FORMAT_MONO8 : PL_FORMAT_BGR24;

    const QRect rect = displayRect();
    // QRect::right() and bottom() name the last pixel inside, while the crop ends one past it: a
    // right edge of 639 becomes 640.
    PL_RECT crop{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    // An empty QRect has its right edge left of its left edge. No crop is passed in that case.
    const bool hasCrop = rect.left() <= rect.right() && rect.top() <= rect.bottom();
    const uint32_t ret = Pl_Render(m_hRender, &frame, hasCrop ? &crop : nullptr);
    if (ret != 0) {
        RENDER_LOG(kLevelError, "CRender::display", "Pl_Render fail(%d)", int(ret));
        return false;
    }
    return true;
}

bool CRender::renderFrame(const CQtHybridFramePtr& frame)
{
    if (!frame || !frame->getConvertedData())
        return false;
    if (!m_hRender) {
        open(m_openParam.hWnd, int(frame->getConvertedWidth()), int(frame->getConvertedHeight()));
        if (!m_hRender)
            return false;
    }
    {
        // Stored before display(), because drawTrampoline() fetches the frame from here and must
        // find the one being shown. The lock ends before the signal and the rendering, since a
        // slot or draw callback that asks for currentFrame() in this thread would otherwise block
        // on the same mutex.
        QMutexLocker lock(&m_frameMutex);
        m_currentFrame = frame;
    }
    emit signalDispWndEmpty(false);
    return display(frame->getConvertedData(), frame->getConvertedDataSize(), frame->getConvertedWidth(),
                   frame->getConvertedHeight(), frame->getConvertedPixelType());
}

bool CRender::redraw()
{
    CQtHybridFramePtr frame = currentFrame();
    if (!frame)
        return false;
    return renderFrame(frame);
}

void CRender::clearFrame()
{
    QMutexLocker lock(&m_frameMutex);
    m_currentFrame.reset();
    emit signalDispWndEmpty(true);
}

// m_openParam is kept, so the next renderFrame() opens the renderer again on the same window.
void CRender::close()
{
    clearFrame();
    if (m_hRender) {
        Pl_Close(m_hRender);
        m_hRender = nullptr;
    }
}

// The pointer is copied under the lock, so the caller can work with it without holding
// m_frameMutex.
CQtHybridFramePtr CRender::currentFrame()
{
    QMutexLocker lock(&m_frameMutex);
    return m_currentFrame;
}

void CRender::setDrawCallback(DrawCallback callback, void* user)
{
    QMutexLocker lock(&m_callbackMutex);
    // Detached while the pair is exchanged. The renderer itself gets just the trampoline and this
    // object; with a null callback the trampoline stays attached and draws nothing.
    Pl_SetDrawCallback(m_hRender, nullptr, nullptr);
    m_callback = callback;
    m_user = user;
    Pl_SetDrawCallback(m_hRender, &CRender::drawTrampoline, this);
}

// Drops the cached font; fitFont() creates the new one at the next text.
void CRender::setTextSize(int size)
{
    m_textSize = size;
    if (m_hFittedFont) {
        Pl_DestroyFont(m_hFittedFont);
        m_hFittedFont = nullptr;
    }
    m_fittedSize = 0;
}

int CRender::fittedTextSize(int configured, int windowHeight)
{
    // qBound() needs its lower limit not to exceed the upper one, so sizes up to 8 are returned as
    // they are.
    if (configured <= 8 || windowHeight <= 0)
        return configured;
    // With 20 configured, a height of 720 keeps 20, 240 gives 15, and 100 gives 6, which is raised
    // to 8.
    return qBound(8, windowHeight / 16, configured);
}

void CRender::setDisplayRect(const QRect& rect)
{
    QMutexLocker lock(&m_rectMutex);
    m_displayRect = rect;
}

QRect CRender::displayRect() const
{
    QMutexLocker lock(&m_rectMutex);
    return m_displayRect;
}

void CRender::drawTrampoline(void* hWnd, void* hDC, void* context)
{
    auto* self = static_cast<CRender*>(context);
    if (!self)
        return;
    CQtHybridFramePtr frame = self->currentFrame();
    DrawCallback callback;
    void* user;
    {
        // Callback and user pointer belong together: read both under one lock.
        QMutexLocker lock(&self->m_callbackMutex);
        callback = self->m_callback;
        user = self->m_user;
    }
    // Called after the lock is released, so the callback may itself call setDrawCallback() without
    // blocking.
    if (hWnd && hDC && self->m_hRender && frame && callback)
        callback(hWnd, hDC, user, frame);
}

uint32_t CRender::colorRef(const QColor& color)
{
    return GdiRgb(color.red(), color.green(), color.blue());
}

// Scales the distance from the display rectangle's corner to the window size. With a rectangle
// from 100 that is 200 wide and a window of 400, x = 150 gives 50 * 400 / 200 = 100. Points
// outside the rectangle are not clamped and land outside the window.
bool CRender::mapPoint(void* hWnd, int x, int y, bool inclusive, int& outX, int& outY) const
{
    GdiRect window;
    if (!GdiGetWindowRect(hWnd, &window))
        return false;
    const QRect d = displayRect();
    const int dw = d.right() - d.left() + 1;
    const int dh = d.bottom() - d.top() + 1;
    if (dw <= 0 || dh <= 0)
        return false;  // empty display rectangle: nothing to map onto
    const int extra = inclusive ? 1 : 0;
    // Widened to 64 bits before the products below, which could overflow an int.
    const int64_t W = int64_t(window.right) - window.left + extra;
    const int64_t H = int64_t(window.bottom) - window.top + extra;
    outX = int(int32_t((int64_t(x) - d.left()) * W / dw));
    outY = int(int32_t((int64_t(y) - d.top()) * H / dh));
    return true;
}

uint32_t CRender::outlineRef(const QColor& color)
{
    // Light under dark colours, dark under light ones: the line shows on any picture.
    const int luma = (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
    return luma < 128 ? GdiRgb(255, 255, 255) : GdiRgb(0, 0, 0);
}

// A reference of 0 is the black outline, which is drawn denser than the white one.
int CRender::outlineAlpha(const QColor& color) { return outlineRef(color) == 0 ? 150 : 110; }

void CRender::drawLine(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& color)
{
    int ax, ay, bx, by;
    if (!mapPoint(hWnd, x0, y0, false, ax, ay) || !mapPoint(hWnd, x1, y1, false, bx, by))
        return;
    // The outline first, the line over it.
    for (HPEN pen : {GdiCreateBlendPen(lineWidth() + 2, outlineRef(color), outlineAlpha(color)),
                     GdiCreatePen(PS_SOLID, lineWidth(), colorRef(color))}) {
        // Two pixels more than the line leave one pixel of outline on either side. The previous
        // pen is selected back before the deletion, because GDI objects must not be deleted while
        // selected.
        HGDIOBJ previous = GdiSelectObject(hDC, pen);
        GdiMoveTo(hDC, ax, ay);
        GdiLineTo(hDC, bx, by);
        GdiSelectObject(hDC, previous);
        GdiDeleteObject(pen);
    }
}

void CRender::drawFrameRect(void* hWnd, void* hDC, int x, int y, int width, int height, const QColor& color)
{
    int l, t, r, b;
    // The far corner is the last pixel inside: x = 10 with width 20 ends at 29.
    if (!mapPoint(hWnd, x, y, true, l, t) || !mapPoint(hWnd, x + width - 1, y + height - 1, true, r, b))
        return;
    // The outline runs one pixel outside and one pixel inside the frame; lineWidth() has no
    // influence here.
    HBRUSH outline = GdiCreateBlendBrush(outlineRef(color), outlineAlpha(color));
    for (const GdiRect& around : {GdiRect{l - 1, t - 1, r + 1, b + 1}, GdiRect{l + 1, t + 1, r - 1, b - 1}})
        GdiFrameRect(hDC, &around, outline);
    GdiDeleteObject(outline);
    GdiRect rect{l, t, r, b};
    HBRUSH brush = GdiCreateSolidBrush(colorRef(color));
    GdiFrameRect(hDC, &rect, brush);
    GdiDeleteObject(brush);
}

void CRender::drawEllipse(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& color)
{
    int l, t, r, b;
    if (!mapPoint(hWnd, x0, y0, true, l, t) || !mapPoint(hWnd, x1, y1, true, r, b))
        return;
    // The hollow brush leaves the picture inside the ellipse visible. It is a stock object and
    // need not be deleted.
    HGDIOBJ previousBrush = GdiSelectObject(hDC, GdiGetStockObject(HOLLOW_BRUSH));
    for (HPEN pen : {GdiCreateBlendPen(lineWidth() + 2, outlineRef(color), outlineAlpha(color)),
                     GdiCreatePen(PS_SOLID, lineWidth(), colorRef(color))}) {
        HGDIOBJ previousPen = GdiSelectObject(hDC, pen);
        GdiEllipse(hDC, l, t, r, b);
        GdiSelectObject(hDC, previousPen);
        GdiDeleteObject(pen);
    }
    GdiSelectObject(hDC, previousBrush);
}

bool CRender::fitFont(void* hWnd, int& width, int& height)
{
    GdiRect window;
    if (!GdiGetWindowRect(hWnd, &window))
        return false;
    width = window.right - window.left;
    height = window.bottom - window.top;
    // Texts shrink with a small window.
    const int size = fittedTextSize(m_textSize, height);
    // The font is rebuilt only when the fitted size changes, so repeated texts in an unchanged
    // window share one font.
    if (size != m_fittedSize || !m_hFittedFont) {
        if (m_hFittedFont)
            Pl_DestroyFont(m_hFittedFont);
        PL_FONT_PARAM font{};
        font.nSize = size;
        Pl_CreateFont(&font, &m_hFittedFont);
        m_fittedSize = size;
    }
    return m_hFittedFont != nullptr;
}

// Uses m_hFittedFont, so fitFont() must have succeeded before.
void CRender::drawTextAt(void* hDC, int x, int y, const char* text, uint32_t length, int textWidth, int textHeight,
                         const QColor& color)
{
    // A dark backing under the text: it reads on light and on dark pictures alike.
    const GdiRect backing{x - 2, y, x + textWidth + 2, y + textHeight};
    HBRUSH brush = GdiCreateBlendBrush(GdiRgb(0, 0, 0), 150);
    GdiFillRect(hDC, &backing, brush);
    GdiDeleteObject(brush);
    PL_POINT point{x, y};
    Pl_DrawText(m_hFittedFont, m_openParam.hWnd, hDC, text, length, colorRef(color), &point);
}

void CRender::drawText(void* hWnd, void* hDC, int x, int y, const char* text, const QColor& color)
{
    if (!text)
        return;
    int px, py, width, height;
    if (!mapPoint(hWnd, x, y, true, px, py) || !fitFont(hWnd, width, height))
        return;
    const uint32_t length = uint32_t(std::strlen(text));
    int textWidth = 0, textHeight = 0;
    Pl_MeasureText(m_hFittedFont, hDC, text, length, &textWidth, &textHeight);
    // Kept whole inside the window.
    px = qBound(0, px, qMax(0, width - textWidth));
    // In a window 400 wide, a text of 120 wanted at 350 moves to 280. A text larger than the
    // window starts at 0 and is cut at the far side.
    py = qBound(0, py, qMax(0, height - textHeight));
    drawTextAt(hDC, px, py, text, length, textWidth, textHeight, color);
}
