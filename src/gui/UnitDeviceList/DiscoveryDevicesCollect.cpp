// Device list: favourite device lists and their file.
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "Utils/DataFolders.h"
#include "JsonReader.h"

#include "UIComponent/Modal/ModalSeam.h"
#include "UnitDeviceList/CollectDeviceDialog.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/Utils.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "SafeWrite.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include "Pellor.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QTreeWidget>

namespace {
constexpr int kCollectRoot = 1009;
const char* const kCollectFile = "./Conf/collect.json";
} // namespace

QString CDiscoveryDevicesForm::defaultCollectPath() { return tavrin::dataFilePath(QString::fromLatin1(kCollectFile)); }

QJsonObject CDiscoveryDevicesForm::getCollectItemFromConf(const QString& path)
{
    // The user's lists, else the shipped ones.
    const QString file = path.isEmpty() ? tavrin::dataFileToRead(QString::fromLatin1(kCollectFile)) : path;
    if (!QFileInfo::exists(file))
        return QJsonObject();
    QByteArray bytes;
    QString why;
    if (!tavrin::readFileBounded(file, kMaxCollectBytes, bytes, &why)) {
        LOG_ERROR("Load CollectItem Conf failed: %s.", why.toLocal8Bit().constData());
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_ERROR("Load CollectItem Conf failed.");
        return QJsonObject();
    }
    return doc.object();
}

QTreeWidgetItem* CDiscoveryDevicesForm::createCollectRoot(const QString& name)
{
    auto* item = new QTreeWidgetItem(deviceList(), kCollectRoot);
    item->setFirstColumnSpanned(true);
    auto* form = new CDiscoveryRootForm;
    form->setText(name);
    deviceList()->setItemWidget(item, 0, form);
    connect(form, &CDiscoveryRootForm::signalCheckBoxClicked, this, &CDiscoveryDevicesForm::onRootItemClicked);
    m_collectRoots.append(item);
    return item;
}

bool CDiscoveryDevicesForm::readCollectRootsByConf(const QString& path)
{
    const QJsonObject lists = getCollectItemFromConf(path);
    if (lists.isEmpty()) {
        const QString file = path.isEmpty() ? tavrin::dataFileToRead(QString::fromLatin1(kCollectFile)) : path;
        return tavrin::fileSize(file) <= kMaxCollectBytes;
    }
    // Each list is a row with its own widget: the counts are checked before any is made.
    qint64 devices = 0;
    for (auto it = lists.begin(); it != lists.end(); ++it)
        devices += it.value().toArray().size();
    if (lists.size() > kMaxCollectLists || devices > kMaxCollectDevices) {
        LOG_ERROR("Load CollectItem Conf failed: %d lists and %lld devices, at most %d and %d.", int(lists.size()),
                  static_cast<long long>(devices), kMaxCollectLists, kMaxCollectDevices);
        return false;
    }
    for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
        for (QTreeWidgetItem* row : root->takeChildren()) {
            forgetRow(row);
            delete row;
        }
        forgetRow(root);
        delete deviceList()->takeTopLevelItem(deviceList()->indexOfTopLevelItem(root));
    }
    m_collectRoots.clear();

    QStringList names = lists.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : qAsConst(names)) {
        QTreeWidgetItem* root = createCollectRoot(name);
        const QJsonArray cameras = lists.value(name).toArray();
        for (const QJsonValue& value : cameras) {
            const QJsonObject camera = value.toObject();
            const QString key = camera.value(QStringLiteral("key")).toString();
            const SDeviceSortInfo info(camera.value(QStringLiteral("model")).toString(),
                                       camera.value(QStringLiteral("sn")).toString(),
                                       camera.value(QStringLiteral("mac")).toString(),
                                       camera.value(QStringLiteral("ip")).toString());
            addCollectDeviceItem(root, camera.value(QStringLiteral("devicename")).toString(), key, info);
            for (QTreeWidgetItem* group : m_interfaceGroups) {
                for (int c = 0; c < group->childCount(); ++c) {
                    if (!key.isEmpty() && getDeviceKey(group->child(c)) == key) {
                        QTreeWidgetItem* row = group->takeChild(c);
                        forgetRow(row);
                        delete row;
                        break;
                    }
                }
            }
        }
    }
    return true;
}

void CDiscoveryDevicesForm::writeCollectRootsToConf(const QString& path)
{
    QJsonObject lists;
    for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
        QJsonArray cameras;
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* row = root->child(c);
            const SDeviceSortInfo info = SortTreeWidgetItem::sortInfo(row);
            QJsonObject camera;
            camera.insert(QStringLiteral("key"), row->data(1, KeyRole).toString());
            camera.insert(QStringLiteral("sn"), info.text(SDeviceSortInfo::SerialNumber));
            camera.insert(QStringLiteral("model"), info.text(SDeviceSortInfo::Model));
            camera.insert(QStringLiteral("ip"), info.text(SDeviceSortInfo::Ip));
            camera.insert(QStringLiteral("mac"), info.text(SDeviceSortInfo::Mac));
            camera.insert(QStringLiteral("devicename"), row->text(1));
            cameras.append(camera);
        }
        const CDiscoveryRootForm* form = rootForm(root);
        lists.insert(form ? form->text() : QString(), cameras);
    }
    const QString file = path.isEmpty() ? defaultCollectPath() : path;
    // A failure keeps the old lists, is logged and told to the user.
    QString why;
    // The user's data folder may not have its "Conf" yet; a path given is taken as it is.
    if (path.isEmpty() && tavrin::dataInUserFolder())
        QDir().mkpath(QFileInfo(file).absolutePath());
    if (!tavrin::writeFileSafely(file, QJsonDocument(lists).toJson(QJsonDocument::Indented), &why)) {
        LOG_ERROR("Write CollectItem Conf failed: %s", qPrintable(why));
        tavrin::reportSaveFailure(file, why, true);
    } else {
        tavrin::reportSaveSuccess();
    }
}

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
    if (!root)
        return;
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* row = root->child(c);
        if (row->data(1, KeyRole).toString() == key) {
            row->setText(1, name);
            row->setToolTip(1, name);
            row->setData(1, SortInfoRole, QVariant::fromValue(info));
            return;
        }
    }
    SortTreeWidgetItem* row = makeDeviceRow(root, 1001, name, key, info);
    row->setDisabled(true);
}

