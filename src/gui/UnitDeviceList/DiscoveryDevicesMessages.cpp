// Device list: device messages (connection, stream, access); the notices they lead to
// are CDeviceNotices.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceList/DeviceInfoPane.h"
#include "UnitDeviceList/DeviceListRefresh.h"
#include "UnitDeviceList/DeviceNotices.h"
#include "UnitDeviceList/DeviceRowStrip.h"

#include "Pellor.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// A camera named as the list names it (model or user ID, and its address); its key when
// that cannot be had.
QString listName(const CRvDevicePtr& device)
{
    // The device must not be null; callers check it first. An empty name counts as a failure too,
    // so a notice does not go out without saying which camera it means.
    QString name;
    if (!device->generateDeviceNameByUserID(name) || name.isEmpty())
        return device->getCameraKey();
    return name;
}
} // namespace

// ---------------------------------------------------------------------------
// Device messages

void CDiscoveryDevicesForm::update(CRvMessagePtr message)
{
    // Touches no widget: messages the list cares about are passed on through update_receive, and
    // OnUpdateReceive holds the handling. A message type given a case there needs one here as
    // well, or this function drops it in the default branch.
    if (!message)
        return;
    switch (message->getType()) {
    case EN_MSG_DISCOVERY_FINISHED:
    case EN_MSG_CONNECTED:
    case EN_MSG_CONNECT_FAILED:
    case EN_MSG_DISCONNECTED:
    case EN_MSG_CLOSED_OFFLINE:
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_ACCESS_CHANGED:
    case EN_MSG_STREAM_STARTED_2:
    case EN_MSG_STREAM_STOPPED_2:
        emit update_receive(message);
        break;
    case EN_MSG_STREAM_EVENT: // only the silence is told here
        // Other stream events stop here, so they cause no signal.
        if (message->getStreamArg().eventId == Corvan::GenICam::eStreamSilent)
            emit update_receive(message);
        break;
    default:
        break;
    }
}

void CDiscoveryDevicesForm::OnUpdateReceive(CRvMessagePtr message)
{
    if (!message)
        return;
    const CRvDevicePtr device = message->getDevice();
    switch (message->getType()) {
    case EN_MSG_DISCOVERY_FINISHED:
        // Slots connected directly run before the next line, while on_reflesh_clicked still drops
        // new refreshes.
        emit discoveryDevicesFinished();
        // Checkable is the "no refresh running" mark: on_reflesh_clicked turns it off when it
        // starts a run, and without this line later clicks and timer ticks would be dropped.
        ui->reflesh->setCheckable(true);
        break;
    case EN_MSG_CONNECTED:
        // Emitted even without a device; refreshDeviceState, which on_OpenDeviceSuccess calls,
        // returns on null.
        emit openDeviceSuccess(device);
        if (device)
            CDeviceManager::instance()->setPlayState(device->getDeviceTag(), 0);
        break;
    case EN_MSG_CONNECT_FAILED: {
        // Without a device there is neither a name to show nor a row to mark.
        if (!device)
            break;
        // Name and reason come from outside the program's own texts and are escaped, so that
        // characters such as < are shown and not read as markup.
        QString text = tavrin::escapeMessageText(listName(device)) + tr(" Connection failed!");
        const QString reason = device->connectError();
        if (!reason.isEmpty())
            text += tavrin::escapeMessageText(QStringLiteral("\n") + reason);
        // Done before the branch below, so the row's mark is brought up to date whether the
        // failure gets its own box or goes into the collected report. A camera without a row gives
        // a null item, which loadItemIcon logs and leaves.
        loadItemIcon(findDeviceItem(device));
        // A reader of "Connect all" is named in the one message at its end.
        if (CDeviceManager::instance()->isConnectAllReportPending()) {
            // simplified() folds line breaks and runs of spaces into single spaces, so each
            // refusal takes one line of the report: a reason "no answer\n  from camera" is added
            // as " no answer from camera".
            m_connectAllRefusals << readerName(device) + tr(" Connection failed!") +
                                        (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason.simplified().toHtmlEscaped());
            break;
        }
        showMessageBox(text, window(), tavrin::MsgOk, tavrin::MsgCritical, QString());
        break;
    }
    case EN_MSG_DISCONNECTED:
        emit closeDeviceSuccess(device);
        break;
    case EN_MSG_CLOSED_OFFLINE:
        // Needs no device, so it also runs for a message that carries none.
        m_refresh->armEarly();
        if (device && device->takeLostNotice())
            showLostNotice(listName(device));
        break;
    case EN_MSG_STREAM_STARTED:
    case EN_MSG_STREAM_STARTED_2:
        setStreamIcon(device, true);
        break;
    case EN_MSG_STREAM_STOPPED:
    case EN_MSG_STREAM_STOPPED_2:
        setStreamIcon(device, false);
        break;
    case EN_MSG_ACCESS_CHANGED:
        onRefreshAccessStatus(device);
        break;
    case EN_MSG_STREAM_EVENT:
        // The same test as in update(), so a different stream event that reaches this slot by
        // another way shows no notice. The device is checked because listName reads it.
        if (device && message->getStreamArg().eventId == Corvan::GenICam::eStreamSilent)
            showSilentStreamNotice(device->getCameraKey(), listName(device));
        break;
    default:
        break;
    }
}

