/*
 * Tests TNamedBindings, which holds controls registered under frame names. These are plain texts
 * and checks, per-channel row edits and checks, and row records. BindAll binds them all to a fake
 * device frame and returns the names the frame lacks. Rows show a page of channels starting at a
 * scroll position. ScrollRows, or the rows' scroll bar, rebinds each row to the channel now under
 * it and unbinds channels that scroll off. Values reach the widgets only after a commit and
 * refresh of the settings. The free helpers ScrollPage, ClampScrollPosition, ChannelOfRow,
 * RowOfChannel and RowText compute which channel a row shows and the name it binds.
 */
#include "devices/kit/named_bindings.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devices/kit/row_spec.h"
#include "devices/kit/scrolled_rows.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/debug_alerts.h"
#include "tests/devices/kit/fake_frame.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

// Three bytes of eight send bits cover the 24 channels, and eight rows are shown at once.
constexpr int kChannels = 24;

// 24 channels shown 8 at a time: a name and a send bit each.
constexpr TRowField kFields[] = {
    {.Control = "EditName%1", .Template = "TemplName", .Element = "Name", .Value = TRowValue::Text, .Source = 0},
    {.Control = "CheckSend%1", .Template = "TemplSend", .Element = "Send", .Value = TRowValue::Bit, .Source = 0},
};
// Positional fields in the same order as kScrolled's designated ones. The channel key and label
// count from 1, so the row showing channel 5 is labelled "6".
constexpr TRowSpec kRows = {"Inputs", "Input", "%1", 1, kChannels, 8, 0, "TemplLabel", "LabelInput%1", "%1", 1,
                            kFields};

// Fixture with a station edit, 24 name edits and 24 send checks, all registered before any frame
// is bound. services is declared before settings, which takes it at construction.
struct Bound {
    // Names are loaded as "n0" to "n23", so a widget's text shows which channel it is bound to.
    Bound() {
        station = settings.Make<VSettingVarByteArray>();
        bindings.Text("EditStation", station->MakeDependant<VSVBA2TEdit>(nullptr));
        for (int c = 0; c < kChannels; ++c) {
            names[static_cast<size_t>(c)] = settings.Make<VSettingVarByteArray>();
            names[static_cast<size_t>(c)]->LoadBytes("n" + std::to_string(c));
            edits[static_cast<size_t>(c)] =
                bindings.RowEdit(kRows, 0, c, names[static_cast<size_t>(c)]->MakeDependant<VSVBA2TEdit>(nullptr));
        }
        for (int b = 0; b < kChannels / 8; ++b) {
            auto* byte = settings.Make<VSettingByte>();
            bytes[static_cast<size_t>(b)] = byte;
            VSettingBitByte* bits = byte->MakeDependant<VSettingBitByte>();
            for (int i = 0; i < 8; ++i) {
                // The channel of bit i in byte b is b*8+i. For example, b=0 and i=7 gives channel
                // 7, which a test later reads back as 0x80 in bytes[0].
                bindings.RowCheck(kRows, 1, b * 8 + i, bits->GetBit(i)->MakeDependant<VSettingBit2Check>(nullptr, "", "", -1));
            }
        }
        // Commits the loaded values before any test binds a frame. Tests call Commit after each
        // change so that bound widgets and settings exchange the new values.
        settings.RequestCommit();
        settings.Refresh();
    }
    void Commit() {
        settings.RequestCommit();
        settings.Refresh();
    }
    // at() throws std::out_of_range for a name the frame never created a widget for.
    test::FakeWidget& W(const std::string& name) { return *widgets.at(name); }

    test::FakeServices services;
    VSettingTop settings{services};
    VSettingVarByteArray* station = nullptr;
    std::array<VSettingVarByteArray*, kChannels> names{};
    std::array<VSVBA2TEdit*, kChannels> edits{};
    // One byte for each eight channels, indexed by channel / 8.
    std::array<VSettingByte*, kChannels / 8> bytes{};
    TNamedBindings bindings;
    test::FakeWidgets widgets;
};

// At position 0, row r shows channel r. Find("EditName3") therefore yields channel 3's edit. No
// row 8 exists, so Find("EditName8") is null.
TEST(NamedBindings, OneCallBindsEveryControlByItsName) {
    Bound b;
    test::FakeDeviceFrame frame(b.widgets);
    EXPECT_TRUE(b.bindings.BindAll(frame).empty());
    // The station and the eight visible rows of each field.
    EXPECT_EQ(1u + 8 + 8, b.widgets.size());
    EXPECT_EQ(b.bindings.ControlNames().size(), b.widgets.size());
    for (const auto& [name, widget] : b.widgets) EXPECT_NE(nullptr, widget->boundTo) << name;
    EXPECT_EQ("n7", b.W("EditName7").text);
    EXPECT_EQ(b.edits[3], b.bindings.Find("EditName3"));
    EXPECT_EQ(nullptr, b.bindings.Find("EditName8"));
}

