// Data calls through the GSM component set up as the program sets it up,
// against the simulator's modem with a device behind its calls: the way to
// a connected call, the bytes of the call, hanging up, and every way a dial
// or a call can end on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "modem/modem_texts.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;

// A device that sends back every byte it gets.
class EchoPersona : public sim::Persona {
public:
    bool RawInput() const override { return true; }
    void OnLine(sim::SimContext&, std::string_view) override {}
    void OnByte(sim::SimContext& ctx, char byte) override { ctx.SendUnsolicited(std::string(1, byte)); }
};

sim::GsmModemOptions WithEcho(sim::GsmModemOptions o = {}) {
    o.device = [] { return std::make_unique<EchoPersona>(); };
    return o;
}

// The data of a call taken whole, as a device protocol takes its frames.
void TakeWholePieces(VOrvModem& modem) {
    auto take = [](int direction) {
        return [direction](VOrvDECTModem*, VOrvGeneralDistributor* node, TDistributorChannel channel,
                           std::uint32_t) {
            const std::size_t n = node->GetComBuffer(channel, direction)->size();
            if (n == 0) return;
            node->SetWantedLength(channel, direction, static_cast<std::int32_t>(n));
            node->SetCutFailed(channel, direction, false);
        };
    };
    modem.OnComDecodeRecvData = take(kDirRecv);
    modem.OnComDecodeSendData = take(kDirSend);
}

std::string Joined(const GsmSession& s, VOrvTerminal_LineType type) {
    std::string all;
    for (const auto& t : s.rig.transfers)
        if (t.type == type) all += t.data;
    return all;
}

std::string SimData(const GsmSession& s, sim::GsmLogEntry::Kind kind) {
    std::string all;
    for (const auto& e : s.sim.Log())
        if (e.kind == kind) all += e.text;
    return all;
}

// The states after the call was made (its reports while it waited to be
// dialled left out).
std::vector<int> StatesAfterIdle(const GsmSession& s) {
    std::vector<int> states;
    for (const auto& e : s.callEvents)
        if (e.state != vsmcsIdle) states.push_back(e.state);
    return states;
}

