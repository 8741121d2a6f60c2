// The favourite device lists of the device list: their file ("./Conf/collect.json" or one
// the user picks) read into lists within bounds and written from them, and the list rows
// of the device tree.
#pragma once

#include "UnitDeviceList/SortTreeWidgetItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

class CDiscoveryDevicesForm;
class QTreeWidgetItem;

struct SFavouriteDevice {
    QString name; // as the row shows it
    QString key;
    SDeviceSortInfo info;
};

struct SFavouriteList {
    QString name;
    QVector<SFavouriteDevice> devices;
};

class CDeviceFavourites {
public:
    // A file beyond one of these changes nothing.
    static constexpr qint64 kMaxBytes = 1 << 20;
    static constexpr int kMaxLists = 256;
    static constexpr int kMaxDevices = 4096; // in all lists together
    static constexpr int kListItemType = 1009;

    // Where the lists are written: the user's data folder when the program's is read-only.
    static QString defaultPath();
    // `path`, or for an empty one the user's file, else the shipped one.
    static QString pathToRead(const QString& path);
    // The file's object; empty when the file is missing, larger than kMaxBytes or does not
    // parse (the last two logged).
    static QJsonObject readObject(const QString& path);
    // The lists of a file's object in ascending name order; false, and nothing, when the
    // object holds more than kMaxLists lists or kMaxDevices devices.
    static bool toLists(const QJsonObject& object, QVector<SFavouriteList>& out);
    // The file's object: a later list of a name replaces an earlier one.
    static QJsonObject toObject(const QVector<SFavouriteList>& lists);
    // Writes the object safely (an old file stays whole on failure); a failure is logged
    // and told to the user.
    static bool writeObject(const QString& path, const QJsonObject& object, QString* error = nullptr);

    explicit CDeviceFavourites(CDiscoveryDevicesForm& form);

    // The list rows, in creation order or the file's order after a read.
    const QList<QTreeWidgetItem*>& roots() const { return m_roots; }
    bool isRoot(const QTreeWidgetItem* item) const { return m_roots.contains(const_cast<QTreeWidgetItem*>(item)); }
    QStringList names() const;
    // The last list of the name, or null.
    QTreeWidgetItem* rootNamed(const QString& name) const;
    QTreeWidgetItem* createRoot(const QString& name);
    // Takes the list out of the tree; its rows go with it.
    void removeRoot(QTreeWidgetItem* root);
    // Replaces every list of the tree; the devices of a list leave their interface group.
    void setLists(const QVector<SFavouriteList>& lists);
    // The lists as the tree holds them.
    QVector<SFavouriteList> lists() const;

    // Adds a device row to the list, or updates the row of its key.
    void addDevice(QTreeWidgetItem* root, const QString& name, const QString& key, const SDeviceSortInfo& info);
    // Updates and enables the first row of the key in any list; false when none holds it.
    bool updateDevice(const QString& name, const QString& key, const SDeviceSortInfo& info);
    // Takes the first row of the key out of every list.
    void removeKey(const QString& key);

private:
    void deleteRow(QTreeWidgetItem* row);

    CDiscoveryDevicesForm& m_form;
    QList<QTreeWidgetItem*> m_roots;
};
