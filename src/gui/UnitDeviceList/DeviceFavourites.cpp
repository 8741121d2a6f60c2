/*
 * Moves the favourite device lists between a JSON file and the device tree. On the way in, the
 * file becomes a JSON object, then bounded and sorted lists, then tree rows; on the way out the
 * rows are read back into lists, turned into an object and written. The file half is static and
 * holds no state, while the row half works on the tree of the form it was given and on m_roots,
 * the ordered set of list rows. The rows themselves store each device's name, key and sort data,
 * so there is no second copy to keep in step.
 */
#include "UnitDeviceList/DeviceFavourites.h"

#include "JsonReader.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "SafeWrite.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/DataFolders.h"

#include "Pellor.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTreeWidget>

#include <algorithm>

namespace {
const char* const kFile = "./Conf/collect.json";
// The panel's operations whose log lines these are.
const char* const kReadFunction = "CDiscoveryDevicesForm::getCollectItemFromConf";
const char* const kListsFunction = "CDiscoveryDevicesForm::readCollectRootsByConf";
const char* const kWriteFunction = "CDiscoveryDevicesForm::writeCollectRootsToConf";

// Leaves the row's key alone, so it suits a row already found by its key. The sort data is
// replaced together with the name so that both describe the same camera.
void setRowTexts(QTreeWidgetItem* row, const QString& name, const SDeviceSortInfo& info)
{
    row->setText(1, name);
    row->setToolTip(1, name);
    row->setData(1, SortTreeWidgetItem::SortInfoRole, QVariant::fromValue(info));
}
} // namespace

// ---------------------------------------------------------------------------
// The file

QString CDeviceFavourites::defaultPath() { return tavrin::dataFilePath(QString::fromLatin1(kFile)); }

QString CDeviceFavourites::pathToRead(const QString& path)
{
    return path.isEmpty() ? tavrin::dataFileToRead(QString::fromLatin1(kFile)) : path;
}

QJsonObject CDeviceFavourites::readObject(const QString& path)
{
    // A missing file gives an empty object without a log line, unlike the failures below.
    if (!QFileInfo::exists(path))
        return QJsonObject();
    QByteArray bytes;
    QString why;
    // The limit is 1 << 20, that is 1048576 bytes, and it applies before any parsing.
    if (!tavrin::readFileBounded(path, kMaxBytes, bytes, &why)) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, kReadFunction, "[ERROR] Load CollectItem Conf failed: %s.",
                        why.toLocal8Bit().constData());
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, kReadFunction, "[ERROR] Load CollectItem Conf failed.");
        return QJsonObject();
    }
    // A valid document whose top level is an array also ends up as an empty object here, with
    // nothing logged.
    return doc.object();
}

bool CDeviceFavourites::toLists(const QJsonObject& object, QVector<SFavouriteList>& out)
{
    // Cleared first, so a refused object leaves no lists from an earlier call behind.
    out.clear();
    // Each list becomes a row with its own widget: the counts are checked before any is made.
    qint64 devices = 0;
    // A member that is not an array counts as zero devices here and becomes a list without devices
    // below.
    for (auto it = object.begin(); it != object.end(); ++it)
        devices += it.value().toArray().size();
    // The limits themselves still pass: 256 lists with 4096 devices in total are read, 257 lists
    // or 4097 devices are refused as a whole.
    if (object.size() > kMaxLists || devices > kMaxDevices) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, kListsFunction,
                        "[ERROR] Load CollectItem Conf failed: %d lists and %lld devices, at most %d and %d.",
                        int(object.size()), static_cast<long long>(devices), kMaxLists, kMaxDevices);
        return false;
    }
    QStringList names = object.keys();
    std::sort(names.begin(), names.end());
    out.reserve(names.size());
    for (const QString& name : qAsConst(names)) {
        SFavouriteList list{name, {}};
        const QJsonArray cameras = object.value(name).toArray();
        list.devices.reserve(cameras.size());
        for (const QJsonValue& value : cameras) {
            const QJsonObject camera = value.toObject();
            // A member that is missing or not a string reads as an empty text, so an incomplete
            // camera entry is still kept as a device.
            auto text = [&camera](const char* member) { return camera.value(QLatin1String(member)).toString(); };
            // The order is model, serial number, MAC, IP. All four are strings, so a swapped pair
            // would compile and mix up the fields unnoticed.
            list.devices.push_back({text("devicename"), text("key"),
                                    SDeviceSortInfo(text("model"), text("sn"), text("mac"), text("ip"))});
        }
        out.push_back(std::move(list));
    }
    return true;
}

