// The presence test on the engine: what each state means, how the first
// answer, a missing one, an S-register query and WAIT move it, and how a
// lost modem restarts the engine, asking once at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/text_source.h"
#include "modem/presence.h"
#include "modem/modem_texts.h"
#include "tests/modem/modem_rig.h"

namespace qv {
namespace {

using test::ModemRig;
using test::RecordingHandler;
using PS = TPresenceState;

// Dereferences the handler lookup without a null check, so every test here needs a rig whose
// engine already holds a presence handler.
VOrvDECTModemPerif_Active& Presence(ModemRig<>& rig) { return *rig.modem->FindHandler<VOrvDECTModemPerif_Active>(); }

// Each row reaches its state only through the handler's own calls, then checks the engine's
// presence record, the hold and the handler's flags. For example, in the Probing row a command
// finishing after ResetComm leaves presence false and holds, while in the SRegister row presence
// is known, usable and the handler is not busy.
TEST(ModemPresence, EachStateTellsTheRecordTheHoldAndTheOtherHandlers) {
    struct Row {
        PS state;
        std::function<void(VOrvDECTModemPerif_Active&, std::uint32_t)> reach;
        Tristate present;
        bool usable, hold, ready, busy;
    };
    // Both strings go by reference to CommandDone, so the check at the end of the loop can see
    // whether the handler took the command out of the list.
    std::string list = "+CSQ";
    std::string sreg = "S0?";
    const std::vector<Row> rows = {
        {PS::Untested, [](auto& p, std::uint32_t t) { p.ResetComm(t); }, TristateUnkn, false, false, false, true},
        {PS::Probing,
         [&](auto& p, std::uint32_t t) {
             p.ResetComm(t);
             p.CommandDone(t, list);
         },
         TristateFalse, false, true, false, true},
        {PS::Awaited,
         [&](auto& p, std::uint32_t t) {
             p.PresenceConfirmed(t);
             p.CommandDone(t, list);
         },
         TristateTrue, false, true, false, true},
        {PS::SRegister,
         [&](auto& p, std::uint32_t t) {
             p.PresenceConfirmed(t);
             p.CommandDone(t, sreg);
         },
         TristateTrue, true, true, true, false},
        {PS::Settling, [](auto& p, std::uint32_t t) { p.PresenceConfirmed(t); }, TristateTrue, false, true, true, true},
        {PS::Idle,
         [](auto& p, std::uint32_t t) {
             p.PresenceConfirmed(t);
             // A tick 101 ms after the confirmation ends Settling. The Settling row confirms
             // without a tick and so stays there.
             p.Tick(t + 101);
         },
         TristateTrue, true, false, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.state));
        // A fresh rig for each row, so no row starts from the state the previous one left.
        ModemRig<> rig;
        auto& p = Presence(rig);
        r.reach(p, rig.Now());
        EXPECT_EQ(p.State(), r.state);
        EXPECT_EQ(rig.modem->Present().GetTristate(), r.present);
        EXPECT_EQ(rig.modem->Present().Usable, r.usable);
        // Hold reasons are a string of letters, and 'A' is the one this handler sets while
        // presence is not settled.
        EXPECT_EQ(rig.modem->HoldReasons().find('A') != std::string::npos, r.hold);
        EXPECT_EQ(p.IsReadyToGo(), r.ready);
        EXPECT_EQ(p.IsBusy(), r.busy);
        EXPECT_EQ(list, "+CSQ");  // the handler claims nothing
    }
}

TEST(ModemPresence, AFreshEngineIsUntestedAndSaysSo) {
    ModemRig<> rig;
    EXPECT_EQ(rig.modem->Present().GetTristate(), TristateUnkn);
    EXPECT_FALSE(rig.modem->IsReadyToGo());
    // The last hint shown is the default text of HintAT, the one a fresh engine shows before any
    // answer.
    EXPECT_EQ(rig.hints.back(), ModemTextDefault("HintAT"));
}

// The probe is sent as a raw line, so it does not move the state itself. Only its OK reports
// presence true, and Usable still waits for the settling span to pass.
TEST(ModemPresence, TheProbeLeavesItUntestedUntilItsOk) {
    ModemRig<> rig;
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->DataMode().SetValue(0);
    Presence(rig).ResetComm(rig.Now());
    // Clears what ResetComm reported, so only the reports after the probe are compared.
    rig.presence.clear();
    rig.modem->SendRawLine(rig.Now(), "AT");
    EXPECT_EQ(rig.TakeSent(), "AT\r");
    EXPECT_EQ(Presence(rig).State(), PS::Untested);
    rig.Deliver("OK\r\n");
    EXPECT_EQ(rig.presence, (std::vector<Tristate>{TristateTrue}));
    EXPECT_FALSE(rig.modem->Present().Usable);
    const std::uint32_t at = rig.Now();
    // RunUntil stops at the first tick on which Usable holds, with 1000 ms as its cap.
    rig.RunUntil([&] { return rig.modem->Present().Usable; }, 1000);
    EXPECT_EQ(rig.Now() - at, 110u);  // AfterResponse, on the 10 ms ticks
}

// A command that becomes current before any answer goes out at once and moves the handler to
// Probing with presence false. Later bare AT probes follow until an OK moves it to Settling and
// completes the waiting command.
TEST(ModemPresence, ACommandMadeCurrentWhileUntestedProbesEverySecondUntilAnAnswer) {
    ModemRig<> rig;
    auto& h = rig.AddHandler();
    h.owns = {"+CSQ"};
    rig.modem->SetActivity(VOrvDECTModemActivity_Active);
    rig.modem->DataMode().SetValue(0);
    // Long enough for the AT tracker, which would otherwise lose the mode
    // at the command's missing answer before the first probe.
    rig.modem->Timeouts().SetAfterCommand(5000);
    Presence(rig).ResetComm(rig.Now());
    rig.presence.clear();
    // The mutable flag lets the handler queue +CSQ once and never again. It retries on a later
    // poll only while AddCommand returns false.
    h.onPollActive = [sent = false](RecordingHandler& self, std::uint32_t) mutable {
        if (!sent) sent = self.AddCommand("+CSQ", false, false);
    };
    // One tick polls the handler, which queues the command; the engine then sends it with the AT
    // prefix.
    rig.Tick();
    EXPECT_EQ(rig.TakeSent(), "AT+CSQ\r");
    EXPECT_EQ(Presence(rig).State(), PS::Probing);
    EXPECT_EQ(rig.presence, (std::vector<Tristate>{TristateFalse}));
    // Over 3000 ms exactly two probes go out, one per full second after the command.
    rig.Run(3000);
    EXPECT_EQ(rig.TakeSent(), "AT\rAT\r");  // not before the second's end
    rig.Deliver("OK\r\n");
    EXPECT_EQ(Presence(rig).State(), PS::Settling);
    EXPECT_EQ(rig.presence.back(), TristateTrue);
    ASSERT_EQ(h.completed.size(), 1u);
    EXPECT_EQ(h.completed[0].command, "+CSQ");
}

// While an S-register query runs, presence stays usable and the handler is not busy. The value
// line leaves the state as it is, and only the final OK moves it to Settling. The
// IsRegisterValueLine checks after it accept lines led by '$' or 'x' and reject a doubled CR, OK
// and an empty line.
TEST(ModemPresence, TheSRegisterValueConfirmsNothingItsOkDoes) {
    ModemRig<> rig;
    auto& h = rig.AddHandler();
    h.owns = {"S0?"};
    rig.Settle();
    rig.modem->AddCommand("S0?", false, false);
    // PollActive makes the queued S0? the current command, which moves the handler to SRegister.
    rig.modem->PollActive(rig.Now());
    auto& p = Presence(rig);
    EXPECT_EQ(p.State(), PS::SRegister);
    EXPECT_TRUE(rig.modem->Present().Usable);
    EXPECT_FALSE(p.IsBusy());
    rig.Deliver("000\r\n");
    EXPECT_EQ(p.State(), PS::SRegister);
    rig.Deliver("OK\r\n");
    EXPECT_EQ(p.State(), PS::Settling);
    EXPECT_TRUE(IsRegisterValueLine("$1F\r\n"));
    EXPECT_TRUE(IsRegisterValueLine("x1F\r\n"));
    EXPECT_FALSE(IsRegisterValueLine("12\r\r\n"));
    EXPECT_FALSE(IsRegisterValueLine("OK\r\n"));
    EXPECT_FALSE(IsRegisterValueLine("\r\n"));
}

// Confirming presence again puts the handler in Settling, and a WAIT answer sends it back to
// Awaited.
TEST(ModemPresence, WaitWhileSettlingWaitsForTheAnswerAgain) {
    ModemRig<> rig;
    rig.Settle();
    auto& p = Presence(rig);
    p.PresenceConfirmed(rig.Now());
    rig.Deliver("WAIT\r\n");
    EXPECT_EQ(p.State(), PS::Awaited);
}

// A box that runs the main loop while it is open, as a modal box does.
class LoopingBox : public IMessageBox {
public:
    // Records the text, requires yes/no buttons and runs whileOpen before returning the set
    // answer, so the engine ticks while the question is still open.
    int MessageBox(const std::string& text, unsigned flags) override {
        texts.push_back(text);
        EXPECT_EQ(flags, MB_YESNO);
        if (whileOpen) whileOpen();
        return answer;
    }
    std::function<void()> whileOpen;
    int answer = IDYES;
    std::vector<std::string> texts;
};

// Three runs: automatic restart, where the box is never opened and so IDNO is skipped, and no
// automatic restart answered yes or no. Each miss is a finished command whose answer never comes.
// A tick at exactly the AfterCommand timeout keeps it Awaited, and one more millisecond reports
// presence unknown then true and lowers the countdown 3, 2, 1, 0.
TEST(ModemPresence, FourMissedAnswersLoseTheModemOnceAndRestartIt) {
    for (const bool autoRestart : {true, false}) {
        for (const int answer : {IDYES, IDNO}) {
            if (autoRestart && answer == IDNO) continue;
            SCOPED_TRACE(std::to_string(autoRestart) + " " + std::to_string(answer));
            ModemRig<> rig;
            auto& h = rig.AddHandler();
            LoopingBox box;
            box.answer = answer;
            // Runs the rig for 100 ms inside the open box. The loss count staying at one shows
            // that the engine neither reports nor asks again during that time.
            box.whileOpen = [&] { rig.Run(100); };
            rig.modem->SetAppInfo(&box);
            rig.modem->Options().AutoRestartOnDisconnect = autoRestart;
            rig.Settle();
            auto& p = Presence(rig);
            for (int miss = 1; miss <= 4; ++miss) {
                rig.presence.clear();
                std::string list = "+CSQ";
                p.CommandDone(rig.Now(), list);
                p.Tick(rig.Now() + rig.modem->Timeouts().GetAfterCommand());
                EXPECT_EQ(p.State(), PS::Awaited);
                p.Tick(rig.Now() + rig.modem->Timeouts().GetAfterCommand() + 1);
                EXPECT_EQ(rig.presence, (std::vector<Tristate>{TristateUnkn, TristateTrue}));
                EXPECT_EQ(p.MissedCountdown(), 4 - miss);
            }
            auto losses = [&] {
                return std::count_if(rig.errors.begin(), rig.errors.end(),
                                     [](const auto& e) { return e.first == VOrvDECTModemError::ModemLost; });
            };
            EXPECT_EQ(losses(), 1);
            EXPECT_TRUE(p.Lost());
            h.calls.clear();
            rig.Run(1000);
            // A restart follows either from the option or from a yes answer. A restart sets the
            // countdown back to 4, and a refusal leaves it at 0. Lost is cleared in both cases.
            const bool restarted = autoRestart || answer == IDYES;
            EXPECT_EQ(box.texts.size(), autoRestart ? 0u : 1u);
            if (!autoRestart)
                EXPECT_EQ(box.texts[0], BuiltInText(U"Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"));
            EXPECT_EQ(std::count(h.calls.begin(), h.calls.end(), "Restart"), restarted ? 1 : 0);
            EXPECT_EQ(p.MissedCountdown(), restarted ? 4 : 0);
            EXPECT_FALSE(p.Lost());
            EXPECT_EQ(losses(), 1);
        }
    }
}

// Without an app info box the engine cannot ask. Lost clears within 100 ms, but no restart comes:
// the countdown stays at 0 and presence stays true.
TEST(ModemPresence, WithoutABoxALostModemIsNotRestartedBehindTheUsersBack) {
    ModemRig<> rig;
    rig.modem->Options().AutoRestartOnDisconnect = false;
    rig.Settle();
    auto& p = Presence(rig);
    for (int miss = 0; miss < 4; ++miss) {
        std::string list = "+CSQ";
        p.CommandDone(rig.Now(), list);
        p.Tick(rig.Now() + rig.modem->Timeouts().GetAfterCommand() + 1);
    }
    ASSERT_TRUE(p.Lost());
    rig.Run(100);
    EXPECT_FALSE(p.Lost());
    EXPECT_EQ(p.MissedCountdown(), 0);
    EXPECT_EQ(rig.modem->Present().GetTristate(), TristateTrue);
}

}  // namespace
}  // namespace qv
