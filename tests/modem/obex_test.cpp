// The OBEX tracker's rows, and the OBEX handler of the GSM component against
// the simulator's phone and its OBEX server: sessions, the objects they
// fetch, the answers that fail, come late or are broken, and the modems that
// have no OBEX.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hex_text.h"
#include "modem/obex.h"
#include "modem/obex_packet.h"
#include "modem/obex_tracker.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

// This is the mode value of a link whose mode is not known; it is used below as a starting mode.
constexpr std::int32_t kUnknown = VOrvRecordIRO::kUnknown;

// ------------------------------------------------------------------ tracker

struct TrackerRig {
    // Only the modem is built here. Bytes go straight to the tracker, and no phone or handler
    // answers them.
    test::ModemRig<VOrvModem> rig;
    // The OBEX tracker is taken to be the modem's last switcher. The reference dynamic_cast throws
    // std::bad_cast if that switcher is of another kind.
    VOrvModemModeSwitcher_ATEOBEX& tracker =
        dynamic_cast<VOrvModemModeSwitcher_ATEOBEX&>(*rig.modem->Switchers().back());
    VOrvDECTModemPerif_RecordDataMode& mode = rig.modem->DataMode();

    // These are the bytes the terminal sends, fed one at a time, each stamped with the rig's
    // current time.
    void Send(std::string_view bytes) {
        for (const char c : bytes) tracker.SendChar(mode, static_cast<std::uint8_t>(c), rig.Now());
    }
    // These are the bytes from the phone, fed the same way.
    void Receive(std::string_view bytes) {
        for (const char c : bytes) tracker.recvChar(mode, static_cast<std::uint8_t>(c), rig.Now());
    }
};

TEST(ModemObexTracker, TheCommandAndItsResultFromCommandMode) {
    struct Case {
        std::string name;
        std::int32_t mode;  // before
        std::string sent, received;
        std::int32_t state, modeAfter;
    };
    const std::string connect = "\r\nCONNECT\r\n";
    // Only AT*EOBEX moves mode 0 or the unknown mode to 3, in any case, after ';' or with a
    // suffix, when answered by a CONNECT line with nothing after the word. Any other answer,
    // another command, a command with no CR yet, or a start in mode 1 or 2 leaves the mode as it
    // was.
    const std::vector<Case> cases = {
        {"connect", 0, "AT*EOBEX\r", connect, 50, 3},
        {"echo first", 0, "AT*EOBEX\r", "AT*EOBEX\r" + connect, 50, 3},
        {"either case", 0, "at*eObEx\r", "\r\nConnect\r\n", 50, 3},
        {"after a blank or ;", 0, "AT;*EOBEX\r", connect, 50, 3},
        {"with a suffix", 0, "AT*EOBEX=1\r", connect, 50, 3},
        {"from an unknown mode", kUnknown, "AT*EOBEX\r", connect, 50, 3},
        {"a word broken by another", 0, "AT*EOBEX\r", "\r\nCONNOK\r\n", 0, 0},
        {"ok", 0, "AT*EOBEX\r", "\r\nOK\r\n", 0, 0},
        {"error", 0, "AT*EOBEX\r", "\r\nERROR\r\n", 0, 0},
        {"no carrier", 0, "AT*EOBEX\r", "\r\nNO CARRIER\r\n", 0, 0},
        {"a rate after connect", 0, "AT*EOBEX\r", "\r\nCONNECT 9600\r\n", 9, 0},
        {"an error with a code", 0, "AT*EOBEX\r", "\r\n+CME ERROR: 4\r\n", 9, 0},
        {"another command", 0, "AT+CSQ\r", connect, 0, 0},
        {"another star command", 0, "AT*ECAM?\r", connect, 0, 0},
        {"no CR yet", 0, "AT*EOBEX", connect, 8, 0},
        {"in PDU entry", 2, "AT*EOBEX\r", connect, 0, 2},
        {"in a call", 1, "AT*EOBEX\r", connect, 0, 1},
    };
    // Each case gets a fresh rig, so no tracker state carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig t;
        t.mode.SetValue(c.mode);
        t.Send(c.sent);
        t.Receive(c.received);
        EXPECT_EQ(t.tracker.State, c.state);
        EXPECT_EQ(t.mode.GetValue(), c.modeAfter);
        EXPECT_TRUE(t.tracker.IsIdle());
    }
}

