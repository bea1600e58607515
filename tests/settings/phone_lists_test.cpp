// Phone lists: the layout (entries each followed by 0, an end byte, the
// empty-list flag), Measure over unread bytes, the entry operations, XML
// and the report fragment.
#include <gtest/gtest.h>

#include <span>

#include "settings/codecs.h"
#include "settings/config_image.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/list_graph.h"
#include "tests/test_util.h"

namespace qv {
namespace {

std::string Stored(const std::string& number) {
    bool error = false;
    const std::vector<std::uint8_t> bytes = EncodePhoneSemiOctetsInverted(number, error);
    return {bytes.begin(), bytes.end()};
}

class PhoneLists : public ::testing::Test {
protected:
    // 2048 bytes of device memory covers every start address these tests lay out at (0, 40 and
    // 100).
    PhoneLists() { image.SetMemorySize(2048); }

    // Lays the element out at `start` (measuring pass, then the real one)
    // and gives the bytes it laid.
    std::string LayOut(VEepSetting& element, int start) {
        image.ClearShowingStates();
        int pos = start;
        EXPECT_TRUE(element.Write(image, pos, true));
        const int end = pos;
        pos = start;
        EXPECT_TRUE(element.Write(image, pos, false));
        // The measuring pass and the writing pass must end at the same position. The bytes are
        // then read back from the showing states between `start` and that end.
        EXPECT_EQ(pos, end);
        std::string bytes;
        for (int i = start; i < end; ++i) bytes.push_back(static_cast<char>(image.GetShowingByte(i)));
        return bytes;
    }
    // The laid bytes come back from the device, confirmed.
    void Confirm(int start, int end) {
        // Only the bytes given here count as read from the device, because the mirror states are
        // cleared first. Without that, mirror bytes confirmed in an earlier case would reach
        // Measure with bsMirrorValid.
        image.ClearMirrorStates();
        for (int i = start; i < end; ++i) image.SetMirrorByte(i, image.GetShowingByte(i), mrkConfirmed);
    }

