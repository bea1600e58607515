// The phonebook handler against the simulator's phonebook: it learns the
// storages, reads each, writes back what a user wished, leaves the phone
// where it belongs, and copes with busy, refusing and hostile answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "modem/phonebook.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;
using sim::CardFault;

// Sessions built without this option, as in the first test, send no phonebook command of their
// own.
void Work(VOrvModem& m) { m.Phonebook().Options.Include(vsmpPh_work); }

VOrvModemPerif_Phonebook& Handler(GsmSession& s) { return s.Handler<VOrvModemPerif_Phonebook>(); }

// Returns null for a name the handler has not learned from the phone.
VOrvModemPhonebookStorage* Storage(GsmSession& s, const std::string& name) {
    return s.modem.Phonebook().FindStorage(name);
}

// True once at least three storages are known, each has answered its read and write tests, and
// none has an unread index range left. The simulator's default card holds SM, FD and ON, hence
// three.
bool AllRead(GsmSession& s) {
    const auto& book = s.modem.Phonebook();
    if (book.Storages().size() < 3) return false;
    for (const auto& st : book.Storages()) {
        int first = 0, last = 0;
        if (!st->ReadTestAnswered || !st->WriteTestAnswered || st->NextUnreadRange(first, last)) return false;
    }
    return true;
}

// Every storage read, the phone back where it belongs and nothing in flight.
bool Settled(GsmSession& s, const std::string& storage = "SM") {
    // Both the handler's current storage and the simulator's selected one must match, so a
    // selection sent but not yet taken by the card does not count.
    const auto* current = s.modem.Phonebook().CurrentStorage();
    return AllRead(s) && current && current->Name() == storage && s.sim.options().card.selected == storage &&
           !Handler(s).IsBusy();
}

// Looks up the simulator's own copy of a storage, which the handler's records are compared with;
// it throws when the card has no storage of that name.
const sim::SimPhonebookStorage& SimStorage(GsmSession& s, const std::string& name) {
    for (const auto& st : s.sim.options().card.phonebooks)
        if (st.name == name) return st;
    throw std::runtime_error("no storage " + name);
}

// Without the work option, a minute passes with no +CPB command. A line typed as by a user still
// goes out and its answer is claimed, but with no storage known nothing is recorded and the
// handler stays idle.
TEST(ModemPhonebook, WithoutTheOptionNothingIsAskedAndTypedAnswersChangeNothing) {
    GsmSession s;
    s.Run(60000);
    EXPECT_TRUE(s.SentCommands("+CPB").empty());
    // A command a user types is claimed; its answer without a storage known
    // changes nothing.
    s.modem.SendRawLine(s.rig.Now(), "AT+CPBR=1,2");
    s.Run(2000);
    EXPECT_EQ(s.SentCommandTexts("+CPB"), std::vector<std::string>{"+CPBR=1,2"});
    EXPECT_TRUE(s.modem.Phonebook().Storages().empty());
    EXPECT_FALSE(Handler(s).IsBusy());
}

