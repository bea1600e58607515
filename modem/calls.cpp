/*
 * Tracks the calls of a GSM modem and drives them toward the states the user asked for.
 * VOrvModemPerifRecord_Calls owns the call objects and finds them by serial, because every change
 * notifies a listener that may free calls. Each call holds its actual and wanted state, type and
 * number. VOrvModemPerif_Calls does four things: PollActive queues commands (feature probes,
 * hang-ups, answers, list queries, dials); CommandDone claims the commands of a line as sent and
 * records which is in flight; ReceiveLine and ListLine turn answers and unsolicited reports into
 * UpdateCall calls; Final applies the final result. Feature probes leave each support_ field 0
 * while unknown, 1 when supported and 2 when not.
 */
#include "modem/calls.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/ascii.h"
#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/range_list.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/modem_texts.h"
#include "modem/network.h"

namespace qv {

namespace {

// A dial in flight may take as long as the modem waits for the carrier
// (S7) and this margin; this long when the modem does not tell its wait. A
// hang-up this long.
constexpr std::uint32_t kDialMarginMs = 10000;
// Used when S7 was never read (carrierWaitS_ is 0). Once S7 reads 60 s, a dial is given 60 × 1000
// + 10000 = 70000 ms instead.
constexpr std::uint32_t kDialReplyMs = 150000;
constexpr std::uint32_t kHangupReplyMs = 5000;
// A dial that would not end is asked to again this often.
constexpr std::uint32_t kDialAbortEveryMs = 1000;
// The call list is read this often while a call is under way; with "*ECAV"
// reports telling the progress, less often.
constexpr std::uint32_t kListPollMs = 1000;
constexpr std::uint32_t kListPollReportedMs = 5000;

using S = VOrvModem_CallState;

// P and T are the pulse and tone dial modifiers that may lead a dialled number; one of them is
// dropped before numbers are compared.
bool IsPhonePrefix(char c) { return c == 'P' || c == 'T' || c == 'p' || c == 't'; }

// Whether Text begins with Prefix, compared exactly or without regard to case.
bool Begins(const std::string& text, std::string_view prefix, bool anyCase) {
    return anyCase ? HeadIs(text, prefix) : StartsWith(text, prefix);
}

// The items of an answer, separated by commas; quoted ones without quotes.
std::vector<std::string> Items(std::string text) {
    std::vector<std::string> items;
    CutBlanks(text);
    while (!text.empty()) {
        // The loop ends once the cuts have consumed the text, so an empty or all-blank answer
        // gives no items.
        items.push_back(TrimControls(CutItem(text, true, ",")));
        CutBlanks(text);
    }
    return items;
}

int ItemNumber(const std::vector<std::string>& items, std::size_t i, int Default) {
    if (i >= items.size()) return Default;
    std::string item = items[i];
    // A missing item gives Default. The item is copied because CutInteger takes a modifiable
    // string.
    return CutInteger(item, Default);
}

// A number and its type of address as one phone text ("+420..." for 145).
std::string PhoneWithType(const std::vector<std::string>& items, std::size_t number) {
    if (number >= items.size() || items[number].empty()) return {};
    const int type = ItemNumber(items, number + 1, 0);
    // A type of address outside 0 to 255 becomes 0 before narrowing to a byte, so for example 300
    // does not wrap to 44.
    return FormatPhoneWithType(items[number], static_cast<std::uint8_t>(type >= 0 && type <= 255 ? type : 0));
}

// The mode item of +CLCC and *ECAV. Anything other than 0, 1 or 2, including a missing item read
// as -1, is unknown.
VOrvModem_CallType TypeFromMode(int mode) {
    switch (mode) {
    case 0: return vsmctVoice;
    case 1: return vsmctData;
    case 2: return vsmctFax;
    default: return vsmctUnknown;
    }
}

// The "+CHLD" values of a test answer: "(0,1,1x,2,2x,3,4)" gives
// "0-4,11-17,21-27" ("1x" and "2x" stand for the calls 1 to 7).
std::string ChldRangeList(const std::string& answer) {
    std::string text = TrimControls(answer);
    // The surrounding parentheses are stripped so that Items sees the bare list; each item is then
    // merged into one range list.
    if (!text.empty() && text.front() == '(') text.erase(0, 1);
    if (!text.empty() && text.back() == ')') text.pop_back();
    std::string list;
    for (std::string item : Items(text)) {
        item = UpperAscii(item);
        if (item == "1X") item = "11-17";
        if (item == "2X") item = "21-27";
        list = RangeListUnion(list, item);
    }
    return list;
}

}  // namespace

// -------------------------------------------------------------- call types

std::string CallStateName(int State) {
    static constexpr std::array<const char*, 10> kNames = {
        "Finished", "Freed", "Idle", "Dialing", "Alerting", "Active", "Held", "Incoming", "Waiting", "Busy",
    };
    if (State < 0 || State >= static_cast<int>(kNames.size())) return "?";
    return kNames[static_cast<std::size_t>(State)];
}

std::string CallFinishReasonName(int Reason) {
    static constexpr std::array<const char*, 6> kNames = {
        "vsmcfNone", "vsmcfHangup", "vsmcfAbort", "vsmcfLost", "vsmcfBUSY", "vsmcfNOCARRIER",
    };
    if (Reason < 0 || Reason >= static_cast<int>(kNames.size())) return "?";
    return kNames[static_cast<std::size_t>(Reason)];
}

bool IsDialString(std::string_view Number) {
    constexpr std::string_view kDial = "0123456789*#+,ABCDabcdPTWptw!";
    // The first character must be one of kDialArmingChars, which lacks W and !, while later ones
    // may use them. For example, "W123" is refused, "123W4" is accepted, and "123;" is refused.
    if (Number.empty() || kDialArmingChars.find(Number.front()) == std::string_view::npos) return false;
    return std::all_of(Number.begin(), Number.end(),
                       [&](char c) { return kDial.find(c) != std::string_view::npos; });
}

std::string PhoneInOneForm(std::string_view Number) {
    std::string number;
    std::uint8_t type = 0;
    // Text that does not parse is returned unchanged, so two different spellings of it compare
    // unequal.
    if (!ParsePhoneWithType(Number, number, type)) return std::string(Number);
    return FormatPhoneWithType(number, type);
}

std::string NormalisedPhone(const std::string& Number) {
    std::string_view text = Number;
    // Drops one leading pulse or tone modifier, so "T+420..." and "+420..." normalise alike.
    if (!text.empty() && IsPhonePrefix(text.front())) text.remove_prefix(1);
    return PhoneInOneForm(text);
}

// -------------------------------------------------------------------- call

void VOrvModemPerifRecord_Call::Hangup() {
    // A call never dialled is aborted at once, and wanting Idle keeps it from being dialled later.
    // Any other call only records the wish; PollActive then sends the hang-up commands.
    if (state_ == vsmcsIdle) {
        WantedState = vsmcsIdle;
        Finish(vsmcfAbort);
        return;
    }
    WantedState = vsmcsFinished;
}

bool VOrvModemPerifRecord_Call::SetState(VOrvModem_CallState Value) {
    // Setting the same state again sends no notice and returns true.
    if (Value == state_) return true;
    // Any state other than Finished clears the finish reason and text, so they describe only the
    // latest finish.
    if (Value != vsmcsFinished) {
        finishReason_ = vsmcfNone;
        finishText_.clear();
    }
    state_ = Value;
    // A listener may free the call: only the owner and the serial are used
    // after the notice.
    VOrvModemPerifRecord_Calls& owner = *owner_;
    // From here on only the owner and the serial are used; the call is looked up again after the
    // notice.
    const std::uint64_t serial = serial_;
    owner.Notify(*this);
    VOrvModemPerifRecord_Call* self = owner.BySerial(serial);
    // False tells the caller the call object is gone and must not be used.
    if (!self) return false;
    // With vsmpCalls_deleteFinished, a call is freed right after its Finished notice, so listeners
    // see Finished and then Freed.
    if (self->state_ == vsmcsFinished && owner.Options.Has(vsmpCalls_deleteFinished)) self->FreedMark = true;
    // A FreedMark set earlier delays freeing until the call is Finished or Idle.
    if (self->FreedMark && (self->state_ == vsmcsFinished || self->state_ == vsmcsIdle)) {
        owner.Free(*self);
        return false;
    }
    return true;
}

void VOrvModemPerifRecord_Call::SetCallType(VOrvModem_CallType Value) {
    if (Value == callType_) return;
    callType_ = Value;
    // No lookup follows here. UpdateCall finds the call again by serial after this notice.
    owner_->Notify(*this);
}

void VOrvModemPerifRecord_Call::SetPhone(const std::string& Value) {
    // Compared in normalised form, so setting "T123" on a call holding "123" sends no notice.
    const std::string phone = NormalisedPhone(Value);
    if (phone == phone_) return;
    phone_ = phone;
    owner_->Notify(*this);
}

bool VOrvModemPerifRecord_Call::Finish(VOrvModem_CallFinishReason Reason) {
    const bool underWay = state_ >= vsmcsDialing && state_ <= vsmcsBusy;
    // A call that is neither finished nor under way is only set Idle, unless an Idle call is being
    // aborted. For example, Finish(vsmcfLost) on an Idle call keeps it Idle and sends no notice.
    if (!(state_ == vsmcsFinished || underWay || (state_ == vsmcsIdle && Reason == vsmcfAbort)))
        return SetState(vsmcsIdle);
    VOrvModemPerifRecord_Calls& owner = *owner_;
    if (VOrvDECTModem* engine = owner.Engine())
        engine->FireError(VOrvDECTModemError::Trace, "hangup: reason=" + CallFinishReasonName(Reason));
    // vsmcfNone keeps the state and sets the wish to Idle. PollActive then sends H1 or +CHUP once
    // a second until the modem reports the end; LastHangupTick starts that wait.
    if (Reason == vsmcfNone) {
        WantedState = vsmcsIdle;
        LastHangupTick = owner.Engine() ? owner.Engine()->NodeTimeNow() : 0;
        return true;
    }
    finishReason_ = Reason;
    // The next poll reads the call list again to confirm what changed.
    owner.ListPollRequest = true;
    return SetState(vsmcsFinished);
}

// ------------------------------------------------------------------- calls

VOrvModemPerifRecord_Calls::~VOrvModemPerifRecord_Calls() {
    // Nobody hears of these any more.
    OnNotify = nullptr;
    // The calls are destroyed directly, not through Free, so no Freed notice is sent for them.
    calls_.clear();
}

VOrvModemPerifRecord_Call* VOrvModemPerifRecord_Calls::Add() {
    const std::uint64_t serial = nextSerial_++;
    // Serials only grow and are not reused, so an old serial never finds a newer call.
    calls_.push_back(std::unique_ptr<VOrvModemPerifRecord_Call>(new VOrvModemPerifRecord_Call(*this, serial)));
    Notify(*calls_.back());
    // Looked up again because the listener told of the new call may already have freed it; nullptr
    // is returned then.
    return BySerial(serial);
}

VOrvModemPerifRecord_Call* VOrvModemPerifRecord_Calls::GetItem(int Index) const {
    return Index >= 0 && Index < Count() ? calls_[static_cast<std::size_t>(Index)].get() : nullptr;
}

VOrvModemPerifRecord_Call* VOrvModemPerifRecord_Calls::BySerial(std::uint64_t Serial) const {
    for (const auto& call : calls_)
        if (call->serial_ == Serial) return call.get();
    return nullptr;
}

void VOrvModemPerifRecord_Calls::Clear() {
    // Serials are gathered first because each Free notifies a listener that may change the list.
    // Freeing runs from the newest call backwards and skips calls already gone.
    std::vector<std::uint64_t> serials;
    for (const auto& call : calls_) serials.push_back(call->serial_);
    for (auto it = serials.rbegin(); it != serials.rend(); ++it)
        if (VOrvModemPerifRecord_Call* call = BySerial(*it)) Free(*call);
    ExplicitTransferRequest = false;
}

void VOrvModemPerifRecord_Calls::Notify(VOrvModemPerifRecord_Call& Call) {
    if (OnNotify) OnNotify(Call);
}

void VOrvModemPerifRecord_Calls::Free(VOrvModemPerifRecord_Call& Call) {
    // A call no longer in the list, because it was already freed, is ignored.
    const auto it = std::find_if(calls_.begin(), calls_.end(), [&](const auto& c) { return c.get() == &Call; });
    if (it == calls_.end()) return;
    // Out of the list first: the report of its end finds the list without it.
    std::unique_ptr<VOrvModemPerifRecord_Call> gone = std::move(*it);
    calls_.erase(it);
    // The Freed notice is the last one for this call. The object is destroyed when Free returns,
    // so a listener must not keep the pointer.
    gone->state_ = vsmcsFreed;
    gone->finishReason_ = vsmcfNone;
    Notify(*gone);
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_Calls::VOrvModemPerif_Calls(VOrvModem& Modem, TNotifyCallEvent* Event,
                                           VOrvModemPerifRecord_Calls& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    // Every record change is forwarded to the user's event with the call's current fields. event_
    // points at the event, so a later assignment to it is seen; Detach sets the pointer to null.
    record_.OnNotify = [this](VOrvModemPerifRecord_Call& call) {
        if (event_ && *event_)
            (*event_)(&this->Modem(), &call, call.Phone(), call.CallType(), call.State(), call.Index);
    };
}

// Removes the listener, so a record that outlives the handler no longer calls into it.
VOrvModemPerif_Calls::~VOrvModemPerif_Calls() { record_.OnNotify = nullptr; }

void VOrvModemPerif_Calls::SetCommand(int Command) {
    command_ = Command;
    // kCallNone and kCallAnswered both end the engine's current command; any other value keeps it
    // in progress.
    if (Command == kCallNone || Command == kCallAnswered) Engine().EndCurrentCommand();
}

template <class Which>
void VOrvModemPerif_Calls::FinishEach(VOrvModem_CallFinishReason Reason, Which&& Pick) {
    // Two passes. The matching serials are gathered first, newest first. Each call is then looked
    // up and tested again, since every Finish notifies a listener that may free or change other
    // calls.
    std::vector<std::uint64_t> serials;
    for (int i = record_.Count() - 1; i >= 0; --i)
        if (Pick(*record_.GetItem(i))) serials.push_back(record_.GetItem(i)->Serial());
    for (const std::uint64_t serial : serials) {
        VOrvModemPerifRecord_Call* call = record_.BySerial(serial);
        if (call && Pick(*call)) call->Finish(Reason);
    }
}

VOrvModemPerifRecord_Call* VOrvModemPerif_Calls::UpdateCall(int Index, int Direction, VOrvModem_CallState State,
                                                            VOrvModem_CallType CallType, std::string Phone) {
    // One leading pulse or tone modifier is dropped from the reported number.
    if (!Phone.empty() && IsPhonePrefix(Phone.front())) Phone.erase(0, 1);
    VOrvModemPerifRecord_Call* call = nullptr;
    // A positive Index is the modem's call number and finds its call directly. 0 or -1 means the
    // index is not known and leads to the scoring below.
    if (Index > 0) {
        for (int i = 0; i < record_.Count() && !call; ++i)
            if (record_.GetItem(i)->Index == Index) call = record_.GetItem(i);
    }
    if (!call) {
        // Without a known index, only a known direction (0 outgoing, 1 incoming) can pick or
        // create a call.
        if (Direction != 0 && Direction != 1) return nullptr;
        const std::string reported = Phone.empty() ? std::string() : NormalisedPhone(Phone);
        int best = INT_MIN;
        for (int i = 0; i < record_.Count(); ++i) {
            VOrvModemPerifRecord_Call* candidate = record_.GetItem(i);
            const S st = candidate->State();
            const bool either = st == vsmcsFinished || st == vsmcsIdle || st == vsmcsActive || st == vsmcsHeld;
            // Finished, Idle, Active and Held calls count for the direction stored in Incoming;
            // dialling and ringing states imply their direction.
            const bool outgoing = st == vsmcsDialing || st == vsmcsAlerting || (either && !candidate->Incoming);
            const bool incoming = st == vsmcsIncoming || st == vsmcsWaiting || (either && candidate->Incoming);
            int score = 0;
            if (outgoing || incoming) {
                if ((Direction == 0 && !outgoing) || (Direction == 1 && !incoming)) {
                    score = -2000;
                } else {
                    int base = 0;
                    switch (st) {
                    case vsmcsFinished: base = Direction == 0 ? 20 : -2000; break;
                    case vsmcsIdle: base = 40; break;
                    case vsmcsActive: base = 80; break;
                    case vsmcsHeld: base = 60; break;
                    case vsmcsDialing:
                    case vsmcsAlerting: base = Direction == 0 ? 100 : 0; break;
                    case vsmcsIncoming:
                    case vsmcsWaiting: base = Direction == 1 ? 100 : 0; break;
                    default: break;
                    }
                    // For example, a report of an outgoing call with number N scores 2100 for an
                    // Alerting call with N and 90 for an Active call without a number. An Active
                    // call with another number scores 80 - 2000. A finished call ignores the
                    // number and scores its base of 20.
                    if (reported.empty())
                        score = base + 10;
                    else if (st == vsmcsFinished)
                        score = base;
                    else if (candidate->Phone() == reported)
                        score = base + 2000;
                    else if (candidate->Phone().empty())
                        score = base + 10;
                    else
                        score = base - 2000;
                }
            }
            // The first call is taken whatever its score: an existing call
            // is reused before a new one is made.
            if (!call || score > best) {
                call = candidate;
                best = score;
            }
        }
        if (!call) {
            // Reached only when the record holds no calls, since the loop above takes the first
            // call whatever its score.
            call = record_.Add();
            if (!call) return nullptr;
            // A dial the handler did not place itself.
            if (Direction == 0 && State == vsmcsDialing) call->WantedState = vsmcsActive;
        }
    }
    // Each setter below notifies and may free the call. It is found again by serial after each
    // one, and nullptr is returned once it is gone.
    const std::uint64_t serial = call->Serial();
    if (Index > 0) call->Index = Index;
    if (Direction == 0) {
        call->Incoming = false;
    } else if (Direction == 1) {
        call->Incoming = true;
        // A finished call taken for a new one: let it ring.
        if (call->WantedState == vsmcsFinished) call->WantedState = vsmcsWaiting;
    }
    if (CallType != vsmctUnknown) {
        call->SetCallType(CallType);
        if (!(call = record_.BySerial(serial))) return nullptr;
    }
    if (!Phone.empty()) {
        call->SetPhone(Phone);
        if (!(call = record_.BySerial(serial))) return nullptr;
    }
    // The state is set last, so its notice already carries the new type and number.
    return call->SetState(State) ? call : nullptr;
}

VOrvModemPerifRecord_Call* VOrvModemPerif_Calls::CurrentCall() const {
    // Active data calls come first, newest first. Otherwise the first state in this order that any
    // call has is used, again newest first; Finished and Idle calls are never current.
    for (int i = record_.Count() - 1; i >= 0; --i) {
        VOrvModemPerifRecord_Call* call = record_.GetItem(i);
        if (call->State() == vsmcsActive && call->CallType() == vsmctData) return call;
    }
    for (const S state : {vsmcsActive, vsmcsIncoming, vsmcsDialing, vsmcsAlerting, vsmcsWaiting, vsmcsHeld, vsmcsBusy})
        for (int i = record_.Count() - 1; i >= 0; --i)
            if (record_.GetItem(i)->State() == state) return record_.GetItem(i);
    return nullptr;
}

THangupCheck VOrvModemPerif_Calls::HangupCheck(const VOrvModemPerifRecord_Call& Call) {
    const S state = Call.State();
    const S wanted = Call.WantedState;
    // The wanted number is normalised like Phone(), so both sides of the comparisons below are in
    // one form.
    const std::string wantedPhone = Call.WantedPhone.empty() ? std::string() : NormalisedPhone(Call.WantedPhone);
    THangupCheck result = THangupCheck::Nothing;
    // End when the wish is to be rid of a call still going. End also when an Active or Held wish
    // meets a call whose known type or number differs from a known wanted one.
    if ((wanted == vsmcsFinished || wanted == vsmcsIdle) && state != vsmcsFinished && state != vsmcsIdle)
        result = THangupCheck::End;
    else if ((wanted == vsmcsActive || wanted == vsmcsHeld) && state != vsmcsFinished &&
             ((Call.CallType() != vsmctUnknown && Call.WantedCallType != vsmctUnknown &&
               Call.CallType() != Call.WantedCallType) ||
              (!Call.Phone().empty() && !wantedPhone.empty() && Call.Phone() != wantedPhone)))
        result = THangupCheck::End;
    // Leave overrides End for a call under way whose wish is Dialing to Held and whose type and
    // number equal the wanted ones exactly. An unknown type or empty number matches only an
    // equally unknown or empty wish.
    if (state >= vsmcsDialing && state <= vsmcsBusy && wanted >= vsmcsDialing && wanted <= vsmcsHeld &&
        Call.CallType() == Call.WantedCallType && Call.Phone() == wantedPhone)
        result = THangupCheck::Leave;
    return result;
}

// ----------------------------------------------------------------- the poll

void VOrvModemPerif_Calls::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;

    // A dial that is to end: any character ends it; then "H1" (or "+CHUP")
    // every second until the modem reports its end.
    VOrvModemPerifRecord_Call* current = dialInProgress_ ? CurrentCall() : nullptr;
    // Only a dial known to be in flight is handled here. dialInProgress_ is set when CommandDone
    // claims a D command.
    const bool dialing = current && (current->State() == vsmcsDialing || current->State() == vsmcsAlerting);
    if (dialing) {
        if (current->WantedState == vsmcsFinished) {
            // A bare CR interrupts the dial. SentRaw, when told of a raw line, calls
            // Finish(vsmcfNone), which turns the wish into Idle for the branch below.
            SendRaw(TheTime, "\r");
        } else if (current->WantedState == vsmcsIdle &&
                   TicksElapsed(current->LastHangupTick, kDialAbortEveryMs, TheTime)) {
            current->LastHangupTick = TheTime;
            // dialAbortChoice_ is 2 after H1 was answered with ERROR, or when ModelQuirks set it;
            // +CHUP is used then.
            AddCommand(dialAbortChoice_ == 2 ? "+CHUP" : "H1", true, true);
        }
        // Any other command would be a character that ends the dial too.
        return;
    }

    // The steps below run in priority order, and most return once they have queued a command.
    if (!MaySend(TheTime) || !Engine().IsHandlerReady<VOrvModemPerif_Network>()) return;
    ReportingSteps();

    bool listWanted = false;
    // HangupStep also asks for the list when an active call that is to end has no index yet.
    HangupStep(listWanted);

    // Answer a call that is to be taken.
    for (int i = 0; i < record_.Count(); ++i) {
        const VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
        // A ringing call wished Active is answered. The return leaves list reading and dialling
        // for a later poll.
        if ((call.State() == vsmcsIncoming || call.State() == vsmcsWaiting) && call.WantedState == vsmcsActive) {
            AddCommand("A", false, false);
            return;
        }
    }

    // The call list.
    bool underWay = false;
    for (int i = 0; i < record_.Count(); ++i) {
        const S state = record_.GetItem(i)->State();
        underWay = underWay || (state >= vsmcsDialing && state <= vsmcsBusy);
    }
    const std::uint32_t interval = record_.CurrentECAM == 1 ? kListPollReportedMs : kListPollMs;
    // The list is read when HangupStep needs indexes, when it was never read, on request, or
    // periodically while a call is under way. The first query not known to fail is used: +CLCC,
    // then ^SCNI, then +CPAS. If none was queued, dialling may go on.
    if (listWanted || !listKnown_ || record_.ListPollRequest ||
        (underWay && TicksElapsed(lastListPoll_, interval, TheTime))) {
        bool queued = false;
        if (support_.clcc == 1)
            queued = AddCommand("+CLCC", false, true);
        else if (support_.scni == 1)
            queued = AddCommand("^SCNI", false, true);
        else if (support_.cpas != 2)
            queued = AddCommand("+CPAS", false, true);
        if (queued) return;
    }

    // One dial a poll.
    for (int i = 0; i < record_.Count(); ++i) {
        VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
        if (call.State() != vsmcsIdle || call.WantedState == vsmcsFinished || call.WantedState == vsmcsIdle ||
            call.WantedPhone.empty())
            continue;
        if (!IsDialString(call.WantedPhone)) {
            // It would not be a dial of this number, or not one alone.
            call.Finish(vsmcfAbort);
            return;
        }
        // A voice dial ends with ';' so that the modem stays in command mode; a data dial does
        // not. Only the first idle call with a number is dialled each poll.
        AddCommand("D" + call.WantedPhone + (call.WantedCallType == vsmctData ? "" : ";"), true, true);
        return;
    }
}

void VOrvModemPerif_Calls::ReportingSteps() {
    auto middle = [this](const std::string& command) { AddCommand(command, false, false); };
    // A command without an answer line goes last: an ERROR that ends the
    // line is then its own or an earlier command's, never a later one's.
    auto silent = [this](const std::string& command) { AddCommand(command, false, true); };
    // Each unknown feature (support 0) is probed with a test or read command, again on each poll,
    // until an answer in ListLine or Final sets it to 1 or 2.
    if (support_.chld == 0) middle("+CHLD=?");
    if (support_.s7 == 0) middle("S7?");
    if (support_.clcc == 0) silent("+CLCC=?");
    if (support_.scni == 0) silent("^SCNI=?");
    if (support_.ecam == 0) middle("*ECAM=?");
    if (support_.ecam == 1) {
        // A wish of -2 is treated like 1, here and for +CRC and +CLIP below; a wish of -1 leaves
        // the setting alone.
        if (record_.CurrentECAM != 1 && (record_.WantedECAM == -2 || record_.WantedECAM == 1))
            silent("*ECAM=1");
        else if (record_.CurrentECAM != 0 && record_.WantedECAM == 0)
            silent("*ECAM=0");
    }
    struct Mode {
        const char* name;
        std::uint8_t support;
        const std::uint8_t* values;
        int wanted, current;
    };
    // +CRC and +CLIP share one procedure. values holds, for values 0 and 1, whether the test
    // answer listed them (1) or not (2).
    for (const Mode& m : {Mode{"+CRC", support_.crc, support_.crcValues, record_.WantedCRC, record_.CurrentCRC},
                          Mode{"+CLIP", support_.clip, support_.clipValues, record_.WantedCLIP,
                               record_.CurrentCLIP}}) {
        if (m.support == 0) {
            middle(std::string(m.name) + "=?");
        } else if (m.support == 1 && m.wanted != -1) {
            // The target steps down from the wish to the highest value not marked 2. For example,
            // wish 1 with values {1, 2} gives 0; with both marked 2 it gives -1 and nothing is
            // sent. A value is sent only when it differs from the current one.
            int target = m.wanted == -2 ? 1 : m.wanted;
            while (target > 1 || (target >= 0 && m.values[target] == 2)) --target;
            if (target >= 0 && target != m.current) silent(std::string(m.name) + "=" + std::to_string(target));
        }
    }
}

bool VOrvModemPerif_Calls::HangupStep(bool& ListWanted) {
    // The greatest HangupCheck result among the calls that pick accepts.
    auto check = [this](auto&& pick) {
        THangupCheck result = THangupCheck::Nothing;
        for (int i = 0; i < record_.Count(); ++i) {
            const VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
            if (pick(call)) result = std::max(result, HangupCheck(call));
        }
        return result;
    };
    if (check([](const auto&) { return true; }) == THangupCheck::End) {
        // "H" ends every call; some modems take it only alone on its line.
        AddCommand("H", !hangupSharing_, !hangupSharing_);
        return true;
    }
    // Otherwise +CHUP ends ringing calls that are to end, or held calls that are to end when no
    // ringing call gave any result.
    const THangupCheck ringing =
        check([](const auto& c) { return c.State() == vsmcsIncoming || c.State() == vsmcsWaiting; });
    if (ringing == THangupCheck::End ||
        (ringing == THangupCheck::Nothing &&
         check([](const auto& c) { return c.State() == vsmcsHeld; }) == THangupCheck::End)) {
        AddCommand("+CHUP", false, true);
        return true;
    }
    // Single active calls are ended one at a time only with +CHLD support. For example, call 3
    // gets "+CHLD=13" when the test answer listed 1x. An active call without an index asks for the
    // list first.
    if (support_.chld != 1) return false;
    bool queued = false;
    for (int i = 0; i < record_.Count(); ++i) {
        const VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
        if (call.State() != vsmcsActive || HangupCheck(call) != THangupCheck::End) continue;
        if (call.Index > 0 && InRangeList(chldList_, call.Index + 10)) {
            AddCommand("+CHLD=" + std::to_string(call.Index + 10), false, true);
            queued = true;
        } else if (call.Index <= 0) {
            ListWanted = true;
        }
    }
    // +CHLD=4 is queued only when no single hang-up was and the modem listed 4. Its OK in Final
    // finishes every call and clears the request.
    if (!queued && InRangeList(chldList_, 4) && record_.ExplicitTransferRequest) {
        AddCommand("+CHLD=4", false, true);
        queued = true;
    }
    return queued;
}

// ---------------------------------------------------------------- claiming

void VOrvModemPerif_Calls::CommandDone(std::uint32_t TheTime, std::string& Commands) {
    using F = TCommandForm;
    // A command name that the next character ends.
    auto ends = [&](std::size_t at) { return at >= Commands.size() || Commands[at] == ' ' || Commands[at] == ';'; };
    // "+CPAS" and "+CLCC" are compared exactly, as some modems know only
    // these spellings.
    auto exact = [&](std::string_view name, int exec, int test) {
        // The test form is tried first, since "+CPAS=?" also begins with "+CPAS". The bare name
        // counts only when a blank, ';' or the end follows, so "+CPASX" is not claimed.
        const std::string testForm = std::string(name) + "=?";
        if (StartsWith(Commands, testForm)) {
            Commands.erase(0, testForm.size());
            return test;
        }
        if (StartsWith(Commands, name) && ends(name.size())) {
            Commands.erase(0, name.size());
            return exec;
        }
        return static_cast<int>(kCallNone);
    };
    auto markAll = [this] {
        for (int i = 0; i < record_.Count(); ++i) {
            VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
            // Before a list query, every call that is not Idle is marked. Answer lines unmark the
            // calls they name, and Final finishes the calls still marked.
            call.NotListed = call.State() != vsmcsIdle;
        }
    };
    struct Reporting {
        std::string_view name;
        int test, read, set;
    };
    static constexpr Reporting kReporting[] = {
        {"*ECAM", kCallECAMTest, kCallECAMRead, kCallECAMSet},
        {"+CRC", kCallCRCTest, kCallCRCRead, kCallCRCSet},
        {"+CLIP", kCallCLIPTest, kCallCLIPRead, kCallCLIPSet},
    };
    // Kept so that a line naming none of these commands is restored unchanged.
    const std::string before = Commands;
    std::string params;
    int command = kCallNone;
    if ((command = exact("+CPAS", kCallCPAS, kCallCPASTest)) != kCallNone) {
    } else if ((command = exact("+CLCC", kCallCLCC, kCallCLCCTest)) != kCallNone) {
        if (command == kCallCLCC) markAll();
    } else if (const Reporting* r = std::find_if(std::begin(kReporting), std::end(kReporting),
                                                 [&](const Reporting& m) { return HeadIs(Commands, m.name); });
               r != std::end(kReporting)) {
        const F f = ClaimCommand(Commands, r->name, &params);
        command = f == F::Read ? r->read : f == F::Test ? r->test : f == F::Set ? r->set : kCallNone;
        // The parameters are saved so that Final can tell which value was set, or whether +CHLD=4
        // was sent.
        if (f == F::Set) argument_ = params;
    } else if (ClaimCommand(Commands, "+CHUP", &params) != F::None) {
        command = kCallCHUP;
    } else if (const F f = ClaimCommand(Commands, "+CHLD", &params); f != F::None) {
        command = f == F::Test ? kCallCHLDTest : f == F::Set ? kCallCHLDSet : kCallNone;
        if (f == F::Set) argument_ = params;
    } else if (const F f = ClaimCommand(Commands, "^SCNI", &params); f != F::None) {
        // Any form of ^SCNI other than the test form counts as the list query.
        command = f == F::Test ? kCallSCNITest : kCallSCNI;
        if (command == kCallSCNI) markAll();
    } else if (HeadIs(Commands, "S7?")) {
        Commands.erase(0, 3);
        command = kCallS7Read;
    } else if (HeadIs(Commands, "A") && ends(1)) {
        Commands.erase(0, 1);
        command = kCallAnswer;
    } else if (HeadIs(Commands, "H")) {
        std::size_t n = 1;
        while (n < Commands.size() && IsDigit(Commands[n])) ++n;
        if (ends(n)) {
            // H1 is told apart because its OK finishes only outgoing calls, while H, H0 or other
            // digits finish every call.
            command = n == 2 && Commands[1] == '1' ? kCallH1 : kCallH;
            Commands.erase(0, n);
        }
    } else if (HeadIs(Commands, "D")) {
        // A leading T or P modifier is skipped. The number runs to the next blank or ';', and a
        // ';' (a voice call) is claimed together with it.
        const std::size_t at = HeadIs(Commands, "DT") || HeadIs(Commands, "DP") ? 2 : 1;
        const std::size_t end = Commands.find_first_of(" ;", at);
        std::string number = Commands.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const bool voice = end != std::string::npos && Commands[end] == ';';
        Commands.erase(0, end == std::string::npos ? Commands.size() : end + (voice ? 1 : 0));
        command = kCallDial;
        if (!voice) {
            // A claimed dial is recorded as an outgoing call at once; scoring in UpdateCall reuses
            // the call whose number matches.
            UpdateCall(-1, 0, vsmcsDialing, vsmctData, number);
        } else {
            // Calls with the caller's number hidden or shown, and service
            // codes, are no calls to follow.
            const bool restriction = number.compare(0, 4, "*31#") == 0 || number.compare(0, 4, "#31#") == 0;
            // For example, "*31#123" carries a restriction prefix and "*21*123#" is a service
            // code; neither is tracked as a call.
            const bool serviceCode = number.size() >= 2 && number.front() == '*' && number.back() == '#';
            if (!restriction && !serviceCode) UpdateCall(-1, 0, vsmcsDialing, vsmctVoice, number);
        }
    }
    if (command == kCallNone) {
        Commands = before;
        return;
    }
    // "H1" and "+CHUP" sent to end a dial leave the dial running until one
    // of them is answered; any other command replaces it.
    if (command == kCallDial)
        dialInProgress_ = true;
    else if (command != kCallH1 && command != kCallCHUP)
        dialInProgress_ = false;
    command_ = command;
    SetStartTick(TheTime);
}

// -------------------------------------------------------------- the answers

void VOrvModemPerif_Calls::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                       bool& Handled) {
    using R = VOrvDECTModemResult;
    const R result = Engine().CurrentResult();
    if (result == R::Dropped) {
        // A result that ended a combined line early. The results of a dial
        // and the modem's own reports are what they say; anything else may
        // belong to a later command of the line and proves nothing here.
        // A command that went alone on its line is answered by it, and so
        // is a query whose answer line has not come.
        const R own = Modem().ClassifyResult(Line);
        bool mine = false;
        switch (command_) {
        case kCallDial:
        case kCallH1:
        case kCallCPAS:
        case kCallCPASTest:
        case kCallCHLDTest:
        case kCallS7Read:
        case kCallECAMTest:
        case kCallECAMRead:
        case kCallCRCTest:
        case kCallCRCRead:
        case kCallCLIPTest:
        case kCallCLIPRead:
            mine = true;
            break;
        case kCallCHUP:
            mine = dialInProgress_;
            break;
        case kCallH:
            mine = !hangupSharing_;
            break;
        default:
            break;
        }
        // A result the current command must own is taken as its final result, and so are ring and
        // connect reports. Otherwise the handler drops its command but keeps a running dial as
        // current.
        if (mine || own == R::Ring || own == R::Connect)
            Final(own, Line, Handled);
        else if (command_ != kCallNone)
            SetCommand(dialInProgress_ ? kCallDial : kCallNone);
        return;
    }
    // Any other final result goes to Final; intermediate lines go to ListLine.
    if (result != R::Intermediate) {
        Final(result, Line, Handled);
        return;
    }
    ListLine(LineText(Line), Advance, Handled);
    (void)TheTime;
}

