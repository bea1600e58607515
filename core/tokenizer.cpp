/*
 * Reads texts piece by piece: characters and character sets, tokens in plain, quoted, #code and
 * parenthesised forms, name=value items, decimal and hexadecimal numbers, dates with times,
 * prefixes and suffixes, and wildcard patterns. Most readers come in two forms: one reads at an
 * index and moves that index, and a Cut form runs it at index 0 and erases what was read from the
 * front of the string. The unnamed-namespace helpers (ReadInteger, ReadNumber, ReadQuoted,
 * BetweenAt, PatternComparer) hold the rules. The public functions differ in their defaults, their
 * case handling and whether they advance.
 */
#include "core/ascii.h"
#include "core/tokenizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "core/hex_text.h"
#include "core/value_text.h"

namespace qv {
namespace {

// ------------------------------------------------------------------ helpers

std::string_view ZView(const char* s) { return s ? std::string_view(s) : std::string_view(); }


// Only a to z change; the bytes of Windows-1250 letters stay as they are.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// Only the text side is raised to upper case, so upperPattern must already be upper case: "abc"
// matches "ABC" but not "abc".
bool SameText(std::string_view text, std::string_view upperPattern) {
    if (text.size() != upperPattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (UpperAscii(text[i]) != upperPattern[i]) return false;
    return true;
}

// Reading stops after the digit that pushes a number past this bound.
constexpr int kNumberBound = 1000000;

// When ok is false, value and end stay 0, and callers keep their position.
struct NumberRead {
    bool ok = false;
    int value = 0;
    std::size_t end = 0;  // index after the last character read
};

// An optional '-' and decimal digits at Text[pos].
NumberRead ReadInteger(std::string_view text, std::size_t pos) {
    std::size_t q = pos;
    const bool negative = q < text.size() && text[q] == '-';
    if (negative) ++q;
    int value = 0;
    bool digits = false;
    while (q < text.size() && IsDigit(text[q])) {
        value = value * 10 + (text[q] - '0');
        ++q;
        digits = true;
        // The bound is checked after each digit. "12345678" stops at 1234567 and leaves the 8
        // unread, so the int cannot overflow.
        if (value > kNumberBound) break;
    }
    // A lone '-' is no number.
    if (!digits) return {};
    return {true, negative ? -value : value, q};
}

// The number reader of ScanNumber (cutRules false) and CutNumber (true).
NumberRead ReadNumber(std::string_view text, std::size_t pos, int base, bool cutRules) {
    enum class Mode { Start, Zero, Decimal, Hex };
    std::size_t q = pos;
    const bool negative = q < text.size() && text[q] == '-';
    if (negative) ++q;
    const std::size_t body = q;
    // Base 10 or 16 fixes the radix. Any other base starts in Start mode, where a leading '$' or
    // "0x" selects hexadecimal and a digit 1-9 selects decimal: "$1F" and "0x1F" read 31, and
    // "007" reads 7.
    Mode mode = base == 10 ? Mode::Decimal : base == 16 ? Mode::Hex : Mode::Start;
    int value = 0;
    bool digits = false;
    while (q < text.size()) {
        const char c = text[q];
        if (mode == Mode::Start || mode == Mode::Zero) {
            const bool x = c == 'x' || c == 'X';
            if (c == '0') {
                digits = true;
                mode = Mode::Zero;
                ++q;
            } else if (c >= '1' && c <= '9') {
                // The digit is not consumed here; the decimal branch reads it.
                mode = Mode::Decimal;
            } else if ((c == '$' && (mode == Mode::Start || cutRules)) ||
                       (x && (mode == Mode::Zero || cutRules))) {
                // ScanNumber takes '$' only as the first character and 'x' only after a zero.
                // CutNumber (cutRules) takes either one at the start or after zeros, so "x5" reads
                // 5 there.
                mode = Mode::Hex;
                ++q;
            } else {
                break;
            }
            continue;
        }
        const int radix = mode == Mode::Hex ? 16 : 10;
        const int digit = radix == 16 ? HexDigitValue(c, -1) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0) break;
        value = value * radix + digit;
        digits = true;
        ++q;
        if (value > kNumberBound) break;
    }
    // CutNumber succeeds when anything after the sign was read, so a lone "$" gives 0 and is cut.
    // ScanNumber needs a digit, though "0x" still reads 0 there.
    if (!(cutRules ? q > body : digits)) return {};
    return {true, negative ? -value : value, q};
}

// Whether Text[pos..] holds Prefix followed by a middle and Suffix at the very
// end, prefix and suffix not overlapping; the middle goes to `middle`.
bool Between(std::string_view text, std::size_t pos, std::string_view prefix,
             std::string_view suffix, bool ignoreCase, std::string& middle) {
    // Prefix and suffix may not share characters: the rest "ab" fails prefix "ab" with suffix "b",
    // because it is shorter than 3. With an empty suffix the middle is all of the rest after the
    // prefix.
    if (pos > text.size()) return false;
    const std::string_view rest = text.substr(pos);
    if (rest.size() < prefix.size() + suffix.size()) return false;
    const std::string_view head = rest.substr(0, prefix.size());
    const std::string_view tail = rest.substr(rest.size() - suffix.size());
    const bool ok = ignoreCase ? SameText(head, prefix) && SameText(tail, suffix)
                               : head == prefix && tail == suffix;
    if (!ok) return false;
    middle = std::string(rest.substr(prefix.size(), rest.size() - prefix.size() - suffix.size()));
    return true;
}

// ExtractBetweenAt on the text as given or compared in upper case.
std::string BetweenAt(std::size_t& pos, std::string_view text, std::string_view prefix,
                      bool& error, std::string_view suffix, bool ignoreCase) {
    std::string middle;
    error = !Between(text, pos, prefix, suffix, ignoreCase, middle);
    if (error) return {};
    // Only the prefix is passed over; the middle and the suffix stay ahead of pos.
    pos += prefix.size();
    return middle;
}

// The quoted form of ReadToken, starting at Text[pos], which is '"' or '#'.
std::string ReadQuoted(std::size_t& pos, std::string_view text, std::string_view seps,
                       bool& cutSeparator) {
    // A quoted string doubles a quote inside it. After a closing quote, '#' with decimal digits
    // adds the byte of that code, and another quote opens a new string: "ab""c"#65 reads ab"cA. A
    // token that starts with '#' begins with a code.
    enum class State { InQuotes, AfterQuote, CodeStart, Code };
    State state = text[pos] == '"' ? State::InQuotes : State::CodeStart;
    std::string token;
    unsigned code = 0;
    const auto endedBySeparator = [&](std::size_t at) {
        // When a separator ends the token, pos moves past it only if the caller asked for the
        // separator to be cut.
        pos = cutSeparator ? at + 1 : at;
        return token;
    };
    const auto endedOther = [&](std::size_t at) {
        // Any other character ends the token without being read, and cutSeparator reports that no
        // separator was cut.
        pos = at;
        cutSeparator = false;
        return token;
    };
    for (std::size_t q = pos + 1; q < text.size(); ++q) {
        const char c = text[q];
        switch (state) {
            case State::InQuotes:
                if (c == '"') state = State::AfterQuote;
                else token += c;
                break;
            case State::AfterQuote:
                if (CharInSet(c, seps)) return endedBySeparator(q);
                if (c == '"') {
                    token += '"';
                    state = State::InQuotes;
                } else if (c == '#') {
                    state = State::CodeStart;
                } else {
                    return endedOther(q);
                }
                break;
            case State::CodeStart:
                if (!IsDigit(c)) return endedOther(q);
                code = static_cast<unsigned>(c - '0');
                state = State::Code;
                break;
            case State::Code:
                if (IsDigit(c)) {
                    // The code is kept modulo 256 at each digit: #321 gives 65.
                    code = (code * 10 + static_cast<unsigned>(c - '0')) % 256;
                    break;
                }
                token += static_cast<char>(code);
                if (c == '"') state = State::InQuotes;
                else if (c == '#') state = State::CodeStart;
                else if (CharInSet(c, seps)) return endedBySeparator(q);
                else return endedOther(q);
                break;
        }
    }
    // The text ended: a string or a code is complete, an open one is dropped.
    if (state == State::Code) token += static_cast<char>(code);
    else if (state != State::AfterQuote) token.clear();
    pos = text.size();
    cutSeparator = false;
    return token;
}

// A character that may stand in a name of CutAssignmentEx.
bool IsNameChar(char ch) {
    // Name characters are ( ) *, 0-9 : ; <, and everything from '>' up, bytes above 127 included.
    // Blanks, control characters, !"#$%&'+,-./ and '=' are not, so a name ends at '='.
    const auto c = static_cast<unsigned char>(ch);
    return (c >= '(' && c <= '*') || (c >= '0' && c <= '<') || c >= '>';
}

// Moves pos over the value of a name=value item; false when the value breaks
// the rules. Ends at a separator or at the end of the text.
bool SkipAssignedValue(std::string_view s, std::size_t& pos, std::string_view seps) {
    // A value that does not open with '"', '#' or '(' runs to the next separator, whatever it
    // holds. Any other value must be a chain of quoted strings, #codes and parenthesised parts
    // written without gaps, and a '#' may not follow a ')'.
    const std::size_t n = s.size();
    const auto atEnd = [&] { return pos >= n || CharInSet(s[pos], seps); };
    if (atEnd()) return true;
    const char first = s[pos];
    if (first != '"' && first != '#' && first != '(') {
        while (!atEnd()) ++pos;
        return true;
    }
    for (;;) {
        const char c = s[pos];
        bool hashMayFollow = true;
        if (c == '"') {
            // The next quote ends the string. A quote right after it opens a new piece, so "a""b"
            // passes as two pieces.
            const std::size_t close = s.find('"', pos + 1);
            if (close == std::string_view::npos) return false;
            pos = close + 1;
        } else if (c == '#') {
            ++pos;
            if (pos >= n || !IsDigit(s[pos])) return false;
            while (pos < n && IsDigit(s[pos])) ++pos;
        } else if (c == '(') {
            const std::size_t close = s.find(')', pos + 1);
            if (close == std::string_view::npos) return false;
            pos = close + 1;
            hashMayFollow = false;
        } else {
            return false;
        }
        if (atEnd()) return true;
        if (s[pos] != '"' && !(s[pos] == '#' && hashMayFollow)) return false;
    }
}

// ComparePattern. After a '*' only 0 or -1 can come out (a try that fails
// everywhere ends at the end of the text, where the rest sorts first), so the
// tries after a '*' remember the places where the rest failed: a pattern with
// many stars then takes polynomial time, not exponential.
class PatternComparer {
public:
    // The result is 0 for a match. It is -1 or 1 when the text sorts before or after the pattern
    // once a wildcard was used, and -2 or 2 before any wildcard: text "ab" against "abc" gives -2,
    // and "xa" against "?b" gives -1.
    PatternComparer(std::string_view text, std::string_view pattern, std::string_view terminators)
        : text_(text), pattern_(pattern), terminators_(terminators) {}

