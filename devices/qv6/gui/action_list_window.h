// The action list window: the list's actions, one row each, with the
// buttons that add, remove, move and edit them, the check box that switches
// the list on or off, OK and Storno. Not modal; the program makes it once,
// and a list's binding (action_list_form.h) takes it.
//
// The two modal choosers of one row each: the kind of a new action (SMS or
// DTMF call) and the macro the SMS editor inserts.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "devices/qv6/qv6_windows.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace qv {

class VOrvAppInfoGui;

class TFormActionList : public QWidget, public TActionListWindowBase {
    Q_OBJECT

public:
    // Restores its placement through `appInfo` (none: it keeps its own).
    explicit TFormActionList(VOrvAppInfoGui* appInfo = nullptr, QWidget* parent = nullptr);
    // Lets the list it shows go; stores the placement.
    ~TFormActionList() override;

    TControlPtr<ITextControl> Text(const std::string& name) override;
    TControlPtr<ICheckControl> Check(const std::string& name) override;
    TControlPtr<ITreeControl> Tree(const std::string& name) override;
    TControlPtr<IButtonControl> Button(const std::string& name) override;
    void SetTitle(const std::string& title) override;
    void Show() override;
    void Hide() override;

    QLabel* LabelMain;
    QCheckBox* CheckEnabled;
    QTreeView* VSTActions;
    QPushButton* BtnAdd;
    QPushButton* BtnRem;
    QToolButton* BBtnMoveUp;
    QToolButton* BBtnMoveDown;
    QPushButton* BBtnDetails;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

protected:
    // However it closes: the configuration is committed and the list let go.
    void closeEvent(QCloseEvent* event) override;
    // Escape is Storno.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<VOrvAppInfoGui> appInfo_;
    bool placed_ = false;  // shown once in this run
};

// A modal choice among fixed rows: OK is enabled while a row is focused, a
// double click chooses.
class TFormChooser : public QDialog, public IChooser {
    Q_OBJECT

public:
    // The rows as (key of section "EEPROM", Czech default) pairs.
    struct TRow {
        std::string Key;
        std::u32string Default;
    };
    TFormChooser(const char* name, const char* caption, std::vector<TRow> rows, QWidget* parent = nullptr);

    // The focused row's index, or -1 when cancelled (or no row focused).
    int Execute() override;

    QTreeWidget* VirtualStringTree1;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The rows' texts in the current language.
    void FillRows();
    void FocusChanged();

    std::vector<TRow> rows_;
};

// SMS or DTMF call.
class TFormChooseActionKind : public TFormChooser {
    Q_OBJECT

public:
    explicit TFormChooseActionKind(QWidget* parent = nullptr);
};

// The six macros of the SMS editor.
class TFormChooseMacro : public TFormChooser {
    Q_OBJECT

public:
    explicit TFormChooseMacro(QWidget* parent = nullptr);
};

}  // namespace qv
