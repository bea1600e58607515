/*
 * Turns a device's monitoring information block into a list of monitored items, and gives each
 * item a value object that decodes its part of a reply and renders it as text. ParseMonInfo reads
 * the block's big-endian header and records. It creates every announced item up front, then fills
 * runs of them with group, index, type code, value kind and dependant links, and keeps pointers to
 * the items of four special types. Each value's Update reads its bytes from a position shared
 * across the reply data, advances it, and reports whether the value changed; GetText renders the
 * current value and GetRequestBytes gives the bytes that stand for it. Word values take their
 * format, offset, scale and base from their record's text.
 */
#include "link/qv_monitoring.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/format.h"
#include "core/tokenizer.h"
#include "core/value_text.h"
#include "link/frame.h"

namespace qv {

namespace {

// Past the end it still advances pos and returns 0, so a digital input or output whose byte is
// missing reads as off.
std::uint8_t ByteAt(std::span<const std::uint8_t> data, std::size_t& pos) {
    if (pos >= data.size()) {
        ++pos;
        return 0;
    }
    return data[pos++];
}

// A run of bytes read from the front of the block, with the position.
class BlockReader {
public:
    explicit BlockReader(std::span<const std::uint8_t> block) : block_(block) {}
    std::size_t Left() const { return pos_ < block_.size() ? block_.size() - pos_ : 0; }
    std::size_t Pos() const { return pos_; }
    // No bounds check here; ParseMonInfo checks Left before every read.
    std::uint8_t Byte() { return block_[pos_++]; }
    // High byte first, so bytes 0x01 0x02 give 0x0102; a word value's Update reads its reply bytes
    // low byte first instead.
    std::uint16_t Word() {  // big-endian in this block
        const std::uint16_t hi = Byte();
        return static_cast<std::uint16_t>(hi << 8 | Byte());
    }

private:
    std::span<const std::uint8_t> block_;
    std::size_t pos_ = 0;
};

// As many decimals as a fixed-point text holds.
constexpr std::int32_t kMostDecimals = 9;

// A printf-style conversion of a device's word template: the value's field.
struct TWordField {
    // Digits after the '.', capped at kMostDecimals.
    std::int32_t Decimals = 0;
    // Capped at kMaxMsgWidth; 0 means Padded leaves the value unchanged.
    std::int32_t Width = 0;
    bool LeftAlign = false;
    bool ZeroPad = false;
};

// The device's word template with its first conversion ("%d", "%.1d", "%5d",
// "%-05.2d") turned into the placeholder %(1), whose bracket keeps what
// follows from reading as more of it. Any other '%' is made a literal one, so
// that the device's text can never name an argument or a field width of its
// own: the width is the conversion's, at most kMaxMsgWidth.
std::string ConvertTemplate(std::string_view text, TWordField& field) {
    // Reset, so a template without a conversion leaves every field at its default.
    field = {};
    std::string out;
    std::size_t i = 0;
    bool converted = false;
    // Clamps after each digit, so a long run such as "99999999999" cannot overflow and just yields
    // most.
    const auto digits = [&](std::int32_t most) {
        std::int32_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = std::min(value * 10 + (text[i] - '0'), most);
            ++i;
        }
        return value;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        // An escaped percent stays escaped, and both characters are consumed.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += "%%";
            i += 2;
            continue;
        }
        ++i;
        // Every lone '%' after the first conversion becomes an escaped one, and what follows it
        // stays literal text.
        if (converted) {
            out += "%%";
            continue;
        }
        converted = true;
        // [flags][width][.decimals][d]; whatever does not fit ends it.
        for (; i < text.size() && (text[i] == '-' || text[i] == '0' || text[i] == '+' || text[i] == '#'); ++i) {
            if (text[i] == '-') field.LeftAlign = true;
            if (text[i] == '0') field.ZeroPad = true;
        }
        // Example: "%-05.2d V" sets LeftAlign and ZeroPad, then Width 5 and Decimals 2, and gives
        // "%(1) V"; the '0' of "05" is taken as a flag, so the width digits start at '5'. '+' and
        // '#' are consumed but change nothing.
        field.Width = digits(kMaxMsgWidth);
        if (i < text.size() && text[i] == '.') {
            ++i;
            field.Decimals = digits(kMostDecimals);
        }
        // Any other letter is not consumed and stays literal after the placeholder: "%5x" gives
        // "%(1)x".
        if (i < text.size() && text[i] == 'd') ++i;
        out += "%(1)";
    }
    return out;
}

