// Wildcard patterns ('?' and '*') from files and device answers, matched
// whole (MatchWildcard) and as a prefix (ComparePattern, CutPattern): a text
// matches itself; a pattern without wildcards matches only its own text; a
// prefix match stands where it says. Patterns with many stars must stay fast
// (the time-out of the fuzzing run catches one that is not).
#include <string>

#include "core/tokenizer.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::string_view pattern = in.Piece();
    const std::string_view text = in.Rest();

    const bool plain = pattern.find_first_of("?*") == std::string_view::npos;
    const bool matches = qv::MatchWildcard(pattern, text);
    if (plain) QV_FUZZ_CHECK(matches == (pattern == text));
    QV_FUZZ_CHECK(qv::MatchWildcard(text, text));

    std::size_t pos = 0, patternPos = 0;
    const int order = qv::ComparePattern(pos, text, pattern, patternPos, ",");
    if (order == 0) {
        QV_FUZZ_CHECK(pos <= text.size() && patternPos <= pattern.size());
    } else {
        QV_FUZZ_CHECK(pos == 0 && patternPos == 0);
        QV_FUZZ_CHECK(order >= -2 && order <= 2);
    }
    std::string cut(text);
    if (qv::CutPattern(cut, pattern) == 0) QV_FUZZ_CHECK(text.ends_with(cut));
    else QV_FUZZ_CHECK(cut == text);
    return 0;
}
