// A frame's users page bound by name: the table with its buttons, the rights
// tree only for a list with rights, and the subsets' buttons.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/text_source.h"
#include "devices/qv6/user_list_form.h"
#include "devices/qv6/users_page.h"
#include "tests/devices/qv6/user_table_rig.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeWidget;

// Hands out fake widgets by name and records each name the page asks for. A widget the page never
// asked for can still be fetched, and it stays unbound.
class FakePage : public IQV6UsersPageControls {
public:
    TControlPtr<ITreeControl> Tree(const std::string& name) override {
        asked.insert(name);
        return Fake<test::FakeTree>(W(name));
    }
    TControlPtr<IButtonControl> Button(const std::string& name) override {
        asked.insert(name);
        return Fake<test::FakeButton>(W(name));
    }
    // Creates the widget on first use and keeps it, so the page's binding and the test's checks
    // share one widget.
    std::shared_ptr<FakeWidget> W(const std::string& name) {
        auto& widget = widgets[name];
        if (!widget) widget = test::NewWidget();
        return widget;
    }
    std::map<std::string, std::shared_ptr<FakeWidget>> widgets;
    std::set<std::string> asked;
};

TEST(UsersPage, BindsTheFramesControlsByName) {
    for (const bool withRights : {false, true}) {
        SCOPED_TRACE(withRights ? "QVA7" : "QV6 version 2");
        test::UserTableRig rig(2, withRights);
        FakePage page;
        // Counted first, so the check below sees only the three views the page adds to the user
        // list.
        const int views = rig.Users().ViewCount();
        const TQV6UsersPage made =
            MakeQV6UsersPage(rig.Users(), *rig.image.layout.notify, *rig.image.layout.canConfig, &page);
        EXPECT_EQ(rig.Users().ViewCount(), views + 3);
        std::set<std::string> expected = {"VSTAllUsers",      "BtnAddGlobalUser", "BtnDelGlobalUser",
                                          "BtnEditGlobalUser", "BBtnMoveGlobalUp", "BBtnMoveGlobalDown",
                                          "SBtnUsersNotify",  "SBtnUsersCanConfig"};
        // The rights tree is asked for only when the list has rights.
        if (withRights) expected.insert("VSTUserRights");
        EXPECT_EQ(page.asked, expected);
        EXPECT_EQ(page.W("VSTAllUsers")->tree.rows, 2);
        page.W("VSTAllUsers")->SelectRows({1});
        // Selecting row 1 fills the rights tree with five rows in the rights form. Without rights,
        // W makes an unbound widget here, which stays at 0 rows.
        EXPECT_EQ(page.W("VSTUserRights")->tree.rows, withRights ? 5 : 0);
        EXPECT_EQ(page.W("SBtnUsersNotify")->glyph, "GLYPH_USERS_N");
        EXPECT_EQ(page.W("SBtnUsersCanConfig")->hint, BuiltInText(U"Mohou konfigurovat"));

        // Firing the button opens the host window, labelled with the subset's hint. Each pass
        // closes that window before the next pass.
        page.W("SBtnUsersCanConfig")->FireChange();
        EXPECT_EQ(rig.host.Window().W(qv6uw::kLabelMain)->text, BuiltInText(U"Mohou konfigurovat"));
        EXPECT_EQ(made.CanConfig->GetWindow(), &rig.host.Window());
        rig.host.Window().Close();
    }
}

TEST(UsersPage, WithoutAFrameTheBindingsStayUnbound) {
    test::UserTableRig rig(1);
    // With a null frame nothing is bound. Clicking Notify without a button still leaves it
    // attached.
    const TQV6UsersPage made = MakeQV6UsersPage(rig.Users(), *rig.image.layout.notify, *rig.image.layout.canConfig, nullptr);
    EXPECT_EQ(made.Table->GetTable(), nullptr);
    EXPECT_EQ(made.Notify->GetButton(), nullptr);
    made.Notify->ButtonClick();
    EXPECT_TRUE(made.Notify->IsAttached());
    rig.host.Window().Close();
}

}  // namespace
}  // namespace qv
