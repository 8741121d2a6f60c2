// Device list: favourite device lists and their file (the lists themselves are
// CDeviceFavourites).
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include "LogicProcessor/Core/SaveNotice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitDeviceList/CollectDeviceDialog.h"
#include "SafeWrite.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"

#include <QAction>
#include <QDateTime>
#include <QTreeWidget>

// Connects the device list's buttons and menu actions to the user's favourite lists, which live in
// m_favourites. Handlers that edit the lists gather the chosen rows, change m_favourites, write
// the whole set to the file and emit discoveryDevicesFinished. A move between lists copies a row's
// data into a new row and then deletes the old one, so the order is detach, add, forget, delete.
// Export and import pass the same JSON form through a file the user picks. The assertion matters
// because the import warning quotes the form's limits, which must equal those of
// CDeviceFavourites.
static_assert(CDiscoveryDevicesForm::kMaxCollectBytes == CDeviceFavourites::kMaxBytes &&
                  CDiscoveryDevicesForm::kMaxCollectLists == CDeviceFavourites::kMaxLists &&
                  CDiscoveryDevicesForm::kMaxCollectDevices == CDeviceFavourites::kMaxDevices,
              "the panel's bounds are those of its favourites");

QString CDiscoveryDevicesForm::defaultCollectPath() { return CDeviceFavourites::defaultPath(); }

QJsonObject CDiscoveryDevicesForm::getCollectItemFromConf(const QString& path)
{
    // The user's lists, else the shipped ones.
    return CDeviceFavourites::readObject(CDeviceFavourites::pathToRead(path));
}

// False means the content was refused, and m_favourites is then unchanged.
bool CDiscoveryDevicesForm::readCollectRootsByConf(const QString& path)
{
    const QJsonObject object = getCollectItemFromConf(path);
    // An empty object replaces nothing. The file size then decides the result: up to and including
    // kMaxCollectBytes counts as success, anything larger as a refusal.
    if (object.isEmpty())
        return tavrin::fileSize(CDeviceFavourites::pathToRead(path)) <= kMaxCollectBytes;
    // Parsed into a local first, so a refusal by toLists cannot leave the current lists half
    // replaced.
    QVector<SFavouriteList> lists;
    if (!CDeviceFavourites::toLists(object, lists))
        return false;
    m_favourites->setLists(lists);
    return true;
}

void CDiscoveryDevicesForm::writeCollectRootsToConf(const QString& path)
{
    // A failure keeps the old lists, is logged and told to the user.
    CDeviceFavourites::writeObject(path, CDeviceFavourites::toObject(m_favourites->lists()));
}

// Outside multi-select the result is the current row at most, and a group heading yields nothing.
// In multi-select it is every checked child of every group, whichever row is current. The pointers
// still belong to the tree.
void CDiscoveryDevicesForm::getSelectedDeviceItems(std::vector<QTreeWidgetItem*>& out) const
{
    out.clear();
    if (!isMultiSelect()) {
        QTreeWidgetItem* current = deviceList()->currentItem();
        if (current && !isGroupItemType(current->type()))
            out.push_back(current);
        return;
    }
    for (QTreeWidgetItem* group : allGroups())
        for (int c = 0; c < group->childCount(); ++c)
            if (group->child(c)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked)
                out.push_back(group->child(c));
}

void CDiscoveryDevicesForm::addCollectDeviceItem(QTreeWidgetItem* root, const QString& name, const QString& key,
                                                 const SDeviceSortInfo& info)
{
    m_favourites->addDevice(root, name, key, info);
}

// Only the text, key and sort data of each row are handed on, not the item, so the rows must stay
// alive until this returns and remain the caller's to delete.
void CDiscoveryDevicesForm::addItemsToCollectRoot(QTreeWidgetItem* root, const std::vector<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items)
        addCollectDeviceItem(root, item->text(1), item->data(1, KeyRole).toString(), SortTreeWidgetItem::sortInfo(item));
}

bool CDiscoveryDevicesForm::updateCollectDeviceItem(int, const QString& name, const QString& key,
                                                    const SDeviceSortInfo& info)
{
    return m_favourites->updateDevice(name, key, info);
}

namespace {
// Takes the rows out of their parents; the caller deletes them once their data is used.
void detachRows(const std::vector<QTreeWidgetItem*>& rows)
{
    // removeChild unlinks a row without deleting it, and its text and data stay readable. A row
    // with no parent is left as it is.
    for (QTreeWidgetItem* row : rows)
        if (QTreeWidgetItem* parent = row->parent())
            parent->removeChild(row);
}
} // namespace

