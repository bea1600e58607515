// Per-channel groups and three-level analogue inputs: when a record is laid
// out (one table per group), what Measure and Parse make of absent and
// unread records, and the row bindings with their buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/xml_tree.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/phone_lists.h"
#include "settings/user_lists.h"
#include "tests/settings/fake_controls.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeWidget;

// A record as a device module builds it: the index byte, the texts
// group's pointer and the flag byte; the texts group itself stands after.
struct Channel {
    explicit Channel(test::FakeServices& services) : top(services), elements(services) {}

    // Each call makes a new zero-terminated text, owned by top.
    VSVBA_ZeltString* Text() { return top.Make<VSVBA_ZeltString>(); }
    // The record's first three elements are the channel index byte, the texts group's address
    // pointer and the flag byte.
    void Place(VEepSettingGroup* record, int index) {
        record->addSubSetting(elements.Make<VESFixedByte>(static_cast<std::uint8_t>(index)))
            ->addSubSetting(texts->GetAddrPointer())
            ->addSubSetting(flags->GetEep());
    }
    // Lays the record out (both passes) from 0; its length.
    int Written(VConfigByteArray& image, VEepSetting& record) {
        image.ClearShowingStates();
        int measured = 0;
        // The measuring pass runs first, and the real write must end at the same position.
        EXPECT_TRUE(record.Write(image, measured, true));
        int pos = 0;
        EXPECT_TRUE(record.Write(image, pos, false));
        EXPECT_EQ(pos, measured);
        return pos;
    }

    // The layout elements go first, as when a module is unplugged.
    VSettingTop top;
    TEepSettingList elements;
    // These initializers use elements and top, so they depend on being declared after both.
    VESGZeltGroup* texts = elements.Make<VESGZeltGroup>("texts");
    VSettingByte* flags = top.Make<VSettingByte>();
};

class ChannelGroups : public ::testing::Test {
protected:
    ChannelGroups() { image.SetMemorySize(2048); }
    test::FakeServices services;
    VConfigByteArray image{services};
};

TEST_F(ChannelGroups, InputIsWrittenOnlyWhenItCarriesSomething) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 3> masks;
        std::uint8_t flags;
        std::array<const char*, 5> texts;  // name, L, H, L->H, H->L
        const char* phone;
        int timeLH;
        bool written;
    };
    // As the cases show, masks[0] gates the L and H texts, masks[1] the L->H text and masks[2] the
    // H->L text. A name alone, or texts whose bit is clear, do not make the record. A phone number
    // or a time other than 16 does.
    const std::vector<Case> cases = {
        {"named, state texts empty", {1, 2, 4}, 1, {"in", "", "", "", ""}, "", 16, false},
        {"named with an L text", {1, 2, 4}, 1, {"in", "lo", "", "", ""}, "", 16, true},
        {"state texts without the mask bit", {1, 2, 4}, 2, {"in", "lo", "hi", "", ""}, "", 16, false},
        {"a bit outside the masks", {1, 2, 4}, 0x80, {"", "", "", "", ""}, "", 16, false},
        {"L->H text with its bit", {1, 2, 4}, 2, {"", "", "", "up", ""}, "", 16, true},
        {"H->L text without its bit", {1, 2, 4}, 2, {"", "", "", "", "down"}, "", 16, false},
        {"a phone number", {1, 2, 4}, 0, {"", "", "", "", ""}, "123", 16, true},
        {"a time other than 16", {1, 2, 4}, 0, {"", "", "", "", ""}, "", 17, true},
        {"bit 5 gates the state texts", {32, 0, 0}, 32, {"in", "", "hi", "", ""}, "", 16, true},
        {"no transition mask", {32, 0, 0}, 0xFF, {"", "", "", "up", "down"}, "", 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channel ch(services);
        std::array<VSVBA_ZeltString*, 5> texts;
        for (auto& t : texts) t = ch.Text();
        VPhoneList* phones = ch.top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 0);
        VSettingWord* timeLH = ch.top.Make<VSettingWord>();
        VSettingWord* timeHL = ch.top.Make<VSettingWord>();
        // timeHL stays at 16, which by itself does not make the record, so only timeLH varies
        // between cases.
        timeHL->LoadValue(16);
        auto* input = ch.elements.Make<VOneDigInput>(
            3, nullptr, ch.texts, phones, texts[0], texts[1], texts[2], nullptr, texts[3], texts[4], ch.flags,
            std::array<VSettingBit2Check*, 8>{}, c.masks, std::array<VSettingBit2TComboIndex*, 8>{}, "din3", nullptr,
            nullptr, nullptr, nullptr, timeLH, timeHL);
        // The index byte 3 matches the input's own index.
        ch.Place(input, 3);
        for (size_t i = 0; i < texts.size(); ++i) texts[i]->LoadBytes(c.texts[i]);
        ch.flags->LoadValue(c.flags);
        timeLH->LoadValue(static_cast<std::uint16_t>(c.timeLH));
        // An empty phone string leaves the list empty.
        if (*c.phone) phones->SetNumber(0, c.phone);
        EXPECT_EQ(ch.Written(image, *input) > 0, c.written);
        // The texts group is enabled exactly when the record is written.
        EXPECT_EQ(ch.texts->IsEnabled(), c.written);
    }
}

