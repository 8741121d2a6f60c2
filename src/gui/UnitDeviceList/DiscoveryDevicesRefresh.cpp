// Device list: refresh cycle (timing in CDeviceListRefresh), rebuild after a discovery
// run, auto reconnect and remote cameras.
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Acquisition/AccessStatusReader.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/DiscoveryDevicesThread.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInputDialogs.h"
#include "UnitDeviceList/DeviceListRefresh.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include "Pellor.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Corvan::GenICam;

// Keeps the camera rows in step with what discovery finds. While the panel is visible a timer asks
// m_refresh whether a refresh is due; on_reflesh_clicked starts one and holds further ones back
// through the button's checkable flag until the finished message arrives. The result goes to
// updateDeviceList, which updates, adds, removes or disables rows against a snapshot of the device
// map, then settles icons, order and the information pane. Automatic reconnect comes last, after
// the snapshot is dropped. Remote cameras enter by address through a dialog and a discovery run of
// their own.
void CDiscoveryDevicesForm::setClock(std::function<qint64()> msNow) { m_refresh->setClock(std::move(msNow)); }

void CDiscoveryDevicesForm::setUsbAdapterTool(std::shared_ptr<IUsbAdapterTool> tool)
{
    m_refresh->setUsbAdapterTool(std::move(tool));
}

void CDiscoveryDevicesForm::setReconnectDelayMs(int ms) { m_refresh->setReconnectDelayMs(ms); }

void CDiscoveryDevicesForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer runs while the panel is shown and hideEvent stops it. The direct call after it
    // makes the first check at once instead of one interval later.
    m_refresh->timer()->start();
    onRefreshTimer();
}

void CDiscoveryDevicesForm::hideEvent(QHideEvent* event)
{
    m_refresh->timer()->stop();
    QWidget::hideEvent(event);
}

void CDiscoveryDevicesForm::onRefreshTimer()
{
    // A refresh started during shutdown would call into a device manager that is closing down.
    if (CDeviceManager::isQuitting())
        return;
    // A tick is just a chance to refresh; tickDue decides. A due tick takes the same way as a
    // click, so it too is dropped while a run is going on.
    if (m_refresh->tickDue())
        on_reflesh_clicked();
}

void CDiscoveryDevicesForm::on_reflesh_clicked()
{
    QPushButton* reflesh = button("reflesh");
    // The checkable flag serves as a busy latch, not as a button style. It goes off below and
    // comes back when OnUpdateReceive handles EN_MSG_DISCOVERY_FINISHED. A call in between is
    // dropped, not queued.
    if (!reflesh->isCheckable()) {
        LOG_AT(PELLOR_LEVEL_INFO, "[Discovery]on_reflesh_clicked called when reflesh button is false. Drop");
        return;
    }
    m_refresh->markRefreshed();
    // Off before the adapter step and the discovery start, so a call that arrives while these run
    // finds the latch closed.
    reflesh->setCheckable(false);
    refleshUSBVirtualNetCar();
    CDeviceManager::instance()->refreshDevices();
}

void CDiscoveryDevicesForm::refleshUSBVirtualNetCar() { m_refresh->runUsbAdapterStep(); }

// ---------------------------------------------------------------------------
// Rebuild

void CDiscoveryDevicesForm::on_discoveryDevicesFinished() { updateDeviceList(CDeviceManager::instance()->getDeviceMap()); }

SortTreeWidgetItem* CDiscoveryDevicesForm::makeDeviceRow(QTreeWidgetItem* parent, int type, const QString& name,
                                                         const QString& key, const SDeviceSortInfo& info)
{
    // The parent takes the row in as its child and owns it, so callers such as addDeviceItem may
    // ignore the returned pointer.
    auto* row = new SortTreeWidgetItem(parent, type);
    // With this flag Qt would toggle the box on a click and on_deviceList_itemClicked would toggle
    // it back.
    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    // Its icon form comes with the first view of the row: hundreds of rows would
    // otherwise make hundreds of styled forms nobody sees.
    row->setData(0, OwesIconFormRole, true);
    // Check data is what makes a box appear, so outside multi-select mode the row gets none.
    if (isMultiSelect())
        row->setCheckState(0, Qt::Unchecked);
    row->setText(1, name);
    row->setToolTip(1, name);
    // The key is the link between row and camera: row lookups compare this role, while the name
    // may change or be shared by two cameras.
    row->setData(1, KeyRole, key);
    row->setData(1, SortInfoRole, QVariant::fromValue(info));
    return row;
}

