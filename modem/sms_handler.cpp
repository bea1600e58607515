/*
 * Drives the modem's short-message work over AT commands: the service centre (+CSCA), the message
 * format (+CMGF), new-message indications (+CNMI), storages (+CPMS), reading (+CMGL, +CMGR),
 * deleting (+CMGD) and sending or storing (+CMGS, +CMSS, +CMGW). PollActive queues commands in a
 * fixed order and returns as soon as one cannot be added, so each later step waits for the earlier
 * ones. CommandDone claims each queued command, sets step_ and remembers what was sent.
 * ReceiveLine parses the intermediate lines according to step_, and Final passes the final result
 * to FinalOk, which commits the sent values into the record, or FinalError, which marks a feature
 * as refused. Messages live in a VOrvSMSList, either the modem's or one this handler creates and
 * installs; recordWatch_ forgets recordAtPrompt_ when that record leaves the list. The record
 * batches change notifications between BeginUpdate and EndUpdate, so a batch fires OnChange once.
 */
#include "modem/sms_handler.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

#include "core/ascii.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "core/phone_chars.h"
#include "core/range_list.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/modem_texts.h"
#include "modem/network.h"
#include "modem/phonebook.h"
#include "modem/sim_pin.h"

namespace qv {

namespace {

using R = VOrvDECTModemResult;

// Reply times of the commands that wait on the phone's memory or network.
constexpr std::uint32_t kSmsQueryMs = 10000;
// Not added to the reply time but set outright, for a +CPMS= that names storages (see
// EstimateReplyTime).
constexpr std::uint32_t kSmsStorageSetMs = 50000;
// Added for +CMGW= and +CMSS=.
constexpr std::uint32_t kSmsStoreMs = 40000;
// Added for +CMGS=, which waits on the network.
constexpr std::uint32_t kSmsSendMs = 50000;
// Ctrl-Z ends a PDU typed at the prompt; PDUSent keeps the text only when this is its last
// character.
constexpr char kSmsCtrlZ = 26;
// ESC ends the prompt without sending, for a message whose PDU is missing or cannot be built.
constexpr char kSmsEsc = 27;

// The preference orders of the +CNMI values the handler chooses.
constexpr int kPreferMode[] = {2, 3, 1, 0};
// Tried from first to last by ComputeEffectiveCNMI when no value is wished or the wished one is
// not offered; e.g. a modem offering mt "0-2" gets 1, one offering only "0,3" gets 3.
constexpr int kPreferMt[] = {1, 3, 2, 0};
constexpr int kPreferBm[] = {2, 3, 1, 0};
constexpr int kPreferDs[] = {1, 2, 0};
constexpr int kPreferBfr[] = {0, 1};

// Case-insensitive, because both sides are upper-cased before the comparison.
bool SameText(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

// Whether Line (with its CR LF) begins with Prefix in any case; Rest is
// what follows it up to the line end.
bool LinePrefix(const std::string& Line, std::string_view Prefix, std::string& Rest) {
    // Rest covers only the line's text, without its CR LF.
    if (!HeadIs(Line, Prefix)) return false;
    // std::min keeps substr in range when the line text is shorter than Prefix; Rest is then empty
    // instead of an exception being thrown.
    Rest = LineText(Line).substr(std::min(Prefix.size(), LineText(Line).size()));
    return true;
}

// The names of a comma-separated list of storages ("SM","ME"), quotes
// removed.
std::vector<std::string> NameList(std::string Text) {
    // Empty items, as between two commas, are skipped, so ",\"SM\"" gives one name.
    std::vector<std::string> names;
    CutBlanks(Text);
    while (!Text.empty()) {
        // CutItemStr removes the item and its comma from Text, so each pass shortens Text and the
        // loop ends.
        std::string name = TrimControls(CutItemStr(Text, true, ","));
        if (!name.empty()) names.push_back(name);
        CutBlanks(Text);
    }
    return names;
}

// Control characters are trimmed first so a number ending in CR LF still parses; Default comes
// back when there is no number.
int WordNumber(const std::string& Word, int Default) {
    std::string w = TrimControls(Word);
    return CutInteger(w, Default);
}

// An integer after an optional "," and blanks.
int NextNumber(std::string& Text, int Default) {
    CutBlanks(Text);
    if (!Text.empty() && Text[0] == ',') Text.erase(0, 1);
    CutBlanks(Text);
    return CutInteger(Text, Default);
}

}  // namespace

// ------------------------------------------------------------ free functions

VOrvModemPerifSMSs_CNMImode CNMIModeOf(int Value, VOrvModemPerifSMSs_CNMImode Default) {
    // Only -2 to 3 are taken as modes; any other value, such as 5, gives Default.
    return Value >= -2 && Value <= 3 ? static_cast<VOrvModemPerifSMSs_CNMImode>(Value) : Default;
}

// The same range rule as CNMIModeOf, for the mt and bm parameters.
VOrvModemPerifSMSs_CNMImt CNMImtOf(int Value, VOrvModemPerifSMSs_CNMImt Default) {
    return Value >= -2 && Value <= 3 ? static_cast<VOrvModemPerifSMSs_CNMImt>(Value) : Default;
}

// Digits, '*' and '#' anywhere and '+' only as the first character: "+123" passes, "12+3" and ""
// do not.
bool IsSCANumber(const std::string& Number) {
    if (Number.empty()) return false;
    for (std::size_t i = 0; i < Number.size(); ++i) {
        const char c = Number[i];
        if (!(IsDigit(c) || c == '*' || c == '#' || (c == '+' && i == 0))) return false;
    }
    return true;
}

// -------------------------------------------------------------- the records

bool VOrvModemPerifRecord_SMSs_Storages::IsIgnored(const std::string& Name) const {
    // Ignored is split at blanks, commas, semicolons and tabs, and each word is compared with Name
    // without regard to case.
    std::string words = Ignored;
    while (!words.empty()) {
        const std::string word = CutField(words, " ,;\t", true);
        if (!word.empty() && SameText(word, Name)) return true;
    }
    return false;
}

// Index 1 to 3 selects mem1 to mem3; any other index returns a static empty string, so the
// reference returned never dangles.
const std::string& VOrvModemPerifRecord_SMSs_Storages::Current(int Index) const {
    static const std::string kNone;
    return Index >= 1 && Index <= 3 ? current_[static_cast<std::size_t>(Index - 1)] : kNone;
}

// An index outside 1 to 3 or an unchanged name changes nothing and notifies nobody.
void VOrvModemPerifRecord_SMSs_Storages::SetCurrent(int Index, const std::string& Name) {
    if (Index < 1 || Index > 3) return;
    std::string& field = current_[static_cast<std::size_t>(Index - 1)];
    if (field == Name) return;
    field = Name;
    // Goes through the owner's Changed, so a change inside a batch waits for the outermost
    // EndUpdate.
    owner_->Changed();
}

// The current values start unknown, which makes the first poll query them.
VOrvModemPerifRecord_SMSs::VOrvModemPerifRecord_SMSs() { ResetCurrent(); }

// The counter rises on every set, even of the same value, so ComputeEffectiveCNMI can tell a new
// wish from one the modem already refused.
void VOrvModemPerifRecord_SMSs::SetWantedCSCA(const std::string& Value) {
    ++wantedCSCASets_;
    SetWanted(wantedCSCA_, Value);
}

// Number and known flag change in one batch, so listeners see them together.
void VOrvModemPerifRecord_SMSs::SetCurrentSCA(const std::string& Value) {
    BeginUpdate();
    SetCurrent(currentSCA_, Value);
    SetCurrent(currentSCAKnown_, true);
    EndUpdate();
}

// -1 and -100 are both below zero, which PollActive counts as unknown for the +CNMI parameters, so
// they are read again before any +CNMI= is built.
void VOrvModemPerifRecord_SMSs::ResetCurrent() {
    BeginUpdate();
    SetCurrent(currentSCA_, std::string());
    SetCurrent(currentSCAKnown_, false);
    SetCurrent(currentFormat_, -1);
    SetCurrent(currentMode_, vsmpSMSs_CNMImode_Unknown);
    SetCurrent(currentMt_, vsmpSMSs_CNMImt_Unknown);
    SetCurrent(currentBm_, vsmpSMSs_CNMImt_Unknown);
    SetCurrent(currentDs_, -100);
    SetCurrent(currentBfr_, -100);
    EndUpdate();
}

// Inside a batch the change is only noted; EndUpdate fires it later.
void VOrvModemPerifRecord_SMSs::Changed() {
    if (updateCount_ > 0) {
        changePending_ = true;
        return;
    }
    if (OnChange) OnChange();
}

// An unmatched EndUpdate does not push the counter below zero; only the outermost EndUpdate fires,
// and only when a change was noted.
void VOrvModemPerifRecord_SMSs::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ > 0 || !changePending_) return;
    changePending_ = false;
    if (OnChange) OnChange();
}

