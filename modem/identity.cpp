/*
 * Reads the modem's identity values with one query each. The queries are numbered by the kId
 * constants, which also index the query table and the support array. PollActive queues a command
 * for each empty or reread value, picking the twin of a refused command. CommandDone recognises
 * which query heads the command list and sets query_. ReceiveLine stores the answer line into the
 * record, then marks the query answered or refused at its final result. Record setters notify only
 * on change, and rereads add explicit notices and engine holds.
 */
#include "modem/identity.h"

#include "core/hex_text.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"
#include "modem/modem_texts.h"
#include "modem/sim_pin.h"

namespace qv {

namespace {

enum class TIdentityField : std::uint8_t { Manufacturer, Model, Revision, IMEI, IMSI, ICCID };

// One query: its command, the answer prefixes to strip, and the record field it fills.
struct TIdentityQuery {
    std::string_view command;
    // Removed from the front when the answer begins with them, in order.
    std::string_view prefixes[2];
    // The card-number answers must begin with theirs.
    std::string_view required;
    TIdentityField field;
};

// Indexed by the kId constants, so entry 0 is empty for kIdNone. Each "+G" form is at an odd index
// with its "+CG" twin just after it, in the order MI, MM, MR, SN. CommandDone's step of 2 depends
// on this order: "+CGMR" is letter pair 2, giving kIdCGMI + 4 = kIdCGMR (6).
constexpr TIdentityQuery kIdentityQueries[13] = {
    {},
    {"+GMI", {"+CGMI:", "+GMI:"}, {}, TIdentityField::Manufacturer},
    {"+CGMI", {"+CGMI:"}, {}, TIdentityField::Manufacturer},
    {"+GMM", {"+CGMM:", "+GMM:"}, {}, TIdentityField::Model},
    {"+CGMM", {"+CGMM:"}, {}, TIdentityField::Model},
    {"+GMR", {"+CGMR:", "+GMR:"}, {}, TIdentityField::Revision},
    {"+CGMR", {"+CGMR:"}, {}, TIdentityField::Revision},
    {"+GSN", {"+CGSN:", "+GSN:"}, {}, TIdentityField::IMEI},
    {"+CGSN", {"+CGSN:"}, {}, TIdentityField::IMEI},
    {"+CIMI", {}, {}, TIdentityField::IMSI},
    {"+CCID", {}, "+CCID: ", TIdentityField::ICCID},
    {"+CXXCID", {}, "+CXXCID: ", TIdentityField::ICCID},
    {"^SCID", {}, "^SCID: ", TIdentityField::ICCID},
};

}  // namespace

// ------------------------------------------------------------------ record

void VOrvModemPerifRecord_Identity::Store(std::string& Field, const std::string& Value) {
    // An unchanged value gives no notification.
    if (Field == Value) return;
    Field = Value;
    Notify();
}

// A hold is added or released only when the flag actually changes, so each hold is released once.
// Without an engine only the flag changes.
void VOrvModemPerifRecord_Identity::SetReread(bool& Flag, bool Value, char Reason) {
    if (Flag == Value) return;
    Flag = Value;
    if (!engine_) return;
    if (Value)
        engine_->AddHold(Reason);
    else
        engine_->ReleaseHold(Reason);
}

// Fields that are already empty stay silent; each one that empties sends its own notification.
void VOrvModemPerifRecord_Identity::Clear() {
    for (std::string* field : {&manufacturer_, &model_, &revision_, &imei_, &imsi_, &iccid_}) Store(*field, {});
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_Identity::VOrvModemPerif_Identity(VOrvModem& Modem, TNotifyModemEvent* Event,
                                                 VOrvModemPerifRecord_Identity& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    // Forwards record notices to the component's event with the modem as sender. The event pointer
    // can be null after Detach, or can point to an empty function.
    record_.OnNotify = [this] {
        if (event_ && *event_) (*event_)(&this->Modem());
    };
}

// A real query number leaves the engine's command running; only None or Answered ends it.
void VOrvModemPerif_Identity::SetQuery(int Query) {
    query_ = Query;
    if (Query == kIdNone || Query == kIdAnswered) Engine().EndCurrentCommand();
}

// Nothing is sent while a busy back-off lasts, while the record is disabled, or while sending is
// not allowed.
void VOrvModemPerif_Identity::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    if (!record_.Enabled || !MaySend(TheTime)) return;
    // The first of a pair unless it was refused, else the second.
    auto pick = [this](int a, int b) { return support_[a] != 2 ? a : support_[b] != 2 ? b : kIdNone; };
    auto queue = [this](int query, bool first) {
        if (query != kIdNone) AddCommand(kIdentityQueries[query].command, first, false);
    };
    if (record_.Model().empty()) queue(pick(kIdGMM, kIdCGMM), true);
    if (record_.Manufacturer().empty()) queue(pick(kIdGMI, kIdCGMI), oneAtATime_);
    if (record_.Revision().empty()) queue(pick(kIdGMR, kIdCGMR), oneAtATime_);
    if (record_.IMEI().empty() || record_.RereadIMEI()) queue(pick(kIdGSN, kIdCGSN), false);
    const auto* pin = Engine().FindHandler<VOrvModemPerif_CPIN>();
    // The IMSI is asked only when a PIN handler exists.
    if ((record_.IMSI().empty() || record_.RereadIMSI()) && pin && support_[kIdCIMI] != 2) queue(kIdCIMI, false);
    // The card number once a SIM has answered.
    if ((record_.ICCID().empty() || record_.RereadICCID()) && pin &&
        pin->Record().State() >= vsmpCPINStateBlocked) {
        // Only the first card-number command not yet refused is queued; the next one is tried only
        // after it is refused.
        for (const int q : {kIdCCID, kIdCXXCID, kIdSCID}) {
            if (support_[q] == 2) continue;
            queue(q, false);
            break;
        }
    }
}

void VOrvModemPerif_Identity::CommandDone(std::uint32_t, std::string& Commands) {
    // The head is upper-cased, so the command names match in any case; eight characters are enough
    // for the longest name.
    const std::string head = UpperAscii(Commands.substr(0, 8));
    static constexpr std::string_view kTwoLetters[] = {"MI", "MM", "MR", "SN"};
    auto twin = [&](std::size_t at, int firstQuery) {
        for (int i = 0; i < 4; ++i) {
            if (head.compare(at, 2, kTwoLetters[i]) != 0) continue;
            Commands.erase(0, at + 2);
            query_ = firstQuery + 2 * i;
            return true;
        }
        return false;
    };
    // A "+G" head ends the search even if no letter pair matched, leaving Commands and query_ as
    // they are.
    if (head.size() >= 4 && head.compare(0, 2, "+G") == 0) {
        twin(2, kIdGMI);
        return;
    }
    // A "+CG" head without a known letter pair goes on to the other names.
    if (head.size() >= 5 && head.compare(0, 3, "+CG") == 0 && twin(3, kIdCGMI)) return;
    for (const int q : {kIdCIMI, kIdCCID, kIdCXXCID, kIdSCID}) {
        const std::string_view name = kIdentityQueries[q].command;
        if (head.compare(0, name.size(), name) != 0) continue;
        // A name followed by anything but a blank or ";" belongs to a longer command, such as
        // "+CCIDX", and is skipped.
        if (Commands.size() > name.size() && Commands[name.size()] != ' ' && Commands[name.size()] != ';') continue;
        Commands.erase(0, name.size());
        query_ = q;
        return;
    }
}

// Card-number answers are upper-cased and must begin with their required prefix; an answer without
// it is dropped. The "+CCID" answer keeps only its first word. Other answers have each listed
// prefix tried in order before trimming.
void VOrvModemPerif_Identity::Store(int Query, const std::string& Text) {
    const TIdentityQuery& q = kIdentityQueries[Query];
    std::string value = Text;
    if (q.field == TIdentityField::ICCID) {
        value = UpperAscii(value);
        if (!CutPrefix(value, q.required)) return;
        value = TrimControls(value);
        if (Query == kIdCCID) value = CutWord(value);
    } else {
        for (const std::string_view prefix : q.prefixes)
            if (!prefix.empty()) CutPrefix(value, prefix);
        value = TrimControls(value);
    }
    // A value asked again notifies even when it stays the same.
    auto storeAgain = [&](const std::string& old, bool reread, auto clearReread, auto set) {
        if (reread) {
            clearReread();
            if (old == value) record_.Notify();
        }
        set(value);
    };
    switch (q.field) {
    case TIdentityField::Manufacturer: record_.SetManufacturer(value); break;
    case TIdentityField::Model: record_.SetModel(value); break;
    case TIdentityField::Revision: record_.SetRevision(value); break;
    case TIdentityField::IMEI:
        storeAgain(record_.IMEI(), record_.RereadIMEI(), [this] { record_.SetRereadIMEI(false); },
                   [this](const std::string& v) { record_.SetIMEI(v); });
        break;
    case TIdentityField::IMSI:
        storeAgain(record_.IMSI(), record_.RereadIMSI(), [this] { record_.SetRereadIMSI(false); },
                   [this](const std::string& v) { record_.SetIMSI(v); });
        break;
    case TIdentityField::ICCID:
        storeAgain(record_.ICCID(), record_.RereadICCID(), [this] { record_.SetRereadICCID(false); },
                   [this](const std::string& v) { record_.SetICCID(v); });
        break;
    }
    // Queries 1 to 4 are the manufacturer and model ones, and every handler is told each time one
    // of them is answered.
    if (Query <= kIdCGMM) Modem().BroadcastModelQuirks(record_.Manufacturer(), record_.Model());
}

// An answer line is taken only while a query is in flight; kIdAnswered lies outside that range. So
// a second line, or a final result after an answer, is never stored, nor marked refused for that
// query.
void VOrvModemPerif_Identity::ReceiveLine(std::uint32_t, const std::string& Line, bool&, bool& Handled) {
    const TFinalKind final = FinalKind(Line);
    const bool asking = query_ >= kIdGMI && query_ <= kIdSCID;
    if (final == TFinalKind::None) {
        const std::string text = TrimControls(Line);
        if (text.empty() || !asking) return;
        Handled = true;
        Store(query_, text);
        support_[static_cast<std::size_t>(query_)] = 1;
        // The next answer line belongs to the next command in flight.
        SetQuery(kIdAnswered);
        return;
    }
    // A busy result is not claimed. It only starts the back-off that WaitOver checks.
    if (asking && final == TFinalKind::Error) {
        support_[static_cast<std::size_t>(query_)] = 2;
        Handled = true;
    } else if (asking && final == TFinalKind::Busy) {
        SetWaiting(true);
    }
    // Any final result ends the command, whether a query was in flight or already answered.
    if (query_ != kIdNone) SetQuery(kIdNone);
}

// Once set, oneAtATime_ is not cleared anywhere in this file; an empty model sets it too.
void VOrvModemPerif_Identity::ModelQuirks(const std::string&, const std::string&) {
    const std::string& model = record_.Model();
    if (model.empty() || model.find("35i") != std::string::npos || model.find("ME45") != std::string::npos ||
        model.find("Gipsy") != std::string::npos)
        oneAtATime_ = true;
}

void VOrvModemPerif_Identity::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    support_.fill(0);
    record_.Clear();
    // Clear() notifies only for fields that were not already empty, so this extra notice always
    // tells listeners about the restart.
    record_.Notify();
}

