/*
 * Tests the variable-length byte settings by loading bytes into each kind, laying them out into a
 * configuration image and parsing them back. The fixture puts the element in a settings group with
 * a fixed check byte after it. Laid writes that group twice and requires both passes to end at the
 * same place. Parsed seeds the showing bytes and requires the group to consume exactly all of
 * them. Other tests cover initial values across a revert, a clearable text gated by a bit, Measure
 * on partly valid memory, the edit–commit–revert cycle through a dependant view, refusal of bytes
 * that cannot be laid out, and the XML round trip.
 */
#include "settings/byte_strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/codecs.h"
#include "settings/config_image.h"
#include "settings/time_values.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/string_edit.h"
#include "tests/settings/test_layout.h"

namespace qv {
namespace {

using namespace std::string_literals;

using StringView = test::StringEdit;

// Each int is cut to a char, so bytes above 0x7F can be written as numbers in the case tables.
std::string Bytes(const std::vector<int>& bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

class ByteStrings : public ::testing::Test {
protected:
    // The settings top is wired into the fake services. 2048 bytes is ample room for the longest
    // case, which is 1 length byte, 255 characters and the check byte.
    ByteStrings() {
        services.settings = &top;
        image.SetMemorySize(2048);
    }

    // Lays the element out at 0, followed by a fixed byte 3C that parsing
    // checks, so a wrong length shows.
    std::string Laid(VEepSetting* e) {
        // The group is kept in a member so that ClearableTextFollowsItsBit can later clear and
        // test its dirty flag.
        group = elements.Make<VEepSettingGroup>("g");
        group->addSubSetting(e)->addSubSetting(elements.Make<VESFixedByte>(0x3C));
        // Clearing first keeps bytes from an earlier case from showing up in this one's output.
        image.ClearShowingStates();
        int end = 0;
        EXPECT_TRUE(group->Write(image, end, false));
        std::string out;
        for (int i = 0; i < end; ++i) out.push_back(static_cast<char>(image.GetShowingByte(i)));
        int measured = 0;
        // A second pass with the flag set must end where the real write did. If it did not, the
        // elements after this one would be placed at the wrong offsets.
        EXPECT_TRUE(group->Write(image, measured, true));
        EXPECT_EQ(measured, end);
        return out;
    }

    // Parses `bytes` into the element (through its group, as a read does);
    // false when the group fails.
    bool Parsed(VEepSetting* e, const std::string& bytes) {
        auto* g = elements.Make<VEepSettingGroup>("p");
        g->addSubSetting(e)->addSubSetting(elements.Make<VESFixedByte>(0x3C));
        image.ClearShowingStates();
        // The image is seeded byte for byte, including the trailing 3C.
        for (size_t i = 0; i < bytes.size(); ++i) image.setShowingByte(static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]));
        int pos = 0;
        // The parse must also end exactly at the input's size. If the element took one byte too
        // few or too many, the fixed byte would not line up with 3C.
        return g->Parse(image, pos, 0) == TParseResult::Parsed && pos == static_cast<int>(bytes.size());
    }