TEST_F(ChannelGroups, OutputsCountersAndEvents) {
    struct Case {
        const char* name;
        bool textsNeedName;
        std::array<const char*, 4> texts;  // name, L, H, impulse
        bool written;
    };
    for (const Case& c : {Case{"need name: name and impulse", true, {"o", "", "", "P"}, true},
                          Case{"need name: name alone", true, {"o", "", "", ""}, false},
                          Case{"need name: impulse alone", true, {"", "", "", "P"}, false},
                          Case{"free: impulse alone", false, {"", "", "", "P"}, true},
                          Case{"free: name and L", false, {"o", "L", "", ""}, true},
                          Case{"free: name alone", false, {"o", "", "", ""}, false}}) {
        SCOPED_TRACE(c.name);
        Channel ch(services);
        std::array<VSVBA_ZeltString*, 4> texts;
        for (auto& t : texts) t = ch.Text();
        auto* output = ch.elements.Make<VOneDigOutput>(0, nullptr, ch.texts, texts[0], texts[1], texts[2], texts[3],
                                                       ch.flags, std::array<VSettingBit2Check*, 8>{},
                                                       std::array<VSettingByte2TrackBar*, 4>{}, "dout0", nullptr, nullptr);
        ch.Place(output, 0);
        for (size_t i = 0; i < texts.size(); ++i) texts[i]->LoadBytes(c.texts[i]);
        // With this flag set, the L, H and impulse texts count only together with a name, and a
        // name alone does not count. Without it, any text other than the name is enough.
        image.OutputTextsNeedName = c.textsNeedName;
        EXPECT_EQ(ch.Written(image, *output) > 0, c.written);
    }
    // The flag is restored for the counter and event checks below.
    image.OutputTextsNeedName = true;

    Channel ch(services);
    VSVBA_ZeltString* name = ch.Text();
    auto* counter = ch.elements.Make<VOneCounter>(1, ch.texts, name, nullptr, nullptr, ch.flags,
                                                  std::array<VSettingBit2Check*, 8>{}, "counter1");
    ch.Place(counter, 1);
    // A counter with an empty name lays nothing. Once named, it takes 4 bytes: the index byte, the
    // texts pointer and the flag byte.
    EXPECT_EQ(ch.Written(image, *counter), 0);
    name->LoadBytes("c");
    EXPECT_EQ(ch.Written(image, *counter), 4);

    VGlobalUserList* users = ch.top.Make<VGlobalUserList>();
    VUserList* selection = ch.top.Make<VUserList>(users, "EEPROM", "K", "D", 0);
    auto* event = ch.elements.Make<VOneEvent>(7, selection, "event7");
    // The event record is its index byte, one reserved byte and the pointer to the user selection.
    event->addSubSetting(ch.elements.Make<VESReserved>(1))->addSubSetting(selection->GetEep()->GetAddrPointer());
    // With no users selected, nothing is laid and the event is disabled.
    EXPECT_EQ(ch.Written(image, *event), 0);
    EXPECT_FALSE(event->IsEnabled());
    selection->AddUser(0);
    EXPECT_EQ(ch.Written(image, *event), 4);
    // The first laid byte is the event's index, 7.
    EXPECT_EQ(image.GetShowingByte(0), 7);
}

