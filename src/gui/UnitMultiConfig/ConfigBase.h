// One collapsible parameter group of a configuration column: a header with the
// group's translated name and a collapse toggle, then one value editor per feature.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class CMultiBaseControl;
class QFrame;
class QLabel;

class CConfigBase : public QWidget {
    Q_OBJECT
public:
    explicit CConfigBase(QWidget* parent = nullptr);

    void setDevice(CRvDevicePtr device);
    void init(const SMultiCfgGroup& group, bool live);
    void updateParams(const SMultiCfgGroup& group);
    void dispatchMessage(CRvMessagePtr message);
    void setMode(int mode);
    void retranslate();
    void setExpanded(bool expanded);
    QString groupName() const { return m_groupName; }

    // The editors are made when the group is first shown or an editor is asked for.
    void ensureBuilt();
    bool isBuilt() const { return m_built; }
    // Off: the owner decides when the editors are made (not on the first show).
    void setBuildOnShow(bool on) { m_buildOnShow = on; }
    // The group's height with its rows, before they are made: header and row count.
    int expectedHeight() const;
    // Rows in order, and the parts tests look at.
    QStringList paramNames() const { return m_paramNames; }
    QStringList rowNames();
    CMultiBaseControl* control(const QString& feature) { return ensureBuilt(), m_controls.value(feature); }
    QFrame* paramsFrame() const { return m_paramsFrame; }
    QFrame* groupFrame() const { return m_groupFrame; }
    QLabel* collapseLabel() const { return m_labelCollapse; }
    QLabel* iconLabel() const { return m_labelIcon; }

signals:
    void update_recieve(CRvMessagePtr message);
    void sigValueChanged(QString name, double value);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void build(bool refresh);
    void handleMessage(CRvMessagePtr message);
    void refreshAll();
    void showTitle(const QString& title);

    CRvDevicePtr m_device;
    QString m_groupName;
    QString m_title; // the translated group name, whole
    std::vector<SMultiCfgParamNode> m_nodes;
    QStringList m_paramNames;
    bool m_built = false;
    bool m_buildPending = false;
    bool m_buildOnShow = true;
    bool m_live = false;
    int m_mode = -1; // the last mode given, -1 before any
    QMap<QString, CMultiBaseControl*> m_controls;
    QFrame* m_groupFrame = nullptr;
    QLabel* m_labelGroupName = nullptr;
    QLabel* m_labelCollapse = nullptr;
    QLabel* m_labelIcon = nullptr;
    QFrame* m_paramsFrame = nullptr;
};
