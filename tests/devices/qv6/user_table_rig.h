// The user table bound to fake controls over the users' test image, with the
// QV6 windows (a fake host and scripted questions) given to the list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/qv6/user_table.h"
#include "tests/app/scripted_boxes.h"
#include "tests/devices/qv6/fake_qv6_windows.h"
#include "tests/devices/qv6/users_image.h"

namespace qv::test {

struct UserTableRig {
    // Before the image: the bindings let the window go when the image goes.
    FakeUserListWindows host;
    ScriptedBoxes boxes;
    TQV6Windows windows{&host, &boxes};
    UsersImage image;
    std::shared_ptr<FakeWidget> table = NewWidget(), add = NewWidget(), del = NewWidget(), edit = NewWidget(),
                                up = NewWidget(), down = NewWidget(), rights = NewWidget();
    VQV6mgul2VT* view = nullptr;

    // `users` users named U0, U1, ... with phones 100, 101, ... and committed.
    explicit UserTableRig(int users, bool withRights = false) : image(withRights) {
        Users().SetWindows(&windows);
        for (int i = 0; i < users; ++i) {
            image.layout.AddUser("U" + std::to_string(i), std::to_string(100 + i), "", "1234");
        }
        image.settings.RequestCommit();
        view = Users().MakeView<VQV6mgul2VT>(nullptr);
        if (withRights) view->BindRights(Fake<FakeTree>(rights));
        view->BindTable(Fake<FakeTree>(table), Fake<FakeButton>(add), Fake<FakeButton>(del), Fake<FakeButton>(edit),
                        Fake<FakeButton>(up), Fake<FakeButton>(down));
    }

    VMostGlobalUserList& Users() { return image.Users(); }
    const TMostUserFields& User(int i) { return Users().Users()[static_cast<std::size_t>(i)].Current; }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TMostGlobalUser& u : Users().Users()) names.push_back(u.Current.Name);
        return names;
    }
    bool Committed() { return !Users().IsModified(); }
};

}  // namespace qv::test
