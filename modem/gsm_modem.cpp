/*
 * Implements the GSM modem component on top of the AT command engine. It owns one record per GSM
 * handler and registers the handlers and mode switchers in a fixed order. It adds two sub-nodes
 * that cut SMS PDU text and OBEX packets out of the channel; distributor callbacks for those two
 * nodes are answered here, and all others fall through to the engine. Received and sent pieces are
 * broadcast to the GSM handlers in registration order. Result lines gain the GSM codes, and BUSY
 * starts the same pause as an error. The SMS list is held unowned, and its listener and storage
 * hook move whenever it is replaced.
 */
#include "modem/gsm_modem.h"

#include "core/error.h"
#include "core/hex_text.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/dial_tracker.h"
#include "modem/sms_prompt_tracker.h"
#include "modem/obex_tracker.h"
#include "platform/clock.h"

namespace qv {

namespace {

// Ctrl-Z (26) and ESC (27) end a PDU piece; both PDU cut functions treat either one as the end of
// a good piece.
constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;

// The cast to unsigned char makes bytes 0x80 to 0xFF test true whether plain char is signed or
// not.
bool IsTopBit(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The port configuration the program keeps with its component: the current
// port at 19200 bits per second, 8 data bits, 1 stop bit, no parity.
constexpr const char* kProgramCommConfig = "\"*\",\"19200\",\"8\",\"1\",\"None\"";

}  // namespace

// ------------------------------------------------------------ timeouts, options

void VOrvModemTimeouts::Assign(const VOrvDECTModemTimeouts& Source) {
    // The base fields are copied first. ReadSMS is copied only when Source is itself the GSM
    // timeouts class, so assigning from a plain engine timeouts object leaves the current ReadSMS
    // (350 by default) as it was.
    VOrvDECTModemTimeouts::Assign(Source);
    if (const auto* gsm = dynamic_cast<const VOrvModemTimeouts*>(&Source)) ReadSMS = gsm->ReadSMS;
}

// Same pattern as the timeouts: SimulateSuccessSendSMS comes over only from a GSM options source.
void VOrvModemOptions::Assign(const VOrvDECTModemOptions& Source) {
    VOrvDECTModemOptions::Assign(Source);
    if (const auto* gsm = dynamic_cast<const VOrvModemOptions*>(&Source))
        SimulateSuccessSendSMS = gsm->SimulateSuccessSendSMS;
}

// ------------------------------------------------------------------ cutting

std::size_t CutPduReceived(std::string_view Buffer, bool& Bad) {
    // Scans from the start. Example: "07911326" followed by Ctrl-Z returns 9 with Bad false, while
    // a 0x80 byte at index 2 returns 3 with Bad true, so the bad byte leaves together with the
    // text before it. An empty buffer, or one with no end byte yet, returns 0.
    Bad = false;
    for (std::size_t i = 0; i < Buffer.size(); ++i) {
        const char c = Buffer[i];
        if (c == 0 || IsTopBit(c)) {
            Bad = true;
            return i + 1;
        }
        if (c == kCtrlZ || c == kEsc) return i + 1;
    }
    return 0;
}

// The same cut as CutPduReceived, except that a CR is the bad byte here where NUL is for received
// text.
std::size_t CutPduSent(std::string_view Buffer, bool& Bad) {
    Bad = false;
    for (std::size_t i = 0; i < Buffer.size(); ++i) {
        const char c = Buffer[i];
        if (c == '\r' || IsTopBit(c)) {
            Bad = true;
            return i + 1;
        }
        if (c == kCtrlZ || c == kEsc) return i + 1;
    }
    return 0;
}

std::size_t CutObexPacket(std::string_view Buffer, bool& Bad) {
    Bad = false;
    if (Buffer.size() < 3) return 0;
    // Bytes 1 and 2 hold the packet length, high byte first, counting the whole packet. Example:
    // 0xA0 0x00 0x05 gives 5; with 4 bytes buffered the result is 0, and with 7 it is 5, leaving 2
    // bytes for the next cut.
    const std::size_t length =
        static_cast<std::size_t>(static_cast<unsigned char>(Buffer[1])) * 256 + static_cast<unsigned char>(Buffer[2]);
    // A length of 0 to 2 cannot cover the packet's own three header bytes, so those three are cut
    // as a bad piece and the node keeps moving.
    if (length < 3) {
        Bad = true;
        return 3;
    }
    return Buffer.size() >= length ? length : 0;
}

// ---------------------------------------------------------------- component

VOrvModem::VOrvModem() {
    // CreateParts runs first, and all records are made before any handler, because each handler is
    // constructed with a reference to its record.
    CreateParts();
    LanguageSection = "OrvDECTModem.Modem";
    identity_ = std::make_unique<VOrvModemPerifRecord_Identity>(this);
    operation_ = std::make_unique<VOrvModemPerifRecord_Operation>();
    cpin_ = std::make_unique<VOrvModemPerifRecord_CPIN>();
    network_ = std::make_unique<VOrvModemPerifRecord_Network>();
    calls_ = std::make_unique<VOrvModemPerifRecord_Calls>(this);
    smss_ = std::make_unique<VOrvModemPerifRecord_SMSs>();
    obex_ = std::make_unique<VOrvModemPerifRecord_OBEX>();
    phonebook_ = std::make_unique<VOrvModemPerifRecord_Phonebook>();
    sim_ = std::make_unique<VOrvModemPerifRecord_SIM>();
    locks_ = std::make_unique<VOrvModemPerifRecord_Locks>();

    // The handlers in their order; the network handler comes between the SIM
    // PIN and the identity handlers, the calls and the rest after the
    // operation handler.
    RegisterHandler(std::make_unique<VOrvModemPerif_CPIN>(*this, &ChangedCPIN, *cpin_));
    // The network handler takes its six event pointers in one struct. The pointers refer to this
    // component's own event members, so a later assignment to those events is what the handler
    // sees.
    TNetworkEvents network;
    network.CSQ = &ChangedNetworkCSQ;
    network.CREG = &ChangedNetworkCREG;
    network.COPS = &ChangedNetworkCOPS;
    network.COPSList = &ChangedNetworkCOPSList;
    network.CBST = &ChangedNetworkCBST;
    network.Credit = &ChangedNetworkCredit;
    RegisterHandler(std::make_unique<VOrvModemPerif_Network>(*this, network, *network_));
    RegisterHandler(std::make_unique<VOrvModemPerif_Identity>(*this, &ChangedIdentity, *identity_));
    TOperationEvents events;
    events.CFUN = &ChangedOperationCFUN;
    events.CCLK = &ChangedOperationCCLK;
    events.CALA = &ChangedOperationCALA;
    events.Batt = &ChangedOperationBatt;
    events.CMEE = &ChangedOperationCMEE;
    RegisterHandler(std::make_unique<VOrvModemPerif_Operation>(*this, events, *operation_));
    RegisterHandler(std::make_unique<VOrvModemPerif_Calls>(*this, &ChangedCall, *calls_));
    RegisterHandler(std::make_unique<VOrvModemPerif_SMSs>(*this, &OnSendingSMS, &ChangedSMS, &ChangedSMSs, *smss_));
    RegisterHandler(std::make_unique<VOrvModemPerif_OBEX>(*this, &ChangedOBEX, *obex_));
    // The last three: phonebook, SIM files, facility locks.
    RegisterHandler(
        std::make_unique<VOrvModemPerif_Phonebook>(*this, &ChangedPhonebook, &ChangedPhonebookRecord, *phonebook_));
    RegisterHandler(std::make_unique<VOrvModemPerif_SIM>(*this, &ChangedSIM, *sim_));
    RegisterHandler(std::make_unique<VOrvModemPerif_Locks>(*this, &ChangedLocks, *locks_));

    // The dial tracker after the engine's two switchers.
    RegisterSwitcher(std::make_unique<VOrvModemModeSwitcher_ATXCONNECT>());
    RegisterSwitcher(std::make_unique<VOrvModemModeSwitcher_ATCMXS>());
    // The OBEX tracker comes last.
    RegisterSwitcher(std::make_unique<VOrvModemModeSwitcher_ATEOBEX>());

    // Each sub-node's poll callback acts only while its receive direction is active and the
    // component is Active; it then passes the time to the matching broadcast.
    pduNode_ = &CreateSubNode("DistrPDU", [this](VOrvGeneralDistributor*, std::uint32_t TheTime) {
        if (pduNode_->GetActive(kDirRecv) && GetActivity() == VOrvDECTModemActivity_Active) PollPDU(TheTime);
    });
    obexNode_ = &CreateSubNode("DistrOBEX", [this](VOrvGeneralDistributor*, std::uint32_t TheTime) {
        if (obexNode_->GetActive(kDirRecv) && GetActivity() == VOrvDECTModemActivity_Active) PollOBEX(TheTime);
    });

    // Restart comes after every handler and switcher is registered. Each handler then gets the
    // same start time, one tick count read once.
    Restart();
    const std::uint32_t now = GetTickCount();
    for (const auto& h : Handlers()) h->SetStartTime(now);
}

VOrvModem::~VOrvModem() {
    // A list the program gave keeps no listener of a component that is gone.
    SetSMSList(nullptr);
    // The list is dropped before Shutdown so its listener and storage hook are removed first. The
    // records are released only after Shutdown, since the handlers were built with references to
    // them.
    Shutdown();
    locks_.reset();
    sim_.reset();
    obex_.reset();
    phonebook_.reset();
    smss_.reset();
    calls_.reset();
    network_.reset();
    cpin_.reset();
    operation_.reset();
    identity_.reset();
}

template <class Fn>
void VOrvModem::ForEachGsmHandler(Fn&& Call) {
    // Handlers that are not VOrvModemPerif fail the cast and are skipped, so every broadcast
    // reaches only the GSM handlers, in registration order.
    const auto& handlers = Handlers();
    for (std::size_t i = 0; i < handlers.size(); ++i)
        if (auto* gsm = dynamic_cast<VOrvModemPerif*>(handlers[i].get())) Call(*gsm);
}

std::unique_ptr<VOrvDECTModemPart> VOrvModem::DoCreateClass(std::string_view ClassName) {
    // Both the engine's class names and the GSM ones create the GSM variants. Stored settings that
    // name the engine class therefore still get the ReadSMS and SimulateSuccessSendSMS fields.
    // Other names go to the engine.
    if (ClassName == "VOrvDECTModemTimeouts" || ClassName == "VOrvModemTimeouts")
        return std::make_unique<VOrvModemTimeouts>();
    if (ClassName == "VOrvDECTModemOptions" || ClassName == "VOrvModemOptions")
        return std::make_unique<VOrvModemOptions>();
    return VOrvDECTModem::DoCreateClass(ClassName);
}

VOrvDECTModemResult VOrvModem::ClassifyResult(const std::string& Line) {
    using R = VOrvDECTModemResult;
    // CONNECT is tested first and by wildcard, so "CONNECT 9600\r\n" gives Connect as well as
    // "CONNECT\r\n".
    if (MatchWildcard("CONNECT*\r\n", Line)) return R::Connect;
    // These must match exactly, CR LF included. "DELAYED" counts as Busy, and a line with extra
    // spaces matches none of them.
    static constexpr std::pair<std::string_view, R> kExact[] = {
        {"RING\r\n", R::Ring},         {"NO CARRIER\r\n", R::NoCarrier}, {"NO DIALTONE\r\n", R::NoDialtone},
        {"BUSY\r\n", R::Busy},         {"DELAYED\r\n", R::Busy},         {"NO ANSWER\r\n", R::NoAnswer},
    };
    for (const auto& [text, code] : kExact)
        if (Line == text) return code;
    // Only the CME text "SIM BUSY" is compared without regard to case: "+CME ERROR: sim busy\r\n"
    // becomes Busy, and any other CME or CMS error becomes Error. Lines shorter than 12 characters
    // fail the compare and fall through.
    if (Line.compare(0, 12, "+CME ERROR: ") == 0)
        return UpperAscii(Line) == "+CME ERROR: SIM BUSY\r\n" ? R::Busy : R::Error;
    if (Line.compare(0, 12, "+CMS ERROR: ") == 0) return R::Error;
    return VOrvDECTModem::ClassifyResult(Line);
}

bool VOrvModem::InResultPause(std::uint32_t TheTime) const {
    // After Busy, the pause lasts AfterError ticks from the time of that result; other results
    // follow the engine's rule.
    if (LastResult() == VOrvDECTModemResult::Busy)
        return !TicksElapsed(LastResultTime(), Timeouts().AfterError, TheTime);
    return VOrvDECTModem::InResultPause(TheTime);
}

void VOrvModem::UpgradeFromVersion(int Major, int Minor) {
    // A major version of 0 or less gets detectFixed added before the engine's own upgrade runs.
    if (Major <= 0) operation_->Options.Include(vsmpOpOp_detectFixed);
    VOrvDECTModem::UpgradeFromVersion(Major, Minor);
}

void VOrvModem::Assign(const VOrvDECTModem* Source) {
    VOrvDECTModem::Assign(Source);
    // The engine part is assigned before the type check, so a non-GSM source throws only after
    // that part has been copied.
    const auto* other = dynamic_cast<const VOrvModem*>(Source);
    if (!other) throw EQvError("Cannot assign non-VOrvDECTModem to VOrvDECTModem.");
    // Goes through SetSMSList rather than copying the pointer, so the listener and storage hook
    // move to the source's list.
    SetSMSList(other->smsList_);
    ChangedIdentity = other->ChangedIdentity;
    ChangedOperationCFUN = other->ChangedOperationCFUN;
    ChangedOperationCCLK = other->ChangedOperationCCLK;
    ChangedOperationCALA = other->ChangedOperationCALA;
    ChangedOperationBatt = other->ChangedOperationBatt;
    ChangedOperationCMEE = other->ChangedOperationCMEE;
    ChangedCPIN = other->ChangedCPIN;
    ChangedNetworkCSQ = other->ChangedNetworkCSQ;
    ChangedNetworkCREG = other->ChangedNetworkCREG;
    ChangedNetworkCOPS = other->ChangedNetworkCOPS;
    ChangedNetworkCOPSList = other->ChangedNetworkCOPSList;
    ChangedNetworkCBST = other->ChangedNetworkCBST;
    ChangedNetworkCredit = other->ChangedNetworkCredit;
    ChangedCall = other->ChangedCall;
    ChangedPhonebook = other->ChangedPhonebook;
    ChangedOBEX = other->ChangedOBEX;
    ChangedLocks = other->ChangedLocks;
    ChangedPhonebookRecord = other->ChangedPhonebookRecord;
    ChangedSIM = other->ChangedSIM;
    ChangedSMSs = other->ChangedSMSs;
    ChangedSMS = other->ChangedSMS;
    OnSendingSMS = other->OnSendingSMS;
}

void VOrvModem::Notification(const void* Removed) {
    // Clears smsList_ when the object going away is that list, so no pointer to it remains and its
    // listener is taken off first.
    if (Removed && Removed == smsList_) SetSMSList(nullptr);
    VOrvDECTModem::Notification(Removed);
}

void VOrvModem::SetSMSList(VOrvSMSList* List) {
    // Setting the same list again returns early, so the listener is never added twice.
    if (List == smsList_) return;
    if (smsList_) {
        smsList_->RemoveListener(&ChangedSMS);
        // The storage hook is cleared only while storageHooked_ records that this component set
        // it.
        if (storageHooked_) smsList_->OnStorageChange = nullptr;
    }
    smsList_ = List;
    storageHooked_ = false;
    if (!List) return;
    List->AddListener(&ChangedSMS);
    // The lambda keeps List, so OnStorageChange is told which list reported the storage.
    List->OnStorageChange = [this, List](const void*, const std::string& Name, VOrvItemOperation Operation) {
        OnStorageChange(List, Name, Operation);
    };
    storageHooked_ = true;
}

void VOrvModem::OnStorageChange(VOrvSMSList* List, const std::string& Name, VOrvItemOperation Operation) {
    // Acts only on additions, only while the SMS record exists, and only for names in the record's
    // ignored storages; such a storage is marked listed at once.
    if (Operation != vioAdded || !smss_ || !smss_->Storages.IsIgnored(Name)) return;
    if (VOrvSMSStorage* storage = List->FindStorage(Name)) storage->SetListed(true);
}

// ---------------------------------------------------------- the two nodes

void VOrvModem::DistrRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime) {
    // Only channel 0 of the two GSM sub-nodes is cut here; anything else is the engine's.
    if (Channel || (Sender != pduNode_ && Sender != obexNode_)) {
        VOrvDECTModem::DistrRecvDecode(Sender, Channel, TheTime);
        return;
    }
    bool bad = false;
    const std::string_view waiting = Sender->GetComBuffer(nullptr, kDirRecv)->View();
    std::size_t n = 0;
    if (Sender == obexNode_ && !waiting.empty() && static_cast<unsigned char>(waiting.front()) < 0x80) {
        // Every response code has its top bit set. A byte below is the end
        // of "CONNECT" (the tracker takes the link at its CR, and a read that
        // cut the line hands the rest of it to this node): it goes alone.
        n = 1;
        bad = true;
    } else {
        // PDU text ends at Ctrl-Z or ESC, while OBEX packets are cut by their length field.
        n = Sender == pduNode_ ? CutPduReceived(waiting, bad) : CutObexPacket(waiting, bad);
    }
    // With 0 nothing is set, so the node waits for more bytes before cutting.
    if (n == 0) return;
    // The wanted length tells the node how many bytes form the piece, and SetCutFailed marks it
    // bad, as with a stray CONNECT byte or a top-bit PDU byte.
    Sender->SetWantedLength(nullptr, kDirRecv, static_cast<std::int32_t>(n));
    Sender->SetCutFailed(nullptr, kDirRecv, bad);
}

void VOrvModem::DistrRecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& Processed) {
    if (Channel || (Sender != pduNode_ && Sender != obexNode_)) {
        VOrvDECTModem::DistrRecvPoll(Sender, Channel, TheTime, Data, Processed);
        return;
    }
    // If Processed is already set, the piece is left alone; otherwise this component claims it and
    // broadcasts it.
    if (Processed) return;
    Processed = true;
    if (Sender == pduNode_)
        PDUReceived(TheTime, Data);
    else
        OBEXReceived(TheTime, Data);
}

