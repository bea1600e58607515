// A GSM data call that ends under a running transfer, end to end: the
// remote drops the call, or the modem falls silent. The device protocol
// fails by its own time-outs (over a call the modem stays out of the way),
// and the controller then ends the call, or gives up on it within its
// bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "tests/app/modem_rig.h"
#include "tests/app/scripted_boxes.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::ModemRig;

// The remote ends the call in the middle of a write: the write fails, no
// byte after the drop reaches the device, and nothing the controller sends
// once the modem is back in command mode reaches its command line as a
// frame (a frame's bytes under way as the call ended may).
TEST(ModemCallFaults, ADropInTheMiddleOfAWriteFailsTheWrite) {
    ModemRig rig(3);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToConnected());
    const long dropAt = rig.Modem([](sim::GsmModemPersona& m) { return m.BytesToDevice(); }) + 300;
    rig.Modem([&](sim::GsmModemPersona& m) { m.options().dropAfterBytes = dropAt; });
    rig.layout.Fill(*controller.Settings(), 11, std::string(200, 'q'), std::string(200, 'r'));
    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunToDiscon(90s)) << MetaStateName(controller.GetMetaState());
    EXPECT_EQ(rig.Modem([](sim::GsmModemPersona& m) { return m.BytesToDevice(); }), dropAt);
    EXPECT_FALSE(rig.app.queued.empty()) << "the failed write is reported";
    EXPECT_NE(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_FALSE(rig.InCall());
    double dropped = -1;
    for (const auto& e : rig.ModemLog())
        if (e.kind == sim::GsmLogEntry::Kind::Unsolicited && e.text == "NO CARRIER") dropped = e.ms;
    ASSERT_GE(dropped, 0);
    for (const auto& r : rig.sim.Traffic()) {
        if (r.direction != sim::Direction::ToDevice || r.ms < dropped + 200) continue;
        EXPECT_EQ(std::count_if(r.bytes.begin(), r.bytes.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }),
                  0)
            << "a frame went to the modem's command line at " << r.ms;
    }
}

// A modem that falls silent in the middle of a read never confirms the
// hang-up: the controller waits its bound, starts the modem over and says
// that the call may still be up.
TEST(ModemCallFaults, AVanishingModemEndsWithinTheBound) {
    ModemRig rig(3);
    VUniModule& controller = rig.Make();
    controller.ModemBounds().HangupMs = 3000;
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToConnected());
    const long connectedBytes = rig.Modem([](sim::GsmModemPersona& m) { return m.BytesToDevice(); });
    rig.Modem([&](sim::GsmModemPersona& m) { m.options().vanishAfterBytes = connectedBytes + 40; });
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunToDiscon(60s)) << MetaStateName(controller.GetMetaState());
    EXPECT_EQ(rig.modem.CallCount(), 0);
    const auto keys = rig.app.QueuedKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ModemHangupFailed"), keys.end());
    EXPECT_TRUE(rig.HasStatus("Hang-up not confirmed by the modem"));
}

// Closing while a read runs over a call whose modem fell silent: the close
// ends what it can; a call the modem never confirmed as hung up, or still
// holds when the close gives up on it, is to be told as the program ends:
// once, and not to the message queue, which ends with the program.
TEST(ModemCallFaults, AClosingThatLeavesACallUpSaysSo) {
    for (const bool waitsForTheHangup : {true, false}) {
        SCOPED_TRACE(waitsForTheHangup ? "the hang-up's bound passes" : "the close gives up first");
        ModemRig rig(3);
        VUniModule& controller = rig.Make();
        controller.ModemBounds().HangupMs = waitsForTheHangup ? 3000 : 600000;
        controller.ConnectClick();
        ASSERT_TRUE(rig.RunToConnected());
        const long connectedBytes = rig.Modem([](sim::GsmModemPersona& m) { return m.BytesToDevice(); });
        rig.Modem([&](sim::GsmModemPersona& m) { m.options().vanishAfterBytes = connectedBytes + 40; });
        controller.ReadEEPROM();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.app.progressShown; }, 30s));
        ASSERT_TRUE(rig.RunUntil([&] {
            return rig.Modem([](sim::GsmModemPersona& m) { return m.BytesToDevice(); }) >= connectedBytes + 40;
        }, 30s));

        bool ended = controller.Shutdown();
        if (waitsForTheHangup) {
            ASSERT_TRUE(rig.RunUntil([&] { return ended = ended || controller.Shutdown(); }, 90s))
                << MetaStateName(controller.GetMetaState());
        } else {
            // The program's bound would end the close here, the call still held.
            ASSERT_TRUE(rig.RunUntil([&] { return controller.GetMetaState() != TMetaState::StateWork; }, 5s));
            ASSERT_FALSE(ended);
            ASSERT_GT(rig.modem.CallCount(), 0);
        }
        EXPECT_TRUE(controller.LeavesCallUp());
        EXPECT_FALSE(controller.LeavesCallUp()) << "told once";
        EXPECT_TRUE(rig.HasStatus("Hang-up not confirmed by the modem"));
        const auto keys = rig.app.QueuedKeys();
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "ModemHangupFailed"), keys.end());
    }
}

// A close that ends the call as it should leaves none up.
TEST(ModemCallFaults, AClosingThatHangsUpLeavesNoCallUp) {
    ModemRig rig(3);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToConnected());
    bool ended = controller.Shutdown();
    ASSERT_TRUE(rig.RunUntil([&] { return ended = ended || controller.Shutdown(); }, 60s));
    EXPECT_FALSE(rig.InCall());
    EXPECT_FALSE(controller.LeavesCallUp());
    EXPECT_FALSE(rig.HasStatus("Hang-up not confirmed by the modem"));
}

}  // namespace
}  // namespace qv
