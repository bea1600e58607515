// The calls handler of the GSM modem component: it places, answers, follows
// and ends calls. A user adds a call to the component's Calls record, sets
// the number and the call type and asks it to dial; the handler sends the
// dial command, follows the call through the modem's result codes and call
// lists ("+CLCC", "^SCNI", or "+CPAS"), and reports every change of a call
// through the component's ChangedCall. An active data call is the sign that
// the data connection stands (the dial tracker, modem/dial_tracker.h, moves
// the link into data mode); a finished call carries why it ended.
//
// Call objects belong to the record. A finished call is freed at once (with
// the option vsmpCalls_deleteFinished); its last report, vsmcsFreed, comes
// when it has already left the list, and a user must not keep it after.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/call_types.h"
#include "modem/dect_modem.h"
#include "modem/gsm_perif.h"

namespace qv {

class VOrvDECTModem;
class VOrvModemPerifRecord_Calls;

enum VOrvModemPerifRecord_CallsOptions : std::uint8_t {
    vsmpCalls_deleteFinished,  // free finished calls at once
};

class VOrvModemPerifRecord_CallsOptionsSet {
public:
    constexpr VOrvModemPerifRecord_CallsOptionsSet() = default;
    constexpr VOrvModemPerifRecord_CallsOptionsSet(std::initializer_list<VOrvModemPerifRecord_CallsOptions> options) {
        for (const auto o : options) bits_ |= static_cast<std::uint8_t>(1u << o);
    }
    constexpr bool Has(VOrvModemPerifRecord_CallsOptions o) const { return (bits_ >> o) & 1u; }
    constexpr bool operator==(const VOrvModemPerifRecord_CallsOptionsSet&) const = default;

private:
    std::uint8_t bits_ = 0;
};

class VOrvModemPerifRecord_Call {
public:
    VOrvModemPerifRecord_Call(const VOrvModemPerifRecord_Call&) = delete;
    VOrvModemPerifRecord_Call& operator=(const VOrvModemPerifRecord_Call&) = delete;

    // The modem's number of the call (the first field of its call lists);
    // 0 while unknown.
    int Index = 0;
    // Mobile-terminated.
    bool Incoming = false;
    // What the user wants.
    std::string WantedPhone;
    VOrvModem_CallType WantedCallType = vsmctUnknown;  // vsmctData: a data call, else a voice call
    VOrvModem_CallState WantedState = vsmcsIdle;

    const std::string& Phone() const { return phone_; }
    VOrvModem_CallType CallType() const { return callType_; }
    VOrvModem_CallState State() const { return state_; }
    VOrvModem_CallFinishReason FinishReason() const { return finishReason_; }
    // The modem's own words when it refused the dial ("ERROR", "+CME ERROR:
    // no network service"), for the user; empty otherwise, and again as
    // soon as the call is in any state but finished.
    const std::string& FinishText() const { return finishText_; }

    // The handler dials on a later poll.
    void Dial() { WantedState = vsmcsActive; }
    // A call never dialled is finished at once (vsmcfAbort); otherwise the
    // handler ends the dial or hangs up.
    void Hangup();

    // Each stores a change and notifies. SetState comes last of a report;
    // it answers false when the call was freed (it must not be touched
    // then). A phone is stored without a leading "P" or "T" and in one form
    // of its type of address.
    bool SetState(VOrvModem_CallState Value);
    void SetCallType(VOrvModem_CallType Value);
    void SetPhone(const std::string& Value);
    // Ends the call with a reason (traced as "hangup: reason=..."); with
    // vsmcfNone a dial ends and the call waits (WantedState vsmcsIdle).
    // False when the call was freed.
    bool Finish(VOrvModem_CallFinishReason Reason);

    // The handler's marks.
    bool NotListed = false;
    bool FreedMark = false;
    std::uint32_t LastHangupTick = 0;

