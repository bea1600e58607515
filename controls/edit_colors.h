// The background colour rules the edit family shares: a colour while focused,
// a warning colour while a required field is empty, and the underlined look
// that takes the parent's colour. The widget tells the rules what happened
// and shows Color() afterwards.
#pragma once

#include "core/color.h"

namespace qv {

class TEditColors {
public:
    // Underline: the edit takes its parent's colour whenever it returns to
    // its own (the underlined style); the date-time edit never does.
    explicit TEditColors(TColor Color = clWindow) : color_(Color), saved_(Color) {}

    TColor Color() const { return color_; }
    // Set by the program: the edit no longer follows its parent.
    void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    // The parent's colour now; followed while ParentColor holds.
    void SetParentColorValue(TColor Value);
    // The colour the edit returns to when the focus leaves.
    TColor SavedColor() const { return saved_; }

    TColor FocusedColor() const { return focused_; }
    void SetFocusedColor(TColor Value, bool HasFocus);
    bool Required() const { return required_; }
    void SetRequired(bool Value, bool TextEmpty);
    TColor RequiredColor() const { return requiredColor_; }
    void SetRequiredColor(TColor Value, bool TextEmpty);

    // The underlined style takes the parent's colour; the framed ones return
    // to the saved colour.
    void SetUnderline(bool Value);
    bool Underline() const { return underline_; }

    void FocusEntered();
    void FocusLeft(bool TextEmpty);
    void TextChanged(bool TextEmpty);

private:
    // Back to the saved colour, or to the parent's under the underline.
    void RestoreSaved();

    TColor color_;
    TColor saved_;
    TColor parentValue_ = clBtnFace;
    TColor focused_ = clWindow;
    TColor requiredColor_ = RGBColor(255, 255, 0);  // yellow
    bool parentColor_ = false;
    bool required_ = false;
    bool underline_ = false;
};

}  // namespace qv
