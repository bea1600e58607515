// The SMS codec's cross-check with python3-gammu: the script that builds
// and reads PDUs there (tests/data/modem/sms_gammu.py), its lines, and the
// fields of a record in the same form.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/utf8.h"
#include "modem/sms_record.h"
#include "platform/wall_clock.h"
#include "tests/test_util.h"

namespace qv::test {

inline const std::string kGammuScript = std::string(QV_TEST_DATA_DIR) + "/modem/sms_gammu.py";

// One line of the script: the PDU, "Submit" or "Deliver", the number ("-"
// for none), gammu's coding, the text's data, the header without its length
// octet, the time stamp and the validity in minutes.
struct GammuFields {
    std::string pdu, type, number, coding, data, udh, when, validity;
};

// The lines the script wrote.
inline std::vector<GammuFields> ReadGammuLines(const std::string& output) {
    std::vector<GammuFields> out;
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
inline std::string Septets(const std::string& text) {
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

inline std::string Octets(const std::string& text) {
    std::string out;
    for (const char c : text) out += static_cast<char>(AnsiToGsmChar(c));
    return out;
}

inline std::string Utf8(const std::string& cp1250) {
    const std::u32string wide = DecodeCodePage(CodePage::Cp1250, cp1250);
    return WideToUtf8(std::u16string(wide.begin(), wide.end()));
}

inline std::string Data(VOrvSMSRecord& r) {
    std::string bytes;
    switch (r.GetAlphabet()) {
    case smsAlphabet7bit: bytes = Septets(r.Text()); break;
    case smsAlphabet8bit: bytes = Octets(r.Text()); break;
    default: bytes = Utf8(r.Text()); break;
    }
    return bytes.empty() ? "-" : BinToHex(bytes);
}

inline std::string Stamp(TDateTime t) {
    const TCalendarTime c = DateTimeToCalendar(t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
    return buf;
}

inline std::string Minutes(double days) { return std::to_string(static_cast<long>(days * 1440 + 0.5)); }

// gammu's reading of PDUs (hexadecimal, the centre field first).
inline std::vector<GammuFields> GammuDecode(const std::vector<std::string>& pdus, const std::filesystem::path& folder) {
    std::string file;
    for (const auto& p : pdus) file += p + "\n";
    WriteFile(folder / "pdus.txt", file);
    int status = -1;
    auto lines = ReadGammuLines(RunTool("/usr/bin/python3 " + kGammuScript + " decode " + (folder / "pdus.txt").string(),
                                        &status));
    EXPECT_EQ(status, 0);
    return lines;
}

}  // namespace qv::test
