// The SMS handler of the GSM modem component: it works the phone's short
// messages in PDU mode (27.005). On each active poll it brings the modem to
// the wanted configuration (service centre, PDU mode, new-message
// indications, preferred storages), keeps the SMS list (modem/sms_list.h) in
// step with the storages (listing, reading single messages, deleting), and
// sends or stores the messages the list holds requests for; the PDU goes out
// at the "> " prompt that the prompt tracker (modem/sms_prompt_tracker.h)
// finds. It parses every reply and unsolicited indication about messages,
// also of commands a user types.
//
// Without vsmpSMSs_work in the record's options (as the program has it) the
// handler queues nothing: it still makes its list, reads what typed
// commands bring, and is ready whenever the modem is usable and the engine
// not busy.
//
// Nothing the modem sends reaches a command unchecked: a wanted service
// centre goes out only when it is made of dial digits, storage names only
// when they are 1 to 8 letters or digits. A message whose PDU cannot be
// built is marked failed and nothing is sent.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "modem/gsm_perif.h"
#include "modem/sms_list.h"

namespace qv {

enum VOrvModemPerifSMSs_Option : std::uint8_t {
    vsmpSMSs_work,  // list the storages and work off the requests
};
using VOrvModemPerifSMSs_Options = TModemOptionSet<VOrvModemPerifSMSs_Option>;

// The +CNMI modes and indications, with the integers they stand for; -2
// chooses, -1 leaves the modem's value.
enum VOrvModemPerifSMSs_CNMImode : std::int8_t {
    vsmpSMSs_CNMImode_Auto = -2,
    vsmpSMSs_CNMImode_Unknown = -1,
    vsmpSMSs_CNMImodeNo = 0,
    vsmpSMSs_CNMImodeSendRej = 1,
    vsmpSMSs_CNMImodeSendBuf = 2,
    vsmpSMSs_CNMImodeSendAlw = 3,
};
enum VOrvModemPerifSMSs_CNMImt : std::int8_t {
    vsmpSMSs_CNMImt_Auto = -2,
    vsmpSMSs_CNMImt_Unknown = -1,
    vsmpSMSs_CNMImtNo = 0,
    vsmpSMSs_CNMImtCMTI = 1,
    vsmpSMSs_CNMImtCMT2 = 2,
    vsmpSMSs_CNMImtCMT3 = 3,
};
// An integer outside -2..3 gives Default.
VOrvModemPerifSMSs_CNMImode CNMIModeOf(int Value, VOrvModemPerifSMSs_CNMImode Default);
VOrvModemPerifSMSs_CNMImt CNMImtOf(int Value, VOrvModemPerifSMSs_CNMImt Default);

// A service-centre number that may go into a command: digits, "*", "#" and
// a leading "+".
bool IsSCANumber(const std::string& Number);

class VOrvModemPerifRecord_SMSs;

class VOrvModemPerifRecord_SMSs_Storages {
public:
    explicit VOrvModemPerifRecord_SMSs_Storages(VOrvModemPerifRecord_SMSs& Owner) : owner_(&Owner) {}

    // Storage names, separated by blanks, commas, semicolons or tabs,
    // compared without regard to case: marked read as soon as the list
    // learns them.
    std::string Ignored;
    // The wanted +CPMS mem1, mem2, mem3.
    std::string WantedOperating, WantedSending, WantedReceiving;
    // Whether Name is one of the ignored storages.
    bool IsIgnored(const std::string& Name) const;

    // The current mem1..mem3 (Index 1 to 3); a change is told.
    const std::string& Current(int Index) const;
    void SetCurrent(int Index, const std::string& Name);

private:
    VOrvModemPerifRecord_SMSs* owner_;
    std::array<std::string, 3> current_;
};

class VOrvModemPerifRecord_SMSs {
public:
    VOrvModemPerifRecord_SMSs();
    VOrvModemPerifRecord_SMSs(const VOrvModemPerifRecord_SMSs&) = delete;
    VOrvModemPerifRecord_SMSs& operator=(const VOrvModemPerifRecord_SMSs&) = delete;

