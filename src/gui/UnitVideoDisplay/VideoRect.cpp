/*
 * Mirrors one rectangular camera region, draws it over the video and lets the user move or resize
 * it with the mouse. Device messages and events refresh m_geo through initRect() or single reads,
 * and draw() works from a copy of it. While a button is held, onDispStatus() turns pointer
 * positions into new edges in m_geo only; applyRect() sends them to the camera when the button
 * state changes. m_lock guards m_geo because drawing and editing run on different threads. Edges
 * are held in camera units, and the scale factors convert them to display units.
 */
#include "UnitVideoDisplay/VideoRect.h"

#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "Pellor.h"
#include "QtDisplayWndEx.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kTypeEnum = 0x30000000;
constexpr int32_t kTypeBool = 0x40000000;
// Grab distance around edges and corners, compared in display units so that it feels the same at
// each zoom level.
constexpr int kNear = 8;
// Smallest size a resize may leave, in camera units, unless the device demands more.
constexpr qint64 kMinimumSize = 30;

// One override cursor at a time for all rectangles of the process (GUI thread).
bool g_overrideActive = false;

// Inclusive at exactly 8, whereas hitTest() uses strict comparisons for the interior, so a point
// is never both near an edge and inside.
bool near(float a, float b) { return std::fabs(a - b) <= float(kNear); }

} // namespace

// The kind doubles as the prefix of the camera parameter names: "BarCodeROI" with "Left" gives
// BarCodeROILeft. The colour's own alpha is dropped and the outline is made opaque.
CVideoRect::CVideoRect(const QString& kind, const QColor& colour, QObject* parent)
    : CDisplayLayer(parent), m_kind(kind), m_colour(colour.red(), colour.green(), colour.blue(), 255)
{
    connect(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty, this,
            &CVideoRect::onEventUpdataProperty);
}

CVideoRect::~CVideoRect() = default;

// Hands out a copy so that callers can calculate or draw without holding m_lock.
CVideoRect::Geometry CVideoRect::geometry() const
{
    QMutexLocker lock(&m_lock);
    return m_geo;
}

void CVideoRect::setLocked(bool locked)
{
    QMutexLocker lock(&m_lock);
    m_geo.locked = locked;
}

bool CVideoRect::overrideCursorActive() { return g_overrideActive; }

void CVideoRect::setOverrideCursor(int shape)
{
    // Qt keeps override cursors on a stack. Pushing one for each mouse move would need as many
    // restores, so an existing entry is changed in place and the stack grows by one at most.
    if (g_overrideActive)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::CursorShape(shape)));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::CursorShape(shape)));
    g_overrideActive = true;
}

void CVideoRect::restoreOverrideCursor()
{
    // Without this check, repeated calls could pop an override cursor that some other part of the
    // application had pushed.
    if (!g_overrideActive)
        return;
    QGuiApplication::restoreOverrideCursor();
    g_overrideActive = false;
}

// ---- camera values

bool CVideoRect::readInt(const QString& suffix, qint64& out)
{
    // int64_t and qint64 can be different types of the same size, so the value passes through a
    // local. On failure out keeps its old value.
    int64_t v = 0;
    if (!m_device || !m_device->getParamIntValue(m_kind + suffix, v))
        return false;
    out = v;
    return true;
}

bool CVideoRect::readSymbol(const QString& name, QString& out)
{
    return m_device && m_device->getParamEnumValue(name, out);
}

bool CVideoRect::isFuncEnable(const QString& name)
{
    if (!m_device)
        return false;
    SParamInfo info{};
    if (m_device->getValue(name, info) != 0) {
        LOG_ERROR("isFuncEnable get %s fail", name.toLocal8Bit().constData());
        return false;
    }
    // WorkMode is tested before the type because it counts as enabled on the symbol "Vision", not
    // on "Enable" like other enumerations.
    if (name == QLatin1String("WorkMode"))
        return QString::fromLatin1(info.enumSymbol) == QLatin1String("Vision");
    if (info.type == kTypeEnum)
        return QString::fromLatin1(info.enumSymbol) == QLatin1String("Enable");
    if (info.type == kTypeBool)
        return info.boolValue;
    LOG_ERROR("isFuncEnable get %s fail", name.toLocal8Bit().constData());
    return false;
}

