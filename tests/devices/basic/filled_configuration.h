// A module's filled configuration as the transfer tests put it into a
// simulated device: plugged as a new configuration, filled, laid out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/device_controller.h"
#include "app/file_commands.h"
#include "devices/basic/basic_devices.h"
#include "devices/kit/device_module.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"

namespace qv::test {

// The bytes a write of the filled configuration sends; none when the module
// does not plug. The module is registered by `registerModules`, or with the
// basic library's.
inline std::vector<std::uint8_t> FilledConfiguration(const char* className, std::uint32_t id, int major, int minor,
                                                     void (*fill)(const TPointerTableLayout&),
                                                     void (*registerModules)(TModuleFactories&) = nullptr) {
    ControllerHarness h;
    if (registerModules) {
        registerModules(h.modules);
    } else {
        RegisterBasicDevices(h.modules);
    }
    h.store.Enable(className);
    h.Make();
    EXPECT_FALSE(h.controller->PlugMemoryMap(id, major, minor, false));
    auto* module = dynamic_cast<VDeviceModule*>(h.controller->ActiveModule());
    if (!module || !module->Layout()) return {};
    fill(*module->Layout());
    h.controller->Settings()->RequestCommit();
    EXPECT_TRUE(h.controller->Image().BuildLayout(true, false));
    return ShowingBytesOf(h.controller->Image());
}

// A filled configuration over the line and through a file: read from a
// device that holds it (the rest of its memory random), saved, loaded into a
// fresh program and written to an erased device. `written` is what the
// second device holds; a failure on the way is the test's. `makeRig` makes a
// program on a device of its own (a ControllerRigOf).
template <class TMakeRig>
void ReadSaveLoadWrite(const std::vector<std::uint8_t>& filled, TMakeRig makeRig, unsigned seed,
                       std::vector<std::uint8_t>& written) {
    NoUrlOpener opener;
    auto first = makeRig();
    sim::Memory memory = sim::RandomMemory(seed);
    std::copy(filled.begin(), filled.end(), memory.begin());
    first->sim.SetMemory(memory);
    VUniModule& reader = first->Make();
    reader.ReadEEPROM();
    ASSERT_TRUE(first->RunTransfer());
    ASSERT_EQ(first->app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_EQ(reader.Image().GetConfigLength(), static_cast<int>(filled.size()));
    EXPECT_EQ(filled, ShowingBytesOf(reader.Image()));
    const auto saved = first->dir / "saved.xml";
    ASSERT_TRUE(TConfigFileCommands(reader, opener).SaveFile(saved));

    auto second = makeRig();
    sim::Memory blank;
    blank.fill(0xFF);
    second->sim.SetMemory(blank);
    VUniModule& writer = second->Make();
    ASSERT_TRUE(TConfigFileCommands(writer, opener).LoadFile(saved, true));
    writer.WriteEEPROM();
    ASSERT_TRUE(second->RunTransfer());
    ASSERT_EQ(second->app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory held = second->sim.GetMemory();
    written.assign(held.begin(), held.end());
}

// The same, expecting the second device to hold the filled configuration's
// bytes and nothing else.
template <class TMakeRig>
void ExpectEveryByteKept(const std::vector<std::uint8_t>& filled, TMakeRig makeRig, unsigned seed) {
    std::vector<std::uint8_t> written;
    ReadSaveLoadWrite(filled, makeRig, seed, written);
    if (::testing::Test::HasFatalFailure()) return;
    for (size_t a = 0; a < filled.size(); ++a) ASSERT_EQ(filled[a], written[a]) << a;
    for (size_t a = filled.size(); a < written.size(); ++a) ASSERT_EQ(0xFF, written[a]) << a;
}

}  // namespace qv::test