    // A number that tells calls apart for as long as the record lives.
    std::uint64_t Serial() const { return serial_; }

private:
    friend class VOrvModemPerifRecord_Calls;
    friend class VOrvModemPerif_Calls;
    VOrvModemPerifRecord_Call(VOrvModemPerifRecord_Calls& Owner, std::uint64_t Serial)
        : owner_(&Owner), serial_(Serial) {}

    VOrvModemPerifRecord_Calls* owner_;
    std::uint64_t serial_;
    std::string phone_;
    VOrvModem_CallType callType_ = vsmctUnknown;
    VOrvModem_CallState state_ = vsmcsIdle;
    VOrvModem_CallFinishReason finishReason_ = vsmcfNone;
    std::string finishText_;
};

// The form a phone number is kept and compared in: without a leading "P" or
// "T" (either case), parsed with its type of address and written again.
std::string NormalisedPhone(const std::string& Number);

using TNotifyCallEvent =
    std::function<void(const void* Sender, VOrvModemPerifRecord_Call* Call, const std::string& Phone,
                       VOrvModem_CallType CallType, VOrvModem_CallState State, int Position)>;

class VOrvModemPerifRecord_Calls {
public:
    explicit VOrvModemPerifRecord_Calls(VOrvDECTModem* Engine) : engine_(Engine) {}
    ~VOrvModemPerifRecord_Calls();
    VOrvModemPerifRecord_Calls(const VOrvModemPerifRecord_Calls&) = delete;
    VOrvModemPerifRecord_Calls& operator=(const VOrvModemPerifRecord_Calls&) = delete;

    // ---------------------------------------------------------- published

    // "*ECAM": -2 on (the default), -1 leave alone, 0 off, 1 on.
    int WantedECAM = -2;
    // "+CRC" and "+CLIP": -2 the highest the modem has of 1 and 0, -1 leave
    // alone, 0 or 1.
    int WantedCRC = -2;
    int WantedCLIP = -2;
    VOrvModemPerifRecord_CallsOptionsSet Options{vsmpCalls_deleteFinished};

    // -------------------------------------------------------------- calls

    // A new call, reported once.
    VOrvModemPerifRecord_Call* Add();
    // The call at Index, nullptr when out of range.
    VOrvModemPerifRecord_Call* GetItem(int Index) const;
    int Count() const { return static_cast<int>(calls_.size()); }
    // The call with this serial, nullptr when it is gone.
    VOrvModemPerifRecord_Call* BySerial(std::uint64_t Serial) const;
    // Frees every call, the last first; clears the explicit-transfer request.
    void Clear();
    // Tells the notification target about the call.
    void Notify(VOrvModemPerifRecord_Call& Call);

    // ------------------------------------------------- the handler's state

    int CurrentECAM = 0, CurrentCRC = 0, CurrentCLIP = 0;
    // A call finished with a reason: the next poll reads the call list.
    bool ListPollRequest = false;
    // With "+CHLD" offering 4, the handler sends "+CHLD=4" (nothing sets it
    // in this program).
    bool ExplicitTransferRequest = false;
    std::function<void(VOrvModemPerifRecord_Call&)> OnNotify;

    VOrvDECTModem* Engine() const { return engine_; }

private:
    friend class VOrvModemPerifRecord_Call;
    // Takes the call out of the list, reports it freed, and frees it.
    void Free(VOrvModemPerifRecord_Call& Call);