TEST_F(ChannelGroups, AbsentAndUnreadRecords) {
    Channel ch(services);
    VSVBA_ZeltString* name = ch.Text();
    VSVBA_ZeltString* stateL = ch.Text();
    VSVBA_ZeltString* stateH = ch.Text();
    VPhoneList* phones = ch.top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 0);
    auto* input = ch.elements.Make<VOneDigInput>(
        2, nullptr, ch.texts, phones, name, stateL, stateH, nullptr, nullptr, nullptr, ch.flags,
        std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{1, 2, 4},
        std::array<VSettingBit2TComboIndex*, 8>{}, "din2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ch.Place(input, 2);
    VSVBA_ZeltString* counterName = ch.Text();
    VESGZeltGroup* counterTexts = ch.elements.Make<VESGZeltGroup>("ctexts");
    auto* counter = ch.elements.Make<VOneCounter>(2, counterTexts, counterName, nullptr, nullptr, ch.flags,
                                                  std::array<VSettingBit2Check*, 8>{}, "counter2");

    struct Case {
        const char* name;
        std::vector<int> bytes;  // -1: not read
        int inputLength;         // -1: the group's own length
        bool error;
    };
    // Bytes 0 to 2 are the index and the texts pointer. A zero address with the right index, or
    // another channel's index, means the record is absent and takes 0 bytes. An unread byte means
    // its presence cannot be decided, so Measure raises the error.
    for (const Case& c : {Case{"zero address with the right index", {2, 0, 0}, 0, false},
                          Case{"another index", {5, 9, 0}, 0, false},
                          Case{"an unread byte", {2, -1, 0}, 3, true}}) {
        SCOPED_TRACE(c.name);
        // Only the case's bytes are confirmed, and entries of -1 stay unread.
        image.ClearMirrorStates();
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            if (c.bytes[i] >= 0) image.SetMirrorByte(static_cast<int>(i), static_cast<std::uint8_t>(c.bytes[i]), mrkConfirmed);
        }
        // Setting 100 first lets the test see that Measure resets the pointer to unset for an
        // absent record.
        ch.texts->SetAddress(100);
        bool error = false;
        EXPECT_EQ(input->Measure(image, 0, error, bsMirrorValid), c.inputLength);
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            EXPECT_EQ(ch.texts->GetAddrPointer()->GetAddress(), kAddrUnset);
        }
        error = false;
        // The counter's record has no sub-elements placed. It measures 0 when the bytes decide
        // absence and 8 with the error when one is unread.
        EXPECT_EQ(counter->Measure(image, 0, error, bsMirrorValid), c.error ? 8 : 0);
    }

    // An absent record parses into the defaults; the phone list parses empty.
    name->LoadBytes("n");
    stateL->LoadBytes("l");
    ch.flags->LoadValue(0x80);
    phones->SetNumber(0, "123");
    phones->GetEep()->SetAddress(300);
    int pos = 0;
    EXPECT_EQ(input->Parse(image, pos, 0), TParseResult::Parsed);
    // The absent record takes no bytes, so the position stays at 0.
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(name->GetBytes(), "");
    EXPECT_EQ(stateL->GetBytes(), "");
    EXPECT_EQ(ch.flags->GetValue(), 0);
    // The phone list's pointer is reset to 0 and the list parses as empty.
    EXPECT_EQ(phones->GetEep()->GetAddrPointer()->GetAddress(), 0);
    pos = 0;
    EXPECT_EQ(phones->GetEep()->Parse(image, pos, 0), TParseResult::Parsed);
    EXPECT_TRUE(phones->IsEmpty());
}