TEST(ModemObexTracker, RequestsAreCountedAndSuccessToDisconnectEndsTheMode) {
    struct Case {
        std::string name;
        std::string sent, received;
        std::int32_t state, mode;
        int toCome;
    };
    const std::string disconnect("\x81\x00\x03", 3);
    // In mode 3 the tracker reads each packet's 16-bit length and counts the bytes still to come:
    // 5 bytes of a 6-byte GET leave 1. In "binary case", 'a' completes the length 0061h = 97, so
    // 94 are to come. Only a success (A0h) to DISCONNECT ends the mode, even one whose length is
    // below 3.
    const std::vector<Case> cases = {
        {"a GET", std::string("\x83\x00\x06\x01\x00", 5), "", 56, 3, 1},
        {"a GET whole", std::string("\x83\x00\x06\x01\x00\x03", 6), "", 50, 3, 0},
        {"responses before the DISCONNECT are not watched", std::string("\x80\x00\x03", 3),
         std::string("\xA0\x00\x03", 3), 50, 3, 0},
        {"disconnect", disconnect, "", 60, 3, 0},
        {"success", disconnect, std::string("\xA0\x00\x03", 3), 0, 0, 0},
        {"success with headers, not yet whole", disconnect, std::string("\xA0\x00\x06\x49\x00", 5), 63, 3, 1},
        {"success with headers", disconnect, std::string("\xA0\x00\x06\x49\x00\x03", 6), 0, 0, 0},
        {"a failure", disconnect, std::string("\xC3\x00\x03", 3), 50, 3, 0},
        {"a failure with headers", disconnect, std::string("\xD0\x00\x05\xCB\x01", 5), 50, 3, 0},
        {"a length below 3", std::string("\x81\x00\x01", 3), "", 60, 3, 0},
        {"a response length below 3", disconnect, std::string("\xA0\x00\x00", 3), 0, 0, 0},
        // Binary bytes keep their case: 'a' is 61h, not 41h.
        {"binary case", disconnect, std::string("\xA0\x00", 2) + "a", 63, 3, 0x61 - 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackerRig t;
        // Every case starts in the OBEX mode, and the assert confirms that before the case's
        // packets are fed.
        t.Send("AT*EOBEX\r");
        t.Receive("\r\nCONNECT\r\n");
        ASSERT_EQ(t.mode.GetValue(), 3);
        t.Send(c.sent);
        t.Receive(c.received);
        EXPECT_EQ(t.tracker.State, c.state);
        EXPECT_EQ(t.mode.GetValue(), c.mode);
        EXPECT_EQ(t.tracker.ToCome(), c.toCome);
    }
}

TEST(ModemObexTracker, EveryRowNamesAStateThatOccurs) {
    // The states the rows lead to are the states rows start from (or idle).
    std::vector<std::int32_t> starts = {0};
    // Each row covers the states from low to high. All of those states, with 0 for idle, count as
    // states a row can start from.
    for (const auto rows : {kObexSendRows, kObexRecvRows})
        for (const auto& r : rows)
            for (std::int32_t s = r.low; s <= r.high; ++s) starts.push_back(s);
    for (const auto rows : {kObexSendRows, kObexRecvRows}) {
        for (const auto& r : rows) {
            // Both the row's next state and its whenDone state must be such a start; negative
            // values are skipped.
            for (const std::int32_t next : {r.next, r.whenDone}) {
                if (next < 0) continue;
                EXPECT_NE(std::find(starts.begin(), starts.end(), next), starts.end()) << next;
            }
        }
    }
}

// ------------------------------------------------------------------ handler

VOrvModemPerif_OBEX& Obex(GsmSession& s) { return s.Handler<VOrvModemPerif_OBEX>(); }

// A text of n bytes that shows where a piece went wrong.
std::string ObjectOf(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; text.size() < n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text.substr(0, n);
}

sim::ObexFault Fault(std::uint8_t request, sim::ObexFault::Kind kind, std::uint8_t code = 0xC3, std::string raw = {},
                     int nth = 1) {
    // nth picks which occurrence of the request gets the fault, counting from 1. The cases below
    // pass a code with the Code kind and raw bytes with the Raw kind.
    sim::ObexFault f;
    f.request = request;
    f.kind = kind;
    f.code = code;
    f.raw = std::move(raw);
    f.nth = nth;
    return f;
}

struct ObexRun {
    explicit ObexRun(sim::GsmModemOptions options) : s(std::move(options)) {
        // Every ChangedOBEX call must come from this modem, and told keeps the reported names in
        // the order they came.
        s.modem.ChangedOBEX = [this](const void* sender, const std::string& name) {
            EXPECT_EQ(sender, &s.modem);
            told.push_back(name);
        };
    }
    // Until the session is over and the link takes commands again.
    bool RunSession(std::uint32_t limit = 30000) {
        // All four conditions must hold: an *EOBEX line was seen, so a session began; the handler
        // is idle; the data mode is back at 0; and the simulated phone has left OBEX mode. Without
        // the first, the run could end before any session started.
        return s.RunUntil(
            [&] {
                return s.LinesWith("*EOBEX") > 0 && Obex(s).Step() == TObexStep::Idle &&
                       s.modem.DataMode().GetValue() == 0 && !s.sim.InObexMode();
            },
            limit);
    }
    // The requests the phone got, by opcode.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        // Only log entries of the ObexRequest kind count, and their text is the raw packet, as the
        // comparisons with the built packets show.
        for (const auto& e : s.sim.Log())
            if (e.kind == sim::GsmLogEntry::Kind::ObexRequest) out.push_back(e.text);
        return out;
    }
    std::string Opcodes() const {
        std::string out;
        // Each request gives its first byte as two hex digits and a space, so a CONNECT, a GET and
        // a DISCONNECT read "80 83 81 ".
        for (const auto& r : Requests()) out += BinToHex(r.substr(0, 1)) + " ";
        return out;
    }

    GsmSession s;
    std::vector<std::string> told;
};

