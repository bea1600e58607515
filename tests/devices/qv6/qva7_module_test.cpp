// The QVA7 module's own behaviour beyond the QV6 version 2 device it
// extends: its bytes and checksums, its identity and scores, the analogue
// inputs' lists, the remember and start-up options and its file's order.
// What every module does the same way is in the conformance suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/qv6/action_list.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qva7_module.h"
#include "platform/wall_clock.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/config_image.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/devices/qv6/qv6v2_oracle.h"
#include "tests/devices/qv6/qva7_fixtures.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ModuleRig;
using Bytes = std::vector<std::uint8_t>;

// Each test gets a freshly plugged QVA7 module from the shared fixture. Q() casts the rig's module
// with a reference dynamic_cast, which throws std::bad_cast if the module is of another type.
struct Qva7Rig : ModuleRig {
    Qva7Rig() : ModuleRig(test::Qva7Fixture()) { EXPECT_TRUE(Plug()); }
    VPluggedMemoryMapA2__D3__80& Q() { return test::Qva7(*module); }
};

using test::OracleCrc;
using test::Word;

TEST(Qva7Module, NewConfigurationIsTheDevicesBytes) {
    Qva7Rig m;
    test::UtcMachine machine;
    const Bytes empty = m.Laid();
    // The expected image is built with the clock text 24/03/05,14:08:00, so the laid image must
    // carry exactly that text. Any other text would change the bytes and both CRCs.
    EXPECT_EQ(test::Qva7EmptyConfiguration("24/03/05,14:08:00"), empty);
    // 322 bytes, traced through the fixture: 50 of header and zeros, then 9 + 16 + 2 + 6 to the
    // analogue records at 83, and 13 × 12 = 156 of them to 239. Then 3 + 4 + 8 to 254, the
    // 17-character clock to 271, FF F2 and 10 bytes to 283, and 13 × 3 empty texts to 322.
    ASSERT_EQ(322u, empty.size());
    // The pinned values guard the CRC routine itself. The next two lines check the stored words
    // against an independent oracle over the same spans: bytes 4..15 for the boot CRC at 2, and
    // bytes 20 to the end for the whole CRC at 18.
    EXPECT_EQ(0x1969, Word(empty, 2));
    EXPECT_EQ(0x3D06, Word(empty, 18));
    EXPECT_EQ(Word(empty, 2), OracleCrc(empty, 4, 16));
    EXPECT_EQ(Word(empty, 18), OracleCrc(empty, 20, empty.size()));
}

// Each firmware line refuses the other's image and leaves its own alone.
TEST(Qva7Module, AQv6Version2ImageIsNotAQva7OneNorTheOtherWay) {
    Qva7Rig qva7;
    const Bytes own = qva7.Laid();
    ModuleRig qv6(test::Qv6v2Fixture());
    ASSERT_TRUE(qv6.Plug());
    const Bytes other = qv6.Laid();
    // A refused read must leave the module untouched, which the comparison with the earlier Laid
    // image checks. The final read shows the refusal came from the foreign image, not from Read
    // failing on any input.
    EXPECT_FALSE(qva7.Read(other));
    EXPECT_EQ(own, qva7.Laid());
    EXPECT_FALSE(qv6.Read(own));
    EXPECT_EQ(other, qv6.Laid());
    EXPECT_TRUE(qva7.Read(own));
}

