// Controls without a window for binding tests: a FakeWidget holds what a
// widget shows and the events bound to it; an adapter of each kind reaches it
// as the Qt adapters reach a widget (the widget may go first: the adapter
// holds it weakly). Writes by the binding fire the change event as Qt's
// signals do, so the binding's guard against its own writes is exercised.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "settings/controls.h"

namespace qv::test {

// Every adapter call lands in these fields. Counters such as selectAll, closeDropDown,
// invalidated, changes, repaints and focusTaken count calls; they do not hold a state.
struct FakeWidget {
    std::string text;
    int state = 0;
    std::vector<std::string> items;
    // -1 means no item is chosen. Choose and SetItemIndex copy the chosen item into text, and
    // empty it at -1 unless the combo is editable.
    int index = -1;
    bool editable = false;
    int position = 0;
    // -1 is also what GetImageIndex answers once the widget is gone.
    int imageIndex = -1;
    bool enabled = false;
    bool visible = false;
    std::string hint;
    std::string caption;
    TColor color = 0;
    TColor background = 0;
    int maxLength = 0;
    int selectAll = 0;
    int closeDropDown = 0;
    const IPictureList* pictures = nullptr;
    bool listStyle = false;
    int invalidated = 0;
    bool deleteLater = false;
    bool down = false;
    std::string glyph;
    // What EditKeyDown answers, and the keys it was given.
    bool navigates = true;
    // Every key EditKeyDown was given, in order, including keys it answered false to.
    std::vector<int> navigated;

    // The adapter that connected last. Connect always takes it over, and only this adapter's
    // Disconnect clears the events, so an older adapter on the same widget cannot unbind a newer
    // one.
    const void* boundTo = nullptr;
    TControlEvents events;
    // This counts the binding's own writes as well as the user's, so a test can tell a write that
    // fired from one skipped as unchanged.
    int changes = 0;  // change events fired

    // A tree: its rows, their children, focus, selection and in-place editor.
    struct Tree {
        int rows = 0;
        // Sized by SetRowCount. GetChildCount answers 0 for rows outside it.
        std::vector<int> children;  // per row
        // Reset to a default node when SetRowCount drops the focused row.
        TTreeNode focused;
        int focusedColumn = 0;
        std::vector<TTreeNode> selected;
        std::vector<std::string> headers;
        int repaints = 0;
        bool editing = false;
        TTreeNode editNode;
        // The node and column stay as they were after the editor closes; only editing says whether
        // it is open.
        int editColumn = -1;
        TCellEdit edit;        // what the editor opened with
        std::string editText;  // what it holds now
        // Taken from the TCellEdit when the editor opens, then replaced by OnEditChange's answer
        // on each typing.
        TColor editColor = clNone;
        bool edited = false;  // typed since it opened
        // Counts SetFocus calls.
        int focusTaken = 0;
        TTreeEvents events;
    } tree;

