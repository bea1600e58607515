// The numeric edit: a text edit that holds a number within MinValue ..
// MaxValue, shown with Precision decimals and an optional unit, stepped by
// its up and down buttons and the arrow keys, shown as a coloured strip along
// its bottom that can be dragged, and set coarsely with a track bar that pops
// up while the mouse button is held on the drop button. A text that does not
// read as a number within the limits goes back to the last valid value as
// soon as it is typed. Paste and cut work only with EditorEnabled and not
// ReadOnly, from the keyboard, the context menu and the mouse alike.
//
// The rules without windows are in controls/num_edit_model.h.
#pragma once

#include <QPoint>

#include <string>

#include "controls/gui/gx_edit.h"
#include "controls/num_edit_model.h"

class QToolButton;

namespace qv {

class TNumEditStrip;
class TNumEditPopup;
class TNumEditTrackBar;

class TGXCustomNumEdit : public TGXCustomEdit {
    Q_OBJECT

public:
    explicit TGXCustomNumEdit(QWidget* Parent = nullptr);
    ~TGXCustomNumEdit() override;

    // The value as displayed; an invalid text is reverted first.
    double Value();
    // Stores the value within the limits and shows it; OnChange when the
    // requested value differs from the one before.
    void SetValue(double X);

    double MinValue() const { return model_.MinValue(); }
    void SetMinValue(double Value);
    double MaxValue() const { return model_.MaxValue(); }
    void SetMaxValue(double Value);
    // -1 .. 6; -1 shows four significant digits.
    int Precision() const { return model_.Precision(); }
    void SetPrecision(int Value);
    // Windows-1250.
    const std::string& ValueUnit() const { return model_.ValueUnit(); }
    void SetValueUnit(const std::string& Value);
    double Increment() const { return model_.Increment; }
    void SetIncrement(double Value) { model_.Increment = Value; }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool Value);

    // The strip's range; 0 .. 0 shows MinValue .. MaxValue.
    double GaugeMinValue() const { return gaugeMin_; }
    void SetGaugeMinValue(double Value);
    double GaugeMaxValue() const { return gaugeMax_; }
    void SetGaugeMaxValue(double Value);
    // A centre inside the range: the bar grows from it to either side.
    double GaugeAroundCenter() const { return gaugeCenter_; }
    void SetGaugeAroundCenter(double Value);
    // Dragging sets multiples of it when it is positive.
    double IncrementGauge() const { return incrementGauge_; }
    void SetIncrementGauge(double Value) { incrementGauge_ = Value; }
    TColor GaugeBeginColor() const { return gaugeBegin_; }
    void SetGaugeBeginColor(TColor Value);
    TColor GaugeEndColor() const { return gaugeEnd_; }
    void SetGaugeEndColor(TColor Value);
    int GaugeHeight() const { return gaugeHeight_; }
    void SetGaugeHeight(int Value);

    // 50 .. 300 pixels.
    int TrackBarWidth() const { return trackBarWidth_; }
    void SetTrackBarWidth(int Value) { trackBarWidth_ = ClampTrackBarWidth(Value); }
    Qt::Orientation TrackBarOrientation() const { return orientation_; }
    void SetTrackBarOrientation(Qt::Orientation Value);
    bool TrackBarEnabled() const { return trackBarEnabled_; }
    void SetTrackBarEnabled(bool Value);
    // While the pop-up track bar is shown.
    bool DroppedDown() const { return droppedDown_; }

    // The smallest height that shows a line of text above the strip.
    int MinimumEditHeight() const;

    // The inner parts, for the window code and tests.
    QToolButton* UpButton() const;
    QToolButton* DownButton() const;
    QToolButton* DropButton() const;
    QWidget* GaugeStrip() const;
    QWidget* Popup() const;
    QWidget* TrackBar() const;

protected:
    void Change() override;
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void EditStyleChanged() override { LayOut(); }

private:
    friend class TNumEditStrip;
    friend class TNumEditPopup;

    bool PasteAllowed() const { return editorEnabled_ && !isReadOnly(); }
    void LayOut();
    // Runs a model operation on the text as the user left it and shows the
    // text; Run also brings the strip and the track bar up to date.
    template <class F>
    auto Apply(F&& Operation);
    template <class F>
    auto Run(F&& Operation);
    void ValueShown();
    // A strip setting: stored and the strip repainted.
    template <class T>
    void RepaintStrip(T& Field, T Value);
    void RaiseChange() { TGXCustomEdit::Change(); }
    void Step(bool Up);

    void StripMove(int X);
    void StripPress(int X);
    void StripRelease(int X);

    void DropPressed(QPoint Global);
    void ShowTrackPosition();
    void PopupShown();
    void PopupMove(QPoint Global);
    void PopupRelease();
    void FinishDrop();

    TNumEditModel model_;
    double gaugeMin_ = 0, gaugeMax_ = 0, gaugeCenter_ = 0, incrementGauge_ = 0;
    TColor gaugeBegin_ = clHighlight, gaugeEnd_ = clHighlight;
    int gaugeHeight_ = 3;
    int trackBarWidth_ = 125;
    Qt::Orientation orientation_ = Qt::Horizontal;
    bool trackBarEnabled_ = true;
    bool editorEnabled_ = false;
    bool droppedDown_ = false;
    bool stripCaptured_ = false;
    QPoint pressPoint_;  // where the drop button was pressed, on the screen

    // Parts owned by the edit as their Qt parent.
    QWidget* panel_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* drop_ = nullptr;
    TNumEditStrip* strip_ = nullptr;
    TNumEditPopup* popup_ = nullptr;
    TNumEditTrackBar* track_ = nullptr;
};

class TGXNumEdit : public TGXCustomNumEdit {
    Q_OBJECT

public:
    explicit TGXNumEdit(QWidget* Parent = nullptr) : TGXCustomNumEdit(Parent) {}
};

}  // namespace qv
