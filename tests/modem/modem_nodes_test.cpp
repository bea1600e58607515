// The engine's branch of the channel tree: how received and sent bytes are
// cut into lines and pieces in each mode, and how the traffic reaches the
// terminal, each piece once, with PIN codes masked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/line_cut.h"
#include "modem/pin_mask.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv {
namespace {

using test::ModemRig;
using test::RecordingHandler;

// The engine with the lines its command-line node hands on.
class LineTap : public VOrvDECTModem {
public:
    // Each list records a line before the engine's own handling, so the order of entries is the
    // order in which the command-line node cut the lines.
    std::vector<std::string> received, sent;
    void ReceiveLine(std::uint32_t t, const std::string& line) override {
        received.push_back(line);
        VOrvDECTModem::ReceiveLine(t, line);
    }
    void SendLine(std::uint32_t t, const std::string& line) override {
        sent.push_back(line);
        VOrvDECTModem::SendLine(t, line);
    }
};

// Returns the bytes still held in the top node's buffer for one direction, meaning what has
// arrived but has not yet been cut into a piece.
std::string Waiting(ModemRig<LineTap>& rig, int direction) {
    return std::string(rig.top.GetComBuffer(nullptr, direction)->View());
}

// One splitting case: the chunks go in one at a time, pieces are the lines expected to reach the
// engine in order, and waiting is what must stay buffered afterwards.
struct SplitCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> pieces;
    std::string waiting;
};

