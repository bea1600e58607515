/*
 * Converts byte and word setting values to and from the texts shown in edit controls and written
 * to XML configuration nodes. Each format supplies TextToValue and ValueToText. TNumberEdit builds
 * ValueText, IsTextOf, FindValueOfText, LoadFromXml and SaveToXml on those two, using the
 * "x-value" attribute so that a value its own text does not read back as still survives a save and
 * load. TRangeMapping does the linear scaling between shown and stored ranges for the Shrinked
 * formats. VSettingByte2ButButEdit wraps an Interval edit with two radio buttons, and
 * VSettingWord2LogTime spreads one value over three edits, keeping them in step with ViewValue
 * through ReadView and UpdateView.
 */
#include "settings/edit_bindings.h"

#include <limits>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/ascii.h"
#include "core/diagnostics.h"
#include "core/hex_text.h"
#include "core/value_text.h"
#include "core/xml_tree.h"
#include "platform/settings_store.h"
#include "settings/codecs.h"

namespace qv {
namespace {

// A whole number: decimal, or hexadecimal after "$" or "0x", with an optional
// sign; `def` for anything else.
std::int64_t TextToIntDef(std::string_view text, std::int64_t def) {
    // The sign is taken before the base prefix, so "-$10" gives -16, while in "$-10" the '-' must
    // pass as a digit.
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // At most 10 digits keeps v far from int64 overflow: 16^10 is 2^40, and ten decimal digits
    // stay below 10^10. The int32 check below still rejects, for example, "4294967295".
    if (text.empty() || text.size() > 10) return def;
    std::int64_t v = 0;
    for (const char c : text) {
        // Decimal digits are also read through the hex table; the `digit >= base` test rejects 'a'
        // to 'f' in base 10.
        const int digit = HexDigitValue(c, -1);
        if (digit < 0 || digit >= base) return def;
        v = v * base + digit;
    }
    v = negative ? -v : v;
    // Only values that fit in int32 are returned; "-2147483648" gives INT32_MIN.
    return v < INT32_MIN || v > INT32_MAX ? def : v;
}

// The error flag is only ever set here, never cleared, so an error the caller already had
// survives. Every call in this file passes byte bounds, so the cast cannot wrap.
std::uint8_t Clamp(std::int64_t n, std::int64_t min, std::int64_t max, bool& error) {
    if (n < min) {
        error = true;
        n = min;
    } else if (n > max) {
        error = true;
        n = max;
    }
    return static_cast<std::uint8_t>(n);
}

std::string FixedPointText(std::int64_t n, int decimals) {
    // The clamp happens before the int32 cast, so an out-of-range shown value cannot wrap;
    // -2147483648 is left out as well.
    return FixedPointToStr(static_cast<std::int32_t>(std::clamp<std::int64_t>(n, -2147483647, 2147483647)),
                           decimals);
}

// The number part of a shown text: the unit it ends with is cut off where a
// number stands before it, so that a unit beginning with a digit ("5" after
// the 5 of "55") is never read as more digits of the number. A number typed
// without its unit stays as it is.
std::string NumberPart(const std::string& text, const std::string& unit) {
    // With unit " s", "2,5 s" becomes "2,5" after the spaces are trimmed. A text no longer than
    // the unit, such as "s", comes back unchanged. With unit "s", "ms" also comes back whole
    // because "m" is not a digit.
    if (unit.empty() || text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0)
        return text;
    std::string number = text.substr(0, text.size() - unit.size());
    while (!number.empty() && number.back() == ' ') number.pop_back();
    return !number.empty() && number.back() >= '0' && number.back() <= '9' ? number : text;
}

// Truncates toward zero, as the mapping's divisions do.
std::int64_t Divide(std::int64_t a, std::int64_t b) { return a / b; }

}  // namespace

// --- Range mapping ------------------------------------------------------------

std::int64_t TRangeMapping::TextToRaw(const std::string& text, bool& error) const {
    bool parseError = false;
    // ShownMin - 1 is the parse default, so getting back exactly `below` together with parseError
    // marks unreadable text. It is kept at -2147483647 or above so it fits the int32 parameter.
    const std::int64_t below = ShownMin - 1;
    const std::int64_t n = below < -2147483647 ? StrToFixedPoint(text, Decimals, parseError, -2147483647, true)
                                               : StrToFixedPoint(text, Decimals, parseError,
                                                                 static_cast<std::int32_t>(below), true);
    error = false;
    if (IsEmpty()) {
        // For an empty mapping the only valid text is ShownMin, and every text gives RawMin.
        error = n != ShownMin;
        return RawMin;
    }
    // Unreadable text and a number below the shown range both give RawMin with error; a number
    // above the range gives RawMax with error.
    if (n < ShownMin || (parseError && n == below)) {
        error = true;
        return RawMin;
    }
    if (n > ShownMax) {
        error = true;
        return RawMax;
    }
    // Half the divisor is added before truncating, which rounds to the nearest value for
    // non-negative products. Raw 0..255 and shown 0..100 with n = 50 give (255*50 + 50)/100 = 128.
    return Divide((RawMax - RawMin) * (n - ShownMin) + Divide(ShownMax - ShownMin, 2), ShownMax - ShownMin) + RawMin;
}

std::int64_t TRangeMapping::RawToShown(std::int64_t raw) const {
    // An empty mapping would divide by zero, so it answers ShownMin.
    if (IsEmpty()) return ShownMin;
    // This mirrors TextToRaw. Raw 128 with the mapping above gives (128*100 + 127)/255 = 50, so 50
    // round-trips.
    return Divide((raw - RawMin) * (ShownMax - ShownMin) + Divide(RawMax - RawMin, 2), RawMax - RawMin) + ShownMin;
}

// --- Number edits ------------------------------------------------------------

template <typename TDependant, typename TValueSetting>
TNumberEdit<TDependant, TValueSetting>::TNumberEdit(TValueSetting* value, TControlPtr<ITextControl> edit)
    : TTextBinding<TViewBinding<TDependant>>(value) {
    // The edit is enabled and shown only when one was given; ApplyColor runs either way.
    this->TakeOver(std::move(edit));
    if (this->Control) {
        this->Control->SetEnabled(true);
        this->Control->SetVisible(true);
    }
    this->ApplyColor();
}

template <typename TDependant, typename TValueSetting>
std::string TNumberEdit<TDependant, TValueSetting>::ValueText(TNumber value) const {
    std::string text;
    // This is the out-parameter formatter turned into a returned string, which IsTextOf and
    // SaveToXml compare against.
    ValueToText(value, text);
    return text;
}

namespace {

// The attribute that carries a value the node's text does not give back (one
// between the steps the text shows, or beyond the edit's range: a device may
// hold either), as its decimal number.
constexpr std::string_view kExactValue = "x-value";

// Whether two texts are the same but for their decimal separators.
bool SameButForDecimalSeparators(std::string_view a, std::string_view b) {
    // Texts of different lengths never match, so "2,5" matches "2.5" but never "25".
    if (a.size() != b.size()) return false;
    const auto separator = [](char c) { return c == ',' || c == '.'; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(separator(a[i]) && separator(b[i]))) return false;
    }
    return true;
}

}  // namespace

