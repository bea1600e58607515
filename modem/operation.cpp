/*
 * Keeps the phone's functionality level (+CFUN, or ^SMSO to switch it off), its error reporting
 * (+CMEE), its clock (+CCLK), its alarms and its battery readings (+CBC, ^SBC, *EBCA) in line with
 * what the record asks for. PollActive queues test commands first and then the set or read
 * commands that move towards the targets. CommandDone notes which query the engine is sending.
 * ReceiveLine passes the matching answer to Answer and the final result to Final. Both update a
 * support table (0 untested, 1 supported, 2 not) and the record. The record's events are held back
 * between BeginUpdate and EndUpdate, and a change to its wishes recomputes the targets.
 */
#include "modem/operation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/hex_text.h"
#include "core/range_list.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/modem_texts.h"
#include "platform/wall_clock.h"

namespace qv {

namespace {

// The clock and the battery are asked no more often than this.
constexpr std::uint32_t kShortestRepeatMs = 5000;
// A clock offset within a second of the wish is the wish.
constexpr double kOneSecond = 1.0 / 86400.0;
// A "*EBCA" line this long is a report, a shorter one some other answer.
constexpr std::size_t kShortestReport = 16;

// Off, On and Sleep sit at indexes 0 to 2; every caller keeps Unknown away from this function.
constexpr std::size_t CfunIndex(VOrvModemPerifOperation_CFUNState s) { return static_cast<std::size_t>(s) - 1; }
// For the values 0 to 2 the index equals the +CMEE number, as in the loop over the test answer.
constexpr std::size_t CmeeIndex(VOrvModemPerifOperation_CMEEValue v) { return static_cast<std::size_t>(v) - 2; }

// A wished interval of 1000 ms becomes 5000 ms.
std::uint32_t RepeatAtLeast(std::uint32_t ms) { return std::max(ms, kShortestRepeatMs); }

// A "+CBC: "-style answer: its first and second comma-separated items.
void TwoItems(const std::string& value, std::string& first, std::string& second) {
    std::string rest = value;
    CutBlanks(rest);
    first = CutItem(rest, true, ",");
    CutBlanks(rest);
    second = CutItem(rest, true, ",");
}

// The upper end of the first range of a range list, when it is one.
int FirstRangeTop(const std::string& list) {
    int pos = 1, low = -1, high = -1;
    NextRange(list, pos, low, high);
    // A reversed or non-positive range gives 0, which the callers read as no scale.
    return high > 0 && high >= low ? high : 0;
}

// A clock word ("24/05/17,13:45:30+04", its quotes gone) read as a day
// count; the rest of the word is its time zone.
bool ReadModemClock(std::string word, double& time, std::string& zone) {
    bool error = false;
    const double t = CutDateTime(word, error, "/", ":", ",", 2);
    // On failure, time and zone keep what they held.
    if (error) return false;
    time = t;
    zone = word;
    return true;
}

}  // namespace

int CFUNNumber(VOrvModemPerifOperation_CFUNState State) {
    static constexpr int kNumbers[] = {-1, 0, 1, 5};
    // The table is indexed by the state's value, so Sleep is sent as 5.
    return kNumbers[State];
}

// A number outside the four numbers of the table returns false and leaves State unchanged; the
// -100 default that callers give CutInteger for a missing number ends up here.
bool CFUNFromNumber(int Number, VOrvModemPerifOperation_CFUNState& State) {
    for (const auto s : {vsmpOperation_CFUNState_Unknown, vsmpOperation_CFUNStateOff, vsmpOperation_CFUNStateOn,
                         vsmpOperation_CFUNStateSleep}) {
        if (CFUNNumber(s) != Number) continue;
        State = s;
        return true;
    }
    return false;
}

int CMEENumber(VOrvModemPerifOperation_CMEEValue Value) { return static_cast<int>(Value) - 2; }

bool CMEEFromNumber(int Number, VOrvModemPerifOperation_CMEEValue& Value) {
    // The numbers -2 to 2 map to the values two above them, so 0 gives value 2.
    if (Number < -2 || Number > 2) return false;
    Value = static_cast<VOrvModemPerifOperation_CMEEValue>(Number + 2);
    return true;
}

std::string ClockZoneToSend(const std::string& Zone) {
    // Only a sign followed by one or two digits, such as "+04" or "-5", is sent. An empty zone, a
    // name or "+123" gives an empty string.
    const bool fits = (Zone.size() == 2 || Zone.size() == 3) && (Zone[0] == '+' || Zone[0] == '-') &&
                      std::all_of(Zone.begin() + 1, Zone.end(), [](char c) { return c >= '0' && c <= '9'; });
    return fits ? Zone : std::string();
}

std::string FormatModemClock(double Time, const std::string& Zone) {
    const TCalendarTime c = DateTimeToCalendar(Time);
    char text[32];
    // The year is cut to two digits, and the zone is added only when it fits, with nothing in
    // between.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d", c.Year % 100, c.Month, c.Day, c.Hour, c.Minute,
                  c.Second);
    return text + ClockZoneToSend(Zone);
}

