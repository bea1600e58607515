// What a binding sees of the control it shows its setting in: a small
// interface per kind of control (text, check state, items and index,
// position, picture index, drawing), with the events the binding takes over.
// The window layer implements them over real widgets (settings/gui/); a
// binding without a control is complete, so device modules lay out, save XML
// and write reports without a window.
//
// Ownership: the widget belongs to its window; the binding owns the adapter
// that reaches it. An adapter marks its widget as bound to itself while it
// holds the widget's events; taking over a widget that another adapter holds
// cuts that one loose, so a widget has one binding at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/color.h"

namespace qv {

// The keys the bindings act on, as virtual key numbers.
enum TControlKey : int {
    KeyTab = 9,
    KeyEnter = 13,
    KeyEscape = 27,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyUp = 38,
    KeyDown = 40,
    KeyInsert = 45,
    KeyDelete = 46,
};

inline bool IsNavigationKey(int key) {
    return key == KeyUp || key == KeyDown || key == KeyPageUp || key == KeyPageDown;
}

// Background colours of editable and read-only controls (system colours).
inline constexpr TColor kWindowBackground = static_cast<TColor>(0xFF000005);
inline constexpr TColor kReadOnlyBackground = static_cast<TColor>(0xFF00000F);

class ICanvas;

// What a binding takes over. Every handler may be empty.
struct TControlEvents {
    // The control's content changed: typed, clicked, chosen, moved, and also
    // written by the binding itself (which guards against that).
    std::function<void()> OnChange;
    // The focus left the control.
    std::function<void()> OnFocusExit;
    // A key went down in the control; true consumes it.
    std::function<bool(int key)> OnKey;
    // The control is to be drawn.
    std::function<void(ICanvas& canvas)> OnPaint;
};

class IBoundControl {
public:
    virtual ~IBoundControl() = default;

    // Frees the adapter; one whose event is being handled goes once that
    // handler returns. Bindings hold adapters through TControlPtr.
    virtual void Dispose() { delete this; }