// Version 2.x is supported, 1.x is older; a newer major one is built after
// the question and outbids the version-1 map of the same identification.
TEST(Qva7Module, ScoresAndNamesTheDevice) {
    test::ControllerHarness h;
    RegisterQva7Devices(h.modules);
    h.store.Enable("A2__D3__80");
    // The version-1 map bids 1001040 for QVA7. That is above the 998000 the QVA7 map gives a 1.x
    // firmware and below the 1002000 it gives major 3, so major 3 goes to the QVA7 map and 1.x to
    // the version-1 one.
    h.AddModule("A2__D3__80_v1", {{kQva7Id, {0x0100}}}, [](std::uint32_t id, int, int) {
        return id == kQva7Id ? 1001040 : 0;
    });
    h.Make();
    VPluggedMemoryMap* module = nullptr;
    // Only a map whose dynamic type is the QVA7 one is kept; if several matched, the last one
    // would be used.
    for (const auto& m : h.controller->Maps()) {
        if (dynamic_cast<VPluggedMemoryMapA2__D3__80*>(m.get())) module = m.get();
    }
    ASSERT_NE(nullptr, module);
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } cases[] = {{kQva7Id, 1, 0, 998000}, {kQva7Id, 2, 0, 3000000}, {kQva7Id, 2, 3, 3000000},
                 {kQva7Id, 3, 0, 1002000}, {kQv6Id, 2, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.score, module->construct(c.id, c.major, c.minor, false)) << c.major << "." << c.minor;
    }
    // The map serves a single device: index 0 is QVA7, and index 1 already gives kNoDevice.
    EXPECT_EQ(kQva7Id, module->DeviceId(0));
    EXPECT_EQ(kNoDevice, module->DeviceId(1));
    // 0x0200 stands for version 2.0, as 0x0100 stood for version 1 in the map added above.
    EXPECT_EQ(0x0200, module->VersionCode(kQva7Id, 0));
    EXPECT_EQ(-1, module->VersionCode(kQv6Id, 0));
    bool known = false;
    std::string name;
    // DeviceName reports through its two out-parameters; known comes back false for an
    // identification the map does not serve.
    module->DeviceName(kQva7Id, 0x0200, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("QVA7", name);
    module->DeviceName(kQv6Id, 0x0200, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ(13, VPluggedMemoryMapA2__D3__80::AnaInputCount());
}

TEST(Qva7Module, EachAnalogueInputHasItsSixLists) {
    Qva7Rig m;
    int lists = 0;
    // Probing every 16-bit id counts all lists the build creates. 78 of the 231 are the analogue
    // inputs' (13 × 6): ids whose high byte 0x80..0x85 picks one of the six lists and whose low
    // byte is the input index 0..12.
    for (int id = 0; id <= 0xFFFF; ++id) lists += m.Q().List(static_cast<std::uint16_t>(id)) != nullptr;
    EXPECT_EQ(231, lists);
    for (const std::uint16_t id : {0x800C, 0x810C, 0x820C, 0x830C, 0x840C, 0x850C}) {
        ASSERT_NE(nullptr, m.Q().List(id)) << std::hex << id;
        EXPECT_NE(nullptr, m.Q().ListWindow(id)) << std::hex << id;
    }
    // 0x800D would be a fourteenth input and 0x8600 a seventh list for input 0; neither exists.
    EXPECT_EQ(nullptr, m.Q().List(0x800D));
    EXPECT_EQ(nullptr, m.Q().List(0x8600));
    for (int n = 0; n < 13; ++n) EXPECT_NE(nullptr, m.Q().AnaInput(n)) << n;
    EXPECT_EQ(nullptr, m.Q().AnaInput(13));

    // Unplugged, nothing of the build is reachable.
    m.module->Unplug();
    EXPECT_EQ(nullptr, m.Q().List(0x8000));
    EXPECT_EQ(nullptr, m.Q().ListWindow(0x850C));
    EXPECT_EQ(nullptr, m.Q().AnaInput(0));
    EXPECT_EQ(nullptr, m.Q().AnalogueTables());
    EXPECT_EQ(nullptr, m.Q().Remember(0));
    EXPECT_EQ(nullptr, m.Q().Startup(0));
}

// References stand in "evtArray" in the order of the four tables: input
// transitions, numbered events, analogue transitions, special events.
TEST(Qva7Module, ListReferencesFollowTheFourTablesInOrder) {
    Qva7Rig a;
    // One id from each table in layout order: an input transition, a numbered event, an analogue
    // transition and a special event.
    const std::uint16_t ids[] = {0x0003, 0x1005, 0x8101, 0xFF04};
    // Filled in another order than laid out.
    for (const std::uint16_t id : {ids[3], ids[2], ids[1], ids[0]}) {
        ASSERT_NE(nullptr, test::AddAction(a.Q().List(id), akDTMF, "12"));
    }
    a.Commit();
    const Bytes b = a.Laid();
    ASSERT_GT(b.size(), 322u);
    // The header word at 28 holds the evtArray address (242 in the empty image), so the references
    // are found wherever the lists pushed them.
    const size_t events = static_cast<size_t>(Word(b, 28));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i], Word(b, events + 6 * i)) << i;  // six bytes a reference
    }
    // Adding lists changes the whole-image CRC, which must be recomputed over bytes 20 to the end.
    EXPECT_EQ(OracleCrc(b, 20, b.size()), Word(b, 18));
    Qva7Rig r;
    ASSERT_TRUE(r.Read(b));
    for (const std::uint16_t id : ids) EXPECT_EQ(1, r.Q().List(id)->ActionCount()) << std::hex << id;
    // Reading and laying again must give the same bytes, so the table order is kept, not merely
    // accepted on reading.
    EXPECT_EQ(b, r.Laid());
}