void VOrvModem::DistrRecvTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                                  std::string_view Data, VOrvGeneralDistributor* Lowest, bool Failed) {
    // Transfers are reported for channel 0 only; other channels return without calling the engine.
    if (Channel) return;
    if (Sender == pduNode_) {
        // PDU pieces are reported as received text, counted as taken when some node took them.
        ReportTransfer(TheTime, Data, Lowest != nullptr, votltReceivedText);
    } else if (Sender == obexNode_) {
        // Packets, and what nobody took, are OBEX data; a piece another node
        // took is text.
        const bool obex = Lowest == nullptr || Lowest == obexNode_;
        ReportTransfer(TheTime, Data, Lowest != nullptr, obex ? votltReceivedData : votltReceivedText);
    } else if (Lowest && Lowest == obexNode_) {
        ReportTransfer(TheTime, Data, true, votltReceivedData);
    } else {
        VOrvDECTModem::DistrRecvTransfer(Sender, Channel, TheTime, Data, Lowest, Failed);
    }
}

void VOrvModem::DistrSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime) {
    if (Channel || (Sender != pduNode_ && Sender != obexNode_)) {
        VOrvDECTModem::DistrSendDecode(Sender, Channel, TheTime);
        return;
    }
    // The PDU node's send side cuts only while the data mode value is 2 (kPduNode); in any other
    // mode each send piece fails at once.
    if (Sender == pduNode_ && DataMode().GetValue() != kPduNode) {
        Sender->SetCutFailed(nullptr, kDirSend, true);
        return;
    }
    bool bad = false;
    const std::string_view waiting = Sender->GetComBuffer(nullptr, kDirSend)->View();
    const std::size_t n = Sender == pduNode_ ? CutPduSent(waiting, bad) : CutObexPacket(waiting, bad);
    if (n == 0) return;
    Sender->SetWantedLength(nullptr, kDirSend, static_cast<std::int32_t>(n));
    Sender->SetCutFailed(nullptr, kDirSend, bad);
}

