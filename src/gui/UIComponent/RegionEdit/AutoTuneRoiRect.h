// The auto-tune ROIs of one camera: one record per "AutoTuneRoiSelector" entry,
// the rectangle in the coordinates of the picture the user edits on.
#pragma once

#include "UIComponent/RegionEdit/SelectorRect.h"

#include <QMap>

class CAutoTuneRoiManager;

class CAutoTuneRoiRect : public CSelectorRect {
public:
    CAutoTuneRoiRect();

    // -1 without a connected device, else 0.
    int setEnableApy(bool enable);
    int setRectApy() { return writeRect(); }
    void readFromDevice();
    void refresh(const QString& selectorName);

private:
    friend class CAutoTuneRoiManager;
};

class CAutoTuneRoiManager : public CSelectorModel {
public:
    CAutoTuneRoiManager();

    // 0; -1 without a connected device or when the selector cannot be read.
    int loadFromDevice(double scaleX, double scaleY);
    int selectRoi(const QString& selectorName) { return select(selectorName); }
    int64_t roiCount() const { return m_roiCount; }
    QMap<QString, CAutoTuneRoiRect> regions() const { return m_roiMap; }
    // The record inside the map, or null when the name is not there.
    CAutoTuneRoiRect* roi(const QString& selectorName);
    // Selects the ROI and writes "AutoTuneRoiEnable" false.
    void disableRoi(const QString& selectorName);
    QString nextFreeRoi();
    // Writes every ROI as `pictureRect` (display coordinates) and disables it.
    void restoreAll(const QRectF& pictureRect);

    static const SRectFeatures& features();

private:
    CAutoTuneRoiRect makeRecord(const QString& name, int index) const;

    int64_t m_roiCount = 0;
    double m_scaleX = 1, m_scaleY = 1;
    QMap<QString, CAutoTuneRoiRect> m_roiMap;
};
