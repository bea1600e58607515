/*
 * Binds a QTreeView to the ITreeControl interface, with at most two levels: top rows and their
 * children. TTreeModel keeps only row counts, child counts and column captions; it fetches every
 * cell's text, colour, image, hint and editability from a TTreeEvents set. TTreeEditDelegate opens
 * an in-place editor from a TVSTEditor and reports whether the edit was committed or cancelled.
 * TTreeAdapter wires the view's signals, key and mouse filters, editor and delegate to one event
 * set, and records itself in a view property. An adapter binding a view first cuts loose whichever
 * adapter held it, and counts running handlers so that disposal waits until they return.
 */
#include "settings/gui/tree_control.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "settings/codecs.h"

namespace qv {
namespace {

// Where the adapter holding a view's events is noted.
constexpr char kTreeMark[] = "qvTreeAdapter";
// The editor's text without a colour of the binding's.
constexpr TColor kWindowText = SystemColor(8);
// A top-level row's internal id; a child's is its parent row + 1.
constexpr quintptr kTopLevel = 0;

// The rows the binding counts and the cells its events answer.
class TTreeModel : public QAbstractItemModel {
public:
    explicit TTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

    // Returns the view's model when it is a TTreeModel. Otherwise it creates one parented to the
    // view and installs it, replacing any other model, so successive adapters on one view share a
    // single model.
    static TTreeModel* Of(QTreeView* view) {
        if (!view) return nullptr;
        auto* model = dynamic_cast<TTreeModel*>(view->model());
        if (!model) {
            model = new TTreeModel(view);
            view->setModel(model);
        }
        return model;
    }

    // A copy of the binding's handlers, set by HookModel and emptied when the adapter cuts loose.
    // While it is empty, cells show no text, colour, image or hint and nothing is editable.
    TTreeEvents events;
    // Maps an image number to a pixmap. When empty, no cell shows an image.
    TImageSet images;

    // The internal id tells the levels apart. For example, a child in row 2 under top row 5
    // carries id 6, so it maps to {5, 2}; a top row maps to {row, -1}.
    TTreeNode NodeOf(const QModelIndex& index) const {
        if (!index.isValid()) return {};
        if (index.internalId() == kTopLevel) return {index.row(), -1};
        return {static_cast<int>(index.internalId()) - 1, index.row()};
    }
    // The column is clamped to range: with 3 columns, column 7 gives 2 and -1 gives 0. Rows or
    // children past the current counts give an invalid index.
    QModelIndex IndexOf(TTreeNode node, int column) const {
        if (node.IsNone() || node.Row >= rows_) return {};
        const int col = std::clamp(column, 0, columnCount() - 1);
        if (node.IsTop()) return createIndex(node.Row, col, kTopLevel);
        if (node.Child >= Children(node.Row)) return {};
        return createIndex(node.Child, col, static_cast<quintptr>(node.Row) + 1);
    }

    int Rows() const { return rows_; }
    // Any row outside the current top rows reports 0 children.
    int Children(int row) const {
        return row >= 0 && row < static_cast<int>(children_.size()) ? children_[static_cast<std::size_t>(row)] : 0;
    }
    // Negative counts become 0. Growing from 3 to 5 inserts rows 3 and 4 with no children;
    // shrinking drops the removed rows' child counts. The begin and end calls must wrap the count
    // change, or attached views lose track of the rows.
    void SetRows(int rows) {
        rows = std::max(rows, 0);
        if (rows == rows_) return;
        if (rows > rows_) {
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            children_.resize(static_cast<std::size_t>(rows), 0);
            endInsertRows();
        } else {
            beginRemoveRows({}, rows, rows_ - 1);
            rows_ = rows;
            children_.resize(static_cast<std::size_t>(rows));
            endRemoveRows();
        }
    }
    // The parent index must be column 0 of the top row, because rowCount reports children only for
    // column 0.
    void SetChildren(int row, int children) {
        if (row < 0 || row >= rows_) return;
        children = std::max(children, 0);
        int& count = children_[static_cast<std::size_t>(row)];
        if (children == count) return;
        const QModelIndex parent = createIndex(row, 0, kTopLevel);
        if (children > count) {
            beginInsertRows(parent, count, children - 1);
            count = children;
            endInsertRows();
        } else {
            beginRemoveRows(parent, children, count - 1);
            count = children;
            endRemoveRows();
        }
    }
    std::string Header(int column) const {
        return column >= 0 && column < headers_.size() ? FromQString(headers_[column]) : std::string();
    }
    // There is always at least one column, so an empty list leaves one uncaptioned column. Going
    // from 2 to 4 captions inserts columns 2 and 3; afterwards every caption is signalled as
    // changed.
    void SetHeaders(const QStringList& headers) {
        const int before = columnCount();
        const int after = std::max<int>(static_cast<int>(headers.size()), 1);
        if (after > before) beginInsertColumns({}, before, after - 1);
        if (after < before) beginRemoveColumns({}, after, before - 1);
        headers_ = headers;
        if (after > before) endInsertColumns();
        if (after < before) endRemoveColumns();
        emit headerDataChanged(Qt::Horizontal, 0, after - 1);
    }

