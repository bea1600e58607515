// The global user list and the user selections: index tables and their
// layout, adding and deleting users with the renumbering of every selection,
// the entry counts, XML (with hostile files) and the report fragment.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "settings/codecs.h"
#include "settings/config_image.h"
#include "tests/debug_alerts.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/list_graph.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<int>;

// Fixture shared by every test below: fake services, a configuration byte image and a list graph
// built on those same services. The helpers add users, lay elements into the image's showing
// bytes, read them back through the mirror bytes, and collect texts or table indexes per user.
class UserLists : public ::testing::Test {
protected:
    UserLists() { image.SetMemorySize(2048); }

    // Appends a user with AddNewUser and then overwrites all four of its texts. An ASSERT failure
    // here returns only from this helper, so the test itself carries on.
    void AddUser(const std::string& name, const std::string& phone, const std::string& prefix = "",
                 const std::string& code = "1") {
        ASSERT_TRUE(graph.users->AddNewUser());
        // Relies on AddNewUser appending, so the newest user is the last index.
        const int u = graph.users->UserCount() - 1;
        graph.users->SetCurrentText(u, ufName, name);
        graph.users->SetCurrentText(u, ufPhone, phone);
        graph.users->SetCurrentText(u, ufPrefix, prefix);
        graph.users->SetCurrentText(u, ufCode, code);
    }
    // Every element one after another from `start`, measuring pass first.
    std::vector<VEepSetting*> Elements() {
        return {graph.users->GetEep(), graph.users->GetNamesEep(), graph.users->GetPhonesEep(),
                graph.users->GetPrefixesEep(), graph.users->GetCodesEep()};
    }
    // Runs a measuring pass (true) and then a writing pass (false) from the same start, and
    // returns the end address. The writing pass must stop exactly where the measuring pass did, or
    // the measured sizes would not match the laid bytes.
    int LayOut(const std::vector<VEepSetting*>& elements, int start) {
        image.ClearShowingStates();
        int pos = start;
        for (VEepSetting* e : elements) EXPECT_TRUE(e->Write(image, pos, true));
        const int end = pos;
        pos = start;
        for (VEepSetting* e : elements) EXPECT_TRUE(e->Write(image, pos, false));
        EXPECT_EQ(pos, end);
        return end;
    }
    // Showing bytes in the half-open range [from, to).
    Bytes At(int from, int to) const {
        Bytes out;
        for (int i = from; i < to; ++i) out.push_back(image.GetShowingByte(i));
        return out;
    }
    // The laid bytes come back confirmed; each element measures what it laid
    // and parses it, records first.
    void ReadBack(const std::vector<VEepSetting*>& elements, int start, int end) {
        // Cleared first so only the bytes in [start, end) count as confirmed.
        image.ClearMirrorStates();
        for (int i = start; i < end; ++i) image.SetMirrorByte(i, image.GetShowingByte(i), mrkConfirmed);
        int pos = start;
        for (VEepSetting* e : elements) {
            bool error = false;
            const int length = e->Measure(image, pos, error, bsMirrorValid);
            EXPECT_FALSE(error);
            const int at = pos;
            EXPECT_EQ(e->Parse(image, pos, length), TParseResult::Parsed);
            EXPECT_EQ(pos, at + length);
        }
    }
    std::vector<std::string> Column(int field) const {
        std::vector<std::string> out;
        for (int u = 0; u < graph.users->UserCount(); ++u) out.push_back(graph.users->Text(u, field));
        return out;
    }
    // Each user's Index entry for the field: the position of its text in that field's table.
    Bytes Indexes(int field) const {
        Bytes out;
        for (int u = 0; u < graph.users->UserCount(); ++u) out.push_back(graph.users->User(u).Index[static_cast<size_t>(field)]);
        return out;
    }
    std::string Fixture(const std::string& name) const {
        std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/lists/" + name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Declared before image and graph because both take the services by reference, and members are
    // initialised in declaration order.
    test::FakeServices services;
    VConfigByteArray image{services};
    test::ListGraph graph{services};
};

TEST_F(UserLists, TablesHoldEachTextOnceInOrderOfFirstUse) {
    AddUser("A", "111");
    AddUser("B", "111");
    AddUser("A", "222");
    // The third user's "A" reuses entry 0 instead of adding a second "A" to the table.
    EXPECT_EQ(Indexes(ufName), (Bytes{0, 1, 0}));
    EXPECT_EQ(Indexes(ufPhone), (Bytes{0, 0, 1}));
    const int end = LayOut(Elements(), 10);
    // Records: 4 index bytes per user, then 255; then the names table.
    EXPECT_EQ(At(10, 23), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 255}));
    EXPECT_EQ(At(23, 28), (Bytes{1, 'A', 1, 'B', 255}));
    // The names element records the address where its table was laid.
    EXPECT_EQ(graph.users->GetNamesEep()->GetAddrPointer()->GetAddress(), 23);

    const auto before = graph.UserTexts();
    // The text is changed after the layout, so matching the earlier texts shows that parsing
    // overwrites the live texts from the bytes.
    graph.users->SetCurrentText(0, ufName, "changed");
    ReadBack(Elements(), 10, end);
    EXPECT_EQ(graph.UserTexts(), before);
}

