// Pieces the configuration panels share: the fold of a panel (its arrow label, expand
// and collapse buttons and body), the rows kept as many as the model's records and the
// lone-Ok failure box.
#pragma once

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QList>
#include <QToolButton>

#include <cstddef>
#include <vector>

namespace tavrin {

struct PanelFold {
    QLabel* icon = nullptr;
    QToolButton* expand = nullptr;
    QToolButton* collapse = nullptr;
    QWidget* body = nullptr;

    void set(bool expanded) const
    {
        setStyleProperty(icon, "Expand", expanded ? 1 : 0);
        expand->setVisible(!expanded);
        collapse->setVisible(expanded);
        body->setVisible(expanded);
    }
    bool isExpanded() const { return body->isVisible(); }
    // A press on the arrow label: true when it was one; `expandNext` tells which way it goes.
    bool isIconPress(QObject* watched, QEvent* event, bool& expandNext) const
    {
        if (watched != icon || event->type() != QEvent::MouseButtonPress)
            return false;
        expandNext = !collapse->isVisible();
        return true;
    }
};

// As many rows as records: rows taken off or added at the end (`remove` and `add` change
// `rows`).
template <class Row, class Record, class Add, class Remove>
void matchRowCount(const QList<Row*>& rows, const std::vector<Record>& records, Add add, Remove remove)
{
    while (rows.size() > int(records.size()))
        remove(rows.size() - 1);
    for (std::size_t i = std::size_t(rows.size()); i < records.size(); ++i)
        add(records[i]);
}

// A failure message with the Ok button alone.
inline void showFailureBox(const QString& text, QWidget* parent)
{
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), parent, MsgOk, MsgCritical);
}

} // namespace tavrin