    // Only top rows can be parents. A child's internal id stores its parent's row plus one, so it
    // never equals kTopLevel.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
        if (column < 0 || column >= columnCount() || row < 0) return {};
        if (!parent.isValid()) return row < rows_ ? createIndex(row, column, kTopLevel) : QModelIndex();
        if (parent.internalId() != kTopLevel || row >= Children(parent.row())) return {};
        return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
    }
    // Rebuilds the parent from the child's id minus one, always in column 0.
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid() || child.internalId() == kTopLevel) return {};
        return createIndex(static_cast<int>(child.internalId()) - 1, 0, kTopLevel);
    }
    // Only column 0 of a top row reports children, which is where the tree view looks for them.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (!parent.isValid()) return rows_;
        return parent.internalId() == kTopLevel && parent.column() == 0 ? Children(parent.row()) : 0;
    }
    int columnCount(const QModelIndex& = QModelIndex()) const override {
        return std::max<int>(static_cast<int>(headers_.size()), 1);
    }
    // Each role asks one handler, on every repaint. A colour of clNone falls back to the view's
    // own colour, a negative image shows none, and "\r\n" in a hint becomes a single "\n".
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const TTreeNode node = NodeOf(index);
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return events.OnGetText ? ToQString(events.OnGetText(node, index.column())) : QString();
            case Qt::ForegroundRole: {
                const TColor color = events.OnPaintText ? events.OnPaintText(node, index.column()) : clNone;
                return color == clNone ? QVariant() : QVariant(ToQColor(color));
            }
            case Qt::DecorationRole: {
                const int image = events.OnGetImage ? events.OnGetImage(node, index.column()) : -1;
                if (image < 0 || !images) return {};
                const QPixmap picture = images(image);
                return picture.isNull() ? QVariant() : QVariant(picture);
            }
            case Qt::ToolTipRole: {
                if (!events.OnGetHint) return {};
                const std::string hint = events.OnGetHint(node, index.column());
                return hint.empty() ? QVariant() : QVariant(ToQString(hint).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            }
            default: return {};
        }
    }
    // The window's translation gives the captions their language.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override {
        // Only existing horizontal display captions can be renamed; this never adds a column.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
            return false;
        headers_[section] = value.toString();
        emit headerDataChanged(Qt::Horizontal, section, section);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
            return {};
        return headers_[section];
    }
    // A cell is editable only while OnEditing returns true for it, and Qt asks again on each
    // query.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractItemModel::flags(index);
        if (index.isValid() && events.OnEditing && events.OnEditing(NodeOf(index), index.column()))
            flags |= Qt::ItemIsEditable;
        return flags;
    }
    // The handler is copied before the call so it stays alive even if it clears the model's
    // events. The edit is reported as accepted whatever the handler does with the text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || !events.OnNewText) return false;
        const auto handler = events.OnNewText;
        handler(NodeOf(index), index.column(), FromQString(value.toString()));
        return true;
    }

private:
    int rows_ = 0;
    // One child count for each top row, kept the same length as rows_.
    std::vector<int> children_;
    QStringList headers_;
};

// The view's delegate: the editor opens with the binding's text, length and
// colour, and the binding hears whether an edit ended or was cancelled.
class TTreeEditDelegate : public TVTEditDelegate {
public:
    // The editor link starts with the text OnPrepare left in pending_ for the cell about to be
    // edited.
    TTreeEditDelegate(QTreeView* tree, TVSTEditor* editor) : TVTEditDelegate(tree), editor_(editor) {
        OnCreateEditor = [this](QAbstractItemView*, const QModelIndex&, std::shared_ptr<IVTEditLink>& link) {
            if (editor_) editor_->CreateEditLink(link, ToQString(pending_.Text));
        };
    }