    // ---------------------------------------------------------- published

    VOrvModemPerifSMSs_Options Options{vsmpSMSs_work};
    VOrvModemPerifRecord_SMSs_Storages Storages{*this};
    // Each setter of a wanted value tells the handler.
    const std::string& WantedCSCA() const { return wantedCSCA_; }
    void SetWantedCSCA(const std::string& Value);
    // How often WantedCSCA was set.
    int WantedCSCASets() const { return wantedCSCASets_; }
    VOrvModemPerifSMSs_CNMImode WantedCNMImode() const { return wantedMode_; }
    void SetWantedCNMImode(VOrvModemPerifSMSs_CNMImode Value) { SetWanted(wantedMode_, Value); }
    VOrvModemPerifSMSs_CNMImt WantedCNMImt() const { return wantedMt_; }
    void SetWantedCNMImt(VOrvModemPerifSMSs_CNMImt Value) { SetWanted(wantedMt_, Value); }
    VOrvModemPerifSMSs_CNMImt WantedCNMIbt() const { return wantedBt_; }
    void SetWantedCNMIbt(VOrvModemPerifSMSs_CNMImt Value) { SetWanted(wantedBt_, Value); }
    // -1 leave, -2 choose.
    int WantedCNMIds() const { return wantedDs_; }
    void SetWantedCNMIds(int Value) { SetWanted(wantedDs_, Value); }
    int WantedCNMIbfr() const { return wantedBfr_; }
    void SetWantedCNMIbfr(int Value) { SetWanted(wantedBfr_, Value); }
    // 0 none; negative: list every storage again every |value| ms; positive:
    // the same while the modem is set not to indicate new messages.
    int FullRereadPeriod = 0;
    // The least time after a finished send or store before the next one.
    std::uint32_t TimeoutAfterMessage = 5000;

    // ------------------------------------------------ learnt from the modem

    const std::string& CurrentSCA() const { return currentSCA_; }
    bool CurrentSCAKnown() const { return currentSCAKnown_; }
    void SetCurrentSCA(const std::string& Value);
    int CurrentFormat() const { return currentFormat_; }
    void SetCurrentFormat(int Value) { SetCurrent(currentFormat_, Value); }
    VOrvModemPerifSMSs_CNMImode CurrentMode() const { return currentMode_; }
    VOrvModemPerifSMSs_CNMImt CurrentMt() const { return currentMt_; }
    VOrvModemPerifSMSs_CNMImt CurrentBm() const { return currentBm_; }
    int CurrentDs() const { return currentDs_; }
    int CurrentBfr() const { return currentBfr_; }
    void SetCurrentMode(VOrvModemPerifSMSs_CNMImode Value) { SetCurrent(currentMode_, Value); }
    void SetCurrentMt(VOrvModemPerifSMSs_CNMImt Value) { SetCurrent(currentMt_, Value); }
    void SetCurrentBm(VOrvModemPerifSMSs_CNMImt Value) { SetCurrent(currentBm_, Value); }
    void SetCurrentDs(int Value) { SetCurrent(currentDs_, Value); }
    void SetCurrentBfr(int Value) { SetCurrent(currentBfr_, Value); }
    // The next poll marks every storage for listing again.
    bool ReListRequest = false;

    void ResetCurrent();
    // Change notices inside a batch are told once, at the outermost end.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // Tells the change (or holds it back in a batch).
    void Changed();

    // Set by the handler.
    std::function<void()> OnChange;
    std::function<void()> OnWantedChange;

private:
    template <class T>
    void SetWanted(T& Field, T Value) {
        Field = Value;
        if (OnWantedChange) OnWantedChange();
    }
    template <class T>
    void SetCurrent(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }

    std::string wantedCSCA_;
    int wantedCSCASets_ = 0;
    VOrvModemPerifSMSs_CNMImode wantedMode_ = vsmpSMSs_CNMImode_Unknown;
    VOrvModemPerifSMSs_CNMImt wantedMt_ = vsmpSMSs_CNMImt_Unknown;
    VOrvModemPerifSMSs_CNMImt wantedBt_ = vsmpSMSs_CNMImt_Unknown;
    int wantedDs_ = -1;
    int wantedBfr_ = -1;
    std::string currentSCA_;
    bool currentSCAKnown_ = false;
    int currentFormat_ = -1;
    VOrvModemPerifSMSs_CNMImode currentMode_ = vsmpSMSs_CNMImode_Unknown;
    VOrvModemPerifSMSs_CNMImt currentMt_ = vsmpSMSs_CNMImt_Unknown;
    VOrvModemPerifSMSs_CNMImt currentBm_ = vsmpSMSs_CNMImt_Unknown;
    int currentDs_ = -100;
    int currentBfr_ = -100;
    int updateCount_ = 0;
    bool changePending_ = false;
};

using TNotifySMSsEvent = std::function<void(const void* Sender)>;
// A message is about to be sent to Phone.
using TUpdateSMSEvent = std::function<void(const void* Sender, VOrvSMSRecord* Record, const std::string& Phone)>;

// The steps of the handler: the reply it works on.
enum : int {
    kSmsStepNone = 0,
    kSmsStepTaken = 1,  // reply line taken; the final result comes
    kSmsStepCSCASet = 2,
    kSmsStepCSCARead = 3,
    kSmsStepCSCATest = 4,
    kSmsStepCMGFSet = 5,
    kSmsStepCMGFRead = 6,
    kSmsStepCMGFTest = 7,
    kSmsStepCNMISet = 8,
    kSmsStepCNMIRead = 9,
    kSmsStepCNMITest = 10,
    kSmsStepCPMSSet = 11,
    kSmsStepCPMSRead1 = 12,
    kSmsStepCPMSRead2 = 13,
    kSmsStepCPMSRead3 = 14,
    kSmsStepCPMSReadDone = 15,
    kSmsStepCPMSTest = 16,
    kSmsStepCMGLAll = 17,
    kSmsStepCMGLOther = 18,  // also +CMGR after its PDU
    kSmsStepCMTPdu = 19,
    kSmsStepPdu = 20,        // the PDU line of +CMGR or +CMGL (another status)
    kSmsStepPduAll = 21,     // the PDU line of +CMGL=4
    kSmsStepCMGR = 22,
    kSmsStepCMGD = 23,
    kSmsStepCMGS = 24,
    kSmsStepCMSS = 25,
    kSmsStepCMGW = 26,
};

class VOrvModemPerif_SMSs : public VOrvModemPerif {
public:
    VOrvModemPerif_SMSs(VOrvModem& Modem, TUpdateSMSEvent* SendingSMS, TNotifySMSEvent* ChangedSMS,
                        TNotifySMSsEvent* ChangedSMSs, VOrvModemPerifRecord_SMSs& Record);
    ~VOrvModemPerif_SMSs() override;

    void Detach() override;
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    void PollActive(std::uint32_t TheTime) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void SentRaw(std::uint32_t, const std::string&) override {}
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override { return IsWaiting() || step_ != kSmsStepNone; }
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    void PollPDU(std::uint32_t TheTime) override;
    void PDUReceived(std::uint32_t, std::string_view) override {}
    void PDUSent(std::uint32_t TheTime, std::string_view Data) override;

    // The component's list, or a new one the handler owns.
    VOrvSMSList& GetList();
    bool OwnsList() const { return ownList_ != nullptr; }
    // Works out the +CNMI values to set from the wanted ones and the lists
    // the modem offers.
    void ComputeEffectiveCNMI();

    // ------------------------------------------------------ state, to read

