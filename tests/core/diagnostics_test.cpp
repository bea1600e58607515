#include "core/diagnostics.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SystemErrorText, SystemTextOrFallback) {
    const struct {
        std::uint32_t code;
        const char* expected;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {0xABCD, "Error 0000ABCD"},
        {0xFFFFFFFFu, "Error FFFFFFFF"},
        {632, "Parameter dwSize of the passed structure is not filled."},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.expected) << c.code;
}

TEST(DebugAlert, HasNoEffectOnTheCaller) {
    EXPECT_NO_THROW(DebugAlert("should not happen"));
}

}  // namespace
}  // namespace qv