void VOrvModem::DistrSendPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& Processed) {
    if (Channel || (Sender != pduNode_ && Sender != obexNode_)) {
        VOrvDECTModem::DistrSendPoll(Sender, Channel, TheTime, Data, Processed);
        return;
    }
    if (Processed) return;
    Processed = true;
    if (Sender == pduNode_)
        PDUSent(TheTime, Data);
    else
        OBEXSent(TheTime, Data);
}

void VOrvModem::DistrSendTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                                  std::string_view Data, VOrvGeneralDistributor* Lowest, bool Failed) {
    if (Channel) return;
    // Sent pieces are reported as successful unless the transfer failed.
    if (Sender == pduNode_)
        ReportTransfer(TheTime, Data, !Failed, votltSentText);
    else if (Sender == obexNode_)
        ReportTransfer(TheTime, Data, !Failed, votltSentData);
    else
        VOrvDECTModem::DistrSendTransfer(Sender, Channel, TheTime, Data, Lowest, Failed);
}

// ------------------------------------------------------- GSM broadcasts

void VOrvModem::PollPDU(std::uint32_t TheTime) {
    // All six broadcasts go through ForEachGsmHandler, so they share the same order and filtering.
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.PollPDU(TheTime); });
}

void VOrvModem::PDUReceived(std::uint32_t TheTime, std::string_view Data) {
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.PDUReceived(TheTime, Data); });
}