// ------------------------------------------------------------------ record

void VOrvModemPerifRecord_Operation::SetWantedCFUNState(VOrvModemPerifOperation_CFUNState Value) {
    // Setting the same wish again recomputes nothing.
    if (Value == wantedCFUN_) return;
    wantedCFUN_ = Value;
    if (OnWantedChange) OnWantedChange();
}

void VOrvModemPerifRecord_Operation::SetWantedCMEEValue(VOrvModemPerifOperation_CMEEValue Value) {
    if (Value == wantedCMEE_) return;
    wantedCMEE_ = Value;
    if (OnWantedChange) OnWantedChange();
}

void VOrvModemPerifRecord_Operation::Fire(std::uint8_t Which) {
    // While an update is open, the event is only marked in pending_; EndUpdate fires it.
    if (updates_ > 0) {
        pending_ |= Which;
        return;
    }
    switch (Which) {
    case kCFUN: if (OnCFUN) OnCFUN(); break;
    case kCCLK: if (OnCCLK) OnCCLK(); break;
    case kCALA: if (OnCALA) OnCALA(); break;
    case kBatt: if (OnBatt) OnBatt(); break;
    case kCMEE: if (OnCMEE) OnCMEE(CMEENumber(cmee_)); break;
    default: break;
    }
}

void VOrvModemPerifRecord_Operation::EndUpdate() {
    // An EndUpdate with no open update is ignored, and only the outermost one fires. The pending
    // bits are cleared before firing, so each event fires once however many setters marked it.
    if (updates_ > 0) --updates_;
    if (updates_ > 0) return;
    const std::uint8_t pending = pending_;
    pending_ = 0;
    for (const std::uint8_t which : {kCFUN, kCCLK, kCALA, kBatt, kCMEE})
        if (pending & which) Fire(which);
}

void VOrvModemPerifRecord_Operation::SetCFUN(VOrvModemPerifOperation_CFUNState Value) {
    if (Value == cfun_) return;
    cfun_ = Value;
    Fire(kCFUN);
}

void VOrvModemPerifRecord_Operation::SetClockOffset(double Days) {
    if (Days == clockOffset_) return;
    clockOffset_ = Days;
    Fire(kCCLK);
}

void VOrvModemPerifRecord_Operation::SetCMEE(VOrvModemPerifOperation_CMEEValue Value) {
    if (Value == cmee_) return;
    cmee_ = Value;
    Fire(kCMEE);
}

void VOrvModemPerifRecord_Operation::SetBatteryState(int Value) {
    if (Value == battery_.State) return;
    battery_.State = Value;
    Fire(kBatt);
}

void VOrvModemPerifRecord_Operation::SetBatteryLevel(int Value) {
    if (Value == battery_.Level) return;
    battery_.Level = Value;
    Fire(kBatt);
}

void VOrvModemPerifRecord_Operation::SetBatteryScale(int Value) {
    if (Value == battery_.Scale) return;
    battery_.Scale = Value;
    // A new scale fires the battery event only once a positive level has been read.
    if (battery_.Level > 0) Fire(kBatt);
}

