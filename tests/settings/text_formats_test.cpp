// The text formats of the bindings, without controls: the edit formats of
// bytes and words, the log-time file text and the string conversions, under
// a comma and a point locale, with the validity period and the phone numbers
// checked against independent implementations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/format_settings.h"
#include "settings/codecs.h"
#include "settings/edit_bindings.h"
#include "settings/string_bindings.h"
#include "tests/debug_alerts.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

namespace qv {
namespace {

class Formats : public ::testing::Test {
protected:
    void SetUp() override { services.settings = &top; }
    // A byte format bound to nothing, showing `view`.
    template <typename T, typename... Args>
    T* Byte(std::uint8_t view, Args&&... args) {
        auto* value = top.Make<VSettingByte>();
        auto* binding = value->MakeDependant<T>(nullptr, std::forward<Args>(args)...);
        binding->SetViewValue(view);
        return binding;
    }
    template <typename T, typename... Args>
    T* Word(std::uint16_t view, Args&&... args) {
        auto* value = top.Make<VSettingWord>();
        auto* binding = value->MakeDependant<T>(nullptr, std::forward<Args>(args)...);
        binding->SetViewValue(view);
        return binding;
    }
    VSettingWord2LogTime* LogTime(std::uint16_t view) {
        auto* binding = top.Make<VSettingWord>()->MakeDependant<VSettingWord2LogTime>();
        binding->SetViewValue(view);
        return binding;
    }
    template <typename T>
    T* String() {
        return top.Make<VSettingVarByteArray>()->MakeDependant<T>(nullptr);
    }

