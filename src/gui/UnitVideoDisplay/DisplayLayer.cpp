/*
 * Draws the overlays of one video frame through the display window's line and text calls. The
 * adapter's draw takes the result record attached to the frame, derives camera-to-shown scale
 * factors from it, and draws bar codes, QR codes, registered layers and code regions in that
 * order. Record points are in camera pixels and are divided by those factors. The crosshair comes
 * last, over the rest, and needs no record. A layer keeps its factors between calls, so setScale
 * has to come before draw.
 */
#include "UnitVideoDisplay/DisplayLayer.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "QtDisplayWndEx.h"

#include <algorithm>

namespace {

inline int scaled(int32_t v, float scale) { return int(float(v) / scale); }  // truncated toward zero

} // namespace

int CCrossLayer::halfLength(uint32_t w, uint32_t h)
{
    // Half of 8 % of the longer side, capped by the shorter side: 640 x 480 gives 51, then 25;
    // 4000 x 100 gives 320, capped to 100, then 50. An empty image still gives 1.
    int a = int(double(std::max(w, h)) * 0.08);
    a = int(std::min<int64_t>(a, int64_t(std::min(w, h)))) >> 1;
    return a < 1 ? 1 : a;
}

void CCrossLayer::draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool)
{
    if (!surface || !frame)
        return;
    CQtDisplayWndEx* display = surface->displayWindow();
    if (!display)
        return;
    const uint32_t w = frame->getConvertedWidth();
    const uint32_t h = frame->getConvertedHeight();
    const int a = halfLength(w, h);
    const int cx = int(w / 2);
    const int cy = int(h / 2);
    // On the display thread: the colour of the display record the GUI handed over last.
    const std::shared_ptr<const SDisplaySettings> c = CConfiguration::instance()->displaySettings();
    // The mask keeps each component within QColor's 0..255, outside of which the colour would be
    // invalid; 300 becomes 44.
    const QColor colour(c->redCrosshair & 0xFF, c->greenCrosshair & 0xFF, c->blueCrosshair & 0xFF, 255);
    display->drawLineOverlay(window, dc, cx - a, cy, cx + a, cy, colour);
    display->drawLineOverlay(window, dc, cx, cy - a, cx, cy + a, colour);
}

QColor CCodeRegionLayer::statusColor(int32_t status)
{
    switch (status) {
    case 1:
        return QColor(255, 0, 0, 255);
    case 2:
        return QColor(255, 255, 0, 255);
    case 4:
        return QColor(128, 128, 0, 255);
    default:
        return QColor(0, 255, 0, 255);
    }
}

void CCodeRegionLayer::draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr, bool showText)
{
    CQtDisplayWndEx* display = surface ? surface->displayWindow() : nullptr;
    if (!display)
        return;
    for (const SCodeRegionItem& item : m_items) {
        // The outline below indexes corners 0 to 3, so a shorter list is passed over; the regions
        // after it are still drawn.
        if (item.status == 0 || item.corners.size() < 4)
            continue;
        const SChunkPoint& p0 = item.corners[0];
        // The 10 is added before scaling, so it is in camera pixels: at a scale of 2 the text
        // shifts by 5 shown pixels.
        if (showText)
            display->drawTextOverlay(window, dc, scaled(p0.x + 10, m_scaleX), scaled(p0.y, m_scaleY),
                                     item.name.c_str(), QColor(0, 255, 0, 255));
        const QColor colour = statusColor(item.status);
        for (int k = 0; k < 4; ++k) {
            const SChunkPoint& a = item.corners[size_t(k)];
            // The modulo closes the outline: the fourth edge runs from corner 3 back to corner 0.
            const SChunkPoint& b = item.corners[size_t((k + 1) % 4)];
            display->drawLineOverlay(window, dc, scaled(a.x, m_scaleX), scaled(a.y, m_scaleY), scaled(b.x, m_scaleX),
                                     scaled(b.y, m_scaleY), colour);
        }
    }
}

void CDisplayLayerAdapter::setDisplayForm(CVideoDisplayForm* surface)
{
    // Stored before the check, so that a null surface also detaches the old one: draw then returns
    // early.
    m_surface.store(surface);
    if (!surface || !surface->displayWindow())
        return;
    const int width = CConfiguration::instance()->roiLineWidth;
    surface->displayWindow()->SetLineWidth(width >= 1 && width <= 3 ? width : 1);
}