// A control the frame lacks is a debug alert, and said.
TEST(NamedBindings, AMissingControlIsAnAlert) {
    Bound b;
    // The frame offers only three names. Of the 17 bound, 14 are missing, and each raises one
    // debug alert. The first missing name is the first one not offered, in registration order.
    test::FakeDeviceFrame frame(b.widgets, {"EditStation", "EditName0", "CheckSend0"});
    test::ExpectDebugAlerts alerts(14);
    const std::vector<std::string> missing = b.bindings.BindAll(frame);
    EXPECT_EQ(14u, missing.size());
    EXPECT_EQ("EditName1", missing.front());
}

// Scrolling binds the channels from the position on to the rows and lets
// the others go; the labels number the channels shown.
TEST(NamedBindings, ScrolledRowsShowTheChannelsFromThePosition) {
    Bound b;
    test::FakeDeviceFrame frame(b.widgets);
    b.bindings.BindAll(frame);
    const struct {
        int asked, position;
    } positions[] = {{20, 16}, {-3, 0}, {5, 5}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p.asked);
        EXPECT_EQ(p.position, b.bindings.ScrollRows(kRows, p.asked, frame));
        EXPECT_EQ(p.position, b.bindings.Position(kRows));
        // Only after the commit do the newly bound edits show their channels' texts.
        b.Commit();
        for (int row = 0; row < 8; ++row) {
            const int channel = p.position + row;
            EXPECT_EQ("n" + std::to_string(channel), b.W("EditName" + std::to_string(row)).text);
            EXPECT_EQ(std::to_string(channel + 1), b.W("LabelInput" + std::to_string(row)).text);
        }
    }
    // At position 5 row 0 edits channel 5; channel 0 holds no control.
    b.W("EditName0").Type("pět");
    b.W("EditName0").Leave();
    b.Commit();
    EXPECT_EQ("pět", b.names[5]->GetBytes());
    EXPECT_EQ("n0", b.names[0]->GetBytes());
    // At position 5, row 2 is channel 7, which is bit 7 of byte 0, giving 0x80.
    b.W("CheckSend2").Click(ICheckControl::Checked);
    b.Commit();
    EXPECT_EQ(0x80, b.bytes[0]->GetValue());  // channel 7
    // Channel 0 scrolled off the page, so its edit holds no control.
    EXPECT_EQ(nullptr, b.edits[0]->GetControl());
}

// A check flagged AboveBasic shows only at a user level above 0. An edit with Registered false is
// left out of Registered() but can still be found by name.
TEST(NamedBindings, UserLevelAndRegistration) {
    test::FakeServices services;
    VSettingTop settings{services};
    auto* bit = settings.Make<VSettingBit>();
    auto* text = settings.Make<VSettingVarByteArray>();
    TNamedBindings bindings;
    auto* check = bindings.Check("CheckExpert", bit->MakeDependant<VSettingBit2Check>(nullptr, "", "", -1),
                                 {.AboveBasic = true});
    auto* edit = bindings.Text("EditShared", text->MakeDependant<VSVBA2TEdit>(nullptr), {.Registered = false});
    test::FakeWidgets widgets;
    test::FakeDeviceFrame frame(widgets);
    bindings.BindAll(frame);
    for (int level : {0, 1, 0, 2}) {
        bindings.ApplyUserLevel(level);
        EXPECT_EQ(level > 0, widgets.at("CheckExpert")->visible) << level;
        EXPECT_TRUE(widgets.at("EditShared")->visible) << level;
    }
    EXPECT_EQ(std::vector<VSetting*>{check}, bindings.Registered());
    EXPECT_EQ(edit, bindings.Find("EditShared"));
}

// A record that binds a whole row: here one name edit a channel.
class NameRecord : public IRowRecord {
public:
    explicit NameRecord(VSVBA2TEdit* edit) : edit_(edit) {}
    // With null controls the record loses its row. The edit is then unbound and the bind still
    // counts as found. With controls present, it is found only if the frame has the row's edit.
    bool BindRow(IControlSource* controls, int row) override {
        // RowText puts the row number into the pattern, so row 0 yields "EditName0".
        TControlPtr<ITextControl> control = controls ? controls->Text(RowText("EditName%1", row)) : nullptr;
        const bool found = !controls || control;
        edit_->BindControl(std::move(control));
        rows.push_back(row);
        return found;
    }
    std::vector<int> rows;  // every bind, -1 for none

private:
    VSVBA2TEdit* edit_;
};