template <typename TDependant, typename TValueSetting>
bool TNumberEdit<TDependant, TValueSetting>::IsTextOf(const std::string& text, TNumber value) const {
    return SameButForDecimalSeparators(ValueText(value), text);
}

template <typename TDependant, typename TValueSetting>
bool TNumberEdit<TDependant, TValueSetting>::FindValueOfText(const std::string& text, TNumber& value) const {
    // The counter is uint32 so the loop can pass TNumber's maximum and end. A TNumber counter
    // would wrap at 255 or 65535 and never stop. Values are tried in ascending order, so the
    // smallest match wins.
    for (std::uint32_t candidate = 0; candidate <= std::numeric_limits<TNumber>::max(); ++candidate) {
        if (!IsTextOf(text, static_cast<TNumber>(candidate))) continue;
        value = static_cast<TNumber>(candidate);
        return true;
    }
    return false;
}

template <typename TDependant, typename TValueSetting>
bool TNumberEdit<TDependant, TValueSetting>::LoadFromXml() {
    // With no node there is nothing to load, and that counts as success.
    if (!XmlNode) return true;
    const std::string text = XmlNode->GetText();
    // Taken only where the text still stands for it, in the language the
    // file was saved in or any other: a person who edited the text meant
    // the text.
    std::int32_t exact = -1;
    // x-value must parse, lie within 0 to TNumber's maximum, and still be the node text's value
    // with either separator. Otherwise the text alone decides, so "300" on a byte setting is
    // ignored.
    if (ParseDecimalInt32(XmlNode->GetAttributeStr(kExactValue), exact) && exact >= 0 &&
        exact <= std::numeric_limits<TNumber>::max() && IsTextOf(text, static_cast<TNumber>(exact))) {
        this->ErrorFlag = false;
        Number()->LoadValue(static_cast<TNumber>(exact));
        return true;
    }
    // On error, TextToValue leaves the format's fallback in v; the search below replaces it.
    TNumber v = TextToValue(text, this->ErrorFlag);
    if (this->ErrorFlag) {
        // A value the edit would refuse (one a device held beyond the edit's
        // range) is saved like any other: the text a value is saved as reads
        // back as that value.
        if (!FindValueOfText(text, v)) return false;
        this->ErrorFlag = false;
    }
    Number()->LoadValue(v);
    return true;
}

