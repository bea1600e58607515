/*
 * Splits language text into lines, strips a UTF-8 byte-order mark, joins lines continued with a
 * final '+', and indexes the lines by section for key lookup; ReadIniValueRaw instead scans a file
 * as a byte stream for one value. TPreparedLines::Prepare reorders the lines it is given and
 * stores indices into that reordered vector. Find must therefore get the same lines, unchanged,
 * and it returns an empty result until Prepare has run. Each section is indexed as a header
 * followed by pattern keys, then plain keys sorted by key, then other lines.
 */
#include "core/language_file.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include "core/tokenizer.h"

namespace qv {
namespace {

// The text without the characters 0-32 at both ends, as a view.
std::string_view Trimmed(std::string_view text) {
    // The unsigned cast keeps bytes above 127, such as UTF-8 sequences, from counting as control
    // characters.
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
    return text;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A line without '=' is all key part, so a key length equal to the line length means the line has
// no '='.
std::string_view KeyPart(std::string_view line) { return line.substr(0, line.find('=')); }

// Kinds of prepared lines, in their order within a section.
enum LineKind : uint32_t { kHeader = 0, kPatternKey = 1, kPlainKey = 2, kOther = 3 };

// The first of '"', '*', '=', '?' decides the kind: "Caption=Hi" is a plain key, "Btn*=OK" a
// pattern key, and a line where none of them occurs or a quote comes first is other. A pattern key
// may have no '=' at all.
LineKind KindOf(std::string_view line) {
    std::string_view name;
    if (SectionHeaderName(line, name)) return kHeader;
    const std::string_view t = Trimmed(line);
    if (t.size() <= 1) return kOther;
    const size_t pos = t.find_first_of("\"*=?");
    if (pos == std::string_view::npos || t[pos] == '"') return kOther;
    return t[pos] == '=' ? kPlainKey : kPatternKey;
}

}  // namespace

// CR, LF and a CR LF pair each end one line, so "a\r\n\nb" gives "a", "" and "b". A final newline
// adds no empty last line.
TLanguageLines SplitLanguageText(std::string_view bytes) {
    TLanguageLines lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

bool RemoveByteOrderMark(TLanguageLines& lines) {
    if (lines.empty() || lines[0].compare(0, 3, "\xEF\xBB\xBF") != 0) return false;
    lines[0].erase(0, 3);
    return true;
}

void JoinContinuationLines(TLanguageLines& lines) {
    // Built from the last line up, so that the next line is always already
    // joined. The line being joined is kept reversed: putting a line in front
    // of it then costs only that line, so a long chain stays linear.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    TLanguageLines reversed;
    reversed.reserve(lines.size());
    std::string next;   // the next line, reversed
    size_t nextEnd = 0;  // characters cut from the end of the next line
    bool hasNext = false;
    const auto finishNext = [&] {
        // next[0, nextEnd) is the trimmed tail of the line's end, so the reverse range restores
        // the line in order without it.
        if (hasNext) reversed.emplace_back(next.rbegin(), next.rend() - static_cast<ptrdiff_t>(nextEnd));
    };
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string_view line = Trimmed(lines[i]);
        if (line.size() > 1 && line.back() == '+' && hasNext) {
            // The next line trimmed is next[lo, hi) reversed; next[hi - 1] is its first character.
            size_t hi = next.size();
            while (hi > nextEnd && isControl(next[hi - 1])) --hi;
            size_t lo = nextEnd;
            while (lo < hi && isControl(next[lo])) ++lo;
            const char before = line[line.size() - 2];
            const char first = lo < hi ? next[hi - 1] : '\0';
            size_t keep = 0;  // characters of this line that go in front
            bool join = false;
            // Two quoted pieces merge: `"abc"+` followed by `"def"` keeps `"abc` and drops the
            // opening quote of the next line, giving `"abcdef"`.
            if (lo < hi && before == '"' && first == '"') {
                // The closing and the opening quote go; an empty result joins nothing.
                join = line.size() - 2 + (hi - lo - 1) > 0;
                keep = line.size() - 2;
                --hi;
            } else if (lo < hi && ((before == '"' && first == '#') ||
                                   (IsHexDigit(before) && (first == '"' || first == '#')))) {
                // A quote or hex digit before '+' and a quote or '#' after it join by only
                // dropping the '+': `#41+` and `#42` give `#41#42`.
                join = true;
                keep = line.size() - 1;
            }
            if (join) {
                // Cutting at hi removes the next line's leading controls, and also its opening
                // quote in the quote case. Setting nextEnd to lo removes its trailing controls.
                next.resize(hi);
                nextEnd = lo;
                const std::string_view front = line.substr(0, keep);
                next.append(front.rbegin(), front.rend());
                continue;
            }
        }
        finishNext();
        // A line that is not joined into the next one is kept as it stands, untrimmed.
        next.assign(lines[i].rbegin(), lines[i].rend());
        nextEnd = 0;
        hasNext = true;
    }
    finishNext();
    // The lines were collected from the last one up, so reading them backwards restores file
    // order.
    lines.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
}

bool SectionHeaderName(std::string_view line, std::string_view& name) {
    const std::string_view t = Trimmed(line);
    // "[]" is a header with an empty name, which Find uses as its last fallback.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = t.substr(1, t.size() - 2);
    return true;
}

// Bytes are compared exactly, case-sensitive and untrimmed, and only at the start of the file or
// right after CR LF. "[section]" must come first and "key=" after it. A bare LF does not start a
// new line for matching. An empty string is returned if the file cannot be opened, nothing
// matches, or kMaxLanguageFileSize bytes have been read.
std::string ReadIniValueRaw(const std::string& path, std::string_view section, std::string_view key) {
    constexpr size_t kMaxValue = 200;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();

    std::string pattern(1, '[');
    pattern.append(section).append(1, ']');
    bool inSection = false;
    bool matching = true;  // the current line still matches the pattern
    bool atStart = true;   // a byte-order mark may come first
    bool prevCR = false;
    size_t matched = 0;
    size_t total = 0;
    char buf[4096];
    while (file && total < kMaxLanguageFileSize) {
        file.read(buf, sizeof buf);
        const std::streamsize got = file.gcount();
        if (got <= 0) break;
        std::string_view chunk(buf, static_cast<size_t>(got));
        total += chunk.size();
        if (atStart) {
            atStart = false;
            // The mark is only looked for in the first chunk read.
            if (chunk.substr(0, 3) == "\xEF\xBB\xBF") chunk.remove_prefix(3);
        }
        for (size_t i = 0; i < chunk.size(); ++i) {
            const char b = chunk[i];
            if (matching) {
                // matched persists between chunks, so a header or key split across two reads still
                // matches.
                if (b == pattern[matched]) {
                    if (++matched < pattern.size()) continue;
                    if (!inSection) {
                        // The rest of the header line is skipped; keys follow.
                        inSection = true;
                        pattern = std::string(key) + "=";
                        matching = false;
                        prevCR = false;
                        continue;
                    }
                    // The value runs to the CR of its line.
                    std::string value;
                    for (;;) {
                        // Reading stops at kMaxValue + 1 characters, which marks the value as too
                        // long.
                        for (++i; i < chunk.size() && chunk[i] != '\r' && value.size() <= kMaxValue; ++i) {
                            value += chunk[i];
                        }
                        if (i < chunk.size() || value.size() > kMaxValue || !file) break;
                        file.read(buf, sizeof buf);
                        if (file.gcount() <= 0) break;
                        chunk = std::string_view(buf, static_cast<size_t>(file.gcount()));
                        // Wraps to 0 with the ++i of the loop, to scan the new chunk from its
                        // start.
                        i = static_cast<size_t>(-1);
                    }
                    const bool ended = value.size() <= kMaxValue;
                    if (!value.empty() && value.front() == '"') {
                        value.erase(0, 1);
                        // The closing quote is only removed from a value that was read to its CR.
                        // A truncated value keeps its text and is cut to kMaxValue below.
                        if (ended && !value.empty() && value.back() == '"') value.pop_back();
                    }
                    if (value.size() > kMaxValue) value.resize(kMaxValue);
                    return value;
                }
                matching = false;
            }
            if (b == '\n' && prevCR) {
                matching = true;
                matched = 0;
            }
            prevCR = b == '\r';
        }
    }
    return std::string();
}

bool MatchKeyPattern(std::string_view pattern, std::string_view key, std::string_view& rest) {
    // A final "*" takes the rest of the key; the part before it must match a
    // prefix of the key, and a pattern without one the whole key.
    const bool finalStar = !pattern.empty() && pattern.back() == '*';
    if (finalStar) pattern.remove_suffix(1);
    std::size_t pos = 0, patternPos = 0;
    // A result of 0 means the pattern matched and left pos after the part of the key it took.
    if (ComparePattern(pos, key, pattern, patternPos, {}) != 0) return false;
    if (!finalStar && pos != key.size()) return false;
    rest = finalStar ? key.substr(pos) : std::string_view();
    return true;
}

void TPreparedLines::Clear() {
    prepared_ = false;
    sections_.clear();
    byName_.clear();
    keyLength_.clear();
}

void TPreparedLines::Prepare(TLanguageLines& lines) {
    Clear();
    const size_t n = lines.size();
    std::vector<uint64_t> tag(n);
    std::vector<LineKind> kind(n);
    uint64_t next = n;  // index of the next header below
    for (size_t i = n; i-- > 0;) {
        kind[i] = KindOf(lines[i]);
        if (kind[i] == kHeader) {
            tag[i] = 4 * next;
            next = i;
        } else {
            tag[i] = 4 * next + kind[i];
        }
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // The sort is stable, so lines with equal keys keep their file order. Binary search then finds
    // the first of them.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (tag[a] != tag[b]) return tag[a] < tag[b];
        return KeyPart(lines[a]) < KeyPart(lines[b]);
    });
    TLanguageLines sorted;
    sorted.reserve(n);
    std::vector<LineKind> sortedKind;
    sortedKind.reserve(n);
    for (uint32_t i : order) {
        sorted.push_back(std::move(lines[i]));
        sortedKind.push_back(kind[i]);
    }
    lines = std::move(sorted);