    void SetEditor(TVSTEditor* editor) { editor_ = editor; }

    std::function<bool(const QModelIndex& index, TCellEdit& edit)> OnPrepare;
    std::function<void(bool cancelled)> OnEnded;

    // Returning no control makes Qt skip the edit; this happens when OnPrepare is unset or
    // declines. A MaxLength of 0 or less allows 32767 characters. committed_ and open_ change only
    // once a control exists, and clNone gives the editor kWindowText.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        pending_ = {};
        if (!OnPrepare || !OnPrepare(index, pending_)) return nullptr;
        TGXEdit* edit = editor_ ? editor_->Editor() : nullptr;
        if (edit) edit->setMaxLength(pending_.MaxLength > 0 ? pending_.MaxLength : 32767);
        QWidget* control = TVTEditDelegate::createEditor(parent, option, index);
        if (control) {
            committed_ = false;
            open_ = true;
            SetEditFontColor(control, pending_.Color == clNone ? kWindowText : pending_.Color);
        }
        return control;
    }
    // Qt reaches setModelData when an edit is committed and not when it is cancelled. Marking
    // committed_ here is what lets destroyEditor tell the two apart.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (open_) committed_ = true;
        TVTEditDelegate::setModelData(editor, model, index);
    }
    // Reports each editor this delegate opened exactly once, with cancelled = true unless
    // setModelData ran for it. The handler is copied in case it replaces OnEnded.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        TVTEditDelegate::destroyEditor(editor, index);
        if (!open_) return;
        open_ = false;
        if (OnEnded) {
            const auto ended = OnEnded;
            ended(!committed_);
        }
    }

private:
    // Guarded pointer: it reads as null once the editor is destroyed, and then no edit link is
    // made.
    QPointer<TVSTEditor> editor_;
    // Mutable because Qt's delegate overrides are const, yet they must remember the pending edit
    // and its state.
    mutable TCellEdit pending_;
    mutable bool committed_ = false;
    mutable bool open_ = false;
};

class TTreeAdapter : public QObject, public ITreeControl {
public:
    // Binds nothing yet; the view's events reach this adapter only after Connect or ConnectTree.
    TTreeAdapter(QTreeView* view, TImageSet images) : widget_(view), images_(std::move(images)) {}
    ~TTreeAdapter() override { CutLoose(); }

    // Deleting while a handler is running would leave that handler on a dead object. Instead, the
    // adapter unbinds now, and the last TDispatch to finish schedules deleteLater.
    void Dispose() override {
        if (dispatching_ > 0) {
            CutLoose();
            disposed_ = true;
            return;
        }
        delete this;
    }

    // The generic events map onto the tree's: OnKey to OnKeyDown, OnChange to OnSelectionChange.
    // All other tree events stay empty.
    void Connect(TControlEvents events) override {
        TTreeEvents tree;
        tree.OnKeyDown = std::move(events.OnKey);
        tree.OnSelectionChange = std::move(events.OnChange);
        ConnectTree(std::move(tree));
    }

