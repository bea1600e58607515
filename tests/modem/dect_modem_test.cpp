// The AT command engine on a scripted link and a fake clock: how commands
// are packed into lines, how the commands in flight are booked and completed
// by the answers, the busy test, holds, activity and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "modem/dect_modem.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv {
namespace {

using test::ModemRig;
using test::RecordingHandler;
using R = VOrvDECTModemResult;

// ------------------------------------------------------------- line builder

struct Queued {
    // One command a case hands to AddCommand: first and last go in as its second and third
    // arguments, and accepted is the return the case expects, so a refused command carries three
    // falses after its text.
    std::string command;
    bool first = false;
    bool last = false;
    bool accepted = true;
};

// A packing case: limit goes into Options().CurrentLineLimit before the one tick, the queue is
// offered in order on the handler's first active poll, and line is the exact text TakeSent must
// return, AT prefix and closing CR included.
struct BuilderCase {
    const char* name;
    int limit;
    std::vector<Queued> queue;
    std::string line;  // what goes out on the link
};

// The cases pin down these rules: a command marked first moves to the front of the line whatever
// its queue position, and a line takes only one first and one last; a command marked both needs an
// empty line and closes it; extended commands are joined by ';', a basic one after them also by
// ';', an extended one after a basic one by a space; empty text and text holding CR, 0x1A or 0x1B
// is refused.
TEST(ModemLineBuilder, PacksCommandsIntoOneLineBelowTheLimit) {
    const std::string c24 = "+" + std::string(23, 'A');  // 24 characters
    // Joined behind c24 and its semicolon, c25 makes 24 + 1 + 25 = 50 characters, which a limit of
    // 50 refuses, while c24 twice makes 49 and passes; the AT prefix and the CR are outside this
    // count.
    const std::string c25 = "+" + std::string(24, 'A');
    // c80 is longer than the limit on its own, yet it still goes out as the first command of an
    // empty line; with limit 0 it also ends the line, so +CSQ behind it is refused.
    const std::string c80 = "+" + std::string(79, 'B');
    const std::vector<BuilderCase> cases = {
        {"basic first, extended middle", 50, {{"+CSQ"}, {"+CREG?"}, {"E0", true}}, "ATE0 +CSQ;+CREG?\r"},
        {"alone closes the line",
         50,
         {{"D123;", true, true}, {"+CSQ", false, false, false}, {"E0", true, false, false}, {"H", false, true, false}},
         "ATD123;\r"},
        {"alone needs an empty line", 50, {{"+CSQ"}, {"D1;", true, true, false}}, "AT+CSQ\r"},
        {"joined 49 accepted", 50, {{c24}, {c24}}, "AT" + c24 + ";" + c24 + "\r"},
        {"joined 50 refused", 50, {{c24}, {c25, false, false, false}}, "AT" + c24 + "\r"},
        {"a long command on an empty line", 50, {{c80}}, "AT" + c80 + "\r"},
        {"limit 0: one command a line", 0, {{c80}, {"+CSQ", false, false, false}}, "AT" + c80 + "\r"},
        {"first taken", 50, {{"E0", true}, {"E1", true, false, false}, {"+CSQ"}}, "ATE0 +CSQ\r"},
        {"last taken", 50, {{"+CSQ", false, true}, {"+CREG?", false, true, false}}, "AT+CSQ\r"},
        {"extended first", 50, {{"+CMEE=1", true}, {"H"}}, "AT+CMEE=1;H\r"},
        {"last after a basic middle", 50, {{"H"}, {"+CSQ", false, true}}, "ATH +CSQ\r"},
        {"basic last after an extended middle", 50, {{"+CSQ"}, {"E0", false, true}}, "AT+CSQ;E0\r"},
        {"control bytes and empty refused",
         50,
         {{"+CSQ\r+CREG?", false, false, false},
          {"", false, false, false},
          {"+CMGS=1\x1A", false, false, false},
          {"+CPIN=\"1\x1B\"", false, false, false},
          {"+CSQ"}},
         "AT+CSQ\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModemRig<> rig;
        rig.CommandMode();
        std::vector<bool> accepted;
        auto& h = rig.AddHandler();
        // The handler queues only on its first active poll, since accepted is filled there, and
        // records AddCommand's answer for each queued command in order.
        h.onPollActive = [&](RecordingHandler& self, std::uint32_t) {
            if (!accepted.empty()) return;
            for (const auto& q : c.queue) accepted.push_back(self.AddCommand(q.command, q.first, q.last));
        };
        // The limit is set after the handler is added and before the tick, so the line built on
        // that tick is packed under it.
        rig.modem->Options().CurrentLineLimit = c.limit;
        rig.Tick();
        std::vector<bool> expected;
        for (const auto& q : c.queue) expected.push_back(q.accepted);
        EXPECT_EQ(accepted, expected);
        EXPECT_EQ(rig.TakeSent(), c.line);
    }
}

TEST(ModemLineBuilder, RawTextGoesOnlyOnAnEmptyLineAndClosesIt) {
    ModemRig<> rig;
    rig.CommandMode();
    auto& h = rig.AddHandler();
    int poll = 0;
    bool lateCommand = true;
    h.onPollActive = [&](RecordingHandler& self, std::uint32_t t) {
        ++poll;
        // On the first poll +CSQ is already queued, so the raw AT finds the line taken and the
        // tick sends only the command line.
        if (poll == 1) {
            self.AddCommand("+CSQ", false, false);
            self.SendRawLine(t, "AT");  // dropped: commands are queued
        } else if (poll == 2) {
            self.SendRawLine(t, "AT");
            lateCommand = self.AddCommand("+CREG?", false, false);
        }
    };
    rig.Tick();
    EXPECT_EQ(rig.TakeSent(), "AT+CSQ\r");
    rig.Tick();
    EXPECT_EQ(rig.TakeSent(), "AT\r");
    EXPECT_FALSE(lateCommand);
}

TEST(ModemLineBuilder, DryRunCountsWithoutQueueing) {
    ModemRig<> rig;
    rig.CommandMode();
    auto& h = rig.AddHandler();
    h.onPollActive = [](RecordingHandler& self, std::uint32_t) {
        EXPECT_TRUE(self.AddCommand("+CSQ", false, false));
        EXPECT_TRUE(self.AddCommand("+CSQ", true, true));  // accepted although the line is taken
    };
    // Two dry runs both count 2, so the first one left nothing queued behind it, and afterwards
    // the handler is out of dry-run mode.
    EXPECT_EQ(h.DryRunCount(rig.Now()), 2);
    EXPECT_EQ(h.DryRunCount(rig.Now()), 2);
    EXPECT_FALSE(h.InDryRun());
    EXPECT_TRUE(rig.modem->AddCommand("+CGATT?", false, false));  // the engine's line is still empty
}

// ---------------------------------------------------------- bookkeeping

TEST(ModemBookkeeping, ReplyTimeOfALine) {
    // wait is the value GetAfterCommand must give after the line is sent; the stored AfterCommand
    // stays 500 in both cases.
    struct Case {
        const char* name;
        bool claimed;
        std::uint32_t wait;
    };
    // Worked numbers: "AT+CSQ\r" is 7 characters, 7 × 2 ms = 14 ms, plus the stored 500 ms gives
    // 514; a claimed reply time of 0 falls below the stored 500, which then doubles to 1000.
    for (const Case& c : {Case{"nobody knows +CSQ: 2 ms a character and AfterCommand", false, 514},
                          Case{"claimed with 0: the estimate is below AfterCommand, which doubles", true, 1000}}) {
        SCOPED_TRACE(c.name);
        ModemRig<> rig;
        rig.CommandMode();
        auto& h = rig.AddHandler();
        // h owns +CSQ in both cases; only the claimed case gives it a reply time to report.
        if (c.claimed) h.replyTimes["+CSQ"] = 0;
        h.owns = {"+CSQ"};
        h.onPollActive = [](RecordingHandler& self, std::uint32_t) {
            // calls holds one entry on the handler's first call, so +CSQ is queued only on the
            // PollActive below.
            if (self.calls.size() == 1) self.AddCommand("+CSQ", false, false);
        };
        rig.modem->PollActive(rig.Now());
        EXPECT_EQ(rig.TakeSent(), "AT+CSQ\r");
        EXPECT_EQ(rig.modem->Timeouts().GetAfterCommand(), c.wait);
        // Deriving the wait leaves the stored AfterCommand untouched.
        EXPECT_EQ(rig.modem->Timeouts().StoredAfterCommand(), 500u);
    }
}

TEST(ModemBookkeeping, TheProbePutsNothingInFlight) {
    ModemRig<> rig;
    rig.CommandMode();
    auto& h = rig.AddHandler();
    h.owns = {"+CSQ"};
    // A raw AT probe is a command line with no commands, and the engine books nothing in flight
    // for it.
    rig.modem->SendRawLine(rig.Now(), "AT");
    EXPECT_EQ(rig.TakeSent(), "AT\r");
    EXPECT_EQ(rig.modem->InFlight(), "");
    EXPECT_FALSE(rig.modem->IsCommandCurrent());
    EXPECT_TRUE(h.doneLists.empty());
    EXPECT_TRUE(h.sentRaw.empty());  // a command line, although without commands
    // The probe waits 1000 ms, twice the stored 500 ms seen in the reply-time cases.
    EXPECT_EQ(rig.modem->Timeouts().GetAfterCommand(), 1000u);
}

TEST(ModemBookkeeping, RawLinesGoToTheHandlers) {
    ModemRig<> rig;
    rig.CommandMode();
    auto& h = rig.AddHandler();
    // "+++" reaches the handlers at once, although it carries no CR.
    rig.modem->SendRaw(rig.Now(), "+++");
    rig.modem->SendRaw(rig.Now(), std::string("\0\x1B", 2));
    EXPECT_EQ(h.sentRaw, (std::vector<std::string>{"+++"}));  // NUL ESC waits for its CR
}

TEST(ModemBookkeeping, TheEchoTellsWhatIsInFlightWhenNothingIsCurrent) {
    struct Case {
        std::string echo;
        bool current;
        std::string inFlight;
    };
    // Lower-case "at" is read too, and the echo's text after AT, up to the CR, becomes the
    // in-flight list; a bare "AT" echo empties it. When a command is current the echo is not used,
    // and InFlight shows +CGATT?, the command behind the current +CGMI.
    for (const Case& c : {Case{"AT+CSQ\r\r\n", false, "+CSQ"}, Case{"at+CREG?;+CSQ\r\n", false, "+CREG?;+CSQ"},
                          Case{"AT+CSQ\r\r\n", true, "+CGATT?"}, Case{"AT\r\r\n", false, ""}}) {
        SCOPED_TRACE(c.echo);
        ModemRig<> rig;
        rig.CommandMode();
        auto& h = rig.AddHandler();
        h.owns = {"+CGMI"};
        // h owns +CGMI but not +CGMM, so only the current cases start the line with an owned
        // command; the ASSERT below checks that this gives a current command.
        rig.modem->AddCommand(c.current ? "+CGMI" : "+CGMM", false, false);
        rig.modem->AddCommand("+CGATT?", false, false);
        rig.modem->PollActive(rig.Now());
        ASSERT_EQ(rig.modem->IsCommandCurrent(), c.current);
        rig.Deliver(c.echo);
        EXPECT_EQ(rig.modem->InFlight(), c.inFlight);
        EXPECT_TRUE(h.seen.empty());  // an echo is no answer
    }
}

// Two handlers, each owning one command, sent in one line.
struct TwoCommands {
    // rig is declared before a and b, so it is constructed before AddHandler is called on it to
    // bind them.
    ModemRig<> rig;
    RecordingHandler& a = rig.AddHandler("a");
    RecordingHandler& b = rig.AddHandler("b");
    std::vector<std::string> order;  // "<handler> <command> <result>"

    // Queues the given commands straight on the engine and sends them in one PollActive, so each
    // test starts with the whole line in flight and, when it leads the line, a's +CSQ current.
    explicit TwoCommands(const std::vector<std::string>& commands = {"+CSQ", "+CREG?"}) {
        rig.CommandMode();
        a.owns = {"+CSQ"};
        b.owns = {"+CREG?"};
        // Both handlers write to one journal, so order shows completions across handlers in the
        // order they happened.
        a.journal = b.journal = &order;
        for (const auto& c : commands) rig.modem->AddCommand(c, false, false);
        rig.modem->PollActive(rig.Now());
    }
};

TEST(ModemBookkeeping, OneOkCompletesEveryCommandOfTheLineInOrder) {
    // +CGATT? in the middle of the line has no owner.
    TwoCommands t({"+CSQ", "+CGATT?", "+CREG?"});
    EXPECT_EQ(t.rig.TakeSent(), "AT+CSQ;+CGATT?;+CREG?\r");
    EXPECT_EQ(t.a.current, "+CSQ");
    // The answer line goes to a while +CSQ is current.
    t.rig.Deliver("+CSQ: 20,0\r\n");
    EXPECT_EQ(t.a.seen.back().line, "+CSQ: 20,0\r\n");
    t.rig.Deliver("OK\r\n");
    // One OK completes +CSQ and +CREG? in line order; the unowned +CGATT? leaves no journal entry.
    EXPECT_EQ(t.order, (std::vector<std::string>{"a +CSQ 0", "b +CREG? 0"}));
    EXPECT_EQ(t.rig.modem->InFlight(), "");
    EXPECT_FALSE(t.rig.modem->IsCommandCurrent());
    // The command nobody owns was offered and cut on the way.
    EXPECT_EQ(t.b.doneLists, (std::vector<std::string>{"+CSQ;+CGATT?;+CREG?", "+CGATT?;+CREG?", "+CREG?"}));
}

TEST(ModemBookkeeping, AdvanceEndsTheCurrentCommandAsOkAndOffersTheLineAgain) {
    TwoCommands t;
    // a passes +CREG: lines on: setting advance ends +CSQ and hands the same line to the owner of
    // the next command.
    t.a.onLine = [](RecordingHandler&, const std::string& line, bool& advance, bool&) {
        if (line.rfind("+CREG:", 0) == 0) advance = true;
    };
    t.rig.Deliver("+CREG: 0,1\r\n");
    ASSERT_EQ(t.a.completed.size(), 1u);
    EXPECT_EQ(t.a.completed[0].command, "+CSQ");
    EXPECT_EQ(t.a.completed[0].result, R::OK);
    ASSERT_FALSE(t.b.seen.empty());
    EXPECT_EQ(t.b.seen.back().line, "+CREG: 0,1\r\n");
    EXPECT_EQ(t.b.seen.back().current, "+CREG?");
    // The advance ended +CSQ without a final result line, so the engine's current result stays
    // Intermediate until the real OK ends +CREG?.
    EXPECT_EQ(t.rig.modem->CurrentResult(), R::Intermediate);
    t.rig.Deliver("OK\r\n");
    ASSERT_EQ(t.b.completed.size(), 1u);
    EXPECT_EQ(t.b.completed[0].result, R::OK);
}

TEST(ModemBookkeeping, AdvanceOnTheLastCommandOnlyEndsIt) {
    TwoCommands t({"+CSQ"});
    // With +CSQ the only command, the advance ends it and leaves nothing current; the count below
    // shows b is offered the line just once, not again after the advance.
    t.a.onLine = [](RecordingHandler&, const std::string& line, bool& advance, bool&) {
        if (line.rfind("+CREG:", 0) == 0) advance = true;
    };
    t.rig.Deliver("+CREG: 0,1\r\n");
    EXPECT_FALSE(t.rig.modem->IsCommandCurrent());
    const auto offered = std::count_if(t.b.seen.begin(), t.b.seen.end(),
                                       [](const auto& s) { return s.line == "+CREG: 0,1\r\n"; });
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(t.a.seen.size(), 1u);  // no OK simulated
}

TEST(ModemBookkeeping, AnErrorToTheFirstOfTwoDropsTheSecond) {
    // In both runs the ERROR completes a's +CSQ as Dropped, whether or not a handles errors.
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "handled" : "unhandled");
        TwoCommands t;
        t.a.handlesErrors = handled;
        t.rig.Deliver("ERROR\r\n");
        ASSERT_EQ(t.a.completed.size(), 1u);
        EXPECT_EQ(t.a.completed[0].result, R::Dropped);
        // The owner of the dropped command sees the line itself.
        EXPECT_EQ(t.b.seen.back().result, R::Dropped);
        EXPECT_EQ(t.b.seen.back().line, "ERROR\r\n");
        EXPECT_EQ(t.rig.modem->InFlight(), "");
        EXPECT_EQ(t.rig.modem->LastResult(), R::OK);
        // Only the unhandled error drops the line limit to 0, after which commands go one a line;
        // a handled error keeps 50.
        EXPECT_EQ(t.rig.modem->Options().CurrentLineLimit, handled ? 50 : 0);
    }
}

