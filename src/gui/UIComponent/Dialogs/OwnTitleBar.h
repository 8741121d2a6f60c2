// Dialogs that would otherwise rely on the window manager: their own caption, and a
// place on screen that leaves their parent window in sight.
#pragma once

class CCommonTitleBar;
class QDialog;

namespace tavrin {

// Turns `dialog` into a frameless dialog like the program's own: a CCommonTitleBar
// across its top shows the dialog's title (and follows it) and a close button, which
// rejects the dialog. The dialog keeps its layout, pushed down below the bar. Without a
// window manager the dialog can then still be moved and closed. Runs once per dialog.
CCommonTitleBar* giveOwnTitleBar(QDialog* dialog);

// From now on, each time `dialog` is shown over its parent's window so that it would
// cover that window's whole caption row, it is moved down and right so that the row
// stays in sight (kept on the parent's screen). execModal does this for every dialog.
void keepParentInSight(QDialog* dialog);

} // namespace tavrin