    // Takes over the control's events and marks it bound here.
    virtual void Connect(TControlEvents events) = 0;
    // Clears exactly what Connect took over, when the control is still bound
    // here; the control keeps its look.
    virtual void Disconnect() = 0;
    // The control still exists and is marked as bound here.
    virtual bool IsBoundHere() const = 0;
    // Deletes the control once its window's events are handled (a binding
    // freed while the control is still bound to it).
    virtual void DeleteLater() = 0;

    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual std::string GetHint() const = 0;
    virtual void SetHint(const std::string& hint) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFontColor(TColor color) = 0;
    virtual void SetBackgroundColor(TColor color) = 0;
    // Up, Down, Page Up and Page Down move the focus between vertically
    // aligned controls (scrolling the page first); true consumes the key.
    virtual bool EditKeyDown(int key) = 0;
};

struct TControlDeleter {
    void operator()(IBoundControl* control) const {
        if (control) control->Dispose();
    }
};
template <typename TControl>
using TControlPtr = std::unique_ptr<TControl, TControlDeleter>;

// An edit, a label (its caption) or a memo (lines joined by CR LF).
class ITextControl : public IBoundControl {
public:
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // 0: unlimited.
    virtual void SetMaxLength(int length) = 0;
    virtual void SelectAll() = 0;
};

// A control with a check state.
class ICheckControl : public IBoundControl {
public:
    enum TState : int { Unchecked = 0, Checked = 1, Grayed = 2 };
    virtual int GetState() const = 0;
    virtual void SetState(int state) = 0;
};

// The pictures of an owner-drawn combo box; the window layer keeps them.
class IPictureList {
public:
    virtual ~IPictureList() = default;
    virtual int Count() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class IComboControl : public IBoundControl {
public:
    virtual int GetItemCount() const = 0;
    virtual std::string GetItem(int index) const = 0;
    virtual void SetItem(int index, const std::string& text) = 0;
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual void AddItem(const std::string& text) = 0;
    // -1: no item.
    virtual int GetItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    // The text shown: an editable combo's own text, else the selected item.
    virtual std::string GetText() const = 0;
    // An editable combo takes it as its text; a list-only one selects no item.
    virtual void SetText(const std::string& text) = 0;
    virtual void SetMaxLength(int length) = 0;
    virtual void SelectAll() = 0;
    // Selection length 0.
    virtual void ClearSelection() = 0;
    virtual void CloseDropDown() = 0;
    // A drop-down list; with pictures owner-drawn, each item with its
    // picture and in bold where `isBold` says so.
    virtual void SetListStyle(const IPictureList* pictures, std::function<bool(int index)> isBold) = 0;
};

// A button of a frame row that opens a list window: its click is OnChange;
// it is shown down while the window shows its list.
class IButtonControl : public IBoundControl {
public:
    virtual bool IsDown() const = 0;
    virtual void SetDown(bool down) = 0;
    // Shows the picture of that name from the glyph set the adapter was made
    // with; a name the set lacks (or no set) shows none.
    virtual void SetGlyph(const std::string& name) = 0;
};

class ISliderControl : public IBoundControl {
public:
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int position) = 0;
};

// A picture control showing one picture of its list; -1 shows none.
class IImageControl : public IBoundControl {
public:
    virtual int GetImageIndex() const = 0;
    virtual void SetImageIndex(int index) = 0;
};

// A control the binding draws itself (OnPaint).
class IPaintControl : public IBoundControl {
public:
    virtual void Invalidate() = 0;
};

// A node of a tree control: a top-level row, or the child `Child` of row
// `Row`. Row -1 is no node.
struct TTreeNode {
    int Row = -1;
    int Child = -1;
    bool IsNone() const { return Row < 0; }
    bool IsTop() const { return Row >= 0 && Child < 0; }
    bool operator==(const TTreeNode&) const = default;
};

// What the in-place editor of a cell starts with.
struct TCellEdit {
    // The text to edit (it may differ from what the cell shows).
    std::string Text;
    // 0: unlimited.
    int MaxLength = 0;
    // The colour of the editor's text (the live check of the text).
    TColor Color = clNone;
};

// What a tree binding takes over; every handler may be empty. Texts are
// Windows-1250. Colours: clNone is the window text colour.
struct TTreeEvents {
    std::function<std::string(TTreeNode node, int column)> OnGetText;
    std::function<TColor(TTreeNode node, int column)> OnPaintText;
    // The picture drawn at the cell's top left corner; -1: none.
    std::function<int(TTreeNode node, int column)> OnGetImage;
    // The hint of a row (any column).
    std::function<std::string(TTreeNode node, int column)> OnGetHint;
    // The editor stored a text into the cell.
    std::function<void(TTreeNode node, int column, const std::string& text)> OnNewText;
    // Whether the cell may be edited at all.
    std::function<bool(TTreeNode node, int column)> OnEditing;
    // The editor opens on the cell; false keeps it closed.
    std::function<bool(TTreeNode node, int column, TCellEdit& edit)> OnCreateEditor;
    // The editor's text changed (typed): the colour of its text.
    std::function<TColor(TTreeNode node, int column, const std::string& text)> OnEditChange;
    // Enter, Tab or Escape in the editor; true consumes the key.
    std::function<bool(TTreeNode node, int column, int key)> OnEditKey;
    // The edit ended (its text stored) or was cancelled (nothing stored).
    std::function<void(bool cancelled)> OnEditEnd;
    std::function<void()> OnFocusChange;
    std::function<void()> OnSelectionChange;
    std::function<void(TTreeNode node, int column)> OnDblClick;
    // A left click without a modifier key on a cell.
    std::function<void(TTreeNode node, int column)> OnClick;
    // A key went down in the tree (Insert, Delete); true consumes it.
    std::function<bool(int key)> OnKeyDown;
};

// A tree view (a table is a tree of top-level rows only) whose cells the
// binding answers: the control asks for texts, colours, pictures and hints
// when it paints. Its row counts are the binding's; a count set again to the
// same value changes nothing (an edit in progress stays open).
class ITreeControl : public IBoundControl {
public:
    // Takes over the tree's events (Connect takes only key downs as OnKey and
    // selection changes as OnChange).
    virtual void ConnectTree(TTreeEvents events) = 0;

    virtual int GetRowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual int GetChildCount(int row) const = 0;
    virtual void SetChildCount(int row, int children) = 0;

    // The focused node and column; a none node: no focus.
    virtual TTreeNode GetFocused() const = 0;
    virtual int GetFocusedColumn() const = 0;
    virtual void SetFocused(TTreeNode node, int column) = 0;
    virtual bool IsSelected(TTreeNode node) const = 0;
    virtual void SetSelected(TTreeNode node, bool selected) = 0;
    virtual void ClearSelection() = 0;
    // The selected top-level rows, in ascending order.
    virtual std::vector<int> GetSelectedRows() const = 0;
    // Every selected node, children included.
    virtual int GetSelectedCount() const = 0;

    virtual std::string GetColumnHeader(int column) const = 0;
    virtual void SetColumnHeaders(const std::vector<std::string>& captions) = 0;
    // Asks for every visible cell again.
    virtual void Repaint() = 0;
    // The tree takes the keyboard focus.
    virtual void SetFocus() = 0;

    // Opens the in-place editor on the cell (OnCreateEditor); an edit open
    // elsewhere ends first.
    virtual void EditCell(TTreeNode node, int column) = 0;
    virtual bool IsEditing() const = 0;
    // Stores the editor's text into the cell (OnNewText) and closes it.
    virtual void EndEdit() = 0;
    // Closes the editor without storing.
    virtual void CancelEdit() = 0;
};

// Where a binding draws: texts in Windows-1250, coordinates in pixels.
class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;
    // Filled with `fill` and outlined with `pen`; clNone leaves either out.
    // Corners in any order.
    virtual void Rectangle(int x1, int y1, int x2, int y2, TColor pen, TColor fill) = 0;
    virtual void Line(int x1, int y1, int x2, int y2, TColor pen) = 0;
    // The text's top left corner at (x, y).
    virtual void TextOut(int x, int y, const std::string& text, TColor color) = 0;
};

}  // namespace qv
