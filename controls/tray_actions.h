// The notification-area icon without a window: the mouse actions it waits
// on (a click is only a click once no double click follows), its animation
// step, and the texts as the shell gets them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class VOrvTrayIconMessage : std::uint8_t {
    vimClick,
    vimDoubleClick,
    vimMouseDown,
    vimMouseUp,
    vimLeftClickUp,
    vimLeftDoubleClick,
    vimRightClickUp,
    vimRightDoubleClick,
    vimNone,
};

enum class VOrvTrayIcon_BubbleIcon : std::uint8_t { vbiNone, vbiInfo, vbiWarning, vbiError };

// The mouse messages of the icon, as the shell reports them.
enum class TTrayIconMouse : std::uint8_t {
    Move,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    MiddleDown,
    MiddleUp,
    MiddleDoubleClick,
};

// Which pending action sets off what.
struct TTrayActionBindings {
    VOrvTrayIconMessage RestoreOn = VOrvTrayIconMessage::vimDoubleClick;
    VOrvTrayIconMessage PopupMenuOn = VOrvTrayIconMessage::vimRightClickUp;
    VOrvTrayIconMessage BubbleShowOn = VOrvTrayIconMessage::vimLeftClickUp;
};

struct TTrayActionsFired {
    bool Restore = false, Popup = false, Bubble = false;
    bool Any() const { return Restore || Popup || Bubble; }
};

// Holds the last mouse action until the next one shows what it was part
// of: a click followed by a double click was part of it and does nothing,
// the rest of a double click is swallowed. An action held longer than the
// double-click time runs at the next record of vimNone (the idle step).
class TTrayActionRecorder {
public:
    explicit TTrayActionRecorder(std::uint32_t Now) : since_(Now) {}

    // Records Action at tick Now; answers what the action it replaces sets
    // off. A binding to vimNone fires whenever an action arrives while none
    // is held.
    TTrayActionsFired Record(VOrvTrayIconMessage Action, std::uint32_t Now, std::uint32_t DoubleClickTime,
                             const TTrayActionBindings& Bindings);
    VOrvTrayIconMessage Pending() const { return pending_; }

private:
    VOrvTrayIconMessage pending_ = VOrvTrayIconMessage::vimNone;
    std::uint32_t since_;
};

// The image shown after Index of Count images: the next one, then Count
// (the application's icon), then 0 again; -1 without images.
int NextAnimationIndex(int Index, int Count, bool HaveImages);

// What reaches the shell of each text.
inline constexpr std::size_t kTrayTipLength = 127, kTrayBalloonTextLength = 255, kTrayBalloonTitleLength = 63;
std::string CutTrayText(const std::string& Text, std::size_t Length);
// The balloon's lines joined with a carriage return between them.
std::string JoinBalloonLines(const std::vector<std::string>& Lines);

// One call to the shell: the tip, and the balloon when the call shows one.
struct TTrayIconData {
    bool ShowTip = false;
    std::string Tip;
    bool Balloon = false;  // the call carries the balloon's texts
    std::string BalloonTitle, BalloonText;
    VOrvTrayIcon_BubbleIcon BalloonIcon = VOrvTrayIcon_BubbleIcon::vbiNone;
    std::int32_t BalloonTimeout = 10000;
    friend bool operator==(const TTrayIconData&, const TTrayIconData&) = default;
};

// The icon's state that a call passes on.
struct TTrayIconTexts {
    std::string Hint;
    bool ShowHint = true;
    std::vector<std::string> BubbleText;
    std::string BubbleTitle;
    VOrvTrayIcon_BubbleIcon BubbleIcon = VOrvTrayIcon_BubbleIcon::vbiNone;
    std::int32_t BubbleTimeout = 10000;
};

// The data of a call, with the balloon (on or off) or without one. A
// balloon turned off empties its texts; one with an icon but no title gets
// a blank title, so that the shell shows the icon.
TTrayIconData TrayIconData(const TTrayIconTexts& Texts, bool WithBalloon, bool BalloonOn);

}  // namespace qv