// A device that would lose a flag bit with its record keeps the record for
// that bit, and an absent record there holds the device's own times; other
// devices keep the times and drop the record.
TEST_F(ChannelGroups, KeptFlagBitsAndTheTimesOfAnAbsentRecord) {
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        Channel ch(services);
        VSettingWord* timeLH = ch.top.Make<VSettingWord>();
        VSettingWord* pulse = ch.top.Make<VSettingWord>();
        auto* input = ch.elements.Make<VOneDigInput>(
            1, nullptr, ch.texts, nullptr, ch.Text(), ch.Text(), ch.Text(), nullptr, nullptr, nullptr, ch.flags,
            std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{0x20, 0, 0},
            std::array<VSettingBit2TComboIndex*, 8>{}, "din1", nullptr, nullptr, nullptr, nullptr, timeLH, nullptr);
        ch.Place(input, 1);
        VESGZeltGroup* outTexts = ch.elements.Make<VESGZeltGroup>("otexts");
        VSettingByte* outFlags = ch.top.Make<VSettingByte>();
        auto* output = ch.elements.Make<VOneDigOutput>(0, nullptr, outTexts, ch.Text(), ch.Text(), ch.Text(),
                                                       ch.Text(), outFlags, std::array<VSettingBit2Check*, 8>{},
                                                       std::array<VSettingByte2TrackBar*, 4>{}, "dout0", nullptr,
                                                       nullptr);
        output->addSubSetting(ch.elements.Make<VESFixedByte>(std::uint8_t{0}))
            ->addSubSetting(outTexts->GetAddrPointer())
            ->addSubSetting(outFlags->GetEep());
        if (option) {
            // With flags at 0x80, bit 0x80 is kept only in the option case, so only then is either
            // record written.
            input->KeepFlags = output->KeepFlags = 0x80;
            input->AbsentTime = 16;
            output->AbsentPulse = pulse;
            output->AbsentPulseCode = 16;
        }
        // A time of 16 does not make the record by itself, so only the kept flag bit decides.
        timeLH->LoadValue(16);
        ch.flags->LoadValue(0x80);
        outFlags->LoadValue(0x80);
        EXPECT_EQ(ch.Written(image, *input) > 0, option);
        EXPECT_EQ(ch.Written(image, *output) > 0, option);

        // Absent: another channel's index stands where the record would.
        image.ClearMirrorStates();
        // Index 7 belongs to neither record, which are 1 and 0, so both parse as absent.
        for (int i = 0; i < 3; ++i) image.SetMirrorByte(i, 7, mrkConfirmed);
        // The value 99 shows whether parsing the absent records writes the times.
        timeLH->LoadValue(99);
        pulse->LoadValue(99);
        int pos = 0;
        EXPECT_EQ(input->Parse(image, pos, 0), TParseResult::Parsed);
        pos = 0;
        EXPECT_EQ(output->Parse(image, pos, 0), TParseResult::Parsed);
        EXPECT_EQ(ch.flags->GetValue(), 0);
        EXPECT_EQ(outFlags->GetValue(), 0);
        // With the option, an absent record sets timeLH to AbsentTime and the pulse to
        // AbsentPulseCode, both 16. Without it, both keep 99.
        EXPECT_EQ(timeLH->GetValue(), option ? 16 : 99);
        EXPECT_EQ(pulse->GetValue(), option ? 16 : 99);
    }
}

