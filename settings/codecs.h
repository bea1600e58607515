// Value formats of the configuration memory and their texts: BCD bytes, phone
// numbers as GSM semi-octets (plain and bit-inverted) and the 16-bit
// logarithmic duration ("log time"). Pure functions: bad input sets an error
// flag, nothing throws.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Tens in the high nibble, units in the low one. Meant for 0-99; 100-159 give
// the high nibbles A-F; other values are clamped into 0-159.
std::uint8_t IntToBcd(int value);
// High nibble x 10 + low nibble; nibbles above 9 are not refused (0xFF gives 165).
int BcdToInt(std::uint8_t bcd);

// The most digits a phone number keeps.
inline constexpr int kMaxPhoneDigits = 20;

// Phone number to its plain semi-octet form: digit count, type of address
// (0x91 after a leading "+", 0x81 otherwise, or the type written after a ","
// as ReadTypeOfAddress reads it), then the digits two to a byte, the first in
// the low nibble, an odd count padded with 0xF. At most 20 digits are taken
// (a type after them is still read). ",N" is a number without digits of type
// N; "?" is a digit 15, as decoding shows it. A text that begins with neither
// a phone character nor a "," gives no bytes and no error.
std::vector<std::uint8_t> EncodePhoneSemiOctets(std::string_view text, bool& error);
// The text of the plain form: "+" for type 0x91, the digits (12 as "p"), and
// ",N" for any other type but 0x81, and for a number of type 0x81 without
// digits; encoded again it gives the same bytes (up to 20 digits).
std::string DecodePhoneSemiOctets(std::span<const std::uint8_t> bytes);

// A phone number without what people put in to read it: blanks and the
// separators "-", ".", "/", "(" and ")" are no part of a number and go
// ("(0)602-123-456" is 0602123456). After a leading "+", a "(0)" is the
// trunk prefix that only a call from inside the country dials: it goes
// whole ("+44 (0)20 7946 0000" is +442079460000). Any other character
// stays, for the codec or the dialler to refuse.
std::string PhoneWithoutSeparators(std::string_view text);
// A phone number as people type it, ready for the codecs: the digits
// without separators, and a type after "," without blanks.
std::string TypedPhoneNumber(std::string_view typed);
// A typed number (TypedPhoneNumber) in the plain form. `error` as
// EncodePhoneSemiOctets sets it, and also for a text that gives no number
// and for more digits than the form keeps: a typed number is never taken
// cut. An empty text is no number and no error.
std::vector<std::uint8_t> EncodeTypedPhone(std::string_view typed, bool& error);
// A number held as text (typed, loaded or as decoding shows a device's) in
// the plain form for a write: false when it would not be written whole (a
// character no number has, more digits than the form keeps), and `octets`
// are then no number to write.
bool PhoneWrittenWhole(std::string_view text, std::vector<std::uint8_t>& octets);
// Whether a typed national number begins with "(0)": the trunk prefix that
// a call from inside the country dials and no international number holds.
// The number keeps the 0 as its first digit (TypedPhoneNumber); a rule that
// puts a country's prefix before it drops that digit.
bool TypedTrunkZero(std::string_view typed);

// The same with every byte complemented: the form the phone lists store, in
// which erased memory (0xFF bytes) reads as a number without digits.
std::vector<std::uint8_t> EncodePhoneSemiOctetsInverted(std::string_view text, bool& error);
std::string DecodePhoneSemiOctetsInverted(std::span<const std::uint8_t> bytes);

// Duration as mantissa (bits 4-15) x 4^exponent (bits 0-3) tenths of a
// second. Encoding takes up to 10 days; on error the result is 0. The
// seconds are decimal, or with `hexSeconds` also "$1F" and "0x1F".
std::uint16_t EncodeLogTime(std::string_view hours, std::string_view minutes,
                            std::string_view seconds, bool& error, bool hexSeconds = false);
// Tenths of a second as a log-time word: the mantissa at most 2048, the bits
// shifted out rounding half up.
std::uint16_t PackLogTime(std::uint64_t tenths);

struct TLogTimeTexts {
    std::string Hours;
    std::string Minutes;
    std::string Seconds;
};
// Rounded to the coarsest step (10 min, 1 min, 10 s, 1 s, 0.1 s) that the
// word's precision allows. Words beyond 24.8 days (an erased 0xFFFF among
// them) are shown with their full number of hours.
TLogTimeTexts DecodeLogTime(std::uint16_t word);
// The texts as an edit shows them: the seconds with the language's decimal
// separator. Files keep DecodeLogTime's point, so that a file is the same
// in every language.
TLogTimeTexts ShownLogTime(std::uint16_t word);
// The words whose texts may show `shownMs` milliseconds, ascending: the texts
// show a word's duration rounded by at most half a step of its exponent, so
// no other word's texts can (at most two words an exponent).
std::vector<std::uint16_t> LogTimeWordsShowing(std::int64_t shownMs);

}  // namespace qv