constexpr TRowField kNameField[] = {
    {.Control = "EditName%1", .Template = "TemplName", .Element = "Name", .Value = TRowValue::Text, .Source = 0},
};
// The same rows as kRows, with one name field and a scroll bar named "SBarInputs".
constexpr TRowSpec kScrolled = {.List = "Inputs",
                                .Row = "Input",
                                .KeyPattern = "%1",
                                .KeyBase = 1,
                                .Channels = 24,
                                .Shown = 8,
                                .HintBase = 0,
                                .LabelTemplate = "TemplLabel",
                                .LabelControl = "LabelInput%1",
                                .LabelCaption = "%1",
                                .LabelBase = 1,
                                .Fields = kNameField,
                                .ScrollBar = "SBarInputs"};

// Records bind their rows as a whole; the rows' bar scrolls over the
// channels that have records, up to their last full page, and shows only
// while there are more of them than rows.
TEST(NamedBindings, RowRecordsAndTheirScrollBar) {
    // With 10 channels the bar shows and the last full page starts at channel 2. With 8 channels
    // everything fits, the bar hides and the last page starts at 0.
    for (const int channels : {10, 8}) {
        SCOPED_TRACE(channels);
        test::FakeServices services;
        VSettingTop settings{services};
        TNamedBindings bindings;
        std::vector<std::unique_ptr<NameRecord>> records;
        std::vector<VSettingVarByteArray*> names;
        for (int c = 0; c < channels; ++c) {
            names.push_back(settings.Make<VSettingVarByteArray>());
            names.back()->LoadBytes("n" + std::to_string(c));
            records.push_back(std::make_unique<NameRecord>(names.back()->MakeDependant<VSVBA2TEdit>(nullptr)));
            bindings.RowRecord(kScrolled, c, records.back().get());
        }
        settings.RequestCommit();
        test::FakeWidgets widgets;
        test::FakeDeviceFrame frame(widgets);
        EXPECT_TRUE(bindings.BindAll(frame).empty());
        EXPECT_EQ(bindings.ControlNames().size(), widgets.size());
        // Channels counts the records registered for the rows, not the spec's 24.
        EXPECT_EQ(channels, bindings.Channels(kScrolled));
        test::FakeWidget& bar = *widgets.at("SBarInputs");
        EXPECT_EQ(channels > 8, bar.visible);
        // Records are not entered in the registered settings.
        EXPECT_TRUE(bindings.Registered().empty());

        // Sliding to 5 clamps to channels - 8: 2 for ten channels, 0 for eight.
        bar.Slide(5);
        const int last = channels - 8;
        EXPECT_EQ(last, bar.position);
        EXPECT_EQ(last, bindings.Position(kScrolled));
        settings.Refresh();
        EXPECT_EQ("n" + std::to_string(last), widgets.at("EditName0")->text);
        EXPECT_EQ(std::to_string(last + 1), widgets.at("LabelInput0")->text);
        // Each record was bound once per move: its row, or none.
        EXPECT_EQ((std::vector<int>{0, channels > 8 ? -1 : 0}), records[0]->rows);

        // After ReleaseRows every widget is unbound and the bar no longer moves the rows'
        // position.
        bindings.ReleaseRows();
        for (const auto& [name, widget] : widgets) EXPECT_EQ(nullptr, widget->boundTo) << name;
        bar.Slide(0);
        EXPECT_EQ(last, bindings.Position(kScrolled));
    }
}

// ScrollPage is the smaller of channels and shown. ClampScrollPosition keeps the position between
// 0 and channels - page, so 20 of 24 on a page of 8 gives 16. ChannelOfRow is row + position when
// the row lies in the page, for example 3 + 2 = 5, and -1 otherwise. RowOfChannel is its inverse,
// and -1 for a channel before or past the page.
TEST(ScrolledRows, WhichChannelARowShows) {
    EXPECT_EQ(8, ScrollPage(24, 8));
    EXPECT_EQ(5, ScrollPage(5, 8));
    const struct {
        int position, channels, page, clamped;
    } clamps[] = {{20, 24, 8, 16}, {-1, 24, 8, 0}, {3, 8, 8, 0}, {3, 5, 5, 0}, {7, 24, 8, 7}};
    for (const auto& c : clamps) EXPECT_EQ(c.clamped, ClampScrollPosition(c.position, c.channels, c.page)) << c.position;
    const struct {
        int row, position, channel;
    } rows[] = {{0, 20, 16}, {7, 20, 23}, {8, 0, -1}, {-1, 0, -1}, {3, 2, 5}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.channel, ChannelOfRow(r.row, r.position, 24, 8)) << r.row << " " << r.position;
        if (r.channel >= 0) EXPECT_EQ(r.row, RowOfChannel(r.channel, r.position, 24, 8));
    }
    EXPECT_EQ(-1, RowOfChannel(1, 2, 24, 8));
    EXPECT_EQ(-1, RowOfChannel(24, 16, 24, 8));
    EXPECT_EQ(-1, ChannelOfRow(4, 0, 3, 3));
}

