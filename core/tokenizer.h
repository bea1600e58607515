// The Cut family: the one set of functions that cuts apart the small texts
// the program reads (device and modem answers, language files, XML paths and
// attribute lists, command-line switches, port configuration strings).
//
// Two ways of reading recur:
// - Cutting: the function reads from the front of an in/out string and removes
//   what it consumed.
// - Reading at a position: the text stays unchanged and an in/out position Pos
//   counts the characters already consumed (0 = nothing; the next character
//   read is Text[Pos]) and is advanced. A Pos beyond the text counts as the end.
//
// A separator set is a set of characters given as a string (or as a
// zero-terminated character array, in which a null pointer is the empty set).
// No function here throws: failures come back as a default value, an empty
// token, an error flag or a false result, and leave the input unchanged unless
// a function's comment says otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/value_text.h"

namespace qv {

// The common separator sets.
inline constexpr std::string_view kWordSeparators = " ,\t";
inline constexpr std::string_view kBlanks = " \t";

// ---------------------------------------------------------------- characters

bool CharInSet(char C, std::string_view Set);
bool CharInSetZ(char C, const char* Set);
// 1-based position of the last C in S; 0 when absent.
std::size_t LastCharPos(char C, std::string_view S);
// The next character with Pos advanced; character 0 at the end (Pos unchanged).
char NextChar(std::size_t& Pos, std::string_view Text);
void SkipChars(std::size_t& Pos, std::string_view Text, std::string_view Set);
// Removes the leading characters of S that are in Set.
void CutSpaces(std::string& S, std::string_view Set);
// CutSpaces with blank and tab.
void CutBlanks(std::string& S);
// The characters after Pos up to the next character 0, Pos moved past that 0;
// empty and Pos unchanged when no 0 follows.
std::string CutZString(std::size_t& Pos, std::string_view Text);

// -------------------------------------------------------------------- tokens
//
// ReadToken reads one token after Pos. Its first character decides the form:
// - '(' : a group, the text up to the first ')' (no nesting, quotes plain);
//   CutSeparator stays true only when it was true and a separator follows the
//   ')', which is then consumed too; without ')' the rest is the token.
// - '"' or '#': a quoted string: "..." pieces with "" for one quote and #nnn
//   (decimal, modulo 256) for a character code between or around them, as in
//   '"ab""c"#13#10'. An unterminated string or a '#' without digits at the end
//   gives an empty token and consumes all. A character that is neither a
//   separator nor part of the form ends the token unconsumed, CutSeparator false.
// - anything else: plain text up to the first separator (an empty token when it
//   starts with one).
// A token ended by a separator leaves CutSeparator as it is and consumes the
// separator only when CutSeparator is true; a token ended by the end of the text
// sets CutSeparator to false. Nothing left after Pos: empty token, no change.
std::string ReadToken(std::size_t& Pos, std::string_view Text, std::string_view Seps,
                      bool& CutSeparator);
// ReadToken from the front of S; S keeps what follows the consumed part.
std::string CutToken(std::string& S, bool& CutSeparator, const char* Seps);
std::string CutTokenStr(std::string& S, bool& CutSeparator, std::string_view Seps);
// The same with the flag given by value.
std::string CutItem(std::string& S, bool CutSeparator, const char* Seps);
std::string CutItemStr(std::string& S, bool CutSeparator, std::string_view Seps);
// Tokens separated by blank, comma or tab, the separator consumed. Consecutive
// separators give empty tokens; call CutBlanks first to allow runs of blanks.
std::string CutWord(std::string& S);
std::string CutWordAt(std::size_t& Pos, std::string_view Text);
// A token ended by Seps, the separator consumed.
std::string CutTokenAt(std::size_t& Pos, std::string_view Text, std::string_view Seps);
// The first non-empty run of characters outside Seps (empty fields are
// skipped). With Cut, S loses everything up to and including the separator
// after the field (all of S when the field runs to the end or there is none).
std::string CutField(std::string& S, std::string_view Seps, bool Cut);

// One item "name" or "name=value" from the front of S after leading blanks.
// A name is made of the characters '('..'*', '0'..'<' and '>'..'\xFF'; a
// separator ends it, '=' starts the value. The value is plain (up to a
// separator), or quoted strings, '#' codes and groups as ReadToken reads them,
// each followed only by a separator, the end, a quote or (after a string or a
// code) a '#'. On success the result is the item as written (from the name to
// before its separator), S loses the item and its separator, and ValuePos is
// the 1-based index of the value's first character within the result (0 for an
// item without '='). A character breaking these rules, or an unterminated
// string or group, gives an empty result and leaves S unchanged; `Broken`
// then tells it from an empty item, whose separator is consumed.
std::string CutAssignmentEx(std::string& S, std::size_t& ValuePos, std::string_view Seps, bool& Broken);
std::string CutAssignmentEx(std::string& S, std::size_t& ValuePos, std::string_view Seps);
// CutAssignmentEx with blank and comma as separators.
std::string CutAssignment(std::string& S, std::size_t& ValuePos);

// ------------------------------------------------------------------- numbers
//
// Integers: an optional '-' as the very first character (no blanks, no '+'),
// then decimal digits. Reading stops at the first non-digit, or after the digit
// that makes the value exceed 1000000 (that digit counts and is consumed, so
// '98765432' gives 9876543 and leaves '2'). Without a digit the result is
// Default and nothing is consumed, not even a lone '-'.

// Reads after Pos; Pos is advanced only with Advance.
int ScanInteger(std::size_t& Pos, std::string_view Text, int Default, bool Advance);
// Reads at the front of S; the number is removed only with Cut.
int CutIntegerEx(std::string& S, int Default, bool Cut);
int CutInteger(std::string& S, int Default);

// Signed integers in base 10 (Base 10), 16 (Base 16, hexadecimal digits of
// either case, no prefix) or, for any other Base, automatic: a leading '$'
// switches to hexadecimal, as does an 'x' or 'X' after leading zeros; a digit
// 1-9 means decimal. Same '-' and same bound as the integers. ScanNumber needs
// at least one digit; Pos moves past what was read.
int ScanNumber(std::size_t& Pos, std::string_view Text, int Default, int Base);
// As ScanNumber at the front of S, always removing what was read, except that
// in automatic mode '$' also switches after leading zeros and a leading 'x'
// switches too; anything read beyond a lone '-' counts ('$' alone gives 0).
int CutNumber(std::string& S, int Default, int Base);

// Reads a date and time from the front of S, as modems answer the clock query
// ('24/05/17,13:45:00+08' with '/', ':', ',' and Order 2). Order 0 reads
// month/day/year, 1 day/month/year, anything else year/month/day; missing date
// fields are today's and missing time fields 0; a time alone that lies before
// now means tomorrow. A lone number n > 0 is today's midnight plus n hours.
// On success Error is false and S keeps what follows; otherwise Error is set, S
// is unchanged and the result is the date read so far, or now. Now is the
// local time of the wall clock (platform/wall_clock.h).
TDateTime CutDateTime(std::string& S, bool& Error, std::string_view DateSeps,
                      std::string_view TimeSeps, std::string_view DateTimeSeps, int Order);
// The same, with the current local date-time given (also for the date a
// calendar rejects, which becomes today's).
TDateTime CutDateTime(std::string& S, bool& Error, std::string_view DateSeps,
                      std::string_view TimeSeps, std::string_view DateTimeSeps, int Order,
                      TDateTime Now);

// ------------------------------------------------ prefixes, suffixes, patterns
//
// "Text" variants compare the text in upper case (ASCII letters) with a prefix
// and suffix given in upper case; the part returned keeps the text's case.
// A prefix and a suffix never overlap.

// Case-sensitive prefix test.
bool StartsWith(std::string_view S, std::string_view Prefix);
// Prefix stands right after Pos; with Advance Pos moves past it.
bool StartsWithAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix, bool Advance);
bool StartsWithTextAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix,
                      bool Advance);