TEST_F(UserLists, LayoutRoundTrips) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> users;  // name, phone
        std::vector<std::string> namesBack;
    };
    const std::vector<Case> cases = {
        {"empty table", {}, {}},
        {"letter case shares an entry", {{"Ab", "1"}, {"AB", "2"}, {"\xC8\xE1p", "3"}, {"\xC8\xC1P", "4"}},
         {"Ab", "Ab", "\xC8\xE1p", "\xC8\xE1p"}},
        {"A, B, A renamed to C", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (graph.users->UserCount() > 0) graph.users->DeleteUser(0);
        // This case is built by renaming rather than from its users list. User 2 is added as "A"
        // and then becomes "C", and the laid names table must hold C rather than a stale A.
        if (std::string(c.name).starts_with("A, B, A")) {
            AddUser("A", "1");
            AddUser("B", "2");
            AddUser("A", "3");
            graph.users->SetCurrentText(2, ufName, "C");
        } else {
            for (const auto& u : c.users) AddUser(u[0], u[1]);
        }
        const int end = LayOut(Elements(), 0);
        if (c.users.empty()) {
            // With no users, each of the five elements lays only its 255 end mark.
            EXPECT_EQ(At(0, end), (Bytes{255, 255, 255, 255, 255}));
        }
        ReadBack(Elements(), 0, end);
        // Texts that differ only in letter case share the first one's entry, so "AB" reads back as
        // "Ab".
        EXPECT_EQ(Column(ufName), c.namesBack);
    }
}

TEST_F(UserLists, AnAbsentRecordsPointerParsesNothing) {
    AddUser("A", "1");
    // The names and codes tables are marked absent along with the records.
    for (VGlobalUserXXX2Eep* table : {graph.users->GetNamesEep(), graph.users->GetCodesEep()}) table->SetAddress(kAddrAbsent);
    graph.users->GetEep()->SetAddress(kAddrAbsent);
    image.ClearShowingStates();
    int pos = 5;
    bool error = false;
    // An absent records pointer measures 0 bytes without an error. Parsing that length leaves the
    // position at 5, and the existing user stays.
    EXPECT_EQ(graph.users->GetEep()->Measure(image, 5, error, bsShowingValid), 0);
    EXPECT_FALSE(error);
    EXPECT_EQ(graph.users->GetEep()->Parse(image, pos, 0), TParseResult::Parsed);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(graph.users->UserCount(), 1);
}

TEST_F(UserLists, ANewUserTakesTheConfiguredCode) {
    struct Case {
        std::string stored;
        std::string code;
    };
    // Four-digit codes are taken as stored, leading zero included. Letters, an empty text or five
    // digits fall back to "4852".
    for (const Case& c : {Case{"4852", "4852"}, Case{"0123", "0123"}, Case{"12a4", "4852"}, Case{"", "4852"},
                          Case{"12345", "4852"}}) {
        services.defaultUserCode = c.stored;
        // A fresh graph per case, built after the service value has been set.
        test::ListGraph fresh(services);
        for (int i = 0; i < 4; ++i) fresh.users->AddNewUser();
        // The fourth new user gets the name "N4", the phone "4", an empty prefix and the
        // configured code.
        EXPECT_EQ(fresh.UserTexts()[3], (std::vector<std::string>{"N4", "4", "", c.code})) << c.stored;
    }
}