void VOrvModemPerif_Calls::ListLine(const std::string& Text, bool& Advance, bool& Handled) {
    auto after = [&](std::size_t n) { return Text.substr(n); };
    if (command_ == kCallS7Read) {
        // The register's value alone on its line, in seconds ("050").
        std::string value = TrimControls(Text);
        // Up to three digits; for example, "050" gives 50 s. A value outside 1 to 255 is not taken
        // as S7, and the line goes through the checks below.
        const int seconds = !value.empty() && std::all_of(value.begin(), value.end(), IsDigit) && value.size() <= 3
                                ? CutInteger(value, 0)
                                : 0;
        if (seconds >= 1 && seconds <= 255) {
            carrierWaitS_ = seconds;
            support_.s7 = 1;
            Handled = true;
            return;
        }
    }
    if (Begins(Text, "+CRING:", true)) {
        Handled = true;
        const std::string type = UpperAscii(TrimControls(after(7)));
        // The ringing call gets an unknown index. Its wish is set to Waiting, for which
        // HangupCheck gives no End, so it is not refused.
        if (VOrvModemPerifRecord_Call* call =
                UpdateCall(0, 1, vsmcsWaiting, type == "VOICE" ? vsmctVoice : vsmctUnknown, std::string()))
            call->WantedState = vsmcsWaiting;
        return;
    }
    if (Begins(Text, "+CLCC: ", false)) {
        // A +CLCC line while another command is current is not taken here, and Advance is set.
        if (command_ != kCallCLCC) {
            Advance = true;
            return;
        }
        Handled = true;
        const auto items = Items(after(7));
        static constexpr S kStates[] = {vsmcsActive, vsmcsHeld, vsmcsDialing, vsmcsAlerting, vsmcsIncoming,
                                        vsmcsWaiting};
        const int stat = ItemNumber(items, 2, -1);
        // stat 0 to 5 gives Active, Held, Dialing, Alerting, Incoming or Waiting; an unreadable
        // stat gives Active. For example, "+CLCC: 1,0,0,0,0,"123",129" makes call 1 an outgoing,
        // active voice call.
        const S state = stat >= 0 && stat <= 5 ? kStates[stat] : vsmcsActive;
        const int dir = ItemNumber(items, 1, -1);
        if (VOrvModemPerifRecord_Call* call = UpdateCall(ItemNumber(items, 0, 0), dir == 0 || dir == 1 ? dir : -1,
                                                         state, TypeFromMode(ItemNumber(items, 3, -1)),
                                                         PhoneWithType(items, 5)))
            call->NotListed = false;
        return;
    }
    if (Begins(Text, "^SCNI: ", false)) {
        if (command_ != kCallSCNI) {
            Advance = true;
            return;
        }
        Handled = true;
        const auto items = Items(after(7));
        const int status = ItemNumber(items, 1, -1);
        // Status 0 gives Held, 2 gives Waiting, a missing status gives Idle and any other gives
        // Active. The direction is always outgoing.
        const S state = status == 0 ? vsmcsHeld : status == 2 ? vsmcsWaiting : status == -1 ? vsmcsIdle : vsmcsActive;
        if (VOrvModemPerifRecord_Call* call =
                UpdateCall(ItemNumber(items, 0, 0), 0, state, vsmctUnknown, PhoneWithType(items, 2)))
            call->NotListed = false;
        return;
    }
    if (Begins(Text, "+CHLD: ", false)) {
        if (command_ != kCallCHLDTest) {
            Advance = true;
            return;
        }
        Handled = true;
        support_.chld = 1;
        // For example, "(0,1,1x,2,2x,3,4)" lets HangupStep send +CHLD=11 to 17 and +CHLD=4.
        chldList_ = ChldRangeList(after(7));
        SetCommand(kCallAnswered);
        return;
    }
    if (Begins(Text, "+CPAS: ", false)) {
        // Any +CPAS line proves support, even when another command is current.
        support_.cpas = 1;
        if (command_ == kCallCPAS) {
            Handled = true;
            SetCommand(kCallAnswered);
            std::string rest = after(7);
            CutBlanks(rest);
            const int activity = CutInteger(rest, -1);
            // Activity 0 means nothing is under way: each call under way finishes as lost, and the
            // list counts as read. Activity 4 makes every dialling or ringing call Active.
            if (activity == 0) {
                // Nothing under way: every call has ended.
                FinishEach(vsmcfLost, [](const VOrvModemPerifRecord_Call& c) {
                    return c.State() != vsmcsIdle && c.State() != vsmcsFinished;
                });
                listKnown_ = true;
                record_.ListPollRequest = false;
                lastListPoll_ = Engine().NodeTimeNow();
            } else if (activity == 4) {
                // Serials are gathered first, since each SetState notifies a listener that may
                // free calls.
                std::vector<std::uint64_t> serials;
                for (int i = 0; i < record_.Count(); ++i) serials.push_back(record_.GetItem(i)->Serial());
                for (const std::uint64_t serial : serials) {
                    VOrvModemPerifRecord_Call* call = record_.BySerial(serial);
                    if (!call) continue;
                    const S s = call->State();
                    if (s == vsmcsDialing || s == vsmcsAlerting || s == vsmcsIncoming || s == vsmcsWaiting)
                        call->SetState(vsmcsActive);
                }
            }
        } else if (command_ == kCallCPASTest) {
            Handled = true;
            SetCommand(kCallAnswered);
        } else {
            Advance = true;
        }
        return;
    }
    if (Begins(Text, "*ECAM: ", true)) {
        if (command_ == kCallECAMTest) {
            Handled = true;
            support_.ecam = 1;
            SetCommand(kCallAnswered);
        } else if (command_ == kCallECAMRead) {
            Handled = true;
            std::string rest = after(7);
            CutBlanks(rest);
            const int n = CutInteger(rest, -1);
            // Only 0 or 1 is a valid read answer; anything else marks *ECAM as unsupported.
            if (n == 0 || n == 1) {
                support_.ecam = 1;
                record_.CurrentECAM = n;
            } else {
                support_.ecam = 2;
            }
            SetCommand(kCallAnswered);
        } else {
            Advance = true;
        }
        return;
    }
    if (Begins(Text, "*ECAV: ", false)) {
        Handled = true;
        const auto items = Items(after(7));
        const int status = ItemNumber(items, 1, -1);
        static constexpr S kStates[] = {vsmcsIdle,   vsmcsDialing,  vsmcsAlerting, vsmcsActive,
                                        vsmcsHeld,   vsmcsIncoming, vsmcsWaiting,  vsmcsBusy};
        // Status 0 to 7 gives Idle, Dialing, Alerting, Active, Held, Incoming, Waiting or Busy,
        // and any other status gives Active. The direction follows from the dialling or ringing
        // states, and the number (items 5 and 6) is used only for Dialing.
        const S state = status >= 0 && status <= 7 ? kStates[status] : vsmcsActive;
        const int direction = state == vsmcsDialing || state == vsmcsAlerting ? 0
                              : state == vsmcsIncoming || state == vsmcsWaiting ? 1
                                                                                 : -1;
        UpdateCall(ItemNumber(items, 0, 0), direction, state, TypeFromMode(ItemNumber(items, 2, -1)),
                   state == vsmcsDialing ? PhoneWithType(items, 5) : std::string());
        return;
    }
    for (const bool clip : {false, true}) {
        const std::string_view name = clip ? "+CLIP: " : "+CRC: ";
        if (!Begins(Text, name, true)) continue;
        std::uint8_t& support = clip ? support_.clip : support_.crc;
        std::uint8_t* values = clip ? support_.clipValues : support_.crcValues;
        int& current = clip ? record_.CurrentCLIP : record_.CurrentCRC;
        const std::string value = after(name.size());
        if (command_ == (clip ? kCallCLIPTest : kCallCRCTest)) {
            Handled = true;
            support = 1;
            const std::string list = TestValueList(value);
            // Each of 0 and 1 is marked 1 when the test answer lists it, otherwise 2;
            // ReportingSteps uses this to choose the value to set.
            for (int v = 0; v <= 1; ++v) values[v] = InRangeList(list, v) ? 1 : 2;
            SetCommand(kCallAnswered);
        } else if (command_ == (clip ? kCallCLIPRead : kCallCRCRead)) {
            Handled = true;
            std::string rest = value;
            CutBlanks(rest);
            const int n = CutInteger(rest, -1);
            if (n == 0 || n == 1) {
                // A value that was read back proves that value usable.
                values[n] = 1;
                current = n;
            }
            SetCommand(kCallAnswered);
        } else if (clip) {
            // A caller's number, as the modem tells it while a call rings.
            const auto items = Items(value);
            // Only lines with more than two items are taken as a caller's number; shorter ones are
            // passed on with Advance.
            if (items.size() > 2) {
                Handled = true;
                UpdateCall(0, 1, vsmcsIncoming, vsmctUnknown, PhoneWithType(items, 0));
            } else {
                Advance = true;
            }
        } else {
            Advance = true;
        }
        return;
    }
    // These commands have no answer line: a line that nobody took belongs
    // to a command after them, which the modem only runs once they went well.
    switch (command_) {
    case kCallH:
    case kCallH1:
    case kCallCHUP:
    case kCallCHLDSet:
    case kCallCLCCTest:
    case kCallSCNITest:
    case kCallECAMSet:
    case kCallCRCSet:
    case kCallCLIPSet:
        if (!Handled) Advance = true;
        break;
    default:
        break;
    }
}

