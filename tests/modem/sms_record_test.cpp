// The SMS record and its PDU codec: PDUs built from fields and fields read
// from PDUs, against vectors worked out by hand from 23.040 and 23.038.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/hex_text.h"
#include "core/text_source.h"
#include "modem/sms_list.h"
#include "modem/sms_record.h"
#include "platform/wall_clock.h"
#include "tests/debug_alerts.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// 2024-07-15 10:00:00 UTC, two hours ahead in the zone.
constexpr std::int64_t kNow = 1721037600;

// The fake clock and a fake zone of +120 minutes are installed for each test by the scoped
// members. The clock and zone are declared before the scoped objects that use them, so they exist
// first.
class SmsRecord : public ::testing::Test {
protected:
    FakeWallClock wall{kNow};
    ScopedWallClock useWall{wall};
    FakeTimeZone zone{120, {}};
    ScopedTimeZone useZone{zone};
    // The list owns every record the helpers create.
    VOrvSMSList list;

    // A new message to send: state 4, SUBMIT, no centre field.
    VOrvSMSRecord& Submit(const std::string& phone, const std::string& text, std::uint8_t dcs = 0) {
        // "PC" index 0 yields a new record on each call; tests that hold several at once rely on
        // this.
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(smsStateUnsent);
        // With SCAMode 2 the built PDU opens with a zero centre length, as the "00" at the start
        // of the worked example shows.
        r.SetSCAMode(2);
        r.SetKind(smsKindSubmit);
        r.SetPhone(phone);
        r.SetDCS(dcs);
        r.SetText(text);
        return r;
    }
    // A received message parsed from its PDU (with a centre field).
    VOrvSMSRecord& Received(const std::string& hex) {
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(smsStateReceived);
        r.SetPDUText(hex);
        return r;
    }
    // preparePDUpart must run first: GetPDUText throws while fields have changed since the last
    // build.
    static std::string Built(VOrvSMSRecord& r) {
        r.preparePDUpart(0);
        return r.GetPDUText();
    }
};

TDateTime Local(int y, int mo, int d, int h, int mi, int s) {
    TCalendarTime c;
    c.Year = y;
    c.Month = mo;
    c.Day = d;
    c.Hour = h;
    c.Minute = mi;
    c.Second = s;
    return CalendarToDateTime(c);
}

// ------------------------------------------------------------------ building

TEST_F(SmsRecord, BuildsTheSubmitOfTheWorkedExample) {
    VOrvSMSRecord& r = Submit("+4567", "abc");
    // The hex has 28 characters, that is 14 octets. Dropping the one centre-length octet leaves
    // the 13 that GetPDULength reports.
    EXPECT_EQ(Built(r), "00110004915476" "0000" "A9" "03" "61F118");
    EXPECT_EQ(r.GetPDULength(), 13);
    EXPECT_EQ(r.TextLength(), 3);
}

TEST_F(SmsRecord, UserDataOfEachAlphabet) {
    const std::string head = "00110004915476";
    struct Case {
        const char* name;
        std::string text;
        std::uint8_t dcs;
        std::string userData;  // UDL and the user data
    } cases[] = {
        {"7-bit", "hellohello", 0x00, "0A" "E8329BFD4697D9EC37"},
        // The extension characters go out as escape pairs.
        {"7-bit escapes", "[x]{}~", 0x00, "0B" "1B1E7EE3DBA036A94D0F"},
        // A character without any GSM code is sent as "?"; the euro sign
        // keeps its fold to "E".
        {"7-bit unknown", std::string("a\x01\x80", 3), 0x00, "03" "E15F11"},
        {"8-bit GSM codes", "@a[", 0xF4, "03" "00613F"},
        {"UCS2", BuiltInText(U"Žluťoučký kůň @$_["), 0x08,
         "24" "017D006C00750165006F0075010D006B00FD0020006B016F014800200040002400" "5F005B"},
    };
    // For "[x]{}~" five extension characters take two septets each and 'x' one, giving 11, which
    // is UDL 0B. For the UCS2 case the text is 18 characters of two octets each, giving 36, which
    // is 0x24.
    for (const Case& c : cases) {
        VOrvSMSRecord& r = Submit("+4567", c.text, c.dcs);
        const std::string pdu = Built(r);
        // The expected PDU is the fixed head, PID "00", the DCS octet, validity "A9", then UDL and
        // data. The DCS therefore sits at characters 16 and 17.
        const std::string expected = head + "00" + BinToHex(std::string(1, static_cast<char>(c.dcs))) + "A9" + c.userData;
        EXPECT_EQ(pdu, expected) << c.name;
    }
}

