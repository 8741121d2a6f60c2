// Device list: actions on devices, connect and disconnect all, context menus and
// batch parameter files.
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceCall.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/ClosingNotice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Modal/QFileDialogEx.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceIPConfig/SetIPDlg.h"
#include "UnitDeviceList/BatchThread.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInputDialogs.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "UnitDeviceList/MessageText.h"
#include "Utils/Utils.h"

#include "Pellor.h"
#include "SafeFileName.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

using namespace Corvan::GenICam;

namespace {
// Checked before a single connect: with 16 cameras connected the next one is refused, since 16 >=
// 16.
constexpr int kMaxConnections = 16;

} // namespace

// An empty runner brings back the menu's own exec, which returns once the menu has closed.
void CDiscoveryDevicesForm::setMenuRunner(std::function<void(QMenu*, const QPoint&)> runner)
{
    m_menuRunner = std::move(runner);
}

void CDiscoveryDevicesForm::runMenu(QMenu* menu, const QPoint& globalPos)
{
    if (m_menuRunner)
        m_menuRunner(menu, globalPos);
    else
        menu->exec(globalPos);
}

// Both menus are built once and kept. What depends on the clicked row, such as the enabled entries
// and the favourites in the submenu, is set by ShowContextMenu each time the device menu opens.
void CDiscoveryDevicesForm::initContextMenus()
{
    m_groupMenu = new QMenu(this);
    m_actionAddRemote = m_groupMenu->addAction(tr("Add Remote Camera"));
    m_actionAddRemote->setObjectName(QStringLiteral("addRemoteCamera"));
    connect(m_actionAddRemote, &QAction::triggered, this, &CDiscoveryDevicesForm::addRemoteCamera);

    m_deviceMenu = new QMenu(this);
    m_actionRenameUserId = m_deviceMenu->addAction(tr("Set DeviceUserID"));
    m_actionRenameUserId->setObjectName(QStringLiteral("actionRenameUserID"));
    connect(m_actionRenameUserId, &QAction::triggered, this, &CDiscoveryDevicesForm::onActionSetDevUserIDTriggered);
    m_collectMenu = m_deviceMenu->addMenu(tr("Add Device To Favorites List"));
    m_collectMenu->setObjectName(QStringLiteral("menuAddToFavorites"));
    // This entry stays for good: ShowContextMenu deletes the other entries of the submenu and
    // inserts the favourites lists in front of this one.
    m_actionCreateList = m_collectMenu->addAction(tr("Create New Collect List"));
    m_actionCreateList->setObjectName(QStringLiteral("actionCreatNewList"));
    connect(m_actionCreateList, &QAction::triggered, this, &CDiscoveryDevicesForm::on_btn_Collect_clicked);
    m_actionRemoveFromList = m_deviceMenu->addAction(tr("Remove Device From Favorites List"));
    m_actionRemoveFromList->setObjectName(QStringLiteral("actionRemoveDevice"));
    connect(m_actionRemoveFromList, &QAction::triggered, this, &CDiscoveryDevicesForm::onActionRemoveDeviceTriggered);
    // Batch parameter files are offered in the device menu too.
    m_deviceMenu->addSeparator();
    m_actionImport = m_deviceMenu->addAction(tr("Import"));
    m_actionImport->setObjectName(QStringLiteral("Import"));
    connect(m_actionImport, &QAction::triggered, this, &CDiscoveryDevicesForm::onActionImportTriggered);
    m_actionExport = m_deviceMenu->addAction(tr("Export"));
    m_actionExport->setObjectName(QStringLiteral("Export"));
    connect(m_actionExport, &QAction::triggered, this, &CDiscoveryDevicesForm::onActionExportTriggered);

    deviceList()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both slots get every request and sort it out themselves: the first acts on rows of type
    // 1005, the second on child rows that are not group rows.
    connect(deviceList(), &QTreeWidget::customContextMenuRequested, this, &CDiscoveryDevicesForm::on_rootItem_rightClicked);
    connect(deviceList(), &QTreeWidget::customContextMenuRequested, this, &CDiscoveryDevicesForm::ShowContextMenu);
}

// ---------------------------------------------------------------------------
// Connect and disconnect

