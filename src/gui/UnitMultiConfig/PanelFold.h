// Pieces the configuration panels share: the fold of a panel (its arrow label, expand
// and collapse buttons and body) and the lone-Ok failure box.
#pragma once

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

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

// A failure message with the Ok button alone.
inline void showFailureBox(const QString& text, QWidget* parent)
{
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), parent, MsgOk, MsgCritical);
}

} // namespace tavrin
