// Overlays of a video pane, drawn inside the display window's draw callback on
// its display thread: code outlines and texts, code regions, registered layers
// (the ROI rectangles) and the crosshair.
#pragma once

#include "QtHybridFrame.h"

#include <QColor>
#include <QObject>
#include <QPoint>

#include <atomic>
#include <vector>

#include "FrameChunkData.h"

class CQtDisplayWndEx;
class CVideoDisplayForm;

// One overlay layer; setScale and draw run on the display thread.
class CDisplayLayer : public QObject {
    Q_OBJECT
public:
    explicit CDisplayLayer(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    // Camera pixels per displayed pixel, for the next draw.
    virtual void setScale(float scaleX, float scaleY) = 0;
    virtual void draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool showText) = 0;
};

// Crosshair at the image centre, in the shown image's own pixels.
class CCrossLayer : public CDisplayLayer {
    Q_OBJECT
public:
    using CDisplayLayer::CDisplayLayer;
    // Half-length of the crosshair's lines for a converted image of w x h.
    static int halfLength(uint32_t w, uint32_t h);

public slots:
    void setScale(float, float) override {}
    void draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool showText) override;
};

// Code regions of the frame, coloured by their read status.
class CCodeRegionLayer : public CDisplayLayer {
    Q_OBJECT
public:
    using CDisplayLayer::CDisplayLayer;
    void setItems(const std::vector<SCodeRegionItem>& items) { m_items = items; }
    // Colour of a region's outline for its status.
    static QColor statusColor(int32_t status);

public slots:
    void setScale(float scaleX, float scaleY) override
    {
        m_scaleX = scaleX;
        m_scaleY = scaleY;
    }
    void draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool showText) override;

private:
    std::vector<SCodeRegionItem> m_items;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

// Receives the pane's draw callback: outlines the codes of the frame's result
// record, then draws the registered layers, the code regions and the crosshair.
// The switches and the surface are written on the GUI thread and read on the
// display thread; the layer list is filled before the callback is registered.
class CDisplayLayerAdapter {
public:
    CDisplayLayerAdapter() = default;
    virtual ~CDisplayLayerAdapter() = default;
    CDisplayLayerAdapter(const CDisplayLayerAdapter&) = delete;
    CDisplayLayerAdapter& operator=(const CDisplayLayerAdapter&) = delete;

    void setDisplayForm(CVideoDisplayForm* surface);
    CVideoDisplayForm* displayForm() const { return m_surface.load(); }
    void addLayer(CDisplayLayer* layer) { m_layers.push_back(layer); }
    void clearLayers() { m_layers.clear(); }
    const std::vector<CDisplayLayer*>& layers() const { return m_layers; }

    virtual void draw(void* window, void* dc, CQtHybridFramePtr frame);

    std::atomic<bool> crosshairEnabled{false};
    std::atomic<bool> chunkDataEnabled{true};
    std::atomic<bool> textEnabled{true};

    // Scale factors of a record's image-scale values; false when they are not
    // usable yet (input not positive, output 2 or less).
    static bool scaleOf(const CChunkDataImageScale& scale, float& scaleX, float& scaleY);
    // A record point in shown-image pixels.
    static QPoint toImage(int32_t x, int32_t y, float scaleX, float scaleY)
    {
        return QPoint(int(float(x) / scaleX), int(float(y) / scaleY));
    }
    // Index of the corner (of the first four) farthest from the origin; ties keep the earlier.
    static int textCorner(const SCodeResult& code);

private:
    void drawCodes(CQtDisplayWndEx* display, void* window, void* dc, const CChunkDataBarCode& set, float scaleX,
                   float scaleY, bool showText);

    std::atomic<CVideoDisplayForm*> m_surface{nullptr};
    CCrossLayer m_crossLayer;
    CCodeRegionLayer m_codeRegionLayer;
    std::vector<CDisplayLayer*> m_layers;
};