// A phone typed into the tree or the user-list window is its digits without
// separators; one that stands for no number is not taken, and the tree's
// user keeps the phone committed before, never the digits before the fault.
TEST_F(UserLists, TypedPhonesAreTakenWholeOrNotAtAll) {
    graph.users->AddNewUser();
    graph.top.RequestCommit();
    EXPECT_TRUE(graph.users->SetCurrentText(0, ufPhone, "+420 602-123 456"));
    // The "+" is kept while blanks and hyphens are dropped.
    EXPECT_EQ(graph.users->Text(0, ufPhone), "+420602123456");
    EXPECT_TRUE(graph.users->SetCurrentText(0, ufPhone, "(0)602"));
    // Parentheses are dropped, but the 0 inside them stays as a digit.
    EXPECT_EQ(graph.users->Text(0, ufPhone), "0602");
    EXPECT_FALSE(graph.users->SetCurrentText(0, ufPhone, "0602x"));
    // The refused text leaves "1", the phone committed by the earlier RequestCommit, not the
    // "0602" typed after it.
    EXPECT_EQ(graph.users->Text(0, ufPhone), "1");

    EXPECT_TRUE(graph.users->SetCommittedText(0, ufPhone, "777 888"));
    EXPECT_EQ(graph.users->User(0).Committed[ufPhone], "777888");
    // A refused committed text leaves the committed phone as it was.
    EXPECT_FALSE(graph.users->SetCommittedText(0, ufPhone, "777 88?x"));
    EXPECT_EQ(graph.users->User(0).Committed[ufPhone], "777888");

    // A file's phone with blanks loads as its digits.
    AddUser("B", "4711", "", "");
    graph.top.RequestCommit();
    std::string file = graph.Save();
    const size_t at = file.find("<Phone>4711</Phone>");
    ASSERT_NE(at, std::string::npos) << file;
    // 19 is the length of "<Phone>4711</Phone>".
    file.replace(at, 19, "<Phone>602 123 456</Phone>");
    test::ListGraph loaded(services);
    EXPECT_TRUE(loaded.Load(file));
    EXPECT_EQ(loaded.users->Text(1, ufPhone), "602123456");

    // One that stands for no number, as an element or an attribute, is not
    // loaded (the user has no number) and is named.
    for (const bool attribute : {false, true}) {
        SCOPED_TRACE(attribute ? "attribute" : "element");
        std::string refused = file;
        refused.replace(at, 19, attribute ? "" : "<Phone>602 12a 456</Phone>");
        // In the attribute case the element was removed entirely, and the 18 characters of `<User
        // globalID="1"` are replaced, so the Phone attribute stands in place of the globalID
        // attribute.
        if (attribute) refused.replace(refused.find("<User globalID=\"1\""), 18, "<User Phone=\"602 12a 456\"");
        test::ListGraph again(services);
        // Drains any refused values left from earlier, so only this load's are counted.
        again.top.TakeRefusedValues();
        // The load as a whole still succeeds. Only the phone is dropped, and it is reported with
        // its original text, blanks included.
        EXPECT_TRUE(again.Load(refused)) << refused;
        EXPECT_EQ(again.users->Text(1, ufPhone), "");
        const std::vector<VSettingTop::TRefusedValue> named = again.top.TakeRefusedValues();
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].Text, "602 12a 456");
    }
}

