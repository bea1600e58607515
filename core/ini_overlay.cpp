/*
 * Walks the source line by line: a header selects or creates the target section, whose non-blank
 * line range FindSection records in a Body, and each key line is looked up in that range and
 * inserted or replaced. The range widens after each insertion so later keys of the same section
 * still land inside it.
 */
#include "core/ini_overlay.h"

#include <cstddef>
#include <string_view>

#include "core/hex_text.h"
#include "core/tokenizer.h"

namespace qv {
namespace {

bool IsBlank(std::string_view line) { return TrimControls(line).empty(); }

// True for a section header; `name` receives what lies between the brackets.
bool SectionName(std::string_view line, std::string& name) {
    const std::string t = TrimControls(line);
    // Brackets are tested after trimming, so "  [General]  " names General; blanks inside the
    // brackets stay in the name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = t.substr(1, t.size() - 2);
    return true;
}

// Without "=" find gives npos, so the whole line is its key; keys are not trimmed, so "A =1" and
// "A=1" differ.
std::string_view KeyOf(std::string_view line) { return line.substr(0, line.find('=')); }

// The lines of one target section: [begin, end), trailing blank lines left out.
struct Body {
    std::size_t begin = 0;
    std::size_t end = 0;
};

bool FindSection(const std::vector<std::string>& target, const std::string& name, Body& body) {
    std::string found;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (!SectionName(target[i], found) || found != name) continue;
        // Only the first header with the name counts; end stops after the last non-blank line
        // before the next header, so added keys go ahead of trailing blank lines.
        body.begin = body.end = i + 1;
        for (std::size_t j = i + 1; j < target.size() && !SectionName(target[j], found); ++j) {
            if (!IsBlank(target[j])) body.end = j + 1;
        }
        return true;
    }
    return false;
}

}  // namespace

bool IniOverlay(std::vector<std::string>& target, const std::vector<std::string>& source,
                bool overwrite, const std::vector<std::string>& excluded) {
    bool changed = false;
    bool inSection = false;
    Body body;
    std::string name;
    for (const std::string& line : source) {
        if (SectionName(line, name)) {
            inSection = true;
            for (const std::string& pattern : excluded) {
                if (MatchWildcard(pattern, name)) inSection = false;
            }
            if (!inSection || FindSection(target, name, body)) continue;
            // A new section gets a blank separator line first unless the target already ends with
            // one; an empty target gets a leading blank line too.
            if (target.empty() || !IsBlank(target.back())) target.emplace_back();
            target.push_back("[" + name + "]");
            body.begin = body.end = target.size();
            changed = true;
            continue;
        }
        if (!inSection || IsBlank(line)) continue;

        const std::string_view key = KeyOf(line);
        // Only the first line with the key is compared or replaced.
        std::size_t at = body.begin;
        while (at < body.end && KeyOf(target[at]) != key) ++at;
        if (at == body.end) {
            // With overwrite a new key goes to the top of the section, otherwise after its last
            // line; ++body.end keeps the range covering it.
            const std::size_t pos = overwrite ? body.begin : body.end;
            target.insert(target.begin() + static_cast<std::ptrdiff_t>(pos), line);
            ++body.end;
            changed = true;
        } else if (overwrite && target[at] != line) {
            target[at] = line;
            changed = true;
        }
    }
    return changed;
}

}  // namespace qv
