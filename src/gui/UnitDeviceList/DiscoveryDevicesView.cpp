// Device list: sorting, searching, multi-selection, folding the groups, and the row widgets
// made as rows come into view.
#include "UnitDeviceList/DiscoveryDevicesFormParts.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UnitDeviceList/DeviceFavourites.h"
#include "UnitDeviceList/DeviceInfoPane.h"
#include "UnitDeviceList/DeviceRowStrip.h"
#include "UnitDeviceList/DiscoveryRowForms.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

// ---------------------------------------------------------------------------
// Sorting, searching, multi-selection, expanding

QString CDiscoveryDevicesForm::sortKeyName(int key)
{
    switch (key) {
    case 0: return tr("Device Model");
    case 1: return tr("Serial Number");
    case 2: return tr("MAC Address");
    case 3: return tr("IP Address");
    default: return QString();
    }
}

void CDiscoveryDevicesForm::sortDeviceItems()
{
    QAction* checked = m_sortGroup->checkedAction();
    if (!checked)
        return;
    const int key = checked->data().toInt();
    for (int i = 0; i < ui->deviceList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = ui->deviceList->topLevelItem(i);
        if (group->childCount() <= 1)
            continue;
        for (int c = group->childCount() - 1; c >= 0; --c)
            if (auto* row = dynamic_cast<SortTreeWidgetItem*>(group->child(c)))
                row->setSortKey(key);
        // A stable sort leaves rows in order as they are: skip it and the relayout it brings.
        bool sorted = true;
        for (int c = 0; c + 1 < group->childCount() && sorted; ++c)
            sorted = !(*group->child(c) < *group->child(c + 1));
        if (!sorted)
            group->sortChildren(1, Qt::DescendingOrder);
    }
}

QList<QTreeWidgetItem*> CDiscoveryDevicesForm::allGroups() const
{
    QList<QTreeWidgetItem*> groups = m_interfaceGroups.values();
    groups += m_favourites->roots();
    return groups;
}

void CDiscoveryDevicesForm::forEachChildRow(const std::function<void(QTreeWidgetItem*)>& fn) const
{
    for (QTreeWidgetItem* group : allGroups())
        for (int c = 0; c < group->childCount(); ++c)
            fn(group->child(c));
}

void CDiscoveryDevicesForm::on_lineEdit_Search_textChanged(const QString& text)
{
    const bool all = text.trimmed().isEmpty();
    for (QTreeWidgetItem* group : allGroups()) {
        bool any = false;
        for (int c = 0; c < group->childCount(); ++c) {
            QTreeWidgetItem* row = group->child(c);
            const bool shown = all || row->text(1).contains(text, Qt::CaseSensitive);
            row->setHidden(!shown);
            any = any || shown;
        }
        group->setHidden(!all && !any);
    }
    makeIconFormsInView();
}

bool CDiscoveryDevicesForm::isMultiSelect() const
{
    return ui->btn_MultiSel->isChecked() || ui->btn_AllSel->isChecked();
}

void CDiscoveryDevicesForm::on_btn_MultiSel_clicked()
{
    if (ui->btn_MultiSel->isChecked()) {
        forEachChildRow([](QTreeWidgetItem* row) { row->setCheckState(0, Qt::Unchecked); });
    } else {
        forEachChildRow([](QTreeWidgetItem* row) { row->setData(0, Qt::CheckStateRole, QVariant()); });
        ui->btn_AllSel->setChecked(false);
    }
    fitIconColumn();
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::on_btn_AllSel_clicked()
{
    if (ui->btn_AllSel->isChecked()) {
        forEachChildRow([](QTreeWidgetItem* row) { row->setCheckState(0, Qt::Checked); });
    } else {
        forEachChildRow([](QTreeWidgetItem* row) { row->setData(0, Qt::CheckStateRole, QVariant()); });
        ui->btn_MultiSel->setChecked(false);
    }
    fitIconColumn();
    emit discoveryDevicesFinished();
}

void CDiscoveryDevicesForm::onRootItemClicked(bool expand)
{
    QTreeWidgetItem* row = m_strip->hovered();
    // The header that was clicked belongs to the row under the mouse; fall back to the sender's row.
    if (auto* form = qobject_cast<CDiscoveryRootForm*>(sender()))
        for (QTreeWidgetItem* group : allGroups())
            if (rootForm(group) == form)
                row = group;
    if (row)
        row->setExpanded(expand);
}

void CDiscoveryDevicesForm::onDeviceInfoInterfaceClicked(bool expand) { m_infoPane->interfaceSection()->setExpanded(expand); }
void CDiscoveryDevicesForm::onDeviceInfoDeviceClicked(bool expand) { m_infoPane->deviceSection()->setExpanded(expand); }

void CDiscoveryDevicesForm::on_deviceInfo_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!item || item->childCount() == 0)
        return;
    if (auto* form = qobject_cast<CDiscoveryRootForm*>(ui->deviceInfo->itemWidget(item, 0))) {
        form->setChecked(!item->isExpanded());
        item->setExpanded(!item->isExpanded());
    }
}

