// The frame of a device module, made from a frame specification: one page
// control filling the frame that docks the terminal as a tab while the frame
// lives, the dock-drop handler, the sheets with their built-in captions and
// images, the controls of the frame's tables, the row controls cloned from
// the invisible "Templ" controls of the module's row specifications (23
// pixels apart) with the scroll bar of rows that scroll, the "Vše" group
// check boxes 2 pixels below their label, and the controls handed to the
// module's bindings by name.
//
// Captions are measured, not trusted: whenever a text may have changed (the
// frame or a sheet is shown, a caption changes on a visible sheet) every
// label, check box, radio button and group title is widened to what its text
// needs with its font, a drop-down list to its longest item, a display (a
// read-only edit of a text the user reads) to its text and those reserved
// for it (the other channels of rows that scroll), and the controls
// to its right on the same line move along to 4 pixels after it (a column of
// controls that started at one place moves as one). A label designed just
// above a column of rows is that column's heading: the column moves with
// it, stands under the middle of its grown caption, and the next heading's
// text keeps a clear gap from its text (kHeadingGap), so that each caption
// reads over its own column. The designed bounds stay the base, so a
// shorter text gives the room back. The page control is as wide as its tabs
// need.
//
// The frame object owns its window through a guarded pointer: a window
// freed by its parent first is not freed again.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

class QEvent;
class QIcon;

