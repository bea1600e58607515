/*
 * Decides on each poll whether the link should be in command or data mode, and sends what moves it
 * there. Tick reads the mode switchers to choose the next state. SwitchingStep collects every
 * handler's vote and sends "ATO", "+++", NUL ESC or "AT" for the current state. ConfigurationCycle
 * steps through the record's port configurations when probes go unanswered. CommandDone and
 * ReceiveLine learn whether "ATO" succeeded, and every state change goes through EnterState so
 * that the "D" hold follows state SwitcherBusy.
 */
#include "modem/data_mode.h"

#include "core/tokenizer.h"
#include "link/comm_component.h"
#include "modem/mode_switchers.h"
#include "modem/modem_texts.h"
#include "platform/clock.h"

namespace qv {

namespace {

// "ATO" sent this often in a row without success gives up.
constexpr int kOnlineTries = 4;
// Escape attempts on one port configuration before the next one.
constexpr int kTriesPerConfig = 2;

}  // namespace

// Example: Entry "115200 * N" against Current "115200 8 N 1" compares three word pairs, skips the
// "*", and answers true. The fourth word of Current is never read. An empty Entry matches any
// Current.
bool CommConfigMatches(const std::string& Entry, const std::string& Current) {
    std::string entry = Entry, current = Current;
    while (!entry.empty() && !current.empty()) {
        const std::string want = CutWord(entry);
        const std::string have = CutWord(current);
        if (!want.empty() && want != "*" && want != have) return false;
    }
    return true;
}

VOrvDECTModemPerif_DataMode::VOrvDECTModemPerif_DataMode(VOrvDECTModem& Engine, TNotifyIntegerEvent* Event,
                                                         VOrvDECTModemPerif_RecordDataMode& Record)
    : VOrvDECTModemPerif(Engine), record_(Record), event_(Event) {
    // Here 0 is command mode, since SwitchingStep treats any other known value as data mode.
    // Restart later replaces it with unknown.
    record_.SetValue(0);
    record_.OnChange = [this](VOrvRecordIRO*, std::int32_t value) { Changed(value); };
}

void VOrvDECTModemPerif_DataMode::Detach() {
    VOrvDECTModemPerif::Detach();
    event_ = nullptr;
}

void VOrvDECTModemPerif_DataMode::Restart(std::uint32_t TheTime) {
    VOrvDECTModemPerif::Restart(TheTime);
    record_.SetValue(VOrvRecordIRO::kUnknown);
    // An empty list gives -1 here. ConfigurationCycle raises that to 0 and then fills the list
    // with the link's own configuration.
    configIndex_ = static_cast<int>(record_.CommConfigs.size()) - 1;
    configTries_ = 0;
}

void VOrvDECTModemPerif_DataMode::ResetComm(std::uint32_t) { EnterState(TDataModeState::Idle); }

void VOrvDECTModemPerif_DataMode::EnterState(TDataModeState State) {
    // Returning early on the same state keeps the "D" hold from being placed twice. Releasing
    // before placing leaves at most one hold.
    if (State == state_) return;
    const bool wasBusy = state_ == TDataModeState::SwitcherBusy;
    state_ = State;
    if (wasBusy) Engine().ReleaseHold('D');
    if (State == TDataModeState::SwitcherBusy) Engine().AddHold('D');
}

void VOrvDECTModemPerif_DataMode::Changed(std::int32_t Value) {
    VOrvDECTModem& engine = Engine();
    // A mode that became known proves that the modem is there.
    if (Value != VOrvRecordIRO::kUnknown && !record_.GetBypass() && engine.Present().GetTristate() != TristateTrue)
        engine.BroadcastPresenceConfirmed(engine.NodeTimeNow());
    // Any change of mode, known or unknown, makes every switcher start over.
    ResetSwitchers(GetTickCount());
    if (event_ && *event_) (*event_)(this, Value);
}

void VOrvDECTModemPerif_DataMode::ResetSwitchers(std::uint32_t TheTime) {
    const auto& switchers = Engine().Switchers();
    for (std::size_t i = 0; i < switchers.size(); ++i) switchers[i]->Reset(TheTime);
}

// The state step: the switchers' work decides where the handler stands.
void VOrvDECTModemPerif_DataMode::Tick(std::uint32_t) {
    using S = TDataModeState;
    // While no switcher works, Idle and GuardSilence stay put if the mode is known and fall to
    // GuardSilence if it is not. An unanswered escape moves on to NUL ESC, the due and sent states
    // wait, and SwitcherBusy and ProbeSent fall back to Idle.
    S next = S::Idle;
    switch (state_) {
    case S::Idle:
    case S::GuardSilence:
        next = record_.IsKnown() ? state_ : S::GuardSilence;
        break;
    case S::EscapeUnanswered:
        next = S::NulEscDue;
        break;
    case S::EscapeDue:
    case S::EscapeSent:
    case S::NulEscDue:
    case S::NulEscSent:
    case S::ProbeDue:
    case S::NextConfig:
        next = state_;
        break;
    case S::SwitcherBusy:
    case S::ProbeSent:
        next = S::Idle;
        break;
    }
    const auto& switchers = Engine().Switchers();
    bool idle = true;
    // The loop stops at the first switcher that is not idle, and any such switcher overrides the
    // choice with SwitcherBusy.
    for (std::size_t i = 0; i < switchers.size() && idle; ++i) idle = switchers[i]->IsIdle();
    if (!idle) {
        next = S::SwitcherBusy;
    } else if (next == S::GuardSilence && !switchers.empty() && switchers[0]->State == 1) {
        // The "+++" tracker saw the guard silence: the escape may go.
        next = S::EscapeDue;
    }
    EnterState(next);
}

void VOrvDECTModemPerif_DataMode::SwitchingStep(std::uint32_t TheTime) {
    using S = TDataModeState;
    VOrvDECTModem& engine = Engine();
    const auto& timeouts = engine.Timeouts();
    // Nothing is sent until the after-command wait since the start tick has passed. Unless the
    // mode is command mode (0), the wait after "+++" applies too.
    if (!StartTickElapsed(timeouts.GetAfterCommand(), TheTime)) return;
    if (!StartTickElapsed(timeouts.AfterPlus3, TheTime) && record_.GetValue() != 0) return;

    bool wantCommand = false, wantData = false;
    const auto& handlers = engine.Handlers();
    for (std::size_t i = 0; i < handlers.size(); ++i) handlers[i]->VoteDataMode(wantCommand, wantData);
    const bool known = record_.IsKnown();
    const std::int32_t mode = record_.GetValue();
    // Example: the mode is known as 1, one handler votes command and none votes data, so
    // dataWanted is false and the escape path runs. Votes both ways keep the current mode. With no
    // votes, the record's wanted value decides when it is valid.
    bool dataWanted = false;
    if (!known)
        dataWanted = false;
    else if (wantCommand != wantData)
        dataWanted = wantData;
    else if (wantCommand)
        dataWanted = mode != 0;  // both: the mode stays
    else
        dataWanted = record_.GetWantedValid() ? record_.GetWantedValue() == 1 : mode != 0;
    // When the known mode already fits the decision there is nothing to send. An unknown mode
    // always goes on to the escape states.
    if (known && (mode == 0) != dataWanted) return;

    if (dataWanted) {
        if (!engine.Present().Usable) return;
        // onlineCurrent_ comes from CommandDone. While it stays set, polls one to three resend
        // "ATO" and restart the start tick, and the fourth poll gives up.
        if (!onlineCurrent_) {
            SendRawLine(TheTime, "ATO");
            onlineTries_ = 0;
        } else if (++onlineTries_ >= kOnlineTries) {
            // Given up: the mode is worked out again from scratch.
            onlineTries_ = 0;
            onlineCurrent_ = false;
            record_.SetValue(VOrvRecordIRO::kUnknown);
            engine.FireError(VOrvDECTModemError::DataModeFailed, std::string());
        } else {
            SendRawLine(TheTime, "ATO");
            SetStartTick(TheTime);
        }
        return;
    }
    switch (state_) {
    case S::Idle:
        EnterState(S::GuardSilence);
        break;
    case S::EscapeDue:
        SendRaw(TheTime, "+++");
        break;
    case S::NulEscDue:
        // The length is given because the text begins with a NUL; built from the pointer alone,
        // the view would be empty.
        SendRaw(TheTime, std::string_view("\0\x1b", 2));
        break;
    case S::ProbeDue:
        SendRawLine(TheTime, "AT");
        break;
    case S::NextConfig:
        ConfigurationCycle(TheTime);
        break;
    default:
        break;
    }
}

// Each configuration gets two escapes and probes before the next one is set;
// after a pass through the whole list the modem counts as absent.
void VOrvDECTModemPerif_DataMode::ConfigurationCycle(std::uint32_t TheTime) {
    VOrvDECTModem& engine = Engine();
    VOrvCommunicationComponent* link = engine.GetComHandler();
    auto& configs = record_.CommConfigs;
    if (link) {
        // Example: with three entries, configIndex_ 1 and the link set as entry 2, the search
        // finds 2. On the second try configIndex_ becomes 0 and entry 0 is set. Because 2 is the
        // last entry, the modem is also reported absent.
        if (configIndex_ < 0) configIndex_ = 0;
        const std::string current = link->GetConfigAsString();
        const int count = static_cast<int>(configs.size());
        // When no entry matches, the current index is kept as the found one.
        int found = configIndex_;
        // An index past the end, as with an empty list after Restart, puts the link's current
        // configuration first, so the list has at least one entry.
        if (configIndex_ >= count) {
            configs.insert(configs.begin(), current);
            found = 0;
        } else {
            for (int k = 0; k < count; ++k) {
                const int at = (configIndex_ + k) % count;
                if (CommConfigMatches(configs[static_cast<std::size_t>(at)], current)) {
                    found = at;
                    break;
                }
            }
        }
        if (++configTries_ >= kTriesPerConfig) {
            configTries_ = 0;
            const int size = static_cast<int>(configs.size());
            configIndex_ = (found + 1) % size;
            // With a single entry the index comes back to itself, so the link is not reconfigured,
            // yet every second try marks the modem absent.
            if (configIndex_ != found) {
                link->SetConfigAsString(configs[static_cast<std::size_t>(configIndex_)]);
                if (!link->IsOpen()) link->Open();
            }
            if (found == size - 1) {
                // When presence already stands false, the engine's presence event is fired
                // directly instead of the value being set again.
                if (engine.Present().GetTristate() == TristateFalse) {
                    if (engine.Changed_Present) engine.Changed_Present(&engine, TristateFalse);
                } else {
                    engine.Present().SetValue(false);
                }
            }
        }
    }
    // This runs with or without a link, so the switchers and the state start over either way.
    ResetSwitchers(TheTime);
    EnterState(TDataModeState::Idle);
}

void VOrvDECTModemPerif_DataMode::CommandDone(std::uint32_t TheTime, std::string& Commands) {
    // Only a command text beginning with "O" sets the flag, and that "O" is cut from Commands.
    // SetStartTick restarts the wait that SwitchingStep checks.
    onlineCurrent_ = !Commands.empty() && Commands[0] == 'O';
    if (onlineCurrent_) Commands.erase(0, 1);
    SetStartTick(TheTime);
}

void VOrvDECTModemPerif_DataMode::ReceiveLine(std::uint32_t, const std::string&, bool&, bool&) {
    // Only an OK after a command beginning with "O" counts. Setting the mode to 1 also ends
    // SwitchingStep's "ATO" sends.
    if (Engine().CurrentResult() != VOrvDECTModemResult::OK || !onlineCurrent_) return;
    // Back in the call: the tries start over for the next time.
    onlineTries_ = 0;
    record_.SetValue(1);
}

std::string VOrvDECTModemPerif_DataMode::GetHint() const {
    return Engine().GetLanguageText("HintDataMode", ModemTextDefault("HintDataMode"));
}

bool VOrvDECTModemPerif_DataMode::IsReadyToGo() const {
    // Ready once the mode is known and either no wanted value is set or the wanted value has been
    // reached.
    return record_.IsKnown() && (!record_.GetWantedValid() || record_.GetValue() == record_.GetWantedValue());
}

bool VOrvDECTModemPerif_DataMode::IsBusy() const {
    // An unknown mode keeps the handler busy until the escape or the probe makes it known.
    if (!record_.IsKnown()) return true;
    const auto& switchers = Engine().Switchers();
    for (std::size_t i = 0; i < switchers.size(); ++i)
        if (!switchers[i]->IsIdle()) return true;
    return false;
}

}  // namespace qv
