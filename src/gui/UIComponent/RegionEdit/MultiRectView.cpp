#include "UIComponent/RegionEdit/MultiRectView.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"
#include "UIComponent/RegionEdit/GridDialogs.h"
#include "UIComponent/RegionEdit/RegionPaint.h"
#include "UIComponent/RegionEdit/RegionRect.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace {
const int kZoneBand = 10;  // widget pixels around an edge that resize
const int kMinSide = 20;   // shortest side of a region, widget pixels
const int kGridToolsWidth = 180;
const int kGridToolsHeight = 40;

// The picture at `size`, ready to be drawn without scaling.
QImage scaledCopy(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}
// The enabled records of a model in key order, labelled.
template <class Model, class Label>
QList<CMultiRectViewBase::SShownRect> enabledRects(const Model* model, Label label)
{
    QList<CMultiRectViewBase::SShownRect> list;
    if (!model)
        return list;
    const auto records = model->regions();
    for (auto it = records.constBegin(); it != records.constEnd(); ++it)
        if (it->isEnable())
            list.append({it.key(), it->rect(), label(it.value())});
    return list;
}

template <class Model> bool rectOf(const Model* model, const QString& name, QRectF& out)
{
    if (!model)
        return false;
    const auto records = model->regions();
    auto it = records.constFind(name);
    if (it == records.constEnd())
        return false;
    out = it->rect();
    return true;
}
} // namespace

