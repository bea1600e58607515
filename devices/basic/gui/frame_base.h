// What every device frame does in the same way: one page control filling
// the frame that docks the terminal as a tab while the frame lives, the
// dock-drop handler, the sheets with their built-in captions and images,
// rows cloned from invisible "Templ" controls 23 pixels apart, the "Vše"
// group check boxes 2 pixels below their label, and the controls handed to
// the module's bindings by name.
//
// The frame object owns its window through a guarded pointer: a window
// freed by its parent first is not freed again.
#pragma once

#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/shell.h"
#include "settings/controls.h"

class QEvent;
class QIcon;

namespace qv {

class VOrvTerminal;

// What the frames take from the program's windows.
struct TDeviceFrameServices {
    // Docked into every frame's page control while the frame lives; none
    // in a program without a terminal.
    VOrvTerminal* Terminal = nullptr;
    // Where the SMS-centre list is looked for besides its usual places.
    std::filesystem::path DataFolder;
    // The main window's tab images by index; none leaves the tabs without.
    std::function<QIcon(int index)> TabImage;
};

// Row pitch of cloned rows and the offset of a group check below its label.
inline constexpr int kRowPitch = 23;
inline constexpr int kGroupCheckOffset = 2;
// The image of the terminal's tab once it was dropped onto a page control.
inline constexpr int kTerminalTabImage = 5;

// One control of a frame as designed: its class, name, parent (a sheet or
// a group box, by name), built-in Czech caption (UTF-8) and bounds.
struct TControlSpec {
    enum TKind { Label, Edit, Check, Combo, Radio, Group };
    TKind Kind;
    const char* Name;
    const char* Parent;
    const char* Caption;
    int Left, Top, Width, Height;
    // Invisible as designed (templates, controls no setting uses).
    bool Hidden = false;
};

// Where a cloned row control comes from: its template, its name pattern
// ("%1" the row), and for labels the caption pattern.
struct TRowClone {
    const char* Template;
    const char* Pattern;
    const char* Caption = nullptr;
};

// A "Vše" column: its group check, the column's template, the label it sits
// below and its fixed hint (UTF-8).
struct TGroupColumn {
    const char* Name;
    const char* Template;
    const char* Label;
    const char* Hint;
};

class TDeviceFrame;

// The frame's window: the controller places it as an IModuleFrame; the
// window layer finds the widget with dynamic_cast.
class TFrameWidget : public QWidget, public IModuleFrame {
public:
    explicit TFrameWidget(TDeviceFrame& frame) : frame_(frame) {}
    // The frame object that made this window (and frees it).
    TDeviceFrame* Frame() const { return &frame_; }

private:
    TDeviceFrame& frame_;
};

class TDeviceFrame {
public:
    // Undocks the terminal and frees the window.
    virtual ~TDeviceFrame();
    TDeviceFrame(const TDeviceFrame&) = delete;
    TDeviceFrame& operator=(const TDeviceFrame&) = delete;

    // None once the window was freed by other means.
    TFrameWidget* Widget() const { return widget_.data(); }
    QTabWidget* PageControl() const { return pageControl_.data(); }

    // A control of the frame by its name; none when it has no such control.
    template <class T>
    T* Control(const QString& name) const {
        return widget_ ? widget_->findChild<T*>(name) : nullptr;
    }
    template <class T>
    T* Control(const char* name) const {
        return Control<T>(QString::fromLatin1(name));
    }

    // The controls the bindings take, by name (Windows-1250 is ASCII here):
    // a check box or radio button (a group check as such), an edit or a
    // label, a combo box; none for a name the frame does not have.
    TControlPtr<ICheckControl> CheckControl(const std::string& name) const;
    TControlPtr<ITextControl> TextControl(const std::string& name) const;
    TControlPtr<IComboControl> ComboControl(const std::string& name) const;

    // The page control's dock-drop: a terminal window dropped onto it
    // (`source` being the terminal's own form) makes its sheet the last,
    // active tab with image 5; the send lines get their carets at the end.
    // Anything else is ignored.
    void DockDrop(QObject* sender, QObject* source, int x, int y);

    // Shows or hides the sheets the device has.
    void ShowSheets(bool shown);

protected:
    // Makes the frame and its page control (named `pageControlName`).
    TDeviceFrame(const TDeviceFrameServices& services, const char* frameName, const char* pageControlName);
    // The last steps of a frame's constructor: the sheets the device has
    // shown, the terminal docked as the last tab, the service-centre combo
    // filled from the list.
    void Finish(std::initializer_list<const char*> sheets);

    // A tab sheet with its built-in caption and image index, hidden.
    QWidget* AddSheet(const char* name, const char* caption, int imageIndex);
    // Makes the controls of a table, in its order (a parent before its
    // children).
    void AddControls(const TControlSpec* specs, std::size_t count);
    template <std::size_t N>
    void AddControls(const TControlSpec (&specs)[N]) {
        AddControls(specs, N);
    }
    void SetControlVisible(const char* name, bool visible);
    void SetSheetVisible(const char* name, bool visible);
    // Rows 0 .. `rows` - 1 of a row's templates: each copy of the
    // template's class, bounds moved down by 23 x row, on the template's
    // sheet, named by the pattern with the row. Labels copy the template's
    // look, read their caption pattern with the row plus `captionBase` and
    // are shown; the other copies stay hidden until a binding takes them
    // (check boxes without a caption).
    void CloneRows(const TRowClone* row, std::size_t count, int rows, int captionBase);
    template <std::size_t N>
    void CloneRows(const std::array<TRowClone, N>& row, int rows, int captionBase) {
        CloneRows(row.data(), N, rows, captionBase);
    }
    // The group check boxes of the columns: at the column template's left,
    // width and height, 2 pixels below the column's "Vše" label, three
    // states, no caption, a fixed hint.
    void MakeGroupChecks(const TGroupColumn* columns, std::size_t count);
    template <std::size_t N>
    void MakeGroupChecks(const std::array<TGroupColumn, N>& columns) {
        MakeGroupChecks(columns.data(), N);
    }

    TDeviceFrameServices Services;

private:
    bool FilterPageControl(QEvent* event);
    std::vector<const char*> sheets_;
    QPointer<TFrameWidget> widget_;
    QPointer<QTabWidget> pageControl_;
};

}  // namespace qv