TEST(ModemObex, AnObjectComesInContinuePiecesInOneSession) {
    const std::string pb = ObjectOf(300);  // 122 + 122 + 56 bytes in packets of 128
    ObexRun r(sim::ObexPhone({{"telecom/pb.vcf", pb}}));
    // maxPacket is read inside the callback, while the session is still open; -2 would show that
    // the callback never ran.
    int maxPacket = -2;
    r.s.modem.ChangedOBEX = [&](const void*, const std::string& name) {
        r.told.push_back(name);
        maxPacket = r.s.modem.OBEX().MaxPacketLength();
    };
    auto& object = r.s.modem.OBEX().Request("telecom/pb.vcf");
    ASSERT_TRUE(r.RunSession());
    // The 300 bytes came back as 122 + 122 + 56. Each 128-byte response loses its 3-byte packet
    // header and its 3-byte Body header.
    EXPECT_EQ(object.Content(), pb);
    EXPECT_TRUE(object.Fetched());
    EXPECT_EQ(r.told, std::vector<std::string>{"telecom/pb.vcf"});
    // While the session runs the length reads 400h, and once it is over it reads -1 again.
    EXPECT_EQ(maxPacket, 0x400);
    EXPECT_EQ(r.s.modem.OBEX().MaxPacketLength(), -1);
    // CONNECT, the GET with the name, two continuations, DISCONNECT.
    EXPECT_EQ(r.Opcodes(), "80 83 83 83 81 ");
    const auto requests = r.Requests();
    EXPECT_EQ(requests[0], ObexConnectPacket());
    EXPECT_EQ(requests[1], *ObexGetPacket("telecom/pb.vcf"));
    EXPECT_EQ(requests[2], ObexContinueGetPacket());
    // The tracker took the link to the OBEX mode and back; no call.
    EXPECT_TRUE(r.s.Traced("DataMode 0 -> 3: ATEOBEX.recvChar"));
    EXPECT_TRUE(r.s.Traced("DataMode 3 -> 0: ATEOBEX.recvChar"));
    for (const auto& t : r.s.Traces()) EXPECT_FALSE(t.rfind("DataMode", 0) == 0 && t.find("-> 1") != std::string::npos) << t;
    // The packets reached the terminal as data.
    bool sentData = false, receivedData = false;
    // The rig's transfers record what passed to and from the terminal, so the CONNECT packet must
    // appear there as sent data.
    for (const auto& t : r.s.rig.transfers) {
        sentData = sentData || (t.type == votltSentData && t.data == ObexConnectPacket());
        receivedData = receivedData || t.type == votltReceivedData;
    }
    EXPECT_TRUE(sentData);
    EXPECT_TRUE(receivedData);
    // The other handlers go on; nothing is fetched again.
    const int csq = r.s.LinesWith("+CSQ");
    // Running on shows that +CSQ polling comes back and that no second *EOBEX is sent for an
    // object that is already fetched.
    r.s.Run(20000);
    EXPECT_GT(r.s.LinesWith("+CSQ"), csq);
    EXPECT_EQ(r.s.LinesWith("*EOBEX"), 1);
    EXPECT_TRUE(r.s.modem.IsReadyToGo());
}

