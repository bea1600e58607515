#include "controls/tray_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using M = VOrvTrayIconMessage;
constexpr std::uint32_t kDoubleClick = 400;

// What a run of recorded actions sets off, by name: R restore, P popup, B
// balloon.
std::string Fire(TTrayActionRecorder& r, std::uint32_t now, std::initializer_list<M> actions,
                const TTrayActionBindings& bindings = {}) {
    std::string fired;
    for (M a : actions) {
        const TTrayActionsFired f = r.Record(a, now, kDoubleClick, bindings);
        fired += std::string(f.Restore ? "R" : "") + (f.Popup ? "P" : "") + (f.Bubble ? "B" : "");
    }
    return fired;
}

// The icon's left button: down; up as click, mouse up, left click up; a
// double click as double click, left double click, then the up again.
const std::initializer_list<M> kLeftDown = {M::vimMouseDown};
const std::initializer_list<M> kLeftUp = {M::vimClick, M::vimMouseUp, M::vimLeftClickUp};
const std::initializer_list<M> kLeftDouble = {M::vimDoubleClick, M::vimLeftDoubleClick};

TEST(TrayActions, DoubleClickRestoresOnceWithoutBalloon) {
    TTrayActionRecorder r(0);
    std::string fired = Fire(r, 10, kLeftDown);
    fired += Fire(r, 20, kLeftUp);
    fired += Fire(r, 200, kLeftDouble);
    fired += Fire(r, 210, kLeftUp);
    EXPECT_EQ(fired, "R");
    EXPECT_EQ(Fire(r, 5000, {M::vimNone}), "");  // what the double click left is swallowed
}

TEST(TrayActions, SingleClickWaitsForTheDoubleClickTime) {
    TTrayActionRecorder r(0);
    EXPECT_EQ(Fire(r, 10, kLeftDown), "");
    EXPECT_EQ(Fire(r, 20, kLeftUp), "");
    EXPECT_EQ(r.Pending(), M::vimLeftClickUp);
    EXPECT_EQ(Fire(r, 420, {M::vimNone}), "");  // exactly the double-click time: not yet
    EXPECT_EQ(Fire(r, 421, {M::vimNone}), "B");
    EXPECT_EQ(r.Pending(), M::vimNone);
    // Or at the next action that is no part of a double click.
    Fire(r, 1000, kLeftDown);
    Fire(r, 1010, kLeftUp);
    EXPECT_EQ(Fire(r, 1100, {M::vimMouseUp}), "B");  // a middle button's up
}

TEST(TrayActions, RightClickPopsUpTheMenu) {
    TTrayActionRecorder r(0);
    EXPECT_EQ(Fire(r, 10, {M::vimMouseDown}), "");
    EXPECT_EQ(Fire(r, 20, {M::vimMouseUp, M::vimClick, M::vimRightClickUp}), "");
    EXPECT_EQ(Fire(r, 500, {M::vimNone}), "P");
    // A right double click cancels it (and restores, as a double click of
    // either button does).
    Fire(r, 600, {M::vimMouseDown});
    Fire(r, 610, {M::vimMouseUp, M::vimClick, M::vimRightClickUp});
    EXPECT_EQ(Fire(r, 700, {M::vimDoubleClick, M::vimRightDoubleClick}), "R");
    EXPECT_EQ(r.Pending(), M::vimRightDoubleClick);
}

TEST(TrayActions, BindingToNoneFiresOnEveryActionWhileNoneIsHeld) {
    TTrayActionRecorder r(0);
    TTrayActionBindings b;
    b.BubbleShowOn = M::vimNone;
    EXPECT_EQ(Fire(r, 10, {M::vimMouseDown}, b), "B");
    EXPECT_EQ(Fire(r, 20, {M::vimClick}, b), "");
}

TEST(TrayActions, AnimationCyclesThroughTheApplicationIcon) {
    std::vector<int> shown;
    int index = 0;
    for (int i = 0; i < 5; ++i) shown.push_back(index = NextAnimationIndex(index, 3, true));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(NextAnimationIndex(2, 3, false), -1);
}

TEST(TrayActions, TextsAsTheShellGetsThem) {
    TTrayIconTexts t;
    t.Hint = std::string(200, 'h');
    t.BubbleText = {"one", "two", "three"};
    t.BubbleTitle = std::string(70, 't');
    TTrayIconData d = TrayIconData(t, false, true);
    EXPECT_EQ(d.Tip, std::string(127, 'h'));
    EXPECT_TRUE(d.ShowTip);
    EXPECT_FALSE(d.Balloon);
    d = TrayIconData(t, true, true);
    EXPECT_EQ(d.BalloonText, "one\rtwo\rthree");
    EXPECT_EQ(d.BalloonTitle, std::string(63, 't'));
    // Off, the balloon's texts are empty; with an icon and no title, the
    // title is a blank.
    d = TrayIconData(t, true, false);
    EXPECT_TRUE(d.Balloon);
    EXPECT_EQ(d.BalloonText, "");
    t.BubbleTitle.clear();
    t.BubbleIcon = VOrvTrayIcon_BubbleIcon::vbiWarning;
    EXPECT_EQ(TrayIconData(t, true, true).BalloonTitle, " ");
    EXPECT_EQ(JoinBalloonLines({std::string(300, 'x')}).size(), 300u);
    TTrayIconTexts wide;
    wide.BubbleText = {std::string(300, 'x')};
    EXPECT_EQ(TrayIconData(wide, true, true).BalloonText.size(), 255u);
    t.ShowHint = false;
    EXPECT_FALSE(TrayIconData(t, false, false).ShowTip);
}

}  // namespace
}  // namespace qv
