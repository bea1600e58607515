/*
 * Keeps the language records and answers text lookups for them. Loaded runs UpgradeStoredVersion
 * and builds records from the built-in texts; ScanLanguageFiles then overlays or adds the .lng
 * files found in the configuration and runtime folders and sorts the records, and ApplyLanguage
 * activates the current one. A lookup tries the settings-store overrides, then the record, then a
 * shared record of the primary or neutral language, following "@" references up to a depth limit.
 * The code-page conversions, the format settings and GetLocaleText all go through the current
 * record and the instance registered process-wide.
 */
#include "core/language.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/codepage.h"
#include "core/format_settings.h"
#include "core/hex_text.h"
#include "core/ini_overlay.h"
#include "core/tokenizer.h"
#include "core/utf8.h"
#include "platform/system_locale.h"

namespace qv {
namespace {

// Set by a constructor that finds it empty and cleared by that instance's destructor; the static
// code-page conversions and GetLocaleText read it.
VOrvLanguage* gProcessInstance = nullptr;

// A reference may lead to another reference; a chain this long is a loop.
constexpr int kMaxReferenceDepth = 16;

// Wide texts are UTF-16, as the code that takes them (XML, windows) keeps them.
std::u16string CharsToUtf16(std::u32string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        // Characters beyond U+FFFF become surrogate pairs: U+1F600 gives 0xD83D 0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::u32string Utf16ToChars(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        // A high surrogate joins only with a following low one; unpaired surrogates pass through
        // as characters of their own.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t{u} - 0xD800) << 10) + (s[i + 1] - 0xDC00u));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

// Both directions go through UTF-16, the form Utf8ToWide and WideToUtf8 work with.
std::u32string FromUtf8(std::string_view s) { return Utf16ToChars(Utf8ToWide(s)); }
std::string ToUtf8(std::u32string_view s) { return WideToUtf8(CharsToUtf16(s)); }

// An integer as language files write it: decimal, or hexadecimal after "0x"
// or "$", with an optional sign; hexadecimal values wrap into 32 bits.
bool ParseInteger(std::string_view s, int32_t& out) {
    size_t i = 0;
    bool negative = false;
    // Examples: "0x1F" gives 31, "$FFFFFFFF" wraps to -1, "-0x1" gives -1; a sign or prefix with
    // no digits after it fails.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
        v = v * base + d;
        // Any value past 32 bits fails, in either base.
        if (v > 0xFFFFFFFFull) return false;
    }
    // Decimal stays within int32: "-2147483648" parses, "2147483648" fails.
    if (base == 10 && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
    const auto bits = static_cast<uint32_t>(v);
    out = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

int IntegerOr(std::string_view s, int def) {
    int32_t v;
    return ParseInteger(s, v) ? v : def;
}

// Language files found damaged are skipped with a line on the standard error
// stream; the user sees the built-in texts.
void ReportSkippedFile(const std::string& path, const char* why) {
    std::fprintf(stderr, "qvinit: language file %s skipped: %s\n", path.c_str(), why);
}

// Reads a whole language file within the size and line bounds.
bool ReadLanguageFile(const std::string& path, TLanguageLines& lines) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened is skipped without a report.
    if (!f) return false;
    std::string bytes;
    char buf[65536];
    // Reading by 64 KiB chunks stops at the chunk that passes the bound; a short last chunk is
    // still appended.
    while (f.read(buf, sizeof buf), f.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(f.gcount()));
        if (bytes.size() > kMaxLanguageFileSize) {
            ReportSkippedFile(path, "file too large");
            return false;
        }
    }
    if (f.bad()) {
        ReportSkippedFile(path, "read error");
        return false;
    }
    lines = SplitLanguageText(bytes);
    // Lines are checked after splitting, so one overlong line rejects the whole file.
    for (const std::string& line : lines) {
        if (line.size() > kMaxLanguageLineLength) {
            ReportSkippedFile(path, "line too long");
            return false;
        }
    }
    return true;
}

// Ordinary files whose extension is ".lng" in any case, by name.
std::vector<std::filesystem::path> ListLanguageFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A listing error ends the listing quietly, keeping the files found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;  // hidden
        std::string ext = it->path().extension().string();
        // Only ASCII letters are upper-cased, so ".lng", ".Lng" and ".LNG" all match.
        for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (ext != ".LNG") continue;
        std::error_code sec;
        if (!std::filesystem::is_regular_file(it->path(), sec)) continue;
        files.push_back(it->path());
    }
    // Sorting by path makes the files of one folder apply in name order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Hex4(int32_t id) {
    char buf[16];
    // At least four upper-case digits: 0x0405 gives "0405", -1 gives "FFFFFFFF".
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(id));
    return buf;
}

// Any number other than "1252", including the "0" default, selects Windows-1250.
CodePage CodePageOfName(std::string_view number) { return number == "1252" ? CodePage::Cp1252 : CodePage::Cp1250; }

// The system's text of a locale item in the language's 8-bit code page.
std::string SystemText(int32_t languageId, int item) {
    const std::string text = SystemLocaleInfo(languageId, item);
    // An empty system text is returned as is, so callers can fall back; otherwise the system's
    // UTF-8 text is re-encoded in the language's own code page.
    if (text.empty()) return text;
    const CodePage cp = CodePageOfName(SystemLocaleInfo(languageId, LOCALE_IDEFAULTANSICODEPAGE));
    return EncodeCodePage(cp, FromUtf8(text));
}

CodePage CodePageOfLanguage(int32_t languageId) {
    // Going through GetLocaleText lets a language file's General section supply the code page when
    // the system has none.
    return CodePageOfName(GetLocaleText(languageId, LOCALE_IDEFAULTANSICODEPAGE, "0"));
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths compare in characters after decoding, then each pair after Latin case folding.
    const std::u32string wa = DecodeCodePage(CodePage::Cp1250, a), wb = DecodeCodePage(CodePage::Cp1250, b);
    if (wa.size() != wb.size()) return false;
    for (size_t i = 0; i < wa.size(); ++i) {
        if (FoldLatinCase(wa[i]) != FoldLatinCase(wb[i])) return false;
    }
    return true;
}

