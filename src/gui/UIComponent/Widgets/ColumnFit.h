// Columns of a tree view kept inside the view's width while they can be.
#pragma once

#include <QVector>

class QTreeView;

namespace tavrin {
// Sizes the view's columns to its width: the preferred widths when they fit (a stretching
// last section takes the rest); else each column gives up a share of what it can spare,
// first down to what its caption and its shown cells need, then, when even that does not
// fit, down to its caption alone (cells then elide), the `yielding` column (when one is
// named) before the others. Below that the view scrolls sideways. Fitted again when the
// view's width changes and, unless the user has dragged a section since, when its rows or
// captions change.
void fitColumnsToWidth(QTreeView* view, const QVector<int>& preferred, int yielding = -1);
} // namespace tavrin
