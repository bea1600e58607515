/*
 * Hands out title-button hit-test codes and runs the button's press, click and pick state, each
 * step reporting its effects to the caller.
 */
#include "controls/title_button_state.h"

#include <atomic>

#include "core/error.h"

namespace qv {

namespace {
// fetch_add gives each caller a distinct code even across threads.
std::atomic<std::uint32_t> g_nextHitCode{200};
}  // namespace

std::uint16_t NextTitleButtonHitCode() {
    const std::uint32_t code = g_nextHitCode.fetch_add(1);
    // The counter keeps counting past 0xFFFF, so calls after the limit also throw instead of
    // reusing codes.
    if (code > 0xFFFF) throw EQvError("No hit-test code left for another VOrvTitleButton");
    return static_cast<std::uint16_t>(code);
}

void TTitleButtonState::SetDown(bool Value, TTitleButtonEffects& Effects) {
    // Effects.Repaint is raised only on a real change, so repeated hit tests cause no redraws.
    if (Value == down_) return;
    down_ = Value;
    Effects.Repaint = true;
}

void TTitleButtonState::ReleaseInto(TTitleButtonEffects& Effects) {
    latched_ = false;
    SetDown(false, Effects);
}

TTitleButtonEffects TTitleButtonState::HitTest(bool Inside) {
    TTitleButtonEffects e;
    if (Inside) {
        if (capturing_) SetDown(true, e);
        hovering_ = true;
    } else {
        if (!latched_) ReleaseInto(e);
        hovering_ = false;
    }
    return e;
}

TTitleButtonEffects TTitleButtonState::ButtonDown(bool OnButton) {
    TTitleButtonEffects e;
    if (OnButton) {
        SetDown(true, e);
        if (!capturing_) {
            capturing_ = true;
            e.Capture = true;
        }
        return e;
    }
    if (!latched_) ReleaseInto(e);
    if (capturing_) {
        capturing_ = false;
        e.ReleaseCapture = true;
    }
    return e;
}

TTitleButtonEffects TTitleButtonState::ButtonUp(bool KeepPressed) {
    TTitleButtonEffects e;
    if (!capturing_) return e;
    // A latched button is on its second release, anywhere on screen.
    if (latched_) {
        // The end of a control pick.
        capturing_ = false;
        e.ReleaseCapture = true;
        if (down_) {
            ReleaseInto(e);
            e.ControlClick = true;
        }
    } else if (KeepPressed) {
        latched_ = true;
        e.Click = down_;
    } else {
        capturing_ = false;
        e.ReleaseCapture = true;
        if (down_) {
            ReleaseInto(e);
            e.Click = true;
        }
    }
    return e;
}

TTitleButtonEffects TTitleButtonState::MouseMove(bool Listened) {
    TTitleButtonEffects e;
    e.ControlMove = down_ && Listened;
    return e;
}

TTitleButtonEffects TTitleButtonState::CaptureChanged(bool OtherTookIt) {
    TTitleButtonEffects e;
    if (!capturing_) return e;
    capturing_ = false;
    e.ReleaseCapture = true;
    // This reads down_ before ReleaseInto clears it; in the other order ControlClick would always
    // be false.
    e.ControlClick = latched_ && OtherTookIt && down_;
    ReleaseInto(e);
    return e;
}

TTitleButtonEffects TTitleButtonState::Release() {
    TTitleButtonEffects e;
    ReleaseInto(e);
    return e;
}

}  // namespace qv
