// Multi-configurations of one camera on the multi-configuration page, in one of
// three modules: saving parameters, management, switching settings.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"

#include <QWidget>

#include <memory>

class CCommonConfigForm;
class CConfigGroup;
class CConfigShowForm;
class CMultiCfgManager;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

class CConfigManagerForm : public QWidget {
    Q_OBJECT
public:
    explicit CConfigManagerForm(QWidget* parent = nullptr);

    void setDevice(CRvDevicePtr device);
    void dispatchMessage(CRvMessagePtr message);
    void retranslateUi();

    CRvDevicePtr device() const { return m_device; }
    // The columns are filled when the form is first shown or one of them is asked for.
    void ensureFilled();
    bool isFilled() const { return !m_fillPending; }
    // Columns of the overview.
    int showCount();
    int module() const { return m_module; }
    QLabel* titleLabel() const { return m_labelTitle; }
    CConfigGroup* curCfgGroup() { return ensureFilled(), m_curCfgGroup; }
    CConfigGroup* saveCfgGroup() { return ensureFilled(), m_saveCfgGroup; }
    CConfigShowForm* showForm() { return ensureFilled(), m_cfgShowForm; }
    CCommonConfigForm* commonForm() const { return m_commonForm; }
    QStackedWidget* stackedWidget() const { return m_stack; }

signals:
    void update_recieve(CRvMessagePtr message);

public slots:
    void onChangeModule(EN_CONFIG_FORM_MODULE module);
    void onAddConfig(CRvDevicePtr device);
    void onRemoveConfig(CRvDevicePtr device, int index);
    void onSaveMultiConfig(CRvDevicePtr device, int index);
    void onSwitchOneConfig(CRvDevicePtr device, int index);
    void onRestoreDefault(CRvDevicePtr device);
    void onRestorelastSave(CRvDevicePtr device);
    void onMultiCfgStateChanged(CRvDevicePtr device, bool on);
    void onModifyConfigName(CRvDevicePtr device, int index, QString name);
    // Columns, names, values and marks as the model's records have them.
    void onConfigsChanged(CRvDevicePtr device);
    void onFormModuleChange(CRvDevicePtr device, EN_CONFIG_FORM_MODULE module);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString titleText(int module) const;
    void initConfigData();
    void addColumns();
    void rebuild();
    void updateBothGroups(int index);
    bool mine(const CRvDevicePtr& device) const { return device && device == m_device; }
    void handleMessage(CRvMessagePtr message);

    CRvDevicePtr m_device;
    std::shared_ptr<CMultiCfgManager> m_manager;
    int m_module = -1;
    // Set by setDevice until the columns are filled: the model's state is read then.
    bool m_fillPending = false;
    QLabel* m_labelTitle = nullptr;
    QHBoxLayout* m_hLayout = nullptr;
    CConfigGroup* m_curCfgGroup = nullptr;
    QStackedWidget* m_stack = nullptr;
    CConfigGroup* m_saveCfgGroup = nullptr;
    CConfigShowForm* m_cfgShowForm = nullptr;
    CCommonConfigForm* m_commonForm = nullptr;
};
