// The LED panel picture: the background with every lit group drawn over it and
// the hover picture of the group under the mouse; a click toggles that group.
#pragma once

#include "UnitCentralWidget/Light/LightBase.h"

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QHash>
#include <QImage>
#include <QWidget>

class CMyLabel : public QWidget {
    Q_OBJECT
public:
    explicit CMyLabel(QWidget* parent = nullptr);

    void setDevice(const CRvDevicePtr& device);
    void setLightGroups(const QVector<SLightGroup>& groups);
    void setScale(double scale);
    void setBackgroundImg(const QString& imageName, const QString& folder);
    void ledStateChanged();
    void onParamUpdate(CRvMessagePtr message);
    // Re-reads the "On"/"Off" state of every group from the camera.
    void refreshStates();

    // Inspection (tests).
    double scale() const { return m_scale; }
    bool isHover() const { return m_hover; }
    QString hoverName() const { return m_hoverName; }
    QRect areaOf(const SLightGroup& group) const;
    QString stateOf(const QString& name) const { return m_states.value(name); }
    const QVector<SLightGroup>& groups() const { return m_groups; }
    bool hasBackground() const { return !m_background.isNull(); }
    // Whether `name` switches one of the light groups.
    bool isLightName(const QString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const QImage& picture(const QString& name);

    bool m_hover = false;
    QVector<SLightGroup> m_groups;
    QString m_hoverName;
    QString m_folder;
    CRvDevicePtr m_device;
    QImage m_background;
    double m_scale = 1.0;
    QHash<QString, QImage> m_pictures; // by file name, loaded once per folder
    QHash<QString, QString> m_states;  // group name -> "On"/"Off"; absent when unreadable
};
