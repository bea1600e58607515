// The trees' in-place editor (TVSTEditor and its GXEdit) as the list
// bindings see a cell editor. The adapter makes the view's item delegate a
// TVTEditDelegate whose links come from the editor, so that an edit started
// by the binding, by F2 or by a double click runs the same way.
#pragma once

#include <QPointer>

#include <memory>

#include "settings/gui/cell_editor.h"

namespace qv {

class TVSTEditor;

class TVSTCellEditor final : public ICellEditor {
public:
    // With an editor of its own.
    TVSTCellEditor();
    // With a window's editor (its VSTEditor1), which stays the window's.
    explicit TVSTCellEditor(TVSTEditor* editor);
    ~TVSTCellEditor() override;
    TVSTCellEditor(const TVSTCellEditor&) = delete;
    TVSTCellEditor& operator=(const TVSTCellEditor&) = delete;

    TVSTEditor* Editor() const { return editor_.data(); }
    // A hidden edit owned by the editor and made its edit, for a binding
    // without an edit of its own: while Minimalistic holds, Return passes
    // through it to its key events.
    QLineEdit* CreateOwnedEditor();

    // The editor's Minimalistic option: the binding handles the edit's
    // changes and keys itself, and the text is always written back.
    void SetMinimalistic(bool minimalistic) override;
    // A GXEdit; any other edit is a developer's fault (reported by
    // DebugAlert) and leaves the editor without an edit, so that no cell is
    // edited.
    void SetEditor(QLineEdit* edit) override;
    // Ends an edit running on another cell of the view first.
    void BeginEdit(QAbstractItemView* view, const QModelIndex& index, const QString& cellText) override;

private:
    struct TPending;

    std::unique_ptr<TVSTEditor> own_;
    QPointer<TVSTEditor> editor_;
    // Shared with the delegates' handlers, which may outlive the adapter.
    std::shared_ptr<TPending> pending_;
};

}  // namespace qv