namespace {
// True the first time a reader's region kind is found unused in this run.
bool firstUnusedNotice(const CRvDevicePtr& device, const QString& kind)
{
    // The mutex and the set are shared by all rectangles. Keys join camera key and kind, and are
    // never removed, so reconnecting the same reader does not repeat the notice.
    static QMutex mutex;
    static QSet<QString> said;
    const QString key = (device ? device->getCameraKey() : QString()) + QLatin1Char('/') + kind;
    QMutexLocker lock(&mutex);
    if (said.contains(key))
        return false;
    said.insert(key);
    return true;
}
} // namespace

// Availability is asked first, so a reader without the region is not queried for its switch, which
// could log a read error. An unknown kind counts as not enabled.
bool CVideoRect::getEnableProperty()
{
    if (!m_device)
        return false;
    if (m_kind == QLatin1String("BarCodeROI"))
        return m_device->barCodeRoiAvailable() && isFuncEnable(m_device->getConfigEnableName());
    if (m_kind == QLatin1String("MatrixCodeROI"))
        return m_device->matrixCodeRoiAvailable() && isFuncEnable(m_device->getMatrixCodeConfigEnableName());
    if (m_kind == QLatin1String("VisionROI"))
        return m_device->visionRoiAvailable() && isFuncEnable(QStringLiteral("WorkMode"));
    // Focus and exposure regions have no on/off switch here: they are in use only while their
    // meter mode has the symbol "ROI".
    const bool focus = m_kind == QLatin1String("FocusROI");
    if (focus || m_kind == QLatin1String("ExposureROI")) {
        if (!(focus ? m_device->focusMeterAvailable() : m_device->exposureMeterAvailable()))
            return false;
        const QString name = focus ? QStringLiteral("FocusMeterMode") : QStringLiteral("ExposureMeterMode");
        SParamInfo info{};
        if (m_device->getValue(name, info) != 0) {
            LOG_ERROR("isFuncEnable get %s fail", name.toLatin1().constData());
            return false;
        }
        return info.type == kTypeEnum && QString::fromLatin1(info.enumSymbol) == QLatin1String("ROI");
    }
    return false;
}

// Reloads the region from the camera. Device reads happen outside m_lock, which is held just for
// each store, so a slow read does not hold up drawing. A disabled region returns early with its
// old count, edges and shown flag.
void CVideoRect::initRect()
{
    const bool enabled = getEnableProperty();
    {
        QMutexLocker lock(&m_lock);
        m_geo.enabled = enabled;
    }
    if (!enabled) {
        // A region the reader does not have or does not use is no fault (a failed read
        // is logged as an error where it happens): said once per reader and region.
        if (firstUnusedNotice(m_device, m_kind))
            LOG_INFO("getEnableProperty %s of %s: region not in use.",
                     (m_kind + QStringLiteral("Num")).toLocal8Bit().constData(),
                     (m_device ? m_device->getCameraKey() : QString()).toLocal8Bit().constData());
        return;
    }
    // Focus and exposure regions consist of one rectangle and have no Num parameter read for them,
    // so their count is fixed at 1.
    const bool single = m_kind == QLatin1String("FocusROI") || m_kind == QLatin1String("ExposureROI");
    qint64 count = 1;
    if (!single && !readInt(QStringLiteral("Num"), count)) {
        LOG_ERROR("getParamIntValue %s fail.", (m_kind + QStringLiteral("Num")).toLocal8Bit().constData());
        return;
    }
    {
        QMutexLocker lock(&m_lock);
        m_geo.count = count;
    }
    qint64* edges[] = {&m_geo.left, &m_geo.top, &m_geo.right, &m_geo.bottom};
    const char* suffixes[] = {"Left", "Top", "Right", "Bottom"};
    // The first edge that cannot be read ends the loop; that edge and the later ones keep their
    // previous values.
    for (int k = 0; k < 4; ++k) {
        qint64 v = 0;
        if (!readInt(QLatin1String(suffixes[k]), v))
            break;
        QMutexLocker lock(&m_lock);
        *edges[k] = v;
    }
    QString mode;
    if (readSymbol(QStringLiteral("WorkMode"), mode)) {
        QMutexLocker lock(&m_lock);
        // Focus and exposure regions are shown in each work mode, the code regions only in
        // "Vision". If WorkMode cannot be read, the flag stays as it was.
        m_geo.shown = single || mode == QLatin1String("Vision");
    }
}

