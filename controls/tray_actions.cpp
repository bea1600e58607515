/*
 * Turns tray-icon mouse actions into their bound actions, steps the icon animation and builds the
 * data of a shell call. TTrayActionRecorder holds one action (pending_) with the tick it was held
 * from (since_). Each Record weighs the new action against the held one, then either keeps waiting
 * or fires the held action's bindings and holds the new one. TrayIconData cuts each text to its
 * shell length.
 */
#include "controls/tray_actions.h"

#include <initializer_list>

#include "core/ticks.h"

namespace qv {

namespace {

using M = VOrvTrayIconMessage;

bool In(M m, std::initializer_list<M> set) {
    for (M s : set)
        if (s == m) return true;
    return false;
}

}  // namespace

TTrayActionsFired TTrayActionRecorder::Record(VOrvTrayIconMessage Action, std::uint32_t Now,
                                              std::uint32_t DoubleClickTime, const TTrayActionBindings& Bindings) {
    // Example: vimLeftClickUp is held and vimLeftDoubleClick arrives, so the held click is
    // dropped, nothing fires and the double click is held. A vimLeftClickUp after it is swallowed
    // and leaves the double click held.
    M p = pending_, e = Action;
    if (e == M::vimNone && p == M::vimNone) return {};
    // The held action and the new one: what was part of a double click.
    switch (p) {
        case M::vimClick:
            if (In(e, {M::vimDoubleClick, M::vimMouseDown})) p = M::vimNone;
            break;
        case M::vimDoubleClick:
            if (In(e, {M::vimClick, M::vimMouseUp, M::vimLeftClickUp, M::vimRightClickUp})) e = M::vimNone;
            break;
        case M::vimLeftClickUp:
            if (In(e, {M::vimDoubleClick, M::vimMouseDown, M::vimLeftDoubleClick})) p = M::vimNone;
            break;
        case M::vimLeftDoubleClick:
            if (In(e, {M::vimClick, M::vimMouseUp, M::vimLeftClickUp})) e = M::vimNone;
            break;
        case M::vimRightClickUp:
            if (In(e, {M::vimDoubleClick, M::vimMouseDown, M::vimRightDoubleClick})) p = M::vimNone;
            break;
        case M::vimRightDoubleClick:
            if (In(e, {M::vimClick, M::vimMouseUp, M::vimRightClickUp})) e = M::vimNone;
            break;
        default:
            break;
    }
    pending_ = p;
    // Keep waiting when nothing new remains, unless the held action has outlasted the double-click
    // time since since_. In that case it fires and nothing stays held.
    if (e == M::vimNone && !(p != M::vimNone && TicksElapsed(since_, DoubleClickTime, Now))) return {};
    TTrayActionsFired fired;
    // Bindings are compared with the held action after the cancelling above, so a click dropped
    // for a double click fires nothing.
    fired.Restore = Bindings.RestoreOn == p;
    fired.Popup = Bindings.PopupMenuOn == p;
    fired.Bubble = Bindings.BubbleShowOn == p;
    pending_ = e;
    since_ = Now;
    return fired;
}

int NextAnimationIndex(int Index, int Count, bool HaveImages) {
    if (!HaveImages) return -1;
    // With Count 3 the indexes run 0, 1, 2, 3, 0.
    return Index < Count ? Index + 1 : 0;
}

std::string CutTrayText(const std::string& Text, std::size_t Length) { return Text.substr(0, Length); }

std::string JoinBalloonLines(const std::vector<std::string>& Lines) {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i) text += '\r';
        text += Lines[i];
    }
    return text;
}

TTrayIconData TrayIconData(const TTrayIconTexts& Texts, bool WithBalloon, bool BalloonOn) {
    TTrayIconData d;
    d.Tip = CutTrayText(Texts.Hint, kTrayTipLength);
    d.ShowTip = Texts.ShowHint && !Texts.Hint.empty();
    d.BalloonIcon = Texts.BubbleIcon;
    d.BalloonTimeout = Texts.BubbleTimeout;
    // Without a balloon, Balloon stays false and the balloon texts stay empty. With a balloon
    // turned off, Balloon is true but its texts stay empty.
    if (!WithBalloon) return d;
    d.Balloon = true;
    if (BalloonOn) {
        d.BalloonTitle = CutTrayText(Texts.BubbleTitle, kTrayBalloonTitleLength);
        d.BalloonText = CutTrayText(JoinBalloonLines(Texts.BubbleText), kTrayBalloonTextLength);
        if (d.BalloonTitle.empty() && Texts.BubbleIcon != VOrvTrayIcon_BubbleIcon::vbiNone) d.BalloonTitle.assign(1, ' ');
    }
    return d;
}

}  // namespace qv