TEST_F(SmsRecord, SeptetsStopAtTheLimitWithoutCuttingAnEscapePair) {
    // 159 letters and "[": the pair would need septets 160 and 161.
    VOrvSMSRecord& r = Submit("+4567", std::string(159, 'a') + "[");
    const std::string pdu = Built(r);
    // Characters 20 and 21 hold the UDL: 14 for the head plus 2 each for PID, DCS and validity.
    // 159 letters and one two-septet pair would make 161, so the whole pair is left out.
    EXPECT_EQ(pdu.substr(20, 2), "9F") << "159 septets";
    VOrvSMSRecord& s = Submit("+4567", std::string(170, 'a'));
    EXPECT_EQ(Built(s).substr(20, 2), "A0") << "160 septets at most";
}

TEST_F(SmsRecord, ServiceCentreField) {
    VOrvSMSRecord& r = Submit("+4567", "abc");
    r.SetSCAMode(1);
    r.SetSCA("+420603052000");
    // With mode 1 and a number, the first 16 hex characters are the centre field.
    EXPECT_EQ(Built(r).substr(0, 16), "0791246030500200");
    EXPECT_EQ(r.GetPDULength(), 13) << "the centre field is not counted";
    r.SetSCA("");
    // The two switches show the difference: an empty number in mode 1 still writes a zero length
    // octet, while mode 0 starts straight at the first octet.
    EXPECT_EQ(Built(r).substr(0, 4), "0011") << "mode 1 without a number: a zero length";
    r.SetSCAMode(0);
    EXPECT_EQ(Built(r).substr(0, 4), "1100") << "mode 0: no centre field";
    EXPECT_EQ(r.GetPDULength(), 13);
}

// The octet scale rises in steps. 0.5 day is 143 and 12.5 hours is 144. One day is 167 and two
// days 168. 30 days is 196. 31 days falls between 196 and the first week step, 197, and is rounded
// up to 197. 63 weeks is 255, and longer periods are clamped there. Four minutes is still 0, the
// shortest step.
TEST_F(SmsRecord, RelativeValidityOctets) {
    struct Case {
        double days;
        int octet;
    } cases[] = {
        {4.0 / 1440, 0},   {5.0 / 1440, 0},   {0.5, 143},         {12.5 / 24, 144},   {1, 167},
        {2, 168},          {3, 169},          {30, 196},          {31, 197},          {63 * 7, 255},
        {64 * 7, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeRelativeValidity(c.days), c.octet) << c.days;
        VOrvSMSRecord& r = Submit("+4567", "");
        r.SetValidityDays(c.days);
        // Characters 18 and 19 of the built PDU are the validity octet.
        EXPECT_EQ(Built(r).substr(18, 2), BinToHex(std::string(1, static_cast<char>(c.octet)))) << c.days;
    }
    // Decoding gives the period the octet stands for.
    EXPECT_DOUBLE_EQ(DecodeRelativeValidity(0), 300.0 / 86400);
    EXPECT_DOUBLE_EQ(DecodeRelativeValidity(167), 1);
    EXPECT_DOUBLE_EQ(DecodeRelativeValidity(169), 3);
    EXPECT_DOUBLE_EQ(DecodeRelativeValidity(255), 63 * 7);
}

