#include "settings/validators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/codecs.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

using namespace std::string_literals;

class Validators : public ::testing::Test {
protected:
    Validators() { services.settings = &top; }
    void Cycle() {
        top.MarkDirty();
        top.Refresh();
    }

    test::FakeServices services;
    VSettingTop top{services};
};

// Week times as second, minute, hour (BCD), day of the week (1 Monday).
std::uint32_t WeekTime(int day, int hourBcd, int minuteBcd = 0) {
    return static_cast<std::uint32_t>(day << 24 | hourBcd << 16 | minuteBcd << 8);
}

TEST_F(Validators, WindowOverTheWeekEnd) {
    struct Case {
        const char* name;
        std::uint32_t start, stop;
        std::uint8_t before, after;
    };
    const Case cases[] = {
        {"Saturday 20:00 to Monday 06:00", WeekTime(6, 0x20), WeekTime(1, 0x06), 0x00, 0x0A},
        {"Monday to Friday", WeekTime(1, 0x06), WeekTime(5, 0x20), 0xFF, 0xF5},
        {"same day, earlier hour", WeekTime(3, 0x20), WeekTime(3, 0x06), 0x40, 0x4A},
        {"same minute, earlier second", WeekTime(3, 0x20, 0x30) | 5, WeekTime(3, 0x20, 0x30) | 4, 0, 0x0A},
        {"equal times", WeekTime(3, 0x20), WeekTime(3, 0x20), 0x0A, 0x00},
        {"hour 0x20 after 0x19 unsigned", WeekTime(7, 0x80), WeekTime(7, 0x19), 0, 0x0A},
    };
    for (const Case& c : cases) {
        auto* bits = top.Make<VSettingByte>();
        auto* start = top.Make<VSVBA_4>(c.start);
        auto* stop = top.Make<VSVBA_4>(c.stop);
        bits->LoadValue(c.before);
        top.RequestCommit();
        bits->MakeDependant<VSettingBitValidatorBypassOverSunday>(0x0A, start, stop);
        Cycle();
        EXPECT_EQ(bits->GetValue(), c.after) << c.name;
    }
}

std::string Stored(const std::string& number) {
    bool error = false;
    const std::vector<std::uint8_t> bytes = EncodePhoneSemiOctetsInverted(number, error);
    return std::string(bytes.begin(), bytes.end()) + '\0';
}

