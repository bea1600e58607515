// Message templates, as a language file a user installs gives them, with
// arguments of every kind. A placeholder adds at most the widest field or
// its argument's text, so the message stays within a bound of the template.
#include <algorithm>
#include <string>
#include <vector>

#include "core/format.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::string_view templ = in.Piece();
    std::vector<qv::TMsgArg> args;
    std::size_t longest = 24;  // the text of a number or an address
    for (int count = in.Pick(0, 12); count > 0; --count) {
        switch (in.Pick(0, 5)) {
            case 0: args.emplace_back(static_cast<std::int32_t>(in.Word32())); break;
            case 1: args.emplace_back(static_cast<double>(static_cast<std::int32_t>(in.Word32())) / 7.0); break;
            case 2: args.emplace_back(in.Bool()); break;
            case 3: args.emplace_back(static_cast<char>(in.Byte())); break;
            case 4: args.emplace_back(static_cast<const void*>(nullptr)); break;
            default: {
                const std::string_view text = in.Piece();
                longest = std::max(longest, text.size());
                args.emplace_back(text);
                break;
            }
        }
    }
    const std::string message = qv::FormatMsg(templ, args);
    QV_FUZZ_CHECK(message.size() <= templ.size() * (qv::kMaxMsgWidth + longest));
    return 0;
}