namespace {
void setRowTexts(QTreeWidgetItem* row, const QString& name, const SDeviceSortInfo& info)
{
    // Values are written just when they differ, so a refresh that finds the same cameras causes no
    // item changes and no repaint. The tooltip repeats the name and changes with it.
    if (row->text(1) != name) {
        row->setText(1, name);
        row->setToolTip(1, name);
    }
    if (!(SortTreeWidgetItem::sortInfo(row) == info))
        row->setData(1, SortTreeWidgetItem::SortInfoRole, QVariant::fromValue(info));
}
} // namespace

void CDiscoveryDevicesForm::addDeviceItem(int groupType, const QString& name, const QString& key,
                                          const SDeviceSortInfo& info)
{
    // An interface without a group row shows no cameras; the device is skipped.
    QTreeWidgetItem* group = m_interfaceGroups.value(groupType);
    if (!group)
        return;
    QTreeWidgetItem* row = m_rowIndex.value(key);
    // The index holds one row per key across the interface groups. A miss, or a row under another
    // group, leads to a search of this group itself. That also finds rows added earlier in the
    // same rebuild, which are not entered in the index, and so avoids a second row for the key.
    if (!row || row->parent() != group) {
        row = nullptr;
        for (int c = 0; c < group->childCount() && !row; ++c)
            if (group->child(c)->data(1, KeyRole).toString() == key)
                row = group->child(c);
    }
    if (row) {
        setRowTexts(row, name, info);
        return;
    }
    // Group types lie 4 above the type of their rows: GigE group 1005 gives row type 1001.
    makeDeviceRow(group, groupType - 4, name, key, info);
}

void CDiscoveryDevicesForm::forgetRow(QTreeWidgetItem* item)
{
    // Must run before a row is deleted, since the strip and m_selectedRow hold bare pointers to
    // it. updateDeviceList also calls it for rows it merely disables, so that an absent camera
    // does not stay selected.
    m_strip->forget(item);
    if (item == m_selectedRow)
        m_selectedRow = nullptr;
}

