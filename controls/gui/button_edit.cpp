/*
 * Builds the glyph button as a child of the edit and lays it out at the inside right edge on
 * construction, on resize and on a change of edit style. SetGlyphStyle turns each glyph style into
 * the button's arrow or icon. The button's clicked signal is forwarded to OnButtonClick.
 */
#include "controls/gui/button_edit.h"

#include <QIcon>
#include <QToolButton>

#include <algorithm>

#include "controls/gui/edit_glyphs.h"

namespace qv {

TGXCustomButtonEdit::TGXCustomButtonEdit(QWidget* Parent) : TGXCustomEdit(Parent) {
    button_ = new QToolButton(this);
    button_->setFocusPolicy(Qt::NoFocus);
    // The edit's text pointer would otherwise reach the button too.
    button_->setCursor(Qt::ArrowCursor);
    // The button stays flat until hovered in every style except esCtl3D; EditStyleChanged repeats
    // this rule.
    button_->setAutoRaise(EditStyle() != TEditStyle::esCtl3D);
    connect(button_, &QToolButton::clicked, this, [this] {
        // The handler is copied before it is called, so a handler that reassigns OnButtonClick
        // does not destroy the function that is running.
        const auto handler = OnButtonClick;
        if (handler) handler(button_);
    });
    LayOutButton();
}

TGXCustomButtonEdit::~TGXCustomButtonEdit() = default;

QToolButton* TGXCustomButtonEdit::Button() const { return button_; }

void TGXCustomButtonEdit::SetGlyphStyle(TGlyphStyle Value) {
    glyphStyle_ = Value;
    switch (Value) {
        case TGlyphStyle::gsCustom: return;
        case TGlyphStyle::gsDefault:
            button_->setArrowType(Qt::NoArrow);
            button_->setIcon(QIcon());
            return;
        case TGlyphStyle::gsDropDown:
            button_->setIcon(QIcon());
            button_->setArrowType(Qt::DownArrow);
            return;
        default: break;
    }
    // The glyph is drawn once in the button's current text colour. Setting the icon size to the
    // glyph's size keeps it from being scaled.
    const QPixmap glyph = EditGlyph(Value, button_->palette().color(QPalette::ButtonText));
    button_->setArrowType(Qt::NoArrow);
    button_->setIcon(QIcon(glyph));
    button_->setIconSize(glyph.size());
}

void TGXCustomButtonEdit::resizeEvent(QResizeEvent* Event) {
    TGXCustomEdit::resizeEvent(Event);
    LayOutButton();
}

void TGXCustomButtonEdit::EditStyleChanged() {
    button_->setAutoRaise(EditStyle() != TEditStyle::esCtl3D);
    LayOutButton();
}

void TGXCustomButtonEdit::LayOutButton() {
    const int frame = FamilyFrameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    const int h = inside.height();
    // For an edit 22 high with a frame of 2, the inside is 18 high and the button 17 wide. The
    // right text margin of the same width stops the text at the button.
    const int w = std::max(0, h - 1);
    button_->setGeometry(inside.right() + 1 - w, inside.top(), w, h);
    setTextMargins(0, 0, w, 0);
}

}  // namespace qv
