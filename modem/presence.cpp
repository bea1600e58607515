/*
 * Tracks whether the modem still answers, as a small state machine whose states each map to a row
 * (present, usable, hold) that Enter copies into the presence record. CommandDone moves the
 * machine when a command goes out, ReceiveLine turns any final result into a presence confirmation
 * broadcast to every handler, and Tick times out a command left unanswered. Each such timeout
 * spends one of four allowed misses; the last marks the modem lost, and ActivePoll then restarts
 * everything, either at once or after the user agrees. While probing, ActivePoll sends "AT" once a
 * second on an open port.
 */
#include "modem/presence.h"

#include "core/message_box.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "link/comm_component.h"
#include "modem/modem_texts.h"

namespace qv {

namespace {

// Answers that may be missed in a row before the modem counts as lost.
constexpr int kMissesToLose = 4;
// The probe's period while a command waits in vain.
constexpr std::uint32_t kProbeEveryMs = 1000;

// "S", a decimal number and "?" at the head of a command list.
bool IsRegisterQuery(const std::string& commands) {
    // Three characters are the shortest query, as in "S0?"; either case of "S" counts.
    if (commands.size() < 3 || (commands[0] != 'S' && commands[0] != 's')) return false;
    std::size_t i = 1;
    while (i < commands.size() && commands[i] >= '0' && commands[i] <= '9') ++i;
    // At least one digit is needed and a "?" must follow it: "S7?" passes, while "S?" and "S7=1"
    // do not.
    return i > 1 && i < commands.size() && commands[i] == '?';
}

}  // namespace

// A state that has no row falls back to the table's first row.
const TPresenceStateRow& PresenceRow(TPresenceState State) {
    for (const auto& row : kPresenceStates)
        if (row.state == State) return row;
    return kPresenceStates[0];
}

bool IsRegisterValueLine(const std::string& Line) {
    if (Line.size() < 3 || Line.compare(Line.size() - 2, 2, "\r\n") != 0) return false;
    const std::string body = Line.substr(0, Line.size() - 2);
    if (body.find_first_of("0123456789ABCDEFabcdef") == std::string::npos) return false;
    std::string rest = body;
    // The line counts as a register value only when CutNumber takes the whole body, so "012\r\n"
    // passes and "OK\r\n" does not.
    CutNumber(rest, -1, 0);
    return rest.empty();
}

VOrvDECTModemPerif_Active::VOrvDECTModemPerif_Active(VOrvDECTModem& Engine, TNotifyTristateEvent* Event,
                                                     VOrvDECTModemPerif_RecordPresent& Record)
    : VOrvDECTModemPerif(Engine), record_(Record), event_(Event) {
    // The event pointer is read on each change, so once Detach clears it, changes go unreported.
    record_.OnChange = [this](VOrvRecordB*, Tristate value) {
        if (event_ && *event_) (*event_)(this, value);
    };
}

void VOrvDECTModemPerif_Active::Detach() {
    VOrvDECTModemPerif::Detach();
    event_ = nullptr;
}

void VOrvDECTModemPerif_Active::Restart(std::uint32_t TheTime) {
    VOrvDECTModemPerif::Restart(TheTime);
    // Presence becomes unknown and the full miss budget is restored.
    record_.SetUnknown();
    missed_ = kMissesToLose;
}

void VOrvDECTModemPerif_Active::ResetComm(std::uint32_t TheTime) {
    // The timer restarts here, so a later Awaited state waits a full period from now.
    Enter(TPresenceState::Untested);
    portOpen_ = false;
    lost_ = false;
    answerTick_ = TheTime;
}

void VOrvDECTModemPerif_Active::PresenceConfirmed(std::uint32_t TheTime) {
    answerTick_ = TheTime;
    Enter(TPresenceState::Settling);
}

void VOrvDECTModemPerif_Active::Tick(std::uint32_t TheTime) {
    const auto& timeouts = Engine().Timeouts();
    if (state_ == TPresenceState::Awaited) {
        // A wait shorter than the engine's after-command time returns early; only a timeout that
        // runs out counts as a miss.
        if (!TicksElapsed(answerTick_, timeouts.GetAfterCommand(), TheTime)) return;
        // No answer: every handler starts its command over.
        Engine().BroadcastResetComm(TheTime);
        MissedOne();
        Enter(TPresenceState::Idle);
    } else if (state_ == TPresenceState::Settling) {
        // Once the after-response time passes without another command, the modem counts as idle.
        if (TicksElapsed(answerTick_, timeouts.AfterResponse, TheTime)) Enter(TPresenceState::Idle);
    }
}

void VOrvDECTModemPerif_Active::CommandDone(std::uint32_t TheTime, std::string& Commands) {
    switch (state_) {
    case TPresenceState::Untested:
        Enter(TPresenceState::Probing);
        break;
    case TPresenceState::Awaited:
        answerTick_ = TheTime;
        break;
    case TPresenceState::Settling:
    case TPresenceState::Idle:
        // A register query is answered by a bare value, which ReceiveLine handles by itself in
        // SRegister instead of timing it.
        if (IsRegisterQuery(Commands)) {
            Enter(TPresenceState::SRegister);
        } else {
            answerTick_ = TheTime;
            Enter(TPresenceState::Awaited);
        }
        break;
    case TPresenceState::Probing:
    case TPresenceState::SRegister:
        break;
    }
}

void VOrvDECTModemPerif_Active::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool&, bool&) {
    VOrvDECTModem& engine = Engine();
    const bool final = engine.CurrentResult() != VOrvDECTModemResult::Intermediate;
    const bool wait = engine.CurrentResult() == VOrvDECTModemResult::Wait;
    switch (state_) {
    case TPresenceState::SRegister:
        if (IsRegisterValueLine(Line)) {
            // The register's value alone proves nothing where the engine says
            // so; its final result does.
            if (!engine.SkipPresenceConfirm()) engine.BroadcastPresenceConfirmed(TheTime);
        } else if (final) {
            engine.BroadcastPresenceConfirmed(TheTime);
        }
        // The return value is ignored; the call only makes the engine check its queue again.
        if (wait) engine.IsReadyToGo();
        missed_ = kMissesToLose;
        break;
    case TPresenceState::Probing:
    case TPresenceState::Untested:
    case TPresenceState::Awaited:
        if (final) engine.BroadcastPresenceConfirmed(TheTime);
        if (wait) engine.IsReadyToGo();
        // Any answer in these states refills the miss budget, so only misses in a row can lose the
        // modem.
        missed_ = kMissesToLose;
        break;
    case TPresenceState::Settling:
        // A wait result while settling restarts the timeout as if a command had just gone out.
        if (wait) {
            answerTick_ = TheTime;
            Enter(TPresenceState::Awaited);
        }
        break;
    case TPresenceState::Idle:
        break;
    }
}

