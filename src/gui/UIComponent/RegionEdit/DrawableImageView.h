// A picture fitted to the widget on a dark background, with one shape drawn over
// it by the mouse: mode 0 none (plain picture view), 1 one rectangle, 2 a polygon,
// 3 a list of rectangles.
#pragma once

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QVector>
#include <QWidget>

class CDrawableImageView : public QWidget {
public:
    explicit CDrawableImageView(QWidget* parent = nullptr);
    ~CDrawableImageView() override;

    void setImage(const QImage& image);
    void clearShape();
    void setDrawMode(int mode) { m_drawMode = mode; }
    int drawMode() const { return m_drawMode; }
    void maximizeShape();
    // The mode-1 rectangle in picture pixels; (0, 0, 0, 0) for no rectangle or no picture area.
    QRectF getImageRect() const;
    // Rectangles in picture pixels; the exact inverse of getImageRect. No repaint.
    void setImageRects(const QList<QRectF>& rects);

    QRectF shapeRect() const { return m_shapeRect; }
    QPolygonF polygon() const { return m_polygon; }
    QVector<QRectF> rectList() const { return m_rectList; }
    QRectF imageArea() const { return m_imageArea; }
    bool isDrawing() const { return m_drawing; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF fittedArea() const;
    // Picture pixels per widget pixel; 0 while the area has no width.
    double scale() const;

    bool m_drawing = false;
    int m_drawMode = 0;
    QRectF m_shapeRect;
    QPolygonF m_polygon;
    QVector<QRectF> m_rectList;
    QImage m_image;
    QRectF m_imageArea;
};
