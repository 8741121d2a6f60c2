// View widgets of the display window: the surface the renderer draws on
// (DisplayWidget), the frame with the zoom and pan state (VideoWidget) and its
// wrapper with the information row (BigVideoWidget).
#pragma once

#include "VistrelExport.h"

#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// Only pointers to these types appear in this header, so forward declarations are enough. Code
// that works with the result of menu() or plWindow() has to include the full type itself.
class QAction;
class QLabel;
class QMenu;
class QMovie;
class QVBoxLayout;
class PlWindow;
class CQtDisplayWndEx;

class VISTREL_API DisplayWidget : public QWidget {
    Q_OBJECT
public:
    explicit DisplayWidget(QWidget* parent = nullptr);
    ~DisplayWidget() override;

    // The Plavet window the renderer draws into.
    void* surfaceHandle() const;
    PlWindow* plWindow() const { return m_window; }
    // Stores the flag and nothing more: it neither repaints nor touches m_dragStart.
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool dragEnabled() const { return m_dragEnabled; }
    // Takes a relative shift, not a new position: a start of (100, 50) moved by (10, 0) becomes
    // (110, 50).
    void moveDragStart(const QPoint& offset) { m_dragStart += offset; }

signals:
    void signalReDraw();
    void signalDrag(QPoint ptOffset);
    void signalZoom(int delta, QPoint pos);
    void signalMousePoint(const QPoint& screen, const QPoint& pos, const QSize& size);
    void signalDisplayRectChanged(QRect rect);
    // Overloaded with the four-argument form below, so a connect() by member pointer has to pick
    // one with qOverload or a cast.
    void signalMousePressed();
    void signalMouseOutOfImage(const QPoint& screen, const QPoint& pos, const QSize& size, bool outside);
    void signalMousePressed(const QPoint& screen, const QPoint& pos, const QSize& size,
                            const Qt::MouseButton& button);
    void signalMouseReleased(const QPoint& screen, const QPoint& pos, const QSize& size,
                             const Qt::MouseButton& button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_dragEnabled = false;
    QPoint m_dragStart;
    // Null until it is assigned, and plWindow() hands it out unchecked.
    PlWindow* m_window = nullptr;
};

class VISTREL_API VideoWidget : public QFrame {
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent = nullptr);
    ~VideoWidget() override;

    DisplayWidget* displayWidget() const { return m_surface; }
    // Returns the crop by value, so a caller keeps a snapshot that does not follow later zooming
    // or panning.
    QRect displayRect() const { return m_crop; }
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize& size);
    void setMenuState(int state);
    void setDragEnabled(bool enabled);
    void retranslateUi();
    float zoomFactor() const { return m_zoom; }
    bool isOneToOne() const { return m_oneToOne; }
    float lastScale() const { return m_lastScale; }
    QSize fittedSize() const;
    // Returned by value: adding or removing entries changes the caller's list alone, but the
    // pointers in it still refer to shared QAction objects.
    QList<QAction*> menuActions() const;
    QMenu* menu() const { return m_menu; }

signals:
    void signalVideoRepaint();
    // Has the same arguments as the DisplayWidget signal of that name, so the two can be connected
    // signal to signal. Keep both declarations in step.
    void signalMousePoint(const QPoint& screen, const QPoint& pos, const QSize& size);
    void signalDisplayRectChanged(QRect rect);
    void zoomPercentChanged(float fZoomPercent);
    void barFloat();
    void barSink();
    void showTriggerArea(bool bShow);
    void signalShowEvent();
    void signalHideEvent();
    void signalMouseOutOfImage(const QPoint& screen, const QPoint& pos, const QSize& size, bool outside);
    void signalMousePressed(const QPoint& screen, const QPoint& pos, const QSize& size,
                            const Qt::MouseButton& button);
    void signalMouseReleased(const QPoint& screen, const QPoint& pos, const QSize& size,
                             const Qt::MouseButton& button);
    void signalZoomedIn(bool zoomedIn);

public slots:
    // BigVideoWidget calls the zoom and centre slots as plain functions, so their bodies cannot
    // count on sender() being set.
    void onVideoZoomIn();
    void onVideoZoomOut();
    void onVideoZoom100();
    void onVideoZoomFit();
    void onVideoCenter();
    // Argument list matches DisplayWidget::signalDrag, as that of onVideoZoom matches signalZoom;
    // change each pair together.
    void onVideoDrag(QPoint offset);
    void onVideoZoom(int delta, QPoint pos);
    void mousePressed();