int CharsetRank(uint8_t charset, uint8_t reference) {
    // Lower ranks sort first; the reference charset ranks 0 and any value not listed ranks 10.
    if (charset == reference) return 0;
    switch (charset) {
        case 0: case 238: return 2;
        case 204: return 4;
        case 77: case 255: return 6;
        case 162: case 186: return 7;
        case 128: case 129: case 130: case 134: case 136: case 161: case 163: case 177: case 178: case 222:
            return 8;
        case 1: return 11;
        default: return 10;
    }
}

int CompareLanguages(const LanguageRecord& a, const LanguageRecord& b, uint8_t reference) {
    // The user's default language comes first, then lower charset rank, then name by bytes, then
    // identifier; 0 only for records equal in all four.
    if (a.IsUserDefault != b.IsUserDefault) return a.IsUserDefault ? -1 : 1;
    const int ra = CharsetRank(a.Charset, reference), rb = CharsetRank(b.Charset, reference);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (const int c = a.Name.compare(b.Name); c != 0) return c;
    return a.LanguageId < b.LanguageId ? -1 : a.LanguageId > b.LanguageId ? 1 : 0;
}

struct CharsetName {
    const char* name;
    uint8_t value;
};
// The names a LanguageCharset entry may use, with or without the _CHARSET suffix.
constexpr CharsetName kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},     {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

struct LocaleItemName {
    int code;
    const char* name;
};
// The names under which a language file's General section supplies a locale item to GetLocaleText.
constexpr LocaleItemName kLocaleItems[] = {
    {0x01, "LOCALE_ILANGUAGE"},          {0x02, "LOCALE_SLANGUAGE"},
    {0x03, "LOCALE_SABBREVLANGNAME"},    {0x04, "LOCALE_SNATIVELANGNAME"},
    {0x05, "LOCALE_ICOUNTRY"},           {0x06, "LOCALE_SCOUNTRY"},
    {0x07, "LOCALE_SABBREVCTRYNAME"},    {0x08, "LOCALE_SNATIVECTRYNAME"},
    {0x09, "LOCALE_IDEFAULTLANGUAGE"},   {0x0A, "LOCALE_IDEFAULTCOUNTRY"},
    {0x0B, "LOCALE_IDEFAULTCODEPAGE"},   {0x0C, "LOCALE_SLIST"},
    {0x0D, "LOCALE_IMEASURE"},           {0x0E, "LOCALE_SDECIMAL"},
    {0x0F, "LOCALE_STHOUSAND"},          {0x10, "LOCALE_SGROUPING"},
    {0x11, "LOCALE_IDIGITS"},            {0x12, "LOCALE_ILZERO"},
    {0x13, "LOCALE_SNATIVEDIGITS"},      {0x14, "LOCALE_SCURRENCY"},
    {0x15, "LOCALE_SINTLSYMBOL"},        {0x16, "LOCALE_SMONDECIMALSEP"},
    {0x17, "LOCALE_SMONTHOUSANDSEP"},    {0x18, "LOCALE_SMONGROUPING"},
    {0x19, "LOCALE_ICURRDIGITS"},        {0x1A, "LOCALE_IINTLCURRDIGITS"},
    {0x1B, "LOCALE_ICURRENCY"},          {0x1C, "LOCALE_INEGCURR"},
    {0x1D, "LOCALE_SDATE"},              {0x1E, "LOCALE_STIME"},
    {0x1F, "LOCALE_SSHORTDATE"},         {0x20, "LOCALE_SLONGDATE"},
    {0x21, "LOCALE_IDATE"},              {0x22, "LOCALE_ILDATE"},
    {0x23, "LOCALE_ITIME"},              {0x24, "LOCALE_ICENTURY"},
    {0x25, "LOCALE_ITLZERO"},            {0x26, "LOCALE_IDAYLZERO"},
    {0x27, "LOCALE_IMONLZERO"},          {0x28, "LOCALE_S1159"},
    {0x29, "LOCALE_S2359"},              {0x2A, "LOCALE_SDAYNAME1"},
    {0x2B, "LOCALE_SDAYNAME2"},          {0x2C, "LOCALE_SDAYNAME3"},
    {0x2D, "LOCALE_SDAYNAME4"},          {0x2E, "LOCALE_SDAYNAME5"},
    {0x2F, "LOCALE_SDAYNAME6"},          {0x30, "LOCALE_SDAYNAME7"},
    {0x31, "LOCALE_SABBREVDAYNAME1"},    {0x32, "LOCALE_SABBREVDAYNAME2"},
    {0x33, "LOCALE_SABBREVDAYNAME3"},    {0x34, "LOCALE_SABBREVDAYNAME4"},
    {0x35, "LOCALE_SABBREVDAYNAME5"},    {0x36, "LOCALE_SABBREVDAYNAME6"},
    {0x37, "LOCALE_SABBREVDAYNAME7"},    {0x38, "LOCALE_SMONTHNAME1"},
    {0x39, "LOCALE_SMONTHNAME2"},        {0x3A, "LOCALE_SMONTHNAME3"},
    {0x3B, "LOCALE_SMONTHNAME4"},        {0x3C, "LOCALE_SMONTHNAME5"},
    {0x3D, "LOCALE_SMONTHNAME6"},        {0x3E, "LOCALE_SMONTHNAME7"},
    {0x3F, "LOCALE_SMONTHNAME8"},        {0x40, "LOCALE_SMONTHNAME9"},
    {0x41, "LOCALE_SMONTHNAME10"},       {0x42, "LOCALE_SMONTHNAME11"},
    {0x43, "LOCALE_SMONTHNAME12"},       {0x44, "LOCALE_SABBREVMONTHNAME1"},
    {0x45, "LOCALE_SABBREVMONTHNAME2"},  {0x46, "LOCALE_SABBREVMONTHNAME3"},
    {0x47, "LOCALE_SABBREVMONTHNAME4"},  {0x48, "LOCALE_SABBREVMONTHNAME5"},
    {0x49, "LOCALE_SABBREVMONTHNAME6"},  {0x4A, "LOCALE_SABBREVMONTHNAME7"},
    {0x4B, "LOCALE_SABBREVMONTHNAME8"},  {0x4C, "LOCALE_SABBREVMONTHNAME9"},
    {0x4D, "LOCALE_SABBREVMONTHNAME10"}, {0x4E, "LOCALE_SABBREVMONTHNAME11"},
    {0x4F, "LOCALE_SABBREVMONTHNAME12"}, {0x50, "LOCALE_SPOSITIVESIGN"},
    {0x51, "LOCALE_SNEGATIVESIGN"},      {0x52, "LOCALE_IPOSSIGNPOSN"},
    {0x53, "LOCALE_INEGSIGNPOSN"},       {0x54, "LOCALE_IPOSSYMPRECEDES"},
    {0x55, "LOCALE_IPOSSEPBYSPACE"},     {0x56, "LOCALE_INEGSYMPRECEDES"},
    {0x57, "LOCALE_INEGSEPBYSPACE"},     {0x58, "LOCALE_FONTSIGNATURE"},
    {0x59, "LOCALE_SISO639LANGNAME"},    {0x5A, "LOCALE_SISO3166CTRYNAME"},
    {0x1001, "LOCALE_SENGLANGUAGE"},     {0x1002, "LOCALE_SENGCOUNTRY"},
    {0x1003, "LOCALE_STIMEFORMAT"},      {0x1004, "LOCALE_IDEFAULTANSICODEPAGE"},
    {0x1005, "LOCALE_ITIMEMARKPOSN"},    {0x1006, "LOCALE_SYEARMONTH"},
    {0x1007, "LOCALE_SENGCURRNAME"},     {0x1008, "LOCALE_SNATIVECURRNAME"},
    {0x1009, "LOCALE_ICALENDARTYPE"},    {0x100A, "LOCALE_IPAPERSIZE"},
    {0x100B, "LOCALE_IOPTIONALCALENDAR"}, {0x100C, "LOCALE_IFIRSTDAYOFWEEK"},
    {0x100D, "LOCALE_IFIRSTWEEKOFYEAR"}, {0x100E, "LOCALE_SMONTHNAME13"},
    {0x100F, "LOCALE_SABBREVMONTHNAME13"}, {0x1010, "LOCALE_INEGNUMBER"},
    {0x1011, "LOCALE_IDEFAULTMACCODEPAGE"}, {0x1012, "LOCALE_IDEFAULTEBCDICCODEPAGE"},
    {0x1013, "LOCALE_SSORTNAME"},        {0x1014, "LOCALE_IDIGITSUBSTITUTION"},
};

// Era calendars write years by era; the languages of Chinese, Japanese and
// Korean drop the era from their formats.
std::string TranslateDateFormat(const std::string& format, int32_t lcid) {
    // Calendar types 3 to 5 rewrite years as era years; the default type is 1.
    const int calendar = IntegerOr(GetLocaleText(lcid, LOCALE_ICALENDARTYPE, "1"), 1);
    std::string out;
    if (calendar >= 3 && calendar <= 5) {
        for (size_t i = 0; i < format.size();) {
            // Four-letter runs are tested before two-letter ones and single letters last: "gg
            // yyyy/mm" gives "ggg eeee/mm", and a lone y or Y becomes e.
            if (format.compare(i, 2, "gg") == 0) {
                out += "ggg";
                i += 2;
            } else if (format.compare(i, 4, "yyyy") == 0) {
                out += "eeee";
                i += 4;
            } else if (format.compare(i, 2, "yy") == 0) {
                out += "ee";
                i += 2;
            } else {
                out += format[i] == 'y' || format[i] == 'Y' ? 'e' : format[i];
                ++i;
            }
        }
        return out;
    }
    const int32_t primary = PrimaryLangId(lcid);
    // With any other calendar the era letters g and G are removed for these primary languages
    // alone; every other format is returned as it came.
    if (primary == 4 || primary == 17 || primary == 18) {
        for (char c : format) {
            if (c != 'g' && c != 'G') out += c;
        }
        return out;
    }
    return format;
}

}  // namespace

