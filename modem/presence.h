// The presence test: the first handler of every modem engine. It decides
// whether a modem answers on the link and keeps the engine's Present record.
//
// It sends nothing while the modem answers the other handlers' commands: it
// watches the commands that become current and the final results that come,
// and probes with a bare "AT" only while it has no answer yet. An answer that
// does not come in time resets the command stream and counts as missed; four
// misses in a row mean the modem is lost, which restarts the engine (after
// asking the user unless AutoRestartOnDisconnect is set). Other handlers send
// only while the record says the modem is usable.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "modem/dect_modem.h"

namespace qv {

// The states keep their documented numbers; 2 and 4 are never entered.
enum class TPresenceState : std::uint8_t {
    Probing = 0,    // a command became current while untested; no answer yet
    Untested = 1,   // at the start and after every reset of the command stream
    Awaited = 3,    // the current command's answer is awaited
    SRegister = 5,  // the answer to an S-register query is awaited
    Settling = 6,   // answered; settling for AfterResponse
    Idle = 7,       // present and idle
};

// What each state means to the record and to the other handlers.
struct TPresenceStateRow {
    TPresenceState state;
    Tristate present;  // TristateUnkn: the record forgets its value
    bool usable;       // other handlers may send
    bool hold;         // the engine is held with reason "A"
    bool ready;        // IsReadyToGo
    bool busy;         // IsBusy
};

inline constexpr std::array<TPresenceStateRow, 6> kPresenceStates = {{
    {TPresenceState::Untested, TristateUnkn, false, false, false, true},
    {TPresenceState::Probing, TristateFalse, false, true, false, true},
    {TPresenceState::Awaited, TristateTrue, false, true, false, true},
    {TPresenceState::SRegister, TristateTrue, true, true, true, false},
    {TPresenceState::Settling, TristateTrue, false, true, true, true},
    {TPresenceState::Idle, TristateTrue, true, false, true, false},
}};

// The row of a state.
const TPresenceStateRow& PresenceRow(TPresenceState State);

// A line that holds only a number (decimal, or hexadecimal after "$", "x" or
// "X") and CR LF: the value of an S-register.
bool IsRegisterValueLine(const std::string& Line);

class VOrvDECTModemPerif_Active : public VOrvDECTModemPerif {
public:
    // Takes the record and becomes its change handler, which fires *Event
    // (the engine's Changed_Present) with this handler as the sender.
    VOrvDECTModemPerif_Active(VOrvDECTModem& Engine, TNotifyTristateEvent* Event,
                              VOrvDECTModemPerif_RecordPresent& Record);

    void Detach() override;
    // Base, then the record unknown and four answers to miss.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void PresenceConfirmed(std::uint32_t TheTime) override;
    void Tick(std::uint32_t TheTime) override;
    void PollActive(std::uint32_t TheTime) override { ActivePoll(TheTime); }
    void PollData(std::uint32_t TheTime) override { ActivePoll(TheTime); }
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override { return PresenceRow(state_).ready; }
    bool IsBusy() const override { return PresenceRow(state_).busy; }
    void AssignFrom(const VOrvDECTModemPerif* Source) override;

    TPresenceState State() const { return state_; }
    int MissedCountdown() const { return missed_; }
    bool Lost() const { return lost_; }

private:
    void Enter(TPresenceState State);
    void MissedOne();
    void ActivePoll(std::uint32_t TheTime);

    VOrvDECTModemPerif_RecordPresent& record_;
    TNotifyTristateEvent* event_;
    TPresenceState state_ = TPresenceState::Untested;
    std::uint32_t answerTick_ = 0;
    int missed_ = 4;
    bool lost_ = false;
    bool portOpen_ = false;
};

}  // namespace qv