// --------------------------------------------------------------- handler

VOrvModemPerif_SMSs::VOrvModemPerif_SMSs(VOrvModem& Modem, TUpdateSMSEvent* SendingSMS, TNotifySMSEvent* ChangedSMS,
                                         TNotifySMSsEvent* ChangedSMSs, VOrvModemPerifRecord_SMSs& Record)
    : VOrvModemPerif(Modem), record_(Record), sendingSMS_(SendingSMS), changedSMS_(ChangedSMS),
      changedSMSs_(ChangedSMSs) {
    // Fires only when the pointer is set and holds a callable; the modem is passed as the sender.
    record_.OnChange = [this] {
        if (changedSMSs_ && *changedSMSs_) (*changedSMSs_)(&this->Modem());
    };
    // A new wish recomputes the +CNMI values to send and the service centre to set.
    record_.OnWantedChange = [this] { ComputeEffectiveCNMI(); };
    // recordAtPrompt_ is cleared when its record leaves the list, so PollPDU and FinalError never
    // touch a removed record.
    recordWatch_ = [this](VOrvSMSList*, VOrvItemOperation Operation, VOrvSMSRecord* Record) {
        if (Operation == vioRemoved && Record == recordAtPrompt_) recordAtPrompt_ = nullptr;
    };
    // Fills effective_ before the first poll builds a +CNMI= command.
    ComputeEffectiveCNMI();
}

// The callbacks capture this, and the record can outlive the handler, so they are cleared before
// the handler goes.
VOrvModemPerif_SMSs::~VOrvModemPerif_SMSs() {
    record_.OnChange = nullptr;
    record_.OnWantedChange = nullptr;
    Withdraw();
}

// An own list installed on the modem is taken off the modem before it is destroyed, so the modem
// does not keep a pointer to it.
void VOrvModemPerif_SMSs::Withdraw() {
    if (watched_) watched_->RemoveListener(&recordWatch_);
    watched_ = nullptr;
    recordAtPrompt_ = nullptr;
    if (ownList_) {
        if (Modem().GetSMSList() == ownList_.get()) Modem().SetSMSList(nullptr);
        ownList_.reset();
    }
}

// After detaching, none of the three event pointers is called.
void VOrvModemPerif_SMSs::Detach() {
    VOrvModemPerif::Detach();
    sendingSMS_ = nullptr;
    changedSMS_ = nullptr;
    changedSMSs_ = nullptr;
}

// The modem's list is used when it has one; otherwise an own list is created, given the engine's
// app info and language, and installed on the modem.
VOrvSMSList& VOrvModemPerif_SMSs::GetList() {
    VOrvSMSList* list = Modem().GetSMSList();
    if (!list) {
        ownList_ = std::make_unique<VOrvSMSList>();
        ownList_->MessageBoxes = Engine().GetAppInfo();
        ownList_->Language = Engine().GetLanguage();
        Modem().SetSMSList(ownList_.get());
        list = ownList_.get();
    }
    // The listener follows the list in use; recordAtPrompt_ belonged to the old list and is
    // dropped.
    if (watched_ != list) {
        if (watched_) watched_->RemoveListener(&recordWatch_);
        recordAtPrompt_ = nullptr;
        watched_ = list;
        watched_->AddListener(&recordWatch_);
    }
    return *list;
}

// Only None and Taken end the engine's current command; steps set directly on step_ elsewhere keep
// the command open while more lines come.
void VOrvModemPerif_SMSs::SetStep(int Step) {
    step_ = Step;
    if (Step == kSmsStepNone || Step == kSmsStepTaken) Engine().EndCurrentCommand();
}

void VOrvModemPerif_SMSs::CountWork() {
    // In a dry run the command is only counted.
    AddCommand("+CMGL", false, false);
}

// On the model with m1_ set, each record this handler fills gets SCA mode 0.
void VOrvModemPerif_SMSs::ApplyQuirk(VOrvSMSRecord& Record) const {
    if (m1_) Record.SetSCAMode(0);
}

// Substring tests of the identity strings; t68_ clears the second AddCommand flag of each +CMGD,
// and m1_ needs both the model and the manufacturer to match.
void VOrvModemPerif_SMSs::ModelQuirks(const std::string& Manufacturer, const std::string& Model) {
    t68_ = Model.find("T39") != std::string::npos || Model.find("T68") != std::string::npos;
    m1_ = Model.find("M1") != std::string::npos && Manufacturer.find("SIEMENS") != std::string::npos;
}

// What was learnt from the previous modem is forgotten, so the poll asks for storages, service
// centre, format and +CNMI ranges again.
void VOrvModemPerif_SMSs::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    lastFullRead_ = lastMessage_ = TheTime;
    for (auto& l : memLists_) l.clear();
    storagesKnown_ = false;
    scaQuery_ = 0;
    // What the last modem refused is asked again of the next one.
    formatQuery_ = 0;
    formatSupport_ = {0, 0};
    for (auto& l : cnmiLists_) l.clear();
    cnmiKnown_ = false;
    t68_ = m1_ = false;
    ComputeEffectiveCNMI();
    record_.ResetCurrent();
}

// Drops the step in progress, a pending read and a due PDU, and stops waiting.
void VOrvModemPerif_SMSs::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    step_ = kSmsStepNone;
    readIndex_ = -1;
    ownPromptDue_ = false;
    SetWaiting(false);
}

// The hint comes from the language texts, with the default text when the language has none.
std::string VOrvModemPerif_SMSs::GetHint() const {
    return Engine().GetLanguageText("HintSMSs", ModemTextDefault("HintSMSs"));
}

// DryRunCount runs the poll without sending; any counted command, or a busy handler, means not
// ready. The const_cast is needed because DryRunCount and GetList are not const, and GetList may
// create a list.
bool VOrvModemPerif_SMSs::IsReadyToGo() const {
    auto* self = const_cast<VOrvModemPerif_SMSs*>(this);
    const int count = self->DryRunCount(Engine().NodeTimeNow());
    if (count != 0 || IsBusy()) return false;
    // Storages a typed command made known are listed by nobody without the
    // option: they must not keep the modem from being ready.
    return !record_.Options.Has(vsmpSMSs_work) || !self->GetList().HasPendingOperations();
}

// ------------------------------------------------------------ +CNMI values

void VOrvModemPerif_SMSs::ComputeEffectiveCNMI() {
    // For each of the five parameters: a wish of -1 leaves the modem's value (effective -1), a
    // wish the modem offers is used as it stands, and a wish of -2 or one not offered takes the
    // first preferred value in the modem's range list. E.g. wished mt 3 with offered "0-2" gives
    // 1.
    const std::array<int, 5> wanted = {record_.WantedCNMImode(), record_.WantedCNMImt(), record_.WantedCNMIbt(),
                                       record_.WantedCNMIds(), record_.WantedCNMIbfr()};
    const std::array<std::span<const int>, 5> prefer = {kPreferMode, kPreferMt, kPreferBm, kPreferDs, kPreferBfr};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string& list = cnmiLists_[i];
        int value = -1;
        if (wanted[i] == -1) {
            value = -1;
        } else if (wanted[i] != -2 && InRangeList(list, wanted[i])) {
            value = wanted[i];
        } else {
            for (const int p : prefer[i]) {
                if (InRangeList(list, p)) {
                    value = p;
                    break;
                }
            }
        }
        effective_[i] = value;
    }
    // A wish the modem refused stays dropped until it is set again.
    if (droppedSCA_ == record_.WantedCSCASets()) return;
    droppedSCA_ = -1;
    std::string number;
    std::uint8_t type = 0;
    // wantedSCA_ is replaced only when the wish parses; the text is rebuilt from number and type
    // so it compares equal with numbers formatted the same way.
    if (ParsePhoneWithType(record_.WantedCSCA(), number, type)) wantedSCA_ = FormatPhoneWithType(number, type);
}

