// The display window: shows a live stream of converted frames with zoom, pan,
// a context menu, a mouse read-out and a per-frame draw callback for overlays.
#pragma once

#include "DispStatusInfo.h"
#include "QtHybridFrame.h"
#include "VistrelExport.h"

#include <QColor>
#include <QWidget>

class BigVideoWidget;
class CQtDisplayWndImplEx;
class QLabel;
class QVBoxLayout;

// Form record of the display window.
struct CWidgetDisplayWndCtrl {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_Pixmap = nullptr;
    BigVideoWidget* m_pBigVideo = nullptr;
};

// Called while a frame is rendered, on the rendering thread, with the surface's
// window handle and device context for the overlay operations below.
typedef void (*DisplayDrawCallback)(void* hWnd, void* hDC, void* pUser, CQtHybridFramePtr frame);

class VISTREL_API CQtDisplayWndEx : public QWidget {
    Q_OBJECT
public:
    explicit CQtDisplayWndEx(QWidget* parent = nullptr);
    ~CQtDisplayWndEx() override;

    bool displayImage(CQtHybridFramePtr frame);
    // As displayImage, but at most `depth` frames wait for drawing: a newer one
    // replaces the newest waiting. Returns the number replaced (0 or 1), -1 when
    // the frame is not for display.
    int displayNewest(const CQtHybridFramePtr& frame, int depth);
    void setDrawCallback(DisplayDrawCallback callback, void* pUser);
    void drawLineOverlay(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, QColor color);
    void drawFrameRectOverlay(void* hWnd, void* hDC, int x, int y, int width, int height, QColor color);
    void drawEllipseOverlay(void* hWnd, void* hDC, int left, int top, int right, int bottom, QColor color);
    void drawTextOverlay(void* hWnd, void* hDC, int x, int y, const char* text, QColor color);
    void setTextSize(int size);
    int getTextSize();
    void SetLineWidth(int width);
    void clearDispWnd();
    void center();
    void zoom100();
    void zoomFit();
    void zoomIn();
    void zoomOut();
    void setRightMouseMenu(bool enabled);
    void setDragEnabled(bool enabled);
    void retranslateUi();

    // For hosts and tests that look inside.
    CQtDisplayWndImplEx* impl() const { return m_pImpl; }
    BigVideoWidget* bigVideoWidget() const { return m_pUi ? m_pUi->m_pBigVideo : nullptr; }

signals:
    void signalNewFrameDisplayed();
    void signalDispStatusChanged(SDispStatusInfoEx sDispStatusInfo);

private:
    CWidgetDisplayWndCtrl* m_pUi = nullptr;
    CQtDisplayWndImplEx* m_pImpl = nullptr;
};

// Empty exported class of the library.
class VISTREL_API Vistrel {
public:
    Vistrel();
    ~Vistrel();
    Vistrel& operator=(const Vistrel&);
};
