// The QV6 version 1 module as the conformance suite and its own tests know
// it: the empty configuration its device defines and a filled configuration
// every rule of the module keeps.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/kit/pointer_layout.h"
#include "devices/qv6/qv6v1_module.h"
#include "devices/qv6/qv6v1_texts.h"
#include "settings/values.h"
#include "tests/devices/kit/module_fixture.h"
#include "tests/devices/qv6/qv6v1_golden.h"

namespace qv::test {

// A new configuration: 12 pointers, 1A 37, the checksum 0D, 3 reserved
// bytes, the used length 133 high byte first; the option bytes with A9 at
// 34; nine groups of eight empty texts, seven empty inits, eight empty
// numbers; FF FF.
inline std::vector<std::uint8_t> Qv6V1EmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x2C, 0x00, 0x34, 0x00, 0x3C, 0x00, 0x44, 0x00, 0x4C, 0x00, 0x54,
                                   0x00, 0x5C, 0x00, 0x64, 0x00, 0x6C, 0x00, 0x74, 0x00, 0x7B, 0x00,
                                   0x20, 0x00, 0x1A, 0x37, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x85};
    std::vector<std::uint8_t> options(12, 0);
    options[34 - 32] = 0xA9;
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 9 * 8 + 7 + 8, 0);
    b.insert(b.end(), {0xFF, 0xFF});
    return b;
}

// Texts of each row group ("t" group "x" channel: no reserved word, none
// begins another, no spaces), the inits the file carries, eight numbers and
// every option bit a control shows; the bits and the text no control shows
// keep their defaults, since the file does not carry them.
inline void Qv6V1Fill(const TPointerTableLayout& l) {
    for (int g = qv6DinNames; g <= qv6MessInHL; ++g) {
        for (int r = 0; r < kQV6V1Rows; ++r) {
            std::string text = "t";
            text += std::to_string(g);
            text += 'x';
            text += std::to_string(r);
            l.Text(g, r)->LoadBytes(text);
        }
    }
    const char* inits[qv6InitCount] = {"Kotelna", "4321", "", "sit ok", "vypadek", "zapnuto", "vypnuto"};
    for (int i = 0; i < qv6InitCount; ++i) l.Text(qv6Inits, i)->LoadBytes(inits[i]);
    // +420602123450 .. 7 as semi-octet digit text.
    for (int r = 0; r < kQV6V1Rows; ++r) {
        l.Text(qv6TelNumbers, r)->LoadBytes("0C912460202143" + std::to_string(50 + r) + '\0');
    }
    const std::pair<int, int> bytes[] = {
        {qv6FlagsA, 0xA0},     {qv6Events, 0x0A},     {qv6AcceptSms, 0x81},   {qv6SendEvents, 0x42},
        {qv6DinInState, 0x24}, {qv6DinLH, 0x18},      {qv6DinHL, 0x0F},       {qv6DinNegate, 0xF0},
        {qv6DoutInState, 0x3C}, {qv6DoutNegate, 0xC3}, {qv6PulseLength, 25},
    };
    for (const auto& [address, value] : bytes) l.Option(address)->LoadValue(static_cast<std::uint8_t>(value));
}

inline const TModuleFixture& Qv6V1Fixture() {
    static const TModuleFixture fixture = [] {
        TModuleFixture f{"QV6V1",      &kModuleA0D302, kQV6Id,         1, 0, Qv6V1EmptyConfiguration(),
                         Qv6V1Fill,    "StationName",  qv6Inits,       qv6StationName,
                         "EditPhoneNumber0", QV6V1Texts};
        f.GoldenXml = Qv6V1GoldenXml;
        f.GoldenImage = Qv6V1GoldenImage;
        return f;
    }();
    return fixture;
}

}  // namespace qv::test
