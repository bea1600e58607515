// The faults of a GSM data call to a remote device, end to end: the
// controller on a real port over a pseudo-terminal, the simulator's GSM
// modem on the line with its faults, and a simulated device behind its
// calls. Every fault ends in StateDiscon with the call gone.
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

// The faults of a dial: each ends in StateDiscon with the port closed; the
// called station busy, unreachable or not answering shows its box, a
// refused dial the modem's words. A number that is no dial string goes
// nowhere.
TEST(ModemCallFaults, EachEndsInStateDiscon) {
    struct Case {
        const char* what;
        sim::DialFault fault;
        const char* box;  // nullptr: none
        const char* phone = "/PHONE=123";
    };
    const Case cases[] = {
        {"busy", sim::DialFault::Busy, "CallBusy"},
        {"no carrier", sim::DialFault::NoCarrier, "CallNoCarrier"},
        {"no answer", sim::DialFault::NoAnswer, "CallLost"},
        {"error", sim::DialFault::Error, "CallRefused"},
        {"+CME ERROR", sim::DialFault::CmeError, "CallRefused"},
        {"not a dial string", sim::DialFault::None, nullptr, "/PHONE=12;H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GsmModemOptions options;
        options.dialFault = c.fault;
        ModemRig rig(3, options);
        rig.arguments = {c.phone};
        if (c.box) rig.boxes.Expect(c.box, IDOK);
        VUniModule& controller = rig.Make();
        controller.ConnectClick();
        ASSERT_TRUE(rig.RunToDiscon(40s)) << MetaStateName(controller.GetMetaState());
        EXPECT_EQ(rig.modem.CallCount(), 0);
        EXPECT_FALSE(rig.InCall());
        EXPECT_TRUE(rig.HasStatus("Indirect connect failed, stopped modem"));
        if (c.fault == sim::DialFault::None) {
            EXPECT_FALSE(rig.Dialled());
            EXPECT_EQ(rig.app.ErrorKeys(), std::vector<std::string>{"NumberNotDialable"});
        } else {
            EXPECT_EQ(rig.CountLines("ATD123"), 1);
            EXPECT_TRUE(rig.HasStatus("Call to 123: Finished"));
        }
    }
}

// A call that ends before it came up (busy, unreachable) is hung up first,
// then told: the hang-up does not wait for the user's answer to the box.
TEST(ModemCallFaults, TheHangUpComesBeforeTheBox) {
    for (const auto& [fault, box] : {std::pair{sim::DialFault::Busy, "CallBusy"},
                                     std::pair{sim::DialFault::NoCarrier, "CallNoCarrier"}}) {
        SCOPED_TRACE(box);
        sim::GsmModemOptions options;
        options.dialFault = fault;
        ModemRig rig(3, options);
        rig.boxes.Expect(box, IDOK);
        bool hungUp = false, inCall = true;
        rig.boxes.OnAsk = [&](const std::string&) {
            hungUp = rig.HasStatus("Indirect connect failed, stopped modem");
            inCall = rig.InCall();
        };
        VUniModule& controller = rig.Make();
        controller.ConnectClick();
        ASSERT_TRUE(rig.RunToDiscon(40s)) << MetaStateName(controller.GetMetaState());
        ASSERT_EQ(rig.boxes.asked, std::vector<std::string>{box});
        EXPECT_TRUE(hungUp);
        EXPECT_FALSE(inCall);
    }
}

// Over a call the detection asks GetProtocol only, which a generation-2
// device does not answer: a clean failure, the call hung up.
TEST(ModemCallFaults, AGeneration2DeviceIsNotReachedThroughACall) {
    ModemRig rig(2);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    ASSERT_TRUE(rig.RunToDiscon(60s)) << MetaStateName(controller.GetMetaState());
    EXPECT_TRUE(rig.HasStatus("Call to 123: Active"));
    EXPECT_EQ(rig.CountLines("ATH"), 1);
    EXPECT_FALSE(rig.InCall());
    EXPECT_EQ(rig.modem.CallCount(), 0);
}

}  // namespace
}  // namespace qv