// Users carry rights: two with equal rights share one record after the
// users, and the file holds each one's rights.
TEST(Qva7Module, UsersWithEqualRightsShareOneRightsRecord) {
    Qva7Rig a;
    VMostGlobalUserList& users = *a.Q().Users();
    ASSERT_TRUE(users.WithRights());
    for (const char* name : {"Anna", "Bob"}) {
        TMostGlobalUser user;
        // Both users get their rights from InitUserRights alone, so their rights records start
        // equal.
        VMostGlobalUserList::InitUserRights(user);
        user.Current.Name = name;
        user.Current.Phone = "+420123";
        users.EditUsers().push_back(std::move(user));
    }
    // The list is told it changed and is marked dirty before Commit; the test relies on this order
    // for the edit to reach the laid bytes.
    users.Changed(nullptr);
    users.MarkDirty();
    a.Commit();
    const Bytes two = a.Laid();
    ASSERT_FALSE(two.empty());
    ASSERT_EQ(2, users.UserCount());
    EXPECT_NE(0, users.Users()[0].RightsAddress);
    EXPECT_EQ(users.Users()[0].RightsAddress, users.Users()[1].RightsAddress);

    // Changing one item of group 2 for the second user makes the two records differ, so each user
    // needs its own.
    users.EditUsers()[1].Current.Rights[2][0] = 0x01;
    users.Changed(nullptr);
    users.MarkDirty();
    a.Commit();
    const Bytes distinct = a.Laid();
    EXPECT_NE(users.Users()[0].RightsAddress, users.Users()[1].RightsAddress);
    // A rights record is 46 bytes. In the golden image user 1's runs from 517 to 563: groups of
    // 11, 8 and 13 items, each with two header bytes (13 + 10 + 15), plus the 8-byte group 3.
    EXPECT_EQ(two.size() + 46, distinct.size());

    a.SaveXml();
    const auto file = (a.h.dir / "configuration.xml").string();
    int status = -1;
    // Four rights elements for the second user, one for each group 0 to 3 of the record.
    EXPECT_EQ("4\n", test::RunTool("xmlstarlet sel -t -v 'count(//UserList/*[2]/rights)' -n " + file, &status));
    Qva7Rig r;
    ASSERT_TRUE(r.Read(distinct));
    ASSERT_EQ(2, r.Q().Users()->UserCount());
    EXPECT_EQ(0x01, r.Q().Users()->Users()[1].Current.Rights[2][0]);
}

