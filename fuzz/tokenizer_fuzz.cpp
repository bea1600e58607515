// The Cut family on device and modem answers, language lines, paths and
// switches: tokens in every form, words, fields, name=value items, numbers,
// dates and prefixes. Each cut consumes what it returns and nothing when it
// fails, so that a caller's loop over a text always ends.
#include <string>

#include "core/tokenizer.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const bool cutSeparator = in.Bool();
    const int order = in.Pick(0, 2);
    const int base = in.Pick(9, 16);
    const std::string_view seps = in.Piece();
    const std::string_view text = in.Rest();

    // Tokens until the text is used up; a step that consumes nothing ends it.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t before = pos;
        bool cut = cutSeparator;
        (void)qv::ReadToken(pos, text, seps, cut);
        QV_FUZZ_CHECK(pos >= before && pos <= text.size());
        if (pos == before) break;
    }
    for (std::string s(text); !s.empty();) {
        const std::size_t before = s.size();
        (void)qv::CutWord(s);
        QV_FUZZ_CHECK(s.size() < before);
    }
    for (std::string s(text); !s.empty();) {
        const std::size_t before = s.size();
        (void)qv::CutField(s, seps, true);
        QV_FUZZ_CHECK(s.size() < before || s.empty());
        if (s.size() == before) break;
    }
    // Items until a broken one: a broken item leaves the text as it was, any
    // other consumes something.
    for (std::string s(text); !s.empty();) {
        const std::string before = s;
        std::size_t valuePos = 0;
        bool broken = false;
        const std::string item = qv::CutAssignmentEx(s, valuePos, seps.empty() ? " ," : seps, broken);
        if (broken) {
            QV_FUZZ_CHECK(s == before && item.empty() && valuePos == 0);
            break;
        }
        QV_FUZZ_CHECK(s.size() < before.size());
        QV_FUZZ_CHECK(valuePos <= item.size() + 1);
    }

    std::size_t pos = 0;
    (void)qv::ScanInteger(pos, text, -1, true);
    QV_FUZZ_CHECK(pos <= text.size());
    pos = 0;
    (void)qv::ScanNumber(pos, text, -1, base);
    QV_FUZZ_CHECK(pos <= text.size());
    std::string number(text);
    (void)qv::CutNumber(number, -1, base);
    QV_FUZZ_CHECK(text.ends_with(number));

    std::string date(text);
    bool error = false;
    (void)qv::CutDateTime(date, error, "/.-", ":", ", ", order, 45000.25);
    QV_FUZZ_CHECK(text.ends_with(date));
    if (error) QV_FUZZ_CHECK(date == text);

    pos = 0;
    std::string between = qv::ExtractBetweenAt(pos, text, seps, error, "\r\n");
    QV_FUZZ_CHECK(error ? between.empty() && pos == 0 : pos == seps.size());
    (void)qv::ExtractBetweenTextUpper(text, seps, "OK", error);
    pos = 0;
    (void)qv::StartsWithTextAt(pos, text, "+CSQ:", true);
    std::string prefixed(text);
    (void)qv::CutPrefix(prefixed, seps);
    std::size_t zero = 0;
    while (zero < text.size() && !qv::CutZString(zero, text).empty()) {
    }
    return 0;
}
