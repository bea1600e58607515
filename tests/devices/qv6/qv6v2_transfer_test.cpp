// A QV6 version 2 end to end over a pseudo-terminal, on a simulated device
// of either protocol generation: a filled configuration read equals what the
// device holds; saved, loaded by a fresh program and written to an erased
// device, it lands byte for byte where it was, with the head written in
// place once and both checksums right.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/file_commands.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/actions.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qva7_module.h"
#include "devices/qv6/user_subsets.h"
#include "settings/byte_strings.h"
#include "platform/wall_clock.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kVersion = 0x0200;

// The program with one of the two version-2 modules, on a device of its
// own.
struct Target {
    const char* name;
    std::uint32_t id;
    const TModuleSpec* module;
    void (*registerDevices)(TModuleFactories&, TQV6Windows*);
};
const Target kQv6v2Target{"QV6v2", kQv6Id, &kModuleA0D302v2, RegisterQv6Devices};
const Target kQva7Target{"QVA7", kQva7Id, &kModuleA2D380, RegisterQva7Devices};

struct Rig : ControllerRig {
    Rig(int generation, const sim::Memory& memory, const Target& target = kQv6v2Target)
        : ControllerRig(test::SimulatedDevice(generation, target.id, kVersion)) {
        target.registerDevices(modules, nullptr);
        store.Enable(target.module->Table.ClassName);
        sim.SetMemory(memory);
    }
    VPluggedMemoryMapA0__D3__02_v2& Module() {
        return dynamic_cast<VPluggedMemoryMapA0__D3__02_v2&>(*controller->Maps().at(0));
    }
};

Bytes LaidOut(VUniModule& controller) {
    EXPECT_TRUE(controller.Image().BuildLayout(true, false));
    return test::ShowingBytesOf(controller.Image());
}

sim::Memory Erased() {
    sim::Memory m;
    m.fill(0xFF);
    return m;
}

// The filled configuration of the module's tests, with a user in both
// subsets and an SMS in an input's list, as a file.
class Qv6v2EndToEnd : public ::testing::TestWithParam<int> {
protected:
    test::ExpectDebugAlerts incompleteReads_{test::kAnyDebugAlerts};
    test::TempDir dir_;
    test::NoUrlOpener opener_;
};

TEST_P(Qv6v2EndToEnd, ReadSavedLoadedAndWrittenToTheSameBytes) {
    const int generation = GetParam();
    // A clock that stands still: every layout takes the same time.
    FakeWallClock clock{1709647670};
    ScopedWallClock clockGuard{clock};
    // The device's memory: what a program wrote into it before.
    Bytes image;
    {
        test::ControllerHarness maker;
        RegisterQv6Devices(maker.modules);
        maker.store.Enable(kModuleA0D302v2.Table.ClassName);
        maker.Make();
        ASSERT_FALSE(maker.controller->PlugMemoryMap(kQv6Id, 2, 0, false));
        auto& module = dynamic_cast<VDeviceModule&>(*maker.controller->Maps().at(0));
        test::Qv6v2Fill(module);
        test::Qv6v2(module).OutputValues(7).Texts[3]->LoadBytes("PULS");
        maker.controller->Settings()->RequestCommit();
        image = LaidOut(*maker.controller);
    }
    sim::Memory device = Erased();
    std::copy(image.begin(), image.end(), device.begin());

    Rig reader(generation, device);
    VUniModule& first = reader.Make();
    first.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ("Sklad", reader.Module().StationName()->GetBytes());
    EXPECT_EQ("PULS", reader.Module().OutputValues(7).Texts[3]->GetBytes());
    const Bytes read = LaidOut(first);
    // Only the clock (and its checksum) is the program's own.
    ASSERT_EQ(image.size(), read.size());
    const auto xml = dir_ / "qv6.xml";
    ASSERT_TRUE(TConfigFileCommands(first, opener_).SaveFile(xml));

    Rig writer(generation, Erased());
    VUniModule& second = writer.Make();
    ASSERT_TRUE(TConfigFileCommands(second, opener_).LoadFile(xml, true));
    const Bytes expected = LaidOut(second);
    second.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    const Bytes used(written.begin(), written.begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(expected.size(), static_cast<size_t>(used[16] | used[17] << 8));
    EXPECT_EQ(expected, used);
    EXPECT_EQ(0xFF, written[expected.size()]);
    EXPECT_EQ(test::Qv6Crc(used, 4, 16), used[2] | used[3] << 8);
    EXPECT_EQ(test::Qv6Crc(used, 20, used.size()), used[18] | used[19] << 8);

    // The head: never zeroed first, each byte written once.
    std::vector<int> headWrites(32, 0);
    for (const auto& [address, bytes] : test::MemoryWrites(generation, writer.sim.BytesToDevice())) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const size_t at = static_cast<size_t>(address) + i;
            if (at >= headWrites.size()) break;
            ++headWrites[at];
            EXPECT_EQ(expected[at], bytes[i]) << at;
        }
    }
    EXPECT_EQ(std::vector<int>(32, 1), headWrites);
}

