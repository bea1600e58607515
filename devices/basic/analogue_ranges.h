// Analogue range files: small INI files that give each analogue input of a
// device module the unit, decimals and shown range its levels are shown in.
// Section "Analog Inputs", one key an input (its 0-based index as decimal
// text), the value a unit token (plain, or quoted with its leading blank
// inside the quotes), then the decimals, the shown value of the lowest and
// of the highest raw value (integers in units of the last decimal) and, in
// the word form, the lowest and highest raw value:
//
//   [Analog Inputs]
//   3=" mA", 1, 0, 200
//
// A module whose file or key is missing, or whose line cannot be a range,
// uses its built-in default of that index. Values are Windows-1250 bytes,
// used as they stand.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Where a range file is looked for.
enum class TRangeFolder {
    Program,  // the program's folders, in order
    Current,  // the current directory
};

// Byte levels (four fields), or word levels with their raw range (six).
enum class TRangeForm { Byte, Word };

struct TAnalogueRange {
    std::string Unit;
    int Decimals = 0;
    // The shown values of the raw range's ends, in units of the last decimal.
    int Low = 0;
    int High = 100;
    // The word form's raw range.
    int RawMin = -32768;
    int RawMax = 32767;
};

// One range file: the module and firmware it serves, its name, folder,
// form and built-in default value texts (Windows-1250), one an input index.
struct TRangeFileSpec {
    const char* Module;
    const char* Name;
    TRangeFolder Folder;
    TRangeForm Form;
    std::span<const char* const> Defaults;
};

// The range files of the analogue modules.
extern const TRangeFileSpec kRanges19D382v1;     // firmware 1.x
extern const TRangeFileSpec kRanges19D382v2;     // firmware 2.x, word levels
extern const TRangeFileSpec kRanges19D382v3;     // firmware 3.x
extern const TRangeFileSpec kRangesA2D380v1;     // the version-1 map
extern const TRangeFileSpec kRangesA3D380v1;     // the version-1 map
extern const TRangeFileSpec kRanges23D382;       // firmware 1.x and 3.x
extern const TRangeFileSpec kRanges23D382w;      // firmware 2.x, word levels
extern const TRangeFileSpec kRanges30D382;       // byte-form lines on word inputs
std::span<const TRangeFileSpec* const> RangeFiles();

// The built-in default tables, one value text an input index.
std::span<const char* const> RangeTableA();
std::span<const char* const> RangeTableK();
std::span<const char* const> RangeTableW();
std::span<const char* const> RangeTableT();

// The folders range files are looked for in, given by the composition root.
struct TRangeFolders {
    // "The program's folder": the executable's folder, then the program's
    // data folder; the first that holds a readable file wins.
    std::vector<std::filesystem::path> Program;
    // "The current directory"; empty: the process's working directory when
    // the file is read.
    std::filesystem::path Current;
};

// The longest value a key gives; a longer one is cut.
inline constexpr std::size_t kMaxRangeValue = 249;

// The value of `key` in `section` of an INI text: section and key names
// compared without regard to case, blanks around names and values trimmed,
// lines whose first non-blank is ";" ignored, LF or CR LF line ends, the
// value cut at kMaxRangeValue bytes; the first such key wins. Double quotes
// stay part of the value. None when the section or key is absent.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);

// A value parsed in the file's form into `range`. False for a line that
// cannot be a range (decimals outside 0..6, a number beyond 32 bits, hi not
// above lo, in the word form max not above min, or a span that overflows);
// `range` is then unspecified. A field that is not an integer, or missing,
// takes its own default.
bool ParseRangeValue(std::string_view value, TRangeForm form, TAnalogueRange& range);

// A range file as read once: its inputs' ranges by index.
class TAnalogueRangeFile {
public:
    // Reads the file from its folder; a missing or unreadable one gives the
    // defaults.
    TAnalogueRangeFile(const TRangeFileSpec& spec, const TRangeFolders& folders);
    // From a file's text (tests, benchmarks); none: the file is missing.
    TAnalogueRangeFile(const TRangeFileSpec& spec, std::optional<std::string> text);

    // The range of input `index`: its key's, else the built-in default
    // (0..100 without a unit past the defaults).
    TAnalogueRange Range(int index) const;
    // Where the file was read from; empty when it was missing.
    const std::filesystem::path& Path() const { return path_; }

    // The file's full name in its folder (the first readable one for the
    // program's folders); empty when there is none.
    static std::filesystem::path Locate(const TRangeFileSpec& spec, const TRangeFolders& folders);

private:
    const TRangeFileSpec& spec_;
    std::optional<std::string> text_;
    std::filesystem::path path_;
};

}  // namespace qv
