// Collapsible parameter group: a header with the group's display name and a fold
// hint, then one row per camera parameter built from the group's entries (list
// form). Category parameters become nested groups.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UnitCentralWidget/Groups/GroupHeader.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CBaseControl;
class CLabelColumn;
class QFrame;
class QLabel;
class QVBoxLayout;

class CGroupConfig : public QWidget {
    Q_OBJECT
public:
    explicit CGroupConfig(QWidget* parent = nullptr);
    ~CGroupConfig() override;

    // Entries a group looks at, those of its nested groups included: each makes
    // at most one row of widgets. A page shares one such budget among its groups.
    static constexpr int kMaxEntries = 256;

    void setDevice(const CRvDevicePtr& device);
    // Before setGroup: the entries this group (and its nested groups) may still look at.
    void setEntryBudget(int entries) { m_entryBudget = entries; }
    // After the build: what is left of it; entriesLeftOut() when it did not suffice.
    int entryBudget() const { return m_entryBudget; }
    bool entriesLeftOut() const { return m_entriesLeftOut; }
    void setGroup(const QString& name, const QStringList& entries);
    void createControls();
    bool hasControls() const { return m_hasControls; }
    void readCameraValues();
    void updateParam(CRvMessagePtr message);
    void retranslateUi();
    void setExpand(bool expand);
    void hideTitleBar();
    std::vector<CBaseControl*> lockControls() const;
    void refreshLockControls();

    // Inspection (pages and tests).
    QString groupName() const { return m_name; }
    QStringList entries() const { return m_entries; }
    bool isBuilt() const { return m_built; }
    bool isGroupVisible() const { return m_visible; }
    const QMap<QString, CBaseControl*>& controls() const { return m_controls; }
    const std::vector<CGroupConfig*>& nestedGroups() const { return m_nested; }
    bool isExpanded() const;
    QFrame* paramsFrame() const { return m_paramsFrame; }

signals:
    void sigVisible(CGroupConfig* group, bool expanded);
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    void applyVisibility(bool visible);

    // form
    QWidget* m_border = nullptr;
    SGroupHeader m_head;
    QLabel* m_groupIcon = nullptr;
    QFrame* m_paramsFrame = nullptr;
    QVBoxLayout* m_paramsLayout = nullptr;

    CRvDevicePtr m_device;
    QString m_name;
    QStringList m_entries;
    bool m_built = false;
    bool m_hasControls = true;
    bool m_visible = true;
    bool m_headerless = false;
    int m_entryBudget = kMaxEntries;
    bool m_entriesLeftOut = false;
    QMap<QString, CBaseControl*> m_controls;
    std::vector<CBaseControl*> m_allControls; // every control made, also those a repeated name replaced in the map
    std::vector<CGroupConfig*> m_nested;
    std::vector<CBaseControl*> m_ownLockControls;
    CLabelColumn* m_labelColumn = nullptr;
};