TEST(ModemDataCall, DialsReachesTheDeviceAndHangsUp) {
    GsmSession s(WithEcho(), SetUpProgramModem);
    TakeWholePieces(s.modem);
    std::vector<std::string> hints;
    s.modem.ChangedReadyToGoHint = [&](const void*, const std::string& h) {
        if (hints.empty() || hints.back() != h) hints.push_back(h);
    };
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    // The hints on the way: the presence test first, nothing at the end.
    ASSERT_GE(hints.size(), 3u);
    EXPECT_EQ(hints.front(), ModemTextDefault("HintAT"));
    EXPECT_EQ(hints.back(), "");
    for (const std::string& h : {std::string("AT+CPIN"), ModemTextDefault("HintNetwork"), ModemTextDefault("HintCalls")})
        EXPECT_NE(std::find(hints.begin(), hints.end(), h), hints.end()) << h;
    for (const auto& h : hints)
        EXPECT_TRUE(h.empty() || h == ModemTextDefault("HintAT") || h == "AT+CPIN" || h == ModemTextDefault("HintNetwork") || h == ModemTextDefault("HintCalls") ||
                    h == ModemTextDefault("HintSMSs"))
            << h;

    auto& call = s.DataCall("123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsActive; }, 5000));
    EXPECT_EQ(s.sim.CommandLines().back(), "ATD123\r");
    EXPECT_TRUE(s.Traced("DataMode 0 -> 1: ATXCONNECT.recvChar"));
    EXPECT_EQ(StatesAfterIdle(s), (std::vector<int>{vsmcsDialing, vsmcsActive}));
    EXPECT_EQ(call.Phone(), "123");
    EXPECT_EQ(call.CallType(), vsmctData);

    // The bytes of the call pass both ways as they are, even where they look
    // like the modem's results; only the data node sees them.
    const std::string frame = "A1OK\r\nRING\r\nNO\r\nZ\r";
    const auto resultTime = s.modem.LastResultTime();
    s.rig.transfers.clear();
    std::uint32_t t = s.rig.Now();
    s.rig.top.SendComDataToChannel(nullptr, t, frame);
    s.Run(200);
    EXPECT_EQ(SimData(s, sim::GsmLogEntry::Kind::ToDevice), frame);
    EXPECT_EQ(Joined(s, votltSentData), frame);
    EXPECT_EQ(Joined(s, votltReceivedData), frame);
    EXPECT_EQ(Joined(s, votltReceivedText), "");
    EXPECT_EQ(s.modem.DataMode().GetValue(), 1);
    EXPECT_EQ(s.modem.LastResultTime(), resultTime);
    EXPECT_EQ(s.modem.Calls().Count(), 1);
    EXPECT_EQ(call.State(), vsmcsActive);

    // Hanging up: the escape after the guard silence, then "H" alone.
    const std::uint32_t lastByte = s.rig.Now() - 200;
    const std::size_t lines = s.sim.CommandLines().size();
    call.Hangup();
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }));
    double escape = 0;
    for (const auto& e : s.sim.Log())
        if (e.kind == sim::GsmLogEntry::Kind::Result && e.ms > lastByte && escape == 0) escape = e.ms;
    EXPECT_GE(escape - lastByte, s.modem.Timeouts().AfterBoot);
    const auto after = s.sim.CommandLines();
    ASSERT_GT(after.size(), lines);
    EXPECT_EQ(after[lines], "ATH\r");
    const auto& events = s.callEvents;
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].state, vsmcsFinished);
    EXPECT_EQ(events[events.size() - 2].reason, vsmcfHangup);
    EXPECT_EQ(events.back().state, vsmcsFreed);
    EXPECT_EQ(events.back().count, 0);
    EXPECT_EQ(s.modem.DataMode().GetValue(), 0);
    EXPECT_FALSE(s.sim.InCall());
}

TEST(ModemDataCall, AFailedDialEndsTheCallWithItsReason) {
    struct Case {
        sim::DialFault fault;
        VOrvModem_CallFinishReason reason;
    };
    using F = sim::DialFault;
    const std::vector<Case> cases = {
        {F::Busy, vsmcfBUSY},       {F::NoCarrier, vsmcfNOCARRIER}, {F::NoAnswer, vsmcfLost},
        {F::NoDialtone, vsmcfLost}, {F::Error, vsmcfNone},          {F::CmeError, vsmcfNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        sim::GsmModemOptions o = WithEcho();
        o.dialFault = c.fault;
        GsmSession s(o, SetUpProgramModem);
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
        s.DataCall("123");
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }, 10000));
        EXPECT_EQ(StatesAfterIdle(s), (std::vector<int>{vsmcsDialing, vsmcsFinished, vsmcsFreed}));
        const auto& finished = s.callEvents[s.callEvents.size() - 2];
        EXPECT_EQ(finished.reason, c.reason);
        EXPECT_EQ(finished.count, 1);
        EXPECT_EQ(s.callEvents.back().count, 0);
        EXPECT_EQ(s.modem.DataMode().GetValue(), 0);
        EXPECT_FALSE(s.Traced("DataMode 0 -> 1: ATXCONNECT.recvChar"));
        // The modem is ready for the next call.
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    }
}

