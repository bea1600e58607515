#include "settings/codecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace qv {
namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list) v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

TEST(Bcd, NibblesBothWays) {
    EXPECT_EQ(IntToBcd(0), 0x00);
    EXPECT_EQ(IntToBcd(42), 0x42);
    EXPECT_EQ(IntToBcd(99), 0x99);
    EXPECT_EQ(IntToBcd(159), 0xF9);
    EXPECT_EQ(BcdToInt(0x42), 42);
    EXPECT_EQ(BcdToInt(0x07), 7);
    EXPECT_EQ(BcdToInt(0xFF), 165);
    for (int v = 0; v < 100; ++v) EXPECT_EQ(BcdToInt(IntToBcd(v)), v);
}

struct PhoneCase {
    const char* text;
    const char* plain;     // encoded bytes, hex
    bool error;
    const char* decoded;   // text the bytes decode to
};

void PrintTo(const PhoneCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PhoneEncoding : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneEncoding, EncodesAndDecodes) {
    const PhoneCase c = GetParam();
    bool error = !c.error;
    const auto plain = EncodePhoneSemiOctets(c.text, error);
    EXPECT_EQ(Hex(plain), c.plain);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(DecodePhoneSemiOctets(plain), c.decoded);

    // The inverted form is the complement, byte by byte, and decodes alike.
    bool invError = !c.error;
    const auto inverted = EncodePhoneSemiOctetsInverted(c.text, invError);
    ASSERT_EQ(inverted.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(inverted[i], static_cast<std::uint8_t>(~plain[i]));
    EXPECT_EQ(invError, c.error);
    EXPECT_EQ(DecodePhoneSemiOctetsInverted(inverted), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, PhoneEncoding,
    ::testing::Values(PhoneCase{"24680", "05 81 42 86 F0", false, "24680"},
                      PhoneCase{"+12", "02 91 21", false, "+12"},
                      // A leading pause stays one: only "+" makes the type 145.
                      PhoneCase{"p123", "04 81 1C 32", false, "p123"},
                      PhoneCase{"+p1", "02 91 1C", false, "+p1"},
                      PhoneCase{"12,129", "02 81 21", false, "12"},
                      PhoneCase{"12,145", "02 91 21", false, "+12"},
                      PhoneCase{"12,300", "02 81 21", true, "12"},
                      PhoneCase{"+12,300", "02 91 21", true, "+12"},
                      PhoneCase{"12,7", "02 07 21", false, "12,7"},
                      PhoneCase{"12,x", "02 81 21", true, "12"},
                      PhoneCase{"12,+7", "02 81 21", true, "12"},  // the type is read strictly
                      PhoneCase{"12,7a", "02 81 21", true, "12"},
                      PhoneCase{",7", "00 07", false, ",7"},  // a number without digits
                      PhoneCase{",0", "00 00", false, ",0"},
                      PhoneCase{",x", "00 81", true, ",129"},  // a number without digits shows its type
                      PhoneCase{"12 34", "02 81 21", true, "12"},
                      PhoneCase{"*#p", "03 81 BA FC", false, "*#p"},
                      PhoneCase{" 123", "", false, ""},
                      PhoneCase{"", "", false, ""},
                      PhoneCase{"123456789012345678901", "14 81 21 43 65 87 09 21 43 65 87 09", false,
                                "12345678901234567890"},
                      PhoneCase{"12345678901234567890x,7", "14 81 21 43 65 87 09 21 43 65 87 09", false,
                                "12345678901234567890"}));

TEST(PhoneDecoding, ShortAndOddByteStrings) {
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x05})), "");
    // A leading 12 is a pause unless the type makes the number international.
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x01, 0x81, 0xFC})), "p");
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x02, 0x81, 0xC1})), "1p");
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x02, 0x91, 0xC1})), "+1p");
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x02, 0x81, 0xF1})), "1?");
    // A count beyond the bytes gives only the digits they hold.
    EXPECT_EQ(DecodePhoneSemiOctets(Bytes({0x09, 0x81, 0x21})), "12");
    // Erased memory in the inverted form is a number without digits.
    EXPECT_EQ(DecodePhoneSemiOctetsInverted(Bytes({0xFF, 0xFF, 0xFF})), ",0");
    bool error = true;
    // ... and is stored back as it was.
    EXPECT_EQ(Hex(EncodePhoneSemiOctetsInverted(",0", error)), "FF FF");
    EXPECT_EQ(Hex(EncodePhoneSemiOctetsInverted("24680", error)), "FA 7E BD 79 0F");
    EXPECT_FALSE(error);
}