void CDiscoveryDevicesForm::on_connectDevice()
{
    // Asked before any row is looked at, so the question can come up even when no row can be
    // connected. Results 1 and 2 can be overruled with OK; other results go on without a word.
    const int driver = CheckDriverVersion();
    if (driver == 1 || driver == 2) {
        const QString question = driver == 1
                                     ? tr("Driver not installed, do you want to connect camera?")
                                     : tr("The installed driver version does not match. Do you want to connect the camera?");
        if (showMessageBox(devicelist::wrapped(question), this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion)
            != tavrin::MsgOk)
            return;
    }
    // The row under the mouse comes before the selected one, because the strip's buttons stand on
    // it. A row with a type below 1001 counts in neither place.
    QTreeWidgetItem* item = nullptr;
    if (m_strip->hovered() && m_strip->hovered()->type() >= 1001)
        item = m_strip->hovered();
    else if (m_selectedRow && m_selectedRow->type() >= 1001)
        item = m_selectedRow;
    if (!item || isGroupItemType(item->type()) || item->isDisabled())
        return;
    const QString key = getDeviceKey(item);
    // An empty key is not looked up. The null device is carried through the next checks and ends
    // in the "does not exist" message.
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : CDeviceManager::instance()->getDevice(key);
    if (device)
        emit select_device(device);
    // Set before the checks below, so the row stays the selected one even when its connect is
    // refused.
    m_selectedRow = item;
    QWidget* parent = window();
    const QString rowKey = tavrin::escapeMessageText(item->data(1, KeyRole).toString());
    // The reader's own open rule, which "Connect all" follows too: by what the reader is,
    // not by the row's type (a favourites row is typed as GigE whatever it holds).
    const QString refusal = openRefusalText(int(device ? device->openRefusal() : CRvDevice::EOpenRefusal::None), rowKey);
    // A missing device was passed as None, whose text is empty, so it gets past this check and is
    // reported further down.
    if (!refusal.isEmpty()) {
        showMessageBox(devicelist::wrapped(refusal), parent, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // A slow link is a question and not a refusal: OK goes on with the connect. The device's own
    // type is asked here, for the reason given above for the open rule.
    if (device && device->getCameraType() == 2 && getUSBSpeed(item) != QLatin1String("Super")
        && showMessageBox(devicelist::wrapped(tr("Current physical link is not USB3.0. Connection maybe fail!\nAre you sure you "
                                     "want to continue?")),
                          this, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion)
               != tavrin::MsgOk)
        return;
    if (!device) {
        showMessageBox(devicelist::wrapped(tr("Connection failed. Device does not exist!\n")), parent, tavrin::MsgOk,
                       tavrin::MsgCritical);
        return;
    }
    // Comes before the limit check, so with 16 cameras connected a press on one of them ends
    // quietly and does not report the maximum.
    if (device->isConnected())
        return;
    if (CDeviceManager::instance()->getConnectedDeviceCount() >= kMaxConnections) {
        showMessageBox(devicelist::wrapped(tr("The maximum number of connections has been reached.")), parent, tavrin::MsgOk,
                       tavrin::MsgCritical);
        return;
    }
    // The row's buttons are disabled before the open is asked for, so that a second press does not
    // come in between.
    disableButtonStrip(item);
    device->openDevice(false);
    refleshDeviceInfo(item);
}

void CDiscoveryDevicesForm::on_disconnectDevice()
{
    // Works on the row under the mouse only; unlike the connect, it does not fall back to the
    // selected row.
    QTreeWidgetItem* item = m_strip->hovered();
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "currentItem is NULL!");
        return;
    }
    const QString key = getDeviceKey(item);
    LOG_AT(PELLOR_LEVEL_INFO, "start off device [%s].", qPrintable(key));
    if (isGroupItemType(item->type()) || item->isDisabled())
        return;
    disableButtonStrip(item);
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : CDeviceManager::instance()->getDevice(key);
    if (!device) {
        showMessageBox(devicelist::wrapped(tavrin::escapeMessageText(item->data(1, KeyRole).toString()) + tr(" Device does not exist!")),
                       window(), tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    emit select_device(device);
    // A camera that is already closed has still been announced as selected; only the close is
    // skipped.
    if (!device->isConnected())
        return;
    device->closeDevice(false);
    // CDeviceListRefresh::reconnect picks closed cameras that are still play devices. Without
    // clearing the mark, a camera closed here by the user would qualify to be opened again.
    if (CDeviceManager::instance()->isPlayDevice(device->getDeviceTag()))
        CDeviceManager::instance()->clearPlayDeviceKey(device->getDeviceTag());
}

// An empty result means that there is no refusal, and callers test for just that. Only the address
// text contains the key, which is put in as it is and so must come escaped. The USB texts end with
// a newline that a caller may have to trim.
QString CDiscoveryDevicesForm::openRefusalText(int refusal, const QString& escapedKey) const
{
    switch (CRvDevice::EOpenRefusal(refusal)) {
    case CRvDevice::EOpenRefusal::AddressInvalid:
        return escapedKey + tr(" IP address is invalid!");
    case CRvDevice::EOpenRefusal::UsbDriverMissing:
        return tr("Connection failed. U3V Driver is not installed or is not Working.\n");
    case CRvDevice::EOpenRefusal::UsbPortIncompatible:
        return tr("Connection failed. Device is incompatible with the current USB port!\nPlease "
                  "plug in the device into suitable PC USB port!\n");
    case CRvDevice::EOpenRefusal::None:
        break;
    }
    return QString();
}

void CDiscoveryDevicesForm::on_btnConnectAll_clicked()
{
    CDeviceManager* manager = CDeviceManager::instance();
    // Also true when the list is empty, since 0 equals 0: the button then does nothing.
    if (manager->getConnectedDeviceCount() == manager->getDeviceCount())
        return;
    if (manager->getAccessibleDeviceCount() == 0) {
        // Nothing to open: the readers left closed are named as the batch would name them.
        m_connectAllRefusals.clear();
        // connectDeviceSkipped is called directly here and not through the manager's signal, so
        // both ways build their texts in the same place. A device whose reason it does not handle
        // adds no text, and with no texts at all no box appears.
        for (const CRvDevicePtr& device : manager->getDeviceMap())
            if (device && !device->isConnected())
                connectDeviceSkipped(device, int(CConnectAllThread::skipReason(*device)));
        showConnectAllRefusals();
        return;
    }
    // A queued signal copies its arguments by their registered type, so a CRvDevicePtr sent from
    // another thread needs this before it can arrive.
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    // These connections last for one batch: connectAllFinished takes them away again. Being
    // unique, they do not double when the button is pressed while they are still in place, which
    // would handle each result twice.
    connect(manager, &CDeviceManager::connectAllBegin, this, &CDiscoveryDevicesForm::connectAllBegin, Qt::UniqueConnection);
    connect(manager, &CDeviceManager::connectAllFinished, this, &CDiscoveryDevicesForm::connectAllFinished,
            Qt::UniqueConnection);
    connect(manager, &CDeviceManager::connectDeviceFinished, this, &CDiscoveryDevicesForm::connectDeviceFinished,
            Qt::UniqueConnection);
    connect(manager, &CDeviceManager::connectDeviceSkipped, this, &CDiscoveryDevicesForm::connectDeviceSkipped,
            Qt::UniqueConnection);
    // Both lists are emptied before connectAll, so that nothing of an earlier batch is reported
    // and no early result of this one is thrown away.
    m_connectAllRefusals.clear();
    m_connectAllOpened.clear();
    // Its refusals are told in one message at its end, not each in a box of its own.
    manager->setConnectAllReportPending(true);
    manager->connectAll(1);
    waitDialog()->showWithText(tr("Connecting cameras..."));
}

void CDiscoveryDevicesForm::connectDeviceFinished(CRvDevicePtr device, bool result)
{
    // The reader connected last is selected once all are done: selecting each
    // as it comes would build the settings pages once per reader on the GUI
    // thread, each build undone by the next.
    if (result && device) {
        // Overwritten by each success, so at the end it holds the last one. The list beside it
        // keeps them all, because their stream starts are checked after the batch.
        m_connectAllLast = device;
        m_connectAllOpened << device;
    }
}

// A reader as its row names it ("SimReader-G3 [127.0.10.22]"), followed by its key when
// another reader shows the same name; escaped for a message.
QString CDiscoveryDevicesForm::readerName(const CRvDevicePtr& device) const
{
    if (!device)
        return QString();
    // The text of the reader's row comes first, so a message uses the name the user sees. A reader
    // without a row, or with an empty one, gets the name the device generates.
    auto nameOf = [this](const CRvDevicePtr& d) {
        if (QTreeWidgetItem* row = findDeviceItem(d))
            if (!row->text(1).isEmpty())
                return row->text(1);
        QString name;
        d->generateDeviceNameByUserID(name);
        return name;
    };
    const QString key = device->getCameraKey();
    const QString name = nameOf(device);
    // Without any name the key alone has to identify the reader.
    if (name.isEmpty())
        return tavrin::escapeMessageText(key);
    // Looks for another reader with the same shown name. Two readers that both show "SimReader-G3"
    // come out as "SimReader-G3 (key)", each with its own key. An entry with the same key is not
    // another reader, even if it is a different object.
    bool shared = false;
    for (const CRvDevicePtr& other : CDeviceManager::instance()->getDeviceMap())
        if (other && other != device && other->getCameraKey() != key && nameOf(other) == name) {
            shared = true;
            break;
        }
    return tavrin::escapeMessageText(shared ? tr("%1 (%2)").arg(name, key) : name);
}

// A reader the row's connect would refuse with a message: the batch names it at its end,
// as its row does.
void CDiscoveryDevicesForm::connectDeviceSkipped(CRvDevicePtr device, int reason)
{
    using R = CConnectAllThread::ESkipReason;
    // Comes back escaped, so the texts below put it in as it is; escaping it again would show the
    // escape codes.
    const QString name = readerName(device);
    QString text;
    switch (R(reason)) {
    case R::AddressInvalid: text = openRefusalText(int(CRvDevice::EOpenRefusal::AddressInvalid), name); break;
    // The row's own messages for these do not name the reader: the batch does.
    case R::UsbDriverMissing:
    case R::UsbPortIncompatible:
        // Turns the batch's skip reason into the matching open refusal to reuse the row's text,
        // with the name in front. The trim removes the newline at its end, which would otherwise
        // become an extra break when the texts are joined.
        text = tr("%1: %2").arg(name, openRefusalText(int(reason == int(R::UsbDriverMissing)
                                                              ? CRvDevice::EOpenRefusal::UsbDriverMissing
                                                              : CRvDevice::EOpenRefusal::UsbPortIncompatible),
                                                      name)
                                              .trimmed());
        break;
    // Readers the row's connect would try and see refused: another host holds them, or
    // they do not say whether one does.
    case R::InUse: text = name + tr(" was not connected: another host controls it."); break;
    case R::AccessUnknown: text = name + tr(" was not connected: it does not say whether another host controls it."); break;
    // Other reasons add nothing to the report.
    default: return;
    }
    text = text.trimmed();
    // Equal texts are listed once, so a reader reported twice for the same reason takes one line.
    if (!text.isEmpty() && !m_connectAllRefusals.contains(text))
        m_connectAllRefusals << text;
}

void CDiscoveryDevicesForm::connectAllFinished(int)
{
    CDeviceManager* manager = CDeviceManager::instance();
    // Undoes the connections made by on_btnConnectAll_clicked, so this form hears of a later batch
    // only if it was started with its own button.
    disconnect(manager, &CDeviceManager::connectAllBegin, this, &CDiscoveryDevicesForm::connectAllBegin);
    disconnect(manager, &CDeviceManager::connectAllFinished, this, &CDiscoveryDevicesForm::connectAllFinished);
    disconnect(manager, &CDeviceManager::connectDeviceFinished, this, &CDiscoveryDevicesForm::connectDeviceFinished);
    disconnect(manager, &CDeviceManager::connectDeviceSkipped, this, &CDiscoveryDevicesForm::connectDeviceSkipped);
    waitDialog()->close();
    // The member is given up before the signal goes out. The reset makes sure it is null whatever
    // the move left behind, so the form does not hold the device until the next batch.
    const CRvDevicePtr last = std::move(m_connectAllLast);
    m_connectAllLast.reset();
    // The camera may have dropped out between its own success and the end of the batch, so its
    // state is asked again.
    if (last && last->isConnected())
        emit select_device(last);
    on_reflesh_clicked();
    // The report cannot be made yet: a stream may still be starting, and its failure belongs in
    // the same message.
    reportConnectAllWhenSettled(0);
}

// Checks again every 50 ms until no stream is starting any more. `waitedMs` adds up the steps and
// is not read from a clock: 0, 50, 100 and so on. At 60000 the report is made even if something is
// still starting.
void CDiscoveryDevicesForm::reportConnectAllWhenSettled(qint64 waitedMs)
{
    // A turn later at least: the messages of the last readers' connects are still queued.
    constexpr int kStepMs = 50;
    constexpr qint64 kLimitMs = 60000; // each start is bounded; this bounds them all
    // With the form as context the timer's call is dropped if the form is destroyed first.
    QTimer::singleShot(kStepMs, this, [this, waitedMs] {
        CDeviceManager* manager = CDeviceManager::instance();
        // Three things hold the report back: the manager's batch, its thread, and an opened reader
        // whose stream is still starting. A reader that has lost its connection no longer counts,
        // so it does not use up the whole limit.
        bool starting = manager->isConnectingAll() || CConnectAllThread::instance()->isRunning();
        for (const CRvDevicePtr& device : qAsConst(m_connectAllOpened))
            starting = starting || (device->isConnected() && device->isStreamStarting());
        if (starting && waitedMs < kLimitMs) {
            // Not a nested wait: the call only sets the next timer and returns, so the event loop
            // keeps running between checks.
            reportConnectAllWhenSettled(waitedMs + kStepMs);
            return;
        }
        // The refused starts, as the video area would tell them.
        for (const CRvDevicePtr& device : std::exchange(m_connectAllOpened, {}))
            if (device->isConnected() && !device->isStreamOpened() && !device->streamError().isEmpty())
                m_connectAllRefusals << readerName(device) + QStringLiteral(": ") +
                                            QCoreApplication::translate("CVideoForm", "Open stream error.") +
                                            QLatin1Char(' ') + device->streamError().simplified().toHtmlEscaped();
        // Raised when the batch began and lowered before the box opens, since the box may stay
        // open for as long as the user likes.
        manager->setConnectAllReportPending(false);
        showConnectAllRefusals();
    });
}

void CDiscoveryDevicesForm::showConnectAllRefusals()
{
    // The list is emptied before the box opens, so a refusal that arrives meanwhile goes into a
    // fresh list and the same lines are not shown twice.
    const QStringList refusals = std::exchange(m_connectAllRefusals, QStringList());
    // Texts are joined with <br>, and newlines inside them become <br> as well, because a plain
    // newline does not break a line in rich text. The names in them were escaped earlier, so these
    // tags are the only markup added here.
    if (!refusals.isEmpty())
        showMessageBox(devicelist::wrapped(refusals.join(QStringLiteral("<br>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
                       window(), tavrin::MsgOk, tavrin::MsgCritical);
}

void CDiscoveryDevicesForm::on_disconnectAll_clicked()
{
    CDeviceManager* manager = CDeviceManager::instance();
    if (manager->getConnectedDeviceCount() == 0)
        return;
    // Connected before the close is started, so that its end cannot be missed.
    connect(manager, &CDeviceManager::closeAllBegin, this, &CDiscoveryDevicesForm::onCloseAllBegin, Qt::UniqueConnection);
    connect(manager, &CDeviceManager::closeAllFinished, this, &CDiscoveryDevicesForm::onCloseAllFinished,
            Qt::UniqueConnection);
    manager->disconnectAll(1);
    // A close that does not end (a reader's read that does not give way) holds the box no
    // longer than the quit would wait for it.
    const int wait = ++m_closeAllWait;
    // `wait` marks this press. If the first press takes 1 and the close finishes in time,
    // onCloseAllFinished raises the counter to 2 and the timer's late call with 1 does nothing.
    // The next press takes 3 and is not disturbed by the older timer.
    QTimer::singleShot(CDeviceManager::quitDeadlineMs(), this, [this, wait] { onCloseAllBound(wait); });
    waitDialog()->showWithText(tr("Disconnecting cameras..."));
}

void CDiscoveryDevicesForm::onCloseAllFinished(int)
{
    CDeviceManager* manager = CDeviceManager::instance();
    disconnect(manager, &CDeviceManager::closeAllBegin, this, &CDiscoveryDevicesForm::onCloseAllBegin);
    disconnect(manager, &CDeviceManager::closeAllFinished, this, &CDiscoveryDevicesForm::onCloseAllFinished);
    // Makes the number held by the timer out of date, so that onCloseAllBound does not report a
    // close that has ended.
    ++m_closeAllWait;
    waitDialog()->close();
}

void CDiscoveryDevicesForm::onCloseAllBound(int wait)
{
    // Equal only while that close has neither finished nor been followed by another press.
    if (wait != m_closeAllWait)
        return;
    ++m_closeAllWait;
    CDeviceManager* manager = CDeviceManager::instance();
    // Its end is no longer waited for: the rows follow each reader's own messages.
    disconnect(manager, &CDeviceManager::closeAllBegin, this, &CDiscoveryDevicesForm::onCloseAllBegin);
    // With this gone, a close that ends late no longer reaches onCloseAllFinished, which would
    // close a wait box that may by then serve other work.
    disconnect(manager, &CDeviceManager::closeAllFinished, this, &CDiscoveryDevicesForm::onCloseAllFinished);
    // Taken once, so that the log and the notice name the same readers.
    const QStringList closing = manager->closingDeviceNames();
    CDeviceManager::logStillClosing(closing, CDeviceManager::quitDeadlineMs(), "Disconnect all");
    // The wait box goes first, so that it does not stand together with the notice.
    waitDialog()->close();
    tavrin::showStillClosingNotice(this, closing);
}

// ---------------------------------------------------------------------------
// New address, user ID, information, single-device configuration

void CDiscoveryDevicesForm::modifyIP(QTreeWidgetItem* item)
{
    // Both callers pass their row unchecked, so null arrives here when no row is under the mouse
    // or none is selected.
    if (!item) {
        LOG_AT(PELLOR_LEVEL_ERROR, "modifyIP, pItem is NULL!");
        return;
    }
    const QString key = item->data(1, KeyRole).toString();
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(key);
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "on_modifyIp getDeviceByKey failed.");
        return;
    }
    emit select_device(device);
    const CInternalCameraPtr camera = device->getInternalCamera();
    if (!camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "on_modifyIp Get devic by Key failed.");
        return;
    }
    // Set only once the device and its camera were found; on the earlier returns the selected row
    // stays as it was.
    m_selectedRow = item;
    const auto info = CInternalSystem::getInstance().getGigEInterfaceInfoByCamera(camera);
    if (!info) {
        LOG_AT(PELLOR_LEVEL_ERROR, "get GigEInterfaceInfo failed.");
        showMessageBox(devicelist::wrapped(tr("network card has modified! Please close and reopen Tavrin.")), window(),
                       tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    CSetIPDlg dialog(QApplication::activeWindow());
    // If the dialog cannot take the device's data it is not shown at all.
    if (!dialog.setDeviceInfo(info, key))
        return;
    // The devices are looked up again only after OK, since the list may now hold an outdated
    // address. Cancel leaves it alone.
    if (tavrin::execModal(&dialog) == QDialog::Accepted)
        CDeviceManager::instance()->refreshDevices();
}

// The two entries differ only in their row: this one takes the row under the mouse, the other the
// selected row.
void CDiscoveryDevicesForm::on_modifyIp() { modifyIP(m_strip->hovered()); }
void CDiscoveryDevicesForm::on_ActionForceIpTriggered() { modifyIP(m_selectedRow); }

namespace {
// What the worker hands back to the GUI thread in one piece: either the value with its maximum
// length, or the error text.
struct SUserIdRead {
    bool ok = false;
    QString value;
    int maxLength = 0;
    QString error;
};
} // namespace

// DeviceUserID is read and written on a worker: the camera may be slow or gone.
void CDiscoveryDevicesForm::onActionSetDevUserIDTriggered()
{
    if (!m_selectedRow)
        return;
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(m_selectedRow->data(1, KeyRole).toString());
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "%s getDeviceByKey failed.", "CDiscoveryDevicesForm::onActionSetDevUserIDTriggered");
        return;
    }
    // Runs in three steps: a worker reads the ID, the dialog opens back in the form, and a second
    // worker call writes the new ID. The lambdas hold the device by value, so it lives until the
    // last step even if the list drops it meanwhile.
    tavrin::runDeviceCall<SUserIdRead>(
        this,
        [device] {
            SUserIdRead r;
            r.ok = device->getParamStringValue(QStringLiteral("DeviceUserID"), r.value, &r.maxLength);
            // Fetched in the same step right after the failed call, and carried back as text for
            // the message.
            if (!r.ok)
                r.error = lastSdkErrorText();
            return r;
        },
        [this, device](const SUserIdRead& read) {
            if (!read.ok) {
                showMessageBox(devicelist::wrapped(tavrin::escapeMessageText(device->getCameraKey() + QStringLiteral(": ") +
                                                                 read.error)),
                               window(), tavrin::MsgOk, tavrin::MsgCritical);
                return;
            }
            CSetDevUserIDDlg dialog(this);
            // The length counts the terminator and setUserId takes it off, so a camera that
            // reports 16 allows 15 characters.
            dialog.setUserId(read.value, read.maxLength);
            // The camera may go away while the dialog is open, so its connection is checked after
            // the dialog and before the write.
            if (tavrin::execModal(&dialog) != QDialog::Accepted || !device->isConnected())
                return;
            const QString userId = dialog.userId();
            tavrin::runDeviceCall<QString>(
                this,
                [device, userId] {
                    // An empty string stands for success, so the result needs no separate flag.
                    return device->setParamStringValue("DeviceUserID", userId) ? QString() : lastSdkErrorText();
                },
                [this](const QString& error) {
                    if (!error.isEmpty())
                        showMessageBox(devicelist::wrapped(tavrin::escapeMessageText(error)), window(), tavrin::MsgOk,
                                       tavrin::MsgCritical);
                    // Runs after a failed write too, not only after a successful one.
                    on_reflesh_clicked();
                });
        });
}

void CDiscoveryDevicesForm::on_btn_Copyinfo_clicked()
{
    if (!m_selectedRow)
        return;
    const CRvDevicePtr device = CDeviceManager::instance()->getDevice(m_selectedRow->data(1, KeyRole).toString());
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "onActionCopyinfo getDeviceByKey failed.");
        return;
    }
    QApplication::clipboard()->setText(device->getDeviceInfoText());
}

