// The facility lock handler of the GSM modem component: nothing in the
// program queues a "+CLCK" command, but one a user types is claimed when it
// becomes current, given its reply time (a SIM lock may take the card long),
// and the status of a query is reported through ChangedLocks. An error to it
// is taken as answered, so the engine makes no pause after it.
//
// The password of a "+CLCK=" command is a secret: the handler keeps the
// parameters with it replaced by "****", and the engine shows it masked in
// all reported traffic and traces (modem/pin_mask.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "modem/dect_modem.h"
#include "modem/gsm_perif.h"

namespace qv {

// The record holds no values; it carries the target that fires ChangedLocks.
class VOrvModemPerifRecord_Locks {
public:
    void Clear() {}
    void Notify(const std::string& Value) const {
        if (OnNotify) OnNotify(Value);
    }
    std::function<void(const std::string& Value)> OnNotify;
};

// The commands, numbered as the handler keeps them.
enum : int {
    kLockNone = 0,
    kLockTest = 1,      // "+CLCK=?"
    kLockCommand = 2,   // "+CLCK=" with parameters
    kLockRead = 3,      // "+CLCK?"
    kLockAnswered = 4,  // the status answer of a command 2 came
};

// What a query of a facility may take, and any other "+CLCK" command.
inline constexpr std::uint32_t kLockFixedDialling = 2000;
inline constexpr std::uint32_t kLockOther = 10000;

class VOrvModemPerif_Locks : public VOrvModemPerif {
public:
    VOrvModemPerif_Locks(VOrvModem& Modem, TNotifyStringEvent* Event, VOrvModemPerifRecord_Locks& Record);
    ~VOrvModemPerif_Locks() override { record_.OnNotify = nullptr; }

    // Queues nothing; only ends a wait.
    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    // Adds without cutting: the engine adds its AfterCommand too.
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    void Restart(std::uint32_t TheTime) override;
    void Detach() override;
    std::string GetHint() const override { return "Locks"; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return IsWaiting() || command_ != kLockNone; }

    int Command() const { return command_; }
    // Of the last "+CLCK=" command, the password as "****".
    const std::string& Parameters() const { return parameters_; }

private:
    VOrvModemPerifRecord_Locks& record_;
    TNotifyStringEvent* event_;
    int command_ = kLockNone;
    std::string parameters_;
};

}  // namespace qv
