// Private to the device list's files: the panel's widgets and the helpers several of them use.
#pragma once

#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceList/SdkText.h"

#include <QString>
#include <QTreeWidgetItem>

// Holds plain pointers to the panel's widgets, which the form's methods reach through ui. Each
// pointer starts null and has to be set before the device list is used, because the methods call
// ui->deviceList and ui->reflesh without a null check. The struct has no destructor, so it deletes
// none of the widgets.
struct CDiscoveryDevicesForm::Form {
    QFrame* frame = nullptr;
    QFrame* frame_DevList = nullptr;
    QLabel* Dlist = nullptr;
    QPushButton* btn_ImportCollect = nullptr;
    QPushButton* btn_ExportCollect = nullptr;
    QPushButton* btn_Collect = nullptr;
    QPushButton* btn_sort = nullptr;
    QPushButton* btnConnectAll = nullptr;
    QPushButton* disconnectAll = nullptr;
    QPushButton* reflesh = nullptr;
    QWidget* widget = nullptr;
    QLineEdit* lineEdit_Search = nullptr;
    QCheckBox* btn_MultiSel = nullptr;
    QCheckBox* btn_AllSel = nullptr;
    QTreeWidget* deviceList = nullptr;
    QFrame* frame_DevInfo = nullptr;
    QLabel* DInfo = nullptr;
    QPushButton* btn_Copyinfo = nullptr;
    QTreeWidget* deviceInfo = nullptr;
};