void VOrvModemPerifRecord_Operation::SetEBCAReporting(int Value) {
    if (Value == ebcaReporting_) return;
    ebcaReporting_ = Value;
    Fire(kBatt);
}

// The options and the clock wish are copied directly. The CMEE wish goes through its setter, so
// the targets are recomputed. The CFUN wish is not copied.
void VOrvModemPerifRecord_Operation::Assign(const VOrvModemPerifRecord_Operation& Source) {
    Options = Source.Options;
    WantedCCLKofs = Source.WantedCCLKofs;
    SetWantedCMEEValue(Source.wantedCMEE_);
}

// The setters fire their events for values that change; the alarms, the battery and the EBCA
// reporting are reset without an event.
void VOrvModemPerifRecord_Operation::Clear() {
    SetCFUN(vsmpOperation_CFUNState_Unknown);
    SetClockOffset(0);
    WantedCCLKofs = kKeepModemClock;
    SetCMEE(vsmpOperation_CMEEValue_Unknown);
    alarms_.clear();
    battery_ = VOrvModemPerif_Operation_Battery();
    ebcaReporting_ = -1;
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_Operation::VOrvModemPerif_Operation(VOrvModem& Modem, const TOperationEvents& Events,
                                                   VOrvModemPerifRecord_Operation& Record)
    : VOrvModemPerif(Modem), record_(Record), events_(Events) {
    // Each closure reads events_ when it runs rather than when it is built, so Detach's emptying
    // of events_ silences it.
    auto fire = [this](TNotifyModemEvent* TOperationEvents::*which) {
        return [this, which] {
            TNotifyModemEvent* e = events_.*which;
            if (e && *e) (*e)(&this->Modem());
        };
    };
    record_.OnCFUN = fire(&TOperationEvents::CFUN);
    record_.OnCCLK = fire(&TOperationEvents::CCLK);
    record_.OnCALA = fire(&TOperationEvents::CALA);
    record_.OnBatt = fire(&TOperationEvents::Batt);
    record_.OnCMEE = [this](int value) {
        if (events_.CMEE && *events_.CMEE) (*events_.CMEE)(&this->Modem(), value);
    };
    record_.OnWantedChange = [this] { RecomputeTargets(); };
    // The first targets come from the wishes while every support entry is still untested.
    RecomputeTargets();
}

VOrvModemPerif_Operation::~VOrvModemPerif_Operation() {
    // The callbacks capture this, so they are cleared before the handler goes away.
    record_.OnCFUN = record_.OnCCLK = record_.OnCALA = record_.OnBatt = nullptr;
    record_.OnCMEE = nullptr;
    record_.OnWantedChange = nullptr;
}

void VOrvModemPerif_Operation::SetQuery(int Query) {
    query_ = Query;
    // Both values end the engine's current command, so the next command can go.
    if (Query == kOpNone || Query == kOpAnswered) Engine().EndCurrentCommand();
}

void VOrvModemPerif_Operation::RecomputeTargets() {
    auto cfun = record_.WantedCFUNState();
    // Only a state known to be unsupported (2) is given up. Sleep falls back to On, and Off or On
    // falls to Unknown, meaning no target. With Sleep and On both unsupported, a wish for Sleep
    // ends at Unknown.
    while (cfun != vsmpOperation_CFUNState_Unknown && support_.cfun[CfunIndex(cfun)] == 2)
        cfun = cfun == vsmpOperation_CFUNStateSleep ? vsmpOperation_CFUNStateOn : vsmpOperation_CFUNState_Unknown;
    targetCFUN_ = cfun;
    auto cmee = record_.WantedCMEEValue();
    if (cmee == vsmpOperation_CMEEValue_Auto) cmee = vsmpOperation_CMEEValue2;
    // Auto aims at 2 and then steps down past every value not known to be supported, untested ones
    // included. A phone supporting only 0 and 1 gets the target 1.
    while (cmee != vsmpOperation_CMEEValue_Unknown && support_.cmee[CmeeIndex(cmee)] != 1)
        cmee = static_cast<VOrvModemPerifOperation_CMEEValue>(cmee - 1);
    targetCMEE_ = cmee;
}

void VOrvModemPerif_Operation::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    if (!MaySend(TheTime)) return;
    auto middle = [this](const std::string& command) { AddCommand(command, false, false); };
    auto untested = [](const auto& values) { return std::find(values.begin(), values.end(), 0) != values.end(); };
    const TOperationOptions& options = record_.Options;

    // Error reporting.
    if (untested(support_.cmee) && support_.cmeeTest != 2) middle("+CMEE=?");
    // Commands are queued in a fixed order: error reporting, functionality, clock, alarms,
    // battery.
    if (support_.cmeeTest != 2) {
        if (targetCMEE_ == vsmpOperation_CMEEValue_Unknown) {
            // With no target, the current value is read until it is known.
            if (record_.CMEE() == vsmpOperation_CMEEValue_Unknown) middle("+CMEE?");
        } else if (record_.CMEE() != targetCMEE_) {
            middle("+CMEE=" + std::to_string(CMEENumber(targetCMEE_)));
        }
    }

    // Functionality.
    if (options.Has(vsmpOpOp_workCFUN)) {
        if (untested(support_.cfun) && support_.cfunTest != 2) middle("+CFUN=?");
        // ^SMSO is tested only after +CFUN showed Off unsupported.
        if (support_.cfun[CfunIndex(vsmpOperation_CFUNStateOff)] == 2 && support_.smso == 0) middle("^SMSO=?");
        if (support_.cfunTest != 2) {
            // Setting the target comes before reading; the read runs only while the state is
            // unknown.
            if (targetCFUN_ != vsmpOperation_CFUNState_Unknown && targetCFUN_ != record_.CFUN())
                middle("+CFUN=" + std::to_string(CFUNNumber(targetCFUN_)));
            else if (record_.CFUN() == vsmpOperation_CFUNState_Unknown)
                middle("+CFUN?");
        } else if (support_.smso == 1 && targetCFUN_ == vsmpOperation_CFUNStateOff &&
                   record_.CFUN() != vsmpOperation_CFUNStateOff) {
            // With no +CFUN, ^SMSO is the way to switch off, and only towards Off.
            middle("^SMSO");
        }
    }

    // The clock: set while it is off the wish, else read now and then.
    if (options.Has(vsmpOpOp_workCCLK)) {
        // With cclk 0 a read tests for support, with 1 the clock is set or read, and with 2
        // nothing is sent.
        if (support_.cclk == 1) {
            if (record_.WantedCCLKofs != kKeepModemClock) {
                // Offsets are day counts, and kOneSecond is one second in days. A current offset
                // of two seconds (about 0.000023 days) against a wish of 0 exceeds 0.0000116, so
                // the clock is set.
                if (std::fabs(record_.ClockOffset() - record_.WantedCCLKofs) > kOneSecond)
                    AddCommand("+CCLK=\"" + FormatModemClock(LocalNow() + record_.WantedCCLKofs, clockZone_) + "\"",
                               true, true);
            } else if (TicksElapsed(lastClock_, RepeatAtLeast(record_.RepeatCCLK), TheTime)) {
                middle("+CCLK?");
            }
        } else if (support_.cclk == 0) {
            middle("+CCLK?");
        }
    }

    if (options.Has(vsmpOpOp_workCALA)) AlarmStep(TheTime);

    // The battery.
    if (options.Has(vsmpOpOp_workBatt)) {
        const auto& battery = record_.Battery();
        // With no scale yet, +CBC is tested first and ^SBC only once +CBC has failed. Once a scale
        // is known, only untested commands are tested.
        if (battery.Scale == 0) {
            if (support_.cbc != 2)
                middle("+CBC=?");
            else if (support_.sbc != 2)
                middle("^SBC=?");
        } else {
            if (support_.cbc == 0) middle("+CBC=?");
            if (support_.cbc == 2 && support_.sbc == 0) middle("^SBC=?");
        }
        if (support_.ebca == 0) middle("*EBCA=?");
        // State 0 means no reading yet, so the first reading is due at once.
        const bool batteryDue =
            battery.State == 0 || TicksElapsed(lastBattery_, RepeatAtLeast(record_.RepeatCBC), TheTime);
        if (support_.cbc == 1) {
            if (batteryDue) middle("+CBC");
        } else if (support_.cbc == 2 && support_.sbc == 1) {
            if (batteryDue) middle("^SBC?");
        }
        if (support_.ebca == 1) {
            // Reports on until one came, and again once one is overdue.
            const bool wantOn =
                battery.Marker == -1 || TicksElapsed(lastReport_, RepeatAtLeast(record_.RepeatEBCA), TheTime);
            // Once a report has come within the interval, reporting is switched off again.
            if (wantOn && record_.EBCAReporting() != 1)
                middle("*EBCA=1");
            else if (!wantOn && record_.EBCAReporting() != 0)
                middle("*EBCA=0");
        }
    }
}

