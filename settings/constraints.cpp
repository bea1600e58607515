/*
 * Keeps related settings consistent with each other. Each constraint guards one setting (a byte, a
 * word or a variable byte array) and, in ApplyConstraint, reads it and the settings it was built
 * with, assigns corrected values and returns whether anything changed. The byte rules force bits,
 * keep values apart or keep two values in order. The threshold rules share ConstrainAnaThreshold,
 * which keeps two level and hysteresis pairs inside a range and apart. The string rules strip
 * substrings, drop or fold characters and move strings so that none begins another. When two
 * settings conflict, IsClean decides which one gives way, and warnings go out through the top
 * setting's services only when it allows them.
 */
#include "settings/constraints.h"

#include <algorithm>
#include <array>

#include "core/format.h"
#include "core/text_source.h"

namespace qv {
namespace {

// Only ASCII letters are raised; bytes of 0x80 and above pass unchanged, so case-insensitive
// matching never pairs accented letters.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads n characters from both views, so callers pass n no greater than either size (the shorter
// length or the searched substring's size).
bool EqualPrefix(std::string_view a, std::string_view b, size_t n, bool ignoreCase) {
    for (size_t i = 0; i < n; ++i) {
        if (ignoreCase ? UpperAscii(a[i]) != UpperAscii(b[i]) : a[i] != b[i]) return false;
    }
    return true;
}

// Returns the first match position, or npos when sub is longer than text; callers skip an empty
// sub before calling.
size_t FindIgnoringCase(std::string_view text, std::string_view sub) {
    if (sub.size() > text.size()) return std::string_view::npos;
    for (size_t pos = 0; pos + sub.size() <= text.size(); ++pos) {
        if (EqualPrefix(text.substr(pos), sub, sub.size(), true)) return pos;
    }
    return std::string_view::npos;
}

// The cast to uint8_t makes the test hold whether char is signed or unsigned.
bool IsHigh(char c) { return static_cast<std::uint8_t>(c) >= 0x80; }

// The prefix rules over a set settle in a few rounds; the bounds only keep a
// pathological set from holding up the program.
constexpr int kMaxPrefixRounds = 1000;
// DifPrefAll runs at most its string count plus this many passes; each Settle call runs at most
// kMaxPrefixRounds rounds.
constexpr int kMaxPrefixPasses = 10;

}  // namespace

// High bytes index the folding table at c - 0x80, so the table is read at 0..127; ASCII is
// returned as it is.
char FoldDiacritics(char c) {
    return IsHigh(c) ? kDiacriticsFolding[static_cast<std::uint8_t>(c) - 0x80] : c;
}

// '9' and 'Z' both wrap to 'A' and 'z' wraps to 'a', so the result stays a letter; any other
// character simply moves up by one, for example 'B' gives 'C'.
char PrefixSuccessor(char c) {
    switch (c) {
        case '9': return 'A';
        case 'Z': return 'A';
        case 'z': return 'a';
        default: return static_cast<char>(static_cast<std::uint8_t>(c) + 1);
    }
}

// --- Bases ------------------------------------------------------------------

std::uint8_t VSB_Constraint::GetViewValue() const { return Guarded() ? Guarded()->GetValue() : 0; }

// A constraint with no guarded word reports 0.
std::uint16_t VSW_Constraint::GetViewValue() const { return Guarded() ? Guarded()->GetValue() : 0; }

// Raw values above Maximum are read as negative, so a range that reaches below zero fits in an
// unsigned word: with Maximum 1000, raw 65535 gives -1.
int VSW_Constraint::Level(const VSettingWord* word) const {
    const int value = word->GetValue();
    return value > Maximum ? value - 65536 : value;
}

std::string VSVBA_Constraint::GetViewValue() const { return Guarded() ? Guarded()->GetBytes() : std::string(); }

// --- Byte constraints -------------------------------------------------------

bool VSettingByteMask::ApplyConstraint() {
    // Clears the masked bits and copies those of Bits: v 0b1010, Mask 0b0011, Bits 0b0001 gives
    // 0b1001.
    const std::uint8_t v = Guarded()->GetValue();
    return Guarded()->AssignValue(static_cast<std::uint8_t>((v & ~Mask) | (Bits & Mask)));
}

VSB_ConstraintNStr2Bit::VSB_ConstraintNStr2Bit(VSettingByte* value, std::uint8_t mask, std::uint8_t bits,
                                               std::vector<VSettingVarByteArray*> strings, bool grey)
    : VSB_Constraint(value), Mask(mask), Bits(bits), Strings(std::move(strings)), Grey(grey) {}

// The bits are forced only when every string is empty or a single NUL. With Grey, the strings
// become editable when any mask bit is set and read-only otherwise, each only if it accepts the
// operation. The return value reports only the change to the byte.
bool VSB_ConstraintNStr2Bit::ApplyConstraint() {
    const bool allEmpty = std::all_of(Strings.begin(), Strings.end(), [](VSettingVarByteArray* s) {
        const std::string& b = s->GetBytes();
        return b.empty() || (b.size() == 1 && b[0] == '\0');
    });
    bool changed = false;
    if (allEmpty) {
        const std::uint8_t v = Guarded()->GetValue();
        changed = Guarded()->AssignValue(static_cast<std::uint8_t>((v & ~Mask) | (Bits & Mask)));
    }
    if (Grey) {
        const VSettingOperation op = (Guarded()->GetValue() & Mask) != 0 ? OpShowEditable : OpShowReadOnly;
        for (VSettingVarByteArray* s : Strings) {
            if (s->AcceptsOperation(op)) s->DoOperation(op);
        }
    }
    return changed;
}

VSB_ConstraintDifVals::VSB_ConstraintDifVals(VSettingByte* value, std::vector<VSettingByte*> bytes, int low,
                                             int high)
    : VSB_Constraint(value), Bytes(std::move(bytes)), Low(low), High(high) {}

// Any other clean byte equal to the guarded one moves to the next value, while edited bytes keep
// theirs. With Low 1 and High 4, v 4 gives 1 + (4 % 4) = 1. The double modulo keeps a v below Low
// non-negative, so v 0 also gives 1.
bool VSB_ConstraintDifVals::ApplyConstraint() {
    const int span = High - Low + 1;
    if (span <= 0) return false;  // an empty range leaves nothing to move to
    const int v = Guarded()->GetValue();
    // The value after v within low..high; a v outside the range wraps into it.
    const int next = Low + ((v + 1 - Low) % span + span) % span;
    bool changed = false;
    for (VSettingByte* other : Bytes) {
        if (other == Guarded() || !other->IsClean() || other->GetValue() != v) continue;
        changed = other->AssignValue(static_cast<std::uint8_t>(next)) || changed;
    }
    return changed;
}

// A clean Other that breaks the order takes the guarded value: with GreaterOrEqual, Other must not
// be below it, otherwise not above it. With Signed, byte 0xFF counts as -1.
bool VSB_ConstraintLEGE::ApplyConstraint() {
    if (!Other || !Other->IsClean()) return false;
    const std::uint8_t g = Guarded()->GetValue();
    const std::uint8_t o = Other->GetValue();
    const int gv = Signed ? static_cast<std::int8_t>(g) : g;
    const int ov = Signed ? static_cast<std::int8_t>(o) : o;
    if (GreaterOrEqual ? ov < gv : gv < ov) return Other->AssignValue(g);
    return false;
}

// --- Analogue thresholds ----------------------------------------------------

int ConstrainAnaThreshold(TAnaThreshold which, int l1, int h1, int l2, int h2, bool clean, bool partnerClean,
                          int m, int M) {
    // Hysteresis is capped at half the range. Level 1 stays at most M-1 and level 2 at least m+1.
    // For a clean value, each level is kept so that level plus or minus hysteresis stays in range,
    // and, when the partner is clean, level 1 + h1 stays below level 2 - h2. Example Level1 with m
    // 0, M 255, l1 100, h1 10, l2 105, h2 10: 95 <= 110 gives v = 95 - 10 - 1 = 84.
    const int half = (M - m) / 2;
    int v = 0;
    switch (which) {
        case TAnaThreshold::Level1:
            v = std::min(l1, M - 1);
            if (clean) {
                if (v < m + h1) {
                    v = m + h1;
                } else if (v + h1 > M - 1) {
                    v = M - 1 - h1;
                }
                if (partnerClean && l2 - h2 <= v + h1) v = std::min(M - 1, std::max(m, l2 - h2 - h1 - 1));
            }
            return v;
        case TAnaThreshold::Hyst1:
            v = std::min(h1, half);
            if (clean) {
                if (l1 - v < m) {
                    v = l1 - m;
                } else if (l1 + v > M - 1) {
                    v = M - 1 - l1;
                }
                if (partnerClean && l2 - h2 - v - m < 1) v = std::min(half, std::max(0, l2 - h2 - 1 - m));
            }
            // A level outside the range would make it negative.
            return std::max(v, 0);
        case TAnaThreshold::Level2:
            v = std::max(l2, m + 1);
            if (clean) {
                if (v - h2 < m) {
                    v = h2 + m;
                } else if (v + h2 > M) {
                    v = M - h2;
                }
                if (partnerClean && l1 + h1 >= v - h2) v = std::min(M, std::max(m + 1, l1 + h1 + h2 + 1));
            }
            return v;
        case TAnaThreshold::Hyst2:
            v = std::min(h2, half);
            if (clean) {
                if (l2 - v < m + 1) {
                    v = l2 - m - 1;
                } else if (l2 + v > M) {
                    v = M - l2;
                }
                if (partnerClean && l1 + h1 + v > M - 1) v = std::min(half, std::max(m, M - 1 - l1 - h1));
            }
            return std::max(v, 0);
    }
    return v;
}

namespace {

// The four values in the order level 1, hysteresis 1, level 2, hysteresis 2
// from the guarded one and the other three, and the partner's index.
template <typename T>
std::array<T*, 4> InOrder(TAnaThreshold which, T* own, T* const (&others)[3]) {
    // Places own at its own index and fills the other slots from others in order; for Level2
    // (index 2) the result is {a, b, own, c}.
    const int index = static_cast<int>(which);
    std::array<T*, 4> all{};
    for (int i = 0, k = 0; i < 4; ++i) all[static_cast<size_t>(i)] = i == index ? own : others[k++];
    return all;
}

// XOR 1 pairs indices 0 with 1 and 2 with 3, so each level goes with its own hysteresis.
size_t PartnerOf(TAnaThreshold which) { return static_cast<size_t>(static_cast<int>(which) ^ 1); }

}  // namespace

VSB_ConstraintAnaInput::VSB_ConstraintAnaInput(TAnaThreshold which, VSettingByte* value, VSettingByte* a,
                                               VSettingByte* b, VSettingByte* c)
    : VSB_Constraint(value), Which(which), Others{a, b, c} {}

bool VSB_ConstraintAnaInput::ApplyConstraint() {
    VSettingByte* own = Guarded();
    const auto all = InOrder(Which, own, Others);
    // If any of the four settings is missing, the value is left unchanged.
    if (std::find(all.begin(), all.end(), nullptr) != all.end()) return false;
    const int v = ConstrainAnaThreshold(Which, all[0]->GetValue(), all[1]->GetValue(), all[2]->GetValue(),
                                        all[3]->GetValue(), own->IsClean(), all[PartnerOf(Which)]->IsClean(), 0, 255);
    return own->AssignValue(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
}

VSW_ConstraintAnaInput::VSW_ConstraintAnaInput(TAnaThreshold which, VSettingWord* value, VSettingWord* a,
                                               VSettingWord* b, VSettingWord* c, int minimum, int maximum)
    : VSW_Constraint(value, minimum, maximum), Which(which), Others{a, b, c} {}

bool VSW_ConstraintAnaInput::ApplyConstraint() {
    VSettingWord* own = Guarded();
    const auto all = InOrder(Which, own, Others);
    if (std::find(all.begin(), all.end(), nullptr) != all.end()) return false;
    // Levels go through Level, so stored negatives compare correctly; the result is masked to 16
    // bits, which stores -1 as 65535.
    const int v = ConstrainAnaThreshold(Which, Level(all[0]), all[1]->GetValue(), Level(all[2]), all[3]->GetValue(),
                                        own->IsClean(), all[PartnerOf(Which)]->IsClean(), Minimum, Maximum);
    return own->SetValue(static_cast<std::uint16_t>(v & 0xFFFF));
}

// --- String constraints -----------------------------------------------------

bool VSVBA_ConstraintSubstrIC::ApplyConstraint() {
    // Passes repeat because a removal can join two pieces into a new match: "aBbCc" without "bc"
    // gives "aBc" and then "a". Bytes are assigned only when something was removed.
    std::string text = Guarded()->GetBytes();
    bool removedAny = false;
    // Every removal shortens the text, so the passes end.
    for (bool removed = true; removed;) {
        removed = false;
        for (const std::string& sub : Substrings) {
            if (sub.empty()) continue;
            const size_t pos = FindIgnoringCase(text, sub);
            if (pos == std::string::npos) continue;
            text.erase(pos, sub.size());
            removed = true;
        }
        removedAny = removedAny || removed;
    }
    return removedAny && Guarded()->AssignBytes(text);
}

bool VSVBA_ConstraintSubChar::ApplyConstraint() {
    std::string text = Guarded()->GetBytes();
    // The loop walks backwards so that an erase never shifts characters it has not yet visited; a
    // character that folds to Deleted is erased as well.
    for (size_t i = text.size(); i-- > 0;) {
        text[i] = FoldDiacritics(text[i]);
        if (text[i] == Deleted) text.erase(i, 1);
    }
    return Guarded()->AssignBytes(text);
}

bool VSVBA_ConstraintSubChars::ApplyConstraint() {
    std::string text = Guarded()->GetBytes();
    for (size_t i = text.size(); i-- > 0;) {
        // A non-empty Allowed acts as a whitelist; otherwise Forbidden lists the characters to
        // drop.
        const bool drop = Allowed.empty() ? Forbidden.find(text[i]) != std::string::npos
                                          : Allowed.find(text[i]) == std::string::npos;
        if (drop) text.erase(i, 1);
    }
    bool folded = false;
    if (Fold) {
        for (char& c : text) {
            const char plain = FoldDiacritics(c);
            folded = folded || plain != c;
            c = plain;
        }
    }
    // FoldedTyped records that an edit was folded; it is cleared when the setting is clean and
    // after the warning is shown once, at a requested commit with warnings allowed. The warning
    // quotes the stored text.
    if (Guarded()->IsClean()) {
        FoldedTyped = false;
    } else if (folded) {
        FoldedTyped = true;
    }
    const VSettingTop* top = GetTop();
    if (FoldedTyped && top && top->WarningsAllowed() && top->CommitRequested()) {
        FoldedTyped = false;
        const TSettingServices& services = top->Services();
        services.Messages.ShowWarning(FormatMsg(
            services.Texts.Text("Texts", "TextStoredFolded",
                                BuiltInText(U"Zařízení tento text posílá v SMS zprávách a ukládá ho bez diakritiky, "
                                            U"jako %1.")),
            {text}));
    }
    return Guarded()->AssignBytes(text);
}

bool VSVBA_ConstraintDifPref::ApplyConstraint() {
    if (!Other) return false;
    std::string s = Guarded()->GetBytes();
    std::string o = Other->GetBytes();
    const size_t n = std::min(s.size(), o.size());
    // Only the clean side changes: its last shared character becomes the successor of the other's.
    // Guarded clean "AB" and other "ABC" give n 2 and guarded "AC". An empty string on either side
    // changes nothing.
    if (n == 0 || !EqualPrefix(s, o, n, false)) return false;
    if (Guarded()->IsClean()) {
        s[n - 1] = PrefixSuccessor(o[n - 1]);
        return Guarded()->AssignBytes(s);
    }
    o[n - 1] = PrefixSuccessor(s[n - 1]);
    return Other->AssignBytes(o);
}

bool VSVBA_ConstraintDifPrefX::ApplyConstraint() {
    const std::string s = Guarded()->GetBytes();
    bool changed = false;
    // Every clean string that shares a prefix with the guarded one over the shorter length gets
    // the successor of the guarded character at that last shared position.
    for (VSettingVarByteArray* other : Strings) {
        if (other == Guarded() || !other->IsClean()) continue;
        std::string o = other->GetBytes();
        const size_t n = std::min(s.size(), o.size());
        if (n == 0 || !EqualPrefix(s, o, n, false)) continue;
        o[n - 1] = PrefixSuccessor(s[n - 1]);
        changed = other->AssignBytes(o) || changed;
    }
    return changed;
}

VSVBA_ConstraintDifPrefAll::VSVBA_ConstraintDifPrefAll(VSetting* owner, std::vector<VSettingVarByteArray*> strings,
                                                       bool ignoreCase)
    : VSetting(owner), Strings(std::move(strings)), IgnoreCase(ignoreCase) {}

bool VSVBA_ConstraintDifPrefAll::ApplyConstraint() {
    const size_t count = Strings.size();
    Settled.assign(count, false);
    Edited.assign(count, false);
    int counted = 0;
    bool changed = false;
    // Each string first loses bytes below 0x20, and bytes above 0x80 are folded (0x80 itself
    // stays). Nothing more is done when no string was edited or changed by this cleaning.
    for (size_t i = 0; i < count; ++i) {
        Edited[i] = !Strings[i]->IsClean();
        if (Edited[i]) ++counted;
        std::string cleaned;
        for (const char c : Strings[i]->GetBytes()) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b < 0x20) continue;
            cleaned += b > 0x80 ? FoldDiacritics(c) : c;
        }
        if (Strings[i]->AssignBytes(cleaned)) {
            ++counted;
            changed = true;
        }
    }
    if (counted == 0) return false;