TEST(ModemObex, AnObjectIsFetchedWhenReadsCutTheAnswers) {
    // Reads of a few bytes cut "CONNECT" and its line end; the tracker
    // takes the link at the CR, and the rest of the line may reach the OBEX
    // channel instead of the engine.
    const std::string pb = ObjectOf(300);
    // The line \r\nCONNECT\r\n is 11 bytes, so pieces of 1 to 13 bytes cut it at every point and
    // also read it whole.
    for (const std::size_t piece : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u}) {
        SCOPED_TRACE(piece);
        ObexRun r(sim::ObexPhone({{"telecom/pb.vcf", pb}}));
        r.s.rig.readPiece = piece;
        auto& object = r.s.modem.OBEX().Request("telecom/pb.vcf");
        ASSERT_TRUE(r.RunSession(60000));
        EXPECT_EQ(object.Content(), pb);
        EXPECT_EQ(r.Opcodes(), "80 83 83 83 81 ");
        // Each run must also get back to a ready modem, so no leftover of the cut line may stall
        // the engine.
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }, 30000));
    }
}

TEST(ModemObex, ATrackerThatMissedTheDisconnectsResponseDoesNotKeepTheLink) {
    ObexRun r(sim::ObexPhone({{"a.txt", "first"}}));
    r.s.modem.OBEX().Request("a.txt");
    // The test waits until the DISCONNECT is out, then resets the tracker so it never sees the
    // success response. The handler's timeout must then drop the mode by itself, which the trace
    // checks.
    ASSERT_TRUE(r.s.RunUntil([&] { return Obex(r.s).Step() == TObexStep::DisconnectSent; }));
    // As when a port reports the sent request after its response came.
    r.s.modem.Switchers().back()->Reset(r.s.rig.Now());
    ASSERT_TRUE(r.RunSession());
    EXPECT_TRUE(r.s.modem.OBEX().Find("a.txt")->Fetched());
    EXPECT_TRUE(r.s.Traced("DataMode 3 -> -100: OBEX.timeout"));
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
}

