/*
 * Implements the owner-drawn check control. Every property is gathered by LayoutInput() into one
 * TCheckLayoutInput, from which the layout functions give the auto size, the window mask, the wrap
 * width and the paint positions. Setters that move things go through Refresh (size, mask,
 * repaint); setters that only change looks just repaint. The caption is wrapped into lines_ only
 * once the window exists and auto size is off; otherwise it is split at its own breaks and
 * rewrapPending_ waits for the show event or for auto size being cleared. Keys and mouse reach the
 * state through ChangeByUser and SetChecked, which also clears the group of a select control.
 */
#include "controls/gui/check_control.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <cmath>

#include "controls/check_field.h"
#include "controls/gui/canvas.h"
#include "controls/gui/draw_ops.h"
#include "controls/gui/image_list.h"
#include "controls/themes.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "core/helpers.h"

namespace qv {

namespace {

// Text widths in the control's font, for the word wrap.
class TFontMeasure : public ITextMeasure {
public:
    explicit TFontMeasure(const QFont& font) : metrics_(font) {}
    // Converts the text to a Qt string and measures it with horizontalAdvance, the same metric
    // that Lines() uses for the drawn extents.
    int TextWidth(std::string_view Text) const override { return metrics_.horizontalAdvance(ToQString(Text)); }

private:
    QFontMetrics metrics_;
};

// Event handlers cannot throw: a layout that overflows is a developer's
// fault in the properties, reported and left unpainted.
template <class F>
void Guarded(const char* where, F&& f) {
    // Only EQvError is caught and turned into a debug alert; any other exception still leaves the
    // handler.
    try {
        f();
    } catch (const EQvError& e) {
        DebugAlert(std::string(where) + ": " + e.what());
    }
}

}  // namespace

TRZCheckControl::TRZCheckControl(QWidget* Parent) : QWidget(Parent) {
    // StrongFocus makes TabStop() true from the start. Mouse tracking delivers moves with no
    // button held, so mouseInside_ follows the pointer over the control.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(80, 20);
    caption_ = "CheckText";
    // SetLines puts the creation caption in as one line without LinesChanged, so linesSet_ stays
    // false and Loaded() can later tell that the form set no lines.
    SetLines({caption_});
}

TRZCheckControl::~TRZCheckControl() = default;

// ---- State ----------------------------------------------------------------

void TRZCheckControl::SetChecked(bool Value) {
    // A repeated value fires no event, repaints nothing and clears no group.
    if (Value == checked_) return;
    checked_ = Value;
    // The siblings are cleared, with their own events, before this control's handlers and signal
    // run, so those handlers already see the group with one checked member.
    if (Value && controlType_ == VOrvCheckControlType::rzcctSelect) UncheckGroup();
    if (OnChangeState) OnChangeState(this, Value);
    emit checkedChanged(Value);
    UpdateRegion();
    update();
}

void TRZCheckControl::UncheckGroup() {
    QWidget* parent = parentWidget();
    // Group 0 stands for no group, so select controls in it never clear one another.
    if (!parent || groupIndex_ == 0) return;
    // Handlers of the cleared controls may add or remove siblings.
    const QObjectList children = parent->children();
    // The copy of guarded pointers keeps the walk sound: a sibling deleted by a handler reads as
    // null, and qobject_cast of null gives null, so it is skipped; siblings added meanwhile are
    // not in the snapshot.
    std::vector<QPointer<QObject>> siblings(children.begin(), children.end());
    for (const QPointer<QObject>& sibling : siblings) {
        auto* control = qobject_cast<TRZCheckControl*>(sibling.data());
        if (!control || control == this) continue;
        // Only select controls of the same group are cleared; a check control sharing the index
        // keeps its state.
        if (control->controlType_ == VOrvCheckControlType::rzcctSelect && control->groupIndex_ == groupIndex_)
            control->SetChecked(false);
    }
}

// Returns whether the state really changed. A select control already checked calls
// SetChecked(true), which returns at once, so the result is false; a read-only control always
// gives false.
bool TRZCheckControl::ChangeByUser() {
    const bool before = checked_;
    switch (controlType_) {
        case VOrvCheckControlType::rzcctCheck: SetChecked(!checked_); break;
        case VOrvCheckControlType::rzcctSelect: SetChecked(true); break;
        case VOrvCheckControlType::rzcctReadOnly: break;
    }
    return checked_ != before;
}

void TRZCheckControl::Click() {
    if (OnClick) OnClick(this);
}

// ---- Text and lines -------------------------------------------------------

QString TRZCheckControl::QtText() const { return ToQString(caption_); }

void TRZCheckControl::SetQtText(const QString& Value) { SetText(FromQString(Value)); }

void TRZCheckControl::SetText(const std::string& Value) {
    // When equal, the stored caption keeps its old form and nothing is wrapped; otherwise the
    // caption is stored as given, trailing breaks included.
    if (CutTrailingLineBreaks(Value) == caption_) return;
    caption_ = Value;
    Rewrap();
}

void TRZCheckControl::Rewrap() {
    if (!WindowExists() || autoSize_) {
        // Until the control is shown, and while it sizes itself, the caption
        // keeps its own line breaks; the wrap is repeated once it can be done.
        rewrapPending_ = true;
        // No LinesChanged here, so linesSet_ is untouched and the caption is not rebuilt from the
        // split lines.
        SetLines(SplitLines(caption_));
        Refresh();
        return;
    }
    rewrapPending_ = false;
    // LinesChanged then rejoins the wrapped lines into the caption and refreshes, so both branches
    // end in Refresh.
    SetLines(WrapTextToWidth(caption_, TFontMeasure(font()), WrapWidth(LayoutInput())));
    LinesChanged();
}

void TRZCheckControl::SetTextLines(const std::vector<std::string>& Lines) {
    SetLines(Lines);
    LinesChanged();
}

void TRZCheckControl::SetLines(std::vector<std::string> Lines) {
    lines_ = std::move(Lines);
    // Marks the cached QStaticText lines stale; Lines() rebuilds them on the next read.
    drawnLinesValid_ = false;
}

const std::vector<TRZCheckControl::TLine>& TRZCheckControl::Lines() const {
    // Built lazily on the first read after a change of lines or font. Each line is measured with
    // the widget font's advance and height, so the layout extents match what Paint draws.
    // PlainText keeps markup characters literal.
    if (drawnLinesValid_) return drawnLines_;
    const QFontMetrics metrics(font());
    drawnLines_.clear();
    for (const std::string& line : lines_) {
        TLine drawn;
        drawn.Text.setText(ToQString(line));
        drawn.Text.setTextFormat(Qt::PlainText);
        drawn.Text.prepare(QTransform(), font());
        drawn.Extent = {metrics.horizontalAdvance(drawn.Text.text()), metrics.height()};
        drawnLines_.push_back(std::move(drawn));
    }
    drawnLinesValid_ = true;
    return drawnLines_;
}

void TRZCheckControl::LinesChanged() {
    linesSet_ = true;
    // Trailing empty lines are dropped before the join, so they never reach the caption.
    DropTrailingEmptyLines(lines_);
    drawnLinesValid_ = false;
    // The caption then holds the breaks the wrap inserted, and wrapping it
    // again gives the same lines.
    SetText(JoinLines(lines_));
    Refresh();
}

void TRZCheckControl::Loaded() {
    // With no lines from the form, SetText("") differs from the creation caption "CheckText", so
    // the caption is emptied and rewrapped to no text.
    if (linesSet_) Rewrap();
    else SetText("");
}

// ---- Properties -----------------------------------------------------------

bool TRZCheckControl::Visible() const {
    // Counts as visible unless hide or setVisible(false) was called explicitly, so a child not yet
    // shown only because its parent is hidden still reads as visible.
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

void TRZCheckControl::SetVisible(bool Value) {
    setVisible(Value);
    update();
}

void TRZCheckControl::SetCheckMarkSize(std::int32_t Value) {
    checkMarkSize_ = Value;
    // The mark size changes the field and with it the room left for the text, so the caption is
    // wrapped again; Rewrap refreshes on each of its paths.
    Rewrap();
}

void TRZCheckControl::SetControlType(VOrvCheckControlType Value) {
    controlType_ = Value;
    // A checked control turned into a select control clears its group at once, without firing its
    // own events, because its state does not change.
    if (checked_ && Value == VOrvCheckControlType::rzcctSelect) UncheckGroup();
    Refresh();
}

void TRZCheckControl::SetTextAngle(std::int32_t Value) {
    // The comparison uses the normalised angle, so a value that normalises to the current angle
    // causes no refresh.
    const std::int32_t angle = NormaliseTextAngle(Value);
    if (angle == textAngle_) return;
    textAngle_ = angle;
    Refresh();
}

void TRZCheckControl::SetGroupIndex(std::uint32_t Value) { Relayout(groupIndex_, Value); }

void TRZCheckControl::SetStyle(VOrvCheckControlStyle Value) { Relayout(style_, Value); }

TImageList* TRZCheckControl::ImageList() const { return imageList_; }

void TRZCheckControl::SetImageList(TImageList* Value) {
    if (imageList_ == Value) return;
    // Removes every connection from the old list to this control, both lambdas below included.
    if (imageList_) imageList_->disconnect(this);
    imageList_ = Value;
    if (Value) {
        // Its images and their size are inputs of the bitmap style's field.
        const auto refresh = [this] { Guarded("TRZCheckControl image list", [this] { Refresh(); }); };
        connect(Value, &TImageList::Changed, this, refresh);
        // On destruction the QPointer member stops referring to the list, and the layout is redone
        // without its images.
        connect(Value, &QObject::destroyed, this, refresh);
    }
    ApplyAutoSize();
    UpdateRegion();
}

void TRZCheckControl::SetTextAlign(VOrvCheckControlTextHAlign Value) { Relayout(textAlign_, Value); }

void TRZCheckControl::SetTextFieldVerticalAlign(VOrvCheckControlTextVAlign Value) { Relayout(fieldVAlign_, Value); }

void TRZCheckControl::SetTextFieldHorizontalAlign(VOrvCheckControlTextHAlign Value) { Relayout(fieldHAlign_, Value); }

void TRZCheckControl::SetCheckFieldColor1(TColor Value) { Repaint(color1_, Value); }

void TRZCheckControl::SetCheckFieldColor2(TColor Value) { Repaint(color2_, Value); }

void TRZCheckControl::SetGapTextToImage(std::uint8_t Value) { Relayout(gap_, Value); }

void TRZCheckControl::SetTransparent(bool Value) { Relayout(transparent_, Value); }

void TRZCheckControl::SetShowFocus(bool Value) { Repaint(showFocus_, Value); }

void TRZCheckControl::SetText3DStyle(VOrvCheckControlText3DStyle Value) { Repaint(text3DStyle_, Value); }

void TRZCheckControl::SetAutoSize(bool Value) {
    autoSize_ = Value;
    // Sizing itself the control only split its caption; now it wraps it.
    if (!Value && rewrapPending_) Rewrap();
    Refresh();
}

void TRZCheckControl::SetColor(TColor Value) { Repaint(color_, Value); }

// ClickFocus keeps focus by mouse but takes the control out of the tab chain; TabStop() reads back
// whether the policy is StrongFocus.
void TRZCheckControl::SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus); }

