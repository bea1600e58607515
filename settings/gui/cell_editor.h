// The in-place cell editor of the tree views as the list bindings use it
// (the global user tree): an edit shown over a cell. The custom controls
// bring the widget; the bindings reach it only through this interface, and
// its edit through EditOf (settings/gui/control_adapters.h), whose key events
// carry Enter, Tab and Escape.
#pragma once

#include <QModelIndex>
#include <QString>

class QAbstractItemView;
class QLineEdit;

namespace qv {

class ICellEditor {
public:
    virtual ~ICellEditor() = default;

    // Without frame or buttons of its own.
    virtual void SetMinimalistic(bool minimalistic) = 0;
    // The edit that edits the cells; the editor remembers its parent.
    virtual void SetEditor(QLineEdit* edit) = 0;
    // Begins editing the cell at `index` of `view`: the edit shows
    // `cellText` over the cell.
    virtual void BeginEdit(QAbstractItemView* view, const QModelIndex& index, const QString& cellText) = 0;
};

}  // namespace qv