    VOrvDECTModem* engine_;
    std::vector<std::unique_ptr<VOrvModemPerifRecord_Call>> calls_;
    std::uint64_t nextSerial_ = 1;
};

// The commands in progress, numbered as the handler keeps them.
enum : int {
    kCallNone = 0,
    kCallCPAS = 1,
    kCallCPASTest = 2,
    kCallAnswer = 3,
    kCallDial = 4,
    kCallH = 5,
    kCallH1 = 6,
    kCallCHUP = 7,
    kCallCHLDSet = 8,
    kCallCHLDTest = 9,
    kCallCLCC = 10,
    kCallCLCCTest = 11,
    kCallSCNI = 12,
    kCallSCNITest = 13,
    kCallECAMTest = 14,
    kCallECAMRead = 15,
    kCallECAMSet = 16,
    kCallCRCTest = 17,
    kCallCRCRead = 18,
    kCallCRCSet = 19,
    kCallCLIPTest = 20,
    kCallCLIPRead = 21,
    kCallCLIPSet = 22,
    kCallAnswered = 23,
    // "S7?": how long the modem waits for the carrier of a call it dials.
    kCallS7Read = 24,
};

// The support states: 0 untested, 1 supported, 2 not supported.
struct TCallsSupport {
    std::uint8_t cpas = 0, clcc = 0, scni = 0, ecam = 0, crc = 0, clip = 0, chld = 0, s7 = 0;
    std::uint8_t crcValues[2] = {0, 0};
    std::uint8_t clipValues[2] = {0, 0};
};

// The result of the hang-up check of calls.
enum class THangupCheck : std::uint8_t { Nothing = 0, End = 1, Leave = 2 };

class VOrvModemPerif_Calls : public VOrvModemPerif {
public:
    VOrvModemPerif_Calls(VOrvModem& Modem, TNotifyCallEvent* Event, VOrvModemPerifRecord_Calls& Record);
    ~VOrvModemPerif_Calls() override;

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void SentRaw(std::uint32_t TheTime, const std::string& Line) override;
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    // Base; everything learnt about the modem forgotten (the dial-abort
    // command stays), the call list cleared.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override { return IsWaiting() || command_ != kCallNone; }
    // Command mode while not ready and for every call that is not a data
    // call in its wanted state; data mode for an active data call.
    void VoteDataMode(bool& WantCommand, bool& WantData) override;

    int Command() const { return command_; }
    // The dial command runs (also while "H1" or "+CHUP" is sent to end it).
    bool DialInProgress() const { return dialInProgress_; }
    const TCallsSupport& Support() const { return support_; }
    // The "+CHLD" values the modem offers, as a normalised range list.
    const std::string& CHLDList() const { return chldList_; }
    bool ListKnown() const { return listKnown_; }
    bool HangupSharing() const { return hangupSharing_; }
    // 0 untested, 1 "H1" ends a dial, 2 "+CHUP" does.
    int DialAbortChoice() const { return dialAbortChoice_; }
    // The modem's carrier wait (its register S7) in seconds; 0 while unknown.
    int CarrierWaitS() const { return carrierWaitS_; }

    // Matches a modem's report to a call (or a new one) and updates it;
    // Direction 0 outgoing, 1 incoming, -1 not known. Answers the call,
    // nullptr when the report was dropped or the call freed.
    VOrvModemPerifRecord_Call* UpdateCall(int Index, int Direction, VOrvModem_CallState State,
                                          VOrvModem_CallType CallType, std::string Phone);
    // The call a dial abort is about, or nullptr.
    VOrvModemPerifRecord_Call* CurrentCall() const;
    static THangupCheck HangupCheck(const VOrvModemPerifRecord_Call& Call);

private:
    void SetCommand(int Command);
    // Finishes each call Which picks, the last first; a call that a report
    // frees or adds on the way is neither skipped nor done twice.
    template <class Which>
    void FinishEach(VOrvModem_CallFinishReason Reason, Which&& Pick);
    // The support tests and the reporting modes of "+CRC" and "+CLIP".
    void ReportingSteps();
    // True when a hang-up command was queued.
    bool HangupStep(bool& ListWanted);
    void Final(VOrvDECTModemResult Result, const std::string& Line, bool& Handled);
    void ListLine(const std::string& Text, bool& Advance, bool& Handled);

    VOrvModemPerifRecord_Calls& record_;
    TNotifyCallEvent* event_;
    int command_ = kCallNone;
    bool dialInProgress_ = false;
    TCallsSupport support_;
    std::string chldList_;
    bool listKnown_ = false;
    std::uint32_t lastListPoll_ = 0;
    bool hangupSharing_ = false;
    int dialAbortChoice_ = 0;
    int carrierWaitS_ = 0;
    std::string argument_;  // of the set command in progress
};

}  // namespace qv