void TRZCheckControl::Assign(QObject* Source) {
    auto* s = qobject_cast<TRZCheckControl*>(Source);
    if (!s) {
        // Names the source's class in the error text, or "nil" when the source is null.
        const std::string name = Source ? Source->metaObject()->className() : "nil";
        throw EQvError("Cannot assign a " + name + " to a TRZCheckControl");
    }
    // The order matters. Size, auto size and font come before SetText so the wrap uses them.
    // SetTextLines then puts in the source's own lines. Type and group come before SetChecked, so
    // a checked select control clears the group it now belongs to.
    resize(s->width(), s->height());
    SetColor(s->color_);
    SetAutoSize(s->autoSize_);
    setFont(s->font());
    SetText(s->caption_);
    SetTextLines(s->lines_);
    SetControlType(s->controlType_);
    SetGroupIndex(s->groupIndex_);
    SetChecked(s->checked_);
    SetCheckFieldColor1(s->color1_);
    SetCheckFieldColor2(s->color2_);
    SetStyle(s->style_);
    SetTextAlign(s->textAlign_);
    SetTextFieldVerticalAlign(s->fieldVAlign_);
    SetTextFieldHorizontalAlign(s->fieldHAlign_);
    SetImageList(s->imageList_);
    SetGapTextToImage(s->gap_);
    SetTransparent(s->transparent_);
    SetTabStop(s->TabStop());
    SetShowFocus(s->showFocus_);
    SetText3DStyle(s->text3DStyle_);
    SetCheckMarkSize(s->checkMarkSize_);
}

