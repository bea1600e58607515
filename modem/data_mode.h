// The data-mode handler: the second handler of every modem engine. It keeps
// the engine's DataMode record and moves the link into the mode the handlers
// and the application want: out of data mode with the escape "+++", a NUL
// ESC pair and a probing "AT"; back into data mode with "ATO"; and, when the
// modem answers nothing at all, through the list of port configurations
// until one works. The mode switchers (modem/mode_switchers.h) see the
// traffic and move the handler between its states; the handler sends.
#pragma once

#include <cstdint>
#include <string>

#include "modem/dect_modem.h"

namespace qv {

// The states keep their documented numbers.
enum class TDataModeState : std::uint8_t {
    Idle = 0,              // nothing in progress
    SwitcherBusy = 1,      // an escape or a command is on its way (hold "D")
    GuardSilence = 2,      // command mode needed, mode unknown: waiting for the guard silence
    EscapeDue = 3,         // the switching step sends "+++"
    EscapeSent = 4,        // the escape went out
    EscapeUnanswered = 5,  // the escape got no answer in time
    NulEscDue = 6,         // the switching step sends NUL ESC
    NulEscSent = 7,        // NUL ESC went out
    ProbeDue = 8,          // the switching step sends "AT" and CR
    NextConfig = 9,        // "AT" went unanswered: the next port configuration
    ProbeSent = 10,        // "AT" and CR went out
};

// Whether a port configuration entry fits the link's current configuration:
// word by word (blank, comma or tab; quoted fields read whole), each word of
// the entry is "*", empty, or the word of Current at the same place; the
// comparison ends where either text does.
bool CommConfigMatches(const std::string& Entry, const std::string& Current);

class VOrvDECTModemPerif_DataMode : public VOrvDECTModemPerif {
public:
    // Takes the record, sets its value to 0 before hooking (nothing fires),
    // and becomes its change handler, which fires *Event (the engine's
    // Changed_DataMode) with this handler as the sender.
    VOrvDECTModemPerif_DataMode(VOrvDECTModem& Engine, TNotifyIntegerEvent* Event,
                                VOrvDECTModemPerif_RecordDataMode& Record);

    void Detach() override;
    // Base; the mode unknown, the last configuration entry in use.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Tick(std::uint32_t TheTime) override;
    void PollDataMode(std::uint32_t TheTime) override { SwitchingStep(TheTime); }
    void PollActive(std::uint32_t TheTime) override { SwitchingStep(TheTime); }
    void PollData(std::uint32_t TheTime) override { SwitchingStep(TheTime); }
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override;
    void VoteDataMode(bool&, bool&) override {}

    TDataModeState State() const { return state_; }
    // Leaving state 1 releases the "D" hold, entering it places it.
    void EnterState(TDataModeState State);
    int ConfigIndex() const { return configIndex_; }
    int OnlineTries() const { return onlineTries_; }

    // The record's bypass hook: nothing to do.
    void BypassChanged() {}

private:
    void Changed(std::int32_t Value);
    void SwitchingStep(std::uint32_t TheTime);
    void ConfigurationCycle(std::uint32_t TheTime);
    void ResetSwitchers(std::uint32_t TheTime);

    VOrvDECTModemPerif_RecordDataMode& record_;
    TNotifyIntegerEvent* event_;
    TDataModeState state_ = TDataModeState::Idle;
    bool onlineCurrent_ = false;
    int configIndex_ = -1;
    int configTries_ = 0;
    int onlineTries_ = 0;
};

}  // namespace qv