void CDiscoveryDevicesForm::on_singleDeviceConfig()
{
    // Uses the row that carries the strip, which is kept apart from both the hovered and the
    // selected row.
    QTreeWidgetItem* item = m_strip->row();
    if (!item || item->type() <= 1000)
        return;
    const QString key = getDeviceKey(item);
    const CRvDevicePtr device = key.isEmpty() ? CRvDevicePtr() : CDeviceManager::instance()->getDevice(key);
    if (!device)
        return;
    emit select_device(device);
    // Replaces the chosen devices with this single one. Set before the mode signal, so that
    // whoever handles the signal already finds it.
    CApplicationState::instance()->setChosenDevices(QVector<CRvDevicePtr>{device});
    emit sigChangeModel(EN_WORK_MODEL(2));
}

// ---------------------------------------------------------------------------
// Context menus

void CDiscoveryDevicesForm::on_rootItem_rightClicked(const QPoint& pos)
{
    // The position is in viewport coordinates, which itemAt expects; for the same reason the
    // viewport, and not the tree, maps it to the screen below.
    QTreeWidgetItem* item = deviceList()->itemAt(pos);
    if (item && item->type() == 1005)
        runMenu(m_groupMenu, deviceList()->viewport()->mapToGlobal(pos));
}

// Fits the one shared device menu to the clicked row: first what is enabled, then the favourites
// entries, then the texts, and last the menu is shown. Clicks on empty space, top-level rows and
// group rows are left out.
void CDiscoveryDevicesForm::ShowContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = deviceList()->itemAt(pos);
    if (!item || !item->parent() || isGroupItemType(item->type()))
        return;
    // The slots behind the menu entries work on m_selectedRow, so it must be the clicked row
    // before the menu runs.
    m_selectedRow = item;
    const CRvDevicePtr device = deviceOf(item);
    const bool multi = isMultiSelect();
    if (device) {
        m_collectMenu->setEnabled(true);
        // The user ID is read from and written to one open camera, so the entry needs a connection
        // and is off while several rows are selected.
        m_actionRenameUserId->setEnabled(!multi && device->isConnected());
        m_actionImport->setEnabled(true);
        m_actionExport->setEnabled(true);
        emit select_device(device);
    } else {
        // A row without a device gets none of the entries that work on one. Removal is switched
        // off here as well, because the later block that decides on it is skipped for such a row.
        m_actionRenameUserId->setEnabled(false);
        m_collectMenu->setEnabled(false);
        m_actionImport->setEnabled(false);
        m_actionExport->setEnabled(false);
        m_actionRemoveFromList->setEnabled(false);
    }
    // Clears out the favourites entries of the last opening and keeps only the create entry.
    // actions() returns a list of its own, so removing entries inside the loop does not disturb
    // it.
    for (QAction* action : m_collectMenu->actions()) {
        if (action == m_actionCreateList)
            continue;
        m_collectMenu->removeAction(action);
        delete action;
    }
    const bool underInterface = m_interfaceGroups.values().contains(item->parent());
    for (QTreeWidgetItem* root : m_favourites->roots()) {
        auto* action = new QAction(rootForm(root) ? rootForm(root)->text() : QString(), m_collectMenu);
        // Inserting in front of the create entry keeps the favourites in the order of their roots,
        // with the create entry last.
        m_collectMenu->insertAction(m_actionCreateList, action);
        connect(action, &QAction::triggered, this, &CDiscoveryDevicesForm::onActionAddToCollectListTriggerd);
        // A list cannot be chosen for a row that already stands in it. This holds for a single row
        // only: in a multiple selection the other rows may come from elsewhere.
        if (!multi && !underInterface && root == item->parent())
            action->setEnabled(false);
    }
    if (device) {
        const QString key = item->data(1, KeyRole).toString();
        bool inInterfaceGroup = false;
        for (QTreeWidgetItem* group : qAsConst(m_interfaceGroups))
            for (int c = 0; c < group->childCount() && !inInterfaceGroup; ++c)
                inInterfaceGroup = group->child(c)->data(1, KeyRole).toString() == key;
        m_actionRemoveFromList->setEnabled(!inInterfaceGroup);
    }
    // The texts are set at every opening, so a language changed since the menus were built shows
    // here.
    m_actionRenameUserId->setText(tr("Set DeviceUserID"));
    m_collectMenu->setTitle(tr("Add Device To Favorites List"));
    m_actionRemoveFromList->setText(tr("Remove Device From Favorites List"));
    m_actionCreateList->setText(tr("Create New Collect List"));
    m_actionImport->setText(tr("Import"));
    m_actionExport->setText(tr("Export"));
    runMenu(m_deviceMenu, deviceList()->viewport()->mapToGlobal(pos));
}

