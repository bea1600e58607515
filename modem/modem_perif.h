// The base of every periphery handler of the modem engine, and of its mode
// switchers.
//
// A handler is one feature group (presence test, data mode, and in the GSM
// component identity, PIN, network, calls, ...). The engine owns its handlers
// and calls each virtual operation on all of them in the order they were
// registered: a handler queues its AT commands on the active poll, claims its
// command when it becomes current (CommandDone), takes the answer lines that
// belong to it (ReceiveLine), adds its commands' reply times to the estimate
// and votes for command or data mode. TheTime is always the 32-bit tick of
// the step that causes the call.
//
// A mode switcher watches every character the engine's node sees and
// recognises one kind of mode change (an escape answered, a command
// answered, a call connected); it sets the DataMode record when it does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class VOrvDECTModem;
class VOrvDECTModemTimeouts;
class VOrvDECTModemPerif_RecordDataMode;

class VOrvDECTModemPerif {
public:
    explicit VOrvDECTModemPerif(VOrvDECTModem& Engine);
    virtual ~VOrvDECTModemPerif();
    VOrvDECTModemPerif(const VOrvDECTModemPerif&) = delete;
    VOrvDECTModemPerif& operator=(const VOrvDECTModemPerif&) = delete;

    // ------------------------------------------- operations, in slot order

    // A modem-wide fact changed (BroadcastSettingChanged).
    virtual void SettingChanged(std::uint32_t TheTime, int Kind);
    // The engine is about to be destroyed: drop every reference to the
    // component's events, so that nothing fires during destruction.
    virtual void Detach();
    // Base: ResetComm, then the start tick := TheTime.
    virtual void Restart(std::uint32_t TheTime);
    // After every handler's Restart.
    virtual void AfterRestart(std::uint32_t TheTime);
    // The command stream was reset: forget the current query and any waiting.
    virtual void ResetComm(std::uint32_t TheTime);
    // The modem answered, or a data mode became known.
    virtual void PresenceConfirmed(std::uint32_t TheTime);
    // Activity Active and the data mode unknown, on the own node's timer.
    virtual void PollDataMode(std::uint32_t TheTime);
    // Once for every new tick value, whatever the activity.
    virtual void Tick(std::uint32_t TheTime);
    // Command mode, Activity Passive, no bypass.
    virtual void PollPassive(std::uint32_t TheTime);
    // For each AT line sent: a handler that recognises the command at the head
    // of Commands adds its reply time to Ms and cuts it off the head.
    virtual void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands);
    // Command mode, Activity Active, no bypass: queue commands with AddCommand.
    virtual void PollActive(std::uint32_t TheTime);
    // A response line or (empty Line, as a rule) a final result; the engine's
    // CurrentResult tells which. Advance: the line belongs to a later command
    // (intermediate lines only). Handled: the owner consumed it. A handler
    // only ever sets the two flags.
    virtual void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled);
    // A line sent that is no AT command line.
    virtual void SentRaw(std::uint32_t TheTime, const std::string& Line);
    // The head of Commands (the in-flight list, commands separated by ";" or
    // " ", as sent without "AT") became current: its owner cuts exactly its
    // own command off the front and records which answer it now expects.
    virtual void CommandDone(std::uint32_t TheTime, std::string& Commands);
    // Data mode, Activity Active, no bypass.
    virtual void PollData(std::uint32_t TheTime);
    virtual void DataReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void DataSent(std::uint32_t TheTime, std::string_view Data);
    // The text shown while the handler holds the application back.
    virtual std::string GetHint() const = 0;
    // Base: IsReadyToGo.
    virtual bool IsReady() const;
    virtual bool IsReadyToGo() const = 0;
    // Waiting for an answer or pausing; asked on behalf of other handlers.
    virtual bool IsBusy() const = 0;
    // Base: wants command mode while the handler is not ready.
    virtual void VoteDataMode(bool& WantCommand, bool& WantData);
    virtual void SetStartTime(std::uint32_t TheTime);
    virtual void Loaded();
    // Copies what the handler keeps from the handler at the same place in
    // another engine; a null source throws EQvError.
    virtual void AssignFrom(const VOrvDECTModemPerif* Source);

    // ------------------------------------------------------------ services

    VOrvDECTModem& Engine() const { return *engine_; }
    // The engine's SendRawLine and SendRaw: sent only when no command is
    // queued in the current poll.
    void SendRawLine(std::uint32_t TheTime, std::string_view Text);
    void SendRaw(std::uint32_t TheTime, std::string_view Text);
    // The engine's AddCommand (Command without "AT"); during a dry run only
    // counted, and always accepted.
    bool AddCommand(std::string_view Command, bool First, bool Last);
    // False while the engine asks every handler on behalf of another one.
    bool IsWaiting() const;
    // A change places (true) or releases (false) one hold "R" on the engine.
    void SetWaiting(bool Value);
    void SetStartTick(std::uint32_t TheTime) { startTick_ = TheTime; }
    std::uint32_t StartTick() const { return startTick_; }
    bool StartTickElapsed(std::uint32_t Interval, std::uint32_t TheTime) const;
    // Runs the handler's own PollActive without queueing anything and answers
    // how many commands it would have queued.
    int DryRunCount(std::uint32_t TheTime);
    bool InDryRun() const { return dryRun_; }

protected:
    VOrvDECTModem* engine_;
    std::uint32_t startTick_ = 0;

private:
    bool waiting_ = false;
    bool dryRun_ = false;
    int dryRunCount_ = 0;
};

class VOrvDECTModemModeSwitcher {
public:
    VOrvDECTModemModeSwitcher() = default;
    virtual ~VOrvDECTModemModeSwitcher() = default;
    VOrvDECTModemModeSwitcher(const VOrvDECTModemModeSwitcher&) = delete;
    VOrvDECTModemModeSwitcher& operator=(const VOrvDECTModemModeSwitcher&) = delete;

    // ------------------------------------------- operations, in slot order

    // Base: State := 0.
    virtual void Reset(std::uint32_t TheTime);
    virtual void recvChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                          std::uint32_t TheTime) = 0;
    virtual void SendChar(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint8_t Character,
                          std::uint32_t TheTime) = 0;
    virtual void poll_Timer(VOrvDECTModemPerif_RecordDataMode& DataMode, std::uint32_t TheTime,
                            const VOrvDECTModemTimeouts& Timeouts);
    virtual bool IsIdle() const;

    // Sets the record's value; a change is traced first ("DataMode <old> ->
    // <new>: <Origin>", kind 3) when the switcher has its engine.
    void SetDataMode(VOrvDECTModemPerif_RecordDataMode& DataMode, std::int32_t Value, const std::string& Origin);
    VOrvDECTModem* Engine() const { return engine_; }

    std::int32_t State = 0;

private:
    friend class VOrvDECTModem;
    VOrvDECTModem* engine_ = nullptr;
};

}  // namespace qv
