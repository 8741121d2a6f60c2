#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include "Utils/DebugOutput.h"

#include <QDebug>

#include <cmath>
#include <cstring>

const SRectFeatures& CAutoTuneRoiManager::features()
{
    static const SRectFeatures f{"AutoTuneRoiSelector", "AutoTuneRoiEnable", "AutoTuneRoiLeft",
                                 "AutoTuneRoiTop",      "AutoTuneRoiRight",  "AutoTuneRoiBottom"};
    return f;
}

CAutoTuneRoiRect::CAutoTuneRoiRect() : CSelectorRect(CAutoTuneRoiManager::features()) {}

int CAutoTuneRoiRect::setEnableApy(bool enable)
{
    if (!connected())
        return -1;
    m_enable = enable;
    m_device->setParamBoolValue("AutoTuneRoiEnable", enable);
    return 0;
}

void CAutoTuneRoiRect::readFromDevice()
{
    if (connected())
        readRect();
}

void CAutoTuneRoiRect::refresh(const QString& selectorName)
{
    if (!connected())
        return;
    m_selectorName = selectorName;
    m_device->getParamBoolValue(QStringLiteral("AutoTuneRoiEnable"), m_enable);
    if (m_enable)
        readFromDevice();
}

CAutoTuneRoiManager::CAutoTuneRoiManager() : CSelectorModel(features()) {}

CAutoTuneRoiRect CAutoTuneRoiManager::makeRecord(const QString& name, int index) const
{
    CAutoTuneRoiRect record;
    record.m_device = m_device;
    record.m_scaleX = m_scaleX;
    record.m_scaleY = m_scaleY;
    record.m_selectorName = name;
    record.m_index = index;
    return record;
}

int CAutoTuneRoiManager::loadFromDevice(double scaleX, double scaleY)
{
    if (!connected())
        return -1;
    SParamInfo info;
    std::memset(&info, 0, sizeof(info));
    if (m_device->getValue(QLatin1String(features().selector), info) != 0)
        return -1;
    m_roiCount = qBound(0, info.enumCount, int(PARAM_MAX_ENUM_ENTRIES));
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_roiMap.clear();
    for (int i = 1; i <= m_roiCount; ++i) {
        const QString name = QStringLiteral("ROI") + QString::number(i);
        selectRoi(name);
        CAutoTuneRoiRect record = makeRecord(name, i);
        // Only a ROI the camera has selected may be read.
        if (m_lastSelector == name) {
            m_device->getParamBoolValue(QStringLiteral("AutoTuneRoiEnable"), record.m_enable);
            if (record.m_enable)
                record.readFromDevice();
        }
        m_roiMap.insert(name, record);
    }
    return 0;
}

CAutoTuneRoiRect* CAutoTuneRoiManager::roi(const QString& selectorName)
{
    auto it = m_roiMap.find(selectorName);
    return it == m_roiMap.end() ? nullptr : &it.value();
}

void CAutoTuneRoiManager::disableRoi(const QString& selectorName)
{
    CAutoTuneRoiRect* record = roi(selectorName);
    if (!record || !record->connected())
        return;
    selectRoi(selectorName);
    if (m_lastSelector != selectorName)
        return; // never disable whatever ROI the camera has selected
    record->setEnableApy(false);
}

QString CAutoTuneRoiManager::nextFreeRoi()
{
    for (int i = 1; i <= m_roiCount; ++i) {
        const QString name = QStringLiteral("ROI") + QString::number(i);
        auto it = m_roiMap.find(name);
        if (it == m_roiMap.end())
            it = m_roiMap.insert(name, makeRecord(name, i));
        if (!it->isEnable())
            return name;
    }
    return QString();
}

void CAutoTuneRoiManager::restoreAll(const QRectF& pictureRect)
{
    if (!connected())
        return;
    const double sx = std::isfinite(m_scaleX) && m_scaleX > 0 ? m_scaleX : 1.0;
    const double sy = std::isfinite(m_scaleY) && m_scaleY > 0 ? m_scaleY : 1.0;
    const int64_t left = qRound64(pictureRect.x() / sx);
    const int64_t top = qRound64(pictureRect.y() / sy);
    const int64_t right = qRound64((pictureRect.x() + pictureRect.width()) / sx) - 1;
    const int64_t bottom = qRound64((pictureRect.y() + pictureRect.height()) / sy) - 1;
    for (auto it = m_roiMap.constBegin(); it != m_roiMap.constEnd(); ++it) {
        selectRoi(it.key());
        if (m_lastSelector != it.key())
            return;
        qCDebug(lcTavrinDebug) << "+++++++++++++++++++++++++++" << pictureRect.x() << pictureRect.y() << pictureRect.width()
                 << pictureRect.height();
        m_device->setParamBoolValue("AutoTuneRoiEnable", true);
        m_device->setParamIntValue("AutoTuneRoiLeft", left);
        m_device->setParamIntValue("AutoTuneRoiTop", top);
        m_device->setParamIntValue("AutoTuneRoiRight", right);
        m_device->setParamIntValue("AutoTuneRoiBottom", bottom);
        m_device->setParamBoolValue("AutoTuneRoiEnable", false);
    }
}