protected:
    void enterEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect wholeImage() const;
    bool imageValid() const;
    int elongation() const;  // 1 wide, 2 tall, 0 other
    void placeSurface(const QRect& geometry);
    // Takes the rectangle by value and is const, as ruleB is, so the outcome exists only in the
    // return value and a caller that drops it has changed nothing.
    QRect ruleA(QRect g) const;
    QRect ruleB(QRect r) const;
    void backToFit();
    void zoomAbout(const QPoint& anchor, int direction);
    void zoomInStep(const QPoint& anchor, int ax, int ay);
    void zoomOutStep(const QPoint& anchor, int ax, int ay);
    void growCrop(float f, int ax, int ay);
    void relayout();
    void refreshState();
    void repaintSurface();

    QVBoxLayout* m_layout = nullptr;
    QFrame* m_frame = nullptr;
    DisplayWidget* m_surface = nullptr;
    // A size of -1 x -1 is what QSize calls invalid, which tells "no image size set yet" apart
    // from a real size; 0 x 0 would count as valid but empty.
    QSize m_imageSize{-1, -1};
    float m_zoom = 1.0f;
    bool m_oneToOne = false;
    // QRect treats its two points as inclusive corners, so this start value is 1 x 1 (0 - 0 + 1),
    // not empty: isEmpty() and isNull() both return false for it.
    QRect m_crop{QPoint(0, 0), QPoint(0, 0)};
    // Default-built, so it starts as a null rectangle of width 0, unlike m_crop.
    QRect m_cropAtPress;
    // Starts at 0, so a caller that divides by lastScale() has to rule out zero first.
    float m_lastScale = 0.0f;
    QMenu* m_menu = nullptr;
    QAction* m_actZoomIn = nullptr;
    QAction* m_actZoomOut = nullptr;
    QAction* m_actZoom100 = nullptr;
    QAction* m_actZoomFit = nullptr;
    QAction* m_actCenter = nullptr;
    bool m_relayoutPending = false;
};

// The inline methods forward straight to m_video without a null test, so the constructor has to
// set m_video before any of them is called. Zoom and crop state live in the VideoWidget alone;
// nothing is cached here that could get out of step.
class VISTREL_API BigVideoWidget : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool bFloat READ isFloat WRITE setFloat)
public:
    explicit BigVideoWidget(CQtDisplayWndEx* owner, QWidget* parent = nullptr);
    ~BigVideoWidget() override;

    VideoWidget* videoWidget() const { return m_video; }
    DisplayWidget* displayWidget() const { return m_video->displayWidget(); }
    QRect displayRect() const { return m_video->displayRect(); }
    void setImageSize(const QSize& size) { m_video->setImageSize(size); }
    void setMenuState(int state) { m_video->setMenuState(state); }
    void center() { m_video->onVideoCenter(); }
    void zoom100() { m_video->onVideoZoom100(); }
    void zoomFit() { m_video->onVideoZoomFit(); }
    void zoomIn() { m_video->onVideoZoomIn(); }
    void zoomOut() { m_video->onVideoZoomOut(); }
    bool isFloat() const { return m_bFloat; }
    // Only stores the value, and the property has no NOTIFY signal. A style sheet rule that
    // selects on bFloat is not evaluated again by this call; the widget has to be repolished for
    // that.
    void setFloat(bool value) { m_bFloat = value; }
    QMovie* recordingMovie() const { return m_movie; }

public slots:
    // Same argument as the VideoWidget signal of this name, so it can be connected to it directly.
    void showTriggerArea(bool bShow);

private:
    // Passed to the constructor apart from the parent, so the two may be different objects; this
    // plain pointer carries no ownership.
    CQtDisplayWndEx* m_owner = nullptr;
    bool m_bFloat = false;
    VideoWidget* m_video = nullptr;
    QWidget* m_triggerWidget = nullptr;
    QWidget* m_widgetInfo = nullptr;
    QLabel* m_recordingLabel = nullptr;
    QMovie* m_movie = nullptr;
    QLabel* m_streamLabel = nullptr;
};