// Whether a word of the record's text is a decimal integer (the offset).
bool IsIntegerWord(std::string_view word) {
    // One leading minus is allowed: "-3" counts, while "+3", "3.0" and "-" do not.
    if (!word.empty() && word.front() == '-') word.remove_prefix(1);
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// NaN as the fallback marks a word that does not parse as a number.
bool IsFloatWord(std::string_view word) { return !std::isnan(StrToFloatAnySep(word, std::nan(""))); }

}  // namespace

// ------------------------------------------------------------------ values

void TQvUniversal_Monitoring_DIn::GetText(std::string& text) const { text.assign(1, State ? '1' : '0'); }

// Only bit 0 counts.
bool TQvUniversal_Monitoring_DIn::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    const bool was = State;
    State = (ByteAt(data, pos) & 1) != 0;
    return State != was;
}

void TQvUniversal_Monitoring_DIn::GetRequestBytes(TQvBytes& bytes) const { bytes = {0x00}; }

void TQvUniversal_Monitoring_DOut::GetText(std::string& text) const {
    text.assign(1, PulseRunning ? 'P' : State ? '1' : '0');
}

// Bit 0 is the output's state, bit 1 a running pulse.
bool TQvUniversal_Monitoring_DOut::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    const bool wasState = State, wasPulse = PulseRunning;
    const std::uint8_t b = ByteAt(data, pos);
    State = (b & 1) != 0;
    PulseRunning = (b & 2) != 0;
    // While no request is pending, the wanted state follows the device's, so the request bytes
    // echo what the device reports and carry no pulse.
    if (!RequestPending) {
        WantedState = State;
        PulseRequest = false;
    }
    return State != wasState || PulseRunning != wasPulse;
}

void TQvUniversal_Monitoring_DOut::GetRequestBytes(TQvBytes& bytes) const {
    // Same bit layout as the reply byte: bit 0 the wanted state, bit 1 the pulse request.
    bytes = {static_cast<std::uint8_t>((WantedState ? 1 : 0) | (PulseRequest ? 2 : 0))};
}

void TQvUniversal_Monitoring_DOut::RequestState(bool state) {
    // Nothing is asked when the output already is in that state and is wanted so. None of the code
    // here clears RequestPending.
    if (state == WantedState && state == State) return;
    WantedState = state;
    RequestPending = true;
}

void TQvUniversal_Monitoring_DOut::RequestImpulse() {
    // A pulse already requested is not requested again.
    if (PulseRequest) return;
    PulseRequest = true;
    RequestPending = true;
}

TQvUniversal_Monitoring_Word::TQvUniversal_Monitoring_Word(std::string_view text) {
    // The words that end the text and read as numbers are the offset (an
    // integer), the scale and the base; everything before them, blanks
    // included, is the template: "%d mA" is all template, "%d mA 4 2" has
    // offset 4 and scale 2.
    std::vector<std::pair<std::size_t, std::string_view>> words;
    // Keeps each word's start in the text, so that the template can be cut there.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = text.find_first_not_of(kWordSeparators, pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(kWordSeparators, start), text.size());
        words.emplace_back(start, text.substr(start, end - start));
        pos = end;
    }
    // At most three trailing numbers, with at least one word left for the template; a text of a
    // single word is all template.
    std::size_t numbers = std::min<std::size_t>(3, words.empty() ? 0 : words.size() - 1);
    // Tries the longest trailing run first and shortens it until its first word is an integer and
    // the rest are numbers. For "%d mA 4 2", the run "mA 4 2" fails at "mA" and "4 2" passes,
    // giving offset 4 and scale 2.
    for (; numbers > 0; --numbers) {
        const std::size_t first = words.size() - numbers;
        bool all = IsIntegerWord(words[first].second);
        for (std::size_t k = first + 1; all && k < words.size(); ++k) all = IsFloatWord(words[k].second);
        if (all) break;
    }
    std::string_view templ = text;
    if (numbers > 0) {
        const std::size_t first = words.size() - numbers;
        templ = text.substr(0, words[first].first);
        while (!templ.empty() && CharInSet(templ.back(), kWordSeparators)) templ.remove_suffix(1);
        std::size_t at = 0;
        Offset = ScanInteger(at, words[first].second, 0, false);
        // Scale and Base are set only when their words are present; otherwise they keep their
        // member values.
        if (numbers > 1) Scale = StrToFloatAnySep(words[first + 1].second, 1);
        if (numbers > 2) Base = StrToFloatAnySep(words[first + 2].second, 0);
    }
    TWordField field;
    Template = ConvertTemplate(templ, field);
    Decimals = field.Decimals;
    Width = field.Width;
    LeftAlign = field.LeftAlign;
    ZeroPad = field.ZeroPad;
}

