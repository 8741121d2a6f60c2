// A device row of the device list that sorts by one of the camera's four sort texts.
#pragma once

#include <QMetaType>
#include <QString>
#include <QTreeWidgetItem>

struct SDeviceSortInfo {
    enum Key { Model = 0, SerialNumber = 1, Mac = 2, Ip = 3 };
    QString texts[4]; // model, serial number, MAC address, IP address

    SDeviceSortInfo() = default;
    SDeviceSortInfo(const QString& model, const QString& serial, const QString& mac, const QString& ip)
        : texts{model, serial, mac, ip}
    {
    }
    const QString& text(int key) const { return texts[key]; }
    bool operator==(const SDeviceSortInfo& o) const
    {
        return texts[0] == o.texts[0] && texts[1] == o.texts[1] && texts[2] == o.texts[2] && texts[3] == o.texts[3];
    }
};
Q_DECLARE_METATYPE(SDeviceSortInfo)

class SortTreeWidgetItem : public QTreeWidgetItem {
public:
    // Roles of column 1: the device key and the SDeviceSortInfo.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int SortInfoRole = Qt::UserRole + 1;

    explicit SortTreeWidgetItem(int type) : QTreeWidgetItem(type) {}
    SortTreeWidgetItem(QTreeWidgetItem* parent, int type) : QTreeWidgetItem(parent, type) {}
    ~SortTreeWidgetItem() override = default;

    // Also takes this row's text of that key, once per sort rather than once per comparison.
    void setSortKey(int key);
    int sortKey() const { return m_sortKey; }

    // True when the other row's value of this row's sort key is the smaller one, so a
    // descending sort lists the rows in ascending order.
    bool operator<(const QTreeWidgetItem& other) const override;

    static SDeviceSortInfo sortInfo(const QTreeWidgetItem* item);

private:
    int m_sortKey = -1;
    int m_preparedKey = -1; // key whose text was taken by setSortKey
    QString m_sortText;
    quint32 m_sortIp = 0;
};
