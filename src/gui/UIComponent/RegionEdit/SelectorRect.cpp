/*
 * Converts a rectangle between display and camera coordinates, and writes or reads its four edges
 * through feature names supplied by the derived kind. setRect() only changes the display values;
 * writeRect() sends them and then records them as the last rectangle, which decides the edge order
 * of the next write. readRect() refreshes both copies from the camera.
 */
#include "UIComponent/RegionEdit/SelectorRect.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <cmath>

namespace {
// A usable scale: zero, negative or non-finite scales count as 1.
double usable(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

// Display is camera times scale, so 150 at scale 0.5 gives 300. Fractions are cut toward zero: 10
// at scale 3 gives 3.
int64_t toCamera(double display, double scale) { return int64_t(std::trunc(display / usable(scale))); }
} // namespace

void CSelectorRect::setRect(const QRectF& rect)
{
    m_x = rect.x();
    m_y = rect.y();
    m_width = rect.width();
    m_height = rect.height();
}

bool CSelectorRect::connected() const { return m_device && m_device->isConnected(); }

int CSelectorRect::writeRect()
{
    if (!connected())
        return -1;
    const int64_t top = toCamera(m_y, m_scaleY);
    const int64_t bottom = toCamera(m_y + m_height, m_scaleY);
    // With 100..200 on the camera and 300..400 wanted, writing top 300 first would put it below
    // bottom 200, so bottom goes first. Moving back to 100..200, top goes first.
    if (m_y > m_lastY + m_lastHeight) {
        m_device->setParamIntValue(m_features->bottom, bottom);
        m_device->setParamIntValue(m_features->top, top);
    } else {
        m_device->setParamIntValue(m_features->top, top);
        m_device->setParamIntValue(m_features->bottom, bottom);
    }
    const int64_t left = toCamera(m_x, m_scaleX);
    const int64_t right = toCamera(m_x + m_width, m_scaleX);
    if (m_x > m_lastX + m_lastWidth) {
        m_device->setParamIntValue(m_features->right, right);
        m_device->setParamIntValue(m_features->left, left);
    } else {
        m_device->setParamIntValue(m_features->left, left);
        m_device->setParamIntValue(m_features->right, right);
    }
    m_lastX = m_x;
    m_lastY = m_y;
    m_lastWidth = m_width;
    m_lastHeight = m_height;
    return 0;
}

// Needs m_device to be set, as it is used here without a test.
void CSelectorRect::readRect()
{
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    m_device->getParamIntValue(QLatin1String(m_features->left), left);
    m_device->getParamIntValue(QLatin1String(m_features->top), top);
    m_device->getParamIntValue(QLatin1String(m_features->right), right);
    m_device->getParamIntValue(QLatin1String(m_features->bottom), bottom);
    const double sx = usable(m_scaleX), sy = usable(m_scaleY);
    m_x = double(left) * sx;
    m_y = double(top) * sy;
    m_width = double(right - left) * sx;
    m_height = double(bottom - top) * sy;
    m_lastX = m_x;
    m_lastY = m_y;
    m_lastWidth = m_width;
    m_lastHeight = m_height;
}

void CSelectorModel::setDevice(const CRvDevicePtr& device) { m_device = device; }

bool CSelectorModel::connected() const { return m_device && m_device->isConnected(); }

int CSelectorModel::select(const QString& name)
{
    // An empty cache means nothing was written yet, so it cannot match.
    if (!m_lastSelector.isEmpty() && name == m_lastSelector)
        return 0;
    if (!connected())
        return -1;
    if (!m_device->setParamEnumValue(m_features->selector, name))
        return 0;
    m_lastSelector = name;
    return 1;
}
