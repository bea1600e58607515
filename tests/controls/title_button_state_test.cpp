/*
 * Checks the title button's press, capture and click logic as a state object driven by calls, with
 * no window. Each call (ButtonDown, ButtonUp, HitTest, MouseMove, CaptureChanged) returns the
 * effects its caller should carry out: capture, release capture, repaint, click, control click,
 * control move. Down, Capturing and Latched expose the state those calls leave for the next one.
 */
#include "controls/title_button_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The click comes from the button still being down at the release. Passing false to ButtonUp keeps
// it from latching, so the capture ends at once.
TEST(TitleButtonState, ClickIsAPressAndAReleaseOnTheButton) {
    TTitleButtonState s;
    TTitleButtonEffects e = s.ButtonDown(true);
    EXPECT_TRUE(e.Capture && e.Repaint);
    EXPECT_TRUE(s.Down() && s.Capturing());
    e = s.ButtonUp(false);
    EXPECT_TRUE(e.Click && e.ReleaseCapture && e.Repaint);
    EXPECT_FALSE(s.Down() || s.Capturing());
}

// While captured, HitTest(false) raises the button and HitTest(true) presses it again, and each
// change asks for a repaint.
TEST(TitleButtonState, DraggingOffLetsGoAndBackPressesAgain) {
    TTitleButtonState s;
    s.ButtonDown(true);
    EXPECT_TRUE(s.HitTest(false).Repaint);
    EXPECT_FALSE(s.Down());
    EXPECT_TRUE(s.HitTest(true).Repaint);
    EXPECT_TRUE(s.Down());
    s.HitTest(false);
    const TTitleButtonEffects e = s.ButtonUp(false);  // released off the button: no click
    EXPECT_FALSE(e.Click);
    // The capture still ends even though no click fires.
    EXPECT_TRUE(e.ReleaseCapture);
}

// ButtonUp(true) clicks but keeps the capture and latches the button, which starts a pick that a
// second ButtonUp(true) ends with a control click.
TEST(TitleButtonState, ControlPick) {
    TTitleButtonState s;
    s.ButtonDown(true);
    TTitleButtonEffects e = s.ButtonUp(true);
    EXPECT_TRUE(e.Click);
    EXPECT_FALSE(e.ReleaseCapture);
    EXPECT_TRUE(s.Latched() && s.Down() && s.Capturing());
    EXPECT_FALSE(s.HitTest(false).Repaint);  // latched: stays pressed off the button
    // While latched, MouseMove passes its argument through as ControlMove.
    EXPECT_TRUE(s.MouseMove(true).ControlMove);
    EXPECT_FALSE(s.MouseMove(false).ControlMove);
    e = s.ButtonUp(true);
    EXPECT_TRUE(e.ControlClick && e.ReleaseCapture && e.Repaint);
    EXPECT_FALSE(e.Click);
    EXPECT_FALSE(s.Latched() || s.Down() || s.Capturing());
    // Once the pick is over, MouseMove(true) asks for nothing.
    EXPECT_FALSE(s.MouseMove(true).ControlMove);
}

TEST(TitleButtonState, LosingTheCapture) {
    // To another window during a pick: the pick ends with the control there.
    TTitleButtonState s;
    s.ButtonDown(true);
    s.ButtonUp(true);
    TTitleButtonEffects e = s.CaptureChanged(true);
    EXPECT_TRUE(e.ControlClick && e.ReleaseCapture);
    EXPECT_FALSE(s.Latched() || s.Down() || s.Capturing());
    // Otherwise the button only lets go.
    s.ButtonDown(true);
    e = s.CaptureChanged(true);
    EXPECT_FALSE(e.ControlClick);
    EXPECT_TRUE(e.ReleaseCapture && e.Repaint);
    s.ButtonDown(true);
    s.ButtonUp(true);
    // CaptureChanged(false) ends the latched pick without a control click, so the next
    // CaptureChanged finds nothing to release.
    EXPECT_FALSE(s.CaptureChanged(false).ControlClick);
    EXPECT_TRUE(s.CaptureChanged(true).ReleaseCapture == false);  // nothing captured any more
}

// ButtonDown(false) stands for a press off the button while it holds the capture.
TEST(TitleButtonState, PressElsewhereEndsACapture) {
    TTitleButtonState s;
    s.ButtonDown(true);
    const TTitleButtonEffects e = s.ButtonDown(false);
    EXPECT_TRUE(e.ReleaseCapture && e.Repaint);
    EXPECT_FALSE(s.Down() || s.Capturing());
}

}  // namespace
}  // namespace qv