    test::FakeServices services;
    VSettingTop top{services};
    ScopedFormatSettings locale;
};

struct ReadCase {
    const char* text;
    int value;
    bool error;
};

template <typename TBinding>
void ExpectReads(const TBinding& binding, std::initializer_list<ReadCase> cases) {
    for (const ReadCase& c : cases) {
        bool error = !c.error;
        EXPECT_EQ(binding.TextToValue(c.text, error), c.value) << '"' << c.text << '"';
        EXPECT_EQ(error, c.error) << '"' << c.text << '"';
    }
}

// Every number the format can show reads back as itself without error.
template <typename TBinding>
void ExpectRoundTrips(const TBinding& binding, int from, int to, int skipFrom = 1, int skipTo = 0) {
    for (int v = from; v <= to; ++v) {
        if (v >= skipFrom && v <= skipTo) continue;
        const std::string text = binding.ValueText(static_cast<typename TBinding::TNumber>(v));
        bool error = true;
        EXPECT_EQ(binding.TextToValue(text, error), v) << '"' << text << '"';
        EXPECT_FALSE(error) << '"' << text << '"';
    }
}

TEST_F(Formats, IntervalUnderBothLocales) {
    for (const char separator : {',', '.'}) {
        FormatSettings().DecimalSeparator = separator;
        const auto* b = Byte<VSettingByte2Interval>(7, " s", 1, 10, 200);
        EXPECT_EQ(b->ValueText(25), std::string("2") + separator + "5 s");
        ExpectReads(*b, {{"2.5", 25, false},
                         {"2,5", 25, false},
                         {"", 10, true},       // unreadable: the current value (7), clamped
                         {"0.9", 10, true},    // exactly Min - 1, the parse default: unreadable
                         {"0.5", 10, true},    // below Min - 1: Min
                         {"25", 200, true},    // above Max
                         {"$10", 10, true},    // decimal only
                         {"20", 200, false}});
        ExpectRoundTrips(*b, 10, 200);
    }
    // Without clamping the current value shows through an unreadable text.
    const auto* plain = Byte<VSettingByte2Interval>(42, "", 0, 0, 255);
    ExpectReads(*plain, {{"abc", 42, true}, {"-1", 42, true}, {"-2", 0, true}, {"255", 255, false}});
    ExpectRoundTrips(*plain, 0, 255);
}

TEST_F(Formats, SignedAndUnsignedWholeNumbers) {
    const auto* b = Byte<VSettingByte2Interval2>(5, -10, 10);
    EXPECT_EQ(b->ValueText(246), "-10");
    ExpectReads(*b, {{"-10", 246, false}, {"abc", 5, true}, {"11", 5, true}, {"$0A", 10, false}, {"", 5, true}});
    ExpectRoundTrips(*b, 0, 10);
    ExpectRoundTrips(*b, 246, 255);
    const auto* u = Byte<VSettingByte2Interval2>(0, 0, 255);
    EXPECT_EQ(u->ValueText(200), "200");
    ExpectRoundTrips(*u, 0, 255);
}

TEST_F(Formats, ValidityPeriodExamples) {
    const auto* b = Byte<VSettingByte2ValidityPeriod>(0);
    ExpectReads(*b, {{"3", 169, false},
                     {"0", 169, true},
                     {"", 169, true},
                     {"4m", 0, true},
                     {"12h 10m", 144, false},
                     {"1t", 173, false},
                     {"64t", 255, true},
                     {"abc", 169, true}});
    EXPECT_EQ(b->ValueText(0), "5m");
    EXPECT_EQ(b->ValueText(11), "1h");
    EXPECT_EQ(b->ValueText(173), "7");
    EXPECT_EQ(b->ValueText(167), "1");
    EXPECT_EQ(b->ValueText(196), "30");
    EXPECT_EQ(b->ValueText(197), "5t");
    ExpectRoundTrips(*b, 0, 255);
}

// The language's letters show a period; a text reads as the first language
// whose letters it is written in says, the language's own first, so that
// a file saved in one language reads the same in the others (weeks "t" in
// Czech, hours "S" in German); a text in no language's letters as they
// stand reads in the language's own, in either case.
TEST_F(Formats, ValidityPeriodUsesTheLanguagesUnitLetters) {
    const auto letters = [](const char* units) {
        return [units](const std::string& section, const std::string& key, const std::string& def) {
            return section == "General" && key == "TimeUnitNames" ? std::string(units) : def;
        };
    };
    services.suffixedText = letters("wXYdhms");
    services.plainText = letters("wXYdhms");
    const auto* b = Byte<VSettingByte2ValidityPeriod>(0);
    EXPECT_EQ(b->ValueText(197), "5w");
    EXPECT_EQ(b->ValueText(17), "1h 30m");
    ExpectReads(*b, {{"1w", 173, false}, {"1t", 0, true}, {"1H 30M", 17, false}});
    services.otherLanguages = {letters("tRMDhms"), letters("WJMTSms")};
    ExpectReads(*b, {{"1w", 173, false},
                     {"1t", 173, false},
                     {"1W", 173, false},
                     {"1S 30m", 17, false},
                     {"1h 30m", 17, false},
                     {"1H 30M", 17, false},
                     {"40T", 198, false},
                     {"1t 1S", 0, true}});
}

// Periods of 3GPP TS 23.040, 9.2.3.12.1, computed apart from the binding.
TEST_F(Formats, ValidityPeriodAgreesWithTheStandardsTable) {
    const std::string script =
        "for v in range(256):\n"
        "    if v <= 143: s = (v + 1) * 5 * 60\n"
        "    elif v <= 167: s = 12 * 3600 + (v - 143) * 30 * 60\n"
        "    elif v <= 196: s = (v - 166) * 86400\n"
        "    else: s = (v - 192) * 7 * 86400\n"
        "    print(v, s)\n";
    int status = -1;
    const std::string table = test::RunTool("/usr/bin/python3 -c '" + script + "'", &status);
    ASSERT_EQ(status, 0);
    const auto* b = Byte<VSettingByte2ValidityPeriod>(0);
    std::istringstream lines(table);
    int v = 0;
    long seconds = 0;
    int rows = 0;
    while (lines >> v >> seconds) {
        ++rows;
        bool error = true;
        EXPECT_EQ(b->TextToValue(std::to_string(seconds) + "s", error), v) << seconds;
        EXPECT_FALSE(error);
        // One second more needs the next period.
        if (v < 255) {
            EXPECT_EQ(b->TextToValue(std::to_string(seconds + 1) + "s", error), v + 1) << seconds + 1;
        }
    }
    EXPECT_EQ(rows, 256);
    // The boundaries between the steps.
    ExpectReads(*b, {{"720m", 143, false},
                     {"750m", 144, false},
                     {"24h", 167, false},
                     {"2D", 168, false},
                     {"30D", 196, false},
                     {"5t", 197, false},
                     {"63t", 255, false}});
}

TEST_F(Formats, Tenths) {
    FormatSettings().DecimalSeparator = ',';
    const auto* b = Byte<VSettingByte2Tenths>(33, " V");
    EXPECT_EQ(b->ValueText(160), "16,0 V");
    ExpectReads(*b, {{"$10", 160, false}, {"2.5", 25, false}, {"x", 33, true}, {"30", 255, true}, {"-0.1", 33, true}, {"-1", 0, true}});
    ExpectRoundTrips(*b, 0, 255);
}

TEST_F(Formats, IntervalBcd) {
    const auto* b = Byte<VSettingByte2IntervalBCD>(0x05, 0, 59);
    EXPECT_EQ(b->ValueText(0x05), "05");
    EXPECT_EQ(b->ValueText(0x59), "59");
    ExpectReads(*b, {{"75", 0x59, true}, {"x", 0x05, true}, {"7", 0x07, false}, {"", 0x05, true}});
    for (int n = 0; n <= 59; ++n) {
        const auto bcd = static_cast<std::uint8_t>(n / 10 * 16 + n % 10);
        bool error = true;
        EXPECT_EQ(b->TextToValue(b->ValueText(bcd), error), bcd);
        EXPECT_FALSE(error);
    }
}

TEST_F(Formats, RangeMappings) {
    FormatSettings().DecimalSeparator = '.';
    // A temperature in tenths over the whole byte: every byte shows apart.
    const auto* t = Byte<VSettingByte2IntervalShrinked>(0, -550, 1250, " \xB0" "C", 1, 0, 255);
    EXPECT_EQ(t->ValueText(0), "-55.0 \xB0" "C");
    EXPECT_EQ(t->ValueText(255), "125.0 \xB0" "C");
    ExpectReads(*t, {{"-55", 0, false}, {"125", 255, false}, {"-56", 0, true}, {"126", 255, true}, {"x", 0, true}});
    ExpectRoundTrips(*t, 0, 255);

    const auto* w = Word<VSettingWord2IntervalShrinked>(0, "", 0, -1000, 1000, -1000, 1000);
    EXPECT_EQ(w->ValueText(0xFC18), "-1000");
    ExpectReads(*w, {{"-1000", 0xFC18, false}, {"1000", 1000, false}, {"1001", 1000, true}});
    ExpectRoundTrips(*w, 0, 1000);
    ExpectRoundTrips(*w, 0xFC18, 0xFFFF);

    // A shown range wider than 16 bits of storage is stored saturated.
    const auto* s = Word<VSettingWord2IntervalShrinked>(0, "", 0, 0, 100000, -40000, 40000);
    ExpectReads(*s, {{"0", 0x8000, false}, {"100000", 0x7FFF, false}});
}

// A unit that begins with a digit (a range file may give one) is not read
// as more digits of the number: every value's text reads back as itself,
// and a number typed without the unit is read as typed.
TEST_F(Formats, AUnitBeginningWithADigitStaysApartFromTheNumber) {
    FormatSettings().DecimalSeparator = '.';
    // The range file line 2="5",0,0,10: level 5 shows as "55".
    const auto* level = Byte<VSettingByte2IntervalShrinked>(0, 0, 10, "5", 0, 0, 255);
    EXPECT_EQ(level->ValueText(128), "55");
    ExpectReads(*level, {{"55", 128, false}, {"5", 128, false}, {"105", 255, false}, {"115", 255, true}});
    const auto* fine = Byte<VSettingByte2IntervalShrinked>(0, 0, 1000, "5", 1, 0, 255);
    ExpectRoundTrips(*fine, 0, 255);
    const auto* word = Word<VSettingWord2IntervalShrinked>(0, "2 m", 1, 0, 1000, 0, 1000);
    ExpectReads(*word, {{"12.52 m", 125, false}, {"12.5", 125, false}});
    ExpectRoundTrips(*word, 0, 1000);
    const auto* interval = Byte<VSettingByte2Interval>(0, "5 s", 1, 0, 200);
    ExpectRoundTrips(*interval, 0, 200);
    const auto* tenths = Byte<VSettingByte2Tenths>(0, "7V");
    ExpectRoundTrips(*tenths, 0, 255);
}

TEST_F(Formats, AnEmptyRangeNeverDivides) {
    test::ExpectDebugAlerts alerts(2);  // each empty range, when it is bound
    const auto* shown = Byte<VSettingByte2IntervalShrinked>(0, 5, 5, "", 0, 10, 20);
    const auto* raw = Word<VSettingWord2IntervalShrinked>(0, "", 0, 0, 100, 7, 7);
    for (int v : {0, 7, 255}) {
        EXPECT_EQ(shown->ValueText(static_cast<std::uint8_t>(v)), "5");
        EXPECT_EQ(raw->ValueText(static_cast<std::uint16_t>(v)), "0");
    }
    ExpectReads(*shown, {{"5", 10, false}, {"6", 10, true}, {"4", 10, true}, {"", 10, true}});
    ExpectReads(*raw, {{"0", 7, false}, {"50", 7, true}});
}

TEST_F(Formats, LogTimeFileText) {
    const auto* b = LogTime(0x3840);
    std::string text;
    b->ValueToText(0x3840, text);
    EXPECT_EQ(text, "0:1:30.0");
    b->ValueToText(0x2333, text);
    EXPECT_EQ(text, "1:00:00.0");
    ExpectReads(*b, {{"0:1:30.0", 0x3840, false},
                     {"1:30:0", PackLogTime(54000), false},
                     {"100:0:0", 0x3840, true},
                     {"1:2001:0", 0x3840, true},
                     {"0:0:4000.1", 0x3840, true},
                     {"0:0:$10", PackLogTime(160), false},
                     {"1.30:0", 0x3840, true},
                     {"1:30", 0x3840, true}});
}

// A word's file text loads back as a word whose text is stable: the same
// text for every word the encoder makes, and after one load for the others
// (a mantissa above 2048 has no word of the same duration among them).
TEST_F(Formats, LogTimeFileTextIsStableForEveryWord) {
    const auto* b = LogTime(0);
    auto save = [&](std::uint16_t w) {
        std::string text;
        b->ValueToText(w, text);
        return text;
    };
    int loaded = 0;
    for (int w = 0; w <= 0xFFFF; ++w) {
        const std::string text = save(static_cast<std::uint16_t>(w));
        bool error = false;
        const std::uint16_t back = b->TextToValue(text, error);
        if (error) continue;  // beyond the file text's 99 hours
        ++loaded;
        const std::string again = save(back);
        const std::uint64_t tenths = static_cast<std::uint64_t>(w >> 4) << (2 * (w & 15));
        if (PackLogTime(tenths) == w) {
            ASSERT_EQ(again, text) << w;
        }
        const std::uint16_t twice = b->TextToValue(again, error);
        // Else rounded up to 100 hours, beyond the file text.
        if (!error) {
            ASSERT_EQ(save(twice), again) << w;
        }
    }
    EXPECT_GT(loaded, 20000);
}

// --- Strings -----------------------------------------------------------------

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

TEST_F(Formats, ServiceCentreNumbers) {
    const auto* b = String<VSVBA2TComboBox_SCA>();
    struct Case {
        const char* text;
        const char* value;
        bool error;
    } cases[] = {
        {"Eurotel \"+420602909909\"", "+420602909909", false},
        {"+420 602 909 909", "+420 602 909 909", false},
        {"Eurotel +420602909909", " +420602909909", false},
        {"O2 +420602909909", " +420602909909", false},  // the "2" is the name's
        {"Vodafone 3", " 3", false},
        {"Operator \"+42a\"", "", true},
        {"", "", false},
        {"+420602909909\"", "", true},  // a closing quote without an opening one
        {"Eurotel", "", true},
    };
    for (const Case& c : cases) {
        bool error = !c.error;
        EXPECT_EQ(b->TextToBytes(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(Formats, DeviceLanguageCodes) {
    const auto* b = String<VSVBA2TComboBox_QVLang>();
    bool error = true;
    EXPECT_EQ(b->TextToBytes("enu (Angli\xE8tina)", error), "enu");
    EXPECT_FALSE(error);
    EXPECT_EQ(b->TextToBytes("cze", error), "cze");
    EXPECT_FALSE(error);
    for (const char* bad : {"en", "engl", "", "(cze)"}) {
        b->TextToBytes(bad, error);
        EXPECT_TRUE(error) << bad;
    }
}

TEST_F(Formats, MemoAndCommandList) {
    const auto* memo = String<VSVBA2TMemo>();
    bool error = true;
    EXPECT_EQ(memo->TextToBytes("abc\r\ndef", error), "abcdef");
    EXPECT_EQ(memo->TextToBytes("abc\r\n\r\ndef", error), "abc");
    EXPECT_FALSE(error);

    const auto* list = String<VHaskStringList2TMemoLines>();
    EXPECT_EQ(list->TextToBytes("AT+X\r\nAT+Y", error), std::string("\x04" "AT+X\x04" "AT+Y", 10) + '\0');
    EXPECT_FALSE(error);
    EXPECT_EQ(list->TextToBytes("AT+X\r\n\r\nAT+Y", error), std::string("\x04" "AT+X") + '\0');
    EXPECT_EQ(list->TextToBytes("", error), std::string(1, '\0'));
    EXPECT_EQ(list->BytesToText(std::string("\x04" "AT+X\x04" "AT+Y", 10) + '\0'), "AT+X\r\nAT+Y");
    EXPECT_EQ(list->BytesToText("\x04" "AT+X"), "");  // no end byte
    // A line longer than its length byte can say ends the list there.
    EXPECT_EQ(list->TextToBytes("ab\r\n" + std::string(256, 'x'), error), std::string("\x02" "ab") + '\0');
    EXPECT_TRUE(error);
}

TEST_F(Formats, PhoneNumberForms) {
    const auto* pdu = String<VSVBA_TelNumPDU2TEdit>();
    const auto* open = String<VSVBA_TelNumOpen2TEdit>();
    struct Case {
        const char* text;
        const char* pduBytes;
        const char* openText;  // without the 0 byte
        bool error;
        const char* shown;
    } cases[] = {
        {"+420602909909", "F3 6E DB 9F DF F6 66 6F 00", "0C91246020099990", false, "+420602909909"},
        {"123,161", "FC 5E DE 0C 00", "03A121F3", false, "123,161"},
        {"12a", "FD 7E DE 00", "028121", true, "12"},
        {"", "00", "", false, ""},
        {"*12", "00", "", true, ""},
        {"12,300", "FD 7E DE 00", "028121", true, "12"},
        // The form keeps 20 digits: a 21st would be lost, which is an error.
        {"123456789012345678901", "EB 7E DE BC 9A 78 F6 DE BC 9A 78 F6 00", "148121436587092143658709", true,
         "12345678901234567890"},
    };
    for (const Case& c : cases) {
        bool error = !c.error;
        const std::string bytes = pdu->TextToBytes(c.text, error);
        EXPECT_EQ(Hex(bytes), c.pduBytes) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(pdu->BytesToText(bytes), c.shown) << c.text;
        error = !c.error;
        const std::string text = open->TextToBytes(c.text, error);
        EXPECT_EQ(text, std::string(c.openText) + '\0') << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(open->BytesToText(text), c.shown) << c.text;
    }
    EXPECT_EQ(pdu->BytesToText(""), "?");
    EXPECT_EQ(open->BytesToText(""), "?");
    EXPECT_EQ(open->BytesToText(std::string("0C9", 3)), "");
}

// The hexadecimal digit form is what an independent PDU encoder writes for
// the address, and the semi-octet form its bytes inverted with a 0 byte.
TEST_F(Formats, PhoneNumbersAgreeWithAnIndependentPduEncoder) {
    int status = -1;
    test::RunTool("/usr/bin/perl -MDevice::Gsm::Pdu -e 1 2>&1", &status);
    ASSERT_EQ(status, 0) << "libdevice-gsm-perl is installed by scripts/deps.sh";
    std::vector<std::string> numbers;
    std::string arguments;
    for (int digits = 1; digits <= 20; ++digits) {
        std::string national;
        for (int i = 0; i < digits; ++i) national += static_cast<char>('0' + (7 * i + digits) % 10);
        for (const std::string& n : {national, "+" + national}) {
            numbers.push_back(n);
            arguments += " " + n;
        }
    }
    const std::string out = test::RunTool(
        "/usr/bin/perl -MDevice::Gsm::Pdu -e 'print Device::Gsm::Pdu::encode_address($_), \"\\n\" for @ARGV'" +
            arguments,
        &status);
    ASSERT_EQ(status, 0);
    const auto* pdu = String<VSVBA_TelNumPDU2TEdit>();
    const auto* open = String<VSVBA_TelNumOpen2TEdit>();
    std::istringstream lines(out);
    for (const std::string& number : numbers) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << number;
        bool error = true;
        EXPECT_EQ(open->TextToBytes(number, error), expected + '\0') << number;
        EXPECT_FALSE(error);
        std::string inverted;
        for (size_t i = 0; i + 1 < expected.size(); i += 2) {
            inverted += static_cast<char>(~std::stoi(expected.substr(i, 2), nullptr, 16));
        }
        EXPECT_EQ(pdu->TextToBytes(number, error), inverted + '\0') << number;
        EXPECT_EQ(pdu->BytesToText(inverted + '\0'), number);
    }
}

}  // namespace
}  // namespace qv