void CDiscoveryDevicesForm::onActionAddToCollectListTriggerd()
{
    std::vector<QTreeWidgetItem*> selected;
    getSelectedDeviceItems(selected);
    // The target list is known only from the text of the triggering action, so this works only as
    // a slot of a QAction; a direct call has no sender and returns early.
    auto* action = qobject_cast<QAction*>(sender());
    if (selected.empty() || !action)
        return;
    detachRows(selected);
    if (QTreeWidgetItem* target = m_favourites->rootNamed(action->text()))
        addItemsToCollectRoot(target, selected);
    for (QTreeWidgetItem* row : selected) {
        // Must precede the delete, while the pointer is still valid.
        forgetRow(row);
        delete row;
    }
    writeCollectRootsToConf(QString());
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::onActionRemoveDeviceTriggered()
{
    std::vector<QTreeWidgetItem*> selected;
    getSelectedDeviceItems(selected);
    // Keys are copied out before the first removal, so the second loop does not depend on row
    // pointers while the favourites change.
    QStringList keys;
    for (QTreeWidgetItem* row : selected)
        keys << row->data(1, KeyRole).toString();
    for (const QString& key : qAsConst(keys))
        m_favourites->removeKey(key);
    writeCollectRootsToConf(QString());
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::on_btn_Collect_clicked()
{
    std::vector<QTreeWidgetItem*> selected;
    getSelectedDeviceItems(selected);
    const QStringList listNames = m_favourites->names();
    CCollectDeviceDialog dialog(nullptr);
    dialog.setCollectLists(std::vector<QString>(listNames.begin(), listNames.end()));
    dialog.activateWindow();
    if (tavrin::execModal(&dialog) != QDialog::Accepted)
        return;
    int current = 0;
    const bool hasCurrent = dialog.getCurrentListIndex(current);
    // Rows move only if a list was chosen in the dialog. Otherwise the selection is emptied, so
    // the delete loop at the end touches nothing and just the edits to the lists apply.
    if (hasCurrent)
        detachRows(selected);
    else
        selected.clear();
    std::map<int, QString> rows;
    dialog.getCollectLists(rows);

    const QList<QTreeWidgetItem*> roots = m_favourites->roots();
    const int existing = int(roots.size());
    // Dialog rows are numbered from 1, and numbers up to existing stand for the present lists.
    // With three lists and rows 1, 3 and 4 returned, list 3 takes its returned text, list 2 is
    // removed, list 1 takes its text, and row 4 is left for the next loop. roots is a local copy,
    // so removals do not shift its indexes.
    for (int index = existing; index >= 1; --index) {
        QTreeWidgetItem* root = roots.at(index - 1);
        auto found = rows.find(index);
        if (found == rows.end()) {
            m_favourites->removeRoot(root);
            continue;
        }
        if (CDiscoveryRootForm* form = rootForm(root))
            form->setText(found->second);
        if (hasCurrent && index == current)
            addItemsToCollectRoot(root, selected);
    }
    // Numbers above existing are new lists; the map is ordered, so they are created in ascending
    // order.
    for (const auto& entry : rows) {
        if (entry.first <= existing)
            continue;
        QTreeWidgetItem* root = m_favourites->createRoot(entry.second);
        if (hasCurrent && entry.first == current)
            addItemsToCollectRoot(root, selected);
    }
    for (QTreeWidgetItem* row : selected) {
        forgetRow(row);
        delete row;
    }
    writeCollectRootsToConf(QString());
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::on_btn_ExportCollect_clicked()
{
    const QString proposed = tr("Collect Device List") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh_mm_ss"));
    const QString file = tavrin::getSaveFileName(this, tr("Save as..."), proposed, tr("JSON files (*.json)"));
    if (file.isEmpty())
        return;
    // The user asked for this file: a failure is told every time, here.
    tavrin::CallerTellsSaveFailure tellsItself;
    QString why;
    if (!CDeviceFavourites::writeObject(file, CDeviceFavourites::toObject(m_favourites->lists()), &why))
        showMessageBox(tavrin::escapeMessageText(tavrin::saveFailureText(file)), this, tavrin::MsgOk,
                       tavrin::MsgCritical, why);
}

void CDiscoveryDevicesForm::on_btn_ImportCollect_clicked()
{
    // The export's type: the import lists what the export wrote.
    const QString file = tavrin::getOpenFileName(this, tr("Select a File"), tr("Collect Device List"),
                                                 tr("JSON files (*.json)"));
    if (file.isEmpty())
        return;
    if (!readCollectRootsByConf(file)) {
        // Shifting right by 20 turns bytes into whole megabytes: 8388608 would show as 8.
        showMessageBox(tr("The file is larger than %1 MB or holds more than %2 lists or %3 devices.")
                           .arg(kMaxCollectBytes >> 20)
                           .arg(kMaxCollectLists)
                           .arg(kMaxCollectDevices),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
        return;
    }
    // Reached only after a successful read; the lists now in m_favourites are then written out, so
    // the import outlasts this session.
    emit discoveryDevicesFinished();
    writeCollectRootsToConf(QString());
}
