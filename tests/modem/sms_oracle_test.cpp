// The SMS codec against python3-gammu, an independent 23.040 codec: PDUs it
// builds are read here field by field and rebuilt to the same octets, and
// PDUs built here are read there. Texts are compared as GSM septets (the
// table folds some letters by their look), as octets for 8-bit data and as
// Unicode for UCS2.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/error.h"
#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/text_source.h"
#include "core/utf8.h"
#include "modem/sms_list.h"
#include "modem/sms_record.h"
#include "platform/wall_clock.h"
#include "tests/debug_alerts.h"
#include "tests/modem/sms_gammu.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using namespace test;

// The centre written into every PDU built here. Reading gives it back without the leading "+".
constexpr const char* kCentre = "+420603052000";

// The octets after the centre field.
std::string Tpdu(const std::string& hex) {
    const int centre = std::stoi(hex.substr(0, 2), nullptr, 16);
    return hex.substr(2 + 2 * static_cast<std::size_t>(centre));
}

TEST(SmsOracle, ReadsWhatGammuBuildsAndBuildsItAgain) {
    // Any number of debug alerts may occur while the codec reads and builds.
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    int status = -1;
    const auto lines = ReadGammuLines(test::RunTool("/usr/bin/python3 " + kGammuScript + " encode 20240715 300", &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 300u);
    VOrvSMSList list;
    for (const GammuFields& g : lines) {
        SCOPED_TRACE(g.pdu);
        // A fresh PC record for each PDU, deleted at the end of the loop so the list does not
        // grow.
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        // The state is set from gammu's message type before the PDU text is read into the record.
        r.SetState(g.type == "Submit" ? smsStateUnsent : smsStateReceived);
        r.SetPDUText(g.pdu);
        ASSERT_NE(r.State(), smsStateReadFailed);
        EXPECT_EQ(r.GetKind(), g.type == "Submit" ? smsKindSubmit : smsKindDeliver);
        EXPECT_EQ(r.GetAddressText(), g.number == "-" ? "" : g.number);
        EXPECT_EQ(r.SCA(), std::string(kCentre).substr(1));
        EXPECT_EQ(Data(r), g.data);
        // "-" stands for "no user data header" on both sides.
        EXPECT_EQ(r.UserDataHeader().empty() ? "-" : BinToHex(r.UserDataHeader()), g.udh);
        if (g.type == "Submit")
            EXPECT_EQ(Minutes(r.Validity()), g.validity);
        else
            EXPECT_EQ(Stamp(r.SCTS()), g.when);
        // Built again from the fields: the same octets.
        r.preparePDUpart(0);
        // Only the part after the centre is compared, so the rebuilt centre field need not match
        // gammu's octet for octet.
        EXPECT_EQ(Tpdu(r.GetPDUText()), Tpdu(g.pdu));
        list.DeleteRecord(&r);
    }
}

TEST(SmsOracle, GammuReadsWhatThisCodecBuilds) {
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    // The septets that read back as themselves, and the extension ones.
    std::vector<std::uint8_t> safe = {0x00, 0x01, 0x02, 0x05, 0x06, 0x0A, 0x0B, 0x0D, 0x11, 0x1E};
    for (int c = 0x20; c < 0x7B; ++c)
        if (c != 0x24 && c != 0x40 && (c < 0x5B || c > 0x5F)) safe.push_back(static_cast<std::uint8_t>(c));
    const std::string ext = "^{}\\[~]|";
    std::string letters = "abcxyzABCXYZ019 .,!?@$_[]{}";
    letters += BuiltInText(U"ěščřžýáíéúůťďňĚŠČŘŽÝÁÍÉÚŮŤĎŇ");
    // Validities in days, from 1/288 of a day (5 minutes) to 63 weeks (441 days).
    const double validities[] = {1.0 / 288, 1.0 / 24, 0.5, 1, 3, 28, 63 * 7};

    // A fixed seed makes the 300 generated messages the same on every run.
    std::mt19937 rnd(715);
    // pick(n) returns a value from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    VOrvSMSList list;
    std::vector<VOrvSMSRecord*> built;
    std::vector<std::string> pdus;
    for (int i = 0; i < 300; ++i) {
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        const bool submit = pick(2) == 0;
        r.SetState(smsStateUnsent);
        if (submit) r.SetKind(smsKindSubmit);
        r.SetSCA(kCentre);
        std::string number = pick(2) ? "+" : "";
        // Numbers have 3 to 20 digits, half of them with a leading "+".
        for (int d = pick(18) + 3; d > 0; --d) number += static_cast<char>('0' + pick(10));
        r.SetPhone(number);
        // Alphabet 0 is 7-bit with some extension characters, 1 is 8-bit under DCS F4, and 2 is
        // UCS2 under DCS 08.
        const int alphabet = pick(3);
        const bool header = pick(5) < 2;
        std::string text;
        if (alphabet == 0) {
            // gammu reads a text of extension characters near the limit short.
            for (int n = pick(120); n > 0; --n)
                text += pick(10) == 0 ? ext[static_cast<std::size_t>(pick(8))]
                                      : GsmToCp1250Table[safe[static_cast<std::size_t>(pick(static_cast<int>(safe.size())))]];
        } else if (alphabet == 1) {
            for (int n = pick(130); n > 0; --n)
                text += static_cast<char>(GsmToCp1250Table[safe[static_cast<std::size_t>(pick(static_cast<int>(safe.size())))]]);
        } else {
            for (int n = pick(65); n > 0; --n) text += letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))];
        }
        // GSM 0x00 reads as "@", whose table entry is 0: put it in by hand.
        for (char& c : text)
            if (c == '\0') c = '@';
        r.SetDCS(alphabet == 0 ? 0x00 : alphabet == 1 ? 0xF4 : 0x08);
        r.SetText(text);
        if (header) {
            const auto ref = static_cast<char>(pick(256));
            // A single header element of type 0x00 with three data octets, the first random. Two
            // in five messages get it.
            r.SetHeaderElements({{0x00, std::string{ref, 3, 1}}});
        }
        if (submit) {
            if (pick(4) == 0)
                r.SetFlagField(1, false), r.SetValidity(0);
            else
                r.SetValidityDays(validities[pick(7)]);
        }
        r.preparePDUpart(0);
        pdus.push_back(r.GetPDUText());
        built.push_back(&r);
    }
    TempDir dir;
    const auto lines = GammuDecode(pdus, dir.path());
    ASSERT_EQ(lines.size(), built.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const GammuFields& g = lines[i];
        VOrvSMSRecord& r = *built[i];
        SCOPED_TRACE(g.pdu);
        const bool submit = r.GetKind() == smsKindSubmit;
        EXPECT_EQ(g.type, submit ? "Submit" : "Deliver");
        EXPECT_EQ(g.number == "-" ? "" : g.number, r.GetAddressText());
        EXPECT_EQ(g.data, Data(r));
        EXPECT_EQ(g.udh, r.UserDataHeader().empty() ? "-" : BinToHex(r.UserDataHeader()));
        // The relative validity format only holds certain steps, so the expected minutes come from
        // encoding and decoding the record's own validity.
        if (submit && r.ValidityRelative())
            EXPECT_EQ(g.validity, Minutes(DecodeRelativeValidity(EncodeRelativeValidity(r.Validity()))));
    }
}

