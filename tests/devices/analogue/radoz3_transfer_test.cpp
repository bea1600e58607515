// The 19-D3-82 module, its variant 23-D3-82 and the version-1 maps of
// A2/A3-D3-80 end to end over a pseudo-terminal, as the program registers
// them without windows: a filled configuration of each firmware line (3.x
// with five users and six events that have users) read from a simulated
// device, saved as a file, loaded into a fresh program and written to an
// erased device, which then holds the same bytes and FF beyond them. The
// machine's clock is fixed, so that the clock text a write takes is the one
// the filled configuration holds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devices/analogue/analogue_devices.h"
#include "devices/analogue/radoz3_module.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/user_lists.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/analogue/holvik_fixtures.h"
#include "tests/devices/analogue/qva37_fixtures.h"
#include "tests/devices/analogue/radoz3_fixtures.h"
#include "tests/devices/basic/filled_configuration.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

struct Line {
    const char* name;
    int generation;
    int major, minor;
    void (*fill)(const TPointerTableLayout&);
    bool users;
    std::uint32_t id = kR3Id;
    const char* className = "19__D3__82";
};

// The program with the analogue modules, as it registers them without
// windows, on a device of its own.
struct Rig : ControllerRig {
    Rig(const Line& line)
        : ControllerRig(test::SimulatedDevice(line.generation, line.id,
                                              static_cast<std::uint16_t>(line.major * 256 + line.minor))) {
        RegisterAnalogueDevices(modules);
        store.Enable(line.className);
        store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
    }
};

// The filled configuration a write sends: levels on shown steps, the bytes
// without an element at 0; in 3.x five users and six events with users.
Bytes Filled(const Line& line) {
    test::ControllerHarness h;
    RegisterAnalogueDevices(h.modules);
    h.store.Enable(line.className);
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(line.id, line.major, line.minor, false));
    auto* module = dynamic_cast<VPluggedMemoryMapRadoz3*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    line.fill(*module->Layout());
    if (line.users) {
        VGlobalUserList* users = module->GlobalUsers();
        for (int u = 0; u < 5; ++u) users->AddNewUser();
        users->SetCurrentText(4, ufPrefix, "420");
        const std::pair<int, std::vector<int>> events[] = {{0, {0}},          {5, {1, 3}},    {0x41, {4}},
                                                           {0x5F, {2, 0}},    {0x82, {1}},    {0x85, {0, 1, 2, 3, 4}}};
        for (const auto& [code, positions] : events) {
            for (int p : positions) module->EventUsers(code)->AddUser(p);
        }
    }
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    return test::ShowingBytesOf(h.controller->Image());
}

class R3EndToEnd : public ::testing::TestWithParam<Line> {
protected:
    // A read measures the layout before its last bytes have come, which the
    // configuration image reports as an alert each time.
    test::ExpectDebugAlerts incompleteReads_{test::kAnyDebugAlerts};
    test::MachineTime machine_;
};

TEST_P(R3EndToEnd, ReadSaveLoadWriteKeepsEveryByte) {
    const Line& line = GetParam();
    const Bytes filled = Filled(line);
    ASSERT_FALSE(filled.empty());
    // The clock text a write takes is in the bytes: the fixed clock and 10 s.
    const Bytes clock = test::R3ClockText();
    if (!line.users) {
        EXPECT_NE(filled.end(), std::search(filled.begin(), filled.end(), clock.begin(), clock.end()));
    }
    test::ExpectEveryByteKept(filled, [&line] { return std::make_unique<Rig>(line); }, 19);
}

INSTANTIATE_TEST_SUITE_P(Lines, R3EndToEnd,
                         ::testing::Values(Line{"V17Gen2", 2, 1, 7, test::R3FillV1, false},
                                           Line{"V20Gen3", 3, 2, 0, test::R3FillV2, false},
                                           Line{"V30Gen3", 3, 3, 0, test::R3FillV3, true},
                                           // The variant: what it keeps out of the file at its
                                           // defaults, every output with a pulse length.
                                           Line{"HolvikV20Gen3", 3, 2, 0, test::HolvikFillV2, false, kHolvikId,
                                                "23__D3__82"},
                                           // The version-1 maps: eight outputs, the bytes they keep
                                           // out of the file at 0.
                                           Line{"Qva37V140Gen2", 2, 1, 40, test::Qva37Fill, false, kA2D380Id,
                                                "A2__D3__80_v1"},
                                           Line{"Qva37KV140Gen3", 3, 1, 40, test::Qva37Fill, false, kA3D380Id,
                                                "A3__D3__80_v1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