// SM is selected on the card, so it is read first without a +CPBS. FD and ON are then each
// selected and read, and SM is chosen again. Each storage is read in one command over the whole
// range its read test reported: 1-250, 1-10 and 1-4.
TEST(ModemPhonebook, ReadsEveryStorageAndReturnsToTheOneFoundSelected) {
    GsmSession s({}, Work);
    std::vector<std::pair<VOrvItemOperation, int>> added;
    s.modem.ChangedPhonebookRecord = [&](const void* sender, VOrvItemOperation op, VOrvModemPhonebookRecord* r) {
        EXPECT_EQ(sender, &s.modem);
        if (op == vioAdded) added.push_back({op, r->Index()});
    };
    ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
    s.Run(30000);
    // Each storage is chosen, tested and read; then the phone goes back.
    const auto commands = s.SentCommandTexts("+CPB");
    std::vector<std::string> walk;
    for (const auto& c : commands)
        if (c.rfind("+CPBS=\"", 0) == 0 || (c.rfind("+CPBR=", 0) == 0 && c != "+CPBR=?")) walk.push_back(c);
    EXPECT_EQ(walk, (std::vector<std::string>{"+CPBR=1,250", "+CPBS=\"FD\"", "+CPBR=1,10", "+CPBS=\"ON\"", "+CPBR=1,4",
                                              "+CPBS=\"SM\""}));
    // The storage list and the current selection are asked once; the read and write tests are
    // asked once per storage, three times.
    for (const auto& [command, times] : std::vector<std::pair<std::string, long>>{
             {"+CPBS=?", 1}, {"+CPBS?", 1}, {"+CPBR=?", 3}, {"+CPBW=?", 3}})
        EXPECT_EQ(std::count(commands.begin(), commands.end(), command), times) << command;
    std::vector<std::string> names;
    for (const auto& st : s.modem.Phonebook().Storages()) names.push_back(st->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"SM", "FD", "ON"}));
    const auto* sm = Storage(s, "SM");
    EXPECT_EQ(sm->IndexList(), "1-250");
    EXPECT_EQ(sm->ReadList(), "1-250");
    EXPECT_EQ(sm->NumberLength, 40);
    EXPECT_EQ(sm->TextLength, 18);
    ASSERT_EQ(sm->Records().size(), 2u);
    EXPECT_EQ(sm->Records()[0]->Number(), "+420601234567");
    EXPECT_EQ(sm->Records()[0]->Text(), "Alice");
    EXPECT_EQ(sm->Records()[1]->Number(), "602111222");
    EXPECT_EQ(sm->Records()[1]->Text(), "Bob");
    const auto* fd = Storage(s, "FD");
    EXPECT_TRUE(fd->WriteRefused);
    ASSERT_EQ(fd->Records().size(), 1u);
    EXPECT_EQ(fd->Records()[0]->Text(), "Emergency");
    EXPECT_FALSE(Storage(s, "ON")->WriteRefused);
    EXPECT_TRUE(Storage(s, "ON")->Records().empty());
    // SM's two records and FD's one are each told as added, in reading order.
    EXPECT_EQ(added, (std::vector<std::pair<VOrvItemOperation, int>>{{vioAdded, 1}, {vioAdded, 2}, {vioAdded, 1}}));
    EXPECT_EQ(Handler(s).FirstSeenStorage(), "SM");
    EXPECT_EQ(Handler(s).GetHint(), "");
    EXPECT_TRUE(Handler(s).IsReadyToGo());
}