void CDiscoveryDevicesForm::onActionConnectTriggered()
{
    const CRvDevicePtr device =
        m_selectedRow ? CDeviceManager::instance()->getDevice(m_selectedRow->data(1, KeyRole).toString()) : CRvDevicePtr();
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "onActionConnectTriggered getDeviceByKey failed.");
        return;
    }
    // One entry for both directions: an open camera is closed and its play mark cleared, as in
    // on_disconnectDevice, while a closed one goes through the questions and checks of
    // on_connectDevice.
    if (device->isConnected()) {
        device->closeDevice(false);
        if (CDeviceManager::instance()->isPlayDevice(device->getDeviceTag()))
            CDeviceManager::instance()->clearPlayDeviceKey(device->getDeviceTag());
    } else {
        on_connectDevice();
    }
}

void CDiscoveryDevicesForm::onActionPlayTriggered()
{
    const CRvDevicePtr device =
        m_selectedRow ? CDeviceManager::instance()->getDevice(m_selectedRow->data(1, KeyRole).toString()) : CRvDevicePtr();
    if (!device) {
        LOG_AT(PELLOR_LEVEL_ERROR, "onActionPlayTriggered getDeviceByKey failed.");
        return;
    }
    // Also one entry for both directions. Only a start that fails brings a message; after a stop
    // nothing is shown.
    if (device->isGrabbing())
        device->stopStream();
    else if (!device->startStream())
        showMessageBox(devicelist::wrapped(tr("Open stream error.")), this, tavrin::MsgOk, tavrin::MsgCritical);
}