    // Compares from text position t and pattern position p; `wild` tells
    // whether a wildcard has been used. On 0, tEnd and pEnd receive the ends.
    int From(std::size_t t, std::size_t p, bool wild, std::size_t& tEnd, std::size_t& pEnd) {
        for (;;) {
            if (PatternEnds(p)) {
                tEnd = t;
                pEnd = p;
                return 0;
            }
            const char pc = pattern_[p];
            if (t >= text_.size()) {
                // When the text is used up while the pattern wants more, the shorter text sorts
                // first.
                if (pc != '*') return wild ? -1 : -2;
                ++p;
                wild = true;
                continue;
            }
            if (pc == '*') {
                // A '*' that ends the pattern takes all the rest of the text.
                if (PatternEnds(p + 1)) {
                    tEnd = text_.size();
                    pEnd = p + 1;
                    return 0;
                }
                // The shortest run after which the rest matches.
                for (;; ++t) {
                    int r = -1;
                    // Every try here runs with wild true, so a pair (t, p + 1) that failed once
                    // fails again and is skipped. A try at the end of the text leaves -1.
                    if (!Failed(t, p + 1)) {
                        r = From(t, p + 1, true, tEnd, pEnd);
                        if (r != 0) MarkFailed(t, p + 1);
                    }
                    if (r == 0 || t >= text_.size()) return r;
                }
            }
            if (pc == '?') {
                wild = true;
            } else if (pc != text_[t]) {
                // Characters compare as unsigned bytes, and the magnitude doubles while no
                // wildcard has been used.
                const bool before = static_cast<unsigned char>(text_[t]) < static_cast<unsigned char>(pc);
                return (before ? -1 : 1) * (wild ? 1 : 2);
            }
            ++t;
            ++p;
        }
    }

private:
    bool PatternEnds(std::size_t p) const {
        return p >= pattern_.size() || CharInSet(pattern_[p], terminators_);
    }
    // There is one row per text position, the end included, each with pattern size + 1 entries.
    std::size_t Index(std::size_t t, std::size_t p) const { return t * (pattern_.size() + 1) + p; }
    bool Failed(std::size_t t, std::size_t p) const {
        return !failed_.empty() && failed_[Index(t, p)];
    }
    void MarkFailed(std::size_t t, std::size_t p) {
        // The table is sized on the first failure, so a pattern that never fails after a '*'
        // allocates nothing.
        if (failed_.empty()) failed_.resize((text_.size() + 1) * (pattern_.size() + 1));
        failed_[Index(t, p)] = true;
    }

