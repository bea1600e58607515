/*
 * Lets one shared text edit serve as the in-place editor of item views. TVSTEditor keeps five
 * control slots, each with the parent the control had when it was remembered. CreateEditLink makes
 * a TVSTEditorLink current, which cancels the previous link and puts its edit back, and then fills
 * in the text. A link must run PrepareEdit before BeginEdit: PrepareEdit moves the edit into the
 * tree's viewport and, unless Minimalistic, hooks its change and key handlers. BeginEdit shows the
 * edit and watches its focus. EndEdit or CancelEdit undo the hooks, hide the edit and tell the
 * tree's delegate. Links are shared objects, and the edit's handlers reach them only through weak
 * pointers.
 */
#include "controls/gui/vst_editor.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QTreeView>

#include "controls/gui/button_edit.h"
#include "controls/gui/combo_edit.h"
#include "controls/gui/date_time_edit.h"
#include "controls/gui/gx_edit.h"
#include "controls/gui/num_edit.h"
#include "core/diagnostics.h"

namespace qv {

namespace {

// The next or previous visible row of a tree, in the same column; other
// views step through the rows of the parent.
QModelIndex NextVisible(const QAbstractItemView& Tree, const QModelIndex& From, bool Down) {
    // A tree view walks through expanded children across parents; at either end the index returned
    // is invalid.
    if (const auto* tree = qobject_cast<const QTreeView*>(&Tree))
        return Down ? tree->indexBelow(From) : tree->indexAbove(From);
    // For other views, a row past the first or last sibling gives an invalid index.
    return From.sibling(From.row() + (Down ? 1 : -1), From.column());
}

TAlignment HeaderAlignment(const QAbstractItemView& Tree, int Column) {
    const QAbstractItemModel* model = Tree.model();
    const QVariant value = model ? model->headerData(Column, Qt::Horizontal, Qt::TextAlignmentRole) : QVariant();
    // A missing header alignment counts as left.
    const Qt::Alignment alignment = value.isValid() ? Qt::Alignment(QFlag(value.toInt())) : Qt::AlignLeft;
    // If both right and centre flags are set, right wins.
    if (alignment & Qt::AlignRight) return TAlignment::taRightJustify;
    if (alignment & Qt::AlignHCenter) return TAlignment::taCenter;
    return TAlignment::taLeftJustify;
}

}  // namespace

// ---- TVSTEditor -------------------------------------------------------------

TVSTEditor::TVSTEditor(QObject* Parent) : QObject(Parent) {}

TVSTEditor::~TVSTEditor() {
    // Dropping current_ first means a link destroyed later no longer finds itself current, so it
    // does not call SetLink back.
    current_ = nullptr;
    // If no edit was ever created, data() is null and the delete does nothing.
    delete owned_.data();
}

void TVSTEditor::Assign(TSlot& Slot, QWidget* Value) {
    // Assigning the same control again keeps the parent remembered earlier; a new control records
    // its present parent for ReturnEditor.
    if (Slot.Control == Value) return;
    Slot.Control = Value;
    Slot.Parent = Value ? Value->parentWidget() : nullptr;
}

TGXEdit* TVSTEditor::Editor() const { return qobject_cast<TGXEdit*>(editor_.Control.data()); }
void TVSTEditor::SetEditor(TGXEdit* Value) { Assign(editor_, Value); }
TGXButtonEdit* TVSTEditor::ButtonEditor() const { return qobject_cast<TGXButtonEdit*>(buttonEditor_.Control.data()); }
void TVSTEditor::SetButtonEditor(TGXButtonEdit* Value) { Assign(buttonEditor_, Value); }
TGXComboEdit* TVSTEditor::ComboEditor() const { return qobject_cast<TGXComboEdit*>(comboEditor_.Control.data()); }
void TVSTEditor::SetComboEditor(TGXComboEdit* Value) { Assign(comboEditor_, Value); }
TGXNumEdit* TVSTEditor::NumEditor() const { return qobject_cast<TGXNumEdit*>(numEditor_.Control.data()); }
void TVSTEditor::SetNumEditor(TGXNumEdit* Value) { Assign(numEditor_, Value); }
TGXDateTimeEdit* TVSTEditor::DateTimeEditor() const {
    return qobject_cast<TGXDateTimeEdit*>(dateTimeEditor_.Control.data());
}
void TVSTEditor::SetDateTimeEditor(TGXDateTimeEdit* Value) { Assign(dateTimeEditor_, Value); }

void TVSTEditor::SetOptions(const TVSTEditorOptions& Value) {
    options_ = Value;
    UpdateOwnedEditor();
}

TGXEdit* TVSTEditor::CreateOwnedEditor() {
    auto* edit = qobject_cast<TGXEdit*>(owned_.data());
    if (!edit) {
        // It has no parent, and it is reused by later calls; it stays hidden until a link shows
        // it.
        edit = new TGXEdit();
        edit->hide();
        owned_ = edit;
    }
    SetEditor(edit);
    UpdateOwnedEditor();
    return edit;
}

void TVSTEditor::UpdateOwnedEditor() {
    // In minimalistic use the owned edit passes Return on.
    if (auto* edit = qobject_cast<TGXEdit*>(owned_.data())) edit->SetPassReturn(options_.Minimalistic);
}

void TVSTEditor::CreateEditLink(std::shared_ptr<IVTEditLink>& Link, const QString& Text) {
    const auto link = std::make_shared<TVSTEditorLink>(this);
    // The link becomes current before the text is set, so the previous link's cancel and return
    // run first.
    SetLink(link.get());
    Link = link;
    if (TGXEdit* editor = Editor()) editor->setText(Text);
}

void TVSTEditor::SetLink(TVSTEditorLink* Link) {
    if (Link == current_) return;
    // Clearing when nothing is current is a caller's mistake: it is reported and nothing else
    // happens.
    if (!Link && !current_) {
        DebugAlert("TVSTEditor: Failure in SetLink (must not be nil)!");
        return;
    }
    if (current_) {
        TVSTEditorLink* old = current_;
        // current_ is cleared before LetGo, so a cancel that reaches back into the owner finds no
        // current link. LetGo runs only when another link takes over; a null Link comes from a
        // link that is being destroyed and has already stopped itself.
        current_ = nullptr;
        if (Link) old->LetGo();
        ReturnEditor();
    }
    current_ = Link;
    // Parents are remembered when a link takes over, so the edit later returns to where it was
    // then.
    if (Link) RememberParents();
}

void TVSTEditor::RememberParents() {
    const auto remember = [](auto& slot) { slot.Parent = slot.Control ? slot.Control->parentWidget() : nullptr; };
    remember(editor_);
    remember(buttonEditor_);
    remember(comboEditor_);
    remember(numEditor_);
    remember(dateTimeEditor_);
}

void TVSTEditor::ReturnEditor() {
    TGXEdit* editor = Editor();
    // Only the Editor slot is moved back; the other slots are not touched here.
    if (editor && editor->parentWidget() != editor_.Parent) editor->setParent(editor_.Parent);
}

// ---- TVSTEditorLink ---------------------------------------------------------

// Stands in for the control's own handling of the focus leaving while the
// edit runs: the tree is asked to end the edit, and the control never sees
// the focus go. A menu of the control's own is no leaving.
class TVSTEditorLink::TFilter : public QObject {
public:
    explicit TFilter(TVSTEditorLink& Link) : link_(Link) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Only focus losses not caused by a popup end the edit.
        if (Event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(Event)->reason() == Qt::PopupFocusReason)
            return false;
        // A control in the middle of its destruction loses the focus too.
        if (!qobject_cast<TGXCustomEdit*>(Watched)) return false;
        link_.FocusLost();
        // The event is eaten, so the edit never sees the focus leave.
        return true;
    }

private:
    TVSTEditorLink& link_;
};