void CDiscoveryDevicesForm::addItemsToCollectRoot(QTreeWidgetItem* root, const std::vector<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items)
        addCollectDeviceItem(root, item->text(1), item->data(1, KeyRole).toString(), SortTreeWidgetItem::sortInfo(item));
}

bool CDiscoveryDevicesForm::updateCollectDeviceItem(int, const QString& name, const QString& key,
                                                    const SDeviceSortInfo& info)
{
    for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* row = root->child(c);
            if (row->data(1, KeyRole).toString() != key)
                continue;
            row->setText(1, name);
            row->setToolTip(1, name);
            row->setData(1, SortInfoRole, QVariant::fromValue(info));
            row->setDisabled(false);
            return true;
        }
    }
    return false;
}

namespace {
// Takes the rows out of their parents; the caller deletes them once their data is used.
void detachRows(const std::vector<QTreeWidgetItem*>& rows)
{
    for (QTreeWidgetItem* row : rows)
        if (QTreeWidgetItem* parent = row->parent())
            parent->removeChild(row);
}
} // namespace

void CDiscoveryDevicesForm::onActionAddToCollectListTriggerd()
{
    std::vector<QTreeWidgetItem*> selected;
    getSelectedDeviceItems(selected);
    auto* action = qobject_cast<QAction*>(sender());
    if (selected.empty() || !action)
        return;
    const QString name = action->text();
    detachRows(selected);
    QTreeWidgetItem* target = nullptr;
    for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
        const CDiscoveryRootForm* form = rootForm(root);
        if (form && form->text() == name)
            target = root;
    }
    if (target)
        addItemsToCollectRoot(target, selected);
    for (QTreeWidgetItem* row : selected) {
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
    QStringList keys;
    for (QTreeWidgetItem* row : selected)
        keys << row->data(1, KeyRole).toString();
    for (const QString& key : qAsConst(keys)) {
        for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
            for (int c = 0; c < root->childCount(); ++c) {
                if (root->child(c)->data(1, KeyRole).toString() == key) {
                    QTreeWidgetItem* row = root->takeChild(c);
                    forgetRow(row);
                    delete row;
                    break;
                }
            }
        }
    }
    writeCollectRootsToConf(QString());
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::on_btn_Collect_clicked()
{
    std::vector<QTreeWidgetItem*> selected;
    getSelectedDeviceItems(selected);
    std::vector<QString> names;
    for (QTreeWidgetItem* root : qAsConst(m_collectRoots)) {
        const CDiscoveryRootForm* form = rootForm(root);
        names.push_back(form ? form->text() : QString());
    }
    CCollectDeviceDialog dialog(nullptr);
    dialog.setCollectLists(names);
    dialog.activateWindow();
    if (tavrin::execModal(&dialog) != QDialog::Accepted)
        return;
    int current = 0;
    const bool hasCurrent = dialog.getCurrentListIndex(current);
    if (hasCurrent)
        detachRows(selected);
    else
        selected.clear();
    std::map<int, QString> rows;
    dialog.getCollectLists(rows);

    const int existing = int(m_collectRoots.size());
    for (int index = existing; index >= 1; --index) {
        QTreeWidgetItem* root = m_collectRoots.at(index - 1);
        auto found = rows.find(index);
        if (found == rows.end()) {
            for (QTreeWidgetItem* row : root->takeChildren()) {
                forgetRow(row);
                delete row;
            }
            forgetRow(root);
            m_collectRoots.removeAt(index - 1);
            delete deviceList()->takeTopLevelItem(deviceList()->indexOfTopLevelItem(root));
            continue;
        }
        if (CDiscoveryRootForm* form = rootForm(root))
            form->setText(found->second);
        if (hasCurrent && index == current)
            addItemsToCollectRoot(root, selected);
    }
    for (const auto& entry : rows) {
        if (entry.first <= existing)
            continue;
        QTreeWidgetItem* root = createCollectRoot(entry.second);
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
    const QString file = tavrin::getSaveFileName(this, tr("Save as..."), proposed, QStringLiteral("JSON files (*.json)"));
    if (!file.isEmpty())
        writeCollectRootsToConf(file);
}

void CDiscoveryDevicesForm::on_btn_ImportCollect_clicked()
{
    const QString file = tavrin::getOpenFileName(this, tr("Select a File"), tr("Collect Device List"),
                                                 QStringLiteral("JSON files (*.json);"));
    if (file.isEmpty())
        return;
    if (!readCollectRootsByConf(file)) {
        showMessageBox(tr("The file is larger than %1 MB or holds more than %2 lists or %3 devices.")
                           .arg(kMaxCollectBytes >> 20)
                           .arg(kMaxCollectLists)
                           .arg(kMaxCollectDevices),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
        return;
    }
    emit discoveryDevicesFinished();
    writeCollectRootsToConf(QString());
}
