// Settings page "configuration management" of one camera: user sets or multi-
// configurations, parameter file export and import, factory restore and restart.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "UIComponent/Modal/ModalSeam.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CConfigChangeForm;
class CConfigModifyForm;
class CMoreConfig;
class CMultiCfgManager;
class CMultiConfigDialog;
class CStatusLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

class CConfigManagement : public QWidget {
    Q_OBJECT
public:
    CConfigManagement(CRvDevicePtr device, QWidget* parent = nullptr);
    ~CConfigManagement() override;

    // Any thread: a device message of any device that has a page.
    virtual void receiveMessage(CRvMessagePtr message);
    void retranslateUi();

    bool isUserSetLayout() const { return userSetLayout; }
    CConfigModifyForm* modifyForm() const;
    CConfigChangeForm* changeForm() const;
    CMultiConfigDialog* openMultiConfigDialog() const;
    CMoreConfig* lastMoreConfigDialog() const;

signals:
    void update_receive(CRvMessagePtr message);
    void sigFormModuleChange(CRvDevicePtr device, EN_CONFIG_FORM_MODULE module);

public slots:
    void on_btnCfgSave_clicked();
    void on_btnRestore_clicked();
    void on_btnRestoreFactory_clicked();
    void on_btn_Export_clicked();
    void on_btn_Import_clicked();
    void on_btn_RestartDevice_clicked();
    void on_btnMoreCfg_clicked();
    void onMultiCfgStateChanged(CRvDevicePtr device, bool on);
    void onFormStateChange(EN_FORM_STATE state);
    void onRestoreConfig(CRvDevicePtr device);
    void on_btnRestoreOld_clicked();
    void on_btnCfgSaveOld_clicked();
    void on_btnRestoreFactory_old_clicked();
    void on_btnMultiConfigSetting_clicked();
    void on_check_MainSwitchEnable_stateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Form;
    void setDevice(CRvDevicePtr device);
    void loadMultiConfigs();
    void applyMainSwitchState(bool on);
    void setMainSwitchControlsEnabled(bool on);
    void setUserConfigIndex(int n);
    void setTransferButtonsEnabled(bool on);
    bool showResult(bool ok);
    void OnUpdateReceive(CRvMessagePtr message);
    // GUI thread: hands a message to an open multi-configuration dialog.
    void deliverToDialog(CRvMessagePtr message);
    bool confirm(const QString& question);
    void askSaveUserSet();
    void userSetCommand(const char* command);
    // After a modal call: the page is not being removed and its reader is connected.
    bool stillThere(const tavrin::LiveCheck& live) const;

    Form* ui;
    CRvDevicePtr device;
    std::shared_ptr<CMultiCfgManager> multiCfgManager;
    bool userSetLayout = false;
    QPointer<CMultiConfigDialog> multiConfigDialog;
    QPointer<CMoreConfig> moreConfigDialog;
};
