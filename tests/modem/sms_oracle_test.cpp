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
#include "tests/test_util.h"

namespace qv {
namespace {

const std::string kScript = std::string(QV_TEST_DATA_DIR) + "/modem/sms_gammu.py";
constexpr const char* kCentre = "+420603052000";

struct Fields {
    std::string pdu, type, number, coding, data, udh, when, validity;
};

std::vector<Fields> ReadLines(const std::string& output) {
    std::vector<Fields> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream cols(line);
        for (std::string c; std::getline(cols, c, '\t');) f.push_back(c);
        if (f.size() != 8) {
            ADD_FAILURE() << "a line of the script: " << line;
            continue;
        }
        out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return out;
}

// The GSM septets of a text as the codec sends it: an extension character as
// the escape and its code.
std::string Septets(const std::string& text) {
    static const std::string kExt = "^{}\\[~]|";
    static const std::uint8_t kExtCodes[] = {0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40};
    std::string out;
    for (const char c : text) {
        const int gsm = AnsiToGsmChar(c);
        const auto ext = kExt.find(c);
        if (gsm >= 0) {
            out += static_cast<char>(gsm);
        } else if (ext != std::string::npos) {
            out += '\x1B';
            out += static_cast<char>(kExtCodes[ext]);
        } else {
            out += '?';
        }
    }
    return out;
}

std::string Octets(const std::string& text) {
    std::string out;
    for (const char c : text) out += static_cast<char>(AnsiToGsmChar(c));
    return out;
}

std::string Utf8(const std::string& cp1250) {
    const std::u32string wide = DecodeCodePage(CodePage::Cp1250, cp1250);
    return WideToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string Data(VOrvSMSRecord& r) {
    std::string bytes;
    switch (r.GetAlphabet()) {
    case smsAlphabet7bit: bytes = Septets(r.Text()); break;
    case smsAlphabet8bit: bytes = Octets(r.Text()); break;
    default: bytes = Utf8(r.Text()); break;
    }
    return bytes.empty() ? "-" : BinToHex(bytes);
}

std::string Stamp(TDateTime t) {
    const TCalendarTime c = DateTimeToCalendar(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
    return buf;
}

std::string Minutes(double days) { return std::to_string(static_cast<long>(days * 1440 + 0.5)); }

// The octets after the centre field.
std::string Tpdu(const std::string& hex) {
    const int centre = std::stoi(hex.substr(0, 2), nullptr, 16);
    return hex.substr(2 + 2 * static_cast<std::size_t>(centre));
}

TEST(SmsOracle, ReadsWhatGammuBuildsAndBuildsItAgain) {
    test::ExpectDebugAlerts alerts(test::kAnyDebugAlerts);
    int status = -1;
    const auto lines = ReadLines(test::RunTool("/usr/bin/python3 " + kScript + " encode 20240715 300", &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 300u);
    VOrvSMSList list;
    for (const Fields& g : lines) {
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
    std::string file;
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
        file += r.GetPDUText() + "\n";
        built.push_back(&r);
    }
    test::TempDir dir;
    test::WriteFile(dir / "pdus.txt", file);
    int status = -1;
    const auto lines = ReadLines(test::RunTool("/usr/bin/python3 " + kScript + " decode " + (dir / "pdus.txt").string(),
                                               &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), built.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Fields& g = lines[i];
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