    const int passes = static_cast<int>(count) + kMaxPrefixPasses;
    for (int pass = 0; pass < passes; ++pass) {
        // Strings edited in the previous pass become settled and are never moved again; the rest,
        // from last to first, are moved until a pass changes nothing.
        for (size_t i = 0; i < count; ++i) {
            Settled[i] = Settled[i] || Edited[i];
            Edited[i] = false;
        }
        bool passChanged = false;
        for (size_t l = count; l-- > 0;) {
            if (!Settled[l] && !Strings[l]->GetBytes().empty()) passChanged = Settle(l) || passChanged;
        }
        if (!passChanged) break;
        changed = true;
    }
    return changed;
}

// Moves string l away from every string it begins or that begins it.
bool VSVBA_ConstraintDifPrefAll::Settle(size_t l) {
    // Each round compares s with every non-edited, non-empty string over the shorter length. A
    // match raises s[n-1] by one, or, when the other has '9', 'Z' or 'z' there, resets it to
    // start's character. Once s comes back to start, a '0' is inserted before position n-1 and
    // that becomes the new start. Example: s "A" against "A" becomes "B", and the next round finds
    // no match.
    std::string s = Strings[l]->GetBytes();
    std::string start = s;
    bool frontInsertion = false;
    bool matched = true;
    for (int round = 0; matched && !frontInsertion && round < kMaxPrefixRounds; ++round) {
        matched = false;
        for (size_t m = 0; m < Strings.size(); ++m) {
            const std::string& other = Strings[m]->GetBytes();
            if (m == l || Edited[m] || other.empty()) continue;
            const size_t n = std::min(other.size(), s.size());
            if (!EqualPrefix(other, s, n, IgnoreCase)) continue;
            matched = true;
            const char c = IgnoreCase ? UpperAscii(other[n - 1]) : other[n - 1];
            if (c == '9' || c == 'Z' || c == 'z') {
                s[n - 1] = start[n - 1];
            } else {
                s[n - 1] = static_cast<char>(static_cast<std::uint8_t>(s[n - 1]) + 1);
            }
            if (s == start) {
                if (n == 1) {
                    s.insert(s.begin(), '0');
                    frontInsertion = true;
                } else {
                    s.insert(n - 1, 1, '0');
                }
                start = s;
            }
        }
    }
    const bool changed = Strings[l]->AssignBytes(s);
    // A string changed without a front insertion is marked edited, so later strings avoid it and
    // it is settled in the next pass.
    if (changed && !frontInsertion) Edited[l] = true;
    return changed;
}

bool VSVBA_ConstraintDifValsWarn::ApplyConstraint() {
    const VSettingTop* top = GetTop();
    // Only warns and never changes a value: one warning for each edited other string equal to the
    // guarded one.
    if (!top || !top->WarningsAllowed()) return false;
    const std::string& s = Guarded()->GetBytes();
    for (VSettingVarByteArray* other : Strings) {
        if (other == Guarded() || other->IsClean() || other->GetBytes() != s) continue;
        const TSettingServices& services = top->Services();
        services.Messages.ShowWarning(services.Texts.Text(Section, Key, BuiltInText(U"Stejné hodnoty nedávají smysl")));
    }
    return false;
}

}  // namespace qv