// ----------------------------------------------------------------- the poll

bool VOrvModemPerif_SMSs::InMemList(int Index, const std::string& Name) const {
    // Index must be 1 to 3; the names are compared without regard to case.
    const auto& list = memLists_[static_cast<std::size_t>(Index - 1)];
    return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameText(n, Name); });
}

// Each step below returns when its command cannot be queued, so commands go out in this order:
// service centre, format, indications, storages, then reading, deleting and sending.
void VOrvModemPerif_SMSs::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    VOrvSMSList& list = GetList();
    // promptTraced_ is reset once per real poll, so a user prompt is traced at most once between
    // polls.
    if (!InDryRun()) promptTraced_ = false;
    // While the modem is unusable or the engine busy, a dry run still counts work, so IsReadyToGo
    // does not report ready.
    if (!Engine().Present().Usable || Engine().IsEngineBusy(TheTime, this)) {
        if (InDryRun()) CountWork();
        return;
    }
    // Nothing is sent without the work option or before the PIN handler is ready.
    if (!record_.Options.Has(vsmpSMSs_work) || !Engine().IsHandlerReady<VOrvModemPerif_CPIN>()) return;
    // Returns false when the command could not be queued; the callers then leave the poll.
    auto middle = [this](const std::string& command) { return AddCommand(command, false, false); };

    // The service centre.
    if (scaQuery_ != 2) {
        // With no wished centre the current one is only read, once, until it is known; with a wish
        // it is set whenever it differs from the current one.
        if (wantedSCA_.empty()) {
            if (!record_.CurrentSCAKnown() && !middle("+CSCA?")) return;
        } else if (wantedSCA_ != record_.CurrentSCA()) {
            std::string number;
            std::uint8_t type = 0;
            // Only dial digits go into the quotes of the command.
            if (ParsePhoneWithType(wantedSCA_, number, type) && IsSCANumber(number) && number[0] != '+') {
                // Type 0 is sent as 129; other types go out as parsed.
                if (!middle("+CSCA=\"" + number + "\"," + std::to_string(type == 0 ? 129 : type))) return;
            }
        }
    }

    // PDU mode.
    if (formatQuery_ == 0 || formatSupport_[0] == 0 || formatSupport_[1] == 0) {
        // formatSupport_ holds 0 untested, 1 offered, 2 refused per format; the test is asked
        // until both formats are answered or the test itself was refused.
        if (!middle("+CMGF=?")) return;
    }
    // PDU mode is set when format 0 is offered and not current; otherwise an unknown current
    // format is read unless reading was refused.
    if (formatSupport_[0] == 1 && record_.CurrentFormat() != 0) {
        if (!middle("+CMGF=0")) return;
    } else if (record_.CurrentFormat() == -1 && formatQuery_ != 2) {
        if (!middle("+CMGF?")) return;
    }

    // New-message indications.
    if (!cnmiKnown_ && !middle("+CNMI=?")) return;
    // The +CNMI steps run only after the test gave a mode list.
    if (!cnmiLists_[0].empty()) {
        const std::array<int, 5> current = {record_.CurrentMode(), record_.CurrentMt(), record_.CurrentBm(),
                                            record_.CurrentDs(), record_.CurrentBfr()};
        bool unknown = false;
        // A parameter is unknown when the handler would leave it (effective below 0) and the
        // modem's current value is unknown too.
        for (std::size_t i = 0; i < current.size(); ++i) unknown = unknown || (effective_[i] < 0 && current[i] < 0);
        if (unknown) {
            // The values to leave are learnt first; "+CNMI=" waits for them.
            if (!middle("+CNMI?")) return;
        } else {
            std::string text;
            bool emitted = false;
            // Built from the last parameter back: once one must change, every earlier one is
            // written too, as the parameters are positional. E.g. effective {2,1,-1,-1,-1} and
            // current {2,0,0,0,0} give "+CNMI=2,1".
            for (int i = 4; i >= 0; --i) {
                const auto k = static_cast<std::size_t>(i);
                if (emitted || (effective_[k] >= 0 && effective_[k] != current[k])) {
                    emitted = true;
                    text.insert(0, (i > 0 ? "," : "") + std::to_string(effective_[k] >= 0 ? effective_[k] : current[k]));
                }
            }
            if (emitted && !middle("+CNMI=" + text)) return;
        }
    }

    // Storages.
    if (!storagesKnown_ && !middle("+CPMS=?")) return;
    // Without the storage names from "+CPMS=?" nothing below runs.
    if (memLists_[0].empty()) return;
    const std::string cur1 = record_.Storages.Current(1);
    const std::string cur2 = record_.Storages.Current(2);
    const std::string cur3 = record_.Storages.Current(3);
    std::string mem1 = cur1;
    std::string mem2 = cur2;
    // The wished receiving storage is used only when the modem offers it for mem3.
    std::string mem3 = InMemList(3, record_.Storages.WantedReceiving) ? record_.Storages.WantedReceiving : cur3;
    {
        VOrvSMSRecord* record = nullptr;
        std::string target = mem2;
        bool write = false;
        // The next message to send picks mem2 as its target; without one the wished sending
        // storage is used.
        if (list.NextToSend(record, target, write)) {
            mem1 = record->Storage();
            mem2 = target;
        } else {
            mem2 = record_.Storages.WantedSending;
        }
    }
    // A name the modem does not offer for mem2 falls back to the current one.
    if (mem2.empty() || !InMemList(2, mem2)) mem2 = cur2;
    {
        std::string readStorage = mem1;
        int readIndex = -1;
        std::string deleteStorage = mem1;
        int deleteIndex = -1;
        // A pending read wins over a pending delete; with neither, the wished operating storage,
        // upper-cased, is used for mem1.
        const bool toRead = list.NextToRead(readStorage, readIndex, true);
        const bool toDelete = !toRead && list.NextToDelete(deleteStorage, deleteIndex);
        if (!toRead && !toDelete)
            mem1 = UpperAscii(record_.Storages.WantedOperating);
        else
            mem1 = toRead ? readStorage : deleteStorage;
    }
    if (mem1.empty() || !InMemList(1, mem1)) mem1 = cur1;
    // A switch is sent only when some name differs without regard to case, and only when all three
    // names pass IsPhonebookStorageName.
    const bool differ = !SameText(mem1, cur1) || !SameText(mem2, cur2) || !SameText(mem3, cur3);
    if (differ && IsPhonebookStorageName(mem1) && IsPhonebookStorageName(mem2) && IsPhonebookStorageName(mem3)) {
        middle("+CPMS=\"" + mem1 + "\",\"" + mem2 + "\",\"" + mem3 + "\"");
        // Nothing more this poll: the steps below act on the current storages, which change only
        // when the +CPMS= answer comes.
        return;
    }
    {
        // Used and total counts of mem1 and mem2 are read with "+CPMS?" until both are known; its
        // return value is not checked, so the poll goes on.
        const VOrvSMSStorage* s1 = cur1.empty() ? nullptr : list.FindStorage(cur1);
        const VOrvSMSStorage* s2 = cur2.empty() ? nullptr : list.FindStorage(cur2);
        const bool counted = s1 && s2 && s1->Used() >= 0 && s1->Total() >= 0 && s2->Used() >= 0 && s2->Total() >= 0;
        if (!counted) middle("+CPMS?");
    }

    // Reading.
    {
        // Only reads in the current mem1 are done: index 0 reads by listing every message, an
        // index above 0 reads that one message.
        std::string storage = cur1;
        int index = -1;
        if (!cur1.empty() && list.NextToRead(storage, index, true) && storage == cur1) {
            if (index == 0)
                AddCommand("+CMGL=4", false, true);
            else if (index > 0)
                middle("+CMGR=" + std::to_string(index));
        }
    }

    // Deleting: one message after the other, by rising index.
    if (!cur1.empty()) {
        // Indexes must rise from one call to the next; a storage change or a repeated index ends
        // the loop, so it cannot spin.
        std::string storage = cur1;
        int index = -1;
        for (;;) {
            const int previous = index;
            if (!list.NextToDelete(storage, index) || storage != cur1 || index <= previous) break;
            if (index >= 1 && !AddCommand("+CMGD=" + std::to_string(index), !t68_, false)) return;
        }
    }

    // Sending and storing.
    if (TicksElapsed(lastMessage_, record_.TimeoutAfterMessage, TheTime)) SendStep(TheTime, list);

    // Listing again.
    if (InDryRun()) return;
    // A requested relisting marks every message unlisted once, then the request is cleared.
    if (record_.ReListRequest) {
        list.MarkAllUnlisted();
        record_.ReListRequest = false;
    } else {
        // A negative period relists every |period| ms; a positive one only while indications are
        // off (mode No or SendRej, or mt No); 0 never. E.g. -60000 relists each minute.
        const int period = record_.FullRereadPeriod;
        const bool silent = record_.CurrentMode() == vsmpSMSs_CNMImodeNo ||
                            record_.CurrentMode() == vsmpSMSs_CNMImodeSendRej || record_.CurrentMt() == vsmpSMSs_CNMImtNo;
        if ((period < 0 || (period > 0 && silent)) &&
            TicksElapsed(lastFullRead_, static_cast<std::uint32_t>(std::abs(period)), TheTime))
            list.MarkAllUnlisted();
    }
}