std::string TQvUniversal_Monitoring_Word::Padded(std::string value, bool number) const {
    // A value at least Width long is returned as it is.
    if (value.size() >= static_cast<std::size_t>(Width)) return value;
    const std::size_t fill = static_cast<std::size_t>(Width) - value.size();
    if (LeftAlign) {
        value.append(fill, ' ');
    } else if (ZeroPad && number) {
        // Zeros go after a leading minus: "-12" at width 5 gives "-0012". Only numbers are
        // zero-padded, so "Inf" gets spaces.
        value.insert(value.front() == '-' ? 1 : 0, fill, '0');
    } else {
        value.insert(0, fill, ' ');
    }
    return value;
}

double TQvUniversal_Monitoring_Word::ScaleValue(std::uint16_t raw) const {
    // Example: raw 100 with offset 4, scale 2 and base 0 gives (100 - 4) * 2 + 0 = 192.
    if (raw == 0x7FFF) return std::numeric_limits<double>::infinity();
    return (static_cast<double>(raw) - Offset) * Scale + Base;
}

void TQvUniversal_Monitoring_Word::GetText(std::string& text) const {
    if (Raw == 0x7FFF) {
        text = FormatMsg(Template, {Padded("Inf", false)});
        return;
    }
    // 0x8000 shows as a bare "?", without the template.
    if (Raw == 0x8000) {
        text.assign(1, '?');
        return;
    }
    const double scaled = std::nearbyint(ScaleValue(Raw));  // halves to even
    // A device's scale may carry the value past what the text can show.
    if (!(std::fabs(scaled) <= 2147483647.0)) {
        text.assign(1, '?');
        return;
    }
    text = FormatMsg(Template, {Padded(FixedPointToStr(static_cast<std::int32_t>(scaled), Decimals), true)});
}

bool TQvUniversal_Monitoring_Word::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    // Two bytes are needed; if they are missing, neither Raw nor pos changes.
    if (pos + 2 > data.size()) return false;
    const std::uint16_t was = Raw;
    // Low byte first: 0x34 0x12 gives 0x1234.
    Raw = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
    pos += 2;
    return Raw != was;
}

void TQvUniversal_Monitoring_Word::GetRequestBytes(TQvBytes& bytes) const {
    // Same low-byte-first order as Update reads.
    bytes = {static_cast<std::uint8_t>(Raw & 0xFF), static_cast<std::uint8_t>(Raw >> 8)};
}

void TQvUniversal_Monitoring_AInState::GetText(std::string& text) const {
    static constexpr const char* kLevels[4] = {"?", "L", "M", "H"};
    // Only the two low bits select the text, which keeps the index within the four entries.
    text = kLevels[Level & 3];
}

bool TQvUniversal_Monitoring_AInState::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    if (pos >= data.size()) return false;
    const std::uint8_t was = Level;
    Level = data[pos++] & 3;
    return Level != was;
}

void TQvUniversal_Monitoring_AInState::GetRequestBytes(TQvBytes& bytes) const { bytes = {Level}; }

void TQvUniversal_Monitoring_String::GetText(std::string& text) const { text = Text; }