// ---------------------------------------------------------------------------

void LanguageRecord::SetLanguageId(int32_t id) {
    LanguageId = id;
    // IsUserDefault is recomputed against the owner's default and is false without Owner;
    // ImageIndex is reset, so LoadFlag must run again.
    IsUserDefault = Owner && id != -1 && id == Owner->userDefaultId_;
    ImageIndex = -1;
}

// The data folder starts as QV_DATA_DIR, and the user's default language is read once here.
VOrvLanguage::VOrvLanguage() : dataDirectory_(QV_DATA_DIR), userDefaultId_(qv::UserDefaultLanguageId()) {
    if (!gProcessInstance) gProcessInstance = this;
}

VOrvLanguage::~VOrvLanguage() {
    if (gProcessInstance == this) gProcessInstance = nullptr;
}

VOrvLanguage* VOrvLanguage::ProcessInstance() { return gProcessInstance; }

void VOrvLanguage::SetCfgDirectory(const std::string& folders) {
    // Before Loaded the setters only store; afterwards UpdateConfigDirectory rescans only when the
    // combined folder list changed.
    cfgDirectory_ = folders;
    if (loaded_) UpdateConfigDirectory();
}

void VOrvLanguage::SetRuntimeDirs(const std::vector<std::string>& folders) {
    runtimeDirs_ = folders;
    // Runtime folders rescan at once after Loaded, without comparing with the previous list.
    if (loaded_) ScanLanguageFiles(true);
}

void VOrvLanguage::SetDataDirectory(const std::string& folder) {
    dataDirectory_ = folder;
    if (loaded_) UpdateConfigDirectory();
}

void VOrvLanguage::SetAllFormsSuffix(std::string suffix) {
    // A leading dot is dropped: ".cz" is stored as "cz".
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
    allFormsSuffix_ = std::move(suffix);
}

// ---- Building ----

void VOrvLanguage::Loaded() {
    // The stored version is upgraded before any record is built.
    UpgradeStoredVersion();
    LoadBuiltInLanguages();
}