// ---- Layout ---------------------------------------------------------------

TCheckLayoutInput TRZCheckControl::LayoutInput() const {
    TCheckLayoutInput in;
    in.Style = style_;
    in.CheckMarkSize = checkMarkSize_;
    if (imageList_) {
        in.HasImageList = true;
        // ImageSize is filled only when a list is set; without one, HasImageList stays at its
        // default.
        in.ImageSize = {imageList_->Width(), imageList_->Height()};
    }
    in.TextAngle = textAngle_;
    // Reading Lines() here may rebuild the cache of drawn lines.
    for (const TLine& line : Lines()) in.Lines.push_back(line.Extent);
    in.TextAlign = textAlign_;
    in.FieldVAlign = fieldVAlign_;
    in.FieldHAlign = fieldHAlign_;
    in.Gap = gap_;
    in.Width = width();
    in.AutoSize = autoSize_;
    return in;
}

void TRZCheckControl::Refresh() {
    // The size comes first so that the mask and the repaint use the new size.
    ApplyAutoSize();
    UpdateRegion();
    update();
}

void TRZCheckControl::ApplyAutoSize() {
    if (!autoSize_) return;
    const TExtent e = AutoSizeExtent(LayoutInput());
    // Resizes only on a real change. The resize runs resizeEvent, and a changed width calls
    // Rewrap; with auto size on, that only splits the caption and calls Refresh again. The extent
    // is then unchanged, so no further resize follows.
    if (e.Width != width() || e.Height != height()) resize(e.Width, e.Height);
}