void CVideoRect::readMax()
{
    if (!m_device || !m_device->isConnected())
        return;
    int64_t w = 0, h = 0;
    // Failed reads leave the old limits in place, and the height is not tried when the width
    // fails.
    if (!m_device->getParamIntValue(QStringLiteral("WidthMax"), w))
        return;
    m_maxWidth = w;
    if (m_device->getParamIntValue(QStringLiteral("HeightMax"), h))
        m_maxHeight = h;
}

// Built on the first call and cached. The switch names of the barcode and matrix code regions come
// from the device, so m_device must be set before that call for them to be included.
const QStringList& CVideoRect::relatedParams()
{
    if (!m_related.isEmpty())
        return m_related;
    for (const char* s : {"Num", "Left", "Top", "Right", "Bottom"})
        m_related << m_kind + QLatin1String(s);
    m_related << QStringLiteral("WorkMode") << QStringLiteral("UserSetLoad") << QStringLiteral("Width")
              << QStringLiteral("Height") << QStringLiteral("OffsetX") << QStringLiteral("OffsetY");
    if (m_kind == QLatin1String("BarCodeROI") && m_device)
        m_related << m_device->getConfigEnableName();
    else if (m_kind == QLatin1String("MatrixCodeROI") && m_device)
        m_related << m_device->getMatrixCodeConfigEnableName();
    else if (m_kind == QLatin1String("FocusROI"))
        m_related << QStringLiteral("FocusMeterMode");
    else if (m_kind == QLatin1String("ExposureROI"))
        m_related << QStringLiteral("ExposureMeterMode");
    return m_related;
}

bool CVideoRect::isRelatedParam(const CRvMessagePtr& message)
{
    if (!message || !message->getParamItem())
        return false;
    return relatedParams().contains(message->getParamItem()->name, Qt::CaseSensitive);
}