    std::string_view text_, pattern_, terminators_;
    std::vector<bool> failed_;
};

// A reading cursor over the text of CutDateTime; blanks and tabs around
// numbers and separators are skipped.
struct DateCursor {
    std::string_view s;
    std::size_t p = 0;

    void SkipBlanks() { SkipChars(p, s, kBlanks); }
    bool AtEnd() const { return p >= s.size(); }
    bool Next(std::string_view set) const { return !AtEnd() && CharInSet(s[p], set); }
    // A number as CutInteger reads it; -1 (and `present` false) when none.
    int Number(bool* present = nullptr) {
        // Blanks are skipped on both sides, so " 12 " reads 12 and leaves p after the trailing
        // blanks.
        SkipBlanks();
        const NumberRead r = ReadInteger(s, p);
        if (present) *present = r.ok;
        if (r.ok) p = r.end;
        SkipBlanks();
        return r.ok ? r.value : -1;
    }
};

}  // namespace

// ------------------------------------------------------------------ characters

bool CharInSet(char C, std::string_view Set) { return Set.find(C) != std::string_view::npos; }

// A null Set reads as empty, and NUL is never in a set.
bool CharInSetZ(char C, const char* Set) { return C != '\0' && CharInSet(C, ZView(Set)); }

std::size_t LastCharPos(char C, std::string_view S) {
    // Returns the 1-based place of the last C, or 0 when there is none: 'a' in "banana" gives 6.
    const std::size_t at = S.rfind(C);
    return at == std::string_view::npos ? 0 : at + 1;
}

char NextChar(std::size_t& Pos, std::string_view Text) {
    // At the end a NUL comes back and Pos stays where it is.
    if (Pos >= Text.size()) return '\0';
    return Text[Pos++];
}

void SkipChars(std::size_t& Pos, std::string_view Text, std::string_view Set) {
    while (Pos < Text.size() && CharInSet(Text[Pos], Set)) ++Pos;
}

void CutSpaces(std::string& S, std::string_view Set) {
    const std::string received = S;
    const std::size_t keep = S.find_first_not_of(Set);
    S.erase(0, keep);
    // The erase is checked against SkipChars over the received copy, and a different result is
    // reported by DebugAlert.
    std::size_t check = 0;
    SkipChars(check, received, Set);
    if (received.substr(check) != S) DebugAlert("error in CutSpaces(" + received + ")");
}

void CutBlanks(std::string& S) { CutSpaces(S, kBlanks); }

std::string CutZString(std::size_t& Pos, std::string_view Text) {
    if (Pos >= Text.size()) return {};
    const std::size_t zero = Text.find('\0', Pos);
    // Without a NUL after Pos nothing is cut and Pos stays, so an unterminated tail is never
    // returned.
    if (zero == std::string_view::npos) return {};
    std::string piece(Text.substr(Pos, zero - Pos));
    Pos = zero + 1;
    return piece;
}

// ---------------------------------------------------------------------- tokens

std::string ReadToken(std::size_t& Pos, std::string_view Text, std::string_view Seps,
                      bool& CutSeparator) {
    const std::size_t n = Text.size();
    if (Pos >= n) return {};
    const char first = Text[Pos];
    if (first == '"' || first == '#') return ReadQuoted(Pos, Text, Seps, CutSeparator);
    // A parenthesised token is its inside, with the ')' dropped; without a ')' it is the rest of
    // the text. A separator is cut only when one follows the ')' at once, and CutSeparator tells
    // whether it was.
    if (first == '(') {
        const std::size_t close = Text.find(')', Pos + 1);
        if (close == std::string_view::npos) {
            std::string token(Text.substr(Pos + 1));
            Pos = n;
            return token;
        }
        std::string token(Text.substr(Pos + 1, close - Pos - 1));
        Pos = close + 1;
        CutSeparator = CutSeparator && Pos < n && CharInSet(Text[Pos], Seps);
        if (CutSeparator) ++Pos;
        return token;
    }
    const std::size_t sep = Text.find_first_of(Seps, Pos);
    // Plain text with no separator gives the rest as the token, and CutSeparator reports that none
    // was cut. When a separator is found, CutSeparator stays as given.
    if (sep == std::string_view::npos) {
        std::string token(Text.substr(Pos));
        Pos = n;
        CutSeparator = false;
        return token;
    }
    std::string token(Text.substr(Pos, sep - Pos));
    Pos = CutSeparator ? sep + 1 : sep;
    return token;
}

std::string CutTokenStr(std::string& S, bool& CutSeparator, std::string_view Seps) {
    std::size_t pos = 0;
    std::string token = ReadToken(pos, S, Seps, CutSeparator);
    // Erases exactly what ReadToken passed over, the cut separator included.
    S.erase(0, pos);
    return token;
}

std::string CutToken(std::string& S, bool& CutSeparator, const char* Seps) {
    return CutTokenStr(S, CutSeparator, ZView(Seps));
}

std::string CutItemStr(std::string& S, bool CutSeparator, std::string_view Seps) {
    // CutSeparator is taken by value here, so the caller does not learn whether a separator was
    // cut.
    return CutTokenStr(S, CutSeparator, Seps);
}

std::string CutItem(std::string& S, bool CutSeparator, const char* Seps) {
    return CutTokenStr(S, CutSeparator, ZView(Seps));
}

std::string CutWord(std::string& S) { return CutItemStr(S, true, kWordSeparators); }

std::string CutWordAt(std::size_t& Pos, std::string_view Text) {
    // The separator after the word is always cut.
    return CutTokenAt(Pos, Text, kWordSeparators);
}

std::string CutTokenAt(std::size_t& Pos, std::string_view Text, std::string_view Seps) {
    bool cutSeparator = true;
    return ReadToken(Pos, Text, Seps, cutSeparator);
}

std::string CutField(std::string& S, std::string_view Seps, bool Cut) {
    // Unlike the token readers, this skips leading separators and counts a run of them as one:
    // ",,a,b" with "," gives "a" and leaves "b". A string of separators only gives "" and is
    // emptied when Cut is set.
    const std::size_t begin = S.find_first_not_of(Seps);
    if (begin == std::string::npos) {
        if (Cut) S.clear();
        return {};
    }
    const std::size_t end = S.find_first_of(Seps, begin);
    std::string field = S.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (Cut) S.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    return field;
}

std::string CutAssignmentEx(std::string& S, std::size_t& ValuePos, std::string_view Seps, bool& Broken) {
    // ValuePos is the 1-based place of the value inside the returned token, or 0 without '=': "
    // ab=5,x" gives "ab=5" with ValuePos 4 and leaves "x". On a broken item S is left untouched.
    ValuePos = 0;
    Broken = false;
    std::size_t pos = 0;
    SkipChars(pos, S, kBlanks);
    const std::size_t start = pos;
    while (pos < S.size() && !CharInSet(S[pos], Seps) && IsNameChar(S[pos])) ++pos;
    std::size_t valuePos = 0;
    if (pos < S.size() && S[pos] == '=') {
        ++pos;
        valuePos = pos - start + 1;
        if (!SkipAssignedValue(S, pos, Seps)) {
            Broken = true;
            return {};
        }
    }
    // Anything else after the item, such as the '!' of "a!b", breaks it.
    if (pos < S.size() && !CharInSet(S[pos], Seps)) {
        Broken = true;
        return {};
    }
    std::string token = S.substr(start, pos - start);
    S.erase(0, pos < S.size() ? pos + 1 : pos);
    ValuePos = valuePos;
    return token;
}

std::string CutAssignmentEx(std::string& S, std::size_t& ValuePos, std::string_view Seps) {
    bool broken = false;
    return CutAssignmentEx(S, ValuePos, Seps, broken);
}

std::string CutAssignment(std::string& S, std::size_t& ValuePos) {
    // Blank and comma both separate, so "a b" gives the name "a" and leaves "b".
    return CutAssignmentEx(S, ValuePos, " ,");
}

// --------------------------------------------------------------------- numbers

int ScanInteger(std::size_t& Pos, std::string_view Text, int Default, bool Advance) {
    // Blanks are not skipped, so " 5" gives Default. With Advance false the number is only looked
    // at.
    const NumberRead r = ReadInteger(Text, Pos);
    if (!r.ok) return Default;
    if (Advance) Pos = r.end;
    return r.value;
}

int CutIntegerEx(std::string& S, int Default, bool Cut) {
    std::size_t pos = 0;
    const int value = ScanInteger(pos, S, Default, Cut);
    S.erase(0, pos);
    return value;
}

int CutInteger(std::string& S, int Default) { return CutIntegerEx(S, Default, true); }

int ScanNumber(std::size_t& Pos, std::string_view Text, int Default, int Base) {
    // On success Pos always moves past the number, whatever the base.
    const NumberRead r = ReadNumber(Text, Pos, Base, false);
    if (!r.ok) return Default;
    Pos = r.end;
    return r.value;
}

int CutNumber(std::string& S, int Default, int Base) {
    const NumberRead r = ReadNumber(S, 0, Base, true);
    if (!r.ok) return Default;
    S.erase(0, r.end);
    return r.value;
}

TDateTime CutDateTime(std::string& S, bool& Error, std::string_view DateSeps,
                      std::string_view TimeSeps, std::string_view DateTimeSeps, int Order) {
    return CutDateTime(S, Error, DateSeps, TimeSeps, DateTimeSeps, Order, LocalNow());
}

TDateTime CutDateTime(std::string& S, bool& Error, std::string_view DateSeps,
                      std::string_view TimeSeps, std::string_view DateTimeSeps, int Order,
                      TDateTime Now) {
    // Error stays true on every early return, and S is cut only where Error ends false.
    Error = true;
    const TDateTime today = std::floor(Now);
    const TCalendarTime todayDate = DateTimeToCalendar(today);
    const int todayYear = todayDate.Year;
    const int todayMonth = todayDate.Month;
    const int todayDay = todayDate.Day;

    // The date of the three fields in reading order; -1 stands for today's.
    const auto encode = [&](int f1, int f2, int f3, bool& error) {
        int year = f3, month = f1, day = f2;
        // Order 0 reads month, day, year; Order 1 reads day, month, year; any other Order reads
        // year, month, day.
        if (Order == 1) {
            day = f1;
            month = f2;
        } else if (Order != 0) {
            year = f1;
            month = f2;
            day = f3;
        }
        return SafeEncodeDateEx(year < 0 ? todayYear : year, month < 0 ? todayMonth : month,
                                day < 0 ? todayDay : day, error, Now);
    };

    DateCursor c{S};
    c.SkipBlanks();
    if (c.AtEnd()) return Now;
    const int a = c.Number();
    // A lone number counts hours from today's midnight: "30" gives today + 1 + 6/24, which is
    // tomorrow at 06:00.
    if (c.AtEnd()) {
        if (a <= 0) return Now;
        Error = false;
        S.clear();
        return today + a / 24 + (a % 24) / 24.0;
    }
    // A leading 0 is accepted only when the year comes first.
    if (a < 0 || (a == 0 && Order != 2)) return Now;

    int f1 = a, f2 = -1, f3 = -1;
    int hour = -1;
    bool hourKnown = false;
    bool timeOnly = false;
    bool hasTime = false;
    if (c.Next(DateSeps)) {
        ++c.p;
        bool bPresent = false;
        const int b = c.Number(&bPresent);
        // One field with a separator and nothing or 0 after it gives that field alone, with the
        // rest taken from today; with Order 1, "5." is the 5th of this month.
        if (c.AtEnd() && (!bPresent || b == 0)) {
            const TDateTime date = encode(a, -1, -1, Error);
            if (!Error) S.clear();
            return date;
        }
        if (c.AtEnd() && b < 0) return Now;
        f2 = b;
        if (!c.AtEnd()) {
            // A second number needs another date separator after it; "5.6" that ends there keeps
            // today's year.
            if (b <= 0 || !c.Next(DateSeps)) return Now;
            ++c.p;
            c.SkipBlanks();
            std::size_t peek = c.p;
            const NumberRead third = ReadInteger(c.s, peek);
            // A third field of 0 is not read when the year comes first, and a missing third field
            // means today's year.
            if (third.ok && !(third.value == 0 && Order == 2)) {
                c.p = third.end;
                c.SkipBlanks();
                f3 = third.value;
                if (!c.AtEnd()) {
                    // The caller does not read a time after a date.
                    if (DateTimeSeps.empty()) return Now;
                    hasTime = true;
                    // After a full date, a date-time separator starts the time. A time separator
                    // instead shows that the third field was the hour: with Order 1, "5.6.12:30"
                    // is 12:30 on the 5th of June this year. With neither, and blanks already
                    // skipped, the next number is the hour.
                    if (c.Next(DateTimeSeps)) {
                        ++c.p;
                    } else if (c.Next(TimeSeps)) {
                        ++c.p;
                        hour = f3;
                        hourKnown = true;
                        f3 = -1;
                    }
                }
            }
        }
    } else if (c.Next(TimeSeps)) {
        // A time alone, such as "14:30", takes today's date; at the end it moves to the next day
        // when that time has already passed.
        ++c.p;
        hour = a;
        hourKnown = true;
        f1 = -1;
        timeOnly = true;
        hasTime = true;
    } else {
        return Now;
    }

    int minute = 0, second = 0;
    if (hasTime) {
        if (!hourKnown) hour = c.Number();
        bool ignored = false;
        const TDateTime date = encode(f1, f2, f3, ignored);
        // An hour out of range ends reading with the date alone, Error still true and S untouched.
        // Out-of-range minutes and seconds below do the same and keep the parts read before them.
        if (hour < 0 || hour >= 24) return date;
        bool more = true;
        if (!hourKnown) {
            if (c.AtEnd()) more = false;
            else if (!c.Next(TimeSeps)) return Now;
            else ++c.p;
        }
        if (more) {
            minute = c.Number();
            if (minute < 0 || minute >= 60) return date + hour / 24.0;
            if (!c.AtEnd()) {
                if (!c.Next(TimeSeps)) return Now;
                ++c.p;
                second = c.Number();
                if (second < 0 || second >= 60) return date + (hour * 60 + minute) / 1440.0;
            }
        }
    }

    TDateTime result = encode(f1, f2, f3, Error);
    if (hasTime) result += (hour * 3600 + minute * 60 + second) / 86400.0;
    if (timeOnly && result < Now) result += 1;
    // Only the text that was read is cut; a trailing field that was not taken stays in S.
    if (!Error) S.erase(0, c.p);
    return result;
}

// ------------------------------------------------- prefixes, suffixes, patterns

bool StartsWith(std::string_view S, std::string_view Prefix) {
    return S.size() >= Prefix.size() && S.substr(0, Prefix.size()) == Prefix;
}

bool StartsWithAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix, bool Advance) {
    // BetweenAt with no suffix checks the prefix alone and leaves pos unchanged on failure, so
    // Advance moves Pos only on a match.
    std::size_t pos = Pos;
    bool error = false;
    BetweenAt(pos, Text, Prefix, error, {}, false);
    if (Advance) Pos = pos;
    return !error;
}