// The base engine with the GSM component's busy answer, for the rig.
class BusyAnsweringModem : public VOrvDECTModem {
public:
    // Maps exactly the busy CME line, with its CR LF, to Busy; every other line gets the base
    // classification.
    VOrvDECTModemResult ClassifyResult(const std::string& Line) override {
        if (Line == "+CME ERROR: SIM BUSY\r\n") return VOrvDECTModemResult::Busy;
        return VOrvDECTModem::ClassifyResult(Line);
    }
};

TEST(ModemBookkeeping, AFailureEndingALineBelongsToTheFirstCommandStillUnanswered) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;     // the modem's answer to the line
        std::vector<std::string> journal;   // the commands completed, in order
        std::vector<std::string> droppedC;  // what +CLCC's owner saw of the failure
    };
    const std::string kBusy = "+CME ERROR: SIM BUSY\r\n";
    // Across the cases the failure goes to the first command with no answer line yet: a command
    // that already got one, in lower case too, is journaled with 0; an unsolicited +CREG: line
    // counts as no answer; and the busy line fails a command just as ERROR does.
    const std::vector<Case> cases = {
        {"the middle command fails after the first one's answer",
         {"\r\n", "+CPMS: \"SM\",3,20\r\n", "\r\n", "ERROR\r\n"},
         {"a +CPMS? 0", "b +CPBR=? -2"},
         {"ERROR\r\n"}},
        {"a busy middle command", {"\r\n", "+cpms: \"SM\",3,20\r\n", "\r\n", kBusy}, {"a +CPMS? 0", "b +CPBR=? -2"}, {kBusy}},
        {"the first command fails", {"\r\n", "ERROR\r\n"}, {"a +CPMS? -2"}, {"ERROR\r\n"}},
        {"an unsolicited line is no answer of the current command",
         {"\r\n", "+CREG: 1\r\n", "\r\n", kBusy},
         {"a +CPMS? -2"},
         {kBusy}},
        {"the last command fails after the others' answers",
         {"+CPMS: \"SM\",3,20\r\n", "+CPBR: (1-250),40,18\r\n", "\r\n", "ERROR\r\n"},
         {"a +CPMS? 0", "b +CPBR=? 0", "c +CLCC 4"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModemRig<BusyAnsweringModem> rig;
        rig.CommandMode();
        std::vector<std::string> journal;
        // All three handlers handle errors, which is why the limit stays 50 after every case.
        RecordingHandler* h[3] = {&rig.AddHandler("a"), &rig.AddHandler("b"), &rig.AddHandler("c")};
        const char* owned[3] = {"+CPMS?", "+CPBR=?", "+CLCC"};
        for (int i = 0; i < 3; ++i) {
            h[i]->owns = {owned[i]};
            h[i]->journal = &journal;
            h[i]->handlesErrors = true;
            rig.modem->AddCommand(owned[i], false, false);
        }
        // As the real owners do: an answer of another command is passed on.
        h[0]->onLine = [](RecordingHandler& self, const std::string& line, bool& advance, bool&) {
            // The advance happens only while a has a current command, so a +CPBR: line moves the
            // line on to b's command.
            if (!self.current.empty() && line.rfind("+CPBR:", 0) == 0) advance = true;
        };
        rig.modem->PollActive(rig.Now());
        ASSERT_EQ(rig.TakeSent(), "AT+CPMS?;+CPBR=?;+CLCC\r");
        // Each answer line arrives as a read of its own.
        for (const auto& line : c.lines) rig.Deliver(line);
        EXPECT_EQ(journal, c.journal);
        std::vector<std::string> seenDropped;
        // Collects the lines c's owner saw marked Dropped: with a failure earlier in the line its
        // command never ran and its owner sees the failure line itself, while a failing +CLCC gets
        // no Dropped line.
        for (const auto& s : h[2]->seen)
            if (s.result == R::Dropped) seenDropped.push_back(s.line);
        EXPECT_EQ(seenDropped, c.droppedC) << "the commands after the failing one were never run";
        EXPECT_EQ(rig.modem->InFlight(), "");
        EXPECT_FALSE(rig.modem->IsCommandCurrent());
        EXPECT_EQ(rig.modem->Options().CurrentLineLimit, 50) << "the failing command's owner handled it";
    }
}

TEST(ModemBookkeeping, ABlankLineDoesNotEndACommandThatAnswersNothing) {
    // The owner of a setting command passes on every line it does not take,
    // as the answer of a later command; the blank line that frames each
    // response is none.
    TwoCommands t({"+CSQ", "+CREG?"});
    // a advances on every line while it has a current command and the engine's current result is
    // Intermediate.
    t.a.onLine = [](RecordingHandler& self, const std::string&, bool& advance, bool&) {
        if (!self.current.empty() && self.Engine().CurrentResult() == R::Intermediate) advance = true;
    };
    // The bare CR LF does not move on: +CSQ is still current and the ERROR that follows fails it,
    // with no journal entry for b's +CREG?.
    t.rig.Deliver("\r\n");
    EXPECT_EQ(t.a.current, "+CSQ");
    t.rig.Deliver("ERROR\r\n");
    EXPECT_EQ(t.order, (std::vector<std::string>{"a +CSQ -2"}));
    // A line with text still moves on to the next command.
    TwoCommands u({"+CSQ", "+CREG?"});
    u.a.onLine = t.a.onLine;
    // The text line passes +CSQ on with 0, so the ERROR then fails +CREG? on b instead.
    u.rig.Deliver("+CREG: 0,1\r\n");
    u.rig.Deliver("ERROR\r\n");
    EXPECT_EQ(u.order, (std::vector<std::string>{"a +CSQ 0", "b +CREG? 4"}));
}

TEST(ModemBookkeeping, ALineEndSplitBetweenTwoReadsLeavesTheNextAnswerWhole) {
    TwoCommands t;
    t.a.onLine = [](RecordingHandler&, const std::string& line, bool& advance, bool&) {
        if (line.rfind("+CREG:", 0) == 0) advance = true;
    };
    // The read ends after the CR that opens the next response.
    t.rig.Deliver("+CSQ: 20,0\r\n\r");
    t.rig.Deliver("\n+CREG: 0,1\r\n\r");
    t.rig.Deliver("\nOK\r\n");
    EXPECT_EQ(t.order, (std::vector<std::string>{"a +CSQ 0", "b +CREG? 0"}));
    std::vector<std::string> taken;
    for (const auto& s : t.b.seen)
        if (s.current == "+CREG?" && s.result == R::Intermediate) taken.push_back(s.line);
    // A read ending in CR hands that CR on as a line of its own, here to b, and the LF opening the
    // next read is not put in front of OK, which still completes +CREG?.
    EXPECT_EQ(taken, (std::vector<std::string>{"+CREG: 0,1\r\n", "\r"}));
    // A lone CR with no LF after it leaves the next line as it is.
    TwoCommands u;
    u.rig.Deliver("\r");
    u.rig.Deliver("+CSQ: 20,0\r\n");
    // The lone CR does not change the answer read after it.
    EXPECT_EQ(u.a.seen.back().line, "+CSQ: 20,0\r\n");
}

TEST(ModemBookkeeping, AfterAFallbackTheLimitComesBackWithTheModemsAnswers) {
    struct Case {
        std::vector<std::string> results;  // each answering one command alone
        std::vector<int> limits;           // the limit after each
    };
    // In every case the last listed answer brings the limit back to 50, the ERROR of the second
    // case included; before that it stays 0.
    const std::vector<Case> cases = {
        {{"OK\r\n", "OK\r\n", "OK\r\n"}, {0, 0, 50}},
        {{"OK\r\n", "ERROR\r\n"}, {0, 50}},
        {{"ERROR\r\n", "OK\r\n"}, {0, 50}},
        {{"ERROR\r\n", "ERROR\r\n", "OK\r\n"}, {0, 0, 50}},
    };
    for (const auto& c : cases) {
        TwoCommands t;
        // The unhandled ERROR to the line's first command sets the fallback limit of 0.
        t.rig.Deliver("ERROR\r\n");
        ASSERT_EQ(t.rig.modem->Options().CurrentLineLimit, 0);
        std::vector<int> limits;
        for (const auto& r : c.results) {
            // Every command goes alone meanwhile.
            EXPECT_TRUE(t.rig.modem->AddCommand("+CSQ", false, false));
            // While the limit is 0 a second command is refused, so each PollActive sends +CSQ
            // alone.
            if (t.rig.modem->Options().CurrentLineLimit == 0)
                EXPECT_FALSE(t.rig.modem->AddCommand("+CREG?", false, false));
            t.rig.modem->PollActive(t.rig.Now());
            t.rig.TakeSent();
            t.rig.Deliver(r);
            limits.push_back(t.rig.modem->Options().CurrentLineLimit);
        }
        EXPECT_EQ(limits, c.limits);
    }
}

TEST(ModemBookkeeping, TheEngineIsBusyForThePauseOfTheLastResult) {
    struct Case {
        const char* line;
        bool handled;
        std::uint32_t pause;  // busy up to and including this many ms
    };
    // Pauses by result: OK, a handled ERROR and an intermediate line each keep the engine busy for
    // 100 ms, an unhandled ERROR for 5000 ms, and WAIT for none.
    const std::vector<Case> cases = {
        {"OK\r\n", false, 100},    {"ERROR\r\n", false, 5000}, {"ERROR\r\n", true, 100},
        {"+CSQ: 1,2\r\n", false, 100}, {"WAIT\r\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TwoCommands t({"+CSQ"});
        t.a.handlesErrors = c.handled;
        const std::uint32_t at = t.rig.Now();
        t.rig.Deliver(c.line);
        auto& engine = *t.rig.modem;
        // The pause is inclusive: busy at at + pause, free one millisecond later; with pause 0
        // only the free check applies.
        if (c.pause > 0) EXPECT_TRUE(engine.InResultPause(at + c.pause));
        EXPECT_FALSE(engine.InResultPause(at + c.pause + 1));
        // The pause keeps every handler back, whatever the others say.
        if (c.pause > 0) EXPECT_TRUE(engine.IsEngineBusy(at + c.pause, &t.a));
    }
}

TEST(ModemBookkeeping, OtherHandlersMakeTheEngineBusyAndLookIdleWhileAsked) {
    ModemRig<> rig;
    auto& a = rig.AddHandler("a");
    auto& b = rig.AddHandler("b");
    auto& engine = *rig.modem;
    // Settling first and then clearing idles leaves only this test's idle events to count.
    rig.Settle();
    rig.idles.clear();
    const std::uint32_t later = rig.Now() + 1000;
    b.SetWaiting(true);
    b.SetWaiting(true);
    // The second SetWaiting(true) added no hold: the count stays 1, with the reason R.
    EXPECT_EQ(engine.HoldCount(), 1);
    EXPECT_EQ(engine.HoldReasons(), "R");
    EXPECT_TRUE(b.IsWaiting());
    b.busy = true;
    EXPECT_TRUE(engine.IsEngineBusy(later, &a));
    EXPECT_FALSE(engine.IsEngineBusy(later, &b));  // the asking handler is not asked
    // b was asked once during the scan and its waiting flag read false then.
    EXPECT_EQ(b.waitingDuringScan, (std::vector<bool>{false}));
    EXPECT_FALSE(engine.IsScanning());
    b.SetWaiting(false);
    EXPECT_EQ(engine.HoldCount(), 0);
    // Releasing the last hold fires the idle event once.
    EXPECT_EQ(rig.idles.size(), 1u);
}

TEST(ModemEngine, HoldsAndTheIdleEvent) {
    ModemRig<> rig;
    auto& engine = *rig.modem;
    rig.Tick();
    engine.AddHold('A');
    engine.AddHold('D');
    engine.AddHold('A');
    // Holds keep their reasons in the order taken, duplicates included.
    EXPECT_EQ(engine.HoldReasons(), "ADA");
    engine.ReleaseHold('A');
    engine.ReleaseHold('D');
    // Releasing A then D leaves one A, and no idle event fires while a hold remains.
    EXPECT_EQ(engine.HoldReasons(), "A");
    EXPECT_TRUE(rig.idles.empty());
    engine.ReleaseHold('A');
    engine.ReleaseHold('A');  // below zero: stays 0 and fires again
    EXPECT_EQ(engine.HoldCount(), 0);
    // Both releases that ended at 0 fired an idle event at the current time.
    EXPECT_EQ(rig.idles, (std::vector<std::uint32_t>{rig.Now(), rig.Now()}));
}

TEST(ModemEngine, ActivityDecidesWhatRunsOnATick) {
    struct Case {
        VOrvDECTModemActivity activity;
        std::int32_t mode;  // -100: unknown
        std::vector<std::string> calls;
    };
    // Off runs only the tick step in every mode; Passive polls only in command mode; Active polls
    // actively in command mode, runs PollData before the tick in data mode, and calls PollDataMode
    // when the mode is unknown.
    const std::vector<Case> cases = {
        {VOrvDECTModemActivity_Off, 0, {"Tick"}},
        {VOrvDECTModemActivity_Off, -100, {"Tick"}},
        {VOrvDECTModemActivity_Passive, 0, {"Tick", "PollPassive"}},
        {VOrvDECTModemActivity_Active, 0, {"Tick", "PollActive"}},
        // The data node's timer comes before the own node's timer step.
        {VOrvDECTModemActivity_Active, 1, {"PollData", "Tick"}},
        {VOrvDECTModemActivity_Passive, 1, {"Tick"}},
        {VOrvDECTModemActivity_Active, -100, {"Tick", "PollDataMode"}},
        {VOrvDECTModemActivity_Passive, -100, {"Tick"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.activity) + " " + std::to_string(c.mode));
        ModemRig<> rig;
        auto& h = rig.AddHandler();
        rig.modem->SetActivity(c.activity);
        rig.modem->DataMode().SetValue(c.mode);
        rig.Tick();
        EXPECT_EQ(h.calls, c.calls);
    }
}

TEST(ModemEngine, WithActivityOffNothingReceivedReachesTheEngine) {
    ModemRig<> rig;
    auto& h = rig.AddHandler();
    h.owns = {"+CSQ"};
    // CommandMode is called with activity Off, after h has taken ownership of +CSQ.
    rig.CommandMode(VOrvDECTModemActivity_Off);
    rig.modem->AddCommand("+CSQ", false, false);
    rig.modem->PollActive(rig.Now());
    EXPECT_EQ(rig.TakeSent(), "AT+CSQ\r");
    EXPECT_EQ(h.current, "+CSQ");  // the send direction still books
    // Transfers are cleared so only what the OK delivery records is checked.
    rig.transfers.clear();
    rig.Deliver("OK\r\n");
    // The OK neither reached h nor was recorded as a transfer.
    EXPECT_TRUE(h.seen.empty());
    EXPECT_TRUE(rig.transfers.empty());
    rig.modem->SetActivity(VOrvDECTModemActivity_Passive);
    rig.Deliver("OK\r\n");
    // The tree keeps what nobody took: the first OK comes now, with the second.
    EXPECT_EQ(h.seen.size(), 2u);
}

TEST(ModemEngine, ReadyToGoAsksTheHandlersInOrder) {
    ModemRig<> rig;
    auto& a = rig.AddHandler("a");
    auto& b = rig.AddHandler("b");
    rig.Settle();
    // Settling first and then clearing hints leaves only the hints of the scans below.
    rig.hints.clear();
    a.hint = "first";
    b.hint = "second";
    b.ready = false;
    // With b not ready the engine is not ready, and b's hint is recorded.
    EXPECT_FALSE(rig.modem->IsReadyToGo());
    a.ready = false;
    // With a not ready too, only a's hint is recorded, so a, asked first, ends the scan.
    EXPECT_FALSE(rig.modem->IsReadyToGo());
    a.ready = b.ready = true;
    EXPECT_TRUE(rig.modem->IsReadyToGo());
    // A scan where every handler is ready records an empty hint.
    EXPECT_EQ(rig.hints, (std::vector<std::string>{"second", "first", ""}));
    EXPECT_TRUE(rig.modem->IsHandlerReady<RecordingHandler>());
    // FindHandler gives the first handler of the type, a.
    EXPECT_EQ(rig.modem->FindHandler<RecordingHandler>(), &a);
}

TEST(ModemEngine, RestartBroadcastsAndClearsTheBypass) {
    ModemRig<> rig;
    auto& h = rig.AddHandler();
    rig.modem->DataMode().SetBypass(true);
    rig.Tick();
    h.calls.clear();
    rig.modem->Restart();
    // Restart reaches the handler as three calls in this order, and its start tick becomes the
    // current time.
    EXPECT_EQ(h.calls, (std::vector<std::string>{"Restart", "ResetComm", "AfterRestart"}));
    EXPECT_EQ(h.StartTick(), rig.Now());
    EXPECT_FALSE(rig.modem->DataMode().GetBypass());
}

TEST(ModemEngine, LoadingNamesTheNodesAndSetsTheVersion) {
    ModemRig<> rig;  // loaded once by the rig
    auto& engine = *rig.modem;
    // Loading sets the version to 1.1, and SetVersion leaves it as it is.
    EXPECT_EQ(engine.GetVersion(), "1.1");
    engine.SetVersion("9.9");
    EXPECT_EQ(engine.GetVersion(), "1.1");
    EXPECT_EQ(engine.OwnNode().Name, "Modem_DistrAny");
    EXPECT_EQ(engine.SubNode(0)->Name, "Modem_DistrLines");
    EXPECT_EQ(engine.SubNode(1)->Name, "Modem_DistrData");
    // The loaded limit is 50, while an engine that was never loaded has 0 and an empty version.
    EXPECT_EQ(engine.Options().CurrentLineLimit, 50);
    VOrvDECTModem fresh;
    EXPECT_EQ(fresh.Options().CurrentLineLimit, 0);  // not loaded
    EXPECT_EQ(fresh.GetVersion(), "");
}

TEST(ModemEngine, FailuresRaiseTheirTexts) {
    VOrvDECTModem engine;
    // Each failure must throw EQvError with exactly this text; reaching FAIL means nothing was
    // thrown.
    try {
        engine.DoCreateClass("VOrvModemThing");
        FAIL();
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "VOrvDECTModem.DoCreateClass: unknown class VOrvModemThing");
    }
    try {
        engine.Assign(nullptr);
        FAIL();
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign non-VOrvDECTModem to VOrvDECTModem.");
    }
    auto& h = engine.MakeHandler<RecordingHandler>();
    try {
        h.AssignFrom(nullptr);
        FAIL();
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign nil to VOrvDECTModemPerif");
    }
}

TEST(ModemEngine, AssignTakesOverComponentsAndEventsButNotActivity) {
    ModemRig<> rig;
    rig.AddHandler();
    VOrvDECTModem copy;
    copy.MakeHandler<RecordingHandler>();
    // The copy is set Active, yet after Assign it is Off, since activity is not taken over.
    copy.SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->LanguageSection = "OrvDECTModem.Modem";
    copy.Assign(rig.modem.get());
    EXPECT_EQ(copy.GetActivity(), VOrvDECTModemActivity_Off);
    EXPECT_EQ(copy.GetDistributor(), &rig.top);
    EXPECT_EQ(copy.LanguageSection, "OrvDECTModem.Modem");
    // An error fired by the copy lands in the rig's error log, so the error event was taken over
    // too.
    copy.FireError(VOrvDECTModemError::Trace, "copied");
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_EQ(rig.errors[0].second, "copied");
    // The copy's distributor is cleared before the copy goes out of scope.
    copy.SetDistributor(nullptr);
}

TEST(ModemEngine, DestructionDetachesRestartsAndFiresNothing) {
    std::vector<std::string> log;
    struct Logging : RecordingHandler {
        Logging(VOrvDECTModem& e, std::vector<std::string>& l) : RecordingHandler(e), out(l) {}
        ~Logging() override { out.push_back("freed"); }
        void Detach() override { out.push_back("Detach"); }
        void Restart(std::uint32_t) override {
            out.push_back("Restart");
            // On destruction this Restart changes the data mode and presence and releases the R
            // hold, as a live restart would.
            Engine().DataMode().SetValue(-100);  // as the data-mode handler does
            Engine().Present().SetUnknown();
            Engine().ReleaseHold('R');
        }
        std::vector<std::string>& out;
    };
    ModemRig<> rig;
    rig.modem->MakeHandler<Logging>(log);
    rig.CommandMode();
    rig.modem->Present().SetValue(true);
    // The hold R is taken so the Restart above releases it during destruction.
    rig.modem->AddHold('R');
    const auto events = rig.dataModes.size() + rig.presence.size();
    // Destroying the engine calls Detach, then Restart, then frees the handler; the record changes
    // made in Restart fire no event and the released hold fires no idle.
    rig.modem.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"Detach", "Restart", "freed"}));
    EXPECT_EQ(rig.dataModes.size() + rig.presence.size(), events);
    EXPECT_TRUE(rig.idles.empty());
    EXPECT_TRUE(rig.top.Children().empty());  // the branch left the tree
}