TEST_F(SmsRecord, AbsoluteValidityCarriesTheOffsetInForceThen) {
    VOrvSMSRecord& r = Submit("+4567", "a");
    r.SetValidity(Local(2024, 12, 24, 18, 30, 5));
    const std::string pdu = Built(r);
    // Characters 2 and 3 are the first octet, whose validity format bits select the absolute form.
    EXPECT_EQ(pdu.substr(2, 2), "19") << "VPF absolute";
    // The seven-octet absolute stamp takes characters 18 to 31.
    EXPECT_EQ(pdu.substr(18, 14), "42214281035080") << "+2 hours: 8 quarter hours";
}

TEST(SmsZone, OctetsOfRealZones) {
    struct Case {
        const char* tz;
        int month;
        const char* octet;
    } cases[] = {
        {"Europe/Prague", 7, "80"},
        {"Europe/Prague", 1, "40"},
        {"America/New_York", 1, "0A"},
        {"America/New_York", 7, "69"},
    };
    // TZ is set per case and a system zone installed. The offset in force at noon on the 15th of
    // the given month is what gets encoded, so summer and winter rows differ.
    for (const Case& c : cases) {
        test::ScopedEnv tz("TZ", c.tz);
        SystemTimeZone zone;
        ScopedTimeZone use(zone);
        const int offset = LocalZoneOffsetMinutes(Local(2024, c.month, 15, 12, 0, 0));
        EXPECT_EQ(BinToHex(std::string(1, static_cast<char>(EncodeZoneOctet(offset)))), c.octet) << c.tz << c.month;
    }
}

// With no SetKind, the build writes no message reference and no validity, only the fields a
// deliver has.
TEST_F(SmsRecord, AnUnknownKindBuildsLikeADeliver) {
    VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
    r.SetState(smsStateUnsent);
    r.SetSCAMode(0);
    r.SetPhone("+4567");
    r.SetText("abc");
    // First octet, address, PID, DCS, seven time-stamp octets, no MR and
    // no validity.
    EXPECT_EQ(Built(r), "00" "04915476" "0000" "99210300000000" "03" "61F118");
}

TEST_F(SmsRecord, AHeaderGoesBeforeTheFillBits) {
    VOrvSMSRecord& r = Submit("+4567", "abc");
    r.SetHeaderElements({{0x00, std::string("\x2A\x02\x01", 3)}});
    // Header length octet plus five header octets make 48 bits. One fill bit brings that to 49,
    // which is 7 septets.
    EXPECT_EQ(Built(r), "00" "51000491547600" "00A9" "0A" "050003" "2A0201" "C2E231") << "UDL 7 + 3, one fill bit";
    // UserDataHeader gives the elements as id, length and data, without the overall length octet.
    EXPECT_EQ(r.UserDataHeader(), std::string("\x00\x03\x2A\x02\x01", 5));
}

// A failed build must throw, and must also leave GetPDUText throwing, so no partial PDU could be
// sent.
TEST_F(SmsRecord, ABuildThatCannotBeMadeRaisesAndLeavesNothingToSend) {
    struct Case {
        const char* name;
        std::string phone;
        std::string centre;
        std::uint8_t dcs;
        std::string text;
        std::size_t header = 0;  // octets of one element's data
    } cases[] = {
        {"21 digits", "+" + std::string(21, '1'), "", 0, "a"},
        {"a letter", "12x4", "", 0, "a"},
        {"a centre of 21 digits", "+4567", std::string(21, '1'), 0, "a"},
        // 140 octets of header and its length octet: no room for either.
        {"a header of 140 octets", "+4567", "", 0xF4, "a", 138},
        {"a header of 202 octets", "+4567", "", 0x00, "a", 200},
        // No alphabet the codec writes: no TP-UDL could be given.
        {"8-bit data, DCS 04", "+4567", "", 0x04, "a"},
        {"8-bit data, DCS 15", "+4567", "", 0x15, ""},
        {"a compressed text", "+4567", "", 0x20, "a"},
    };
    for (const Case& c : cases) {
        VOrvSMSRecord& r = Submit(c.phone, c.text, c.dcs);
        if (!c.centre.empty()) {
            r.SetSCAMode(1);
            r.SetSCA(c.centre);
        }
        if (c.header > 0) r.SetHeaderElements({{0x20, std::string(c.header, 'h')}});
        EXPECT_THROW(r.preparePDUpart(0), EQvError) << c.name;
        EXPECT_THROW(r.GetPDUText(), EQvError) << c.name << ": no half-built PDU";
    }
}

