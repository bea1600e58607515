// The QV6 version 2 module as the conformance suite and its own tests know
// it: the empty configuration the device defines (its clock as the machine
// gives it) and a filled one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qv6v2_texts.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/kit/module_fixture.h"
#include "tests/devices/kit/golden_image.h"
#include "tests/devices/qv6/qv6_crc.h"
#include "tests/devices/qv6/qv6v2_golden.h"

namespace qv::test {

// A new configuration with the clock text `clock` (17 characters), both
// CRCs computed.
inline std::vector<std::uint8_t> Qv6v2EmptyConfiguration(const std::string& clock) {
    std::vector<std::uint8_t> b = {0x10, 0x00, 0x00, 0x00, 0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00, 0x0E, 0x00,
                                   0x0F, 0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x32, 0x00, 0x4D, 0x00,
                                   0x50, 0x00, 0x53, 0x00, 0x56, 0x00, 0x5A, 0x00, 0x5F, 0x00};
    b.insert(b.end(), 16, 0);
    for (int v : {0x40, 0xFF, 0x00, 0x00, 0x5E, 0x00, 0x5E, 0x00, 0x00}) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), 16, 0);
    b.push_back(0xFF);
    b.push_back(0xF1);
    b.insert(b.end(), 3 * 3 + 4, 0);
    for (int v : {0x05, 0, 0, 0, 0, 0, 0, 0x11}) b.push_back(static_cast<std::uint8_t>(v));
    b.insert(b.end(), clock.begin(), clock.end());
    b.push_back(0xFF);
    b.push_back(0xF2);
    const std::uint16_t boot = Qv6Crc(b, 4, 16), whole = Qv6Crc(b, 20, b.size());
    b[2] = static_cast<std::uint8_t>(boot & 0xFF);
    b[3] = static_cast<std::uint8_t>(boot >> 8);
    b[18] = static_cast<std::uint8_t>(whole & 0xFF);
    b[19] = static_cast<std::uint8_t>(whole >> 8);
    return b;
}

inline VPluggedMemoryMapA0__D3__02_v2& Qv6v2(VDeviceModule& module) {
    return dynamic_cast<VPluggedMemoryMapA0__D3__02_v2&>(module);
}

// Input 1 "Dvere" (closed, open) mentioned in the state message, output 2
// "Svetlo" (off, on), the station "Sklad".
inline void Qv6v2Fill(VDeviceModule& module) {
    VPluggedMemoryMapA0__D3__02_v2& m = Qv6v2(module);
    const auto& in = m.InputValues(0);
    in.Texts[0]->LoadBytes("Dvere");
    in.Texts[1]->LoadBytes("zavreno");
    in.Texts[2]->LoadBytes("otevreno");
    in.Flags->LoadValue(0x20);
    const auto& out = m.OutputValues(1);
    out.Texts[0]->LoadBytes("Svetlo");
    out.Texts[1]->LoadBytes("VYP");
    out.Texts[2]->LoadBytes("ZAP");
    m.StationName()->LoadBytes("Sklad");
}

inline std::string Qv6v2StationText(VDeviceModule& module) { return Qv6v2(module).StationName()->GetBytes(); }

// The bytes a read compares: the identification in "bootEEP", FF F1 and
// FF F2 in "wholeEEP".
inline std::vector<std::size_t> Qv6v2FixedBytes(const std::vector<std::uint8_t>& laid) {
    std::vector<std::size_t> fixed = {4, 5, 6, 7, 8, 9, 18 + 57, 18 + 58};
    std::size_t at = laid[32] | laid[33] << 8;  // eeInits
    at += 1 + laid[at];
    at += 1 + laid[at];
    at += 18;
    fixed.push_back(at);
    fixed.push_back(at + 1);
    return fixed;
}

inline const TModuleFixture& Qv6v2Fixture() {
    static const TModuleFixture fixture = [] {
        TModuleFixture f{"QV6v2", &kModuleA0D302v2, kQv6Id, 2, 0,
                         // The machine's clock 2024-03-15 13:45:50 local, plus 10 s.
                         Qv6v2EmptyConfiguration("24/03/15,13:46:00"), nullptr, "StationName", 0, 0, nullptr,
                         Qv6v2Texts};
        f.FillModule = Qv6v2Fill;
        f.ModuleText = Qv6v2StationText;
        f.FixedBytes = Qv6v2FixedBytes;
        f.GoldenFill = Qv6v2GoldenFill;
        f.GoldenImage = Qv6v2GoldenImage;
        return f;
    }();
    return fixture;
}

}  // namespace qv::test