TEST_F(ChannelGroups, BindControlsMovesTheRowAndAbsentControlsUnbind) {
    Channel ch(services);
    VSVBA_ZeltString* name = ch.Text();
    VSVBA_ZeltString* stateL = ch.Text();
    VSVBA_ZeltString* stateH = ch.Text();
    auto* input = ch.elements.Make<VOneDigInput>(
        4, nullptr, ch.texts, nullptr, name, stateL, stateH, nullptr, nullptr, nullptr, ch.flags,
        std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{1, 2, 4},
        std::array<VSettingBit2TComboIndex*, 8>{}, "din4", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto firstName = test::NewWidget(), firstLabel = test::NewWidget();
    auto secondName = test::NewWidget(), secondLabel = test::NewWidget();
    VOneDigInput::TRow first;
    first.NumberLabel = Fake<test::FakeText>(firstLabel);
    first.Name = Fake<test::FakeText>(firstName);
    input->BindControls(std::move(first));
    // The label shows the index plus one, so index 4 is shown as "5".
    EXPECT_EQ(firstLabel->text, "5");
    firstName->Type("abc");
    ch.top.RequestCommit();
    EXPECT_EQ(name->GetBytes(), "abc");

    VOneDigInput::TRow second;
    second.NumberLabel = Fake<test::FakeText>(secondLabel);
    second.Name = Fake<test::FakeText>(secondName);
    // Binding a second row moves the setting to it. The new name widget shows "abc", and typing in
    // the first widget no longer reaches the setting.
    input->BindControls(std::move(second));
    ch.top.RequestCommit();
    EXPECT_EQ(secondName->text, "abc");
    firstName->Type("old row");
    ch.top.RequestCommit();
    EXPECT_EQ(name->GetBytes(), "abc");

    input->SetEnabled(false);
    // A disabled record gets a "*" after its label.
    EXPECT_EQ(secondLabel->text, "5*");
    input->SetRowCaption("Door");
    EXPECT_EQ(secondLabel->text, "Door*");

    // An empty row unbinds every control, so typing changes nothing.
    input->BindControls({});
    secondName->Type("unbound");
    ch.top.RequestCommit();
    EXPECT_EQ(name->GetBytes(), "abc");
}

// The phone-list window as the bindings see it.
class FakePhoneWindow : public IPhoneListWindow {
public:
    VPhoneXList* GetModel() const override { return model; }
    void SetModel(VPhoneXList* list, VPXL2TListView*) override {
        // Clearing the model while it has an owner tells that owner false and drops it, as a
        // closing window would.
        if (!list && model && owner) {
            owner(false);
            owner = nullptr;
        }
        model = list;
    }
    void FillList(const std::vector<std::vector<std::string>>& r) override { rows = r; }
    void UpdateCaption() override {}
    void SetOwner(TListOwnerNotify notify) override {
        // Taking over tells the previous owner false and the new one true, which is how a button
        // learns that it lost or gained the list.
        if (owner) owner(false);
        owner = std::move(notify);
        if (owner) owner(true);
    }
    void ShowWindow() override { shown = true; }
    VPhoneXList* model = nullptr;
    TListOwnerNotify owner;
    std::vector<std::vector<std::string>> rows;
    bool shown = false;
};

TEST_F(ChannelGroups, ThePhonesButtonIsDownAndRedWhileTheWindowShowsTheList) {
    // The window outlives the settings, as the application's does.
    FakePhoneWindow window;
    TListWindows windows;
    Channel ch(services);
    windows.FormPhoneList = &window;
    ch.top.SetListWindows(&windows);
    VPhoneList* phones = ch.top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 0);
    phones->SetNumber(0, "+42");
    VSVBA_ZeltString* name = ch.Text();
    auto make = [&](int index) {
        return ch.elements.Make<VOneDigInput>(
            index, nullptr, nullptr, phones, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{1, 2, 4},
            std::array<VSettingBit2TComboIndex*, 8>{}, "din", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    VOneDigInput* input = make(0);
    auto button = test::NewWidget();
    VOneDigInput::TRow row;
    row.Phones = Fake<test::FakeButton>(button);
    input->BindControls(std::move(row));
    EXPECT_FALSE(button->down);
    // Input index 0 is numbered 1 in the hint.
    EXPECT_EQ(button->hint, BuiltInText(U"Telefonní čísla pro digitální vstup 1"));

    // Clicking opens the window on this phone list, fills one row per number and shows the button
    // down and red.
    button->FireChange();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.model, phones);
    EXPECT_EQ(window.rows, (std::vector<std::vector<std::string>>{{"+42"}}));
    EXPECT_TRUE(button->down);
    EXPECT_EQ(button->background, VSetting::ColorRed);

    // Bound again while the window shows the list: down and red at once.
    auto again = test::NewWidget();
    VOneDigInput::TRow next;
    next.Phones = Fake<test::FakeButton>(again);
    // The rebound button takes over ownership at once, and the old one goes back to the plain
    // face.
    input->BindControls(std::move(next));
    EXPECT_TRUE(again->down);
    EXPECT_EQ(again->background, VSetting::ColorRed);
    EXPECT_FALSE(button->down);
    EXPECT_EQ(button->background, kButtonFace);

    // The window closes: the owner hears false.
    window.SetModel(nullptr, nullptr);
    EXPECT_FALSE(again->down);
    EXPECT_EQ(again->background, kButtonFace);
}

TEST_F(ChannelGroups, SendEventRowShowsTheIndexInHexAndBindsBit0First) {
    Channel ch(services);
    VSettingBitByte* bits = ch.flags->MakeDependant<VSettingBitByte>();
    auto* send = ch.elements.Make<VOneSendEvent>(10, "EvtAlarm", "Alarm", "HintAlarm", "unused", bits, nullptr, "send10");
    send->addSubSetting(ch.flags->GetEep());
    VOneSendEvent::TRow row;
    auto index = test::NewWidget(), caption = test::NewWidget();
    std::array<std::shared_ptr<FakeWidget>, 8> checks;
    row.IndexLabel = Fake<test::FakeText>(index);
    row.CaptionLabel = Fake<test::FakeText>(caption);
    for (size_t i = 0; i < checks.size(); ++i) {
        checks[i] = test::NewWidget();
        row.Checks[i] = Fake<test::FakeCheck>(checks[i]);
    }
    send->BindControls(std::move(row));
    // Index 10 is shown in hex as "0A".
    EXPECT_EQ(index->text, "0A");
    EXPECT_EQ(caption->text, "Alarm");
    // Check 0 drives bit 0, so the flag byte becomes 1. The record, which is just that byte, lays
    // as 1 byte.
    checks[0]->Click(ICheckControl::Checked);
    ch.top.RequestCommit();
    EXPECT_EQ(ch.flags->GetValue(), 1);
    EXPECT_EQ(ch.Written(image, *send), 1);
    EXPECT_EQ(image.GetShowingByte(0), 1);
}

class FakeAnaWindow : public IAnaInWindow {
public:
    void ShowInputB(VOneAnaInputB* input) override { shown = input; }
    void ShowInputW(VOneAnaInputW* input) override { shown = input; }
    const void* ShownInput() const override { return shown; }
    // The top is ignored and any shown input is dropped.
    void ReleaseSettingsOf(const VSettingTop* /*top*/) override { shown = nullptr; }
    void SetCaption(const std::string& /*caption*/) override {}
    TAnaInControls DialogControls() override { return {}; }
    const void* shown = nullptr;
};

struct AnaInput {
    // This builds an input with byte levels at index 1. Passing false for withTexts gives it no
    // texts group.
    explicit AnaInput(test::FakeServices& services, bool withTexts = true) : ch(services) {
        for (auto& t : texts) t = ch.Text();
        for (auto& b : bits) b = ch.top.Make<VSettingBit>();
        for (auto& l : levels) l = ch.top.Make<VSettingByte>();
        input = ch.elements.Make<VOneAnaInputB>(
            1, withTexts ? ch.texts : nullptr, texts[0], texts[1], levels[0], levels[1], texts[4], texts[5], texts[2],
            levels[2], levels[3], texts[6], texts[7], texts[3], bits[1], bits[0], bits[2], nullptr, bits[3], bits[4],
            bits[5], bits[6], nullptr, VOneAnaInput::TRange{"%", 0, 0, 100}, nullptr, nullptr, nullptr, nullptr,
            nullptr, "ainB1");
        // The record is the index byte 1 followed by the texts pointer.
        input->addSubSetting(ch.elements.Make<VESFixedByte>(1))->addSubSetting(ch.texts->GetAddrPointer());
    }
    Channel ch;
    std::array<VSVBA_ZeltString*, 8> texts;  // name, L, M, H, LM, ML, MH, HM
    std::array<VSettingBit*, 7> bits;        // value, state, swap, LM, ML, MH, HM
    std::array<VSettingByte*, 4> levels;
    VOneAnaInputB* input = nullptr;
};

TEST_F(ChannelGroups, AnalogueInputPresenceAndDefaults) {
    struct Case {
        const char* name;
        std::array<const char*, 8> texts;
        std::array<int, 7> bits;
        bool written;
    };
    // As the cases show, a name with the value or state mention bit makes the record. The LM and
    // ML send bits, bits[3] and bits[4], count only when paired with their own text, texts[4] and
    // texts[5]. A text under another send bit does not count.
    for (const Case& c : {Case{"named, mention value", {"a", "", "", "", "", "", "", ""}, {1, 0, 0, 0, 0, 0, 0}, true},
                          Case{"no name, no send flag", {"", "x", "", "", "m", "", "", ""}, {1, 1, 0, 0, 0, 0, 0}, false},
                          Case{"mention state with a state name", {"a", "", "", "h", "", "", "", ""}, {0, 1, 0, 0, 0, 0, 0}, true},
                          Case{"send flag with an empty text", {"", "", "", "", "", "t", "", ""}, {0, 0, 0, 1, 0, 0, 0}, false},
                          Case{"send flag with its text", {"", "", "", "", "", "t", "", ""}, {0, 0, 0, 0, 1, 0, 0}, true}}) {
        SCOPED_TRACE(c.name);
        AnaInput a(services);
        for (size_t i = 0; i < a.texts.size(); ++i) a.texts[i]->LoadBytes(c.texts[i]);
        for (size_t i = 0; i < a.bits.size(); ++i) a.bits[i]->LoadValue(static_cast<std::uint8_t>(c.bits[i]));
        EXPECT_EQ(a.ch.Written(image, *a.input) > 0, c.written);
        EXPECT_EQ(a.ch.texts->IsEnabled(), c.written);
    }

    AnaInput a(services);
    image.ClearMirrorStates();
    // Byte 0 holds 9 and not the index 1, so the record is absent. It measures 0 and its pointer
    // becomes unset.
    for (int i : {0, 1, 2}) image.SetMirrorByte(i, i == 0 ? 9 : 1, mrkConfirmed);
    bool error = false;
    EXPECT_EQ(a.input->Measure(image, 0, error, bsMirrorValid), 0);
    EXPECT_EQ(a.ch.texts->GetAddrPointer()->GetAddress(), kAddrUnset);
    // With byte 2 unread, presence cannot be decided, so Measure reports 8 and the error.
    image.ClearMirrorState(2);
    EXPECT_EQ(a.input->Measure(image, 0, error, bsMirrorValid), 8);
    EXPECT_TRUE(error);

    // Values other than the defaults are set first, so that the parse of the absent record shows
    // which ones it resets.
    a.texts[0]->LoadBytes("x");
    a.texts[4]->LoadBytes("kept");
    a.bits[2]->LoadValue(1);
    int pos = 0;
    EXPECT_EQ(a.input->Parse(image, pos, 0), TParseResult::Parsed);
    // The commit runs before the levels are read back.
    a.ch.top.RequestCommit();
    std::vector<int> levels;
    for (VSettingByte* l : a.levels) levels.push_back(l->GetValue());
    EXPECT_EQ(levels, (std::vector<int>{76, 25, 178, 25}));
    EXPECT_EQ(a.texts[0]->GetBytes(), "");
    // The LM text keeps its bytes, while the name and the swap bit go back to empty and 0.
    EXPECT_EQ(a.texts[4]->GetBytes(), "kept");
    EXPECT_EQ(a.bits[2]->GetValue(), 0);
}

// An analogue input with its levels in a configuration file: byte levels
// over 0..100 %, or word levels over the whole signed range in tenths of a
// degree.
struct LevelsInFile {
    LevelsInFile(test::FakeServices& services, bool word) : ch(services), node(CreateXmlNode("AnalogInput")) {
        for (auto& t : texts) t = ch.Text();
        for (auto& b : bits) b = ch.top.Make<VSettingBit>();
        if (word) {
            std::array<VSettingWord*, 4>& l = words;
            for (auto& w : l) w = ch.top.Make<VSettingWord>();
            input = ch.elements.Make<VOneAnaInputW>(
                0, nullptr, texts[0], texts[1], l[0], l[1], texts[4], texts[5], texts[2], l[2], l[3], texts[6],
                texts[7], texts[3], bits[1], bits[0], bits[2], nullptr, bits[3], bits[4], bits[5], bits[6], nullptr,
                VOneAnaInput::TRange{" \xB0" "C", 1, -32768, 32767}, -32768, 32767, node.get(), 0, "ainW0");
        } else {
            std::array<VSettingByte*, 4>& l = bytes;
            for (auto& b : l) b = ch.top.Make<VSettingByte>();
            input = ch.elements.Make<VOneAnaInputB>(
                0, nullptr, texts[0], texts[1], l[0], l[1], texts[4], texts[5], texts[2], l[2], l[3], texts[6],
                texts[7], texts[3], bits[1], bits[0], bits[2], nullptr, bits[3], bits[4], bits[5], bits[6], nullptr,
                VOneAnaInput::TRange{" %", 0, 0, 100}, node.get(), nullptr, nullptr, nullptr, nullptr, "ainB0");
        }
        // The commit makes the built-in values the committed ones before any test reads them.
        ch.top.RequestCommit();
    }
    std::array<int, 4> Levels() const {
        std::array<int, 4> levels{};
        // Exactly one of the two arrays is filled, chosen by the word flag.
        for (size_t i = 0; i < levels.size(); ++i) levels[i] = bytes[i] ? bytes[i]->GetValue() : words[i]->GetValue();
        return levels;
    }
    void LoadLevel(size_t i, int raw) {
        if (bytes[i]) bytes[i]->LoadValue(static_cast<std::uint8_t>(raw));
        if (words[i]) words[i]->LoadValue(static_cast<std::uint16_t>(raw));
    }
    // The texts of Level1, Hyst1, Level2 and Hyst2 in the file.
    std::array<std::string, 4> Save() {
        ch.top.DoOperation(OpSaveToXml);
        std::array<std::string, 4> saved;
        for (size_t i = 0; i < saved.size(); ++i) saved[i] = node->GetNode(kLevelNodes[i])->GetText();
        return saved;
    }
    // As a configuration file loads: every value, then two commits.
    void Load(const std::array<std::string, 4>& file) {
        for (size_t i = 0; i < file.size(); ++i) node->GetNode(kLevelNodes[i])->SetText(file[i]);
        ch.top.DoOperation(OpLoadFromXml);
        ch.top.RequestCommit();
        ch.top.RequestCommit();
    }
    // These are the child node names, in the order Save returns them and Load takes them.
    static constexpr const char* kLevelNodes[] = {"Level1", "Hyst1", "Level2", "Hyst2"};

    Channel ch;
    std::unique_ptr<VOrvXmlNode> node;
    std::array<VSVBA_ZeltString*, 8> texts;
    std::array<VSettingBit*, 7> bits;
    std::array<VSettingByte*, 4> bytes{};
    std::array<VSettingWord*, 4> words{};
    VOneAnaInput* input = nullptr;
};

// A new configuration's levels are what the level rules make of a device's
// memory without a record (all 0): byte level 2 at least 1, word level 1
// below level 2. Saved, they load back as they were, into a new
// configuration and into one whose levels were edited before; the texts
// alone, without the raw values, give them too. Levels a file gives out of
// order are put in order.
TEST_F(ChannelGroups, AnalogueLevelsLoadBackAsSaved) {
    for (const bool word : {false, true}) {
        SCOPED_TRACE(word ? "word levels" : "byte levels");
        LevelsInFile saved(services, word);
        // As a signed word, 0xFFFF is -1, one below level 2 at 0. For bytes, level 2 is raised
        // from 0 to 1.
        const std::array<int, 4> ruled = word ? std::array<int, 4>{0xFFFF, 0, 0, 0} : std::array<int, 4>{0, 0, 1, 0};
        ASSERT_EQ(saved.Levels(), ruled);
        const std::array<std::string, 4> file = saved.Save();

        for (const bool edited : {false, true}) {
            SCOPED_TRACE(edited ? "into edited levels" : "into a new configuration");
            LevelsInFile loaded(services, word);
            if (edited) {
                // Each edited level is 10 + 30 × i, giving 10, 40, 70 and 100, so they differ from
                // the ruled values.
                for (size_t i = 0; i < 4; ++i) loaded.LoadLevel(i, static_cast<int>(10 + 30 * i));
                loaded.ch.top.RequestCommit();
                ASSERT_NE(loaded.Levels(), ruled);
            }
            loaded.Load(file);
            EXPECT_EQ(loaded.Levels(), ruled);
            // Saving the loaded levels again gives the same texts as the file.
            EXPECT_EQ(loaded.Save(), file);
        }

        LevelsInFile crossed(services, word);
        // "0 %" or "0.0 °C" (hysteresis 1) with other numbers in front.
        const std::string unit = file[1].substr(1);
        // Level 1 at 60 lies above level 2 at 40. After loading, level 1 plus its hysteresis must
        // lie below level 2 minus its hysteresis.
        crossed.Load({"60" + unit, "5" + unit, "40" + unit, "5" + unit});
        const std::array<int, 4> levels = crossed.Levels();
        // Word levels above 32767 are read back as negative numbers.
        const auto signedLevel = [word](int v) { return word && v > 32767 ? v - 65536 : v; };
        EXPECT_LT(signedLevel(levels[0]) + levels[1], signedLevel(levels[2]) - levels[3]);
    }
}

TEST_F(ChannelGroups, BindRowWithoutControlsUnbindsAndFreesTheDetailButton) {
    // The window outlives the settings.
    FakeAnaWindow window;
    TListWindows windows;
    windows.FormAnaIn = &window;
    AnaInput a(services);
    a.ch.top.SetListWindows(&windows);
    auto name = test::NewWidget(), label = test::NewWidget(), detail = test::NewWidget();
    VOneAnaInput::TRow row;
    row.NumberLabel = Fake<test::FakeText>(label);
    row.Name = Fake<test::FakeText>(name);
    row.Detail = Fake<test::FakeButton>(detail);
    a.input->BindRow(std::move(row));
    // Index 1 is shown as number 2.
    EXPECT_EQ(label->text, "2");
    EXPECT_EQ(detail->hint, BuiltInText(U"Podrobnosti pro analogový vstup 2"));
    detail->FireChange();
    EXPECT_EQ(window.shown, a.input);
    window.shown = nullptr;

    // The empty row unbinds the detail button, so a further click shows nothing and typed names no
    // longer reach the text.
    a.input->BindRow({});
    EXPECT_EQ(detail->boundTo, nullptr);
    detail->FireChange();
    EXPECT_EQ(window.shown, nullptr);
    name->Type("gone");
    a.ch.top.RequestCommit();
    EXPECT_EQ(a.texts[0]->GetBytes(), "");

    // Freeing the input makes the window let it go.
    window.shown = a.input;
    // Clearing the element list frees the input. The fake drops it only in ReleaseSettingsOf, so
    // this check needs that call to happen.
    a.ch.elements.Clear();
    EXPECT_EQ(window.shown, nullptr);
}

}  // namespace
}  // namespace qv