bool TQvUniversal_Monitoring_String::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    const std::string was = Text;
    std::size_t end = pos;
    while (end < data.size() && data[end] != 0) ++end;
    // Without a terminator before the end, the text is cleared and pos stays where it was.
    if (end >= data.size()) {
        Text.clear();
    } else {
        Text.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(end));
        // Moves past the terminating zero.
        pos = end + 1;
    }
    return Text != was;
}

void TQvUniversal_Monitoring_String::GetRequestBytes(TQvBytes& bytes) const {
    bytes.assign(Text.begin(), Text.end());
}

void TQvUniversal_Monitoring_ROByte::GetText(std::string& text) const { text = Hex2(Value); }

bool TQvUniversal_Monitoring_ROByte::Update(std::size_t& pos, std::span<const std::uint8_t> data) {
    if (pos >= data.size()) return false;
    const std::uint8_t was = Value;
    Value = data[pos++];
    return Value != was;
}

void TQvUniversal_Monitoring_ROByte::GetRequestBytes(TQvBytes& bytes) const { bytes = {Value}; }

// ------------------------------------------------------------------- block

std::span<const std::uint8_t> BuiltInMonInfoBlock() {
    // Static storage, so the returned span stays valid after the call.
    static constexpr std::uint8_t kBlock[64] = {
        0x00, 0x00, 0x00, 0x22,                                // format 0, 34 items
        0x05, 0x02, 0x00, 0x01, 0xFF, 0x00,                    // automaton state
        0x05, 0x02, 0x01, 0x01, 0xFF, 0x01,                    // second automaton state
        0x05, 0x02, 0x02, 0x01, 0xFF, 0x02,                    // signal strength
        0x05, 0x02, 0x03, 0x01, 0xFF, 0x03,                    // operator
        0x06, 0x01, 0x00, 0x09, 0x00, 0x00, 0x01, 0x00, 0x15,  // 9 inputs, dependants from item 21
        0x05, 0x00, 0x00, 0x08, 0x10, 0x00,                    // 8 outputs
        0x05, 0x04, 0x00, 0x09, 0x00, 0x01,                    // 9 inputs of group 4
        0x06, 0x01, 0x09, 0x02, 0x00, 0x02, 0x01, 0x00, 0x20,  // 2 inputs, dependants from item 32
        0x05, 0x04, 0x09, 0x02, 0x00, 0x01,                    // 2 inputs of group 4
    };
    return kBlock;
}

std::string MonInfoSumText(std::span<const std::uint8_t> block, std::uint32_t announcedLength) {
    // A length of 0xFFFE or more gives "XXXX" instead of a sum. The sum wraps at 16 bits: bytes
    // 0xFF and 0x02 sum to 0x0101.
    if (announcedLength >= 0xFFFE) return "XXXX";
    unsigned sum = 0;
    for (std::uint8_t b : block) sum = (sum + b) & 0xFFFF;
    return Hex4(sum);
}

