// The detection against a scripted line on a fake clock: the paths where
// the far end stops answering half-way.
#include "link/qv_detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/link/script_link.h"

namespace qv {
namespace {

// A modem that answers "AT" and then falls silent: the identification is
// asked three times, 300 ms apart, and the detection gives up.
TEST(DetectScript, AnIdentificationWithoutAnswerIsAskedThreeTimes) {
    test::ScriptRig<TQvDetect> rig;
    std::vector<TConnState> states;
    rig.comp().OnConnStateChanged = [&](TQVUniversal*, TConnState s) { states.push_back(s); };
    rig.comp().StartMonitoring();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.find("AT\r") != std::string::npos; }, 1000));
    rig.Deliver("OK\r");
    ASSERT_EQ(test::Occurrences(rig.link.sent, "ATI\r"), 1);
    const std::uint32_t asked = rig.clock.Ticks();
    ASSERT_TRUE(rig.RunUntil([&] { return states.back() == TConnState::Resetting; }, 2000));
    EXPECT_EQ(test::Occurrences(rig.link.sent, "ATI\r"), 3);
    // Each request waits more than 300 ms.
    EXPECT_GT(rig.clock.Ticks() - asked, 900u);
    EXPECT_LE(rig.clock.Ticks() - asked, 900u + 3 * test::ScriptRig<TQvDetect>::kTickMs);
    EXPECT_EQ(rig.comp().GetDetectResult(), 0);
}

}  // namespace
}  // namespace qv
