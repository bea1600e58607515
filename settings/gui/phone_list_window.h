// The windows that edit a channel's phone numbers: the phone-list window
// (one number per entry) and the phone prefix list window (number, name and
// prefix). Each exists once; the list's editor binding moves it from list to
// list. Non-modal tool windows that stay over the window they are opened
// from, with the keyboard in their list; Escape closes them. The list
// follows every keystroke in the number edit; copy and paste exchange lines
// of TAB-separated fields ended by CR LF. The window is as wide as its
// caption needs on a window manager's bar.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "settings/gui/list_window_parts.h"
#include "settings/list_windows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class TFormPhoneList : public QWidget, public IPhoneListWindow, public TListButtons {
public:
    // `windows` (when given) holds the single instance: the window clears
    // its own entry there when it goes.
    explicit TFormPhoneList(TListWindows* windows = nullptr, QWidget* parent = nullptr);
    ~TFormPhoneList() override;

    VPhoneXList* GetModel() const override { return Model; }
    void SetModel(VPhoneXList* list, VPXL2TListView* binding) override;
    void FillList(const std::vector<std::vector<std::string>>& rows) override;
    void UpdateCaption() override;
    void SetOwner(TListOwnerNotify notify) override;
    void ShowWindow() override;

    // The item the number edit writes to, or -1.
    int EditPosition() const { return EditPos; }
    // The rows of the list view as shown: number, name, prefix.
    std::vector<std::vector<std::string>> Rows() const;

    void PrepareEditItem();
    void BtnAddClick();
    void BtnRemClick();
    void BtnRemAllClick();
    void MoveUp();
    void MoveDown();
    void BtnCopyClick();
    void BtnPasteClick();

    // The phone characters the number edit takes.
    static bool IsPhoneChar(char32_t c);

protected:
    // Made by the prefix window: three visible columns and the two edits.
    TFormPhoneList(TListWindows* windows, bool withPrefixes, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // What the variants store differently.
    virtual bool StoreNumber(int index, const std::string& text);
    virtual void StoreRow(int index, const std::vector<std::string>& row);
    virtual void DeleteEntry(int index);
    virtual void NewItemFields(QTreeWidgetItem* item);
    virtual void SelectionShown(QTreeWidgetItem* single);
    virtual void PastedFields(int index, const std::string& name, const std::string& prefix);
    virtual bool ListKeysActive() const { return true; }

    QTreeWidgetItem* AddItem(const std::vector<std::string>& row);
    void SetItemText(int index, int column, const std::string& text);
    void SelectOnly(int index);
    int SelectedCount() const;

    TListWindows* Windows;
    bool WithPrefixes;
    VPhoneXList* Model = nullptr;
    int EditPos = -1;
    TListOwnerNotify Owner;
    // While set, the edits' change handlers do nothing (the window itself
    // empties or fills them).
    bool Quiet = false;

public:
    QTreeWidget* ListView1;
    QLabel* LabelPhone;
    QLineEdit* EditPhone;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelPrefix = nullptr;
    QLineEdit* EditPrefix = nullptr;

private:
    void Build();
    void EditPhoneChanged();
    // Tells the user of the numbers the list did not take (once for the same
    // ones); whether there were any.
    bool TellRefused(const std::vector<std::string>& numbers);
    bool EditPhoneKey(QKeyEvent* event);
    bool ListKeyPress(QKeyEvent* event);
    bool ListKeyUp(QKeyEvent* event);
    void ListSelect();
    void Move(bool up);
    void TypeIntoPhone(const QString& text);

    // The numbers the user was last told were not taken.
    std::string Told;
};

class TFormPhonePrefixList : public TFormPhoneList {
public:
    explicit TFormPhonePrefixList(TListWindows* windows = nullptr, QWidget* parent = nullptr);
    ~TFormPhonePrefixList() override;

    void SetModel(VPhoneXList* list, VPXL2TListView* binding) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool StoreNumber(int index, const std::string& text) override;
    void StoreRow(int index, const std::vector<std::string>& row) override;
    void DeleteEntry(int index) override;
    void NewItemFields(QTreeWidgetItem* item) override;
    void SelectionShown(QTreeWidgetItem* single) override;
    void PastedFields(int index, const std::string& name, const std::string& prefix) override;
    bool ListKeysActive() const override;

private:
    void EditPrefixChanged();
    void EditNameChanged();
};

}  // namespace qv