    // Members are built in declaration order, so `services` exists before `image` and `graph` take
    // it.
    test::FakeServices services;
    VConfigByteArray image{services};
    test::ListGraph graph{services};
};

TEST_F(PhoneLists, LayoutRoundTrips) {
    // These are the stored forms of the numbers, used to spell out the expected layout bytes and
    // the parsed entries.
    const std::string a = Stored("123"), b = Stored("+420777");
    struct Case {
        const char* name;
        std::vector<std::string> numbers;
        bool emptyAbsent;
        std::string bytes;
        int pointer;  // -1: the start
        std::vector<std::string> parsed;
    };
    const int start = 40;
    // With the flag set, an empty list lays no bytes and its pointer reads 0. With the flag
    // cleared, it lays just the end byte 0. Empty entries are dropped in both layout and parsing,
    // so {"123", "", "+420777"} lays a, 0, b, 0, then the end 0, and parses back as {a, b}.
    const std::vector<Case> cases = {
        {"empty, flag set", {}, true, "", 0, {}},
        {"empty, flag cleared", {}, false, std::string(1, '\0'), -1, {}},
        {"only empty entries", {"", ""}, true, std::string(1, '\0'), -1, {}},
        {"A, empty, B", {"123", "", "+420777"}, true, a + '\0' + b + '\0' + '\0', -1, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list for each case leaves the graph's own lists untouched.
        VPhoneList* list = graph.top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 1);
        list->GetEep()->EmptyListAbsent = c.emptyAbsent;
        for (size_t i = 0; i < c.numbers.size(); ++i) list->SetNumber(static_cast<int>(i), c.numbers[i]);
        EXPECT_EQ(LayOut(*list->GetEep(), start), c.bytes);
        EXPECT_EQ(list->GetEep()->GetAddrPointer()->GetAddress(), c.pointer < 0 ? start : c.pointer);

        Confirm(start, start + static_cast<int>(c.bytes.size()));
        bool error = false;
        // Measure over the confirmed mirror bytes must come to exactly the length that was laid,
        // with no error.
        EXPECT_EQ(list->GetEep()->Measure(image, start, error, bsMirrorValid), static_cast<int>(c.bytes.size()));
        EXPECT_FALSE(error);

        // "999" is appended before parsing so the check shows that Parse replaces the entries
        // rather than adding to them. After Parse, the committed entries equal the current ones.
        list->SetNumber(list->EntryCount(), "999");
        int pos = start;
        EXPECT_EQ(list->GetEep()->Parse(image, pos, static_cast<int>(c.bytes.size())), TParseResult::Parsed);
        std::vector<std::string> parsed;
        for (const TPhoneEntry& e : list->Entries()) parsed.push_back(e.Number);
        EXPECT_EQ(parsed, c.parsed);
        EXPECT_EQ(list->CommittedEntries(), list->Entries());
    }
}

TEST_F(PhoneLists, AFirstByte0ParsesEmptyAndUnreadBytesAreAnError) {
    VPhoneList* list = graph.phones;
    list->GetEep()->SetAddress(100);
    image.ClearShowingStates();
    // The first byte at 100 is 0, so parsing with length 1 yields an empty list and moves `pos`
    // one byte, onto 101.
    image.setShowingByte(100, 0);
    image.setShowingByte(101, 0x7E);
    int pos = 100;
    EXPECT_EQ(list->GetEep()->Parse(image, pos, 1), TParseResult::Parsed);
    EXPECT_EQ(list->EntryCount(), 0);
    EXPECT_EQ(pos, 101);

    // Two bytes read of an entry that goes on.
    image.ClearMirrorStates();
    // Both confirmed bytes are non-zero, so the entry has no end within what was read. Measure
    // counts the 2 bytes and reports the error.
    image.SetMirrorByte(100, 0x7E, mrkConfirmed);
    image.SetMirrorByte(101, 0x7E, mrkConfirmed);
    bool error = false;
    EXPECT_EQ(list->GetEep()->Measure(image, 100, error, bsMirrorValid), 2);
    EXPECT_TRUE(error);

    // Address 0 (the group of an absent input set it) parses as empty.
    list->SetNumber(0, "5");
    // At address 0, Parse reads nothing: `pos` stays at 7 and the number set just before is
    // dropped.
    list->GetEep()->SetAddress(0);
    pos = 7;
    EXPECT_EQ(list->GetEep()->Parse(image, pos, 0), TParseResult::Parsed);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(pos, 7);
}

TEST_F(PhoneLists, SetNumberAppendsAtTheCountAndRefusesWhatTheDeviceCannotHold) {
    VPhoneList* list = graph.phones;
    // Index 0 of an empty list appends. Setting the same number again returns false. Index 5, past
    // the count of 1, is refused without raising the error flag.
    EXPECT_TRUE(list->SetNumber(0, "123"));
    EXPECT_FALSE(list->SetNumber(0, "123"));
    EXPECT_FALSE(list->SetNumber(5, "1"));  // beyond the count
    EXPECT_TRUE(list->SetNumber(1, "+420"));
    EXPECT_EQ(list->EntryCount(), 2);
    EXPECT_FALSE(list->GetErrorFlag());

    // Type 255 inverts to a 0 byte, which would split the entry: nothing is
    // taken, not even an entry for it.
    EXPECT_FALSE(list->SetNumber(2, "777,255"));
    EXPECT_TRUE(list->GetErrorFlag());
    ASSERT_EQ(list->EntryCount(), 2);
    // The layout holds only the two accepted entries, each followed by 0, and then the end byte.
    EXPECT_EQ(LayOut(*list->GetEep(), 0), Stored("123") + '\0' + Stored("+420") + '\0' + '\0');

    list->DeleteNumber(0);
    // Index 9 is out of range and leaves the list as it was. After deleting entry 0, only "+420"
    // remains, read back through DecodeNumber.
    list->DeleteNumber(9);
    ASSERT_EQ(list->EntryCount(), 1);
    EXPECT_EQ(VPhoneXList::DecodeNumber(list->Entries()[0].Number), "+420");
}

// Numbers as people type or paste them: separators go, and a text that still
// holds a character no number has leaves the entry as it was, never cut.
TEST_F(PhoneLists, TypedNumbersAreTakenWholeOrNotAtAll) {
    for (VPhoneXList* list : std::initializer_list<VPhoneXList*>{graph.phones, graph.prefixed}) {
        // SetNumber is called on the concrete type, so the lambda casts to whichever of the two
        // kinds `list` is.
        const auto set = [list](int index, const char* text) {
            auto* phones = dynamic_cast<VPhoneList*>(list);
            return phones ? phones->SetNumber(index, text)
                          : dynamic_cast<VPhonePrefixList*>(list)->SetNumber(index, text);
        };
        EXPECT_TRUE(set(0, "+420 602 123 456"));
        // The separators go and the leading "(0)" keeps its digit here, so this is stored as
        // 0602123456.
        EXPECT_TRUE(set(1, "(0)602-123/456"));
        EXPECT_FALSE(list->GetErrorFlag());
        // A refused text on the existing entry 1 keeps its earlier value, and a refused append at
        // index 2 adds no entry. Both refusals raise the error flag.
        EXPECT_FALSE(set(1, "602 123 4x6"));
        EXPECT_FALSE(set(2, "x602"));
        EXPECT_TRUE(list->GetErrorFlag());
        ASSERT_EQ(list->EntryCount(), 2);
        EXPECT_EQ(list->Entries()[0].Number, Stored("+420602123456"));
        EXPECT_EQ(list->Entries()[1].Number, Stored("0602123456"));
    }
    EXPECT_EQ(VPhoneXList::StoredNumber("602 123").value_or("none"), Stored("602123"));
    EXPECT_FALSE(VPhoneXList::StoredNumber("602-12a").has_value());
    // An empty text is a valid number and gives an empty stored string, not an empty optional.
    EXPECT_EQ(VPhoneXList::StoredNumber("").value_or("none"), "");
}

// A file's numbers load as their digits; one that stands for no number is
// noted as a value the file could not give, and its entry stays empty.
TEST_F(PhoneLists, AFilesNumbersLoadWholeOrAreNoted) {
    graph.phones->SetNumber(0, "1");
    graph.phones->SetNumber(1, "2");
    graph.phones->SetNumber(2, "3");
    // The three numbers are committed so Save writes them. `put` then swaps the text between '>'
    // and '<' for a typed form.
    graph.top.RequestCommit();
    std::string file = graph.Save();
    const auto put = [&file](const std::string& from, const std::string& to) {
        const size_t at = file.find(">" + from + "<");
        ASSERT_NE(at, std::string::npos) << from;
        file.replace(at + 1, from.size(), to);
    };
    put("1", "602 123 456");
    put("2", "602 12x");
    put("3", "+44 (0)20 7946 0000");
    test::ListGraph loaded(services);
    // The refused-value list is emptied before loading, so the later take holds only what this
    // load refused.
    loaded.top.TakeRefusedValues();
    // Load still succeeds with one value refused: that entry stays empty and its text is recorded.
    // In "+44 (0)20 7946 0000", the "(0)" after the country code goes away together with its 0,
    // giving +442079460000.
    EXPECT_TRUE(loaded.Load(file));
    ASSERT_EQ(loaded.phones->EntryCount(), 3);
    EXPECT_EQ(loaded.phones->Entries()[0].Number, Stored("602123456"));
    EXPECT_EQ(loaded.phones->Entries()[1].Number, "");
    EXPECT_EQ(loaded.phones->Entries()[2].Number, Stored("+442079460000"));
    const std::vector<VSettingTop::TRefusedValue> refused = loaded.top.TakeRefusedValues();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Text, "602 12x");
}

TEST_F(PhoneLists, PrefixesAreCountedWhileTheirEntryHasANumber) {
    // A table shared by two lists counts a prefix once for each entry that has both a number and
    // that prefix.
    VPhonePrefixTable shared;
    VPhonePrefixList* one = graph.top.Make<VPhonePrefixList>("S", "K", "D", 0, &shared);
    VPhonePrefixList* two = graph.top.Make<VPhonePrefixList>("S", "K", "D", 1, &shared);
    // P1 is stored without being counted while the entry has no number. Giving the entry a number
    // counts it (1). The second list makes it 2. Moving that list to P2 leaves P1 at 1 and P2 at
    // 1. Clearing the first number drops P1 to 0, and deleting the second entry leaves the table
    // with no prefixes at all.
    EXPECT_FALSE(one->SetPrefix(0, "P1"));  // no number yet: stored quietly
    EXPECT_EQ(shared.Count("P1"), 0);
    EXPECT_TRUE(one->SetNumber(0, "11"));
    EXPECT_EQ(shared.Count("P1"), 1);
    two->SetNumber(0, "22");
    two->SetPrefix(0, "P1");
    EXPECT_EQ(shared.Count("P1"), 2);
    two->SetPrefix(0, "P2");
    EXPECT_EQ(shared.Count("P1"), 1);
    EXPECT_EQ(shared.Count("P2"), 1);
    one->SetNumber(0, "");
    EXPECT_EQ(shared.Count("P1"), 0);
    two->DeleteEntry(0);
    EXPECT_TRUE(shared.Prefixes().empty());
    // Without a shared table the list keeps its own.
    EXPECT_NE(&graph.prefixed->GetPrefixTable(), &shared);
}

TEST_F(PhoneLists, XmlRoundTripReplacesTheList) {
    graph.phones->SetNumber(0, "+420123");
    // An empty number in the middle is kept through save and load. The name carries XML markup
    // characters and bytes above 0x7F.
    graph.phones->SetNumber(1, "");
    graph.phones->SetNumber(2, "*55#");
    graph.prefixed->SetNumber(0, "123");
    graph.prefixed->SetName(0, "A <&> \"q\" 'x' \xC8\xE1p");
    graph.prefixed->SetPrefix(0, "P&");
    graph.top.RequestCommit();
    const std::string file = graph.Save();

    // Lint returns an empty text only when xmllint accepts the saved file.
    EXPECT_EQ(test::Lint(file), "");

    test::ListGraph second(services);
    // The second graph starts with four numbers. Loading must replace them with the file's three,
    // and saving again must reproduce the file exactly.
    second.phones->SetNumber(0, "999");
    second.phones->SetNumber(1, "888");
    second.phones->SetNumber(2, "777");
    second.phones->SetNumber(3, "666");
    second.top.RequestCommit();
    EXPECT_TRUE(second.Load(file));
    EXPECT_EQ(second.phones->Entries(), graph.phones->Entries());
    EXPECT_EQ(second.prefixed->Entries(), graph.prefixed->Entries());
    EXPECT_EQ(second.Save(), file);
}

TEST_F(PhoneLists, ReportEscapesTextsAndIsEmptyForAnEmptyList) {
    std::string text = "x";
    // For an empty list, getAsText overwrites "x" with an empty text. An entry whose number is
    // empty also gives nothing.
    graph.phones->getAsText(0, text);
    EXPECT_EQ(text, "");
    graph.phones->SetNumber(0, "");
    graph.phones->getAsText(0, text);
    EXPECT_EQ(text, "");

    graph.phones->SetNumber(0, "+420123");
    graph.phones->getAsText(0, text);
    // The phone list's row quotes its attribute with single quotes.
    EXPECT_NE(text.find("  <tr bgcolor='#E0E0E0'>\r\n    <td>+420123</td>\r\n  </tr>\r\n"), std::string::npos) << text;

    graph.prefixed->SetNumber(0, "5");
    graph.prefixed->SetName(0, "<b>&\"'\xC8");
    graph.prefixed->SetPrefix(0, "P<");
    graph.prefixed->getAsText(0, text);
    // The prefix list's row quotes with double quotes. It escapes <, >, &, " and ' as entities,
    // while bytes above 0x7F pass through unchanged.
    EXPECT_NE(text.find("  <tr bgcolor=\"#E0E0E0\">\r\n    <td>5</td>\r\n    <td>&lt;b&gt;&amp;&quot;&#39;\xC8</td>\r\n"
                        "    <td>P&lt;</td>\r\n"),
              std::string::npos)
        << text;
    // The fragment is wrapped as a full page so xmllint --html can check it.
    EXPECT_EQ(test::Lint(test::HtmlPage(text), true), "");
}

}  // namespace
}  // namespace qv
