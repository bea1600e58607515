/*
 * Converts between the configuration memory's value formats and their texts: BCD bytes, phone
 * numbers as counted semi-octet strings, and log-time words. Typed phone text is first stripped of
 * separators by PhoneWithoutSeparators and TypedPhoneNumber, then packed by EncodePhoneSemiOctets,
 * which the typed and inverted variants wrap. Decoding gives text that encodes back to the same
 * bytes. Log times go from hour, minute and second texts to milliseconds, then to tenths, then to
 * a mantissa and exponent word in PackLogTime; DecodeLogTime and LogTimeWordsShowing map words
 * back to texts and shown durations back to words.
 */
#include "settings/codecs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/format_settings.h"
#include "core/phone_chars.h"
#include "core/value_text.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

// No semi-octet value: not a phone character.
constexpr std::uint8_t kNoDigit = 0xFF;

void Complement(std::vector<std::uint8_t>& bytes) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(~b);
}

constexpr std::uint8_t kTypeInternational = 0x91;
constexpr std::uint8_t kTypeUnknown = 0x81;

// The semi-octet of a character of a stored number's text: the phone
// characters, and the '?' that shows a digit 15 (a device's memory may hold
// one), so that the text of stored bytes reads back as the same bytes.
std::uint8_t StoredDigit(char c) { return c == '?' ? 15 : CharToSemiOctet(c, kNoDigit); }

}  // namespace

std::uint8_t IntToBcd(int value) {
    value = std::clamp(value, 0, 159);
    // Example: 42 gives 0x42; 159 gives 0xF9.
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

int BcdToInt(std::uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }

std::vector<std::uint8_t> EncodePhoneSemiOctets(std::string_view text, bool& error) {
    error = false;
    std::vector<std::uint8_t> out;
    // A number without digits is its type alone, written ",N" as decoding
    // gives it.
    if (text.empty() || (text[0] != ',' && StoredDigit(text[0]) == kNoDigit)) return out;
    const std::uint8_t defaultType = text[0] == '+' ? kTypeInternational : kTypeUnknown;
    std::uint8_t type = defaultType;
    size_t i = text[0] == '+' ? 1 : 0;
    std::vector<std::uint8_t> digits;
    int count = 0;
    // Example: "+123" gives {3, 0x91, 0x21, 0xF3}. Digits fill the low nibble first, and 0xF pads
    // an odd count.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const std::uint8_t v = StoredDigit(c);
        // Past the last digit kept only the type is read.
        if (count == kMaxPhoneDigits && c != ',') break;
        if (v != kNoDigit) {
            if (count % 2 == 0) {
                digits.push_back(static_cast<std::uint8_t>(0xF0 | v));
            } else {
                digits.back() = static_cast<std::uint8_t>((digits.back() & 0x0F) | v << 4);
            }
            ++count;
            continue;
        }
        // A bad type falls back to the default and flags an error. Any other character also flags
        // an error. Either way the digits read so far are kept.
        if (c == ',') {
            if (!ReadTypeOfAddress(text.substr(i + 1), type)) {
                type = defaultType;
                error = true;
            }
        } else {
            error = true;
        }
        break;
    }
    out.reserve(2 + digits.size());
    out.push_back(static_cast<std::uint8_t>(count));
    out.push_back(type);
    out.insert(out.end(), digits.begin(), digits.end());
    return out;
}

std::string DecodePhoneSemiOctets(std::span<const std::uint8_t> bytes) {
    std::string text;
    if (bytes.size() < 2) return text;
    const std::uint8_t type = bytes[1];
    if (type == kTypeInternational) text.push_back('+');
    // The count is capped by the bytes actually present, so a short or damaged span never reads
    // past its end.
    const size_t n = std::min<size_t>(bytes[0], 2 * (bytes.size() - 2));
    for (size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[2 + i / 2];
        const auto v = static_cast<std::uint8_t>(i % 2 == 0 ? (b & 0x0F) : (b >> 4));
        if (v == 12) {
            // Only the type says the number is international: a leading 12
            // shown as "+" would be stored back as type 145.
            text += 'p';
        } else {
            text += SemiOctetToChar(v);
        }
    }
    // A type that the text does not show by itself follows it; so does that
    // of a number without digits, which would otherwise read as no number.
    if ((type != kTypeInternational && type != kTypeUnknown) || (n == 0 && type == kTypeUnknown)) {
        text.push_back(',');
        text.append(std::to_string(type));
    }
    return text;
}