TEST(ModemObex, ObjectsGoInTheOrderAskedAndANewOneOpensASessionAgain) {
    const std::string accented = "Kontakty \x8A\xE9\xED.vcf";  // Windows-1250
    ObexRun r(sim::ObexPhone({{"a.txt", "first"}, {"b.txt", ""}, {accented, ObjectOf(130)}}));
    auto& obex = r.s.modem.OBEX();
    obex.Request("a.txt");
    obex.Request(accented);
    // Asking for a name again returns the object already kept, which is the first in Objects().
    EXPECT_EQ(&obex.Request("a.txt"), obex.Objects()[0].get());  // asked twice, kept once
    ASSERT_TRUE(r.RunSession());
    EXPECT_EQ(r.told, (std::vector<std::string>{"a.txt", accented}));
    EXPECT_EQ(obex.Find(accented)->Content(), ObjectOf(130));
    // a.txt fits in one GET, and the 130-byte object needs a GET and one continuation (122 + 8),
    // which gives three 83h in a single session.
    EXPECT_EQ(r.Opcodes(), "80 83 83 83 81 ");
    // An object the phone has empty is fetched once.
    obex.Request("b.txt");
    // b.txt is asked for after the session has ended, so a second *EOBEX has to open a new one.
    ASSERT_TRUE(r.s.RunUntil([&] { return r.told.size() == 3; }));
    ASSERT_TRUE(r.RunSession());
    EXPECT_TRUE(obex.Find("b.txt")->Fetched());
    EXPECT_EQ(obex.Find("b.txt")->Content(), "");
    r.s.Run(10000);
    EXPECT_EQ(r.s.LinesWith("*EOBEX"), 2);
}

TEST(ModemObex, SuccessEndsTheObjectWithoutAnEndOfBody) {
    // Phones may end an object with Success and Body headers only, or with
    // no header at all (an empty object).
    struct Case {
        std::string name;
        int nth;  // the GET answered so
        std::string response;
        std::string content;
    };
    const std::string object = ObjectOf(200);  // 122 bytes, then 78 in packets of 128
    // In "body headers only" the length 0Eh = 14 is 3 + 5 + 6, two Body headers whose values join
    // into "alpha". After a continue, the first GET's 122 bytes stay, and the bare Success adds
    // nothing while the Body adds "hi".
    const std::vector<Case> cases = {
        {"body headers only", 1, std::string("\xA0\x00\x0E\x48\x00\x05" "al" "\x48\x00\x06" "pha", 14), "alpha"},
        {"no header", 1, std::string("\xA0\x00\x03", 3), ""},
        {"no header after a continue", 2, std::string("\xA0\x00\x03", 3), object.substr(0, 122)},
        {"a body after a continue", 2, std::string("\xA0\x00\x08\x48\x00\x05" "hi", 8), object.substr(0, 122) + "hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::GsmModemOptions o = sim::ObexPhone({{"a", object}, {"b", "bee"}});
        // A Raw fault sends the given bytes in place of the nth GET's response.
        o.obexServer.faults = {Fault(0x83, sim::ObexFault::Kind::Raw, 0, c.response, c.nth)};
        ObexRun r(o);
        auto& obex = r.s.modem.OBEX();
        obex.Request("a");
        obex.Request("b");
        ASSERT_TRUE(r.RunSession());
        EXPECT_TRUE(obex.Find("a")->Fetched());
        EXPECT_FALSE(obex.Find("a")->Failed());
        EXPECT_EQ(obex.Find("a")->Content(), c.content);
        // The session goes on to the next object.
        EXPECT_EQ(obex.Find("b")->Content(), "bee");
        EXPECT_EQ(r.told, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(r.s.LinesWith("*EOBEX"), 1);
    }
}

TEST(ModemObex, ATypedCommandOpensASessionAndClosesItWithNothingMissing) {
    ObexRun r(sim::ObexPhone({}));
    // With nothing requested, the handler sends no *EOBEX on its own.
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
    EXPECT_EQ(r.s.LinesWith("*EOBEX"), 0);
    std::uint32_t now = r.s.rig.Now();
    // The command comes in as if typed at the terminal. The handler still runs the session through
    // to DISCONNECT, and Support reads 1 afterwards.
    r.s.rig.top.SendComDataToChannel(nullptr, now, "AT*EOBEX\r");
    ASSERT_TRUE(r.RunSession());
    EXPECT_EQ(r.Opcodes(), "80 81 ");
    EXPECT_TRUE(r.told.empty());
    EXPECT_EQ(Obex(r.s).Support(), 1);
    ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
}

TEST(ModemObex, OnlyAPhoneOfTheMakerIsAskedAndAnAnswerButConnectStopsTheAsking) {
    // Another maker: never asked.
    {
        sim::GsmModemOptions o = sim::ObexPhone({{"a", "x"}});
        // A SIEMENS manufacturer makes the phone another maker's. The handler then sends no *EOBEX
        // at all, and ResetComm does not change that.
        o.manufacturer = "SIEMENS";
        ObexRun r(o);
        r.s.modem.OBEX().Request("a");
        r.s.Run(20000);
        EXPECT_EQ(r.s.LinesWith("*EOBEX"), 0);
        EXPECT_TRUE(Obex(r.s).OtherMaker());
        // Not even after the command stream was reset.
        Obex(r.s).ResetComm(r.s.rig.Now());
        r.s.Run(10000);
        EXPECT_EQ(r.s.LinesWith("*EOBEX"), 0);
    }
    // The maker's phone without OBEX: an ERROR (or any answer but CONNECT),
    // then no more asking until the command stream is reset.
    for (const std::string answer : {"ERROR", "OK", "NO CARRIER"}) {
        SCOPED_TRACE(answer);
        sim::GsmModemOptions o = sim::ObexPhone({});
        o.obex = false;
        o.noObexAnswer = answer;
        ObexRun r(o);
        r.s.modem.OBEX().Request("a");
        ASSERT_TRUE(r.s.RunUntil([&] { return Obex(r.s).Support() == 2; }));
        r.s.Run(20000);
        EXPECT_EQ(r.s.LinesWith("*EOBEX"), 1);
        EXPECT_EQ(Obex(r.s).Step(), TObexStep::Idle);
        Obex(r.s).ResetComm(r.s.rig.Now());
        EXPECT_EQ(Obex(r.s).Support(), 0);
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.LinesWith("*EOBEX") == 2; }));
    }
}

