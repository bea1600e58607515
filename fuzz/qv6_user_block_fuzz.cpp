// The QV6 global user block as a device sends it, parsed into a small
// layout of its users, their subsets and the block (the first input byte
// picks the plain or the rights form). A refused block leaves the model as
// it was; a parsed one lays out again, and those bytes parse into a fresh
// model that lays them out the same. No developer diagnostic on the way.
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/fuzz_util.h"
#include "tests/devices/qv6/users_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool withRights = (data[0] & 1) != 0;
    const qv::test::Bytes bytes(data + 1, data + size);
    const std::uint64_t alerts = qv::DebugAlertCount();

    qv::test::UsersImage users(withRights);
    users.layout.AddUser("Jan", "+420602", "x", "1234");
    users.layout.AddUser("Eva", "", "", "");
    users.layout.SetMembers(users.layout.notify, {1, 0});
    qv::test::Bytes laid;
    QV_FUZZ_CHECK(users.LayOut(laid));
    const qv::test::UsersModel before = users.Model();

    if (users.Interpret(bytes) < 0) {
        QV_FUZZ_CHECK(users.Model() == before);
        QV_FUZZ_CHECK(qv::DebugAlertCount() == alerts);
        return 0;
    }
    QV_FUZZ_CHECK(users.LayOut(laid));
    qv::test::UsersImage fresh(withRights);
    QV_FUZZ_CHECK(fresh.Interpret(laid) == static_cast<int>(laid.size()));
    qv::test::Bytes again;
    QV_FUZZ_CHECK(fresh.LayOut(again));
    QV_FUZZ_CHECK(again == laid);
    QV_FUZZ_CHECK(qv::DebugAlertCount() == alerts);
    return 0;
}
