#include "app/option_levels.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(OptionLevels, LevelDecidesWhatShows) {
    struct Case {
        int level, terminal;
        TLevelView view;  // switch, read check, bad CRC, terminal, timing labels
    };
    const Case cases[] = {
        {0, 0, {false, false, false, false, false}},
        {0, 1, {false, false, false, false, false}},  // basic hides the terminal whatever the switch
        {1, 0, {true, true, false, false, false}},
        {1, 1, {true, true, false, true, false}},
        {2, 0, {true, true, true, false, false}},
        {2, 1, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelRules(c.level, c.terminal), c.view) << c.level << "/" << c.terminal;
}

}  // namespace
}  // namespace qv
