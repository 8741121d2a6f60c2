// Buttons that belong together (OK and Cancel) kept at one size, whatever padding or
// text the style sheet and the language give each.
#pragma once

#include <QList>

class QAbstractButton;

namespace tavrin {
// Sizes the buttons alike, again whenever one of them is polished, shown or re-texted.
void keepSameSize(const QList<QAbstractButton*>& buttons);
} // namespace tavrin