    // Rebinding is allowed and starts from a clean state. The steps are: drop any earlier holder
    // and this adapter's own hooks, store the events, mark the view, then hand the events to the
    // model, editor and delegate before connecting signals.
    void ConnectTree(TTreeEvents events) override {
        if (!View()) return;
        auto* holder = View()->property(kTreeMark).value<QObject*>();
        // Another adapter still noted on the view is cut loose first, so only one event set
        // reaches the shared model and delegate.
        if (auto* other = dynamic_cast<TTreeAdapter*>(holder); other && other != this) other->CutLoose();
        CutLoose();
        events_ = std::move(events);
        connected_ = true;
        View()->setProperty(kTreeMark, QVariant::fromValue(static_cast<QObject*>(this)));
        TTreeModel* model = TTreeModel::Of(View());
        model->images = images_;
        HookModel(*model);
        // The editor is made once per adapter and reused across rebinds; only its callbacks are
        // replaced.
        if (!editor_) {
            editor_ = std::make_unique<TVSTEditor>();
            TGXEdit* edit = editor_->CreateOwnedEditor();
            // Enter reaches the binding's key handler.
            edit->SetEnterOptions(0);
        }
        TGXEdit* edit = editor_->Editor();
        edit->OnChange = [this](TGXCustomEdit* sender) { EditChanged(sender); };
        edit->OnKeyPress = [this](TGXCustomEdit*, QChar& key) { EditKeyPress(key); };
        // A delegate of another type is replaced. The old one is deleted later, and only when the
        // view owns it.
        if (!TVTEditDelegate::Of(View()) || !dynamic_cast<TTreeEditDelegate*>(TVTEditDelegate::Of(View()))) {
            auto* old = View()->itemDelegate();
            new TTreeEditDelegate(View(), editor_.get());
            if (old && old->parent() == View()) old->deleteLater();
        }
        // Safe to cast: the check above ensures the view's delegate is a TTreeEditDelegate.
        auto* delegate = static_cast<TTreeEditDelegate*>(TVTEditDelegate::Of(View()));
        delegate->SetEditor(editor_.get());
        delegate_ = delegate;
        delegate->OnPrepare = [this](const QModelIndex& index, TCellEdit& edit) {
            return Prepare(index, edit);
        };
        delegate->OnEnded = [this](bool cancelled) {
            TDispatch dispatch(*this);
            if (auto handler = events_.OnEditEnd) handler(cancelled);
        };
        // Only the platform's edit key opens an editor by itself. Clicks go to OnClick and
        // OnDblClick, and EditCell opens editors on demand.
        View()->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // Each connection is kept so that CutLoose can undo it when the adapter lets go of the
        // view.
        keep(connect(View()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { Fire(events_.OnSelectionChange); }));
        keep(connect(View()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this] { Fire(events_.OnFocusChange); }));
        keep(connect(View(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            TDispatch dispatch(*this);
            if (auto handler = events_.OnDblClick) handler(Model()->NodeOf(index), index.column());
        }));
        // The view's filter catches key presses; the viewport's catches mouse releases over cells.
        View()->installEventFilter(this);
        View()->viewport()->installEventFilter(this);
    }

    void Disconnect() override { CutLoose(); }
    // True only while the view's property points at this adapter. Another adapter's ConnectTree
    // makes it false.
    bool IsBoundHere() const override {
        return View() && View()->property(kTreeMark).value<QObject*>() == static_cast<const QObject*>(this);
    }
    // Schedules the view, not the adapter, for deletion.
    void DeleteLater() override {
        if (View()) View()->deleteLater();
    }
    void SetEnabled(bool enabled) override {
        if (View()) View()->setEnabled(enabled);
    }
    void SetVisible(bool visible) override {
        if (View()) View()->setVisible(visible);
    }
    std::string GetHint() const override { return View() ? FromQString(View()->toolTip()) : std::string(); }
    void SetHint(const std::string& hint) override {
        if (View()) View()->setToolTip(ToQString(hint));
    }
    // Tree views have no caption here, so the text is dropped.
    void SetCaption(const std::string&) override {}
    void SetFontColor(TColor color) override {
        if (View()) qv::SetFontColor(View(), color);
    }
    void SetBackgroundColor(TColor color) override {
        if (!View()) return;
        QPalette palette = View()->palette();
        palette.setColor(QPalette::Base, ToQColor(color));
        View()->setPalette(palette);
    }
    bool EditKeyDown(int) override { return false; }

    int GetRowCount() const override { return Model() ? Model()->Rows() : 0; }
    // Row counts change only while this adapter holds the view; an unbound adapter leaves the
    // model alone.
    void SetRowCount(int rows) override {
        if (TTreeModel* model = Owned()) model->SetRows(rows);
    }
    int GetChildCount(int row) const override { return Model() ? Model()->Children(row) : 0; }
    // A row that gains children is expanded at once, so they show without a click.
    void SetChildCount(int row, int children) override {
        if (TTreeModel* model = Owned()) {
            model->SetChildren(row, children);
            if (children > 0 && View()) View()->expand(model->IndexOf({row, -1}, 0));
        }
    }
    TTreeNode GetFocused() const override {
        return View() && Model() ? Model()->NodeOf(View()->currentIndex()) : TTreeNode();
    }
    int GetFocusedColumn() const override {
        return View() && View()->currentIndex().isValid() ? View()->currentIndex().column() : 0;
    }
    // NoUpdate moves the current cell without changing the selection. A node that doesn't exist
    // gives an invalid index, which clears the current cell.
    void SetFocused(TTreeNode node, int column) override {
        if (!View() || !Model()) return;
        View()->selectionModel()->setCurrentIndex(Model()->IndexOf(node, column), QItemSelectionModel::NoUpdate);
    }
    bool IsSelected(TTreeNode node) const override {
        return View() && Model() && View()->selectionModel()->isSelected(Model()->IndexOf(node, 0));
    }
    // Selects or deselects whole rows; nodes that don't exist are ignored.
    void SetSelected(TTreeNode node, bool selected) override {
        if (!View() || !Model()) return;
        const QModelIndex index = Model()->IndexOf(node, 0);
        if (!index.isValid()) return;
        View()->selectionModel()->select(
            index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    void ClearSelection() override {
        if (View() && View()->selectionModel()) View()->selectionModel()->clearSelection();
    }
    // Lists only top rows whose every column is selected, in ascending order; selected children
    // are left out. GetSelectedCount does count them, so it can exceed this list's size.
    std::vector<int> GetSelectedRows() const override {
        std::vector<int> rows;
        if (!View() || !View()->selectionModel()) return rows;
        for (const QModelIndex& index : View()->selectionModel()->selectedRows(0)) {
            if (!index.parent().isValid()) rows.push_back(index.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    int GetSelectedCount() const override {
        return View() && View()->selectionModel() ? static_cast<int>(View()->selectionModel()->selectedRows(0).size()) : 0;
    }
    std::string GetColumnHeader(int column) const override { return Model() ? Model()->Header(column) : std::string(); }
    // Goes through SetTreeColumns, which also widens sections to fit their new captions.
    void SetColumnHeaders(const std::vector<std::string>& captions) override {
        QStringList headers;
        for (const std::string& caption : captions) headers << ToQString(caption);
        SetTreeColumns(View(), headers);
    }
    void Repaint() override {
        if (View()) View()->viewport()->update();
    }
    void SetFocus() override {
        if (View()) View()->setFocus(Qt::OtherFocusReason);
    }
    // Re-editing the cell already open does nothing. Another open edit is ended first, which
    // commits it. The view is checked again because ending runs handlers that may destroy it.
    void EditCell(TTreeNode node, int column) override {
        if (!View() || !Owned()) return;
        const QModelIndex index = Model()->IndexOf(node, column);
        if (!index.isValid()) return;
        if (delegate_ && delegate_->IsEditing()) {
            if (delegate_->EditIndex() == index) return;
            delegate_->EndEditNode();
        }
        if (!View()) return;
        View()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        View()->edit(index);
    }
    bool IsEditing() const override { return delegate_ && delegate_->IsEditing(); }
    void EndEdit() override {
        if (delegate_) delegate_->EndEditNode();
    }
    void CancelEdit() override {
        if (delegate_) delegate_->CancelEditNode();
    }

    QLineEdit* Edit() const { return editor_ ? editor_->Editor() : nullptr; }

protected:
    // Only Insert and Delete reach OnKeyDown, whose result decides whether the view still gets the
    // key. A plain left-button release over a cell goes to OnClick and is never consumed, so
    // selection still follows the click.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!connected_ || !View()) return false;
        if (watched == View() && event->type() == QEvent::KeyPress) {
            const int qtKey = static_cast<QKeyEvent*>(event)->key();
            const int key = qtKey == Qt::Key_Insert ? KeyInsert : qtKey == Qt::Key_Delete ? KeyDelete : 0;
            if (key == 0 || !events_.OnKeyDown) return false;
            TDispatch dispatch(*this);
            const auto handler = events_.OnKeyDown;
            return handler(key);
        }
        if (watched == View()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier || !events_.OnClick) return false;
            const QModelIndex index = View()->indexAt(mouse->position().toPoint());
            if (!index.isValid()) return false;
            TDispatch dispatch(*this);
            const auto handler = events_.OnClick;
            handler(Model()->NodeOf(index), index.column());
        }
        return false;
    }

private:
    // Counts handlers running on this adapter. When the count drops to zero after Dispose, the
    // adapter is deleted through the event loop rather than inside a handler.
    class TDispatch {
    public:
        explicit TDispatch(TTreeAdapter& adapter) : adapter_(adapter) { ++adapter_.dispatching_; }
        ~TDispatch() {
            if (--adapter_.dispatching_ == 0 && adapter_.disposed_) adapter_.deleteLater();
        }
        TDispatch(const TDispatch&) = delete;
        TDispatch& operator=(const TDispatch&) = delete;

    private:
        TTreeAdapter& adapter_;
    };

    // A view destroyed elsewhere makes this null, and every public method then does nothing.
    QTreeView* View() const { return qobject_cast<QTreeView*>(widget_.data()); }
    TTreeModel* Model() const { return View() ? dynamic_cast<TTreeModel*>(View()->model()) : nullptr; }
    // The model while this adapter holds the view.
    TTreeModel* Owned() const { return connected_ ? Model() : nullptr; }

    void HookModel(TTreeModel& model) {
        // The model asks this adapter, which hands the events on while it
        // holds the view.
        TTreeEvents hooks = events_;
        // The model keeps its own copy; later changes to events_ reach it only when HookModel runs
        // again.
        model.events = std::move(hooks);
    }

    // The handler is copied so it survives even if it disconnects or rebinds the adapter, which
    // resets events_.
    void Fire(const std::function<void()>& event) {
        if (!connected_ || !event) return;
        TDispatch dispatch(*this);
        const auto handler = event;
        handler();
    }

    // Records the node and column for EditChanged and EditKeyPress. A false result means no editor
    // opens.
    bool Prepare(const QModelIndex& index, TCellEdit& edit) {
        if (!connected_ || !events_.OnCreateEditor) return false;
        TDispatch dispatch(*this);
        editNode_ = Model()->NodeOf(index);
        editColumn_ = index.column();
        const auto handler = events_.OnCreateEditor;
        return handler(editNode_, editColumn_, edit);
    }

    // Each keystroke that changes the text asks the binding for a colour; clNone returns the
    // editor to kWindowText.
    void EditChanged(TGXCustomEdit* sender) {
        if (!connected_ || !events_.OnEditChange || !sender) return;
        TDispatch dispatch(*this);
        const auto handler = events_.OnEditChange;
        const TColor color = handler(editNode_, editColumn_, FromQString(sender->text()));
        SetEditFontColor(sender, color == clNone ? kWindowText : color);
    }

    // Only Enter, Tab and Escape go to the binding. A true result swallows the key by setting it
    // to QChar(0).
    void EditKeyPress(QChar& key) {
        if (!connected_ || !events_.OnEditKey) return;
        const int code = key == QChar('\r') ? KeyEnter : key == QChar('\t') ? KeyTab : key == QChar(27) ? KeyEscape : 0;
        if (code == 0) return;
        TDispatch dispatch(*this);
        const auto handler = events_.OnEditKey;
        if (handler(editNode_, editColumn_, code)) key = QChar(0);
    }

    // Signals and filters go first. An open edit is then cancelled while OnEnded and events_ are
    // still set, so the binding hears it as cancelled before the callbacks are cleared. After that
    // the model is emptied to zero rows.
    void CutLoose() {
        for (const auto& c : connections_) QObject::disconnect(c);
        connections_.clear();
        if (View()) {
            View()->removeEventFilter(this);
            if (View()->viewport()) View()->viewport()->removeEventFilter(this);
        }
        if (connected_) {
            if (delegate_ && delegate_->IsEditing()) delegate_->CancelEditNode();
            if (delegate_) {
                delegate_->OnPrepare = nullptr;
                delegate_->OnEnded = nullptr;
            }
            if (TTreeModel* model = Model()) {
                model->events = {};
                model->SetRows(0);
            }
            if (TGXEdit* edit = editor_ ? editor_->Editor() : nullptr) {
                edit->OnChange = nullptr;
                edit->OnKeyPress = nullptr;
            }
        }
        // The mark is cleared only if it still names this adapter, so a replaced adapter cutting
        // loose doesn't unmark its successor.
        if (IsBoundHere()) View()->setProperty(kTreeMark, QVariant());
        events_ = {};
        connected_ = false;
    }

    void keep(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }

    // Kept as a widget and cast when used: a view in the middle of its
    // destruction is then none.
    QPointer<QWidget> widget_;
    TImageSet images_;
    TTreeEvents events_;
    std::unique_ptr<TVSTEditor> editor_;
    QPointer<TTreeEditDelegate> delegate_;
    std::vector<QMetaObject::Connection> connections_;
    // The cell being edited, set by Prepare and read by the editor's change and key handlers.
    TTreeNode editNode_;
    int editColumn_ = -1;
    bool connected_ = false;
    // How many handlers are running on this adapter; Dispose defers deletion while it is above 0.
    int dispatching_ = 0;
    // Set by Dispose during a handler; the last TDispatch then deletes the adapter.
    bool disposed_ = false;
};

}  // namespace

// Returns null for no view. The adapter does not bind until Connect or ConnectTree.
TControlPtr<ITreeControl> TreeOf(QTreeView* tree, TImageSet images) {
    if (!tree) return nullptr;
    return TControlPtr<ITreeControl>(new TTreeAdapter(tree, std::move(images)));
}

// Creates the model if the view has none, so captions can be set before any adapter binds.
void SetTreeColumns(QTreeView* tree, const QStringList& captions) {
    if (TTreeModel* model = TTreeModel::Of(tree)) model->SetHeaders(captions);
    if (tree) FitSectionsToCaptions(tree->header());
}

// Widens the column to fit '+' followed by kMaxPhoneDigits zeros, plus a margin on each side; it
// never narrows it. For example, a margin metric of 2 and text 150 px wide give 156: a 120-px
// section grows to 156, while a 200-px section stays as it is.
void FitPhoneColumn(QTreeView* tree, int column) {
    if (!tree) return;
    // As the style lays out a cell's text: a margin at either side.
    const QString longest = QLatin1Char('+') + QString(kMaxPhoneDigits, QLatin1Char('0'));
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int width = tree->fontMetrics().horizontalAdvance(longest) + 2 * margin;
    if (tree->header()->sectionSize(column) < width) tree->header()->resizeSection(column, width);
}

// Keeps the tree at least as wide as its visible columns, both frame edges and a scroll bar,
// recomputing on resizes, section count and geometry changes, and caption changes. For example,
// sections of 100 and a stretched last one hinting 60, a 1-px frame and a 16-px bar give 178. Only
// the model present at this call is watched for caption changes.
void KeepColumnsInView(QTreeView* tree) {
    if (!tree) return;
    QHeaderView* header = tree->header();
    const auto fit = [tree, header] {
        int last = -1;
        // Finds the last visible section in visual order and keeps its logical index, which the
        // loop below compares against.
        for (int i = header->count() - 1; i >= 0 && last < 0; --i)
            if (!header->isSectionHidden(header->logicalIndex(i))) last = header->logicalIndex(i);
        int columns = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            // A stretched last section takes what is left: its caption counts.
            columns += i == last && header->stretchLastSection() ? header->sectionSizeHint(i) : header->sectionSize(i);
        }
        const int scrollBar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
        const int width = columns + 2 * tree->frameWidth() + scrollBar;
        if (tree->minimumWidth() != width) tree->setMinimumWidth(width);
        // Its window grows to the room its layout then takes (a window's own
        // least size stays the least).
        QWidget* window = tree->window();
        // Nothing more to do when the tree is its own window or its window has no layout.
        if (window == tree || !window->layout()) return;
        // Takes, in each dimension, the larger of the window's own minimum and its layout's, so
        // the window's minimum only grows.
        const QSize least = window->minimumSize().expandedTo(window->layout()->totalMinimumSize());
        if (least != window->minimumSize()) window->setMinimumSize(least);
    };
    QObject::connect(header, &QHeaderView::sectionResized, tree, fit);
    QObject::connect(header, &QHeaderView::sectionCountChanged, tree, fit);
    QObject::connect(header, &QHeaderView::geometriesChanged, tree, fit);
    if (QAbstractItemModel* model = tree->model())
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, tree, fit);
    fit();
}

// Finds the adapter through the view's mark; returns null when no adapter holds the view.
QLineEdit* TreeCellEdit(QTreeView* tree) {
    if (!tree) return nullptr;
    auto* adapter = dynamic_cast<TTreeAdapter*>(tree->property(kTreeMark).value<QObject*>());
    return adapter ? adapter->Edit() : nullptr;
}

}  // namespace qv
