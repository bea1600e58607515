/*
 * Tests the monitoring model that turns a component's monitoring items into groups, a side panel,
 * output commands, age texts and a tree of rows with cell texts. Items are built by hand as
 * generation-3 records, and a lookup that returns the built-in text stands in for the language
 * file, so the expected captions are the built-in ones. The tree tests build a real generation-3
 * component and give it items and channel records, and `Build` must run before any row or cell is
 * read. The age tests check the time-of-day text against fixed values and against python3's
 * datetime arithmetic.
 */
#include "app/monitoring_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "link/qv6v3.h"
#include "platform/wall_clock.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// Items as a generation-3 device describes them.
struct Items {
    TQvMonitoringItems list;

    template <class TValue = TQvUniversal_Monitoring_DIn>
    TQV6v3_Monitoring& Add(std::uint16_t type, std::int32_t index, std::uint8_t group = 0) {
        auto item = std::make_unique<TQV6v3_Monitoring>();
        item->TypeCode = type;
        item->Index = index;
        item->Group = group;
        item->IdText = std::to_string(type) + " " + std::to_string(index);
        item->Value = std::make_unique<TValue>();
        list.push_back(std::move(item));
        return static_cast<TQV6v3_Monitoring&>(*list.back());
    }
};

// Ignores the key and returns the built-in text, so each caption and name is the model's own
// default.
std::string BuiltIn(std::string_view, std::string_view builtIn) { return std::string(builtIn); }

// Renders each group as "caption:item count" so that one comparison checks the order, the captions
// and the sizes together.
std::vector<std::string> Captions(const std::vector<TMonGroup>& groups) {
    std::vector<std::string> out;
    for (const TMonGroup& g : groups) out.push_back(g.Caption + ":" + std::to_string(g.Items.size()));
    return out;
}

TEST(MonitoringModel, GroupsInSlotOrderWithoutEmptyOnes) {
    Items a;
    a.Add(0x1000, 0);
    a.Add(0x3000, 0);
    a.Add(0, 0, 4);   // an input of device group 4: not listed
    a.Add(1, 0);      // read-only byte: not listed
    a.Add(0xFF02, 0);  // signal: shown in the operating information instead
    a.Add(0x1000, 1);
    a.Add(2, 0);
    // Only the two outputs, the auxiliary input (type 2) and the unknown 0x3000 item are counted.
    // The operating-information group comes first with no items, and the input group has nothing
    // of device group 0, so it is dropped.
    EXPECT_EQ(Captions(GroupMonitoringItems(a.list, BuiltIn)),
              (std::vector<std::string>{"Provozn\xED informace:0", "Digit\xE1ln\xED v\xFDstupy:2",
                                        "Pomocn\xE9 digit\xE1ln\xED vstupy:1", "Nezn\xE1m\xE1 skupina:1"}));

    Items none;
    // Even with no items at all, the operating-information group stays as the only group.
    EXPECT_EQ(Captions(GroupMonitoringItems(none.list, BuiltIn)),
              std::vector<std::string>{"Provozn\xED informace:0"});

    // A language file's text replaces the built-in one.
    Items b;
    b.Add(0, 0);
    // Replaces the built-in text only for the key "DigInputs", which shows that the input group's
    // caption is looked up under that key.
    const auto groups = GroupMonitoringItems(b.list, [](std::string_view key, std::string_view builtIn) {
        return key == "DigInputs" ? std::string("Inputs") : std::string(builtIn);
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].Caption, "Inputs");
    EXPECT_EQ(groups[1].Slot, TMonSlot::DigInputs);
}

TEST(MonitoringModel, SidePanelFollowsTheTypeCode) {
    struct Case {
        std::uint16_t type;
        TMonPage page;
        std::string caption;
    };
    // Types 0, 2 and 0x1000 get a built-in caption numbered from one (index 2 shows as 3). The
    // other known pages fall back to the IdText "type index", and 0x5000 has no page and an empty
    // caption.
    const Case cases[] = {
        {0, TMonPage::DIn, "Dig. vstup 3"},
        {2, TMonPage::DIn, "Pomocn\xFD vstup 3"},
        {5, TMonPage::DIn, "5 2"},
        {0x1000, TMonPage::DOut, "Dig. v\xFDstup 3"},
        {0x1001, TMonPage::DOut, "4097 2"},
        {0x2000, TMonPage::Enum, "8192 2"},
        {0x3FFF, TMonPage::Word, "16383 2"},
        {0x4000, TMonPage::String, "16384 2"},
        {0x5000, TMonPage::Unknown, ""},
    };
    for (const Case& c : cases) {
        Items a;
        const TMonSide side = MonitoringSidePanel(&a.Add(c.type, 2), BuiltIn);
        EXPECT_EQ(side.Page, c.page) << c.type;
        EXPECT_EQ(side.Caption, c.caption) << c.type;
    }
    EXPECT_EQ(MonitoringSidePanel(nullptr, BuiltIn).Page, TMonPage::Unknown);
}

