// Window stacking helpers shared by the main window and the video area.
#pragma once

class QWidget;

namespace tavrin {

// Makes the top-level window of `widget` no longer stay on top (keeps it shown).
void clearStayOnTop(QWidget* widget);

} // namespace tavrin