bool StartsWithTextAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix,
                      bool Advance) {
    // Case is ignored only on the text side, so Prefix must be upper case.
    std::size_t pos = Pos;
    bool error = false;
    BetweenAt(pos, Text, Prefix, error, {}, true);
    if (Advance) Pos = pos;
    return !error;
}

bool CutPrefixIf(std::string& S, std::string_view Prefix, bool Cut) {
    if (!StartsWith(S, Prefix)) return false;
    if (Cut) S.erase(0, Prefix.size());
    return true;
}

bool CutPrefix(std::string& S, std::string_view Prefix) { return CutPrefixIf(S, Prefix, true); }

bool CutPrefixP(std::string& S, const char* Prefix) { return CutPrefixIf(S, ZView(Prefix), true); }

std::string ExtractBetweenStr(std::string_view Text, std::string_view Prefix,
                              std::string_view Suffix) {
    bool error = false;
    return ExtractBetweenEx(Text, Prefix, Suffix, error);
}

// Null pointers read as empty.
std::string ExtractBetween(std::string_view Text, const char* Prefix, const char* Suffix) {
    return ExtractBetweenStr(Text, ZView(Prefix), ZView(Suffix));
}

std::string ExtractBetweenAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix,
                             bool& Error, std::string_view Suffix) {
    return BetweenAt(Pos, Text, Prefix, Error, Suffix, false);
}