CMultiRectViewBase::CMultiRectViewBase(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CMultiRectViewBase::~CMultiRectViewBase() = default;

void CMultiRectViewBase::setImage(const QImage& image)
{
    // The picture at the size of the current area is made here, on the caller's
    // thread, so that the GUI thread only draws it.
    QSize target;
    {
        QMutexLocker lock(&m_imageMutex);
        if (m_image.size() == image.size())
            target = m_scaled.size();
    }
    QImage scaled = target.isEmpty() ? QImage() : scaledCopy(image, target);
    {
        QMutexLocker lock(&m_imageMutex);
        m_image = image;
        m_scaled = scaled;
    }
    if (QThread::currentThread() == thread())
        onImageChanged();
    else
        QMetaObject::invokeMethod(this, "onImageChanged", Qt::QueuedConnection);
}

QImage CMultiRectViewBase::image() const
{
    QMutexLocker lock(&m_imageMutex);
    return m_image;
}

void CMultiRectViewBase::onImageChanged()
{
    updateImageArea();
    update();
}

void CMultiRectViewBase::updateImageArea()
{
    QMutexLocker lock(&m_imageMutex);
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    m_imageArea = QRectF((width() - fitted.width()) * 0.5, (height() - fitted.height()) * 0.5, fitted.width(),
                         fitted.height());
    const QSize target = fitted.toSize();
    if (m_image.isNull())
        m_scaled = QImage();
    else if (m_scaled.size() != target)
        m_scaled = scaledCopy(m_image, target);
}

void CMultiRectViewBase::setCurrentRegion(const QString& selectorName)
{
    m_selectedName = selectorName;
    update();
}

QRectF CMultiRectViewBase::displayToWidget(const QRectF& r) const
{
    double imageWidth;
    {
        QMutexLocker lock(&m_imageMutex);
        imageWidth = m_image.width();
    }
    if (m_imageArea.width() <= 0 || imageWidth <= 0)
        return QRectF();
    const double k = imageWidth / m_imageArea.width();
    return QRectF(r.x() / k + m_imageArea.x(), r.y() / k + m_imageArea.y(), (r.x() + r.width()) / k - r.x() / k,
                  (r.y() + r.height()) / k - r.y() / k);
}

QRectF CMultiRectViewBase::widgetToDisplay(const QRectF& r) const
{
    double imageWidth;
    {
        QMutexLocker lock(&m_imageMutex);
        imageWidth = m_image.width();
    }
    if (m_imageArea.width() <= 0 || imageWidth <= 0)
        return QRectF();
    const double k = imageWidth / m_imageArea.width();
    const double x0 = r.x() - m_imageArea.x(), y0 = r.y() - m_imageArea.y();
    const double left = std::floor(x0 * k), right = std::floor((x0 + r.width()) * k);
    const double top = std::floor(y0 * k), bottom = std::floor((y0 + r.height()) * k);
    return QRectF(left, top, right - left, bottom - top);
}

int CMultiRectViewBase::hitTest(const QPointF& p, const QRectF& r)
{
    const double x = p.x(), y = p.y();
    const double left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    auto near = [](double a, double b) { return std::abs(a - b) <= kZoneBand; };
    int zone = 0;
    if (near(x, left) && near(y, top))
        zone = 1;
    else if (near(x, right) && near(y, bottom))
        zone = 2;
    else if (near(x, right) && near(y, top))
        zone = 3;
    else if (near(x, left) && near(y, bottom))
        zone = 4;
    else if (near(x, left) && top <= y && y <= bottom)
        zone = 5;
    else if (near(x, right) && top <= y && y <= bottom)
        zone = 6;
    else if (near(y, top) && left <= x && x <= right)
        zone = 7;
    else if (near(y, bottom) && left <= x && x <= right)
        zone = 8;
    static const Qt::CursorShape kCursors[] = {Qt::ArrowCursor,    Qt::SizeFDiagCursor, Qt::SizeFDiagCursor,
                                               Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                               Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeVerCursor};
    setCursor(kCursors[zone]);
    if (zone)
        m_resizeZone = zone;
    return zone;
}

bool CMultiRectViewBase::resizeByZone(QRectF& r, int zone, int x, int y)
{
    const double left = r.left(), top = r.top(), right = r.x() + r.width(), bottom = r.y() + r.height();
    switch (zone) {
    case 1:
        if (bottom - y < kMinSide || right - x < kMinSide) return false;
        r.setLeft(x), r.setTop(y);
        break;
    case 2:
        if (y - top < kMinSide || x - left < kMinSide) return false;
        r.setRight(x), r.setBottom(y);
        break;
    case 3:
        if (bottom - y < kMinSide || x - left < kMinSide) return false;
        r.setRight(x), r.setTop(y);
        break;
    case 4:
        if (y - top < kMinSide || right - x < kMinSide) return false;
        r.setLeft(x), r.setBottom(y);
        break;
    case 5:
        if (right - x < kMinSide) return false;
        r.setLeft(x);
        break;
    case 6:
        if (x - left < kMinSide) return false;
        r.setRight(x);
        break;
    case 7:
        if (bottom - y < kMinSide) return false;
        r.setTop(y);
        break;
    case 8:
        if (y - top < kMinSide) return false;
        r.setBottom(y);
        break;
    default:
        return false;
    }
    return true;
}

QPoint CMultiRectViewBase::clampToPicture(const QPoint& p) const
{
    const QRectF& a = m_imageArea;
    int x = p.x(), y = p.y();
    if (p.x() < std::ceil(a.x()))
        x = int(std::ceil(a.x()));
    if (p.y() < std::ceil(a.y()))
        y = int(std::ceil(a.y()));
    if (p.x() > std::floor(a.x() + a.width()))
        x = int(std::floor(a.x() + a.width() - 1));
    if (p.y() > std::floor(a.y() + a.height()))
        y = int(std::floor(a.y() + a.height() - 1));
    return QPoint(x, y);
}

QRectF CMultiRectViewBase::keepInside(QRectF r) const
{
    const QRectF& a = m_imageArea;
    if (r.x() < a.x())
        r.moveLeft(a.x());
    if (r.y() < a.y())
        r.moveTop(a.y());
    if (r.x() > a.x() + a.width() - r.width())
        r.moveLeft(a.x() + a.width() - r.width() - 1);
    if (r.y() > a.y() + a.height() - r.height())
        r.moveTop(a.y() + a.height() - r.height() - 1);
    return r;
}

QString CMultiRectViewBase::regionAt(const QPointF& point) const
{
    for (const SShownRect& shown : shownRects())
        if (displayToWidget(shown.rect).contains(point))
            return shown.name;
    return QString();
}

QStringList CMultiRectViewBase::labels() const
{
    QStringList texts;
    for (const SShownRect& shown : shownRects())
        texts << shown.label;
    return texts;
}

bool CMultiRectViewBase::pictureContains(const QPointF& p) const
{
    const QRectF& a = m_imageArea;
    return p.x() >= a.x() && p.y() >= a.y() && p.x() <= a.x() + a.width() && p.y() <= a.y() + a.height();
}

void CMultiRectViewBase::mousePressEvent(QMouseEvent* event)
{
    if (!inputEnabled())
        return;
    m_selectedName.clear();
    const QPoint pos = event->pos();
    if (!pictureContains(pos))
        return;
    m_pressed = true;
    m_moved = false;
    if (m_overEdge && !m_gridMode) {
        m_selectedName = m_hoverName;
        return;
    }
    const QString hit = regionAt(pos);
    if (!hit.isEmpty())
        m_selectedName = hit;
    if (!hit.isEmpty() && !m_gridMode) {
        QRectF rect;
        recordRect(hit, rect);
        m_movingRegion = true;
        m_moveStartRect = displayToWidget(rect);
        m_pressX = pos.x();
        m_pressY = pos.y();
        return;
    }
    if (m_gridMode) {
        if (m_gridRect.adjusted(-kZoneBand, -kZoneBand, kZoneBand, kZoneBand).contains(pos)) {
            m_movingRegion = true;
            m_pressX = pos.x();
            m_pressY = pos.y();
        } else {
            m_drawingNew = true;
        }
        return;
    }
    m_newRect = QRectF(pos, QSizeF(0, 0));
    m_drawingNew = true;
}

void CMultiRectViewBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!inputEnabled())
        return;
    const QPoint pos = event->pos();
    m_moved = true;
    if (m_pressed) {
        if (m_movingRegion && !m_overEdge && !m_gridMode && !m_selectedName.isEmpty()) {
            QRectF rect;
            if (recordRect(m_selectedName, rect)) {
                QRectF shown = displayToWidget(rect);
                shown.moveTopLeft(QPointF(pos.x() - m_pressX + m_moveStartRect.x(),
                                          pos.y() - m_pressY + m_moveStartRect.y()));
                setRecordRect(m_selectedName, widgetToDisplay(keepInside(shown)));
                update();
            }
            return;
        }
        if (m_movingRegion && !m_overEdge && m_gridMode) {
            m_gridRect = keepInside(m_gridRect.translated(pos.x() - m_pressX, pos.y() - m_pressY));
            m_pressX = pos.x();
            m_pressY = pos.y();
            update();
            return;
        }
        if (m_overEdge) {
            const QPoint c = clampToPicture(pos);
            if (m_gridMode) {
                if (resizeByZone(m_gridRect, m_resizeZone, c.x(), c.y()))
                    update();
            } else {
                QRectF rect;
                if (recordRect(m_selectedName, rect)) {
                    QRectF shown = displayToWidget(rect);
                    if (resizeByZone(shown, m_resizeZone, c.x(), c.y())) {
                        setRecordRect(m_selectedName, widgetToDisplay(shown));
                        update();
                    }
                }
            }
            return;
        }
    } else {
        m_overEdge = false;
        if (m_gridMode) {
            if (hitTest(pos, m_gridRect))
                m_overEdge = true;
        } else {
            for (const SShownRect& shown : shownRects()) {
                if (hitTest(pos, displayToWidget(shown.rect))) {
                    m_hoverName = shown.name;
                    m_overEdge = true;
                    break;
                }
            }
        }
    }
    if (m_drawingNew && !m_gridMode) {
        const QPoint c = clampToPicture(pos);
        m_newRect.setWidth(c.x() - m_newRect.x());
        m_newRect.setHeight(c.y() - m_newRect.y());
    }
    if (m_drawingNew)
        update();
}

void CMultiRectViewBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (!inputEnabled())
        return;
    const QPoint pos = event->pos();
    if (m_movingRegion && m_moved) {
        if (!m_gridMode && !m_selectedName.isEmpty()) {
            emit moveRect(m_selectedName);
            m_moveStartRect = QRectF();
            m_pressed = m_movingRegion = m_overEdge = false;
            setCursor(Qt::ArrowCursor);
            return;
        }
        if (m_gridMode) {
            m_pressed = m_movingRegion = m_overEdge = false;
            setCursor(Qt::ArrowCursor);
            return;
        }
    }
    if (m_overEdge && m_moved) {
        if (!m_gridMode && !m_selectedName.isEmpty())
            emit resizeRect(m_selectedName);
        m_pressed = m_moved = m_movingRegion = m_overEdge = false;
        return;
    }
    if (m_pressed && !m_moved) {
        const QString hit = regionAt(pos);
        if (!hit.isEmpty()) {
            m_selectedName = hit;
            m_pressed = false;
            m_movingRegion = false;
            m_drawingNew = false;
            m_newRect = QRectF();
            emit selectRect(m_selectedName);
            update();
            setCursor(Qt::ArrowCursor);
            return;
        }
    }
    if (m_drawingNew && !m_gridMode) {
        const QPoint c = clampToPicture(pos);
        m_newRect.setWidth(c.x() - m_newRect.x());
        m_newRect.setHeight(c.y() - m_newRect.y());
        m_drawingNew = false;
        const QRectF drawn = m_newRect.normalized();
        m_newRect = QRectF();
        if (drawn.width() >= kMinSide && drawn.height() >= kMinSide) {
            const QRectF display = widgetToDisplay(drawn);
            if (!display.isEmpty())
                m_selectedName = emit addNewRect(display);
        }
        update();
    }
    m_drawingNew = false;
    m_movingRegion = false;
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
}

