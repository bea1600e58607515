/*
 * Runs the SIM PIN side of the modem. VOrvModemPerifRecord_CPIN holds the SIM state, the five
 * codes and a code database, and VOrvModemPerif_CPIN drives the modem from them. Each permitted
 * poll either asks "+CPIN?" or, in a state that wants a code, looks the code up and queues one
 * "+CPIN=" or "+CPIN2=" command; the lookup tries the record first, then the database line keyed
 * by ICCID or IMEI. CommandDone reads each outgoing CPIN command to set query_ and keep the code
 * and new PIN sent. ReceiveLine matches the modem's lines and final result against query_: it
 * updates the state, accepts or refuses the sent code and wipes it. State changes reach the
 * registered event through the record's OnChange hook, which the handler installs.
 */
#include "modem/sim_pin.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/hex_text.h"
#include "core/ticks.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/modem_texts.h"

namespace qv {

namespace {

// How often the state is asked while there is nothing to do about it.
constexpr std::uint32_t kNoSimAskMs = 5000;
constexpr std::uint32_t kNoCodeAskMs = 10000;
// The reply times of the state query and of a code (a SIM may take long).
constexpr std::uint32_t kStateReplyMs = 1000;
// EstimateReplyTime adds the first to a bare "+CPIN?" and the second to any code command of either
// form.
constexpr std::uint32_t kCodeReplyMs = 120000;

// Maps a kind to its slot in codes_ and refused_, both five entries long and in TPinKind order.
constexpr std::size_t KindIndex(TPinKind kind) { return static_cast<std::size_t>(kind); }

// Empty text passes, so callers that need a code must also check the length.
bool IsDigitsOnly(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The name part of a database line: the text before its first "=".
std::string_view NamePart(std::string_view line) {
    // A line without "=" yields an empty name, so RestoreComments does not count it as a comment
    // even if it starts with ";".
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

// A parameter of a command or an item of a database line at Pos: a quoted
// text (doubled quotes for one) without its quotes, or the text up to one of
// Stops. Read straight into a wiping string: it may be a code.
TQvSecretString ReadPinItem(std::string_view text, std::size_t& pos, std::string_view stops) {
    TQvSecretString item;
    // Quoted form: the opening quote is skipped, a doubled quote gives one quote, and the closing
    // quote is consumed so Pos ends just after it. With no closing quote the item runs to the end.
    // Example: text "ab""c",x read from 0 gives ab"c and leaves Pos at 7, on the comma.
    if (pos < text.size() && text[pos] == '"') {
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] != '"') {
                item.push_back(text[pos]);
            } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
                item.push_back('"');
                ++pos;
            } else {
                ++pos;
                break;
            }
        }
        return item;
    }
    while (pos < text.size() && stops.find(text[pos]) == std::string_view::npos) item.push_back(text[pos++]);
    return item;
}

}  // namespace

// The digit check passes empty text; the length checks then reject it, so an empty code is never
// sendable.
bool IsSendableCode(TPinKind Kind, const TQvSecretString& Code) {
    const std::string_view digits(Code.data(), Code.size());
    if (!IsDigitsOnly(digits)) return false;
    if (Kind == TPinKind::Puk || Kind == TPinKind::Puk2) return digits.size() == 8;
    return digits.size() >= 4 && digits.size() <= 8;
}

// ------------------------------------------------------------------ record

VOrvModemPerifRecord_CPIN::VOrvModemPerifRecord_CPIN() { RestoreComments(); }

VOrvModemPerifRecord_CPIN::~VOrvModemPerifRecord_CPIN() {
    // Both the codes and every database line are wiped before their strings are destroyed.
    for (auto& code : codes_) WipeSecret(code);
    for (auto& line : database_) WipeSecret(line);
}

void VOrvModemPerifRecord_CPIN::SetState(VOrvModemPerifCPINState Value) {
    // Only a real change reaches OnChange, so repeated answers with the same state notify once.
    if (Value == state_) return;
    state_ = Value;
    if (OnChange) OnChange(Value);
}

void VOrvModemPerifRecord_CPIN::SetCode(TPinKind Kind, const TQvSecretString& Value) {
    TQvSecretString& code = codes_[KindIndex(Kind)];
    // An equal value is left alone; otherwise the old code is wiped before the new one is copied
    // in.
    if (code == Value) return;
    WipeSecret(code);
    code = Value;
}

