/*
 * Mirrors a camera's code regions in a map of records and writes changes back feature by feature.
 * The region features refer to whichever region the camera's selector points at, so a region has
 * to be selected before its record reads or writes. The manager's own methods select and then
 * compare m_lastSelector with the wanted name; the record methods rely on the caller having done
 * so. loadFromDevice fills the map, and the setters change the stored value together with the
 * camera's.
 */
#include "UIComponent/RegionEdit/RegionRect.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include "Utils/DebugOutput.h"

#include <QDebug>

// Upper bound of regions read from a camera.
static const int64_t kMaxRegions = 64;

// Built on first use, so the constructors here can rely on it whatever the order of static
// initialization.
const SRectFeatures& CRegionRectManager::features()
{
    static const SRectFeatures f{"CodeRegionSelector", "CodeRegionEnable", "CodeRegionLeft",
                                 "CodeRegionTop",      "CodeRegionRight",  "CodeRegionBottom"};
    return f;
}

CRegionRect::CRegionRect() : CSelectorRect(CRegionRectManager::features()) {}

// Takes over the model's device, so that loadFromDevice can read into the new record at once.
CRegionRect::CRegionRect(const CRegionRectManager& model) : CSelectorRect(CRegionRectManager::features())
{
    m_device = model.device();
}

int CRegionRect::setLeftApy(int v)
{
    if (!connected())
        return -1;
    // Moves the left edge and keeps the right one, so the width must be corrected while m_x still
    // holds the old value. With x 10 and width 50, v 20 gives width 40 and x 20; the right edge
    // stays at 60. v has to lie left of that edge, or the width drops to zero or below.
    m_width -= v - m_x;
    m_x = v;
    return setRectApy();
}

int CRegionRect::setTopApy(int v)
{
    if (!connected())
        return -1;
    // Same as for the left edge: y 5 and height 30 with v 15 become height 20 and y 15, and the
    // bottom stays at 35.
    m_height -= v - m_y;
    m_y = v;
    return setRectApy();
}

int CRegionRect::setRightApy(int v)
{
    if (!connected())
        return -1;
    // The origin stays, so only the width follows: x 10 and v 70 give 60.
    m_width = v - m_x;
    return setRectApy();
}

int CRegionRect::setBottomApy(int v)
{
    if (!connected())
        return -1;
    m_height = v - m_y;
    return setRectApy();
}

int CRegionRect::setCodeRegionEnableApy(bool enable)
{
    if (!connected())
        return -1;
    m_enable = enable;
    m_device->setParamBoolValue("CodeRegionEnable", enable);
    return 0;
}

int CRegionRect::setExpectCodeCountApy(int count)
{
    if (!connected())
        return -1;
    m_expectCodeCount = count;
    return m_device->setParamIntValue("CodeRegionExpectedNum", count) ? 1 : 0;
}

int CRegionRect::setCodeRegionUserNameApy(const QString& name)
{
    if (!connected())
        return -1;
    m_userName = name;
    return m_device->setParamStringValue("CodeRegionUserName", name) ? 1 : 0;
}

int CRegionRect::setCodeRegionUserNameOutputEnableApy(bool enable)
{
    if (!connected())
        return -1;
    m_userNameOutputEnable = enable;
    return m_device->setParamBoolValue("CodeRegionUserNameOutputEnable", enable) ? 1 : 0;
}

int CRegionRect::writeString(const char* feature, QString& kept, const QString& text)
{
    if (!connected())
        return -1;
    // An edit field can report the end of editing without a change; equal text returns 0 and costs
    // no camera write.
    if (text == kept)
        return 0;
    kept = text;
    return m_device->setParamStringValue(feature, text) ? 1 : 0;
}

int CRegionRect::setCodeRegionNoReadStringApy(const QString& text)
{
    if (connected() && text != m_noReadString)
        qCDebug(lcTavrinDebug) << "CRegionRect setCodeRegionNoReadStringApy";
    return writeString("CodeRegionNoReadString", m_noReadString, text);
}

int CRegionRect::setCodeRegionPartialReadStringApy(const QString& text)
{
    return writeString("CodeRegionPartialReadString", m_partialReadString, text);
}

int CRegionRect::setCodeRegionOverReadStringApy(const QString& text)
{
    return writeString("CodeRegionOverReadString", m_overReadString, text);
}

int CRegionRect::setCodeRegionGoodReadStringApy(const QString& text)
{
    return writeString("CodeRegionGoodReadString", m_goodReadString, text);
}

void CRegionRect::refresh(const QString& selectorName)
{
    if (!connected())
        return;
    m_selectorName = selectorName;
    m_device->getParamBoolValue(QStringLiteral("CodeRegionEnable"), m_enable);
    // A disabled region keeps the details it had; only its name and enable flag are brought up to
    // date.
    if (m_enable)
        readFromDevice();
}

