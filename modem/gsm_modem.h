// The GSM modem component: the AT command engine with the GSM handlers, the
// GSM final result codes, a pause after BUSY, and two more sub-nodes of its
// channel branch, for SMS PDU entry ("DistrPDU", data mode 2) and OBEX
// packets ("DistrOBEX", data mode 3).
//
// Handlers, in the order of every broadcast: presence, data mode (the
// engine's), SIM PIN, network, identity, operation, calls, SMS, OBEX,
// phonebook, SIM files, facility locks; each keeps one of the component's
// records and fires its Changed... events with the component as the sender.
// Switchers: "+++" tracker, AT tracker, then the dial, SMS prompt and OBEX
// trackers. Handlers and trackers that are not built yet keep their places.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "modem/calls.h"
#include "modem/dect_modem.h"
#include "modem/gsm_perif.h"
#include "modem/identity.h"
#include "modem/locks.h"
#include "modem/network.h"
#include "modem/obex.h"
#include "modem/operation.h"
#include "modem/phonebook.h"
#include "modem/sim_pin.h"
#include "modem/sim_reader.h"
#include "modem/sms_handler.h"

namespace qv {

class VOrvModemTimeouts : public VOrvDECTModemTimeouts {
public:
    // The reply time the SMS handler adds per message read.
    std::uint32_t ReadSMS = 350;
    void Assign(const VOrvDECTModemTimeouts& Source) override;
};

class VOrvModemOptions : public VOrvDECTModemOptions {
public:
    bool SimulateSuccessSendSMS = false;
    void Assign(const VOrvDECTModemOptions& Source) override;
};

// How the PDU node cuts: a received piece runs to the first NUL or top-bit
// byte (bad) or Ctrl-Z or ESC; a sent piece to the first CR or top-bit byte
// (bad) or Ctrl-Z or ESC. 0: no end yet.
std::size_t CutPduReceived(std::string_view Buffer, bool& Bad);
std::size_t CutPduSent(std::string_view Buffer, bool& Bad);
// How the OBEX node cuts: a packet whose big-endian length (bytes 2 and 3)
// is there whole. A length below 3 cannot be a packet: its three bytes go as
// a bad piece, so that the node never stalls on them. 0: not enough yet.
std::size_t CutObexPacket(std::string_view Buffer, bool& Bad);

class VOrvModem : public VOrvDECTModem {
public:
    enum : int { kPduNode = 2, kObexNode = 3 };

    VOrvModem();
    ~VOrvModem() override;

    // ------------------------------------------------------------ records

    VOrvModemPerifRecord_Identity& Identity() { return *identity_; }
    const VOrvModemPerifRecord_Identity& Identity() const { return *identity_; }
    VOrvModemPerifRecord_Operation& Operation() { return *operation_; }
    VOrvModemPerifRecord_CPIN& CommandCPIN() { return *cpin_; }
    const VOrvModemPerifRecord_CPIN& CommandCPIN() const { return *cpin_; }
    VOrvModemPerifRecord_Network& Network() { return *network_; }
    const VOrvModemPerifRecord_Network& Network() const { return *network_; }
    VOrvModemPerifRecord_Calls& Calls() { return *calls_; }
    const VOrvModemPerifRecord_Calls& Calls() const { return *calls_; }
    VOrvModemPerifRecord_SMSs& SMSs() { return *smss_; }
    VOrvModemPerifRecord_OBEX& OBEX() { return *obex_; }
    VOrvModemPerifRecord_Phonebook& Phonebook() { return *phonebook_; }
    VOrvModemPerifRecord_SIM& SIM() { return *sim_; }
    VOrvModemPerifRecord_Locks& Locks() { return *locks_; }
    // Writing a record assigns the given record's values.
    void SetIdentity(const VOrvModemPerifRecord_Identity& Source) { identity_->Assign(Source); }
    void SetOperation(const VOrvModemPerifRecord_Operation& Source) { operation_->Assign(Source); }
    void SetNetwork(const VOrvModemPerifRecord_Network& Source) { network_->Assign(Source); }

    // The SMS list (not owned). Setting it moves the component's ChangedSMS
    // listener and its storage hook from the old list to the new one; the
    // SMS handler makes a list of its own when none is set.
    VOrvSMSList* GetSMSList() const { return smsList_; }
    void SetSMSList(VOrvSMSList* List);
    // A storage the list learnt: one of SMSs.Storages.Ignored is marked read.
    void OnStorageChange(VOrvSMSList* List, const std::string& Name, VOrvItemOperation Operation);

    // ------------------------------------------------------------- events