TEST(ModemDataCall, ADropOfTheFarEndEndsTheCall) {
    sim::GsmModemOptions o = WithEcho();
    o.dropAfterBytes = 5;
    GsmSession s(o, SetUpProgramModem);
    TakeWholePieces(s.modem);
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
    auto& call = s.DataCall("123");
    ASSERT_TRUE(s.RunUntil([&] { return call.State() == vsmcsActive; }, 5000));
    std::uint32_t t = s.rig.Now();
    s.rig.top.SendComDataToChannel(nullptr, t, "0123456789");
    ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }, 10000));
    EXPECT_TRUE(s.Traced("DataMode 1 -> 0: ATXCONNECT.recvChar"));
    EXPECT_EQ(s.sim.BytesToDevice(), 5);
    const auto& finished = s.callEvents[s.callEvents.size() - 2];
    EXPECT_EQ(finished.state, vsmcsFinished);
    // Told by the answer to "ATO", or by a call list without it.
    EXPECT_TRUE(finished.reason == vsmcfNOCARRIER || finished.reason == vsmcfLost) << int(finished.reason);
    EXPECT_EQ(s.modem.DataMode().GetValue(), 0);
}

// A data call to 123 that the modem dials and never answers; nullptr when
// the modem did not get so far.
VOrvModemPerifRecord_Call* SilentDial(GsmSession& s) {
    s.sim.options().dialFault = sim::DialFault::Silent;
    if (!s.RunUntil([&] { return s.modem.IsReadyToGo(); })) return nullptr;
    auto& call = s.DataCall("123");
    return s.RunUntil([&] { return call.State() == vsmcsDialing; }) ? &call : nullptr;
}

TEST(ModemDataCall, ASilentDialEndsOnceItsTimeIsUp) {
    for (const bool vanish : {false, true}) {
        SCOPED_TRACE(vanish ? "the modem vanished" : "the dial went unanswered");
        GsmSession s(WithEcho(), SetUpProgramModem);
        ASSERT_NE(SilentDial(s), nullptr);
        if (vanish) s.sim.options().vanishAtMs = 0;
        const std::uint32_t dialled = s.rig.Now();
        if (vanish) {
            // After the dial's time the modem answers nothing more: the
            // escape and probes go unanswered and it is reported absent.
            s.rig.presence.clear();
            ASSERT_TRUE(s.RunUntil([&] { return !s.rig.presence.empty() && s.rig.presence.back() == TristateFalse; },
                                   180000));
        } else {
            ASSERT_TRUE(s.RunUntil([&] { return s.modem.Calls().Count() == 0; }, 170000));
            EXPECT_EQ(s.callEvents[s.callEvents.size() - 2].reason, vsmcfLost);
        }
        // The dial's time: the modem's carrier wait (S7, 50 s) and 10 s.
        const std::uint32_t took = s.rig.Now() - dialled;
        EXPECT_GE(took, 60000u);
        EXPECT_LE(took, vanish ? 80000u : 65000u);
    }
}

TEST(ModemDataCall, HangingUpWhileDiallingEndsTheDial) {
    GsmSession s(WithEcho(), SetUpProgramModem);
    VOrvModemPerifRecord_Call* dialling = SilentDial(s);
    ASSERT_NE(dialling, nullptr);
    auto& call = *dialling;
    // From here the test is the modem: it hears what is sent and answers.
    std::string sent;
    s.rig.link.onSend = [&](std::string_view bytes) { sent.append(bytes); };
    call.Hangup();
    s.Run(100);
    EXPECT_EQ(sent, "\r");
    s.Run(1000);
    EXPECT_EQ(sent, "\rATH1\r");
    s.Run(1000);
    EXPECT_EQ(sent, "\rATH1\rATH1\r");
    // "H1" refused: "+CHUP" from then on.
    s.rig.Deliver("\r\nERROR\r\n");
    sent.clear();
    s.Run(1100);
    EXPECT_EQ(sent, "AT+CHUP\r");
    EXPECT_EQ(call.State(), vsmcsDialing);
    s.rig.Deliver("\r\nNO CARRIER\r\n");
    EXPECT_EQ(s.modem.Calls().Count(), 0);
    EXPECT_EQ(s.callEvents[s.callEvents.size() - 2].reason, vsmcfNOCARRIER);
    EXPECT_EQ(s.Handler<VOrvModemPerif_Calls>().DialAbortChoice(), 2);
}

}  // namespace
}  // namespace qv
