// The QVA7 module as the conformance suite and its own tests know it: the
// empty configuration the device defines (its clock as the machine gives it)
// and a filled one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/qv6/qva7_module.h"
#include "devices/qv6/qva7_texts.h"
#include "devices/qv6/qv6v2_texts.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/devices/qv6/qva7_golden.h"

namespace qv::test {

// A new configuration with the clock text `clock` (17 characters), both
// CRCs computed.
inline std::vector<std::uint8_t> Qva7EmptyConfiguration(const std::string& clock) {
    std::vector<std::uint8_t> b = {0x10, 0x00, 0x00, 0x00, 0x80, 0xD3, 0xA2, 0x01, 0x00, 0x00, 0x0E, 0x00,
                                   0x0F, 0x00, 0x00, 0x00, 0x42, 0x01, 0x00, 0x00, 0x32, 0x00, 0x4D, 0x00,
                                   0x50, 0x00, 0x53, 0x00, 0xF2, 0x00, 0xF6, 0x00, 0xFB, 0x00};
    b.insert(b.end(), 16, 0);
    // eeStaticData at 50: both user subsets empty at 250.
    for (int v : {0x40, 0xFF, 0x00, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0x00}) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), 16, 0);
    b.push_back(0xFF);
    b.push_back(0xF1);
    b.insert(b.end(), 2 * 3, 0);  // no input or output record
    // 13 analogue records at 83: index, its texts at 283 + 3n, one state
    // named "" (273) with no transition (273), the neutral linearisation
    // (274), one state, kind 0, format 0.
    for (int n = 0; n < 13; ++n) {
        const int texts = 283 + 3 * n;
        for (int v : {n, texts & 0xFF, texts >> 8, 0x11, 0x01, 0x11, 0x01, 0x12, 0x01, 0x01, 0x00, 0x00}) {
            b.push_back(static_cast<std::uint8_t>(v));
        }
    }
    b.insert(b.end(), 3, 0);
    b.insert(b.end(), 4, 0);  // no list at 242
    for (int v : {0x05, 0, 0, 0, 0, 0, 0, 0x11}) b.push_back(static_cast<std::uint8_t>(v));  // users at 246, inits 251
    b.insert(b.end(), clock.begin(), clock.end());
    b.push_back(0xFF);
    b.push_back(0xF2);
    for (int v : {0x00, 0x02, 0x00, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x7F}) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), 13 * 3, 0);
    const std::uint16_t boot = Qv6Crc(b, 4, 16), whole = Qv6Crc(b, 20, b.size());
    b[2] = static_cast<std::uint8_t>(boot & 0xFF);
    b[3] = static_cast<std::uint8_t>(boot >> 8);
    b[18] = static_cast<std::uint8_t>(whole & 0xFF);
    b[19] = static_cast<std::uint8_t>(whole >> 8);
    return b;
}

inline VPluggedMemoryMapA2__D3__80& Qva7(VDeviceModule& module) {
    return dynamic_cast<VPluggedMemoryMapA2__D3__80&>(module);
}

inline const TModuleFixture& Qva7Fixture() {
    static const TModuleFixture fixture = [] {
        TModuleFixture f{"QVA7", &kModuleA2D380, kQva7Id, 2, 0,
                         // The machine's clock 2024-03-15 13:45:50 local, plus 10 s.
                         Qva7EmptyConfiguration("24/03/15,13:46:00"), nullptr, "StationName", 0, 0, nullptr,
                         Qva7Texts};
        f.FillModule = Qv6v2Fill;
        f.ModuleText = Qv6v2StationText;
        f.FixedBytes = Qv6v2FixedBytes;
        f.GoldenXml = Qva7GoldenXml;
        f.GoldenImage = Qva7GoldenImage;
        return f;
    }();
    return fixture;
}

}  // namespace qv::test