std::string Shown(const std::string& stored) {
    const std::string plain = stored.substr(0, stored.size() - 1);
    return DecodePhoneSemiOctetsInverted({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
}

struct InternumCase {
    const char* number;
    const char* prefix;
    bool bit;
    int userLevel;
    const char* result;
};

const InternumCase kSemiOctetCases[] = {
    {"602909909", "+420", true, 2, "+420602909909"},
    {"602909909", "420", true, 2, "+420602909909"},
    {"6029099091", "+1", true, 2, "+16029099091"},
    {"60290990", "+420", true, 2, "60290990"},         // too short to be national
    {"+420602909909", "+49", true, 2, "+420602909909"},  // already international
    {"+60290990999", "+49", true, 2, "+60290990999"},
    {"p602909909", "+49", true, 2, "p602909909"},       // begins with the "+" digit: left alone
    {"602909909", "+420", false, 2, "602909909"},       // bit clear
    {"602909909", "+420", false, 0, "+420602909909"},   // the basic level always converts
    {"602909909", "", true, 2, "602909909"},            // no prefix: kept as it is
    {"602909909", "+", true, 2, "602909909"},
    {"12345678901234567890", "+420", true, 2, "+42012345678901234567890"},
};

TEST_F(Validators, NationalNumbersBecomeInternationalInSemiOctets) {
    for (const InternumCase& c : kSemiOctetCases) {
        services.userLevel = c.userLevel;
        auto* always = top.Make<VSettingBit>();
        always->LoadValue(c.bit ? 1 : 0);
        auto* number = top.Make<VSVBA_TelNumPDU>();
        number->LoadBytes(Stored(c.number));
        always->MakeDependant<VValidatorNumToInternumPDU>(number, c.prefix);
        top.RequestCommit();
        EXPECT_EQ(Shown(number->GetBytes()), c.result) << c.number << " " << c.prefix;
        EXPECT_EQ(number->GetBytes().back(), '\0');
    }
    // Digit count and filler nibble of the stored form.
    auto* always = top.Make<VSettingBit>();
    always->LoadValue(1);
    auto* number = top.Make<VSVBA_TelNumPDU>();
    number->LoadBytes(Stored("60290990"s + "9"));
    always->MakeDependant<VValidatorNumToInternumPDU>(number, "+42");
    top.RequestCommit();
    EXPECT_EQ(number->GetBytes(), Stored("+42602909909"));
    EXPECT_EQ(number->GetBytes().substr(0, 2), "\xF4\x6E");
}

// The hexadecimal digit text form of a number ("0C91246020099990" and 0).
std::string OpenForm(const std::string& number) {
    bool error = false;
    const std::vector<std::uint8_t> plain = EncodePhoneSemiOctets(number, error);
    std::string text;
    for (size_t i = 0; i < plain.size(); ++i) {
        static const char kHex[] = "0123456789ABCDEF";
        const std::uint8_t b = plain[i];
        // Digits are the hexadecimal digits of their semi-octets: * A, # B,
        // + C, B D, D E.
        text += kHex[b >> 4];
        text += kHex[b & 0x0F];
    }
    return text + '\0';
}

TEST_F(Validators, NationalNumbersBecomeInternationalInDigitText) {
    ASSERT_EQ(OpenForm("+420602909909"), "0C91246020099990\0"s);
    const InternumCase cases[] = {
        {"602909909", "+420", true, 2, "+420602909909"},
        {"60290990", "420", true, 2, "+42060290990"},   // eight digits are enough here
        {"6029099", "420", true, 2, "6029099"},         // seven are not
        {"602909", "420", true, 2, "602909"},
        {"+420602909909", "+49", true, 2, "+420602909909"},
        {"+60290990999", "+49", true, 2, "+60290990999"},
        {"p60290990999", "+49", true, 2, "p60290990999"},
        {"602909909", "+420", false, 2, "602909909"},
        {"602909909", "+420", false, 0, "+420602909909"},
        {"602909909", "", true, 2, "602909909"},
        {"60*2909909", "+420", true, 2, "+42060*2909909"},
    };
    for (const InternumCase& c : cases) {
        services.userLevel = c.userLevel;
        auto* always = top.Make<VSettingBit>();
        always->LoadValue(c.bit ? 1 : 0);
        auto* number = top.Make<VSVBA_TelNumOpen>();
        number->LoadBytes(OpenForm(c.number));
        always->MakeDependant<VValidatorNumToInternumOpen>(number, c.prefix);
        top.RequestCommit();
        EXPECT_EQ(number->GetBytes(), OpenForm(c.result)) << c.number << " " << c.prefix;
    }
    // Texts that do not read as whole pairs of hexadecimal digits (as a dump
    // may hold them) stay as they are: the terminating 0 is no digit.
    const std::string unreadable[] = {
        "0B81" "26099090909"s + '\0',   // an odd number of digit characters
        "0B81" "2609909G9099"s + '\0',  // a character that is no digit
        "1681" "260990909F"s + '\0',    // more digits declared than written
    };
    for (const std::string& text : unreadable) {
        services.userLevel = 0;
        auto* always = top.Make<VSettingBit>();
        auto* number = top.Make<VSVBA_TelNumOpen>();
        number->LoadBytes(text);
        always->MakeDependant<VValidatorNumToInternumOpen>(number, "+420");
        top.RequestCommit();
        const std::string& after = number->GetBytes();
        EXPECT_EQ(after, text);
        EXPECT_EQ(after.find('\0'), after.size() - 1) << "one terminating 0, and no other";
    }
    // With a minimum of 9 digits eight stay as typed, as in the other form.
    auto* always = top.Make<VSettingBit>();
    always->LoadValue(1);
    for (const auto& [typed, result] : {std::pair{"60290990", "60290990"}, std::pair{"602909909", "+420602909909"}}) {
        auto* number = top.Make<VSVBA_TelNumOpen>();
        number->LoadBytes(OpenForm(typed));
        always->MakeDependant<VValidatorNumToInternumOpen>(number, "+420")->SetMinimumDigits(9);
        top.RequestCommit();
        EXPECT_EQ(number->GetBytes(), OpenForm(result)) << typed;
    }
}

// A number's leading 0 marked as the trunk prefix ("(0)" as typed) goes
// where the prefix is put before it, in both forms; unmarked, or no longer
// the marked bytes, it is a digit like any other.
TEST_F(Validators, AMarkedTrunkZeroGoesWithThePrefix) {
    struct Case {
        bool open;
        bool marked;
        const char* result;
    };
    const Case cases[] = {
        {false, true, "+420602909909"},
        {false, false, "+4200602909909"},
        {true, true, "+420602909909"},
        {true, false, "+4200602909909"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open ? "digit text" : "semi-octets") + (c.marked ? ", marked" : ""));
        auto* always = top.Make<VSettingBit>();
        always->LoadValue(1);
        VSettingVarByteArray* number = nullptr;
        if (c.open) {
            number = top.Make<VSVBA_TelNumOpen>();
            number->LoadBytes(OpenForm("0602909909"));
            always->MakeDependant<VValidatorNumToInternumOpen>(number, "+420");
        } else {
            number = top.Make<VSVBA_TelNumPDU>();
            number->LoadBytes(Stored("0602909909"));
            always->MakeDependant<VValidatorNumToInternumPDU>(number, "+420");
        }
        number->MarkTrunkZero(c.marked ? number->GetBytes() : std::string());
        top.RequestCommit();
        EXPECT_EQ(number->GetBytes(), c.open ? OpenForm(c.result) : Stored(c.result));
        EXPECT_FALSE(number->HoldsTrunkZero()) << "the mark stays with the bytes it was made for";
    }
}

}  // namespace
}  // namespace qv
