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

constexpr const char* kCentre = "+420603052000";

// The octets after the centre field.
std::string Tpdu(const std::string& hex) {
    const int centre = std::stoi(hex.substr(0, 2), nullptr, 16);
    return hex.substr(2 + 2 * static_cast<std::size_t>(centre));
}

TEST(SmsOracle, ReadsWhatGammuBuildsAndBuildsItAgain) {
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    int status = -1;
    const auto lines = ReadGammuLines(test::RunTool("/usr/bin/python3 " + kGammuScript + " encode 20240715 300", &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 300u);
    VOrvSMSList list;
    for (const GammuFields& g : lines) {
        SCOPED_TRACE(g.pdu);
        VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
        r.SetState(g.type == "Submit" ? smsStateUnsent : smsStateReceived);
        r.SetPDUText(g.pdu);
        ASSERT_NE(r.State(), smsStateReadFailed);
        EXPECT_EQ(r.GetKind(), g.type == "Submit" ? smsKindSubmit : smsKindDeliver);
        EXPECT_EQ(r.GetAddressText(), g.number == "-" ? "" : g.number);
        EXPECT_EQ(r.SCA(), std::string(kCentre).substr(1));
        EXPECT_EQ(Data(r), g.data);
        EXPECT_EQ(r.UserDataHeader().empty() ? "-" : BinToHex(r.UserDataHeader()), g.udh);
        if (g.type == "Submit")
            EXPECT_EQ(Minutes(r.Validity()), g.validity);
        else
            EXPECT_EQ(Stamp(r.SCTS()), g.when);
        // Built again from the fields: the same octets.
        r.preparePDUpart(0);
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
    const double validities[] = {1.0 / 288, 1.0 / 24, 0.5, 1, 3, 28, 63 * 7};

    std::mt19937 rnd(715);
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
        for (int d = pick(18) + 3; d > 0; --d) number += static_cast<char>('0' + pick(10));
        r.SetPhone(number);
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
        if (submit && r.ValidityRelative())
            EXPECT_EQ(g.validity, Minutes(DecodeRelativeValidity(EncodeRelativeValidity(r.Validity()))));
    }
}

}  // namespace
}  // namespace qv
