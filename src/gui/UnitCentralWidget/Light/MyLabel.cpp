/*
 * Paints a light panel and lets the user switch its light groups with the mouse. m_states holds
 * the last known state of each group, filled by refreshStates from the device and used by
 * paintEvent, so painting does not query the device. Mouse moves choose the hovered group, and a
 * left click toggles it through ledStateChanged. Group areas are given in background pixels and
 * pass through areaOf for both drawing and hit tests, which keeps the two in step.
 */
#include "UnitCentralWidget/Light/MyLabel.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QMouseEvent>
#include <QPainter>

#define LABEL_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CMyLabel", __LINE__, (function), format, ##__VA_ARGS__)

// Without tracking, Qt sends move events only while a button is held, and hovering would not be
// noticed.
CMyLabel::CMyLabel(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

// A null device does not replace the current one; the states are read again either way.
void CMyLabel::setDevice(const CRvDevicePtr& device)
{
    if (device)
        m_device = device;
    refreshStates();
}

void CMyLabel::setLightGroups(const QVector<SLightGroup>& groups)
{
    m_groups = groups;
    refreshStates();
    QWidget::update();
}

// areaOf divides by the scale, so 0 is replaced by 1.
void CMyLabel::setScale(double scale) { m_scale = scale == 0 ? 1.0 : scale; }

void CMyLabel::setBackgroundImg(const QString& imageName, const QString& folder)
{
    QImage image;
    if (!CLightBase::isSafeEntry(imageName) || !image.load(QStringLiteral("%1/%2/%3").arg(CLightBase::pictureRoot(), folder, imageName))) {
        LABEL_LOG("CMyLabel::setBackgroundImg", "[ERROR] Load source image failed.");
        m_background = QImage();
        return;
    }
    m_background = image;
    // The cache is keyed by file name alone, so pictures of the former folder must go before the
    // same names are looked up in the new one.
    if (m_folder != folder)
        m_pictures.clear();
    m_folder = folder;
}

const QImage& CMyLabel::picture(const QString& name)
{
    auto it = m_pictures.find(name);
    if (it == m_pictures.end()) {
        QImage image;
        if (CLightBase::isSafeEntry(name))
            image.load(QStringLiteral("%1/%2/%3").arg(CLightBase::pictureRoot(), m_folder, name));
        // A failed load is stored as a null image, so a missing picture is not tried again on each
        // repaint.
        it = m_pictures.insert(name, image);
    }
    return it.value();
}

void CMyLabel::refreshStates()
{
    m_states.clear();
    if (!m_device)
        return;
    for (const SLightGroup& g : m_groups) {
        QString symbol;
        // A group that cannot be read gets no entry. Its state is then an empty string, neither
        // "On" nor "Off", and it is drawn without lit or hover picture.
        if (m_device->getParamEnumValue(g.name, symbol))
            m_states.insert(g.name, symbol);
    }
}

QRect CMyLabel::areaOf(const SLightGroup& g) const
{
    QRect r;
    // Fractions are cut. At scale 2, left 101 and right 199 become 50 and 99, an area 50 wide
    // because both edges count.
    r.setLeft(int(g.rect.left() / m_scale));
    r.setTop(int(g.rect.top() / m_scale));
    r.setRight(int(g.rect.right() / m_scale));
    r.setBottom(int(g.rect.bottom() / m_scale));
    return r;
}

void CMyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawImage(rect(), m_background);
    for (const SLightGroup& g : m_groups) {
        if (m_states.value(g.name) == QLatin1String("On")) {
            const QImage& lit = picture(g.imgSelected);
            if (!lit.isNull())
                painter.drawImage(areaOf(g), lit);
        }
    }
    if (!m_hover)
        return;
    for (const SLightGroup& g : m_groups) {
        // A lit group keeps its lit picture under the mouse; the hover picture is only for groups
        // that are "Off".
        if (g.name != m_hoverName || m_states.value(g.name) != QLatin1String("Off"))
            continue;
        const QImage& hover = picture(g.imgHover);
        if (!hover.isNull())
            painter.drawImage(areaOf(g), hover);
    }
}

void CMyLabel::mouseMoveEvent(QMouseEvent* event)
{
    m_hover = false;
    m_hoverName.clear();
    for (const SLightGroup& g : m_groups) {
        // Where areas overlap, the first group in the list takes the mouse.
        if (areaOf(g).contains(event->pos())) {
            m_hover = true;
            m_hoverName = g.name;
            break;
        }
    }
    QWidget::update();
}

void CMyLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_hover)
        ledStateChanged();
}

void CMyLabel::leaveEvent(QEvent* event)
{
    m_hover = false;
    m_hoverName.clear();
    QWidget::update();
    QWidget::leaveEvent(event);
}

void CMyLabel::showEvent(QShowEvent* event)
{
    refreshStates();
    QWidget::showEvent(event);
}

void CMyLabel::ledStateChanged()
{
    if (!m_device) {
        LABEL_LOG("CMyLabel::ledStateChanged", "[ERROR] [%s]camDevice is NULL.", "CMyLabel::ledStateChanged");
        return;
    }
    QString symbol;
    if (!m_device->getParamEnumValue(m_hoverName, symbol))
        return;
    // The state was just read from the device, not from m_states. Anything other than "Off" is
    // switched to "Off".
    const QString next = symbol == QLatin1String("Off") ? QStringLiteral("On") : QStringLiteral("Off");
    // m_states changes only when the device accepts the value, so a refused click leaves the
    // picture as it was.
    if (m_device->setParamEnumValue(m_hoverName.toLatin1().constData(), next)) {
        m_states.insert(m_hoverName, next);
        QWidget::update();
    }
}

void CMyLabel::onParamUpdate(CRvMessagePtr message)
{
    if (!message || !message->getDevice() || !message->getDevice()->isConnected())
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    // Loading a user set can change several lights at once, so all states are read again instead
    // of using the message's value.
    if (item->name == QLatin1String("UserSetLoad") || isLightName(item->name)) {
        refreshStates();
        QWidget::update();
    }
}

bool CMyLabel::isLightName(const QString& name) const
{
    for (const SLightGroup& g : m_groups)
        if (g.name == name)
            return true;
    return false;
}