// Numbers as people type them: what is left of the text, and the bytes the
// codec takes from it; a number that cannot be stored whole is an error.
struct TypedCase {
    const char* typed;
    const char* number;  // TypedPhoneNumber
    const char* plain;   // EncodeTypedPhone, hex
    bool error;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class TypedPhone : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedPhone, SeparatorsGoAndWhatIsLeftIsTakenWholeOrNotAtAll) {
    const TypedCase& c = GetParam();
    EXPECT_EQ(TypedPhoneNumber(c.typed), c.number);
    bool error = !c.error;
    EXPECT_EQ(Hex(EncodeTypedPhone(c.typed, error)), c.plain);
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TypedPhone,
    ::testing::Values(TypedCase{"602 123 456", "602123456", "09 81 06 12 32 54 F6", false},
                      TypedCase{"+420 602 123 456", "+420602123456", "0C 91 24 60 20 21 43 65", false},
                      TypedCase{" 602-123.456/7", "6021234567", "0A 81 06 12 32 54 76", false},
                      TypedCase{"602\t123\xA0" "456", "602123456", "09 81 06 12 32 54 F6", false},
                      // A leading bracket is a separator: the 0 is dialled.
                      TypedCase{"(0)602-123-456", "0602123456", "0A 81 60 20 21 43 65", false},
                      TypedCase{"(602) 123 456", "602123456", "09 81 06 12 32 54 F6", false},
                      // After the country code the bracketed 0 is never dialled.
                      TypedCase{"+44 (0)20 7946 0000", "+442079460000", "0C 91 44 02 97 64 00 00", false},
                      TypedCase{"+420 ( 0 ) 602", "+420602", "06 91 24 60 20", false},
                      TypedCase{"+(420) 602", "+420602", "06 91 24 60 20", false},
                      TypedCase{"+420 (1) 602", "+4201602", "07 91 24 10 06 F2", false},
                      TypedCase{"602 123,  129", "602123,129", "06 81 06 12 32", false},
                      TypedCase{"*31# 602", "*31#602", "07 81 3A B1 06 F2", false},
                      // The letters the messages name, in either case.
                      TypedCase{"602p123", "602p123", "07 81 06 C2 21 F3", false},
                      TypedCase{"602B12D", "602B12D", "07 81 06 D2 21 FE", false},
                      TypedCase{"602c1d", "602c1d", "06 81 06 C2 E1", false},
                      TypedCase{"602E123", "602E123", "03 81 06 F2", true},
                      TypedCase{"602a1", "602a1", "03 81 06 F2", true},
                      TypedCase{"", "", "", false},
                      TypedCase{"  ", "", "", false},
                      // What is no phone character stays, and the number is refused.
                      TypedCase{"602 x 123", "602x123", "03 81 06 F2", true},
                      TypedCase{"x602", "x602", "", true},
                      TypedCase{"602_123", "602_123", "03 81 06 F2", true},
                      TypedCase{"602,1-29", "602,1-29", "03 81 06 F2", true},
                      // The form keeps 20 digits; a 21st would be lost.
                      TypedCase{"1234 5678 9012 3456 7890 1", "123456789012345678901",
                                "14 81 21 43 65 87 09 21 43 65 87 09", true}));

struct LogTimeCase {
    const char* hours;
    const char* minutes;
    const char* seconds;
    std::uint16_t word;
    bool error;
    const char* h;
    const char* m;
    const char* s;
};

void PrintTo(const LogTimeCase& c, std::ostream* os) {
    *os << '"' << c.hours << ':' << c.minutes << ':' << c.seconds << '"';
}

class LogTime : public ::testing::TestWithParam<LogTimeCase> {};

TEST_P(LogTime, EncodesAndDecodes) {
    const LogTimeCase c = GetParam();
    bool error = !c.error;
    EXPECT_EQ(EncodeLogTime(c.hours, c.minutes, c.seconds, error), c.word);
    EXPECT_EQ(error, c.error);
    if (c.error) return;
    const TLogTimeTexts t = DecodeLogTime(c.word);
    EXPECT_EQ(t.Hours, c.h);
    EXPECT_EQ(t.Minutes, c.m);
    EXPECT_EQ(t.Seconds, c.s);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, LogTime,
    ::testing::Values(LogTimeCase{"0", "1", "30", 0x3840, false, "0", "1", "30.0"},
                      LogTimeCase{"1", "0", "0", 0x2333, false, "1", "00", "00.0"},
                      LogTimeCase{"0", "0", "5.5", 0x0370, false, "0", "0", "5.5"},
                      LogTimeCase{"0", "0", "5,5", 0x0370, false, "0", "0", "5.5"},
                      LogTimeCase{"0", "0", "204.9", 0x2001, false, "0", "3", "24.8"},
                      LogTimeCase{"0", "0", "0.1", 0x0010, false, "0", "0", "0.1"},
                      LogTimeCase{"0", "0", "0", 0x0000, false, "0", "0", "0.0"},
                      LogTimeCase{"240", "0", "0", 0x20F7, false, "239", "50", "00.0"},
                      LogTimeCase{"240", "0", "1", 0, true, "", "", ""},
                      LogTimeCase{"", "0", "0", 0, true, "", "", ""},
                      LogTimeCase{"0", "x", "0", 0, true, "", "", ""},
                      LogTimeCase{"0", "0", "abc", 0, true, "", "", ""},
                      LogTimeCase{"-1", "0", "0", 0, true, "", "", ""}));

TEST(LogTimeDecoding, ErasedWordShowsItsFullDuration) {
    // 4095 x 4^15 tenths of a second: far beyond 32 bits of milliseconds.
    const TLogTimeTexts t = DecodeLogTime(0xFFFF);
    EXPECT_EQ(t.Hours, "122138132");
    EXPECT_EQ(t.Minutes, "30");
    EXPECT_EQ(t.Seconds, "00.0");
}

TEST(LogTimeDecoding, EveryWordRoundTripsWithinItsStep) {
    // The shown texts read back as the same duration, give or take the
    // rounding of the display and of the (possibly next) exponent.
    for (unsigned w = 0; w <= 0xFFFF; w += 7) {
        const auto word = static_cast<std::uint16_t>(w);
        const long long ms = static_cast<long long>(word >> 4) * (1LL << (2 * (word & 15))) * 100;
        if (ms > 864000000LL) continue;
        const TLogTimeTexts t = DecodeLogTime(word);
        bool error = true;
        const std::uint16_t again = EncodeLogTime(t.Hours, t.Minutes, t.Seconds, error);
        ASSERT_FALSE(error) << w;
        const long long back = static_cast<long long>(again >> 4) * (1LL << (2 * (again & 15))) * 100;
        const long long half = (1LL << (2 * (word & 15))) * 50;
        EXPECT_LE(std::llabs(back - ms), 5 * half + 100) << w;
    }
}

}  // namespace
}  // namespace qv
