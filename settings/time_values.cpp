/*
 * Implements the byte strings that hold times. VSVBA_4 holds four bytes, and VSVBA_42BypassTime
 * edits them through four byte parts, keeping its own view and committed view. BypassTimeText and
 * ParseBypassTimeText turn that view into configuration-file text and back. The clock values
 * (VSVBA_7, VSVBA_TimeATCCLK, VSVBA_TZIbrodan) each get a VClock2Eep layout element, which fills
 * them from the PC's clock or time zone just before their bytes are written. Their Revert refills
 * them in the same way.
 */
#include "settings/time_values.h"

#include <algorithm>
#include <cstdio>

#include "core/hex_text.h"
#include "settings/codecs.h"
#include "settings/config_image.h"

namespace qv {
namespace {

// A fixed number of bytes, all of them the value.
class VFixedBytes2Eep : public VSettingVarByteArray2Eep {
public:
    VFixedBytes2Eep(VSettingVarByteArray& value, int length) : VSettingVarByteArray2Eep(value), length_(length) {}

    // Always reports length_ bytes, whatever CountValid puts in `error`, so the layout after this
    // element does not shift when the image is incomplete.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        CountValid(image, position, length_, error, mask);
        return length_;
    }

protected:
    int length_;
};

// A clock value: filled from the PC just before it is written, so the device
// gets the time of the transfer. Measured at its full length even before its
// first fill.
template <typename TClockValue>
class VClock2Eep : public VFixedBytes2Eep {
public:
    explicit VClock2Eep(TClockValue& value) : VFixedBytes2Eep(value, TClockValue::kLength), clock_(value) {}

    // A measuring pass only advances the position and leaves the value untouched, so the clock is
    // read only on the real write.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        if (measureOnly) {
            position += length_;
            return true;
        }
        clock_.Fill();
        return VFixedBytes2Eep::Write(image, position, false);
    }

private:
    TClockValue& clock_;
};

// The wall clock's current time plus kClockTransferAllowance, in the wall clock's own units.
std::int64_t ClockNow() { return CurrentWallClock().Now() + kClockTransferAllowance; }

// Keeps the low eight bits, so 300 becomes 44.
char Byte(int value) { return static_cast<char>(static_cast<std::uint8_t>(value)); }

char Bcd(int value) { return static_cast<char>(IntToBcd(value)); }

// Skips blanks, then reads a decimal number (kept when there is none).
void ReadNumber(std::string_view text, size_t& pos, int& value) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // With no digit after the blanks, both `value` and the position after the blanks are kept.
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return;
    int n = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Capped at 9999 so that a long run of digits cannot overflow: "123456" goes 1, 12, 123,
        // 1234, then stays 9999.
        n = std::min(n * 10 + (text[pos] - '0'), 9999);
        ++pos;
    }
    value = n;
}

}  // namespace

// --- Week time --------------------------------------------------------------

VSVBA_4::VSVBA_4(VSetting* owner, std::uint32_t initial) : VSettingVarByteArray(owner) {
    // Low byte first: 0x01020304 gives the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) Value.push_back(Byte(static_cast<int>(initial >> (8 * i) & 0xFF)));
    // The fresh value equals its committed copy, so it does not start out modified.
    Committed = Value;
    Eep = std::make_unique<VFixedBytes2Eep>(*this, 4);
}

// An index outside the bytes is ignored. No Changed notification is sent, so views learn of the
// byte only when they next read the value.
void VSVBA_4::SetByte(int index, std::uint8_t value) {
    if (index < 0 || static_cast<size_t>(index) >= Value.size()) return;
    Value[static_cast<size_t>(index)] = static_cast<char>(value);
    Clean = false;
    MarkDirty();
}

VSVBA_42BypassTime::VSVBA_42BypassTime(VSettingVarByteArray* value) : VSettingVarByteArrayDependant(value) {
    // The view is four zero bytes unless a value is given, and its committed copy matches, so a
    // new view is not modified.
    ViewValue.assign(4, '\0');
    if (value) SetViewValue(value->GetBytes());
    CommittedView = ViewValue;
    // The parts get their values from the view only in Refresh.
    for (auto& part : Parts) part = std::make_unique<VSettingByte>(this);
}

VSettingByte* VSVBA_42BypassTime::GetPart(int index) const {
    return index >= 0 && index < 4 ? Parts[static_cast<size_t>(index)].get() : nullptr;
}

