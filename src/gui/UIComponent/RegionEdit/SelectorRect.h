// Shared parts of the selector-scoped rectangles on the camera (code regions and
// auto-tune ROIs): the record's rectangle in display coordinates with its safe
// edge-write order, and the model's selector cache.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QRectF>
#include <QString>

// Feature names of one kind of selector-scoped rectangle.
struct SRectFeatures {
    const char* selector;
    const char* enable;
    const char* left;
    const char* top;
    const char* right;
    const char* bottom;
};

class CSelectorRect {
public:
    bool isEnable() const { return m_enable; }
    int index() const { return m_index; }
    QString selectorName() const { return m_selectorName; }
    int left() const { return int(m_x); }
    int top() const { return int(m_y); }
    int right() const { return int(m_x + m_width); }
    int bottom() const { return int(m_y + m_height); }
    void getRect(QRectF& out) const { out = QRectF(m_x, m_y, m_width, m_height); }
    QRectF rect() const { return QRectF(m_x, m_y, m_width, m_height); }
    // Sets the rectangle in display coordinates; nothing is written.
    void setRect(const QRectF& rect);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    CRvDevicePtr device() const { return m_device; }

protected:
    explicit CSelectorRect(const SRectFeatures& features) : m_features(&features) {}

    bool connected() const;
    // Writes the four edges, the pair of each axis in the order that never inverts
    // the rectangle on the camera; -1 without a connected device, else 0.
    int writeRect();
    // Reads the four edges (an unreadable one counts as 0) into both rectangles.
    void readRect();

    const SRectFeatures* m_features;
    bool m_enable = false;
    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    double m_lastX = 0, m_lastY = 0, m_lastWidth = 0, m_lastHeight = 0;
    int m_index = 0;
    QString m_selectorName;
    CRvDevicePtr m_device;
    double m_scaleX = 0, m_scaleY = 0;
};

// The device handle and the cache of the selector value last written.
class CSelectorModel {
public:
    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    QString currentSelector() const { return m_lastSelector; }

protected:
    explicit CSelectorModel(const SRectFeatures& features) : m_features(&features) {}
    bool connected() const;
    // 0 when `name` was the last selector written (nothing written); -1 without a
    // connected device; else 1 written or 0 refused. The cache follows accepted writes only.
    int select(const QString& name);

    const SRectFeatures* m_features;
    CRvDevicePtr m_device;
    QString m_lastSelector;
};
