/*
 * Writes and reads the texts of a configuration's information block. Device identifications and
 * versions are parsed by small cutters. Each cutter takes what it accepts from the front of a
 * string_view and reports whether it took anything, so a parser chains them and finally checks
 * that nothing is left. Outputs are assigned only after the whole text has matched. Dates are
 * written by AppendFormatted, which walks a format text from the format settings token by token,
 * once for the date and once for the time.
 */
#include "app/config_file_format.h"

#include <cctype>
#include <cstdio>

#include "core/format_settings.h"
#include "core/text_source.h"

namespace qv {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One or two hexadecimal digits.
bool CutHexByte(std::string_view& text, std::uint32_t& value) {
    // Stops after two digits, so "123" cuts "12" and leaves "3" for the caller to reject; "0a"
    // gives 10.
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(text[n]))) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[n])));
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        ++n;
    }
    text.remove_prefix(n);
    return n > 0;
}

// Decimal digits, at most 255.
bool CutByteNumber(std::string_view& text, int& value) {
    std::size_t n = 0;
    value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        value = value * 10 + (text[n] - '0');
        // Fails as soon as the value passes 255, so "256" fails at its third digit while "007"
        // gives 7. Nothing is cut from the text on failure.
        if (value > 255) return false;
        ++n;
    }
    text.remove_prefix(n);
    return n > 0;
}

bool CutChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

std::string TwoDigits(int value) {
    char buf[16];
    // Pads to two digits; a value of 100 or more prints in full.
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

// The length of the run of `c` (any case) at the start of `format`.
std::size_t RunOf(std::string_view format, char c) {
    std::size_t n = 0;
    while (n < format.size() && std::tolower(static_cast<unsigned char>(format[n])) == c) ++n;
    return n;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The date and time tokens of a format text, as the format settings write
// them: d dd ddd dddd, m mm mmm mmmm (minutes right after an hour), yy yyyy,
// h hh, n nn, s ss, am/pm and ampm; "/" and ":" are the separators, quoted
// text stands as it is.
void AppendFormatted(std::string& out, std::string_view format, const TCalendarTime& t) {
    const TFormatSettings& fs = FormatSettings();
    // Set after an hour token and cleared by any other date or time letter. In "h:mm" the
    // separator leaves it set, so "mm" gives minutes, while in "d.mm" the same run gives the
    // month.
    bool afterHour = false;
    while (!format.empty()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format.front())));
        if (format.front() == '"' || format.front() == '\'') {
            const char quote = format.front();
            // An unclosed quote takes the rest of the format as literal text.
            const std::size_t end = format.find(quote, 1);
            out.append(format.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
            format.remove_prefix(end == std::string_view::npos ? format.size() : end + 1);
            continue;
        }
        // Checked before the letter runs, so the "m" inside these markers is never read as a month
        // or minute.
        if (StartsWithNoCase(format, "am/pm") || StartsWithNoCase(format, "ampm")) {
            out += t.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
            format.remove_prefix(StartsWithNoCase(format, "ampm") ? 4 : 5);
            continue;
        }
        const std::size_t run = RunOf(format, c);
        switch (c) {
            case 'd':
                if (run >= 4) out += fs.LongDayNames[static_cast<std::size_t>(t.DayOfWeek)];
                else if (run == 3) out += fs.ShortDayNames[static_cast<std::size_t>(t.DayOfWeek)];
                else out += run == 2 ? TwoDigits(t.Day) : std::to_string(t.Day);
                break;
            case 'm':
                if (afterHour && run <= 2) out += run == 2 ? TwoDigits(t.Minute) : std::to_string(t.Minute);
                else if (run >= 4) out += fs.LongMonthNames[static_cast<std::size_t>(t.Month - 1)];
                else if (run == 3) out += fs.ShortMonthNames[static_cast<std::size_t>(t.Month - 1)];
                else out += run == 2 ? TwoDigits(t.Month) : std::to_string(t.Month);
                break;
            case 'y':
                // A run of one or two gives the last two digits (year 123 gives "23"); three or
                // more give the whole year.
                out += run <= 2 ? TwoDigits(t.Year % 100) : std::to_string(t.Year);
                break;
            case 'h':
                out += run >= 2 ? TwoDigits(t.Hour) : std::to_string(t.Hour);
                break;
            case 'n':
                out += run >= 2 ? TwoDigits(t.Minute) : std::to_string(t.Minute);
                break;
            case 's':
                out += run >= 2 ? TwoDigits(t.Second) : std::to_string(t.Second);
                break;
            case '/':
                out.append(run, fs.DateSeparator);
                break;
            case ':':
                out.append(run, fs.TimeSeparator);
                break;
            default:
                // Any other character, with its whole run, is copied as written, keeping its
                // original case.
                out.append(format.substr(0, run));
                break;
        }
        if (c == 'h') afterHour = true;
        else if (c == 'd' || c == 'y' || c == 'm' || c == 's' || c == 'n') afterHour = false;
        format.remove_prefix(run);
    }
}

}  // namespace

std::string DeviceText(std::uint32_t id, std::uint8_t variant) {
    char buf[32];
    // Only the low three bytes of `id` are printed; 0x08D302 gives "08-D3-02".
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
    std::string text = buf;
    // A zero variant is left out, and ParseDeviceText reads a missing fourth field as 0, so the
    // two agree.
    if (variant != 0) {
        std::snprintf(buf, sizeof buf, "-%02X", variant);
        text += buf;
    }
    return text;
}

bool ParseDeviceText(std::string_view text, std::uint32_t& id, std::uint8_t& variant) {
    // Only spaces and tabs around the text are dropped.
    text = Trim(text);
    std::uint32_t high = 0, middle = 0, low = 0, v = 0;
    if (!CutHexByte(text, high) || !CutChar(text, '-') || !CutHexByte(text, middle) || !CutChar(text, '-') ||
        !CutHexByte(text, low))
        return false;
    // A "-" after the third byte must be followed by a hexadecimal byte, so "08-D3-02-" fails.
    if (CutChar(text, '-') && !CutHexByte(text, v)) return false;
    if (!text.empty()) return false;
    id = high << 16 | middle << 8 | low;
    variant = static_cast<std::uint8_t>(v);
    return true;
}

bool ParseVersionText(std::string_view text, int& major, int& minor) {
    text = Trim(text);
    int a = 0, b = 0;
    // " 2.0 " gives 2 and 0, while "2.", "2.0.1" and "2.256" fail.
    if (!CutByteNumber(text, a) || !CutChar(text, '.') || !CutByteNumber(text, b) || !text.empty()) return false;
    major = a;
    minor = b;
    return true;
}

std::string DateTimeText(const TCalendarTime& time) {
    const TFormatSettings& fs = FormatSettings();
    std::string out;
    AppendFormatted(out, fs.ShortDateFormat, time);
    out += ' ';
    AppendFormatted(out, fs.LongTimeFormat, time);
    return out;
}


std::string PathText(const std::filesystem::path& path) { return TextFromUtf8(path.string()); }

}  // namespace qv