bool CDisplayLayerAdapter::scaleOf(const CChunkDataImageScale& scale, float& scaleX, float& scaleY)
{
    const auto out = scale.getOutSize();
    // On false both outputs keep the caller's values. The test also keeps the factors above zero,
    // which matters as they are divisors later.
    if (out.first <= 2 || out.second <= 2 || scale.m_inWidth <= 0 || scale.m_inHeight <= 0)
        return false;
    scaleX = float(double(scale.m_inWidth) / double(out.first));
    scaleY = float(double(scale.m_inHeight) / double(out.second));
    return true;
}

int CDisplayLayerAdapter::textCorner(const SCodeResult& code)
{
    // Squared in 64 bits, as a coordinate above 46340 would already overflow 32 bits.
    auto dist = [](const SChunkPoint& p) { return int64_t(p.x) * p.x + int64_t(p.y) * p.y; };
    int top = 0;
    // Corners (10,10), (110,10), (110,60), (10,60) give 200, 12200, 15700 and 3700, so index 2 is
    // chosen.
    for (int k = 1; k < 4 && k < int(code.corners.size()); ++k)
        if (dist(code.corners[size_t(k)]) > dist(code.corners[size_t(top)]))
            top = k;
    return top;
}

void CDisplayLayerAdapter::drawCodes(CQtDisplayWndEx* display, void* window, void* dc, const CChunkDataBarCode& set,
                                     float scaleX, float scaleY, bool showText)
{
    if (set.m_codeNum == 0)
        return;
    for (const SCodeResult& code : set.m_codeResults) {
        if (code.corners.size() < 4)
            return;  // the rest of the set is not drawn either
        const size_t top = size_t(textCorner(code));
        const bool decoded = !code.codeData.empty();
        // A code that was found but not decoded gets a red outline and no text.
        const QColor colour = decoded ? QColor(0, 255, 0, 255) : QColor(255, 0, 0, 255);
        if (decoded && showText)
            display->drawTextOverlay(window, dc, scaled(code.corners[top].x, scaleX),
                                     scaled(code.corners[top].y - 40, scaleY), code.codeData.c_str(), colour);
        for (size_t k = 0; k < 4; ++k) {
            const SChunkPoint& a = code.corners[k];
            const SChunkPoint& b = code.corners[(k + 1) % 4];
            display->drawLineOverlay(window, dc, scaled(a.x, scaleX), scaled(a.y, scaleY), scaled(b.x, scaleX),
                                     scaled(b.y, scaleY), colour);
        }
    }
}

void CDisplayLayerAdapter::draw(void* window, void* dc, CQtHybridFramePtr frame)
{
    // Loaded once, so the null check and the drawing use the same pointer even if the GUI thread
    // stores another meanwhile.
    CVideoDisplayForm* surface = m_surface.load();
    if (!frame || !surface || !surface->displayWindow())
        return;
    const bool showText = textEnabled.load();
    const auto* record = static_cast<const CFrameChunkData*>(frame->getUserData());
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Without a record or usable factors the registered layers are skipped too, not just the
    // codes.
    if (record && chunkDataEnabled.load() && scaleOf(record->m_imageScale, scaleX, scaleY)) {
        CQtDisplayWndEx* display = surface->displayWindow();
        drawCodes(display, window, dc, record->m_barCode, scaleX, scaleY, showText);
        drawCodes(display, window, dc, record->m_qrCode, scaleX, scaleY, showText);
        for (CDisplayLayer* layer : m_layers) {
            layer->setScale(scaleX, scaleY);
            layer->draw(surface, window, dc, frame, showText);
        }
        m_codeRegionLayer.setScale(scaleX, scaleY);
        // The layer copies the regions, replacing those of the frame before.
        m_codeRegionLayer.setItems(record->m_codeRegion.m_regions);
        m_codeRegionLayer.draw(surface, window, dc, frame, showText);
    }
    if (crosshairEnabled.load())
        m_crossLayer.draw(surface, window, dc, frame, showText);
}
