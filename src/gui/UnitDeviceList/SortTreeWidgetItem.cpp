#include "UnitDeviceList/SortTreeWidgetItem.h"

#include <QHostAddress>

namespace {
const int kSortInfoTypeId = qRegisterMetaType<SDeviceSortInfo>("SDeviceSortInfo");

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

bool SortTreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    Q_UNUSED(kSortInfoTypeId);
    if (m_sortKey < 0 || m_sortKey > 3)
        return QTreeWidgetItem::operator<(other);
    const QString mine = sortInfo(this).text(m_sortKey);
    const QString theirs = sortInfo(&other).text(m_sortKey);
    if (m_sortKey == SDeviceSortInfo::Ip)
        return ipNumber(theirs) < ipNumber(mine);
    return theirs < mine;
}