std::string PhoneWithoutSeparators(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\xA0'; };
    const size_t first = text.find_first_not_of(" \t\xA0");
    const bool international = first != std::string_view::npos && text[first] == '+';
    std::string number;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The "(0)" check applies only to international numbers. In a national number the
        // parentheses go as separators and the 0 stays.
        if (c == '(' && international) {
            const size_t close = text.find(')', i);
            if (close != std::string_view::npos) {
                std::string inside;
                // Blanks inside are ignored, so "( 0 )" also counts as the trunk prefix.
                for (const char k : text.substr(i + 1, close - i - 1))
                    if (!blank(k)) inside += k;
                if (inside == "0") {
                    i = close;
                    continue;
                }
            }
        }
        if (blank(c) || c == '-' || c == '.' || c == '/' || c == '(' || c == ')') continue;
        number += c;
    }
    return number;
}

std::string TypedPhoneNumber(std::string_view typed) {
    const size_t comma = typed.find(',');
    // Only the part before the comma loses its separators. The comma and the type after it keep
    // every character except blanks.
    std::string number = PhoneWithoutSeparators(typed.substr(0, comma));
    if (comma != std::string_view::npos) {
        for (const char c : typed.substr(comma))
            if (c != ' ' && c != '\t' && c != '\xA0') number += c;
    }
    return number;
}

bool PhoneWrittenWhole(std::string_view text, std::vector<std::uint8_t>& octets) {
    bool error = false;
    octets = EncodeTypedPhone(text, error);
    // Octets are cleared on error so that a caller cannot write a partial number by mistake.
    if (error) octets.clear();
    return !error;
}

bool TypedTrunkZero(std::string_view typed) {
    std::string head;
    for (const char c : typed) {
        if (c == ' ' || c == '\t' || c == '\xA0') continue;
        head += c;
        // Only the first three non-blank characters are compared.
        if (head.size() == 3) break;
    }
    return head == "(0)";
}

std::vector<std::uint8_t> EncodeTypedPhone(std::string_view typed, bool& error) {
    const std::string text = TypedPhoneNumber(typed);
    std::vector<std::uint8_t> octets = EncodePhoneSemiOctets(text, error);
    // No bytes at all means the text did not start with a digit or a comma. This is an error
    // unless the text was empty.
    if (octets.empty()) {
        error = !text.empty();
        return octets;
    }
    // The count of digit characters typed before any comma. Example: 22 typed digits keep a count
    // of 20, and the shortfall flags the cut. text[0] is valid here because non-empty octets need
    // a non-empty text.
    const size_t written = std::min(text.find(','), text.size()) - (text[0] == '+' ? 1 : 0);
    if (octets[0] < written) error = true;
    return octets;
}

std::vector<std::uint8_t> EncodePhoneSemiOctetsInverted(std::string_view text, bool& error) {
    std::vector<std::uint8_t> out = EncodePhoneSemiOctets(text, error);
    Complement(out);
    return out;
}

std::string DecodePhoneSemiOctetsInverted(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    Complement(plain);
    return DecodePhoneSemiOctets(plain);
}

std::uint16_t PackLogTime(std::uint64_t t) {
    unsigned exponent = 0;
    std::uint64_t dropped = 0;
    // Each pass divides by 4 and raises the exponent by one, keeping the two bits shifted out.
    // Example: 2050 becomes 512 with dropped 2, rounds to 513, and gives word 513*16+1.
    while (t > 2048) {
        dropped = t & 3;
        t >>= 2;
        ++exponent;
    }
    if (dropped & 2) ++t;  // round half up on the last step
    return static_cast<std::uint16_t>(t * 16 + exponent);
}