// Sends or stores the next pending message: writes with +CMGW, messages already stored in mem2
// with +CMSS, others with +CMGS; +CMGW and +CMGS leave their PDU for PollPDU at the prompt.
void VOrvModemPerif_SMSs::SendStep(std::uint32_t TheTime, VOrvSMSList& List) {
    const std::string cur2 = record_.Storages.Current(2);
    VOrvSMSRecord* record = nullptr;
    std::string target = cur2;
    bool write = false;
    // target starts as mem2 and comes back as the storage to write to or the number to send to;
    // write tells which.
    if (!List.NextToSend(record, target, write)) return;
    if (InDryRun()) {
        CountWork();
        return;
    }
    // Used to mark the matching pending operation when the PDU cannot be built.
    const std::uint8_t kind = write ? kSmsWantWrite : kSmsWantSend;
    // A PDU that cannot be built is no message to send.
    auto prepare = [&] {
        try {
            record->preparePDUpart(0);
            return true;
        } catch (const EQvError& e) {
            Engine().FireError(VOrvDECTModemError::Trace, std::string("SMSs: ") + e.what());
            record->SetPhoneOverride("");
            record->UpdatePending(target, kind, false, kSmsWantFailed);
            record->SetState(smsStateSendFailed);
            return false;
        }
    };
    if (write) {
        // A write to another storage waits until that is the sending one.
        if (!target.empty() && target != cur2) return;
        if (!prepare()) return;
        if (AddCommand("+CMGW=" + std::to_string(record->GetPDULength()), true, true)) {
            // ownPromptDue_ tells PollPDU to type this record's PDU at the prompt.
            recordAtPrompt_ = record;
            ownPromptDue_ = true;
            record->SetState(smsStateStoring);
        }
        return;
    }
    // Sending needs the network handler ready; writing above does not.
    if (!Engine().IsHandlerReady<VOrvModemPerif_Network>()) return;
    // A message already stored in mem2 under the same number is sent from there with +CMSS, so no
    // PDU is typed.
    if (record->Storage() == cur2 && record->GetEffectivePhone() == target && record->Index() > 0) {
        if (!prepare()) return;
        if (AddCommand("+CMSS=" + std::to_string(record->Index()), true, true)) {
            recordAtPrompt_ = record;
            record->SetState(smsStateSending);
        }
        return;
    }
    // A new +CMGS goes out only while the engine's LineEmpty holds.
    if (!Engine().LineEmpty()) return;
    if (!target.empty()) record->SetPhone(target);
    // The listener may change the message, its number or remove it, so the record is checked again
    // before use.
    if (sendingSMS_ && *sendingSMS_) (*sendingSMS_)(&Modem(), record, target);
    if (!List.KeyOf(record).size()) return;  // a listener removed it
    // The override carries the target into the PDU; it is cleared again when the command cannot be
    // queued.
    record->SetPhoneOverride(target);
    if (!prepare()) return;
    if (AddCommand("+CMGS=" + std::to_string(record->GetPDULength()), true, true)) {
        recordAtPrompt_ = record;
        ownPromptDue_ = true;
        record->SetState(smsStateSending);
    } else {
        record->SetPhoneOverride("");
    }
    (void)TheTime;
}

// ------------------------------------------------------------- the prompt

void VOrvModemPerif_SMSs::PollPDU(std::uint32_t TheTime) {
    // Types the PDU built for the queued +CMGS or +CMGW followed by Ctrl-Z, or ESC when none can
    // be had; a prompt not due to the handler is only traced.
    if (ownPromptDue_) {
        ownPromptDue_ = false;
        std::string pdu;
        if (recordAtPrompt_) {
            try {
                // GetPDUText can throw EQvError; that is handled like a missing PDU, so ESC is
                // sent.
                pdu = recordAtPrompt_->GetPDUText();
            } catch (const EQvError&) {
                pdu.clear();
            }
        }
        recordAtPrompt_ = nullptr;
        // A message that has gone (or changed since it was built) is not
        // sent: ESC ends the prompt.
        SendRaw(TheTime, pdu.empty() ? std::string(1, kSmsEsc) : pdu + kSmsCtrlZ);
        return;
    }
    // A prompt the user asked for: the user sends the PDU.
    if (promptTraced_) return;
    promptTraced_ = true;
    Engine().FireError(VOrvDECTModemError::Trace, "SMSs.poll_RegulPDU");
}

// pduSent_ lets the answers and errors of +CMGS and +CMGW find the message by its PDU; text not
// ending in Ctrl-Z, as after ESC, clears it.
void VOrvModemPerif_SMSs::PDUSent(std::uint32_t, std::string_view Data) {
    if (!Data.empty() && Data.back() == kSmsCtrlZ)
        pduSent_ = std::string(Data.substr(0, Data.size() - 1));
    else
        pduSent_.clear();
}

// ---------------------------------------------------------------- claiming