namespace qv {

class TDeviceFrame;
class TFormMonitoring;
class VOrvTerminal;

// What the frames take from the program's windows.
// Hands the events of the widgets it is installed on to a function (a
// frame's page control, sheets and groups).
class TFrameFilter : public QObject {
public:
    TFrameFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(parent), filter_(std::move(filter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> filter_;
};

struct TDeviceFrameServices {
    // Docked into every frame's page control while the frame lives; none
    // in a program without a terminal.
    VOrvTerminal* Terminal = nullptr;
    // Where the SMS-centre list is looked for besides its usual places.
    std::filesystem::path DataFolder;
    // The main window's tab images by index; none leaves the tabs without.
    std::function<QIcon(int index)> TabImage;
    // Docked into the frames that show it while they live; none in a
    // program without it.
    TFormMonitoring* Monitoring = nullptr;
};

// The offset of a group check below its label.
inline constexpr int kGroupCheckOffset = 2;
// The least room between the texts of two column headings on a line: more
// than the space between a caption's own words, so they read as two.
inline constexpr int kHeadingGap = 10;
// How far above the first of its rows a column's heading is designed at
// the most.
inline constexpr int kHeadingReach = 30;
// The image of the terminal's tab once it was dropped onto a page control.
inline constexpr int kTerminalTabImage = 5;

// One control of a frame as designed: its class, name, parent (a sheet or
// a group box, by name), built-in Czech caption (UTF-8; a combo box's
// designed items, one a line) and bounds.
struct TControlSpec {
    enum TKind {
        Label,
        Edit,
        Check,
        Combo,  // an edit with a drop-down list
        Radio,
        Group,
        List,         // a drop-down list to choose from
        RZCheck,      // the owner-drawn check box
        ScrollBar,    // vertical
        PaintBox,     // drawn by its binding
        SpeedButton,  // a button that stays down while its list is shown
        // A read-only edit in the button colour (a text the user reads, as
        // a row's event text).
        Display,
        RotateLabel,  // a label whose caption reads from bottom to top
        Memo,         // an edit of several lines
        TrackBar,     // a horizontal slider of a few positions
        Picture,      // one picture of a list, chosen by its binding
    };
    TKind Kind;
    const char* Name;
    const char* Parent;
    const char* Caption;
    int Left, Top, Width, Height;
    // Invisible as designed (templates, controls no setting uses).
    bool Hidden = false;
    // A combo box's or a list's built-in items (UTF-8), one a line.
    const char* Items = nullptr;
};

// A tab sheet: its name, built-in caption (UTF-8), image, and whether the
// device shows it.
struct TSheetSpec {
    const char* Name;
    const char* Caption;
    int Image;
    bool Shown = true;
};

struct TFrameSpec {
    const char* FrameName;
    const char* PageControlName;
    std::span<const TSheetSpec> Sheets;
    // The control tables, in order (a parent before its children).
    std::span<const std::span<const TControlSpec>> Controls;
    // The rows cloned from their templates, with their group checks.
    std::span<const TRowSpec* const> Rows;
    // Controls of shared tables this device has no use for: hidden.
    std::span<const char* const> Hidden = {};
    // The module's AdjustLayout, if it has one.
    void (*AdjustLayout)(TDeviceFrame& frame) = nullptr;
    // A frame whose rows, sheets or controls differ by device or version:
    // adds the rows of the device being built and shows what it has.
    void (*Building)(TDeviceFrame& frame, const TModuleBuild& build) = nullptr;
};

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

class TDeviceFrame : public IDeviceFrame {
public:
    TDeviceFrame(const TDeviceFrameServices& services, const TFrameSpec& spec);
    // Undocks the terminal and frees the window.
    ~TDeviceFrame() override;
    TDeviceFrame(const TDeviceFrame&) = delete;
    TDeviceFrame& operator=(const TDeviceFrame&) = delete;

    // None once the window was freed by other means.
    TFrameWidget* Widget() const { return widget_.data(); }
    QTabWidget* PageControl() const { return pageControl_.data(); }
    const TFrameSpec& Spec() const { return spec_; }
    const TDeviceFrameServices& Services() const { return services_; }

    // A control of the frame by its name; none when it has no such control.
    // The frame's own controls are found at once, others searched for.
    template <class T>
    T* Control(const QString& name) const {
        if (auto* own = qobject_cast<T*>(Own(name))) return own;
        return widget_ ? widget_->findChild<T*>(name) : nullptr;
    }
    template <class T>
    T* Control(const char* name) const {
        return Control<T>(QString::fromLatin1(name));
    }

    // ---- IDeviceFrame: the controls the bindings take, by name
    // (Windows-1250 is ASCII here): a check box or radio button (a group
    // check as such), an edit or a label, a combo box; none for a name the
    // frame does not have.
    TControlPtr<ICheckControl> Check(const std::string& name) override;
    TControlPtr<ITextControl> Text(const std::string& name) override;
    TControlPtr<IComboControl> Combo(const std::string& name) override;
    TControlPtr<IButtonControl> Button(const std::string& name) override;
    TControlPtr<ISliderControl> Slider(const std::string& name) override;
    TControlPtr<IPaintControl> Paint(const std::string& name) override;
    IModuleFrame* Frame() override { return Widget(); }
    void AdjustLayout() override;
    void Building(const TModuleBuild& build) override;
    // The displays of the field's rows keep the room of the widest text.
    void ReserveRowTexts(const TRowSpec& rows, int field, const std::vector<std::string>& texts) override;

    // The page control's dock-drop: a terminal window dropped onto it
    // (`source` being the terminal's own form) makes its sheet the last,
    // active tab with image 5; the send lines get their carets at the end.
    // Anything else is ignored.
    void DockDrop(QObject* sender, QObject* source, int x, int y);

    // Shows or hides the sheets the device has.
    void ShowSheets(bool shown);
    // Shows or hides one sheet's tab.
    void ShowSheet(const char* name, bool shown);
    // Shows or hides one control; a shown one moves those to its right
    // when its caption grows.
    void ShowControl(const char* name, bool shown);
    // Clones the rows of `rows` from their templates, with their group
    // checks and their scroll bar.
    void AddRows(const TRowSpec& rows);
    // Moves a control for good (its designed place moves with it).
    void MoveControl(const char* name, int left, int top);
    // Widens every caption to its text and moves what stands to its right
    // (see the file's comment); the frame does it by itself when shown.
    void FitTexts();

private:
    QWidget* AddSheet(const TSheetSpec& sheet);
    void AddControls(std::span<const TControlSpec> specs);
    void CloneRows(const TRowSpec& rows);
    void MakeGroupChecks(const TRowSpec& rows);
    // The labels designed just above the columns of `rows` become the
    // headings of those columns' controls.
    void FindHeadings(const TRowSpec& rows);
    void SetUpScrollBar(const TRowSpec& rows);
    // The control of that name, remembered once found (the bindings ask for
    // the same names again whenever rows scroll).
    QWidget* Named(const std::string& name);
    // The frame made `control` under its name, which no other control of
    // its own has.
    void AddOwn(QWidget* control);
    // The control the frame made under that name while it is still in the
    // frame under it; none for a name two of its controls were given.
    QWidget* Own(const QString& name) const;
    void Designed(QWidget* control, bool pushes);
    void FitContainer(QWidget* container);
    bool Filter(QObject* watched, QEvent* event);

    TDeviceFrameServices services_;
    const TFrameSpec& spec_;
    QPointer<TFrameWidget> widget_;
    QPointer<QTabWidget> pageControl_;
    // The page control as the event filter meets it (also while it is
    // being destroyed, when it is no longer a tab widget).
    const QObject* pageControlObject_ = nullptr;
    std::vector<QPointer<QWidget>> containers_;  // sheets and group boxes, parents first
    // The designed bounds of the frame's controls, and whether a control
    // moves those to its right when it grows (one hidden by design does
    // not). The frame's controls live as long as the frame.
    struct TDesign {
        QRect Rect;
        bool Pushes = true;
        // A column's heading; or, for a control of a column, its heading.
        bool IsHeading = false;
        const QWidget* Heading = nullptr;
    };
    std::unordered_map<const QWidget*, TDesign> design_;
    std::unordered_map<std::string, QPointer<QWidget>> named_;
    // The controls the frame made, by name (the bindings and the frame's
    // tables ask for hundreds of them; a search of the frame's tree each
    // time took a good part of a plug), and the names given twice.
    QHash<QString, QPointer<QWidget>> own_;
    QSet<QString> twice_;
    bool fitting_ = false;
};

// Registers the module and, at every build, the frame of `frame` for it.
void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& module, const TFrameSpec& frame,
                          const TDeviceFrameServices& services);
// The same for a module made by `maker` (device_module.h).
void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& module, const TFrameSpec& frame,
                          const TDeviceFrameServices& services, TModuleMaker maker);

}  // namespace qv