INSTANTIATE_TEST_SUITE_P(Generations, Qv6v2EndToEnd, ::testing::Values(2, 3));

// A firmware 1.x file imported into a new configuration of either version-2
// module lays out and lands on a generation-3 device byte for byte; a fresh
// program reads its users back.
class Qv6v1ImportEndToEnd : public ::testing::TestWithParam<Target> {};

TEST_P(Qv6v1ImportEndToEnd, TheImportedConfigurationIsWrittenToTheDevice) {
    const Target& target = GetParam();
    test::ExpectDebugAlerts incompleteReads{test::kAnyDebugAlerts};
    FakeWallClock clock{1709647670};
    ScopedWallClock clockGuard{clock};
    test::NoUrlOpener opener;
    Rig writer(3, Erased(), target);
    VUniModule& controller = writer.Make();
    ASSERT_FALSE(controller.PlugMemoryMap(target.id, 2, 0, false));
    // The file is of another version of the QV6, or of another device.
    writer.boxes.Expect(target.id == kQv6Id ? "LoadingDiffEepV1" : "LoadingDiffEep1", IDNO);
    writer.boxes.Expect("WantImportOnly", IDYES);
    const auto sample = std::filesystem::path(QV_TEST_SOURCE_DIR) / ".." / "data" / "samples" / "A0-D3-02-v1.xml";
    ASSERT_TRUE(TConfigFileCommands(controller, opener).LoadFile(sample, true));
    ASSERT_EQ(8, writer.Module().Users()->UserCount());
    const Bytes expected = LaidOut(controller);
    ASSERT_FALSE(expected.empty());
    controller.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    EXPECT_EQ(expected, Bytes(written.begin(), written.begin() + static_cast<long>(expected.size())));
    EXPECT_EQ(0xFF, written[expected.size()]);

    Rig reader(3, written, target);
    VUniModule& fresh = reader.Make();
    fresh.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    EXPECT_EQ(8, reader.Module().Users()->UserCount());
    EXPECT_EQ("Sample QV6", reader.Module().StationName()->GetBytes());
}

INSTANTIATE_TEST_SUITE_P(Modules, Qv6v1ImportEndToEnd, ::testing::Values(kQv6v2Target, kQva7Target),
                         [](const auto& info) { return std::string(info.param.name); });

// File - New, three users (two in one subset, one in the other), actions
// to users in the lists of two inputs, a numbered event and a special event
// (on the QVA7 also of an analogue input), written at once: the device gets
// what the same settings saved, loaded by a fresh program and written give,
// and a read of it brings back every subset and every action's users. The
// pointers of the subsets stand before the user block and the lists'
// references before their bodies: a layout measured once would give them
// addresses of another layout. The block keeps its lists in the order they
// were made, so the actions are added in the order a file loads them.
class NewConfigurationEndToEnd : public ::testing::TestWithParam<Target> {};

