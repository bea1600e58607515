// The owner-drawn check box, radio, lamp and small button of the device
// frames: a check field beside one or more lines of text, which may be
// turned, and one Boolean state. ControlType decides how the user changes
// it: a check type toggles it, a select type sets it and clears the other
// select controls of its group (its siblings with the same GroupIndex), a
// read-only type ignores the user.
//
// A QWidget of its own rather than a QAbstractButton: its text, its toggling
// and its groups follow rules of their own. Settings bindings reach it
// through the property "checked", whose notify signal fires on every change
// of Checked (they take it as the click), and translation through "text".
// Form code builds the control, sets its properties and calls Loaded().
#pragma once

#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/check_control_api.h"
#include "controls/check_control_layout.h"
#include "controls/check_control_types.h"
#include "core/color.h"

namespace qv {

class TImageList;

class TRZCheckControl : public QWidget, public ICheckControl {
    Q_OBJECT
    Q_PROPERTY(bool checked READ Checked WRITE SetChecked NOTIFY checkedChanged)
    Q_PROPERTY(QString text READ QtText WRITE SetQtText)

public:
    explicit TRZCheckControl(QWidget* Parent = nullptr);
    ~TRZCheckControl() override;

    bool Checked() const override { return checked_; }
    void SetChecked(bool Value) override;
    // Trailing CR LF pairs are left out of the comparison with the current
    // caption; a changed caption is wrapped into TextLines anew.
    std::string Text() const override { return caption_; }
    void SetText(const std::string& Value) override;
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool Value) override { setEnabled(Value); }
    bool Visible() const override;
    void SetVisible(bool Value) override;

    QString QtText() const;
    void SetQtText(const QString& Value);

    std::int32_t CheckMarkSize() const { return checkMarkSize_; }
    void SetCheckMarkSize(std::int32_t Value);
    VOrvCheckControlType ControlType() const { return controlType_; }
    void SetControlType(VOrvCheckControlType Value);
    // Tenths of a degree, counter-clockwise, kept in -1799 .. 1800.
    std::int32_t TextAngle() const { return textAngle_; }
    void SetTextAngle(std::int32_t Value);
    const std::vector<std::string>& TextLines() const { return lines_; }
    // A copy of Lines; no lines clear the caption too.
    void SetTextLines(const std::vector<std::string>& Lines);
    std::uint32_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(std::uint32_t Value);
    VOrvCheckControlStyle Style() const { return style_; }
    void SetStyle(VOrvCheckControlStyle Value);
    // Not owned; a list destroyed before the control leaves it without one.
    TImageList* ImageList() const;
    void SetImageList(TImageList* Value);
    VOrvCheckControlTextHAlign TextAlign() const { return textAlign_; }
    void SetTextAlign(VOrvCheckControlTextHAlign Value);
    VOrvCheckControlTextVAlign TextFieldVerticalAlign() const { return fieldVAlign_; }
    void SetTextFieldVerticalAlign(VOrvCheckControlTextVAlign Value);
    VOrvCheckControlTextHAlign TextFieldHorizontalAlign() const { return fieldHAlign_; }
    void SetTextFieldHorizontalAlign(VOrvCheckControlTextHAlign Value);
    TColor CheckFieldColor1() const { return color1_; }  // the mark
    void SetCheckFieldColor1(TColor Value);
    TColor CheckFieldColor2() const { return color2_; }  // the field
    void SetCheckFieldColor2(TColor Value);
    std::uint8_t GapTextToImage() const { return gap_; }
    void SetGapTextToImage(std::uint8_t Value);
    // The window is only the field and the text block, and with themes the
    // parent's background shows behind them.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool Value);
    VOrvCheckControlText3DStyle Text3DStyle() const { return text3DStyle_; }
    void SetText3DStyle(VOrvCheckControlText3DStyle Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
    void SetTabStop(bool Value);

    // Clears the select controls of the group; nothing without a parent or
    // in group 0.
    void UncheckGroup();
    // Takes the other control's looks, text, type, group and state (with its
    // event and group effect), not its angle or event. Throws EQvError for
    // any other source.
    void Assign(QObject* Source);
    // The form has set the properties: the lines are wrapped, or a control
    // given no lines loses its creation caption.
    void Loaded();

    // The layout inputs as they are now.
    TCheckLayoutInput LayoutInput() const;

    // A completed click, and a change of state by the space key.
    std::function<void(TRZCheckControl* Sender)> OnClick;

signals:
    void checkedChanged(bool Checked);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool WindowExists() const { return testAttribute(Qt::WA_WState_Created); }
    // A property that moves the field or the text, and one that only
    // changes their looks.
    template <class T>
    void Relayout(T& Field, T Value) {
        Field = Value;
        Refresh();
    }
    template <class T>
    void Repaint(T& Field, T Value) {
        Field = Value;
        update();
    }
    void Refresh();
    void UpdateRegion();
    void ApplyAutoSize();
    void Rewrap();
    void LinesChanged();
    void SetMouseInside(bool Inside);
    bool ChangeByUser();
    void Click();
    void Paint();
    TColor FontColor() const;
    // The text lines as drawn: laid out once, and measured, for the font.
    struct TLine {
        QStaticText Text;
        TExtent Extent;
    };
    const std::vector<TLine>& Lines() const;
    void SetLines(std::vector<std::string> Lines);

    bool checked_ = false;
    std::string caption_;
    std::vector<std::string> lines_;
    std::int32_t checkMarkSize_ = 13;
    VOrvCheckControlType controlType_ = VOrvCheckControlType::rzcctCheck;
    std::int32_t textAngle_ = 0;
    std::uint32_t groupIndex_ = 0;
    VOrvCheckControlStyle style_ = VOrvCheckControlStyle::rzccsStyleWin;
    QPointer<TImageList> imageList_;
    VOrvCheckControlTextHAlign textAlign_ = VOrvCheckControlTextHAlign::rzccthaLeft;
    VOrvCheckControlTextVAlign fieldVAlign_ = VOrvCheckControlTextVAlign::rzcctvaTop;
    VOrvCheckControlTextHAlign fieldHAlign_ = VOrvCheckControlTextHAlign::rzccthaLeft;
    TColor color1_ = clBlack;
    TColor color2_ = clWhite;
    std::uint8_t gap_ = 5;
    bool transparent_ = true;
    bool showFocus_ = true;
    VOrvCheckControlText3DStyle text3DStyle_ = VOrvCheckControlText3DStyle::iscct3dsSimple;
    bool autoSize_ = true;
    TColor color_ = clWindow;

    bool mouseInside_ = false;  // armed by a press, follows the pointer
    bool captured_ = false;     // the left button went down on the control
    bool spaceDown_ = false;
    bool linesSet_ = false;     // TextLines changed since creation
    bool rewrapPending_ = false;  // the last wrap only split the caption at its breaks
    mutable std::vector<TLine> drawnLines_;
    mutable bool drawnLinesValid_ = false;
};

}  // namespace qv
