// The detection against a scripted line on a fake clock: each kind of
// device and modem, and the paths where the far end stops answering
// half-way.
#include "link/qv_detect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen34.h"
#include "tests/sim/sim_modem.h"

namespace qv {
namespace {

using namespace std::string_literals;

// One row of the recognition table. The persona factory builds a fresh simulated far end for each
// case, so no state carries over between rows. The result is what GetDetectResult must report once
// connected.
struct Recognised {
    const char* what;
    std::function<std::unique_ptr<sim::Persona>()> persona;
    std::int32_t result;
    bool device;  // a device gets EndExchange; a modem does not
};

TEST(DetectScript, RecognisesEachDeviceGenerationAndModemKind) {
    sim::Gen3Options gen3Status;
    // The two generation 3 variants differ only in status frames, every 150 ms or none at all, and
    // detection must reach 3 with both. The lambdas below capture these options by copy.
    gen3Status.status_interval_ms = 150;
    sim::Gen3Options gen3Quiet;
    gen3Quiet.status_interval_ms = 0;
    const std::vector<Recognised> cases = {
        {"generation 2", [] { return std::make_unique<sim::Gen2Persona>(); }, 2, true},
        {"generation 3 with status frames", [=] { return std::make_unique<sim::Gen3Persona>(gen3Status); }, 3, true},
        {"generation 3 without status frames", [=] { return std::make_unique<sim::Gen3Persona>(gen3Quiet); }, 3, true},
        {"generation 4", [] { return std::make_unique<sim::Gen4Persona>(); }, 4, true},
        {"GSM modem", [] { return std::make_unique<sim::ModemPersona>(sim::ModemOptions::Gsm()); }, 0x1C0, false},
        {"Agere modem", [] { return std::make_unique<sim::ModemPersona>(sim::ModemOptions::Agere()); }, 0x140, false},
        {"other modem", [] { return std::make_unique<sim::ModemPersona>(sim::ModemOptions::Generic()); }, 0x180, false},
    };
    // Each case builds its own device, rig and controller, so one case cannot see another's bytes
    // or notes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::DeviceCore device(c.persona());
        test::ScriptRig<TQvDetect> rig;
        rig.Attach(device);
        TQvDetect& detect = rig.comp();
        sim::FakeController controller;
        controller.Attach(detect);
        detect.StartMonitoring();
        // The detection has 5000 ms of rig time to connect. Because this is an ASSERT inside the
        // loop, a time-out ends the whole test and skips the rows after it.
        ASSERT_TRUE(rig.RunUntil([&] { return detect.GetConnState() == TConnState::Connected; }, 5000));
        EXPECT_EQ(detect.GetDetectResult(), c.result);
        // connectNotes holds only the way up to Connected, while connStates below also records the
        // way back down.
        EXPECT_EQ(controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
        // Running 100 ms more lets the bytes sent after Connected reach the device before the line
        // is checked.
        rig.Run(100);
        const std::string sent = device.BytesToDevice();
        // Every kind starts the same way: a line clear followed by Hello.
        EXPECT_EQ(sent.substr(0, 4), "\r\x01\x02\r"s);
        // This frame should appear only for rows with device set. On a mismatch the message prints
        // the whole line in printable form.
        EXPECT_EQ(test::Occurrences(sent, "\x0F\x10\r"s) > 0, c.device) << sim::Printable(sent);
        // Withdrawing the request ends the detection.
        detect.StopRequests(true);
        // StopRequests(true) makes the state Idle at once, without the rig running a single tick.
        EXPECT_EQ(detect.GetConnState(), TConnState::Idle);
        EXPECT_EQ(controller.connStates, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected,
                                                                  TConnState::Resetting, TConnState::Idle}));
    }
}

// A modem that answers "AT" and then falls silent: the identification is
// asked three times, 300 ms apart, and the detection gives up.
TEST(DetectScript, AnIdentificationWithoutAnswerIsAskedThreeTimes) {
    test::ScriptRig<TQvDetect> rig;
    std::vector<TConnState> states;
    // Every state change is recorded, so the test can wait for the moment the detection gives up
    // by resetting.
    rig.comp().OnConnStateChanged = [&](TQVUniversal*, TConnState s) { states.push_back(s); };
    rig.comp().StartMonitoring();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.find("AT\r") != std::string::npos; }, 1000));
    // After OK the engine goes straight to ATI, which is already on the line when the next
    // assertion runs.
    rig.Deliver("OK\r");
    ASSERT_EQ(test::Occurrences(rig.link.sent, "ATI\r"), 1);
    // The clock time of the first ATI, from which the three waits are measured.
    const std::uint32_t asked = rig.clock.Ticks();
    ASSERT_TRUE(rig.RunUntil([&] { return states.back() == TConnState::Resetting; }, 2000));
    EXPECT_EQ(test::Occurrences(rig.link.sent, "ATI\r"), 3);
    // Each request waits more than 300 ms.
    EXPECT_GT(rig.clock.Ticks() - asked, 900u);
    // Three waits of more than 300 ms each come to more than 900 ms. The upper bound allows each
    // wait to end up to one rig tick late.
    EXPECT_LE(rig.clock.Ticks() - asked, 900u + 3 * test::ScriptRig<TQvDetect>::kTickMs);
    // A result of 0 means nothing was recognised.
    EXPECT_EQ(rig.comp().GetDetectResult(), 0);
}

}  // namespace
}  // namespace qv