TEST_P(NewConfigurationEndToEnd, WrittenAtOnceItIsWhatItsSavedFileWrites) {
    const Target& target = GetParam();
    FakeWallClock clock{1709647670};
    ScopedWallClock clockGuard{clock};
    test::NoUrlOpener opener;
    test::TempDir dir;
    struct Action {
        std::uint16_t list;
        TActionKind kind;
        const char* text;
        std::vector<int> users;
    };
    std::vector<Action> actions = {
        {0x0002, akSMS, "Okno", {2, 0}},
        {0x0002, akDTMF, "12#", {1}},
        {0x0105, akSMS, "Dvere", {1, 2}},
        {0x1007, akSMS, "Udalost", {0, 2}},
    };
    if (target.id == kQva7Id) actions.push_back({AnalogueListId(4, 1), akDTMF, "55", {2}});
    actions.push_back({0xFF03, akDTMF, "9", {}});
    const std::vector<std::vector<int>> subsets = {{0, 2}, {1}};

    Rig first(3, Erased(), target);
    VUniModule& made = first.Make();
    made.CreateNewClick(target.id, kVersion);
    VPluggedMemoryMapA0__D3__02_v2& module = first.Module();
    VMostGlobalUserList& users = *module.Users();
    for (const auto& [name, phone, code] : {std::tuple{"Jan", "+420602111222", "1234"},
                                            std::tuple{"Eva", "777888999", "42"}, std::tuple{"Bob", "", "9"}}) {
        TMostGlobalUser user;
        VMostGlobalUserList::InitUserRights(user);
        user.Current.Name = name;
        user.Current.Phone = phone;
        user.Current.Code = code;
        users.EditUsers().push_back(std::move(user));
    }
    users.Changed(nullptr);
    users.MarkDirty();
    for (int s = 0; s < 2; ++s) {
        users.EditRefListUsers(module.Subset(s)->GetRefIndex()) = subsets[static_cast<size_t>(s)];
        users.NotifyRefListOwner(module.Subset(s)->GetRefIndex());
    }
    for (const auto& a : actions) {
        ASSERT_NE(nullptr, test::AddAction(module.List(a.list), a.kind, a.text, a.users)) << a.list;
    }
    made.Settings()->RequestCommit();
    // What a write started now lays out, the first layout since the edits.
    const Bytes atOnce = LaidOut(made);
    made.WriteEEPROM();
    ASSERT_TRUE(first.RunTransfer());
    ASSERT_EQ(first.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory direct = first.sim.GetMemory();
    EXPECT_TRUE(std::equal(atOnce.begin(), atOnce.end(), direct.begin()));
    const auto file = dir / "new.xml";
    ASSERT_TRUE(TConfigFileCommands(made, opener).SaveFile(file));

    Rig second(3, Erased(), target);
    VUniModule& loaded = second.Make();
    ASSERT_TRUE(TConfigFileCommands(loaded, opener).LoadFile(file, true));
    loaded.WriteEEPROM();
    ASSERT_TRUE(second.RunTransfer());
    ASSERT_EQ(second.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_TRUE(direct == second.sim.GetMemory());

    Rig reader(3, direct, target);
    VUniModule& fresh = reader.Make();
    fresh.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    VPluggedMemoryMapA0__D3__02_v2& read = reader.Module();
    EXPECT_EQ(3, read.Users()->UserCount());
    EXPECT_EQ(subsets[0], read.Subset(0)->Members());
    EXPECT_EQ(subsets[1], read.Subset(1)->Members());
    for (const auto& a : actions) {
        SCOPED_TRACE(a.list);
        const VActionList* list = read.List(a.list);
        ASSERT_NE(nullptr, list);
        bool found = false;
        for (int n = 0; n < list->ActionCount(); ++n) {
            const auto* action = dynamic_cast<const VActionWithUsers*>(list->ActionAt(n));
            if (action && action->Text() == a.text) {
                found = true;
                EXPECT_EQ(a.users, action->Users());
            }
        }
        EXPECT_TRUE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, NewConfigurationEndToEnd, ::testing::Values(kQv6v2Target, kQva7Target),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