void VOrvModemPerif_Operation::CommandDone(std::uint32_t, std::string& Commands) {
    using F = TCommandForm;
    // A form this handler doesn't take restores Commands, so the command stays for another
    // handler.
    const std::string before = Commands;
    std::string params;
    auto claim = [&](std::string_view name) { return ClaimCommand(Commands, name, &params); };
    int query = kOpNone;
    bool claimed = true;
    if (const F f = claim("+CFUN"); f != F::None) {
        if (f == F::Read) {
            query = kOpCFUNRead;
        } else if (f == F::Test) {
            query = kOpCFUNTest;
        } else if (f == F::Set) {
            query = kOpCFUNSet;
            cfunSent_ = vsmpOperation_CFUNState_Unknown;
            // A number that doesn't parse leaves cfunSent_ Unknown, so an OK changes no state.
            CFUNFromNumber(CutInteger(params, -100), cfunSent_);
        } else {
            claimed = false;
        }
    } else if (const F f = claim("^SMSO"); f != F::None) {
        query = f == F::Test ? kOpSMSOTest : kOpSMSO;
    } else if (const F f = claim("+CCLK"); f != F::None) {
        if (f == F::Read) {
            query = kOpCCLKRead;
        } else if (f == F::Test) {
            query = kOpCCLKTest;
        } else if (f == F::Set) {
            query = kOpCCLKSet;
            // The word as sent; an OK reads it back to work out the offset.
            clockSent_ = CutWord(params);
        } else {
            claimed = false;
        }
    } else if (const F f = claim("+CBC"); f != F::None) {
        // A set form is only cut off: it has no answer to wait for.
        query = f == F::Test ? kOpCBCTest : f == F::Set ? kOpNone : kOpCBC;
    } else if (const F f = claim("^SBC"); f != F::None) {
        // A set form of ^SBC is claimed, but no query is noted for it.
        if (f == F::Read)
            query = kOpSBCRead;
        else if (f == F::Test)
            query = kOpSBCTest;
        else
            claimed = f == F::Set;
    } else if (const F f = claim("*EBCA"); f != F::None) {
        if (f == F::Read) {
            query = kOpEBCARead;
        } else if (f == F::Test) {
            query = kOpEBCATest;
        } else if (f == F::Set) {
            query = kOpEBCASet;
            ebcaSent_ = params;
        } else {
            claimed = false;
        }
    } else if (HeadIs(Commands, "+CALA") || HeadIs(Commands, "+CALD")) {
        claimed = ClaimAlarm(Commands, query);
    } else if (const F f = claim("+CMEE"); f != F::None) {
        if (f == F::Read) {
            query = kOpCMEERead;
        } else if (f == F::Test) {
            query = kOpCMEETest;
        } else if (f == F::Set) {
            query = kOpCMEESet;
            cmeeSent_ = vsmpOperation_CMEEValue_Unknown;
            CMEEFromNumber(CutInteger(params, -100), cmeeSent_);
        } else {
            claimed = false;
        }
    } else {
        // Not one of this handler's commands: Commands is left untouched.
        return;
    }
    if (!claimed) {
        Commands = before;
        return;
    }
    // A claimed set form of +CBC keeps the previous query.
    if (query != kOpNone) query_ = query;
}