// Messages from other devices are ignored. The message tells only which parameter changed; the new
// value is read from the device. Stream start and changes of image size or offset reload
// everything, other updates touch just the matching field.
void CVideoRect::onUpdateReceive(const CRvMessagePtr& message)
{
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    if (message->getType() == EN_MSG_STREAM_STARTED) {
        initRect();
        readMax();
        return;
    }
    if (message->getType() != EN_MSG_PARAM_UPDATE || !message->getParamItem())
        return;
    const QString n = message->getParamItem()->name;
    if (n == QLatin1String("Width") || n == QLatin1String("Height") || n == QLatin1String("OffsetX")
        || n == QLatin1String("OffsetY")) {
        initRect();
        readMax();
        return;
    }
    QString symbol;
    if (m_kind == QLatin1String("VisionROI") && n == QLatin1String("WorkMode")) {
        if (readSymbol(n, symbol)) {
            QMutexLocker lock(&m_lock);
            m_geo.enabled = symbol == QLatin1String("Vision");
            return;
        }
    } else if ((m_kind == QLatin1String("BarCodeROI") && n == m_device->getConfigEnableName())
               || (m_kind == QLatin1String("MatrixCodeROI") && n == m_device->getMatrixCodeConfigEnableName())) {
        // A boolean switch reads as its value; an enumeration as "Enable".
        bool on = false;
        if (readSymbol(n, symbol)) {
            QMutexLocker lock(&m_lock);
            m_geo.enabled = symbol == QLatin1String("Enable");
            return;
        }
        if (m_device->getParamBoolValue(n, on)) {
            QMutexLocker lock(&m_lock);
            m_geo.enabled = on;
            return;
        }
    } else if ((m_kind == QLatin1String("ExposureROI") && n == QLatin1String("ExposureMeterMode"))
               || (m_kind == QLatin1String("FocusROI") && n == QLatin1String("FocusMeterMode"))) {
        if (readSymbol(n, symbol)) {
            QMutexLocker lock(&m_lock);
            // With no Num parameter to follow, the count is derived from the mode: 1 for "ROI",
            // otherwise 0.
            const bool roi = symbol == QLatin1String("ROI");
            m_geo.enabled = roi;
            m_geo.count = roi ? 1 : 0;
            return;
        }
    }
    // Loading a user set can change many parameters at once, so the whole region is read again.
    if (n == QLatin1String("UserSetLoad")) {
        initRect();
        readMax();
        return;
    }
    qint64 v = 0;
    if (n == m_kind + QLatin1String("Num")) {
        if (readInt(QStringLiteral("Num"), v)) {
            QMutexLocker lock(&m_lock);
            m_geo.count = v;
        }
        return;
    }
    if (n == QLatin1String("WorkMode")) {
        if (readSymbol(n, symbol)) {
            QMutexLocker lock(&m_lock);
            m_geo.shown = m_kind == QLatin1String("FocusROI") || m_kind == QLatin1String("ExposureROI")
                          || symbol == QLatin1String("Vision");
        }
        return;
    }
    // The two arrays run in parallel and must keep the same order: for "FocusROITop" the match is
    // at index 1, which points to m_geo.top.
    const char* suffixes[] = {"Left", "Top", "Right", "Bottom"};
    qint64* edges[] = {&m_geo.left, &m_geo.top, &m_geo.right, &m_geo.bottom};
    for (int k = 0; k < 4; ++k)
        if (n == m_kind + QLatin1String(suffixes[k])) {
            if (readInt(QLatin1String(suffixes[k]), v)) {
                QMutexLocker lock(&m_lock);
                *edges[k] = v;
            }
            return;
        }
}

void CVideoRect::onEventUpdataProperty(QString name)
{
    if (!m_device || !m_device->isConnected())
        return;
    // The event carries only a name and no region values, so the edges and limits are all read
    // again.
    if (name == QLatin1String("AutoLight") || name == QLatin1String("CodeTrain") || name == QLatin1String("AutoTune")) {
        initRect();
        readMax();
    }
}

// ---- drawing (display thread)

void CVideoRect::setScale(float scaleX, float scaleY)
{
    // The scale is camera units per display unit: drawing divides by it, mouse handling
    // multiplies. At scale 2 an edge at 400 is drawn at 200, and a drag of 10 moves it by 20. It
    // must not be zero. Atomics let both threads use it without m_lock.
    m_scaleX.store(scaleX);
    m_scaleY.store(scaleY);
}

// Sizes the corner handles from the frame. For 1280 by 1024, 8 percent of the longer side is 102,
// halved to 51, then quartered to 12. The shorter side caps the first value on very narrow frames,
// and the result is at least 2.
int CVideoRect::handleSide(uint32_t w, uint32_t h)
{
    int a = int(std::min<int64_t>(int64_t(double(std::max(w, h)) * 0.08), int64_t(std::min(w, h)))) >> 1;
    if (a < 1)
        a = 1;
    const int s = a >> 2;
    return s < 2 ? 2 : s;
}