void VOrvLanguage::UpgradeStoredVersion() {
    std::string_view v = Version;
    // number reads a decimal run clamped to 1000000; a missing or non-digit part counts as 999, so
    // "" or "1" upgrade nothing.
    auto number = [&v]() {
        if (v.empty() || v.front() < '0' || v.front() > '9') return 999;
        int n = 0;
        while (!v.empty() && v.front() >= '0' && v.front() <= '9') {
            n = std::min(n * 10 + (v.front() - '0'), 1000000);
            v.remove_prefix(1);
        }
        return n;
    };
    const int major = number();
    int minor = 999;
    if (!v.empty() && v.front() == '.') {
        v.remove_prefix(1);
        minor = number();
    }
    // Example: "1.15" adds only the rich-text bits, since 15 is at least 10 but under 20; "0.9"
    // adds all three. Version then becomes 1.25 in every case.
    if (major <= 0 || (major == 1 && minor < 10)) Translate |= Bit(vol_t_Charset);
    if (major <= 0 || (major == 1 && minor < 20)) Translate |= Bit(vol_tRichEdit) | Bit(vol_t_RichHTML);
    Version = "1.25";
}

std::unique_ptr<LanguageRecord> VOrvLanguage::NewRecord() {
    auto record = std::make_unique<LanguageRecord>();
    // Owner lets SetLanguageId compare with this instance's user default.
    record->Owner = this;
    return record;
}

void VOrvLanguage::BuildRecord(LanguageRecord& record, const std::string& text) {
    // Lines are prepared before the General lookups, FileName is read before NativeLanguageName
    // needs it, and the identifier before LoadFlag and LanguageCharset use it. The default
    // "0xFFFFFFFF" parses to -1, the same as an unreadable value.
    record.Lines = SplitLanguageText(text);
    if (RemoveByteOrderMark(record.Lines)) record.Utf8 = true;
    JoinContinuationLines(record.Lines);
    record.Prepared.Prepare(record.Lines);
    record.FileName = GeneralText(record, "FileName", "");
    record.SetLanguageId(IntegerOr(GeneralText(record, "LanguageId", "0xFFFFFFFF"), -1));
    LoadFlag(record);
    record.Name = GeneralText(record, "LanguageName", NativeLanguageName(record));
    record.Charset = LanguageCharset(record.LanguageId, 1, record);
}

void VOrvLanguage::LoadBuiltInLanguages() {
    // The startup lists are consumed and cleared, so a later call builds no built-in records.
    anyRecords_.clear();
    for (const std::string& text : StartupAnyLanguages) {
        auto record = NewRecord();
        BuildRecord(*record, text);
        anyRecords_.push_back(std::move(record));
    }
    StartupAnyLanguages.clear();
    languages_.clear();
    for (const std::string& text : StartupLanguages) {
        auto record = NewRecord();
        BuildRecord(*record, text);
        languages_.push_back(std::move(record));
    }
    StartupLanguages.clear();
    // Index 0 is current; once the scan sorts the list, that is whichever record sorts first.
    currentIndex_ = languages_.empty() ? -1 : 0;
    loaded_ = true;
    // UpdateConfigDirectory scans only when the folders differ from the last scan, so the explicit
    // scan covers the unchanged case; either way the files are scanned once before ApplyLanguage.
    if (!UpdateConfigDirectory()) ScanLanguageFiles(true);
    ApplyLanguage();
}

void VOrvLanguage::LoadFlag(LanguageRecord& record) {
    // Flags are shared by identifier: a record whose four-digit key already has an image reuses it
    // without reading its own IconString.
    const std::string key = Hex4(record.LanguageId);
    for (size_t i = 0; i < images_.size(); ++i) {
        if (images_[i].Key == key) {
            record.ImageIndex = static_cast<int32_t>(i);
            return;
        }
    }
    // IconString is hexadecimal; without a valid icon ImageIndex is left as it was.
    std::string icon = HexToBin(GeneralText(record, "IconString", ""));
    // Only what looks like an icon file is kept.
    if (icon.size() < 6 || icon.compare(0, 4, std::string("\0\0\1\0", 4)) != 0) return;
    images_.push_back({key, std::move(icon)});
    record.ImageIndex = static_cast<int32_t>(images_.size() - 1);
}

std::string VOrvLanguage::EffectiveConfigFolders() const {
    // The data folder comes first, so its files are scanned before the configuration folders.
    return dataDirectory_.empty() ? cfgDirectory_ : dataDirectory_ + ";" + cfgDirectory_;
}

bool VOrvLanguage::UpdateConfigDirectory() {
    const std::string folders = EffectiveConfigFolders();
    // Returns whether a scan ran; unchanged folders or a component not yet loaded give false.
    if (!loaded_ || folders == scannedFolders_) return false;
    scannedFolders_ = folders;
    ScanLanguageFiles(true);
    return true;
}

void VOrvLanguage::ScanLanguageFiles(bool rebuildChoosers) {
    // FromFile is cleared for every record and set again only by a pass A merge or a newly created
    // record.
    for (auto& r : languages_) r->FromFile = false;
    for (auto& r : anyRecords_) r->FromFile = false;

    const std::string folders = EffectiveConfigFolders();
    // Pass A takes files of full identifiers in the configuration folders, pass B neutral ones
    // there, and pass C both kinds in the runtime folders, merging without overwriting.
    ScanFolders(folders, 'A');
    ScanFolders(folders, 'B');
    for (const std::string& dir : runtimeDirs_) ScanFolders(dir, 'C');

    // Records that are new or whose lines a merge changed are unprepared; they get the byte order
    // mark and continuation handling before preparing.
    for (size_t i = languages_.size(); i-- > 0;) {
        LanguageRecord& r = *languages_[i];
        LoadFlag(r);
        if (r.Prepared.Prepared()) continue;
        if (RemoveByteOrderMark(r.Lines)) r.Utf8 = true;
        JoinContinuationLines(r.Lines);
        r.Prepared.Prepare(r.Lines);
    }
    for (auto& r : anyRecords_) {
        if (!r->Prepared.Prepared()) r->Prepared.Prepare(r->Lines);
    }
    // The reference is the charset of the first user-default record, 0 when there is none.
    uint8_t reference = 0;
    bool haveReference = false;
    for (auto& r : languages_) {
        r->Name = GeneralText(*r, "LanguageName", NativeLanguageName(*r));
        r->Charset = LanguageCharset(r->LanguageId, 1, *r);
        if (r->IsUserDefault && !haveReference) {
            reference = r->Charset;
            haveReference = true;
        }
    }
    // A bubble sort that moves only records greater than their successor.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Swapping only on a greater record keeps equal records in scan order.
        for (size_t i = 0; i + 1 < languages_.size(); ++i) {
            if (CompareLanguages(*languages_[i], *languages_[i + 1], reference) > 0) {
                std::swap(languages_[i], languages_[i + 1]);
                swapped = true;
            }
        }
    }
    // The list may have grown, so the index is brought back into range before the choosers are
    // told.
    ClampCurrentIndex();
    ChoosersChanged(rebuildChoosers);
    StartupLanguages.clear();
    StartupAnyLanguages.clear();
}

