// The text edit with a small glyph button at its right edge: the button is
// as high as the edit's inside and one pixel narrower, the text ends at its
// left edge, it follows the edit's Enabled and shows the arrow pointer, and
// a click raises OnButtonClick with the button as sender.
#pragma once

#include <QPointer>

#include <functional>

#include "controls/gui/gx_edit.h"

class QToolButton;

namespace qv {

class TGXCustomButtonEdit : public TGXCustomEdit {
    Q_OBJECT

public:
    explicit TGXCustomButtonEdit(QWidget* Parent = nullptr);
    ~TGXCustomButtonEdit() override;

    TGlyphStyle GlyphStyle() const { return glyphStyle_; }
    // gsCustom keeps the picture given to Button(); gsDefault clears it.
    void SetGlyphStyle(TGlyphStyle Value);
    // The button, for a picture of one's own (gsCustom).
    QToolButton* Button() const;

    std::function<void(QObject* Sender)> OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void EditStyleChanged() override;

private:
    void LayOutButton();

    QPointer<QToolButton> button_;
    TGlyphStyle glyphStyle_ = TGlyphStyle::gsDefault;
};

class TGXButtonEdit : public TGXCustomButtonEdit {
    Q_OBJECT

public:
    explicit TGXButtonEdit(QWidget* Parent = nullptr) : TGXCustomButtonEdit(Parent) {}
};

}  // namespace qv