TVSTEditorLink::TVSTEditorLink(TVSTEditor* Owner) : owner_(Owner), filter_(std::make_unique<TFilter>(*this)) {}

TVSTEditorLink::~TVSTEditorLink() {
    if (!stopping_) {
        // Released while it still edits (its tree went first): no tree to ask.
        stopping_ = true;
        RemoveFilter();
        RestoreHandlers(false);
    }
    // Only the current link returns the edit: an older one must not pull it
    // out of the edit that took it over.
    TVSTEditor* owner = Owner();
    if (owner && owner->CurrentLink() == this) owner->SetLink(nullptr);
}

TVSTEditor* TVSTEditorLink::Owner() const { return qobject_cast<TVSTEditor*>(owner_.data()); }
TGXCustomEdit* TVSTEditorLink::Edit() const { return qobject_cast<TGXCustomEdit*>(control_.data()); }
QAbstractItemView* TVSTEditorLink::Tree() const { return qobject_cast<QAbstractItemView*>(tree_.data()); }
TVTEditDelegate* TVSTEditorLink::Delegate() const { return TVTEditDelegate::Of(Tree()); }

QWidget* TVSTEditorLink::Control() const { return Edit(); }

bool TVSTEditorLink::PrepareEdit(QAbstractItemView* Tree, const QModelIndex& Node) {
    if (stopping_) return false;
    // Preparing the same link again first puts back the handlers hooked for the previous node.
    if (hooked_) RestoreHandlers(false);
    tree_ = Tree;
    node_ = Node;
    column_ = Node.column();
    control_ = nullptr;
    TVSTEditor* owner = Owner();
    TGXCustomEdit* edit = owner ? owner->Editor() : nullptr;
    // On failure control_ stays null, so BeginEdit refuses.
    if (!edit || !Tree) return false;
    control_ = edit;
    edit->hide();
    edit->setParent(Tree->viewport());
    minimalistic_ = owner->Options().Minimalistic;
    if (!minimalistic_) {
        savedOnChange_ = edit->OnChange;
        savedOnKeyDown_ = edit->OnKeyDown;
        // The control may outlive the link: its handlers only reach a live one.
        const std::weak_ptr<TVSTEditorLink> self = weak_from_this();
        edit->OnChange = [self](TGXCustomEdit* Sender) {
            if (const auto link = self.lock()) link->Changed(Sender);
        };
        edit->OnKeyDown = [self](TGXCustomEdit*, int& Key, Qt::KeyboardModifiers Shift) {
            if (const auto link = self.lock()) link->KeyDown(Key, Shift);
        };
        hooked_ = true;
    }
    // An invalid node has column -1, and then alignment and direction are left as they are.
    if (column_ >= 0) {
        edit->SetAlignment(HeaderAlignment(*Tree, column_));
        edit->setLayoutDirection(Tree->layoutDirection());
    }
    return true;
}