void VOrvLanguage::ScanFolders(const std::string& folders, char pass) {
    for (size_t start = 0;;) {
        const size_t semi = folders.find(';', start);
        // substr with npos takes the rest of the list; empty parts, as in "a;;b", are skipped.
        const std::string part = folders.substr(start, semi == std::string::npos ? semi : semi - start);
        if (!part.empty()) {
            std::error_code ec;
            // Relative folders resolve against the working directory; a folder that cannot be
            // resolved is skipped.
            const std::filesystem::path folder = std::filesystem::absolute(part, ec).lexically_normal();
            if (!ec) {
                for (const auto& file : ListLanguageFiles(folder)) {
                    ScanFile(file.string(), file.filename().string(), pass);
                }
            }
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
}

void VOrvLanguage::ScanFile(const std::string& path, const std::string& name, char pass) {
    // Only the General LanguageId value is read to decide; an empty, unparsable or
    // 200-character-or-longer value ignores the file.
    const std::string raw = ReadIniValueRaw(path, "General", "LanguageId");
    int32_t id;
    if (raw.empty() || raw.size() >= 200 || !ParseInteger(raw, id)) return;
    // A nonzero sublanguage marks a full identifier kept in languages_; a zero one a neutral
    // record in anyRecords_.
    const bool full = SubLangId(id) != 0;
    // The last record with the identifier is the one merged into.
    auto findLast = [id](RecordList& list) -> LanguageRecord* {
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i]->LanguageId == id) return list[i].get();
        }
        return nullptr;
    };
    RecordList* createIn = nullptr;
    LanguageRecord* target = nullptr;
    // Pass B ignores full identifiers, and only pass A may create a record for one.
    if (full) {
        if (pass == 'B') return;
        target = findLast(languages_);
        if (!target) {
            if (pass != 'A') return;
            createIn = &languages_;
        }
    } else {
        if (pass == 'A') return;
        target = findLast(anyRecords_);
        if (!target) {
            // A neutral file creates a record only for identifier 0 or a primary language some
            // full record has; both passes B and C may create it.
            const bool known = id == 0 || std::any_of(languages_.begin(), languages_.end(), [id](const auto& r) {
                                   return PrimaryLangId(r->LanguageId) == id;
                               });
            if (!known) return;
            createIn = &anyRecords_;
        }
    }
    if (target) {
        // Runtime files (pass C) add only missing keys; FilePath and FromFile follow only pass A
        // merges that read the file.
        if (MergeFile(*target, path, pass != 'C') && pass == 'A') {
            target->FilePath = path;
            target->FromFile = true;
        }
        return;
    }
    TLanguageLines lines;
    // An unreadable or oversized file creates nothing.
    if (!ReadLanguageFile(path, lines)) return;
    auto record = NewRecord();
    record->FileName = name;
    record->FilePath = path;
    record->FromFile = true;
    record->Lines = std::move(lines);
    if (RemoveByteOrderMark(record->Lines)) record->Utf8 = true;
    JoinContinuationLines(record->Lines);
    record->SetLanguageId(id);
    createIn->push_back(std::move(record));
    // The new record is left unprepared for ScanLanguageFiles to prepare.
    ClampCurrentIndex();
}

bool VOrvLanguage::MergeFile(LanguageRecord& record, const std::string& path, bool overwrite) {
    TLanguageLines lines;
    if (!ReadLanguageFile(path, lines)) return false;
    if (RemoveByteOrderMark(lines)) record.Utf8 = true;
    JoinContinuationLines(lines);
    // Preparation is dropped only when the overlay changed lines, marking the record for preparing
    // again; false means the file could not be read.
    if (IniOverlay(record.Lines, lines, overwrite)) record.Prepared.Clear();
    return true;
}

void VOrvLanguage::ClampCurrentIndex() {
    // -1 only for an empty list; otherwise the index is pulled into 0 to n - 1.
    const int n = static_cast<int>(languages_.size());
    if (n == 0) {
        currentIndex_ = -1;
    } else if (currentIndex_ < 0) {
        currentIndex_ = 0;
    } else if (currentIndex_ >= n) {
        currentIndex_ = n - 1;
    }
}

uint8_t VOrvLanguage::LanguageCharset(int32_t languageId, uint8_t def, const LanguageRecord& record) const {
    // A known identifier takes its default from its locale's code page; the LanguageCharset entry
    // then overrides it.
    if (languageId != -1) {
        switch (IntegerOr(GetLocaleText(languageId, LOCALE_IDEFAULTANSICODEPAGE, "1"), 1)) {
            case 949: def = 129; break;
            case 950: def = 136; break;
            case 1250: def = 238; break;
            case 1251: def = 204; break;
            case 1252: def = 0; break;
            case 1253: def = 161; break;
            case 1256: def = 178; break;
            default: break;
        }
    }
    std::string text(TrimControls(GeneralText(record, "LanguageCharset", std::to_string(def))));
    if (text.empty()) return def;
    // The entry matches by name in any ASCII case, with or without "_CHARSET", or as a number
    // 0-255: "easteurope" finds EASTEUROPE_CHARSET, while "300" falls back to the default.
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    const std::string name = text.size() >= 8 && text.compare(text.size() - 8, 8, "_CHARSET") == 0
                                 ? text
                                 : text + "_CHARSET";
    for (const CharsetName& c : kCharsets) {
        if (name == c.name) return c.value;
    }
    if (name == "VIETNAMESE_CHARSET") return 163;
    const int value = IntegerOr(text, -1);
    return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : def;
}