void VOrvModemPerif_Operation::Answer(int Query, const std::string& Value, std::uint32_t TheTime, bool& Handled) {
    Handled = true;
    switch (Query) {
    case kOpCFUNRead: {
        std::string rest = Value;
        CutBlanks(rest);
        auto state = record_.CFUN();
        // An unreadable number keeps the state as it was.
        if (CFUNFromNumber(CutInteger(rest, -100), state)) record_.SetCFUN(state);
        break;
    }
    case kOpCFUNTest: {
        const std::string list = TestValueList(Value);
        for (const auto s : {vsmpOperation_CFUNStateOff, vsmpOperation_CFUNStateOn, vsmpOperation_CFUNStateSleep})
            support_.cfun[CfunIndex(s)] = InRangeList(list, CFUNNumber(s)) ? 1 : 2;
        RecomputeTargets();
        break;
    }
    case kOpCCLKRead: {
        lastClock_ = TheTime;
        double time = 0;
        std::string zone, rest = Value;
        CutBlanks(rest);
        if (ReadModemClock(CutWord(rest), time, zone)) {
            // The offset is the phone's time minus the local time, in days.
            record_.SetClockOffset(time - LocalNow());
            clockZone_ = zone;
        }
        // Any answer proves support, even one whose clock could not be read.
        support_.cclk = 1;
        break;
    }
    case kOpCBC:
    case kOpCBCTest:
    case kOpSBCRead:
    case kOpSBCTest: {
        const bool cbc = Query == kOpCBC || Query == kOpCBCTest;
        (cbc ? support_.cbc : support_.sbc) = 1;
        std::string first, second;
        TwoItems(Value, first, second);
        // State and level then raise one battery event between them.
        record_.BeginUpdate();
        if (Query == kOpCBC || Query == kOpSBCRead) {
            lastBattery_ = TheTime;
            // "+CBC": 0 battery, 1 external power too, 2 none; "^SBC": 0
            // battery, 1 none, 2 to 5 charging.
            const int connection = CutInteger(first, -1);
            static constexpr int kCbc[] = {1, 2, 3};
            static constexpr int kSbc[] = {1, 3, 2, 2, 2, 2};
            // Both commands map to one state: 1 battery, 2 external power or charging, 3 none.
            // "+CBC: 1,60" gives state 2 and level 60.
            if (cbc && connection >= 0 && connection <= 2) record_.SetBatteryState(kCbc[connection]);
            if (!cbc && connection >= 0 && connection <= 5) record_.SetBatteryState(kSbc[connection]);
            const int level = CutInteger(second, -1);
            if (level >= 0) record_.SetBatteryLevel(level);
        } else if (const int top = FirstRangeTop(second); top > 0) {
            record_.SetBatteryScale(top);
        }
        record_.EndUpdate();
        break;
    }
    case kOpEBCARead:
    case kOpEBCATest:
        support_.ebca = 1;
        break;
    case kOpCMEERead: {
        std::string rest = Value;
        CutBlanks(rest);
        auto value = record_.CMEE();
        if (CMEEFromNumber(CutInteger(rest, -100), value)) record_.SetCMEE(value);
        break;
    }
    case kOpCMEETest: {
        bool error = false;
        // The parse error is not checked; a list that doesn't parse marks all three values
        // according to InRangeList.
        const std::string list = ParseRangeList(TrimControls(Value), error);
        for (int v = 0; v <= 2; ++v) support_.cmee[static_cast<std::size_t>(v)] = InRangeList(list, v) ? 1 : 2;
        RecomputeTargets();
        break;
    }
    default:
        break;
    }
    // Ends the engine's command once the answer has been taken.
    SetQuery(kOpAnswered);
}

