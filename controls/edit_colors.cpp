/*
 * Each handler updates color_ from the stored saved, focused, required and parent colours. Most
 * changes go through SetColor, which also ends parent-following. FocusEntered records the colour
 * to return to, and FocusLeft and TextChanged go back to it, or to the parent's colour under the
 * underline.
 */
#include "controls/edit_colors.h"

namespace qv {

void TEditColors::SetColor(TColor Value) {
    color_ = Value;
    parentColor_ = false;
}

void TEditColors::SetParentColor(bool Value) {
    parentColor_ = Value;
    if (Value) color_ = parentValue_;
}

void TEditColors::SetParentColorValue(TColor Value) {
    parentValue_ = Value;
    if (parentColor_) color_ = Value;
}

void TEditColors::SetFocusedColor(TColor Value, bool HasFocus) {
    focused_ = Value;
    if (HasFocus) SetColor(Value);
}

void TEditColors::SetRequired(bool Value, bool TextEmpty) {
    if (Value == required_) return;
    required_ = Value;
    if (Value) {
        // Switching on shows the warning colour only while the text is empty. Switching off
        // returns to the parent's colour, or to the saved one unless the colour is clWindow.
        if (TextEmpty && color_ != requiredColor_) SetColor(requiredColor_);
    } else if (parentColor_) {
        color_ = parentValue_;
    } else if (color_ != clWindow) {
        SetColor(saved_);
    }
}

void TEditColors::SetRequiredColor(TColor Value, bool TextEmpty) {
    requiredColor_ = Value;
    if (required_ && TextEmpty) SetColor(Value);
}

void TEditColors::SetUnderline(bool Value) {
    underline_ = Value;
    if (Value) {
        SetParentColor(true);
    } else {
        SetColor(saved_);
    }
}

void TEditColors::FocusEntered() {
    // A required colour is not worth returning to.
    if (color_ != requiredColor_) saved_ = color_;
    if (color_ != focused_) SetColor(focused_);
}

void TEditColors::FocusLeft(bool TextEmpty) {
    // An empty required field keeps the warning colour on leaving, and saved_ stays for a later
    // return.
    if (required_ && TextEmpty) {
        if (color_ != requiredColor_) SetColor(requiredColor_);
        return;
    }
    RestoreSaved();
}

void TEditColors::TextChanged(bool TextEmpty) {
    if (!required_) return;
    if (!TextEmpty) RestoreSaved();
    else if (color_ != requiredColor_) SetColor(requiredColor_);
}

void TEditColors::RestoreSaved() {
    SetColor(saved_);
    if (underline_) SetParentColor(true);
}

}  // namespace qv
