// A remote device over a GSM data call, end to end: the controller on a real
// port over a pseudo-terminal, the simulator's GSM modem on the line and a
// simulated device of generation 3 or 4 behind its calls. The controller
// prepares the modem, dials, reads and writes as on a direct line, and hangs
// up (the faults: modem_fault_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "tests/app/modem_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::ModemRig;
using S = TMetaState;

// A generation-4 device logs in with the stored password.
void AllowLogin(ModemRig& rig) {
    if (rig.generation != 4) return;
    rig.app.password = sim::Gen4DeviceOptions().password;
    rig.boxes.Expect("DoYouWantPass", IDYES);
}

// The trace of a link the user ended: the call hung up as asked, no
// failed connection; the hang-up told once.
void ExpectEndedAsAsked(const ModemRig& rig) {
    EXPECT_TRUE(rig.HasStatus("Indirect disconnect, stopped modem"));
    EXPECT_FALSE(rig.HasStatus("Indirect connect failed, stopped modem"));
    const std::vector<std::string> lines = rig.StatusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Indirect disconnecting"), 1);
}

class ModemCall : public ::testing::TestWithParam<int> {
protected:
    test::ExpectDebugAlerts noAlerts_{0};
};

// Connect with "/PHONE=": no question; the modem is prepared, the number
// dialled, the device found over the call, read and written as on a direct
// line; Disconnect escapes from the data after the guard silence and hangs
// up with "ATH" alone.
TEST_P(ModemCall, ConnectDialsReadsWritesAndHangsUp) {
    sim::GsmModemOptions options;
    const int length = test::RigLength("abc", "defgh", 40);
    options.deviceMemory = test::RigMemory("abc", "defgh", 40, length);
    ModemRig rig(GetParam(), options);
    AllowLogin(rig);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToConnected()) << MetaStateName(controller.GetMetaState());
    EXPECT_NE(rig.StatusBeginning("meta=StateConnectingModem, modem=(A,0)"), "");
    EXPECT_TRUE(rig.HasStatus("Call to 123: Dialing"));
    EXPECT_TRUE(rig.HasStatus("Call to 123: Active"));
    EXPECT_EQ(rig.CountLines("ATD123"), 1);
    EXPECT_EQ(rig.Modem([](sim::GsmModemPersona& m) { return m.DialledNumber(); }), "123");

    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.app.queued.empty(); }, 60s));
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    const sim::Memory device = rig.DeviceMemory();
    for (int a = 0; a < length; ++a)
        ASSERT_EQ(controller.Image().GetShowingByte(a), device[static_cast<std::size_t>(a)]) << a;
    EXPECT_EQ(rig.layout.first->GetBytes(), "abc");

    rig.app.queued.clear();
    const std::string text1(60, 'q'), text2(50, 'r');
    rig.layout.Fill(*controller.Settings(), 11, text1, text2);
    controller.WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.app.queued.empty(); }, 60s));
    ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = rig.DeviceMemory();
    const sim::Memory expected = test::RigMemory(text1, text2, 40, test::RigLength(text1, text2, 40), 11);
    for (int a = 0; a < test::RigLength(text1, text2, 40); ++a)
        ASSERT_EQ(written[static_cast<std::size_t>(a)], expected[static_cast<std::size_t>(a)]) << a;
    EXPECT_EQ(controller.GetMetaState(), S::StateNormal);
    EXPECT_TRUE(rig.InCall());

    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToDiscon());
    EXPECT_FALSE(rig.InCall());
    EXPECT_EQ(rig.CountLines("ATH"), 1);
    EXPECT_TRUE(rig.HasStatus("Call to 123: Finished"));
    EXPECT_TRUE(rig.HasStatus("Call to 123: Freed"));
    EXPECT_EQ(rig.modem.GetActivity(), TModemActivity::Passive);
    EXPECT_EQ(rig.modem.CallCount(), 0);
    ExpectEndedAsAsked(rig);
    // The escape came after the guard silence: nothing went either way in
    // the AfterBoot before "+++".
    double lastByte = -1, escape = -1;
    for (const auto& r : rig.sim.Traffic()) {
        if (r.bytes.find("+++") != std::string::npos && r.direction == sim::Direction::ToDevice) {
            escape = r.ms;
            break;
        }
        lastByte = r.ms;
    }
    ASSERT_GE(escape, 0);
    EXPECT_GE(escape - lastByte, rig.modem.Component().Timeouts().AfterBoot - 20);
    EXPECT_TRUE(rig.boxes.script.empty());
    EXPECT_TRUE(rig.app.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Generations, ModemCall, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Gen" + std::to_string(info.param); });


// Without "/PHONE=" the options' station number is offered; what is dialled
// is the number without the blanks, hyphens, dots and brackets it was
// stored with. Cancel, or No with the options left without a number, dials
// nothing and hangs up the call there is none of.
TEST(ModemCallNumber, TheStationNumberAfterTheQuestion) {
    struct Case {
        const char* what;
        int answer;
        bool optionsOk;
        const char* entered;
        const char* dialled;  // nullptr: nothing
    };
    const Case cases[] = {
        {"Yes", IDYES, false, "", "ATD+420602123456"},
        {"No, another number", IDNO, true, "(777) 12", "ATD77712"},
        {"No, the options cancelled", IDNO, false, "", nullptr},
        {"Cancel", IDCANCEL, false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModemRig rig(3);
        rig.arguments.clear();
        rig.app.phone = "+420 602-123.456";
        rig.app.optionsOk = c.optionsOk;
        const std::string entered = c.entered;
        rig.app.onOptions = [entered](test::FakeApp& app) { app.phone = entered; };
        rig.boxes.Expect("DoYouWantCall", c.answer);
        VUniModule& controller = rig.Make();
        controller.ConnectClick();
        if (c.dialled) {
            ASSERT_TRUE(rig.RunToConnected());
            EXPECT_EQ(rig.CountLines(c.dialled), 1);
            controller.ConnectClick();
        }
        ASSERT_TRUE(rig.RunToDiscon());
        EXPECT_EQ(rig.Dialled(), c.dialled != nullptr);
        ASSERT_FALSE(rig.boxes.texts.empty());
        EXPECT_EQ(rig.boxes.texts.front().find("602-123.456") != std::string::npos, true)
            << "the question shows the number as it is stored";
        EXPECT_EQ(rig.app.optionsShown.size(), c.answer == IDNO ? 1u : 0u);
    }
}

// Closing while a call is up hangs up first: StateDeleted only once no
// call is left, and "ATH" went out before.
TEST(ModemCallClosing, HangsUpFirst) {
    ModemRig rig(3);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToConnected());
    bool hungUpFirst = true;
    rig.afterTick = [&] {
        if (controller.GetMetaState() == S::StateDeleted && (rig.modem.CallCount() > 0 || rig.CountLines("ATH") == 0))
            hungUpFirst = false;
    };
    ASSERT_TRUE(rig.RunUntil([&] { return controller.Shutdown(); }, 30s));
    EXPECT_TRUE(hungUpFirst);
    EXPECT_EQ(rig.modem.CallCount(), 0);
    EXPECT_EQ(rig.CountLines("ATH"), 1);
    EXPECT_FALSE(rig.InCall());
    ExpectEndedAsAsked(rig);
}

// Closing, or Cancel, while the number is dialled breaks the dial off; the
// modem answers that with "NO CARRIER", which is no news of the far end:
// no box says the station cannot be reached.
TEST(ModemCallClosing, EndingADialBlamesNoFarEnd) {
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "closing" : "Cancel");
        sim::GsmModemOptions options;
        options.connectDelayMs = 60000;
        ModemRig rig(3, options);
        VUniModule& controller = rig.Make();
        controller.ConnectClick();
        ASSERT_TRUE(rig.RunUntil([&] { return rig.HasStatus("Call to 123: Dialing"); }, 30s));
        if (closing) {
            // As the main window closes: a step of the shutdown after each tick.
            bool deleted = false;
            rig.afterTick = [&] { deleted = controller.Shutdown(); };
            ASSERT_TRUE(rig.RunUntil([&] { return deleted; }, 30s));
            rig.afterTick = nullptr;
        } else {
            controller.ConnectClick();
            ASSERT_TRUE(rig.RunToDiscon());
        }
        EXPECT_TRUE(rig.HasStatus("Call to 123: Finished"));
        // What the last steps queued is shown on the ticks that follow.
        controller.Tick();
        controller.Tick();
        EXPECT_EQ(rig.boxes.asked, std::vector<std::string>{}) << testing::PrintToString(rig.boxes.texts);
        EXPECT_FALSE(rig.InCall());
        EXPECT_EQ(rig.modem.CallCount(), 0);
        ExpectEndedAsAsked(rig);
    }
}