TEST(ModemObex, AFailedRequestEndsTheSessionAndItsObjectWaitsForARestart) {
    struct Case {
        std::string name;
        sim::ObexFault fault;
        std::string opcodes;  // of the first session
        bool aFailed, bFailed;
        std::uint32_t atLeastMs;  // the time the session took
    };
    using K = sim::ObexFault::Kind;
    // A Code fault answers with that code and a Silent one not at all. A Raw response whose
    // lengths do not hold waits like silence, so those sessions last at least 5000 ms. "length
    // past the packet" gives 0009h in 6 bytes, and "header past the end" gives an End of Body of 9
    // where 5 remain. A failed CONNECT fails both objects, while a failed GET fails only a.
    const std::vector<Case> cases = {
        {"connect forbidden", Fault(0x80, K::Code), "80 81 ", true, true, 0},
        {"get not found", Fault(0x83, K::Code, 0xC4), "80 83 81 ", true, false, 0},
        {"continuation forbidden", Fault(0x83, K::Code, 0xC3, {}, 2), "80 83 83 81 ", true, false, 0},
        {"get unanswered", Fault(0x83, K::Silent), "80 83 81 ", true, false, 5000},
        {"connect unanswered", Fault(0x80, K::Silent), "80 81 ", true, true, 5000},
        {"length below 3", Fault(0x83, K::Raw, 0, std::string("\xA0\x00\x01", 3)), "80 83 81 ", true, false, 5000},
        {"length past the packet", Fault(0x83, K::Raw, 0, std::string("\x90\x00\x09\x48\x00\x03", 6)), "80 83 81 ", true,
         false, 5000},
        {"header past the end", Fault(0x83, K::Raw, 0, std::string("\xA0\x00\x08\x49\x00\x09xy", 8)), "80 83 81 ", true,
         false, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::GsmModemOptions o = sim::ObexPhone({{"a", ObjectOf(200)}, {"b", "bee"}});
        o.obexServer.faults = {c.fault};
        ObexRun r(o);
        auto& obex = r.s.modem.OBEX();
        obex.Request("a");
        obex.Request("b");
        ASSERT_TRUE(r.RunSession());
        // The session's time counts from the first *EOBEX the handler sent.
        const std::uint32_t start = static_cast<std::uint32_t>(r.s.SentCommands("*EOBEX")[0].ms);
        EXPECT_GE(r.s.rig.Now() - start, c.atLeastMs);
        // Only the first session's opcodes are compared, as a prefix of all the requests.
        EXPECT_EQ(r.Opcodes().substr(0, c.opcodes.size()), c.opcodes);
        // What is left goes in the next session.
        r.s.Run(20000);
        EXPECT_EQ(obex.Find("a")->Failed(), c.aFailed);
        EXPECT_EQ(obex.Find("b")->Failed(), c.bFailed);
        EXPECT_EQ(obex.Find("b")->Content(), c.bFailed ? "" : "bee");
        EXPECT_EQ(r.told, c.bFailed ? std::vector<std::string>{} : std::vector<std::string>{"b"});
        EXPECT_EQ(r.s.LinesWith("*EOBEX"), c.bFailed ? 1 : 2);
        EXPECT_TRUE(obex.Find("a")->Content().empty());
        // A restart asks for the failed ones again.
        r.s.modem.Restart();
        ASSERT_TRUE(r.s.RunUntil([&] { return obex.Find("a")->Fetched(); }));
        EXPECT_EQ(obex.Find("a")->Content(), ObjectOf(200));
    }
}

TEST(ModemObex, ADisconnectThatFailsGivesTheModeUpAndTheLinkIsFoundAgain) {
    using K = sim::ObexFault::Kind;
    for (const auto kind : {K::Code, K::Silent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        sim::GsmModemOptions o = sim::ObexPhone({{"a", "alpha"}});
        // The DISCONNECT gets D0h or no answer at all. The tracker then sees no success, and the
        // handler's timeout has to give mode 3 up.
        o.obexServer.faults = {Fault(0x81, kind, 0xD0)};
        ObexRun r(o);
        r.s.modem.OBEX().Request("a");
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.Traced("DataMode 3 -> -100: OBEX.timeout"); }));
        // a was reported before the DISCONNECT, and the failed DISCONNECT leaves that report
        // standing.
        EXPECT_EQ(r.told, std::vector<std::string>{"a"});
        EXPECT_EQ(Obex(r.s).Step(), TObexStep::Idle);
        EXPECT_FALSE(Obex(r.s).IsBusy());
        // The data-mode handler probes the phone, which takes commands again.
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.DataMode().GetValue() == 0; }));
        ASSERT_TRUE(r.s.RunUntil([&] { return r.s.modem.IsReadyToGo(); }));
    }
}

TEST(ModemObex, TheProgramsComponentAsksForNothing) {
    // SetUpProgramModem builds the programs component's modem. Its OBEX handler is there, with the
    // hint "OBEX", yet it sends no *EOBEX even to a phone that holds objects.
    GsmSession s(sim::ObexPhone({{"telecom/pb.vcf", "x"}}), [](VOrvModem& m) { SetUpProgramModem(m); });
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    s.Run(20000);
    EXPECT_EQ(s.LinesWith("*EOBEX"), 0);
    EXPECT_TRUE(s.modem.IsReadyToGo());
    EXPECT_EQ(s.Handler<VOrvModemPerif_OBEX>().GetHint(), "OBEX");
}

}  // namespace
}  // namespace qv