void VOrvModemPerif_Operation::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                           bool& Handled) {
    const TFinalKind final = FinalKind(Line);
    if (final != TFinalKind::None) {
        Final(final, Handled);
        return;
    }
    const std::string text = LineText(Line);
    // Alarm lines are offered to the alarm code before the prefixes are compared.
    if (AlarmLine(text, Advance, Handled)) return;
    struct Prefix {
        std::string_view text;
        int a, b;  // the queries it answers
    };
    static constexpr Prefix kPrefixes[] = {
        {"+CFUN: ", kOpCFUNRead, kOpCFUNTest}, {"+CCLK: ", kOpCCLKRead, kOpCCLKRead},
        {"+CBC: ", kOpCBC, kOpCBCTest},        {"^SBC: ", kOpSBCRead, kOpSBCTest},
        {"*EBCA: ", kOpEBCARead, kOpEBCATest}, {"+CMEE: ", kOpCMEERead, kOpCMEETest},
    };
    for (const Prefix& p : kPrefixes) {
        // The first matching prefix ends the search; lines with no matching prefix are left
        // unhandled.
        if (text.compare(0, p.text.size(), p.text) != 0) continue;
        const std::string value = text.substr(p.text.size());
        if (query_ == p.a || query_ == p.b) {
            Answer(query_, value, TheTime, Handled);
        } else if (p.a == kOpEBCARead) {
            // A report, whatever is current; only its coming counts.
            if (text.size() >= kShortestReport) {
                Handled = true;
                support_.ebca = 1;
                lastReport_ = TheTime;
                record_.SetBatteryMarker(0);
            } else {
                Advance = true;
            }
        } else if (query_ > kOpNone && query_ < kOpAnswered) {
            // The answer of this handler's next command.
            Advance = true;
        }
        return;
    }
}

