/*
 * Orders device rows by one of the four texts of the SDeviceSortInfo kept in column 1. setSortKey
 * has to run on the rows before a sort: it caches the chosen text, and operator< compares the
 * cached values. Where either row has no cache for that key, the comparison reads the item data
 * afresh.
 */
#include "UnitDeviceList/SortTreeWidgetItem.h"

#include <QHostAddress>

namespace {
const int kSortInfoTypeId = qRegisterMetaType<SDeviceSortInfo>("SDeviceSortInfo");

// Compares addresses as numbers, since text order would put an ending of .10 before .9. Text that
// does not parse as IPv4 counts as 0.
quint32 ipNumber(const QString& text)
{
    bool ok = false;
    const quint32 value = QHostAddress(text).toIPv4Address(&ok);
    return ok ? value : 0;
}
} // namespace

SDeviceSortInfo SortTreeWidgetItem::sortInfo(const QTreeWidgetItem* item)
{
    return item ? item->data(1, SortInfoRole).value<SDeviceSortInfo>() : SDeviceSortInfo();
}

void SortTreeWidgetItem::setSortKey(int key)
{
    m_sortKey = key;
    m_preparedKey = -1;
    if (key < 0 || key > 3)
        return;
    m_sortText = sortInfo(this).text(key);
    m_sortIp = key == SDeviceSortInfo::Ip ? ipNumber(m_sortText) : 0;
    m_preparedKey = key;
}

bool SortTreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    Q_UNUSED(kSortInfoTypeId);
    if (m_sortKey < 0 || m_sortKey > 3)
        return QTreeWidgetItem::operator<(other);
    const auto* row = dynamic_cast<const SortTreeWidgetItem*>(&other);
    if (m_preparedKey == m_sortKey && row && row->m_preparedKey == m_sortKey) {
        if (m_sortKey == SDeviceSortInfo::Ip)
            return row->m_sortIp < m_sortIp;
        return row->m_sortText < m_sortText;
    }
    const QString mine = sortInfo(this).text(m_sortKey);
    const QString theirs = sortInfo(&other).text(m_sortKey);
    if (m_sortKey == SDeviceSortInfo::Ip)
        return ipNumber(theirs) < ipNumber(mine);
    return theirs < mine;
}
