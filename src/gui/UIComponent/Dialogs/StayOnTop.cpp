/*
 * Clears the stay-on-top flag on a widget's top-level window; a null widget or unset flag changes
 * nothing.
 */
#include "UIComponent/Dialogs/StayOnTop.h"

#include <QWidget>

namespace tavrin {

void clearStayOnTop(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !(window->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Read first, because the flag change hides the window.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);  // hides the window
    if (visible)
        window->show();
}

} // namespace tavrin