// Analogue inputs with equal tables share them in the memory; bytes and the
// file bring every input's tables back.
TEST(Qva7Module, AnalogueInputsShareEqualTablesAndComeBack) {
    Qva7Rig a;
    VMostGlobalAinExtract& tables = *a.Q().AnalogueTables();
    // Sets an input's state count byte to the number of names and stores its names and
    // transitions; each input gets one transition fewer than it has states.
    const auto states = [&](int input, std::vector<std::string> names, std::vector<TAinTransition> levels) {
        VOneAnaInput7& in = *a.Q().AnaInput(input);
        in.CountByte()->LoadValue(static_cast<std::uint8_t>(names.size()));
        tables.Names(input) = std::move(names);
        tables.Transitions(input) = std::move(levels);
    };
    states(0, {"nizko", "vysoko"}, {{100, 5, 16, 16}});
    states(5, {"nizko", "vysoko"}, {{100, 5, 16, 16}});
    states(12, {"L0", "L1", "L2", "L3"}, {{10, 1, 16, 16}, {20, 1, 16, 16}, {30, 1, 16, 16}});
    // Called once, after all three inputs are edited and before Commit.
    tables.TablesChanged();
    a.Q().AnaInput(0)->NameString()->LoadBytes("Teplota");
    a.Q().AnaInput(12)->PostfixString()->LoadBytes("kPa");
    a.Commit();
    const Bytes b = a.Laid();
    ASSERT_FALSE(b.empty());
    const auto occurrences = [&](const std::string& text) {
        int count = 0;
        for (auto it = b.begin(); (it = std::search(it, b.end(), text.begin(), text.end())) != b.end(); ++it) ++count;
        return count;
    };
    // The equal names of inputs 0 and 5 are stored only once.
    EXPECT_EQ(1, occurrences("vysoko"));
    EXPECT_EQ(1, occurrences("Teplota"));
    // Analogue records are 12 bytes each, starting at 83. Per the golden layout the word at offset
    // 3 is the transition table's address, so input 5's record starts at 143 and input 12's at
    // 227. Equal tables give equal addresses.
    EXPECT_EQ(Word(b, 83 + 3), Word(b, 83 + 5 * 12 + 3)) << "inputs 0 and 5 share their state names";
    EXPECT_NE(Word(b, 83 + 3), Word(b, 83 + 12 * 12 + 3));
    EXPECT_EQ(OracleCrc(b, 20, b.size()), Word(b, 18));

    Qva7Rig r;
    ASSERT_TRUE(r.Read(b));
    // Input 7 was never edited and must come back with its default tables too.
    for (const int i : {0, 5, 12, 7}) {
        EXPECT_EQ(tables.Names(i), r.Q().AnalogueTables()->Names(i)) << i;
        EXPECT_EQ(tables.Transitions(i), r.Q().AnalogueTables()->Transitions(i)) << i;
    }
    EXPECT_EQ("kPa", r.Q().AnaInput(12)->Postfix());
    EXPECT_EQ(b, r.Laid());

    const std::string xml = a.SaveXml();
    Qva7Rig x;
    ASSERT_TRUE(x.LoadXml(xml));
    EXPECT_EQ(b, x.Laid());
    // Both the bytes and the file text are compared, so an XML round trip can lose nothing the
    // laid image holds.
    EXPECT_EQ(xml, x.SaveXml());
}

