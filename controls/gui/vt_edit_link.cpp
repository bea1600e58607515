#include "controls/gui/vt_edit_link.h"

#include <QAbstractItemView>

namespace qv {

TVTEditDelegate::TVTEditDelegate(QAbstractItemView* Tree) : QStyledItemDelegate(Tree), tree_(Tree) {
    Tree->setItemDelegate(this);
}

TVTEditDelegate::~TVTEditDelegate() = default;

TVTEditDelegate* TVTEditDelegate::Of(const QAbstractItemView* Tree) {
    return Tree ? qobject_cast<TVTEditDelegate*>(Tree->itemDelegate()) : nullptr;
}

QWidget* TVTEditDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex& Index) const {
    QAbstractItemView* tree = Tree();
    if (!OnCreateEditor || !tree) return nullptr;
    std::shared_ptr<IVTEditLink> link;
    OnCreateEditor(tree, Index, link);
    if (!link || !link->PrepareEdit(tree, Index)) return nullptr;
    QWidget* control = link->Control();
    if (!control) return nullptr;
    link_ = link;
    editor_ = control;
    index_ = Index;
    auto* self = const_cast<TVTEditDelegate*>(this);
    connect(control, &QObject::destroyed, self, &TVTEditDelegate::EditorDestroyed, Qt::UniqueConnection);
    if (link->BeginEdit()) return control;
    link_.reset();
    editor_ = nullptr;
    index_ = QPersistentModelIndex();
    return nullptr;
}

void TVTEditDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                           const QModelIndex&) const {
    if (link_ && Editor == editor_) link_->SetBounds(Option.rect);
}

void TVTEditDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const {
    if (!link_ || Editor != editor_) return;
    // Kept alive through the requests it makes while it ends.
    const std::shared_ptr<IVTEditLink> link = link_;
    committing_ = true;
    link->EndEdit();
    committing_ = false;
}

void TVTEditDelegate::destroyEditor(QWidget* Editor, const QModelIndex&) const {
    // The control belongs to a window: it is never deleted here.
    if (!Editor || Editor != editor_) return;
    const std::shared_ptr<IVTEditLink> link = std::move(link_);
    link_.reset();
    editor_ = nullptr;
    index_ = QPersistentModelIndex();
    Editor->removeEventFilter(const_cast<TVTEditDelegate*>(this));
    if (!link) return;
    link->CancelEdit();  // nothing after an end
    if (link->Control() == Editor) Editor->hide();
}

void TVTEditDelegate::EditorDestroyed(QObject* Object) {
    // A widget tells before its guards are cleared.
    if (editor_ && editor_.data() != Object) return;  // another control
    link_.reset();
    editor_ = nullptr;
    index_ = QPersistentModelIndex();
}

bool TVTEditDelegate::ViewHolds(const QWidget* Editor) const {
    const QAbstractItemView* tree = Tree();
    return Editor && tree && index_.isValid() && tree->indexWidget(index_) == Editor;
}

bool TVTEditDelegate::EndEditNode() {
    const QPointer<QWidget> editor = editor_;
    if (!editor) return false;
    // Asked from inside a commit, which the view closes itself.
    if (committing_) return true;
    // The view closing the editor lets go of it before it takes the focus
    // from it; the link then learns of the end by destroyEditor.
    if (!ViewHolds(editor)) return false;
    emit commitData(editor);
    if (editor && editor == editor_) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TVTEditDelegate::CancelEditNode() {
    const QPointer<QWidget> editor = editor_;
    if (!editor || !ViewHolds(editor)) return false;
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

}  // namespace qv
