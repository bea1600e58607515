// The QV6 user windows. qv6_user_move_us: MoveUp of 20 selected rows in 5
// blocks among 200 users, with 160 reference lists naming them (the two
// subsets and 158 actions), the renumbering, the holders told, and the
// commit of the configuration. qv6_userlist_window_ms: a subset's binding
// attached to the user-selection window and the window shown with 200
// users, offscreen and not modal (the window made once, as the program
// keeps it).
#include <QApplication>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "bench_gui_util.h"
#include "bench_util.h"
#include "devices/qv6/gui/user_list_window.h"
#include "devices/qv6/user_list_form.h"
#include "tests/devices/qv6/users_image.h"
#include "tests/settings/fake_controls.h"

namespace {

using namespace qv;

constexpr int kUsers = 200;
constexpr int kActions = 158;

struct Users {
    test::UsersImage image{true};
    std::vector<test::TestAction*> actions;

    Users() {
        for (int u = 0; u < kUsers; ++u) {
            const std::string n = std::to_string(u);
            image.layout.AddUser("User " + n, "+42060200" + n, "", "12" + n);
        }
        image.layout.SetMembers(image.layout.notify, {1, 50, 120});
        image.layout.SetMembers(image.layout.canConfig, {199, 3});
        for (int a = 0; a < kActions; ++a) {
            actions.push_back(image.settings.Make<test::TestAction>(&image.Users()));
            actions.back()->SetUsers({(a * 7) % kUsers, (a * 13 + 5) % kUsers, (a * 3 + 11) % kUsers});
        }
        image.settings.RequestCommit();
    }
};

double MoveUs() {
    Users users;
    auto table = test::NewWidget();
    VQV6mgul2VT* view = users.image.Users().MakeView<VQV6mgul2VT>(nullptr);
    view->BindTable(test::Fake<test::FakeTree>(table), nullptr, nullptr, nullptr, nullptr, nullptr);
    std::vector<int> rows;
    for (const int first : {20, 60, 100, 140, 180})
        for (int r = first; r < first + 4; ++r) rows.push_back(r);
    return bench::BestMs(7, 50, [&] {
        table->SelectRows(rows);
        view->MoveUp();
    }) * 1000;
}

double WindowMs() {
    Users users;
    TQV6UserListWindows host;
    TQV6Windows windows{&host, nullptr};
    users.image.Users().SetWindows(&windows);
    VQV6UserList* subset = users.image.layout.notify;
    auto* form = users.image.Users().MakeView<VQV6UserList2Form>(qv6uw::kWindowClass, subset, subset, nullptr,
                                                                nullptr, "GLYPH_USERS_P", "GLYPH_USERS_N");
    double best = 0;
    for (int run = 0; run < 12; ++run) {
        const double start = bench::NowMs();
        form->Attach(true);
        form->LanguageChanged();
        TFormQV6UserList* window = host.Window();
        window->show();
        window->repaint();
        QApplication::processEvents();
        const double ms = bench::NowMs() - start;
        if (run > 1 && (run == 2 || ms < best)) best = ms;
        window->close();
        QApplication::processEvents();
    }
    users.image.Users().SetWindows(nullptr);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpPaintLook();
    bench::Report("qv6_user_move_us", MoveUs(), "us");
    bench::Report("qv6_userlist_window_ms", WindowMs(), "ms");
    return 0;
}