void CVideoRect::draw(CVideoDisplayForm* surface, void* window, void* dc, CQtHybridFramePtr frame, bool)
{
    CQtDisplayWndEx* display = surface ? surface->displayWindow() : nullptr;
    if (!display)
        return;
    // One snapshot serves the outline and the handles, so they agree even if a drag changes m_geo
    // meanwhile.
    const Geometry g = geometry();
    if (!g.drawable())
        return;
    const float sx = m_scaleX.load(), sy = m_scaleY.load();
    // Right and bottom belong to the rectangle, hence the + 1: edges 100 and 299 span 200 camera
    // units, drawn 100 wide at scale 2.
    display->drawFrameRectOverlay(window, dc, int(float(g.left) / sx), int(float(g.top) / sy),
                                  int(float(g.right - g.left + 1) / sx), int(float(g.bottom - g.top + 1) / sy),
                                  m_colour);
    if (g.locked || !frame)
        return;
    const int s = handleSide(frame->getConvertedWidth(), frame->getConvertedHeight());
    const int h = s >> 1;
    const qint64 corners[4][2] = {{g.left, g.top}, {g.right, g.top}, {g.left, g.bottom}, {g.right, g.bottom}};
    // Half the side is subtracted so that each handle is centred on its corner.
    for (const auto& c : corners)
        display->drawFrameRectOverlay(window, dc, int(float(c[0]) / sx - float(h)), int(float(c[1]) / sy - float(h)), s,
                                      s, m_colour);
}

// ---- mouse editing (GUI thread)

int CVideoRect::hitTest(int px, int py, int button)
{
    // Returns the cursor shape for the point, or -1 if nothing is grabbed there. It also sets
    // m_editState, and for an edge or corner m_zone, which decide what later moves with the button
    // held will do.
    const Geometry g = geometry();
    if (g.locked) {
        m_editState = EditIdle;
        m_pressPoint = QPoint(px, py);
        return -1;
    }
    const float sx = m_scaleX.load(), sy = m_scaleY.load();
    const float L = float(g.left) / sx, T = float(g.top) / sy;
    const float R = float(g.right) / sx - 1, B = float(g.bottom) / sy - 1;
    const float x = float(px), y = float(py);
    const bool insideX = L + kNear < x && x < R - kNear;
    const bool insideY = T + kNear < y && y < B - kNear;
    struct Row {
        bool hit;
        int zone;
        Qt::CursorShape shape;
    };
    // The first hit wins, so corners come before edges. With left 100 and top 50 on a large
    // rectangle, point (105, 55) takes the corner and resizes both axes, while (120, 55) takes
    // only the top edge.
    const Row rows[] = {
        {near(x, L) && near(y, T), ZoneTop | ZoneLeft, Qt::SizeFDiagCursor},
        {near(x, R) && near(y, T), ZoneTop | ZoneRight, Qt::SizeBDiagCursor},
        {near(x, R) && near(y, B), ZoneBottom | ZoneRight, Qt::SizeFDiagCursor},
        {near(x, L) && near(y, B), ZoneBottom | ZoneLeft, Qt::SizeBDiagCursor},
        {near(y, T) && insideX, ZoneTop, Qt::SizeVerCursor},
        {near(y, B) && insideX, ZoneBottom, Qt::SizeVerCursor},
        {near(x, L) && insideY, ZoneLeft, Qt::SizeHorCursor},
        {near(x, R) && insideY, ZoneRight, Qt::SizeHorCursor},
    };
    for (const Row& r : rows)
        if (r.hit) {
            m_zone = r.zone;
            m_editState = EditResize;
            return int(r.shape);
        }
    // Moving needs button 1, so hovering over the interior grabs nothing. Edges match without a
    // button, which lets the resize cursor appear before the press.
    if (insideX && insideY && button == 1) {
        m_editState = EditMove;
        m_pressPoint = QPoint(px, py);
        m_pressWidth = int(g.right - g.left);
        m_pressHeight = int(g.bottom - g.top);
        return int(Qt::OpenHandCursor);
    }
    m_editState = EditIdle;
    m_pressPoint = QPoint(px, py);
    return -1;
}

