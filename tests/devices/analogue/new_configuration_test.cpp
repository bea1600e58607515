// A new configuration of every analogue-input module, as the
// new-configuration menu makes it, saved and loaded into another new one:
// the same bytes and the same file. The levels a new configuration starts
// with are those the level rules make of it, so nothing moves on the way.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/devices/analogue/holvik_fixtures.h"
#include "tests/devices/analogue/qva37_fixtures.h"
#include "tests/devices/analogue/radoz3_fixtures.h"
#include "tests/devices/kit/module_rig.h"

namespace qv {
namespace {

// The first line in which two files differ, with its number; "" when equal.
std::string FirstDifferentLine(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected), b(actual);
    std::string x, y;
    for (std::size_t n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) return "";
        if (moreA != moreB || x != y) return "line " + std::to_string(n) + ": " + x + " | " + y;
    }
}

TEST(AnalogueNewConfiguration, SavedAndLoadedItStaysTheSame) {
    const test::TModuleFixture* const fixtures[] = {
        &test::R3FixtureV1(),     &test::R3FixtureV2(),     &test::R3FixtureV3(),     &test::Qva37A2Fixture(),
        &test::Qva37A3Fixture(),  &test::HolvikFixtureV1(), &test::HolvikFixtureV2(), &test::HolvikFixtureV3(),
    };
    for (const test::TModuleFixture* f : fixtures) {
        SCOPED_TRACE(f->Name);
        test::ModuleRig made(*f);
        ASSERT_TRUE(made.Plug());
        const std::vector<std::uint8_t> laid = made.Laid();
        const std::string xml = made.SaveXml();

        test::ModuleRig loaded(*f);
        ASSERT_TRUE(loaded.Plug());
        ASSERT_TRUE(loaded.LoadXml(xml));
        const std::vector<std::uint8_t> again = loaded.Laid();
        EXPECT_EQ(laid.size(), again.size());
        for (const std::string& diff : test::ByteDifferences(laid, again)) ADD_FAILURE() << diff;
        EXPECT_EQ("", FirstDifferentLine(xml, loaded.SaveXml()));
    }
}

}  // namespace
}  // namespace qv