// A phone that would not be written whole (read from a device with more
// digits than a number keeps) refuses the layout with one error naming it,
// never a number cut to 20 digits.
TEST_F(UserLists, APhoneNotWrittenWholeRefusesTheLayout) {
    AddUser("A", "602123456");
    graph.top.RequestCommit();
    // A phones table as a device holds it: one number of 21 digits.
    bool error = false;
    // Encodes 20 digits. The first byte is then set to the inverted count 21, and the appended
    // byte supplies a 21st digit, 1, as the read-back text shows.
    std::vector<std::uint8_t> stored = EncodePhoneSemiOctetsInverted("12345678901234567890", error);
    stored[0] = static_cast<std::uint8_t>(~21);
    stored.push_back(static_cast<std::uint8_t>(~0xF1));
    const int table = 100;
    image.ClearShowingStates();
    // Table as laid at address 100: a length byte, the entry bytes, then the 0xFF end mark.
    image.setShowingByte(table, static_cast<std::uint8_t>(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) image.setShowingByte(table + 1 + static_cast<int>(i), stored[i]);
    image.setShowingByte(table + 1 + static_cast<int>(stored.size()), 0xFF);
    graph.users->GetPhonesEep()->SetAddress(table);
    int at = table;
    ASSERT_EQ(graph.users->GetPhonesEep()->Parse(image, at, 0), TParseResult::Parsed);
    // Refresh carries the parsed table into the user's phone text.
    graph.top.Refresh();
    ASSERT_EQ(graph.users->Text(0, ufPhone), "123456789012345678901");

    services.errors.clear();
    int pos = 0;
    // The measuring pass still succeeds, so size figures can be computed. Only the writing pass
    // refuses, and it reports one error naming all 21 digits.
    EXPECT_TRUE(graph.users->GetPhonesEep()->Write(image, pos, true)) << "measured, for the memory figures";
    pos = 0;
    EXPECT_FALSE(graph.users->GetPhonesEep()->Write(image, pos, false));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("123456789012345678901"), std::string::npos) << services.errors[0];
}