void CMultiRectViewBase::keyReleaseEvent(QKeyEvent* event)
{
    if (!inputEnabled())
        return;
    if (event->key() == Qt::Key_Delete && !m_selectedName.isEmpty()) {
        disableRecord(m_selectedName);
        emit delRect(m_selectedName);
        update();
    }
    QWidget::keyReleaseEvent(event);
}

int CMultiRectViewBase::penWidth() const { return CConfiguration::instance()->roiLineWidth; }

void CMultiRectViewBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 23, 23, 255));
    {
        QMutexLocker lock(&m_imageMutex);
        if (!m_image.isNull()) {
            if (!m_scaled.isNull() && m_scaled.size() == m_imageArea.size().toSize())
                painter.drawImage(m_imageArea.topLeft(), m_scaled);
            else
                painter.drawImage(m_imageArea, m_image, QRectF(m_image.rect()));
        }
    }
    if (!hasModel())
        return;
    // Regions are drawn within the picture: a region larger than it shows its edges at the picture's.
    painter.setClipRect(m_imageArea);
    const int width = qMax(1, penWidth());
    auto drawRegion = [&](const SShownRect& shown, const QColor& colour) {
        const QRectF drawn = tavrin::drawRegionFrame(painter, displayToWidget(shown.rect), m_imageArea, colour, width);
        tavrin::drawRegionLabel(painter, drawn, m_imageArea, shown.label, colour, width);
    };
    bool selectedShown = false;
    SShownRect selected;
    for (const SShownRect& shown : shownRects()) {
        if (shown.name == m_selectedName) {
            selected = shown;
            selectedShown = true;
            continue;
        }
        drawRegion(shown, Qt::green);
    }
    if (selectedShown)
        drawRegion(selected, Qt::red);
    if (!m_newRect.isNull())
        tavrin::drawRegionFrame(painter, m_newRect, m_imageArea, Qt::red, width);
    painter.setPen(QPen(Qt::red, width, Qt::SolidLine));
    paintGrid(painter);
}

void CMultiRectViewBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateImageArea();
}

// ---------------------------------------------------------------------------

CMultiROIDrawableImageView::CMultiROIDrawableImageView(QWidget* parent) : CMultiRectViewBase(parent)
{
    m_gridSaveDialog = new CGridSaveDlg(this);
    connect(m_gridSaveDialog, &CGridSaveDlg::sigGridSave, this, &CMultiROIDrawableImageView::onSigGridSave);
    connect(m_gridSaveDialog, &CGridSaveDlg::sigGridMax, this, &CMultiROIDrawableImageView::onSigGridMax);
    connect(m_gridSaveDialog, &CGridSaveDlg::sigGridClose, this, &CMultiROIDrawableImageView::onSigGridClose);
}

CMultiROIDrawableImageView::~CMultiROIDrawableImageView() = default;

bool CMultiROIDrawableImageView::inputEnabled() const { return m_regionManager && m_regionManager->isMatchEnable(); }

QList<CMultiRectViewBase::SShownRect> CMultiROIDrawableImageView::shownRects() const
{
    return enabledRects(m_regionManager, [](const CRegionRect& r) {
        return QStringLiteral("%1:%2").arg(r.index()).arg(r.userName());
    });
}

bool CMultiROIDrawableImageView::recordRect(const QString& name, QRectF& out) const
{
    return rectOf(m_regionManager, name, out);
}

void CMultiROIDrawableImageView::setRecordRect(const QString& name, const QRectF& rect)
{
    if (CRegionRect* record = m_regionManager ? m_regionManager->region(name) : nullptr)
        record->setRect(rect);
}

void CMultiROIDrawableImageView::disableRecord(const QString& name)
{
    if (m_regionManager)
        m_regionManager->disableRegion(name);
}

void CMultiROIDrawableImageView::setGridSize(int rows, int columns)
{
    m_gridRows = qMax(0, rows);
    m_gridColumns = qMax(0, columns);
}

