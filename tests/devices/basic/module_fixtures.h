// The communicator modules as the conformance suite and their own tests
// know them: the empty configurations their devices define and a filled
// configuration every rule of the module keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"
#include "devices/kit/pointer_layout.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// A new 01-DA-0x configuration: 13 pointers, 3F F5, the checksum, the used
// length 141, the validity period 169, 96 empty texts.
inline std::vector<std::uint8_t> Qv2EmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x2D, 0x00, 0x35, 0x00, 0x3D, 0x00, 0x45, 0x00, 0x4D, 0x00, 0x55,
                                   0x00, 0x5D, 0x00, 0x65, 0x00, 0x6D, 0x00, 0x75, 0x00, 0x7D, 0x00,
                                   0x85, 0x00, 0x20, 0x00, 0x3F, 0xF5, 0x81, 0x00, 0x00, 0x8D};
    std::vector<std::uint8_t> options(13, 0);
    options[34 - 32] = 0xA9;
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 96, 0);
    return b;
}

// A new 03-D3-02 configuration: 12 pointers, 1A 27, the checksum, the used
// length 141, 31 option bytes with the validity period 169, the empty texts
// and the two closing FF.
inline std::vector<std::uint8_t> Qv4EmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x3F, 0x00, 0x47, 0x00, 0x4F, 0x00, 0x57, 0x00, 0x5F, 0x00, 0x67,
                                   0x00, 0x6F, 0x00, 0x6F, 0x00, 0x77, 0x00, 0x7F, 0x00, 0x83, 0x00,
                                   0x20, 0x00, 0x1A, 0x27, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x8D};
    std::vector<std::uint8_t> options(31, 0);
    options[33 - 32] = 0xA9;
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 141 - 2 - b.size(), 0);
    b.push_back(0xFF);
    b.push_back(0xFF);
    return b;
}

// Texts of each row group ("t" group "x" channel: no reserved word, none
// begins another; spaces where the rules keep them), two phone numbers,
// every option byte.
inline void Qv2Fill(const TPointerTableLayout& l) {
    for (int g = qv2DinNames; g <= qv2OutImp; ++g) {
        const std::string space = g == qv2MessInLH || g == qv2MessInHL ? " " : "";
        for (int r = 0; r < kQV2Rows; ++r) {
            l.Text(g, r)->LoadBytes("t" + std::to_string(g) + space + "x" + std::to_string(r));
        }
    }
    // +420602123456 and +46708251358 in the inverted semi-octet form.
    const auto inverted = [](std::vector<std::uint8_t> open) {
        std::string out;
        for (std::uint8_t b : open) out.push_back(static_cast<char>(~b));
        return out + '\0';
    };
    l.Text(qv2TelNumbers, 0)->LoadBytes(inverted({0x0C, 0x91, 0x24, 0x60, 0x20, 0x21, 0x43, 0x65}));
    l.Text(qv2TelNumbers, 5)->LoadBytes(inverted({0x0B, 0x91, 0x64, 0x07, 0x28, 0x15, 0x53, 0xF8}));
    l.Text(qv2Prefixes, 5)->LoadBytes("Zp\xECtn\xE1");
    const char* inits[qv2InitCount] = {"Sklad 7", "1234", "+420602909909", "kdo", "vypadek", "napajeni",
                                       "vypinam", "zapinam"};
    for (int i = 0; i < qv2InitCount; ++i) l.Text(qv2Inits, i)->LoadBytes(inits[i]);
    const std::uint8_t options[13] = {0xA1, 0x1F, 170, 0x21, 0x20, 0x5A, 0x0F, 0xF0, 0x81, 0x3C, 0xC3, 25, 5};
    for (int i = 0; i < 13; ++i) l.Option(qv2FlagsA + i)->LoadValue(options[i]);
}

inline void Qv4Fill(const TPointerTableLayout& l) {
    l.Text(qv4Inits, qv4StationName)->LoadBytes("Kotelna");
    l.Text(qv4Inits, qv4Pin)->LoadBytes("4321");
    l.Text(qv4Inits, qv4Sca)->LoadBytes("+420602909909");
    l.Text(qv4Inits, qv4TextNotAuthorized)->LoadBytes("Zp\xECtn\xE1");
    for (int g = qv4DinNames; g <= qv4MessInHL; ++g) {
        if (g == qv4OutImp) continue;
        for (int r = 0; r < kQV4Rows; ++r) l.Text(g, r)->LoadBytes("t" + std::to_string(g) + "x" + std::to_string(r));
    }
    // +420602123450 .. 7 as semi-octet digit text.
    for (int r = 0; r < kQV4Rows; ++r) {
        l.Text(qv4TelNumbers, r)->LoadBytes("0C912460202143" + std::to_string(50 + r) + '\0');
    }
    l.Option(qv4FlagsA)->LoadValue(0xE1);
    l.Option(qv4ValidityPeriod)->LoadValue(0xAD);
    const std::uint8_t rows[] = {0x81, 0x42, 0x24, 0x18, 0x0F, 0xF0, 0x3C, 0xC3};
    size_t i = 0;
    for (TQV4Option o : {qv4AcceptCommands, qv4SendEvents, qv4DinInState, qv4DoutInState, qv4DinLH, qv4DinHL,
                         qv4DoutNegate, qv4DinNegate}) {
        l.Option(o)->LoadValue(rows[i++]);
    }
}

inline const TModuleFixture& Qv2Fixture() {
    static const TModuleFixture fixture{"QV2",          &kModule01DA0x,  0x01DA02,       2, 0, Qv2EmptyConfiguration(),
                                        Qv2Fill,        "StationName",   qv2Inits,       qv2StationName,
                                        "EditPhoneNumber0"};
    return fixture;
}

inline const TModuleFixture& Qv4Fixture() {
    static const TModuleFixture fixture{"QV4",          &kModule03D302,  0x03D302,       1, 5, Qv4EmptyConfiguration(),
                                        Qv4Fill,        "StationName",   qv4Inits,       qv4StationName,
                                        "EditPhoneNumber0"};
    return fixture;
}

}  // namespace qv::test
