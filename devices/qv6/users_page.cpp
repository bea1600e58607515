/*
 * Builds the users page's table and its two subset views from the global user list. Given
 * controls, it binds them to the frame's trees and buttons by name.
 */
#include "devices/qv6/users_page.h"

#include "devices/qv6/qv6_windows.h"
#include "devices/qv6/user_list_form.h"
#include "devices/qv6/user_subsets.h"

namespace qv {

TQV6UsersPage MakeQV6UsersPage(VMostGlobalUserList& list, VQV6UserList& notify, VQV6UserList& canConfig,
                               IQV6UsersPageControls* controls) {
    TQV6UsersPage page;
    page.Table = list.MakeView<VQV6mgul2VT>(nullptr);
    const auto button = [controls](const char* name) {
        // Without controls each button is an empty pointer, so the subset views are made without
        // buttons.
        return controls ? controls->Button(name) : TControlPtr<IButtonControl>();
    };
    const auto subset = [&](VQV6UserList& holder, const char* name) {
        return list.MakeView<VQV6UserList2Form>(qv6uw::kWindowClass, &holder, &holder, nullptr, button(name),
                                                "GLYPH_USERS_P", "GLYPH_USERS_N");
    };
    page.Notify = subset(notify, "SBtnUsersNotify");
    page.CanConfig = subset(canConfig, "SBtnUsersCanConfig");
    if (!controls) return page;
    // The rights tree is bound before the table, and only when the list has rights.
    if (list.WithRights()) page.Table->BindRights(controls->Tree("VSTUserRights"));
    page.Table->BindTable(controls->Tree("VSTAllUsers"), button("BtnAddGlobalUser"), button("BtnDelGlobalUser"),
                          button("BtnEditGlobalUser"), button("BBtnMoveGlobalUp"), button("BBtnMoveGlobalDown"));
    return page;
}

}  // namespace qv