void CMultiROIDrawableImageView::setGridMode(bool on)
{
    m_gridMode = on;
    m_gridRect = QRectF(m_imageArea.x(), m_imageArea.y(), m_imageArea.width() - 2, m_imageArea.height() - 2);
    placeGridTools();
    m_selectedName.clear();
    m_hoverName.clear();
    update();
}

void CMultiROIDrawableImageView::placeGridTools()
{
    const double right = m_gridRect.x() + m_gridRect.width(), bottom = m_gridRect.y() + m_gridRect.height();
    int x = int(right - (kGridToolsWidth + 2)), y = int(bottom - (kGridToolsHeight + 2));
    if (m_imageArea.x() > right - (kGridToolsWidth + 2))
        x = int(m_imageArea.x() + 2);
    if (m_imageArea.y() > bottom - (kGridToolsHeight + 2))
        y = int(m_imageArea.y() + 2);
    if (m_gridSaveDialog->pos() != QPoint(x, y))
        m_gridSaveDialog->move(x, y);
    if (!m_gridSaveDialog->isVisible())
        m_gridSaveDialog->show();
}

void CMultiROIDrawableImageView::paintGrid(QPainter& painter)
{
    if (!m_gridMode)
        return;
    if (m_gridRows > 0 && m_gridColumns > 0) {
        const double cw = m_gridRect.width() / m_gridColumns, ch = m_gridRect.height() / m_gridRows;
        for (int i = 0; i < m_gridRows; ++i)
            for (int j = 0; j < m_gridColumns; ++j)
                painter.drawRect(QRectF(m_gridRect.x() + j * cw, m_gridRect.y() + i * ch, cw, ch));
    }
    placeGridTools();
}

void CMultiROIDrawableImageView::onSigGridMax()
{
    m_gridRect = QRectF(m_imageArea.x(), m_imageArea.y(), m_imageArea.width() - 2, m_imageArea.height() - 2);
    update();
}

void CMultiROIDrawableImageView::onSigGridClose()
{
    m_gridMode = false;
    m_gridRect = QRectF();
    update();
}

void CMultiROIDrawableImageView::onSigGridSave()
{
    if (!m_gridMode)
        return;
    QList<QRectF> cells;
    if (m_gridRows > 0 && m_gridColumns > 0) {
        const double cw = m_gridRect.width() / m_gridColumns, ch = m_gridRect.height() / m_gridRows;
        for (int i = 0; i < m_gridRows; ++i)
            for (int j = 0; j < m_gridColumns; ++j)
                cells.append(widgetToDisplay(QRectF(m_gridRect.x() + j * cw, m_gridRect.y() + i * ch, cw, ch)));
    }
    emit addNewRects(cells);
    m_gridMode = false;
    m_gridRect = QRectF();
    update();
}

void CMultiROIDrawableImageView::closeEvent(QCloseEvent* event)
{
    m_gridSaveDialog->close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------

CMultiCodeAutoTuneROIDrawableImageView::CMultiCodeAutoTuneROIDrawableImageView(QWidget* parent)
    : CMultiRectViewBase(parent)
{
}

QList<CMultiRectViewBase::SShownRect> CMultiCodeAutoTuneROIDrawableImageView::shownRects() const
{
    return enabledRects(m_roiManager, [](const CAutoTuneRoiRect& r) { return QString::number(r.index()); });
}

bool CMultiCodeAutoTuneROIDrawableImageView::recordRect(const QString& name, QRectF& out) const
{
    return rectOf(m_roiManager, name, out);
}

void CMultiCodeAutoTuneROIDrawableImageView::setRecordRect(const QString& name, const QRectF& rect)
{
    if (CAutoTuneRoiRect* record = m_roiManager ? m_roiManager->roi(name) : nullptr)
        record->setRect(rect);
}

void CMultiCodeAutoTuneROIDrawableImageView::disableRecord(const QString& name)
{
    if (m_roiManager)
        m_roiManager->disableRoi(name);
}

void CMultiCodeAutoTuneROIDrawableImageView::restoreAll()
{
    if (!m_roiManager)
        return;
    QSize size;
    {
        QMutexLocker lock(&m_imageMutex);
        size = m_image.size();
    }
    m_roiManager->restoreAll(QRectF(0, 0, size.width(), size.height()));
    const auto rois = m_roiManager->regions();
    for (auto it = rois.constBegin(); it != rois.constEnd(); ++it)
        emit delRect(it.key());
    update();
}