void CDiscoveryDevicesForm::showSilentStreamNotice(const QString& cameraKey, const QString& cameraName)
{
    CDeviceNotices(this).showSilentStream(cameraKey, cameraName);
}

void CDiscoveryDevicesForm::showLostNotice(const QString& cameraName) { CDeviceNotices(this).showLost(cameraName); }

void CDiscoveryDevicesForm::on_OpenDeviceSuccess(CRvDevicePtr device) { refreshDeviceState(device); }
void CDiscoveryDevicesForm::on_CloseDeviceSuccess(CRvDevicePtr device) { refreshDeviceState(device); }

void CDiscoveryDevicesForm::refreshDeviceState(const CRvDevicePtr& device)
{
    // Shared by the open and close slots, which differ in nothing else: the new state is read from
    // the device, not from the signal that came.
    if (!device)
        return;
    // Asked for before the icon is loaded, since loadGigEItemIcon reads the access permission to
    // tell a free camera from one in use elsewhere.
    if (device->isGigECamera())
        device->refreshAccessPermission();
    QTreeWidgetItem* item = findDeviceItem(device);
    if (!item)
        return;
    loadItemIcon(item);
    refleshDeviceInfo(item);
    // The pointer already rests on this row, so no new enter event would come; the handler is
    // called by hand to bring the hover view in line with the new state.
    if (item == m_strip->hovered())
        on_deviceList_itemEntered(item, 0);
}

void CDiscoveryDevicesForm::setStreamIcon(const CRvDevicePtr& device, bool grabbing)
{
    // The mark follows the message and not the device's own flags. A stopped stream goes back to
    // Connected, since the end of a stream does not close the camera. Passing no reason also
    // removes an older warning text from the tooltip.
    if (QTreeWidgetItem* item = findDeviceItem(device))
        setRowIcon(item, grabbing ? IconAcquisition : IconConnected);
}

void CDiscoveryDevicesForm::onRefreshAccessStatus(CRvDevicePtr device)
{
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "sptrDevice is NULL!");
        return;
    }
    QTreeWidgetItem* item = findDeviceItem(device);
    // 1001 is the row type of GigE cameras, the kind that refreshDeviceState asks for access
    // permission.
    if (item && item->type() == 1001) {
        loadItemIcon(item);
        if (item == m_strip->hovered())
            on_deviceList_itemEntered(item, 0);
    }
    // Second, separate step: the row above belongs to the reported camera, while the pane shows
    // the current row, which may be another camera.
    QTreeWidgetItem* current = ui->deviceList->currentItem();
    if (!current || current->type() != 1001)
        return;
    // deviceOf gives null for a disabled row as well as for an unknown key.
    const CRvDevicePtr currentDevice = deviceOf(current);
    if (!currentDevice) {
        LOG_AT(PELLOR_LEVEL_ERROR, "sptrCamera is NULL!");
        return;
    }
    // A change of some other camera must not overwrite the field of the one shown.
    if (currentDevice.get() != device.get())
        return;
    // Replaces one field, so the rest of the pane is not built again for an access change.
    m_infoPane->updateField(QStringLiteral("Access Status"), accessStatusName(device->getAccessPermission()));
}