std::uint16_t EncodeLogTime(std::string_view hours, std::string_view minutes,
                            std::string_view seconds, bool& error, bool hexSeconds) {
    const int thousandths = StrToFixedPoint(seconds, 3, error, 0, !hexSeconds);
    // Unparseable hours or minutes become a large negative number, so the total goes negative and
    // the range check flags it.
    constexpr std::int32_t kNotANumber = -2147483647;
    std::int32_t h = 0;
    std::int32_t m = 0;
    if (!ParseDecimalInt32(hours, h)) h = kNotANumber;
    if (!ParseDecimalInt32(minutes, m)) m = kNotANumber;
    const double total = static_cast<double>(h) * 3600000.0 + static_cast<double>(m) * 60000.0 +
                         static_cast<double>(thousandths);
    constexpr double kTenDaysMs = 864000000.0;
    if (total < 0 || total > kTenDaysMs) error = true;
    if (error) return 0;

    // Milliseconds are rounded to the nearest tenth of a second before packing. Example:
    // 1:02:03.45 is 3723450 ms, which gives 37235 tenths and packs to word 582*16+3.
    return PackLogTime(static_cast<std::uint64_t>(std::floor((total + 50.0) / 100.0)));
}

std::vector<std::uint16_t> LogTimeWordsShowing(std::int64_t shownMs) {
    std::vector<std::uint16_t> words;
    if (shownMs < 0) return words;
    constexpr std::int64_t kMaxMantissa = 0x0FFF;
    for (int exponent = 0; exponent < 16; ++exponent) {
        // A word's milliseconds are mantissa x unit, within half a unit of
        // what its texts show.
        const std::int64_t unit = std::int64_t{100} << (2 * exponent);
        const std::int64_t half = unit / 2;
        // The mantissa range is ceil((shown-half)/unit) to floor((shown+half)/unit). Example: 1000
        // ms at exponent 1 (unit 400) gives mantissas 2 and 3; at exponent 0 it gives only 10.
        const std::int64_t low = shownMs <= half ? 0 : (shownMs - half + unit - 1) / unit;
        // 0x0FFF is the largest value that fits the 12-bit mantissa field.
        const std::int64_t high = std::min((shownMs + half) / unit, kMaxMantissa);
        for (std::int64_t mantissa = low; mantissa <= high; ++mantissa)
            words.push_back(static_cast<std::uint16_t>(mantissa << 4 | exponent));
    }
    std::sort(words.begin(), words.end());
    return words;
}

TLogTimeTexts DecodeLogTime(std::uint16_t word) {
    // 64-bit throughout: the largest word is about 4.4e14 ms.
    const long long mantissa = word >> 4;
    const long long power = 1LL << (2 * (word & 0x0F));
    long long d = mantissa * power * 100;
    const long long half = power * 50;

    auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    static constexpr long long kSteps[] = {600000, 60000, 10000, 1000, 100};
    long long step = 100;
    // A step is chosen if one of its multiples falls in [d-half, d+half-1], meaning the word
    // cannot tell that multiple from its own value. Example: word 582*16+3 is 3724800 ms with half
    // 3200; 10 s has no multiple in range, but 1 s does.
    for (long long p : kSteps) {
        const long long firstMultiple = -floorDiv(-(d - half), p);  // ceil((d - half) / p)
        if (firstMultiple <= floorDiv(d + half - 1, p)) {
            step = p;
            break;
        }
    }
    // Rounds to the nearest multiple of the step. The example above becomes 3725000 ms and shows
    // "1", "02", "05.0".
    d = (d + step / 2) / step * step;

    TLogTimeTexts out;
    const long long h = d / 3600000;
    const long long min = (d % 3600000) / 60000;
    const long long sec = (d % 60000) / 1000;
    const long long tenths = (d % 1000) / 100;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld", h);
    out.Hours = buf;
    // Minutes are zero-padded only when hours are shown, and seconds only when the duration
    // reaches one minute.
    std::snprintf(buf, sizeof buf, h != 0 ? "%02lld" : "%lld", min);
    out.Minutes = buf;
    std::snprintf(buf, sizeof buf, d >= 60000 ? "%02lld.%lld" : "%lld.%lld", sec, tenths);
    out.Seconds = buf;
    return out;
}

TLogTimeTexts ShownLogTime(std::uint16_t word) {
    TLogTimeTexts texts = DecodeLogTime(word);
    std::replace(texts.Seconds.begin(), texts.Seconds.end(), '.', FormatSettings().DecimalSeparator);
    return texts;
}

}  // namespace qv
