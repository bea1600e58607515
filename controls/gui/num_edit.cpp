/*
 * Implements the numeric edit as a line edit plus child parts: a panel of up, down and drop
 * buttons on the right, a gauge strip along the bottom, and a pop-up window holding a track bar.
 * Each value change goes through TNumEditModel via Apply or Run. These load the model with the
 * current text and caret, run one operation and write the text back only if it changed; Run then
 * repaints the strip and moves the track bar. Operations the model reports as true raise OnChange
 * through RaiseChange. A press on the drop button shows the pop-up, which follows the held mouse
 * and closes on release, and hiding it ends the drop.
 */
#include "controls/gui/num_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "controls/gui/canvas.h"
#include "controls/gui/edit_glyphs.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"

namespace qv {

namespace {

// LayOut adds 3 pixels of padding to the sum of these two widths to get the panel's width.
constexpr int kUpDownWidth = 11;
constexpr int kDropWidth = 11;
// The pop-up's thickness across the track bar, and the border around it.
constexpr int kPopupThickness = 35;
constexpr int kPopupBorder = 4;

// The line edit's own menu names its actions by their texts only, which it
// translates in its own context: the same lookup finds them.
bool IsPasteOrCut(const QAction& Action) {
    // startsWith lets a label still match when any text, such as a shortcut, follows the
    // translated word.
    const QString text = Action.text();
    return text.startsWith(QCoreApplication::translate("QLineEdit", "&Paste")) ||
           text.startsWith(QCoreApplication::translate("QLineEdit", "Cu&t"));
}

QToolButton* SmallButton(QWidget* Parent) {
    auto* button = new QToolButton(Parent);
    // The buttons never take the focus, so a click leaves it in the text; Step and DropPressed set
    // the focus themselves.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

}  // namespace

// The coloured strip along the edit's bottom; a press or drag on it sets
// the value.
class TNumEditStrip : public QWidget {
public:
    explicit TNumEditStrip(TGXCustomNumEdit& Edit) : QWidget(&Edit), edit_(Edit) {
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The value the text stands for: painting never reverts the text.
        TGaugeStripInput in;
        in.Width = width();
        in.Height = height();
        in.Value = edit_.model_.ShownValue();
        in.GaugeMinValue = edit_.gaugeMin_;
        in.GaugeMaxValue = edit_.gaugeMax_;
        in.MinValue = edit_.MinValue();
        in.MaxValue = edit_.MaxValue();
        in.GaugeAroundCenter = edit_.gaugeCenter_;
        in.GaugeBeginColor = edit_.gaugeBegin_;
        in.GaugeEndColor = edit_.gaugeEnd_;
        // GaugeStripBar works out the bar's extent, colour and centre line from the gauge range,
        // the limits and the centre; the strip only paints what it answers.
        const TGaugeStripBar bar = GaugeStripBar(in);

        QPainter painter(this);
        TCanvas canvas(painter);
        canvas.SetPen(edit_.Color());
        canvas.SetBrush(edit_.Color());
        // Painted in layers: the edit's colour first, then the bar and the centre line, then a
        // button-face frame over everything, so the frame stays on top.
        canvas.Rectangle(0, 0, width(), height());
        if (bar.Drawn) {
            canvas.SetPen(bar.Color);
            canvas.SetBrush(bar.Color);
            canvas.Rectangle(bar.Left, 0, bar.Right, bar.Bottom);
        }
        if (bar.CenterLine) {
            canvas.SetPen(clWindowFrame);
            canvas.MoveTo(bar.CenterX, 0);
            canvas.LineTo(bar.CenterX, bar.Bottom);
        }
        canvas.SetPen(clBtnFace);
        canvas.SetBrush(clNone);
        canvas.Rectangle(0, 0, width(), height());
    }
    void mousePressEvent(QMouseEvent* Event) override {
        // Coordinates are the strip's own, matching the strip_->width() that StripMove measures
        // against.
        if (Event->button() == Qt::LeftButton) edit_.StripPress(Event->position().toPoint().x());
    }
    void mouseMoveEvent(QMouseEvent* Event) override {
        if (Event->buttons() & Qt::LeftButton) edit_.StripMove(Event->position().toPoint().x());
    }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (Event->button() == Qt::LeftButton) edit_.StripRelease(Event->position().toPoint().x());
    }

private:
    TGXCustomNumEdit& edit_;
};

// The track bar of the pop-up: the mouse belongs to the pop-up, which
// places the value by where the thumb would be.
class TNumEditTrackBar : public QSlider {
public:
    explicit TNumEditTrackBar(QWidget* Parent) : QSlider(Qt::Horizontal, Parent) {
        // A 0..1000 range gives fine thumb steps whatever the value range is; TrackBarPosition
        // maps a value onto it.
        setRange(0, 1000);
        setTickInterval(50);
        setTickPosition(QSlider::TicksAbove);
        setFocusPolicy(Qt::NoFocus);
        // Transparent to the mouse, so each move and release reaches the pop-up beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The thumb's rectangle at a position, in the track bar's coordinates.
    QRect ThumbAt(int Position) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Only a copy of the style option moves, so the thumb's place at any position can be asked
        // without moving the slider.
        option.sliderPosition = option.sliderValue = Position;
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

// A pop-up window: the only kind every platform lets a program place, and
// one that holds the mouse while it is shown, so the drag that began on the
// drop button reaches it.
class TNumEditPopup : public QWidget {
public:
    explicit TNumEditPopup(TGXCustomNumEdit& Edit) : QWidget(&Edit, Qt::Popup), edit_(Edit) {
        setAutoFillBackground(true);
    }

protected:
    // Hiding for any reason, including a click outside that closes the pop-up, ends the drop.
    void showEvent(QShowEvent*) override { edit_.PopupShown(); }
    void hideEvent(QHideEvent*) override { edit_.FinishDrop(); }
    void mouseMoveEvent(QMouseEvent* Event) override { edit_.PopupMove(Event->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (Event->button() == Qt::LeftButton) edit_.PopupRelease();
    }

private:
    TGXCustomNumEdit& edit_;
};

// ---- Construction and layout ------------------------------------------------

TGXCustomNumEdit::TGXCustomNumEdit(QWidget* Parent) : TGXCustomEdit(Parent) {
    panel_ = new QWidget(this);
    panel_->setAutoFillBackground(true);
    QPalette face = panel_->palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    // The panel covers the right end of the text in the button-face colour.
    panel_->setPalette(face);

    up_ = SmallButton(panel_);
    up_->setArrowType(Qt::UpArrow);
    // Auto-repeat keeps raising clicked while the button is held, and each click is one Step.
    up_->setAutoRepeat(true);
    connect(up_, &QToolButton::clicked, this, [this] { Step(true); });
    down_ = SmallButton(panel_);
    down_->setArrowType(Qt::DownArrow);
    down_->setAutoRepeat(true);
    connect(down_, &QToolButton::clicked, this, [this] { Step(false); });
    drop_ = SmallButton(panel_);
    // The drop button's left press is taken in eventFilter, so the button's own press handling
    // never runs for it.
    drop_->installEventFilter(this);

    strip_ = new TNumEditStrip(*this);
    popup_ = new TNumEditPopup(*this);
    // A child of the pop-up, so it is deleted with it.
    track_ = new TNumEditTrackBar(popup_);

    // Sets the drop glyph and the track bar's orientation, and therefore needs drop_ and track_ to
    // exist already.
    SetTrackBarOrientation(Qt::Horizontal);
    setMinimumHeight(MinimumEditHeight());
    LayOut();
    setText(ToQString(model_.Text));
}

TGXCustomNumEdit::~TGXCustomNumEdit() {
    // The children go after this part of the edit: nothing of theirs may
    // call back into it.
    droppedDown_ = false;
    drop_->removeEventFilter(this);
    // Deleted here, while the edit is still whole, rather than later with the other children.
    delete popup_;
    popup_ = nullptr;
}

QToolButton* TGXCustomNumEdit::UpButton() const { return up_; }
QToolButton* TGXCustomNumEdit::DownButton() const { return down_; }
QToolButton* TGXCustomNumEdit::DropButton() const { return drop_; }
QWidget* TGXCustomNumEdit::GaugeStrip() const { return strip_; }
QWidget* TGXCustomNumEdit::Popup() const { return popup_; }
QWidget* TGXCustomNumEdit::TrackBar() const { return track_; }

int TGXCustomNumEdit::MinimumEditHeight() const {
    const int own = QFontMetrics(font()).height();
    const int screen = QFontMetrics(QApplication::font()).height();
    // With a font 13 pixels high, a screen font 16 high and the default 3-pixel gauge: 13 + 13/4
    // (3) + 4 + 3 + 3 = 26.
    return own + std::min(screen, own) / 4 + 4 + gaugeHeight_ + 3;
}

void TGXCustomNumEdit::LayOut() {
    const int frame = FamilyFrameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    const int dropWidth = trackBarEnabled_ ? kDropWidth : 0;
    const int panelWidth = kUpDownWidth + dropWidth + 3;
    const int panelHeight = std::max(0, inside.height() - gaugeHeight_);
    // With a 101-pixel width and a frame of 2, the inside runs from 2 to 98. The panel starts at
    // 99 - 25 = 74 and is 25 wide; without the track bar it starts at 85 and is 14 wide.
    panel_->setGeometry(inside.right() + 1 - kUpDownWidth - dropWidth - 3, inside.top(), panelWidth, panelHeight);
    const int buttonHeight = std::max(0, panelHeight - 2);
    // An odd button height splits unevenly: 15 gives the up button 7 pixels and the down button 8.
    up_->setGeometry(1, 1, kUpDownWidth, buttonHeight / 2);
    down_->setGeometry(1, 1 + buttonHeight / 2, kUpDownWidth, buttonHeight - buttonHeight / 2);
    // x 13 is 1 plus the 11-pixel up/down column plus a 1-pixel gap.
    drop_->setGeometry(13, 1, kDropWidth, buttonHeight);
    drop_->setVisible(trackBarEnabled_);
    // Starts gaugeHeight_ above the inner bottom and is 2 pixels taller than the gauge, so it
    // reaches one pixel into the frame.
    strip_->setGeometry(inside.left(), inside.bottom() - gaugeHeight_, inside.width(), gaugeHeight_ + 2);
    // The text ends at the buttons and stands above the strip.
    setTextMargins(0, 0, panelWidth, gaugeHeight_ + 1);
}

void TGXCustomNumEdit::resizeEvent(QResizeEvent* Event) {
    TGXCustomEdit::resizeEvent(Event);
    LayOut();
}

void TGXCustomNumEdit::changeEvent(QEvent* Event) {
    TGXCustomEdit::changeEvent(Event);
    // A new font changes the text height, so the minimum height is worked out again.
    if (Event->type() == QEvent::FontChange) setMinimumHeight(MinimumEditHeight());
}

// ---- Value ------------------------------------------------------------------

template <class F>
auto TGXCustomNumEdit::Apply(F&& Operation) {
    // Reloaded on each call, since the user may have typed since the last operation.
    model_.Text = FromQString(text());
    model_.Caret = cursorPosition();
    const std::string before = model_.Text;
    auto result = Operation();
    // Writing back only on a change keeps the user's caret and selection when the operation leaves
    // the text alone; setText would move the caret to the end.
    if (model_.Text != before) {
        setText(ToQString(model_.Text));
        setCursorPosition(model_.Caret);
    }
    return result;
}

template <class F>
auto TGXCustomNumEdit::Run(F&& Operation) {
    auto result = Apply(std::forward<F>(Operation));
    ValueShown();
    return result;
}

void TGXCustomNumEdit::ValueShown() {
    // popup_ is null once the destructor has deleted the pop-up, and the track bar only needs
    // moving while it is shown.
    if (strip_) strip_->update();
    if (popup_ && popup_->isVisible()) ShowTrackPosition();
}

double TGXCustomNumEdit::Value() {
    // Reading may rewrite the text, since an invalid one is reverted, so this getter is not const.
    return Run([this] { return model_.Value(); });
}

void TGXCustomNumEdit::SetValue(double X) {
    // OnChange is raised only when the model's operation answers true.
    if (Run([&] { return model_.SetValue(X); })) RaiseChange();
}

void TGXCustomNumEdit::SetMinValue(double Value) {
    if (Run([&] { return model_.SetMinValue(Value); })) RaiseChange();
}

void TGXCustomNumEdit::SetMaxValue(double Value) {
    if (Run([&] { return model_.SetMaxValue(Value); })) RaiseChange();
}

void TGXCustomNumEdit::SetPrecision(int Value) {
    // Precision and unit change only how the text looks, so no OnChange is raised.
    Run([&] {
        model_.SetPrecision(Value);
        return true;
    });
}

void TGXCustomNumEdit::SetValueUnit(const std::string& Value) {
    Run([&] {
        model_.SetValueUnit(Value);
        return true;
    });
}

void TGXCustomNumEdit::Change() {
    // An invalid text goes back here, as it is typed, never while painting.
    Run([this] {
        model_.Typed();
        return true;
    });
    // Always raised, even when Typed reverted the text, because textEdited has already reported a
    // user edit.
    RaiseChange();
}

// ---- Strip ------------------------------------------------------------------

template <class T>
void TGXCustomNumEdit::RepaintStrip(T& Field, T Value) {
    // No equality check: every call stores the value and repaints.
    Field = Value;
    strip_->update();
}

void TGXCustomNumEdit::SetGaugeMinValue(double Value) { RepaintStrip(gaugeMin_, Value); }
void TGXCustomNumEdit::SetGaugeMaxValue(double Value) { RepaintStrip(gaugeMax_, Value); }
void TGXCustomNumEdit::SetGaugeAroundCenter(double Value) { RepaintStrip(gaugeCenter_, Value); }
void TGXCustomNumEdit::SetGaugeBeginColor(TColor Value) { RepaintStrip(gaugeBegin_, Value); }
void TGXCustomNumEdit::SetGaugeEndColor(TColor Value) { RepaintStrip(gaugeEnd_, Value); }

void TGXCustomNumEdit::SetGaugeHeight(int Value) {
    if (Value == gaugeHeight_) return;
    // Compared before clamping. Going from 3 to 5 raises the minimum height by 2 and moves the
    // strip and the text margins.
    gaugeHeight_ = std::max(0, Value);
    setMinimumHeight(MinimumEditHeight());
    LayOut();
}

void TGXCustomNumEdit::StripMove(int X) {
    // A move with no press in progress, or on a strip of zero height, sets nothing.
    if (!stripCaptured_ || gaugeHeight_ == 0) return;
    const TGaugeRange range = GaugeStripRange(gaugeMin_, gaugeMax_, MinValue(), MaxValue());
    // GaugeStripValue may answer nothing, and then the value is left as it is.
    if (const std::optional<double> v = GaugeStripValue(X, strip_->width(), range, incrementGauge_)) SetValue(*v);
}

void TGXCustomNumEdit::StripPress(int X) {
    // Captured before StripMove, which ignores moves otherwise.
    stripCaptured_ = true;
    StripMove(X);
    setFocus(Qt::MouseFocusReason);
    // The dragged value is not shown selected while it changes.
    deselect();
}

void TGXCustomNumEdit::StripRelease(int X) {
    StripMove(X);
    // The release position counts as the last move; only then does the capture end.
    stripCaptured_ = false;
    if (AutoSelect()) selectAll();
}

// ---- Keys, buttons, paste and leaving ---------------------------------------

void TGXCustomNumEdit::Step(bool Up) {
    // The focus is set first, so a button click leaves the caret in the edit just as a key press
    // would.
    setFocus(Qt::OtherFocusReason);
    if (Run([&] { return model_.Step(Up); })) RaiseChange();
    if (AutoSelect()) selectAll();
}

void TGXCustomNumEdit::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        Step(Key == Qt::Key_Up);
        // Setting Key to 0 takes the arrow keys: neither OnKeyDown nor the line edit's caret
        // movement sees them.
        Key = 0;
        return;
    }
    TGXCustomEdit::KeyDown(Key, Shift);
}

void TGXCustomNumEdit::keyPressEvent(QKeyEvent* Event) {
    if ((Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut)) && !PasteAllowed()) {
        // Accepted, so the blocked paste or cut goes no further.
        Event->accept();
        return;
    }
    TGXCustomEdit::keyPressEvent(Event);
}

void TGXCustomNumEdit::contextMenuEvent(QContextMenuEvent* Event) {
    QMenu* menu = createStandardContextMenu();
    // createStandardContextMenu builds a new menu on each call, and popup returns at once, so the
    // menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!PasteAllowed()) {
        for (QAction* action : menu->actions())
            if (IsPasteOrCut(*action)) action->setEnabled(false);
    }
    menu->popup(Event->globalPos());
}