// The member names have to match those toLists() looks up. Devices keep their order, as they sit
// in an array, but the order of the lists is lost in the object and toLists() sorts them by name.
QJsonObject CDeviceFavourites::toObject(const QVector<SFavouriteList>& lists)
{
    QJsonObject object;
    for (const SFavouriteList& list : lists) {
        QJsonArray cameras;
        for (const SFavouriteDevice& device : list.devices) {
            QJsonObject camera;
            camera.insert(QStringLiteral("key"), device.key);
            camera.insert(QStringLiteral("sn"), device.info.text(SDeviceSortInfo::SerialNumber));
            camera.insert(QStringLiteral("model"), device.info.text(SDeviceSortInfo::Model));
            camera.insert(QStringLiteral("ip"), device.info.text(SDeviceSortInfo::Ip));
            camera.insert(QStringLiteral("mac"), device.info.text(SDeviceSortInfo::Mac));
            camera.insert(QStringLiteral("devicename"), device.name);
            cameras.append(camera);
        }
        object.insert(list.name, cameras);
    }
    return object;
}

bool CDeviceFavourites::writeObject(const QString& path, const QJsonObject& object, QString* error)
{
    const QString file = path.isEmpty() ? defaultPath() : path;
    QString why;
    // The user's data folder may not have its "Conf" yet; a path given is taken as it is.
    if (path.isEmpty() && tavrin::dataInUserFolder())
        QDir().mkpath(QFileInfo(file).absolutePath());
    // The error text goes to the log, to the failure report and, if asked for, to the caller; on
    // success the caller's string is not touched.
    if (!tavrin::writeFileSafely(file, QJsonDocument(object).toJson(QJsonDocument::Indented), &why)) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, kWriteFunction, "[ERROR] Write CollectItem Conf failed: %s",
                        qPrintable(why));
        tavrin::reportSaveFailure(file, why, true);
        if (error)
            *error = why;
        return false;
    }
    tavrin::reportSaveSuccess();
    return true;
}

// ---------------------------------------------------------------------------
// The list rows

CDeviceFavourites::CDeviceFavourites(CDiscoveryDevicesForm& form) : m_form(form) {}

QStringList CDeviceFavourites::names() const
{
    QStringList names;
    for (QTreeWidgetItem* root : m_roots) {
        const CDiscoveryRootForm* header = m_form.rootForm(root);
        // A row without a header still adds an empty name, which keeps the result index for index
        // with m_roots; lists() depends on that.
        names << (header ? header->text() : QString());
    }
    return names;
}

QTreeWidgetItem* CDeviceFavourites::rootNamed(const QString& name) const
{
    QTreeWidgetItem* found = nullptr;
    // Runs on after a match, so the last of several equal names wins, as it does in toObject(). A
    // row without a header never matches, not even an empty name.
    for (QTreeWidgetItem* root : m_roots) {
        const CDiscoveryRootForm* header = m_form.rootForm(root);
        if (header && header->text() == name)
            found = root;
    }
    return found;
}

// The name is not checked against the existing lists, so two rows can carry the same one. The tree
// owns the row and its header widget; m_roots only refers to the row, which is why removeRoot()
// has to drop it there too.
QTreeWidgetItem* CDeviceFavourites::createRoot(const QString& name)
{
    QTreeWidget* tree = m_form.deviceList();
    auto* item = new QTreeWidgetItem(tree, kListItemType);
    item->setFirstColumnSpanned(true);
    auto* header = new CDiscoveryRootForm;
    header->setText(name);
    // The row already belongs to the tree at this point, which setItemWidget() needs.
    tree->setItemWidget(item, 0, header);
    QObject::connect(header, &CDiscoveryRootForm::signalCheckBoxClicked, &m_form,
                     &CDiscoveryDevicesForm::onRootItemClicked);
    m_roots.append(item);
    return item;
}

void CDeviceFavourites::deleteRow(QTreeWidgetItem* row)
{
    // The form is told while the pointer is still valid, so that it can drop its references before
    // the row is gone.
    m_form.forgetRow(row);
    delete row;
}

