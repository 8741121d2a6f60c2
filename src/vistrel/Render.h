// Renderer: puts converted frames on a Plavet window and draws the overlays of
// the draw callback with the window's device context.
#pragma once

#include "QtHybridFrame.h"
#include "VistrelExport.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QRect>

#include <atomic>
#include <cstdint>

typedef void (*DrawCallback)(void* hWnd, void* hDC, void* pUser, CQtHybridFramePtr frame);

class VISTREL_API CRender : public QObject {
    Q_OBJECT
public:
    explicit CRender(QObject* parent = nullptr);
    ~CRender() override;

    bool open(void* hWnd, int width, int height);
    bool display(const unsigned char* data, uint32_t length, uint32_t width, uint32_t height, int pixelType);
    bool renderFrame(const CQtHybridFramePtr& frame);
    bool redraw();
    void clearFrame();
    void close();
    bool isOpen() const { return m_hRender != nullptr; }
    CQtHybridFramePtr currentFrame();

    void setDrawCallback(DrawCallback callback, void* user);
    void setTextSize(int size);
    int getTextSize() const { return m_textSize; }
    void setLineWidth(int width) { m_lineWidth.store(width, std::memory_order_relaxed); }
    int lineWidth() const { return m_lineWidth.load(std::memory_order_relaxed); }
    void setDisplayRect(const QRect& rect);
    QRect displayRect() const;

    void drawLine(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& color);
    void drawFrameRect(void* hWnd, void* hDC, int x, int y, int width, int height, const QColor& color);
    void drawEllipse(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, const QColor& color);
    void drawText(void* hWnd, void* hDC, int x, int y, const char* text, const QColor& color);
    // Pixel size of texts in a window of this height: the configured size, down to a
    // sixteenth of the height (at least 8) in small windows.
    static int fittedTextSize(int configured, int windowHeight);

    // Image point to window pixels; `inclusive` selects W = right - left + 1.
    // False when the window rectangle or the display rectangle is empty.
    bool mapPoint(void* hWnd, int x, int y, bool inclusive, int& outX, int& outY) const;

    static uint32_t colorRef(const QColor& color);
    // Colour of the outline drawn under an overlay line of `color`.
    static uint32_t outlineRef(const QColor& color);
    static int outlineAlpha(const QColor& color);

signals:
    void signalDispWndEmpty(bool empty);

private:
    static void drawTrampoline(void* hWnd, void* hDC, void* context);
    // The text font for this window's size; the window's width and height.
    bool fitFont(void* hWnd, int& width, int& height);
    void drawTextAt(void* hDC, int x, int y, const char* text, uint32_t length, int textWidth, int textHeight,
                    const QColor& color);

    void* m_hRender = nullptr;
    struct OpenParam {
        void* hWnd = nullptr;
        uint32_t nMode = 1;
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        uint32_t nReserved = 0;
    } m_openParam;
    int m_textSize = 20;
    // The font texts are drawn with: the configured size, smaller in a small window.
    void* m_hFittedFont = nullptr;
    int m_fittedSize = 0;
    std::atomic<int> m_lineWidth{1};
    QMutex m_frameMutex;
    CQtHybridFramePtr m_currentFrame;
    // Inclusive corners; written by the GUI thread, read while rendering.
    mutable QMutex m_rectMutex;
    QRect m_displayRect{QPoint(0, 0), QPoint(0, 0)};
    QMutex m_callbackMutex;
    DrawCallback m_callback = nullptr;
    void* m_user = nullptr;
};
