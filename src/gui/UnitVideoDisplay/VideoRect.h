// One reading region (ROI) of the camera drawn over the live image: shown while
// the camera function that uses it is on, moved and resized with the mouse when
// unlocked, and written back to the camera when the button is released.
#pragma once

#include "UnitVideoDisplay/DisplayLayer.h"

#include "LogicProcessor/Core/RvMessageFwd.h"

#include "DispStatusInfo.h"

#include <QColor>
#include <QMutex>
#include <QRectF>
#include <QStringList>

#include <atomic>

class CVideoRect : public CDisplayLayer {
    Q_OBJECT
public:
    // Edited edges (zone bits) and edit states.
    enum { ZoneTop = 1, ZoneBottom = 2, ZoneLeft = 4, ZoneRight = 8 };
    enum { EditResize = 1, EditMove = 2, EditIdle = 3 };

    // What the display thread draws, copied under one lock.
    struct Geometry {
        bool shown = false;
        bool locked = true;
        bool enabled = false;
        qint64 count = 0;
        qint64 left = 0, top = 0, right = 0, bottom = 0;
        bool drawable() const { return enabled && count != 0 && shown; }
    };

    CVideoRect(const QString& kind, const QColor& colour, QObject* parent = nullptr);
    ~CVideoRect() override;

    QString kind() const { return m_kind; }
    QColor colour() const { return m_colour; }
    void setDevice(const CRvDevicePtr& device) { m_device = device; }
    void clearDevice() { m_device.reset(); }
    void setLocked(bool locked);
    Geometry geometry() const;
    int zone() const { return m_zone; }
    int editState() const { return m_editState; }
    bool isDirty() const { return m_dirty; }
    qint64 maxWidth() const { return m_maxWidth; }
    qint64 maxHeight() const { return m_maxHeight; }

    bool isRelatedParam(const CRvMessagePtr& message);
    void onUpdateReceive(const CRvMessagePtr& message);
    void onDispStatus(const SDispStatusInfoEx& status, bool& handled);

    void initRect();
    bool getEnableProperty();
    bool isFuncEnable(const QString& name);
    void applyRect();
    void readMax();

    // Side of the corner handles for a converted image of w x h.
    static int handleSide(uint32_t w, uint32_t h);
    // Whether this process has an override cursor set by a rectangle.
    static bool overrideCursorActive();

public slots:
    void setScale(float scaleX, float scaleY) override;
    void draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool showText) override;
    void onEventUpdataProperty(QString name);

private:
    // Hit test; returns the cursor shape, or -1 for none.
    int hitTest(int px, int py, int button);
    void moveStep(int px, int py);
    void resizeStep(int px, int py);
    qint64 minimumSize(bool vertical);
    bool readInt(const QString& suffix, qint64& out);
    bool readSymbol(const QString& name, QString& out);
    const QStringList& relatedParams();
    void setOverrideCursor(int shape);
    void restoreOverrideCursor();

    const QString m_kind;
    const QColor m_colour;
    CRvDevicePtr m_device;

    mutable QMutex m_lock;  // guards m_geo between the GUI and display threads
    Geometry m_geo;
    std::atomic<float> m_scaleX{1.0f};
    std::atomic<float> m_scaleY{1.0f};

    QRectF m_pressRect;
    int m_zone = 0;
    int m_editState = 0;
    qint64 m_maxWidth = 0;
    qint64 m_maxHeight = 0;
    SDispStatusInfoEx m_lastStatus;
    QPoint m_pressPoint;
    int m_pressWidth = 0;
    int m_pressHeight = 0;
    bool m_dirty = false;
    QStringList m_related;
};