// Hovering, pressing, releasing and a locked rectangle go through hitTest(); only an unchanged,
// held button reaches the drag steps. If handled is already set, just the last status is recorded.
void CVideoRect::onDispStatus(const SDispStatusInfoEx& status, bool& handled)
{
    if (!handled && geometry().drawable()) {
        const int px = status.nImageX, py = status.nImageY;
        if (status.nButton == 0 || status.nButton != m_lastStatus.nButton || geometry().locked) {
            // Writes a finished drag to the camera once instead of at each step. This must come
            // before m_pressRect is renewed below, because applyRect() compares the dragged
            // rectangle with it.
            if (m_dirty) {
                applyRect();
                m_dirty = false;
            }
            const int shape = hitTest(px, py, status.nButton);
            if (shape >= 0) {
                handled = true;
                setOverrideCursor(shape);
            } else {
                restoreOverrideCursor();
            }
            // Stores the starting rectangle and pointer position that moveStep() measures from and
            // applyRect() compares against.
            if (m_editState != EditIdle) {
                const Geometry g = geometry();
                m_pressRect = QRectF(g.left, g.top, g.right - g.left, g.bottom - g.top);
                m_pressPoint = QPoint(px, py);
            }
        } else if (m_editState == EditResize) {
            resizeStep(px, py);
            m_dirty = true;
        } else if (m_editState == EditMove) {
            moveStep(px, py);
            m_dirty = true;
        }
    }
    m_lastStatus = status;
}

void CVideoRect::moveStep(int px, int py)
{
    readMax();
    const float sx = m_scaleX.load(), sy = m_scaleY.load();
    // The offset is measured from the press point, not from the previous event, so rounding errors
    // do not add up during a drag.
    const qint64 dx = qint64(float(px - m_pressPoint.x()) * sx);
    const qint64 dy = qint64(float(py - m_pressPoint.y()) * sy);
    // One axis: keeps the size; never before 0 nor past max - 1 (an unknown maximum, 0, is not a border).
    auto axis = [](double start, double size, qint64 d, qint64 extent, qint64 max, qint64& lo, qint64& hi) {
        // With maximum 1280, start 1000 and extent 200, an offset of 150 would end at 1350. The
        // far edge therefore stops at 1279, the last valid position, and the near edge at 1079.
        const double x = start + double(d);
        if (x <= 0) {
            lo = 0;
            hi = extent;
        } else if (max > 0 && x + double(extent) > double(max - 1)) {
            hi = max - 1;
            lo = max - 1 - extent;
        } else {
            lo = qint64(x);
            hi = qint64(size + start + double(d));
        }
    };
    qint64 l, r, t, b;
    axis(m_pressRect.x(), m_pressRect.width(), dx, m_pressWidth, m_maxWidth, l, r);
    axis(m_pressRect.y(), m_pressRect.height(), dy, m_pressHeight, m_maxHeight, t, b);
    // Storing the four edges under one lock keeps draw() from seeing a half-moved rectangle.
    QMutexLocker lock(&m_lock);
    m_geo.left = l;
    m_geo.right = r;
    m_geo.top = t;
    m_geo.bottom = b;
}

// Derives the smallest size from the lowest far edge the device accepts and its current near edge.
// A lowest Right of 164 with Left at 100 gives 64; a lowest Right of 120 gives 20, raised to 30.
// If a read fails, 30 is used.
qint64 CVideoRect::minimumSize(bool vertical)
{
    int64_t max = 0, min = 0, current = 0;
    const QString far = m_kind + (vertical ? QStringLiteral("Bottom") : QStringLiteral("Right"));
    const QString near = m_kind + (vertical ? QStringLiteral("Top") : QStringLiteral("Left"));
    if (!m_device || !m_device->getParamIntMaxMin(far.toLocal8Bit().constData(), max, min)
        || !m_device->getParamIntValue(near, current))
        return kMinimumSize;
    const qint64 d = min - current;
    return d <= kMinimumSize ? kMinimumSize : d;
}