void TGXCustomNumEdit::mouseReleaseEvent(QMouseEvent* Event) {
    // The middle button pastes the selection.
    if (Event->button() == Qt::MiddleButton && !PasteAllowed()) {
        Event->accept();
        return;
    }
    TGXCustomEdit::mouseReleaseEvent(Event);
}

void TGXCustomNumEdit::SetEditorEnabled(bool Value) {
    editorEnabled_ = Value;
    // A drop is a paste too.
    setAcceptDrops(Value);
}

void TGXCustomNumEdit::focusOutEvent(QFocusEvent* Event) {
    // Losing the focus to a pop-up, such as the track bar's own window, leaves the text alone. Any
    // other loss lets the model settle the text, and OnChange follows when it answers true.
    if (Event->reason() != Qt::PopupFocusReason && Run([this] { return model_.Leave(); })) RaiseChange();
    TGXCustomEdit::focusOutEvent(Event);
}

// ---- Pop-up track bar -------------------------------------------------------

void TGXCustomNumEdit::SetTrackBarOrientation(Qt::Orientation Value) {
    orientation_ = Value;
    track_->setOrientation(Value);
    const QColor ink = drop_->palette().color(QPalette::ButtonText);
    // The glyph is drawn in the button's text colour; a vertical track bar gets the left-pointing
    // glyph.
    drop_->setIcon(QIcon(Value == Qt::Vertical ? DropLeftGlyph(ink) : DropDownGlyph(ink)));
    drop_->setIconSize(Value == Qt::Vertical ? QSize(9, 9) : QSize(9, 8));
}

