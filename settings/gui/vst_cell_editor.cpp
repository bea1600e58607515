/*
 * Adapts a TVSTEditor to ICellEditor. The adapter either owns the editor (default constructor) or
 * borrows a window's, watched through a QPointer so that a destroyed editor turns every method
 * into a no-op. BeginEdit installs a TVTEditDelegate on the view and parks the requested text in
 * the shared TPending only while view->edit runs. The delegate's OnCreateEditor therefore hands
 * that text to the editor for this cell, and the model's text to any cell edited later by F2 or a
 * double click.
 */
#include "settings/gui/vst_cell_editor.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPersistentModelIndex>

#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"
#include "core/diagnostics.h"

namespace qv {

// The text BeginEdit was given for its cell; any other cell starts with the
// model's text.
struct TVSTCellEditor::TPending {
    QPersistentModelIndex Index;
    QString Text;
};

TVSTCellEditor::TVSTCellEditor()
    : own_(std::make_unique<TVSTEditor>()), editor_(own_.get()), pending_(std::make_shared<TPending>()) {}

TVSTCellEditor::TVSTCellEditor(TVSTEditor* editor) : editor_(editor), pending_(std::make_shared<TPending>()) {}

TVSTCellEditor::~TVSTCellEditor() = default;

QLineEdit* TVSTCellEditor::CreateOwnedEditor() { return editor_ ? editor_->CreateOwnedEditor() : nullptr; }

void TVSTCellEditor::SetMinimalistic(bool minimalistic) {
    if (!editor_) return;
    TVSTEditorOptions options = editor_->Options();
    options.Minimalistic = minimalistic;
    editor_->SetOptions(options);
}

void TVSTCellEditor::SetEditor(QLineEdit* edit) {
    if (!editor_) return;
    auto* gxEdit = qobject_cast<TGXEdit*>(edit);
    if (edit && !gxEdit) DebugAlert("TVSTCellEditor: the cell editor edits with a GXEdit only");
    editor_->SetEditor(gxEdit);
}

void TVSTCellEditor::BeginEdit(QAbstractItemView* view, const QModelIndex& index, const QString& cellText) {
    // Ignored when the index belongs to a model other than the view's.
    if (!view || !editor_ || !index.isValid() || index.model() != view->model()) return;
    TVTEditDelegate* delegate = TVTEditDelegate::Of(view);
    if (!delegate) delegate = new TVTEditDelegate(view);
    // The handler captures the editor and the pending record, not the adapter, because the
    // delegate can outlive the adapter.
    delegate->OnCreateEditor = [editor = editor_, pending = pending_](QAbstractItemView*, const QModelIndex& node,
                                                                     std::shared_ptr<IVTEditLink>& link) {
        if (!editor) return;
        const QString text = node == pending->Index ? pending->Text : node.data().toString();
        editor->CreateEditLink(link, text);
    };
    if (delegate->IsEditing()) {
        // Asking again for the cell already being edited leaves that edit running.
        if (delegate->EditIndex() == index) return;
        delegate->EndEditNode();
    }
    pending_->Index = index;
    pending_->Text = cellText;
    view->edit(index);
    // Cleared right after edit(), so a later edit of the same cell starts from the model's text.
    pending_->Index = QPersistentModelIndex();
    pending_->Text.clear();
}

}  // namespace qv
