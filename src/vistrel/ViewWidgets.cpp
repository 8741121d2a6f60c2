/*
 * Presents the picture in a view that can be zoomed and dragged, and forwards mouse and repaint
 * events as signals. DisplayWidget paints the picture taken from its PlWindow and asks for a new
 * render when that picture is stale. VideoWidget places this surface by hand and keeps m_crop, the
 * part of the image shown on it; magnification comes from both, the surface growing up to a limit
 * and the crop shrinking beyond that. Handlers change geometry and crop, announce the crop with
 * signalDisplayRectChanged, and use refreshState() to bring actions and percentage in line.
 * BigVideoWidget stacks the view above a trigger strip and an information bar.
 */
#include "ViewWidgets.h"

#include "Plavet/Plavet.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- DisplayWidget

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent), m_window(new PlWindow(this))
{
    // Painted from the renderer's published picture; no background fill needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives the window a valid size before the first resize event arrives.
    m_window->setSize(size());
}

DisplayWidget::~DisplayWidget()
{
    // The window was given this widget at construction, so the tie is cut before the window is
    // deleted.
    m_window->detachWidget();
    delete m_window;
}

// The widget keeps ownership, so the handle is valid only during the widget's lifetime.
void* DisplayWidget::surfaceHandle() const { return m_window; }

void DisplayWidget::mousePressEvent(QMouseEvent* event)
{
    // The overload without arguments marks the start of a drag, and VideoWidget saves its crop on
    // it. The start point is kept in global coordinates because the surface itself moves under the
    // mouse while dragging, which would shift local positions.
    if (m_dragEnabled && (event->buttons() & Qt::LeftButton)) {
        setCursor(Qt::ClosedHandCursor);
        m_dragStart = mapToGlobal(event->pos());
        emit signalMousePressed();
    }
    emit signalMousePressed(event->globalPos(), event->pos(), size(), event->button());
    QWidget::mousePressEvent(event);
}

void DisplayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    emit signalMouseReleased(event->globalPos(), event->pos(), size(), event->button());
    QWidget::mouseReleaseEvent(event);
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragEnabled && (event->buttons() & Qt::LeftButton))
        emit signalDrag(mapToGlobal(event->pos()) - m_dragStart);
    emit signalMousePoint(event->globalPos(), event->pos(), size());
    QWidget::mouseMoveEvent(event);
}