// The remember option alone and a start-up state alone keep their records:
// a write must not lose them. An absent record reads both cleared.
TEST(Qva7Module, RememberAndStartupAloneAreWrittenAndReadBack) {
    // 0x08 is an input's remember bit. An output's bits 0-1 hold its start-up state: 1 shows as H
    // and 2 as R in the frame's combo.
    const struct {
        const char* what;
        bool output;
        int index;
        std::uint8_t flags;
    } cases[] = {{"remember input 1", false, 0, 0x08},
                 {"remember PWR WATCH", false, 8, 0x08},
                 {"output 3 starts H", true, 2, 0x01},
                 {"output 8 remembers", true, 7, 0x02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Qva7Rig a;
        VSettingByte* flags = c.output ? a.Q().OutputValues(c.index).Flags : a.Q().InputValues(c.index).Flags;
        flags->LoadValue(c.flags);
        const Bytes b = a.Laid();
        // The image grows by one record and its empty texts. An input record is 8 bytes with three
        // one-byte empty texts (8 + 3); an output record is 6 bytes with four (6 + 4).
        EXPECT_EQ(b.size(), 322u + (c.output ? 6 + 4 : 8 + 3));
        Qva7Rig r;
        ASSERT_TRUE(r.Read(b));
        VSettingByte* back = c.output ? r.Q().OutputValues(c.index).Flags : r.Q().InputValues(c.index).Flags;
        EXPECT_EQ(c.flags, back->GetValue());
        EXPECT_EQ(b, r.Laid());
    }
    Qva7Rig fresh;
    // A fresh module has both options cleared, yet Remember(0), Remember(8) and Startup(7) exist,
    // while BOX PWR at 9 has no Remember.
    EXPECT_EQ(0, fresh.Q().InputValues(0).Flags->GetValue() & 0x08);
    EXPECT_NE(nullptr, fresh.Q().Remember(0));
    EXPECT_EQ(0, fresh.Q().OutputValues(0).Flags->GetValue() & 0x03);
    EXPECT_NE(nullptr, fresh.Q().Remember(8));
    EXPECT_EQ(nullptr, fresh.Q().Remember(9));  // BOX PWR
    EXPECT_NE(nullptr, fresh.Q().Startup(7));
}

TEST(Qva7Module, TheFileHasThePartsInTheirOrderAndLoadsBack) {
    Qva7Rig a;
    a.Fill();
    a.Q().InputValues(0).Flags->LoadValue(0x28);
    a.Q().OutputValues(1).Flags->LoadValue(0x02);
    a.Commit();
    const std::string xml = a.SaveXml();
    const auto file = (a.h.dir / "configuration.xml").string();
    int status = -1;
    // xmllint prints nothing and exits 0 for a well-formed file. Its stderr is folded in, so any
    // message fails the comparison.
    EXPECT_EQ("", test::RunTool("xmllint --noout " + file + " 2>&1", &status));
    EXPECT_EQ(0, status);
    const auto children = [&](const std::string& path) {
        return test::RunTool("xmlstarlet sel -t -m '" + path + "/*' -v 'name()' -n " + file, &status);
    };
    EXPECT_EQ("General\nUserLists\nUserList\nDigitalInputs\nDigitalOutputs\nAnalogInputs\nNumberedEvents\n"
              "SpecialEvents\n",
              children("/EEPROMmap/configuration"));
    // Inputs 1 to 8 and PWR WATCH carry Remember right after their three texts. Inputs 10 and 11
    // have none and keep their transition times instead.
    for (const char* input : {"DigitalInput[@name='1']", "DigitalInput[@name='8']", "SpecialInput[@name='9']"}) {
        const std::string head = "Name\nStateL\nStateH\nRemember\nInStateMessage\nNegate\n";
        EXPECT_EQ(head, children(std::string("/EEPROMmap/configuration/DigitalInputs/") + input).substr(0, head.size()))
            << input;
    }
    for (const char* input : {"SpecialInput[@name='10']", "SpecialInput[@name='11']"}) {
        EXPECT_EQ("Name\nStateL\nStateH\nInStateMessage\nNegate\nTransitionTimeLH\nTransitionTimeHL\n",
                  children(std::string("/EEPROMmap/configuration/DigitalInputs/") + input))
            << input;
    }
    EXPECT_EQ("Name\nStateL\nStateH\nImpulse\nStartup\nInStateMessage\nNegate\nImpulseDuration\n",
              children("/EEPROMmap/configuration/DigitalOutputs/DigitalOutput[@name='2']"));
    EXPECT_EQ("13\n", test::RunTool("xmlstarlet sel -t -v 'count(//AnalogInputs/AnalogInput)' -n " + file, &status));
    const std::string analogue = children("/EEPROMmap/configuration/AnalogInputs/AnalogInput[@name='13']");
    EXPECT_NE(std::string::npos,
              analogue.find("ActionsLH0\nActionsHL0\nActionsLH1\nActionsHL1\nActionsLH2\nActionsHL2\n"))
        << analogue;
    // The six list names take 66 characters (11 each with the newline), so starting at size − 66
    // means they are the last children.
    EXPECT_EQ(analogue.size() - 66, analogue.find("ActionsLH0")) << "the lists come last";

    Qva7Rig b;
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(0x28, b.Q().InputValues(0).Flags->GetValue());
    // Only the start-up bits 0-1 are compared for the output.
    EXPECT_EQ(0x02, b.Q().OutputValues(1).Flags->GetValue() & 0x03);
    EXPECT_EQ(xml, b.SaveXml());
}

// The remember column of the input rows and the start-up column of the
// output rows edit the flag bits of their channel, and show them back.
TEST(Qva7Frame, RememberAndStartupColumnsEditTheirChannels) {
    ModuleRig m(test::Qva7Fixture(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    VPluggedMemoryMapA2__D3__80& q = test::Qva7(*m.module);
    // The frame's combo boxes come with their items.
    for (int n = 0; n < 8; ++n) m.W("ComboDoutStartup" + std::to_string(n)).items = {"L", "H", "R"};
    // PWR WATCH is the ninth input row; BOX PWR and BATT have no column.
    q.InputValues(8).Flags->LoadValue(0x08);
    // Input 8's 0x08 should tick its checkbox, and output 3's 0x02 selects combo item 2.
    q.OutputValues(3).Flags->LoadValue(0x02);
    // Tick lets the frame show the model's values before the widgets are read.
    m.Tick();
    EXPECT_TRUE(m.W("CheckDinStartup8").visible);
    EXPECT_EQ(1, m.W("CheckDinStartup8").state);
    EXPECT_EQ(0, m.W("CheckDinStartup0").state);
    EXPECT_EQ(0, m.widgets.count("CheckDinStartup9"));
    EXPECT_TRUE(m.W("ComboDoutStartup3").visible);
    EXPECT_EQ(2, m.W("ComboDoutStartup3").index);

    // Each edit sets only its own bits. The click gives input 1 0x08, item 1 gives output 5 0x01,
    // and item 0 clears output 3 to 0.
    m.W("CheckDinStartup1").Click(1);
    m.W("ComboDoutStartup5").Choose(1);
    m.W("ComboDoutStartup3").Choose(0);
    m.Commit();
    EXPECT_EQ(0x08, q.InputValues(1).Flags->GetValue());
    EXPECT_EQ(0x01, q.OutputValues(5).Flags->GetValue());
    EXPECT_EQ(0x00, q.OutputValues(3).Flags->GetValue());
}

// A row for each of the 13 analogue inputs; the scroll bar stays hidden.
TEST(Qva7Frame, ThirteenAnalogueRowsShowEveryInput) {
    ModuleRig m(test::Qva7Fixture(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    VPluggedMemoryMapA2__D3__80& q = test::Qva7(*m.module);
    for (int n = 0; n < 13; ++n) q.AnaInput(n)->NameString()->LoadBytes("A" + std::to_string(n + 1));
    m.Commit();
    // All 13 rows fit on the frame, so there is no row-13 label.
    EXPECT_FALSE(m.W("SBarAnaIn").visible);
    EXPECT_EQ(0, m.widgets.count("LabelAin13"));
    for (int row = 0; row < 13; ++row) {
        // Labels are numbered from 1, while widget names count from 0.
        EXPECT_EQ(std::to_string(row + 1), m.W("LabelAin" + std::to_string(row)).text) << row;
        EXPECT_EQ("A" + std::to_string(row + 1), m.W("EditAinName" + std::to_string(row)).text) << row;
    }
    // Nothing to scroll.
    EXPECT_EQ(0, m.module->ScrollRows(kQva7AnalogueRows, 5));
}

}  // namespace
}  // namespace qv