void TVSTEditorLink::SetBounds(const QRect& R) {
    // The left edge moves in by 6 and the right edge stays: 10,20 at 100 wide becomes x 16, 94
    // wide.
    if (TGXCustomEdit* edit = Edit()) edit->setGeometry(R.adjusted(6, 0, 0, 0));
}

QRect TVSTEditorLink::GetBounds() const {
    const TGXCustomEdit* edit = Edit();
    return edit ? edit->geometry() : QRect();
}

void TVSTEditorLink::ProcessMessage(QEvent* Message) {
    if (TGXCustomEdit* edit = Edit(); edit && Message) QCoreApplication::sendEvent(edit, Message);
}

bool TVSTEditorLink::BeginEdit() {
    TGXCustomEdit* edit = Edit();
    if (stopping_ || !edit) return false;
    edit->show();
    edit->setFocus();
    edit->installEventFilter(filter_.get());
    return true;
}

bool TVSTEditorLink::EndEdit() {
    if (stopping_) return false;
    // The lock keeps the link alive even if the delegate's EndEditNode releases the last other
    // reference.
    const auto self = weak_from_this().lock();
    // Setting stopping_ first makes a reentrant EndEdit, CancelEdit or PrepareEdit from the
    // delegate return false.
    stopping_ = true;
    RemoveFilter();
    QAbstractItemView* tree = Tree();
    QAbstractItemModel* model = tree ? tree->model() : nullptr;
    const TGXCustomEdit* edit = Edit();
    // In minimalistic use no change handler is hooked, so the text is always written; otherwise it
    // is written only after a change.
    if ((minimalistic_ || changed_) && edit && model && node_.isValid())
        model->setData(node_, edit->text(), Qt::EditRole);
    changed_ = false;
    RestoreHandlers(true);
    if (TVTEditDelegate* delegate = Delegate()) delegate->EndEditNode();
    // The tree is looked up again because the delegate call may have destroyed it.
    if ((tree = Tree())) tree->viewport()->update();
    return true;
}