TEST_F(UserLists, DeleteUserRenumbersEverySelectionAndKeepsTheCounts) {
    for (int i = 0; i < 3; ++i) graph.users->AddNewUser();
    // lh selects users 0, 1 and 2. hl selects user 2 twice, and the duplicate counts twice.
    for (int u : {0, 1, 2}) graph.lh->AddUser(u);
    for (int u : {2, 2}) graph.hl->AddUser(u);
    graph.top.RequestCommit();
    EXPECT_EQ(graph.users->RefCount(graph.lh), 3);

    EXPECT_TRUE(graph.users->DeleteUser(1));
    graph.top.RequestCommit();
    // Deleting user 1 drops lh's entry for it and renumbers 2 to 1, giving {0, 1}. Both of hl's 2s
    // become 1.
    EXPECT_EQ(graph.lh->Entries(), (std::vector<std::uint8_t>{0, 1}));
    EXPECT_EQ(graph.hl->Entries(), (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(graph.users->RefCount(graph.lh), 2);
    EXPECT_EQ(graph.users->RefCount(graph.hl), 2);
    EXPECT_EQ(graph.users->UserCount(), 2);

    // A selection the deleted user is below of is untouched.
    EXPECT_FALSE(graph.users->DeleteUser(1 + 5));
    // Emptying hl unregisters it, so only lh remains registered.
    graph.hl->DeleteUser(0);
    graph.hl->DeleteUser(0);
    EXPECT_EQ(graph.users->RegisteredSelections(), 1);
    // Not registered: nothing changes.
    {
        // Decrementing an unregistered selection raises exactly one debug alert and changes no
        // count.
        test::ExpectDebugAlerts alert(1);
        graph.users->decRefCount(graph.hl, 0);
    }
    EXPECT_EQ(graph.users->RegisteredSelections(), 1);
    EXPECT_EQ(graph.users->RefCount(graph.lh), 2);
}

TEST_F(UserLists, SelectionLayout) {
    struct Case {
        const char* name;
        std::vector<int> entries;
        Bytes bytes;
    };
    for (const Case& c : {Case{"2, 0", {2, 0}, {2, 0, 255}}, Case{"empty", {}, {}}}) {
        SCOPED_TRACE(c.name);
        VUserList* sel = graph.top.Make<VUserList>(graph.users, "EEPROM", "K", "D", 0);
        for (int e : c.entries) sel->AddUser(e);
        const int end = LayOut({sel->GetEep()}, 50);
        EXPECT_EQ(At(50, end), c.bytes);
        // An empty selection lays no bytes, and its address stays unset. A non-empty one starts at
        // 50: two entries and the 255 end mark.
        EXPECT_EQ(sel->GetEep()->GetAddrPointer()->GetAddress(), c.entries.empty() ? kAddrUnset : 50);
        // Added after the layout, so the read-back must replace the entries rather than add to
        // them.
        sel->AddUser(7);
        ReadBack({sel->GetEep()}, 50, end);
        std::vector<int> back(sel->Entries().begin(), sel->Entries().end());
        EXPECT_EQ(back, c.entries);
        // The count follows the parsed entries, so user 7 added before parsing is no longer
        // counted.
        EXPECT_EQ(graph.users->RefCount(sel), static_cast<int>(c.entries.size()));
    }
}

TEST_F(UserLists, WriteFullLaysOutTheEmptySelection) {
    // With writeFull set, even the empty selection is laid out.
    image.GetRoot()->addSubSetting(graph.lh->GetEep());
    services.writeFull = true;
    test::TempDir dir;
    ASSERT_TRUE(image.SaveToEepFile(dir / "full.eep"));
    // The 2 + 12 header bytes, then the selection's end mark alone.
    EXPECT_EQ(test::ReadFile(dir / "full.eep").substr(14), std::string(1, '\xFF'));
    // The ordinary layout leaves it out.
    EXPECT_EQ(image.GetConfigLength(), 0);
}

TEST_F(UserLists, XmlRoundTrip) {
    // Markup characters, a quote and non-ASCII bytes check the escaping on save and the unescaping
    // on load.
    AddUser("A <&> \"x\"", "+420111", "P'", "1234");
    AddUser("\xC8\xE1p", "222", "", "");
    graph.lh->AddUser(1);
    graph.lh->AddUser(0);
    graph.hl->AddUser(1);
    graph.top.RequestCommit();
    const std::string file = graph.Save();

    // The saved file must be well-formed to the linter.
    EXPECT_EQ(test::Lint(file), "");

    test::ListGraph second(services);
    EXPECT_TRUE(second.Load(file));
    EXPECT_EQ(second.UserTexts(), graph.UserTexts());
    EXPECT_EQ(second.lh->Entries(), graph.lh->Entries());
    EXPECT_EQ(second.hl->Entries(), graph.hl->Entries());
    EXPECT_EQ(second.users->RefCount(second.lh), 2);
    // The second save matches the first byte for byte.
    EXPECT_EQ(second.Save(), file);
}

// A list emptied at load (its one entry names no position, or every user
// is too long to take) or in the window saves, loads and saves again to
// the same file.
TEST_F(UserLists, AListEmptiedSavesLoadsAndSavesAgainTheSame) {
    AddUser("A", "1");
    graph.lh->AddUser(0);
    graph.top.RequestCommit();
    const std::string made = graph.Save();
    // On a missing pattern it reports the failure and returns the unmodified copy.
    const auto replaced = [&made](const std::string& what, const std::string& with) {
        std::string file = made;
        const std::size_t at = file.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        if (at != std::string::npos) file.replace(at, what.size(), with);
        return file;
    };
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"a selection's entry without a position", replaced("globalID=\"0\"/>", "globalID=\"x\"/>")},
        {"a user too long to take", replaced("<Name>A</Name>", "<Name>" + std::string(300, 'A') + "</Name>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ListGraph loaded(services);
        (void)loaded.Load(c.file);
        // The reference is the save after the first load, because loading these files changes
        // their content. The test then checks that a second load and save reproduce it exactly.
        const std::string saved = loaded.Save();
        test::ListGraph again(services);
        (void)again.Load(saved);
        EXPECT_EQ(again.Save(), saved);
    }

    // Deleting the only user also leaves lh empty.
    ASSERT_TRUE(graph.users->DeleteUser(0));
    graph.top.RequestCommit();
    const std::string emptied = graph.Save();
    test::ListGraph again(services);
    ASSERT_TRUE(again.Load(emptied));
    EXPECT_EQ(again.Save(), emptied);
}

TEST_F(UserLists, SavingReusesUserElementsAndKeepsForeignChildren) {
    AddUser("A", "1");
    AddUser("B", "2");
    VOrvXmlNode* node = graph.document->GetNode("configuration/Users");
    ASSERT_NE(node, nullptr);
    // Four stale User elements, each with a foreign attribute and a Stale child, plus one Foreign
    // child.
    for (int i = 0; i < 4; ++i) node->AddChild("User x=\"1\"")->AddChild("Stale");
    node->AddChild("Foreign");
    graph.lh->AddUser(1);
    graph.lh->AddUser(1);
    VOrvXmlNode* sel = graph.document->GetNode("configuration/UsersLH");
    for (int i = 0; i < 3; ++i) sel->AddChild("User");
    sel->AddChild("Other");
    graph.Save();

    // Save reuses two of the User elements, resets their tags to only globalID and gives each
    // exactly Name through Code. The surplus User elements are dropped, and the Foreign child is
    // kept after them.
    ASSERT_EQ(node->ChildCount(), 3u);
    for (int i = 0; i < 2; ++i) {
        const VOrvXmlNode* user = node->Child(i);
        EXPECT_EQ(user->TagText(), "User globalID=\"" + std::to_string(i) + "\"");
        ASSERT_EQ(user->ChildCount(), 4u);
        EXPECT_EQ(user->Child(0)->Name(), "Name");
        EXPECT_EQ(user->Child(3)->Name(), "Code");
    }
    EXPECT_EQ(node->Child(2)->Name(), "Foreign");
    // Two entry elements are kept, plus Other. The third extra User element is dropped.
    ASSERT_EQ(sel->ChildCount(), 3u);
    EXPECT_EQ(sel->Child(2)->Name(), "Other");
}

TEST_F(UserLists, HostileFilesEndAsDecided) {
    // What the lists hold before each file; a refused file leaves it.
    auto prepare = [&](test::ListGraph& g) {
        g.users->AddNewUser();
        g.users->AddNewUser();
        g.phones->SetNumber(0, "5");
        g.top.RequestCommit();
        g.Save();
    };
    struct Case {
        const char* file;
        bool usersRefused;
        std::vector<std::string> names;
        std::vector<std::uint8_t> lh;
        bool lhError;
        std::vector<std::string> phones;
        bool phonesError;
    };
    const std::vector<Case> cases = {
        {"users_255.xml", true, {"N1", "N2"}, {}, false, {"5"}, false},
        {"users_long_name.xml", true, {"N1", "N2"}, {}, false, {"5"}, false},
        {"users_mixed_case.xml", false, {"Attr", "Child"}, {1, 0}, false, {"5"}, false},
        {"selection_bad_ids.xml", false, {"N1", "N2"}, {4, 2}, true, {"5"}, false},
        {"phones_type255.xml", false, {"N1", "N2"}, {}, false, {"123", "", "+420"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::ListGraph g(services);
        prepare(g);
        // The fixture is merged into the document, and only the users section's load result is
        // returned.
        const bool usersLoaded = [&] {
            std::istringstream in(Fixture(c.file));
            EXPECT_TRUE(g.document->LoadFromStreamEx(in, XmlLoadMode::Merge));
            return g.users->LoadFromXml();
        }();
        EXPECT_EQ(!usersLoaded, c.usersRefused);
        EXPECT_EQ(g.users->GetErrorFlag(), c.usersRefused);
        // The selection and phone loads report success even when their error flag is set.
        EXPECT_TRUE(g.lh->LoadFromXml());
        EXPECT_TRUE(g.phones->LoadFromXml());
        EXPECT_EQ(g.lh->GetErrorFlag(), c.lhError);
        EXPECT_EQ(g.phones->GetErrorFlag(), c.phonesError);
        g.top.RequestCommit();
        std::vector<std::string> names;
        for (int u = 0; u < g.users->UserCount(); ++u) names.push_back(g.users->Text(u, ufName));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(g.lh->Entries(), c.lh);
        std::vector<std::string> phones;
        // Phones are compared in decoded text form.
        for (const TPhoneEntry& e : g.phones->Entries()) phones.push_back(VPhoneXList::DecodeNumber(e.Number));
        EXPECT_EQ(phones, c.phones);
        // The mixed-case fixture is also saved, to check that unknown children survive.
        if (std::string(c.file) == "users_mixed_case.xml") {
            EXPECT_EQ(g.UserTexts()[0], (std::vector<std::string>{"Attr", "+420111", "P1", "1234"}));
            EXPECT_EQ(g.UserTexts()[1], (std::vector<std::string>{"Child", "", "", "4321"}));
            // A foreign child of the selection stays on save.
            g.Save();
            EXPECT_NE(g.document->GetNode("configuration/UsersLH/Foreign"), nullptr);
            EXPECT_NE(g.document->GetNode("configuration/Users/note"), nullptr);
        }
    }
}

TEST_F(UserLists, UnknownEntriesIndexNothing) {
    AddUser("A", "1", "", "77");
    graph.lh->AddUser(0);
    graph.lh->AddUser(9);  // names no user
    // Entry 9 names no user, so it maps to -1.
    EXPECT_EQ(graph.lh->UserOf(1), -1);
    std::string row;
    graph.lh->GetRowText(1, row);
    // Its row text is four empty fields, separated by tabs and ending with CRLF.
    EXPECT_EQ(row, "\t\t\t\r\n");
    // Searching with all-empty texts does not match the unknown entry.
    EXPECT_EQ(graph.lh->FindUser("", "", "", ""), -1);
    std::string report;
    graph.lh->getAsText(0, report);
    // The report holds no row of empty cells for it.
    EXPECT_EQ(report.find("<td></td>\r\n    <td></td>"), std::string::npos) << report;
    // It stays in the layout: the device's bytes do not change.
    const int end = LayOut({graph.lh->GetEep()}, 0);
    // The unknown entry is still laid: entries 0 and 9, then the 255 end mark.
    EXPECT_EQ(At(0, end), (Bytes{0, 9, 255}));
}

TEST_F(UserLists, RowTextFindUserAndReport) {
    AddUser("Jan <&>", "+420111", "", "1234");
    AddUser("Eva", "222", "P", "");
    graph.lh->AddUser(0);
    graph.lh->AddUser(1);
    std::string row;
    graph.lh->GetRowText(0, row);
    // Row text uses the raw texts, unescaped and with the code shown, in the order name, phone,
    // prefix, code.
    EXPECT_EQ(row, "Jan <&>\t+420111\t\t1234\r\n");
    EXPECT_EQ(graph.lh->FindUser("Eva", "222", "P", ""), 1);
    // The search is case-sensitive.
    EXPECT_EQ(graph.lh->FindUser("eva", "222", "P", ""), -1);

    std::string report;
    graph.hl->getAsText(0, report);
    // A selection with no entries gives an empty report.
    EXPECT_EQ(report, "");
    graph.lh->getAsText(0, report);
    // Report rows put the phone before the name, escape markup in the name and show a set code as
    // "****".
    EXPECT_NE(report.find("  <tr bgcolor=\"#E0E0E0\">\r\n    <td>+420111</td>\r\n    <td>Jan &lt;&amp;&gt;</td>\r\n"
                          "    <td>****</td>\r\n    <td></td>\r\n  </tr>\r\n"),
              std::string::npos)
        << report;
    // The code's digits never appear in the report.
    EXPECT_EQ(report.find("1234"), std::string::npos);
    // Eva has no code, so that cell is empty, and her prefix comes last.
    EXPECT_NE(report.find("<td>222</td>\r\n    <td>Eva</td>\r\n    <td></td>\r\n    <td>P</td>"), std::string::npos);
    // The fragment, wrapped into a full page, must lint without errors.
    EXPECT_EQ(test::Lint(test::HtmlPage(report), true), "");
}

}  // namespace
}  // namespace qv