void VOrvModemPerif_Calls::Final(VOrvDECTModemResult Result, const std::string&, bool& Handled) {
    using R = VOrvDECTModemResult;
    auto any = [](const VOrvModemPerifRecord_Call&) { return true; };
    // While "H1" or "+CHUP" is to end a dial, every result but their own OK
    // or ERROR is the dial's.
    int command = command_;
    if (dialInProgress_ && (command == kCallH1 || command == kCallCHUP) && Result != R::OK && Result != R::Error)
        command = kCallDial;
    switch (Result) {
    case R::OK:
        switch (command) {
        case kCallH:
            // OK to H finishes every call as hung up. OK to H1 finishes only outgoing calls and
            // records that H1 works for later aborts.
            FinishEach(vsmcfHangup, any);
            break;
        case kCallH1:
            dialAbortChoice_ = 1;
            dialInProgress_ = false;
            FinishEach(vsmcfHangup, [](const VOrvModemPerifRecord_Call& c) { return !c.Incoming; });
            break;
        case kCallCHLDSet: {
            std::string rest = argument_;
            // Only +CHLD=4 finishes calls here; +CHLD=1x changes nothing at this point.
            if (CutInteger(rest, -1) == 4) {
                FinishEach(vsmcfHangup, any);
                record_.ExplicitTransferRequest = false;
            }
            break;
        }
        case kCallCLCC:
        case kCallSCNI: {
            // What the list did not name has ended.
            std::vector<std::uint64_t> serials;
            for (int i = record_.Count() - 1; i >= 0; --i)
                if (record_.GetItem(i)->NotListed) serials.push_back(record_.GetItem(i)->Serial());
            for (const std::uint64_t serial : serials) {
                VOrvModemPerifRecord_Call* call = record_.BySerial(serial);
                // Tested again because an earlier Finish may have led the listener to change
                // calls.
                if (!call || !call->NotListed) continue;
                call->NotListed = false;
                // A call still marked was not in the list and finishes as lost, unless it is Idle
                // (not yet dialled).
                if (call->State() != vsmcsIdle) call->Finish(vsmcfLost);
            }
            listKnown_ = true;
            record_.ListPollRequest = false;
            lastListPoll_ = Engine().NodeTimeNow();
            break;
        }
        case kCallCLCCTest:
            support_.clcc = 1;
            break;
        case kCallS7Read:
            // An OK without a value: the wait stays unknown.
            if (support_.s7 == 0) support_.s7 = 2;
            break;
        case kCallSCNITest:
            support_.scni = 1;
            break;
        case kCallECAMSet:
        case kCallCRCSet:
        case kCallCLIPSet: {
            std::string rest = argument_;
            // The value that was set is read back from the saved argument; an unreadable one
            // leaves the current setting unchanged.
            const int value = CutInteger(rest, INT_MIN);
            if (value != INT_MIN)
                (command == kCallECAMSet ? record_.CurrentECAM
                 : command == kCallCRCSet ? record_.CurrentCRC
                                          : record_.CurrentCLIP) = value;
            break;
        }
        default:
            break;
        }
        break;
    case R::Connect:
        // The call stands; the dial stays the command in progress, so that
        // a NO CARRIER later ends it.
        if (command == kCallDial) command_ = kCallDial;
        // A CONNECT outside a dial is taken as an incoming data call becoming Active.
        UpdateCall(-1, command == kCallDial ? 0 : 1, vsmcsActive, vsmctData, std::string());
        return;
    case R::Ring:
        // A RING makes an incoming call Alerting, reusing a call by scoring or creating one.
        UpdateCall(0, 1, vsmcsAlerting, vsmctUnknown, std::string());
        return;
    case R::NoCarrier:
        // NO CARRIER and BUSY finish calls only for a dial; for any other command they only end
        // that command.
        if (command == kCallDial)
            FinishEach(vsmcfNOCARRIER, [](const VOrvModemPerifRecord_Call& c) {
                return c.State() == vsmcsDialing || c.State() == vsmcsAlerting || c.State() == vsmcsActive;
            });
        break;
    case R::Busy:
        if (command == kCallDial)
            FinishEach(vsmcfBUSY, [](const VOrvModemPerifRecord_Call& c) {
                return c.State() == vsmcsDialing || c.State() == vsmcsAlerting;
            });
        break;
    case R::Error:
        switch (command) {
        case kCallCPAS:
            support_.cpas = 2;
            Handled = true;
            break;
        case kCallDial:
            // Refused: the dial ends without a reason, with the modem's
            // words for the user.
            for (int i = 0; i < record_.Count(); ++i) {
                VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
                // The modem's result text is kept on each outgoing dialling call. SetState keeps
                // that text when the state becomes Finished, so the user sees it.
                if (!call.Incoming && (call.State() == vsmcsDialing || call.State() == vsmcsAlerting))
                    call.finishText_ = TrimControls(Engine().ResultLine());
            }
            UpdateCall(-1, 0, vsmcsFinished, vsmctUnknown, std::string());
            Handled = true;
            break;
        case kCallH1:
            // H1 was refused, so later aborts use +CHUP.
            dialAbortChoice_ = 2;
            Handled = true;
            break;
        case kCallS7Read:
            support_.s7 = 2;
            Handled = true;
            break;
        case kCallCHLDTest:
            support_.chld = 2;
            chldList_.clear();
            Handled = true;
            break;
        case kCallCLCCTest:
            support_.clcc = 2;
            Handled = true;
            break;
        case kCallSCNITest:
            support_.scni = 2;
            Handled = true;
            break;
        case kCallECAMTest:
            support_.ecam = 2;
            Handled = true;
            break;
        case kCallCRCTest:
            support_.crc = 2;
            Handled = true;
            break;
        case kCallCLIPTest:
            support_.clip = 2;
            Handled = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // The dial has its result; an answer to "H1" or "+CHUP" leaves it
    // running unless it ended the call.
    if (command == kCallDial) dialInProgress_ = false;
    // A dial kept running through H1 or +CHUP answers stops counting once no call is current.
    if (dialInProgress_ && !CurrentCall()) dialInProgress_ = false;
    SetCommand(dialInProgress_ ? kCallDial : kCallNone);
}

void VOrvModemPerif_Calls::SentRaw(std::uint32_t, const std::string& Line) {
    // An empty raw line sends no character, so it leaves a dial alone.
    if (Line.empty()) return;
    // Any character ends a dial in progress.
    VOrvModemPerifRecord_Call* current = CurrentCall();
    // Finish(vsmcfNone) keeps the state but sets the wish to Idle, so PollActive follows with H1
    // or +CHUP every second.
    if (current && !current->Incoming && (current->State() == vsmcsDialing || current->State() == vsmcsAlerting))
        current->Finish(vsmcfNone);
}

void VOrvModemPerif_Calls::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    // Only a leading D or H adds time and is cut from Commands; anything else adds nothing and
    // stays.
    if (HeadIs(Commands, "D")) {
        Ms += carrierWaitS_ > 0 ? static_cast<std::uint32_t>(carrierWaitS_) * 1000u + kDialMarginMs : kDialReplyMs;
        CutFirstCommand(Commands);
    } else if (HeadIs(Commands, "H")) {
        Ms += kHangupReplyMs;
        CutFirstCommand(Commands);
    }
}

void VOrvModemPerif_Calls::ModelQuirks(const std::string& Manufacturer, const std::string&) {
    // An empty manufacturer leaves every setting as it is.
    if (Manufacturer.empty()) return;
    const bool siemens = Manufacturer == "SIEMENS";
    // Every manufacturer but one sends H sharing a line and has ^SCNI marked unsupported. Every
    // manufacturer but one has *ECAM marked unsupported, so those probes are never sent.
    hangupSharing_ = !siemens;
    if (!siemens) support_.scni = 2;
    if (Manufacturer != "ERICSSON") support_.ecam = 2;
    dialAbortChoice_ = Manufacturer == "WAVECOM" ? 2 : 0;
}

void VOrvModemPerif_Calls::Restart(std::uint32_t TheTime) {
    // Everything learned about the modem is forgotten, and every call is freed with a notice, so
    // the probes and the first list read run again.
    VOrvModemPerif::Restart(TheTime);
    support_ = TCallsSupport();
    carrierWaitS_ = 0;
    chldList_.clear();
    listKnown_ = false;
    hangupSharing_ = false;
    lastListPoll_ = TheTime;
    record_.Clear();
}

void VOrvModemPerif_Calls::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    // Only the command in flight is dropped; the calls and what was learned about the modem stay.
    command_ = kCallNone;
    dialInProgress_ = false;
    SetWaiting(false);
}