    TNotifyModemEvent ChangedIdentity;
    TNotifyModemEvent ChangedOperationCFUN;
    TNotifyModemEvent ChangedOperationCCLK;
    TNotifyModemEvent ChangedOperationCALA;
    TNotifyModemEvent ChangedOperationBatt;
    TNotifyIntegerModemEvent ChangedOperationCMEE;
    TNotifyPINEvent ChangedCPIN;
    TNotifyNetwork_SQEvent ChangedNetworkCSQ;
    TNotifyNetwork_REGEvent ChangedNetworkCREG;
    TNotifyNetwork_OPSEvent ChangedNetworkCOPS;
    TNotifyModemEvent ChangedNetworkCOPSList;
    TNotifyNetwork_BSTEvent ChangedNetworkCBST;
    TNotifyStringEvent ChangedNetworkCredit;
    TNotifyCallEvent ChangedCall;
    // The events of the later handlers that carry nothing of their records.
    TNotifyModemEvent ChangedPhonebook;
    TNotifyStringEvent ChangedOBEX;
    TNotifyStringEvent ChangedLocks;
    // An entry of a phonebook storage was added or changed.
    TNotifyPhonebookRecordEvent ChangedPhonebookRecord;
    // A SIM file changed (the file), or the file tree did (nullptr).
    TNotifyVOrvSIMFileEvent ChangedSIM;
    // The SMSs record changed; a message of the SMS list was added, changed
    // or removed; a message is about to be sent.
    TNotifySMSsEvent ChangedSMSs;
    TNotifySMSEvent ChangedSMS;
    TUpdateSMSEvent OnSendingSMS;

    // ---------------------------------------------------------- overrides

    std::unique_ptr<VOrvDECTModemPart> DoCreateClass(std::string_view ClassName) override;
    void DistrRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime) override;
    void DistrRecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                       std::string_view Data, bool& Processed) override;
    void DistrRecvTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                           std::string_view Data, VOrvGeneralDistributor* Lowest, bool Failed) override;
    void DistrSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime) override;
    void DistrSendPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                       std::string_view Data, bool& Processed) override;
    void DistrSendTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                           std::string_view Data, VOrvGeneralDistributor* Lowest, bool Failed) override;
    // The GSM codes first, each against the whole line with its CR LF; then
    // the engine's.
    VOrvDECTModemResult ClassifyResult(const std::string& Line) override;
    // After BUSY (and "+CME ERROR: SIM BUSY") AfterError, as after an error.
    bool InResultPause(std::uint32_t TheTime) const override;
    // A component read without a version recognises fixed modems.
    void UpgradeFromVersion(int Major, int Minor) override;
    // The engine's Assign, then the SMS list and every event of the source,
    // which must be a GSM component.
    void Assign(const VOrvDECTModem* Source) override;
    void Notification(const void* Removed) override;

    // ------------------------------- operations, after the engine's ones

    virtual void PollPDU(std::uint32_t TheTime);
    virtual void PDUReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void PDUSent(std::uint32_t TheTime, std::string_view Data);
    virtual void PollOBEX(std::uint32_t TheTime);
    virtual void OBEXReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void OBEXSent(std::uint32_t TheTime, std::string_view Data);

    // Trims and upper-cases both, then tells every GSM handler.
    void BroadcastModelQuirks(const std::string& Manufacturer, const std::string& Model);

private:
    template <class Fn>
    void ForEachGsmHandler(Fn&& Call);

    std::unique_ptr<VOrvModemPerifRecord_Identity> identity_;
    std::unique_ptr<VOrvModemPerifRecord_Operation> operation_;
    std::unique_ptr<VOrvModemPerifRecord_CPIN> cpin_;
    std::unique_ptr<VOrvModemPerifRecord_Network> network_;
    std::unique_ptr<VOrvModemPerifRecord_Calls> calls_;
    std::unique_ptr<VOrvModemPerifRecord_SMSs> smss_;
    std::unique_ptr<VOrvModemPerifRecord_OBEX> obex_;
    std::unique_ptr<VOrvModemPerifRecord_Phonebook> phonebook_;
    std::unique_ptr<VOrvModemPerifRecord_SIM> sim_;
    std::unique_ptr<VOrvModemPerifRecord_Locks> locks_;
    VOrvSMSList* smsList_ = nullptr;
    // The list's storage hook is this component's.
    bool storageHooked_ = false;
    VOrvDistributor* pduNode_ = nullptr;
    VOrvDistributor* obexNode_ = nullptr;
};

// The settings of the program's one component, as its main window has them:
// the component's name, the window's components and the events are the
// caller's to set.
void SetUpProgramModem(VOrvModem& Modem);

}  // namespace qv