void CDeviceFavourites::removeRoot(QTreeWidgetItem* root)
{
    // Deleting the list row alone would delete its children as well, but without forgetRow() for
    // them. They are therefore taken out and deleted one by one first.
    for (QTreeWidgetItem* row : root->takeChildren())
        deleteRow(row);
    m_roots.removeOne(root);
    QTreeWidget* tree = m_form.deviceList();
    // The root has to be a top-level row of the form's tree, as createRoot() makes it.
    deleteRow(tree->takeTopLevelItem(tree->indexOfTopLevelItem(root)));
}

void CDeviceFavourites::setLists(const QVector<SFavouriteList>& lists)
{
    // removeRoot() shortens m_roots at each pass, which ends the loop.
    while (!m_roots.isEmpty())
        removeRoot(m_roots.last());
    for (const SFavouriteList& list : lists) {
        QTreeWidgetItem* root = createRoot(list.name);
        for (const SFavouriteDevice& device : list.devices) {
            // A key repeated within one list gives one row, showing the data of its last entry.
            addDevice(root, device.name, device.key, device.info);
            // A favourite stands under its list, not under its interface group.
            for (int type = 1005; type < kListItemType; ++type) {
                // Visits the types 1005 to 1008, since kListItemType is 1009. A group that does
                // not exist is null and is passed over by the loop condition.
                QTreeWidgetItem* group = m_form.interfaceGroup(type);
                for (int c = 0; group && c < group->childCount(); ++c) {
                    // An empty key would match any group row without a key, so such a device
                    // removes nothing.
                    if (!device.key.isEmpty() && m_form.getDeviceKey(group->child(c)) == device.key) {
                        deleteRow(group->takeChild(c));
                        // The row is freed and the following ones have moved up by one, so the
                        // scan of this group stops here.
                        break;
                    }
                }
            }
        }
    }
}

QVector<SFavouriteList> CDeviceFavourites::lists() const
{
    QVector<SFavouriteList> lists;
    // Fetched once and read by position, as names() returns one entry per list row.
    const QStringList listNames = names();
    for (int i = 0; i < m_roots.size(); ++i) {
        QTreeWidgetItem* root = m_roots.at(i);
        SFavouriteList list{listNames.at(i), {}};
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* row = root->child(c);
            // Reads the column and roles that setRowTexts() and the key lookups use, so changes
            // made to the rows since loading are included.
            list.devices.push_back({row->text(1), row->data(1, SortTreeWidgetItem::KeyRole).toString(),
                                    SortTreeWidgetItem::sortInfo(row)});
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

void CDeviceFavourites::addDevice(QTreeWidgetItem* root, const QString& name, const QString& key,
                                  const SDeviceSortInfo& info)
{
    // A null list is ignored, so the result of rootNamed() can be passed on unchecked.
    if (!root)
        return;
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* row = root->child(c);
        // Only this list is searched: the same camera may stand in several lists, but this method
        // adds it to each just once. An update keeps the row's enabled state.
        if (row->data(1, SortTreeWidgetItem::KeyRole).toString() == key) {
            setRowTexts(row, name, info);
            return;
        }
    }
    // Of the GigE row type whatever the camera's interface; enabled once a run finds the camera.
    m_form.makeDeviceRow(root, 1001, name, key, info)->setDisabled(true);
}

bool CDeviceFavourites::updateDevice(const QString& name, const QString& key, const SDeviceSortInfo& info)
{
    for (QTreeWidgetItem* root : m_roots) {
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* row = root->child(c);
            if (row->data(1, SortTreeWidgetItem::KeyRole).toString() != key)
                continue;
            setRowTexts(row, name, info);
            // Undoes the disabled state addDevice() gives a new row.
            row->setDisabled(false);
            return true;
        }
    }
    // Tells the caller that no favourite row has this key, so nothing was changed.
    return false;
}

void CDeviceFavourites::removeKey(const QString& key)
{
    for (QTreeWidgetItem* root : m_roots) {
        for (int c = 0; c < root->childCount(); ++c) {
            if (root->child(c)->data(1, SortTreeWidgetItem::KeyRole).toString() == key) {
                deleteRow(root->takeChild(c));
                // Leaves only the inner loop; the next list is still searched. One row per list is
                // enough because addDevice() does not repeat a key within a list.
                break;
            }
        }
    }
}
