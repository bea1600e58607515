// The global user block of a QVA7 configuration: 40 users in the rights
// form (a few rights patterns, so that records are shared), the two subsets
// and 158 actions' lists, 150 of the 160 lists equal to an earlier one.
// qv6_users_layout_us: the block's share of a layout build, two measuring
// passes and the writing pass; qv6_users_parse_us: the layout parsed into a
// fresh configuration with the load guard open.
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "tests/devices/qv6/users_image.h"

namespace {

using namespace qv;

constexpr int kUsers = 40;
constexpr int kActions = 158;
constexpr int kDistinctLists = 10;

struct Configuration {
    test::UsersImage users{true};
    std::vector<test::TestAction*> actions;

    Configuration() {
        for (int a = 0; a < kActions; ++a) actions.push_back(users.settings.Make<test::TestAction>(&users.Users()));
    }
    void Fill() {
        for (int u = 0; u < kUsers; ++u) {
            const std::string n = std::to_string(u);
            users.layout.AddUser("User " + n, "+42060200" + n, "Pfx" + n, "12" + n);
            users.Users().EditUsers().back().Current.Rights[0][static_cast<std::size_t>(u % 4)] = 0x01;
        }
        std::vector<std::vector<int>> lists;
        for (int l = 0; l < kDistinctLists; ++l) {
            std::vector<int> members;
            for (int k = 0; k <= l; ++k) members.push_back((l * 7 + k * 3) % kUsers);
            lists.push_back(members);
        }
        users.layout.SetMembers(users.layout.notify, lists[0]);
        users.layout.SetMembers(users.layout.canConfig, lists[1]);
        for (int a = 0; a < kActions; ++a) actions[static_cast<std::size_t>(a)]->SetUsers(lists[static_cast<std::size_t>(a % kDistinctLists)]);
    }
};

}  // namespace

int main() {
    Configuration filled;
    filled.Fill();
    test::Bytes bytes;
    if (!filled.users.LayOut(bytes)) return 1;

    VConfigByteArray& image = filled.users.image;
    const double layoutMs = bench::BestMs(7, 200, [&] {
        int position = 0;
        image.GetRoot()->Write(image, position, true);
        position = 0;
        image.GetRoot()->Write(image, position, true);
        // A writing pass fills bytes no pass has written yet.
        image.ClearShowingStates();
        position = 0;
        image.GetRoot()->Write(image, position, false);
        bench::DoNotOptimize(position);
    });
    bench::Report("qv6_users_layout_us", layoutMs * 1000, "us");

    // Each parse goes into a configuration of its own, made (and freed)
    // outside the timing.
    bool parsed = true;
    double parseMs = 0;
    for (int run = 0; run < 7; ++run) {
        double total = 0;
        constexpr int kRepeats = 40;
        for (int i = 0; i < kRepeats; ++i) {
            auto fresh = std::make_unique<Configuration>();
            test::UsersImage& target = fresh->users;
            for (std::size_t p = 0; p < bytes.size(); ++p) target.image.setShowingByte(static_cast<int>(p), bytes[p]);
            const double start = bench::NowMs();
            {
                VSettingTop::TLoadGuard guard(&target.settings);
                int position = 0;
                parsed = target.image.GetRoot()->Parse(target.image, position, static_cast<int>(bytes.size())) ==
                             TParseResult::Parsed &&
                         parsed;
                guard.Keep();
            }
            total += bench::NowMs() - start;
        }
        if (run == 0 || total / kRepeats < parseMs) parseMs = total / kRepeats;
    }
    if (!parsed || !filled.users.services.developerErrors.empty()) return 1;
    bench::Report("qv6_users_parse_us", parseMs * 1000, "us");
    return 0;
}