TEST(ModemLineSplitting, ReceivedLines) {
    // The buffer may hold 400 bytes that have no line end. The 401st byte makes the whole run of
    // 'y' go on as one piece, with nothing left waiting.
    const std::string b400(400, 'x'), b401(401, 'y');
    const std::vector<SplitCase> cases = {
        {"OK, then an answer", {"OK\r\n+CSQ: 20,0\r\n"}, {"OK\r\n", "+CSQ: 20,0\r\n"}, ""},
        {"a lone CR", {"\r"}, {"\r"}, ""},
        {"a CR without LF inside a line", {"AB\rCD\r\n"}, {"AB\rCD\r\n"}, ""},
        {"a CR at the end waits", {"OK\r"}, {}, "OK\r"},
        {"... for its LF", {"OK\r", "\n"}, {"OK\r\n"}, ""},
        {"+++ in text", {"ab+++cd"}, {"ab+++"}, "cd"},
        {"+++ in a quoted string is text",
         {"+CPBR: 1,\"+++12\",129,\"a+++b\"\r\n"}, {"+CPBR: 1,\"+++12\",129,\"a+++b\"\r\n"}, ""},
        {"... and after it the escape again", {"\"a+++\"+++x"}, {"\"a+++\"+++"}, "x"},
        {"a quote left open ends with its line", {"\"a\r\n+++"}, {"\"a\r\n", "+++"}, ""},
        {"400 without an end wait", {b400}, {}, b400},
        {"401 go whole", {b401}, {b401}, ""},
        {"a top-bit byte first goes alone and is dropped", {"\x80OK\r\n"}, {"OK\r\n"}, ""},
        {"a NUL first too", {std::string("\0OK\r\n", 5)}, {"OK\r\n"}, ""},
        {"a top-bit byte inside ends the line", {"AB\x80" "CD\r\n"}, {"AB\x80", "CD\r\n"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModemRig<LineTap> rig;
        // Passive command mode, so that no handler polls or sends anything that could mix with the
        // delivered bytes.
        rig.CommandMode(VOrvDECTModemActivity_Passive);
        for (const auto& chunk : c.chunks) rig.Deliver(chunk);
        EXPECT_EQ(rig.modem->received, c.pieces);
        EXPECT_EQ(Waiting(rig, kDirRecv), c.waiting);
    }
}

// A sent line ends at a bare CR, unlike a received line, which waits for its LF. An escape outside
// quotes ends a piece at once.
TEST(ModemLineSplitting, SentLines) {
    const std::vector<SplitCase> cases = {
        {"two lines", {"AT\rAT+CSQ\r"}, {"AT\r", "AT+CSQ\r"}, ""},
        {"a lone CR", {"\r"}, {"\r"}, ""},
        {"a line without its CR waits", {"AT+CSQ"}, {}, "AT+CSQ"},
        {"+++ alone", {"+++"}, {"+++"}, ""},
        {"+++ in a quoted string is text", {"AT+CPBW=1,\"123\",129,\"a+++b\"\r"},
         {"AT+CPBW=1,\"123\",129,\"a+++b\"\r"}, ""},
        {"... and outside one the escape", {"AT+CPBW=1,\"1\"+++"}, {"AT+CPBW=1,\"1\"+++"}, ""},
        {"a top-bit byte ends the line", {"AB\x80" "CD\r"}, {"AB\x80", "CD\r"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModemRig<LineTap> rig;
        rig.CommandMode(VOrvDECTModemActivity_Passive);
        for (const auto& chunk : c.chunks) {
            std::uint32_t t = rig.Now();
            rig.top.SendComData(t, chunk);
        }
        EXPECT_EQ(rig.modem->sent, c.pieces);
        EXPECT_EQ(Waiting(rig, kDirSend), c.waiting);
    }
}

// Without a data mode set, no line node cuts, and received bytes leave the buffer in whole
// hundreds. For 99 all 99 bytes wait, for 100 none wait, and for 250 the last 50 wait.
TEST(ModemLineSplitting, WithoutAModeReceivedBytesGoInHundreds) {
    for (const std::size_t n : {99u, 100u, 250u}) {
        SCOPED_TRACE(n);
        ModemRig<LineTap> rig;
        rig.Deliver(std::string(n, 'z'));
        EXPECT_EQ(Waiting(rig, kDirRecv).size(), n % 100);
        EXPECT_TRUE(rig.modem->received.empty());
        // Shown once, whether taken or not.
        std::string shown;
        // The terminal must see every byte exactly once, whether or not it is still in the buffer.
        for (const auto& t : rig.transfers) shown += t.data;
        EXPECT_EQ(shown, std::string(n, 'z'));
    }
}

TEST(ModemLineSplitting, AnEscapeInDataModeGoesAloneAfterAGuardSilence) {
    struct Case {
        std::uint32_t silence;
        std::vector<std::string> pieces;
        std::string waiting;
    };
    // With 499 ms of silence the "+++" stays buffered. With 500 ms it goes as its own piece after
    // "ABCDEFGH".
    for (const Case& c : {Case{499, {"ABCDEFGH"}, "+++"}, Case{500, {"ABCDEFGH", "+++"}, ""}}) {
        SCOPED_TRACE(c.silence);
        ModemRig<LineTap> rig;
        auto& h = rig.AddHandler();
        rig.modem->SetActivity(VOrvDECTModemActivity_Active);
        rig.modem->DataMode().SetValue(1);
        std::uint32_t t = rig.Now();
        rig.top.SendComData(t, "ABCDEFGH");
        rig.clock.Advance(c.silence);
        t = rig.Now();
        rig.top.SendComData(t, "+++");
        EXPECT_EQ(h.dataSent, c.pieces);
        EXPECT_EQ(Waiting(rig, kDirSend), c.waiting);
    }
}

// Of 12 delivered bytes the handler gets only the first 8. The other 4 stay buffered for the next
// cut.
TEST(ModemLineSplitting, DataComesInPiecesOfEightUnlessTheApplicationCuts) {
    ModemRig<LineTap> rig;
    auto& h = rig.AddHandler();
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->DataMode().SetValue(1);
    rig.Deliver("0123456789AB");
    EXPECT_EQ(h.dataReceived, (std::vector<std::string>{"01234567"}));
    int asked = 0;
    // From here the application's decode callback is asked to cut. Because it takes nothing, the
    // handler's count stays at one piece.
    rig.modem->OnComDecodeRecvData = [&](VOrvDECTModem*, VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t) {
        ++asked;
    };
    rig.Deliver("CDEF");
    EXPECT_GT(asked, 0);
    EXPECT_EQ(h.dataReceived.size(), 1u);  // the handler wants nothing: nothing taken
    // The bypass makes the data node skip its cutting, so the callback is no longer asked.
    rig.modem->DataMode().SetBypass(true);
    asked = 0;
    rig.Deliver("GHIJKLMN");
    EXPECT_EQ(asked, 0);  // with the bypass the data node cuts nothing
}

TEST(ModemLineCut, CommandsOfAList) {
    struct Case {
        std::string list;
        std::string rest;
    };
    // CutFirstCommand removes the first command and leaves the rest, starting at its separator.
    // Semicolons and spaces inside quotes or parentheses do not end a command, and an unclosed
    // quote runs to the end of the list, which leaves nothing.
    for (const Case& c : {Case{"+CSQ;+CREG?", ";+CREG?"}, Case{"E0 +CSQ", " +CSQ"},
                          Case{"+CPBW=1,\"a;b c\";+CSQ", ";+CSQ"}, Case{"+CMGL=(0,1;2) X", " X"},
                          Case{"D123;", ";"}, Case{"+CPIN=\"12", ""}}) {
        std::string s = c.list;
        CutFirstCommand(s);
        EXPECT_EQ(s, c.rest) << c.list;
    }
    // CutCommandSeparators strips the leading spaces and semicolons before the next command.
    std::string s = " ;;+CSQ";
    CutCommandSeparators(s);
    EXPECT_EQ(s, "+CSQ");
}

TEST(ModemLineCut, AnExtendedCommandsOwnAnswerBeginsWithItsName) {
    struct Case {
        const char* commands;
        const char* line;
        bool own;
    };
    // A line counts only if it answers the first command of the list. The extended name must match
    // exactly, ignoring case, and be followed by ':'. Basic commands such as E0 or &F, and an
    // empty list, never match.
    for (const auto& c : {Case{"+CPMS?;+CPBR=?", "+CPMS: \"SM\",3,20\r\n", true},
                          Case{"+cpms?", "+CPMS: 1\r\n", true}, Case{"+CSCA=\"1\",145", "+CSCA: \"1\"\r\n", true},
                          Case{"*EOBEX", "*eobex: 1\r\n", true}, Case{"+CPMS?", "+CPMSX: 1\r\n", false},
                          Case{"+CPMS?", "+CPM: 1\r\n", false}, Case{"+CPBR=?", "+CPMS: 1\r\n", false},
                          Case{"+GMI", "NOKIA\r\n", false}, Case{"E0 +CSQ", "E0: 1\r\n", false},
                          Case{"&F", "&F: 1\r\n", false}, Case{"+CSQ", "\r\n", false}, Case{"", ": x\r\n", false}}) {
        EXPECT_EQ(IsOwnAnswer(c.commands, c.line), c.own) << c.commands << " / " << c.line;
    }
}

// -------------------------------------------------------------- the traffic

TEST(ModemTraffic, EachPieceIsReportedOnceWithItsType) {
    ModemRig<LineTap> rig;
    rig.modem->SetActivity(VOrvDECTModemActivity_Passive);
    // Indexed by the numeric line type. in collects what the terminal was shown, and out collects
    // what the test fed.
    std::string in[4], out[4];
    auto send = [&](const std::string& bytes, int type) {
        std::uint32_t t = rig.Now();
        rig.top.SendComData(t, bytes);
        out[type] += bytes;
    };
    auto receive = [&](const std::string& bytes, int type) {
        rig.Deliver(bytes);
        // A received piece is also added to out, under the type the test expects the terminal to
        // report for it.
        out[type] += bytes;
    };
    // Without a mode the engine's own node reports.
    receive("hello", 0);
    send("AT\r", 1);
    // Command lines; a line that arrives in parts is shown as it comes.
    rig.modem->DataMode().SetValue(0);
    receive("OK\r\n", 0);
    receive("+CS", 0);
    receive("Q: 1\r\n", 0);
    send("AT+CSQ\r", 1);
    // Data.
    rig.modem->DataMode().SetValue(1);
    receive("DATA", 2);
    receive("DATA1234", 2);
    send("12345678", 3);
    // Per type, the concatenated transfers must equal the fed bytes. So a piece reported twice, or
    // under the wrong type, fails this check.
    for (const auto& t : rig.transfers) in[t.type] += t.data;
    for (int type = 0; type < 4; ++type) EXPECT_EQ(in[type], out[type]) << type;

    // A line break follows what a node took.
    const auto find = [&](const std::string& data) {
        // Returns the first transfer with exactly this data, or a default Transfer if none
        // matches, whose lineBreak is false.
        for (const auto& t : rig.transfers)
            if (t.data == data) return t;
        return ModemRig<LineTap>::Transfer{};
    };
    // lineBreak is set only after a piece that ends a line. A partial "+CS" has it unset.
    EXPECT_TRUE(find("OK\r\n").lineBreak);
    EXPECT_FALSE(find("+CS").lineBreak);
    EXPECT_TRUE(find("Q: 1\r\n").lineBreak);
    EXPECT_TRUE(find("AT+CSQ\r").lineBreak);
}

TEST(ModemTraffic, PinCodesAreMaskedInEveryShownCopy) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Digits of +CPIN and +CPIN2 arguments become '*', whether quoted or bare and anywhere in a
    // command list. The "+CPIN?" query, the "+CPIN:" answer and the unrelated "+CPINX" stay as
    // they are.
    const std::vector<Case> cases = {
        {"AT+CPIN=\"1234\"\r", "AT+CPIN=\"****\"\r"},
        {"AT+CPIN=\"12345678\",\"1234\"\r", "AT+CPIN=\"********\",\"****\"\r"},
        {"at+cpin2=4321;+CSQ\r", "at+cpin2=****;+CSQ\r"},
        {"AT+CSQ;+CPIN=1234", "AT+CSQ;+CPIN=****"},
        {"AT+CPIN?\r\r\n+CPIN: SIM PIN\r\n", "AT+CPIN?\r\r\n+CPIN: SIM PIN\r\n"},
        {"AT+CPINX=\"1\"\r", "AT+CPINX=\"1\"\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskPinCodes(c.text), c.shown) << c.text;

    // A command cut anywhere between pieces is masked as a whole.
    const std::string whole = "AT+CPIN=\"1234\"\r\r\nOK\r\n";
    // The text is 21 bytes long, so each cut runs from 0 to 21. That gives 253 ordered pairs,
    // covering splits into one, two or three pieces.
    for (std::size_t cut1 = 0; cut1 <= whole.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= whole.size(); ++cut2) {
            // A fresh mask for each split, because one TPinMask carries its state from one Apply
            // call to the next.
            TPinMask mask;
            const std::string shown = mask.Apply(whole.substr(0, cut1)) + mask.Apply(whole.substr(cut1, cut2 - cut1)) +
                                      mask.Apply(whole.substr(cut2));
            ASSERT_EQ(shown, "AT+CPIN=\"****\"\r\r\nOK\r\n") << cut1 << " " << cut2;
        }
    }
}

// The PIN must reach the modem in clear, while every copy shown to the terminal, the echo and the
// trace error text is masked.
TEST(ModemTraffic, ThePinGoesOutAsItIsAndIsShownMasked) {
    struct Case {
        const char* name;
        std::string command;  // without "AT"
        std::string shown;    // as the terminal shows the sent line
        bool puk;
    };
    for (const Case& c : {Case{"PIN", "+CPIN=\"1234\"", "AT+CPIN=\"****\"\r", false},
                          Case{"PUK and a new PIN", "+CPIN=\"12345678\",\"1234\"", "AT+CPIN=\"********\",\"****\"\r",
                               true}}) {
        SCOPED_TRACE(c.name);
        ModemRig<> rig;
        sim::GsmModemOptions options;
        // In the PUK case the simulator's PIN is 9999. Three wrong "0000" entries, each followed
        // by 50 ms of running, lead to the PUK command this case sends.
        options.pin = c.puk ? "9999" : "1234";
        auto& modem = rig.Attach(std::make_unique<sim::GsmModemPersona>(options));
        rig.CommandMode();
        auto& h = rig.AddHandler();
        if (c.puk) {
            for (int i = 0; i < 3; ++i) {
                rig.modem->SendRawLine(rig.Now(), "AT+CPIN=\"0000\"");
                rig.Run(50);
            }
        }
        // Clears the traffic of the wrong entries, so that only the command under test is checked.
        rig.transfers.clear();
        h.onPollActive = [&](RecordingHandler& self, std::uint32_t t) {
            // Adds the command once, only when the engine is free and this handler has nothing
            // current or completed.
            if (self.Engine().IsEngineBusy(t, &self) || !self.completed.empty() || !self.current.empty()) return;
            self.owns = {c.command};
            self.AddCommand(c.command, true, true);
        };
        ASSERT_TRUE(rig.RunUntil([&] { return !h.completed.empty(); }, 10000));  // after the pause of the errors
        EXPECT_EQ(h.completed[0].result, VOrvDECTModemResult::OK);
        // The device and the simulator must receive the unmasked digits.
        EXPECT_NE(rig.device->BytesToDevice().find("AT" + c.command + "\r"), std::string::npos);
        EXPECT_EQ(modem.CommandLines().back(), "AT" + c.command + "\r");
        std::string sentShown, receivedShown;
        for (const auto& t : rig.transfers) (t.type == votltSentText ? sentShown : receivedShown) += t.data;
        EXPECT_EQ(sentShown, c.shown);
        // The echo too.
        EXPECT_EQ(receivedShown.substr(0, c.shown.size()), c.shown);
        // No clear PIN may appear anywhere in the received traffic, including the echo.
        EXPECT_EQ(receivedShown.find("1234"), std::string::npos);
        rig.modem->FireError(VOrvDECTModemError::Trace, "sent AT" + c.command);
        // The expected text is the shown line without its final CR.
        EXPECT_EQ(rig.errors.back().second, "sent " + c.shown.substr(0, c.shown.size() - 1));
    }
}

}  // namespace
}  // namespace qv