// Texts longer than the user data holds, with headers of odd and even
// length: gammu reads exactly the whole characters the UDL announces, and so
// does this codec. A coding without an alphabet the codec writes (8-bit data
// of DCS 04-07 and 14-17) builds nothing at all.
TEST(SmsOracle, FullTextsAndHeadersOfEveryLengthBuildValidPdus) {
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    const std::vector<VOrvSMSRecord_UserData> none;
    // The element id, its length octet and the data make up the octet counts noted here. The
    // header length octet adds one more.
    const std::vector<VOrvSMSRecord_UserData> odd = {{0x00, std::string("\x2A\x02\x01", 3)}};      // 5 octets
    const std::vector<VOrvSMSRecord_UserData> even = {{0x08, std::string("\x01\x02\x03\x04", 4)}};  // 6 octets
    const std::vector<VOrvSMSRecord_UserData> widest = {{0x80, std::string(137, '\x11')}};          // 139 octets
    struct Case {
        const char* name;
        std::uint8_t dcs;
        const std::vector<VOrvSMSRecord_UserData>& header;
        int characters;  // of the text that go out; -1: the build is refused
    };
    // With a 6-octet header (5 plus the length octet), 7-bit text loses 7 septets (48 bits rounded
    // up): 160 - 7 = 153. 8-bit loses 6 octets: 140 - 6 = 134. UCS2 gets 134 / 2 = 67. A 7-octet
    // header gives 152, 133 and 66 (133 / 2 rounded down). The widest header fills all 140 octets,
    // leaving 0.
    const Case cases[] = {
        {"7-bit", 0x00, none, 160},         {"7-bit, odd header", 0x00, odd, 153},
        {"7-bit, even header", 0x00, even, 152}, {"7-bit, widest header", 0x00, widest, 0},
        {"8-bit", 0xF4, none, 140},         {"8-bit, odd header", 0xF4, odd, 134},
        {"8-bit, even header", 0xF4, even, 133}, {"8-bit, widest header", 0xF4, widest, 0},
        {"UCS2", 0x08, none, 70},           {"UCS2, odd header", 0x08, odd, 67},
        {"UCS2, even header", 0x08, even, 66}, {"UCS2, widest header", 0x08, widest, 0},
        {"8-bit data, DCS 04", 0x04, none, -1}, {"8-bit data, DCS 07", 0x07, odd, -1},
        {"8-bit data, DCS 14", 0x14, none, -1}, {"8-bit data, DCS 17", 0x17, even, -1},
    };
    VOrvSMSList list;
    std::vector<const Case*> built;
    std::vector<std::string> pdus;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(smsStateUnsent);
        r.SetKind(smsKindSubmit);
        r.SetSCA(kCentre);
        r.SetPhone("+420777000222");
        r.SetDCS(c.dcs);
        // 200 characters exceed every capacity in the table, so each build is cut to what the user
        // data length allows.
        r.SetText(std::string(200, 'a'));
        r.SetHeaderElements(c.header);
        if (c.characters < 0) {
            // These codings have no alphabet the codec writes, so preparing throws and no PDU text
            // is left to read.
            EXPECT_THROW(r.preparePDUpart(0), EQvError);
            EXPECT_THROW(r.GetPDUText(), EQvError) << "no PDU to send";
            continue;
        }
        r.preparePDUpart(0);
        const std::string pdu = r.GetPDUText();
        // Read back here: the same characters.
        VOrvSMSRecord& back = *list.GetOrCreateRecord("PC", 0);
        back.SetState(smsStateUnsent);
        back.SetPDUText(pdu);
        ASSERT_NE(back.State(), smsStateReadFailed);
        EXPECT_EQ(back.Text(), std::string(static_cast<std::size_t>(c.characters), 'a'));
        EXPECT_EQ(back.HeaderElements(), c.header);
        built.push_back(&c);
        pdus.push_back(pdu);
    }
    TempDir dir;
    const auto lines = GammuDecode(pdus, dir.path());
    ASSERT_EQ(lines.size(), built.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Case& c = *built[i];
        SCOPED_TRACE(c.name);
        const std::string text(static_cast<std::size_t>(c.characters), 'a');
        // gammu's data field is compared by coding: septets for 7-bit, octets for 8-bit and UTF-8
        // for UCS2, with "-" for an empty text.
        const std::string data = text.empty() ? "-"
                                 : c.dcs == 0x00 ? BinToHex(Septets(text))
                                 : c.dcs == 0xF4 ? BinToHex(Octets(text))
                                                 : BinToHex(Utf8(text));
        EXPECT_EQ(lines[i].data, data);
        // The expected header is the element id, one length octet and the element data, in that
        // order.
        EXPECT_EQ(lines[i].udh, c.header.empty() ? "-" : BinToHex(std::string(1, c.header[0].Id) +
                                                                  static_cast<char>(c.header[0].Data.size()) +
                                                                  c.header[0].Data));
    }
}

}  // namespace
}  // namespace qv
