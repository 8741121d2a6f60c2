// The column of one configuration: its name, a "Configure Enable" or "Switch
// Enable" check box (or none) and its parameter groups.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <QVector>
#include <QWidget>

#include <memory>

class CConfigBase;
class CMultiCfgManager;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class CConfigGroup : public QWidget {
    Q_OBJECT
public:
    explicit CConfigGroup(QWidget* parent = nullptr);

    void setDevice(CRvDevicePtr device);
    void init(const SMultiCfgParamList& params, const SMultiCfgInfo& info, bool live);
    void updateParamList(const SMultiCfgParamList& params);
    // A stored configuration as read again: values, name, switching flag and whether it
    // is the enabled one.
    void showStored(const SMultiCfgParamList& params, const SMultiCfgInfo& info, bool current);
    void setTitle(const QString& title);
    void showConfigurePage();
    void showSwitchPage(bool enabled);
    void setMode(int mode);
    void retranslate();
    void dispatchMessage(CRvMessagePtr message);
    void connectCheckBoxes();
    void disconnectCheckBoxes();

    int configIndex() const { return m_configIndex; }
    void setConfigIndex(int index) { m_configIndex = index; }
    // The parameter groups; a column not yet shown makes them when asked.
    const QVector<CConfigBase*>& groups() { return makeGroups(), m_groups; }
    // False until the column was shown or its groups were asked for.
    bool hasGroups() const { return !m_groupsPending; }

    QCheckBox* configureCheckBox() const { return m_checkConfigure; }
    QCheckBox* switchCheckBox() const { return m_checkSwitch; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    QString title() const;

signals:
    void update_recieve(CRvMessagePtr message);
    void sigSwitchMultiConfig(CRvDevicePtr device, int index, bool checked);

public slots:
    void onCheckBoxSwitchStateChanged(int state);
    void onCheckBoxConfigureStateChanged(int state);
    void onSwitchOneConfig(CRvDevicePtr device, int index);
    void onSwitchMultiConfig(CRvDevicePtr device, int index, bool checked);
    void onValueChanged(QString name, double value);

protected:
    void enterEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleMessage(CRvMessagePtr message);
    void markCurrent();
    void showCurrent(bool current);
    // Makes the parameter groups held back since init.
    void makeGroups();
    void fitRowsWidth();
    // Makes the editors of the groups in (or reaching into) the scroll area's view.
    void buildGroupsInView();

    CRvDevicePtr m_device;
    std::shared_ptr<CMultiCfgManager> m_manager;
    QVector<CConfigBase*> m_groups;
    // The groups init gave, kept until the column is first shown.
    std::vector<SMultiCfgGroup> m_pendingGroups;
    bool m_groupsPending = false;
    bool m_live = false;
    bool m_storedSwitch = false; // the switching flag as last read from the model
    int m_mode = -1; // the last mode given, -1 before any
    int m_configIndex = -1;
    QLabel* m_labelName = nullptr;
    QStackedWidget* m_stack = nullptr;
    QCheckBox* m_checkConfigure = nullptr;
    QCheckBox* m_checkSwitch = nullptr;
    QVBoxLayout* m_groupLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
};
