// Process-wide hub through which every multi-configuration form learns that a
// configuration of some camera changed. Every signal names its device first;
// receivers ignore the devices that are not their own.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// The module a per-device multi-configuration form shows.
enum EN_CONFIG_FORM_MODULE : int {
    EN_MODULE_SAVE_PARAM = 0,
    EN_MODULE_MULTI_MANAGE = 1,
    EN_MODULE_SWITCH_SETTING = 2,
};

// State of the user-set page's management and switching panels.
enum EN_FORM_STATE : int {
    EN_MANAGE_EXPAND = 0,
    EN_MANAGE_COLLAPSE = 1,
    EN_SWITCH_EXPAND = 2,
    EN_SWITCH_COLLAPSE = 3,
};

Q_DECLARE_METATYPE(EN_CONFIG_FORM_MODULE)
Q_DECLARE_METATYPE(EN_FORM_STATE)

class IConfigSignalTransmit : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use from any thread, alive until exit.
    static IConfigSignalTransmit* getInstance();

signals:
    void sigAddConfig(CRvDevicePtr device);
    void sigRemoveConfig(CRvDevicePtr device, int index);
    void sigSaveMultiConfig(CRvDevicePtr device, int index);
    void sigSwitchOneConfig(CRvDevicePtr device, int index);
    void sigSwitchMultiConfig(CRvDevicePtr device, int index, bool checked);
    void sigRestoreDefault(CRvDevicePtr device);
    void sigRestoreLastSave(CRvDevicePtr device);
    void sigModifyConfigName(CRvDevicePtr device, int index, QString name);
    void sigMultiCfgStateChanged(CRvDevicePtr device, bool on);
    // The model's records were read again after a change: each view shows them as they are.
    void sigConfigsChanged(CRvDevicePtr device);
    void sigFormModuleChange(CRvDevicePtr device, EN_CONFIG_FORM_MODULE module);

private:
    IConfigSignalTransmit();
};
