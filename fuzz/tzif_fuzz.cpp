// Zone files (TZif), whose footer gives the rule after the last transition.
#include <string>

#include "fuzz/fuzz_util.h"
#include "platform/wall_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string rule;
    if (!qv::ReadTzDataRule(std::string_view(reinterpret_cast<const char*>(data), size), rule)) {
        QV_FUZZ_CHECK(rule.empty());
        return 0;
    }
    QV_FUZZ_CHECK(rule.find('\n') == std::string::npos);
    qv::TTimeZoneRules rules;
    qv::ParsePosixTimeZone(rule, rules);
    return 0;
}