// -------------------------------------------------------------- the records

TEST(ModemRecords, ValuesWantedValuesAndTheirEvents) {
    struct Case {
        const char* name;
        std::function<std::string(VOrvDECTModem&)> run;  // answers what it saw
        std::string expected;
    };
    // Builds an event callback that appends "fire", the value as an int and a space to the given
    // log.
    auto fired = [](std::string& log) {
        return [&log](auto*, auto v) { log += "fire" + std::to_string(static_cast<int>(v)) + " "; };
    };
    const std::vector<Case> cases = {
        {"B: True twice fires once",
         [&](VOrvDECTModem& e) {
             std::string log;
             VOrvRecordB r(&e, fired(log));
             // The event writes fire1 while the first SetValue runs, before the two return values
             // are appended: 1 for the change, 0 for the repeat.
             log += std::to_string(r.SetValue(true)) + " " + std::to_string(r.SetValue(true));
             return log;
         },
         "fire1 1 0"},
        {"B: unknown stays silent, a known one tells",
         [&](VOrvDECTModem& e) {
             std::string log;
             VOrvRecordB r(&e, fired(log));
             // These four calls give three events, each carrying the record's value as an int.
             r.SetUnknown();
             r.SetValue(false);
             r.SetUnknown();
             r.SetTristate(TristateTrue);
             return log;
         },
         "fire2 fire0 fire1 "},
        {"B: a wanted value while loading keeps WantedValid",
         [&](VOrvDECTModem& e) {
             VOrvRecordB r(&e);
             e.BeginLoad();
             r.SetWantedValue(true);
             // While loading, the wanted value is kept but WantedValid stays 0; after Loaded,
             // setting a wanted value makes it valid.
             const std::string loading = std::to_string(r.WantedValid) + std::to_string(r.WantedValue);
             e.Loaded();
             r.SetWantedValue(false);
             return loading + " " + std::to_string(r.WantedValid) + std::to_string(r.WantedValue);
         },
         "01 10"},
        {"IRO: new is unknown, -100 fires nothing",
         [&](VOrvDECTModem& e) {
             std::string log;
             VOrvRecordIRO r(&e, fired(log));
             // A new record is unknown and reads -100.
             log += std::to_string(r.IsKnown()) + std::to_string(r.GetValue()) + " ";
             // -100 fires nothing on a new record, 5 fires once, and the second 5 nothing.
             r.SetValue(-100);
             r.SetValue(5);
             r.SetValue(5);
             return log;
         },
         "0-100 fire5 "},
        {"I: WantedValid True wants 0, -100 wants nothing",
         [&](VOrvDECTModem& e) {
             VOrvRecordI r(&e);
             std::string log = std::to_string(r.GetWantedValid()) + " ";
             // Making the wanted value valid wants 0, and a wanted -100 makes it invalid again.
             r.SetWantedValid(true);
             log += std::to_string(r.GetWantedValue()) + " ";
             r.SetWantedValue(-100);
             return log + std::to_string(r.GetWantedValid());
         },
         "0 0 0"},
        {"I: the check may change a new wanted value",
         [&](VOrvDECTModem& e) {
             VOrvRecordI r(&e);
             std::string log;
             // The check gets the new value by reference and may replace it.
             r.OnWantedChange = [&log](VOrvRecordI*, std::int32_t& v) {
                 log += "check" + std::to_string(v) + " ";
                 v = 7;
             };
             // 3 is checked and replaced by 7; -100 is set unchecked as well and is what remains.
             r.SetWantedValue(3);
             r.SetWantedValue(0);  // the default is not checked
             r.SetWantedValue(-100);
             return log + std::to_string(r.GetWantedValue());
         },
         "check3 -100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VOrvDECTModem engine;
        EXPECT_EQ(c.run(engine), c.expected);
    }
}

TEST(ModemRecords, TheDataModeSelectsTheActiveNode) {
    ModemRig<> rig;
    auto& engine = *rig.modem;
    auto& mode = engine.DataMode();
    // Builds one character per sub node, 1 where that node is active for receiving.
    auto active = [&] {
        std::string a;
        for (int i = 0; i < engine.SubNodeCount(); ++i) a += engine.SubNode(i)->GetActive(kDirRecv) ? '1' : '0';
        return a;
    };
    std::string log;
    mode.OnBypassChange = [&](VOrvDECTModemPerif_RecordDataMode*) { log += "hook "; };
    EXPECT_FALSE(mode.IsKnown());
    EXPECT_EQ(active(), "00");
    EXPECT_EQ(mode.GetWantedValue(), 0);
    mode.SetValue(0);
    // Command mode 0 activates the first sub node, data mode 1 the second, and unknown neither.
    EXPECT_EQ(active(), "10");
    mode.SetValue(1);
    EXPECT_EQ(active(), "01");
    mode.SetValue(-100);
    EXPECT_EQ(active(), "00");
    // Bypass makes the mode known as 1 and activates the data node while the stored value stays
    // -100.
    mode.SetBypass(true);
    EXPECT_TRUE(mode.IsKnown());
    EXPECT_EQ(mode.GetValue(), 1);
    EXPECT_EQ(active(), "01");
    mode.SetValue(0);  // ignored
    EXPECT_EQ(mode.StoredValue(), -100);
    // Ending the bypass falls back to the stored -100, which is unknown.
    mode.SetBypass(false);
    EXPECT_FALSE(mode.IsKnown());
    EXPECT_EQ(active(), "00");
    // The hook fired once for each bypass change, and the data-mode events list the stored and
    // bypassed values in order.
    EXPECT_EQ(log, "hook hook ");
    EXPECT_EQ(rig.dataModes, (std::vector<std::int32_t>{0, 1, -100, 1, -100}));
}

// ------------------------------------------------- the scripted AT modem

TEST(ModemEngineOnTheSimulator, ALinesCommandsCompleteOnTheModemsOk) {
    ModemRig<> rig;
    // Attaches the GSM persona as the device the rig talks to.
    rig.Attach(std::make_unique<sim::GsmModemPersona>());
    rig.CommandMode();
    auto& a = rig.AddHandler("a");
    auto& b = rig.AddHandler("b");
    test::QueueCsqAndCreg(a, b);
    // Runs the rig for up to 1000 until b's command completes.
    ASSERT_TRUE(rig.RunUntil([&] { return b.completed.size() == 1; }, 1000));
    EXPECT_EQ(rig.device->BytesToDevice(), "AT+CSQ;+CREG?\r");
    ASSERT_EQ(a.completed.size(), 1u);
    EXPECT_EQ(a.completed[0].result, R::OK);
    EXPECT_EQ(b.completed[0].result, R::OK);
    auto taken = [](const RecordingHandler& h, const std::string& command) {
        std::vector<std::string> lines;
        for (const auto& s : h.seen)
            if (s.current == command && s.result == R::Intermediate) lines.push_back(s.line);
        return lines;
    };
    // The echo's CR and the answer's CR LF make one line, which is no answer.
    EXPECT_EQ(taken(a, "+CSQ"), (std::vector<std::string>{"+CSQ: 20,0\r\n", "\r\n", "+CREG: 0,1\r\n"}));
    // b takes its answer and the blank line that ends it before the OK arrives.
    EXPECT_EQ(taken(b, "+CREG?"), (std::vector<std::string>{"+CREG: 0,1\r\n", "\r\n"}));
    // Later polls wait for the pause after the OK, then go on.
    EXPECT_TRUE(rig.modem->IsEngineBusy(rig.Now(), &a));
}

}  // namespace
}  // namespace qv