    int Step() const { return step_; }
    const std::vector<std::string>& MemList(int Index) const { return memLists_[static_cast<std::size_t>(Index - 1)]; }
    bool StoragesKnown() const { return storagesKnown_; }
    int SCAQueryState() const { return scaQuery_; }
    int FormatQueryState() const { return formatQuery_; }
    int FormatSupport(int Format) const { return formatSupport_[static_cast<std::size_t>(Format & 1)]; }
    const std::string& CNMIList(int Index) const { return cnmiLists_[static_cast<std::size_t>(Index)]; }
    bool CNMIListsKnown() const { return cnmiKnown_; }
    // Mode, mt, bm, ds, bfr to set; -1 leaves the modem's value.
    const std::array<int, 5>& EffectiveCNMI() const { return effective_; }
    const std::string& WantedSCA() const { return wantedSCA_; }
    const std::string& PDUSentText() const { return pduSent_; }
    VOrvSMSRecord* RecordAtPrompt() const { return recordAtPrompt_; }
    bool T68Quirk() const { return t68_; }
    bool M1Quirk() const { return m1_; }

private:
    void SetStep(int Step);
    void NoteTime(std::uint32_t TheTime) { SetStartTick(TheTime); }
    // Counts one command in a dry run (the handler has work).
    void CountWork();
    void Final(std::uint32_t TheTime, const std::string& Line, bool& Handled);
    void FinalOk(std::uint32_t TheTime);
    void FinalError(std::uint32_t TheTime, bool& Handled);
    // A "+CMGS: " or "+CMSS: " reply (or a simulated one).
    void MessageSent(std::uint32_t TheTime, VOrvSMSRecord* Record, int Reference);
    void StorageAnswer(std::string Value);
    void TestAnswer(std::string Value);
    void ReadCNMI(std::string Value);
    void ApplyQuirk(VOrvSMSRecord& Record) const;
    void FreeOtherBroadcast(VOrvSMSRecord& Record);
    // A failed command's record uses up one send.
    void SendFailed(VOrvSMSRecord& Record, bool Write);
    // The send or write part of the poll.
    void SendStep(std::uint32_t TheTime, VOrvSMSList& List);
    bool InMemList(int Index, const std::string& Name) const;
    // Leaves the component's list: its own list is freed.
    void Withdraw();

    VOrvModemPerifRecord_SMSs& record_;
    TUpdateSMSEvent* sendingSMS_;
    TNotifySMSEvent* changedSMS_;
    TNotifySMSsEvent* changedSMSs_;
    std::unique_ptr<VOrvSMSList> ownList_;
    VOrvSMSList* watched_ = nullptr;
    // Forgets the record at the prompt when it leaves the list.
    TNotifySMSEvent recordWatch_;

    int step_ = kSmsStepNone;
    std::array<std::vector<std::string>, 3> memLists_;
    bool storagesKnown_ = false;
    std::array<std::string, 3> storagesSent_;
    int scaQuery_ = 0;
    int formatQuery_ = 0;
    std::array<int, 2> formatSupport_{0, 0};
    std::array<std::string, 5> cnmiLists_;
    bool cnmiKnown_ = false;
    std::string wantedSCA_;
    // The wish the modem refused: the count of WantedCSCA's settings then.
    int droppedSCA_ = -1;
    std::string scaSent_;
    int formatSent_ = -1;
    std::string pduSent_;
    std::array<int, 5> effective_{-1, -1, -1, -1, -1};
    std::array<int, 5> cnmiSent_{-1, -1, -1, -1, -1};
    std::uint32_t lastFullRead_ = 0;
    std::uint32_t lastMessage_ = 0;
    bool t68_ = false;
    bool m1_ = false;
    VOrvSMSRecord* recordAtPrompt_ = nullptr;
    // The handler's own +CMGS or +CMGW went out: the next prompt is its own.
    bool ownPromptDue_ = false;
    bool promptTraced_ = false;
    int index_ = -1;
    // The index of the "+CMGR=" in progress, -1 for none.
    int readIndex_ = -1;
    int stat_ = -1;
    int length_ = 0;
    std::uint8_t nextLayout_ = 0;
};

}  // namespace qv