bool VSVBA_42BypassTime::SetViewValue(std::string value) {
    // Pads with zero bytes or cuts to four: "AB" becomes "AB" followed by two zero bytes.
    value.resize(4, '\0');
    if (value == ViewValue) return false;
    ViewValue = value;
    return true;
}

void VSVBA_42BypassTime::Changed(VSetting* sender) {
    RememberForLoad();
    std::string parts(4, '\0');
    // Collects the four parts into a view. If nothing differs, the change is not passed on.
    for (size_t i = 0; i < 4; ++i) parts[i] = static_cast<char>(Parts[i]->GetValue());
    if (parts == ViewValue) return;
    ViewValue = parts;
    VSettingVarByteArrayDependant::Changed(sender);
}

void VSVBA_42BypassTime::Refresh() {
    for (size_t i = 0; i < 4; ++i) {
        // The view is pushed into the parts before each part refreshes itself.
        Parts[i]->AssignValue(static_cast<std::uint8_t>(ViewValue[i]));
        Parts[i]->Refresh();
    }
    VSettingVarByteArrayDependant::Refresh();
}

bool VSVBA_42BypassTime::Commit() {
    if (ViewValue == CommittedView) return false;
    CommittedView = ViewValue;
    return true;
}

bool VSVBA_42BypassTime::Revert() {
    if (ViewValue == CommittedView) return false;
    ViewValue = CommittedView;
    return true;
}

bool VSVBA_42BypassTime::DoOperation(VSettingOperation op) {
    bool changed = VSettingVarByteArrayDependant::DoOperation(op);
    for (const auto& part : Parts) {
        // The part's operation comes first in the expression, so it still runs after an earlier
        // part has already reported a change.
        if (part->AcceptsOperation(op)) changed = part->DoOperation(op) || changed;
    }
    return changed;
}

namespace {

// Both nibbles must be 0 to 9: 0x59 passes and 0x5F fails.
bool IsBcd(std::uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; }

// A time field: its two BCD digits ("%d" or "%02d" of them), or a byte a
// device may hold that is no two digits as "$" and its hexadecimal value,
// which reads back as that byte.
std::string TimeFieldText(std::uint8_t b, const char* format) {
    char text[16];
    if (IsBcd(b)) {
        std::snprintf(text, sizeof text, format, BcdToInt(b));
    } else {
        // A byte that is no BCD pair is written as "$" and two hexadecimal digits, e.g. 0x5F as
        // "$5F".
        std::snprintf(text, sizeof text, "$%02X", static_cast<unsigned>(b));
    }
    return text;
}

// Skips blanks, then reads a time field into its byte (kept when there is
// none): a decimal number as BCD, "$" and hexadecimal digits as the byte.
void ReadTimeField(std::string_view text, size_t& pos, char& byte) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && text[pos] == '$') {
        int n = 0;
        size_t end = pos + 1;
        // Hexadecimal digits are capped at 255: "$1FF" runs 1, 31, then 511 capped to 255.
        for (int digit = 0; end < text.size() && (digit = HexDigitValue(text[end], -1)) >= 0; ++end) {
            n = std::min(n * 16 + digit, 255);
        }
        // A "$" with no digits leaves the byte unchanged and the position on the "$". The caller
        // then finds no ":" there and the parse fails.
        if (end == pos + 1) return;
        pos = end;
        byte = Byte(n);
        return;
    }
    // -1 marks "no number read", so the byte is kept when the field is empty.
    int n = -1;
    ReadNumber(text, pos, n);
    if (n >= 0) byte = Bcd(n);
}

}  // namespace