// Remove Prefix from the front of S when S starts with it.
bool CutPrefix(std::string& S, std::string_view Prefix);
bool CutPrefixP(std::string& S, const char* Prefix);
// The test; removes Prefix only with Cut.
bool CutPrefixIf(std::string& S, std::string_view Prefix, bool Cut);

// The part between Prefix at the start and Suffix at the end of Text; empty
// when Text does not have both.
std::string ExtractBetween(std::string_view Text, const char* Prefix, const char* Suffix);
std::string ExtractBetweenStr(std::string_view Text, std::string_view Prefix,
                              std::string_view Suffix);
// Prefix right after Pos and Suffix at the very end of Text. On success the
// result is what lies between, Pos moves past Prefix and Error is false;
// otherwise the result is empty, Pos unchanged and Error set.
std::string ExtractBetweenAt(std::size_t& Pos, std::string_view Text, std::string_view Prefix,
                             bool& Error, std::string_view Suffix);
std::string ExtractBetweenEx(std::string_view Text, std::string_view Prefix,
                             std::string_view Suffix, bool& Error);
std::string ExtractBetweenText(std::string_view Text, std::string_view Prefix,
                               std::string_view Suffix);
std::string ExtractBetweenTextEx(std::string_view Text, std::string_view Prefix,
                                 std::string_view Suffix, bool& Error);
// As ExtractBetweenTextEx, with Prefix and Suffix upper-cased first.
std::string ExtractBetweenTextUpper(std::string_view Text, std::string_view Prefix,
                                    std::string_view Suffix, bool& Error);

// Whole-text match, case-sensitive: '?' is any one character, '*' any run of
// characters. Once the text is used up, only an empty rest or a single '*' of
// the pattern matches ('a**' does not match 'a').
bool MatchWildcard(std::string_view Pattern, std::string_view Text);

// Compares the text after Pos with Pattern from PatternPos; the pattern ends at
// its end or at any character of Terminators. 0 when the pattern matches a
// prefix of the text (Pos and PatternPos then stand after the matched parts);
// otherwise negative when the text sorts before the pattern, positive after, by
// character code, with magnitude 2 when the first difference lies before any
// wildcard was used and 1 after, Pos and PatternPos unchanged. '?' matches one
// character; '*' matches the shortest run after which the rest of the pattern
// matches, and at the end of the pattern the whole rest of the text.
int ComparePattern(std::size_t& Pos, std::string_view Text, std::string_view Pattern,
                   std::size_t& PatternPos, std::string_view Terminators);
// ComparePattern from the start of S and of Pattern; on a match the matched
// part is removed from S.
int CutPattern(std::string& S, std::string_view Pattern);

}  // namespace qv