void CDiscoveryDevicesForm::onActionSaveGenICamXml()
{
    const CRvDevicePtr device =
        m_selectedRow ? CDeviceManager::instance()->getDevice(m_selectedRow->data(1, KeyRole).toString()) : CRvDevicePtr();
    // A missing device gives a null camera, so the one check below covers both cases.
    const CInternalCameraPtr camera = device ? device->getInternalCamera() : CInternalCameraPtr();
    if (!camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "%s getDeviceByKey failed.", "CDiscoveryDevicesForm::onActionSaveGenICamXml");
        return;
    }
    CString defaultName;
    camera->getDefXMLFilename(defaultName);
    // The camera names the file; only its last path component is proposed.
    const QString proposed = QString::fromStdString(tavrin::safeFileName(QFileInfo(QString::fromLocal8Bit(defaultName.c_str())).fileName().toStdString()));
    QFileDialogEx dialog(this, QString(),
                         QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QLatin1Char('/')
                             + QCoreApplication::applicationName());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposed);
    // The part after the last dot, in lower case: "Reader_v1.2.ZIP" gives "zip". A name without a
    // dot gives the whole name, which matches neither ending, and the dialog then keeps its own
    // filter and adds no suffix.
    const QString ending = proposed.section(QLatin1Char('.'), -1).toLower();
    if (ending == SUFFIX_ZIP) {
        dialog.setNameFilter(FILTER_ZIP_FILES);
        dialog.setDefaultSuffix(SUFFIX_ZIP);
    } else if (ending == SUFFIX_XML) {
        dialog.setNameFilter(FILTER_XML_FILES);
        dialog.setDefaultSuffix(SUFFIX_XML);
    }
    // Nothing is asked of the camera until the user has confirmed a path.
    if (tavrin::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (!camera->downLoadGenICamXML(path.toLocal8Bit().constData()))
        showMessageBox(devicelist::wrapped(tr("Download xml file failed.")), this, tavrin::MsgOk, tavrin::MsgCritical);
}

