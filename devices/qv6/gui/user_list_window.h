// The user-selection window: all users on the left (edited as in the device
// frame), the list being edited on the right, ">>" and "<<" between them,
// OK and Storno below. Modal; at most one exists at a time, made by the host
// with the class its binding asks for (the action editors derive from it and
// register their classes with the host).
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <map>
#include <string>

#include "devices/qv6/qv6_windows.h"

class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;

namespace qv {

class TGXEdit;
class TVSTEditor;
class VOrvAppInfoGui;

class TFormQV6UserList : public QDialog, public TQV6UserListWindowBase {
    Q_OBJECT

public:
    // Restores its placement through `appInfo` (none: it keeps its own).
    explicit TFormQV6UserList(VOrvAppInfoGui* appInfo, QWidget* parent = nullptr);
    // Closes (the binding reverts and lets go), stores the placement.
    ~TFormQV6UserList() override;

    // The class name this window answers to; a derived window gives its own.
    virtual std::string ClassName() const { return qv6uw::kWindowClass; }

    TControlPtr<ITextControl> Text(const std::string& name) override;
    TControlPtr<ITreeControl> Tree(const std::string& name) override;
    TControlPtr<IButtonControl> Button(const std::string& name) override;
    bool IsWindowClass(const std::string& className) const override { return className == ClassName(); }
    void FocusAvailable() override;
    void SetCaption(const std::string& caption) override;
    void ShowModal() override;

    // The column captions in the current language (they are not components
    // the translation reaches).
    void TranslateColumns();

    QLabel* LabelMain;
    QLabel* LabelAvailable;
    QTreeView* VSTAvailable;
    QLabel* LabelSelected;
    QTreeView* VSTSelected;
    QPushButton* BtnSelect;
    QPushButton* BtnUnselect;
    QPushButton* BtnAdd;
    QPushButton* BtnEdit;
    QToolButton* BBtnMoveGlobalUp;
    QToolButton* BBtnMoveGlobalDown;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    // Part of the window's design; the table edits through an editor of its
    // own.
    TGXEdit* GXEdit1;
    TVSTEditor* VSTEditor1;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<VOrvAppInfoGui> appInfo_;
};

// The host of the single window: it makes the window of the class asked
// for, replaces one of another class and forgets a window destroyed by other
// means. It owns the window.
class TQV6UserListWindows : public IQV6UserListWindows {
public:
    using TMaker = std::function<TFormQV6UserList*(VOrvAppInfoGui* appInfo, QWidget* parent)>;

    // The plain window is known from the start; `parent` (the main window)
    // keeps modal windows above it.
    explicit TQV6UserListWindows(VOrvAppInfoGui* appInfo = nullptr, QWidget* parent = nullptr);
    ~TQV6UserListWindows() override;
    TQV6UserListWindows(const TQV6UserListWindows&) = delete;
    TQV6UserListWindows& operator=(const TQV6UserListWindows&) = delete;

    // A window class the bindings may ask for.
    void Register(const std::string& className, TMaker maker);

    IQV6UserListWindow* Obtain(const std::string& className) override;
    IQV6UserListWindow* Current() const override { return window_.data(); }
    bool IsVisible() const override { return window_ && window_->isVisible(); }
    TFormQV6UserList* Window() const { return window_.data(); }

private:
    VOrvAppInfoGui* appInfo_;
    QPointer<QWidget> parent_;
    std::map<std::string, TMaker> makers_;
    QPointer<TFormQV6UserList> window_;
};

}  // namespace qv