void VOrvModemPerif_SMSs::CommandDone(std::uint32_t, std::string& Commands) {
    using F = TCommandForm;
    // Each claimed command sets step_, which ReceiveLine and Final read; a command this handler
    // does not know is left unclaimed.
    std::string params;
    if (const F f = ClaimCommand(Commands, "+CSCA", &params); f != F::None) {
        if (f == F::Read) {
            SetStep(kSmsStepCSCARead);
        } else if (f == F::Test) {
            SetStep(kSmsStepCSCATest);
        } else if (f == F::Set) {
            // The number is kept as FinalOk stores it and as FinalError compares it with
            // wantedSCA_; a type outside 0 to 255 becomes 0.
            bool cut = true;
            std::string rest = params;
            const std::string number = CutItemStr(rest, cut, ",;");
            const int type = WordNumber(rest, 0);
            scaSent_ = FormatPhoneWithType(number, static_cast<std::uint8_t>(type >= 0 && type <= 255 ? type : 0));
            SetStep(kSmsStepCSCASet);
        }
        return;
    }
    if (const F f = ClaimCommand(Commands, "+CMGF", &params); f != F::None) {
        if (f == F::Read) SetStep(kSmsStepCMGFRead);
        if (f == F::Test) SetStep(kSmsStepCMGFTest);
        if (f == F::Set) {
            // -1 when the parameter is no number; FinalError then marks neither format refused.
            formatSent_ = WordNumber(params, -1);
            SetStep(kSmsStepCMGFSet);
        }
        return;
    }
    if (const F f = ClaimCommand(Commands, "+CNMI", &params); f != F::None) {
        if (f == F::Read) SetStep(kSmsStepCNMIRead);
        if (f == F::Test) SetStep(kSmsStepCNMITest);
        if (f == F::Set) {
            const std::array<int, 5> current = {record_.CurrentMode(), record_.CurrentMt(), record_.CurrentBm(),
                                                record_.CurrentDs(), record_.CurrentBfr()};
            std::string rest = params;
            // Missing parameters stay -1, which FinalOk skips. Mode, mt and bm outside -2 to 3
            // keep the current value; e.g. "2,9" gives {2, current mt, -1, -1, -1}.
            cnmiSent_.fill(-1);
            for (std::size_t i = 0; i < cnmiSent_.size(); ++i) {
                if (i > 0) {
                    CutBlanks(rest);
                    // The parameters are positional: parsing stops at the first one without a
                    // leading comma.
                    if (rest.empty() || rest[0] != ',') break;
                    rest.erase(0, 1);
                }
                CutBlanks(rest);
                const int value = CutInteger(rest, -1);
                if (i < 3)
                    cnmiSent_[i] = value == -1 ? -1 : (value >= -2 && value <= 3 ? value : current[i]);
                else
                    cnmiSent_[i] = value;
            }
            SetStep(kSmsStepCNMISet);
        }
        return;
    }
    if (const F f = ClaimCommand(Commands, "+CPMS", &params); f != F::None) {
        if (f == F::Read) SetStep(kSmsStepCPMSRead1);
        if (f == F::Test) SetStep(kSmsStepCPMSTest);
        if (f == F::Set) {
            // Up to three names, cut at commas, semicolons and line ends; FinalOk-side code
            // upper-cases them when the answer line comes.
            storagesSent_ = {};
            std::string rest = params;
            for (std::size_t i = 0; i < storagesSent_.size() && !rest.empty(); ++i) {
                CutSpaces(rest, " \t");
                bool cut = true;
                storagesSent_[i] = TrimControls(CutItemStr(rest, cut, ",;\r\n"));
            }
            SetStep(kSmsStepCPMSSet);
        }
        return;
    }
    if (const F f = ClaimCommand(Commands, "+CMGL", &params); f != F::None) {
        if (f == F::Set) {
            const std::string status = TrimControls(params);
            // Status 4 or ALL, with or without quotes, is a full listing, which FinalOk marks as
            // listed; any other status is a partial one.
            SetStep(status == "4" || SameText(status, "\"ALL\"") || SameText(status, "ALL") ? kSmsStepCMGLAll
                                                                                               : kSmsStepCMGLOther);
        }
        return;
    }
    // The parameter of +CMGS and +CMGW is a PDU length; that of the others is a message index.
    struct Indexed {
        std::string_view name;
        int step;
    };
    static constexpr Indexed kIndexed[] = {
        {"+CMGR", kSmsStepCMGR}, {"+CMGD", kSmsStepCMGD}, {"+CMSS", kSmsStepCMSS},
        {"+CMGS", kSmsStepCMGS}, {"+CMGW", kSmsStepCMGW},
    };
    for (const Indexed& c : kIndexed) {
        const F f = ClaimCommand(Commands, c.name, &params);
        if (f == F::None) continue;
        if (f == F::Set) {
            const int number = WordNumber(params, -1);
            if (c.step == kSmsStepCMGS || c.step == kSmsStepCMGW) {
                length_ = number;
                // The PDU of this command is still to come.
                pduSent_.clear();
            } else {
                index_ = number;
            }
            // readIndex_ lets Final give up an unread message this read did not return.
            if (c.step == kSmsStepCMGR) readIndex_ = number;
            SetStep(c.step);
        }
        return;
    }
}

// Adds the reply time of the first command and cuts it from Commands; a command without an
// estimate, and "+CSCA=?", return without cutting.
void VOrvModemPerif_SMSs::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    struct Estimate {
        std::string_view head;
        std::uint32_t ms;
    };
    static constexpr Estimate kEstimates[] = {
        {"+CMGL=", kSmsQueryMs}, {"+CMGR=", kSmsQueryMs}, {"+CMGD=", kSmsQueryMs},
        {"+CMGW=", kSmsStoreMs}, {"+CMGS=", kSmsSendMs},  {"+CMSS=", kSmsStoreMs},
    };
    if (HeadIs(Commands, "+CNMI")) {
        Ms += kSmsQueryMs;
    } else if (HeadIs(Commands, "+CSCA")) {
        if (HeadIs(Commands, "+CSCA=?")) return;
        Ms += kSmsQueryMs;
    } else if (HeadIs(Commands, "+CPMS")) {
        std::string copy = Commands;
        CutFirstCommand(copy);
        // The length of the first command alone, as CutFirstCommand cut it from the copy.
        const std::size_t length = Commands.size() - copy.size();
        // Names follow "+CPMS=" when more than two characters come after it and the first is not
        // '?'; e.g. "+CPMS=\"SM\"" (4 after) does, "+CPMS=?" does not.
        const bool names = HeadIs(Commands, "+CPMS=") && length - 6 > 2 && Commands[6] != '?';
        if (names)
            Ms = kSmsStorageSetMs;
        else
            Ms += kSmsQueryMs;
    } else {
        const auto it = std::find_if(std::begin(kEstimates), std::end(kEstimates),
                                     [&](const Estimate& e) { return HeadIs(Commands, e.head); });
        if (it == std::end(kEstimates)) return;
        Ms += it->ms;
    }
    CutFirstCommand(Commands);
}

// ------------------------------------------------------------- the answers

void VOrvModemPerif_SMSs::FreeOtherBroadcast(VOrvSMSRecord& Record) {
    VOrvSMSList& list = GetList();
    // Walks from the end, so a deletion does not shift the records still to visit.
    for (int i = list.RecordCount() - 1; i >= 0; --i) {
        VOrvSMSRecord* other = list.GetRecord(i);
        if (!other || other == &Record || other->GetKind() != smsKindBroadcast) continue;
        if (other->BroadcastMessageId() == Record.BroadcastMessageId() && other->PageNumber() == Record.PageNumber())
            list.DeleteRecord(other);
    }
}

