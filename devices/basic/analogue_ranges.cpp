/*
 * Finds and reads an analogue range file, then answers each input's range from it or from a
 * built-in table. Locate picks the file by the spec's folder kind, and the constructor reads its
 * whole text once. Range looks up the input's decimal index in the "Analog Inputs" section with
 * IniValue and parses it with ParseRangeValue in the spec's form. When there is no file, no key or
 * a line that is not a range, it parses the table default of that index instead. The eight specs
 * tie each module to a file name, folder, form and default table, and RangeFiles lists them.
 */
#include "devices/basic/analogue_ranges.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "core/tokenizer.h"

namespace qv {
namespace {

// The built-in tables; "\xB0" is the degree sign.
constexpr const char* kRangeTableA[] = {
    "\" V\", 1, 0, 100",   "\" V\", 1, 0, 100",   "\" V\", 1, 0, 100",   "\" mA\", 1, 0, 200",
    "\" mA\", 1, 0, 200",  "\" \260C\", 0, 0, 100", "\" \260C\", 0, 0, 100", "\" V\", 1, 0, 275",
};
// Four-field byte-form lines, read only through kRangesA3D380v1.
constexpr const char* kRangeTableK[] = {
    "\" \260C\", 0, 0, 100", "\" \260C\", 0, 0, 100", "\" \260C\", 0, 0, 100", "\" \260C\", 0, 0, 100",
    "\" V\", 1, 0, 100",        "\" V\", 1, 0, 100",        "\" V\", 1, 0, 100",        "\" V\", 1, 0, 275",
};
// Six fields: the word form's lines also carry the raw minimum and maximum.
constexpr const char* kRangeTableW[] = {
    "\" \260C\", 1, -32768, 32767, -32768, 32767",
    "\" V\", 1, 0, 100, -4000, 4000",
    "\" V\", 1, 0, 100, -4000, 4000",
    "\" mA\", 1, 0, 200, -4000, 4000",
    "\" mA\", 1, 0, 200, -4000, 4000",
    "\" \260C\", 1, -32768, 32767, -32768, 32767",
    "\" \260C\", 1, -32768, 32767, -32768, 32767",
    "\" V\", 1, 0, 275, -4000, 4000",
};
// Nine entries, so index 8 has a default only here; its spec reads these lines in the byte form.
constexpr const char* kRangeTableT[] = {
    "\" %\", 0, 0, 100", "\" %\", 0, 0, 100", "\" %\", 0, 0, 100", "\" V\", 0, 0, 32", "\" V\", 0, 0, 32",
    "\" A\", 1, 0, 32",  "\" A\", 1, 0, 32",  "\" V\", 0, 0, 32",  "\" \260C\", 0, 0, 200",
};

// Matched without regard to ASCII case by IniValue.
constexpr const char* kRangeSection = "Analog Inputs";
// The upper bound ParseRangeValue accepts for the decimals field.
constexpr int kRangeMaxDecimals = 6;

// Only space and tab count; IniValue strips a CR at a line's end on its own.
bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same storage, so the source must outlive it.
std::string_view TrimIni(std::string_view s) {
    while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only ASCII a-z, so Windows-1250 letters with diacritics must match byte for byte.
bool SameIniName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Cuts the next token and the separator after it: a comma, or blanks with
// at most one comma among them ("1 , 2" is two fields, "1,,2" three).
std::string CutRangeToken(std::string& rest) {
    // Comparing lengths before and after tells how many characters CutWord removed.
    const std::string before = rest;
    std::string token = CutWord(rest);
    const std::size_t consumed = before.size() - rest.size();
    // The character CutWord took last: the separator, when one ended the
    // token and more follows.
    const char last = consumed > 0 && !rest.empty() ? before[consumed - 1] : '\0';
    // For "1 , 2" the token "1" ends at a blank, so the blanks and then the comma are eaten and
    // the next field is "2". In "1,,2" no blank precedes the second comma, so it stays and yields
    // an empty field.
    if (last == ' ' || last == '\t') {
        CutBlanks(rest);
        if (!rest.empty() && rest.front() == ',') rest.erase(0, 1);
    }
    return token;
}

// One numeric field: its value, `fallback` for a field that is missing or
// not an integer; false for a number beyond 32 bits.
bool CutRangeField(std::string& rest, int fallback, std::int64_t& value) {
    CutBlanks(rest);
    const std::string token = CutRangeToken(rest);
    std::string_view digits = TrimIni(token);
    // Set first, so every early true return keeps the fallback.
    value = fallback;
    if (digits.empty()) return true;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // A lone sign or a token such as "1.5" or "x" is not an integer and keeps the fallback, not a
    // failure.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return true;
    // The check after each digit keeps magnitude at most 2^32 before the next multiply, so 2^32 x
    // 10 + 9 stays far inside 64 bits.
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Past 32 bits: the line is no range.
        if (magnitude > (std::uint64_t{1} << 32)) return false;
    }
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    value = negative ? -signedValue : signedValue;
    // "-2147483648" passes, while "2147483648", or "4294967296" (which the loop lets through at
    // exactly 2^32), fails here.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    return true;
}

// Guards spans of two 32-bit values: low -1 and high 2147483647 give 2^31, which does not fit.
bool FitsInt(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// An empty path, as Locate gives for no file, or anything but a regular file yields none. The
// binary read keeps CR bytes for IniValue to strip, and only bad() counts as a failed read.
std::optional<std::string> ReadRangeText(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

// The 1.x and 3.x specs share one file name and table, so both read the same file.
const TRangeFileSpec kRanges19D382v1 = {"19-D3-82 1.x", "Cf19D382.cfg", TRangeFolder::Program, TRangeForm::Byte,
                                        kRangeTableA};
const TRangeFileSpec kRanges19D382v2 = {"19-D3-82 2.x", "Cf19D382w.cfg", TRangeFolder::Program, TRangeForm::Word,
                                        kRangeTableW};
const TRangeFileSpec kRanges19D382v3 = {"19-D3-82 3.x", "Cf19D382.cfg", TRangeFolder::Program, TRangeForm::Byte,
                                        kRangeTableA};
const TRangeFileSpec kRangesA2D380v1 = {"A2-D3-80 version 1", "CfA2D380v1.cfg", TRangeFolder::Program,
                                        TRangeForm::Byte, kRangeTableA};
const TRangeFileSpec kRangesA3D380v1 = {"A3-D3-80 version 1", "CfA3D380v1.cfg", TRangeFolder::Program,
                                        TRangeForm::Byte, kRangeTableK};
// Looked for in the current directory, not the program's folders.
const TRangeFileSpec kRanges23D382 = {"23-D3-82 1.x, 3.x", "Cf23D382.cfg", TRangeFolder::Current, TRangeForm::Byte,
                                      kRangeTableA};
const TRangeFileSpec kRanges23D382w = {"23-D3-82 2.x", "Cf23D382w.cfg", TRangeFolder::Current, TRangeForm::Word,
                                       kRangeTableW};
const TRangeFileSpec kRanges30D382 = {"30-D3-82", "Cf30D382.cfg", TRangeFolder::Current, TRangeForm::Byte,
                                      kRangeTableT};

// A function-local static array, so the returned span stays valid for the program's run.
std::span<const TRangeFileSpec* const> RangeFiles() {
    static const TRangeFileSpec* const files[] = {&kRanges19D382v1, &kRanges19D382v2, &kRanges19D382v3,
                                                  &kRangesA2D380v1, &kRangesA3D380v1, &kRanges23D382,
                                                  &kRanges23D382w,  &kRanges30D382};
    return files;
}

std::span<const char* const> RangeTableA() { return kRangeTableA; }
std::span<const char* const> RangeTableK() { return kRangeTableK; }
std::span<const char* const> RangeTableW() { return kRangeTableW; }
std::span<const char* const> RangeTableT() { return kRangeTableT; }

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::string_view wantedSection = TrimIni(section);
    const std::string_view wantedKey = TrimIni(key);
    bool inSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is still read, and then the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimIni(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name, so "[Analog Inputs"
            // still opens the section.
            const std::string_view name = line.substr(1, close == std::string_view::npos ? line.npos : close - 1);
            inSection = SameIniName(TrimIni(name), wantedSection);
            continue;
        }
        // Keys before any header, or in other sections, are skipped.
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        // Lines without "=" are skipped; the first matching key returns, so later duplicates are
        // never seen.
        if (equals == std::string_view::npos || !SameIniName(TrimIni(line.substr(0, equals)), wantedKey)) continue;
        std::string_view value = TrimIni(line.substr(equals + 1));
        // Cut after trimming, so trailing blanks past the cut can remain.
        if (value.size() > kMaxRangeValue) value = value.substr(0, kMaxRangeValue);
        return std::string(value);
    }
    return std::nullopt;
}

// For " mA", 1, 0, 200 the unit token comes first, then decimals 1, low 0 and high 200. The byte
// form then fixes the raw range at -32768..32767.
bool ParseRangeValue(std::string_view value, TRangeForm form, TAnalogueRange& range) {
    std::string rest(value);
    // Reset so that a failed parse leaves no field from an earlier call.
    range = TAnalogueRange{};
    range.Unit = CutRangeToken(rest);
    std::int64_t decimals = 0, low = 0, high = 0, rawMin = 0, rawMax = 0;
    // Missing fields default to 0 decimals and a 0..100 range.
    if (!CutRangeField(rest, 0, decimals) || !CutRangeField(rest, 0, low) || !CutRangeField(rest, 100, high)) {
        return false;
    }
    if (form == TRangeForm::Word &&
        (!CutRangeField(rest, -32768, rawMin) || !CutRangeField(rest, 32767, rawMax))) {
        return false;
    }
    // Any fields past the fourth are ignored in the byte form.
    if (form == TRangeForm::Byte) {
        rawMin = -32768;
        rawMax = 32767;
    }
    // Nothing to divide by, or shown numbers and spans the fixed-point
    // texts cannot hold.
    if (decimals < 0 || decimals > kRangeMaxDecimals || high <= low || rawMax <= rawMin) return false;
    // Low -2147483648 with high 2147483647 gives a span of 4294967295, which is rejected.
    if (!FitsInt(high - low) || !FitsInt(rawMax - rawMin)) return false;
    range.Decimals = static_cast<int>(decimals);
    range.Low = static_cast<int>(low);
    range.High = static_cast<int>(high);
    range.RawMin = static_cast<int>(rawMin);
    range.RawMax = static_cast<int>(rawMax);
    return true;
}

// For the current directory the path is built without checking that the file exists, and
// ReadRangeText then gives none. A failing current_path leaves the folder empty and returns an
// empty path.
std::filesystem::path TAnalogueRangeFile::Locate(const TRangeFileSpec& spec, const TRangeFolders& folders) {
    if (spec.Folder == TRangeFolder::Current) {
        std::error_code ec;
        const std::filesystem::path folder =
            folders.Current.empty() ? std::filesystem::current_path(ec) : folders.Current;
        if (folder.empty()) return {};
        return folder / spec.Name;
    }
    // Empty entries are skipped, and the first folder whose file both opens and is a regular file
    // wins.
    for (const std::filesystem::path& folder : folders.Program) {
        if (folder.empty()) continue;
        std::filesystem::path file = folder / spec.Name;
        std::ifstream probe(file, std::ios::binary);
        std::error_code ec;
        if (probe && std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

// Keeps a reference to spec, which must outlive this object.
TAnalogueRangeFile::TAnalogueRangeFile(const TRangeFileSpec& spec, const TRangeFolders& folders)
    : spec_(spec) {
    const std::filesystem::path file = Locate(spec, folders);
    text_ = ReadRangeText(file);
    // Set only when the text was read, so Path stays empty for a missing file.
    if (text_) path_ = file;
}

// Leaves the path empty even when text is given.
TAnalogueRangeFile::TAnalogueRangeFile(const TRangeFileSpec& spec, std::optional<std::string> text)
    : spec_(spec), text_(std::move(text)) {}

TAnalogueRange TAnalogueRangeFile::Range(int index) const {
    TAnalogueRange range;
    if (text_) {
        // Index 3 is looked up as key "3". A key present but unparsable falls through to the
        // default.
        const std::optional<std::string> value = IniValue(*text_, kRangeSection, std::to_string(index));
        if (value && ParseRangeValue(*value, spec_.Form, range)) return range;
    }
    // A negative index, or one past the table, skips the defaults.
    if (index >= 0 && index < static_cast<int>(spec_.Defaults.size()) &&
        ParseRangeValue(spec_.Defaults[static_cast<std::size_t>(index)], spec_.Form, range)) {
        return range;
    }
    // No unit, 0 decimals, 0..100 and the full 16-bit raw range.
    return TAnalogueRange{};
}

}  // namespace qv