// A record binds a whole row in one call: its controls in the fields'
// order (a check box for a bit), none when it loses its row; the names the
// fields give, from their own base, are the frame's.
TEST(NamedBindings, RecordsBindWholeRows) {
    // NameBase 1 makes the check names count from 1, so row 0 binds "LabelCode0" and
    // "CheckPhone1".
    static constexpr TRowField fields[] = {
        {.Control = "LabelCode%1", .Template = "TemplCode", .Element = "Code", .Value = TRowValue::Text, .Source = 0},
        {.Control = "CheckPhone%1", .Template = "TemplPhone", .Element = "T1", .Value = TRowValue::Bit, .Source = 0,
         .NameBase = 1},
    };
    // Five channels, two rows shown, no labels and no scroll bar.
    static constexpr TRowSpec rows = {.List = "Events", .Row = "Event", .KeyPattern = "%1", .KeyBase = 0, .Channels = 5,
                               .Shown = 2, .HintBase = 0, .LabelTemplate = nullptr, .LabelControl = nullptr,
                               .LabelCaption = nullptr, .LabelBase = 0, .Fields = fields};
    TNamedBindings bindings;
    // By record: how many controls it holds; each writes its number into them.
    std::vector<size_t> held(5, 0);
    for (int c = 0; c < 5; ++c) {
        // The record writes its channel number into each control it is given. It stores how many
        // it got, which is 0 when it loses its row.
        bindings.RowRecord(rows, c, [&held, c](TRowControls controls) {
            held[static_cast<size_t>(c)] = controls.Texts.size() + controls.Checks.size();
            for (auto& t : controls.Texts) t->SetText(std::to_string(c));
            for (auto& k : controls.Checks) k->SetHint(std::to_string(c));
        });
    }
    // The names are listed row by row, each row in the fields' order.
    EXPECT_EQ((std::vector<std::string>{"LabelCode0", "CheckPhone1", "LabelCode1", "CheckPhone2"}),
              bindings.ControlNames());
    // Record controls cannot be looked up by name and are not registered.
    EXPECT_EQ(nullptr, bindings.Find("LabelCode0"));
    EXPECT_TRUE(bindings.Registered().empty());
    test::FakeWidgets widgets;
    test::FakeDeviceFrame frame(widgets);
    EXPECT_TRUE(bindings.BindAll(frame).empty());
    EXPECT_EQ((std::vector<size_t>{2, 2, 0, 0, 0}), held);
    EXPECT_EQ("1", widgets.at("LabelCode1")->text);
    EXPECT_EQ("1", widgets.at("CheckPhone2")->hint);
    // Asked 7 clamps to 5 - 2 = 3. Channels 0 and 1 are handed no controls, while channels 3 and 4
    // take rows 0 and 1. Row 1's check is "CheckPhone2", so it gets channel 4's hint.
    EXPECT_EQ(3, bindings.ScrollRows(rows, 7, frame));
    EXPECT_EQ((std::vector<size_t>{0, 0, 0, 2, 2}), held);
    EXPECT_EQ("3", widgets.at("LabelCode0")->text);
    EXPECT_EQ("4", widgets.at("CheckPhone2")->hint);
    // Scrolling reuses the four widgets and creates no new ones.
    EXPECT_EQ(4u, widgets.size());
}

// Every "%1" is replaced, a pattern without one is returned as it is, and a null pattern gives an
// empty string.
TEST(RowText, EveryPlaceholderTakesTheNumber) {
    EXPECT_EQ("T3", RowText("T%1", 3));
    EXPECT_EQ("a12b12", RowText("a%1b%1", 12));
    EXPECT_EQ("plain", RowText("plain", 4));
    EXPECT_EQ("", RowText(nullptr, 4));
}

}  // namespace
}  // namespace qv
