// In-place editing of a tree's cells through an edit link. The tree is a
// QTreeView (any item view) over its owner's model: a node is a model index,
// a cell's text is the model's data, storing a cell's text is setData, the
// next and previous visible nodes are indexBelow and indexAbove, and F2
// starts an edit. The owner installs a TVTEditDelegate as the view's item
// delegate and answers OnCreateEditor with a link; the delegate drives the
// link over the edit's life:
//
//   the view opens an editor    -> PrepareEdit, BeginEdit (createEditor)
//   the view places it          -> SetBounds (updateEditorGeometry)
//   the view commits            -> EndEdit (setModelData)
//   the view closes the editor  -> CancelEdit, which does nothing after an
//                                  EndEdit; the control is hidden, never
//                                  deleted, and the link released
//
// A link ends an edit from inside (a key, the focus leaving) with the
// delegate's EndEditNode and CancelEditNode, which ask the view as the
// view's own end and cancel requests do.
#pragma once

#include <QAbstractItemView>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QEvent;

namespace qv {

// An edit in progress, from its preparation to its end. Once it has ended
// or been cancelled, BeginEdit, CancelEdit, EndEdit and PrepareEdit answer
// false.
class IVTEditLink {
public:
    virtual ~IVTEditLink() = default;

    // Shows the control and gives it the focus.
    virtual bool BeginEdit() = 0;
    // Ends without storing anything.
    virtual bool CancelEdit() = 0;
    // Stores the text into the cell when it is to be stored, and ends.
    virtual bool EndEdit() = 0;
    // Chooses the control and places it into the tree for Node (its column
    // is Node.column()); false when the tree must not edit.
    virtual bool PrepareEdit(QAbstractItemView* Tree, const QModelIndex& Node) = 0;
    virtual QRect GetBounds() const = 0;
    // Hands an event to the control.
    virtual void ProcessMessage(QEvent* Message) = 0;
    // The cell's rectangle in the tree's viewport.
    virtual void SetBounds(const QRect& R) = 0;
    // The control that edits, while the link holds one.
    virtual QWidget* Control() const = 0;
};

class TVTEditDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Becomes Tree's item delegate, owned by it.
    explicit TVTEditDelegate(QAbstractItemView* Tree);
    ~TVTEditDelegate() override;

    QAbstractItemView* Tree() const { return qobject_cast<QAbstractItemView*>(tree_.data()); }
    // The delegate of a tree, when it is one.
    static TVTEditDelegate* Of(const QAbstractItemView* Tree);

    // Asked for the link of each edit (none: the cell is not edited).
    std::function<void(QAbstractItemView* Sender, const QModelIndex& Node, std::shared_ptr<IVTEditLink>& EditLink)>
        OnCreateEditor;

    bool IsEditing() const { return editor_ != nullptr; }
    // The cell being edited.
    QModelIndex EditIndex() const { return index_; }

    // Stores and closes the current edit, as the view does when it commits;
    // false when nothing is edited.
    bool EndEditNode();
    // Closes the current edit without storing.
    bool CancelEditNode();

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    // The link holds the control's text.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const override;
    void destroyEditor(QWidget* Editor, const QModelIndex& Index) const override;

protected:
    // The link watches its control itself.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    // A control destroyed while it edits: its link goes too.
    void EditorDestroyed(QObject* Object);
    // The view still has Editor open over the edited cell.
    bool ViewHolds(const QWidget* Editor) const;

    QPointer<QWidget> tree_;
    // What Qt's const editor calls change.
    mutable std::shared_ptr<IVTEditLink> link_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex index_;
    mutable bool committing_ = false;
};

}  // namespace qv
