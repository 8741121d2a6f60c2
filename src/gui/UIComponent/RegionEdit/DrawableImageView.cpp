#include "UIComponent/RegionEdit/DrawableImageView.h"

#include "UIComponent/RegionEdit/RegionPaint.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
const double kCloseDistance = 10; // widget pixels from the first vertex that close a polygon
}

CDrawableImageView::CDrawableImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_MouseTracking); }

CDrawableImageView::~CDrawableImageView() = default;

QRectF CDrawableImageView::fittedArea() const
{
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF((width() - fitted.width()) * 0.5, (height() - fitted.height()) * 0.5, fitted.width(),
                  fitted.height());
}

double CDrawableImageView::scale() const
{
    if (!(m_imageArea.width() > 0) || m_image.width() <= 0)
        return 0;
    return m_image.width() / m_imageArea.width();
}

void CDrawableImageView::setImage(const QImage& image)
{
    m_image = image;
    m_imageArea = fittedArea();
    update();
}

void CDrawableImageView::clearShape()
{
    switch (m_drawMode) {
    case 1: m_shapeRect = QRectF(0, 0, 0, 0); break;
    case 2: m_polygon.clear(); break;
    case 3: m_rectList.clear(); break;
    default: return;
    }
    update();
}

void CDrawableImageView::maximizeShape()
{
    const QRectF& a = m_imageArea;
    switch (m_drawMode) {
    case 1: m_shapeRect = QRectF(a.x(), a.y(), a.width() - 1, a.height() - 1); break;
    case 2: m_polygon = QPolygonF({a.topLeft(), a.topRight(), a.bottomRight(), a.bottomLeft(), a.topLeft()}); break;
    case 3: m_rectList = {a}; break;
    default: return;
    }
    update();
}

QRectF CDrawableImageView::getImageRect() const
{
    const double k = scale();
    // Nothing drawn (or a drawing wholly outside the picture) converts to nothing.
    if (k <= 0 || m_shapeRect.isNull())
        return QRectF(0, 0, 0, 0);
    const QRectF& r = m_shapeRect;
    const double x0 = r.x() - m_imageArea.x(), y0 = r.y() - m_imageArea.y();
    const double left = x0 * k, top = y0 * k;
    const double right = (x0 + r.width() + 1) * k, bottom = (y0 + r.height() + 1) * k;
    return QRectF(left, top, right - left, bottom - top);
}

void CDrawableImageView::setImageRects(const QList<QRectF>& rects)
{
    m_rectList.clear();
    const double k = scale();
    if (k <= 0)
        return;
    for (const QRectF& r : rects) {
        // The widget pixel that getImageRect adds on the right and bottom is taken back here.
        const QRectF shown(r.x() / k + m_imageArea.x(), r.y() / k + m_imageArea.y(), r.width() / k - 1,
                           r.height() / k - 1);
        m_rectList.append(shown);
        if (m_drawMode == 1)
            m_shapeRect = shown;
    }
}

void CDrawableImageView::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->pos();
    if (m_drawMode == 1) {
        m_shapeRect.setTopLeft(p);
        m_drawing = true;
    } else if (m_drawMode == 3) {
        m_rectList.append(QRectF(p, QSizeF(0, 0)));
        m_drawing = true;
    }
}

void CDrawableImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->pos();
    if (m_drawMode == 1 && m_drawing) {
        m_shapeRect.setWidth(p.x() - m_shapeRect.x());
        m_shapeRect.setHeight(p.y() - m_shapeRect.y());
        update();
    } else if (m_drawMode == 2 && m_drawing && m_imageArea.contains(p) && !m_polygon.isEmpty()) {
        m_polygon.last() = p;
        update();
    } else if (m_drawMode == 3 && m_drawing && !m_rectList.isEmpty()) {
        QRectF& last = m_rectList.last();
        last.setWidth(p.x() - last.x());
        last.setHeight(p.y() - last.y());
        update();
    }
}

void CDrawableImageView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->pos();
    const QRectF& a = m_imageArea;
    if (m_drawMode == 1) {
        m_shapeRect.setWidth(p.x() - m_shapeRect.x());
        m_shapeRect.setHeight(p.y() - m_shapeRect.y());
        m_shapeRect = m_shapeRect & QRectF(a.x(), a.y(), a.width() - 1, a.height() - 1);
        if (m_shapeRect.isEmpty())
            m_shapeRect = QRectF(0, 0, 0, 0);
        m_drawing = false;
        update();
    } else if (m_drawMode == 2) {
        if (!a.contains(p))
            return;
        if (!m_drawing) {
            m_drawing = true;
            m_polygon.clear();
            m_polygon << p << p;
        } else {
            const QPointF first = m_polygon.first();
            if (std::abs(first.x() - p.x()) <= kCloseDistance && std::abs(first.y() - p.y()) <= kCloseDistance) {
                m_polygon.last() = first;
                m_drawing = false;
            } else {
                m_polygon.last() = p;
                m_polygon << p;
            }
        }
        update();
    } else if (m_drawMode == 3) {
        if (!m_drawing)
            return;
        m_drawing = false;
        if (m_rectList.isEmpty())
            return;
        QRectF& last = m_rectList.last();
        last.setWidth(p.x() - last.x());
        last.setHeight(p.y() - last.y());
        last = last & a;
        if (!(last.width() > 0) || !(last.height() > 0))
            m_rectList.removeLast();
        update();
    }
}

void CDrawableImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRectF old = m_imageArea;
    m_imageArea = fittedArea();
    const QRectF& now = m_imageArea;
    if (m_drawMode == 0 || !(now.width() > 0) || !(now.height() > 0) || !(old.width() > 0) || !(old.height() > 0))
        return;
    auto map = [&](const QPointF& p) {
        return QPointF(now.width() / old.width() * (p.x() - old.x()) + now.x(),
                       now.height() / old.height() * (p.y() - old.y()) + now.y());
    };
    auto mapRect = [&](const QRectF& r) { return QRectF(map(r.topLeft()), map(r.bottomRight())); };
    if (m_drawMode == 1 && !m_shapeRect.isNull()) {
        // Mapped with the widget pixel that getImageRect adds, so the rectangle
        // still converts to the same picture pixels.
        const QRectF moved = mapRect(m_shapeRect.adjusted(0, 0, 1, 1));
        m_shapeRect = moved.adjusted(0, 0, -1, -1);
    }
    else if (m_drawMode == 2)
        for (QPointF& p : m_polygon)
            p = map(p);
    else if (m_drawMode == 3)
        for (QRectF& r : m_rectList)
            r = mapRect(r);
}

void CDrawableImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 23, 23, 255));
    if (!m_image.isNull())
        painter.drawImage(m_imageArea, m_image, QRectF(m_image.rect()));
    // Shapes are drawn within the picture: one larger than it shows its edges at the picture's.
    painter.setClipRect(m_imageArea);
    switch (m_drawMode) {
    case 1:
        if (!m_shapeRect.isNull())
            tavrin::drawRegionFrame(painter, m_shapeRect, m_imageArea, Qt::green, 1);
        break;
    case 2: {
        painter.setPen(QPen(Qt::green, 1, Qt::SolidLine));
        painter.drawPolyline(m_polygon);
        painter.setPen(QPen(m_drawing ? Qt::red : Qt::green, 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPoints(m_polygon);
        break;
    }
    case 3:
        for (const QRectF& r : m_rectList)
            tavrin::drawRegionFrame(painter, r, m_imageArea, Qt::green, 1);
        break;
    default:
        break;
    }
}