// ---------------------------------------------------------------------------
// Batch parameter files

void CDiscoveryDevicesForm::ensureBatchThread()
{
    // One thread object serves all batches. Since it is made and connected only once,
    // onBatchFinished runs once for each result.
    if (m_batchThread)
        return;
    m_batchThread = new BatchThread(this);
    connect(m_batchThread, &BatchThread::sigResultReady, this, &CDiscoveryDevicesForm::onBatchFinished);
}

// Gives the batch keys instead of rows, so its thread has no need to touch tree items, which
// belong to the GUI thread.
QStringList CDiscoveryDevicesForm::selectedKeys() const
{
    std::vector<QTreeWidgetItem*> rows;
    getSelectedDeviceItems(rows);
    QStringList keys;
    for (QTreeWidgetItem* row : rows)
        keys << getDeviceKey(row);
    return keys;
}

void CDiscoveryDevicesForm::runBatch(int mode, const QString& file, const QString& waitText)
{
    // An empty name means that the file dialog was cancelled: no batch starts and no wait box
    // appears.
    if (file.isEmpty())
        return;
    // Used without a check, so ensureBatchThread must have run before. The selection is read here,
    // after the file dialog has closed. The wait box opened next is closed by onBatchFinished.
    m_batchThread->startBatch(file, mode, selectedKeys());
    waitDialog()->showWithText(waitText);
}