// ------------------------------------------------------------------ parsing

TEST_F(SmsRecord, ReadsADeliver) {
    // Centre +420603052000, from +420777123456, 2024-07-15 12:34:56 +2 h.
    VOrvSMSRecord& r = Received("0791246030500200" "04" "0C91247077214365" "0000" "42705121436580" "05" "C8329BFD06");
    // The centre number is kept without '+' and its type of number separately as 145. The sender's
    // address text carries the '+'.
    ASSERT_EQ(r.State(), smsStateReceived);
    EXPECT_EQ(r.GetKind(), smsKindDeliver);
    EXPECT_EQ(r.SCA(), "420603052000");
    EXPECT_EQ(r.SCAType(), 145);
    EXPECT_EQ(r.GetAddressText(), "+420777123456");
    EXPECT_EQ(r.GetEffectivePhone(), "+420777123456");
    EXPECT_EQ(r.Text(), "Hello");
    EXPECT_EQ(r.SCTS(), Local(2024, 7, 15, 12, 34, 56));
    EXPECT_EQ(r.TimeZone(), 0x80);
    EXPECT_EQ(r.Status(), 255);
    EXPECT_TRUE(r.IsReadOnly());
    r.SetText("changed");
    // A received record is read-only, so setters such as SetText leave it unchanged.
    EXPECT_EQ(r.Text(), "Hello") << "a received message keeps its text";
}

TEST_F(SmsRecord, TimeStampsOutOfRange) {
    const std::string head = "00" "040491547600" "00";
    struct Case {
        const char* stamp;
        TDateTime expected;
    } cases[] = {
        {"99503121000000", Local(1999, 5, 13, 12, 0, 0)},
        {"00503121000000", Local(2000, 5, 13, 12, 0, 0)},
        // Month 13 and 31 February give today; hour 24 the time of now.
        {"42313121000000", Local(2024, 7, 15, 12, 0, 0)},
        {"42201321000000", Local(2024, 7, 15, 12, 0, 0)},
        {"42503142000000", Local(2024, 5, 13, 12, 0, 0)},
    };
    // A UDL of "00" follows each stamp, so only the stamp decides the outcome.
    for (const Case& c : cases) {
        VOrvSMSRecord& r = Received(head + c.stamp + "00");
        EXPECT_EQ(r.State(), smsStateReceived) << c.stamp;
        EXPECT_NEAR(r.SCTS(), c.expected, 1e-6) << c.stamp;
    }
}

TEST_F(SmsRecord, ProtocolIdentifiersOutsideTheListFailUnlessAccepted) {
    // 0x00, 0x20, 0x2E, 0x2F and 0x33 to 0x47 are taken.
    const std::string taken = "00" "0404915476" "40" "00" "99503121000000" "00";
    // PID 0x40 lies in the accepted range and 0x7F does not. That PID fails the read until the
    // list's UnknownPIDisOK lets it through.
    EXPECT_EQ(Received(taken).State(), smsStateReceived);
    const std::string pdu = "00" "0404915476" "7F" "00" "99503121000000" "00";
    EXPECT_EQ(Received(pdu).State(), smsStateReadFailed);
    list.UnknownPIDisOK = true;
    EXPECT_EQ(Received(pdu).State(), smsStateReceived);
}

TEST_F(SmsRecord, CentreLengthsAndTheTPDULength) {
    EXPECT_EQ(Received("0B" + std::string(40, '1')).State(), smsStateReadFailed) << "a centre of 11 octets";
    VOrvSMSRecord& r = Received("0791246030500200" "04" "04915476" "0000" "99503121000000" "0361F118");
    EXPECT_EQ(r.State(), smsStateReceived);
    // The centre field here is its length octet plus 7, which is 8 octets. GetPDULength excludes
    // them from PDUUsed.
    EXPECT_EQ(r.GetPDULength(), r.PDUUsed() - 8);
}