std::string VOrvLanguage::NativeLanguageName(const LanguageRecord& record) const {
    // The fallback name is the file name without extension, with its first letter and each letter
    // after "(" upper-cased: "czech(cz).lng" gives "Czech(Cz)"; it applies only when neither the
    // system nor the file has a native name.
    std::string name = record.FileName;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    auto upper = [](char& c) { c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == 0 || name[i - 1] == '(') upper(name[i]);
    }
    return GetLocaleText(record.LanguageId, LOCALE_SNATIVELANGNAME, name);
}

// ---- Texts ----

std::string VOrvLanguage::Text(std::string_view key) const {
    // The key doubles as the default, so a missing text shows the key itself.
    if (key.empty()) return std::string();
    return Lookup(DefaultSection, key, key);
}

std::string VOrvLanguage::GetText(std::string_view section, std::string_view key, std::string_view def) const {
    return Lookup(section, key, def);
}

std::string VOrvLanguage::GetIndexedText(std::string_view section, std::string_view key, std::string_view def,
                                         int index) const {
    return Lookup(section, key, def, index);
}

std::string VOrvLanguage::GetTextSuffixed(std::string_view section, std::string_view key,
                                          std::string_view def) const {
    return Lookup(std::string(section) + FormsSuffix(), key, def);
}

std::string VOrvLanguage::GetIndexedTextSuffixed(std::string_view section, std::string_view key,
                                                 std::string_view def, int index, int32_t languageId) const {
    return Lookup(std::string(section) + FormsSuffix(), key, def, index, languageId);
}

std::string VOrvLanguage::Lookup(std::string_view section, std::string_view key, std::string_view def, int index,
                                 int32_t languageId) const {
    return LookupAt(section, key, def, index, languageId, 0);
}

std::string VOrvLanguage::LookupAt(std::string_view section, std::string_view key, std::string_view def,
                                   int index, int32_t languageId, int depth) const {
    // An empty section returns the key, an empty key the default, and no matching record the
    // default; overrides use the indexed name, "Caption_2" for index 2, before the record is read.
    if (section.empty()) return std::string(key);
    if (key.empty()) return std::string(def);
    const LanguageRecord* record = FindRecord(languageId);
    if (!record) return std::string(def);
    if (!overrideSources_.empty()) {
        std::string name(key);
        if (index != -1) name += "_" + std::to_string(index);
        std::string value;
        if (ReadOverride(section, name, value)) return value;
    }
    return LookupInRecord(*record, section, key, index, def, depth);
}

bool VOrvLanguage::ReadOverride(std::string_view section, const std::string& name, std::string& value) const {
    // The NUL separator keeps section "a.b" with name "c" apart from section "a" with name "b.c".
    std::string cacheKey(section);
    cacheKey.append(1, '\0').append(name);
    auto cached = overrideCache_.find(cacheKey);
    if (cached == overrideCache_.end()) {
        std::optional<std::string> found;
        for (const std::string& source : overrideSources_) {
            // Each source, most specific first, is tried at the section and then at each parent
            // made by cutting at the last dot: "Form1.Panel" then "Form1".
            for (std::string_view s = section; !found;) {
                std::string text;
                if (overrideStore_->ReadText(source + "\\" + std::string(s), name, text)) {
                    // The store keeps UTF-8; the language's texts are in its code page.
                    found = IsUtf8() ? text : EncodeCodePage(CodePageOfLanguage(LanguageId()), FromUtf8(text));
                    break;
                }
                const size_t dot = s.rfind('.');
                if (dot == std::string_view::npos) break;
                s = s.substr(0, dot);
            }
            if (found) break;
        }
        // Misses are cached too, so the store is read once per section and name until
        // ApplyLanguage clears the cache.
        cached = overrideCache_.emplace(std::move(cacheKey), std::move(found)).first;
    }
    if (!cached->second) return false;
    value = *cached->second;
    return true;
}

std::string VOrvLanguage::LookupInRecord(const LanguageRecord& record, std::string_view section,
                                         std::string_view key, int index, std::string_view def, int depth) const {
    std::string indexed;
    if (index != -1) indexed.append(key).append(1, '_').append(std::to_string(index));
    const std::string_view requested = index != -1 ? std::string_view(indexed) : key;
    const TPreparedLines::TFound found = record.Prepared.Find(record.Lines, section, requested);
    // On a miss, a full identifier falls back to its primary language's neutral record and then to
    // neutral record 0, a neutral one straight to record 0; General LanguageId never falls back,
    // so each record keeps its own. The key passed on is already indexed, hence index -1.
    if (!found.Found) {
        if (!(section == "General" && requested == "LanguageId")) {
            const int32_t id = &record == CurrentRecord() ? LanguageId() : record.LanguageId;
            if (id != -1 && id != 0) {
                const LanguageRecord* shared = SubLangId(id) != 0 ? FindAny(PrimaryLangId(id)) : nullptr;
                if (!shared) shared = FindAny(0);
                // The check against the record itself ends the fallback when the shared record is
                // the one just searched.
                if (shared && shared != &record) return LookupInRecord(*shared, section, requested, -1, def, depth);
            }
        }
        // OnTextMissing receives the key as requested, with its index suffix; the returned default
        // keeps no control characters but CR and LF: "a", tab, "b" comes back as "ab".
        if (OnTextMissing) OnTextMissing(section, requested, def);
        return UnquoteString(QuoteString(def));  // the default in its stored form
    }
    // A key present with an empty value gives an empty text, not the default.
    if (found.Value.empty()) return std::string();
    if (found.Value.front() == '@') {
        // A chain past the depth limit yields the default; a referenced text is read from the
        // current language, without index.
        if (depth >= kMaxReferenceDepth) return UnquoteString(QuoteString(def));
        // "@", the section as a token, one separator, the key.
        std::string refKey(found.Value.substr(1));
        bool cutSeparator = true;
        const std::string refSection = CutTokenStr(refKey, cutSeparator, " ,\t");
        refKey += found.Remainder;
        return LookupAt(refSection, refKey, def, -1, -1, depth + 1);
    }
    return UnquoteString(found.Value);
}