template <typename TDependant, typename TValueSetting>
bool TNumberEdit<TDependant, TValueSetting>::SaveToXml() {
    if (!XmlNode) return true;
    // The value saved is the one the view holds, which may not be committed yet.
    const TNumber value = this->GetViewValue();
    const std::string text = ValueText(value);
    XmlNode->SetText(text);
    bool error = false;
    // The attribute is written only when the text would not load back as this value without an
    // error. For the Min 10 example, "5" reads as 10 with an error, so x-value "5" is stored.
    if (TextToValue(text, error) == value && !error) {
        XmlNode->RemoveAttribute(kExactValue);
    } else {
        XmlNode->SetAttributeStr(kExactValue, std::to_string(value));
    }
    return true;
}

// The template's members are defined in this file, so only these two instantiations exist for
// other files to link against.
template class TNumberEdit<VSettingByteDependant, VSettingByte>;
template class TNumberEdit<VSettingWordDependant, VSettingWord>;

// A byte edit is always attached enabled; the word binding below uses the last SetEnabled state
// instead.
void VSettingByte2TEdit::BindControl(TControlPtr<ITextControl> edit) { Attach(std::move(edit), true); }

std::string VSettingByte2TEdit::GetFormatText(const std::string& section, const std::string& key,
                                              const std::string& def) const {
    // Without a top object there are no services, so the default is returned.
    return GetTop() ? GetTop()->Services().Texts.SuffixedText(section, key, def) : def;
}

bool VSettingByte2TEdit::LanguageChanged() {
    // A new decimal separator or unit letter rewrites the text.
    if (HasError(true) || IsModified()) RequestCommit();
    return false;
}

void VSettingWord2TEdit::BindControl(TControlPtr<ITextControl> edit) { Attach(std::move(edit), ControlEnabled); }

void VSettingWord2TEdit::SetEnabled(bool enabled) {
    ControlEnabled = enabled;
    // The state is remembered even when no control is bound, so a later BindControl applies it.
    if (Control) Control->SetEnabled(enabled);
}

// --- Formats ------------------------------------------------------------------

VSettingByte2Interval::VSettingByte2Interval(VSettingByte* value, TControlPtr<ITextControl> edit,
                                             std::string suffix, int decimals, std::uint8_t min, std::uint8_t max)
    : VSettingByte2TEdit(value, std::move(edit)), Min(min), Max(max), Suffix(std::move(suffix)), Decimals(decimals) {}

std::uint8_t VSettingByte2Interval::TextToValue(const std::string& text, bool& error) const {
    bool parseError = false;
    // Min is promoted to int, so Min - 1 is -1 for Min 0; the parse default is never a value in
    // range.
    std::int64_t n = StrToFixedPoint(NumberPart(text, Suffix), Decimals, parseError, Min - 1, true);
    // The parse default is the one number that means "unreadable".
    error = n == Min - 1;
    // Unreadable text falls back to the current view value; Clamp keeps the error already set.
    if (error) n = ViewValue;
    return Clamp(n, Min, Max, error);
}

void VSettingByte2Interval::ValueToText(std::uint8_t value, std::string& text) const {
    // 25 with 1 decimal and " s" gives "2,5 s" or "2.5 s", depending on the separator.
    text = FixedPointToStr(value, Decimals) + Suffix;
}

VSettingByte2IntervalGap::VSettingByte2IntervalGap(VSettingByte* value, TControlPtr<ITextControl> edit,
                                                   std::uint8_t min, std::uint8_t max, std::uint8_t gapFrom,
                                                   std::uint8_t gapTo)
    : VSettingByte2Interval(value, std::move(edit), "", 0, min, max), GapFrom(gapFrom), GapTo(gapTo) {}

std::uint8_t VSettingByte2IntervalGap::TextToValue(const std::string& text, bool& error) const {
    const std::uint8_t n = VSettingByte2Interval::TextToValue(text, error);
    // A value outside the gap keeps the base's result and error. With gap 1..4, "3" gives 5 with
    // an error.
    if (n < GapFrom || n > GapTo) return n;
    error = true;
    return static_cast<std::uint8_t>(GapTo + 1);
}

