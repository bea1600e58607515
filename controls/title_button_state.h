// The caption-bar button without a window: its hit-test code and the states
// of a press, a click and a control pick (KeepPressed): the button stays
// pressed with the mouse captured, moves report the control under the
// pointer, and the next button release anywhere (or losing the capture to
// another window) ends the pick with the control there.
#pragma once

#include <cstdint>

namespace qv {

enum class TitleBtnKind : std::uint8_t {
    titleBtnKindClose,
    titleBtnKindMaximize,
    titleBtnKindMinimize,
    titleBtnKindRestore,
    titleBtnKindHelp,
    titleBtnKindTrayMinimize,
    titleBtnKindCustom,
};

// The first code of the run is 200; each button takes the next. Throws
// EQvError once the 16-bit codes are used up.
std::uint16_t NextTitleButtonHitCode();

// What a step asks of the window layer.
struct TTitleButtonEffects {
    bool Capture = false;         // take the mouse; the application shows no hints
    bool ReleaseCapture = false;  // give it back; hints as before
    bool Click = false;           // OnClick
    bool ControlClick = false;    // OnControlClick with the control under the point
    bool ControlMove = false;     // OnControlMove with the control under the point
    bool Repaint = false;         // Down changed
};

class TTitleButtonState {
public:
    bool Down() const { return down_; }          // drawn pressed
    bool Latched() const { return latched_; }    // held pressed for a pick
    bool Capturing() const { return capturing_; }
    bool Hovering() const { return hovering_; }

    // Where the pointer is: over the button or elsewhere. Over it while the
    // mouse is captured it is pressed again; elsewhere it lets go unless
    // latched.
    TTitleButtonEffects HitTest(bool Inside);
    // The left button went down on the button or elsewhere.
    TTitleButtonEffects ButtonDown(bool OnButton);
    // The left button went up while the mouse is captured.
    TTitleButtonEffects ButtonUp(bool KeepPressed);
    // The pointer moved; reported while pressed when someone listens.
    TTitleButtonEffects MouseMove(bool Listened);
    // The capture ended; OtherTookIt when another window took it.
    TTitleButtonEffects CaptureChanged(bool OtherTookIt);
    // Lets go (KeepPressed changed, the window went away).
    TTitleButtonEffects Release();

private:
    void SetDown(bool Value, TTitleButtonEffects& Effects);
    void ReleaseInto(TTitleButtonEffects& Effects);

    bool down_ = false, latched_ = false, capturing_ = false, hovering_ = false;
};

}  // namespace qv
