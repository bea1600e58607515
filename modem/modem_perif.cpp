/*
 * Supplies default, do-nothing operations for the handler base, so a handler overrides only what
 * it needs. It also provides services that pass through to the engine: raw sends, queueing
 * commands, and the "R" hold that SetWaiting keeps balanced. DryRunCount turns AddCommand into a
 * counter for one PollActive call, to learn how many commands the handler would queue. The
 * switcher base supplies Reset, an always-idle default, and SetDataMode, which traces a change and
 * then sets the record.
 */
#include "modem/modem_perif.h"

#include "core/error.h"
#include "core/ticks.h"
#include "modem/dect_modem.h"

namespace qv {

// -------------------------------------------------------- VOrvDECTModemPerif

VOrvDECTModemPerif::VOrvDECTModemPerif(VOrvDECTModem& Engine) : engine_(&Engine) {}

VOrvDECTModemPerif::~VOrvDECTModemPerif() { engine_ = nullptr; }

void VOrvDECTModemPerif::SettingChanged(std::uint32_t, int) {}
void VOrvDECTModemPerif::Detach() {}

// ResetComm is virtual, so a derived handler's reset runs first. StartTickElapsed then measures
// from TheTime.
void VOrvDECTModemPerif::Restart(std::uint32_t TheTime) {
    ResetComm(TheTime);
    startTick_ = TheTime;
}

void VOrvDECTModemPerif::AfterRestart(std::uint32_t) {}
void VOrvDECTModemPerif::ResetComm(std::uint32_t) {}
void VOrvDECTModemPerif::PresenceConfirmed(std::uint32_t) {}
void VOrvDECTModemPerif::PollDataMode(std::uint32_t) {}
void VOrvDECTModemPerif::Tick(std::uint32_t) {}
void VOrvDECTModemPerif::PollPassive(std::uint32_t) {}
void VOrvDECTModemPerif::EstimateReplyTime(std::uint32_t&, std::string&) {}
void VOrvDECTModemPerif::PollActive(std::uint32_t) {}
void VOrvDECTModemPerif::ReceiveLine(std::uint32_t, const std::string&, bool&, bool&) {}
void VOrvDECTModemPerif::SentRaw(std::uint32_t, const std::string&) {}
void VOrvDECTModemPerif::CommandDone(std::uint32_t, std::string&) {}
void VOrvDECTModemPerif::PollData(std::uint32_t) {}
void VOrvDECTModemPerif::DataReceived(std::uint32_t, std::string_view) {}
void VOrvDECTModemPerif::DataSent(std::uint32_t, std::string_view) {}

bool VOrvDECTModemPerif::IsReady() const { return IsReadyToGo(); }

// The base vote only ever sets WantCommand and never clears it; WantData is left untouched.
void VOrvDECTModemPerif::VoteDataMode(bool& WantCommand, bool&) {
    if (!IsReadyToGo()) WantCommand = true;
}

void VOrvDECTModemPerif::SetStartTime(std::uint32_t TheTime) { startTick_ = TheTime; }
void VOrvDECTModemPerif::Loaded() {}

// The base copies nothing; it only rejects a null source.
void VOrvDECTModemPerif::AssignFrom(const VOrvDECTModemPerif* Source) {
    if (!Source) throw EQvError("Cannot assign nil to VOrvDECTModemPerif");
}

void VOrvDECTModemPerif::SendRawLine(std::uint32_t TheTime, std::string_view Text) {
    engine_->SendRawLine(TheTime, Text);
}

void VOrvDECTModemPerif::SendRaw(std::uint32_t TheTime, std::string_view Text) { engine_->SendRaw(TheTime, Text); }

bool VOrvDECTModemPerif::AddCommand(std::string_view Command, bool First, bool Last) {
    // In a dry run nothing reaches the engine; the call is counted and reported as accepted.
    if (dryRun_) {
        ++dryRunCount_;
        return true;
    }
    return engine_->AddCommand(Command, First, Last);
}

// While the engine is scanning, a waiting handler reports not waiting.
bool VOrvDECTModemPerif::IsWaiting() const { return waiting_ && !engine_->IsScanning(); }

void VOrvDECTModemPerif::SetWaiting(bool Value) {
    // An unchanged value returns early, so each hold placed is matched by exactly one release, and
    // repeated true calls add no second hold.
    if (Value == waiting_) return;
    waiting_ = Value;
    if (Value)
        engine_->AddHold('R');
    else
        engine_->ReleaseHold('R');
}

bool VOrvDECTModemPerif::StartTickElapsed(std::uint32_t Interval, std::uint32_t TheTime) const {
    return TicksElapsed(startTick_, Interval, TheTime);
}

int VOrvDECTModemPerif::DryRunCount(std::uint32_t TheTime) {
    // The guard clears dryRun_ even when PollActive throws, so later AddCommand calls reach the
    // engine again. Example: a PollActive that calls AddCommand twice answers 2.
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{dryRun_};
    dryRun_ = true;
    dryRunCount_ = 0;
    PollActive(TheTime);
    return dryRunCount_;
}

// ------------------------------------------------- VOrvDECTModemModeSwitcher

void VOrvDECTModemModeSwitcher::Reset(std::uint32_t) { State = 0; }

// The base has no timer behaviour, and IsIdle below always answers idle.
void VOrvDECTModemModeSwitcher::poll_Timer(VOrvDECTModemPerif_RecordDataMode&, std::uint32_t,
                                           const VOrvDECTModemTimeouts&) {}

bool VOrvDECTModemModeSwitcher::IsIdle() const { return true; }

void VOrvDECTModemModeSwitcher::SetDataMode(VOrvDECTModemPerif_RecordDataMode& DataMode, std::int32_t Value,
                                            const std::string& Origin) {
    // The trace needs the engine and a real change, but the record is set in every case.
    if (engine_ && Value != DataMode.GetValue())
        engine_->FireError(VOrvDECTModemError::Trace, "DataMode " + std::to_string(DataMode.GetValue()) + " -> " +
                                                          std::to_string(Value) + ": " + Origin);
    DataMode.SetValue(Value);
}

}  // namespace qv
