/*
 * Tests the time-valued byte strings: the device clock, the modem clock text, the time-zone rules
 * and the week time with its text, parts and XML. The fixture holds a fake clock set to kSunday
 * and a fake zone under scope objects, and the Written helper writes one value through its layout
 * element at 0 in a 2048-byte image and returns the showing bytes. Two tests swap in
 * SystemTimeZone and set TZ through EnvTz, then compare the results with the system's `date` or
 * with bytes for real zones.
 */
#include "settings/time_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using namespace std::string_literals;

// Each int is truncated to a char, so lists of 0..255, including zero bytes, spell binary strings.
std::string Bytes(const std::vector<int>& bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// Sunday 2024-03-10 11:34:50 UTC, 12:34:50 in Prague (winter time).
constexpr std::int64_t kSunday = 1710070490;

// The 60 and 120 reappear as the last two little-endian words of the time-zone rules written in
// the first test (0x3C 0x00, 0x78 0x00 for Prague).
const TTimeZoneRules kPrague{60, 120, {3, 5, 0, 2, 0, 0}, {10, 5, 0, 3, 0, 0}};

class TimeValues : public ::testing::Test {
protected:
    // No value written here is longer than 18 bytes, so every write at 0 fits in the 2048 bytes.
    TimeValues() {
        services.settings = &top;
        image.SetMemorySize(2048);
    }

    // A real layout write at 0.
    std::string Written(VSettingVarByteArray* value) {
        image.ClearShowingStates();
        int end = 0;
        // Passing false makes this a real write, which takes the time; the first test passes true
        // to only measure.
        EXPECT_TRUE(value->GetEep()->Write(image, end, false));
        std::string out;
        for (int i = 0; i < end; ++i) out.push_back(static_cast<char>(image.GetShowingByte(i)));
        return out;
    }

    test::FakeServices services;
    VSettingTop top{services};
    VConfigByteArray image{services};
    // The scope objects are declared after the clock and zone they take, so they are built after
    // them and destroyed before them.
    FakeWallClock clock{kSunday};
    FakeTimeZone zone{60, kPrague};
    ScopedWallClock clockScope{clock};
    ScopedTimeZone zoneScope{zone};
};

TEST_F(TimeValues, ClockValuesTakeThePcTimeWhenWritten) {
    struct Case {
        const char* name;
        VSettingVarByteArray* value;
        std::string before;  // at creation
        std::string written;
    };
    // The written time is the clock plus ten seconds: kSunday is 12:34:50 local, so 12:35:00.
    // Clock bytes are second, minute and hour in BCD, then weekday (07, Sunday), day, month and
    // year. In the length-first text, 0x11 is the 17 characters of "24/03/10,12:35:00".
    const Case cases[] = {
        {"device clock, local time", top.Make<VSVBA_7>(true), std::string(7, '\0'),
         Bytes({0x00, 0x35, 0x12, 0x07, 0x10, 0x03, 0x24})},
        {"device clock, UTC", top.Make<VSVBA_7>(false), std::string(7, '\0'),
         Bytes({0x00, 0x35, 0x11, 0x07, 0x10, 0x03, 0x24})},
        {"modem clock text, zero-terminated", top.Make<VSVBA_TimeATCCLK>(true, false), "\0"s, "24/03/10,12:35:00\0"s},
        {"modem clock text, length first", top.Make<VSVBA_TimeATCCLK>(false, false), "\0"s, "\x11" "24/03/10,12:35:00"},
        {"modem clock text, UTC", top.Make<VSVBA_TimeATCCLK>(true, true), "\0"s, "24/03/10,11:35:00\0"s},
        {"time-zone rules", top.Make<VSVBA_TZIbrodan>(), std::string(18, '\0'),
         Bytes({0, 0, 2, 5, 0, 3, 0, 0, 0, 3, 5, 0, 0x10, 0, 60, 0, 120, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSettingVarByteArray* v = c.value;
        EXPECT_EQ(v->GetBytes(), c.before);
        // Measuring gives the full length and takes nothing from the clock.
        int end = 0;
        // Measuring reports the full written length but leaves the bytes at their creation value.
        EXPECT_TRUE(v->GetEep()->Write(image, end, true));
        EXPECT_EQ(end, static_cast<int>(c.written.size()));
        EXPECT_EQ(v->GetBytes(), c.before);

        EXPECT_EQ(Written(v), c.written);
        EXPECT_EQ(v->GetBytes(), c.written);
        bool error = false;
        // Reading the showing bytes back measures the same length, so the write and the read agree
        // on the form.
        EXPECT_EQ(v->GetEep()->Measure(image, 0, error, bsShowingValid), static_cast<int>(c.written.size()));
        EXPECT_FALSE(error);
        // They take no part in XML.
        EXPECT_TRUE(v->LoadFromXml());
        EXPECT_TRUE(v->SaveToXml());
    }
}

TEST_F(TimeValues, RevertTakesTheTimeAndReportsAChange) {
    auto* rtc = top.Make<VSVBA_7>(true);
    int changes = 0;
    rtc->OnChange = [&](VSettingVarByteArray*, const std::string&) { ++changes; };
    EXPECT_TRUE(rtc->Revert());
    EXPECT_EQ(rtc->GetBytes()[0], 0x00);
    // Revert returns true both times, but OnChange fires only once, because the second revert
    // leaves the bytes equal.
    EXPECT_TRUE(rtc->Revert());  // still a change, though the bytes are equal
    EXPECT_EQ(changes, 1);
    // Every refresh cycle reverts clean values: the clock follows the PC.
    clock.Set(kSunday + 9);
    top.MarkDirty();
    top.Refresh();
    EXPECT_EQ(rtc->GetBytes()[0], 0x09);
}

// Sets TZ for its lifetime; on destruction it restores the old value, or sets an empty string if
// TZ was unset.
class EnvTz {
public:
    explicit EnvTz(const char* value) : saved_(std::getenv("TZ") ? std::getenv("TZ") : "") {
        ::setenv("TZ", value, 1);
    }
    ~EnvTz() { ::setenv("TZ", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST_F(TimeValues, ModemClockTextAgreesWithDate) {
    SystemTimeZone system;
    ScopedTimeZone scope(system);
    auto* local = top.Make<VSVBA_TimeATCCLK>(true, false);
    auto* utc = top.Make<VSVBA_TimeATCCLK>(false, true);
    // Around Prague's change to summer time, and a southern summer.
    for (const std::int64_t t : {1711846789LL, 1711846790LL, 1735689599LL}) {
        clock.Set(t);
        for (const char* tz : {"Europe/Prague", "Australia/Sydney", "UTC"}) {
            EnvTz env(tz);
            // `date` is asked for t + 10 to match the ten seconds the binding writes ahead.
            const std::string at = " date -d @" + std::to_string(t + 10) + " +%y/%m/%d,%H:%M:%S";
            std::string expected = test::RunTool(std::string("TZ=") + tz + at);
            ASSERT_FALSE(expected.empty());
            // The trailing newline from `date` becomes the zero terminator of the local form; the
            // UTC form drops it and is preceded by the 0x11 length byte.
            expected.back() = '\0';
            EXPECT_EQ(Written(local), expected) << tz << " " << t;
            std::string expectedUtc = test::RunTool("TZ=UTC" + at);
            expectedUtc.pop_back();
            EXPECT_EQ(Written(utc), "\x11" + expectedUtc) << tz << " " << t;
        }
    }
}

TEST_F(TimeValues, TimeZoneRulesOfRealZones) {
    SystemTimeZone system;
    ScopedTimeZone scope(system);
    auto* rules = top.Make<VSVBA_TZIbrodan>();
    struct Case {
        const char* tz;
        std::string bytes;
    };
    const Case cases[] = {
        {"Europe/Prague", Bytes({0, 0, 2, 5, 0, 3, 0, 0, 0, 3, 5, 0, 0x10, 0, 0x3C, 0x00, 0x78, 0x00})},
        {"Australia/Sydney", Bytes({0, 0, 2, 1, 0, 0x10, 0, 0, 0, 3, 1, 0, 4, 0, 0x58, 0x02, 0x94, 0x02})},
        {"America/New_York", Bytes({0, 0, 2, 2, 0, 3, 0, 0, 0, 2, 1, 0, 0x11, 0, 0xD4, 0xFE, 0x10, 0xFF})},
        {"UTC", std::string(18, '\0')},
        {"Asia/Kathmandu", Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x59, 0x01, 0x59, 0x01})},
    };
    for (const Case& c : cases) {
        EnvTz env(c.tz);
        // Each zone's rules come from the system zone under TZ; UTC gives all zero bytes.
        EXPECT_EQ(Written(rules), c.bytes) << c.tz;
    }
}

TEST_F(TimeValues, WeekTimeText) {
    struct Case {
        std::string view;  // second, minute, hour (BCD), day
        const char* text;
        bool ok;
        std::string loaded;
    };
    const Case cases[] = {
        {"\x00\x00\x00\x01"s, "3 7:05:09", true, "\x09\x05\x07\x03"},
        {"\x00\x30\x00\x01"s, "1 0:30:00", true, "\x00\x30\x00\x01"s},
        {"\x09\x05\x07\x03", "3 7.05:09", false, "\x09\x05\x07\x03"},
        {"\x09\x05\x07\x03", "4 8:06", false, "\x09\x05\x07\x03"},
        {"\x09\x05\x07\x03", "  5 23::", true, "\x09\x05\x23\x05"},  // missing numbers keep theirs
        {"\x09\x05\x07\x03", ":10:", true, "\x09\x10\x07\x03"},
        {"\x59\x59\x23\x07", "7 23:59:59", true, "\x59\x59\x23\x07"},
        // Bytes that are no two BCD digits, as a device may hold them: as
        // they are, not as the number their nibbles would make.
        {"\x00\x00\x00\x01"s, "2 7:05:$5F", true, "\x5F\x05\x07\x02"},
        {"\x00\x00\x00\x01"s, "2 $A0:$0B:$FF", true, "\xFF\x0B\xA0\x02"},
        {"\x5F\x05\x07\x02", " 2 7:05:$", true, "\x5F\x05\x07\x02"},  // "$" without digits keeps the byte
    };
    // The view is changed in place, so a failed parse must leave it as it was, as the cases with
    // false show.
    for (const Case& c : cases) {
        std::string view = c.view;
        EXPECT_EQ(ParseBypassTimeText(c.text, view), c.ok) << c.text;
        EXPECT_EQ(view, c.loaded) << c.text;
        // Texts that begin with a space or a colon leave out numbers, so they do not come back out
        // of BypassTimeText unchanged and are not compared.
        if (c.ok && c.text[0] != ' ' && c.text[0] != ':') {
            EXPECT_EQ(BypassTimeText(view), c.text);
        }
    }
}

TEST_F(TimeValues, WeekTimeEditedInParts) {
    auto* window = top.Make<VSVBA_4>(0x01000000);  // Monday 00:00:00
    auto* view = window->MakeDependant<VSVBA_42BypassTime>();
    // Only parts 0 to 3 exist (second, minute, hour, day); 4 gives null.
    EXPECT_EQ(view->GetPart(4), nullptr);
    top.MarkDirty();
    top.Refresh();
    EXPECT_EQ(view->GetPart(3)->GetValue(), 1);

    // A binding changes the hour part.
    struct HourEdit : VSettingByteDependant {
        using VSettingByteDependant::VSettingByteDependant;
        void UserSets(std::uint8_t v) {
            ViewValue = v;
            Changed(this);
        }
    };
    auto* hour = view->GetPart(2)->MakeDependant<HourEdit>();
    // The counter is reset so that the one edit below must report exactly one change.
    services.configChanged = 0;
    hour->UserSets(0x07);
    EXPECT_EQ(window->GetBytes(), "\x00\x00\x07\x01"s);
    EXPECT_FALSE(window->IsClean());
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(services.configChanged, 1);
    top.RequestCommit();
    EXPECT_FALSE(view->IsModified());

    // The week time loaded from the device reaches the parts on refresh.
    window->LoadBytes("\x00\x30\x06\x05"s);
    top.RequestCommit();
    EXPECT_EQ(view->GetPart(1)->GetValue(), 0x30);
    EXPECT_EQ(view->GetPart(2)->GetValue(), 0x06);
    EXPECT_EQ(view->GetPart(3)->GetValue(), 0x05);

    // Setting a byte directly makes the value dirty; RequestRevert then brings back the bytes last
    // loaded.
    window->SetByte(0, 0x15);
    EXPECT_EQ(window->GetBytes(), "\x15\x30\x06\x05"s);
    EXPECT_FALSE(window->IsClean());
    top.RequestRevert();
    EXPECT_EQ(window->GetBytes(), "\x00\x30\x06\x05"s);
}

TEST_F(TimeValues, WeekTimeInXml) {
    VOrvXmlNode node("Start");
    auto* window = top.Make<VSVBA_4>(0x01003000);  // Monday 00:30:00
    auto* view = window->MakeDependant<VSVBA_42BypassTime>();
    // A view with no XML node takes part in the operations below without error.
    auto* unbound = top.Make<VSVBA_4>(0)->MakeDependant<VSVBA_42BypassTime>();
    view->SetXmlNode(&node);
    top.RequestCommit();
    EXPECT_TRUE(top.DoOperation(OpSaveToXml));
    EXPECT_EQ(node.GetText(), "1 0:30:00");

    node.SetText("3 7:05:09");
    EXPECT_TRUE(top.DoOperation(OpLoadFromXml));
    EXPECT_EQ(window->GetBytes(), "\x09\x05\x07\x03");
    EXPECT_FALSE(window->IsClean());
    top.RequestCommit();
    EXPECT_EQ(view->GetPart(2)->GetValue(), 0x07);

    node.SetText("4 8.06:10");
    // Text that cannot be parsed makes the load fail and keeps the previous bytes.
    EXPECT_FALSE(view->LoadFromXml());
    EXPECT_EQ(window->GetBytes(), "\x09\x05\x07\x03");
    EXPECT_TRUE(unbound->LoadFromXml());
    EXPECT_TRUE(unbound->SaveToXml());
}

}  // namespace
}  // namespace qv
