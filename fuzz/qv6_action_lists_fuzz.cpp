// The QV6 action lists as a device sends them: the input is what follows
// the layout's fixed head and pointers (the reference table, the global
// user block and the bodies of three lists), parsed into a configuration
// that holds lists, actions and users of its own. A refused read leaves the
// lists, their actions and the users as they were; a kept one lays out
// again, and those bytes read into a fresh configuration that lays them out
// the same.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "tests/devices/qv6/actions_image.h"

namespace {

const std::vector<std::uint16_t> kIds = {0x0000, 0x1001, 0xFF02};

// The fixed part of the layout: head, the subsets' pointers and the table's.
constexpr int kFixed = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    test::UsersImage target(test::ActionsShape(kIds));
    target.layout.AddUser("Jan", "+420602", "", "1234");
    target.layout.AddUser("Eva", "", "", "");
    test::AddAction(target.layout.lists[0], akSMS, "Alarm", {1, 0});
    test::AddAction(target.layout.lists[0], akDTMF, "1,2", {1});
    test::AddAction(target.layout.lists[2], akDTMF, "9", {});
    test::Bytes laid;
    QV_FUZZ_CHECK(target.LayOut(laid));
    QV_FUZZ_CHECK(laid.size() > static_cast<std::size_t>(kFixed));
    const test::ActionsModel actions = test::ActionsModel::Of(target.layout.lists);
    const test::UsersModel users = target.Model();

    test::Bytes bytes(laid.begin(), laid.begin() + kFixed);
    bytes.insert(bytes.end(), data, data + size);

    if (target.Interpret(bytes) < 0) {
        QV_FUZZ_CHECK(test::ActionsModel::Of(target.layout.lists) == actions);
        QV_FUZZ_CHECK(target.Model() == users);
        return 0;
    }
    QV_FUZZ_CHECK(target.LayOut(laid));
    test::UsersImage fresh(test::ActionsShape(kIds));
    QV_FUZZ_CHECK(fresh.Interpret(laid) == static_cast<int>(laid.size()));
    test::Bytes again;
    QV_FUZZ_CHECK(fresh.LayOut(again));
    QV_FUZZ_CHECK(again == laid);
    return 0;
}