void CDiscoveryDevicesForm::onActionExportTriggered()
{
    ensureBatchThread();
    // The file dialog is an argument and so runs before runBatch is entered; the wait text appears
    // only after a file was chosen.
    runBatch(BatchThread::Export,
             tavrin::getSaveFileName(this, tr("Export Config"), QString(), QStringLiteral("XML file (*.xml)")),
             tr("Exporting configuration file, please wait"));
}

void CDiscoveryDevicesForm::onActionImportTriggered()
{
    ensureBatchThread();
    runBatch(BatchThread::Import,
             tavrin::getOpenFileName(this, tr("Import Config"), QString(), QStringLiteral("XML file (*.xml)")),
             tr("Importing configuration file, please wait"));
}

void CDiscoveryDevicesForm::onBatchFinished(QStringList failed, QStringList userSetFailed, QStringList failedFeatures,
                                            bool single)
{
    // Closed before the messages below, which wait for the user.
    waitDialog()->close();
    // Turns a list into one sentence: "A" and "B" become "A, B.".
    auto names = [](const QStringList& list) {
        return list.join(QStringLiteral(", ")) + tr(".");
    };
    // A batch over several devices reports failures only and ends silently when all went well. If
    // both lists hold names, only the failed files are told, not the failed user sets.
    if (!single) {
        if (!failed.isEmpty()) {
            QString detail = names(failed);
            if (!failedFeatures.isEmpty())
                detail += QStringLiteral("\n") + tr("Failed properties: ") + names(failedFeatures);
            showMessageBox(tr("The following device configuration file operation failed: "), this, tavrin::MsgOk,
                           tavrin::MsgWarning, detail);
        } else if (!userSetFailed.isEmpty()) {
            showMessageBox(tr("The following device save user set failed: "), this, tavrin::MsgOk, tavrin::MsgWarning,
                           names(userSetFailed));
        }
        return;
    }
    // For a single device the user knows which one is meant, so failed properties are listed in
    // place of its name. The name is shown only when no property was reported.
    if (!failed.isEmpty()) {
        if (!failedFeatures.isEmpty())
            showMessageBox(tr("Import device properties failed."), this, tavrin::MsgOk, tavrin::MsgWarning,
                           tr("Failed properties: ") + names(failedFeatures));
        else
            showMessageBox(tr("Configuration file operation failed:"), this, tavrin::MsgOk, tavrin::MsgWarning,
                           names(failed));
    } else if (!userSetFailed.isEmpty()) {
        showMessageBox(tr("Save user set failed:"), this, tavrin::MsgOk, tavrin::MsgWarning, names(userSetFailed));
    } else {
        // Unlike the batch over several devices, a single one also confirms its success.
        showMessageBox(tr("Configuration handle successfully"), this, tavrin::MsgOk, tavrin::MsgInformation);
    }
}