std::string BypassTimeText(std::string_view view) {
    std::string bytes(view.substr(0, 4));
    bytes.resize(4, '\0');
    auto b = [&](size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // The day is printed as a plain decimal byte, not BCD. The bytes 09 05 07 03 give "3 7:05:09".
    return std::to_string(b(3)) + " " + TimeFieldText(b(2), "%d") + ":" + TimeFieldText(b(1), "%02d") + ":" +
           TimeFieldText(b(0), "%02d");
}

bool ParseBypassTimeText(std::string_view text, std::string& view) {
    // The parse works on a copy, so on a missing ":" the caller's view is left as it was.
    std::string bytes = view;
    bytes.resize(4, '\0');
    int day = static_cast<std::uint8_t>(bytes[3]);
    size_t pos = 0;
    ReadNumber(text, pos, day);
    ReadTimeField(text, pos, bytes[2]);
    if (pos >= text.size() || text[pos] != ':') return false;
    // The pre-increment steps over the ":" before the next field is read. Anything after the
    // seconds is ignored.
    ReadTimeField(text, ++pos, bytes[1]);
    if (pos >= text.size() || text[pos] != ':') return false;
    ReadTimeField(text, ++pos, bytes[0]);
    // ReadNumber allows up to 9999, so the day is capped at 255 to fit its byte.
    bytes[3] = Byte(std::min(day, 255));
    view = bytes;
    return true;
}

// --- Clock values -----------------------------------------------------------

VSVBA_7::VSVBA_7(VSetting* owner, bool localTime) : VSettingVarByteArray(owner), LocalTime(localTime) {
    // Seven zero bytes until the first fill. VClock2Eep still measures the full length.
    Value.assign(kLength, '\0');
    Committed = Value;
    Eep = std::make_unique<VClock2Eep<VSVBA_7>>(*this);
}

std::string VSVBA_7::Form(const TCalendarTime& t) {
    // A day of the week of 0 is written as 7; 1 to 6 stay as they are. This day is stored plain,
    // not as BCD.
    const int dayOfWeek = t.DayOfWeek == 0 ? 7 : t.DayOfWeek;
    return {Bcd(t.Second), Bcd(t.Minute), Bcd(t.Hour), Byte(dayOfWeek), Bcd(t.Day), Bcd(t.Month), Bcd(t.Year % 100)};
}

void VSVBA_7::Fill() {
    const std::int64_t now = ClockNow();
    // LocalTime chooses the time-zone conversion; otherwise UTC is used.
    SetBytes(Form(LocalTime ? CurrentTimeZone().ToLocal(now) : UtcCalendarTime(now)));
}

// Refills from the clock instead of restoring the committed bytes, and always reports a change.
bool VSVBA_7::Revert() {
    Fill();
    return true;
}

VSVBA_TimeATCCLK::VSVBA_TimeATCCLK(VSetting* owner, bool zeroTerminated, bool utc)
    : VSettingVarByteArray(owner), ZeroTerminated(zeroTerminated), Utc(utc) {
    // A single zero byte until the first fill.
    Value.assign(1, '\0');
    Committed = Value;
    Eep = std::make_unique<VClock2Eep<VSVBA_TimeATCCLK>>(*this);
}

std::string VSVBA_TimeATCCLK::Form(const TCalendarTime& t, bool zeroTerminated) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d", t.Year % 100, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second);
    const std::string clock(text);
    // With two-digit fields the text has 17 characters. It is either followed by a 0 byte or
    // preceded by the length byte 17, giving 18 bytes in both cases.
    return zeroTerminated ? clock + '\0' : Byte(static_cast<int>(clock.size())) + clock;
}

void VSVBA_TimeATCCLK::Fill() {
    const std::int64_t now = ClockNow();
    // Here the flag selects UTC, the opposite sense of VSVBA_7's LocalTime.
    SetBytes(Form(Utc ? UtcCalendarTime(now) : CurrentTimeZone().ToLocal(now), ZeroTerminated));
}

bool VSVBA_TimeATCCLK::Revert() {
    Fill();
    return true;
}

VSVBA_TZIbrodan::VSVBA_TZIbrodan(VSetting* owner) : VSettingVarByteArray(owner) {
    Value.assign(kLength, '\0');
    Committed = Value;
    Eep = std::make_unique<VClock2Eep<VSVBA_TZIbrodan>>(*this);
}

std::string VSVBA_TZIbrodan::Form(const TTimeZoneRules& rules) {
    std::string bytes;
    for (const TZoneChange& c : {rules.DaylightStart, rules.StandardStart}) {
        // Each change record takes 7 bytes. The week and the other fields are BCD, the day of the
        // week is plain, and a 0 byte ends the record.
        bytes += {Bcd(c.Second), Bcd(c.Minute), Bcd(c.Hour), Bcd(c.Week), Byte(c.DayOfWeek), Bcd(c.Month), '\0'};
    }
    for (const int offset : {rules.StandardOffset, rules.DaylightOffset}) {
        // Passes through int16 so that negative offsets keep their two's-complement form: -60
        // becomes 0xFFC4, stored as C4 FF.
        const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
        bytes += {Byte(word & 0xFF), Byte(word >> 8)};
    }
    return bytes;
}

// Uses the zone's rules only, so no transfer allowance applies.
void VSVBA_TZIbrodan::Fill() { SetBytes(Form(CurrentTimeZone().Rules())); }

bool VSVBA_TZIbrodan::Revert() {
    Fill();
    return true;
}

}  // namespace qv
