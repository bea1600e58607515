// The caption-bar button. The window manager draws the caption bar (an X11
// frame, a Wayland compositor's or Qt's own decorations), and an
// application cannot put buttons into it; so this is a tool button that the
// form places itself, showing the style's caption-button icon of its Kind
// (for TrayMinimize a bar of its own at the bottom right, for Custom its
// Glyph). BtnPosition, Gap and PaintOffscreen are kept for the forms that
// set them; they place and paint nothing.
//
// A click fires OnClick. With KeepPressed a click latches the button with
// the mouse grabbed: every move fires OnControlMove with the widget under
// the pointer, and the next release anywhere fires OnControlClick with the
// widget there and lets go; the form losing activation ends the pick the
// same way. While the mouse is grabbed the application shows no tool tips.
// Its property "toolTip" is Hint.
#pragma once

#include <QImage>
#include <QPointer>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/title_button_state.h"

namespace qv {

class VOrvTitleButton : public QToolButton {
    Q_OBJECT

public:
    // Owner's chain of parents must lead to a form; otherwise throws
    // EQvError "VOrvTitleButton must be placed on a TCustomForm descendant".
    explicit VOrvTitleButton(QWidget* Owner);
    ~VOrvTitleButton() override;

    std::uint16_t HitTestCode() const { return hitCode_; }
    QWidget* Form() const { return form_; }

    std::int32_t BtnPosition() const { return btnPosition_; }
    void SetBtnPosition(std::int32_t Value);
    std::int32_t Gap() const { return gap_; }
    void SetGap(std::int32_t Value);
    const QImage& Glyph() const { return glyph_; }
    void SetGlyph(const QImage& Value);
    std::string Hint() const;
    void SetHint(const std::string& Value);
    bool KeepPressed() const { return keepPressed_; }
    // Lets go of the button.
    void SetKeepPressed(bool Value);
    TitleBtnKind Kind() const { return kind_; }
    void SetKind(TitleBtnKind Value);
    bool PaintOffscreen() const { return paintOffscreen_; }
    void SetPaintOffscreen(bool Value) { paintOffscreen_ = Value; }

    const TTitleButtonState& State() const { return state_; }

    std::function<void(VOrvTitleButton* Sender)> OnClick;
    // The widget under the point (none over the button itself), the point in
    // global coordinates.
    std::function<void(VOrvTitleButton* Sender, QWidget* Control, QPoint Point)> OnControlClick;
    std::function<void(VOrvTitleButton* Sender, QWidget* Control, QPoint Point)> OnControlMove;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Apply(const TTitleButtonEffects& Effects, QPoint Global);
    QWidget* ControlAt(QPoint Global) const;
    void UpdateIcon();
    void StopCapture();

    QPointer<QWidget> form_;
    std::uint16_t hitCode_;
    std::int32_t btnPosition_ = 0, gap_ = 0;
    QImage glyph_;
    bool keepPressed_ = false;
    TitleBtnKind kind_ = TitleBtnKind::titleBtnKindTrayMinimize;
    bool paintOffscreen_ = true;
    TTitleButtonState state_;
    // Swallows tool tips application-wide while the mouse is grabbed.
    std::unique_ptr<QObject> hintBlocker_;
};

}  // namespace qv
