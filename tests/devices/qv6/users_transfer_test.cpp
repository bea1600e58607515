// The users of a QVA7-like configuration end to end: written to a simulated
// generation-3 device (A0-D3-02 version 2.0) over a pseudo-terminal, read
// back by a fresh program, saved as a file and a dump that both load to the
// same bytes, and a damaged block that fails the read without touching the
// configuration already loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/qv6_test_layout.h"
#include "tests/devices/qv6/transfer_util.h"

namespace qv {
namespace {

using ControllerRig = test::ControllerRigOf<test::ScriptedBoxes>;
using Bytes = std::vector<std::uint8_t>;
using test::Erased;
using test::FakeModule;
using test::LaidOut;

constexpr std::uint32_t kId = 0xA0D302;
constexpr std::uint16_t kVersion = 0x0200;
constexpr const char* kModuleClass = "A0__D3__02_v2";

// The module: the users' test layout in the rights form.
void SetUpModule(FakeModule& module, test::Qv6TestLayout& layout) {
    module.buildFn = [&layout](FakeModule& m, VConfigByteArray& image, VSettingTop& settings) {
        layout = test::Qv6TestLayout{};
        layout.withRights = true;
        layout.Build(m.GetOwner().EepSettings(), image, settings,
                     *m.GetOwner().XmlRoot().GetNode("configuration", true));
    };
}

std::vector<FakeModule::Listed> Listed() { return {{kId, {kVersion}}}; }
int Score(std::uint32_t id, int, int) { return id == kId ? kScoreSupported : 0; }

struct Rig : ControllerRig {
    explicit Rig(const sim::Memory& memory) : ControllerRig(test::SimulatedDevice(3, kId, kVersion)) {
        modules.Register(kModuleClass, [this](IDeviceController& owner, int) {
            auto module = std::make_unique<FakeModule>(owner, Listed(), Score);
            SetUpModule(*module, users);
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        store.Enable(kModuleClass);
        sim.SetMemory(memory);
    }
    test::Qv6TestLayout users;
};

// A program without a line that loads a file.
struct Loader : test::ControllerHarness {
    Loader() {
        AddModule(kModuleClass, Listed(), Score, [this](FakeModule& m) { SetUpModule(m, users); });
        Make();
    }
    test::Qv6TestLayout users;
};

// Three users, one with other rights, in both subsets.
void Fill(test::Qv6TestLayout& l, VSettingTop& settings) {
    l.AddUser(BuiltInText(U"Jiří"), "+420602111222", "Sklad: ", "1234");
    l.AddUser("Eva", "777888999", "", "42");
    l.AddUser("Bob", "", "x", "9");
    l.users->EditUsers()[1].Current.Rights[2][5] = kRightRead;
    l.SetMembers(l.notify, {2, 0});
    l.SetMembers(l.canConfig, {1});
    settings.RequestCommit();
}

// What a read must bring back: the users and the subsets' members.
struct Model {
    std::vector<TMostUserFields> users;
    std::vector<int> notify, canConfig;
    bool operator==(const Model&) const = default;
};
Model ModelOf(const test::Qv6TestLayout& l) {
    Model m;
    for (const TMostGlobalUser& u : l.users->Users()) m.users.push_back(u.Current);
    m.notify = l.notify->Members();
    m.canConfig = l.canConfig->Members();
    return m;
}

class UsersEndToEnd : public ::testing::Test {
protected:
    // A read measures the layout before its last bytes have come, which the
    // configuration image reports as an alert each time.
    test::ExpectDebugAlerts incompleteReads_{test::kAnyDebugAlerts};
    test::TempDir dir_;
    test::NoUrlOpener opener_;
};

TEST_F(UsersEndToEnd, WrittenReadSavedAndLoadedToTheSameBytes) {
    // Written to an erased device: its memory is the layout.
    Rig writer(Erased());
    VUniModule& first = writer.Make();
    first.CreateNewClick(kId, kVersion);
    ASSERT_NE(writer.users.users, nullptr);
    Fill(writer.users, *first.Settings());
    const Model filled = ModelOf(writer.users);
    const Bytes expected = LaidOut(first);
    ASSERT_GT(expected.size(), 150u);
    first.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    for (std::size_t a = 0; a < expected.size(); ++a) ASSERT_EQ(written[a], expected[a]) << a;
    EXPECT_EQ(written[expected.size()], 0xFF);

    // Read by a fresh program: the same model and bytes; saved both ways.
    Rig reader(written);
    VUniModule& second = reader.Make();
    second.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_NE(reader.users.users, nullptr);
    EXPECT_EQ(ModelOf(reader.users), filled);
    EXPECT_EQ(LaidOut(second), expected);
    const auto xml = dir_ / "users.xml";
    const auto eep = dir_ / "users.eep";
    ASSERT_TRUE(TConfigFileCommands(second, opener_).SaveFile(xml));
    ASSERT_TRUE(TConfigFileCommands(second, opener_).SaveFile(eep));

    for (const auto& file : {xml, eep}) {
        SCOPED_TRACE(file.filename().string());
        Loader loader;
        ASSERT_TRUE(TConfigFileCommands(*loader.controller, opener_).LoadFile(file, true));
        EXPECT_EQ(ModelOf(loader.users), filled);
        EXPECT_EQ(LaidOut(*loader.controller), expected);
    }
}

TEST_F(UsersEndToEnd, ADamagedBlockFailsTheReadAndKeepsTheLoadedConfiguration) {
    // The configuration to keep, as a file.
    Loader maker;
    ASSERT_FALSE(maker.controller->PlugMemoryMap(kId, 2, 0, false));
    Fill(maker.users, *maker.controller->Settings());
    const Model loaded = ModelOf(maker.users);
    const Bytes expected = LaidOut(*maker.controller);
    const auto xml = dir_ / "kept.xml";
    ASSERT_TRUE(TConfigFileCommands(*maker.controller, opener_).SaveFile(xml));

    // The device: the same bytes, but the UsersNotify list's first entry
    // points into the middle of a user record.
    sim::Memory damaged = Erased();
    std::copy(expected.begin(), expected.end(), damaged.begin());
    const int listAt = expected[4] | expected[5] << 8;
    damaged[static_cast<std::size_t>(listAt) + 1] += 1;

    Rig rig(damaged);
    VUniModule& controller = rig.Make();
    ASSERT_TRUE(TConfigFileCommands(controller, opener_).LoadFile(xml, true));
    ASSERT_EQ(ModelOf(rig.users), loaded);
    controller.ReadEEPROM();
    ASSERT_TRUE(rig.RunTransfer());
    EXPECT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{"EepReadFail"});
    EXPECT_EQ(ModelOf(rig.users), loaded);
    EXPECT_EQ(LaidOut(controller), expected);
}

}  // namespace
}  // namespace qv
