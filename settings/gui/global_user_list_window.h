// The global user list window. No operation of the program shows it (the
// global users are edited in the tree on the device frame); it exists once,
// has an owner like the other list windows, and most of its controls do
// nothing.
#pragma once

#include <QWidget>

#include "settings/gui/list_window_parts.h"
#include "settings/list_windows.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qv {

class TFormGlobalUserList : public QWidget, public IGlobalUserListWindow, public TListButtons {
public:
    explicit TFormGlobalUserList(TListWindows* windows = nullptr, QWidget* parent = nullptr);
    ~TFormGlobalUserList() override;

    void SetOwner(TListOwnerNotify notify) override;

    QTreeWidget* VST;
    QLineEdit* EditPhone;
    QLineEdit* EditName;
    QLineEdit* EditPrefix;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TListWindows* Windows;
    TListOwnerNotify Owner;
};

}  // namespace qv