std::string ExtractBetweenEx(std::string_view Text, std::string_view Prefix,
                             std::string_view Suffix, bool& Error) {
    // The suffix must end the text: "<a>" with "<" and ">" gives "a", while "<a>b" gives "" and
    // sets Error.
    std::size_t pos = 0;
    return BetweenAt(pos, Text, Prefix, Error, Suffix, false);
}

std::string ExtractBetweenText(std::string_view Text, std::string_view Prefix,
                               std::string_view Suffix) {
    bool error = false;
    return ExtractBetweenTextEx(Text, Prefix, Suffix, error);
}

std::string ExtractBetweenTextEx(std::string_view Text, std::string_view Prefix,
                                 std::string_view Suffix, bool& Error) {
    // Prefix and Suffix must be upper case here; ExtractBetweenTextUpper raises them first.
    std::size_t pos = 0;
    return BetweenAt(pos, Text, Prefix, Error, Suffix, true);
}

std::string ExtractBetweenTextUpper(std::string_view Text, std::string_view Prefix,
                                    std::string_view Suffix, bool& Error) {
    return ExtractBetweenTextEx(Text, UpperAscii(Prefix), UpperAscii(Suffix), Error);
}

bool MatchWildcard(std::string_view Pattern, std::string_view Text) {
    // matches(p, t): Pattern from p matches Text from t. Computed row by row
    // from the end of the text, so that no pattern takes exponential time.
    const std::size_t m = Pattern.size();
    // next holds the results for text position t + 1 and row those for t, so memory grows with the
    // pattern alone. Matching is case-sensitive, and '?' takes exactly one character.
    std::vector<char> next(m + 1), row(m + 1);
    // The text used up: only an empty rest or a single '*' matches.
    for (std::size_t p = 0; p <= m; ++p) next[p] = p == m || (p + 1 == m && Pattern[p] == '*');
    // For an empty text the result is next[0], which is true only for an empty pattern or "*".
    for (std::size_t t = Text.size(); t-- > 0;) {
        const char tc = Text[t];
        row[m] = false;
        for (std::size_t p = m; p-- > 0;) {
            const char pc = Pattern[p];
            if (pc == '*') {
                // As a literal '*' first, then as no character, then eating one.
                row[p] = (tc == '*' && next[p + 1]) || row[p + 1] || next[p];
            } else {
                row[p] = (pc == '?' || pc == tc) && next[p + 1];
            }
        }
        std::swap(next, row);
    }
    return next[0] != 0;
}

int ComparePattern(std::size_t& Pos, std::string_view Text, std::string_view Pattern,
                   std::size_t& PatternPos, std::string_view Terminators) {
    std::size_t textEnd = 0, patternEnd = 0;
    PatternComparer comparer(Text, Pattern, Terminators);
    // Pos is clipped to the text size. Pos and PatternPos move only on a match, and Terminators
    // end the pattern early.
    const int r = comparer.From(std::min(Pos, Text.size()), PatternPos, false, textEnd, patternEnd);
    if (r == 0) {
        Pos = textEnd;
        PatternPos = patternEnd;
    }
    return r;
}

int CutPattern(std::string& S, std::string_view Pattern) {
    std::size_t pos = 0, patternPos = 0;
    const int r = ComparePattern(pos, S, Pattern, patternPos, {});
    // On a match the matched front of S is cut. No terminators are given, so all of Pattern
    // counts.
    if (r == 0) S.erase(0, pos);
    return r;
}

}  // namespace qv
