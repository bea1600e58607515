// The combo box of the edit family: an editable combo box with the family's
// colours, looks and navigation keys. Return never reaches it while its list
// is closed; with the list open the list takes it as usual.
#pragma once

#include <QComboBox>

#include <functional>

#include "controls/gui/edit_family.h"

namespace qv {

class TGXCustomComboEdit : public QComboBox, public TEditFamily {
    Q_OBJECT

public:
    explicit TGXCustomComboEdit(QWidget* Parent = nullptr);
    ~TGXCustomComboEdit() override;

    using TEditFamily::EditStyle;
    using TEditFamily::FirstCharUpperCase;
    using TEditFamily::SetEditStyle;
    using TEditFamily::SetFirstCharUpperCase;

    // The whole text is selected when the focus arrives by the keyboard or
    // from code.
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool Value) { autoSelect_ = Value; }

    // The user typed or picked an item.
    std::function<void(TGXCustomComboEdit* Sender)> OnChange;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

    QString FamilyText() const override { return currentText(); }
    void ApplyAlignment(Qt::Alignment Value) override;
    void ApplyFrame(bool Framed) override { setFrame(Framed); }
    bool MoveFocus(bool Next) override { return focusNextPrevChild(Next); }
    void SelectAllText() override;

private:
    void Change();

    bool autoSelect_ = true;
};

class TGXComboEdit : public TGXCustomComboEdit {
    Q_OBJECT

public:
    explicit TGXComboEdit(QWidget* Parent = nullptr) : TGXCustomComboEdit(Parent) {}
};

}  // namespace qv