// The handler is driven directly, without a phone. CommandDone makes +CPBS=? the pending command.
// Its answer is handled rather than passed on: it sets StoragesAnswered, tells the list once with
// three storages and moves the command state to answered.
TEST(ModemPhonebook, TheListOfStoragesIsToldOnce) {
    test::ModemRig<VOrvModem> rig;
    auto& handler = *rig.modem->FindHandler<VOrvModemPerif_Phonebook>();
    std::vector<std::size_t> told;
    rig.modem->ChangedPhonebook = [&](const void*) { told.push_back(rig.modem->Phonebook().Storages().size()); };
    std::string list = "+CPBS=?";
    handler.CommandDone(rig.Now(), list);
    EXPECT_EQ(handler.Command(), kPbStorageTest);
    bool advance = false, handled = false;
    handler.ReceiveLine(rig.Now(), "+CPBS: (\"SM\",\"FD\",\"ON\")\r\n", advance, handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(advance);
    EXPECT_TRUE(handler.StoragesAnswered());
    EXPECT_EQ(told, std::vector<std::size_t>{3});
    EXPECT_EQ(handler.Command(), kPbAnswered);
    // The answer of a command further down the line goes on.
    handled = false;
    // A +CPBR: line arriving now belongs to a later command, so the handler asks to advance
    // instead of claiming it.
    handler.ReceiveLine(rig.Now(), "+CPBR: (1-250),40,18\r\n", advance, handled);
    EXPECT_TRUE(advance);
    EXPECT_FALSE(handled);
}

TEST(ModemPhonebook, TheNextRangeAndWhatReadingItMayTake) {
    struct Range {
        std::string indexes;
        std::vector<std::pair<int, int>> read;
        int first, last;  // -1: none
    };
    VOrvModemPerifRecord_Phonebook book;
    // NextUnreadRange gives the first unread stretch up to the end of its listed range: with
    // 1-10,20-30 and 1-5 read, it gives 6-10 and not 20-30. Marks may come in any order, so 3-4
    // then 1-2 leaves 5-10. A fully read or empty list gives false.
    for (const Range& r : std::vector<Range>{
             {"1-250", {{1, 20}}, 21, 250},
             {"1-10,20-30", {{1, 5}}, 6, 10},
             {"1-10", {{1, 10}}, -1, -1},
             {"1-10", {{3, 4}, {1, 2}}, 5, 10},
             {"", {}, -1, -1},
         }) {
        SCOPED_TRACE(r.indexes);
        VOrvModemPhonebookStorage st(book, "SM");
        st.SetIndexList(r.indexes);
        for (const auto& [f, l] : r.read) st.MarkRead(f, l);
        int first = 0, last = 0;
        EXPECT_EQ(st.NextUnreadRange(first, last), r.first >= 0);
        if (r.first >= 0) EXPECT_EQ(std::make_pair(first, last), std::make_pair(r.first, r.last));
    }
    VOrvModem modem;
    auto& handler = *modem.FindHandler<VOrvModemPerif_Phonebook>();
    // Each entry is a command, the handler's estimate for it and the text left after it. A range
    // read costs 300 per index, so 21-250 costs 230 * 300. A single read ends at the semicolon and
    // costs 300. A reversed range costs 0. A write costs 500, and a semicolon inside its quoted
    // text does not end it. Tests and selections are not taken and leave the whole text.
    test::ExpectEstimates(handler, {
             {"+CPBR=21,250", 230 * 300, ""},
             {"+cpbr=5;+CSQ", 300, ";+CSQ"},
             {"+CPBR=5,3", 0, ""},
             {"+CPBW=3,\"123\",129,\"a;b\" +CSQ", 500, " +CSQ"},
             {"+CPBR=?", 0, "+CPBR=?"},
             {"+CPBW=?", 0, "+CPBW=?"},
             {"+CPBS=\"SM\"", 0, "+CPBS=\"SM\""},
    });
}

TEST(ModemPhonebook, WritesWhatAUserWishes) {
    const std::string tricky = "a\"b\\c\xE8";  // the last a c with caron
    struct Case {
        const char* what;
        int index;
        bool number;  // a wanted number
        std::string wantedNumber;
        bool text;  // a wanted text
        std::string wantedText;
        std::string command;               // empty: none goes out
        bool inSim;                        // the simulator's entry after it
        sim::SimPhonebookEntry simEntry;
        std::string recordNumber, recordText;
        bool dropped;  // the wishes were dropped with a notice
        std::vector<CardFault> faults = {};
        std::size_t sent = 1;     // writes that go out
        bool refused = false;     // the storage takes no writes afterwards
        std::optional<sim::SimPhonebookEntry> onCard = {};  // the entry the card holds before
    };
    // A number with a leading '+' goes out without it as type 145, others as 129, and leading plus
    // signs collapse to one. A quote, a backslash or a byte above 127 in text is escaped as a
    // backslash and two hex digits. A number holding ';' or a '+' past its start is dropped with a
    // refusal and nothing sent. A busy card gets the write again, and CME error 3 marks the
    // storage as refusing writes.
    const std::vector<Case> cases = {
        {"a new number keeps the text", 2, true, "+420777888999", false, {}, "+CPBW=2,\"420777888999\",145,\"Bob\"",
         true, {"420777888999", 145, "Bob"}, "+420777888999", "Bob", false},
        {"a new text keeps the number", 1, false, {}, true, "Alicia", "+CPBW=1,\"420601234567\",145,\"Alicia\"", true,
         {"420601234567", 145, "Alicia"}, "+420601234567", "Alicia", false},
        {"an empty number deletes the entry", 1, true, "", true, "ignored", "+CPBW=1", false, {}, {}, {}, false},
        {"a new entry with escaped text", 7, true, "123", true, tricky, "+CPBW=7,\"123\",129,\"a\\22b\\5Cc\\E8\"", true,
         {"123", 129, tricky}, "123", tricky, false},
        {"pauses and a type", 8, true, "\"12,3p4\",161", true, "x", "+CPBW=8,\"12,3p4\",161,\"x\"", true,
         {"12,3p4", 161, "x"}, "\"12,3p4\",161", "x", false},
        {"no number", 2, true, "12;H", false, {}, {}, true, {"602111222", 129, "Bob"}, "602111222", "Bob", true},
        {"a text the phone refuses", 2, false, {}, true, "A text far too long for it",
         "+CPBW=2,\"602111222\",129,\"A text far too long for it\"", true, {"602111222", 129, "Bob"}, "602111222", "Bob",
         true},
        {"a busy phone, then written", 2, true, "+420777888999", false, {}, "+CPBW=2,\"420777888999\",145,\"Bob\"", true,
         {"420777888999", 145, "Bob"}, "+420777888999", "Bob", false, {{"+CPBW=2,", CardFault::Kind::SimBusy, 1}}, 2},
        {"writing not allowed", 2, true, "+420777888999", false, {}, "+CPBW=2,\"420777888999\",145,\"Bob\"", true,
         {"602111222", 129, "Bob"}, "602111222", "Bob", false, {{"+CPBW=2,", CardFault::Kind::Cme, -1, {}, 3}}, 1,
         true},
        // The number the phone shows, spelt otherwise: nothing to write.
        {"a number with its type spelt out", 2, true, "\"602111222\",129", false, {}, {}, true,
         {"602111222", 129, "Bob"}, "602111222", "Bob", false},
        {"a number with two plus signs", 1, true, "++420601234567", false, {}, {}, true,
         {"420601234567", 145, "Alice"}, "+420601234567", "Alice", false},
        {"a number the phone refuses", 2, true, "+" + std::string(41, '7'), false, {},
         "+CPBW=2,\"" + std::string(41, '7') + "\",145,\"Bob\"", true, {"602111222", 129, "Bob"}, "602111222", "Bob",
         true},
        {"a plus sign inside a number", 2, true, "1+++2", false, {}, {}, true, {"602111222", 129, "Bob"}, "602111222",
         "Bob", true},
        // Three plus signs in a quoted string are text, written and read.
        {"+++ in the text", 7, true, "+123", true, "a+++b", "+CPBW=7,\"123\",145,\"a+++b\"", true,
         {"123", 145, "a+++b"}, "+123", "a+++b", false},
        // A number of no digits but its "+" goes back as the card holds it.
        {"a new text beside a number that is only '+'", 5, false, {}, true, "New", "+CPBW=5,\"+\",145,\"New\"", true,
         {"+", 145, "New"}, "+", "New", false, {}, 1, false, sim::SimPhonebookEntry{"+", 145, "Old"}},
        {"that number wished again with a new text", 5, true, "+", true, "New", "+CPBW=5,\"+\",145,\"New\"", true,
         {"+", 145, "New"}, "+", "New", false, {}, 1, false, sim::SimPhonebookEntry{"+", 145, "Old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GsmModemOptions o;
        o.card.faults = c.faults;
        // The optional entry replaces the card's SM entry before the session starts, so the first
        // read fills the record from it.
        if (c.onCard) o.card.phonebooks.front().entries[c.index] = *c.onCard;
        GsmSession s(o, Work);
        ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
        std::vector<std::pair<VOrvItemOperation, int>> told;
        s.modem.ChangedPhonebookRecord = [&](const void*, VOrvItemOperation op, VOrvModemPhonebookRecord* r) {
            told.push_back({op, r->Index()});
        };
        // Writes sent so far are counted so that only those caused by this case's wishes are
        // checked.
        const std::size_t before = s.SentCommands("+CPBW=").size();
        VOrvModemPhonebookRecord& r = Storage(s, "SM")->FindOrAddRecord(c.index);
        // Notices raised by FindOrAddRecord itself are cleared, so only those the wishes cause are
        // compared.
        told.clear();
        if (c.number) r.SetWantedNumber(c.wantedNumber);
        if (c.text) r.SetWantedText(c.wantedText);
        ASSERT_TRUE(s.RunUntil([&] {
            const auto* now = Storage(s, "SM")->FindRecord(c.index);
            // An erased record disappears, so a missing record also ends the wait. A storage that
            // refuses writes leaves its record needing a write for good.
            return (!now || !now->NeedsWrite() || Storage(s, "SM")->WriteRefused) && !Handler(s).IsBusy();
        }));
        s.Run(20000);
        const auto writes = s.SentCommandTexts("+CPBW=");
        // sent is 2 only in the busy case, where the first write met a busy card and went out
        // again.
        ASSERT_EQ(writes.size(), before + (c.command.empty() ? 0 : c.sent));
        if (!c.command.empty()) EXPECT_EQ(writes.back(), c.command);
        const auto& entries = SimStorage(s, "SM").entries;
        EXPECT_EQ(entries.count(c.index) == 1, c.inSim);
        if (c.inSim) EXPECT_EQ(entries.at(c.index), c.simEntry);
        const auto* after = Storage(s, "SM")->FindRecord(c.index);
        ASSERT_EQ(after != nullptr, c.inSim);
        if (!after) continue;
        EXPECT_EQ(after->Number(), c.recordNumber);
        EXPECT_EQ(after->Text(), c.recordText);
        EXPECT_EQ(after->NeedsWrite(), c.refused);
        EXPECT_EQ(Storage(s, "SM")->WriteRefused, c.refused);
        // The wish marks stay set after a write is met or refused by the card. Only a dropped wish
        // clears them, records a reason and tells the record as changed.
        EXPECT_EQ(after->WantedNumberMark() || after->WantedTextMark(), !c.dropped);
        EXPECT_EQ(after->Refusal() != TPhonebookRefusal::None, c.dropped) << "a dropped wish says why";
        if (c.dropped) {
            ASSERT_FALSE(told.empty()) << "a dropped wish is told";
            EXPECT_EQ(told.back(), std::make_pair(vioChanged, c.index));
        }
    }
}

// A new text goes out with the number the card holds, whatever the card
// keeps there, as often as it changes: it never erases the entry. A wish
// that cannot go out, or that the card refuses, is refused with its reason;
// only a wish to erase erases. The command lines are as the card gets them.
TEST(ModemPhonebook, ATextChangeKeepsTheEntryAndARefusalSaysWhy) {
    constexpr int kIndex = 5;
    // The loop turns this marker into an empty wanted number, which is how an erase is asked.
    const std::string kErase = "(erase)";  // a wish to erase, not a text
    struct Case {
        const char* what;
        sim::SimPhonebookEntry onCard;
        std::vector<std::string> wishes;  // one after the other, each once the last is done
        std::vector<std::string> lines;   // the writes the card gets
        std::optional<sim::SimPhonebookEntry> after;
        TPhonebookRefusal refusal = TPhonebookRefusal::None;
        std::string refusalText = {};
    };
    // A second text sends another full write with the same number and type, since the record keeps
    // what the card holds. A number with ';' is refused as CardNumber before anything goes out. A
    // CME error is kept as PhoneRefused with the phone's error line. Only an erase sends the bare
    // +CPBW=5 and removes both entry and record.
    const std::vector<Case> cases = {
        {"a '+' inside the number", {"12+3", 129, "Old"}, {"New"},
         {"AT+CPBW=5,\"12+3\",129,\"New\"\r"}, sim::SimPhonebookEntry{"12+3", 129, "New"}},
        {"'+' alone, twice", {"+", 145, "Old"}, {"New", "Newer"},
         {"AT+CPBW=5,\"+\",145,\"New\"\r", "AT+CPBW=5,\"+\",145,\"Newer\"\r"},
         sim::SimPhonebookEntry{"+", 145, "Newer"}},
        // The number and its type go back as the card holds them, however
        // the record writes them in.
        {"no number of type 145, twice", {"", 145, "Old"}, {"New", "Newer"},
         {"AT+CPBW=5,\"\",145,\"New\"\r", "AT+CPBW=5,\"\",145,\"Newer\"\r"},
         sim::SimPhonebookEntry{"", 145, "Newer"}},
        {"no number of type 129", {"", 129, "Old"}, {"New"}, {"AT+CPBW=5,\"\",129,\"New\"\r"},
         sim::SimPhonebookEntry{"", 129, "New"}},
        {"a '+' before a number of another type, twice", {"+156", 162, "Old"}, {"New", "Newer"},
         {"AT+CPBW=5,\"+156\",162,\"New\"\r", "AT+CPBW=5,\"+156\",162,\"Newer\"\r"},
         sim::SimPhonebookEntry{"+156", 162, "Newer"}},
        {"leading '+' signs before a national number", {"+++4", 129, "Old"}, {"New"},
         {"AT+CPBW=5,\"+++4\",129,\"New\"\r"}, sim::SimPhonebookEntry{"+++4", 129, "New"}},
        {"a number no command may carry", {"12;3", 129, "Old"}, {"New"}, {}, sim::SimPhonebookEntry{"12;3", 129, "Old"},
         TPhonebookRefusal::CardNumber},
        {"a text the card refuses", {"602111222", 129, "Bob"}, {"A text far too long for it"},
         {"AT+CPBW=5,\"602111222\",129,\"A text far too long for it\"\r"},
         sim::SimPhonebookEntry{"602111222", 129, "Bob"}, TPhonebookRefusal::PhoneRefused, "+CME ERROR: text string too long"},
        {"a wish to erase an entry of a text alone", {"", 129, "Note"}, {kErase}, {"AT+CPBW=5\r"}, std::nullopt},
        {"a new text, then a wish to erase", {"+", 145, "Old"}, {"New", kErase},
         {"AT+CPBW=5,\"+\",145,\"New\"\r", "AT+CPBW=5\r"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GsmModemOptions o;
        o.card.phonebooks.front().entries[kIndex] = c.onCard;
        GsmSession s(o, Work);
        ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
        VOrvModemPhonebookStorage& sm = *Storage(s, "SM");
        std::vector<VOrvItemOperation> told;
        s.modem.ChangedPhonebookRecord = [&](const void*, VOrvItemOperation op, VOrvModemPhonebookRecord* r) {
            if (r->Index() == kIndex) told.push_back(op);
        };
        for (const std::string& wish : c.wishes) {
            VOrvModemPhonebookRecord* r = sm.FindRecord(kIndex);
            ASSERT_NE(r, nullptr);
            if (wish == kErase)
                r->SetWantedNumber("");
            else
                r->SetWantedText(wish);
            ASSERT_TRUE(s.RunUntil([&] {
                const auto* now = sm.FindRecord(kIndex);
                return (!now || !now->NeedsWrite()) && !Handler(s).IsBusy();
            }));
        }
        s.Run(20000);
        std::vector<std::string> writes;
        // The simulator's lines are taken as the card got them, with the AT prefix and carriage
        // return, leaving out the write test.
        for (const std::string& line : s.sim.CommandLines())
            if (line.find("+CPBW=") != std::string::npos && line.find("+CPBW=?") == std::string::npos)
                writes.push_back(line);
        EXPECT_EQ(writes, c.lines);
        const auto& entries = SimStorage(s, "SM").entries;
        ASSERT_EQ(entries.count(kIndex) == 1, c.after.has_value());
        const VOrvModemPhonebookRecord* r = sm.FindRecord(kIndex);
        ASSERT_EQ(r != nullptr, c.after.has_value());
        if (!c.after) continue;
        EXPECT_EQ(entries.at(kIndex), *c.after);
        // The record holds what the card holds, for the next text.
        EXPECT_EQ(r->CardNumber(), c.after->number);
        // CardType is made an int to compare with the simulator's type.
        EXPECT_EQ(int{r->CardType()}, c.after->type);
        EXPECT_EQ(r->Refusal(), c.refusal);
        EXPECT_EQ(r->RefusalText(), c.refusalText);
        // A refusal clears the text wish and tells the record as changed.
        if (c.refusal != TPhonebookRefusal::None) {
            EXPECT_FALSE(r->WantedTextMark());
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told.back(), vioChanged) << "the refusal is told";
        }
    }
}

// Three plus signs in a row, in a text or in front of a number, are read as data. The single
// full-range read shows that the reading was not broken off and started again.
TEST(ModemPhonebook, EntriesHoldingThreePlusSignsAreRead) {
    sim::GsmModemOptions o;
    auto& sm = o.card.phonebooks.front();
    sm.entries[3] = {"123", 129, "x+++y"};
    sm.entries[4] = {"+++4", 129, "z"};
    GsmSession s(o, Work);
    ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
    const auto* third = Storage(s, "SM")->FindRecord(3);
    const auto* fourth = Storage(s, "SM")->FindRecord(4);
    ASSERT_TRUE(third && fourth);
    EXPECT_EQ(third->Text(), "x+++y");
    EXPECT_EQ(fourth->Number(), "+++4");
    EXPECT_EQ(fourth->Text(), "z");
    EXPECT_EQ(s.SentCommands("+CPBR=1,250").size(), 1u) << "read once";
}

// FD's write test marked it as refusing, so a wish on its record never selects FD again. The card
// keeps the old text, the record keeps needing a write, and the session stays settled.
TEST(ModemPhonebook, AStorageThatRefusesWritingIsReadButNeverWritten) {
    GsmSession s({}, Work);
    ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
    const std::size_t selections = s.SentCommands("+CPBS=\"FD\"").size();
    Storage(s, "FD")->Records()[0]->SetWantedText("Changed");
    s.Run(60000);
    EXPECT_EQ(s.SentCommands("+CPBS=\"FD\"").size(), selections);
    EXPECT_EQ(SimStorage(s, "FD").entries.at(1).text, "Emergency");
    EXPECT_TRUE(Storage(s, "FD")->Records()[0]->NeedsWrite());
    EXPECT_TRUE(Settled(s));
}

// An ME storage is put on the card after SM and wished for. Storages are read in card order: SM
// unselected as it is current, then ME, FD and ON. The walk ends by choosing ME again.
TEST(ModemPhonebook, ItLeavesThePhoneInTheWantedStorage) {
    sim::GsmModemOptions o;
    sim::SimPhonebookStorage me;
    me.name = "ME";
    me.last = 100;
    o.card.phonebooks.insert(o.card.phonebooks.begin() + 1, me);
    GsmSession s(o, [](VOrvModem& m) {
        Work(m);
        m.Phonebook().WantedStorage = "ME";
    });
    ASSERT_TRUE(s.RunUntil([&] { return Settled(s, "ME") && Storage(s, "ME")->ReadList() == "1-100"; }, 120000));
    s.Run(30000);
    EXPECT_TRUE(Settled(s, "ME"));
    // Read after SM, and chosen again once FD and ON are read.
    EXPECT_EQ(s.SentCommandTexts("+CPBS=\""),
              (std::vector<std::string>{"+CPBS=\"ME\"", "+CPBS=\"FD\"", "+CPBS=\"ON\"", "+CPBS=\"ME\""}));
}

// The answer to +CPBS=? lists a name carrying escaped quotes and a command, and TOOLONGNAME; only
// SM and FD are kept. The wished storage also carries a quote and a command, so it is never
// selected, no +CFUN=0 goes out, and the phone stays in FD, the last storage read.
TEST(ModemPhonebook, NamesFromTheModemOrAUserGoIntoNoCommandUnlessPlain) {
    sim::GsmModemOptions o;
    o.card.faults = {{"+CPBS=?", CardFault::Kind::Lines, -1, {"+CPBS: (\"SM\",\"X\\22;+CFUN=0;\\22\",\"TOOLONGNAME\",\"FD\")"}}};
    GsmSession s(o, [](VOrvModem& m) {
        Work(m);
        m.Phonebook().WantedStorage = "SM\";+CFUN=0;\"";
    });
    ASSERT_TRUE(s.RunUntil([&] { return Storage(s, "FD") && Storage(s, "FD")->ReadList() == "1-10"; }, 120000));
    s.Run(30000);
    std::vector<std::string> names;
    for (const auto& st : s.modem.Phonebook().Storages()) names.push_back(st->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"SM", "FD"}));
    EXPECT_EQ(s.LinesWith("+CFUN=0"), 0);
    // A wanted storage that is no name is not chosen: the phone stays.
    EXPECT_EQ(s.sim.options().card.selected, "FD");
}

// One busy answer to the first +CPBR=? makes the handler wait kPhonebookPauseMs before asking
// again. The gap must fall between that pause and a second more.
TEST(ModemPhonebook, ABusyPhonebookPausesFiveSeconds) {
    sim::GsmModemOptions o;
    o.card.faults = {{"+CPBR=?", CardFault::Kind::SimBusy, 1, {}}};
    GsmSession s(o, Work);
    ASSERT_TRUE(s.RunUntil([&] { return Storage(s, "SM") && Storage(s, "SM")->ReadTestAnswered; }, 60000));
    const auto tests = s.SentCommands("+CPBR=?");
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_GE(tests[1].ms - tests[0].ms, kPhonebookPauseMs);
    EXPECT_LE(tests[1].ms - tests[0].ms, kPhonebookPauseMs + 1000);
    ASSERT_TRUE(s.RunUntil([&] { return Settled(s); }, 120000));
}

// Every selection of FD gets ERROR. After three tries its ErrorCount stops further selections, ON
// is still read, and the phone ends back in SM.
TEST(ModemPhonebook, AStorageThatCannotBeSelectedIsSkippedAfterThreeTries) {
    sim::GsmModemOptions o;
    o.card.faults = {{"+CPBS=\"FD\"", CardFault::Kind::Error, -1, {}}};
    GsmSession s(o, Work);
    ASSERT_TRUE(s.RunUntil([&] { return Storage(s, "ON") && Storage(s, "ON")->ReadList() == "1-4"; }, 120000));
    s.Run(60000);
    EXPECT_EQ(s.SentCommands("+CPBS=\"FD\"").size(), 3u);
    EXPECT_EQ(Storage(s, "FD")->ErrorCount, 3);
    EXPECT_EQ(s.modem.Phonebook().CurrentStorage()->Name(), "SM");
}

}  // namespace
}  // namespace qv
