// The LED panel of the image page: the group title, the panel picture and the
// package's light parameters.
#pragma once

#include "UnitCentralWidget/Light/LightBase.h"

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

class CGroupConfig;
class CMyLabel;
class QLabel;

class CLedSetting : public QWidget {
    Q_OBJECT
public:
    explicit CLedSetting(QWidget* parent = nullptr);

    void setDevice(const CRvDevicePtr& device);
    void setGroup(const QString& groupName, const QStringList& items);
    void buildGroup();
    void setLightGroups(const QVector<SLightGroup>& groups);
    void setBackground(const QString& imageName, const QString& folder);
    void setBackgroundSize(int width, int height);
    // Drops messages that have no connected device or no parameter item.
    void updateParam(CRvMessagePtr message);
    void retranslateUi();

    CMyLabel* ledWidget() const { return m_led; }
    CGroupConfig* paramsWidget() const { return m_params; }

private:
    CRvDevicePtr m_device;
    QString m_groupName;
    // Names shown in m_params; updateParam also filters messages by them.
    QStringList m_items;
    // Set by the first buildGroup and not reset, so m_params is filled once.
    bool m_built = false;
    QLabel* m_groupLabel = nullptr;
    // Owned through Qt's parent chain, as are the label and m_params, so no destructor has to
    // delete them.
    CMyLabel* m_led = nullptr;
    CGroupConfig* m_params = nullptr;
};