void DisplayWidget::wheelEvent(QWheelEvent* event)
{
    // The vertical delta is 0 for a purely horizontal wheel movement; onVideoZoom() ignores that
    // value.
    emit signalZoom(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

void DisplayWidget::enterEvent(QEvent* event)
{
    // A plain QEvent carries no position, so the cursor is asked for it.
    const QPoint screen = QCursor::pos();
    emit signalMouseOutOfImage(screen, mapFromGlobal(screen), size(), false);
    QWidget::enterEvent(event);
}

void DisplayWidget::leaveEvent(QEvent* event)
{
    const QPoint screen = QCursor::pos();
    emit signalMouseOutOfImage(screen, mapFromGlobal(screen), size(), true);
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

// Until a render of the right size arrives, the old picture is stretched over the widget. Black is
// painted when there is none, since WA_OpaquePaintEvent obliges this method to cover the whole
// area. A freshly published picture of matching size requests nothing, otherwise each render would
// trigger the next one.
void DisplayWidget::paintEvent(QPaintEvent*)
{
    bool published = false;
    const QImage picture = m_window->takePicture(&published);
    QPainter painter(this);
    if (picture.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(QRect(QPoint(0, 0), size()), picture);
    // An expose or a resize (not the answer to a publish) asks for a fresh render.
    if (!published || picture.size() != size())
        emit signalReDraw();
}

void DisplayWidget::resizeEvent(QResizeEvent* event)
{
    m_window->setSize(size());
    if (parentWidget())
        parentWidget()->update();
    QWidget::resizeEvent(event);
}

// ------------------------------------------------------------------ VideoWidget

namespace {
// Rounding can bring the short side of a very long image to 0: 10000 x 5 in 500 x 400 gives 500 x
// 0. It is raised to 1, as the zoom code divides by these sides.
QSize scaledInto(const QSize& image, const QSize& box)
{
    QSize s = image.scaled(box, Qt::KeepAspectRatio);
    if (s.height() < 1)
        s.setHeight(1);
    else if (s.width() < 1)
        s.setWidth(1);
    return s;
}
}  // namespace

VideoWidget::VideoWidget(QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VideoWidget"));
    resize(469, 361);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(tr("Form"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_layout->setSpacing(0);
    // Without margins m_frame fills this widget, so positions of the surface inside m_frame can be
    // computed from this widget's own width() and height().
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frameVideo"));
    m_frame->setAttribute(Qt::WA_MouseTracking);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    m_layout->addWidget(m_frame);
    // Not put into a layout: the zoom and drag code sets its geometry directly. It stays hidden
    // until setImageSize() receives a valid size.
    m_surface = new DisplayWidget(m_frame);
    m_surface->setObjectName(QStringLiteral("widgetVideoDisplay"));
    m_surface->setGeometry(10, 10, 431, 159);
    m_surface->setAttribute(Qt::WA_MouseTracking);
    m_surface->hide();

    m_menu = new QMenu(this);
    m_actZoomIn = new QAction(this);
    m_actZoomOut = new QAction(this);
    m_actZoom100 = new QAction(this);
    m_actZoomFit = new QAction(this);
    m_actCenter = new QAction(this);
    for (QAction* a : menuActions())
        m_menu->addAction(a);
    retranslateUi();

    connect(m_surface, &DisplayWidget::signalReDraw, this, &VideoWidget::signalVideoRepaint);
    connect(m_surface, &DisplayWidget::signalDrag, this, &VideoWidget::onVideoDrag);
    connect(m_surface, &DisplayWidget::signalZoom, this, &VideoWidget::onVideoZoom);
    connect(m_surface, &DisplayWidget::signalMousePoint, this, &VideoWidget::signalMousePoint);
    connect(m_surface, &DisplayWidget::signalDisplayRectChanged, this, &VideoWidget::signalDisplayRectChanged);
    connect(m_surface, &DisplayWidget::signalMouseOutOfImage, this, &VideoWidget::signalMouseOutOfImage);
    // signalMousePressed has two overloads, so each connection has to name the one it means. This
    // one reports the click to the outside, the one without arguments saves the crop for dragging.
    connect(m_surface,
            QOverload<const QPoint&, const QPoint&, const QSize&, const Qt::MouseButton&>::of(
                &DisplayWidget::signalMousePressed),
            this, &VideoWidget::signalMousePressed);
    connect(m_surface, &DisplayWidget::signalMouseReleased, this, &VideoWidget::signalMouseReleased);
    connect(m_surface, QOverload<>::of(&DisplayWidget::signalMousePressed), this, &VideoWidget::mousePressed);
    connect(m_actZoomIn, &QAction::triggered, this, &VideoWidget::onVideoZoomIn);
    connect(m_actZoomOut, &QAction::triggered, this, &VideoWidget::onVideoZoomOut);
    connect(m_actZoom100, &QAction::triggered, this, &VideoWidget::onVideoZoom100);
    connect(m_actZoomFit, &QAction::triggered, this, &VideoWidget::onVideoZoomFit);
    connect(m_actCenter, &QAction::triggered, this, &VideoWidget::onVideoCenter);
}

// The menu is a child of this widget, but deleting it here is harmless: a deleted child removes
// itself from its parent.
VideoWidget::~VideoWidget() { delete m_menu; }

// The order of this list is the order of the menu entries.
QList<QAction*> VideoWidget::menuActions() const
{
    return {m_actZoomIn, m_actZoomOut, m_actZoom100, m_actZoomFit, m_actCenter};
}

void VideoWidget::retranslateUi()
{
    m_actZoomIn->setText(tr("Zoom In"));
    m_actZoomOut->setText(tr("Zoom Out"));
    m_actZoom100->setText(tr("Original Size"));
    m_actZoomFit->setText(tr("Fit Screen"));
    m_actCenter->setText(tr("Center"));
}

// State 4 disables all the entries. State 5 enables just the centre entry, because refreshState()
// sets the other four and leaves that one alone. Other values change nothing.
void VideoWidget::setMenuState(int state)
{
    if (state == 4) {
        for (QAction* a : menuActions())
            a->setEnabled(false);
    } else if (state == 5) {
        m_actCenter->setEnabled(true);
    }
}

void VideoWidget::setDragEnabled(bool enabled) { m_surface->setDragEnabled(enabled); }

// Also the guard for the divisions by image width and height in the zoom code.
bool VideoWidget::imageValid() const { return m_imageSize.width() >= 1 && m_imageSize.height() >= 1; }

QRect VideoWidget::wholeImage() const { return QRect(QPoint(0, 0), m_imageSize); }

// The largest size with the image's proportions that fits this widget, and the base to which
// m_zoom relates: 1920 x 1080 in 800 x 600 gives 800 x 450. Without an image the result is an
// invalid QSize, which relayout() and refreshState() test for.
QSize VideoWidget::fittedSize() const
{
    if (!imageValid())
        return QSize(-1, -1);
    return scaledInto(m_imageSize, size());
}

// Returns 1 for an image at least ten times as wide as high, 2 for the reverse and 0 otherwise.
// The integer division drops the fraction, so 999 x 100 gives 9 and counts as normal. The zoom
// steps treat the two axes separately for a result other than 0.
int VideoWidget::elongation() const
{
    if (!imageValid())
        return 0;
    if (m_imageSize.width() / m_imageSize.height() >= 10)
        return 1;
    if (m_imageSize.height() / m_imageSize.width() >= 10)
        return 2;
    return 0;
}

// Leaves the surface shown even if it was hidden before; zoomAbout() and relayout() check its
// visibility before they get here.
void VideoWidget::placeSurface(const QRect& geometry)
{
    m_surface->hide();
    m_surface->setGeometry(geometry);
    m_surface->show();
}

void VideoWidget::repaintSurface() { m_surface->update(); }

// Corrects the position of a surface without changing its size. An axis smaller than the widget is
// centred; a larger one may not leave a gap at either edge. In a widget 800 wide, a surface 1000
// wide at -300 would end at 700, so it moves to -200.
QRect VideoWidget::ruleA(QRect g) const
{
    const int W = width();
    const int H = height();
    if (g.width() < W)
        g.moveLeft((W - g.width()) / 2);
    else if (g.left() > 0)
        g.moveLeft(0);
    else if (g.left() + g.width() < W)
        g.moveLeft(W - g.width());
    if (g.height() < H)
        g.moveTop((H - g.height()) / 2);
    else if (g.top() > 0)
        g.moveTop(0);
    else if (g.top() + g.height() < H)
        g.moveTop(H - g.height());
    return g;
}

// Shifts a crop back into the image and keeps its size, so the crop must not be larger than the
// image. With an image 640 wide, a crop of 200 at 500 moves to 440.
QRect VideoWidget::ruleB(QRect r) const
{
    if (r.left() < 0)
        r.moveLeft(0);
    else if (r.right() >= m_imageSize.width())
        r.moveRight(m_imageSize.width() - 1);
    if (r.top() < 0)
        r.moveTop(0);
    else if (r.bottom() >= m_imageSize.height())
        r.moveBottom(m_imageSize.height() - 1);
    return r;
}

void VideoWidget::setImageSize(const QSize& size)
{
    if (size.width() < 1 || size.height() < 1) {
        m_imageSize = size;
        m_crop = QRect(QPoint(0, 0), QPoint(0, 0));
        if (!m_surface->isHidden()) {
            m_surface->hide();
            m_zoom = 1.0f;
        }
        return;
    }
    // Repeated calls with the same size, as in a running stream, keep the user's zoom and crop.
    if (size == m_imageSize)
        return;
    m_zoom = 1.0f;
    m_imageSize = size;
    m_crop = wholeImage();
    // Shown first, because zoomAbout() returns at once for a hidden surface.
    if (m_surface->isHidden())
        m_surface->show();
    // Direction 0 recomputes the layout without a zoom step. For elongated images it ends in
    // relayout(), which does not announce the crop, hence the signal below.
    zoomAbout(m_surface->geometry().center(), 0);
    emit signalDisplayRectChanged(m_crop);
}

// Shared by both zoom steps. It does not call refreshState(); the zoom handlers do so once
// zoomAbout() has returned.
void VideoWidget::backToFit()
{
    const QSize F = fittedSize();
    m_zoom = 1.0f;
    m_crop = wholeImage();
    m_surface->hide();
    m_surface->setGeometry((width() - F.width()) / 2, (height() - F.height()) / 2, F.width(), F.height());
    emit signalDisplayRectChanged(m_crop);
    m_surface->show();
    repaintSurface();
}

void VideoWidget::onVideoZoomFit()
{
    if (!imageValid())
        return;
    m_oneToOne = false;
    m_zoom = 1.0f;
    const QSize F = fittedSize();
    m_surface->hide();
    m_surface->setGeometry((width() - F.width()) / 2, (height() - F.height()) / 2, F.width(), F.height());
    m_crop = wholeImage();
    // Announced before the surface is shown again, so receivers know the crop by the time the
    // following paint asks for a render.
    emit signalDisplayRectChanged(m_crop);
    m_surface->show();
    refreshState();
}

void VideoWidget::onVideoZoom100()
{
    if (!imageValid())
        return;
    m_oneToOne = true;
    const QSize F = fittedSize();
    const int W = width();
    const int H = height();
    // The smallest size with the image's proportions that covers the whole widget. If the image is
    // at least that large, part of it is cropped, otherwise all of it is shown.
    QSizeF E = QSizeF(m_imageSize).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    if (E.width() <= m_imageSize.width()) {
        // Example: for an image of 2000 x 1000 in 800 x 600 the covering size is 1200 x 600. The
        // crop becomes the middle 1200 x 600 image pixels, the surface has the same size and sits
        // at -200, and m_zoom is 1200 / 800 = 1.5.
        const QSizeF r = QSizeF(m_imageSize).scaled(E, Qt::KeepAspectRatio);
        const double q = m_imageSize.width() / r.width();
        const int cw = std::max(1, int(m_imageSize.width() / q));
        const int ch = std::max(1, int(m_imageSize.height() / q));
        m_crop = ruleB(QRect((m_imageSize.width() - cw) / 2, (m_imageSize.height() - ch) / 2, cw, ch));
        m_surface->hide();
        m_surface->setGeometry(int((W - E.width()) * 0.5), int((H - E.height()) * 0.5), int(E.width()),
                               int(E.height()));
        m_surface->show();
        m_zoom = float(E.width() / F.width());
    } else {
        m_surface->hide();
        m_surface->setGeometry((W - m_imageSize.width()) / 2, (H - m_imageSize.height()) / 2, m_imageSize.width(),
                               m_imageSize.height());
        m_crop = wholeImage();
        // A small image gives a surface below the fitted size, yet m_zoom stays at 1 or above.
        // zoomInStep() recognises this case by comparing the sizes and goes to the fitted view
        // first.
        m_zoom = std::max(1.0f, float(m_imageSize.width()) / float(F.width()));
        m_surface->show();
    }
    emit signalDisplayRectChanged(m_crop);
    refreshState();
}

// Centres surface and crop without touching their sizes, so the zoom is unchanged.
void VideoWidget::onVideoCenter()
{
    if (!imageValid())
        return;
    QRect g = m_surface->geometry();
    g.moveTopLeft(QPoint((width() - g.width()) / 2, (height() - g.height()) / 2));
    placeSurface(g);
    const QPoint c = wholeImage().center();
    if (m_crop.center() != c) {
        m_crop.moveCenter(c);
        emit signalDisplayRectChanged(m_crop);
    }
}

void VideoWidget::onVideoZoomIn()
{
    m_oneToOne = false;
    zoomAbout(m_surface->geometry().center(), 1);
    // Some paths through the zoom steps return without the signal or without refreshState(), so
    // both are done here as well.
    emit signalDisplayRectChanged(m_crop);
    refreshState();
}

void VideoWidget::onVideoZoomOut()
{
    m_oneToOne = false;
    zoomAbout(m_surface->geometry().center(), -1);
    emit signalDisplayRectChanged(m_crop);
    refreshState();
}

void VideoWidget::onVideoZoom(int delta, QPoint pos)
{
    m_oneToOne = false;
    if (delta == 0)
        return;
    // The sign of delta decides, not its size: one wheel event is one zoom step.
    zoomAbout(pos, delta > 0 ? 1 : -1);
    emit signalDisplayRectChanged(m_crop);
    refreshState();
}

void VideoWidget::zoomAbout(const QPoint& anchor, int direction)
{
    if (m_surface->isHidden())
        return;
    m_oneToOne = false;
    const QSize S = m_surface->size();
    if (S.width() == 0 || S.height() == 0 || !imageValid())
        return;
    // The anchor converted to image pixels, counted from the crop's corner: 100 on a surface 500
    // wide with a crop of 1000 gives 200.
    const int ax = m_crop.width() * anchor.x() / S.width();
    const int ay = m_crop.height() * anchor.y() / S.height();
    if (direction == 0) {
        if (elongation() != 0) {
            relayout();
            return;
        }
        const QSize F = fittedSize();
        const QRect G = m_surface->geometry();
        // The zoom factor is kept and applied to the current fitted size; ruleA() then puts the
        // result back into a permitted position.
        const int nw = int(F.width() * m_zoom);
        const int nh = int(F.height() * m_zoom);
        QRect g(G.left(), G.top(), nw, nh);
        g = ruleA(g);
        placeSurface(g);
        repaintSurface();
        emit signalDisplayRectChanged(m_crop);
        refreshState();
        return;
    }
    if (direction > 0)
        zoomInStep(anchor, ax, ay);
    else
        zoomOutStep(anchor, ax, ay);
}

void VideoWidget::zoomInStep(const QPoint& P, int ax, int ay)
{
    const QSize I = m_imageSize;
    const QSize F = fittedSize();
    const QSize S = m_surface->size();
    const QRect G = m_surface->geometry();
    const int W = width();
    const int H = height();
    const int Rw = m_crop.width();
    const int Rh = m_crop.height();
    // A crop of one pixel cannot shrink any further.
    if (Rw == 1 && Rh == 1)
        return;
    // Only reachable from the original-size view of a small image; the first step inwards then
    // goes to the fitted view.
    if (S.width() < F.width()) {
        backToFit();
        return;
    }
    // More than 30 screen pixels for one image pixel is the limit. refreshState() also disables
    // the menu entry at this point, but the wheel does not pass through that entry.
    if (m_lastScale > 30.0f)
        return;
    const int elong = elongation();
    if (elong == 1) {
        int sw = S.width();
        int cw;
        // Once the surface spans the widget, the crop width is halved instead. Until then the
        // surface doubles and the crop keeps the full image width, so there is no horizontal shift
        // and ax is 0.
        if (S.width() == W) {
            cw = std::max(1, Rw / 2);
        } else {
            sw = std::min(2 * S.width(), W);
            cw = I.width();
            ax = 0;
        }
        const int ch = std::max(1, Rh / 2);
        placeSurface(QRect((W - sw) / 2, 0, sw, F.height()));
        m_zoom = float(sw) / float(F.width());
        // Moving by half the anchor distance keeps the anchor in place: pixel 1000 of a crop of
        // 5000 becomes pixel 500 of 2500, the same fraction.
        m_crop = ruleB(QRect(m_crop.left() + (ax - ax / 2), m_crop.top() + (ay - ay / 2), cw, ch));
        emit signalDisplayRectChanged(m_crop);
        refreshState();
        return;
    }
    // The same step with the axes exchanged: the height of the surface grows up to the widget,
    // after that the crop height is halved.
    if (elong == 2) {
        int sh = S.height();
        int ch;
        if (S.height() == H) {
            ch = std::max(1, Rh / 2);
        } else {
            sh = std::min(2 * S.height(), H);
            ch = I.height();
            ay = 0;
        }
        const int cw = std::max(1, Rw / 2);
        placeSurface(QRect(0, (H - sh) / 2, F.width(), sh));
        m_zoom = float(sh) / float(F.height());
        m_crop = ruleB(QRect(m_crop.left() + (ax - ax / 2), m_crop.top() + (ay - ay / 2), cw, ch));
        emit signalDisplayRectChanged(m_crop);
        refreshState();
        return;
    }

    // Surface step: grow by 40 pixels within four times the container and the cover size.
    const QSize K = I.scaled(size(), Qt::KeepAspectRatioByExpanding);
    int nw, nh;
    // The axis on which the fitted image leaves room grows by 40 and the other follows in
    // proportion: from 800 x 400 in a widget of 800 x 600 the next size is 880 x 440.
    if (F.width() > W || F.height() < H) {
        nh = S.height() + 40;
        nw = F.width() * nh / F.height();
    } else {
        nw = S.width() + 40;
        nh = F.height() * nw / F.width();
    }
    bool unchanged = false;
    if (nw >= 4 * W) {
        nw = S.width();
        nh = F.height() * S.width() / F.width();
    } else if (nh >= 4 * H) {
        nw = F.width() * S.height() / F.height();
        nh = S.height();
    } else {
        // At the covering size the surface stops growing, and the crop alone supplies the zoom
        // from here on.
        if (S == K)
            unchanged = true;
        else if (nw > K.width() || nh > K.height()) {
            nw = K.width();
            nh = K.height();
        }
    }
    if (unchanged) {
        nw = S.width();
        nh = S.height();
    } else {
        // The growth is split in the ratio of the anchor position, so the point under the mouse
        // stays put: 80 pixels more with the anchor at 200 of 800 move the left edge by 20.
        QRect g(G.left() - (nw - S.width()) * P.x() / S.width(), G.top() - (nh - S.height()) * P.y() / S.height(),
                nw, nh);
        g = ruleA(g);
        m_zoom = float(g.width()) / float(F.width());
        placeSurface(g);
    }

    // Crop step: the crop supplies what the surface step left of the 1.25 factor.
    const float k = unchanged ? 1.0f : float(nw) / float(S.width());
    // Growing from 800 to 880 gives k = 1.1, which leaves a factor of about 1.136 for the crop. A
    // crop of 2000 shrinks to about 1760, and the scale rises from 0.4 to 0.5, which is the full
    // 1.25.
    if (k < 1.25f) {
        const float f = 1.25f / k;
        const int cw = std::max(1, int(float(Rw) / f));
        // The height follows from the image's proportions rather than the old crop's, so rounding
        // errors do not add up. The 64-bit product avoids an overflow.
        const int ch = std::max(1, int(int64_t(I.height()) * int(float(Rw) / f) / I.width()));
        const int dx = int(float(ax) - float(ax) / f);
        const int dy = int(float(ay) - float(ay) / f);
        m_crop = ruleB(QRect(m_crop.left() + dx, m_crop.top() + dy, cw, ch));
        emit signalDisplayRectChanged(m_crop);
    }
    refreshState();
    repaintSurface();
    refreshState();
}

// Enlarges the crop by f around the anchor, the counterpart of the crop step in zoomInStep(). The
// anchor keeps its relative position because the corner moves back by the anchor distance times f
// - 1.
void VideoWidget::growCrop(float f, int ax, int ay)
{
    const QSize I = m_imageSize;
    const int Rw = m_crop.width();
    const int Rh = m_crop.height();
    int cw, ch, sx, sy;
    // Below 4 pixels a factor of 1.25 is lost in the truncation, as 3 * 1.25 = 3.75 becomes 3
    // again. The crop is doubled instead, which shifts the corner by the full anchor distance.
    if (Rw < 4) {
        cw = 2 * Rw;
        ch = std::max(1, int(int64_t(I.height()) * 2 * Rw / I.width()));
        sx = ax;
        sy = ay;
    } else if (Rh < 4) {
        ch = 2 * Rh;
        cw = std::max(1, int(int64_t(2) * Rh * I.width() / I.height()));
        sx = ax;
        sy = ay;
    } else {
        cw = int(float(Rw) * f);
        if (f == 1.25f)
            ch = std::max(1, int(float(cw) / (float(I.width()) / float(I.height()))));
        else
            ch = int(int64_t(I.height()) * cw / I.width());
        sx = int(float(ax) * f - float(ax));
        sy = int(float(ay) * f - float(ay));
    }
    QRect r;
    // As soon as one side reaches the image the whole image is taken. This also keeps the crop
    // within the size that ruleB() requires.
    if (cw >= I.width() || ch >= I.height())
        r = wholeImage();
    else
        r = QRect(m_crop.left() - sx, m_crop.top() - sy, cw, ch);
    m_crop = ruleB(r);
    emit signalDisplayRectChanged(m_crop);
}

void VideoWidget::zoomOutStep(const QPoint& P, int ax, int ay)
{
    const QSize I = m_imageSize;
    const QSize F = fittedSize();
    const QSize S = m_surface->size();
    const QRect G = m_surface->geometry();
    const int W = width();
    const int H = height();
    const int Rw = m_crop.width();
    const int Rh = m_crop.height();
    const int elong = elongation();
    if (elong == 1) {
        int sw = S.width();
        int cw = Rw;
        // The reverse order of zooming in: the crop grows to the full width first, and after that
        // the surface is halved down to the fitted width.
        if (Rw == I.width()) {
            sw = std::max(F.width(), S.width() / 2);
            ax = 0;
        } else {
            cw = std::min(I.width(), 2 * Rw);
        }
        const int ch = 2 * Rh > I.height() ? Rh : 2 * Rh;
        placeSurface(QRect((W - sw) / 2, 0, sw, F.height()));
        m_zoom = float(sw) / float(F.width());
        m_crop = ruleB(QRect(m_crop.left() - ax, m_crop.top() - ay, cw, ch));
        emit signalDisplayRectChanged(m_crop);
        refreshState();
        return;
    }
    // As above with the axes exchanged.
    if (elong == 2) {
        int sh = S.height();
        int ch = Rh;
        if (Rh == I.height()) {
            sh = std::max(F.height(), S.height() / 2);
            ay = 0;
        } else {
            ch = std::min(I.height(), 2 * Rh);
        }
        const int cw = 2 * Rw > I.width() ? Rw : 2 * Rw;
        placeSurface(QRect(0, (H - sh) / 2, F.width(), sh));
        m_zoom = float(sh) / float(F.height());
        m_crop = ruleB(QRect(m_crop.left() - ax, m_crop.top() - ay, cw, ch));
        emit signalDisplayRectChanged(m_crop);
        refreshState();
        return;
    }
    // The fitted view is the lower end of zooming out.
    if (S.width() <= F.width())
        return;
    // With the full width in view just the surface is left to shrink, by a fifth but at least 40
    // pixels and not below the fitted width: 1200 goes to 960, 150 would lose 40. The crop stays
    // as it is, and the calling handler refreshes the state.
    if (Rw == I.width()) {
        const int m = std::max(40, int(float(S.width()) * 0.2f));
        const int nw = std::max(F.width(), S.width() - m);
        const int nh = nw * F.height() / F.width();
        m_zoom = nw == F.width() ? 1.0f : float(nw) / float(F.width());
        QRect g(G.left() + P.x() * m / S.width(), G.top() - (nh - S.height()) * P.y() / S.height(), nw, nh);
        placeSurface(ruleA(g));
        return;
    }
    // The zoom at which the surface covers the widget on both axes. As long as the crop's own
    // magnification, one step further out, is still above it, growing the crop is enough. For 2000
    // x 1000 in 800 x 600 this value is 1.5; a crop of 1000 gives 2 / 1.25 = 1.6 and grows alone,
    // one of 1200 gives 1.33 and the surface shrinks as well.
    const float t = std::max(float(W) / float(F.width()), float(H) / float(F.height()));
    if (t < (float(I.width()) / float(Rw)) / 1.25f || t < (float(I.height()) / float(Rh)) / 1.25f) {
        growCrop(1.25f, ax, ay);
    } else {
        int nw, nh;
        if (F.width() > W || F.height() < H) {
            nw = S.width() - 40;
            nh = nw * F.height() / F.width();
        } else {
            nh = S.height() - 40;
            nw = nh * F.width() / F.height();
        }
        // Reaching the fitted size on either axis ends in the complete fitted view, with the crop
        // reset too.
        if (nw <= F.width() || nh <= F.height()) {
            backToFit();
            return;
        }
        QRect g(G.left() - (nw - S.width()) * P.x() / S.width(), G.top() - (nh - S.height()) * P.y() / S.height(),
                nw, nh);
        g = ruleA(g);
        m_zoom = float(g.width()) / float(F.width());
        placeSurface(g);
        // The crop makes up what the surface lacks of the 1.25: from 1200 to 1160 the step is
        // about 1.034, so growCrop() gets about 1.208.
        const float step = float(S.width()) / float(nw);
        if (step < 1.25f)
            growCrop(1.25f / step, ax, ay);
    }
    refreshState();
    repaintSurface();
    refreshState();
}

// Recomputes the surface for a new widget size. m_zoom relates to the fitted size, so the surface
// scales along with the widget, and the crop is not changed.
void VideoWidget::relayout()
{
    const QSize F = fittedSize();
    if (!F.isValid())
        return;
    const int W = width();
    const int H = height();
    // Original size survives a resize while the fitted image would be wider than the image itself.
    // Otherwise the view falls back to ordinary zooming with the current m_zoom.
    if (m_oneToOne) {
        if (F.width() > m_imageSize.width()) {
            m_surface->setGeometry((W - m_imageSize.width()) / 2, (H - m_imageSize.height()) / 2,
                                   m_imageSize.width(), m_imageSize.height());
            refreshState();
            return;
        }
        m_oneToOne = false;
    }
    // Layout of an invisible surface is put off; showEvent() catches up on it.
    if (!m_surface->isVisible()) {
        m_relayoutPending = true;
        return;
    }
    const QRect G = m_surface->geometry();
    QRect g;
    const int elong = elongation();
    if (elong == 1) {
        const int h = int(F.height() * m_zoom);
        g = QRect(0, int((H - F.height() * m_zoom) * 0.5f), F.width(), h);
    } else if (elong == 2) {
        const int w = int(F.width() * m_zoom);
        g = QRect(int((W - F.width() * m_zoom) * 0.5f), 0, w, F.height());
    } else {
        const int nw = int(F.width() * m_zoom);
        const int nh = int(F.height() * m_zoom);
        int left, top;
        if (nw <= W) {
            left = (W - nw) / 2;
        } else {
            // An overhanging surface keeps its relative offset: -100 at a width of 1000 becomes
            // -120 at 1200. The check that follows closes a gap at the right edge.
            left = G.left() < 0 && G.width() > 0 ? G.left() * nw / G.width() : 0;
            if (left + nw < W)
                left = W - nw;
        }
        if (nh <= H) {
            top = (H - nh) / 2;
        } else {
            top = G.top() < 0 && G.height() > 0 ? G.top() * nh / G.height() : 0;
            if (top + nh < H)
                top = H - nh;
        }
        g = QRect(left, top, nw, nh);
    }
    placeSurface(g);
    refreshState();
}

// Moves the surface first and pans the crop on an axis where the surface has no more overhang in
// the drag direction. Each axis is decided separately, so one drag can do both.
void VideoWidget::onVideoDrag(QPoint offset)
{
    QRect g = m_surface->geometry();
    const int W = width();
    const int H = height();
    bool doneX = false;
    bool doneY = false;
    if (offset.x() > 0 && g.left() < 0) {
        // Limited to the overhang: at -50 an offset of 80 moves the surface by 50. The offset is
        // reported through moveDragStart(), since signalDrag measures from the drag start and
        // would otherwise deliver the same distance again.
        g.translate(std::min(offset.x(), -g.left()), 0);
        m_surface->moveDragStart(QPoint(offset.x(), 0));
        doneX = true;
    } else if (offset.x() < 0 && g.left() + g.width() > W) {
        g.translate(std::max(offset.x(), W - (g.left() + g.width())), 0);
        m_surface->moveDragStart(QPoint(offset.x(), 0));
        doneX = true;
    } else if (offset.x() == 0) {
        doneX = true;
    }
    if (offset.y() > 0 && g.top() < 0) {
        g.translate(0, std::min(offset.y(), -g.top()));
        m_surface->moveDragStart(QPoint(0, offset.y()));
        doneY = true;
    } else if (offset.y() < 0 && g.top() + g.height() > H) {
        g.translate(0, std::max(offset.y(), H - (g.top() + g.height())));
        m_surface->moveDragStart(QPoint(0, offset.y()));
        doneY = true;
    } else if (offset.y() == 0) {
        doneY = true;
    }
    if ((!doneX || !doneY) && imageValid() && g.width() > 0) {
        // Image pixels per surface pixel. With a crop of 1000 on a surface of 500, dragging 30 to
        // the right moves the crop 60 to the left.
        const float f = float(m_crop.width()) / float(g.width());
        // Offsets used for panning are not reported to moveDragStart(), so they still count from
        // the drag start. They are therefore applied to the crop saved at the press; adding them
        // to m_crop would count the same distance repeatedly.
        QRect r = m_cropAtPress.isNull() ? m_crop : m_cropAtPress;
        if (!doneX)
            r.translate(-int(float(offset.x()) * f), 0);
        if (!doneY)
            r.translate(0, -int(float(offset.y()) * f));
        m_crop = ruleB(r);
        emit signalDisplayRectChanged(m_crop);
    }
    m_surface->setGeometry(g);
    repaintSurface();
}

void VideoWidget::mousePressed() { m_cropAtPress = m_crop; }

// Derives the menu entries, the drag permission and the percentage from surface, crop and
// m_oneToOne. Call it after changing one of these.
void VideoWidget::refreshState()
{
    const QSize F = fittedSize();
    if (!F.isValid())
        return;
    const QSize S = m_surface->size();
    // Dragging is permitted only when the surface exceeds the fitted size.
    const bool zoomedIn = S.width() > F.width() || S.height() > F.height();
    m_surface->setDragEnabled(zoomedIn);
    emit signalZoomedIn(zoomedIn);
    m_actZoomOut->setEnabled(zoomedIn);
    m_actZoomFit->setEnabled(!(S == F && m_crop == wholeImage()));
    m_actZoom100->setEnabled(!m_oneToOne);
    m_actZoomIn->setEnabled(!(m_crop.width() == 1 && m_crop.height() == 1));
    float percent = 0.0f;
    if (m_oneToOne) {
        percent = 100.0f;
    } else if (imageValid() && m_crop.width() > 0 && m_crop.height() > 0) {
        // The smaller of the two axis scales counts: a surface of 880 x 440 with a crop of 1760 x
        // 880 gives 0.5, shown as 50 percent. zoomInStep() reads the stored value for its limit;
        // in original-size mode it is not updated.
        m_lastScale = std::min(float(S.width()) / float(m_crop.width()), float(S.height()) / float(m_crop.height()));
        if (m_lastScale > 30.0f)
            m_actZoomIn->setEnabled(false);
        percent = m_lastScale * 100.0f;
    }
    emit zoomPercentChanged(percent);
}

void VideoWidget::enterEvent(QEvent* event)
{
    emit barFloat();
    emit showTriggerArea(false);
    QFrame::enterEvent(event);
}

void VideoWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Runs at each size change, also while hidden, where relayout() just notes that it is pending.
    relayout();
}

// exec() does not return until the menu is closed, and events continue to be handled meanwhile.
void VideoWidget::contextMenuEvent(QContextMenuEvent* event) { m_menu->exec(event->globalPos()); }

void VideoWidget::showEvent(QShowEvent* event)
{
    emit signalShowEvent();
    if (m_relayoutPending) {
        // Cleared before the call, because relayout() sets it again if the surface is still not
        // visible.
        m_relayoutPending = false;
        relayout();
    }
    QFrame::showEvent(event);
}

void VideoWidget::hideEvent(QHideEvent* event)
{
    emit signalHideEvent();
    QFrame::hideEvent(event);
}

// --------------------------------------------------------------- BigVideoWidget

BigVideoWidget::BigVideoWidget(CQtDisplayWndEx* owner, QWidget* parent) : QFrame(parent), m_owner(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_video = new VideoWidget(this);
    m_video->setObjectName(QStringLiteral("videoWidget"));
    // The stretch factor gives the video the space that the strip and the information bar leave
    // over.
    layout->addWidget(m_video, 1);
    m_triggerWidget = new QWidget(this);
    m_triggerWidget->setObjectName(QStringLiteral("TriggerWidget"));
    layout->addWidget(m_triggerWidget);
    m_triggerWidget->show();
    m_triggerWidget->hide();
    m_widgetInfo = new QWidget(this);
    m_widgetInfo->setObjectName(QStringLiteral("WidgetInfo"));
    layout->addWidget(m_widgetInfo);
    m_widgetInfo->hide();
    auto* info = new QHBoxLayout(m_widgetInfo);
    info->setContentsMargins(5, 0, 0, 0);
    info->setSpacing(3);
    m_recordingLabel = new QLabel(m_widgetInfo);
    // The relative path depends on the working directory of the process. The movie has no parent,
    // so the destructor has to delete it.
    m_movie = new QMovie(QStringLiteral("./Skins/Default/Parts_Icon_Recording.gif"));
    m_recordingLabel->setMovie(m_movie);
    m_movie->start();
    m_recordingLabel->hide();
    info->addWidget(m_recordingLabel);
    m_streamLabel = new QLabel(m_widgetInfo);
    m_streamLabel->setObjectName(QStringLiteral("LabelStreamInfo"));
    info->addWidget(m_streamLabel);
    // The expanding spacer keeps the labels at the left edge.
    info->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    connect(m_video, &VideoWidget::showTriggerArea, this, &BigVideoWidget::showTriggerArea);
}

BigVideoWidget::~BigVideoWidget()
{
    // The labels go before m_widgetInfo, their parent, which would otherwise delete them first and
    // leave these pointers dangling. m_owner is not owned and is left alone.
    delete m_recordingLabel;
    delete m_movie;
    delete m_video;
    delete m_triggerWidget;
    delete m_streamLabel;
    delete m_widgetInfo;
}

// Does not show or hide the strip itself: it records the state in m_bFloat, and unpolish followed
// by polish makes the style set up the strip anew.
void BigVideoWidget::showTriggerArea(bool bShow)
{
    m_bFloat = !bShow;
    style()->unpolish(m_triggerWidget);
    style()->polish(m_triggerWidget);
    update();
}