    // Members are built in declaration order, so services exists before everything that takes it
    // by reference.
    test::FakeServices services;
    TEepSettingList elements{services};
    VSettingTop top{services};
    VConfigByteArray image{services};
    VEepSettingGroup* group = nullptr;
};

TEST_F(ByteStrings, MemoryFormsAndBack) {
    struct Case {
        const char* name;
        std::function<VSettingVarByteArray*(VSettingTop&)> make;
        std::string value;
        std::string memory;
    };
    auto zelt = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_ZeltString>(); };
    auto hask = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_HaskString>(); };
    auto list = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_HaskStringList>(); };
    auto pdu = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_TelNumPDU>(); };
    auto open = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_TelNumOpen>(); };
    auto four = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_4>(0); };
    bool error = false;
    std::vector<std::uint8_t> phone = EncodePhoneSemiOctetsInverted("+420602909909", error);
    // The PDU kind holds the encoded semi-octets followed by a 0 terminator, so the expected value
    // is built the same way.
    const std::string stored = std::string(phone.begin(), phone.end()) + '\0';
    // 255 is the largest length a single prefix byte can carry.
    const std::string long255(255, 'x');
    // value is what GetBytes reports and memory is the laid form. A zero-terminated text adds its
    // 0, and a length-prefixed text puts its count in front. The list, digit text and week time
    // are laid exactly as held.
    const Case cases[] = {
        {"empty text", zelt, "", "\0"s},
        {"text", zelt, "AB", "AB\0"s},
        {"length-prefixed text", hask, "AB", "\x02" "AB"},
        {"empty length-prefixed text", hask, "", "\0"s},
        {"longest length-prefixed text", hask, long255, "\xFF" + long255},
        {"string list", list, "\x01" "A\x02" "BC\0"s, "\x01" "A\x02" "BC\0"s},
        {"empty string list", list, "\0"s, "\0"s},
        {"phone number, semi-octets", pdu, stored, Bytes({0xF3, 0x6E, 0xDB, 0x9F, 0xDF, 0xF6, 0x66, 0x6F, 0})},
        {"phone number, digit text", open, "0C91246020099990\0"s, "0C91246020099990\0"s},
        {"week time", four, "\x09\x05\x07\x03", "\x09\x05\x07\x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSettingVarByteArray* value = c.make(top);
        value->LoadBytes(c.value);
        EXPECT_EQ(value->GetBytes(), c.value);
        EXPECT_EQ(Laid(value->GetEep()), c.memory + "\x3C");

        VSettingVarByteArray* back = c.make(top);
        // Starting from "junk" shows that the parse replaces the value instead of keeping it.
        back->LoadBytes("junk");
        ASSERT_TRUE(Parsed(back->GetEep(), c.memory + "\x3C"));
        EXPECT_EQ(back->GetBytes(), c.value);
        // A value set by parsing is left not clean, so it counts as pending until a commit.
        EXPECT_FALSE(back->IsClean());
    }
}

TEST_F(ByteStrings, InitialValuesSurviveTheFirstRefresh) {
    // Kinds that start with bytes start committed to them: the revert of
    // clean values must not empty them.
    auto* list = top.Make<VSVBA_HaskStringList>();
    auto* pdu = top.Make<VSVBA_TelNumPDU>();
    auto* open = top.Make<VSVBA_TelNumOpen>();
    auto* four = top.Make<VSVBA_4>(0x04030201);
    auto* text = top.Make<VSVBA_ZeltString>();
    // The values are marked dirty and then reverted, which falls back to the committed values.
    // These must already be the initial bytes and not empty.
    top.MarkDirty();
    top.RequestRevert();
    top.Refresh();
    for (VSettingVarByteArray* v : std::vector<VSettingVarByteArray*>{list, pdu, open}) {
        EXPECT_EQ(v->GetBytes(), "\0"s);
    }
    // The number 0x04030201 is held low byte first, as 01 02 03 04.
    EXPECT_EQ(four->GetBytes(), "\x01\x02\x03\x04");
    EXPECT_EQ(text->GetBytes(), "");
}

TEST_F(ByteStrings, ClearableTextFollowsItsBit) {
    auto* byte = top.Make<VSettingByte>();
    auto* bits = byte->MakeDependant<VSettingBitByte>();
    // Bit 2 has the weight 4, which is why loading 0x04 into the byte further down sets it.
    VSettingBit* bit = bits->GetBit(2);
    auto* text = top.Make<VSVBA_ZeltStringClearable>(bit);
    text->LoadBytes("AB");
    top.RequestCommit();

    // While its bit is 0, the text lays out as a single 0 byte even though it holds "AB".
    EXPECT_EQ(Laid(text->GetEep()), "\0\x3C"s);
    EXPECT_EQ(text->GetBytes(), "AB");  // kept while not laid out

    // The bit's refresh tells the layout that the text's length may differ.
    group->ClearDirty();
    bit->Refresh();
    EXPECT_TRUE(group->IsDirty());

    byte->LoadValue(0x04);  // the bit through its byte, as a read would set it
    top.RequestCommit();
    EXPECT_EQ(bit->GetValue(), 1);
    int end = 0;
    image.ClearShowingStates();
    ASSERT_TRUE(group->Write(image, end, false));
    // 4 is "AB", the 0 terminator and the 3C byte, now that the bit is 1.
    EXPECT_EQ(end, 4);
    EXPECT_EQ(image.GetShowingByte(1), 'B');

    // Read back as a zero-terminated text.
    auto* back = top.Make<VSVBA_ZeltStringClearable>(bit);
    ASSERT_TRUE(Parsed(back->GetEep(), "CD\0\x3C"s));
    EXPECT_EQ(back->GetBytes(), "CD");
    EXPECT_TRUE(text->LoadFromXml());  // its bindings carry its XML
    EXPECT_TRUE(text->SaveToXml());
}

