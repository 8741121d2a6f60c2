// Device list: actions on devices and the context menus.
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/DeviceManager.h"
#include "LogicProcessor/RvDevice.h"

#include "Pellor.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>

void CDiscoveryDevicesForm::initContextMenus()
{
    m_groupMenu = new QMenu(this);
    m_actionAddRemote = m_groupMenu->addAction(tr("Add Remote Camera"));
    connect(m_actionAddRemote, &QAction::triggered, this, &CDiscoveryDevicesForm::addRemoteCamera);
    m_deviceMenu = new QMenu(this);
}

void CDiscoveryDevicesForm::on_connectDevice() {}
void CDiscoveryDevicesForm::on_disconnectDevice() {}
void CDiscoveryDevicesForm::on_modifyIp() {}
void CDiscoveryDevicesForm::on_ActionForceIpTriggered() {}
void CDiscoveryDevicesForm::on_singleDeviceConfig() {}
void CDiscoveryDevicesForm::on_btnConnectAll_clicked() {}
void CDiscoveryDevicesForm::on_disconnectAll_clicked() {}
void CDiscoveryDevicesForm::connectAllFinished(int) {}
void CDiscoveryDevicesForm::connectDeviceFinished(CRvDevicePtr, bool) {}
void CDiscoveryDevicesForm::onCloseAllFinished(int) {}
void CDiscoveryDevicesForm::ShowContextMenu(const QPoint&) {}
void CDiscoveryDevicesForm::on_rootItem_rightClicked(const QPoint&) {}
void CDiscoveryDevicesForm::onActionSetDevUserIDTriggered() {}
void CDiscoveryDevicesForm::onActionSaveGenICamXml() {}
void CDiscoveryDevicesForm::on_btn_Copyinfo_clicked() {}
void CDiscoveryDevicesForm::onActionConnectTriggered() {}
void CDiscoveryDevicesForm::onActionPlayTriggered() {}
void CDiscoveryDevicesForm::onActionImportTriggered() {}
void CDiscoveryDevicesForm::onActionExportTriggered() {}
void CDiscoveryDevicesForm::onBatchFinished(QStringList, QStringList, QStringList, bool) {}
