// What the members of the edit family share on top of their Qt widget (a
// line edit, a combo box, a date-time edit): the focus and required colours
// shown as the widget's base colour, the underlined and flat looks, text
// alignment, and Return and Escape as keys that move the focus. Each member
// derives from its widget and from this class and calls the Family* steps
// from its event handlers.
#pragma once

#include <QString>

#include "controls/edit_colors.h"
#include "controls/edit_types.h"

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QPainter;
class QWidget;

namespace qv {

class TEditFamily {
public:
    virtual ~TEditFamily() = default;
    TEditFamily(const TEditFamily&) = delete;
    TEditFamily& operator=(const TEditFamily&) = delete;

    // The background colour; the parent's colour while ParentColor holds.
    TColor Color() const { return colors_.Color(); }
    void SetColor(TColor Value);
    bool ParentColor() const { return colors_.ParentColor(); }
    void SetParentColor(bool Value);

    TColor FocusedColor() const { return colors_.FocusedColor(); }
    void SetFocusedColor(TColor Value);
    bool Required() const { return colors_.Required(); }
    void SetRequired(bool Value);
    TColor RequiredColor() const { return colors_.RequiredColor(); }
    void SetRequiredColor(TColor Value);

    TKeySets Keys() const { return keys_; }
    void SetKeys(TKeySets Value) { keys_ = Value; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TBevelStyle LineStyle() const { return lineStyle_; }
    virtual void SetLineStyle(TBevelStyle Value);

protected:
    explicit TEditFamily(QWidget& Self);

    // The members with a text edit publish these.
    TEditStyle EditStyle() const { return editStyle_; }
    void SetEditStyle(TEditStyle Value);
    bool FirstCharUpperCase() const { return firstCharUpperCase_; }
    void SetFirstCharUpperCase(bool Value) { firstCharUpperCase_ = Value; }

    // The text the required colour looks at.
    virtual QString FamilyText() const = 0;
    // Aligns the widget's text.
    virtual void ApplyAlignment(Qt::Alignment Value) = 0;
    // Shows or hides the style's frame; the flat styles draw their own.
    virtual void ApplyFrame(bool Framed) = 0;
    // After the style changed and the widget was repainted.
    virtual void EditStyleChanged() {}
    // The widget's own focusNextPrevChild.
    virtual bool MoveFocus(bool Next) = 0;

    // Steps for the widget's event handlers, each after the widget's own
    // handling. A focus that goes to or returns from a menu of the widget's
    // own is no entering or leaving; AutoSelect selects the whole text when
    // the focus arrives by the keyboard or from code.
    void FamilyFocusInEvent(const QFocusEvent& Event, bool AutoSelect);
    void FamilyFocusOutEvent(const QFocusEvent& Event);
    void FamilyChangeEvent(const QEvent& Event);
    void FamilyPaintEvent();
    void FamilyTextChanged();
    // The parent or its colours changed: the parent's colour is taken again.
    void FamilyParentChanged();
    // Selects the whole text (AutoSelect).
    virtual void SelectAllText() {}
    // Keys: Return moves the focus to the next control, Escape to the
    // previous one; true when the key was one of them and was taken.
    bool FamilyNavigationKey(const QKeyEvent& Event);
    // The text a key types, upper-cased when it is the first character of an
    // empty edit and an ASCII letter a to z.
    QString FamilyTypedText(const QString& Typed, bool EditEmpty) const;
    // The underline's two lines or the flat border, over the widget's own
    // painting.
    void FamilyPaint(QPainter& Painter) const;

    // The frame the widget draws now (the style's, the flat border or none):
    // its width on each side.
    int FamilyFrameWidth() const;

private:
    void FamilyFocusIn();
    void FamilyFocusOut();
    void ShowColor();
    TColor ParentBackground() const;
    bool TextEmpty() const { return FamilyText().isEmpty(); }

    QWidget& self_;
    TEditColors colors_;
    TKeySets keys_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TBevelStyle lineStyle_ = TBevelStyle::bsRaised;
    TEditStyle editStyle_ = TEditStyle::esCtl3D;
    bool firstCharUpperCase_ = false;
};

}  // namespace qv