    // What the tree shows of a cell.
    std::string CellText(TTreeNode node, int column) const {
        auto handler = tree.events.OnGetText;
        return handler ? handler(node, column) : std::string();
    }
    // clNone when no handler is bound.
    TColor CellColor(TTreeNode node, int column) const {
        auto handler = tree.events.OnPaintText;
        return handler ? handler(node, column) : clNone;
    }
    // -1 when no handler is bound.
    int CellImage(TTreeNode node, int column) const {
        auto handler = tree.events.OnGetImage;
        return handler ? handler(node, column) : -1;
    }
    // The hint is always asked for column 0.
    std::string Hint(TTreeNode node) const {
        auto handler = tree.events.OnGetHint;
        return handler ? handler(node, 0) : std::string();
    }
    // Compares the whole node, so a node in another column of a selected row is not selected by
    // it.
    bool IsSelected(TTreeNode node) const {
        return std::find(tree.selected.begin(), tree.selected.end(), node) != tree.selected.end();
    }
    // The user's actions on a tree.
    void SelectRows(const std::vector<int>& rows, int focus = -2) {
        tree.selected.clear();
        for (const int r : rows) tree.selected.push_back({r, -1});
        const TTreeNode focused = {focus == -2 ? (rows.empty() ? -1 : rows.back()) : focus, -1};
        // The focus event fires only when focus moves, and before the selection event.
        if (!(focused == tree.focused)) {
            tree.focused = focused;
            FireTree(tree.events.OnFocusChange);
        }
        // Fires even when the selection is unchanged, unlike FakeTree::SetSelected.
        FireTree(tree.events.OnSelectionChange);
    }
    // Fires both events even when the node was already focused and selected, focus first.
    void SelectNode(TTreeNode node) {
        tree.selected = {node};
        tree.focused = node;
        FireTree(tree.events.OnFocusChange);
        FireTree(tree.events.OnSelectionChange);
    }
    void TypeInEditor(const std::string& t) {
        // Typing with no editor open does nothing and leaves edited false.
        if (!tree.editing) return;
        tree.editText = t;
        tree.edited = true;
        auto handler = tree.events.OnEditChange;
        if (handler) tree.editColor = handler(tree.editNode, tree.editColumn, t);
    }
    // A key in the editor; an unconsumed Escape cancels, Enter ends, as the
    // cell editor does.
    bool EditorKey(int key) {
        auto handler = tree.events.OnEditKey;
        // A handler that consumes the key keeps the editor open and makes this return true.
        // Otherwise this returns false, even when Escape or Enter has just closed the editor.
        if (handler && handler(tree.editNode, tree.editColumn, key)) return true;
        if (key == KeyEscape) CancelTreeEdit();
        if (key == KeyEnter) EndTreeEdit();
        return false;
    }
    bool TreeKey(int key) {
        auto handler = tree.events.OnKeyDown;
        // False when nothing is bound.
        return handler && handler(key);
    }
    void DblClick(TTreeNode node, int column = 0) {
        auto handler = tree.events.OnDblClick;
        // A click on an unbound tree does nothing.
        if (handler) handler(node, column);
    }
    void ClickCell(TTreeNode node, int column) {
        auto handler = tree.events.OnClick;
        if (handler) handler(node, column);
    }
    void EndTreeEdit() {
        if (!tree.editing) return;
        // Cleared before any callback runs, so a handler that ends or cancels the edit again
        // returns at once instead of writing twice.
        tree.editing = false;
        // As the cell editor: only what was typed is written back.
        if (tree.edited) {
            auto handler = tree.events.OnNewText;
            if (handler) handler(tree.editNode, tree.editColumn, tree.editText);
        }
        auto end = tree.events.OnEditEnd;
        // false tells the handler the edit was ended, not cancelled. It runs after OnNewText.
        if (end) end(false);
    }
    void CancelTreeEdit() {
        if (!tree.editing) return;
        // A cancel never calls OnNewText, whatever was typed.
        tree.editing = false;
        auto end = tree.events.OnEditEnd;
        if (end) end(true);
    }
    void FireTree(const std::function<void()>& event) {
        // The handler is copied before it runs, so a handler that replaces the events, for example
        // through Disconnect, does not destroy the function that is running.
        auto handler = event;
        if (handler) handler();
    }

    void FireChange() {
        // Counted before the handler runs, and counted even when nothing is bound.
        ++changes;
        if (auto handler = events.OnChange) handler();
    }
    // The user's actions.
    void Type(const std::string& t) {
        // The user's typing fires even when the text is the same, unlike FakeText::SetText.
        text = t;
        FireChange();
    }
    void Click(int newState) {
        state = newState;
        FireChange();
    }
    void Choose(int i) {
        index = i;
        // An index outside the items is kept as given, while the text becomes empty.
        text = i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : "";
        FireChange();
    }
    void Slide(int p) {
        position = p;
        FireChange();
    }
    bool Key(int key) {
        auto handler = events.OnKey;
        // False when nothing is bound.
        return handler && handler(key);
    }
    void Leave() {
        if (auto handler = events.OnFocusExit) handler();
    }
    void Paint(ICanvas& canvas) {
        if (auto handler = events.OnPaint) handler(canvas);
    }
};

// Holds the widget through a weak_ptr. Once the test drops the widget, every setter does nothing
// and every getter answers its default.
template <typename TInterface>
class FakeAdapter : public TInterface {
public:
    explicit FakeAdapter(const std::shared_ptr<FakeWidget>& widget) : widget_(widget) {}