std::string VOrvDECTModemPerif_Active::GetHint() const {
    return Engine().GetLanguageText("HintAT", ModemTextDefault("HintAT"));
}

void VOrvDECTModemPerif_Active::AssignFrom(const VOrvDECTModemPerif* Source) {
    VOrvDECTModemPerif::AssignFrom(Source);
    if (const auto* other = dynamic_cast<const VOrvDECTModemPerif_Active*>(Source)) record_.Assign(other->record_);
}

void VOrvDECTModemPerif_Active::Enter(TPresenceState State) {
    // Re-entering the same state returns early, so the record, the hold and the reply extra stay
    // as they were.
    if (State == state_) return;
    state_ = State;
    const TPresenceStateRow& row = PresenceRow(State);
    if (row.present == TristateUnkn)
        record_.SetUnknown();
    else
        record_.SetValue(row.present == TristateTrue);
    record_.Usable = row.usable;
    // The 'A' hold is added or released only when the row's wish differs from HoldPlaced, so adds
    // and releases always come in pairs.
    if (row.hold != record_.HoldPlaced) {
        record_.HoldPlaced = row.hold;
        if (row.hold)
            Engine().AddHold('A');
        else
            Engine().ReleaseHold('A');
    }
    if (State == TPresenceState::Untested || State == TPresenceState::Idle) Engine().Timeouts().SetReplyExtra(0);
    Engine().IsReadyToGo();
}

// With four allowed misses, the fourth timeout in a row fires ModemLost once, when the count
// reaches exactly zero.
void VOrvDECTModemPerif_Active::MissedOne() {
    --missed_;
    if (missed_ != 0) return;
    lost_ = true;
    Engine().FireError(VOrvDECTModemError::ModemLost, std::string());
}

void VOrvDECTModemPerif_Active::ActivePoll(std::uint32_t TheTime) {
    VOrvDECTModem& engine = Engine();
    const VOrvCommunicationComponent* link = engine.GetComHandler();
    if (link && link->IsOpen()) {
        if (!portOpen_) {
            portOpen_ = true;
            // The probe timer starts when the port opens, so the first "AT" waits a full second.
            SetStartTick(TheTime);
        }
    } else {
        portOpen_ = false;
    }
    if (lost_) {
        // Cleared before the question: the ticks that run while it is open
        // must not ask again.
        lost_ = false;
        bool restart = engine.Options().AutoRestartOnDisconnect;
        if (!restart) {
            // Without a box to ask, nothing is restarted behind the user's back.
            IMessageBox* box = engine.GetAppInfo();
            const std::string question = engine.GetLanguageText("DeviceReseted", ModemTextDefault("DeviceReseted"));
            restart = box && box->MessageBox(question, MB_YESNO) == IDYES;
        }
        if (restart) {
            engine.BroadcastRestart(TheTime);
            missed_ = kMissesToLose;
        }
    }
    // Probing waits for an open port and a known data mode, and then sends no more than one "AT"
    // each kProbeEveryMs.
    if (state_ == TPresenceState::Probing && portOpen_ && engine.DataMode().IsKnown() &&
        StartTickElapsed(kProbeEveryMs, TheTime)) {
        SendRawLine(TheTime, "AT");
        SetStartTick(TheTime);
    }
}

}  // namespace qv
