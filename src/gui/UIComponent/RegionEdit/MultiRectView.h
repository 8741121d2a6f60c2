// Views of many selector-scoped rectangles over a camera picture: code regions
// (CMultiROIDrawableImageView, with the grid) and auto-tune ROIs
// (CMultiCodeAutoTuneROIDrawableImageView). The base holds the conversions, hit
// zones, clamping, resizing and the mouse handling shared by both.
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class CAutoTuneRoiManager;
class CGridSaveDlg;
class CRegionRectManager;

class CMultiRectViewBase : public QWidget {
    Q_OBJECT
public:
    explicit CMultiRectViewBase(QWidget* parent = nullptr);
    ~CMultiRectViewBase() override;

    // May be called from any thread; the area update and the repaint run on the GUI thread.
    void setImage(const QImage& image);
    QImage image() const;
    void setCurrentRegion(const QString& selectorName);
    QString selectedName() const { return m_selectedName; }
    QRectF imageArea() const { return m_imageArea; }
    // Texts painted on the enabled records, in key order.
    QStringList labels() const;

    // Display (picture pixels) and widget coordinates; both give an empty
    // rectangle while the picture area has no width.
    QRectF displayToWidget(const QRectF& rect) const;
    QRectF widgetToDisplay(const QRectF& rect) const;
    // Zone 1..8 of `point` on a widget rectangle, 0 when none; sets the cursor.
    int hitTest(const QPointF& point, const QRectF& rect);
    // Zone resize of a widget rectangle to a clamped point; false when refused.
    static bool resizeByZone(QRectF& rect, int zone, int x, int y);
    QPoint clampToPicture(const QPoint& point) const;
    QRectF keepInside(QRectF rect) const;

signals:
    QString addNewRect(QRectF rect);
    void delRect(QString selectorName);
    void resizeRect(QString selectorName);
    void moveRect(QString selectorName);
    void selectRect(QString selectorName);

public:
    // One record as the view sees it.
    struct SShownRect {
        QString name;
        QRectF rect; // display coordinates
        QString label;
    };

protected:
    virtual bool hasModel() const = 0;
    // Whether the mouse and keys act (false: picture and regions only shown).
    virtual bool inputEnabled() const = 0;
    // Enabled records in key order.
    virtual QList<SShownRect> shownRects() const = 0;
    virtual bool recordRect(const QString& name, QRectF& out) const = 0;
    virtual void setRecordRect(const QString& name, const QRectF& rect) = 0;
    virtual void disableRecord(const QString& name) = 0;
    virtual void paintGrid(class QPainter&) {}
    virtual int penWidth() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QString regionAt(const QPointF& point) const;
    bool pictureContains(const QPointF& point) const;
    void updateImageArea();

    mutable QMutex m_imageMutex;
    QImage m_image;   // guarded by m_imageMutex
    QImage m_scaled;  // the picture at the size of the area, guarded by m_imageMutex
    QRectF m_imageArea;
    QRectF m_moveStartRect;
    int m_pressX = 0, m_pressY = 0;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_movingRegion = false;
    bool m_overEdge = false;
    QRectF m_gridRect;
    int m_gridRows = 0, m_gridColumns = 0;
    bool m_gridMode = false;
    QRectF m_newRect;
    bool m_drawingNew = false;
    CGridSaveDlg* m_gridSaveDialog = nullptr;
    QString m_selectedName;
    QString m_hoverName;
    int m_resizeZone = 0;

private slots:
    void onImageChanged();
};

class CMultiROIDrawableImageView : public CMultiRectViewBase {
    Q_OBJECT
public:
    explicit CMultiROIDrawableImageView(QWidget* parent = nullptr);
    ~CMultiROIDrawableImageView() override;

    void setRegionManager(CRegionRectManager* model) { m_regionManager = model; }
    void setGridSize(int rows, int columns);
    void setGridMode(bool on);
    bool isGridMode() const { return m_gridMode; }
    QRectF gridRect() const { return m_gridRect; }
    CGridSaveDlg* gridSaveDialog() const { return m_gridSaveDialog; }

signals:
    void addNewRects(QList<QRectF> rects);

public slots:
    void onSigGridSave();
    void onSigGridMax();
    void onSigGridClose();

protected:
    bool hasModel() const override { return m_regionManager != nullptr; }
    bool inputEnabled() const override;
    QList<SShownRect> shownRects() const override;
    bool recordRect(const QString& name, QRectF& out) const override;
    void setRecordRect(const QString& name, const QRectF& rect) override;
    void disableRecord(const QString& name) override;
    void paintGrid(QPainter& painter) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeGridTools();

    CRegionRectManager* m_regionManager = nullptr;
};

class CMultiCodeAutoTuneROIDrawableImageView : public CMultiRectViewBase {
    Q_OBJECT
public:
    explicit CMultiCodeAutoTuneROIDrawableImageView(QWidget* parent = nullptr);

    void setRoiManager(CAutoTuneRoiManager* model) { m_roiManager = model; }

public slots:
    // Every ROI written as the whole picture and disabled.
    void restoreAll();

protected:
    bool hasModel() const override { return m_roiManager != nullptr; }
    bool inputEnabled() const override { return m_roiManager != nullptr; }
    QList<SShownRect> shownRects() const override;
    bool recordRect(const QString& name, QRectF& out) const override;
    void setRecordRect(const QString& name, const QRectF& rect) override;
    void disableRecord(const QString& name) override;

private:
    CAutoTuneRoiManager* m_roiManager = nullptr;
};