// Connect pressed while the modem is prepared cancels: no "ATD".
TEST(ModemCallClosing, ConnectWhilePreparingDialsNothing) {
    ModemRig rig(3);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunUntil([&] { return controller.GetMetaState() == S::StateConnectingModem; }, 10s));
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToDiscon());
    rig.RunFor(500ms);
    EXPECT_FALSE(rig.Dialled());
    ExpectEndedAsAsked(rig);
}

// On a direct link the program's modem says nothing on the line.
TEST(ModemOnADirectLink, SendsNothing) {
    test::ControllerRigOf<test::ScriptedBoxes> rig(test::SimulatedDevice(3, test::kModemGen3Id, 0x0105));
    rig.AddModule({test::kModemGen3Id});
    rig.sim.SetMemory(test::RigMemory("abc", "defgh", 40, test::RigLength("abc", "defgh", 40)));
    VUniModule& controller = rig.Make();
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    const std::string sent = rig.sim.BytesToDevice();
    EXPECT_EQ(sent.find("AT"), std::string::npos);
    EXPECT_EQ(sent.find("+++"), std::string::npos);
}

// The modem's own time-outs as the program has them.
TEST(ModemCallDefaults, ACallWithTheDefaultTimeouts) {
    sim::GsmModemOptions options;
    options.deviceMemory = test::RigMemory("abc", "defgh", 40, test::RigLength("abc", "defgh", 40));
    ModemRig rig(3, options);
    rig.modem.Component().Timeouts().Assign(VOrvModemTimeouts());
    EXPECT_EQ(rig.modem.Component().Timeouts().AfterBoot, 2000u);
    VUniModule& controller = rig.Make();
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.app.queued.empty(); }, 60s));
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    // Over a call the monitoring goes on after the read, until Disconnect.
    EXPECT_TRUE(rig.InCall());
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToDiscon(60s));
    EXPECT_EQ(rig.CountLines("ATH"), 1);
}

}  // namespace
}  // namespace qv
