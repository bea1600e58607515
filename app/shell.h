// What the device controller asks of the windows: the main window, its
// controls and menus, the progress and message queue windows, the options
// window, the terminal and the monitoring window. The window layer implements
// these; tests fake them. Texts are Windows-1250, as everywhere inside the
// program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/color.h"
#include "settings/settings_services.h"

namespace qv {

class TQVUniversal;
enum class TRunFailure;

// The main window as the controller and the device modules see it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    // The forms' language suffix (the plugged device's identification as
    // hexadecimal digits, or empty); the window translates its forms again
    // when it changed.
    virtual void SetLanguageSuffix(int edition, const std::string& suffix, bool initial) = 0;
    // The window's name: the language section of its texts.
    virtual std::string Name() const = 0;
    // Whether the configuration is unchanged since it was loaded, saved or
    // created (any setting change clears it through IConfigView).
    virtual bool ConfigSaved() const = 0;
    virtual void SetConfigSaved(bool saved) = 0;
    // An unattended run (/WRITE= or /READ=).
    virtual bool BatchMode() const = 0;
    // The save question for a changed configuration; false when the user
    // cancelled, so that the configuration must not be dropped. No leaves
    // it marked as changed: only what replaces it marks the configuration
    // saved, so a load that does not happen loses no mark.
    virtual bool AskSaveChanges() = 0;
};

// A device module's frame, opaque to the controller; the window layer
// knows what it is and places it.
class IModuleFrame {
public:
    virtual ~IModuleFrame() = default;
};

// Whether a frame was without a parent when it was placed, as a module's
// frame must be.
enum class TFramePlacement { Placed, HadParent };

// The "Nová konfigurace" menu: one item a device, in display order, each
// with one sub-item a version. Tags carry the identification (variant byte
// included) and the version code (major x 256 + minor).
struct TNewConfigVersion {
    std::string Caption;
    int Tag = 0;
    bool operator==(const TNewConfigVersion&) const = default;
};
struct TNewConfigDevice {
    std::string Caption;
    std::uint32_t Tag = 0;
    std::vector<TNewConfigVersion> Versions;
    bool operator==(const TNewConfigDevice&) const = default;
};
using TNewConfigMenu = std::vector<TNewConfigDevice>;

// Why a button of the main window cannot run its action now.
enum class TButtonReason : std::uint8_t {
    None,           // it can: the button is enabled
    Closing,        // the program is closing
    LinkEnding,     // the link to the device is being ended
    NothingLoaded,  // no configuration a write would send
    Transfer,       // a read or write is asked for or running
    NoTransfer,     // no read or write to abort
};

// The main window's buttons, each enabled exactly while its action can run;
// a disabled one says why.
struct TButtonStates {
    bool Connect = false;  // connects, disconnects or cancels, by the state
    bool Port = false;     // opens or closes the port itself
    bool Read = false;
    bool Write = false;
    bool Abort = false;    // withdraws the read or write asked for
    TButtonReason ConnectWhy = TButtonReason::None;
    TButtonReason PortWhy = TButtonReason::None;
    TButtonReason ReadWhy = TButtonReason::None;
    TButtonReason WriteWhy = TButtonReason::None;
    TButtonReason AbortWhy = TButtonReason::None;
    bool operator==(const TButtonStates&) const = default;
};

// The main window's controls that the connection drives.
class IShell {
public:
    virtual ~IShell() = default;

    // Gives a module's frame the main window as parent, in the place of the
    // main message label, anchored to its four sides.
    virtual TFramePlacement PlaceFrame(IModuleFrame& frame) = 0;
    virtual void SetConnectButton(const std::string& caption, const std::string& hint) = 0;
    virtual void SetPortLabelText(const std::string& text) = 0;
    virtual void SetPortLabelColor(TColor color) = 0;
    virtual void SetPortButton(const std::string& caption) = 0;
    virtual void SetPortBoxEnabled(bool enabled) = 0;
    virtual void SetButtons(const TButtonStates& buttons) = 0;
    // The state picture's image index (StatePictureIndex).
    virtual void SetStatePicture(int index) = 0;
    virtual void SetCreateNewMenu(const TNewConfigMenu& menu) = 0;
    // The case-insensitive comparison of the user's locale (negative, 0 or
    // positive), by which menus are sorted.
    virtual int CompareText(const std::string& a, const std::string& b) const = 0;
    // An unattended run is over: the program closes with this exit code.
    virtual void EndUnattendedRun(int exitCode) = 0;
    // An unattended run failed before its transfer (exit code 2) for `reason`.
    virtual void FailUnattendedRun(TRunFailure reason) = 0;
};

// The progress window of a transfer. While it is shown the main window is
// disabled.
class IProgress {
public:
    virtual ~IProgress() = default;

    // Shows it with the caption, at position 0 of `maximum`, the gauge
    // showing `shownMaximum` at its end.
    virtual void Start(const std::string& caption, int maximum, int shownMaximum) = 0;
    virtual void Update(int position, int maximum) = 0;
    virtual void Finish() = 0;
};

// The non-modal message queue window.
class IMessageQueue {
public:
    virtual ~IMessageQueue() = default;
    // Flags as a message box's icon flags (16 error, 48 warning, 64 information).
    virtual void Add(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// The terminal window.
class ITerminalSink {
public:
    // Kinds of lines and data.
    enum : int {
        kReceived = 0,
        kSent = 1,
        kTyped = 5,  // what the user sent
        kDebug = 6,  // a protocol component's debug text
        kStatus = 8,  // the controller's status lines
    };
    virtual ~ITerminalSink() = default;
    virtual void AddLine(const std::string& text, int kind) = 0;
    virtual void AddData(const std::string& data, int kind) = 0;
    virtual void EndLine() = 0;
};

// The options window: the option values, and the number and password of the
// chosen station.
class IOptionsView : public IConfigOptions {
public:
    enum class TFocus { PhoneNumber, Password };

    virtual std::string PhoneNumber() const = 0;
    // Never shown, logged or written to the terminal.
    virtual std::string Password() const = 0;
    // Opens the window modally with the edit focused; true when it was
    // closed with OK.
    virtual bool ShowModal(TFocus focus) = 0;
};

// The monitoring window, fed by the protocol component's monitoring items.
class IMonitoringView {
public:
    virtual ~IMonitoringView() = default;

    // The component whose items it shows (none: it forgets the component).
    virtual void SetDriver(TQVUniversal* driver) = 0;
    // The component's monitoring changed; `regroup` when its items were rebuilt.
    virtual void UpdateItems(TQVUniversal* driver, bool regroup) = 0;
    // Shows the window and rebuilds its groups; a device frame waiting for
    // it takes it as its page.
    virtual void Show() = 0;
    // Empties its item list.
    virtual void Clear() = 0;
    // Hides the window and empties its item list.
    virtual void HideAndClear() = 0;
    virtual bool IsDocked() const = 0;
    // Makes it a floating window again.
    virtual void Undock() = 0;
};

}  // namespace qv