VSettingByte2Interval2::VSettingByte2Interval2(VSettingByte* value, TControlPtr<ITextControl> edit, int min,
                                               int max)
    : VSettingByte2TEdit(value, std::move(edit)), Min(min), Max(max) {}

std::uint8_t VSettingByte2Interval2::TextToValue(const std::string& text, bool& error) const {
    const std::int64_t n = TextToIntDef(text, -100000);
    // Unreadable text gives -100000, which the range check rejects for any byte range.
    error = n < Min || n > Max;
    // Masking stores a negative number as its byte in two's complement, so -1 becomes 255.
    return error ? ViewValue : static_cast<std::uint8_t>(n & 0xFF);
}

void VSettingByte2Interval2::ValueToText(std::uint8_t value, std::string& text) const {
    // This is the inverse of the mask: with a negative Min, bytes 128 to 255 show as -128 to -1,
    // so 255 gives "-1".
    text = std::to_string(value >= 128 && Min < 0 ? value - 256 : value);
}

VSettingByte2ValidityPeriod::VSettingByte2ValidityPeriod(VSettingByte* value, TControlPtr<ITextControl> edit)
    : VSettingByte2TEdit(value, std::move(edit)) {}

std::string VSettingByte2ValidityPeriod::UnitLetters() const {
    return GetFormatText("General", "TimeUnitNames", std::string(kDefaultTimeUnits));
}