TMonInfoParse ParseMonInfo(std::span<const std::uint8_t> block, std::string_view sumText,
                           TMonInfoReplacement replaced) {
    TMonInfoParse out;
    // A block whose sum text and length match the replacement's is parsed as the built-in block
    // instead.
    if (sumText == replaced.Sum && block.size() == replaced.Length) block = BuiltInMonInfoBlock();
    BlockReader r(block);
    // A block shorter than its header builds nothing.
    if (r.Left() < 4) {
        // Faulty only when some bytes were there; an empty block is not faulty.
        out.Faulty = !block.empty();
        return out;
    }
    // Only format 0 is parsed; any other format gives no items and is not marked faulty.
    if (r.Word() != 0) return out;
    const std::uint16_t count = r.Word();
    // Items that no record reaches keep their default fields and get no Value.
    out.Items.reserve(count);
    for (unsigned i = 0; i < count; ++i) out.Items.push_back(std::make_unique<TQV6v3_Monitoring>());

    std::size_t next = 0;
    while (r.Left() > 0) {
        // A record is a length byte, then group, first index, run count and a big-endian type,
        // then optionally a dependant count with that many words, then text. The length counts the
        // five fixed bytes, the count byte and the text, but not the dependant words: a length of
        // 8 with a count of 0 leaves 8 - 5 - 1 = 2 text bytes.
        int length = r.Byte();
        // A record that is too short or cut off ends parsing quietly; the check at the end then
        // sees the unread bytes.
        if (length <= 4) break;
        if (r.Left() < 3) break;
        const std::uint8_t group = r.Byte(), first = r.Byte(), runCount = r.Byte();
        if (r.Left() < 2) break;
        const std::uint16_t type = r.Word();
        length -= 5;
        std::vector<std::uint32_t> dependants;
        if (length > 0) {
            const std::uint8_t n = r.Left() > 0 ? r.Byte() : 0;
            --length;
            bool fits = true;
            for (unsigned k = 0; k < n; ++k) {
                if (r.Left() < 2) {
                    fits = false;
                    break;
                }
                dependants.push_back(r.Word());
            }
            // Dependant words cut short mark the result faulty and stop parsing.
            if (!fits) {
                out.Faulty = true;
                break;
            }
        }
        std::string text;
        // The text is as long as the length says, but no longer than what remains.
        const std::size_t textLength = std::min<std::size_t>(length > 0 ? length : 0, r.Left());
        for (std::size_t k = 0; k < textLength; ++k) text += static_cast<char>(r.Byte());

        // Fills consecutive items from next; a run beyond the announced count is read but fills
        // nothing.
        for (unsigned k = 0; k < runCount && next < out.Items.size(); ++k) {
            auto& item = static_cast<TQV6v3_Monitoring&>(*out.Items[next++]);
            item.Group = group;
            item.Index = first + static_cast<std::int32_t>(k);
            item.PollAge = 0;
            item.TypeCode = type;
            // family is the top four bits and sub bits 4 to 11, so families 0 to 4 ignore the low
            // four bits: 0x2003 is a word. A type that matches nothing gets no Value.
            const unsigned family = type >> 12, sub = type & 0x0FF0;
            if (sub == 0 && family == 0x0)
                item.Value = std::make_unique<TQvUniversal_Monitoring_DIn>();
            else if (sub == 0 && family == 0x1)
                item.Value = std::make_unique<TQvUniversal_Monitoring_DOut>();
            else if (sub == 0 && family == 0x2)
                item.Value = std::make_unique<TQvUniversal_Monitoring_Word>(text);
            else if (sub == 0 && family == 0x3)
                item.Value = std::make_unique<TQvUniversal_Monitoring_AInState>();
            else if (sub == 0 && family == 0x4)
                item.Value = std::make_unique<TQvUniversal_Monitoring_String>();
            else if (type == kMonAutoState || type == kMonAutoSubState || type == kMonSignal)
                item.Value = std::make_unique<TQvUniversal_Monitoring_ROByte>();
            else if (type == kMonOperator)
                item.Value = std::make_unique<TQvUniversal_Monitoring_String>();
            // The pointers point into objects owned by Items, which stay put when the vector
            // moves. A later item of the same type replaces an earlier pointer.
            if (type == kMonAutoState) out.AutoStateItem = &item;
            if (type == kMonAutoSubState) out.AutoSubStateItem = &item;
            if (type == kMonSignal) out.SignalItem = &item;
            if (type == kMonOperator) out.OperatorItem = &item;
            item.Dependants.clear();
            // Each index is incremented after use, so item k of the run gets the record's indexes
            // plus k: dependant 10 in a run of 3 gives 10, 11 and 12. An index past the item count
            // gives nullptr.
            for (std::uint32_t& d : dependants) {
                item.Dependants.push_back(d < out.Items.size() ? out.Items[d].get() : nullptr);
                ++d;
            }
            item.IdText = Hex4(type) + " " + std::to_string(item.Index);
        }
    }
    // Alerts when some items were not filled, bytes remain unread, or the block is faulty; the
    // items built so far are still returned.
    if (next != out.Items.size() || r.Pos() != block.size() || out.Faulty)
        DebugAlert("monitoring information block does not match its header");
    return out;
}

}  // namespace qv
