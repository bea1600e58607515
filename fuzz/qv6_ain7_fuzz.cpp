// The multi-level analogue inputs as a device sends them: four 12-byte
// records, the shared area of their tables and their strings groups,
// parsed into a configuration with tables of its own. A refused read leaves
// the tables and the inputs' values as they were; a kept one lays out
// again, and those bytes read into a fresh configuration that lays them out
// the same.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "tests/devices/qv6/ain7_image.h"

namespace {

constexpr int kInputs = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    test::Ain7Image target(kInputs);
    target.SetNames(1, {"low", "high"});
    target.tables->Transitions(1)[0] = {100, 5, 16, 0x3840};
    target.tables->Points(2) = {{0x8000, 0}, {0x1000, 7}, {0x7FFF, 100}};
    target.tables->TablesChanged();
    std::vector<std::uint8_t> laid;
    QV_FUZZ_CHECK(target.LayOut(laid));
    const test::Ain7Model before = target.Model();

    const std::vector<std::uint8_t> bytes(data, data + size);
    if (target.Interpret(bytes) < 0) {
        QV_FUZZ_CHECK(target.Model() == before);
        return 0;
    }
    QV_FUZZ_CHECK(target.LayOut(laid));
    test::Ain7Image fresh(kInputs);
    QV_FUZZ_CHECK(fresh.Interpret(laid) == static_cast<int>(laid.size()));
    QV_FUZZ_CHECK(fresh.Model() == target.Model());
    std::vector<std::uint8_t> again;
    QV_FUZZ_CHECK(fresh.LayOut(again));
    QV_FUZZ_CHECK(again == laid);
    return 0;
}