void TRZCheckControl::UpdateRegion() {
    // An opaque control uses its whole rectangle, so any earlier mask is dropped.
    if (!transparent_) {
        clearMask();
        return;
    }
    const TCheckLayoutInput in = LayoutInput();
    const TPoint pos = CheckFieldPos(in);
    const TExtent size = CheckFieldSize(in);
    // The mask is the field rectangle, for example 13 by 13 at (0, 3), joined with the possibly
    // turned quadrilateral of the text block; with no lines only the field stays.
    QRegion region(pos.X, pos.Y, size.Width, size.Height);
    if (!lines_.empty()) {
        QPolygon quad;
        for (TPoint p : TextQuadrilateral(in)) quad.append(QPoint(p.X, p.Y));
        region |= QRegion(quad, Qt::OddEvenFill);
    }
    setMask(region);
}

// ---- Input ----------------------------------------------------------------

void TRZCheckControl::SetMouseInside(bool Inside) {
    // Repaints only when the armed or hover state flips.
    if (Inside == mouseInside_) return;
    mouseInside_ = Inside;
    update();
}

void TRZCheckControl::keyPressEvent(QKeyEvent* Event) {
    if (isEnabled() && Event->key() == Qt::Key_Space) {
        // A press only shows the pressed field; the state changes on the release.
        spaceDown_ = true;
        update();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TRZCheckControl::keyReleaseEvent(QKeyEvent* Event) {
    if (Event->key() != Qt::Key_Space || !isEnabled()) {
        QWidget::keyReleaseEvent(Event);
        return;
    }
    // Holding the key repeats press and release; only the real release
    // counts, or one press would toggle many times.
    if (Event->isAutoRepeat()) return;
    spaceDown_ = false;
    // Click fires only when the state changed, so a read-only control or a checked select control
    // just repaints to drop the pressed look.
    if (ChangeByUser()) Click();
    else update();
}

void TRZCheckControl::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    captured_ = true;
    // Focus is taken on the press itself, and mouseInside_ is set so the field shows pressed even
    // before any move.
    setFocus(Qt::MouseFocusReason);
    SetMouseInside(true);
    update();
}

void TRZCheckControl::mouseMoveEvent(QMouseEvent* Event) {
    const QPointF p = Event->position();
    // Both edges count as inside.
    SetMouseInside(p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height());
}

void TRZCheckControl::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    const bool wasCaptured = captured_;
    if (captured_) {
        captured_ = false;
        update();
    }
    // Only an enabled control with the pointer still inside changes state; moving off before the
    // release cancels the change.
    if (isEnabled() && mouseInside_) {
        SetMouseInside(false);
        ChangeByUser();
    } else {
        SetMouseInside(false);
    }
    // A press and release inside is a click; a double click arrives as a
    // second press, so it changes the state twice, as two clicks do.
    if (wasCaptured && rect().contains(Event->position().toPoint())) Click();
}

void TRZCheckControl::leaveEvent(QEvent* Event) {
    QWidget::leaveEvent(Event);
    SetMouseInside(false);
}

void TRZCheckControl::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    update();
}

void TRZCheckControl::focusOutEvent(QFocusEvent* Event) {
    // Clears the pressed look, since the space release will go to the widget that takes the focus.
    spaceDown_ = false;
    QWidget::focusOutEvent(Event);
    update();
}

void TRZCheckControl::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Guarded("TRZCheckControl resize", [&] {
        // Only the width feeds the wrap, so a change of height alone just updates the mask.
        if (Event->size().width() != Event->oldSize().width()) Rewrap();
        UpdateRegion();
    });
}

