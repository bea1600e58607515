// Character tables of phone numbers and SMS texts: the semi-octet digits of
// phone numbers, the Windows-1250 <-> GSM 7-bit default alphabet tables (with
// the folding of accented letters that the devices expect), the 16-bit
// character codes of SMS texts, and a phone number with its type of address
// as AT commands write it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The character of each semi-octet value 0-15.
inline constexpr std::string_view SemiOctetDigits = "0123456789*#+BD?";

// GSM 7-bit code of each Windows-1250 byte; 0xFF where it has none.
extern const std::array<std::uint8_t, 256> Cp1250ToGsmTable;

// Windows-1250 byte of each GSM 7-bit code; 0 where it has none.
extern const std::array<std::uint8_t, 128> GsmToCp1250Table;

// The digit of a semi-octet value; '?' for 15 and above.
char SemiOctetToChar(std::uint8_t value);

// The value of a phone character: digits, '*' 10, '#' 11, '+' (also p, P,
// c, C) 12, b/B 13, d/D 14; `Default` for any other character.
std::uint8_t CharToSemiOctet(char c, std::uint8_t Default);

// The GSM 7-bit code of a Windows-1250 character, -1 where it has none.
int AnsiToGsmChar(char c);

// SMS text characters as 16-bit codes: codes up to 127 are GSM 7-bit codes,
// codes above are Unicode code points. The Windows-1250 letters that GSM
// folds away (and a few signs) keep their code points; every other character
// takes its GSM code, '?' where it has none.
int Cp1250ToUnicode(char c);

// Back to Windows-1250; '?' for codes without a character (and for negative
// codes).
char UnicodeToCp1250(int code);

// A phone number as an AT command parameter: trimmed, "+" put in front for
// type 145, in double quotes when it holds a blank, a comma or a quote (a
// quote inside is written "\22", a backslash "\5C"), and ",type" appended
// for any type but 0, 129 and 145. An empty number gives "".
// Type 0 stands for "none given": nothing is written, so a modem takes its
// default 129, and the text reads back with type 129.
std::string FormatPhoneWithType(std::string_view number, std::uint8_t type);

// A type of address written after a number's ",": decimal digits only, 0 to
// 255, and nothing else.
bool ReadTypeOfAddress(std::string_view text, std::uint8_t& type);

// Splits "number[,type]" or "\"number\"[,type]" as modems report it ("\HH"
// inside the quotes is the character of two hexadecimal digits): the
// leading "+" signs are removed and give type 145, else the type is 129
// unless one follows (ReadTypeOfAddress). Returns false for an unterminated
// or empty quoted number and for a type that does not read. An empty text
// gives "", type 0 and true.
bool ParsePhoneWithType(std::string_view text, std::string& number, std::uint8_t& type);

}  // namespace qv
