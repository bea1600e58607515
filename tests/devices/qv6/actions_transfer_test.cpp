// The action lists end to end: a configuration with three lists (two
// actions sharing one selection of users, a disabled empty list, a list
// without a body among them) written to a simulated generation-3 device over
// a pseudo-terminal, read back by a fresh program, and saved as a file and
// a dump that both load to the same lists and bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "tests/app/controller_harness.h"
#include "tests/app/controller_rig.h"
#include "tests/app/scripted_boxes.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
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
const std::vector<std::uint16_t> kLists = {0x0003, 0x1000, 0x1001, 0xFF02};

void SetUpModule(FakeModule& module, test::Qv6TestLayout& layout) {
    module.buildFn = [&layout](FakeModule& m, VConfigByteArray& image, VSettingTop& settings) {
        layout = test::ActionsShape(kLists);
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
            SetUpModule(*module, layout);
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        store.Enable(kModuleClass);
        sim.SetMemory(memory);
    }
    test::Qv6TestLayout layout;
};

struct Loader : test::ControllerHarness {
    Loader() {
        AddModule(kModuleClass, Listed(), Score, [this](FakeModule& m) { SetUpModule(m, layout); });
        Make();
    }
    test::Qv6TestLayout layout;
};

void Fill(test::Qv6TestLayout& l, VSettingTop& settings) {
    l.AddUser("Jan", "+420602111222", "", "1234");
    l.AddUser("Eva", "777888999", "", "42");
    l.AddUser("Bob", "", "x", "9");
    l.SetMembers(l.notify, {2});
    test::AddAction(l.lists[0], akSMS, "Alarm [DIN1 NAME]", {0, 1});
    test::AddAction(l.lists[0], akDTMF, "12,#", {0, 1});
    l.lists[1]->SetEnabled(false);
    l.lists[1]->Changed(nullptr);
    test::AddAction(l.lists[3], akSMS, "Power off", {2, 0});
    settings.RequestCommit();
}

// What a read must bring back: per list its flags and actions, and the users.
struct Model {
    struct Action {
        int kind;
        std::string text;
        std::vector<std::string> users;
        bool operator==(const Action&) const = default;
    };
    std::vector<int> flags;
    std::vector<std::vector<Action>> lists;
    std::vector<std::string> users;
    bool operator==(const Model&) const = default;
};
Model ModelOf(const test::Qv6TestLayout& l) {
    Model m;
    for (const TMostGlobalUser& u : l.users->Users()) m.users.push_back(u.Current.Name + "|" + u.Current.Phone);
    for (const VActionList* list : l.lists) {
        m.flags.push_back(list->GetFlags());
        std::vector<Model::Action> actions;
        for (int i = 0; i < list->ActionCount(); ++i) {
            const auto* a = static_cast<const VActionWithUsers*>(list->ActionAt(i));
            Model::Action action{a->Kind(), a->Text(), {}};
            for (const int u : a->Users()) action.users.push_back(l.users->Users()[static_cast<std::size_t>(u)].Current.Name);
            actions.push_back(std::move(action));
        }
        m.lists.push_back(std::move(actions));
    }
    return m;
}

TEST(ActionsEndToEnd, WrittenReadSavedAndLoadedToTheSameListsAndBytes) {
    // A read measures the layout before its last bytes have come, which the
    // configuration image reports as an alert each time.
    test::ExpectDebugAlerts incompleteReads{test::kAnyDebugAlerts};
    test::TempDir dir;
    test::NoUrlOpener opener;

    Rig writer(Erased());
    VUniModule& first = writer.Make();
    first.CreateNewClick(kId, kVersion);
    ASSERT_EQ(writer.layout.lists.size(), kLists.size());
    Fill(writer.layout, *first.Settings());
    const Model filled = ModelOf(writer.layout);
    ASSERT_EQ(filled.lists[0].size(), 2u);
    const Bytes expected = LaidOut(first);
    first.WriteEEPROM();
    ASSERT_TRUE(writer.RunTransfer());
    ASSERT_EQ(writer.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    const sim::Memory written = writer.sim.GetMemory();
    for (std::size_t a = 0; a < expected.size(); ++a) ASSERT_EQ(written[a], expected[a]) << a;

    Rig reader(written);
    VUniModule& second = reader.Make();
    second.ReadEEPROM();
    ASSERT_TRUE(reader.RunTransfer());
    ASSERT_EQ(reader.app.QueuedKeys(), std::vector<std::string>{"EepReadOK"});
    ASSERT_EQ(reader.layout.lists.size(), kLists.size());
    EXPECT_EQ(ModelOf(reader.layout), filled);
    // The two actions of the first list share one stored list of users.
    const auto* sms = static_cast<const VActionWithUsers*>(reader.layout.lists[0]->ActionAt(0));
    const auto* dtmf = static_cast<const VActionWithUsers*>(reader.layout.lists[0]->ActionAt(1));
    EXPECT_EQ(reader.layout.users->RefList(sms->GetRefIndex()).Address,
              reader.layout.users->RefList(dtmf->GetRefIndex()).Address);
    EXPECT_EQ(LaidOut(second), expected);

    const auto xml = dir / "actions.xml";
    const auto eep = dir / "actions.eep";
    ASSERT_TRUE(TConfigFileCommands(second, opener).SaveFile(xml));
    ASSERT_TRUE(TConfigFileCommands(second, opener).SaveFile(eep));
    for (const auto& file : {xml, eep}) {
        SCOPED_TRACE(file.filename().string());
        Loader loader;
        ASSERT_TRUE(TConfigFileCommands(*loader.controller, opener).LoadFile(file, true));
        EXPECT_EQ(ModelOf(loader.layout), filled);
        EXPECT_EQ(LaidOut(*loader.controller), expected);
    }
}

}  // namespace
}  // namespace qv
