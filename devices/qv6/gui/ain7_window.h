// The window of one multi-level analogue input (ain7_form.h has its logic):
// the page of the kind, the number format and the linearisation table, and
// the page of the states and transitions. Not modal, no Cancel; the
// program makes it once.
#pragma once

#include <QPointer>
#include <QWidget>

#include "devices/qv6/ain7_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace qv {

class IMessageBox;
class TPictureList;
class VOrvAppInfoGui;

// The pictures of the five kinds, 32 pixels square, drawn in code: the
// image list a device frame hands to its inputs' kind bindings.
const TPictureList& Ain7KindPictures();

class TFormAnaIn7 : public QWidget, public TAnaIn7WindowBase {
    Q_OBJECT

public:
    // `boxes` asks the questions (none: nothing is asked); `appInfo`
    // restores the placement.
    explicit TFormAnaIn7(IMessageBox* boxes = nullptr, VOrvAppInfoGui* appInfo = nullptr, QWidget* parent = nullptr);
    ~TFormAnaIn7() override;

    QTabWidget* PageControl1;
    QWidget* SheetTypPrep;
    QWidget* SheetEvents;
    QComboBox* ComboAinKind;
    QComboBox* AInTemplPts;
    QLineEdit* AInTemplPost;
    QTreeView* VSTLinear = nullptr;
    QTreeView* VSTLevStat;
    QLineEdit* EditStateName1;
    QLineEdit* EditLevel;
    QLineEdit* EditHyst;
    QLineEdit* EditDelayUp1;
    QLineEdit* EditDelayUp2;
    QLineEdit* EditDelayUp3;
    QLineEdit* EditDelayDown1;
    QLineEdit* EditDelayDown2;
    QLineEdit* EditDelayDown3;
    QToolButton* AInActionUp;
    QToolButton* AInActionDown;
    QPushButton* SBtnLevelAdd;
    QPushButton* SBtnLevelRem;
    QPushButton* SBtnLinearAdd;
    QPushButton* SBtnLinearRem;
    QLabel* LabelPrefixSta;
    QLabel* LabelPostfixSta;
    QPushButton* BtnClose;

protected:
    TControlPtr<ITextControl> Text(const std::string& name) override;
    TControlPtr<ITreeControl> Tree(const std::string& name) override;
    TControlPtr<IButtonControl> Button(const std::string& name) override;
    TControlPtr<IComboControl> Combo(const std::string& name) override;
    void ShowWindow() override;
    void HideWindow() override;
    void SetCaption(const std::string& caption) override;
    IMessageBox* Boxes() const override { return boxes_; }
    std::string WindowText(const std::string& key, std::u32string_view builtIn) const override;
    // However it closes: the input is left (and the configuration committed).
    void closeEvent(QCloseEvent* event) override;
    // The captions of the linearisation table's columns follow the language
    // (the form's translation gives the window its title first).
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TranslateColumns();

    IMessageBox* boxes_;
    QPointer<VOrvAppInfoGui> appInfo_;
    bool captioning_ = false;  // the title changes to name the input
};

}  // namespace qv