bool TVSTEditorLink::CancelEdit() {
    if (stopping_) return false;
    const auto self = weak_from_this().lock();
    stopping_ = true;
    RemoveFilter();
    RestoreHandlers(true);
    if (TVTEditDelegate* delegate = Delegate()) delegate->CancelEditNode();
    if (QAbstractItemView* tree = Tree()) tree->viewport()->update();
    return true;
}

void TVSTEditorLink::LetGo() {
    const auto self = weak_from_this().lock();
    CancelEdit();
    // The edit now belongs to the new link, so this link forgets it.
    control_ = nullptr;
}

void TVSTEditorLink::RemoveFilter() {
    if (TGXCustomEdit* edit = Edit()) edit->removeEventFilter(filter_.get());
}

void TVSTEditorLink::RestoreHandlers(bool KeepFocusInTree) {
    TGXCustomEdit* edit = Edit();
    if (hooked_ && edit) {
        // The handlers saved in PrepareEdit go back to the edit.
        edit->OnChange = std::move(savedOnChange_);
        edit->OnKeyDown = std::move(savedOnKeyDown_);
    }
    hooked_ = false;
    savedOnChange_ = nullptr;
    savedOnKeyDown_ = nullptr;
    if (!edit) return;
    // A focused control that hides hands the focus to the next control of
    // the window; the focus stays with the tree instead.
    QAbstractItemView* tree = Tree();
    if (KeepFocusInTree && edit->hasFocus() && tree) tree->setFocus(Qt::OtherFocusReason);
    edit->hide();
}

void TVSTEditorLink::Changed(TGXCustomEdit* Sender) {
    changed_ = true;
    // The copy keeps the function alive if the handler ends the edit, which clears savedOnChange_.
    const auto handler = savedOnChange_;
    if (handler) handler(Sender);
}

void TVSTEditorLink::FocusLost() {
    const auto self = weak_from_this().lock();
    if (TVTEditDelegate* delegate = Delegate()) delegate->EndEditNode();
}

void TVSTEditorLink::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // Keys pressed with Shift, Ctrl or Alt are left to the edit.
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
    const auto self = weak_from_this().lock();
    if (Key == Qt::Key_Escape) {
        if (TVTEditDelegate* delegate = Delegate()) delegate->CancelEditNode();
        Key = 0;
        return;
    }
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const TGXCustomEdit* edit = Edit();
    // Enter ends the edit only when the edit's options include eoConsumeEnter.
    if (enter && !(edit && (edit->EnterOptions() & eoConsumeEnter))) return;
    if (!enter && Key != Qt::Key_Down && Key != Qt::Key_Up) return;
    // Enter moves down, like the Down key.
    const bool down = Key != Qt::Key_Up;
    Key = 0;
    if (TVTEditDelegate* delegate = Delegate()) delegate->EndEditNode();
    QAbstractItemView* tree = Tree();
    if (!tree) return;
    const QModelIndex next = NextVisible(*tree, tree->currentIndex(), down);
    // At either end no row keeps the focus.
    if (next.isValid()) tree->setCurrentIndex(next);
    else if (tree->selectionModel()) tree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

}  // namespace qv
