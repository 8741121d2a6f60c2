// The baseline of the tree benchmarks: a plain QTreeWidget with the rows and
// texts of a property tree.
#pragma once

#include <qtpropertybrowser.h>

#include <QTreeWidget>

#include <functional>

namespace benchsupport {

inline void fillTreeWidget(QTreeWidget& tree, const QList<QtProperty*>& tops)
{
    std::function<void(QTreeWidgetItem*, QtProperty*)> add = [&](QTreeWidgetItem* parent, QtProperty* p) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, p->propertyName());
        item->setToolTip(0, p->propertyName());
        if (p->hasValue()) {
            item->setText(1, p->valueText());
            item->setToolTip(1, p->valueText());
        }
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (parent)
            parent->addChild(item);
        else
            tree.addTopLevelItem(item);
        for (QtProperty* child : p->subProperties())
            add(item, child);
    };
    for (QtProperty* top : tops)
        add(nullptr, top);
}

} // namespace benchsupport