// Lines arrive one by one; step_ tells which answer is expected, and a line that belongs to no
// expected answer sets Advance and is left unhandled.
void VOrvModemPerif_SMSs::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) {
    const R result = Engine().CurrentResult();
    // A final result ends the step only while one is in progress.
    if (result != R::Intermediate) {
        if (step_ != kSmsStepNone) Final(TheTime, Line, Handled);
        return;
    }
    VOrvSMSList& list = GetList();

    // The PDU lines; a blank line before one is no PDU.
    const bool pduAwaited = step_ == kSmsStepCMTPdu || step_ == kSmsStepPdu || step_ == kSmsStepPduAll;
    // Blank lines are skipped while a PDU line is expected, so the step stays open for the PDU.
    if (pduAwaited && TrimControls(LineText(Line)).empty()) return;
    if (step_ == kSmsStepCMTPdu) {
        Handled = true;
        NoteTime(TheTime);
        // A message delivered on the line goes to the record with storage "PC" and index 0.
        VOrvSMSRecord* record = list.GetOrCreateRecord("PC", 0);
        list.BeginUpdate();
        ApplyQuirk(*record);
        record->SetState(smsStateReceived);
        record->SetLayout(nextLayout_);
        record->SetPDUText(TrimControls(LineText(Line)));
        if (record->GetKind() == smsKindBroadcast) FreeOtherBroadcast(*record);
        list.EndUpdate();
        SetStep(kSmsStepNone);
        return;
    }
    // The PDU after a +CMGL or +CMGR header goes to the record at index_ in mem1; stat_ 0 to 3
    // selects its state, other values leave the state alone.
    if (step_ == kSmsStepPdu || step_ == kSmsStepPduAll) {
        Handled = true;
        NoteTime(TheTime);
        const std::string pdu = TrimControls(LineText(Line));
        const std::string storage = record_.Storages.Current(1);
        if (!pdu.empty()) {
            list.BeginUpdate();
            VOrvSMSRecord* record = list.GetOrCreateRecord(storage, index_);
            ApplyQuirk(*record);
            static constexpr std::uint8_t kStates[] = {smsStateReceived, smsStateRead, smsStateUnsent, smsStateSent};
            if (stat_ >= 0 && stat_ <= 3) record->SetState(kStates[stat_]);
            record->SetPDUText(pdu);
            list.EndUpdate();
        }
        // Back to the listing step so the next header can follow; the step is not ended here.
        step_ = step_ == kSmsStepPdu ? kSmsStepCMGLOther : kSmsStepCMGLAll;
        return;
    }

    std::string rest;
    if (LinePrefix(Line, "+CSCA: ", rest)) {
        // scaQuery_ 1 means the modem answered; FinalError sets 2 when reading is refused.
        scaQuery_ = 1;
        NoteTime(TheTime);
        if (step_ == kSmsStepCSCARead) {
            Handled = true;
            CutBlanks(rest);
            const std::string number = CutWord(rest);
            CutBlanks(rest);
            const int type = CutInteger(rest, 0);
            // A type outside 0 to 255 is stored as 0.
            record_.SetCurrentSCA(FormatPhoneWithType(number, static_cast<std::uint8_t>(type >= 0 && type <= 255 ? type : 0)));
            SetStep(kSmsStepTaken);
        } else if (step_ == kSmsStepCSCATest) {
            Handled = true;
            SetStep(kSmsStepTaken);
        } else {
            Advance = true;
        }
        return;
    }
    if (LinePrefix(Line, "+CMGF: ", rest)) {
        formatQuery_ = 1;
        NoteTime(TheTime);
        if (step_ == kSmsStepCMGFRead) {
            Handled = true;
            CutBlanks(rest);
            const int format = CutInteger(rest, -1);
            // Any negative value is stored as -1, the unknown format.
            record_.SetCurrentFormat(format < 0 ? -1 : format);
            SetStep(kSmsStepTaken);
        } else if (step_ == kSmsStepCMGFTest) {
            Handled = true;
            TestAnswer(rest);
            SetStep(kSmsStepTaken);
        } else {
            Advance = true;
        }
        return;
    }
    if (LinePrefix(Line, "+CNMI: ", rest)) {
        NoteTime(TheTime);
        if (step_ == kSmsStepCNMIRead) {
            Handled = true;
            ReadCNMI(rest);
            SetStep(kSmsStepTaken);
        } else if (step_ == kSmsStepCNMITest) {
            Handled = true;
            CutBlanks(rest);
            // Each comma-separated item becomes one of the five range lists, wrapped in
            // parentheses for ParseRangeList; a missing item gives an empty list.
            for (auto& l : cnmiLists_) {
                bool cut = true;
                const std::string item = TrimControls(CutItemStr(rest, cut, ","));
                bool error = false;
                l = ParseRangeList("(" + item + ")", error);
                CutBlanks(rest);
            }
            // The effective values depend on these lists, so they are computed again.
            ComputeEffectiveCNMI();
            cnmiKnown_ = true;
            SetStep(kSmsStepTaken);
        } else {
            Advance = true;
        }
        return;
    }
    // An indication names storage and index; a placeholder record is made for the poll to read
    // later, and a broadcast one gets SCA mode 0.
    for (const std::string_view prefix : {std::string_view("+CMTI:"), std::string_view("+CBMI: "),
                                          std::string_view("+CDSI: ")}) {
        if (!LinePrefix(Line, prefix, rest)) continue;
        Handled = true;
        CutBlanks(rest);
        NoteTime(TheTime);
        const std::string storage = CutWord(rest);
        CutBlanks(rest);
        const int index = CutInteger(rest, 0);
        VOrvSMSRecord* record = list.GetOrCreateUnknown(storage, index);
        if (prefix == "+CBMI: ") record->SetSCAMode(0);
        return;
    }
    for (const std::string_view prefix : {std::string_view("+CMT: "), std::string_view("+CBM: "),
                                          std::string_view("+CDS: ")}) {
        if (!LinePrefix(Line, prefix, rest)) continue;
        Handled = true;
        CutBlanks(rest);
        NoteTime(TheTime);
        const std::string word = CutWord(rest);
        // A header: a short word or more text after it carries the length, and the PDU follows on
        // the next line; e.g. "+CMT: 24" waits for a 24-octet PDU.
        if (!TrimControls(rest).empty() || word.size() < 5) {
            index_ = 0;
            stat_ = 1;
            std::string number = TrimControls(rest).empty() ? word : rest;
            CutBlanks(number);
            length_ = CutInteger(number, 0);
            nextLayout_ = 0;
            SetStep(kSmsStepCMTPdu);
        } else {
            // A single word of five or more characters is itself the PDU and is stored at once
            // with layout 1.
            list.BeginUpdate();
            VOrvSMSRecord* record = list.GetOrCreateRecord("PC", 0);
            ApplyQuirk(*record);
            record->SetState(smsStateRead);
            record->SetLayout(1);
            record->SetKind(smsKindDeliver);
            record->SetPDUText(word);
            if (prefix == "+CBM: ") FreeOtherBroadcast(*record);
            list.EndUpdate();
            SetStep(kSmsStepNone);
        }
        return;
    }
    if (LinePrefix(Line, "+CPMS: ", rest)) {
        NoteTime(TheTime);
        if (step_ == kSmsStepCPMSTest) {
            Handled = true;
            StorageAnswer(rest);
            SetStep(kSmsStepTaken);
        } else if (step_ == kSmsStepCPMSSet) {
            Handled = true;
            SetStep(kSmsStepTaken);
            // The answer to a set commits the names sent, upper-cased; empty names leave their
            // storage unchanged.
            for (int i = 1; i <= 3; ++i) {
                const std::string name = UpperAscii(storagesSent_[static_cast<std::size_t>(i - 1)]);
                if (name.empty()) continue;
                record_.Storages.SetCurrent(i, name);
                list.GetOrAddStorage(name);
            }
        } else if (step_ >= kSmsStepCPMSRead1 && step_ <= kSmsStepCPMSRead3) {
            Handled = true;
            record_.BeginUpdate();
            CutBlanks(rest);
            // Up to three "name,used,total" triples, each moving step_ from Read1 to Read3 and
            // then ReadDone. E.g. "\"SM\",3,20,\"SM\",3,20" sets mem1 and mem2 to SM with 3 of 20
            // and, at the end of the text, copies mem1 into mem3.
            while (step_ >= kSmsStepCPMSRead1 && step_ <= kSmsStepCPMSRead3) {
                const int mem = step_ - kSmsStepCPMSRead1 + 1;
                CutBlanks(rest);
                if (rest.empty()) {
                    if (mem == 3) record_.Storages.SetCurrent(3, record_.Storages.Current(1));
                    break;
                }
                std::string probe = rest;
                constexpr int kNoNumber = std::numeric_limits<int>::min();
                // An answer starting with a number carries no names, and nothing is read from it.
                if (mem == 1 && CutInteger(probe, kNoNumber) != kNoNumber) break;
                bool cut = true;
                const std::string name = TrimControls(CutItemStr(rest, cut, ","));
                const int used = NextNumber(rest, -1);
                const int total = NextNumber(rest, -1);
                CutBlanks(rest);
                if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
                record_.Storages.SetCurrent(mem, name);
                if (!name.empty()) {
                    VOrvSMSStorage* storage = list.GetOrAddStorage(name);
                    const bool usedChanged = storage->SetUsed(used);
                    const bool totalChanged = storage->SetTotal(total);
                    // Counts are in the storage list, not the record, so the record is told of the
                    // change here.
                    if (usedChanged || totalChanged) record_.Changed();
                }
                step_ = mem == 3 ? kSmsStepCPMSReadDone : step_ + 1;
            }
            record_.EndUpdate();
        } else if (step_ == kSmsStepCPMSReadDone) {
            Handled = true;
        } else {
            Advance = true;
        }
        return;
    }
    if (LinePrefix(Line, "+CMGL: ", rest)) {
        if (step_ != kSmsStepCMGLAll && step_ != kSmsStepCMGLOther) {
            Advance = true;
            return;
        }
        // Each message listed lengthens the reply time by ReadSMS, or by 350 ms when the timeouts
        // are not the modem's kind.
        auto& timeouts = Engine().Timeouts();
        const auto* gsm = dynamic_cast<const VOrvModemTimeouts*>(&timeouts);
        timeouts.SetReplyExtra(timeouts.GetReplyExtra() + (gsm ? gsm->ReadSMS : 350));
        Handled = true;
        NoteTime(TheTime);
        CutBlanks(rest);
        // Index first, status second, and the last word is the PDU length.
        index_ = WordNumber(CutWord(rest), 0);
        stat_ = WordNumber(CutWord(rest), -1);
        std::string last;
        while (!rest.empty()) last = CutWord(rest);
        length_ = WordNumber(last, 0);
        step_ = step_ == kSmsStepCMGLAll ? kSmsStepPduAll : kSmsStepPdu;
        return;
    }
    if (LinePrefix(Line, "+CMGR: ", rest)) {
        if (step_ != kSmsStepCMGR) {
            Advance = true;
            return;
        }
        Handled = true;
        NoteTime(TheTime);
        CutBlanks(rest);
        stat_ = CutInteger(rest, -1);
        std::string last = "-1";
        while (!rest.empty()) last = CutWord(rest);
        // A length that is no number becomes 0.
        length_ = std::max(0, WordNumber(last, -1));
        // Status 0 with length 0 is an empty slot: the record there is deleted instead of waiting
        // for a PDU.
        if (length_ != 0 || stat_ != 0) {
            step_ = kSmsStepPdu;
        } else {
            list.DeleteRecords(record_.Storages.Current(1), index_);
            SetStep(kSmsStepTaken);
        }
        return;
    }
    if (LinePrefix(Line, "+CMGS: ", rest)) {
        if (step_ != kSmsStepCMGS) {
            Advance = true;
            return;
        }
        Handled = true;
        CutBlanks(rest);
        const int reference = CutInteger(rest, -1);
        list.BeginUpdate();
        NoteTime(TheTime);
        // The sent message is found by the PDU typed at the prompt.
        VOrvSMSRecord* record = list.FindByPDU(pduSent_, record_.Storages.Current(2), false, true);
        if (!record) {
            // A message the user typed: its PDU tells what it was.
            record = list.GetOrCreateRecord(record_.Storages.Current(2), index_);
            ApplyQuirk(*record);
            record->SetState(smsStateSent);
            record->SetPDUText(pduSent_);
        }
        MessageSent(TheTime, record, reference);
        list.EndUpdate();
        SetStep(kSmsStepTaken);
        return;
    }
    if (LinePrefix(Line, "+CMSS: ", rest)) {
        if (step_ != kSmsStepCMSS) {
            Advance = true;
            return;
        }
        Handled = true;
        NoteTime(TheTime);
        CutBlanks(rest);
        const int reference = CutInteger(rest, -1);
        list.BeginUpdate();
        // +CMSS sends the message stored at index_ in mem2, so that record is the one sent.
        VOrvSMSRecord* record = list.GetOrCreateRecord(record_.Storages.Current(2), index_);
        ApplyQuirk(*record);
        MessageSent(TheTime, record, reference);
        list.EndUpdate();
        SetStep(kSmsStepTaken);
        return;
    }
    if (LinePrefix(Line, "+CMGW: ", rest)) {
        if (step_ != kSmsStepCMGW) {
            Advance = true;
            return;
        }
        Handled = true;
        NoteTime(TheTime);
        CutBlanks(rest);
        const std::string cur2 = record_.Storages.Current(2);
        list.BeginUpdate();
        // The index the modem stored the message at.
        index_ = CutInteger(rest, -1);
        if (VOrvSMSRecord* written = list.FindByPDU(pduSent_, cur2, true, true)) {
            if (!written->PhoneOverride().empty()) DebugAlert("jak funguje CMGW s UserPhoneFixedOverride?");
            // The pending write to mem2 is done; a PC record marked to be deleted after sending is
            // dropped, its copy now being stored.
            written->UpdatePending(cur2, kSmsWantWrite, false, 0);
            if (written->State() == smsStateStoring) written->SetState(smsStateUnsent);
            if (written->DeleteAfterSend && written->Storage() == "PC") list.DeleteRecord(written);
        }
        // The stored copy is kept as an unsent submit record at the new index.
        VOrvSMSRecord* stored = list.GetOrCreateRecord(cur2, index_);
        ApplyQuirk(*stored);
        stored->SetState(smsStateUnsent);
        stored->SetKind(smsKindSubmit);
        stored->SetPDUText(pduSent_);
        stored->SetPhoneOverride("");
        list.EndUpdate();
        // Stamps the message time, which TimeoutAfterMessage measures before the next send.
        lastMessage_ = TheTime;
        SetStep(kSmsStepTaken);
        return;
    }
    // These commands have no answer line: a line that nobody took belongs
    // to a command after them.
    if (!Handled && (step_ == kSmsStepCSCASet || step_ == kSmsStepCMGFSet || step_ == kSmsStepCNMISet ||
                     step_ == kSmsStepCMGD))
        Advance = true;
}

