// Range lists as modems answer them ("(1-3,5)") and as settings keep them.
// A normalised list reads back to itself, and its union and difference with
// another hold exactly the numbers they should.
#include <string>

#include "core/range_list.h"
#include "fuzz/fuzz_util.h"

namespace {

std::string Normalised(std::string_view text) {
    bool error = false;
    return qv::ParseRangeList(text, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const int probe = static_cast<int>(in.Word32() % 2000) - 10;
    const std::string_view textA = in.Piece();
    const std::string_view textB = in.Rest();

    const std::string a = Normalised(textA);
    const std::string b = Normalised(textB);
    bool error = true;
    QV_FUZZ_CHECK(qv::ParseRangeList("(" + a + ")", error) == a && !error);

    const std::string both = qv::RangeListUnion(a, b);
    const std::string only = qv::RangeListDifference(a, b);
    QV_FUZZ_CHECK(Normalised("(" + both + ")") == both);
    QV_FUZZ_CHECK(Normalised("(" + only + ")") == only);
    for (const int n : {probe, probe + 1, 0, 1}) {
        const bool inA = qv::InRangeList(a, n), inB = qv::InRangeList(b, n);
        QV_FUZZ_CHECK(qv::InRangeList(both, n) == (inA || inB));
        QV_FUZZ_CHECK(qv::InRangeList(only, n) == (inA && !inB));
    }
    (void)qv::InRangeList(textA, probe);
    return 0;
}