TEST(MonitoringModel, OutputCommands) {
    Items a;
    auto& item = a.Add<TQvUniversal_Monitoring_DOut>(0x1000, 0);
    auto& out = static_cast<TQvUniversal_Monitoring_DOut&>(*item.Value);
    // While a pulse runs, the output counts as on for a change, so the request asks for the state
    // 1.
    out.PulseRunning = true;  // shows "P": a change asks for 1
    ASSERT_TRUE(RequestOutputChange(item));
    EXPECT_TRUE(out.WantedState);
    // TakeRequest reports the pending change and clears it, so the second request below starts
    // from no pending request.
    EXPECT_TRUE(out.TakeRequest());
    out.PulseRunning = false;
    out.State = true;  // shows "1": a change asks for 0
    ASSERT_TRUE(RequestOutputChange(item));
    EXPECT_FALSE(out.WantedState);
    EXPECT_TRUE(out.TakeRequest());
    ASSERT_TRUE(RequestOutputImpulse(item));
    EXPECT_TRUE(out.PulseRequest);

    auto& input = a.Add(0, 0);
    // An input's value has no output to switch, so both requests return false.
    EXPECT_FALSE(RequestOutputChange(input));
    EXPECT_FALSE(RequestOutputImpulse(input));
}

// The buttons are there for an output that a request reaches; an input's
// page has none. A component that is not connected holds only what the next
// connection replaces: its outputs cannot be switched, and the page says so.
TEST(MonitoringModel, OutputCommandsStandDisabledWithTheirReason) {
    Items a;
    auto& output = a.Add<TQvUniversal_Monitoring_DOut>(0x1000, 0);
    // Has an output's type code but an input's value, so the kind alone does not make it
    // switchable.
    auto& bare = a.Add<TQvUniversal_Monitoring_DIn>(0x1001, 1);  // an output kind without an output value
    auto& input = a.Add(0, 0);
    auto idle = MakeComponent<TQV6v3>();
    // Returns "key|built-in text", so each reason shows which key it was looked up under.
    const auto lookup = [](std::string_view key, std::string_view builtIn) {
        return std::string(key) + "|" + std::string(builtIn);
    };
    struct Case {
        const char* what;
        TQVUniversal* driver;
        const TQvUniversal_Monitoring* item;
        std::string reason;  // empty: no commands at all
    };
    const Case cases[] = {
        {"nothing focused", idle.get(), nullptr, ""},
        {"an input", idle.get(), &input, ""},
        {"not connected", idle.get(), &output,
         "OutputsNotConnected|V\xFDstupy lze p\xF8" "ep\xEDnat jen u p\xF8ipojen\xE9ho za\xF8\xEDzen\xED."},
        {"no component", nullptr, &output,
         "OutputsNotConnected|V\xFDstupy lze p\xF8" "ep\xEDnat jen u p\xF8ipojen\xE9ho za\xF8\xEDzen\xED."},
        {"not an output's value", idle.get(), &bare, "OutputNotSwitchable|Tento v\xFDstup nelze p\xF8" "ep\xEDnat."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMonOutputCommands commands = MonitoringOutputCommands(c.driver, c.item, lookup);
        // No case here has commands enabled: each one lacks either a switchable output or a
        // connected component.
        EXPECT_FALSE(commands.Enabled);
        EXPECT_EQ(commands.Reason, c.reason);
    }
}

TEST(MonitoringModel, AgeColumn) {
    constexpr double kSecond = 1.0 / 86400;
    // A time of zero means nothing was received yet and shows "-". Times are in days, so kSecond
    // converts seconds.
    EXPECT_EQ(MonitoringAgeText(45000.5, 0), "-");
    EXPECT_EQ(MonitoringAgeText(45000.5, 45000.5 - 2.5 * kSecond), "0:00:02.5");
    // Whole days are dropped.
    EXPECT_EQ(MonitoringAgeText(45002.5, 45000.5 - 3723 * kSecond), "1:02:03.0");
    // Received after the refresh read the clock: no age yet, and no alert.
    EXPECT_EQ(MonitoringAgeText(45000.5, 45000.5 + 0.001 * kSecond), "0:00:00.0");
}

// A generation-3 component holding hand-made items, and a module that
// names some channels.
struct Tree {
    TQVComponentPtr<TQV6v3> driver = MakeComponent<TQV6v3>();
    // Channel records by channel index, for inputs and outputs. An index without a record makes
    // the lookup report false.
    std::map<int, TMonChannelTexts> inputs, outputs;
    TMonitoringTree tree;

    // The item's value, or none.
    template <class TValue = TQvUniversal_Monitoring_DIn>
    TValue* Add(std::uint16_t type, std::int32_t index, bool withValue = true) {
        auto item = std::make_unique<TQV6v3_Monitoring>();
        item->TypeCode = type;
        item->Index = index;
        item->IdText = "id" + std::to_string(type) + "/" + std::to_string(index);
        if (withValue) item->Value = std::make_unique<TValue>();
        driver->MonitoringItems.push_back(std::move(item));
        // Returns a null pointer when the item was made without a value.
        return static_cast<TValue*>(driver->MonitoringItems.back()->Value.get());
    }
    TQvUniversal_Monitoring& Last() { return *driver->MonitoringItems.back(); }
    void Build() { tree.Build(driver.get(), &driver->MonitoringItems, BuiltIn); }
    TMonChannelLookup Channels() {
        return [this](bool output, int index, TMonChannelTexts& texts) {
            auto& map = output ? outputs : inputs;
            const auto it = map.find(index);
            if (it == map.end()) return false;
            texts = it->second;
            return true;
        };
    }
    // The node of the item row `row` of group `group`.
    int Row(int group, int row) const {
        // Roots are indexed by group in the order operating information, inputs, outputs, unknown;
        // the row indexes that group's children.
        return tree.Node(tree.Roots()[static_cast<std::size_t>(group)]).Children[static_cast<std::size_t>(row)];
    }
    std::string Cell(int node, int column, double now = 45000) {
        return tree.CellText(node, column, now, Channels(), BuiltIn);
    }
};

TEST(MonitoringTree, RowsOfGroupsTableAndDependants) {
    Tree t;
    t.Add(0x1000, 0);
    t.Add(0, 0);
    TQvUniversal_Monitoring& input = t.Last();
    t.Add(0x3000, 0);  // the input's dependant
    // The null dependant still gets its own row, which the test relies on below.
    input.Dependants = {&t.Last(), nullptr};
    t.Build();
    ASSERT_TRUE(t.tree.HasItems());
    ASSERT_EQ(t.tree.Roots().size(), 4u);  // operating information, inputs, outputs, unknown
    const auto& info = t.tree.Node(t.tree.Roots()[0]);
    // The operating-information group lists one table row for each row of the component's own
    // monitoring table.
    EXPECT_EQ(info.Children.size(), static_cast<std::size_t>(t.driver->GetMonitoringRowCount()));
    EXPECT_EQ(t.tree.Node(info.Children[0]).Kind, TMonitoringTree::TKind::TableRow);
    // The input has its two dependants as rows, the empty one too.
    const int in = t.Row(1, 0);
    ASSERT_EQ(t.tree.Node(in).Children.size(), 2u);
    const int dep = t.tree.Node(in).Children[0];
    EXPECT_EQ(t.tree.Node(dep).Parent, in);
    EXPECT_EQ(t.Cell(dep, 0), "1");
    EXPECT_EQ(t.Cell(t.tree.Node(in).Children[1], 0), "2");
    // The null dependant's row is numbered but has an empty value cell.
    EXPECT_EQ(t.Cell(t.tree.Node(in).Children[1], 3), "");
    // Group rows show their caption only; table rows the component's table.
    EXPECT_EQ(t.Cell(t.tree.Roots()[2], 0), "Digit\xE1ln\xED v\xFDstupy");
    EXPECT_EQ(t.Cell(t.tree.Roots()[2], 3), "");
    std::string want;
    t.driver->GetMonitoringText(0, 1, want);
    EXPECT_EQ(t.Cell(info.Children[1], 1), want);
    EXPECT_EQ(t.Cell(info.Children[1], 0), "2");
    // The read-only frame: value cells of item rows, column 5 only with dependants.
    EXPECT_TRUE(t.tree.ReadOnlyCell(in, 5));
    EXPECT_FALSE(t.tree.ReadOnlyCell(t.Row(2, 0), 5));
    for (int c : {0, 2, 4}) EXPECT_FALSE(t.tree.ReadOnlyCell(in, c)) << c;
    EXPECT_FALSE(t.tree.ReadOnlyCell(t.tree.Roots()[1], 1));
    EXPECT_FALSE(t.tree.ReadOnlyCell(info.Children[0], 1));

    // A component of no generation with items, and none at all: no rows.
    t.tree.Build(t.driver.get(), nullptr, BuiltIn);
    EXPECT_TRUE(t.tree.Roots().empty());
    EXPECT_FALSE(t.tree.HasItems());
    t.tree.Clear();
    // After Clear, a node that no longer exists reads "?" even with no channel lookup.
    EXPECT_EQ(t.tree.CellText(0, 1, 0, nullptr, BuiltIn), "?");
}

TEST(MonitoringTree, CellTextsWithAndWithoutTheModulesRecords) {
    Tree t;
    t.inputs[1] = {"Door", "closed", "open", ""};
    // The record has an empty name, so the row keeps the built-in name and takes only the state
    // texts.
    t.inputs[2] = {"", "low", "high", ""};
    t.outputs[0] = {"Siren", "off", "on", "beep"};
    t.outputs[2] = {"", "", "", ""};
    t.Add(0, 0);  // no record
    // An active input with a record shows the record's third text.
    t.Add(0, 1)->State = true;
    t.Add(0, 2);  // unnamed, inactive
    auto* out0 = t.Add<TQvUniversal_Monitoring_DOut>(0x1000, 0);
    // A pulsing output with a record shows the record's fourth text in place of its state texts.
    out0->PulseRunning = true;
    t.Add<TQvUniversal_Monitoring_DOut>(0x1000, 1);  // no record
    t.Add<TQvUniversal_Monitoring_DOut>(0x1000, 2);  // record without texts
    t.Add(0x3000, 4, false);  // no value object
    t.Build();
    struct Case {
        int group, row;
        std::string name, value;
    };
    const Case cases[] = {
        {1, 0, "Vstup 1", "0"},
        {1, 1, "Door", "open"},
        {1, 2, "Vstup 3", "low"},
        {2, 0, "Siren", "beep"},
        {2, 1, "id4096/1", "0"},
        {2, 2, "V\xFDstup 3", "0"},
        {3, 0, "id12288/4", "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int node = t.Row(c.group, c.row);
        EXPECT_EQ(t.Cell(node, 0), std::to_string(c.row + 1));
        EXPECT_EQ(t.Cell(node, 1), c.name);
        EXPECT_EQ(t.Cell(node, 2), "=");
        EXPECT_EQ(t.Cell(node, 3), c.value);
        EXPECT_EQ(t.Cell(node, 4), "-");  // never received
        EXPECT_EQ(t.Cell(node, 5), "");
    }
    // "Změnit" on the pulsing output asks for state 1.
    ASSERT_TRUE(RequestOutputChange(*t.tree.Node(t.Row(2, 0)).Item));
    EXPECT_TRUE(out0->WantedState);
}

// The age column against python3's datetime arithmetic.
TEST(MonitoringTree, AgeColumnAgreesWithPython) {
    struct Case {
        TCalendarTime now, stamp;
        int nowMs, stampMs;
    };
    const Case cases[] = {
        {{2026, 3, 1, 12, 0, 5}, {2026, 3, 1, 12, 0, 2}, 500, 0},
        {{2026, 3, 2, 1, 2, 3}, {2026, 2, 28, 23, 59, 59}, 900, 100},
        {{2026, 12, 31, 23, 59, 59}, {2026, 12, 31, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        char script[512];
        // The %% pairs become single % signs in the Python script. Python's .seconds drops whole
        // days just like the model does, and the script rounds to tenths. For example, 28 Feb
        // 23:59:59.1 to 2 Mar 01:02:03.9 is 1 day 1:02:04.8, so "1:02:04.8".
        std::snprintf(script, sizeof script,
                      "import datetime as d\n"
                      "a=d.datetime(%d,%d,%d,%d,%d,%d,%d)\n"
                      "b=d.datetime(%d,%d,%d,%d,%d,%d,%d)\n"
                      "s=(b-a).seconds+(b-a).microseconds/1e6\n"
                      "t=round(s*10)\n"
                      "print('%%d:%%02d:%%02d.%%d'%%(t//36000,t//600%%60,t//10%%60,t%%10),end='')\n",
                      c.stamp.Year, c.stamp.Month, c.stamp.Day, c.stamp.Hour, c.stamp.Minute, c.stamp.Second,
                      c.stampMs * 1000, c.now.Year, c.now.Month, c.now.Day, c.now.Hour, c.now.Minute, c.now.Second,
                      c.nowMs * 1000);
        // The script is wrapped in double quotes for the shell; its own strings use single quotes
        // only.
        const std::string want = test::RunTool("/usr/bin/python3 -c \"" + std::string(script) + "\"");
        // Fails the case instead of comparing against nothing when python3 gives no output.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(MonitoringAgeText(CalendarToDateTime(c.now, c.nowMs), CalendarToDateTime(c.stamp, c.stampMs)), want);
    }
}

}  // namespace
}  // namespace qv