void VOrvModemPerif_Identity::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    // The query is dropped directly, not through SetQuery, so the engine's current command is not
    // ended here.
    query_ = kIdNone;
    SetWaiting(false);
}

// Record notices go nowhere after this, because event_ is null.
void VOrvModemPerif_Identity::Detach() {
    VOrvModemPerif::Detach();
    event_ = nullptr;
}

// Only another identity handler passes on its record; any other source passes on only what the
// base copies.
void VOrvModemPerif_Identity::AssignFrom(const VOrvDECTModemPerif* Source) {
    VOrvModemPerif::AssignFrom(Source);
    if (const auto* other = dynamic_cast<const VOrvModemPerif_Identity*>(Source)) record_.Assign(other->record_);
}

std::string VOrvModemPerif_Identity::GetHint() const {
    return Engine().GetLanguageText("HintIdentity", ModemTextDefault("HintIdentity"));
}

// Ready when disabled, when a model is known, or when both model commands were refused; a model
// query still pending keeps the handler not ready.
bool VOrvModemPerif_Identity::IsReadyToGo() const {
    return !record_.Enabled || !record_.Model().empty() || (support_[kIdGMM] == 2 && support_[kIdCGMM] == 2);
}

// Each set reread flag keeps the handler busy until its answer arrives.
bool VOrvModemPerif_Identity::IsBusy() const {
    return IsWaiting() || query_ != kIdNone || record_.RereadIMEI() || record_.RereadIMSI() || record_.RereadICCID();
}

}  // namespace qv