void VOrvModemPerifRecord_CPIN::SetDatabase(const std::vector<TQvSecretString>& Lines) {
    // Passing the record's own database would wipe its lines before copying them, hence the
    // identity check.
    if (&Lines == &database_) return;
    for (auto& line : database_) WipeSecret(line);
    database_ = Lines;
    RestoreComments();
}

void VOrvModemPerifRecord_CPIN::RestoreComments() {
    // A line counts as a comment when the text before its first "=" starts with ";". Any such line
    // passes, not only the two standard ones.
    auto commented = [this](std::size_t i) {
        if (i >= database_.size()) return false;
        const std::string_view name = NamePart(std::string_view(database_[i].data(), database_[i].size()));
        return !name.empty() && name[0] == ';';
    };
    // Index 1 is checked after a possible insert at 0. An empty database therefore ends with both
    // comment lines, and one starting with a comment and then data gets the second comment
    // inserted between them.
    if (!commented(0)) database_.insert(database_.begin(), TQvSecretString(kPinDatabaseComment1));
    if (!commented(1)) database_.insert(database_.begin() + 1, TQvSecretString(kPinDatabaseComment2));
}

TQvSecretString VOrvModemPerifRecord_CPIN::LookUp(TPinKind Kind, const std::string& Key) const {
    const TQvSecretString& own = Code(Kind);
    // A non-empty own code decides alone: when it is not sendable the result is empty and the
    // database is not consulted.
    if (!own.empty()) return IsSendableCode(Kind, own) ? own : TQvSecretString();
    if (Key.empty()) return {};
    // Item position in the line: PIN 1, PIN2 2, PUK 3, PUK2 4. The phone lock code is item 1 of an
    // IMEI line.
    const int item = Kind == TPinKind::PhonePin ? 1 : static_cast<int>(Kind) + 1;
    for (const auto& stored : database_) {
        const std::string_view line(stored.data(), stored.size());
        if (line.empty() || line[0] == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::size_t at = 0;
        const std::string_view name = line.substr(0, eq);
        // A quoted key is unquoted by ReadPinItem with no stops. An unquoted key is taken as it
        // stands, spaces included, and must equal Key exactly.
        const TQvSecretString key = name.empty() || name[0] != '"' ? TQvSecretString(name) : ReadPinItem(name, at, "");
        if (std::string_view(key.data(), key.size()) != Key) continue;
        // The first line of the key decides, found or not.
        std::size_t pos = eq + 1;
        TQvSecretString code;
        // Walks the items up to the wanted one, wiping each earlier item, and a missing comma
        // gives an empty result. Example: for line K=1234,5678,12345678 a PUK reads 1234, 5678,
        // then 12345678; a PUK2 finds no fourth comma and gets nothing.
        for (int n = 1; n <= item; ++n) {
            if (n > 1) {
                if (pos >= line.size() || line[pos] != ',') return {};
                ++pos;
            }
            WipeSecret(code);
            code = ReadPinItem(line, pos, ",");
        }
        // Items are not trimmed, so an item with a space fails here like any non-digit text.
        if (!IsSendableCode(Kind, code)) return {};
        return code;
    }
    return {};
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_CPIN::VOrvModemPerif_CPIN(VOrvModem& Modem, TNotifyPINEvent* Event, VOrvModemPerifRecord_CPIN& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    // The handler turns each record change into the external event, with the modem as sender. It
    // does so only while an event pointer is attached and holds a target; the destructor clears
    // this hook again.
    record_.OnChange = [this](VOrvModemPerifCPINState value) {
        if (event_ && *event_) (*event_)(&this->Modem(), value);
    };
}

void VOrvModemPerif_CPIN::SetQuery(int Query) {
    query_ = Query;
    // Both end values end the engine's current command; other values only record the query.
    if (Query == kPinNone || Query == kPinAnswered) Engine().EndCurrentCommand();
}

std::string VOrvModemPerif_CPIN::KeyOf(TPinKind Kind) const {
    const auto& identity = Modem().Identity();
    // The phone lock code is keyed by IMEI, every SIM code by ICCID; an empty key is treated by
    // the callers as not yet known.
    return Kind == TPinKind::PhonePin ? identity.IMEI() : identity.ICCID();
}

// A key not known (yet, or again after a restart) is no other card.
bool VOrvModemPerif_CPIN::IsRefused(TPinKind Kind, const TQvSecretString& Code) const {
    const TRefused& r = refused_[KindIndex(Kind)];
    // One remembered code per kind, and only that exact code counts as refused.
    if (r.code.empty() || r.code != Code) return false;
    const std::string key = KeyOf(Kind);
    // The code stays blocked when either key is empty or both match; only two known, differing
    // keys let it through.
    return r.key.empty() || key.empty() || r.key == key;
}

void VOrvModemPerif_CPIN::Refuse(TPinKind Kind, const TQvSecretString& Code) {
    // Overwrites any earlier refusal of this kind, wiping its code. The key may be empty;
    // PollActive then fills it in once a key becomes known.
    TRefused& r = refused_[KindIndex(Kind)];
    WipeSecret(r.code);
    r.code = Code;
    r.key = KeyOf(Kind);
}

void VOrvModemPerif_CPIN::Accept(TPinKind Kind, const TQvSecretString& Code) {
    TRefused& r = refused_[KindIndex(Kind)];
    // Only the very code that was refused is forgotten on success; a different accepted code
    // leaves the memory as it is.
    if (r.code.empty() || r.code != Code) return;
    WipeSecret(r.code);
    r.key.clear();
}

bool VOrvModemPerif_CPIN::SendCode(bool Pin2, TPinKind Kind, TPinKind NewKind) {
    TQvSecretString code = record_.LookUp(Kind, KeyOf(Kind));
    if (code.empty() || IsRefused(Kind, code)) return false;
    // After LookUp a code holds digits only, so no quote needs escaping. Example: the SIM PUK
    // state sends +CPIN="12345678","1234", with the record's PIN as the new PIN.
    TQvSecretString command(Pin2 ? "+CPIN2=\"" : "+CPIN=\"");
    command += code;
    command += '"';
    // The looked-up copy is wiped once it is in the command; the command is wiped after queueing
    // and on the early return.
    WipeSecret(code);
    if (NewKind != Kind) {
        // The new PIN comes from the record only, never from the database.
        const TQvSecretString& newPin = record_.Code(NewKind);
        // A PUK goes out only together with a sendable new PIN. Without one, nothing is queued and
        // PollActive falls back to the slow state check.
        if (newPin.empty() || !IsSendableCode(NewKind, newPin)) {
            WipeSecret(command);
            return false;
        }
        command += ",\"";
        command += newPin;
        command += '"';
    }
    AddCommand(std::string_view(command.data(), command.size()), true, true);
    WipeSecret(command);
    return true;
}

void VOrvModemPerif_CPIN::PollActive(std::uint32_t TheTime) {
    // Both gates must pass before refused memories are aged or anything is queued.
    if (!WaitOver(TheTime)) return;
    if (!MaySend(TheTime)) return;
    // A card (or phone) of another key makes the memories of the old one
    // void; a memory made while the key was not known takes the first key
    // that becomes known.
    for (std::size_t k = 0; k < refused_.size(); ++k) {
        TRefused& r = refused_[k];
        const std::string key = KeyOf(static_cast<TPinKind>(k));
        if (r.code.empty() || key.empty() || r.key == key) continue;
        if (r.key.empty()) {
            r.key = key;
        } else {
            WipeSecret(r.code);
            r.key.clear();
        }
    }
    bool sent = false;
    switch (record_.State()) {
    case vsmpCPINState_Unknown:
        // Restart and an accepted code both set the state to Unknown, so the next permitted poll
        // reads the state at once.
        AddCommand("+CPIN?", false, false);
        return;
    case vsmpCPINStateNotInserted:
    case vsmpCPINStateBlocked:
        // With no card or a blocked card there is nothing to send, only a state check 5 s after
        // the last state answer.
        if (TicksElapsed(lastAnswer_, kNoSimAskMs, TheTime)) AddCommand("+CPIN?", true, true);
        return;
    // A PUK state carries the new PIN or PIN2 and uses the command of its level, +CPIN or +CPIN2.
    case vsmpCPINStateSimPin: sent = SendCode(false, TPinKind::Pin, TPinKind::Pin); break;
    case vsmpCPINStateSimPin2: sent = SendCode(true, TPinKind::Pin2, TPinKind::Pin2); break;
    case vsmpCPINStateSimPuk: sent = SendCode(false, TPinKind::Puk, TPinKind::Pin); break;
    case vsmpCPINStateSimPuk2: sent = SendCode(true, TPinKind::Puk2, TPinKind::Pin2); break;
    case vsmpCPINStatePhSimPin: sent = SendCode(false, TPinKind::PhonePin, TPinKind::PhonePin); break;
    case vsmpCPINStateReady: return;
    }
    // With no code sent, the state is asked again 10 s after the last state answer.
    if (!sent && TicksElapsed(lastAnswer_, kNoCodeAskMs, TheTime)) AddCommand("+CPIN?", false, false);
}

void VOrvModemPerif_CPIN::CommandDone(std::uint32_t, std::string& Commands) {
    if (!HeadIs(Commands, "+CPIN")) return;
    // rest is the text after the five letters "+CPIN".
    const std::string_view rest = std::string_view(Commands).substr(5);
    struct Form {
        std::string_view suffix;
        int query;
    };
    // The query and test forms are tried before the code forms, so "=?" and "2=?" are never read
    // as a code "?". A matched form is erased from Commands and sets query_.
    static constexpr Form kForms[] = {{"?", kPinState}, {"2?", kPin2State}, {"=?", kPinTest}, {"2=?", kPin2Test}};
    for (const Form& f : kForms) {
        if (rest.substr(0, f.suffix.size()) != f.suffix) continue;
        Commands.erase(0, 5 + f.suffix.size());
        query_ = f.query;
        return;
    }
    const bool pin2 = rest.substr(0, 2) == "2=";
    if (!pin2 && rest.substr(0, 1) != "=") return;
    std::size_t pos = 5 + (pin2 ? 2 : 1);
    // The previous pair is wiped before the new one is taken.
    WipeSecret(codeSent_);
    WipeSecret(newPinSent_);
    codeSent_ = ReadPinItem(Commands, pos, ",; ");
    // Any run of separators after the code introduces the new PIN. Example:
    // +CPIN="12345678","1234" yields code 12345678 and new PIN 1234, and the whole text is erased.
    if (pos < Commands.size() && (Commands[pos] == ',' || Commands[pos] == ';' || Commands[pos] == ' ')) {
        while (pos < Commands.size() && (Commands[pos] == ',' || Commands[pos] == ';' || Commands[pos] == ' ')) ++pos;
        newPinSent_ = ReadPinItem(Commands, pos, "; ");
    }
    Commands.erase(0, pos);
    // query_ is set directly, not through SetQuery, so the command stays current until its reply.
    query_ = pin2 ? kPin2Code : kPinCode;
}

void VOrvModemPerif_CPIN::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                      bool& Handled) {
    const TFinalKind final = FinalKind(Line);
    if (final == TFinalKind::None) {
        if (Line.compare(0, 7, "+CPIN: ") != 0) return;
        SetStartTick(TheTime);
        if (query_ == kPinState) {
            Handled = true;
            // A state answer restarts the 5 s and 10 s repeat timers of PollActive.
            lastAnswer_ = TheTime;
            static constexpr std::pair<std::string_view, VOrvModemPerifCPINState> kStates[] = {
                {"READY", vsmpCPINStateReady},         {"SIM PIN", vsmpCPINStateSimPin},
                {"SIM PIN2", vsmpCPINStateSimPin2},    {"SIM PUK", vsmpCPINStateSimPuk},
                {"SIM PUK2", vsmpCPINStateSimPuk2},    {"PH-SIM PIN", vsmpCPINStatePhSimPin},
                {"BLOCKED", vsmpCPINStateBlocked},
            };
            const std::string value = TrimControls(std::string_view(Line).substr(7));
            // The match is exact after trimming, so SIM PIN does not match SIM PIN2. An unlisted
            // value leaves the state unchanged, and the query still counts as answered.
            for (const auto& [text, state] : kStates)
                if (value == text) record_.SetState(state);
            SetQuery(kPinAnswered);
        } else if (query_ == kPinTest) {
            Handled = true;
            SetQuery(kPinAnswered);
        } else {
            // The answer of a command further down the line.
            Advance = true;
        }
        return;
    }
    // The state is read before any change here, so a refusal is filed under the state the code was
    // sent for.
    const VOrvModemPerifCPINState state = record_.State();
    const bool dropped = Engine().CurrentResult() == VOrvDECTModemResult::Dropped;
    if (final == TFinalKind::Ok && (query_ == kPinCode || query_ == kPin2Code)) {
        // A code the modem took is no refused one any more.
        if (query_ == kPinCode && state == vsmpCPINStatePhSimPin) {
            Accept(TPinKind::PhonePin, codeSent_);
        } else if (!newPinSent_.empty()) {
            Accept(query_ == kPinCode ? TPinKind::Puk : TPinKind::Puk2, codeSent_);
            Accept(query_ == kPinCode ? TPinKind::Pin : TPinKind::Pin2, newPinSent_);
        } else {
            Accept(query_ == kPinCode ? TPinKind::Pin : TPinKind::Pin2, codeSent_);
        }
        // Unknown, with a notice, makes the next poll ask +CPIN? to learn where the SIM now
        // stands.
        record_.SetState(vsmpCPINState_Unknown);
    } else if (final == TFinalKind::Error && dropped) {
        // For a dropped command, only a state query whose error text contains INSERTED, in any
        // letter case, means no card; no code is refused.
        if (query_ == kPinState && UpperAscii(Line).find("INSERTED") != std::string::npos) {
            lastAnswer_ = TheTime;
            record_.SetState(vsmpCPINStateNotInserted);
            Handled = true;
        }
    } else if (final == TFinalKind::Error) {
        // Any plain error to a state query counts as no card.
        if (query_ == kPinState) {
            lastAnswer_ = TheTime;
            record_.SetState(vsmpCPINStateNotInserted);
            Handled = true;
        } else if (query_ == kPinCode) {
            // With a new PIN, a PUK2 state files the code as a PUK2 and any other state as a PUK.
            // Without one, it is filed as the PIN, PIN2 or phone code of the matching state, and
            // other states file nothing.
            if (!newPinSent_.empty())
                Refuse(state == vsmpCPINStateSimPuk2 ? TPinKind::Puk2 : TPinKind::Puk, codeSent_);
            else if (state == vsmpCPINStateSimPin)
                Refuse(TPinKind::Pin, codeSent_);
            else if (state == vsmpCPINStateSimPin2)
                Refuse(TPinKind::Pin2, codeSent_);
            else if (state == vsmpCPINStatePhSimPin)
                Refuse(TPinKind::PhonePin, codeSent_);
            Handled = true;
        } else if (query_ == kPin2Code) {
            // For +CPIN2 only the PUK2 and PIN2 states file a refusal.
            if (!newPinSent_.empty()) {
                if (state == vsmpCPINStateSimPuk2) Refuse(TPinKind::Puk2, codeSent_);
            } else if (state == vsmpCPINStateSimPin2) {
                Refuse(TPinKind::Pin2, codeSent_);
            }
            Handled = true;
        }
    } else if (final == TFinalKind::Busy && (query_ == kPinState || query_ == kPinCode)) {
        // BUSY makes the handler wait from now: WaitOver holds PollActive back, and IsBusy stays
        // true meanwhile.
        SetWaiting(true);
        SetStartTick(TheTime);
    }
    // The sent code and new PIN are wiped after any final result of a code query.
    if (query_ == kPinCode || query_ == kPin2Code) {
        WipeSecret(codeSent_);
        WipeSecret(newPinSent_);
    }
    // Any final line ends the query, and through SetQuery the engine's current command.
    if (query_ != kPinNone) SetQuery(kPinNone);
}

void VOrvModemPerif_CPIN::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    if (HeadIs(Commands, "+CPIN?")) {
        Ms += kStateReplyMs;
        Commands.erase(0, 6);
        return;
    }
    // A code, for the PIN or the PIN2, may take the SIM long.
    for (const std::string_view name : {"+CPIN=", "+CPIN2="}) {
        // A test form with "?" is passed over; a code of either form adds 120 s and cuts that
        // whole command.
        if (!HeadIs(Commands, name) || Commands.compare(name.size(), 1, "?") == 0) continue;
        Ms += kCodeReplyMs;
        CutFirstCommand(Commands);
        return;
    }
}

// Any setting change, whatever its Kind, marks the SIM ready and notifies.
void VOrvModemPerif_CPIN::SettingChanged(std::uint32_t, int) { record_.SetState(vsmpCPINStateReady); }

void VOrvModemPerif_CPIN::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    // The repeat timers count from the restart.
    lastAnswer_ = TheTime;
    record_.ResetState();
}

void VOrvModemPerif_CPIN::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    // The query is cleared directly, without ending the engine's command, and waiting after BUSY
    // is dropped.
    query_ = kPinNone;
    SetWaiting(false);
}

void VOrvModemPerif_CPIN::Detach() {
    VOrvModemPerif::Detach();
    // The record's OnChange hook stays installed but forwards nothing once the event pointer is
    // cleared.
    event_ = nullptr;
}

std::string VOrvModemPerif_CPIN::GetHint() const { return Engine().GetLanguageText("HintCPIN", ModemTextDefault("HintCPIN")); }

}  // namespace qv