void TGXCustomNumEdit::SetTrackBarEnabled(bool Value) {
    if (Value == trackBarEnabled_) return;
    trackBarEnabled_ = Value;
    LayOut();
    update();
}

bool TGXCustomNumEdit::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == drop_ && Event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        // Other buttons reach the drop button unchanged.
        if (mouse->button() != Qt::LeftButton) return false;
        DropPressed(mouse->globalPosition().toPoint());
        // Taken, so the button never starts its own press; the pop-up takes over the mouse
        // instead.
        return true;
    }
    return TGXCustomEdit::eventFilter(Watched, Event);
}

void TGXCustomNumEdit::DropPressed(QPoint Global) {
    pressPoint_ = Global;
    // A vertical pop-up hangs from the button's top-right corner and a horizontal one from its
    // top-left, both just below the button; PopupShown then slides it along its axis.
    const QPoint corner = orientation_ == Qt::Vertical ? drop_->rect().topRight() : drop_->rect().topLeft();
    popup_->move(drop_->mapToGlobal(corner) + QPoint(0, drop_->height()));
    droppedDown_ = true;
    // Sizes the pop-up and sets the thumb before show, so that PopupShown measures the thumb at
    // the current value.
    ShowTrackPosition();
    setFocus(Qt::OtherFocusReason);
    deselect();
    popup_->show();
}