void VOrvModemPerif_Calls::Detach() {
    VOrvModemPerif::Detach();
    // With event_ null, record notices no longer reach the user.
    event_ = nullptr;
}

std::string VOrvModemPerif_Calls::GetHint() const {
    return Engine().GetLanguageText("HintCalls", ModemTextDefault("HintCalls"));
}

bool VOrvModemPerif_Calls::IsReadyToGo() const {
    // Ready when the modem's CFUN state is off, or once the four gating probes have answers and
    // the list has been read.
    return Modem().Operation().CFUN() == vsmpOperation_CFUNStateOff ||
           (support_.clcc != 0 && support_.scni != 0 && support_.ecam != 0 && support_.chld != 0 && listKnown_);
}

void VOrvModemPerif_Calls::VoteDataMode(bool& WantCommand, bool& WantData) {
    VOrvModemPerif::VoteDataMode(WantCommand, WantData);
    for (int i = 0; i < record_.Count(); ++i) {
        const VOrvModemPerifRecord_Call& call = *record_.GetItem(i);
        const bool dataCall = call.WantedCallType == vsmctData;
        // Any call not in its wanted state, or any call not wished to be a data call, keeps
        // command mode wanted. Data mode is wanted only for a data call that is active as wished.
        if (!(dataCall && call.State() == call.WantedState)) WantCommand = true;
        if (dataCall && call.CallType() == vsmctData && call.State() == vsmcsActive &&
            call.WantedState == vsmcsActive)
            WantData = true;
    }
}

}  // namespace qv