void VOrvModem::PDUSent(std::uint32_t TheTime, std::string_view Data) {
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.PDUSent(TheTime, Data); });
}

void VOrvModem::PollOBEX(std::uint32_t TheTime) {
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.PollOBEX(TheTime); });
}

void VOrvModem::OBEXReceived(std::uint32_t TheTime, std::string_view Data) {
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.OBEXReceived(TheTime, Data); });
}

void VOrvModem::OBEXSent(std::uint32_t TheTime, std::string_view Data) {
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.OBEXSent(TheTime, Data); });
}

void VOrvModem::BroadcastModelQuirks(const std::string& Manufacturer, const std::string& Model) {
    // Controls are trimmed and letters upper-cased once here, so each handler compares exact
    // strings; for example, "model x\r\n" reaches the handlers as "MODEL X".
    const std::string manufacturer = UpperAscii(TrimControls(Manufacturer));
    const std::string model = UpperAscii(TrimControls(Model));
    ForEachGsmHandler([&](VOrvModemPerif& h) { h.ModelQuirks(manufacturer, model); });
}

// ------------------------------------------------------- the program's one

void SetUpProgramModem(VOrvModem& Modem) {
    Modem.BeginLoad();
    Modem.LanguageSection = "OrvDECTModem.Modem";
    // WantedValid and WantedValue both true ask for the modem to be present, and the data mode is
    // not bypassed.
    Modem.Present().WantedValid = true;
    Modem.Present().WantedValue = true;
    Modem.DataMode().SetBypass(false);
    Modem.DataMode().CommConfigAdditional = kProgramCommConfig;
    // The identity stays unasked; the modem is dialled as soon as it is
    // switched on and its SIM is ready.
    Modem.Identity().Enabled = false;
    // Only fixed-modem detection and CFUN work are on; the clock is kept as the modem has it, and
    // CMEE is left on automatic.
    Modem.Operation().Options = TOperationOptions{vsmpOpOp_detectFixed, vsmpOpOp_workCFUN};
    Modem.Operation().WantedCCLKofs = kKeepModemClock;
    Modem.Operation().SetWantedCMEEValue(vsmpOperation_CMEEValue_Auto);
    // The PIN handler gets an empty database.
    Modem.CommandCPIN().SetDatabase({});
    // The SMS handler lists nothing and sends nothing of its own.
    Modem.SMSs().Options = {};
    Modem.Loaded();
}

}  // namespace qv