void TGXCustomNumEdit::ShowTrackPosition() {
    // Apply rather than Run: Run calls ValueShown, which calls back here while the pop-up is
    // visible.
    const double value = Apply([this] { return model_.CurrentValue(); });
    strip_->update();
    track_->setValue(TrackBarPosition(value, MinValue(), MaxValue()));
    // Thickness across and trackBarWidth_ along, so a vertical pop-up is 35 by 125 with the
    // defaults.
    const QSize size = orientation_ == Qt::Vertical ? QSize(kPopupThickness, trackBarWidth_)
                                                    : QSize(trackBarWidth_, kPopupThickness);
    popup_->resize(size);
    // The track bar fills the pop-up less a 4-pixel border on each side: 117 by 27 in a horizontal
    // 125-by-35 pop-up.
    track_->setGeometry(kPopupBorder, kPopupBorder, size.width() - 2 * kPopupBorder,
                        size.height() - 2 * kPopupBorder);
}

void TGXCustomNumEdit::PopupShown() {
    // The thumb's centre under the point where the button was pressed.
    const QPoint thumb = track_->mapTo(popup_, track_->ThumbAt(track_->value()).center());
    // Only the position along the bar changes, so the pop-up keeps its place beside the button in
    // the other direction.
    if (orientation_ == Qt::Vertical) popup_->move(popup_->x(), pressPoint_.y() - thumb.y());
    else popup_->move(pressPoint_.x() - thumb.x(), popup_->y());
    // The drop button stays drawn pressed while the pop-up holds the mouse.
    drop_->setDown(true);
}