    // Key lengths are taken after sorting, so they index the reordered lines.
    keyLength_.resize(n);
    for (size_t i = 0; i < n; ++i) keyLength_[i] = static_cast<uint32_t>(KeyPart(lines[i]).size());
    for (uint32_t i = 0; i < n;) {
        if (sortedKind[i] != kHeader) {
            ++i;
            continue;
        }
        std::string_view name;
        SectionHeaderName(lines[i], name);
        TSection s{};
        uint32_t j = i + 1;
        s.PatternBegin = j;
        while (j < n && sortedKind[j] == kPatternKey) ++j;
        s.PlainBegin = j;
        while (j < n && sortedKind[j] == kPlainKey) ++j;
        s.PlainEnd = j;
        while (j < n && sortedKind[j] != kHeader) ++j;
        // One name can have several sections, which are kept in file order.
        byName_[std::string(name)].push_back(static_cast<uint32_t>(sections_.size()));
        sections_.push_back(s);
        i = j;
    }
    prepared_ = true;
}

bool TPreparedLines::FindInSection(const TLanguageLines& lines, const TSection& s, std::string_view key,
                                   TFound& found) const {
    for (uint32_t i = s.PatternBegin; i < s.PlainBegin; ++i) {
        // A pattern line without '=' has no value and is skipped.
        if (keyLength_[i] == lines[i].size()) continue;  // no "=": no key
        std::string_view rest;
        // The first pattern that matches, in key order, is kept. An exact plain key found below
        // replaces it.
        if (MatchKeyPattern(KeyOf(lines, i), key, rest)) {
            found = {true, std::string_view(lines[i]).substr(keyLength_[i] + 1), rest};
            break;
        }
    }
    // Plain keys are sorted by key part, so the lower bound is the first line whose key is not
    // less than key.
    uint32_t lo = s.PlainBegin, hi = s.PlainEnd;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (KeyOf(lines, mid) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < s.PlainEnd && KeyOf(lines, lo) == key) {
        found = {true, std::string_view(lines[lo]).substr(keyLength_[lo] + 1), std::string_view()};
    }
    return found.Found;
}

TPreparedLines::TFound TPreparedLines::Find(const TLanguageLines& lines, std::string_view section,
                                            std::string_view key) const {
    TFound found;
    if (!prepared_) return found;
    auto tryName = [&](std::string_view name) {
        const auto it = byName_.find(name);
        if (it == byName_.end()) return false;
        for (uint32_t si : it->second) {
            if (FindInSection(lines, sections_[si], key, found)) return true;
        }
        return false;
    };
    // The longest name wins: the section itself, then its prefixes, then "[]".
    if (tryName(section)) return found;
    // "Main.Btn_OK" tries "Main.Btn_OK", "Main.Btn", "Main" and then "". Position 0 is never a
    // cut, so a leading separator adds no empty prefix.
    for (size_t p = section.size(); p-- > 1;) {
        if ((section[p] == '.' || section[p] == '_') && tryName(section.substr(0, p))) return found;
    }
    // An empty section has already been tried as itself.
    if (!section.empty()) tryName(std::string_view());
    return found;
}

}  // namespace qv