// A reference outside 0 to 255 is not stored.
void VOrvModemPerif_SMSs::MessageSent(std::uint32_t TheTime, VOrvSMSRecord* Record, int Reference) {
    VOrvSMSList& list = GetList();
    Record->SetState(smsStateSent);
    if (Reference >= 0 && Reference <= 255) Record->SetMR(static_cast<std::uint8_t>(Reference));
    const std::string phone = Record->GetEffectivePhone();
    // A message to delete after sending loses its pending send; a PC record with nothing left
    // pending is deleted at once.
    if (Record->DeleteAfterSend) {
        Record->UpdatePending(phone, kSmsWantSend, false, 0);
        if (Record->Storage() == "PC" && Record->PendingCount() == 0) {
            list.DeleteRecord(Record);
            lastMessage_ = TheTime;
            return;
        }
    } else {
        // Otherwise the pending send is kept and marked sent.
        Record->UpdatePending(phone, kSmsWantSend, false, kSmsWantSent);
    }
    Record->SetPhoneOverride("");
    lastMessage_ = TheTime;
}

// Both formats start as refused and each offered one is set to 1; e.g. "(1)" gives {2,1}, so
// +CMGF=0 is never sent and the test is not asked again.
void VOrvModemPerif_SMSs::TestAnswer(std::string Value) {
    formatSupport_ = {2, 2};
    bool error = false;
    CutBlanks(Value);
    // "(0,1)" and "(0-1)" both offer the two formats.
    const std::string list = ParseRangeList(TrimControls(Value), error);
    for (int f = 0; f <= 1; ++f)
        if (InRangeList(list, f)) formatSupport_[static_cast<std::size_t>(f)] = 1;
}

// Values that are no number keep the current ones; mode, mt and bm outside -2 to 3 do too. The
// later four are read only when a comma follows the mode.
void VOrvModemPerif_SMSs::ReadCNMI(std::string Value) {
    record_.BeginUpdate();
    CutBlanks(Value);
    record_.SetCurrentMode(CNMIModeOf(CutInteger(Value, record_.CurrentMode()), record_.CurrentMode()));
    if (!Value.empty() && Value[0] == ',') {
        record_.SetCurrentMt(CNMImtOf(NextNumber(Value, record_.CurrentMt()), record_.CurrentMt()));
        record_.SetCurrentBm(CNMImtOf(NextNumber(Value, record_.CurrentBm()), record_.CurrentBm()));
        record_.SetCurrentDs(NextNumber(Value, record_.CurrentDs()));
        record_.SetCurrentBfr(NextNumber(Value, record_.CurrentBfr()));
    }
    record_.EndUpdate();
}