void TGXCustomNumEdit::PopupMove(QPoint Global) {
    if (!popup_->isVisible()) return;
    // The thumb's centre follows the pointer between its two ends.
    const QPoint low = track_->mapToGlobal(track_->ThumbAt(track_->minimum()).center());
    const QPoint high = track_->mapToGlobal(track_->ThumbAt(track_->maximum()).center());
    const bool vertical = orientation_ == Qt::Vertical;
    // A vertical bar grows upward, hence low minus high. With horizontal ends at x 108 and 208 the
    // length is 100, and a pointer at x 158 is 50 along, half way.
    const int length = vertical ? low.y() - high.y() : high.x() - low.x();
    const int along = vertical ? low.y() - Global.y() : Global.x() - low.x();
    if (const std::optional<double> v = TrackBarValue(along, length, MinValue(), MaxValue(), incrementGauge_))
        SetValue(*v);
}

// Hiding runs hideEvent, which finishes the drop.
void TGXCustomNumEdit::PopupRelease() { popup_->hide(); }

void TGXCustomNumEdit::FinishDrop() {
    // Returns at once for a hide with no drop in progress, such as one during destruction.
    if (!droppedDown_) return;
    droppedDown_ = false;
    drop_->setDown(false);
    // Clears the hover and pressed looks the button kept while the pop-up
    // held the mouse.
    drop_->setEnabled(false);
    drop_->setEnabled(true);
    // Selects the whole text, as after a button step, when AutoSelect is on.
    if (AutoSelect()) selectAll();
}

}  // namespace qv
