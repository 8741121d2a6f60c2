/*
 * Triggers a clicked entry without passing the release on to QMenu, so the menu stays open, and
 * signals hiding.
 */
#include "UIComponent/Widgets/MenuEx.h"

#include <QMouseEvent>

void CMenuEx::hideEvent(QHideEvent* event)
{
    emit signalHide();
    QMenu::hideEvent(event);
}

void CMenuEx::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = actionAt(event->pos());
    if (action && action->isEnabled() && !action->isSeparator() && !action->menu())
        action->trigger();
}