namespace {

constexpr std::int64_t kMinPeriod = 300;          // 5 minutes
constexpr std::int64_t kMaxPeriod = 38102400;     // 63 weeks
constexpr std::int64_t kDefaultPeriod = 259200;   // 3 days

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

std::string VSettingByte2ValidityPeriod::UnitLettersOf(const std::string& text) const {
    // The current language comes first, so it wins whenever the text fits it.
    std::vector<std::string> candidates{UnitLetters()};
    if (GetTop()) {
        for (std::string& letters : GetTop()->Services().Texts.TextInEveryLanguage(
                 "General", "TimeUnitNames", std::string(kDefaultTimeUnits)))
            candidates.push_back(std::move(letters));
    }
    const auto writes = [&text](const std::string& letters) {
        return std::all_of(text.begin(), text.end(), [&letters](char c) {
            // Digits, spaces and '-' fit every language, so a bare number takes the first
            // candidate.
            return IsDigit(c) || c == ' ' || c == '-' || letters.find(c) != std::string::npos;
        });
    };
    const auto found = std::find_if(candidates.begin(), candidates.end(), writes);
    // When no language has every letter, the current language's letters are used.
    return found != candidates.end() ? *found : candidates.front();
}

std::uint8_t VSettingByte2ValidityPeriod::TextToValue(const std::string& text, bool& error) const {
    error = false;
    std::int64_t s = TextHMStoInt(text, error, UnitLettersOf(text), 4);  // a bare number is days
    // A duration of zero or less is an error and becomes the default of 3 days.
    if (s <= 0) {
        error = true;
        s = kDefaultPeriod;
    }
    if (s < kMinPeriod) {
        error = true;
        s = kMinPeriod;
    } else if (s > kMaxPeriod) {
        error = true;
        s = kMaxPeriod;
    }
    // The shortest period not shorter than s.
    std::int64_t r = CeilDiv(s, 300) - 1;  // 5-minute steps up to 12 hours
    if (r <= 143) return static_cast<std::uint8_t>(r);
    // s = 43201 gives 144, which is 45000 s. Byte 167 is 43200 + 24*1800 = 86400, one day.
    r = 143 + CeilDiv(s - 43200, 1800);  // half hours up to 24 hours
    if (r <= 167) return static_cast<std::uint8_t>(r);
    // s = 86401 gives 166 + 2 = 168, which is two days. Exactly 86400 already ended at 167 above.
    r = 166 + CeilDiv(s, 86400);  // days up to 30 days
    if (r <= 196) return static_cast<std::uint8_t>(r);
    // s = 2592001 gives 197, which is 5 weeks. The maximum of 63 weeks gives 192 + 63 = 255, so
    // the byte never overflows.
    return static_cast<std::uint8_t>(192 + CeilDiv(s, 604800));  // weeks
}

void VSettingByte2ValidityPeriod::ValueToText(std::uint8_t value, std::string& text) const {
    const std::int64_t v = value;
    const std::int64_t s = v <= 143   ? (v + 1) * 300
                           : v <= 167 ? 43200 + (v - 143) * 1800
                           : v <= 196 ? (v - 166) * 86400
                                      : (v - 192) * 604800;
    // Only bytes 167 to 196, 1 to 30 days, fall in this range. Those are whole days, so the
    // rounding never changes them.
    if (s >= 86400 && s < 2764800) {
        text = std::to_string((s + 43200) / 86400);  // a bare number of days
    } else {
        text = DurationToStr(static_cast<std::int32_t>(s), UnitLetters());
    }
}

VSettingByte2Tenths::VSettingByte2Tenths(VSettingByte* value, TControlPtr<ITextControl> edit, std::string suffix)
    : VSettingByte2TEdit(value, std::move(edit)), Suffix(std::move(suffix)) {}

std::uint8_t VSettingByte2Tenths::TextToValue(const std::string& text, bool& error) const {
    bool parseError = false;
    // -1 is the parse default that marks unreadable text; the result is clamped to the whole byte.
    std::int64_t n = StrToFixedPoint(NumberPart(text, Suffix), 1, parseError, -1, false);
    error = n == -1;
    if (error) n = ViewValue;
    return Clamp(n, 0, 255, error);
}

void VSettingByte2Tenths::ValueToText(std::uint8_t value, std::string& text) const {
    text = FixedPointToStr(value, 1) + Suffix;
}

VSettingByte2IntervalShrinked::VSettingByte2IntervalShrinked(VSettingByte* value, TControlPtr<ITextControl> edit,
                                                             int shownMin, int shownMax, std::string suffix,
                                                             int decimals, std::uint8_t rawMin, std::uint8_t rawMax)
    : VSettingByte2TEdit(value, std::move(edit)),
      Mapping{rawMin, rawMax, shownMin, shownMax, decimals},
      Suffix(std::move(suffix)) {
    // Only an alert is raised here; the mapping's IsEmpty branches keep an empty range from
    // dividing by zero.
    if (Mapping.IsEmpty()) DebugAlert("VSettingByte2IntervalShrinked: empty range");
}

std::uint8_t VSettingByte2IntervalShrinked::TextToValue(const std::string& text, bool& error) const {
    return static_cast<std::uint8_t>(Mapping.TextToRaw(NumberPart(text, Suffix), error));
}

void VSettingByte2IntervalShrinked::ValueToText(std::uint8_t value, std::string& text) const {
    // FixedPointText clamps the shown number into int32 before it is formatted.
    text = FixedPointText(Mapping.RawToShown(value), Mapping.Decimals) + Suffix;
}

VSettingByte2IntervalBCD::VSettingByte2IntervalBCD(VSettingByte* value, TControlPtr<ITextControl> edit,
                                                   std::uint8_t min, std::uint8_t max)
    : VSettingByte2TEdit(value, std::move(edit)), Min(min), Max(max) {}

std::uint8_t VSettingByte2IntervalBCD::TextToValue(const std::string& text, bool& error) const {
    error = false;
    // The parse sets error itself; the midpoint default is replaced at once by the current value,
    // decoded from BCD.
    std::int64_t n = StrToFixedPoint(text, 0, error, (Min + Max) / 2, true);
    if (error) n = BcdToInt(ViewValue);
    const std::uint8_t clamped = Clamp(n, Min, Max, error);
    // The clamped number is re-encoded as BCD: 42 becomes 4*16 + 2 = 0x42.
    return static_cast<std::uint8_t>((clamped / 10) * 16 + clamped % 10);
}

void VSettingByte2IntervalBCD::ValueToText(std::uint8_t value, std::string& text) const {
    char buf[8];
    // "%2.2u" pads to two digits with zeros, so 5 is written as "05".
    std::snprintf(buf, sizeof buf, "%2.2u", static_cast<unsigned>(BcdToInt(value)));
    text = buf;
}

// --- VSettingByte2ButButEdit --------------------------------------------------

VSettingByte2ButButEdit::VSettingByte2ButButEdit(VSettingByte* value, TControlPtr<ICheckControl> offButton,
                                                 TControlPtr<ICheckControl> onButton, TControlPtr<ITextControl> edit,
                                                 std::uint8_t max)
    : VSettingByte2Interval(value, std::move(edit), "", 0, 0, max),
      OffButton(std::move(offButton)),
      OnButton(std::move(onButton)) {
    ConnectButtons();
    if (Control) {
        TLock lock(*this);
        // Controls are set from code under TLock, as everywhere in this class. ButtonClicked
        // ignores events while UpdateLock is held.
        Control->SetText("1");
        Control->SetEnabled(false);
    }
}

VSettingByte2ButButEdit::~VSettingByte2ButButEdit() { ReleaseButtons(); }

void VSettingByte2ButButEdit::BindControls(TControlPtr<ICheckControl> offButton, TControlPtr<ICheckControl> onButton,
                                           TControlPtr<ITextControl> edit) {
    // The old buttons are disconnected first, so they stop calling ButtonClicked before they are
    // replaced.
    ReleaseButtons();
    OffButton = std::move(offButton);
    OnButton = std::move(onButton);
    ConnectButtons();
    for (ICheckControl* button : {OffButton.get(), OnButton.get()}) {
        if (button) button->SetVisible(true);
    }
    // Binding the edit shows the value on the buttons as well; the edit is
    // enabled only for a limited number of attempts.
    BindControl(std::move(edit));
    TLock lock(*this);
    // The edit is enabled exactly when the value is non-zero, which is when the on button is
    // meant.
    if (Control) Control->SetEnabled(ViewValue != 0);
}

void VSettingByte2ButButEdit::ConnectButtons() {
    TControlEvents off;
    // The handlers capture this, which is why ReleaseButtons runs in the destructor, in Unbind and
    // before rebinding.
    off.OnChange = [this] { ButtonClicked(false); };
    TControlEvents on;
    on.OnChange = [this] { ButtonClicked(true); };
    if (OffButton) OffButton->Connect(std::move(off));
    if (OnButton) OnButton->Connect(std::move(on));
}

void VSettingByte2ButButEdit::ReleaseButtons() {
    // The buttons belong to the frame; only the clicks are taken back.
    for (auto* button : {&OffButton, &OnButton}) {
        // Only a connection made here is taken back; the pointer is dropped either way.
        if (*button && (*button)->IsBoundHere()) (*button)->Disconnect();
        button->reset();
    }
}

bool VSettingByte2ButButEdit::OnChecked() const { return OnButton && OnButton->GetState() == ICheckControl::Checked; }

void VSettingByte2ButButEdit::ButtonClicked(bool on) {
    // The SetState calls in UpdateView run under the lock, so they do not come back here as
    // clicks.
    if (UpdateLock > 0) return;
    // A radio button reports being unchecked too; only the checked one acts.
    ICheckControl* button = on ? OnButton.get() : OffButton.get();
    if (!button || button->GetState() != ICheckControl::Checked) return;
    {
        TLock lock(*this);
        ICheckControl* other = on ? OffButton.get() : OnButton.get();
        // The other button is unchecked explicitly rather than left to any grouping of the
        // controls.
        if (other) other->SetState(ICheckControl::Unchecked);
        if (Control) Control->SetEnabled(on);
    }
    // Changed fires only when ReadView reports that the value or the error state moved.
    if (ReadView()) Changed(nullptr);
}

bool VSettingByte2ButButEdit::HasError(bool strict) const {
    // When the off button is checked, the edit text does not count; only a view value not yet read
    // back as 0 counts as an error.
    if (!strict && Control && !OnChecked()) return ViewValue != 0;
    return VSettingByte2Interval::HasError(strict);
}

bool VSettingByte2ButButEdit::ReadView() {
    // With no edit, or with the on button checked, the typed text decides, as in Interval.
    if (!Control || OnChecked()) return VSettingByte2Interval::ReadView();
    const bool wasError = ErrorFlag;
    ErrorFlag = false;
    if (wasError) MarkDirty();
    // Off means 0. The result is true when the value or the error state changed.
    if (ViewValue != 0) {
        ViewValue = 0;
        return true;
    }
    return wasError;
}

bool VSettingByte2ButButEdit::UpdateView() {
    {
        TLock lock(*this);
        // The buttons and the edit's enabled state follow ViewValue first; the base then writes
        // the text.
        const bool on = ViewValue != 0;
        if (OffButton) OffButton->SetState(on ? ICheckControl::Unchecked : ICheckControl::Checked);
        if (OnButton) OnButton->SetState(on ? ICheckControl::Checked : ICheckControl::Unchecked);
        if (Control) Control->SetEnabled(on);
    }
    return VSettingByte2Interval::UpdateView();
}

void VSettingByte2ButButEdit::Unbind() {
    VSettingByte2Interval::Unbind();
    ReleaseButtons();
}

// --- VSettingWord2LogTime -----------------------------------------------------

VSettingWord2LogTime::VSettingWord2LogTime(VSettingWord* value) : VSettingWord2TEdit(value, nullptr) {
    value->SetCommittedValue(16);  // 0.1 s
}

VSettingWord2LogTime::~VSettingWord2LogTime() {
    // Only the destructor deletes the minutes and seconds edits it bound; the hours edit is left
    // to the base.
    ReleasePart(SecondsEdit, true);
    ReleasePart(MinutesEdit, true);
}

void VSettingWord2LogTime::ReleasePart(TControlPtr<ITextControl>& part, bool deleteIt) {
    if (!part) return;
    // The part is emptied whether or not this binding owns the connection.
    TControlPtr<ITextControl> control = std::move(part);
    if (!control->IsBoundHere()) return;
    control->Disconnect();
    if (deleteIt) control->DeleteLater();
}

void VSettingWord2LogTime::BindPart(TControlPtr<ITextControl>& part, TControlPtr<ITextControl> control) {
    // A replaced part is disconnected but not deleted.
    ReleasePart(part, false);
    part = std::move(control);
    if (!part) return;
    part->SetVisible(true);
    // All three edits share the same events, so typing in any of them reaches the binding.
    part->Connect(Events());
    part->SetEnabled(ControlEnabled);
}

void VSettingWord2LogTime::BindMinutesSeconds(TControlPtr<ITextControl> minutesEdit,
                                              TControlPtr<ITextControl> secondsEdit) {
    BindPart(MinutesEdit, std::move(minutesEdit));
    BindPart(SecondsEdit, std::move(secondsEdit));
}

void VSettingWord2LogTime::SetEnabled(bool enabled) {
    VSettingWord2TEdit::SetEnabled(enabled);
    if (MinutesEdit) MinutesEdit->SetEnabled(enabled);
    if (SecondsEdit) SecondsEdit->SetEnabled(enabled);
}

std::uint16_t VSettingWord2LogTime::ParseEdits(bool& error) const {
    // This needs all three edits; every caller checks AllBound first. On error the value stays
    // ViewValue.
    const std::uint16_t word =
        EncodeLogTime(Control->GetText(), MinutesEdit->GetText(), SecondsEdit->GetText(), error, true);
    return error ? ViewValue : word;
}

bool VSettingWord2LogTime::HasError(bool strict) const {
    if (!AllBound()) return false;
    // Strict means each edit must hold exactly its shown text. Non-strict only asks whether the
    // texts parse back to ViewValue.
    if (strict) {
        const TLogTimeTexts texts = ShownLogTime(ViewValue);
        return Control->GetText() != texts.Hours || MinutesEdit->GetText() != texts.Minutes ||
               SecondsEdit->GetText() != texts.Seconds;
    }
    bool error = false;
    const std::uint16_t word = ParseEdits(error);
    return error || word != ViewValue;
}

bool VSettingWord2LogTime::UpdateView() {
    if (!AllBound()) return false;
    bool error = false;
    // The edits are parsed before they are overwritten, so the result tells whether they held
    // something other than ViewValue.
    const std::uint16_t shown = ParseEdits(error);
    const TLogTimeTexts texts = ShownLogTime(ViewValue);
    HoursText = texts.Hours;
    MinutesText = texts.Minutes;
    SecondsText = texts.Seconds;
    {
        TLock lock(*this);
        Control->SetText(HoursText);
        MinutesEdit->SetText(MinutesText);
        SecondsEdit->SetText(SecondsText);
    }
    return error || shown != ViewValue;
}

bool VSettingWord2LogTime::ReadView() {
    // Without all three edits nothing is read, and the error state is left as it is.
    if (!AllBound()) return ErrorFlag;
    const bool wasError = ErrorFlag;
    // ParseEdits writes straight into ErrorFlag. On error the word equals ViewValue, so only the
    // error state can change.
    const std::uint16_t word = ParseEdits(ErrorFlag);
    if (ErrorFlag != wasError) MarkDirty();
    if (word != ViewValue) {
        ViewValue = word;
        return true;
    }
    return ErrorFlag != wasError;
}

bool VSettingWord2LogTime::LanguageChanged() {
    // The seconds are written with the new language's decimal separator.
    if (HasError(true) || IsModified()) RequestCommit();
    return false;
}

void VSettingWord2LogTime::ApplyColor() {
    for (ITextControl* edit : {Control.get(), MinutesEdit.get(), SecondsEdit.get()}) {
        if (edit) edit->SetFontColor(Color);
    }
}

void VSettingWord2LogTime::Unbind() {
    // Each of the two extra edits is cleared and hidden only if it is bound here, and released
    // without deletion; the base then unbinds the hours edit.
    for (TControlPtr<ITextControl>* part : {&SecondsEdit, &MinutesEdit}) {
        if (*part && (*part)->IsBoundHere()) {
            TLock lock(*this);
            (*part)->SetText("");
            Hide(**part);
        }
        ReleasePart(*part, false);
    }
    VSettingWord2TEdit::Unbind();
}

std::uint16_t VSettingWord2LogTime::TextToValue(const std::string& text, bool& error) const {
    // The error stays set until every part passes; each failure returns ViewValue.
    error = true;
    const size_t first = text.find(':');
    if (first == std::string::npos) return ViewValue;
    const size_t second = text.find(':', first + 1);
    if (second == std::string::npos) return ViewValue;
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    if (!ParseDecimalInt32(std::string_view(text).substr(0, first), hours) || hours < 0 || hours > 99) return ViewValue;
    if (!ParseDecimalInt32(std::string_view(text).substr(first + 1, second - first - 1), minutes) || minutes < 0 ||
        minutes > 2000) {
        return ViewValue;
    }
    bool secondsError = false;
    const std::int32_t tenths = StrToFixedPoint(std::string_view(text).substr(second + 1), 1, secondsError, 0, false);
    if (secondsError || tenths < 0 || tenths > 40000) return ViewValue;
    error = false;
    // "1:30:2,5" gives 3600000 + 1800000 + 2500 = 5402500 ms. That is always a whole number of
    // tenths, so (ms + 50)/100 = 54025 exactly.
    const std::uint64_t ms = static_cast<std::uint64_t>(hours) * 3600000 + static_cast<std::uint64_t>(minutes) * 60000 +
                             static_cast<std::uint64_t>(tenths) * 100;
    return PackLogTime((ms + 50) / 100);
}

void VSettingWord2LogTime::ValueToText(std::uint16_t value, std::string& text) const {
    const TLogTimeTexts texts = DecodeLogTime(value);
    // The parts are joined with ':', the form TextToValue reads and FindValueOfText matches.
    text = texts.Hours + ":" + texts.Minutes + ":" + texts.Seconds;
}

bool VSettingWord2LogTime::FindValueOfText(const std::string& text, std::uint16_t& value) const {
    // Only a text of the form the words' texts have ("hours:minutes:
    // seconds.tenth", digits only) can be one; its duration names the few
    // words to try.
    constexpr std::string_view kSeparators = "::.";
    std::int64_t parts[4] = {};
    std::size_t at = 0;
    // Each part has at most 12 digits, so parts[0]*3600000 stays below 3.6e18, within int64.
    for (std::size_t p = 0; p < 4; ++p) {
        // No word shows a part of more than 12 digits; fewer cannot overflow.
        const std::size_t begin = at;
        while (at < text.size() && at - begin < 12 && text[at] >= '0' && text[at] <= '9')
            parts[p] = parts[p] * 10 + (text[at++] - '0');
        if (at == begin) return false;
        // Parts 0 to 2 must each be followed by their separator, which is consumed; part 3 must
        // end the text.
        if (p < kSeparators.size() && (at >= text.size() || text[at++] != kSeparators[p])) return false;
    }
    if (at != text.size()) return false;
    // The tenths must be a single digit, so "1:0:0.25" fails.
    if (parts[3] > 9) return false;
    const std::int64_t ms = parts[0] * 3600000 + parts[1] * 60000 + parts[2] * 1000 + parts[3] * 100;
    for (const std::uint16_t word : LogTimeWordsShowing(ms)) {
        // Each candidate must match the text exactly; there is no separator leniency here as there
        // is in IsTextOf.
        if (ValueText(word) != text) continue;
        value = word;
        return true;
    }
    return false;
}

// --- VSettingWord2IntervalShrinked --------------------------------------------

VSettingWord2IntervalShrinked::VSettingWord2IntervalShrinked(VSettingWord* value, TControlPtr<ITextControl> edit,
                                                             std::string suffix, int decimals, int shownMin,
                                                             int shownMax, int rawMin, int rawMax)
    : VSettingWord2TEdit(value, std::move(edit)),
      Mapping{rawMin, rawMax, shownMin, shownMax, decimals},
      Suffix(std::move(suffix)) {
    if (Mapping.IsEmpty()) DebugAlert("VSettingWord2IntervalShrinked: empty range");
}

std::uint16_t VSettingWord2IntervalShrinked::TextToValue(const std::string& text, bool& error) const {
    const std::int64_t r = Mapping.TextToRaw(NumberPart(text, Suffix), error);
    // Stored as signed 16 bits.
    return static_cast<std::uint16_t>(r < 0 ? std::max<std::int64_t>(r, -32768) : std::min<std::int64_t>(r, 32767));
}

void VSettingWord2IntervalShrinked::ValueToText(std::uint16_t value, std::string& text) const {
    // With a negative RawMin, words above 32767 read as negative: 65535 gives -1.
    const std::int64_t v = value > 32767 && Mapping.RawMin < 0 ? value - 65536 : value;
    text = FixedPointText(Mapping.RawToShown(v), Mapping.Decimals) + Suffix;
}

}  // namespace qv
