// A QTreeView as the bindings' tree control (settings/controls.h): a model
// of the view's own, whose rows the binding counts and whose cells it
// answers through its events, and an in-place editor of the adapter's own
// (a TVSTEditor lending a hidden GXEdit, through the view's TVTEditDelegate)
// whose Enter option set is cleared, so that Enter reaches the binding.
//
// The model belongs to the view (one per view, made on first use); an
// adapter that lets go leaves it without rows. A view has one adapter
// connected at a time: connecting another cuts the former one loose.
#pragma once

#include <QPixmap>
#include <QStringList>

#include <functional>

#include "settings/controls.h"

class QLineEdit;
class QTreeView;

namespace qv {

// Pictures of the trees by index (the main window's image list); a null
// pixmap for none.
using TImageSet = std::function<QPixmap(int index)>;

TControlPtr<ITreeControl> TreeOf(QTreeView* tree, TImageSet images = {});

// The column captions of a tree that a binding will answer (as a form
// designs them); the tree gets its model here if it has none yet.
void SetTreeColumns(QTreeView* tree, const QStringList& captions);

// Widens a column of phone numbers to the longest number a phone field
// keeps ("+" and its most digits), so that no number shows cut.
void FitPhoneColumn(QTreeView* tree, int column);

// Keeps every column of a table in view: the table is at least as wide as
// its columns (the last as its caption needs), whatever their captions or
// widths become, so that its window lays itself out around them.
void KeepColumnsInView(QTreeView* tree);

// The edit the adapter connected to the tree edits with, while an adapter is
// connected (for tests).
QLineEdit* TreeCellEdit(QTreeView* tree);

}  // namespace qv
