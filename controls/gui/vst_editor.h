// The in-place cell editor of the trees: it lends an edit that a window
// already holds (usually a hidden GXEdit1) to the tree for one edit at a
// time. The window's OnCreateEditor handler prepares the edit for the column
// and calls CreateEditLink with the cell's text; the link moves the edit into
// the tree over the cell, lets the user type, writes the text back with the
// model's setData and, once the tree releases it, puts the edit back on the
// parent it had when it was given to the editor, hidden.
//
// Keys while an edit runs (not with Minimalistic): Escape cancels; Return
// (while the edit's EnterOptions has bit 0) and Down end the edit and move
// to the next visible row, Up to the previous one. The focus leaving the
// edit ends it. The text is written when the user changed it, always with
// Minimalistic, where the edit's owner handles its keys and changes itself.
//
// Only the current link (the last one made) returns the edit: a link made
// while an older one is still held takes the edit over, and the older one
// lets go of it.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "controls/gui/vt_edit_link.h"

namespace qv {

class TGXCustomEdit;
class TGXEdit;
class TGXButtonEdit;
class TGXComboEdit;
class TGXNumEdit;
class TGXDateTimeEdit;
class TVSTEditorLink;

struct TVSTEditorOptions {
    // The link hooks nothing of the edit and always writes its text back.
    bool Minimalistic = false;
};

class TVSTEditor : public QObject {
    Q_OBJECT

public:
    explicit TVSTEditor(QObject* Parent = nullptr);
    // Deletes an edit it owns, wherever it is.
    ~TVSTEditor() override;

    // The edit every link uses; the others are kept with their parents but
    // no link uses them. Assigning a control remembers its parent now.
    TGXEdit* Editor() const;
    void SetEditor(TGXEdit* Value);
    TGXButtonEdit* ButtonEditor() const;
    void SetButtonEditor(TGXButtonEdit* Value);
    TGXComboEdit* ComboEditor() const;
    void SetComboEditor(TGXComboEdit* Value);
    TGXNumEdit* NumEditor() const;
    void SetNumEditor(TGXNumEdit* Value);
    TGXDateTimeEdit* DateTimeEditor() const;
    void SetDateTimeEditor(TGXDateTimeEdit* Value);

    const TVSTEditorOptions& Options() const { return options_; }
    void SetOptions(const TVSTEditorOptions& Value);

    // A hidden edit without a window, owned by the editor and made its
    // Editor, for code that edits a tree without an edit of its own. While
    // Minimalistic holds, Return passes through it to its key events.
    TGXEdit* CreateOwnedEditor();

    // A link bound to this editor, which becomes the current link; Editor
    // takes Text.
    void CreateEditLink(std::shared_ptr<IVTEditLink>& Link, const QString& Text);

    TVSTEditorLink* CurrentLink() const { return current_; }
    // Link becomes the current link. A current link that is replaced lets
    // go of the edit, which goes back to its remembered parent; the parents
    // are then taken again. Clearing a link when there is none is a
    // developer's fault, reported by DebugAlert.
    void SetLink(TVSTEditorLink* Link);

private:
    // Pointers to widgets are kept as QWidget and cast when used: a widget
    // in the middle of its destruction is then none.
    struct TSlot {
        QPointer<QWidget> Control;
        QPointer<QWidget> Parent;  // where the control returns
    };
    static void Assign(TSlot& Slot, QWidget* Value);
    void RememberParents();
    void ReturnEditor();
    void UpdateOwnedEditor();

    TVSTEditorLink* current_ = nullptr;
    TSlot editor_;
    TSlot buttonEditor_;
    TSlot comboEditor_;
    TSlot numEditor_;
    TSlot dateTimeEditor_;
    TVSTEditorOptions options_;
    QPointer<QWidget> owned_;
};

// The link of one edit. Every pointer it keeps watches its object, so a
// control, tree or editor destroyed first leaves nothing dangling.
class TVSTEditorLink : public IVTEditLink, public std::enable_shared_from_this<TVSTEditorLink> {
public:
    explicit TVSTEditorLink(TVSTEditor* Owner);
    ~TVSTEditorLink() override;

    bool BeginEdit() override;
    bool CancelEdit() override;
    bool EndEdit() override;
    bool PrepareEdit(QAbstractItemView* Tree, const QModelIndex& Node) override;
    QRect GetBounds() const override;
    void ProcessMessage(QEvent* Message) override;
    void SetBounds(const QRect& R) override;
    QWidget* Control() const override;

    // Another link took the edit over: this one ends without writing and
    // forgets the edit.
    void LetGo();

private:
    class TFilter;
    void Changed(TGXCustomEdit* Sender);
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void FocusLost();
    void RemoveFilter();
    // Gives the handlers back and hides the control; KeepFocusInTree while
    // the tree still stands.
    void RestoreHandlers(bool KeepFocusInTree);
    TVTEditDelegate* Delegate() const;
    // The editor, the control and the tree while they live (and are not in
    // the middle of their destruction).
    TVSTEditor* Owner() const;
    TGXCustomEdit* Edit() const;
    QAbstractItemView* Tree() const;

    QPointer<QObject> owner_;
    QPointer<QWidget> control_;
    QPointer<QWidget> tree_;
    QPersistentModelIndex node_;
    int column_ = -1;
    std::unique_ptr<TFilter> filter_;
    bool stopping_ = false;
    bool changed_ = false;
    bool hooked_ = false;
    bool minimalistic_ = false;
    std::function<void(TGXCustomEdit*)> savedOnChange_;
    std::function<void(TGXCustomEdit*, int&, Qt::KeyboardModifiers)> savedOnKeyDown_;
};

}  // namespace qv