void CRegionRect::readFromDevice()
{
    if (!connected())
        return;
    m_device->getParamStringValue(QStringLiteral("CodeRegionUserName"), m_userName);
    m_device->getParamBoolValue(QStringLiteral("CodeRegionUserNameOutputEnable"), m_userNameOutputEnable);
    m_device->getParamIntValue(QStringLiteral("CodeRegionExpectedNum"), m_expectCodeCount);
    readRect();
    m_device->getParamStringValue(QStringLiteral("CodeRegionNoReadString"), m_noReadString);
    m_device->getParamStringValue(QStringLiteral("CodeRegionOverReadString"), m_overReadString);
    m_device->getParamStringValue(QStringLiteral("CodeRegionPartialReadString"), m_partialReadString);
    m_device->getParamStringValue(QStringLiteral("CodeRegionGoodReadString"), m_goodReadString);
}

CRegionRectManager::CRegionRectManager() : CSelectorModel(features()) {}

int CRegionRectManager::loadFromDevice(double scaleX, double scaleY)
{
    if (!connected())
        return -1;
    m_device->getParamBoolValue(QStringLiteral("CodeRegionMatchEnable"), m_matchEnable);
    m_device->getParamEnumValue(QStringLiteral("CodeRegionMatchCriterion"), m_matchCriterion);
    int64_t count = 0;
    // A failed read leaves the earlier count in place. The clamp bounds the loop below: 100
    // becomes 64 and -3 becomes 0.
    if (m_device->getParamIntValue(QStringLiteral("CodeRegionMatchRegionNum"), count))
        m_regionCount = qBound<int64_t>(0, count, kMaxRegions);
    // Pointers handed out by region() are invalid from here on.
    m_regionMap.clear();
    for (int64_t i = 1; i <= m_regionCount; ++i) {
        CRegionRect record(*this);
        const QString name = QStringLiteral("Region") + QString::number(i);
        record.m_scaleX = scaleX;
        record.m_scaleY = scaleY;
        selectRegion(name);
        // Set even if the camera refuses the selection, so the map gets an entry for every number
        // up to m_regionCount, some perhaps holding only defaults.
        record.m_selectorName = name;
        // Only a region the camera has selected may be read.
        if (m_lastSelector == name) {
            m_device->getParamBoolValue(QStringLiteral("CodeRegionEnable"), record.m_enable);
            if (record.m_enable)
                record.readFromDevice();
        }
        record.m_index = int(i);
        m_regionMap.insert(name, record);
    }
    return 0;
}

int CRegionRectManager::setCodeRegionMatchCriterionApy(const QString& symbol)
{
    if (!connected())
        return -1;
    m_matchCriterion = symbol;
    return m_device->setParamEnumValue("CodeRegionMatchCriterion", symbol) ? 1 : 0;
}

// Returns the lowest region not enabled: with Region1 and Region3 enabled it is Region2. The
// string is null when all are in use.
QString CRegionRectManager::nextFreeRegion() const
{
    for (int64_t i = 1; i <= m_regionCount; ++i) {
        const QString name = QStringLiteral("Region") + QString::number(i);
        auto it = m_regionMap.constFind(name);
        if (it == m_regionMap.constEnd() || !it->isEnable())
            return name;
    }
    return QString();
}

CRegionRect* CRegionRectManager::region(const QString& selectorName)
{
    auto it = m_regionMap.find(selectorName);
    return it == m_regionMap.end() ? nullptr : &it.value();
}

bool CRegionRectManager::getRegion(const QString& selectorName, CRegionRect& out) const
{
    auto it = m_regionMap.constFind(selectorName);
    if (it == m_regionMap.constEnd())
        return false;
    out = it.value();
    return true;
}

bool CRegionRectManager::renameRegion(const QString& oldName, const QString& newName)
{
    // Takes the first match in key order, which is text order: Region10 comes before Region2.
    for (auto it = m_regionMap.begin(); it != m_regionMap.end(); ++it) {
        if (it->userName() != oldName)
            continue;
        selectRegion(it.key());
        // Without this check the new name could land on another region.
        if (m_lastSelector != it.key())
            return false;
        it->setCodeRegionUserNameApy(newName);
        return true;
    }
    return false;
}

void CRegionRectManager::disableRegion(const QString& selectorName)
{
    CRegionRect* record = region(selectorName);
    if (!record || !record->connected())
        return;
    selectRegion(selectorName);
    if (m_lastSelector != selectorName)
        return; // never disable whatever region the camera has selected
    record->setCodeRegionEnableApy(false);
}