    // Replaces the events of any adapter bound before, and takes boundTo from it.
    void Connect(TControlEvents events) override {
        if (auto w = widget_.lock()) {
            w->events = std::move(events);
            w->boundTo = this;
        }
    }
    void Disconnect() override {
        // Only the bound adapter unbinds, so a stale adapter leaves a newer binding in place.
        if (auto w = widget_.lock(); w && w->boundTo == this) {
            w->events = {};
            w->boundTo = nullptr;
        }
    }
    bool IsBoundHere() const override {
        auto w = widget_.lock();
        // False once the widget is gone or another adapter has connected.
        return w && w->boundTo == this;
    }
    void DeleteLater() override {
        // Only sets the flag; the widget is not freed.
        if (auto w = widget_.lock()) w->deleteLater = true;
    }
    void SetEnabled(bool enabled) override { Do([&](FakeWidget& w) { w.enabled = enabled; }); }
    void SetVisible(bool visible) override { Do([&](FakeWidget& w) { w.visible = visible; }); }
    std::string GetHint() const override { return Get<std::string>([](const FakeWidget& w) { return w.hint; }); }
    void SetHint(const std::string& hint) override { Do([&](FakeWidget& w) { w.hint = hint; }); }
    void SetCaption(const std::string& caption) override { Do([&](FakeWidget& w) { w.caption = caption; }); }
    void SetFontColor(TColor color) override { Do([&](FakeWidget& w) { w.color = color; }); }
    void SetBackgroundColor(TColor color) override { Do([&](FakeWidget& w) { w.background = color; }); }
    bool EditKeyDown(int key) override {
        auto w = widget_.lock();
        // With the widget gone the key is not recorded and the answer is false.
        if (!w) return false;
        w->navigated.push_back(key);
        return w->navigates;
    }

protected:
    template <typename F>
    void Do(F f) const {
        // f runs only while the widget is alive.
        if (auto w = widget_.lock()) f(*w);
    }
    template <typename T, typename F>
    T Get(F f, T def = T()) const {
        auto w = widget_.lock();
        // def is the answer once the widget is gone, e.g. GetItemIndex passes -1 so a freed combo
        // reads as having no item.
        return w ? f(*w) : def;
    }
    std::weak_ptr<FakeWidget> widget_;
};

class FakeText : public FakeAdapter<ITextControl> {
public:
    using FakeAdapter::FakeAdapter;
    std::string GetText() const override { return Get<std::string>([](const FakeWidget& w) { return w.text; }); }
    // Fires only when the text differs, so writing the same text twice fires once.
    void SetText(const std::string& text) override {
        Do([&](FakeWidget& w) {
            if (w.text == text) return;
            w.text = text;
            w.FireChange();
        });
    }
    void SetMaxLength(int length) override { Do([&](FakeWidget& w) { w.maxLength = length; }); }
    void SelectAll() override { Do([](FakeWidget& w) { ++w.selectAll; }); }
};

class FakeCheck : public FakeAdapter<ICheckControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetState() const override { return Get<int>([](const FakeWidget& w) { return w.state; }); }
    // Fires only on a real change of state.
    void SetState(int state) override {
        Do([&](FakeWidget& w) {
            if (w.state == state) return;
            w.state = state;
            w.FireChange();
        });
    }
};

