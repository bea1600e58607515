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