TEST_F(ByteStrings, MeasureReportsBytesTheReadHasNotConfirmed) {
    struct Case {
        const char* name;
        std::function<VSettingVarByteArray*(VSettingTop&)> make;
        std::string bytes;  // valid bytes from 0; the rest are unknown
        bool errorBefore;
        int length;
        bool error;
    };
    auto zelt = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_ZeltString>(); };
    auto clearable = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_ZeltStringClearable>(nullptr); };
    auto hask = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_HaskString>(); };
    auto list = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_HaskStringList>(); };
    auto pdu = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_TelNumPDU>(); };
    auto open = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_TelNumOpen>(); };
    auto four = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_4>(0); };
    auto clock = [](VSettingTop& o) -> VSettingVarByteArray* { return o.Make<VSVBA_TimeATCCLK>(true, false); };
    // Known lengths are counted and the error is raised when the end cannot be confirmed. A cut
    // text reports its 2 known bytes. Fixed-size kinds report their full size even when cut: 4 for
    // week time and 18 for the clock. A preset error stays set.
    const Case cases[] = {
        {"text", zelt, "AB\0"s, false, 3, false},
        {"text without its end", zelt, "AB", false, 2, true},
        {"text after an earlier fault", zelt, "", true, 1, true},
        {"clearable text after an earlier fault", clearable, "", true, 0, true},
        {"unknown length byte", hask, "", false, 0, true},
        {"length-prefixed text cut short", hask, "\x03" "AB", false, 3, true},
        {"list", list, "\x01" "A\x02" "BC\0"s, false, 6, false},
        {"list cut inside a string", list, "\x01" "A\x02" "B", false, 4, true},
        {"phone number without its end", pdu, "\xF3\x6E", false, 2, true},
        {"digit text after an earlier fault", open, "", true, 1, true},
        {"week time cut short", four, "\x01\x02", false, 4, true},
        {"clock cut short", clock, "12/", false, 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case's bytes are marked valid, so everything past them reads as unknown.
        image.ClearShowingStates();
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            image.setShowingByte(static_cast<int>(i), static_cast<std::uint8_t>(c.bytes[i]));
        }
        VSettingVarByteArray* value = c.make(top);
        // error goes in with the case's earlier fault and comes out as Measure leaves it.
        bool error = c.errorBefore;
        EXPECT_EQ(value->GetEep()->Measure(image, 0, error, bsShowingValid), c.length);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ByteStrings, EditCycle) {
    auto* text = top.Make<VSVBA_ZeltString>();
    auto* view = text->MakeDependant<StringView>();
    std::vector<std::string> events;
    // Every byte change reports its sender and new bytes here. The order of events is checked
    // after the revert.
    text->OnChange = [&](VSettingVarByteArray* sender, const std::string& bytes) {
        EXPECT_EQ(sender, text);
        events.push_back(bytes);
    };
    text->LoadBytes("old");
    top.RequestCommit();
    EXPECT_EQ(view->Shown(), "old");
    EXPECT_TRUE(text->IsClean());

    // The counter is reset so that only the user's edit is counted.
    services.configChanged = 0;
    view->UserSets("new");
    EXPECT_EQ(text->GetBytes(), "new");
    EXPECT_FALSE(text->IsClean());
    EXPECT_EQ(services.configChanged, 1);
    EXPECT_TRUE(text->IsModified());

    // A sender that is not a dependant changes nothing.
    StringView stranger(nullptr);
    // A call from something that is not one of its dependants must leave the bytes and the events
    // untouched.
    text->Changed(&stranger);
    EXPECT_EQ(text->GetBytes(), "new");

    // The revert restores the committed "old" and pushes it back to the view.
    top.RequestRevert();
    EXPECT_EQ(text->GetBytes(), "old");
    EXPECT_EQ(view->Shown(), "old");
    // One event each for the load, the user edit and the revert, and none for the stranger.
    EXPECT_EQ(events, (std::vector<std::string>{"old", "new", "old"}));

    std::string shown;
    text->getAsText(0, shown);
    EXPECT_EQ(shown, "old");
}