class FakeCombo : public FakeAdapter<IComboControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetItemCount() const override {
        return Get<int>([](const FakeWidget& w) { return static_cast<int>(w.items.size()); });
    }
    std::string GetItem(int i) const override {
        // at() throws std::out_of_range for a bad index. With the widget gone the answer is empty.
        return Get<std::string>([&](const FakeWidget& w) { return w.items.at(static_cast<size_t>(i)); });
    }
    void SetItem(int i, const std::string& text) override {
        Do([&](FakeWidget& w) {
            // at() throws for a bad index. Renaming the chosen item of a list-only combo updates
            // the shown text without a change event; an editable combo keeps what was typed.
            w.items.at(static_cast<size_t>(i)) = text;
            if (w.index == i && !w.editable) w.text = text;
        });
    }
    void SetItems(const std::vector<std::string>& items) override {
        Do([&](FakeWidget& w) {
            // Clears the choice and the text, and fires even when the items are the same.
            w.items = items;
            w.index = -1;
            w.text.clear();
            w.FireChange();
        });
    }
    // Adds no change event and keeps the index.
    void AddItem(const std::string& text) override { Do([&](FakeWidget& w) { w.items.push_back(text); }); }
    int GetItemIndex() const override { return Get<int>([](const FakeWidget& w) { return w.index; }, -1); }
    void SetItemIndex(int i) override {
        Do([&](FakeWidget& w) {
            // Any index outside the items becomes -1.
            if (i < 0 || i >= static_cast<int>(w.items.size())) i = -1;
            const std::string text = i >= 0 ? w.items[static_cast<size_t>(i)] : std::string();
            // A list-only combo skips when the index is the same. An editable one also needs the
            // text to already be the item, or the index to be -1. E.g. an editable combo at index
            // 2 whose text was typed over: SetItemIndex(2) restores the item's text and fires.
            if (w.index == i && (w.editable ? w.text == text || i < 0 : true)) return;
            w.index = i;
            // An editable combo moved to -1 keeps its typed text but still fires.
            if (i >= 0 || !w.editable) w.text = text;
            w.FireChange();
        });
    }
    std::string GetText() const override { return Get<std::string>([](const FakeWidget& w) { return w.text; }); }
    void SetText(const std::string& text) override {
        Do([&](FakeWidget& w) {
            // A list-only combo ignores the text given. Any call clears the choice and fires,
            // unless nothing was chosen.
            if (!w.editable) {
                if (w.index == -1) return;
                w.index = -1;
                w.text.clear();
            } else {
                // An editable combo keeps its index and fires only when the text differs.
                if (w.text == text) return;
                w.text = text;
            }
            w.FireChange();
        });
    }
    void SetMaxLength(int length) override { Do([&](FakeWidget& w) { w.maxLength = length; }); }
    void SelectAll() override { Do([](FakeWidget& w) { ++w.selectAll; }); }
    void ClearSelection() override {}
    void CloseDropDown() override { Do([](FakeWidget& w) { ++w.closeDropDown; }); }
    // Makes the combo list-only and records the pictures. isBold is dropped, and no event fires.
    void SetListStyle(const IPictureList* pictures, std::function<bool(int)> /*isBold*/) override {
        Do([&](FakeWidget& w) {
            w.editable = false;
            w.listStyle = true;
            w.pictures = pictures;
        });
    }
};

class FakeSlider : public FakeAdapter<ISliderControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetPosition() const override { return Get<int>([](const FakeWidget& w) { return w.position; }); }
    void SetPosition(int p) override {
        Do([&](FakeWidget& w) {
            // Fires only on a change. The position is stored as given, with no range.
            if (w.position == p) return;
            w.position = p;
            w.FireChange();
        });
    }
};

class FakeImage : public FakeAdapter<IImageControl> {
public:
    using FakeAdapter::FakeAdapter;
    int GetImageIndex() const override { return Get<int>([](const FakeWidget& w) { return w.imageIndex; }, -1); }
    // Sets the image without firing a change.
    void SetImageIndex(int i) override { Do([&](FakeWidget& w) { w.imageIndex = i; }); }
};

