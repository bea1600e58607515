// The text format shared by language files (*.lng) and the built-in language
// texts: INI-like sections, keys before the first "=", quoted values,
// continuation lines, and the prepared form in which lookups find a key by
// jumping between sections and bisecting the keys of a section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

using TLanguageLines = std::vector<std::string>;

// Largest language file that is read, and longest line it may hold; a file
// beyond either is damaged and skipped.
inline constexpr size_t kMaxLanguageFileSize = 8 * 1024 * 1024;
inline constexpr size_t kMaxLanguageLineLength = 64 * 1024;

// Lines of a text; a line ends at CR LF, a lone CR or a lone LF.
TLanguageLines SplitLanguageText(std::string_view bytes);

// Removes the UTF-8 byte-order mark from the start of the first line;
// true when there was one.
bool RemoveByteOrderMark(TLanguageLines& lines);

// Joins lines that end in "+" with the following one (from the last line
// towards the first): "a"+ with "b" gives "ab", "a"+ with #13"b" and #13+
// with "b" keep both pieces.
void JoinContinuationLines(TLanguageLines& lines);

// The section name of a header line ("[Texts]" gives "Texts"), or false when
// the line is no header.
bool SectionHeaderName(std::string_view line, std::string_view& name);

// The value of a key as stored in a file, read without loading the file: the
// first line "[section]" (CR LF line ends) opens the section, and the first
// later line that begins with key "=" gives the rest of its line, without an
// enclosing pair of double quotes and without decoding. At most 200
// characters are taken. Empty when the file, section or key is missing.
std::string ReadIniValueRaw(const std::string& path, std::string_view section, std::string_view key);

// Whether a key pattern ("?" one character, "*" the shortest run after which
// the rest of the pattern matches) matches the whole key; a final "*" takes
// the rest of the key, which `rest` receives.
bool MatchKeyPattern(std::string_view pattern, std::string_view key, std::string_view& rest);

// The index of prepared lines. Preparing sorts the lines of each section
// into one block: the header, its pattern keys, its plain keys in byte
// order, its other lines; the lines before the first header stay in front.
class TPreparedLines {
public:
    struct TFound {
        bool Found = false;
        std::string_view Value;      // the stored text after the key's "="
        std::string_view Remainder;  // what a pattern's final "*" matched
    };

    void Prepare(TLanguageLines& lines);
    void Clear();
    bool Prepared() const { return prepared_; }

    // The key in the best section for `section`: the section of that name,
    // else of the longest name that is a prefix of it followed by "." or "_",
    // else "[]". Within a section an exact key wins over a pattern key.
    TFound Find(const TLanguageLines& lines, std::string_view section, std::string_view key) const;

private:
    struct TSection {
        uint32_t PatternBegin;  // first line after the header
        uint32_t PlainBegin;
        uint32_t PlainEnd;
    };
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    bool FindInSection(const TLanguageLines& lines, const TSection& s, std::string_view key,
                       TFound& found) const;
    std::string_view KeyOf(const TLanguageLines& lines, uint32_t line) const {
        return std::string_view(lines[line]).substr(0, keyLength_[line]);
    }

    bool prepared_ = false;
    std::vector<TSection> sections_;
    std::unordered_map<std::string, std::vector<uint32_t>, THash, std::equal_to<>> byName_;
    std::vector<uint32_t> keyLength_;  // length of each line's key
};

}  // namespace qv