std::string VOrvLanguage::LookupConverted(std::string_view section, std::string_view key, std::string_view def,
                                          int index, int32_t languageId) const {
    // Non-UTF-8 languages look up directly. For UTF-8 ones the code-page default is converted to
    // UTF-8 for the lookup and the result back to the code page, so the caller gets code-page
    // bytes either way.
    if (!IsUtf8()) return Lookup(section, key, def, index, languageId);
    const CodePage cp = CodePageOfLanguage(LanguageId());
    const std::string result = Lookup(section, key, ToUtf8(DecodeCodePage(cp, def)), index, languageId);
    return EncodeCodePage(cp, FromUtf8(result));
}

std::u16string VOrvLanguage::GetWideText(std::string_view section, std::string_view key,
                                         std::u16string_view def) const {
    // The default goes in the current language's encoding and the result comes out as UTF-16.
    if (IsUtf8()) return Utf8ToWide(GetText(section, key, WideToUtf8(def)));
    return AnsiToWide(GetText(section, key, WideToAnsi(def)));
}

// ---- Languages ----

const LanguageRecord* VOrvLanguage::CurrentRecord() const {
    // Null whenever the index is -1 or past the end of the list.
    return currentIndex_ >= 0 && currentIndex_ < static_cast<int>(languages_.size())
               ? languages_[static_cast<size_t>(currentIndex_)].get()
               : nullptr;
}

const LanguageRecord* VOrvLanguage::FindAny(int32_t languageId) const {
    // Searched from the end, so the last added neutral record with an identifier wins.
    for (size_t i = anyRecords_.size(); i-- > 0;) {
        if (anyRecords_[i]->LanguageId == languageId) return anyRecords_[i].get();
    }
    return nullptr;
}

const LanguageRecord* VOrvLanguage::FindRecord(int32_t languageId) const {
    // -1 means the current record, or identifier 0 when there is none; an identifier with
    // sublanguage 0 is looked up among the neutral records, any other among the full ones.
    if (languageId == -1) {
        if (const LanguageRecord* current = CurrentRecord()) return current;
        languageId = 0;
    }
    if (SubLangId(languageId) == 0) return FindAny(languageId);
    for (size_t i = languages_.size(); i-- > 0;) {
        if (languages_[i]->LanguageId == languageId) return languages_[i].get();
    }
    return nullptr;
}

std::string VOrvLanguage::LanguageName() const {
    const LanguageRecord* current = CurrentRecord();
    return current ? current->Name : std::string();
}

int32_t VOrvLanguage::LanguageId() const {
    const LanguageRecord* current = CurrentRecord();
    // 0 without a current record, the same identifier FindRecord falls back to.
    return current ? current->LanguageId : 0;
}

bool VOrvLanguage::IsUtf8() const {
    const LanguageRecord* current = CurrentRecord();
    return current && current->Utf8;
}

void VOrvLanguage::SetLanguageByName(std::string_view name) {
    int found = -1;
    // An exact name wins over a case-insensitive one, the last record first in each search; an
    // unknown name or the current one changes and applies nothing.
    for (size_t i = languages_.size(); i-- > 0 && found < 0;) {
        if (languages_[i]->Name == name) found = static_cast<int>(i);
    }
    for (size_t i = languages_.size(); i-- > 0 && found < 0;) {
        if (SameTextIgnoringCase(languages_[i]->Name, name)) found = static_cast<int>(i);
    }
    if (found < 0 || found == currentIndex_) return;
    currentIndex_ = found;
    ApplyLanguage();
}

void VOrvLanguage::ApplyLanguage() {
    // ChoosersChanged(false) tells the choosers without rebuilding them; with no records nothing
    // else happens.
    ClampCurrentIndex();
    ChoosersChanged(false);
    if (currentIndex_ < 0) return;
    LanguageRecord& record = *languages_[static_cast<size_t>(currentIndex_)];

    // The override sources are opened once per switch.
    if (!storeChosen_) {
        // The store wrapper is made on the first switch only; the sources and cache are rebuilt on
        // every switch.
        overrideStore_ = std::make_shared<TSettingsStoreOverrides>(SettingsStore::Process());
        storeChosen_ = true;
    }
    overrideSources_.clear();
    overrideCache_.clear();
    if (overrideStore_) {
        // Trailing backslashes are trimmed so that paths with and without them give the same
        // sources; an empty RegistryPath leaves the bare four-digit identifiers.
        std::string base = RegistryPath;
        while (!base.empty() && base.back() == '\\') base.pop_back();
        // Sources run from the record's own identifier through its primary language to 0, the
        // order ReadOverride tries them in.
        for (int32_t id : {record.LanguageId, PrimaryLangId(record.LanguageId), 0}) {
            overrideSources_.push_back(base.empty() ? Hex4(id) : base + "\\" + Hex4(id));
        }
    }

    // Edits to the language's own file take effect at the next switch.
    std::error_code ec;
    if (!record.FilePath.empty() && std::filesystem::is_regular_file(record.FilePath, ec)) {
        // Merged with overwrite, so the file's keys replace what earlier scans laid in; it is
        // prepared again only if that changed something.
        MergeFile(record, record.FilePath, true);
        if (!record.Prepared.Prepared()) record.Prepared.Prepare(record.Lines);
    }

    // Negative identifiers, such as -1 for a record without one, use locale 0.
    FillFormatSettings(record.LanguageId < 0 ? 0 : record.LanguageId);
    LocaleChanged(record.LanguageId < 0 ? 0 : record.LanguageId);

    // OnChangingLanguage fires before the forms are translated and OnChangeLanguage after.
    if (OnChangingLanguage) OnChangingLanguage(this);
    TranslateForms();
    if (OnChangeLanguage) OnChangeLanguage(this);
}