// Works on a copy of the geometry and stores the edges together at the end. A corner has two zone
// flags set, so both axes change in one step.
void CVideoRect::resizeStep(int px, int py)
{
    const float sx = m_scaleX.load(), sy = m_scaleY.load();
    Geometry g = geometry();
    // Near edge (top or left) and far edge (bottom or right) of one axis.
    auto nearEdge = [this](int p, float scale, qint64& lo, qint64 hi, bool vertical) {
        // Moving inward stops at the minimum size: with edges 100 and 300 and a minimum of 30, a
        // pointer at 290 puts the near edge at 270. Moving outward stops at 0. The device is asked
        // for the minimum only when shrinking.
        const qint64 t = qint64(float(p) * scale);
        if (t > lo) {
            const qint64 m = minimumSize(vertical);
            lo = t < hi - m ? t : hi - m;
        }
        if (t < lo)
            lo = p > 0 ? t : 0;
    };
    auto farEdge = [this](int p, float scale, qint64 lo, qint64& hi, bool vertical) {
        // With edges 100 and 300 and a minimum of 30, a pointer at 110 sets the far edge to 130.
        // At or before the near edge the pointer is ignored, so the edges cannot swap.
        const qint64 b = qint64(float(p) * scale);
        if (b > hi) {
            hi = b;
        } else if (b > lo) {
            hi = b;
            const qint64 m = minimumSize(vertical);
            if (hi - lo < m)
                hi = lo + m;
        }
    };
    if (m_zone & ZoneTop)
        nearEdge(py, sy, g.top, g.bottom, true);
    if (m_zone & ZoneBottom)
        farEdge(py, sy, g.top, g.bottom, true);
    if (m_zone & ZoneLeft)
        nearEdge(px, sx, g.left, g.right, false);
    if (m_zone & ZoneRight)
        farEdge(px, sx, g.left, g.right, false);
    QMutexLocker lock(&m_lock);
    m_geo.left = g.left;
    m_geo.top = g.top;
    m_geo.right = g.right;
    m_geo.bottom = g.bottom;
}

void CVideoRect::applyRect()
{
    const Geometry g = geometry();
    const QRectF now(g.left, g.top, g.right - g.left, g.bottom - g.top);
    // A drag that ended where it began writes nothing to the camera.
    if (now == m_pressRect || !m_device)
        return;
    int results[4] = {1, 1, 1, 1};  // Left, Top, Right, Bottom
    auto write = [&](int index, const char* suffix, qint64 value) {
        results[index] = m_device->setParamIntValue((m_kind + QLatin1String(suffix)).toLocal8Bit().constData(),
                                                    value)
                             ? 1
                             : 0;
    };
    // The order keeps Top from passing Bottom between the two writes. Going from 100-200 to
    // 300-400, Top first would give 300 against 200, so Bottom goes first. Going back, Top goes
    // first for the same reason.
    if (now.y() > m_pressRect.y() + m_pressRect.height()) {
        write(3, "Bottom", qint64(now.y() + now.height()));
        write(1, "Top", qint64(now.y()));
    } else {
        write(1, "Top", qint64(now.y()));
        write(3, "Bottom", qint64(now.y() + now.height()));
    }
    // Same rule for the horizontal axis, decided separately, since a drag may jump clear of the
    // old position on one axis only.
    if (now.x() > m_pressRect.x() + m_pressRect.width()) {
        write(2, "Right", qint64(now.x() + now.width()));
        write(0, "Left", qint64(now.x()));
    } else {
        write(0, "Left", qint64(now.x()));
        write(2, "Right", qint64(now.x() + now.width()));
    }
    // One failed write does not stop the others. The log shows 1 for success and 0 for failure in
    // the order Left, Top, Right, Bottom, and m_geo keeps the dragged edges.
    if (!(results[0] && results[1] && results[2] && results[3]))
        LOG_ERROR("set rect fail %d %d %d %d", results[0], results[1], results[2], results[3]);
}