void TRZCheckControl::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Settled before the first paint: the pending wrap, the size, the region.
    Guarded("TRZCheckControl show", [&] {
        // While auto size is on, the pending wrap is left for later.
        if (rewrapPending_ && !autoSize_) Rewrap();
        Refresh();
    });
}

void TRZCheckControl::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    // A new font makes the cached static text and its extents stale; enabled changes refresh too,
    // because the field state depends on them.
    if (Event->type() == QEvent::FontChange) drawnLinesValid_ = false;
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::EnabledChange)
        Guarded("TRZCheckControl change", [&] { Refresh(); });
}

// ---- Painting -------------------------------------------------------------

TColor TRZCheckControl::FontColor() const {
    // Reads the Active group's WindowText and drops its alpha.
    const QColor c = palette().color(QPalette::Active, QPalette::WindowText);
    return RGBColor(c.red(), c.green(), c.blue());
}

void TRZCheckControl::paintEvent(QPaintEvent*) {
    Guarded("TRZCheckControl paint", [this] { Paint(); });
}

void TRZCheckControl::Paint() {
    QPainter painter(this);
    TCanvas canvas(painter);
    const TCheckLayoutInput in = LayoutInput();
    // With themes a transparent control shows its parent's background.
    if (!(transparent_ && ThemesEnabled())) painter.fillRect(rect(), ToQColor(color_));

    const TColor text = FontColor();
    // The light and dark shades come from the background colour, for the raised and sunken text.
    const TColor light = BlendColors(color_, clWhite, 100, 30), dark = BlendColors(color_, clBlack, 100, 30);
    const TColor faded = BlendColors(text, color_, 100, 50);
    const bool enabled = isEnabled(), winLike = IsWinLikeStyle(style_);
    const TPoint origin = TextOrigin(in);
    const std::vector<TLine>& lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TPoint offset = LineOffset(in, i);
        // The sum is taken in 64 bits, so the addition itself cannot overflow int; LayoutInt
        // converts the result back to int.
        const int x = LayoutInt(std::int64_t{origin.X} + offset.X), y = LayoutInt(std::int64_t{origin.Y} + offset.Y);
        const auto out = [&](int dx, int dy, TColor colour) {
            canvas.SetFont(font(), colour);
            canvas.TextOut(x + dx, y + dy, lines[i].Text, textAngle_);
        };
        // Up draws dark below-right and light above-left, then the text; Down swaps the two
        // shades. A disabled Simple text in a Windows-like style is drawn as a highlight copy one
        // pixel off, with gray text on top.
        switch (text3DStyle_) {
            case VOrvCheckControlText3DStyle::iscct3dsSimple:
                if (enabled) {
                    out(0, 0, text);
                } else if (winLike) {
                    out(1, 1, clHighlightText);
                    out(0, 0, clGrayText);
                } else {
                    out(0, 0, faded);
                }
                break;
            case VOrvCheckControlText3DStyle::iscct3dsUp:
                out(1, 1, dark);
                out(-1, -1, light);
                out(0, 0, enabled ? text : faded);
                break;
            case VOrvCheckControlText3DStyle::iscct3dsDown:
                out(1, 1, light);
                out(-1, -1, dark);
                out(0, 0, dark);
                out(0, 0, enabled ? text : faded);
                break;
        }
    }

    // Focus dots are drawn only for an enabled, focused control whose caption is not empty.
    if (showFocus_ && hasFocus() && enabled && !caption_.empty())
        for (TPoint dot : FocusDots(in)) canvas.SetPixel(dot.X, dot.Y, clBlack);

    TCheckFieldInput field;
    field.Style = style_;
    field.Type = controlType_;
    // The pressed, hover and space flags select the field's look; CheckFieldState combines them
    // with the type and the state.
    field.State = CheckFieldState(controlType_, enabled, checked_, captured_, mouseInside_, spaceDown_);
    field.Color1 = color1_;
    field.Color2 = color2_;
    field.Color = color_;
    field.Pos = CheckFieldPos(in);
    field.Size = CheckFieldSize(in);
    field.CheckMarkSize = checkMarkSize_;
    field.Themes = ThemesEnabled();
    // -1 marks no list at all, distinct from the count 0 of an empty list.
    field.ImageCount = imageList_ ? imageList_->Count() : -1;
    DrawOpsBuffered(painter, CheckFieldOps(field), imageList_);
}

}  // namespace qv