class FakePaint : public FakeAdapter<IPaintControl> {
public:
    using FakeAdapter::FakeAdapter;
    void Invalidate() override { Do([](FakeWidget& w) { ++w.invalidated; }); }
};

class FakeButton : public FakeAdapter<IButtonControl> {
public:
    using FakeAdapter::FakeAdapter;
    bool IsDown() const override { return Get<bool>([](const FakeWidget& w) { return w.down; }); }
    // Sets the state without firing a change.
    void SetDown(bool down) override { Do([&](FakeWidget& w) { w.down = down; }); }
    void SetGlyph(const std::string& name) override { Do([&](FakeWidget& w) { w.glyph = name; }); }
};

// A tree as the Qt adapter behaves: a change of focus or selection fires its
// event at once, a row count that shrinks drops the selection beyond it.
class FakeTree : public FakeAdapter<ITreeControl> {
public:
    using FakeAdapter::FakeAdapter;
    // Maps the plain events onto the tree: OnKey becomes OnKeyDown and OnChange becomes
    // OnSelectionChange. Every other tree event is left empty, and the widget's plain events are
    // not touched.
    void Connect(TControlEvents events) override {
        TTreeEvents tree;
        tree.OnKeyDown = events.OnKey;
        tree.OnSelectionChange = events.OnChange;
        ConnectTree(std::move(tree));
    }
    // Replaces only the tree events; the plain events stay as they were.
    void ConnectTree(TTreeEvents events) override {
        if (auto w = widget_.lock()) {
            w->tree.events = std::move(events);
            w->boundTo = this;
        }
    }
    void Disconnect() override {
        if (auto w = widget_.lock(); w && w->boundTo == this) {
            w->tree.events = {};
            w->events = {};
            w->boundTo = nullptr;
        }
    }
    int GetRowCount() const override { return Get<int>([](const FakeWidget& w) { return w.tree.rows; }); }
    // Example: 5 rows, rows 1 and 4 selected, focus on row 4. SetRowCount(3) keeps row 1 selected,
    // resets the focus and fires OnFocusChange, then fires OnSelectionChange because two selected
    // nodes became one.
    void SetRowCount(int rows) override {
        Do([&](FakeWidget& w) {
            if (w.tree.rows == rows) return;
            w.tree.rows = rows;
            // A negative count leaves no children while rows keeps the value given. Growing keeps
            // the existing counts and gives new rows 0.
            w.tree.children.resize(static_cast<std::size_t>(std::max(rows, 0)));
            const auto before = w.tree.selected.size();
            std::erase_if(w.tree.selected, [rows](TTreeNode n) { return n.Row >= rows; });
            if (w.tree.focused.Row >= rows) {
                w.tree.focused = {};
                w.FireTree(w.tree.events.OnFocusChange);
            }
            if (before != w.tree.selected.size()) w.FireTree(w.tree.events.OnSelectionChange);
        });
    }
    int GetChildCount(int row) const override {
        return Get<int>([row](const FakeWidget& w) {
            // 0 for rows outside the children vector.
            return row >= 0 && row < static_cast<int>(w.tree.children.size()) ? w.tree.children[static_cast<std::size_t>(row)] : 0;
        });
    }
    void SetChildCount(int row, int children) override {
        Do([&](FakeWidget& w) {
            // Rows outside are ignored, and no event fires.
            if (row >= 0 && row < static_cast<int>(w.tree.children.size()))
                w.tree.children[static_cast<std::size_t>(row)] = children;
        });
    }
    TTreeNode GetFocused() const override { return Get<TTreeNode>([](const FakeWidget& w) { return w.tree.focused; }); }
    int GetFocusedColumn() const override { return Get<int>([](const FakeWidget& w) { return w.tree.focusedColumn; }); }
    void SetFocused(TTreeNode node, int column) override {
        Do([&](FakeWidget& w) {
            // The column is stored even when the node is unchanged; the event fires only when the
            // node moves.
            w.tree.focusedColumn = column;
            if (w.tree.focused == node) return;
            w.tree.focused = node;
            w.FireTree(w.tree.events.OnFocusChange);
        });
    }
    bool IsSelected(TTreeNode node) const override {
        return Get<bool>([&](const FakeWidget& w) { return w.IsSelected(node); });
    }
    void SetSelected(TTreeNode node, bool selected) override {
        Do([&](FakeWidget& w) {
            // No event when the node is already in the state asked for. Selected nodes are
            // appended, so selection keeps the order of calls.
            if (w.IsSelected(node) == selected) return;
            if (selected) w.tree.selected.push_back(node);
            else std::erase(w.tree.selected, node);
            w.FireTree(w.tree.events.OnSelectionChange);
        });
    }
    void ClearSelection() override {
        Do([&](FakeWidget& w) {
            // No event when nothing was selected.
            if (w.tree.selected.empty()) return;
            w.tree.selected.clear();
            w.FireTree(w.tree.events.OnSelectionChange);
        });
    }
    std::vector<int> GetSelectedRows() const override {
        return Get<std::vector<int>>([](const FakeWidget& w) {
            std::vector<int> rows;
            // Only top nodes are listed, sorted ascending. GetSelectedCount counts every selected
            // node, so the two can differ.
            for (const TTreeNode n : w.tree.selected)
                if (n.IsTop()) rows.push_back(n.Row);
            std::sort(rows.begin(), rows.end());
            return rows;
        });
    }
    int GetSelectedCount() const override {
        return Get<int>([](const FakeWidget& w) { return static_cast<int>(w.tree.selected.size()); });
    }
    std::string GetColumnHeader(int column) const override {
        return Get<std::string>([column](const FakeWidget& w) {
            // Empty for a column outside the headers.
            return column >= 0 && column < static_cast<int>(w.tree.headers.size()) ? w.tree.headers[static_cast<std::size_t>(column)] : std::string();
        });
    }
    void SetColumnHeaders(const std::vector<std::string>& captions) override {
        Do([&](FakeWidget& w) { w.tree.headers = captions; });
    }
    void Repaint() override { Do([](FakeWidget& w) { ++w.tree.repaints; }); }
    void SetFocus() override { Do([](FakeWidget& w) { ++w.tree.focusTaken; }); }
    void EditCell(TTreeNode node, int column) override {
        auto w = widget_.lock();
        if (!w) return;
        // Any open editor is ended first, which writes back what was typed there.
        w->EndTreeEdit();
        TCellEdit edit;
        auto handler = w->tree.events.OnCreateEditor;
        // No handler, or a handler answering false, leaves no editor open.
        if (!handler || !handler(node, column, edit)) return;
        w->tree.editing = true;
        // The editor starts untyped, so ending it without TypeInEditor writes nothing back.
        w->tree.edited = false;
        w->tree.editNode = node;
        w->tree.editColumn = column;
        w->tree.edit = edit;
        w->tree.editText = edit.Text;
        w->tree.editColor = edit.Color;
    }
    bool IsEditing() const override { return Get<bool>([](const FakeWidget& w) { return w.tree.editing; }); }
    void EndEdit() override {
        // Writes back typed text, then reports the end.
        if (auto w = widget_.lock()) w->EndTreeEdit();
    }
    void CancelEdit() override {
        // Discards typed text and reports a cancel.
        if (auto w = widget_.lock()) w->CancelTreeEdit();
    }
};

template <typename TAdapterClass>
auto Fake(const std::shared_ptr<FakeWidget>& widget) {
    // The adapter only holds the widget weakly, so the test must keep the pointer from NewWidget
    // alive for the adapter to reach it.
    return TControlPtr<TAdapterClass>(new TAdapterClass(widget));
}
inline std::shared_ptr<FakeWidget> NewWidget() { return std::make_shared<FakeWidget>(); }

}  // namespace qv::test