void VOrvLanguage::FillFormatSettings(int32_t lcid) const {
    TFormatSettings& fs = FormatSettings();
    // Locale texts come from the system or the language file; names fall back to their present
    // values, so a locale missing a month keeps the old name.
    auto text = [lcid](int item, std::string_view def) { return GetLocaleText(lcid, item, def); };
    auto number = [&text](int item, std::string_view def) { return IntegerOr(text(item, def), 0); };
    // The separators come from the system only.
    auto separator = [lcid](int item, char def) {
        const std::string s = SystemText(lcid, item);
        return s.empty() ? def : s.front();
    };
    for (int m = 0; m < 12; ++m) {
        const auto i = static_cast<size_t>(m);
        fs.ShortMonthNames[i] = text(LOCALE_SABBREVMONTHNAME1 + m, fs.ShortMonthNames[i]);
        fs.LongMonthNames[i] = text(LOCALE_SMONTHNAME1 + m, fs.LongMonthNames[i]);
    }
    for (int d = 0; d < 7; ++d) {  // index 0 is Sunday, the locale's seventh day
        const auto i = static_cast<size_t>(d);
        // (d + 6) % 7 maps Monday (1) to the locale's first day and Saturday (6) to its sixth.
        fs.ShortDayNames[i] = text(LOCALE_SABBREVDAYNAME1 + (d + 6) % 7, fs.ShortDayNames[i]);
        fs.LongDayNames[i] = text(LOCALE_SDAYNAME1 + (d + 6) % 7, fs.LongDayNames[i]);
    }
    fs.CurrencyString = text(LOCALE_SCURRENCY, "");
    fs.CurrencyFormat = number(LOCALE_ICURRENCY, "0");
    fs.NegCurrFormat = number(LOCALE_INEGCURR, "0");
    fs.CurrencyDecimals = number(LOCALE_ICURRDIGITS, "0");
    fs.ThousandSeparator = separator(LOCALE_STHOUSAND, ',');
    fs.DecimalSeparator = separator(LOCALE_SDECIMAL, '.');
    fs.DateSeparator = separator(LOCALE_SDATE, '/');
    fs.TimeSeparator = separator(LOCALE_STIME, ':');
    fs.ListSeparator = separator(LOCALE_SLIST, ',');
    fs.ShortDateFormat = TranslateDateFormat(text(LOCALE_SSHORTDATE, "m/d/yy"), lcid);
    fs.LongDateFormat = TranslateDateFormat(text(LOCALE_SLONGDATE, "mmmm d, yyyy"), lcid);
    fs.TimeAMString = text(LOCALE_S1159, "am");
    fs.TimePMString = text(LOCALE_S2359, "pm");
    // A nonzero ITLZERO gives "hh". A 12-hour clock (ITIME 0) adds AMPM, before the hours when
    // ITIMEMARKPOSN is nonzero; the defaults give "h:mm AMPM" and "h:mm:ss AMPM".
    const std::string hours = number(LOCALE_ITLZERO, "0") != 0 ? "hh" : "h";
    std::string prefix, suffix;
    if (number(LOCALE_ITIME, "0") == 0) {
        if (number(LOCALE_ITIMEMARKPOSN, "0") != 0) {
            prefix = "AMPM ";
        } else {
            suffix = " AMPM";
        }
    }
    fs.ShortTimeFormat = prefix + hours + ":mm" + suffix;
    fs.LongTimeFormat = prefix + hours + ":mm:ss" + suffix;
}

// ---- Code pages ----

std::u16string VOrvLanguage::AnsiToWide(std::string_view text) const {
    // Uses the code page of the current language.
    return CharsToUtf16(DecodeCodePage(CodePageOfLanguage(LanguageId()), text));
}

std::string VOrvLanguage::WideToAnsi(std::u16string_view text) const {
    return EncodeCodePage(CodePageOfLanguage(LanguageId()), Utf16ToChars(text));
}

std::u16string VOrvLanguage::AnsiToWideForLanguage(std::string_view text, int32_t languageId) {
    // -1 takes the process instance's current language, or 0 when no instance exists.
    if (languageId == -1) languageId = gProcessInstance ? gProcessInstance->LanguageId() : 0;
    return CharsToUtf16(DecodeCodePage(CodePageOfLanguage(languageId), text));
}

std::string VOrvLanguage::WideToAnsiForLanguage(std::u16string_view text, int32_t languageId) {
    if (languageId == -1) languageId = gProcessInstance ? gProcessInstance->LanguageId() : 0;
    return EncodeCodePage(CodePageOfLanguage(languageId), Utf16ToChars(text));
}

// ---------------------------------------------------------------------------

bool TSettingsStoreOverrides::ReadText(const std::string& path, const std::string& name, std::string& value) const {
    // Only the user layer is read; an integer value comes back as decimal text.
    const std::optional<SettingsValue> v = store_.Read(SettingsStore::TLayer::User, path, name);
    if (!v) return false;
    value = v->IsText() ? v->Text : std::to_string(v->Integer);
    return true;
}

std::string GetLocaleText(int32_t languageId, int item, std::string_view def) {
    // The system's text wins; then the General section of the given language's record under the
    // item's name, LOCALE_SCURRENCY for example; an empty text counts as missing, and the default
    // comes last.
    std::string text = SystemText(languageId, item);
    if (!text.empty()) return text;
    if (gProcessInstance) {
        text = gProcessInstance->Lookup("General", LocaleTypeName(item), "", -1, languageId);
        if (!text.empty()) return text;
    }
    return std::string(def);
}

std::string LocaleTypeName(int item) {
    for (const LocaleItemName& n : kLocaleItems) {
        if (n.code == item) return n.name;
    }
    // An unknown item has no name; the empty key then makes the lookup return its empty default.
    return std::string();
}

}  // namespace qv
