// The alarms of the operation handler (modem/operation.h).
#include <algorithm>
#include <string>

#include "core/range_list.h"
#include "core/tokenizer.h"
#include "modem/at_string.h"
#include "modem/gsm_modem.h"
#include "modem/operation.h"
#include "platform/wall_clock.h"

namespace qv {

namespace {

// The time of "+CALA=" that deletes an alarm, on modems without "+CALD".
constexpr const char* kZeroAlarmTime = "00/00/00,00:00:00";

// The next comma-separated item of a parameter list or an answer, blanks
// around it gone; a quoted string or a parenthesised group is read whole,
// without its quotes or parentheses.
std::string NextAlarmItem(std::string& Rest) {
    // Blanks before the item are cut before CutItem and blanks after it are trimmed once it is
    // cut, so " 5 ", " 5" and "5" all give the same item.
    CutBlanks(Rest);
    std::string item = CutItem(Rest, true, ",");
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

// An alarm number as the modem writes it; -1 when it is none the handler
// follows.
int AlarmNumberOf(std::string Item) {
    // CutInteger takes the leading number and leaves any rest in Item. The item counts only when
    // nothing is left over and the value lies in 0..kLargestAlarmNumber, so "3x", "" and "-2" all
    // give -1.
    const int n = CutInteger(Item, -1);
    return Item.empty() && n >= 0 && n <= kLargestAlarmNumber ? n : -1;
}

// An alarm time: kAlarmNone for the zero time and for text that reads as none.
double AlarmTimeOf(std::string Item) {
    // The zero time is matched as text before any parse, so it becomes kAlarmNone whatever the
    // date parser would make of it.
    if (Item == kZeroAlarmTime) return kAlarmNone;
    bool error = false;
    const double time = CutDateTime(Item, error, "/", ":", ",", 2);
    // Any parse error maps to kAlarmNone, so an unreadable time reads as no alarm rather than as a
    // wrong time.
    return error ? kAlarmNone : time;
}

// The first range of a list, a single number n as 0 to n (a maximum length,
// as 27.007 gives it).
void FirstAlarmRange(const std::string& List, int& Low, int& High) {
    int pos = 1;
    Low = High = -1;
    NextRange(List, pos, Low, High);
    // NextRange leaves High below zero when the list holds no range, and then both bounds become
    // 0.
    if (High < 0) {
        Low = High = 0;
    } else if (Low == High && List.find('-') == std::string::npos) {
        Low = 0;
    }
}

}  // namespace

// 0 (no wish) and kAlarmNone only match themselves exactly. Two real times are compared through
// DateTimeToCalendar, so doubles that differ only below what it keeps count as the same time.
bool SameAlarmTime(double A, double B) {
    const auto real = [](double t) { return t != 0 && t != kAlarmNone; };
    if (!real(A) || !real(B)) return A == B;
    return DateTimeToCalendar(A) == DateTimeToCalendar(B);
}

// ------------------------------------------------------------------- days

VOrvModemPerif_Operation_Alarm::TDays AlarmDaysOf(std::string_view List) {
    bool error = false;
    const std::string days = ParseRangeList(List, error);
    VOrvModemPerif_Operation_Alarm::TDays flags{};
    // Each day 1..7 becomes 1 when listed and 2 when not; this never gives 0, which in a wish
    // means that day is not wished. For example, "1-3,5" gives {1,1,1,2,1,2,2}.
    for (int d = 1; d <= 7; ++d) flags[static_cast<std::size_t>(d - 1)] = InRangeList(days, d) ? 1 : 2;
    return flags;
}

std::string AlarmDaysText(const VOrvModemPerif_Operation_Alarm::TDays& Days) {
    std::string text;
    for (int d = 1; d <= 7; ++d) {
        // Only days flagged 1 are written, so {1,1,1,2,1,2,2} gives "1,2,3,5". All days off, or no
        // wish at all, gives an empty text.
        if (Days[static_cast<std::size_t>(d - 1)] != 1) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(d);
    }
    return text;
}

// ------------------------------------------------------------------ alarm

std::string VOrvModemPerif_Operation_Alarm::WantedDaysOfWeek() const { return AlarmDaysText(wantedDays_); }

// A wish set from a list always covers all seven days, each with 1 or 2, so it overrides every day
// the modem has.
void VOrvModemPerif_Operation_Alarm::SetWantedDaysOfWeek(std::string_view List) { wantedDays_ = AlarmDaysOf(List); }

// Each setter calls this only after a real change, so repeating the value a read already gave
// raises no notice.
void VOrvModemPerif_Operation_Alarm::Changed() { record_->AlarmsChanged(); }

void VOrvModemPerif_Operation_Alarm::SetKind(std::uint8_t Value) {
    if (Value == kind_) return;
    kind_ = Value;
    Changed();
}

void VOrvModemPerif_Operation_Alarm::SetKnown(bool Value) {
    if (Value == known_) return;
    known_ = Value;
    Changed();
}

// The time is compared exactly here, unlike SameAlarmTime, so any numeric change is stored and
// reported.
void VOrvModemPerif_Operation_Alarm::SetTime(double Value) {
    if (Value == time_) return;
    time_ = Value;
    Changed();
}

void VOrvModemPerif_Operation_Alarm::SetText(const std::string& Value) {
    if (Value == text_) return;
    text_ = Value;
    Changed();
}

void VOrvModemPerif_Operation_Alarm::SetDays(const TDays& Value) {
    if (Value == days_) return;
    days_ = Value;
    Changed();
}

// Gives null for a negative number, for one past the end and for an empty slot; it never creates
// an alarm.
VOrvModemPerif_Operation_Alarm* VOrvModemPerifRecord_Operation::Alarm(int Number) const {
    if (Number < 0 || static_cast<std::size_t>(Number) >= alarms_.size()) return nullptr;
    return alarms_[static_cast<std::size_t>(Number)].get();
}

// Grows the list to hold Number and creates the alarm on first use, notifying the record once. For
// example, AlarmAt(3) on an empty list leaves slots 0..2 null. Number must not be negative;
// callers pass numbers that AlarmNumberOf or a loop bound already checked.
VOrvModemPerif_Operation_Alarm& VOrvModemPerifRecord_Operation::AlarmAt(int Number) {
    const auto at = static_cast<std::size_t>(Number);
    if (at >= alarms_.size()) alarms_.resize(at + 1);
    if (!alarms_[at]) {
        alarms_[at] = std::make_unique<VOrvModemPerif_Operation_Alarm>(*this);
        AlarmsChanged();
    }
    return *alarms_[at];
}

// ------------------------------------------------------------ the command

std::string AlarmSetParameters(const VOrvModemPerif_Operation_Alarm& Alarm, int Number) {
    // Gives "?" when nothing is wished but the alarm is not yet known (AlarmStep then sends a
    // read), an empty text when no command is needed, and otherwise the parameters that follow
    // "+CALA". A wished time of 0 means no wish, and a wish equal to the modem's time counts as
    // none.
    const double wanted = Alarm.WantedTime;
    const bool timeWish = wanted != 0 && !SameAlarmTime(wanted, Alarm.Time());
    bool changed = timeWish;
    // A wish stands in for what the modem has; what is not wished goes as
    // the modem has it, so that the command changes nothing else.
    std::string text = Alarm.Text();
    auto days = Alarm.Days();
    // Text wishes apply only to alarms not of kind 2; day wishes apply only to kind 2.
    if (Alarm.Kind() != 2) {
        // The wish is cut to TextMax. For example, with TextMax 8, "Wake up now" becomes "Wake up
        // ". An empty or too-short result is not sent.
        const std::string shortened = Alarm.WantedText.substr(0, static_cast<std::size_t>(Alarm.TextMax()));
        if (!shortened.empty() && static_cast<int>(shortened.size()) >= Alarm.TextMin() && shortened != Alarm.Text()) {
            changed = true;
            text = shortened;
        }
    } else {
        for (std::size_t d = 0; d < days.size(); ++d) {
            const std::uint8_t w = Alarm.WantedDays()[d];
            // A wished flag of 0 leaves that day as the modem has it.
            if (w == 0) continue;
            changed = changed || w != days[d];
            days[d] = w;
        }
    }
    // With no wish, a known alarm needs nothing, and an unknown one asks for a read.
    if (!changed) return Alarm.Known() ? std::string() : "?";
    const double time = timeWish ? wanted : Alarm.Time();
    // An alarm with no time gets a text or days only with a time.
    if (time == kAlarmNone || time == 0) return {};
    // The fields are time, number, type, text and days. ",," skips the type before the text, and
    // ",,," skips type and text before the days.
    std::string params = "=\"" + FormatModemClock(time, {}) + "\"," + std::to_string(Number);
    if (Alarm.Kind() != 2 && !text.empty()) params += ",," + EscapeAtString(text);
    if (Alarm.Kind() == 2) {
        // A recurring alarm recurs on some day: no day at all is no command.
        const std::string list = AlarmDaysText(days);
        if (list.empty()) return {};
        params += ",,,\"" + list + "\"";
    }
    return params;
}

// ----------------------------------------------------------------- handler

void VOrvModemPerif_Operation::AlarmStep(std::uint32_t) {
    // support_.cala 0 means not yet tested: only the test form goes out until its answer sets 1,
    // or an error sets 2. Below, 2 stops all alarm work.
    if (support_.cala == 0) {
        AddCommand("+CALA=?", false, false);
        return;
    }
    if (support_.cala != 1) return;
    // The modem's time, read from the wall clock only when a wish needs it.
    double now = 0;
    bool haveNow = false;
    const auto& alarms = record_.Alarms();
    // At most one command goes out per step: the loop returns right after the first alarm that
    // needs one. Empty slots are skipped.
    for (std::size_t n = 0; n < alarms.size(); ++n) {
        const VOrvModemPerif_Operation_Alarm* alarm = alarms[n].get();
        if (!alarm) continue;
        const std::string number = std::to_string(n);
        // A wished time of kAlarmNone is a wish to delete, acted on only while the modem still has
        // a time. +CALD is tried unless an earlier refusal set cald to 2; after that, the alarm is
        // deleted by setting the zero time.
        if (alarm->WantedTime == kAlarmNone && alarm->Time() != kAlarmNone) {
            if (support_.cald != 2)
                AddCommand("+CALD=" + number, false, false);
            else
                AddCommand("+CALA=\"" + std::string(kZeroAlarmTime) + "\"," + number, true, true);
            return;
        }
        // An alarm not known is read first; its wishes wait until the read answers.
        if (!alarm->Known()) {
            AddCommand("+CALA?", false, false);
            return;
        }
        // A single alarm whose wished time has passed (or with no time
        // wished) is left alone.
        if (alarm->Kind() == 1) {
            if (alarm->WantedTime == 0) continue;
            if (!haveNow) {
                // The clock offset moves local time to the modem's clock. It is computed once per
                // step and only when a kind-1 alarm has a wish.
                now = LocalNow() + record_.ClockOffset();
                haveNow = true;
            }
            if (alarm->WantedTime < now) continue;
        }
        const std::string params = AlarmSetParameters(*alarm, static_cast<int>(n));
        if (params.empty()) continue;
        // A "?" result becomes the read "+CALA?", sent with both flags false. Real parameters are
        // sent with both flags true.
        AddCommand("+CALA" + params, params != "?", params != "?");
        return;
    }
}

// Matches the head of Commands against +CALA and then +CALD, and notes which query is now pending.
// Forms without a case here, such as "+CALD?", return false.
bool VOrvModemPerif_Operation::ClaimAlarm(std::string& Commands, int& Query) {
    using F = TCommandForm;
    std::string params;
    if (const F f = ClaimCommand(Commands, "+CALA", &params); f != F::None) {
        if (f == F::Read) {
            Query = kOpCALARead;
            // Every alarm is marked unreported, so AlarmFinal can tell which alarms the read
            // answer left out.
            for (const auto& alarm : record_.Alarms())
                if (alarm) alarm->SetReported(false);
        } else if (f == F::Test) {
            Query = kOpCALATest;
        } else if (f == F::Set) {
            Query = kOpCALASet;
            // The sent parameters are kept, so the final result can apply, or drop, exactly what
            // this command set.
            calaSent_ = params;
        } else {
            return false;
        }
        return true;
    }
    if (const F f = ClaimCommand(Commands, "+CALD", &params); f != F::None) {
        if (f == F::Test) {
            Query = kOpCALDTest;
        } else if (f == F::Set) {
            Query = kOpCALDSet;
            // -1 when the number is unreadable; Alarm(-1) then finds nothing.
            caldSent_ = CutInteger(params, -1);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

bool VOrvModemPerif_Operation::AlarmLine(const std::string& Text, bool& Advance, bool& Handled) {
    // True while one of this handler's queries is pending and not yet answered.
    const bool mine = query_ > kOpNone && query_ < kOpAnswered;
    if (StartsWith(Text, "+CALD: ")) {
        if (query_ == kOpCALDTest) {
            Handled = true;
            support_.cald = 1;
            SetQuery(kOpAnswered);
        } else if (mine) {
            // Another query of this handler is pending, so the line is passed on.
            Advance = true;
        }
        return true;
    }
    if (!StartsWith(Text, "+CALA: ")) return false;
    // 7 is the length of "+CALA: ".
    std::string rest = Text.substr(7);
    if (query_ == kOpCALARead) {
        Handled = true;
        const double time = AlarmTimeOf(NextAlarmItem(rest));
        const int number = AlarmNumberOf(NextAlarmItem(rest));
        // A line with an unusable alarm number is consumed but changes nothing.
        if (number < 0) return true;
        NextAlarmItem(rest);  // the type
        const std::string text = UnescapeAtString(NextAlarmItem(rest));
        const std::string days = NextAlarmItem(rest);
        record_.BeginUpdate();
        VOrvModemPerif_Operation_Alarm& alarm = record_.AlarmAt(number);
        alarm.SetReported(true);
        alarm.SetTime(time);
        alarm.SetText(text);
        // An empty recurrence is none: 27.007 answers it empty.
        if (!days.empty()) {
            alarm.SetKind(2);
            alarm.SetDays(AlarmDaysOf(days));
        } else {
            alarm.SetKind(1);
        }
        alarm.SetKnown(true);
        // Alarms created by a read get the text range the test answer gave.
        alarm.SetTextRange(alarmTextMin_, alarmTextMax_);
        record_.EndUpdate();
    } else if (query_ == kOpCALATest) {
        Handled = true;
        support_.cala = 1;
        AlarmTestAnswer(rest);
        SetQuery(kOpAnswered);
    } else if (query_ == kOpNone || query_ == kOpAnswered) {
        // An alarm going off.
        Handled = true;
    } else {
        // Any other pending query: the line is passed on rather than taken as an alarm going off.
        Advance = true;
    }
    return true;
}

void VOrvModemPerif_Operation::AlarmTestAnswer(const std::string& Value) {
    std::string rest = Value;
    bool error = false;
    // The test answer lists the alarm numbers, then the types, then the text length. Only the
    // first range of the length list is kept, as FirstAlarmRange reads it.
    alarmNumbers_ = ParseRangeList(NextAlarmItem(rest), error);
    NextAlarmItem(rest);  // the types
    FirstAlarmRange(TestValueList(NextAlarmItem(rest)), alarmTextMin_, alarmTextMax_);
    MakeTestedAlarms();
    // Alarms that already existed before the test also get the range.
    for (const auto& alarm : record_.Alarms())
        if (alarm) alarm->SetTextRange(alarmTextMin_, alarmTextMax_);
}

void VOrvModemPerif_Operation::MakeTestedAlarms() {
    int pos = 1;
    for (;;) {
        int low = -1, high = -1;
        NextRange(alarmNumbers_, pos, low, high);
        // NextRange leaves high below zero once the list runs out.
        if (high < 0) break;
        // Negative lows start at 0, and numbers above kLargestAlarmNumber are skipped. For
        // example, "1-3" creates alarms 1, 2 and 3.
        for (int n = std::max(low, 0); n <= high && n <= kLargestAlarmNumber; ++n)
            record_.AlarmAt(n).SetTextRange(alarmTextMin_, alarmTextMax_);
    }
}

void VOrvModemPerif_Operation::AlarmFinal(TFinalKind Kind, bool& Handled) {
    if (Kind == TFinalKind::Ok) {
        switch (query_) {
        case kOpCALARead:
            record_.BeginUpdate();
            for (const auto& alarm : record_.Alarms()) {
                // Alarms the read answer did not name have no time on the modem: they become known
                // and empty.
                if (!alarm || alarm->Reported()) continue;
                alarm->SetKnown(true);
                alarm->SetTime(kAlarmNone);
            }
            record_.EndUpdate();
            break;
        case kOpCALASet: {
            // The alarm as the command set it.
            std::string rest = calaSent_;
            const double time = AlarmTimeOf(NextAlarmItem(rest));
            const int number = AlarmNumberOf(NextAlarmItem(rest));
            if (number < 0) break;
            NextAlarmItem(rest);  // the type
            const std::string text = UnescapeAtString(NextAlarmItem(rest));
            const std::string days = NextAlarmItem(rest);
            record_.BeginUpdate();
            VOrvModemPerif_Operation_Alarm& alarm = record_.AlarmAt(number);
            alarm.SetTime(time);
            // A text and days change the alarm only when the command carried them; a time sent
            // without days makes it a single alarm.
            if (!text.empty()) {
                alarm.SetText(text);
                alarm.SetKnown(true);
            }
            if (!days.empty()) {
                alarm.SetKind(2);
                alarm.SetDays(AlarmDaysOf(days));
            } else if (time != kAlarmNone) {
                alarm.SetKind(1);
            }
            // Wishes the command met are cleared: the time wish goes back to 0 and the text wish
            // is emptied, so AlarmStep does not send them again.
            if (SameAlarmTime(alarm.WantedTime, time)) alarm.WantedTime = 0;
            if (alarm.WantedText == text) alarm.WantedText.clear();
            record_.EndUpdate();
            break;
        }
        case kOpCALDSet:
            support_.cald = 1;
            // A refusal earlier may have set cald to 2; a success marks it usable again.
            if (VOrvModemPerif_Operation_Alarm* alarm = record_.Alarm(caldSent_)) alarm->SetTime(kAlarmNone);
            break;
        default:
            break;
        }
        return;
    }
    if (Kind != TFinalKind::Error) return;
    switch (query_) {
    case kOpCALARead:
    case kOpCALATest:
        // An error on the read or the test marks +CALA unsupported, which stops AlarmStep for
        // good.
        support_.cala = 2;
        Handled = true;
        break;
    case kOpCALASet: {
        // Every wish the command carried is dropped, so that it does not go
        // again and again.
        std::string rest = calaSent_;
        const double time = AlarmTimeOf(NextAlarmItem(rest));
        VOrvModemPerif_Operation_Alarm* alarm = record_.Alarm(AlarmNumberOf(NextAlarmItem(rest)));
        if (!alarm) break;
        NextAlarmItem(rest);
        // The text is compared only for being empty, so it is not unescaped.
        const std::string text = NextAlarmItem(rest);
        const std::string days = NextAlarmItem(rest);
        if (SameAlarmTime(alarm->WantedTime, time)) alarm->WantedTime = 0;
        if (!text.empty()) alarm->WantedText.clear();
        if (!days.empty()) alarm->SetWantedDays({});
        break;
    }
    case kOpCALDSet:
        // The deletion wish is kept, and cald 2 makes the next step delete the alarm with the zero
        // time instead.
        if (record_.Alarm(caldSent_)) {
            support_.cald = 2;
            Handled = true;
        }
        break;
    case kOpCALDTest:
        support_.cald = 2;
        Handled = true;
        break;
    default:
        break;
    }
}

}  // namespace qv