void VOrvModemPerif_SMSs::StorageAnswer(std::string Value) {
    Value = TrimControls(Value);
    // One outer parenthesis pair is dropped from a doubled list; e.g. "((a),(b),(c))" becomes
    // "(a),(b),(c)".
    if (Value.size() > 3 && Value.compare(0, 2, "((") == 0 && Value.compare(Value.size() - 2, 2, "))") == 0)
        Value = Value.substr(1, Value.size() - 2);
    VOrvSMSList& list = GetList();
    // Each word gives the names offered for mem1, mem2 and mem3, and each name gets a storage in
    // the list.
    for (auto& names : memLists_) {
        CutBlanks(Value);
        names = NameList(CutWord(Value));
        for (const std::string& name : names) list.GetOrAddStorage(name);
    }
    storagesKnown_ = true;
}

// On the last attempt the pending operation is marked failed: for a write the first write to mem2
// or to no storage, for a send the one to the effective number. With more attempts left only the
// count drops.
void VOrvModemPerif_SMSs::SendFailed(VOrvSMSRecord& Record, bool Write) {
    const std::string cur2 = record_.Storages.Current(2);
    if (Record.AttemptsLeft == 1) {
        if (Write) {
            for (int i = 0; i < Record.PendingCount(); ++i) {
                const VOrvSMSRecord_WantSendWrite* p = Record.GetPending(i);
                if (p->Kind == kSmsWantWrite && (p->Target == cur2 || p->Target.empty())) {
                    Record.SetPendingKind(i, kSmsWantFailed, false);
                    break;
                }
            }
        } else {
            Record.UpdatePending(Record.GetEffectivePhone(), kSmsWantSend, false, kSmsWantFailed);
        }
        Record.SetState(smsStateSendFailed);
    } else if (Record.AttemptsLeft > 1) {
        --Record.AttemptsLeft;
    }
    Record.SetPhoneOverride("");
}

void VOrvModemPerif_SMSs::Final(std::uint32_t TheTime, const std::string& Line, bool& Handled) {
    const TFinalKind kind = FinalKind(Line);
    // A busy answer leaves the read pending; any other final result gives up the message the read
    // asked for.
    if (kind != TFinalKind::Busy && readIndex_ != -1) {
        // A read that gave no message ends the indication that asked for it:
        // read again at every poll, it would hold back every other command.
        if (readIndex_ >= 1) GetList().GiveUpUnread(record_.Storages.Current(1), readIndex_);
        readIndex_ = -1;
    }
    switch (kind) {
    case TFinalKind::Ok:
        FinalOk(TheTime);
        break;
    case TFinalKind::Error:
        FinalError(TheTime, Handled);
        break;
    case TFinalKind::Busy:
        break;
    default:
        // A final result of another kind ends the command, and a PDU still due is not typed.
        if (step_ == kSmsStepCMGS || step_ == kSmsStepCMGW) ownPromptDue_ = false;
        SetStep(kSmsStepNone);
        break;
    }
}

// Commits into the record what the successful command set, then ends the step.
void VOrvModemPerif_SMSs::FinalOk(std::uint32_t TheTime) {
    VOrvSMSList& list = GetList();
    switch (step_) {
    case kSmsStepCSCASet:
        record_.SetCurrentSCA(scaSent_);
        list.SelectSCA(scaSent_, true);
        break;
    case kSmsStepCMGFSet:
        record_.SetCurrentFormat(formatSent_);
        break;
    case kSmsStepCNMISet:
        record_.BeginUpdate();
        // Values the command did not carry, marked -1, keep the current ones.
        if (cnmiSent_[0] != -1) record_.SetCurrentMode(CNMIModeOf(cnmiSent_[0], record_.CurrentMode()));
        if (cnmiSent_[1] != -1) record_.SetCurrentMt(CNMImtOf(cnmiSent_[1], record_.CurrentMt()));
        if (cnmiSent_[2] != -1) record_.SetCurrentBm(CNMImtOf(cnmiSent_[2], record_.CurrentBm()));
        if (cnmiSent_[3] != -1) record_.SetCurrentDs(cnmiSent_[3]);
        if (cnmiSent_[4] != -1) record_.SetCurrentBfr(cnmiSent_[4]);
        record_.EndUpdate();
        break;
    case kSmsStepCPMSRead3:
        // An answer with two triples ended at Read3; mem3 is then the same as mem1.
        record_.Storages.SetCurrent(3, record_.Storages.Current(1));
        break;
    case kSmsStepCMGLAll:
        // A full listing marks mem1 listed, gives up the index-0 indications it did not find and
        // restarts the relisting period.
        if (VOrvSMSStorage* storage = list.FindStorage(record_.Storages.Current(1))) storage->SetListed(true);
        // An indication without an index is read by listing: one the
        // listing did not find is given up.
        list.GiveUpUnread(record_.Storages.Current(1), 0);
        index_ = stat_ = -1;
        lastFullRead_ = TheTime;
        break;
    case kSmsStepCMGR:
        index_ = stat_ = -1;
        break;
    case kSmsStepCMGD:
        // The records at that index in mem1 go, as the modem deleted the message.
        if (index_ >= 1) list.DeleteRecords(record_.Storages.Current(1), index_);
        break;
    case kSmsStepCMGS:
    case kSmsStepCMGW:
        ownPromptDue_ = false;
        break;
    default:
        break;
    }
    SetStep(kSmsStepNone);
    NoteTime(TheTime);
}

// Marks what the modem refused so the poll stops asking for it; errors of other steps make the
// handler wait.
void VOrvModemPerif_SMSs::FinalError(std::uint32_t TheTime, bool& Handled) {
    VOrvSMSList& list = GetList();
    bool handled = false;
    switch (step_) {
    case kSmsStepCSCASet:
        // A refused number that was the wish is dropped until the wish is set again.
        if (scaSent_ == wantedSCA_) {
            wantedSCA_.clear();
            droppedSCA_ = record_.WantedCSCASets();
        }
        break;
    case kSmsStepCSCARead:
        scaQuery_ = 2;
        handled = true;
        break;
    case kSmsStepCMGFSet:
        // Only the refused format is marked; the other keeps its state.
        if (formatSent_ == 0 || formatSent_ == 1) formatSupport_[static_cast<std::size_t>(formatSent_)] = 2;
        break;
    case kSmsStepCMGFRead:
    case kSmsStepCMGFTest:
        formatQuery_ = 2;
        formatSupport_ = {2, 2};
        handled = true;
        break;
    case kSmsStepCNMITest:
        // Known with empty lists, so the poll sends no +CNMI at all.
        cnmiKnown_ = true;
        handled = true;
        break;
    case kSmsStepCPMSRead1:
        handled = true;
        SetWaiting(true);
        break;
    case kSmsStepCPMSTest:
        // Known with no names, so the poll goes no further than its storage step.
        storagesKnown_ = true;
        handled = true;
        break;
    case kSmsStepCMGS:
    case kSmsStepCMGW: {
        const bool promptMissed = ownPromptDue_;
        ownPromptDue_ = false;
        const bool write = step_ == kSmsStepCMGW;
        const auto* options = dynamic_cast<const VOrvModemOptions*>(&Engine().Options());
        // With SimulateSuccessSendSMS a refused +CMGS counts as sent; a refused +CMGW does not.
        if (!write && options && options->SimulateSuccessSendSMS) {
            list.BeginUpdate();
            if (VOrvSMSRecord* record = list.FindByPDU(pduSent_, record_.Storages.Current(2), false, true))
                MessageSent(TheTime, record, -1);
            list.EndUpdate();
            break;
        }
        // Without a prompt no PDU went out: the record is the one the
        // command was queued for.
        VOrvSMSRecord* record =
            promptMissed ? recordAtPrompt_ : list.FindByPDU(pduSent_, record_.Storages.Current(1), write, true);
        recordAtPrompt_ = nullptr;
        if (record) SendFailed(*record, write);
        break;
    }
    default:
        break;
    }
    if (handled) Handled = true;
    // An error no case above took marks the handler waiting, unless no step was in progress.
    if (!handled && step_ != kSmsStepNone && step_ != kSmsStepTaken) SetWaiting(true);
    SetStep(kSmsStepNone);
    NoteTime(TheTime);
}

}  // namespace qv