void VOrvModemPerif_Operation::Final(TFinalKind Kind, bool& Handled) {
    // Alarm queries go to the alarm code first, and then through the switches below.
    if (query_ >= kOpCALARead && query_ <= kOpCALDTest) AlarmFinal(Kind, Handled);
    if (Kind == TFinalKind::Ok) {
        switch (query_) {
        case kOpCFUNSet:
            // An OK applies the value that was sent, when it could be read.
            if (cfunSent_ != vsmpOperation_CFUNState_Unknown) record_.SetCFUN(cfunSent_);
            break;
        case kOpSMSO:
            record_.SetCFUN(vsmpOperation_CFUNStateOff);
            break;
        case kOpSMSOTest:
            support_.smso = 1;
            break;
        case kOpCCLKSet: {
            double time = 0;
            std::string zone;
            if (ReadModemClock(clockSent_, time, zone)) record_.SetClockOffset(time - LocalNow());
            break;
        }
        case kOpEBCASet: {
            std::string sent = ebcaSent_;
            const int value = CutInteger(sent, -1);
            if (value == 0 || value == 1) record_.SetEBCAReporting(value);
            break;
        }
        case kOpCMEESet:
            if (cmeeSent_ != vsmpOperation_CMEEValue_Unknown) record_.SetCMEE(cmeeSent_);
            break;
        default:
            break;
        }
    } else if (Kind == TFinalKind::Error) {
        switch (query_) {
        case kOpCFUNRead:
        case kOpCFUNTest:
            // Without "+CFUN" the phone counts as switched on.
            support_.cfunTest = 2;
            // A failed test marks +CFUN unsupported and sets the state to On.
            record_.SetCFUN(vsmpOperation_CFUNStateOn);
            Handled = true;
            break;
        case kOpCFUNSet:
            // The refused value is marked unsupported, so the target falls back, for example from
            // Sleep to On.
            if (cfunSent_ != vsmpOperation_CFUNState_Unknown) support_.cfun[CfunIndex(cfunSent_)] = 2;
            RecomputeTargets();
            Handled = true;
            break;
        case kOpSMSOTest:
            support_.smso = 2;
            Handled = true;
            break;
        case kOpCCLKRead:
            support_.cclk = 2;
            Handled = true;
            break;
        case kOpCBC:
            // For the battery read, the EBCA read and the EBCA set, the support is noted but the
            // error is left unhandled.
            support_.cbc = 2;
            break;
        case kOpCBCTest:
            support_.cbc = 2;
            Handled = true;
            break;
        case kOpSBCRead:
            support_.sbc = 2;
            break;
        case kOpSBCTest:
            support_.sbc = 2;
            Handled = true;
            break;
        case kOpEBCARead:
            support_.ebca = 2;
            break;
        case kOpEBCASet: {
            std::string sent = ebcaSent_;
            const int value = CutInteger(sent, -1);
            // Only a refused 0 or 1 marks EBCA unsupported.
            if (value == 0 || value == 1) support_.ebca = 2;
            break;
        }
        case kOpEBCATest:
            support_.ebca = 2;
            Handled = true;
            break;
        case kOpCMEESet:
            // Unknown and Auto have no slot in the support table.
            if (cmeeSent_ != vsmpOperation_CMEEValue_Unknown && cmeeSent_ != vsmpOperation_CMEEValue_Auto)
                support_.cmee[CmeeIndex(cmeeSent_)] = 2;
            RecomputeTargets();
            Handled = true;
            break;
        case kOpCMEETest:
            // No error reporting at all: no "+CMEE" before the next restart.
            support_.cmeeTest = 2;
            support_.cmee.fill(2);
            RecomputeTargets();
            Handled = true;
            if (record_.Options.Has(vsmpOpOp_detectFixed)) {
                // A modem without GSM functions: nothing waits for a SIM.
                record_.FixedModem = true;
                // Other handlers are told of the change, at the engine's node time.
                Engine().BroadcastSettingChanged(Engine().NodeTimeNow(), 0);
            }
            break;
        default:
            break;
        }
    } else if (Kind == TFinalKind::Busy && query_ != kOpNone) {
        // A busy answer makes the handler wait before it sends again.
        SetWaiting(true);
    }
    // Every final result clears the query, which ends the engine's command.
    if (query_ != kOpNone) SetQuery(kOpNone);
}

