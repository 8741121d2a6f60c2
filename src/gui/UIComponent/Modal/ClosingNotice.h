// The readers whose close goes on after the window stopped waiting for it, named in a
// notice without a modal loop: nothing waits on it.
#pragma once

#include <QStringList>

class CCommonMessageBox;
class QWidget;

namespace tavrin {
// Object name of the notice; a later one updates the notice still shown.
inline QString stillClosingNoticeName() { return QStringLiteral("stillClosingNotice"); }
// Shown over owner's window; null for no names.
CCommonMessageBox* showStillClosingNotice(QWidget* owner, const QStringList& names);
} // namespace tavrin