TEST_F(SmsRecord, SevenBitEscapes) {
    struct Case {
        const char* septets;  // UDL and data
        std::string text;
    } cases[] = {
        {"021B65" "", "\x80"},                 // the euro sign
        {"031B3C61", "[a"},
        {"021B61", "a"},                      // an escape before a code without one
        {"011B", "?"},                        // an escape alone at the end
    };
    for (const Case& c : cases) {
        // Pack the septets given as bytes.
        const std::string raw = HexToBin(std::string(c.septets).substr(2));
        std::string packed;
        // Septets go in least significant bit first, and every full byte is emitted. Two septets
        // make 14 bits: one byte plus 6 bits flushed into a second. Three make 21 bits, which is
        // three octets.
        unsigned acc = 0;
        int bits = 0;
        for (const char s : raw) {
            acc |= (static_cast<unsigned>(s) & 0x7F) << bits;
            bits += 7;
            while (bits >= 8) {
                packed += static_cast<char>(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0) packed += static_cast<char>(acc & 0xFF);
        VOrvSMSRecord& r = Received("00" "040491547600" "00" "99503121000000" + std::string(c.septets).substr(0, 2) +
                                    BinToHex(packed));
        EXPECT_EQ(r.Text(), c.text) << c.septets;
    }
}

TEST_F(SmsRecord, ReadsHeadersWithTheirFillBits) {
    // 05 00 03 2A 02 01 and "abc" after one fill bit.
    VOrvSMSRecord& r = Received("00" "440491547600" "00" "99503121000000" "0A" "0500032A0201" "C2E231");
    ASSERT_EQ(r.State(), smsStateReceived);
    EXPECT_EQ(r.Text(), "abc");
    ASSERT_EQ(r.HeaderElements().size(), 1u);
    EXPECT_EQ(r.HeaderElements()[0].Id, 0);
    EXPECT_EQ(r.HeaderElements()[0].Data, std::string("\x2A\x02\x01", 3));
    // A header of six octets (seven with its length) has no fill; one of
    // seven has six fill bits.
    VOrvSMSRecord& s = Received("00" "440491547600" "00" "99503121000000" "0B" "06000100020100" "61F118");
    EXPECT_EQ(s.Text(), "abc");
    EXPECT_EQ(s.HeaderElements().size(), 2u);
    EXPECT_EQ(s.State(), smsStateReceived);
    // Nine header octets make 72 bits; padding to 77 gives 11 septets, and 11 plus 3 letters gives
    // UDL 0D.
    VOrvSMSRecord& t = Received("00" "440491547600" "00" "99503121000000" "0D" "0700010002000100" "40583C06");
    EXPECT_EQ(t.Text(), "abc");
    EXPECT_EQ(t.HeaderElements().size(), 3u);
}

TEST_F(SmsRecord, ReadsASubmitWithEachValidityFormat) {
    struct Case {
        const char* pdu;
        bool relative;
        double validity;
        const char* text;
    } cases[] = {
        {"00" "01" "07" "0491547600" "00" "0361F118", false, 0, "abc"},
        {"00" "11" "07" "0491547600" "00" "A9" "0361F118", true, 3, "abc"},
        {"00" "19" "07" "0491547600" "00" "42214281035080" "0361F118", false, Local(2024, 12, 24, 18, 30, 5), "abc"},
        {"00" "09" "07" "0491547600" "00" "01020304050607", false, -1, ""},
        {"00" "11" "07" "0491547600" "08" "A9" "0400410042", true, 3, "AB"},
    };
    // A submit read into a record in the Unsent state must stay Unsent. The octet after the first
    // octet is the message reference, 7 in every case. "A9" is octet 169, three days.
    for (const Case& c : cases) {
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(smsStateUnsent);
        r.SetPDUText(c.pdu);
        ASSERT_EQ(r.State(), smsStateUnsent) << c.pdu;
        EXPECT_EQ(r.GetKind(), smsKindSubmit);
        EXPECT_EQ(r.MR(), 7);
        EXPECT_EQ(r.ValidityRelative(), c.relative) << c.pdu;
        EXPECT_NEAR(r.Validity(), c.validity, 1e-6) << c.pdu;
        EXPECT_EQ(r.Text(), c.text) << c.pdu;
    }
}

TEST_F(SmsRecord, ReadsAStatusReportAndABroadcastPage) {
    // A status report carries two time stamps and then a status octet. Without that last octet the
    // read fails.
    VOrvSMSRecord& report = Received("00" "06" "2A" "04915476" "42705121436580" "42705121536580" "00");
    ASSERT_EQ(report.State(), smsStateReceived);
    EXPECT_EQ(report.GetKind(), smsKindStatusReport);
    EXPECT_EQ(report.MR(), 0x2A);
    EXPECT_EQ(report.GetAddressText(), "+4567");
    EXPECT_EQ(report.DischargeTime(), Local(2024, 7, 15, 12, 34, 56));
    EXPECT_EQ(report.ThirdTime(), Local(2024, 7, 15, 12, 35, 56));
    EXPECT_EQ(report.Status(), 0);
    VOrvSMSRecord& bare = Received("00" "06" "2A" "04915476" "42705121436580" "42705121536580");
    EXPECT_EQ(bare.State(), smsStateReadFailed) << "a report without its status octet";

    VOrvSMSRecord& page = *list.GetOrCreateRecord("PC", 0);
    page.SetState(smsStateReceived);
    // The broadcast layout must be set before the PDU text, since it decides how the octets are
    // read.
    page.SetLayout(2);
    // Serial 1234, message 0032, 7-bit, page 1 of 1, "abc" and CR padding.
    std::string content = "61F1B8";
    for (int i = 0; i < 11; ++i) content += "D168341A8D46A3";
    content += "D100";
    // 164 hex characters are 82 octets, and with the 6 octets before them the page is 88 octets
    // long.
    ASSERT_EQ(content.size(), 164u);
    page.SetPDUText("1234" "0032" "00" "11" + content);
    ASSERT_EQ(page.State(), smsStateReceived);
    EXPECT_EQ(page.GetKind(), smsKindBroadcast);
    EXPECT_EQ(page.BroadcastSerial(), 0x1234);
    EXPECT_EQ(page.BroadcastMessageId(), 0x32);
    EXPECT_EQ(page.PageNumber(), 1);
    EXPECT_EQ(page.PageCount(), 1);
    EXPECT_EQ(page.Text(), "abc") << "the padding CRs are cut";
}

TEST_F(SmsRecord, FailingPDUsLeaveTheReadErrorState) {
    const std::filesystem::path folder = std::filesystem::path(QV_TEST_DATA_DIR) / "modem" / "sms_pdu_bad";
    int files = 0;
    // Every file in the folder must fail to read. Trailing line ends are stripped first, so they
    // are not part of the hex.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string hex = test::ReadFile(entry.path());
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
        VOrvSMSRecord& r = Received(hex);
        EXPECT_EQ(r.State(), smsStateReadFailed) << entry.path().filename();
        ++files;
    }
    // Requiring at least 10 files keeps a near-empty folder from passing unnoticed.
    EXPECT_GE(files, 10);
}

TEST_F(SmsRecord, APDUTextThatIsNoPDUEmptiesTheBuffer) {
    // The three bad texts are a non-hex pair, an odd digit count and an over-long text. Each must
    // empty the buffer rather than keep the old octets.
    for (const std::string& bad : {std::string("0011zz"), std::string("001"), std::string(354, '0')}) {
        VOrvSMSRecord& r = Received("00" "040491547600" "00" "99503121000000" "0361F118");
        ASSERT_EQ(r.State(), smsStateReceived);
        r.SetPDUText(bad);
        EXPECT_EQ(r.State(), smsStateReadFailed) << bad;
        EXPECT_EQ(r.PDUUsed(), 0) << bad;
    }
    // The text ends at CR, Ctrl-Z or ESC.
    VOrvSMSRecord& r = Received("00" "040491547600" "00" "99503121000000" "0361F118\x1A" "garbage");
    EXPECT_EQ(r.State(), smsStateReceived);
    EXPECT_EQ(r.Text(), "abc");
}

TEST_F(SmsRecord, TheDirtyFlagsKeepTheTwoFormsInStep) {
    VOrvSMSRecord& r = Submit("+4567", "abc");
    EXPECT_THROW(r.GetPDUText(), EQvError) << "fields changed, PDU not prepared";
    r.preparePDUpart(0);
    const std::string pdu = r.GetPDUText();
    r.SetText("abd");
    EXPECT_THROW(r.GetPDUText(), EQvError);
    r.preparePDUpart(0);
    EXPECT_NE(r.GetPDUText(), pdu);

    // Octets appended by hand are parsed by the next getter.
    VOrvSMSRecord& raw = *list.GetOrCreateRecord("PC", 0);
    raw.SetState(smsStateReceived);
    for (const char b : HexToBin("00" "040491547600" "00" "99503121000000" "0361F118"))
        raw.addPDUbyte(static_cast<std::uint8_t>(b));
    // Appending octets marks the PDU changed. The next field getter parses it and clears the mark.
    EXPECT_TRUE(raw.PDUChanged());
    EXPECT_EQ(raw.Text(), "abc");
    EXPECT_FALSE(raw.PDUChanged());
    while (raw.PDUUsed() < static_cast<int>(kSmsPduMax)) raw.addPDUbyte(0);
    EXPECT_THROW(raw.addPDUbyte(0), EQvError);
}

TEST_F(SmsRecord, KindsAndAlphabets) {
    struct KindCase {
        std::uint8_t state, layout, mti;
        bool known;
        VOrvSMSKind kind;
    } kinds[] = {
        {1, 0, 0, true, smsKindUnknown},         {2, 2, 0, false, smsKindBroadcast},
        {2, 0, 0, false, smsKindUnknown},        {2, 0, 0, true, smsKindDeliver},
        {3, 1, 0, true, smsKindBroadcast},       {4, 0, 0, true, smsKindDeliverReport},
        {4, 0, 1, true, smsKindSubmit},          {8, 0, 1, true, smsKindSubmit},
        {2, 0, 1, true, smsKindSubmitReport},    {3, 0, 2, true, smsKindStatusReport},
        {4, 0, 2, true, smsKindCommand},         {2, 0, 3, true, smsKindReserved},
    };
    // The kind comes from the state, the layout, the MTI in byte field 1 and the first-octet-known
    // flag in flag field 0. The same MTI 0 gives Deliver in state 2 and DeliverReport in state 4.
    // An unknown first octet leaves the layout to decide.
    for (const KindCase& c : kinds) {
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(c.state);
        r.SetLayout(c.layout);
        r.SetByteField(1, c.mti);
        r.SetFlagField(0, c.known);
        EXPECT_EQ(r.GetKind(), c.kind) << int(c.state) << "/" << int(c.layout) << "/" << int(c.mti);
    }
    struct AlphabetCase {
        std::uint8_t dcs;
        VOrvSMSAlphabet alphabet;
    } alphabets[] = {
        {0x00, smsAlphabet7bit}, {0xF0, smsAlphabet7bit}, {0xF3, smsAlphabet7bit}, {0xF4, smsAlphabet8bit},
        {0x08, smsAlphabetUCS2}, {0x18, smsAlphabetUCS2}, {0x04, smsAlphabetUnsupported},
        {0x0C, smsAlphabetUnsupported}, {0x20, smsAlphabetUnsupported}, {0x11, smsAlphabet7bit},
    };
    for (const AlphabetCase& c : alphabets) {
        VOrvSMSRecord& r = Submit("+1", "", c.dcs);
        EXPECT_EQ(r.GetAlphabet(), c.alphabet) << int(c.dcs);
    }
}

TEST_F(SmsRecord, SetKindFollowsTheState) {
    VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
    // In state 0 SetKind is ignored. Once a status report is set, later kinds are refused.
    r.SetKind(smsKindSubmit);
    EXPECT_FALSE(r.FirstOctetKnown()) << "state 0: ignored";
    r.SetState(smsStateRead);
    r.SetKind(smsKindStatusReport);
    EXPECT_EQ(r.FirstOctet() & 3, 2);
    EXPECT_TRUE(r.FirstOctetKnown());
    r.SetKind(smsKindDeliver);
    EXPECT_EQ(r.FirstOctet() & 3, 2) << "a status report is read-only";
}

// --------------------------------------------------------- pending requests

TEST_F(SmsRecord, PendingRequestsCountInTheList) {
    VOrvSMSRecord& r = Submit("+4567", "abc");
    r.AddPending(kSmsWantSend, "+4567");
    r.AddPending(kSmsWantWrite, "SM");
    EXPECT_EQ(list.PendingOperations(), 2);
    EXPECT_TRUE(r.HasPendingWork());
    EXPECT_TRUE(r.HasPending("SM", kSmsWantWrite));
    // An empty target stands for the message's own phone.
    r.UpdatePending("+4567", kSmsWantSend, false, kSmsWantSent);
    EXPECT_EQ(r.GetPending(0)->Kind, kSmsWantSent);
    EXPECT_EQ(list.PendingOperations(), 1);
    r.UpdatePending("SM", kSmsWantWrite, false, 0);
    EXPECT_EQ(r.PendingCount(), 1);
    EXPECT_EQ(list.PendingOperations(), 0);
    r.AddPending(kSmsWantSend, "");
    EXPECT_TRUE(r.HasPendingWork());
    // Deleting the record removes its one open request from the list's count too.
    list.DeleteRecord(&r);
    EXPECT_EQ(list.PendingOperations(), 0) << "a freed record takes its requests along";
}

TEST_F(SmsRecord, ALongMessageCarriesTheCombinedKindOfItsParts) {
    VOrvSMSRecord& whole = Submit("+4567", "long");
    VOrvSMSRecord& a = Submit("+4567", "lo");
    VOrvSMSRecord& b = Submit("+4567", "ng");
    whole.AddPart(a);
    whole.AddPart(b);
    for (VOrvSMSRecord* r : {&whole, &a, &b}) r->AddPending(kSmsWantSend, "+4567");
    // The parent's kind is derived from its parts: any part still to send keeps it on send, and a
    // failed part outranks a sent one.
    a.SetPendingKind(0, kSmsWantSent, false);
    EXPECT_EQ(whole.GetPending(0)->Kind, kSmsWantSend) << "one part still to send";
    b.SetPendingKind(0, kSmsWantFailed, false);
    EXPECT_EQ(whole.GetPending(0)->Kind, kSmsWantFailed) << "failed outranks sent";
    // The parent passes a change down to every part.
    whole.SetPendingKind(0, kSmsWantSend, false);
    EXPECT_EQ(a.GetPending(0)->Kind, kSmsWantSent) << "only parts of the old kind";
    EXPECT_EQ(b.GetPending(0)->Kind, kSmsWantSend);
    // The last part leaving takes its long message along.
    const int before = list.RecordCount();
    list.DeleteRecord(&a);
    list.DeleteRecord(&b);
    // Three records go: both parts and the long message they belonged to.
    EXPECT_EQ(list.RecordCount(), before - 3);
}

TEST_F(SmsRecord, MarkingForDeletion) {
    VOrvSMSRecord& stored = *list.GetOrCreateRecord("SM", 4);
    // Index 4 stands for a message on the phone, so it is only marked Deleting and kept until the
    // phone copy goes.
    stored.MarkForDelete();
    EXPECT_EQ(stored.State(), smsStateDeleting);
    VOrvSMSRecord& local = *list.GetOrCreateRecord("SM", 0);
    const int before = list.RecordCount();
    local.MarkForDelete();
    EXPECT_EQ(list.RecordCount(), before - 1) << "nothing on the phone to delete";
}

TEST_F(SmsRecord, StateTexts) {
    EXPECT_EQ(SMSStateDefaultText(0), BuiltInText(U"Zjišťuji..."));
    EXPECT_EQ(SMSStateDefaultText(9), BuiltInText(U"Maže se..."));
    // State 10 has no default text and gives an empty string.
    EXPECT_EQ(SMSStateDefaultText(10), "");
}

}  // namespace
}  // namespace qv
