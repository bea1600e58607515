// The user lists at their largest: a layout pass of a map with 254 users,
// 64 selections and 32 phone lists, and one edit of a user's name in the
// tree (its index column rebuilt).

#include <string>
#include <vector>

#include "bench_util.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/layout.h"
#include "settings/phone_lists.h"
#include "settings/user_lists.h"
#include "tests/settings/fake_services.h"

namespace {

using namespace qv;

// Lays out a configuration map: a "pointers" group under the image root, the user list's five
// blocks, 64 selections and 32 phone lists. Each block's address pointer goes into "pointers" and
// the block itself under the root, so the layout has to place every block and fill its pointer.
struct Map {
    TEepSettingList elements;
    VSettingTop top;
    VGlobalUserList* users = nullptr;

    explicit Map(VConfigByteArray& image) : elements(image.Messages()), top(image.Services()) {
        VEepSettingGroup* root = image.GetRoot();
        auto* pointers = elements.Make<VEepSettingGroup>("pointers");
        root->addSubSetting(pointers);
        users = top.Make<VGlobalUserList>();
        for (VESPointed* e : std::vector<VESPointed*>{users->GetEep(), users->GetNamesEep(), users->GetPhonesEep(),
                                                      users->GetPrefixesEep(), users->GetCodesEep()}) {
            pointers->addSubSetting(e->GetAddrPointer());
            root->addSubSetting(e);
        }
        // Prefixes cycle from "P0" to "P6" by u % 7; user 9 gets "P2".
        for (int u = 0; u < kMaxGlobalUsers; ++u) {
            users->AddNewUser();
            users->SetCurrentText(u, ufPrefix, "P" + std::to_string(u % 7));
        }
        for (int s = 0; s < 64; ++s) {
            auto* selection = top.Make<VUserList>(users, "EEPROM", "K", "D", s);
            // Selection s takes users s·8 to s·8+7 (selection 3 takes 24 to 31). The indices wrap
            // to 0 once they pass kMaxGlobalUsers.
            for (int e = 0; e < 8; ++e) selection->AddUser((s * 8 + e) % kMaxGlobalUsers);
            pointers->addSubSetting(selection->GetEep()->GetAddrPointer());
            root->addSubSetting(selection->GetEep());
        }
        for (int p = 0; p < 32; ++p) {
            auto* list = top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", p);
            // List p's number n is +420 followed by 600000000 + p·10 + n; list 2, number 3 is
            // +420600000023.
            for (int n = 0; n < 4; ++n) list->SetNumber(n, "+420" + std::to_string(600000000 + p * 10 + n));
            pointers->addSubSetting(list->GetEep()->GetAddrPointer());
            root->addSubSetting(list->GetEep());
        }
        top.RequestCommit();
    }
};

}  // namespace

int main() {
    test::FakeServices services;
    VConfigByteArray image{services};
    image.SetMemorySize(32768);
    Map map(image);

    constexpr int kLayouts = 200;
    // An untimed first layout. A failed layout in the timed loop ends the program with 1 and no
    // report.
    image.BuildLayout(true, false);
    double start = bench::NowMs();
    for (int i = 0; i < kLayouts; ++i) {
        if (!image.BuildLayout(true, false)) return 1;
    }
    // Milliseconds times 1000 over kLayouts gives microseconds per layout pass.
    bench::Report("users_layout_us", (bench::NowMs() - start) * 1000.0 / kLayouts, "us");
    bench::Report("users_layout_bytes", image.GetConfigLength(), "bytes");

    constexpr int kEdits = 2000;
    start = bench::NowMs();
    // Edits cycle through the users. Each text carries i, so every edit sets a name different from
    // the one it replaces.
    for (int i = 0; i < kEdits; ++i) map.users->SetCurrentText(i % kMaxGlobalUsers, ufName, "Edited " + std::to_string(i));
    bench::Report("users_edit_us", (bench::NowMs() - start) * 1000.0 / kEdits, "us");
    return 0;
}
