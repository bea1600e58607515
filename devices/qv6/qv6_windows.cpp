/*
 * Implements the parts of the user-selection and action-list windows that do not depend on Qt. It
 * holds the binding each window shows, passes open and close notifications to callbacks, and runs
 * the steps of accepting and closing. It also holds the SMS macro table and the caret arithmetic
 * after a macro is inserted.
 */
#include "devices/qv6/qv6_windows.h"

#include "devices/qv6/action_list_form.h"
#include "devices/qv6/user_list_form.h"

namespace qv {

// For the first four entries, a SelStart of 4 and length 1 select the channel digit: in "[DIN1
// NAME]" that is the "1".
const std::array<TQV6Macro, 6> QV6Macros = {{
    {"LinName", U"Jméno log. vstupu", "[DIN1 NAME]", 4, 1},
    {"LinValue", U"Stav log. vstupu", "[DIN1 VALUE]", 4, 1},
    {"LoutName", U"Jméno log. výstupu", "[DOUT1 NAME]", 5, 1},
    {"LoutValue", U"Stav log. výstupu", "[DOUT1 VALUE]", 5, 1},
    {"Signal", U"Kvalita signálu", "[SIGNAL]", -1, 0},
    {"Station", U"Jméno stanice", "[STATION]", -1, 0},
}};

TMacroSelection MacroSelection(int caret, const TQV6Macro& macro) {
    // Caret 10 with "[SIGNAL]" (8 characters) gives {18, 0}, an empty selection after the text.
    if (macro.SelStart < 0) return {caret + static_cast<int>(macro.Text.size()), 0};
    // Caret 10 with "[DIN1 NAME]" gives {14, 1}, which selects the digit "1".
    return {caret + macro.SelStart, macro.SelLength};
}

// --- action list window -----------------------------------------------------

void TActionListWindowBase::Attach(VActionList* list, VActionList2Form* binding) {
    if (list == list_ && binding == binding_) return;
    VActionList2Form* former = binding_;
    list_ = list;
    binding_ = binding;
    // It forgets the window and commits its list.
    if (former && former != binding) former->SetShown(false);
}

void TActionListWindowBase::SetButtonCallback(TActionListButtonCallback callback) {
    // callback_ is cleared before the former callback hears false, so a call made from inside that
    // callback finds no callback set.
    TActionListButtonCallback former = std::move(callback_);
    callback_ = nullptr;
    if (former) former(false);
    callback_ = std::move(callback);
    if (callback_) {
        // A local copy is called, so the callback stays alive even if it replaces callback_ while
        // it runs.
        const TActionListButtonCallback told = callback_;
        told(true);
    }
}

// The commit is requested while the binding is still attached, before the buttons come up and the
// list is detached.
void TActionListWindowBase::FormClose() {
    if (binding_) binding_->RequestCommit();
    SetButtonCallback(nullptr);
    Attach(nullptr, nullptr);
}

void TActionListWindowBase::CancelClick() {
    if (binding_) binding_->RequestRevert();
}

void TActionListWindowBase::FormDestroy() {
    SetButtonCallback(nullptr);
    Attach(nullptr, nullptr);
}

void TQV6UserListWindowBase::SetBinding(int tag, VQV6UserList2Form* binding) {
    if (tag == tag_ && binding == binding_) return;
    VQV6UserList2Form* former = binding_;
    tag_ = tag;
    binding_ = binding;
    // Each answers by telling the window again, which then changes nothing.
    if (former) former->Attach(false);
    if (binding) binding->Attach(true);
}

void TQV6UserListWindowBase::SetCloseNotify(TQV6CloseNotify notify) {
    TQV6CloseNotify former = std::move(notify_);
    notify_ = nullptr;
    if (former) former(false);
    notify_ = std::move(notify);
    if (notify_) {
        const TQV6CloseNotify told = notify_;
        told(true);
    }
}

// Nothing happens when no binding is set, for example after the window was closed.
void TQV6UserListWindowBase::AcceptBinding() {
    if (binding_) binding_->Accept();
}

void TQV6UserListWindowBase::WindowClosed() {
    // The revert is requested while the binding is still attached, and only after that do the
    // notification and the detach happen.
    if (binding_) binding_->RequestRevert();
    SetCloseNotify(nullptr);
    if (binding_) binding_->Attach(false);
    SetBinding(0, nullptr);
}

}  // namespace qv