void VOrvModemPerif_Operation::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    static constexpr std::pair<std::string_view, std::uint32_t> kSlow[] = {
        {"+CALA=", 1000}, {"+CPOF", 1000}, {"+CFUN=", 3000}};
    for (const auto& [name, ms] : kSlow) {
        // Only the first matching slow command counts: it adds its time and is cut off, so
        // "+CFUN=1" adds 3000 ms.
        if (!HeadIs(Commands, name)) continue;
        Ms += ms;
        CutFirstCommand(Commands);
        return;
    }
}

void VOrvModemPerif_Operation::ModelQuirks(const std::string& Manufacturer, const std::string&) {
    // An empty maker decides nothing.
    if (Manufacturer.empty()) return;
    if (Manufacturer != "SIEMENS") support_.smso = support_.sbc = 2;
    if (Manufacturer != "ERICSSON") support_.ebca = 2;
}

void VOrvModemPerif_Operation::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    // What the clock, alarm and battery commands showed stays for good.
    support_.cfunTest = 0;
    support_.cfun.fill(0);
    support_.cmeeTest = 0;
    support_.cmee.fill(0);
    support_.smso = support_.sbc = support_.ebca = 0;
    record_.Clear();
    // The alarm support is rebuilt, and the targets are recomputed from the emptied table.
    MakeTestedAlarms();
    RecomputeTargets();
}

void VOrvModemPerif_Operation::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    // Any query in flight and any busy wait are forgotten.
    query_ = kOpNone;
    SetWaiting(false);
}

void VOrvModemPerif_Operation::Detach() {
    VOrvModemPerif::Detach();
    // The record's callbacks then find empty pointers and fire nothing.
    events_ = TOperationEvents();
}

void VOrvModemPerif_Operation::AssignFrom(const VOrvDECTModemPerif* Source) {
    VOrvModemPerif::AssignFrom(Source);
    // The record is copied only from another handler of this kind.
    if (const auto* other = dynamic_cast<const VOrvModemPerif_Operation*>(Source)) record_.Assign(other->record_);
}

std::string VOrvModemPerif_Operation::GetHint() const {
    return Engine().GetLanguageText("HintOperation", ModemTextDefault("HintOperation"));
}

bool VOrvModemPerif_Operation::IsReadyToGo() const {
    // Ready when functionality isn't worked on, or when the phone is On or in Sleep.
    return !record_.Options.Has(vsmpOpOp_workCFUN) || record_.CFUN() == vsmpOperation_CFUNStateOn ||
           record_.CFUN() == vsmpOperation_CFUNStateSleep;
}

}  // namespace qv