TEST_F(ByteStrings, BytesThatCannotBeLaidOutAreRefused) {
    // A length-prefixed text has one byte for its length; a phone number
    // ends at its first 0 byte on the device.
    bool error = false;
    // The encoder accepts this input without an error; it is the setting that must refuse it.
    const std::vector<std::uint8_t> type255 = EncodePhoneSemiOctetsInverted("123,255", error);
    ASSERT_FALSE(error);
    struct Case {
        const char* name;
        VSettingVarByteArray* value;
        std::string refused;
    };
    const Case cases[] = {
        {"256 characters", top.Make<VSVBA_HaskString>(), std::string(256, 'a')},
        {"type of number 255", top.Make<VSVBA_TelNumPDU>(), std::string(type255.begin(), type255.end()) + '\0'},
        {"number without its end", top.Make<VSVBA_TelNumPDU>(), "\xFC\x7E\xDE\xFC"},
        {"no bytes at all", top.Make<VSVBA_TelNumPDU>(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSettingVarByteArray* v = c.value;
        // The value from before the refusal is kept to check that every refused path leaves it
        // unchanged.
        const std::string before = v->GetBytes();
        auto* view = v->MakeDependant<StringView>();
        // A refused assignment returns false and raises the error flag, and the next commit clears
        // the flag.
        EXPECT_FALSE(v->AssignBytes(c.refused));
        EXPECT_TRUE(v->GetErrorFlag());
        top.RequestCommit();
        EXPECT_FALSE(v->GetErrorFlag());

        v->LoadBytes(c.refused);
        EXPECT_TRUE(v->GetErrorFlag());
        top.RequestCommit();

        // Input from the user is refused the same way and the bytes stay as before.
        view->UserSets(c.refused);
        EXPECT_TRUE(v->GetErrorFlag());
        EXPECT_EQ(v->GetBytes(), before);
        int end = 0;
        image.ClearShowingStates();
        v->GetEep()->Write(image, end, false);
        // The laid length is that of the kept bytes, plus one prefix byte for the length-prefixed
        // kind.
        EXPECT_EQ(end, static_cast<int>(before.size()) + (dynamic_cast<VSVBA_HaskString*>(v) ? 1 : 0));
        // The revert runs before the next case so that each case starts committed.
        top.RequestRevert();
    }
}

TEST_F(ByteStrings, XmlNodeHoldsTheBytesAsText) {
    VOrvXmlNode node("Name");
    auto* text = top.Make<VSVBA_ZeltString>();
    auto* unbound = top.Make<VSVBA_ZeltString>();
    // Only text is bound to the node, so the load below must leave unbound empty.
    text->SetXmlNode(&node);
    text->LoadBytes("Brno \xE8" "\x9E");  // Windows-1250 letters
    top.RequestCommit();
    // Saving writes the Windows-1250 bytes into the node as UTF-8.
    EXPECT_TRUE(top.DoOperation(OpSaveToXml));
    EXPECT_EQ(node.GetRawText(), "Brno \xC4\x8D\xC5\xBE");  // UTF-8 in the file

    // Loading replaces the bytes with the node's text and leaves the value not clean.
    node.SetText("Praha");
    EXPECT_TRUE(top.DoOperation(OpLoadFromXml));
    EXPECT_EQ(text->GetBytes(), "Praha");
    EXPECT_FALSE(text->IsClean());
    EXPECT_EQ(unbound->GetBytes(), "");
}

}  // namespace
}  // namespace qv