void CDiscoveryDevicesForm::updateDeviceList(const QMap<QString, CRvDevicePtr>& devices)
{
    // The access reads asked for below start together when the rebuild is done.
    const AccessStatusReader::Burst accessReads;
    // Rows are laid out once, for the icon forms of the view, when the tree is complete.
    QScopedValueRollback<bool> rebuilding(m_inRebuild, true);
    // Row checks look devices up in this map, not one by one under the manager's lock.
    struct Snapshot {
        CDiscoveryDevicesForm* form;
        void end()
        {
            form->m_snapshot = nullptr;
            form->m_snapshotRows.clear();
        }
        // Covers each way out of the function. m_snapshot points at the caller's map, which may be
        // a temporary as in on_discoveryDevicesFinished, so the pointer must not outlive this
        // call. Running end() a second time does no harm.
        ~Snapshot() { end(); }
    } snapshot{this};
    m_snapshot = &devices;
    m_snapshotRows.clear();
    m_snapshotRows.reserve(devices.size());
    // Rows of the interface groups by key, for this rebuild.
    m_rowIndex.clear();
    m_rowIndex.reserve(devices.size());
    for (QTreeWidgetItem* group : qAsConst(m_interfaceGroups))
        for (int c = 0; c < group->childCount(); ++c)
            m_rowIndex.insert(group->child(c)->data(1, KeyRole).toString(), group->child(c));
    QSet<QString> keys;
    keys.reserve(devices.size());
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        const CRvDevicePtr& device = it.value();
        if (!device)
            continue;
        const ICameraPtr camera = device->getCamera();
        const CInternalCameraPtr internal = device->getInternalCamera();
        // A device without its camera objects can give neither type nor key. Its row, if it has
        // one, still stays, because the map's own keys are added to the kept set further down.
        if (!camera || !internal) {
            LOG_ERROR("Device getCamera failed,key:[%s]", qPrintable(it.key()));
            continue;
        }
        const int groupType = deviceItemType(int(camera->getType()), true);
        QString name;
        if (!device->generateDeviceNameByUserID(name))
            LOG_AT(PELLOR_LEVEL_ERROR, "generateDeviceNameByUserID failed");
        // 1000 stands for a camera type with no interface group, so there is no place to put a
        // row.
        if (groupType == 1000) {
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]Device getType failed,device name:[%s]", qPrintable(name));
            continue;
        }
        // The MAC and IP texts start empty and are filled for GigE cameras; for the others they
        // stay so.
        SDeviceSortInfo info(QString::fromLocal8Bit(internal->getModelName()),
                             QString::fromLocal8Bit(camera->getSerialNumber()), QString(), QString());
        const bool gige = camera->getType() == eTypeGigE;
        if (gige) {
            CInternalGigECameraInfo gigeInfo(internal);
            CString text;
            if (gigeInfo.getMacAddress(text))
                info.texts[SDeviceSortInfo::Mac] = QString::fromLocal8Bit(text.c_str());
            if (gigeInfo.getIpAddress(text))
                info.texts[SDeviceSortInfo::Ip] = QString::fromLocal8Bit(text.c_str());
        }
        const QString key = QString::fromLatin1(camera->getKey());
        keys.insert(key);
        // Stores the device with its kind, the number getDeviceType returns: 1005 - 1004 = 1 for
        // GigE. It has to come before the rows are checked, as findDevice looks here first.
        m_snapshotRows.insert(key, SnapshotRow{device, groupType - 1004});
        // Favourites are tried first; a camera updated there is not added under its interface
        // group.
        if (!updateCollectDeviceItem(groupType - 4, name, key, info))
            addDeviceItem(groupType, name, key, info);
        if (gige)
            device->refreshAccessPermission();
    }
    // Keys of the map itself too: a row is kept while the manager knows its camera.
    for (auto it = devices.begin(); it != devices.end(); ++it)
        keys.insert(it.key());

    for (QTreeWidgetItem* group : m_interfaceGroups) {
        // Runs backwards because takeChild moves the later rows up by one; going forwards would
        // skip the row after each removed one.
        for (int c = group->childCount() - 1; c >= 0; --c) {
            QTreeWidgetItem* row = group->child(c);
            if (keys.contains(row->data(1, KeyRole).toString()))
                continue;
            forgetRow(row);
            // takeChild hands the row over to the caller, so it has to be deleted here.
            delete group->takeChild(c);
        }
        if (CDiscoveryRootForm* form = rootForm(group))
            form->setCheckBoxVisible(group->childCount() > 0);
    }
    // Favourites outlive the camera's absence: their rows are disabled instead of deleted and come
    // back to life when the key is found again.
    for (QTreeWidgetItem* list : m_favourites->roots()) {
        if (CDiscoveryRootForm* form = rootForm(list))
            form->setCheckBoxVisible(list->childCount() > 0);
        for (int c = 0; c < list->childCount(); ++c) {
            QTreeWidgetItem* row = list->child(c);
            const bool found = keys.contains(row->data(1, KeyRole).toString());
            if (!found)
                forgetRow(row);
            row->setDisabled(!found);
        }
    }
    // Columns past the icon and the name are dropped when no row holds the strip.
    if (deviceList()->columnCount() > 2 && !m_strip->row())
        deviceList()->setColumnCount(2);

    // May still hold pointers to rows deleted above. With the index empty, addDeviceItem falls
    // back to searching the group.
    m_rowIndex.clear();
    refreshAllIcons();
    // The whole tree expanded: only group rows have children; expanding one that
    // is open already would lay the tree out again for nothing.
    for (QTreeWidgetItem* group : allGroups())
        if (!group->isExpanded())
            group->setExpanded(true);
    checkGroupHeaders();
    sortDeviceItems();
    // If the selected row was deleted or disabled, forgetRow has set this to null and the pane is
    // hidden.
    refleshDeviceInfo(m_selectedRow);
    // Cleared by hand because the icon forms are to be made now, with the tree complete; the
    // rollback object would do it at the end of the function.
    m_inRebuild = false;
    makeIconFormsInView();
    snapshot.end(); // the reconnect below reads the manager's own map

    // Upper-cased first, so "yes" and "Yes" in the settings count too; other values leave
    // reconnect off.
    if (CConfiguration::instance()->autoReconnect.toUpper() == QLatin1String("YES"))
        on_Reconnect(CDeviceManager::instance()->getDeviceMap());
}

// ---------------------------------------------------------------------------
// Auto reconnect

void CDiscoveryDevicesForm::on_Reconnect(const QMap<QString, CRvDevicePtr>& devices) { m_refresh->reconnect(devices); }

// ---------------------------------------------------------------------------
// Remote cameras

void CDiscoveryDevicesForm::addRemoteCamera()
{
    CUnicastDlg dialog(QApplication::activeWindow());
    if (!m_remoteAddress.isEmpty())
        dialog.setIp(m_remoteAddress);
    if (tavrin::execModal(&dialog) == QDialog::Accepted) {
        const QString address = dialog.ip();
        // May be dropped when a refresh is running, so the address does not depend on it: the two
        // calls below set it and ask for discovery directly.
        on_reflesh_clicked();
        CDiscoveryDevicesThread::instance()->setPendingUnicastAddress(address);
        CDiscoveryDevicesThread::instance()->requestDiscovery();
        // Kept after an accepted dialog, to fill in the address next time; a cancelled one leaves
        // the former address.
        m_remoteAddress = address;
    }
    dialog.close();
}

void CDiscoveryDevicesForm::showUnicastFail()
{
    showMessageBox(QStringLiteral("<font size='8'>") + tr("Add remote device fail.") + QStringLiteral("</font>"), this,
                   tavrin::MsgOk, tavrin::MsgCritical);
}