void CDiscoveryDevicesForm::checkGroupHeaders()
{
    for (QTreeWidgetItem* group : allGroups())
        if (CDiscoveryRootForm* form = rootForm(group))
            form->setChecked(true);
}

CDiscoveryRootForm* CDiscoveryDevicesForm::rootForm(QTreeWidgetItem* item) const
{
    return item ? qobject_cast<CDiscoveryRootForm*>(ui->deviceList->itemWidget(item, 0)) : nullptr;
}

CDiscoveryIconForm* CDiscoveryDevicesForm::iconForm(QTreeWidgetItem* item) const
{
    return item ? qobject_cast<CDiscoveryIconForm*>(ui->deviceList->itemWidget(item, 0)) : nullptr;
}

CDiscoveryIconForm* CDiscoveryDevicesForm::ensureIconForm(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, OwesIconFormRole).toBool())
        return iconForm(item);
    item->setData(0, OwesIconFormRole, QVariant());
    auto* form = new CDiscoveryIconForm(this);
    // Bound as every rebuild binds the forms it finds.
    if (const CRvDevicePtr device = findDevice(item->data(1, KeyRole).toString()))
        form->setDevice(device);
    form->setConfigStatus(2);
    form->setCommunicationStatus(2);
    ui->deviceList->setItemWidget(item, 0, form);
    return form;
}

int CDiscoveryDevicesForm::iconFormCount() const
{
    return ui->deviceList->findChildren<CDiscoveryIconForm*>().size();
}

void CDiscoveryDevicesForm::makeIconFormsInView()
{
    QTreeWidget* tree = ui->deviceList;
    // Not inside a rebuild (it ends with this) nor inside a layout this caused.
    if (m_inRebuild || m_makingIconForms || tree->topLevelItemCount() == 0)
        return;
    const QScopedValueRollback<bool> making(m_makingIconForms, true);
    // The scroll bar counts rows: from the top one in view, as many rows as the view can
    // hold at the least row height. Asking the view where rows are would lay out every
    // row of the tree, and a new item widget has it laid out again before the paint.
    constexpr int kLeastRowHeight = 24;
    auto shown = [](QTreeWidgetItem* item) {
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            if (!p->isExpanded() || p->isHidden())
                return false;
        return !item->isHidden();
    };
    // A new form can make its row taller, which moves the scroll range and the rows in
    // view: then again for the rows in view now.
    for (int pass = 0; pass < 4; ++pass) {
        const int value = tree->verticalScrollBar()->value();
        // Before the first show the viewport has no size yet: the tree's own stands in.
        const int height = std::max(tree->viewport()->height(), tree->height());
        int skip = tree->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? value : value / kLeastRowHeight;
        int left = height / kLeastRowHeight + 1;
        for (QTreeWidgetItemIterator it(tree); *it && left > 0; ++it) {
            if (!shown(*it))
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            ensureIconForm(*it);
            --left;
        }
        if (tree->verticalScrollBar()->value() == value
            && std::max(tree->viewport()->height(), tree->height()) == height)
            break;
    }
}

void CDiscoveryDevicesForm::refreshRowWidgets()
{
    forEachChildRow([this](QTreeWidgetItem* row) {
        CDiscoveryIconForm* form = iconForm(row);
        if (!form)
            return;
        const QString key = row->data(1, KeyRole).toString();
        if (const CRvDevicePtr device = findDevice(key))
            form->setDevice(device);
        form->setConfigStatus(2);
        form->setCommunicationStatus(2);
    });
}

void CDiscoveryDevicesForm::refreshAllIcons()
{
    for (QTreeWidgetItemIterator it(ui->deviceList); *it; ++it)
        loadItemIcon(*it);
    refreshRowWidgets();
}
