// The code regions of one camera: one record per "CodeRegionSelector" entry, the
// rectangle in the coordinates of the picture the user edits on.
#pragma once

#include "UIComponent/RegionEdit/SelectorRect.h"

#include <QMap>

class CRegionRectManager;

class CRegionRect : public CSelectorRect {
public:
    CRegionRect();
    explicit CRegionRect(const CRegionRectManager& model);

    QString userName() const { return m_userName; }
    bool isUserNameOutputEnable() const { return m_userNameOutputEnable; }
    QString noReadString() const { return m_noReadString; }
    QString partialReadString() const { return m_partialReadString; }
    QString overReadString() const { return m_overReadString; }
    QString goodReadString() const { return m_goodReadString; }
    int expectCodeCount() const { return int(m_expectCodeCount); }

    // Camera writes; each returns -1 without a connected device.
    int setRectApy() { return writeRect(); }
    int setLeftApy(int v);
    int setTopApy(int v);
    int setRightApy(int v);
    int setBottomApy(int v);
    int setCodeRegionEnableApy(bool enable);
    int setExpectCodeCountApy(int count);
    int setCodeRegionUserNameApy(const QString& name);
    int setCodeRegionUserNameOutputEnableApy(bool enable);
    int setCodeRegionNoReadStringApy(const QString& text);
    int setCodeRegionPartialReadStringApy(const QString& text);
    int setCodeRegionOverReadStringApy(const QString& text);
    int setCodeRegionGoodReadStringApy(const QString& text);

    // Reads the region the camera has selected.
    void refresh(const QString& selectorName);
    void readFromDevice();

private:
    friend class CRegionRectManager;
    int writeString(const char* feature, QString& kept, const QString& text);

    int64_t m_expectCodeCount = 0;
    bool m_userNameOutputEnable = false;
    QString m_userName;
    QString m_noReadString;
    QString m_partialReadString;
    QString m_overReadString;
    QString m_goodReadString;
};

class CRegionRectManager : public CSelectorModel {
public:
    CRegionRectManager();

    // 0, or -1 without a connected device (nothing changed then).
    int loadFromDevice(double scaleX, double scaleY);
    int selectRegion(const QString& selectorName) { return select(selectorName); }
    int setCodeRegionMatchCriterionApy(const QString& symbol);
    bool isMatchEnable() const { return m_matchEnable; }
    QString matchCriterion() const { return m_matchCriterion; }
    int64_t regionCount() const { return m_regionCount; }
    QString nextFreeRegion() const;
    // The record inside the map, or null when the name is not there.
    CRegionRect* region(const QString& selectorName);
    bool getRegion(const QString& selectorName, CRegionRect& out) const;
    QMap<QString, CRegionRect> regions() const { return m_regionMap; }
    bool renameRegion(const QString& oldName, const QString& newName);
    // Selects the region and writes "CodeRegionEnable" false.
    void disableRegion(const QString& selectorName);

    static const SRectFeatures& features();

private:
    int64_t m_regionCount = 0;
    bool m_matchEnable = false;
    QString m_matchCriterion;
    QMap<QString, CRegionRect> m_regionMap;
};
