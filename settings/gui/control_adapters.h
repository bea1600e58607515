// The controls of the device frames as the bindings see them
// (settings/controls.h): one adapter per bound widget, owned by its binding,
// holding the widget through a QPointer (the widget belongs to its window).
// Signals, focus exits and keys reach the binding through an event filter
// and connections that the adapter cuts again exactly; a widget is marked as
// bound to one adapter at a time.
//
// The custom controls are reached only through Qt properties: "checked"
// with its notify signal, "text", "toolTip" and "imageIndex".
#pragma once

#include <QList>
#include <QPixmap>

#include <functional>
#include <string>

#include "settings/controls.h"

class QAbstractButton;
class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace qv {

// A QLineEdit or one of its subclasses.
TControlPtr<ITextControl> EditOf(QLineEdit* edit);
// A plain-text label (its caption).
TControlPtr<ITextControl> LabelOf(QLabel* label);
// A memo: its lines joined by CR LF; the maximum length counts them so.
TControlPtr<ITextControl> MemoOf(QPlainTextEdit* memo);
// Any control with a Boolean property "checked"; its notify signal is the
// click.
TControlPtr<ICheckControl> CheckOf(QWidget* control);
// A check box that shows the grayed state but is never clicked into it:
// grayed and unchecked go to checked, checked to unchecked.
TControlPtr<ICheckControl> GroupCheckOf(QCheckBox* checkBox);
TControlPtr<IComboControl> ComboOf(QComboBox* combo);
TControlPtr<ISliderControl> SliderOf(QAbstractSlider* slider);
// Named pictures of the buttons (Windows-1250 names); a null pixmap for a
// name the set lacks.
using TGlyphSet = std::function<QPixmap(const std::string& name)>;
// A row button (a QToolButton as a rule): checkable, down while checked;
// its glyphs come from `glyphs`.
TControlPtr<IButtonControl> ButtonOf(QAbstractButton* button, TGlyphSet glyphs = {});
// A control with an integer property "imageIndex".
TControlPtr<IImageControl> ImageOf(QWidget* control);
// A widget the binding draws (through its paint events).
TControlPtr<IPaintControl> PaintBoxOf(QWidget* paintBox);
// Any widget, for what every control has (enabled, visible, hint).
TControlPtr<IBoundControl> ControlOf(QWidget* control);

// The pictures of an owner-drawn combo box, all of one size.
class TPictureList : public IPictureList {
public:
    TPictureList(int width, int height) : width_(width), height_(height) {}
    void Add(const QPixmap& picture) { pictures_.append(picture); }
    const QPixmap& Picture(int index) const { return pictures_.at(index); }

    int Count() const override { return static_cast<int>(pictures_.size()); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_;
    int height_;
    QList<QPixmap> pictures_;
};

// Where an owner-drawn item puts its picture and its text: the picture at
// (left + 2, top + v), the text at (left + picture width + 5, top + v + 1),
// v centring the picture in the item.
struct TComboItemLayout {
    int PictureX, PictureY, TextX, TextY;
};
TComboItemLayout ComboItemLayout(int left, int top, int itemHeight, int pictureWidth, int pictureHeight);

}  // namespace qv
